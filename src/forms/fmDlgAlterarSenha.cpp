/*
 * Asks for a new password and hands it back as plain text; storing it is left to the caller.
 * Executar builds the dialog and runs it, and OkClick decides whether it may close: each failed
 * check shows its message and returns with the dialog still open, and only the last line sets the
 * result that Executar waits for.
 */
#include "fmDlgAlterarSenha.h"

#include <QFormLayout>
#include <QLineEdit>

#include "qvButton.h"
#include "uCredenciais.h"
#include "ui/CaixaSenha.h"
#include "ui/DialogService.h"

namespace forms {

TfrmDlgAlterarSenha::TfrmDlgAlterarSenha(bool exigirAnterior, TConferir conferir, QWidget* parent)
    : TfrmDlgOkCancelHelpApp(parent), exigirAnterior_(exigirAnterior), conferir_(std::move(conferir)) {
    setObjectName("frmDlgAlterarSenha");
    setWindowTitle(QString::fromUtf8("Alteração de Senha"));
    btnAjuda->hide();
    auto* form = new QFormLayout(pnlConteudo);
    auto caixa = [&](const char* rotulo, const char* nome) {
        auto* e = new QLineEdit(pnlConteudo);
        e->setObjectName(nome);
        e->setEchoMode(QLineEdit::Password);
        form->addRow(QString::fromUtf8(rotulo), e);
        return e;
    };
    edtSenhaAnterior = caixa("Senha Anterior:", "edtSenhaAnterior");
    edtNovaSenha = caixa("Nova Senha:", "edtNovaSenha");
    edtConfirmacao = caixa("Confirme a Nova Senha:", "edtConfirmacao");
    // When the old password is not required the box stays visible but disabled, and OkClick skips
    // its check.
    edtSenhaAnterior->setEnabled(exigirAnterior_);
    // The old password is checked: the box takes what a change lets be set.
    // The new one is not cut; a longer one is refused whole below.
    ui::LimitarCaixaSenha(*edtSenhaAnterior);
    btnOk->SetModalResult(ui::mrNone);
    btnOk->OnClick = [this](TqvButton&) { ui::CallHandler([this] { OkClick(); }); };
}

void TfrmDlgAlterarSenha::OkClick() {
    // If the old password is required but no checking function was given, the answer is a refusal,
    // the same as for a wrong password.
    if (exigirAnterior_ && !(conferir_ && conferir_(edtSenhaAnterior->text().toStdString()))) {
        ui::MostrarAviso("Senha anterior não confere");
        edtSenhaAnterior->setFocus();
        edtSenhaAnterior->selectAll();
        return;
    }
    if (edtNovaSenha->text().isEmpty()) {
        ui::MostrarAviso(kNovaSenhaVazia);
        edtNovaSenha->setFocus();
        return;
    }
    if (!ui::SenhaCabe(edtNovaSenha->text().toStdString())) {
        ui::MostrarAviso(ui::kNovaSenhaLonga);
        edtNovaSenha->setFocus();
        return;
    }
    if (edtNovaSenha->text() != edtConfirmacao->text()) {
        ui::MostrarAviso(
            "A senha não foi confirmada exatamente. Por favor, assegure-se de que a nova senha e a confirmação são "
            "exatamente iguais");
        return;
    }
    SetModalResult(ui::mrOk);
}

// novaSenha is written only after Ok, so a cancelled dialog returns false and leaves the caller's
// string as it was.
bool TfrmDlgAlterarSenha::Executar(bool exigirAnterior, TConferir conferir, std::string& novaSenha) {
    TfrmDlgAlterarSenha dlg(exigirAnterior, std::move(conferir));
    if (ui::ExecDialog(dlg) != ui::mrOk) return false;
    novaSenha = dlg.edtNovaSenha->text().toStdString();
    return true;
}

}  // namespace forms
