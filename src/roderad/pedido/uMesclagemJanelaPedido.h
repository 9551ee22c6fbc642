#pragma once
// The order window's "Mesclar": the checks made before the merging wizard
// opens, and filling the window's order with the merged items of the chosen
// orders (uMesclagemPedidos.h gathers them and settles the prices).
//
// The items are read in the transaction given; the merged-order rows and the
// items are added to the editor's order with FMesclando set (posting them does
// not save item by item), then the order is saved once, which links the merged
// orders and cancels each of them (uSalvamentoPedido). A merged order that
// would pass the bounds every save holds (uValoresPedido) is refused in words
// naming the bound before the save, and the window is left as it was before
// the merge. A failure while adding
// leaves the items added so far in the window, unsaved; FMesclando is cleared
// whatever happens. User-interface thread.
#include <cstdint>
#include <vector>

#include "rtl/DateTime.h"
#include "uMesclagemPedidos.h"

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace roderad {

class TEditorPedido;

// Before the wizard, in order: a user who is not a supervisor needs a
// supervisor's authorisation ("Acesso negado!"); the order needs a customer
// ("Escolha um cliente e tente novamente!"); the salesperson (and the broker
// when the company asks for one) must be given; the order must have no items
// ("Não é possivel gerar um pedido apartir de vários se já tiver items lançados!").
void VerificarMesclagem(TEditorPedido& editor, bool usuarioSupervisor);

// Whether "Mesclar" is enabled: a payment method chosen, no items, and the
// method does not leave the order waiting to be merged itself.
bool MesclagemHabilitada(TEditorPedido& editor);

// After the wizard: the salesperson's password (refused: silent abort), then
// the merged items (one per product, in product-code order) and the
// merged-order rows are added and the order is saved. Returns the number of
// items added.
int MesclarPedidosNoEditor(TEditorPedido& editor, db::Database& banco, db::Transaction& tx,
                           const std::vector<std::int32_t>& pedidos, TTipoPrecoMesclagem tipoPreco,
                           rtl::TDateTime agora);

}  // namespace roderad
