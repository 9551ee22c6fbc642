// The query dataset on the local Firebird server: reading rows into memory,
// parameters, statements without rows, cached updates through the update
// object or the update hook, errors that keep the record pending, update
// conflicts between two connections, master-detail and record refresh.
#include "db/Query.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "support/TestDatabase.h"

using db::Database;
using db::EDatabaseError;
using db::Statement;
using db::TDataSet;
using db::TIBQuery;
using db::TIBUpdateSQL;
using db::Transaction;
using rtl::Variant;

namespace {

// Fixture for the tests below: the two tables are made once for the suite, while each test gets
// its own connection, an active transaction and the same three rows. Exec, Scalar and the queries
// share that transaction, so each sees what the others wrote before it is committed.
class QueryTest : public testsupport::DatabaseTest {
public:
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        // The tables are created over a connection of their own and committed here, because the
        // connections the tests open later see only committed tables.
        auto d = Db().Connect();
        Transaction tx(*d);
        tx.Start();
        d->ExecuteImmediate(tx,
                            "create table T_QRY (ID integer not null primary key, NOME varchar(30), COD char(4), "
                            "VAL numeric(15,2), QTD double precision, DT date, TS timestamp, FLAG boolean, "
                            "OBS blob sub_type 1, GRUPO integer)");
        d->ExecuteImmediate(tx,
                            "create table T_QRY_ITEM (PEDIDO_ID integer not null, ITEM integer not null, "
                            "PRODUTO varchar(14), primary key (PEDIDO_ID, ITEM))");
        tx.Commit();
    }

protected:
    void SetUp() override {
        db_ = Db().Connect();
        tx_ = std::make_unique<Transaction>(*db_, testsupport::kReadCommitted);
        tx_->Start();
        // Rows committed by an earlier test are still in the tables, so both are emptied before
        // the known rows go in.
        db_->ExecuteImmediate(*tx_, "delete from T_QRY_ITEM");
        db_->ExecuteImmediate(*tx_, "delete from T_QRY");
        // IDs run from 1 to 3; for i = 2 the row is 'Nome 2', 'C2', 2024-01-02. The other columns
        // are equal in the three rows. The date is built by adding one digit after a zero, which
        // holds up to 9.
        for (int i = 1; i <= 3; ++i)
            Exec("insert into T_QRY (ID, NOME, COD, VAL, QTD, DT, TS, FLAG, OBS, GRUPO) values (" + std::to_string(i) +
                 ", 'Nome " + std::to_string(i) + "', 'C" + std::to_string(i) + "', 10.25, 1.5, date '2024-01-0" +
                 std::to_string(i) + "', timestamp '2024-01-01 10:30:00', true, 'observação', 1)");
        // Committing makes the rows visible to a second connection and leaves them unlocked, while
        // the retained transaction stays active for the test body.
        tx_->CommitRetaining();
    }
    void TearDown() override {
        // The transaction was built on *db_, so it has to go before the connection does.
        tx_.reset();
        db_.reset();
    }

    // Runs in the test's own transaction: an update made here is seen at once by the queries and
    // cannot conflict with what they write.
    std::int64_t Exec(const std::string& sql) {
        Statement st(*db_, *tx_, sql);
        st.Execute();
        return st.RowsAffected();
    }
    // Gives the first column of the first row. The value comes from the server and not from a
    // dataset's memory, so it proves whether a write really reached the table. A result without
    // rows fails the test.
    Variant Scalar(const std::string& sql) {
        Statement st(*db_, *tx_, sql);
        st.Open();
        EXPECT_TRUE(st.Fetch());
        return st.Value(0);
    }

    // A query over T_QRY with cached updates and an update object keyed by ID
    // and guarded by the old name.
    std::unique_ptr<TIBQuery> CachedQuery() {
        auto q = std::make_unique<TIBQuery>(db_.get(), tx_.get(), "qryDados");
        q->SetSQLText("select * from T_QRY order by ID");
        // Names with OLD_ take the value from before the edit. When 'Nome 1' becomes 'Meu',
        // OLD_NOME is 'Nome 1', so the statement changes no row if somebody else renamed the
        // record meanwhile.
        upd_.ModifySQL().SetText("update T_QRY set NOME = :NOME, VAL = :VAL where ID = :OLD_ID and NOME = :OLD_NOME");
        upd_.InsertSQL().SetText("insert into T_QRY (ID, NOME, VAL) values (:ID, :NOME, :VAL)");
        upd_.DeleteSQL().SetText("delete from T_QRY where ID = :OLD_ID");
        q->SetCachedUpdates(true);
        // The query is given the address of the fixture's member, so upd_ has to outlive it. It
        // does, since each test holds the query in a local variable.
        q->SetUpdateObject(&upd_);
        // The rows are ordered by ID, so the query opens on ID 1 and tests can call Edit without
        // moving first.
        q->Open();
        return q;
    }

    std::unique_ptr<Database> db_;
    std::unique_ptr<Transaction> tx_;
    TIBUpdateSQL upd_{"updDados"};
};

