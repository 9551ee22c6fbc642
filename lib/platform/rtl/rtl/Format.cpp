/*
 * Converts numbers to text and text to numbers. A floating or Currency value first becomes a
 * Decimal, a string of digits with the place of its point; RoundDigits cuts it, and the text
 * writers or FormatPicture then only place characters. FormatV walks a format string, takes
 * arguments in order or by index, and hands floating ones to FloatText. In the other direction
 * ParseInteger, ParseExtended and ParseCurrency check the whole text: the Try forms return false,
 * the plain forms throw EConvertError and the Def forms give the caller's value. Both directions
 * read separators from the same constant settings.
 */
#include "rtl/Format.h"

#include <locale.h>
#include <algorithm>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "rtl/Exceptions.h"

namespace rtl {

// Built once on first use and constant from then on. The writers and ParseNumberText read the same
// object, so the decimal separator written is the one accepted back.
const FormatSettings& DefaultFormatSettings() {
    static const FormatSettings settings;
    return settings;
}

namespace {

const FormatSettings& FS() { return DefaultFormatSettings(); }

// ---------------------------------------------------------------------------
// UTF-8 character counting (code points; continuation bytes do not count).

std::size_t CharCount(std::string_view s) {
    std::size_t n = 0;
    // The text "ção" takes five bytes but counts 3, so FormatV pads it by characters and not by
    // bytes.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The first `count` characters of s.
std::string_view CharPrefix(std::string_view s, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // The cut falls at the first byte of the character after the last one kept, so the
            // kept one has all its continuation bytes. A count of zero gives an empty text.
            if (seen == count) return s.substr(0, i);
            ++seen;
        }
    }
    return s;
}

// Cuts at `bytes` without splitting a UTF-8 sequence.
std::string_view BytePrefix(std::string_view s, std::size_t bytes) {
    // Past this test s[bytes] is a valid index. The loop below steps back while that byte
    // continues a character, so the cut ends up in front of a whole character.
    if (s.size() <= bytes) return s;
    while (bytes > 0 && (static_cast<unsigned char>(s[bytes]) & 0xC0) == 0x80) --bytes;
    return s.substr(0, bytes);
}

// ---------------------------------------------------------------------------
// Decimal form of a number: value = 0.d1d2d3... * 10^exp. No trailing zeros in
// digits; zero has no digits and exponent 0.

struct Decimal {
    bool negative = false;
    bool nan = false;
    bool infinite = false;
    // Place of the decimal point counted from the first digit: 12.5 is "125" with exp 2, 0.05 is
    // "5" with exp -1, and 1000 is "1" with exp 4.
    int exp = 0;
    // Empty for zero, and also for NaN and infinity, so the flags must be looked at before empty
    // digits are taken as zero.
    std::string digits;
};

void StripTrailingZeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    // Gives zero a single form. Callers test digits.empty() to learn that a value rounded away and
    // then drop its sign.
    if (d.digits.empty()) d.exp = 0;
}

// Keeps the first n digits, rounding the decimal digits half away from zero, or,
// with halfEven, an exact half (a single dropped "5") to the even neighbour.
void RoundDigits(Decimal& d, long n, bool halfEven = false) {
    // A negative n means the first digit lies more than one place beyond the last one kept, so it
    // can't round up: 0.0004 to two places has exp -3, which gives n = -1 and the result zero.
    if (n < 0) {
        d.digits.clear();
        d.exp = 0;
        return;
    }
    if (static_cast<long>(d.digits.size()) > n) {
        const std::size_t cut = static_cast<std::size_t>(n);
        bool up = d.digits[cut] >= '5';
        // This relies on trailing zeros being stripped already: a 5 that is the last digit is then
        // an exact half. With n = 0 the kept neighbour counts as 0, which is even, so a Currency
        // of 0.005 to two places becomes zero.
        if (halfEven && d.digits[cut] == '5' && d.digits.size() == cut + 1) {
            const char kept = n > 0 ? d.digits[cut - 1] : '0';
            up = (kept - '0') % 2 != 0;
        }
        d.digits.resize(static_cast<std::size_t>(n));
        if (up) {
            long i = n - 1;
            // The carry runs left through the nines, turning each into 0, until it meets a digit
            // it can raise.
            while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') {
                d.digits[static_cast<std::size_t>(i)] = '0';
                --i;
            }
            // No digit was left to raise, because all kept ones were nines or none was kept. 9.996
            // to two places turns "999" into "1000" and exp 1 into 2, which is 10. With n = 0, an
            // extended 0.005 becomes "1" with exp -1, which is 0.01.
            if (i < 0) {
                d.digits.insert(d.digits.begin(), '1');
                ++d.exp;
            } else {
                ++d.digits[static_cast<std::size_t>(i)];
            }
        }
    }
    StripTrailingZeros(d);
}

// Number of leading digits that satisfies both limits: 123.456 has exp 3, so two decimals keep 5
// digits unless the precision is smaller. Callers pass 9999 decimals to leave the precision as the
// only limit, since that exceeds any exponent of an extended value.
long KeepCount(int precision, int exp, int decimals) {
    return std::min<long>(precision, static_cast<long>(exp) + decimals);
}

