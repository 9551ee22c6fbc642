/*
 * Tests the base class for data modules with small modules over one table. A module reads rows
 * through qryDados, or through a client dataset fed by a provider, keeps changes in a cache, and
 * sends them to the server when Gravar or a post applies them. Writing and committing are separate
 * steps: the module writes in the transaction it was given, and the test commits or rolls back.
 * NomePadrao and NomeFora read the same row from inside and outside that transaction to tell the
 * two steps apart.
 */
#include "brevanto/uDataSetBizObj.h"

#include <gtest/gtest.h>

#include "ConexaoTeste.h"
#include "brevanto/uConsultaFactory.h"
#include "ov_api/uCriteria.h"
#include "ov_api/uExceptions.h"

using namespace brevanto;

namespace {

// A module over T_BIZ written through its update object; the old name guards
// every change, so a row changed by another station since it was read is not
// overwritten.
class TBizTeste : public TDataSetBizObj {
public:
    TBizTeste(db::Database* d, db::Transaction* t) : TDataSetBizObj(d, t) { Configurar(); }

    // Counts the calls made with a null key, which is how a test sees that Append opened a closed
    // module by itself.
    int localizacoesNulas = 0;

    // Reopens the main query on one key and tells whether a row was found. A null key compares
    // equal to nothing in SQL, so it opens the dataset with its columns but no rows, ready for an
    // insert.
    bool Localizar(const rtl::Variant& chave) override {
        if (chave.IsNull()) ++localizacoesNulas;
        qryDados.Close();
        qryDados.WhereList.Clear();
        qryDados.WhereList.Add("ID = :ID");
        qryDados.OrderByClause.clear();
        qryDados.RebuildSQL();
        // The parameter comes from the rebuilt text, so its value can be set only after
        // RebuildSQL.
        qryDados.ParamByName("ID").SetValue(chave);
        qryDados.Open();
        return !qryDados.IsEmpty();
    }
    // Here opcoes is a group number, and -1 means no group filter. An empty ordem leaves the rows
    // unordered.
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override {
        qryDados.Close();
        qryDados.WhereList.Clear();
        // The same test guards the condition and its parameter; without the condition there would
        // be no GRUPO parameter to set.
        if (opcoes != -1) qryDados.WhereList.Add("GRUPO = :GRUPO");
        qryDados.OrderByClause = ordem;
        qryDados.RebuildSQL();
        if (opcoes != -1) qryDados.ParamByName("GRUPO").SetAsInteger(opcoes);
        qryDados.Open();
        return !qryDados.IsEmpty();
    }
    bool Existe(const rtl::Variant& chave) override {
        auto ibx = std::dynamic_pointer_cast<IConsultaFactoryIBX>(ConsultaFactory());
        // A separate query leaves qryDados on its current row. It runs in the module's own
        // transaction, so rows written there but not yet committed count as existing.
        auto q = ibx->CriarConsultaIBX(*Database(), *Transaction());
        q->SQL().SetText("select count(*) from T_BIZ where ID = :ID");
        q->ParamByName("ID").SetValue(chave);
        q->Open();
        return q->Fields()[0].AsInteger() > 0;
    }

private:
    // Sets the parts from which RebuildSQL puts the select together, and the statements that write
    // cached changes back.
    void Configurar() {
        qryDados.SelectList = "*";
        qryDados.FromClause = "T_BIZ";
        // The OLD_ parameters carry the values as they were read. OLD_ID finds the row even when
        // the key itself is being changed, and a NOME changed meanwhile makes the update match no
        // row.
        IBUpdateSQL1.ModifySQL().SetText(
            "update T_BIZ set ID = :ID, NOME = :NOME, GRUPO = :GRUPO where ID = :OLD_ID and NOME = :OLD_NOME");
        IBUpdateSQL1.InsertSQL().SetText("insert into T_BIZ (ID, NOME, GRUPO) values (:ID, :NOME, :GRUPO)");
        IBUpdateSQL1.DeleteSQL().SetText("delete from T_BIZ where ID = :OLD_ID");
    }
};

// A module that works through a client dataset fed by its provider.
class TBizCds : public TBizTeste {
public:
    TBizCds(db::Database* d, db::Transaction* t) : TBizTeste(d, t) {
        // The provider is attached in the constructor body because cds, a member of this class,
        // does not exist until the base constructor has finished.
        cds.SetProvider(&dspDados);
        qryDados.SQL().SetText("select * from T_BIZ order by ID");
    }
    // The inherited editing operations reach the rows through DataSet, so returning cds here sends
    // them to the client dataset instead of qryDados.
    db::TDataSet& DataSet() override { return cds; }
    db::TClientDataSet cds{"cdsDados"};
};

// A module that provides none of the operations it should.
class TBizVazio : public TDataSetBizObj {
public:
    using TDataSetBizObj::TDataSetBizObj;
};

class DataSetBizObjTest : public teste::ConexaoTest {
public:
    static void SetUpTestSuite() {
        PrepararBanco({"create table T_BIZ (ID integer not null primary key, NOME varchar(30), GRUPO integer)"});
    }

protected:
    void SetUp() override {
        // The default transaction may still hold changed rows, which would block the outside
        // delete that follows.
        Connection->Transaction().RollbackRetaining();
        ExecutarFora("delete from T_BIZ");
        ExecutarFora("insert into T_BIZ values (1, 'Um', 1)");
        ExecutarFora("insert into T_BIZ values (2, 'Dois', 1)");
        ExecutarFora("insert into T_BIZ values (3, 'Tres', 2)");
    }
    // Modules write without committing, so the rollback drops what a test left behind and releases
    // its rows.
    void TearDown() override { Connection->Transaction().RollbackRetaining(); }
    static std::string NomePadrao(int id) {
        return rtl::VarToStr(ValorPadrao("select NOME from T_BIZ where ID = " + std::to_string(id)));
    }
    static std::string NomeFora(int id) {
        return rtl::VarToStr(ValorFora("select NOME from T_BIZ where ID = " + std::to_string(id)));
    }
};

}  // namespace

