// The program's other windows as store staff use them, through the real
// program on a demo database: look-ups by number find the current company's
// order (a second company holds the same numbers) and a picked row stays the
// one acted on; window actions never re-enter a box's exit check; what is
// typed in the order header is stored and shown again; a customer with orders
// is kept; the customer situation opens from the search.
#include "JanelasProgramaBase.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QLayout>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <memory>

#include "forms/fmCadClientes.h"
#include "forms/fmDlgPesquisaCliente.h"
#include "report/QuickRep.h"
#include "report/Render.h"
#include "roderad/janela/fmDlgAprovarOrcamento.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/principal/fmCancPedido.h"
#include "roderad/principal/fmDlgGetNumPedido.h"
#include "roderad/principal/fmDlgLancHistPed.h"
#include "roderad/principal/fmListaRoderad.h"
#include "roderad/principal/uJanelasPedido.h"
#include "roderad/principal/uMenuPrincipal.h"
#include "rtl/StrUtils.h"

#include <QComboBox>
#include "support/ui/Controle.h"

using ui::test::Controle;

namespace janelas_teste {
namespace {

using E = roderad::TEntradaMenu;

// Plays whole scenarios through the main menu: approving quotes, reversing orders, writing
// history, entering orders and keeping customers. A test usually prepares its rows by SQL, queues
// the expected dialogs, lets Rodar start the program and run the callback, and reads the database
// once Rodar has returned. What was seen in a window leaves the callback in local variables. Tests
// about two companies first copy an order to the other one, so that a number alone fits two orders
// and a look-up that ignores the company shows up.
class JanelasProgramaTest : public ProgramaJanelasTest {};

// Two companies hold a quote with the same number: the row picked in the list
// is approved, and a typed number is the current company's quote, approved by
// the first click on "Aprovar".
TEST_F(JanelasProgramaTest, QuoteApprovalActsOnThePickedRowAndTheCompanysNumber) {
    const std::int32_t orc = PedidoDemo("O", "A");
    ASSERT_NE(orc, 0);
    const std::int32_t numero = Numero(orc);
    // The copy has to exist before the program starts, so that the list and the number look-up
    // both meet two quotes with one number.
    const std::int32_t outro = CopiarParaOutraEmpresa(orc, "CLIENTE DA OUTRA EMPRESA");
    // Trimmed because it is compared exactly with the text of the dialog's name box.
    const std::string nome =
        rtl::Trim(Valor("select nomecliente from roderad where id = :id", {{"id", orc}}).AsString());
    // A second quote of the company to open the dialog from.
    const std::int32_t outroOrc =
        Valor(
            "select first 1 id from roderad where tipo = 'O' and status in ('A', 'P') and acodempresa = '01' and "
            "id <> :id order by id",
            {{"id", orc}})
            .AsInteger();
    // The dialog opens with the picked row's quote. Starting from a different one is what shows
    // that the typed number, not the row, decides what is approved.
    ASSERT_NE(outroOrc, 0);

    ui::test::ScriptedDialogs dialogos;
    std::string nomePelaLinha, nomeDigitado;
    Rodar(dialogos, "0", "admin123", [&](roderad::TfrmMain& principal) {
        // The row picked in the list.
        dialogos.ExpectDialog("frmListaRoderad", [&](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            ASSERT_TRUE(EscolherLinha(lista, orc));
            // The copy has the same number as the picked quote, so the rows are told apart by id.
            for (const roderad::TLinhaLista& l : lista.Linhas()) EXPECT_NE(l.id, outro) << "another company's quote";
            dialogos.ExpectDialog("frmDlgAprovarOrcamento", [&](QDialog& a) {
                auto& aprovar = static_cast<roderad::TfrmDlgAprovarOrcamento&>(a);
                // Read while the dialog is still open; it is closed without approving, which
                // leaves the quote open for the second half of the test.
                nomePelaLinha = Controle<QLineEdit>(aprovar, "edtNomeCliente")->text().toStdString();
                Capturar(a, "TfrmDlgAprovarOrcamento");
                a.reject();
            });
            AcaoDoMenu(lista, QString::fromUtf8("Aprovar orçamento"))->trigger();
            d.reject();
        });
        principal.Acao(E::AbrirOrcamento)->trigger();

        // A typed number, approved by one click.
        dialogos.ExpectDialog("frmListaRoderad", [&](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            ASSERT_TRUE(EscolherLinha(lista, outroOrc));
            dialogos.ExpectDialog("frmDlgAprovarOrcamento", [&](QDialog& a) {
                auto& aprovar = static_cast<roderad::TfrmDlgAprovarOrcamento&>(a);
                Controle<QLineEdit>(aprovar, "edtNumOrcamento")->setFocus();
                // The box may already hold the picked row's number; selecting it makes the typed
                // digits replace it.
                Controle<QLineEdit>(aprovar, "edtNumOrcamento")->selectAll();
                QTest::keyClicks(Controle<QLineEdit>(aprovar, "edtNumOrcamento"), QString::number(numero));
                dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Aprovar orçamento",
                                                 "Pedido gerado com sucesso sob No.: ");
                // The number has just been typed and its box has not been left by the test, so the
                // button may not wait for that before it is enabled.
                EXPECT_TRUE(Controle<QPushButton>(aprovar, "btnAprovar")->isEnabled())
                    << "a typed number may be approved";
                // The success message queued above opens during this click. One click has to look
                // up the typed number and approve its quote.
                QTest::mouseClick(Controle<QPushButton>(aprovar, "btnAprovar"), Qt::LeftButton);
                // Read after the approval, when the dialog has emptied its boxes; the expected
                // value is therefore an empty text, not the customer's name.
                nomeDigitado = Controle<QLineEdit>(aprovar, "edtNomeCliente")->text().toStdString();

                a.reject();
            });
            AcaoDoMenu(lista, QString::fromUtf8("Aprovar orçamento"))->trigger();
            d.reject();
        });
        principal.Acao(E::AbrirOrcamento)->trigger();
    });
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(nomePelaLinha, nome);
    EXPECT_EQ(nomeDigitado, "") << "the dialog cleared after the approval";
    EXPECT_EQ(Status(orc), "D") << "the company's quote with the typed number is approved";
    EXPECT_EQ(Status(outro), "A") << "the other company's quote stays";
    EXPECT_EQ(Status(outroOrc), Valor("select status from roderad where id = :id", {{"id", outroOrc}}).AsString());
    // The orders made from a quote point back to it by pedido_id_orig. Exactly one shows that the
    // quote was approved once, as a second approval would make it 2, and the copy must have none.
    EXPECT_EQ(Valor("select count(*) from roderad where pedido_id_orig = :id", {{"id", orc}}).AsInteger(), 1);
    EXPECT_EQ(Valor("select count(*) from roderad where pedido_id_orig = :id", {{"id", outro}}).AsInteger(), 0);
}

// The lists' context menu offers a row action exactly when its button does
// ("Estornar" only on a cancelled order, "Editar" only where the row may be
// edited, "Aprovar orçamento" only on a quote still to approve), and a quote
// approved from the menu shows approved in the list with no new search.
TEST_F(JanelasProgramaTest, TheListMenuOffersWhatItsButtonsOfferAndShowsAnApproval) {
    // The list to open, and the type and status that choose the order to pick in it.
    struct TCaso {
        E lista;
        const char* tipo;
        const char* status;
        std::int32_t id = 0;  // the demo's first order of the type and status (0: none)
    };
    std::vector<TCaso> casos = {
        {E::AbrirDAV, "V", "A"}, {E::AbrirDAV, "V", "P"}, {E::AbrirDAV, "V", "C"}, {E::AbrirDAV, "V", "B"},
        {E::AbrirPV, "P", "P"},  {E::AbrirPV, "P", "C"},  {E::AbrirPV, "P", "A"},
    };
    for (TCaso& c : casos) {
        // min() over no rows still returns one row holding null, hence the IsNull test, and such a
        // case gets id 0. The coalesce keeps rows whose lfaturado is null: a bare comparison with
        // null is not true in SQL and would drop them.
        const rtl::Variant v = Valor(
            "select min(id) from roderad where tipo = :tipo and status = :status and acodempresa = '01' and "
            "coalesce(lfaturado, 'F') <> 'T'",
            {{"tipo", c.tipo}, {"status", c.status}});
        c.id = v.IsNull() ? 0 : v.AsInteger();
    }
    // Each menu entry beside the button it has to agree with, both found by object name.
    const std::vector<std::pair<const char*, const char*>> pares = {{"mnuVisualizar", "btnOk"},
                                                                    {"mnuEditar", "btnEditar"},
                                                                    {"mnuEstornar", "btnEstornar"},
                                                                    {"mnuCancelar", "btnCancelar"},
                                                                    {"mnuEnviarRendiva", "btnEnviarRendiva"}};
    // Mismatches are collected and reported together at the end, so that the first one does not
    // hide the rest and the open dialogs are still closed in order.
    std::vector<std::string> falhas;
    int vistos = 0;
    const std::int32_t orc = PedidoDemo("O", "A");
    ui::test::ScriptedDialogs dialogos;
    Rodar(dialogos, "0", "admin123", [&](roderad::TfrmMain& principal) {
        for (const TCaso& caso : casos) {
            const std::int32_t id = caso.id;
            // The demo data may lack an order of this type and status. The case is passed over,
            // and the count of rows seen guards against too many such gaps.
            if (id == 0) continue;
            const std::string nome = std::string(caso.tipo) + "/" + caso.status;
            dialogos.ExpectDialog("frmListaRoderad", [&](QDialog& d) {
                auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
                if (!EscolherLinha(lista, id)) {
                    falhas.push_back(nome + ": the order is listed");
                    // The list is closed on this early way out as well, so that the menu action
                    // that opened it can return.
                    return d.reject();
                }
                ++vistos;
                for (const auto& [menu, botao] : pares) {
                    // findChild gives null for an unknown name, which lets a missing entry or
                    // button become one more recorded failure while the other pairs are still
                    // compared.
                    auto* acao = lista.findChild<QAction*>(menu);
                    auto* b = lista.findChild<QPushButton*>(botao);
                    if (!acao || !b) {
                        falhas.push_back(nome + ": " + menu + " and " + botao + " are there");
                        continue;
                    }
                    // Offered: shown and enabled (a hidden entry or button offers nothing).
                    const bool menuOferece = acao->isVisible() && acao->isEnabled();
                    // isVisibleTo asks whether the button would show once the list itself does, so
                    // a button hidden on its own counts as not offered.
                    const bool botaoOferece = b->isVisibleTo(&lista) && b->isEnabled();
                    // Agreement is all that counts: both offered or both not offered passes. A
                    // usable mnuEstornar beside a grey btnEstornar on a cancelled DAV gives "V/C:
                    // mnuEstornar offered while btnEstornar is not".
                    if (menuOferece != botaoOferece)
                        falhas.push_back(nome + ": " + menu + (menuOferece ? " offered" : " not offered") + " while " +
                                         botao + (botaoOferece ? " is" : " is not"));
                }
                d.reject();
            });
            principal.Acao(caso.lista)->trigger();
            QApplication::processEvents();
            if (!dialogos.Done()) {
                falhas.push_back(nome + ": the list opens (" + rtl::JoinStrings(dialogos.Shown(), " | ") + ")");
                // The unused expectation is removed; left in the queue, it would answer the next
                // case's list with this case's order.
                dialogos.Service().script.clear();
            }
        }

        // A quote approved from the menu.
        if (orc == 0) return falhas.push_back("the demo has an open quote");
        dialogos.ExpectDialog("frmListaRoderad", [&](QDialog& d) {
            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
            if (!EscolherLinha(lista, orc)) {
                falhas.push_back("the quote is listed");
                return d.reject();
            }
            QAction* aprovar = lista.findChild<QAction*>("mnuAprovarOrcamento");
            if (!aprovar || !aprovar->isEnabled()) {
                falhas.push_back("\"Aprovar orçamento\" is offered on a quote to approve");
                return d.reject();
            }
            // Nothing is typed in this dialog: the quote to approve comes from the row the menu
            // was opened on.
            dialogos.ExpectDialog("frmDlgAprovarOrcamento", [&](QDialog& a) {
                dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Aprovar orçamento",
                                                 "Pedido gerado com sucesso sob No.: ");
                QTest::mouseClick(Controle<QPushButton>(a, "btnAprovar"), Qt::LeftButton);
                a.reject();
            });
            aprovar->trigger();
            QApplication::processEvents();
            // Taken after the approval and without searching again, so it shows what the list did
            // by itself. The row is checked for null before its status is read.
            const roderad::TLinhaLista* l = lista.LinhaAtual();
            if (!l || l->id != orc)
                falhas.push_back("the approved quote stays the current row");
            else if (l->status != "D")
                falhas.push_back("the approved quote shows status " + l->status + " in the list, not D");
            // The same action that was enabled before the approval must now be disabled, because
            // the current row is no longer a quote to approve.
            if (aprovar->isEnabled()) falhas.push_back("\"Aprovar orçamento\" is grey on the approved quote");
            Capturar(d, "Lista-orcamento-aprovado");
            d.reject();
        });
        principal.Acao(E::AbrirOrcamento)->trigger();
        QApplication::processEvents();
    });
    for (const std::string& f : falhas) ADD_FAILURE() << f;
    EXPECT_TRUE(dialogos.Done()) << rtl::JoinStrings(dialogos.Shown(), " | ");
    // At least 4 of the 7 cases must have found their order. Otherwise the comparison would pass
    // with hardly a row looked at.
    EXPECT_GE(vistos, 4) << "rows of several statuses were looked at";
    // Stops before a status is asked for id 0, a gap already reported among the failures.
    ASSERT_NE(orc, 0);
    EXPECT_EQ(Status(orc), "D");
}

