#pragma once
// The per-order lock: the column bloqueado of the order table, "T" while an
// order window holds a DAV or pre-sale open. Taking it is one statement that
// sets the column only where it is not set yet, and its row count says
// whether this station got it, so two stations opening the same order at once
// can never both hold it. The lock belongs to the window that took it (an
// opening for editing that found it free, or the first save of a new
// document): only that window releases it. A read-only window and one a
// supervisor opened over another window's lock take none and release none, so
// the next opener is still warned while the first window edits. Each
// operation runs in the transaction given and commits it keeping its context;
// on an error it rolls back (context kept) and raises again.
#include <cstdint>
#include <string>

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace roderad {

// The document text of an order: its type's short name and its number as ten
// digits ("DAV0000001234").
std::string TextoDocumento(const std::string& tipo, std::int32_t numero);

// The refusal of a step on an order an order window holds, naming the
// document (TextoDocumento) and the step ("cancelado", "reaberto").
std::string RecusaPedidoEmJanela(const std::string& documento, const std::string& acao);

// Before an order is cancelled from outside an order window (the order lists,
// "Cancelar DAV"): raises core::EValidationError, naming the document, when
// an order window on this or another station holds it. Runs in the caller's
// transaction and commits nothing: the row is claimed there, so a window that
// opens the order meanwhile meets the caller's change. An order that is not
// there passes (the caller reports it).
void ExigirPedidoSemJanela(db::Database& database, db::Transaction& transacao, std::int32_t id);

class TBloqueioPedido {
public:
    TBloqueioPedido(db::Database& database, db::Transaction& transacao) : database_(database), transacao_(transacao) {}

    // Takes the lock when nobody holds it: true when this call took it, false
    // when it was held already or there is no such order.
    bool BloquearPedido(std::int32_t id);
    // Releases it (the window that took it closes).
    void DesbloquearPedido(std::int32_t id);
    // Whether the order is locked, with its document text; false and the
    // text unchanged when there is no such order.
    bool LerBloqueioPedido(std::int32_t id, std::string& documento);
    // Whether the order's row reads unlocked; false when there is no such order.
    bool PedidoLiberado(std::int32_t id);

private:
    std::int64_t Executar(const std::string& sql, std::int32_t id);

    db::Database& database_;
    db::Transaction& transacao_;
};

}  // namespace roderad
