/*
 * Checks the status window functions with and without an installed provider, and that a prompt
 * never appears under a window still telling the user to wait. A recording provider counts windows
 * shown, closed and hidden, while a recording dialog service notes the state of the screen at the
 * moment each prompt arrives. Provider and dialog service are installed globally, so the tests
 * that set them also put them back at their end.
 */
#include "ui/StatusWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <functional>
#include <vector>

#include "support/ui/QtTestApp.h"
#include "ui/DialogService.h"

namespace {

class RecordingWindow : public ui::IStatusWindow {
public:
    std::vector<std::string> texts;
    void SetMensagem(const std::string& text) override { texts.push_back(text); }
};

// Hands out the same window for each request, so the texts of all requests gather in one list, and
// closing checks that this very window comes back.
class RecordingProvider : public ui::IStatusWindowProvider {
public:
    RecordingWindow window;
    int shown = 0, closed = 0, hidden = 0;
    void OcultarTodas() override { ++hidden; }
    ui::IStatusWindow* Exibir(const std::string& msg, bool, int, ui::StatusCancelHandler) override {
        ++shown;
        window.SetMensagem(msg);
        return &window;
    }
    void Fechar(ui::IStatusWindow* w) override {
        EXPECT_EQ(w, &window);
        ++closed;
    }
};

TEST(StatusWindow, WithoutTheFormsTheWindowShowsNothing) {
    ui::IStatusWindow* w = ui::ExibirStatus("Aguarde...");
    // Even without a provider the caller gets a usable window, so code that reports progress needs
    // no null check.
    ASSERT_NE(w, nullptr);
    w->SetMensagem("passo 2");
    ui::FecharStatus(w);
    ui::FecharStatus(nullptr);
}

TEST(StatusWindow, GoesToTheInstalledProvider) {
    // The test keeps its own share of the provider, so the counts can still be read after it is
    // uninstalled.
    auto provider = std::make_shared<RecordingProvider>();
    ui::SetStatusWindowProvider(provider);
    ui::IStatusWindow* w = ui::ExibirStatus("Aguarde... Localizando");
    w->SetMensagem("fim");
    ui::FecharStatus(w);
    ui::FecharStatus(nullptr);
    ui::SetStatusWindowProvider(nullptr);
    EXPECT_EQ(provider->shown, 1);
    // Two calls to FecharStatus, one close: the null one must stop before the provider, whose
    // Fechar would also fail on a pointer other than its window.
    EXPECT_EQ(provider->closed, 1);
    EXPECT_EQ(provider->window.texts, (std::vector<std::string>{"Aguarde... Localizando", "fim"}));
}

// What the screen held when each prompt came: status windows still open
// (shown and not closed, or not hidden since) and the wait cursor.
class TEstadoNaCaixa final : public ui::IDialogService {
public:
    explicit TEstadoNaCaixa(RecordingProvider& p) : provider_(p) {}
    std::vector<std::string> vistos;
    int ShowMessageBox(const ui::MessageBoxRequest& r) override {
        Anotar("caixa " + r.text);
        return ui::mrOk;
    }
    ui::PasswordAnswer PromptPassword(const ui::PasswordRequest&) override {
        Anotar("senha");
        return {};
    }
    int ExecDialog(QDialog&) override {
        Anotar("dialogo");
        return ui::mrCancel;
    }

private:
    void Anotar(const std::string& o) {
        // With shown 1, closed 0 and hidden 0 a window is still open and the note gets its suffix.
        // Either closed 1 or hidden 1 makes it false.
        const bool janelaAberta = provider_.shown > provider_.closed && provider_.hidden == 0;
        vistos.push_back(o + (janelaAberta ? " com janela de espera" : "") +
                         (QApplication::overrideCursor() ? " com cursor de espera" : ""));
        // A hide counts for one prompt only; without this reset, an earlier hide would mask a
        // window left open under a later prompt.
        provider_.hidden = 0;
    }
    RecordingProvider& provider_;
};

// No answer comes under a waiting window: a box, a password prompt or a
// dialog shown while a TEsperaStatus lives ends it first (window closed,
// cursor given back), and hides any other status window; the scope's end
// then closes nothing twice.
TEST(StatusWindow, ABoxShownDuringAWaitEndsTheWaitFirst) {
    auto provider = std::make_shared<RecordingProvider>();
    ui::SetStatusWindowProvider(provider);
    auto servico = std::make_shared<TEstadoNaCaixa>(*provider);
    // The earlier service is kept so that it can be installed again at the end.
    auto anterior = ui::SetDialogService(servico);
    QDialog dialogo;
    struct Caso {
        const char* nome;
        std::function<void()> mostrar;
        std::string visto;
    };
    const Caso casos[] = {
        {"box",
         [] { ui::ShowMessageBox("Email enviado com sucesso", "Enviar email", ui::MsgIcon::Information, ui::mbOk); },
         "caixa Email enviado com sucesso"},
        {"password prompt", [] { ui::PromptPassword({}); }, "senha"},
        {"dialog", [&dialogo] { ui::ExecDialog(dialogo); }, "dialogo"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        servico->vistos.clear();
        // The hidden count isn't reset here because noting a prompt already does that.
        provider->shown = provider->closed = 0;
        {
            // The inner block sets the lifetime under test: the wait begins here, the prompt must
            // end it early, and the destructor then runs with nothing left to close.
            ui::TEsperaStatus espera("Aguarde. Enviando e-mail...");
            EXPECT_NE(QApplication::overrideCursor(), nullptr);
            c.mostrar();
            EXPECT_EQ(provider->closed, 1) << "the waiting window stayed under the answer";
        }
        EXPECT_EQ(provider->closed, 1) << "the window was closed twice";
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the cursor was given back once";
        // The bare text proves the order: had the window or the cursor still been there when the
        // prompt came, a suffix would follow it.
        EXPECT_EQ(servico->vistos, std::vector<std::string>{c.visto});
    }
    // A status window shown without the scope is hidden before the box.
    ui::IStatusWindow* solta = ui::ExibirStatus("Enviando a entrega...");
    servico->vistos.clear();
    ui::MostrarAviso("Falhou");
    // This window is still not closed, so only a hide before the box can keep the suffix out of
    // the note.
    EXPECT_EQ(servico->vistos, std::vector<std::string>{"caixa Falhou"});
    ui::FecharStatus(solta);
    ui::SetDialogService(anterior);
    ui::SetStatusWindowProvider(nullptr);
}

}  // namespace
