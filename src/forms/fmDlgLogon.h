#pragma once
// TfrmDlgLogon ("Acesso ao Sistema"): the operator's code and password. Ok
// looks the code up again, refuses inactive users and checks the password
// through the users object's constant-time check of the stored hash
// (TLogonRegras); the third wrong password ends the logon. The accepted
// operator is the one checked, whatever the code box shows afterwards.
//
// Every password typed here (the logon's and the old one of "Alterar senha")
// goes through the program's guard of passwords: a wrong one is counted for
// that user, written to the system log, and slows the next try.
//
// "Alterar senha" stores the hash of the new password (never an empty one,
// nor one longer than the password boxes take); "Esqueci minha senha" is
// refused in words (MsgEmailSemConexaoSegura) when the company's mail account
// would send it in clear, before anything is asked; otherwise it is counted,
// logged and slowed by the guard as a wrong password of that user, refused
// in words beyond the requests' limit, and then a new temporary password is
// stored as pending (its hash; the user's own password keeps working; the
// logon that uses the temporary one makes it his password, one with his own
// voids it) before it is mailed, so what the clerk is told and what is
// stored follow the server's answer:
// - taken: the box MensagemSenhaProvisoriaEnviada (caption "Enviar email")
//   says what the password is and until when it is valid;
// - refused, or not sent at all: the pending password goes again (none is
//   usable) and the error is shown;
// - not confirmed (the whole mail went, its answer never came): the password
//   stays, as the mail may arrive, and the box MensagemSenhaProvisoriaIncerta
//   says so.
// An inactive user gets no temporary password. The hidden key word opens the
// personalization choice only after a user holding TLogonRegras::PermissaoPersonalizacao authorised it; the change is
// logged.
#include <functional>
#include <memory>
#include <string>

#include "fmDlgOkCancelHelp.h"
#include "uCredenciais.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace forms {

class TqvEdit;
class TqvHyperLabel;
class TqvGradient;

// "Esqueci minha senha" refused: the company's general mail account has no
// encryption (and no login, which would have made it use TLS).
inline constexpr const char* MsgEmailSemConexaoSegura =
    "A senha provisória não foi enviada: a conta de e-mail geral da empresa não usa conexão segura, e nenhuma senha "
    "é enviada sem ela. O Administrador deve configurar a criptografia (TLS ou STARTTLS) da conta de e-mail geral "
    "nos parâmetros da empresa; até lá, dirija-se a ele e solicite a alteração de senha";

// What the logon needs of the program around it (tests replace it).
struct TAmbienteLogon {
    // The major number of the program file's version.
    std::function<int()> versaoMaior;
    // TConfig.CodCliente / SetCodCliente; TConfig.TemaSistema.
    std::function<int()> codCliente;
    std::function<void(int)> setCodCliente;
    std::function<int()> temaSistema;
    // After a successful check: position the process-wide users object on the
    // operator and stamp this run's mon_attachments row (errors there are
    // logged, the logon still succeeds).
    std::function<void(const TUsuarioEncontrado&)> efetuarLogon;
    // Whether the general SMTP account sends over an encrypted connection
    // (TLS or STARTTLS); none: it does not.
    std::function<bool()> envioSeguro;
    // Sends the temporary password, valid until `validade`, to the operator's
    // address (general SMTP account).
    std::function<void(const TUsuarioEncontrado&, const std::string& senhaTemporaria, rtl::TDateTime validade)>
        enviarSenha;
    // Asks a supervisor's authorisation for the key; his code and name out.
    std::function<bool(const std::string& chave, int& codigo, std::string& nome)> autorizar;
    // The users the logon checks (one object per dialog).
    std::function<std::unique_ptr<IUsuariosCredenciais>()> usuarios;
    // The guard of the passwords (none: the program's).
    brevanto::TTentativasSenha* tentativas = nullptr;
};

class TfrmDlgLogon : public TfrmDlgOkCancelHelp {
    Q_OBJECT
public:
    // The dialog in those surroundings.
    explicit TfrmDlgLogon(TAmbienteLogon ambiente, QWidget* parent = nullptr);
    // The same in the program's surroundings (AmbientePadrao).
    explicit TfrmDlgLogon(QWidget* parent = nullptr);
    ~TfrmDlgLogon() override;

    TqvGradient* mggTitulo = nullptr;
    QLabel* lblTituloLogon = nullptr;
    QWidget* pnlFotoUsuario = nullptr;
    QLabel* imgFotoUsuario = nullptr;
    TqvEdit* edtCodigo = nullptr;
    QToolButton* spdFindUsuario = nullptr;
    QLineEdit* edtNomeUsuario = nullptr;
    QLineEdit* edtSenha = nullptr;
    TqvHyperLabel* hypAlterarSenha = nullptr;
    TqvHyperLabel* hypEsqueciSenha = nullptr;
    QLabel* lblNomeAplicativo = nullptr;

    TLogonRegras& Regras() { return *regras_; }
    IUsuariosCredenciais& Usuarios() { return *usuarios_; }

    void AlterarSenha();
    void EsqueciSenha();

    // Shows the dialog; true when an operator logged on (efetuarLogon ran
    // for him).
    static bool Executar(TAmbienteLogon ambiente);
    // The same in the program's surroundings.
    static bool Executar();

    // The program's surroundings: the process-wide configuration, users
    // object, company and connection.
    static TAmbienteLogon AmbientePadrao();

protected:
    bool FormKeyDown(QKeyEvent& key) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void SairCodigo();
    void OkClick();
    void PesquisarUsuario();
    void MostrarNaoCadastrado();
    void MostrarFoto(const std::string& bytes);
    void SenhaEntrar();
    void SenhaSair();
    void PalavraOculta();
    void HabilitarLinks(bool habilitar);

    TAmbienteLogon ambiente_;
    std::unique_ptr<IUsuariosCredenciais> usuarios_;
    std::unique_ptr<TLogonRegras> regras_;
    QPoint arrasto_;
};

}  // namespace forms
