/*
 * Checks the base dialog with its Ok, Cancela and Ajuda buttons, the variant with the product
 * banner, and the modeless status window. Key presses and clicks are sent to shown, active
 * windows, and the tests then look at the dialog's result, the focus, the geometry or the painted
 * pixels. The status window is tested alone, as the installed provider behind ui::ExibirStatus,
 * and during a wait on a peer, when it filters the user's input. The tab-on-Enter source and the
 * status window provider are shared by the whole process, so a test that sets one must reset it.
 */
#include "forms/fmDlgOkCancelHelp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>

#include "brevanto/uVersaoBD.h"
#include "forms/CustomEdit.h"
#include "forms/fmDlgOkCancelHelpApp.h"
#include "forms/fmDlgStatus.h"
#include "forms/qvButton.h"
#include "forms/qvCtrls.h"
#include "rtl/EtapaExterna.h"
#include "rtl/Format.h"
#include "rtl/MainThread.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/QtMainThread.h"
#include "ui/StatusWindow.h"

namespace {

using forms::TfrmDlgOkCancelHelp;

// Gives the dialog two edit boxes and a memo, because Enter behaves differently in a memo.
class OkCancelHelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The layout and the three controls are children of pnlConteudo, so Qt destroys them with
        // the dialog and the raw pointers below own nothing.
        auto* layout = new QVBoxLayout(dlg.pnlConteudo);
        code = new forms::TqvEdit(dlg.pnlConteudo);
        name = new forms::TqvEdit(dlg.pnlConteudo);
        memo = new QPlainTextEdit(dlg.pnlConteudo);
        layout->addWidget(code);
        layout->addWidget(name);
        layout->addWidget(memo);
        // Focus and key tests need an active window; if it cannot be activated, the test stops
        // here.
        ASSERT_TRUE(ui::test::ShowActive(dlg));
        code->setFocus();
    }
    // The source is static and would otherwise stay set for the tests that follow.
    void TearDown() override { forms::TfrmDlgGeneric::SetTabEnterSource({}); }
    TfrmDlgOkCancelHelp dlg;
    forms::TqvEdit* code = nullptr;
    forms::TqvEdit* name = nullptr;
    QPlainTextEdit* memo = nullptr;
};

TEST_F(OkCancelHelpTest, HasItsThreeButtons) {
    EXPECT_EQ(dlg.btnOk->Caption(), "Ok");
    EXPECT_EQ(dlg.btnCancela->Caption(), "Cancela");
    EXPECT_EQ(dlg.btnAjuda->Caption(), "Ajuda");
    // A button with a modal result closes the dialog when clicked, while mrNone leaves it open, as
    // the click on Ajuda below shows.
    EXPECT_EQ(dlg.btnOk->ModalResult(), ui::mrOk);
    EXPECT_TRUE(dlg.btnCancela->Cancel());
    EXPECT_EQ(dlg.btnAjuda->ModalResult(), ui::mrNone);
    EXPECT_TRUE(dlg.KeyPreview());
    dlg.btnAjuda->Click();
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(OkCancelHelpTest, CtrlEnterPressesOkWhicheverControlHasTheFocus) {
    // Outside the loop: the next round's focus change runs the handler set here.
    int exits = 0;
    // An edit box, a memo that would normally take Enter for itself, and a button that Enter might
    // press. Ok closes the dialog each time, so every round shows it again.
    for (QWidget* w : std::initializer_list<QWidget*>{code, memo, dlg.btnCancela}) {
        ASSERT_TRUE(ui::test::ShowActive(dlg));
        w->setFocus();
        // Set to zero after the focus has moved, since leaving the code box may run the handler
        // installed in the round before.
        exits = 0;
        code->OnExit = [&](forms::TqvCustomEdit&) { ++exits; };
        QTest::keyClick(w, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_FALSE(dlg.isVisible()) << w->metaObject()->className();
        EXPECT_EQ(dlg.result(), ui::mrOk);
        EXPECT_EQ(exits, 0);  // the focus does not move
        EXPECT_EQ(memo->toPlainText(), "");
        // Clears the result, so an mrOk left from this round cannot make the next one pass.
        dlg.setResult(ui::mrNone);
    }
}

TEST_F(OkCancelHelpTest, AValidatingOkKeepsTheDialogOpenUntilTheInputIsValid) {
    // Without its own modal result Ok no longer closes the dialog by itself; the handler does so
    // by setting the dialog's result. With the box empty nothing is set and the dialog stays;
    // after "12" is typed it closes with mrOk.
    dlg.btnOk->SetModalResult(ui::mrNone);
    dlg.btnOk->OnClick = [&](forms::TqvButton&) {
        if (!code->IsEmpty()) dlg.SetModalResult(ui::mrOk);
    };
    QTest::keyClick(code, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(dlg.isVisible());
    QTest::keyClicks(code, "12");
    QTest::keyClick(code, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), ui::mrOk);
}

TEST_F(OkCancelHelpTest, EscapeCancels) {
    QTest::keyClick(code, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), ui::mrCancel);
}

TEST_F(OkCancelHelpTest, EnterMovesOnOnlyWithTabEnter) {
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_TRUE(code->hasFocus());  // no default button: nothing happens
    // The source is asked when the key is pressed, so setting it on an open dialog takes effect at
    // once: the same Enter that did nothing now moves from code to name.
    forms::TfrmDlgGeneric::SetTabEnterSource([] { return true; });
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_TRUE(name->hasFocus());
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_TRUE(memo->hasFocus());  // a memo keeps its Enter
    // The Enter split the memo's single empty block into two.
    EXPECT_EQ(memo->blockCount(), 2);
}

TEST_F(OkCancelHelpTest, WithoutTabEnterEnterPressesTheDefaultButton) {
    // The same key in the same box does nothing in the test above; the default button makes the
    // difference.
    dlg.btnOk->SetDefault(true);
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), ui::mrOk);
}

