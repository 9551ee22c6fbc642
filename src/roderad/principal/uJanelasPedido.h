#pragma once
// How the main window and the order lists open order windows. The order window
// lives in a unit of its own; the main routine installs the functions that make
// it (SetJanelasPedido), and tests install fakes. Without them the entries say
// the order window is not available.
//
// User-interface thread only.
#include <cstdint>
#include <functional>
#include <string>

class QWidget;

namespace roderad {

// The document type by its letter: "V" DAV, "P" pre-sale, "O" quote, "S"
// service order, "T" DAT.
struct TJanelasPedido {
    // A new document of the type in a new window (warranty: DAVs, pre-sales and DATs).
    std::function<void(char tipo, bool garantia)> novo;
    // The stored order with that id in a new window (read-only: DAVs and pre-sales).
    std::function<void(char tipo, std::int32_t id, bool somenteLeitura)> abrir;
};

void SetJanelasPedido(TJanelasPedido janelas);
const TJanelasPedido& JanelasPedido();

// Opens through the installed functions; without them a box says the order
// window is not available.
void NovoPedidoNaJanela(char tipo, bool garantia);
void AbrirPedidoNaJanela(char tipo, std::int32_t id, bool somenteLeitura);

}  // namespace roderad