// "Estornar Pedido" with a number reverses the current company's DAV only;
// the other company's order and its receivables stay.
TEST_F(JanelasProgramaTest, ReversingByNumberActsOnTheCompanysDAVOnly) {
    const std::int32_t dav = PedidoDemo("V", "P");
    ASSERT_NE(dav, 0);
    // The copy is in status P like the original, so neither the number nor the status tells the
    // two orders apart; the company has to.
    const std::int32_t outro = CopiarParaOutraEmpresa(dav, "CLIENTE DA OUTRA EMPRESA");
    ui::test::ScriptedDialogs dialogos;
    Rodar(dialogos, "0", "admin123", [&](roderad::TfrmMain& principal) {
        dialogos.ExpectDialog("frmCancPedido", [&](QDialog& d) {
            auto& canc = static_cast<roderad::TfrmCancPedido&>(d);
            Controle<forms::TqvEdit>(canc, "edtPedido")->setFocus();
            QTest::keyClicks(Controle<forms::TqvEdit>(canc, "edtPedido"), QString::number(Numero(dav)));
            Capturar(d, "TfrmCancPedido");
            // The title bar reads its caption whole (its buttons and icon take
            // about a hundred pixels more), in the window manager's font too: a
            // bold one of 12 points.
            QFont titulo = QApplication::font("QMdiSubWindowTitleBar");
            titulo.setBold(true);
            // A font sized in pixels reports -1 points, so it is set to 12 points here just like
            // one that is too small.
            if (titulo.pointSizeF() < 12) titulo.setPointSizeF(12);
            // A caption 180 pixels long in this font needs a dialog at least 280 pixels wide.
            EXPECT_GE(d.width(), QFontMetrics(titulo).horizontalAdvance(d.windowTitle()) + 100)
                << d.windowTitle().toStdString();
            // The two boxes are queued in the order they come: the question before the reversal,
            // the message after it. The click below runs through both.
            dialogos.ExpectQuestion("Estornar", "Confirma o estorno do pedido?", ui::mrYes)
                .ExpectMessage(ui::MsgIcon::Information, "Roderad", "O Pedido foi estornado com sucesso!");
            QTest::mouseClick(Controle<QPushButton>(canc, "btnEstornar"), Qt::LeftButton);
            d.reject();
        });
        principal.Acao(E::CancelarDAV)->trigger();
    });
    EXPECT_TRUE(dialogos.Done());
    // A reversal takes the order from P back to A. The copy, which started in P as well, must
    // still be there.
    EXPECT_EQ(Status(dav), "A");
    EXPECT_EQ(Status(outro), "P");
}

