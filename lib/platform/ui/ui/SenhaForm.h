#pragma once
// TfrmSenha: the form of the password prompt ("Solicitação de Senha"): what
// the password authorises, a user list that cannot be typed into, a password
// box shown as "*" that takes every password a user can set
// (ui::kTamanhoMaximoSenha characters), and the buttons "Ok" and
// "Cancela". It opens with the focus in the list, where the other
// authorisation box starts at the operator's code: the user first, then the
// password. Enter in the password box presses "Ok"; Enter in the list moves
// to the next box; the focused button shows a focus mark.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {

struct PasswordRequest;

class TfrmSenha : public QDialog {
    Q_OBJECT
public:
    using Validator = std::function<bool(const std::string& user, const std::string& password)>;

    explicit TfrmSenha(QWidget* parent = nullptr);
    ~TfrmSenha() override;

    // The line saying what is being authorised; "" hides it.
    void SetMotivo(const std::string& motivo);
    // Fills the list; its first entry is chosen when there is one.
    void SetUsuarios(const std::vector<std::string>& users);
    // Ok calls it with the list's text and the password; true closes with Ok.
    // Without one, Ok does nothing. A refused password is left selected in
    // its box, which takes the focus, so the next one typed replaces it. With
    // maxTries > 0 the form closes as cancelled after that many refusals.
    void SetValidator(Validator validator, int maxTries = 0);
    // The list's text.
    std::string UsuarioEscolhido() const;
    // Takes a request of the dialog service: its caption (none: the form's
    // own), what it authorises, the users and the validation.
    void Preparar(const PasswordRequest& request);

    QLabel* lblMotivo = nullptr;
    QComboBox* cboUsuario = nullptr;
    QLineEdit* edtSenha = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancela = nullptr;

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OkClick();

    Validator validator_;
    int maxTries_ = 0;
    int refused_ = 0;
};

}  // namespace ui
