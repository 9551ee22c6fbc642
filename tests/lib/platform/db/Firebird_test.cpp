#include "db/Firebird.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <ibase.h>

#include "rtl/CodePage.h"
#include "support/TestDatabase.h"

using db::Database;
using db::EClientError;
using db::EDatabaseError;
using db::Statement;
using db::Transaction;
using rtl::Variant;

namespace {

// Googletest runs the suite setup once per process, so rows a test commits to T_DATA stay there
// for the tests that follow. A child process started with a filter runs this setup too; its helper
// test then connects to the parent's database by the name it finds in the environment.
class FirebirdTest : public testsupport::DatabaseTest {
public:
    // This static function hides the one of the base class, and googletest calls this one alone.
    // The base setup must therefore be called here, and first, because Db() is used right after
    // it.
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        auto d = Db().Connect();
        Transaction tx(*d);
        tx.Start();
        // The numeric scales lie on both sides of the four decimals a Currency holds: 2, 4, 3 and
        // 1 fit, 6 does not. COD is a fixed-length char, to show padding, and RAW has the octets
        // character set, to show text columns that must be treated as binary.
        d->ExecuteImmediate(tx,
                            "create table T_DATA (ID integer not null primary key, NOME varchar(40), COD char(10), "
                            "VAL numeric(15,2), VAL4 numeric(18,4), VAL6 numeric(18,6), DEC3 decimal(9,3), "
                            "SMALLN numeric(4,1), QTD double precision, BIG bigint, FLAG boolean, DT date, TM time, "
                            "TS timestamp, MEMO blob sub_type 1, BIN blob sub_type 0, RAW char(4) character set "
                            "octets)");
        // Other attachments can see the new table only after this commit.
        tx.Commit();
    }

protected:
    // A new attachment is opened at every call, so two calls in one test give two independent
    // clients of the same database.
    std::unique_ptr<Database> Connect() { return Db().Connect(); }

    // Counts in a transaction of its own, so pending rows of another transaction are not counted,
    // even when that one runs on the same attachment. That makes it the check for "was this
    // committed?". The condition is pasted into the text as it stands, so a colon outside a
    // literal would be taken for a parameter. The transaction is left to its destructor, which
    // rolls it back.
    static std::int64_t Count(Database& d, const std::string& where) {
        Transaction tx(d, testsupport::kReadCommitted);
        Statement q(d, tx, "select count(*) from T_DATA where " + where);
        q.Open();
        // An ASSERT would not compile here: it returns without a value, and this function returns
        // a count.
        EXPECT_TRUE(q.Fetch());
        return q.AsInt64(0);
    }
};

// ---------------------------------------------------------------------------
// Parameters

TEST_F(FirebirdTest, NamedParametersAreRewrittenToPositionsAndMatchedWithoutCase) {
    auto d = Connect();
    Transaction tx(*d);
    // The two spellings :nome and :NOME are one parameter to the caller but two positions to the
    // server. The single SetParam below must fill both NOME and COD.
    Statement ins(*d, tx, "insert into T_DATA (ID, NOME, COD) values (:Id, :nome, :NOME)");
    EXPECT_EQ(ins.ProcessedSQL(), "insert into T_DATA (ID, NOME, COD) values (?, ?, ?)");
    // Names are listed once, in order of first appearance and in their first spelling.
    ASSERT_EQ(ins.ParamNames(), (std::vector<std::string>{"Id", "nome"}));
    ins.SetParam("ID", 100);
    ins.SetParam("Nome", "dup");
    ins.Execute();
    EXPECT_EQ(ins.RowsAffected(), 1);

    Statement q(*d, tx, "select NOME, COD from T_DATA where ID = :id and ID >= :ID");
    // The text holds two placeholders and still one parameter, since :id and :ID differ in case
    // alone.
    EXPECT_EQ(q.ParamCount(), 1);
    q.SetParam("iD", 100);
    q.Open();
    ASSERT_TRUE(q.Fetch());
    EXPECT_EQ(q.AsString(0), "dup");
    EXPECT_EQ(q.AsString(1), "dup       ");  // CHAR keeps its padding
    EXPECT_FALSE(q.Fetch());
    EXPECT_TRUE(q.Eof());
    tx.Rollback();
}

TEST_F(FirebirdTest, ColonsInsideLiteralsAndCommentsAreNotParameters) {
    // Holds a text, the parameter names expected from it, and the text expected to go to the
    // server.
    struct Case {
        const char* sql;
        std::vector<std::string> names;
        const char* processed;
    };
    // The cases cover a literal, a line comment that ends at the line break, a block comment, a
    // doubled quote that does not end its literal, and a quoted identifier. In each the colon
    // inside must stay and the one outside must become a question mark.
    const Case cases[] = {
        {"select ':x' from rdb$database where 1 = :one", {"one"}, "select ':x' from rdb$database where 1 = ?"},
        {"select 1 from rdb$database -- :comment\nwhere 1 = :a",
         {"a"},
         "select 1 from rdb$database -- :comment\nwhere 1 = ?"},
        {"select 1 /* :b */ from rdb$database where :c = 1", {"c"}, "select 1 /* :b */ from rdb$database where ? = 1"},
        {"select 'it''s :d' from rdb$database where 2 = :e_2",
         {"e_2"},
         "select 'it''s :d' from rdb$database where 2 = ?"},
        {"select \"A:B\" from t where x = :p", {"p"}, "select \"A:B\" from t where x = ?"},
    };
    auto d = Connect();
    Transaction tx(*d);
    // These checks must work without the server preparing the text: the last case reads from a
    // table t that this suite does not create.
    for (const auto& c : cases) {
        Statement s(*d, tx, c.sql);
        EXPECT_EQ(s.ParamNames(), c.names) << c.sql;
        EXPECT_EQ(s.ProcessedSQL(), c.processed) << c.sql;
    }
    // One of the texts is also run, to show that the server gets the literal unchanged and the
    // value in the right position.
    Statement s(*d, tx, "select ':x' from rdb$database where 1 = :one");
    s.SetParam("one", 1);
    s.Open();
    ASSERT_TRUE(s.Fetch());
    EXPECT_EQ(s.AsString(0), ":x");
}

TEST_F(FirebirdTest, UnknownParameterOrColumnRaises) {
    auto d = Connect();
    Transaction tx(*d);
    // No Open comes before the checks below, so names and columns must be available from the text
    // and its preparation alone. FindColumn answers -1 for an unknown name, while ColumnIndex
    // raises, so callers pick the one that fits an optional or a required column.
    Statement s(*d, tx, "select ID from T_DATA where ID = :id");
    EXPECT_THROW(s.SetParam("nope", 1), EClientError);
    EXPECT_THROW(s.Param("nope"), EClientError);
    EXPECT_EQ(s.FindColumn("nope"), -1);
    EXPECT_THROW(s.ColumnIndex("nope"), EClientError);
    EXPECT_EQ(s.FindColumn("id"), 0);
}

TEST_F(FirebirdTest, ServerErrorsCarryMessageAndCodes) {
    auto d = Connect();
    Transaction tx(*d);
    Statement s(*d, tx, "select NO_SUCH_COLUMN from T_DATA");
    try {
        s.Open();
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        // The SQL code -206 is the server's code for an unknown column. The error is an
        // EDatabaseError because the server reports it; mistakes caught before reaching the server
        // are EClientError.
        EXPECT_EQ(e.SqlCode(), -206);
        EXPECT_NE(e.GdsCode(), 0);
        EXPECT_NE(std::string(e.what()).find("NO_SUCH_COLUMN"), std::string::npos) << e.what();
    }
}

TEST_F(FirebirdTest, NullParametersAndValues) {
    auto d = Connect();
    Transaction tx(*d);
    Statement ins(*d, tx,
                  "insert into T_DATA (ID, NOME, VAL, TS, FLAG, MEMO) values (:id, :nome, :val, :ts, :flag, :memo)");
    ins.SetParam("id", 200);
    ins.SetParam("nome", Variant::Null());
    ins.SetParam("val", Variant());  // unassigned is sent as Null too
    // ts, flag and memo never set: Null
    ins.Execute();
    // Clearing sets the values to Null and keeps the names. Without it row 201 would start from
    // the values left by row 200, since an execution does not reset them.
    ins.ClearParams();
    ins.SetParam("id", 201);
    ins.SetParam("nome", "x");
    ins.Execute();
    ins.ClearParams();
    EXPECT_TRUE(ins.Param("nome").IsNull());

    Statement q(*d, tx, "select NOME, VAL, TS, FLAG, MEMO from T_DATA where ID = 200");
    q.Open();
    ASSERT_TRUE(q.Fetch());
    // Two ways of asking are compared for each column: the direct IsNull and the Variant that
    // Value builds.
    for (int c = 0; c < q.ColumnCount(); ++c) {
        EXPECT_TRUE(q.IsNull(c)) << c;
        EXPECT_TRUE(q.Value(c).IsNull()) << c;
    }
    // The typed getters do not raise on Null; they give the empty value of their type. A caller
    // who must tell Null from "" or 0 has to ask IsNull first.
    EXPECT_EQ(q.AsString(0), "");
    EXPECT_EQ(q.AsInt64(1), 0);
    EXPECT_EQ(q.AsCurrency(1), rtl::Currency());
    EXPECT_FALSE(q.AsBoolean(3));
    EXPECT_EQ(q.ReadBlob(4), "");
    // ReadString reports Null through its result. The starting text makes sure the answer does not
    // depend on the string being empty beforehand.
    std::string s = "junk";
    EXPECT_FALSE(q.ReadString(0, s));
    EXPECT_EQ(Count(*d, "ID in (200, 201)"), 0);  // not committed
    tx.Rollback();
}

