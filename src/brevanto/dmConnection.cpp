/*
 * Keeps one Firebird attachment open and hands out sessions, each pairing that attachment with a
 * transaction and making query objects bound to both. Connecting fires a hook that builds the
 * default session and starts the shared transaction; disconnecting fires the opposite hook, which
 * rolls that transaction back and cuts the default session loose. Connection and sessions hold
 * plain pointers to each other, so they must unlink before either is freed. A detached session
 * raises an error when asked for its transaction or a query.
 */
#include "dmConnection.h"

#include <algorithm>

#include "db/Firebird.h"
#include "rtl/Format.h"
#include "uConstantes.h"
#include "uConsultas.h"

namespace brevanto {

std::unique_ptr<TConnection> Connection;

// With nowait, a lock conflict raises an error at once instead of waiting for the other
// transaction; rec_version reads the last committed row version even when a newer uncommitted one
// exists.
const char* const TConnection::ParametrosTransacaoPadrao = "read_committed\r\nrec_version\r\nnowait";

// ======================= TConnectionSession =======================

TConnectionSession::TConnectionSession(TConnection& connection)
    : connection_(&connection), tx_(&connection.Transaction()) {
    connection.Registrar(this);
}

// tx_ is read from the argument before the move empties it. This relies on tx_ being declared
// ahead of own_, because members initialise in declaration order.
TConnectionSession::TConnectionSession(TConnection& connection, std::unique_ptr<db::Transaction> transaction)
    : connection_(&connection), tx_(transaction.get()), own_(std::move(transaction)) {
    connection.Registrar(this);
}

TConnectionSession::~TConnectionSession() {
    // A detached session skips this block, since its connection may already be gone. The rollback
    // also hits the default transaction when the default session dies while still bound.
    if (connection_) {
        connection_->Remover(this);
        try {
            if (tx_ && tx_->InTransaction()) tx_->Rollback();
        } catch (...) {
        }
    }
    // An own transaction is rolled back by its destructor when still active.
    own_.reset();
}

// Rolls back and frees only an owned transaction; the default one belongs to the connection. Both
// pointers are then cleared so the session's destructor leaves the connection alone.
void TConnectionSession::Desvincular() noexcept {
    if (own_) {
        try {
            if (own_->InTransaction()) own_->Rollback();
        } catch (...) {
        }
        own_.reset();
    }
    tx_ = nullptr;
    connection_ = nullptr;
}

TConnection& TConnectionSession::Conexao() const {
    if (!connection_) throw db::EClientError("A conexão desta sessão foi fechada");
    return *connection_;
}

db::Transaction& TConnectionSession::Tx() const {
    // Called for its check alone: tx_ is null once the session is detached, so the error must come
    // before the dereference.
    Conexao();
    return *tx_;
}

std::shared_ptr<IConsulta> TConnectionSession::CriarConsulta() {
    // The query object keeps the session (and so its transaction) alive.
    return std::make_shared<TConsulta>(&Conexao().Database(), &Tx(), shared_from_this());
}

std::shared_ptr<IConsulta> TConnectionSession::CriarConsultaPadrao() { return CriarConsulta(); }

db::Database& TConnectionSession::Database() { return Conexao().Database(); }

db::Transaction& TConnectionSession::Transaction() { return Tx(); }

void TConnectionSession::StartTransactionComParametros(const std::string& parametros) {
    db::Transaction& tx = Tx();
    tx.SetParams(db::Transaction::SplitParams(parametros));
    tx.Start();
}

void TConnectionSession::StartTransaction() { Tx().Start(); }

void TConnectionSession::Commit() { Tx().Commit(); }

void TConnectionSession::CommitRetaining() { Tx().CommitRetaining(); }

void TConnectionSession::Rollback() { Tx().Rollback(); }

void TConnectionSession::RollbackRetaining() { Tx().RollbackRetaining(); }

// ======================= TEscopoSessao =======================

TEscopoSessao::TEscopoSessao(std::shared_ptr<IConnectionSession> sessao)
    : sessao_(std::move(sessao)), escopo_(sessao_->Transaction()) {}

// ======================= TConnection =======================

TConnection::TConnection(std::string usuario, std::string senha)
    : usuario_(std::move(usuario)), senha_(std::move(senha)) {
    database_ = std::make_unique<db::Database>();
    database_->SetParams({"user_name=" + usuario_, "password=" + senha_, "lc_ctype=ISO8859_1"});
    transaction_ =
        std::make_unique<db::Transaction>(*database_, db::Transaction::SplitParams(ParametrosTransacaoPadrao));
    // The process-wide transaction commits retaining all day long: renewed at
    // each such commit, it keeps no old row versions alive on the server.
    transaction_->SetRenewOnCommitRetaining(true);
    database_->SetAfterConnect([this] { AposConectar(); });
    database_->SetBeforeDisconnect([this] { AntesDesconectar(); });
}

TConnection::~TConnection() {
    try {
        Desconectar();
    } catch (...) {
    }
    defaultSession_.reset();
    // Sessions still held elsewhere let go of their transactions now.
    std::vector<TConnectionSession*> vivas;
    // The list is emptied first, and Desvincular does not call Remover, so the loop walks a vector
    // that nothing changes. Owned transactions must be gone before database_ is freed, as they
    // were built on it.
    vivas.swap(sessions_);
    for (TConnectionSession* s : vivas) s->Desvincular();
    database_->SetAfterConnect(nullptr);
    database_->SetBeforeDisconnect(nullptr);
    transaction_.reset();
    database_.reset();
}

void TConnection::Remover(TConnectionSession* s) {
    sessions_.erase(std::remove(sessions_.begin(), sessions_.end(), s), sessions_.end());
}

void TConnection::AposConectar() {
    defaultSession_ = std::make_shared<TConnectionSession>(*this);
    transaction_->Start();
}

void TConnection::AntesDesconectar() {
    // Closing the attachment discards the work anyway: a failing rollback (a
    // broken link) must not keep the module connected.
    try {
        if (transaction_->InTransaction()) transaction_->Rollback();
    } catch (...) {
    }
    if (defaultSession_) {
        // A caller that still holds the default session must not roll back a
        // later default transaction when it lets go of it.
        std::shared_ptr<TConnectionSession> s = std::move(defaultSession_);
        // Must be done here by hand: once connection_ is null the session's destructor no longer
        // removes itself, and the list would keep a dangling pointer.
        s->connection_->Remover(s.get());
        s->connection_ = nullptr;
        s->tx_ = nullptr;
    }
}

void TConnection::Conectar() {
    try {
        database_->Connect();
    } catch (...) {
        // A failure after the attachment was made (starting the default
        // transaction) leaves the module disconnected as well.
        if (database_->Connected()) {
            // A second failure is swallowed so that the caller receives the original connect error
            // from the rethrow below.
            try {
                database_->Disconnect();
            } catch (...) {
            }
        }
        defaultSession_.reset();
        throw;
    }
}

void TConnection::Desconectar() { database_->Disconnect(); }

bool TConnection::Conectado() const { return database_->Connected(); }

void TConnection::SetDatabaseName(const std::string& nome) {
    if (Conectado()) Desconectar();
    database_->SetDatabaseName(nome);
}

std::string TConnection::GenIdSQL(const std::string& gerador, std::int32_t incremento) {
    return db::GenIdSql(gerador, incremento);
}

std::int32_t TConnection::GenId(const std::string& gerador, std::int32_t incremento) {
    const std::string sql = GenIdSQL(gerador, incremento);
    // Runs on the default transaction, so the module must be connected. Firebird generators stand
    // outside transaction control: a number taken here is not given back by a rollback, so gaps
    // can occur.
    auto q = std::make_shared<TConsulta>(database_.get(), transaction_.get());
    q->SQL().SetText(sql);
    q->Open();
    const std::int32_t valor = q->Fields()[0].AsInteger();
    q->Close();
    return valor;
}

std::shared_ptr<IConnectionSession> TConnection::CriarSessao(const std::string& parametros) {
    auto tx = std::make_unique<db::Transaction>(
        *database_,
        db::Transaction::SplitParams(parametros.empty() ? std::string(ParametrosTransacaoPadrao) : parametros));
    return std::make_shared<TConnectionSession>(*this, std::move(tx));
}

std::unique_ptr<TConnection> TConnection::CriarNovaConexao() const {
    auto nova = std::make_unique<TConnection>(usuario_, senha_);
    // The target comes from the two globals, not from the name set on this object. If connecting
    // throws, the unique_ptr frees the new connection.
    nova->SetDatabaseName(ServidorBancoDados + CaminhoBancoDados);
    nova->Conectar();
    return nova;
}

}  // namespace brevanto
