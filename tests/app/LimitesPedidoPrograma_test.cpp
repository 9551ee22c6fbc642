// The bounds of an order as a clerk meets them in the running program: a
// quantity, a unit price, an item's total or an order's total past them is
// refused in words naming the box when the item is posted, and nothing of it
// is stored; the totals panel shows the largest value the program takes, and
// one stored with far more, whole, and so does the sum of the quantities
// under the item grid. Keys and clicks through the program's own
// start, every prompt scripted, the database read back after each step.
#include "db/Firebird.h"
#include "db/Run.h"
#include "roderad/pedido/uEditorPedido.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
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

class LimitesPedidoProgramaTest : public pedido_teste::PedidoProgramaTest {
public:
    static void SetUpTestSuite() {
        ProgramaTest::SetUpTestSuite();
        VendedoresSemSenhaEEntregaPropria();
        produtos_ = ProdutosEmEstoque(2);
        ASSERT_EQ(produtos_.size(), 2u);
        // Unit prices may be typed, and the goods have stock for any quantity.
        Gravar("update tabparam set lmudarprecounit = 'T'");
        for (const std::string& p : produtos_) {
            Gravar("update produtos_estoque set nestoqatual = 100000000, nestoqreserv = 0 where acodproduto = :p",
                   {{"p", p}});
            Gravar(
                "update produtos p set nestoqatual = (select sum(e.nestoqatual) from produtos_estoque e where "
                "e.acodproduto = p.acodproduto and e.acodempresa = p.acodempresa), nestoqreserv = (select "
                "sum(e.nestoqreserv) from produtos_estoque e where e.acodproduto = p.acodproduto and e.acodempresa = "
                "p.acodempresa), venda_frac = 'F', aembalagem = 1 where p.acodproduto = :p",
                {{"p", p}});
        }
    }

protected:
    static const std::string& Produto(int k) { return produtos_[static_cast<std::size_t>(k)]; }
    static QLineEdit* Linha(TfrmPedido& j, const char* nome) { return Controle<QLineEdit>(j, nome); }
    static std::int32_t Cliente() {
        return Valor(
                   "select min(acodcliente) from cliente where coalesce(bloqueado, 'F') <> 'T' and "
                   "coalesce(linativo, 'F') <> 'T' and coalesce(auf, '') <> 'EX' and (acpf is not null or acgc is "
                   "not null) and acodcliente <> 4")
            .AsInteger();
    }
    static TfrmPedido* DAV(TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        if (j) DigitarETab(Linha(*j, "dbeCliente"), QString::number(Cliente()));
        return j;
    }
    static std::int64_t Contagem(const std::string& sql, db::NamedValues valores = {}) {
        return Valor(sql, std::move(valores)).AsInt64();
    }
    // A product keyed in, its quantity and unit price typed, posted with Enter in the unit price.
    static void LancarComPreco(TfrmPedido& j, const std::string& produto, const QString& qtde, const QString& unit) {
        DigitarETab(Linha(j, "edtCodigoProduto"), Barras(produto));
        Digitar(Linha(j, "edtQtde"), qtde);
        Digitar(Linha(j, "edtValorUnit"), unit);
        Tecla(Linha(j, "edtValorUnit"), Qt::Key_Return);
    }
    // Whether the box shows its whole text: the text, in the box's font, no
    // wider than the room QLineEdit gives it (its contents rectangle less the
    // text margins and its own margin of 2 pixels at each side). A longer one
    // is scrolled and shows only its right part.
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

    // The same for a one-line label: its contents less its margins and the
    // half "x" a framed label keeps at the side it aligns to.
    static bool Inteiro(const QLabel& rotulo) {
        const QFontMetricsF m(rotulo.font());
        const double recuo = rotulo.indent() >= 0      ? rotulo.indent()
                             : rotulo.frameWidth() > 0 ? m.horizontalAdvance(QChar('x')) / 2
                                                       : 0;
        return m.horizontalAdvance(rotulo.text()) <= rotulo.contentsRect().width() - 2 * rotulo.margin() - recuo;
    }

