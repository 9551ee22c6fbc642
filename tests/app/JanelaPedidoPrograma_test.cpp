// The DAV window as a clerk uses it, through the program's own start: the
// real main routine on a fresh demo database, the logon played through its
// widgets, and every step driven by key presses and mouse clicks on the real
// widgets; every prompt is scripted. One table holds the keys and buttons of
// the DAV window and what each must open or change; one long test keys in a
// whole DAV and reads what each save stored.
#include "db/Firebird.h"
#include "db/Run.h"
#include "roderad/pedido/uEditorPedido.h"

#include "app/uPrograma.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PedidoProgramaBase.h"
#include "ProgramaFixture.h"
#include "brevanto/uLocalConfig.h"
#include "dbcreate/DemoData.h"
#include "forms/CustomEdit.h"
#include "forms/fmDlgAutorizacao.h"
#include "forms/fmDlgLogon.h"
#include "forms/fmDlgPesquisa.h"
#include "forms/qvButton.h"
#include "ov_api/uUtils.h"
#include "roderad/janela/fmDlgCancelarItem.h"
#include "roderad/janela/fmDlgSelecionaTabelaPrecos.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/janela/uJanelaPedido.h"
#include "roderad/principal/fmListaRoderad.h"
#include "roderad/principal/fmMain.h"
#include "roderad/principal/uJanelasPedido.h"
#include "rtl/Format.h"
#include "support/support/TestDatabase.h"
#include "support/ui/Controle.h"
#include "support/ui/ScriptedDialogService.h"

using ui::test::Controle;

namespace {

using roderad::TfrmMain;
using roderad::TfrmPedido;

// Runs the program from logon to exit for each scenario and compares what its windows and its
// database hold afterwards. A test queues the expected prompts in ScriptedDialogs, then hands
// Executar a user and a function that works the widgets of the main window. Inside that function
// problems are mostly collected in a list of strings, because a gtest ASSERT there would leave the
// function and not the test. Once Executar returns, the list and the unanswered prompts are
// reported and the stored rows are read by SQL. Prompts must be queued before the key or click
// that raises them, and settings written before the program starts.
class JanelaPedidoProgramaTest : public pedido_teste::PedidoProgramaTest {
public:
    // Hides the static method of the same name in the base, so the base one has to be called by
    // hand, and first, because the updates below need its database. TeclasPedidoProgramaTest
    // inherits this method, so gtest runs it for that suite as well. With the limit at 5, the 10 %
    // subtotal discount typed in the whole-DAV test asks for the supervisor.
    static void SetUpTestSuite() {
        ProgramaTest::SetUpTestSuite();
        // A subtotal discount above 5 % needs the right to extra discounts.
        Gravar("update tabparam set nmaiordescglobal = 5, usarsenhaparavendedor = 'F'");
        // The DAV counter goes on from the demo's DAVs, so a number names one DAV.
        Gravar(
            "update ultimos_numeros set ult_pedido_venda = (select coalesce(max(numero), 0) from roderad where "
            "tipo = 'V')");
    }

protected:
    // A toolbar action is not a widget, so the click goes to the button the toolbar made for it;
    // an action that is not on this bar has none and fails the assertion. That assertion leaves
    // only Clicar, and the calling test carries on. The name hides the base's Clicar for plain
    // widgets, which is why the tests below write apptest::ProgramaTest::Clicar when they click a
    // box.
    static void Clicar(QToolBar* barra, QAction* acao) {
        QWidget* botao = barra->widgetForAction(acao);
        ASSERT_NE(botao, nullptr) << acao->text().toStdString();
        QTest::mouseClick(botao, Qt::LeftButton);
    }

