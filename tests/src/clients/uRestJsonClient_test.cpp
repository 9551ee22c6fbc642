/*
 * Drives a REST JSON client against a fake HTTP server and checks the URLs it builds, the requests
 * it sends and how it reports failures. Most tests give the server a reply handler, point a client
 * at the server's base address, hook events that write into local variables, then make calls and
 * compare what was recorded. A failed call is expected to return null and raise the error event
 * rather than throw. The event handlers capture locals by reference, so those locals must outlive
 * the calls that fire them.
 */
#include "clients/uRestJsonClient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/Http.h"
#include "rtl/Exceptions.h"
#include "rtl/MainThread.h"
#include "support/net/FakeHttpServer.h"

namespace {

using clients::IRestJsonServerClient;
using clients::TRestJsonServerClient;
using testsupport::FakeHttpReply;
using testsupport::FakeHttpRequest;
using testsupport::FakeHttpServer;

// A client on a base address and an HTTP client of its own, as descendants make one.
class ClienteTeste : public TRestJsonServerClient {
public:
    // With comHttp false no HTTP client is set, which is enough for building URLs and is also how
    // the missing-client error is provoked. The 3000 ms limits keep a stalled exchange from
    // hanging the test run.
    explicit ClienteTeste(std::string base, bool comHttp = true) {
        SetBaseUrl(std::move(base));
        if (comHttp) {
            net::THttpOptions o;
            o.ConnectTimeoutMs = 3000;
            o.ReadTimeoutMs = 3000;
            SetHttpClient(std::make_unique<net::THttpClient>(o));
        }
    }
};

// The content type is JSON whatever the body holds, so the HTML and plain-text cases also arrive
// labelled as JSON.
FakeHttpReply Resposta(std::string body, int status = 200, std::string reason = "OK") {
    FakeHttpReply r;
    r.Status = status;
    r.Reason = std::move(reason);
    r.Headers = {{"Content-Type", "application/json"}};
    r.Body = std::move(body);
    return r;
}

TEST(RestJsonClient, BuildUrlJoinsBaseResourceAndQuery) {
    // Expected values are byte-exact: "ã" is C3 A3 in UTF-8, hence %C3%A3, so this source must
    // stay UTF-8. In the last case "%20" must not turn into "%2520".
    struct Caso {
        const char* nome;
        std::string recurso, query, esperado;
    } casos[] = {
        {"semicolons become ampersands", "orders", "a=1;b=2", "base/orders?a=1&b=2"},
        {"empty query keeps the question mark", "orders", "", "base/orders?"},
        {"unsafe characters are encoded", "pedidos/são paulo", "q=a b", "base/pedidos/s%C3%A3o%20paulo?q=a%20b"},
        {"already encoded text is kept", "x", "q=a%20b", "base/x?q=a%20b"},
    };
    ClienteTeste c("base", false);
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        EXPECT_EQ(c.BuildUrl(k.recurso, k.query), k.esperado);
    }
}

TEST(RestJsonClient, RequestsShareOneCounterAndReportThroughTheEvents) {
    FakeHttpServer server([](const FakeHttpRequest& q) { return Resposta("{\"metodo\":\"" + q.Method + "\"}"); });
    ClienteTeste c(server.BaseUrl());
    std::vector<std::string> eventos;
    c.SetOnRequest([&](IRestJsonServerClient& s, std::int32_t id, const std::string& url, const std::string& corpo) {
        // The handler receives the interface, so the client's address is converted to that type
        // before the two are compared.
        EXPECT_EQ(&s, static_cast<IRestJsonServerClient*>(&c));
        eventos.push_back("req " + std::to_string(id) + " " + url + " [" + corpo + "]");
    });
    c.SetOnResponse([&](IRestJsonServerClient&, std::int32_t id, const std::string& corpo, int status) {
        eventos.push_back("resp " + std::to_string(id) + " " + std::to_string(status) + " " + corpo);
    });
    // Errors go into the same list as the other events, so an unexpected one breaks the full
    // comparison below.
    c.SetOnError(
        [&](IRestJsonServerClient&, const std::exception& e) { eventos.push_back(std::string("erro ") + e.what()); });

    auto g = c.Get("itens", "a=1");
    auto p = c.Post("itens", "", "{\"x\":1}");
    auto u = c.Put("itens/2", "", "{\"x\":2}");
    // Stops the test here on a null result, because the next lines dereference all three.
    ASSERT_TRUE(g && p && u);
    EXPECT_EQ((*g)["metodo"], "GET");
    EXPECT_EQ((*p)["metodo"], "POST");
    EXPECT_EQ((*u)["metodo"], "PUT");
    EXPECT_EQ(c.GetContadorRequisicoes(), 3);
    const std::string b = server.BaseUrl();
    // Comparing the whole list fixes the order as well as the content: each request event comes
    // before its own response, and both carry the same id, counted from 1 across GET, POST and
    // PUT.
    EXPECT_EQ(eventos,
              (std::vector<std::string>{"req 1 " + b + "/itens?a=1 []", "resp 1 200 {\"metodo\":\"GET\"}",
                                        "req 2 " + b + "/itens? [{\"x\":1}]", "resp 2 200 {\"metodo\":\"POST\"}",
                                        "req 3 " + b + "/itens/2? [{\"x\":2}]", "resp 3 200 {\"metodo\":\"PUT\"}"}));
    auto reqs = server.Requests();
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[1].Body, "{\"x\":1}");
    EXPECT_EQ(reqs[2].Method, "PUT");
    EXPECT_EQ(reqs[2].Body, "{\"x\":2}");
}