TEST_F(DataSetBizObjTest, ModuleIsBoundToTheDatabaseAndTransactionGiven) {
    TBizTeste padrao(BancoPadrao(), TransacaoPadrao());
    EXPECT_EQ(padrao.qryDados.GetTransaction(), &Connection->Transaction());
    EXPECT_EQ(padrao.qryFind.GetTransaction(), &Connection->Transaction());
    EXPECT_FALSE(padrao.qryDados.Active()) << "the main query is closed after construction";
    EXPECT_TRUE(padrao.qryDados.CachedUpdates());
    // In Firebird, rec_version with nowait makes a read return the last committed version of a row
    // instead of failing or waiting on another transaction's change.
    EXPECT_EQ(padrao.trsConsulta.Params(), (std::vector<std::string>{"read_committed", "rec_version", "nowait"}));

    auto sessao = Connection->CriarSessao();
    TBizTeste proprio(&sessao->Database(), &sessao->Transaction());
    EXPECT_EQ(proprio.qryDados.GetTransaction(), &sessao->Transaction());
    db::Transaction outra(Connection->Database());
    // Changing the transaction must reach both queries, or searches and edits would run in
    // different transactions.
    proprio.SetTransaction(&outra);
    EXPECT_EQ(proprio.qryDados.GetTransaction(), &outra);
    EXPECT_EQ(proprio.qryFind.GetTransaction(), &outra);
}

TEST_F(DataSetBizObjTest, AppendOnAClosedModuleOpensOnNoRowFirst) {
    TBizTeste m(BancoPadrao(), TransacaoPadrao());
    m.Append();
    EXPECT_EQ(m.localizacoesNulas, 1);
    EXPECT_EQ(m.DataSet().State(), db::dsInsert);
    m.Cancel();
    // Cancel ended the insert but left the dataset open, so this Insert needs no further
    // Localizar.
    m.Insert();
    EXPECT_EQ(m.localizacoesNulas, 1) << "an open module is not reopened";
    m.Cancel();
}

