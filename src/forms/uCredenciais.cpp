#include "uCredenciais.h"

#include <openssl/rand.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "rtl/Format.h"

namespace forms {

// ---- TRetardoFalhas

TRetardoFalhas::TRetardoFalhas()
    : espera_([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }) {}

TRetardoFalhas::TRetardoFalhas(TEspera espera) : espera_(std::move(espera)) {}

int TRetardoFalhas::AtrasoAtual() const {
    if (falhas_ < 2) return 0;
    int shift = std::min(falhas_ - 2, 3);
    return 1000 << shift;
}

void TRetardoFalhas::AguardarProximaTentativa() {
    int ms = AtrasoAtual();
    if (ms > 0 && espera_) espera_(ms);
}

// ---- TLogonRegras

const char* const TLogonRegras::PermissaoPersonalizacao = "USUARIOS";

TLogonRegras::TLogonRegras(IUsuariosCredenciais& usuarios) : usuarios_(usuarios) {}

std::optional<TUsuarioEncontrado> TLogonRegras::SairCodigo(std::int32_t codigo) {
    usuario_ = usuarios_.Localizar(codigo);
    return usuario_;
}

TLogonRegras::Resultado TLogonRegras::ConfirmarOk(std::int32_t codigo, const std::string& senha) {
    usuario_ = usuarios_.Localizar(codigo);
    if (!usuario_) return Resultado::NaoCadastrado;
    if (usuario_->inativo) return Resultado::Inativo;
    if (usuarios_.ConferirSenhaLocalizado(*usuario_, senha)) return Resultado::Aceito;
    ++tentativas_;
    return tentativas_ > 3 ? Resultado::TentativasEsgotadas : Resultado::SenhaInvalida;
}

bool TLogonRegras::TeclaOculta(char tecla, bool escape) {
    if (escape) {
        buffer_.clear();
        return false;
    }
    bool alnum = (tecla >= 'A' && tecla <= 'Z') || (tecla >= 'a' && tecla <= 'z') || (tecla >= '0' && tecla <= '9');
    if (!alnum) return false;
    buffer_ += tecla;
    if (buffer_ == "vimuRQ") {
        buffer_.clear();
        return true;
    }
    return false;
}

// ---- TAutorizacaoRegras

TAutorizacaoRegras::TAutorizacaoRegras(IUsuariosCredenciais& usuarios, std::string chave, TRetardoFalhas retardo)
    : usuarios_(usuarios), chave_(std::move(chave)), retardo_(std::move(retardo)) {}

std::optional<TUsuarioEncontrado> TAutorizacaoRegras::SairCodigo(std::int32_t codigo) {
    usuario_ = usuarios_.Localizar(codigo);
    return usuario_;
}

TAutorizacaoRegras::Resultado TAutorizacaoRegras::ConfirmarOk(std::int32_t codigo, const std::string& senha) {
    retardo_.AguardarProximaTentativa();
    usuario_ = usuarios_.Localizar(codigo);
    if (!usuario_) return Resultado::NaoCadastrado;
    if (usuario_->inativo) return Resultado::Inativo;
    if (!usuarios_.ConferirSenhaLocalizado(*usuario_, senha)) {
        retardo_.RegistrarFalha();
        core::GetLogger()->Info(
            rtl::Format("Falha na autorização: Senha inválida. Código do Usuário = %d", usuario_->codigo));
        return Resultado::SenhaInvalida;
    }
    if (!usuarios_.TemPermissao(usuario_->codigo, chave_)) {
        retardo_.RegistrarFalha();
        core::GetLogger()->Info(rtl::Format(
            "Falha na autorização: Usuário não tem a permissão necessária. Código do Usuário = %d", usuario_->codigo));
        return Resultado::SemPermissao;
    }
    retardo_.Zerar();
    return Resultado::Aceito;
}

// ---- TSenhaVendedorRegras

TSenhaVendedorRegras::TSenhaVendedorRegras(IVendedoresSenha& vendedores, TRetardoFalhas retardo)
    : vendedores_(vendedores), retardo_(std::move(retardo)) {}

std::optional<TVendedorEncontrado> TSenhaVendedorRegras::Localizar(std::int32_t codigo) {
    vendedor_ = vendedores_.Localizar(codigo);
    return vendedor_;
}

TSenhaVendedorRegras::Resultado TSenhaVendedorRegras::Conferir(std::int32_t codigo, const std::string& senha) {
    retardo_.AguardarProximaTentativa();
    vendedor_ = vendedores_.Localizar(codigo);
    if (!vendedor_) return Resultado::NaoCadastrado;
    if (vendedores_.ConferirSenha(vendedor_->codigo, senha)) {
        retardo_.Zerar();
        return Resultado::Aceito;
    }
    retardo_.RegistrarFalha();
    core::GetLogger()->Warn(rtl::Format("Senha do vendedor não confere. Código do Vendedor = %d", vendedor_->codigo));
    return Resultado::SenhaInvalida;
}

TSenhaVendedorRegras::ResultadoAlteracao TSenhaVendedorRegras::Alterar(std::int32_t codigo, const std::string& anterior,
                                                                       const std::string& nova,
                                                                       const std::string& confirmacao) {
    retardo_.AguardarProximaTentativa();
    vendedor_ = vendedores_.Localizar(codigo);
    if (!vendedor_) return ResultadoAlteracao::NaoCadastrado;
    if (!vendedores_.ConferirSenha(vendedor_->codigo, anterior)) {
        retardo_.RegistrarFalha();
        vendedores_.RegistrarLog(
            1,
            rtl::Format("Tentativa de alteração de senha do vendedor %.3d-%s malsucedida: Senha anterior não confere",
                        vendedor_->codigo, vendedor_->nome));
        return ResultadoAlteracao::SenhaAnteriorNaoConfere;
    }
    retardo_.Zerar();
    if (nova != confirmacao) return ResultadoAlteracao::ConfirmacaoNaoConfere;
    vendedores_.GravarSenha(vendedor_->codigo, nova);
    vendedores_.RegistrarLog(4, rtl::Format("Senha do vendedor %.3d-%s alterada", vendedor_->codigo, vendedor_->nome));
    return ResultadoAlteracao::Alterada;
}

// ---- pauses and temporary passwords

const char* const ItensTempoPausaProtecao[8] = {"15 segundos", "30 segundos", "1 minuto",   "3 minutos",
                                                "5 minutos",   "15 minutos",  "30 minutos", "1 hora"};

int TempoPausaProtecao(int indice) {
    static const int valores[8] = {15000, 30000, 60000, 180000, 300000, 900000, 1800000, 3600000};
    if (indice < 0 || indice >= 8)
        throw core::EValidationError("tempo de pausa pra proteção por senha do vendedor não implementado.");
    return valores[indice];
}

std::string GerarSenhaTemporaria() {
    static const char alfabeto[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
    const unsigned n = sizeof(alfabeto) - 1;
    std::string out;
    while (out.size() < 10) {
        unsigned char b[16];
        if (RAND_bytes(b, sizeof b) != 1) throw std::runtime_error("RAND_bytes failed");
        for (unsigned char c : b) {
            if (c >= 256 - 256 % n) continue;  // no bias
            out += alfabeto[c % n];
            if (out.size() == 10) break;
        }
    }
    return out;
}

}  // namespace forms
