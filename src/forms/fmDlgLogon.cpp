// TfrmDlgLogon: the operator's logon dialog.
#include "brevanto/dm1.h"
#include "brevanto/dmConnection.h"
#include "brevanto/dmEmpresas.h"
#include "brevanto/dmUsuarios.h"
#include "brevanto/uConfig.h"
#include "brevanto/uVersaoBD.h"
#include "db/Firebird.h"

#include "fmDlgLogon.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "CampoSenha.h"
#include "CustomEdit.h"
#include "brevanto/uPersonalizacao.h"
#include "fmDlgAlterarSenha.h"
#include "fmDlgAutorizacao.h"
#include "fmDlgCustomAutorizacao.h"
#include "fmDlgEscolhaCliente.h"
#include "fmDlgPesquisaUsuario.h"
#include "net/NetErrors.h"
#include "ov_api/uArquivos.h"
#include "ov_api/uEmail.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "qvButton.h"
#include "qvCtrls.h"
#include "qvIconeBusca.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "ui/CaixaSenha.h"
#include "ui/DialogService.h"
#include "ui/LimiteCaixa.h"
#include "ui/StatusWindow.h"
#include "ui/dmImageLists.h"

namespace forms {

namespace {

// One text for a plain wrong password and for the last one allowed; only the log and the closing
// of the dialog tell them apart.
const char* const kSenhaInvalida =
    "Senha inválida. Por favor, verifique se a tecla CAPS LOCK não está ativada por engano e tente novamente";

// Stamps the logged user and company on this run's mon_attachments row.
void CarimbarMonAttachments(const TUsuarioEncontrado& u) {
    // Without a connection there is no row to stamp and the logon goes on. Without a companies
    // object the company is passed as an empty string.
    if (!brevanto::Connection) return;
    brevanto::CarimbarUsuarioNaExecucao(
        *brevanto::Connection, u.nome, u.codigo,
        brevanto::Empresas ? rtl::VarToStr(brevanto::Empresas->GetCodigo()) : std::string());
}

}  // namespace

// The lambdas look at the process-wide objects when they are called, not when this function runs,
// so an object created or replaced in between is the one used. Those that read Config answer 0
// when it is absent, and the setter then does nothing.
TAmbienteLogon TfrmDlgLogon::AmbientePadrao() {
    TAmbienteLogon a;
    a.versaoMaior = [] { return int(brevanto::VersaoPrograma().Major); };
    a.codCliente = [] { return brevanto::Config ? brevanto::Config->CodCliente() : 0; };
    a.setCodCliente = [](int n) {
        if (brevanto::Config) brevanto::Config->SetCodCliente(n);
    };
    a.temaSistema = [] { return brevanto::Config ? brevanto::Config->TemaSistema() : 0; };
    // Moves the shared users object to the operator first, then logs the success and stamps the
    // run. It is called by OkClick once the password has been accepted.
    a.efetuarLogon = [](const TUsuarioEncontrado& u) {
        if (brevanto::Usuarios) brevanto::Usuarios->Localizar(rtl::Variant(u.codigo));
        core::GetLogger()->Info(rtl::Format("Sucesso de logon: usuário %.3d-%s", u.codigo, u.nome));
        CarimbarMonAttachments(u);
    };
    // Reads the account afresh on each call. enviarSenha below reads it again, as the settings may
    // change while the user is answering the question between the two.
    a.envioSeguro = [] {
        core::TSMTPData conta;
        brevanto::TConfig::ObterDadosSMTP(0, conta);
        // TLS asked for, or a login that makes the sender ask for it: then
        // the mail goes encrypted or not at all.
        return core::ModoTlsEmail(conta) != net::TSmtpTls::None;
    };
    a.enviarSenha = [](const TUsuarioEncontrado& u, const std::string& senha, rtl::TDateTime validade) {
        core::TSMTPData conta;
        brevanto::TConfig::ObterDadosSMTP(0, conta);
        // Never in clear, whatever the account says by the time it is read again.
        if (core::ModoTlsEmail(conta) == net::TSmtpTls::None) throw core::EValidationError(MsgEmailSemConexaoSegura);
        // The logon tells the clerk what the server answered.
        core::EnviarEmail(conta, u.email, "Solicitação de lembrete de senha",
                          CorpoEmailSenhaProvisoria(senha, validade), nullptr, false);
    };
    a.autorizar = [](const std::string& chave, int& codigo, std::string& nome) {
        return TfrmDlgAutorizacao::Autorizar(chave, codigo, nome, "Alterar a personalização de clientes");
    };
    a.usuarios = [] { return TfrmDlgCustomAutorizacao::UsuariosPadrao(); };
    return a;
}

TfrmDlgLogon::TfrmDlgLogon(QWidget* parent) : TfrmDlgLogon(AmbientePadrao(), parent) {}

// Builds the whole dialog in code. The order at the top matters: usuarios_ must exist before
// regras_, which is built on it, and before the code box, whose limits come from it. The handlers
// are attached after the widgets they use have been created.
TfrmDlgLogon::TfrmDlgLogon(TAmbienteLogon ambiente, QWidget* parent)
    : TfrmDlgOkCancelHelp(parent), ambiente_(std::move(ambiente)) {
    core::GetLogger()->Debug("Inicializando tela de login...");
    setObjectName("frmDlgLogon");
    setWindowTitle("Acesso ao Sistema");
    setWindowFlag(Qt::FramelessWindowHint, true);
    setFixedSize(380, 498);
    QFont f = font();
    f.setBold(true);
    setFont(f);
    // The users factory is the one member of the surroundings that the dialog cannot do without;
    // the other functions are tested where they are used and may be empty.
    if (!ambiente_.usuarios) throw rtl::Exception("A conexão com o banco de dados foi encerrada");
    usuarios_ = ambiente_.usuarios();
    // regras_ is built on the object that usuarios_ owns. Being declared after it in the class,
    // regras_ is destroyed first; keep that order of the members.
    regras_ = std::make_unique<TLogonRegras>(*usuarios_, ambiente_.tentativas);

    mggTitulo = new TqvGradient(this);
    mggTitulo->SetOrientation(goVertical);
    mggTitulo->SetColorA(QColor(43, 57, 53));
    mggTitulo->SetColorB(QColor(34, 45, 36));
    mggTitulo->setFixedHeight(46);
    auto* tl = new QVBoxLayout(mggTitulo);
    lblTituloLogon = new QLabel("Seja Bem Vindo ao Brevanto", mggTitulo);
    QFont tf("Tahoma");
    tf.setPixelSize(20);
    lblTituloLogon->setFont(tf);
    lblTituloLogon->setStyleSheet("QLabel { color: rgb(242, 242, 242); }");
    lblTituloLogon->setAlignment(Qt::AlignCenter);
    tl->addWidget(lblTituloLogon);
    // Index 0 puts the title band above whatever the base dialog has already placed in its layout.
    layoutPrincipal->insertWidget(0, mggTitulo);

    auto* layout = new QVBoxLayout(pnlConteudo);
    pnlFotoUsuario = new QWidget(pnlConteudo);
    pnlFotoUsuario->setFixedSize(150, 150);
    imgFotoUsuario = new QLabel(pnlFotoUsuario);
    imgFotoUsuario->setGeometry(0, 0, 150, 150);
    imgFotoUsuario->setScaledContents(true);
    layout->addWidget(pnlFotoUsuario, 0, Qt::AlignHCenter);

    auto* g = new QGridLayout();
    g->addWidget(new QLabel("Operador:", pnlConteudo), 0, 0);
    edtCodigo = new TqvEdit(pnlConteudo);
    edtCodigo->setObjectName("edtCodigo");
    edtCodigo->SetEditStyle(ui::esInteger);
    edtCodigo->setToolTip("Código do usuário");
    edtCodigo->SetText("1");
    // A code box: digits only, no more than the users' codes have, refused
    // in words that never repeat what was typed (a password typed by slip).
    ui::CaixaCodigo(edtCodigo, ColunaCodigoOperador(*usuarios_), "usuário");
    g->addWidget(edtCodigo, 0, 1);
    spdFindUsuario = new QToolButton(pnlConteudo);
    spdFindUsuario->setObjectName("spdFindUsuario");
    spdFindUsuario->setToolTip(QString::fromUtf8("Clique aqui para pesquisar os Usuários."));
    // Without focus of its own, the button leaves the cursor in the code box when clicked, so the
    // click does not set off that box's exit lookup.
    spdFindUsuario->setFocusPolicy(Qt::NoFocus);
    spdFindUsuario->setIcon(IconeBusca());
    g->addWidget(spdFindUsuario, 0, 2);
    edtNomeUsuario = new QLineEdit(pnlConteudo);
    edtNomeUsuario->setObjectName("edtNomeUsuario");
    edtNomeUsuario->setReadOnly(true);
    edtNomeUsuario->setFocusPolicy(Qt::NoFocus);
    edtNomeUsuario->setStyleSheet("QLineEdit { background-color: rgb(224, 224, 224); }");
    g->addWidget(edtNomeUsuario, 1, 0, 1, 3);
    g->addWidget(new QLabel("Senha:", pnlConteudo), 2, 0);
    edtSenha = new QLineEdit(pnlConteudo);
    edtSenha->setObjectName("edtSenha");
    edtSenha->setToolTip("Senha do usuário");
    ui::LimitarCaixaSenha(*edtSenha);
    g->addWidget(edtSenha, 2, 1, 1, 2);
    layout->addLayout(g);
    auto* links = new QHBoxLayout();
    hypAlterarSenha = new TqvHyperLabel("Alterar senha", pnlConteudo);
    hypAlterarSenha->setObjectName("hypAlterarSenha");
    hypEsqueciSenha = new TqvHyperLabel("Esqueci minha senha", pnlConteudo);
    hypEsqueciSenha->setObjectName("hypEsqueciSenha");
    links->addWidget(hypAlterarSenha);
    links->addStretch(1);
    links->addWidget(hypEsqueciSenha);
    layout->addLayout(links);
    auto* suporte = new QWidget(pnlConteudo);
    auto* sl = new QVBoxLayout(suporte);
    lblNomeAplicativo = new QLabel(suporte);
    lblNomeAplicativo->setObjectName("lblNomeAplicativo");
    sl->addWidget(lblNomeAplicativo);
    auto* contato = new QLabel("Suporte: segunda a sexta, das 8h às 18h\nsuporte@brevanto.com.br", suporte);
    contato->setAlignment(Qt::AlignCenter);
    sl->addWidget(contato);
    layout->addWidget(suporte);

    btnAjuda->hide();
    // Keeps the button from closing the dialog by itself. OkClick sets the result, and does so
    // only for an accepted logon or when the tries run out; in the other cases the dialog stays
    // open.
    btnOk->SetModalResult(ui::mrNone);
    btnOk->OnClick = [this](TqvButton&) { ui::CallHandler([this] { OkClick(); }); };
    // Going to Cancel skips the lookup, so a person who is giving up is not stopped by a message
    // about an unknown or inactive code.
    edtCodigo->OnExit = [this](TqvCustomEdit&) {
        if (QApplication::focusWidget() == btnCancela) return;
        ui::CallHandler([this] { SairCodigo(); });
    };
    connect(spdFindUsuario, &QToolButton::clicked, this, [this] { ui::CallHandler([this] { PesquisarUsuario(); }); });
    hypAlterarSenha->OnClick = [this](TqvCustomLabel&) { ui::CallHandler([this] { AlterarSenha(); }); };
    hypEsqueciSenha->OnClick = [this](TqvCustomLabel&) { ui::CallHandler([this] { EsqueciSenha(); }); };
    // The password box is a plain QLineEdit without exit and enter hooks, so its focus changes are
    // caught in eventFilter.
    edtSenha->installEventFilter(this);
    setTabOrder(edtCodigo, edtSenha);

    // Puts the password box in its unfocused state from the start, since no FocusOut has happened
    // yet to do it.
    SenhaSair();
    // The links show from major version 8 on, or in an older version when the customer's
    // personalization grants them. With version 7, for example, the customer code alone decides.
    const bool links8 = (ambiente_.versaoMaior && ambiente_.versaoMaior() >= 8) ||
                        (ambiente_.codCliente && brevanto::personalizacao::LinksDeSenhaNoLogon(ambiente_.codCliente()));
    hypAlterarSenha->setVisible(links8);
    hypEsqueciSenha->setVisible(links8);
    // The links act on the user last looked up, and there is none yet; SairCodigo enables them
    // once it finds one.
    HabilitarLinks(false);
    core::GetLogger()->Debug("Tela de login inicializada com sucesso");
    MostrarFoto({});
    edtCodigo->setFocus();
}

TfrmDlgLogon::~TfrmDlgLogon() = default;

// Grey is set by style sheet along with the disabled state; the empty sheet gives the label its
// normal look back.
void TfrmDlgLogon::HabilitarLinks(bool habilitar) {
    for (TqvHyperLabel* l : {hypAlterarSenha, hypEsqueciSenha}) {
        l->setEnabled(habilitar);
        if (!habilitar)
            l->setStyleSheet("QLabel { color: gray; }");
        else
            l->setStyleSheet("");
    }
}

// The parts that depend on the theme and the version are set each time the dialog is shown. Theme
// 1 changes the product name and hides the title band.
void TfrmDlgLogon::showEvent(QShowEvent* event) {
    TfrmDlgOkCancelHelp::showEvent(event);
    // Cuts the 150 by 150 photo panel to a circle 147 pixels wide that starts 3 pixels in from the
    // left and top.
    pnlFotoUsuario->setMask(QRegion(3, 3, 147, 147, QRegion::Ellipse));
    const std::string versao = brevanto::VersaoProgramaTexto();
    const bool tema1 = ambiente_.temaSistema && ambiente_.temaSistema() == 1;
    lblNomeAplicativo->setText(QString::fromStdString(rtl::Format(tema1 ? "Brevanto AUTO %s" : "Brevanto %s", versao)));
    mggTitulo->setVisible(!tema1);
    lblTituloLogon->setVisible(!tema1);
}

void TfrmDlgLogon::SenhaEntrar() { CampoSenhaEntrar(*edtSenha, *btnOk); }

void TfrmDlgLogon::SenhaSair() { CampoSenhaSair(*edtSenha, *btnOk); }

// Only watches the focus of the password box: the event still goes on to the base class, so the
// box handles it as usual.
bool TfrmDlgLogon::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtSenha && event->type() == QEvent::FocusIn) SenhaEntrar();
    if (watched == edtSenha && event->type() == QEvent::FocusOut) SenhaSair();
    return TfrmDlgOkCancelHelp::eventFilter(watched, event);
}

