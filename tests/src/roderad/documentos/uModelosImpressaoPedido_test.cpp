/*
 * Checks the full-page and A5 order forms at three stages: the report that MontarRelatorio fills,
 * the page model that Prepare lays out from it, and the PDF that Imprimir writes. Tests look up
 * printed texts by page, band and control name, measure them against their boxes, and read PDFs
 * back with command-line tools. The fixture freezes the clock, points the local configuration at a
 * temporary folder and records the files that would be opened. Company data sits in a shared list,
 * so a test that changes the company's row opens the list again afterwards and puts the row back
 * where later tests depend on it.
 */
#include "roderad/documentos/uModelosImpressaoPedido.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "PedidoDocumentoTeste.h"
#include "brevanto/uConstantes.h"
#include "brevanto/uLocalConfig.h"
#include "devices/Printers.h"
#include "ov_api/uBundle.h"
#include "report/Painter.h"
#include "report/QuickRep.h"
#include "roderad/documentos/qrDAVBase.h"
#include "roderad/documentos/uRoderadConfig.h"
#include "rtl/StrUtils.h"
#include "support/ShellOutput.h"
#include "support/roderad/ContextoTeste.h"
#include "support/ui/QtTestApp.h"

#include <QPainter>
#include <QTemporaryDir>

namespace roderad {
namespace {

using test::TPedidoMemoria;

// Gives the tests the forms the models fill.
template <class TModelo>
class Modelo : public TModelo {
public:
    using TModelo::ImprimirDocumento;
    using TModelo::TModelo;
};

using testsupport::ShellOutput;

// Texts a control printed on a page, in order.
std::vector<std::string> Textos(const report::TPageModel& m, int pagina, const std::string& banda,
                                const std::string& controle) {
    // A control that wraps gives one entry for each printed line, and one that printed nothing
    // gives an empty list. Rectangles and pictures of the same control are skipped.
    std::vector<std::string> r;
    for (const auto* i : m.ItemsOf(pagina, banda, controle))
        if (i->Kind == report::TDrawKind::Text) r.push_back(i->Text);
    return r;
}

// The text of a PDF file, its blanks and line breaks read as one blank.
std::string TextoCorridoDoPdf(const std::string& arquivo) {
    // Blanks at the start are dropped and a run of blanks, line breaks or form feeds becomes one
    // blank, so a text can be found even where the PDF breaks its line. The path is put between
    // single quotes and must not hold one itself.
    std::string texto;
    for (const char ch : ShellOutput("pdftotext '" + arquivo + "' -")) {
        const bool branco = ch == ' ' || ch == '\n' || ch == '\r' || ch == '\f';
        if (!branco)
            texto += ch;
        else if (!texto.empty() && texto.back() != ' ')
            texto += ' ';
    }
    return texto;
}

std::string Texto(const report::TPageModel& m, const std::string& controle,
                  const std::string& banda = "qrbDadosPedido") {
    // Gives the first text on page 1. "<nada>" stands for a control that printed no text, which a
    // failed comparison can then tell apart from an empty caption.
    const auto t = Textos(m, 1, banda, controle);
    return t.empty() ? "<nada>" : t.front();
}

class ModelosPaginaTest : public test::DocumentosTest {
protected:
    void SetUp() override {
        ui::test::EnsureApplication();
        rtl::SetClock([] { return rtl::EncodeDateTime(2026, 5, 4, 13, 7, 9, 0); });
        // The old path is kept for TearDown. Releasing the loaded configuration after the path has
        // changed makes the next use read the temporary file, so a test may change settings
        // without touching the real ones.
        anteriorConfig_ = brevanto::ArquivoConfigLocal;
        brevanto::ArquivoConfigLocal = dir_.filePath("bv_config.ini").toStdString();
        brevanto::LiberarLocalConfig();
    }
    void TearDown() override {
        // The configuration built on the temporary file is dropped before the old path comes back.
        brevanto::LiberarLocalConfig();
        brevanto::ArquivoConfigLocal = anteriorConfig_;
        rtl::SetClock({});
        // Footer pictures are stored in this table. Without the deletion one test's picture would
        // give the next test's forms a higher footer.
        ExecutarFora("delete from RODERAD_CONFIG");
        DocumentosTest::TearDown();
    }
    // Changes the company's row and then opens the shared list again, since the forms take the
    // company from that list and not from the table.
    static void Industria(bool sim) {
        ExecutarFora(std::string("update CADEMP set EQUIPARADA_INDUSTRIA = '") + (sim ? "T" : "F") +
                     "' where ACODEMP = '01'");
        brevanto::Empresas->AbrirLista("", -1);
    }
    // Stores a picture of the given size as the footer for one type of order.
    void GravarRodape(const std::string& tipo, int largura, int altura) {
        const std::string arquivo = dir_.filePath("rodape.png").toStdString();
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before the next one reads it.
        std::ofstream(arquivo, std::ios::binary) << test::Imagem(largura, altura, "PNG");
        TRoderadConfig(TAmbienteRoderadConfig::Padrao(teste::ContextoDoTeste())).GravarImagemRodape(arquivo, tipo);
    }
    // The program's surroundings; a written PDF is "opened" into abertos_.
    TAmbienteImpressaoPedido AmbienteTeste() {
        TAmbienteImpressaoPedido a = TAmbienteImpressaoPedido::Padrao(teste::ContextoDoTeste());
        // The function keeps a pointer to the fixture, so a model made with these surroundings
        // must not outlive the test.
        a.abrirArquivo = [this](const std::string& arquivo) { abertos_.push_back(arquivo); };
        return a;
    }
    // The usual order of these tests: two active items, with quantities 3 and 0.5, around a
    // cancelled one with quantity 7. The 7 is large enough to show in a total that wrongly counted
    // it.
    static TPedidoMemoria Pedido() {
        TPedidoMemoria p;
        p.clienteId = 7;
        p.Item(1, "1001", "PARAFUSO", 3, 2.5).AREFERENCIA = "PS-10";
        p.Item(2, "1002", "PORCA CANCELADA", 7, 1, "C");
        p.Item(3, "1003", "ARRUELA", 0.5, 4);
        return p;
    }
    // Every full-page and A5 form of the orders, with the type of the order it prints.
    using TCriar = std::function<std::unique_ptr<TCustomModeloImpressaoPagina>(TPedidoMemoria*)>;
    // The type belongs with the form because titles, footer and validity depend on the order and
    // not on the class alone; a caller sets p.tipo from it before it calls criar.
    struct TFormulario {
        std::string nome, tipo;
        TCriar criar;
    };
    std::vector<TFormulario> Formularios() {
        // Turns a class into a function that makes its model. The pointer argument carries nothing
        // but the type, so a null cast is enough and it is never followed.
        auto modelo = [this]<class T>(T*) -> TCriar {
            return [this](TPedidoMemoria* p) { return std::make_unique<Modelo<T>>(p, AmbienteTeste()); };
        };
        return {
            {"DAV A4", "V", modelo(static_cast<TModeloImpressaoPedidoPadrao*>(nullptr))},
            {"pre-sale A4", "P", modelo(static_cast<TModeloPreVendaPadrao*>(nullptr))},
            {"DAV A5", "V", modelo(static_cast<TModeloDAVPedidoA5*>(nullptr))},
            {"pre-sale A5", "P", modelo(static_cast<TModeloPreVendaA5*>(nullptr))},
            {"service order A5", "R", modelo(static_cast<TModeloDAVOSA5*>(nullptr))},
            {"quote A4", "O", modelo(static_cast<TModeloDAVOrcamentoPadrao*>(nullptr))},
            {"quote A5", "O", modelo(static_cast<TModeloDAVOrcamentoA5*>(nullptr))},
            {"quote A4 portrait", "O", modelo(static_cast<TModeloDAVOrcamentoPelmar*>(nullptr))},
            {"quote A4 with NCM", "O", modelo(static_cast<TModeloDAVOrcamentoMarevista*>(nullptr))},
        };
    }
    // A picture of the first page when RODERAD_CAPTURAS names a folder.
    static void Capturar(const report::TPageModel& m, const std::string& nome) {
        const QString pasta = qEnvironmentVariable("RODERAD_CAPTURAS");
        // Without the variable this does nothing, so the tests leave no pictures behind in a
        // normal run.
        if (pasta.isEmpty() || m.Pages.empty()) return;
        QImage img(static_cast<int>(m.Paper.WidthPx()), static_cast<int>(m.Paper.HeightPx()), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        report::DrawPage(p, m.Pages.front(), 96);
        // The painter has to let go of the image before it is saved.
        p.end();
        img.save(pasta + "/" + QString::fromStdString(nome) + ".png");
    }

    QTemporaryDir dir_;
    std::string anteriorConfig_;
    std::vector<std::string> abertos_;
};

TEST_F(ModelosPaginaTest, StandardDavFillsTheHeaderCustomerAndTotals) {
    Industria(false);
    // Held in a variable because the model keeps its address; a temporary would be gone before the
    // report is made.
    auto p = Pedido();
    p.observacao = "ENTREGAR PELA MANHA";
    Modelo<TModeloImpressaoPedidoPadrao> m(&p, AmbienteTeste());
    auto r = m.MontarRelatorio();
    auto pg = r->Prepare();
    Capturar(*pg, "qrDAVPedidoPadrao");
    EXPECT_EQ(Texto(*pg, "qrlTitulo"), "Documento Auxiliar de Venda - Pedido de Venda");
    EXPECT_EQ(Texto(*pg, "qrlNumeroCaption"), "Nº DAV - PEDIDO");
    EXPECT_EQ(Texto(*pg, "qrlNumero"), "0000000123");
    EXPECT_EQ(Texto(*pg, "qrlDataImpressao"), "04/05/2026");
    EXPECT_EQ(Texto(*pg, "qrlHoraImpressao"), "13:07:09");
    EXPECT_EQ(Texto(*pg, "qrlDataPedido"), "10/03/2026");
    EXPECT_EQ(Texto(*pg, "qrlCliente"), "000007 - EMPRESA CLIENTE LTDA");
    EXPECT_EQ(Texto(*pg, "qrlCpfCnpj"), "11.222.333/0001-81");
    EXPECT_EQ(Texto(*pg, "qrlContribuinte"), "Sim");
    EXPECT_EQ(Texto(*pg, "qrlEndereco"), "AV BRASIL, 50");
    EXPECT_EQ(Texto(*pg, "qrmObservacao"), "ENTREGAR PELA MANHA");
    EXPECT_EQ(Texto(*pg, "qrdbRazaoSocial"), "LOJA UM");
    EXPECT_EQ(Texto(*pg, "qrlEnderecoEmpresa"), "RUA DAS FLORES, 120");
    // A DAV counts the active items, and the quantity below is 3 + 0.5; the cancelled item is in
    // neither.
    EXPECT_EQ(Texto(*pg, "qrlTotalItens", "qrbResumo"), "2");
    EXPECT_EQ(Texto(*pg, "qrlQtdeTotal", "qrbResumo"), "3,5");
    EXPECT_EQ(Texto(*pg, "qrlPesoLiq", "qrbResumo"), "1,250");
    // The order's own field, as on the roll: the active items add up to just 7,50 + 2,00 = 9,50.
    EXPECT_EQ(Texto(*pg, "qrlSubTotal", "qrbResumo"), "100,00");
    EXPECT_EQ(Texto(*pg, "qrlValorLiquido", "qrbResumo"), "95,00");
    // Only the active items print.
    EXPECT_EQ(Textos(*pg, 1, "qrbItens", "qrdbItem"), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(Textos(*pg, 1, "qrbItens", "qrdbPrUnit"), (std::vector<std::string>{"2,50", "4,00"}));
    EXPECT_EQ(Textos(*pg, 1, "qrbItens", "qrdbSubTotal"), (std::vector<std::string>{"7,50", "2,00"}));
}

// Every value an order can hold prints whole on every full-page and A5 form,
// in the totals and in the item columns: the largest the program takes now
// (an item of 1.000.000 units, an order of R$ 99.999.999,99) and an order
// stored with far more (R$ 3.799.999.999.962,00). A number that does not fit
// its box prints smaller, never cut. Before, the net value of the second
// printed ".799.999.999.962,00".
TEST_F(ModelosPaginaTest, EveryValueOfAnOrderPrintsWhole) {
    // As an industry the company has the IPI line printed, which brings that value into the check
    // too.
    Industria(true);
    // The numbers go in as doubles and the expected texts stand beside them: 1000000 x 99.99 gives
    // the item 99.990.000,00, and 99999999999 x 38 gives 3.799.999.999.962,00. The quantity prints
    // without thousands separators.
    const struct {
        const char* nome;
        double qtde, unit, total;
        const char* qtdeImpressa;
        const char* unitImpresso;
        const char* totalImpresso;
        const char* itemImpresso;
    } casos[] = {
        {"the largest order taken", 1000000, 99.99, 99999999.99, "1000000", "99,99", "99.999.999,99", "99.990.000,00"},
        {"an order stored with more", 99999999999, 38, 3799999999962.0, "99999999999", "38,00", "3.799.999.999.962,00",
         "3.799.999.999.962,00"},
    };
    for (const auto& c : casos) {
        for (const TFormulario& f : Formularios()) {
            SCOPED_TRACE(std::string(c.nome) + ", " + f.nome);
            TPedidoMemoria p;
            p.tipo = f.tipo;
            p.clienteId = 7;
            p.Item(1, "1001", "PARAFUSO", c.qtde, c.unit);
            p.valorPedido = p.valorLiquido = p.valorEntrada = c.total;
            // The discounts, additions, freight and IPI get the largest value as well, though such
            // an order does not add up; the test is about width and not about arithmetic.
            p.desconto = p.descontoItens = p.acrescimo = p.frete = p.ipi = c.total;
            auto m = f.criar(&p);
            auto pg = m->MontarRelatorio()->Prepare();
            Capturar(*pg, "valores_inteiros_" + f.nome);
            for (const char* controle : {"qrlSubTotal", "qrlDescSubTotal", "qrlDescItens", "qrlAcrescimo",
                                         "qrlValorFrete", "qrlValorIPI", "qrlValorLiquido", "qrlValorEntrada"}) {
                // A control that a form does not have gives an empty list here and is passed over.
                // The check on qrlValorLiquido after the loop makes sure the totals were printed
                // at all.
                const auto itens = pg->ItemsOf(1, "qrbResumo", controle);
                for (const report::TDrawItem* it : itens) {
                    SCOPED_TRACE(controle);
                    EXPECT_EQ(it->Text, c.totalImpresso);
                    // The width is measured in the font that was really used, so a number passes
                    // by being printed smaller but not by running out of its box. The 0.01 allows
                    // for rounding.
                    EXPECT_LE(report::TextWidth(it->Font, it->Text), it->W + 0.01);
                }
            }
            EXPECT_EQ(Textos(*pg, 1, "qrbResumo", "qrlValorLiquido"), (std::vector<std::string>{c.totalImpresso}));
            const struct {
                const char* controle;
                const char* texto;
            } colunas[] = {
                {"qrdbQtde", c.qtdeImpressa}, {"qrdbPrUnit", c.unitImpresso}, {"qrdbSubTotal", c.itemImpresso}};
            for (const auto& col : colunas) {
                SCOPED_TRACE(col.controle);
                const auto itens = pg->ItemsOf(1, "qrbItens", col.controle);
                // The order has one item, so one entry is expected, and it must exist before
                // itens[0] is read.
                ASSERT_EQ(itens.size(), 1u);
                EXPECT_EQ(itens[0]->Text, col.texto);
                EXPECT_LE(report::TextWidth(itens[0]->Font, itens[0]->Text), itens[0]->W + 0.01);
            }
        }
    }
    // And the PDF the DAV is printed to reads the net value whole.
    TPedidoMemoria p;
    p.clienteId = 7;
    p.Item(1, "1001", "PARAFUSO", 99999999999, 38);
    // Just these two totals get the large value, so with the item's own subtotal the number has to
    // appear three times in the PDF.
    p.valorPedido = p.valorLiquido = 3799999999962.0;
    Modelo<TModeloImpressaoPedidoPadrao> m(&p, AmbienteTeste());
    const std::string arquivo = dir_.filePath("grande.pdf").toStdString();
    m.Imprimir(false, true, arquivo);
    const std::string texto = TextoCorridoDoPdf(arquivo);
    // The item's subtotal, the order's subtotal and its net value.
    int inteiros = 0;
    // The blanks on both sides keep a cut number from being counted. The search goes on one
    // character after the last hit, because two neighbouring numbers may share the single blank
    // between them.
    for (std::size_t i = texto.find(" 3.799.999.999.962,00 "); i != std::string::npos;
         i = texto.find(" 3.799.999.999.962,00 ", i + 1))
        ++inteiros;
    EXPECT_EQ(inteiros, 3) << texto;
    // A blank followed by the point would mean that the first digit was lost at the left edge of
    // the box.
    EXPECT_EQ(texto.find(" .799.999.999.962,00"), std::string::npos) << texto;
}

// The payment terms are the whole days from the stored order's issue date to
// each instalment, read in the surroundings' database and transaction.
TEST_F(ModelosPaginaTest, PaymentTermsAreReadInTheSurroundingsDatabase) {
    // The hours matter: from 10 March 09:30 to 9 April 08:00 is less than 30 times 24 hours, yet
    // the term is 30. The days have to be counted between dates without their time of day. The
    // second instalment, on 9 May, gives 60 in the same way.
    ExecutarFora(
        "insert into RODERAD (ID, TIPO, STATUS, NUMERO, ACODEMPRESA, DATAEMISSAO) values "
        "(7301, 'V', 'A', 7301, '01', '2026-03-10 09:30:00')");
    ExecutarFora("insert into RODERAD_CHEQUES (PEDIDO_ID, DATA, VALOR) values (7301, '2026-04-09 08:00:00', 10)");
    ExecutarFora("insert into RODERAD_CHEQUES (PEDIDO_ID, DATA, VALOR) values (7301, '2026-05-09 08:00:00', 10)");
    const struct {
        const char* nome;
        std::int32_t id;
        const char* esperado;
    } casos[] = {{"com parcelas", 7301, "30/60"}, {"pedido sem parcelas", 0, "<nada>"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto p = Pedido();
        // The instalments are found by the order's id and not by its number; id 0 has no rows.
        p.id = c.id;
        Modelo<TModeloImpressaoPedidoPadrao> m(&p, AmbienteTeste());
        auto pg = m.MontarRelatorio()->Prepare();
        const std::string prazo = Texto(*pg, "qrlPrazoPgto");
        // An empty caption and a control that printed nothing are treated alike here, since either
        // leaves the term off the page.
        EXPECT_EQ(prazo.empty() ? "<nada>" : prazo, c.esperado);
    }
    // The instalments point to the order, so they go first.
    ExecutarFora("delete from RODERAD_CHEQUES where PEDIDO_ID = 7301");
    ExecutarFora("delete from RODERAD where ID = 7301");
}

// The company's CNPJ, stored as digits, prints through its mask as the
// customer's does.
TEST_F(ModelosPaginaTest, TheCompanysCnpjPrintsThroughItsMask) {
    // The same digits as customer 7 has, so the company's and the customer's number must print
    // alike.
    ExecutarFora("update CADEMP set ACGC = '11222333000181' where ACODEMP = '01'");
    brevanto::Empresas->AbrirLista("", -1);
    auto p = Pedido();
    Modelo<TModeloImpressaoPedidoPadrao> m(&p, AmbienteTeste());
    auto pg = m.MontarRelatorio()->Prepare();
    EXPECT_EQ(Texto(*pg, "qrdbCnpjEmpresa"), "11.222.333/0001-81");
    EXPECT_EQ(Texto(*pg, "qrlCpfCnpj"), "11.222.333/0001-81");
    // Puts the column back to null and opens the list again, so later tests do not find this
    // number on the page.
    ExecutarFora("update CADEMP set ACGC = null where ACODEMP = '01'");
    brevanto::Empresas->AbrirLista("", -1);
}

// Without a logo the company's texts move 115 pixels to the left into its place: the name from 115
// to 0 and the postal code's caption from 485 to 370, both counted from the left margin.
TEST_F(ModelosPaginaTest, CompanyTextsMoveLeftWithoutALogo) {
    auto p = Pedido();
    for (bool logo : {false, true}) {
        SCOPED_TRACE(logo);
        ExecutarFora(std::string("update CADEMP set GLOGOTIPO = ") + (logo ? "'" + std::string() + "'" : "null") +
                     " where ACODEMP = '01'");
        if (logo) {
            // The picture is binary data, so it goes in as a parameter and not inside the
            // statement's text. The commit has to come before the list is opened again, or the
            // list would not see the picture.
            auto d = Db().Connect();
            db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
            db::Statement st(*d, tx, "update CADEMP set GLOGOTIPO = :logo where ACODEMP = '01'");
            st.SetParam("logo", rtl::Variant(test::Imagem(16, 16)));
            st.Execute();
            tx.Commit();
        }
        brevanto::Empresas->AbrirLista("", -1);
        Modelo<TModeloDAVOrcamentoPadrao> m(&p, AmbienteTeste());
        auto r = m.MontarRelatorio();
        auto pg = r->Prepare();
        // Positions on the page include the margin, which the report keeps in its own unit; it is
        // changed to pixels before the comparison.
        const double margem = r->UnitToPx(r->Page.LeftMargin);
        const auto nome = pg->ItemsOf(1, "qrbDadosPedido", "qrdbRazaoSocial");
        ASSERT_EQ(nome.size(), 1u);
        EXPECT_NEAR(nome[0]->X, margem + (logo ? 115 : 0), 0.5);
        const auto cep = pg->ItemsOf(1, "qrbDadosPedido", "qrlCapCepEmpresa");
        ASSERT_EQ(cep.size(), 1u);
        EXPECT_NEAR(cep[0]->X, margem + (logo ? 485 : 370), 0.5);
        EXPECT_EQ(pg->ItemsOf(1, "qrbDadosPedido", "qrdbiLogo").empty(), !logo);
    }
    // Takes the logo out again, because it moves the texts of any form made later.
    ExecutarFora("update CADEMP set GLOGOTIPO = null where ACODEMP = '01'");
    brevanto::Empresas->AbrirLista("", -1);
}

TEST_F(ModelosPaginaTest, TitlesByOrderTypeAndCustomerNotFound) {
    struct Caso {
        const char* tipo;
        const char* titulo;
        const char* numero;
    } casos[] = {{"V", "Documento Auxiliar de Venda - Pedido de Venda", "Nº DAV - PEDIDO"},
                 {"P", "Pré-Venda - Pedido de Venda", "Nº PV - PEDIDO"},
                 {"T", "", ""}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        TPedidoMemoria p;
        p.tipo = c.tipo;
        // No such customer exists. The page forms then print number 000000 with the typed name,
        // unlike the roll, which prints the name alone.
        p.clienteId = 4242;
        // The pre-sale form is used for each type, so the titles must follow the order's type. A
        // type that is neither sale nor pre-sale leaves both texts empty.
        Modelo<TModeloPreVendaPadrao> m(&p, AmbienteTeste());
        auto pg = m.MontarRelatorio()->Prepare();
        EXPECT_EQ(Texto(*pg, "qrlTitulo"), c.titulo);
        EXPECT_EQ(Texto(*pg, "qrlNumeroCaption"), c.numero);
        EXPECT_EQ(Texto(*pg, "qrlCliente"), "000000 - CLIENTE DIGITADO");
    }
}

TEST_F(ModelosPaginaTest, EvenRowsOfEveryPageAreGrey) {
    TPedidoMemoria p;
    // Ninety items are enough to run on to a second page, which the check on the page count
    // confirms.
    for (int i = 1; i <= 90; ++i) p.Item(i, std::to_string(1000 + i), "ITEM " + std::to_string(i), 1, 1);
    Modelo<TModeloImpressaoPedidoPadrao> m(&p, AmbienteTeste());
    auto pg = m.MontarRelatorio()->Prepare();
    ASSERT_GE(pg->PageCount(), 2);
    for (int pagina = 1; pagina <= pg->PageCount(); ++pagina) {
        SCOPED_TRACE(pagina);
        // The count starts again on each page, so a page's first row is white whatever the number
        // of its item.
        int linha = 0;
        for (const auto* i : pg->ItemsOf(pagina, "qrbItens", "")) {
            // A row's background is a rectangle without a pen. Texts and framed boxes in the band
            // are passed over and do not count as rows.
            if (i->Kind != report::TDrawKind::Rect || i->PenWidth != 0) continue;
            ++linha;
            EXPECT_EQ(i->BrushColor, linha % 2 == 0 ? report::RGB(0xE2, 0xE2, 0xE2) : report::clWhite) << linha;
        }
        // At least two rows must have been seen; with one row or none no grey would have been
        // checked.
        EXPECT_GT(linha, 1);
    }
}

TEST_F(ModelosPaginaTest, CompanyNotAnIndustryLeavesOutTheIpiColumnAndLine) {
    for (bool industria : {true, false}) {
        SCOPED_TRACE(industria);
        Industria(industria);
        auto p = Pedido();
        Modelo<TModeloImpressaoPedidoPadrao> m(&p, AmbienteTeste());
        auto r = m.MontarRelatorio();
        // The IPI title is still a control of the report when it is not printed, so its right edge
        // can be read in both rounds. It is the edge the subtotal column has to reach when the IPI
        // column is left out.
        const double direitaIPI = r->Controle("qrlTitIPI")->Right();
        auto pg = r->Prepare();
        EXPECT_EQ(pg->ItemsOf(1, "qrbTitulosColunas", "qrlTitIPI").empty(), !industria);
        EXPECT_EQ(pg->ItemsOf(1, "qrbResumo", "qrlValorIPI").empty(), !industria);
        if (!industria) {
            EXPECT_NEAR(r->Controle("qrlTitSubTotal")->Right(), direitaIPI, 0.01);
            // The net value moves up into the line of the IPI, so no gap is left among the totals.
            EXPECT_DOUBLE_EQ(r->Controle("qrlCapValorLiquido")->Top, r->Controle("qrlCapValorIPI")->Top);
        }
    }
    // Leaves the company as not an industry, since the shared list goes on to the next test.
    Industria(false);
}

TEST_F(ModelosPaginaTest, InstalmentMemoOfFullPageAndA5) {
    auto p = Pedido();
    // The order of these calls gives the letters: the first instalment becomes /A, the second /B.
    p.Parcela(rtl::EncodeDate(2026, 6, 10), 1234.5);
    p.Parcela(rtl::EncodeDate(2026, 7, 10), 20);
    p.Parcela(rtl::EncodeDate(2026, 8, 10), 12345678.9);
    {
        Modelo<TModeloImpressaoPedidoPadrao> m(&p, AmbienteTeste());
        auto r = m.MontarRelatorio();
        // The "Emissao" column holds the day of printing from the frozen clock, 04/05/2026, and
        // not the order's own date, 10/03/2026.
        EXPECT_EQ(
            r->qrmParcelas->Lines,
            (std::vector<std::string>{
                "Desdobramento de Parcelas", "", "Parcelas          Tipo      Emissao    Vencimento  Valor Titulo",
                std::string(63, '-'), "P0000000123/A     BOLETO    04/05/2026 10/06/2026      1.234,50",
                "P0000000123/B     BOLETO    04/05/2026 10/07/2026         20,00",
                "P0000000123/C     BOLETO    04/05/2026 10/08/2026    345.678,90"}));
    }
    {
        Modelo<TModeloPreVendaA5> m(&p, AmbienteTeste());
        auto r = m.MontarRelatorio();
        // The A5 keeps the letter of each instalment: two instalments never print one id.
        ASSERT_EQ(r->qrmParcelas->Lines.size(), 7u);
        EXPECT_EQ(r->qrmParcelas->Lines[2], "Parcelas          Tipo      Emissao    Vencimento  Valor Titulo");
        EXPECT_EQ(r->qrmParcelas->Lines[3], std::string(63, '-'));
        EXPECT_EQ(r->qrmParcelas->Lines[4], "P0000000123/A     BOLETO    04/05/2026 10/06/2026      1.234,50");
        EXPECT_EQ(r->qrmParcelas->Lines[5], "P0000000123/B     BOLETO    04/05/2026 10/07/2026         20,00");
    }
    // A payment code that is not in the table makes MontarRelatorio fail instead of printing
    // instalments without a type. The catch is there to compare the message as well.
    p.codigoForma = "77";
    Modelo<TModeloDAVOSA5> m(&p, AmbienteTeste());
    try {
        m.MontarRelatorio();
        ADD_FAILURE() << "sem erro";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "Forma de pagamento não cadastrada");
    }
}

TEST_F(ModelosPaginaTest, QuoteIdentifierLayoutsGiveTheDescriptionTheFreedRoom) {
    struct Caso {
        const char* flag;
        std::vector<std::string> ligadas;
    } casos[] = {{"", {"Codigo", "Referencia", "CodSubst"}},
                 {"R", {"Codigo", "CodSubst"}},
                 {"C", {"Referencia", "CodSubst"}},
                 {"X", {"CodSubst"}}};
    // Holds the description's width from the first case, which is the one with every column. That
    // case has to stay first in the list, as the others are compared with it.
    double larguraPadrao = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.flag);
        auto p = Pedido();
        p.tipo = "O";
        p.flag = c.flag;
        Modelo<TModeloDAVOrcamentoPadrao> m(&p, AmbienteTeste());
        auto r = m.MontarRelatorio();
        std::vector<std::string> ligadas;
        for (const char* n : {"Codigo", "Referencia", "CodSubst"})
            if (r->Controle(std::string("qrdb") + n)->Enabled) ligadas.emplace_back(n);
        EXPECT_EQ(ligadas, c.ligadas);
        auto* d = r->Controle("qrdbDescricao");
        auto* anterior = r->Controle("qrdbCodSubst");
        // The description starts 5 after the column before it, and its title moves along. Codes
        // left out therefore give their room to the description, which the width check below
        // confirms.
        EXPECT_NEAR(d->Left, anterior->Right() + 5, 0.01);
        EXPECT_NEAR(r->Controle("qrlTitDescricao")->Left, d->Left, 0.01);
        if (larguraPadrao == 0)
            larguraPadrao = d->Width;
        else
            EXPECT_GT(d->Width, larguraPadrao);
    }
}

TEST_F(ModelosPaginaTest, QuoteValidityConditionsAndItemCount) {
    auto p = Pedido();
    p.tipo = "O";
    {
        Modelo<TModeloDAVOrcamentoPadrao> m(&p, AmbienteTeste());
        auto r = m.MontarRelatorio();
        auto pg = r->Prepare();
        EXPECT_EQ(Texto(*pg, "qrlValidade"), "15 Dias");
        EXPECT_EQ(Texto(*pg, "qrlNumeroCaption"), "Nº ORÇAMENTO");
        // A quote counts the cancelled item too: 3 here, where the DAV form prints 2 for the same
        // order.
        EXPECT_EQ(Texto(*pg, "qrlTotalItens", "qrbResumo"), "3");
        // Without conditions the notice's band has its plain height of 20, with the notice 3 from
        // its top. With the two lines of conditions further down it must grow.
        EXPECT_DOUBLE_EQ(r->qrbMsgAutenticacao.Height, 20);
        EXPECT_DOUBLE_EQ(r->Controle("qrlMsgAutenticacao")->Top, 3);
        Capturar(*pg, "qrDAVOrcamentoPadrao");
    }
    // The line break in the conditions is kept: each of the two lines is printed as an entry of
    // its own.
    p.condicoes = "PAGAMENTO EM 30 DIAS\r\nFRETE POR CONTA DO CLIENTE";
    Modelo<TModeloDAVOrcamentoMarevista> m(&p, AmbienteTeste());
    auto r = m.MontarRelatorio();
    auto pg = r->Prepare();
    EXPECT_GT(r->qrbMsgAutenticacao.Height, 20);
    EXPECT_EQ(Textos(*pg, 1, "qrbMsgAutenticacao", "qrmCondicoes"),
              (std::vector<std::string>{"PAGAMENTO EM 30 DIAS", "FRETE POR CONTA DO CLIENTE"}));
    EXPECT_NE(r->Controle("qrdbNCM"), nullptr);
}

// A long observation on a quote prints whole, over as many lines as it takes,
// inside the page; the document is titled after its kind and number.
TEST_F(ModelosPaginaTest, ALongObservationWrapsInsideThePageAndTheDocumentIsTitled) {
    auto p = Pedido();
    p.tipo = "O";
    std::string observacao;
    // The words are numbered, so a lost, doubled or misplaced one shows in the comparison. The
    // loop stops at the first length of 320 or more.
    for (int i = 1; observacao.size() < 320; ++i) observacao += "PALAVRA" + std::to_string(i) + " ";
    p.observacao = observacao;
    Modelo<TModeloDAVOrcamentoPadrao> m(&p, AmbienteTeste());
    auto r = m.MontarRelatorio();
    auto pg = r->Prepare();
    // The title pads the number to six digits, while the page prints it with ten.
    EXPECT_EQ(pg->Title, "DAV-ORC 000123");
    // The right edge of the printable area in pixels: the paper's width less the right margin.
    const double direita = pg->Paper.WidthPx() - r->UnitToPx(r->Page.RightMargin);
    std::string impresso;
    int linhas = 0;
    for (const report::TDrawItem* it : pg->ItemsOf(1, "qrbDadosPedido", "qrmObservacao")) {
        EXPECT_LE(it->X + report::TextWidth(it->Font, it->Text), direita + 0.5) << it->Text;
        impresso += it->Text + " ";
        ++linhas;
    }
    // Without this a text cut to a single line inside the page would get past the width check.
    EXPECT_GT(linhas, 1);
    // Every word, in order (the line breaks take the blanks).
    auto palavras = [](const std::string& t) {
        std::vector<std::string> lista;
        // Reading word by word skips any run of blanks, so the blank added after each line does
        // not count as a difference.
        std::istringstream in(t);
        for (std::string w; in >> w;) lista.push_back(w);
        return lista;
    };
    EXPECT_EQ(palavras(impresso), palavras(observacao));
}

TEST_F(ModelosPaginaTest, FooterBandIsAsHighAsTheStoredPicture) {
    auto p = Pedido();
    // With no picture stored the A4 form gives its footer no height, while the A5 form keeps a
    // band of 60.
    Modelo<TModeloImpressaoPedidoPadrao> semImagem(&p, AmbienteTeste());
    EXPECT_DOUBLE_EQ(semImagem.MontarRelatorio()->qrbRodape.Height, 0);
    Modelo<TModeloDAVPedidoA5> a5SemImagem(&p, AmbienteTeste());
    EXPECT_DOUBLE_EQ(a5SemImagem.MontarRelatorio()->qrbRodape.Height, 60);

    // One picture for each kind of order. Their heights differ, so the height of the band tells
    // which one a form has taken.
    GravarRodape("V", 320, 44);
    GravarRodape("O", 200, 30);
    {
        Modelo<TModeloImpressaoPedidoPadrao> m(&p, AmbienteTeste());
        auto r = m.MontarRelatorio();
        EXPECT_DOUBLE_EQ(r->qrbRodape.Height, 44);
        auto pg = r->Prepare();
        Capturar(*pg, "qrDAVPedidoPadrao_rodape");
        const auto img = pg->ItemsOf(1, "qrbRodape", "qrimgRodape");
        ASSERT_EQ(img.size(), 1u);
        EXPECT_DOUBLE_EQ(img[0]->W, 320);
        // The picture was stored as PNG, but the page holds it as a bitmap, whose data begins with
        // "BM".
        EXPECT_EQ(img[0]->Picture.substr(0, 2), "BM");
    }
    // A service order takes the picture stored for "O": its band is 30 high and not 44.
    p.tipo = "R";
    Modelo<TModeloDAVOSA5> os(&p, AmbienteTeste());
    EXPECT_DOUBLE_EQ(os.MontarRelatorio()->qrbRodape.Height, 30);
    p.tipo = "O";
    Modelo<TModeloDAVOrcamentoA5> a5(&p, AmbienteTeste());
    auto r = a5.MontarRelatorio();
    // The A5 quote prints no footer picture, although one is stored for its type.
    EXPECT_FALSE(r->qrimgRodape.Enabled);
    Capturar(*r->Prepare(), "qrDAVOrcamentoA5");
}

// A short order (two items and an observation) fits one A5 sheet, the
// authentication notice included, on every A5 form.
TEST_F(ModelosPaginaTest, AShortOrderFitsOneA5Sheet) {
    auto pedido = [](const std::string& tipo) {
        TPedidoMemoria p;
        p.tipo = tipo;
        p.clienteId = 7;
        p.observacao = "ENTREGAR NO PERIODO DA MANHA, LIGAR ANTES";
        p.condicoes = "PAGAMENTO EM 30 DIAS";
        p.Item(1, "1001", "PARAFUSO SEXTAVADO ZINCADO", 3, 2.5).AREFERENCIA = "PS-10";
        p.Item(2, "1003", "ARRUELA LISA", 0.5, 4);
        return p;
    };
    // Takes the base class, so the same checks serve each A5 form. The report is made once for the
    // page model and again inside Imprimir for the PDF, and both must fit one sheet.
    auto verificar = [this](TCustomModeloImpressaoPagina& m, const std::string& nome) {
        SCOPED_TRACE(nome);
        auto r = m.MontarRelatorio();
        auto pg = r->Prepare();
        Capturar(*pg, nome + "_curto");
        EXPECT_EQ(pg->PageCount(), 1);
        std::vector<std::string> aviso;
        for (const auto& item : pg->Pages.front().Items)
            if (item.Control == "qrlMsgAutenticacao" && item.Kind == report::TDrawKind::Text)
                aviso.push_back(item.Text);
        // One entry means that the notice is printed once and is not broken into two lines.
        EXPECT_EQ(aviso, (std::vector<std::string>{"É vedada a autenticação deste documento"}));
        EXPECT_EQ(Textos(*pg, 1, "qrbItens", "qrdbItem"), (std::vector<std::string>{"1", "2"}));
        EXPECT_EQ(Textos(*pg, 1, "qrbDadosPedido", "qrmObservacao"),
                  (std::vector<std::string>{"ENTREGAR NO PERIODO DA MANHA, LIGAR ANTES"}));
        // Nothing of the body runs into the footer.
        double fimCorpo = 0, inicioRodape = pg->Paper.HeightPx();
        // Finds the lowest point of the body and the highest point of the two footer bands. If
        // neither band prints anything, the sheet's lower edge stays as the limit.
        for (const auto& item : pg->Pages.front().Items) {
            if (item.Band == "qrbRodape" || item.Band == "qrbRodapePagina")
                inicioRodape = std::min(inicioRodape, item.Y);
            else
                fimCorpo = std::max(fimCorpo, item.Y + item.H);
        }
        EXPECT_LE(fimCorpo, inicioRodape + 0.01);
        // The PDF has the one sheet, the notice on it.
        const std::string arquivo = dir_.filePath(QString::fromStdString(nome + ".pdf")).toStdString();
        m.Imprimir(false, true, arquivo);
        const std::string info = ShellOutput("pdfinfo '" + arquivo + "'");
        // The line break is part of the text searched for, so a count such as 12 does not pass for
        // 1.
        EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
        EXPECT_NE(ShellOutput("pdftotext -layout '" + arquivo + "' -").find("É vedada a autenticação deste documento"),
                  std::string::npos);
        if (const QString pasta = qEnvironmentVariable("RODERAD_CAPTURAS"); !pasta.isEmpty())
            std::filesystem::copy_file(arquivo, (pasta + "/" + QString::fromStdString(nome) + ".pdf").toStdString(),
                                       std::filesystem::copy_options::overwrite_existing);
    };
    {
        auto p = pedido("V");
        Modelo<TModeloDAVPedidoA5> m(&p, AmbienteTeste());
        verificar(m, "qrDAVPedidoA5Pelmar");
    }
    {
        auto p = pedido("P");
        Modelo<TModeloPreVendaA5> m(&p, AmbienteTeste());
        verificar(m, "qrDAVPedidoA5Pelmar_PreVenda");
    }
    {
        auto p = pedido("R");
        Modelo<TModeloDAVOSA5> m(&p, AmbienteTeste());
        verificar(m, "qrDavOS");
    }
    {
        auto p = pedido("O");
        Modelo<TModeloDAVOrcamentoA5> m(&p, AmbienteTeste());
        verificar(m, "qrDAVOrcamentoA5");
    }
}

// A one-item DAV paid by card in instalments fits one A5 sheet, its notice
// included, and each instalment's "Tipo" prints the payment method whole.
TEST_F(ModelosPaginaTest, AOneItemDavPaidByCardInInstalmentsFitsOneA5Sheet) {
    // The statement updates the row if code 03 exists and inserts it if not, so it works whatever
    // an earlier run has left in the table.
    ExecutarFora(
        "update or insert into FORMAS_PGTO (CODIGO, DESCRICAO, FLAGS) values ('03', 'CARTAO DE CREDITO', 1) "
        "matching (CODIGO)");
    struct TCaso {
        int parcelas;
        int paginas;
    };
    // Twelve instalments run over the sheet: the second page holds no empty
    // table of items.
    for (const TCaso caso : {TCaso{1, 1}, TCaso{2, 1}, TCaso{3, 1}, TCaso{12, 2}}) {
        SCOPED_TRACE(caso.parcelas);
        TPedidoMemoria p;
        p.clienteId = 7;
        p.codigoForma = "03";
        p.formaPgto = "CARTAO DE CREDITO";
        p.observacao = "ENTREGAR NO PERIODO DA MANHA, LIGAR ANTES";
        p.Item(1, "1001", "PARAFUSO SEXTAVADO ZINCADO", 3, 2.5).AREFERENCIA = "PS-10";
        // The instalments fall on the 10th of each month from June 2026 on. For i = 7, 12 / 12
        // adds one year and 12 % 12 + 1 gives month 1, so the date is 10/01/2027.
        for (int i = 0; i < caso.parcelas; ++i)
            p.Parcela(rtl::EncodeDate(2026 + (5 + i) / 12, (5 + i) % 12 + 1, 10), 100);
        Modelo<TModeloDAVPedidoA5> m(&p, AmbienteTeste());
        auto r = m.MontarRelatorio();
        auto pg = r->Prepare();
        Capturar(*pg, "qrDAVPedidoA5Pelmar_cartao_" + std::to_string(caso.parcelas));
        // The page count has to be right before the pages are read one by one.
        ASSERT_EQ(pg->PageCount(), caso.paginas);
        std::vector<std::string> aviso, linhas;
        for (int pagina = 1; pagina <= pg->PageCount(); ++pagina) {
            // Both lists are gathered over all pages, since with twelve instalments the memo or
            // the notice may stand on the second one.
            for (const auto& t : Textos(*pg, pagina, "qrbMsgAutenticacao", "qrlMsgAutenticacao")) aviso.push_back(t);
            for (const auto& t : Textos(*pg, pagina, "qrbParcelas", "qrmParcelas")) linhas.push_back(t);
            // A page shows the items' titles only above items.
            EXPECT_EQ(Textos(*pg, pagina, "qrbTitulosColunas", "qrlTitDescricao").size(),
                      Textos(*pg, pagina, "qrbItens", "qrdbItem").empty() ? 0u : 1u)
                << "page " << pagina;
        }
        EXPECT_EQ(aviso, (std::vector<std::string>{"É vedada a autenticação deste documento"}));
        // Nothing of the body prints over the page line.
        const auto& ultima = pg->Pages.back();
        // The last page is measured. The band qrbRodape is left out on both sides, so the limit is
        // the top of the page line or, without one, the lower edge of the sheet.
        double fimCorpo = 0, linhaPagina = pg->Paper.HeightPx();
        for (const auto& item : ultima.Items) {
            if (item.Band == "qrbRodapePagina")
                linhaPagina = std::min(linhaPagina, item.Y);
            else if (item.Band != "qrbRodape")
                fimCorpo = std::max(fimCorpo, item.Y + item.H);
        }
        EXPECT_LE(fimCorpo, linhaPagina + 0.01);
        // The memo's lines, as printed: the "Tipo" column holds the whole description.
        const auto cabecalho = std::find_if(linhas.begin(), linhas.end(),
                                            [](const std::string& l) { return l.rfind("Parcelas ", 0) == 0; });
        ASSERT_NE(cabecalho, linhas.end());
        // The columns are found through the heading line. The memo is laid out by character
        // position, so a heading's offset is also the offset of the values below it.
        const std::size_t tipo = cabecalho->find("Tipo");
        std::vector<std::string> parcelas;
        for (const auto& l : linhas)
            if (l.rfind("P0000000123/", 0) == 0) parcelas.push_back(l);
        // Each instalment has one line; an id printed twice or a line lost at the page break
        // changes the count. It also makes the indexing below valid.
        ASSERT_EQ(parcelas.size(), static_cast<std::size_t>(caso.parcelas));
        for (int i = 0; i < caso.parcelas; ++i) {
            const std::string& linha = parcelas[static_cast<std::size_t>(i)];
            // The description has 17 characters and the 18th must be a blank, so the text is whole
            // and does not touch the next column.
            EXPECT_EQ(linha.substr(tipo, 18), "CARTAO DE CREDITO ") << linha;
            // The dates and the value stay under their headings.
            EXPECT_EQ(linha.substr(cabecalho->find("Emissao"), 10), "04/05/2026") << linha;
            EXPECT_EQ(linha.substr(cabecalho->find("Vencimento"), 10),
                      rtl::FormatDateTime("dd/mm/yyyy", rtl::EncodeDate(2026 + (5 + i) / 12, (5 + i) % 12 + 1, 10)))
                << linha;
            // The value stands to the right under its heading, so the blanks before it are trimmed
            // away.
            EXPECT_EQ(rtl::Trim(linha.substr(cabecalho->find("Valor Titulo"))), "100,00") << linha;
        }
        // Every line prints whole inside the sheet.
        for (int pagina = 1; pagina <= pg->PageCount(); ++pagina)
            for (const auto* item : pg->ItemsOf(pagina, "qrbParcelas", "qrmParcelas")) {
                EXPECT_GE(item->X, 0);
                EXPECT_LE(item->X + item->W, pg->Paper.WidthPx());
                // The text is measured as well as its box, because a box inside the sheet may
                // still hold a line too wide for it.
                EXPECT_LE(report::TextWidth(item->Font, item->Text), item->W + 0.01) << item->Text;
            }
    }
}

// A customer whose name has 40 characters and whose other values are long,
// on an order whose salesperson and payment method have long names: on every
// full-page and A5 form each value of the header prints whole (one wider than
// the room up to the next column breaks into lines and the header's lines
// below move down), nothing of the header prints over anything else, and the
// PDF's text holds the whole name.
TEST_F(ModelosPaginaTest, HeaderValuesPrintWholeOnEveryForm) {
    const std::string nome = "COMERCIAL DE FERRAGENS E AUTO PECAS LTDA";
    ASSERT_EQ(nome.size(), 40u);
    // Long values for each field of the header. The statement is matched on the customer's number,
    // so running it again replaces the row.
    ExecutarFora(
        "update or insert into CLIENTE (ACODCLIENTE, ACODEMPRESA, ANOME, ATIPO, TIPO_CADASTRO, ACGC, ACGF, IND_IE, "
        "AENDERECO, NNUMERO, ABAIRRO, ACIDADE, AUF, ACEP, AFONE, APONTO_REFERENCIA) values (9, '01', '" +
        nome +
        "', 'J', 'C', '11222333000181', '1234567890123456789012', '1', "
        "'AVENIDA PRESIDENTE JUSCELINO KUBITSCHEK DE OLIVEIRA', 12345, 'PARQUE RESIDENCIAL JARDIM DAS OLIVEIRAS', "
        "'SAO JOSE DO VALE DO RIO PRETO', 'CE', '60100000', '(85) 99999-0000 R12', "
        "'EM FRENTE AO POSTO DE GASOLINA DA ESQUINA') matching (ACODCLIENTE)");
    const std::vector<TFormulario> casos = Formularios();
    // The names from several forms together; a form need not have each of them.
    const std::vector<std::string> valores = {"qrlNumero",   "qrlDataPedido", "qrlVendedor", "qrlFormaPgto",
                                              "qrlValidade", "qrlCliente",    "qrlCpfCnpj",  "qrlIECliente",
                                              "qrlTelefone", "qrlEndereco",   "qrlCidade",   "qrlUF",
                                              "qrlCep",      "qrlPontoRef",   "qrlBairro",   "qrlContribuinte"};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TPedidoMemoria p;
        p.tipo = caso.tipo;
        p.clienteId = 9;
        p.vendedor = "CARLOS EDUARDO LIMA DOS SANTOS";
        p.formaPgto = "CARTAO DE CREDITO PARCELADO LOJA";
        p.Item(1, "1001", "PARAFUSO", 3, 2.5);
        auto m = caso.criar(&p);
        auto r = m->MontarRelatorio();
        auto pg = r->Prepare();
        Capturar(*pg, "Cabecalho " + caso.nome);
        for (const std::string& n : valores) {
            const report::TQRLabel* l = r->Rotulo(n);
            // The form has no such label, so there is nothing to compare.
            if (!l) continue;
            std::string impresso;
            for (const std::string& linha : Textos(*pg, 1, "qrbDadosPedido", n))
                impresso += (impresso.empty() ? "" : " ") + linha;
            // A value may break into lines, but joined with blanks they must give the caption
            // back. A word cut off or left out makes the two differ.
            EXPECT_EQ(impresso, l->Caption) << n;
        }
        // The texts of the header, each where it prints.
        struct TCaixa {
            // Holds the place of the text itself and not of the control's box, which is often
            // wider than what it prints.
            std::string controle, texto;
            double x, y, w, h;
        };
        std::vector<TCaixa> caixas;
        for (const auto& i : pg->Pages.front().Items) {
            if (i.Band != "qrbDadosPedido" || i.Kind != report::TDrawKind::Text || i.Text.empty()) continue;
            // The text is placed inside its box by its alignment. In a box at 100 with width 50, a
            // text 30 wide starts at 120 when set to the right and at 110 when centred.
            const double tw = report::TextWidth(i.Font, i.Text);
            double x = i.X;
            if (i.Alignment == report::TAlignment::Right) x = i.X + i.W - tw;
            if (i.Alignment == report::TAlignment::Center) x = i.X + (i.W - tw) / 2;
            caixas.push_back({i.Control, i.Text, x, i.Y, tw, i.H});
        }
        // Each pair is taken once, since b starts after a.
        for (std::size_t a = 0; a < caixas.size(); ++a)
            for (std::size_t b = a + 1; b < caixas.size(); ++b) {
                const TCaixa& c1 = caixas[a];
                const TCaixa& c2 = caixas[b];
                // The lines of one wrapped value lie under each other and are not compared among
                // themselves.
                if (c1.controle == c2.controle) continue;
                // Two rectangles overlap when they do so across and down at once. Half a pixel is
                // allowed on each side, so texts that just touch are not reported.
                const bool sobre = c1.x < c2.x + c2.w - 0.5 && c2.x < c1.x + c1.w - 0.5 && c1.y < c2.y + c2.h - 0.5 &&
                                   c2.y < c1.y + c1.h - 0.5;
                EXPECT_FALSE(sobre) << c1.controle << " \"" << c1.texto << "\" and " << c2.controle << " \"" << c2.texto
                                    << "\"";
            }
        // Each caption stands apart from its value by more than a blank's room ("CPF/CNPJ: 11.222...").
        for (const TCaixa& legenda : caixas) {
            if (legenda.controle.rfind("qrlCap", 0) != 0) continue;
            // A caption and its value share the end of their names: "qrlCapCliente" belongs to
            // "qrlCliente", as the first six characters are dropped.
            const std::string valor = "qrl" + legenda.controle.substr(6);
            for (const TCaixa& v : caixas) {
                // A value that starts on another line than its caption is not measured; the gap
                // matters just where they stand side by side.
                if (v.controle != valor || std::abs(v.y - legenda.y) >= 0.5) continue;
                EXPECT_GE(v.x - (legenda.x + legenda.w), 3.0) << legenda.texto << v.texto;
            }
        }
        // The PDF's text, its blanks and line breaks read as one blank.
        const std::string arquivo = dir_.filePath("cabecalho.pdf").toStdString();
        // The same file is written again for each form and read straight away, before the next
        // round replaces it.
        m->Imprimir(false, true, arquivo);
        const std::string texto = TextoCorridoDoPdf(arquivo);
        EXPECT_NE(texto.find("000009 - " + nome), std::string::npos) << texto;
        if (const QString pasta = qEnvironmentVariable("RODERAD_CAPTURAS"); !pasta.isEmpty())
            std::filesystem::copy_file(
                arquivo, (pasta + "/Cabecalho " + QString::fromStdString(caso.nome) + ".pdf").toStdString(),
                std::filesystem::copy_options::overwrite_existing);
    }
}

// The items' columns on every full-page and A5 form: each column title prints
// whole ("Desc%", not "esc%") and inside the page, and the PDF's text holds
// it; so do an item's code, reference (the demo's are ten characters,
// "REF-000012"), unit price and total.
TEST_F(ModelosPaginaTest, ItemColumnTitlesAndValuesPrintWholeOnEveryForm) {
    const std::vector<TFormulario> casos = Formularios();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TPedidoMemoria p;
        p.tipo = caso.tipo;
        p.clienteId = 7;
        // 10 x 1234.56 = 12.345,60, so the unit price and the total both need a thousands
        // separator.
        p.Item(1, "000012", "PRODUTO 000012", 10, 1234.56).AREFERENCIA = "REF-000012";
        auto m = caso.criar(&p);
        auto r = m->MontarRelatorio();
        auto pg = r->Prepare();
        Capturar(*pg, "Colunas " + caso.nome);
        const double direita = pg->Paper.WidthPx() - r->UnitToPx(r->Page.RightMargin);
        std::vector<std::string> titulos;
        for (const auto* i : pg->ItemsOf(1, "qrbTitulosColunas")) {
            if (i->Kind != report::TDrawKind::Text) continue;
            const report::TQRLabel* l = r->Rotulo(i->Control);
            // A title's text must come from a label of the report; the check also keeps the next
            // line from following a null pointer.
            ASSERT_NE(l, nullptr) << i->Control;
            EXPECT_EQ(i->Text, l->Caption) << i->Control;
            EXPECT_LE(i->X + i->W, direita + 0.5) << i->Control;
            titulos.push_back(l->Caption);
        }
        // Titles that were not printed would pass the loop unseen, so a least number of them is
        // asked for.
        EXPECT_GE(titulos.size(), 8u);
        const std::vector<std::pair<std::string, std::string>> valores = {
            {"qrdbCodigo", "000012"}, {"qrdbPrUnit", "1.234,56"}, {"qrdbSubTotal", "12.345,60"}};
        for (const auto& [controle, valor] : valores)
            EXPECT_EQ(Textos(*pg, 1, "qrbItens", controle), std::vector<std::string>{valor}) << controle;
        // Forms without the reference column leave it out.
        const auto referencia = Textos(*pg, 1, "qrbItens", "qrdbReferencia");
        // The portrait quote has no reference column; there the list must be empty, not just
        // different.
        if (caso.nome != "quote A4 portrait")
            EXPECT_EQ(referencia, std::vector<std::string>{"REF-000012"});
        else
            EXPECT_TRUE(referencia.empty());
        const std::string arquivo = dir_.filePath("colunas.pdf").toStdString();
        m->Imprimir(false, true, arquivo);
        const std::string texto = TextoCorridoDoPdf(arquivo);
        // With a blank required on both sides, a title that lost its first letter is not found.
        for (const std::string& t : titulos)
            EXPECT_NE(texto.find(" " + t + " "), std::string::npos) << t << "\n" << texto;
    }
}

