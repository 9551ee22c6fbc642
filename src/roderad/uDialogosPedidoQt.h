#pragma once
// The order editor's dialogs that the order window opens on screen.
namespace roderad {

struct TDialogosPedido;

// Points the item-cancellation and price-table slots at their Qt dialogs;
// the other slots are left as they are.
void PreencherDialogosPedido(TDialogosPedido& dialogos);

}  // namespace roderad
