/*
 * Checks against a real database the SQL that TTableDataUpdater builds from a cached record and
 * what that SQL does to the table. A test edits a row through a query with cached updates;
 * ApplyUpdates then fires the OnUpdateRecord hook, which keeps the text from MontarSQL and hands
 * the same record to UpdateRecord. The assertions compare the kept text with the expected
 * statement and read the row back. The last tests put a client dataset and provider, and then a
 * TGravadorTabela, in the place of the direct calls. The tables are made once and their rows are
 * renewed before each test, so a test may count on the starting values in SetUp.
 */
#include "brevanto/uTableDataUpdater.h"

#include <gtest/gtest.h>

#include "ConexaoTeste.h"
#include "brevanto/uGravadorTabela.h"
#include "db/ClientDataSet.h"
#include "db/Query.h"

using namespace brevanto;

namespace {

// A comma-separated list of columns that an update must not set. Some names, such as
// DENCERRAMENTO, are not columns of T_PROD, so the list may name more than the table has.
const char* const kExcluidosProduto =
    "ID,NESTOQATUAL,NESTOQRESERV,DCADASTRO,UPDATED,DULT_ATLZ,NESTOQINICIAL,DENCERRAMENTO";

// The tables belong to the suite and the rows to the test: SetUpTestSuite creates them once, SetUp
// empties and refills them, and TearDown rolls back the shared transaction.
class TableDataUpdaterTest : public teste::ConexaoTest {
public:
    static void SetUpTestSuite() {
        // The column names are chosen to overlap: NESTOQ begins NESTOQATUAL, and PEDIDO begins
        // PEDIDO_ID. NPRECO's default of 10 is what the insert tests read back when they give no
        // price.
        PrepararBanco({
            "create table T_PROD (ID integer not null primary key, ADESCRICAO varchar(40), NESTOQ numeric(15,3), "
            "NESTOQATUAL numeric(15,3), NPRECO numeric(15,2) default 10, DCADASTRO timestamp, "
            "NOTAS blob sub_type 1, UPDATED timestamp)",
            "create table T_ITENS (PEDIDO_ID integer not null, ITEM_ID integer not null, PEDIDO varchar(10), "
            "QTD numeric(15,3), ACODBARRAS varchar(14), primary key (PEDIDO_ID, ITEM_ID))",
        });
    }

protected:
    void SetUp() override {
        // Comes before the deletes so that row changes still pending on the shared transaction do
        // not block them.
        Connection->Transaction().RollbackRetaining();
        ExecutarFora("delete from T_PROD");
        ExecutarFora("delete from T_ITENS");
        // Row 1 has a value in each column that the update tests compare, so its guards take the
        // form "= :OLD_...". NOTAS, DCADASTRO and UPDATED stay null.
        ExecutarFora(
            "insert into T_PROD (ID, ADESCRICAO, NESTOQ, NESTOQATUAL, NPRECO) values (1, 'Parafuso', 5, 5, 2.5)");
        // The null ADESCRICAO is the point of this row: its old value has to be matched with IS
        // NULL.
        ExecutarFora("insert into T_PROD (ID, ADESCRICAO, NESTOQ, NESTOQATUAL, NPRECO) values (2, null, 1, 1, 3)");
        // The values go by position, so they follow the column order of the create table:
        // PEDIDO_ID, ITEM_ID, PEDIDO, QTD, ACODBARRAS.
        ExecutarFora("insert into T_ITENS values (100, 1, 'P1', 2, '789')");
    }
    // Runs after a failed ASSERT too, so a test that stops halfway leaves no pending change to the
    // next one.
    void TearDown() override { Connection->Transaction().RollbackRetaining(); }

