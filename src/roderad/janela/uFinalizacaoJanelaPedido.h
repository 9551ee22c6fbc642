#pragma once
// TFinalizacaoJanelaPedido: the finalisation of the order in the order
// window. The finalisation object comes from the surroundings; this adds the
// document form's steps after it committed (the print and picking-list
// offers) and keeps what those steps have asked so far.
//
// The window gives its editor and how to refresh itself, save and focus the
// delivery boxes, print the order and its picking list. User-interface thread
// only.
#include <functional>
#include <memory>

#include "roderad/pedido/uFormulariosPedido.h"

namespace roderad {

class TEditorPedido;
class TFinalizacaoPedido;
struct TAmbienteJanelaPedido;

class TFinalizacaoJanelaPedido {
public:
    struct TServicos {
        std::function<void()> mostrar;               // refreshes every control
        std::function<void()> gravarEntrega;         // the delivery boxes' pending values into the order
        std::function<void()> focarEntrega;          // the delivery box that refused
        std::function<void()> imprimir;              // "Imprimir (F4)"
        std::function<void(bool)> imprimirRomaneio;  // the picking list (complete or not)
    };
    TFinalizacaoJanelaPedido(TEditorPedido& editor, const TAmbienteJanelaPedido& ambiente, TServicos servicos);

    // A finalisation object of the surroundings with the document form's own
    // steps after finalising.
    std::shared_ptr<TFinalizacaoPedido> Criar();
    // The finalisation and its after-steps.
    void Finalizar(TFinalizacaoPedido& finalizacao);
    bool TemItensSemRomaneio();

private:
    void AposFinalizarDocumento();

    TEditorPedido& editor_;
    const TAmbienteJanelaPedido& ambiente_;
    TServicos servicos_;
    TEstadoFinalizacao estado_;
    // A step of the document form after finalising failed (its error is not
    // one of the delivery boxes).
    bool falhaAposFinalizar_ = false;
};

}  // namespace roderad
