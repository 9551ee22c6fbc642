/*
 * Sends mail through EnviarEmail to a local fake SMTP server and checks the message text, the
 * envelope, the use of TLS and the errors raised. The fixture replaces the process-wide mail
 * environment with hooks that fix the boundary, date and message ID, simulate being online and
 * collect the information boxes. A test builds an account for its server, adds the certificate
 * authority to the environment when TLS is wanted, sends, and then reads the recorded session. A
 * box is shown only after a delivery and only when the caller asks for it.
 */
#include "ov_api/uEmail.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "net/NetErrors.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "rtl/Exceptions.h"
#include "support/net/FakeSmtpServer.h"
#include "support/net/TestTls.h"

namespace {

using namespace core;
using testsupport::FakeSmtpOptions;
using testsupport::FakeSmtpServer;
using testsupport::FakeSmtpTls;

struct Box {
    std::string text, caption;
};

// The messages the process-wide logger writes while it is attached.
class TLinhasLog : public TCustomAppender {
public:
    std::vector<std::string> linhas;
    void Configure(const std::shared_ptr<IConfiguration>&) override {}

protected:
    // Keeps the message alone, without level or time, so tests can compare its text.
    void DoAppend(const ILoggingEvent& event) override { linhas.push_back(event.GetMessage()); }
};

class EnviarEmailTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's files.
        dir_ = std::filesystem::temp_directory_path() / ("roderad-email-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        TEmailEnvironment env;
        // This hook and the next capture the fixture, so the environment must not outlive it;
        // TearDown replaces it before the fixture is destroyed.
        env.InternetConnected = [this] {
            ++connectivityChecks;
            return online;
        };
        env.ShowInformation = [this](const std::string& text, const std::string& caption) {
            boxes.push_back({text, caption});
        };
        // With boundary, date and message ID fixed, the same input gives the same bytes each time,
        // which the byte-for-byte comparison depends on.
        env.NewBoundary = [] { return std::string("=_Part_TESTE"); };
        env.CurrentDate = [] { return std::string("Thu, 14 Dec 2023 08:17:00 -0300"); };
        env.NewMessageId = [](const std::string& sender) { return "<fixo." + sender + ">"; };
        env.ConnectTimeoutMs = 5000;
        env.ResponseTimeoutMs = 5000;
        SetEmailEnvironment(env);
    }
    void TearDown() override {
        SetEmailEnvironment({});
        std::filesystem::remove_all(dir_);
    }
    std::string File(const std::string& name, const std::string& content) {
        std::string path = (dir_ / name).string();
        // The temporary stream closes at the end of this statement, so the content is written out
        // before the path is returned; binary mode keeps the bytes unchanged.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // A plain account without TLS or login, which are off by default; tests that need them set the
    // fields afterwards.
    static TSMTPData Account(const FakeSmtpServer& server) {
        TSMTPData a;
        a.Host = "127.0.0.1";
        a.Porta = server.Port();
        a.EmailRemetente = "vendas@loja.test";
        a.NomeRemetente = "Loja Exemplo";
        return a;
    }

    std::filesystem::path dir_;
    bool online = true;
    int connectivityChecks = 0;
    std::vector<Box> boxes;
};

// The subject is Base64 in an encoded word because of its ç, and the body is quoted-printable,
// where = itself becomes =3D and ç its two UTF-8 bytes =C3=A7. Attachments are numbered from 0 in
// list order, so cid:AnexoNro1 in the HTML names the second one, FOTO.JPG.
const char* const kExpectedMessage =
    "From: Loja Exemplo <vendas@loja.test>\r\n"
    "To: Cliente Final <cliente@exemplo.test>, gerente@loja.test\r\n"
    "Subject: =?UTF-8?B?T3LDp2FtZW50byAxMjM=?=\r\n"
    "Date: Thu, 14 Dec 2023 08:17:00 -0300\r\n"
    "Message-ID: <fixo.vendas@loja.test>\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"=_Part_TESTE\"\r\n"
    "\r\n"
    "--=_Part_TESTE\r\n"
    "Content-Type: text/html; charset=utf-8\r\n"
    "Content-Transfer-Encoding: quoted-printable\r\n"
    "\r\n"
    "<p>Segue o or=C3=A7amento.</p><img src=3D\"cid:AnexoNro1\">\r\n"
    "--=_Part_TESTE\r\n"
    "Content-Type: application/pdf; name=\"orcamento.pdf\"\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "Content-Disposition: attachment; filename=\"orcamento.pdf\"\r\n"
    "Content-ID: <AnexoNro0>\r\n"
    "\r\n"
    "JVBERi0xLjQKJWZha2UgcGRmCg==\r\n"
    "--=_Part_TESTE\r\n"
    "Content-Type: application/octet-stream; name=\"FOTO.JPG\"\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "Content-Disposition: attachment; filename=\"FOTO.JPG\"\r\n"
    "Content-ID: <AnexoNro1>\r\n"
    "\r\n"
    "/9j/4EpGSUY=\r\n"
    "--=_Part_TESTE--\r\n";

TEST_F(EnviarEmailTest, SendsTheMessageByteForByte) {
    FakeSmtpServer server;
    rtl::TStringList anexos;
    anexos.Add(File("orcamento.pdf", "%PDF-1.4\n%fake pdf\n"));
    anexos.Add(File("FOTO.JPG", "\xFF\xD8\xFF\xE0JFIF"));  // upper-case extension: the default type
    EnviarEmail(Account(server), "Cliente Final <cliente@exemplo.test>, gerente@loja.test", "Orçamento 123",
                "<p>Segue o orçamento.</p><img src=\"cid:AnexoNro1\">", &anexos, true);

    auto sessions = server.Sessions();
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].Data, kExpectedMessage);
    EXPECT_EQ(sessions[0].MailFrom, "vendas@loja.test");
    // The envelope takes the bare addresses, while the To header in the data keeps the display
    // name.
    EXPECT_EQ(sessions[0].Recipients, (std::vector<std::string>{"cliente@exemplo.test", "gerente@loja.test"}));
    EXPECT_FALSE(sessions[0].TlsAtMail);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Email enviado com sucesso");
    EXPECT_EQ(boxes[0].caption, "Enviar email");

    // The windows' argument order sends the same message.
    EnviarEmail(Account(server), "Cliente Final <cliente@exemplo.test>, gerente@loja.test", "Orçamento 123", false,
                &anexos, "<p>Segue o orçamento.</p><img src=\"cid:AnexoNro1\">");
    ASSERT_EQ(server.Sessions().size(), 2u);
    EXPECT_EQ(server.Sessions()[1].Data, kExpectedMessage);
    EXPECT_EQ(boxes.size(), 1u);  // flag false: no box
}

