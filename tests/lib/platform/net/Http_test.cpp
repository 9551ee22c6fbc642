/*
 * Drives THttpClient against local servers whose handlers script the answer, then checks both what
 * the caller gets and what the server recorded. Most tests follow one path: build options, send a
 * request, compare the response or the exception type, and count the requests that arrived. That
 * count proves that a refusal happened before anything was sent, or that a failed request was not
 * repeated. The failure tests separate connecting, silence and total duration by making one limit
 * short and leaving the others long or off, so the limit under test is the one that fires.
 */
#include "net/Http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "net/NetErrors.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/MainThread.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/FakeSmtpServer.h"
#include "support/net/TestTls.h"

namespace {

using namespace net;
using testsupport::FakeHttpReply;
using testsupport::FakeHttpRequest;
using testsupport::FakeHttpServer;

// Replaces the whole header list, so a handler that wants more headers must add them to the
// returned reply, as the first test does.
FakeHttpReply Json(std::string body, int status = 200, std::string reason = "OK") {
    FakeHttpReply r;
    r.Status = status;
    r.Reason = std::move(reason);
    r.Headers = {{"Content-Type", "application/json; charset=utf-8"}};
    r.Body = std::move(body);
    return r;
}

// Five seconds to connect and to read keep a stuck test short. The other options stay at their
// defaults, and tests rely on that: redirects are followed, error statuses raise, and the whole
// request has a limit.
THttpOptions Quick() {
    THttpOptions o;
    o.ConnectTimeoutMs = 5000;
    o.ReadTimeoutMs = 5000;
    return o;
}

TEST(Http, GetSendsTheConfiguredHeadersAndReadsTheAnswer) {
    FakeHttpServer server([](const FakeHttpRequest&) {
        FakeHttpReply r = Json("{\"ok\":true}");
        r.Headers.push_back({"X-Resposta", "sim"});
        return r;
    });
    THttpOptions o = Quick();
    o.UserAgent = "Mozilla/3.0 (compatible; Indy Library)";
    o.Accept = "application/json";
    // X-Origem is set here and again in the call below with different case, so the test shows that
    // header names are matched without regard to case when the two lists are merged.
    o.Headers = {{"x-api-key", "chave"}, {"X-Origem", "opcoes"}};
    THttpClient client(o);
    THttpResponse r = client.Get(server.BaseUrl() + "/api/v1/itens?a=1&b=2", {{"x-origem", "requisicao"}});

    EXPECT_EQ(r.StatusCode, 200);
    EXPECT_EQ(r.StatusText, "OK");
    EXPECT_EQ(r.Body, "{\"ok\":true}");
    EXPECT_EQ(r.Header("x-resposta"), "sim");
    EXPECT_EQ(r.Header("content-type"), "application/json; charset=utf-8");
    // An absent header reads as an empty string, not as an error.
    EXPECT_EQ(r.Header("ausente"), "");

    auto reqs = server.Requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].Method, "GET");
    // The path and query must reach the server exactly as written, with no re-encoding of the
    // separators.
    EXPECT_EQ(reqs[0].Target, "/api/v1/itens?a=1&b=2");
    EXPECT_EQ(reqs[0].Header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(reqs[0].Header("Accept"), "application/json");
    EXPECT_EQ(reqs[0].Header("x-api-key"), "chave");
    EXPECT_EQ(reqs[0].Header("X-Origem"), "requisicao");  // the request's own header wins
    EXPECT_FALSE(reqs[0].HasHeader("Expect"));
    EXPECT_TRUE(reqs[0].Body.empty());
}

