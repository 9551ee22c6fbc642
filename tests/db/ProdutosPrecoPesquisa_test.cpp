// PRODUTOS.NPRECOVENDA_PESQ (db/schema/107_produtos_preco_pesquisa.sql): the
// price the product search orders by, kept by the database equal to the
// sale price SP_GET_PRECOS_PRODUTO gives for the row's code, whatever
// writes the products; and an existing database made before it gets the
// column filled and indexed by the same script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "db/Firebird.h"
#include "dbcreate/DbCreator.h"
#include "dbcreate/ScriptRunner.h"
#include "support/TestDatabase.h"

namespace {

namespace fs = std::filesystem;

// Rows whose stored price differs from the procedure's for their code.
int Divergentes(db::Database& d) {
    db::Transaction tx(d, testsupport::kReadCommitted);
    // "is distinct from" counts a price on one side and Null on the other as a difference, and
    // Null on both sides as equal, so a product without price is not reported. A plain "<>" would
    // give unknown for a Null and miss a row that should have been filled.
    db::Statement q(d, tx,
                    "select count(*) from PRODUTOS P where P.NPRECOVENDA_PESQ is distinct from "
                    "(select PR.NPRECOVENDA from SP_GET_PRECOS_PRODUTO(P.ACODPRODUTO) PR)");
    q.Open();
    // count(*) without grouping gives exactly one row, even for an empty table, so the result of
    // the fetch need not be tested.
    q.Fetch();
    return q.AsInteger(0);
}
// "code/company=price" of every row, in code and company order ("-" for Null).
std::string Precos(db::Database& d) {
    db::Transaction tx(d, testsupport::kReadCommitted);
    // The order is part of the result, since the tests compare the whole string; without it the
    // same rows could come back in another sequence.
    db::Statement q(d, tx,
                    "select trim(ACODPRODUTO), trim(ACODEMPRESA), NPRECOVENDA_PESQ from PRODUTOS "
                    "order by ACODPRODUTO, ACODEMPRESA");
    q.Open();
    std::string r;
    while (q.Fetch()) {
        // A new stream for each row starts empty, and its default format drops trailing zeros, so
        // a price of 20 is written as "20". Null is tested before the value is read, which keeps
        // "no price" apart from a price of zero.
        std::ostringstream s;
        if (q.IsNull(2))
            s << "-";
        else
            s << q.AsDouble(2);
        r += (r.empty() ? "" : " ") + q.AsString(0) + "/" + q.AsString(1) + "=" + s.str();
    }
    return r;
}
// Runs one statement in a transaction of its own and commits it, so that Precos and Divergentes,
// which open other transactions, see its effect.
void Executar(db::Database& d, const std::string& sql) {
    db::Transaction tx(d, testsupport::kReadCommitted);
    db::Statement st(d, tx, sql);
    st.Execute();
    tx.Commit();
}

class ProdutosPrecoPesquisaTest : public testsupport::DatabaseTest {};

// Each write, committed on its own, leaves every row with its code's price.
TEST_F(ProdutosPrecoPesquisaTest, EveryWriteLeavesEachRowWithThePriceOfItsCode) {
    // The steps build on each other: each starts from the rows the one before it left, so moving,
    // removing or adding one changes what the later ones must expect.
    struct Passo {
        const char* nome;
        const char* sql;
        const char* precos;  // every row after the step
    };
    // The row with the lowest company code decides the price of all rows with its code, even when
    // its own price is Null. For code A, companies 02 and 03 hold their own prices 20 and 30 but
    // both show 20; once 01 arrives with 10, all three show 10. Near the end company 02 has no
    // price and all show "-"; with that row deleted, company 03 comes first and its 30 appears in
    // 04 too, whose own price is 11. The last step adds 1, giving 31 for A, and B goes from Null
    // to 1.
    const Passo passos[] = {
        {"a product of the second company",
         "insert into PRODUTOS (ACODPRODUTO, ACODEMPRESA, NPRECOVENDA) values ('A', '02', 20)", "A/02=20"},
        {"the same code in the third company takes the second's price",
         "insert into PRODUTOS (ACODPRODUTO, ACODEMPRESA, NPRECOVENDA) values ('A', '03', 30)", "A/02=20 A/03=20"},
        {"the code in the first company, written last: every row takes its price",
         "insert into PRODUTOS (ACODPRODUTO, ACODEMPRESA, NPRECOVENDA) values ('A', '01', 10)",
         "A/01=10 A/02=10 A/03=10"},
        {"a product without price",
         "insert into PRODUTOS (ACODPRODUTO, ACODEMPRESA, NPRECOVENDA) values ('B', '01', null)",
         "A/01=10 A/02=10 A/03=10 B/01=-"},
        {"the first company's price changed",
         "update PRODUTOS set NPRECOVENDA = 11 where ACODPRODUTO = 'A' and ACODEMPRESA = '01'",
         "A/01=11 A/02=11 A/03=11 B/01=-"},
        {"a later company's price changed: no row's price moves",
         "update PRODUTOS set NPRECOVENDA = 25 where ACODPRODUTO = 'A' and ACODEMPRESA = '02'",
         "A/01=11 A/02=11 A/03=11 B/01=-"},
        {"a value written to the column is replaced",
         "update PRODUTOS set NPRECOVENDA_PESQ = 99 where ACODPRODUTO = 'A' and ACODEMPRESA = '03'",
         "A/01=11 A/02=11 A/03=11 B/01=-"},
        {"a write of other columns keeps it",
         "update PRODUTOS set NESTOQATUAL = 5, ADESCRICAO = 'X' where ACODPRODUTO = 'A'",
         "A/01=11 A/02=11 A/03=11 B/01=-"},
        {"the first company's row takes another code: both codes follow",
         "update PRODUTOS set ACODPRODUTO = 'C' where ACODPRODUTO = 'A' and ACODEMPRESA = '01'",
         "A/02=25 A/03=25 B/01=- C/01=11"},
        {"the row moved back", "update PRODUTOS set ACODPRODUTO = 'A' where ACODPRODUTO = 'C'",
         "A/01=11 A/02=11 A/03=11 B/01=-"},
        {"the first company's row moved to a later company",
         "update PRODUTOS set ACODEMPRESA = '04' where ACODPRODUTO = 'A' and ACODEMPRESA = '01'",
         "A/02=25 A/03=25 A/04=25 B/01=-"},
        {"the first row without price: the others have none",
         "update PRODUTOS set NPRECOVENDA = null where ACODPRODUTO = 'A' and ACODEMPRESA = '02'",
         "A/02=- A/03=- A/04=- B/01=-"},
        {"the first row removed", "delete from PRODUTOS where ACODPRODUTO = 'A' and ACODEMPRESA = '02'",
         "A/03=30 A/04=30 B/01=-"},
        {"every row changed at once", "update PRODUTOS set NPRECOVENDA = coalesce(NPRECOVENDA, 0) + 1",
         "A/03=31 A/04=31 B/01=1"},
    };
    auto d = Db().Connect();
    for (const Passo& p : passos) {
        // Names the step in a failure message; the checks below do not stop the loop, so several
        // steps can fail in one run.
        SCOPED_TRACE(p.nome);
        Executar(*d, p.sql);
        // The literal text fixes the expected prices independently of the procedure, while
        // Divergentes compares with the procedure itself. An error shared by the column and the
        // procedure would pass the second check but not the first.
        EXPECT_EQ(Precos(*d), p.precos);
        EXPECT_EQ(Divergentes(*d), 0);
    }
}

// A database made before the column existed (a fresh one without what the
// script adds): the script adds the column, fills it for the rows already
// there, indexes it both ways and keeps it from then on; run again, it
// changes nothing.
TEST(ProdutosPrecoPesquisaAtualizacao, AnExistingDatabaseGetsTheColumnFilledAndIndexed) {
    std::string script;
    // The script is looked up by file name among those that build a new database, so the test runs
    // the same text. If it is not in the list, the string stays empty and the assertion below ends
    // the test.
    for (const fs::path& s : dbcreate::SchemaScripts())
        if (s.filename() == "107_produtos_preco_pesquisa.sql") {
            std::ifstream in(s);
            script.assign(std::istreambuf_iterator<char>(in), {});
        }
    ASSERT_FALSE(script.empty());
    testsupport::TestDatabase antigo("preco-pesquisa-antigo");
    auto d = antigo.Connect();
    // Triggers and indexes go before the column, because Firebird refuses to drop a column that a
    // trigger still uses.
    for (const char* sql : {"drop trigger PRODUTOS_AIUD_PRECO_PESQ", "drop trigger PRODUTOS_BIU_PRECO_PESQ",
                            "drop index IDX_PRODUTOS_PRECO_PESQ", "drop index IDX_PRODUTOS_PRECO_PESQ_DESC",
                            "alter table PRODUTOS drop NPRECOVENDA_PESQ"})
        Executar(*d, sql);
    // Gives the first column of the first row as text, or "(none)" when the query has no rows, so
    // an empty result shows up as a plain mismatch.
    auto valor = [&d](const std::string& sql) {
        db::Transaction tx(*d, testsupport::kReadCommitted);
        db::Statement q(*d, tx, sql);
        q.Open();
        return q.Fetch() ? q.AsString(0) : std::string("(none)");
    };
    // No trigger exists at this point, so the prices seen later come from the script's own fill. A
    // is inserted for company 02 before 01, which shows that the fill goes by company order and
    // not by order of insertion.
    for (const char* sql : {
             "insert into PRODUTOS (ACODPRODUTO, ACODEMPRESA, NPRECOVENDA) values ('A', '02', 20)",
             "insert into PRODUTOS (ACODPRODUTO, ACODEMPRESA, NPRECOVENDA) values ('A', '01', 10)",
             "insert into PRODUTOS (ACODPRODUTO, ACODEMPRESA, NPRECOVENDA) values ('B', '01', null)",
             "insert into PRODUTOS (ACODPRODUTO, ACODEMPRESA, NPRECOVENDA) values ('C', '01', 7)",
         })
        Executar(*d, sql);
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez == 0 ? "the script run once" : "the script run again");
        dbcreate::RunScript(*d, script, "107_produtos_preco_pesquisa.sql");
        EXPECT_EQ(Precos(*d), "A/01=10 A/02=10 B/01=- C/01=7");
        // The system table keeps 1 for a descending index and 0 or Null for an ascending one;
        // coalesce turns both ascending forms into 0. The inner query sorts the names before list
        // joins them.
        EXPECT_EQ(valor("select list(trim(RDB$INDEX_NAME) || ':' || coalesce(RDB$INDEX_TYPE, 0), ' ') from "
                        "(select RDB$INDEX_NAME, RDB$INDEX_TYPE from RDB$INDICES where RDB$INDEX_NAME starting "
                        "'IDX_PRODUTOS_PRECO_PESQ' order by 1)"),
                  "IDX_PRODUTOS_PRECO_PESQ:0 IDX_PRODUTOS_PRECO_PESQ_DESC:1");
    }
    // Only the row of company 01 is written, yet A/02 must change to 12 as well, which needs the
    // triggers to be back and not just the column.
    Executar(*d, "update PRODUTOS set NPRECOVENDA = 12 where ACODPRODUTO = 'A' and ACODEMPRESA = '01'");
    EXPECT_EQ(Precos(*d), "A/01=12 A/02=12 B/01=- C/01=7");
}

}  // namespace
