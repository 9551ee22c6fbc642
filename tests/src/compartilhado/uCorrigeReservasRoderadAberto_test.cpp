// The reservation repair over the real stock strategies.
#include "brevanto/uCorrigeReservasRoderadAberto.h"

#include <gtest/gtest.h>

#include "EstoqueTeste.h"
#include "brevanto/dmProdutos.h"
#include "db/Firebird.h"
#include "rtl/Format.h"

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
    TProdutos produtos(BancoPadrao(), TransacaoPadrao(), false, false, TBaseProdutos::TAposGravar::ReleLinha);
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
    TProdutos produtos(BancoPadrao(), TransacaoPadrao(), false, false, TBaseProdutos::TAposGravar::ReleLinha);
    TCorrigeReservasRoderadAberto repara(produtos);
    std::vector<std::string> status;
    repara.OnStatus = [&](const std::string& s) { status.push_back(s); };
    const auto r = repara.Executar();
    EXPECT_EQ(r.falhas, 1);
    EXPECT_EQ(r.numerosFalhas, std::vector<std::int32_t>{1001});
    EXPECT_EQ(r.documentosFalhas, std::vector<std::string>{"DAV 001001"});
    // The last pass (type "R", nothing to do) does not hide the failure: the
    // repair ends with the outcome of all passes and names the document by
    // kind and number.
    const std::string falha =
        "Operação concluída com falhas: 1 de 2 documento(s) não puderam ser reservados (DAV 001001). Verifique o "
        "log do sistema";
    EXPECT_EQ(status, (std::vector<std::string>{"Processando os pedidos...", falha, "Processando as OS's...", falha}));
    // The failing order ends without reservations; the old ones were thrown away for good.
    EXPECT_EQ(Contagem("select count(*) from estoq_reserv where pedido_id = 1"), 0);
    EXPECT_DOUBLE_EQ(Setor("C", 1), 7);
    EXPECT_DOUBLE_EQ(Setor("C", 1, "nestoqreserv"), 0);
    EXPECT_DOUBLE_EQ(Reserva(2, "B"), 4);
    EXPECT_DOUBLE_EQ(Setor("B", 1), 1);
    EXPECT_DOUBLE_EQ(Total("C", "nestoqreserv"), 0);
}

// Less stock than the documents ask (two units for four): the documents that
// hold stock by their status are rebuilt before the open ones, across the
// lists, the oldest first; a finalised order never loses its goods to an open
// one. The open DAV is the oldest of all and the first by id, and the DAV
// finalised last comes after a finalised document of the third list: both
// fail, the finalised one named first.
TEST_F(CorrigeReservasTest, FinalisedDocumentsAreRebuiltBeforeOpenOnesOldestFirst) {
    InserirProduto("A", "1", 10, "A");
    InserirEstoque("A", 1, 2);
    ContextoProdutos().ReservarPedidoNoSalvar = true;
    struct Documento {
        int id;
        const char* tipo;
        const char* status;
        const char* emissao;
    };
    const Documento documentos[] = {
        {1, "V", "A", "2026-03-01 08:00"},  // open, the oldest
        {2, "V", "P", "2026-03-03 08:00"},  // finalised, awaiting payment
        {3, "R", "P", "2026-03-02 08:00"},  // finalised, in the third list
        {4, "V", "P", "2026-03-04 08:00"},  // finalised last: no unit left
    };
    for (const Documento& d : documentos) {
        InserirPedido(d.id, {{"A", 1}}, d.tipo, d.status);
        ExecutarFora(rtl::Format("update roderad set dataemissao = '%s' where id = %d", d.emissao, d.id));
    }
    TProdutos produtos(BancoPadrao(), TransacaoPadrao(), false, false, TBaseProdutos::TAposGravar::ReleLinha);
    TCorrigeReservasRoderadAberto repara(produtos);
    std::vector<std::string> status;
    repara.OnStatus = [&](const std::string& s) { status.push_back(s); };
    const auto r = repara.Executar();
    EXPECT_EQ(r.documentos, 4);
    EXPECT_EQ(r.falhas, 2);
    EXPECT_EQ(r.documentosFalhas, (std::vector<std::string>{"DAV 001004", "DAV 001001"}));
    EXPECT_DOUBLE_EQ(Reserva(3, "A"), 1) << "the oldest finalised document";
    EXPECT_DOUBLE_EQ(Reserva(2, "A"), 1) << "the next finalised one";
    EXPECT_EQ(Contagem("select count(*) from estoq_reserv where pedido_id in (1, 4)"), 0);
    EXPECT_DOUBLE_EQ(Setor("A", 1, "nestoqreserv"), 2);
    EXPECT_DOUBLE_EQ(Setor("A", 1), 0);
    // The orders' outcome, then the third list's, then the whole repair's.
    ASSERT_EQ(status.size(), 4u);
    EXPECT_EQ(status[0], "Processando os pedidos...");
    EXPECT_EQ(status[1],
              "Operação concluída com falhas: 2 de 3 documento(s) não puderam ser reservados (DAV 001004, DAV "
              "001001). Verifique o log do sistema");
    EXPECT_EQ(status[2], "Processando as OS's...");
    EXPECT_EQ(status[3],
              "Operação concluída com falhas: 2 de 4 documento(s) não puderam ser reservados (DAV 001004, DAV "
              "001001). Verifique o log do sistema");
}

