#pragma once
// TSenhaVendedorJanelaPedido: the salesperson password of the order window.
// The password is asked (through the surroundings) when the editor needs it;
// given with a release time, it is not asked again until the user has been
// idle that long: an application-wide input filter keeps the time of the last
// input and a timer looks at it each second.
//
// The window gives its controls (the timer is made here) and how to refresh
// itself. User-interface thread only.
#include <functional>

class QWidget;

namespace roderad {

class TEditorPedido;
struct TAmbienteJanelaPedido;
struct TControlesPedido;
namespace tela_pedido {
class TMonitorEntrada;
}

class TSenhaVendedorJanelaPedido {
public:
    TSenhaVendedorJanelaPedido(QWidget& janela, TControlesPedido& controles, TEditorPedido& editor,
                               const TAmbienteJanelaPedido& ambiente, std::function<void()> mostrar);

    // The timer of the idle time (tmrProtecaoSenhaVendedor).
    void CriarTimer();
    bool Exigida() const;
    // Asks the password when it is required; false: not given.
    bool Solicitar();
    // The password required again, without a release time (a new or opened order).
    void Exigir();
    // Input now: the idle time starts again.
    void RegistrarEntrada();
    // Each second: the password required again after the idle time.
    void VerificarOcioso();

private:
    QWidget& janela_;
    TControlesPedido& c_;
    TEditorPedido& editor_;
    const TAmbienteJanelaPedido& ambiente_;
    std::function<void()> mostrar_;
    tela_pedido::TMonitorEntrada* monitor_ = nullptr;
    int tempoLiberacao_ = 0;
};

}  // namespace roderad
