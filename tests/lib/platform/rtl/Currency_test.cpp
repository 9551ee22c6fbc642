/*
 * Checks a fixed-point money type that keeps its value as a 64-bit count of ten-thousandths, so
 * 1.5 is stored as 15000. The cases compare that raw count, which leaves no floating-point
 * tolerance to hide a rounding error. Conversion, multiplication and division round to the nearest
 * unit with ties to even, and values that do not fit raise an exception. The last test covers the
 * exception classes themselves.
 */
#include "rtl/Currency.h"

#include <gtest/gtest.h>

#include <limits>

#include "rtl/Exceptions.h"

namespace rtl {
namespace {

// Conversions from floating point take value * 10000 in extended precision and
// round to the nearest ten-thousandth, ties to the even neighbour.
TEST(Currency, FromDouble) {
    struct C {
        double value;
        std::int64_t raw;
    };
    // The value 922337203685477 is close to the top of the range: its raw form is
    // 9223372036854770000 and the 64-bit limit is 9223372036854775807.
    const C cases[] = {
        {1.5, 15000},
        {-1.5, -15000},
        {1.005, 10050},  // 1.00499999999999989... * 10000 is nearest to 10050
        {0.1 + 0.2, 3000},
        {0.03125, 312},  // exactly 312.5 ten-thousandths: to even
        {0.09375, 938},  // exactly 937.5: to even
        {-0.03125, -312},
        {0.00005, 1},  // 0.0000500000000000000024 is above the half
        {922337203685477.0, 9223372036854770000},
        {0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.raw, Currency::FromDouble(c.value).raw) << c.value;
    EXPECT_EQ(312, Currency::FromLongDouble(0.03125L).raw);
    EXPECT_EQ(10050, Currency::FromLongDouble(1.005L).raw);
}

TEST(Currency, FromDoubleOutOfRange) {
    // Scaled by 10000 this is 1e24, far beyond 64 bits. NaN and infinity have no raw form and fail
    // in the same way.
    EXPECT_THROW(Currency::FromDouble(1e20), EInvalidOp);
    EXPECT_THROW(Currency::FromDouble(-1e20), EInvalidOp);
    EXPECT_THROW(Currency::FromDouble(std::numeric_limits<double>::quiet_NaN()), EInvalidOp);
    EXPECT_THROW(Currency::FromDouble(std::numeric_limits<double>::infinity()), EInvalidOp);
    try {
        Currency::FromDouble(1e20);
    } catch (const EInvalidOp& e) {
        EXPECT_STREQ("Invalid floating point operation", e.what());
    }
}

TEST(Currency, ArithmeticRoundsHalfEven) {
    auto C = [](std::int64_t raw) { return Currency::FromRaw(raw); };
    struct Case {
        Currency actual;
        std::int64_t raw;
    };
    // A product is scaled back by 10000: 3 * 5000 = 15000 gives 1.5 units, which rounds to 2. A
    // quotient is scaled up first: 10000 * 10000 / 30000 gives 3333. For the largest operands the
    // step in between reaches 9e22, so it needs more than 64 bits although the result fits.
    const Case cases[] = {
        {C(30000) * C(3350), 10050},  // 3 x 0,335 = 1,005 exactly
        {C(1) * C(5000), 0},          // 0,00005: to even (0)
        {C(3) * C(5000), 2},          // 0,00015: to even (2)
        {C(-3) * C(5000), -2},
        {C(10001) * C(10001), 10002},  // 1,00020001
        {C(12345) * C(-20000), -24690},
        {C(10000) / C(30000), 3333},  // 1 / 3
        {C(20000) / C(30000), 6667},  // 2 / 3
        {C(1) / C(20000), 0},         // 0,00005: to even
        {C(3) / C(20000), 2},         // 0,00015: to even
        {C(-20000) / C(30000), -6667},
        {C(100000) / C(-40000), -25000},
        {C(15000) + C(2500), 17500},
        {C(15000) - C(2500), 12500},
        {-C(15000), -15000},
        {C(15000) * 3, 45000},
        // Large operands do not lose digits in the intermediate product.
        {C(9000000000000000000) * C(10000), 9000000000000000000},
        {C(9000000000000000000) / C(10000), 9000000000000000000},
    };
    for (const auto& c : cases) EXPECT_EQ(c.raw, c.actual.raw);
    Currency a = C(10000);
    a += C(5);
    a -= C(1);
    EXPECT_EQ(10004, a.raw);
    EXPECT_LT(C(1), C(2));
    EXPECT_EQ(Currency::FromInt(2), C(20000));
    EXPECT_DOUBLE_EQ(1.2345, C(12345).ToDouble());
}

TEST(Currency, Faults) {
    // A default Currency is zero, and dividing by it raises its own exception type, not the one
    // for values out of range.
    EXPECT_THROW(Currency::FromInt(1) / Currency{}, EZeroDivide);
    try {
        (void)(Currency::FromInt(1) / Currency{});
    } catch (const EZeroDivide& e) {
        EXPECT_STREQ("Floating point division by zero", e.what());
    }
    EXPECT_THROW(Currency::FromRaw(INT64_MAX) * Currency::FromInt(2), EInvalidOp);
}

TEST(Exceptions, AbortIsSilentAndNamed) {
    // Catching the base class shows that the class name and the dynamic type survive when a
    // handler knows nothing of EAbort.
    try {
        Abort();
        FAIL() << "Abort returned";
    } catch (const Exception& e) {
        EXPECT_STREQ("EAbort", e.ClassName());
        EXPECT_NE(nullptr, dynamic_cast<const EAbort*>(&e));
    }
    EXPECT_STREQ("EConvertError", EConvertError("x").ClassName());
}

}  // namespace
}  // namespace rtl
