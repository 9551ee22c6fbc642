/*
 * Runs TWmsClient against a fake HTTP server inside the test process and checks both directions:
 * the exact requests the client writes, and the values or exceptions it makes of the replies. The
 * usual path is that Resposta builds a canned reply, Peer serves it, Config points a client at
 * that server, and the test then reads the recorded requests or the exception text. The two large
 * tables build a fresh server and client per row, so a recorded request can belong to just that
 * row's call. The remaining tests cover what a table can't show: timeouts, chunked replies, file
 * uploads, certificate checks and the log file on disk.
 */
#include "clients/uWmsClientImpl.h"

#include <sys/stat.h>

#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "clients/uWmsUtils.h"
#include "net/Http.h"
#include "net/NetErrors.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "ov_api/uUtils.h"
#include "rtl/StrUtils.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/FakeSocket.h"
#include "support/net/TestTls.h"

namespace wms {
namespace {

using testsupport::FakeHttpReply;
using testsupport::FakeHttpRequest;
using testsupport::FakeHttpServer;

// Doubles as a marker: the log test searches the written text for it, so it has to stay a string
// that could not turn up there by chance.
constexpr const char* kChave = "chave-secreta-123";
// Expected for three different transport failures: a connection closed without a reply, a read
// timeout and a port where nobody listens.
constexpr const char* kForaDoAr = "O servidor WMS (Fotos, Separação e Conferência) está fora do ar";

// Both dates have to be here: GetProduct refuses a product without createdAt, as the "GET 200
// empty data" row shows.
const char* const kProduto =
    R"({"data":{"id":"p1","createdAt":"2024-03-05 14:07:09","updatedAt":"2024-03-05 14:07:09","sku":"P0001",)"
    R"("name":"N","partNumber":"R","gtin14":"G"}})";
// Answers creation as well as reading: CreateOrder takes just the id from it, while GetOrder and
// GetOrderByNumber return the whole order.
const char* const kPedido =
    R"({"data":{"id":"o1","orderNumber":"DAV0000000001","createdAt":"2024-03-05 14:07:09",)"
    R"("updatedAt":"2024-03-05 14:07:09","orderDate":"2024-03-05 14:07:09","customerExternalId":"1",)"
    R"("customerName":"C","sellerName":"V","deliveryType":"DELIVERY"}})";
// The nested order has its own createdAt, updatedAt and orderDate, apart from the two dates of the
// checking around it.
const char* const kConferencia =
    R"({"data":{"id":"c1","createdAt":"2024-03-05 14:07:09","updatedAt":"2024-03-05 14:07:09",)"
    R"("orderCheckingType":"INBOUND","status":"OPEN","items":[],"order":{"id":"o1","createdAt":"2024-03-05 14:07:09",)"
    R"("updatedAt":"2024-03-05 14:07:09","orderDate":"2024-03-05 14:07:09"}}})";

// An empty `tipo` leaves the Content-Type header out, which the 204 case uses. The error rows
// don't pass `razao`, so a 422 goes out with the phrase "OK" and it is the number that decides the
// outcome.
FakeHttpReply Resposta(int status, std::string corpo, std::string tipo = "application/json", std::string razao = "OK") {
    FakeHttpReply r;
    r.Status = status;
    r.Reason = std::move(razao);
    r.Body = std::move(corpo);
    if (!tipo.empty()) r.Headers.emplace_back("Content-Type", std::move(tipo));
    return r;
}

// The test authority's file makes the client accept the fake server's certificate; without it a
// call ends in ETlsError. The configuration is returned as a shared pointer, so a test can still
// change settings before it builds a client.
std::shared_ptr<core::IConfiguration> Config(const std::string& endereco) {
    auto c = core::TConfiguration::Create();
    c->SetString("server.end_point", endereco);
    c->SetString("server.api_key", kChave);
    c->SetString("webserver.ssl.ca_file", testsupport::TestAuthority().CaFile);
    return c;
}

// A server that answers every request with the same reply.
// It speaks TLS: the client sends its key only over https.
struct Peer {
    // The lambda captures the reply by value, so the server answers from its own copy and the
    // caller's object may go away. Passing false for `tls` gives the plain server that the
    // refused-address test needs.
    explicit Peer(FakeHttpReply reply, bool tls = true)
        : server([reply](const FakeHttpRequest&) { return reply; }, tls) {}
    FakeHttpServer server;
};

// Gives EXPECT_EQ a std::string to compare: two `const char*` values would be compared as
// pointers, not as text.
std::string Texto(const std::exception& e) { return e.what(); }

// An answer of `niveis` nested objects: {"data":{"data":...{}...}}.
std::string Aninhado(int niveis) {
    std::string s;
    // Starts at 1 because the innermost {} counts as a level. For niveis = 3 it writes two
    // openings, then {} and two closings: {"data":{"data":{}}}.
    for (int i = 1; i < niveis; ++i) s += R"({"data":)";
    s += "{}";
    // `niveis` must be at least 1; with 0 the cast would turn -1 into an enormous count.
    s.append(static_cast<std::size_t>(niveis - 1), '}');
    return s;
}

// The constructor tells a missing setting from an empty one. A missing address or key raises
// EValidationError at once, while empty values get through and fail at the first request.
TEST(WmsClient, ConfiguracaoObrigatoria) {
    auto semEndereco = core::TConfiguration::Create();
    semEndereco->SetString("server.api_key", "k");
    try {
        TWmsClient c(semEndereco, std::string());
        ADD_FAILURE();
    } catch (const core::EValidationError& e) {
        EXPECT_EQ(Texto(e), "Informe um endereço web válido nas configurações do sistema e tente novamente");
    }
    auto semChave = core::TConfiguration::Create();
    // The address is present but empty, so an error about the key proves that the address check
    // has already been passed.
    semChave->SetString("server.end_point", "");
    try {
        TWmsClient c(semChave, std::string());
        ADD_FAILURE();
    } catch (const core::EValidationError& e) {
        EXPECT_EQ(Texto(e), "O token de acesso (api_key), não foi informado. Verifique e tente novamente");
    }
    // Present but empty values pass; the first request fails (an address that is no https one).
    auto vazios = core::TConfiguration::Create();
    vazios->SetString("server.end_point", "");
    vazios->SetString("server.api_key", "");
    TWmsClient c(vazios, std::string());
    EXPECT_THROW(c.GetProducts(), rtl::Exception);
}

// Pins how addresses are put together: the slash at the end of the base is not doubled, a "?"
// follows the path even without parameters, and ";" between parameters becomes "&". An http
// address is accepted here, since the refusal comes when a request is made.
TEST(WmsClient, EnderecoSemABarraFinalEComPontoEVirgula) {
    TWmsClient c(Config("http://h:1/base/"), std::string());
    EXPECT_EQ(c.Endereco("api/v1/products/12"), "http://h:1/base/api/v1/products/12?");
    EXPECT_EQ(c.Endereco("api/v1/x", "a=1;b=2"), "http://h:1/base/api/v1/x?a=1&b=2");
    // Encoding works byte by byte on UTF-8, so é becomes the two escapes %C3%A9. A space becomes
    // %20, not "+".
    EXPECT_EQ(CodificarUrl("A B/1?&=;%é"), "A%20B%2F1%3F%26%3D%3B%25%C3%A9");
}

// One row of the request table: the call to make, the reply it gets, and the request the server
// must have recorded. Checks on the returned value sit inside `chamar`.
struct CasoRequisicao {
    const char* nome;
    std::function<void(TWmsClient&)> chamar;
    const char* resposta;
    const char* metodo;
    // Compared as sent, with the percent escapes still in place and the bare "?" of a call without
    // parameters.
    const char* alvo;
    // Compared as exact text, so field order and number format count too. An empty string means
    // that no body is expected.
    const char* corpo;
    bool json;  // Content-Type: application/json sent
};

// A new operation needs one row here. The loop below then checks its method, target, body, key and
// content headers without further code.
TEST(WmsClient, CadaOperacaoEnviaSuaRequisicao) {
    // Shared by both order update rows. The item number 2 must come out as 2.0 in the JSON and the
    // quantity as 1.5.
    TWmsUpdateOrderRequest alteracao{"1", "C", "V", "DELIVERY", {{"add", 2, "P0002", 1.5, "UN"}}};
    // Just the name is filled in, and the expected body is {"name":"NOVO"}: fields left unset are
    // omitted from the PATCH, so the server isn't told to blank them.
    TWmsUpdateProductRequest produto;
    produto.name = "NOVO";
    // Some rows pin less obvious rules. The login target is the one without a "?". GetProductBySku
    // takes its product from a list, and an empty list or a null `data` becomes ERecNotFoundError
    // in the part number and GTIN searches. The image width is sent just when the thumbnail flag
    // is true. CheckOrderCheckingItem writes 2.5 with a decimal comma, escaped as 2%2C5. Commands
    // such as lock, cancel and delete accept an empty 200 reply.
    const CasoRequisicao casos[] = {
        {"Login",
         [](TWmsClient& c) {
             EXPECT_EQ(c.Login({"ana", "s"}).token, "t");
         },
         R"({"data":{"token":"t","refreshToken":"r"}})", "POST", "/base/api/v1/login",
         R"({"login":"ana","password":"s"})", true},
        {"CreateProduct",
         [](TWmsClient& c) {
             // The values are sku, name, partNumber and gtin14, in that order. The id checked here
             // comes from the reply, as the request has none.
             EXPECT_EQ(c.CreateProduct({"P0001", "N", "R", "G"}).id, "p1");
         },
         kProduto, "POST", "/base/api/v1/products?", R"({"sku":"P0001","name":"N","partNumber":"R","gtin14":"G"})",
         true},
        {"UpdateProduct", [&](TWmsClient& c) { c.UpdateProduct("p 1", produto); }, "", "PATCH",
         "/base/api/v1/products/p%201?", R"({"name":"NOVO"})", true},
        {"DeleteProduct", [](TWmsClient& c) { EXPECT_TRUE(c.DeleteProduct("p1")); }, "", "DELETE",
         "/base/api/v1/products/p1?", "", false},
        {"GetProduct", [](TWmsClient& c) { EXPECT_EQ(c.GetProduct("12").sku, "P0001"); }, kProduto, "GET",
         "/base/api/v1/products/12?", "", false},
        {"GetProducts", [](TWmsClient& c) { EXPECT_EQ(c.GetProducts().size(), 0u); }, R"({"data":{}})", "GET",
         "/base/api/v1/products?", "", false},
        {"GetProductBySku", [](TWmsClient& c) { EXPECT_EQ(c.GetProductBySku("A B/1&x=2").id, "p1"); },
         "{\"data\":[{\"id\":\"p1\",\"createdAt\":\"2024-03-05 14:07:09\",\"updatedAt\":\"2024-03-05 14:07:09\"}]}",
         "GET", "/base/api/v1/products?sku=A%20B%2F1%26x%3D2", "", false},
        {"GetProductByPartNumber",
         [](TWmsClient& c) { EXPECT_THROW(c.GetProductByPartNumber("R-1"), core::ERecNotFoundError); },
         R"({"data":[]})", "GET", "/base/api/v1/products?partNumber=R-1", "", false},
        {"GetProductByGtin14",
         [](TWmsClient& c) { EXPECT_THROW(c.GetProductByGtin14("789"), core::ERecNotFoundError); }, R"({"data":null})",
         "GET", "/base/api/v1/products?gtin14=789", "", false},
        {"GetProductImage thumbnail",
         [](TWmsClient& c) { EXPECT_EQ(c.GetProductImage("7", 2, "png", 120, true), R"({"url":"u"})"); },
         R"({"data":{"url":"u"}})", "GET", "/base/api/v1/products/7/images/2?format=png&width=120", "", false},
        {"GetProductImage", [](TWmsClient& c) { c.GetProductImage("7", 2, "png", 120, false); }, R"({"data":{}})",
         "GET", "/base/api/v1/products/7/images/2?format=png", "", false},
        {"CreateOrder",
         [](TWmsClient& c) {
             // Two fields are filled and the rest stay at their defaults. Unlike the product
             // update, creation sends them anyway, as empty strings and an empty item list.
             TWmsCreateOrderRequest r;
             r.orderNumber = "DAV0000000001";
             // The date must reach the body as "2024-03-05 14:07:09", with neither milliseconds
             // nor a time zone.
             r.orderDate = rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 0);
             EXPECT_EQ(c.CreateOrder(r), "o1");
         },
         kPedido, "POST", "/base/api/v1/orders?",
         R"({"orderNumber":"DAV0000000001","orderDate":"2024-03-05 14:07:09","customerExternalId":"",)"
         R"("customerName":"","sellerName":"","deliveryType":"","items":[]})",
         true},
        {"DeleteOrder", [](TWmsClient& c) { c.DeleteOrder("o1"); }, "", "DELETE", "/base/api/v1/orders/o1?", "", false},
        {"RemoveOrder", [](TWmsClient& c) { c.RemoveOrder("o1"); }, "", "DELETE", "/base/api/v1/orders/o1?", "", false},
        {"GetOrders", [](TWmsClient& c) { EXPECT_EQ(c.GetOrders().size(), 0u); }, R"({"data":[]})", "GET",
         "/base/api/v1/orders?", "", false},
        {"GetOrder", [](TWmsClient& c) { EXPECT_EQ(c.GetOrder("o1").id, "o1"); }, kPedido, "GET",
         "/base/api/v1/orders/o1?", "", false},
        {"GetOrderByNumber", [](TWmsClient& c) { EXPECT_EQ(c.GetOrderByNumber("DAV0000000001").id, "o1"); }, kPedido,
         "GET", "/base/api/v1/orders/by-number/DAV0000000001?", "", false},
        {"UpdateOrder", [&](TWmsClient& c) { EXPECT_TRUE(c.UpdateOrder("o1", alteracao)); }, "", "PATCH",
         "/base/api/v1/orders/o1?",
         R"({"customerExternalId":"1","customerName":"C","sellerName":"V","deliveryType":"DELIVERY",)"
         R"("itemsChanges":[{"operation":"add","itemNumber":2.0,"productSku":"P0002","quantity":1.5,"stockUnit":"UN"}]})",
         true},
        {"UpdateOrderByNumber", [&](TWmsClient& c) { EXPECT_TRUE(c.UpdateOrderByNumber("DAV0000000001", alteracao)); },
         "{}", "PATCH", "/base/api/v1/orders/by-number/DAV0000000001?",
         R"({"customerExternalId":"1","customerName":"C","sellerName":"V","deliveryType":"DELIVERY",)"
         R"("itemsChanges":[{"operation":"add","itemNumber":2.0,"productSku":"P0002","quantity":1.5,"stockUnit":"UN"}]})",
         true},
        {"LockOrder", [](TWmsClient& c) { c.LockOrder("o1"); }, "", "POST", "/base/api/v1/orders/o1/lock?", "", true},
        {"LockOrderByNumber", [](TWmsClient& c) { c.LockOrderByNumber("DAV1"); }, "", "POST",
         "/base/api/v1/orders/by-number/DAV1/lock?", "", true},
        {"UnlockOrder", [](TWmsClient& c) { c.UnlockOrder("o1"); }, "", "POST", "/base/api/v1/orders/o1/unlock?", "",
         true},
        {"UnlockOrderByNumber", [](TWmsClient& c) { c.UnlockOrderByNumber("DAV1"); }, "", "POST",
         "/base/api/v1/orders/by-number/DAV1/unlock?", "", true},
        {"CancelOrder", [](TWmsClient& c) { c.CancelOrder("o1"); }, "", "POST", "/base/api/v1/orders/o1/cancel?", "",
         true},
        {"CancelOrderByNumber", [](TWmsClient& c) { c.CancelOrderByNumber("DAV1"); }, "", "POST",
         "/base/api/v1/orders/by-number/DAV1/cancel?", "", true},
        {"CreateOrderChecking",
         [](TWmsClient& c) {
             // This reply has an id and no dates, and the call still has to succeed, unlike
             // GetProduct, which fails without createdAt.
             EXPECT_EQ(c.CreateOrderChecking({"DAV1", "INBOUND", {}}).id, "c9");
         },
         R"({"data":{"id":"c9"}})", "POST", "/base/api/v1/order-checkings?",
         R"({"orderNumber":"DAV1","orderCheckingType":"INBOUND","items":[]})", true},
        {"GetOrderCheckings", [](TWmsClient& c) { EXPECT_EQ(c.GetOrderCheckings("status=OPEN;n=a b").size(), 1u); },
         R"({"data":[)"
         R"({"id":"c1","createdAt":"2024-03-05 14:07:09","updatedAt":"2024-03-05 14:07:09","order":)"
         R"({"createdAt":"2024-03-05 14:07:09","updatedAt":"2024-03-05 14:07:09","orderDate":"2024-03-05 14:07:09"}}]})",
         "GET", "/base/api/v1/orders-checkings?status=OPEN&n=a%20b", "", false},
        {"GetOrderChecking", [](TWmsClient& c) { EXPECT_EQ(c.GetOrderChecking("c1").status, "OPEN"); }, kConferencia,
         "GET", "/base/api/v1/order-checkings/c1?", "", false},
        {"StartOrderChecking", [](TWmsClient& c) { c.StartOrderChecking("c1"); }, "", "POST",
         "/base/api/v1/order-checkings/c1/start?", "", true},
        {"CancelOrderChecking", [](TWmsClient& c) { c.CancelOrderChecking("c1"); }, "", "POST",
         "/base/api/v1/order-checkings/c1/cancel?", "", true},
        {"RestartOrderChecking", [](TWmsClient& c) { c.RestartOrderChecking("c1"); }, "", "POST",
         "/base/api/v1/order-checkings/c1/restart?", "", true},
        {"RestartOrderCheckingItem", [](TWmsClient& c) { c.RestartOrderCheckingItem("c1", "i2"); }, "", "POST",
         "/base/api/v1/order-checkings/c1/items/i2/restart?", "", true},
        {"CheckOrderCheckingItem", [](TWmsClient& c) { c.CheckOrderCheckingItem("c1", "i2", 2.5); }, "", "POST",
         "/base/api/v1/order-checkings/c1/items/i2/check?checkedQuantity=2%2C5", "", true},
        {"FinishOrderChecking", [](TWmsClient& c) { c.FinishOrderChecking("c1"); }, "", "POST",
         "/base/api/v1/order-checkings/c1/finish?", "", true},
        {"DeleteProductImage", [](TWmsClient& c) { EXPECT_TRUE(c.DeleteProductImage("7", 3)); }, "", "DELETE",
         "/base/api/v1/products/7/images/3?", "", false},
        {"DeleteProductImages", [](TWmsClient& c) { EXPECT_TRUE(c.DeleteProductImages("7")); }, "", "DELETE",
         "/base/api/v1/products/7/images?", "", false},
        {"RenameProductImage", [](TWmsClient& c) { c.RenameProductImage("7", 1, 2); }, "", "GET",
         "/base/api/v1/products/7/images/rename/1/2?", "", false},
    };
    for (const auto& caso : casos) {
        // Adds the row's name to a failure message; otherwise a failed check in this loop wouldn't
        // say which operation it belongs to.
        SCOPED_TRACE(caso.nome);
        Peer peer(Resposta(200, caso.resposta));
        // The base has a path and a closing slash, so the targets in the table also prove that
        // "/base" is kept and joined with a single slash.
        TWmsClient c(Config(peer.server.BaseUrl() + "/base/"), std::string());
        caso.chamar(c);
        const auto reqs = peer.server.Requests();
        // Has to be an ASSERT, because reqs[0] is read next. It also proves that one call makes
        // one request, with no retry or preliminary exchange.
        ASSERT_EQ(reqs.size(), 1u);
        const FakeHttpRequest& q = reqs[0];
        EXPECT_EQ(q.Method, caso.metodo);
        EXPECT_EQ(q.Target, caso.alvo);
        EXPECT_EQ(q.Body, caso.corpo);
        EXPECT_EQ(q.Header("x-api-key"), kChave);
        EXPECT_EQ(q.Header("User-Agent"), kWmsUserAgent);
        // The key goes in x-api-key and is not accompanied by an Authorization header.
        EXPECT_FALSE(q.HasHeader("Authorization"));
        if (caso.json) {
            EXPECT_EQ(q.Header("Content-Type"), "application/json");
            // Holds for a POST without a body too: lock or cancel must still send the JSON content
            // type, with a length of 0.
            EXPECT_EQ(q.Header("Content-Length"), std::to_string(std::string(caso.corpo).size()));
        } else {
            // These are the GET and DELETE rows, which carry no body.
            EXPECT_FALSE(q.HasHeader("Content-Type"));
        }
    }
}

// One row of the error table: the reply the server gives, and the exception type and text the
// client must make of it.
struct CasoErro {
    const char* nome;
    std::function<void(TWmsClient&)> chamar;
    FakeHttpReply resposta;
    // A table can't store a type, so the row holds a function that tests for it, one instance of
    // Eh per exception class.
    std::function<bool(const std::exception&)> tipo;
    // A null here would skip the text comparison and leave just the type check.
    const char* mensagem;
};

// The pointer form of dynamic_cast gives null on a mismatch instead of throwing. It also accepts
// classes derived from E, so a row that names a base class passes for its subclasses.
template <class E>
bool Eh(const std::exception& e) {
    return dynamic_cast<const E*>(&e) != nullptr;
}

// The exception type depends on the method as well as the status. A POST maps 422 to
// EInvalidOperation, 400 to EInvalidArgument, 401 and 403 to ESecurityError and 404 to
// ERecNotFoundError, with EWmsHttpError for a 500. GET, PATCH and DELETE raise EWmsHttpError, even
// for a GET 404 or a PATCH 422.
TEST(WmsClient, RespostasDeErroViramOErroDoTipoCerto) {
    // The three bodies differ in the shape of `detail`. List entries and a text are added below
    // the message, while an object is left out, so kJsonSo yields just "X".
    const char* kJsonLista = R"({"message":"X","detail":["a","b"]})";
    const char* kJsonTexto = R"({"message":"X","detail":"d"})";
    const char* kJsonSo = R"({"message":"X","detail":{"k":1}})";
    auto post = [](TWmsClient& c) { c.LockOrderByNumber("DAV1"); };
    // GetProduct also parses its successful reply, which lets the GET rows test broken content
    // that arrives with status 200.
    auto get = [](TWmsClient& c) { c.GetProduct("1"); };
    auto patch = [](TWmsClient& c) { c.UpdateProduct("1", {}); };
    auto del = [](TWmsClient& c) { c.DeleteProduct("1"); };
    // Line ends are part of the expected text: a text detail ends with "\r\n" in GET and PATCH
    // errors but not in a POST 422, while list entries end with it in either case. A missing, null
    // or blank message falls back to a fixed sentence, which for PATCH names the method. JSON
    // nested deeper than 64 levels is refused, so 65 is the first depth that fails; in an error
    // reply this leads to the fixed sentence, in a 200 reply to a parse error.
    const CasoErro casos[] = {
        {"POST 422 with a list", post, Resposta(422, kJsonLista), Eh<EInvalidOperation>, "X\r\na\r\nb\r\n"},
        {"POST 422 with a text", post, Resposta(422, kJsonTexto), Eh<EInvalidOperation>, "X\r\nd"},
        {"POST 400", post, Resposta(400, kJsonSo), Eh<EInvalidArgument>, "X"},
        {"POST 401", post, Resposta(401, kJsonSo), Eh<core::ESecurityError>, "X"},
        {"POST 403", post, Resposta(403, kJsonSo), Eh<core::ESecurityError>, "X"},
        {"POST 404", post, Resposta(404, kJsonSo), Eh<core::ERecNotFoundError>, "X"},
        {"POST 500", post, Resposta(500, kJsonSo), Eh<EWmsHttpError>, "X"},
        {"POST 422 without JSON", post, Resposta(422, "<html/>", "text/html"), Eh<EInvalidOperation>,
         "Ocorreu um erro executando a operação"},
        {"GET 500 JSON without detail", get, Resposta(500, R"({"message":"X"})"), Eh<EWmsHttpError>, "X"},
        {"GET 500 JSON with charset", get, Resposta(500, kJsonTexto, "application/json; charset=utf-8"),
         Eh<EWmsHttpError>, "X\r\nd\r\n"},
        {"GET 500 HTML", get, Resposta(500, "<html>erro</html>", "text/html"), Eh<EWmsHttpError>,
         "Ocorreu um erro executando a operação"},
        {"GET 404 is a plain error", get, Resposta(404, kJsonSo), Eh<EWmsHttpError>, "X"},
        {"GET 500 bad JSON", get, Resposta(500, "{bad"), Eh<EWmsHttpError>, "Ocorreu um erro executando a operação"},
        {"PATCH 500 HTML", patch, Resposta(500, "", "text/html"), Eh<EWmsHttpError>,
         "Ocorreu um erro executando a operação PATCH"},
        {"PATCH 422 text", patch, Resposta(422, kJsonTexto), Eh<EWmsHttpError>, "X\r\nd\r\n"},
        {"DELETE 500 list", del, Resposta(500, kJsonLista), Eh<EWmsHttpError>, "X\r\na\r\nb\r\n"},
        {"POST 422 without message", post, Resposta(422, R"({"detail":"d"})"), Eh<EInvalidOperation>,
         "Ocorreu um erro executando a operação\r\nd"},
        {"GET 500 null message", get, Resposta(500, R"({"message":null})"), Eh<EWmsHttpError>,
         "Ocorreu um erro executando a operação"},
        {"GET 500 blank message", get, Resposta(500, R"({"message":" "})"), Eh<EWmsHttpError>,
         "Ocorreu um erro executando a operação"},
        {"PATCH 500 without message", patch, Resposta(500, R"({"detail":["a"]})"), Eh<EWmsHttpError>,
         "Ocorreu um erro executando a operação PATCH\r\na\r\n"},
        {"GET 500 nested 100000 levels", get, Resposta(500, Aninhado(100000)), Eh<EWmsHttpError>,
         "Ocorreu um erro executando a operação"},
        {"GET 200 nested 100000 levels", get, Resposta(200, Aninhado(100000)), Eh<net::EJSONParseError>,
         "Resposta JSON inválida: mais de 64 níveis de aninhamento"},
        {"GET 200 nested 100000 arrays", get, Resposta(200, std::string(100000, '[') + std::string(100000, ']')),
         Eh<net::EJSONParseError>, "Resposta JSON inválida: mais de 64 níveis de aninhamento"},
        {"GET 200 nested 65 levels", get, Resposta(200, Aninhado(65)), Eh<net::EJSONParseError>,
         "Resposta JSON inválida: mais de 64 níveis de aninhamento"},
        // What the WMS answered, in words; no parser's English.
        {"GET 200 not JSON", get, Resposta(200, "<html/>", "text/html"), Eh<net::EJSONParseError>,
         "O WMS respondeu algo que não é JSON válido"},
        {"GET 200 JSON cut half way", get, Resposta(200, R"({"data":{"id":"1")"), Eh<net::EJSONParseError>,
         "O WMS respondeu algo que não é JSON válido"},
        {"GET 200 empty", get, Resposta(200, ""), Eh<net::EJSONParseError>, "O WMS não respondeu nada"},
        {"GET 200 blank", get, Resposta(200, " \r\n"), Eh<net::EJSONParseError>, "O WMS não respondeu nada"},
        {"GET 200 data of the wrong shape", get, Resposta(200, R"({"data":[1]})"), Eh<net::EJSONParseError>,
         "O WMS respondeu num formato inesperado: product deveria ser um objeto"},
        {"GET 200 empty data", get, Resposta(200, R"({"data":{}})"), Eh<net::EJSONParseError>,
         "O WMS respondeu sem a data em createdAt"},
        {"GET 200 short date", get, Resposta(200, R"({"data":{"id":"1","createdAt":"2024-03-05"}})"),
         Eh<net::EJSONParseError>, "O WMS respondeu uma data inválida em createdAt: \"2024-03-05\""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Peer peer(caso.resposta);
        TWmsClient c(Config(peer.server.BaseUrl()), std::string());
        try {
            caso.chamar(c);
            // Reached just when the call returns normally. It records a failure without throwing,
            // so the handler below doesn't see it.
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            // The handler takes any std::exception, so a wrong type is reported here with its
            // class name and text instead of ending the test.
            EXPECT_TRUE(caso.tipo(e)) << core::ExceptionClassName(e) << ": " << e.what();
            if (caso.mensagem) {
                EXPECT_EQ(Texto(e), caso.mensagem);
            }
        }
    }
}

TEST(WmsClient, RespostasVaziasEFragmentadas) {
    {
        // No body and no content type at all: both a DELETE and a PATCH must take this as success
        // and not try to parse it.
        Peer peer(Resposta(204, "", "", "No Content"));
        TWmsClient c(Config(peer.server.BaseUrl()), std::string());
        EXPECT_TRUE(c.DeleteProduct("1"));
        EXPECT_TRUE(c.UpdateOrderByNumber("DAV1", {}));
    }
    {
        // A chunked answer (no Content-Length) is read like any other.
        FakeHttpReply r = Resposta(200, kPedido);
        // Seven bytes is far shorter than the order, so the JSON is split in the middle of names
        // and values and has to be joined before parsing.
        r.ChunkSize = 7;
        Peer peer(r);
        {
            // The fake really sends it in chunks, without a length.
            net::THttpOptions o;
            // This bare client doesn't read the configuration, so it must be given the test
            // authority itself.
            o.CaFile = testsupport::TestAuthority().CaFile;
            net::THttpClient http(o);
            const net::THttpResponse bruta = http.Get(peer.server.BaseUrl() + "/");
            EXPECT_EQ(bruta.Header("Transfer-Encoding"), "chunked");
            EXPECT_EQ(bruta.Header("Content-Length"), "");
            // The body must come back joined, with the chunk sizes removed.
            EXPECT_EQ(bruta.Body, kPedido);
        }
        TWmsClient c(Config(peer.server.BaseUrl()), std::string());
        // The same reply serves both calls: the creation takes the id, the search by number the
        // full order.
        EXPECT_EQ(c.CreateOrder({}), "o1");
        EXPECT_EQ(c.GetOrderByNumber("DAV1").customerName, "C");
    }
}

// However the connection fails, the user must read the same sentence, with no socket error text in
// it.
TEST(WmsClient, ServidorForaDoArLentoOuFechando) {
    {
        FakeHttpReply r;
        // The connection is made and then dropped before a status line, so this fails while
        // reading, not while connecting.
        r.CloseWithoutReply = true;
        Peer peer(r);
        TWmsClient c(Config(peer.server.BaseUrl()), std::string());
        try {
            c.CreateOrder({});
            ADD_FAILURE();
        } catch (const std::exception& e) {
            EXPECT_EQ(Texto(e), kForaDoAr);
        }
    }
    {
        FakeHttpReply r = Resposta(200, kProduto);
        // The reply is held back for 3000 ms against a read timeout of 300, a gap wide enough that
        // the timeout strikes first even on a slow machine.
        r.DelayMs = 3000;
        Peer peer(r);
        auto config = Config(peer.server.BaseUrl());
        config->SetInteger("server.read_timeout", 300);
        TWmsClient c(config, std::string());
        try {
            c.GetProduct("1");
            ADD_FAILURE();
        } catch (const std::exception& e) {
            EXPECT_EQ(Texto(e), kForaDoAr);
        }
    }
    {
        int porta;
        {
            // The listener exists just to obtain a port number. It is gone when the inner block
            // ends, so the client then connects to a port where nobody listens.
            testsupport::FakeListener fechado;
            porta = fechado.Port();
        }
        TWmsClient c(Config("https://127.0.0.1:" + std::to_string(porta)), std::string());
        try {
            c.GetProducts();
            ADD_FAILURE();
        } catch (const std::exception& e) {
            EXPECT_EQ(Texto(e), kForaDoAr);
        }
    }
}

// However much the WMS writes in its message, the error (shown in a box,
// written in the log) carries its first 300 characters and "…".
TEST(WmsClient, UmaMensagemEnormeDoServidorECortada) {
    // Two mebibytes, so the reply is far beyond the limit and the cut has to happen when the
    // message is built.
    const std::string enorme(2 * 1024 * 1024, 'x');
    // The ellipsis comes on top of the 300 characters. It is one character but three bytes in
    // UTF-8, so this string is 303 bytes long.
    const std::string cortada = std::string(300, 'x') + "…";
    // The limit applies to the joined text, not to each part: in the "detail" row "X" and "\r\n"
    // use 3 of the 300 characters, which leaves 297 for the detail. The last row is exactly 300
    // long and must not get an ellipsis.
    struct Caso {
        const char* nome;
        std::string corpo;
        std::string mensagem;
    } casos[] = {
        {"message", R"({"message":")" + enorme + R"("})", cortada},
        {"detail", R"({"message":"X","detail":")" + enorme + R"("})", "X\r\n" + std::string(297, 'x') + "…"},
        {"a short message stays whole", R"({"message":")" + std::string(300, 'y') + R"("})", std::string(300, 'y')},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Peer peer(Resposta(500, caso.corpo));
        TWmsClient c(Config(peer.server.BaseUrl()), std::string());
        try {
            c.GetProduct("1");
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_EQ(Texto(e), caso.mensagem);
        }
    }
}

// Login goes by the JSON envelope and not by the HTTP status: a 200 whose statusCode is 401 fails,
// and a 500 with statusCode 0 and valid data succeeds.
TEST(WmsClient, LoginJulgadoPeloEnvelope) {
    struct Caso {
        const char* nome;
        // Null marks the row whose body is generated by Aninhado in the loop, as a plain pointer
        // can't own a string built at run time.
        const char* corpo;
        const char* mensagem;
    } casos[] = {
        {"not JSON", "oops", "O servidor de atualizações não retornou os dados esperados"},
        {"status code", R"({"statusCode":401,"message":"negado"})",
         "Ocorreu um erro tentando realizar operação: \r\nCódigo: 401 \r\nMensagem: negado"},
        {"empty list", R"({"data":[]})", "A lista de objetos retornou vazio"},
        {"nested 100000 levels", nullptr, "O servidor de atualizações não retornou os dados esperados"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        Peer peer(Resposta(200, caso.corpo ? caso.corpo : Aninhado(100000)));
        TWmsClient c(Config(peer.server.BaseUrl()), std::string());
        try {
            c.Login({"a", "b"});
            ADD_FAILURE();
        } catch (const std::exception& e) {
            EXPECT_EQ(Texto(e), caso.mensagem);
        }
    }
    // The opposite case: the HTTP status says failure, but the envelope has statusCode 0 and both
    // tokens, so the login has to succeed.
    Peer peer(Resposta(500, R"({"statusCode":0,"data":{"token":"t","refreshToken":"r"}})"));
    TWmsClient c(Config(peer.server.BaseUrl()), std::string());
    EXPECT_EQ(c.Login({"a", "b"}).refreshToken, "r");
}

// An image's number is its position in the list, not a count of files sent. With the second file
// missing, the third still goes up as number 3, and the list is cut after position seven.
TEST(WmsClient, ImagensNumeradasPelaPosicaoAteSete) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::string pasta = core::GetTempDir() + "wms_imagens_" + std::to_string(::getpid()) + "/";
    ::mkdir(pasta.c_str(), 0700);
    std::vector<std::string> nomes;
    // Nine names are two more than the limit, so f8 and f9 exist on disk and can be left out just
    // because of their position.
    for (int i = 1; i <= 9; ++i) {
        const std::string nome = pasta + "f" + std::to_string(i) + ".jpg";
        // f2 is listed but not created. The temporary stream closes at the end of the statement,
        // so the content is on disk before the upload. "JPEG" plus the number shows later which
        // file a request carried.
        if (i != 2) std::ofstream(nome, std::ios::binary) << "JPEG" << i;
        nomes.push_back(nome);
    }
    Peer peer(Resposta(200, "{}"));
    TWmsClient c(Config(peer.server.BaseUrl()), std::string());
    c.UploadProductImages("p1", nomes);
    // A missing file given on its own must neither throw nor send anything; the count below would
    // otherwise be 7.
    c.UploadProductImage("p1", pasta + "nao-existe.jpg", 1);
    const auto reqs = peer.server.Requests();
    ASSERT_EQ(reqs.size(), 6u);  // 1, 3..7 (2 missing, 8 and 9 past the seventh)
    // The ASSERT above also keeps the loop index inside this array of six.
    const int numeros[] = {1, 3, 4, 5, 6, 7};
    for (std::size_t i = 0; i < reqs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reqs[i].Method, "POST");
        EXPECT_EQ(reqs[i].Target, "/api/v1/products/p1/images/" + std::to_string(numeros[i]) + "?");
        EXPECT_EQ(reqs[i].Header("x-api-key"), kChave);
        const std::string tipo = reqs[i].Header("Content-Type");
        // rfind with position 0 can match just at the start, so this is a prefix test.
        ASSERT_EQ(tipo.rfind("multipart/form-data; boundary=", 0), 0u) << tipo;
        // The client chooses the boundary, so it is read from the header and then used to build
        // the expected body.
        const std::string fronteira = tipo.substr(tipo.find('=') + 1);
        // Compares the whole multipart body byte for byte. The file name must appear without its
        // folder, and the part is sent as application/octet-stream even for a .jpg.
        EXPECT_EQ(reqs[i].Body, "--" + fronteira + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"f" +
                                    std::to_string(numeros[i]) +
                                    ".jpg\"\r\nContent-Type: application/octet-stream\r\n\r\nJPEG" +
                                    std::to_string(numeros[i]) + "\r\n--" + fronteira + "--\r\n");
    }
    // Removing f2, which was never created, just returns an error code. The folder has to be empty
    // before rmdir can delete it.
    for (const auto& n : nomes) std::remove(n.c_str());
    ::rmdir(pasta.c_str());
}

// The certificate check can't be turned off by settings. One server is used for three clients, so
// the final request count covers the two refused attempts as well.
TEST(WmsClient, TlsSempreVerificado) {
    const auto& certs = testsupport::TestAuthority();
    Peer peer(Resposta(200, kProduto), true);
    auto config = Config(peer.server.BaseUrl());
    // Old settings asking for SSL without verification change nothing.
    config->SetString("webserver.ssl.options.version", "sslvSSLv23");
    config->SetString("webserver.ssl.options.mode", "sslmUnassigned");
    // The system's authorities do not know the test authority.
    config->SetString("webserver.ssl.ca_file", "");
    {
        TWmsClient c(config, std::string());
        EXPECT_THROW(c.GetProduct("1"), net::ETlsError);
    }
    // Naming some authority file is not enough; it has to be the one that vouches for this server.
    config->SetString("webserver.ssl.ca_file", certs.OtherCaFile);
    {
        TWmsClient c(config, std::string());
        EXPECT_THROW(c.GetProduct("1"), net::ETlsError);
    }
    config->SetString("webserver.ssl.ca_file", certs.CaFile);
    TWmsClient c(config, std::string());
    EXPECT_EQ(c.GetProduct("1").id, "p1");
    // One request in total: the two failed handshakes ended before a request, and with it the key,
    // was sent.
    ASSERT_EQ(peer.server.Requests().size(), 1u);
    EXPECT_TRUE(peer.server.Requests()[0].Tls);
}

// Returns an empty string when the file can't be opened, so a log that doesn't exist yet counts as
// size 0. The stream buffer iterators copy raw bytes and keep the white space.
std::string LerArquivo(const std::string& nome) {
    std::ifstream in(nome, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A client made while "logger.conf" beside the program names the level.
std::unique_ptr<TWmsClient> ClienteComNivel(const std::string& endereco, const char* nivel) {
    const std::string conf = core::GetExeDir() + "logger.conf";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the constructor runs.
    std::ofstream(conf) << "level=" << nivel << "\n";
    auto c = std::make_unique<TWmsClient>(Config(endereco), std::string());
    // Removed at once, so that clients built later in this process don't pick up the same level.
    std::remove(conf.c_str());
    return c;
}

// DEBUG must record the address of a request but not its body, ALL records the body too, and the
// key may appear at neither level. The file itself must be readable and writable by its owner
// alone.
TEST(WmsClient, LogDonoApenasSemAChaveECorposSoNoNivelMaisDetalhado) {
    Peer peer(Resposta(200, kProduto));
    // The log may already hold text from earlier tests or runs, so its size is noted first and
    // just what comes after it is judged.
    const std::size_t antes = LerArquivo(ArquivoLogWms()).size();
    {
        auto c = ClienteComNivel(peer.server.BaseUrl(), "DEBUG");
        // The marker is sent as the product name, while the canned reply has the name "N". Finding
        // it in the log therefore proves that the request body was written. The inner block
        // destroys the client before the log is read.
        c->CreateProduct({"P0001", "CLIENTE SIGILOSO", "", ""});
    }
    std::string novo = LerArquivo(ArquivoLogWms()).substr(antes);
    EXPECT_NE(novo.find("Realizando requisição POST em: " + peer.server.BaseUrl() + "/api/v1/products?"),
              std::string::npos)
        << novo;
    EXPECT_EQ(novo.find("CLIENTE SIGILOSO"), std::string::npos);
    {
        auto c = ClienteComNivel(peer.server.BaseUrl(), "ALL");
        c->CreateProduct({"P0001", "CLIENTE SIGILOSO", "", ""});
    }
    // Reads from the same starting point again, so this text holds the output of both clients and
    // the search for the key covers both levels.
    novo = LerArquivo(ArquivoLogWms()).substr(antes);
    EXPECT_NE(novo.find("CLIENTE SIGILOSO"), std::string::npos);
    EXPECT_EQ(novo.find(kChave), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(ArquivoLogWms().c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ArquivoLogWms(), core::GetExeDir() + "wms.log");
}

// The WMS key never travels over a plain connection: an http address is
// refused in words naming the setting, and nothing is sent there.
TEST(WmsClient, APlainAddressIsRefusedNamingTheSettingAndNothingIsSent) {
    // A working server that would answer, so a request that slipped out would be recorded instead
    // of failing for some other reason.
    Peer claro(Resposta(200, kProduto), false);
    TWmsClient c(Config(claro.server.BaseUrl()), std::string());
    try {
        c.GetProduct("1");
        ADD_FAILURE() << "the key went over a plain connection";
    } catch (const std::exception& e) {
        // The text names the host and port without the scheme or a path, so the port picked for
        // this run has to be inserted.
        EXPECT_EQ(Texto(e), "O endereço do servidor WMS nos parâmetros da empresa (end_point_wms) (127.0.0.1:" +
                                std::to_string(claro.server.Port()) +
                                ") não usa conexão segura (https): a chave de acesso não é enviada por uma conexão "
                                "aberta. Corrija o endereço e tente novamente");
    }
    // An exception alone could also come after sending; the empty list proves that the refusal
    // came first.
    EXPECT_TRUE(claro.server.Requests().empty());
}

}  // namespace
}  // namespace wms