TEST(Http, MethodsWithJsonBodies) {
    struct Case {
        std::string method;
        std::string body;
        std::string sentLength;  // "" when no Content-Length is expected
    } cases[] = {
        {"POST", "{\"codigo\":\"001\",\"descricao\":\"Caneta azul ç\"}", "45"},
        {"PUT", "{\"id\":7}", "8"},
        {"PATCH", "", "0"},
        {"POST", "", "0"},
        {"DELETE", "", ""},
        {"DELETE", "{\"motivo\":\"x\"}", "14"},
    };
    for (const auto& c : cases) {
        // A new server for each case keeps its request list to a single entry, so index 0 belongs
        // to the case being checked.
        FakeHttpServer server(
            [](const FakeHttpRequest& q) { return Json("{\"eco\":\"" + q.Method + "\"}", 201, "Created"); });
        THttpOptions o = Quick();
        o.ContentType = "application/json";
        THttpClient client(o);
        THttpResponse r = client.Execute(c.method, server.BaseUrl() + "/recurso", c.body);
        EXPECT_EQ(r.StatusCode, 201) << c.method;
        EXPECT_EQ(r.StatusText, "Created");
        auto reqs = server.Requests();
        ASSERT_EQ(reqs.size(), 1u);
        EXPECT_EQ(reqs[0].Method, c.method);
        EXPECT_EQ(reqs[0].Body, c.body) << c.method;
        EXPECT_EQ(reqs[0].Header("Content-Length"), c.sentLength) << c.method << " " << c.body;
        // The configured type is sent even when the body is empty.
        EXPECT_EQ(reqs[0].Header("Content-Type"), "application/json") << c.method;
    }
}

TEST(Http, ShortcutsUseTheirMethods) {
    FakeHttpServer server([](const FakeHttpRequest&) { return Json("{}"); });
    THttpClient client(Quick());
    client.Get(server.BaseUrl() + "/g");
    client.Post(server.BaseUrl() + "/p", "a");
    client.Put(server.BaseUrl() + "/u", "b");
    client.Delete(server.BaseUrl() + "/d");
    auto reqs = server.Requests();
    ASSERT_EQ(reqs.size(), 4u);
    EXPECT_EQ(reqs[0].Method + reqs[0].Target, "GET/g");
    // Method, target and body are joined to compare them at once: POST, /p and a give POST/pa.
    EXPECT_EQ(reqs[1].Method + reqs[1].Target + reqs[1].Body, "POST/pa");
    EXPECT_EQ(reqs[2].Method + reqs[2].Target + reqs[2].Body, "PUT/ub");
    EXPECT_EQ(reqs[3].Method + reqs[3].Target, "DELETE/d");
}

TEST(Http, BasicAuthentication) {
    FakeHttpServer server([](const FakeHttpRequest&) { return Json("{}"); });
    THttpOptions o = Quick();
    o.BasicAuth = true;
    o.UserName = "loja";
    // The colon inside the password is deliberate: the credentials are joined as user:password
    // before encoding, and later colons must pass through unchanged.
    o.Password = "s3nha:forte";
    THttpClient client(o);
    client.Get(server.BaseUrl() + "/estoque");
    EXPECT_EQ(server.Requests().at(0).Header("Authorization"),
              "Basic " + testsupport::FakeBase64Encode("loja:s3nha:forte"));

    THttpClient anonymous(Quick());
    anonymous.Get(server.BaseUrl() + "/estoque");
    // Same server, second request: without BasicAuth the header is left out altogether, not sent
    // empty.
    EXPECT_FALSE(server.Requests().at(1).HasHeader("Authorization"));
}

TEST(Http, CompressedAnswersAreDecoded) {
    std::string big;
    for (int i = 0; i < 500; ++i) big += "{\"linha\":" + std::to_string(i) + ",\"texto\":\"ação\"},";
    FakeHttpServer server([&](const FakeHttpRequest& q) {
        FakeHttpReply r = Json(big);
        // The server compresses only when the client offers gzip. Without the offer the body would
        // arrive plain and still compare equal, which is why the last expectation checks the offer
        // itself.
        r.Gzip = q.Header("Accept-Encoding").find("gzip") != std::string::npos;
        return r;
    });
    THttpClient client(Quick());
    EXPECT_EQ(client.Get(server.BaseUrl() + "/").Body, big);
    EXPECT_NE(server.Requests().at(0).Header("Accept-Encoding").find("gzip"), std::string::npos);
}