// ---------------------------------------------------------------------------
// Transactions

TEST_F(FirebirdTest, TransactionParametersAreChecked) {
    auto d = Connect();
    Transaction tx(*d);
    // The misspelling is deliberate. An unknown word, a timeout that is not a number and a table
    // name with other characters in it are refused as client errors, when the list is set and not
    // when the transaction starts.
    EXPECT_THROW(tx.SetParams({"read_committed", "rec_versoin"}), EClientError);
    EXPECT_THROW(tx.SetParams({"lock_timeout=abc"}), EClientError);
    EXPECT_THROW(tx.SetParams({"lock_write=T; drop"}), EClientError);
    EXPECT_THROW(Transaction(*d, {"bogus"}), EClientError);
    // The list is replaced only when the whole of it is accepted. Here the earlier list is the
    // empty one from the constructor, although "read_committed" in the first refused list was
    // valid by itself.
    EXPECT_TRUE(tx.Params().empty());  // kept after a refusal

    // Between them these lists show that case does not matter, that the isc_tpb_ prefix may be
    // written or left out, and that a table lock is followed by its sharing mode.
    const std::vector<std::vector<std::string>> valid = {
        {"read_committed", "rec_version", "nowait"},
        {"READ_COMMITTED", "No_Rec_Version", "wait", "lock_timeout=3"},
        {"concurrency", "isc_tpb_write", "wait"},
        {"consistency", "read"},
        {"read_committed", "rec_version", "lock_read=T_DATA", "shared"},
    };
    // Passing the client's check is not enough, so each list is also used to start a transaction,
    // which makes the server accept it. The commit at the end leaves the object inactive before
    // the next list is set.
    for (const auto& p : valid) {
        tx.SetParams(p);
        tx.Start();
        EXPECT_TRUE(tx.InTransaction());
        Statement q(*d, tx, "select count(*) from T_DATA");
        q.Open();
        EXPECT_TRUE(q.Fetch());
        tx.Commit();
        EXPECT_FALSE(tx.InTransaction());
    }
    // Items may be parted by line breaks or commas. Blanks around them are trimmed and empty items
    // dropped, so neither "\r\n" nor the comma at the end of the next text gives an extra entry.
    EXPECT_EQ(Transaction::SplitParams("read_committed\r\nrec_version\r\nnowait"),
              (std::vector<std::string>{"read_committed", "rec_version", "nowait"}));
    EXPECT_EQ(Transaction::SplitParams(" read_committed, rec_version ,nowait,"),
              (std::vector<std::string>{"read_committed", "rec_version", "nowait"}));
    EXPECT_TRUE(Transaction::SplitParams("").empty());
}

TEST_F(FirebirdTest, RollbackUndoesAndCommitKeeps) {
    auto d = Connect();
    Transaction tx(*d, testsupport::kReadCommitted);
    Statement ins(*d, tx, "insert into T_DATA (ID) values (:id)");
    ins.SetParam("id", 300);
    ins.Execute();  // starts the transaction
    EXPECT_TRUE(tx.InTransaction());
    tx.Rollback();
    EXPECT_FALSE(tx.InTransaction());
    EXPECT_EQ(Count(*d, "ID = 300"), 0);

    // The same Statement goes on after the rollback: setting a value and executing starts a new
    // transaction, with nothing to rebuild.
    ins.SetParam("id", 301);
    ins.Execute();
    tx.Commit();
    EXPECT_EQ(Count(*d, "ID = 301"), 1);
    // The transaction is already over, so ending it again is a mistake of the caller and raises a
    // client error instead of being ignored.
    EXPECT_THROW(tx.Commit(), EClientError);
    EXPECT_THROW(tx.Rollback(), EClientError);
}

TEST_F(FirebirdTest, RetainingKeepsTheContextAndOpenCursors) {
    auto d = Connect();
    auto other = Connect();
    Transaction tx(*d, testsupport::kReadCommitted);
    Statement ins(*d, tx, "insert into T_DATA (ID) values (:id)");
    // Three rows are needed because the cursor takes one step at each stage: 310 before the
    // retaining commit, 311 after it, and 312 after the retaining rollback.
    for (int id = 310; id < 313; ++id) {
        ins.SetParam("id", id);
        ins.Execute();
    }
    Statement q(*d, tx, "select ID from T_DATA where ID between 310 and 319 order by ID");
    q.Open();
    ASSERT_TRUE(q.Fetch());
    EXPECT_EQ(q.AsInteger(0), 310);

    tx.CommitRetaining();
    EXPECT_TRUE(tx.InTransaction());
    EXPECT_TRUE(q.Active());
    ASSERT_TRUE(q.Fetch());  // the cursor survived
    EXPECT_EQ(q.AsInteger(0), 311);
    // Asked from another attachment, so the rows must have been truly committed and not merely be
    // visible to their own transaction.
    EXPECT_EQ(Count(*other, "ID between 310 and 319"), 3);

    ins.SetParam("id", 315);
    ins.Execute();
    // Goes back to the last retaining commit and no further: 315 disappears while 310 to 312 stay,
    // and the cursor can still fetch its last row.
    tx.RollbackRetaining();
    EXPECT_TRUE(tx.InTransaction());
    EXPECT_EQ(Count(*d, "ID = 315"), 0);
    ASSERT_TRUE(q.Fetch());
    EXPECT_EQ(q.AsInteger(0), 312);

    tx.Commit();  // a full end closes the cursor
    EXPECT_FALSE(q.Active());
}

// A renewing transaction commits retaining as a commit and a new start when it
// is read-committed and no cursor is open; otherwise it truly retains. A
// transaction's own context variables tell the two apart: a retaining commit
// keeps them, a new start has none.
TEST_F(FirebirdTest, RenewingOnCommitRetaining) {
    auto d = Connect();
    auto other = Connect();
    // The field renovar is the setting given to the transaction; renova is the result expected
    // from it. They differ when a cursor is open or the isolation is not read committed.
    struct Caso {
        const char* nome;
        std::vector<std::string> params;
        bool renovar;
        bool cursorAberto;
        bool renova;  // expected: committed and started anew
    };
    const Caso casos[] = {
        {"read committed, renewing", testsupport::kReadCommitted, true, false, true},
        {"renewing with a cursor open", testsupport::kReadCommitted, true, true, false},
        {"snapshot, renewing", {"concurrency", "nowait"}, true, false, false},
        {"read committed, not renewing", testsupport::kReadCommitted, false, false, false},
    };
    // Each case uses two numbers, one to commit and one to roll back. The first takes 331 and 332,
    // the fourth 337 and 338, so all fall within the 330 to 339 that the cursor below reads.
    int id = 330;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Transaction tx(*d, c.params);
        tx.SetRenewOnCommitRetaining(c.renovar);
        // Leaves a mark in the transaction's own context. It is looked up again after the commit
        // to find out whether the same transaction is still running.
        Statement marcar(*d, tx, "select rdb$set_context('USER_TRANSACTION', 'MARCA', '1') from rdb$database");
        marcar.Open();
        ASSERT_TRUE(marcar.Fetch());
        // This cursor has to be closed before the commit. Left open it would count as an open
        // cursor, and the first case would retain instead of renewing.
        marcar.Close();
        Statement ins(*d, tx, "insert into T_DATA (ID) values (:id)");
        ins.SetParam("id", ++id);
        ins.Execute();
        Statement cur(*d, tx, "select ID from T_DATA where ID between 330 and 339 order by ID");
        if (c.cursorAberto) {
            // Opened after the insert of the same transaction, so there is at least one row to
            // fetch and the cursor is really in use when the commit comes.
            cur.Open();
            ASSERT_TRUE(cur.Fetch());
        }
        tx.CommitRetaining();
        EXPECT_TRUE(tx.InTransaction());
        EXPECT_EQ(Count(*other, "ID = " + std::to_string(id)), 1);  // committed either way
        Statement marca(*d, tx, "select rdb$get_context('USER_TRANSACTION', 'MARCA') from rdb$database");
        marca.Open();
        ASSERT_TRUE(marca.Fetch());
        // A missing mark means a new transaction. The column is Null exactly when the case expects
        // a renewal.
        EXPECT_EQ(marca.IsNull(0), c.renova);
        marca.Close();
        if (c.cursorAberto) {
            EXPECT_TRUE(cur.Active());
        }
        // The transaction goes on as before.
        ins.SetParam("id", ++id);
        ins.Execute();
        // The second row must vanish with this rollback, which shows that the insert after
        // CommitRetaining ran inside an open transaction and was not committed by itself.
        tx.Rollback();
        EXPECT_EQ(Count(*other, "ID = " + std::to_string(id)), 0);
    }
}