TEST(TfrmDlgOkCancelHelpApp, TheBannerShowsTheProductAndTheProgramsVersion) {
    forms::TfrmDlgOkCancelHelpApp dlg;
    ASSERT_TRUE(ui::test::ShowActive(dlg));
    EXPECT_TRUE(dlg.lblProductName->Caption().startsWith("Brevanto    "));
    // The test program's file carries no version: the build's shows.
    const brevanto::TVersaoPrograma v = brevanto::VersaoCompilacao();
    EXPECT_NE(v.Major + v.Minor + v.Release + v.Build, 0);
    EXPECT_EQ(dlg.lblProductName->Caption().toStdString(), "Brevanto    " + brevanto::VersaoProgramaTexto());
    EXPECT_EQ(brevanto::VersaoProgramaTexto(),
              rtl::Format("%d.%d.%d.%d", int(v.Major), int(v.Minor), int(v.Release), int(v.Build)));
    EXPECT_EQ(dlg.lblAppDescription->Caption(), "Sistema de Controle para empresas comerciais");
    EXPECT_EQ(dlg.shpMain->height(), 42);
    EXPECT_EQ(dlg.shpMain->palette().color(QPalette::Window), QColor(87, 108, 147));
    EXPECT_EQ(dlg.lblProductName->pos(), QPoint(45, 2));
    EXPECT_EQ(dlg.imgAppIcon->pos(), QPoint(7, 6));
}

TEST(TfrmDlgStatus, ShowsTheMessageWithoutProgressOrButtonByDefault) {
    forms::TfrmDlgStatus* w = forms::TfrmDlgStatus::Exibir(
        "Aguarde... Localizando o próximo código disponível no cadastro de produtos", true);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->size(), QSize(376, 147));
    EXPECT_EQ(w->Label1->text(),
              QString::fromUtf8("Aguarde... Localizando o próximo código disponível no cadastro de produtos"));
    EXPECT_EQ(w->lblTitulo->Caption(), QString::fromUtf8("Brevanto 12.0 - Sistema de Automação Comercial"));
    // The second argument of Exibir is true here and shows the bar, with a maximum of 100 when
    // none is given. Compare the Interromper test, which passes false and 40: the bar is hidden
    // but keeps its maximum.
    EXPECT_TRUE(w->pbStatus->isVisible());
    EXPECT_EQ(w->pbStatus->maximum(), 100);
    EXPECT_FALSE(w->btnCancelar->isVisible());
    w->SetMensagem("Passo 2");
    EXPECT_EQ(w->Label1->text(), "Passo 2");
    forms::TfrmDlgStatus::Fechar(w);
    // Closing a null window must be harmless, so callers need not check whether one was opened.
    forms::TfrmDlgStatus::Fechar(nullptr);
}

