/*
 * Holds the short text routines of the ecf namespace to the results of the general ones, which
 * serve as the reference. Chosen values pin rounding, sign and padding as literal texts, and a
 * sweep with pseudo-random values then compares both routines over a wide range. Any difference
 * would change the bytes the drivers send to a printer.
 */
#include "ecf/uEcfTextos.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "ov_api/uMoney.h"
#include "ov_api/uString.h"
#include "rtl/CodePage.h"
#include "rtl/Currency.h"
#include "rtl/Format.h"

namespace {

using ecf::TextoDecimal;

// Each value must come out exactly as the general picture formats it.
void IgualAoFormatFloat(long double v, int casas) {
    // Indexed by the number of places, so casas must be between 0 and 4.
    static const char* const pictures[] = {"0", "0.0", "0.00", "0.000", "0.0000"};
    EXPECT_EQ(TextoDecimal(v, casas), rtl::FormatFloat(pictures[casas], v))
        << "value " << static_cast<double>(v) << " places " << casas;
}

// Halves round away from zero, also where the decimal has no exact binary form, as in 1.005. The
// sign is decided after rounding: -0.001 gives "0,00" with two places but "-0,001" with three.
TEST(EcfTextos, DecimalTextsMatchThePictureOnChosenValues) {
    struct Caso {
        const char* nome;
        long double valor;
        const char* dois;
        const char* tres;
    };
    const Caso casos[] = {
        {"zero", 0.0L, "0,00", "0,000"},
        {"one", 1.0L, "1,00", "1,000"},
        {"plain price", 1.5L, "1,50", "1,500"},
        {"rounds up", 2.999L, "3,00", "2,999"},
        {"half away from zero", 1.005L, "1,01", "1,005"},
        {"negative half", -1.005L, "-1,01", "-1,005"},
        {"negative rounding to zero has no sign", -0.001L, "0,00", "-0,001"},
        {"tiny negative", -0.0004L, "0,00", "0,000"},
        {"large", 99999.99L, "99999,99", "99999,990"},
        {"beyond the quick range", 12345678.125L, "12345678,13", "12345678,125"},
        {"thousandths half", 0.0005L, "0,00", "0,001"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(TextoDecimal(c.valor, 2), c.dois);
        EXPECT_EQ(TextoDecimal(c.valor, 3), c.tres);
        IgualAoFormatFloat(c.valor, 2);
        IgualAoFormatFloat(c.valor, 3);
    }
}

TEST(EcfTextos, DecimalTextsMatchThePictureOnManyValues) {
    // The fixed seed makes a failing run repeat with the same values.
    std::mt19937_64 gerador(20261214);
    // Currency amounts (every half of a cent among them), quantities read as
    // doubles, and amounts cut to cents as the drivers send them.
    for (std::int64_t raw = -30000; raw <= 30000; raw += 7) {
        // A raw unit is a ten-thousandth, so this walks from -3 to nearly 3 in steps of 0.0007.
        const long double v = rtl::Currency::FromRaw(raw).ToLongDouble();
        EXPECT_EQ(ecf::TextoValor(rtl::Currency::FromRaw(raw)), rtl::FormatFloat("0.00", v)) << raw;
        IgualAoFormatFloat(v, 2);
        IgualAoFormatFloat(v, 3);
        IgualAoFormatFloat(core::TruncateTo(-2, v), 2);
    }
    std::uniform_int_distribution<std::int64_t> centavos(-1'000'000'000LL, 1'000'000'000LL);
    std::uniform_real_distribution<double> quantidade(-2000.0, 2000.0);
    for (int i = 0; i < 20000; ++i) {
        // One value in three is scaled by a million to reach large amounts. The largest raw value
        // is then 10 to the 15th, which still fits in 64 bits.
        const auto valor = rtl::Currency::FromRaw(centavos(gerador) * (i % 3 == 0 ? 1000000 : 1));
        IgualAoFormatFloat(valor.ToLongDouble(), 2);
        EXPECT_EQ(ecf::TextoValor(valor), rtl::FormatFloat("0.00", valor.ToLongDouble())) << valor.raw;
        const double q = quantidade(gerador);
        IgualAoFormatFloat(static_cast<long double>(q), 3);
        // The cast cuts the quantity to thousandths toward zero, giving doubles that lie next to a
        // three-place decimal.
        IgualAoFormatFloat(static_cast<long double>(static_cast<double>(static_cast<std::int64_t>(q * 1000)) / 1000.0),
                           3);
        IgualAoFormatFloat(static_cast<long double>(q), 0);
        IgualAoFormatFloat(static_cast<long double>(q), 4);
    }
}

TEST(EcfTextos, AmountsAsThePicture) {
    struct Caso {
        std::int64_t raw;
        const char* texto;
    };
    // Raw 10050 is 1,005 and rounds to 1,01; -49 falls below half a cent and loses its sign, while
    // -50 becomes -0,01. 999999999950 carries through all its nines into a new digit.
    const Caso casos[] = {{0, "0,00"},
                          {15000, "1,50"},
                          {10050, "1,01"},
                          {-10050, "-1,01"},
                          {-49, "0,00"},
                          {-50, "-0,01"},
                          {999999999950, "100000000,00"},
                          {INT64_MAX, nullptr},
                          {INT64_MIN + 1, nullptr}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.raw);
        const auto v = rtl::Currency::FromRaw(c.raw);
        // The two extremes have no literal text and are held to the general routine alone.
        // INT64_MIN + 1 is the lowest value whose negation still fits.
        if (c.texto) {
            EXPECT_EQ(ecf::TextoValor(v), c.texto);
        }
        EXPECT_EQ(ecf::TextoValor(v), rtl::FormatFloat("0.00", v.ToLongDouble()));
    }
}

// Two digits are a minimum: 100 and 1234 must not be cut, and negative numbers follow the general
// format too.
TEST(EcfTextos, TwoDigitsAsTheFormat) {
    for (int n : {-100, -5, 0, 1, 9, 10, 42, 99, 100, 1234}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(ecf::TextoDoisDigitos(n), rtl::Format("%.2d", n));
    }
    // A literal result, so the test does not rest on the two routines agreeing with each other.
    EXPECT_EQ(ecf::TextoDoisDigitos(7), "07");
}

TEST(EcfTextos, PaddingAndCodePageAsTheGeneralRoutines) {
    // The texts mix accents, the euro sign, lengths above and below the widths, and a zero byte in
    // the middle, which needs the explicit length to survive construction.
    const std::string textos[] = {"",
                                  "ABC",
                                  "PRODUTO DE TESTE",
                                  "AÇÚCAR CRISTAL 1KG",
                                  "descrição muito longa que passa",
                                  std::string("A\0B", 3),
                                  "€uro"};
    // One room for every padding into kept room: what an earlier, longer or
    // shorter text left there must not show through.
    std::string sala = "texto anterior que ocupava a sala toda";
    for (const auto& t : textos) {
        SCOPED_TRACE(t);
        // Widths of -1 and 0 and widths shorter than the text are included, so the handling of
        // text that does not fit is compared as well.
        for (int largura : {-1, 0, 2, 13, 29}) {
            EXPECT_EQ(ecf::PadDireita(t, largura), core::TString::PadRight(t, largura));
            EXPECT_EQ(ecf::PadEsquerda(t, largura), core::TString::PadLeft(t, largura));
            EXPECT_EQ(ecf::PadDireitaEm(sala, t, largura), core::TString::PadRight(t, largura));
            // The result is the caller's own string, not a copy, so the next padding into the same
            // room overwrites it.
            EXPECT_EQ(&ecf::PadDireitaEm(sala, t, largura), &sala);
        }
        // The plain conversion is compared over its full length, including what follows the zero
        // byte.
        EXPECT_EQ(ecf::ParaCp1252(t), rtl::Utf8ToCp1252(t));
        // Up to the first zero byte, as the library reads it.
        const ecf::TTextoCp1252 vendor(t);
        EXPECT_EQ(std::string(vendor.c_str()), std::string(rtl::Utf8ToCp1252(t).c_str()));
    }
}

}  // namespace
