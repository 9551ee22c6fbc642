#include "forms/CustomEditRules.h"

#include <gtest/gtest.h>

#include "rtl/CodePage.h"

namespace {

using forms::TqvEditRules;
using forms::TqvEditSettings;

TqvEditSettings Settings(forms::TEditType style, int places = 0, bool symbol = true) {
    TqvEditSettings s;
    s.editStyle = style;
    s.decimalPlaces = places;
    s.displaySymbol = symbol;
    return s;
}

TEST(TqvEditRules, ParseNumberReadsEveryDisplayForm) {
    struct Case {
        const char* text;
        forms::TEditType style;
        long double value;
    } cases[] = {
        {"R$ 1.234,56", forms::esCurrency, 1234.56L},
        {"-R$ 1,00", forms::esCurrency, -1.0L},
        {"15,00%", forms::esPercentage, 15.0L},
        {"12,5", forms::esInteger, 12},
        {"1,2,3", forms::esFloat, 1.2L},
        {"(15)", forms::esInteger, -15},
        {"1-5", forms::esInteger, -15},
        {"(15", forms::esInteger, 15},
        {"", forms::esFloat, 0},
        {"-", forms::esFloat, 0},
        {"abc", forms::esFloat, 0},
        {",", forms::esFloat, 0},
        {"000042", forms::esInteger, 42},
        {"  7 ", forms::esFloat, 7},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(static_cast<double>(TqvEditRules::ParseNumber(c.text, c.style)), static_cast<double>(c.value), 1e-9)
            << c.text;
}

TEST(TqvEditRules, TypedAccessors) {
    EXPECT_NEAR(static_cast<double>(TqvEditRules::AsFloat("15,00%", forms::esPercentage)), 0.15, 1e-12);
    EXPECT_EQ(TqvEditRules::AsInteger("-2,9", forms::esFloat), -2);
    EXPECT_EQ(TqvEditRules::AsInteger("2,9", forms::esFloat), 2);
    EXPECT_TRUE(TqvEditRules::IsEmpty("   "));
    EXPECT_FALSE(TqvEditRules::IsEmpty(" 0 "));
    EXPECT_EQ(TqvEditRules::FloatText(2.5, 2), "2,5");
    EXPECT_EQ(TqvEditRules::FloatText(1.999, 2), "2");
    EXPECT_EQ(TqvEditRules::FloatText(1234567.125, 2), "1234567,13");
    EXPECT_EQ(TqvEditRules::FloatText(2.5, 0), "3");
}

TEST(TqvEditRules, EditAndDisplayForms) {
    struct Case {
        const char* text;
        TqvEditSettings settings;
        const char* edit;
        const char* display;
    } cases[] = {
        {"", Settings(forms::esInteger), "0", "0"},
        {"", Settings(forms::esFloat, 2), "0", "0"},
        {"", Settings(forms::esCurrency, 2), "0,00", "R$ 0,00"},
        {"", Settings(forms::esPercentage, 2), "0,00", "0,00%"},
        {"42", Settings(forms::esInteger, 6), "42", "000042"},
        {"000042", Settings(forms::esInteger, 6), "42", "000042"},
        {"1234,5", Settings(forms::esCurrency, 2, false), "1234,50", "1.234,50"},
        {"1234,5", Settings(forms::esCurrency, 2, true), "1234,50", "R$ 1.234,50"},
        {"-1234,5", Settings(forms::esCurrency, 2, true), "-1234,50", "-R$ 1.234,50"},
        {"15,00%", Settings(forms::esPercentage, 2, true), "15,00", "15,00%"},
        {"15", Settings(forms::esPercentage, 1, false), "15,0", "15,0"},
        {"2,5", Settings(forms::esFloat, 2), "2,5", "2,5"},
        {"1234567,891", Settings(forms::esFloat, 2), "1234567,891", "1234567,89"},
        {"abc", Settings(forms::esGeneral), "abc", "abc"},
        {"789123", Settings(forms::esBarCode), "789123", "789123"},
        {"1/3/2024", Settings(forms::esDateTime), "1/3/2024", "01/03/2024"},
        {"31/02", Settings(forms::esDateTime), "31/02", "31/02"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TqvEditRules::EditText(c.text, c.settings), c.edit) << c.text;
        EXPECT_EQ(TqvEditRules::DisplayText(c.text, c.settings), c.display) << c.text;
    }
    TqvEditSettings dmy = Settings(forms::esDateTime);
    dmy.dateFormat = "d/M/yyyy";
    EXPECT_EQ(TqvEditRules::DisplayText("01/03/2024", dmy), "1/3/2024");
}

struct KeyCase {
    const char* name;
    TqvEditSettings settings;
    const char* text;
    int selStart;
    int selLength;
    char32_t key;
    char32_t expected;
};

class FilterKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(FilterKeyTest, LetsThroughOnlyWhatFits) {
    const KeyCase& c = GetParam();
    auto r = TqvEditRules::FilterKey(c.key, rtl::Utf8ToU32(c.text), c.selStart, c.selLength, c.settings);
    EXPECT_EQ(r.key, c.expected) << c.name;
}

TqvEditSettings General(unsigned options, const char* accept = "") {
    TqvEditSettings s;
    s.options = options;
    s.acceptChars = accept;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Table, FilterKeyTest,
    ::testing::Values(
        KeyCase{"float: full stop types a comma", Settings(forms::esFloat, 2), "12", 2, 0, U'.', U','},
        KeyCase{"float: digit", Settings(forms::esFloat, 2), "12", 2, 0, U'5', U'5'},
        // Kept as typed, as pasted: leaving the box refuses "12a" in words
        // (TextError); dropped, "1a2" showed 12.
        KeyCase{"float: letter kept", Settings(forms::esFloat, 2), "12", 2, 0, U'a', U'a'},
        KeyCase{"float: letter after the comma kept", Settings(forms::esFloat, 2), "12,5", 4, 0, U'x', U'x'},
        KeyCase{"float: blank kept", Settings(forms::esFloat, 2), "12", 2, 0, U' ', U' '},
        KeyCase{"float: control key types nothing", Settings(forms::esFloat, 2), "12", 2, 0, 2, 0},
        KeyCase{"float: escape types nothing", Settings(forms::esFloat, 2), "12", 2, 0, 27, 0},
        // Kept as typed: leaving the box refuses it in words (TextError), as pasted.
        KeyCase{"float: third decimal kept", Settings(forms::esFloat, 2), "12,50", 5, 0, U'3', U'3'},
        KeyCase{"float: minus kept", Settings(forms::esFloat, 2), "", 0, 0, U'-', U'-'},
        KeyCase{"float: digit before the comma", Settings(forms::esFloat, 2), "12,50", 0, 0, U'3', U'3'},
        KeyCase{"float: replacing a selected decimal", Settings(forms::esFloat, 2), "12,50", 4, 1, U'7', U'7'},
        KeyCase{"float: backspace always", Settings(forms::esFloat, 2), "12,50", 5, 0, 8, 8},
        KeyCase{"float: second comma refused", Settings(forms::esFloat, 2), "12,50", 2, 0, U',', 0},
        KeyCase{"float: enter discarded", Settings(forms::esFloat, 2), "1", 1, 0, 13, 0},
        KeyCase{"float: paste discarded", Settings(forms::esFloat, 2), "1", 1, 0, 22, 0},
        KeyCase{"integer: minus", Settings(forms::esInteger), "", 0, 0, U'-', U'-'},
        KeyCase{"integer: parentheses", Settings(forms::esInteger), "", 0, 0, U'(', U'('},
        // A whole-number box keeps a separator and a letter, for leaving it
        // to refuse "1,5" and "1a" in words.
        KeyCase{"integer: comma kept", Settings(forms::esInteger), "1", 1, 0, U',', U','},
        KeyCase{"integer: full stop kept", Settings(forms::esInteger), "1", 1, 0, U'.', U'.'},
        KeyCase{"integer: letter kept", Settings(forms::esInteger), "1", 1, 0, U'a', U'a'},
        KeyCase{"integer: control key types nothing", Settings(forms::esInteger), "1", 1, 0, 24, 0},
        KeyCase{"currency: R", Settings(forms::esCurrency, 2), "", 0, 0, U'R', U'R'},
        KeyCase{"currency: $ kept", Settings(forms::esCurrency, 2), "R", 1, 0, U'$', U'$'},
        KeyCase{"percentage: %", Settings(forms::esPercentage, 2), "15", 2, 0, U'%', U'%'},
        KeyCase{"barcode: digit", Settings(forms::esBarCode), "789", 3, 0, U'1', U'1'},
        KeyCase{"barcode: enter discarded", Settings(forms::esBarCode), "789", 3, 0, 13, 0},
        KeyCase{"barcode: letter refused", Settings(forms::esBarCode), "789", 3, 0, U'X', 0},
        KeyCase{"date: digit", Settings(forms::esDateTime), "1", 1, 0, U'5', U'5'},
        KeyCase{"date: separator", Settings(forms::esDateTime), "1", 1, 0, U'/', U'/'},
        KeyCase{"date: time separator", Settings(forms::esDateTime), "1", 1, 0, U':', U':'},
        KeyCase{"date: letter refused", Settings(forms::esDateTime), "1", 1, 0, U'a', 0},
        KeyCase{"date: control keys pass", Settings(forms::esDateTime), "1", 1, 0, 22, 22},
        KeyCase{"general: all by default", General(forms::foAlpha | forms::foNumeric | forms::foChar), "", 0, 0, U'#',
                U'#'},
        KeyCase{"general: no digits", General(forms::foAlpha | forms::foChar), "", 0, 0, U'7', 0},
        KeyCase{"general: no letters", General(forms::foNumeric | forms::foChar), "", 0, 0, U'ç', 0},
        KeyCase{"general: blank is a letter", General(forms::foNumeric | forms::foChar), "", 0, 0, U' ', 0},
        KeyCase{"general: no other characters", General(forms::foAlpha | forms::foNumeric), "", 0, 0, U'-', 0},
        KeyCase{"general: control keys pass", General(forms::foAlpha | forms::foNumeric), "", 0, 0, 8, 8},
        KeyCase{"general: accepted characters", General(forms::foNumeric, "-/"), "", 0, 0, U'-', U'-'},
        KeyCase{"general: accented letter", General(forms::foAlpha), "", 0, 0, U'Ã', U'Ã'}),
    [](const ::testing::TestParamInfo<KeyCase>& caso) { return "case" + std::to_string(caso.index); });

TEST(TqvEditRules, ASecondDecimalSeparatorJumpsToTheDecimals) {
    auto r = TqvEditRules::FilterKey(U',', U"12,50", 1, 0, Settings(forms::esFloat, 2));
    EXPECT_EQ(r.key, 0u);
    EXPECT_TRUE(r.moveSelection);
    EXPECT_EQ(r.selStart, 3);
    EXPECT_EQ(r.selLength, 2);
    auto stop = TqvEditRules::FilterKey(U'.', U"1,5", 0, 0, Settings(forms::esCurrency, 2));
    EXPECT_TRUE(stop.moveSelection);
    EXPECT_EQ(stop.selStart, 2);
    EXPECT_EQ(stop.selLength, 1);
}

// Types the text key by key at the end of an empty money box (two
// decimals), as the control applies the filter's answers.
std::string Digitado(const char* teclas, int casas = 2) {
    const TqvEditSettings s = Settings(forms::esCurrency, casas, false);
    std::u32string texto;
    bool virgulaDoPonto = false;
    bool pontoDaVirgula = false;
    for (char32_t k : rtl::Utf8ToU32(teclas)) {
        const int n = static_cast<int>(texto.size());
        auto r = TqvEditRules::FilterKey(k, texto, n, 0, s, virgulaDoPonto, pontoDaVirgula);
        pontoDaVirgula = false;
        if (r.replaceText) {
            texto = r.text;
            virgulaDoPonto = r.commaFromStop;
            pontoDaVirgula = r.stopFromComma;
            continue;
        }
        int inicio = n, tamanho = 0;
        if (r.moveSelection) inicio = r.selStart, tamanho = r.selLength;
        if (r.key == 0) continue;
        texto.replace(static_cast<std::size_t>(inicio), static_cast<std::size_t>(tamanho), 1, r.key);
        virgulaDoPonto = r.commaFromStop && texto.find(U',') != std::u32string::npos;
    }
    return rtl::U32ToUtf8(texto);
}

TEST(TqvEditRules, MoneyTypedWithThousandsSeparatorsKeepsItsValue) {
    struct Caso {
        const char* teclas;
        const char* texto;
        long double valor;
    } casos[] = {
        {"1.234,56", "1.234,56", 1234.56L},
        {"1234,56", "1234,56", 1234.56L},
        {"1234.56", "1234,56", 1234.56L},
        {"12,5", "12,5", 12.5L},
        {"1.234.567,89", "1.234.567,89", 1234567.89L},
        {"1.234.567.89", "1.234.567,89", 1234567.89L},
        {"1.5", "1,5", 1.5L},
        {"1.234", "1.234", 1234},
        // A fourth digit in a group of thousands is kept: the text reads as
        // pasted (1,2345), and leaving the box refuses its decimals in words.
        {"1.2345", "1.2345", 1.2345L},
        {"1500.5", "1500,5", 1500.5L},
        // A typed comma is the decimal one: the third decimal is kept, and
        // leaving the box refuses it in words; never 1,23 without a word.
        {"1,234", "1,234", 1.234L},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.teclas);
        const std::string texto = Digitado(c.teclas);
        EXPECT_EQ(texto, c.texto);
        EXPECT_EQ(TqvEditRules::NumberTextError(texto, forms::esCurrency), "");
        EXPECT_NEAR(static_cast<double>(TqvEditRules::ParseNumber(texto, forms::esCurrency)),
                    static_cast<double>(c.valor), 1e-9);
    }
    // "1.234" is one number in every box, typed as pasted: thousands in a box
    // of three or four decimals too; a fourth digit in a box of four makes
    // the full stop its comma ("12.5034", as a pasted one reads).
    EXPECT_EQ(Digitado("1.234", 3), "1.234");
    EXPECT_EQ(Digitado("12.503", 4), "12.503");
    EXPECT_EQ(Digitado("12.5034", 4), "12,5034");
    EXPECT_EQ(Digitado("12.50345", 4), "12,50345");
    EXPECT_EQ(Digitado("12.5034", 3), "12.5034");
    // What is kept past the box's decimals is refused in words on leaving.
    EXPECT_EQ(TqvEditRules::TextError("12,50345", Settings(forms::esCurrency, 4, false)),
              "'12,50345' tem mais de 4 casas decimais");
    EXPECT_EQ(TqvEditRules::TextError("1,234", Settings(forms::esCurrency, 2, false)),
              "'1,234' tem mais de 2 casas decimais");
    // After a comma typed as a full stop a separator that makes no
    // thousands goes in as typed, and the text reads as no number.
    EXPECT_EQ(Digitado("1.5."), "1,5.");
    EXPECT_NE(TqvEditRules::NumberTextError("1,5.", forms::esCurrency), "");
    EXPECT_EQ(Digitado("1234.567", 3), "1234,567");
    EXPECT_EQ(Digitado("1.234,5", 3), "1.234,5");
}

// A text typed or pasted that a number box cannot take as it is is refused
// in words, never read as another number; what it can take is not.
TEST(TqvEditRules, TextErrorRefusesWhatTheBoxCannotTake) {
    const struct {
        const char* texto;
        TqvEditSettings s;
        const char* erro;
    } casos[] = {
        {"12,3456", Settings(forms::esFloat, 2), "'12,3456' tem mais de 2 casas decimais"},
        {"12,3400", Settings(forms::esFloat, 2), ""},
        {"1.234,56", Settings(forms::esFloat, 2), ""},
        {"12,5034", Settings(forms::esFloat, 4), ""},
        {"2,5", Settings(forms::esInteger, 0), "'2,5' não é um número inteiro"},
        {"2.5", Settings(forms::esInteger, 0), "'2.5' não é um número inteiro"},
        {"1.234", Settings(forms::esInteger, 0), ""},
        {"abc", Settings(forms::esFloat, 2), "'abc' não é um número válido"},
        {"1a2", Settings(forms::esFloat, 2), "'1a2' não é um número válido"},
        {"1a2", Settings(forms::esInteger, 0), "'1a2' não é um número válido"},
        {"R$ 1a2", Settings(forms::esCurrency, 2), "'R$ 1a2' não é um número válido"},
        {"R$ 1.234,56", Settings(forms::esCurrency, 2), ""},
        {"(12,50)", Settings(forms::esCurrency, 2), ""},
        {"15%", Settings(forms::esPercentage, 2), ""},
        {"anything", Settings(forms::esGeneral, 0), ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(TqvEditRules::TextError(c.texto, c.s), c.erro);
    }
}

// The English form typed key by key ("1,234.56": a comma, then a full stop)
// is kept as typed from its full stop on, so that leaving the box refuses it
// in words as a pasted one is; it never becomes another number (the full
// stop jumping to the decimals made "1,56" of it). A separator after a comma
// typed as a full stop that makes no thousands is kept too, for leaving the
// box to refuse it in words (dropped, "1.5.7" showed 1,57).
TEST(TqvEditRules, TheEnglishFormTypedKeyByKeyIsKeptToBeRefusedInWords) {
    struct Caso {
        const char* teclas;
        const char* texto;
        bool refusado;
    } casos[] = {
        {"1,234.56", "1,234.56", true},  // every key kept, as pasted
        {"7,25.9", "7,25.9", true},     {"1,5.", "1,5.", true},   {"0,5.3,2", "0,5.3,2", true},
        {"1.5.7", "1,5.7", true},       {"1.5,7", "1,5,7", true}, {"1.234,56", "1.234,56", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.teclas);
        const std::string texto = Digitado(c.teclas);
        EXPECT_EQ(texto, c.texto);
        std::string erro = TqvEditRules::NumberTextError(texto, forms::esCurrency);
        if (erro.empty()) erro = TqvEditRules::TextError(texto, Settings(forms::esCurrency, 2, false));
        EXPECT_EQ(erro, c.refusado ? "'" + texto + "' não é um número válido" : "");
    }
    // A full stop before the comma still jumps to the decimals.
    auto r = TqvEditRules::FilterKey(U'.', U"12,50", 2, 0, Settings(forms::esCurrency, 2));
    EXPECT_TRUE(r.moveSelection);
    EXPECT_EQ(r.key, 0u);
}

TEST(TqvEditRules, FullStopsReadAsThousandsOrDecimalsOrAreRefusedInWords) {
    struct Caso {
        const char* texto;
        long double valor;
        bool valido;
    } casos[] = {
        {"1.234,56", 1234.56L, true}, {"1234.56", 1234.56L, true},
        {"12.5", 12.5L, true},        {"1.234.567,89", 1234567.89L, true},
        {"1.234", 1234, true},        {"R$ 1.234,56", 1234.56L, true},
        {"-1.234,5", -1234.5L, true}, {"1234.567", 1234.567L, true},
        {".5", 0.5L, true},           {"1,234.56", 0, false},
        {"1.23,4", 0, false},         {"1.2.3", 0, false},
        {"12.34.567", 0, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const std::string erro = TqvEditRules::NumberTextError(c.texto, forms::esFloat);
        if (c.valido) {
            EXPECT_EQ(erro, "");
            EXPECT_NEAR(static_cast<double>(TqvEditRules::ParseNumber(c.texto, forms::esFloat)),
                        static_cast<double>(c.valor), 1e-9);
        } else {
            EXPECT_EQ(erro, std::string("'") + c.texto + "' não é um número válido");
        }
    }
    // Integers and texts keep their reading.
    EXPECT_EQ(TqvEditRules::NumberTextError("1,234.56", forms::esInteger), "");
}

TEST(TqvEditRules, TextOnExit) {
    rtl::TDateTime march = rtl::EncodeDate(2024, 3, 20);
    TqvEditSettings date = Settings(forms::esDateTime);
    EXPECT_EQ(TqvEditRules::TextOnExit("15", date, march), "15/3");
    EXPECT_EQ(TqvEditRules::TextOnExit("15/4", date, march), "15/4");
    EXPECT_EQ(TqvEditRules::TextOnExit("", date, march), "");
    TqvEditSettings name = General(forms::kDefaultFilterOptions | forms::foCaptalizeFirst);
    EXPECT_EQ(TqvEditRules::TextOnExit("maria da silva", name, march), "Maria da Silva");
    EXPECT_EQ(TqvEditRules::TextOnExit("maria", General(forms::kDefaultFilterOptions), march), "maria");
}

}  // namespace
