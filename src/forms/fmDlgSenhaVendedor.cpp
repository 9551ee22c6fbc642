// The salesperson-password dialogs.
#include "brevanto/dmConnection.h"

#include "fmDlgSenhaVendedor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "CustomEdit.h"
#include "fmDlgPesquisaVendedor.h"
#include "ov_api/uExceptions.h"
#include "qvButton.h"
#include "qvIconeBusca.h"
#include "rtl/Exceptions.h"
#include "uCredenciaisBrevanto.h"
#include "ui/CaixaSenha.h"
#include "ui/DialogService.h"
#include "ui/KeyPreview.h"
#include "ui/LimiteCaixa.h"

namespace forms {

namespace {

// The box takes no focus by click or Tab and no typing, so its text changes just through setText
// in the dialogs. They use it for the salesperson's name found for a code.
QLineEdit* CaixaCinza(QWidget* parent, const char* nome) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(nome);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setStyleSheet("QLineEdit { background-color: rgb(224, 224, 224); }");
    return e;
}

// A box of a password. One that is checked takes the passwords a change
// lets be set (ui::LimitarCaixaSenha); a new one is not cut, the change
// refuses it whole when longer.
QLineEdit* CaixaSenha(QWidget* parent, const char* nome, bool conferida = true) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(nome);
    e->setEchoMode(QLineEdit::Password);
    if (conferida) ui::LimitarCaixaSenha(*e);
    return e;
}

// Enter in the password box presses Ok, whatever the TabEnter setting.
bool EnterNaSenha(const QKeyEvent& key, const QLineEdit* senha, TqvButton& ok) {
    // Any other key, or Enter pressed elsewhere, gives false so that the caller can pass it on to
    // the base class. Once Ok has been pressed the key counts as used, even when the password was
    // refused and the dialog stays open.
    if (!ui::IsPlainEnter(key) || !senha->hasFocus()) return false;
    ok.Click();
    return true;
}

// Just shows the message. The two OkClick methods that use it put the focus back in the password
// box themselves and leave the dialog open.
void SenhaNaoConfere() {
    ui::ShowMessageBox("Senha não confere. Por favor, verifique se está digitando corretamente e tente novamente",
                       "Senha do Vendedor", ui::MsgIcon::Warning, ui::mbOk);
}

}  // namespace

std::unique_ptr<IVendedoresSenha> CriarVendedores() {
    // Must come before the line below, which goes through Connection twice and would use a null
    // pointer without this check.
    if (!brevanto::Connection) throw rtl::Exception("A conexão com o banco de dados foi encerrada");
    return std::make_unique<TVendedoresSenhaBrevanto>(brevanto::Connection->Database(),
                                                      brevanto::Connection->Transaction());
}

// ---- TfrmDlgSetPwdPedido

TfrmDlgSetPwdPedido::TfrmDlgSetPwdPedido(IVendedoresSenha& vendedores, std::int32_t codigo, QWidget* parent)
    : TfrmDlgOkCancelHelpApp(parent), regras_(vendedores, "Digite a senha"), codigo_(codigo) {
    setObjectName("frmDlgSetPwdPedido");
    setWindowTitle("Digite a senha");
    btnAjuda->hide();
    auto* form = new QFormLayout(pnlConteudo);
    edtNomeVendedor = CaixaCinza(pnlConteudo, "edtNomeVendedor");
    form->addRow("Vendedor", edtNomeVendedor);
    edtSenha = CaixaSenha(pnlConteudo, "edtSenha");
    form->addRow("Senha", edtSenha);
    chkProtecao = new QCheckBox("Expirar senha por inatividade após", pnlConteudo);
    chkProtecao->setObjectName("chkProtecao");
    chkProtecao->setChecked(true);
    cboTempoPausaProtecao = new QComboBox(pnlConteudo);
    cboTempoPausaProtecao->setObjectName("cboTempoPausaProtecao");
    // The order of the rows matters: SolicitarSenha hands the index of the chosen row to
    // TempoPausaProtecao, so the item list and that function must stay in step.
    for (const char* item : ItensTempoPausaProtecao) cboTempoPausaProtecao->addItem(QString::fromUtf8(item));
    // Index 1 is the second row; together with the ticked box it is what the caller receives when
    // the clerk changes nothing.
    cboTempoPausaProtecao->setCurrentIndex(1);
    form->addRow(chkProtecao, cboTempoPausaProtecao);
    // A code that is not found leaves the name box empty and raises nothing here; the decision
    // falls at Ok, where Conferir gets the same codigo_.
    if (auto v = regras_.Localizar(codigo_)) edtNomeVendedor->setText(QString::fromStdString(v->nome));
    // With mrNone the button carries no result that would close the dialog by itself. OkClick sets
    // mrOk once the password is accepted, so a refused one leaves the window open.
    btnOk->SetModalResult(ui::mrNone);
    btnOk->OnClick = [this](TqvButton&) { ui::CallHandler([this] { OkClick(); }); };
    edtSenha->setFocus();
}