// A failing post goes to the post-error event: it may put things right and
// retry, end silently, or leave the error raised; the record stays in insert
// mode until the write succeeds.
TEST_F(QueryTest, PostErrorEventRetriesAbortsOrRaises) {
    auto q = std::make_unique<TIBQuery>(db_.get(), tx_.get(), "q");
    q->SetSQLText("select * from T_QRY order by ID");
    upd_.InsertSQL().SetText("insert into T_QRY (ID, NOME) values (:ID, :NOME)");
    q->SetUpdateObject(&upd_);  // no cached updates: every post writes at once
    q->Open();
    int chamadas = 0;
    // The event reads this variable by reference, so each phase of the test picks the event's
    // answer by assigning it before Post.
    db::TDataAction resposta = db::daFail;
    q->OnPostError = [&](TDataSet& ds, EDatabaseError& e, db::TDataAction& action) {
        ++chamadas;
        EXPECT_TRUE(e.IsUniqueViolation()) << e.what();
        action = resposta;
        // The retry writes the record as it stands after the event. Without another key it would
        // run into ID 1 again.
        if (resposta == db::daRetry) ds.FieldByName("ID").SetAsInteger(50);  // a free key
    };
    q->Insert();
    q->FieldByName("ID").SetAsInteger(1);  // taken
    q->FieldByName("NOME").SetAsString("Novo");
    EXPECT_THROW(q->Post(), EDatabaseError);
    // The failed insert leaves the typed values in place, so the next two calls to Post need
    // nothing entered again.
    EXPECT_EQ(q->State(), db::dsInsert);
    resposta = db::daAbort;
    EXPECT_THROW(q->Post(), rtl::EAbort);
    EXPECT_EQ(q->State(), db::dsInsert);
    resposta = db::daRetry;
    q->Post();
    EXPECT_EQ(q->State(), db::dsBrowse);
    // One call for each Post: the retry with ID 50 succeeded and did not come back to the event.
    EXPECT_EQ(chamadas, 3);
    EXPECT_EQ(Scalar("select NOME from T_QRY where ID = 50").AsString(), "Novo");
}

// Reopening hands out fields as a first opening would: whatever a caller
// changed on them is gone, and a changed column list gives the new fields.
TEST_F(QueryTest, ReopenedFieldsStartAsNew) {
    const std::string sql = "select ID, NOME, VAL, FLAG from T_QRY order by ID";
    // Opened once and never altered, this query is the pattern that the reopened one is compared
    // with.
    TIBQuery fresh(db_.get(), tx_.get(), "fresh");
    fresh.SetSQLText(sql);
    fresh.Open();
    TIBQuery q(db_.get(), tx_.get(), "q");
    q.SetSQLText(sql);
    // The first round compares a first opening and then alters every field; the second round finds
    // out whether closing and opening again undid that.
    for (int vez = 0; vez < 2; ++vez) {
        q.Open();
        for (int i = 0; i < q.Fields().Count(); ++i) {
            db::TField& f = q.Fields()[i];
            db::TField& n = fresh.Fields()[i];
            SCOPED_TRACE(f.FieldName());
            EXPECT_EQ(f.FieldName(), n.FieldName());
            EXPECT_EQ(f.DataType(), n.DataType());
            EXPECT_EQ(f.Size(), n.Size());
            EXPECT_EQ(f.DisplayLabel(), n.DisplayLabel());
            EXPECT_EQ(f.DisplayFormat(), n.DisplayFormat());
            EXPECT_EQ(f.ReadOnly(), n.ReadOnly());
            EXPECT_EQ(f.Required(), n.Required());
            EXPECT_EQ(f.Visible(), n.Visible());
            EXPECT_EQ(f.ProviderFlags(), n.ProviderFlags());
            EXPECT_EQ(f.Origin(), n.Origin());
            // Comparing emptiness is enough: the columns have no default here, and the loop below
            // sets one that is not empty.
            EXPECT_EQ(f.DefaultValue().IsEmpty(), n.DefaultValue().IsEmpty());
            EXPECT_FALSE(f.OnValidate);
            EXPECT_FALSE(f.OnChange);
            EXPECT_FALSE(f.OnSetText);
            EXPECT_FALSE(f.OnGetText);
            EXPECT_EQ(f.AsString(), n.AsString());
        }
        // Everything a screen or an event might change on the fields.
        for (int i = 0; i < q.Fields().Count(); ++i) {
            db::TField& f = q.Fields()[i];
            f.SetDisplayLabel("Rótulo");
            f.SetDisplayFormat("#,##0.00");
            f.SetReadOnly(true);
            f.SetRequired(true);
            f.SetVisible(false);
            f.SetProviderFlags(0);
            f.SetOrigin("X.Y");
            f.SetDefaultValue(Variant(1));
            f.SetDisplayValues("S;N");
            // A hook that refuses everything: if it survived the reopening, the call to Validate
            // further down would throw.
            f.OnValidate = [](db::TField&) { throw rtl::Exception("recusado"); };
            f.OnChange = [](db::TField&) {};
            f.OnGetText = [](db::TField&, std::string& t, bool) { t = "?"; };
            f.OnSetText = [](db::TField&, const std::string&) {};
        }
        q.Close();
    }
    q.Open();
    EXPECT_NO_THROW(q.FieldByName("NOME").Validate(Variant("aceito")));  // no hook left to refuse it
    // The display values set in the loop are not among the properties compared there, so their
    // removal is checked through the text FLAG shows.
    EXPECT_EQ(q.FieldByName("FLAG").DisplayText(), fresh.FieldByName("FLAG").DisplayText());
    q.Close();

    // A different column list on the same object: the fields of the earlier statement must go, and
    // the new ones follow the order of the select, with ID now second.
    q.SetSQLText("select NOME as NOME_NOVO, ID from T_QRY order by ID");
    q.Open();
    ASSERT_EQ(q.Fields().Count(), 2);
    EXPECT_EQ(q.FindField("VAL"), nullptr);
    EXPECT_EQ(q.FieldByName("NOME_NOVO").AsString(), "Nome 1");
    EXPECT_EQ(q.FieldByName("ID").DataType(), db::ftInteger);
    EXPECT_EQ(q.Fields()[1].FieldName(), "ID");
}

}  // namespace

