// Waits on outside services through the real program, against peers on
// 127.0.0.1 that accept and never answer: every wait shows "Cancelar" in its
// status window, the click ends the wait and the step says it was not done,
// and the screen takes input again ("Esqueci minha senha" on the logon, an
// order's document mailed from the DAV list).
#include "JanelasProgramaBase.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include "forms/fmDlgLogon.h"
#include "forms/fmDlgStatus.h"
#include "forms/qvButton.h"
#include "forms/qvCtrls.h"
#include "ov_api/uEmail.h"
#include "roderad/documentos/fmDlgEnviarEmail.h"
#include "roderad/principal/fmListaRoderad.h"
#include "support/net/FakeSmtpServer.h"
#include "support/ui/Controle.h"

namespace janelas_teste {
namespace {

using testsupport::FakeSmtpOptions;
using testsupport::FakeSmtpServer;

// Plays the clerk at a wait: when a status window shows "Cancelar", clicks
// it once the program is back in its wait loop (a queued call runs there).
class TClicarCancelar : public QObject {
public:
    TClicarCancelar() { qApp->installEventFilter(this); }
    ~TClicarCancelar() override { qApp->removeEventFilter(this); }
    int vistos = 0;
    std::string mensagem;  // of the status window that showed it

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() != QEvent::Show) return false;
        auto* botao = qobject_cast<forms::TqvButton*>(objeto);
        auto* janela = botao ? qobject_cast<forms::TfrmDlgStatus*>(botao->window()) : nullptr;
        if (!janela || botao->Caption() != "Cancelar") return false;
        ++vistos;
        mensagem = janela->Label1->text().toStdString();
        QPointer<forms::TqvButton> b = botao;
        QMetaObject::invokeMethod(
            qApp,
            [b] {
                if (b && b->isVisible()) QTest::mouseClick(b, Qt::LeftButton);
            },
            Qt::QueuedConnection);
        return false;
    }
};

class EsperasProgramaTest : public ProgramaJanelasTest {
protected:
    void SetUp() override {
        anterior_ = core::GetEmailEnvironment();
        core::TEmailEnvironment e = anterior_;
        e.InternetConnected = [] { return true; };
        // Long limits: only "Cancelar" ends these waits.
        e.ConnectTimeoutMs = 120000;
        e.ResponseTimeoutMs = 120000;
        core::SetEmailEnvironment(e);
    }
    void TearDown() override {
        core::SetEmailEnvironment(anterior_);
        ProgramaJanelasTest::TearDown();
    }
    // The company's general account, without login, on the fake server's
    // port, with STARTTLS (a temporary password is mailed only encrypted; the
    // silent server never gets as far as the encryption).
    static void ContaGeral(int porta) {
        Executar(
            "update tabparam set smtpserver_geral = '127.0.0.1', smtpserverport_geral = :porta, "
            "requer_autenticacao_geral = 'F', tipocriptografia_geral = 1 where acodempresa = '01'",
            {{"porta", porta}});
    }
    static FakeSmtpOptions Silencioso() {
        FakeSmtpOptions o;
        o.Greet = false;
        return o;
    }

private:
    core::TEmailEnvironment anterior_;
};

const char* const kPerguntaEsqueciSenha =
    "A senha será enviada para o email cadastrado. Caso continue tendo problemas, dirija-se ao Administrador e "
    "solicite a alteração de senha";

