// Provider and client dataset on the local Firebird server: reading through
// the provider, command text, generated statements, hooks, error limits and
// reconciling, nested detail rows, and changes made by another station.
#include "db/ClientDataSet.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/Query.h"
#include "support/TestDatabase.h"

using db::EDatabaseError;
using db::Statement;
using db::TClientDataSet;
using db::TDataSet;
using db::TDataSetProvider;
using db::TDeltaDataSet;
using db::TField;
using db::TIBQuery;
using db::TIBUpdateSQL;
using db::Transaction;
using rtl::Variant;

namespace {

// Read committed with rec_version makes a long-running transaction see what other connections have
// since committed, and nowait turns a lock held by another transaction into an immediate error
// instead of a hang.
const std::vector<std::string> kReadCommitted = {"read_committed", "rec_version", "nowait"};

// Each test gets its own connection and one transaction that stays open throughout. Tests end a
// unit of work with CommitRetaining or RollbackRetaining, so the query keeps a valid transaction.
class ClientDataSetTest : public testsupport::DatabaseTest {
public:
    // googletest calls this once per suite, and again for the suite derived from this class, which
    // inherits it. The base call has to come first and leave a database where these tables do not
    // exist yet.
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        auto d = Db().Connect();
        Transaction tx(*d);
        tx.Start();
        // ACPF is unique but nullable: one test provokes a violation with it, while a customer
        // without a value is still accepted. OBS is a blob, the kind of column the generated where
        // clauses leave out.
        d->ExecuteImmediate(tx,
                            "create table T_CLI (ACODCLIENTE integer not null primary key, ANOME varchar(40), "
                            "ACPF varchar(11) unique, NSALDO numeric(15,2), OBS blob sub_type 1)");
        d->ExecuteImmediate(tx,
                            "create table T_PED (ID integer not null primary key, CLIENTE varchar(40), "
                            "VALOR numeric(15,2))");
        d->ExecuteImmediate(tx,
                            "create table T_PED_ITEM (PEDIDO_ID integer not null references T_PED (ID), "
                            "ITEM_ID integer not null, PRODUTO varchar(14), primary key (PEDIDO_ID, ITEM_ID))");
        d->ExecuteImmediate(tx, "create generator T_PED_GEN");
        d->ExecuteImmediate(tx, "create table T_DOC (ID integer not null primary key, NOME varchar(20))");
        d->ExecuteImmediate(tx,
                            "create table T_DOC_LIN (ID integer not null primary key, "
                            "DOC_ID integer not null references T_DOC (ID), PRODUTO varchar(14))");
        d->ExecuteImmediate(tx,
                            "create table T_DOC_SUB (ID integer not null primary key, "
                            "LIN_ID integer not null references T_DOC_LIN (ID), FORNECEDOR varchar(20))");
        d->ExecuteImmediate(tx, "create generator T_DOC_GEN");
        d->ExecuteImmediate(tx, "create generator T_DOC_LIN_GEN");
        d->ExecuteImmediate(tx, "create generator T_DOC_SUB_GEN");
        // Firebird makes new tables usable by other connections once the creating transaction
        // commits, and every test opens its own connection.
        tx.Commit();
    }

protected:
    // Puts the tables back to the same known rows, then builds the chain from query to provider to
    // client dataset. The client is left closed, so a test can still set hooks or options before
    // Open.
    void SetUp() override {
        db_ = Db().Connect();
        tx_ = std::make_unique<Transaction>(*db_, kReadCommitted);
        tx_->Start();
        // Children go before their parents: the foreign keys have no cascade, so deleting a T_DOC
        // row that still has lines would be refused.
        Exec("delete from T_DOC_SUB");
        Exec("delete from T_DOC_LIN");
        Exec("delete from T_DOC");
        Exec("delete from T_PED_ITEM");
        Exec("delete from T_PED");
        Exec("delete from T_CLI");
        Exec("insert into T_CLI values (1, 'Ana', '111', 10, null)");
        Exec("insert into T_CLI values (2, 'Bruno', '222', 20, null)");
        Exec("insert into T_CLI values (3, 'Carla', null, 30, null)");
        Exec("insert into T_PED values (1, 'Ana', 100)");
        Exec("insert into T_PED_ITEM values (1, 1, 'P1')");
        Exec("insert into T_PED_ITEM values (1, 2, 'P2')");
        // Makes the start rows visible to a second connection and fixes the point that a later
        // RollbackRetaining returns to.
        tx_->CommitRetaining();
        qry_ = std::make_unique<TIBQuery>(db_.get(), tx_.get(), "qryDados");
        qry_->SetSQLText("select c.* from T_CLI c order by c.ACODCLIENTE");
        dsp_ = std::make_unique<TDataSetProvider>(qry_.get(), "dspDados");
        cds_ = std::make_unique<TClientDataSet>("cdsDados");
        cds_->SetProvider(dsp_.get());
    }
    // Reverse order of construction: each object holds a raw pointer to the one built before it,
    // so the user goes before what it uses.
    void TearDown() override {
        cds_.reset();
        dsp_.reset();
        qry_.reset();
        tx_.reset();
        db_.reset();
    }

    // Runs inside tx_, so the change stays uncommitted until a test or SetUp commits it. Returns
    // the number of rows the statement touched.
    std::int64_t Exec(const std::string& sql) {
        Statement st(*db_, *tx_, sql);
        st.Execute();
        return st.RowsAffected();
    }
    // Reads the first column of the first row through tx_, and so also sees what ApplyUpdates
    // wrote without a commit. The query must return a row; an aggregate such as count(*) does so
    // even on an empty table.
    Variant Scalar(const std::string& sql) {
        Statement st(*db_, *tx_, sql);
        st.Open();
        EXPECT_TRUE(st.Fetch());
        return st.Value(0);
    }
    // Narrows the where clause of generated statements to ACODCLIENTE, in place of the default
    // that compares the old value of each eligible column. Call it after Open, because the
    // client's fields do not exist before that.
    void KeyOnly() {
        dsp_->UpdateMode = db::upWhereKeyOnly;
        cds_->FieldByName("ACODCLIENTE").SetProviderFlags(db::pfInUpdate | db::pfInWhere | db::pfInKey);
    }