// One row is checked column by column: the field type chosen for each SQL type first, then the
// value read, then what the query knows about where a column comes from.
TEST_F(QueryTest, OpenReadsEveryRowWithTypedFields) {
    TIBQuery q(db_.get(), tx_.get(), "q");
    // NOME comes twice, once through t.* and once by name, to force a renamed column; DOBRO has no
    // table column behind it.
    q.SetSQLText("select t.*, t.ID * 2 as DOBRO, t.NOME from T_QRY t order by t.ID");
    q.Open();
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_TRUE(q.Bof());
    EXPECT_EQ(q.FieldByName("ID").DataType(), db::ftInteger);
    EXPECT_EQ(q.FieldByName("NOME").DataType(), db::ftString);
    EXPECT_EQ(q.FieldByName("NOME").Size(), 30);
    EXPECT_EQ(q.FieldByName("COD").DataType(), db::ftFixedChar);
    EXPECT_EQ(q.FieldByName("VAL").DataType(), db::ftBCD);
    EXPECT_EQ(q.FieldByName("QTD").DataType(), db::ftFloat);
    EXPECT_EQ(q.FieldByName("DT").DataType(), db::ftDate);
    EXPECT_EQ(q.FieldByName("TS").DataType(), db::ftDateTime);
    EXPECT_EQ(q.FieldByName("FLAG").DataType(), db::ftBoolean);
    EXPECT_EQ(q.FieldByName("OBS").DataType(), db::ftMemo);

    EXPECT_EQ(q.FieldByName("NOME").AsString(), "Nome 1");
    // The column is char(4), so 'C1' comes back with two spaces after it.
    EXPECT_EQ(q.FieldByName("COD").AsString(), "C1  ") << "CHAR keeps the server's padding";
    // Raw currency counts ten-thousandths: 10.25 * 10000 = 102500.
    EXPECT_EQ(q.FieldByName("VAL").AsCurrency(), rtl::Currency::FromRaw(102500));
    EXPECT_DOUBLE_EQ(q.FieldByName("QTD").AsFloat(), 1.5);
    EXPECT_EQ(q.FieldByName("DT").AsDateTime(), rtl::EncodeDate(2024, 1, 1));
    EXPECT_EQ(q.FieldByName("TS").AsString(), "01/01/2024 10:30:00");
    EXPECT_TRUE(q.FieldByName("FLAG").AsBoolean());
    EXPECT_EQ(q.FieldByName("OBS").AsString(), "observação");
    EXPECT_EQ(q.FieldByName("GRUPO").AsInteger(), 1);

    EXPECT_EQ(q.FieldByName("ID").Origin(), "T_QRY.ID");
    EXPECT_EQ(q.FieldByName("DOBRO").ProviderFlags(), 0u) << "computed columns are never written";
    EXPECT_EQ(q.FieldByName("DOBRO").AsInteger(), 2);
    EXPECT_NE(q.FindField("NOME_1"), nullptr) << "a repeated column name gets a suffix";
    q.Last();
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 3);
}

// With PacketRecords a query reads its first rows at open and the others as
// they are needed: each way of moving past the last row read reads on, and
// the rows keep the statement's order.
TEST_F(QueryTest, PacketRecordsReadTheRestAsItIsNeeded) {
    // Adds 22 rows to the fixture's three. With packets of 10, the 25 rows arrive as 10, 20 and
    // 25, which is where the expected counts of the cases come from.
    for (int i = 4; i <= 25; ++i) Exec("insert into T_QRY (ID, NOME) values (" + std::to_string(i) + ", 'N')");
    // A listener that counts how often the dataset announces further rows; the comparison adds 1
    // for that event and 0 for others.
    struct Eventos final : db::TDataLink {
        int lidas = 0;
        void DataEvent(TDataSet&, db::TDataEvent e, db::TField*) override { lidas += e == db::deRowsRead; }
    };
    // Each case makes one step on a newly opened query. Steps with a known target read packet by
    // packet, so record 23 takes two events, while Last and an unfiltered RecordCount fetch the
    // remaining 15 rows with a single event.
    struct Caso {
        const char* nome;
        std::function<void(TIBQuery&)> passo;
        int id;         // the current record's ID after the step
        int lidas;      // rows read after it
        int eventos;    // deRowsRead heard
        bool filtrado;  // only even IDs
    } casos[] = {
        {"opened", [](TIBQuery&) {}, 1, 10, 0, false},
        {"Next within the rows read", [](TIBQuery& q) { q.MoveBy(9); }, 10, 10, 0, false},
        {"Next past the rows read", [](TIBQuery& q) { q.MoveBy(10); }, 11, 20, 1, false},
        {"ReadMoreRows", [](TIBQuery& q) { EXPECT_EQ(q.ReadMoreRows(), 10); }, 1, 20, 1, false},
        {"SetRecNo further on", [](TIBQuery& q) { q.SetRecNo(23); }, 23, 25, 2, false},
        {"Locate further on", [](TIBQuery& q) { EXPECT_TRUE(q.Locate("ID", Variant(24))); }, 24, 25, 2, false},
        {"Last", [](TIBQuery& q) { q.Last(); }, 25, 25, 1, false},
        {"RecordCount", [](TIBQuery& q) { EXPECT_EQ(q.RecordCount(), 25); }, 1, 25, 1, false},
        {"to the end one by one",
         [](TIBQuery& q) {
             // Walks over both packet borders and compares each ID with the one before it, so a
             // row lost or read twice at 10 or 20 shows up.
             int n = 0, ultimo = 0;
             for (; !q.Eof(); q.Next(), ++n) {
                 EXPECT_EQ(q.FieldByName("ID").AsInteger(), ultimo + 1);
                 ultimo = q.FieldByName("ID").AsInteger();
             }
             EXPECT_EQ(n, 25);
             q.Last();
         },
         25, 25, 2, false},
        {"filtered, to the end",
         [](TIBQuery& q) {
             // The even IDs from 2 to 24 are 12 rows, though all 25 have to be read to find them.
             int n = 0;
             for (; !q.Eof(); q.Next()) ++n;
             EXPECT_EQ(n, 12);
             EXPECT_EQ(q.RecordCount(), 12);
             q.Last();
         },
         24, 25, 2, true},
        {"filtered, first packet", [](TIBQuery& q) { EXPECT_EQ(q.RecordCountRead(), 5); }, 2, 10, 0, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TIBQuery q(db_.get(), tx_.get(), "q");
        q.SetSQLText("select ID, NOME from T_QRY order by ID");
        q.SetPacketRecords(10);
        // The filter is assigned in every case but acts only where SetFiltered turns it on. In the
        // first packet it accepts 2, 4, 6, 8 and 10, hence the five that RecordCountRead gives
        // without reading on.
        q.OnFilterRecord = [](TDataSet& ds, bool& aceita) { aceita = ds.FieldByName("ID").AsInteger() % 2 == 0; };
        q.SetFiltered(c.filtrado);
        Eventos ev;
        // The listener is attached before Open, so the cases that expect 0 events also show that
        // the first packet is not announced.
        q.AddDataLink(&ev);
        q.Open();
        c.passo(q);
        EXPECT_EQ(q.FieldByName("ID").AsInteger(), c.id);
        // The store holds the rows read, including those the filter hides, so this counts fetched
        // rows and not visible ones.
        EXPECT_EQ(q.Store()->rows.size(), static_cast<std::size_t>(c.lidas));
        EXPECT_EQ(q.MoreRowsToRead(), c.lidas < 25);
        EXPECT_EQ(ev.lidas, c.eventos);
        // The query holds a plain pointer to ev, which is destroyed before q at the end of the
        // round, so the link has to be taken off first.
        q.RemoveDataLink(&ev);
        q.Close();
        // Closing gives up the unread rows, even in the cases that stopped at 10 or 20.
        EXPECT_FALSE(q.MoreRowsToRead());
    }
    // Without PacketRecords every row is read at open.
    TIBQuery q(db_.get(), tx_.get(), "q");
    q.SetSQLText("select ID from T_QRY order by ID");
    q.Open();
    EXPECT_EQ(q.Store()->rows.size(), 25u);
    EXPECT_FALSE(q.MoreRowsToRead());
}

// The rows of a query that reads as they are needed, read again by Refresh
// as far as the record the cursor was on; once the query's transaction has
// ended, the rows read are the result.
TEST_F(QueryTest, PacketRecordsRefreshAndTheTransactionsEnd) {
    for (int i = 4; i <= 25; ++i) Exec("insert into T_QRY (ID, NOME) values (" + std::to_string(i) + ", 'N')");
    tx_->CommitRetaining();
    TIBQuery q(db_.get(), tx_.get(), "q");
    q.SetSQLText("select ID from T_QRY order by ID");
    q.SetPacketRecords(10);
    q.Open();
    // Record 15 lies in the second packet, so 20 rows have been read when Refresh starts.
    q.SetRecNo(15);
    q.Refresh();
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 15);
    // Refresh reads whole packets until record 15 is there again: two of them, 20 rows, and not
    // all 25.
    EXPECT_EQ(q.Store()->rows.size(), 20u);
    // A full commit, unlike CommitRetaining, ends the transaction and with it the server's cursor;
    // the last five rows can no longer be fetched.
    tx_->Commit();
    q.Last();
    // Last goes to the end of what was read and raises no error for the rows left behind.
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 20);
    EXPECT_FALSE(q.MoreRowsToRead());
    q.Close();
    // The test ended the fixture's transaction itself, so it starts it again before handing over
    // to TearDown.
    tx_->Start();
}