// Shows the user's picture, or the stock one when the bytes are empty or cannot be decoded as an
// image. With no stock image either, the label is cleared so that the previous user's photo does
// not stay on screen.
void TfrmDlgLogon::MostrarFoto(const std::string& bytes) {
    QPixmap foto;
    if (!bytes.empty() && foto.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), uint(bytes.size()))) {
        imgFotoUsuario->setPixmap(foto);
        return;
    }
    QImage padrao;
    if (ui::ImageLists() && ui::ImageLists()->imgSemFotoUsuario.GetBitmap(0, padrao))
        imgFotoUsuario->setPixmap(QPixmap::fromImage(padrao));
    else
        imgFotoUsuario->clear();
}

// Shared by SairCodigo and OkClick. The photo and name of an earlier user are removed before the
// message appears, so they are not seen beside a code that has no user.
void TfrmDlgLogon::MostrarNaoCadastrado() {
    MostrarFoto({});
    edtNomeUsuario->clear();
    edtCodigo->setFocus();
    core::GetLogger()->Info("Aviso: Usuario não cadastrado");
    ui::ShowMessageBox("Usuario não cadastrado", "Aviso", ui::MsgIcon::Information, ui::mbOk);
}

// Runs when the code box loses focus. It looks the code up through regras_, which keeps the user
// that the two links work with later, and then updates the links, photo and name.
void TfrmDlgLogon::SairCodigo() {
    // Comes before the number is read, so that text the box refuses is not turned into a code.
    ui::ConferirCodigo(edtCodigo);
    auto u = regras_->SairCodigo(static_cast<std::int32_t>(edtCodigo->GetAsInteger()));
    // An inactive user enables the links as well; AlterarSenha and EsqueciSenha make their own
    // check and refuse him.
    HabilitarLinks(u.has_value());
    if (!u) {
        MostrarNaoCadastrado();
        return;
    }
    MostrarFoto(usuarios_->Foto(u->codigo));
    edtNomeUsuario->setText(QString::fromStdString(u->nome));
    // The photo and name are already shown at this point. The focus goes back before the throw
    // because nothing after it runs.
    if (u->inativo) {
        edtCodigo->setFocus();
        throw core::ESecurityError("Acesso negado");
    }
    edtSenha->setFocus();
}

