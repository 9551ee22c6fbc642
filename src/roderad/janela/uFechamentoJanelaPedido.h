#pragma once
// TFechamentoJanelaPedido: the question of closing the order window. Before
// the window closes it asks about pending changes and an item typed and not
// posted (saving, dropping or staying open), and drops what is pending of an
// order cancelled or settled meanwhile elsewhere, or changed at another
// station since the window read it, or a quote approved (then nothing is
// saved or finalised on the way out, and the clerk is told why). It keeps whether the
// closing was approved (nothing left to ask or finalise) and whether
// "Fechar" has asked already.
//
// The window gives its controls, the finalisation's state and how to refresh
// itself and post the item typed. User-interface thread only.
#include <functional>
#include <string>

namespace roderad {

class TEditorPedido;
struct TAmbienteJanelaPedido;
struct TControlesPedido;

class TFechamentoJanelaPedido {
public:
    struct TServicos {
        std::function<void()> mostrar;            // refreshes every control
        std::function<void()> sairCodigoProduto;  // looks up the product code typed
        std::function<void()> lancar;             // "Lançar"
        std::function<void()> focarRecusa;        // the box a refused save names (payment list, delivery boxes)
        std::function<void()> desfeito;           // the boxes not refreshed from the editor, after a discard
    };
    TFechamentoJanelaPedido(TControlesPedido& controles, TEditorPedido& editor, const TAmbienteJanelaPedido& ambiente,
                            TServicos servicos);

    // The question of "Fechar" (pending changes, an item typed and not
    // posted, an order changed under the window): false keeps the window open.
    bool Confirmar();
    // Nothing is left to ask or finalise on the way out.
    bool Aprovado() const { return aprovado_; }
    void Aprovar() { aprovado_ = true; }
    // "Fechar" asked already: the closing steps follow without asking again.
    bool Perguntou() const { return perguntou_; }
    void DefinirPerguntou(bool perguntou) { perguntou_ = perguntou; }
    // A product typed in the entry bar and not posted is posted (which saves
    // the order), as "Fechar" does on "Sim"; nothing when none is typed. A
    // refused post raises and leaves the product typed.
    void LancarSeDigitado();

private:
    void LancarItemDigitado();
    // The boxes the editor does not refresh, after a discard.
    void Desfeito();
    // The order's status as stored now (empty: not stored).
    std::string StatusArmazenado();
    // An order cancelled, settled, changed at another station or a quote
    // approved, as stored now: what is pending is dropped, saying so, and the
    // closing is approved (true); otherwise nothing is done (false).
    bool DescartarSeAlteradoFora(bool itemDigitado);

    TControlesPedido& c_;
    TEditorPedido& editor_;
    const TAmbienteJanelaPedido& ambiente_;
    TServicos servicos_;
    bool aprovado_ = false;
    bool perguntou_ = false;
};

}  // namespace roderad