// Typed reads give what the record shown holds: the stored row (Nulls as 0,
// "" or false), the edit buffer while editing, and values converted for
// persistent fields of another type than their column.
TEST_F(QueryTest, TypedReadsFollowTheRecordShown) {
    // Only the ID is given, so the other table columns of row 4 are null for the checks further
    // down.
    Exec("insert into T_QRY (ID) values (4)");
    Exec("update T_QRY set NOME = 'Conceição e ação', COD = 'ÇÃ' where ID = 2");
    TIBQuery q(db_.get(), tx_.get(), "q");
    // The casts add integers of other widths and a second scale. GRANDE is 10000000000 for ID 1,
    // too large for 32 bits, and VAL4 has four decimals where VAL has two, yet both must give the
    // same currency value.
    q.SetSQLText(
        "select ID, NOME, COD, VAL, QTD, DT, TS, FLAG, cast(ID as smallint) as PEQ, "
        "cast(ID as bigint) * 10000000000 as GRANDE, cast(VAL as numeric(18,4)) as VAL4 from T_QRY order by ID");
    // Cached updates let the rows be edited below although the query has no update object.
    q.SetCachedUpdates(true);
    q.Open();
    // Looks the field up by name at each call; the field then reads whichever record is current,
    // so the same call gives another value after Next or Last.
    auto f = [&](const char* n) -> db::TField& { return q.FieldByName(n); };
    EXPECT_EQ(f("NOME").AsString(), "Nome 1");
    EXPECT_EQ(f("PEQ").AsInteger(), 1);
    EXPECT_EQ(f("PEQ").AsInt64(), 1);
    EXPECT_EQ(f("GRANDE").AsInt64(), 10000000000);
    EXPECT_EQ(f("VAL4").AsCurrency(), rtl::Currency::FromRaw(102500));
    EXPECT_EQ(f("VAL").AsCurrency(), rtl::Currency::FromRaw(102500));
    EXPECT_DOUBLE_EQ(f("QTD").AsFloat(), 1.5);
    EXPECT_EQ(f("TS").AsDateTime(), rtl::EncodeDate(2024, 1, 1) + rtl::EncodeTime(10, 30, 0, 0));
    EXPECT_TRUE(f("FLAG").AsBoolean());
    q.Next();
    EXPECT_EQ(f("NOME").AsString(), "Conceição e ação") << "ISO8859-1 texts come as UTF-8";
    // The padding counts characters and not bytes: two letters and two spaces fill char(4), though
    // each letter takes two bytes in UTF-8.
    EXPECT_EQ(f("COD").AsString(), "ÇÃ  ");
    q.Last();
    EXPECT_EQ(f("ID").AsInteger(), 4);
    // ID, PEQ and GRANDE are left out because they come from the ID and are not null in row 4.
    for (const char* n : {"NOME", "COD", "VAL", "QTD", "DT", "TS", "FLAG", "VAL4"}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(f(n).IsNull());
        EXPECT_EQ(f(n).AsString(), "");
        EXPECT_EQ(f(n).AsFloat(), 0.0);
        EXPECT_EQ(f(n).AsCurrency(), rtl::Currency{});
        EXPECT_EQ(f(n).AsDateTime(), 0.0);
        EXPECT_FALSE(f(n).AsBoolean());
    }

    // While editing, the edit buffer; after a cancel, the stored row again.
    q.First();
    q.Edit();
    f("NOME").SetAsString("Outro nome");
    // Even a computed column accepts a value in the edit buffer; Cancel below brings back the 1
    // that was read.
    f("PEQ").SetAsInteger(7);
    f("VAL").SetAsCurrency(rtl::Currency::FromInt(3));
    f("FLAG").SetAsBoolean(false);
    EXPECT_EQ(f("NOME").AsString(), "Outro nome");
    EXPECT_EQ(f("PEQ").AsInteger(), 7);
    EXPECT_EQ(f("VAL").AsCurrency(), rtl::Currency::FromInt(3));
    EXPECT_FALSE(f("FLAG").AsBoolean());
    q.Cancel();
    EXPECT_EQ(f("NOME").AsString(), "Nome 1");
    EXPECT_EQ(f("PEQ").AsInteger(), 1);
    EXPECT_TRUE(f("FLAG").AsBoolean());
    q.Close();

    // Persistent fields of another type than their column.
    TIBQuery p(db_.get(), tx_.get(), "p");
    p.SetSQLText("select ID, VAL, cast(ID as bigint) as GRANDE, DT from T_QRY where ID = 1");
    // Fields added before Open keep the type given here, and the column's value is converted on
    // reading: the integer ID is read as the text "1".
    p.AddField("ID", db::ftString, 10);
    p.AddField("VAL", db::ftFloat);
    p.AddField("GRANDE", db::ftInteger);
    p.AddField("DT", db::ftString, 30);
    p.Open();
    EXPECT_EQ(p.FieldByName("ID").AsString(), "1");
    EXPECT_DOUBLE_EQ(p.FieldByName("VAL").AsFloat(), 10.25);
    EXPECT_EQ(p.FieldByName("GRANDE").AsInteger(), 1);
    EXPECT_EQ(p.FieldByName("DT").AsString(), "01/01/2024");
}