void TfrmDlgSetPwdPedido::OkClick() {
    if (regras_.Conferir(codigo_, edtSenha->text().toStdString()) == TSenhaVendedorRegras::Resultado::Aceito) {
        SetModalResult(ui::mrOk);
        return;
    }
    SenhaNaoConfere();
    edtSenha->setFocus();
    // The refused password is selected whole, so the next key typed replaces it instead of being
    // added to it.
    edtSenha->selectAll();
}

bool TfrmDlgSetPwdPedido::FormKeyDown(QKeyEvent& key) {
    // Asked before the base class, which could otherwise treat Enter by its own rules and never
    // reach Ok.
    if (EnterNaSenha(key, edtSenha, *btnOk)) return true;
    return TfrmDlgOkCancelHelpApp::FormKeyDown(key);
}

bool TfrmDlgSetPwdPedido::SolicitarSenha(IVendedoresSenha& vendedores, std::int32_t codigo,
                                         std::shared_ptr<core::IBundle>& resultado) {
    resultado = core::TBundle::Create();
    TfrmDlgSetPwdPedido dlg(vendedores, codigo);
    if (ui::ExecDialog(dlg) != ui::mrOk) return false;
    // An unticked box is stored as 0, whatever row the list shows. With the box ticked and the
    // list untouched, the index is 1 and the stored value is TempoPausaProtecao(1). After Cancel
    // the key is not set at all.
    resultado->SetInteger("tempo_liberacao_senha", dlg.chkProtecao->isChecked()
                                                       ? TempoPausaProtecao(dlg.cboTempoPausaProtecao->currentIndex())
                                                       : 0);
    return true;
}

// ---- TfrmDlgPedeSenhaVendedor

TfrmDlgPedeSenhaVendedor::TfrmDlgPedeSenhaVendedor(std::unique_ptr<IVendedoresSenha> vendedores, QWidget* parent)
    : TfrmDlgOkCancelHelpApp(parent),
      vendedores_(std::move(vendedores)),
      regras_(std::make_unique<TSenhaVendedorRegras>(*vendedores_, "Senha do Vendedor/Recepcionista")) {
    // The dialog owns the salespeople object, and regras_ is built from a reference to it. That
    // needs a non-null pointer and vendedores_ declared before regras_ in the class: members are
    // built in declaration order and destroyed in reverse, so the rules go first.
    setObjectName("frmDlgPedeSenhaVendedor");
    setWindowTitle("Senha do Vendedor/Recepcionista");
    auto* g = new QGridLayout(pnlConteudo);
    g->addWidget(new QLabel("Vendedor/Recepcionista", pnlConteudo), 0, 0, 1, 3);
    edtCodVendedor = new TqvEdit(pnlConteudo);
    edtCodVendedor->setObjectName("edtCodVendedor");
    edtCodVendedor->SetOptions(ui::foNumeric);
    ui::LimitarCaixa(edtCodVendedor, vendedores_->ColunaCodigo());  // the salespeople's codes' digits
    edtCodVendedor->setToolTip("Pressione F3 para Pesquisar...");
    g->addWidget(edtCodVendedor, 1, 0);
    spdFindVendedor = new QToolButton(pnlConteudo);
    spdFindVendedor->setObjectName("spdFindVendedor");
    // Without a focus policy, a click on the search button leaves the focus in the code box.
    // Otherwise the click would run the exit handler first, and a half-typed code would raise an
    // error before the search could open.
    spdFindVendedor->setFocusPolicy(Qt::NoFocus);
    spdFindVendedor->setIcon(IconeBusca());
    g->addWidget(spdFindVendedor, 1, 1);
    edtNomeVendedor = CaixaCinza(pnlConteudo, "edtNomeVendedor");
    g->addWidget(edtNomeVendedor, 1, 2);
    g->addWidget(new QLabel("Senha", pnlConteudo), 2, 0, 1, 3);
    edtSenha = CaixaSenha(pnlConteudo, "edtSenha");
    g->addWidget(edtSenha, 3, 0, 1, 3);
    g->setColumnStretch(2, 1);
    // As in the dialog above, the button must not close the window itself; OkClick does so after
    // the check.
    btnOk->SetModalResult(ui::mrNone);
    btnOk->OnClick = [this](TqvButton&) { ui::CallHandler([this] { OkClick(); }); };
    // An unknown code raises out of the exit handler: the focus-exit handling
    // shows the error and keeps the focus in the code box.
    edtCodVendedor->OnExit = [this](TqvCustomEdit&) {
        // By the time the handler runs, the focus is already on the new widget. Leaving for Cancel
        // skips the lookup, so a blank or unknown code cannot hold the user in the dialog.
        if (QApplication::focusWidget() == btnCancela) return;
        SairCodigo();
    };
    connect(spdFindVendedor, &QToolButton::clicked, this, [this] { ui::CallHandler([this] { Pesquisar(); }); });
    setTabOrder(edtCodVendedor, edtSenha);
    edtCodVendedor->setFocus();
}