// "Esqueci minha senha" with a mail server that never answers: "Cancelar"
// ends the wait, the clerk is told the mail was not sent, no temporary
// password is stored, and the logon takes the password typed next.
TEST_F(EsperasProgramaTest, CancelarEndsTheForgottenPasswordsWaitAndTheLogonGoesOn) {
    FakeSmtpServer servidor(Silencioso());
    ContaGeral(servidor.Port());
    Executar("update usuarios set aemail = 'vendedor@loja.test' where acodusuario = 1");
    Executar("update tabparam set cod_cliente = 4 where acodempresa = '01'");
    Executar("delete from senhas_provisorias where acodusuario = 1");

    ui::test::ScriptedDialogs dialogos;
    EscreverConfig(CaminhoBanco());
    bool entrou = false;
    dialogos.ExpectDialog("frmDlgLogon", [&](QDialog& dlg) {
        TClicarCancelar clerk;  // the application is there now
        auto& d = static_cast<forms::TfrmDlgLogon&>(dlg);
        d.edtCodigo->setFocus();
        d.edtCodigo->SetText("1");
        d.edtSenha->setFocus();
        dialogos.ExpectMessage(ui::MsgIcon::Information, "Esqueci a minha senha", kPerguntaEsqueciSenha, ui::mrOk)
            .ExpectMessageContaining(ui::MsgIcon::Error, "Roderad", "foi cancelada");
        QTest::mouseClick(d.hypEsqueciSenha, Qt::LeftButton);
        EXPECT_TRUE(dialogos.Done());
        EXPECT_EQ(clerk.vistos, 1) << "the wait showed no Cancelar";
        EXPECT_EQ(clerk.mensagem, "Aguarde. Enviando e-mail...");
        // The logon takes input again.
        d.edtSenha->setFocus();
        QTest::keyClicks(d.edtSenha, "1234");
        d.btnOk->Click();
    });
    roderad::TOpcoesPrograma opcoes = OpcoesDeTeste();
    opcoes.aoMostrarPrincipal = [&entrou](roderad::TfrmMain& principal) {
        entrou = true;
        QTimer::singleShot(0, &principal, [&principal] { principal.close(); });
    };
    EXPECT_EQ(apptest::ProgramaTest::Executar(std::move(opcoes)), 0);
    Executar("update tabparam set cod_cliente = 0 where acodempresa = '01'");
    EXPECT_TRUE(entrou) << "the logon did not go on after the cancelled wait";
    EXPECT_EQ(Texto("select count(*) from senhas_provisorias where acodusuario = 1"), "0")
        << "a temporary password was stored for a mail never sent";
}

// An order's document mailed from the DAV list to a server that never
// answers: "Cancelar" ends the wait, the clerk is told, and the e-mail dialog
// stays open, taking input, to be sent again.
TEST_F(EsperasProgramaTest, CancelarEndsTheWaitOfAnOrdersMailAndTheDialogStaysForAnotherTry) {
    FakeSmtpServer servidor(Silencioso());
    ContaGeral(servidor.Port());
    const std::int32_t pedido = PedidoDemo("V", "A");

    ui::test::ScriptedDialogs dialogos;
    bool ficouAberto = false, aceitouTexto = false;
    int vistos = 0;
    std::string mensagem;
    EXPECT_EQ(Rodar(dialogos, "0", "admin123",
                    [&](roderad::TfrmMain& principal) {
                        TClicarCancelar clerk;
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
                                dialogos.ExpectMessageContaining(ui::MsgIcon::Error, "Roderad", "foi cancelada");
                                static_cast<roderad::TfrmDlgEnviarEmail&>(e).btnOk->Click();
                                ficouAberto = e.isVisible();
                                para->setFocus();
                                para->selectAll();
                                QTest::keyClicks(para, "outro@exemplo.com.br");
                                aceitouTexto = para->text() == "outro@exemplo.com.br";
                                e.reject();
                            });
                            lista.dbgResultadosCellClick(0);  // the row's "Enviar e-mail"
                            d.reject();
                        });
                        Menu(principal, roderad::TEntradaMenu::AbrirDAV);
                        vistos = clerk.vistos;
                        mensagem = clerk.mensagem;
                    }),
              0);
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(vistos, 1) << "the wait showed no Cancelar";
    EXPECT_EQ(mensagem, "Aguarde. Enviando e-mail...");
    EXPECT_TRUE(ficouAberto) << "the e-mail dialog closed although nothing was sent";
    EXPECT_TRUE(aceitouTexto) << "the e-mail dialog took no input after the cancelled wait";
    for (const auto& s : servidor.Sessions()) EXPECT_FALSE(s.Delivered);
}

}  // namespace
}  // namespace janelas_teste
