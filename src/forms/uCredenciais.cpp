/*
 * Turns typed codes and passwords into result codes: each check reloads the person, stops at an
 * unknown code or an inactive user, and only then gives the guard a lambda that compares the
 * password. The person found stays in the rules object even after a refusal, until the next
 * look-up replaces it. The guard and the data interface are held by reference, so both must
 * outlive the rules. The remaining functions map pause choices to milliseconds, generate temporary
 * passwords and word the messages about them; they neither store nor send anything.
 */
#include "uCredenciais.h"

#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>

#include "brevanto/uSenhasProvisorias.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "ui/CaixaSenha.h"

namespace forms {

namespace {

// A null pointer selects the program's shared guard; the constructors keep the returned reference
// for all later checks.
brevanto::TTentativasSenha& Guarda(brevanto::TTentativasSenha* tentativas) {
    return tentativas ? *tentativas : brevanto::TentativasSenha();
}

// The type goes with the code, so user 5 and salesperson 5 are presented to the guard as different
// accounts.
brevanto::TContaSenha ContaUsuario(const TUsuarioEncontrado& u) {
    return {brevanto::TContaSenha::TTipo::Usuario, u.codigo, u.nome};
}

}  // namespace

const char* const kNovaSenhaVazia = "A nova senha não pode ficar em branco. Por favor, digite a nova senha";

// ---- TLogonRegras

const char* const TLogonRegras::PermissaoPersonalizacao = "USUARIOS";

TLogonRegras::TLogonRegras(IUsuariosCredenciais& usuarios, brevanto::TTentativasSenha* tentativas)
    : usuarios_(usuarios), guarda_(Guarda(tentativas)) {}

std::optional<TUsuarioEncontrado> TLogonRegras::SairCodigo(std::int32_t codigo) {
    usuario_ = usuarios_.Localizar(codigo);
    return usuario_;
}

TLogonRegras::Resultado TLogonRegras::ConfirmarOk(std::int32_t codigo, const std::string& senha) {
    usuario_ = usuarios_.Localizar(codigo);
    if (!usuario_) return Resultado::NaoCadastrado;
    if (usuario_->inativo) return Resultado::Inativo;
    const TUsuarioEncontrado u = *usuario_;
    bool propria = false;
    // The user's own password is tried first, and the temporary one only when that fails, because
    // a match in UsarSenhaProvisoria already replaces the stored password and commits. On that
    // path propria stays false, which skips the cancelling below.
    if (guarda_.Conferir(ContaUsuario(u), {"Acesso ao Sistema", true}, [&] {
            propria = usuarios_.ConferirSenhaLocalizado(u, senha);
            return propria || usuarios_.UsarSenhaProvisoria(u, senha);
        })) {
        // He remembered his own: a temporary one mailed meanwhile opens
        // nothing any more.
        if (propria) usuarios_.AnularSenhaProvisoria(u);
        return Resultado::Aceito;
    }
    // Starting from 1, three wrong passwords take the counter to 2, 3 and 4, and only 4 exceeds 3.
    // Unknown or inactive users return earlier and do not count, and an accepted password does not
    // reset it.
    ++tentativas_;
    return tentativas_ > 3 ? Resultado::TentativasEsgotadas : Resultado::SenhaInvalida;
}

bool TLogonRegras::ConferirSenhaAnterior(const TUsuarioEncontrado& usuario, const std::string& senha) {
    return guarda_.Conferir(ContaUsuario(usuario), {"Alteração de Senha", true},
                            [&] { return usuarios_.ConferirSenha(usuario.codigo, senha); });
}

void TLogonRegras::PedirSenhaProvisoria(const TUsuarioEncontrado& usuario) {
    guarda_.Pedido(ContaUsuario(usuario), {"Esqueci minha senha", true});
}

bool TLogonRegras::TeclaOculta(char tecla, bool escape) {
    if (escape) {
        buffer_.clear();
        return false;
    }
    // Other keys are ignored without clearing the buffer, so a space in the middle does not break
    // the word.
    bool alnum = (tecla >= 'A' && tecla <= 'Z') || (tecla >= 'a' && tecla <= 'z') || (tecla >= '0' && tecla <= '9');
    if (!alnum) return false;
    buffer_ += tecla;
    // The whole buffer is compared, case included: one extra letter before the word prevents a
    // match until Escape empties it.
    if (buffer_ == "vimuRQ") {
        buffer_.clear();
        return true;
    }
    return false;
}

// ---- TAutorizacaoRegras

TAutorizacaoRegras::TAutorizacaoRegras(IUsuariosCredenciais& usuarios, std::string chave,
                                       brevanto::TTentativasSenha* tentativas)
    : usuarios_(usuarios), chave_(std::move(chave)), guarda_(Guarda(tentativas)) {}

std::optional<TUsuarioEncontrado> TAutorizacaoRegras::SairCodigo(std::int32_t codigo) {
    usuario_ = usuarios_.Localizar(codigo);
    return usuario_;
}

TAutorizacaoRegras::Resultado TAutorizacaoRegras::ConfirmarOk(std::int32_t codigo, const std::string& senha) {
    usuario_ = usuarios_.Localizar(codigo);
    if (!usuario_) return Resultado::NaoCadastrado;
    if (usuario_->inativo) return Resultado::Inativo;
    const TUsuarioEncontrado u = *usuario_;
    // Unlike the logon, only the user's own password is accepted here, and no attempt counter ends
    // the dialog. The permission is asked after the password, so the answer to a wrong password
    // does not tell whether the user holds the key.
    if (!guarda_.Conferir(ContaUsuario(u), "Autorizar operação",
                          [&] { return usuarios_.ConferirSenhaLocalizado(u, senha); }))
        return Resultado::SenhaInvalida;
    if (!usuarios_.TemPermissao(u.codigo, chave_)) {
        core::GetLogger()->Info(rtl::Format(
            "Falha na autorização: Usuário não tem a permissão necessária. Código do Usuário = %d", u.codigo));
        return Resultado::SemPermissao;
    }
    return Resultado::Aceito;
}

// ---- TSenhaVendedorRegras

TSenhaVendedorRegras::TSenhaVendedorRegras(IVendedoresSenha& vendedores, std::string caixa,
                                           brevanto::TTentativasSenha* tentativas)
    : vendedores_(vendedores), caixa_(std::move(caixa)), guarda_(Guarda(tentativas)) {}

std::optional<TVendedorEncontrado> TSenhaVendedorRegras::Localizar(std::int32_t codigo) {
    vendedor_ = vendedores_.Localizar(codigo);
    return vendedor_;
}

TSenhaVendedorRegras::Resultado TSenhaVendedorRegras::Conferir(std::int32_t codigo, const std::string& senha) {
    vendedor_ = vendedores_.Localizar(codigo);
    if (!vendedor_) return Resultado::NaoCadastrado;
    const TVendedorEncontrado v = *vendedor_;
    if (guarda_.Conferir({brevanto::TContaSenha::TTipo::Vendedor, v.codigo, v.nome}, caixa_,
                         [&] { return vendedores_.ConferirSenha(v.codigo, senha); }))
        return Resultado::Aceito;
    return Resultado::SenhaInvalida;
}

TSenhaVendedorRegras::ResultadoAlteracao TSenhaVendedorRegras::Alterar(std::int32_t codigo, const std::string& anterior,
                                                                       const std::string& nova,
                                                                       const std::string& confirmacao) {
    vendedor_ = vendedores_.Localizar(codigo);
    if (!vendedor_) return ResultadoAlteracao::NaoCadastrado;
    const TVendedorEncontrado v = *vendedor_;
    // The change's own row says the failure (below), so the guard writes none.
    if (!guarda_.Conferir(
            {brevanto::TContaSenha::TTipo::Vendedor, v.codigo, v.nome}, caixa_,
            [&] { return vendedores_.ConferirSenha(v.codigo, anterior); }, false)) {
        vendedores_.RegistrarLog(
            1,
            rtl::Format("Tentativa de alteração de senha do vendedor %.3d-%s malsucedida: Senha anterior não confere",
                        vendedor_->codigo, vendedor_->nome));
        return ResultadoAlteracao::SenhaAnteriorNaoConfere;
    }
    // The new password is examined only after the old one matched, and the first failing test
    // decides the answer: an empty one with a filled confirmation gives NovaSenhaVazia, not
    // ConfirmacaoNaoConfere.
    if (nova.empty()) return ResultadoAlteracao::NovaSenhaVazia;
    if (!ui::SenhaCabe(nova)) return ResultadoAlteracao::NovaSenhaLonga;
    if (nova != confirmacao) return ResultadoAlteracao::ConfirmacaoNaoConfere;
    // The store comes first, so an exception from it leaves no row announcing a change. %.3d pads
    // the code: salesperson 7 is logged as 007.
    vendedores_.GravarSenha(vendedor_->codigo, nova);
    vendedores_.RegistrarLog(4, rtl::Format("Senha do vendedor %.3d-%s alterada", vendedor_->codigo, vendedor_->nome));
    return ResultadoAlteracao::Alterada;
}

// ---- pauses and temporary passwords

const char* const ItensTempoPausaProtecao[8] = {"15 segundos", "30 segundos", "1 minuto",   "3 minutos",
                                                "5 minutos",   "15 minutos",  "30 minutos", "1 hora"};

int TempoPausaProtecao(int indice) {
    // Same order as ItensTempoPausaProtecao, so both lists must change together: index 2 is "1
    // minuto" and gives 60000.
    static const int valores[8] = {15000, 30000, 60000, 180000, 300000, 900000, 1800000, 3600000};
    if (indice < 0 || indice >= 8)
        throw core::EValidationError("tempo de pausa pra proteção por senha do vendedor não implementado.");
    return valores[indice];
}

std::string GerarSenhaTemporaria() {
    static const char alfabeto[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
    // sizeof counts the terminating zero, so n is 56. The alphabet leaves out I, O, l, o, 0 and 1,
    // which are easily confused when read.
    const unsigned n = sizeof(alfabeto) - 1;
    std::string out;
    while (out.size() < 10) {
        unsigned char b[16];
        if (RAND_bytes(b, sizeof b) != 1) throw std::runtime_error("RAND_bytes failed");
        for (unsigned char c : b) {
            // 256 % 56 is 32, so bytes from 224 up are dropped and each character is left with
            // exactly four byte values; without this the first 32 characters would come up more
            // often. Byte 60 gives index 4, "E".
            if (c >= 256 - 256 % n) continue;  // no bias
            out += alfabeto[c % n];
            if (out.size() == 10) break;
        }
    }
    return out;
}

namespace {

// "18/12/2026 às 09:40 (24 horas)"
std::string Validade(rtl::TDateTime validade) {
    // nn stands for the minutes and mm for the month; the quoted word is copied literally. The
    // hours in brackets come from the constant, not from the date passed in.
    return rtl::FormatDateTime("dd/mm/yyyy \"às\" hh:nn", validade) +
           rtl::Format(" (%d horas)", brevanto::TSenhasProvisorias::HorasValidade);
}

}  // namespace

// The password enters the HTML unescaped, so it must hold no markup characters;
// GerarSenhaTemporaria yields only letters and digits.
std::string CorpoEmailSenhaProvisoria(const std::string& senha, rtl::TDateTime validade) {
    return "<p>A senha solicitada é: " + senha +
           "</p>\r\n<p>Esta é uma senha provisória. Ela vale para entrar no sistema uma única vez, até " +
           Validade(validade) +
           "; ao entrar com ela, ela passa a ser a sua senha. Altere-a em seguida em \"Alterar senha\", na tela de "
           "acesso.</p>\r\n<p>A sua senha atual continua valendo: se você entrar com ela ou alterá-la, esta senha "
           "provisória deixa de valer.</p>\r\n<p>Se você não pediu uma nova senha, avise o Administrador.</p>";
}

std::string MensagemSenhaProvisoriaEnviada(rtl::TDateTime validade) {
    return "Email enviado com sucesso. Uma senha provisória foi enviada para o email cadastrado. Ela vale para entrar "
           "uma única vez, até " +
           Validade(validade) +
           "; ao entrar com ela, ela passa a ser a sua senha. A sua senha atual continua valendo: se você entrar com "
           "ela ou alterá-la, a senha provisória deixa de valer.";
}

std::string MensagemSenhaProvisoriaIncerta(rtl::TDateTime validade) {
    return "O servidor de e-mail não confirmou o recebimento do email com a senha provisória: ele pode chegar ou não. "
           "Se chegar, a senha provisória que ele traz vale para entrar uma única vez, até " +
           Validade(validade) + ". A sua senha atual continua valendo.";
}

}  // namespace forms
