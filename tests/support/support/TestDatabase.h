#pragma once
// Fresh databases for tests. The template database is made once per schema
// (keyed by a digest of db/schema/*.sql) under a lock, so test executables
// running in parallel share it; each suite works on its own copy of the file.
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
    static void TearDownTestSuite();
    static TestDatabase& Db();

private:
    static std::unique_ptr<TestDatabase> db_;
};

}  // namespace testsupport
