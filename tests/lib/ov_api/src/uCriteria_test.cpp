/*
 * Checks the SQL text and the JSON form of query criteria. The factory R builds single
 * restrictions, which nest in and/or/not groups and are added to a criteria object together with
 * the sort orders, row limits and custom parameters; GetSQL, WhereText and OrderByText then turn
 * the tree into text. ToJSON writes the same tree with class names, and the factories rebuild it
 * from them. As the text goes into SQL, operators and typed values are checked, and these tests
 * fix which ones raise.
 */
#include "ov_api/uCriteria.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ov_api/uExceptions.h"
#include "rtl/DateTime.h"

namespace {

using namespace core;
using nlohmann::json;
using rtl::Variant;

const IRestricoesFactory& R = Restricoes();

// The time defaults to midnight, and a date at midnight renders without its time part when no
// field type is given.
Variant Date(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    return Variant::FromDate(rtl::EncodeDateTime(y, m, d, h, n, s, 0));
}

TEST(uCriteria, RestrictionTexts) {
    // Null turns = and <> into is NULL and is not NULL, while > keeps its form. An empty group
    // gives an empty text, and a Currency is shown in units: raw 123400 is 12.34, being scaled by
    // 10000.
    struct Case {
        TCriterionPtr criterion;
        std::string sql;
    };
    // Like adds a % at the end only when a text holds none: SILVA becomes 'SILVA%' while 10% stays
    // as it is. A field type overrides the value's own type, so the text 12 as ftInteger renders
    // bare and the number 12 as ftString renders quoted. A quote inside a text is doubled, and the
    // parameter given to Sql is not written into the text, where the ? stays.
    const Case cases[] = {
        {R.Eq("p.tipo", "V"), "(p.tipo = 'V')"},
        {R.Like("cli.anome", "SILVA"), "(cli.anome like 'SILVA%')"},
        {R.Like("p", "10%"), "(p like '10%')"},
        {R.Like("p", "%SILVA"), "(p like '%SILVA')"},
        {R.Like("p", 5), "(p like 5)"},
        {R.In("p.status", Variant::Array({"A", "B"})), "(p.status in ('A','B'))"},
        {R.In("p.id", 7), "(p.id in (7))"},
        {R.Eq("p", Variant::Null()), "(p is NULL)"},
        {R.Ne("p", Variant::Null()), "(p is not NULL)"},
        {R.Gt("p", Variant::Null()), "(p > NULL)"},
        {R.Gt("p.valor", 10), "(p.valor > 10)"},
        {R.Ge("a", 1), "(a >= 1)"},
        {R.Le("a", 1), "(a <= 1)"},
        {R.Lt("a", 1), "(a < 1)"},
        {R.Ne("a", 1), "(a <> 1)"},
        {R.Eq("ativo", true), "(ativo = 'T')"},
        {R.Eq("ativo", false), "(ativo = 'F')"},
        {R.Eq("v", 1234.5), "(v = 1234.5)"},
        {R.Eq("v", 1e-5), "(v = 1E-5)"},
        {R.Eq("v", rtl::Currency::FromRaw(123400)), "(v = 12.34)"},
        {R.Eq("nome", "D'AVILA"), "(nome = 'D''AVILA')"},
        {R.Eq("n", std::int64_t(5)), "(n = '5')"},  // a 64-bit integer renders as quoted text
        {R.Eq("d", Date(2024, 1, 2, 8, 30, 5)), "(d = '2024-01-02 08:30:05')"},
        {R.Eq("d", Date(2024, 1, 2, 8, 30, 5), ft::ftDate), "(d = '2024-01-02')"},
        {R.Eq("h", Date(2024, 1, 2, 8, 30, 5), ft::ftTime), "(h = '08:30:05')"},
        {R.Eq("n", "12", ft::ftInteger), "(n = 12)"},
        {R.Eq("s", 12, ft::ftString), "(s = '12')"},
        {R.Eq("u", "x", ft::ftUnknown), "(u = 'x')"},
        {R.Between("p.data", Date(2024, 1, 1), Date(2024, 1, 31)), "(p.data between '2024-01-01' and '2024-01-31')"},
        {R.Between("p.data", Date(2024, 1, 1, 8), Date(2024, 1, 31, 18), ft::ftDateTime),
         "(p.data between '2024-01-01 08:00:00' and '2024-01-31 18:00:00')"},
        {R.Between("v", 1, 2), "(v between 1 and 2)"},
        {R.IsNull("x"), "(x is null)"},
        {R.IsNotNull("x"), "(x is not null)"},
        {R.EqProperty("a.id", "b.id"), "(a.id = b.id)"},
        {R.OpProperty("a", ">=", "b"), "(a >= b)"},
        {R.Op("a", "<>", 3), "(a <> 3)"},
        {R.And(R.Eq("a", 1), R.Eq("b", 2)), "((a = 1) and (b = 2))"},
        {R.Or(R.Eq("a", 1), R.Eq("b", 2)), "((a = 1) or (b = 2))"},
        {R.Not(R.Eq("a", 1)), "not (a = 1)"},
        {R.Sql("p.id = ?", 5), "p.id = ?"},
        {R.Disjunction()->Add(R.Eq("a", 1))->Add(R.Eq("b", 2)), "((a = 1) or (b = 2))"},
        {R.Conjunction()->Add(R.Eq("a", 1))->Add(R.Eq("b", 2))->Add(R.IsNull("c")),
         "((a = 1) and (b = 2) and (c is null))"},
        {R.Conjunction(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.criterion->GetSQL(), c.sql);
}

TEST(uCriteria, ValuesThatDoNotConvertRaise) {
    // The whole text must convert to the field type, so what follows the 1 cannot reach the SQL.
    EXPECT_THROW(R.Eq("n", "1 or 1=1", ft::ftInteger)->GetSQL(), rtl::Exception);
    EXPECT_THROW(R.Eq("v", "abc", ft::ftFloat)->GetSQL(), rtl::Exception);
    EXPECT_THROW(R.Eq("b", "talvez", ft::ftBoolean)->GetSQL(), rtl::Exception);
}

TEST(uCriteria, UnsupportedOperators) {
    // Operators are matched exactly: a leading space is enough for refusal, and like is refused
    // here although Like writes it. The error comes from Op itself, before any SQL text is asked
    // for.
    for (const char* oper : {"!=", " =", "like", "", "= 1 or 1"}) {
        try {
            R.Op("a", oper, 1);
            FAIL() << oper;
        } catch (const EArgumentoInvalido& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Operador não suportado: ") + oper);
        }
        EXPECT_THROW(R.OpProperty("a", oper, "b"), EArgumentoInvalido);
    }
}

TEST(uCriteria, CriteriaTexts) {
    auto c = CriteriaFactory().NewCriteria();
    EXPECT_EQ(c->WhereText(), "");
    EXPECT_EQ(c->OrderByText(), "");
    EXPECT_EQ(c->GetMaxRes(), -1);
    EXPECT_EQ(c->GetSkipCount(), 0);
    c->Add(R.Eq("p.tipo", "V"))->Add(R.Like("cli.anome", "SILVA"));
    // The direction is appended once, after the whole text given: "p.data, p.id" with Desc becomes
    // "p.data, p.id desc", where SQL applies desc to p.id alone.
    c->AddOrder(Ordens().Asc("p.numero"))->AddOrder(Ordens().Desc("p.data, p.id"));
    EXPECT_EQ(c->WhereText(), "(p.tipo = 'V') and (cli.anome like 'SILVA%')");
    EXPECT_EQ(c->OrderByText(), "p.numero asc, p.data, p.id desc");
    c->SetMaxRes(50);
    c->SetSkipCount(10);
    c->SetCustomParams("x=1");
    // Clear empties the restrictions and orders only; limits, skip count and custom parameters
    // stay, so an object used again still carries them.
    c->Clear();
    EXPECT_EQ(c->WhereText(), "");
    EXPECT_EQ(c->OrderByText(), "");
    EXPECT_EQ(c->GetMaxRes(), 50);
    EXPECT_EQ(c->GetSkipCount(), 10);
    EXPECT_EQ(c->GetCustomParams(), "x=1");
    EXPECT_EQ(Ordens().Asc("a")->Desc()->GetText(), "a desc");
    EXPECT_EQ(R.Asc("b")->GetText(), "b asc");
}

TEST(uCriteria, EmptyMemberAndSkipEmpty) {
    auto c = CriteriaFactory().NewCriteria();
    c->Add(R.Conjunction())->Add(R.Eq("a", 1));
    // WhereText joins the members with " and " even when one is empty, so the empty group leaves
    // the joiner in front; WhereTextSkipEmpty leaves such members out before joining.
    EXPECT_EQ(c->WhereText(), " and (a = 1)");
    EXPECT_EQ(c->WhereTextSkipEmpty(), "(a = 1)");
}

TEST(uCriteria, AbsentCriterionIsRefused) {
    auto c = CriteriaFactory().NewCriteria();
    try {
        c->Add(nullptr);
        FAIL();
    } catch (const EArgumentoInvalido& e) {
        EXPECT_STREQ(e.what(), "Criterion é requerido");
    }
    EXPECT_THROW(R.Conjunction()->Add(nullptr), EArgumentoInvalido);
}

// ---- JSON form

json ToJson(const std::shared_ptr<IJSONSerializable>& obj) {
    json j = json::object();
    obj->ToJSON(j);
    return j;
}

TEST(uCriteria, JsonOfASimpleExpression) {
    const json j = ToJson(R.Eq("p.id", 1));
    EXPECT_EQ(j["ClassName"], "TSimpleExpression");
    EXPECT_EQ(j["PropName"], "p.id");
    EXPECT_EQ(j["Oper"], "=");
    EXPECT_EQ(j["Value"]["DataType"], 32);
    EXPECT_EQ(j["Value"]["Value"], "AwABAAAA");  // 03 00 01 00 00 00: the integer 1
    EXPECT_FALSE(j["Value"].contains("ClassName"));
}

TEST(uCriteria, JsonValueBase64BreaksLinesAt76) {
    // Base64 of 100 or more bytes takes at least 136 characters, so the value must contain a line
    // break, and reading has to skip that break to restore the text.
    const std::string longText(100, 'x');
    const json j = ToJson(R.Eq("obs", longText));
    const std::string value = j["Value"]["Value"];
    ASSERT_EQ(value.find("\r\n"), 76u);
    auto back = TCriterionFactory::CreateCriterion(j);
    EXPECT_EQ(back->GetSQL(), "(obs = '" + longText + "')");
}

TEST(uCriteria, JsonNullAndUnassignedValues) {
    const json j = ToJson(R.Eq("p", Variant::Null()));
    EXPECT_EQ(j["Value"]["Value"], "");
    EXPECT_EQ(TCriterionFactory::CreateCriterion(j)->GetSQL(), "(p is NULL)");
    EXPECT_THROW(ToJson(R.Eq("p", Variant())), rtl::Exception);
}

TEST(uCriteria, JsonRoundTripOfAWholeCriteria) {
    auto c = CriteriaFactory().NewCriteria();
    // Nested groups, mixed value types and an empty group are included, so the comparison of
    // WhereText also shows that empty members survive the trip.
    c->Add(R.Eq("p.tipo", "V"))
        ->Add(R.Between("p.data", Date(2024, 1, 1), Date(2024, 1, 31)))
        ->Add(R.In("p.status", Variant::Array({"A", "B", 3})))
        ->Add(R.Or(R.IsNull("a"), R.IsNotNull("b")))
        ->Add(R.Not(R.GtProperty("x", "y")))
        ->Add(R.Sql("exists (select 1 from t)", Variant::Array({1, "z"})))
        ->Add(R.Disjunction()->Add(R.Eq("ativo", true))->Add(R.Eq("v", 2.5)))
        ->Add(R.Conjunction());
    c->AddOrder(Ordens().Asc("a"))->AddOrder(Ordens().Desc("b"));
    c->SetMaxRes(20);
    c->SetSkipCount(40);
    c->SetCustomParams("{\"k\":1}");
    const json j = ToJson(c);
    EXPECT_EQ(j["ClassName"], "TCriteria");
    EXPECT_EQ(j["OrdList"][1]["ClassName"], "TOrder");
    EXPECT_EQ(j["OrdList"][1]["Asc"], false);
    // The JSON text itself travels and is read back.
    auto back = CriteriaFactory().NewCriteria(json::parse(j.dump()));
    EXPECT_EQ(back->WhereText(), c->WhereText());
    EXPECT_EQ(back->OrderByText(), "a asc, b desc");
    EXPECT_EQ(back->GetMaxRes(), 20);
    EXPECT_EQ(back->GetSkipCount(), 40);
    EXPECT_EQ(back->GetCustomParams(), "{\"k\":1}");
    // Catches what the SQL text does not show, such as the parameters of Sql.
    EXPECT_EQ(ToJson(back), j);
}

TEST(uCriteria, JsonMissingListsReadAsEmpty) {
    auto c = CriteriaFactory().NewCriteria(json{{"ClassName", "TCriteria"}});
    EXPECT_EQ(c->WhereText(), "");
    EXPECT_EQ(c->GetMaxRes(), -1);
    auto in = TCriterionFactory::CreateCriterion(json{{"ClassName", "TInExpression"}, {"PropName", "p"}});
    EXPECT_EQ(in->GetSQL(), "(p in ())");
}

TEST(uCriteria, JsonReadingRefusesWhatItCannotTrust) {
    try {
        TCriterionFactory::CreateCriterion(json{{"ClassName", "TFoo"}});
        FAIL();
    } catch (const EClassNotFound& e) {
        EXPECT_STREQ(e.what(), "Class TFoo not found");
    }
    // Registered, but not a criterion.
    EXPECT_THROW(TCriterionFactory::CreateCriterion(json{{"ClassName", "TCriteria"}}), EClassNotFound);
    // Operators end up in SQL text: only the known ones are read back.
    json j = ToJson(R.Eq("a", 1));
    // The operator is edited in the JSON because Op would refuse to build it; reading repeats the
    // check.
    j["Oper"] = "= 1 or 1 =";
    EXPECT_THROW(TCriterionFactory::CreateCriterion(j), EArgumentoInvalido);
    json l = ToJson(R.And(R.Eq("a", 1), R.Eq("b", 2)));
    l["Oper"] = "or 1=1 or";
    EXPECT_THROW(TCriterionFactory::CreateCriterion(l), EArgumentoInvalido);
    // Wrong types and bad Base64.
    EXPECT_THROW(TCriterionFactory::CreateCriterion(json{{"ClassName", "TNullExpression"}, {"PropName", 5}}),
                 EArgumentoInvalido);
    json v = ToJson(R.Eq("a", 1));
    v["Value"]["Value"] = "@@@@";
    EXPECT_THROW(TCriterionFactory::CreateCriterion(v), EArgumentoInvalido);
    EXPECT_THROW(TCriterionFactory::CreateCriterion(json::array()), EArgumentoInvalido);
}

TEST(uCriteria, DeeplyNestedJsonIsRefusedNotACrash) {
    json inner = ToJson(R.Eq("a", 1));
    // Each turn wraps the tree in one more TNotExpression. Reading is nested as deep as the data,
    // so a depth limit raises before the stack runs out; the tests place it above 50 wrappers and
    // at most at 1000.
    for (int i = 0; i < 1000; ++i) inner = json{{"ClassName", "TNotExpression"}, {"Criterion", inner}};
    EXPECT_THROW(TCriterionFactory::CreateCriterion(inner), EArgumentoInvalido);
    json ok = ToJson(R.Eq("a", 1));
    for (int i = 0; i < 50; ++i) ok = json{{"ClassName", "TNotExpression"}, {"Criterion", ok}};
    EXPECT_NO_THROW(TCriterionFactory::CreateCriterion(ok));
}

}  // namespace
