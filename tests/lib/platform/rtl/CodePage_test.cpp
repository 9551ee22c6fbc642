/*
 * Converts text between UTF-8 and single-byte code pages and checks the result byte by byte, then
 * does the same for the UTF-8 helpers that count, cut, pad, change case, strip accents and
 * compare. Most tests walk a table of cases, with the UTF-8 side as literal text and the code page
 * side as hex escapes, so the source has to be compiled as UTF-8. Conversions are mostly checked
 * in both directions, because a wrong table entry can look right in one of them. Malformed input
 * is part of the contract: a stray byte is read as Windows-1252 by the conversions, while the
 * counting functions take it as one character.
 */
#include "rtl/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace rtl;

TEST(CodePage, Latin1RoundTrip) {
    // Every Latin-1 byte comes back unchanged through UTF-8.
    std::string all;
    // Zero is left out here and gets its own case among the Windows-1252 runs. The counter is an
    // int, converted to char only when appended.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = Latin1ToUtf8(all);
    EXPECT_TRUE(IsValidUtf8(utf8));
    // The 127 ASCII characters take one byte each and the 128 others two, so the text has 383
    // bytes but 255 characters.
    EXPECT_EQ(Utf8Length(utf8), 255u);
    EXPECT_EQ(Utf8ToLatin1(utf8), all);
    EXPECT_EQ(Latin1ToUtf8("a\xE7\xE3o"), "ação");
    EXPECT_EQ(Utf8ToLatin1("ação"), "a\xE7\xE3o");
}

TEST(CodePage, CharactersOutsideTheTargetBecomeTheReplacement) {
    // The euro sign takes three bytes in UTF-8 but gives a single replacement, as this is done per
    // character. Latin-1 has no euro, although Windows-1252 holds it at 0x80.
    EXPECT_EQ(Utf8ToLatin1("R€ 1"), "R? 1");
    EXPECT_EQ(Utf8ToLatin1("x\xE2\x80\x9Cy", '_'), "x_y");
    EXPECT_EQ(Utf8ToCp1252("日本"), "??");
    EXPECT_EQ(Utf8ToCp1252("😀a"), "?a");
}

