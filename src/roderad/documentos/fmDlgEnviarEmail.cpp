/*
 * Builds the e-mail dialogs in code, checks what the user entered and sends one message from the
 * Ok button. The constructor lays out the fields and ties each button to its handler through
 * ui::CallHandler, and the handlers refuse bad input by throwing. The texts live only in the
 * widgets: Preencher and the file picker write them, and btnOkClick reads them back at the moment
 * of sending. The simplified dialog is the same form with some widgets hidden, so it sends through
 * the same path.
 */
#include "fmDlgEnviarEmail.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>
#include <filesystem>

#include "forms/qvButton.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uValidador.h"
#include "roderad/pedido/uEnvioEmailPedido.h"
#include "rtl/StrUtils.h"
#include "rtl/StringList.h"
#include "ui/DialogService.h"
#include "ui/DialogoArquivo.h"
#include "ui/StatusWindow.h"

namespace roderad {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// The error_code overload makes a path that cannot be examined count as absent instead of
// throwing. An empty name or a directory gives false as well.
bool ArquivoExiste(const std::string& nome) {
    std::error_code erro;
    return !nome.empty() && std::filesystem::is_regular_file(nome, erro);
}

}  // namespace

TfrmDlgEnviarEmail::TfrmDlgEnviarEmail(QWidget* owner, const core::TSMTPData& conta, const std::string& assunto,
                                       const std::string& mensagem, const std::string& destinatario)
    : forms::TfrmDlgOkCancelHelpApp(owner), conta_(conta) {
    setObjectName("frmDlgEnviarEmail");
    setWindowTitle("Enviar Email");
    resize(520, 390);

    grade = new QGridLayout(pnlConteudo);
    grade->setContentsMargins(0, 8, 0, 4);
    auto rotulo = [this](const char* nome, const char* texto) {
        auto* l = new QLabel(QString::fromUtf8(texto), pnlConteudo);
        l->setObjectName(nome);
        return l;
    };
    lblDestinatario = rotulo("lblDestinatario", "Destinatário");
    edtDestinatario = new QLineEdit(Q(destinatario), pnlConteudo);
    edtDestinatario->setObjectName("edtDestinatario");
    lblDestinatario->setBuddy(edtDestinatario);
    lblAssunto = rotulo("lblAssunto", "Assunto");
    edtAssunto = new QLineEdit(Q(assunto), pnlConteudo);
    edtAssunto->setObjectName("edtAssunto");
    lblAssunto->setBuddy(edtAssunto);
    lblMensagem = rotulo("lblMensagem", "Mensagem");
    memMensagem = new QPlainTextEdit(pnlConteudo);
    memMensagem->setObjectName("memMensagem");
    memMensagem->setPlainText(Q(mensagem));
    lblMensagem->setBuddy(memMensagem);
    lblAnexo = rotulo("lblAnexo", "Anexo");
    edtAnexo = new QLineEdit(pnlConteudo);
    edtAnexo->setObjectName("edtAnexo");
    // The path cannot be typed: it comes from the file picker or from Preencher. Both set it with
    // setText, which read-only does not block.
    edtAnexo->setReadOnly(true);
    edtAnexo->setFocusPolicy(Qt::NoFocus);
    edtAnexo->setStyleSheet("QLineEdit { background-color: silver; }");
    spdSelecionarArquivo = new QToolButton(pnlConteudo);
    spdSelecionarArquivo->setObjectName("spdSelecionarArquivo");
    spdSelecionarArquivo->setText(". . .");
    spdSelecionarArquivo->setToolTip("Selecionar arquivo");
    spdVisualizarArquivo = new QToolButton(pnlConteudo);
    spdVisualizarArquivo->setObjectName("spdVisualizarArquivo");
    spdVisualizarArquivo->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    spdVisualizarArquivo->setToolTip("Visualizar arquivo");

    // Four columns: the text fields span columns 1 to 3, while the attachment row uses column 1
    // for the path and 2 and 3 for its buttons. Column 1 takes the spare width and the message row
    // the spare height.
    grade->addWidget(lblDestinatario, 0, 0);
    grade->addWidget(edtDestinatario, 0, 1, 1, 3);
    grade->addWidget(lblAssunto, 1, 0);
    grade->addWidget(edtAssunto, 1, 1, 1, 3);
    grade->addWidget(lblMensagem, 2, 0, Qt::AlignTop);
    grade->addWidget(memMensagem, 2, 1, 1, 3);
    grade->addWidget(lblAnexo, 3, 0);
    grade->addWidget(edtAnexo, 3, 1);
    grade->addWidget(spdSelecionarArquivo, 3, 2);
    grade->addWidget(spdVisualizarArquivo, 3, 3);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(2, 1);

    // Created once and reused for each choice; as a child of the dialog it is deleted with it.
    dlgOpenAnexo = new QFileDialog(this, "Selecionar anexo");
    dlgOpenAnexo->setObjectName("dlgOpenAnexo");
    dlgOpenAnexo->setFileMode(QFileDialog::ExistingFile);
    ui::PrepararDialogoArquivo(*dlgOpenAnexo);

    // Each call places the second widget right after the first, so the chain has to be built in
    // this order. The attachment path is left out because it takes no focus.
    setTabOrder(edtDestinatario, edtAssunto);
    setTabOrder(edtAssunto, memMensagem);
    setTabOrder(memMensagem, spdSelecionarArquivo);
    setTabOrder(spdSelecionarArquivo, spdVisualizarArquivo);
    setTabOrder(spdVisualizarArquivo, btnOk);

    // Ok closes only after a successful send.
    btnOk->SetModalResult(ui::mrNone);
    btnOk->OnClick = [this](forms::TqvButton&) { ui::CallHandler([this] { btnOkClick(); }); };
    // The click handlers can throw, and an exception must not escape from a slot into Qt's event
    // loop, so they run inside ui::CallHandler.
    connect(spdSelecionarArquivo, &QToolButton::clicked, this,
            [this] { ui::CallHandler([this] { spdSelecionarArquivoClick(); }); });
    connect(spdVisualizarArquivo, &QToolButton::clicked, this,
            [this] { ui::CallHandler([this] { spdVisualizarArquivoClick(); }); });
}