// The caller blocks right after Exibir (a send, a long query) and no event is
// handled meanwhile: the window is already mapped and its picture on the
// screen when Exibir returns.
// The window the clerk works in keeps the activation and its focus meanwhile.
TEST(TfrmDlgStatus, IsOnTheScreenPaintedWhenExibirReturns) {
    QWidget trabalho;
    auto* caixa = new QLineEdit(&trabalho);
    trabalho.show();
    QApplication::setActiveWindow(&trabalho);
    caixa->setFocus();
    // Activation is handled by the window system and may come later, so the test waits for it
    // before taking the focus as its starting point.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&trabalho));
    ASSERT_EQ(QApplication::focusWidget(), caixa);

    forms::TfrmDlgStatus* w = forms::TfrmDlgStatus::Exibir("Aguarde. Enviando e-mail...");
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->windowHandle(), nullptr);
    // No events are processed between Exibir and this check, so the exposure must have happened
    // inside Exibir.
    EXPECT_TRUE(w->windowHandle()->isExposed());
    // Reads the pixels from the screen and not from the widget, which could be rendered on demand
    // and would prove nothing about what is visible.
    const QImage tela = w->screen()->grabWindow(w->winId()).toImage();
    ASSERT_FALSE(tela.isNull());
    // The title band's blue, as painted.
    EXPECT_EQ(QColor(tela.pixel(tela.width() - 20, 10)), QColor(106, 175, 232));
    EXPECT_EQ(QApplication::activeWindow(), &trabalho);
    EXPECT_EQ(QApplication::focusWidget(), caixa);
    forms::TfrmDlgStatus::Fechar(w);
    // Lets pending activation changes caused by the closing arrive before the focus is checked
    // again.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &trabalho);
    EXPECT_EQ(QApplication::focusWidget(), caixa);
}

TEST(TfrmDlgStatus, InterromperCallsTheCancelHandler) {
    int calls = 0;
    // Declared before the call because the handler captures it by reference; it is assigned by the
    // time the button can be clicked.
    forms::TfrmDlgStatus* w = nullptr;
    w = forms::TfrmDlgStatus::Exibir("Processando", false, 40, [&](ui::IStatusWindow& sender) {
        EXPECT_EQ(&sender, static_cast<ui::IStatusWindow*>(w));
        ++calls;
    });
    EXPECT_TRUE(w->btnCancelar->isVisible());
    EXPECT_EQ(w->btnCancelar->Caption(), "Interromper");
    EXPECT_EQ(w->pbStatus->width(), 290);
    EXPECT_EQ(w->pbStatus->maximum(), 40);
    EXPECT_FALSE(w->pbStatus->isVisible());
    w->btnCancelar->Click();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(w->isVisible());  // the handler decides
    forms::TfrmDlgStatus::Fechar(w);
}

