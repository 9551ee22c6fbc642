#pragma once
// TfrmDlgAlterarSenha ("Alteração de Senha"): the old password (when
// required), the new one and its confirmation. The old password is checked
// first, by the caller's function (the stored password is a hash and never
// leaves the users object; the caller's check goes through the program's
// guard of passwords); only then is an empty new password refused in words,
// then one longer than every password box takes (ui::kTamanhoMaximoSenha),
// and then a confirmation that differs.
#include <functional>
#include <string>

#include "fmDlgOkCancelHelpApp.h"

class QLineEdit;

namespace forms {

class TfrmDlgAlterarSenha : public TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    using TConferir = std::function<bool(const std::string& senhaAnterior)>;
    TfrmDlgAlterarSenha(bool exigirAnterior, TConferir conferir, QWidget* parent = nullptr);

    QLineEdit* edtSenhaAnterior = nullptr;
    QLineEdit* edtNovaSenha = nullptr;
    QLineEdit* edtConfirmacao = nullptr;

    static bool Executar(bool exigirAnterior, TConferir conferir, std::string& novaSenha);

private:
    void OkClick();
    bool exigirAnterior_;
    TConferir conferir_;
};

}  // namespace forms
