#pragma once
// Names written into a statement's text as they stand (generators, tables
// named by a transaction's parameters, columns): only plain identifiers.
#include <string_view>

namespace db {

// True for a plain SQL identifier: a letter followed by letters, digits, "_"
// or "$", at most 63 characters.
bool IsPlainIdentifier(std::string_view name);

}  // namespace db
