#include "net/Smtp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "net/NetErrors.h"
#include "rtl/MainThread.h"
#include "support/net/FakeSmtpServer.h"
#include "support/net/TestTls.h"

namespace {

using namespace net;
using testsupport::FakeSmtpOptions;
using testsupport::FakeSmtpServer;
using testsupport::FakeSmtpTls;

const std::string kMessage =
    "From: loja@loja.test\r\n"
    "To: cliente@exemplo.test\r\n"
    "Subject: Teste\r\n"
    "\r\n"
    "Primeira linha\r\n"
    ".linha que comeca com ponto\r\n"
    "..duas\r\n"
    ".\r\n"
    "fim\r\n";

TSmtpOptions To(const FakeSmtpServer& server, TSmtpTls tls = TSmtpTls::None) {
    TSmtpOptions o;
    o.Host = "127.0.0.1";
    o.Port = server.Port();
    o.Tls = tls;
    o.ConnectTimeoutMs = 5000;
    o.ResponseTimeoutMs = 5000;
    return o;
}

TEST(Smtp, SendsInClearWhenNoTlsIsAsked) {
    FakeSmtpServer server;
    TSmtpClient(To(server)).Send("loja@loja.test", {"cliente@exemplo.test", "copia@exemplo.test"}, kMessage);
    auto sessions = server.Sessions();
    ASSERT_EQ(sessions.size(), 1u);
    const auto& s = sessions[0];
    EXPECT_TRUE(s.Delivered);
    EXPECT_FALSE(s.TlsAtMail);
    EXPECT_EQ(s.MailFrom, "loja@loja.test");
    EXPECT_EQ(s.Recipients, (std::vector<std::string>{"cliente@exemplo.test", "copia@exemplo.test"}));
    EXPECT_EQ(s.Data, kMessage);  // lines starting with "." arrive unchanged
    EXPECT_EQ(s.Verbs.front(), "EHLO");
    EXPECT_EQ(std::count(s.Verbs.begin(), s.Verbs.end(), "AUTH"), 0);
}

TEST(Smtp, AuthenticatesWithWhatTheServerOffers) {
    struct Case {
        std::vector<std::string> offered;
        std::string used;
    } cases[] = {
        {{"PLAIN"}, "PLAIN"},
        {{"LOGIN"}, "LOGIN"},
        {{"LOGIN", "PLAIN", "CRAM-MD5"}, "CRAM-MD5"},
    };
    for (const auto& c : cases) {
        FakeSmtpOptions so;
        so.Tls = FakeSmtpTls::StartTls;
        so.AuthMechanisms = c.offered;
        so.User = "vendas@loja.test";
        so.Password = "p@ss wörd";
        FakeSmtpServer server(so);
        // No TLS asked: the login itself asks for STARTTLS.
        TSmtpOptions o = To(server);
        o.CaFile = testsupport::TestAuthority().CaFile;
        o.Authenticate = true;
        o.UserName = so.User;
        o.Password = so.Password;
        TSmtpClient(o).Send("vendas@loja.test", {"c@x.test"}, kMessage);
        auto s = server.Sessions().at(0);
        EXPECT_EQ(s.AuthMechanism, c.used);
        EXPECT_TRUE(s.AuthAccepted) << c.used;
        EXPECT_TRUE(s.TlsAtAuth) << c.used;
        EXPECT_EQ(s.AuthUser, "vendas@loja.test");
        EXPECT_TRUE(s.Delivered);
    }
}

TEST(Smtp, RefusedLoginRaisesWithTheServersAnswer) {
    FakeSmtpOptions so;
    so.Tls = FakeSmtpTls::StartTls;
    so.AuthMechanisms = {"PLAIN"};
    so.User = "u";
    so.Password = "certa";
    FakeSmtpServer server(so);
    TSmtpOptions o = To(server);
    o.CaFile = testsupport::TestAuthority().CaFile;
    o.Authenticate = true;
    o.UserName = "u";
    o.Password = "errada";
    try {
        TSmtpClient(o).Send("u@x.test", {"c@x.test"}, kMessage);
        FAIL() << "no exception";
    } catch (const ESmtpError& e) {
        EXPECT_EQ(e.ReplyCode(), 535);
        EXPECT_NE(std::string(e.what()).find("535 5.7.8"), std::string::npos);
        EXPECT_EQ(std::string(e.what()).find("errada"), std::string::npos);  // never the password
    }
    EXPECT_EQ(server.Sessions().at(0).MailFrom, "");
}

TEST(Smtp, ServerRefusalsRaiseSmtpErrors) {
    {
        FakeSmtpOptions so;
        so.RejectRecipient = "ninguem@x.test";
        FakeSmtpServer server(so);
        try {
            TSmtpClient(To(server)).Send("a@x.test", {"ninguem@x.test"}, kMessage);
            FAIL() << "no exception";
        } catch (const ESmtpError& e) {
            EXPECT_EQ(e.ReplyCode(), 550);
            EXPECT_NE(std::string(e.what()).find("User unknown"), std::string::npos);
        }
        const auto verbs = server.Sessions().at(0).Verbs;
        EXPECT_EQ(std::count(verbs.begin(), verbs.end(), "DATA"), 0);
    }
    {
        FakeSmtpOptions so;
        so.RejectMessage = true;
        FakeSmtpServer server(so);
        try {
            TSmtpClient(To(server)).Send("a@x.test", {"b@x.test"}, kMessage);
            FAIL() << "no exception";
        } catch (const ESmtpError& e) {
            EXPECT_EQ(e.ReplyCode(), 554);
        }
    }
}

TEST(Smtp, StartTlsWithATrustedAuthority) {
    FakeSmtpOptions so;
    so.Tls = FakeSmtpTls::StartTls;
    so.AuthMechanisms = {"PLAIN", "LOGIN"};
    so.User = "u";
    so.Password = "p";
    FakeSmtpServer server(so);
    TSmtpOptions o = To(server, TSmtpTls::StartTls);
    o.CaFile = testsupport::TestAuthority().CaFile;
    o.Authenticate = true;
    o.UserName = "u";
    o.Password = "p";
    o.Host = "localhost";
    TSmtpClient(o).Send("a@x.test", {"b@x.test"}, kMessage);
    auto s = server.Sessions().at(0);
    EXPECT_EQ(s.Verbs.at(1), "STARTTLS");
    EXPECT_TRUE(s.TlsAtAuth);
    EXPECT_TRUE(s.TlsAtMail);
    EXPECT_TRUE(s.Delivered);
    EXPECT_EQ(s.Data, kMessage);
}

TEST(Smtp, ImplicitTls) {
    FakeSmtpOptions so;
    so.Tls = FakeSmtpTls::Implicit;
    FakeSmtpServer server(so);
    TSmtpOptions o = To(server, TSmtpTls::Implicit);
    o.CaFile = testsupport::TestAuthority().CaFile;
    TSmtpClient(o).Send("a@x.test", {"b@x.test"}, kMessage);
    auto s = server.Sessions().at(0);
    EXPECT_TRUE(s.TlsAtMail);
    EXPECT_EQ(s.Data, kMessage);
}

// When TLS was asked for, nothing (above all no password) goes in clear.
TEST(Smtp, TlsAskedButNotAvailableFailsBeforeAnyLogin) {
    struct Case {
        const char* name;
        FakeSmtpTls serverTls;
        TSmtpTls clientTls;
        bool trustTestAuthority;
        bool unavailable;  // the server offers no TLS (ETlsUnavailable), rather than a failed one
    } cases[] = {
        {"server offers no STARTTLS", FakeSmtpTls::None, TSmtpTls::StartTls, true, true},
        {"a login without TLS asked, server offers no STARTTLS", FakeSmtpTls::None, TSmtpTls::None, true, true},
        {"STARTTLS with an unknown authority", FakeSmtpTls::StartTls, TSmtpTls::StartTls, false, false},
        {"a login without TLS asked, unknown authority", FakeSmtpTls::StartTls, TSmtpTls::None, false, false},
        {"implicit TLS with an unknown authority", FakeSmtpTls::Implicit, TSmtpTls::Implicit, false, false},
        {"implicit TLS to a clear server", FakeSmtpTls::None, TSmtpTls::Implicit, true, false},
    };
    for (const auto& c : cases) {
        FakeSmtpOptions so;
        so.Tls = c.serverTls;
        so.AuthMechanisms = {"PLAIN", "LOGIN"};
        so.User = "u";
        so.Password = "segredo";
        FakeSmtpServer server(so);
        TSmtpOptions o = To(server, c.clientTls);
        o.CaFile =
            c.trustTestAuthority ? testsupport::TestAuthority().CaFile : testsupport::TestAuthority().OtherCaFile;
        o.Authenticate = true;
        o.UserName = "u";
        o.Password = "segredo";
        try {
            TSmtpClient(o).Send("a@x.test", {"b@x.test"}, kMessage);
            ADD_FAILURE() << c.name << ": sent";
        } catch (const ETlsError& e) {
            EXPECT_EQ(dynamic_cast<const ETlsUnavailable*>(&e) != nullptr, c.unavailable) << c.name << ": " << e.what();
            const std::string texto = e.what();
            EXPECT_NE(texto.find(c.unavailable ? "não oferece conexão segura" : "Falha na conexão segura (TLS)"),
                      std::string::npos)
                << c.name << ": " << texto;
        }
        for (const auto& s : server.Sessions()) {
            EXPECT_EQ(std::count(s.Verbs.begin(), s.Verbs.end(), "AUTH"), 0) << c.name;
            EXPECT_EQ(s.MailFrom, "") << c.name;
        }
    }
}

TEST(Smtp, SilentAndClosedPeers) {
    {
        FakeSmtpOptions so;
        so.Greet = false;
        FakeSmtpServer server(so);
        TSmtpOptions o = To(server);
        o.ResponseTimeoutMs = 1000;
        EXPECT_THROW(TSmtpClient(o).Send("a@x.test", {"b@x.test"}, kMessage), EReadTimeout);
    }
    {
        FakeSmtpOptions so;
        so.CloseOnConnect = true;
        FakeSmtpServer server(so);
        EXPECT_THROW(TSmtpClient(To(server)).Send("a@x.test", {"b@x.test"}, kMessage), ESocketError);
    }
}

// While it lives, the main thread waits on the network as the program's
// screen does (a wait hook installed: the transfer runs in steps, the hook
// called between them).
class TEsperaComTela {
public:
    TEsperaComTela() {
        rtl::SetProcessWaitMessagesHook([this] { ++chamadas; });
    }
    ~TEsperaComTela() { rtl::SetProcessWaitMessagesHook(nullptr); }
    std::atomic<int> chamadas{0};
};

// The answer to the message's end may take longer than the others: it is
// waited for up to its own limit, and a mail taken after the others' limit
// is a mail sent. When no answer comes within that limit, the outcome is
// unknown and said so (ESmtpUnconfirmed), never a plain time-out, and the
// client closes without waiting on; a server silent from the start is cut at
// the answers' limit. The same with and
// without a screen to keep painted, which is painted while the answer to the
// message's end is awaited. Short limits stand for the real ones.
TEST(Smtp, TheAnswerToTheMessagesEndHasItsOwnLimitAndAMissingOneIsUnconfirmed) {
    enum class Fim { Enviado, SemConfirmacao, TempoEsgotado };
    struct Caso {
        const char* nome;
        bool saudar;          // the server greets
        int atrasoResposta;   // ms before the answer to the message's end
        long limiteResposta;  // ms: each answer
        long limiteFinal;     // ms: the answer to the message's end
        Fim fim;
    };
    const Caso casos[] = {
        {"a late answer to the message's end, within its limit", true, 2500, 500, 8000, Fim::Enviado},
        // The other answers' limit longer than the server's silence: a client
        // that waited on after giving up would read its late answer.
        {"no answer to the message's end within its limit", true, 20000, 30000, 2500, Fim::SemConfirmacao},
        {"a silent server", false, 0, 500, 8000, Fim::TempoEsgotado},
    };
    for (const bool comTela : {false, true}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.nome) + (comTela ? ", with a screen" : ", without a screen"));
            std::unique_ptr<TEsperaComTela> tela;
            if (comTela) tela = std::make_unique<TEsperaComTela>();
            FakeSmtpOptions so;
            so.Greet = c.saudar;
            so.DataReplyDelayMs = c.atrasoResposta;
            // The screen's paintings when the answer to the message's end begins to be awaited.
            std::atomic<int> pinturasAntes{-1};
            so.WhileSlow = [&] { pinturasAntes = tela ? tela->chamadas.load() : 0; };
            FakeSmtpServer server(so);
            TSmtpOptions o = To(server);
            o.ResponseTimeoutMs = c.limiteResposta;
            o.FinalReplyTimeoutMs = c.limiteFinal;
            Fim fim = Fim::Enviado;
            std::string texto;
            try {
                TSmtpClient(o).Send("loja@loja.test", {"cliente@exemplo.test"}, kMessage);
            } catch (const ESmtpUnconfirmed& e) {
                fim = Fim::SemConfirmacao;
                texto = e.what();
            } catch (const EReadTimeout& e) {
                fim = Fim::TempoEsgotado;
                texto = e.what();
            }
            EXPECT_EQ(static_cast<int>(fim), static_cast<int>(c.fim)) << texto;
            if (c.fim == Fim::SemConfirmacao) {
                EXPECT_EQ(texto, "O servidor de e-mail 127.0.0.1:" + std::to_string(server.Port()) +
                                     " não confirmou o recebimento da mensagem, que pode ter sido entregue ou não");
                // The server, still silent, never got to read the client's
                // goodbye: the client did not wait on for it when closing.
                const auto sessions = server.Sessions();
                ASSERT_EQ(sessions.size(), 1u);
                EXPECT_TRUE(sessions[0].Delivered) << "the whole message went";
                EXPECT_EQ(std::count(sessions[0].Verbs.begin(), sessions[0].Verbs.end(), "QUIT"), 0)
                    << "the client waited for the server's late answer";
            }
            if (tela) {
                EXPECT_GT(tela->chamadas, 0) << "the screen was kept painted";
                if (c.atrasoResposta > 0) {
                    EXPECT_GT(tela->chamadas, pinturasAntes)
                        << "the screen was painted while the answer to the message's end was awaited";
                }
            }
        }
    }
}

TEST(Smtp, BadAddressesAreRefusedBeforeConnecting) {
    FakeSmtpServer server;
    EXPECT_THROW(TSmtpClient(To(server)).Send("a@x.test\r\nRCPT TO:<z@z>", {"b@x.test"}, kMessage),
                 rtl::EArgumentException);
    EXPECT_THROW(TSmtpClient(To(server)).Send("a@x.test", {"<b@x.test>"}, kMessage), rtl::EArgumentException);
    EXPECT_THROW(TSmtpClient(To(server)).Send("a@x.test", {}, kMessage), rtl::EArgumentException);
    TSmtpOptions noHost = To(server);
    noHost.Host = "";
    EXPECT_THROW(TSmtpClient(noHost).Send("a@x.test", {"b@x.test"}, kMessage), rtl::EArgumentException);
    EXPECT_EQ(server.Connections(), 0);
}

}  // namespace
