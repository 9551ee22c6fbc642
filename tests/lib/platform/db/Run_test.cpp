/*
 * Checks the one-call SQL helpers Run, ReadValue and Open against a test database. The suite
 * creates and commits one table, then each test opens its own connection and works inside a
 * TransactionScope that it never commits. The rows therefore vanish when a test ends, which lets
 * the tests share the table without seeing each other's data.
 */
#include "db/Run.h"

#include <gtest/gtest.h>

#include "db/Firebird.h"
#include "db/TransactionScope.h"
#include "support/TestDatabase.h"

using db::Transaction;
using rtl::Variant;

namespace {

class RunTest : public testsupport::DatabaseTest {
public:
    // This static hides the base one and GoogleTest calls only this, so the base setup has to be
    // invoked by hand.
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        auto d = Db().Connect();
        Transaction tx(*d);
        db::WithTransaction(tx, [&] {
            d->ExecuteImmediate(tx, "create table T_RUN (ID integer not null primary key, NOME varchar(20))");
        });
    }

protected:
    void SetUp() override { d_ = Db().Connect(); }
    std::unique_ptr<db::Database> d_;
};

TEST_F(RunTest, RunsWithNamedValuesAndCountsTheRows) {
    Transaction tx(*d_);
    db::TransactionScope scope(tx);
    for (int id : {1, 2, 3})
        EXPECT_EQ(db::Run(*d_, tx, "insert into T_RUN (ID, NOME) values (:id, :nome)", {{"id", id}, {"nome", "ação"}}),
                  1);
    // IDs 2 and 3 satisfy the condition, hence 2; with 9 below nothing matches, and that is a
    // count of 0, not an error.
    EXPECT_EQ(db::Run(*d_, tx, "update T_RUN set NOME = :nome where ID >= :id", {{"nome", "x"}, {"id", 2}}), 2);
    EXPECT_EQ(db::Run(*d_, tx, "update T_RUN set NOME = :nome where ID >= :id", {{"nome", "x"}, {"id", 9}}), 0);
    EXPECT_EQ(db::ReadValue(*d_, tx, "select NOME from T_RUN where ID = :id", {{"id", 1}}).AsString(), "ação");
    EXPECT_EQ(db::ReadValue(*d_, tx, "select count(*) from T_RUN").AsInteger(), 3);
    // A query that finds no row yields Null instead of raising.
    EXPECT_TRUE(db::ReadValue(*d_, tx, "select NOME from T_RUN where ID = :id", {{"id", 42}}).IsNull());
}

TEST_F(RunTest, AnUnknownNameRaisesAndTheNextCallStartsClean) {
    Transaction tx(*d_);
    db::TransactionScope scope(tx);
    const std::string sql = "select count(*) from T_RUN where ID = :id";
    EXPECT_THROW(db::ReadValue(*d_, tx, sql, {{"ident", 1}}), db::EClientError);
    // The cached statement comes back with its values cleared: Null matches no row.
    EXPECT_EQ(db::ReadValue(*d_, tx, sql).AsInteger(), 0);
}

TEST_F(RunTest, OpenReadsEveryRow) {
    Transaction tx(*d_);
    db::TransactionScope scope(tx);
    for (int id : {10, 11}) db::Run(*d_, tx, "insert into T_RUN (ID) values (:id)", {{"id", id}});
    // The statement is borrowed by reference, so it is read while the scope still holds the
    // transaction open.
    db::Statement& st = db::Open(*d_, tx, "select ID from T_RUN where ID >= :id order by ID", {{"id", 10}});
    std::vector<int> ids;
    while (st.Fetch()) ids.push_back(st.AsInteger(0));
    EXPECT_EQ(ids, (std::vector<int>{10, 11}));
}

}  // namespace
