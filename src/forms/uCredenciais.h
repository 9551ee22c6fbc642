#pragma once
// The checks behind the logon, the supervisor authorisation and the
// salesperson-password dialogs, without any screen.
//
// Each check looks the typed code up again when Ok is pressed (whatever was
// found when the code box was left), refuses an inactive user, compares the
// password on the row that look-up read, through the owner's constant-time
// check of the stored salted hash, and hands back the very row it checked. Every
// password goes through the program's guard (brevanto::TTentativasSenha): a
// wrong one is counted for its account across boxes and reopenings, written to
// the system log, and makes the next try for that account wait. Passwords are
// never logged, shown or kept.
//
// The data come through small interfaces so that the rules are tested with a
// fake and the dialogs run on the real business objects (the adapters in
// uCredenciaisBrevanto.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "brevanto/uTentativasSenha.h"
#include "db/Colunas.h"
#include "rtl/DateTime.h"

namespace forms {

struct TUsuarioEncontrado {
    std::int32_t codigo = 0;
    std::string nome;
    bool inativo = false;
    std::string email;
};

// The users of the logon and the authorisation.
class IUsuariosCredenciais {
public:
    virtual ~IUsuariosCredenciais() = default;
    // The user of type "U" with the code, read from the database now.
    virtual std::optional<TUsuarioEncontrado> Localizar(std::int32_t codigo) = 0;
    // Whether the password is the stored one of that user (constant-time compare).
    virtual bool ConferirSenha(std::int32_t codigo, const std::string& senha) = 0;
    // The same for the user the last Localizar has just returned, on the row
    // that call read (no second read when the owner still holds it).
    virtual bool ConferirSenhaLocalizado(const TUsuarioEncontrado& usuario, const std::string& senha) {
        return ConferirSenha(usuario.codigo, senha);
    }
    // Whether that user holds the permission key with its access bit.
    virtual bool TemPermissao(std::int32_t codigo, const std::string& chave) = 0;
    // Stores the hash of a new password for that user and commits.
    virtual void GravarSenha(std::int32_t codigo, const std::string& novaSenha) = 0;
    // A request of "Esqueci minha senha" for that user: counts it and stores
    // the temporary password about to be mailed to him (its hash, pending
    // beside his own password, which keeps working; any pending one is
    // replaced), and commits; until when it is valid. Beyond the limit of
    // requests: brevanto::ELimitePedidosSenha, nothing stored (see
    // brevanto::TSenhasProvisorias).
    virtual rtl::TDateTime GravarSenhaProvisoria(std::int32_t codigo, const std::string& senha) = 0;
    // The temporary password of a mail the server refused goes, when it is
    // still the pending one, and that is committed.
    virtual void DescartarSenhaProvisoria(std::int32_t codigo, const std::string& senha) = 0;
    // That user logged on with his own password: any temporary one pending
    // goes, and that is committed.
    virtual void AnularSenhaProvisoria(const TUsuarioEncontrado& usuario) = 0;
    // Whether the password is that user's pending temporary one, still valid.
    // When it is, it has become his password (the pending one gone, the
    // change written to the system log) and that is committed.
    virtual bool UsarSenhaProvisoria(const TUsuarioEncontrado& usuario, const std::string& senha) = 0;
    // The bytes of that user's photo; empty when there is none.
    virtual std::string Foto(std::int32_t /*codigo*/) { return {}; }
    // The column of the users' codes, which bounds the code box (none: no bound).
    virtual db::TTamanhoColuna ColunaCodigo() { return {}; }
};

// The column of the users' codes as the operator box of the logon and of
// the authorisation takes it: a code of digits only, bounded by the column
// when there is one (ui::CaixaCodigo).
inline db::TTamanhoColuna ColunaCodigoOperador(IUsuariosCredenciais& usuarios) {
    db::TTamanhoColuna c = usuarios.ColunaCodigo();
    if (!c.Numero()) {
        c = {};
        c.tipo = db::ftInteger;
        c.digitos = 9;
    }
    return c;
}

struct TVendedorEncontrado {
    std::int32_t codigo = 0;
    std::string nome;
};

// The salespeople of the salesperson-password dialogs.
class IVendedoresSenha {
public:
    virtual ~IVendedoresSenha() = default;
    virtual std::optional<TVendedorEncontrado> Localizar(std::int32_t codigo) = 0;
    virtual bool ConferirSenha(std::int32_t codigo, const std::string& senha) = 0;
    // Stores the hash of a new password and commits.
    virtual void GravarSenha(std::int32_t codigo, const std::string& novaSenha) = 0;
    // Writes a system-log row of the type (1 a failed change, 4 a change) and commits.
    virtual void RegistrarLog(std::uint8_t tipo, const std::string& texto) = 0;
    // The column of the salespeople's codes, which bounds the code box (none: no bound).
    virtual db::TTamanhoColuna ColunaCodigo() { return {}; }
};

// ---- logon

class TLogonRegras {
public:
    enum class Resultado { Aceito, NaoCadastrado, Inativo, SenhaInvalida, TentativasEsgotadas };

    // `tentativas`: the guard of the passwords (none: the program's).
    explicit TLogonRegras(IUsuariosCredenciais& usuarios, brevanto::TTentativasSenha* tentativas = nullptr);

