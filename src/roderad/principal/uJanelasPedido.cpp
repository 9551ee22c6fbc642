/*
 * Passes a request for a new or stored order window to the function the caller supplied, or shows
 * an information box when that function is empty.
 */
#include "uJanelasPedido.h"

#include "ui/DialogService.h"

namespace roderad {

namespace {

void Indisponivel() {
    ui::ShowMessageBox("A janela de pedidos não está disponível nesta instalação.", "Pedidos", ui::MsgIcon::Information,
                       ui::mbOk);
}

}  // namespace

void NovoPedidoNaJanela(const TJanelasPedido& janelas, char tipo, bool garantia) {
    // Returns here because calling an empty std::function would throw.
    if (!janelas.novo) return Indisponivel();
    janelas.novo(tipo, garantia);
}

void AbrirPedidoNaJanela(const TJanelasPedido& janelas, char tipo, std::int32_t id, bool somenteLeitura) {
    if (!janelas.abrir) return Indisponivel();
    janelas.abrir(tipo, id, somenteLeitura);
}

}  // namespace roderad
