/*
 * Drives TRendivaClient against a fake web server and checks both what it sends and how it judges
 * the answer. Small builders make a configuration, a filled order and a cancellation; a request
 * test starts a server with a canned reply, points a client at it, posts, and reads back the
 * requests the server kept. The date texts, the JSON objects and the contact list are checked
 * first without a network, because the request tests compare the posted body with what those same
 * ToJSON methods write. The server has to exist before the configuration, since its port is part
 * of the address.
 */
#include "clients/uRendivaClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/NetErrors.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/TestTls.h"

namespace {

using nlohmann::json;
using namespace rendiva;
using testsupport::FakeHttpReply;
using testsupport::FakeHttpRequest;
using testsupport::FakeHttpServer;
using testsupport::FakeHttpsServer;

// Builds a canned JSON reply. Status and reason default to 200 OK, so a test names them only when
// the status itself is under test; the content type stays JSON even for the HTML bodies used as
// bad answers.
FakeHttpReply Resposta(std::string body, int status = 200, std::string reason = "OK") {
    FakeHttpReply r;
    r.Status = status;
    r.Reason = std::move(reason);
    r.Headers = {{"Content-Type", "application/json"}};
    r.Body = std::move(body);
    return r;
}

// The smallest answer the client accepts with a result code and a message. Tests that read the id
// back expect 4321, so the two have to change together.
const char* const kAceita = "{\"resultCode\":0,\"transaction_id\":4321,\"resultMsg\":\"OK\"}";

// Makes the settings for one client. The default key is a distinctive text because the log test
// searches the log lines for it; passing an empty key still writes the setting, which is not the
// same as leaving it out.
std::shared_ptr<core::IConfiguration> Configuracao(const std::string& endPoint,
                                                   const std::string& chave = "chave-secreta-123") {
    auto c = core::TConfiguration::Create();
    c->SetString("server.end_point", endPoint);
    c->SetString("server.api_key", chave);
    // Milliseconds. The slow-peer test depends on the 1500 below being well under both its 4000
    // limit and the 5000 the server waits.
    c->SetInteger("server.connect_timeout", 2000);
    c->SetInteger("server.timeout", 1500);
    // The key goes only over TLS: the fake platform speaks it with the test authority.
    c->SetString("webserver.ssl.ca_file", testsupport::TestAuthority().CaFile);
    return c;
}

// An order with every member filled and one contact.
std::shared_ptr<TOrder> PedidoCompleto() {
    auto p = std::make_shared<TOrder>();
    p->SetStoreCNPJ("11222333000181");
    p->SetOrderNumber("DAV0000001234");
    // The 500 milliseconds are there to be lost: the text form stops at seconds, so the order is
    // expected to read back as 14:07:09 exactly.
    p->SetOrderPlacedDateTime(rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 500));
    auto d = p->GetDestination();
    d->SetCustomerInstructions("Entregar após as 14h");
    auto l = d->GetDeliveryPlace();
    l->SetStreet("Rua das Acácias");
    l->SetNumber("120");
    l->SetComplement("Fundos");
    l->SetNeighborhood("Centro");
    l->SetCity("Fortaleza");
    l->SetState("CE");
    l->SetPostalCode("60000000");
    auto k = std::make_shared<TContact>();
    // The accented name and street also check that UTF-8 text survives the trip into JSON and
    // through the request body.
    k->SetName("000001-JOÃO DA SILVA");
    k->SetCellPhoneNumber("85999990000");
    k->SetEmail("joao@example.com");
    d->GetContacts()->Add(k);
    auto c = d->GetCustomer();
    c->SetCustomerCode("1");
    c->SetCPF_CNPJ("52998224725");
    c->SetRazaoSocial("JOÃO DA SILVA");
    c->SetStreet("Rua das Acácias");
    c->SetNumber("120");
    c->SetComplement("Fundos");
    c->SetNeighborhood("Centro");
    c->SetCity("Fortaleza");
    c->SetState("CE");
    c->SetPostalCode("60000000");
    c->SetPhoneNumber("85999990000");
    c->SetEmail("joao@example.com");
    return p;
}

