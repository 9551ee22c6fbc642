#pragma once
// TEntregaJanelaPedido: the order window's delivery side: the delivery,
// carrier and intermediary pages (each panel scrolling in a window too narrow
// for its boxes), their refresh and pending boxes, the focus on the box a
// failed save names, F3 in their boxes, Ctrl+E (the carrier code on the
// carrier page, else the delivery page's type and addresses) and what the
// payment method asks of the delivery (the payment method "82": own delivery,
// and the first registered address chosen).
//
// The window gives what a change on a page asks of it: the totals and the
// actions' state refreshed. User-interface thread only.
#include <functional>

class QWidget;

namespace roderad {

class TEditorPedido;
class TRegrasFormaPgto;
class TfmeEntregaPedido;
class TfmeIntermediadorPedido;
class TfmeTransportadoraPedido;
struct TAmbienteFormaPgto;
struct TAmbienteJanelaPedido;
struct TControlesPedido;

class TEntregaJanelaPedido {
public:
    TEntregaJanelaPedido(QWidget& janela, TControlesPedido& controles, TEditorPedido& editor,
                         TAmbienteJanelaPedido& ambiente, std::function<void()> alterado);

    // The three pages, on the window's page control (pgcEntrega).
    void CriarPaginas();
    TfmeTransportadoraPedido& Transportadora() { return *transportadora_; }
    TfmeIntermediadorPedido& Intermediador() { return *intermediador_; }
    void AdicionarEndereco();  // "+" of the delivery page
    void Mostrar();
    // What is typed in a delivery box and not yet left, into the order.
    void GravarPendentes();
    // The editor's focus target when it is a box of the delivery side (true: focused).
    bool Focar();
    bool TeclaF3(QWidget* foco);
    // Ctrl+E: the carrier code on the carrier page, else the delivery page's type and addresses.
    void TeclaCtrlE();
    // The payment method "82": own delivery, and the first registered address chosen.
    void LigarFormaPgto(TAmbienteFormaPgto& ambiente);
    void SelecionarEnderecoFormaPgto(TRegrasFormaPgto& regras);

private:
    QWidget& janela_;
    TControlesPedido& c_;
    TEditorPedido& editor_;
    TAmbienteJanelaPedido& ambiente_;
    std::function<void()> alterado_;
    TfmeEntregaPedido* entrega_ = nullptr;
    TfmeTransportadoraPedido* transportadora_ = nullptr;
    TfmeIntermediadorPedido* intermediador_ = nullptr;
};

}  // namespace roderad