// A station saves an order while the repair runs: after every reservation
// was thrown away and before the repair reached that order, the station's
// save redoes the order's reservations in a transaction of its own and
// commits. The order ends reserved once, and the sector's reserved is what the
// orders hold.
TEST_F(CorrigeReservasTest, AnOrderSavedElsewhereWhileTheRepairRunsIsReservedOnce) {
    InserirProduto("A", "1", 10, "A");
    InserirEstoque("A", 1, 20, 3);
    InserirPedido(1, {{"A", 1}});
    InserirPedido(2, {{"A", 2}});
    ExecutarFora(
        "insert into estoq_reserv (acodempresa, acodproduto, sestacao, quant, pedido_id) values ('01', 'A', 3, 1, 1)");
    ExecutarFora(
        "insert into estoq_reserv (acodempresa, acodproduto, sestacao, quant, pedido_id) values ('01', 'A', 3, 2, 2)");
    TProdutos produtos(BancoPadrao(), TransacaoPadrao(), false, false, TBaseProdutos::TAposGravar::ReleLinha);
    TCorrigeReservasRoderadAberto repara(produtos);
    bool salvo = false;
    repara.OnProgresso = [&](std::int32_t posicao, std::int32_t) {
        if (salvo || posicao != 1) return;
        salvo = true;
        // The other station: an attachment and a transaction of its own.
        auto outra = Db().Connect();
        db::Transaction tx(*outra, {"read_committed", "rec_version", "nowait"});
        tx.Start();
        TProdutos estacao(outra.get(), &tx, false, false, TBaseProdutos::TAposGravar::ReleLinha);
        estacao.CancelarReservasDoPedido(2);
        estacao.ReservarPeloPedido(2, true, false);
        tx.Commit();
    };
    const auto r = repara.Executar();
    ASSERT_TRUE(salvo);
    EXPECT_EQ(r.falhas, 0);
    EXPECT_DOUBLE_EQ(Reserva(1, "A"), 1);
    EXPECT_DOUBLE_EQ(Reserva(2, "A"), 2);
    EXPECT_EQ(Contagem("select count(*) from estoq_reserv"), 2);
    EXPECT_DOUBLE_EQ(Setor("A", 1, "nestoqreserv"), 3);
    EXPECT_DOUBLE_EQ(Setor("A", 1), 20);
    EXPECT_DOUBLE_EQ(Total("A", "nestoqreserv"), 3);
}

