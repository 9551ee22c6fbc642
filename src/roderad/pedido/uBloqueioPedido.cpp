/*
 * Manages the lock that an order window puts on its row in pedidos: bloqueado = 'T' plus the
 * number of the connection that took it. LerBloqueioAtual works out whether that connection is
 * this one, another live one, a finished one or unknown, and the texts and releases depend on that
 * answer. TBloqueioPedido takes and returns locks for a window, while an in-memory list remembers
 * the locks this program still has to give back. Changes are conditional updates whose row count
 * tells whether the lock was still in the expected state, so a lock that changed hands in between
 * is not overwritten.
 */
#include "uBloqueioPedido.h"

#include <map>
#include <mutex>
#include <set>

#include "brevanto/dmBaseRoderad.h"
#include "brevanto/uLogSistema.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "db/TransactionScope.h"
#include "ov_api/uExceptions.h"
#include "rtl/CodePage.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace roderad {

// The number is padded with zeros to ten digits: 123 becomes 0000000123 after the type's prefix.
std::string TextoDocumento(const std::string& tipo, std::int32_t numero) {
    return rtl::Format("%s%.10d", brevanto::TBaseRoderad::SiglaDoTipo(tipo), numero);
}

// onde is inserted right after "pedidos" with no space between, so it must bring its own leading
// space; empty, it leaves the sentence whole.
std::string RecusaPedidoEmJanela(const std::string& documento, const std::string& acao, const std::string& onde) {
    return rtl::Format(
        "O %s está aberto em uma janela de lançamento de pedidos%s (bloqueado) e não pode ser %s agora.\r\nFeche o "
        "pedido nessa janela e tente novamente.",
        documento, onde, acao);
}

std::string PerguntaLiberarBloqueio(const std::string& documento, const std::string& acao) {
    return RecusaPedidoEmJanela(documento, acao) +
           "\r\n\r\nSe nenhuma janela o tem aberto (a estação que o abriu parou sem fechá-lo), o bloqueio pode ser "
           "liberado com a senha do supervisor. Deseja liberar o bloqueio agora?";
}

namespace {

// Returns an empty text and achou = false when the order does not exist. A null type or number
// does not fail: it counts as an empty type or as 0.
std::string DocumentoDoPedido(db::Database& database, db::Transaction& transacao, std::int32_t id, bool& achou) {
    db::Statement& st = db::Open(database, transacao, "select tipo, numero from pedidos where id = :id", {{"id", id}});
    achou = st.Fetch();
    if (!achou) {
        st.Close();
        return {};
    }
    const rtl::Variant tipo = st.Value(0);
    const rtl::Variant numero = st.Value(1);
    st.Close();
    return TextoDocumento(tipo.IsNull() ? std::string() : tipo.AsString(), numero.IsNull() ? 0 : numero.AsInteger());
}

// The locks this program's windows left, per attachment (the database
// object): what only this program can know, since the row cannot say that
// the window that took its lock is gone.
class TBloqueiosDeixados {
public:
    void Deixar(const db::Database& database, std::int32_t id) {
        std::lock_guard<std::mutex> g(trava_);
        // The key is the address of the Database object, so two objects open on the same database
        // keep separate lists.
        ids_[&database].insert(id);
    }
    bool Deixado(const db::Database& database, std::int32_t id) {
        std::lock_guard<std::mutex> g(trava_);
        const auto it = ids_.find(&database);
        return it != ids_.end() && it->second.count(id) != 0;
    }
    void Esquecer(const db::Database& database, std::int32_t id) {
        std::lock_guard<std::mutex> g(trava_);
        if (const auto it = ids_.find(&database); it != ids_.end()) it->second.erase(id);
    }
    // Returns a copy, so the caller can go through it without holding the mutex while Esquecer
    // erases from the original.
    std::set<std::int32_t> Todos(const db::Database& database) {
        std::lock_guard<std::mutex> g(trava_);
        const auto it = ids_.find(&database);
        return it == ids_.end() ? std::set<std::int32_t>() : it->second;
    }

private:
    std::mutex trava_;
    std::map<const db::Database*, std::set<std::int32_t>> ids_;
};

// Built on first use and shared by the whole program; the language makes that first construction
// safe between threads, and the mutex inside guards the later calls.
TBloqueiosDeixados& Deixados() {
    static TBloqueiosDeixados deixados;
    return deixados;
}

// Who left the lock of a program that is gone, for the history and the log
// ("pela estação 1").
std::string QuemDeixou(const TBloqueioAtual& bloqueio) {
    return bloqueio.estacao != 0 ? rtl::Format("pela estação %d", bloqueio.estacao) : std::string("por uma estação");
}

}  // namespace