TEST(Http, RedirectsAreFollowedWhenAsked) {
    FakeHttpServer server([](const FakeHttpRequest& q) {
        if (q.Target == "/velho") {
            FakeHttpReply r;
            r.Status = 302;
            r.Reason = "Found";
            // The Location is relative, so the client has to resolve it against the address it
            // asked; EffectiveUrl below shows the resolved result.
            r.Headers = {{"Location", "/novo"}};
            return r;
        }
        return Json("{\"onde\":\"novo\"}");
    });
    THttpClient follow(Quick());
    THttpResponse r = follow.Get(server.BaseUrl() + "/velho");
    EXPECT_EQ(r.StatusCode, 200);
    EXPECT_EQ(r.Body, "{\"onde\":\"novo\"}");
    EXPECT_EQ(r.EffectiveUrl, server.BaseUrl() + "/novo");
    EXPECT_EQ(r.Header("Location"), "");  // headers of the final answer only

    THttpOptions o = Quick();
    o.FollowRedirects = false;
    THttpClient stay(o);
    THttpResponse s = stay.Get(server.BaseUrl() + "/velho");
    // With following turned off, a 302 comes back as an ordinary response. It does not count as an
    // error status, although raising on errors is still on here.
    EXPECT_EQ(s.StatusCode, 302);
    EXPECT_EQ(s.Header("Location"), "/novo");
}

TEST(Http, ErrorStatusRaisesUnlessToldNotTo) {
    FakeHttpServer server([](const FakeHttpRequest&) { return Json("{\"message\":\"nao achei\"}", 404, "Not Found"); });
    THttpClient client(Quick());
    try {
        client.Get(server.BaseUrl() + "/x");
        FAIL() << "no exception";
    } catch (const EHttpProtocolError& e) {
        // The exception carries the status, the reason and the body, so a caller can read the
        // server's own explanation without turning raising off.
        EXPECT_EQ(e.StatusCode(), 404);
        EXPECT_EQ(e.StatusText(), "Not Found");
        EXPECT_EQ(e.Body(), "{\"message\":\"nao achei\"}");
        EXPECT_NE(std::string(e.what()).find("404 Not Found"), std::string::npos);
    }
    THttpOptions o = Quick();
    // The same 404 now returns normally, and checking StatusCode becomes the caller's job.
    o.RaiseOnErrorStatus = false;
    THttpClient lenient(o);
    THttpResponse r = lenient.Get(server.BaseUrl() + "/x");
    EXPECT_EQ(r.StatusCode, 404);
    EXPECT_EQ(r.Body, "{\"message\":\"nao achei\"}");
}

TEST(Http, ClosedPeerRaisesSocketError) {
    FakeHttpServer server([](const FakeHttpRequest&) {
        FakeHttpReply r;
        // The connection is accepted and then closed with no bytes of an answer, which must
        // surface as a socket error and not as an empty response.
        r.CloseWithoutReply = true;
        return r;
    });
    THttpClient client(Quick());
    EXPECT_THROW(client.Get(server.BaseUrl() + "/"), ESocketError);
}

TEST(Http, RefusedConnectionRaisesSocketError) {
    // The port outlives the server declared in the inner block. Destroying that server frees a
    // port that was valid a moment ago, so the connection is refused at once instead of timing
    // out.
    int port;
    {
        FakeHttpServer server([](const FakeHttpRequest&) { return Json("{}"); });
        port = server.Port();
    }  // nobody listens there any more
    THttpClient client(Quick());
    EXPECT_THROW(client.Get("http://127.0.0.1:" + std::to_string(port) + "/"), ESocketError);
}

