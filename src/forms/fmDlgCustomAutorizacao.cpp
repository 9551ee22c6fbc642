// TfrmDlgCustomAutorizacao: the supervisor authorisation screen and its checks.
#include "brevanto/dmConnection.h"

#include "fmDlgCustomAutorizacao.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "CampoSenha.h"
#include "CustomEdit.h"
#include "fmDlgPesquisaUsuario.h"
#include "ov_api/uExceptions.h"
#include "qvButton.h"
#include "qvIconeBusca.h"
#include "rtl/Exceptions.h"
#include "uCredenciaisBrevanto.h"
#include "ui/CaixaSenha.h"
#include "ui/DialogService.h"
#include "ui/LimiteCaixa.h"

namespace forms {

// Builds the default user source on the application's global connection and its transaction, and
// hands ownership to the caller. The check comes first because both arguments are read through
// that pointer, which is null once the connection is gone.
std::unique_ptr<IUsuariosCredenciais> TfrmDlgCustomAutorizacao::UsuariosPadrao() {
    if (!brevanto::Connection) throw rtl::Exception("A conexão com o banco de dados foi encerrada");
    return std::make_unique<TUsuariosCredenciaisBrevanto>(brevanto::Connection->Database(),
                                                          brevanto::Connection->Transaction());
}

// The rules object works on *usuarios_, so usuarios must not be null and usuarios_ has to be
// declared before regras_ in the class: members are initialised in declaration order, not in the
// order of this list. The parameter is empty after the move, which is why the body reads the
// member instead.
TfrmDlgCustomAutorizacao::TfrmDlgCustomAutorizacao(const std::string& chave,
                                                   std::unique_ptr<IUsuariosCredenciais> usuarios, QWidget* parent,
                                                   brevanto::TTentativasSenha* tentativas)
    : TfrmDlgOkCancelHelp(parent),
      usuarios_(std::move(usuarios)),
      regras_(std::make_unique<TAutorizacaoRegras>(*usuarios_, chave, tentativas)) {
    setObjectName("frmDlgCustomAutorizacao");
    setWindowTitle(QString::fromUtf8("Autorizar operação"));
    QFont f = font();
    f.setBold(true);
    setFont(f);
    resize(547, 330);

    auto* layout = new QVBoxLayout(pnlConteudo);
    auto* titulo = new QLabel("Executar como usuário diferente", pnlConteudo);
    titulo->setStyleSheet("QLabel { background: white; padding: 6px; }");
    layout->addWidget(titulo);

    pnlMsg = new QWidget(pnlConteudo);
    pnlMsg->setFixedHeight(60);
    auto* msgLayout = new QVBoxLayout(pnlMsg);
    lblMsg = new QLabel(pnlMsg);
    lblMsg->setObjectName("lblMsg");
    lblMsg->setWordWrap(true);
    lblMsg->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    msgLayout->addWidget(lblMsg);
    layout->addWidget(pnlMsg);

    auto* aviso = new QLabel("É necessário que alguém com autoridade para autorizar esta operação o faça", pnlConteudo);
    aviso->setObjectName("lblAviso");
    aviso->setWordWrap(true);
    layout->addWidget(aviso);
    auto* grupo = new QGroupBox("Informe suas credenciais", pnlConteudo);
    auto* g = new QGridLayout(grupo);
    g->addWidget(new QLabel("Operador:", grupo), 0, 0);
    edtCodigo = new TqvEdit(grupo);
    edtCodigo->setObjectName("edtCodigo");
    // Whoever authorises types his own code: the box proposes nobody, and
    // left empty it stays empty (never code 0). A letter or a sign typed or
    // pasted stays and is refused in words (ConferirCodigo), never read as
    // another user's code.
    edtCodigo->SetEditStyle(ui::esGeneral);
    edtCodigo->setToolTip("Código do usuário");
    edtCodigo->SetText("");
    // A code box: digits only, no more than the users' codes have, refused
    // in words that never repeat what was typed (a password typed by slip).
    ui::CaixaCodigo(edtCodigo, ColunaCodigoOperador(*usuarios_), "usuário");
    g->addWidget(edtCodigo, 0, 1);
    spdFindUsuario = new QToolButton(grupo);
    spdFindUsuario->setObjectName("spdFindUsuario");
    spdFindUsuario->setToolTip(QString::fromUtf8("Clique aqui para pesquisar os Usuários."));
    // Without click focus the button doesn't take the focus from the code box, so the click itself
    // doesn't trigger OnExit and its check of a code that is still empty or half typed.
    spdFindUsuario->setFocusPolicy(Qt::NoFocus);
    spdFindUsuario->setIcon(IconeBusca());
    g->addWidget(spdFindUsuario, 0, 2);
    lblNomeUsuario = new QLabel(grupo);
    lblNomeUsuario->setObjectName("lblNomeUsuario");
    g->addWidget(lblNomeUsuario, 0, 3);
    g->addWidget(new QLabel("Senha:", grupo), 1, 0);
    edtSenha = new QLineEdit(grupo);
    edtSenha->setObjectName("edtSenha");
    ui::LimitarCaixaSenha(*edtSenha);
    g->addWidget(edtSenha, 1, 1, 1, 3);
    g->setColumnStretch(3, 1);
    layout->addWidget(grupo);
    auto* perm = new QGridLayout();
    perm->addWidget(new QLabel("Permissão Necessaria:", pnlConteudo), 0, 0);
    edtPermissaoNecessaria = new QLineEdit(pnlConteudo);
    edtPermissaoNecessaria->setObjectName("edtPermissaoNecessaria");
    edtPermissaoNecessaria->setReadOnly(true);
    // Keeps the read-only box out of the Tab order while still letting a click enter it, for
    // instance to scroll through a long text.
    edtPermissaoNecessaria->setFocusPolicy(Qt::ClickFocus);
    edtPermissaoNecessaria->setStyleSheet("QLineEdit { background-color: rgb(192, 220, 192); }");
    perm->addWidget(edtPermissaoNecessaria, 0, 1);
    layout->addLayout(perm);

    // Ok has no result of its own: OkClick sets mrOk only when the authorisation is accepted, and
    // every other outcome leaves the dialog open for another try.
    btnOk->SetModalResult(ui::mrNone);
    btnOk->OnClick = [this](TqvButton&) { ui::CallHandler([this] { OkClick(); }); };
    // Leaving for the Cancel button skips the check. Otherwise an unknown or inactive code would
    // pull the focus back into the box and get in the way of giving up.
    edtCodigo->OnExit = [this](TqvCustomEdit&) {
        if (QApplication::focusWidget() == btnCancela) return;
        ui::CallHandler([this] { SairCodigo(); });
    };
    connect(spdFindUsuario, &QToolButton::clicked, this, [this] { ui::CallHandler([this] { PesquisarUsuario(); }); });
    // The focus changes of these two boxes reach eventFilter, which switches the password box
    // between its entry and resting states.
    edtSenha->installEventFilter(this);
    edtPermissaoNecessaria->installEventFilter(this);
    setTabOrder(edtCodigo, edtSenha);
    // No FocusOut has happened yet, so the resting state of the password box is set by hand.
    SenhaSair();
    edtCodigo->setFocus();
}

TfrmDlgCustomAutorizacao::~TfrmDlgCustomAutorizacao() = default;

// The cursor goes back to the start so that a text wider than the box shows its beginning; the
// tooltip carries the whole text.
void TfrmDlgCustomAutorizacao::SetPermissaoNecessaria(const std::string& texto) {
    const QString t = QString::fromStdString(texto);
    edtPermissaoNecessaria->setText(t);
    edtPermissaoNecessaria->setCursorPosition(0);
    edtPermissaoNecessaria->setToolTip(t);
}

void TfrmDlgCustomAutorizacao::SenhaEntrar() { CampoSenhaEntrar(*edtSenha, *btnOk); }

void TfrmDlgCustomAutorizacao::SenhaSair() { CampoSenhaSair(*edtSenha, *btnOk); }

// Only observes the focus events: they still go on to the base filter, whose answer is returned,
// so the boxes keep their normal focus handling.
bool TfrmDlgCustomAutorizacao::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == edtSenha || watched == edtPermissaoNecessaria) && event->type() == QEvent::FocusIn) SenhaEntrar();
    if (watched == edtSenha && event->type() == QEvent::FocusOut) SenhaSair();
    return TfrmDlgOkCancelHelp::eventFilter(watched, event);
}