// A renewing commit whose new start the server refuses (a database trigger of
// the test's own, armed for one attachment): the work is committed and the
// error says so by its type; the transaction is left inactive and the next
// statement starts it again.
TEST_F(FirebirdTest, RenewingCommitWhoseNewStartFailsSaysTheWorkIsCommitted) {
    auto other = Connect();
    // Runs one schema change in its own committed transaction on the other attachment, so the
    // change is in force before the next step and does not touch the transaction under test.
    auto ddl = [&](const std::string& sql) {
        Transaction t(*other, testsupport::kReadCommitted);
        t.Start();
        other->ExecuteImmediate(t, sql);
        t.Commit();
    };
    ddl("create sequence teste_recusar_inicio");
    ddl("create exception teste_inicio_recusado 'inicio recusado'");
    // The trigger runs at each transaction start but raises only for the attachment whose number
    // is in the sequence. Adding 0 reads the sequence; adding the negative number disarms it. With
    // attachment 57 the sequence holds 57, becomes 57 - 57 = 0, and the exception follows.
    // Sequence changes are not undone by a failure, so just one start is refused.
    ddl("create trigger teste_recusar_inicio on transaction start as declare variable x bigint; begin if "
        "(gen_id(teste_recusar_inicio, 0) = current_connection) then begin x = gen_id(teste_recusar_inicio, "
        "-current_connection); exception teste_inicio_recusado; end end");
    // An attachment reads the database's triggers when it connects.
    auto d = Connect();
    const std::int64_t anexo = d->AttachmentId();
    Transaction tx(*d, testsupport::kReadCommitted);
    tx.SetRenewOnCommitRetaining(true);
    Statement ins(*d, tx, "insert into T_DATA (ID) values (:id)");
    ins.SetParam("id", 341);
    ins.Execute();
    // Armed after the insert above has started the transaction; any earlier and that first start
    // would be refused instead of the one inside CommitRetaining. The transaction running this
    // change is on another attachment, so it is not affected.
    ddl("alter sequence teste_recusar_inicio restart with " + std::to_string(anexo));
    try {
        tx.CommitRetaining();
        // Records the failure without leaving the test, so that the trigger is still dropped at
        // the end.
        ADD_FAILURE() << "the new start was not refused";
    } catch (const db::ECommittedRestartError& e) {
        EXPECT_NE(std::string(e.what()).find("inicio recusado"), std::string::npos) << e.what();
    }
    // The work is committed but no transaction runs. A caller who took this error for a failed
    // commit and repeated the work would write it twice.
    EXPECT_FALSE(tx.InTransaction());
    EXPECT_EQ(Count(*other, "ID = 341"), 1);
    // The trigger disarmed itself at the refusal, so the start made by this execution goes
    // through.
    ins.SetParam("id", 342);
    ins.Execute();
    EXPECT_TRUE(tx.InTransaction());
    tx.Commit();
    EXPECT_EQ(Count(*other, "ID = 342"), 1);
    // Left in place, the trigger would go on running at the transaction starts of later
    // attachments. It is dropped first because it depends on the exception and the sequence, which
    // the server will not drop while they are in use.
    ddl("drop trigger teste_recusar_inicio");
    ddl("drop exception teste_inicio_recusado");
    ddl("drop sequence teste_recusar_inicio");
}

TEST_F(FirebirdTest, DestroyingAnActiveTransactionRollsBack) {
    auto d = Connect();
    {
        // The inner block ends the objects in reverse order: the statement goes first, then the
        // transaction, still active, whose destructor has to undo the insert.
        Transaction tx(*d, testsupport::kReadCommitted);
        Statement ins(*d, tx, "insert into T_DATA (ID) values (320)");
        ins.Execute();
        EXPECT_TRUE(tx.InTransaction());
    }
    EXPECT_EQ(Count(*d, "ID = 320"), 0);
}

TEST_F(FirebirdTest, DisconnectReleasesStatementsAndTransactions) {
    auto d = Connect();
    Transaction tx(*d, testsupport::kReadCommitted);
    Statement ins(*d, tx, "insert into T_DATA (ID) values (330)");
    ins.Execute();
    Statement q(*d, tx, "select ID from T_DATA");
    q.Open();
    // Disconnects with pending work and an open cursor. The Transaction and Statement objects
    // outlive the attachment and must both learn that what they held on the server is gone.
    d->Disconnect();
    EXPECT_FALSE(d->Connected());
    EXPECT_FALSE(tx.InTransaction());
    EXPECT_FALSE(q.Active());
    EXPECT_FALSE(q.Prepared());
    d->Connect();
    EXPECT_EQ(Count(*d, "ID = 330"), 0);  // the work was rolled back
    // The statement kept its text, so opening it prepares it again and starts the transaction
    // again, with no new objects.
    q.Open();                             // prepared again on the new attachment
    EXPECT_TRUE(q.Active());
    tx.Rollback();
}

TEST_F(FirebirdTest, StatementOutlivingItsDatabaseIsSafe) {
    auto d = Connect();
    auto tx = std::make_unique<Transaction>(*d);
    Statement q(*d, *tx, "select 1 from rdb$database");
    q.Open();
    // The database object goes first, while the transaction and the statement that refer to it
    // still exist. They have to be told, so that later use raises a client error and their own
    // destructors do not reach for a connection that is gone.
    d.reset();
    EXPECT_FALSE(q.Active());
    EXPECT_THROW(q.Open(), EClientError);
}

// ---------------------------------------------------------------------------
// Values

TEST_F(FirebirdTest, Latin1TextRoundTripsAsUtf8) {
    // Eight characters that take 12 bytes in UTF-8, because ç, ã, Ç and Ã need two each. A length
    // of 8 on the server therefore shows that the text was converted and not stored as it came.
    const std::string text = "ação ÇÃO";
    auto d = Connect();
    Transaction tx(*d);
    Statement ins(*d, tx, "insert into T_DATA (ID, NOME, COD) values (400, :s, :s)");
    ins.SetParam("s", text);
    ins.Execute();
    Statement q(
        *d, tx,
        "select NOME, COD, octet_length(NOME), char_length(NOME), upper(NOME), 'é' from T_DATA where NOME = :s");
    // The value compared in the where clause must be converted like the stored one, or no row
    // would match.
    q.SetParam("s", text);
    q.Open();
    ASSERT_TRUE(q.Fetch());
    EXPECT_EQ(q.AsString(0), text);
    // COD is char(10), so the eight characters come back followed by two blanks.
    EXPECT_EQ(q.AsString(1), text + "  ");
    EXPECT_EQ(q.AsInteger(2), 8);  // one byte per character on the server
    EXPECT_EQ(q.AsInteger(3), 8);
    EXPECT_EQ(q.AsString(4), "AÇÃO ÇÃO");
    EXPECT_EQ(q.AsString(5), "é");  // literals in the text are converted too
    EXPECT_EQ(q.Value(0).AsString(), text);
    tx.Rollback();
}

// A character ISO8859_1 lacks is stored as its plain form, in a parameter
// and a text blob; one without a plain form is refused in words and nothing
// is written: never a "?". The statement's own text is refused in words.
TEST_F(FirebirdTest, CharactersOutsideLatin1AreStoredPlainOrRefusedInWords) {
    auto d = Connect();
    Transaction tx(*d);
    Statement ins(*d, tx, "insert into T_DATA (ID, NOME, MEMO) values (:id, :s, :m)");
    ins.SetParam("id", 420);
    // The curly apostrophe, the long dash and the curly quotes each have a plain form of one
    // character, so the text keeps its length and fits NOME as before.
    ins.SetParam("s", std::string("O\u2019BRIEN \u2014 \u201CCASA\u201D"));
    ins.SetParam("m", std::string("linha \u2018um\u2019\nlinha \u2013 dois"));
    ins.Execute();
    Statement q(*d, tx, "select NOME, MEMO from T_DATA where ID = 420");
    q.Open();
    ASSERT_TRUE(q.Fetch());
    EXPECT_EQ(q.AsString(0), "O'BRIEN - \"CASA\"");
    EXPECT_EQ(q.Value(1).AsString(), "linha 'um'\nlinha - dois");
    q.Close();

    // Neither the euro sign nor the emoji has a plain form. The error must quote the whole text,
    // so that a user can find what to correct.
    for (const std::string& texto : {std::string("LOJA \u20AC 10"), std::string("\U0001F600")}) {
        SCOPED_TRACE(texto);
        Statement outro(*d, tx, "insert into T_DATA (ID, NOME) values (421, :s)");
        outro.SetParam("s", texto);
        try {
            outro.Execute();
            ADD_FAILURE() << "stored";
        } catch (const EClientError& e) {
            EXPECT_NE(std::string(e.what()).find("O banco de dados não grava"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(texto), std::string::npos) << e.what();
        }
        // Counted through the same transaction and not through Count, which would miss a row that
        // had been written but not committed.
        Statement n(*d, tx, "select count(*) from T_DATA where ID = 421");
        n.Open();
        ASSERT_TRUE(n.Fetch());
        EXPECT_EQ(n.AsInt64(0), 0);
    }
    // The statement's own text changes no character into another: a ’ made '
    // would end the literal and let the rest be read as SQL.
    for (const char* sql :
         {"select '\u20AC' from rdb$database", "select 1 from rdb$database where 'x' = 'O\u2019 or 1=1 --'"})
        EXPECT_THROW(Statement(*d, tx, sql).Open(), EClientError) << sql;
    tx.Rollback();
}

TEST_F(FirebirdTest, TextLongerThanTheParameterIsRefusedByTheServer) {
    auto d = Connect();
    Transaction tx(*d);
    Statement ins(*d, tx, "insert into T_DATA (ID, COD) values (410, :s)");
    // One character more than COD's char(10) can hold. The length is left for the server to check,
    // hence an EDatabaseError and not a client error.
    ins.SetParam("s", std::string(11, 'x'));
    try {
        ins.Execute();
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("truncation"), std::string::npos) << e.what();
    }
    // A value that fits after a longer one was tried works.
    ins.SetParam("s", "ok");
    ins.Execute();
    tx.Rollback();
}

