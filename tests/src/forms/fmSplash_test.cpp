/*
 * Drives the start-up window through the free functions only, for both themes: install the
 * creator, create with a theme number, show, hide or free, and then look among the open windows
 * for the result.
 */
#include "forms/fmSplash.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "brevanto/uSplash.h"
#include "support/ui/QtTestApp.h"

namespace {

// Searches the top-level windows, as the splash functions hand out no pointer; null when none of
// that type is showing.
template <class T>
T* Visible() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
    return nullptr;
}

}  // namespace

TEST(Splash, TheStartUpFunctionsDriveTheWindowOfTheTheme) {
    ui::test::EnsureApplication();
    forms::InstalarSplash();
    brevanto::CreateSplash(0);
    brevanto::SetSplashAppName("Brevanto");
    brevanto::ShowSplash();
    auto* s = Visible<forms::TSplashForm>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->lblMensagens->text().toStdString(), "Carregando");
    EXPECT_EQ(s->lblVersion->text().toStdString(), "Versão:");
    brevanto::SetSplashStatus("Conectando ao Banco de Dados... Aguarde.");
    brevanto::SetSplashVersion("8.1.0.0");
    EXPECT_EQ(s->lblMensagens->text().toStdString(), "Conectando ao Banco de Dados... Aguarde.");
    // The version replaces the whole label, "Versão:" included.
    EXPECT_EQ(s->lblVersion->text().toStdString(), "8.1.0.0");
    EXPECT_EQ(s->lblApp->text().toStdString(), "Brevanto");
    brevanto::HideSplash();
    EXPECT_EQ(Visible<forms::TSplashForm>(), nullptr);
    brevanto::FreeSplash();

    brevanto::CreateSplash(1);
    brevanto::ShowSplash();
    EXPECT_NE(Visible<forms::TfrmSplashDaziRoruv>(), nullptr);
    brevanto::FreeSplash();
    // Removes the creator that InstalarSplash set.
    brevanto::SetCriadorSplash(nullptr);
}
