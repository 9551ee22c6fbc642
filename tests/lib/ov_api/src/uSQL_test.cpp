/*
 * Checks the building of a select statement from separately set clauses. Setters only store their
 * parts; Build composes the text that SQL returns and then the change callback has been called.
 * Conditions live in a string list that the caller can share, and are each put in parentheses and
 * joined with "and".
 */
#include "ov_api/uSQL.h"

#include <gtest/gtest.h>

#include "rtl/StringList.h"

namespace {

using namespace core;

// Returned without building, so that each caller triggers Build itself.
std::shared_ptr<ISQLObj> Exemplo(int dialect) {
    auto sql = TSQL::Create(dialect);
    sql->SetMaxRows(10);
    sql->SetSkip(20);
    sql->SetFields("a, b");
    sql->SetFrom("t");
    sql->Where().Add("x = 1");
    sql->Where().Add("y is null");
    return sql;
}

TEST(uSQL, BuildsTheDocumentedStatement) {
    auto fb = Exemplo(0);
    fb->Build();
    EXPECT_EQ(fb->SQL(), "select first 10 skip 20 a, b\r\nfrom t\r\nwhere (x = 1) and (y is null)\r\n");
    // Dialect 1 writes the row limit as "top" and leaves the skip of 20 out of the text.
    auto top = Exemplo(1);
    top->Build();
    EXPECT_EQ(top->SQL(), "select top 10 a, b\r\nfrom t\r\nwhere (x = 1) and (y is null)\r\n");
}

TEST(uSQL, ClauseTable) {
    struct Case {
        int dialect, maxRows, skip;
        bool distinct;
        std::string fields, groupBy, having, orderBy, expected;
    };
    // A negative row limit means no limit, while 0 is a real limit and gives "first 0". A skip of
    // 0 and empty clauses are left out, but empty fields still leave "select " with its trailing
    // space.
    const Case cases[] = {
        {0, -1, 0, false, "*", "", "", "", "select *\r\nfrom t\r\n"},
        {0, 0, 0, false, "*", "", "", "", "select first 0 *\r\nfrom t\r\n"},
        {0, -5, 5, false, "a", "", "", "", "select skip 5 a\r\nfrom t\r\n"},
        {1, -1, 5, false, "a", "", "", "", "select a\r\nfrom t\r\n"},
        {0, -1, 0, false, "", "", "", "", "select \r\nfrom t\r\n"},
        {0, 3, 0, true, "a, count(*)", "a", "count(*) > 1", "2 desc",
         "select first 3 distinct a, count(*)\r\nfrom t\r\ngroup by a\r\nhaving count(*) > 1\r\norder by 2 desc\r\n"},
    };
    for (const auto& c : cases) {
        TSQL sql(c.dialect);
        sql.SetMaxRows(c.maxRows);
        sql.SetSkip(c.skip);
        sql.SetDistinct(c.distinct);
        sql.SetFields(c.fields);
        sql.SetFrom("t");
        sql.SetGroupBy(c.groupBy);
        sql.SetHaving(c.having);
        sql.SetOrderBy(c.orderBy);
        sql.Build();
        EXPECT_EQ(sql.SQL(), c.expected);
    }
}

TEST(uSQL, TextChangesOnlyOnBuildAndOnChangeIsCalled) {
    TSQL sql;
    EXPECT_EQ(sql.SQL(), "");
    EXPECT_EQ(sql.WhereText(), "");
    int calls = 0;
    ISQLObj* seen = nullptr;
    // The callback captures locals by reference, so they must live as long as builds can happen.
    sql.SetOnChange([&](ISQLObj& s) {
        ++calls;
        seen = &s;
    });
    sql.SetFields("a");
    sql.SetFrom("t");
    sql.Build();
    const std::string first = sql.SQL();
    sql.SetFrom("u");
    EXPECT_EQ(sql.SQL(), first);
    // One call after three setters and one Build: setters do not notify.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, &sql);
    sql.Build();
    EXPECT_EQ(sql.SQL(), "select a\r\nfrom u\r\n");
    EXPECT_EQ(calls, 2);
}

TEST(uSQL, ReplacedConditionListIsShared) {
    TSQL sql;
    auto list = std::make_shared<rtl::TStringList>();
    list->Add("a = 1");
    sql.SetWhere(list);
    list->Add("b = 2");  // not a copy: later changes are seen
    // The condition text is read from the list on request, without a Build.
    EXPECT_EQ(sql.WhereText(), "(a = 1) and (b = 2)");
    // Sharing works both ways: clearing through the statement empties the caller's list too.
    sql.Where().Clear();
    EXPECT_EQ(list->Count(), 0u);
}

}  // namespace