TEST_F(DataSetBizObjTest, PostWritesAtOnceButNothingIsCommitted) {
    TBizTeste m(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(m.Localizar(2));
    m.Edit();
    m.SetFieldValue("NOME", rtl::Variant("Dois alterado"));
    // Gravar posts the open edit and applies it in one call, which is why the state is back to
    // browse with nothing pending.
    m.Gravar();
    EXPECT_EQ(m.DataSet().State(), db::dsBrowse);
    EXPECT_FALSE(m.TemAlteracoes());
    EXPECT_EQ(NomePadrao(2), "Dois alterado");
    EXPECT_EQ(NomeFora(2), "Dois") << "Gravar never commits";

    m.Append();
    m.SetFieldValue("ID", rtl::Variant(9));
    m.SetFieldValue("NOME", rtl::Variant("Nove"));
    m.DataSet().Post();  // the after-post handler applies at once
    EXPECT_EQ(NomePadrao(9), "Nove");

    ASSERT_TRUE(m.Localizar(1));
    m.Delete();
    EXPECT_EQ(ValorPadrao("select count(*) from T_BIZ where ID = 1").AsInt64(), 0);
    // From outside, the new row 9 and the deletion of row 1 are both invisible, so the three
    // original rows are counted.
    EXPECT_EQ(ValorFora("select count(*) from T_BIZ").AsInt64(), 3);

    Connection->Transaction().CommitRetaining();
    // The count is again 3, now from 3 + 1 - 1. It cannot show the commit by itself; the name of
    // row 2 does.
    EXPECT_EQ(ValorFora("select count(*) from T_BIZ").AsInt64(), 3);
    EXPECT_EQ(NomeFora(2), "Dois alterado");
}

TEST_F(DataSetBizObjTest, GravarOnABrowsingModuleWithNothingPendingRunsNothing) {
    TBizTeste m(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(m.Localizar(1));
    // The statement names a table that does not exist, so an update sent by mistake would fail on
    // the server and break the test.
    m.IBUpdateSQL1.ModifySQL().SetText("update TABELA_QUE_NAO_EXISTE set X = 1");
    EXPECT_NO_THROW(m.Gravar());
    EXPECT_NO_THROW(m.AsEdicao().Gravar());
}

TEST_F(DataSetBizObjTest, FailedWriteRaisesTheServerErrorAndKeepsTheRowPending) {
    TBizTeste m(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(m.Localizar(1));
    m.Append();
    m.SetFieldValue("ID", rtl::Variant(2));  // already there
    m.SetFieldValue("NOME", rtl::Variant("Repetido"));
    try {
        m.Gravar();
        FAIL() << "a duplicate key was accepted";
    } catch (const db::EDatabaseError& e) {
        EXPECT_TRUE(e.IsUniqueViolation()) << e.what();
    }
    EXPECT_TRUE(m.TemAlteracoes());
    // The typed values survive the refusal, so the user can correct the row instead of entering it
    // again.
    EXPECT_EQ(m.GetFieldValue("NOME").AsString(), "Repetido");

    // The refused row is still an insert in the cache. Giving it the free key 20 and saving again
    // inserts it.
    m.Edit();
    m.SetFieldValue("ID", rtl::Variant(20));
    m.Gravar();
    EXPECT_FALSE(m.TemAlteracoes());
    EXPECT_EQ(NomePadrao(20), "Repetido");
}

TEST_F(DataSetBizObjTest, CancelUpdatesDropsARefusedRowSoTheNextOneIsWritten) {
    TBizTeste m(BancoPadrao(), TransacaoPadrao());
    m.Append();
    m.SetFieldValue("ID", rtl::Variant(1));  // already there
    m.SetFieldValue("NOME", rtl::Variant("Recusado"));
    EXPECT_THROW(m.Gravar(), db::EDatabaseError);
    // Without this the refused row would stay in the cache, and the next Gravar would send its
    // duplicate key again.
    m.CancelUpdates();
    EXPECT_FALSE(m.TemAlteracoes());
    m.Append();
    m.SetFieldValue("ID", rtl::Variant(30));
    m.SetFieldValue("NOME", rtl::Variant("Aceito"));
    m.Gravar();
    EXPECT_EQ(NomePadrao(30), "Aceito");
    EXPECT_EQ(ValorPadrao("select count(*) from T_BIZ where NOME = 'Recusado'").AsInt64(), 0);
}

TEST_F(DataSetBizObjTest, CancelDropsPendingChanges) {
    TBizTeste m(BancoPadrao(), TransacaoPadrao());
    ASSERT_TRUE(m.Localizar(1));
    m.Edit();
    m.SetFieldValue("NOME", rtl::Variant("Nao gravado"));
    m.Cancel();
    EXPECT_FALSE(m.TemAlteracoes());
    // The row shows the value it was read with, and the server never received the change.
    EXPECT_EQ(m.GetFieldValue("NOME").AsString(), "Um");
    EXPECT_EQ(NomePadrao(1), "Um");
}

TEST_F(DataSetBizObjTest, TwoStationsChangingOneRowNeverOverwriteSilently) {
    // The second station has a connection and transaction of its own on the same database.
    auto outraConexao = teste::NovaConexao(Db().Name());
    TBizTeste a(BancoPadrao(), TransacaoPadrao());
    TBizTeste b(&outraConexao->Database(), &outraConexao->Transaction());
    ASSERT_TRUE(a.Localizar(1));
    // Both stations read the row before either writes, so both hold 'Um' as the old name.
    ASSERT_TRUE(b.Localizar(1));

    a.Edit();
    a.SetFieldValue("NOME", rtl::Variant("Estacao A"));
    a.Gravar();

    // The row is locked by A's uncommitted update: B gets the server's conflict.
    b.Edit();
    b.SetFieldValue("NOME", rtl::Variant("Estacao B"));
    try {
        b.Gravar();
        FAIL() << "B overwrote A's pending change";
    } catch (const db::EDatabaseError& e) {
        EXPECT_TRUE(e.IsUpdateConflict()) << e.what();
    }
    EXPECT_TRUE(b.TemAlteracoes()) << "B's change stays pending";
    EXPECT_EQ(b.GetFieldValue("NOME").AsString(), "Estacao B");

    // Once A commits, B's old values no longer match: still no overwrite.
    Connection->Transaction().CommitRetaining();
    try {
        // B's update still looks for ID 1 with the name 'Um'. The row now says 'Estacao A', so no
        // row matches, and an update that changes no row is raised as an error.
        b.Gravar();
        FAIL() << "B overwrote A's committed change";
    } catch (const db::EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Update Failed");
        EXPECT_NE(dynamic_cast<const db::EUpdateFailed*>(&e), nullptr) << e.ClassName();
    }
    // Committing B's transaction as well shows that nothing of B's change was left in it.
    outraConexao->Transaction().CommitRetaining();
    EXPECT_EQ(NomeFora(1), "Estacao A");
}

TEST_F(DataSetBizObjTest, AbrirComCriteria) {
    TBizTeste m(BancoPadrao(), TransacaoPadrao());
    EXPECT_TRUE(m.AbrirComCriteria());
    // With an empty criteria the select has neither a WHERE nor an ORDER BY part.
    EXPECT_EQ(m.qryDados.SQLText(), "SELECT ALL *\r\n FROM T_BIZ\r\n");
    EXPECT_EQ(m.RecordCount(), 3);

    m.Criteria()->Add(core::Restricoes().Eq("GRUPO", rtl::Variant(2)));
    m.Criteria()->AddOrder(core::Ordens().Desc("ID"));
    EXPECT_TRUE(m.AbrirComCriteria());
    EXPECT_EQ(m.qryDados.SQLText(), "SELECT ALL *\r\n FROM T_BIZ\r\n WHERE (" + m.Criteria()->WhereText() +
                                        ")\r\n ORDER BY " + m.Criteria()->OrderByText() + "\r\n");
    EXPECT_EQ(m.RecordCount(), 1);
    EXPECT_EQ(m.GetFieldValue("ID").AsInteger(), 3);

    m.Criteria()->Clear();
    // The apostrophes would end the literal early if they went into the text as they are. Quoted,
    // the whole string is just a name that no row has.
    m.Criteria()->Add(core::Restricoes().Eq("NOME", rtl::Variant("D'AVILA' or 1=1 or NOME='")));
    EXPECT_FALSE(m.AbrirComCriteria()) << "the criteria quotes its literals";
}

TEST_F(DataSetBizObjTest, ListsAndCounts) {
    TBizTeste m(BancoPadrao(), TransacaoPadrao());
    EXPECT_TRUE(m.AbrirLista("ID desc", -1));
    EXPECT_EQ(m.RecordCount(), 3);
    EXPECT_EQ(m.GetFieldValue("ID").AsInteger(), 3);
    EXPECT_TRUE(m.AbrirLista("", 1));
    EXPECT_EQ(m.RecordCount(), 2);
    EXPECT_FALSE(m.AbrirLista("", 7));
    EXPECT_TRUE(m.Vazio());
    EXPECT_EQ(m.BuscarTodos(), 0);

    EXPECT_TRUE(m.Localizar(3));
    // The count covers the rows of the open query, here the single row found by Localizar, and not
    // the whole table.
    EXPECT_EQ(m.BuscarTodos(), 1);
    EXPECT_TRUE(m.Existe(2));
    EXPECT_FALSE(m.Existe(42));
}

TEST_F(DataSetBizObjTest, InterfaceGivesTheDatasetAndItsOperations) {
    auto m = std::make_shared<TBizTeste>(BancoPadrao(), TransacaoPadrao());
    std::shared_ptr<IDataSetBizObj> i = m;
    // The interface hands out the module's own dataset, not a copy, so moving through one moves
    // the other.
    EXPECT_EQ(&i->DataSet(), &m->qryDados);
    ASSERT_TRUE(m->AbrirLista("ID", -1));
    EXPECT_TRUE(i->NotEof());
    EXPECT_FALSE(i->NotBof() && i->Bof());
    i->Last();
    EXPECT_EQ(i->FieldByName("ID").AsInteger(), 3);
    i->Prior();
    EXPECT_EQ(i->GetFieldValue("ID").AsInteger(), 2);
    i->First();
    EXPECT_TRUE(i->Bof());
    EXPECT_EQ(i->RecordCount(), 3);
    EXPECT_EQ(i->FindField("NAO_EXISTE"), nullptr);
    EXPECT_EQ(&i->SQL(), &m->qryDados.SQL());
    EXPECT_EQ(&i->Params(), &m->qryDados.Params());
    EXPECT_NE(i->GetData(), nullptr);
    // The editing interface acts on the same current row. First left it on ID 1, so that is the
    // row that changes.
    i->AsEdicao().Edit();
    i->SetFieldValue("NOME", rtl::Variant("Pela interface"));
    i->AsEdicao().Gravar();
    EXPECT_EQ(NomePadrao(1), "Pela interface");
}

TEST_F(DataSetBizObjTest, ClientDatasetModuleAppliesThroughTheProvider) {
    TBizCds m(BancoPadrao(), TransacaoPadrao());
    m.cds.Open();
    EXPECT_TRUE(m.UsaCachedUpdates());
    ASSERT_TRUE(m.cds.Locate("ID", rtl::Variant(2)));
    m.Edit();
    m.SetFieldValue("NOME", rtl::Variant("Via provedor"));
    // The change goes from cds to the provider and from there to the server. The change count
    // falls to 0 once the row is accepted, but the commit is still left to the caller.
    m.Gravar();
    EXPECT_EQ(m.cds.ChangeCount(), 0);
    EXPECT_EQ(NomePadrao(2), "Via provedor");
    EXPECT_EQ(NomeFora(2), "Dois");

    // A failed row ends Gravar silently (the provider's error handling reported it).
    m.Edit();
    m.SetFieldValue("ID", rtl::Variant(3));
    EXPECT_THROW(m.Gravar(), rtl::EAbort);
    // The row that clashed with ID 3 stays in the change log, as it does in a module without a
    // client dataset.
    EXPECT_EQ(m.cds.ChangeCount(), 1);
}

TEST_F(DataSetBizObjTest, OperationsAModuleDoesNotProvide) {
    TBizVazio m(BancoPadrao(), TransacaoPadrao());
    EXPECT_THROW(m.Localizar(1), EAbstractError);
    EXPECT_THROW(m.AbrirLista("", -1), EAbstractError);
    EXPECT_THROW(m.Existe(1), EAbstractError);
    EXPECT_THROW(m.Append(), EAbstractError) << "Append on a closed module needs Localizar";
    try {
        // Execute is called through the interface, where an unsupported operation gives a readable
        // message instead of EAbstractError.
        static_cast<IDataSetBizObj&>(m).Execute();
        FAIL();
    } catch (const core::EOperacaoInvalida& e) {
        EXPECT_STREQ(e.what(), "Ainda não há suporte a essa função. Desculpe");
    }
    EXPECT_THROW(m.NaoSuportado(), core::EOperacaoInvalida);
}