TEST_F(ModelosPaginaTest, AStoredBlobThatIsNoPicturePrintsWithout) {
    // The bytes of this word are no picture in any format. The form must still be made, with the
    // picture switched off and the footer without height, as if nothing were stored.
    ExecutarFora(
        "update or insert into RODERAD_CONFIG (ACODEMP, IMAGEM_RODAPE_DAV) values ('01', 'lixo') "
        "matching (ACODEMP)");
    auto p = Pedido();
    Modelo<TModeloImpressaoPedidoPadrao> m(&p, AmbienteTeste());
    auto r = m.MontarRelatorio();
    EXPECT_FALSE(r->qrimgRodape.Enabled);
    EXPECT_DOUBLE_EQ(r->qrbRodape.Height, 0);
}

TEST_F(ModelosPaginaTest, FooterSizeWithoutAnOrder) {
    int a = 0, l = 0;
    // The order is null, so the size must come from the form alone. The height is given first and
    // the width second.
    TImpressorDAVPedidoFactory::CriarImpressor(AmbienteTeste(), 0, nullptr)->ObterTamanhoRodape(a, l);
    EXPECT_EQ(a, 60);
    // The width is the paper's less two margins of 9.91 mm: 297 - 19.82 = 277.18 mm, changed to
    // pixels and rounded by adding 0.5 before the cut to a whole number. For the service order,
    // 210 mm leave 190.18 mm.
    EXPECT_EQ(l, static_cast<int>(297 * report::kPxPerMM - 2 * 9.91 * report::kPxPerMM + 0.5));
    TImpressorDAVOSFactory::CriarImpressor(AmbienteTeste(), 0, nullptr)->ObterTamanhoRodape(a, l);
    EXPECT_EQ(a, 60);
    EXPECT_EQ(l, static_cast<int>(210 * report::kPxPerMM - 2 * 9.91 * report::kPxPerMM + 0.5));
}