// Does nothing for an acceptable code. For a refused one the focus moves before the refusal is
// raised, and both callers then go straight on to GetAsInteger, so they rely on ui::ConferirCodigo
// not returning in that case.
void TfrmDlgCustomAutorizacao::ConferirCodigo() {
    if (ui::RecusaDoCodigo(edtCodigo).empty()) return;
    edtCodigo->setFocus();
    ui::ConferirCodigo(edtCodigo);
}

// Looks up the typed code when the box is left. A known, active user gets his name shown and the
// focus goes to the password; an unknown or inactive one brings the focus back to the code. An
// empty box clears the name and lets the focus go where it was heading.
void TfrmDlgCustomAutorizacao::SairCodigo() {
    // An empty code names nobody (not the user whose code is 0).
    if (edtCodigo->Text().empty()) {
        lblNomeUsuario->clear();
        return;
    }
    ConferirCodigo();
    auto u = regras_->SairCodigo(static_cast<std::int32_t>(edtCodigo->GetAsInteger()));
    if (u) {
        lblNomeUsuario->setText(QString::fromStdString(u->nome));
        // The name is already on screen when an inactive user is refused. The focus has to be set
        // before the throw, since nothing after it runs.
        if (u->inativo) {
            edtCodigo->setFocus();
            throw core::ESecurityError("Acesso negado");
        }
        edtSenha->setFocus();
    } else {
        lblNomeUsuario->clear();
        edtCodigo->setFocus();
        ui::ShowMessageBox("Usuario não cadastrado", "Aviso", ui::MsgIcon::Information, ui::mbOk);
    }
}

