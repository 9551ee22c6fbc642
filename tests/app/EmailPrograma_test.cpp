// E-mail through the real program on a demo database, against fake mail
// servers on 127.0.0.1: "Esqueci minha senha" on the logon with the company's
// account that asks for a login and has no encryption (the login goes only
// over verified TLS, the clerk is told in a box that a new password was sent),
// "Esqueci minha senha" locking no one out (the stored password keeps working
// until the mailed one is used; each request counted, slowed and logged),
// and "Esqueci minha senha" and an order's document sent from the DAV list to
// a slow server (the status window is on the screen while the program waits
// for the server).
#include "JanelasProgramaBase.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>

#include "brevanto/uSenhas.h"
#include "forms/fmDlgLogon.h"
#include "forms/fmDlgStatus.h"
#include "forms/qvCtrls.h"
#include "ov_api/uEmail.h"
#include "roderad/documentos/fmDlgEnviarEmail.h"
#include "roderad/principal/fmListaRoderad.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "support/net/FakeSmtpServer.h"
#include "support/net/TestTls.h"
#include "support/ui/Controle.h"
#include "ui/QtDialogService.h"

namespace janelas_teste {
namespace {

using testsupport::FakeSmtpOptions;
using testsupport::FakeSmtpServer;
using testsupport::FakeSmtpSession;
using testsupport::FakeSmtpTls;

const char* const kPerguntaSenha =
    "A senha será enviada para o email cadastrado. Caso continue tendo problemas, dirija-se ao Administrador e "
    "solicite a alteração de senha";
// The start of the box after the server took a temporary password's mail.
const char* const kSenhaEnviada =
    "Email enviado com sucesso. Uma senha provisória foi enviada para o email cadastrado. Ela vale para entrar uma "
    "única vez, até ";

// Whether a login (AUTH) went before the connection was encrypted.
bool LoginEmClaro(const FakeSmtpSession& s) {
    const bool autenticou = std::find(s.Verbs.begin(), s.Verbs.end(), "AUTH") != s.Verbs.end();
    return autenticou && !s.TlsAtAuth;
}
bool Autenticou(const FakeSmtpSession& s) { return std::find(s.Verbs.begin(), s.Verbs.end(), "AUTH") != s.Verbs.end(); }

// The temporary password a forgotten-password mail carries (letters and digits
// after "A senha solicitada é: ", the é quoted-printable in the HTML part).
std::string SenhaDoEmail(const std::string& mensagem) {
    const std::string marca = "A senha solicitada =C3=A9: ";
    const std::size_t p = mensagem.find(marca);
    if (p == std::string::npos) return {};
    std::string senha;
    for (std::size_t i = p + marca.size(); i < mensagem.size() && std::isalnum(static_cast<unsigned char>(mensagem[i]));
         ++i)
        senha += mensagem[i];
    return senha;
}

// What the screen showed of the status window: whether it was painted while
// exposed (mapped on the screen) with its message, and whether it was hidden
// since. Filled on the user-interface thread, read from the fake server's.
class TTelaStatus : public QObject {
public:
    std::atomic<bool> pintada{false};
    std::atomic<bool> oculta{false};
    std::mutex trava;
    std::string mensagem;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        auto* janela = qobject_cast<forms::TfrmDlgStatus*>(objeto);
        if (!janela) return false;
        if (evento->type() == QEvent::Paint && janela->windowHandle() && janela->windowHandle()->isExposed()) {
            std::lock_guard<std::mutex> g(trava);
            mensagem = janela->Label1->text().toStdString();
            pintada = true;
        } else if (evento->type() == QEvent::Hide) {
            oculta = true;
        }
        return false;
    }
};

// The answer box of one caption shown as the program shows it (the Qt
// service's own box), every other prompt going to the script. When the box
// comes it notes what the screen holds: whether the box is the active window
// (the one the keys go to) and whether a status window is still on the
// screen; then Enter, pressed blind as the clerk would, must close it.
class TCaixaReal final : public ui::IDialogService {
public:
    TCaixaReal(std::shared_ptr<ui::IDialogService> roteiro, std::string titulo)
        : roteiro_(std::move(roteiro)), titulo_(std::move(titulo)) {}

