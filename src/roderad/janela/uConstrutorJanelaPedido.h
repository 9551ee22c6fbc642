#pragma once
// TConstrutorJanelaPedido: builds the parts of the order window that are its
// own controls: the tool bar with its actions and pictures, the item grid
// with its menu, the pages below the grid and the note's editor (made when
// its page is first shown); binds the header's and the entry bar's boxes to
// the editor and limits each box to what its column stores; applies the look
// of the order's document form and the read-only state.
//
// The window gives itself, its handlers of the tool bar's "Finaliza",
// "Cancelar" and "Fechar", its controls, the flag it raises while its boxes
// are being filled and the areas the built controls run. It lives as long as
// the window. User-interface thread only.
#include <functional>

class QTabWidget;
class QToolBar;
class QWidget;

namespace roderad {

class TEditorPedido;
class TBarraJanelaPedido;
class TAcoesItensJanelaPedido;
class TFotosJanelaPedido;
class TEntregaJanelaPedido;
class TMenuItensJanelaPedido;
class TEntradaJanelaPedido;
class TCabecalhoJanelaPedido;
class TFormaPgtoJanelaPedido;
class TTotaisJanelaPedido;
class TExibicaoJanelaPedido;
struct TAmbienteJanelaPedido;
struct TControlesPedido;

class TConstrutorJanelaPedido {
public:
    // The areas the built controls run.
    struct TAreas {
        TBarraJanelaPedido& barra;
        TAcoesItensJanelaPedido& acoesItens;
        TFotosJanelaPedido& fotos;
        TEntregaJanelaPedido& entrega;
        TMenuItensJanelaPedido& menuItens;
        TEntradaJanelaPedido& entrada;
        TCabecalhoJanelaPedido& cabecalho;
        TFormaPgtoJanelaPedido& formaPgto;
        TTotaisJanelaPedido& totais;
        TExibicaoJanelaPedido& exibicao;
    };
    // The window's handlers the tool bar runs.
    struct TServicos {
        std::function<void()> finalizar;  // "Finaliza (F8)"
        std::function<void()> cancelar;   // "Cancelar"
        std::function<void()> fechar;     // "Fechar"
    };

    TConstrutorJanelaPedido(QWidget& janela, TControlesPedido& controles, TEditorPedido& editor,
                            const TAmbienteJanelaPedido& ambiente, const bool& mostrando, TAreas areas,
                            TServicos servicos);

    // The tool bar: its actions run the window's handlers and the areas'.
    QToolBar* CriarBarraFerramentas();
    // The item grid, its changes shown, and its pop-up menu.
    void CriarGradeItens();
    // The pages below the grid: delivery, carrier and intermediary (with the
    // quote's conditions button), the note, the store stock.
    QTabWidget* CriarPaginas(bool orcamento);
    // The header's and the entry bar's boxes bound to the editor: what
    // leaving or changing each one runs, and which take numbers only.
    void LigarCaixas();
    // Every box takes at most what the column it feeds can store.
    void LimitarCaixas();
    // The title, colour, labels and visible controls of the document form.
    void AplicarAparencia();
    // A read-only order: every box shows, none takes input.
    void AplicarSomenteLeitura();

private:
    void CriarObservacao();
    void IconesDaBarra();

    QWidget& janela_;
    TControlesPedido& c_;
    TEditorPedido& editor_;
    const TAmbienteJanelaPedido& ambiente_;
    const bool& mostrando_;
    TAreas areas_;
    TServicos servicos_;
};

}  // namespace roderad