    // What the order holds of the boxes under test.
    struct TPedidoCabecalhoVista {
        double frete, acrescimo, entrada;
    };

    static inline std::vector<std::string> produtos_;
};

// A quantity past 1.000.000, a unit price past R$ 99.999.999,99, an item
// whose quantity times its unit price passes R$ 99.999.999,99 and an item
// that takes its order past that are refused when posted, in words naming
// the box, which takes the focus; nothing of them is stored (a new DAV is
// not created, an order keeps the items it had). Before, 99 999 999 999
// units were posted and stored.
TEST_F(LimitesPedidoProgramaTest, PastTheBoundsAnItemIsRefusedAtEntry) {
    struct TCaso {
        const char* nome;
        const char* antes;  // an item posted first (quantity), at R$ 60,00
        const char* qtde;
        const char* unit;
        const char* mensagem;
        const char* caixa;  // the box that then has the focus
    };
    const TCaso casos[] = {
        {"a quantity of 99.999.999.999", nullptr, "99999999999", "1,00",
         "A quantidade máxima de um item é 1.000.000: corrija a \"Qtde\".", "edtQtde"},
        {"a quantity of 1.000.001", nullptr, "1000001", "1,00",
         "A quantidade máxima de um item é 1.000.000: corrija a \"Qtde\".", "edtQtde"},
        {"a unit price of R$ 100.000.000,00", nullptr, "1", "100000000,00",
         "O valor unitário máximo de um item é R$ 99.999.999,99: corrija o \"Vr Unit\".", "edtValorUnit"},
        {"an item of R$ 100.000.000,00", nullptr, "1000000", "100,00",
         "O total máximo de um item é R$ 99.999.999,99, e a \"Qtde\" vezes o \"Vr Unit\" dá R$ 100.000.000,00: "
         "corrija a \"Qtde\".",
         "edtQtde"},
        {"an item taking the order to R$ 110.000.000,00", "1000000", "1000000", "50,00",
         "O total máximo de um pedido é R$ 99.999.999,99, e o pedido somaria R$ 110.000.000,00. Corrija a "
         "\"Qtde\".",
         "edtQtde"},
    };
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    const std::int64_t itensAntes = Contagem("select count(*) from itemspedido");
    std::int64_t esperados = itensAntes;
    std::vector<std::int32_t> pedidos;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        for (const TCaso& c : casos) {
            const std::string caso = std::string(c.nome) + ": ";
            TfrmPedido* j = DAV(principal);
            if (!j) return falhas.push_back(caso + "no DAV window");
            if (c.antes) {
                LancarComPreco(*j, Produto(0), c.antes, "60,00");
                if (Id(*j) == 0) {
                    falhas.push_back(caso + "the first item is posted (focus on " + Foco() + ")");
                    EncerrarJanelasPedido(principal);
                    continue;
                }
                ++esperados;
                pedidos.push_back(Id(*j));
            }
            dialogos.ExpectExceptionBox(c.mensagem);
            LancarComPreco(*j, Produto(1), c.qtde, c.unit);
            if (!dialogos.Done()) falhas.push_back(caso + "the post is refused in words");
            if (Foco() != c.caixa) falhas.push_back(caso + "the focus goes to " + c.caixa + ", not " + Foco());
            if (!c.antes && Id(*j) != 0) falhas.push_back(caso + "no DAV is stored");
            const int linhas = static_cast<int>(j->Editor().Documento().LinhasItens().size());
            if (linhas != (c.antes ? 1 : 0))
                falhas.push_back(caso + "the grid holds " + std::to_string(linhas) + " rows");
            Capturar(*j, std::string("limites_") + c.nome);
            EncerrarJanelasPedido(principal);
            QApplication::processEvents();
        }
    });
    Conferir(falhas, dialogos);
    EXPECT_EQ(Contagem("select count(*) from itemspedido"), esperados) << "only the items within the bounds are stored";
    EXPECT_EQ(Contagem("select count(*) from itemspedido where qtde > 1000000 or valorunit > 99999999.99"), 0);
    for (const std::int32_t id : pedidos) {
        EXPECT_EQ(Contagem("select count(*) from itemspedido where pedido_id = :id", {{"id", id}}), 1);
        EXPECT_DOUBLE_EQ(Valor("select valorpedido from roderad where id = :id", {{"id", id}}).AsDouble(), 60000000.0);
    }
}