    std::vector<std::string> textos;
    bool caixaAtiva = false;
    bool statusNaTela = false;
    int resposta = -1;

    int ShowMessageBox(const ui::MessageBoxRequest& r) override {
        if (r.caption != titulo_) return roteiro_->ShowMessageBox(r);
        textos.push_back(r.text);
        tentativas_ = 0;
        QTimer::singleShot(20, [this] { Observar(); });
        resposta = qt_.ShowMessageBox(r);
        return resposta;
    }
    ui::PasswordAnswer PromptPassword(const ui::PasswordRequest& r) override { return roteiro_->PromptPassword(r); }
    int ExecDialog(QDialog& d) override { return roteiro_->ExecDialog(d); }

private:
    void Observar() {
        auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The box may take a moment to become active; past a second it is not.
        if ((!caixa || QApplication::activeWindow() != caixa) && ++tentativas_ < 50) {
            QTimer::singleShot(20, [this] { Observar(); });
            return;
        }
        caixaAtiva = caixa && QApplication::activeWindow() == caixa;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<forms::TfrmDlgStatus*>(w) && w->isVisible()) statusNaTela = true;
        if (QWidget* alvo = QApplication::activeWindow()) QTest::keyClick(alvo, Qt::Key_Return);
        // A box the keys did not reach is closed here, so the test goes on.
        QTimer::singleShot(200, [] {
            if (auto* c = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) c->reject();
        });
    }
    std::shared_ptr<ui::IDialogService> roteiro_;
    std::string titulo_;
    ui::QtDialogService qt_;
    int tentativas_ = 0;
};

class EmailProgramaTest : public ProgramaJanelasTest {
protected:
    void SetUp() override {
        anterior_ = core::GetEmailEnvironment();
        core::TEmailEnvironment e = anterior_;
        e.InternetConnected = [] { return true; };
        e.CaFile = testsupport::TestAuthority().CaFile;
        e.ConnectTimeoutMs = 5000;
        e.ResponseTimeoutMs = 10000;
        core::SetEmailEnvironment(e);
        // Each test's requests of temporary passwords are its own.
        Executar("delete from senhas_pedidos");
    }
    void TearDown() override {
        core::SetEmailEnvironment(anterior_);
        ProgramaJanelasTest::TearDown();
    }
    // The company's general account on the fake server's port (with
    // encryption: STARTTLS).
    static void ContaGeral(int porta, bool autenticacao, bool criptografia = false) {
        Executar(
            "update tabparam set smtpserver_geral = '127.0.0.1', smtpserverport_geral = :porta, "
            "requer_autenticacao_geral = :aut, tipocriptografia_geral = :c, usuarioemail_geral = 'loja', "
            "senhaemail_geral = 'segredo' where acodempresa = '01'",
            {{"porta", porta}, {"aut", std::string(autenticacao ? "T" : "F")}, {"c", criptografia ? 1 : 0}});
    }
    static void CaFile(const std::string& arquivo) {
        core::TEmailEnvironment e = core::GetEmailEnvironment();
        e.CaFile = arquivo;
        core::SetEmailEnvironment(e);
    }
    static std::string SenhaGravada() { return Texto("select asenha from usuarios where acodusuario = 1"); }

private:
    core::TEmailEnvironment anterior_;
};

