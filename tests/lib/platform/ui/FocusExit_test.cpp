#include "ui/FocusExit.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <string>
#include <vector>

#include "rtl/Exceptions.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"

namespace {

class FocusExitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::EnsureApplication();
        auto* layout = new QVBoxLayout(&window);
        inner = new QWidget(&window);
        auto* innerLayout = new QVBoxLayout(inner);
        a = new QLineEdit(inner);
        b = new QLineEdit(inner);
        innerLayout->addWidget(a);
        innerLayout->addWidget(b);
        c = new QLineEdit(&window);
        layout->addWidget(inner);
        layout->addWidget(c);
        for (auto [w, name] : {std::pair<QWidget*, std::string>{a, "a"}, {b, "b"}, {c, "c"}, {inner, "inner"}}) {
            ui::SetOnEnter(w, [this, name = name] { log.push_back("enter " + name); });
            ui::SetOnExit(w, [this, name = name] { log.push_back("exit " + name); });
        }
        ASSERT_TRUE(ui::test::ShowActive(window));
        a->setFocus();
        log.clear();
    }

    QWidget window;
    QWidget* inner = nullptr;
    QLineEdit* a = nullptr;
    QLineEdit* b = nullptr;
    QLineEdit* c = nullptr;
    std::vector<std::string> log;
};

TEST_F(FocusExitTest, ExitThenEnterAlongTheContainers) {
    b->setFocus();
    EXPECT_EQ(log, (std::vector<std::string>{"exit a", "enter b"}));
    log.clear();
    c->setFocus();
    EXPECT_EQ(log, (std::vector<std::string>{"exit b", "exit inner", "enter c"}));
    log.clear();
    a->setFocus();
    EXPECT_EQ(log, (std::vector<std::string>{"exit c", "enter inner", "enter a"}));
}

TEST_F(FocusExitTest, AnExitThatRaisesKeepsTheFocusAndReportsTheError) {
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectExceptionBox("CPF inválido");
    ui::SetOnExit(a, [this] {
        log.push_back("exit a");
        throw rtl::Exception("CPF inválido");
    });
    c->setFocus();
    EXPECT_TRUE(a->hasFocus());
    EXPECT_EQ(log, std::vector<std::string>{"exit a"});  // no enter of c, no exit of inner
}

TEST_F(FocusExitTest, TheSilentAbortKeepsTheFocusWithoutABox) {
    ui::test::ScriptedDialogs dialogs;
    ui::SetOnExit(a, [] { rtl::Abort(); });
    b->setFocus();
    EXPECT_TRUE(a->hasFocus());
}

TEST_F(FocusExitTest, AHandlerThatMovesTheFocusSkipsTheEnter) {
    ui::SetOnExit(a, [this] {
        log.push_back("exit a");
        a->setFocus();
    });
    c->setFocus();
    EXPECT_TRUE(a->hasFocus());
    EXPECT_EQ(log, (std::vector<std::string>{"exit a", "exit inner"}));
}

TEST_F(FocusExitTest, AnotherWindowTakingTheFocusRunsNoHandler) {
    QLineEdit other;
    ASSERT_TRUE(ui::test::ShowActive(other));
    ASSERT_TRUE(ui::test::ShowActive(window));
    EXPECT_TRUE(log.empty()) << log.front();
}

TEST(FocusExit, TheFirstWidgetFocusedInAWindowIsEntered) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QLineEdit(&window);
    layout->addWidget(first);
    std::vector<std::string> log;
    ui::SetOnEnter(first, [&] { log.push_back("enter"); });
    first->setFocus();
    ASSERT_TRUE(ui::test::ShowActive(window));
    EXPECT_EQ(log, std::vector<std::string>{"enter"});
}

}  // namespace
