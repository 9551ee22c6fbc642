/*
 * Walks a page-by-page window with its forward, back and cancel buttons and checks what each
 * leaves behind: the current page, the button captions, the modal result and the calls to the
 * overridable hook. A handler set on the window sees each page change before it happens and may
 * redirect it.
 */
#include "forms/fmWizard.h"

#include <gtest/gtest.h>

#include <QTabBar>
#include <QTabWidget>

#include "forms/qvButton.h"
#include "support/ui/QtTestApp.h"
#include "ui/DialogService.h"

namespace {

// Counts the calls to the hook, which must run once on finishing and not at all on moving between
// pages or cancelling.
class Wizard : public forms::TfrmWizard {
public:
    int antesDeConcluir = 0;
    void AntesDeConcluir() override { ++antesDeConcluir; }
};

TEST(TfrmWizard, OnePageShowsConcluirAtOnceAndNeverVoltar) {
    Wizard w;
    ASSERT_TRUE(ui::test::ShowActive(w));
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("Brevanto 12.0 - Sistema de Automação Comercial"));
    EXPECT_EQ(w.btnAvancar->Caption(), "Concluir");
    EXPECT_FALSE(w.btnVoltar->isVisible());
    EXPECT_FALSE(w.PageControl1->tabBar()->isVisible());
    w.btnAvancar->Click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), ui::mrOk);
    EXPECT_EQ(w.antesDeConcluir, 1);
}

TEST(TfrmWizard, WalksItsPagesForwardAndBack) {
    Wizard w;
    // The window already has one page, so these two make three, with indexes 0 to 2.
    w.PageControl1->addTab(new QWidget, "2");
    w.PageControl1->addTab(new QWidget, "3");
    std::vector<std::string> changes;
    // Writes direction, current page and proposed page: "F01" is forward from 0 to 1, "B21" back
    // from 2 to 1.
    w.OnMudarPagina = [&](bool forward, int current, int& next) {
        changes.push_back(std::string(forward ? "F" : "B") + std::to_string(current) + std::to_string(next));
    };
    ASSERT_TRUE(ui::test::ShowActive(w));
    EXPECT_EQ(w.btnAvancar->Caption(), QString::fromUtf8("Avançar >"));
    EXPECT_FALSE(w.btnVoltar->isVisible());
    w.btnAvancar->Click();
    EXPECT_EQ(w.PageControl1->currentIndex(), 1);
    EXPECT_TRUE(w.btnVoltar->isVisible());
    EXPECT_TRUE(w.btnVoltar->isEnabled());
    w.btnAvancar->Click();
    EXPECT_EQ(w.btnAvancar->Caption(), "Concluir");
    w.btnVoltar->Click();
    w.btnVoltar->Click();
    EXPECT_EQ(w.PageControl1->currentIndex(), 0);
    EXPECT_FALSE(w.btnVoltar->isVisible());
    EXPECT_EQ(changes, (std::vector<std::string>{"F01", "F12", "B21", "B10"}));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.antesDeConcluir, 0);
}

TEST(TfrmWizard, TheHandlerMayChooseTheNextPage) {
    Wizard w;
    w.PageControl1->addTab(new QWidget, "2");
    w.PageControl1->addTab(new QWidget, "3");
    // The proposed page arrives as 1; writing 2 skips a page and lands on the last, hence the
    // caption "Concluir".
    w.OnMudarPagina = [](bool forward, int, int& next) {
        if (forward) next = 2;
    };
    ASSERT_TRUE(ui::test::ShowActive(w));
    w.btnAvancar->Click();
    EXPECT_EQ(w.PageControl1->currentIndex(), 2);
    EXPECT_EQ(w.btnAvancar->Caption(), "Concluir");
}

TEST(TfrmWizard, CancelarClosesWithCancel) {
    Wizard w;
    ASSERT_TRUE(ui::test::ShowActive(w));
    w.btnCancelar->Click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), ui::mrCancel);
    EXPECT_EQ(w.antesDeConcluir, 0);
}

}  // namespace
