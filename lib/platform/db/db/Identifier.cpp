/*
 * Decides whether a name can stand unquoted in SQL, testing ASCII ranges directly so that the
 * locale has no influence.
 */
#include "db/Identifier.h"

namespace db {

bool IsPlainIdentifier(std::string_view name) {
    if (name.empty() || name.size() > 63) return false;
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!letter(name[0])) return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_' && c != '$') return false;
    return true;
}

}  // namespace db