    // A cached query whose update-record hook hands each record to the updater
    // and keeps the statements it built.
    std::unique_ptr<db::TIBQuery> Query(const std::string& sql, std::string tabela, rtl::Variant chaves,
                                        std::string excluidos, bool ordemCompras = false) {
        auto q = std::make_unique<db::TIBQuery>(&Connection->Database(), &Connection->Transaction(), "qryDados");
        q->SetSQLText(sql);
        // Without cached updates there would be no pending record for ApplyUpdates to pass to the
        // hook; Post alone only stores the change in the cache.
        q->SetCachedUpdates(true);
        // The table, keys and exclusions are captured by value because the hook runs long after
        // this function has returned. The fixture is captured by pointer and outlives the query,
        // which is a local of the test.
        q->OnUpdateRecord = [this, tabela, chaves, excluidos, ordemCompras](db::TDataSet& ds, db::TUpdateKind k,
                                                                            db::TUpdateAction& a) {
            // The text is kept before the update runs, so it is there to compare even when
            // UpdateRecord throws.
            textos.push_back(TTableDataUpdater::MontarSQL(tabela, ds, k, chaves, excluidos));
            // Selects between the two overloads, which differ only in the order of their
            // arguments.
            if (ordemCompras)
                TTableDataUpdater::UpdateRecord(tabela, ds, chaves, excluidos, a, k);
            else
                TTableDataUpdater::UpdateRecord(tabela, ds, k, a, chaves, excluidos);
        };
        q->Open();
        return q;
    }
    static rtl::Variant Valor(const std::string& sql) { return ValorPadrao(sql); }

    // One entry per record handed to the hook, in order; an empty string stands for a record that
    // needs no statement. A record that is applied again after a failure adds another entry.
    std::vector<std::string> textos;
};

}  // namespace

// The where clause holds the key plus the changed column's old value. NESTOQ and NPRECO were not
// touched, so they appear in neither part, and another station's change to them would not stop
// this update.
TEST_F(TableDataUpdaterTest, ChangingOneColumnUpdatesItAloneGuardedByItsOldValue) {
    auto q = Query("select * from T_PROD where ID = 1", "T_PROD", "ID", kExcluidosProduto);
    q->Edit();
    q->FieldByName("ADESCRICAO").SetAsString("Parafuso sextavado");
    q->Post();
    q->ApplyUpdates();
    // An ASSERT, because the next check indexes textos[0] and must not run on an empty vector.
    ASSERT_EQ(textos.size(), 1u);
    EXPECT_EQ(textos[0],
              "update T_PROD set\r\n"
              "ADESCRICAO = :ADESCRICAO\r\n"
              "where\r\n"
              " ID = :OLD_ID\r\n"
              " and ADESCRICAO = :OLD_ADESCRICAO\r\n");
    EXPECT_EQ(Valor("select ADESCRICAO from T_PROD where ID = 1").AsString(), "Parafuso sextavado");
    EXPECT_FALSE(q->UpdatesPending());
}

// In SQL a comparison with null is never true, so "ADESCRICAO = :OLD_ADESCRICAO" would find no row
// here. NPRECO, whose old value is 3, still gets the ordinary comparison, which shows that the
// form is chosen column by column.
TEST_F(TableDataUpdaterTest, NullOldValueIsMatchedWithIsNull) {
    auto q = Query("select * from T_PROD where ID = 2", "T_PROD", "ID", kExcluidosProduto);
    q->Edit();
    q->FieldByName("ADESCRICAO").SetAsString("Porca");
    q->FieldByName("NPRECO").SetAsFloat(4);
    q->Post();
    q->ApplyUpdates();
    EXPECT_EQ(textos.at(0),
              "update T_PROD set\r\n"
              "ADESCRICAO = :ADESCRICAO\r\n"
              ",NPRECO = :NPRECO\r\n"
              "where\r\n"
              " ID = :OLD_ID\r\n"
              " and ADESCRICAO IS NULL\r\n"
              " and NPRECO = :OLD_NPRECO\r\n");
    EXPECT_EQ(Valor("select ADESCRICAO from T_PROD where ID = 2").AsString(), "Porca");
    EXPECT_EQ(Valor("select NPRECO from T_PROD where ID = 2").AsDouble(), 4.0);
}