TEST_F(EnviarEmailTest, AttachmentTypesFollowTheExactExtension) {
    struct Case {
        std::string name, type;
    } cases[] = {
        {"a.jpg", "image/jpeg"},
        {"b.pdf", "application/pdf"},
        {"c.png", "image/png"},
        {"d.JPG", "application/octet-stream"},
        {"e.PDF", "application/octet-stream"},
        {"f.txt", "application/octet-stream"},
        {"sem_extensao", "application/octet-stream"},
    };
    FakeSmtpServer server;
    rtl::TStringList anexos;
    // The position in the table is also the attachment number that the expected header uses below.
    for (const auto& c : cases) anexos.Add(File(c.name, "x"));
    EnviarEmail(Account(server), "c@x.test", "Anexos", "<p>ok</p>", &anexos, false);
    const std::string data = server.Sessions().at(0).Data;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The whole header block is searched as one text, so a type found under another
        // attachment's name would not pass.
        const std::string header = "Content-Type: " + cases[i].type + "; name=\"" + cases[i].name +
                                   "\"\r\n"
                                   "Content-Transfer-Encoding: base64\r\n"
                                   "Content-Disposition: attachment; filename=\"" +
                                   cases[i].name +
                                   "\"\r\n"
                                   "Content-ID: <AnexoNro" +
                                   std::to_string(i) + ">\r\n";
        EXPECT_NE(data.find(header), std::string::npos) << cases[i].name;
    }
    // A blank list sends no attachment.
    rtl::TStringList blank;
    blank.Add("  ");
    EnviarEmail(Account(server), "c@x.test", "Sem anexos", "<p>ok</p>", &blank, false);
    EXPECT_EQ(server.Sessions().at(1).Data.find("AnexoNro"), std::string::npos);
}