TEST(RestJsonClient, FailuresGoToOnErrorAndNeverRaise) {
    // An error status wins over the body: the 404 carries valid JSON and still yields null, with a
    // message made from status and reason. The nested case is balanced JSON, refused only for
    // exceeding 64 levels.
    struct Caso {
        const char* nome;
        FakeHttpReply resposta;
        std::string mensagem;  // empty: only that some error arrived
    } casos[] = {
        {"404", Resposta("{\"m\":1}", 404, "Not Found"), "O Servidor retornou o seguinte erro: 404-Not Found"},
        {"500 with html", Resposta("<html>erro</html>", 500, "Internal Server Error"),
         "O Servidor retornou o seguinte erro: 500-Internal Server Error"},
        {"200 not json", Resposta("isto nao e json"), ""},
        {"200 nested 100000 levels", Resposta(std::string(100000, '[') + std::string(100000, ']')),
         "Resposta JSON inválida: mais de 64 níveis de aninhamento"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        FakeHttpServer server([&](const FakeHttpRequest&) { return k.resposta; });
        ClienteTeste c(server.BaseUrl());
        std::vector<std::string> erros;
        c.SetOnError([&](IRestJsonServerClient&, const std::exception& e) { erros.push_back(e.what()); });
        clients::TJsonResposta r;
        EXPECT_NO_THROW(r = c.Get("x", ""));
        EXPECT_EQ(r, nullptr);
        // Exactly one report per failure. The assertion also guards the erros[0] access below.
        ASSERT_EQ(erros.size(), 1u);
        if (!k.mensagem.empty()) {
            EXPECT_EQ(erros[0], k.mensagem);
        }
    }
}

TEST(RestJsonClient, TransportErrorsAndMissingHttpClientGoToOnError) {
    FakeHttpReply fecha;
    fecha.CloseWithoutReply = true;
    FakeHttpServer server([&](const FakeHttpRequest&) { return fecha; });
    ClienteTeste c(server.BaseUrl());
    int erros = 0;
    c.SetOnError([&](IRestJsonServerClient&, const std::exception&) { ++erros; });
    EXPECT_EQ(c.Post("x", "", "{}"), nullptr);
    EXPECT_EQ(erros, 1);
    // The dropped connection must not cause the POST to be sent a second time.
    EXPECT_EQ(server.Requests().size(), 1u);

    ClienteTeste semHttp("http://127.0.0.1:1", false);
    std::string mensagem;
    semHttp.SetOnError([&](IRestJsonServerClient&, const std::exception& e) { mensagem = e.what(); });
    EXPECT_EQ(semHttp.Get("x", ""), nullptr);
    // The exact text shows that the failure comes from the absent HTTP client, not from a refused
    // connection.
    EXPECT_EQ(mensagem, "Cliente HTTP não definido");
}

TEST(RestJsonClient, HandlerExceptionsAreSwallowedAndErrorsWithoutHandlerReachTheApplicationDisplay) {
    FakeHttpServer server([](const FakeHttpRequest& q) {
        // The target ends in "?" because an empty query keeps the question mark; comparing with
        // "/falha" would never match and the reply would be 200.
        return q.Target == "/falha?" ? Resposta("{}", 503, "Service Unavailable") : Resposta("{\"ok\":1}");
    });
    ClienteTeste c(server.BaseUrl());
    c.SetOnRequest([](IRestJsonServerClient&, std::int32_t, const std::string&, const std::string&) {
        throw rtl::Exception("falha no evento de requisição");
    });
    c.SetOnResponse([](IRestJsonServerClient&, std::int32_t, const std::string&, int) {
        throw rtl::Exception("falha no evento de resposta");
    });
    // Both handlers throw, yet the call must still complete and return the parsed body.
    auto r = c.Get("ok", "");
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["ok"], 1);

    std::vector<std::string> exibidas;
    // No error handler is set on the client yet, so the next failure has to arrive here.
    rtl::SetShowExceptionHandler([&](const std::exception& e) { exibidas.push_back(e.what()); });
    EXPECT_EQ(c.Get("falha", ""), nullptr);
    // An error handler that raises does not reach the caller either.
    c.SetOnError([](IRestJsonServerClient&, const std::exception&) { throw rtl::Exception("no manipulador"); });
    EXPECT_NO_THROW(EXPECT_EQ(c.Get("falha", ""), nullptr));
    // The installed handler refers to the local exibidas, so it is removed before that vector goes
    // out of scope.
    rtl::SetShowExceptionHandler(nullptr);
    // One entry from two failed calls: the second went to the client's own error handler, and
    // exceptions thrown by event handlers are not displayed.
    EXPECT_EQ(exibidas, (std::vector<std::string>{"O Servidor retornou o seguinte erro: 503-Service Unavailable"}));
}

}  // namespace