TfrmDlgPedeSenhaVendedor::~TfrmDlgPedeSenhaVendedor() = default;

// Checks the box's text before reading it as a number, then looks the code up. For an unknown code
// the name is cleared before the exception is raised: if 12 was found earlier and 99 is not
// registered, the name of 12 must not stay beside 99.
void TfrmDlgPedeSenhaVendedor::SairCodigo() {
    edtCodVendedor->Conferir();
    auto v = regras_->Localizar(static_cast<std::int32_t>(edtCodVendedor->GetAsInteger()));
    if (!v) {
        edtNomeVendedor->clear();
        throw core::ERecNotFoundError("Registro não localizado");
    }
    edtNomeVendedor->setText(QString::fromStdString(v->nome));
}

void TfrmDlgPedeSenhaVendedor::OkClick() {
    // A code the box refuses is refused in words, never read as another
    // salesperson's code.
    edtCodVendedor->Conferir();
    auto r =
        regras_->Conferir(static_cast<std::int32_t>(edtCodVendedor->GetAsInteger()), edtSenha->text().toStdString());
    // Raising here skips SetModalResult, so the dialog stays open for another code.
    if (r == TSenhaVendedorRegras::Resultado::NaoCadastrado) {
        edtNomeVendedor->clear();
        throw core::EValidationError("Informe seu codigo de vendedor e tente novamente");
    }
    // Vendedor() is dereferenced without a test because NaoCadastrado has been ruled out above.
    // The name is refreshed on a wrong password too, so the box shows whose password was checked.
    edtNomeVendedor->setText(QString::fromStdString(regras_->Vendedor()->nome));
    if (r == TSenhaVendedorRegras::Resultado::Aceito) {
        SetModalResult(ui::mrOk);
        return;
    }
    SenhaNaoConfere();
    edtSenha->setFocus();
    edtSenha->selectAll();
}

void TfrmDlgPedeSenhaVendedor::Pesquisar() {
    int codigo = 0;
    std::string nome;
    // Leaving the search without a choice keeps both boxes as they were. After a choice no lookup
    // is made here; the code is checked later, on leaving the box or at Ok.
    if (!TfrmDlgPesquisaVendedor::Pesquisar(codigo, nome, 3)) return;
    edtCodVendedor->SetAsInteger(codigo);
    edtNomeVendedor->setText(QString::fromStdString(nome));
}

bool TfrmDlgPedeSenhaVendedor::FormKeyDown(QKeyEvent& key) {
    // The order counts: Enter in the password box first, then the base class's keys, and F3 last,
    // when nobody else has used the key.
    if (EnterNaSenha(key, edtSenha, *btnOk)) return true;
    if (TfrmDlgOkCancelHelpApp::FormKeyDown(key)) return true;
    if (key.key() == Qt::Key_F3 && edtCodVendedor->hasFocus()) {
        ui::CallHandler([this] { Pesquisar(); });
        return true;
    }
    return false;
}

bool TfrmDlgPedeSenhaVendedor::Executar(int& codigo, std::string& nome) {
    // CriarVendedores runs before the other overload starts, so when it raises, codigo and nome
    // still hold the caller's old values.
    return Executar(CriarVendedores(), codigo, nome);
}

bool TfrmDlgPedeSenhaVendedor::Executar(std::unique_ptr<IVendedoresSenha> vendedores, int& codigo, std::string& nome) {
    // Both results are reset before the dialog opens, so after Cancel the caller finds 0 and an
    // empty name, even if a code had been looked up in the window.
    codigo = 0;
    nome.clear();
    TfrmDlgPedeSenhaVendedor dlg(std::move(vendedores));
    if (ui::ExecDialog(dlg) != ui::mrOk || !dlg.Regras().Vendedor()) return false;
    // Code and name come from the rules object's salesperson, not from the boxes, so the two
    // belong to the same record.
    codigo = dlg.Regras().Vendedor()->codigo;
    nome = dlg.Regras().Vendedor()->nome;
    return true;
}

