#pragma once
// Runs Firebird DDL scripts: statements end with the current terminator (";"
// until a SET TERM changes it); comments and quoted texts are skipped while
// looking for it. Each statement is committed on its own, as isql's autoddl does.
#include <string>
#include <string_view>
#include <vector>

namespace db {
class Database;
}

namespace dbcreate {

struct ScriptStatement {
    std::string text;  // without its terminator, trimmed
    int line = 0;      // 1-based line where the statement starts
};

// Splits a script into statements. SET TERM statements are consumed; the
// isql commands COMMIT, SET AUTODDL, SET SQL DIALECT and SET NAMES are dropped.
std::vector<ScriptStatement> SplitScript(std::string_view script);

// Runs every statement of the script. A failing statement raises
// db::EDatabaseError whose message starts with "<name>:<line>: ".
void RunScript(db::Database& database, std::string_view script, std::string_view name = "script");

}  // namespace dbcreate
