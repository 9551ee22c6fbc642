/*
 * Runs the postal code look-up against a local fake HTTP server and checks its three outcomes: an
 * address object, a null pointer when the service has no address to give, and an exception for a
 * bad answer or a failed connection. The service settings are shared by the whole process, so a
 * test starts its server, stores that server's address in the settings, and only then calls
 * ConsultarCep. The requests the server recorded show what was sent, or that nothing was.
 */
#include "ov_api/uConsultaCep.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "net/NetErrors.h"
#include "ov_api/uExceptions.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/TestTls.h"

namespace {

using namespace core;
using testsupport::FakeHttpReply;
using testsupport::FakeHttpRequest;
using testsupport::FakeHttpServer;

FakeHttpReply Answer(std::string body, int status = 200, std::string reason = "OK") {
    FakeHttpReply r;
    r.Status = status;
    r.Reason = std::move(reason);
    r.Headers = {{"Content-Type", "application/json; charset=utf-8"}};
    r.Body = std::move(body);
    return r;
}

class ConsultaCep : public ::testing::Test {
protected:
    // The server must already be running, because its base address goes into the settings here. A
    // short readTimeoutMs lets a test reach the time-out quickly; the total limit keeps its
    // default.
    void Use(const FakeHttpServer& server, long readTimeoutMs = 5000) {
        TCepServiceSettings s;
        s.BaseUrl = server.BaseUrl();
        s.ConnectTimeoutMs = 5000;
        s.ReadTimeoutMs = readTimeoutMs;
        SetCepServiceSettings(s);
    }
    // Puts the default settings back, so that the next test does not call a server that is already
    // gone.
    void TearDown() override { SetCepServiceSettings({}); }
};

TEST_F(ConsultaCep, AKnownCodeGivesItsAddress) {
    FakeHttpServer server([](const FakeHttpRequest&) {
        return Answer(
            "{\n  \"cep\": \"01001-000\",\n  \"logradouro\": \"Praça da Sé\",\n  \"bairro\": \"Sé\",\n"
            "  \"localidade\": \"São Paulo\",\n  \"uf\": \"SP\",\n  \"ibge\": \"3550308\",\n  \"gia\": \"1004\"\n}");
    });
    Use(server);
    auto info = ConsultarCep("01001000");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetCEP(), "01001000");  // the code asked, not the answer's
    EXPECT_EQ(info->GetLogradouro(), "Praça da Sé");
    EXPECT_EQ(info->GetBairro(), "Sé");
    EXPECT_EQ(info->GetLocalidade(), "São Paulo");
    EXPECT_EQ(info->GetUF(), "SP");
    EXPECT_EQ(info->GetIBGE(), "3550308");
    EXPECT_EQ(info->GetComplemento(), "");  // absent key

    auto reqs = server.Requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].Method, "GET");
    EXPECT_EQ(reqs[0].Target, "/ws/01001000/json");
    EXPECT_EQ(reqs[0].Header("Accept"), "application/vnd.discogs.v2.plaintext+json");
    EXPECT_EQ(reqs[0].Header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(reqs[0].Header("Content-Type"), "application/json; charset=utf-8");
}

TEST_F(ConsultaCep, UnknownCodesAndOtherStatusesGiveNothing) {
    struct Case {
        const char* name;
        FakeHttpReply reply;
    } cases[] = {
        {"erro true", Answer("{\"erro\": true}")},
        {"erro as text", Answer("{\"erro\": \"true\"}")},
        {"no content", Answer("", 204, "No Content")},
        {"accepted", Answer("{\"logradouro\":\"x\"}", 202, "Accepted")},
    };
    // The 202 reply carries a logradouro and still gives null, so its body is not taken as an
    // address. The marker erro counts both as the boolean true and as the text "true".
    for (const auto& c : cases) {
        FakeHttpServer server([&](const FakeHttpRequest&) { return c.reply; });
        Use(server);
        EXPECT_EQ(ConsultarCep("99999999"), nullptr) << c.name;
    }
    // "erro" false is an ordinary answer.
    FakeHttpServer server([](const FakeHttpRequest&) { return Answer("{\"erro\": false, \"uf\": \"CE\"}"); });
    Use(server);
    auto info = ConsultarCep("60000000");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetUF(), "CE");
}

TEST_F(ConsultaCep, BadAnswersAndPeersRaise) {
    {
        FakeHttpServer server([](const FakeHttpRequest&) { return Answer("<html>manutenção</html>"); });
        Use(server);
        EXPECT_THROW(ConsultarCep("01001000"), net::EJSONParseError);
    }
    {
        // Valid JSON, but an array where an object is expected, so it counts as a parse error like
        // the HTML page above.
        FakeHttpServer server([](const FakeHttpRequest&) { return Answer("[\"01001000\"]"); });
        Use(server);
        EXPECT_THROW(ConsultarCep("01001000"), net::EJSONParseError);
    }
    {
        FakeHttpServer server(
            [](const FakeHttpRequest&) { return Answer("<h1>Bad Request</h1>", 400, "Bad Request"); });
        Use(server);
        EXPECT_THROW(ConsultarCep("01001000"), net::EHttpProtocolError);
    }
    {
        // The reply would take 60 s and the read limit is 300 ms, so the time-out comes first.
        FakeHttpServer server([](const FakeHttpRequest&) {
            FakeHttpReply r = Answer("{}");
            r.DelayMs = 60000;  // cut short when the server stops
            return r;
        });
        Use(server, 300);
        EXPECT_THROW(ConsultarCep("01001000"), net::EReadTimeout);
    }
    {
        FakeHttpServer server([](const FakeHttpRequest&) {
            FakeHttpReply r;
            r.CloseWithoutReply = true;
            return r;
        });
        Use(server);
        EXPECT_THROW(ConsultarCep("01001000"), net::ESocketError);
    }
}