// Looking for the name as a piece of the exclusion text would find NESTOQ inside NESTOQATUAL and
// drop it. The test also fixes a second rule: a changed column that is excluded is not set, yet
// its old value still guards the row.
TEST_F(TableDataUpdaterTest, OnlyWholeExcludedNamesAreLeftOut) {
    auto q = Query("select * from T_PROD where ID = 1", "T_PROD", "ID", "ID,NESTOQATUAL");
    q->Edit();
    q->FieldByName("NESTOQ").SetAsFloat(7);
    q->FieldByName("NESTOQATUAL").SetAsFloat(99);
    q->Post();
    q->ApplyUpdates();
    EXPECT_EQ(textos.at(0),
              "update T_PROD set\r\n"
              "NESTOQ = :NESTOQ\r\n"
              "where\r\n"
              " ID = :OLD_ID\r\n"
              " and NESTOQ = :OLD_NESTOQ\r\n"
              " and NESTOQATUAL = :OLD_NESTOQATUAL\r\n");
    EXPECT_EQ(Valor("select NESTOQ from T_PROD where ID = 1").AsDouble(), 7.0)
        << "NESTOQ is not part of NESTOQATUAL's exclusion";
    EXPECT_EQ(Valor("select NESTOQATUAL from T_PROD where ID = 1").AsDouble(), 5.0)
        << "the excluded column is never set";
}

// The list mixes commas, a semicolon, blanks and lower case, and still excludes ID, NESTOQATUAL
// and NPRECO. Only the last two were changed, so no column is left to set and the text is empty.
TEST_F(TableDataUpdaterTest, ExcludedNamesIgnoreCaseAndBlanks) {
    auto q = Query("select * from T_PROD where ID = 1", "T_PROD", "ID", " id , nestoqatual ;npreco");
    q->Edit();
    q->FieldByName("NESTOQATUAL").SetAsFloat(99);
    q->FieldByName("NPRECO").SetAsFloat(1);
    q->Post();
    q->ApplyUpdates();
    EXPECT_EQ(textos.at(0), "") << "every changed column is excluded: nothing runs";
}

// The overlap runs the other way here: PEDIDO is a piece of the excluded PEDIDO_ID and must still
// be written. The key is an array, and each of its names gives a line of the where clause, in
// array order.
TEST_F(TableDataUpdaterTest, ColumnContainingAnotherExcludedNameIsWritten) {
    auto q = Query("select * from T_ITENS", "T_ITENS", rtl::Variant::Array({"PEDIDO_ID", "ITEM_ID"}),
                   "PEDIDO_ID,ITEM_ID,ACODBARRAS");
    q->Edit();
    q->FieldByName("PEDIDO").SetAsString("P2");
    q->FieldByName("QTD").SetAsFloat(3);
    q->FieldByName("ACODBARRAS").SetAsString("000");
    q->Post();
    q->ApplyUpdates();
    EXPECT_EQ(textos.at(0),
              "update T_ITENS set\r\n"
              "PEDIDO = :PEDIDO\r\n"
              ",QTD = :QTD\r\n"
              "where\r\n"
              " PEDIDO_ID = :OLD_PEDIDO_ID\r\n"
              " and ITEM_ID = :OLD_ITEM_ID\r\n"
              " and PEDIDO = :OLD_PEDIDO\r\n"
              " and QTD = :OLD_QTD\r\n"
              " and ACODBARRAS = :OLD_ACODBARRAS\r\n");
    EXPECT_EQ(Valor("select PEDIDO from T_ITENS").AsString(), "P2");
    // The edit to "000" is dropped because the column is excluded, although its old value took
    // part in the where clause.
    EXPECT_EQ(Valor("select ACODBARRAS from T_ITENS").AsString(), "789");
}

