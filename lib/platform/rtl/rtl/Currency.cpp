#include "rtl/Currency.h"

#include <cmath>

#include "rtl/Exceptions.h"

namespace rtl {
namespace {

[[noreturn]] void InvalidOp() { throw EInvalidOp("Invalid floating point operation"); }

// num / den rounded to the nearest integer, ties to the even neighbour.
std::int64_t DivHalfEven(__int128 num, __int128 den) {
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den;
    __int128 r = num % den;  // same sign as num
    __int128 twice = (r < 0 ? -r : r) * 2;
    if (twice > den || (twice == den && (q % 2) != 0)) q += (num < 0 ? -1 : 1);
    if (q > INT64_MAX || q < INT64_MIN) InvalidOp();
    return static_cast<std::int64_t>(q);
}

}  // namespace

Currency Currency::FromLongDouble(long double v) {
    // The product is taken in extended precision and stored with the processor's
    // default rounding (to nearest, ties to even), like the original's conversion.
    long double scaled = v * 10000.0L;
    if (!std::isfinite(scaled) || scaled >= 0x1p63L || scaled < -0x1p63L) InvalidOp();
    long double r = std::nearbyintl(scaled);
    if (r >= 0x1p63L) InvalidOp();
    return FromRaw(static_cast<std::int64_t>(r));
}

Currency Currency::FromDouble(double v) { return FromLongDouble(static_cast<long double>(v)); }

Currency Currency::operator*(Currency o) const {
    return FromRaw(DivHalfEven(static_cast<__int128>(raw) * o.raw, 10000));
}

Currency Currency::operator/(Currency o) const {
    if (o.raw == 0) throw EZeroDivide("Floating point division by zero");
    return FromRaw(DivHalfEven(static_cast<__int128>(raw) * 10000, o.raw));
}

}  // namespace rtl
