#pragma once
// The process-wide database connection ("Connection") and its sessions.
//
// TConnection holds one Firebird attachment (Database1) with one default
// transaction (IBTransaction1, "read_committed", "rec_version", "nowait" unless
// the start-up replaces them). While connected, the default transaction is
// always active and the default session (SessaoPadrao) works on it. Work that
// must commit or roll back by itself takes a session of its own (CriarSessao);
// a worker thread takes a whole new connection (CriarNovaConexao).
//
// The database user and password come from the station settings and are given
// to the constructor; they go to the server only and are never logged.
//
// A session with a transaction of its own owns it: the transaction (rolled
// back when still active) is freed when the session and the last query object
// made from it are released. A session that outlives its connection is
// detached: its transaction is rolled back and freed with the connection, and
// any further use raises db::EClientError.
//
// Threads: a connection, its sessions and their query objects belong to the
// thread that uses the connection (the user-interface thread for the
// process-wide one). Nothing here takes a lock.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "db/TransactionScope.h"

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace brevanto {

class IConsulta;
class TConnection;

// A unit of work on the connection: a transaction (the connection's default one
// or one of its own) and the query objects bound to it.
class IConnectionSession {
public:
    virtual ~IConnectionSession() = default;
    // A new query object on the connection's database and this session's transaction.
    virtual std::shared_ptr<IConsulta> CriarConsulta() = 0;
    // The same as CriarConsulta.
    virtual std::shared_ptr<IConsulta> CriarConsultaPadrao() = 0;
    virtual db::Database& Database() = 0;
    virtual db::Transaction& Transaction() = 0;
    // Replaces the transaction's parameter lines with the text (one parameter a
    // line; commas also separate), then starts it.
    virtual void StartTransactionComParametros(const std::string& parametros) = 0;
    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void CommitRetaining() = 0;
    virtual void Rollback() = 0;
    virtual void RollbackRetaining() = 0;
};

class TConnectionSession final : public IConnectionSession, public std::enable_shared_from_this<TConnectionSession> {
public:
    // A session on the connection's default transaction (made by the connection
    // when it connects).
    explicit TConnectionSession(TConnection& connection);
    // A session owning its transaction.
    TConnectionSession(TConnection& connection, std::unique_ptr<db::Transaction> transaction);
    // Rolls back an active transaction (an error there is swallowed) and
    // frees a transaction of its own.
    ~TConnectionSession() override;
    TConnectionSession(const TConnectionSession&) = delete;
    TConnectionSession& operator=(const TConnectionSession&) = delete;

    std::shared_ptr<IConsulta> CriarConsulta() override;
    std::shared_ptr<IConsulta> CriarConsultaPadrao() override;
    db::Database& Database() override;
    db::Transaction& Transaction() override;
    void StartTransactionComParametros(const std::string& parametros) override;
    void StartTransaction() override;
    void Commit() override;
    void CommitRetaining() override;
    void Rollback() override;
    void RollbackRetaining() override;

    // True for a session with a transaction of its own.
    bool TransacaoPropria() const { return own_ != nullptr; }
    // Still bound to a live connection.
    bool Conectada() const { return connection_ != nullptr; }

private:
    friend class TConnection;
    // The connection lets go of the session: an own transaction is rolled back
    // and freed; the default session no longer touches the default transaction.
    void Desvincular() noexcept;
    TConnection& Conexao() const;
    db::Transaction& Tx() const;

    TConnection* connection_;
    db::Transaction* tx_;
    std::unique_ptr<db::Transaction> own_;
};

class TConnection {
public:
    // The parameters of the default transaction and of sessions made without any.
    static const char* const ParametrosTransacaoPadrao;  // "read_committed\r\nrec_version\r\nnowait"

    // Database parameters: "user_name=<usuario>", "password=<senha>",
    // "lc_ctype=ISO8859_1". The database name is set later (SetDatabaseName).
    TConnection(std::string usuario, std::string senha);
    // Disconnects (rolling back the default transaction) and detaches every
    // session still held elsewhere.
    ~TConnection();
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    // The module's name.
    static const char* Name() { return "Connection"; }

    // Connects; the default session is made and the default transaction started.
    // A failure leaves the module disconnected and without a default session.
    void Conectar();
    // Rolls the default transaction back when active, lets the default session
    // go and closes the attachment.
    void Desconectar();
    bool Conectado() const;
    db::Database& Database() const { return *database_; }
    db::Transaction& Transaction() const { return *transaction_; }
    // "server:path"; a connected module is disconnected first.
    void SetDatabaseName(const std::string& nome);

    // The next value of the generator: "select gen_id(%s,%d) from rdb$database "
    // with the name in upper case, run by a query object on this connection's
    // database and default transaction. The name must be a plain identifier.
    std::int32_t GenId(const std::string& gerador, std::int32_t incremento);
    // The statement GenId runs.
    static std::string GenIdSQL(const std::string& gerador, std::int32_t incremento);

    // A new session with a transaction of its own (not started) whose
    // parameters are the text's lines, or ParametrosTransacaoPadrao when empty.
    std::shared_ptr<IConnectionSession> CriarSessao(const std::string& parametros = {});
    // The default session; null while disconnected.
    std::shared_ptr<IConnectionSession> SessaoPadrao() const { return defaultSession_; }
    // A second, independent connection with the same login to
    // ServidorBancoDados + CaminhoBancoDados (the station's database), with the
    // default transaction parameters, connected. For worker threads.
    std::unique_ptr<TConnection> CriarNovaConexao() const;

private:
    friend class TConnectionSession;
    void AposConectar();
    void AntesDesconectar();
    void Registrar(TConnectionSession* s) { sessions_.push_back(s); }
    void Remover(TConnectionSession* s);

    std::string usuario_;
    std::string senha_;
    std::unique_ptr<db::Database> database_;
    std::unique_ptr<db::Transaction> transaction_;
    std::shared_ptr<TConnectionSession> defaultSession_;
    std::vector<TConnectionSession*> sessions_;  // live sessions (not owned)
};

// A unit of work on a session, as db::TransactionScope is on a transaction:
// starts the session's transaction, Commit() ends it, and leaving the scope
// without the commit rolls it back (never throwing). Keeps the session alive.
class TEscopoSessao {
public:
    explicit TEscopoSessao(std::shared_ptr<IConnectionSession> sessao);
    TEscopoSessao(const TEscopoSessao&) = delete;
    TEscopoSessao& operator=(const TEscopoSessao&) = delete;

    IConnectionSession& Sessao() const { return *sessao_; }
    IConnectionSession* operator->() const { return sessao_.get(); }
    void Commit() { escopo_.Commit(); }

private:
    std::shared_ptr<IConnectionSession> sessao_;
    db::TransactionScope escopo_;
};

// Runs work(session) in a new session of the connection with those transaction
// parameters (TConnection::CriarSessao): commits when work returns, rolls back
// when it throws (the exception goes on).
template <class Work>
decltype(auto) ExecutarEmSessao(TConnection& conexao, const std::string& parametros, Work&& work);

// The process-wide connection: made and connected by the start-up sequence,
// freed by it at shutdown. Null before and after.
extern std::unique_ptr<TConnection> Connection;

template <class Work>
decltype(auto) ExecutarEmSessao(TConnection& conexao, const std::string& parametros, Work&& work) {
    TEscopoSessao escopo(conexao.CriarSessao(parametros));
    if constexpr (std::is_void_v<std::invoke_result_t<Work&, IConnectionSession&>>) {
        work(escopo.Sessao());
        escopo.Commit();
    } else {
        auto resultado = work(escopo.Sessao());
        escopo.Commit();
        return resultado;
    }
}

}  // namespace brevanto
