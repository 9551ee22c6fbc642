/*
 * Checks how a query is put together from separate clauses and then run. The first cases need no
 * database: they compare the joined conditions and the rebuilt SQL with exact text. The others
 * open the rebuilt query on a small table to show how values reach it. The order throughout is to
 * set the clauses, call RebuildSQL, fill the parameters and then open.
 */
#include "brevanto/qvIBQuery.h"

#include <gtest/gtest.h>

#include "ConexaoTeste.h"
#include "ov_api/uSqlLiteral.h"

using namespace brevanto;

namespace {

struct CasoWhere {
    std::vector<std::string> condicoes;
    std::string esperado;
};

}  // namespace

TEST(TqvIBQueryTest, WhereTextJoinsConditions) {
    // Each condition gets its own parentheses, even a single one. Without them "b = 2 or c = 3"
    // would escape the rest, because AND binds tighter than OR.
    const CasoWhere casos[] = {
        {{}, ""},
        {{"auf = 'SP'"}, "(auf = 'SP')"},
        {{"a = 1", "b = 2"}, "(a = 1) AND (b = 2)"},
        {{"a = 1", "b = 2 or c = 3", "d is null"}, "(a = 1) AND (b = 2 or c = 3) AND (d is null)"},
    };
    for (const CasoWhere& c : casos) {
        TqvIBQuery q;
        for (const std::string& w : c.condicoes) q.WhereList.Add(w);
        EXPECT_EQ(q.WhereText(), c.esperado);
    }
}

TEST(TqvIBQueryTest, RebuildSQLTexts) {
    struct Caso {
        const char* nome;
        bool distinct;
        std::string select, from, group, having, order;
        std::vector<std::string> where;
        std::string esperado;
    };
    // SELECT and FROM are written even when empty, while the other clauses appear only when they
    // have text. Every line ends in CR LF, and each after the first starts with a blank.
    const Caso casos[] = {
        {"example",
         false,
         "*",
         "regioes",
         "",
         "",
         "",
         {"auf = 'SP'"},
         "SELECT ALL *\r\n FROM regioes\r\n WHERE (auf = 'SP')\r\n"},
        {"only select and from", false, "*", "regioes", "", "", "", {}, "SELECT ALL *\r\n FROM regioes\r\n"},
        {"distinct", true, "auf", "regioes", "", "", "", {}, "SELECT DISTINCT auf\r\n FROM regioes\r\n"},
        {"empty clauses still written", false, "", "", "", "", "", {}, "SELECT ALL \r\n FROM \r\n"},
        {"every clause",
         false,
         "auf, count(*)",
         "regioes r",
         "auf",
         "count(*) > 1",
         "2 desc",
         {"a = 1", "b = 2"},
         "SELECT ALL auf, count(*)\r\n FROM regioes r\r\n WHERE (a = 1) AND (b = 2)\r\n GROUP BY auf\r\n"
         " HAVING count(*) > 1\r\n ORDER BY 2 desc\r\n"},
        {"order without where", false, "*", "t", "", "", "id", {}, "SELECT ALL *\r\n FROM t\r\n ORDER BY id\r\n"},
    };
    for (const Caso& c : casos) {
        TqvIBQuery q;
        // Puts some other statement in place first, so the comparison also shows that RebuildSQL
        // replaces the text instead of adding to it.
        q.SQL().SetText("select 1 from rdb$database");
        q.Distinct = c.distinct;
        q.SelectList = c.select;
        q.FromClause = c.from;
        q.GroupByClause = c.group;
        q.HavingClause = c.having;
        q.OrderByClause = c.order;
        for (const std::string& w : c.where) q.WhereList.Add(w);
        q.RebuildSQL();
        EXPECT_EQ(q.SQLText(), c.esperado) << c.nome;
    }
}

namespace {

class TqvIBQueryDbTest : public teste::ConexaoTest {
public:
    static void SetUpTestSuite() {
        PrepararBanco({"create table T_QV (ID integer not null primary key, NOME varchar(30))"});
        // The doubled quote is SQL's way of writing one, so the stored name is D'AVILA.
        ExecutarFora("insert into T_QV values (1, 'D''AVILA')");
        ExecutarFora("insert into T_QV values (2, 'SILVA')");
    }
};

}  // namespace

TEST_F(TqvIBQueryDbTest, ConditionsCarryValuesAsParametersOrQuotedLiterals) {
    TqvIBQuery q(&Connection->Database(), &Connection->Transaction(), "qryDados");
    q.SelectList = "*";
    q.FromClause = "T_QV";
    q.WhereList.Add("NOME = :NOME");
    // The parameter comes from the SQL text, so the rebuild has to precede ParamByName.
    q.RebuildSQL();
    // A parameter takes the name as it is, with no doubling of the quote.
    q.ParamByName("NOME").SetAsString("D'AVILA");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("ID").AsInteger(), 1);

    q.Close();
    q.WhereList.Clear();
    // In a literal, QuotedSqlStr has to double the inner quotes, so the whole text is compared as
    // one name. Were the "or 1=1" read as SQL, both rows would come back.
    q.WhereList.Add("NOME = " + core::QuotedSqlStr("D'AVILA' or 1=1 or NOME='"));
    q.RebuildSQL();
    q.Open();
    EXPECT_TRUE(q.IsEmpty()) << "a quoted value cannot change the condition";
}

TEST_F(TqvIBQueryDbTest, ParameterValuesSetBeforeARebuildAreKept) {
    TqvIBQuery q(&Connection->Database(), &Connection->Transaction());
    q.SelectList = "*";
    q.FromClause = "T_QV";
    q.WhereList.Add("ID = :ID");
    q.RebuildSQL();
    q.ParamByName("ID").SetAsInteger(2);
    q.OrderByClause = "ID";
    // The new order takes effect only after a second rebuild, which must carry over the 2 already
    // given to ID. A lost value would leave it null, and a comparison with null matches no row.
    q.RebuildSQL();
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("NOME").AsString(), "SILVA");
}