// Classifies the lock in two steps. The order's row tells whether it is locked and by which
// connection; the server's attachment list then tells whether that connection still exists. The
// early returns leave what is known so far: achou = false for a missing order, only the document
// for an unlocked one, and Desconhecido for a lock with no connection recorded.
TBloqueioAtual LerBloqueioAtual(db::Database& database, db::Transaction& transacao, std::int32_t id) {
    TBloqueioAtual r;
    r.id = id;
    {
        // current_connection is fetched along with the row, so the lock's owner is compared with
        // the very attachment that read it.
        db::Statement& st =
            db::Open(database, transacao,
                     "select bloqueado, tipo, numero, bloqueio_conexao, current_connection from pedidos where id = :id",
                     {{"id", id}});
        r.achou = st.Fetch();
        if (!r.achou) {
            st.Close();
            return r;
        }
        const rtl::Variant bloqueado = st.Value(0);
        const rtl::Variant tipo = st.Value(1);
        const rtl::Variant numero = st.Value(2);
        const rtl::Variant conexao = st.Value(3);
        const std::int64_t esta = st.Value(4).AsInt64();
        st.Close();
        r.documento =
            TextoDocumento(tipo.IsNull() ? std::string() : tipo.AsString(), numero.IsNull() ? 0 : numero.AsInteger());
        if (bloqueado.IsNull() || bloqueado.AsString() != "T") return r;
        // Stays the answer unless something below proves more, so doubt is not mistaken for a
        // finished connection.
        r.dono = TDonoBloqueio::Desconhecido;
        if (conexao.IsNull()) return r;
        r.conexao = conexao.AsInt64();
        if (r.conexao == esta) r.dono = TDonoBloqueio::EstaConexao;
    }
    // The server's list of attachments, fresh: a transaction of its own.
    db::Transaction tx(database, {"read_committed", "rec_version", "nowait", "read"});
    // Firebird freezes the mon$ tables at their first read in a transaction; in the caller's
    // transaction the list could still show an attachment that has since ended.
    db::TransactionScope leitura(tx);
    // Selecting from rdb$database gives exactly one row, and a subquery that finds nothing gives
    // null in its column. Firebird shows ordinary users only their own attachments in
    // mon$attachments, so the second column tells whether this user sees them all. The station and
    // user come from the newest mon_attachments record for that connection.
    db::Statement& st = db::Open(
        database, tx,
        "select (select first 1 1 from mon$attachments a where a.mon$attachment_id = :conexao), "
        "iif(current_user = 'SYSDBA' or current_role = 'RDB$ADMIN' or exists (select 1 from mon$database d where "
        "d.mon$owner = current_user), 1, 0), "
        "(select first 1 m.estacao_id from mon_attachments m where m.conexao = :conexao order by "
        "m.mon_attachment_id desc), "
        "(select first 1 m.usuario_bd from mon_attachments m where m.conexao = :conexao order by "
        "m.mon_attachment_id desc), "
        "current_user from rdb$database",
        {{"conexao", r.conexao}});
    st.Fetch();
    const bool viva = !st.Value(0).IsNull();
    const bool veTodas = st.Value(1).AsInteger() == 1;
    const rtl::Variant estacao = st.Value(2);
    const rtl::Variant usuario = st.Value(3);
    const std::string usuarioAtual = rtl::Trim(st.Value(4).AsString());
    st.Close();
    if (!estacao.IsNull()) r.estacao = estacao.AsInteger();
    // For this program's own lock the query served only to find the station number.
    if (r.dono == TDonoBloqueio::EstaConexao) return r;
    // An attachment this user could not see in the list may be alive: only
    // one it would see there is gone when it is missing.
    const bool visivel = veTodas || (!usuario.IsNull() && rtl::Trim(usuario.AsString()) == usuarioAtual);
    if (viva)
        r.dono = TDonoBloqueio::OutraViva;
    else if (visivel)
        r.dono = TDonoBloqueio::Encerrada;
    return r;
}

