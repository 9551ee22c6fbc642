#pragma once
// Demo data: one generator per area of the schema, run in registration order,
// each in a transaction of its own that is committed when it returns.
// The scale multiplies the number of rows (1 gives a small store).
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace dbcreate {

using DemoGenerator = std::function<void(db::Database&, db::Transaction&, int scale)>;

// Adds (or replaces, by area name) a generator.
void RegisterDemoGenerator(const std::string& area, DemoGenerator generator);
// The generators, built-in areas first (demo/DemoAreas.cpp).
const std::vector<std::pair<std::string, DemoGenerator>>& DemoGenerators();
// Runs every generator on a connected database.
void GenerateDemoData(db::Database& database, int scale);

// The built-in areas; called once by DemoGenerators.
void RegisterBuiltInDemoGenerators();

}  // namespace dbcreate
