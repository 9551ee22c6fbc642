#pragma once
// The order editor's dialogs that the order window opens on screen.
namespace roderad {

struct TDialogosPedido;

// Points the editor's dialog slots at their Qt dialogs: the item cancellation,
// the price-table choice, the number prompt of the subtotal discounts and the
// product search (options 2 + 8 + 32; the chosen product's "ident" for the
// entry bar, its "codigo" for the item grid). With
// somenteVazios, a slot already given (a test's script) is kept.
void PreencherDialogosPedido(TDialogosPedido& dialogos, bool somenteVazios = false);

}  // namespace roderad