TEST_F(ModelosPaginaTest, CreditLineFollowsTheApplicationSetting) {
    auto p = Pedido();
    const auto& cfg = brevanto::ConfiguracaoAplicacao();
    for (bool visivel : {true, false}) {
        SCOPED_TRACE(visivel);
        // Set before the model is made, and taken out at the end because the settings object is
        // shared by the whole program.
        cfg->SetBoolean("dav.vr_credito.visivel", visivel);
        Modelo<TModeloDAVOrcamentoPelmar> m(&p, AmbienteTeste());
        auto pg = m.MontarRelatorio()->Prepare();
        EXPECT_EQ(pg->ItemsOf(1, "qrbResumo", "qrlValorCredito").empty(), !visivel);
    }
    cfg->Remove("dav.vr_credito.visivel");
}

// A preview that only counts its calls.
class PreviewContadoModelos : public report::TQRPreviewInterface {
public:
    int chamadas = 0;
    // Passed on to ShowModal, so a preview is counted once whichever way it is opened.
    void Show(report::TQRPrinter& p) override { ShowModal(p); }
    void ShowModal(report::TQRPrinter&) override { ++chamadas; }
};

// Stands in for the system's printers, so the test does not depend on the machine. It knows one
// name, and a raw job raises an error instead of being lost in silence.
struct UmaImpressora : devices::IPrinterSystem {
    std::vector<std::string> PrinterNames() override { return {"Laser"}; }
    std::string DefaultPrinter() override { return "Laser"; }
    std::unique_ptr<devices::IRawPrintJob> StartRawJob(const std::string&, const std::string&) override {
        throw devices::EPrinter("sem trabalhos brutos");
    }
};

