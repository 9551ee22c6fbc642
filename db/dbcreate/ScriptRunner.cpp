/*
 * Cuts an SQL script into statements and executes them one by one. SplitScript walks the text
 * once, tracking the current terminator and line, and handles the script tool's own commands
 * itself instead of passing them on. RunScript gives each remaining statement a transaction of its
 * own and stops at the first database error, so the statements before it stay committed.
 */
#include "dbcreate/ScriptRunner.h"

#include <cctype>

#include "db/Firebird.h"

namespace dbcreate {

namespace {

std::string trimCopy(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

// The statement's words with comments removed, upper-cased, single blanks.
std::string words(std::string_view s) {
    std::string out;
    bool blank = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '-' && i + 1 < s.size() && s[i + 1] == '-') {
            while (i < s.size() && s[i] != '\n') ++i;
            blank = true;
            continue;
        }
        if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
            auto e = s.find("*/", i + 2);
            // Stops on the closing slash, which the loop's own increment then passes. An unclosed
            // comment swallows the rest.
            i = (e == std::string_view::npos) ? s.size() : e + 1;
            blank = true;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out.push_back(' ');
        blank = false;
        out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    return out;
}

bool startsWith(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

}  // namespace

std::vector<ScriptStatement> SplitScript(std::string_view script) {
    std::vector<ScriptStatement> out;
    std::string term = ";";
    std::size_t i = 0, start = 0;
    int line = 1, startLine = 1;
    const std::size_t n = script.size();
    auto finish = [&](std::size_t end) {
        // Skip blanks and comments before the statement, counting lines.
        std::size_t k = start;
        int l = startLine;
        while (k < end) {
            if (script[k] == '\n') {
                ++l;
                ++k;
            } else if (std::isspace(static_cast<unsigned char>(script[k]))) {
                ++k;
            } else if (script.compare(k, 2, "--") == 0) {
                while (k < end && script[k] != '\n') ++k;
            } else if (script.compare(k, 2, "/*") == 0) {
                std::size_t e = script.find("*/", k + 2);
                e = (e == std::string_view::npos || e + 2 > end) ? end : e + 2;
                for (; k < e; ++k)
                    if (script[k] == '\n') ++l;
            } else {
                break;
            }
        }
        std::string text = trimCopy(script.substr(k, end - k));
        std::string w = words(text);
        if (w.empty()) return;
        // "SET TERM ^ ;" is itself ended by the old ";", so the text here is "SET TERM ^" and "^"
        // becomes the terminator. A procedure body can then contain ";" until "SET TERM ; ^"
        // switches back.
        if (startsWith(w, "SET TERM ")) {
            std::string t = trimCopy(std::string_view(w).substr(9));
            if (!t.empty()) term = t;
            return;
        }
        // Each statement is committed by RunScript anyway, so these commands are dropped.
        if (w == "COMMIT" || w == "COMMIT WORK" || startsWith(w, "SET AUTODDL") || startsWith(w, "SET SQL DIALECT") ||
            startsWith(w, "SET NAMES"))
            return;
        out.push_back({std::move(text), l});
    };
    while (i < n) {
        char c = script[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == '\'' || c == '"') {
            std::size_t j = i + 1;
            while (j < n && script[j] != c) {
                if (script[j] == '\n') ++line;
                ++j;
            }
            i = j < n ? j + 1 : n;
        } else if (c == '-' && i + 1 < n && script[i + 1] == '-') {
            while (i < n && script[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && script[i + 1] == '*') {
            std::size_t j = i + 2;
            while (j + 1 < n && !(script[j] == '*' && script[j + 1] == '/')) {
                if (script[j] == '\n') ++line;
                ++j;
            }
            i = j + 1 < n ? j + 2 : n;
        } else if (script.compare(i, term.size(), term) == 0) {
            const std::size_t len = term.size();  // finish may change the terminator
            finish(i);
            i += len;
            start = i;
            startLine = line;
        } else {
            ++i;
        }
    }
    // The last statement may lack a terminator; if only blanks or comments remain, nothing is
    // added.
    finish(n);
    return out;
}

void RunScript(db::Database& database, std::string_view script, std::string_view name) {
    db::Transaction tx(database);
    for (const auto& s : SplitScript(script)) {
        try {
            // Committing after each statement lets the next one use a table that was just created.
            tx.Start();
            database.ExecuteImmediate(tx, s.text);
            tx.Commit();
        } catch (const db::EDatabaseError& e) {
            if (tx.InTransaction()) {
                try {
                    tx.Rollback();
                } catch (...) {
                }
            }
            // The error is raised again with the script's name and line in front, such as
            // "010_stock.sql:12: ", and keeps its original codes.
            throw db::EDatabaseError(std::string(name) + ":" + std::to_string(s.line) + ": " + e.what(), e.SqlCode(),
                                     e.GdsCode(), e.GdsCodes());
        }
    }
}

}  // namespace dbcreate
