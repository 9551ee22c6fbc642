#pragma once
// The system log (table LOG_SYS: business events a supervisor may audit, one
// row per event with user, station, date and time) and a few general
// procedures: the delivery-type text of a printout, a blank-text test and the
// raw print of a text file on the report printer.
//
// Event types the program writes: "01" a wrong password in any password box,
// a failed salesperson-password change, or a request of "Esqueci minha senha";
// "02" an order finalised or its lock released by another user; "03" a
// deletion; "04" a change of sensitive data; "05" an order reversed; "06" an
// order or receivable cancelled; "08" an operation authorised by another user,
// or done by a user holding the permission for it.
//
// The event text is cut to its first 200 characters. User-interface thread
// only; the process-wide logger and GravarLogSistema use the process-wide
// connection.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace db {
class Database;
class Transaction;
}  // namespace db

namespace brevanto {

// Writes one row with the logged user and this station. With `transacaoPropria`
// the row is committed at once in a transaction of its own (rolled back and the
// error raised again on failure); otherwise it is written in the process-wide
// default transaction and committed with the caller's next commit.
void GravarLogSistema(const std::string& texto, std::uint8_t tipo, bool transacaoPropria,
                      const std::string& textoAnexo = {});
// Writes one row in the given transaction, on its default database; no commit.
void GravarLogSistemaNaTransacao(const std::string& texto, std::uint8_t tipo, db::Transaction& transacao,
                                 const std::string& textoAnexo = {});
// The same two, naming the given user instead of the logged one: for what
// happens before anyone logged on (the logon's password boxes, "Esqueci minha
// senha"), which concerns that user's account. The first commits the row at
// once in a transaction of its own on the process-wide connection; the second
// writes it in the given transaction, no commit.
void GravarLogSistemaDoUsuario(const std::string& texto, std::uint8_t tipo, std::int32_t usuario);
void GravarLogSistemaDoUsuarioNaTransacao(const std::string& texto, std::uint8_t tipo, std::int32_t usuario,
                                          db::Transaction& transacao);

class ISysEventLogger {
public:
    virtual ~ISysEventLogger() = default;
    // Writes one row (no attached text) in the logger's transaction; no commit.
    // A blank text raises the run time's base exception "Faltando a descrição do
    // Evento" and writes nothing.
    virtual void LogEvent(std::uint8_t tipo, const std::string& texto, std::int32_t usuario, std::int32_t estacao) = 0;
    // The station from the station settings.
    virtual void LogEventForUser(std::uint8_t tipo, const std::string& texto, std::int32_t usuario) = 0;
    // The logged user and this station.
    virtual void LogEventCurrentUser(std::uint8_t tipo, const std::string& texto) = 0;
};

class TSysEventLogger final : public ISysEventLogger {
public:
    // Writes in the transaction on the database (both must outlive the logger).
    TSysEventLogger(db::Database& database, db::Transaction& transacao);

    void LogEvent(std::uint8_t tipo, const std::string& texto, std::int32_t usuario, std::int32_t estacao) override;
    void LogEventForUser(std::uint8_t tipo, const std::string& texto, std::int32_t usuario) override;
    void LogEventCurrentUser(std::uint8_t tipo, const std::string& texto) override;

    // The last event's values (kept after each event).
    const std::string& Texto() const { return texto_; }
    std::uint8_t Tipo() const { return tipo_; }
    double Data() const { return data_; }
    double Hora() const { return hora_; }
    std::int32_t Usuario() const { return usuario_; }
    std::int32_t Estacao() const { return estacao_; }
    db::Database& Database() const { return database_; }
    db::Transaction& Transacao() const { return transacao_; }

private:
    std::string texto_;
    std::uint8_t tipo_ = 0;
    double data_ = 0;
    double hora_ = 0;
    std::int32_t usuario_ = 0;
    std::int32_t estacao_ = 0;
    db::Database& database_;
    db::Transaction& transacao_;
};

// The process-wide event logger, on the process-wide connection's database
// and default transaction. With `somenteAtual` the current one (null when there
// is none); otherwise it is created first when missing (or when the
// process-wide connection changed since).
std::shared_ptr<TSysEventLogger> GetSysEventLogger(bool somenteAtual);
// Lets the process-wide event logger go (before its connection goes).
void LiberarSysEventLogger();

// "Tipo de Entrega: ..." for the delivery letters "B", "R", "T", "E" and "D"
// (a counter order marked for delivery at home, "Entrega em Domicilio");
// "Tipo de Entrega: Nao Informado" for anything else.
std::string DescricaoTipoEntrega(std::string_view tipo);
// True when the text without leading and trailing blanks and control
// characters is not empty.
bool NaoVazio(std::string_view texto);

// Sends a text file unchanged to a printer as a raw job: the named printer, or
// without a name the station's report printer, or the default printer when
// that is not set either. A name that is not among the printers raises
// devices::EPrinter "Impressora p/ relatórios não definida ou inválida" before
// anything is printed. The file goes in blocks of 4096 bytes, each sent in
// pieces of at most 255 bytes through the pass-through output. A file that
// cannot be opened or read raises rtl::EInOutError; any error drops the job.
void ImprimirArquivoTexto(const std::string& arquivo, const std::string& impressora = {});

}  // namespace brevanto
