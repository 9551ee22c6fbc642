#pragma once
// Creates the program's database: an empty database with default character set
// ISO8859_1 on the server, then every schema script in order.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace db {
class Database;
}

namespace dbcreate {

// The database user and password. FromEnvironment reads RODERAD_DB_USER and
// RODERAD_DB_PASSWORD and falls back to the station settings' defaults.
struct Credentials {
    std::string user;
    std::string password;
    static Credentials FromEnvironment();
    // "user_name=...", "password=...", "lc_ctype=ISO8859_1".
    std::vector<std::string> Params() const;
};

// The folder of the schema scripts: RODERAD_SCHEMA_DIR from the environment,
// else the source tree's db/schema.
std::filesystem::path SchemaDir();
// The scripts "NNN_<area>.sql" of the folder, in name order.
std::vector<std::filesystem::path> SchemaScripts(const std::filesystem::path& dir = SchemaDir());
// A digest of the scripts' names and contents (changes whenever a script does).
std::uint64_t SchemaHash(const std::filesystem::path& dir = SchemaDir());

// Runs every schema script on a connected database.
void RunSchema(db::Database& database, const std::filesystem::path& dir = SchemaDir());

// Creates the database ("server:path") and runs the schema. The database is
// left disconnected; a failure drops the half-made database and raises.
void CreateDatabase(const std::string& databaseName, const Credentials& credentials,
                    const std::filesystem::path& schemaDir = SchemaDir());

}  // namespace dbcreate
