#pragma once
// The English words a text shown to staff holds: the words of the run-time
// and data layers' own messages (conversion, field and dataset errors,
// "Update Failed", the database server's messages), none of which is also a
// Portuguese word. Tests of what a box shows assert the list is empty.
#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace ui::test {

inline std::vector<std::string> PalavrasInglesas(const std::string& texto) {
    static const std::set<std::string> ingles = {
        "is",          "not",        "valid",    "value",     "field",      "cannot",      "modified",   "must",
        "have",        "update",     "failed",   "record",    "found",      "changed",     "another",    "user",
        "violation",   "constraint", "key",      "primary",   "unique",     "foreign",     "string",     "truncation",
        "right",       "date",       "time",     "integer",   "floating",   "point",       "boolean",    "dataset",
        "edit",        "insert",     "mode",     "error",     "the",        "of",          "on",         "table",
        "problematic", "conflict",   "lock",     "deadlock",  "concurrent", "transaction", "connection", "could",
        "convert",     "variant",    "type",     "into",      "invalid",    "operation",   "division",   "file",
        "open",        "read",       "write",    "unable",    "list",       "index",       "out",        "bounds",
        "duplicate",   "missing",    "property", "exception", "arithmetic", "overflow",    "numeric",    "reading",
        "writing",     "at",         "line",     "column",    "and",        "or",          "to",         "from",
        "with",        "by",         "in",       "attempt",   "store",      "shutdown",    "lost",       "perform",
        "this",        "closed",     "empty",    "apply",     "updates",    "before",      "refreshing", "statement",
        "assigned",    "unknown",    "token",    "dynamic",   "code",       "expected",    "length",     "actual",
        "validation",  "problem",    "trigger",  "procedure", "wait"};
    std::vector<std::string> achadas;
    std::string palavra;
    auto fecha = [&] {
        if (palavra.empty()) return;
        std::string minuscula;
        bool ascii = true;
        for (char c : palavra) {
            ascii = ascii && static_cast<unsigned char>(c) < 0x80;
            minuscula += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (ascii && ingles.count(minuscula)) achadas.push_back(palavra);
        palavra.clear();
    };
    for (char c : texto) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalpha(u) || u >= 0x80)
            palavra += c;
        else
            fecha();
    }
    fecha();
    return achadas;
}

}  // namespace ui::test