// Parameters are found in the text as soon as it is set, before any Open, and their names are
// matched without regard to case. The same query object then runs a statement that returns no
// rows.
TEST_F(QueryTest, ParametersByNameAndStatementsWithoutRows) {
    TIBQuery q(db_.get(), tx_.get(), "q");
    // Before any statement has run, the count is -1, which keeps it apart from a statement that
    // changed 0 rows.
    EXPECT_EQ(q.RowsAffected(), -1);
    q.SetSQLText("select ID from T_QRY where ID >= :MINIMO and NOME like :nome");
    ASSERT_EQ(q.Params().Count(), 2);
    q.ParamByName("minimo").SetAsInteger(2);
    q.ParamByName("NOME").SetAsString("Nome%");
    q.Open();
    // ID >= 2 leaves the rows 2 and 3, and both names match the pattern.
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_THROW(q.ParamByName("OUTRO"), EDatabaseError);

    q.Close();
    // G is new and MINIMO was in the earlier text, so only G needs a value; with the kept 2 the
    // update reaches rows 2 and 3.
    q.SetSQLText("update T_QRY set GRUPO = :G where ID >= :MINIMO");
    EXPECT_EQ(q.Params().Count(), 2);
    EXPECT_EQ(q.ParamByName("MINIMO").AsInteger(), 2) << "values of kept names stay";
    q.ParamByName("G").SetAsInteger(7);
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 2);
    EXPECT_EQ(Scalar("select count(*) from T_QRY where GRUPO = 7").AsInteger(), 2);
}

// One change of each kind is collected and then written in a single call: ID 1 modified, ID 10
// inserted and ID 2 deleted, each through its own statement of the update object.
TEST_F(QueryTest, CachedUpdatesAreWrittenThroughTheUpdateObject) {
    auto q = CachedQuery();
    q->Edit();
    q->FieldByName("NOME").SetAsString("Alterado");
    q->Post();
    EXPECT_TRUE(q->UpdatesPending());
    // Scalar shares the query's transaction and would see even an uncommitted write, so the old
    // name proves that Post touched only memory.
    EXPECT_EQ(Scalar("select NOME from T_QRY where ID = 1").AsString(), "Nome 1") << "nothing written before apply";
    q->Append();
    q->FieldByName("ID").SetAsInteger(10);
    q->FieldByName("NOME").SetAsString("Novo");
    q->Post();
    q->First();
    q->Next();
    q->Delete();  // ID 2
    q->ApplyUpdates();
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(Scalar("select NOME from T_QRY where ID = 1").AsString(), "Alterado");
    EXPECT_EQ(Scalar("select NOME from T_QRY where ID = 10").AsString(), "Novo");
    EXPECT_EQ(Scalar("select count(*) from T_QRY where ID = 2").AsInteger(), 0);
    // Once applied, the written values count as the old ones, so a later edit is compared with
    // them.
    EXPECT_EQ(q->FieldByName("NOME").OldValue().AsString(), q->FieldByName("NOME").AsString());
}

