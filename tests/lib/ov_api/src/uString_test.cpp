#include "ov_api/uString.h"

#include <gtest/gtest.h>

#include "rtl/DateTime.h"
#include "rtl/StringList.h"

namespace {

using namespace core;

TEST(uString, Padding) {
    struct Case {
        std::string text;
        int width;
        char32_t c;
        std::string left, right;
    };
    const Case cases[] = {
        {"12345", 3, U'0', "345", "123"}, {"7", 3, U'0', "007", "700"},
        {"abc", 3, U'*', "abc", "abc"},   {"ação", 6, U'.', "..ação", "ação.."},  // characters, not bytes
        {"ação", 2, U' ', "ão", "aç"},    {"", 2, U'x', "xx", "xx"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TString::PadLeftChar(c.text, c.width, c.c), c.left) << c.text;
        EXPECT_EQ(TString::PadRightChar(c.text, c.width, c.c), c.right) << c.text;
    }
    EXPECT_EQ(TString::PadLeft("ab", 4), "  ab");
    EXPECT_EQ(TString::PadRight("ab", 4), "ab  ");
}

TEST(uString, RightReplicateFilter) {
    EXPECT_EQ(TString::Right("abcdef", 2), "ef");
    EXPECT_EQ(TString::Right("abc", 5), "abc");
    EXPECT_EQ(TString::Right("pão", 2), "ão");
    EXPECT_EQ(TString::Replicate("ab", 3), "ababab");
    EXPECT_EQ(TString::Replicate("ab", 0), "");
    EXPECT_EQ(TString::FilterChars("12.345-67", "0123456789", true), "1234567");
    EXPECT_EQ(TString::FilterChars("12.345-67", ".-", false), "1234567");
    EXPECT_EQ(TString::FilterChars("ação", "ç", false), "aão");
}

TEST(uString, CapitalisationAndAccents) {
    const std::pair<std::string, std::string> proper[] = {
        {"maria do carmo", "Maria do Carmo"},
        {"ANA.PAULA_SOUZA", "Ana.Paula_Souza"},
        {"JOSÉ DA SILVA-SANTOS", "José da Silva-Santos"},
        {"JOÃO DE ÁVILA", "João de Ávila"},
        {"3M do brasil", "3m do Brasil"},  // a digit takes the word start unchanged
    };
    for (const auto& [in, out] : proper) EXPECT_EQ(TString::ProperCase(in), out) << in;
    EXPECT_EQ(TString::CapitalizeWords("a/b c", "/"), "A/B c");
    EXPECT_EQ(TString::RemoveAccents("Ação Ñ"), "Acao  ");
    EXPECT_EQ(TString::RemoveAccents("ÁÂÃÀÄáâãàäÉÊÈËéêèëÍÎÌÏíîìïÓÔÕÒÖóôõòöÚÛÙÜúûùüÇçÝý"),
              "AAAAAaaaaaEEEEeeeeIIIIiiiiOOOOOoooooUUUUuuuuCcYy");
    EXPECT_EQ(TString::RemoveAccents("a€b"), "a b");
}

TEST(uString, Split) {
    struct Case {
        std::string pattern, text;
        TStringArray pieces;
    };
    const Case cases[] = {
        {",", "a,,b,", {"a", "", "b", ""}},
        {"[;|]", "x;y|z", {"x", "y", "z"}},
        {"\\s+", "um  dois   tres", {"um", "dois", "tres"}},
        {",", "sem separador", {"sem separador"}},
        {",", "", {""}},
    };
    for (const auto& c : cases) EXPECT_EQ(TString::Split(c.pattern, c.text), c.pieces) << c.text;
    EXPECT_THROW(TString::Split("(", "abc"), ERegExpr);
}

TEST(uString, CharInSetAndIndexOfString) {
    EXPECT_TRUE(CharInSet(U'b', "abc"));
    EXPECT_TRUE(CharInSet(U'ç', "aç"));
    EXPECT_FALSE(CharInSet(U'd', "abc"));
    const TStringArray items{"A", "b", "B"};
    EXPECT_EQ(IndexOfString(items, "B"), 2);
    EXPECT_EQ(IndexOfString(items, "a"), -1);
}

class uStringClock : public ::testing::Test {
protected:
    void SetUp() override {
        rtl::SetClock([] { return rtl::EncodeDate(2025, 6, 15); });
    }
    void TearDown() override { rtl::SetClock({}); }
};

TEST_F(uStringClock, DecodeDateTimeMask) {
    EXPECT_DOUBLE_EQ(DecodeDateTimeMask("2024-05-01T10:20:30,123", "yyyy-mm-ddThh:nn:ss,zzz"),
                     rtl::EncodeDateTime(2024, 5, 1, 10, 20, 30, 123));
    // A "." in the value under the mask's "," is skipped the same way.
    EXPECT_DOUBLE_EQ(DecodeDateTimeMask("2024-05-01T10:20:30.123Z", "yyyy-mm-ddThh:nn:ss,zzz"),
                     rtl::EncodeDateTime(2024, 5, 1, 10, 20, 30, 123));
    EXPECT_DOUBLE_EQ(DecodeDateTimeMask("2024-05-01", "yyyy-mm-dd"), rtl::EncodeDate(2024, 5, 1));
    EXPECT_DOUBLE_EQ(DecodeDateTimeMask("10:20:30,000", "hh:nn:ss,zzz"), rtl::EncodeTime(10, 20, 30, 0));
    // Two-digit years: with the window of 50 years every one lands in 2000-2099 in 2025.
    EXPECT_DOUBLE_EQ(DecodeDateTimeMask("24-05-01", "yy-mm-dd"), rtl::EncodeDate(2024, 5, 1));
    EXPECT_DOUBLE_EQ(DecodeDateTimeMask("99-01-31", "yy-mm-dd"), rtl::EncodeDate(2099, 1, 31));
    EXPECT_THROW(DecodeDateTimeMask("2024-02-30", "yyyy-mm-dd"), rtl::EConvertError);
    EXPECT_THROW(DecodeDateTimeMask("25:00:00,000", "hh:nn:ss,zzz"), rtl::EConvertError);
}

TEST(uString, StringBuilderEditing) {
    TStringBuilder sb("abcdefg");
    sb.DeleteRange(3, 5);
    EXPECT_EQ(sb.ToString(), "abfg");
    sb.DeleteRange(0, 2);  // nothing below 1
    EXPECT_EQ(sb.ToString(), "abfg");
    sb.Insert("XY", 3);
    EXPECT_EQ(sb.ToString(), "abXYfg");
    sb.Insert("<", 0);
    sb.Insert(">", 100);
    EXPECT_EQ(sb.ToString(), "<abXYfg>");
    sb.Delete(2, 2);
    EXPECT_EQ(sb.ToString(), "<XYfg>");
    sb.Delete(50, 1);
    EXPECT_EQ(sb.ToString(), "<XYfg>");
    EXPECT_EQ(sb.Substring(2, 3), "XYf");
    EXPECT_EQ(sb.Substring(5, 10), "g>");
    EXPECT_EQ(sb.Length(), 6);
    EXPECT_EQ(sb.IndexOf("Y"), 3);
    EXPECT_EQ(sb.IndexOf("zz"), 0);
    EXPECT_EQ(sb.IndexOf("g", 6), 0);
}

TEST(uString, StringBuilderCountsCharacters) {
    TStringBuilder sb("ação e pão");
    EXPECT_EQ(sb.Length(), 10);
    EXPECT_EQ(sb.IndexOf("pão"), 8);
    EXPECT_EQ(sb.IndexOf("ã", 4), 9);
    EXPECT_EQ(sb.Substring(2, 3), "ção");
    sb.Delete(1, 4);
    EXPECT_EQ(sb.ToString(), " e pão");
}

TEST(uString, StringBuilderAppends) {
    auto sb = TStringBuilder::Create();
    const rtl::TDateTime dia = rtl::EncodeDate(2024, 5, 1);
    sb->Append("x=").Append(1.5).Append(";").Append(std::int32_t(42)).Append(";").Append(std::int64_t(1) << 40);
    sb->Append(";").Append(rtl::Currency::FromRaw(12345000));
    EXPECT_EQ(sb->ToString(), "x=1,5;42;1099511627776;1234,5");
    auto d = TStringBuilder::Create();
    d->AppendDate(dia + rtl::EncodeTime(8, 5, 0, 0), true);
    d->AppendTime(rtl::EncodeTime(8, 5, 9, 0), true);
    d->AppendDateTime(dia, true);
    d->AppendDateTime(dia + rtl::EncodeTime(13, 0, 1, 0));
    EXPECT_EQ(d->ToString(), "01/05/2024\r\n08:05:09\r\n01/05/2024\r\n01/05/2024 13:00:01");
    auto l = TStringBuilder::Create("a");
    l->AppendLine("b").AppendLineIfNotEmpty("").AppendLineIfNotEmpty("c").AppendFormat("%d-%s", 7, "z");
    l->AppendLineFormat("[%5s]", "ab").Append("fim", false);
    EXPECT_EQ(l->ToString(), "ab\r\nc\r\n7-z[   ab]\r\nfim");
}

TEST(uString, ConjuntoStrings) {
    auto c = TConjuntoStrings::Create(',');
    EXPECT_EQ(c->AsText(true), "");
    EXPECT_EQ(c->Add("A"), 0);
    EXPECT_EQ(c->Add("B"), 1);
    EXPECT_EQ(c->AsText(true), "'A','B'");
    EXPECT_EQ(c->AsText(false), "A,B");
    c->Put(1, "D'AVILA");
    EXPECT_EQ(c->AsText(true), "'A','D''AVILA'");
    EXPECT_EQ(c->Get(1), "D'AVILA");
    EXPECT_THROW(c->Get(2), rtl::EStringListError);
    EXPECT_THROW(c->Put(-1, "x"), rtl::EStringListError);
    rtl::TStringList list;
    list.Add("C");
    list.Add("C");
    c->AddStrings(list);
    EXPECT_EQ(c->Count(), 4);
    c->Clear();
    EXPECT_EQ(c->Count(), 0);
    // A first item that is empty and unquoted gets no separator after it.
    c->Add("");
    c->Add("B");
    EXPECT_EQ(c->AsText(false), "B");
    EXPECT_EQ(c->AsText(true), "'','B'");
    auto semi = TConjuntoStrings::Create(';');
    semi->Add("1");
    semi->Add("2");
    EXPECT_EQ(semi->AsText(false), "1;2");
}

}  // namespace
