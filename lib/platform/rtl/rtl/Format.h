#pragma once
// Format, FormatFloat and the number/text conversions of the original run time,
// with the fixed Brazilian settings: "," decimal, "." thousands, "R$ " currency.
// The machine's locale is never consulted.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "rtl/Currency.h"

namespace rtl {

// The fixed settings (read-only; the program never changes them).
struct FormatSettings {
    char decimalSeparator = ',';
    char thousandSeparator = '.';
    const char* currencyString = "R$";
    int currencyFormat = 2;  // "R$ 1,00"
    // Negative amounts: the Brazilian regional default of the stores' Windows
    // stations (pattern 9), "-R$ 1,00".
    int negCurrFormat = 9;
    int currencyDecimals = 2;
};
const FormatSettings& DefaultFormatSettings();

// One argument of Format: what the original's "array of const" could hold.
class FormatArg {
public:
    using Value = std::variant<std::int64_t, std::uint64_t, long double, Currency, std::string, const void*, bool>;
    // 32-bit integers keep their width: "%x" and "%u" of -1 give "FFFFFFFF" and
    // "4294967295", as for the original's Integer; 64-bit ones use 64 bits.
    FormatArg(int v) : v_(std::int64_t(v)), narrow_(true) {}
    FormatArg(long v) : v_(std::int64_t(v)) {}
    FormatArg(long long v) : v_(std::int64_t(v)) {}
    FormatArg(unsigned v) : v_(std::int64_t(v)), narrow_(true) {}
    FormatArg(unsigned long v) : v_(std::uint64_t(v)) {}
    FormatArg(unsigned long long v) : v_(std::uint64_t(v)) {}
    FormatArg(float v) : v_((long double)v) {}
    FormatArg(double v) : v_((long double)v) {}
    FormatArg(long double v) : v_(v) {}
    FormatArg(Currency v) : v_(v) {}
    FormatArg(char v) : v_(std::string(1, v)) {}
    FormatArg(const char* v) : v_(std::string(v ? v : "")) {}
    FormatArg(std::string v) : v_(std::move(v)) {}
    FormatArg(std::string_view v) : v_(std::string(v)) {}
    FormatArg(const void* v) : v_(v) {}
    FormatArg(bool v) : v_(v) {}
    const Value& value() const { return v_; }
    bool narrow() const { return narrow_; }

private:
    Value v_;
    bool narrow_ = false;
};

// Format(fmt, args...): %s %d %u %x %e %f %g %n %m %p, with "%[index:][-][width][.prec]type",
// "*" for width or precision taken from the arguments, "%%" for a percent sign.
// Width and precision count characters, not UTF-8 bytes. "%05d" pads with blanks
// (there is no zero flag); "%.5d" pads with zeros.
// A wrong argument type raises EConvertError "Format '%s' invalid or incompatible
// with argument", a missing argument "No argument for format '%s'" (the first 31
// bytes of the format text).
std::string FormatV(std::string_view fmt, std::initializer_list<FormatArg> args);
template <class... A>
std::string Format(std::string_view fmt, const A&... args) {
    return FormatV(fmt, {FormatArg(args)...});
}

// Rounding of every float text: the value's decimal digits (18 significant digits
// of the extended value; a Currency's exact digits) are cut with halves going away
// from zero, so 2.5 -> "3", 0.125 -> "0,13", but the double 1.005 (really
// 1.00499999...) -> "1,00". A result that rounds to zero carries no minus sign.
//
// Pictures: "0" "#" "," "." "E+" "E-" "e+" "e-", quoted literals, ";" sections
// (positive;negative;zero). Examples: "###,###,##0.00", ",0.00", "000000", "0.###".
// Any other character (also "%") is copied as it is; an empty picture gives FloatToStr.
std::string FormatFloat(std::string_view picture, long double value);
std::string FormatCurr(std::string_view picture, Currency value);

enum class FloatFormat { General, Exponent, Fixed, Number, Currency };
std::string FloatToStrF(long double value, FloatFormat format, int precision, int digits);
// General form with 15 significant digits: 0.1 -> "0,1", 1e-5 -> "1E-5", 1e15 -> "1E15".
std::string FloatToStr(long double value);
std::string CurrToStr(Currency value);
// CurrToStrF(value, Currency, 2) -> "R$ 1.234,50".
std::string CurrToStrF(Currency value, FloatFormat format, int digits);

std::string IntToStr(std::int64_t value);
std::string IntToHex(std::uint64_t value, int digits);

// Conversions from text. The plain forms raise EConvertError naming the text
// ("'abc' is not a valid integer value", "'abc' is not a valid floating point value",
// "'abc' is not a valid boolean value").
// Integers: leading blanks, a sign, decimal digits or "$"/"0x" hexadecimal (up to
// the type's width, "$FFFFFFFF" is -1 for int); nothing may follow the digits.
// Floats: leading and trailing blanks, "," as the decimal separator (a "." is
// refused), an exponent, no thousands separators.
int StrToInt(std::string_view s);
int StrToIntDef(std::string_view s, int def);
bool TryStrToInt(std::string_view s, int& out);
std::int64_t StrToInt64(std::string_view s);
std::int64_t StrToInt64Def(std::string_view s, std::int64_t def);
bool TryStrToInt64(std::string_view s, std::int64_t& out);
double StrToFloat(std::string_view s);
double StrToFloatDef(std::string_view s, double def);
bool TryStrToFloat(std::string_view s, double& out);
long double StrToExtended(std::string_view s);
Currency StrToCurr(std::string_view s);
Currency StrToCurrDef(std::string_view s, Currency def);
bool TryStrToCurr(std::string_view s, Currency& out);
// "True" and "False" in any case, or any number (0 is false, any other is true).
bool StrToBool(std::string_view s);
bool StrToBoolDef(std::string_view s, bool def);
bool TryStrToBool(std::string_view s, bool& out);
// useBoolStrs: "True"/"False"; otherwise "-1"/"0".
std::string BoolToStr(bool b, bool useBoolStrs = false);

}  // namespace rtl
