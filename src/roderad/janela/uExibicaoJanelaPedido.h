#pragma once
// TExibicaoJanelaPedido: what the order window shows of its editor: the
// header (with the document's number in the title once it has one), the entry
// bar, the item grid, the totals with the footer, the customer's limits, the
// quote's commercial conditions, the status bar and the enabled state of the
// actions that depend on the order; and the focus on the box the editor's
// last step names. Labels show and hide with the boxes they name.
//
// The window gives its controls and panels, the flag it raises while its
// boxes are being filled (the handlers of the boxes then do nothing) and the
// areas whose parts it shows. User-interface thread only.
#include <string>

class QWidget;

namespace roderad {

class TEditorPedido;
class TCabecalhoJanelaPedido;
class TEntregaJanelaPedido;
class TParcelasJanelaPedido;
class TTotaisJanelaPedido;
class TSenhaVendedorJanelaPedido;
class TMenuItensJanelaPedido;
class TAcoesItensJanelaPedido;
struct TAmbienteJanelaPedido;
struct TControlesPedido;

class TExibicaoJanelaPedido {
public:
    // The areas with something of their own to show.
    struct TAreas {
        TCabecalhoJanelaPedido& cabecalho;
        TEntregaJanelaPedido& entrega;
        TParcelasJanelaPedido& parcelas;
        TTotaisJanelaPedido& totais;
        TSenhaVendedorJanelaPedido& senhaVendedor;
        TMenuItensJanelaPedido& menuItens;
        TAcoesItensJanelaPedido& acoesItens;
    };

    TExibicaoJanelaPedido(QWidget& janela, TControlesPedido& controles, TEditorPedido& editor,
                          const TAmbienteJanelaPedido& ambiente, bool& mostrando, TAreas areas);

    // Refreshes every control from the editor.
    void Mostrar();
    // The header and the actions' state.
    void MostrarCabecalho();
    void MostrarEntrada();
    void MostrarItens();
    // The totals and the footer.
    void MostrarTotais();
    void MostrarLimites();
    // The quote's commercial-conditions panel (F8 on the carrier page, "&OK").
    void MostrarCondicoes(bool visivel);
    // Refreshes the enabled state of the actions that depend on the order.
    void AtualizarAcoes();
    // The entry bar's box of that name ("qtde", "valorUnit", "desconto",
    // "unidade"; else the product code), when it takes the focus.
    void Focar(const char* campo);
    // The box the editor's last step names, then none.
    void FocarCampoDoEditor();
    // The title the document's number is added to: the window's title now.
    void GuardarTitulo();

private:
    // The header's fields and delivery address, without the actions' state.
    void PreencherCabecalho();
    // A label goes with the field it names.
    void SincronizarRotulos();

    QWidget& janela_;
    TControlesPedido& c_;
    TEditorPedido& editor_;
    const TAmbienteJanelaPedido& ambiente_;
    bool& mostrando_;
    TAreas areas_;
    std::string tituloBase_;
};

}  // namespace roderad