// The extended value's 18 significant digits (exactly rounded, as the processor's
// BCD store gives them), then cut to `precision` significant digits and to
// `decimals` places after the point with halves rounded away from zero.
Decimal DecimalOf(long double v, int precision, int decimals) {
    Decimal d;
    if (std::isnan(v)) {
        d.nan = true;
        return d;
    }
    d.negative = std::signbit(v);
    if (std::isinf(v)) {
        d.infinite = true;
        return d;
    }
    if (v == 0) {
        // Minus zero loses its sign here, so no writer shows "-0".
        d.negative = false;
        return d;
    }
    const long double a = std::fabs(v);
    if (a < 1e18L && a == std::floor(a)) {
        // A whole number below 10^18: its digits are exact as they stand.
        char buf[24];
        auto res = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint64_t>(a));
        d.digits.assign(buf, res.ptr);
        d.exp = static_cast<int>(d.digits.size());
        StripTrailingZeros(d);
        // An extended value has at least one and at most 18 digits, whatever the caller asks for.
        precision = std::clamp(precision, 1, 18);
        RoundDigits(d, KeepCount(precision, d.exp, decimals));
        if (d.digits.empty()) d.negative = false;
        return d;
    }
    char buf[64];
    // One digit before the point and 17 after it make the 18 significant digits. to_chars rounds
    // correctly and ignores the locale, so the point is always "." here.
    auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 17);
    std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i)
        if (text[i] >= '0' && text[i] <= '9') d.digits += text[i];
    int e10 = 0;
    // from_chars refuses a leading plus, so that sign is skipped, while a minus is left for it to
    // read.
    std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), e10);
    // The scientific text has one digit before the point and a Decimal has none, hence the extra
    // 1: 1234.5 comes as 1.2345...e+03 and gets exp 4.
    d.exp = e10 + 1;
    StripTrailingZeros(d);
    precision = std::clamp(precision, 1, 18);
    RoundDigits(d, KeepCount(precision, d.exp, decimals));
    // A small negative value may have rounded away: -0.001 to two places must read "0.00", not
    // "-0.00".
    if (d.digits.empty()) d.negative = false;
    return d;
}

// A Currency's exact digits (up to 19 significant), cut like DecimalOf except that
// an exact half goes to the even neighbour, as the original's conversion of a
// Currency does: 1,005 to two places is 1,00 and 1,015 is 1,02.
Decimal DecimalOf(Currency c, int precision, int decimals) {
    Decimal d;
    d.negative = c.raw < 0;
    // The negation is done unsigned because the lowest 64-bit value has no positive counterpart in
    // the signed type.
    std::uint64_t a = d.negative ? 0 - static_cast<std::uint64_t>(c.raw) : static_cast<std::uint64_t>(c.raw);
    if (a == 0) {
        d.negative = false;
        return d;
    }
    d.digits = std::to_string(a);
    // raw counts ten-thousandths, so the last four digits are the fraction: 12.50 is raw 125000,
    // six digits, exp 2. A raw of 5 gets exp -3, which is 0.0005.
    d.exp = static_cast<int>(d.digits.size()) - 4;
    StripTrailingZeros(d);
    // Unlike the extended form, a precision out of range is not clamped to the nearest limit but
    // means every digit.
    if (precision <= 0 || precision > 19) precision = 19;
    RoundDigits(d, KeepCount(precision, d.exp, decimals), true);
    if (d.digits.empty()) d.negative = false;
    return d;
}

// A number to format: an extended value or an exact Currency.
struct Number {
    bool isCurrency = false;
    long double ext = 0;
    Currency cur;
    Decimal Convert(int precision, int decimals) const {
        return isCurrency ? DecimalOf(cur, precision, decimals) : DecimalOf(ext, precision, decimals);
    }
    int Sign() const {
        if (isCurrency) return cur.raw < 0 ? -1 : (cur.raw > 0 ? 1 : 0);
        if (std::isnan(ext)) return 1;
        return ext < 0 ? -1 : (ext > 0 ? 1 : 0);
    }
    // The largest raw value of a Currency has 19 digits, while the extended conversion delivers
    // 18.
    int MaxPrecision() const { return isCurrency ? 19 : 18; }
};

Number Num(long double v) {
    Number n;
    n.ext = v;
    return n;
}
Number Num(Currency c) {
    Number n;
    n.isCurrency = true;
    n.cur = c;
    return n;
}

std::string SpecialText(const Decimal& d) {
    if (d.nan) return "NAN";
    return d.negative ? "-INF" : "INF";
}

void AppendExponent(std::string& out, int exponent, bool plusSign, int minDigits) {
    if (exponent < 0)
        out += '-';
    else if (plusSign)
        out += '+';
    // Widened to long before the sign is changed, so the negation can't overflow an int.
    std::string e = std::to_string(exponent < 0 ? -static_cast<long>(exponent) : exponent);
    // Zeros fill up to four digits at most, and a longer exponent is still written whole. Exponent
    // 5 with the plus sign and three digits gives "+005".
    minDigits = std::clamp(minDigits, 0, 4);
    if (static_cast<int>(e.size()) < minDigits) out.append(static_cast<std::size_t>(minDigits) - e.size(), '0');
    out += e;
}

// Groups the integer digits by thousands.
std::string Group(const std::string& intPart) {
    std::string out;
    std::size_t n = intPart.size();
    for (std::size_t i = 0; i < n; ++i) {
        out += intPart[i];
        // Digits still to come on the right. A separator follows a digit when that count is a
        // multiple of three and not zero, so "1234567" gets one after the 1 and one after the 4.
        std::size_t left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out += FS().thousandSeparator;
    }
    return out;
}

std::string GeneralText(const Decimal& d, int precision, int expDigits) {
    if (d.nan || d.infinite) return SpecialText(d);
    if (d.digits.empty()) return "0";
    std::string out;
    if (d.negative) out += '-';
    const int len = static_cast<int>(d.digits.size());
    // Plain notation covers an exp from -3 up to the precision. 0.0001 has exp -3 and is written
    // out; 0.00001 has exp -4 and becomes "1E-5".
    if (d.exp > precision || d.exp < -3) {
        out += d.digits[0];
        if (len > 1) {
            out += FS().decimalSeparator;
            out.append(d.digits, 1);
        }
        out += 'E';
        AppendExponent(out, d.exp - 1, false, expDigits);
    } else if (d.exp <= 0) {
        out += '0';
        out += FS().decimalSeparator;
        out.append(static_cast<std::size_t>(-d.exp), '0');
        out += d.digits;
    } else {
        // Places beyond the stored digits are the trailing zeros stripped earlier: "1" with exp 4
        // is written as 1000.
        for (int i = 0; i < d.exp; ++i) out += i < len ? d.digits[static_cast<std::size_t>(i)] : '0';
        if (len > d.exp) {
            out += FS().decimalSeparator;
            out.append(d.digits, static_cast<std::size_t>(d.exp));
        }
    }
    return out;
}