TEST_F(FirebirdTest, BlobsTextAndBinary) {
    std::string memo;
    // The lines add up to 308890 characters and 348890 bytes in UTF-8, well over the 65535 bytes a
    // blob segment can hold. Writing and reading must therefore loop, and a two-byte character
    // must survive wherever the text is divided.
    for (int i = 0; i < 20000; ++i) memo += "linha ção " + std::to_string(i) + "\n";  // several segments
    std::string bin;
    // Goes through the 256 byte values again and again, zero included, and is longer than one
    // segment too. A conversion of character set or a stop at a zero byte would show at once.
    for (int i = 0; i < 70000; ++i) bin.push_back(static_cast<char>(i % 256));
    auto d = Connect();
    Transaction tx(*d);
    Statement ins(*d, tx, "insert into T_DATA (ID, MEMO, BIN, RAW) values (:id, :memo, :bin, :raw)");
    ins.SetParam("id", 500);
    ins.SetParam("memo", memo);
    ins.SetParam("bin", bin);
    // The length is given because the second byte is zero and would end a C string. The bytes are
    // not valid UTF-8 either, so they come back right only if the column is left unconverted.
    ins.SetParam("raw", std::string("\xff\x00\x80\x41", 4));
    ins.Execute();
    Statement q(*d, tx, "select MEMO, BIN, RAW, octet_length(MEMO) from T_DATA where ID = 500");
    q.Open();
    ASSERT_TRUE(q.Fetch());
    // Being a blob does not decide whether a column is binary: the text blob is not, while the
    // binary blob and the octets char are.
    EXPECT_EQ(q.Column(0).type, db::FieldType::Blob);
    EXPECT_EQ(q.Column(0).subType, 1);
    EXPECT_FALSE(q.Column(0).IsBinary());
    EXPECT_TRUE(q.Column(1).IsBinary());
    EXPECT_TRUE(q.Column(2).IsBinary());
    EXPECT_EQ(q.ReadBlob(0), memo);
    EXPECT_EQ(q.Value(0).AsString(), memo);
    EXPECT_EQ(q.ReadBlob(1), bin);
    EXPECT_EQ(q.AsString(2), std::string("\xff\x00\x80\x41", 4));
    // The server counts bytes and Utf8Length counts characters. They agree, at 308890, because the
    // stored text takes one byte per character.
    EXPECT_EQ(q.AsInt64(3), static_cast<std::int64_t>(rtl::Utf8Length(memo)));  // stored as ISO8859-1
    tx.Rollback();
}

TEST_F(FirebirdTest, ScaledNumbers) {
    auto d = Connect();
    Transaction tx(*d);
    Statement ins(
        *d, tx, "insert into T_DATA (ID, VAL, VAL4, VAL6, DEC3, SMALLN) values (:id, :val, :val4, :val6, :dec3, :sn)");
    struct Case {
        int id;
        Variant val, val4, val6, dec3, sn;
    };
    // Each row mixes the kinds of value a caller may pass: Currency, floating point, integers, and
    // a string with a decimal comma. The raw form counts ten-thousandths, so 12345600 is 1234.56.
    const Case cases[] = {
        {600, rtl::Currency::FromRaw(12345600), rtl::Currency::FromRaw(-12345678), 1.234567, 2.5, 12.3},
        {601, 5, 7, -3, 4, -1},                                                  // integers are scaled up
        {602, rtl::Currency::FromRaw(33550), 0.00005, 0.0000016, 1.0006, 0.06},  // rounded to the scale
        {603, std::string("10,5"), std::int64_t(922337203685), 0.0, -2.125, 999.9},
    };
    for (const auto& c : cases) {
        ins.SetParam("id", c.id);
        ins.SetParam("val", c.val);
        ins.SetParam("val4", c.val4);
        ins.SetParam("val6", c.val6);
        ins.SetParam("dec3", c.dec3);
        ins.SetParam("sn", c.sn);
        ins.Execute();
    }
    // The last column lets the server do its own arithmetic on VAL, so that an error made the same
    // way in writing and reading cannot hide.
    Statement q(*d, tx,
                "select VAL, VAL4, VAL6, DEC3, SMALLN, cast(VAL * 100 as bigint) from T_DATA "
                "where ID between 600 and 603 order by ID");
    q.Open();
    // Scales are negative powers of ten: -2 means two decimals.
    EXPECT_EQ(q.Column(0).type, db::FieldType::Numeric);
    EXPECT_EQ(q.Column(0).scale, -2);
    EXPECT_EQ(q.Column(2).scale, -6);
    EXPECT_EQ(q.Column(3).scale, -3);

    struct Want {
        std::int64_t val, val4, dec3, sn;  // raw Currency (ten-thousandths)
        double val6;
    };
    // Third row, traced: 3.3550 becomes 3.36 at two decimals, raw 33600; 0.00005 becomes 0.0001,
    // raw 1; 1.0006 becomes 1.001, raw 10010; and 0.06 becomes 0.1, raw 1000. Halves are rounded
    // away from zero. In the fourth row "10,5" gives 105000.
    const Want want[] = {
        {12345600, -12345678, 25000, 123000, 1.234567},
        {50000, 70000, 40000, -10000, -3.0},
        {33600, 1, 10010, 1000, 0.000002},
        {105000, 9223372036850000, -21250, 9999000, 0.0},
    };
    for (const auto& w : want) {
        ASSERT_TRUE(q.Fetch());
        EXPECT_EQ(q.Value(0).Type(), rtl::VarType::Currency);
        EXPECT_EQ(q.AsCurrency(0).raw, w.val);
        EXPECT_EQ(q.Value(0).AsCurrency().raw, w.val);
        EXPECT_EQ(q.AsCurrency(1).raw, w.val4);
        EXPECT_EQ(q.Value(2).Type(), rtl::VarType::Double);  // below ten-thousandths: floating point
        EXPECT_DOUBLE_EQ(q.AsDouble(2), w.val6);
        EXPECT_EQ(q.Value(3).AsCurrency().raw, w.dec3);
        EXPECT_EQ(q.Value(4).AsCurrency().raw, w.sn);
        // A raw value divided by 100 is the number of hundredths: 12345600 gives 123456, the same
        // as 1234.56 times 100 on the server.
        EXPECT_EQ(q.AsInt64(5), w.val / 100);
    }
    EXPECT_DOUBLE_EQ(Variant(rtl::Currency::FromRaw(-21250)).AsDouble(), -2.125);
    tx.Rollback();
}

