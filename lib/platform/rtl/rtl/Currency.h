#pragma once
// Fixed-point currency: a signed 64-bit count of ten-thousandths.
#include <compare>
#include <cstdint>

namespace rtl {

struct Currency {
    std::int64_t raw = 0;  // value * 10000

    constexpr Currency() = default;
    static constexpr Currency FromRaw(std::int64_t r) {
        Currency c;
        c.raw = r;
        return c;
    }
    static constexpr Currency FromInt(std::int64_t v) { return FromRaw(v * 10000); }
    // Nearest representable value; ties go to the even neighbour, as the
    // original run time's conversion (the processor's default rounding) did.
    static Currency FromDouble(double v);
    static Currency FromLongDouble(long double v);

    double ToDouble() const { return static_cast<double>(raw) / 10000.0; }
    long double ToLongDouble() const { return static_cast<long double>(raw) / 10000.0L; }

    constexpr auto operator<=>(const Currency&) const = default;

    constexpr Currency operator-() const { return FromRaw(-raw); }
    constexpr Currency operator+(Currency o) const { return FromRaw(raw + o.raw); }
    constexpr Currency operator-(Currency o) const { return FromRaw(raw - o.raw); }
    constexpr Currency& operator+=(Currency o) {
        raw += o.raw;
        return *this;
    }
    constexpr Currency& operator-=(Currency o) {
        raw -= o.raw;
        return *this;
    }
    // Products and quotients are rounded half-even to ten-thousandths.
    Currency operator*(Currency o) const;
    Currency operator/(Currency o) const;
    Currency operator*(std::int64_t n) const { return FromRaw(raw * n); }
};

}  // namespace rtl