// Towards the database every character goes in the plain form Latin-1 holds
// of it, or is named as one without any: never a "?".
TEST(CodePage, PlainLatin1FormsAndTheCharactersWithoutOne) {
    // The list in sem follows the order of first appearance and names a character once: in the
    // last case the euro occurs twice in the text but once in the list. Zero-width characters such
    // as U+200B vanish from the text without being listed.
    struct Caso {
        const char* nome;
        std::string texto;
        std::string latin1;  // ISO8859-1 bytes
        std::u32string sem;  // the characters without a plain form
    };
    const Caso casos[] = {
        {"latin-1 as it stands", "AÇÃO é ÿ ß ÷", "A\xC7\xC3O \xE9 \xFF \xDF \xF7", U""},
        {"apostrophes", "O\u2019BRIEN \u2018X\u2019 \u201AY\u201B 5\u2032 D\u02BCAVILA", "O'BRIEN 'X' 'Y' 5' D'AVILA",
         U""},
        {"double quotes", "\u201CA\u201D \u201EB\u201F 5\u2033", "\"A\" \"B\" 5\"", U""},
        {"dashes and minus", "A\u2014B\u2013C\u2010D\u2011E\u2012F\u2015G\u22121", "A-B-C-D-E-F-G-1", U""},
        {"blanks and joiners", "A\u2003B\u202FC\u3000D\u200BE\uFEFF", "A B C DE", U""},
        {"angle quotes and fraction slash", "\u2039A\u203A 1\u20442", "<A> 1/2", U""},
        {"letters of latin extended", "\u0160\u0161\u017D\u017E\u0178\u0131", "SsZzYi", U""},
        {"no plain form", "R\u20AC 5\u2122 \u20AC\U0001F600", "R 5 ", U"\u20AC\u2122\U0001F600"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        std::u32string sem;
        EXPECT_EQ(Utf8ToLatin1Plain(c.texto, sem), c.latin1);
        EXPECT_EQ(sem, c.sem);
        // A fresh list, so that entries left by the first call cannot pass for results of the
        // second.
        std::u32string sem2;
        // FormasLatin1 makes the same replacements but stays in UTF-8, so the expected bytes are
        // converted before comparing.
        EXPECT_EQ(FormasLatin1(c.texto, sem2), Latin1ToUtf8(c.latin1));
        EXPECT_EQ(sem2, c.sem);
        // A plain form never makes a text longer.
        EXPECT_LE(Utf8Length(Latin1ToUtf8(c.latin1)), Utf8Length(c.texto));
    }
}

// Long ASCII runs pass as they stand; characters, faults and missing
// characters before, between and after them convert as they do alone.
TEST(CodePage, Cp1252AroundAsciiRuns) {
    // The run has 47 bytes, which is not a multiple of 8, so the text after it starts off any
    // 8-byte boundary.
    const std::string ascii = "| PRODUTO DE TESTE NUMERO 1 | CORREDOR 7 | UN |";
    struct Case {
        std::string utf8, cp1252;
    };
    // Each text is also repeated and followed by "|" below, so a new case must not form a valid
    // character when joined with itself or with ASCII. The zero byte needs an explicit length,
    // because a plain literal would end at it.
    const Case cases[] = {
        {"", ""},
        {"ação", "a\xE7\xE3o"},
        {"€", "\x80"},
        {"\xE7", "\xE7"},  // a Latin-1 byte alone is read as itself
        {"\xC3", "\xC3"},  // cut at the end
        {"\x80", "\x80"},  // stray continuation
        {"日本", "??"},    // not in the code page
        {std::string("\0", 1), std::string("\0", 1)},
        {"\x7F", "\x7F"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
        EXPECT_EQ(Utf8ToCp1252(ascii + c.utf8), ascii + c.cp1252) << c.utf8;
        EXPECT_EQ(Utf8ToCp1252(c.utf8 + ascii), c.cp1252 + ascii) << c.utf8;
        // The doubled text in the middle puts two conversions side by side with no ASCII between
        // them, and the run after it shows that copying resumes at the right place.
        EXPECT_EQ(Utf8ToCp1252(ascii + c.utf8 + ascii + c.utf8 + c.utf8 + ascii),
                  ascii + c.cp1252 + ascii + c.cp1252 + c.cp1252 + ascii)
            << c.utf8;
    }
    EXPECT_EQ(Utf8ToCp1252("x日y", '_'), "x_y");
}

TEST(CodePage, Cp1252HighBlock) {
    struct Case {
        unsigned char byte;
        const char* utf8;
    };
    // From 0x80 to 0x9F Windows-1252 differs from Latin-1, and those entries need the table. The
    // last three lie outside that block and check that the rest still maps straight. The no-break
    // space is written as bytes because it would look like a blank.
    const Case cases[] = {
        {0x80, "€"}, {0x82, "‚"}, {0x83, "ƒ"}, {0x84, "„"}, {0x85, "…"},        {0x86, "†"}, {0x87, "‡"}, {0x88, "ˆ"},
        {0x89, "‰"}, {0x8A, "Š"}, {0x8B, "‹"}, {0x8C, "Œ"}, {0x8E, "Ž"},        {0x91, "‘"}, {0x92, "’"}, {0x93, "“"},
        {0x94, "”"}, {0x95, "•"}, {0x96, "–"}, {0x97, "—"}, {0x98, "˜"},        {0x99, "™"}, {0x9A, "š"}, {0x9B, "›"},
        {0x9C, "œ"}, {0x9E, "ž"}, {0x9F, "Ÿ"}, {0xE9, "é"}, {0xA0, "\xC2\xA0"}, {'A', "A"},
    };
    for (const auto& c : cases) {
        const std::string byte(1, static_cast<char>(c.byte));
        // The cast to int makes a failure print the byte's number instead of a raw character.
        EXPECT_EQ(Cp1252ToUtf8(byte), c.utf8) << int(c.byte);
        EXPECT_EQ(Utf8ToCp1252(c.utf8), byte) << int(c.byte);
    }
    // Bytes the code page leaves undefined survive a round trip.
    for (unsigned char b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(byte)), byte);
    }
}

