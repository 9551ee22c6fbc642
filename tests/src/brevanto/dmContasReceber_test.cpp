/*
 * Covers the life of a receivable: its defaults on creation, its lookup by id, and its cancelling
 * or deletion together with an order. CriarPedido sets up orders whose receivables have a chosen
 * status and paid amount, then the static methods act on all receivables of one order. The results
 * are read back with SQL from contasreceber and from log_sys, since those methods return nothing
 * the tests look at.
 */
#include "brevanto/dmContasReceber.h"

#include <gtest/gtest.h>

#include "PedidosTeste.h"
#include "ov_api/uExceptions.h"

namespace brevanto {
namespace {

using teste::PedidosTest;

class TContasReceberTest : public PedidosTest {};

TEST_F(TContasReceberTest, ANewReceivableStartsOpenForTheCurrentCompanyAndTakesItsIdFromTheGenerator) {
    TContasReceber cr(BancoPadrao(), TransacaoPadrao());
    cr.Append();
    // Trim keeps padding blanks in the stored one-letter codes from affecting the comparison.
    EXPECT_EQ(rtl::Trim(cr.FieldByName("status").AsString()), "A");
    EXPECT_EQ(rtl::Trim(cr.FieldByName("situacao").AsString()), "E");
    EXPECT_EQ(rtl::Trim(cr.FieldByName("lenviarconta").AsString()), "T");
    EXPECT_EQ(cr.FieldByName("acodempresa").AsString(), "01");
    EXPECT_DOUBLE_EQ(cr.FieldByName("valor_pago").AsFloat(), 0);
    cr.FieldByName("documento").SetAsString("NOVO-1");
    cr.FieldByName("valor_nominal").SetAsFloat(12.5);
    cr.Gravar();
    // The test never sets an id, so a positive value here shows that Gravar filled it in.
    // Localizar and Existe must then find the saved record by it.
    const int id = cr.FieldByName("id").AsInteger();
    EXPECT_GT(id, 0);
    EXPECT_TRUE(cr.Localizar(id));
    EXPECT_TRUE(cr.Existe(id));
    EXPECT_FALSE(cr.Existe(-5));
    EXPECT_TRUE(cr.AbrirLista("documento desc", -1));
    // Sort text may name a column and a direction, as in "documento desc", but anything that is
    // not a sort expression is refused with EArgumentoInvalido.
    EXPECT_THROW(cr.AbrirLista("documento; delete", -1), core::EArgumentoInvalido);
}

TEST_F(TContasReceberTest, CancellingAnOrdersReceivablesLeavesTheOthersAndLogsEachOne) {
    // Each pair gives the status and the amount already paid. The order gets one open and one
    // already cancelled receivable, so afterwards both are "C", while the second order's open one
    // must remain "A".
    const int id = CriarPedido({.titulos = {{"A", 0}, {"C", 0}}});
    const int outro = CriarPedido({.titulos = {{"A", 0}}});
    TContasReceber::CancelarTitulosDoPedido(id, Connection->Database(), Connection->Transaction());
    EXPECT_EQ(ValorPadrao(rtl::Format("select count(*) from contasreceber where pedido_id = %d and status = 'C'", id))
                  .AsInteger(),
              2);
    EXPECT_EQ(
        ValorPadrao(rtl::Format("select count(*) from contasreceber where pedido_id = %d and status = 'A'", outro))
            .AsInteger(),
        1);
    // The blank after "/1" ends the document number, so the search cannot match a number such as
    // "/10". The expected line also fixes the date format and the padded value.
    EXPECT_EQ(ValorPadrao(rtl::Format("select observacoes from log_sys where tipo = '06' and observacoes containing "
                                      "'Doc: %d/1 '",
                                      id))
                  .AsString(),
              rtl::Format("Titulo Cancelado CR.N° Doc: %d/1 Credor/Devedor: 00001 - JOÃO DA SILVA  Emissão: "
                          "05/03/2024  Vencto: 05/04/2024   Valor: R$    50,00",
                          id));
    // Receivable 2 was already cancelled before the call, so it must not produce a log entry of
    // its own.
    EXPECT_EQ(
        ValorPadrao("select count(*) from log_sys where tipo = '06' and observacoes containing '/2 '").AsInteger(), 0);
}

TEST_F(TContasReceberTest, APartlyPaidReceivableCountsAsSettled) {
    // The status is still open, but 10 has been paid. That payment alone must block the change:
    // cancelling raises EValidationError, whereas deleting raises nothing and leaves the row in
    // place, hence the final count of 1.
    const int id = CriarPedido({.titulos = {{"A", 10}}});
    EXPECT_THROW(TContasReceber::CancelarTitulosDoPedido(id, Connection->Database(), Connection->Transaction()),
                 core::EValidationError);
    TContasReceber::ExcluirTitulosDoPedido(id, Connection->Database(), Connection->Transaction());
    EXPECT_EQ(ValorPadrao(rtl::Format("select count(*) from contasreceber where pedido_id = %d", id)).AsInteger(), 1);
}

}  // namespace
}  // namespace brevanto
