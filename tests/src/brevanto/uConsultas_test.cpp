/*
 * Takes a query from the factory through its life: setting text and parameters, fetching rows into
 * memory, editing them and applying the changes. The tests start from four rows that SetUp writes
 * outside the default transaction. ValorPadrao reads through the default transaction and ValorFora
 * from outside it, so comparing the two shows what is written but not yet committed.
 */
#include "brevanto/uConsultas.h"

#include <gtest/gtest.h>

#include "ConexaoTeste.h"
#include "brevanto/uConsultaFactory.h"
#include "ov_api/uSQL.h"

using namespace brevanto;

namespace {

class ConsultaTest : public teste::ConexaoTest {
public:
    static void SetUpTestSuite() {
        PrepararBanco({"create table T_CONS (ID integer not null primary key, NOME varchar(30), GRUPO integer)"});
    }

protected:
    void SetUp() override {
        // Uncommitted work of the previous test is undone first; otherwise the outside delete
        // would run into rows the default transaction still holds.
        Connection->Transaction().RollbackRetaining();
        ExecutarFora("delete from T_CONS");
        // IDs 1 to 3 go into group 1 and ID 4 into group 2; the counts in the tests rely on this.
        for (int i = 1; i <= 4; ++i)
            ExecutarFora("insert into T_CONS values (" + std::to_string(i) + ", 'Nome " + std::to_string(i) + "', " +
                         (i < 4 ? "1" : "2") + ")");
    }
    std::shared_ptr<IConsulta> Nova() { return ConsultaFactory()->CriarConsulta(); }
};

}  // namespace

TEST_F(ConsultaTest, RowsAffectedIsZeroUntilAnExecute) {
    auto q = Nova();
    EXPECT_EQ(q->RowsAffected(), 0);
    q->SQL().SetText("update T_CONS set NOME = NOME || '!' where GRUPO = :GRUPO");
    q->ParamByName("GRUPO").SetAsInteger(1);
    q->Execute();
    EXPECT_EQ(q->RowsAffected(), 3);
    q->ParamByName("GRUPO").SetAsInteger(9);
    // The count belongs to the latest run: group 9 has no rows, so the earlier 3 is replaced by 0.
    q->Execute();
    EXPECT_EQ(q->RowsAffected(), 0);
}

TEST_F(ConsultaTest, OpenFetchesRowsIntoMemory) {
    auto q = Nova();
    q->SQL().SetText("select ID, NOME from T_CONS where GRUPO = :GRUPO order by ID");
    q->ParamByName("GRUPO").SetAsInteger(1);
    q->Open();
    EXPECT_EQ(q->DataSet().RecordCount(), 3);
    EXPECT_TRUE(q->Bof());
    EXPECT_EQ(q->GetFieldValue("NOME").AsString(), "Nome 1");
    q->Last();
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 3);
    q->Next();
    EXPECT_TRUE(q->Eof());
    // FindField answers a missing name with null, while FieldByName and ParamByName throw.
    EXPECT_EQ(q->FindField("NAO_EXISTE"), nullptr);
    EXPECT_THROW(q->FieldByName("NAO_EXISTE"), db::EDatabaseError);
    EXPECT_THROW(q->ParamByName("NAO_EXISTE"), db::EDatabaseError);
    EXPECT_EQ(q->Fields().Count(), 2);
    auto pacote = q->Data();
    ASSERT_NE(pacote, nullptr);
    EXPECT_EQ(pacote->store->rows.size(), 3u);
}

TEST_F(ConsultaTest, SetSQLWithTheSameTextKeepsRowsOpen) {
    auto q = Nova();
    q->SQL().SetText("select * from T_CONS");
    q->Open();
    db::TSQLStrings igual;
    igual.SetText("select * from T_CONS");
    // The equal text sits in a separate list object, so it is the content that decides whether the
    // rows stay open.
    q->SetSQL(igual);
    EXPECT_TRUE(q->DataSet().Active());

    db::TSQLStrings outro;
    outro.SetText("select * from T_CONS where ID = 1");
    q->SetSQL(outro);
    EXPECT_FALSE(q->DataSet().Active());
    // The list ends its lines with CR LF, so even a one-line text comes back with them.
    EXPECT_EQ(q->DataSet().CommandText(), "select * from T_CONS where ID = 1\r\n");
    q->Open();
    EXPECT_EQ(q->DataSet().RecordCount(), 1);
}