TEST_F(FirebirdTest, DatesTimesBooleansAndBigints) {
    const rtl::TDateTime ts = rtl::EncodeDateTime(2024, 2, 29, 13, 45, 30, 123);
    // The whole part counts days from 30/12/1899 and the fraction is a time that runs forward even
    // when the number is negative. So -1.25 is one day back plus a quarter of a day, 06:00, and
    // not 18:00 two days back.
    const rtl::TDateTime old = -1.25;  // 29/12/1899 06:00
    auto d = Connect();
    Transaction tx(*d);
    Statement ins(*d, tx,
                  "insert into T_DATA (ID, DT, TM, TS, FLAG, BIG, QTD) values (:id, :dt, :tm, :ts, :f, :big, :q)");
    ins.SetParam("id", 700);
    ins.SetParam("dt", Variant::FromDate(ts));
    ins.SetParam("tm", Variant::FromDate(ts));
    ins.SetParam("ts", Variant::FromDate(ts));
    ins.SetParam("f", true);
    // The largest 64-bit integer. A double cannot hold it exactly, so it comes back right only if
    // it travels as an integer both ways.
    ins.SetParam("big", std::int64_t(9223372036854775807LL));
    ins.SetParam("q", 0.1);
    ins.Execute();
    // The parameters not set again (dt, tm and q) keep their values from the first execution,
    // because no ClearParams comes between.
    ins.SetParam("id", 701);
    ins.SetParam("ts", Variant::FromDate(old));
    ins.SetParam("f", false);
    ins.SetParam("big", std::int64_t(-5));
    ins.Execute();
    Statement q(*d, tx,
                "select DT, TM, TS, FLAG, BIG, QTD, extract(year from TS), extract(hour from TS) from T_DATA "
                "where ID in (700, 701) order by ID");
    q.Open();
    ASSERT_TRUE(q.Fetch());
    EXPECT_EQ(q.Column(0).type, db::FieldType::Date);
    EXPECT_EQ(q.Column(3).type, db::FieldType::Boolean);
    EXPECT_EQ(q.Column(4).type, db::FieldType::BigInt);
    // The whole timestamp was given for the date column, and only its day may come back; the time
    // column below keeps only the time of day.
    EXPECT_DOUBLE_EQ(q.AsDateTime(0), rtl::EncodeDate(2024, 2, 29));
    // A TDateTime counts days, so this tolerance is about 0.09 milliseconds. The 123 milliseconds
    // must survive, while the last digits of the fraction may differ.
    EXPECT_NEAR(q.AsDateTime(1), rtl::EncodeTime(13, 45, 30, 123), 1e-9);
    EXPECT_NEAR(q.AsDateTime(2), ts, 1e-9);
    EXPECT_EQ(q.Value(2).Type(), rtl::VarType::Date);
    EXPECT_TRUE(q.AsBoolean(3));
    EXPECT_EQ(q.Value(3), Variant(true));
    EXPECT_EQ(q.AsInt64(4), 9223372036854775807LL);
    EXPECT_EQ(q.Value(4).Type(), rtl::VarType::Int64);
    EXPECT_DOUBLE_EQ(q.AsDouble(5), 0.1);
    EXPECT_EQ(q.AsInteger(6), 2024);
    EXPECT_EQ(q.AsInteger(7), 13);
    ASSERT_TRUE(q.Fetch());
    EXPECT_NEAR(q.AsDateTime(2), old, 1e-9);
    // The server's own reading of year and hour shows that the early date was stored properly and
    // not merely read back with the same mistake.
    EXPECT_EQ(q.AsInteger(6), 1899);
    EXPECT_EQ(q.AsInteger(7), 6);
    EXPECT_FALSE(q.AsBoolean(3));
    EXPECT_EQ(q.AsInt64(4), -5);
    tx.Rollback();
}

TEST_F(FirebirdTest, ColumnDescriptions) {
    auto d = Connect();
    Transaction tx(*d);
    // Covers a plain column, a renamed one and a computed one. An alias written without quotes
    // comes back in capitals, and the computed column belongs to no table, so its relation is
    // empty.
    Statement q(*d, tx, "select t.ID, t.NOME as apelido, t.COD, t.ID + 1 as n from T_DATA t");
    ASSERT_EQ(q.ColumnCount(), 4);
    EXPECT_EQ(q.Type(), db::StatementType::Select);
    const auto& id = q.Column(0);
    EXPECT_EQ(id.name, "ID");
    EXPECT_EQ(id.alias, "ID");
    EXPECT_EQ(id.relation, "T_DATA");
    EXPECT_EQ(id.type, db::FieldType::Integer);
    EXPECT_FALSE(id.nullable);
    const auto& nome = q.Column(1);
    EXPECT_EQ(nome.name, "NOME");
    EXPECT_EQ(nome.alias, "APELIDO");
    EXPECT_EQ(nome.type, db::FieldType::VarChar);
    EXPECT_EQ(nome.size, 40u);
    EXPECT_TRUE(nome.nullable);
    EXPECT_EQ(q.Column(2).type, db::FieldType::Char);
    EXPECT_EQ(q.Column(2).size, 10u);
    EXPECT_EQ(q.Column(3).alias, "N");
    EXPECT_EQ(q.Column(3).relation, "");
    // Columns are looked up by alias and without regard to case: "apelido" finds the column whose
    // own name is NOME.
    EXPECT_EQ(q.FindColumn("apelido"), 1);

    Statement u(*d, tx, "update T_DATA set NOME = :n where ID = :id");
    EXPECT_EQ(u.Type(), db::StatementType::Update);
    EXPECT_EQ(u.ColumnCount(), 0);
    // The types of parameters come from the columns they are assigned to or compared with, so they
    // are known before a value is set.
    EXPECT_EQ(u.ParamInfo(0).type, db::FieldType::VarChar);
    EXPECT_EQ(u.ParamInfo(1).type, db::FieldType::Integer);
}

TEST_F(FirebirdTest, RowsAffectedAndReturning) {
    auto d = Connect();
    Transaction tx(*d);
    Statement ins(*d, tx, "insert into T_DATA (ID, NOME) values (:id, 'r') returning ID * 2 as dobro");
    // Before the first execution the count is -1, which keeps "not run yet" apart from the 0 of a
    // run that found no rows, as the delete below gives.
    EXPECT_EQ(ins.RowsAffected(), -1);
    for (int id = 800; id < 803; ++id) {
        ins.SetParam("id", id);
        ins.Execute();
        // After Execute the returned values can be read straight away, without a Fetch.
        EXPECT_EQ(ins.AsInteger(0), id * 2);
    }
    ins.SetParam("id", 803);
    ins.Open();  // a singleton result read as a one-row cursor
    ASSERT_TRUE(ins.Fetch());
    EXPECT_EQ(ins.Value("DOBRO").AsInteger(), 1606);
    EXPECT_FALSE(ins.Fetch());
    ins.Close();

    Statement upd(*d, tx, "update T_DATA set NOME = 's' where ID between 800 and 802");
    upd.Execute();
    EXPECT_EQ(upd.RowsAffected(), 3);
    Statement del(*d, tx, "delete from T_DATA where ID = -1");
    del.Execute();
    EXPECT_EQ(del.RowsAffected(), 0);
    tx.Rollback();
}

TEST_F(FirebirdTest, UniqueViolationIsRecognised) {
    auto d = Connect();
    Transaction tx(*d);
    Statement ins(*d, tx, "insert into T_DATA (ID) values (900)");
    ins.Execute();
    try {
        // The same fixed ID is inserted twice in one transaction, so the second run breaks the
        // primary key with no commit in between.
        ins.Execute();
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.IsUniqueViolation()) << e.what();
        // A duplicate key and an update conflict must be told apart, since trying again can help
        // with a conflict but not with a duplicate.
        EXPECT_FALSE(e.IsUpdateConflict());
        EXPECT_EQ(e.SqlCode(), -803);
        EXPECT_NE(std::string(e.what()).find("PRIMARY"), std::string::npos) << e.what();
    }
    tx.Rollback();
}

// Two connections change the same row: the second gets the server's conflict.
TEST_F(FirebirdTest, UpdateConflictBetweenTwoConnections) {
    auto a = Connect();
    auto b = Connect();
    {
        Transaction tx(*a);
        // The temporary statement is gone at the end of this line, before the commit. The row has
        // to be committed for the second connection to see it.
        Statement(*a, tx, "insert into T_DATA (ID, NOME) values (1000, 'base')").Execute();
        tx.Commit();
    }
    // No wait: the second writer fails at once.
    {
        Transaction ta(*a, testsupport::kReadCommitted), tb(*b, testsupport::kReadCommitted);
        Statement ua(*a, ta, "update T_DATA set NOME = :n where ID = 1000");
        Statement ub(*b, tb, "update T_DATA set NOME = :n where ID = 1000");
        ua.SetParam("n", "A");
        // From here the first transaction holds a change to the row that is not committed, and it
        // stays open until the other one has failed.
        ua.Execute();
        ub.SetParam("n", "B");
        try {
            ub.Execute();
            FAIL() << "no conflict";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.IsUpdateConflict()) << e.what();
            EXPECT_TRUE(e.HasGdsCode(db::gds::update_conflict)) << e.what();
            EXPECT_NE(std::string(e.what()).find("update conflicts with concurrent update"), std::string::npos)
                << e.what();
        }
        ta.Commit();
        tb.Rollback();
    }
    // Snapshot: the row changed and committed after the second transaction began.
    {
        Transaction ta(*a, testsupport::kReadCommitted), tb(*b, {"concurrency", "nowait"});
        // The start has to be explicit. A snapshot is fixed when its transaction starts; left to
        // the first execution it would begin after the commit below, see 'A2' already, and there
        // would be no conflict.
        tb.Start();
        Statement(*a, ta, "update T_DATA set NOME = 'A2' where ID = 1000").Execute();
        ta.Commit();
        Statement ub(*b, tb, "update T_DATA set NOME = 'B2' where ID = 1000");
        try {
            ub.Execute();
            FAIL() << "no conflict";
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.HasGdsCode(db::gds::update_conflict)) << e.what();
        }
        tb.Rollback();
    }
    Transaction t(*a, testsupport::kReadCommitted);
    Statement q(*a, t, "select NOME from T_DATA where ID = 1000");
    q.Open();
    ASSERT_TRUE(q.Fetch());
    // Of the four updates tried, the first connection's went through and the second's failed, so
    // the last value is the one written by the snapshot part's first writer.
    EXPECT_EQ(q.AsString(0), "A2");  // no silent overwrite
}

