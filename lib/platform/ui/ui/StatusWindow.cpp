#include "ui/StatusWindow.h"

#include <QApplication>
#include <algorithm>
#include <mutex>
#include <vector>

namespace ui {
namespace {

class SilentWindow final : public IStatusWindow {
public:
    void SetMensagem(const std::string&) override {}
};

class SilentProvider final : public IStatusWindowProvider {
public:
    IStatusWindow* Exibir(const std::string&, bool, int, StatusCancelHandler) override {
        std::lock_guard<std::mutex> guard(lock_);
        open_.push_back(std::make_unique<SilentWindow>());
        return open_.back().get();
    }
    void Fechar(IStatusWindow* window) override {
        std::lock_guard<std::mutex> guard(lock_);
        open_.erase(std::remove_if(open_.begin(), open_.end(), [window](const auto& w) { return w.get() == window; }),
                    open_.end());
    }

private:
    std::mutex lock_;
    std::vector<std::unique_ptr<SilentWindow>> open_;
};

std::mutex providerLock;

std::shared_ptr<IStatusWindowProvider>& Provider() {
    static auto* provider = new std::shared_ptr<IStatusWindowProvider>(std::make_shared<SilentProvider>());
    return *provider;
}

std::shared_ptr<IStatusWindowProvider> Current() {
    std::lock_guard<std::mutex> guard(providerLock);
    return Provider();
}

}  // namespace

IStatusWindow* ExibirStatus(const std::string& mensagem, bool mostrarProgresso, int maximo,
                            StatusCancelHandler onCancel) {
    return Current()->Exibir(mensagem, mostrarProgresso, maximo, std::move(onCancel));
}

void FecharStatus(IStatusWindow* window) {
    if (window) Current()->Fechar(window);
}

void SetStatusWindowProvider(std::shared_ptr<IStatusWindowProvider> provider) {
    std::lock_guard<std::mutex> guard(providerLock);
    Provider() = provider ? std::move(provider) : std::make_shared<SilentProvider>();
}

namespace {

// The live TEsperaStatus scopes (main thread only), oldest first.
std::vector<TEsperaStatus*>& Esperas() {
    static auto* esperas = new std::vector<TEsperaStatus*>;
    return *esperas;
}

}  // namespace

void EncerrarEsperas() {
    // Newest first: each gives back the cursor it set.
    const std::vector<TEsperaStatus*> vivas = Esperas();
    for (auto it = vivas.rbegin(); it != vivas.rend(); ++it) (*it)->Encerrar();
    Current()->OcultarTodas();
}

TEsperaStatus::TEsperaStatus(const std::string& mensagem) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursor_ = true;
    try {
        janela_ = ExibirStatus(mensagem);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    Esperas().push_back(this);
}

TEsperaStatus::~TEsperaStatus() {
    Encerrar();
    auto& esperas = Esperas();
    esperas.erase(std::remove(esperas.begin(), esperas.end(), this), esperas.end());
}

void TEsperaStatus::Encerrar() {
    IStatusWindow* janela = janela_;
    janela_ = nullptr;
    FecharStatus(janela);
    if (cursor_) {
        cursor_ = false;
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace ui

// Called by the dialog service before it shows anything (DialogService.cpp).
extern "C" void ov_EncerrarEsperas() { ui::EncerrarEsperas(); }
