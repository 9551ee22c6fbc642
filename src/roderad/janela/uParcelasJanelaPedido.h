#pragma once
// TParcelasJanelaPedido: the order window's instalment panel as the user
// works it: made when a credit method first shows it, its entry mode (0
// "Calc. &Juros", 1 "Lançar Che&ques", 2 "&Auto"), "+", "&Limpar" and "&Gera
// Parcelas" run on the editor's instalments; the window is shown again
// afterwards.
//
// The window gives the layout the panel joins, whether the payment method
// shows the panel, and its refreshes, box limits and focus on the box the
// editor names. User-interface thread only.
#include <functional>

class QBoxLayout;
class QWidget;

namespace roderad {

class TEditorPedido;
class TfmeParcelasPedido;
struct TAmbienteJanelaPedido;

class TParcelasJanelaPedido {
public:
    // What the instalments ask of their window.
    struct TServicos {
        std::function<void()> mostrar;             // every box from the editor
        std::function<bool()> painelVisivel;       // the payment method shows the panel
        std::function<void()> limitarCaixas;       // the boxes bounded by their columns
        std::function<void()> focarCampoDoEditor;  // the box the editor's last step names
    };

    TParcelasJanelaPedido(QWidget& janela, TEditorPedido& editor, const TAmbienteJanelaPedido& ambiente,
                          TServicos servicos);

    // The layout the panel joins (last, at its top) when it is made.
    void DefinirLayout(QBoxLayout* layout) { layout_ = layout; }
    // The panel; none until a credit method shows it.
    TfmeParcelasPedido* Painel() const { return painel_; }
    // The panel from the editor (made when the payment method first shows it).
    void Mostrar();
    // Selects a mode and runs its click step (the kept mode: anything else than the three is the first).
    void SelecionarModo(int modo);
    // The mode of the radio buttons.
    int Modo() const;
    void AdicionarParcela();  // "+"

private:
    void CriarPainel();
    void LimparParcelas();  // "&Limpar"
    void GerarParcelas();   // "&Gera Parcelas"

    QWidget& janela_;
    TEditorPedido& editor_;
    const TAmbienteJanelaPedido& ambiente_;
    TServicos servicos_;
    QBoxLayout* layout_ = nullptr;
    TfmeParcelasPedido* painel_ = nullptr;
};

}  // namespace roderad