// Run only as the child of KilledClientLeavesNothing: inserts a row, reports
// through the pipe and waits to be killed before it commits.
TEST_F(FirebirdTest, ChildInsertsAndWaits) {
    const char* name = std::getenv("RODERAD_CHILD_DB");
    const char* fd = std::getenv("RODERAD_CHILD_FD");
    // In an ordinary run the variables are not set and the test is skipped. Otherwise it would
    // wait for ever in the loop at its end.
    if (!name || !fd) GTEST_SKIP() << "helper of KilledClientLeavesNothing";
    Database d(name, testsupport::ConnectionParams());
    d.Connect();
    Transaction tx(d, testsupport::kReadCommitted);
    Statement ins(d, tx, "insert into T_DATA (ID, NOME) values (1100, 'child')");
    ins.Execute();
    // The number is that of the pipe's write end, which stays open across the exec. The message
    // goes out after the insert has run, so the parent knows that the row is there and still
    // uncommitted when it kills this process.
    int out = std::atoi(fd);
    (void)!::write(out, "ok", 2);
    ::close(out);
    // Nothing may return from here: leaving the test would destroy the transaction and roll back
    // in good order, which is not the case to be tested.
    for (;;) ::pause();
}

TEST_F(FirebirdTest, KilledClientLeavesNothing) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // After a fork the child has just the calling thread, and so none of the client library's own.
    // It therefore replaces itself with a fresh copy of this program at once. Should that fail,
    // _exit leaves without running the parent's cleanup a second time.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        ::setenv("RODERAD_CHILD_DB", Db().Name().c_str(), 1);
        ::setenv("RODERAD_CHILD_FD", fd.c_str(), 1);
        ::execl("/proc/self/exe", "child", "--gtest_filter=FirebirdTest.ChildInsertsAndWaits", nullptr);
        ::_exit(127);
    }
    ::close(fds[1]);
    char buf[2] = {};
    // Waits for the child's report. The parent has closed its own copy of the write end, so if the
    // child ends early the read returns 0 and the test fails instead of hanging.
    ssize_t n = ::read(fds[0], buf, 2);
    ::close(fds[0]);
    ASSERT_EQ(n, 2) << "the child did not insert";
    ::kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so no destructor runs in the child and the server alone has to
    // undo its work. Waiting here makes sure that the process is gone before the row is looked
    // for.
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));

    auto d = Connect();
    EXPECT_EQ(Count(*d, "ID = 1100"), 0);
    // The dead transaction's row is gone: the same key can be inserted (waiting
    // while the server notices the lost client).
    Transaction tx(*d, {"read_committed", "rec_version", "wait", "lock_timeout=30"});
    Statement ins(*d, tx, "insert into T_DATA (ID, NOME) values (1100, 'parent')");
    ins.Execute();
    tx.Commit();
    EXPECT_EQ(Count(*d, "ID = 1100 and NOME = 'parent'"), 1);
}

// ---------------------------------------------------------------------------
// SIGTERM and the client library

// Run only as the child of ASignalShutsTheConnectionsDownUnlessTheProgramKeepsThem:
// attached (so the client library handles SIGTERM), and keeping its
// connections on signals when told to, it sends itself SIGTERM, waits until
// the library has asked whether to shut down, and exits 0 when its connection
// still answers after that, 3 when it stopped (waiting as long as a busy
// machine may need for the library's shutdown thread). It exits 6, before any
// signal, when the library has no thread waiting for signals: the client
// library (3.0) starts that thread at its first call before it has set up the
// semaphore the thread waits on, so on a busy machine the thread now and then
// finds none and ends at once, and that process never shuts down on SIGTERM.
std::atomic<bool> shutdownAsked{false};

// Whether a thread of this process other than the caller sleeps in an
// untimed wait on a semaphore (futex wait-bitset without a timeout), as the
// client library's signal thread does between signals. Its other thread, the
// timer, always waits with a timeout. A system that does not show what its
// threads wait in (no readable syscall file) counts as ready: the signal is
// then sent as it always was.
bool ALibraryThreadWaitsForSignals() {
    // The directory below has one entry per thread, named by its thread id, which allows the
    // caller to be left out.
    const std::string self = std::to_string(::gettid());
    // With an error code the iterator does not throw. If the directory cannot be opened the loop
    // has no turns and the function answers true, as for a system that shows nothing.
    std::error_code ec;
    bool legivel = false;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        if (task.path().filename() == self) continue;
        std::ifstream in(task.path() / "syscall");
        std::string linha;
        // A thread may end between the listing and this read, or its file may be closed to us. It
        // is passed over and does not count as readable.
        if (!std::getline(in, linha)) continue;
        legivel = true;
        std::istringstream campos(linha);
        long number = -1;
        std::string address, op, value, timeout;
        // The line holds the call's number followed by its arguments, for a futex the address, the
        // operation, the value and the timeout. A thread that is running shows a word in place of
        // the number, so the reading fails and it is passed over.
        if (!(campos >> number >> address >> op >> value >> timeout) || number != SYS_futex) continue;
        // The mask removes the flags for private futexes and for the clock: 0x189 becomes 9, which
        // is FUTEX_WAIT_BITSET. A null timeout is what marks the signal thread, as the timer's
        // wait has one.
        if ((std::stoul(op, nullptr, 16) & FUTEX_CMD_MASK) == FUTEX_WAIT_BITSET && timeout == "0x0") return true;
    }
    // With at least one readable thread and no match the answer is "not yet". With none readable
    // it is "ready", because waiting longer would tell nothing more.
    return !legivel;
}

// Called by the client library before it shuts down, on a thread of its own, which is why the flag
// is atomic. Returning 0 agrees to the shutdown; another value would refuse it and spoil the case
// where connections are not kept.
int NoteShutdownAsked(const int reason, const int, void*) {
    if (reason == fb_shutrsn_signal) shutdownAsked = true;
    return 0;
}

TEST_F(FirebirdTest, ChildSignalledWhileConnected) {
    const char* name = std::getenv("RODERAD_CHILD_DB");
    const char* keep = std::getenv("RODERAD_CHILD_KEEP");
    if (!name || !keep) GTEST_SKIP() << "helper of ASignalShutsTheConnectionsDownUnlessTheProgramKeepsThem";
    Database d(name, testsupport::ConnectionParams());
    d.Connect();
    ISC_STATUS_ARRAY status = {};
    // The child tells its result by its exit code, and 4 means that the callback could not be
    // registered. _Exit ends the process without destructors or exit handlers, so nothing waits on
    // a library that may be shutting down.
    if (fb_shutdown_callback(status, NoteShutdownAsked, fb_shut_confirmation, nullptr) != 0) std::_Exit(4);
    // Must come before the signal, since it decides what the signal does to the connection.
    if (std::string(keep) == "1") db::KeepConnectionsOnSignals();
    // The library's signal thread was started by the first attach; on a busy
    // machine it may still be on its way to its wait (a child that gives up
    // too early only makes the parent start another).
    const auto ready = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    bool esperando = ALibraryThreadWaitsForSignals();
    while (!esperando && std::chrono::steady_clock::now() < ready) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        esperando = ALibraryThreadWaitsForSignals();
    }
    if (!esperando) std::_Exit(6);
    ::kill(::getpid(), SIGTERM);
    // Tries the connection with a whole transaction of its own. A server error counts as "no
    // longer answers" and is not a failure of the test.
    auto answers = [&] {
        try {
            Transaction tx(d, testsupport::kReadCommitted);
            Statement q(d, tx, "select 1 from rdb$database");
            q.Open();
            const bool row = q.Fetch();
            q.Close();
            tx.Commit();
            return row;
        } catch (const EDatabaseError&) {
            return false;
        }
    };
    // The library shuts down on a thread of its own.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!shutdownAsked && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!shutdownAsked) std::_Exit(5);
    // When connections are kept, one answer after the library has asked is enough. When they are
    // not, the shutdown may still be under way, so the question is repeated until the connection
    // stops or time runs out.
    bool stillAnswers = answers();
    while (stillAnswers && std::string(keep) != "1" && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stillAnswers = answers();
    }
    std::_Exit(stillAnswers ? 0 : 3);
}

TEST_F(FirebirdTest, ASignalShutsTheConnectionsDownUnlessTheProgramKeepsThem) {
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "kept" : "not kept");
        std::vector<std::string> env;
        // A spawned program gets exactly the environment it is handed, so the current one is
        // copied before the two variables are added.
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.push_back("RODERAD_CHILD_DB=" + Db().Name());
        env.push_back(std::string("RODERAD_CHILD_KEEP=") + (keep ? "1" : "0"));
        // The pointers are taken once the list of strings is complete. A string added later could
        // move the others and leave these pointing at nothing.
        std::vector<char*> envp;
        for (std::string& v : env) envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string exe = "/proc/self/exe", filter = "--gtest_filter=FirebirdTest.ChildSignalledWhileConnected";
        char* argv[] = {exe.data(), filter.data(), nullptr};
        // A child whose client library lost its signal thread while starting
        // up (exit 6, before any signal) says nothing either way: another one
        // runs, in a new process.
        int status = 0;
        for (int attempt = 0; attempt < 10; ++attempt) {
            pid_t pid = -1;
            ASSERT_EQ(::posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, envp.data()), 0);
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            // Any result other than 6 ends the tries, also a wrong one, so a real failure is not
            // covered up by running again.
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 6) break;
        }
        // The child has to end by its own exit. Had SIGTERM killed it, the library would not have
        // handled the signal, and the exit code would mean nothing.
        ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), keep ? 0 : 3)
            << (WEXITSTATUS(status) == 6   ? "the library never had a thread waiting for signals"
                : WEXITSTATUS(status) == 5 ? "the library never asked to shut down"
                : keep                     ? "the connection stopped"
                                           : "the connection still answers");
    }
}