// Gives the onde part for RecusaPedidoEmJanela, hence the leading space: station 3 gives " na
// estação 3". A known station number wins over "nesta estação", and with neither the text is
// empty.
std::string OndeEstaAberto(const TBloqueioAtual& bloqueio) {
    if (bloqueio.estacao != 0) return " na estação " + std::to_string(bloqueio.estacao);
    if (bloqueio.dono == TDonoBloqueio::EstaConexao) return " nesta estação";
    return {};
}

std::string RecusaPedidoEmJanelaViva(const TBloqueioAtual& bloqueio, const std::string& acao) {
    return RecusaPedidoEmJanela(bloqueio.documento, acao, OndeEstaAberto(bloqueio));
}

// Frees a lock without a supervisor, so it accepts only one that LerBloqueioAtual proved to be
// Encerrada. Returns false when the lock has changed since that reading.
bool LiberarBloqueioEncerrado(db::Database& database, const TBloqueioAtual& bloqueio) {
    if (bloqueio.dono != TDonoBloqueio::Encerrada || bloqueio.conexao == 0) return false;
    db::Transaction tx(database, {"read_committed", "rec_version", "nowait"});
    db::TransactionScope trabalho(tx);
    // Only the lock as it was read: a window that took it meanwhile keeps it.
    if (db::Run(database, tx,
                "update pedidos set bloqueado = 'F', bloqueio_conexao = null where id = :id and bloqueado = 'T' and "
                "bloqueio_conexao = :conexao",
                {{"id", bloqueio.id}, {"conexao", bloqueio.conexao}}) != 1)
        return false;
    const std::string quem = QuemDeixou(bloqueio);
    // The history and the system log are written in the same transaction as the release, so they
    // are kept only if the release is.
    brevanto::TBaseRoderad::RegistrarHistorico(
        true, " ", bloqueio.id, "BLOQUEIO LIBERADO: DEIXADO " + rtl::AnsiUpperCase(quem) + ", DESCONECTADA", "", -1,
        database, tx);
    brevanto::GravarLogSistemaNaTransacao(
        rtl::Format("Desbloqueio de pedido: %s deixado %s, que não está mais conectada", bloqueio.documento, quem), 2,
        tx);
    trabalho.Commit();
    return true;
}

// Only builds the log text for a lock taken over from a finished connection; writing it is up to
// the caller.
std::string TextoBloqueioAssumido(const TBloqueioAtual& bloqueio) {
    return rtl::Format("Bloqueio de pedido assumido: %s deixado %s, que não está mais conectada", bloqueio.documento,
                       QuemDeixou(bloqueio));
}

// Notes the lock in memory only: the row stays locked until one of the functions below gives it
// back or a window takes it up again.
void DeixarBloqueioPedido(db::Database& database, std::int32_t id) { Deixados().Deixar(database, id); }