// A cancellation dated one millisecond before a full second. Rounding would turn 23:59:58.999 into
// 23:59:59, while the tests expect 23:59:58, so the fraction has to be cut off.
std::shared_ptr<TOrderCanceled> Cancelamento() {
    auto c = std::make_shared<TOrderCanceled>();
    c->SetStoreCNPJ("11222333000181");
    c->SetOrderNumber("PV0000000057");
    c->SetCancelDate(rtl::EncodeDateTime(2024, 12, 31, 23, 59, 58, 999));
    c->SetCanceledBy(2);
    return c;
}

TEST(RendivaDatas, DateTextsHaveNoMillisecondsAndReadBackByPosition) {
    EXPECT_EQ(DataHoraParaTexto(rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 500)), "2024-03-05 14:07:09");
    // A year below 1000 is padded to four digits. Reading goes by position, so a three-digit year
    // would shift the parts that follow.
    EXPECT_EQ(DataHoraParaTexto(rtl::EncodeDateTime(987, 1, 2, 0, 0, 0, 0)), "0987-01-02 00:00:00");
    EXPECT_DOUBLE_EQ(TextoParaDataHora("2024-03-05 14:07:09"), rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
    // Fixed positions: the separators are not looked at.
    EXPECT_DOUBLE_EQ(TextoParaDataHora("2024/03/05T14:07:09Z"), rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
    // In turn: nothing at all, a date without its time, a letter among the month's digits, a month
    // out of range and letters for the year. Each must raise a conversion error rather than give
    // some default date.
    for (const char* ruim : {"", "2024-03-05", "2024-0x-05 14:07:09", "2024-13-05 14:07:09", "abcd-03-05 14:07:09"}) {
        SCOPED_TRACE(ruim);
        EXPECT_THROW(TextoParaDataHora(ruim), rtl::EConvertError);
    }
}

TEST(RendivaObjetos, OrderWritesEveryMemberAndReadsItBack) {
    json j = json::object();
    PedidoCompleto()->ToJSON(j);
    // Written out by hand rather than built with the classes, so a renamed or missing member shows
    // up here. The request tests could not notice that, because they use ToJSON for both sides of
    // the comparison.
    const json esperado = json::parse(R"({
      "storeCNPJ": "11222333000181", "orderNumber": "DAV0000001234", "orderPlacedDateTime": "2024-03-05 14:07:09",
      "destination": {
        "customerInstructions": "Entregar após as 14h",
        "deliveryPlace": {"street": "Rua das Acácias", "number": "120", "complement": "Fundos",
                          "neighborhood": "Centro", "city": "Fortaleza", "state": "CE", "postalCode": "60000000"},
        "contacts": [{"name": "000001-JOÃO DA SILVA", "cellPhoneNumber": "85999990000", "email": "joao@example.com"}],
        "customer": {"customerCode": "1", "CPF_CNPJ": "52998224725", "razaoSocial": "JOÃO DA SILVA", "fantasia": "",
                     "street": "Rua das Acácias", "number": "120", "complement": "Fundos", "neighborhood": "Centro",
                     "city": "Fortaleza", "state": "CE", "postalCode": "60000000", "phoneNumber": "85999990000",
                     "email": "joao@example.com"}}})");
    EXPECT_EQ(j, esperado) << j.dump(2);

    TOrder lido;
    lido.FromJSON(j);
    // Writing the object that was read must give the same JSON again. This catches a member that
    // ToJSON writes but FromJSON skips, since it would come back empty.
    json de_novo = json::object();
    lido.ToJSON(de_novo);
    EXPECT_EQ(de_novo, j);
    EXPECT_EQ(lido.GetDestination()->GetContacts()->GetCount(), 1);
    EXPECT_EQ(lido.GetDestination()->GetCustomer()->GetCustomerCode(), "1");
    // The time read back has lost the half second the order was built with, so it is compared with
    // a value whose milliseconds are 0.
    EXPECT_DOUBLE_EQ(lido.GetOrderPlacedDateTime(), rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
}

TEST(RendivaObjetos, EmptyOrderWritesEmptyTextsAndAnEmptyContactArray) {
    TOrder vazio;
    json j = json::object();
    vazio.ToJSON(j);
    const json& d = j["destination"];
    // The type is asserted before the emptiness because a JSON null also counts as empty; without
    // this line a null in place of the array would pass.
    ASSERT_TRUE(d["contacts"].is_array());
    EXPECT_TRUE(d["contacts"].empty());
    // The sizes pin the number of keys. An untouched order still writes its members as empty texts
    // instead of leaving them out, and the loop below would not notice a key that is absent.
    EXPECT_EQ(d["customer"].size(), 13u);
    EXPECT_EQ(d["deliveryPlace"].size(), 7u);
    for (const auto& [chave, valor] : d["customer"].items()) {
        SCOPED_TRACE(chave);
        EXPECT_EQ(valor, "");
    }
    EXPECT_EQ(d["customerInstructions"], "");
}

TEST(RendivaObjetos, CancellationWritesItsFourMembersAndReadsThemBack) {
    json j = json::object();
    Cancelamento()->ToJSON(j);
    EXPECT_EQ(j, json::parse(R"({"storeCNPJ": "11222333000181", "orderNumber": "PV0000000057",
                                 "cancelDate": "2024-12-31 23:59:58", "canceledBy": 2})"));
    // Reads into a fresh object, so the values checked next can only have come from the JSON.
    TOrderCanceled lido;
    lido.FromJSON(j);
    EXPECT_EQ(lido.GetCanceledBy(), 2);
    EXPECT_EQ(lido.GetOrderNumber(), "PV0000000057");
    EXPECT_DOUBLE_EQ(lido.GetCancelDate(), rtl::EncodeDateTime(2024, 12, 31, 23, 59, 58, 0));
}

TEST(RendivaObjetos, ContactListKeepsOrderAndRefusesBadIndexes) {
    TContacts lista;
    auto a = std::make_shared<TContact>(), b = std::make_shared<TContact>(), c = std::make_shared<TContact>();
    a->SetName("a");
    b->SetName("b");
    c->SetName("c");
    // Add returns the index given to the new item. The third contact goes in second on purpose,
    // leaving a gap in the order for Insert to fill.
    EXPECT_EQ(lista.Add(a), 0);
    EXPECT_EQ(lista.Add(c), 1);
    // Inserting at 1 pushes the item there to 2, so the list goes from a, c to a, b, c.
    lista.Insert(1, b);
    EXPECT_EQ(lista.First(), a);
    EXPECT_EQ(lista.Last(), c);
    EXPECT_EQ(lista.IndexOf(b), 1);
    // Swaps the two ends and leaves the middle alone: a, b, c becomes c, b, a, which the array
    // written below must show.
    lista.Exchange(0, 2);
    json arr = json::array();
    lista.ToJSON(arr);
    ASSERT_EQ(arr.size(), 3u);
    EXPECT_EQ(arr[0]["name"], "c");
    EXPECT_EQ(arr[2]["name"], "a");
    // Remove returns the index the item had, or -1 once it is gone. Two items remain afterwards,
    // so index 2 in the next check is the first one past the end.
    EXPECT_EQ(lista.Remove(b), 1);
    EXPECT_EQ(lista.Remove(b), -1);
    EXPECT_THROW(lista.Get(2), rtl::EArgumentException);
    EXPECT_THROW(lista.Delete(-1), rtl::EArgumentException);
    // Reading replaces the contents instead of adding to them: the two contacts still in the list
    // go, and the count is 2, not 4.
    lista.FromJSON(json::parse(R"([{"name":"x"},{"name":"y","email":"y@e"}])"));
    ASSERT_EQ(lista.GetCount(), 2);
    EXPECT_EQ(lista.Get(1)->GetEmail(), "y@e");
    lista.Clear();
    EXPECT_EQ(lista.GetCount(), 0);
}

TEST(RendivaClient, ConstructionNeedsTheKeyLineButNotAValue) {
    auto semChave = core::TConfiguration::Create();
    // Nothing is contacted at this address. The missing key already stops the constructor, and the
    // message checked below is the one about the key.
    semChave->SetString("server.end_point", "http://127.0.0.1:1");
    try {
        TRendivaClient c(semChave);
        FAIL() << "no error";
    } catch (const core::EValidationError& e) {
        EXPECT_STREQ(e.what(), "O token de acesso (api_key), não foi informado. Verifique e tente novamente");
    }

    // A key that is present but empty is accepted, and the header is still sent with an empty
    // value. HasHeader is checked apart from the value to tell an empty header from an absent one.
    FakeHttpsServer server([](const FakeHttpRequest&) { return Resposta(kAceita); });
    TRendivaClient c(Configuracao(server.BaseUrl(), ""));
    c.EnviarEntrega(PedidoCompleto());
    auto reqs = server.Requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_TRUE(reqs[0].HasHeader("x-api-key"));
    EXPECT_EQ(reqs[0].Header("x-api-key"), "");
}

TEST(RendivaClient, MissingEndPointIsLoggedAndRefusedBeforeAnyRequest) {
    auto cfg = core::TConfiguration::Create();
    cfg->SetString("server.api_key", "k");
    // Construction succeeds without an address; the end point is only looked at when an operation
    // runs.
    TRendivaClient c(cfg);
    std::vector<std::string> log;
    c.SetLogAtivo(true);
    c.SetOnLog([&](const std::string& t) { log.push_back(t); });
    try {
        c.CancelarEntrega(Cancelamento());
        FAIL() << "no error";
    } catch (const core::EValidationError& e) {
        EXPECT_STREQ(e.what(), "Informe um endereço web válido nas configurações do sistema e tente novamente");
    }
    // The whole log is compared, so the error must be its only line: no request line may come
    // before it.
    EXPECT_EQ(log, (std::vector<std::string>{"Erro: ApiEndPoint não informado"}));
}

// Checks the path join as well as the headers. One trailing slash is dropped from the configured
// address before the operation's path, which begins with a slash, is added: "/api/" gives
// "/api/orders/...", while "/api//" loses only one and gives "/api//orders/...".
TEST(RendivaClient, PostsTheOrderWithItsHeadersToTheDeliveryPaths) {
    struct Caso {
        const char* nome;
        std::string sufixoEndPoint;
        bool cancelar;
        std::string alvo;
    } casos[] = {
        {"new, no slash", "/api", false, "/api/orders/delivery/new/"},
        {"new, one slash dropped", "/api/", false, "/api/orders/delivery/new/"},
        {"new, two slashes keep one", "/api//", false, "/api//orders/delivery/new/"},
        {"cancel", "/api/", true, "/api/orders/delivery/canceled/"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        // A new server for each case keeps the request count at one and the request at index 0 the
        // one just sent.
        FakeHttpsServer server([](const FakeHttpRequest&) { return Resposta(kAceita); });
        TRendivaClient c(Configuracao(server.BaseUrl() + k.sufixoEndPoint));
        clients::TJsonResposta r = k.cancelar ? c.CancelarEntrega(Cancelamento()) : c.EnviarEntrega(PedidoCompleto());
        ASSERT_TRUE(r);
        EXPECT_EQ((*r)["transaction_id"], 4321);
        auto reqs = server.Requests();
        ASSERT_EQ(reqs.size(), 1u);
        const FakeHttpRequest& q = reqs[0];
        EXPECT_EQ(q.Method, "POST");
        EXPECT_EQ(q.Target, k.alvo);
        EXPECT_EQ(q.Header("x-api-key"), "chave-secreta-123");
        EXPECT_EQ(q.Header("Content-Type"), "application/json");
        EXPECT_EQ(q.Header("User-Agent"), TRendivaClient::UserAgent);
        // Compared as parsed JSON, so key order and spacing in the body do not matter.
        json corpo = json::parse(q.Body);
        json esperado = json::object();
        if (k.cancelar)
            Cancelamento()->ToJSON(esperado);
        else
            PedidoCompleto()->ToJSON(esperado);
        EXPECT_EQ(corpo, esperado);
    }
}

// Shows the order of the checks. The status comes first, so a 404 with an acceptable body is still
// refused; then the body must be a JSON object of limited depth; last, a result code that is
// present must be zero, whether it arrives as a number or as text. An answer without a result code
// passes.
TEST(RendivaClient, RepliesAreCheckedInOrderAndEachRequestLeavesOnce) {
    struct Caso {
        const char* nome;
        // Nesting is counted with the outer object as level 1: 63 arrays inside it make 64 levels
        // and are read, 64 arrays make 65 and are refused.
        FakeHttpReply resposta;
        bool cancelar;
        // Compared in full, so the texts fix small details: a missing transaction id is shown as
        // 0, sending says "Servidor" where cancelling says "servidor", and platform text is cut to
        // 300 characters with an ellipsis after it.
        std::string erro;  // empty: accepted
    } casos[] = {
        {"accepted", Resposta(kAceita), false, ""},
        {"no resultCode passes unchanged", Resposta("{\"transaction_id\":15}"), false, ""},
        {"resultCode error carries the transaction id",
         Resposta("{\"resultCode\":3,\"transaction_id\":77,\"resultMsg\":\"Falha\"}"), false,
         "O Rendiva retornou a(s) seguinte(s) mensagem(ns) de erro: \r\n77: Falha"},
        {"resultCode as text", Resposta("{\"resultCode\":\"5\",\"resultMsg\":\"Recusado\"}"), true,
         "O Rendiva retornou a(s) seguinte(s) mensagem(ns) de erro: \r\n0: Recusado"},
        {"200 not json", Resposta("<html>ok</html>"), false, "O serviço Rendiva não retornou os dados esperados"},
        {"200 json that is not an object", Resposta("[1,2]"), false,
         "O serviço Rendiva não retornou os dados esperados"},
        {"empty body", Resposta(""), true, "O serviço Rendiva não retornou os dados esperados"},
        // Refused before anything reads it: 100000 levels around the result code.
        {"resultCode nested 100000 levels deep",
         Resposta("{\"resultCode\":" + std::string(100000, '[') + "1" + std::string(100000, ']') + "}"), false,
         "O serviço Rendiva não retornou os dados esperados"},
        {"answer nested 65 levels deep",
         Resposta("{\"resultCode\":0,\"x\":" + std::string(64, '[') + std::string(64, ']') + "}"), true,
         "O serviço Rendiva não retornou os dados esperados"},
        {"answer nested 64 levels deep is read",
         Resposta("{\"resultCode\":0,\"x\":" + std::string(63, '[') + std::string(63, ']') + "}"), true, ""},
        {"500 html, new", Resposta("<html>erro</html>", 500, "Internal Server Error"), false,
         "O Servidor retornou o seguinte erro: 500-Internal Server Error"},
        {"500 html, cancel", Resposta("<html>erro</html>", 500, "Internal Server Error"), true,
         "O servidor retornou o seguinte erro: 500-Internal Server Error"},
        // The platform's words, however many, reach the box and the log cut.
        {"a 2 MB message is cut",
         Resposta("{\"resultCode\":3,\"transaction_id\":77,\"resultMsg\":\"" + std::string(2 * 1024 * 1024, 'm') +
                  "\"}"),
         false, "O Rendiva retornou a(s) seguinte(s) mensagem(ns) de erro: \r\n77: " + std::string(300, 'm') + "…"},
        {"a long reason phrase is cut", Resposta("", 500, std::string(50000, 'r')), false,
         "O Servidor retornou o seguinte erro: 500-" + std::string(300, 'r') + "…"},
        {"error status with a json body", Resposta(kAceita, 404, "Not Found"), false,
         "O Servidor retornou o seguinte erro: 404-Not Found"},
        {"redirect is not followed",
         [] {
             // The target is on the same server, so a client that followed the redirect would
             // leave a second request there and break the count at the end of the loop.
             FakeHttpReply r = Resposta("", 307, "Temporary Redirect");
             r.Headers.push_back({"Location", "/outro"});
             return r;
         }(),
         false, "O Servidor retornou o seguinte erro: 307-Temporary Redirect"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        FakeHttpsServer server([&](const FakeHttpRequest&) { return k.resposta; });
        TRendivaClient c(Configuracao(server.BaseUrl()));
        // The narrower types are caught first and count as failures. A refusal by the platform
        // must arrive as the plain Exception class, distinct from bad settings and from network
        // trouble.
        try {
            auto r = k.cancelar ? c.CancelarEntrega(Cancelamento()) : c.EnviarEntrega(PedidoCompleto());
            EXPECT_TRUE(k.erro.empty()) << "no error";
            ASSERT_TRUE(r);
            // An accepted answer is handed back as it came, with nothing added or removed.
            EXPECT_EQ(*r, json::parse(k.resposta.Body));
        } catch (const core::EValidationError& e) {
            ADD_FAILURE() << e.what();
        } catch (const net::ENetError& e) {
            ADD_FAILURE() << e.what();
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.what(), k.erro);
            EXPECT_STREQ(e.ClassName(), "Exception");
        }
        // Holds for refused answers too: an error must not make the client post the same delivery
        // again.
        EXPECT_EQ(server.Requests().size(), 1u);
    }
}

TEST(RendivaClient, SlowOrSilentPeersFailWithinTheTimeOutAfterOneRequest) {
    FakeHttpReply lenta = Resposta(kAceita);
    // Longer than the 1500 ms request time-out and also than the limit checked below, so waiting
    // for the answer could not pass.
    lenta.DelayMs = 5000;
    FakeHttpReply fecha;
    fecha.CloseWithoutReply = true;
    {
        FakeHttpsServer server([&](const FakeHttpRequest&) { return lenta; });
        TRendivaClient c(Configuracao(server.BaseUrl()));
        const auto inicio = std::chrono::steady_clock::now();
        EXPECT_THROW(c.EnviarEntrega(PedidoCompleto()), net::EReadTimeout);
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(4000));
        // The elapsed time alone would not reveal a retry, as two waits of 1500 ms still fit into
        // 4000 ms; the request count does.
        EXPECT_EQ(server.Requests().size(), 1u);
    }
    {
        // Here the peer takes the request and closes the connection, which must surface as a
        // socket error and not as an empty answer.
        FakeHttpsServer server([&](const FakeHttpRequest&) { return fecha; });
        TRendivaClient c(Configuracao(server.BaseUrl()));
        EXPECT_THROW(c.EnviarEntrega(PedidoCompleto()), net::ESocketError);
        EXPECT_EQ(server.Requests().size(), 1u);
        // A failed request leaves the client usable.
        EXPECT_THROW(c.CancelarEntrega(Cancelamento()), net::ESocketError);
        EXPECT_EQ(server.Requests().size(), 2u);
    }
}

TEST(RendivaClient, TlsPeerIsVerifiedAgainstTheTrustedAuthority) {
    const auto& certs = testsupport::TestAuthority();
    // The answer depends on whether the request came over TLS. A plain request would get an empty
    // object, so finding id 4321 below proves the encrypted path was used.
    FakeHttpServer server([](const FakeHttpRequest& q) { return Resposta(q.Tls ? kAceita : "{}"); }, true);

    auto confiavel = Configuracao(server.BaseUrl());
    confiavel->SetString("webserver.ssl.ca_file", certs.CaFile);
    // Old protocol names in the settings do not lower the floor.
    confiavel->SetString("webserver.ssl.options.version", "sslvSSLv23");
    TRendivaClient c(confiavel);
    auto r = c.EnviarEntrega(PedidoCompleto());
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["transaction_id"], 4321);

    auto outra = Configuracao(server.BaseUrl());
    // The server's certificate does not come from this second authority, so the handshake must
    // fail before the order or the key is sent.
    outra->SetString("webserver.ssl.ca_file", certs.OtherCaFile);
    TRendivaClient naoConfia(outra);
    EXPECT_THROW(naoConfia.EnviarEntrega(PedidoCompleto()), net::ETlsError);
    // The refused handshake carried no request.
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(RendivaClient, LogKeepsAddressSizeAndStatusButNeitherKeyNorBody) {
    // A valid platform error inside a 422 reply. The log must show the status and the size of this
    // text but not its contents.
    const std::string respostaErro = "{\"resultCode\":1,\"transaction_id\":9,\"resultMsg\":\"x\"}";
    FakeHttpsServer server([&](const FakeHttpRequest&) { return Resposta(respostaErro, 422, "Unprocessable Entity"); });
    TRendivaClient c(Configuracao(server.BaseUrl()));
    std::vector<std::string> log;
    c.SetLogAtivo(true);
    c.SetOnLog([&](const std::string& t) { log.push_back(t); });
    EXPECT_THROW(c.EnviarEntrega(PedidoCompleto()), rtl::Exception);
    const std::string url = server.BaseUrl() + "/orders/delivery/new/";
    // Taken from the server's side, so the size expected in the log is that of the body that
    // really arrived.
    const std::string corpo = server.Requests().at(0).Body;
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0],
              "Realizando requisição POST em: " + url + ", conteúdo: " + std::to_string(corpo.size()) + " bytes");
    EXPECT_EQ(log[1],
              "Resposta de " + url + ": 422-Unprocessable Entity, " + std::to_string(respostaErro.size()) + " bytes");
    EXPECT_EQ(log[2], "Erro: 422-Unprocessable Entity");
    for (const std::string& linha : log) {
        SCOPED_TRACE(linha);
        // The key, the customer's document, e-mail and phone, and a word from the street. The
        // street word would also give away a body that was logged only in part.
        for (const char* segredo : {"chave-secreta-123", "52998224725", "joao@example.com", "85999990000", "Acácias"})
            EXPECT_EQ(linha.find(segredo), std::string::npos);
    }
    // Without LogAtivo the callback hears nothing.
    log.clear();
    c.SetLogAtivo(false);
    EXPECT_THROW(c.EnviarEntrega(PedidoCompleto()), rtl::Exception);
    EXPECT_TRUE(log.empty());
}