// The history by number: the report holds the current company's order's
// lines only, and "Lançar Histórico" writes the note to that order alone.
TEST_F(JanelasProgramaTest, HistoryByNumberReadsAndWritesTheCompanysOrderOnly) {
    const std::int32_t dav = PedidoDemo("V", "P");
    ASSERT_NE(dav, 0);
    const std::int32_t outro = CopiarParaOutraEmpresa(dav, "CLIENTE DA OUTRA EMPRESA");
    // A text found in the other company's order alone: if the report picked the wrong order by its
    // number, this line would appear in it.
    Executar(
        "insert into roderad_hist (pedido_id, data_hora, observacoes, status, usuario_id) values (:id, "
        "current_timestamp, 'NOTA DA OUTRA EMPRESA', 'P', 1)",
        {{"id", outro}});
    const std::int32_t numero = Numero(dav);
    // Counted before the program adds its own note, because the report is made first and cannot
    // hold that note yet.
    const int linhas = Valor("select count(*) from roderad_hist where pedido_id = :id", {{"id", dav}}).AsInteger();
    // Takes the place of the report preview, gathers the printed texts of the named field and
    // counts how often a report was shown.
    auto preview = std::make_shared<TPreviewTextos>("qrdbObservacoes");
    ui::test::ScriptedDialogs dialogos;
    Rodar(dialogos, "0", "admin123", [&](roderad::TfrmMain& principal) {
        auto anterior = report::SetPreviewInterface(preview);
        dialogos.ExpectDialog("frmDlgGetNumPedido", [&](QDialog& d) {
            auto& escolha = static_cast<roderad::TfrmDlgGetNumPedido&>(d);
            // The type is chosen by the data of its entry, so the position of "V" in the box does
            // not matter here.
            Controle<QComboBox>(escolha, "cboTipoPedido")
                ->setCurrentIndex(Controle<QComboBox>(escolha, "cboTipoPedido")->findData(QChar('V')));
            Controle<forms::TqvEdit>(escolha, "edtPedido")->setFocus();
            QTest::keyClicks(Controle<forms::TqvEdit>(escolha, "edtPedido"), QString::number(numero));
            // The button's handler is called directly; the report is made during this call and
            // reaches the preview set above.
            escolha.btnOkClick();
            d.reject();
        });
        principal.Acao(E::VerHistorico)->trigger();
        // The former preview goes back as soon as the report is done, so that the rest of the run
        // does not keep using the test's own.
        report::SetPreviewInterface(anterior);

        dialogos.ExpectDialog("frmDlgLancHistPed", [&](QDialog& d) {
            auto& lanc = static_cast<roderad::TfrmDlgLancHistPed&>(d);
            Controle<QComboBox>(lanc, "cboTipoPedido")->setCurrentIndex(1);  // "V"
            Controle<forms::TqvEdit>(lanc, "edtNumPedido")->setFocus();
            QTest::keyClicks(Controle<forms::TqvEdit>(lanc, "edtNumPedido"), QString::number(numero));
            Controle<QPlainTextEdit>(lanc, "memObservacoes")->setFocus();
            QTest::keyClicks(Controle<QPlainTextEdit>(lanc, "memObservacoes"), "CLIENTE LIGOU");
            Capturar(d, "TfrmDlgLancHistPed");
            // Queued before the handler runs, because the message opens inside that call.
            dialogos.ExpectMessage(ui::MsgIcon::Information, "Roderad", "Histórico lançado com sucesso");
            lanc.btnOkClick();
            d.reject();
        });
        principal.Acao(E::LancarHistorico)->trigger();
    });
    EXPECT_TRUE(dialogos.Done());
    // One report for one confirmed number: 0 would mean that the order was not found, 2 that it
    // was shown twice.
    EXPECT_EQ(preview->chamadas, 1);
    EXPECT_GE(static_cast<int>(preview->textos.size()), linhas) << "every line of the order (a long one wraps)";
    for (const std::string& n : preview->textos) EXPECT_NE(n, "NOTA DA OUTRA EMPRESA");
    EXPECT_EQ(Valor("select count(*) from roderad_hist where pedido_id = :id and observacoes = 'CLIENTE LIGOU'",
                    {{"id", dav}})
                  .AsInteger(),
              1);
    // The same note is looked for in the copy, where it must be missing; the count of 1 above
    // would hold even if both orders had received it.
    EXPECT_EQ(Valor("select count(*) from roderad_hist where pedido_id = :id and observacoes = 'CLIENTE LIGOU'",
                    {{"id", outro}})
                  .AsInteger(),
              0);
}

