// The item-cancellation dialog played by the user: typed item number and
// reason, the refusals that keep it open, the confirmation, and the order
// editor cancelling an item through it.
#include "roderad/janela/fmDlgCancelarItem.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include "forms/CustomEdit.h"
#include "forms/qvButton.h"
#include "roderad/janela/uDialogosPedidoQt.h"
#include "support/roderad/EditorTeste.h"
#include "support/ui/Controle.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/dmImageLists.h"

using ui::test::Controle;

namespace {

using namespace roderad;

// The confirmation text shared by the scripted questions, which must match the dialog's wording.
const char* const kPergunta = "Tem certeza que deseja realizar esta operação?";

// The cast is unchecked. It holds because the handlers are registered for the name
// "frmDlgCancelarItem".
TfrmDlgCancelarItem& Dlg(QDialog& d) { return static_cast<TfrmDlgCancelarItem&>(d); }

// Replaces the number by real key presses, so the box's own key handling takes part, which setText
// would bypass. The old text is selected and deleted first, because the box starts with "000" and
// the digits would otherwise join it.
void DigitarItem(TfrmDlgCancelarItem& d, const QString& numero) {
    Controle<forms::TqvEdit>(d, "edtNumItem")->setFocus();
    Controle<forms::TqvEdit>(d, "edtNumItem")->selectAll();
    QTest::keyClick(Controle<forms::TqvEdit>(d, "edtNumItem"), Qt::Key_Backspace);
    QTest::keyClicks(Controle<forms::TqvEdit>(d, "edtNumItem"), numero);
}

// Only makes sure the Qt application exists. Each test scripts its own dialogs, so no expectations
// carry over from one to the next.
class CancelarItemDlgTest : public ::testing::Test {
protected:
    void SetUp() override { ui::test::EnsureApplication(); }
};

}  // namespace

TEST_F(CancelarItemDlgTest, ControlsAndCaptions) {
    TfrmDlgCancelarItem d;
    EXPECT_EQ(d.windowTitle().toStdString(), "Cancelar Item");
    EXPECT_EQ(Controle<QLabel>(d, "lblNumItem")->text().toStdString(), "Informe o Nº Item:");
    EXPECT_EQ(Controle<QLabel>(d, "lblMotivo")->text().toStdString(), "Informe o Motivo:");
    EXPECT_EQ(Controle<forms::TqvEdit>(d, "edtNumItem")->Text(), "000");
    EXPECT_TRUE(Controle<forms::TqvEdit>(d, "edtNumItem")->Alignment() & Qt::AlignRight);
    EXPECT_TRUE(Controle<QPlainTextEdit>(d, "memMotivo")->toPlainText().isEmpty());
    // Tab belongs to the reason's text here and does not move on to the next control;
    // ReasonLengthLimits types one to prove it.
    EXPECT_FALSE(Controle<QPlainTextEdit>(d, "memMotivo")->tabChangesFocus());
    EXPECT_EQ(d.btnOk->Caption().toStdString(), "Ok");
    EXPECT_EQ(d.btnCancela->Caption().toStdString(), "Cancela");
    if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
        d.grab().save(capturas + "/TfrmDlgCancelarItem.png");
}

// A number typed that the box refuses is refused in words by Ok, the dialog
// staying open on it: a fourth digit was dropped by the box's length ("1234"
// was item 123), a letter was dropped ("1a" was item 1).
TEST_F(CancelarItemDlgTest, ANumberTheBoxRefusesIsRefusedInWordsByOk) {
    ui::test::ScriptedDialogs dialogos;
    // The handler runs inside Executar, while the dialog is open, and captures dialogos so that it
    // can add the expected refusals case by case.
    dialogos.ExpectDialog("frmDlgCancelarItem", [&](QDialog& dlg) {
        auto& d = Dlg(dlg);
        const struct {
            const char* digitado;
            const char* recusa;
        } casos[] = {{"1234", "'1234' tem mais de 3 dígitos para o campo 'Informe o Nº Item'."},
                     {"1a", "'1a' não é um número válido para o campo 'Informe o Nº Item'."}};
        for (const auto& c : casos) {
            SCOPED_TRACE(c.digitado);
            DigitarItem(d, c.digitado);
            EXPECT_EQ(Controle<forms::TqvEdit>(d, "edtNumItem")->Text(), c.digitado);
            // Registered before the click, because the box pops up during Click().
            dialogos.ExpectExceptionBox(c.recusa);
            d.btnOk->Click();
            EXPECT_TRUE(d.isVisible());
            // The text must survive the refusal as typed, so the user can correct it.
            EXPECT_EQ(Controle<forms::TqvEdit>(d, "edtNumItem")->Text(), c.digitado);
        }
        // Neither case was accepted, so the dialog has to be closed by hand to let Executar return
        // false.
        d.reject();
    });
    std::int32_t item = 0;
    std::string motivo;
    // With 2000 as the highest item, 1234 would be in range. The refusal therefore comes from the
    // number of digits and not from the range check.
    EXPECT_FALSE(TfrmDlgCancelarItem::Executar(item, motivo, 2000, false));
    EXPECT_EQ(item, 0);
    EXPECT_TRUE(dialogos.Done());
}