    std::unique_ptr<db::Database> db_;
    std::unique_ptr<Transaction> tx_;
    std::unique_ptr<TIBQuery> qry_;
    std::unique_ptr<TDataSetProvider> dsp_;
    std::unique_ptr<TClientDataSet> cds_;
};

}  // namespace

TEST_F(ClientDataSetTest, OpensThroughTheProviderAndKeepsFieldProperties) {
    // The hook runs on the source query inside the provider's open. A label set there has to
    // travel to the client's own field object.
    qry_->AfterOpen = [](TDataSet& ds) { ds.FieldByName("ANOME").SetDisplayLabel("Nome"); };
    cds_->Open();
    EXPECT_EQ(cds_->RecordCount(), 3);
    EXPECT_FALSE(qry_->Active()) << "the provider closes the dataset it opened";
    EXPECT_EQ(cds_->FieldByName("ANOME").DisplayLabel(), "Nome");
    EXPECT_EQ(cds_->FieldByName("NSALDO").AsCurrency(), rtl::Currency::FromInt(10));
    EXPECT_EQ(cds_->FieldByName("ANOME").Origin(), "T_CLI.ANOME");
    cds_->Last();
    EXPECT_EQ(cds_->FieldByName("ANOME").AsString(), "Carla");
}

TEST_F(ClientDataSetTest, CommandTextParametersAndExecute) {
    // Without this option the provider refuses SQL sent by a client, as the last part of this test
    // shows.
    dsp_->Options |= db::poAllowCommandText;
    cds_->SetCommandText("select ANOME from T_CLI where NSALDO >= :MINIMO order by ANOME");
    // With a minimum of 20 the select finds Bruno (20) and Carla (30) but not Ana (10), hence two
    // records.
    cds_->ParamByName("MINIMO").SetAsInteger(20);
    cds_->Open();
    EXPECT_EQ(cds_->RecordCount(), 2);
    cds_->SetCommandText("update T_CLI set NSALDO = 0 where NSALDO >= :MINIMO");
    EXPECT_FALSE(cds_->Active());
    // New command text closes the dataset, and the parameter is given its value again for the new
    // statement even though it has the same name.
    cds_->ParamByName("MINIMO").SetAsInteger(20);
    cds_->Execute();
    EXPECT_EQ(cds_->RowsAffected(), 2);
    // The count is the last Execute's until the next one, also when it is read
    // only after the provider's query has moved on to another command.
    cds_->SetCommandText("update T_CLI set NSALDO = 1 where NSALDO = 0");
    // Matches the two rows that the previous command set to 0. Ana still has 10, so the count is 2
    // again.
    cds_->Execute();
    cds_->SetCommandText("select ANOME from T_CLI");
    // This select returns three rows, so a count wrongly taken from the query's latest command
    // could not pass for the expected 2.
    cds_->Open();
    EXPECT_EQ(cds_->RowsAffected(), 2);
    cds_->Close();

    // A second provider over the same query with its default options. It is declared before the
    // client that points to it, so it is destroyed after that client.
    TDataSetProvider strict(qry_.get());
    TClientDataSet other;
    other.SetProvider(&strict);
    other.SetCommandText("select * from T_CLI");
    EXPECT_THROW(other.Open(), EDatabaseError) << "command text needs the provider's permission";
}

TEST_F(ClientDataSetTest, GeneratedStatementsWriteEveryKindOfChange) {
    cds_->Open();
    KeyOnly();
    // Open leaves the cursor on the first record, customer 1, so no Locate is needed before this
    // edit.
    cds_->Edit();
    cds_->FieldByName("ANOME").SetAsString("Ana Paula");
    cds_->Post();
    cds_->Append();
    cds_->FieldByName("ACODCLIENTE").SetAsInteger(4);
    cds_->FieldByName("ANOME").SetAsString("Davi");
    cds_->Post();
    // Append left the cursor on the new record 4. The deletion needs customer 2, so that the batch
    // holds one update, one insert and one delete.
    cds_->Locate("ACODCLIENTE", Variant(2));
    cds_->Delete();
    ASSERT_EQ(cds_->ChangeCount(), 3);
    EXPECT_EQ(cds_->ApplyUpdates(0), 0);
    EXPECT_EQ(cds_->ChangeCount(), 0);
    EXPECT_EQ(Scalar("select ANOME from T_CLI where ACODCLIENTE = 1").AsString(), "Ana Paula");
    EXPECT_EQ(Scalar("select ANOME from T_CLI where ACODCLIENTE = 4").AsString(), "Davi");
    EXPECT_EQ(Scalar("select count(*) from T_CLI where ACODCLIENTE = 2").AsInteger(), 0);
    EXPECT_EQ(Scalar("select NSALDO from T_CLI where ACODCLIENTE = 4").IsNull(), true)
        << "Null columns are left out of the insert";
}