TEST(Http, SilentPeerRaisesReadTimeout) {
    FakeHttpServer server([](const FakeHttpRequest&) {
        FakeHttpReply r = Json("{}");
        r.DelayMs = 60000;  // cut short when the server stops
        return r;
    });
    THttpOptions o = Quick();
    // The server accepts the connection and then stays silent, so the 300 ms read limit expires
    // long before the 5 s connect limit could matter.
    o.ReadTimeoutMs = 300;
    THttpClient client(o);
    EXPECT_THROW(client.Get(server.BaseUrl() + "/lento"), EReadTimeout);
}

// A listener whose accept queue is full and never accepted: further
// connection attempts get no answer at all.
TEST(Http, UnansweredConnectRaisesConnectTimeout) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // A backlog of 0 leaves the smallest accept queue, which the few connections below are enough
    // to fill because nothing here calls accept.
    ASSERT_EQ(::listen(fd, 0), 0);
    // The bind asked for port 0, so the system chose one. getsockname writes it back into the
    // address, which both the fillers and the URL below use.
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, because once the queue is full a blocking connect would hang the test
        // itself. Their results are ignored: they only have to occupy the queue.
        int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
        fillers.push_back(c);
    }
    THttpOptions o = Quick();
    o.ConnectTimeoutMs = 300;
    THttpClient client(o);
    EXPECT_THROW(client.Get("http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/"), EConnectTimeout);
    for (int c : fillers) ::close(c);
    ::close(fd);
}

TEST(Http, HeadersWithLineBreaksAreRefusedBeforeSending) {
    FakeHttpServer server([](const FakeHttpRequest&) { return Json("{}"); });
    THttpClient client(Quick());
    // The line break in the value would otherwise start a second header of its own on the wire.
    EXPECT_THROW(client.Get(server.BaseUrl() + "/", {{"X-A", "1\r\nX-Injetado: 2"}}), rtl::EArgumentException);
    // The method gets the same check as the headers, since it opens the request line. The empty
    // request list below shows that both refusals came before sending.
    EXPECT_THROW(client.Execute("GET /x HTTP/1.1\r\n", server.BaseUrl() + "/"), rtl::EArgumentException);
    EXPECT_TRUE(server.Requests().empty());
}

TEST(Http, TlsPeersAreVerified) {
    const auto& certs = testsupport::TestAuthority();
    FakeHttpServer server([](const FakeHttpRequest& q) { return Json(q.Tls ? "{\"tls\":true}" : "{}"); }, true);

    THttpOptions trusted = Quick();
    trusted.CaFile = certs.CaFile;
    THttpClient good(trusted);
    EXPECT_EQ(good.Get(server.BaseUrl() + "/").Body, "{\"tls\":true}");
    // The server's base address uses the name localhost, so this second request checks that the
    // certificate is also accepted for the numeric address.
    EXPECT_EQ(good.Get("https://127.0.0.1:" + std::to_string(server.Port()) + "/").StatusCode, 200);

    THttpOptions other = Quick();
    // A CA file that did not sign the server's certificate must make the handshake fail, even
    // though the file itself can be read.
    other.CaFile = certs.OtherCaFile;
    THttpClient wrongAuthority(other);
    EXPECT_THROW(wrongAuthority.Get(server.BaseUrl() + "/"), ETlsError);

    // No CaFile is set, so the default authorities apply, and they do not know the test's own
    // authority.
    THttpClient systemAuthorities(Quick());
    EXPECT_THROW(systemAuthorities.Get(server.BaseUrl() + "/"), ETlsError);
    EXPECT_EQ(server.Requests().size(), 2u);  // the refused handshakes never sent a request
}