// While the program waits on a peer, the status window shows "Cancelar", and
// that button is the one thing the user's input reaches: a click on it ends
// the wait's step, even with a modal dialog open; a click, a key or a window
// close anywhere else is dropped. Without a status window open the wait
// shows one of its own. The input goes in while the wait loop runs, as the
// window system hands it over.
TEST(TfrmDlgStatus, DuringAWaitOnAPeerOnlyCancelarTakesTheUsersInput) {
    forms::TfrmDlgStatus::Instalar();
    ui::QtMainThreadHooks ganchos;
    QDialog modal;
    // An application-modal dialog normally blocks input to the other windows, so a click that
    // still reaches Cancelar shows that the wait makes an exception for it.
    modal.setWindowModality(Qt::ApplicationModal);
    auto* ok = new QPushButton("Ok", &modal);
    auto* caixa = new QLineEdit(&modal);
    // Moves the box down so that it does not cover the button, as both start in the same corner.
    caixa->move(0, 40);
    int oks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&oks] { ++oks; });
    modal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal));
    caixa->setFocus();

    for (bool janelaAberta : {true, false}) {
        SCOPED_TRACE(janelaAberta ? "in the step's own status window" : "in the wait's own window");
        ui::IStatusWindow* janela = janelaAberta ? ui::ExibirStatus("Aguarde. Enviando e-mail...") : nullptr;
        // The step that the wait belongs to; Cancelar is expected to mark it as cancelled.
        rtl::TEtapaExterna etapa;
        forms::TfrmDlgStatus* status = nullptr;
        {
            // The wait lasts as long as this object, so the inner block decides when it starts and
            // ends, and the checks after the block see the state once it is over.
            rtl::TEsperaExterna espera("127.0.0.1:25");
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* s = qobject_cast<forms::TfrmDlgStatus*>(w); s && s->isVisible()) status = s;
            ASSERT_NE(status, nullptr) << "no status window while the program waits";
            if (janelaAberta)
                EXPECT_EQ(status, dynamic_cast<forms::TfrmDlgStatus*>(janela));
            else
                EXPECT_EQ(status->Label1->text().toStdString(), "Aguarde. Comunicando com o servidor 127.0.0.1:25...");
            ASSERT_TRUE(status->btnCancelar->isVisible());
            EXPECT_EQ(status->btnCancelar->Caption().toStdString(), "Cancelar");
            // What the user does meanwhile, delivered by the wait loop.
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    QTest::mouseClick(ok, Qt::LeftButton);
                    QTest::keyClicks(caixa, "abc");
                    modal.close();
                },
                Qt::QueuedConnection);
            rtl::ProcessWaitMessages();
            EXPECT_FALSE(etapa.Cancelada());
            EXPECT_EQ(oks, 0) << "a click reached a button other than Cancelar during the wait";
            EXPECT_EQ(caixa->text().toStdString(), "") << "keys reached a box during the wait";
            EXPECT_TRUE(modal.isVisible()) << "a window closed during the wait";
            // A QPointer turns null if the button is destroyed before the queued call runs, so the
            // click is then skipped.
            QPointer<forms::TqvButton> cancelar = status->btnCancelar;
            QMetaObject::invokeMethod(
                qApp,
                [cancelar] {
                    if (cancelar) QTest::mouseClick(cancelar, Qt::LeftButton);
                },
                Qt::QueuedConnection);
            rtl::ProcessWaitMessages();
            EXPECT_TRUE(etapa.Cancelada()) << "Cancelar did not end the wait's step";
        }
        // A window opened by the step outlives the wait and only loses its button. In the other
        // case the wait's own window may already be gone, so the open windows are searched again
        // instead of using status.
        if (janelaAberta) {
            EXPECT_FALSE(status->btnCancelar->isVisible()) << "Cancelar stayed after the wait";
            ui::FecharStatus(janela);
        } else {
            for (QWidget* w : QApplication::topLevelWidgets())
                EXPECT_FALSE(qobject_cast<forms::TfrmDlgStatus*>(w) && w->isVisible())
                    << "the wait's own window stayed after it";
        }
    }
    // Out of the wait the user's input goes where it always went.
    QTest::mouseClick(ok, Qt::LeftButton);
    // Exactly one: the click dropped during each wait was discarded, not held back and delivered
    // afterwards.
    EXPECT_EQ(oks, 1);
    modal.close();
    ui::SetStatusWindowProvider(nullptr);
}

TEST(TfrmDlgStatus, IsTheScreensLayersStatusWindowOnceInstalled) {
    forms::TfrmDlgStatus::Instalar();
    ui::IStatusWindow* w = ui::ExibirStatus("Aguarde...");
    // ExibirStatus returns the interface; the cast shows that the provider set by Instalar made
    // the window. The provider is removed again at the end.
    auto* form = dynamic_cast<forms::TfrmDlgStatus*>(w);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    ui::FecharStatus(w);
    ui::SetStatusWindowProvider(nullptr);
}

}  // namespace

