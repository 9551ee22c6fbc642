#include "ui/FocusExit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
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

// A click on the form's cancel button cancels whatever the box holds: the
// focus going to it runs none of the box's checks (before, a box holding a
// text its check refused kept the focus and "Cancela" did nothing); the
// focus going on from it to another box runs them then.
TEST_F(FocusExitTest, TheCancelButtonTakesTheFocusWithoutTheBoxsChecks) {
    auto* cancela = new QPushButton("Cancela", &window);
    window.layout()->addWidget(cancela);
    ui::BotaoCancela(cancela);
    bool cancelado = false;
    QObject::connect(cancela, &QPushButton::clicked, [&] { cancelado = true; });
    ui::SetExitCheck(a, [this] {
        log.push_back("check a");
        throw rtl::EConvertError("'SupSenha77' recusado");
    });
    ui::test::ScriptedDialogs dialogs;
    QTest::mouseClick(cancela, Qt::LeftButton);
    EXPECT_TRUE(cancelado);
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_TRUE(dialogs.Done());
    // Going on to another box leaves the box: its check runs and keeps it.
    dialogs.ExpectExceptionBox("'SupSenha77' recusado");
    b->setFocus();
    EXPECT_TRUE(a->hasFocus());
    EXPECT_EQ(log, std::vector<std::string>{"check a"});
}

// A key that acts on what the screen shows (a save) reads the box being
// typed in as leaving it does: its check, then its exit handler, the focus
// staying; a refusal raises for the key to stop.
TEST_F(FocusExitTest, ReadingABoxRunsItsCheckAndItsExitWithoutMovingTheFocus) {
    bool recusar = true;
    ui::SetExitCheck(a, [&] {
        log.push_back("check a");
        if (recusar) throw rtl::EConvertError("recusado");
    });
    EXPECT_THROW(ui::LerCaixa(a), rtl::EConvertError);
    EXPECT_EQ(log, std::vector<std::string>{"check a"});
    log.clear();
    recusar = false;
    ui::LerCaixa(a);
    EXPECT_EQ(log, (std::vector<std::string>{"check a", "exit a"}));
    EXPECT_TRUE(a->hasFocus());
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

// Document windows of a main window's document area: each keeps its own focus,
// and closing one, or a click on its frame, runs no exit check of its boxes.
class FocusExitMdiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::EnsureApplication();
        area = new QMdiArea(&principal);
        principal.setCentralWidget(area);
        for (int i = 0; i < 2; ++i) {
            auto* form = new QWidget;
            auto* layout = new QVBoxLayout(form);
            auto* x = new QLineEdit(form);
            auto* y = new QLineEdit(form);
            layout->addWidget(x);
            layout->addWidget(y);
            const std::string n = std::to_string(i);
            for (auto [w, name] : {std::pair<QWidget*, std::string>{x, "x" + n}, {y, "y" + n}}) {
                ui::SetOnEnter(w, [this, name = name] { log.push_back("enter " + name); });
                ui::SetOnExit(w, [this, name = name] { log.push_back("exit " + name); });
            }
            sub[i] = area->addSubWindow(form);
            sub[i]->setAttribute(Qt::WA_DeleteOnClose);
            campos[i][0] = x;
            campos[i][1] = y;
        }
        ASSERT_TRUE(ui::test::ShowActive(principal));
        for (auto* s : sub) s->show();
        area->setActiveSubWindow(sub[0]);
        campos[0][0]->setFocus();
        log.clear();
    }

    QMainWindow principal;
    QMdiArea* area = nullptr;
    QMdiSubWindow* sub[2] = {};
    QLineEdit* campos[2][2] = {};
    std::vector<std::string> log;
};

TEST_F(FocusExitMdiTest, MovingWithinADocumentWindowRunsItsHandlers) {
    campos[0][1]->setFocus();
    EXPECT_EQ(log, (std::vector<std::string>{"exit x0", "enter y0"}));
}

TEST_F(FocusExitMdiTest, ClosingTheDocumentWindowRunsNoExitCheck) {
    sub[0]->close();
    QApplication::processEvents();
    for (const std::string& l : log) EXPECT_NE(l, "exit x0");
}

TEST_F(FocusExitMdiTest, MinimisingAndTheFrameRunNoExitCheck) {
    sub[0]->setFocus();  // the frame itself (title bar, its buttons)
    sub[0]->showMaximized();
    sub[0]->showNormal();
    sub[0]->showMinimized();
    QApplication::processEvents();
    for (const std::string& l : log) EXPECT_NE(l.rfind("exit", 0), 0u) << l;
}

// An exit check that sends the focus back to its box (a refused value) in a
// document window: leaving the box again runs the check again.
TEST_F(FocusExitMdiTest, AHandlerThatKeepsTheFocusInADocumentWindowRunsAgainOnTheNextExit) {
    ui::SetOnExit(campos[0][0], [this] {
        log.push_back("exit x0");
        campos[0][0]->setFocus();
    });
    campos[0][1]->setFocus();
    EXPECT_TRUE(campos[0][0]->hasFocus());
    campos[0][1]->setFocus();
    EXPECT_EQ(log, (std::vector<std::string>{"exit x0", "exit x0"}));
}

TEST_F(FocusExitMdiTest, AnotherDocumentWindowIsAnotherFormAndComingBackRunsNothing) {
    area->setActiveSubWindow(sub[1]);
    campos[1][0]->setFocus();
    for (const std::string& l : log) EXPECT_NE(l, "exit x0");
    log.clear();
    area->setActiveSubWindow(sub[0]);
    campos[0][0]->setFocus();
    for (const std::string& l : log) EXPECT_NE(l, "enter x0");
}

}  // namespace
