// The discounts and re-pricing of an order as a clerk meets them in the
// running program: a DAT keeps its goods at their transfer prices through
// every step that prices items again (the discount by pieces after each post
// and delete, removing the discounts on entering the subtotal discount), a
// price with four decimals shows no item discount nobody gave, and a
// subtotal discount out of range is refused where it is typed, with the
// totals left as the boxes show them and the system log naming only the
// discount stored. Each is driven by keys and clicks through the program's
// own start, and the database is read after each save.
#include "PedidosJanelasProgramaBase.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QTableView>
#include <QToolBar>
#include <cmath>
#include <string>
#include <vector>

#include "ov_api/uMoney.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/principal/uMenuPrincipal.h"
#include "rtl/Format.h"
#include "support/ui/Controle.h"

using ui::test::Controle;

namespace janelas_teste {
namespace {

using E = roderad::TEntradaMenu;
using roderad::TfrmMain;
using roderad::TfrmPedido;

class DescontosPedidoProgramaTest : public PedidosJanelasProgramaTest {
public:
    static void SetUpTestSuite() {
        PedidosJanelasProgramaTest::SetUpTestSuite();
        Gravar("update tabparam set nmaiordescglobal = 5");
    }

protected:
    // A company setting for one test: set now, put back as it was at the end.
    struct TParametro {
        std::string coluna;
        rtl::Variant antes;
        TParametro(std::string nome, const rtl::Variant& valor)
            : coluna(std::move(nome)), antes(Valor("select " + coluna + " from tabparam")) {
            Gravar("update tabparam set " + coluna + " = :v", {{"v", valor}});
        }
        ~TParametro() { Gravar("update tabparam set " + coluna + " = :v", {{"v", antes}}); }
    };
    static QString Caixa(TfrmPedido& j, const char* nome) { return Controle<QLineEdit>(j, nome)->text(); }
    static QString Moeda(double v) { return QString::fromStdString(rtl::FormatFloat("#,##0.00", v)); }
    // The grid row of an item number; -1 when the grid does not show it.
    static int LinhaDoItem(QTableView& g, int item) {
        const QString numero = QString::asprintf("%04d", item);
        for (int c = 0; c < g.model()->columnCount(); ++c)
            if (g.model()->headerData(c, Qt::Horizontal).toString() == QString::fromUtf8("Nº Item"))
                for (int l = 0; l < g.model()->rowCount(); ++l)
                    if (g.model()->index(l, c).data().toString() == numero) return l;
        return -1;
    }
    // Ctrl+Delete on a row of the grid, answering the grid's question with Ok.
    static void ExcluirLinha(TfrmPedido& j, ui::test::ScriptedDialogs& dialogos, int item) {
        QTableView& g = *j.findChild<QTableView*>("dbgItems");
        const int linha = LinhaDoItem(g, item);
        ASSERT_GE(linha, 0) << "item " << item << " in the grid";
        const QModelIndex i = g.model()->index(linha, 1);
        g.scrollTo(i);
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(i).center());
        QApplication::processEvents();
        dialogos.ExpectMessage(ui::MsgIcon::Question, "Confirmação", "Excluir registro?", ui::mrOk);
        QTest::keyClick(&g, Qt::Key_Delete, Qt::ControlModifier);
        QApplication::processEvents();
    }
    // "Fechar" on the toolbar; whether the window closed.
    static bool Fechar(TfrmMain& principal, TfrmPedido& j) {
        Acao(j, "actFecha");
        QApplication::processEvents();
        return Controle<QMdiArea>(principal, "mdiArea")->subWindowList().isEmpty();
    }
    // The items of an order whose unit price is not their product's transfer price.
    static std::string ForaDaTransferencia(std::int32_t id) {
        return Texto(
            "select coalesce(list(i.produto_id || ' a ' || i.valorunit, ', '), '') from itemspedido i join produtos "
            "p on p.acodproduto = i.produto_id where i.pedido_id = :id and i.valorunit <> p.nprecotransf",
            {{"id", id}});
    }
    // The Ctrl+Shift+D prompt answered with a value typed and Enter.
    static std::function<void(QDialog&)> Percentual(QString valor) {
        return [valor](QDialog& dlg) {
            auto* e = dlg.findChild<QLineEdit*>();
            e->selectAll();
            QTest::keyClicks(e, valor);
            QTest::keyClick(e, Qt::Key_Return);
        };
    }
    // The system-log lines of a DAV that name a subtotal discount.
    static std::string LogDescontoSubtotal(std::int32_t id) {
        const std::string numero =
            rtl::Format("%.10d", Valor("select numero from roderad where id = :id", {{"id", id}}).AsInteger());
        return Texto(
            "select coalesce(list(observacoes, ' || '), '') from (select observacoes from log_sys where "
            "observacoes like :n and observacoes like '%Desconto Sub Total%' order by id)",
            {{"n", "%DAV Nº " + numero + "%"}});
    }
};

// A DAT for the branch (2501) under personalization 1 with the company's
// discount by pieces on (three pieces): posting, deleting and posting again
// price the items by pieces, and entering the subtotal discount removes the
// discounts, each of which prices every item of a sale again. The DAT's items
// stay at their products' transfer prices through all of it, on the screen
// and in the database after each save, and the DAT is finalised at them.
TEST_F(DescontosPedidoProgramaTest, ADATKeepsItsTransferPricesThroughEveryStepThatPricesItemsAgain) {
    const TParametro pecas("desconto_por_pecas", rtl::Variant("T"));
    const TParametro quantas("qtde_pecas_para_desconto", rtl::Variant(3));
    const TParametro personalizacao("cod_cliente", rtl::Variant(1));
    Gravar("update produtos set nprecotransf = 12.35 where acodproduto = '000013'");
    const double transferencia12 = Valor("select nprecotransf from produtos where acodproduto = '000012'").AsDouble();
    ASSERT_GT(transferencia12, 0);
    ASSERT_LT(transferencia12, Valor("select nprecoatacado_av from produtos where acodproduto = '000012'").AsDouble())
        << "a sales price would show";
    const double total = static_cast<double>(core::RoundHalfEven(2, 24.70L + transferencia12));
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    struct Passo {
        std::string nome, foraDaTransferencia;
        QString bruto, liquido;
    };
    std::vector<Passo> passos;
    QString tabela = "<not read>";
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = Novo(principal, E::LancamentoDAT, 2501);
        if (!j) return falhas.push_back("no DAT window");
        auto anotar = [&](const std::string& nome) {
            if (id == 0) id = Id(*j);
            passos.push_back({nome, id ? ForaDaTransferencia(id) : "not saved", Caixa(*j, "edtValorPedido"),
                              Caixa(*j, "edtValorLiquido")});
        };
        Item(*j, "000013", "2");  // two pieces: below the wholesale count
        anotar("two pieces posted");
        Item(*j, "000012", "1");  // three pieces
        anotar("three pieces posted");
        ExcluirLinha(*j, dialogos, 2);
        if (!dialogos.Done()) return falhas.push_back("the grid asks before deleting");
        anotar("a piece deleted");
        Item(*j, "000012", "1");
        anotar("posted again");
        // Entering the subtotal discount (personalization 1 removes the discounts), and leaving it.
        QLineEdit* desconto = Controle<QLineEdit>(j, "edtDescontoSubtotal");
        QTest::mouseClick(desconto, Qt::LeftButton);
        QApplication::processEvents();
        if (!desconto->hasFocus()) falhas.push_back("the subtotal discount takes the focus");
        Capturar(*j, "DAT-descontos-removidos");
        Tecla(desconto, Qt::Key_Tab);
        passos.push_back({"discounts removed", "", Caixa(*j, "edtValorPedido"), Caixa(*j, "edtValorLiquido")});
        tabela = Controle<QLabel>(j, "pnlTabelaPreco")->text();
        for (const auto& l : j->Editor().Documento().LinhasItens())
            if (!l.Excluida() &&
                std::fabs(l.atual.VALORUNIT - (l.atual.PRODUTO_ID == "000013" ? 12.35 : transferencia12)) > 1e-9)
                passos.back().foraDaTransferencia += l.atual.PRODUTO_ID + " a " + std::to_string(l.atual.VALORUNIT);
        // "Fechar" finalises it.
        if (!Fechar(principal, *j)) falhas.push_back("the DAT window closes");
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(tabela.toStdString(), "") << "no sales price table named";
    ASSERT_EQ(passos.size(), 5u);
    const QString transferencias[] = {Moeda(24.70), Moeda(total), Moeda(24.70), Moeda(total), Moeda(total)};
    for (std::size_t k = 0; k < passos.size(); ++k) {
        SCOPED_TRACE(passos[k].nome);
        EXPECT_EQ(passos[k].foraDaTransferencia, "") << "every item at its transfer price";
        EXPECT_EQ(passos[k].bruto, transferencias[k]);
        EXPECT_EQ(passos[k].liquido, transferencias[k]);
    }
    ASSERT_NE(id, 0);
    EXPECT_EQ(Texto("select tipo || status from roderad where id = :id", {{"id", id}}), "TP");
    EXPECT_EQ(ForaDaTransferencia(id), "");
    EXPECT_EQ(
        Valor("select count(*) from itemspedido where pedido_id = :id and desconto = 0", {{"id", id}}).AsInteger(), 2);
    EXPECT_NEAR(Valor("select valorpedido from roderad where id = :id", {{"id", id}}).AsDouble(), total, 0.001);
    EXPECT_NEAR(Valor("select nvalorbruto from roderad where id = :id", {{"id", id}}).AsDouble(), total, 0.001);
}

// A price with four decimals (12,3456 typed in a DAT's unit price) times 3 is
// 37,0368: the grid shows the price whole, the gross value 37,04 and, no
// discount being given, the item discount 0,00 and the net value 37,04, on
// the screen and stored.
TEST_F(DescontosPedidoProgramaTest, AFourDecimalPriceShowsAndStoresNoItemDiscountNobodyGave) {
    // The product's transfer price keeps cents; the clerk types the four
    // decimals (the company lets the unit price be changed).
    const TParametro preco("lmudarprecounit", rtl::Variant("T"));
    Gravar("update produtos set nprecotransf = 12.34 where acodproduto = '000013'");
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    QString oferta, naGrade, bruto, descontoItens, liquido;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = Novo(principal, E::LancamentoDAT, 2501);
        if (!j) return falhas.push_back("no DAT window");
        DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), CodigoBarras("000013"));
        oferta = Caixa(*j, "edtValorUnit");
        Digitar(Controle<QLineEdit>(j, "edtQtde"), "3");
        Digitar(Controle<QLineEdit>(j, "edtValorUnit"), "12,3456");
        Tecla(Controle<QLineEdit>(j, "edtValorUnit"), Qt::Key_Return);
        id = Id(*j);
        bruto = Caixa(*j, "edtValorPedido");
        descontoItens = Caixa(*j, "edtDescontoItems");
        QTableView& g = *j->findChild<QTableView*>("dbgItems");
        for (int c = 0; c < g.model()->columnCount(); ++c)
            if (g.model()->headerData(c, Qt::Horizontal).toString() == "Valor Unit")
                naGrade = g.model()->index(0, c).data().toString();
        liquido = Caixa(*j, "edtValorLiquido");
        Capturar(*j, "DAT-quatro-casas");
        if (!Fechar(principal, *j)) falhas.push_back("the DAT window closes");
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(oferta.toStdString(), "12,3400");
    EXPECT_EQ(naGrade.toStdString(), "12,3456") << "the grid shows the unit price whole";
    EXPECT_EQ(bruto.toStdString(), "37,04");
    EXPECT_EQ(descontoItens.toStdString(), "0,00");
    EXPECT_EQ(liquido.toStdString(), "37,04");
    ASSERT_NE(id, 0);
    EXPECT_EQ(Texto("select status from roderad where id = :id", {{"id", id}}), "P");
    EXPECT_NEAR(Valor("select nvalordescit from roderad where id = :id", {{"id", id}}).AsDouble(), 0, 1e-9);
    EXPECT_NEAR(Valor("select nvalorbruto from roderad where id = :id", {{"id", id}}).AsDouble(), 37.04, 1e-9);
    EXPECT_NEAR(Valor("select valorpedido from roderad where id = :id", {{"id", id}}).AsDouble(), 37.04, 1e-9);
    EXPECT_NEAR(Valor("select vr_desconto from itemspedido where pedido_id = :id", {{"id", id}}).AsDouble(), 0, 1e-9);
}