TEST_F(ConsultaCep, OnlyTheEightDigitsOfACepAreSent) {
    FakeHttpServer server([](const FakeHttpRequest&) { return Answer("{}"); });
    Use(server);
    // Several entries have the right length of eight but a wrong character, such as 01001-00; the
    // last one is eight Arabic-Indic digits, which are not ASCII digits.
    for (const char* bad : {"", "0100100", "010010000", "01001-00", "01001-000", "0100100a", "../../x", "0100 000",
                            "01001000/../../admin", "٠١٠٠١٠٠٠"}) {
        try {
            ConsultarCep(bad);
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const EValidationError& e) {
            EXPECT_STREQ(e.what(), "CEP inválido");
        }
    }
    // The check runs before any request is made, so the slashes and dots never become part of a
    // path.
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(ConsultaCep, BaseAddressWithSlashAndRedirects) {
    FakeHttpServer server([](const FakeHttpRequest& q) {
        // Only the first request starts with /ws/; the redirected one starts with /v2/ws/ and gets
        // the address, so the exchange ends after two requests.
        if (q.Target.rfind("/ws/", 0) == 0) {
            FakeHttpReply r;
            r.Status = 301;
            r.Reason = "Moved Permanently";
            r.Headers = {{"Location", "/v2" + q.Target}};
            return r;
        }
        return Answer("{\"localidade\":\"Fortaleza\",\"complemento\":\"até 999\"}");
    });
    TCepServiceSettings s;
    // The added slash must not double up: the first target recorded below is /ws/60010000/json,
    // not //ws/60010000/json.
    s.BaseUrl = server.BaseUrl() + "/";
    SetCepServiceSettings(s);
    auto info = ConsultarCep("60010000");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->GetLocalidade(), "Fortaleza");
    EXPECT_EQ(info->GetComplemento(), "até 999");
    EXPECT_EQ(server.Requests().at(0).Target, "/ws/60010000/json");
    EXPECT_EQ(server.Requests().at(1).Target, "/v2/ws/60010000/json");
}

// A look-up is bounded as a whole: a silent service and one that dribbles its
// answer a byte at a time both end within the look-up's few seconds, raising
// the read time-out; a redirect from the https service to a plain port is not
// followed (refused in words) and the plain port is never asked.
TEST_F(ConsultaCep, ALookUpIsBoundedAndNeverLeavesTls) {
    // The default limit must be positive and at most ten seconds, since callers that leave it
    // unset depend on it.
    EXPECT_GT(TCepServiceSettings().TotalTimeoutMs, 0);
    EXPECT_LE(TCepServiceSettings().TotalTimeoutMs, 10000) << "a look-up is bounded to a few seconds";
    // Target of the redirect; it stays up through every case, so an empty request list at the end
    // means that nobody called it.
    FakeHttpServer claro([](const FakeHttpRequest&) { return Answer(R"({"localidade":"Fortaleza"})"); });
    struct Caso {
        const char* nome;
        bool tls;
        std::function<FakeHttpReply(const FakeHttpRequest&)> resposta;
    };
    const std::string destino = claro.BaseUrl();
    const Caso casos[] = {
        {"silent", false,
         [](const FakeHttpRequest&) {
             FakeHttpReply r = Answer("{}");
             r.DelayMs = 20000;  // cut short when the server stops
             return r;
         }},
        {"dribbling", false,
         [](const FakeHttpRequest&) {
             // At 40 ms a byte only about 20 bytes arrive in the 800 ms allowed, and since bytes
             // keep coming, a limit on the silence between reads would not end it.
             FakeHttpReply r = Answer(R"({"localidade":"Fortaleza","uf":"CE","ibge":"2304400"})");
             r.DribbleMs = 40;  // about ten seconds for the whole answer
             return r;
         }},
        {"redirect from https to http", true,
         [destino](const FakeHttpRequest& q) {
             FakeHttpReply r;
             r.Status = 307;
             r.Reason = "Temporary Redirect";
             r.Headers = {{"Location", destino + q.Target}};
             return r;
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        FakeHttpServer server(c.resposta, c.tls);
        TCepServiceSettings s;
        s.BaseUrl = server.BaseUrl();
        s.TotalTimeoutMs = 800;
        // With the test authority accepted, the TLS handshake succeeds and the error comes from
        // the redirect itself.
        s.CaFile = testsupport::TestAuthority().CaFile;
        SetCepServiceSettings(s);
        const auto inicio = std::chrono::steady_clock::now();
        if (c.tls) {
            try {
                ConsultarCep("60010000");
                ADD_FAILURE() << "the redirect to a plain port was followed";
            } catch (const net::EInsecureAddress& e) {
                EXPECT_NE(std::string(e.what()).find("redirecionou a requisição para um endereço sem conexão segura"),
                          std::string::npos)
                    << e.what();
            }
        } else {
            EXPECT_THROW(ConsultarCep("60010000"), net::EReadTimeout);
        }
        // Measured before the server is destroyed; four seconds leaves room for a slow machine yet
        // is well below the 20 s delay.
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(4));
    }
    EXPECT_TRUE(claro.Requests().empty());
}

}  // namespace