// The account asks for a login and has no encryption: the login goes only
// after a verified STARTTLS. A server without TLS, or with a certificate
// nobody trusts, gets no login; a server with verified TLS gets the mail, and
// the clerk is told that a new password was sent, which then opens the
// program. The stored password stays meanwhile.
TEST_F(EmailProgramaTest, ForgottenPasswordSendsTheLoginOnlyOverVerifiedTlsAndTellsTheClerk) {
    FakeSmtpOptions base;
    base.AuthMechanisms = {"PLAIN", "LOGIN"};
    base.User = "loja";
    base.Password = "segredo";
    auto servidor = std::make_unique<FakeSmtpServer>(base);
    const int porta = servidor->Port();
    ContaGeral(porta, true);
    Executar("update usuarios set aemail = 'vendedor@loja.test' where acodusuario = 1");
    // The logon shows its password links from the program's version 8 on, or
    // for the customer firm that asked for them; this test program carries no
    // version, so it runs as that firm.
    Executar("update tabparam set cod_cliente = 4 where acodempresa = '01'");
    const std::string senhaInicial = SenhaGravada();

    struct Caso {
        const char* nome;
        FakeSmtpTls tls;
        bool autoridadeConfiavel;
        std::string erro;  // the box's text; empty: sent
    };
    const Caso casos[] = {
        {"server without TLS", FakeSmtpTls::None, true, core::MsgServidorSemConexaoSegura},
        {"STARTTLS with an untrusted certificate", FakeSmtpTls::StartTls, false,
         rtl::Format("Falha na conexão segura (TLS) com o servidor 127.0.0.1:%d", porta)},
        {"STARTTLS verified", FakeSmtpTls::StartTls, true, ""},
    };

    ui::test::ScriptedDialogs dialogos;
    std::string enviada;
    EscreverConfig(CaminhoBanco());
    dialogos.Service().devolverAtivacao = true;
    dialogos.ExpectDialog("frmDlgLogon", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgLogon&>(dlg);
        d.edtCodigo->setFocus();
        d.edtCodigo->SetText("1");
        d.edtSenha->setFocus();  // leaving the code box looks the operator up
        ASSERT_TRUE(d.hypEsqueciSenha->isVisible() && d.hypEsqueciSenha->isEnabled());
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            FakeSmtpOptions o = base;
            o.Tls = c.tls;
            o.Port = porta;
            servidor.reset();
            servidor = std::make_unique<FakeSmtpServer>(o);
            CaFile(c.autoridadeConfiavel ? testsupport::TestAuthority().CaFile
                                         : testsupport::TestAuthority().OtherCaFile);
            dialogos.ExpectMessage(ui::MsgIcon::Information, "Esqueci a minha senha", kPerguntaSenha, ui::mrOk);
            if (c.erro.empty())
                dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Enviar email", kSenhaEnviada);
            else
                dialogos.ExpectExceptionBox(c.erro);
            QTest::mouseClick(d.hypEsqueciSenha, Qt::LeftButton);
            const auto sessoes = servidor->Sessions();
            ASSERT_EQ(sessoes.size(), 1u);
            EXPECT_FALSE(LoginEmClaro(sessoes[0])) << "the account's login went over a clear connection";
            EXPECT_EQ(Autenticou(sessoes[0]), c.erro.empty());
            EXPECT_EQ(sessoes[0].Delivered, c.erro.empty());
            if (c.erro.empty()) {
                EXPECT_EQ(sessoes[0].Recipients, std::vector<std::string>{"vendedor@loja.test"});
                enviada = SenhaDoEmail(sessoes[0].Data);
            }
            EXPECT_EQ(SenhaGravada(), senhaInicial) << "the stored password stays until the mailed one is used";
        }
        // The mailed password opens the program.
        ASSERT_EQ(enviada.size(), 10u);
        d.edtSenha->setFocus();
        d.edtSenha->setText(QString::fromStdString(enviada));
        d.btnOk->Click();
    });
    // The requests are counted as wrong passwords: their waits are recorded.
    roderad::TOpcoesPrograma opcoes = OpcoesDeTeste();
    bool entrou = false;
    opcoes.aoMostrarPrincipal = [&entrou](roderad::TfrmMain& principal) {
        entrou = true;
        QTimer::singleShot(0, &principal, [&principal] { principal.close(); });
    };
    EXPECT_EQ(apptest::ProgramaTest::Executar(std::move(opcoes)), 0);
    EXPECT_TRUE(entrou) << "the mailed password did not open the program";
    Executar("update tabparam set cod_cliente = 0 where acodempresa = '01'");
}

