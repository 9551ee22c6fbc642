// roderad-dbcreate <server:path> [--demo SCALE]
// Creates the database with the schema and, with --demo, fills it with demo
// data. The user and password come from RODERAD_DB_USER / RODERAD_DB_PASSWORD.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "db/Firebird.h"
#include "dbcreate/DbCreator.h"
#include "dbcreate/DemoData.h"

// Parses the command line, creates the named database and, when a scale was given, connects to it
// and fills it. The exit code is 2 for bad arguments, 1 when an exception stops the work and 0 on
// success.
int main(int argc, char** argv) {
    std::string name;
    int scale = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--demo" && i + 1 < argc) {
            scale = std::atoi(argv[++i]);
            // atoi gives 0 for text without a leading number, so "--demo abc" is refused here just
            // like "--demo 0".
            if (scale < 1) {
                std::fprintf(stderr, "roderad-dbcreate: SCALE must be a positive integer\n");
                return 2;
            }
        } else if (name.empty() && !a.empty() && a[0] != '-') {
            name = a;
        } else {
            // A second name, an unknown option or a trailing "--demo" without a value lands here;
            // clearing the name leads to the usage message.
            name.clear();
            break;
        }
    }
    if (name.empty()) {
        std::fprintf(stderr, "usage: roderad-dbcreate <server:path> [--demo SCALE]\n");
        return 2;
    }
    try {
        auto credentials = dbcreate::Credentials::FromEnvironment();
        dbcreate::CreateDatabase(name, credentials);
        std::printf("database created: %s\n", name.c_str());
        if (scale > 0) {
            db::Database database(name, credentials.Params());
            database.Connect();
            dbcreate::GenerateDemoData(database, scale);
            database.Disconnect();
            std::printf("demo data generated (scale %d)\n", scale);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "roderad-dbcreate: %s\n", e.what());
        return 1;
    }
    return 0;
}