TEST_F(EnviarEmailTest, StartTlsWithAuthenticationOnOtherPorts) {
    FakeSmtpOptions so;
    so.Tls = FakeSmtpTls::StartTls;
    so.AuthMechanisms = {"LOGIN", "PLAIN"};
    so.User = "vendas@loja.test";
    so.Password = "s3nh@";
    FakeSmtpServer server(so);
    // Starting from the current environment keeps the fixture's hooks; only the trusted authority
    // changes.
    TEmailEnvironment env = GetEmailEnvironment();
    env.CaFile = testsupport::TestAuthority().CaFile;
    SetEmailEnvironment(env);
    TSMTPData a = Account(server);
    a.Host = "localhost";
    a.UsarTLS = true;
    a.RequerAutenticacao = true;
    a.Usuario = "vendas@loja.test";
    a.Senha = "s3nh@";
    EnviarEmail(a, "c@x.test", "Segura", "<p>ç</p>", nullptr, true);
    auto s = server.Sessions().at(0);
    // The first verb is the greeting, so the switch to TLS comes before anything else is said.
    EXPECT_EQ(s.Verbs.at(1), "STARTTLS");
    EXPECT_TRUE(s.TlsAtAuth);
    EXPECT_TRUE(s.AuthAccepted);
    EXPECT_TRUE(s.TlsAtMail);
    EXPECT_NE(s.Data.find("<p>=C3=A7</p>"), std::string::npos);
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(EnviarEmailTest, TlsModeByPort) {
    // Port 465 means TLS from the first byte and the other ports start plain and upgrade, but the
    // port alone turns nothing on: without the flag 465 stays plain.
    EXPECT_EQ(ModoTlsEmail(true, 465), net::TSmtpTls::Implicit);
    EXPECT_EQ(ModoTlsEmail(true, 587), net::TSmtpTls::StartTls);
    EXPECT_EQ(ModoTlsEmail(true, 25), net::TSmtpTls::StartTls);
    EXPECT_EQ(ModoTlsEmail(false, 25), net::TSmtpTls::None);
    EXPECT_EQ(ModoTlsEmail(false, 465), net::TSmtpTls::None);
    // An account with a login goes over TLS whatever its own flag says.
    TSMTPData a;
    a.Porta = 25;
    EXPECT_EQ(ModoTlsEmail(a), net::TSmtpTls::None);
    a.RequerAutenticacao = true;
    EXPECT_EQ(ModoTlsEmail(a), net::TSmtpTls::StartTls);
    a.Porta = 465;
    EXPECT_EQ(ModoTlsEmail(a), net::TSmtpTls::Implicit);
}

// An account that asks for a login but not for TLS: the login goes only after
// a verified STARTTLS, whoever calls the sender. A server without TLS is told
// as such before any login; a certificate nobody trusts is told as a failed
// secure connection, not as a server without one.
TEST_F(EnviarEmailTest, ALoginWithoutTlsInTheAccountGoesOnlyOverVerifiedTls) {
    struct Caso {
        const char* nome;
        FakeSmtpTls tls;
        // Selects the authority file given to the client: the one that vouches for the server or
        // another one.
        bool confiavel;
        std::string erro;  // the start of the error's text; empty: delivered
        // True when the error must be ETlsUnavailable, the more specific type for a server that
        // offers no TLS.
        bool indisponivel;
    };
    const Caso casos[] = {
        {"server without TLS", FakeSmtpTls::None, true, MsgServidorSemConexaoSegura, true},
        {"untrusted certificate", FakeSmtpTls::StartTls, false, "Falha na conexão segura (TLS) com o servidor", false},
        {"verified STARTTLS", FakeSmtpTls::StartTls, true, "", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The fixture is shared by all the cases, so boxes from an earlier turn would spoil the
        // count at the end.
        boxes.clear();
        FakeSmtpOptions so;
        so.Tls = c.tls;
        so.AuthMechanisms = {"PLAIN", "LOGIN"};
        so.User = "u@loja.test";
        so.Password = "segredo";
        FakeSmtpServer server(so);
        TEmailEnvironment env = GetEmailEnvironment();
        env.CaFile = c.confiavel ? testsupport::TestAuthority().CaFile : testsupport::TestAuthority().OtherCaFile;
        SetEmailEnvironment(env);
        TSMTPData a = Account(server);
        a.UsarTLS = false;
        a.RequerAutenticacao = true;
        a.Usuario = "u@loja.test";
        a.Senha = "segredo";
        try {
            EnviarEmail(a, "c@x.test", "x", "<p>x</p>", nullptr, true);
            EXPECT_TRUE(c.erro.empty()) << "sent";
        } catch (const net::ETlsError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.erro, 0), 0u) << e.what();
            // An empty prefix matches any text, so an error in the case that should deliver has to
            // be caught separately here.
            EXPECT_FALSE(c.erro.empty()) << e.what();
            EXPECT_EQ(dynamic_cast<const net::ETlsUnavailable*>(&e) != nullptr, c.indisponivel);
        }
        const auto s = server.Sessions().at(0);
        const bool autenticou = std::count(s.Verbs.begin(), s.Verbs.end(), "AUTH") > 0;
        // Login, delivery and box stand or fall together: on a TLS failure the server has seen no
        // AUTH at all.
        EXPECT_EQ(autenticou, c.erro.empty());
        if (autenticou) {
            EXPECT_TRUE(s.TlsAtAuth);
        }
        EXPECT_EQ(s.Delivered, c.erro.empty());
        EXPECT_EQ(boxes.size(), c.erro.empty() ? 1u : 0u);
    }
}