// Tries to free a lock noted by DeixarBloqueioPedido. With nowait, a row held by another
// transaction fails at once instead of blocking the program; the note is then kept and the result
// is false.
bool DevolverBloqueioDeixado(db::Database& database, std::int32_t id) {
    if (!Deixados().Deixado(database, id)) return false;
    try {
        db::Transaction tx(database, {"read_committed", "rec_version", "nowait"});
        db::TransactionScope trabalho(tx);
        // The row count is ignored on purpose: zero rows means the lock is no longer this
        // connection's, so there is nothing left to give back.
        db::Run(database, tx,
                "update pedidos set bloqueado = 'F', bloqueio_conexao = null where id = :id and bloqueado = 'T' and "
                "bloqueio_conexao = current_connection",
                {{"id", id}});
        trabalho.Commit();
    } catch (const std::exception&) {
        // The row is still held: the lock waits for the next try.
        return false;
    }
    // Forgotten only after the commit; done earlier, a failed update would leave the row locked
    // with nobody remembering to free it.
    Deixados().Esquecer(database, id);
    return true;
}

void DevolverBloqueiosDeixados(db::Database& database) {
    // One failure does not stop the others: that order stays on the list for a later call.
    for (const std::int32_t id : Deixados().Todos(database)) DevolverBloqueioDeixado(database, id);
}

bool TemBloqueiosDeixados(db::Database& database) { return !Deixados().Todos(database).empty(); }

// Lets a window of this program keep a lock that an earlier one left behind, instead of being
// refused by it. True only when the row is still locked by this same connection.
bool AssumirBloqueioDeixado(db::Database& database, db::Transaction& transacao, std::int32_t id) {
    if (!Deixados().Deixado(database, id)) return false;
    // Taken off the list before the window uses the lock, or DevolverBloqueiosDeixados could free
    // it while the order is open.
    Deixados().Esquecer(database, id);
    return !db::ReadValue(database, transacao,
                          "select 1 from pedidos where id = :id and bloqueado = 'T' and bloqueio_conexao = "
                          "current_connection",
                          {{"id", id}})
                .IsNull();
}

// Raises EValidationError if a window has the order open.
void ExigirPedidoSemJanela(db::Database& database, db::Transaction& transacao, std::int32_t id,
                           const std::string& acao) {
    // The update is more than a test: writing the row, even with the value it already had, makes
    // the caller's transaction hold it, so no window can lock the order until that transaction
    // ends. "is distinct from" also accepts a null bloqueado, which "<>" would not.
    if (db::Run(database, transacao,
                "update pedidos set bloqueado = 'F' where id = :id and bloqueado is distinct from 'T'",
                {{"id", id}}) == 1)
        return;
    const TBloqueioAtual atual = LerBloqueioAtual(database, transacao, id);
    // The update also touches no row when the order does not exist; that is not a lock, so the
    // call returns without an error.
    if (!atual.achou) return;
    if (atual.dono == TDonoBloqueio::OutraViva || atual.dono == TDonoBloqueio::EstaConexao)
        throw core::EValidationError(RecusaPedidoEmJanelaViva(atual, acao));
    // A window took it after the user was asked and is gone already: trying
    // again frees it.
    throw core::EValidationError(RecusaPedidoEmJanela(atual.documento, acao) +
                                 " Se nenhuma janela o tem aberto, tente novamente para liberar o bloqueio com a senha "
                                 "do supervisor.");
}

// Frees the lock whatever connection holds it, a live one included, so the caller must have
// obtained the supervisor's authorisation first; the name given here goes into the history and the
// log. Returns false if the order was not locked.
bool LiberarBloqueioPedido(db::Database& database, std::int32_t id, const std::string& supervisor) {
    db::Transaction tx(database, {"read_committed", "rec_version", "nowait"});
    db::TransactionScope trabalho(tx);
    if (db::Run(database, tx,
                "update pedidos set bloqueado = 'F', bloqueio_conexao = null where id = :id and bloqueado = 'T'",
                {{"id", id}}) != 1)
        return false;
    bool achou = false;
    const std::string documento = DocumentoDoPedido(database, tx, id, achou);
    brevanto::TBaseRoderad::RegistrarHistorico(true, " ", id, "BLOQUEIO LIBERADO POR " + rtl::AnsiUpperCase(supervisor),
                                               "", -1, database, tx);
    brevanto::GravarLogSistemaNaTransacao(rtl::Format("Desbloqueio de pedido: %s feito por: %s", documento, supervisor),
                                          2, tx);
    trabalho.Commit();
    return true;
}