TEST(CodePage, ValidityAndLenientReading) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    // The cut sequences are the beginnings of the euro sign (E2 82 AC) and of an emoji (F0 9F 98
    // 80). Both overlong forms spell "/", which must be the single byte 2F. ED A0 80 would be
    // U+D800, and F4 90 80 80 would be U+110000, one past the last code point.
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"ação €😀", true},
        {"\xE7", false},              // Latin-1 byte alone
        {"\xC3", false},              // cut at the end
        {"\xE2\x82", false},          // cut three-byte sequence
        {"\xF0\x9F\x98", false},      // cut four-byte sequence
        {"\x80", false},              // stray continuation
        {"\xC0\xAF", false},          // overlong
        {"\xE0\x80\xAF", false},      // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\xFF", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;

    // The same faults and characters anywhere within and after long ASCII runs.
    const Case inserts[] = {
        {"\xE7", false}, {"\x80", false}, {"\xC3", false}, {"\xF4\x90\x80\x80", false}, {"\xFF", false}, {"ç", true},
        {"€", true},     {"😀", true},     {"\x7F", true},
    };
    for (const auto& ins : inserts) {
        // Both ends are included, so the fault is tried at 71 places, from before the run to after
        // it. A check that skips ASCII in blocks thus meets it at every offset within a block of
        // up to 64 bytes.
        for (std::size_t at = 0; at <= 70; ++at) {
            std::string text(70, 'a');
            text.insert(at, ins.bytes);
            EXPECT_EQ(IsValidUtf8(text), ins.valid) << "at " << at << ": " << ins.bytes;
        }
        // Cut by the end after a long run.
        if (ins.bytes.size() > 1) {
            // Entries of one byte are skipped because their first byte is the whole entry, and
            // 0x7F alone would be valid.
            EXPECT_FALSE(IsValidUtf8(std::string(67, 'a') + ins.bytes.substr(0, 1)));
        }
    }

    EXPECT_EQ(ToUtf8Lenient("ação"), "ação");
    // E7, E3 and 80 are not valid UTF-8 here and are read as Windows-1252, which makes them ç, ã
    // and the euro sign.
    EXPECT_EQ(ToUtf8Lenient("a\xE7\xE3o \x80"), "ação €");
    // A lead byte cut off by the end becomes U+FFFD here, whereas Utf8ToCp1252 gives the same byte
    // back unchanged.
    EXPECT_EQ(Utf8ToU32("a\xC3"), std::u32string(U"a\uFFFD"));
    EXPECT_EQ(U32ToUtf8(U"ação€😀"), "ação€😀");
    // Stray bytes in text meant to be UTF-8 are read as Windows-1252.
    EXPECT_EQ(Utf8ToLatin1("caf\xE9"), "caf\xE9");
}

TEST(CodePage, CountsCharactersNotBytes) {
    EXPECT_EQ(Utf8Length("ação"), 4u);
    EXPECT_EQ(Utf8Length("€😀"), 2u);
    EXPECT_EQ(Utf8Length("\xE2\x82"), 2u);  // each malformed byte counts once

    struct Case {
        const char* s;
        std::size_t index, count;
        const char* want;
    };
    // Positions count characters from 1. An index of 0 is raised to 1 without shortening the
    // count, so two characters still come back. In the cut sequence each byte is a character of
    // its own, which makes 0x82 the second one.
    const Case cases[] = {
        {"ação", 1, 2, "aç"}, {"ação", 2, 2, "çã"},       {"ação", 0, 2, "aç"},  // index below 1 starts at 1
        {"ação", 4, 10, "o"}, {"ação", 5, 1, ""},         {"ação", 99, 1, ""},
        {"ação", 2, 0, ""},   {"\xE2\x82", 2, 5, "\x82"},  // never reads past the end of a cut sequence
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8Copy(c.s, c.index, c.count), c.want) << c.s << " " << c.index;

    EXPECT_EQ(Utf8Left("ação", 3), "açã");
    EXPECT_EQ(Utf8Right("ação", 2), "ão");
    EXPECT_EQ(Utf8Right("ação", 9), "ação");
}