// "Esqueci minha senha" against a server that answers the message slowly:
// once the clerk confirmed the question, the status window "Aguarde. Enviando
// e-mail..." is on the screen, painted, while the program waits for the
// server, and gone after the send.
TEST_F(EmailProgramaTest, ForgottenPasswordShowsTheStatusWindowWhileTheServerIsSlow) {
    TTelaStatus tela;
    bool vistaNaEspera = false;
    std::string mensagemNaEspera;
    FakeSmtpOptions o;
    o.Tls = FakeSmtpTls::StartTls;
    o.DataReplyDelayMs = 1500;
    o.WhileSlow = [&] {
        // The program is blocked waiting for this answer.
        std::lock_guard<std::mutex> g(tela.trava);
        vistaNaEspera = tela.pintada && !tela.oculta;
        mensagemNaEspera = tela.mensagem;
    };
    FakeSmtpServer servidor(o);
    // A password is mailed only encrypted.
    ContaGeral(servidor.Port(), false, true);
    Executar("update usuarios set aemail = 'vendedor@loja.test' where acodusuario = 1");
    // The logon's password links show for the customer firm that asked for them.
    Executar("update tabparam set cod_cliente = 4 where acodempresa = '01'");

    ui::test::ScriptedDialogs dialogos;
    std::string enviada;
    EscreverConfig(CaminhoBanco());
    dialogos.Service().devolverAtivacao = true;
    dialogos.ExpectDialog("frmDlgLogon", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgLogon&>(dlg);
        d.edtCodigo->setFocus();
        d.edtCodigo->SetText("1");
        d.edtSenha->setFocus();  // leaving the code box looks the operator up
        ASSERT_TRUE(d.hypEsqueciSenha->isVisible() && d.hypEsqueciSenha->isEnabled());
        qApp->installEventFilter(&tela);
        dialogos.ExpectMessage(ui::MsgIcon::Information, "Esqueci a minha senha", kPerguntaSenha, ui::mrOk)
            .ExpectMessageContaining(ui::MsgIcon::Information, "Enviar email", kSenhaEnviada);
        QTest::mouseClick(d.hypEsqueciSenha, Qt::LeftButton);
        qApp->removeEventFilter(&tela);
        const auto sessoes = servidor.Sessions();
        ASSERT_EQ(sessoes.size(), 1u);
        EXPECT_TRUE(sessoes[0].Delivered);
        enviada = SenhaDoEmail(sessoes[0].Data);
        // The mailed password opens the program.
        ASSERT_EQ(enviada.size(), 10u);
        d.edtSenha->setFocus();
        d.edtSenha->setText(QString::fromStdString(enviada));
        d.btnOk->Click();
    });
    roderad::TOpcoesPrograma opcoes = OpcoesDeTeste();
    opcoes.aoMostrarPrincipal = [](roderad::TfrmMain& principal) {
        QTimer::singleShot(0, &principal, [&principal] { principal.close(); });
    };
    EXPECT_EQ(apptest::ProgramaTest::Executar(std::move(opcoes)), 0);
    Executar("update tabparam set cod_cliente = 0 where acodempresa = '01'");
    std::lock_guard<std::mutex> g(tela.trava);
    EXPECT_TRUE(vistaNaEspera) << "the status window was not painted on the screen while the server was slow";
    EXPECT_EQ(mensagemNaEspera, "Aguarde. Enviando e-mail...");
    EXPECT_TRUE(tela.oculta) << "the status window stayed after the send";
}