TEST_F(EnviarEmailTest, Port465SpeaksTlsFromTheFirstByte) {
    FakeSmtpOptions so;
    so.Tls = FakeSmtpTls::Implicit;
    // The real port is needed because the sender chooses this mode from the number 465. Low ports
    // often need extra rights or are taken, in which case the server cannot start and the test is
    // skipped.
    so.Port = 465;
    std::unique_ptr<FakeSmtpServer> server;
    try {
        server = std::make_unique<FakeSmtpServer>(so);
    } catch (const std::exception&) {
        GTEST_SKIP() << "port 465 of 127.0.0.1 is not available here";
    }
    TEmailEnvironment env = GetEmailEnvironment();
    env.CaFile = testsupport::TestAuthority().CaFile;
    SetEmailEnvironment(env);
    TSMTPData a = Account(*server);
    a.UsarTLS = true;
    EnviarEmail(a, "c@x.test", "Implícito", "<p>ok</p>", nullptr, false);
    const auto s = server->Sessions().at(0);
    EXPECT_TRUE(s.TlsAtMail);
    EXPECT_EQ(std::count(s.Verbs.begin(), s.Verbs.end(), "STARTTLS"), 0);
}

TEST_F(EnviarEmailTest, TlsAskedOfAServerWithoutItNeverSendsThePassword) {
    FakeSmtpOptions so;
    // The server offers logins over the plain connection, so only the client's own rule holds the
    // password back.
    so.AuthMechanisms = {"PLAIN", "LOGIN"};
    so.User = "u@loja.test";
    so.Password = "segredo";
    FakeSmtpServer server(so);
    TSMTPData a = Account(server);
    a.UsarTLS = true;
    a.RequerAutenticacao = true;
    a.Usuario = "u@loja.test";
    a.Senha = "segredo";
    EXPECT_THROW(EnviarEmail(a, "c@x.test", "x", "<p>x</p>", nullptr, true), net::ETlsError);
    auto s = server.Sessions().at(0);
    EXPECT_EQ(std::count(s.Verbs.begin(), s.Verbs.end(), "AUTH"), 0);
    EXPECT_EQ(s.MailFrom, "");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EnviarEmailTest, NothingGoesOutWhenTheSendCannotHappen) {
    FakeSmtpServer server;
    // Blank recipients: nothing at all, not even the connectivity check.
    EnviarEmail(Account(server), "  ", "x", "<p>x</p>", nullptr, true);
    EXPECT_EQ(connectivityChecks, 0);

    // No host: a clear error instead of a silent return.
    TSMTPData noHost = Account(server);
    noHost.Host = "   ";
    try {
        EnviarEmail(noHost, "c@x.test", "x", "<p>x</p>", nullptr, true);
        ADD_FAILURE() << "no exception";
    } catch (const EValidationError& e) {
        EXPECT_STREQ(e.what(), "Servidor de e-mail (SMTP) não configurado");
    }

    // Offline.
    online = false;
    try {
        EnviarEmail(Account(server), "c@x.test", "x", "<p>x</p>", nullptr, true);
        ADD_FAILURE() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "Não conectado à internet");
    }
    // Without this, the cases below could stop at the connectivity error and not reach their own
    // checks.
    online = true;

    // An attachment that cannot be read.
    rtl::TStringList anexos;
    anexos.Add((dir_ / "nao-existe.pdf").string());
    // Attachments are read before the server is contacted; the zero connections checked below
    // depend on that order.
    EXPECT_THROW(EnviarEmail(Account(server), "c@x.test", "x", "<p>x</p>", &anexos, true), rtl::EInOutError);

    // A malformed recipient.
    EXPECT_THROW(EnviarEmail(Account(server), "c@x.test>\r\nRCPT TO:<z@z.test", "x", "<p>x</p>", nullptr, true),
                 rtl::EArgumentException);

    // Covers every call above, the recipient with a line break too: sent on, it would have put a
    // second RCPT TO command into the dialogue.
    EXPECT_EQ(server.Connections(), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(EnviarEmailTest, ServerRefusalsReachTheCaller) {
    {
        FakeSmtpOptions so;
        // The server answers this one address with 550, and the code has to reach the caller in
        // the exception.
        so.RejectRecipient = "ninguem@exemplo.test";
        FakeSmtpServer server(so);
        try {
            EnviarEmail(Account(server), "ninguem@exemplo.test", "x", "<p>x</p>", nullptr, true);
            ADD_FAILURE() << "no exception";
        } catch (const net::ESmtpError& e) {
            EXPECT_EQ(e.ReplyCode(), 550);
        }
    }
    {
        FakeSmtpOptions so;
        // TLS has to work here, so that the wrong password and not the connection is what fails
        // and the error is ESmtpError.
        so.Tls = FakeSmtpTls::StartTls;
        so.AuthMechanisms = {"PLAIN"};
        so.User = "u";
        so.Password = "certa";
        FakeSmtpServer server(so);
        TEmailEnvironment env = GetEmailEnvironment();
        env.CaFile = testsupport::TestAuthority().CaFile;
        SetEmailEnvironment(env);
        TSMTPData a = Account(server);
        a.RequerAutenticacao = true;
        a.Usuario = "u";
        a.Senha = "errada";
        EXPECT_THROW(EnviarEmail(a, "c@x.test", "x", "<p>x</p>", nullptr, true), net::ESmtpError);
    }
    {
        FakeSmtpOptions so;
        // The server accepts the connection but sends no greeting; the client waits for the 1000
        // ms response limit and raises.
        so.Greet = false;
        FakeSmtpServer server(so);
        TEmailEnvironment env = GetEmailEnvironment();
        env.ResponseTimeoutMs = 1000;
        SetEmailEnvironment(env);
        EXPECT_THROW(EnviarEmail(Account(server), "c@x.test", "x", "<p>x</p>", nullptr, true), net::EReadTimeout);
    }
    EXPECT_TRUE(boxes.empty());
}

// A server nobody answers at: the user reads Portuguese only; what the
// transfer library said (in English) goes to the log.
TEST_F(EnviarEmailTest, AnUnreachableServerIsToldInPortugueseWithTheDetailInTheLog) {
    TSMTPData conta;
    {
        // The server is started only to get a port number; conta keeps it after the server ends.
        FakeSmtpServer server{FakeSmtpOptions{}};
        conta = Account(server);
    }  // the port is closed again
    auto linhas = std::make_shared<TLinhasLog>();
    // The appender itself lets every level through, so the logger's level alone decides what is
    // kept.
    linhas->SetThreshold(LogLevel::All);
    const std::shared_ptr<ILogger> logger = GetLogger();
    // The logger belongs to the whole process, so its level is saved here and restored after the
    // send, along with removing the appender.
    const TLogLevel nivel = logger->GetLevel();
    logger->SetLevel(LogLevel::Error);  // the level a station logs at, at least
    logger->GetAppenders().Add(linhas);
    std::string mensagem;
    try {
        EnviarEmail(conta, "c@x.test", "x", "<p>x</p>", nullptr, true);
        ADD_FAILURE() << "no exception";
    } catch (const net::ESocketError& e) {
        mensagem = e.what();
        // The user's message and the library's detail travel in the same exception, apart from
        // each other.
        EXPECT_FALSE(e.Detalhe().empty());
    }
    logger->GetAppenders().Remove(linhas);
    logger->SetLevel(nivel);
    EXPECT_EQ(mensagem, "Não foi possível conectar ao servidor 127.0.0.1:" + std::to_string(conta.Porta));
    for (const char* ingles : {"Failed", "connect to", "Couldn't"})
        EXPECT_EQ(mensagem.find(ingles), std::string::npos) << ingles;
    // The failure is logged once, as the Portuguese message followed by the detail in brackets.
    ASSERT_EQ(linhas->linhas.size(), 1u);
    EXPECT_NE(linhas->linhas[0].find("Falha ao enviar e-mail: " + mensagem + " ("), std::string::npos)
        << linhas->linhas[0];
    // The first letter is left out so that both Connect and connect match.
    EXPECT_NE(linhas->linhas[0].find("onnect"), std::string::npos) << linhas->linhas[0];
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
