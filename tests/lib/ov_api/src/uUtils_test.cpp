#include "ov_api/uUtils.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ov_api/uExceptions.h"
#include "rtl/CodePage.h"
#include "rtl/DateTime.h"
#include "rtl/StrUtils.h"
#include "rtl/StringList.h"

namespace {

using namespace core;

// A dataset as the helpers see one: its state and the two navigation flags.
enum FakeState { dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields };
struct FakeDataSet {
    FakeState state = dsBrowse;
    bool bof = false, eof = false;
    FakeState State() const { return state; }
    bool Bof() const { return bof; }
    bool Eof() const { return eof; }
};

TEST(uUtils, DataSetState) {
    const std::pair<FakeState, bool> cases[] = {{dsInactive, false}, {dsBrowse, false}, {dsEdit, true},
                                                {dsInsert, true},    {dsSetKey, true},  {dsCalcFields, false}};
    for (const auto& [state, editing] : cases) {
        FakeDataSet ds;
        ds.state = state;
        EXPECT_EQ(IsDataSetEditing(ds), editing) << state;
        EXPECT_EQ(IsDataSetEditing(&ds), editing) << state;
    }
    FakeDataSet ds;
    EXPECT_FALSE(IsDataSetEmpty(ds));
    ds.bof = true;
    EXPECT_FALSE(IsDataSetEmpty(ds));
    ds.eof = true;
    EXPECT_TRUE(IsDataSetEmpty(ds));
    EXPECT_FALSE(IsDataSetEditing(static_cast<const FakeDataSet*>(nullptr)));
}

TEST(uUtils, Characters) {
    for (char32_t c : {U' ', U'A', U'z', U'À', U'Ã', U'Ç', U'É', U'Ê', U'Í', U'Ó', U'Õ', U'Ú', U'à', U'ç', U'ú', U'ô'})
        EXPECT_TRUE(IsLetter(c)) << static_cast<unsigned>(c);
    for (char32_t c : {U'1', U'-', U'Ä', U'è', U'ñ', U'Ñ', U'ü', U'\t', U'€'})
        EXPECT_FALSE(IsLetter(c)) << static_cast<unsigned>(c);
    EXPECT_TRUE(IsDigit(U'0'));
    EXPECT_FALSE(IsDigit(U'a'));
    EXPECT_TRUE(IsLetterOrDigit(U'9'));
    EXPECT_TRUE(IsLetterOrDigit(U'ã'));
    EXPECT_FALSE(IsLetterOrDigit(U'/'));
    EXPECT_TRUE(IsControlChar(U'\r'));
    EXPECT_FALSE(IsControlChar(U' '));
    EXPECT_TRUE(IsCharInSet(U'-', "./-"));
}

TEST(uUtils, Texts) {
    EXPECT_EQ(StrFrom("abcdef", 3), "cdef");
    EXPECT_EQ(StrFrom("abc", 4), "");
    EXPECT_EQ(StrFrom("ação", 2), "ção");
    EXPECT_EQ(StrRight("abcdef", 2), "ef");
    EXPECT_EQ(StrRight("ab", 5), "ab");
    EXPECT_EQ(StrPadLeft("12345", 3), "345");
    EXPECT_EQ(StrPadRight("12345", 3), "123");
    EXPECT_EQ(StrPadLeft("7", 3), "  7");
    EXPECT_EQ(StrPadRightChar("7", 3, U'.'), "7..");
    EXPECT_EQ(StrPadLeftChar("7", 3, U'0'), "007");
    EXPECT_EQ(StrZero(42, 6), "000042");
    EXPECT_EQ(StrZero(-42, 6), "-000042");
    EXPECT_EQ(StrZero(1234567, 3), "1234567");
    EXPECT_EQ(OnlyDigits("12.345-678/0001"), "123456780001");
    EXPECT_EQ(FormatNumber(1234567.8, 2), "1.234.567,80");
    EXPECT_EQ(FormatNumber(-1234.5, 1), "-1.234,5");
    EXPECT_EQ(IncludeBackslash("/tmp"), "/tmp/");
    EXPECT_EQ(IncludeBackslash("/tmp/"), "/tmp/");
    EXPECT_EQ(IncludeBackslash("C:\\temp\\"), "C:\\temp\\");
    EXPECT_EQ(CapitalizeName("maria da silva-souza"), "Maria da Silva-Souza");
    EXPECT_EQ(CapitalizeName("d'avila"), "D'avila");
    EXPECT_EQ(CapitalizeName("JOÃO DO CARMO.ÉDSON DE_SÁ"), "João do Carmo.Édson De_sá");
}

std::vector<std::string> Wrap(const std::string& text, int width, bool collapse) {
    rtl::TStringList lines;
    WrapTextToLines(text, lines, width, collapse);
    return lines.Items();
}

TEST(uUtils, WrapTextToLines) {
    struct Case {
        std::string text;
        int width;
        bool collapse;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"abc def ghi", 5, false, {"abc  ", "def  ", "ghi"}},
        {"abcdefghij", 4, false, {"abcd", "efgh", "ij"}},  // a word longer than the width is cut hard
        {"aa bb cc dddddd", 12, false, {"aa  bb  cc  ", "dddddd"}},
        {"a b cccccc", 6, false, {"a  b  ", "cccccc"}},
        {"ab cdefgh", 5, false, {"ab   ", "cdefg", "h"}},  // widening starts again at the right end
        {"curto", 10, false, {"curto"}},
        {"", 10, false, {""}},
        {"  um   dois  ", 20, true, {"um dois"}},
        // A line break counts as a blank: words on adjacent lines stay apart.
        {"abc\r\ndef", 20, true, {"abc def"}},
        {"abc\ndef ghi", 7, true, {"abc    ", "def ghi"}},
        {"ção pão mão", 4, false, {"ção ", "pão ", "mão"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Wrap(c.text, c.width, c.collapse), c.lines) << c.text;
    EXPECT_TRUE(Wrap("abc", 0, true).empty());
    // Lines are appended to what the list holds.
    rtl::TStringList lines;
    lines.Add("antes");
    WrapTextToLines("x y", lines, 1, true);
    EXPECT_EQ(lines.Count(), 4u);
}

TEST(uUtils, TruncTo) {
    EXPECT_DOUBLE_EQ(static_cast<double>(TruncTo(10.4999, -2)), 10.49);
    EXPECT_DOUBLE_EQ(static_cast<double>(TruncTo(10.4999999, -2)), 10.5);
    EXPECT_DOUBLE_EQ(static_cast<double>(TruncTo(-2, 10.4999)), 10.49);  // both argument orders
    EXPECT_DOUBLE_EQ(static_cast<double>(TruncTo(-2, 3 * 0.3351)), 1.00);
    EXPECT_DOUBLE_EQ(static_cast<double>(TruncTo(-2, 3 * 0.335)), 1.00);
    EXPECT_DOUBLE_EQ(static_cast<double>(TruncTo(-2, 1.23)), 1.23);
    EXPECT_DOUBLE_EQ(static_cast<double>(TruncTo(-2, 0.07 * 100 / 100)), 0.07);
    // Negative values are the mirror of positive ones.
    EXPECT_DOUBLE_EQ(static_cast<double>(TruncTo(-2, -10.4999)), -10.49);
    EXPECT_DOUBLE_EQ(static_cast<double>(TruncTo(-2, -1.23)), -1.23);
}

TEST(uUtils, BitsAndVariants) {
    EXPECT_TRUE(IsBitSet(5, 0));
    EXPECT_FALSE(IsBitSet(5, 1));
    EXPECT_TRUE(IsBitSet(5, 2));
    EXPECT_TRUE(IsBitSet(0x80000000u, 31));
    EXPECT_FALSE(IsBitSet(0xFFFFFFFFu, 32));
    EXPECT_TRUE(NullIf(0, 0).IsNull());
    EXPECT_EQ(NullIf(1, 0), rtl::Variant(1));
    EXPECT_TRUE(NullIf("", "").IsNull());
    EXPECT_EQ(IfNull(rtl::Variant::Null(), 1), rtl::Variant(1));
    EXPECT_EQ(IfNull("x", 1), rtl::Variant("x"));
}

TEST(uUtils, JsonToVariant) {
    using nlohmann::json;
    EXPECT_TRUE(JsonToVariant(nullptr).IsNull());
    EXPECT_TRUE(JsonToVariant(json(nullptr)).IsNull());
    EXPECT_EQ(JsonToVariant(json(true)).Type(), rtl::VarType::Boolean);
    EXPECT_TRUE(JsonToVariant(json(true)).AsBoolean());
    EXPECT_EQ(JsonToVariant(json(1.5)).Type(), rtl::VarType::Double);
    EXPECT_EQ(JsonToVariant(json(42)).Type(), rtl::VarType::Int64);
    EXPECT_EQ(JsonToVariant(json(42)).AsInt64(), 42);
    EXPECT_EQ(JsonToVariant(json("texto")), rtl::Variant("texto"));
    const rtl::Variant date = JsonToVariant(json("2024-05-01"));
    EXPECT_EQ(date.Type(), rtl::VarType::Date);
    EXPECT_DOUBLE_EQ(date.AsDateTime(), rtl::EncodeDate(2024, 5, 1));
    // A trailing "Z" is UTC, given back in local time.
    const rtl::Variant dt = JsonToVariant(json("2024-05-01T10:20:30.123Z"));
    EXPECT_EQ(dt.Type(), rtl::VarType::Date);
    EXPECT_NEAR(dt.AsDateTime(), rtl::UtcToLocal(rtl::EncodeDateTime(2024, 5, 1, 10, 20, 30, 123)), 1e-9);
    const rtl::Variant t = JsonToVariant(json("T10:20:30.000Z"));
    EXPECT_EQ(t.Type(), rtl::VarType::Date);
    EXPECT_LT(t.AsDateTime(), 1.0);
    // Only a whole text is read as a date: text around a date stays text.
    for (const char* text : {"Pedido de 2024-05-01", "2024-05-01T10:20:30.123", "2024-05-01 ", "20240501"})
        EXPECT_EQ(JsonToVariant(json(text)), rtl::Variant(text)) << text;
    EXPECT_EQ(JsonToVariant(json::parse(R"({"a":1})")), rtl::Variant(R"({"a":1})"));
    EXPECT_EQ(JsonToVariant(json::parse("[1,2]")), rtl::Variant("[1,2]"));
}

TEST(uUtils, ValidarCodigoFatura) {
    const std::pair<const char*, bool> cases[] = {
        {"001-202405/A", true},  {"123-000000/I", true},  {"001-200001/B", true},  {"001-300012/D", true},
        {"001-202413/A", false}, {"001-199912/A", false}, {"001-202400/A", false}, {"001-202405/E", false},
        {"001-202405/a", false}, {"001-20240/A", false},  {"0012024051A", false},  {"", false},
        {"A01-202405/A", false},
    };
    for (const auto& [text, ok] : cases) EXPECT_EQ(ValidarCodigoFatura(text), ok) << text;
}

TEST(uUtils, ValidarNCM) {
    const std::pair<const char*, bool> cases[] = {
        {"12345678", true}, {"12345678-9", true}, {"12", true}, {"1234.56.78", false},
        {"1234567", false}, {"12345678-", false}, {"", false},  {"ab", false},
    };
    for (const auto& [text, ok] : cases) EXPECT_EQ(ValidarNCM(text), ok) << text;
}

TEST(uUtils, ProgramFolders) {
    const std::string saved = rtl::ProgramFileName();
    rtl::SetProgramFileName("/opt/brevanto/roderad");
    EXPECT_EQ(GetExeDir(), "/opt/brevanto/");
    rtl::SetProgramFileName(saved);
    const std::string temp = GetTempDir();
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.back(), '/');
}

class uUtilsDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        SetDesktopLauncher([this](const std::vector<std::string>& argv) {
            runs.push_back(argv);
            return started;
        });
    }
    void TearDown() override { SetDesktopLauncher({}); }
    std::vector<std::vector<std::string>> runs;
    bool started = true;
};

