/*
 * Writes event rows into the table log_sys, through free functions or a logger object, and sends a
 * text file to a printer as a raw job. The free functions differ in whose user code they record
 * and which transaction they use, and they meet in one shared insert. The logger runs its own
 * insert, without an attached text, and keeps the last event in its fields. The shared logger sits
 * behind a mutex and refers to the process-wide connection, so it has to be released before that
 * connection goes. Printing is independent of the log.
 */
#include "uLogSistema.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "db/Firebird.h"
#include "db/TransactionScope.h"
#include "devices/Passthru.h"
#include "devices/Printers.h"
#include "dmConnection.h"
#include "rtl/CodePage.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uLocalConfig.h"
#include "uObjetosGlobais.h"

namespace brevanto {

namespace {

constexpr std::size_t kMaxObservacoes = 200;
constexpr std::size_t kBlocoArquivo = 4096;

// The start position counts from 1. A text of up to 200 characters passes whole; one of 250 loses
// its last 50.
std::string Observacoes(const std::string& texto) { return rtl::Utf8Copy(texto, 1, kMaxObservacoes); }

// The precision pads to two digits but cuts nothing: 3 becomes "03", 12 stays "12" and 120 stays
// "120".
std::string TipoTexto(std::uint8_t tipo) { return rtl::Format("%.2d", int(tipo)); }

// Executes the insert and leaves commit and rollback to the caller, so the same code serves a
// private transaction and a shared one. The id is drawn from the generator inside the statement
// and is not handed back.
void Inserir(db::Database& banco, db::Transaction& tx, const std::string& texto, std::uint8_t tipo,
             const std::string& anexo, std::int32_t usuario) {
    db::Statement st(banco, tx,
                     "insert into log_sys \r\n"
                     "(id, data, hora, observacoes, acodusuario, tipo, sestacao, arq_xml)\r\n"
                     "values\r\n"
                     "(gen_id(log_sys_idgen, 1), :data, :hora, :observacoes, :acodusuario, :tipo, :sestacao, "
                     ":arq_xml)");
    // One clock reading serves both columns. Two readings around midnight could pair the old date
    // with a time of 00:00:00, placing the row almost a day too early.
    const rtl::TDateTime agora = rtl::Now();
    st.SetParam("data", rtl::Variant::FromDate(rtl::DateOf(agora)));
    st.SetParam("hora", rtl::Variant::FromDate(rtl::TimeOf(agora)));
    st.SetParam("observacoes", rtl::Variant(Observacoes(texto)));
    st.SetParam("acodusuario", rtl::Variant(usuario));
    st.SetParam("tipo", rtl::Variant(TipoTexto(tipo)));
    st.SetParam("sestacao", rtl::Variant(LocalConfig().EstacaoID()));
    st.SetParam("arq_xml", rtl::Variant(anexo));
    st.Execute();
}

// The mutex and the pointer below are function-local statics, built on first use, so they are
// ready even for a call made during static initialisation. Hold this lock whenever LoggerGlobal is
// read or changed.
std::mutex& TravaLogger() {
    static std::mutex m;
    return m;
}
std::shared_ptr<TSysEventLogger>& LoggerGlobal() {
    static std::shared_ptr<TSysEventLogger> l;
    return l;
}

}  // namespace

void GravarLogSistema(const std::string& texto, std::uint8_t tipo, bool transacaoPropria,
                      const std::string& textoAnexo) {
    if (!Connection) throw db::EClientError("Database not assigned");
    db::Database& banco = Connection->Database();
    if (!transacaoPropria) {
        Inserir(banco, Connection->Transaction(), texto, tipo, textoAnexo, CodigoUsuarioLogado());
        return;
    }
    // The client's default parameters.
    db::Transaction tx(banco);
    // The transaction is separate from the caller's, so the row stays even when the caller later
    // rolls back its own work.
    db::WithTransaction(tx, [&] { Inserir(banco, tx, texto, tipo, textoAnexo, CodigoUsuarioLogado()); });
}

void GravarLogSistemaNaTransacao(const std::string& texto, std::uint8_t tipo, db::Transaction& transacao,
                                 const std::string& textoAnexo) {
    // The database is taken from the transaction itself, so the statement cannot pair it with
    // another connection's database; Connection is not consulted.
    db::Database* banco = transacao.DefaultDatabase();
    if (!banco) throw db::EClientError("Database not assigned");
    Inserir(*banco, transacao, texto, tipo, textoAnexo, CodigoUsuarioLogado());
}

void GravarLogSistemaDoUsuario(const std::string& texto, std::uint8_t tipo, std::int32_t usuario) {
    if (!Connection) throw db::EClientError("Database not assigned");
    db::Database& banco = Connection->Database();
    db::Transaction tx(banco);
    db::WithTransaction(tx, [&] { Inserir(banco, tx, texto, tipo, {}, usuario); });
}

void GravarLogSistemaDoUsuarioNaTransacao(const std::string& texto, std::uint8_t tipo, std::int32_t usuario,
                                          db::Transaction& transacao) {
    db::Database* banco = transacao.DefaultDatabase();
    if (!banco) throw db::EClientError("Database not assigned");
    Inserir(*banco, transacao, texto, tipo, {}, usuario);
}

// ======================= TSysEventLogger =======================

TSysEventLogger::TSysEventLogger(db::Database& database, db::Transaction& transacao)
    : database_(database), transacao_(transacao) {}

void TSysEventLogger::LogEvent(std::uint8_t tipo, const std::string& texto, std::int32_t usuario,
                               std::int32_t estacao) {
    // The values are stored before the blank test and the insert, so after an exception the
    // getters show the event that failed. texto_ keeps the full text, while the row gets the
    // shortened one.
    tipo_ = tipo;
    texto_ = texto;
    usuario_ = usuario;
    estacao_ = estacao;
    const rtl::TDateTime agora = rtl::Now();
    data_ = rtl::DateOf(agora);
    hora_ = rtl::TimeOf(agora);
    if (rtl::Trim(texto).empty()) throw rtl::Exception("Faltando a descrição do Evento");
    db::Statement st(database_, transacao_,
                     "insert into log_sys \r\n"
                     "(id, data, hora, observacoes, acodusuario, tipo, sestacao)\r\n"
                     "values\r\n"
                     "(gen_id(log_sys_idgen, 1), :data, :hora, :observacoes, :acodusuario, :tipo, :sestacao)");
    st.SetParam("data", rtl::Variant::FromDate(data_));
    st.SetParam("hora", rtl::Variant::FromDate(hora_));
    st.SetParam("observacoes", rtl::Variant(Observacoes(texto)));
    st.SetParam("acodusuario", rtl::Variant(usuario));
    st.SetParam("tipo", rtl::Variant(TipoTexto(tipo)));
    st.SetParam("sestacao", rtl::Variant(estacao));
    st.Execute();
}

void TSysEventLogger::LogEventForUser(std::uint8_t tipo, const std::string& texto, std::int32_t usuario) {
    LogEvent(tipo, texto, usuario, LocalConfig().EstacaoID());
}

void TSysEventLogger::LogEventCurrentUser(std::uint8_t tipo, const std::string& texto) {
    LogEvent(tipo, texto, CodigoUsuarioLogado(), LocalConfig().EstacaoID());
}

std::shared_ptr<TSysEventLogger> GetSysEventLogger(bool somenteAtual) {
    std::lock_guard<std::mutex> g(TravaLogger());
    std::shared_ptr<TSysEventLogger>& atual = LoggerGlobal();
    // Answered before the connection test, so this path needs no connection.
    if (somenteAtual) return atual;
    if (!Connection) throw db::EClientError("Database not assigned");
    // The logger holds plain references, so their addresses tell whether it still belongs to the
    // present connection. Resetting drops only the shared pointer: a caller that kept a copy still
    // has the old logger, with the old references.
    if (atual && Connection &&
        (&atual->Database() != &Connection->Database() || &atual->Transacao() != &Connection->Transaction()))
        atual.reset();
    if (!atual) atual = std::make_shared<TSysEventLogger>(Connection->Database(), Connection->Transaction());
    return atual;
}

void LiberarSysEventLogger() {
    std::lock_guard<std::mutex> g(TravaLogger());
    LoggerGlobal().reset();
}

// ======================= general procedures =======================

std::string DescricaoTipoEntrega(std::string_view tipo) {
    // The match is exact: "b" or "B " falls through to the last line, as does an empty text.
    if (tipo == "B") return "Tipo de Entrega: Balcao (Entrega imediata)";
    if (tipo == "R") return "Tipo de Entrega: Retirar no balcao depois";
    if (tipo == "T") return "Tipo de Entrega: Transportadora";
    if (tipo == "E") return "Tipo de Entrega: Entrega propria";
    if (tipo == "D") return "Tipo de Entrega: Entrega em Domicilio";
    return "Tipo de Entrega: Nao Informado";
}

bool NaoVazio(std::string_view texto) { return !rtl::Trim(texto).empty(); }

void ImprimirArquivoTexto(const std::string& arquivo, const std::string& impressora) {
    devices::TPrinter& printer = devices::Printer();
    std::string nome = impressora;
    if (nome.empty()) nome = LocalConfig().ImpressoraRelatoriosConfig().NomeImpPadrao();
    if (nome.empty()) nome = devices::GetPrinterSystem()->DefaultPrinter();
    // The printer is selected before BeginDoc, so a bad name leaves no open job behind.
    if (nome.empty() || !printer.SelectPrinter(nome))
        throw devices::EPrinter("Impressora p/ relatórios não definida ou inválida");
    printer.Title = arquivo;
    printer.BeginDoc();
    // -1 means there is no descriptor to close. The job is already open here, so even a failed
    // open must go through the catch block to abort it.
    int fd = -1;
    try {
        devices::ReiniciarPassthru(0);
        fd = ::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw rtl::EInOutError("Não foi possível abrir o arquivo " + arquivo + ": " + std::strerror(errno));
        char bloco[kBlocoArquivo];
        std::size_t lidos;
        // A block shorter than 4096 bytes marks the end of the file. 5000 bytes give blocks of
        // 4096 and 904; exactly 4096 bytes give a full block and then an empty one, which ends the
        // loop.
        do {
            // A full block may take several reads; a read error ends the print as an error.
            lidos = 0;
            while (lidos < kBlocoArquivo) {
                const ssize_t n = ::read(fd, bloco + lidos, kBlocoArquivo - lidos);
                if (n < 0) {
                    // A signal interrupted the read before any byte arrived, so it is simply
                    // repeated.
                    if (errno == EINTR) continue;
                    throw rtl::EInOutError("Erro ao ler o arquivo " + arquivo + ": " + std::strerror(errno));
                }
                if (n == 0) break;
                lidos += static_cast<std::size_t>(n);
            }
            std::size_t pos = 0;
            // With pieces of 255 bytes, a full block goes out as 16 pieces of 255 and one of 16.
            // The test comes last, so an empty block still sends one empty piece.
            do {
                const std::size_t pedaco = std::min(devices::TamanhoMaximoPassthru, lidos - pos);
                devices::EnviarPassthru(std::string_view(bloco + pos, pedaco));
                pos += pedaco;
            } while (pos < lidos);
        } while (lidos == kBlocoArquivo);
        ::close(fd);
        // Keeps the catch block from closing the descriptor a second time if EndDoc throws.
        fd = -1;
        printer.EndDoc();
    } catch (...) {
        if (fd >= 0) ::close(fd);
        printer.Abort();
        throw;
    }
}

}  // namespace brevanto