// Compares statement text without running it: the query has no connection, and CLIENTE is not a
// table of the test database. The table name comes from the query's from clause.
TEST_F(ClientDataSetTest, GeneratedSqlFollowsTheUpdateModeAndProviderFlags) {
    TIBQuery source;
    source.SetSQLText("select c.* from CLIENTE c");
    TDataSetProvider p(&source);
    std::vector<db::TFieldDef> defs = {db::TFieldDef("ACODCLIENTE", db::ftInteger),
                                       db::TFieldDef("ANOME", db::ftString, 40),
                                       db::TFieldDef("ACPF", db::ftString, 11), db::TFieldDef("OBS", db::ftMemo)};
    TDeltaDataSet delta("delta");
    delta.Prepare(defs, nullptr);
    // The key has to be marked by hand, since no database metadata is there to supply it.
    delta.FieldByName("ACODCLIENTE").SetProviderFlags(db::pfInUpdate | db::pfInWhere | db::pfInKey);
    // Without pfInUpdate the column stays out of the set list even when its value changes, but its
    // old value can still guard the row.
    delta.FieldByName("ACPF").SetProviderFlags(db::pfInWhere);
    // The first list holds the old values, the second the new ones. An empty Variant() means the
    // column was not touched, whereas Variant::Null() is a real null; mixing them up would write
    // nulls into unchanged columns.
    delta.Load(db::ukModify, {Variant(7), Variant("Ana"), Variant::Null(), Variant("x")},
               {Variant(), Variant("Ana Maria"), Variant("123"), Variant()});

    db::TParamValues ps;
    struct Case {
        db::TUpdateMode mode;
        db::TUpdateKind kind;
        std::string sql;
    };
    // Parameters are numbered through the set list first and then the where clause. A null old
    // value becomes "is null" and uses no parameter, because "= null" matches no row in SQL. ACPF
    // is in the upWhereChanged text since it went from null to "123", although it is not updated.
    // OBS is absent even under upWhereAll: a memo is not compared.
    const Case cases[] = {
        {db::upWhereKeyOnly, db::ukModify, "update CLIENTE set ANOME = :P1 where ACODCLIENTE = :P2"},
        {db::upWhereChanged, db::ukModify,
         "update CLIENTE set ANOME = :P1 where ACODCLIENTE = :P2 and ANOME = :P3 and ACPF is null"},
        {db::upWhereAll, db::ukModify,
         "update CLIENTE set ANOME = :P1 where ACODCLIENTE = :P2 and ANOME = :P3 and ACPF is null"},
        {db::upWhereKeyOnly, db::ukDelete, "delete from CLIENTE where ACODCLIENTE = :P1"},
    };
    for (const Case& c : cases) {
        p.UpdateMode = c.mode;
        delta.Load(c.kind, {Variant(7), Variant("Ana"), Variant::Null(), Variant("x")},
                   {Variant(), Variant("Ana Maria"), Variant("123"), Variant()});
        EXPECT_EQ(p.GenerateSQL(delta, source, c.kind, ps), c.sql);
    }
    // An insert has no old values. ACPF is null and drops out, while the memo OBS is written like
    // other columns, which leaves three columns and three parameters.
    delta.Load(db::ukInsert, {}, {Variant(8), Variant("Novo"), Variant::Null(), Variant("obs")});
    EXPECT_EQ(p.GenerateSQL(delta, source, db::ukInsert, ps),
              "insert into CLIENTE (ACODCLIENTE, ANOME, OBS) values (:P1, :P2, :P3)");
    // The list was filled by earlier calls too. A size of exactly 3 shows that GenerateSQL
    // replaces its content instead of adding to it.
    ASSERT_EQ(ps.size(), 3u);
    EXPECT_EQ(ps[1].second.AsString(), "Novo");

    // Takes the key flag away. Under upWhereKeyOnly there is then nothing to build a where clause
    // from, and an exception is the alternative to a delete that hits the whole table.
    delta.FieldByName("ACODCLIENTE").SetProviderFlags(db::pfInUpdate);
    p.UpdateMode = db::upWhereKeyOnly;
    delta.Load(db::ukDelete, {Variant(7), Variant("Ana"), Variant::Null(), Variant("x")}, {});
    EXPECT_THROW(p.GenerateSQL(delta, source, db::ukDelete, ps), EDatabaseError) << "no key, no statement";

    p.OnGetTableName = [](TDataSetProvider&, TDataSet&, std::string& name) { name = "CLIENTES_VIEW"; };
    // ACODCLIENTE is still without its key flag here, yet nothing is thrown: with no changed
    // column the result is an empty statement before a missing key matters.
    delta.Load(db::ukModify, {Variant(7), Variant("Ana"), Variant::Null(), Variant("x")},
               {Variant(), Variant(), Variant(), Variant()});
    EXPECT_EQ(p.GenerateSQL(delta, source, db::ukModify, ps), "") << "nothing changed: nothing to run";
}

TEST_F(ClientDataSetTest, HooksAssignValuesThatReachTheClientAndMaySkipTheStatement) {
    cds_->Open();
    KeyOnly();
    std::vector<std::string> log;
    // Runs ahead of each record's statement. A new value set on the delta goes into the insert,
    // and setting applied to true tells the provider that the record is dealt with, so it runs no
    // statement of its own.
    dsp_->BeforeUpdateRecord = [&](TDataSetProvider&, TDataSet& src, TDataSet& delta, db::TUpdateKind kind,
                                   bool& applied) {
        log.push_back("before:" + src.Name() + ":" + std::to_string(kind));
        if (kind == db::ukInsert && delta.FieldByName("ACODCLIENTE").NewValue().IsNull())
            delta.FieldByName("ACODCLIENTE").SetNewValue(Variant(50));
        if (kind == db::ukDelete) {
            log.push_back("delete kept by the hook");
            applied = true;
        }
    };
    // Also called for a record whose statement the hook skipped, which is why "after:1" shows up
    // in the log although customer 1 was not deleted.
    dsp_->AfterUpdateRecord = [&](TDataSetProvider&, TDataSet&, TDataSet& delta, db::TUpdateKind) {
        log.push_back("after:" + delta.FieldByName("ACODCLIENTE").AsString());
    };
    cds_->Append();
    cds_->FieldByName("ANOME").SetAsString("Sem codigo");
    cds_->Post();
    cds_->First();
    cds_->Delete();
    EXPECT_EQ(cds_->ApplyUpdates(0), 0);
    // The kinds print as 0 for modify, 1 for insert and 2 for delete. The delete comes first
    // although the insert was posted earlier, so the log of changes is not walked in the order the
    // user made them here.
    EXPECT_EQ(log, (std::vector<std::string>{"before:qryDados:2", "delete kept by the hook", "after:1",
                                             "before:qryDados:1", "after:50"}));
    EXPECT_TRUE(cds_->Locate("ANOME", Variant("Sem codigo")));
    EXPECT_EQ(cds_->FieldByName("ACODCLIENTE").AsInteger(), 50) << "the hook's value came back to the client";
    EXPECT_EQ(Scalar("select ANOME from T_CLI where ACODCLIENTE = 50").AsString(), "Sem codigo");
    // The client counts the delete as applied, but the row is still in the table because the hook
    // reported it as done.
    EXPECT_EQ(Scalar("select count(*) from T_CLI where ACODCLIENTE = 1").AsInteger(), 1);
}

