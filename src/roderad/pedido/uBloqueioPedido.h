#pragma once
// The per-order lock: the column bloqueado of the order table, "T" while an
// order window holds a DAV or pre-sale open, with bloqueio_conexao naming the
// attachment (CURRENT_CONNECTION) of the program whose window took it. Taking
// it is one statement that sets the column only where it is not set yet, and
// its row count says whether this station got it, so two stations opening
// the same order at once can never both hold it. The lock belongs to the
// window that took it (an opening for editing that found it free, or the
// first save of a new document): only that window releases it, and a release
// frees only a lock this program's attachment holds, never one another
// station took meanwhile. A read-only window and one a supervisor opened over
// another window's lock take none and release none, so the next opener is
// still warned while the first window edits. Each operation of
// TBloqueioPedido runs in the transaction given and commits it keeping its
// context; on an error it rolls back (context kept) and raises again.
//
// A window that closes while another transaction holds its order's row (the
// change that refused its save) cannot give its lock back then: the program
// remembers the lock it left (DeixarBloqueioPedido) and gives it back once the
// row is free: tried every few seconds while one is left (the order window
// sets that going), and whenever a step of this program meets the order
// (opening it, the lists' and "Cancelar DAV"'s steps, any order window
// closing); an opening over that lock at this program, the row still held,
// takes it over for its window, which gives it back on closing. What the
// program remembers goes with it: only a lock the row still names as this
// attachment's, and no window of this program holds, is given back or taken
// over.
//
// A window that never closes (its station lost power, the program was killed
// or ended while its row was held) leaves its lock behind. The lock names the
// attachment that took it, and the server lists the attachments alive
// (MON$ATTACHMENTS): LerBloqueioAtual tells a lock whose holder lives from one
// whose program is gone. A live holder's lock is never freed or taken over by
// another program, and a step that meets it is refused in words naming the
// holder's station (the station its program registered with its attachment
// in MON_ATTACHMENTS). A gone holder's lock is given back by itself, logged:
// an opening for editing takes it over for its window, another step frees it
// (LiberarBloqueioEncerrado). Only a lock the server cannot speak for (one
// that names no attachment, or an attachment this database user cannot see:
// Firebird shows a user that neither owns the database nor is SYSDBA or
// RDB$ADMIN only the attachments of its own user) is still offered to be
// freed by a supervisor who knows no window holds it (LiberarBloqueioPedido),
// which the order's history and the system log keep.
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
// "estornado"); `onde` says where the window is (" na estação 2"), empty
// when it is not known.
std::string RecusaPedidoEmJanela(const std::string& documento, const std::string& acao, const std::string& onde = {});
// The same refusal asked as a question: whether to free the lock, which a
// supervisor's password does, when no window holds the order (asked
// only where the server cannot tell whether the holder lives).
std::string PerguntaLiberarBloqueio(const std::string& documento, const std::string& acao);

// Who holds an order's lock, as the server tells it now.
enum class TDonoBloqueio {
    Livre,         // not locked, or no such order
    EstaConexao,   // this program's attachment: one of its windows, or a lock it left
    OutraViva,     // another attachment the server lists alive
    Encerrada,     // an attachment that is gone: its program ended or died
    Desconhecido,  // no attachment named, or one this database user cannot see
};

struct TBloqueioAtual {
    std::int32_t id = 0;
    bool achou = false;
    TDonoBloqueio dono = TDonoBloqueio::Livre;
    std::string documento;
    // The attachment the lock names (0: none) and the station its program
    // registered (0: not known).
    std::int64_t conexao = 0;
    std::int32_t estacao = 0;
};

// The order's lock as read in the transaction given, and whether the
// attachment it names is alive, asked of the server in a short read-only
// transaction of its own (the server's list is a snapshot per transaction).
// Commits nothing.
TBloqueioAtual LerBloqueioAtual(db::Database& database, db::Transaction& transacao, std::int32_t id);
// Where the window that holds the lock is, for the messages: " na estação 2",
// " nesta estação" (this attachment, station not registered) or "".
std::string OndeEstaAberto(const TBloqueioAtual& bloqueio);
// The refusal of a step on an order a live window holds, naming its station.
std::string RecusaPedidoEmJanelaViva(const TBloqueioAtual& bloqueio, const std::string& acao);
// Frees the lock a program that is gone left (bloqueio read by
// LerBloqueioAtual, dono Encerrada), in a transaction of its own that does
// not wait, with a line in the order's history and a system-log row of type
// "02" ("Desbloqueio de pedido: ... deixado pela estação N, que não está mais
// conectada"), committed together. True when it was freed now; false when
// the lock changed meanwhile (nothing written). A row another transaction
// holds raises at once, nothing written.
bool LiberarBloqueioEncerrado(db::Database& database, const TBloqueioAtual& bloqueio);
// The system-log text of a lock a program that is gone left, taken over by
// an opening ("Bloqueio de pedido assumido: ...").
std::string TextoBloqueioAssumido(const TBloqueioAtual& bloqueio);

// Before a step on an order from outside an order window (the order lists,
// "Cancelar DAV"), once the user was asked (PerguntaLiberarBloqueio): raises
// core::EValidationError with the refusal of the step, naming the document
// (and the station of a live window), when an order window holds it. Runs in the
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

// The lock of the order this program's window had to leave (its release
// failed): remembered for the database's attachment until it is given back
// or taken over.
void DeixarBloqueioPedido(db::Database& database, std::int32_t id);
// Gives back the lock this program left on the order, when it did, in a
// transaction of its own that does not wait: true when the order holds no
// lock of this program's left behind any more (given back now, or freed or
// taken elsewhere meanwhile); false while its row is still held (nothing
// changes, it is tried again later) or nothing was left on it.
bool DevolverBloqueioDeixado(db::Database& database, std::int32_t id);
// The same for every lock this program left.
void DevolverBloqueiosDeixados(db::Database& database);
// Whether a lock this program left is still to be given back.
bool TemBloqueiosDeixados(db::Database& database);
// For an opening over the lock at this program: true when the lock is one
// this program left and the row (read in tx) still names this attachment, so
// the opening window holds it from now on; it is no longer remembered as
// left.
bool AssumirBloqueioDeixado(db::Database& database, db::Transaction& transacao, std::int32_t id);

class TBloqueioPedido {
public:
    TBloqueioPedido(db::Database& database, db::Transaction& transacao) : database_(database), transacao_(transacao) {}

    // Takes the lock for this attachment when nobody holds it: true when this
    // call took it, false when it was held already or there is no such order.
    bool BloquearPedido(std::int32_t id);
    // Takes over the lock the gone attachment `conexao` left, for this
    // attachment: true when this call took it, false when the lock no longer
    // names that attachment.
    bool AssumirBloqueioEncerrado(std::int32_t id, std::int64_t conexao);
    // Releases it (the window that took it closes): only a lock this
    // attachment holds; one another station took meanwhile stays.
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