std::string ExponentText(const Decimal& d, int precision, int expDigits) {
    if (d.nan || d.infinite) return SpecialText(d);
    std::string out;
    if (d.negative) out += '-';
    const int len = static_cast<int>(d.digits.size());
    out += len > 0 ? d.digits[0] : '0';
    // precision counts significant digits, one of them before the point. 1234.5 with precision 4
    // and three exponent digits is rounded to "1235" and gives 1.235E+003.
    if (precision > 1) {
        out += FS().decimalSeparator;
        for (int i = 1; i < precision; ++i) out += i < len ? d.digits[static_cast<std::size_t>(i)] : '0';
    }
    out += 'E';
    // Zero has exp 0, which would come out as exponent -1, so it is given 0 explicitly.
    AppendExponent(out, len > 0 ? d.exp - 1 : 0, true, expDigits);
    return out;
}

// Unsigned fixed text of d with `decimals` places.
std::string FixedDigits(const Decimal& d, int decimals, bool thousands) {
    const int len = static_cast<int>(d.digits.size());
    std::string intPart;
    if (d.exp <= 0)
        intPart = "0";
    else
        for (int i = 0; i < d.exp; ++i) intPart += i < len ? d.digits[static_cast<std::size_t>(i)] : '0';
    std::string out = thousands ? Group(intPart) : intPart;
    if (decimals > 0) {
        out += FS().decimalSeparator;
        for (int j = 0; j < decimals; ++j) {
            // Fraction place j is digit number exp + j. For 0.05 (exp -1) the first place has
            // index -1 and shows 0, and the second has index 0 and shows the 5.
            long idx = static_cast<long>(d.exp) + j;
            out += (idx >= 0 && idx < len) ? d.digits[static_cast<std::size_t>(idx)] : '0';
        }
    }
    return out;
}

std::string CurrencyText(const std::string& n, bool negative) {
    const std::string s = FS().currencyString;
    // n comes without a sign; the layout numbers of the settings place the symbol here and, below,
    // the minus or the brackets. A number not listed takes the default layout, so the switch
    // always returns.
    if (!negative) {
        switch (FS().currencyFormat) {
            case 0:
                return s + n;
            case 1:
                return n + s;
            case 3:
                return n + " " + s;
            default:
                return s + " " + n;
        }
    }
    // With the symbol "R$" and the text 5.00, layout 1 gives "-R$5.00", layout 8 gives "-5.00 R$"
    // and the default gives "-R$ 5.00".
    switch (FS().negCurrFormat) {
        case 0:
            return "(" + s + n + ")";
        case 1:
            return "-" + s + n;
        case 2:
            return s + "-" + n;
        case 3:
            return s + n + "-";
        case 4:
            return "(" + n + s + ")";
        case 5:
            return "-" + n + s;
        case 6:
            return n + "-" + s;
        case 7:
            return n + s + "-";
        case 8:
            return "-" + n + " " + s;
        case 10:
            return n + " " + s + "-";
        case 11:
            return s + " " + n + "-";
        case 12:
            return s + " -" + n;
        case 13:
            return n + "- " + s;
        case 14:
            return "(" + s + " " + n + ")";
        case 15:
            return "(" + n + " " + s + ")";
        default:
            return "-" + s + " " + n;  // 9
    }
}

// A precision below 2 counts as 2; a Currency given no precision (0) keeps all
// its digits.
std::string FloatText(const Number& v, FloatFormat format, int precision, int digits) {
    const int maxPrec = v.MaxPrecision();
    // The order of these three steps matters: the upper limit first, then the missing precision of
    // a Currency, and the minimum of 2 last, so that it doesn't take a Currency's 0 for a small
    // precision.
    if (precision > maxPrec) precision = maxPrec;
    if (v.isCurrency && precision <= 0) precision = maxPrec;
    if (precision < 2) precision = 2;
    switch (format) {
        case FloatFormat::General: {
            Decimal d = v.Convert(precision, 9999);
            return GeneralText(d, precision, digits);
        }
        case FloatFormat::Exponent: {
            return ExponentText(v.Convert(precision, 9999), precision, digits);
        }
        case FloatFormat::Fixed:
        case FloatFormat::Number:
        case FloatFormat::Currency: {
            // For the fixed forms digits means decimal places, while the other two forms use it as
            // the least number of exponent digits.
            digits = std::clamp(digits, 0, 18);
            Decimal d = v.Convert(precision, digits);
            if (d.nan || d.infinite) return SpecialText(d);
            // More integer digits than the precision would have to be filled with zeros that
            // aren't known, so the general form takes over: 10^18 as an extended value has exp 19,
            // above 18, and is written "1E18". The value is converted again because d was already
            // cut to its decimal places.
            if (d.exp > precision) return GeneralText(v.Convert(precision, 9999), precision, 0);
            std::string n = FixedDigits(d, digits, format != FloatFormat::Fixed);
            if (format == FloatFormat::Currency) return CurrencyText(n, d.negative);
            return d.negative ? "-" + n : n;
        }
    }
    return {};
}

// ---------------------------------------------------------------------------
// FormatFloat pictures.

struct Section {
    // The picture "#,##0.00" scans to digitCount 6, decimalIndex 4, firstZero 3, lastZero 6 and
    // thousands set. The text is a view into the caller's picture and must not outlive it.
    std::string_view text;
    int digitCount = 0;     // "0" and "#" placeholders, exponent digits excluded
    int decimalIndex = -1;  // placeholders before the first "."
    // Index of the first "0". Without one it stays above every decimalIndex, so no integer place
    // is forced.
    int firstZero = INT_MAX;
    int lastZero = 0;  // placeholder index + 1 of the last "0"
    bool thousands = false;
    bool scientific = false;
};