TEST_F(uUtilsDesktop, OpensOnlyWebAndMailAddressesAsOneArgument) {
    OpenURL("https://example.com/a b;rm -rf ~");
    OpenURL(" HTTP://example.com ");
    OpenMailTo("fulano@example.com?subject=Pedido 1");
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0], (std::vector<std::string>{"xdg-open", "https://example.com/a b;rm -rf ~"}));
    EXPECT_EQ(runs[1], (std::vector<std::string>{"xdg-open", "HTTP://example.com"}));
    EXPECT_EQ(runs[2], (std::vector<std::string>{"xdg-open", "mailto:fulano@example.com?subject=Pedido 1"}));
}

TEST_F(uUtilsDesktop, RefusesOtherAddresses) {
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "--help", "http://",
                                "ftp://example.com", "www.example.com", "http://x\ny", ""})
        EXPECT_THROW(OpenURL(address), EArgumentoInvalido) << address;
    EXPECT_THROW(OpenMailTo("a@b.com\r\nBcc: c@d.com"), EArgumentoInvalido);
    EXPECT_TRUE(runs.empty());
}

TEST_F(uUtilsDesktop, LauncherFailureIsReported) {
    started = false;
    EXPECT_THROW(OpenURL("https://example.com"), EOperationError);
}

TEST(uUtils, ScrambleText) {
    // The rotation counts are fixed for the life of the stored passwords.
    EXPECT_EQ(ScrambleText("A"), "(");
    EXPECT_EQ(ScrambleText(""), "");
    for (const char* text : {"Senha123", "ação", "abcdefghijklmnopqrstuvwxyz", "\x7f~ "}) {
        const std::string s = ScrambleText(text);
        EXPECT_NE(s, text);
        EXPECT_EQ(rtl::Utf8ToU32(s).size(), rtl::Utf8ToU32(text).size());
        EXPECT_EQ(UnscrambleText(s), text);
    }
    // Every Latin-1 character at every position comes back.
    std::u32string all;
    for (char32_t c = 1; c < 256; ++c) all.push_back(c);
    const std::string text = rtl::U32ToUtf8(all);
    EXPECT_EQ(UnscrambleText(ScrambleText(text)), text);
}

}  // namespace
