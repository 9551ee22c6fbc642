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
// Around the rows the save writes, in the same transaction: the checks of
// Validar and of the stored order (invoiced, being settled at the till), the
// change counter, the de-duplicated delivery address, the order-history lines
// (roderad_hist), the per-order lock of a new order, the picking-queue rows
// (tbl_itens_separacao; none for a quote) and the system-log lines of the
// authorised options. The log lines commit or roll back with the order, so a
// failed save leaves no line claiming it was saved; the notes stay in the
// editor for the retry. Only the order's own columns are written.
//
// Two stations saving their first order at once: the counter row of
// ultimos_numeros is updated by both, the second waits for or conflicts with
// the first and its save fails and rolls back (its number is not consumed);
// the retry takes the next number.
#include "uAmbienteEditorPedido.h"
#include "uDocumentoPedido.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace db {
class Database;
class Transaction;
}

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

    // The checks before a save (finalizando false) or a finalisation, in their
    // order; raises core::EValidationError. Reads the stored status in tx.
    static void Validar(TEditorPedido& editor, db::Database& database, db::Transaction& tx, bool finalizando);
    // The authorised-option notes (and, when finalising, the finalisation
    // line) as system-log lines of type "02" in tx; empties nothing.
    static void RegistrarLog(TEditorPedido& editor, db::Transaction& tx, bool finalizando);
    // The delivery address of the header: the id of an equal stored address
    // row, or of a new one inserted in tx. Only the reference point of a
    // known address changed: the shared row takes it, and its id is kept.
    static std::optional<std::int32_t> GravarEndereco(db::Database& database, db::Transaction& tx,
                                                      brevanto::TConnection& conexao, const TPedidoCabecalho& atual,
                                                      const TPedidoCabecalho* anterior);

private:
    brevanto::TConnection& conexao_;
    // Kept from one save to the next, so its statements stay prepared.
    std::unique_ptr<brevanto::TRoderad> pedido_;
};

}  // namespace roderad