std::vector<std::string_view> SplitSections(std::string_view pic) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < pic.size(); ++i) {
        char c = pic[i];
        if (c == '\'' || c == '"') {
            // A semicolon inside quotes doesn't end a section. An unclosed quote runs to the end
            // of the picture, and the jump to the last character lets the loop finish there.
            std::size_t close = pic.find(c, i + 1);
            i = close == std::string_view::npos ? pic.size() - 1 : close;
        } else if (c == ';') {
            out.push_back(pic.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last piece is added even when empty, so there is at least one section and front() is
    // valid for any picture.
    out.push_back(pic.substr(start));
    return out;
}

Section ScanSection(std::string_view text) {
    Section s;
    s.text = text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
            case '0':
            case '#':
                if (c == '0') {
                    // The comparison keeps the first "0", while the next line is overwritten at
                    // each "0" and so ends with the last one.
                    s.firstZero = std::min(s.firstZero, s.digitCount);
                    s.lastZero = s.digitCount + 1;
                }
                ++s.digitCount;
                break;
            case '.':
                // Only the first point divides the section; later ones change nothing.
                if (s.decimalIndex < 0) s.decimalIndex = s.digitCount;
                break;
            case ',':
                s.thousands = true;
                break;
            case '\'':
            case '"': {
                std::size_t close = text.find(c, i + 1);
                i = close == std::string_view::npos ? text.size() : close;
                break;
            }
            case 'E':
            case 'e':
                // An "E" is an exponent only with a sign after it, otherwise it is plain text. The
                // zeros behind the sign are skipped so they don't count as digit placeholders.
                if (i + 1 < text.size() && (text[i + 1] == '+' || text[i + 1] == '-')) {
                    s.scientific = true;
                    i += 1;
                    while (i + 1 < text.size() && text[i + 1] == '0') ++i;
                }
                break;
            default:
                break;
        }
    }
    // Without a point every placeholder stands for an integer place, which leaves no decimals.
    if (s.decimalIndex < 0) s.decimalIndex = s.digitCount;
    return s;
}

// The digits a section shows of v: rounded to its decimal places, or to its
// significant digits for a scientific section (then shownExponent is the exponent
// written and d.exp is moved to the placeholders before the point).
// `full` is v converted with every digit it has (v.Convert(v.MaxPrecision(), 9999)):
// cutting it again gives what a fresh conversion would.
Decimal SectionDigits(const Section& s, const Number& v, const Decimal& full, int& shownExponent) {
    auto cut = [&](int precision, int decimals) {
        Decimal d = full;
        // The last argument makes an exact half of a Currency go to the even neighbour, as in its
        // own conversion.
        RoundDigits(d, KeepCount(precision, d.exp, decimals), v.isCurrency);
        if (d.digits.empty()) d.negative = false;
        return d;
    };
    Decimal d;
    shownExponent = 0;
    if (s.scientific) {
        d = cut(std::clamp(s.digitCount, 1, v.MaxPrecision()), 9999);
        if (!d.digits.empty()) {
            // For "0.00E+00" and 1234.5 the three placeholders keep "123" with exp 4, and one
            // placeholder stands before the point. The exponent shown is 4 - 1 = 3 and exp becomes
            // 1, which is written 1.23E+03.
            shownExponent = d.exp - s.decimalIndex;
            d.exp = s.decimalIndex;
        }
    } else {
        // Here the precision is only an upper bound; the placeholders after the point decide how
        // many decimals stay.
        d = cut(v.MaxPrecision(), s.digitCount - s.decimalIndex);
    }
    return d;
}