// Checks code and password together and acts on the verdict. It does not rely on SairCodigo having
// run: the code is read again from the box and handed to regras_ with the password.
void TfrmDlgLogon::OkClick() {
    // Text counts as a password only while the box is in Password mode. In any other mode an empty
    // password is checked instead of whatever the box displays.
    const std::string senha = edtSenha->echoMode() == QLineEdit::Password ? edtSenha->text().toStdString() : "";
    // A code the box refuses (letters, more digits than a code has) is
    // refused in words, never read as another user's code.
    ui::ConferirCodigo(edtCodigo);
    auto r = regras_->ConfirmarOk(static_cast<std::int32_t>(edtCodigo->GetAsInteger()), senha);
    switch (r) {
        case TLogonRegras::Resultado::NaoCadastrado:
            MostrarNaoCadastrado();
            return;
        case TLogonRegras::Resultado::Inativo:
            edtCodigo->setFocus();
            throw core::ESecurityError("Acesso negado");
        // Both verdicts give the same message and select the text, ready to be typed over. Only
        // the exhausted tries go on to close the dialog, with mrCancel, which makes Executar
        // return false.
        case TLogonRegras::Resultado::SenhaInvalida:
        case TLogonRegras::Resultado::TentativasEsgotadas:
            ui::ShowMessageBox(kSenhaInvalida, "Aviso", ui::MsgIcon::Warning, ui::mbOk);
            edtSenha->setFocus();
            edtSenha->selectAll();
            if (r == TLogonRegras::Resultado::TentativasEsgotadas) {
                core::GetLogger()->Warn("Falha de logon: Número de tentativas esgotadas");
                SetModalResult(ui::mrCancel);
            } else {
                core::GetLogger()->Info("Falha de logon: Senha inválida");
            }
            return;
        case TLogonRegras::Resultado::Aceito: {
            // The user comes from regras_, that is, the one whose password was checked, and is
            // copied so that the steps below work on one fixed record.
            const TUsuarioEncontrado u = *regras_->Usuario();
            edtNomeUsuario->setText(QString::fromStdString(u.nome));
            core::GetLogger()->Debug(rtl::Format("Efetuando logon do usuario %s...", std::to_string(u.codigo)));
            // Done before mrOk is set: if it throws, the dialog has no Ok result and the logon is
            // not reported as done.
            if (ambiente_.efetuarLogon) ambiente_.efetuarLogon(u);
            SetModalResult(ui::mrOk);
            return;
        }
    }
}