TEST_F(QueryTest, FailingApplyKeepsTheRecordPendingWithTheServersMessage) {
    auto q = CachedQuery();
    q->Append();
    q->FieldByName("ID").SetAsInteger(1);  // primary key already used
    q->FieldByName("NOME").SetAsString("Duplicado");
    q->Post();
    std::string message;
    // No explicit failure is needed for a missing exception: the message would stay empty and the
    // search below would fail.
    try {
        q->ApplyUpdates();
    } catch (const EDatabaseError& e) {
        message = e.what();
        EXPECT_TRUE(e.IsUniqueViolation());
    }
    EXPECT_NE(message.find("violation of PRIMARY or UNIQUE KEY constraint"), std::string::npos) << message;
    EXPECT_TRUE(q->UpdatesPending());
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "Duplicado");
    EXPECT_EQ(q->UpdateStatus(), db::usInserted);

    // Corrected, the same record goes through.
    q->Edit();
    q->FieldByName("ID").SetAsInteger(20);
    q->Post();
    q->ApplyUpdates();
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(Scalar("select NOME from T_QRY where ID = 20").AsString(), "Duplicado");
}

TEST_F(QueryTest, NoRowChangedRaisesUpdateFailedAndKeepsTheChange) {
    auto q = CachedQuery();
    // Done after the query was opened, so its memory still holds 'Nome 1' while the table says
    // 'Outro'. ModifySQL then matches no row, and the server itself reports no error for that.
    Exec("update T_QRY set NOME = 'Outro' where ID = 1");  // the old name no longer matches
    q->Edit();
    q->FieldByName("NOME").SetAsString("Meu");
    q->Post();
    try {
        q->ApplyUpdates();
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Update Failed");
    }
    EXPECT_TRUE(q->UpdatesPending());
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "Meu");
    EXPECT_EQ(Scalar("select NOME from T_QRY where ID = 1").AsString(), "Outro");
    q->CancelUpdates();
    // CancelUpdates goes back to the row as it was read, not to the 'Outro' now in the table:
    // nothing is read again.
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "Nome 1");
}

// Two stages of the same collision: first the other transaction is still open and holds the row,
// then it has committed and the row carries another name. In both the local change must stay
// pending.
TEST_F(QueryTest, SecondConnectionGetsTheUpdateConflictNeverAnOverwrite) {
    auto other = Db().Connect();
    Transaction otherTx(*other, testsupport::kReadCommitted);
    otherTx.Start();
    Statement st(*other, otherTx, "update T_QRY set NOME = 'Da outra estacao' where ID = 1");
    st.Execute();  // not committed: the row is locked by the other station

    // The other update is not committed, so this query still reads 'Nome 1' and takes that as its
    // old value.
    auto q = CachedQuery();
    q->Edit();
    q->FieldByName("NOME").SetAsString("Desta estacao");
    q->Post();
    try {
        // Both transactions run in one thread, so the write has to fail and not wait for the other
        // to end, which could never happen here.
        q->ApplyUpdates();
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.IsUpdateConflict()) << e.what();
    }
    EXPECT_TRUE(q->UpdatesPending());

    otherTx.Commit();
    // The row changed under us: the old-value guard finds nothing to update.
    EXPECT_THROW(q->ApplyUpdates(), EDatabaseError);
    EXPECT_TRUE(q->UpdatesPending());
    tx_->CommitRetaining();
    // The other station's name survived both attempts to apply.
    EXPECT_EQ(Scalar("select NOME from T_QRY where ID = 1").AsString(), "Da outra estacao");
}

// This query has no update object: the hook runs the statement itself, and the answer it gives
// tells ApplyUpdates that the record is done.
TEST_F(QueryTest, UpdateHookWritesTheRecordAndSeesOldAndNewValues) {
    TIBQuery q(db_.get(), tx_.get(), "qryDados");
    q.SetSQLText("select * from T_QRY order by ID");
    q.SetCachedUpdates(true);
    std::vector<std::string> log;
    q.OnUpdateRecord = [&](TDataSet& ds, db::TUpdateKind kind, db::TUpdateAction& action) {
        log.push_back(std::to_string(kind) + ":" + ds.FieldByName("NOME").OldValue().AsString() + "->" +
                      ds.FieldByName("NOME").NewValue().AsString());
        // Set after Post, while the record is being written; the statement below already reads 99
        // from the field, and the dataset keeps it afterwards.
        ds.FieldByName("GRUPO").SetAsInteger(99);  // a value computed while writing
        Statement st(*db_, *tx_, "update T_QRY set NOME = :NOME, GRUPO = :GRUPO where ID = :ID");
        st.SetParam("NOME", ds.FieldByName("NOME").Value());
        st.SetParam("GRUPO", ds.FieldByName("GRUPO").Value());
        st.SetParam("ID", ds.FieldByName("ID").Value());
        st.Execute();
        action = db::uaApplied;
    };
    q.Open();
    q.Edit();
    q.FieldByName("NOME").SetAsString("Via hook");
    q.Post();
    q.ApplyUpdates();
    // A single entry means the hook ran once; 0 is the number of the kind for a modified record.
    EXPECT_EQ(log, (std::vector<std::string>{"0:Nome 1->Via hook"}));
    EXPECT_EQ(q.FieldByName("GRUPO").AsInteger(), 99);
    EXPECT_EQ(Scalar("select GRUPO from T_QRY where ID = 1").AsInteger(), 99);
}

