#pragma once
// How the main window and the order lists open order windows, and the order
// lists' row actions that live in other units. The order window lives in a
// unit of its own; the main routine gives the main window the functions that
// make it and the lists' actions (TfrmMain::SetPedidos), and tests give fakes.
// Without them the entries say the order window (or the action) is not
// available.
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

// The order lists' row actions that live in other units (order history and
// reservation reports, picking lists, the e-mail of the document, quote
// approval).
struct TServicosLista {
    // The row's order by its id.
    std::function<void(std::int32_t pedidoId)> historico;
    std::function<void(std::int32_t pedidoId)> reservas;
    std::function<void(std::int32_t pedidoId, bool todosItens)> romaneio;
    std::function<void(std::int32_t pedidoId)> enviarEmail;
    std::function<void(std::int32_t pedidoId)> aprovarOrcamento;
};

// What the main window's order entries reach.
struct TPedidosMenu {
    TJanelasPedido janelas;
    TServicosLista lista;
};

// Opens through the given functions; without them a box says the order window
// is not available.
void NovoPedidoNaJanela(const TJanelasPedido& janelas, char tipo, bool garantia);
void AbrirPedidoNaJanela(const TJanelasPedido& janelas, char tipo, std::int32_t id, bool somenteLeitura);

}  // namespace roderad