// Leaving "Nº Item" with a text it cannot take, typed or pasted, is refused
// in words there, the focus and the text kept: no item has a negative
// number (before, "-2" was kept on leaving and refused only by Ok).
TEST_F(CancelarItemDlgTest, LeavingTheItemBoxRefusesWhatItCannotTake) {
    ui::test::ScriptedDialogs dialogos;
    dialogos.ExpectDialog("frmDlgCancelarItem", [&](QDialog& dlg) {
        auto& d = Dlg(dlg);
        auto* caixa = Controle<forms::TqvEdit>(d, "edtNumItem");
        const struct {
            const char* texto;
            const char* recusa;
        } casos[] = {{"-2", "'-2' não é um número válido para o campo 'Informe o Nº Item'."},
                     {"1a2", "'1a2' não é um número válido para o campo 'Informe o Nº Item'."},
                     {"2,5", "'2,5' não é um número inteiro para o campo 'Informe o Nº Item'."},
                     {"1234", "'1234' tem mais de 3 dígitos para o campo 'Informe o Nº Item'."}};
        // Four texts entered in two ways give eight rounds on one open dialog.
        for (const bool colado : {false, true})
            for (const auto& c : casos) {
                SCOPED_TRACE(std::string(c.texto) + (colado ? " pasted" : " typed"));
                if (colado) {
                    caixa->setFocus();
                    caixa->selectAll();
                    // insert() puts the whole text over the selection in one step, as a paste
                    // does, while DigitarItem sends it key by key.
                    caixa->insert(c.texto);
                } else {
                    DigitarItem(d, c.texto);
                }
                dialogos.ExpectExceptionBox(c.recusa);
                // Only the focus goes to Ok and the button is not pressed, so the refusal has to
                // come from leaving the box.
                d.btnOk->setFocus(Qt::TabFocusReason);
                // Checked in each round, so a missing message is reported for the text that caused
                // it.
                EXPECT_TRUE(dialogos.Done());
                EXPECT_TRUE(caixa->hasFocus());
                EXPECT_EQ(caixa->Text(), c.texto);
            }
        // Rejecting raises no further message although "1234" is still in the box; the Done()
        // after Executar would show a missing one, and no other is scripted.
        d.reject();
    });
    std::int32_t item = 0;
    std::string motivo;
    EXPECT_FALSE(TfrmDlgCancelarItem::Executar(item, motivo, 2000, false));
    EXPECT_TRUE(dialogos.Done());
}

