/*
 * Turns a folder of numbered SQL files into a ready database. SchemaScripts selects and orders the
 * files, and hashing, running and creating all go through it, so they agree on what the schema is.
 * RunSchema hands each file to RunScript together with its name, which then appears in error
 * messages. CreateDatabase makes the empty database first and removes it again if a script fails.
 */
#include "dbcreate/DbCreator.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "db/Firebird.h"
#include "dbcreate/ScriptRunner.h"

#ifndef RODERAD_SCHEMA_DIR
#define RODERAD_SCHEMA_DIR "db/schema"
#endif

namespace dbcreate {

namespace {

// Binary mode keeps the bytes as they are on disk, line ends included, for both the digest and the
// server.
std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw db::EClientError("Não foi possível ler o script " + p.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string envOr(const char* name, const char* def) {
    const char* v = std::getenv(name);
    // A variable that is set but empty counts as not set.
    return (v && *v) ? std::string(v) : std::string(def);
}

}  // namespace

Credentials Credentials::FromEnvironment() {
    return {envOr("RODERAD_DB_USER", "BREVANTO"), envOr("RODERAD_DB_PASSWORD", "k7vp2nR#&")};
}

std::vector<std::string> Credentials::Params() const {
    return {"user_name=" + user, "password=" + password, "lc_ctype=ISO8859_1"};
}

std::filesystem::path SchemaDir() { return envOr("RODERAD_SCHEMA_DIR", RODERAD_SCHEMA_DIR); }

std::vector<std::filesystem::path> SchemaScripts(const std::filesystem::path& dir) {
    // Exactly three digits make name order equal numeric order: "010_stock.sql" is taken,
    // "10_stock.sql" is ignored.
    static const std::regex pattern(R"(^[0-9]{3}_[A-Za-z0-9_]+\.sql$)");
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        if (std::regex_match(e.path().filename().string(), pattern)) out.push_back(e.path());
    }
    // A directory iterator gives no particular order, and later scripts may depend on earlier
    // ones.
    std::sort(out.begin(), out.end(),
              [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
    return out;
}

std::uint64_t SchemaHash(const std::filesystem::path& dir) {
    std::uint64_t h = 1469598103934665603ULL;
    auto mix = [&](std::string_view s) {
        for (unsigned char c : s) {
            h ^= c;
            h *= 1099511628211ULL;
        }
        // An extra byte closes each text, so moving characters from a file's name to its contents
        // changes the digest.
        h ^= 0xFF;
        h *= 1099511628211ULL;
    };
    for (const auto& p : SchemaScripts(dir)) {
        mix(p.filename().string());
        mix(readFile(p));
    }
    return h;
}

void RunSchema(db::Database& database, const std::filesystem::path& dir) {
    for (const auto& p : SchemaScripts(dir)) RunScript(database, readFile(p), p.filename().string());
}

void CreateDatabase(const std::string& databaseName, const Credentials& credentials,
                    const std::filesystem::path& schemaDir) {
    auto scripts = SchemaScripts(schemaDir);  // fails before anything is made when the folder is wrong
    db::Database database(databaseName, credentials.Params());
    database.CreateDatabase("ISO8859_1");
    try {
        RunSchema(database, schemaDir);
        database.Disconnect();
    } catch (...) {
        // A failure while dropping is swallowed so that the caller receives the error that stopped
        // the creation.
        try {
            if (database.Connected()) database.DropDatabase();
        } catch (...) {
        }
        throw;
    }
}

}  // namespace dbcreate