// A value the update hook sets in the record being written changes that
// field alone: texts before and after it, numbers, dates and flags read as
// they did, whether the text grows, shrinks, empties or turns null, and the
// record keeps them once written.
TEST_F(QueryTest, AValueSetWhileWritingChangesThatFieldAlone) {
    const struct {
        const char* campo;
        Variant valor;
        const char* lido;  // "" with nulo
        bool nulo;
    } casos[] = {
        {"NOME", Variant("Um nome bem mais comprido"), "Um nome bem mais comprido", false},
        {"NOME", Variant("N"), "N", false},
        {"NOME", Variant(""), "", true},  // an empty text is stored null
        {"NOME", Variant::Null(), "", true},
        {"COD", Variant("ZZ"), "ZZ", false},
        {"COD", Variant::Null(), "", true},
        {"OBS", Variant("outra observação, mais longa"), "outra observação, mais longa", false},
        {"OBS", Variant::Null(), "", true},
        {"ID", Variant(1), "1", false},
        {"GRUPO", Variant(-7), "-7", false},
        {"GRUPO", Variant::Null(), "", true},
        {"VAL", Variant(123.45), "123,45", false},
        {"QTD", Variant(0.125), "0,125", false},
        {"DT", Variant::FromDate(rtl::EncodeDate(2025, 12, 31)), "31/12/2025", false},
        {"FLAG", Variant(false), "False", false},
    };
    // The hook writes nothing to the table, so each case starts from the same stored row 1 however
    // the earlier ones ended.
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " <- " + (c.nulo ? std::string("null") : std::string(c.lido)));
        TIBQuery q(db_.get(), tx_.get(), "qryDados");
        q.SetSQLText("select * from T_QRY where ID = 1");
        q.SetCachedUpdates(true);
        std::vector<Variant> antes, depois;
        q.OnUpdateRecord = [&](TDataSet& ds, db::TUpdateKind, db::TUpdateAction& action) {
            // Taken inside the hook, so it already holds the GRUPO of 5 typed before Post. The
            // comparison isolates the one value set between the two snapshots.
            for (db::TField* f : ds.Fields()) antes.push_back(f->Value());
            ds.FieldByName(c.campo).SetValue(c.valor);
            for (db::TField* f : ds.Fields()) depois.push_back(f->Value());
            action = db::uaApplied;
        };
        q.Open();
        q.Edit();
        // This edit makes the record pending, so that ApplyUpdates has something to hand to the
        // hook.
        q.FieldByName("GRUPO").SetAsInteger(5);
        q.Post();
        q.ApplyUpdates();
        ASSERT_EQ(depois.size(), antes.size());
        // Serves both moments, in the hook and after the apply: the altered field must hold the
        // case's value and the others must equal the first snapshot. Null is checked apart from
        // the text because both null and an empty text read as "".
        auto confere = [&](const std::vector<Variant>& valores, const char* quando) {
            SCOPED_TRACE(quando);
            for (int i = 0; i < q.FieldCount(); ++i) {
                const db::TField& f = q.Fields()[i];
                SCOPED_TRACE(f.FieldName());
                const auto k = static_cast<std::size_t>(i);
                if (f.FieldName() == c.campo) {
                    EXPECT_EQ(valores[k].IsNull(), c.nulo);
                    // A value set by the program is not padded: COD gives "ZZ" here, while the
                    // char(4) read from the server has its spaces.
                    EXPECT_EQ(rtl::VarToStr(valores[k]), c.lido);
                } else {
                    EXPECT_EQ(valores[k].IsNull(), antes[k].IsNull());
                    EXPECT_EQ(rtl::VarToStr(valores[k]), rtl::VarToStr(antes[k]));
                }
            }
        };
        confere(depois, "in the hook");
        std::vector<Variant> gravados;
        for (db::TField* f : q.Fields()) gravados.push_back(f->Value());
        confere(gravados, "once written");
    }
}

