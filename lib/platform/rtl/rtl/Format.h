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
    int currencyFormat = 2;      // "R$ 1,00"
    int negCurrFormat = 14;      // "(R$ 1,00)"
    int currencyDecimals = 2;
};
const FormatSettings& DefaultFormatSettings();

// One argument of Format: what the original's "array of const" could hold.
class FormatArg {
public:
    using Value = std::variant<std::int64_t, std::uint64_t, long double, Currency, std::string, const void*, bool>;
    FormatArg(int v) : v_(std::int64_t(v)) {}
    FormatArg(long v) : v_(std::int64_t(v)) {}
    FormatArg(long long v) : v_(std::int64_t(v)) {}
    FormatArg(unsigned v) : v_(std::int64_t(v)) {}
    FormatArg(unsigned long v) : v_(std::uint64_t(v)) {}
    FormatArg(unsigned long long v) : v_(std::uint64_t(v)) {}
    FormatArg(float v) : v_((long double)v) {}
    FormatArg(double v) : v_((long double)v) {}
    FormatArg(long double v) : v_(v) {}
    FormatArg(Currency v) : v_(v) {}
    FormatArg(const char* v) : v_(std::string(v ? v : "")) {}
    FormatArg(std::string v) : v_(std::move(v)) {}
    FormatArg(std::string_view v) : v_(std::string(v)) {}
    FormatArg(const void* v) : v_(v) {}
    FormatArg(bool v) : v_(v) {}
    const Value& value() const { return v_; }
private:
    Value v_;
};

// Format(fmt, args...): %s %d %u %x %e %f %g %n %m %p, with "%[index:][-][width][.prec]type",
// "*" for width or precision taken from the arguments, "%%" for a percent sign.
// A wrong argument type or a missing argument raises EConvertError
// ("Format '%s' invalid or incompatible with argument").
std::string FormatV(std::string_view fmt, std::initializer_list<FormatArg> args);
template <class... A>
std::string Format(std::string_view fmt, const A&... args) {
    return FormatV(fmt, {FormatArg(args)...});
}

// Pictures: "0" "#" "," "." "E+" "E-" "e+" "e-", quoted literals, ";" sections
// (positive;negative;zero). Examples: "###,###,##0.00", ",0.00", "000000", "0.###".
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
// "'abc' is not a valid boolean value"); leading and trailing blanks are allowed.
// Integers accept a sign and "$"/"0x" hexadecimal; floats accept "," as the decimal
// separator (not "."), an exponent and no thousands separators.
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
// "True"/"False" (any case), "T"/"F"? no: the original accepts "True", "False" and
// numbers (non-zero is true).
bool StrToBool(std::string_view s);
bool StrToBoolDef(std::string_view s, bool def);
bool TryStrToBool(std::string_view s, bool& out);
// useBoolStrs: "True"/"False"; otherwise "-1"/"0".
std::string BoolToStr(bool b, bool useBoolStrs = false);

}  // namespace rtl