// With an empty exclusion list the key itself may be set. The row is found as 1 through :OLD_ID
// and becomes 5 through :ID; searching by the new value would find nothing. The changed key is not
// guarded a second time, since its key line already compares the old value.
TEST_F(TableDataUpdaterTest, ChangedKeyIsFoundByItsOldValue) {
    auto q = Query("select ID, ADESCRICAO from T_PROD where ID = 1", "T_PROD", "ID", "");
    q->Edit();
    q->FieldByName("ID").SetAsInteger(5);
    q->Post();
    q->ApplyUpdates();
    EXPECT_EQ(textos.at(0),
              "update T_PROD set\r\n"
              "ID = :ID\r\n"
              "where\r\n"
              " ID = :OLD_ID\r\n");
    EXPECT_EQ(Valor("select count(*) from T_PROD where ID = 5").AsInt64(), 1);
}

TEST_F(TableDataUpdaterTest, EditWithoutChangesRunsNothing) {
    // The updater gets a table that does not exist, so a statement sent to the server would fail.
    // That ApplyUpdates does not throw therefore proves that none was sent.
    auto q = Query("select * from T_PROD where ID = 1", "TABELA_QUE_NAO_EXISTE", "ID", "");
    q->Edit();
    q->FieldByName("ADESCRICAO").SetAsString("Parafuso");  // the same value
    q->Post();
    EXPECT_NO_THROW(q->ApplyUpdates());
    EXPECT_EQ(textos.at(0), "");
    EXPECT_FALSE(q->UpdatesPending()) << "the row is reported applied";
}

// The provider flags decide the two halves of the statement separately. NOTAS and ADESCRICAO are
// set without being compared, while NESTOQ is compared without being set. DOBRO is a computed
// column that is not touched, so it appears in neither half.
TEST_F(TableDataUpdaterTest, BlobIsWrittenButNeverComparedAndOtherFlagsAreHonoured) {
    auto q =
        Query("select ID, ADESCRICAO, NOTAS, NESTOQ, ID * 2 as DOBRO from T_PROD where ID = 1", "T_PROD", "ID", "");
    // Assigning one flag replaces the whole set, so the field loses the update flag that it would
    // need to be written.
    q->FieldByName("NESTOQ").SetProviderFlags(db::pfInWhere);       // never updated
    q->FieldByName("ADESCRICAO").SetProviderFlags(db::pfInUpdate);  // never compared
    q->Edit();
    q->FieldByName("NOTAS").SetAsString("observação longa");
    q->FieldByName("ADESCRICAO").SetAsString("Novo");
    q->FieldByName("NESTOQ").SetAsFloat(8);
    q->Post();
    q->ApplyUpdates();
    EXPECT_EQ(textos.at(0),
              "update T_PROD set\r\n"
              "ADESCRICAO = :ADESCRICAO\r\n"
              ",NOTAS = :NOTAS\r\n"
              "where\r\n"
              " ID = :OLD_ID\r\n"
              " and NESTOQ = :OLD_NESTOQ\r\n");
    EXPECT_EQ(Valor("select NOTAS from T_PROD where ID = 1").AsString(), "observação longa");
    // The 8 typed into the field never reaches the table, because the field carries only the where
    // flag.
    EXPECT_EQ(Valor("select NESTOQ from T_PROD where ID = 1").AsDouble(), 5.0);
}

// A column left null is not named in the insert at all, so the server fills in its default;
// sending an explicit null would store null instead. ID is written although it is in the exclusion
// list.
TEST_F(TableDataUpdaterTest, InsertLeavesNullColumnsToTheTableDefaults) {
    auto q = Query("select * from T_PROD where ID = 1", "T_PROD", "ID", kExcluidosProduto);
    q->Append();
    q->FieldByName("ID").SetAsInteger(10);
    q->FieldByName("ADESCRICAO").SetAsString("Arruela");
    q->Post();
    q->ApplyUpdates();
    EXPECT_EQ(textos.at(0),
              "insert into T_PROD (ID\r\n"
              ",ADESCRICAO\r\n"
              ") values (\r\n"
              ":ID\r\n"
              ",:ADESCRICAO\r\n"
              ")\r\n")
        << "the excluded text does not apply to inserts";
    EXPECT_EQ(Valor("select NPRECO from T_PROD where ID = 10").AsDouble(), 10.0);
}

