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
// operation of TBloqueioPedido runs in the transaction given and commits it
// keeping its context; on an error it rolls back (context kept) and raises
// again.
//
// A window that never closes (its station lost power, the program was killed)
// leaves its lock behind. Nothing tells a dead window from a live one, so no
// opening takes the lock over: a step from outside the order windows that
// meets a lock (cancelling, reversing, reopening) says so and offers to free
// it; a supervisor who knows no window holds the order frees it
// (LiberarBloqueioPedido), which the order's history and the system log keep.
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
// document (TextoDocumento) and the step ("cancelado", "reaberto",
// "estornado").
std::string RecusaPedidoEmJanela(const std::string& documento, const std::string& acao);
// The same refusal asked as a question: whether to free the lock, which a
// supervisor's password does, when no window holds the order.
std::string PerguntaLiberarBloqueio(const std::string& documento, const std::string& acao);

// Before a step on an order from outside an order window (the order lists,
// "Cancelar DAV"), once the user was asked (PerguntaLiberarBloqueio): raises
// core::EValidationError with the refusal of the step, naming the document,
// when an order window on this or another station holds it. Runs in the
// caller's transaction and commits nothing: the row is claimed there, so a
// window that opens the order meanwhile meets the caller's change. An order
// that is not there passes (the caller reports it).
void ExigirPedidoSemJanela(db::Database& database, db::Transaction& transacao, std::int32_t id,
                           const std::string& acao);

// Frees the lock of an order no window holds, for the supervisor named: in a
// transaction of its own on the database, with a line in the order's history
// and a system-log row of type "02" ("Desbloqueio de pedido: ... feito por:
// ..."), all committed together. True when it was locked and is free now;
// false when it was free already or there is no such order (nothing
// written). A row another transaction holds raises at once, nothing written.
bool LiberarBloqueioPedido(db::Database& database, std::int32_t id, const std::string& supervisor);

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
