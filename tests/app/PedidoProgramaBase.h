#pragma once
// What the program-level tests of the order window share beyond the program
// fixture: a run as a user that lets the order windows go without their
// closing steps, the order window in front and its item grid, a new DAV by
// F10, an item keyed in, a page of the delivery area, an entry of a list, the
// widget that has the focus, an order's id, goods in stock and a product's bar
// code, a search dialog answered, a text read back from the database, the
// store's own-delivery payment method, a script's failures checked.
#include "db/Firebird.h"
#include "db/Run.h"
#include "roderad/pedido/uEditorPedido.h"

#include "ProgramaFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProxyStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "forms/fmDlgPesquisa.h"
#include "forms/qvButton.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/principal/fmListaRoderad.h"
#include "roderad/principal/fmMain.h"
#include "support/ui/ScriptedDialogService.h"

namespace pedido_teste {

// What a grid draws in each cell: its text, in which font, in which
// rectangle (the grid's own style does the drawing), for the checks that a
// value is shown whole.
class TEstiloQueRegistra final : public QProxyStyle {
public:
    struct TCelula {
        QString texto;
        QFont fonte;
        QRect retangulo;
    };
    void drawControl(ControlElement elemento, const QStyleOption* opcao, QPainter* pintor,
                     const QWidget* widget) const override {
        if (elemento == CE_ItemViewItem)
            if (const auto* v = qstyleoption_cast<const QStyleOptionViewItem*>(opcao))
                celulas.push_back({v->text, v->font, v->rect});
        QProxyStyle::drawControl(elemento, opcao, pintor, widget);
    }
    mutable std::vector<TCelula> celulas;
};

using roderad::TfrmMain;
using roderad::TfrmPedido;

class PedidoProgramaTest : public apptest::ProgramaTest {
protected:
    static std::string Texto(const std::string& sql, db::NamedValues valores = {}) {
        const rtl::Variant v = Valor(sql, std::move(valores));
        return v.IsNull() ? std::string("<null>") : v.AsString();
    }
    // Runs the program logged on as the user, with the station's further
    // settings (`extra`, in the section "Miscelaneas" unless it names its
    // own); `conduzir` drives the main window. Order windows left open are
    // let go without their closing steps.
    static void Executar(const char* codigo, const char* senha, ui::test::ScriptedDialogs& dialogos,
                         std::function<void(TfrmMain&)> conduzir, const std::string& extra = "") {
        EXPECT_EQ(RodarComPedidos(dialogos, codigo, senha, "[Miscelaneas]\nImp_Ped_Finalizar=-1\n" + extra,
                                  std::move(conduzir)),
                  0);
    }
    // The order window's item grid.
    static QTableView* Grade(QWidget& janela) { return janela.findChild<QTableView*>("dbgItems"); }
    // A footer of the item grid: "lblRodapeDescrServ" (the last price update of
    // the product entered, under "Descrição") or "lblRodapeQtde".
    static QString Rodape(QWidget& janela, const char* nome = "lblRodapeDescrServ") {
        auto* l = janela.findChild<QLabel*>(nome);
        return l ? l->text() : QString("<no footer>");
    }
    // The order window in front in the main window's area.
    static TfrmPedido* JanelaAtiva(TfrmMain& principal) {
        QMdiArea* area = ui::test::Controle<QMdiArea>(principal, "mdiArea");
        QMdiSubWindow* s = area->activeSubWindow();
        if (!s && !area->subWindowList().isEmpty()) s = area->subWindowList().back();
        return s ? qobject_cast<TfrmPedido*>(s->widget()) : nullptr;
    }
    // Opens a stored open DAV from the DAV list (F11): F5, its number, Enter
    // on its row.
    static TfrmPedido* AbrirDAV(ui::test::ScriptedDialogs& dialogos, TfrmMain& principal, std::int32_t id) {
        using ui::test::Controle;
        const std::int32_t numero = Valor("select numero from roderad where id = :id", {{"id", id}}).AsInteger();
        dialogos.ExpectDialog("frmListaRoderad", [numero, id](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            QTest::keyClick(&lista, Qt::Key_F5);
            QTest::keyClicks(Controle<QLineEdit>(lista, "edtPedido_Id"), QString::number(numero));
            QTest::keyClick(Controle<QLineEdit>(lista, "edtPedido_Id"), Qt::Key_Return);
            for (int i = 0; i < 4 && !Controle<QTableView>(lista, "dbgResultados")->hasFocus(); ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (!lista.LinhaAtual() || lista.LinhaAtual()->id != id) {
                ADD_FAILURE() << "the DAV is not the list's row";
                return d.reject();
            }
            QTest::keyClick(Controle<QTableView>(lista, "dbgResultados"), Qt::Key_Return);
            if (d.isVisible()) d.reject();
        });
        QTest::keyClick(&principal, Qt::Key_F11);
        QApplication::processEvents();
        return Ativa<TfrmPedido>(principal);
    }
    // F10 in the main window: a new DAV.
    static TfrmPedido* NovoDAV(TfrmMain& principal) {
        QTest::keyClick(&principal, Qt::Key_F10);
        QApplication::processEvents();
        return JanelaAtiva(principal);
    }

    // Keys a product in by its bar code, with the quantity typed (none: the
    // box's own), and posts it with Enter in the quantity (the post saves the
    // order).
    static void Lancar(TfrmPedido& j, const std::string& produto, const QString& qtde = {}) {
        DigitarETab(ui::test::Controle<QLineEdit>(j, "edtCodigoProduto"), Barras(produto));
        if (!qtde.isEmpty()) Digitar(ui::test::Controle<QLineEdit>(j, "edtQtde"), qtde);
        Tecla(ui::test::Controle<QLineEdit>(j, "edtQtde"), Qt::Key_Return);
    }
    // The page of the delivery area with that caption, chosen with a click on
    // its tab; whether it is the current page then.
    static bool Pagina(TfrmPedido& j, const QString& titulo) {
        auto* paginas = ui::test::Controle<QTabWidget>(j, "pgcEntrega");
        QTabBar* abas = paginas->tabBar();
        for (int i = 0; i < paginas->count(); ++i)
            if (paginas->tabText(i).remove(QChar('&')) == titulo) {
                QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(i).center());
                QApplication::processEvents();
                return paginas->currentIndex() == i;
            }
        return false;
    }
    // Walks a list with the arrow keys to the entry that starts with the
    // text; whether it got there.
    static bool Escolher(QComboBox* lista, const QString& inicio) {
        const int alvo = lista->findText(inicio, Qt::MatchStartsWith);
        if (alvo < 0) return false;
        lista->setFocus(Qt::OtherFocusReason);
        for (int k = 0; k < 40 && lista->currentIndex() != alvo; ++k)
            QTest::keyClick(lista, lista->currentIndex() < alvo ? Qt::Key_Down : Qt::Key_Up);
        QApplication::processEvents();
        return lista->currentIndex() == alvo;
    }
    // The name of the widget that has the focus ("nothing" when none has it).
    static std::string Foco() {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName().toStdString() : std::string("nothing");
    }
    // Salespeople keep no password, and the store has its method of own
    // deliveries ("82", "DELIVERY"), paid in cash to its deliverer.
    static void VendedoresSemSenhaEEntregaPropria() {
        Gravar("update tabparam set usarsenhaparavendedor = 'F'");
        Gravar(
            "insert into formas_pgto (codigo, descricao, flags, a_vista, is_cash, permite_troco, tipo_doc, "
            "nprzmedmin, nprzmedmax) values ('82', 'DELIVERY', 5, 'T', 'T', 'T', 'O', 0, 0)");
    }

