#pragma once
// The send-by-e-mail dialogs. TfrmDlgEnviarEmail holds a copy of an SMTP
// account and the fields of one message (recipient, subject, HTML message,
// one attachment). Ok checks the recipient ("Informe um email válido e tente
// novamente") and the attachment ("O arquivo de anexo não existe ou é
// inválido. Verifique e tente novamente"), sends while the status window says
// "Aguarde. Enviando e-mail..." and closes only when the message went; a
// refusal or a failed send is shown and leaves the dialog open with what it
// holds, so the user can correct it and press Ok again, or cancel. An account
// that asks for a login never sends its password in the clear
// (EnviarEmailConta, uEnvioEmailPedido.h).
//
// TfrmDlgEnviarEmailSimplificado is the layout the program opens: recipient
// and attachment only; subject and message keep the values given to them.
//
// User-interface thread only.
#include <string>
#include <utility>

#include "forms/fmDlgOkCancelHelpApp.h"
#include "ov_api/uEmail.h"
#include "uImpressorRoderad.h"

class QFileDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace roderad {

class TfrmDlgEnviarEmail : public forms::TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    TfrmDlgEnviarEmail(QWidget* owner, const core::TSMTPData& conta, const std::string& assunto = {},
                       const std::string& mensagem = {}, const std::string& destinatario = {});
    ~TfrmDlgEnviarEmail() override;

    // Ok: checks, sends, and closes with Ok when the message went.
    void btnOkClick();
    // ". . .": the chosen file becomes the attachment.
    void spdSelecionarArquivoClick();
    // Opens the attachment with the desktop's default program (or as
    // SetAbrirArquivo said).
    void spdVisualizarArquivoClick();
    // How "Visualizar" opens the attachment (default, and empty: on the desktop).
    void SetAbrirArquivo(TAbrirArquivo abrir) { abrirArquivo_ = std::move(abrir); }

    const core::TSMTPData& Conta() const { return conta_; }

    QLabel* lblDestinatario = nullptr;
    QLineEdit* edtDestinatario = nullptr;
    QLabel* lblAssunto = nullptr;
    QLineEdit* edtAssunto = nullptr;
    QLabel* lblMensagem = nullptr;
    QPlainTextEdit* memMensagem = nullptr;
    QLabel* lblAnexo = nullptr;
    QLineEdit* edtAnexo = nullptr;
    QToolButton* spdSelecionarArquivo = nullptr;
    QToolButton* spdVisualizarArquivo = nullptr;
    QFileDialog* dlgOpenAnexo = nullptr;

protected:
    QGridLayout* grade = nullptr;

private:
    core::TSMTPData conta_;
    TAbrirArquivo abrirArquivo_ = AbrirNoDesktop;
};

class TfrmDlgEnviarEmailSimplificado : public TfrmDlgEnviarEmail {
    Q_OBJECT
public:
    TfrmDlgEnviarEmailSimplificado(QWidget* owner, const core::TSMTPData& conta);

    // Shows the simplified dialog modally with the fields filled; sending
    // happens inside it.
    static void Executar(const core::TSMTPData& conta, const std::string& assunto, const std::string& mensagem,
                         const std::string& destinatario, const std::string& anexo);
};

}  // namespace roderad