TEST_F(ClientDataSetTest, ErrorLimitDecidesWhatLeavesTheChangeLog) {
    cds_->Open();
    KeyOnly();
    // Leaves three pending updates of which the first is bound to fail, so each limit below can be
    // judged by what happens to the two good ones.
    auto changeAll = [&] {
        // record 1: a CPF already used by record 2 (unique violation); records 2 and 3: fine
        cds_->First();
        cds_->Edit();
        cds_->FieldByName("ACPF").SetAsString("222");
        cds_->Post();
        cds_->Next();
        cds_->Edit();
        cds_->FieldByName("ANOME").SetAsString("Bruno 2");
        cds_->Post();
        cds_->Next();
        cds_->Edit();
        cds_->FieldByName("ANOME").SetAsString("Carla 2");
        cds_->Post();
    };
    std::vector<std::string> errors;
    // raSkip leaves the failed change in the log, so the same record can be sent again by the next
    // ApplyUpdates.
    cds_->OnReconcileError = [&](TClientDataSet&, TDataSet& delta, db::EReconcileError& e, db::TUpdateKind,
                                 db::TReconcileAction& action) {
        errors.push_back(delta.FieldByName("ACODCLIENTE").AsString() + ":" + e.what());
        action = db::raSkip;
    };

    changeAll();
    // The argument is the number of errors tolerated. With 0 the first failure already exceeds it,
    // and the result is the number of errors met.
    EXPECT_EQ(cds_->ApplyUpdates(0), 1);
    EXPECT_EQ(cds_->ChangeCount(), 3) << "past the limit every record stays pending";
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("1:violation of PRIMARY or UNIQUE KEY constraint"), std::string::npos) << errors[0];
    // Takes the database back to the rows committed in SetUp, matching the client, which still
    // holds all three changes as pending.
    tx_->RollbackRetaining();

    errors.clear();
    // -1 means no limit: customer 1 fails again, while 2 and 3 are written and leave the log, so
    // one change remains.
    EXPECT_EQ(cds_->ApplyUpdates(-1), 1);
    EXPECT_EQ(cds_->ChangeCount(), 1) << "within the limit the written records leave the log";
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(Scalar("select ANOME from T_CLI where ACODCLIENTE = 3").AsString(), "Carla 2");

    cds_->OnReconcileError = [&](TClientDataSet&, TDataSet&, db::EReconcileError&, db::TUpdateKind,
                                 db::TReconcileAction& action) { action = db::raCancel; };
    EXPECT_EQ(cds_->ApplyUpdates(-1), 1);
    EXPECT_EQ(cds_->ChangeCount(), 0) << "cancel drops the failed change";
    // Cancelling also undoes the edit in the client's own record: the value is 111 again, not the
    // rejected 222.
    cds_->First();
    EXPECT_EQ(cds_->FieldByName("ACPF").AsString(), "111");
}

TEST_F(ClientDataSetTest, RecordChangedByAnotherStationIsNotOverwritten) {
    cds_->Open();  // upWhereAll: every column's old value guards the update
    auto other = Db().Connect();
    Transaction otherTx(*other, kReadCommitted);
    otherTx.Start();
    Statement st(*other, otherTx, "update T_CLI set NSALDO = 99 where ACODCLIENTE = 1");
    st.Execute();
    // Must be committed before the client applies. A row still locked by this transaction would
    // give a nowait lock error in place of the "changed by another user" outcome.
    otherTx.Commit();

    std::string message;
    // The action is left as it was passed in, and the change is still pending afterwards.
    cds_->OnReconcileError = [&](TClientDataSet&, TDataSet&, db::EReconcileError& e, db::TUpdateKind,
                                 db::TReconcileAction&) { message = e.what(); };
    cds_->Edit();
    cds_->FieldByName("ANOME").SetAsString("Minha");
    cds_->Post();
    // The update still looks for NSALDO = 10, the value read at Open, but the row now has 99. It
    // matches no row, and zero rows affected is reported as an error rather than taken as success.
    EXPECT_EQ(cds_->ApplyUpdates(0), 1);
    EXPECT_EQ(message, "Record not found or changed by another user");
    EXPECT_EQ(Scalar("select ANOME from T_CLI where ACODCLIENTE = 1").AsString(), "Ana");
    EXPECT_EQ(cds_->ChangeCount(), 1);
}

TEST_F(ClientDataSetTest, UpdateObjectOfTheQueryWritesTheProvidersRecords) {
    TIBUpdateSQL upd;
    // A plain parameter name takes the field's new value, and the OLD_ prefix takes the value read
    // at Open, so the row is found even if its key is edited.
    upd.ModifySQL().SetText("update T_CLI set ANOME = :ANOME where ACODCLIENTE = :OLD_ACODCLIENTE");
    qry_->SetUpdateObject(&upd);
    cds_->Open();
    cds_->Edit();
    cds_->FieldByName("ANOME").SetAsString("Pelo update object");
    cds_->Post();
    EXPECT_EQ(cds_->ApplyUpdates(0), 0);
    EXPECT_EQ(Scalar("select ANOME from T_CLI where ACODCLIENTE = 1").AsString(), "Pelo update object");
}

