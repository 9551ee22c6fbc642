#include "ui/StatusWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class RecordingWindow : public ui::IStatusWindow {
public:
    std::vector<std::string> texts;
    void SetMensagem(const std::string& text) override { texts.push_back(text); }
};

class RecordingProvider : public ui::IStatusWindowProvider {
public:
    RecordingWindow window;
    int shown = 0, closed = 0;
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
    ASSERT_NE(w, nullptr);
    w->SetMensagem("passo 2");
    ui::FecharStatus(w);
    ui::FecharStatus(nullptr);
}

TEST(StatusWindow, GoesToTheInstalledProvider) {
    auto provider = std::make_shared<RecordingProvider>();
    ui::SetStatusWindowProvider(provider);
    ui::IStatusWindow* w = ui::ExibirStatus("Aguarde... Localizando");
    w->SetMensagem("fim");
    ui::FecharStatus(w);
    ui::FecharStatus(nullptr);
    ui::SetStatusWindowProvider(nullptr);
    EXPECT_EQ(provider->shown, 1);
    EXPECT_EQ(provider->closed, 1);
    EXPECT_EQ(provider->window.texts, (std::vector<std::string>{"Aguarde... Localizando", "fim"}));
}

}  // namespace