TEST(CodePage, PaddingAndCutting) {
    // The width is in characters: the text has 4 characters in 6 bytes, so two blanks are added
    // where a byte count would add none.
    EXPECT_EQ(Utf8PadRight("ação", 6), "ação  ");
    EXPECT_EQ(Utf8PadLeft("ação", 6, U'0'), "00ação");
    EXPECT_EQ(Utf8PadRight("ação", 2), "aç");
    // With the last argument false, a text longer than the width is kept whole instead of being
    // cut.
    EXPECT_EQ(Utf8PadRight("ação", 2, U' ', false), "ação");
    // Padding on the left still cuts on the right: the first three characters remain, not the last
    // three.
    EXPECT_EQ(Utf8PadLeft("ação", 3), "açã");
    EXPECT_EQ(Utf8PadRight("x", 3, U'─'), "x──");
    EXPECT_EQ(Utf8Center("ab", 6, U'*'), "**ab**");
    // Three blanks have to be shared out, and the odd one goes to the right: one before, two
    // after.
    EXPECT_EQ(Utf8Center("ab", 5), " ab  ");
    EXPECT_EQ(Utf8Center("çãõ", 2), "çã");
    EXPECT_EQ(StringOfChar(U'=', 3), "===");
    EXPECT_EQ(StringOfChar(U'é', 2), "éé");
    EXPECT_EQ(StringOfChar(U'x', 0), "");
}

TEST(CodePage, CaseOfLatin1Letters) {
    struct Case {
        const char* lower;
        const char* upper;
    };
    // Each pair is used in both directions, so only letters whose capital maps back to the same
    // small letter belong here. The capitals of ÿ, š, œ and ž lie outside Latin-1 but within
    // Windows-1252.
    const Case cases[] = {
        {"ação", "AÇÃO"},
        {"àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþ", "ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖØÙÚÛÜÝÞ"},
        {"ÿšœž", "ŸŠŒŽ"},
        {"abc xyz 123", "ABC XYZ 123"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AnsiUpperCase(c.lower), c.upper);
        EXPECT_EQ(AnsiLowerCase(c.upper), c.lower);
    }
    // Not letters: unchanged.
    EXPECT_EQ(AnsiUpperCase("÷ß×µ€"), "÷ß×µ€");
    // In Latin-1 × is D7 and ÷ is F7, 0x20 apart like the letter pairs around them, so changing
    // case by that offset alone would turn one into the other.
    EXPECT_EQ(AnsiLowerCase("÷ß×µ€"), "÷ß×µ€");
    // Malformed bytes are kept as they are.
    EXPECT_EQ(AnsiUpperCase("a\xE7z"), "A\xE7Z");
}

TEST(CodePage, RemoveAccents) {
    EXPECT_EQ(RemoveAccents("ação é PÔR ÜBER ñ ÿ Š"), "acao e POR UBER n y S");
    EXPECT_EQ(RemoveAccents("ÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖØÙÚÛÜÝ"), "AAAAAACEEEEIIIINOOOOOOUUUUY");
    // Characters that are not a base letter with a mark stay as they are, even where a spelling in
    // two letters exists.
    EXPECT_EQ(RemoveAccents("Æß nº 5"), "Æß nº 5");
}

TEST(CodePage, Comparison) {
    // The field text is the result when case is ignored and str the result when it counts. Both
    // are compared exactly, so the functions must return -1, 0 or 1 and not just any number with
    // the right sign.
    struct Case {
        const char* a;
        const char* b;
        int text;
        int str;
    };
    // Base letters decide first, then accents, then case: "á" comes before "b", and "Élio" after
    // "elio" even when case is ignored. When only case differs, the small letter comes first, the
    // reverse of byte order.
    const Case cases[] =
        {
            {"abc", "ABC", 0, -1}, {"ação", "AÇÃO", 0, -1}, {"a", "b", -1, -1},
            {"A", "b", -1, -1},                         // dictionary order, not byte order
            {"b", "A", 1, 1},      {"a", "á", -1, -1},  // accents after the base letter
            {"á", "b", -1, -1},    {"Élio", "elio", 1, 1},  {"ab", "abc", -1, -1},
            {"", "", 0, 0},        {"", "a", -1, -1},       {"x", "x", 0, 0},
        };
    for (const auto& c : cases) {
        EXPECT_EQ(AnsiCompareText(c.a, c.b), c.text) << c.a << " vs " << c.b;
        // Swapping the operands must flip the sign, which a sort depends on.
        EXPECT_EQ(AnsiCompareText(c.b, c.a), -c.text) << c.b << " vs " << c.a;
        EXPECT_EQ(AnsiCompareStr(c.a, c.b), c.str) << c.a << " vs " << c.b;
        EXPECT_EQ(AnsiCompareStr(c.b, c.a), -c.str) << c.b << " vs " << c.a;
    }
    EXPECT_TRUE(AnsiSameText("São Paulo", "SÃO PAULO"));
    EXPECT_FALSE(AnsiSameText("Sao Paulo", "São Paulo"));
}

}  // namespace