std::string FormatPicture(std::string_view picture, const Number& v) {
    auto general = [&] { return FloatText(v, FloatFormat::General, 15, 0); };
    if (picture.empty()) return general();
    // NaN and infinity have no digits to place, so they are answered before a section is chosen.
    const Decimal probe = v.Convert(v.MaxPrecision(), 9999);
    if (probe.nan || probe.infinite) return SpecialText(probe);
    // Nineteen integer digits or more: the general form, unless the picture
    // is scientific.
    if (probe.exp > 18 && !ScanSection(SplitSections(picture).front()).scientific) return general();
    auto sections = SplitSections(picture);
    const int sign = v.Sign();
    // Sections are ordered positive, negative, zero. One that is missing or empty falls back to
    // the first.
    std::size_t index = sign > 0 ? 0 : (sign < 0 ? 1 : 2);
    if (index >= sections.size() || sections[index].empty()) index = 0;
    // An empty section (";(0.00)" for a positive value) means the general form.
    if (sections[index].empty()) return general();
    Section s = ScanSection(sections[index]);
    int shownExponent = 0;
    Decimal d = SectionDigits(s, v, probe, shownExponent);
    // A value that rounds to zero is shown by the zero section (the first when
    // there is none), without a sign.
    bool minusSign = sign < 0 && index == 0;
    if (d.digits.empty() && index != 2) {
        // With "0.00;(0.00)" the value -0.001 starts in the negative section, rounds to nothing
        // there and is done again with the first one, giving "0.00" without brackets. The digits
        // must be cut again because the new section may have other decimal places.
        const std::size_t zeroIndex = sections.size() > 2 && !sections[2].empty() ? 2 : 0;
        if (zeroIndex != index) {
            index = zeroIndex;
            s = ScanSection(sections[index]);
            d = SectionDigits(s, v, probe, shownExponent);
        }
        minusSign = false;
    }
    if (sections[index].empty()) return general();

    const int fracPlaces = s.digitCount - s.decimalIndex;
    // Places that are filled with zeros when the number has no digit there. "#,##0.00" gives
    // minInt 4 - 3 = 1 and minFrac 6 - 4 = 2, so zero reads "0.00".
    const int minInt = s.firstZero < s.decimalIndex ? s.decimalIndex - s.firstZero : 0;
    const int minFrac = s.lastZero > s.decimalIndex ? s.lastZero - s.decimalIndex : 0;

    const int len = static_cast<int>(d.digits.size());
    const int E = d.exp;

    std::string out;
    // Only a negative value shown by the first section gets a minus here. A section chosen for
    // negatives shows just the sign or brackets its own text has.
    if (minusSign && !d.digits.empty()) out += '-';

    auto digitAt = [&](long idx) -> char {
        return (idx >= 0 && idx < len) ? d.digits[static_cast<std::size_t>(idx)] : '0';
    };
    // Integer place p (1 = units) holds digit index E - p.
    auto emitIntPlace = [&](int p, bool mandatory) {
        bool wrote = false;
        // A place the number reaches gets its digit. Beyond that a forced place gets 0 and a "#"
        // writes nothing, not even a separator.
        if (p <= E) {
            out += digitAt(static_cast<long>(E) - p);
            wrote = true;
        } else if (mandatory) {
            out += '0';
            wrote = true;
        }
        // p counts down to the units, so the separators follow places 4, 7, 10 and so on. Commas
        // in the picture only switch this on; where they stand has no effect.
        if (wrote && s.thousands && p > 1 && (p - 1) % 3 == 0) out += FS().thousandSeparator;
    };
    bool leadingDone = false;
    // A section without placeholders writes no digits at all.
    if (s.digitCount == 0) leadingDone = true;
    auto emitLeading = [&]() {
        if (leadingDone) return;
        leadingDone = true;
        // Integer digits beyond the placeholders are all written before the first one, so none
        // gets lost: 12345 with "0.00" has one integer placeholder, and 1, 2, 3 and 4 come out
        // here. A scientific section never needs this, as its exp equals decimalIndex.
        for (int p = E; p > s.decimalIndex; --p) emitIntPlace(p, false);
    };
    // Decides whether the point is written: 5 with "0.##" has no fraction digits and no forced
    // ones, so it reads "5" and not "5.".
    const bool hasFraction = minFrac > 0 || (len > 0 && len > E);

    int place = s.decimalIndex;  // place of the next placeholder
    bool pointSeen = false;
    const std::string_view t = s.text;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        switch (c) {
            case '0':
            case '#': {
                emitLeading();
                if (place > 0) {
                    emitIntPlace(place, place <= minInt);
                } else {
                    // place has run from the integer placeholders down to 0 and below, so place 0
                    // is the first decimal (j = 1) and place -1 the second.
                    int j = 1 - place;
                    long idx = static_cast<long>(E) + j - 1;
                    // Past the last digit a zero is written only up to the last "0" of the
                    // picture: 1.5 with "0.0#" gives "1.5", and with "0.00" gives "1.50".
                    if (idx < len)
                        out += digitAt(idx);
                    else if (j <= minFrac)
                        out += '0';
                }
                --place;
                break;
            }
            case '.':
                if (!pointSeen) {
                    pointSeen = true;
                    // Needed for pictures that start with the point: with ".00" the value 12 has
                    // no integer placeholder, and its digits must come out before the separator.
                    emitLeading();
                    if (hasFraction && fracPlaces > 0 && s.digitCount > 0) out += FS().decimalSeparator;
                }
                break;
            case ',':
                break;
            case '\'':
            case '"': {
                // Quoted text is copied without its quotes and its characters are not read as
                // placeholders. An unclosed quote takes the rest of the section.
                std::size_t close = t.find(c, i + 1);
                std::size_t end = close == std::string_view::npos ? t.size() : close;
                out.append(t.substr(i + 1, end - i - 1));
                i = end;
                break;
            }
            case 'E':
            case 'e':
                if (s.scientific && i + 1 < t.size() && (t[i + 1] == '+' || t[i + 1] == '-')) {
                    bool plus = t[i + 1] == '+';
                    i += 1;
                    int zeros = 0;
                    // The number of zeros after the sign sets the least number of exponent digits,
                    // and they are consumed here so they aren't written as placeholders.
                    while (i + 1 < t.size() && t[i + 1] == '0') {
                        ++i;
                        ++zeros;
                    }
                    out += c;
                    AppendExponent(out, shownExponent, plus, zeros);
                } else {
                    out += c;
                }
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// Format.

[[noreturn]] void FormatError(std::string_view fmt, bool missing) {
    // The message quotes at most 31 bytes of the format, cut between characters so that it stays
    // valid UTF-8.
    std::string shown(BytePrefix(fmt, 31));
    if (missing) throw EConvertError("No argument for format '" + shown + "'");
    throw EConvertError("Format '" + shown + "' invalid or incompatible with argument");
}

std::string HexText(std::uint64_t v) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The loop body runs at least once, so zero gives "0" and not an empty text. Digits come out
    // lowest first and are turned round afterwards.
    do {
        out += hex[v & 15];
        v >>= 4;
    } while (v);
    std::reverse(out.begin(), out.end());
    return out;
}

void ZeroPad(std::string& digits, int prec) {
    // Only ever lengthens: a precision of zero or less, or a text already long enough, leaves the
    // digits as they are.
    if (prec > 0 && static_cast<int>(digits.size()) < prec)
        digits.insert(0, static_cast<std::size_t>(prec) - digits.size(), '0');
}

// Largest width and precision FormatV accepts, which bounds the padding a single conversion can
// ask for.
constexpr int kMaxWidth = 1 << 20;

}  // namespace

