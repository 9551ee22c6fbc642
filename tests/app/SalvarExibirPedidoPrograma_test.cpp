// The order window as a clerk meets it in the running program: "Salvar
// (F2)" saves from the item grid too (a row deleted with Ctrl+Delete, a cell
// being typed in); a subtotal discount the next item posted drops is dropped
// saying so; a stock and the DAV list's values are shown whole, however
// large. Keys and clicks through the program's own start, every prompt
// scripted, the database read back after each step.
#include "db/Firebird.h"
#include "db/Run.h"
#include "roderad/pedido/uEditorPedido.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "PedidoProgramaBase.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/principal/fmListaRoderad.h"
#include "roderad/principal/fmMain.h"
#include "roderad/principal/uMenuPrincipal.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "support/ui/Controle.h"
#include "support/ui/ScriptedDialogService.h"

using ui::test::Controle;

namespace {

using pedido_teste::TfrmMain;
using pedido_teste::TfrmPedido;
using E = roderad::TEntradaMenu;

class SalvarExibirPedidoProgramaTest : public pedido_teste::PedidoProgramaTest {
public:
    static void SetUpTestSuite() {
        ProgramaTest::SetUpTestSuite();
        Gravar("update tabparam set usarsenhaparavendedor = 'F'");
        Gravar(
            "update ultimos_numeros set ult_pedido_venda = (select coalesce(max(numero), 0) from roderad where tipo "
            "= 'V')");
    }

protected:
    static QLineEdit* Linha(TfrmPedido& j, const char* nome) { return Controle<QLineEdit>(j, nome); }
    static int Coluna(const QTableView& g, const QString& titulo) {
        for (int c = 0; c < g.model()->columnCount(); ++c)
            if (g.model()->headerData(c, Qt::Horizontal).toString() == titulo) return c;
        return -1;
    }
    static void ClicarCelula(QTableView& g, int linha, int coluna, bool duplo = false) {
        const QModelIndex i = g.model()->index(linha, coluna);
        g.scrollTo(i);
        const QPoint p = g.visualRect(i).center();
        if (duplo)
            QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, p);
        else
            QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, p);
        QApplication::processEvents();
    }
    // A new DAV for the demo customer with one unit of each of two products,
    // each post saving it: the window, its id in `id`.
    static TfrmPedido* DAVComDoisItens(TfrmMain& principal, std::int32_t& id, std::vector<std::string>& falhas) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) {
            falhas.push_back("no DAV window");
            return nullptr;
        }
        DigitarETab(Linha(*j, "dbeCliente"), QString::number(ClienteDemo()));
        const std::vector<std::string> p = Produtos(2);
        Lancar(*j, p.at(0), "1");
        Lancar(*j, p.at(1), "1");
        id = Id(*j);
        if (id == 0 || j->Editor().Documento().QtdeItens() != 2) {
            falhas.push_back("two items saved");
            return nullptr;
        }
        return j;
    }
    static double Numero(const std::string& sql, std::int32_t id) { return Valor(sql, {{"id", id}}).AsDouble(); }
    // The whole text of a box fits its room (no part scrolled out of sight).
    static bool Inteiro(const QLineEdit& caixa) {
        QStyleOptionFrame opcao;
        opcao.initFrom(&caixa);
        opcao.rect = caixa.rect();
        opcao.lineWidth =
            caixa.hasFrame() ? caixa.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcao, &caixa) : 0;
        opcao.state |= QStyle::State_Sunken;
        const QRect r = caixa.style()->subElementRect(QStyle::SE_LineEditContents, &opcao, &caixa);
        const double sala = r.width() - caixa.textMargins().left() - caixa.textMargins().right() - 4;
        return QFontMetricsF(caixa.font()).horizontalAdvance(caixa.text()) <= sala;
    }
    // The cells of a grid drawn whole as the clerk sees them: the texts cut,
    // and in `mostrados` every text drawn.
    static std::vector<std::string> CelulasCortadas(QTableView& grade, std::vector<QString>& mostrados) {
        grade.viewport()->repaint();
        QApplication::processEvents();
        pedido_teste::TEstiloQueRegistra estilo;
        grade.setStyle(&estilo);
        grade.viewport()->repaint();
        grade.setStyle(nullptr);
        const int margem = estilo.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grade) + 1;
        std::vector<std::string> cortadas;
        for (const auto& celula : estilo.celulas) {
            mostrados.push_back(celula.texto);
            if (QFontMetricsF(celula.fonte).horizontalAdvance(celula.texto) > celula.retangulo.width() - 2 * margem)
                cortadas.push_back(celula.texto.toStdString());
        }
        return cortadas;
    }
};