    // Demo data the tests key in.
    static std::int32_t Cliente() { return ClienteDemo(); }
    // Gives the focused widget as object name, a slash and its class, such as "edtQtde/" and the
    // class, or "nothing" when no widget has the focus. It goes into failure texts, since a key
    // that had no effect is often explained by where the focus was.
    static std::string Foco() {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName().toStdString() + "/" + w->metaObject()->className() : std::string("nothing");
    }
    // A customer is searched by name (at least three letters).
    static QString NomeCliente(std::int32_t codigo) {
        // Reads the name from the database instead of holding it as a constant, so the search text
        // stays right whichever customer the demo data supplies.
        return QString::fromStdString(
            Valor("select anome from cliente where acodcliente = :c", {{"c", codigo}}).AsString());
    }
    // In the order list as a clerk works it: for a finalised DAV, F8 and the
    // status "Aguardando Pagamento" (the salesperson sees only open DAVs: the
    // supervisor's password lets him see the others from the next search on),
    // then F5, the number and Enter, and Tab down to the grid. False when the
    // order is not the one row found.
    static bool ProcurarNaLista(ui::test::ScriptedDialogs& dialogos, roderad::TfrmListaRoderad& lista, std::int32_t id,
                                bool finalizado) {
        // An open DAV skips this whole block: the salesperson finds it under the list's usual
        // status, without a password.
        if (finalizado) {
            QTest::keyClick(&lista, Qt::Key_F8);
            auto* status = Controle<QComboBox>(lista, "cboStatus");
            if (!status->hasFocus()) return false;
            // Steps down one entry at a time and also stops at the last one, so a list without the
            // wanted text ends the loop instead of running on. In that case the search goes on
            // with the last status and the test on the row found decides the result.
            while (status->currentText() != "Aguardando Pagamento" && status->currentIndex() < status->count() - 1)
                QTest::keyClick(status, Qt::Key_Down);
            // The answer has to be queued before the Return on the status box, because that key
            // press is what raises the prompt. The text given is the right the prompt must name,
            // so another password request at this point would not match.
            dialogos.ExpectPasswordFor("Ver na lista os pedidos de todos os status", std::string("ADMINISTRADOR"),
                                       {"admin123"});
            QTest::keyClick(status, Qt::Key_Return);
            // The search that raised the prompt must still list nothing but the statuses "A" and
            // "I". Any other status here means that the password took effect one search too early.
            // This adds a failure but does not stop the search for the order.
            for (const roderad::TLinhaLista& l : lista.Linhas())
                if (l.status != "A" && l.status != "I") ADD_FAILURE() << "the search that asked shows only open DAVs";
            // The second Return repeats the search with the right now granted. Without it the grid
            // would still hold the rows of the first search, and a finalised DAV would not be
            // found.
            QTest::keyClick(status, Qt::Key_Return);
        }
        QTest::keyClick(&lista, Qt::Key_F5);
        if (!Controle<QLineEdit>(lista, "edtPedido_Id")->hasFocus()) return false;
        // Callers know the order by its id, while the clerk's search box takes the number, so the
        // number is looked up first. The id is compared again on the row found, which catches a
        // number that leads to another order.
        const std::int32_t numero = Valor("select numero from roderad where id = :id", {{"id", id}}).AsInteger();
        QTest::keyClicks(Controle<QLineEdit>(lista, "edtPedido_Id"), QString::number(numero));
        QTest::keyClick(Controle<QLineEdit>(lista, "edtPedido_Id"), Qt::Key_Return);
        // Tab goes to whichever widget has the focus at that moment, as the focus moves on with
        // each press. Four presses are the limit, so a Tab order that misses the grid ends in a
        // false result and not in an endless loop.
        for (int i = 0; i < 4 && !Controle<QTableView>(lista, "dbgResultados")->hasFocus(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        Capturar(lista, "ListaRoderad");
        // The grid must hold the focus because the callers go on with Enter on the current row.
        // There has to be exactly one row, and LinhaAtual is tested before it is dereferenced, so
        // an empty result gives false.
        return Controle<QTableView>(lista, "dbgResultados")->hasFocus() && lista.Linhas().size() == 1 &&
               lista.LinhaAtual() && lista.LinhaAtual()->id == id;
    }
};

// Each key and button of the DAV window, pressed in a new DAV of the
// administrator, and what it must open or change.
TEST_F(JanelaPedidoProgramaTest, KeysAndButtonsOfTheDAVWindow) {
    const std::int32_t cliente = Cliente();
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        // The three functions of a case run in this order on the window active when the case
        // starts. The check is a function of its own so that pending events can be processed
        // between the action and its result.
        struct Caso {
            const char* nome;
            std::function<void(TfrmPedido&)> preparar;  // focus, scripts
            std::function<void(TfrmPedido&)> acao;      // the key or click
            std::function<bool(TfrmPedido&)> conferir;  // what it must have done
        };
        // The cases run in this order in one DAV and lean on each other. The product search fills
        // the entry bar, the case after it posts that product as the first item, and the two
        // item-cancelling cases need the DAV to hold just this one item. The case that opens a
        // second window must be followed by the one that closes it. A case added in between has to
        // leave the window fit for the next.
        const std::vector<Caso> casos = {
            {"F3 in the customer box opens the customer search",
             [&](TfrmPedido& j) {
                 Controle<QLineEdit>(j, "dbeCliente")->setFocus();
                 dialogos.ExpectDialog("frmDlgPesquisaCliente", Pesquisa(Qt::Key_unknown, NomeCliente(cliente)));
             },
             [](TfrmPedido& j) { QTest::keyClick(Controle<QLineEdit>(j, "dbeCliente"), Qt::Key_F3); },
             [&](TfrmPedido& j) {
                 // Both boxes are looked at: the code shows that the choice came back from the
                 // search, and the name shows that the customer was then loaded.
                 return Controle<QLineEdit>(j, "dbeCliente")->text() == QString::number(cliente) &&
                        !Controle<QLineEdit>(j, "dbeNomeCliente")->text().isEmpty();
             }},
            {"F3 in the salesperson box opens the salesperson search",
             [&](TfrmPedido& j) {
                 Controle<QLineEdit>(j, "dbeVendedor")->setFocus();
                 dialogos.ExpectDialog("frmDlgPesquisaVendedor", Pesquisa(Qt::Key_F2, "1"));
             },
             [](TfrmPedido& j) { QTest::keyClick(Controle<QLineEdit>(j, "dbeVendedor"), Qt::Key_F3); },
             [](TfrmPedido& j) { return Controle<QLineEdit>(j, "dbeVendedor")->text().toInt() == 1; }},
            {"F3 in the product box opens the product search and puts the focus on the quantity",
             [&](TfrmPedido& j) {
                 Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
                 dialogos.ExpectDialog("frmDlgPesquisaProduto",
                                       Pesquisa(Qt::Key_F2, QString::fromStdString(Produtos(1).front())));
             },
             [](TfrmPedido& j) { QTest::keyClick(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F3); },
             [](TfrmPedido& j) {
                 // The quantity must have the focus and the product must be filled in, since the
                 // next case posts exactly this entry with Enter.
                 return !Controle<QLineEdit>(j, "edtDescricao")->text().isEmpty() &&
                        Controle<QLineEdit>(j, "edtQtde")->hasFocus();
             }},
            {"Enter in the quantity box posts the item",
             [](TfrmPedido& j) { Controle<QLineEdit>(j, "edtQtde")->setFocus(); },
             [](TfrmPedido& j) { QTest::keyClick(Controle<QLineEdit>(j, "edtQtde"), Qt::Key_Return); },
             [](TfrmPedido& j) { return j.Editor().Documento().TemItens(); }},
            {"F6 goes to the customer box (not the main window's pre-sale list)",
             [](TfrmPedido& j) { Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus(); },
             [](TfrmPedido& j) { QTest::keyClick(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F6); },
             [&](TfrmPedido& j) {
                 // The focus alone would not show that the main window ignored the key. With one
                 // document window still in the area, F6 opened nothing beside this DAV.
                 return Controle<QLineEdit>(j, "dbeCliente")->hasFocus() &&
                        Controle<QMdiArea>(principal, "mdiArea")->subWindowList().size() == 1;
             }},
            {"F7 goes to the product box", [](TfrmPedido& j) { Controle<QLineEdit>(j, "dbeNomeCliente")->setFocus(); },
             [](TfrmPedido& j) { QTest::keyClick(Controle<QLineEdit>(j, "dbeNomeCliente"), Qt::Key_F7); },
             [](TfrmPedido& j) { return Controle<QLineEdit>(j, "edtCodigoProduto")->hasFocus(); }},
            {"F12 toggles home delivery", [](TfrmPedido& j) { Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus(); },
             [](TfrmPedido& j) { QTest::keyClick(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F12); },
             [](TfrmPedido& j) {
                 // The check box and the order's header are compared separately, because a box
                 // that changes on the screen without reaching the document would lose the choice
                 // at the next save.
                 return Controle<QCheckBox>(j, "chkDomicilio")->isChecked() &&
                        j.Editor().Documento().Cabecalho().DOMICILIO == "T";
             }},
            {"the product box takes codes in upper case and refuses other signs",
             [](TfrmPedido& j) {
                 // The box is emptied first so that the text read afterwards comes from the typed
                 // keys alone. "ab%c 1" has to become "ABC1": the letters are raised, while the
                 // percent sign and the blank are dropped.
                 Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
                 Controle<QLineEdit>(j, "edtCodigoProduto")->clear();
             },
             [](TfrmPedido& j) { QTest::keyClicks(Controle<QLineEdit>(j, "edtCodigoProduto"), "ab%c 1"); },
             [](TfrmPedido& j) {
                 const bool ok = Controle<QLineEdit>(j, "edtCodigoProduto")->text() == "ABC1";
                 // The result is read before the box is emptied. Leaving ABC1 in it would make a
                 // later case look up that code as soon as the focus moves away.
                 Controle<QLineEdit>(j, "edtCodigoProduto")->clear();
                 return ok;
             }},
            // A letter stays as typed, as pasted, for leaving the box to
            // refuse it in words (CaixasPedidoProgramaTest). Before, it was
            // dropped and the box showed 2.
            {"the quantity box keeps a letter typed",
             [](TfrmPedido& j) {
                 Controle<QLineEdit>(j, "edtQtde")->setFocus();
                 // With the old value selected, the first key replaces it; otherwise the text
                 // would be the old value with "2a" added to it.
                 Controle<QLineEdit>(j, "edtQtde")->selectAll();
             },
             [](TfrmPedido& j) { QTest::keyClicks(Controle<QLineEdit>(j, "edtQtde"), "2a"); },
             [](TfrmPedido& j) {
                 const bool ok = Controle<QLineEdit>(j, "edtQtde")->text() == "2a";
                 // Puts a valid number back, because a later case moves the focus and "2a" would
                 // then be refused with a message that no script expects.
                 Controle<QLineEdit>(j, "edtQtde")->setText("2");
                 return ok;
             }},
            {"Tab out of an empty product box writes no description",
             [](TfrmPedido& j) {
                 Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
                 Controle<QLineEdit>(j, "edtCodigoProduto")->clear();
             },
             [](TfrmPedido& j) { QTest::keyClick(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_Tab); },
             [](TfrmPedido& j) { return Controle<QLineEdit>(j, "edtDescricao")->text().isEmpty(); }},
            {"Ctrl+D unlocks the subtotal discount and its kind",
             [](TfrmPedido& j) { Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus(); },
             [](TfrmPedido& j) {
                 // The key goes to the product box, not to the discount, so the case also shows
                 // that the shortcut works from the entry bar. Four things must follow together:
                 // the discount box has the focus, it takes input, its kind can be chosen, and the
                 // kind starts as a percentage.
                 QTest::keyClick(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_D, Qt::ControlModifier);
             },
             [](TfrmPedido& j) {
                 return j.findChild<QLineEdit*>("edtDescontoSubtotal")->hasFocus() &&
                        !j.findChild<QLineEdit*>("edtDescontoSubtotal")->isReadOnly() &&
                        j.findChild<QComboBox*>("cboTipoDesconto")->isEnabled() &&
                        j.findChild<QComboBox*>("cboTipoDesconto")->currentText() == "Desconto(%)";
             }},
            {"a percentage typed in the subtotal discount shows with two decimals, not seven",
             [](TfrmPedido& j) {
                 // Pressing Ctrl+D again brings the focus back to the discount box, whatever the
                 // case before left behind. Selecting the text makes the typed digit replace the
                 // value.
                 QTest::keyClick(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_D, Qt::ControlModifier);
                 j.findChild<QLineEdit*>("edtDescontoSubtotal")->selectAll();
             },
             [](TfrmPedido& j) {
                 QTest::keyClicks(j.findChild<QLineEdit*>("edtDescontoSubtotal"), "1");
                 QTest::keyClick(j.findChild<QLineEdit*>("edtDescontoSubtotal"), Qt::Key_Tab);
             },
             [](TfrmPedido& j) {
                 // The box formats its value when it is left, so a typed "1" must read "1,00"
                 // after Tab. The text found is reported here, as the list of failures names just
                 // the case.
                 const QString t = j.findChild<QLineEdit*>("edtDescontoSubtotal")->text();
                 if (t != "1,00") ADD_FAILURE() << "the discount shows " << t.toStdString();
                 return t == "1,00";
             }},
            {"Ctrl+A in the down payment selects its text: the digits typed next replace it",
             [](TfrmPedido& j) {
                 // Alt+D is the way into the down payment. Ctrl+A has a meaning of its own in the
                 // item grid, where a later case uses it to unlock the surcharge, so in this box
                 // it must still select the text.
                 QTest::keyClick(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_D, Qt::AltModifier);
             },
             [](TfrmPedido& j) {
                 QLineEdit* entrada = j.findChild<QLineEdit*>("edtValorEntrada");
                 QTest::keyClick(entrada, Qt::Key_A, Qt::ControlModifier);
                 QTest::keyClicks(entrada, "1");
             },
             [](TfrmPedido& j) {
                 QLineEdit* entrada = j.findChild<QLineEdit*>("edtValorEntrada");
                 const bool ok = entrada->hasFocus() && entrada->text() == "1";
                 // Back to no down payment.
                 entrada->selectAll();
                 // The typed 1 would otherwise stay as a down payment in the DAV that the
                 // remaining cases share. Tab makes the box take the 0 before the next case
                 // starts.
                 QTest::keyClicks(entrada, "0");
                 QTest::keyClick(entrada, Qt::Key_Tab);
                 return ok;
             }},
            {"Ctrl+Shift+D asks the discount in percent",
             [&](TfrmPedido& j) {
                 Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
                 // The number dialog is turned down, so the order keeps its discount and the case
                 // proves just that the key opens it. Done() is the check: it is true once no
                 // queued prompt is left.
                 dialogos.ExpectDialog("frmObterNumero", QDialog::Rejected);
             },
             [](TfrmPedido& j) {
                 QTest::keyClick(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_D,
                                 Qt::ControlModifier | Qt::ShiftModifier);
             },
             [&](TfrmPedido&) { return dialogos.Done(); }},
            {"Ctrl+Shift+V asks the discount in value",
             [&](TfrmPedido& j) {
                 Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
                 dialogos.ExpectDialog("frmObterNumero", QDialog::Rejected);
             },
             [](TfrmPedido& j) {
                 QTest::keyClick(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_V,
                                 Qt::ControlModifier | Qt::ShiftModifier);
             },
             [&](TfrmPedido&) { return dialogos.Done(); }},
            {"Ctrl+A in the item grid unlocks the payment-term surcharge for a supervisor",
             [](TfrmPedido& j) { Grade(j)->setFocus(); },
             [](TfrmPedido& j) { QTest::keyClick(Grade(j), Qt::Key_A, Qt::ControlModifier); },
             [](TfrmPedido& j) {
                 // Having the focus is not enough, since a read-only box can hold it too; the box
                 // must also accept input.
                 return j.findChild<QLineEdit*>("edtAcrescimo")->hasFocus() &&
                        !j.findChild<QLineEdit*>("edtAcrescimo")->isReadOnly();
             }},
            {"Ctrl+T does nothing without price tables",
             [](TfrmPedido& j) { Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus(); },
             [](TfrmPedido& j) {
                 QTest::keyClick(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_T, Qt::ControlModifier);
             },
             [](TfrmPedido& j) { return j.Editor().Documento().Cabecalho().COD_TABELA_PRECO == "VP"; }},
            {"Ctrl+E shows the delivery page",
             [](TfrmPedido& j) {
                 // Starts from another page on purpose. If the delivery page were already in
                 // front, index 0 afterwards would say nothing about the key.
                 Controle<QTabWidget>(j, "pgcEntrega")->setCurrentIndex(2);
                 Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
             },
             [](TfrmPedido& j) {
                 QTest::keyClick(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_E, Qt::ControlModifier);
             },
             [](TfrmPedido& j) { return Controle<QTabWidget>(j, "pgcEntrega")->currentIndex() == 0; }},
            {"Ctrl+I cancels an item, never the only one",
             [&](TfrmPedido& j) {
                 Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
                 // The DAV holds the single item posted further up, so cancelling it would empty
                 // the order. The window must refuse with this error and ask nothing else; a
                 // second item in the DAV would turn this into another dialogue.
                 dialogos.ExpectMessageContaining(ui::MsgIcon::Error, "Roderad",
                                                  "Não é possível cancelar todos os itens do PV/DAV.");
             },
             [](TfrmPedido& j) {
                 QTest::keyClick(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_I, Qt::ControlModifier);
             },
             [&](TfrmPedido&) { return dialogos.Done(); }},
            {"\"Canc. Item\" cancels an item, never the only one",
             [&](TfrmPedido&) {
                 dialogos.ExpectMessageContaining(ui::MsgIcon::Error, "Roderad",
                                                  "Não é possível cancelar todos os itens do PV/DAV.");
             },
             [](TfrmPedido& j) { Clicar(Controle<QToolBar>(j, "ToolBar"), Controle<QAction>(j, "actCancelarItem")); },
             [&](TfrmPedido&) { return dialogos.Done(); }},
            {"\"Informações\" opens the order information",
             [&](TfrmPedido&) { dialogos.ExpectDialog("frmDlgInfoPedidoOS", QDialog::Rejected); },
             [](TfrmPedido& j) { Clicar(Controle<QToolBar>(j, "ToolBar"), Controle<QAction>(j, "actInfoPedido")); },
             [&](TfrmPedido&) { return dialogos.Done(); }},
            {"\"Novo (F10)\" opens a second DAV window, maximised", [](TfrmPedido&) {},
             [](TfrmPedido& j) { Clicar(Controle<QToolBar>(j, "ToolBar"), Controle<QAction>(j, "actNew")); },
             [&](TfrmPedido&) {
                 // QMdiArea lists its windows in the order of creation unless told otherwise, so
                 // the last one is the window just opened. It has to come up maximised like the
                 // first.
                 const auto subs = Controle<QMdiArea>(principal, "mdiArea")->subWindowList();
                 return subs.size() == 2 && subs.back()->isMaximized();
             }},
            {"\"Cancelar\" of the new window asks and closes its document window",
             [&](TfrmPedido&) { dialogos.ExpectQuestion("Confirme", "Quer realmente cancelar?", ui::mrYes); },
             [&](TfrmPedido&) {
                 // The active window is asked for again, because the one to cancel is the second
                 // DAV and not the first. Events are processed after the click so that the closing
                 // is finished before the windows are counted.
                 TfrmPedido* novo = JanelaAtiva(principal);
                 if (novo) Clicar(Controle<QToolBar>(novo, "ToolBar"), Controle<QAction>(novo, "actCancelar"));
                 QApplication::processEvents();
             },
             [&](TfrmPedido&) {
                 // The first DAV must survive: one window means that just the new one went, while
                 // none or two would both be wrong. The count is added to the report.
                 const bool ok = Controle<QMdiArea>(principal, "mdiArea")->subWindowList().size() == 1;
                 if (!ok)
                     ADD_FAILURE() << Controle<QMdiArea>(principal, "mdiArea")->subWindowList().size() << " windows";
                 return ok;
             }},
        };

        TfrmPedido* j = NovoDAV(principal);
        if (!j) {
            falhas.push_back("no DAV window");
            return;
        }
        QMdiSubWindow* sub = Controle<QMdiArea>(principal, "mdiArea")->subWindowList().front();
        if (!sub->isMaximized()) falhas.push_back("the DAV window opens maximised");
        // QIcon has no comparison of its own, so the cache keys stand for the icons. This reports
        // a frame that shows the application's icon while the DAV has another icon to show; a DAV
        // without an icon is not judged.
        if (sub->windowIcon().cacheKey() == QApplication::windowIcon().cacheKey() && !j->windowIcon().isNull() &&
            sub->windowIcon().cacheKey() != j->windowIcon().cacheKey())
            falhas.push_back("the DAV window shows the order icon");
        for (const Caso& c : casos) {
            // The case works on the active DAV, or on the first one when none is active. The
            // QPointer turns null if the action destroys that window, as "Cancelar" may, and the
            // check below then gets the first DAV, which stays open to the end.
            QPointer<TfrmPedido> janela(JanelaAtiva(principal) ? JanelaAtiva(principal) : j);
            c.preparar(*janela);
            c.acao(*janela);
            QApplication::processEvents();
            if (!c.conferir(janela ? *janela : *j))
                falhas.push_back(std::string(c.nome) + " (focus on " + Foco() + ")");
            // A prompt that did not come is still at the head of the queue and would be matched
            // against the next case's prompt. The run stops here, so one missing prompt does not
            // show up as a row of unrelated failures.
            if (!dialogos.Done()) {
                falhas.push_back(std::string(c.nome) + ": a scripted prompt did not come");
                return;
            }
        }
    });
    Conferir(falhas, dialogos);
}

// The number boxes of the entry bar select their value however they are
// entered, so what is typed replaces it: "2" over the default 1 gives 2.
TEST_F(JanelaPedidoProgramaTest, NumberBoxesOfTheEntryBarSelectTheirValueOnEntry) {
    const std::string produto = Produtos(1).front();
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    // Filled inside the function once the item is posted. It stays 0 when the function leaves
    // early, and the assertion after the run catches that before any row is read.
    std::int32_t id = 0;
    // The administrator may change the unit discount, so its box takes the focus too.
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return falhas.push_back("no DAV window");
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(Cliente()));
        Tecla(Controle<QLineEdit>(j, "dbeNomeCliente"), Qt::Key_F7);
        // An empty box has an empty selection, and the two texts would then be equal. The test for
        // a non-empty text keeps such a box from passing as selected.
        auto selecionada = [](QLineEdit* e) {
            return e->hasFocus() && !e->text().isEmpty() && e->selectedText() == e->text();
        };
        // Tab from the product code: the product fills the bar, the quantity is selected.
        DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), Barras(produto));
        if (!selecionada(Controle<QLineEdit>(j, "edtQtde")))
            falhas.push_back("Tab from the product selects the quantity (focus on " + Foco() + ", selected \"" +
                             Controle<QLineEdit>(j, "edtQtde")->selectedText().toStdString() + "\" of \"" +
                             Controle<QLineEdit>(j, "edtQtde")->text().toStdString() + "\")");
        // Typed without selecting anything first, because the selection made on entry is what is
        // being tested. If the default 1 were not selected, the text would come out with both
        // digits instead of "2".
        QTest::keyClicks(Controle<QLineEdit>(j, "edtQtde"), "2");
        if (Controle<QLineEdit>(j, "edtQtde")->text() != "2")
            falhas.push_back("2 typed over 1 is " + Controle<QLineEdit>(j, "edtQtde")->text().toStdString());
        // Each number box of the bar that takes input, reached with Tab and with a click.
        QLineEdit* anterior = Controle<QLineEdit>(j, "edtQtde");
        for (QLineEdit* caixa : {Controle<QLineEdit>(j, "edtValorUnit"), Controle<QLineEdit>(j, "edtDesconto"),
                                 Controle<QLineEdit>(j, "edtPrazoEntrega")}) {
            const std::string nome = caixa->objectName().toStdString();
            // Which of these boxes take input depends on the user's rights and on settings. A
            // locked one is skipped, and anterior then still points at the last box that was
            // usable, from where the next Tab walk starts.
            if (!caixa->isVisible() || !caixa->isEnabled() || caixa->isReadOnly()) continue;
            anterior->setFocus(Qt::MouseFocusReason);
            // Tab may stop at other widgets between two number boxes, so it is pressed until the
            // box is reached. The walk also ends at the "Lançar" button, which closes the bar, or
            // when a Tab no longer moves the focus, so a box left out of the Tab order cannot hang
            // the test.
            while (QApplication::focusWidget() != caixa &&
                   QApplication::focusWidget() != Controle<QPushButton>(j, "btnLancar")) {
                QWidget* antes = QApplication::focusWidget();
                Tecla(antes, Qt::Key_Tab);
                if (QApplication::focusWidget() == antes) break;
            }
            if (QApplication::focusWidget() == caixa && !selecionada(caixa))
                falhas.push_back(nome + " reached with Tab selects its value");
            // Takes the focus out of the box first; a click into a box that already holds it would
            // not be an entry. The base's Clicar has to be named in full because this class has
            // one of its own for toolbar buttons.
            Controle<QLineEdit>(j, "edtQtde")->setFocus(Qt::MouseFocusReason);
            apptest::ProgramaTest::Clicar(caixa);
            if (!selecionada(caixa)) falhas.push_back(nome + " entered with a click selects its value");
            anterior = caixa;
        }
        apptest::ProgramaTest::Clicar(Controle<QLineEdit>(j, "edtQtde"));
        // Enter in the quantity posts the entry, with the 2 typed at the start still in the box.
        // The stored quantity is then compared with 2, so passing through the other boxes must not
        // have altered it.
        Tecla(Controle<QLineEdit>(j, "edtQtde"), Qt::Key_Return);
        id = Id(*j);
    });
    Conferir(falhas, dialogos);
    ASSERT_NE(id, 0) << "the item saves the DAV";
    EXPECT_EQ(Valor("select qtde from itemspedido where pedido_id = :id and item_id = 1", {{"id", id}}).AsDouble(), 2);
}