// A subtotal discount out of range is refused where it is typed, naming the
// box, and changes no total: "-150" and "150" in Ctrl+Shift+D's percentage,
// "150" typed into the subtotal-discount box opened as a percentage (Ctrl+D).
// The totals show what the boxes hold throughout. A discount given and then
// cleared by the next item leaves no log line; the one finalised is the one
// the log names.
TEST_F(DescontosPedidoProgramaTest, ASubtotalDiscountOutOfRangeIsRefusedWhereItIsTypedAndTheLogNamesOnlyTheStoredOne) {
    const std::vector<std::string> produtos = ProdutosEmEstoque(2);
    ASSERT_EQ(produtos.size(), 2u);
    const std::int32_t cliente = ClienteDemo();
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    struct Caso {
        std::string nome;
        QString bruto, desconto, liquido;
        double liquidoDoEditor = 0;
    };
    std::vector<Caso> casos;
    QString antesBruto, antesDesconto, antesLiquido, depoisDoItem, depoisDoItemBruto;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = Novo(principal, E::LancamentoDAV, cliente);
        if (!j) return falhas.push_back("no DAV window");
        Item(*j, produtos[0], "1");
        id = Id(*j);
        if (id == 0) return falhas.push_back("the item saves the DAV");
        antesBruto = Caixa(*j, "edtValorPedido");
        antesDesconto = Caixa(*j, "edtDescontoSubtotal");
        antesLiquido = Caixa(*j, "edtValorLiquido");
        auto anotar = [&](const std::string& nome) {
            casos.push_back({nome, Caixa(*j, "edtValorPedido"), Caixa(*j, "edtDescontoSubtotal"),
                             Caixa(*j, "edtValorLiquido"), j->Editor().Totais().Painel().valorLiquido});
        };
        for (const char* valor : {"-150", "150"}) {
            dialogos.ExpectDialog("frmObterNumero", Percentual(valor))
                .ExpectExceptionBox(rtl::Format("Percentual de Desconto (%%): %s,00%% não é um desconto aceito. O "
                                                "percentual vai de 0 a 100; nada foi alterado.",
                                                valor));
            Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
            if (!dialogos.Done()) falhas.push_back(std::string("Ctrl+Shift+D ") + valor + " is refused");
            anotar(std::string("Ctrl+Shift+D ") + valor);
        }
        // Ctrl+D opens the box as a percentage; 150 typed there. (The main
        // window is made active again after a prompt, as on the clerk's screen.)
        QApplication::setActiveWindow(&principal);
        Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_D, Qt::ControlModifier);
        dialogos.ExpectExceptionBox(
            "Desconto no subtotal: 150,00% não é um desconto aceito. O percentual vai de 0 a 100; nada foi "
            "alterado.");
        DigitarETab(Controle<QLineEdit>(j, "edtDescontoSubtotal"), "150");
        if (!dialogos.Done()) falhas.push_back("150 typed in the box is refused");
        anotar("150 in the box");
        // Out of the box with nothing given, by a click on the product code.
        Digitar(Controle<QLineEdit>(j, "edtDescontoSubtotal"), "0");
        QTest::mouseClick(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::LeftButton);
        QApplication::processEvents();

        // 3 % given, then cleared by the next item (whose post saves the DAV),
        // saying so.
        dialogos.ExpectDialog("frmObterNumero", Percentual("3"));
        Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        anotar("3 % given");
        QApplication::setActiveWindow(&principal);
        dialogos.ExpectMessage(ui::MsgIcon::Warning, "Desconto no subtotal",
                               "O desconto no subtotal de 3,00% foi retirado: o item lançado refaz os valores do "
                               "pedido. Dê o desconto de novo, se for o caso.");
        Item(*j, produtos[1], "1");
        depoisDoItem = Caixa(*j, "edtValorLiquido");
        depoisDoItemBruto = Caixa(*j, "edtValorPedido");
        // 2 % given and finalised.
        dialogos.ExpectDialog("frmObterNumero", Percentual("2"));
        Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        dialogos
            .ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?", ui::mrYes)
            .ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
        Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F8);
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done());
    ASSERT_EQ(casos.size(), 4u);
    for (std::size_t k = 0; k < 3; ++k) {
        const Caso& c = casos[k];
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(c.bruto, antesBruto);
        EXPECT_EQ(c.desconto.toStdString(), antesDesconto.toStdString()) << "the box shows the discount kept";
        EXPECT_EQ(c.liquido, antesLiquido) << "no total changed";
        EXPECT_EQ(c.liquido, Moeda(c.liquidoDoEditor)) << "the net value shown is the order's";
    }
    const double bruto1 = rtl::StrToFloat(antesBruto.toStdString());
    EXPECT_EQ(casos[3].liquido, Moeda(static_cast<double>(core::RoundHalfEven(2, bruto1 * 0.97L))));
    EXPECT_EQ(casos[3].liquido, Moeda(casos[3].liquidoDoEditor));
    ASSERT_NE(id, 0);
    EXPECT_EQ(Texto("select status from roderad where id = :id", {{"id", id}}), "P");
    EXPECT_NEAR(Valor("select percentualdesconto from roderad where id = :id", {{"id", id}}).AsDouble(), 2, 1e-6);
    EXPECT_GT(Valor("select nvalordesc from roderad where id = :id", {{"id", id}}).AsDouble(), 0);
    // One line names a subtotal discount: the finalisation's, of the 2 % it stored.
    const std::string log = LogDescontoSubtotal(id);
    EXPECT_NE(log.find("Finalizado"), std::string::npos) << log;
    EXPECT_NE(log.find("(Desconto Sub Total: 2,00%)"), std::string::npos) << log;
    EXPECT_EQ(log.find(" || "), std::string::npos) << "a single line: " << log;
    EXPECT_EQ(depoisDoItem, depoisDoItemBruto) << "the next item cleared the 3 %";
}

}  // namespace
}  // namespace janelas_teste