// Refusals keep the dialog open: a number out of 1..highest, a reason of 9
// characters, and "No" to the question; then 10 characters typed in lower
// case come back in upper case.
TEST_F(CancelarItemDlgTest, RefusalsKeepItOpenUntilConfirmed) {
    ui::test::ScriptedDialogs dialogos;
    dialogos.ExpectDialog("frmDlgCancelarItem", [](QDialog& dlg) {
        auto& d = Dlg(dlg);
        // The dialog opens ready for typing the item number.
        EXPECT_TRUE(Controle<forms::TqvEdit>(d, "edtNumItem")->hasFocus());
        EXPECT_TRUE(Controle<QPlainTextEdit>(d, "memMotivo")->isVisible());
        // One value on each side of the range 1 to 12: 0 is just below and 13 just above.
        for (const char* numero : {"0", "13"}) {
            SCOPED_TRACE(numero);
            DigitarItem(d, numero);
            d.btnOk->Click();
            EXPECT_TRUE(d.isVisible());
        }
        DigitarItem(d, "12");
        Controle<QPlainTextEdit>(d, "memMotivo")->setFocus();
        QTest::keyClicks(Controle<QPlainTextEdit>(d, "memMotivo"), "curto abc");  // 9 characters
        // Letters turn to upper case while they are typed, not only when the reason is handed
        // back.
        EXPECT_EQ(Controle<QPlainTextEdit>(d, "memMotivo")->toPlainText().toStdString(), "CURTO ABC");
        d.btnOk->Click();
        EXPECT_TRUE(d.isVisible());
        // The focus and the cursor are still at the end of the reason, so this key makes it "CURTO
        // ABCD", exactly the minimum of 10 characters.
        QTest::keyClicks(Controle<QPlainTextEdit>(d, "memMotivo"), "d");
        d.btnOk->Click();  // answered No
        EXPECT_TRUE(d.isVisible());
        // Ctrl is needed because a plain Return puts a line break into the reason. This time the
        // scripted answer is Yes, so the dialog closes.
        QTest::keyClick(Controle<QPlainTextEdit>(d, "memMotivo"), Qt::Key_Return,
                        Qt::ControlModifier);  // Ctrl+Enter is Ok
    });
    // The answers are used in this order: two range warnings for 0 and 13, one for the short
    // reason, then No for the first valid Ok and Yes for the second.
    dialogos.ExpectMessage(ui::MsgIcon::Warning, "Cancelar item", "O número do item deve ser um número entre 1 e 12")
        .ExpectMessage(ui::MsgIcon::Warning, "Cancelar item", "O número do item deve ser um número entre 1 e 12")
        .ExpectMessage(ui::MsgIcon::Warning, "Cancelar item",
                       "Informe um motivo entre 10 e 80 caracteres e tente novamente")
        .ExpectQuestion("Cancelamento de item", kPergunta, ui::mrNo)
        .ExpectQuestion("Cancelamento de item", kPergunta, ui::mrYes);
    std::int32_t item = 0;
    std::string motivo;
    // The 12 passed in is the highest item number and also appears in the range message.
    ASSERT_TRUE(TfrmDlgCancelarItem::Executar(item, motivo, 12, true));
    EXPECT_EQ(item, 12);
    EXPECT_EQ(motivo, "CURTO ABCD");
    EXPECT_TRUE(dialogos.Done());
}

// The reason's length counts line breaks and tabs; 81 characters are refused.
TEST_F(CancelarItemDlgTest, ReasonLengthLimits) {
    // The lengths are chosen at the limits: 40 + 1 line break + 39 = 80 is the longest allowed, 3
    // + 1 tab + 6 = 10 the shortest, and 81 is one too many.
    struct Caso {
        const char* nome;
        QString digitado;
        bool aceito;
    } casos[] = {
        {"80 with a line break", QString(40, 'a') + "\n" + QString(39, 'b'), true},
        {"10 with a tab", QString("abc\tdefghi"), true},
        {"81", QString(81, 'x'), false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ui::test::ScriptedDialogs dialogos;
        dialogos.ExpectDialog("frmDlgCancelarItem", [&](QDialog& dlg) {
            auto& d = Dlg(dlg);
            DigitarItem(d, "1");
            Controle<QPlainTextEdit>(d, "memMotivo")->setFocus();
            // The text is sent one character at a time because the line break and the tab need
            // their own keys.
            for (QChar ch : c.digitado) {
                if (ch == '\n')
                    QTest::keyClick(Controle<QPlainTextEdit>(d, "memMotivo"), Qt::Key_Return);
                else if (ch == '\t')
                    QTest::keyClick(Controle<QPlainTextEdit>(d, "memMotivo"), Qt::Key_Tab);
                else
                    QTest::keyClicks(Controle<QPlainTextEdit>(d, "memMotivo"), QString(ch));
            }
            // The focus is still in the reason, so Tab was taken as a character.
            EXPECT_TRUE(Controle<QPlainTextEdit>(d, "memMotivo")->hasFocus());
            EXPECT_EQ(Controle<QPlainTextEdit>(d, "memMotivo")->toPlainText(), c.digitado.toUpper());
            d.btnOk->Click();
            // An accepted reason has closed the dialog through the Yes. A refused one leaves it
            // open, and it must be cancelled or Executar would not return.
            if (d.isVisible()) d.btnCancela->Click();
        });
        // An accepted reason leads to the question, a refused one to the warning; never both.
        if (c.aceito)
            dialogos.ExpectQuestion("Cancelamento de item", kPergunta, ui::mrYes);
        else
            dialogos.ExpectMessage(ui::MsgIcon::Warning, "Cancelar item",
                                   "Informe um motivo entre 10 e 80 caracteres e tente novamente");
        std::int32_t item = 0;
        std::string motivo;
        EXPECT_EQ(TfrmDlgCancelarItem::Executar(item, motivo, 3, true), c.aceito);
        if (c.aceito) {
            // The reason comes back with its line break or tab kept, only in upper case.
            EXPECT_EQ(motivo, c.digitado.toUpper().toStdString());
        }
        EXPECT_TRUE(dialogos.Done());
    }
}

// Without a reason the reason controls are hidden, the dialog is the small one
// and the reason given back is empty.
TEST_F(CancelarItemDlgTest, WithoutReason) {
    ui::test::ScriptedDialogs dialogos;
    dialogos.ExpectDialog("frmDlgCancelarItem", [](QDialog& dlg) {
        auto& d = Dlg(dlg);
        EXPECT_FALSE(Controle<QPlainTextEdit>(d, "memMotivo")->isVisible());
        EXPECT_FALSE(Controle<QLabel>(d, "lblMotivo")->isVisible());
        // Without the reason controls the dialog must also be narrower, not just have them hidden.
        EXPECT_LT(d.width(), 448);
        DigitarItem(d, "2");
        // Ctrl+Enter confirms from the number box as well, not only from the reason.
        QTest::keyClick(Controle<forms::TqvEdit>(d, "edtNumItem"), Qt::Key_Return, Qt::ControlModifier);
    });
    dialogos.ExpectQuestion("Cancelamento de item", kPergunta, ui::mrYes);
    std::int32_t item = 0;
    // Starting with "x" shows that the reason is really emptied and not just left as it was.
    std::string motivo = "x";
    ASSERT_TRUE(TfrmDlgCancelarItem::Executar(item, motivo, 2, false));
    EXPECT_EQ(item, 2);
    EXPECT_EQ(motivo, "");
}

// Cancel and Escape close without asking and leave the caller's values.
TEST_F(CancelarItemDlgTest, CancelLeavesTheValues) {
    // Both ways of giving up must act alike. No question is scripted, so Done() and the results
    // cover closing without confirmation.
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancela");
        ui::test::ScriptedDialogs dialogos;
        dialogos.ExpectDialog("frmDlgCancelarItem", [&](QDialog& dlg) {
            auto& d = Dlg(dlg);
            DigitarItem(d, "1");
            if (escape)
                QTest::keyClick(Controle<forms::TqvEdit>(d, "edtNumItem"), Qt::Key_Escape);
            else
                d.btnCancela->Click();
        });
        // The starting values differ from the typed item 1 and from an empty reason, so
        // overwriting either would be noticed.
        std::int32_t item = 7;
        std::string motivo = "ANTES";
        EXPECT_FALSE(TfrmDlgCancelarItem::Executar(item, motivo, 5, true));
        EXPECT_EQ(item, 7);
        EXPECT_EQ(motivo, "ANTES");
        EXPECT_TRUE(dialogos.Done());
    }
}