// An order's document sent from the DAV list to a server that answers the
// message slowly: while the program waits for it, the status window "Aguarde.
// Enviando e-mail..." is on the screen, painted.
TEST_F(EmailProgramaTest, TheStatusWindowIsOnTheScreenWhileTheServerIsSlow) {
    TTelaStatus tela;
    bool vistaNaEspera = false;
    std::string mensagemNaEspera;
    FakeSmtpOptions o;
    o.DataReplyDelayMs = 1500;
    o.WhileSlow = [&] {
        // The program is blocked waiting for this answer.
        std::lock_guard<std::mutex> g(tela.trava);
        vistaNaEspera = tela.pintada && !tela.oculta;
        mensagemNaEspera = tela.mensagem;
    };
    FakeSmtpServer servidor(o);
    ContaGeral(servidor.Port(), false);
    const std::int32_t pedido = PedidoDemo("V", "A");

    ui::test::ScriptedDialogs dialogos;
    EXPECT_EQ(Rodar(dialogos, "0", "admin123",
                    [&](roderad::TfrmMain& principal) {
                        qApp->installEventFilter(&tela);
                        dialogos.ExpectDialog("frmListaRoderad", [&](QDialog& d) {
                            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
                            if (!EscolherLinha(lista, pedido)) {
                                ADD_FAILURE() << "the order " << pedido << " is not in the list";
                                d.reject();
                                return;
                            }
                            dialogos.ExpectDialog("frmDlgEnviarEmailSimplificado", [&](QDialog& e) {
                                auto* para = ui::test::Controle<QLineEdit>(e, "edtDestinatario");
                                para->setText("cliente@exemplo.com.br");
                                dialogos.ExpectMessage(ui::MsgIcon::Information, "Enviar email",
                                                       "Email enviado com sucesso");
                                static_cast<roderad::TfrmDlgEnviarEmail&>(e).btnOk->Click();
                                if (e.isVisible()) e.reject();
                            });
                            lista.dbgResultadosCellClick(0);  // the row's "Enviar e-mail"
                            d.reject();
                        });
                        Menu(principal, roderad::TEntradaMenu::AbrirDAV);
                        qApp->removeEventFilter(&tela);
                    }),
              0);
    const auto sessoes = servidor.Sessions();
    ASSERT_EQ(sessoes.size(), 1u);
    EXPECT_TRUE(sessoes[0].Delivered);
    std::lock_guard<std::mutex> g(tela.trava);
    EXPECT_TRUE(vistaNaEspera) << "the status window was not painted on the screen while the server was slow";
    EXPECT_EQ(mensagemNaEspera, "Aguarde. Enviando e-mail...");
    EXPECT_TRUE(tela.oculta) << "the status window stayed after the send";
}

// An order's document sent from the DAV list: once the server took the mail,
// the waiting window "Aguarde. Enviando e-mail..." is gone and the answer box
// "Email enviado com sucesso" is the active window, on top, so Enter closes it.
TEST_F(EmailProgramaTest, TheSentBoxIsActiveAndNoWaitingWindowStaysOverIt) {
    FakeSmtpServer servidor{FakeSmtpOptions{}};
    ContaGeral(servidor.Port(), false);
    const std::int32_t pedido = PedidoDemo("V", "A");

    ui::test::ScriptedDialogs dialogos;
    auto caixa = std::make_shared<TCaixaReal>(ui::GetDialogService(), "Enviar email");
    bool emailFechado = false;
    EXPECT_EQ(Rodar(dialogos, "0", "admin123",
                    [&](roderad::TfrmMain& principal) {
                        dialogos.ExpectDialog("frmListaRoderad", [&](QDialog& d) {
                            auto& lista = static_cast<roderad::TfrmListaRoderad&>(d);
                            if (!EscolherLinha(lista, pedido)) {
                                ADD_FAILURE() << "the order " << pedido << " is not in the list";
                                d.reject();
                                return;
                            }
                            dialogos.ExpectDialog("frmDlgEnviarEmailSimplificado", [&](QDialog& e) {
                                auto* para = ui::test::Controle<QLineEdit>(e, "edtDestinatario");
                                para->setText("cliente@exemplo.com.br");
                                auto anterior = ui::SetDialogService(caixa);
                                static_cast<roderad::TfrmDlgEnviarEmail&>(e).btnOk->Click();
                                ui::SetDialogService(anterior);
                                emailFechado = !e.isVisible();
                                if (e.isVisible()) e.reject();
                            });
                            lista.dbgResultadosCellClick(0);  // the row's "Enviar e-mail"
                            d.reject();
                        });
                        Menu(principal, roderad::TEntradaMenu::AbrirDAV);
                    }),
              0);
    const auto sessoes = servidor.Sessions();
    ASSERT_EQ(sessoes.size(), 1u);
    EXPECT_TRUE(sessoes[0].Delivered);
    EXPECT_EQ(caixa->textos, std::vector<std::string>{"Email enviado com sucesso"});
    EXPECT_FALSE(caixa->statusNaTela) << "the waiting window stayed on the screen over the answer";
    EXPECT_TRUE(caixa->caixaAtiva) << "the answer box was not the active window";
    EXPECT_EQ(caixa->resposta, ui::mrOk) << "Enter did not close the answer box";
    EXPECT_TRUE(emailFechado) << "the e-mail dialog stayed open after the send";
}