// "Minimizar Todas" with a new DAV and DAT whose customer boxes are empty and
// focused: the windows minimise, no message comes up, and the empty windows
// then close.
TEST_F(JanelasProgramaTest, WindowActionsRunNoExitCheckAndEmptyWindowsClose) {
    ui::test::ScriptedDialogs dialogos;
    bool minimizadas = false;
    // No list of windows has this size, so the final check fails if the callback ends before the
    // count is taken.
    int restantes = -1;
    Rodar(dialogos, "1", "1234", [&](roderad::TfrmMain& principal) {
        for (E e : {E::LancamentoDAV, E::LancamentoDAT}) {
            principal.Acao(e)->trigger();
            QApplication::processEvents();
            // The window just opened is the active one. The cast also proves that an order window
            // opened and gives null for another kind.
            auto* j = qobject_cast<roderad::TfrmPedido*>(
                Controle<QMdiArea>(principal, "mdiArea")->activeSubWindow()->widget());
            ASSERT_NE(j, nullptr);
            // The empty box must hold the focus, since moving the focus out of it is what would
            // start its exit check.
            Controle<QLineEdit>(j, "dbeCliente")->setFocus();
            QApplication::processEvents();
        }
        principal.Acao(E::MinimizarTodas)->trigger();
        QApplication::processEvents();
        minimizadas = true;
        // One window that is not minimised turns the flag false, and it stays false for the rest
        // of the loop.
        for (QMdiSubWindow* s : Controle<QMdiArea>(principal, "mdiArea")->subWindowList())
            minimizadas = minimizadas && s->isMinimized();
        // These actions run on windows that are already minimised. No layout is compared; they
        // only have to bring up no message, which the count of dialogs shows at the end.
        for (E e : {E::LadoALado, E::EmCascata, E::OrganizarIcones}) {
            principal.Acao(e)->trigger();
            QApplication::processEvents();
        }
        Capturar(principal, "JanelasMinimizadas");
        // subWindowList() returns a list of its own, so closing windows inside the loop does not
        // disturb the iteration.
        for (QMdiSubWindow* s : Controle<QMdiArea>(principal, "mdiArea")->subWindowList()) {
            // The window is restored before it is closed, so that the close happens as it would
            // for a user who has it open.
            s->showNormal();
            s->close();
            QApplication::processEvents();
        }
        restantes = static_cast<int>(Controle<QMdiArea>(principal, "mdiArea")->subWindowList().size());
    });
    EXPECT_TRUE(minimizadas);
    EXPECT_EQ(restantes, 0);
    // Shown() counts the logon too. A second entry would be an exit check's message or a question
    // about saving an empty window.
    EXPECT_EQ(dialogos.Shown().size(), 1u) << "only the logon";
}

