/*
 * Exercises the payments of an order: selecting them by order and method, looking one up by its
 * own id, and saving a new one with its digest. Orders come from the shared fixture, and the saved
 * row is read back both through SQL and through the reopened object.
 */
#include "brevanto/dmRoderad_Pgtos.h"

#include <gtest/gtest.h>

#include "PedidosTeste.h"
#include "brevanto/uMD5Registro.h"

namespace brevanto {
namespace {

using teste::PedidosTest;

class TRoderadPgtosTest : public PedidosTest {};

TEST_F(TRoderadPgtosTest, AbrirPorPedidoSelectsTheOrdersPaymentsOfOneMethodOrAll) {
    const int id = CriarPedido({.pagamentos = {{"03", 10}, {"00", 20}, {"03", 30}}});
    // A second order with the same method: without the order filter the counts below would be 4
    // and 3, not 3 and 2.
    CriarPedido({.pagamentos = {{"03", 99}}});
    TRoderad_Pgtos pgtos(BancoPadrao(), TransacaoPadrao());
    EXPECT_TRUE(pgtos.AbrirPorPedido(id, rtl::Variant::Null()));
    EXPECT_EQ(pgtos.RecordCount(), 3);
    EXPECT_TRUE(pgtos.AbrirPorPedido(id, "03"));
    EXPECT_EQ(pgtos.RecordCount(), 2);
    // A quote in the method is plain data: it matches no payment and breaks no statement.
    EXPECT_FALSE(pgtos.AbrirPorPedido(id, "0'"));
    pgtos.AbrirPorPedido(id, "00");
    EXPECT_TRUE(pgtos.Existe(pgtos.FieldByName("id").Value()));
    EXPECT_FALSE(pgtos.Existe(99999999));
}

TEST_F(TRoderadPgtosTest, ANewPaymentIsWrittenWithItsDigest) {
    const int id = CriarPedido({});
    TRoderad_Pgtos pgtos(BancoPadrao(), TransacaoPadrao());
    pgtos.AbrirPorPedido(id, rtl::Variant::Null());
    pgtos.Append();
    pgtos.FieldByName("pedido_id").SetAsInteger(id);
    pgtos.FieldByName("pgto_id").SetAsString("03");
    pgtos.FieldByName("valor").SetAsFloat(12.34);
    pgtos.FieldByName("nsu").SetAsString("123456");
    pgtos.Gravar();
    Connection->Transaction().CommitRetaining();
    pgtos.AbrirPorPedido(id, rtl::Variant::Null());
    // The digest is worked out again from the reopened row, so the values must digest the same
    // after a trip through the database as they did when saved.
    EXPECT_EQ(Texto(rtl::Format("select md5 from roderad_pgtos where pedido_id = %d", id)),
              TMD5Registro::RoderadPgtos(pgtos.qryDados));
    EXPECT_FALSE(pgtos.FieldByName("valor").Required());
}

}  // namespace
}  // namespace brevanto
