#include "uSqlLiteral.h"

#include <cmath>

#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uExceptions.h"

namespace core {

std::string QuotedSqlStr(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('\'');
    for (char c : text) {
        if (c == '\'') out.push_back('\'');
        out.push_back(c);
    }
    out.push_back('\'');
    return out;
}

namespace {

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// sign? (digits ("." digits?)? | "." digits) (("e"|"E") sign? digits)?
bool IsPlainNumber(std::string_view s) {
    std::size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t intDigits = 0, fracDigits = 0;
    while (i < n && IsAsciiDigit(s[i])) {
        ++i;
        ++intDigits;
    }
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && IsAsciiDigit(s[i])) {
            ++i;
            ++fracDigits;
        }
    }
    if (intDigits + fracDigits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < n && IsAsciiDigit(s[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0) return false;
    }
    return i == n;
}

}  // namespace

std::string SqlNumber(std::string_view text) {
    std::string t = rtl::Trim(text);
    if (!IsPlainNumber(t)) throw EArgumentoInvalido(rtl::Format("Valor numérico inválido: %s", std::string(text)));
    return t;
}

std::string SqlNumber(std::int64_t value) { return std::to_string(value); }

std::string SqlNumber(long double value) {
    if (!std::isfinite(value)) throw EArgumentoInvalido(rtl::Format("Valor numérico inválido: %s", "NaN/Inf"));
    std::string s = rtl::FloatToStr(value);
    for (char& c : s)
        if (c == ',') c = '.';
    return s;
}

}  // namespace core
