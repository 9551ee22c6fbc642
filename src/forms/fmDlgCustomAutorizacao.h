#pragma once
// TfrmDlgCustomAutorizacao: the screen and the checks of the supervisor
// authorisation ("Autorizar operação"): another user types his code and
// password; Ok accepts only an active user whose password matches and who
// holds the permission asked for (TAutorizacaoRegras: the code is looked up
// again at Ok, whatever was shown when the code box was left; wrong passwords
// go through the program's guard: counted per user, logged, slowed).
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

class TfrmDlgCustomAutorizacao : public TfrmDlgOkCancelHelp {
    Q_OBJECT
public:
    // The dialog checking the users it is given; `tentativas`: the guard of
    // the passwords (none: the program's).
    TfrmDlgCustomAutorizacao(const std::string& chave, std::unique_ptr<IUsuariosCredenciais> usuarios,
                             QWidget* parent = nullptr, brevanto::TTentativasSenha* tentativas = nullptr);
    ~TfrmDlgCustomAutorizacao() override;

    QWidget* pnlMsg = nullptr;
    QLabel* lblMsg = nullptr;
    TqvEdit* edtCodigo = nullptr;
    QToolButton* spdFindUsuario = nullptr;
    QLabel* lblNomeUsuario = nullptr;
    QLineEdit* edtSenha = nullptr;
    QLineEdit* edtPermissaoNecessaria = nullptr;

    TAutorizacaoRegras& Regras() { return *regras_; }

    // The permission asked for: the box shows the text from its beginning and
    // the whole text on hover.
    void SetPermissaoNecessaria(const std::string& texto);

    // The program's users: the users object on the process-wide connection's
    // database and default transaction (raises "A conexão com o banco de dados
    // foi encerrada" without one).
    static std::unique_ptr<IUsuariosCredenciais> UsuariosPadrao();

protected:
    bool FormKeyDown(QKeyEvent& key) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A code that is no whole number ("1a") is refused in words, the focus
    // in its box.
    void ConferirCodigo();
    void SairCodigo();
    void OkClick();
    void PesquisarUsuario();
    void SenhaEntrar();
    void SenhaSair();

    std::unique_ptr<IUsuariosCredenciais> usuarios_;
    std::unique_ptr<TAutorizacaoRegras> regras_;
};

}  // namespace forms