// A delete compares the keys only. PEDIDO, QTD and ACODBARRAS have values but add no guard, so a
// change to them from elsewhere does not prevent the delete.
TEST_F(TableDataUpdaterTest, DeleteUsesTheKeyLines) {
    auto q = Query("select * from T_ITENS", "T_ITENS", rtl::Variant::Array({"PEDIDO_ID", "ITEM_ID"}), "");
    q->Delete();
    q->ApplyUpdates();
    EXPECT_EQ(textos.at(0),
              "delete from T_ITENS where\r\n"
              " PEDIDO_ID = :OLD_PEDIDO_ID\r\n"
              " and ITEM_ID = :OLD_ITEM_ID\r\n");
    EXPECT_EQ(Valor("select count(*) from T_ITENS").AsInt64(), 0);
}

TEST_F(TableDataUpdaterTest, BothArgumentOrdersAreOneRoutine) {
    // The last argument makes the hook call the overload that takes the keys and exclusions before
    // the action and kind. The statement and the stored value must be as with the other order.
    auto q = Query("select * from T_PROD where ID = 1", "T_PROD", "ID", "ID", true);
    q->Edit();
    q->FieldByName("ADESCRICAO").SetAsString("Bucha");
    q->Post();
    q->ApplyUpdates();
    EXPECT_EQ(textos.at(0),
              "update T_PROD set\r\nADESCRICAO = :ADESCRICAO\r\nwhere\r\n ID = :OLD_ID\r\n"
              " and ADESCRICAO = :OLD_ADESCRICAO\r\n");
    EXPECT_EQ(Valor("select ADESCRICAO from T_PROD where ID = 1").AsString(), "Bucha");
}

TEST_F(TableDataUpdaterTest, RowChangedByAnotherStationFailsAndStaysPending) {
    auto q = Query("select * from T_PROD where ID = 1", "T_PROD", "ID", kExcluidosProduto);
    // Must come after the query is open: the cache then holds "Parafuso" as the old value while
    // the table already says "Mudado fora", and the guard on ADESCRICAO finds no row.
    ExecutarFora("update T_PROD set ADESCRICAO = 'Mudado fora' where ID = 1");
    q->Edit();
    q->FieldByName("ADESCRICAO").SetAsString("Mudado aqui");
    q->Post();
    try {
        q->ApplyUpdates();
        FAIL() << "another station's change was overwritten";
    } catch (const db::EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Update Failed");
        // The handler catches the base class, so the cast checks that the error is the specific
        // one for an update that found no row.
        EXPECT_NE(dynamic_cast<const db::EUpdateFailed*>(&e), nullptr) << e.ClassName();
    }
    // A failed record stays in the cache, so the user's change is not lost and can be applied
    // again or cancelled.
    EXPECT_TRUE(q->UpdatesPending());
    EXPECT_EQ(Valor("select ADESCRICAO from T_PROD where ID = 1").AsString(), "Mudado fora");
}

TEST_F(TableDataUpdaterTest, RowLockedByAnotherConnectionGivesTheServerConflict) {
    auto outra = teste::NovaConexao(Db().Name());
    // This changes NPRECO, a column that the test does not edit. The server locks whole rows, so
    // the two updates still collide.
    db::Statement trava(outra->Database(), outra->Transaction(), "update T_PROD set NPRECO = 1 where ID = 1");
    trava.Execute();  // uncommitted
    auto q = Query("select * from T_PROD where ID = 1", "T_PROD", "ID", kExcluidosProduto);
    q->Edit();
    q->FieldByName("ADESCRICAO").SetAsString("Disputado");
    q->Post();
    try {
        q->ApplyUpdates();
        FAIL() << "wrote over another connection's pending change";
    } catch (const db::EDatabaseError& e) {
        // Unlike a guard that matches nothing, this failure comes from the server, and callers can
        // tell it apart with IsUpdateConflict.
        EXPECT_TRUE(e.IsUpdateConflict()) << e.what();
    }
    EXPECT_TRUE(q->UpdatesPending());
    // The rollback frees the row and leaves ADESCRICAO as it was, so the same cached record passes
    // its guard on the second ApplyUpdates without a new edit.
    outra->Transaction().Rollback();
    q->ApplyUpdates();
    EXPECT_EQ(Valor("select ADESCRICAO from T_PROD where ID = 1").AsString(), "Disputado");
}