TEST_F(ClientDataSetTest, NestedDetailRowsAreWrittenAfterTheirMaster) {
    TIBQuery master(db_.get(), tx_.get(), "IBDataSet1");
    master.SetSQLText("select * from T_PED order by ID");
    TIBQuery items(db_.get(), tx_.get(), "IBDataSet2");
    items.SetSQLText("select * from T_PED_ITEM where PEDIDO_ID = :ID order by ITEM_ID");
    // Links the detail to the master: :ID is filled from the master's current row. It also makes
    // the provider add a nested field named after the detail query.
    items.SetDataSource(&master);
    TDataSetProvider provider(&master, "DataSetProvider1");
    provider.UpdateMode = db::upWhereKeyOnly;
    TClientDataSet pedido("Pedido");
    pedido.SetProvider(&provider);
    TClientDataSet itens("Items");
    pedido.Open();
    // The nested field comes into being with Open, so the link cannot be made earlier. The detail
    // then shows the items of the master's current row.
    itens.SetDataSetField(&pedido.FieldByName("IBDataSet2"));
    ASSERT_EQ(itens.RecordCount(), 2);
    EXPECT_EQ(itens.FieldByName("PRODUTO").AsString(), "P1");

    // Called with the delta of the master and with those of the details, so each name is looked up
    // with FindField, which gives null where the column is absent. Items need both PEDIDO_ID and
    // ITEM_ID as key; one alone would match several rows.
    provider.OnUpdateData = [](TDataSetProvider&, TDataSet& delta) {
        if (TField* f = delta.FindField("ID")) f->SetProviderFlags(f->ProviderFlags() | db::pfInKey);
        if (TField* f = delta.FindField("PEDIDO_ID")) f->SetProviderFlags(f->ProviderFlags() | db::pfInKey);
        if (TField* f = delta.FindField("ITEM_ID")) f->SetProviderFlags(f->ProviderFlags() | db::pfInKey);
    };
    // Carries the new order's key from the master's hook call to those of its items. This depends
    // on a master being written before its details.
    Variant novoId;
    std::vector<std::string> order;
    provider.BeforeUpdateRecord = [&](TDataSetProvider&, TDataSet& src, TDataSet& delta, db::TUpdateKind kind, bool&) {
        order.push_back(src.Name() + ":" + std::to_string(kind));
        if (&src == &master && kind == db::ukInsert) {
            // A new generator counts from 0, so its first value could be the existing order 1.
            // Adding 100 keeps the new key clear of it.
            novoId = Variant(static_cast<int>(db::GenId(*db_, *tx_, "T_PED_GEN") + 100));
            delta.FieldByName("ID").SetNewValue(novoId);
        }
        if (&src == &items && kind == db::ukInsert) delta.FieldByName("PEDIDO_ID").SetNewValue(novoId);
    };

    // A new order with two items, and a change of an item of the existing order.
    itens.Edit();
    itens.FieldByName("PRODUTO").SetAsString("P1-B");
    itens.Post();
    // The order has to be posted as well, since the item's change lives inside the order's record.
    pedido.Post();
    pedido.Append();
    pedido.FieldByName("CLIENTE").SetAsString("Bruno");
    for (int i = 1; i <= 2; ++i) {
        // The items are added while the new order is still being inserted, so they belong to it
        // without any key having been assigned yet.
        itens.Append();
        itens.FieldByName("ITEM_ID").SetAsInteger(i);
        itens.FieldByName("PRODUTO").SetAsString("N" + std::to_string(i));
        itens.Post();
    }
    pedido.Post();
    EXPECT_EQ(pedido.ChangeCount(), 5) << "the order put in edit by its item, the item, the new order and its items";
    EXPECT_EQ(pedido.ApplyUpdates(0), 0);
    // Each master is followed by its own details. The existing order appears with kind 0 although
    // none of its columns changed: the hook is called for it, but there is no statement to run.
    EXPECT_EQ(order, (std::vector<std::string>{"IBDataSet1:0", "IBDataSet2:0", "IBDataSet1:1", "IBDataSet2:1",
                                               "IBDataSet2:1"}));
    EXPECT_EQ(pedido.ChangeCount(), 0);
    EXPECT_EQ(Scalar("select PRODUTO from T_PED_ITEM where PEDIDO_ID = 1 and ITEM_ID = 1").AsString(), "P1-B");
    EXPECT_EQ(Scalar("select count(*) from T_PED_ITEM where PEDIDO_ID = " + novoId.AsString()).AsInteger(), 2);
    // The cursor is still on the new order, whose key now holds the value given by the hook.
    EXPECT_EQ(pedido.FieldByName("ID").AsInteger(), novoId.AsInteger());

    // Deleting an order deletes its items first.
    pedido.First();
    pedido.Delete();
    EXPECT_EQ(pedido.ApplyUpdates(0), 0);
    EXPECT_EQ(Scalar("select count(*) from T_PED where ID = 1").AsInteger(), 0);
    EXPECT_EQ(Scalar("select count(*) from T_PED_ITEM where PEDIDO_ID = 1").AsInteger(), 0);
}

