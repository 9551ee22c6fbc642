#include "uMoney.h"

#include <cmath>

namespace core {

long double TruncateTo(int exponent, long double value) {
    if (value < 0) return -TruncateTo(exponent, -value);
    // The unit is a double, as the original computed it; the arithmetic is extended.
    const double unit = std::pow(10.0, exponent);
    return std::trunc(value / unit + 0.05L) * unit;
}

long double RoundHalfEven(int decimals, long double value) {
    if (value < 0) return -RoundHalfEven(decimals, -value);
    if (!std::isfinite(value)) return value;
    const long double factor = std::pow(10.0L, decimals);
    const long double whole = std::trunc(value);
    const long double scaled = (value - whole) * factor;
    long double kept = std::trunc(scaled);
    const long double rest = scaled - kept;
    constexpr long double tolerance = 1e-7L;
    if (rest > 0.5L + tolerance)
        kept += 1;
    else if (rest >= 0.5L - tolerance && std::fmod(kept + (decimals == 0 ? whole : 0.0L), 2.0L) != 0)
        kept += 1;  // a tie goes to the even last kept digit (the units when no decimals are kept)
    return whole + kept / factor;
}

}  // namespace core