// "Esqueci minha senha" locks no one out: each request mails a new temporary
// password that waits beside the stored one, which keeps working (and, used,
// voids the waiting one); a new request replaces only the waiting one; the
// mailed one, when used, opens the program and becomes the password. Each
// request is counted and slowed as a wrong password of that user, and logged
// as a request (the account, the station), never as a change of password.
TEST_F(EmailProgramaTest, AForgottenPasswordRequestLocksNoOneOutAndIsCountedSlowedAndLogged) {
    FakeSmtpOptions so;
    so.Tls = FakeSmtpTls::StartTls;
    FakeSmtpServer servidor{so};
    // A password is mailed only encrypted.
    ContaGeral(servidor.Port(), false, true);
    Executar("update usuarios set aemail = 'vendedor@loja.test' where acodusuario = 1");
    // The logon's password links show for the customer firm that asked for them.
    Executar("update tabparam set cod_cliente = 4 where acodempresa = '01'");
    Executar("delete from senhas_falhas");
    Executar("delete from senhas_pedidos");
    const std::string senhaAntes = SenhaGravada();
    // The demo's password, whatever an earlier test left.
    Executar("update usuarios set asenha = :s where acodusuario = 1", {{"s", brevanto::TSenhas::Gerar("1234")}});
    const std::string senhaInicial = SenhaGravada();
    const auto linhasLog = [] {
        auto d = Conectar();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        tx.Start();
        std::vector<std::string> r;
        db::Statement& st = db::Open(*d, tx,
                                     "select tipo, sestacao, observacoes from log_sys where observacoes containing "
                                     "'provisória' or observacoes starting with 'A senha do usuário (1-' order by id");
        while (st.Fetch())
            r.push_back(rtl::Trim(st.Value(0).AsString()) + " " + st.Value(1).AsString() + " " +
                        rtl::Trim(st.Value(2).AsString()));
        st.Close();
        tx.Commit();
        return r;
    };
    const std::vector<std::string> logAntes = linhasLog();
    const auto rodar = [] {
        roderad::TOpcoesPrograma opcoes = OpcoesDeTeste();
        bool entrou = false;
        opcoes.aoMostrarPrincipal = [&entrou](roderad::TfrmMain& principal) {
            entrou = true;
            QTimer::singleShot(0, &principal, [&principal] { principal.close(); });
        };
        EXPECT_EQ(apptest::ProgramaTest::Executar(std::move(opcoes)), 0);
        return entrou;
    };
    const auto pedir = [&](ui::test::ScriptedDialogs& dialogos, forms::TfrmDlgLogon& d,
                           std::vector<std::string>& enviadas) {
        dialogos.ExpectMessage(ui::MsgIcon::Information, "Esqueci a minha senha", kPerguntaSenha, ui::mrOk)
            .ExpectMessageContaining(ui::MsgIcon::Information, "Enviar email", kSenhaEnviada);
        QTest::mouseClick(d.hypEsqueciSenha, Qt::LeftButton);
        const auto sessoes = servidor.Sessions();
        ASSERT_EQ(sessoes.size(), enviadas.size() + 1);
        enviadas.push_back(SenhaDoEmail(sessoes.back().Data));
        ASSERT_EQ(enviadas.back().size(), 10u);
        EXPECT_EQ(SenhaGravada(), senhaInicial) << "a request changes no password";
    };

    // Two requests; the first mailed password no longer opens; the stored one does.
    std::vector<std::string> enviadas;
    ui::test::ScriptedDialogs dialogos;
    EscreverConfig(CaminhoBanco());
    dialogos.Service().devolverAtivacao = true;
    dialogos.ExpectDialog("frmDlgLogon", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgLogon&>(dlg);
        d.edtCodigo->setFocus();
        d.edtCodigo->SetText("1");
        d.edtSenha->setFocus();  // leaving the code box looks the operator up
        ASSERT_TRUE(d.hypEsqueciSenha->isVisible() && d.hypEsqueciSenha->isEnabled());
        for (int i = 0; i < 2; ++i) pedir(dialogos, d, enviadas);
        dialogos.ExpectMessage(ui::MsgIcon::Warning, "Aviso",
                               "Senha inválida. Por favor, verifique se a tecla CAPS LOCK não está ativada por engano "
                               "e tente novamente");
        d.edtSenha->setFocus();
        d.edtSenha->setText(QString::fromStdString(enviadas[0]));
        d.btnOk->Click();
        d.edtSenha->setFocus();
        d.edtSenha->setText("1234");
        d.btnOk->Click();
    });
    EXPECT_TRUE(rodar()) << "the stored password opens the program after two requests";
    EXPECT_EQ(EsperasSenha(), (std::vector<int>{1000, 2000}))
        << "two requests count as two wrong passwords: the next tries wait 1 and 2 seconds";
    EXPECT_EQ(SenhaGravada(), senhaInicial);
    EXPECT_EQ(Valor("select count(*) from senhas_provisorias where acodusuario = 1").AsInteger(), 0)
        << "the stored password used, the waiting one went";
    ASSERT_EQ(enviadas.size(), 2u);

    // A third request: its mailed password opens the program and becomes the password.
    dialogos.ExpectDialog("frmDlgLogon", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgLogon&>(dlg);
        d.edtCodigo->setFocus();
        d.edtCodigo->SetText("1");
        d.edtSenha->setFocus();
        pedir(dialogos, d, enviadas);
        if (enviadas.size() != 3u) return;
        d.edtSenha->setFocus();
        d.edtSenha->setText(QString::fromStdString(enviadas[2]));
        d.btnOk->Click();
    });
    EXPECT_TRUE(rodar()) << "the last mailed password opens the program";
    ASSERT_EQ(enviadas.size(), 3u);
    EXPECT_TRUE(brevanto::TSenhas::Conferir(enviadas[2], SenhaGravada()));
    EXPECT_EQ(Valor("select count(*) from senhas_provisorias where acodusuario = 1").AsInteger(), 0);
    EXPECT_TRUE(dialogos.Done());

    std::vector<std::string> log = linhasLog();
    log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(std::min(log.size(), logAntes.size())));
    EXPECT_EQ(log, (std::vector<std::string>{
                       "01 1 Pedido de senha provisória em \"Esqueci minha senha\": usuário 001-VENDEDOR, 1 "
                       "tentativa(s) sem a senha seguida(s)",
                       "01 1 Pedido de senha provisória em \"Esqueci minha senha\": usuário 001-VENDEDOR, 2 "
                       "tentativa(s) sem a senha seguida(s)",
                       "01 1 Pedido de senha provisória em \"Esqueci minha senha\": usuário 001-VENDEDOR, 1 "
                       "tentativa(s) sem a senha seguida(s)",
                       "04 1 A senha provisória enviada por email ao usuário (001-VENDEDOR) passou a ser a sua senha",
                   }));

    Executar("update usuarios set asenha = :s where acodusuario = 1", {{"s", senhaAntes}});
    Executar("update tabparam set cod_cliente = 0 where acodempresa = '01'");
    Executar("delete from senhas_pedidos");
}

}  // namespace
}  // namespace janelas_teste
