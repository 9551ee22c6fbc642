#pragma once
// Connects the order windows to the running program once the main window
// exists: new and stored orders open as sub-windows of the main window; the
// order window finalises and prints through TFinalizacaoPedido with the
// program's document output (TSaidaDocumentosRoderad); picking lists print
// through the picking-list service, which is registered here; the order list's
// picking-list entry uses it too; a window with a stored DAV or pre-sale holds
// its WMS goods checking with the company's WMS server settings; the window's
// "Abrir (F11)" shows the main window's DAV list; the order lists' history and
// reservation entries show their reports' previews.
//
// User-interface thread only; after the logon, with the business objects the
// main routine hands in (the connection, company parameters, logged user and
// company), which outlive the main window.
#include "roderad/pedido/uContextoPrograma.h"

namespace roderad {

class TfrmMain;

// The main window must outlive the order windows it shows (they are its
// sub-windows); once it is gone a new window shows on its own. In exchange
// mode (the program started with the argument "Troca") finalising an order
// that used exchange credit offers to write the customer's open exchanges
// off, in the finalisation's transaction.
void InstalarPedidosPrograma(TfrmMain& principal, const TContextoPrograma& contexto, bool modoTroca = false);

}  // namespace roderad
