#pragma once
// TAcoesItensJanelaPedido: the order window's item and picking-list actions
// of the tool bar: "Canc. Item" with its drop-down (the ordinary
// cancellation, the one without the goods-in checking, the check of the entry
// checkings at the WMS), "Sep. Merc." with its two picking lists, "Process.
// Conf." and "Salvar (F2)" (it saves what the order holds and has not saved:
// what a failed save left pending). It makes the actions, keeps their state
// with the order's and runs them on the editor; the window is shown again
// after each, also when it fails (the failure goes on to the handler).
//
// The window gives what it shares: its full refresh and the item grid's
// freezing while the items are walked. User-interface thread only.
#include <functional>
#include <memory>

class QObject;
class QWidget;

namespace roderad {

class TEditorPedido;
struct TAmbienteJanelaPedido;
struct TControlesPedido;

class TAcoesItensJanelaPedido {
public:
    // What the actions ask of their window.
    struct TServicos {
        std::function<void()> mostrar;  // every box from the editor
        // The item grid frozen (under the hourglass) while the returned object lives.
        std::function<std::shared_ptr<void>()> congelarItens;
    };

    TAcoesItensJanelaPedido(QWidget& janela, TControlesPedido& controles, TEditorPedido& editor,
                            const TAmbienteJanelaPedido& ambiente, TServicos servicos);

    // The actions, on the window's tool bar.
    void Criar();
    // actCancelarItemUpdate, actSalvarUpdate and the picking-list and WMS actions' state.
    void Atualizar();
    // "Romaneio Completo (Todos os itens)" or "Romaneio Parcial (Somente itens
    // adicionados)": an error is shown, not raised.
    void ImprimirRomaneio(bool completo);
    // "Salvar (F2)": the changes not saved yet, saved (nothing when there are none).
    void Salvar();

private:
    void ExecutarCancelarItem();                // "Cancelar Item" (Ctrl+I; the click of "Canc. Item")
    void ExecutarCancelarItemSemConferencia();  // "Cancelar Item Sem Conferência"
    void ExecutarVerificarConferencias();       // "Verificar Conferências de Entrada"
    void ExecutarSepararMercadorias();          // "Sep. Merc."
    void ExecutarProcessarConferencias();       // "Process. Conf."
    // Runs an action and shows the editor again afterwards, also when it fails.
    void MostrandoAoFim(const std::function<void()>& acao);

    QWidget& janela_;
    TControlesPedido& c_;
    TEditorPedido& editor_;
    const TAmbienteJanelaPedido& ambiente_;
    TServicos servicos_;
};

}  // namespace roderad