TEST_F(ConsultaTest, AddingALineClosesTheRows) {
    auto q = Nova();
    q->SQL().SetText("select * from T_CONS");
    q->Open();
    // Add starts a new line, so no space is needed before the where; IDs 3 and 4 remain.
    q->SQL().Add("where ID > 2");
    EXPECT_FALSE(q->DataSet().Active());
    q->Open();
    EXPECT_EQ(q->DataSet().RecordCount(), 2);
}

TEST_F(ConsultaTest, BuilderReplacesTheText) {
    auto q = Nova();
    auto b = q->SQLObj();
    b->SetFields("ID");
    b->SetFrom("T_CONS");
    b->SetOrderBy("ID desc");
    b->SetMaxRows(2);
    // Build writes the finished text into the query's own SQL, with the row limit right after
    // select. In descending order the limit of 2 keeps IDs 4 and 3.
    b->Build();
    EXPECT_EQ(q->SQL().Text(), "select first 2 ID\r\nfrom T_CONS\r\norder by ID desc\r\n");
    EXPECT_EQ(q->DataSet().CommandText(), q->SQL().Text());
    q->Open();
    EXPECT_EQ(q->DataSet().RecordCount(), 2);
    EXPECT_EQ(q->FieldByName("ID").AsInteger(), 4);
}

TEST_F(ConsultaTest, EditedRowsAreAppliedThroughTheProvider) {
    auto q = Nova();
    q->SQL().SetText("select ID, NOME from T_CONS where ID = 2");
    q->Open();
    q->Edit();
    q->SetFieldValue("NOME", rtl::Variant("Alterado"));
    q->Post();
    // The result is the number of rows that failed, so 0 means the update was accepted.
    EXPECT_EQ(q->ApplyUpdates(), 0);
    EXPECT_EQ(ValorPadrao("select NOME from T_CONS where ID = 2").AsString(), "Alterado");
    EXPECT_EQ(ValorFora("select NOME from T_CONS where ID = 2").AsString(), "Nome 2") << "not committed";
}

TEST_F(ConsultaTest, DefaultQueriesSeeUncommittedDefaultWorkSessionQueriesDoNot) {
    auto escrita = Nova();
    escrita->SQL().SetText("insert into T_CONS values (10, 'Nova', 3)");
    escrita->Execute();

    auto padrao = Nova();
    padrao->SQL().SetText("select count(*) from T_CONS where ID = 10");
    padrao->Open();
    EXPECT_EQ(padrao->Fields()[0].AsInteger(), 1);

    auto sessao = Connection->CriarSessao();
    auto isolada = sessao->CriarConsulta();
    isolada->SQL().SetText("select count(*) from T_CONS where ID = 10");
    isolada->Open();
    EXPECT_EQ(isolada->Fields()[0].AsInteger(), 0);

    // The commit publishes row 10 and keeps the default transaction going. Refresh runs the
    // session's query again, and its count goes from 0 to 1.
    Connection->Transaction().CommitRetaining();
    isolada->Refresh();
    EXPECT_EQ(isolada->Fields()[0].AsInteger(), 1);
}

TEST_F(ConsultaTest, ApplyErrorsAreCountedNotRaised) {
    auto q = Nova();
    q->SQL().SetText("select ID, NOME from T_CONS where ID = 1");
    q->Open();
    q->Edit();
    q->SetFieldValue("ID", rtl::Variant(2));  // duplicate key
    // Post changes only the rows in memory, so the clash with the existing ID 2 shows up at
    // ApplyUpdates.
    q->Post();
    EXPECT_EQ(q->ApplyUpdates(), 1);
    EXPECT_EQ(q->DataSet().ChangeCount(), 1) << "the failed row stays pending";
}