TEST(Http, TheWholeRequestTimeOutHoldsWithoutASilenceLimit) {
    FakeHttpServer server([](const FakeHttpRequest&) {
        FakeHttpReply r = Json("{}");
        r.DelayMs = 60000;  // cut short when the server stops
        return r;
    });
    THttpOptions o = Quick();
    // Zero turns the silence limit off, leaving only the 400 ms total to end the wait. That expiry
    // is reported with the same exception type as a read timeout.
    o.ReadTimeoutMs = 0;
    o.TotalTimeoutMs = 400;
    THttpClient client(o);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(client.Post(server.BaseUrl() + "/lento", "{}"), EReadTimeout);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // Exactly one request arrived: the POST did reach the server, and it was not sent again after
    // the timeout.
    EXPECT_EQ(server.Requests().size(), 1u);
}

// A redirect from an https address goes only to another https address: a 307
// to a plain port is refused in words and nothing is asked there, while a
// redirect that stays on TLS and one from a plain address are followed.
TEST(Http, ARedirectFromHttpsToAPlainAddressIsNotFollowed) {
    // The plain server records what it is asked, so its empty list later proves that the redirect
    // was refused before any contact, not after.
    FakeHttpServer claro([](const FakeHttpRequest&) { return Json("{\"disp\":99}"); });
    const std::string destinoClaro = claro.BaseUrl() + "/estoque";
    FakeHttpServer seguro(
        [destinoClaro](const FakeHttpRequest& q) {
            FakeHttpReply r;
            r.Status = 307;
            r.Reason = "Temporary Redirect";
            // One handler plays three roles: a redirect to the plain server, a relative redirect
            // that stays on https, and, for other targets such as /estoque, the final 200 answer
            // that replaces the prepared 307.
            if (q.Target == "/para-claro")
                r.Headers = {{"Location", destinoClaro}};
            else if (q.Target == "/para-seguro")
                r.Headers = {{"Location", "/estoque"}};
            else
                r = Json("{\"disp\":7}");
            return r;
        },
        true);
    THttpOptions o = Quick();
    o.CaFile = testsupport::TestAuthority().CaFile;
    THttpClient client(o);

    try {
        client.Get(seguro.BaseUrl() + "/para-claro");
        ADD_FAILURE() << "the redirect to a plain address was followed";
    } catch (const EInsecureAddress& e) {
        EXPECT_EQ(std::string(e.what()),
                  rtl::Format("O servidor localhost:%d redirecionou a requisição para um endereço sem conexão segura "
                              "(http://127.0.0.1:%d): o redirecionamento não foi seguido",
                              seguro.Port(), claro.Port()));
    }
    EXPECT_TRUE(claro.Requests().empty()) << "the plain address was asked";

    const THttpResponse tls = client.Get(seguro.BaseUrl() + "/para-seguro");
    EXPECT_EQ(tls.Body, "{\"disp\":7}");
    EXPECT_EQ(tls.EffectiveUrl, seguro.BaseUrl() + "/estoque");

    // Going from plain to plain loses no protection, so the same client follows this 307 and gets
    // the first server's answer.
    FakeHttpServer outroClaro([destinoClaro](const FakeHttpRequest&) {
        FakeHttpReply r;
        r.Status = 307;
        r.Headers = {{"Location", destinoClaro}};
        return r;
    });
    EXPECT_EQ(client.Get(outroClaro.BaseUrl() + "/").Body, "{\"disp\":99}");
}

