// The stock-reservation report's layout: the order's heading, its products
// with ordered and reserved quantities, the company setting for open orders,
// the printer check.
#include "roderad/relatorios/qrReservasPorPedidoDeVenda.h"
#include "src/brevanto/ConfigTeste.h"
#include "src/brevanto/PedidosTeste.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "brevanto/uConfig.h"
#include "devices/Printers.h"
#include "report/QuickRep.h"
#include "report/Render.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "support/roderad/ContextoTeste.h"
#include "support/ui/QtTestApp.h"

namespace roderad {
namespace {

using brevanto::teste::TPedidoTeste;
using V = std::vector<std::string>;

// Gathers one control's texts from all pages in page order, so the result has one entry for each
// time it was printed. Trailing spaces are cut so that padding does not affect comparisons.
V Textos(const report::TPageModel& m, const std::string& banda, const std::string& controle) {
    V r;
    for (int p = 1; p <= m.PageCount(); ++p)
        for (const auto* i : m.ItemsOf(p, banda, controle)) r.push_back(rtl::TrimRight(i->Text));
    return r;
}

class PreviewContado : public report::TQRPreviewInterface {
public:
    int chamadas = 0;
    V produtos;
    void Show(report::TQRPrinter& p) override { ShowModal(p); }
    void ShowModal(report::TQRPrinter& p) override {
        ++chamadas;
        // Copied while the preview is running, because the pages are reached through the printer
        // passed in and the test looks only after Executar() has returned.
        produtos = Textos(*p.Pages(), "qrbDetail", "qdbtProduto");
    }
};

class ReservasPedidoReportTest : public brevanto::teste::PedidosTest {
public:
    static void SetUpTestSuite() {
        // Must come first, since the update below needs product P0009 to exist already.
        PedidosTest::SetUpTestSuite();
        ExecutarFora("insert into vendedores (acodvendedor, anome) values (4, 'JOSE VENDEDOR')");
        // Product type '3' makes P0009 a service, which the report leaves out although it is on
        // the order.
        ExecutarFora("update produtos set tipoproduto = '3' where acodproduto = 'P0009'");
    }

protected:
    brevanto::teste::PastaTemp pasta;

    // The company's setting as the program reads it.
    static bool Reservar() { return brevanto::Config && brevanto::Config->ReservarPedidoNoSalvar(); }

    // Begins with an empty local configuration, so no report printer is named unless a test writes
    // one.
    void SetUp() override {
        ui::test::EnsureApplication();
        brevanto::teste::UsarConfigLocal(pasta, "");
    }
    // The local configuration is global, so it is released and its path cleared before the next
    // test sets up its own.
    void TearDown() override {
        brevanto::LiberarLocalConfig();
        brevanto::ArquivoConfigLocal.clear();
        PedidosTest::TearDown();
    }
    // Items: P0005 2 (reserved 2), P0006 cancelled, P0009 a service, P0007 3
    // and 1.5 more in a second row (no reservation row).
    static int Pedido(int numero, const std::string& tipo, const std::string& status, int cliente) {
        TPedidoTeste p;
        p.numero = numero;
        p.tipo = tipo;
        p.status = status;
        p.clienteId = cliente;
        // The report should reduce these five items to two rows: P0005 with 2, and P0007 with 3 +
        // 1.5 = 4.5.
        p.itens = {{"P0005", 2, 10}, {"P0006", 1, 5, "C"}, {"P0009", 1, 50}, {"P0007", 3, 1}, {"P0007", 1.5, 1}};
        // Keeps CriarPedido() from reserving, so the row inserted below for P0005 is the one the
        // report should find.
        p.reservar = false;
        const int id = CriarPedido(p);
        // Fixes the seller and the issue date so that the heading is predictable. With cliente 0
        // the extra fragment also sets cliente_id to null, which gives an order without a
        // customer.
        ExecutarFora(
            rtl::Format("update roderad set vendedor_id = 4, dataemissao = '2024-03-05 10:00:00' %s where "
                        "id = %d",
                        cliente == 0 ? ", cliente_id = null" : "", id));
        ExecutarFora(
            rtl::Format("insert into estoq_reserv (acodempresa, acodproduto, sestacao, quant, pedido_id) "
                        "values ('01', 'P0005', 1, 2, %d)",
                        id));
        return id;
    }
};

TEST_F(ReservasPedidoReportTest, TheOrderHeadingAndItsGoodsWithOrderedAndReservedQuantities) {
    const int id = Pedido(8301, "V", "P", 0);
    auto r = TqrReservasPorPedidoDeVenda::Criar(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()), id, false);
    auto m = r->Prepare();
    ASSERT_EQ(m->PageCount(), 1);
    EXPECT_FALSE(m->Paper.Landscape);
    EXPECT_EQ(Textos(*m, "QRBand1", "qrlTitulo"), V{"RELAÇÃO DE RESERVAS POR PEDIDO DE VENDA"});
    // The prefix follows the order type, DAV for "V" and PV for "P", and the number is padded to
    // ten digits, so 8301 prints as 0000008301.
    EXPECT_EQ(Textos(*m, "qrgPedido", "qdbtNumPedido"), V{"DAV 0000008301"});
    EXPECT_EQ(Textos(*m, "qrgPedido", "qdbtEmissao"), V{"05/03/24"});
    EXPECT_EQ(Textos(*m, "qrgPedido", "qdbtCodCliente"), V{"(N/C)"}) << "an order without a customer";
    EXPECT_EQ(Textos(*m, "qrgPedido", "qdbtCodVendedor"), V{"004"});
    EXPECT_EQ(Textos(*m, "qrgPedido", "qdbtNomeVendedor"), V{"JOSE VENDEDOR"});
    EXPECT_EQ(Textos(*m, "qrbDetail", "qdbtProduto"), (V{"P0005", "P0007"}))
        << "the cancelled item and the service are left out";
    EXPECT_EQ(Textos(*m, "qrbDetail", "qdbtQuantPed"), (V{"2", "4,5"})) << "the rows of one product are summed";
    EXPECT_EQ(Textos(*m, "qrbDetail", "qdbtQuantRes"), (V{"2", "0"})) << "no reservation row prints 0";
    for (const char* titulo : {"qrlQtdPed", "qrlNumPedido", "qrlReferencia", "qrlDescricao", "qrlUN", "qrlVendedor",
                               "qrlQtdRes", "qrlEmissao", "qrlCodigo", "qrlCliente"}) {
        SCOPED_TRACE(titulo);
        EXPECT_EQ(Textos(*m, "qrbColumnHeader", titulo).size(), 1u);
    }
    // A PDF copy is written only when the environment variable names a folder, so an ordinary run
    // leaves no file behind.
    if (const char* capturas = std::getenv("RODERAD_CAPTURAS"); capturas && *capturas)
        report::WritePdf(*m, std::string(capturas) + "/TqrReservasPorPedidoDeVenda.pdf", &m->Paper);
    r->FinalizarTransacaoRO();
}

TEST_F(ReservasPedidoReportTest, OpenOrdersAreListedOnlyWhenTheCompanyReservesOnSaving) {
    const int id = Pedido(8302, "P", "A", 2);
    struct Caso {
        const char* nome;
        bool reservar;
        V produtos;
        V cliente;
    };
    // Both cases use the same stored order and differ only in the flag given to Criar(), so the
    // flag alone decides whether the rows appear.
    for (const Caso& c : {Caso{"no reservation on saving", false, {}, {}},
                          Caso{"reservation on saving", true, {"P0005", "P0007"}, {"00002"}}}) {
        SCOPED_TRACE(c.nome);
        auto r =
            TqrReservasPorPedidoDeVenda::Criar(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()), id, c.reservar);
        auto m = r->Prepare();
        EXPECT_EQ(m->PageCount(), 1) << "an empty report still prints its page";
        EXPECT_EQ(Textos(*m, "qrbDetail", "qdbtProduto"), c.produtos);
        EXPECT_EQ(Textos(*m, "qrgPedido", "qdbtCodCliente"), c.cliente);
        // Without rows the order's heading is missing too, so its number is checked only in the
        // case that prints products.
        if (!c.produtos.empty()) {
            EXPECT_EQ(Textos(*m, "qrgPedido", "qdbtNumPedido"), V{"PV 0000008302"});
        }
        r->FinalizarTransacaoRO();
    }
}

