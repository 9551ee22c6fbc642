/*
 * Checks how the size of a column is described, first for a table and a view in a test database
 * and then for the fields of an in-memory dataset. The table and the view are created once for the
 * suite. Each database test opens its own connection and asks for the sizes inside its own
 * transaction. The dataset test needs no database, since there the answer comes from the field
 * itself.
 */
#include "db/Colunas.h"

#include <gtest/gtest.h>

#include <string>

#include "db/ClientDataSet.h"
#include "db/Firebird.h"
#include "db/TransactionScope.h"
#include "support/TestDatabase.h"

using db::Transaction;

namespace {

class ColunasTest : public testsupport::DatabaseTest {
public:
    // Being static, this hides the base class's method of the same name, so the base set-up runs
    // only because it is called here, ahead of the first use of Db().
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        auto d = Db().Connect();
        Transaction tx(*d);
        db::WithTransaction(tx, [&] {
            d->ExecuteImmediate(tx,
                                "create table T_COLUNAS (ID integer not null primary key, NOME varchar(60), "
                                "UF char(2), QTDE numeric(15,4), VALOR decimal(18,2), PEQUENO smallint, "
                                "GRANDE bigint, PRECO double precision, NASC date, QUANDO timestamp, OBS blob "
                                "sub_type 1)");
            d->ExecuteImmediate(tx, "create view V_COLUNAS as select ID, NOME, QTDE from T_COLUNAS");
        });
    }

protected:
    void SetUp() override { d_ = Db().Connect(); }
    // As a fixture member it outlives the transaction and scope that a test body builds on it.
    std::unique_ptr<db::Database> d_;
};

// What each kind of column stores, as the catalogue says: a view's columns as
// their table's.
TEST_F(ColunasTest, EachKindOfColumn) {
    const struct {
        const char* tabela;
        const char* coluna;
        db::TFieldType tipo;
        // The last value is what remains for the integer part when two decimals are asked for. A
        // column's own scale wins: numeric(15,4) leaves 15 - 4 = 11. Double precision has no fixed
        // scale (-1), so the two asked for are taken off: 15 - 2 = 13.
        int caracteres, digitos, decimais, inteirosCom2Decimais;
    } casos[] = {
        {"T_COLUNAS", "NOME", db::ftString, 60, 0, 0, 0},      {"T_COLUNAS", "UF", db::ftFixedChar, 2, 0, 0, 0},
        {"T_COLUNAS", "QTDE", db::ftBCD, 0, 15, 4, 11},        {"T_COLUNAS", "VALOR", db::ftBCD, 0, 18, 2, 16},
        {"T_COLUNAS", "ID", db::ftInteger, 0, 9, 0, 9},        {"T_COLUNAS", "PEQUENO", db::ftSmallint, 0, 4, 0, 4},
        {"T_COLUNAS", "GRANDE", db::ftLargeint, 0, 18, 0, 18}, {"T_COLUNAS", "PRECO", db::ftFloat, 0, 15, -1, 13},
        {"T_COLUNAS", "NASC", db::ftDate, 0, 0, 0, 0},         {"T_COLUNAS", "QUANDO", db::ftDateTime, 0, 0, 0, 0},
        {"T_COLUNAS", "OBS", db::ftMemo, 0, 0, 0, 0},          {"V_COLUNAS", "NOME", db::ftString, 60, 0, 0, 0},
        {"V_COLUNAS", "QTDE", db::ftBCD, 0, 15, 4, 11},        {"T_COLUNAS", "NADA", db::ftUnknown, 0, 0, 0, 0},
        {"T_NENHUMA", "NOME", db::ftUnknown, 0, 0, 0, 0},
    };
    Transaction tx(*d_);
    db::TransactionScope scope(tx);
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.tabela) + "." + c.coluna);
        const db::TTamanhoColuna t = db::TamanhoColuna(*d_, tx, c.tabela, c.coluna);
        EXPECT_EQ(t.tipo, c.tipo);
        EXPECT_EQ(t.caracteres, c.caracteres);
        EXPECT_EQ(t.digitos, c.digitos);
        if (t.Numero()) {
            EXPECT_EQ(t.decimais, c.decimais);
            EXPECT_EQ(t.DigitosInteiros(2), c.inteirosCom2Decimais);
        }
        // A well-formed name that matches no column or table does not throw; it comes back as
        // ftUnknown.
        EXPECT_EQ(t.Existe(), c.tipo != db::ftUnknown);
    }
}

// Table and column names are identifiers written in the code, never a text
// that could change the statement.
TEST_F(ColunasTest, OnlyIdentifiersAreLookedUp) {
    Transaction tx(*d_);
    db::TransactionScope scope(tx);
    for (const char* nome : {"t_colunas", "T_COLUNAS' or '1'='1", "", "T COLUNAS"})
        EXPECT_THROW(db::TamanhoColuna(*d_, tx, nome, "NOME"), db::EClientError) << nome;
    // The table name is a good one here, so it is the semicolon in the column name that must be
    // refused.
    EXPECT_THROW(db::TamanhoColuna(*d_, tx, "T_COLUNAS", "NOME;"), db::EClientError);
}

// A dataset's field: its own size, the digits of its type.
TEST(TamanhoDoCampo, FromTheFieldsTypeAndSize) {
    db::TClientDataSet ds("cds");
    ds.AddField("TEXTO", db::ftString, 45);
    ds.AddField("NUMERO", db::ftInteger);
    ds.AddField("VALOR", db::ftFloat);
    ds.AddField("DIA", db::ftDate);
    ds.CreateDataSet();
    EXPECT_EQ(db::TamanhoDoCampo(ds.FieldByName("TEXTO")).caracteres, 45);
    EXPECT_EQ(db::TamanhoDoCampo(ds.FieldByName("NUMERO")).digitos, 9);
    EXPECT_EQ(db::TamanhoDoCampo(ds.FieldByName("VALOR")).DigitosInteiros(2), 13);
    const db::TTamanhoColuna dia = db::TamanhoDoCampo(ds.FieldByName("DIA"));
    EXPECT_EQ(dia.tipo, db::ftDate);
    EXPECT_FALSE(dia.Texto());
    EXPECT_FALSE(dia.Numero());
}

}  // namespace