// A long customer name shows whole in the order window's name box.
TEST_F(JanelaPedidoProgramaTest, ALongCustomerNameShowsWhole) {
    // Takes the longest trimmed name among the customers that are neither blocked nor inactive,
    // whose auf is not "EX" and who have a tax number, so that the DAV can take the customer. The
    // coalesce calls count a missing flag as not set, and the code at the end of the ordering
    // settles ties, so each run picks the same customer.
    const std::int32_t cliente =
        Valor(
            "select first 1 acodcliente from cliente where coalesce(bloqueado, 'F') <> 'T' and coalesce(linativo, 'F') "
            "<> 'T' and coalesce(auf, '') <> 'EX' and (acpf is not null or acgc is not null) order by "
            "char_length(trim(anome)) desc, acodcliente")
            .AsInteger();
    ASSERT_NE(cliente, 0);
    const QString nome = NomeCliente(cliente).trimmed();
    // Guards the meaning of the test: a short name would fit into a narrow box as well, and the
    // measurement would prove nothing.
    ASSERT_GE(nome.size(), 30) << nome.toStdString();
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return falhas.push_back("no DAV window");
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(cliente));
        // text() returns the whole name even when part of it is out of sight, so this comparison
        // shows just that the right customer was loaded. Whether the name can be read is decided
        // by the pixel measurement after it.
        if (Controle<QLineEdit>(j, "dbeNomeCliente")->text().trimmed() != nome)
            return falhas.push_back("the name box shows " +
                                    Controle<QLineEdit>(j, "dbeNomeCliente")->text().toStdString());
        QLineEdit& caixa = *Controle<QLineEdit>(j, "dbeNomeCliente");
        // The text's room: the box less its frame and the text margins.
        const int espaco = caixa.width() - 2 * caixa.style()->pixelMetric(QStyle::PM_DefaultFrameWidth) -
                           caixa.textMargins().left() - caixa.textMargins().right() - 4;
        if (caixa.fontMetrics().horizontalAdvance(caixa.text()) > espaco)
            falhas.push_back("the name needs " + std::to_string(caixa.fontMetrics().horizontalAdvance(caixa.text())) +
                             " px, the box gives " + std::to_string(espaco));
        Capturar(*j, "DAV-nome-longo");
    });
    Conferir(falhas, dialogos);
}

// An empty new DAV closes with "Fechar", and with the document window's own
// close, without the customer box's exit questions and without leaving a frame.
TEST_F(JanelaPedidoProgramaTest, AnEmptyNewDAVClosesWithoutQuestionsAndLeavesNoFrame) {
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        // The focus in the customer box is what makes the test count. Leaving that box is the
        // moment its exit questions would appear, and no prompt is scripted anywhere in this test
        // to answer one.
        if (!j || !Controle<QLineEdit>(j, "dbeCliente")->hasFocus()) {
            falhas.push_back("a new DAV starts in the customer box");
            return;
        }
        QMdiSubWindow* sub = Controle<QMdiArea>(principal, "mdiArea")->subWindowList().front();
        // Takes the document window through the normal state and back before it is closed, so the
        // close is tried on a frame that has changed its state and not just on a freshly opened
        // one.
        sub->showNormal();
        sub->showMaximized();
        Clicar(Controle<QToolBar>(j, "ToolBar"), Controle<QAction>(j, "actFecha"));
        QApplication::processEvents();
        // The area lists the frames, not the DAVs inside them. A DAV that closed but left its
        // empty frame behind is therefore still counted here.
        if (!Controle<QMdiArea>(principal, "mdiArea")->subWindowList().isEmpty())
            falhas.push_back("\"Fechar\" leaves the window frame");
        j = NovoDAV(principal);
        if (!j) return;
        // Closes the frame and not the DAV inside it, as the close button of the document window
        // does. The DAV has to go along with it, again without asking anything.
        Controle<QMdiArea>(principal, "mdiArea")->subWindowList().front()->close();
        QApplication::processEvents();
        if (!Controle<QMdiArea>(principal, "mdiArea")->subWindowList().isEmpty())
            falhas.push_back("the frame's close keeps the window");
        // "Minimizar Todas" and the other window actions run no exit check either.
        j = NovoDAV(principal);
        if (!j) return;
        // Minimising takes the focus away from the customer box without closing the DAV. The exit
        // check must stay silent here too, and the DAV is still open when the function returns.
        for (QMdiSubWindow* s : Controle<QMdiArea>(principal, "mdiArea")->subWindowList()) s->showMinimized();
        QApplication::processEvents();
    });
    Conferir(falhas, dialogos);
}

