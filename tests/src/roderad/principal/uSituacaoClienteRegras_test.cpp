/*
 * Checks overdue-receivable arithmetic with fixed dates and amounts, and the store credit lookup
 * against rows in a test database. The first test needs no database; the second runs on the
 * fixture's shared connection and transaction.
 */
#include "roderad/principal/uSituacaoClienteRegras.h"

#include <gtest/gtest.h>

#include "src/brevanto/PessoasTeste.h"

namespace roderad {
namespace {

TEST(SituacaoClienteRegras, OverdueReceivableFigures) {
    // The 15:00 matters: due dates fall at midnight, so 20 March is -9.375 days away and the
    // expected count is -9, the fraction dropped.
    const rtl::TDateTime hoje = rtl::EncodeDateTime(2026, 3, 10, 15, 0, 0, 0);
    struct Caso {
        const char* nome;
        rtl::TDateTime vencto;
        int dias;
        // One day late: interest 300 * 3% / 30 = 0.3, fine 6, open 300 - 5 - 10 + 0.3 + 6 = 291.3.
        double juros, multa, aberto;
    };
    // Nominal 300, discount 5, paid 10, interest 3 % a month, fine 2 %.
    const Caso casos[] = {
        {"ontem", rtl::EncodeDate(2026, 3, 9), 1, 0.3, 6, 291.3},
        {"trinta dias", rtl::EncodeDate(2026, 2, 8), 30, 9, 6, 300},
        {"hoje", rtl::EncodeDate(2026, 3, 10), 0, 0, 0, 0},
        {"a vencer", rtl::EncodeDate(2026, 3, 20), -9, 0, 0, 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const TTituloAtraso t = CalcularTituloAtraso(300, 5, 10, c.vencto, hoje, 3, 2);
        EXPECT_EQ(t.DiasAtraso, c.dias);
        EXPECT_NEAR(t.Juros, c.juros, 1e-9);
        EXPECT_NEAR(t.Multa, c.multa, 1e-9);
        EXPECT_NEAR(t.EmAberto, c.aberto, 1e-9);
    }
}

class CreditoClienteTest : public brevanto::teste::PessoasTest {};

TEST_F(CreditoClienteTest, StoreCreditByCpfElseCnpj) {
    // Different balances show which document supplied the result.
    ExecutarFora("insert into creditos (id, cpf_cnpj, vr_saldo) values (1, '12345678909', 15.5)");
    ExecutarFora("insert into creditos (id, cpf_cnpj, vr_saldo) values (2, '12345678000195', 99)");
    auto& banco = brevanto::Connection->Database();
    auto& tx = brevanto::Connection->Transaction();
    EXPECT_DOUBLE_EQ(CreditoDisponivel(banco, tx, "12345678909", "12345678000195"), 15.5);
    EXPECT_DOUBLE_EQ(CreditoDisponivel(banco, tx, "", "12345678000195"), 99);
    EXPECT_DOUBLE_EQ(CreditoDisponivel(banco, tx, "  ", ""), 0);
    // A filled CPF without a row gives 0; the CNPJ's 99 is not used.
    EXPECT_DOUBLE_EQ(CreditoDisponivel(banco, tx, "00000000000", "12345678000195"), 0);
}

}  // namespace
}  // namespace roderad
