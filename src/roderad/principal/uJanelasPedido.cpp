#include "uJanelasPedido.h"

#include "ui/DialogService.h"

namespace roderad {

namespace {

TJanelasPedido& Instaladas() {
    static TJanelasPedido janelas;
    return janelas;
}

void Indisponivel() {
    ui::ShowMessageBox("A janela de pedidos não está disponível nesta instalação.", "Pedidos", ui::MsgIcon::Information,
                       ui::mbOk);
}

}  // namespace

void SetJanelasPedido(TJanelasPedido janelas) { Instaladas() = std::move(janelas); }
const TJanelasPedido& JanelasPedido() { return Instaladas(); }

void NovoPedidoNaJanela(char tipo, bool garantia) {
    if (!Instaladas().novo) return Indisponivel();
    Instaladas().novo(tipo, garantia);
}

void AbrirPedidoNaJanela(char tipo, std::int32_t id, bool somenteLeitura) {
    if (!Instaladas().abrir) return Indisponivel();
    Instaladas().abrir(tipo, id, somenteLeitura);
}

}  // namespace roderad
