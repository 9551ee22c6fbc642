#include "ov_api/uSqlLiteral.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ov_api/uExceptions.h"

namespace {

using namespace core;

TEST(uSqlLiteral, QuotedSqlStrDoublesQuotes) {
    EXPECT_EQ(QuotedSqlStr("SILVA"), "'SILVA'");
    EXPECT_EQ(QuotedSqlStr("D'AVILA"), "'D''AVILA'");
    EXPECT_EQ(QuotedSqlStr("'; delete from pedidos; --"), "'''; delete from pedidos; --'");
    EXPECT_EQ(QuotedSqlStr(""), "''");
    // Written in the plain forms the database holds, so a typographic
    // apostrophe is a quote doubled, never one that ends the literal.
    EXPECT_EQ(QuotedSqlStr("O\u2019BRIEN \u2014 \u201CX\u201D"), "'O''BRIEN - \"X\"'");
    EXPECT_EQ(QuotedSqlStr("X\u2019 or 1=1 --"), "'X'' or 1=1 --'");
    EXPECT_EQ(QuotedSqlStr("R\u20AC 5"), "'R\u20AC 5'");  // refused in words where it reaches the database
    EXPECT_EQ(QuotedSqlStr("ação"), "'ação'");
}

TEST(uSqlLiteral, SqlNumberChecksText) {
    const std::pair<const char*, const char*> good[] = {
        {"12", "12"}, {"-1.5", "-1.5"}, {" 3 ", "3"}, {"1E-5", "1E-5"}, {".5", ".5"}, {"+7", "+7"}, {"10.", "10."},
    };
    for (const auto& [in, out] : good) EXPECT_EQ(SqlNumber(std::string_view(in)), out) << in;
    for (const char* bad : {"", "1,5", "1;drop table x", "abc", "1e", "--1", "0x10", "1 2", "."})
        EXPECT_THROW(SqlNumber(std::string_view(bad)), EArgumentoInvalido) << bad;
}

TEST(uSqlLiteral, SqlNumberOfNumbers) {
    EXPECT_EQ(SqlNumber(std::int64_t(-42)), "-42");
    EXPECT_EQ(SqlNumber(1234.5), "1234.5");
    EXPECT_EQ(SqlNumber(0.1), "0.1");
    EXPECT_EQ(SqlNumber(1e-5), "1E-5");
    EXPECT_THROW(SqlNumber(std::nan("")), EArgumentoInvalido);
    EXPECT_THROW(SqlNumber(HUGE_VAL), EArgumentoInvalido);
}

}  // namespace