// Every field a set names is alive while it names it: a master and its nested
// detail set closed, reopened with the same and with other columns, and then
// destroyed in every order, each set still finding its fields by name (the
// sanitizer build reports any read of a freed field).
TEST_F(ClientDataSetTest, FieldsOfMasterAndDetailSurviveClosingReopeningAndAnyOrderOfDestruction) {
    enum Passo { Aberto, Fechado, ReabertoIgual, ReabertoOutrasColunas };
    const std::array<const char*, 4> nomes = {"query", "provedor", "pedido", "itens"};
    for (Passo passo : {Aberto, Fechado, ReabertoIgual, ReabertoOutrasColunas}) {
        // Has to start sorted: next_permutation goes on to larger orders and returns false after
        // the last one, so another start would skip some.
        std::array<int, 4> ordem = {0, 1, 2, 3};
        do {
            std::string caso = "passo " + std::to_string(passo) + ", destruidos:";
            for (int i : ordem) caso += std::string(" ") + nomes[static_cast<std::size_t>(i)];
            SCOPED_TRACE(caso);
            // On the heap, like provider, pedido and itens, so that it can be destroyed at a
            // chosen moment. items is a plain local and outlives these four in each round.
            auto master = std::make_unique<TIBQuery>(db_.get(), tx_.get(), "IBDataSet1");
            master->SetSQLText("select * from T_PED order by ID");
            TIBQuery items(db_.get(), tx_.get(), "IBDataSet2");
            items.SetSQLText("select * from T_PED_ITEM where PEDIDO_ID = :ID order by ITEM_ID");
            items.SetDataSource(master.get());
            auto provider = std::make_unique<TDataSetProvider>(master.get(), "DataSetProvider1");
            auto pedido = std::make_unique<TClientDataSet>("Pedido");
            pedido->SetProvider(provider.get());
            auto itens = std::make_unique<TClientDataSet>("Items");
            pedido->Open();
            itens->SetDataSetField(&pedido->FieldByName("IBDataSet2"));
            ASSERT_EQ(itens->RecordCount(), 2);
            if (passo != Aberto) {
                // Closing the master frees its fields, including the nested one the detail is
                // bound to. The detail has to let go of it, or it would keep a dangling pointer.
                pedido->Close();
                EXPECT_EQ(pedido->FindField("CLIENTE"), nullptr);
                EXPECT_EQ(itens->DataSetField(), nullptr);
            }
            // Drops CLIENTE but keeps ID, which the detail query needs for its :ID parameter.
            if (passo == ReabertoOutrasColunas) master->SetSQLText("select ID, VALOR from T_PED order by ID");
            if (passo == ReabertoIgual || passo == ReabertoOutrasColunas) {
                pedido->Open();
                EXPECT_EQ(pedido->FindField("CLIENTE") != nullptr, passo == ReabertoIgual);
                ASSERT_NE(pedido->FindField("VALOR"), nullptr);
                EXPECT_EQ(pedido->FieldByName("VALOR").AsInteger(), 100);
                // The link is restored by the reopen alone, without another SetDataSetField call,
                // and points to the newly created field.
                ASSERT_EQ(itens->DataSetField(), pedido->FindField("IBDataSet2"));
                itens->Open();
                EXPECT_EQ(itens->FieldByName("PRODUTO").AsString(), "P1");
            }
            // For the order 2, 0, 3, 1, pedido goes first, then the query, itens and the provider.
            // The provider thus outlives its query, and itens outlives the set it was nested in.
            for (int i : ordem) {
                if (i == 0) master.reset();
                if (i == 1) provider.reset();
                if (i == 2) pedido.reset();
                if (i == 3) itens.reset();
            }
        } while (std::next_permutation(ordem.begin(), ordem.end()));
    }
}

namespace {

// A document with lines, each line with its own sub-rows: two nested levels.
class NestedTwoLevelsTest : public ClientDataSetTest {
protected:
    void SetUp() override {
        ClientDataSetTest::SetUp();
        // Separate ranges make a key show its table: the first new ones are 101, 201 and 301,
        // clear of the fixture's own ids.
        Exec("set generator T_DOC_GEN to 100");
        Exec("set generator T_DOC_LIN_GEN to 200");
        Exec("set generator T_DOC_SUB_GEN to 300");
        Exec("insert into T_DOC values (1, 'A')");
        Exec("insert into T_DOC_LIN values (10, 1, 'P1')");
        Exec("insert into T_DOC_LIN values (11, 1, 'P2')");
        Exec("insert into T_DOC_SUB values (20, 10, 'F1')");
        Exec("insert into T_DOC_SUB values (21, 10, 'F2')");
        Exec("insert into T_DOC_SUB values (22, 11, 'F3')");
        // The failed batch test rolls back later; without this commit these rows would vanish with
        // it.
        tx_->CommitRetaining();

        doc_ = std::make_unique<TIBQuery>(db_.get(), tx_.get(), "qryDoc");
        doc_->SetSQLText("select * from T_DOC order by ID");
        lin_ = std::make_unique<TIBQuery>(db_.get(), tx_.get(), "qryLin");
        lin_->SetSQLText("select * from T_DOC_LIN where DOC_ID = :ID order by ID");
        lin_->SetDataSource(doc_.get());
        sub_ = std::make_unique<TIBQuery>(db_.get(), tx_.get(), "qrySub");
        sub_->SetSQLText("select * from T_DOC_SUB where LIN_ID = :ID order by ID");
        sub_->SetDataSource(lin_.get());
        prov_ = std::make_unique<TDataSetProvider>(doc_.get(), "dspDoc");
        prov_->UpdateMode = db::upWhereKeyOnly;
        // One lookup serves the three levels because each table calls its key ID.
        prov_->OnUpdateData = [](TDataSetProvider&, TDataSet& delta) {
            if (TField* f = delta.FindField("ID")) f->SetProviderFlags(f->ProviderFlags() | db::pfInKey);
        };
        // The key generators have already run by the time this is called, so an inserted row is
        // logged with its final key, for example "qryDoc:1:101".
        prov_->BeforeUpdateRecord = [this](TDataSetProvider&, TDataSet& src, TDataSet& delta, db::TUpdateKind kind,
                                           bool&) {
            writes_.push_back(src.Name() + ":" + std::to_string(kind) + ":" + delta.FieldByName("ID").AsString());
        };
        // Replaces the provisional key of an inserted row with the next generator value when the
        // row is written.
        prov_->SetKeyGenerator(doc_.get(), "ID", "T_DOC_GEN");
        prov_->SetKeyGenerator(lin_.get(), "ID", "T_DOC_LIN_GEN");
        prov_->SetKeyGenerator(sub_.get(), "ID", "T_DOC_SUB_GEN");
        // Copies the master's ID into the detail's link column on insert. It overrides a
        // provisional value and also fills a column left empty.
        prov_->SetMasterKeyLink(lin_.get(), "DOC_ID", "ID");
        prov_->SetMasterKeyLink(sub_.get(), "LIN_ID", "ID");

        cdsDoc_ = std::make_unique<TClientDataSet>("cdsDoc");
        cdsDoc_->SetProvider(prov_.get());
        cdsLin_ = std::make_unique<TClientDataSet>("cdsLin");
        cdsSub_ = std::make_unique<TClientDataSet>("cdsSub");
        // From the top down: the document's fields exist after Open, and the line set has its
        // nested field once it is bound to the document.
        cdsDoc_->Open();
        cdsLin_->SetDataSetField(&cdsDoc_->FieldByName("qryLin"));
        cdsSub_->SetDataSetField(&cdsLin_->FieldByName("qrySub"));
    }
    // Clients first, then the provider, then the queries from the innermost out. The base TearDown
    // comes last because the queries use its connection and transaction.
    void TearDown() override {
        cdsSub_.reset();
        cdsLin_.reset();
        cdsDoc_.reset();
        prov_.reset();
        sub_.reset();
        lin_.reset();
        doc_.reset();
        ClientDataSetTest::TearDown();
    }

