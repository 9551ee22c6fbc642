/*
 * Tests the client that asks a store's server for a product's stock, and the model that asks
 * several stores at once and keeps one row per store. The first group calls the client directly
 * against fake HTTP servers. The second group lists stores in the table empresas_end_remoto, and
 * the model builds a client for each through a factory taken from its surroundings. The stores'
 * answers are queued for the main thread, so a test has to run rtl::CheckSynchronize, as Aguardar
 * does, before the rows change. Products and stock are shared by the whole suite, while the store
 * table is emptied before each test.
 */
#include "clients/uBvAppServerClient.h"

// The dataset layer's headers come before the others.
#include "db/ClientDataSet.h"
#include "db/Field.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "compartilhado/dmConsultaEstoqueLojasModel.h"
#include "net/NetErrors.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "rtl/DateTime.h"
#include "rtl/MainThread.h"
#include "src/brevanto/ProdutosTeste.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/FakeSocket.h"
#include "support/net/TestTls.h"

namespace lojas {
namespace {

using testsupport::FakeHttpReply;
using testsupport::FakeHttpRequest;
using testsupport::FakeHttpServer;

// delayMs holds the answer back; the tests use it to decide which store answers first and to run
// into the read time-out.
FakeHttpReply Json(std::string corpo, int delayMs = 0) {
    FakeHttpReply r;
    r.Body = std::move(corpo);
    r.Headers.emplace_back("Content-Type", "application/json");
    r.DelayMs = delayMs;
    return r;
}

// preco and data are pasted in as raw JSON, so the caller brings the quotes: "null" gives a JSON
// null and "\"2024-03-05\"" gives a string. reser and bloq are fixed at 1 and 2, different from
// each other so that swapped fields would show.
std::string Resposta(double disp, const std::string& preco = "12.5", const std::string& data = "\"2024-03-05\"") {
    return R"({"code":"000","msg":"ok","data":{"precoVendaVarejoAP":)" + preco + R"(,"dtUltAtlzPreco":)" + data +
           R"(,"dtUltCompra":)" + data + R"(,"disp":)" + std::to_string(disp) + R"(,"reser":1,"bloq":2}})";
}

// Returns a shared configuration that a test can still change before it hands it to the client, as
// the version, time-out and authority tests do.
std::shared_ptr<core::IConfiguration> Config(const std::string& endPoint) {
    auto c = core::TConfiguration::Create();
    c->SetString("server.end_point", endPoint);
    c->SetString("webserver.auth.type", "BASIC");
    c->SetString("webserver.auth.username", "loja2");
    c->SetString("webserver.auth.password", "s3nh@");
    c->SetString("webserver.ssl.ca_file", testsupport::TestAuthority().CaFile);
    return c;
}

// "Basic " + base64("loja2:s3nh@")
constexpr const char* kAutorizacao = "Basic bG9qYTI6czNuaEA=";

TEST(BvAppServerClient, AsksTheStockPathWithBasicLoginAndReadsTheAnswer) {
    FakeHttpServer srv([](const FakeHttpRequest&) { return Json(Resposta(7)); }, true);
    // The slash at the end of the address must not be doubled in the path: the target below still
    // starts with one slash before api.
    auto c = Config(srv.BaseUrl() + "/");
    c->SetString("server.api_version", "v2");
    TBvAppServerClient cliente(c);
    compartilhado::TEstoqueSimplificado e;
    // The code is put in upper case and then percent-encoded: "abc/1 ç" becomes ABC%2F1%20%C3%A7.
    // The slash is encoded too, otherwise it would split the product into two path segments. The ç
    // keeps its lower-case bytes C3 A7.
    cliente.ConsultarEstoque("abc/1 ç", "F", e);
    ASSERT_EQ(srv.Requests().size(), 1u);
    const auto r = srv.Requests()[0];
    EXPECT_EQ(r.Method, "GET");
    EXPECT_EQ(r.Target, "/api/v2/lojas/1/estoque/ABC%2F1%20%C3%A7?tipo=F&formato=simplificado&filtros=apenasDispVenda");
    EXPECT_EQ(r.Header("Authorization"), kAutorizacao);
    EXPECT_EQ(r.Header("Accept"), "application/json");
    EXPECT_TRUE(r.Tls);
    EXPECT_DOUBLE_EQ(e.disp, 7);
    EXPECT_DOUBLE_EQ(e.reser, 1);
    EXPECT_DOUBLE_EQ(e.bloq, 2);
    EXPECT_DOUBLE_EQ(e.precoVendaVarejoAP.AsDouble(), 12.5);
    EXPECT_DOUBLE_EQ(e.dtUltCompra.AsDateTime(), rtl::EncodeDate(2024, 3, 5));
}

TEST(BvAppServerClient, FailedAnswersRaiseInTheirOrder) {
    struct Caso {
        const char* nome;
        int status;
        std::string reason, corpo, tipo, erro;
        bool preenchido;
    };
    // The cases follow the order of the checks. The first is both a 500 and HTML, and the status
    // is what gets reported. In the nested case disp 3 stands before the deep price, yet the
    // record stays at 0, so nothing was taken from the text. With code 002 the record is filled
    // first and the error raised afterwards, which leaves disp at 3.
    const std::vector<Caso> casos = {
        {"500 with HTML", 500, "Internal Server Error", "<html>falhou</html>", "text/html",
         "O Servidor retornou o seguinte erro: 500-Internal Server Error", false},
        {"not JSON", 200, "OK", "<html>ok</html>", "text/html", "O servidor não retornou os dados esperados", false},
        // Refused before it is read: a price nested 100000 levels deep.
        {"nested 100000 levels", 200, "OK",
         R"({"data":{"disp":3,"precoVendaVarejoAP":)" + std::string(100000, '[') + std::string(100000, ']') + "}}",
         "application/json", "O servidor não retornou os dados esperados", false},
        {"code 002", 200, "OK", R"({"code":"002","msg":"Produto inexistente","data":{"disp":3}})", "application/json",
         "O servidor retornou a(s) seguinte(s) mensagem(ns) de erro: \r\n002: Produto inexistente", true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        FakeHttpServer srv(
            [&](const FakeHttpRequest&) {
                FakeHttpReply r;
                r.Status = caso.status;
                r.Reason = caso.reason;
                r.Body = caso.corpo;
                r.Headers.emplace_back("Content-Type", caso.tipo);
                return r;
            },
            true);
        TBvAppServerClient cliente(Config(srv.BaseUrl()));
        compartilhado::TEstoqueSimplificado e;
        try {
            cliente.ConsultarEstoque("P1", "", e);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& ex) {
            EXPECT_EQ(std::string(ex.what()), caso.erro);
        }
        // The record filled from "data" stays filled.
        EXPECT_DOUBLE_EQ(e.disp, caso.preenchido ? 3 : 0);
    }
}

// The address is refused with a validation error before a request goes out, so the login is not
// sent in clear text; the empty request list proves it.
TEST(BvAppServerClient, PlainHttpStoreIsNotAsked) {
    FakeHttpServer srv([](const FakeHttpRequest&) { return Json(Resposta(1)); }, false);
    TBvAppServerClient cliente(Config(srv.BaseUrl()));
    compartilhado::TEstoqueSimplificado e;
    EXPECT_THROW(cliente.ConsultarEstoque("P1", "", e), core::EValidationError);
    EXPECT_TRUE(srv.Requests().empty());
}

TEST(BvAppServerClient, LoginIsNotSentAlongARedirectToAnotherHost) {
    FakeHttpServer outro([](const FakeHttpRequest&) { return Json(Resposta(4)); }, true);
    // The second server is reached by IP address and on its own port, which makes it another host
    // for the login. The first server sends no stock, so the 4 read below can only come from the
    // second one.
    const std::string destino = "https://127.0.0.1:" + std::to_string(outro.Port());
    FakeHttpServer srv(
        [&](const FakeHttpRequest& q) {
            FakeHttpReply r;
            r.Status = 302;
            r.Reason = "Found";
            r.Headers.emplace_back("Location", destino + q.Target);
            return r;
        },
        true);
    TBvAppServerClient cliente(Config(srv.BaseUrl()));
    compartilhado::TEstoqueSimplificado e;
    cliente.ConsultarEstoque("P1", "", e);
    EXPECT_DOUBLE_EQ(e.disp, 4);
    ASSERT_EQ(outro.Requests().size(), 1u);
    EXPECT_FALSE(outro.Requests()[0].HasHeader("Authorization"));
    EXPECT_EQ(srv.Requests()[0].Header("Authorization"), kAutorizacao);
}

// A store server on https that redirects to a plain port: the redirect is not
// followed, the failure says so in words, and nothing the plain port could
// answer is taken for the store's stock.
TEST(BvAppServerClient, ARedirectFromHttpsToAPlainPortIsNotFollowed) {
    // 99 is a marker: no other server in this test gives it, so finding it in the record would
    // mean the plain port's answer was used.
    FakeHttpServer claro([](const FakeHttpRequest&) { return Json(Resposta(99)); }, false);
    const std::string destino = claro.BaseUrl();
    FakeHttpServer srv(
        [&](const FakeHttpRequest& q) {
            FakeHttpReply r;
            r.Status = 307;
            r.Reason = "Temporary Redirect";
            r.Headers.emplace_back("Location", destino + q.Target);
            return r;
        },
        true);
    TBvAppServerClient cliente(Config(srv.BaseUrl()));
    compartilhado::TEstoqueSimplificado e;
    try {
        cliente.ConsultarEstoque("P1", "", e);
        ADD_FAILURE() << "the redirect to a plain port was followed";
    } catch (const net::EInsecureAddress& erro) {
        EXPECT_NE(std::string(erro.what()).find("redirecionou a requisição para um endereço sem conexão segura"),
                  std::string::npos)
            << erro.what();
    }
    EXPECT_NE(e.disp, 99);
    EXPECT_TRUE(claro.Requests().empty());
}

TEST(BvAppServerClient, UntrustedServerAndTimeOutFail) {
    FakeHttpServer lento([](const FakeHttpRequest&) { return Json(Resposta(1), 3000); }, true);
    auto c = Config(lento.BaseUrl());
    // The server answers after 3000 ms and the client waits 200 ms. The limit of 2500 ms below
    // shows that the call ended by its time-out and not because the answer came.
    c->SetString("webserver.request.read_timeout", "200");
    compartilhado::TEstoqueSimplificado e;
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_ANY_THROW(TBvAppServerClient(c).ConsultarEstoque("P1", "", e));
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::milliseconds(2500));

    FakeHttpServer srv([](const FakeHttpRequest&) { return Json(Resposta(1)); }, true);
    auto outra = Config(srv.BaseUrl());
    // This server answers at once and differs from a working setup in the authority file alone, so
    // the failure comes from the certificate check.
    outra->SetString("webserver.ssl.ca_file", testsupport::TestAuthority().OtherCaFile);
    EXPECT_ANY_THROW(TBvAppServerClient(outra).ConsultarEstoque("P1", "", e));
}

// ---- the model over the stores' servers --------------------------------------

class ConsultaEstoqueLojas : public brevanto::teste::ProdutosTest {
public:
    // Figures the tests rely on: P1 has 3 in sector 1 and 8 in sector 1001, P2 has 1 in sector 1.
    // The local share of a total is therefore 3 for P1, 8 with separate fiscal stock, and 1 for
    // P2. Changing a number here changes the expected totals below.
    static void SetUpTestSuite() {
        PrepararBanco({});
        ContextoPadrao();
        InserirProduto("P1", "1", 10.0, "7890001", "REF-1");
        InserirEstoque("P1", 1, 3);
        InserirEstoque("P1", 1001, 8);
        InserirProduto("P2", "1", 20.0);
        InserirEstoque("P2", 1, 1);
    }

protected:
    void SetUp() override {
        ExecutarFora("delete from empresas_end_remoto");
        // The product context is shared between tests, so the flag is put back to a known value
        // each time.
        brevanto::ContextoProdutos().PermiteEmissaoRomaneio = false;
        // The program's registered client is the test's too.
        compartilhado::RegistrarBvAppServerClient(ClienteTeste());
    }
    // The stores' client, trusting the test authority, with short time-outs.
    static compartilhado::TBvAppServerClientFactory ClienteTeste() {
        // The factory writes into the configuration that the model built for one store, just
        // before the client is made from it. The 700 ms lie above the longest delay that has to
        // succeed (400 ms) and far below both the 3000 ms of the slow store and the 5000 ms
        // Aguardar waits.
        return [](std::shared_ptr<core::IConfiguration> c) {
            c->SetString("webserver.ssl.ca_file", testsupport::TestAuthority().CaFile);
            c->SetString("webserver.request.read_timeout", "700");
            c->SetString("webserver.request.connect_timeout", "700");
            return std::unique_ptr<compartilhado::IBvAppServerClient>(new TBvAppServerClient(std::move(c)));
        };
    }
    // Takes the factory away again so that later tests do not find this fixture's client
    // registered.
    void TearDown() override { compartilhado::RegistrarBvAppServerClient(nullptr); }