std::string FormatV(std::string_view fmt, std::initializer_list<FormatArg> args) {
    const FormatArg* argv = args.begin();
    const std::size_t argc = args.size();
    // Index of the argument the next conversion takes. An explicit index such as "%1:s" moves it,
    // and counting goes on from there.
    std::size_t next = 0;
    std::string out;
    out.reserve(fmt.size() + 16);

    auto takeArg = [&]() -> const FormatArg& {
        // Tested at each use, so an index beyond the list fails here too, and arguments left over
        // at the end are no error.
        if (next >= argc) FormatError(fmt, true);
        return argv[next++];
    };
    auto intArg = [&]() -> long {
        const FormatArg& a = takeArg();
        // Only whole numbers can stand for a "*"; another kind of argument is reported as
        // incompatible.
        if (auto p = std::get_if<std::int64_t>(&a.value())) return static_cast<long>(*p);
        if (auto p = std::get_if<std::uint64_t>(&a.value())) return static_cast<long>(*p);
        FormatError(fmt, false);
    };

    std::size_t i = 0;
    const std::size_t n = fmt.size();
    while (i < n) {
        char c = fmt[i];
        if (c != '%') {
            // Plain text is copied in one piece up to the next "%".
            std::size_t pct = fmt.find('%', i);
            if (pct == std::string_view::npos) pct = n;
            out.append(fmt.substr(i, pct - i));
            i = pct;
            continue;
        }
        ++i;
        if (i >= n) FormatError(fmt, false);
        if (fmt[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // "%" [index ":"] ["-"] [width] ["." prec] type
        auto readNumber = [&](long& v) -> bool {
            // A "*" consumes its argument at once, so in the argument list the width and precision
            // stand before the value they apply to.
            if (i < n && fmt[i] == '*') {
                ++i;
                v = intArg();
                return true;
            }
            if (i < n && fmt[i] >= '0' && fmt[i] <= '9') {
                v = 0;
                while (i < n && fmt[i] >= '0' && fmt[i] <= '9') {
                    // Stops growing once it has reached kMaxWidth, so a long row of digits can't
                    // overflow v; the remaining digits are still read past.
                    if (v < kMaxWidth) v = v * 10 + (fmt[i] - '0');
                    ++i;
                }
                return true;
            }
            return false;
        };
        bool left = false;
        // -1 stands for not given, which differs from a precision of 0.
        long width = -1, prec = -1, num = 0;
        if (i < n && fmt[i] == '-') {
            left = true;
            ++i;
        }
        // The first number may be an index or a width, and only a colon after it tells which. In
        // "%1:5d" the 1 is first read here, then becomes the index, and the 5 is read as the
        // width.
        bool have = readNumber(num);
        if (have && i < n && fmt[i] == ':') {
            ++i;
            if (num < 0) FormatError(fmt, false);
            // Indexes count from zero: "%1:s %s" takes the second argument and then the third.
            next = static_cast<std::size_t>(num);
            if (i < n && fmt[i] == '-') {
                left = true;
                ++i;
            }
            have = readNumber(num);
        }
        if (have) width = num;
        if (i < n && fmt[i] == '.') {
            ++i;
            // A point with no number behind it means precision 0, so "%.f" writes no decimals.
            if (!readNumber(prec)) prec = 0;
        }
        if (i >= n) FormatError(fmt, false);
        if (width > kMaxWidth || prec > kMaxWidth) FormatError(fmt, false);
        // Setting this bit turns a capital letter into its small one, so "%D" and "%d" are the
        // same.
        const char type = static_cast<char>(fmt[i] | 0x20);
        ++i;

        std::string text;
        switch (type) {
            case 'd':
            case 'u':
            case 'x': {
                const FormatArg& a = takeArg();
                bool negative = false;
                std::uint64_t mag = 0;
                if (auto p = std::get_if<std::int64_t>(&a.value())) {
                    std::int64_t val = *p;
                    if (type == 'd') {
                        negative = val < 0;
                        // Negated as unsigned, so that the lowest 64-bit value keeps its right
                        // magnitude.
                        mag = negative ? 0 - static_cast<std::uint64_t>(val) : static_cast<std::uint64_t>(val);
                    } else {
                        // For a narrow argument "u" and "x" see just the low 32 bits: -1 with "%x"
                        // gives FFFFFFFF, and sixteen Fs when it is not narrow.
                        mag = a.narrow() ? static_cast<std::uint32_t>(val) : static_cast<std::uint64_t>(val);
                    }
                } else if (auto q = std::get_if<std::uint64_t>(&a.value())) {
                    mag = *q;
                } else {
                    FormatError(fmt, false);
                }
                text = type == 'x' ? HexText(mag) : std::to_string(mag);
                ZeroPad(text, static_cast<int>(prec));
                // The sign goes in after the zeros, so the precision counts digits only: -42 with
                // "%.5d" gives "-00042".
                if (negative) text.insert(0, 1, '-');
                break;
            }
            case 'e':
            case 'f':
            case 'g':
            case 'n':
            case 'm': {
                const FormatArg& a = takeArg();
                Number v;
                if (auto p = std::get_if<long double>(&a.value()))
                    v = Num(*p);
                else if (auto q = std::get_if<Currency>(&a.value()))
                    v = Num(*q);
                else
                    FormatError(fmt, false);
                // The fixed forms carry every digit the argument has: 18 of an
                // extended value, 19 of a Currency.
                const int fixedPrecision = v.MaxPrecision();
                switch (type) {
                    case 'e':
                        // For "e" and "g" the precision counts significant digits, 15 unless
                        // given. For "e" that is one digit before the point and 14 after it, with
                        // at least three in the exponent.
                        text = FloatText(v, FloatFormat::Exponent, prec < 0 ? 15 : static_cast<int>(prec), 3);
                        break;
                    case 'g':
                        text = FloatText(v, FloatFormat::General, prec < 0 ? 15 : static_cast<int>(prec), 0);
                        break;
                    case 'f':
                        // For "f", "n" and "m" the precision counts decimal places instead, and
                        // the significant digits stay at the most the argument holds.
                        text = FloatText(v, FloatFormat::Fixed, fixedPrecision, prec < 0 ? 2 : static_cast<int>(prec));
                        break;
                    case 'n':
                        text = FloatText(v, FloatFormat::Number, fixedPrecision, prec < 0 ? 2 : static_cast<int>(prec));
                        break;
                    default:
                        text = FloatText(v, FloatFormat::Currency, fixedPrecision,
                                         prec < 0 ? FS().currencyDecimals : static_cast<int>(prec));
                        break;
                }
                break;
            }
            case 's': {
                const FormatArg& a = takeArg();
                auto p = std::get_if<std::string>(&a.value());
                if (!p) FormatError(fmt, false);
                // The precision of a text is the most characters shown, counted as characters so
                // that an accented letter isn't split.
                text = prec >= 0 ? std::string(CharPrefix(*p, static_cast<std::size_t>(prec))) : *p;
                break;
            }
            case 'p': {
                const FormatArg& a = takeArg();
                auto p = std::get_if<const void*>(&a.value());
                if (!p) FormatError(fmt, false);
                text = HexText(reinterpret_cast<std::uintptr_t>(*p));
                // Always the full width of a pointer, which is 16 digits where pointers have 8
                // bytes.
                ZeroPad(text, static_cast<int>(sizeof(void*) * 2));
                break;
            }
            default:
                FormatError(fmt, false);
        }
        // The width is a minimum: a longer text passes uncut. "ção" with width 5 gets two blanks,
        // in front of it or, with "-", behind it.
        if (width > 0) {
            std::size_t chars = CharCount(text);
            if (chars < static_cast<std::size_t>(width)) {
                std::size_t pad = static_cast<std::size_t>(width) - chars;
                if (left)
                    text.append(pad, ' ');
                else
                    text.insert(0, pad, ' ');
            }
        }
        out += text;
    }
    return out;
}

std::string FormatFloat(std::string_view picture, long double value) { return FormatPicture(picture, Num(value)); }
std::string FormatCurr(std::string_view picture, Currency value) { return FormatPicture(picture, Num(value)); }

std::string FloatToStrF(long double value, FloatFormat format, int precision, int digits) {
    return FloatText(Num(value), format, precision, digits);
}
// Fifteen significant digits hide the tail of a binary fraction: the double sum of 0.1 and 0.2 is
// shown as 0.3.
std::string FloatToStr(long double value) { return FloatText(Num(value), FloatFormat::General, 15, 0); }
// The precision of 0 makes FloatText keep every digit of a Currency, so nothing is rounded here.
std::string CurrToStr(Currency value) { return FloatText(Num(value), FloatFormat::General, 0, 0); }
std::string CurrToStrF(Currency value, FloatFormat format, int digits) {
    return FloatText(Num(value), format, 0, digits);
}

std::string IntToStr(std::int64_t value) { return std::to_string(value); }
std::string IntToHex(std::uint64_t value, int digits) {
    std::string s = HexText(value);
    // Pads to 32 digits at most and never shortens: 255 with 4 digits gives "00FF", and with 1
    // digit still "FF".
    ZeroPad(s, std::min(digits, 32));
    return s;
}

// ---------------------------------------------------------------------------
// Conversions from text.

namespace {

[[noreturn]] void InvalidInteger(std::string_view s) {
    throw EConvertError("'" + std::string(s) + "' is not a valid integer value");
}
[[noreturn]] void InvalidFloat(std::string_view s) {
    throw EConvertError("'" + std::string(s) + "' is not a valid floating point value");
}

// Leading blanks, sign, decimal or "$"/"0x"/"x" hexadecimal digits, and nothing after.
// Decimal values must fit [min, max]; hexadecimal ones `bits` bits (and wrap).
bool ParseInteger(std::string_view s, int bits, std::int64_t& out) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    // The sign stands before a hexadecimal prefix, so "-$10" is -16.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    bool hex = false;
    if (i < s.size() && s[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    } else if (i < s.size() && (s[i] == 'x' || s[i] == 'X')) {
        hex = true;
        ++i;
    }
    // Refuses an empty text, and a sign or prefix with no digits after it.
    if (i >= s.size()) return false;
    // A shift by all 64 bits is undefined, so that size gets its limit directly.
    const std::uint64_t hexMax = bits == 64 ? UINT64_MAX : (std::uint64_t(1) << bits) - 1;
    // The negative side reaches one further: with 32 bits the limit is 2147483648 after a minus
    // and 2147483647 otherwise.
    const std::uint64_t decMax = (std::uint64_t(1) << (bits - 1)) - (negative ? 0 : 1);
    std::uint64_t v = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        const std::uint64_t base = hex ? 16 : 10;
        const std::uint64_t limit = hex ? hexMax : decMax;
        // Tested before multiplying, so v can never overflow. With the limit 2147483647 and v =
        // 214748364, the digit 7 gives (limit - 7) / 10 = 214748364 and passes; the digit 8 gives
        // 214748363 and is refused.
        if (v > (limit - digit) / base) return false;
        v = v * base + digit;
    }
    std::int64_t r;
    // Hexadecimal digits are taken as a bit pattern: "$FFFFFFFF" read with 32 bits is -1, and with
    // 64 bits it is 4294967295.
    if (hex) {
        if (bits == 32)
            r = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        else
            r = static_cast<std::int64_t>(v);
        if (negative) r = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(r));
        // Negating may leave the 32-bit range, so the result is wrapped again: "-$80000000"
        // becomes 2147483648 and returns to -2147483648.
        if (bits == 32) r = static_cast<std::int32_t>(static_cast<std::uint32_t>(r));
    } else {
        r = negative ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
    }
    // Written only on success; each refusal above leaves the caller's value untouched.
    out = r;
    return true;
}

// The parts of a number text: sign, mantissa digits (without leading zeros),
// the power of ten that applies to them.
struct ParsedNumber {
    bool negative = false;
    std::string digits;
    // The value is digits * 10^exponent, so 12.5 is "125" with exponent -1.
    long exponent = 0;
};

bool ParseNumberText(std::string_view s, ParsedNumber& p) {
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n && s[i] == ' ') ++i;
    if (i < n && (s[i] == '-' || s[i] == '+')) p.negative = s[i++] == '-';
    bool anyDigit = false;
    long fracDigits = 0;
    while (i < n && s[i] >= '0' && s[i] <= '9') {
        anyDigit = true;
        // Leading zeros are dropped, so empty digits together with anyDigit mean the value zero.
        if (!(p.digits.empty() && s[i] == '0')) p.digits += s[i];
        ++i;
    }
    if (i < n && s[i] == FS().decimalSeparator) {
        ++i;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            anyDigit = true;
            if (!(p.digits.empty() && s[i] == '0')) p.digits += s[i];
            // Counts the dropped zeros too, as they still move the point: for 0.05 the digits are
            // "5" and the exponent is -2.
            ++fracDigits;
            ++i;
        }
    }
    // One digit on either side of the separator is enough, so "5." and ".5" are numbers, while a
    // sign or a separator alone is not. Thousand separators are refused like any other character.
    if (!anyDigit) return false;
    long exp = 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool expNeg = false;
        if (i < n && (s[i] == '-' || s[i] == '+')) expNeg = s[i++] == '-';
        if (i >= n || s[i] < '0' || s[i] > '9') return false;
        while (i < n && s[i] >= '0' && s[i] <= '9') {
            // Large exponents stop growing here so that they can't overflow; the remaining digits
            // are still read past.
            if (exp < 100000) exp = exp * 10 + (s[i] - '0');
            ++i;
        }
        if (expNeg) exp = -exp;
    }
    while (i < n && s[i] == ' ') ++i;
    // Only blanks may follow the number, and any other rest refuses the whole text.
    if (i != n) return false;
    p.exponent = exp - fracDigits;
    return true;
}