// A whole DAV of the demo salesperson: the customer by search, items by code
// and by search, a quantity changed, an item cancelled with a reason, a
// subtotal discount authorised by the supervisor, the payment method chosen
// with the mouse, finalised; the stored columns are checked after the saves.
TEST_F(JanelaPedidoProgramaTest, AClerkKeysInAWholeDAV) {
    const std::int32_t cliente = Cliente();
    const std::vector<std::string> produtos = Produtos(4);
    // The test uses the products by index from 0 to 3, so fewer than four must stop it here.
    ASSERT_EQ(produtos.size(), 4u);
    // The station keys products in by their bar codes.
    auto barras = [](const std::string& produto) {
        return QString::fromStdString(
            Texto("select acodbarras from produtos where acodproduto = :p", {{"p", produto}}));
    };
    const QString codBarras = barras(produtos[0]);
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    // Returns nothing, so "return falha(...)" both records the problem and leaves the function. It
    // is written that way where the steps that follow could not work, and as a plain call where
    // they still can.
    auto falha = [&](const std::string& f) { falhas.push_back(f); };
    // The header columns every save must write.
    auto conferirCabecalho = [&](const char* etapa) {
        const db::NamedValues p{{"id", id}};
        const std::pair<const char*, const char*> colunas[] = {
            {"ind_pres", "1"},     {"ind_intermed", "0"}, {"acodnatope", "5102"},     {"acodbanco", "001"},
            {"status_atend", "A"}, {"vendedor_id", "1"},  {"tiponota", "C"},          {"tipo", "V"},
            {"acodusuario", "1"},  {"estacao_id", "1"},   {"cod_tabela_preco", "VP"},
        };
        for (const auto& [coluna, esperado] : colunas) {
            // The trim is needed because fixed-width character columns come back from Firebird
            // padded with blanks and would not equal the short texts in the table.
            const std::string v = Texto(std::string("select trim(") + coluna + ") from roderad where id = :id", p);
            if (v != esperado) falha(std::string(etapa) + ": " + coluna + " is " + v + ", not " + esperado);
        }
        // Texto gives a null column as the text "<null>". The freight type just has to be set;
        // which one it is does not matter here.
        if (Texto("select tipo_frete from roderad where id = :id", p) == "<null>")
            falha(std::string(etapa) + ": tipo_frete is null");
    };
    Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return falha("no DAV window");
        if (Controle<QLineEdit>(j, "dbeVendedor")->text().toInt() != 1)
            falha("the new DAV takes the user's salesperson");
        if (Controle<QComboBox>(j, "dlcbVendedor")->currentText().isEmpty())
            falha("the salesperson's nickname shows beside the code");
        if (Controle<QComboBox>(j, "cboIndPres")->currentData().toString() != "1" ||
            Controle<QComboBox>(j, "cboIndPres")->currentText() != "Operação presencial")
            falha("the presence indicator shows the order's");

        // The customer by search.
        dialogos.ExpectDialog("frmDlgPesquisaCliente", Pesquisa(Qt::Key_unknown, NomeCliente(cliente)));
        QTest::keyClick(Controle<QLineEdit>(j, "dbeCliente"), Qt::Key_F3);
        if (Controle<QLineEdit>(j, "dbeCliente")->text() != QString::number(cliente))
            falha("the customer search fills the customer");

        // Item 1 by code, quantity 2, Enter.
        QTest::keyClick(Controle<QLineEdit>(j, "dbeCliente"), Qt::Key_F7);
        // The code is typed in lower case, so it also passes through the box's change to upper
        // case; a code of digits alone is unaffected. Tab then loads the product and moves on to
        // the quantity.
        DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), codBarras.toLower());
        Controle<QLineEdit>(j, "edtQtde")->selectAll();
        QTest::keyClicks(Controle<QLineEdit>(j, "edtQtde"), "2");
        QTest::keyClick(Controle<QLineEdit>(j, "edtQtde"), Qt::Key_Return);
        // The header's ID has no value until the order is first saved, and posting the first item
        // is what saves it. If it is still empty, id remains 0 and the run ends, because the rest
        // of the test reads rows by this id.
        if (const auto v = j->Editor().Documento().Cabecalho().ID) id = *v;
        if (id == 0)
            return falha("the first item saves the order (focus on " + Foco() + ", description " +
                         Controle<QLineEdit>(j, "edtDescricao")->text().toStdString() + ")");
        conferirCabecalho("first item");
        // The window shows the number with at least six digits, so order 42 has to appear in the
        // title as 000042. The number is read from the stored row, not from the window.
        if (!j->windowTitle().contains(QString::fromStdString(
                rtl::Format("%.6d", Valor("select numero from roderad where id = :id", {{"id", id}}).AsInteger()))))
            falha("the new DAV shows its number once saved");

        // Item 2 by search.
        QTest::keyClick(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F7);
        // The product comes from the search this time, and Enter in the quantity accepts the
        // amount already standing there. So item 2 covers the way a clerk works without the code
        // at hand.
        dialogos.ExpectDialog("frmDlgPesquisaProduto", Pesquisa(Qt::Key_F2, QString::fromStdString(produtos[1])));
        QTest::keyClick(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F3);
        QTest::keyClick(Controle<QLineEdit>(j, "edtQtde"), Qt::Key_Return);
        // Items 3 and 4 by code; Enter on "Lançar".
        for (int k : {2, 3}) {
            DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), barras(produtos[k]));
            // The button gets the focus directly and is pressed with Enter, which checks that it
            // posts from the keyboard and not just by a click.
            Controle<QPushButton>(j, "btnLancar")->setFocus();
            QTest::keyClick(Controle<QPushButton>(j, "btnLancar"), Qt::Key_Return);
        }
        const db::NamedValues p{{"id", id}};
        // Counts the stored rows and not the lines of the grid, so an item that shows in the
        // window without being saved is noticed.
        if (const int n = Valor("select count(*) from itemspedido where pedido_id = :id", p).AsInteger(); n != 4)
            falha("four item rows stored, not " + std::to_string(n));
        if (Valor("select qtde from itemspedido where pedido_id = :id and produto_id = :p",
                  {{"id", id}, {"p", produtos[0]}})
                .AsDouble() != 2)
            falha("the quantity typed for the first item is stored");

        // Item 4 cancelled with a reason, authorised by the supervisor.
        dialogos.ExpectDialog("frmDlgAutorizacao", AutorizacaoAdmin())
            .ExpectDialog("frmDlgCancelarItem",
                          [](QDialog& dlg) {
                              // The cast gives access to the dialog's OK button, which is a
                              // member. The item number is selected before typing, so the 4
                              // replaces whatever number the dialog offers.
                              auto& d = static_cast<roderad::TfrmDlgCancelarItem&>(dlg);
                              Controle<forms::TqvEdit>(d, "edtNumItem")->setFocus();
                              Controle<forms::TqvEdit>(d, "edtNumItem")->selectAll();
                              QTest::keyClicks(Controle<forms::TqvEdit>(d, "edtNumItem"), "4");
                              Controle<QPlainTextEdit>(d, "memMotivo")->setFocus();
                              QTest::keyClicks(Controle<QPlainTextEdit>(d, "memMotivo"), "cliente desistiu");
                              QTest::mouseClick(d.btnOk, Qt::LeftButton);
                          })
            .ExpectQuestion("Cancelamento de item", "Tem certeza que deseja realizar esta operação?", ui::mrYes);
        // This one key press runs through the three prompts queued above, in their order: the
        // supervisor's authorisation, the dialog with item and reason, and the final question. All
        // of them have to be queued before it.
        QTest::keyClick(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_I, Qt::ControlModifier);
        // The row is kept and marked "C", and the reason typed in lower case is stored in
        // capitals. A null reason would make the whole joined text null and show as "<null>", so
        // one comparison covers both columns.
        if (const std::string v = Texto(
                "select status || '|' || motivo_cancelamento from itemspedido where pedido_id = :id and item_id = 4",
                p);
            v != "C|CLIENTE DESISTIU")
            falha("item 4 cancelled with its reason: " + v);

        // A subtotal discount of 10 % (above the 5 % allowed): the supervisor authorises it.
        dialogos
            .ExpectDialog("frmObterNumero",
                          [](QDialog& dlg) {
                              // The dialog is searched for a line edit without naming it. Enter in
                              // that box confirms the 10, and because 10 is above the limit of 5
                              // set for the suite, the authorisation queued next has to follow.
                              auto* e = dlg.findChild<QLineEdit*>();
                              e->selectAll();
                              QTest::keyClicks(e, "10");
                              QTest::keyClick(e, Qt::Key_Return);
                          })
            .ExpectDialog("frmDlgAutorizacao", AutorizacaoAdmin());
        QTest::keyClick(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        if (j->Editor().Totais().Painel().descontoSubtotal != 10) falha("the subtotal discount is 10");

        // The payment method chosen with the mouse; the salesperson needs the supervisor's password.
        const int pix = Controle<QComboBox>(j, "cboFormasPgto")->findText("06", Qt::MatchStartsWith);
        if (pix < 0) return falha("PIX is offered");
        dialogos.ExpectPassword(std::string("ADMINISTRADOR"), {"admin123"});
        // The list opens on the press; the release goes to the open list.
        QTest::mousePress(Controle<QComboBox>(j, "cboFormasPgto"), Qt::LeftButton);
        QApplication::processEvents();
        if (!Controle<QComboBox>(j, "cboFormasPgto")->view()->isVisible())
            falha("the payment list opens with the mouse");
        QAbstractItemView* vista = Controle<QComboBox>(j, "cboFormasPgto")->view();
        // The rectangle is in the coordinates of the view's viewport, so the mouse events are sent
        // to the viewport and not to the view itself.
        const QPoint ponto = vista->visualRect(vista->model()->index(pix, 0)).center();
        QTest::mouseMove(vista->viewport(), ponto);
        vista->setCurrentIndex(vista->model()->index(pix, 0));  // the row under the pointer
        QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, ponto);
        QApplication::processEvents();
        if (j->Editor().Documento().Cabecalho().FORMAPGTO != "06") falha("the method chosen with the mouse counts");
        // Leaves the payment list before the window is captured and finalised, so F8 is pressed in
        // the product box as a clerk would do after the last entry.
        Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
        Capturar(*j, "DAV");
        Capturar(principal, "DAV-principal");

        // Finalised with F8.
        dialogos
            .ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?", ui::mrYes)
            .ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
        // F8 has to raise the question first and, after the Yes, the message with the order
        // number. The document window closes as part of this, so from here on j must not be used.
        QTest::keyClick(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F8);
        QApplication::processEvents();
        if (!Controle<QMdiArea>(principal, "mdiArea")->subWindowList().isEmpty())
            falha("finalising closes the document window");
        if (Texto("select status from roderad where id = :id", p) != "P") falha("the DAV is finalised");
        if (Texto("select formapgto from roderad where id = :id", p) != "06") falha("the stored method is 06");
        // The discount was typed as 10 %, while the comparison further down finds nvalordesc in a
        // window whose kind is "Desconto($)". It is therefore stored as an amount that depends on
        // the prices, and the test asks just for more than zero.
        if (Valor("select nvalordesc from roderad where id = :id", p).AsDouble() <= 0)
            falha("the subtotal discount is stored");
        conferirCabecalho("finalised");

        // Found in the list (F11) and viewed: Enter on a finalised row views it;
        // the demo's salesperson holds the viewing right, so nothing is asked.
        dialogos.ExpectDialog("frmListaRoderad", [&](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            if (!ProcurarNaLista(dialogos, lista, id, true)) {
                falha("the finalised DAV is found in the list");
                return d.reject();
            }
            QTest::keyClick(Controle<QTableView>(lista, "dbgResultados"), Qt::Key_Return);
            // Enter on the row has to close the list by itself. If it is still open, the script
            // reports that and closes it, because an open list would keep the F11 key press from
            // returning.
            if (d.isVisible()) {
                falha("Enter on the row opens it");
                d.reject();
            }
        });
        QTest::keyClick(&principal, Qt::Key_F11);
        QApplication::processEvents();
        TfrmPedido* leitura = JanelaAtiva(principal);
        if (!leitura) return falha("the finalised DAV opens read-only");
        if (!leitura->windowTitle().contains("(Somente Leitura)")) falha("the title says read-only");
        if (!Controle<QComboBox>(leitura, "cboFormasPgto")->currentText().startsWith("06"))
            falha("the read-only window shows the stored method 06, not " +
                  Controle<QComboBox>(leitura, "cboFormasPgto")->currentText().toStdString());
        if (Controle<QLineEdit>(leitura, "dbeCliente")->text() != QString::number(cliente))
            falha("the read-only window shows the customer");
        // The cancelled item counts as well: four items were posted, one was cancelled, and the
        // grid must still show four rows.
        if (Grade(*leitura)->model()->rowCount() != 4) falha("the read-only window shows the four items");
        // The stored subtotal discount and net value.
        if (std::abs(leitura->Editor().Totais().Painel().descontoSubtotal -
                     Valor("select nvalordesc from roderad where id = :id", p).AsDouble()) > 0.001 ||
            leitura->findChild<QComboBox*>("cboTipoDesconto")->currentText() != "Desconto($)")
            falha("the read-only window shows the stored subtotal discount, not " +
                  leitura->findChild<QLineEdit*>("edtDescontoSubtotal")->text().toStdString());
        if (std::abs(leitura->Editor().Totais().Painel().valorLiquido -
                     Valor("select valorpedido from roderad where id = :id", p).AsDouble()) > 0.001)
            falha("the read-only window shows the stored net value, not " +
                  leitura->findChild<QLineEdit*>("edtValorLiquido")->text().toStdString());
        // Goes through the edit boxes by type and not by name, so a box added to the window later
        // is covered without a change here. A box passes when it is disabled, read-only or hidden
        // within the window.
        for (QLineEdit* e : leitura->findChildren<QLineEdit*>())
            if (e->isVisibleTo(leitura) && e->isEnabled() && !e->isReadOnly())
                falha("read-only box " + e->objectName().toStdString() + " takes input");
        // A combo box has no read-only state, so in a viewed DAV a visible one has to be disabled.
        for (QComboBox* c : leitura->findChildren<QComboBox*>())
            if (c->isVisibleTo(leitura) && c->isEnabled()) falha("read-only list " + c->objectName().toStdString());
        if (Controle<QPushButton>(leitura, "btnLancar")->isEnabled()) falha("\"Lançar\" is off in a read-only window");
        Capturar(*leitura, "DAV-somente-leitura");
        // Closing it finalises nothing and frees the order.
        Clicar(Controle<QToolBar>(leitura, "ToolBar"), Controle<QAction>(leitura, "actFecha"));
        QApplication::processEvents();
        if (!Controle<QMdiArea>(principal, "mdiArea")->subWindowList().isEmpty())
            falha("\"Fechar\" closes the read-only window");
        // Status and lock are read together: "PF" means finalised and not locked. "PT" would show
        // a lock left behind by viewing, and "AF" a status that viewing had changed.
        if (Texto("select status || bloqueado from roderad where id = :id", p) != "PF")
            falha("the viewed DAV stays finalised and unlocked: " + Texto("select status || bloqueado from roderad "
                                                                          "where id = :id",
                                                                          p));
        if (Texto("select formapgto from roderad where id = :id", p) != "06") falha("viewing keeps the method 06");
        conferirCabecalho("viewed");

        // A DAV of the salesperson left open, with a subtotal discount, opened
        // for editing from the list (Enter on an open row edits it), its
        // observation changed and saved on "Fechar", which finalises it on the
        // way out; the rest of its header stays as it was.
        const std::int32_t aberto = Valor(
                                        "select first 1 p.id from roderad p where p.tipo = 'V' and p.status = 'A' and "
                                        "p.vendedor_id = 1 and p.acodempresa = '01' and p.formapgto = '00' and exists "
                                        "(select 1 from itemspedido i where i.pedido_id = p.id) order by p.id")
                                        .AsInteger();
        if (aberto == 0) return falha("the demo has an open DAV of the salesperson");
        const db::NamedValues pa{{"id", aberto}};
        // It holds a subtotal discount of its own, which its saves keep.
        Gravar("update roderad set nvalordesc = 1, valorpedido = valorpedido - 1 where id = :id", pa);
        // Joins the header columns into one text for a before and after comparison. In SQL one
        // null makes the whole joined text null, so the columns that may be empty are wrapped in
        // coalesce; otherwise two different headers could both read as "<null>".
        const std::string colunasAntes = Texto(
            "select numero || '|' || coalesce(cliente_id, '') || '|' || vendedor_id || '|' || formapgto || '|' || "
            "coalesce(ind_pres, '') || '|' || coalesce(tipo_frete, '') || '|' || coalesce(acodnatope, '') || '|' || "
            "tiponota || '|' || tipo_entrega || '|' || nvalordesc from roderad where id = :id",
            pa);
        // Reads the same columns in the same order as the text taken before. A column added to one
        // of the two queries must be added to the other, or the texts differ without any change in
        // the order.
        auto conferirAberto = [&](const char* etapa) {
            const std::string agora = Texto(
                "select numero || '|' || coalesce(cliente_id, '') || '|' || vendedor_id || '|' || formapgto || '|' "
                "|| coalesce(ind_pres, '') || '|' || coalesce(tipo_frete, '') || '|' || coalesce(acodnatope, '') || "
                "'|' || tiponota || '|' || tipo_entrega || '|' || nvalordesc from roderad where id = :id",
                pa);
            if (agora != colunasAntes)
                falha(std::string(etapa) + ": the reopened DAV's header changed from " + colunasAntes + " to " + agora);
        };
        const int itensAntes = Valor("select count(*) from itemspedido where pedido_id = :id", pa).AsInteger();
        const double valorAntes = Valor("select valorpedido from roderad where id = :id", pa).AsDouble();
        dialogos.ExpectDialog("frmListaRoderad", [&](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            // Passing false searches under the list's usual status: the DAV is still open, so the
            // salesperson may see it and no password is queued.
            if (!ProcurarNaLista(dialogos, lista, aberto, false)) {
                falha("the open DAV is found in the list");
                return d.reject();
            }
            QTest::keyClick(Controle<QTableView>(lista, "dbgResultados"), Qt::Key_Return);
            if (d.isVisible()) {
                falha("Enter on the open row opens it");
                d.reject();
            }
        });
        QTest::keyClick(&principal, Qt::Key_F11);
        QApplication::processEvents();
        TfrmPedido* edicao = JanelaAtiva(principal);
        if (!edicao) return falha("the open DAV opens for editing");
        if (edicao->windowTitle().contains("Somente Leitura")) falha("the open DAV is not read-only");
        // While the DAV is open for editing its row must carry the lock. The check after closing
        // expects "F" again, so the two together show that the lock is taken and given back.
        if (Texto("select bloqueado from roderad where id = :id", pa) != "T") falha("the opened DAV is locked");
        // The observation box is on a page of its own, which has to be in front before the box can
        // take the focus and the typed keys.
        Controle<QTabWidget>(edicao, "pgcEntrega")->setCurrentWidget(Controle<QWidget>(edicao, "tsObservacao"));
        QApplication::processEvents();
        if (!Controle<QPlainTextEdit>(edicao, "memObservacao")) return falha("the observation page shows its box");
        Controle<QPlainTextEdit>(edicao, "memObservacao")->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(Controle<QPlainTextEdit>(edicao, "memObservacao"), "entregar pela manha");
        // The stored DAV stays stored whatever the answer, and the question says so.
        dialogos
            .ExpectMessage(ui::MsgIcon::Warning, "Fechar",
                           rtl::Format("Deseja salvar as alterações realizadas?\r\n\r\nO pedido Nº %.6d já está "
                                       "gravado e continuará gravado: \"Não\" descarta apenas as alterações ainda "
                                       "não salvas. Ao fechar, o pedido é finalizado como estiver "
                                       "gravado.",
                                       Valor("select numero from roderad where id = :id", pa).AsInteger()),
                           ui::mrYes)
            .ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
        // Closing with changes pending brings the question first. After the Yes the change is
        // saved, the order is finalised and the message with its number follows, so this single
        // click uses up both prompts.
        Clicar(Controle<QToolBar>(edicao, "ToolBar"), Controle<QAction>(edicao, "actFecha"));
        QApplication::processEvents();
        if (!Controle<QMdiArea>(principal, "mdiArea")->subWindowList().isEmpty())
            falha("\"Fechar\" closes the reopened DAV");
        // The observation has to come back exactly as typed, in lower case. That differs from the
        // reason of a cancelled item, which the same test finds stored in capitals.
        if (Texto("select observacao from roderad where id = :id", pa) != "entregar pela manha")
            falha("the observation is stored: " + Texto("select observacao from roderad where id = :id", pa));
        if (Texto("select status || bloqueado from roderad where id = :id", pa) != "PF")
            falha("closing finalises and unlocks the reopened DAV: " +
                  Texto("select status || bloqueado from roderad where id = :id", pa));
        conferirAberto("closed");
        if (Valor("select count(*) from itemspedido where pedido_id = :id", pa).AsInteger() != itensAntes)
            falha("the reopened DAV keeps its items");
        // Guards against the discount being taken off twice. With the figures above, a DAV loaded
        // at 49,00 must still be 49,00 and not 48,00 after the save.
        if (std::abs(Valor("select valorpedido from roderad where id = :id", pa).AsDouble() - valorAntes) > 0.001)
            falha("the reopened DAV keeps its net value");
    });
    Conferir(falhas, dialogos);
}

