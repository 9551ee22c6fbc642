#pragma once
// TTotaisJanelaPedido: the order window's totals as the user works them: the
// subtotal discount and its kind, the surcharges (of the order and of the
// items), the down payment and the removal of every discount (the action
// "actCriticaDescTotal", with no key, enabled while the order can change).
// It owns the totals panel (TfmeTotaisPedido), copies what is typed there
// into the editor, runs the editor's discount steps and has the window show
// the outcome.
//
// The window gives what it shares: whether it is filling its boxes (the
// panel's handlers then do nothing), its full refresh, the refresh of the
// totals and the focus on the box the editor names. User-interface thread
// only.
#include <functional>

class QBoxLayout;
class QWidget;

namespace roderad {

class TEditorPedido;
class TfmeTotaisPedido;
struct TAmbienteJanelaPedido;
struct TControlesPedido;

class TTotaisJanelaPedido {
public:
    // What the totals ask of their window.
    struct TServicos {
        std::function<void()> mostrar;             // every box from the editor
        std::function<void()> mostrarTotais;       // the totals and the footer from the editor
        std::function<void()> focarCampoDoEditor;  // the box the editor's last step names
    };

    // `mostrando` is the window's flag of its boxes being filled.
    TTotaisJanelaPedido(QWidget& janela, TControlesPedido& controles, TEditorPedido& editor,
                        const TAmbienteJanelaPedido& ambiente, const bool& mostrando, TServicos servicos);

    // The totals panel at the end of `layout`, and the discounts' removal action.
    void Criar(QBoxLayout* layout);
    TfmeTotaisPedido& Painel() { return *fmeTotais_; }

private:
    // Every discount of the order removed: the items priced again at the
    // instalment retail price with no unit discount, the totals redone.
    // Nothing while the order cannot change.
    void RemoverDescontos();
    // Entering the subtotal discount (personalization 1 removes the discounts).
    void EntrarDescontoSubtotal();
    void SairDescontoSubtotal();
    void SairAcrescimo();
    void SairValorEntrada();
    bool PodeAlterar() const;

    QWidget& janela_;
    TControlesPedido& c_;
    TEditorPedido& editor_;
    const TAmbienteJanelaPedido& ambiente_;
    const bool& mostrando_;
    TServicos servicos_;
    TfmeTotaisPedido* fmeTotais_ = nullptr;
};

}  // namespace roderad