    // User and password are stored with blanks around them on purpose: the Authorization header
    // expected below is the one for the bare values, so they have to be trimmed on the way. nome
    // is put between quotes as it is and must not contain a single quote.
    static void Loja(int id, const std::string& nome, const std::string& endPoint, const std::string& versao = "",
                     const std::string& inativo = "F") {
        ExecutarFora(
            rtl::Format("insert into empresas_end_remoto (id, nome, end_point, api_version, usuario, senha, "
                        "inativo) values (%d, '%s', %s, %s, ' loja2 ', ' s3nh@ ', '%s')",
                        id, nome, Texto(endPoint), Texto(versao), inativo));
    }

    // The model's surroundings: the test's connection, separate fiscal stock or not.
    static compartilhado::TAmbienteConsultaEstoqueLojas Ambiente(bool romaneio = false) {
        compartilhado::TAmbienteConsultaEstoqueLojas a;
        a.database = &brevanto::Connection->Database();
        a.transacao = &brevanto::Connection->Transaction();
        a.permiteEmissaoRomaneio = romaneio;
        a.criarCliente = ClienteTeste();
        return a;
    }

    // Runs the queued answers until the model is no longer busy.
    static bool Aguardar(const brevanto::IConsultaEstoqueLojasModel& m, int ms = 5000) {
        const auto fim = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < fim) {
            rtl::CheckSynchronize();
            if (!m.Consultando()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    // preco and data stay Variants so that a null can be told from 0; estoque is a plain number,
    // in which a null field reads as 0.
    struct Linha {
        std::string nome;
        double estoque;
        int status;
        std::string desc;
        rtl::Variant preco, data;
    };
    // Copies the rows into a map by store id, where 0 is this store. It walks the model's own
    // dataset and leaves the cursor at the end. Asking the map for an id it lacks with [] creates
    // an empty row instead of failing.
    static std::map<int, Linha> Linhas(brevanto::IConsultaEstoqueLojasModel& m) {
        std::map<int, Linha> r;
        auto& d = m.Dados();
        d.First();
        while (!d.Eof()) {
            r[d.FieldByName("id").AsInteger()] = {
                d.FieldByName("nome_empresa").AsString(), d.FieldByName("nestoqatual").AsFloat(),
                d.FieldByName("cod_status").AsInteger(),  d.FieldByName("desc_status").AsString(),
                d.FieldByName("nprecovenda").AsVariant(), d.FieldByName("dultimacompra").AsVariant()};
            d.Next();
        }
        return r;
    }
};

// The one remote store is inactive, so it is left out and there is nothing to wait for. The query
// is over when ConsultarProduto returns: neither start nor end is reported, only one change for
// the local row, and progress is 1 of 1.
TEST_F(ConsultaEstoqueLojas, OnlyThisStoreWithoutRemoteStores) {
    Loja(9, "INATIVA", "https://localhost:1", "", "T");
    compartilhado::TConsultaEstoqueLojasModel m(Ambiente());
    int inicio = 0, fim = 0, alteracoes = 0;
    m.SetOnInicio([&](auto&) { ++inicio; });
    m.SetOnFim([&](auto&) { ++fim; });
    m.SetOnAlteracao([&](auto&) { ++alteracoes; });
    m.ConsultarProduto("P1");
    EXPECT_FALSE(m.Consultando());
    EXPECT_EQ(inicio, 0);
    EXPECT_EQ(fim, 0);
    EXPECT_EQ(alteracoes, 1);
    EXPECT_EQ(m.Descricao(), "PRODUTO P1");
    EXPECT_EQ(m.Referencia(), "REF-1");
    EXPECT_EQ(m.CodigoBarras(), "7890001");
    auto l = Linhas(m);
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].nome, "Esta Loja");
    EXPECT_DOUBLE_EQ(l[0].estoque, 3);
    // Status numbers as used in these tests: 2 while the store is being asked, 3 when it gave a
    // figure, 1 when it did not.
    EXPECT_EQ(l[0].status, 3);
    EXPECT_EQ(l[0].desc, "Concluído");
    EXPECT_DOUBLE_EQ(l[0].preco.AsDouble(), 10.0);
    EXPECT_DOUBLE_EQ(m.EstoqueTotal(), 3);
    EXPECT_EQ(m.QuantidadeLojas(), 1);
    EXPECT_EQ(m.Progresso(), 1);
}

TEST_F(ConsultaEstoqueLojas, EveryStoreFillsItsOwnRowWhateverItAnswers) {
    auto servidor = [](std::function<FakeHttpReply(const FakeHttpRequest&)> h) {
        return std::make_unique<FakeHttpServer>(std::move(h), true);
    };
    // The delays of 250, 20 and 100 ms make the stores answer in another order than they were
    // asked. Each answer must still land in its own row, which an order of arrival or a lookup by
    // name (stores 1 and 3 share one) would get wrong.
    auto a = servidor([](const FakeHttpRequest&) { return Json(Resposta(5), 250); });
    auto b = servidor([](const FakeHttpRequest&) { return Json(Resposta(2.5, "null", "null"), 20); });
    auto dup = servidor([](const FakeHttpRequest&) { return Json(Resposta(1), 100); });
    auto c002 = servidor([](const FakeHttpRequest&) { return Json(R"({"code":"002","msg":"x"})"); });
    auto e500 = servidor([](const FakeHttpRequest&) {
        FakeHttpReply r;
        r.Status = 500;
        r.Reason = "Internal Server Error";
        r.Body = "<html/>";
        return r;
    });
    // Answers long after the 700 ms read time-out, so its row ends without a figure and the 9 must
    // not reach the total.
    auto lento = servidor([](const FakeHttpRequest&) { return Json(Resposta(9), 3000); });
    FakeHttpServer http([](const FakeHttpRequest&) { return Json(Resposta(9)); }, false);
    int portaFechada = 0;
    {
        // The listener is given a free port and closes it at the end of this block. Afterwards
        // nobody listens there and a connection is refused.
        testsupport::FakeListener l;
        portaFechada = l.Port();
    }
    Loja(1, "LOJA A", a->BaseUrl() + "/");
    Loja(2, "LOJA B", b->BaseUrl(), "v3");
    Loja(3, "LOJA A", dup->BaseUrl());  // same name as store 1
    Loja(4, "RECUSA", "https://localhost:" + std::to_string(portaFechada));
    Loja(5, "CODIGO", c002->BaseUrl());
    Loja(6, "ERRO", e500->BaseUrl());
    Loja(7, "LENTA", lento->BaseUrl());
    Loja(8, "SEM TLS", http.BaseUrl());

    compartilhado::TConsultaEstoqueLojasModel m(Ambiente());
    std::vector<std::string> eventos;
    m.SetOnInicio([&](auto& s) { eventos.push_back("inicio " + std::to_string(s.QuantidadeLojas())); });
    m.SetOnAlteracao([&](auto& s) { eventos.push_back("alteracao " + std::to_string(s.Progresso())); });
    m.SetOnFim([&](auto& s) { eventos.push_back("fim " + std::to_string(s.Consultando())); });
    m.ConsultarProduto("P1");
    EXPECT_TRUE(m.Consultando());
    // One local row plus eight stores. Store 4 still shows as being asked although its port
    // refuses the connection, because no answer is applied before CheckSynchronize runs in
    // Aguardar.
    auto l = Linhas(m);
    ASSERT_EQ(l.size(), 9u);
    EXPECT_EQ(l[4].desc, "Consultando");
    EXPECT_EQ(l[4].status, 2);
    ASSERT_TRUE(Aguardar(m));

    l = Linhas(m);
    struct Esperado {
        int id;
        double estoque;
        int status;
    };
    // Store 2 gave a figure without price or date and still counts as done. The 0 of stores 4 to 8
    // is a null field read as a number; the test further down checks the null itself.
    for (const Esperado& e : std::vector<Esperado>{
             {1, 5, 3}, {2, 2.5, 3}, {3, 1, 3}, {4, 0, 1}, {5, 0, 1}, {6, 0, 1}, {7, 0, 1}, {8, 0, 1}}) {
        SCOPED_TRACE(e.id);
        EXPECT_DOUBLE_EQ(l[e.id].estoque, e.estoque);
        EXPECT_EQ(l[e.id].status, e.status);
        EXPECT_EQ(l[e.id].desc, e.status == 3 ? "Concluído" : "Inacessível");
    }
    EXPECT_EQ(l[1].nome, "LOJA A");
    EXPECT_EQ(l[3].nome, "LOJA A");
    EXPECT_DOUBLE_EQ(l[1].preco.AsDouble(), 12.5);
    EXPECT_DOUBLE_EQ(l[1].data.AsDateTime(), rtl::EncodeDate(2024, 3, 5));
    EXPECT_TRUE(l[2].preco.IsNull());
    EXPECT_TRUE(l[2].data.IsNull());
    // 3 of this store plus 5, 2.5 and 1 make 11.5. The five stores that failed add nothing to the
    // total, but they do count in the progress, which reaches 9 of 9.
    EXPECT_DOUBLE_EQ(m.EstoqueTotal(), 3 + 5 + 2.5 + 1);
    EXPECT_EQ(m.Progresso(), 9);
    EXPECT_EQ(m.QuantidadeLojas(), 9);

    // Start, the local row, one change per store, then the end once.
    ASSERT_EQ(eventos.size(), 11u);
    EXPECT_EQ(eventos[0], "alteracao 1");
    EXPECT_EQ(eventos[1], "inicio 9");
    EXPECT_EQ(eventos[9], "alteracao 9");
    EXPECT_EQ(eventos[10], "fim 0");

    // Paths: "v1" for a blank version, no type.
    ASSERT_EQ(a->Requests().size(), 1u);
    EXPECT_EQ(a->Requests()[0].Target, "/api/v1/lojas/1/estoque/P1?tipo=&formato=simplificado&filtros=apenasDispVenda");
    EXPECT_EQ(a->Requests()[0].Header("Authorization"), kAutorizacao);
    EXPECT_EQ(b->Requests()[0].Target, "/api/v3/lojas/1/estoque/P1?tipo=&formato=simplificado&filtros=apenasDispVenda");
    EXPECT_TRUE(http.Requests().empty());
}

// Each way a store answers, as its row shows it: a figure only when the store
// gave one; otherwise no figure, the status in words and the reason.
TEST_F(ConsultaEstoqueLojas, AStoreThatGaveNoFigureShowsNoneAndWhy) {
    struct Caso {
        const char* nome;
        std::string corpo;
        int status;
        std::string desc, motivo;  // motivo: the reason's start
        double estoque;            // when the store gave a figure
        rtl::TDateTime data;       // the last purchase, 0: none
    };
    const std::string semDados = "A loja respondeu sem os dados do estoque";
    // Status 1 comes with two texts. "Sem resposta válida" is for a store that answered properly
    // but without a usable quantity; "Inacessível" is for a query that raised an error. A bad
    // price does not cost the store its figure, only its price. The position matters: case i
    // becomes store i + 1, and the check for id 10 below means the case with the price in words.
    const std::vector<Caso> casos = {
        {"data {}", R"({"code":"000","data":{}})", 1, "Sem resposta válida", semDados, 0, 0},
        {"data []", R"({"code":"000","data":[]})", 1, "Sem resposta válida", semDados, 0, 0},
        {"data null", R"({"code":"000","data":null})", 1, "Sem resposta válida", semDados, 0, 0},
        {"no data", R"({"code":"000","msg":"ok"})", 1, "Sem resposta válida", semDados, 0, 0},
        {"disp null", R"({"code":"000","data":{"disp":null,"reser":1}})", 1, "Sem resposta válida",
         "A loja respondeu sem a quantidade em estoque", 0, 0},
        {"disp 1.234,56", R"({"code":"000","data":{"disp":"1.234,56"}})", 1, "Sem resposta válida",
         "A loja respondeu a quantidade em estoque num formato que não é um número: 1.234,56", 0, 0},
        {"date without milliseconds", Resposta(7, "12.5", R"("2026-11-20T10:00:00")"), 3, "Concluído", "", 7,
         rtl::EncodeDate(2026, 11, 20)},
        {"date with an offset", Resposta(7, "12.5", R"("2026-11-20T10:00:00-03:00")"), 3, "Concluído", "", 7,
         rtl::EncodeDate(2026, 11, 20)},
        {"date in UTC with milliseconds", Resposta(7, "12.5", R"("2026-11-20T10:00:00.000Z")"), 3, "Concluído", "", 7,
         rtl::EncodeDate(2026, 11, 20)},
        {"a price in words", Resposta(7, R"("12,50")"), 3, "Concluído", "", 7, rtl::EncodeDate(2024, 3, 5)},
        {"error status", "", 1, "Inacessível", "O Servidor retornou o seguinte erro: 500-Internal Server Error", 0, 0},
        {"code 002", R"({"code":"002","msg":"Produto inexistente"})", 1, "Inacessível",
         "O servidor retornou a(s) seguinte(s) mensagem(ns) de erro: \r\n002: Produto inexistente", 0, 0},
        {"no JSON", "<html/>", 1, "Inacessível", "O servidor não retornou os dados esperados", 0, 0},
    };
    // The servers have to stay alive until the model has its answers. Each handler keeps a
    // reference to its case, which holds because casos is declared earlier and so is destroyed
    // after the servers.
    std::vector<std::unique_ptr<FakeHttpServer>> servidores;
    int id = 0;
    for (const Caso& c : casos) {
        servidores.push_back(std::make_unique<FakeHttpServer>(
            [&c](const FakeHttpRequest&) {
                // An empty body in the table stands for the 500 answer.
                if (!c.corpo.empty()) return Json(c.corpo);
                FakeHttpReply r;
                r.Status = 500;
                r.Reason = "Internal Server Error";
                return r;
            },
            true));
        Loja(++id, c.nome, servidores.back()->BaseUrl());
    }
    int portaFechada = 0;
    {
        testsupport::FakeListener l;
        portaFechada = l.Port();
    }
    // Gets id 14, one past the thirteen cases, and is checked apart after the loop because its
    // reason comes from the failed connection and not from an answer.
    Loja(++id, "RECUSA", "https://localhost:" + std::to_string(portaFechada));

    compartilhado::TConsultaEstoqueLojasModel m(Ambiente());
    m.ConsultarProduto("P1");
    {
        // While asked, a store shows no figure.
        auto& d = m.Dados();
        // Locate moves the cursor, and the fields read next belong to the row it found. Were the
        // result not asserted, a missing row would have the checks read another store's fields.
        ASSERT_TRUE(d.Locate("id", rtl::Variant(1)));
        EXPECT_TRUE(d.FieldByName("nestoqatual").IsNull());
    }
    ASSERT_TRUE(Aguardar(m));
    auto& d = m.Dados();
    // Starts with this store's 3. Four cases give 7 each, so the sum ends at 31; the others must
    // leave the total as it is.
    double total = 3;
    for (std::size_t i = 0; i < casos.size(); ++i) {
        const Caso& c = casos[i];
        SCOPED_TRACE(c.nome);
        ASSERT_TRUE(d.Locate("id", rtl::Variant(static_cast<int>(i) + 1)));
        EXPECT_EQ(d.FieldByName("cod_status").AsInteger(), c.status);
        EXPECT_EQ(d.FieldByName("desc_status").AsString(), c.desc);
        // Compares only the start, since a reason may go on with more detail. An empty expected
        // text would match anything here, which is why the branch for status 3 checks separately
        // that the reason is empty.
        EXPECT_EQ(d.FieldByName("motivo").AsString().substr(0, c.motivo.size()), c.motivo);
        if (c.status == 3) {
            EXPECT_DOUBLE_EQ(d.FieldByName("nestoqatual").AsFloat(), c.estoque);
            EXPECT_TRUE(d.FieldByName("motivo").AsString().empty());
            total += c.estoque;
            ASSERT_FALSE(d.FieldByName("dultimacompra").IsNull());
            // The floor drops the time of day: 2026-11-20 at 10:00 counts as 2026-11-20, so the
            // cases with a time are compared by their day.
            EXPECT_DOUBLE_EQ(std::floor(d.FieldByName("dultimacompra").AsDateTime()), c.data);
        } else {
            EXPECT_TRUE(d.FieldByName("nestoqatual").IsNull()) << "a non-answer is no zero stock";
        }
    }
    ASSERT_TRUE(d.Locate("id", rtl::Variant(id)));
    EXPECT_EQ(d.FieldByName("desc_status").AsString(), "Inacessível");
    EXPECT_TRUE(d.FieldByName("nestoqatual").IsNull());
    EXPECT_EQ(d.FieldByName("motivo").AsString().rfind("Não foi possível conectar ao servidor", 0), 0u)
        << d.FieldByName("motivo").AsString();
    ASSERT_TRUE(d.Locate("id", rtl::Variant(10)));
    EXPECT_TRUE(d.FieldByName("nprecovenda").IsNull()) << "a price in words is no price";
    EXPECT_DOUBLE_EQ(m.EstoqueTotal(), total);
}

// With separate fiscal stock the model reads the local figure from sector 1001, 8 instead of 3,
// and asks the other stores with tipo=F. The total is 8 + 4 = 12.
TEST_F(ConsultaEstoqueLojas, SeparateFiscalStockUsesSector1001AndTypeF) {
    FakeHttpServer a([](const FakeHttpRequest&) { return Json(Resposta(4)); }, true);
    Loja(1, "LOJA A", a.BaseUrl());
    compartilhado::TConsultaEstoqueLojasModel m(Ambiente(true));
    m.ConsultarProduto("P1");
    ASSERT_TRUE(Aguardar(m));
    EXPECT_DOUBLE_EQ(Linhas(m)[0].estoque, 8);
    EXPECT_DOUBLE_EQ(m.EstoqueTotal(), 12);
    ASSERT_EQ(a.Requests().size(), 1u);
    EXPECT_EQ(a.Requests()[0].Target, "/api/v1/lojas/1/estoque/P1?tipo=F&formato=simplificado&filtros=apenasDispVenda");
}

// One store with a blank address stops the whole query, including store 1 whose address is good.
// All addresses have to be checked before the first request leaves. The local row is already
// listed by then, hence one store in the count after the error.
TEST_F(ConsultaEstoqueLojas, StoreWithoutAddressStopsBeforeAnyStoreIsAsked) {
    FakeHttpServer a([](const FakeHttpRequest&) { return Json(Resposta(4)); }, true);
    Loja(1, "LOJA A", a.BaseUrl());
    Loja(2, "SEM ENDERECO", "  ");
    compartilhado::TConsultaEstoqueLojasModel m(Ambiente());
    int inicio = 0;
    m.SetOnInicio([&](auto&) { ++inicio; });
    try {
        m.ConsultarProduto("P1");
        ADD_FAILURE() << "no error";
    } catch (const core::ERecNotFoundError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Não existe nenhum endereço remoto cadastrado para realizar a consulta.\r\n"
                  "Verifique o cadastro de endereços remotos das empresa e tente novamente.");
    }
    EXPECT_FALSE(m.Consultando());
    EXPECT_EQ(inicio, 0);
    EXPECT_EQ(m.QuantidadeLojas(), 1);
    // Requests are sent by workers, so an empty list right after the error would prove little. The
    // pause gives a stray request time to arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(a.Requests().empty());
}

TEST_F(ConsultaEstoqueLojas, AnswersOfAnEarlierProductAreDropped) {
    FakeHttpServer a(
        [](const FakeHttpRequest& q) {
            // The answer for P1 takes 400 ms and the one for P2 10 ms, so the older product's
            // answer comes last and would overwrite the newer one if it were accepted. The
            // question mark in the search keeps the match to the exact code.
            return q.Target.find("/P1?") != std::string::npos ? Json(Resposta(50), 400) : Json(Resposta(6), 10);
        },
        true);
    Loja(1, "LOJA A", a.BaseUrl());
    compartilhado::TConsultaEstoqueLojasModel m(Ambiente());
    int fim = 0;
    m.SetOnFim([&](auto&) { ++fim; });
    m.ConsultarProduto("P1");
    m.ConsultarProduto("P2");
    ASSERT_TRUE(Aguardar(m));
    // Let the first product's late answer arrive too.
    const auto ate = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    // Aguardar returns once P2 is done, with P1 still on its way. These 700 ms outlast its 400 ms
    // and keep running queued calls, so the late answer really gets its chance. Both requests were
    // sent, yet the row stays at 6, the total at 1 + 6 and the end is reported once.
    while (std::chrono::steady_clock::now() < ate) {
        rtl::CheckSynchronize();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(a.Requests().size(), 2u);
    auto l = Linhas(m);
    EXPECT_DOUBLE_EQ(l[1].estoque, 6);
    EXPECT_DOUBLE_EQ(m.EstoqueTotal(), 1 + 6);
    EXPECT_EQ(m.Progresso(), 2);
    EXPECT_EQ(fim, 1);
    EXPECT_EQ(m.CodigoProduto(), "P2");
}

TEST_F(ConsultaEstoqueLojas, ReleasingTheModelWaitsForItsQueries) {
    FakeHttpServer a([](const FakeHttpRequest&) { return Json(Resposta(4), 300); }, true);
    Loja(1, "LOJA A", a.BaseUrl());
    // Declared outside the block because the model's handler refers to it until the model is gone.
    int alteracoes = 0;
    {
        auto m = std::make_unique<compartilhado::TConsultaEstoqueLojasModel>(Ambiente());
        m->SetOnAlteracao([&](auto&) { ++alteracoes; });
        m->ConsultarProduto("P1");
        // Clearing empties the rows at once while the store's query is still running, and reports
        // no change of its own. The model is then released at the end of the block, and the
        // request must have reached the server by the time that returns.
        m->Limpar();
        EXPECT_EQ(m->QuantidadeLojas(), 0);
    }
    EXPECT_EQ(alteracoes, 1);  // the local row only
    EXPECT_EQ(a.Requests().size(), 1u);
}

// Default surroundings have no database. The error comes before even the local row is listed, so
// the count is 0 here, against 1 when a store's address is missing.
TEST_F(ConsultaEstoqueLojas, WithoutADatabaseTheQueryRaisesAndListsNothing) {
    compartilhado::TConsultaEstoqueLojasModel m(compartilhado::TAmbienteConsultaEstoqueLojas{});
    try {
        m.ConsultarProduto("P1");
        ADD_FAILURE() << "no error";
    } catch (const core::EOperationError& e) {
        EXPECT_EQ(std::string(e.what()), "Não há conexão com o banco de dados");
    }
    EXPECT_FALSE(m.Consultando());
    EXPECT_EQ(m.QuantidadeLojas(), 0);
}

TEST_F(ConsultaEstoqueLojas, EachStoreIsAskedThroughTheClientOfTheSurroundings) {
    FakeHttpServer a([](const FakeHttpRequest&) { return Json(Resposta(4)); }, true);
    Loja(1, "LOJA A", a.BaseUrl());
    {
        // No client in these surroundings: the store is out of reach and nothing is sent.
        auto ambiente = Ambiente();
        // SetUp has registered a working client, but the model does not fall back on it: what the
        // surroundings hold decides. The lack of a client is treated as a failure of that store,
        // so nothing is raised and the total is the local 3.
        ambiente.criarCliente = nullptr;
        compartilhado::TConsultaEstoqueLojasModel m(ambiente);
        m.ConsultarProduto("P1");
        ASSERT_TRUE(Aguardar(m));
        EXPECT_EQ(Linhas(m)[1].desc, "Inacessível");
        EXPECT_DOUBLE_EQ(m.EstoqueTotal(), 3);
        EXPECT_TRUE(a.Requests().empty());
    }
    std::atomic<int> feitos{0};  // counted on the store's worker
    auto ambiente = Ambiente();
    // The counter is captured by reference and raised on a worker thread, so it is atomic and
    // declared before the model, which is destroyed first. The call goes on to the usual test
    // client, and the total becomes 3 + 4 = 7.
    ambiente.criarCliente = [&feitos](std::shared_ptr<core::IConfiguration> c) {
        ++feitos;
        return ClienteTeste()(std::move(c));
    };
    compartilhado::TConsultaEstoqueLojasModel m(ambiente);
    m.ConsultarProduto("P1");
    ASSERT_TRUE(Aguardar(m));
    EXPECT_EQ(feitos.load(), 1);
    EXPECT_DOUBLE_EQ(m.EstoqueTotal(), 7);
    EXPECT_EQ(a.Requests().size(), 1u);
}

TEST_F(ConsultaEstoqueLojas, ScreensGetTheModelThroughTheRegisteredMaker) {
    // Registers the maker that CriarConsultaEstoqueLojasModel uses. No remote store is listed, so
    // the query for P2 ends at once with the local stock of 1 and needs no Aguardar.
    RegistrarServicosEstoqueLojas();
    auto m = brevanto::CriarConsultaEstoqueLojasModel();
    m->Consultar("P2");
    EXPECT_EQ(m->QuantidadeLojas(), 1);
    EXPECT_DOUBLE_EQ(m->EstoqueTotal(), 1);
    // TearDown clears the client factory but not this maker, so the test has to take it back
    // itself.
    brevanto::RegistrarConsultaEstoqueLojasModel(nullptr);
}

}  // namespace
}  // namespace lojas
