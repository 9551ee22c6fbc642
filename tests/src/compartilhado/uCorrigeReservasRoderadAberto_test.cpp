// The reservation repair over the real stock strategies.
#include "brevanto/uCorrigeReservasRoderadAberto.h"

#include <gtest/gtest.h>

#include "EstoqueTeste.h"
#include "brevanto/dmProdutos.h"

using namespace brevanto;
using namespace brevanto::teste;

namespace {

using CorrigeReservasTest = EstoqueTest;

}  // namespace

TEST_F(CorrigeReservasTest, RebuildsTheReservationsOfOpenDocuments) {
    InserirProduto("A", "1", 10, "A");
    InserirProduto("S", "3", 10, "S");
    InserirEstoque("A", 1, 20, 5);  // 5 reserved by documents that no longer need them
    InserirEstoque("S", 1, 0);
    InserirPedido(1, {{"A", 2}});                  // finalised DAV: reserved
    InserirPedido(2, {{"A", 3}}, "V", "P", true);  // invoiced: not reserved
    InserirPedido(3, {{"A", 4}}, "V", "A");        // open DAV, reserve-on-save off: not reserved
    InserirPedido(4, {{"A", 1}}, "S", "A");        // service order in "A": always reserved
    InserirPedido(5, {{"S", 1}}, "P", "P");        // only services: no reservation
    InserirPedido(6, {{"A", 6}}, "R", "P");        // third pass
    ExecutarFora(
        "insert into estoq_reserv (acodempresa, acodproduto, sestacao, quant, pedido_id) values ('01', 'A', "
        "1, 5, 2)");
    TProdutos produtos;
    TCorrigeReservasRoderadAberto repara(produtos);
    std::vector<std::string> status;
    repara.OnStatus = [&](const std::string& s) { status.push_back(s); };
    const auto r = repara.Executar();
    EXPECT_EQ(r.falhas, 0);
    EXPECT_EQ(r.documentos, 4);
    EXPECT_EQ(status, (std::vector<std::string>{"Processando os pedidos...", "Operação concluída com êxito",
                                                "Processando as OS's...", "Operação concluída com êxito"}));
    EXPECT_DOUBLE_EQ(Reserva(1, "A"), 2);
    EXPECT_DOUBLE_EQ(Reserva(4, "A"), 1);
    EXPECT_DOUBLE_EQ(Reserva(6, "A"), 6);
    EXPECT_EQ(Contagem("select count(*) from estoq_reserv where pedido_id in (2, 3, 5)"), 0);
    EXPECT_DOUBLE_EQ(Setor("A", 1, "nestoqreserv"), 9);
    EXPECT_DOUBLE_EQ(Setor("A", 1), 16);
    EXPECT_DOUBLE_EQ(Total("A", "nestoqreserv"), 9);

    // Reserve-on-save includes the open DAVs.
    ContextoProdutos().ReservarPedidoNoSalvar = true;
    repara.Executar();
    EXPECT_DOUBLE_EQ(Reserva(3, "A"), 4);
    EXPECT_DOUBLE_EQ(Setor("A", 1, "nestoqreserv"), 13);
}

TEST_F(CorrigeReservasTest, AFailingDocumentIsCountedAndRolledBackAlone) {
    InserirProduto("B", "1", 10, "B");
    InserirProduto("C", "1", 10, "C");
    InserirEstoque("B", 1, 5);
    InserirEstoque("C", 1, 5, 2);
    InserirPedido(1, {{"C", 1}, {"B", 9}});  // not enough of B: fails after reserving C
    InserirPedido(2, {{"B", 4}});
    ExecutarFora(
        "insert into estoq_reserv (acodempresa, acodproduto, sestacao, quant, pedido_id) values ('01', 'C', "
        "1, 2, 1)");
    TProdutos produtos;
    TCorrigeReservasRoderadAberto repara(produtos);
    std::vector<std::string> status;
    repara.OnStatus = [&](const std::string& s) { status.push_back(s); };
    const auto r = repara.Executar();
    EXPECT_EQ(r.falhas, 1);
    EXPECT_EQ(r.numerosFalhas, std::vector<std::int32_t>{1001});
    ASSERT_GE(status.size(), 2u);
    // Said as a failure, with the number of the order that failed, also at the end of the whole pass.
    const std::string falha =
        "Operação concluída com falhas: 1 de 2 documento(s) não puderam ser reservados (Nº 001001). Verifique o "
        "log do sistema";
    EXPECT_EQ(status[1], falha);
    EXPECT_EQ(status.back(), falha);
    // The failing order ends without reservations; the old ones were thrown away for good.
    EXPECT_EQ(Contagem("select count(*) from estoq_reserv where pedido_id = 1"), 0);
    EXPECT_DOUBLE_EQ(Setor("C", 1), 7);
    EXPECT_DOUBLE_EQ(Setor("C", 1, "nestoqreserv"), 0);
    EXPECT_DOUBLE_EQ(Reserva(2, "B"), 4);
    EXPECT_DOUBLE_EQ(Setor("B", 1), 1);
    EXPECT_DOUBLE_EQ(Total("C", "nestoqreserv"), 0);
}

TEST_F(CorrigeReservasTest, TheDocumentLists) {
    EXPECT_EQ(TCorrigeReservasRoderadAberto::SqlPedidosEPreVendas(false),
              "select numero, id from pedidos where status in ('P','S','O','F','R','U','B') and lfaturado = 'F' and "
              "tipo in ('P','V')");
    EXPECT_EQ(TCorrigeReservasRoderadAberto::SqlPedidosEPreVendas(true),
              "select numero, id from pedidos where status in ('A', 'P','S','O','F','R','U','B') and lfaturado = 'F' "
              "and tipo in ('P','V')");
    EXPECT_EQ(TCorrigeReservasRoderadAberto::SqlOrdensServico(),
              "select numero, id from pedidos where status in ('A', 'P','S','O','F','R','U','B') and lfaturado = 'F' "
              "and tipo = 'S' ");
    EXPECT_EQ(TCorrigeReservasRoderadAberto::SqlDocumentosR(true),
              "select numero, id from pedidos where status in ('A', 'P','S','O','F','R','U','B') and lfaturado = 'F' "
              "and tipo = 'R' ");
}