// The totals panel shows every value whole: the largest order the program
// takes (one unit at R$ 99.999.999,99), and an order stored with far more
// (99.999.999.999 units at R$ 38,00) opened from its list. Each box shows the
// whole text, in a type small enough for the box. Before, the stored order
// read "999.999.962,00" in "Valor Líquido".
TEST_F(LimitesPedidoProgramaTest, TheTotalsPanelShowsTheLargestValuesWhole) {
    struct TCaso {
        const char* nome;
        const char* unit;  // of the one unit posted
        bool armazenado;   // stored beyond the bounds, then opened from the list
        const char* total;
        const char* qtde;  // the sum of the quantities, under the grid
    };
    const TCaso casos[] = {
        {"the largest order taken", "99999999,99", false, "99.999.999,99", "1,00"},
        {"an order stored with more", "38,00", true, "3.799.999.999.962,00", "99.999.999.999,00"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        std::int32_t id = 0;
        Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
            TfrmPedido* j = DAV(principal);
            if (!j) return falhas.push_back("no DAV window");
            LancarComPreco(*j, Produto(0), "1", c.unit);
            id = Id(*j);
            if (id == 0) return falhas.push_back("the item is posted (focus on " + Foco() + ")");
            if (c.armazenado) {
                EncerrarJanelasPedido(principal);
                QApplication::processEvents();
                Gravar(
                    "update itemspedido set qtde = 99999999999, valorunit = 38, vr_desconto = 0 where pedido_id = :id",
                    {{"id", id}});
                Gravar(
                    "update roderad set nvalorbruto = 3799999999962, valorpedido = 3799999999962, nvalordescit = 0, "
                    "nvalordesc = 0, bloqueado = 'F' where id = :id",
                    {{"id", id}});
                dialogos.ExpectDialog("frmListaRoderad", [&falhas, id](QDialog& d) {
                    auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
                    if (!EscolherLinha(lista, id)) {
                        falhas.push_back("the order is in its list");
                        return d.reject();
                    }
                    QTest::mouseClick(Controle<QPushButton>(lista, "btnEditar"), Qt::LeftButton);
                    if (d.isVisible()) d.reject();
                });
                principal.Acao(roderad::TEntradaMenu::AbrirDAV)->trigger();
                QApplication::processEvents();
                j = JanelaAtiva(principal);
                if (!j || Id(*j) != id) return falhas.push_back("Editar opens the order's window");
            }
            QApplication::processEvents();
            Capturar(*j, std::string("totais_") + c.nome);
            for (const char* nome : {"edtValorPedido", "edtValorLiquido"})
                if (Linha(*j, nome)->text() != QString::fromUtf8(c.total))
                    falhas.push_back(std::string(nome) + " reads \"" + Linha(*j, nome)->text().toStdString() + "\"");
            auto* rodape = j->findChild<QLabel*>("lblRodapeQtde");
            if (!rodape || rodape->text() != QString::fromUtf8(c.qtde))
                falhas.push_back("the quantities under the grid read \"" + Rodape(*j, "lblRodapeQtde").toStdString() +
                                 "\"");
            else if (!Inteiro(*rodape))
                falhas.push_back("the quantities under the grid are cut");
            // The item's cells: each number drawn whole in its column, never
            // behind an ellipsis (the style would cut a text wider than the
            // room it gives it: the cell less a margin at each side).
            if (QTableView* grade = Grade(*j)) {
                // As the clerk sees it: drawn, and drawn again after whatever that drawing asked.
                grade->viewport()->repaint();
                QApplication::processEvents();
                pedido_teste::TEstiloQueRegistra estilo;
                grade->setStyle(&estilo);
                grade->viewport()->repaint();
                grade->setStyle(nullptr);
                const int margem = estilo.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grade) + 1;
                bool total = false;
                for (const auto& celula : estilo.celulas) {
                    if (celula.texto.contains(QString::fromUtf8(c.total))) total = true;
                    if (QFontMetricsF(celula.fonte).horizontalAdvance(celula.texto) >
                        celula.retangulo.width() - 2 * margem)
                        falhas.push_back("the grid cuts \"" + celula.texto.toStdString() + "\" (" +
                                         std::to_string(celula.fonte.pointSizeF()) + " pt, " +
                                         std::to_string(QFontMetricsF(celula.fonte).horizontalAdvance(celula.texto)) +
                                         " of " + std::to_string(celula.retangulo.width() - 2 * margem) + " px)");
                }
                if (!total) falhas.push_back("the grid shows the item's total");
            }
            for (const char* nome : {"edtValorPedido", "edtDescontoItems", "edtVrServicos", "edtVrIPI",
                                     "edtDescontoSubtotal", "edtAcrescimo", "edtValorLiquido", "edtValorEntrada"}) {
                QLineEdit* caixa = Linha(*j, nome);
                if (caixa->isVisible() && !Inteiro(*caixa))
                    falhas.push_back(std::string(nome) + " cuts \"" + caixa->text().toStdString() + "\"");
            }
        });
        Conferir(falhas, dialogos);
        ASSERT_NE(id, 0);
        if (c.armazenado) {
            EXPECT_DOUBLE_EQ(Valor("select valorpedido from roderad where id = :id", {{"id", id}}).AsDouble(),
                             3799999999962.0)
                << "opening the order changes none of its values";
        }
    }
}

