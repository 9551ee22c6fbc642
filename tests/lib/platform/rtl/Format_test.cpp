// Formatting and number conversions with the fixed Brazilian settings
// ("," decimal, "." thousands, "R$ ").
#include "rtl/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "rtl/Exceptions.h"

namespace rtl {
namespace {

// ---------------------------------------------------------------------------
// Format

struct FormatCase {
    // Expected text comes first and the call's result second, the order in which EXPECT_EQ takes
    // them. Swapping the two would still pass or fail alike, but the failure report would label
    // the values the wrong way round.
    std::string expected;
    // Filled while the case table is being built, so every conversion in a table runs before the
    // first comparison. A call that throws therefore ends the test before any row is checked.
    std::string actual;
};

// Width only pads and precision only cuts, so "%-40.40s" uses both to make a column of exactly 40
// characters. Counting characters matters for accented text: "ação" is 4 characters and gets 6
// blanks to reach 10, although it takes 6 bytes in UTF-8, and "%3.3s" keeps "Açã", which is 5
// bytes long.
TEST(Format, StringsWidthPrecisionAndCharacters) {
    const std::string fifty(50, 'x');
    const FormatCase cases[] = {
        {"abc", Format("%s", "abc")},
        {"   ab", Format("%5s", "ab")},
        {"ab   |", Format("%-5s|", "ab")},
        {std::string(40, 'x') + "|", Format("%-40.40s|", fifty)},
        {"curto" + std::string(35, ' ') + "|", Format("%-40.40s|", "curto")},
        // Widths and cuts count characters, not UTF-8 bytes.
        {"ação      |", Format("%-10.10s|", "ação")},
        {"Açã", Format("%3.3s", "Ação Total")},
        {"    ç", Format("%5s", "ç")},
        {"", Format("%.0s", "abc")},
        {"x", Format("%s", 'x')},
        {"50%", Format("%d%%", 50)},
        {"a-b", Format("%s-%s", std::string("a"), std::string_view("b"))},
    };
    // EXPECT_EQ is not fatal, so one wrong row does not hide the rows after it. The report shows
    // both texts but not the format string, which has to be found by its expected text.
    for (const auto& c : cases) EXPECT_EQ(c.expected, c.actual);
}

// Width pads with blanks and precision with zeros, so "%5.5d" turns 42 into "00042" while "%05d"
// gives "   42". Precision is a minimum number of digits and never cuts: 12345 through "%.3d"
// stays whole. A sign is added to the padded digits, which makes -42 through "%.6d" seven
// characters long.
TEST(Format, Integers) {
    // The argument's own type decides how many bits "%x" shows: an int of -1 gives 8 F's and a
    // 64-bit -1 gives 16. For the same reason "%u" with an int of -1 gives 4294967295, and "%d"
    // prints a UINT64_MAX argument as the positive number it is.
    const FormatCase cases[] = {
        {"42", Format("%d", 42)},
        {"-42", Format("%d", -42)},
        {"   42", Format("%5d", 42)},
        {"42   |", Format("%-5d|", 42)},
        // Precision pads with zeros; the sign is not a digit.
        {"000042", Format("%.6d", 42)},
        {"0000000042", Format("%.10d", 42)},
        {"-000042", Format("%.6d", -42)},
        {"12345", Format("%.3d", 12345)},
        {"00042", Format("%5.5d", 42)},
        {"007|", Format("%-3.3d|", 7)},
        {"005-SUPERVISOR", Format("%.3d-%s", 5, "SUPERVISOR")},
        {"DAV0000000042", Format("%s%.10d", "DAV", 42)},
        {"Cliente  : 00123-JOSÉ" + std::string(36, ' ') + "|", Format("Cliente  : %5.5d-%-40.40s|", 123, "JOSÉ")},
        {"012 | 7890 | AB    | ", Format("%-3.3d | %-*s | %-*s | ", 12, 4, "7890", 5, "AB")},
        // There is no zero flag: "%05d" is a width of 5.
        {"   42", Format("%05d", 42)},
        {"9223372036854775807", Format("%d", INT64_MAX)},
        {"-9223372036854775808", Format("%d", INT64_MIN)},
        {"18446744073709551615", Format("%d", UINT64_MAX)},
        {"4294967295", Format("%u", -1)},
        {"FF", Format("%x", 255)},
        {"00FF", Format("%.4x", 255)},
        {"FFFFFFFF", Format("%x", -1)},
        {"FFFFFFFFFFFFFFFF", Format("%x", std::int64_t(-1))},
        {"1.2.3.4", Format("%d.%d.%d.%d", 1, 2, 3, 4)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, c.actual);
}

// An index moves the position from which later specifiers read. In "%1:s %0:s %s" the index 0
// leaves the position at argument 1, so the last specifier prints "b" again. Each star takes one
// argument ahead of the value: "%*.*d" with 6, 4, 42 pads 42 to the four digits "0042" and then to
// a width of 6.
TEST(Format, IndexesAndStars) {
    const FormatCase cases[] = {
        {"a a", Format("%0:s %0:s", "a")},
        // After an index, unindexed specifiers continue from the next argument.
        {"b a b", Format("%1:s %0:s %s", "a", "b")},
        {"select x from t where k = :k", Format("select %s from %s where %2:s = :%2:s", "x", "t", "k")},
        {"   42", Format("%*d", 5, 42)},
        {"abc  |", Format("%-*.*s|", 5, 3, "abcdef")},
        {"  0042", Format("%*.*d", 6, 4, 42)},
        {"   2,5", Format("%*.3g", 6, 2.5)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, c.actual);
}

// Precision means decimal places for f, n and m, with 2 when it is left out, but significant
// digits for e and g. So 1234.5 gives "1234,50" with "%.2f" and "1,23E+003" with "%.3e". The g
// form turns to an exponent when the integer part has more digits than the precision (1234 at 3
// gives "1,23E3") or when the value is as small as 1e-5; 0.0001 is still written plainly.
TEST(Format, FloatingPoint) {
    // Currency rows are built from raw ten-thousandths so that no binary fraction is involved. Raw
    // 123450 is exactly 12.3450, a tie that goes to the even 12,34; 123550 goes to 12,36; 123451
    // lies above the half and gives 12,35. The same amount passed as the double 12.345 gives
    // 12,35, so the argument's type changes the printed cents.
    const FormatCase cases[] = {
        {"1234,50", Format("%.2f", 1234.5)},
        {"1,00", Format("%f", 1.0)},
        {"3", Format("%.0f", 2.5)},  // halves go away from zero
        {"-3", Format("%.0f", -2.5)},
        {"0,13", Format("%.2f", 0.125)},
        {"1,00", Format("%.2f", 1.005)},   // 1.005 is 1.00499999999999989... as a double
        {"0,00", Format("%.2f", -0.001)},  // a result of zero carries no sign
        {"1.234,50", Format("%n", 1234.5)},
        {"  1.234,50", Format("%10.2n", 1234.5)},
        {"1.234.567", Format("%.0n", 1234567.0)},
        {"-1.234.567,89", Format("%n", -1234567.891)},
        {"123,46", Format("%n", 123.456)},
        {"R$ 1.234,50", Format("%m", 1234.5)},
        {"R$ 1.234,50", Format("%.2m", Currency::FromRaw(12345000))},
        // A Currency keeps its 19 significant digits and rounds an exact half
        // to the even neighbour.
        {"922.337.203.685.477,5807", Format("%.4n", Currency::FromRaw(INT64_MAX))},
        {"922337203685477,5807", Format("%.4f", Currency::FromRaw(INT64_MAX))},
        {"R$ 922.337.203.685.477,5807", Format("%.4m", Currency::FromRaw(INT64_MAX))},
        {"R$ 12,34", Format("%m", Currency::FromRaw(123450))},
        {"R$ 12,36", Format("%m", Currency::FromRaw(123550))},
        {"-R$ 12,34", Format("%m", Currency::FromRaw(-123450))},
        {"12,35", Format("%.2f", Currency::FromRaw(123451))},
        {"R$ 12,35", Format("%m", 12.345)},  // an extended value keeps halves away from zero
        {"De: R$ 10,00 -  Para: R$ 12,50", Format("De: %.2m -  Para: %.2m", 10.0, 12.5)},
        {"1,23450000000000E+003", Format("%e", 1234.5)},
        {"1,23E+003", Format("%.3e", 1234.5)},
        {"0,00000000000000E+000", Format("%e", 0.0)},
        {"-1,2E-004", Format("%.2e", -0.000123)},
        {"1,5", Format("%.3g", 1.5)},
        {"12", Format("%.3g", 12.0)},
        {"       2", Format("%8.3g", 2.0)},
        {"1,23E3", Format("%.3g", 1234.0)},
        {"0,1", Format("%g", 0.1)},
        {"1E-5", Format("%g", 1e-5)},
        {"0,0001", Format("%g", 0.0001)},
        {"1E15", Format("%g", 1e15)},
        {"123456789012345", Format("%g", 123456789012345.0)},
        {"-2,5", Format("%g", -2.5)},
        {"Peso Bruto  : 12,35 Kg", Format("Peso Bruto  : %.2f Kg", 12.345678)},
        // A precision below 2 counts as 2.
        {"42", Format("%.0g", 42.0)},
        {"42", Format("%.1g", 42.4)},
        {"4,3E+001", Format("%.0e", 42.5)},
        {"4,2E+001", Format("%.1e", 42.0)},
        {"3", Format("%.0f", 2.5)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, c.actual);
}

// Negative amounts follow the stations' Brazilian regional setting, "-R$ 1,00".
TEST(Format, NegativeCurrencyPattern) {
    EXPECT_EQ("-R$ 1,00", Format("%.2m", -1.0));
    EXPECT_EQ("-R$ 1.234,50", Format("%m", Currency::FromRaw(-12345000)));
    // The sign is decided after rounding: -0.001 becomes zero at two places, so neither a minus
    // nor the negative pattern appears.
    EXPECT_EQ("R$ 0,00", Format("%m", -0.001));
}

TEST(Format, Pointer) {
    int x = 0;
    std::string s = Format("%p", static_cast<const void*>(&x));
    // The address differs from run to run, so only its length can be checked: two hexadecimal
    // digits for each byte of a pointer.
    EXPECT_EQ(sizeof(void*) * 2, s.size());
    // Null is written as zeros in full width rather than as a word. The sixteen digits hold where
    // a pointer has 8 bytes.
    EXPECT_EQ("0000000000000000", Format("%p", static_cast<const void*>(nullptr)));
}

// Runs the call and demands both the exception type and its exact text. A call that returns
// normally is reported as a failure together with the message that was due, and an exception of
// another type is not caught here, so it ends the calling test.
void ExpectConvertError(const std::function<void()>& f, const std::string& message) {
    try {
        f();
        ADD_FAILURE() << "no EConvertError, expected: " << message;
    } catch (const EConvertError& e) {
        EXPECT_EQ(message, e.what());
    }
}

// Two messages are kept apart: one for an argument of the wrong type or a malformed specifier, the
// other for an argument that is not there. Nothing is converted silently, so an integer is refused
// by "%f" and "%s", and a bool by "%d". The quoted format is cut at a character boundary: 30
// digits followed by the two-byte "ã" would reach 32 bytes, so the cut falls back to 30.
TEST(Format, ErrorsNameTheFormat) {
    const std::string invalid = "Format '%d' invalid or incompatible with argument";
    ExpectConvertError([] { Format("%d", 1.5); }, invalid);
    ExpectConvertError([] { Format("%f", 1); }, "Format '%f' invalid or incompatible with argument");
    ExpectConvertError([] { Format("%s", 1); }, "Format '%s' invalid or incompatible with argument");
    ExpectConvertError([] { Format("%s", Currency::FromInt(1)); }, "Format '%s' invalid or incompatible with argument");
    ExpectConvertError([] { Format("%d", true); }, invalid);
    ExpectConvertError([] { Format("%q", 1); }, "Format '%q' invalid or incompatible with argument");
    ExpectConvertError([] { Format("abc%", 1); }, "Format 'abc%' invalid or incompatible with argument");
    ExpectConvertError([] { Format("%*d", "x", 1); }, "Format '%*d' invalid or incompatible with argument");
    ExpectConvertError([] { Format("%s %s", "a"); }, "No argument for format '%s %s'");
    ExpectConvertError([] { Format("%3:s", "a"); }, "No argument for format '%3:s'");
    // The message shows at most the first 31 bytes of the format.
    ExpectConvertError([] { Format("Valor anterior: %s, atual: %s e mais texto", "a"); },
                       "No argument for format 'Valor anterior: %s, atual: %s e'");
    // ... and never half a character.
    ExpectConvertError([] { Format("123456789012345678901234567890ã%d", "x"); },
                       "Format '123456789012345678901234567890' invalid or incompatible with argument");
}

// ---------------------------------------------------------------------------
// FloatToStr / FloatToStrF / CurrToStr

TEST(FloatToStr, FifteenSignificantDigits) {
    const FormatCase cases[] = {
        {"0,1", FloatToStr(0.1)},
        {"0,333333333333333", FloatToStr(1.0 / 3)},
        {"0,666666666666667", FloatToStr(2.0 / 3)},
        {"0,3", FloatToStr(0.1 + 0.2)},
        {"1E-5", FloatToStr(1e-5)},
        {"0,0001", FloatToStr(0.0001)},
        {"4,42615029219009E-5", FloatToStr(0.0000442615029219009)},
        {"0,000442615029219009", FloatToStr(0.000442615029219009)},
        {"1,23456789012346E17", FloatToStr(123456789012345678.0)},
        {"1,23456789012346E15", FloatToStr(1234567890123456.123)},
        {"1234567890,12346", FloatToStr(1234567890.123456789)},
        {"1E15", FloatToStr(1e15)},
        {"100000000000000", FloatToStr(1e14)},
        {"1E100", FloatToStr(1e100)},
        {"1234567,8", FloatToStr(1234567.8)},
        {"-1,5", FloatToStr(-1.5)},
        {"0", FloatToStr(0.0)},
        {"0", FloatToStr(-0.0)},
        {"1234,5", FloatToStr(1234.5)},
        {"NAN", FloatToStr(std::numeric_limits<double>::quiet_NaN())},
        {"INF", FloatToStr(std::numeric_limits<double>::infinity())},
        {"-INF", FloatToStr(-std::numeric_limits<double>::infinity())},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, c.actual);
}

// The last two arguments of FloatToStrF are the significant digits and a count whose meaning
// depends on the form. It is the number of decimals for Fixed, Number and Currency, but the least
// number of exponent digits for Exponent and General. So 1.5 with 4 and 2 gives "1,500E+00", and
// 1e-5 in General with 15 and 3 gives "1E-005".
TEST(FloatToStr, FormsAndCurrency) {
    // CurrToStrF takes no significant-digit limit, only the decimals. Its ties show the even rule
    // on raw values: 12345000 is 1234.5 and gives "1234", while 12355000 is 1235.5 and gives
    // "1236".
    const FormatCase cases[] = {
        {"1.234.567,80", FloatToStrF(1234567.8, FloatFormat::Number, 18, 2)},
        {"1234567,80", FloatToStrF(1234567.8, FloatFormat::Fixed, 18, 2)},
        {"R$ 1.234,50", FloatToStrF(1234.5, FloatFormat::Currency, 15, 2)},
        {"-R$ 1.234,50", FloatToStrF(-1234.5, FloatFormat::Currency, 15, 2)},
        {"1,500E+00", FloatToStrF(1.5, FloatFormat::Exponent, 4, 2)},
        // A precision below 2 counts as 2.
        {"1,0E+000", FloatToStrF(1.0, FloatFormat::Exponent, 1, 3)},
        {"1,0E+000", FloatToStrF(1.0, FloatFormat::Exponent, 0, 3)},
        {"12", FloatToStrF(12.4, FloatFormat::General, 1, 0)},
        {"1,2E2", FloatToStrF(123.0, FloatFormat::General, 1, 0)},
        {"1,50", FloatToStrF(1.5, FloatFormat::Fixed, 1, 2)},
        {"1E-005", FloatToStrF(1e-5, FloatFormat::General, 15, 3)},
        // Precision limits the significant digits, then zeros fill the places.
        {"1,235000", FloatToStrF(1.23456789, FloatFormat::Fixed, 4, 6)},
        // Too many integer digits for the precision: general form.
        {"1E20", FloatToStrF(1e20, FloatFormat::Fixed, 15, 2)},
        {"1234,5", CurrToStr(Currency::FromRaw(12345000))},
        {"0", CurrToStr(Currency{})},
        {"-0,0001", CurrToStr(Currency::FromRaw(-1))},
        {"922337203685477,5807", CurrToStr(Currency::FromRaw(INT64_MAX))},
        {"R$ 1.234,50", CurrToStrF(Currency::FromRaw(12345000), FloatFormat::Currency, 2)},
        {"-R$ 1,00", CurrToStrF(Currency::FromInt(-1), FloatFormat::Currency, 2)},
        {"1.234,50", CurrToStrF(Currency::FromRaw(12345000), FloatFormat::Number, 2)},
        // A Currency's exact half goes to the even neighbour.
        {"1234", CurrToStrF(Currency::FromRaw(12345000), FloatFormat::Fixed, 0)},
        {"1236", CurrToStrF(Currency::FromRaw(12355000), FloatFormat::Fixed, 0)},
        {"1,00", CurrToStrF(Currency::FromRaw(10050), FloatFormat::Fixed, 2)},
        {"1,02", CurrToStrF(Currency::FromRaw(10150), FloatFormat::Fixed, 2)},
        {"1,01", CurrToStrF(Currency::FromRaw(10051), FloatFormat::Fixed, 2)},
        {"R$ 12,34", CurrToStrF(Currency::FromRaw(123450), FloatFormat::Currency, 2)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, c.actual);
}

// ---------------------------------------------------------------------------
// FormatFloat / FormatCurr

struct PictureCase {
    // Up to three sections split by ";" for positive, negative and zero values. Quoted text is
    // copied as it stands, so a ";" inside quotes does not split.
    const char* picture;
    double value;
    // The picture and value are stored instead of a finished result, unlike in FormatCase, so the
    // conversion runs inside the loop and a failure can name both inputs.
    const char* expected;
};

// "0" forces a digit and "#" writes one only if needed, so 0.5 through "#.##" is ",5" and 0
// through "#" is empty. Placeholders never limit the integer part: 1234567 through "000000" keeps
// seven digits. A "," anywhere among them turns on grouping, as ",0.00" shows. The minus goes
// ahead of any literal text, giving "-R$ 5,00".
TEST(FormatFloat, Pictures) {
    // The section is chosen from the rounded value: -0.004 at two places is zero and takes 'zero',
    // while -0.005 becomes -0,01. A negative section supplies its own sign marks, so no minus is
    // added to "(1.234,50)"; an empty one falls back to the first section with a minus. From 1e18
    // on, sections without an exponent are passed over, which is why "0;(0)" gives "-1E18" without
    // parentheses.
    const PictureCase cases[] = {
        {"###,###,##0.00", 1234.5, "1.234,50"},
        {"###,###,##0.00", 0, "0,00"},
        {"###,###,##0.00", 0.5, "0,50"},
        {"###,###,##0.00", 1234567.891, "1.234.567,89"},
        {"###,###,##0.00", -1234.5, "-1.234,50"},
        {"###,###,##0.00", 123456789012.0, "123.456.789.012,00"},
        {"##,###,##0.00", 99.999, "100,00"},
        {",0.00", 1234.5, "1.234,50"},
        {",0.00", 1234567.0, "1.234.567,00"},
        {"#,##0", 999999.6, "1.000.000"},
        {"#,##0.00", 1e15, "1.000.000.000.000.000,00"},
        {"000000", 42, "000042"},
        {"0000000000", 42, "0000000042"},
        {"000000", 1234567, "1234567"},
        {"000000000000000000", 0, "000000000000000000"},
        // Eighteen significant digits, as the extended type holds them.
        {"000000000000000000", 123456789012345678.0, "123456789012345680"},
        {"0.###", 1.5, "1,5"},
        {"0.###", 1, "1"},
        {"0.###", 1.23456, "1,235"},
        {"0.###", 0.0004, "0"},
        {"#0.###", 12.5, "12,5"},
        {"###,##0.###", 1234.5, "1.234,5"},
        {"##0.00#", 1.5, "1,50"},
        {"##0.00#", 1.2346, "1,235"},
        {"##,##0.000", 1234.5678, "1.234,568"},
        {"###0.0000", 1.5, "1,5000"},
        {"#.##", 0.5, ",5"},
        {"#", 0, ""},
        {"#", 42.4, "42"},
        {"#", 42.5, "43"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0", 0.5, "1"},
        {"0.00", 0.125, "0,13"},
        {"0.00", 2.675, "2,67"},     // 2.67499999999999982... as a double
        {"0.00", 1.015, "1,01"},     // 1.01499999999999990...
        {"0.00", -0.001, "0,00"},    // a result of zero carries no sign
        {"0.000", 1.0005, "1,000"},  // 1.000499999999999989...
        {"'Nº '000000", 42, "Nº 000042"},
        {"###############0.", 12.7, "13"},
        {"R$ ###,###,##0.00", 5, "R$ 5,00"},
        {"R$ ###,###,##0.00", -5, "-R$ 5,00"},
        {"##0.00%", 12.5, "12,50%"},
        {"###0.00 %", 7, "7,00 %"},
        {"'Total: '0.00", 5, "Total: 5,00"},
        {"\"x\"0", 5, "x5"},
        {"0' un.'", 3, "3 un."},
        {"#,##0.00;(#,##0.00)", -1234.5, "(1.234,50)"},
        {"#,##0.00;(#,##0.00)", 1234.5, "1.234,50"},
        {"#,##0.00;(#,##0.00);'zero'", 0, "zero"},
        {"0.00;;'zero'", -1.5, "-1,50"},
        {"0.00;'neg'", 0, "0,00"},
        {"'a;b' 0", 1, "a;b 1"},
        {"0.00E+00", 12345.6789, "1,23E+04"},
        {"0.00E+00", 0.000123, "1,23E-04"},
        {"0.00E+00", -12345.6789, "-1,23E+04"},
        {"0.0E-0", 1234, "1,2E3"},
        {"0.0E-0", 0.00123, "1,2E-3"},
        {"0.00E+00", 0, "0,00E+00"},
        {"", 1.5, "1,5"},
        {"", 1e-5, "1E-5"},
        // Nineteen integer digits or more: the general form, unless scientific.
        {"0", 1e18, "1E18"},
        {"#,##0.00", -1.5e20, "-1,5E20"},
        {"0;(0)", -1e18, "-1E18"},
        {"0", 999999999999999999.0, "1E18"},
        {"0.00E+00", 1e18, "1,00E+18"},
        // An empty section means the general form.
        {";", 1.5, "1,5"},
        {";", -1.5, "-1,5"},
        {";(0.00)", 1.25, "1,25"},
        {";(0.00)", -1.25, "(1,25)"},
        // A section without placeholders writes no digits.
        {"'x'", 5, "x"},
        {"abc", 12.5, "abc"},
        {".", 5, ""},
        {"'zero';'neg'", -5, "neg"},
        // A value that rounds to zero takes the zero section (the first when
        // there is none), without a sign.
        {"0.00;(0.00)", -0.001, "0,00"},
        {"0.00;-0.00;'zero'", 0.001, "zero"},
        {"0.00;-0.00;'zero'", -0.004, "zero"},
        {"0.00;-0.00;'zero'", -0.005, "-0,01"},
        {"#,##0.00;(#,##0.00);", -0.001, "0,00"},
        {"0;(0);'nada'", 0.4, "nada"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, FormatFloat(c.picture, c.value)) << "picture \"" << c.picture << "\" value " << c.value;
}

// Decision on rounding: the decimal digits of the extended value (18 significant
// digits) are rounded half away from zero. A double literal such as 1.005 is
// really 1.00499999999999989..., so it rounds down; an exact half rounds up.
TEST(FormatFloat, RoundingIsOnTheExactDecimalDigits) {
    EXPECT_EQ("1,00", FormatFloat("0.00", 1.005));
    // Both literals need the L suffix. Near 1 a double's steps are about 2e-16, so adding 1e-18
    // would change nothing and the value would round down like the one above; a long double with
    // finer steps keeps the sum at or above the half.
    EXPECT_EQ("1,01", FormatFloat("0.00", 1.005L + 1e-18L));
    EXPECT_EQ("3", FormatFloat("0", 2.5));
    // 0.375 is exactly representable in binary, so this is a true tie at two places, and the next
    // line shows that its negative also moves away from zero.
    EXPECT_EQ("0,38", FormatFloat("0.00", 0.375));
    EXPECT_EQ("-0,38", FormatFloat("0.00", -0.375));
    // The value times 10000, already whole, through an 18-digit picture.
    EXPECT_EQ("000000000012345000", FormatFloat("000000000000000000", 1234.5 * 10000));
}

TEST(FormatFloat, SpecialValues) {
    // The picture is ignored for values that are not finite: no decimals, padding or literals are
    // applied.
    EXPECT_EQ("NAN", FormatFloat("0.00", std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ("INF", FormatFloat("0.00", std::numeric_limits<double>::infinity()));
    EXPECT_EQ("-INF", FormatFloat("0.00", -std::numeric_limits<double>::infinity()));
}

// Works on the exact decimal amount, so ties are real and go to the even neighbour: raw 10050 is
// 1.0050 and gives "1,00", raw 10150 gives "1,02". The rounded result also decides sign and
// section: -50 is a tie that becomes zero without a minus, while -51 gives "-0,01". INT64_MIN is
// covered because its magnitude does not fit in a signed 64-bit integer.
TEST(FormatCurr, ExactDigits) {
    struct C {
        const char* picture;
        std::int64_t raw;
        const char* expected;
    };
    const C cases[] = {
        {"###,###,##0.00", 12345000, "1.234,50"},
        // An exact half goes to the even neighbour.
        {"0.00", 10050, "1,00"},
        {"0.00", -10050, "-1,00"},
        {"0.00", 10150, "1,02"},
        {"0.00", 10051, "1,01"},
        {"0.000", 10005, "1,000"},
        {"0.000", 10015, "1,002"},
        {"0", 25000, "2"},
        {"0", 35000, "4"},
        {"0", 5000, "0"},
        {",0.00", -50, "0,00"},  // rounds to zero: no sign
        {",0.00", -51, "-0,01"},
        {"0.00;(0.00);'zero'", -50, "zero"},
        {"0.00", -40, "0,00"},
        {"#,##0.00;(#,##0.00)", -12345000, "(1.234,50)"},
        {"0.0000", 1, "0,0001"},
        {"#,##0.00", INT64_MAX, "922.337.203.685.477,58"},
        {"#,##0.00", INT64_MIN, "-922.337.203.685.477,58"},
        {"", 12345000, "1234,5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, FormatCurr(c.picture, Currency::FromRaw(c.raw))) << c.picture << " " << c.raw;
}

// ---------------------------------------------------------------------------
// Integers

TEST(IntToStr, Basics) {
    EXPECT_EQ("0", IntToStr(0));
    EXPECT_EQ("-42", IntToStr(-42));
    EXPECT_EQ("-9223372036854775808", IntToStr(INT64_MIN));
    EXPECT_EQ("00FF", IntToHex(255, 4));
    EXPECT_EQ("1F", IntToHex(31, 1));
    // The digit count is a minimum that pads but never cuts. Even at 0 one digit is written, and
    // the next line keeps all 16 digits although only 2 were asked for.
    EXPECT_EQ("0", IntToHex(0, 0));
    EXPECT_EQ("FFFFFFFFFFFFFFFF", IntToHex(UINT64_MAX, 2));
}

// Blanks are accepted in front only. Hexadecimal may start with "$" or "0x", in either letter
// case, and may follow a minus, so "-$10" is -16. Eight hexadecimal digits fill the 32-bit
// pattern, which makes "$FFFFFFFF" equal to -1 instead of an overflow.
TEST(StrToInt, ValidTexts) {
    struct C {
        const char* text;
        int value;
    };
    const C cases[] = {
        {"42", 42},
        {" 42", 42},
        {"-42", -42},
        {"+7", 7},
        {"007", 7},
        {"$FF", 255},
        {"$ff", 255},
        {"0x1F", 31},
        {"0X1f", 31},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value, StrToInt(c.text)) << c.text;
        // Zero is not the value of any row, so a call that reported success without storing its
        // result would be noticed. The -99 passed to StrToIntDef serves the same purpose.
        int v = 0;
        EXPECT_TRUE(TryStrToInt(c.text, v)) << c.text;
        EXPECT_EQ(c.value, v);
        EXPECT_EQ(c.value, StrToIntDef(c.text, -99));
    }
}

TEST(StrToInt, InvalidTexts) {
    // The limits are tested one step outside: 2147483648, -2147483649 and the nine-digit
    // "$100000000" are refused rather than wrapped. A bare prefix without digits and a trailing
    // blank are errors too.
    for (const char* text : {"", " ", "abc", "42 ", "4 2", "1.5", "1,0", "2147483648", "-2147483649", "$", "0x",
                             "$100000000", "12a", "--1", "1e3"}) {
        int v = 5;
        EXPECT_FALSE(TryStrToInt(text, v)) << text;
        EXPECT_EQ(-99, StrToIntDef(text, -99)) << text;
        // The message quotes the text unchanged, blanks included, so "42 " appears with its
        // trailing space.
        ExpectConvertError([&] { StrToInt(text); }, "'" + std::string(text) + "' is not a valid integer value");
    }
}

TEST(StrToInt64, Range) {
    EXPECT_EQ(INT64_MAX, StrToInt64("9223372036854775807"));
    EXPECT_EQ(INT64_MIN, StrToInt64("-9223372036854775808"));
    EXPECT_EQ(-1, StrToInt64("$FFFFFFFFFFFFFFFF"));
    // Eight F's are a positive number here, while StrToInt reads the same text as -1. Only sixteen
    // F's fill the 64-bit pattern and give -1.
    EXPECT_EQ(4294967295LL, StrToInt64("$FFFFFFFF"));
    EXPECT_EQ(5000000000LL, StrToInt64(" 5000000000"));
    // One above INT64_MAX yields the fallback, not a wrapped negative number.
    EXPECT_EQ(7, StrToInt64Def("9223372036854775808", 7));
    std::int64_t v = 0;
    EXPECT_FALSE(TryStrToInt64("x", v));
    ExpectConvertError([] { StrToInt64("abc"); }, "'abc' is not a valid integer value");
}

// ---------------------------------------------------------------------------
// Floats

TEST(StrToFloat, ValidTexts) {
    struct C {
        const char* text;
        double value;
    };
    const C cases[] = {
        {"1,5", 1.5},   {" 1,5 ", 1.5},       {"-0,25", -0.25}, {"+2", 2},
        {"1E3", 1000},  {"1,5e-2", 0.015},    {",5", 0.5},      {"1,", 1},
        {"0,1", 0.1},   {"3,14159", 3.14159}, {"0", 0},         {"1234567,8", 1234567.8},
        {"1E-5", 1e-5}, {"000,5", 0.5},
    };
    for (const auto& c : cases) {
        // The comparison is exact on purpose: parsing must give the very double that the compiler
        // makes from the matching literal. Unlike the integer functions, these texts may also end
        // in a blank.
        EXPECT_EQ(c.value, StrToFloat(c.text)) << c.text;
        double v = 0;
        EXPECT_TRUE(TryStrToFloat(c.text, v)) << c.text;
        EXPECT_EQ(c.value, StrToFloatDef(c.text, -99)) << c.text;
    }
    // 1E400 is beyond the range of a double, so the result has to stay in a long double with a
    // wider range all the way to the comparison.
    EXPECT_EQ(1e400L, StrToExtended("1E400"));
}

TEST(StrToFloat, InvalidTexts) {
    // The decimal separator is ","; a "." (or a thousands separator) is refused.
    for (const char* text :
         {"", " ", "abc", "1.5", "1.234,5", "1,5,3", "E5", "1E", "1E+", ",", "-", "1 5", "1e999", "0x10", "$10"}) {
        double v = 7;
        EXPECT_FALSE(TryStrToFloat(text, v)) << text;
        EXPECT_EQ(-99, StrToFloatDef(text, -99)) << text;
        ExpectConvertError([&] { StrToFloat(text); },
                           "'" + std::string(text) + "' is not a valid floating point value");
    }
}

TEST(StrToFloat, RoundTripsFloatToStr) {
    // Fifteen digits cannot restore every double: 2.0 / 3 comes back from "0,666666666666667".
    // Rounding there costs at most about 5e-15 of the value, so the tolerance is relative, and
    // fabs keeps it positive for the negative sample.
    for (double v : {0.1, 1234.5678, -0.000123, 1e-5, 123456789012345.0, 2.0 / 3})
        EXPECT_NEAR(v, StrToFloat(FloatToStr(v)), std::fabs(v) * 1e-14) << v;
}

TEST(StrToCurr, ExactTenThousandths) {
    struct C {
        const char* text;
        std::int64_t raw;
    };
    const C cases[] = {
        {"1,5", 15000},
        {"-1,5", -15000},
        {"1,23456", 12346},
        {"1,00005", 10000},  // a tie goes to the even neighbour
        {"1,00015", 10002},
        {"1,000050001", 10001},
        {"0,00005", 0},
        {"1E2", 1000000},
        {"0,0001", 1},
        {"922337203685477,5807", INT64_MAX},
        {"-922337203685477,5808", INT64_MIN},
        {" 10 ", 100000},
    };
    for (const auto& c : cases) EXPECT_EQ(c.raw, StrToCurr(c.text).raw) << c.text;
    Currency v;
    // Just above the largest amount, 922337203685477,5807, so it is refused instead of wrapping.
    EXPECT_FALSE(TryStrToCurr("922337203685478", v));
    EXPECT_FALSE(TryStrToCurr("1.5", v));
    EXPECT_EQ(Currency::FromInt(3), StrToCurrDef("x", Currency::FromInt(3)));
    // A bad amount is reported with the floating point wording, not with a message of its own.
    ExpectConvertError([] { StrToCurr("1.5"); }, "'1.5' is not a valid floating point value");
}

// ---------------------------------------------------------------------------
// Booleans

TEST(StrToBool, TextsAndNumbers) {
    struct C {
        const char* text;
        bool value;
    };
    const C cases[] = {
        {"True", true}, {"true", true}, {"TRUE", true}, {"False", false}, {"false", false}, {"0", false},
        {"1", true},    {"-1", true},   {"2,5", true},  {" 0 ", false},   {"0,0", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.value, StrToBool(c.text)) << c.text;
        // Starts as the opposite of the expected value, so a call that succeeds without writing
        // its result fails the check below.
        bool v = !c.value;
        EXPECT_TRUE(TryStrToBool(c.text, v));
        EXPECT_EQ(c.value, v);
    }
    for (const char* text : {"", "T", "F", "yes", "1.5", " True"}) {
        bool v = false;
        EXPECT_FALSE(TryStrToBool(text, v)) << text;
        EXPECT_TRUE(StrToBoolDef(text, true)) << text;
        ExpectConvertError([&] { StrToBool(text); }, "'" + std::string(text) + "' is not a valid boolean value");
    }
    // By default true is written as "-1"; a second argument of true selects the words. StrToBool
    // reads all four texts back to the same value, as its table shows.
    EXPECT_EQ("-1", BoolToStr(true));
    EXPECT_EQ("0", BoolToStr(false));
    EXPECT_EQ("True", BoolToStr(true, true));
    EXPECT_EQ("False", BoolToStr(false, true));
}

}  // namespace
}  // namespace rtl
