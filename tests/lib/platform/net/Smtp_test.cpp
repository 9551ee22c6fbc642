#include "net/Smtp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/NetErrors.h"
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