// Fills in the code and name from the search and does no more. The chosen code still has to pass
// through SairCodigo or OkClick, which look it up in regras_. A cancelled search leaves both boxes
// as they were.
void TfrmDlgLogon::PesquisarUsuario() {
    std::shared_ptr<core::IBundle> r;
    if (!TfrmDlgPesquisaUsuario::Pesquisar(r, 4)) return;
    edtCodigo->SetAsInteger(r->GetInteger("codigo"));
    edtNomeUsuario->setText(QString::fromStdString(r->GetString("nome")));
}

// Works on the user held by regras_, not on the text now in the code box. Without one it does
// nothing.
void TfrmDlgLogon::AlterarSenha() {
    auto u = regras_->Usuario();
    if (!u) return;
    if (u->inativo) throw core::ESecurityError("Acesso negado");
    // The copy ties the check of the old password and the saving of the new one to the same user.
    const TUsuarioEncontrado usuario = *u;
    std::string nova;
    // The old password is checked as the logon's: counted, logged and slowed.
    if (!TfrmDlgAlterarSenha::Executar(
            true,
            [this, usuario](const std::string& anterior) { return regras_->ConferirSenhaAnterior(usuario, anterior); },
            nova))
        return;
    // Reached only when the password dialog was confirmed; a cancelled one has returned above with
    // nothing stored.
    usuarios_->GravarSenha(usuario.codigo, nova);
}