// The order header: "Entrega em Domicílio (F12)" is stored and shown again;
// the observation takes no more than its column; the quote's validity days
// keep what is typed ("1a5b", as pasted, refused in words when the box is
// left) and the quote keeps the validity it held: before, the letters were
// dropped and the quote took 15 days.
TEST_F(JanelasProgramaTest, OrderHeaderValuesAreStoredAsTyped) {
    const std::int32_t cliente = ClienteDemo();
    // The product needs a bar code to type and at least 10 pieces in stock in sector 1, so that a
    // quantity of 1 can be posted.
    const std::string codBarras =
        Valor(
            "select first 1 p.acodbarras from produtos p join produtos_estoque e on e.acodproduto = "
            "p.acodproduto where p.tipoproduto = '1' and e.setor_id = 1 and e.nestoqatual >= 10 and "
            "p.acodbarras is not null order by p.acodproduto")
            .AsString();
    ui::test::ScriptedDialogs dialogos;
    std::int32_t id = 0;
    int tamanhoObservacao = -1;
    std::string validade, textoObservacao;
    // The two start values differ on purpose: if the callback stops early, comparing them fails
    // instead of passing on two equal defaults.
    std::int32_t validadeAntes = -1, validadeDepois = -2;
    bool marcadoAoReabrir = false;
    Rodar(dialogos, "1", "1234", [&](roderad::TfrmMain& principal) {
        principal.Acao(E::LancamentoDAV)->trigger();
        QApplication::processEvents();
        auto* j = Janela<roderad::TfrmPedido>(principal);
        ASSERT_NE(j, nullptr);
        Digitar(Controle<QLineEdit>(j, "dbeCliente"), QString::number(cliente));
        Controle<QLineEdit>(j, "dbeNomeCliente")->setFocus();
        // The key is sent to a box other than the check box, so it has to work from within the
        // order header.
        QTest::keyClick(Controle<QLineEdit>(j, "dbeNomeCliente"), Qt::Key_F12);
        EXPECT_TRUE(Controle<QCheckBox>(j, "chkDomicilio")->isChecked());
        // The observation is on a page of its own. That page is brought to the front first so that
        // its box can take the focus and the typing.
        Controle<QTabWidget>(j, "pgcEntrega")->setCurrentWidget(Controle<QWidget>(j, "tsObservacao"));
        QApplication::processEvents();
        ASSERT_NE(Controle<QPlainTextEdit>(j, "memObservacao"), nullptr);
        Controle<QPlainTextEdit>(j, "memObservacao")->setFocus();
        // 400 characters are typed where 320 are expected to stay, so the last 80 have to be
        // refused by the box and do not reach the database.
        QTest::keyClicks(Controle<QPlainTextEdit>(j, "memObservacao"), QString(400, QChar('x')));
        tamanhoObservacao = static_cast<int>(Controle<QPlainTextEdit>(j, "memObservacao")->toPlainText().size());
        Digitar(Controle<QLineEdit>(j, "edtCodigoProduto"), QString::fromStdString(codBarras));
        Digitar(Controle<QLineEdit>(j, "edtQtde"), "1");
        Controle<QLineEdit>(j, "edtDesconto")->setFocus();
        QTest::mouseClick(Controle<QPushButton>(j, "btnLancar"), Qt::LeftButton);
        // The document's ID is optional. If posting the item gave the order none, id stays 0, the
        // reopening is skipped and the assertion after the run reports it.
        if (const auto pedido = j->Editor().Documento().Cabecalho().ID) id = *pedido;
        Capturar(principal, "TfrmPedido_DAV");
        // Closing the window with its item finalises it; no print.
        dialogos.ExpectMessageContaining(ui::MsgIcon::Question, "Impressão de Pedido", "Deseja Imprimir o Pedido",
                                         ui::mrNo);
        Controle<QMdiArea>(principal, "mdiArea")->activeSubWindow()->close();
        QApplication::processEvents();
        if (id != 0) {
            // The order is opened again by its id in a window of its own, so the tick seen there
            // comes from the stored order and not from the window that set it.
            principal.AbrirPedidoNaJanela('V', id, true);
            QApplication::processEvents();
            if (auto* r = Janela<roderad::TfrmPedido>(principal))
                marcadoAoReabrir = Controle<QCheckBox>(r, "chkDomicilio")->isChecked();
        }
        // The quote's validity.
        principal.Acao(E::LancamentoOrcamento)->trigger();
        QApplication::processEvents();
        // The reopened order is a TfrmPedido as well, so the type alone does not single out the
        // quote's window. It is taken as the active one instead.
        auto* q =
            qobject_cast<roderad::TfrmPedido*>(Controle<QMdiArea>(principal, "mdiArea")->activeSubWindow()->widget());
        ASSERT_NE(q, nullptr);
        Controle<QLineEdit>(q, "dbeValidade")->setFocus();
        Controle<QLineEdit>(q, "dbeValidade")->selectAll();
        // Selecting the text changes nothing, so this is still the validity the new quote started
        // with.
        validadeAntes = q->Editor().Documento().Cabecalho().VALIDADE;
        QTest::keyClicks(Controle<QLineEdit>(q, "dbeValidade"), "1a5b");
        validade = Controle<QLineEdit>(q, "dbeValidade")->text().toStdString();
        // Read while the focus is still in the box: the box already shows the odd text, and the
        // document must still hold its former value.
        validadeDepois = q->Editor().Documento().Cabecalho().VALIDADE;
        Capturar(principal, "TfrmPedido_Orcamento");
        // Leaving: a new quote without customer or items holds nothing to
        // keep, and closes without asking.
    });
    ASSERT_NE(id, 0);
    EXPECT_EQ(tamanhoObservacao, 320);
    EXPECT_EQ(rtl::Trim(Valor("select domicilio from roderad where id = :id", {{"id", id}}).AsString()), "T");
    // Checks the stored length as well as the box's, since the order must be saved with all 320
    // characters that the box accepted.
    EXPECT_EQ(Valor("select char_length(observacao) from roderad where id = :id", {{"id", id}}).AsInteger(), 320);
    EXPECT_TRUE(marcadoAoReabrir);
    EXPECT_EQ(validade, "1a5b");
    EXPECT_EQ(validadeDepois, validadeAntes) << "the quote takes nothing of a text its box refuses";
}