// "Salvar (F2)" with the focus in the item grid: after a row deleted with
// Ctrl+Delete › OK (the grid keeps the focus), and while a cell's box is
// being typed in. F2 saves what the window shows: the row deleted, its
// reservation given back, the total of the row left; the cell's text.
TEST_F(SalvarExibirPedidoProgramaTest, F2SavesFromTheItemGrid) {
    enum class TPasso { ExcluirLinha, CelulaEmEdicao };
    struct Caso {
        const char* nome;
        TPasso passo;
    };
    const Caso casos[] = {{"a row deleted with Ctrl+Delete", TPasso::ExcluirLinha},
                          {"a cell's box being typed in", TPasso::CelulaEmEdicao}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        std::int32_t id = 0;
        std::string segundo;
        bool pendenteAposF2 = true;
        Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
            TfrmPedido* j = DAVComDoisItens(principal, id, falhas);
            if (!j) return;
            segundo = j->Editor().Documento().LinhasItens().at(1).atual.PRODUTO_ID;
            QTableView& g = *Grade(*j);
            if (caso.passo == TPasso::ExcluirLinha) {
                ClicarCelula(g, 1, 1);
                dialogos.ExpectMessage(ui::MsgIcon::Question, "Confirmação", "Excluir registro?", ui::mrOk);
                QTest::keyClick(&g, Qt::Key_Delete, Qt::ControlModifier);
                QApplication::processEvents();
                if (!g.hasFocus()) falhas.push_back("the grid keeps the focus");
                Tecla(&g, Qt::Key_F2);
            } else {
                const int coluna = Coluna(g, "Item Ped. Compra");
                if (coluna < 0) return falhas.push_back("the grid shows \"Item Ped. Compra\"");
                // The key typed opens the cell's box; F2 while it is open.
                ClicarCelula(g, 0, coluna);
                QTest::keyClicks(&g, "7");
                auto* caixa = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                if (!caixa) return falhas.push_back("typing opens the cell's box");
                caixa->selectAll();
                QTest::keyClicks(caixa, "7");
                Tecla(caixa, Qt::Key_F2);
            }
            QApplication::processEvents();
            pendenteAposF2 = j->Editor().AlteracoesPendentes();
        });
        Conferir(falhas, dialogos);
        ASSERT_NE(id, 0);
        EXPECT_FALSE(pendenteAposF2) << "F2 leaves nothing unsaved";
        if (caso.passo == TPasso::ExcluirLinha) {
            EXPECT_EQ(Valor("select count(*) from itemspedido where pedido_id = :id", {{"id", id}}).AsInteger(), 1);
            EXPECT_NEAR(Numero("select valorpedido from roderad where id = :id", id),
                        Numero("select sum(qtde * valorunit) from itemspedido where pedido_id = :id", id), 0.005);
            EXPECT_EQ(Valor("select count(*) from estoq_reserv where pedido_id = :id and acodproduto = :p",
                            {{"id", id}, {"p", segundo}})
                          .AsInteger(),
                      0)
                << "the deleted row keeps nothing reserved";
        } else {
            EXPECT_EQ(
                Texto("select num_it_ped_cpr from itemspedido where pedido_id = :id and item_id = 1", {{"id", id}}),
                "7");
        }
    }
}

// A subtotal discount (Ctrl+D, 10 %) saved with F2, then an item posted:
// the posting prices the order again and drops the discount, saying so;
// what is stored holds no discount.
TEST_F(SalvarExibirPedidoProgramaTest, ADiscountThePostingDropsIsAnnounced) {
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    double comDesconto = -1;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return falhas.push_back("no DAV window");
        DigitarETab(Linha(*j, "dbeCliente"), QString::number(ClienteDemo()));
        const std::vector<std::string> p = Produtos(2);
        Lancar(*j, p.at(0), "1");
        id = Id(*j);
        if (id == 0) return falhas.push_back("the item saves the DAV");
        Linha(*j, "edtCodigoProduto")->setFocus();
        Tecla(Linha(*j, "edtCodigoProduto"), Qt::Key_D, Qt::ControlModifier);
        QLineEdit* caixa = Linha(*j, "edtDescontoSubtotal");
        if (!caixa->hasFocus()) return falhas.push_back("Ctrl+D opens the subtotal discount");
        caixa->selectAll();
        DigitarETab(caixa, "10");
        Linha(*j, "edtCodigoProduto")->setFocus();
        Tecla(nullptr, Qt::Key_F2);
        comDesconto = Numero("select nvalordesc from roderad where id = :id", id);
        dialogos.ExpectMessage(ui::MsgIcon::Warning, "Desconto no subtotal",
                               "O desconto no subtotal de 10,00% foi retirado: o item lançado refaz os valores do "
                               "pedido. Dê o desconto de novo, se for o caso.");
        Lancar(*j, p.at(1), "1");
        if (j->Editor().Documento().QtdeItens() != 2) falhas.push_back("the second item is posted");
    });
    Conferir(falhas, dialogos);
    ASSERT_NE(id, 0);
    EXPECT_GT(comDesconto, 0.005) << "F2 stores the discount";
    EXPECT_NEAR(Numero("select nvalordesc from roderad where id = :id", id), 0, 0.005);
    EXPECT_NEAR(Numero("select valorpedido from roderad where id = :id", id),
                Numero("select sum(qtde * valorunit) from itemspedido where pedido_id = :id", id), 0.005);
}