TEST_F(TableDataUpdaterTest, ProviderDeltaWritesOnlyTheTouchedColumns) {
    db::TIBQuery q(&Connection->Database(), &Connection->Transaction(), "qryDados");
    q.SetSQLText("select * from T_PROD order by ID");
    // The hook sits on the source query, but here the record comes from the client dataset's
    // changes by way of the provider. The updater must still see which column was touched and its
    // old value.
    q.OnUpdateRecord = [this](db::TDataSet& ds, db::TUpdateKind k, db::TUpdateAction& a) {
        textos.push_back(TTableDataUpdater::MontarSQL("T_PROD", ds, k, "ID", kExcluidosProduto));
        TTableDataUpdater::UpdateRecord("T_PROD", ds, k, a, "ID", kExcluidosProduto);
    };
    db::TDataSetProvider p(&q, "dspDados");
    db::TClientDataSet cds("cdsDados");
    cds.SetProvider(&p);
    // The query is ordered by ID, so the dataset opens on row 1, the one that the assertions read.
    cds.Open();
    cds.Edit();
    cds.FieldByName("NPRECO").SetAsFloat(9);
    cds.Post();
    // The argument is the number of errors tolerated and the result is the number that occurred,
    // so 0 means that the row was applied.
    EXPECT_EQ(cds.ApplyUpdates(0), 0);
    EXPECT_EQ(textos.at(0),
              "update T_PROD set\r\nNPRECO = :NPRECO\r\nwhere\r\n ID = :OLD_ID\r\n and NPRECO = :OLD_NPRECO\r\n");
    EXPECT_EQ(Valor("select NPRECO from T_PROD where ID = 1").AsDouble(), 9.0);
}

// Table and key names are joined into the text and cannot be passed as parameters, so a name that
// is not a plain identifier is refused with EClientError. MontarSQL is called directly and nothing
// is executed; the last call, with plain names, shows that the same dataset and kind are otherwise
// accepted.
TEST_F(TableDataUpdaterTest, NamesMustBePlainIdentifiers) {
    db::TIBQuery q(&Connection->Database(), &Connection->Transaction());
    q.SetSQLText("select * from T_PROD where ID = 1");
    q.SetCachedUpdates(true);
    q.Open();
    EXPECT_THROW(TTableDataUpdater::MontarSQL("T_PROD; drop table T_PROD", q, db::ukDelete, "ID", ""),
                 db::EClientError);
    EXPECT_THROW(TTableDataUpdater::MontarSQL("T_PROD", q, db::ukDelete, "ID = ID or 1", ""), db::EClientError);
    EXPECT_EQ(TTableDataUpdater::MontarSQL("T_PROD", q, db::ukDelete, "ID", ""),
              "delete from T_PROD where\r\n ID = :OLD_ID\r\n");
}