// ---------------------------------------------------------------------------
// Generators and immediate statements

// The write mode is the database's own: an attachment of its owner with
// force_write sets it for every later attachment (a test's database is made
// without forced writes; a store's keeps them).
TEST_F(FirebirdTest, ForceWriteSetsTheDatabasesWriteMode) {
    // Asks through a new attachment at each call, so the answer is what the database keeps and not
    // a setting of the attachment that changed it.
    auto forcedWrites = [] {
        auto d = Db().Connect();
        Transaction tx(*d, testsupport::kReadCommitted);
        Statement q(*d, tx, "select mon$forced_writes from mon$database");
        q.Open();
        EXPECT_TRUE(q.Fetch());
        return q.AsInt64(0);
    };
    EXPECT_EQ(forcedWrites(), 0) << "a test's database is made without forced writes";
    // The order matters: 1 changes the mode and 0 puts it back, leaving the database as the other
    // tests expect it.
    for (int mode : {1, 0}) {
        SCOPED_TRACE(mode);
        auto params = Db().Params();
        params.push_back("force_write=" + std::to_string(mode));
        Database d(Db().Name(), params);
        // Connecting is all it takes to set the mode; no statement runs. The attachment is closed
        // again before the mode is read.
        d.Connect();
        d.Disconnect();
        EXPECT_EQ(forcedWrites(), mode);
    }
}

TEST_F(FirebirdTest, Generators) {
    // The text is compared to the letter, with the name in capitals and a blank at the end.
    EXPECT_EQ(db::GenIdSql("roderad_idgen", 1), "select gen_id(RODERAD_IDGEN,1) from rdb$database ");
    EXPECT_EQ(db::GenIdSql("Gen$2", -3), "select gen_id(GEN$2,-3) from rdb$database ");
    // A generator's name cannot be a parameter and goes into the text itself, so anything but a
    // plain identifier is refused: empty, starting with a digit, or holding a blank, semicolon,
    // quote or hyphen.
    for (const char* bad : {"", "1abc", "a b", "x;drop table t", "\"Q\"", "a-b"})
        EXPECT_THROW(db::GenIdSql(bad, 1), EClientError) << bad;

    auto d = Connect();
    Transaction tx(*d, testsupport::kReadCommitted);
    // The checks are relative to this first value, as the generator may have been used before. A
    // step of 1 gives a + 1, a step of 10 gives a + 11, and a step of 0 reads the value without
    // moving it.
    std::int64_t a = db::GenId(*d, tx, "roderad_idgen", 1);
    EXPECT_EQ(db::GenId(*d, tx, "RODERAD_IDGEN", 1), a + 1);
    EXPECT_EQ(db::GenId(*d, tx, "roderad_idgen", 10), a + 11);
    EXPECT_EQ(db::GenId(*d, tx, "roderad_idgen", 0), a + 11);
    tx.Rollback();  // generators are outside transactions
    Transaction t2(*d);
    EXPECT_EQ(db::GenId(*d, t2, "roderad_idgen", 0), a + 11);
    try {
        // The name is well formed, so the client has no reason to refuse it. The error has to come
        // from the server and name the missing generator.
        db::GenId(*d, t2, "no_such_gen", 1);
        FAIL() << "no error";
    } catch (const EClientError&) {
        FAIL() << "the server should report the missing generator";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("NO_SUCH_GEN"), std::string::npos) << e.what();
    }
}

TEST_F(FirebirdTest, ExecuteImmediateAndParamCheckOff) {
    auto d = Connect();
    Transaction tx(*d);
    tx.Start();
    d->ExecuteImmediate(tx, "create table T_IMM (A integer, B varchar(10))");
    // The table must be committed before a statement that uses it can be prepared.
    tx.Commit();
    Statement blk(*d, tx,
                  "execute block as declare variable x integer = 5; begin "
                  "insert into T_IMM (A, B) values (:x, 'ação'); end");
    // Here :x is a variable of the block and not a parameter. With the check off the text goes to
    // the server with its colon, and no parameter is expected.
    blk.SetParamCheck(false);
    EXPECT_EQ(blk.ParamCount(), 0);
    blk.Execute();
    Statement q(*d, tx, "select A, B from T_IMM");
    q.Open();
    ASSERT_TRUE(q.Fetch());
    EXPECT_EQ(q.AsInteger(0), 5);
    EXPECT_EQ(q.AsString(1), "ação");
    tx.Commit();
    EXPECT_GT(d->AttachmentId(), 0);
}

// ---------------------------------------------------------------------------
// Statements that count their rows with the execution

// Every column type goes through a counting insert exactly as through a plain
// one, and the counts of updates, deletes and insert-selects are right.
TEST_F(FirebirdTest, CountingStatementsKeepValuesAndCount) {
    auto d = Connect();
    Transaction tx(*d);
    const std::string cols = "ID, NOME, COD, VAL, VAL4, VAL6, DEC3, SMALLN, QTD, BIG, FLAG, DT, TM, TS, MEMO, BIN, RAW";
    const std::string ins = "insert into T_DATA (" + cols +
                            ") values (:ID, :NOME, :COD, :VAL, :VAL4, :VAL6, :DEC3, :SMALLN, :QTD, :BIG, :FLAG, "
                            ":DT, :TM, :TS, :MEMO, :BIN, :RAW)";
    const rtl::TDateTime ts = rtl::EncodeDateTime(2024, 2, 29, 13, 45, 10, 250);
    // Fills one row for either statement. With nulls asked for, only ID is set, so the others are
    // Null only if the caller has cleared the values of the row before.
    auto fill = [&](Statement& st, int id, bool nulls) {
        st.SetParam("ID", id);
        if (nulls) return;  // everything else stays Null
        st.SetParam("NOME", "João da Conceição");
        st.SetParam("COD", "AB");
        st.SetParam("VAL", rtl::Currency::FromDouble(2234.56));
        st.SetParam("VAL4", rtl::Currency::FromDouble(-0.2234));
        st.SetParam("VAL6", 1.123456);
        st.SetParam("DEC3", 12.345);
        st.SetParam("SMALLN", 99.9);
        st.SetParam("QTD", 2.5e-3);
        // This is 2 to the 53rd plus 1, the first whole number a double cannot hold, so a detour
        // through floating point would change it.
        st.SetParam("BIG", Variant(static_cast<std::int64_t>(9007199254740993LL)));
        st.SetParam("FLAG", true);
        st.SetParam("DT", Variant::FromDate(rtl::EncodeDate(2024, 2, 29)));
        st.SetParam("TM", Variant::FromDate(rtl::EncodeTime(23, 59, 58, 0)));
        st.SetParam("TS", Variant::FromDate(ts));
        // Longer than a varchar can be, so the value must go through the counting statement as a
        // real blob.
        st.SetParam("MEMO", std::string(40000, 'm') + "ção");
        st.SetParam("BIN", std::string("\x00\xff\x01", 3));
        st.SetParam("RAW", std::string("\x01\x02\x03\x04", 4));
    };
    Statement plain(*d, tx, ins), counted(*d, tx, ins);
    counted.SetCountRows(true);
    EXPECT_FALSE(plain.CountsWithExecution());
    EXPECT_TRUE(counted.CountsWithExecution());
    for (bool nulls : {false, true}) {
        // Plain rows get 2100 and 2101, counted rows 2200 and 2201; the second of each pair is the
        // one with Nulls.
        fill(plain, nulls ? 2101 : 2100, nulls);
        plain.Execute();
        fill(counted, nulls ? 2201 : 2200, nulls);
        counted.Execute();
        EXPECT_EQ(counted.RowsAffected(), 1);
        plain.ClearParams();
        counted.ClearParams();
    }
    for (int k : {0, 1}) {
        Statement a(*d, tx, "select " + cols + " from T_DATA where ID = " + std::to_string(2100 + k));
        Statement b(*d, tx, "select " + cols + " from T_DATA where ID = " + std::to_string(2200 + k));
        a.Open();
        b.Open();
        ASSERT_TRUE(a.Fetch());
        ASSERT_TRUE(b.Fetch());
        // Starts at 1 because column 0 is the ID, which differs between the two rows on purpose.
        for (int c = 1; c < a.ColumnCount(); ++c) {
            EXPECT_EQ(a.IsNull(c), b.IsNull(c)) << a.Column(c).name;
            if (!a.IsNull(c)) {
                EXPECT_EQ(a.Value(c).AsString(), b.Value(c).AsString()) << a.Column(c).name;
            }
        }
        if (k == 0) {
            // The loop above would also pass if both rows were wrong in the same way, so one value
            // is checked against the text itself.
            EXPECT_EQ(b.AsString(1), "João da Conceição");
        }
    }

    struct Caso {
        const char* sql;
        std::int64_t rows;
    };
    // The cases build on the rows above and on each other. The first finds 2100, 2101, 2200 and
    // 2201, hence 4; the fourth adds 2110 and 2111, which the sixth deletes by the same name. A
    // comment or a semicolon at the end of the text must not disturb the counting.
    const Caso casos[] = {
        {"update T_DATA set NOME = :n where ID between 2100 and 2201", 4},
        {"update T_DATA set NOME = :n where ID = 2100 -- a trailing comment", 1},
        {"update T_DATA set NOME = :n where ID = -5;", 0},
        {"insert into T_DATA (ID, NOME) select ID + 10, :n from T_DATA where ID in (2100, 2101)", 2},
        {"insert into T_DATA (ID, NOME) select ID + 20, :n from T_DATA where ID = -1", 0},
        {"delete from T_DATA where ID in (2110, 2111) and NOME = :n", 2},
        {"delete from T_DATA where NOME = :n and ID = -1", 0},
    };
    for (const Caso& c : casos) {
        Statement st(*d, tx, c.sql);
        st.SetCountRows(true);
        EXPECT_TRUE(st.CountsWithExecution()) << c.sql;
        // Quotes and a question mark in the value show that it is passed as a value and not
        // mistaken for part of the text.
        st.SetParam("n", "x'?'");
        st.Execute();
        EXPECT_EQ(st.RowsAffected(), c.rows) << c.sql;
    }
    tx.Rollback();
}

