/*
 * Shows the supervisor authorisation for one permission and returns who granted it. The short
 * Autorizar checks the key and passes on to the full one with the program's users; the full one
 * builds the dialog, fits it to the message, runs it and reads the authorising user from the base
 * dialog's rules.
 */
#include "fmDlgAutorizacao.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "brevanto/uConstantes.h"
#include "fmDlgOkCancelHelpApp.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uPermissoes.h"
#include "qvCtrls.h"
#include "rtl/Format.h"
#include "ui/DialogService.h"

namespace forms {

TfrmDlgAutorizacao::TfrmDlgAutorizacao(const std::string& chave, std::unique_ptr<IUsuariosCredenciais> usuarios,
                                       QWidget* parent, brevanto::TTentativasSenha* tentativas)
    : TfrmDlgCustomAutorizacao(chave, std::move(usuarios), parent, tentativas) {
    setObjectName("frmDlgAutorizacao");
    // The product band across the top.
    auto* banda = new QWidget(this);
    banda->setObjectName("shpMain");
    banda->setFixedHeight(42);
    banda->setAutoFillBackground(true);
    banda->setStyleSheet("QWidget#shpMain { background-color: rgb(111, 129, 142); } QLabel { color: white; }");
    auto* bl = new QVBoxLayout(banda);
    bl->setContentsMargins(50, 2, 4, 2);
    bl->setSpacing(0);
    auto* nome = new QLabel("Brevanto", banda);
    QFont f = nome->font();
    f.setBold(true);
    nome->setFont(f);
    bl->addWidget(nome);
    bl->addWidget(new QLabel("Sistema de Controle para empresas comerciais", banda));
    layoutPrincipal->insertWidget(0, banda);
    resize(547, 363);
}

bool TfrmDlgAutorizacao::Autorizar(const std::string& chave, int& codigoUsuario, std::string& nomeUsuario,
                                   const std::string& mensagem, brevanto::TTentativasSenha* tentativas) {
    // Checked here as well as in the other overload, so an unknown key is refused before
    // UsuariosPadrao is called.
    if (!brevanto::CatalogoPermissoes().Find(chave))
        throw core::EValidationError(rtl::Format("Permissão não cadastrada: %s", chave));
    return Autorizar(UsuariosPadrao(), chave, codigoUsuario, nomeUsuario, mensagem, tentativas);
}

bool TfrmDlgAutorizacao::Autorizar(std::unique_ptr<IUsuariosCredenciais> usuarios, const std::string& chave,
                                   int& codigoUsuario, std::string& nomeUsuario, const std::string& mensagem,
                                   brevanto::TTentativasSenha* tentativas) {
    auto permissao = brevanto::CatalogoPermissoes().Find(chave);
    if (!permissao) throw core::EValidationError(rtl::Format("Permissão não cadastrada: %s", chave));
    // The dialog takes over the users object, and both end with this call; the code and name are
    // therefore copied out below.
    TfrmDlgAutorizacao dlg(chave, std::move(usuarios), nullptr, tentativas);
    QString msg = QString::fromStdString(mensagem).trimmed();
    if (!msg.isEmpty()) {
        dlg.lblMsg->setText(QString::fromStdString(mensagem));
    } else {
        dlg.pnlMsg->hide();
        // Without a message its panel is hidden and the window gives up 60 pixels of height: 363
        // becomes 303.
        dlg.resize(dlg.width(), dlg.height() - 60);
    }
    dlg.SetPermissaoNecessaria(rtl::Format("%s (%s)", permissao->GetDescricao(), chave));
    // Ok alone is not enough, the rules must also hold a user. On false the out-parameters keep
    // the caller's values.
    if (ui::ExecDialog(dlg) != ui::mrOk || !dlg.Regras().Usuario()) return false;
    codigoUsuario = dlg.Regras().Usuario()->codigo;
    nomeUsuario = dlg.Regras().Usuario()->nome;
    return true;
}

}  // namespace forms