// Stock requisitions (negative ids) reserve the attended quantities of their
// items. A pending one (it holds some goods reserved) keeps its reservation
// through the repair; one whose reservation is wrong or lost for a product
// gets the quantity its items give, and the repair names it with the
// quantities; a served one (its reservation taken out, the row at zero) stays
// without reservation. A second repair finds the requisition pending again
// and changes nothing. Before, every requisition's reservation was thrown
// away and none rebuilt.
TEST_F(CorrigeReservasTest, PendingRequisitionsAreRebuiltAndWhatChangedIsSaid) {
    struct Reservado {
        const char* produto;
        double quant;
    };
    struct Caso {
        const char* nome;
        std::vector<Reservado> antes;    // what the requisition held reserved
        std::vector<Reservado> depois;   // what it holds after the repair
        std::vector<std::string> ditas;  // what the repair says it changed
    };
    const Caso casos[] = {
        {"pending, as its items give", {{"A", 3}, {"B", 2}}, {{"A", 3}, {"B", 2}}, {}},
        {"pending, too much of one product", {{"A", 5}, {"B", 2}}, {{"A", 3}, {"B", 2}}, {"Requisição 7|A|5|3"}},
        {"pending, one product lost", {{"A", 3}}, {{"A", 3}, {"B", 2}}, {"Requisição 7|B|0|2"}},
        {"served", {{"A", 0}, {"B", 0}}, {{"A", 0}, {"B", 0}}, {}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        SetUp();
        InserirProduto("A", "1", 10, "A");
        InserirProduto("B", "1", 10, "B");
        InserirProduto("S", "3", 10, "S");  // a service: never reserved
        double reservadoA = 0, reservadoB = 0;
        for (const Reservado& r : caso.antes) {
            ExecutarFora(
                rtl::Format("insert into estoq_reserv (acodempresa, acodproduto, sestacao, quant, pedido_id) "
                            "values ('01', '%s', 1, %s, -7)",
                            r.produto, Num(r.quant)));
            (std::string(r.produto) == "A" ? reservadoA : reservadoB) += r.quant;
        }
        InserirEstoque("A", 1, 20, reservadoA);
        InserirEstoque("B", 1, 20, reservadoB);
        InserirEstoque("S", 1, 0);
        ExecutarFora("insert into requisicoes (id, acodempresa) values (-7, '01')");
        for (const char* item : {"'A', 3", "'B', 2", "'S', 1"})
            ExecutarFora(std::string("insert into requisicoes_items (requisicao_id, acodproduto, qtde_atendida) "
                                     "values (-7, ") +
                         item + ")");
        TProdutos produtos(BancoPadrao(), TransacaoPadrao(), false, false, TBaseProdutos::TAposGravar::ReleLinha);
        TCorrigeReservasRoderadAberto repara(produtos);
        const auto r = repara.Executar();
        EXPECT_EQ(r.falhas, 0);
        double esperadoA = 0, esperadoB = 0;
        for (const Reservado& d : caso.depois) {
            EXPECT_DOUBLE_EQ(Reserva(-7, d.produto), d.quant) << d.produto;
            (std::string(d.produto) == "A" ? esperadoA : esperadoB) += d.quant;
        }
        EXPECT_EQ(Contagem("select count(*) from estoq_reserv where acodproduto = 'S'"), 0);
        EXPECT_DOUBLE_EQ(Setor("A", 1, "nestoqreserv"), esperadoA);
        EXPECT_DOUBLE_EQ(Setor("A", 1), 20 + reservadoA - esperadoA);
        EXPECT_DOUBLE_EQ(Total("A", "nestoqreserv"), esperadoA);
        EXPECT_DOUBLE_EQ(Setor("B", 1, "nestoqreserv"), esperadoB);
        EXPECT_DOUBLE_EQ(Total("B", "nestoqreserv"), esperadoB);
        std::vector<std::string> ditas;
        for (const auto& a : r.alteracoes)
            ditas.push_back(rtl::Format("%s|%s|%g|%g", a.documento, a.produto, a.antes, a.depois));
        EXPECT_EQ(ditas, caso.ditas);
        // Run again, the requisition is still pending by the rows the repair
        // wrote: it keeps its reservation, and nothing changes.
        const auto outra = repara.Executar();
        for (const Reservado& d : caso.depois) EXPECT_DOUBLE_EQ(Reserva(-7, d.produto), d.quant) << d.produto;
        EXPECT_DOUBLE_EQ(Setor("A", 1, "nestoqreserv"), esperadoA);
        EXPECT_DOUBLE_EQ(Setor("B", 1, "nestoqreserv"), esperadoB);
        EXPECT_TRUE(outra.alteracoes.empty()) << TCorrigeReservasRoderadAberto::TextoAlteracoes(outra);
    }
    // The dialog's words for a corrected requisition.
    TCorrigeReservasRoderadAberto::TResultado r;
    r.alteracoes.push_back({"Requisição 7", "A", 5, 3});
    EXPECT_EQ(TCorrigeReservasRoderadAberto::TextoAlteracoes(r),
              "Reservas alteradas (1): Requisição 7, produto A: 5,000 → 3,000.");
}

TEST_F(CorrigeReservasTest, TheConclusionNamesTheFailedDocuments) {
    using R = TCorrigeReservasRoderadAberto::TResultado;
    struct Caso {
        const char* nome;
        R resultado;
        std::string texto;
    };
    std::vector<std::int32_t> muitos;
    for (int i = 1; i <= 21; ++i) muitos.push_back(i);
    std::string vinte;
    for (int i = 1; i <= 20; ++i) vinte += rtl::Format(i > 1 ? ", %.6d" : "%.6d", i);
    const Caso casos[] = {
        {"none failed", R{3, 0, {}, {}, {}}, "Operação concluída com êxito"},
        {"named by kind and number", R{14, 2, {12, 12}, {"DAV 000012", "PV 000012"}, {}},
         "Operação concluída com falhas: 2 de 14 documento(s) não puderam ser reservados (DAV 000012, PV 000012). "
         "Verifique o log do sistema"},
        {"two failed", R{14, 2, {12, 345}, {}, {}},
         "Operação concluída com falhas: 2 de 14 documento(s) não puderam ser reservados (000012, 000345). Verifique o "
         "log do sistema"},
        {"a long list is cut", R{30, 21, muitos, {}, {}},
         "Operação concluída com falhas: 21 de 30 documento(s) não puderam ser reservados (" + vinte +
             ", ...). Verifique o log do sistema"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TCorrigeReservasRoderadAberto::TextoConclusao(c.resultado), c.texto) << c.nome;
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
    EXPECT_EQ(TCorrigeReservasRoderadAberto::SqlRequisicoes(),
              "select -r.id numero, r.id from requisicoes r where r.id < 0");
}