// ---- TfrmDlgAlteracaoSenhaVendedor

TfrmDlgAlteracaoSenhaVendedor::TfrmDlgAlteracaoSenhaVendedor(std::unique_ptr<IVendedoresSenha> vendedores,
                                                             QWidget* parent)
    : TfrmDlgOkCancelHelpApp(parent),
      vendedores_(std::move(vendedores)),
      regras_(std::make_unique<TSenhaVendedorRegras>(*vendedores_, "Alterar senha do vendedor")) {
    setObjectName("frmDlgAlteracaoSenhaVendedor");
    setWindowTitle("Alterar senha do vendedor");
    auto* g = new QGridLayout(pnlConteudo);
    g->addWidget(new QLabel("Vendedor", pnlConteudo), 0, 0);
    edtCodVendedor = new TqvEdit(pnlConteudo);
    edtCodVendedor->setObjectName("edtCodVendedor");
    edtCodVendedor->SetEditStyle(ui::esInteger);
    ui::LimitarCaixa(edtCodVendedor, vendedores_->ColunaCodigo());  // the salespeople's codes' digits
    // The box starts at 0 rather than blank, so reading it as an integer has a value from the
    // start.
    edtCodVendedor->SetText("0");
    g->addWidget(edtCodVendedor, 0, 1);
    spdFindVendedor = new QToolButton(pnlConteudo);
    spdFindVendedor->setObjectName("spdFindVendedor");
    spdFindVendedor->setFocusPolicy(Qt::NoFocus);
    spdFindVendedor->setIcon(IconeBusca());
    g->addWidget(spdFindVendedor, 0, 2);
    edtNomeVendedor = CaixaCinza(pnlConteudo, "edtNomeVendedor");
    g->addWidget(edtNomeVendedor, 0, 3);
    edtSenhaAnterior = CaixaSenha(pnlConteudo, "edtSenhaAnterior");
    edtNovaSenha = CaixaSenha(pnlConteudo, "edtNovaSenha", false);
    edtConfirmacao = CaixaSenha(pnlConteudo, "edtConfirmacao", false);
    g->addWidget(new QLabel("Senha anterior", pnlConteudo), 1, 0);
    g->addWidget(edtSenhaAnterior, 1, 1, 1, 3);
    g->addWidget(new QLabel("Nova senha", pnlConteudo), 2, 0);
    g->addWidget(edtNovaSenha, 2, 1, 1, 3);
    g->addWidget(new QLabel("Confirmação da Senha", pnlConteudo), 3, 0);
    g->addWidget(edtConfirmacao, 3, 1, 1, 3);
    g->setColumnStretch(3, 1);
    // The filter selects a password box's text when it gains the focus; see eventFilter.
    for (QLineEdit* e : {edtSenhaAnterior, edtNovaSenha, edtConfirmacao}) e->installEventFilter(this);
    btnOk->SetModalResult(ui::mrNone);
    btnOk->OnClick = [this](TqvButton&) { ui::CallHandler([this] { OkClick(); }); };
    edtCodVendedor->OnExit = [this](TqvCustomEdit&) { SairCodigo(); };
    connect(spdFindVendedor, &QToolButton::clicked, this, [this] { ui::CallHandler([this] { Pesquisar(); }); });
    setTabOrder(edtCodVendedor, edtSenhaAnterior);
    setTabOrder(edtSenhaAnterior, edtNovaSenha);
    setTabOrder(edtNovaSenha, edtConfirmacao);
    // Needs btnOk and the three password boxes to exist already. Until a code is found, the
    // passwords cannot be typed and Ok cannot be pressed.
    Habilitar(false);
    edtCodVendedor->setFocus();
}

TfrmDlgAlteracaoSenhaVendedor::~TfrmDlgAlteracaoSenhaVendedor() = default;

// Ok and the three password boxes are switched together, so a change can be confirmed just while
// the boxes can be filled in.
void TfrmDlgAlteracaoSenhaVendedor::Habilitar(bool habilitar) {
    btnOk->setEnabled(habilitar);
    for (QLineEdit* e : {edtSenhaAnterior, edtNovaSenha, edtConfirmacao}) e->setEnabled(habilitar);
}