// The order's keys that a save follows, each in a DAV of its own: what the
// key opens or changes, and what the next save stores.
class TeclasPedidoProgramaTest : public JanelaPedidoProgramaTest {
protected:
    // A new DAV for the demo customer, the focus in the product box.
    static TfrmPedido* DAVComCliente(TfrmMain& principal) {
        // Gives null when no window opens and also when the customer box does not hold the demo
        // customer at the end, so callers have a single test to make. F7 is what moves the focus
        // to the product box.
        TfrmPedido* j = NovoDAV(principal);
        if (!j) return nullptr;
        DigitarETab(Controle<QLineEdit>(j, "dbeCliente"), QString::number(Cliente()));
        Tecla(Controle<QLineEdit>(j, "dbeNomeCliente"), Qt::Key_F7);
        return Controle<QLineEdit>(j, "dbeCliente")->text() == QString::number(Cliente()) ? j : nullptr;
    }
    // A product of the demo with stock, its price holding cents.
    static std::string ProdutoComCentavos(double minimo) {
        // The remainder of the price in cents picks the product: 34,56 gives 3456 and then 56,
        // which lies between 10 and 90. Prices close to a whole amount are left out so that the
        // cents are a clear difference. Without a match the result is the text "<null>", which the
        // caller has to test.
        return Texto(
            "select first 1 p.acodproduto from produtos p join produtos_estoque e on e.acodproduto = p.acodproduto "
            "where p.tipoproduto = '1' and e.setor_id = 1 and e.nestoqatual >= 20 and coalesce(p.linativo, 'F') <> "
            "'T' and p.nprecovenda > :minimo and mod(cast(p.nprecovenda * 100 as integer), 100) between 10 and 90 "
            "order by p.acodproduto",
            {{"minimo", minimo}});
    }
    static std::string Log(const std::string& fragmento) {
        // Returns the newest entry that contains the fragment, as its type, a bar and its text, so
        // the first two characters are the type. A percent sign inside the fragment works as a
        // wildcard of LIKE; the tests put it where the words have accented letters.
        return Texto(
            "select first 1 tipo || '|' || observacoes from log_sys where observacoes like :f order by id desc",
            {{"f", "%" + fragmento + "%"}});
    }
};

// Ctrl+T: with price tables the table is chosen in its dialog before the
// first item and the items take its price; with items it is refused.
TEST_F(TeclasPedidoProgramaTest, CtrlTChoosesThePriceTableBeforeTheFirstItem) {
    // This company prices from the tables (the demo does not).
    Gravar("update tabparam set usa_tabela_precos = 'T'");
    // Puts the setting back when the test ends by any path, including an ASSERT that leaves it
    // half way. Otherwise the tests that follow would run with price tables switched on.
    struct TVolta {
        ~TVolta() { Gravar("update tabparam set usa_tabela_precos = 'F'"); }
    } volta;
    // The wholesale price has to differ from the retail price, or the stored price could not tell
    // which table was applied. A stock of at least 20 leaves room for the two pieces sold.
    const std::string produto = Texto(
        "select first 1 p.acodproduto from produtos p join produtos_estoque e on e.acodproduto = p.acodproduto where "
        "p.tipoproduto = '1' and e.setor_id = 1 and e.nestoqatual >= 20 and coalesce(p.linativo, 'F') <> 'T' and "
        "p.nprecoatacado_av > 0 and p.nprecoatacado_av <> p.nprecovenda order by p.acodproduto");
    ASSERT_NE(produto, "<null>") << "a demo product with a cash wholesale price of its own";
    const double atacado =
        Valor("select nprecoatacado_av from produtos where acodproduto = :p", {{"p", produto}}).AsDouble();
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = DAVComCliente(principal);
        if (!j) return falhas.push_back("a DAV with the demo customer");
        dialogos.ExpectDialog("frmDlgSelecionaTabelaPrecos", [&](QDialog& d) {
            auto& t = static_cast<roderad::TfrmDlgSelecionaTabelaPrecos&>(d);
            // The dialog has to open on index 1, and from there three presses of Down reach index
            // 4, the table expected in the checks below. Enter in the list must then confirm the
            // dialog without a button.
            if (Controle<QComboBox>(t, "cboTabelaPrecos")->currentIndex() != 1)
                falhas.push_back("the dialog starts on the instalment retail");
            while (Controle<QComboBox>(t, "cboTabelaPrecos")->currentIndex() < 4)
                QTest::keyClick(Controle<QComboBox>(t, "cboTabelaPrecos"), Qt::Key_Down);
            QTest::keyClick(Controle<QComboBox>(t, "cboTabelaPrecos"), Qt::Key_Return);
            if (d.isVisible()) {
                falhas.push_back("Enter in the list confirms the table");
                d.reject();
            }
        });
        Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_T, Qt::ControlModifier);
        if (Controle<QLabel>(j, "pnlTabelaPreco")->text() != "Preço de venda atacado AV")
            falhas.push_back("the status bar names the table: " +
                             Controle<QLabel>(j, "pnlTabelaPreco")->text().toStdString());
        Lancar(*j, produto, "1");
        // From the first posted item on, the DAV is stored and its table is fixed. The second
        // Ctrl+T therefore has to end in the refusal and must not open the dialog again.
        id = Id(*j);
        // With an item the table stays.
        dialogos.ExpectExceptionBox("Não é possível selecionar uma tabela de preços se a venda estiver em andamento.");
        Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_T, Qt::ControlModifier);
        // A second item after the refusal shows that the DAV can still be worked on and that the
        // table chosen first still gives the price.
        Lancar(*j, produto, "1");
    });
    Conferir(falhas, dialogos);
    ASSERT_NE(id, 0) << "the first item saves the DAV";
    EXPECT_EQ(Texto("select cod_tabela_preco from roderad where id = :id", {{"id", id}}), "AV");
    EXPECT_EQ(Valor("select count(*) from itemspedido where pedido_id = :id", {{"id", id}}).AsInteger(), 2);
    // The highest and the lowest unit price are both compared with the wholesale price, which
    // covers the two items without reading them one by one.
    EXPECT_NEAR(Valor("select max(valorunit) from itemspedido where pedido_id = :id", {{"id", id}}).AsDouble(), atacado,
                0.0001);
    EXPECT_NEAR(Valor("select min(valorunit) from itemspedido where pedido_id = :id", {{"id", id}}).AsDouble(), atacado,
                0.0001);
}

// Ctrl+Shift+C takes the cents off the net value: at once when that is within
// the items' maximum discount; beyond it the clerk is asked, and "No" gives
// the largest discount allowed. The finalised DAV stores the discount.
TEST_F(TeclasPedidoProgramaTest, CtrlShiftCTakesTheCentsOff) {
    const std::string produto = ProdutoComCentavos(30);
    ASSERT_NE(produto, "<null>");
    const double preco = Valor("select nprecovenda from produtos where acodproduto = :p", {{"p", produto}}).AsDouble();
    // Binary fractions are not exact: 34.56 - 34 gives something close to 0.56. Multiplying by
    // 100, rounding and dividing again gives 0.56 as the amount to compare with.
    const double centavos = std::round((preco - std::floor(preco)) * 100) / 100;
    struct Caso {
        const char* nome;
        int qtdeAtacado;  // a wholesale quantity above the one sold leaves no discount to the item
        double desconto;  // the subtotal discount stored
    };
    // In the first case the cents are within what the item allows and come off at once. In the
    // second one piece is sold against a wholesale quantity of 100, nothing may be taken off, and
    // after the "No" the largest discount allowed is 0.
    const Caso casos[] = {{"within the maximum", 0, centavos}, {"beyond the maximum, answered No", 100, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Written before the program starts and for each case anew. noutros is the same in both,
        // so the wholesale quantity is what makes the two cases differ.
        Gravar("update produtos set noutros = 10, nqtdeatacado = :q where acodproduto = :p",
               {{"q", c.qtdeAtacado}, {"p", produto}});
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        std::int32_t id = 0;
        Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
            TfrmPedido* j = DAVComCliente(principal);
            if (!j) return falhas.push_back("a DAV with the demo customer");
            Lancar(*j, produto, "1");
            id = Id(*j);
            // Queued in the second case alone. In the first case a question would find no script,
            // and in the second a missing one stays in the queue, which the check of Done()
            // reports.
            if (c.qtdeAtacado)
                dialogos.ExpectQuestion("Atenção",
                                        "O desconto dado será maior do que o permitido. Deseja continuar?\r\nCaso "
                                        "contrário, será dado o maior desconto possível",
                                        ui::mrNo);
            Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
            if (std::abs(j->Editor().Totais().Painel().descontoSubtotal - c.desconto) > 0.0001)
                falhas.push_back("the subtotal discount is " +
                                 std::to_string(j->Editor().Totais().Painel().descontoSubtotal));
            if (j->findChild<QComboBox*>("cboTipoDesconto")->currentText() != "Desconto($)")
                falhas.push_back("the discount is a value");
            if (!Controle<QLineEdit>(j, "edtCodigoProduto")->hasFocus())
                falhas.push_back("the product box keeps the focus");
            dialogos
                .ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?",
                                ui::mrYes)
                .ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
            Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F8);
        });
        // Reported within the loop and not at the end of the test, so SCOPED_TRACE adds the name
        // of the case to each failure.
        for (const std::string& f : falhas) ADD_FAILURE() << f;
        EXPECT_TRUE(dialogos.Done());
        ASSERT_NE(id, 0);
        const db::NamedValues p{{"id", id}};
        EXPECT_EQ(Texto("select status from roderad where id = :id", p), "P");
        EXPECT_NEAR(Valor("select nvalordesc from roderad where id = :id", p).AsDouble(), c.desconto, 0.0001);
        // One piece is sold, so the stored net value is the price less the discount: 34,56 - 0,56
        // = 34,00 in the first case and the full price in the second.
        EXPECT_NEAR(Valor("select valorpedido from roderad where id = :id", p).AsDouble(), preco - c.desconto, 0.0001);
    }
    Gravar("update produtos set nqtdeatacado = 0 where acodproduto = :p", {{"p", produto}});
}

