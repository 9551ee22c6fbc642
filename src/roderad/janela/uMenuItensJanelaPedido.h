#pragma once
// TMenuItensJanelaPedido: the order window's item-grid menu: "Carregar itens
// de um orçamento" (an order with no items yet), "Copiar para todos" (the
// customer's purchase-order column only), "Listagem de Roderad
// Participantes" and "Exportar". It makes the menu on the grid, keeps its
// entries' state with the order's and runs them on the editor; the window is
// shown again after a change, also when it fails.
//
// The window gives its full refresh and the refresh of its actions' state
// (run as the menu opens). User-interface thread only.
#include <functional>

class QWidget;

namespace roderad {

class TEditorPedido;
class TfmeItensPedido;
struct TAmbienteJanelaPedido;
struct TControlesPedido;

class TMenuItensJanelaPedido {
public:
    // What the menu asks of its window.
    struct TServicos {
        std::function<void()> mostrar;         // every box from the editor
        std::function<void()> atualizarAcoes;  // the actions' state from the order
    };

    TMenuItensJanelaPedido(QWidget& janela, TControlesPedido& controles, TEditorPedido& editor,
                           const TAmbienteJanelaPedido& ambiente, TServicos servicos);

    // The menu (mnuItens) on the grid, opened by the grid's request.
    void Criar(TfmeItensPedido& itens);
    // The entries' state; `alterar`: the order can change.
    void Atualizar(bool alterar);

private:
    void ExecutarCarregarOrcamento();  // "Carregar itens de um orçamento"
    void ExecutarCopiarParaTodos();    // "Copiar para todos" (the grid's current column)
    void ExecutarParticipantes();      // "Listagem de Roderad Participantes"
    void ExecutarExportar();           // "Exportar"

    QWidget& janela_;
    TControlesPedido& c_;
    TEditorPedido& editor_;
    const TAmbienteJanelaPedido& ambiente_;
    TServicos servicos_;
    TfmeItensPedido* itens_ = nullptr;
};

}  // namespace roderad
