/*
 * Checks the number prompt and the standard message boxes through scripted dialogs: a test first
 * queues what it expects and then calls the function under test. For the prompt, the queued
 * callback plays the user on the open dialog, and what it copied out is compared after the call
 * has returned.
 */
#include "forms/qvDialogs.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "forms/CustomEdit.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"

namespace {

TEST(ObterNumero, ShowsTheValueSelectedAndRefusesAThirdDecimal) {
    ui::test::ScriptedDialogs dialogs;
    QString shown, selected, title, prompt;
    dialogs.ExpectDialog("frmObterNumero", [&](QDialog& d) {
        auto* edt = d.findChild<forms::TqvEdit*>("edtValor");
        title = d.windowTitle();
        prompt = d.findChild<QLabel*>("lblPrompt")->text();
        shown = edt->text();
        selected = edt->selectedText();
        EXPECT_TRUE(edt->hasFocus());
        edt->selectAll();
        // A third decimal is kept as typed and Ok refuses it in words, as
        // pasted; the prompt stays open on it for correction.
        QTest::keyClicks(edt, "3,456");
        EXPECT_EQ(edt->text(), "3,456");
        // Queued before Return is pressed, because the box comes up during that key press. The
        // field name in the message is the prompt without its colon.
        dialogs.ExpectExceptionBox("'3,456' tem mais de 2 casas decimais para o campo 'Informe a quantidade'.");
        QTest::keyClick(edt, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        // end(false) drops any selection, so Backspace removes one digit only: 3,456 becomes 3,45,
        // which fits the two decimals.
        edt->end(false);
        QTest::keyClick(edt, Qt::Key_Backspace);
        EXPECT_EQ(edt->text(), "3,45");
        QTest::keyClick(edt, Qt::Key_Return);  // the default button
    });
    double value = 10.5;
    EXPECT_TRUE(forms::ObterNumero("Quantidade", "Informe a quantidade:", value, 2));
    EXPECT_DOUBLE_EQ(value, 3.45);
    EXPECT_EQ(shown, "10,5");
    EXPECT_EQ(selected, "10,5");
    EXPECT_EQ(title, "Quantidade");
    EXPECT_EQ(prompt, "Informe a quantidade:");
}

TEST(ObterNumero, CancelLeavesTheValue) {
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmObterNumero", [](QDialog& d) {
        // 99 lies within the limits 0 and 100, so it is the cancelling and not a range check that
        // keeps 10.5.
        QTest::keyClicks(d.findChild<forms::TqvEdit*>("edtValor"), "99");
        auto* cancelar = d.findChild<QPushButton*>("btnCancel");
        EXPECT_EQ(cancelar->text(), "Cancelar");  // Portuguese, as every button of the program
        cancelar->click();
    });
    double value = 10.5;
    EXPECT_FALSE(forms::ObterNumero("Quantidade", "Valor:", value, 0.0, 100.0, 2));
    EXPECT_DOUBLE_EQ(value, 10.5);
}

TEST(ObterNumero, TheWindowWidensWithItsPrompt) {
    ui::test::ScriptedDialogs dialogs;
    int shortWidth = 0, longWidth = 0;
    // Builds a callback that writes through a reference to the caller's variable, which therefore
    // has to outlive the dialog it is queued for.
    auto measure = [](int& width) {
        return [&width](QDialog& d) {
            width = d.width();
            auto* ok = d.findChild<QPushButton*>("btnOk");
            // QRect::right() is x + width - 1, hence the + 1: the button ends 6 pixels before the
            // dialog's edge at either width.
            EXPECT_EQ(ok->geometry().right() + 1, d.width() - 6);  // anchored to the right edge
            ok->click();
        };
    };
    dialogs.ExpectDialog("frmObterNumero", measure(shortWidth)).ExpectDialog("frmObterNumero", measure(longWidth));
    double v = 1;
    forms::ObterNumero("C", "A:", v, 0);
    forms::ObterNumero("C", "Um texto de pergunta bem mais comprido:", v, 0);
    EXPECT_GT(longWidth, shortWidth);
}

TEST(StandardBoxes, AreTheScreensLayerOnes) {
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectError("e").ExpectWarning("a").ExpectQuestion("c", "q", ui::mrYes);
    forms::MostrarErro("e");
    forms::MostrarAviso("a");
    // The text comes first and the title second, the reverse of ExpectQuestion; the scripted mrYes
    // comes back as true.
    EXPECT_TRUE(forms::ConfirmarSimNao("q", "c"));
}

}  // namespace