// Ctrl+Alt+D unlocks the unit discount of the item being keyed: refused with
// no product; for the salesperson with the supervisor's authorisation, for
// the administrator with his own right; each logged, and the item keeps the
// discount typed.
TEST_F(TeclasPedidoProgramaTest, CtrlAltDUnlocksTheUnitDiscount) {
    const std::string produto = Produtos(1).front();
    // The administrator holds the right: his entry bar opens with the unit
    // discount unlocked, so the key only moves to it and logs nothing.
    struct Caso {
        const char* usuario;
        const char* senha;
        bool autorizacao;
        const char* log;
    };
    // A null log means that no entry may be written. The percent sign in the other text is a
    // wildcard for the search, and the product code is added to it when the log is read.
    const Caso casos[] = {{"1", "1234", true, "Autorizado acesso ao desconto unit%item "},
                          {"0", "admin123", false, nullptr}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.usuario);
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        std::int32_t id = 0;
        Executar(c.usuario, c.senha, dialogos, [&](TfrmMain& principal) {
            TfrmPedido* j = DAVComCliente(principal);
            if (!j) return falhas.push_back("a DAV with the demo customer");
            // Checked before anything is pressed, since the later check that the box is enabled
            // would mean nothing if it had been open from the start.
            if (Controle<QLineEdit>(j, "edtDesconto")->isEnabled() && c.autorizacao)
                falhas.push_back("the unit discount starts locked for the salesperson");
            dialogos.ExpectExceptionBox("Informe um produto/serviço válido e tente novamente");
            // Pressed with an empty product box first: there is no item to give a discount to, so
            // the message must come before any request for authorisation. The authorisation is
            // queued after this step for that reason.
            Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
            DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), Barras(produto));
            if (c.autorizacao) dialogos.ExpectDialog("frmDlgAutorizacao", AutorizacaoAdmin());
            Tecla(Controle<QLineEdit>(j, "edtQtde"), Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
            if (!Controle<QLineEdit>(j, "edtDesconto")->isEnabled() ||
                !Controle<QLineEdit>(j, "edtDesconto")->hasFocus())
                return falhas.push_back("the unit discount is unlocked and takes the focus (focus on " + Foco() + ")");
            QTest::keyClicks(Controle<QLineEdit>(j, "edtDesconto"), "3");
            Tecla(Controle<QLineEdit>(j, "edtDesconto"), Qt::Key_Return);
            id = Id(*j);
        });
        for (const std::string& f : falhas) ADD_FAILURE() << f;
        EXPECT_TRUE(dialogos.Done());
        ASSERT_NE(id, 0) << "the item saves the DAV";
        EXPECT_NEAR(
            Valor("select desconto from itemspedido where pedido_id = :id and item_id = 1", {{"id", id}}).AsDouble(), 3,
            0.0001);
        if (c.log) {
            // The log must name both the right granted and the product it was granted for, so the
            // code is part of the search. The first two characters of the result are the type of
            // the entry.
            const std::string log = Log(std::string(c.log) + produto);
            EXPECT_EQ(log.substr(0, 2), "08") << log;
        } else {
            // The administrator uses his own right and nothing may be logged for it. The text
            // searched for has another wording than in the first case, because that case uses the
            // same product and has already left its entry.
            EXPECT_EQ(Log("com permiss%desconto unit%item " + produto), "<null>");
        }
    }
}

// Where every discount of the order goes: entering the subtotal discount
// under personalization 1 (by Tab or by a click), and the action that removes
// them under any personalization. The items are priced again at the
// instalment retail price without their unit discounts, the totals show it,
// and the finalised DAV stores it. Under another personalization entering the
// box leaves the discounts alone, and so does any way in a DAV opened
// read-only, where the action is off.
TEST_F(TeclasPedidoProgramaTest, EveryDiscountIsRemovedOnEnteringTheSubtotalDiscountUnderPersonalization1) {
    enum class Como { Tab, Clique, Acao };
    struct Caso {
        const char* nome;
        int personalizacao;
        Como como;
        bool removidos;
    };
    // Entering the box and calling the action are tried apart from each other, and the expected
    // result follows from the pair: under personalization 0 the Tab changes nothing while the
    // action still removes the discounts. The third case is read again by its position at the end
    // of the test, so the order of the rows matters.
    const Caso casos[] = {
        {"personalization 1, Tab into the subtotal discount", 1, Como::Tab, true},
        {"personalization 1, a click on the subtotal discount", 1, Como::Clique, true},
        {"another personalization, Tab into the subtotal discount", 0, Como::Tab, false},
        {"another personalization, the action", 0, Como::Acao, true},
    };
    const std::vector<std::string> produtos = Produtos(2);
    ASSERT_EQ(produtos.size(), 2u);
    // The sum of the retail prices of the two products, one piece of each, is what the order must
    // be worth without discounts. The prices come from the stored procedure and not from the
    // product table.
    double bruto = 0;
    for (const std::string& p : produtos)
        bruto += Valor("select nprecovenda from sp_get_precos_produto(:p)", {{"p", p}}).AsDouble();
    const QString valorBruto = QString::fromStdString(rtl::FormatFloat("#,##0.00", bruto));
    struct TVolta {
        ~TVolta() { Gravar("update tabparam set cod_cliente = 0"); }
    } volta;
    std::vector<std::int32_t> ids;
    // Reserving the room keeps the vector from moving its elements, because the loop holds a
    // reference to the newest id while the program runs.
    ids.reserve(std::size(casos));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Gravar("update tabparam set cod_cliente = :c", {{"c", c.personalizacao}});
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        // The entry is added before the run, so each case has its place even if the window fails
        // to open; its id is then 0. That keeps the position of the third case right.
        std::int32_t& id = ids.emplace_back(0);
        // The administrator holds the right to the unit discount.
        Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
            TfrmPedido* j = DAVComCliente(principal);
            if (!j) return falhas.push_back("a DAV with the demo customer");
            for (const std::string& p : produtos) {
                DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), Barras(p));
                Tecla(Controle<QLineEdit>(j, "edtQtde"), Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
                if (!Controle<QLineEdit>(j, "edtDesconto")->hasFocus())
                    return falhas.push_back("the unit discount takes the focus (focus on " + Foco() + ")");
                QTest::keyClicks(Controle<QLineEdit>(j, "edtDesconto"), "3");
                Tecla(Controle<QLineEdit>(j, "edtDesconto"), Qt::Key_Return);
            }
            id = Id(*j);
            auto* descontoItens = j->findChild<QLineEdit*>("edtDescontoItems");
            auto* liquido = j->findChild<QLineEdit*>("edtValorLiquido");
            auto* descontoSubtotal = j->findChild<QLineEdit*>("edtDescontoSubtotal");
            // Without two items and a visible discount there would be nothing to remove, and the
            // cases that expect a removal would pass for no reason.
            if (Grade(*j)->model()->rowCount() != 2 || descontoItens->text() == "0,00")
                return falhas.push_back("two items with their discount are posted");
            const QString descontoAntes = descontoItens->text();
            const QString liquidoAntes = liquido->text();
            switch (c.como) {
                case Como::Tab: {
                    // From the box before it in the Tab order (the delivery page's last one).
                    QWidget* antes = descontoSubtotal->previousInFocusChain();
                    // The chain of focus also holds widgets that Tab skips, so the walk goes back
                    // over those that take no Tab, are hidden or are disabled. It stops at the
                    // discount box itself if it goes all the way round.
                    while (antes != descontoSubtotal &&
                           (!(antes->focusPolicy() & Qt::TabFocus) || !antes->isVisible() || !antes->isEnabled()))
                        antes = antes->previousInFocusChain();
                    antes->setFocus(Qt::TabFocusReason);
                    // The last step is a real Tab key press and not a call of setFocus, since the
                    // way into the box is what triggers the removal.
                    Tecla(antes, Qt::Key_Tab);
                    break;
                }
                case Como::Clique:
                    apptest::ProgramaTest::Clicar(descontoSubtotal);
                    break;
                case Como::Acao: {
                    auto* acao = j->findChild<QAction*>("actCriticaDescTotal");
                    if (!acao || !acao->isEnabled()) return falhas.push_back("the action is there and enabled");
                    if (!acao->shortcut().isEmpty()) falhas.push_back("the action has no key");
                    // The action has no shortcut, so it is triggered directly. It must work
                    // without the focus entering the discount box, which is why the focus check
                    // below leaves this case out.
                    acao->trigger();
                    QApplication::processEvents();
                    break;
                }
            }
            if (c.como != Como::Acao && !descontoSubtotal->hasFocus())
                falhas.push_back("the subtotal discount takes the focus (focus on " + Foco() + ")");
            if (c.removidos) {
                if (descontoItens->text() != "0,00")
                    falhas.push_back("the item discounts show 0,00, not " + descontoItens->text().toStdString());
                // With the discounts gone, gross and net must be the same amount. Comparing both
                // with the retail sum also catches a discount that was hidden from its box but
                // still taken off the total.
                if (j->findChild<QLineEdit*>("edtValorPedido")->text() != valorBruto || liquido->text() != valorBruto)
                    falhas.push_back("gross and net show the instalment retail prices, not " +
                                     liquido->text().toStdString());
            } else if (descontoItens->text() != descontoAntes || liquido->text() != liquidoAntes) {
                falhas.push_back("the discounts stay: " + descontoItens->text().toStdString());
            }
            // Leaving the box changes nothing more; F8 finalises what the window shows.
            apptest::ProgramaTest::Clicar(Controle<QLineEdit>(j, "edtCodigoProduto"));
            dialogos
                .ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?",
                                ui::mrYes)
                .ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
            Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F8);
            if (!Controle<QMdiArea>(principal, "mdiArea")->subWindowList().isEmpty())
                falhas.push_back("finalising closes the window");
        });
        for (const std::string& f : falhas) ADD_FAILURE() << f;
        EXPECT_TRUE(dialogos.Done());
        ASSERT_NE(id, 0) << "the first item saves the DAV";
        const db::NamedValues p{{"id", id}};
        EXPECT_EQ(Texto("select status from roderad where id = :id", p), "P");
        for (int item = 1; item <= 2; ++item) {
            SCOPED_TRACE(item);
            const db::NamedValues pi{{"id", id}, {"item", item}};
            // The product is read from the stored row, so its price is compared correctly whatever
            // order the items were stored in.
            const std::string produto =
                Texto("select produto_id from itemspedido where pedido_id = :id and item_id = :item", pi);
            EXPECT_NEAR(
                Valor("select desconto from itemspedido where pedido_id = :id and item_id = :item", pi).AsDouble(),
                c.removidos ? 0 : 3, 0.0001);
            EXPECT_EQ(
                Valor("select vr_desconto from itemspedido where pedido_id = :id and item_id = :item", pi).AsDouble() >
                    0.0001,
                !c.removidos);
            // The unit price must be the retail price in the four cases, with or without the 3 %.
            // The discount stays in its own columns and is not worked into the price.
            EXPECT_NEAR(
                Valor("select valorunit from itemspedido where pedido_id = :id and item_id = :item", pi).AsDouble(),
                Valor("select nprecovenda from sp_get_precos_produto(:p)", {{"p", produto}}).AsDouble(), 0.0001);
        }
        const double valorPedido = Valor("select valorpedido from roderad where id = :id", p).AsDouble();
        if (c.removidos)
            EXPECT_NEAR(valorPedido, bruto, 0.0001);
        else
            EXPECT_LT(valorPedido, bruto - 0.0001);
    }

    // The DAV that kept its discounts, opened read-only under personalization 1.
    ASSERT_EQ(ids.size(), std::size(casos));
    // The third case ran under personalization 0 and kept its 3 %, so it is a finalised DAV that
    // still has discounts to lose.
    const std::int32_t comDescontos = ids[2];
    Gravar("update tabparam set cod_cliente = 1");
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    Executar("0", "admin123", dialogos, [&](TfrmMain& principal) {
        // The last argument asks for the read-only window, and personalization 1 was set just
        // before the start. This is the setting under which entering the box removes the discounts
        // of a DAV that can be edited, so the read-only state alone has to prevent it.
        principal.AbrirPedidoNaJanela('V', comDescontos, true);
        QApplication::processEvents();
        TfrmPedido* r = JanelaAtiva(principal);
        if (!r || r->Editor().Documento().Cabecalho().ID != comDescontos)
            return falhas.push_back("the DAV opens read-only");
        auto* acao = r->findChild<QAction*>("actCriticaDescTotal");
        if (!acao || acao->isEnabled()) falhas.push_back("the action is off in a read-only DAV");
        auto* descontoItens = r->findChild<QLineEdit*>("edtDescontoItems");
        const QString antes = descontoItens->text();
        // An amount of 0,00 could not change any more, and the comparison after the click would
        // pass without proving anything.
        if (antes == "0,00") return falhas.push_back("the DAV shows its item discounts");
        apptest::ProgramaTest::Clicar(r->findChild<QLineEdit*>("edtDescontoSubtotal"));
        if (descontoItens->text() != antes)
            falhas.push_back("entering the box keeps the discounts: " + descontoItens->text().toStdString());
        // Looks at the document as well as at the total on the screen, so a change to the items
        // that the window has not shown yet is found.
        for (const auto& l : r->Editor().Documento().LinhasItens())
            if (std::abs(l.atual.DESCONTO - 3) > 0.0001) falhas.push_back("every item keeps its 3 %");
    });
    Conferir(falhas, dialogos);
}