TEST_F(ModelosPaginaTest, PreviewOnTheSectionsPrinterAndAPrinterNotInstalledFailsFirst) {
    // Printer system and preview are global, so the former ones are kept and put back at the end.
    auto anteriorSistema = devices::SetPrinterSystem(std::make_shared<UmaImpressora>());
    auto preview = std::make_shared<PreviewContadoModelos>();
    auto anteriorPreview = report::SetPreviewInterface(preview);
    auto p = Pedido();
    p.tipo = "O";
    auto m = TImpressorDAVOrcamentoFactory::CriarImpressor(AmbienteTeste(), 0, &p);
    m->Imprimir(true, false, "");
    EXPECT_EQ(preview->chamadas, 1);

    // The name is changed after the model was made and after it has printed once, so the model
    // must look up the quotes' printer on each Imprimir. The change stays in the temporary
    // configuration.
    brevanto::LocalConfig().ImpressoraOrcamentoConfig().SetNomeImpPadrao("Inexistente");
    EXPECT_THROW(m->Imprimir(true, false, ""), devices::EPrinter);
    // Still one call: the missing printer is noticed before a preview is opened.
    EXPECT_EQ(preview->chamadas, 1);
    report::SetPreviewInterface(anteriorPreview);
    devices::SetPrinterSystem(anteriorSistema);
}

