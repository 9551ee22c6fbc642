/*
 * Opens and closes status windows through a replaceable provider and ties them to the cancelling
 * of outside waits. ExibirStatus asks the current provider for a window and, on the main thread,
 * records a step for it; FecharStatus undoes both. When a wait begins, its hook puts the cancel
 * button in the newest recorded window not hidden, or opens one, and the end hook reverses that.
 * The provider pointer has a lock, while the lists of steps, waits and TEsperaStatus scopes have
 * none and rely on the main thread.
 */
#include "ui/StatusWindow.h"

#include <QApplication>
#include <algorithm>
#include <mutex>
#include <vector>

#include "rtl/EtapaExterna.h"
#include "rtl/MainThread.h"

namespace ui {
namespace {

class SilentWindow final : public IStatusWindow {
public:
    void SetMensagem(const std::string&) override {}
};

// Owns the windows it hands out, so a caller gets a real pointer that stays valid until Fechar.
// The cancel handler is dropped and so is not called.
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

// The pointer is allocated once and not freed, so it can still be used while static objects are
// destroyed. Callers hold providerLock.
std::shared_ptr<IStatusWindowProvider>& Provider() {
    static auto* provider = new std::shared_ptr<IStatusWindowProvider>(std::make_shared<SilentProvider>());
    return *provider;
}

// Returns a copy made under the lock. The call on the provider then runs unlocked, and the copy
// keeps that provider alive even if another thread replaces it meanwhile.
std::shared_ptr<IStatusWindowProvider> Current() {
    std::lock_guard<std::mutex> guard(providerLock);
    return Provider();
}

// A status window open on the user-interface thread, and the step it is.
struct TJanelaEtapa {
    IStatusWindow* janela;
    // Held by pointer so that the step keeps its address when the vector grows or shifts; the
    // cancel function of a wait keeps that address.
    std::unique_ptr<rtl::TEtapaExterna> etapa;
    // Set by EncerrarEsperas: the window is still its caller's to close, but a new wait no longer
    // puts its button there.
    bool oculta = false;
};

// Oldest first; main thread only.
std::vector<TJanelaEtapa>& JanelasEtapas() {
    static auto* janelas = new std::vector<TJanelaEtapa>;
    return *janelas;
}

// A wait under way: the window showing its "Cancelar" and whether the wait
// opened that window itself.
struct TEsperaAberta {
    IStatusWindow* janela;
    bool propria;
};

// Used as a stack: the end hook closes the wait begun last.
std::vector<TEsperaAberta>& EsperasAbertas() {
    static auto* esperas = new std::vector<TEsperaAberta>;
    return *esperas;
}

void InicioEsperaExterna(rtl::TEtapaExterna& etapa, const std::string& servico) {
    // The newest status window on the screen shows the button; cancelling
    // ends its step too, so nothing more of that window's work is asked.
    TJanelaEtapa* dona = nullptr;
    auto& janelas = JanelasEtapas();
    for (auto it = janelas.rbegin(); it != janelas.rend(); ++it)
        if (!it->oculta && it->janela) {
            dona = &*it;
            break;
        }
    TEsperaAberta espera{nullptr, false};
    rtl::TEtapaExterna* daJanela = nullptr;
    if (dona) {
        espera.janela = dona->janela;
        // The step's address is taken, not the entry's, because the entry may move in the vector
        // while the wait lasts.
        daJanela = dona->etapa.get();
    } else {
        // Asks the provider directly, so this function records no step for the window; the wait's
        // own step is the one to cancel.
        espera.janela = Current()->Exibir(MensagemEsperaExterna(servico), false, 100, {});
        espera.propria = true;
    }
    // Pushed even when the provider gave no window, so that each end hook pops the entry of its
    // own wait.
    EsperasAbertas().push_back(espera);
    if (espera.janela)
        espera.janela->OferecerCancelar([&etapa, daJanela] {
            // Both steps are captured by address, so they must live until FimEsperaExterna takes
            // the button away or closes the window.
            etapa.Cancelar();
            if (daJanela) daJanela->Cancelar();
        });
}

void FimEsperaExterna() {
    auto& esperas = EsperasAbertas();
    if (esperas.empty()) return;
    const TEsperaAberta espera = esperas.back();
    esperas.pop_back();
    if (!espera.janela) return;
    if (espera.propria)
        Current()->Fechar(espera.janela);
    else
        espera.janela->OferecerCancelar({});
}

}  // namespace

std::string MensagemEsperaExterna(const std::string& servico) {
    return servico.empty() ? std::string("Aguarde. Comunicando com o servidor...")
                           : "Aguarde. Comunicando com o servidor " + servico + "...";
}

void InstalarEsperasExternas(bool instalar) {
    if (!instalar) {
        rtl::SetGanchosEsperaExterna({});
        return;
    }
    rtl::SetGanchosEsperaExterna({&InicioEsperaExterna, &FimEsperaExterna});
}

// Off the main thread nothing is recorded, since the list has no lock. A window already in the
// list keeps its first step, so ExibirStatus and the window itself may both call this.
void IniciarEtapaJanela(IStatusWindow* janela) {
    if (!janela || !rtl::IsMainThread()) return;
    auto& janelas = JanelasEtapas();
    for (const auto& j : janelas)
        if (j.janela == janela) return;
    janelas.push_back({janela, std::make_unique<rtl::TEtapaExterna>(), false});
}

void EncerrarEtapaJanela(IStatusWindow* janela) {
    if (!janela || !rtl::IsMainThread()) return;
    auto& janelas = JanelasEtapas();
    janelas.erase(
        std::remove_if(janelas.begin(), janelas.end(), [janela](const TJanelaEtapa& j) { return j.janela == janela; }),
        janelas.end());
}

IStatusWindow* ExibirStatus(const std::string& mensagem, bool mostrarProgresso, int maximo,
                            StatusCancelHandler onCancel) {
    IStatusWindow* janela = Current()->Exibir(mensagem, mostrarProgresso, maximo, std::move(onCancel));
    IniciarEtapaJanela(janela);
    return janela;
}

void FecharStatus(IStatusWindow* window) {
    if (!window) return;
    // The step goes first, so the list does not keep a pointer to a window already freed.
    EncerrarEtapaJanela(window);
    Current()->Fechar(window);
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
    // The scopes' windows left this list when they were closed above; what remains belongs to
    // other callers. Marking them hidden makes a later wait open a window of its own.
    for (auto& j : JanelasEtapas()) j.oculta = true;
    Current()->OcultarTodas();
}

TEsperaStatus::TEsperaStatus(const std::string& mensagem) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursor_ = true;
    try {
        janela_ = ExibirStatus(mensagem);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the cursor is given back here.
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

// Each member is cleared before its resource is released, so a second call, such as the
// destructor's after EncerrarEsperas, closes nothing twice and pops no cursor set by someone else.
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