// While a record is written, a field's new value differs from its old one
// exactly when their values compare different (0 and -0 are one number; a
// value typed again is no change; null against a value is one); an inserted
// record has no old values.
TEST_F(QueryTest, ANewValueDiffersFromTheOldOneAsTheirValuesCompare) {
    // Row 2 gets a zero for the case that types minus zero over it.
    Exec("update T_QRY set QTD = 0 where ID = 2");
    tx_->CommitRetaining();
    const struct {
        const char* nome;
        std::function<void(TIBQuery&)> editar;
        // The names are expected in the order of the select's columns, not in the order of
        // editing: the case that sets DT, FLAG, VAL and OBS expects VAL first.
        std::vector<std::string> alterados;
    } casos[] = {
        {"a number", [](TIBQuery& q) { q.FieldByName("GRUPO").SetAsInteger(5); }, {"GRUPO"}},
        {"a longer text and a null one",
         [](TIBQuery& q) {
             q.FieldByName("NOME").SetAsString("Outro nome mais longo");
             q.FieldByName("COD").Clear();
         },
         {"NOME", "COD"}},
        {"a value typed again",
         [](TIBQuery& q) {
             q.FieldByName("NOME").SetAsString("Nome 2");
             // The value is given as a floating-point number while the field holds a decimal one;
             // equal amounts must not count as a change.
             q.FieldByName("VAL").SetValue(Variant(10.25));
             q.FieldByName("GRUPO").SetAsInteger(5);
         },
         {"GRUPO"}},
        {"minus zero for zero",
         [](TIBQuery& q) {
             q.FieldByName("QTD").SetValue(Variant(-0.0));
             q.FieldByName("GRUPO").SetAsInteger(5);
         },
         {"GRUPO"}},
        {"a date, a flag, a currency value and a text blob",
         [](TIBQuery& q) {
             q.FieldByName("DT").SetAsDateTime(rtl::EncodeDate(2025, 12, 31));
             q.FieldByName("FLAG").SetAsBoolean(false);
             q.FieldByName("VAL").SetValue(Variant(11.0));
             q.FieldByName("OBS").SetAsString("outra");
         },
         {"VAL", "DT", "FLAG", "OBS"}},
        {"an inserted record",
         [](TIBQuery& q) {
             // The loop has already called Edit on row 2; Append leaves that row unchanged, so
             // only the new record's fields end up in the list.
             q.Append();
             q.FieldByName("ID").SetAsInteger(9);
             q.FieldByName("NOME").SetAsString("Novo");
         },
         {"ID", "NOME"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TIBQuery q(db_.get(), tx_.get(), "qryDados");
        q.SetSQLText("select * from T_QRY where ID = 2");
        q.SetCachedUpdates(true);
        std::vector<std::string> alterados;
        q.OnUpdateRecord = [&](TDataSet& ds, db::TUpdateKind, db::TUpdateAction& action) {
            for (db::TField* f : ds.Fields()) {
                SCOPED_TRACE(f->FieldName());
                const Variant novo = f->NewValue();
                // An empty variant means the field has no new value at all, which is different
                // from a null and never counts as a change.
                const bool difere = !novo.IsEmpty() && novo != f->OldValue();
                // The dataset's own answer is checked for every field against the plain comparison
                // of both values, and not only for the fields that changed.
                EXPECT_EQ(ds.NewValueDiffers(*f), difere);
                if (difere) alterados.push_back(f->FieldName());
            }
            action = db::uaApplied;
        };
        q.Open();
        q.Edit();
        c.editar(q);
        q.Post();
        q.ApplyUpdates();
        EXPECT_EQ(alterados, c.alterados);
    }
}

// With a handler in place, the failure that would otherwise be raised is decided by the action it
// sets. Skipping leaves the record unwritten and lets ApplyUpdates return normally.
TEST_F(QueryTest, UpdateErrorHandlerDecidesWhatHappens) {
    auto q = CachedQuery();
    // Renames the row behind the query's back, so that the guard on the old name matches nothing
    // and the handler is called.
    Exec("update T_QRY set NOME = 'Outro' where ID = 1");
    int calls = 0;
    q->OnUpdateError = [&](TDataSet&, EDatabaseError& e, db::TUpdateKind, db::TUpdateAction& action) {
        ++calls;
        EXPECT_STREQ(e.what(), "Update Failed");
        action = db::uaSkip;
    };
    q->Edit();
    q->FieldByName("NOME").SetAsString("Meu");
    q->Post();
    EXPECT_NO_THROW(q->ApplyUpdates());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(q->UpdatesPending()) << "a skipped record stays cached";
}

TEST_F(QueryTest, WithoutCachedUpdatesPostWritesAtOnceAndAFailureStaysInEdit) {
    TIBQuery q(db_.get(), tx_.get(), "q");
    q.SetSQLText("select * from T_QRY order by ID");
    TIBUpdateSQL upd;
    // The key is written from the new value and searched by the old one, so an edited ID reaches
    // the server: ID 1 changed to 2 meets the existing row 2.
    upd.ModifySQL().SetText("update T_QRY set ID = :ID, NOME = :NOME where ID = :OLD_ID");
    q.SetUpdateObject(&upd);
    q.Open();
    q.Edit();
    q.FieldByName("NOME").SetAsString("Direto");
    q.Post();
    EXPECT_EQ(Scalar("select NOME from T_QRY where ID = 1").AsString(), "Direto");
    EXPECT_FALSE(q.UpdatesPending());

    q.Edit();
    q.FieldByName("ID").SetAsInteger(2);  // duplicate key
    EXPECT_THROW(q.Post(), EDatabaseError);
    // The refused write keeps the edit open, so the user may correct the key or, as here, cancel
    // and get ID 1 back.
    EXPECT_EQ(q.State(), db::dsEdit);
    q.Cancel();
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 1);

    TIBQuery ro(db_.get(), tx_.get(), "ro");
    ro.SetSQLText("select * from T_QRY");
    ro.Open();
    // With neither an update object nor cached updates there is nowhere to write, and the refusal
    // comes at Edit, before anything can be typed.
    EXPECT_THROW(ro.Edit(), EDatabaseError) << "no update object: read-only";
}

// The detail's parameter :ID is filled from the master's field of the same name, and the detail is
// read again whenever the master moves.
TEST_F(QueryTest, DetailQueryFollowsTheMasterRecord) {
    Exec("insert into T_QRY_ITEM values (1, 1, 'A')");
    Exec("insert into T_QRY_ITEM values (1, 2, 'B')");
    // Master 1 has two items, master 2 has one and master 3 none, which gives the counts 2, 1 and
    // 0 below.
    Exec("insert into T_QRY_ITEM values (2, 1, 'C')");
    TIBQuery master(db_.get(), tx_.get(), "master");
    master.SetSQLText("select * from T_QRY order by ID");
    TIBQuery detail(db_.get(), tx_.get(), "IBDataSet2");
    detail.SetSQLText("select * from T_QRY_ITEM where PEDIDO_ID = :ID order by ITEM");
    detail.SetDataSource(&master);
    // Only the master is opened; the detail linked to it opens along with it and closes with it at
    // the end.
    master.Open();
    ASSERT_TRUE(detail.Active());
    EXPECT_EQ(detail.RecordCount(), 2);
    master.Next();
    EXPECT_EQ(detail.RecordCount(), 1);
    EXPECT_EQ(detail.FieldByName("PRODUTO").AsString(), "C");
    master.Next();
    EXPECT_EQ(detail.RecordCount(), 0);
    master.Close();
    EXPECT_FALSE(detail.Active());
}

TEST_F(QueryTest, RefreshRereadsTheCurrentRecordThroughRefreshSQL) {
    auto q = CachedQuery();
    // With this statement set, Refresh reads just the current record and fills the columns listed
    // here. :ID takes the record's own key.
    upd_.RefreshSQL().SetText("select NOME, GRUPO from T_QRY where ID = :ID");
    // The change is made after the query was opened, so only a new read can bring it into the
    // dataset.
    Exec("update T_QRY set NOME = 'Mudado no banco', GRUPO = 5 where ID = 1");
    q->Refresh();
    EXPECT_EQ(q->FieldByName("NOME").AsString(), "Mudado no banco");
    EXPECT_EQ(q->FieldByName("GRUPO").AsInteger(), 5);
}

// The name is taken from the statement's text alone, so the query needs neither a connection nor a
// transaction.
TEST_F(QueryTest, TableNameIsTheFirstRelationOfTheOuterFrom) {
    TIBQuery q;
    // The from inside the parentheses belongs to the subselect and must be passed over. The outer
    // one is followed by a line break and spaces, and the alias c is not part of the name.
    q.SetSQLText("select c.*, (select max(x) from OUTRA) from\r\n  CLIENTE c left join FORN f on (1=1)");
    EXPECT_EQ(q.PSGetTableName(), "CLIENTE");
}