// The platform's key never travels over a plain connection: an http address
// is refused in words naming the setting, and nothing is sent there.
TEST(RendivaClient, APlainAddressIsRefusedNamingTheSettingAndNothingIsSent) {
    // A server without TLS that would accept the order, so an empty request list at the end can
    // only mean the client held back.
    FakeHttpServer claro([](const FakeHttpRequest&) { return Resposta(kAceita); });
    TRendivaClient c(Configuracao(claro.BaseUrl() + "/"));
    // The address is named by host and port only; the path is left out of the message.
    const std::string esperado =
        "O endereço do serviço Rendiva nos parâmetros da empresa (end_point_rendiva) (127.0.0.1:" +
        std::to_string(claro.Port()) +
        ") não usa conexão segura (https): a chave de acesso não é enviada por uma conexão aberta. Corrija o "
        "endereço e tente novamente";
    // Both operations must refuse, and with the same words. The client is built outside the try
    // block because the refusal belongs to the operation, not to the constructor.
    for (bool cancelar : {false, true}) {
        SCOPED_TRACE(cancelar ? "cancel" : "send");
        try {
            if (cancelar)
                c.CancelarEntrega(Cancelamento());
            else
                c.EnviarEntrega(PedidoCompleto());
            ADD_FAILURE() << "the key went over a plain connection";
        } catch (const net::EInsecureAddress& e) {
            EXPECT_EQ(std::string(e.what()), esperado);
        }
    }
    EXPECT_TRUE(claro.Requests().empty());
}

}  // namespace