TfrmDlgEnviarEmail::~TfrmDlgEnviarEmail() = default;

// Both checks come before anything is sent. A throw at any step skips the SetModalResult at the
// end, which is what keeps the dialog open.
void TfrmDlgEnviarEmail::btnOkClick() {
    const std::string destinatario = rtl::Trim(S(edtDestinatario->text()));
    if (!core::TValidador::ValidarEmail(destinatario))
        throw core::EValidationError("Informe um email válido e tente novamente");
    const std::string anexo = S(edtAnexo->text());
    // A message without attachment is accepted. A path that is given is tested at this point
    // because the file may have gone since it was chosen, and Preencher does not check it.
    if (!anexo.empty() && !ArquivoExiste(anexo))
        throw core::EValidationError("O arquivo de anexo não existe ou é inválido. Verifique e tente novamente");
    {
        // The waiting window is gone before the answer shows.
        ui::TEsperaStatus enviando("Aguarde. Enviando e-mail...");
        // Holds no entry or one; the list is handed over even when it is empty.
        rtl::TStringList anexos;
        if (!anexo.empty()) anexos.Add(anexo);
        EnviarEmailConta(conta_, destinatario, S(edtAssunto->text()), S(memMensagem->toPlainText()), &anexos, false);
    }
    // Reached only when EnviarEmailConta returned without throwing.
    AvisarEmailEnviado();
    SetModalResult(ui::mrOk);
}

// Cancelling the picker keeps the attachment already in the box.
void TfrmDlgEnviarEmail::spdSelecionarArquivoClick() {
    if (ui::ExecDialog(*dlgOpenAnexo) != ui::mrOk) return;
    const QStringList escolhidos = dlgOpenAnexo->selectedFiles();
    if (!escolhidos.isEmpty()) edtAnexo->setText(escolhidos.first());
}

// Unlike Ok, this refuses an empty attachment box too, since ArquivoExiste is false for an empty
// name.
void TfrmDlgEnviarEmail::spdVisualizarArquivoClick() {
    const std::string anexo = S(edtAnexo->text());
    if (!ArquivoExiste(anexo))
        throw core::EValidationError("Impossível realizar operação. Informe um arquivo válido e tente novamente");
    AbrirArquivo(abrirArquivo_, anexo);
}

// Replaces all four fields, so an empty argument clears its field. Nothing is checked here; that
// waits for the buttons.
void TfrmDlgEnviarEmail::Preencher(const std::string& assunto, const std::string& mensagem,
                                   const std::string& destinatario, const std::string& anexo) {
    edtDestinatario->setText(Q(destinatario));
    edtAssunto->setText(Q(assunto));
    edtAnexo->setText(Q(anexo));
    memMensagem->setPlainText(Q(mensagem));
}

// The widgets are hidden, not removed: btnOkClick still reads the subject and the message from
// them.
void TfrmDlgEnviarEmail::SomenteDestinatarioEAnexo() {
    for (QWidget* w :
         {static_cast<QWidget*>(lblAssunto), static_cast<QWidget*>(edtAssunto), static_cast<QWidget*>(lblMensagem),
          static_cast<QWidget*>(memMensagem), static_cast<QWidget*>(spdSelecionarArquivo)})
        w->hide();
    // The spare height moves from the hidden message row to row 4, which is empty, so the rows
    // still visible stay together at the top.
    grade->setRowStretch(2, 0);
    grade->setRowStretch(4, 1);
    setTabOrder(edtDestinatario, spdVisualizarArquivo);
}

// The base constructor has already created the widgets and the grid that SomenteDestinatarioEAnexo
// changes. The fixed size then replaces the 520 x 390 set there.
TfrmDlgEnviarEmailSimplificado::TfrmDlgEnviarEmailSimplificado(QWidget* owner, const core::TSMTPData& conta)
    : TfrmDlgEnviarEmail(owner, conta) {
    setObjectName("frmDlgEnviarEmailSimplificado");
    SomenteDestinatarioEAnexo();
    setFixedSize(480, 170);
}

// The fields must be filled before ExecDialog, which returns once the dialog closes. Its result is
// dropped, so the caller is not told whether the message was sent or the user cancelled.
void TfrmDlgEnviarEmailSimplificado::Executar(const core::TSMTPData& conta, const std::string& assunto,
                                              const std::string& mensagem, const std::string& destinatario,
                                              const std::string& anexo) {
    TfrmDlgEnviarEmailSimplificado dlg(nullptr, conta);
    dlg.Preencher(assunto, mensagem, destinatario, anexo);
    ui::ExecDialog(dlg);
}

}  // namespace roderad