    // Moves the set's cursor and leaves it on the first row. On the line set this also switches
    // the sub-rows shown, so a later check on cdsSub_ sees those of the first line.
    std::string Column(TDataSet& ds, const std::string& field) {
        std::string out;
        ds.First();
        while (!ds.Eof()) {
            if (!out.empty()) out += ",";
            out += ds.FieldByName(field).AsString();
            ds.Next();
        }
        ds.First();
        return out;
    }
    // Reads the database, not the client, with commas between columns and semicolons between rows,
    // such as "201,101,N1;202,101,N2". An empty result gives an empty string.
    std::string Rows(const std::string& sql) {
        Statement st(*db_, *tx_, sql);
        st.Open();
        std::string out;
        while (st.Fetch()) {
            if (!out.empty()) out += ";";
            for (int i = 0; i < st.ColumnCount(); ++i) out += (i ? "," : "") + st.Value(i).AsString();
        }
        return out;
    }

    std::unique_ptr<TIBQuery> doc_, lin_, sub_;
    std::unique_ptr<TDataSetProvider> prov_;
    std::unique_ptr<TClientDataSet> cdsDoc_, cdsLin_, cdsSub_;
    // One entry per BeforeUpdateRecord call as name:kind:id, in the order of writing.
    std::vector<std::string> writes_;
};

}  // namespace

TEST_F(NestedTwoLevelsTest, ReadsBothLevelsForEachMasterRow) {
    EXPECT_EQ(Column(*cdsLin_, "PRODUTO"), "P1,P2");
    EXPECT_EQ(Column(*cdsSub_, "FORNECEDOR"), "F1,F2");
    cdsLin_->Last();
    EXPECT_EQ(Column(*cdsSub_, "FORNECEDOR"), "F3");
}

TEST_F(NestedTwoLevelsTest, NewRowsGetGeneratorKeysWrittenMasterFirstAndHandedDown) {
    cdsDoc_->Append();
    // Negative ids are placeholders: they cannot clash with generator values and are replaced on
    // writing.
    cdsDoc_->FieldByName("ID").SetAsInteger(-1);
    cdsDoc_->FieldByName("NOME").SetAsString("B");
    struct Line {
        int id;
        bool docIdGiven;
        const char* produto;
        std::vector<const char*> subs;
    };
    for (const Line& l : {Line{-1, true, "N1", {"G1", "G2"}}, Line{-2, false, "N2", {"G3"}}}) {
        cdsLin_->Append();
        cdsLin_->FieldByName("ID").SetAsInteger(l.id);
        // The first line names its provisional master and the second leaves DOC_ID empty. Both
        // have to end up with 101.
        if (l.docIdGiven) cdsLin_->FieldByName("DOC_ID").SetAsInteger(-1);
        cdsLin_->FieldByName("PRODUTO").SetAsString(l.produto);
        int subId = 0;
        for (const char* f : l.subs) {
            cdsSub_->Append();
            // Restarts at -1 for each line, so -1 is used under both. The written rows still reach
            // the right line, so a provisional key need not be unique across masters.
            cdsSub_->FieldByName("ID").SetAsInteger(--subId);
            cdsSub_->FieldByName("LIN_ID").SetAsInteger(l.id);
            cdsSub_->FieldByName("FORNECEDOR").SetAsString(f);
            cdsSub_->Post();
        }
        cdsLin_->Post();
    }
    cdsDoc_->Post();
    // One document, two lines and three sub-rows.
    EXPECT_EQ(cdsDoc_->ChangeCount(), 6);

    ASSERT_EQ(cdsDoc_->ApplyUpdates(0), 0);
    // Depth first: a line's sub-rows follow it at once, before the next line, because LIN_ID needs
    // the key just generated for that line.
    EXPECT_EQ(writes_, (std::vector<std::string>{"qryDoc:1:101", "qryLin:1:201", "qrySub:1:301", "qrySub:1:302",
                                                 "qryLin:1:202", "qrySub:1:303"}));
    EXPECT_EQ(Rows("select ID, NOME from T_DOC where ID > 1"), "101,B");
    EXPECT_EQ(Rows("select ID, DOC_ID, PRODUTO from T_DOC_LIN where ID > 11 order by ID"), "201,101,N1;202,101,N2");
    EXPECT_EQ(Rows("select ID, LIN_ID, FORNECEDOR from T_DOC_SUB where ID > 22 order by ID"),
              "301,201,G1;302,201,G2;303,202,G3");
    // The client's rows hold the written keys and nothing is pending.
    EXPECT_EQ(cdsDoc_->ChangeCount(), 0);
    cdsDoc_->Last();
    EXPECT_EQ(cdsDoc_->FieldByName("ID").AsInteger(), 101);
    EXPECT_EQ(Column(*cdsLin_, "ID"), "201,202");
    EXPECT_EQ(Column(*cdsLin_, "DOC_ID"), "101,101");
    EXPECT_EQ(Column(*cdsSub_, "LIN_ID"), "201,201");
}