// Checks code and password together through regras_ and turns each result into a message, a focus
// move or the closing of the dialog. It checks the code again instead of relying on SairCodigo
// having run.
void TfrmDlgCustomAutorizacao::OkClick() {
    // The box holds a password only while its echo mode is Password. In any other mode its text is
    // not taken as typed input, and an empty password goes to the rules.
    const std::string senha = edtSenha->echoMode() == QLineEdit::Password ? edtSenha->text().toStdString() : "";
    if (!edtCodigo->Text().empty()) ConferirCodigo();
    // An empty box is answered as an unregistered user without calling ConfirmarOk, so it can't be
    // looked up as code 0.
    auto r = edtCodigo->Text().empty()
                 ? TAutorizacaoRegras::Resultado::NaoCadastrado
                 : regras_->ConfirmarOk(static_cast<std::int32_t>(edtCodigo->GetAsInteger()), senha);
    // Focus comes first, because gaining it runs SenhaEntrar through the event filter; the
    // selection then lets the next typing replace the rejected password.
    auto focarSenha = [this] {
        edtSenha->setFocus();
        edtSenha->selectAll();
    };
    switch (r) {
        // The only branch that closes the dialog. The name is taken from the user the rules
        // accepted, not from an earlier lookup.
        case TAutorizacaoRegras::Resultado::Aceito:
            lblNomeUsuario->setText(QString::fromStdString(regras_->Usuario()->nome));
            SetModalResult(ui::mrOk);
            return;
        case TAutorizacaoRegras::Resultado::NaoCadastrado:
            lblNomeUsuario->clear();
            edtCodigo->setFocus();
            ui::ShowMessageBox("Usuario não cadastrado", "Aviso", ui::MsgIcon::Information, ui::mbOk);
            return;
        // As in SairCodigo, the focus is placed before the exception leaves the method; OnClick
        // runs this inside ui::CallHandler.
        case TAutorizacaoRegras::Resultado::Inativo:
            edtCodigo->setFocus();
            throw core::ESecurityError("Acesso negado");
        case TAutorizacaoRegras::Resultado::SenhaInvalida:
            ui::ShowMessageBox(
                "Senha inválida. Por favor, verifique se a tecla CAPS LOCK não está ativada por engano e tente "
                "novamente",
                "Aviso", ui::MsgIcon::Warning, ui::mbOk);
            focarSenha();
            return;
        case TAutorizacaoRegras::Resultado::SemPermissao:
            ui::ShowMessageBox("Desculpe, mas você não tem permissão para autorizar esta operação", "Aviso",
                               ui::MsgIcon::Warning, ui::mbOk);
            focarSenha();
            return;
    }
}

// A cancelled search leaves code and name as they were. A chosen user is filled in without going
// through SairCodigo, so whether he is active is checked later, on leaving the box or on Ok.
void TfrmDlgCustomAutorizacao::PesquisarUsuario() {
    std::shared_ptr<core::IBundle> r;
    if (!TfrmDlgPesquisaUsuario::Pesquisar(r, 4)) return;
    edtCodigo->SetAsInteger(r->GetInteger("codigo"));
    lblNomeUsuario->setText(QString::fromStdString(r->GetString("nome")));
}

// The base class gets the key first. F3 opens the user search only without modifiers and with the
// focus in the code box; from the password box it is reported as not handled.
bool TfrmDlgCustomAutorizacao::FormKeyDown(QKeyEvent& key) {
    if (TfrmDlgOkCancelHelp::FormKeyDown(key)) return true;
    if (key.key() == Qt::Key_F3 && key.modifiers() == Qt::NoModifier && edtCodigo->hasFocus()) {
        ui::CallHandler([this] { PesquisarUsuario(); });
        return true;
    }
    return false;
}

}  // namespace forms