namespace {

// "Ajuda" is offered only by a dialog that gives it something to do; a dialog
// is at least as wide as its caption and stands on the screen.
TEST(OkCancelHelpBase, HelpShowsOnlyWithAnActionAndTheDialogFitsItsCaptionAndTheScreen) {
    ui::test::EnsureApplication();
    // A way of preparing the dialog and whether Ajuda must then be visible.
    struct Caso {
        const char* nome;
        std::function<void(TfrmDlgOkCancelHelp&)> preparar;
        bool ajuda;
    };
    // An action can be given as an OnClick handler or as a plain signal connection, and the dialog
    // must notice both. It is prepared before being shown, because the button's visibility is
    // checked after that.
    const Caso casos[] = {
        {"nothing to do", [](TfrmDlgOkCancelHelp&) {}, false},
        {"an OnClick handler", [](TfrmDlgOkCancelHelp& d) { d.btnAjuda->OnClick = [](forms::TqvButton&) {}; }, true},
        {"a connection",
         [](TfrmDlgOkCancelHelp& d) { QObject::connect(d.btnAjuda, &QAbstractButton::clicked, &d, [] {}); }, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TfrmDlgOkCancelHelp d;
        c.preparar(d);
        ASSERT_TRUE(ui::test::ShowActive(d));
        EXPECT_EQ(d.btnAjuda->isVisible(), c.ajuda);
        d.reject();
    }
    TfrmDlgOkCancelHelp largo;
    // Long enough to need more width than a dialog without content would take.
    largo.setWindowTitle(QString::fromUtf8("Lançamento de item na solicitação de compras"));
    ASSERT_TRUE(ui::test::ShowActive(largo));
    EXPECT_GE(largo.width(), largo.fontMetrics().horizontalAdvance(largo.windowTitle()));
    largo.reject();
    TfrmDlgOkCancelHelp alto;
    // The content needs only 200, so the dialog is free to shrink from the 5000 asked for down to
    // the height the screen has available.
    alto.pnlConteudo->setMinimumHeight(200);
    alto.resize(600, 5000);
    ASSERT_TRUE(ui::test::ShowActive(alto));
    const QRect livre = alto.screen()->availableGeometry();
    EXPECT_LE(alto.height(), livre.height());
    alto.reject();
}

// A dialog keeps the size it first shows with, so the user cannot resize it
// and it has no size grip; a part of its own shown later makes it grow. A
// dialog made resizable stays resizable.
TEST(OkCancelHelpBase, ADialogKeepsItsSizeUnlessMadeResizable) {
    ui::test::EnsureApplication();
    TfrmDlgOkCancelHelp fixo;
    auto* layout = new QVBoxLayout(fixo.pnlConteudo);
    auto* parte = new QLabel("parte", fixo.pnlConteudo);
    // Taller than the 200 the dialog is given below, so showing it later cannot fit without
    // growth.
    parte->setMinimumHeight(400);
    parte->hide();
    layout->addWidget(parte);
    fixo.resize(400, 200);
    ASSERT_TRUE(ui::test::ShowActive(fixo));
    const QSize mostrado = fixo.size();
    // Equal minimum and maximum sizes are what fix the dialog: the resize further down asks for
    // 100 more each way and is cut back to the size shown.
    EXPECT_EQ(fixo.minimumSize(), mostrado);
    EXPECT_EQ(fixo.maximumSize(), mostrado);
    EXPECT_FALSE(fixo.isSizeGripEnabled());
    fixo.resize(mostrado + QSize(100, 100));
    EXPECT_EQ(fixo.size(), mostrado) << "the size is kept";
    parte->show();
    // Showing a child only posts a layout request, so the events must be handled before the new
    // height can be read.
    QApplication::sendPostedEvents();
    QApplication::processEvents();
    EXPECT_GE(fixo.height(), 400) << "a part shown later has room";
    // After growing, the dialog is fixed again, now at its new size.
    EXPECT_EQ(fixo.minimumSize(), fixo.maximumSize());
    fixo.reject();

    TfrmDlgOkCancelHelp livre;
    // Set before the first showing, which is when the size would otherwise be fixed.
    livre.SetRedimensionavel(true);
    livre.resize(400, 200);
    ASSERT_TRUE(ui::test::ShowActive(livre));
    EXPECT_NE(livre.minimumSize(), livre.maximumSize());
    livre.resize(500, 300);
    EXPECT_EQ(livre.size(), QSize(500, 300));
    livre.reject();
}

}  // namespace