TEST_F(NestedTwoLevelsTest, AFailedRowKeepsTheBatchPendingWithItsProvisionalKeys) {
    cdsDoc_->Edit();
    cdsDoc_->FieldByName("NOME").SetAsString("A2");
    cdsLin_->First();
    cdsLin_->Edit();
    cdsLin_->FieldByName("PRODUTO").SetAsString("P1-B");
    // LIN_ID is not set here; the master key link fills in 10 when the row is written.
    cdsSub_->Append();
    cdsSub_->FieldByName("ID").SetAsInteger(-1);
    cdsSub_->FieldByName("FORNECEDOR").SetAsString("G9");
    cdsSub_->Post();
    cdsLin_->Post();
    cdsDoc_->Post();
    // An exception from this hook counts as a failure of the record even though its insert has
    // already run.
    prov_->AfterUpdateRecord = [](TDataSetProvider&, TDataSet& src, TDataSet&, db::TUpdateKind) {
        if (src.Name() == "qrySub") throw db::EDatabaseError("recusado");
    };
    tx_->CommitRetaining();
    EXPECT_EQ(cdsDoc_->ApplyUpdates(0), 1);
    // The document's and the line's updates had gone through before the sub-row failed. Undoing
    // them keeps the database in step with the client, which still has all three pending.
    tx_->RollbackRetaining();
    EXPECT_EQ(cdsDoc_->ChangeCount(), 3);
    EXPECT_EQ(Rows("select NOME from T_DOC where ID = 1"), "A");
    cdsLin_->First();
    // The key 301 drawn for the failed attempt did not reach the client's row, which still has -1.
    EXPECT_EQ(Column(*cdsSub_, "ID"), "20,21,-1");

    // Written again without the refusal: the provisional key is replaced then.
    prov_->AfterUpdateRecord = nullptr;
    EXPECT_EQ(cdsDoc_->ApplyUpdates(0), 0);
    // 302, not 301: a rollback does not give back generator values, so the second attempt draws
    // the next one.
    EXPECT_EQ(Rows("select ID, LIN_ID, FORNECEDOR from T_DOC_SUB where FORNECEDOR = 'G9'"), "302,10,G9");
    EXPECT_EQ(Rows("select NOME from T_DOC where ID = 1"), "A2");
}

TEST_F(NestedTwoLevelsTest, DeletingWritesTheDeepestRowsFirst) {
    // A sub-row deleted alone under an unchanged line, then the whole document.
    cdsLin_->Last();
    cdsSub_->First();
    // The deletion is neither followed by a post of the line nor of the document; ApplyUpdates has
    // to complete those edits itself.
    cdsSub_->Delete();
    ASSERT_EQ(cdsDoc_->ApplyUpdates(0), 0);

    EXPECT_EQ(writes_, (std::vector<std::string>{"qryDoc:0:1", "qryLin:0:11", "qrySub:2:22"}))
        << "the line and the document went into edit with the nested change and were posted with it";
    writes_.clear();

    cdsDoc_->First();
    cdsDoc_->Delete();
    EXPECT_EQ(cdsDoc_->ChangeCount(), 1) << "the deleted document takes its rows with it";
    ASSERT_EQ(cdsDoc_->ApplyUpdates(0), 0);
    // Children come before parents here, the reverse of an insert, since the foreign keys would
    // refuse to delete a line that still has sub-rows. Sub-row 22 is absent because the first
    // batch already removed it.
    EXPECT_EQ(writes_,
              (std::vector<std::string>{"qrySub:2:20", "qrySub:2:21", "qryLin:2:10", "qryLin:2:11", "qryDoc:2:1"}));
    EXPECT_EQ(Rows("select count(*) from T_DOC_SUB"), "0");
    EXPECT_EQ(Rows("select count(*) from T_DOC_LIN"), "0");
    EXPECT_EQ(Rows("select count(*) from T_DOC"), "0");
}

TEST_F(NestedTwoLevelsTest, RowsDeletedOneByOneThenTheirMasterAreWrittenAndDropped) {
    // The sub-rows and lines go first, each on its own, then the document.
    cdsLin_->First();
    while (!cdsSub_->IsEmpty()) cdsSub_->Delete();
    while (!cdsLin_->IsEmpty()) cdsLin_->Delete();
    // The document now carries deletions of its own below it. They must be written once each, not
    // again as part of the document's deletion.
    cdsDoc_->Delete();
    ASSERT_EQ(cdsDoc_->ApplyUpdates(0), 0);
    // Each row's own nested rows before it (line 11 took its sub-row 22 with it).
    EXPECT_EQ(writes_, (std::vector<std::string>{"qrySub:2:20", "qrySub:2:21", "qryLin:2:10", "qrySub:2:22",
                                                 "qryLin:2:11", "qryDoc:2:1"}));
    EXPECT_EQ(cdsDoc_->ChangeCount(), 0);
    // The deleted document leaves the client for good once the batch is applied.
    EXPECT_EQ(cdsDoc_->RecordCount(), 0);
    EXPECT_EQ(Rows("select count(*) from T_DOC_SUB"), "0");
    EXPECT_EQ(Rows("select count(*) from T_DOC"), "0");
}

TEST_F(NestedTwoLevelsTest, CancelRestoresBothLevels) {
    // Cancelling the document's edit drops the changes made below it.
    cdsLin_->First();
    cdsSub_->First();
    // Deleting a sub-row puts its line and the document into edit, which is the edit that Cancel
    // ends below.
    cdsSub_->Delete();
    cdsLin_->Edit();
    cdsLin_->FieldByName("PRODUTO").SetAsString("X");
    cdsLin_->Post();
    // Takes back the line change too, although that was already posted: a nested post goes into
    // the document's open edit, not past it.
    cdsDoc_->Cancel();
    EXPECT_EQ(cdsDoc_->ChangeCount(), 0);
    EXPECT_EQ(Column(*cdsLin_, "PRODUTO"), "P1,P2");
    EXPECT_EQ(Column(*cdsSub_, "FORNECEDOR"), "F1,F2");

    // Undoing every pending change brings a deleted document back with all its rows.
    cdsDoc_->Delete();
    EXPECT_EQ(cdsDoc_->RecordCount(), 0);
    // Works on changes already in the log, where Cancel deals with an edit still open.
    cdsDoc_->CancelUpdates();
    ASSERT_EQ(cdsDoc_->RecordCount(), 1);
    EXPECT_EQ(Column(*cdsLin_, "PRODUTO"), "P1,P2");
    cdsLin_->Last();
    EXPECT_EQ(Column(*cdsSub_, "FORNECEDOR"), "F3");
    EXPECT_EQ(cdsDoc_->ApplyUpdates(0), 0);
    // With an empty log ApplyUpdates succeeds without calling the hook for any row.
    EXPECT_TRUE(writes_.empty());
}
