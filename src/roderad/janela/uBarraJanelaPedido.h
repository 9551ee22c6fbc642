#pragma once
// TBarraJanelaPedido: the order window's tool-bar actions: "Novo (F10)" and
// "Abrir (F11)" (another document), "Calc. (Alt+C)", and about the order as
// a whole "Imprimir (F4)", "Etiqueta", "Sit. Cliente" (the customer's
// financial situation), "E-mail", "Informações", "Mesclar" (the customer's
// other open orders merged into this one) and the quote's "Aprovar".
//
// The window makes the actions and runs these on them; it gives its
// controls, the customer's credit and how to refresh itself and its limits. User-interface thread
// only.
#include <functional>

class QWidget;

namespace roderad {

class TEditorPedido;
class TFormularioPedido;
class TCreditoPedido;
struct TAmbienteJanelaPedido;
struct TControlesPedido;

class TBarraJanelaPedido {
public:
    struct TServicos {
        std::function<void()> mostrar;         // refreshes every control
        std::function<void()> mostrarLimites;  // refreshes the customer's limits
        std::function<TCreditoPedido&()> credito;
    };
    TBarraJanelaPedido(QWidget& janela, TControlesPedido& controles, TEditorPedido& editor,
                       const TAmbienteJanelaPedido& ambiente, TServicos servicos);

    void ExecutarNovo();         // "Novo (F10)"
    void ExecutarAbrir();        // "Abrir (F11)"
    void ExecutarCalculadora();  // "Calc. (Alt+C)"
    void Imprimir();             // "Imprimir (F4)"
    void ImprimirEtiqueta();     // "Etiqueta"
    void ExecutarSitCliente();
    void ExecutarInfoPedido();
    void ExecutarMesclar();
    void ExecutarAprovar();  // "Aprovar" (quotes)

private:
    QWidget& janela_;
    TControlesPedido& c_;
    TEditorPedido& editor_;
    const TAmbienteJanelaPedido& ambiente_;
    TServicos servicos_;
};

}  // namespace roderad