// The checks that change nothing come first: user, inactive, address, secure account, then the
// user's consent. Only after that is the request counted, the password stored and the mail sent,
// so backing out at the question leaves no trace in the counts or the stored passwords.
void TfrmDlgLogon::EsqueciSenha() {
    auto u = regras_->Usuario();
    if (!u) return;
    if (u->inativo) throw core::ESecurityError("Acesso negado");
    // Tested before the mail account, so a user without an address is told about that and not
    // about the server's settings.
    if (u->email.empty()) {
        ui::ShowMessageBox(
            "Desculpe, você não tem um email cadastrado. Dirija-se ao Administrador e solicite a alteração de senha",
            "Esqueci a minha senha", ui::MsgIcon::Information, ui::mbOk);
        return;
    }
    // A password is never mailed in clear.
    if (!ambiente_.envioSeguro || !ambiente_.envioSeguro()) throw core::EValidationError(MsgEmailSemConexaoSegura);
    if (ui::ShowMessageBox("A senha será enviada para o email cadastrado. Caso continue tendo problemas, dirija-se ao "
                           "Administrador e solicite a alteração de senha",
                           "Esqueci a minha senha", ui::MsgIcon::Information, ui::mbOkCancel) != ui::mrOk)
        return;
    // The request stands in for a password: counted, logged and slowed as a
    // wrong one for that user before anything is sent.
    const TUsuarioEncontrado usuario = *u;
    regras_->PedirSenhaProvisoria(usuario);
    // A new temporary password, stored (as its hash, pending beside the
    // user's own password, which keeps working) before it is mailed: a mail
    // the server takes always has its password stored. Beyond the requests'
    // limit it is refused here, and nothing goes.
    const std::string temporaria = GerarSenhaTemporaria();
    // The same deadline goes into the mail and into the box shown afterwards, so the two cannot
    // disagree.
    const rtl::TDateTime validade = usuarios_->GravarSenhaProvisoria(usuario.codigo, temporaria);
    try {
        // Tested inside the try because the password is already stored: a missing sender then goes
        // through the same discard as a failed send.
        if (!ambiente_.enviarSenha) throw core::EValidationError("Servidor de e-mail (SMTP) não configurado");
        // The clerk sees that the program waits on the mail server, and the
        // question is gone from the screen before the send blocks.
        ui::TEsperaStatus enviando("Aguarde. Enviando e-mail...");
        // The waiting window belongs to this block, so it is gone before any of the handlers or
        // the final message puts up its box.
        ambiente_.enviarSenha(usuario, temporaria, validade);
    } catch (const net::ESmtpUnconfirmed&) {
        // The whole mail went and its answer never came: it may arrive, and
        // the password it carries opens the logon then.
        core::GetLogger()->Warn(rtl::Format(
            "Senha provisória enviada por email ao usuário %.3d sem confirmação do servidor", usuario.codigo));
        ui::ShowMessageBox(MensagemSenhaProvisoriaIncerta(validade), "Esqueci a minha senha", ui::MsgIcon::Warning,
                           ui::mbOk);
        return;
    } catch (...) {
        // Refused or never sent: nobody holds that password, and none stays usable.
        try {
            // Has a try of its own so that a failure to discard is logged and does not replace the
            // sending error, which is the one the user needs to see.
            usuarios_->DescartarSenhaProvisoria(usuario.codigo, temporaria);
        } catch (const std::exception& e) {
            core::GetLogger()->Error(
                rtl::Format("Falha ao descartar a senha provisória do usuário %.3d: %s", usuario.codigo, e.what()));
        }
        // Rethrows the error of the send: the inner handler has ended, so that is again the
        // current exception.
        throw;
    }
    // Reached only when the send returned without an exception; the unconfirmed case has returned
    // and the failed one has thrown.
    core::GetLogger()->Info(rtl::Format("Senha provisória enviada por email ao usuário %.3d", usuario.codigo));
    ui::ShowMessageBox(MensagemSenhaProvisoriaEnviada(validade), "Enviar email", ui::MsgIcon::Information, ui::mbOk);
}

