#include "CustomEditRules.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "ov_api/uUtils.h"
#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "ui/LeituraNumero.h"

namespace forms {
namespace {

constexpr char32_t kDecimal = U',';
constexpr char32_t kThousands = U'.';
constexpr char32_t kDateSep = U'/';
constexpr char32_t kTimeSep = U':';
constexpr char32_t kCurrencyFirst = U'R';  // first character of "R$"

int Places(const TqvEditSettings& s) { return std::clamp(s.decimalPlaces, 0, 18); }

std::string Hashes(int n) { return std::string(static_cast<std::size_t>(n), '#'); }

long double Truncated(long double v) { return std::trunc(v); }

std::int64_t ToInt64(long double v) {
    long double t = Truncated(v);
    if (!(t >= -9.2e18L && t <= 9.2e18L)) return 0;
    return static_cast<std::int64_t>(t);
}

bool Digit(char32_t c) { return c >= U'0' && c <= U'9'; }

bool DecimalStyle(TEditType style) { return style == esFloat || style == esCurrency || style == esPercentage; }

bool AllDigits(std::u32string_view t) { return std::all_of(t.begin(), t.end(), Digit); }

// Where the run of digits and full stops that ends at `end` starts.
std::size_t RunStart(std::u32string_view t, std::size_t end) {
    std::size_t b = end;
    while (b > 0 && (Digit(t[b - 1]) || t[b - 1] == kThousands)) --b;
    return b;
}

}  // namespace

long double TqvEditRules::ParseNumber(std::string_view text, TEditType style) {
    std::u32string chars = rtl::Utf8ToU32(text);
    if (DecimalStyle(style)) {
        // Separators that read as no number give no number (never another one).
        auto read = ui::SeparadoresLidos(chars);
        if (!read) return 0;
        chars = std::move(*read);
    }
    bool negative = chars.find(U'-') != std::u32string::npos ||
                    (chars.find(U'(') != std::u32string::npos && chars.find(U')') != std::u32string::npos);
    int budget = style == esInteger ? 0 : 1;
    std::string taken;
    for (char32_t c : chars) {
        if (c == kDecimal) --budget;
        if (budget < 0) break;
        if ((c >= U'0' && c <= U'9') || c == kDecimal) taken += static_cast<char>(c);
    }
    taken = rtl::Trim(taken);
    if (negative) taken = "-" + taken;
    if (taken.empty() || taken == "-") taken = "0";
    try {
        return rtl::StrToExtended(taken);
    } catch (const std::exception&) {
        return 0;
    }
}

std::string TqvEditRules::NumberTextError(std::string_view text, TEditType style) {
    if (!DecimalStyle(style)) return {};
    return ui::RecusaNumero(text);
}

std::string TqvEditRules::TextError(std::string_view text, const TqvEditSettings& s) {
    const TEditType style = s.editStyle;
    if (style != esInteger && !DecimalStyle(style)) return {};
    // The box's own marks (the currency symbol, the percent sign, a
    // negative written in brackets) are no part of the number.
    std::u32string chars = rtl::Utf8ToU32(rtl::Trim(text));
    std::u32string number;
    bool brackets = false;
    for (char32_t c : chars) {
        if (c == U' ' || (style == esCurrency && (c == kCurrencyFirst || c == U'$')) ||
            (style == esPercentage && c == U'%'))
            continue;
        if (c == U'(' || c == U')') {
            brackets = true;
            continue;
        }
        number += c;
    }
    if (brackets && (number.empty() || number[0] != U'-')) number.insert(number.begin(), U'-');
    const std::string read = rtl::U32ToUtf8(number);
    const std::string error = ui::RecusaNumeroDaCaixa(read, style == esInteger ? 0 : Places(s), s.negativo);
    if (error.empty()) return {};
    // The refusal names the text as the clerk sees it.
    const std::string quoted = "'" + read + "'";
    const std::size_t at = error.find(quoted);
    if (at == std::string::npos) return error;
    return error.substr(0, at) + "'" + rtl::Trim(text) + "'" + error.substr(at + quoted.size());
}

long double TqvEditRules::AsFloat(std::string_view text, TEditType style) {
    long double v = ParseNumber(text, style);
    return style == esPercentage ? v / 100 : v;
}

std::int64_t TqvEditRules::AsInteger(std::string_view text, TEditType style) { return ToInt64(AsFloat(text, style)); }

bool TqvEditRules::IsEmpty(std::string_view text) { return rtl::Trim(text).empty(); }

bool TqvEditRules::IsValidDate(std::string_view text) {
    if (IsEmpty(text) || text.find('/') == std::string_view::npos) return false;
    rtl::TDateTime dt;
    return rtl::TryStrToDateTime(text, dt);
}

std::string TqvEditRules::FloatText(long double value, int decimalPlaces) {
    return rtl::FormatFloat("###############0." + Hashes(std::clamp(decimalPlaces, 0, 18)), value);
}

std::string TqvEditRules::EditText(std::string_view text, const TqvEditSettings& s) {
    long double v = AsFloat(text, s.editStyle);
    switch (s.editStyle) {
        case esInteger:
            return rtl::IntToStr(ToInt64(v));
        case esFloat:
            return rtl::FloatToStr(v);
        case esCurrency:
            return rtl::FloatToStrF(v, rtl::FloatFormat::Fixed, 15, Places(s));
        case esPercentage:
            return rtl::FloatToStrF(v * 100, rtl::FloatFormat::Fixed, 15, Places(s));
        case esGeneral:
        case esDateTime:
        case esBarCode:
            break;
    }
    return std::string(text);
}

std::string TqvEditRules::DisplayText(std::string_view text, const TqvEditSettings& s) {
    if (s.editStyle == esDateTime) {
        rtl::TDateTime dt;
        if (IsValidDate(text) && rtl::TryStrToDateTime(text, dt)) return rtl::FormatDateTime(s.dateFormat, dt);
        return std::string(text);
    }
    if (s.editStyle == esGeneral || s.editStyle == esBarCode) return std::string(text);
    long double v = AsFloat(text, s.editStyle);
    switch (s.editStyle) {
        case esInteger:
            return rtl::Format("%." + std::to_string(Places(s)) + "d", ToInt64(v));
        case esFloat:
            return rtl::FormatFloat("#################0." + Hashes(Places(s)), v);
        case esCurrency:
            return rtl::FloatToStrF(v, s.displaySymbol ? rtl::FloatFormat::Currency : rtl::FloatFormat::Number, 15,
                                    Places(s));
        case esPercentage:
            return rtl::FloatToStrF(v * 100, rtl::FloatFormat::Fixed, 15, Places(s)) + (s.displaySymbol ? "%" : "");
        default:
            break;
    }
    return std::string(text);
}

TqvKeyResult TqvEditRules::FilterKey(char32_t key, std::u32string_view text, int selStart, int selLength,
                                     const TqvEditSettings& s, bool commaFromStop, bool stopFromComma) {
    TqvKeyResult r;
    const int len = static_cast<int>(text.size());
    selStart = std::clamp(selStart, 0, len);
    selLength = std::clamp(selLength, 0, len - selStart);
    const TEditType style = s.editStyle;
    r.commaFromStop = commaFromStop;

    // A full stop typed after the comma can only be the English way of
    // writing a number ("1,234.56"): the box takes it as typed, and what
    // follows it, so that the text is refused in words as a whole when the
    // box is left (NumberTextError), as a pasted one is; it never jumps to
    // the decimals to make another number. After a comma typed as a full
    // stop no separator follows but as thousands (step 0).
    if (DecimalStyle(style)) {
        const std::size_t p = text.find(kDecimal);
        const bool aposVirgula = p != std::u32string_view::npos && static_cast<std::size_t>(selStart) > p;
        const bool separador = key == kThousands || key == kDecimal;
        if (ui::SeparadoresForaDeOrdem(text) || (key == kThousands && aposVirgula && !commaFromStop)) {
            if (Digit(key) || separador || key == kBackspace) {
                r.key = key;
                r.commaFromStop = false;
                return r;
            }
        }
    }

    // 0. Thousands typed at the end of a decimal number: the comma typed as a
    // full stop becomes the thousands separator it was.
    if (DecimalStyle(style) && selLength == 0 && selStart == len) {
        const std::size_t p = text.find(kDecimal);
        if (p != std::u32string_view::npos && commaFromStop) {
            const std::u32string_view tail = text.substr(p + 1);
            const std::size_t b = RunStart(text, p);
            // The run of digits as it would stand with the comma a full stop
            // again: thousands only where it groups them ("1.234", not "1234.567").
            std::u32string run(text.substr(b, p - b));
            (run += kThousands) += tail;
            if (Digit(key)) run += key;
            const bool thousands =
                AllDigits(tail) && ui::MilharesAgrupados(run) &&
                ((Digit(key) && tail.size() + 1 == 3) || ((key == kDecimal || key == kThousands) && tail.size() == 3));
            if (thousands) {
                r.replaceText = true;
                r.text = std::u32string(text);
                r.text[p] = kThousands;
                r.text += Digit(key) ? key : kDecimal;
                r.cursor = static_cast<int>(r.text.size());
                r.commaFromStop = key == kThousands;
                r.stopFromComma = Digit(key);
                return r;
            }
        }
        // A separator after a comma typed as a full stop that is no thousands
        // separator goes in as typed: leaving the box refuses the text in
        // words, as it refuses it pasted (NumberTextError, TextError).
        if (p != std::u32string_view::npos && commaFromStop && (key == kDecimal || key == kThousands)) {
            r.key = key;
            r.commaFromStop = false;
            return r;
        }
        const std::size_t stop = text.rfind(kThousands);
        // The thousands a comma typed as a full stop became are the decimals
        // again on a fourth digit, in a box that takes them.
        if (p == std::u32string_view::npos && stopFromComma && Digit(key) && Places(s) > 3 &&
            stop != std::u32string_view::npos && text.find(kThousands) == stop && text.size() - stop - 1 == 3 &&
            AllDigits(text.substr(stop + 1))) {
            r.replaceText = true;
            r.text = std::u32string(text);
            r.text[stop] = kDecimal;
            r.text += key;
            r.cursor = static_cast<int>(r.text.size());
            r.commaFromStop = true;
            return r;
        }
        // A fourth digit in a group of thousands goes in as typed ("1.2345"
        // reads as it reads pasted, or is refused in words).
    }

    // 1. The thousands key types the decimal separator; a second one jumps to the decimals.
    if (style == esFloat || style == esCurrency || style == esPercentage) {
        const bool stop = key == kThousands;
        if (key == kThousands) key = kDecimal;
        auto p = text.find(kDecimal);
        if (key == kDecimal && p == std::u32string_view::npos) r.commaFromStop = stop;
        if (key == kDecimal && p != std::u32string_view::npos) {
            r.moveSelection = true;
            r.selStart = static_cast<int>(p) + 1;
            r.selLength = len - r.selStart;
            selStart = r.selStart;
            selLength = r.selLength;
        }
    }

    // 2. Numbers and barcodes. A number box keeps every character typed, as
    // a paste keeps its text: a letter, a stray sign or separator stay, and
    // leaving the box (or a step that reads it) refuses the text in words
    // (TextError: "'1a2' não é um número válido"), never a key dropped so
    // that the box shows another number. A barcode takes digits, signs and
    // brackets only. Control characters are no part of a text.
    if (style != esGeneral && style != esDateTime) {
        std::u32string allowed = U"0123456789-()";
        if (style == esFloat) allowed += kDecimal;
        if (style == esCurrency) (allowed += kDecimal) += kCurrencyFirst;
        if (style == esPercentage) (allowed += kDecimal) += U'%';
        const bool printable = key >= 32 && key != 127 && !(key >= 0x80 && key < 0xA0);
        bool isAllowed = style == esBarCode ? allowed.find(key) != std::u32string::npos : printable;
        bool accepted;
        if (text.find(kDecimal) != std::u32string_view::npos) {
            // A digit past the decimals the box shows is kept: leaving the
            // box refuses it in words (TextError), as it refuses it pasted,
            // never dropping it to show another number.
            accepted = isAllowed && key != kDecimal;
        } else {
            accepted = isAllowed;
        }
        r.key = (key == kBackspace || accepted) ? key : 0;
        return r;
    }

    // 3. Dates.
    if (style == esDateTime) {
        bool ok = key < 32 || (key >= U'0' && key <= U'9') || key == kDateSep || key == kTimeSep;
        r.key = ok ? key : 0;
        return r;
    }

    // 4. General text.
    r.key = key;
    std::u32string accept = rtl::Utf8ToU32(s.acceptChars);
    if (accept.find(key) != std::u32string::npos) return r;
    bool letter = core::IsLetter(key);
    bool digit = core::IsDigit(key);
    if (!(s.options & foAlpha) && letter) r.key = 0;
    if (!(s.options & foNumeric) && digit) r.key = 0;
    if (!(s.options & foChar) && !letter && !digit && !core::IsControlChar(key)) r.key = 0;
    return r;
}

std::string TqvEditRules::TextOnExit(std::string_view text, const TqvEditSettings& s, rtl::TDateTime today) {
    std::string t(text);
    if (!t.empty() && (s.options & foCaptalizeFirst)) t = core::CapitalizeName(t);
    if (s.editStyle == esDateTime && !t.empty() && t.find('/') == std::string::npos)
        t += "/" + std::to_string(rtl::MonthOf(today));
    return t;
}

}  // namespace forms