TEST_F(ModelosPaginaTest, PdfIsWrittenReadableAndOpenedWhenAsked) {
    // Stored before printing, so that the PDF has a picture to be listed below.
    GravarRodape("V", 320, 44);
    auto p = Pedido();
    const std::string arquivo = dir_.filePath("dav.pdf").toStdString();
    auto m = TImpressorDAVPedidoFactory::CriarImpressor(AmbienteTeste(), 0, &p);
    m->Imprimir(true, true, arquivo);
    ASSERT_TRUE(std::filesystem::exists(arquivo));
    // Asked to show the PDF, the model hands over the path it was given, and does so once.
    EXPECT_EQ(abertos_, std::vector<std::string>{arquivo});
    const std::string texto = ShellOutput("pdftotext -layout '" + arquivo + "' -");
    for (const char* t : {"Documento Auxiliar de Venda - Pedido de Venda", "000007 - EMPRESA CLIENTE LTDA",
                          "0000000123", "PARAFUSO", "É vedada a autenticação deste documento"})
        EXPECT_NE(texto.find(t), std::string::npos) << t;
    // The cancelled item may not reach the PDF either.
    EXPECT_EQ(texto.find("PORCA CANCELADA"), std::string::npos);
    const std::string info = ShellOutput("pdfinfo '" + arquivo + "'");
    // A4 lying on its side: 297 mm are about 842 points wide and 210 mm about 595 high.
    EXPECT_NE(info.find("842 x 595 pts (A4)"), std::string::npos) << info;
    const std::string imagens = ShellOutput("pdfimages -list '" + arquivo + "'");
    // The picture is put in with its own 320 x 44 pixels and is not resampled to the page.
    EXPECT_NE(imagens.find("   320    44 "), std::string::npos) << imagens;

    // Without visualizar nothing is opened; a folder that does not exist fails and opens nothing.
    abertos_.clear();
    m->Imprimir(false, true, dir_.filePath("outro.pdf").toStdString());
    EXPECT_TRUE(abertos_.empty());
    // The folder "nao" was not made. The model must raise the error before it opens the file and
    // must not create the folder itself.
    EXPECT_ANY_THROW(m->Imprimir(true, true, dir_.filePath("nao/existe.pdf").toStdString()));
    EXPECT_TRUE(abertos_.empty());
    EXPECT_FALSE(std::filesystem::exists(dir_.filePath("nao/existe.pdf").toStdString()));
}

}  // namespace
}  // namespace roderad
