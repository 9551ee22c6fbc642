#pragma once
// TFormaPgtoJanelaPedido: the order window's payment-method box: the list
// filled for the order's status and customer (or as a stored order was
// opened), a method picked in the open list confirmed at once, stepping
// through the closed box with the arrows or the wheel confirmed once when the
// box is left. It owns the payment-method step (TRegrasFormaPgto), which the
// window makes with its own surroundings.
//
// The window gives whether it is filling its boxes (the box's handlers then
// do nothing), its full refresh and the delivery address a method chose.
// User-interface thread only.
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace roderad {

class TEditorPedido;
class TRegrasFormaPgto;
struct TAmbienteJanelaPedido;
struct TControlesPedido;
struct TItemFormaPgto;

class TFormaPgtoJanelaPedido {
public:
    // What the box asks of its window.
    struct TServicos {
        std::function<void()> mostrar;             // every box from the editor
        std::function<void()> selecionarEndereco;  // the delivery address the method chose
    };

    // `mostrando` is the window's flag of its boxes being filled.
    TFormaPgtoJanelaPedido(TControlesPedido& controles, TEditorPedido& editor, const TAmbienteJanelaPedido& ambiente,
                           const bool& mostrando, TServicos servicos);
    ~TFormaPgtoJanelaPedido();

    void DefinirRegras(std::unique_ptr<TRegrasFormaPgto> regras);
    TRegrasFormaPgto& Regras() { return *regras_; }
    // The box's entry, exit and choice handlers.
    void LigarCaixas(QWidget& janela);
    // The list for the order's status and customer.
    void Carregar();
    // A stored order as it was opened: the list with the order's method
    // selected (an index outside the list selects none) and whether the
    // instalment panel shows.
    void Aplicar(const std::vector<TItemFormaPgto>& itens, int indice, bool painelParcelas);
    // The method in the box confirmed for the order.
    void Selecionar();
    // The box back on the order's method (after "Não" discarded a change),
    // without its handlers: leaving it later asks nothing.
    void MostrarDoPedido();

private:
    // The box filled with the methods, on the step's method, without its handlers.
    void PreencherLista(const std::vector<TItemFormaPgto>& itens);

    TControlesPedido& c_;
    TEditorPedido& editor_;
    const TAmbienteJanelaPedido& ambiente_;
    const bool& mostrando_;
    TServicos servicos_;
    std::unique_ptr<TRegrasFormaPgto> regras_;
    bool confirmando_ = false;  // a method is being confirmed (Selecionar)
};

}  // namespace roderad
