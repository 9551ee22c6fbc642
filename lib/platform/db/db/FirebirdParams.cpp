/*
 * Turns texts into what the Firebird client takes: statement texts with :name parameters into
 * texts with "?", and "name=value" lines into parameter blocks. Both scans of a statement text
 * step with skipLiteralOrComment, so they agree on what is SQL and what is quoted or commented
 * out. Parameter lines go through parseLine and are then looked up in a table that gives the tag
 * and the form of the argument. Transaction values are checked by checkTpbLine, and buildTpb
 * converts them without checking them again.
 */
#include "db/FirebirdParams.h"

#include <cstdlib>
#include <string_view>

#include "db/DatabaseError.h"
#include "db/FirebirdText.h"
#include "db/Identifier.h"

namespace db {

namespace fb {

// A doubled quote needs no case of its own: in 'it''s' the first call ends after the second quote,
// and the next call starts a new literal at the third, so the scan still leaves the text at the
// right place.
std::size_t skipLiteralOrComment(const std::string& sql, std::size_t i) {
    const std::size_t n = sql.size();
    const char c = sql[i];
    std::size_t j = i;
    if (c == '\'' || c == '"') {
        j = sql.find(c, i + 1);
        j = (j == std::string::npos) ? n : j + 1;
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
        // Stops at the line break and not after it, so the break is copied as ordinary text.
        j = sql.find('\n', i);
        j = (j == std::string::npos) ? n : j;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
        j = sql.find("*/", i + 2);
        j = (j == std::string::npos) ? n : j + 2;
    }
    return j;
}

// For "a = :Id or b = :ID or c = :x" the result is "a = ? or b = ? or c = ?", names {Id, x} and
// slots {0, 0, 1}. The slots have one entry per "?" in server order, which is how a value set once
// reaches each place that uses it.
void parseParams(const std::string& sql, std::string& processed, std::vector<std::string>& names,
                 std::vector<int>& slots) {
    processed.clear();
    names.clear();
    slots.clear();
    processed.reserve(sql.size());
    const std::size_t n = sql.size();
    auto isStart = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    auto isPart = [&](char c) { return isStart(c) || (c >= '0' && c <= '9') || c == '$'; };
    std::size_t i = 0;
    while (i < n) {
        char c = sql[i];
        if (std::size_t j = skipLiteralOrComment(sql, i); j != i) {
            processed.append(sql, i, j - i);
            i = j;
        } else if (c == ':' && i + 1 < n && isStart(sql[i + 1])) {
            // A colon not followed by a letter or underscore never gets here and is copied as it
            // stands.
            std::size_t fim = i + 1;
            while (fim < n && isPart(sql[fim])) ++fim;
            std::string_view name(sql.data() + i + 1, fim - i - 1);
            int idx = -1;
            for (std::size_t k = 0; k < names.size(); ++k)
                if (sameTextAscii(names[k], name)) {
                    idx = static_cast<int>(k);
                    break;
                }
            if (idx < 0) {
                idx = static_cast<int>(names.size());
                names.emplace_back(name);
            }
            slots.push_back(idx);
            processed.push_back('?');
            i = fim;
        } else {
            processed.push_back(c);
            ++i;
        }
    }
}

// "a = ? and b = '?' and c = ?" becomes "a = :P0 and b = '?' and c = :P1". The numbers must match
// the P0, P1... that wrapForCount declares for its block.
std::string namedPlaceholders(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 16);
    const std::size_t n = text.size();
    int k = 0;
    for (std::size_t i = 0; i < n;) {
        std::size_t j = skipLiteralOrComment(text, i);
        if (j == i && text[i] == '?') {
            out += ":P" + std::to_string(k++);
            ++i;
            continue;
        }
        if (j == i) j = i + 1;
        out.append(text, i, j - i);
        i = j;
    }
    return out;
}

namespace {

// The arg value decides both what checkTpbLine demands of a line and which insert call buildTpb
// uses.
struct TpbName {
    const char* name;
    unsigned char tag;
    int arg;  // 0 none, 1 integer, 2 table name
};

const TpbName kTpbNames[] = {
    {"consistency", isc_tpb_consistency, 0},
    {"concurrency", isc_tpb_concurrency, 0},
    {"shared", isc_tpb_shared, 0},
    {"protected", isc_tpb_protected, 0},
    {"exclusive", isc_tpb_exclusive, 0},
    {"wait", isc_tpb_wait, 0},
    {"nowait", isc_tpb_nowait, 0},
    {"read", isc_tpb_read, 0},
    {"write", isc_tpb_write, 0},
    {"lock_read", isc_tpb_lock_read, 2},
    {"lock_write", isc_tpb_lock_write, 2},
    {"verb_time", isc_tpb_verb_time, 0},
    {"commit_time", isc_tpb_commit_time, 0},
    {"ignore_limbo", isc_tpb_ignore_limbo, 0},
    {"read_committed", isc_tpb_read_committed, 0},
    {"autocommit", isc_tpb_autocommit, 0},
    {"rec_version", isc_tpb_rec_version, 0},
    {"no_rec_version", isc_tpb_no_rec_version, 0},
    {"restart_requests", isc_tpb_restart_requests, 0},
    {"no_auto_undo", isc_tpb_no_auto_undo, 0},
    {"lock_timeout", isc_tpb_lock_timeout, 1},
};

struct ParsedParam {
    std::string name;  // lower case, prefix removed
    std::string value;
    bool hasValue = false;
};

// " ISC_TPB_Lock_Timeout = 5 " gives the name "lock_timeout" and the value "5". The first "="
// splits the line, so a value may contain others, and the value keeps its case.
ParsedParam parseLine(std::string_view line, std::string_view prefix) {
    ParsedParam p;
    std::string s = trim(line);
    auto eq = s.find('=');
    std::string name = trim(std::string_view(s).substr(0, eq));
    if (eq != std::string::npos) {
        p.value = trim(std::string_view(s).substr(eq + 1));
        p.hasValue = true;
    }
    for (auto& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Comes after the lower-casing, so a prefix in capitals is removed too.
    if (name.rfind(prefix, 0) == 0) name.erase(0, prefix.size());
    p.name = std::move(name);
    return p;
}

const TpbName* findTpb(const std::string& name) {
    for (const auto& t : kTpbNames)
        if (name == t.name) return &t;
    return nullptr;
}

enum class DpbKind { UserName, Password, LcCtype, Role, Dialect, ConnectTimeout, ForceWrite };

struct DpbName {
    const char* name;
    DpbKind kind;
};

const DpbName kDpbNames[] = {
    {"user_name", DpbKind::UserName},     {"user", DpbKind::UserName},
    {"password", DpbKind::Password},      {"lc_ctype", DpbKind::LcCtype},
    {"sql_role_name", DpbKind::Role},     {"role", DpbKind::Role},
    {"sql_dialect", DpbKind::Dialect},    {"connect_timeout", DpbKind::ConnectTimeout},
    {"force_write", DpbKind::ForceWrite},
};

}  // namespace

void checkTpbLine(const std::string& line) {
    ParsedParam p = parseLine(line, "isc_tpb_");
    const TpbName* t = findTpb(p.name);
    if (!t) throw EClientError("Parâmetro de transação desconhecido: " + trim(line));
    if (t->arg == 1) {
        // Digits alone are accepted, so a sign or a fraction is refused before buildTpb hands the
        // text to atoi.
        if (!p.hasValue || p.value.empty() || p.value.find_first_not_of("0123456789") != std::string::npos)
            throw EClientError("Valor inválido para o parâmetro de transação: " + trim(line));
    } else if (t->arg == 2) {
        if (!p.hasValue || !IsPlainIdentifier(p.value))
            throw EClientError("Valor inválido para o parâmetro de transação: " + trim(line));
    }
}

bool isReadCommitted(const std::vector<std::string>& lines) {
    for (const auto& line : lines)
        if (parseLine(line, "isc_tpb_").name == "read_committed") return true;
    return false;
}

Disposed<IXpbBuilder> buildDpb(const std::vector<std::string>& lines) {
    Disposed<IXpbBuilder> dpb(util()->getXpbBuilder(st(), IXpbBuilder::DPB, nullptr, 0));
    for (const auto& line : lines) {
        if (trim(line).empty()) continue;
        ParsedParam p = parseLine(line, "isc_dpb_");
        const DpbName* d = nullptr;
        for (const auto& x : kDpbNames)
            if (p.name == x.name) {
                d = &x;
                break;
            }
        // Names the part before "=" and leaves the value out, since a mistyped password line would
        // otherwise put the password in the message.
        if (!d) throw EClientError("Parâmetro de conexão desconhecido: " + p.name);
        switch (d->kind) {
            case DpbKind::UserName:
                dpb->insertString(st(), isc_dpb_user_name, p.value.c_str());
                break;
            case DpbKind::Password:
                dpb->insertString(st(), isc_dpb_password, p.value.c_str());
                break;
            case DpbKind::LcCtype:
                dpb->insertString(st(), isc_dpb_lc_ctype, p.value.c_str());
                break;
            case DpbKind::Role:
                dpb->insertString(st(), isc_dpb_sql_role_name, p.value.c_str());
                break;
            case DpbKind::Dialect:
                dpb->insertInt(st(), isc_dpb_sql_dialect, std::atoi(p.value.c_str()));
                break;
            case DpbKind::ConnectTimeout:
                dpb->insertInt(st(), isc_dpb_connect_timeout, std::atoi(p.value.c_str()));
                break;
            case DpbKind::ForceWrite:
                // Changes the database's write mode (its owner only): 1 every
                // commit reaches the disk before it returns, 0 the system
                // writes the pages when it will.
                dpb->insertInt(st(), isc_dpb_force_write, std::atoi(p.value.c_str()) != 0 ? 1 : 0);
                break;
        }
    }
    return dpb;
}

// Tags are inserted in the order of the lines. That order matters for table locks, where "shared",
// "protected" or "exclusive" qualifies the lock_read or lock_write before it. The table name is
// upper-cased because the server stores unquoted names that way.
Disposed<IXpbBuilder> buildTpb(const std::vector<std::string>& lines) {
    Disposed<IXpbBuilder> tpb(util()->getXpbBuilder(st(), IXpbBuilder::TPB, nullptr, 0));
    for (const auto& line : lines) {
        if (trim(line).empty()) continue;
        ParsedParam p = parseLine(line, "isc_tpb_");
        const TpbName* t = findTpb(p.name);
        if (!t) throw EClientError("Parâmetro de transação desconhecido: " + trim(line));
        if (t->arg == 0)
            tpb->insertTag(st(), t->tag);
        else if (t->arg == 1)
            tpb->insertInt(st(), t->tag, std::atoi(p.value.c_str()));
        else
            tpb->insertString(st(), t->tag, upperAscii(p.value).c_str());
    }
    return tpb;
}

}  // namespace fb

}  // namespace db