// A client whose requests carry a key refuses a plain address before anything
// is sent, naming the setting the address comes from; over https it asks.
TEST(Http, AClientThatCarriesAKeyRefusesAPlainAddressNamingItsSetting) {
    FakeHttpServer claro([](const FakeHttpRequest&) { return Json("{}"); });
    FakeHttpServer seguro([](const FakeHttpRequest&) { return Json("{}"); }, true);
    THttpOptions o = Quick();
    o.Headers = {{"x-api-key", "chave-secreta"}};
    o.SomenteHttps = true;
    // This text becomes the start of the error message, followed by the host and port, so the user
    // learns which setting to correct.
    o.ConfiguracaoEndereco = "O endereço do servidor WMS nos parâmetros da empresa (end_point_wms)";
    o.CaFile = testsupport::TestAuthority().CaFile;
    THttpClient client(o);
    // The second address spells the scheme in capitals: the check must ignore case, or such an
    // address would get past it and carry the key in the open.
    for (const std::string& endereco :
         {claro.BaseUrl() + "/produtos", "HTTP://127.0.0.1:" + std::to_string(claro.Port()) + "/produtos"}) {
        SCOPED_TRACE(endereco);
        try {
            client.Post(endereco, "{}");
            ADD_FAILURE() << "the key went to a plain address";
        } catch (const EInsecureAddress& e) {
            EXPECT_EQ(std::string(e.what()),
                      rtl::Format("O endereço do servidor WMS nos parâmetros da empresa (end_point_wms) "
                                  "(127.0.0.1:%d) não usa conexão segura (https): a chave de acesso não é enviada "
                                  "por uma conexão aberta. Corrija o endereço e tente novamente",
                                  claro.Port()));
        }
    }
    EXPECT_TRUE(claro.Requests().empty());
    // Over https the same client sends the request, and the server's record confirms that the key
    // header went with it.
    EXPECT_EQ(client.Post(seguro.BaseUrl() + "/produtos", "{}").StatusCode, 200);
    ASSERT_EQ(seguro.Requests().size(), 1u);
    EXPECT_EQ(seguro.Requests()[0].Header("x-api-key"), "chave-secreta");
}

// A peer that sends its answer a byte at a time is cut at the whole
// request's limit, which every client has unless it says otherwise.
TEST(Http, ADribblingPeerIsCutAtTheWholeRequestsLimit) {
    FakeHttpServer server([](const FakeHttpRequest&) {
        // The body has 402 bytes, which at 50 ms each take about 20 s. Each gap is far below the 5
        // s read limit, so silence never ends this request and only the 700 ms total can.
        FakeHttpReply r = Json(std::string(400, ' ') + "{}");
        r.DribbleMs = 50;  // 20 s for the whole answer
        return r;
    });
    EXPECT_GT(THttpOptions().TotalTimeoutMs, 0) << "a client without a limit of its own has one";
    THttpOptions o = Quick();
    o.TotalTimeoutMs = 700;
    THttpClient client(o);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(client.Get(server.BaseUrl() + "/"), EReadTimeout);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// On the main thread, while the peer is silent, the screens' wait hook runs
// again and again (the windows stay painted); off it, never.
TEST(Http, WhileAPeerIsSilentTheMainThreadsWaitHookRuns) {
    // Atomic because the second half of the test makes its request from another thread, where a
    // wrongly run hook would touch the counter too.
    std::atomic<int> chamadas{0};
    rtl::SetProcessWaitMessagesHook([&chamadas] { ++chamadas; });
    FakeHttpServer server([](const FakeHttpRequest&) {
        FakeHttpReply r = Json("{\"ok\":1}");
        // A 600 ms silence with at least 5 calls expected means that the hook must run about every
        // 120 ms or more often.
        r.DelayMs = 600;
        return r;
    });
    THttpClient client(Quick());
    const THttpResponse r = client.Get(server.BaseUrl() + "/lento");
    EXPECT_EQ(r.Body, "{\"ok\":1}");
    EXPECT_GE(chamadas.load(), 5) << "the main thread did not process its windows' events while it waited";

    const int antes = chamadas.load();
    // The join makes sure the worker's request has finished before the counter is compared, so its
    // full 600 ms wait is covered.
    std::thread([&] {
        THttpClient outro(Quick());
        EXPECT_EQ(outro.Get(server.BaseUrl() + "/lento").StatusCode, 200);
    }).join();
    EXPECT_EQ(chamadas.load(), antes) << "a worker's wait ran the main thread's hook";
    // The hook is process-wide and refers to a local counter, so it is removed before that counter
    // goes out of scope.
    rtl::SetProcessWaitMessagesHook(nullptr);
}

}  // namespace