// A statement whose parameter the server cannot type, or one with outputs, runs
// plainly and still counts.
TEST_F(FirebirdTest, CountingFallsBackToPlainExecution) {
    auto d = Connect();
    Transaction tx(*d);
    // Comparing :p with null gives the server nothing to derive a type from. It is left unset, so
    // it is sent as Null, and the ID that does not exist gives a count of 0.
    Statement untyped(*d, tx, "update T_DATA set NOME = 'z' where :p is null and ID = -1");
    untyped.SetCountRows(true);
    EXPECT_FALSE(untyped.CountsWithExecution());
    untyped.Execute();
    EXPECT_EQ(untyped.RowsAffected(), 0);
    Statement returning(*d, tx, "insert into T_DATA (ID) values (:id) returning ID");
    returning.SetCountRows(true);
    // A statement that returns values keeps giving them: counting was asked for, but the plain way
    // is used and both the value and the count can be read.
    EXPECT_FALSE(returning.CountsWithExecution());
    returning.SetParam("id", 1300);
    returning.Execute();
    EXPECT_EQ(returning.AsInteger(0), 1300);
    EXPECT_EQ(returning.RowsAffected(), 1);
    tx.Rollback();
}

// The server's errors read the same through a counting statement: message,
// SQL code and error codes.
TEST_F(FirebirdTest, CountingStatementsReportErrorsAsPlainOnes) {
    auto d = Connect();
    auto other = Connect();
    {
        Transaction tx(*d);
        Statement(*d, tx, "insert into T_DATA (ID, NOME) values (1400, 'base')").Execute();
        tx.Commit();
    }
    // Runs one failing action in the chosen way and hands back a copy of its error, so that the
    // two can be compared side by side. The empty error at the end is there for the case where
    // nothing was raised, already recorded as a failure.
    auto erro = [&](bool counting, auto&& run) {
        try {
            run(counting);
        } catch (const EDatabaseError& e) {
            return e;
        }
        ADD_FAILURE() << "no error";
        return EDatabaseError("", 0, 0);
    };
    // None of these actions commits. The exception unwinds the transaction, whose destructor rolls
    // back, so the second run finds the same data as the first.
    auto duplicate = [&](bool counting) {
        Transaction tx(*d);
        Statement st(*d, tx, "insert into T_DATA (ID) values (:id)");
        st.SetCountRows(counting);
        st.SetParam("id", 1400);
        st.Execute();
    };
    auto tooLong = [&](bool counting) {
        Transaction tx(*d);
        Statement st(*d, tx, "update T_DATA set COD = :c where ID = 1400");
        st.SetCountRows(counting);
        st.SetParam("c", std::string(11, 'c'));
        st.Execute();
    };
    auto conflict = [&](bool counting) {
        Transaction ta(*d, testsupport::kReadCommitted), tb(*other, testsupport::kReadCommitted);
        // This change stays uncommitted while the other connection tries the same row. Both
        // transactions are then undone, and the row is as before for the next run.
        Statement(*d, ta, "update T_DATA set NOME = 'A' where ID = 1400").Execute();
        Statement st(*other, tb, "update T_DATA set NOME = :n where ID = 1400");
        st.SetCountRows(counting);
        st.SetParam("n", "B");
        st.Execute();
    };
    // The message without its numbers (the conflicting transaction's differs).
    auto texto = [](const EDatabaseError& e) {
        std::string t = e.what();
        t.erase(std::remove_if(t.begin(), t.end(), [](char ch) { return ch >= '0' && ch <= '9'; }), t.end());
        return t;
    };
    // An exception raised by a trigger keeps its text and the trigger's position.
    {
        Transaction ddl(*d);
        ddl.Start();
        d->ExecuteImmediate(ddl, "create exception E_RECUSADO 'Recusado pela regra'");
        d->ExecuteImmediate(ddl, "create table T_REGRA (N integer)");
        // The exception and the table are committed before the trigger that refers to them is
        // created, using the same Transaction object started again.
        ddl.Commit();
        ddl.Start();
        d->ExecuteImmediate(ddl,
                            "create trigger T_REGRA_BI for T_REGRA before insert as begin "
                            "if (new.N < 0) then exception E_RECUSADO; end");
        ddl.Commit();
    }
    auto trigger = [&](bool counting) {
        Transaction tx(*d);
        Statement st(*d, tx, "insert into T_REGRA (N) values (:n)");
        st.SetCountRows(counting);
        st.SetParam("n", -1);
        st.Execute();
    };
    const std::function<void(bool)> casos[] = {duplicate, tooLong, conflict, trigger};
    for (const auto& caso : casos) {
        // Each action runs plainly first, and that error is the measure for the counting one:
        // message, SQL code and the full list of server codes.
        const EDatabaseError p = erro(false, caso), c = erro(true, caso);
        EXPECT_EQ(texto(c), texto(p));
        EXPECT_EQ(c.SqlCode(), p.SqlCode()) << p.what();
        EXPECT_EQ(c.GdsCodes(), p.GdsCodes()) << p.what();
    }
}

// Cached statements: one per transaction and text, parameters cleared on every
// hand-out; once its transaction is gone, a statement is taken over, still
// prepared, by the next transaction that asks for its text.
TEST_F(FirebirdTest, CachedStatementsPerTransactionAndText) {
    auto d = Connect();
    const std::string sql = "insert into T_DATA (ID, NOME) values (:id, :nome)";
    // Held by pointer so that it can be destroyed in the middle of the test while the database
    // goes on.
    auto t1 = std::make_unique<Transaction>(*d);
    Transaction t2(*d);
    Statement& a = d->CachedStatement(*t1, sql);
    a.SetParam("id", 1500);
    a.SetParam("nome", "a");
    a.Execute();
    EXPECT_EQ(a.RowsAffected(), 1);
    Statement& again = d->CachedStatement(*t1, sql);
    EXPECT_EQ(&again, &a);
    // The statement is the same object, but the value set before is gone, so one user's values
    // cannot reach the next.
    EXPECT_TRUE(rtl::VarIsNull(again.Param("nome")));
    EXPECT_NE(&d->CachedStatement(t2, sql), &a);
    // The text is compared as it is: a single blank at the end makes another statement.
    EXPECT_NE(&d->CachedStatement(*t1, sql + " "), &a);
    // Forty different texts are enough to push older entries out of the cache. The references a
    // and again must not be used after this, because the statement behind them may be gone.
    for (int i = 0; i < 40; ++i) d->CachedStatement(t2, "delete from T_DATA where ID = " + std::to_string(-i));
    Statement& evicted = d->CachedStatement(*t1, sql);  // pushed out by the 40 others: prepared anew
    evicted.SetParam("id", 1501);
    evicted.Execute();
    t1->Rollback();
    // Ending the transaction is not enough to free its statements; they can be taken over once the
    // object itself is destroyed.
    t1.reset();
    Transaction t3(*d);
    Statement& fresh = d->CachedStatement(t3, sql);
    // The same object is handed out, now tied to t3. It is still prepared, so the cost of
    // preparing is saved, and its values are cleared.
    EXPECT_EQ(&fresh, &evicted);
    EXPECT_TRUE(fresh.Prepared());
    EXPECT_EQ(&fresh.GetTransaction(), &t3);
    EXPECT_TRUE(rtl::VarIsNull(fresh.Param("id")));
    fresh.SetParam("id", 1502);
    fresh.Execute();
    EXPECT_EQ(fresh.RowsAffected(), 1);
    // While t3 lives the statement stays its own: t4 gets one of its own.
    Transaction t4(*d);
    Statement& outra = d->CachedStatement(t4, sql);
    EXPECT_NE(&outra, &fresh);
    EXPECT_EQ(&d->CachedStatement(t3, sql), &fresh);
    t3.Rollback();
}

}  // namespace
