#pragma once
// TEntradaJanelaPedido: the order window's entry bar as the user works it:
// the product code (looked up on leaving it; emptied, the product it held is
// forgotten and the focus leaves the bar), the quantity, the unit price, the
// quote's delivery term and substitute code, and the posting of the item
// ("Lançar", or Enter in the bar's boxes). It copies what is typed into the
// editor's entry, runs the editor's steps and has the window show the outcome.
//
// The window keeps the bar's layout (fmPedidoControles.h) and gives what it
// shares: its refreshes, the focus on a box the editor or a check names, the
// product's thumbnails and whether the instalments' bank box can take the
// focus. User-interface thread only.
#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace roderad {

class TEditorPedido;
class TFormularioPedido;
struct TControlesPedido;

class TEntradaJanelaPedido {
public:
    // What the entry bar asks of its window.
    struct TServicos {
        std::function<void()> mostrar;             // every box from the editor
        std::function<void()> mostrarEntrada;      // the entry bar from the editor
        std::function<void()> focarCampoDoEditor;  // the box the editor's last step names
        std::function<void(const char* campo)> focar;
        // The box of the delivery side a failed save names (true: focused).
        std::function<bool()> focarEntrega;
        std::function<void(const std::string& productId)> carregarMiniaturas;
        std::function<bool()> bancoFocavel;  // the instalments' bank box can take the focus
    };

    TEntradaJanelaPedido(QWidget& janela, TControlesPedido& controles, TEditorPedido& editor, TServicos servicos);

    // The entry and exit handlers of the bar's boxes.
    void LigarCaixas();
    // What is typed in the bar, into the editor's entry.
    void LerEntrada();
    void SairCodigoProduto();
    // "Lançar": posts the item entered.
    void Lancar();
    // The entry bar's Enter: the typed box is left and the item posted.
    void EnterLancar();
    // Enter on "0" in the product code: the focus goes to the instalments'
    // box given, without the code's exit leaving the bar.
    void IrParaParcelas(QWidget& caixa);

private:
    // The code box emptied: the bar no longer shows the product it held.
    void EsquecerProduto();
    // Leaving the product code empty (or with a code that is no number) leaves
    // the entry bar: to the carrier, else to the bank.
    void SairEntradaVazia();
    void SairQuantidade();
    void SairPrecoUnitario();
    // The quote's delivery term as typed (0 to 365 days); out of range, its box takes the focus and it raises.
    std::int32_t LerPrazoEntrega();

    QWidget& janela_;
    TControlesPedido& c_;
    TEditorPedido& editor_;
    const TFormularioPedido& formulario_;
    TServicos servicos_;
    // Enter on "0" in the product code is going to the instalments.
    bool indoParaParcelas_ = false;
};

}  // namespace roderad