// Runs one statement and commits it at once, so other stations see the lock change immediately.
// The retaining forms keep transacao_ open for the next call.
std::int64_t TBloqueioPedido::Executar(const std::string& sql, std::int32_t id) {
    try {
        const std::int64_t n = db::Run(database_, transacao_, sql, {{"id", id}});
        transacao_.CommitRetaining();
        return n;
    } catch (...) {
        // A rollback that fails too is swallowed, so the caller receives the original error.
        try {
            transacao_.RollbackRetaining();
        } catch (...) {
        }
        throw;
    }
}

// Test and change are one statement: if two windows try together, only one can get a count of 1.
// An order already locked is refused even when the lock belongs to this same connection.
bool TBloqueioPedido::BloquearPedido(std::int32_t id) {
    if (Executar("update pedidos set bloqueado = 'T', bloqueio_conexao = current_connection where id = :id and "
                 "bloqueado is distinct from 'T'",
                 id) != 1)
        return false;
    // Freed elsewhere since this program left it: the lock is a live window's now.
    Deixados().Esquecer(database_, id);
    return true;
}

// Takes over a lock whose connection was found to have ended, without ever leaving the row
// unlocked. conexao must be the number that was read: if it was 57 and another station has already
// changed it to 91, no row matches and the result is false.
bool TBloqueioPedido::AssumirBloqueioEncerrado(std::int32_t id, std::int64_t conexao) {
    try {
        const std::int64_t n = db::Run(database_, transacao_,
                                       "update pedidos set bloqueio_conexao = current_connection where id = :id and "
                                       "bloqueado = 'T' and bloqueio_conexao = :conexao",
                                       {{"id", id}, {"conexao", conexao}});
        transacao_.CommitRetaining();
        return n == 1;
    } catch (const db::EDatabaseError& e) {
        try {
            transacao_.RollbackRetaining();
        } catch (...) {
        }
        // Another station took it over first: its window holds it now.
        if (e.IsUpdateConflict()) return false;
        throw;
    }
}

// Touches only a lock held by this connection, so closing a window cannot undo one that another
// station has taken over meanwhile.
void TBloqueioPedido::DesbloquearPedido(std::int32_t id) {
    Executar(
        "update pedidos set bloqueado = 'F', bloqueio_conexao = null where id = :id and bloqueado = 'T' and "
        "bloqueio_conexao = current_connection",
        id);
}

// False means either unlocked or not found; for a missing order documento is left as the caller
// had it.
bool TBloqueioPedido::LerBloqueioPedido(std::int32_t id, std::string& documento) {
    db::Statement& st =
        db::Open(database_, transacao_, "select bloqueado, tipo, numero from pedidos where id = :id", {{"id", id}});
    if (!st.Fetch()) {
        st.Close();
        return false;
    }
    const rtl::Variant bloqueado = st.Value(0);
    const rtl::Variant tipo = st.Value(1);
    const rtl::Variant numero = st.Value(2);
    st.Close();
    documento =
        TextoDocumento(tipo.IsNull() ? std::string() : tipo.AsString(), numero.IsNull() ? 0 : numero.AsInteger());
    return !bloqueado.IsNull() && bloqueado.AsString() == "T";
}

// Not the plain opposite of LerBloqueioPedido: a missing order gives false in both. A null
// bloqueado counts as free, as it does in BloquearPedido.
bool TBloqueioPedido::PedidoLiberado(std::int32_t id) {
    db::Statement& st = db::Open(database_, transacao_, "select bloqueado from pedidos where id = :id", {{"id", id}});
    const bool achou = st.Fetch();
    const rtl::Variant bloqueado = achou ? st.Value(0) : rtl::Variant::Null();
    st.Close();
    return achou && (bloqueado.IsNull() || bloqueado.AsString() != "T");
}

}  // namespace roderad
