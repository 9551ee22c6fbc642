// "Esqueci minha senha" through the program's start, at the logon as the
// program shows it, against fake mail servers on 127.0.0.1: a password is
// mailed only over an encrypted connection (an account without encryption is
// refused in words naming the setting); the mail and the box say what the
// temporary password is and until when; what the clerk is told and what is
// stored follow the server's answer, however late (short limits stand for the
// real ones: nothing here waits for them); a temporary password opens the
// logon once, and no more once its owner logs on with his own password or
// changes it; requests are counted per account and refused in words beyond
// the limit; the system-log rows written at the logon name the account.
#include "JanelasProgramaBase.h"

#include <QTimer>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "brevanto/uSenhas.h"
#include "forms/fmDlgAlterarSenha.h"
#include "forms/fmDlgLogon.h"
#include "forms/qvCtrls.h"
#include "ov_api/uEmail.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "support/net/FakeSmtpServer.h"
#include "support/net/TestTls.h"
#include "ui/DialogService.h"

namespace janelas_teste {
// Names of its own: the program tests are compiled together.
namespace esqueci_senha {
namespace {

using testsupport::FakeSmtpOptions;
using testsupport::FakeSmtpServer;
using testsupport::FakeSmtpSession;
using testsupport::FakeSmtpTls;

const char* const kPergunta =
    "A senha será enviada para o email cadastrado. Caso continue tendo problemas, dirija-se ao Administrador e "
    "solicite a alteração de senha";
const char* const kSenhaInvalida =
    "Senha inválida. Por favor, verifique se a tecla CAPS LOCK não está ativada por engano e tente novamente";

// The temporary password a mail carries (letters and digits after "A senha
// solicitada é: ", the é quoted-printable in the HTML part).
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

// The mail's text with its quoted-printable encoding undone.
std::string TextoDoEmail(const std::string& m) {
    std::string t;
    const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    for (std::size_t i = 0; i < m.size(); ++i) {
        if (m[i] == '=' && i + 2 < m.size() && m[i + 1] == '\r' && m[i + 2] == '\n') {
            i += 2;  // a soft line break
        } else if (m[i] == '=' && i + 2 < m.size() && hex(m[i + 1]) && hex(m[i + 2])) {
            t += static_cast<char>(std::stoi(m.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            t += m[i];
        }
    }
    return t;
}

class EsqueciSenhaProgramaTest : public ProgramaJanelasTest {
protected:
    void SetUp() override {
        ProgramaJanelasTest::SetUp();
        anterior_ = core::GetEmailEnvironment();
        core::TEmailEnvironment e = anterior_;
        e.InternetConnected = [] { return true; };
        e.CaFile = testsupport::TestAuthority().CaFile;
        e.ConnectTimeoutMs = 5000;
        e.ResponseTimeoutMs = 5000;
        e.FinalReplyTimeoutMs = 10000;
        core::SetEmailEnvironment(e);
        senhaAntes_ = Texto("select asenha from usuarios where acodusuario = 1");
        Executar("update usuarios set aemail = 'vendedor@loja.test', asenha = :s where acodusuario = 1",
                 {{"s", brevanto::TSenhas::Gerar("1234")}});
        // The logon's password links show for the customer firm that asked for them.
        Executar("update tabparam set cod_cliente = 4 where acodempresa = '01'");
        Limpar();
    }
    void TearDown() override {
        core::SetEmailEnvironment(anterior_);
        Executar("update usuarios set asenha = :s where acodusuario = 1", {{"s", senhaAntes_}});
        Executar("update tabparam set cod_cliente = 0 where acodempresa = '01'");
        Limpar();
        ProgramaJanelasTest::TearDown();
    }
    static void Limpar() {
        Executar("delete from senhas_falhas");
        Executar("delete from senhas_provisorias");
        Executar("delete from senhas_pedidos");
    }

    // The company's general account on the fake server's port, with no login
    // and with or without encryption.
    static void ContaGeral(int porta, bool criptografia) {
        Executar(
            "update tabparam set smtpserver_geral = '127.0.0.1', smtpserverport_geral = :porta, "
            "requer_autenticacao_geral = 'F', tipocriptografia_geral = :c where acodempresa = '01'",
            {{"porta", porta}, {"c", criptografia ? 1 : 0}});
    }
    // The limits of each answer of the mail server and of the answer to the message's end.
    static void Limites(long resposta, long final) {
        core::TEmailEnvironment e = core::GetEmailEnvironment();
        e.ResponseTimeoutMs = resposta;
        e.FinalReplyTimeoutMs = final;
        core::SetEmailEnvironment(e);
    }

    // The program started to its logon; operator 1 typed and left, then
    // `passo` plays the logon; a logon left open is cancelled; a main window
    // that shows is closed at once. Whether someone logged on.
    static bool Logon(ui::test::ScriptedDialogs& dialogos, std::function<void(forms::TfrmDlgLogon&)> passo) {
        EscreverConfig(CaminhoBanco());
        dialogos.Service().devolverAtivacao = true;
        dialogos.ExpectDialog("frmDlgLogon", [passo](QDialog& dlg) {
            auto& d = static_cast<forms::TfrmDlgLogon&>(dlg);
            Digitar(d.edtCodigo, "1");
            Tecla(d.edtCodigo, Qt::Key_Tab);
            passo(d);
            if (d.isVisible()) Clicar(d.btnCancela);
        });
        roderad::TOpcoesPrograma opcoes = OpcoesDeTeste();
        bool entrou = false;
        opcoes.aoMostrarPrincipal = [&entrou](roderad::TfrmMain& principal) {
            entrou = true;
            QTimer::singleShot(0, &principal, [&principal] { principal.close(); });
        };
        apptest::ProgramaTest::Executar(std::move(opcoes));
        return entrou;
    }
    // "Esqueci minha senha" clicked; `resposta` is expected after its question, answered Ok.
    static void Esqueci(ui::test::ScriptedDialogs& dialogos, forms::TfrmDlgLogon& d,
                        const std::function<void()>& resposta) {
        dialogos.ExpectMessage(ui::MsgIcon::Information, "Esqueci a minha senha", kPergunta, ui::mrOk);
        resposta();
        Clicar(d.hypEsqueciSenha);
    }
    // The password typed and Ok; `invalida`: the box says it is wrong.
    static void Entrar(ui::test::ScriptedDialogs& dialogos, forms::TfrmDlgLogon& d, const std::string& senha,
                       bool invalida = false) {
        if (invalida) dialogos.ExpectMessage(ui::MsgIcon::Warning, "Aviso", kSenhaInvalida);
        Digitar(d.edtSenha, QString::fromStdString(senha));
        Clicar(d.btnOk);
    }
    // The pending temporary passwords of user 1.
    static int Pendentes() {
        return Valor("select count(*) from senhas_provisorias where acodusuario = 1").AsInteger();
    }
    // Until when user 1's pending temporary password is valid, as the boxes say it.
    static rtl::TDateTime Validade() {
        return Valor("select validade from senhas_provisorias where acodusuario = 1").AsDateTime();
    }
    static std::string ErroDoPrograma(const std::string& mensagem) {
        return ui::ExceptionBoxText(std::runtime_error(mensagem));
    }

private:
    core::TEmailEnvironment anterior_;
    std::string senhaAntes_;
};

// An account without encryption (and without a login, which would make the
// program ask for STARTTLS) is refused in words naming the setting before
// anything is asked or counted, and nothing goes to the server; an account
// with encryption mails over STARTTLS, and the mail and the box say that the
// password is temporary, opens the logon once until when, and that the own
// password keeps working; the mailed password then opens the program; a
// server that offers no STARTTLS gets nothing, and nothing is stored.
TEST_F(EsqueciSenhaProgramaTest, APasswordIsMailedOnlyEncryptedAndTheMailAndTheBoxSayWhatItIs) {
    struct Caso {
        const char* nome;
        bool criptografia;  // the account's
        FakeSmtpTls servidor;
        bool enviada;
    };
    const Caso casos[] = {
        {"an account without encryption", false, FakeSmtpTls::None, false},
        {"a STARTTLS account", true, FakeSmtpTls::StartTls, true},
        {"an encrypted account whose server offers no STARTTLS", true, FakeSmtpTls::None, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Limpar();
        FakeSmtpOptions o;
        o.Tls = c.servidor;
        FakeSmtpServer servidor(o);
        ContaGeral(servidor.Port(), c.criptografia);
        ui::test::ScriptedDialogs dialogos;
        std::string caixa, enviada;
        const bool entrou = Logon(dialogos, [&](forms::TfrmDlgLogon& d) {
            if (!c.criptografia) {
                // Refused before the question.
                dialogos.ExpectExceptionBox(forms::MsgEmailSemConexaoSegura);
                Clicar(d.hypEsqueciSenha);
                return;
            }
            Esqueci(dialogos, d, [&] {
                if (c.enviada)
                    dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Enviar email",
                                                     "Email enviado com sucesso. Uma senha provisória");
                else
                    dialogos.ExpectExceptionBox(
                        rtl::Format("O servidor 127.0.0.1:%d não oferece conexão segura (TLS)", servidor.Port()));
            });
            if (!dialogos.Service().shown.empty()) caixa = dialogos.Service().shown.back();
            const auto sessoes = servidor.Sessions();
            if (c.enviada && sessoes.size() == 1) {
                enviada = SenhaDoEmail(sessoes[0].Data);
                Entrar(dialogos, d, enviada);
            }
        });
        EXPECT_TRUE(dialogos.Done());
        const auto sessoes = servidor.Sessions();
        if (!c.criptografia) {
            EXPECT_EQ(servidor.Connections(), 0) << "nothing goes to the server";
            EXPECT_EQ(Valor("select count(*) from senhas_pedidos").AsInteger(), 0) << "no request counted";
        }
        EXPECT_EQ(sessoes.size() == 1 && sessoes[0].Delivered, c.enviada);
        EXPECT_EQ(entrou, c.enviada) << "the mailed password opens the program";
        if (!c.enviada) {
            EXPECT_EQ(Pendentes(), 0) << "nothing stored";
            for (const FakeSmtpSession& s : sessoes) EXPECT_TRUE(s.Data.empty()) << "no password went in clear";
            continue;
        }
        ASSERT_EQ(sessoes.size(), 1u);
        EXPECT_TRUE(sessoes[0].TlsAtMail) << "the mail went encrypted";
        ASSERT_EQ(enviada.size(), 10u);
        EXPECT_TRUE(brevanto::TSenhas::Conferir(enviada, Texto("select asenha from usuarios where acodusuario = 1")))
            << "the mailed password became the password";
        // What the mail and the box said (the validity: the day's, 24 hours
        // on; the stored row is gone with the logon).
        const std::string email = TextoDoEmail(sessoes[0].Data);
        for (const std::string& trecho :
             {std::string("Esta é uma senha provisória. Ela vale para entrar no sistema uma única vez, até "),
              std::string(" (24 horas); ao entrar com ela, ela passa a ser a sua senha."),
              std::string("A sua senha atual continua valendo: se você entrar com ela ou alterá-la, esta senha "
                          "provisória deixa de valer.")})
            EXPECT_NE(email.find(trecho), std::string::npos) << trecho << "\nin\n" << email;
        for (const std::string& trecho :
             {std::string("Uma senha provisória foi enviada para o email cadastrado. Ela vale para entrar uma única "
                          "vez, até "),
              std::string(" (24 horas); ao entrar com ela, ela passa a ser a sua senha. A sua senha atual continua "
                          "valendo: se você entrar com ela ou alterá-la, a senha provisória deixa de valer.")})
            EXPECT_NE(caixa.find(trecho), std::string::npos) << trecho << "\nin\n" << caixa;
        const std::string amanha = rtl::FormatDateTime("dd/mm/yyyy", rtl::Now() + 1);
        EXPECT_NE(email.find("até " + amanha + " às "), std::string::npos) << email;
        EXPECT_NE(caixa.find("até " + amanha + " às "), std::string::npos) << caixa;
    }
}

// What the clerk is told and what is stored follow the server's answer. The
// password is stored before the mail goes: a mail taken after the other
// answers' limit (but within the longer one of the answer to the message's
// end) is a mail sent, and its password opens the program; a mail whose end
// is never answered within that limit may have arrived: the clerk is told so
// and its password stays; a mail the server refuses leaves no temporary
// password usable, not even one pending from before.
TEST_F(EsqueciSenhaProgramaTest, WhatTheProgramSaysAndStoresFollowsTheServersAnswerLateOrNot) {
    enum class Resposta { Enviado, SemConfirmacao, Recusado };
    struct Caso {
        const char* nome;
        int atraso;    // ms before the server answers the message's end
        bool recusar;  // it answers 554
        long final;    // ms: the limit of that answer (each other answer: 1 s)
        Resposta resposta;
    };
    const Caso casos[] = {
        {"an answer later than the others' limit", 2500, false, 10000, Resposta::Enviado},
        {"no answer within the limit of the message's end", 8000, false, 2500, Resposta::SemConfirmacao},
        {"a refusal", 0, true, 10000, Resposta::Recusado},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Limpar();
        Limites(1000, c.final);
        FakeSmtpOptions o;
        o.Tls = FakeSmtpTls::StartTls;
        o.DataReplyDelayMs = c.atraso;
        o.RejectMessage = c.recusar;
        FakeSmtpServer servidor(o);
        ContaGeral(servidor.Port(), true);
        // A temporary password pending from an earlier request.
        Executar(
            "insert into senhas_provisorias (acodusuario, senha, validade) values (1, :s, dateadd(1 hour to "
            "current_timestamp))",
            {{"s", brevanto::TSenhas::Gerar("Anterior01")}});
        ui::test::ScriptedDialogs dialogos;
        std::string enviada;
        bool pendente = false, anteriorAbre = true;
        const bool entrou = Logon(dialogos, [&](forms::TfrmDlgLogon& d) {
            Esqueci(dialogos, d, [&] {
                switch (c.resposta) {
                    case Resposta::Enviado:
                        dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Enviar email",
                                                         "Email enviado com sucesso. Uma senha provisória");
                        break;
                    case Resposta::SemConfirmacao:
                        dialogos.ExpectMessageContaining(
                            ui::MsgIcon::Warning, "Esqueci a minha senha",
                            "O servidor de e-mail não confirmou o recebimento do email com a senha provisória: ele "
                            "pode chegar ou não. Se chegar, a senha provisória que ele traz vale para entrar uma "
                            "única vez, até ");
                        break;
                    case Resposta::Recusado:
                        dialogos.ExpectExceptionBox(rtl::Format(
                            "O servidor de e-mail 127.0.0.1:%d recusou o envio: 554 5.7.1 Message rejected as spam",
                            servidor.Port()));
                        break;
                }
            });
            pendente = Pendentes() == 1;
            const auto sessoes = servidor.Sessions();
            if (sessoes.size() == 1) enviada = SenhaDoEmail(sessoes[0].Data);
            if (c.resposta == Resposta::Recusado) {
                // Neither the refused one nor the one from before opens the program.
                Entrar(dialogos, d, "Anterior01", true);
                anteriorAbre = !d.isVisible();
                if (d.isVisible() && !enviada.empty()) Entrar(dialogos, d, enviada, true);
            }
            if (d.isVisible() && !enviada.empty() && c.resposta != Resposta::Recusado) Entrar(dialogos, d, enviada);
        });
        EXPECT_TRUE(dialogos.Done());
        const auto sessoes = servidor.Sessions();
        ASSERT_EQ(sessoes.size(), 1u);
        EXPECT_TRUE(sessoes[0].TlsAtMail);
        EXPECT_EQ(sessoes[0].Delivered, !c.recusar);
        ASSERT_EQ(enviada.size(), 10u);
        if (c.resposta == Resposta::Recusado) {
            EXPECT_FALSE(pendente) << "a refused mail leaves no temporary password";
            EXPECT_FALSE(anteriorAbre) << "the one pending from before was replaced by the request";
            EXPECT_FALSE(entrou);
        } else {
            EXPECT_TRUE(pendente) << "the mailed password is stored";
            EXPECT_TRUE(entrou) << "the mailed password opens the program";
        }
    }
}

// A temporary password opens the logon once; and not at all once its owner
// logged on with his own password, or changed his password at the logon.
TEST_F(EsqueciSenhaProgramaTest, ATemporaryPasswordGoesOnceItsOwnerLogsOnWithHisOwnOrChangesIt) {
    FakeSmtpOptions o;
    o.Tls = FakeSmtpTls::StartTls;
    FakeSmtpServer servidor(o);
    ContaGeral(servidor.Port(), true);
    struct Caso {
        const char* nome;
        // After the request, in the same logon: what the owner does; the
        // password that then opens the program.
        std::function<std::string(ui::test::ScriptedDialogs&, forms::TfrmDlgLogon&)> dono;
        bool novoPrograma;  // the temporary one is tried in the program started again
    };
    const Caso casos[] = {
        {"he logs on with his own password",
         [](ui::test::ScriptedDialogs& dialogos, forms::TfrmDlgLogon& d) {
             Entrar(dialogos, d, "1234");
             return std::string("1234");
         },
         true},
        {"he changes his password at the logon",
         [](ui::test::ScriptedDialogs& dialogos, forms::TfrmDlgLogon& d) {
             dialogos.ExpectDialog("frmDlgAlterarSenha", [](QDialog& dlg) {
                 auto& a = static_cast<forms::TfrmDlgAlterarSenha&>(dlg);
                 Digitar(a.edtSenhaAnterior, "1234");
                 Digitar(a.edtNovaSenha, "Nova5678");
                 Digitar(a.edtConfirmacao, "Nova5678");
                 Clicar(a.btnOk);
             });
             Clicar(d.hypAlterarSenha);
             return std::string("Nova5678");
         },
         false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Limpar();
        Executar("update usuarios set asenha = :s where acodusuario = 1", {{"s", brevanto::TSenhas::Gerar("1234")}});
        ui::test::ScriptedDialogs dialogos;
        std::string enviada, propria;
        bool provisoriaAbriu = false, propriaAbriu = false;
        const auto tentarProvisoria = [&](forms::TfrmDlgLogon& d) {
            Entrar(dialogos, d, enviada, true);
            provisoriaAbriu = !d.isVisible();
            if (d.isVisible()) {
                Entrar(dialogos, d, propria);
                propriaAbriu = !d.isVisible();
            }
        };
        const bool entrou1 = Logon(dialogos, [&](forms::TfrmDlgLogon& d) {
            Esqueci(dialogos, d, [&] {
                dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Enviar email",
                                                 "Email enviado com sucesso. Uma senha provisória");
            });
            const auto sessoes = servidor.Sessions();
            if (!sessoes.empty()) enviada = SenhaDoEmail(sessoes.back().Data);
            if (enviada.size() != 10u) return;
            propria = c.dono(dialogos, d);
            if (!c.novoPrograma && d.isVisible()) tentarProvisoria(d);
        });
        ASSERT_EQ(enviada.size(), 10u);
        if (c.novoPrograma) {
            EXPECT_TRUE(entrou1) << "his own password opens the program";
            EXPECT_EQ(Pendentes(), 0) << "the temporary one went with his logon";
            Logon(dialogos, tentarProvisoria);
        }
        EXPECT_FALSE(provisoriaAbriu) << "the temporary password opens nothing any more";
        EXPECT_TRUE(propriaAbriu) << "his own password does";
        EXPECT_TRUE(dialogos.Done());
    }
}

// Requests are counted per account, whatever station makes them: three an
// hour; beyond, the request is refused in words saying from when another may
// be made, nothing is mailed and the last mailed password still opens the
// program. Requests older than the hour, and another account's, do not count.
TEST_F(EsqueciSenhaProgramaTest, RequestsAreCountedPerAccountAndRefusedInWordsBeyondTheLimit) {
    FakeSmtpOptions o;
    o.Tls = FakeSmtpTls::StartTls;
    FakeSmtpServer servidor(o);
    ContaGeral(servidor.Port(), true);
    for (int i = 0; i < 3; ++i) {
        // Three of user 1 more than an hour ago, three of the administrator now.
        Executar(
            "insert into senhas_pedidos (id, acodusuario, momento) values (gen_id(senhas_pedidos_idgen, 1), 1, "
            "dateadd(-61 minute to current_timestamp))");
        Executar(
            "insert into senhas_pedidos (id, acodusuario, momento) values (gen_id(senhas_pedidos_idgen, 1), 0, "
            "current_timestamp)");
    }
    ui::test::ScriptedDialogs dialogos;
    std::vector<std::string> enviadas;
    const bool entrou = Logon(dialogos, [&](forms::TfrmDlgLogon& d) {
        for (int i = 0; i < 3; ++i) {
            Esqueci(dialogos, d, [&] {
                dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Enviar email",
                                                 "Email enviado com sucesso. Uma senha provisória");
            });
            const auto sessoes = servidor.Sessions();
            if (sessoes.size() == enviadas.size() + 1) enviadas.push_back(SenhaDoEmail(sessoes.back().Data));
        }
        Esqueci(dialogos, d, [&] {
            dialogos.ExpectMessageContaining(
                ui::MsgIcon::Error, ui::ApplicationTitle(),
                "Este usuário já pediu 3 senhas provisórias em 60 minutos, o limite. Um novo pedido poderá ser feito "
                "a partir de ");
        });
        if (enviadas.size() == 3u) Entrar(dialogos, d, enviadas.back());
    });
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(servidor.Sessions().size(), 3u) << "the fourth request mails nothing";
    ASSERT_EQ(enviadas.size(), 3u);
    EXPECT_TRUE(entrou) << "the last mailed password opens the program";
    EXPECT_EQ(Valor("select count(*) from senhas_pedidos where acodusuario = 1").AsInteger(), 3)
        << "the three of the hour; the older ones are gone";
}

// The system-log rows written at the logon, before anyone logged on (a wrong
// password, a request, the temporary password becoming the password), name
// the account they concern, not user 0.
TEST_F(EsqueciSenhaProgramaTest, TheRowsWrittenAtTheLogonNameTheAccount) {
    FakeSmtpOptions o;
    o.Tls = FakeSmtpTls::StartTls;
    FakeSmtpServer servidor(o);
    ContaGeral(servidor.Port(), true);
    const int ultimo = Valor("select coalesce(max(id), 0) from log_sys").AsInteger();
    ui::test::ScriptedDialogs dialogos;
    const bool entrou = Logon(dialogos, [&](forms::TfrmDlgLogon& d) {
        Entrar(dialogos, d, "errada", true);
        Esqueci(dialogos, d, [&] {
            dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Enviar email",
                                             "Email enviado com sucesso. Uma senha provisória");
        });
        const auto sessoes = servidor.Sessions();
        if (sessoes.size() == 1) Entrar(dialogos, d, SenhaDoEmail(sessoes[0].Data));
    });
    EXPECT_TRUE(entrou);
    EXPECT_TRUE(dialogos.Done());
    auto d = Conectar();
    db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
    tx.Start();
    std::vector<std::string> linhas;
    db::Statement& st = db::Open(*d, tx,
                                 "select acodusuario, tipo, observacoes from log_sys where id > :id and tipo in "
                                 "('01', '04') order by id",
                                 {{"id", ultimo}});
    while (st.Fetch())
        linhas.push_back(st.Value(0).AsString() + " " + rtl::Trim(st.Value(1).AsString()) + " " +
                         rtl::Trim(st.Value(2).AsString()));
    st.Close();
    tx.Commit();
    EXPECT_EQ(linhas, (std::vector<std::string>{
                          "1 01 Senha incorreta em \"Acesso ao Sistema\": usuário 001-VENDEDOR, 1 tentativa(s) "
                          "errada(s) seguida(s)",
                          "1 01 Pedido de senha provisória em \"Esqueci minha senha\": usuário 001-VENDEDOR, 2 "
                          "tentativa(s) sem a senha seguida(s)",
                          "1 04 A senha provisória enviada por email ao usuário (001-VENDEDOR) passou a ser a sua "
                          "senha",
                      }));
}

}  // namespace
}  // namespace esqueci_senha
}  // namespace janelas_teste