// The writer keeps one statement per form of record: rows that change other
// columns, or whose old value is null where another's was not, each get their
// own statement, and every row lands as written.
TEST_F(TableDataUpdaterTest, WriterGivesEachFormOfRecordItsOwnStatement) {
    ExecutarFora("insert into T_PROD (ID, ADESCRICAO, NESTOQ, NESTOQATUAL, NPRECO) values (3, 'Porca', 7, 7, 1)");
    auto q = std::make_unique<db::TIBQuery>(&Connection->Database(), &Connection->Transaction(), "qryDados");
    // Made after the query, so it goes first, as a business object's writer does.
    TGravadorTabela gravador("T_PROD", "ID", kExcluidosProduto);
    q->SetSQLText("select * from T_PROD order by ID");
    q->SetCachedUpdates(true);
    // The writer is captured by reference, so ApplyUpdates must not be called once it has been
    // destroyed.
    q->OnUpdateRecord = [&gravador](db::TDataSet& ds, db::TUpdateKind k, db::TUpdateAction& a) {
        gravador.Gravar(ds, k, a);
    };
    q->Open();
    struct Mudanca {
        int id;
        const char* campo;
        const char* valor;  // null: the field is cleared
    };
    // Rounds of changes applied together; the same form comes back in later
    // rounds with other values (and with an old value that was null before).
    const std::vector<std::vector<Mudanca>> rodadas = {
        {{1, "ADESCRICAO", "Parafuso sextavado"}, {2, "ADESCRICAO", "Arruela"}, {3, "NESTOQ", "8"}},
        {{1, "NESTOQ", "6"}, {2, "ADESCRICAO", "Arruela lisa"}, {3, "ADESCRICAO", nullptr}},
        {{1, "ADESCRICAO", nullptr}, {2, "NPRECO", "4"}, {3, "ADESCRICAO", "Porca borboleta"}},
    };
    // Round 1 guards row 1 with "= :OLD_ADESCRICAO" and row 2 with IS NULL. In round 2 row 2 holds
    // "Arruela" and needs the first form, and in round 3 row 3, cleared in round 2, needs the
    // second. A statement chosen by the changed column alone would miss these rows.
    for (const auto& rodada : rodadas) {
        for (const Mudanca& m : rodada) {
            ASSERT_TRUE(q->Locate("ID", m.id, {}));
            q->Edit();
            if (m.valor)
                q->FieldByName(m.campo).SetAsString(m.valor);
            else
                q->FieldByName(m.campo).Clear();
            q->Post();
        }
        q->ApplyUpdates();
        EXPECT_FALSE(q->UpdatesPending());
        // Reads the rows back only after the whole round is applied, so a value bound to the wrong
        // row would show.
        for (const Mudanca& m : rodada) {
            const rtl::Variant v =
                Valor("select " + std::string(m.campo) + " from T_PROD where ID = " + std::to_string(m.id));
            // Text is compared as text, but numbers are compared as doubles, since a numeric(15,3)
            // column need not come back spelled as "8".
            if (m.valor && std::string(m.campo) == "ADESCRICAO")
                EXPECT_EQ(rtl::VarToStr(v), m.valor) << m.id;
            else if (m.valor)
                EXPECT_DOUBLE_EQ(v.AsDouble(), std::stod(m.valor)) << m.id << " " << m.campo;
            else
                EXPECT_TRUE(v.IsNull()) << m.id << " " << m.campo;
        }
    }
    // Inserts that give values to other columns.
    q->Append();
    // Rows 10 and 11 name different columns, ADESCRICAO and NESTOQ, and are applied in one call.
    // The nulls checked below show that neither row picks up a value from the other.
    q->FieldByName("ID").SetAsInteger(10);
    q->FieldByName("ADESCRICAO").SetAsString("Prego");
    q->Post();
    q->Append();
    q->FieldByName("ID").SetAsInteger(11);
    q->FieldByName("NESTOQ").SetAsString("3");
    q->Post();
    q->ApplyUpdates();
    EXPECT_EQ(rtl::VarToStr(Valor("select ADESCRICAO from T_PROD where ID = 10")), "Prego");
    EXPECT_TRUE(Valor("select NESTOQ from T_PROD where ID = 10").IsNull());
    EXPECT_TRUE(Valor("select ADESCRICAO from T_PROD where ID = 11").IsNull());
    EXPECT_DOUBLE_EQ(Valor("select NESTOQ from T_PROD where ID = 11").AsDouble(), 3.0);
    EXPECT_DOUBLE_EQ(Valor("select NPRECO from T_PROD where ID = 11").AsDouble(), 10.0);  // the table's default
}
