#pragma once
// The status window of long operations, reachable from layers below the forms:
// the forms install the real window (TfrmDlgStatus) as the provider; until then
// ExibirStatus gives a window that shows nothing.
//
// Every wait on an outside service can be ended by staff. A status window
// shown on the user-interface thread is one step of the program
// (rtl::TEtapaExterna, without a time limit of its own) for as long as it is
// open; each wait of the network layer inside it (rtl::TEsperaExterna) shows
// its button "Cancelar" while the wait lasts, and the button cancels the step:
// the wait ends at once and every later call of the step fails, so the step
// is said not done as a whole. A wait with no status window open shows one of
// its own, "Aguarde. Comunicando com o servidor <host:port>...", with the
// button. InstalarEsperasExternas puts these hooks in (QtMainThreadHooks does).
#include <functional>
#include <memory>
#include <string>

namespace ui {

class IStatusWindow {
public:
    virtual ~IStatusWindow() = default;
    virtual void SetMensagem(const std::string& text) = 0;
    // Shows the button "Cancelar", which calls aoCancelar; an empty function
    // takes it away. A window without buttons ignores it.
    virtual void OferecerCancelar(std::function<void()> aoCancelar) { (void)aoCancelar; }
};

// Called with the window when the user presses "Interromper".
using StatusCancelHandler = std::function<void(IStatusWindow& sender)>;

class IStatusWindowProvider {
public:
    virtual ~IStatusWindowProvider() = default;
    virtual IStatusWindow* Exibir(const std::string& mensagem, bool mostrarProgresso, int maximo,
                                  StatusCancelHandler onCancel) = 0;
    virtual void Fechar(IStatusWindow* window) = 0;
    // Hides every window it shows (each stays its caller's, to be closed).
    virtual void OcultarTodas() {}
};

// Shows the window (not modal) and returns it; the caller must FecharStatus it,
// also on error.
IStatusWindow* ExibirStatus(const std::string& mensagem, bool mostrarProgresso = false, int maximo = 100,
                            StatusCancelHandler onCancel = {});
// Hides and frees the window; nullptr is accepted.
void FecharStatus(IStatusWindow* window);

// A waiting window never covers an answer: before any box, question,
// password prompt or modal dialog the dialog service calls this, which ends
// every TEsperaStatus (its window closed, the cursor given back) and hides
// every other status window still open. On the main thread.
void EncerrarEsperas();

// nullptr restores the window that shows nothing.
void SetStatusWindowProvider(std::shared_ptr<IStatusWindowProvider> provider);

// The step of a status window: begun when it shows, ended when it closes.
// ExibirStatus and FecharStatus call them; a window shown by other means
// (TfrmDlgStatus::Exibir) calls them itself. Calling again does nothing.
void IniciarEtapaJanela(IStatusWindow* janela);
void EncerrarEtapaJanela(IStatusWindow* janela);

// Puts in (or, false, takes out) the hooks of rtl::TEsperaExterna that offer
// "Cancelar" in the status window of each wait on an outside service.
void InstalarEsperasExternas(bool instalar);
// The message of the window a wait shows when no status window is open.
std::string MensagemEsperaExterna(const std::string& servico);

// The status window and the wait cursor for the time of one step that blocks
// the user-interface thread while it waits on something outside (a mail
// server): shown, and on the screen, when the constructor returns; closed by
// the destructor, also when the step fails, or earlier by the first box the
// program shows (EncerrarEsperas). End the scope before showing the step's
// answer. On the main thread.
class TEsperaStatus {
public:
    explicit TEsperaStatus(const std::string& mensagem);
    ~TEsperaStatus();
    TEsperaStatus(const TEsperaStatus&) = delete;
    TEsperaStatus& operator=(const TEsperaStatus&) = delete;

    // Closes the window and gives the cursor back now (once).
    void Encerrar();

private:
    IStatusWindow* janela_ = nullptr;
    bool cursor_ = false;
};

}  // namespace ui
