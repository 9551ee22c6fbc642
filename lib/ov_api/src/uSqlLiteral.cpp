#include "uSqlLiteral.h"

#include <cmath>

#include "rtl/CodePage.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uExceptions.h"

namespace core {

std::string QuotedSqlStr(std::string_view text) {
    // Each character in the plain form the database holds (rtl::FormaLatin1)
    // before the quotes are doubled: a ’ the database boundary would make '
    // is a quote doubled here. One without a plain form stays, for the
    // boundary to refuse in words.
    std::u32string out = U"'";
    std::u32string forma;
    for (char32_t c : rtl::Utf8ToU32(text)) {
        forma.clear();
        if (!rtl::FormaLatin1(c, forma)) forma = c;
        for (char32_t f : forma) {
            if (f == U'\'') out.push_back(U'\'');
            out.push_back(f);
        }
    }
    out.push_back(U'\'');
    return rtl::U32ToUtf8(out);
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
