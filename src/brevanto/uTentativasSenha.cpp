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
// one that is raising the same count.
std::vector<std::string> Parametros() { return {"read_committed", "rec_version", "wait"}; }

std::shared_ptr<TTentativasSenha>& TentativasInstaladas() {
    static std::shared_ptr<TTentativasSenha> t;
    return t;
}

std::pair<int, std::int32_t> Chave(const TContaSenha& conta) { return {static_cast<int>(conta.tipo), conta.codigo}; }

const char* TipoConta(const TContaSenha& conta) { return conta.tipo == TContaSenha::TTipo::Vendedor ? "V" : "U"; }

void ErroContagem(const std::exception& e) {
    core::GetLogger()->Error(rtl::Format("Contagem de senhas incorretas no banco de dados: %s", e.what()));
}

}  // namespace

// ---- TContagemFalhasMemoria

int TContagemFalhasMemoria::Falhas(const TContaSenha& conta) {
    const auto it = falhas_.find(Chave(conta));
    return it == falhas_.end() ? 0 : it->second;
}

int TContagemFalhasMemoria::Acrescentar(const TContaSenha& conta) { return ++falhas_[Chave(conta)]; }

void TContagemFalhasMemoria::Zerar(const TContaSenha& conta) { falhas_.erase(Chave(conta)); }

// ---- TContagemFalhasBanco

TContagemFalhasBanco::TContagemFalhasBanco(std::function<db::Database*()> banco) : banco_(std::move(banco)) {}

int TContagemFalhasBanco::Falhas(const TContaSenha& conta) {
    db::Database* banco = banco_ ? banco_() : nullptr;
    if (!banco) return memoria_.Falhas(conta);
    try {
        db::Transaction tx(*banco, Parametros());
        const rtl::Variant v = db::WithTransaction(tx, [&] {
            return db::ReadValue(*banco, tx, "select falhas from senhas_falhas where tipo = :tipo and codigo = :codigo",
                                 {{"tipo", rtl::Variant(TipoConta(conta))}, {"codigo", rtl::Variant(conta.codigo)}});
        });
        return v.IsNull() ? 0 : v.AsInteger();
    } catch (const std::exception& e) {
        ErroContagem(e);
        return memoria_.Falhas(conta);
    }
}

int TContagemFalhasBanco::Acrescentar(const TContaSenha& conta) {
    db::Database* banco = banco_ ? banco_() : nullptr;
    if (!banco) return memoria_.Acrescentar(conta);
    try {
        db::Transaction tx(*banco, Parametros());
        const rtl::Variant v = db::WithTransaction(tx, [&] {
            const db::NamedValues chave{{"tipo", rtl::Variant(TipoConta(conta))},
                                        {"codigo", rtl::Variant(conta.codigo)}};
            db::Run(*banco, tx,
                    "merge into senhas_falhas f using rdb$database on f.tipo = :tipo and f.codigo = :codigo "
                    "when matched then update set falhas = f.falhas + 1, ultima = current_timestamp "
                    "when not matched then insert (tipo, codigo, falhas, ultima) "
                    "values (:tipo, :codigo, 1, current_timestamp)",
                    chave);
            return db::ReadValue(*banco, tx, "select falhas from senhas_falhas where tipo = :tipo and codigo = :codigo",
                                 chave);
        });
        return v.IsNull() ? 1 : v.AsInteger();
    } catch (const std::exception& e) {
        ErroContagem(e);
        return memoria_.Acrescentar(conta);
    }
}

void TContagemFalhasBanco::Zerar(const TContaSenha& conta) {
    memoria_.Zerar(conta);
    db::Database* banco = banco_ ? banco_() : nullptr;
    if (!banco) return;
    try {
        db::Transaction tx(*banco, Parametros());
        db::WithTransaction(tx, [&] {
            db::Run(*banco, tx, "delete from senhas_falhas where tipo = :tipo and codigo = :codigo",
                    {{"tipo", rtl::Variant(TipoConta(conta))}, {"codigo", rtl::Variant(conta.codigo)}});
        });
    } catch (const std::exception& e) {
        ErroContagem(e);
    }
}

// ---- TTentativasSenha

TTentativasSenha::TTentativasSenha() : TTentativasSenha(EsperaPadrao(), RegistroPadrao(), ContagemPadrao()) {}

TTentativasSenha::TEspera TTentativasSenha::EsperaPadrao() {
    return [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
}

TTentativasSenha::TRegistro TTentativasSenha::RegistroPadrao() {
    // In a transaction of its own: the refused box's work is not the log's.
    return [](const std::string& texto) {
        if (Connection) GravarLogSistema(texto, kTipoLogSenha, true);
    };
}

std::shared_ptr<IContagemFalhasSenha> TTentativasSenha::ContagemPadrao() {
    return std::make_shared<TContagemFalhasBanco>(
        []() -> db::Database* { return Connection ? &Connection->Database() : nullptr; });
}

TTentativasSenha::TTentativasSenha(TEspera espera, TRegistro registro, std::shared_ptr<IContagemFalhasSenha> contagem)
    : espera_(std::move(espera)),
      registro_(std::move(registro)),
      contagem_(contagem ? std::move(contagem) : std::make_shared<TContagemFalhasMemoria>()) {}

int TTentativasSenha::Atraso(int falhas) {
    if (falhas < 2) return 0;
    return 1000 << std::min(falhas - 2, 3);
}

int TTentativasSenha::Falhas(const TContaSenha& conta) { return contagem_->Falhas(conta); }

int TTentativasSenha::AtrasoAtual(const TContaSenha& conta) { return Atraso(Falhas(conta)); }

bool TTentativasSenha::Conferir(const TContaSenha& conta, const std::string& caixa,
                                const std::function<bool()>& conferir, bool registrar) {
    const int falhas = Falhas(conta);
    const int ms = Atraso(falhas);
    if (ms > 0 && espera_) espera_(ms);
    if (conferir && conferir()) {
        // Nothing to clear after a right password with no wrong one before it.
        if (falhas > 0) contagem_->Zerar(conta);
        return true;
    }
    Falhou(conta, caixa, registrar);
    return false;
}

void TTentativasSenha::Falhou(const TContaSenha& conta, const std::string& caixa, bool registrar) {
    const int falhas = contagem_->Acrescentar(conta);
    const std::string texto = rtl::Format("Senha incorreta em \"%s\": %s %.3d-%s, %d tentativa(s) errada(s) seguida(s)",
                                          caixa, conta.tipo == TContaSenha::TTipo::Vendedor ? "vendedor" : "usuário",
                                          conta.codigo, conta.nome, falhas);
    core::GetLogger()->Warn(texto);
    if (!registrar || !registro_) return;
    // The refusal stands even when the row cannot be written.
    try {
        registro_(texto);
    } catch (const std::exception& e) {
        core::GetLogger()->Error(rtl::Format("Falha ao registrar senha incorreta no log do sistema: %s", e.what()));
    }
}

TTentativasSenha& TentativasSenha() {
    std::shared_ptr<TTentativasSenha>& t = TentativasInstaladas();
    if (!t) t = std::make_shared<TTentativasSenha>();
    return *t;
}

void InstalarTentativasSenha(std::shared_ptr<TTentativasSenha> tentativas) {
    TentativasInstaladas() = std::move(tentativas);
}

}  // namespace brevanto