// Ctrl+F unlocks the payment method: the salesperson gives the supervisor's
// password; the method then chosen with the keys is stored with the next
// save, and the change is logged with the supervisor's permission.
TEST_F(TeclasPedidoProgramaTest, CtrlFUnlocksThePaymentMethod) {
    const std::string produto = Produtos(1).front();
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::int32_t id = 0;
    Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
        TfrmPedido* j = DAVComCliente(principal);
        if (!j) return falhas.push_back("a DAV with the demo customer");
        Lancar(*j, produto, "1");
        id = Id(*j);
        const std::string antes = j->Editor().Documento().Cabecalho().FORMAPGTO;
        // Refused: nothing changes.
        // The prompt says what the password grants.
        dialogos.ExpectPasswordFor("Alterar a forma de pagamento", std::string("ADMINISTRADOR"), {});
        // The empty list of passwords lets the prompt end without a right one, and this message
        // has to follow. The focus must not go to the payment list after that, since taking the
        // focus is how the window shows that the list is unlocked.
        dialogos.ExpectExceptionBox("Alteração de forma de pagamento não permitida.");
        Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F, Qt::ControlModifier);
        if (Controle<QComboBox>(j, "cboFormasPgto")->hasFocus())
            falhas.push_back("a refused password leaves the list alone");
        // Given: the list takes the focus; Down picks PIX, Tab leaves it.
        dialogos.ExpectPassword(std::string("ADMINISTRADOR"), {"admin123"});
        Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F, Qt::ControlModifier);
        if (!Controle<QComboBox>(j, "cboFormasPgto")->isEnabled() ||
            !Controle<QComboBox>(j, "cboFormasPgto")->hasFocus())
            return falhas.push_back("Ctrl+F unlocks the list and gives it the focus (focus on " + Foco() + ")");
        const int pix = Controle<QComboBox>(j, "cboFormasPgto")->findText("06", Qt::MatchStartsWith);
        if (pix < 0) return falhas.push_back("PIX is offered");
        // Alt+Down opens the list; the arrows walk it and Enter chooses, which
        // the salesperson confirms with the supervisor's password.
        QTest::keyClick(Controle<QComboBox>(j, "cboFormasPgto"), Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView* vista = Controle<QComboBox>(j, "cboFormasPgto")->view();
        if (!vista->isVisible()) return falhas.push_back("Alt+Down opens the list");
        // The direction is worked out again before each press, so it does not matter whether the
        // method stands above or below the current row. The limit of 20 ends the loop if the row
        // is not reached.
        for (int k = 0; k < 20 && vista->currentIndex().row() != pix; ++k)
            QTest::keyClick(vista, vista->currentIndex().row() < pix ? Qt::Key_Down : Qt::Key_Up);
        // Queued after walking the list and before Enter. Moving through the rows must ask
        // nothing; the choice itself is what needs the password.
        dialogos.ExpectPassword(std::string("ADMINISTRADOR"), {"admin123"});
        QTest::keyClick(vista, Qt::Key_Return);
        QApplication::processEvents();
        // The offscreen platform does not give the activation back when the list closes.
        QApplication::setActiveWindow(&principal);
        Controle<QComboBox>(j, "cboFormasPgto")->setFocus(Qt::ActiveWindowFocusReason);
        Tecla(Controle<QComboBox>(j, "cboFormasPgto"), Qt::Key_Tab);
        if (j->Editor().Documento().Cabecalho().FORMAPGTO != "06")
            falhas.push_back("the method chosen is the order's, not " + j->Editor().Documento().Cabecalho().FORMAPGTO);
        // The change could not be seen if the DAV had started on this method, so such a start
        // counts as a failure of the test's own conditions.
        if (antes == "06") falhas.push_back("the DAV started on another method");
        // The next item saves it.
        Tecla(nullptr, Qt::Key_F7);
        if (!Controle<QLineEdit>(j, "edtCodigoProduto")->hasFocus())
            falhas.push_back("F7 goes to the product box (focus on " + Foco() + ")");
        Lancar(*j, produto, "1");
        if (Grade(*j)->model()->rowCount() != 2)
            falhas.push_back("the second item is posted (focus on " + Foco() + ", code " +
                             Controle<QLineEdit>(j, "edtCodigoProduto")->text().toStdString() + ")");
    });
    Conferir(falhas, dialogos);
    ASSERT_NE(id, 0);
    EXPECT_EQ(Texto("select formapgto from roderad where id = :id", {{"id", id}}), "06");
    EXPECT_EQ(Valor("select count(*) from itemspedido where pedido_id = :id", {{"id", id}}).AsInteger(), 2);
    // Two entries are expected: one for the permission, with the supervisor's name, and one for
    // the change itself. Log looks for each by its text, so they may have been written in either
    // order.
    const std::string permissao = Log("para altera%da forma de pagamento autorizado por: (ADMINISTRADOR)");
    EXPECT_EQ(permissao.substr(0, 2), "02") << permissao;
    const std::string alterada = Log("Forma de pagamento alterada de ");
    EXPECT_EQ(alterada.substr(0, 2), "02") << alterada;
}

// One change of the payment method is one authorisation, whichever way the
// method is chosen (a click in the open list, Alt+Down and Enter, the arrows
// of the closed box) and however the list is left afterwards (Tab, a click on
// another box, or the window sending the focus to the customer code, as a
// consumer's cash method does); going through the list again asks nothing,
// and the next save stores the method.
TEST_F(TeclasPedidoProgramaTest, OneChangeOfThePaymentMethodIsOneAuthorisation) {
    enum class Escolha { Clique, AltBaixoEnter, Setas };
    enum class Saida { Tab, Clique };
    struct Caso {
        const char* nome;
        Escolha escolha;
        Saida saida;
        bool consumidor;  // a DAV without customer: PIX sends the focus to the customer code
    };
    const Caso casos[] = {
        {"a click in the open list, then Tab", Escolha::Clique, Saida::Tab, false},
        {"a click in the open list, then a click on the product box", Escolha::Clique, Saida::Clique, false},
        {"Alt+Down and Enter, then Tab", Escolha::AltBaixoEnter, Saida::Tab, false},
        {"Alt+Down and Enter, then a click on the product box", Escolha::AltBaixoEnter, Saida::Clique, false},
        {"the arrows, then Tab", Escolha::Setas, Saida::Tab, false},
        {"the arrows, then a click on the product box", Escolha::Setas, Saida::Clique, false},
        {"a consumer's DAV, a click in the open list", Escolha::Clique, Saida::Tab, true},
        {"a consumer's DAV, Alt+Down and Enter", Escolha::AltBaixoEnter, Saida::Tab, true},
        {"a consumer's DAV, the arrows, then Tab", Escolha::Setas, Saida::Tab, true},
    };
    const std::string produto = Produtos(1).front();
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::vector<std::pair<std::string, std::int32_t>> pedidos;
    // Counts the prompts shown so far whose record begins with "password prompt"; rfind with
    // position 0 matches just the start of the text. Counting is needed because a queue that is
    // used up does not show which step asked.
    const auto senhas = [&dialogos] {
        int n = 0;
        for (const std::string& visto : dialogos.Service().shown) n += visto.rfind("password prompt", 0) == 0;
        return n;
    };
    Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
        for (const Caso& c : casos) {
            const auto falha = [&](const std::string& f) { falhas.push_back(std::string(c.nome) + ": " + f); };
            // A consumer's DAV takes no item: its method is checked in the window.
            TfrmPedido* j = c.consumidor ? NovoDAV(principal) : DAVComCliente(principal);
            if (!j) return falha("a DAV");
            if (!c.consumidor) {
                Lancar(*j, produto, "1");
                // Just the DAVs with a customer are kept for the checks on the database. The name
                // is stored with the id so that a failure after the run can still say which case
                // it belongs to.
                pedidos.emplace_back(c.nome, Id(*j));
            }
            QComboBox* lista = Controle<QComboBox>(j, "cboFormasPgto");
            const int pix = lista->findText("06", Qt::MatchStartsWith);
            if (pix < 0 || lista->currentIndex() == pix) return falha("PIX is offered and not yet chosen");
            // The queue and the record of prompts run on through the nine cases, so each case
            // counts from where it began.
            const int antes = senhas();
            // The salesperson confirms the change with the supervisor's password, once.
            dialogos.ExpectPassword(std::string("ADMINISTRADOR"), {"admin123"});
            if (c.escolha == Escolha::Setas) {
                lista->setFocus(Qt::TabFocusReason);
                for (int k = 0; k < 20 && lista->currentIndex() != pix; ++k)
                    Tecla(lista, lista->currentIndex() < pix ? Qt::Key_Down : Qt::Key_Up);
                // Each arrow changes the method of the closed box at once. Asking at every step
                // would bring up a prompt for methods the clerk merely passes, so the password has
                // to wait until the box is left.
                if (senhas() != antes) falha("the arrows ask nothing while the list is still in use");
            } else {
                if (c.escolha == Escolha::Clique) {
                    // The list opens on the press; the click goes to its row.
                    QTest::mousePress(lista, Qt::LeftButton);
                } else {
                    lista->setFocus(Qt::TabFocusReason);
                    QTest::keyClick(lista, Qt::Key_Down, Qt::AltModifier);
                }
                QApplication::processEvents();
                QAbstractItemView* vista = lista->view();
                if (!vista->isVisible()) return falha("the list opens");
                if (c.escolha == Escolha::Clique) {
                    const QPoint ponto = vista->visualRect(vista->model()->index(pix, 0)).center();
                    QTest::mouseMove(vista->viewport(), ponto);
                    vista->setCurrentIndex(vista->model()->index(pix, 0));  // the row under the pointer
                    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, ponto);
                } else {
                    for (int k = 0; k < 20 && vista->currentIndex().row() != pix; ++k)
                        QTest::keyClick(vista, vista->currentIndex().row() < pix ? Qt::Key_Down : Qt::Key_Up);
                    QTest::keyClick(vista, Qt::Key_Return);
                }
                QApplication::processEvents();
                // As on a desktop, the window is active again once its list has closed.
                QApplication::setActiveWindow(&principal);
                QApplication::processEvents();
                // With the list open, the click or the Enter is the final choice, so here the
                // prompt comes at once and not on leaving, as it does with the arrows.
                if (senhas() != antes + 1) falha("the choice asks for the password");
            }
            // In these cases the window has already moved the focus to the customer code, so the
            // list is left without a key or click. The arrows raise this case's password on
            // leaving and therefore go through the Tab below.
            if (c.consumidor && c.escolha != Escolha::Setas) {
                if (!Controle<QLineEdit>(j, "dbeCliente")->hasFocus())
                    falha("the customer code takes the focus (focus on " + Foco() + ")");
            } else if (c.saida == Saida::Tab) {
                Tecla(lista, Qt::Key_Tab);
            } else {
                apptest::ProgramaTest::Clicar(Controle<QLineEdit>(j, "edtCodigoProduto"));
            }
            if (lista->hasFocus()) falha("the list is left");
            if (j->Editor().Documento().Cabecalho().FORMAPGTO != "06")
                falha("the order takes the method chosen, not " + j->Editor().Documento().Cabecalho().FORMAPGTO);
            // Through the list again, changing nothing: nothing is asked.
            lista->setFocus(Qt::TabFocusReason);
            Tecla(lista, Qt::Key_Tab);
            // The count covers the choice, the leaving and the second pass through the list. With
            // the change asked for once, the difference is 1; a value of 2 would mean that
            // leaving, or entering again, asked a second time.
            if (const int n = senhas() - antes; n != 1)
                falha("one change, one password prompt, not " + std::to_string(n));
            if (c.consumidor) continue;
            // The next item saves the order.
            Tecla(nullptr, Qt::Key_F7);
            Lancar(*j, produto, "1");
            if (Grade(*j)->model()->rowCount() != 2) falha("the second item is posted (focus on " + Foco() + ")");
        }
    });
    Conferir(falhas, dialogos);
    // Of the nine cases three are consumer DAVs, which store nothing to compare, so six are left.
    // Fewer means that the run stopped early, because a failed condition leaves the function and
    // not just the case.
    ASSERT_EQ(pedidos.size(), 6u);
    for (const auto& [nome, id] : pedidos) {
        SCOPED_TRACE(nome);
        ASSERT_NE(id, 0);
        EXPECT_EQ(Texto("select formapgto from roderad where id = :id", {{"id", id}}), "06");
        EXPECT_EQ(Valor("select count(*) from itemspedido where pedido_id = :id", {{"id", id}}).AsInteger(), 2);
    }
}

