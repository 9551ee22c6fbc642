/*
 * Tests how discounts and surcharges are calculated and rounded, how the lowest discount limit is
 * picked, and how the factories choose a strategy. The choice depends on MetodoArred in the shared
 * product context, which the factory test changes and clears again at its end.
 */
#include "brevanto/uDescontos.h"

#include <gtest/gtest.h>

#include <cmath>

#include "brevanto/uContextoProdutos.h"

using namespace brevanto;

namespace {

// Removes the last binary digits so that results can be compared with two-decimal literals.
double Cents(long double v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; }

}  // namespace

TEST(DescontosTest, StandardAndAbntStrategies) {
    struct Caso {
        long double q, p, d;
        double descPadrao, totalPadrao, descAbnt, totalAbnt;
    };
    // The standard form cuts to cents where ABNT rounds: 1.0375 gives 1.03 against 1.04, and 9.999
    // gives 9.99 against 10.00. For 3 x 0.335 = 1.005 both give 1.00.
    const Caso casos[] = {
        {1, 10.375L, 10, 1.03, 9.34, 1.04, 9.34},
        {1, 9.999L, 0, 0.00, 9.99, 0.00, 10.00},
        {3, 0.335L, 0, 0.00, 1.00, 0.00, 1.00},
        {2, 7.5L, 15, 2.25, 12.75, 2.25, 12.75},
    };
    TDescontoPadrao padrao;
    TDescontoABNT abnt;
    for (const Caso& c : casos) {
        EXPECT_DOUBLE_EQ(Cents(padrao.CalcularDesconto(c.q, c.p, c.d)), c.descPadrao);
        EXPECT_DOUBLE_EQ(Cents(padrao.CalcularTotal(c.q, c.p, c.d)), c.totalPadrao);
        EXPECT_DOUBLE_EQ(Cents(abnt.CalcularDesconto(c.q, c.p, c.d)), c.descAbnt);
        EXPECT_DOUBLE_EQ(Cents(abnt.CalcularTotal(c.q, c.p, c.d)), c.totalAbnt);
    }
    TAcrescimoPadrao acrescimo;
    EXPECT_DOUBLE_EQ(Cents(acrescimo.CalcularAcrescimo(1, 10.375L, 10)), 1.03);
    // The price is cut before the surcharge is added: 10.37 + 1.03 = 11.40, while 10.375 + 1.0375
    // cut at the end would give 11.41.
    EXPECT_DOUBLE_EQ(Cents(acrescimo.CalcularTotal(1, 10.375L, 10)), 11.40);
}

TEST(DescontosTest, SmallestMaximumDiscount) {
    struct Caso {
        double l1, l2, l3, l4, q, qAtacado, esperado;
    };
    // A limit of 0, or one as small as 0.0005, counts as not set, so 15 and 8 give 8. Below the
    // wholesale quantity the result is 0, but 11.99995 passes for 12. Results are rounded to four
    // decimals.
    const Caso casos[] = {
        {0, 15, 8, 0, 1, 0, 8},
        {0, 15, 8, 0, 1, 12, 0},
        {0, 0, 0, 0, 1, 0, 0},
        {20, 0.0005, 0, 30, 1, 0, 20},
        {12.34567, 0, 0, 0, 1, 0, 12.3457},
        {5, 3, 0, 0, 12, 12, 3},
        {5, 3, 0, 0, 11.99995, 12, 3},
    };
    for (const Caso& c : casos)
        EXPECT_DOUBLE_EQ(TDesconto::GetMenorDescontoMaximo(c.l1, c.l2, c.l3, c.l4, c.q, c.qAtacado), c.esperado)
            << c.l1 << " " << c.l2 << " " << c.l3 << " " << c.l4 << " q=" << c.q << " atacado=" << c.qAtacado;
}

TEST(DescontosTest, FactoriesAreSingletonsAndFollowTheRoundingMethod) {
    EXPECT_EQ(&DescontoFactory(), &DescontoFactory());
    EXPECT_EQ(&AcrescimoFactory(), &AcrescimoFactory());
    ContextoProdutos().MetodoArred = "A";
    EXPECT_NE(dynamic_cast<TDescontoABNT*>(DescontoFactory().CriarDesconto().get()), nullptr);
    // Only a capital A selects ABNT; an empty, lowercase or different value falls back to the
    // standard form.
    for (const char* outro : {"", "a", "P"}) {
        ContextoProdutos().MetodoArred = outro;
        EXPECT_NE(dynamic_cast<TDescontoPadrao*>(DescontoFactory().CriarDesconto().get()), nullptr) << outro;
    }
    EXPECT_NE(dynamic_cast<TAcrescimoPadrao*>(AcrescimoFactory().CriarAcrescimo().get()), nullptr);
    try {
        TDescontoFactory::AccessInstance(3);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Illegal request 3 in AccessInstance");
    }
    EXPECT_THROW(TAcrescimoFactory::AccessInstance(-1), std::exception);
    // Freed and made again on the next request.
    TDescontoFactory::ReleaseInstance();
    // Request 0 reads the instance without creating one, so it shows the release; Instance then
    // makes a new one.
    EXPECT_EQ(TDescontoFactory::AccessInstance(0), nullptr);
    EXPECT_NE(TDescontoFactory::Instance(), nullptr);
    ContextoProdutos().MetodoArred.clear();
}
