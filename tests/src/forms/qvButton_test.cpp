/*
 * Exercises a push button that works together with its dialog form. A click first stores the
 * button's modal result in the form, then runs the handler, and afterwards the form closes if a
 * result other than mrNone remains. The handler can therefore veto or request the closing, while
 * an error it throws is shown and cancels it. The remaining cases cover the ways a click is
 * triggered or refused: mouse, Enter, Escape, accelerator, focus and the disabled state.
 */
#include "forms/qvButton.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QVBoxLayout>

#include "forms/fmDlgGeneric.h"
#include "rtl/Exceptions.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/FocusExit.h"

namespace {

using forms::TqvButton;

class TqvButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&form);
        edit = new QLineEdit(&form);
        ok = new TqvButton("&Ok", &form);
        cancel = new TqvButton("Cancela", &form);
        layout->addWidget(edit);
        layout->addWidget(ok);
        layout->addWidget(cancel);
        ok->SetModalResult(ui::mrOk);
        cancel->SetModalResult(ui::mrCancel);
        cancel->SetCancel(true);
        ASSERT_TRUE(ui::test::ShowActive(form));
        // Starting in the edit gives the keyboard and focus tests a known origin outside both
        // buttons.
        edit->setFocus();
    }
    forms::TfrmDlgGeneric form;
    QLineEdit* edit = nullptr;
    TqvButton* ok = nullptr;
    TqvButton* cancel = nullptr;
};

TEST_F(TqvButtonTest, IsCreatedAsTheProgramsButton) {
    TqvButton b;
    EXPECT_EQ(b.size(), QSize(75, 25));
    EXPECT_TRUE(b.isEnabled());
    EXPECT_EQ(b.focusPolicy(), Qt::TabFocus);
    EXPECT_EQ(b.GradientStartColor(), 0xFDFDFDu);
    EXPECT_EQ(b.GradientEndColor(), 0xCDCCDFu);
}

TEST_F(TqvButtonTest, WithoutAHandlerTheFormClosesWithTheButtonsResult) {
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), ui::mrOk);
}

TEST_F(TqvButtonTest, TheResultIsSetBeforeTheHandlerWhichMayKeepTheDialogOpen) {
    int seen = -1;
    ok->OnClick = [&](TqvButton&) {
        seen = form.result();
        // Putting back mrNone withdraws the mrOk already stored, which is what keeps the form
        // open.
        form.SetModalResult(ui::mrNone);
    };
    ok->Click();
    EXPECT_EQ(seen, ui::mrOk);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(TqvButtonTest, AHandlerOfAButtonWithoutResultMayCloseTheDialog) {
    TqvButton validate("Validar", &form);
    validate.show();
    bool valid = false;
    validate.OnClick = [&](TqvButton&) {
        // Setting the result does not close the form on the spot; the next check still sees it
        // visible, and it disappears once the handler has returned.
        if (valid) form.SetModalResult(ui::mrOk);
        EXPECT_TRUE(form.isVisible());  // closes when the click is over
    };
    validate.Click();
    EXPECT_TRUE(form.isVisible());
    valid = true;
    validate.Click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), ui::mrOk);
}

TEST_F(TqvButtonTest, AnErrorInTheHandlerIsShownAndLeavesTheDialogOpen) {
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectExceptionBox("Falhou");
    ok->OnClick = [](TqvButton&) { throw rtl::Exception("Falhou"); };
    ok->Click();
    EXPECT_TRUE(form.isVisible());
    // The result had been set to mrOk before the handler threw, so it must be reset, or the form
    // would close despite the error.
    EXPECT_EQ(form.result(), ui::mrNone);
}

TEST_F(TqvButtonTest, EnterPressesTheFocusedOrTheDefaultButtonAndEscapeTheCancelOne) {
    int okClicks = 0, cancelClicks = 0;
    ok->OnClick = [&](TqvButton&) {
        ++okClicks;
        // Both handlers withdraw the result so that the same form survives the whole series of key
        // presses.
        form.SetModalResult(ui::mrNone);
    };
    cancel->OnClick = [&](TqvButton&) {
        ++cancelClicks;
        form.SetModalResult(ui::mrNone);
    };
    QTest::keyClick(edit, Qt::Key_Return);  // no default button yet
    EXPECT_EQ(okClicks, 0);
    ok->SetDefault(true);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(okClicks, 1);
    EXPECT_TRUE(edit->hasFocus());  // the default button does not take the focus
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(cancelClicks, 1);
    cancel->setFocus();
    // The focused button takes Enter ahead of the default one, so the cancel count rises although
    // ok is the default.
    QTest::keyClick(cancel, Qt::Key_Return);
    EXPECT_EQ(cancelClicks, 2);
    QTest::keyClick(cancel, Qt::Key_Space);
    EXPECT_EQ(cancelClicks, 3);
}

TEST_F(TqvButtonTest, APressIsIgnoredWhenTheFocusCannotBeTaken) {
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectExceptionBox("Código inválido");
    // The edit's exit check throws when the button tries to take the focus. The focus stays put
    // and the click is dropped, so mrOk never closes the form.
    ui::SetOnExit(edit, [] { throw rtl::Exception("Código inválido"); });
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(edit->hasFocus());
    // Left in place, the check could run again when the form goes away and the edit loses the
    // focus, raising a box nobody expects.
    ui::SetOnExit(edit, nullptr);
}

TEST_F(TqvButtonTest, TheAcceleratorPressesTheButton) {
    int clicks = 0;
    ok->OnClick = [&](TqvButton&) {
        ++clicks;
        form.SetModalResult(ui::mrNone);
    };
    QTest::keyClick(edit, Qt::Key_O, Qt::AltModifier);
    // Retries while events are processed, because the accelerator may be delivered after the key
    // call returns.
    QTRY_COMPARE(clicks, 1);
}

TEST_F(TqvButtonTest, DisabledButtonsDoNotClick) {
    ok->setEnabled(false);
    // A click from code is refused just like one from the mouse; either would otherwise close the
    // form with mrOk.
    ok->Click();
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_TRUE(form.isVisible());
    QImage image = ok->grab().toImage();
    // Sampled near the top edge, away from the caption, so that the pixel shows the disabled
    // background and not text.
    EXPECT_EQ(image.pixelColor(ok->width() / 2, 3), QColor(241, 241, 237));
}

}  // namespace