// The largest values shown whole: a product's stock of 5.000.031 in the
// order window's stock boxes, and a DAV's total of 110.000.000,00 in the
// DAV list's "Vr Pedido" column (smaller type, or a wider column).
TEST_F(SalvarExibirPedidoProgramaTest, StockAndListValuesAreShownWhole) {
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    const std::string produto = Produtos(3).at(2);
    Gravar("update produtos_estoque set nestoqatual = 5000031 where acodproduto = :p", {{"p", produto}});
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return falhas.push_back("no DAV window");
        DigitarETab(Linha(*j, "dbeCliente"), QString::number(ClienteDemo()));
        DigitarETab(Linha(*j, "edtCodigoProduto"), Barras(produto));
        bool algum = false;
        for (const char* nome :
             {"edtEstoqueTotal", "edtEstoqueTotalReserv", "edtEstoqueDispVendas", "edtEstoqueDispVendasReserv"}) {
            QLineEdit* caixa = Linha(*j, nome);
            if (caixa->text().contains("5.000.031") || caixa->text().contains(".000.0")) algum = true;
            if (!Inteiro(*caixa)) falhas.push_back(std::string(nome) + " cuts \"" + caixa->text().toStdString() + "\"");
        }
        if (!algum) falhas.push_back("the stock boxes show the stock");
        Lancar(*j, Produtos(1).at(0), "1");
        id = Id(*j);
        if (id == 0) return falhas.push_back("the item saves the DAV");
        Gravar("update roderad set valorpedido = 110000000 where id = :id", {{"id", id}});
        dialogos.ExpectDialog("frmListaRoderad", [&](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            if (!EscolherLinha(lista, id)) {
                falhas.push_back("the DAV is in its list");
                return d.reject();
            }
            auto* grade = Controle<QTableView>(lista, "dbgResultados");
            std::vector<QString> mostrados;
            for (const std::string& cortada : CelulasCortadas(*grade, mostrados))
                falhas.push_back("the list cuts \"" + cortada + "\"");
            bool total = false;
            for (const QString& t : mostrados)
                if (t == "110.000.000,00") total = true;
            if (!total) falhas.push_back("the list shows the total 110.000.000,00");
            d.reject();
        });
        principal.Acao(E::AbrirDAV)->trigger();
        QApplication::processEvents();
    });
    Conferir(falhas, dialogos);
    ASSERT_NE(id, 0);
}

// An instalment of tens of millions (a DAV of 1.000.000 units on
// credit): its grid and the instalments' total ("Total Parc.") show it
// whole, as the items' grid does.
TEST_F(SalvarExibirPedidoProgramaTest, InstalmentValuesAreShownWhole) {
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    const std::string produto = Produtos(4).at(3);
    Gravar("update produtos_estoque set nestoqatual = 2000000 where acodproduto = :p", {{"p", produto}});
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return falhas.push_back("no DAV window");
        DigitarETab(Linha(*j, "dbeCliente"), QString::number(ClienteDemo()));
        Lancar(*j, produto, "1000000");
        if (j->Editor().Documento().QtdeItens() != 1) return falhas.push_back("the item is posted");
        Escolher(Controle<QComboBox>(j, "cboFormasPgto"), "03");
        Tecla(nullptr, Qt::Key_Tab);
        auto* grade = Controle<QTableView>(j, "dbgCheques");
        // One instalment in 30 days ("Limpar", "+"), its value the order's
        // whole total, written as its cell writes it.
        Clicar(Controle<QPushButton>(j, "btnLimparCheques"));
        DigitarETab(Linha(*j, "edtQtdeDiasCheque"), "30");
        Clicar(Controle<QPushButton>(j, "btnAdicionarChq"));
        if (grade->model()->rowCount() == 0) return falhas.push_back("the credit method makes an instalment");
        const double valor = j->Editor().Documento().Cabecalho().VALORPEDIDO;
        if (valor < 1e7) falhas.push_back("the order's total is tens of millions, not " + std::to_string(valor));
        grade->model()->setData(grade->model()->index(0, 1), valor, Qt::EditRole);
        QApplication::processEvents();
        std::vector<QString> mostrados;
        for (const std::string& cortada : CelulasCortadas(*grade, mostrados))
            falhas.push_back("the instalments' grid cuts \"" + cortada + "\"");
        const QString esperado = QString::fromStdString(rtl::FormatFloat("#,##0.00", valor));
        bool mostrado = false;
        for (const QString& t : mostrados)
            if (t == esperado) mostrado = true;
        if (!mostrado) falhas.push_back("the grid shows " + esperado.toStdString());
        QLineEdit* total = Linha(*j, "edtParcelado");
        if (!total->text().contains(esperado)) falhas.push_back("\"Total Parc.\" shows " + esperado.toStdString());
        if (!Inteiro(*total)) falhas.push_back("\"Total Parc.\" cuts \"" + total->text().toStdString() + "\"");
        grade->window()->grab().save(QString::fromStdString(::testing::TempDir() + "parcelas-inteiras.png"));
        EncerrarJanelasPedido(principal);
    });
    Conferir(falhas, dialogos);
}

}  // namespace