// "Sair" with an order whose customer and item are typed but not posted asks
// what the order window's "Fechar" asks; Cancelar keeps the program open.
TEST_F(JanelasProgramaTest, SairAsksWhatFecharAsks) {
    const std::int32_t cliente = ClienteDemo();
    ui::test::ScriptedDialogs dialogos;
    bool abertoAposCancelar = false;
    Rodar(dialogos, "1", "1234", [&](roderad::TfrmMain& principal) {
        principal.Acao(E::LancamentoDAV)->trigger();
        QApplication::processEvents();
        auto* j = Janela<roderad::TfrmPedido>(principal);
        ASSERT_NE(j, nullptr);
        Digitar(Controle<QLineEdit>(j, "dbeCliente"), QString::number(cliente));
        // The code is typed but the button that posts the item is not pressed, so the customer and
        // the item exist only in the window's boxes.
        Digitar(Controle<QLineEdit>(j, "edtCodigoProduto"), "1");
        dialogos.ExpectMessage(ui::MsgIcon::Warning, "Fechar", "Deseja salvar as alterações realizadas?", ui::mrCancel);
        principal.Acao(E::Sair)->trigger();
        QApplication::processEvents();
        // Both must have survived the Cancel: the main window still visible and the order window
        // still open in it.
        abertoAposCancelar = principal.isVisible() && Janela<roderad::TfrmPedido>(principal) != nullptr;
        // The answer "No" to the second question drops the changes and lets the program end, so
        // the test leaves no open order behind.
        dialogos.ExpectMessage(ui::MsgIcon::Warning, "Fechar", "Deseja salvar as alterações realizadas?", ui::mrNo);
        principal.Acao(E::Sair)->trigger();
        QApplication::processEvents();
    });
    // Two questions were queued, one for each "Sair". If either had not been asked, its
    // expectation would still be waiting.
    EXPECT_TRUE(dialogos.Done());
    EXPECT_TRUE(abertoAposCancelar);
}

// A customer with orders cannot be deleted: the registration says why and
// the customer stays.
TEST_F(JanelasProgramaTest, ACustomerWithOrdersIsKept) {
    // The customer is taken from an existing order, so there is at least one order that must
    // prevent the deletion.
    const std::int32_t cliente =
        Valor("select first 1 cliente_id from roderad where cliente_id is not null order by id").AsInteger();
    ASSERT_NE(cliente, 0);
    ui::test::ScriptedDialogs dialogos;
    Rodar(dialogos, "0", "admin123", [&](roderad::TfrmMain& principal) {
        principal.Acao(E::CadastroClientes)->trigger();
        QApplication::processEvents();
        auto* c = Janela<forms::TfrmCadClientes>(principal);
        ASSERT_NE(c, nullptr);
        Digitar(c->edtCodigo, QString::number(cliente));
        // Moving the focus to the name box leaves the code box, and that is when the typed
        // customer is loaded. Deleting before this would act on an empty form.
        c->edtNome->setFocus();
        QApplication::processEvents();
        Capturar(principal, "TfrmCadClientes");
        // Only the start of the message is compared, so the reason that follows it may vary with
        // the customer.
        dialogos.ExpectMessageContaining(ui::MsgIcon::Error, "Roderad", "Este cliente não pode ser excluído");
        c->tbExcluir->trigger();
        dialogos.Service().script.clear();
        for (QMdiSubWindow* s : Controle<QMdiArea>(principal, "mdiArea")->subWindowList()) s->close();
    });
    // Read from the database after the program has ended, so it shows the stored customer and not
    // just what the form displays.
    EXPECT_EQ(Valor("select count(*) from cliente where acodcliente = :c", {{"c", cliente}}).AsInteger(), 1);
}