    // Leaving the code box: the user, when found (inactive ones too).
    std::optional<TUsuarioEncontrado> SairCodigo(std::int32_t codigo);
    // Pressing Ok: looks the code up again, checks it is active and the password.
    // The password goes through the guard (box "Acesso ao Sistema"); the
    // user's own password is right, and then any temporary one he has
    // pending opens nothing any more; so is his pending temporary one of
    // "Esqueci minha senha", which then becomes his password. A wrong
    // password counts an attempt of this dialog (the counter starts at 1; the
    // third wrong one gives TentativasEsgotadas). Aceito fills Usuario() with
    // the checked row.
    Resultado ConfirmarOk(std::int32_t codigo, const std::string& senha);
    // The old password of that user's "Alteração de Senha", through the guard
    // as any other box: a wrong one is counted, logged and slows the next try.
    bool ConferirSenhaAnterior(const TUsuarioEncontrado& usuario, const std::string& senha);
    // "Esqueci minha senha" asked for that user: counted, logged and slowed
    // by the guard as a wrong password (box "Esqueci minha senha"), before
    // anything is sent (ESenhaContagemOcupada: nothing is).
    void PedirSenhaProvisoria(const TUsuarioEncontrado& usuario);
    const std::optional<TUsuarioEncontrado>& Usuario() const { return usuario_; }
    int Tentativas() const { return tentativas_; }

    // The hidden key word: Escape empties the buffer, a letter or digit is added;
    // true (and the buffer emptied) when it reads "vimuRQ".
    bool TeclaOculta(char tecla, bool escape = false);
    const std::string& BufferOculto() const { return buffer_; }

    // The key an authorising user must hold to change the personalization number.
    static const char* const PermissaoPersonalizacao;

private:
    IUsuariosCredenciais& usuarios_;
    brevanto::TTentativasSenha& guarda_;
    std::optional<TUsuarioEncontrado> usuario_;
    int tentativas_ = 1;
    std::string buffer_;
};

// ---- supervisor authorisation

class TAutorizacaoRegras {
public:
    enum class Resultado { Aceito, NaoCadastrado, Inativo, SenhaInvalida, SemPermissao };

    // `tentativas`: the guard of the passwords (none: the program's).
    TAutorizacaoRegras(IUsuariosCredenciais& usuarios, std::string chave,
                       brevanto::TTentativasSenha* tentativas = nullptr);

    std::optional<TUsuarioEncontrado> SairCodigo(std::int32_t codigo);
    // Looks the code up again, checks it is active, the password (through the
    // guard, box "Autorizar operação") and the permission. A missing
    // permission is logged at INFO ("Falha na autorização: ...") with the
    // user's code.
    Resultado ConfirmarOk(std::int32_t codigo, const std::string& senha);
    const std::optional<TUsuarioEncontrado>& Usuario() const { return usuario_; }
    const std::string& Chave() const { return chave_; }

private:
    IUsuariosCredenciais& usuarios_;
    std::string chave_;
    brevanto::TTentativasSenha& guarda_;
    std::optional<TUsuarioEncontrado> usuario_;
};

// ---- salesperson passwords

class TSenhaVendedorRegras {
public:
    enum class Resultado { Aceito, NaoCadastrado, SenhaInvalida };

    // The checks of the box with that title; `tentativas`: the guard of the
    // passwords (none: the program's).
    TSenhaVendedorRegras(IVendedoresSenha& vendedores, std::string caixa,
                         brevanto::TTentativasSenha* tentativas = nullptr);

    std::optional<TVendedorEncontrado> Localizar(std::int32_t codigo);
    // Looks the code up again and checks the password through the guard.
    Resultado Conferir(std::int32_t codigo, const std::string& senha);
    const std::optional<TVendedorEncontrado>& Vendedor() const { return vendedor_; }

    enum class ResultadoAlteracao {
        Alterada,
        NaoCadastrado,
        SenhaAnteriorNaoConfere,
        NovaSenhaVazia,
        NovaSenhaLonga,
        ConfirmacaoNaoConfere
    };
    // The change: the old password goes through the guard, and a wrong one
    // writes the type 1 log row; then the new one must not be empty nor
    // longer than ui::kTamanhoMaximoSenha, and must equal the confirmation; then the new hash is stored and the type 4
    // row written.
    ResultadoAlteracao Alterar(std::int32_t codigo, const std::string& anterior, const std::string& nova,
                               const std::string& confirmacao);

private:
    IVendedoresSenha& vendedores_;
    std::string caixa_;
    brevanto::TTentativasSenha& guarda_;
    std::optional<TVendedorEncontrado> vendedor_;
};

// The pauses of the order window's salesperson password: the list's entries
// and their values in milliseconds. An index outside them raises
// core::EValidationError "tempo de pausa pra proteção por senha do vendedor não implementado.".
int TempoPausaProtecao(int indice);
extern const char* const ItensTempoPausaProtecao[8];

// The refusal of an empty new password.
extern const char* const kNovaSenhaVazia;

// A temporary password for "Esqueci minha senha": 10 characters of letters and
// digits from the system's random source.
std::string GerarSenhaTemporaria();

// The mail of "Esqueci minha senha" (HTML): the temporary password, that it
// opens the logon once until `validade` and then is the user's password, and
// that his own keeps working and voids it.
std::string CorpoEmailSenhaProvisoria(const std::string& senha, rtl::TDateTime validade);
// The box after the server took that mail.
std::string MensagemSenhaProvisoriaEnviada(rtl::TDateTime validade);
// The box after the whole mail went and the server never answered its end.
std::string MensagemSenhaProvisoriaIncerta(rtl::TDateTime validade);

}  // namespace forms
