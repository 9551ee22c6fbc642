/*
 * Keeps an ordered list of generators by area and runs them one after another. Each entry point
 * first makes sure the built-in areas are registered, so added ones follow them and a replacement
 * keeps its place.
 */
#include "dbcreate/DemoData.h"

#include "db/Firebird.h"

namespace dbcreate {

namespace {

std::vector<std::pair<std::string, DemoGenerator>>& registry() {
    static std::vector<std::pair<std::string, DemoGenerator>> r;
    return r;
}

void ensureBuiltIns() {
    static bool done = false;
    if (!done) {
        // Set before the call: a built-in that registers through RegisterDemoGenerator comes back
        // here and would otherwise recurse without end.
        done = true;
        RegisterBuiltInDemoGenerators();
    }
}

}  // namespace

void RegisterDemoGenerator(const std::string& area, DemoGenerator generator) {
    ensureBuiltIns();
    for (auto& e : registry()) {
        if (e.first == area) {
            e.second = std::move(generator);
            return;
        }
    }
    registry().emplace_back(area, std::move(generator));
}

const std::vector<std::pair<std::string, DemoGenerator>>& DemoGenerators() {
    ensureBuiltIns();
    return registry();
}

void GenerateDemoData(db::Database& database, int scale) {
    if (scale < 1) scale = 1;
    for (const auto& [area, gen] : DemoGenerators()) {
        db::Transaction tx(database, {"read_committed", "rec_version", "nowait"});
        tx.Start();
        gen(database, tx, scale);
        tx.Commit();
    }
}

}  // namespace dbcreate