// "Cadastro de Clientes" on a 1366x768 screen fits the main window's document
// area on each of its pages: the area shows no scroll bar and the window's
// bottom (the addresses' grid on "Endereços") is on the screen.
TEST_F(JanelasProgramaTest, TheCustomerRegistrationFitsTheDocumentArea) {
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> falhas;
    Rodar(dialogos, "0", "admin123", [&](roderad::TfrmMain& principal) {
        principal.Acao(E::CadastroClientes)->trigger();
        QApplication::processEvents();
        auto* c = Janela<forms::TfrmCadClientes>(principal);
        ASSERT_NE(c, nullptr);
        auto* area = Controle<QMdiArea>(principal, "mdiArea");
        // The registration sits inside an MDI frame, and the frame is what has to fit, since its
        // title bar and borders take space too.
        auto* moldura = qobject_cast<QMdiSubWindow*>(c->parentWidget());
        ASSERT_NE(moldura, nullptr);
        auto* paginas = c->findChild<QTabWidget*>();
        ASSERT_NE(paginas, nullptr);
        for (int i = 0; i < paginas->count(); ++i) {
            paginas->setCurrentIndex(i);
            // The page change is laid out before anything is measured; without this the sizes
            // could still be those of the page before.
            QApplication::processEvents();
            // The "&" marks the tab's shortcut letter and is removed so that the failure names the
            // page as it is seen.
            const std::string pagina = paginas->tabText(i).remove('&').toStdString();
            if (i == 1) Capturar(principal, "TfrmCadClientes_enderecos");
            const QRect visivel = area->viewport()->rect();
            // The frame is mapped into the viewport's coordinates so that both rectangles share
            // one origin. In an area 600 pixels high, a frame 590 high that starts at 20 ends at
            // 610 and fails, although its height alone would fit.
            const QRect janela(moldura->mapTo(area->viewport(), QPoint(0, 0)), moldura->size());
            if (area->verticalScrollBar()->isVisible() || !visivel.contains(janela))
                falhas.push_back(pagina + ": the window " + std::to_string(janela.height()) +
                                 " px high in an area of " + std::to_string(visivel.height()) + " px");
        }
        for (QMdiSubWindow* s : area->subWindowList()) s->close();
    });
    EXPECT_TRUE(dialogos.Done());
    EXPECT_TRUE(falhas.empty()) << rtl::JoinStrings(falhas, "\n");
}

// "Fechar" of the customer registration takes its frame with it: nothing is
// left in the main window's list of windows; the frame shows the window's
// own picture as its icon.
TEST_F(JanelasProgramaTest, ClosingTheCustomerRegistrationLeavesNoEmptyFrame) {
    ui::test::ScriptedDialogs dialogos;
    int molduras = -1, depois = -1;
    bool comIcone = false;
    Rodar(dialogos, "0", "admin123", [&](roderad::TfrmMain& principal) {
        principal.Acao(E::CadastroClientes)->trigger();
        QApplication::processEvents();
        auto* c = Janela<forms::TfrmCadClientes>(principal);
        ASSERT_NE(c, nullptr);
        molduras = static_cast<int>(Controle<QMdiArea>(principal, "mdiArea")->subWindowList().size());
        const auto* moldura = qobject_cast<QMdiSubWindow*>(c->parentWidget());
        ASSERT_NE(moldura, nullptr);
        // QIcon has no comparison, so both icons are drawn at 16 by 16 and compared as images. The
        // null check comes first because two missing icons would also compare as equal.
        comIcone = !moldura->windowIcon().isNull() &&
                   moldura->windowIcon().pixmap(16, 16).toImage() == c->windowIcon().pixmap(16, 16).toImage();
        c->tbFechar->trigger();
        QApplication::processEvents();
        // processEvents() does not have to carry out a deleteLater(), so the pending deletions are
        // run explicitly. From here on the form may be gone, and its pointer is not used again.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        depois = static_cast<int>(Controle<QMdiArea>(principal, "mdiArea")->subWindowList().size());
    });
    // The one frame counted while the window was open gives the later 0 its meaning.
    EXPECT_EQ(molduras, 1);
    EXPECT_EQ(depois, 0);
    EXPECT_TRUE(comIcone);
}

// The customer registration closed after deleting a customer, and after "Não"
// to its unsaved data: its frame goes with it, the deleted customer is gone
// and the unsaved one was never stored.
TEST_F(JanelasProgramaTest, TheCustomerRegistrationLeavesNoFrameAfterADeleteOrANo) {
    // One above the highest code is free for certain: with 57 as the highest, the customer gets
    // 58. No order is made for it, so its orders cannot stand in the way of the deletion.
    const std::int32_t kExcluido = Valor("select max(acodcliente) + 1 from cliente").AsInteger();
    Executar(
        "insert into cliente (acodcliente, acodempresa, anome, acpf, acgc, atipo, auf, tipo_cadastro) values (:c, "
        "'01', 'CLIENTE A EXCLUIR', null, null, 'F', 'SP', 'C')",
        {{"c", kExcluido}});
    // Counted after the insert, so it includes the customer to be deleted. With 58 here, 57 must
    // remain: one goes in the first case, and the second case adds none.
    const int clientesAntes = Valor("select count(*) from cliente").AsInteger();
    struct TCaso {
        const char* nome;
        bool excluir;  // else: a new customer typed and "Não" to saving it
    };
    const TCaso casos[] = {{"after a delete", true}, {"after \"Não\" to unsaved data", false}};
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Each case starts the program anew with its own script, so nothing left open or queued by
        // the first can affect the second.
        ui::test::ScriptedDialogs dialogos;
        int depois = -1;
        Rodar(dialogos, "0", "admin123", [&](roderad::TfrmMain& principal) {
            principal.Acao(E::CadastroClientes)->trigger();
            QApplication::processEvents();
            auto* c = Janela<forms::TfrmCadClientes>(principal);
            ASSERT_NE(c, nullptr);
            if (caso.excluir) {
                Digitar(c->edtCodigo, QString::number(kExcluido));
                c->edtNome->setFocus();
                QApplication::processEvents();
                // Makes sure that the customer made for this test is the one loaded, before a
                // deletion is confirmed with "yes".
                ASSERT_EQ(c->edtNome->text().toStdString(), "CLIENTE A EXCLUIR");
                dialogos.ExpectQuestion("Exclusão", "Quer realmente excluir este registro?", ui::mrYes);
                c->tbExcluir->trigger();
                QApplication::processEvents();
                EXPECT_TRUE(dialogos.Done());
            } else {
                c->tbIncluir->trigger();
                Digitar(c->edtNome, "CLIENTE NAO GRAVADO");
                // Queued before the window is closed, as closing is what brings up the question.
                // After a delete nothing is queued, so closing must then ask nothing.
                dialogos.ExpectMessage(ui::MsgIcon::Warning, "Fechar",
                                       "Há dados ainda não gravados. Quer gravá-los agora?", ui::mrNo);
            }
            c->tbFechar->trigger();
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(dialogos.Done());
            depois = static_cast<int>(Controle<QMdiArea>(principal, "mdiArea")->subWindowList().size());
        });
        EXPECT_EQ(depois, 0);
    }
    EXPECT_EQ(Valor("select count(*) from cliente where acodcliente = :c", {{"c", kExcluido}}).AsInteger(), 0);
    // Looked up by name, because the customer was never given a code that the test could know.
    EXPECT_EQ(Valor("select count(*) from cliente where anome = 'CLIENTE NAO GRAVADO'").AsInteger(), 0);
    EXPECT_EQ(Valor("select count(*) from cliente").AsInteger(), clientesAntes - 1);
}

