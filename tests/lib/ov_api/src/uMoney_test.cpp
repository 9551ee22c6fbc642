#include "ov_api/uMoney.h"

#include <gtest/gtest.h>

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

}  // namespace