namespace {

TEST(CodePage, ReceiptPrinterTablesGiveTheirBytes) {
    struct Case {
        const char* name;
        CodePage page;
        const char* utf8;
        std::string bytes;
    };
    // The pc851 row uses the Greek capital alpha, which looks like a Latin A but has its own byte,
    // A4. Half-width katakana lie at a fixed distance from their bytes: U+FF71 gives B1 and U+FF9F
    // gives DF.
    const Case cases[] = {
        {"pc860 c cedilla", CodePage::Cp860, "ç", "\x87"},
        {"pc860 Portuguese letters", CodePage::Cp860, "ãõÃÕÊÁàé", "\x84\x94\x8E\x99\x89\x86\x85\x82"},
        {"pc850 tildes", CodePage::Cp850, "ãÃõÕ", "\xC6\xC7\xE4\xE5"},
        {"pc437 has no a with tilde", CodePage::Cp437, "çã", "\x87?"},
        {"pc858 euro", CodePage::Cp858, "€", "\xD5"},
        {"pc863 French capitals", CodePage::Cp863, "ÇÂ", "\x80\x84"},
        {"pc865 o with stroke", CodePage::Cp865, "ø", "\x9B"},
        {"pc852 c with caron", CodePage::Cp852, "č", "\x9F"},
        {"pc857 dotless i", CodePage::Cp857, "ı", "\x8D"},
        {"pc866 Cyrillic", CodePage::Cp866, "Ж", "\x86"},
        {"pc737 Greek", CodePage::Cp737, "α", "\x98"},
        {"pc851 Greek", CodePage::Cp851, "Α", "\xA4"},
        {"pc864 Arabic digit", CodePage::Cp864, "٣", "\xB3"},
        {"iso8859-7 Greek", CodePage::Iso8859_7, "α", "\xE1"},
        {"katakana half-width", CodePage::Katakana, "ｱﾟ", "\xB1\xDF"},
        {"Windows-1252", CodePage::Cp1252, "ç€", "\xE7\x80"},
        {"UTF-8 as it stands", CodePage::Utf8, "ç", "\xC3\xA7"},
        {"ASCII only", CodePage::Ascii, "ação", "a??o"},
        {"ASCII and line ends pass everywhere", CodePage::Cp860, "A<b>\r\n", "A<b>\r\n"},
        {"a character outside the table", CodePage::Cp860, "漢", "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8ToCodePage(c.utf8, c.page), c.bytes);
    }
    EXPECT_EQ(Utf8ToCodePage("ã", CodePage::Cp437, '_'), "_");
}

TEST(CodePage, EveryDefinedByteOfATableComesBack) {
    // Utf8 and Ascii are left out because neither has a table for the upper 128 bytes.
    for (CodePage page :
         {CodePage::Cp437, CodePage::Cp737, CodePage::Cp850, CodePage::Cp851, CodePage::Cp852, CodePage::Cp857,
          CodePage::Cp858, CodePage::Cp860, CodePage::Cp863, CodePage::Cp864, CodePage::Cp865, CodePage::Cp866,
          CodePage::Cp1252, CodePage::Iso8859_7, CodePage::Katakana}) {
        SCOPED_TRACE(static_cast<int>(page));
        int definidos = 0;
        for (int b = 0x20; b < 0x100; ++b) {
            const std::string byte(1, static_cast<char>(b));
            const std::string utf8 = CodePageToUtf8(byte, page);
            // These three bytes are U+FFFD in UTF-8, which marks a byte without a character in the
            // page.
            if (utf8 == "\xEF\xBF\xBD") continue;  // left undefined
            ++definidos;
            // This also shows that no two bytes of a page decode to the same character, since one
            // of them would then come back as the other.
            EXPECT_EQ(Utf8ToCodePage(utf8, page), byte) << b;
        }
        // Without a lower bound a nearly empty table would pass, because undefined bytes are
        // skipped. The bound is the 96 codes from 0x20 to 0x7F plus 63 more.
        EXPECT_GE(definidos, 0x60 + 63);
    }
}

}  // namespace