namespace roderad::teste {

// Prepares the application and the image lists before the base SetUp, so both exist by the time
// the editor's own set-up runs.
class DialogosEditorTest : public EditorTest {
protected:
    void SetUp() override {
        ui::test::EnsureApplication();
        ui::TImageLists::Criar();
        EditorTest::SetUp();
    }
};

// The editor opens the real dialog once its slots are filled: the typed
// number and reason cancel that item.
TEST_F(DialogosEditorTest, EditorCancelsThroughTheDialog) {
    // The right to cancel items is added before Criar builds the editor.
    direitos.push_back("P_CANC_IT_PEDI");
    Criar();
    // Two items are entered, which makes 2 the highest number the dialog accepts: 3 is refused and
    // 1 goes through.
    Lancar("1001", 3);
    Lancar("1002", 1);
    // Puts the real dialogs into the editor's slots. It has to happen before CancelarItem, which
    // opens its dialog through them.
    PreencherDialogosPedido(editor->Dialogos());
    dialogos.ExpectDialog("frmDlgCancelarItem", [](QDialog& dlg) {
        auto& d = static_cast<TfrmDlgCancelarItem&>(dlg);
        DigitarItem(d, "3");  // only two items
        d.btnOk->Click();
        DigitarItem(d, "1");
        Controle<QPlainTextEdit>(d, "memMotivo")->setFocus();
        QTest::keyClicks(Controle<QPlainTextEdit>(d, "memMotivo"), "cliente desistiu");
        d.btnOk->Click();
    });
    dialogos.ExpectMessage(ui::MsgIcon::Warning, "Cancelar item", "O número do item deve ser um número entre 1 e 2")
        .ExpectQuestion("Cancelamento de item", kPergunta, ui::mrYes);
    editor->Itens().CancelarItem();
    // Only the chosen item changes: item 1 gets status "C" and the reason in upper case, while
    // item 2 keeps "E".
    EXPECT_EQ(Item(1).STATUS, "C");
    EXPECT_EQ(Item(1).MOTIVO_CANCELAMENTO, "CLIENTE DESISTIU");
    EXPECT_EQ(Item(2).STATUS, "E");
    EXPECT_TRUE(dialogos.Done());
}

}  // namespace roderad::teste