    // Every failure a script noted, and every prompt it expected came.
    static void Conferir(const std::vector<std::string>& falhas, const ui::test::ScriptedDialogs& dialogos) {
        for (const std::string& f : falhas) ADD_FAILURE() << f;
        EXPECT_TRUE(dialogos.Done());
    }

    static std::int32_t Id(TfrmPedido& j) { return j.Editor().Documento().Cabecalho().ID.value_or(0); }
    // Goods in stock, and a product's bar code as the station keys products in.
    static std::vector<std::string> Produtos(int n) { return ProdutosEmEstoque(n); }
    static QString Barras(const std::string& produto) { return CodigoBarras(produto); }
    // A search dialog: the field of key `campo`, the text, "Pesquisar", the first row, Ok.
    static std::function<void(QDialog&)> Pesquisa(Qt::Key campo, QString texto) {
        return [campo, texto](QDialog& dlg) {
            auto& d = static_cast<forms::TfrmDlgPesquisa&>(dlg);
            d.edtWhat->setFocus();
            if (campo != Qt::Key_unknown) QTest::keyClick(d.edtWhat, campo);
            d.edtWhat->selectAll();
            QTest::keyClicks(d.edtWhat, texto);
            QTest::mouseClick(d.btnPesquisar, Qt::LeftButton);
            EXPECT_TRUE(d.TemResultado()) << texto.toStdString();
            Capturar(d, d.objectName().toStdString());
            // The dialog fits a 1366x768 screen and gives its grid the room.
            // The customer search fits a 1366x768 screen with its title bar and
            // gives its grid the room.
            if (d.objectName() == "frmDlgPesquisaCliente") {
                EXPECT_LE(d.height(), 720);
                EXPECT_GE(d.DBGrid1->height(), 150);
            }
            // The product search fits above the task bar with its title bar and
            // shows at least ten result rows.
            if (d.objectName() == "frmDlgPesquisaProduto") {
                EXPECT_LE(d.height(), 700);
                EXPECT_GE(d.DBGrid1->viewport()->height() / d.DBGrid1->verticalHeader()->defaultSectionSize(), 10);
            }
            QTest::mouseClick(d.btnOk, Qt::LeftButton);
        };
    }
};

}  // namespace pedido_teste
