/*
 * Checks how TransactionScope and WithTransaction end a transaction: by commit, by commit
 * retaining, by leaving the block, by an exception and after a lost connection. The tests insert
 * rows through the transaction under test, let the scope close, and then count what survived
 * through a second transaction. Since some tests do commit, the table is emptied before each one.
 */
#include "db/TransactionScope.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "db/Firebird.h"
#include "support/TestDatabase.h"

using db::Database;
using db::Statement;
using db::Transaction;
using db::TransactionScope;

namespace {

class TransactionScopeTest : public testsupport::DatabaseTest {
public:
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        auto d = Db().Connect();
        Transaction tx(*d);
        tx.Start();
        d->ExecuteImmediate(tx, "create table T_SCOPE (ID integer not null primary key)");
        tx.Commit();
    }

protected:
    // Rows committed by an earlier test would distort the counts, and a repeated ID 1 would break
    // the primary key.
    void SetUp() override {
        d_ = Db().Connect();
        Transaction tx(*d_);
        db::WithTransaction(tx, [&] { d_->ExecuteImmediate(tx, "delete from T_SCOPE"); });
    }

    // Counts in a transaction of its own, so the result shows committed rows and not pending work.
    // A count(*) returns one row even on an empty table, so Fetch must succeed.
    std::int64_t Rows() {
        Transaction tx(*d_, testsupport::kReadCommitted);
        Statement q(*d_, tx, "select count(*) from T_SCOPE");
        q.Open();
        EXPECT_TRUE(q.Fetch());
        return q.AsInt64(0);
    }

    // Leaves commit or rollback to the caller, whose transaction decides whether the row stays.
    void Insert(Transaction& tx, int id) {
        Statement q(*d_, tx, "insert into T_SCOPE (ID) values (:ID)");
        q.SetParam("ID", id);
        q.Execute();
    }

    std::unique_ptr<Database> d_;
};

TEST_F(TransactionScopeTest, CommittedWorkStaysAndTheTransactionEnds) {
    Transaction tx(*d_, testsupport::kReadCommitted);
    {
        TransactionScope scope(tx);
        EXPECT_TRUE(tx.InTransaction());
        Insert(tx, 1);
        scope.Commit();
        EXPECT_FALSE(tx.InTransaction());
    }
    EXPECT_EQ(Rows(), 1);
}

TEST_F(TransactionScopeTest, LeavingWithoutCommitRollsBack) {
    Transaction tx(*d_, testsupport::kReadCommitted);
    {
        TransactionScope scope(tx);
        Insert(tx, 1);
    }
    EXPECT_FALSE(tx.InTransaction());
    EXPECT_EQ(Rows(), 0);
}

TEST_F(TransactionScopeTest, WorkAfterCommitRetainingIsRolledBackWhenLeft) {
    Transaction tx(*d_, testsupport::kReadCommitted);
    {
        TransactionScope scope(tx);
        Insert(tx, 1);
        // Row 1 becomes permanent here while the transaction stays active; row 2 then belongs to
        // the uncommitted part, so the final count is 1.
        scope.CommitRetaining();
        EXPECT_TRUE(tx.InTransaction());
        Insert(tx, 2);
    }
    EXPECT_EQ(Rows(), 1);
}

TEST_F(TransactionScopeTest, StartingAnActiveTransactionRaisesButAdoptingTakesIt) {
    Transaction tx(*d_, testsupport::kReadCommitted);
    tx.Start();
    // A constructor that throws never gets its destructor run, so no rollback touches the
    // transaction that was already active.
    EXPECT_THROW(TransactionScope{tx}, db::EClientError);
    EXPECT_TRUE(tx.InTransaction());  // the failed scope left it alone
    Insert(tx, 1);
    {
        // The adopting scope takes over earlier work too: its commit keeps row 1, inserted before
        // it existed, along with row 2.
        TransactionScope scope(tx, db::adoptTransaction);
        Insert(tx, 2);
        scope.Commit();
    }
    EXPECT_EQ(Rows(), 2);
}

TEST_F(TransactionScopeTest, WithTransactionCommitsOnReturnAndRollsBackOnThrow) {
    Transaction tx(*d_, testsupport::kReadCommitted);
    const int n = db::WithTransaction(tx, [&] {
        Insert(tx, 1);
        return 7;
    });
    EXPECT_EQ(n, 7);
    EXPECT_FALSE(tx.InTransaction());
    // The same transaction object is used again after its commit. The exception must reach the
    // caller after the rollback, so row 2 is lost and only row 1 is counted.
    EXPECT_THROW(db::WithTransaction(tx,
                                     [&] {
                                         Insert(tx, 2);
                                         throw std::runtime_error("falhou");
                                     }),
                 std::runtime_error);
    EXPECT_FALSE(tx.InTransaction());
    EXPECT_EQ(Rows(), 1);
}

TEST_F(TransactionScopeTest, ARollbackThatFailsInTheDestructorIsSwallowed) {
    Transaction tx(*d_, testsupport::kReadCommitted);
    {
        TransactionScope scope(tx);
        Insert(tx, 1);
        // The link goes away under the scope: its rollback cannot reach the server.
        d_->Disconnect();
    }
    // An exception escaping a destructor would end the process, so reaching this line already
    // proves something. The transaction must also count as ended, and Rows needs the link restored
    // first.
    EXPECT_FALSE(tx.InTransaction());
    d_->Connect();
    EXPECT_EQ(Rows(), 0);
}

}  // namespace
