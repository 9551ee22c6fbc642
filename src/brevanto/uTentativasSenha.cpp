/*
 * Slows down repeated wrong passwords for an account and logs each one. Conferir reads the
 * account's consecutive failures, waits accordingly and runs the caller's check; a right password
 * clears the count, while a wrong one goes through Falhou, which raises it and logs. The count
 * sits in a database table shared by the stations, with a memory count taking over when there is
 * no database or it fails. A row held by another transaction makes the attempt end in
 * ESenhaContagemOcupada instead of a plain result.
 */
#include "uTentativasSenha.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>
#include <vector>

#include "db/Firebird.h"
#include "db/Run.h"
#include "db/TransactionScope.h"
#include "dmConnection.h"
#include "ov_api/uLogger.h"
#include "rtl/Format.h"
#include "uLogSistema.h"

namespace brevanto {

namespace {

// The system-log type of a wrong password.
constexpr std::uint8_t kTipoLogSenha = 1;
// Short transactions that see what other stations committed and wait for
// one that is raising the same count, as long as for any other held row.
std::vector<std::string> Parametros() {
    // With rec_version a reader gets the last committed count even while another transaction is
    // changing the row; writers wait up to the timeout.
    return {"read_committed", "rec_version", "wait",
            "lock_timeout=" + std::to_string(TContagemFalhasBanco::kSegundosLinhaOcupada)};
}

std::string NomeConta(const TContaSenha& conta) {
    // The code is padded to three digits, so user 7 reads "usuário 007-" followed by the name.
    return rtl::Format("%s %.3d-%s", conta.tipo == TContaSenha::TTipo::Vendedor ? "vendedor" : "usuário", conta.codigo,
                       conta.nome);
}

// A wait for a row another transaction holds that ended in the server's
// conflict (the lock timeout): the count is busy elsewhere.
bool Ocupada(const std::exception& e) {
    const auto* erro = dynamic_cast<const db::EDatabaseError*>(&e);
    return erro && erro->IsUpdateConflict();
}

std::shared_ptr<TTentativasSenha>& TentativasInstaladas() {
    static std::shared_ptr<TTentativasSenha> t;
    return t;
}

// The type is part of the key because user 5 and salesperson 5 are different accounts. The name is
// not, so a renamed account keeps its count.
std::pair<int, std::int32_t> Chave(const TContaSenha& conta) { return {static_cast<int>(conta.tipo), conta.codigo}; }

const char* TipoConta(const TContaSenha& conta) { return conta.tipo == TContaSenha::TTipo::Vendedor ? "V" : "U"; }

void ErroContagem(const std::exception& e) {
    core::GetLogger()->Error(rtl::Format("Contagem de senhas incorretas no banco de dados: %s", e.what()));
}

}  // namespace

ESenhaContagemOcupada::ESenhaContagemOcupada(const TContaSenha& conta)
    : rtl::Exception(rtl::Format("A tentativa não foi aceita: outra estação está registrando tentativas de senha do %s "
                                 "neste momento. Tente novamente em alguns segundos.",
                                 NomeConta(conta))) {}

// ---- TContagemFalhasMemoria

int TContagemFalhasMemoria::Falhas(const TContaSenha& conta) {
    const auto it = falhas_.find(Chave(conta));
    return it == falhas_.end() ? 0 : it->second;
}

// A missing entry starts at 0, so the first failure returns 1.
int TContagemFalhasMemoria::Acrescentar(const TContaSenha& conta) { return ++falhas_[Chave(conta)]; }

void TContagemFalhasMemoria::Zerar(const TContaSenha& conta) { falhas_.erase(Chave(conta)); }

// ---- TContagemFalhasBanco

TContagemFalhasBanco::TContagemFalhasBanco(std::function<db::Database*()> banco) : banco_(std::move(banco)) {}

int TContagemFalhasBanco::Falhas(const TContaSenha& conta) {
    // The connection is asked for on each call, so the table comes into use as soon as a database
    // is available.
    db::Database* banco = banco_ ? banco_() : nullptr;
    if (!banco) return memoria_.Falhas(conta);
    try {
        db::Transaction tx(*banco, Parametros());
        const rtl::Variant v = db::WithTransaction(tx, [&] {
            return db::ReadValue(*banco, tx, "select falhas from senhas_falhas where tipo = :tipo and codigo = :codigo",
                                 {{"tipo", rtl::Variant(TipoConta(conta))}, {"codigo", rtl::Variant(conta.codigo)}});
        });
        // With those that could not be written there.
        return (v.IsNull() ? 0 : v.AsInteger()) + memoria_.Falhas(conta);
    } catch (const std::exception& e) {
        // A failed read does not stop the logon; the delay then rests on the failures held in
        // memory.
        ErroContagem(e);
        return memoria_.Falhas(conta);
    }
}

// Raises the table's count, or the memory count when that cannot be done. A failure kept in memory
// is added to the table's number by later calls, so it still counts once the database answers
// again.
int TContagemFalhasBanco::Acrescentar(const TContaSenha& conta) {
    db::Database* banco = banco_ ? banco_() : nullptr;
    if (!banco) return memoria_.Acrescentar(conta);
    try {
        db::Transaction tx(*banco, Parametros());
        const rtl::Variant v = db::WithTransaction(tx, [&] {
            const db::NamedValues chave{{"tipo", rtl::Variant(TipoConta(conta))},
                                        {"codigo", rtl::Variant(conta.codigo)}};
            // rdb$database has exactly one row, so the merge acts once: it inserts a count of 1 or
            // adds 1 to the existing row. Adding in the server avoids losing a failure that
            // another station records at the same time.
            db::Run(*banco, tx,
                    "merge into senhas_falhas f using rdb$database on f.tipo = :tipo and f.codigo = :codigo "
                    "when matched then update set falhas = f.falhas + 1, ultima = current_timestamp "
                    "when not matched then insert (tipo, codigo, falhas, ultima) "
                    "values (:tipo, :codigo, 1, current_timestamp)",
                    chave);
            // Read in the same transaction, so the result includes the increment just made.
            return db::ReadValue(*banco, tx, "select falhas from senhas_falhas where tipo = :tipo and codigo = :codigo",
                                 chave);
        });
        return (v.IsNull() ? 1 : v.AsInteger()) + memoria_.Falhas(conta);
    } catch (const std::exception& e) {
        ErroContagem(e);
        // Counted in memory before the busy case is raised, so a refused attempt still adds to the
        // delay.
        const int falhas = memoria_.Acrescentar(conta);
        if (Ocupada(e)) throw ESenhaContagemOcupada(conta);
        return falhas;
    }
}

// When the row is held elsewhere the exception passes through Conferir, so even a right password
// is not accepted at that moment. Other database errors are only logged, and the memory count is
// cleared all the same.
void TContagemFalhasBanco::Zerar(const TContaSenha& conta) {
    db::Database* banco = banco_ ? banco_() : nullptr;
    if (!banco) return memoria_.Zerar(conta);
    try {
        db::Transaction tx(*banco, Parametros());
        db::WithTransaction(tx, [&] {
            db::Run(*banco, tx, "delete from senhas_falhas where tipo = :tipo and codigo = :codigo",
                    {{"tipo", rtl::Variant(TipoConta(conta))}, {"codigo", rtl::Variant(conta.codigo)}});
        });
    } catch (const std::exception& e) {
        ErroContagem(e);
        // Held elsewhere: the count stays, and the try is refused.
        if (Ocupada(e)) throw ESenhaContagemOcupada(conta);
    }
    memoria_.Zerar(conta);
}

// ---- TTentativasSenha

TTentativasSenha::TTentativasSenha() : TTentativasSenha(EsperaPadrao(), RegistroPadrao(), ContagemPadrao()) {}

TTentativasSenha::TEspera TTentativasSenha::EsperaPadrao() {
    return [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

TTentativasSenha::TRegistro TTentativasSenha::RegistroPadrao() {
    // In a transaction of its own: the refused box's work is not the log's.
    return [](const std::string& texto, std::optional<std::int32_t> usuario) {
        // Checked at the time of the call: without a connection there is no table to write to, and
        // the logger's warning is the only trace.
        if (!Connection) return;
        if (usuario)
            GravarLogSistemaDoUsuario(texto, kTipoLogSenha, *usuario);
        else
            GravarLogSistema(texto, kTipoLogSenha, true);
    };
}

std::shared_ptr<IContagemFalhasSenha> TTentativasSenha::ContagemPadrao() {
    return std::make_shared<TContagemFalhasBanco>(
        []() -> db::Database* { return Connection ? &Connection->Database() : nullptr; });
}

// A null count is replaced by one in memory, so contagem_ can be used without a test. The wait and
// the record may be empty, and are tested before each use.
TTentativasSenha::TTentativasSenha(TEspera espera, TRegistro registro, std::shared_ptr<IContagemFalhasSenha> contagem)
    : espera_(std::move(espera)),
      registro_(std::move(registro)),
      contagem_(contagem ? std::move(contagem) : std::make_shared<TContagemFalhasMemoria>()) {}

// Failures 0 and 1 cost nothing; 2 gives 1000 ms, 3 gives 2000, 4 gives 4000, and 5 or more give
// 8000. The cap on the shift keeps the wait from growing further and the shift from overflowing.
int TTentativasSenha::Atraso(int falhas) {
    if (falhas < 2) return 0;
    return 1000 << std::min(falhas - 2, 3);
}

int TTentativasSenha::Falhas(const TContaSenha& conta) { return contagem_->Falhas(conta); }

int TTentativasSenha::AtrasoAtual(const TContaSenha& conta) { return Atraso(Falhas(conta)); }

bool TTentativasSenha::Conferir(const TContaSenha& conta, const TCaixaSenha& caixa,
                                const std::function<bool()>& conferir, bool registrar) {
    // Read once, before the check: the same number sets the wait and decides whether a right
    // password has anything to clear.
    const int falhas = Falhas(conta);
    const int ms = Atraso(falhas);
    if (ms > 0 && espera_) espera_(ms);
    // The wait comes before the check, so right and wrong passwords are delayed alike. An empty
    // conferir counts as a wrong password.
    if (conferir && conferir()) {
        // Nothing to clear after a right password with no wrong one before it.
        if (falhas > 0) contagem_->Zerar(conta);
        return true;
    }
    Falhou(conta, caixa, registrar);
    return false;
}

// Asking for a provisional password counts as an attempt without the password: it waits, raises
// the count and is logged every time, so asking repeatedly gets slower too.
void TTentativasSenha::Pedido(const TContaSenha& conta, const TCaixaSenha& caixa) {
    const int ms = AtrasoAtual(conta);
    if (ms > 0 && espera_) espera_(ms);
    Falhou(conta, caixa, true, true);
}

void TTentativasSenha::Falhou(const TContaSenha& conta, const TCaixaSenha& caixa, bool registrar, bool pedido) {
    // A count held elsewhere: counted in memory, logged, and then refused.
    std::exception_ptr ocupada;
    int falhas = 0;
    try {
        falhas = contagem_->Acrescentar(conta);
    } catch (const ESenhaContagemOcupada&) {
        // The exception is held back so that the attempt can be logged first; it is raised again
        // at the end.
        ocupada = std::current_exception();
        // Acrescentar has already added this attempt in memory, so reading the count again
        // includes it without adding it twice.
        falhas = contagem_->Falhas(conta);
    }
    const std::string texto =
        pedido ? rtl::Format("Pedido de senha provisória em \"%s\": %s, %d tentativa(s) sem a senha seguida(s)",
                             caixa.titulo, NomeConta(conta), falhas)
               : rtl::Format("Senha incorreta em \"%s\": %s, %d tentativa(s) errada(s) seguida(s)", caixa.titulo,
                             NomeConta(conta), falhas);
    // Before the logon nobody is logged on: the row names the account's user.
    std::optional<std::int32_t> usuario;
    // A salesperson's code is not a user's code, so it is not passed as the user of the log row.
    if (caixa.antesDoLogon && conta.tipo == TContaSenha::TTipo::Usuario) usuario = conta.codigo;
    Registrar(texto, usuario, registrar);
    if (ocupada) std::rethrow_exception(ocupada);
}

void TTentativasSenha::Registrar(const std::string& texto, std::optional<std::int32_t> usuario, bool registrar) {
    // The logger gets the text even when registrar is false; that flag governs only the system-log
    // row.
    core::GetLogger()->Warn(texto);
    if (!registrar || !registro_) return;
    // The refusal stands even when the row cannot be written.
    try {
        registro_(texto, usuario);
    } catch (const std::exception& e) {
        core::GetLogger()->Error(rtl::Format("Falha ao registrar senha incorreta no log do sistema: %s", e.what()));
    }
}

// Builds the default object on first use, and again after a null one has been installed.
TTentativasSenha& TentativasSenha() {
    std::shared_ptr<TTentativasSenha>& t = TentativasInstaladas();
    if (!t) t = std::make_shared<TTentativasSenha>();
    return *t;
}

// The previous object is released here, so a reference taken earlier from TentativasSenha stays
// valid only while someone else shares ownership of it.
void InstalarTentativasSenha(std::shared_ptr<TTentativasSenha> tentativas) {
    TentativasInstaladas() = std::move(tentativas);
}

}  // namespace brevanto