TEST_F(ReservasPedidoReportTest, InvoicedOrCancelledOrdersAndOtherTypesPrintNoRow) {
    const int cancelado = Pedido(8303, "V", "C", 1);
    const int faturado = Pedido(8304, "V", "P", 1);
    ExecutarFora(rtl::Format("update roderad set lfaturado = 'T' where id = %d", faturado));
    // A third order with the same items, neither cancelled nor invoiced. Its rows, checked at the
    // end, show that the empty results come from the order's state and not from missing test data.
    const int aberto = Pedido(8305, "V", "P", 1);
    struct Caso {
        const char* nome;
        int id;
    };
    // The flag for open orders is on in all three cases, so it cannot be what keeps the rows away.
    for (const Caso& c : {Caso{"cancelled", cancelado}, Caso{"invoiced", faturado}, Caso{"no such order", 0}}) {
        SCOPED_TRACE(c.nome);
        auto r = TqrReservasPorPedidoDeVenda::Criar(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()), c.id, true);
        auto m = r->Prepare();
        EXPECT_TRUE(Textos(*m, "qrbDetail", "qdbtProduto").empty());
        r->FinalizarTransacaoRO();
    }
    auto r = TqrReservasPorPedidoDeVenda::Criar(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()), aberto, true);
    EXPECT_EQ(Textos(*r->Prepare(), "qrbDetail", "qdbtProduto"), (V{"P0005", "P0007"})) << "the rows are still there";
    r->FinalizarTransacaoRO();
}

TEST_F(ReservasPedidoReportTest, ExecutarPreviewsOrRaisesThePrinterError) {
    const int id = Pedido(8306, "V", "P", 1);
    auto preview = std::make_shared<PreviewContado>();
    // The previously registered preview is kept and put back at the end of the test.
    auto anterior = report::SetPreviewInterface(preview);
    TqrReservasPorPedidoDeVenda::Executar(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()), id, Reservar());
    EXPECT_EQ(preview->chamadas, 1);
    EXPECT_EQ(preview->produtos, (V{"P0005", "P0007"}));

    // Names a printer that is not expected to be installed, so the next Executar() must stop with
    // the printer error.
    brevanto::teste::UsarConfigLocal(pasta, "[ImpressoraRelatorios]\nNome_Imp_Padrao=Sumiu\n");
    // A plain try block is used because the message is compared as well as the type; reaching
    // ADD_FAILURE() means that nothing was thrown.
    try {
        TqrReservasPorPedidoDeVenda::Executar(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()), id, Reservar());
        ADD_FAILURE() << "no error";
    } catch (const devices::EPrinter& e) {
        EXPECT_STREQ(e.what(), "Impressora p/ relatórios não definida ou inválida");
    }
    // The count still stands at the first call, so the printer check comes before the preview is
    // shown.
    EXPECT_EQ(preview->chamadas, 1) << "nothing previewed";
    report::SetPreviewInterface(anterior);
}

}  // namespace
}  // namespace roderad
