#include "ov_api/uMoney.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using core::RoundHalfEven;
using core::TruncateTo;

struct CasoMoney {
    int places;
    long double value;
    double expected;
};

TEST(uMoney, TruncateToWorkedExamples) {
    const CasoMoney cases[] = {
        {-2, 2.675, 2.67},
        {-2, 1.2396, 1.24},  // within 0.05 of a cent below the next cent
        {-2, 1.2394, 1.23},
        {0, 9.96, 10},
        {-2, 1.0375, 1.03},
        {-2, 9.345, 9.34},
        {-2, 9.999, 9.99},
        {-2, 1.999, 1.99},
        {-2, 1.23, 1.23},
        {-2, 0, 0},
        // Negative values are the mirror of positive ones.
        {-2, -1.2396, -1.24},
        {-2, -1.23, -1.23},
        {-2, -2.675, -2.67},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(static_cast<double>(TruncateTo(c.places, c.value)), c.expected)
            << "TruncateTo(" << c.places << ", " << static_cast<double>(c.value) << ")";
        EXPECT_DOUBLE_EQ(static_cast<double>(TruncateTo(c.value, c.places)), c.expected) << "value-first order";
    }
}

TEST(uMoney, RoundHalfEvenWorkedExamples) {
    const CasoMoney cases[] = {
        {2, 2.345, 2.34},
        {2, 2.355, 2.36},
        {2, 2.3450000001, 2.34},  // inside the 1e-7 tolerance: still a tie
        {2, 2.34501, 2.35},
        {2, 3 * 0.335, 1.00},  // 1,005 ties to the even cent
        {2, 3 * 0.3351, 1.01},
        {2, 10.375, 10.38},
        {2, 2.999, 3.00},
        {2, 1.999, 2.00},
        {0, 2.5, 2},
        {0, 3.5, 4},
        {2, 0, 0},
        // Negative values are the mirror of positive ones.
        {2, -2.347, -2.35},
        {2, -2.345, -2.34},
        {2, -2.355, -2.36},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(static_cast<double>(RoundHalfEven(c.places, c.value)), c.expected)
            << "RoundHalfEven(" << c.places << ", " << static_cast<double>(c.value) << ")";
}

// The discount rules built on the two operations give the documented amounts.
TEST(uMoney, DiscountRulesExamples) {
    const double q = 1, p = 10.375, d = 10;
    // Standard: truncation.
    const long double desconto = TruncateTo(q * p * d * 0.01, -2);
    EXPECT_DOUBLE_EQ(static_cast<double>(desconto), 1.03);
    EXPECT_DOUBLE_EQ(static_cast<double>(TruncateTo(q * p - desconto, -2)), 9.34);
    // ABNT: rounding half to even.
    const long double bruto = RoundHalfEven(2, q * p);
    const long double descontoAbnt = RoundHalfEven(2, bruto * d * 0.01);
    EXPECT_DOUBLE_EQ(static_cast<double>(bruto), 10.38);
    EXPECT_DOUBLE_EQ(static_cast<double>(descontoAbnt), 1.04);
    EXPECT_DOUBLE_EQ(static_cast<double>(bruto - descontoAbnt), 9.34);
    // 10 % of 19,99.
    EXPECT_DOUBLE_EQ(static_cast<double>(RoundHalfEven(2, 19.99 * 10 * 0.01)), 2.00);
    const long double d2 = TruncateTo(19.99 * 10 * 0.01, -2);
    EXPECT_DOUBLE_EQ(static_cast<double>(d2), 1.99);
    EXPECT_DOUBLE_EQ(static_cast<double>(TruncateTo(19.99 - d2, -2)), 18.00);
    // Standard total of 9,999 with no discount.
    EXPECT_DOUBLE_EQ(static_cast<double>(TruncateTo(1 * 9.999 - TruncateTo(1 * 9.999 * 0 * 0.01, -2), -2)), 9.99);
}

// TruncateTo and RoundHalfEven as they were written before their quick
// paths, kept here as the references the rules must match bit for bit.
long double TruncateToReferencia(int exponent, long double value) {
    if (value < 0) return -TruncateToReferencia(exponent, -value);
    const double unit = std::pow(10.0, exponent);
    return std::trunc(value / unit + 0.05L) * unit;
}

long double RoundHalfEvenReferencia(int decimals, long double value) {
    if (value < 0) return -RoundHalfEvenReferencia(decimals, -value);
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
        kept += 1;
    return whole + kept / factor;
}

// The 80 bits of the extended value (sign, exponent, mantissa): the padding is not compared.
bool MesmosBits(long double a, long double b) {
    constexpr std::size_t kBytes = 10;
    static_assert(std::numeric_limits<long double>::digits == 64, "x87 extended precision expected");
    return std::memcmp(&a, &b, kBytes) == 0;
}

std::string Texto(long double v) {
    std::ostringstream s;
    s.precision(21);
    s << v;
    return s.str();
}

// Compares one value, rounded to each number of decimals given and truncated
// to as many decimals, with the references.
::testing::AssertionResult IgualReferencia(long double value, std::initializer_list<int> decimais) {
    for (int d : decimais) {
        const long double esperado = RoundHalfEvenReferencia(d, value);
        const long double obtido = RoundHalfEven(d, value);
        if (!MesmosBits(esperado, obtido))
            return ::testing::AssertionFailure()
                   << "RoundHalfEven(" << d << ", " << Texto(value) << ") = " << Texto(obtido)
                   << ", the reference gives " << Texto(esperado);
        const long double truncadoEsperado = TruncateToReferencia(-d, value);
        const long double truncado = TruncateTo(-d, value);
        if (!MesmosBits(truncadoEsperado, truncado))
            return ::testing::AssertionFailure()
                   << "TruncateTo(" << -d << ", " << Texto(value) << ") = " << Texto(truncado)
                   << ", the reference gives " << Texto(truncadoEsperado);
    }
    return ::testing::AssertionSuccess();
}

// Values whose decimal form sits on, or an extended step either side of, a
// tie or the edge of the 1e-7 tolerance, negatives, large values, the edge
// of 2^63 and the values that are not numbers.
TEST(uMoney, RoundingSameBitsAsTheGeneralRulesOnEdgeCases) {
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    std::vector<long double> casos = {
        0.0L,
        -0.0L,
        2.345L,
        2.355L,
        2.345,  // the double nearest 2,345 is below it
        2.355,
        1.005,
        3 * 0.335L,
        3 * 0.335,
        0.125L,
        0.375L,
        10.375,
        0.5L,
        1.5L,
        2.5L,
        1e15L + 0.5L,
        1e15L + 1.5L,
        999999999999999.995L,
        123456789012.345L,
        1e15L,
        1e18L,
        0x1p63L,
        0x1p63L - 1,
        0x1p63L - 0.5L,
        0x1p62L + 0.5L,
        0x1p64L,
        1e19L,
        1e300L,
        std::numeric_limits<long double>::max(),
        std::numeric_limits<long double>::min(),
        std::numeric_limits<long double>::denorm_min(),
        1e-20L,
        0.99999999999L,
        0.9999999L,
        inf,
        -inf,
        nan,
        -nan,
    };
    // Each tie n + 0,5 of the last kept digit, the edges of the tolerance, and
    // n + 0,95, where a truncation moves up.
    for (int d = 0; d <= 4; ++d)
        for (long double n : {0.0L, 1.0L, 2.0L, 7.0L, 10.0L, 99.0L, 12345.0L, 1e12L, 1e15L - 1}) {
            const long double f = std::pow(10.0L, d);
            for (long double rest : {0.5L, 0.5L + 1e-7L, 0.5L - 1e-7L, 0.95L}) casos.push_back((n + rest) / f);
        }
    std::vector<long double> todos;
    for (long double v : casos) {
        // The value, a few extended steps either side, and its double.
        long double abaixo = v, acima = v;
        todos.push_back(v);
        todos.push_back(static_cast<double>(v));
        for (int k = 0; k < 4; ++k) {
            abaixo = std::nextafter(abaixo, -inf);
            acima = std::nextafter(acima, inf);
            todos.push_back(abaixo);
            todos.push_back(acima);
        }
    }
    for (long double v : todos)
        for (long double s : {v, -v})
            EXPECT_TRUE(IgualReferencia(s, {0, 1, 2, 3, 4, 5, 6, 8, 10, 15, 17, 18, 19, 25, -1, -2}));
    // NaN and infinity pass through as before.
    EXPECT_TRUE(std::isnan(RoundHalfEven(2, nan)));
    EXPECT_EQ(RoundHalfEven(2, inf), inf);
    EXPECT_EQ(RoundHalfEven(2, -inf), -inf);
    EXPECT_TRUE(std::isnan(TruncateTo(-2, nan)));
    EXPECT_EQ(TruncateTo(-2, inf), inf);
    EXPECT_EQ(TruncateTo(-2, -inf), -inf);
}

// Millions of values of every kind: money amounts with a few decimals, the
// same an extended step or a tolerance away, products of quantities and
// prices, and any bit pattern of the extended type.
TEST(uMoney, RoundingSameBitsAsTheGeneralRulesOnRandomValues) {
    std::mt19937_64 gerador(20261217);
    std::uniform_int_distribution<int> tipo(0, 5);
    std::uniform_int_distribution<int> casas(0, 6);
    std::uniform_real_distribution<double> uniforme(0, 1);
    int falhas = 0;
    for (int i = 0; i < 2'000'000 && falhas < 10; ++i) {
        long double v = 0;
        const int d = casas(gerador);
        const long double f = std::pow(10.0L, d);
        // Magnitudes from units to 10^15 in equal shares.
        const long double escala = std::pow(10.0L, static_cast<int>(gerador() % 16));
        // The tie of rounding, or where a truncation (which adds 0,05 of the unit) moves up.
        const long double meio = gerador() % 2 ? 0.5L : 0.95L;
        switch (tipo(gerador)) {
            case 0:  // a tie of the last kept digit, or the edge of a truncation
                v = (std::floor(uniforme(gerador) * escala) + meio) / f;
                break;
            case 1:  // the same in double, as most amounts arrive
                v = static_cast<double>((std::floor(uniforme(gerador) * escala) + meio) / f);
                break;
            case 2:  // a tie moved a few extended steps
                v = (std::floor(uniforme(gerador) * escala) + meio) / f;
                for (int k = static_cast<int>(gerador() % 9) - 4; k != 0; k += k > 0 ? -1 : 1)
                    v = std::nextafter(v, k > 0 ? 1e30L : -1e30L);
                break;
            case 3:  // on the edge of the tolerance
                v = (std::floor(uniforme(gerador) * escala) + 0.5L +
                     (gerador() % 2 ? 1e-7L : -1e-7L) * (1 + (static_cast<int>(gerador() % 5) - 2) * 1e-12L)) /
                    f;
                break;
            case 4: {  // a quantity times a unit price
                const double qtde = static_cast<double>(gerador() % 100000) / 1000;
                const double preco = static_cast<double>(gerador() % 10000000) / 10000;
                v = static_cast<long double>(qtde) * preco;
                break;
            }
            default: {  // any bit pattern of the extended type, mostly near the amounts met
                const std::uint64_t mantissa = gerador() | (1ULL << 63);
                constexpr std::uint16_t kUm = 0x3FFF;  // the exponent field of 1
                const std::uint16_t expoente = gerador() % 4 ? static_cast<std::uint16_t>(kUm - 70 + gerador() % 140)
                                                             : static_cast<std::uint16_t>(1 + gerador() % 0x7FFE);
                unsigned char bytes[sizeof(long double)] = {};
                std::memcpy(bytes, &mantissa, 8);
                std::memcpy(bytes + 8, &expoente, 2);
                std::memcpy(&v, bytes, sizeof v);
                break;
            }
        }
        if (gerador() % 2) v = -v;
        // The decimals the value was made for, and the two the program uses most.
        const bool igual = IgualReferencia(v, {d, 2, 4});
        if (!igual) ++falhas;
        EXPECT_TRUE(igual);
    }
}

}  // namespace
