#pragma once
// The save that every posted item triggers, in its plain form: the header row
// and the item rows of the order document written through the order business
// objects in the connection's default transaction, committed keeping the
// context. A new order takes its id from generator roderad_idgen and its
// number from its type's counter of ultimos_numeros in the same transaction.
// Only what changed is written (inserted, modified and deleted rows); the
// digests come from the business objects. A failure rolls the transaction back
// (keeping the context), gives the document back its id and number as they
// were and leaves every row pending, so the save can be retried.
//
// History lines, the picking queue, instalments, reservations and the system
// log of the full save are not written here.
#include "uAmbienteEditorPedido.h"

#include <memory>

namespace brevanto {
class TConnection;
class TRoderad;
}

namespace roderad {

class TSalvamentoPedido : public ISalvamentoPedido {
public:
    explicit TSalvamentoPedido(brevanto::TConnection& conexao);
    ~TSalvamentoPedido() override;
    void Salvar(TEditorPedido& editor) override;

private:
    brevanto::TConnection& conexao_;
    // Kept from one save to the next, so its statements stay prepared.
    std::unique_ptr<brevanto::TRoderad> pedido_;
};

}  // namespace roderad
