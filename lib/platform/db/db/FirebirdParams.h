#pragma once
// Parameter texts, for this layer's own .cpp files: the :name parameters of
// a statement text, and the "name=value" lines of attachments and
// transactions turned into the client's parameter blocks.
#include <cstddef>
#include <string>
#include <vector>

#include "db/FirebirdClient.h"

namespace db::fb {

// When a literal, a quoted name or a comment starts at i: the position right
// after it (the end of the text when it is not closed); otherwise i.
std::size_t skipLiteralOrComment(const std::string& sql, std::size_t i);

// Splits the statement text into the text sent to the server ("?" for each
// :name), the distinct names (as first written) and, for each "?", the index
// of its name.
void parseParams(const std::string& sql, std::string& processed, std::vector<std::string>& names,
                 std::vector<int>& posicoes);

// text with every "?" outside literals and comments written as ":P<n>", n
// counting from 0 in the order they appear.
std::string namedPlaceholders(const std::string& text);

// Raises EClientError for an unknown transaction parameter line or a bad value.
void checkTpbLine(const std::string& line);
// True when the lines hold "read_committed".
bool isReadCommitted(const std::vector<std::string>& lines);

// A parameter block built from the lines (blank lines skipped). Raises
// EClientError for an unknown name.
Disposed<IXpbBuilder> buildDpb(const std::vector<std::string>& lines);
Disposed<IXpbBuilder> buildTpb(const std::vector<std::string>& lines);

}  // namespace db::fb