// Changes the customer code that the personalization goes by. It first needs an authorisation, and
// with no authorising function set it is refused outright. Cancelling either dialog leaves the
// code as it was.
void TfrmDlgLogon::PalavraOculta() {
    int codigo = 0;
    std::string nome;
    if (!ambiente_.autorizar || !ambiente_.autorizar(TLogonRegras::PermissaoPersonalizacao, codigo, nome)) return;
    // indice goes into the choice as the present code and comes out as the new one, so the old
    // value is kept apart for the log line.
    int indice = ambiente_.codCliente ? ambiente_.codCliente() : 0;
    const int anterior = indice;
    if (!TfrmDlgEscolhaCliente::Escolher(indice)) return;
    if (ambiente_.setCodCliente) ambiente_.setCodCliente(indice);
    core::GetLogger()->Warn(rtl::Format("Personalização de clientes alterada de %d para %d, autorizado por %.3d-%s",
                                        anterior, indice, codigo, nome));
}

void TfrmDlgLogon::keyPressEvent(QKeyEvent* event) { TfrmDlgOkCancelHelp::keyPressEvent(event); }

// The hidden word is fed first, before the base class or the F3 shortcut can use up the key. Keys
// that do not complete it carry on as normal, so typing in the boxes is not disturbed.
bool TfrmDlgLogon::FormKeyDown(QKeyEvent& key) {
    // The hidden word: every key the form sees feeds the buffer.
    if (key.key() == Qt::Key_Escape) {
        // Escape carries no character for the word, so it is passed as 0 with the flag set. It is
        // not consumed here and goes on to the base class below.
        regras_->TeclaOculta(0, true);
    } else if (key.text().size() == 1) {
        // Keys without text, such as the arrows or F3, do not get here. A character outside
        // Latin-1 becomes 0.
        char c = key.text().at(0).toLatin1();
        if (regras_->TeclaOculta(c)) {
            // The key that completes the word is consumed by the return below, so it does not
            // reach the focused box.
            ui::CallHandler([this] { PalavraOculta(); });
            return true;
        }
    }
    if (TfrmDlgOkCancelHelp::FormKeyDown(key)) return true;
    // Only a bare F3 with the cursor in the code box opens the search; with a modifier or in
    // another box the key is left alone.
    if (key.key() == Qt::Key_F3 && key.modifiers() == Qt::NoModifier && edtCodigo->hasFocus()) {
        ui::CallHandler([this] { PesquisarUsuario(); });
        return true;
    }
    return false;
}