locale_t CLocale() {
    // Created once and kept for the whole run. With it strtold_l doesn't depend on the locale the
    // program has set.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

bool ParseExtended(std::string_view s, long double& out) {
    ParsedNumber p;
    if (!ParseNumberText(s, p)) return false;
    if (p.digits.empty()) {
        // Unlike the text writers, the parser keeps the sign of minus zero.
        out = p.negative ? -0.0L : 0.0L;
        return true;
    }
    // Rebuilt without any decimal separator, 12.5 as "125e-1", so the separator of the settings
    // never reaches the C library.
    std::string c = (p.negative ? "-" : "") + p.digits + "e" + std::to_string(p.exponent);
    char* end = nullptr;
    long double v = strtold_l(c.c_str(), &end, CLocale());
    // A number too large for the type comes back as infinity and is refused, while one too small
    // simply becomes zero or nearly zero.
    if (std::isinf(v)) return false;
    out = v;
    return true;
}

bool ParseCurrency(std::string_view s, Currency& out) {
    ParsedNumber p;
    if (!ParseNumberText(s, p)) return false;
    if (p.digits.empty()) {
        out = Currency{};
        return true;
    }
    long shift = p.exponent + 4;  // value in ten-thousandths = digits * 10^shift
    const long len = static_cast<long>(p.digits.size());
    // The largest raw value has 19 digits, so more can't fit. Checking first also bounds the zeros
    // appended below.
    if (len + shift > 19) return false;
    std::string whole;
    bool up = false;
    if (shift >= 0) {
        whole = p.digits + std::string(static_cast<std::size_t>(shift), '0');
    } else {
        // Digits that lie at or above one ten-thousandth. 1.23456 has the digits "123456" and
        // shift -1, so 5 are kept, the 6 is left over, and the raw value rounds up to 12346.
        long keep = len + shift;
        // The value is below a tenth of one ten-thousandth and rounds to zero. With keep = 0 it
        // may still reach a half, so that case goes on.
        if (keep < 0) {
            out = Currency{};
            return true;
        }
        whole = keep > 0 ? p.digits.substr(0, static_cast<std::size_t>(keep)) : std::string();
        std::string rest = keep > 0 ? p.digits.substr(static_cast<std::size_t>(keep))
                                    : std::string(static_cast<std::size_t>(-keep), '0') + p.digits;
        if (rest[0] > '5')
            up = true;
        else if (rest[0] == '5') {
            // An exact half goes to the even neighbour, as in the formatting of a Currency:
            // 0.00005 becomes 0, and 0.00015 becomes 0.0002. Any nonzero digit after the 5 makes
            // it more than a half and rounds up.
            bool beyond = rest.find_first_not_of('0', 1) != std::string::npos;
            int last = whole.empty() ? 0 : whole.back() - '0';
            up = beyond || (last % 2 == 1);
        }
    }
    unsigned __int128 v = 0;
    for (char ch : whole) v = v * 10 + static_cast<unsigned>(ch - '0');
    if (up) ++v;
    // The negative side has one value more. The test comes after rounding, since rounding up may
    // itself pass the limit.
    const unsigned __int128 limit = p.negative ? (unsigned __int128)INT64_MAX + 1 : (unsigned __int128)INT64_MAX;
    if (v > limit) return false;
    out = Currency::FromRaw(p.negative ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(v))
                                       : static_cast<std::int64_t>(v));
    return true;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Folds only the letters A to Z; other bytes, such as those of accented letters, must be
        // equal.
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

bool TryStrToInt(std::string_view s, int& out) {
    std::int64_t v;
    if (!ParseInteger(s, 32, v)) return false;
    out = static_cast<int>(v);
    return true;
}
int StrToInt(std::string_view s) {
    int v;
    if (!TryStrToInt(s, v)) InvalidInteger(s);
    return v;
}
int StrToIntDef(std::string_view s, int def) {
    int v;
    // The default answers for numbers out of range as well as for unreadable text.
    return TryStrToInt(s, v) ? v : def;
}
bool TryStrToInt64(std::string_view s, std::int64_t& out) { return ParseInteger(s, 64, out); }
std::int64_t StrToInt64(std::string_view s) {
    std::int64_t v;
    if (!TryStrToInt64(s, v)) InvalidInteger(s);
    return v;
}
std::int64_t StrToInt64Def(std::string_view s, std::int64_t def) {
    std::int64_t v;
    return TryStrToInt64(s, v) ? v : def;
}

bool TryStrToFloat(std::string_view s, double& out) {
    long double v;
    if (!ParseExtended(s, v)) return false;
    // Checked while still a long double, because converting a value beyond the range of double is
    // undefined.
    if (std::fabs(v) > std::numeric_limits<double>::max()) return false;
    out = static_cast<double>(v);
    return true;
}
double StrToFloat(std::string_view s) {
    double v;
    if (!TryStrToFloat(s, v)) InvalidFloat(s);
    return v;
}
double StrToFloatDef(std::string_view s, double def) {
    double v;
    return TryStrToFloat(s, v) ? v : def;
}
long double StrToExtended(std::string_view s) {
    long double v;
    if (!ParseExtended(s, v)) InvalidFloat(s);
    return v;
}

bool TryStrToCurr(std::string_view s, Currency& out) { return ParseCurrency(s, out); }
Currency StrToCurr(std::string_view s) {
    Currency v;
    if (!TryStrToCurr(s, v)) InvalidFloat(s);
    return v;
}
Currency StrToCurrDef(std::string_view s, Currency def) {
    Currency v;
    return TryStrToCurr(s, v) ? v : def;
}

bool TryStrToBool(std::string_view s, bool& out) {
    long double v;
    // Numbers are tried first and anything but zero is true, so the "-1" and "0" that BoolToStr
    // writes are read back correctly.
    if (ParseExtended(s, v)) {
        out = v != 0;
        return true;
    }
    // The words are compared whole, in either case; blanks around them, which a number may have,
    // make the text invalid.
    if (SameTextAscii(s, "True")) {
        out = true;
        return true;
    }
    if (SameTextAscii(s, "False")) {
        out = false;
        return true;
    }
    return false;
}
bool StrToBool(std::string_view s) {
    bool v;
    if (!TryStrToBool(s, v)) throw EConvertError("'" + std::string(s) + "' is not a valid boolean value");
    return v;
}
bool StrToBoolDef(std::string_view s, bool def) {
    bool v;
    return TryStrToBool(s, v) ? v : def;
}
std::string BoolToStr(bool b, bool useBoolStrs) {
    if (useBoolStrs) return b ? "True" : "False";
    return b ? "-1" : "0";
}

}  // namespace rtl
