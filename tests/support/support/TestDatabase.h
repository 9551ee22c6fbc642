#pragma once
// Fresh databases for tests. The template database is made once per schema
// (keyed by a digest of db/schema/*.sql) under a lock, so test executables
// running in parallel share it; each suite works on its own copy of the file.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "db/Firebird.h"

namespace testsupport {

// Parameters of a read-committed transaction that does not wait for locks.
inline const std::vector<std::string> kReadCommitted = {"read_committed", "rec_version", "nowait"};

// Folder of the template and the copies: RODERAD_TEST_DB_DIR or /tmp/roderad-test-db.
std::string TestDbDir();
// "user_name=...", "password=...", "lc_ctype=ISO8859_1" from RODERAD_DB_USER /
// RODERAD_DB_PASSWORD (station defaults otherwise).
std::vector<std::string> ConnectionParams();
// Full path of the template for the current schema, made when missing.
std::string EnsureTemplate();

// One copy of the template, deleted with the object.
class TestDatabase {
public:
    explicit TestDatabase(std::string_view label = "db");
    // A copy of the template as `fill` leaves it: the filled template is made
    // once per variant (by the first test process that asks for it, the others
    // waiting) and kept for the next ones, so the name of the variant must
    // change whenever what `fill` writes does.
    TestDatabase(std::string_view label, const std::string& variant, const std::function<void(db::Database&)>& fill);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const std::string& Path() const { return path_; }
    // "localhost:<path>"
    std::string Name() const { return "localhost:" + path_; }
    std::vector<std::string> Params() const { return ConnectionParams(); }
    // A new, connected attachment.
    std::unique_ptr<db::Database> Connect() const;

private:
    std::string path_;
};

// Base of a suite that works on its own fresh database: the copy is made before
// the suite's first test and deleted after its last.
class DatabaseTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    // The suite's database a copy of a filled template (see TestDatabase).
    static void SetUpTestSuiteFrom(const std::string& variant, const std::function<void(db::Database&)>& fill);
    static void TearDownTestSuite();
    static TestDatabase& Db();

private:
    static std::unique_ptr<TestDatabase> db_;
};

}  // namespace testsupport