// The window has no frame and so no title bar to drag by; this and mouseMoveEvent let it be moved
// by its own surface.
void TfrmDlgLogon::mousePressEvent(QMouseEvent* event) {
    // Keeps the distance from the window's corner to the cursor. With the window at (100, 100) and
    // a press at (150, 120) it is (50, 20); moving the cursor to (200, 150) then puts the window
    // at (150, 130).
    arrasto_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    TfrmDlgOkCancelHelp::mousePressEvent(event);
}

void TfrmDlgLogon::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - arrasto_);
    TfrmDlgOkCancelHelp::mouseMoveEvent(event);
}

bool TfrmDlgLogon::Executar() { return Executar(AmbientePadrao()); }

// The dialog lives only for this call and owns its users object and rules, so both end with it.
// What lasts of the logon is what efetuarLogon did before Ok was set.
bool TfrmDlgLogon::Executar(TAmbienteLogon ambiente) {
    TfrmDlgLogon dlg(std::move(ambiente));
    // Ok alone is not enough: there must also be a user in the rules, which the next line
    // dereferences.
    if (ui::ExecDialog(dlg) != ui::mrOk || !dlg.Regras().Usuario()) return false;
    const TUsuarioEncontrado u = *dlg.Regras().Usuario();
    core::GetLogger()->Debug(rtl::Format("Carregando informações do usuário %.3d", u.codigo));
    core::GetLogger()->Debug(rtl::Format("Informações do usuário carregadas com sucesso: %.3d-%s", u.codigo, u.nome));
    return true;
}

}  // namespace forms