// With the company's rule to redo the negotiation when the payment method of
// an order with item discounts changes, leaving the list asks whether to redo
// the prices and discounts: Sim redoes them for the new method; Não keeps
// them with the supervisor's password, and without it either gives up the
// change or redoes them; Cancelar keeps the method. The next save stores it.
TEST_F(TeclasPedidoProgramaTest, ChangingThePaymentMethodRedoesTheNegotiationWhenAsked) {
    struct Caso {
        const char* nome;
        int resposta;                 // to "Deseja refazer toda a negociação de preço e desconto?"
        std::optional<bool> senha;    // the supervisor's password given (after Não)
        std::optional<int> desistir;  // to "Deseja desistir da alteração da forma de pagamento?"
        const char* erro;             // the error shown ("" when none)
        bool trocada;                 // the order ends with the new method
        bool refeita;                 // the discount is redone for the new method's limit
    };
    // Each row is one path through the questions. An empty optional means that the prompt must not
    // come, which is not the same as false, where it comes and no password is given. In the last
    // row both the password and the way out are refused, so the method changes and the discount is
    // redone.
    const Caso casos[] = {
        {"Sim redoes the negotiation", ui::mrYes, {}, {}, "", true, true},
        {"Não with the supervisor's password keeps it", ui::mrNo, true, {}, "", true, false},
        {"Cancelar keeps the method", ui::mrCancel, {}, {}, "Alteração de forma de pagamento cancelada.", false, false},
        {"Não refused, then giving the change up", ui::mrNo, false, ui::mrYes,
         "Alteração de forma de pagamento cancelada.", false, false},
        {"Não refused, keeping the change", ui::mrNo, false, ui::mrNo,
         "Negociação anterior não autorizada! Os preço e descontos foram redefinidos.", true, true},
    };
    const std::string produto = Produtos(1).front();
    // The new method allows at most 1 % of discount.
    Gravar("update tabparam set recalcdescaomudarformapgto_ped = 'T'");
    // The item gets 3 %, three times what the new method allows, so keeping and redoing the
    // negotiation give different results.
    Gravar("update formas_pgto set ndesconto_max = 1 where codigo = '06'");
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    std::vector<std::pair<const Caso*, std::int32_t>> pedidos;
    std::string metodoInicial;
    // The salesperson gets the unit discount and the change of method
    // authorised by the supervisor.
    Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
        for (const Caso& c : casos) {
            const auto falha = [&](const std::string& f) { falhas.push_back(std::string(c.nome) + ": " + f); };
            TfrmPedido* j = DAVComCliente(principal);
            if (!j) return falha("a DAV with the demo customer");
            DigitarETab(Controle<QLineEdit>(j, "edtCodigoProduto"), Barras(produto));
            dialogos.ExpectDialog("frmDlgAutorizacao", AutorizacaoAdmin());
            Tecla(Controle<QLineEdit>(j, "edtQtde"), Qt::Key_D, Qt::ControlModifier | Qt::AltModifier);
            if (!Controle<QLineEdit>(j, "edtDesconto")->hasFocus())
                return falha("the unit discount takes the focus (focus on " + Foco() + ")");
            QTest::keyClicks(Controle<QLineEdit>(j, "edtDesconto"), "3");
            Tecla(Controle<QLineEdit>(j, "edtDesconto"), Qt::Key_Return);
            // Holds a pointer to the row of the table, which lives as long as the test, so the
            // checks after the run know what each DAV should have become.
            pedidos.emplace_back(&c, Id(*j));
            metodoInicial = j->Editor().Documento().Cabecalho().FORMAPGTO;
            QComboBox* lista = Controle<QComboBox>(j, "cboFormasPgto");
            const int pix = lista->findText("06", Qt::MatchStartsWith);
            if (pix < 0 || lista->currentIndex() == pix) return falha("PIX is offered and not yet chosen");
            lista->setFocus(Qt::TabFocusReason);
            for (int k = 0; k < 20 && lista->currentIndex() != pix; ++k)
                Tecla(lista, lista->currentIndex() < pix ? Qt::Key_Down : Qt::Key_Up);
            dialogos.ExpectPassword(std::string("ADMINISTRADOR"), {"admin123"});
            dialogos.ExpectQuestion("Mudar forma de pagamento", "Deseja refazer toda a negociação de preço e desconto?",
                                    c.resposta);
            // The outer test asks whether the prompt is expected at all, the inner value whether
            // it is answered with a password. With Não and false the prompt gets an empty list,
            // which counts as a refusal and leads to the question about giving up.
            if (c.senha)
                dialogos.ExpectPasswordFor(
                    "Manter a negociação de preço e desconto na nova forma de pagamento", std::string("ADMINISTRADOR"),
                    *c.senha ? std::vector<std::string>{"admin123"} : std::vector<std::string>{});
            if (c.desistir)
                dialogos.ExpectQuestion("Mudar forma de pagamento",
                                        "Deseja desistir da alteração da forma de pagamento?", *c.desistir);
            // An empty text means no message; the test looks at its first character. The prompts
            // are queued in the order in which the window raises them, with the message at the
            // end.
            if (*c.erro) dialogos.ExpectExceptionBox(c.erro);
            // The click is what sets off the whole chain of prompts, since the arrows before it
            // changed the method without asking anything.
            apptest::ProgramaTest::Clicar(Controle<QLineEdit>(j, "edtCodigoProduto"));
            // A refusal keeps the focus in the list; leaving it again asks nothing more.
            if (lista->hasFocus()) apptest::ProgramaTest::Clicar(Controle<QLineEdit>(j, "edtCodigoProduto"));
            if (lista->hasFocus()) falha("the list is left");
            const std::string metodo = j->Editor().Documento().Cabecalho().FORMAPGTO;
            if ((metodo == "06") != c.trocada) falha("the order's method is " + metodo);
            // The first two characters of the entry are the code of the method. After a change
            // that was given up, the list has to go back with the order and must not stay on the
            // method the clerk had picked.
            if (lista->currentText().left(2).toStdString() != metodo)
                falha("the list shows the order's method, not " + lista->currentText().toStdString());
            // Finalised with F8, it is stored as it stands.
            dialogos
                .ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?",
                                ui::mrYes)
                .ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
            Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F8);
            if (!Controle<QMdiArea>(principal, "mdiArea")->subWindowList().isEmpty())
                falha("finalising closes the window");
        }
    });
    // The two settings are put back before any of the assertions below can end the test, as they
    // would otherwise act on the tests that follow.
    Gravar("update formas_pgto set ndesconto_max = 0 where codigo = '06'");
    Gravar("update tabparam set recalcdescaomudarformapgto_ped = 'F'");
    Conferir(falhas, dialogos);
    ASSERT_EQ(pedidos.size(), std::size(casos));
    for (const auto& [c, id] : pedidos) {
        SCOPED_TRACE(c->nome);
        ASSERT_NE(id, 0);
        // Status and method are read as one text: "P06" when the change stood, or "P" with the
        // method the DAV had started on when it was given up.
        EXPECT_EQ(Texto("select status || formapgto from roderad where id = :id", {{"id", id}}),
                  "P" + (c->trocada ? std::string("06") : metodoInicial));
        const double desconto =
            Valor("select desconto from itemspedido where pedido_id = :id and item_id = 1", {{"id", id}}).AsDouble();
        // A redone discount has to be smaller than the 3 % typed but not gone. The bounds leave
        // the exact figure open, while a negotiation that was kept must still give 3.
        if (c->refeita) {
            EXPECT_GT(desconto, 0.0001);
            EXPECT_LT(desconto, 3 - 0.0001);
        } else {
            EXPECT_NEAR(desconto, 3, 0.0001);
        }
    }
}

// The program started with "Troca" takes the exchange credit an order used
// when it is finalised: the clerk confirms, and the customer's open exchanges
// whose entries made up the credit are written off with the order; a Não, or
// the program started without the argument, leaves them open. Another
// customer's exchange and an exchange without entries stay open in every case.
TEST_F(TeclasPedidoProgramaTest, FinalisingInExchangeModeWritesTheExchangeCreditOff) {
    struct Caso {
        const char* nome;
        std::vector<std::string> argumentos;
        std::optional<int> resposta;  // to "Deseja baixar o crédito da troca?"; none: not asked
        const char* status;           // of the customer's exchange after the finalisation
    };
    // The last row gives the argument in lower case and expects no question, so the program has to
    // tell capitals apart when it reads the argument. Without a question the exchange must stay
    // open, just as after a refusal.
    const Caso casos[] = {
        {"exchange mode, confirmed", {"Troca"}, ui::mrYes, "B"},
        {"exchange mode, refused", {"Troca"}, ui::mrNo, "A"},
        {"without the argument", {}, {}, "A"},
        {"another argument", {"troca"}, {}, "A"},
    };
    const std::string produto = Produtos(1).front();
    const std::int32_t cliente = Cliente();
    const std::int32_t outro =
        Valor("select first 1 acodcliente from cliente where acodcliente <> :c order by 1", {{"c", cliente}})
            .AsInteger();
    // Each case takes three new ids, 9101 to 9103 in the first and 9104 to 9106 in the second, so
    // the rows of one case cannot be mistaken for those of another.
    int troca = 9100;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The customer's exchange with an entry and a return, one without
        // entries, and another customer's.
        const int minha = ++troca, semEntrada = ++troca, alheia = ++troca;
        for (const auto& [id, dono] : {std::pair{minha, cliente}, {semEntrada, cliente}, {alheia, outro}})
            Gravar("insert into trocas (id, cliente_id, data, status) values (:id, :c, current_timestamp, 'A')",
                   {{"id", id}, {"c", dono}});
        // The entry of two pieces at 10 makes 20, the same amount of credit that the order is
        // given further down. The item ids are the id of the exchange times ten, with one more for
        // a second item: 91010 and 91011 for exchange 9101, 91020 for the next.
        Gravar(
            "insert into trocas_items (id, troca_id, produto_id, tipo, quant, preco) values (:i, :t, :p, 'E', 2, 10)",
            {{"i", minha * 10}, {"t", minha}, {"p", produto}});
        Gravar("insert into trocas_items (id, troca_id, produto_id, tipo, quant, preco) values (:i, :t, :p, 'S', 1, 5)",
               {{"i", minha * 10 + 1}, {"t", minha}, {"p", produto}});
        Gravar("insert into trocas_items (id, troca_id, produto_id, tipo, quant, preco) values (:i, :t, :p, 'S', 1, 5)",
               {{"i", semEntrada * 10}, {"t", semEntrada}, {"p", produto}});
        Gravar("insert into trocas_items (id, troca_id, produto_id, tipo, quant, preco) values (:i, :t, :p, 'E', 1, 7)",
               {{"i", alheia * 10}, {"t", alheia}, {"p", produto}});

        // Set before Executar and in each case, also with an empty list, so that the argument of
        // the case before does not stay in force.
        ArgumentosDoPrograma(c.argumentos);
        ui::test::ScriptedDialogs dialogos;
        std::vector<std::string> falhas;
        std::int32_t id = 0;
        Executar("1", "1234", dialogos, [&](TfrmMain& principal) {
            TfrmPedido* j = DAVComCliente(principal);
            if (!j) return falhas.push_back("a DAV with the demo customer");
            Lancar(*j, produto, "1");
            id = Id(*j);
            if (id == 0) return falhas.push_back("the item saves the DAV");
            // The order uses 20,00 of exchange credit.
            j->Encerrar();
            QApplication::processEvents();
            // The DAV is closed first and opened again afterwards, because the credit is written
            // straight into its row. A window that was already open would still hold the header as
            // it was loaded before.
            Gravar("update roderad set nvalorcredito = 20 where id = :id", {{"id", id}});
            principal.AbrirPedidoNaJanela('V', id, false);
            QApplication::processEvents();
            j = JanelaAtiva(principal);
            if (!j || Id(*j) != id) return falhas.push_back("the DAV opens again");
            dialogos.ExpectQuestion("Finalizar Pedido", "Confirma o fechamento da janela de lançamento de pedido?",
                                    ui::mrYes);
            // The question about the credit comes between the confirmation and the message with
            // the number, so it is queued between them, and just for the cases that expect it.
            if (c.resposta) dialogos.ExpectQuestion("Efetuar Troca", "Deseja baixar o crédito da troca?", *c.resposta);
            dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Finalizar Pedido", "anote o Nº do Pedido");
            Controle<QLineEdit>(j, "edtCodigoProduto")->setFocus();
            // Finalising may destroy the window, and j would then point at nothing. The QPointer
            // becomes null in that case, so the check after the key press can be made either way.
            const QPointer<TfrmPedido> aberta(j);
            Tecla(Controle<QLineEdit>(j, "edtCodigoProduto"), Qt::Key_F8);
            if (aberta && aberta->isVisible()) falhas.push_back("finalising closes the window");
        });
        for (const std::string& f : falhas) ADD_FAILURE() << f;
        EXPECT_TRUE(dialogos.Done());
        ASSERT_NE(id, 0);
        EXPECT_EQ(Texto("select status from roderad where id = :id", {{"id", id}}), "P");
        const auto status = [](int t) { return Texto("select status from trocas where id = :id", {{"id", t}}); };
        // Only this exchange may change, and just in the confirmed case. The other two stand for
        // the limits of the write-off: one belongs to the same customer but has a return and no
        // entry, the other has an entry but belongs to someone else.
        EXPECT_EQ(status(minha), c.status);
        EXPECT_EQ(status(semEntrada), "A");
        EXPECT_EQ(status(alheia), "A");
        // Every exchange of the customer is open again for the next case.
        Gravar("update trocas set status = 'X' where id in (:a, :b, :c)",
               {{"a", minha}, {"b", semEntrada}, {"c", alheia}});
    }
}

}  // namespace
