// The rows of the order history and stock-reservation reports.
#include "roderad/relatorios/uRelatoriosPedido.h"
#include "src/brevanto/PedidosTeste.h"

#include <gtest/gtest.h>

#include "db/Firebird.h"

namespace roderad {
namespace {

using brevanto::teste::TPedidoTeste;

// Orders with a known mix of items, for reading back the rows of both reports from the test
// database.
class RelatoriosPedidoTest : public brevanto::teste::PedidosTest {
public:
    // Runs once for all the tests of the class. The base class prepares its part first, and then
    // the user, the seller and the product type that the reports look up are added.
    static void SetUpTestSuite() {
        PedidosTest::SetUpTestSuite();
        ExecutarFora("insert into usuarios (acodusuario, anomeusuario) values (91, 'ANA')");
        ExecutarFora("insert into vendedores (acodvendedor, anome) values (4, 'JOSE VENDEDOR')");
        // Type 2 makes P0009 the service among the items, which the reservation list must leave
        // out.
        ExecutarFora("update produtos set tipoproduto = '2' where acodproduto = 'P0009'");
    }
    int Pedido(int numero, const std::string& tipo, const std::string& status, int cliente) {
        TPedidoTeste p;
        p.numero = numero;
        p.tipo = tipo;
        p.status = status;
        p.clienteId = cliente;
        // One item for each case: P0005 with a reservation, P0006 cancelled ("C"), P0009 a service
        // and P0007 without a reservation. Of the four, only P0005 and P0007 belong in the list.
        p.itens = {{"P0005", 2, 10}, {"P0006", 1, 5, "C"}, {"P0009", 1, 50}, {"P0007", 3, 1}};
        // The order is created without reserving, and one reservation is inserted by hand below.
        // The reserved quantities are thus known exactly: 2 of P0005 and none of the rest.
        p.reservar = false;
        const int id = CriarPedido(p);
        // Customer 0 stands for an order without a customer: the column is set to null after the
        // order has been created.
        ExecutarFora(rtl::Format("update roderad set vendedor_id = 4 %s where id = %d",
                                 cliente == 0 ? ", cliente_id = null" : "", id));
        ExecutarFora(
            rtl::Format("insert into estoq_reserv (acodempresa, acodproduto, sestacao, quant, pedido_id) "
                        "values ('01', 'P0005', 1, 2, %d)",
                        id));
        return id;
    }
    db::Database& Banco() { return brevanto::Connection->Database(); }
    db::Transaction& Tx() { return brevanto::Connection->Transaction(); }
};

TEST_F(RelatoriosPedidoTest, ReservationsListTheGoodsNotCancelledWithTheReservedQuantity) {
    const int id = Pedido(8101, "V", "P", 0);
    // The same number for a pre-sale and for the other company's DAV.
    const int preVenda = Pedido(8101, "P", "P", 0);
    // Created as an ordinary DAV and moved to company 02 afterwards. Three orders now share the
    // number 8101, so only a search by id can tell them apart.
    const int outraEmpresa = Pedido(8101, "V", "P", 0);
    ExecutarFora(rtl::Format("update roderad set acodempresa = '02' where id = %d", outraEmpresa));
    ExecutarFora(
        rtl::Format("update itemspedido set produto_id = 'P0008' where pedido_id in (%d, %d)", preVenda, outraEmpresa));
    const std::vector<TLinhaReservaPedido> r = LerReservasPorPedido(Banco(), Tx(), id, false);
    ASSERT_EQ(r.size(), 2u) << "the cancelled item and the service are left out";
    EXPECT_EQ(r[0].produto, "P0005");
    EXPECT_DOUBLE_EQ(r[0].quantPed, 2);
    EXPECT_DOUBLE_EQ(r[0].quantRes, 2);
    EXPECT_EQ(r[1].produto, "P0007");
    EXPECT_DOUBLE_EQ(r[1].quantRes, 0) << "no reservation row";
    // An order without a customer shows this text in place of the code.
    EXPECT_EQ(r[0].clienteId, "(N/C)");
    EXPECT_EQ(r[0].nomeVendedor, "JOSE VENDEDOR");
    EXPECT_EQ(TextoNumeroReserva(r[0]), "DAV 0000008101");
    for (const int outro : {preVenda, outraEmpresa}) {
        const std::vector<TLinhaReservaPedido> o = LerReservasPorPedido(Banco(), Tx(), outro, false);
        // Without this the loop below would pass on an empty list and prove nothing.
        ASSERT_FALSE(o.empty());
        for (const TLinhaReservaPedido& l : o) EXPECT_EQ(l.id, outro) << "only the order of the id given";
    }
}

TEST_F(RelatoriosPedidoTest, AnOpenOrderIsListedOnlyWhenTheCompanyReservesOnSaving) {
    // Status A is an open order. The last argument of LerReservasPorPedido decides whether it is
    // listed: with false the list is empty, with true the same two items come back as for a closed
    // order.
    const int id = Pedido(8102, "V", "A", 2);
    EXPECT_TRUE(LerReservasPorPedido(Banco(), Tx(), id, false).empty());
    const std::vector<TLinhaReservaPedido> r = LerReservasPorPedido(Banco(), Tx(), id, true);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].clienteId, "00002");
}

TEST_F(RelatoriosPedidoTest, HistoryOfAQuotePrintsFinalizadoForAwaitingPayment) {
    const int id = Pedido(8103, "O", "P", 1);
    ExecutarFora(
        rtl::Format("insert into roderad_hist (pedido_id, data_hora, observacoes, status, usuario_id) values "
                    "(%d, '2024-03-05 10:00:00', 'CRIADO', 'A', 91)",
                    id));
    ExecutarFora(
        rtl::Format("insert into roderad_hist (pedido_id, data_hora, observacoes, status, usuario_id) values "
                    "(%d, '2024-03-05 11:00:00', 'FECHADO', 'P', 91)",
                    id));
    // The history is asked for by number and type, unlike the reservations, which go by id.
    const std::vector<TLinhaHistoricoPedido> h = LerHistoricoPedido(Banco(), Tx(), 8103, "O");
    ASSERT_EQ(h.size(), 2u);
    EXPECT_EQ(h[0].descStatus, "Em aberto");
    EXPECT_EQ(h[1].usuarioNome, "ANA");
    EXPECT_EQ(h[1].observacoes, "FECHADO");
    // The change to "Finalizado" is made for printing, from the type and the status text together.
    // The same text with type V on the next line stays as it is.
    EXPECT_EQ(TextoHistoricoImpresso(h[1].tipo, h[1].descStatus), "Finalizado");
    EXPECT_EQ(TextoHistoricoImpresso("V", "Ag. Pagamento"), "Ag. Pagamento");
    // The same number with another type finds nothing, so the type is part of the search.
    EXPECT_TRUE(LerHistoricoPedido(Banco(), Tx(), 8103, "V").empty());
}

}  // namespace
}  // namespace roderad
