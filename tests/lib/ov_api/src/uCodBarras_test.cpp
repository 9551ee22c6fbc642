/*
 * Checks how a 13-character scale label is split: a leading 2, four characters of product code,
 * seven digits of value and a last digit. The second argument picks the scale, three decimals for
 * a weight and two for a price. A label of another form gives an invalid result rather than an
 * exception, while a value that is not all digits raises.
 */
#include "ov_api/uCodBarras.h"

#include <gtest/gtest.h>

#include "rtl/Exceptions.h"

namespace {

using core::TAnalisadorCodBarras;

TEST(uCodBarras, ScaleLabels) {
    struct Case {
        std::string code;
        bool weight;
        bool valid;
        std::string product;
        double value;
    };
    const Case cases[] = {
        {"2000100152509", true, true, "0001", 15.250},  {"2000100152509", false, true, "0001", 152.50},
        {"2000100152501", true, true, "0001", 15.250},  // the check digit is not examined
        {"2123409999990", true, true, "1234", 999.999}, {"2123499999990", false, true, "1234", 99999.99},
        {"1000100152509", true, false, "", 0},          {"200010015250", true, false, "", 0},
        {"20001001525091", false, false, "", 0},        {"", false, false, "", 0},
    };
    // For 2000100152509 the value digits are 0015250, giving 15.250 as weight and 152.50 as price;
    // an invalid label reports no weight even when one was asked for.
    for (const auto& c : cases) {
        auto info = TAnalisadorCodBarras::Analisar(c.code, c.weight);
        EXPECT_EQ(info->GetValido(), c.valid) << c.code;
        EXPECT_EQ(info->GetCodigo(), c.product) << c.code;
        EXPECT_DOUBLE_EQ(info->GetValor(), c.value) << c.code;
        EXPECT_EQ(info->GetEhPeso(), c.valid && c.weight) << c.code;
    }
}

TEST(uCodBarras, NonDigitValueIsAConversionError) {
    EXPECT_THROW(TAnalisadorCodBarras::Analisar("200010015A509", true), rtl::EConvertError);
    EXPECT_THROW(TAnalisadorCodBarras::Analisar("20001-0152509", false), rtl::EConvertError);
    // The product code positions are not read as a number.
    EXPECT_EQ(TAnalisadorCodBarras::Analisar("2AB1C00152509", true)->GetCodigo(), "AB1C");
}

TEST(uCodBarras, EachCallGivesANewResult) {
    auto a = TAnalisadorCodBarras::Analisar("2000100152509", true);
    auto b = TAnalisadorCodBarras::Analisar("2000100152509", true);
    EXPECT_NE(a.get(), b.get());
    a->SetValor(1);
    EXPECT_DOUBLE_EQ(b->GetValor(), 15.25);
}

}  // namespace