// The customer registration as a salesperson without the right to delete:
// "Incluir" works at once, a new customer shows no salesperson's name of the
// customer shown before, "Excluir" stays disabled.
TEST_F(JanelasProgramaTest, CustomerRegistrationFollowsTheUsersRights) {
    // The customer needs a salesperson, so that the name box is filled and a name left over in the
    // new record would show.
    const std::int32_t cliente =
        Valor("select first 1 acodcliente from cliente where vendedor_id is not null order by acodcliente").AsInteger();
    ui::test::ScriptedDialogs dialogos;
    // Each flag starts at the value that fails its check, so a callback that ends early cannot
    // pass the test.
    bool incluiuLogo = false, excluirComCliente = true, nomeVendedorLimpo = false;
    Rodar(dialogos, "1", "1234", [&](roderad::TfrmMain& principal) {
        principal.Acao(E::CadastroClientes)->trigger();
        QApplication::processEvents();
        auto* c = Janela<forms::TfrmCadClientes>(principal);
        ASSERT_NE(c, nullptr);
        // Pressed right after the window opens, with no customer looked up first; "(Auto)" in the
        // code box shows that a new record has begun.
        c->tbIncluir->trigger();
        incluiuLogo = c->edtCodigo->Text() == "(Auto)";
        // The new record is given up, so that the code box can be used to look up an existing
        // customer.
        c->tbCancelar->trigger();
        QApplication::processEvents();
        Digitar(c->edtCodigo, QString::number(cliente));
        c->edtNome->setFocus();
        QApplication::processEvents();
        // Read with a customer loaded, so a disabled button is due to the user's rights and not to
        // a form with nothing to delete.
        excluirComCliente = c->tbExcluir->isEnabled();
        // This time a customer is on the screen when the new record starts, which is the situation
        // where an old name could remain.
        c->tbIncluir->trigger();
        nomeVendedorLimpo = c->edtNomeVendedor->text().isEmpty();
        c->tbCancelar->trigger();
        QApplication::processEvents();
        dialogos.Service().script.clear();
        for (QMdiSubWindow* sub : Controle<QMdiArea>(principal, "mdiArea")->subWindowList()) sub->close();
    });
    EXPECT_TRUE(incluiuLogo);
    EXPECT_FALSE(excluirComCliente);
    EXPECT_TRUE(nomeVendedorLimpo);
}

// CTRL-F12 in the customer search opens the chosen customer's situation.
TEST_F(JanelasProgramaTest, CtrlF12InTheCustomerSearchShowsTheSituation) {
    // The first customer by code that has a name; its beginning is what will be typed in the
    // search.
    const std::string nome =
        rtl::Trim(Valor("select first 1 anome from cliente where anome is not null order by acodcliente").AsString());
    ui::test::ScriptedDialogs dialogos;
    bool situacao = false;
    Rodar(dialogos, "0", "admin123", [&](roderad::TfrmMain& principal) {
        dialogos.ExpectDialog("frmDlgPesquisaCliente", [&](QDialog& d) {
            auto& p = static_cast<forms::TfrmDlgPesquisaCliente&>(d);
            p.edtWhat->setFocus();
            // Just the start of the name is typed, at most five characters, so the search has to
            // find customers by a partial name.
            QTest::keyClicks(p.edtWhat, QString::fromStdString(nome.substr(0, 5)));
            QTest::keyClick(p.edtWhat, Qt::Key_Return);
            QApplication::processEvents();
            // The keys are sent to the result grid, whose current row is the chosen customer.
            p.DBGrid1->setFocus();
            // Queued from within the search's callback, so the situation can be answered only
            // after the search has run, and it opens on top of the search.
            dialogos.ExpectDialog("frmDlgConsultaSituacaoCliente", [&](QDialog& s) {
                situacao = true;
                Capturar(s, "TfrmDlgConsultaSituacaoCliente");
                s.reject();
            });
            QTest::keyClick(p.DBGrid1, Qt::Key_F12, Qt::ControlModifier);
            d.reject();
        });
        principal.Acao(E::ConsultaClientes)->trigger();
    });
    // The flag is set inside the inner callback, so it is true only if the key really opened the
    // situation dialog.
    EXPECT_TRUE(situacao);
}

}  // namespace
}  // namespace janelas_teste