// Unlike the dialog above, an unknown code raises nothing here: it locks the passwords and Ok and
// says so in the name box. A registered code unlocks them and shows the name. Conferir comes first
// so that a refused text is not read as a number.
void TfrmDlgAlteracaoSenhaVendedor::SairCodigo() {
    edtCodVendedor->Conferir();
    auto v = regras_->Localizar(static_cast<std::int32_t>(edtCodVendedor->GetAsInteger()));
    Habilitar(v.has_value());
    edtNomeVendedor->setText(v ? QString::fromStdString(v->nome) : QString("(NAO CADASTRADO)"));
}

bool TfrmDlgAlteracaoSenhaVendedor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        if (auto* e = qobject_cast<QLineEdit*>(watched)) e->selectAll();
    // The event is passed on, not swallowed, so the box still gets its focus.
    return TfrmDlgOkCancelHelpApp::eventFilter(watched, event);
}

void TfrmDlgAlteracaoSenhaVendedor::OkClick() {
    using A = TSenhaVendedorRegras::ResultadoAlteracao;
    edtCodVendedor->Conferir();
    // Alterar is given the code again and does the checks itself; this switch turns its answer
    // into a message and a place for the focus. Cases ending in rtl::Abort have no break and rely
    // on that call not returning; otherwise control would run into the next case.
    switch (regras_->Alterar(static_cast<std::int32_t>(edtCodVendedor->GetAsInteger()),
                             edtSenhaAnterior->text().toStdString(), edtNovaSenha->text().toStdString(),
                             edtConfirmacao->text().toStdString())) {
        case A::Alterada:
            SetModalResult(ui::mrOk);
            return;
        case A::NaoCadastrado:
            // Puts the window in the same state as SairCodigo does for an unknown code, without a
            // message box; the dialog stays open.
            Habilitar(false);
            edtNomeVendedor->setText("(NAO CADASTRADO)");
            return;
        case A::SenhaAnteriorNaoConfere:
            ui::ShowMessageBox("Senha anterior não confere. Tente novamente ou contate o administrador",
                               "Alteração de senha", ui::MsgIcon::Warning, ui::mbOk);
            edtSenhaAnterior->setFocus();
            rtl::Abort();
        case A::NovaSenhaVazia:
            ui::ShowMessageBox(kNovaSenhaVazia, "Alteração de senha", ui::MsgIcon::Warning, ui::mbOk);
            edtNovaSenha->setFocus();
            rtl::Abort();
        case A::NovaSenhaLonga:
            ui::ShowMessageBox(ui::kNovaSenhaLonga, "Alteração de senha", ui::MsgIcon::Warning, ui::mbOk);
            edtNovaSenha->setFocus();
            rtl::Abort();
        case A::ConfirmacaoNaoConfere:
            ui::ShowMessageBox(
                "Nova senha e a confirmação não conferem. Verifique se a tecla CAPSLOCK está ativada por "
                "engano e tente novamente",
                "Alteração de senha", ui::MsgIcon::Warning, ui::mbOk);
            // The focus goes to the new password and not to the confirmation, since either of the
            // two may hold the typing mistake.
            edtNovaSenha->setFocus();
            rtl::Abort();
    }
}

void TfrmDlgAlteracaoSenhaVendedor::Pesquisar() {
    std::shared_ptr<core::IBundle> r;
    if (!TfrmDlgPesquisaVendedor::PesquisarDados(r, 1)) return;
    edtCodVendedor->SetAsInteger(r->GetInteger("codigo"));
    edtNomeVendedor->setText(QString::fromStdString(r->GetString("nome")));
    // Runs the same lookup as leaving the code box. Without it the chosen code would be shown
    // while the password boxes and Ok stayed locked from the constructor.
    SairCodigo();
}

bool TfrmDlgAlteracaoSenhaVendedor::FormKeyDown(QKeyEvent& key) {
    if (TfrmDlgOkCancelHelpApp::FormKeyDown(key)) return true;
    // Just a bare F3 opens the search, so combinations such as Alt+F3 go unhandled here, as does
    // F3 pressed outside the code box.
    if (key.key() == Qt::Key_F3 && key.modifiers() == Qt::NoModifier && edtCodVendedor->hasFocus()) {
        ui::CallHandler([this] { Pesquisar(); });
        return true;
    }
    return false;
}

bool TfrmDlgAlteracaoSenhaVendedor::Executar() { return Executar(CriarVendedores()); }

bool TfrmDlgAlteracaoSenhaVendedor::Executar(std::unique_ptr<IVendedoresSenha> vendedores) {
    TfrmDlgAlteracaoSenhaVendedor dlg(std::move(vendedores));
    // True means that Alterar reported the password as changed, since OkClick sets mrOk in that
    // case alone. The salespeople object was moved into the dialog and ends with it.
    return ui::ExecDialog(dlg) == ui::mrOk;
}

}  // namespace forms
