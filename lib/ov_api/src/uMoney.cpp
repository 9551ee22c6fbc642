#include "uMoney.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace core {

namespace {

constexpr long double kToleranciaEmpate = 1e-7L;

// The general rule, for any value and any number of decimals.
long double RoundHalfEvenGeral(int decimals, long double value) {
    if (value < 0) return -RoundHalfEven(decimals, -value);
    if (!std::isfinite(value)) return value;
    const long double factor = std::pow(10.0L, decimals);
    const long double whole = std::trunc(value);
    const long double scaled = (value - whole) * factor;
    long double kept = std::trunc(scaled);
    const long double rest = scaled - kept;
    if (rest > 0.5L + kToleranciaEmpate)
        kept += 1;
    else if (rest >= 0.5L - kToleranciaEmpate && std::fmod(kept + (decimals == 0 ? whole : 0.0L), 2.0L) != 0)
        kept += 1;  // a tie goes to the even last kept digit (the units when no decimals are kept)
    return whole + kept / factor;
}

constexpr int kMaxCasasRapidas = 18;

// 10^0 .. 10^18 exactly as std::pow gives them to the general rule.
const std::array<long double, kMaxCasasRapidas + 1>& Potencias() {
    static const std::array<long double, kMaxCasasRapidas + 1> potencias = [] {
        std::array<long double, kMaxCasasRapidas + 1> p{};
        for (int i = 0; i <= kMaxCasasRapidas; ++i) p[i] = std::pow(10.0L, i);
        return p;
    }();
    return potencias;
}

// The units of TruncateTo, 10^-18 .. 10^18 in double, as std::pow gives them.
const std::array<double, 2 * kMaxCasasRapidas + 1>& Unidades() {
    static const std::array<double, 2 * kMaxCasasRapidas + 1> unidades = [] {
        std::array<double, 2 * kMaxCasasRapidas + 1> u{};
        for (int i = -kMaxCasasRapidas; i <= kMaxCasasRapidas; ++i) u[i + kMaxCasasRapidas] = std::pow(10.0, i);
        return u;
    }();
    return unidades;
}

// std::trunc of a value not below zero: through a 64-bit integer below 2^63
// (the same whole number), else std::trunc itself (2^63 and above are whole
// numbers in the extended type; infinity and NaN pass through it).
long double TruncarPositivo(long double value) {
    if (value < 0x1p63L) return static_cast<long double>(static_cast<std::int64_t>(value));
    return std::trunc(value);
}

}  // namespace

long double TruncateTo(int exponent, long double value) {
    if (value < 0) return -TruncateTo(exponent, -value);
    // The unit is a double, as the original computed it; the arithmetic is extended.
    const double unit = exponent >= -kMaxCasasRapidas && exponent <= kMaxCasasRapidas
                            ? Unidades()[static_cast<std::size_t>(exponent + kMaxCasasRapidas)]
                            : std::pow(10.0, exponent);
    // value is 0 or more (or NaN), so the quotient plus 0.05 is above zero (or NaN).
    return TruncarPositivo(value / unit + 0.05L) * unit;
}

long double RoundHalfEven(int decimals, long double value) {
    // The same steps as the general rule without its library calls, where
    // they give the same numbers: a value from 0 to below 2^63 (every
    // truncation fits a 64-bit integer and converts back exactly; 2^63 and
    // above are whole numbers in the extended type) and 0 to 18 decimals
    // (the kept digits, below 10^18, fit too, and their parity is the fmod's).
    if (value >= 0 && value < 0x1p63L && decimals >= 0 && decimals <= kMaxCasasRapidas) {
        const long double factor = Potencias()[static_cast<std::size_t>(decimals)];
        const std::int64_t inteiro = static_cast<std::int64_t>(value);
        const long double whole = static_cast<long double>(inteiro);
        const long double scaled = (value - whole) * factor;
        const std::int64_t digitos = static_cast<std::int64_t>(scaled);
        long double kept = static_cast<long double>(digitos);
        const long double rest = scaled - kept;
        if (rest > 0.5L + kToleranciaEmpate)
            kept += 1;
        else if (rest >= 0.5L - kToleranciaEmpate && ((digitos + (decimals == 0 ? inteiro : 0)) & 1) != 0)
            kept += 1;
        return whole + kept / factor;
    }
    return RoundHalfEvenGeral(decimals, value);
}

}  // namespace core
