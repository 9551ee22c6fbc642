#pragma once
// TfrmDlgStatus: the window long operations show while they work: a title band,
// the message, an optional progress bar and an optional "Interromper" button
// that calls the caller's cancel handler. Not modal: the caller goes on and must
// call Fechar, also on error. It is also the status window of the screens
// layer (ui::ExibirStatus) once Instalar has run. While the program waits on
// an outside service the window shows "Cancelar" instead (OferecerCancelar),
// the one button that takes a click during the wait.
#include <functional>
#include <string>

#include "fmDlgGeneric.h"
#include "ui/StatusWindow.h"

class QFrame;
class QLabel;
class QProgressBar;

namespace forms {

class TqvButton;
class TqvLabel;

class TfrmDlgStatus : public TfrmDlgGeneric, public ui::IStatusWindow {
    Q_OBJECT
public:
    explicit TfrmDlgStatus(QWidget* parent = nullptr);
    ~TfrmDlgStatus() override;

    // Creates the window (owned by the application), shows it at once (mapped
    // and painted before it returns, so it stays on the screen while the
    // caller blocks) and returns it. With a cancel handler "Interromper" shows and the bar, 290
    // pixels wide, takes the maximum; with mostrarProgresso the bar shows.
    static TfrmDlgStatus* Exibir(const std::string& mensagem, bool mostrarProgresso = false, int maximo = 100,
                                 ui::StatusCancelHandler onCancel = {});
    // Hides and frees the window; nullptr is accepted.
    static void Fechar(TfrmDlgStatus* window);
    // Makes this window the one ui::ExibirStatus shows.
    static void Instalar();

    void SetMensagem(const std::string& text) override;
    // "Cancelar" calls aoCancelar until an empty function takes it away (the
    // caller's "Interromper", if any, comes back).
    void OferecerCancelar(std::function<void()> aoCancelar) override;

    QFrame* pnlTopo = nullptr;
    TqvLabel* lblTitulo = nullptr;
    QLabel* Label1 = nullptr;
    QProgressBar* pbStatus = nullptr;
    TqvButton* btnCancelar = nullptr;

private:
    // Longest wait for the window system to map a new window.
    static constexpr int kEsperaExposicaoMs = 1000;
    // Waits until the window is mapped, then paints it.
    void MostrarJa();

    // Shows the button as the caller's cancel handler or the wait want it.
    void ArrumarBotao();

    ui::StatusCancelHandler onCancel_;
    std::function<void()> aoCancelarEspera_;
};

}  // namespace forms