// An order near the bound (one unit at R$ 99.999.000,00): a freight or a
// surcharge that would take it past R$ 99.999.999,99, and a down payment on
// a method paid at once (PIX, cash), are refused when their box is left, in
// words naming the box; the focus stays in it and the order keeps what it
// had. The value typed over it is taken, and F2 stores it. Before, the
// freight and the surcharge were taken and refused only at F2, naming no
// box, and the down payment was stored and printed.
TEST_F(LimitesPedidoProgramaTest, ABoxRefusesWhenLeftAValueTheOrderOrItsMethodCannotTake) {
    enum class TCaixa { Frete, Acrescimo, Entrada };
    struct TCaso {
        const char* nome;
        TCaixa caixa;
        const char* forma;  // the payment method chosen first (none: the DAV's own)
        const char* digitado;
        std::string mensagem;
        const char* valido;      // typed over it afterwards
        const char* armazenado;  // freight|surcharge|down payment, once F2 saved
    };
    const std::string total = "O total máximo de um pedido é R$ 99.999.999,99, e o pedido somaria R$ 100.000.000,00.";
    const std::string dinheiro = rtl::Trim(Texto("select descricao from formas_pgto where codigo = '00'"));
    const TCaso casos[] = {
        {"a freight past the bound", TCaixa::Frete, nullptr, "1000,00",
         "Valor Frete: " + total + " Corrija o frete; nada foi alterado.", "999,99", "999,99|0,00|0,00"},
        {"a surcharge past the bound", TCaixa::Acrescimo, nullptr, "1000,00",
         "Acréscimo: " + total + " Corrija o acréscimo; nada foi alterado.", "999,99", "0,00|999,99|0,00"},
        {"a down payment on PIX", TCaixa::Entrada, "06", "10,00",
         "Valor Entrada: a forma de pagamento 06 - PIX é paga à vista e não aceita entrada; nada foi alterado.", "0,00",
         "0,00|0,00|0,00"},
        {"a down payment on cash", TCaixa::Entrada, "00", "10,00",
         "Valor Entrada: a forma de pagamento 00 - " + dinheiro +
             " é paga à vista e não aceita entrada; nada foi alterado.",
         "0,00", "0,00|0,00|0,00"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        std::int32_t id = 0;
        std::string recusado;
        Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
            TfrmPedido* j = DAV(principal);
            if (!j) return falhas.push_back("no DAV window");
            LancarComPreco(*j, Produto(0), "1", "99999000,00");
            id = Id(*j);
            if (id == 0) return falhas.push_back("the item is posted (focus on " + Foco() + ")");
            if (c.forma) {
                auto* formas = Controle<QComboBox>(*j, "cboFormasPgto");
                if (!Escolher(formas, c.forma))
                    return falhas.push_back(std::string("the method is listed: ") + c.forma);
                Tecla(formas, Qt::Key_Tab);
                if (j->Editor().Documento().Cabecalho().FORMAPGTO != c.forma)
                    return falhas.push_back(std::string("the method is chosen: ") + c.forma);
            }
            QLineEdit* caixa = nullptr;
            switch (c.caixa) {
                case TCaixa::Frete:
                    Pagina(*j, "Transportadora");
                    caixa = Linha(*j, "edtVrFrete");
                    caixa->setFocus(Qt::MouseFocusReason);
                    break;
                case TCaixa::Acrescimo:
                    Grade(*j)->setFocus();
                    Tecla(Grade(*j), Qt::Key_A, Qt::ControlModifier);
                    caixa = Linha(*j, "edtAcrescimo");
                    break;
                case TCaixa::Entrada:
                    Linha(*j, "edtCodigoProduto")->setFocus();
                    Tecla(Linha(*j, "edtCodigoProduto"), Qt::Key_D, Qt::AltModifier);
                    caixa = Linha(*j, "edtValorEntrada");
                    break;
            }
            QApplication::processEvents();
            if (!caixa->hasFocus()) return falhas.push_back("the box takes the focus");
            const std::string nome = caixa->objectName().toStdString();
            dialogos.ExpectExceptionBox(c.mensagem);
            caixa->selectAll();
            DigitarETab(caixa, c.digitado);
            if (!dialogos.Done()) falhas.push_back("leaving the box refuses the value in words");
            if (Foco() != nome) falhas.push_back("the focus stays in " + nome + ", not " + Foco());
            const TPedidoCabecalhoVista v{j->Editor().Documento().Cabecalho().VR_FRETE,
                                          j->Editor().Totais().Painel().acrescimo,
                                          j->Editor().Documento().Cabecalho().NVALOR_ENT};
            recusado = rtl::Format("%.2f|%.2f|%.2f", v.frete, v.acrescimo, v.entrada);
            caixa->selectAll();
            DigitarETab(caixa, c.valido);
            Linha(*j, "edtCodigoProduto")->setFocus();
            Tecla(nullptr, Qt::Key_F2);
        });
        Conferir(falhas, dialogos);
        ASSERT_NE(id, 0);
        EXPECT_EQ(recusado, "0,00|0,00|0,00") << "the order keeps what it had";
        EXPECT_EQ(
            rtl::Format("%.2f|%.2f|%.2f", Valor("select vr_frete from roderad where id = :id", {{"id", id}}).AsDouble(),
                        Valor("select nvaloracres from roderad where id = :id", {{"id", id}}).AsDouble(),
                        Valor("select nvalor_ent from roderad where id = :id", {{"id", id}}).AsDouble()),
            c.armazenado);
        EXPECT_LE(Valor("select valorpedido from roderad where id = :id", {{"id", id}}).AsDouble(), 99999999.99);
    }
}

}  // namespace
