/*
 * Checks that a form sees the keys aimed at its child controls before they do, and can keep them.
 * Each test installs a callback on a form, sends keys to a focused control and compares what the
 * callback counted or recorded with what the control received. A key preview callback that returns
 * true consumes the key, and false lets it go on to the control. The last two tests put the form
 * inside a larger window, where it must leave the other controls' keys alone and can claim a key
 * from an application shortcut.
 */
#include "ui/KeyPreview.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "support/ui/QtTestApp.h"

namespace {

// The form is the parent of both controls and deletes them, so the plain pointers stay valid for
// the whole test.
class KeyPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::EnsureApplication();
        auto* layout = new QVBoxLayout(&form);
        edit = new QLineEdit(&form);
        memo = new QPlainTextEdit(&form);
        layout->addWidget(edit);
        layout->addWidget(memo);
        ASSERT_TRUE(ui::test::ShowActive(form));
    }
    QWidget form;
    QLineEdit* edit = nullptr;
    QPlainTextEdit* memo = nullptr;
};

TEST_F(KeyPreviewTest, CtrlEnterPressesOkWhicheverControlHasTheFocus) {
    int pressed = 0;
    ui::InstallCtrlEnterOk(&form, [&] { ++pressed; });
    // Covers both Enter keys: the one on the keypad also carries KeypadModifier, which must not
    // stop the match with Ctrl.
    struct Case {
        QWidget* target;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } cases[] = {
        {edit, Qt::Key_Return, Qt::ControlModifier},
        {memo, Qt::Key_Return, Qt::ControlModifier},
        {memo, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier},
    };
    for (const auto& c : cases) {
        c.target->setFocus();
        QTest::keyClick(c.target, c.key, c.mods);
    }
    EXPECT_EQ(pressed, 3);
    EXPECT_EQ(memo->toPlainText(), "");  // the memo never saw the keys
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Return);  // plain Enter stays with the memo
    EXPECT_EQ(pressed, 3);
    // The plain Enter split the empty memo into two blocks, which shows that it arrived there.
    EXPECT_EQ(memo->blockCount(), 2);
}

TEST_F(KeyPreviewTest, TheFormSeesEachKeyOnceBeforeTheControl) {
    std::vector<int> keys;
    ui::InstallKeyPreview(&form, [&](QKeyEvent& key) {
        keys.push_back(key.key());
        return key.key() == Qt::Key_X;  // consumes X
    });
    edit->setFocus();
    // The callback sees all three letters, but the line edit gets only "a" and "b".
    QTest::keyClicks(edit, "axb");
    EXPECT_EQ(edit->text(), "ab");
    QTest::keyClick(edit, Qt::Key_Return);  // ignored by the line edit, travels to its parents
    // Return is listed once, although the form could meet it again as the event climbs from the
    // line edit.
    EXPECT_EQ(keys, (std::vector<int>{Qt::Key_A, Qt::Key_X, Qt::Key_B, Qt::Key_Return}));
}

TEST_F(KeyPreviewTest, KeysOfOtherWindowsAreNotSeen) {
    int seen = 0;
    ui::InstallKeyPreview(&form, [&](QKeyEvent&) {
        ++seen;
        return false;
    });
    // A separate top-level window, not a child of the form, so the count must stay at zero.
    QLineEdit other;
    ASSERT_TRUE(ui::test::ShowActive(other));
    QTest::keyClicks(&other, "abc");
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(other.text(), "abc");
}

}  // namespace

// A form placed inside another window (a sub-window of a main window) sees the
// keys of its own controls only, not those of the window around it.
TEST(KeyPreviewInsideAWindowTest, TheFormSeesItsOwnKeysButNotThoseOfTheWindowAroundIt) {
    ui::test::EnsureApplication();
    QWidget janela;
    auto* layout = new QVBoxLayout(&janela);
    auto* fora = new QLineEdit(&janela);
    auto* forma = new QWidget(&janela);
    auto* dentro = new QLineEdit(forma);
    layout->addWidget(fora);
    layout->addWidget(forma);
    ASSERT_TRUE(ui::test::ShowActive(janela));
    std::string vistas;
    ui::InstallKeyPreview(forma, [&](QKeyEvent& key) {
        vistas += key.text().toStdString();
        return key.key() == Qt::Key_X;  // consumes X
    });
    dentro->setFocus();
    QTest::keyClicks(dentro, "axb");
    EXPECT_EQ(dentro->text(), "ab");
    fora->setFocus();
    // The "x" stays in this text because the callback, which would consume it, is not asked about
    // controls outside the form.
    QTest::keyClicks(fora, "cxd");
    EXPECT_EQ(fora->text(), "cxd");
    EXPECT_EQ(vistas, "axb") << "each key of the form's control once, none of the other control's";
}

// A key the form owns reaches its handler even when the window around it has
// an application-wide shortcut on that key; other keys keep the shortcut.
TEST(KeyPreviewInsideAWindowTest, AKeyTheFormOwnsBeatsTheApplicationShortcut) {
    ui::test::EnsureApplication();
    QWidget janela;
    auto* layout = new QVBoxLayout(&janela);
    auto* fora = new QLineEdit(&janela);
    auto* forma = new QWidget(&janela);
    auto* dentro = new QLineEdit(forma);
    layout->addWidget(fora);
    layout->addWidget(forma);
    int atalhoF6 = 0, atalhoF5 = 0, formaF6 = 0;
    auto* f6 = new QAction(&janela);
    f6->setShortcut(QKeySequence(Qt::Key_F6));
    // With this context the shortcut fires whichever control has the focus, so it competes with
    // the form for the key.
    f6->setShortcutContext(Qt::ApplicationShortcut);
    janela.addAction(f6);
    QObject::connect(f6, &QAction::triggered, [&] { ++atalhoF6; });
    auto* f5 = new QAction(&janela);
    f5->setShortcut(QKeySequence(Qt::Key_F5));
    f5->setShortcutContext(Qt::ApplicationShortcut);
    janela.addAction(f5);
    QObject::connect(f5, &QAction::triggered, [&] { ++atalhoF5; });
    ASSERT_TRUE(ui::test::ShowActive(janela));
    // The last argument tells which keys the form owns, here F6 without modifiers. Qt tries
    // shortcuts before it delivers a key press, so the callback's own return value would come too
    // late to hold the shortcut back.
    ui::InstallKeyPreview(
        forma,
        [&](QKeyEvent& key) {
            if (key.key() != Qt::Key_F6) return false;
            ++formaF6;
            return true;
        },
        [](const QKeyEvent& key) { return key.key() == Qt::Key_F6 && key.modifiers() == Qt::NoModifier; });
    dentro->setFocus();
    QTest::keyClick(dentro, Qt::Key_F6);
    // F5 is not claimed, so its shortcut still fires: the counts are one for the form's F6, none
    // for the F6 shortcut and one for F5.
    QTest::keyClick(dentro, Qt::Key_F5);
    EXPECT_EQ(formaF6, 1);
    EXPECT_EQ(atalhoF6, 0);
    EXPECT_EQ(atalhoF5, 1);
    fora->setFocus();
    QTest::keyClick(fora, Qt::Key_F6);
    EXPECT_EQ(atalhoF6, 1) << "outside the form the shortcut holds";
}
