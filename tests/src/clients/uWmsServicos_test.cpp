/*
 * Runs the WMS service against a real Firebird database and a small HTTPS server that imitates the
 * WMS. A test creates an order and its picking-queue rows, calls the service, then checks the
 * requests the server received and what the tables hold. The service works inside the session
 * opened by the fixture, so the tests mostly commit or roll back themselves before reading the
 * tables. Queue rows with processado = 'F' are the work still to send, and much of the checking is
 * about when they may be marked 'T'. Failures are injected through a hook that answers a request
 * before the imitation does.
 */
#include "clients/uWmsServicos.h"

#include <map>
#include <mutex>
#include <optional>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "brevanto/dmBaseRoderad.h"
#include "brevanto/uWmsServicosIntf.h"
#include "clients/uWmsClientImpl.h"
#include "clients/uWmsUtils.h"
#include "net/NetErrors.h"
#include "ov_api/uBundle.h"
#include "src/brevanto/PedidosTeste.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/TestTls.h"

namespace wms {
namespace {

using brevanto::TBaseRoderad;
using brevanto::teste::PedidosTest;
using brevanto::teste::TItemTeste;
using brevanto::teste::TPedidoTeste;
using rtl::Variant;
using testsupport::FakeHttpReply;
using testsupport::FakeHttpRequest;
using testsupport::FakeHttpServer;

// A bare pair of members without braces or outer commas, to be glued into the object texts below.
constexpr const char* kData = "\"createdAt\":\"2024-03-05 14:07:09\",\"updatedAt\":\"2024-03-05 14:07:09\"";

// Wraps a body as a JSON reply; a status below 300 gets the reason "OK", so 201 does too.
FakeHttpReply Json(int status, std::string corpo) {
    FakeHttpReply r;
    r.Status = status;
    r.Reason = status < 300 ? "OK" : "Erro";
    r.Body = std::move(corpo);
    r.Headers.emplace_back("Content-Type", "application/json");
    return r;
}

// A small WMS: products by sku, orders by number, checkings by id. A test
// may answer a request itself first (Antes) to inject a failure.
class FakeWms {
public:
    // It speaks TLS: the client sends its key only over https.
    FakeWms() : server_([this](const FakeHttpRequest& q) { return Responder(q); }, true) {}

    std::string Url() const { return server_.BaseUrl(); }
    std::vector<FakeHttpRequest> Requests() const { return server_.Requests(); }
    // Requests other than the product look-ups and creations.
    std::vector<FakeHttpRequest> Pedidos() const {
        // Filters by prefix: rfind with position 0 can match only at the start of the target.
        // Tests that count order traffic use this, so that product look-ups don't shift their
        // indexes.
        std::vector<FakeHttpRequest> r;
        for (auto& q : server_.Requests())
            if (q.Target.rfind("/api/v1/products", 0) != 0) r.push_back(q);
        return r;
    }
    void Produto(const std::string& sku, const std::string& id) {
        // Responder holds the same lock while it reads and writes the maps, so a test can add data
        // while the server is answering.
        std::lock_guard lk(m_);
        produtos_[sku] = id;
    }
    void StatusConferencia(const std::string& id, const std::string& status) {
        std::lock_guard lk(m_);
        conferencias_[id] = status;
    }
    std::function<std::optional<FakeHttpReply>(const FakeHttpRequest&)> Antes;

private:
    // Answers one request by method and target. Targets end in "?" even without parameters, so the
    // exact comparisons include it and the by-number and by-id branches cut it off.
    FakeHttpReply Responder(const FakeHttpRequest& q) {
        std::optional<FakeHttpReply> r;
        // The hook runs before the lock is taken. A hook that calls Produto or StatusConferencia
        // would otherwise block on the non-recursive mutex.
        if (Antes) r = Antes(q);
        std::lock_guard lk(m_);
        const std::string& t = q.Target;
        auto comeca = [&](const std::string& p) { return t.rfind(p, 0) == 0; };
        auto produto = [](const std::string& id, const std::string& sku) {
            return "{\"id\":\"" + id + "\"," + kData + ",\"sku\":\"" + sku + "\"}";
        };
        if (q.Method == "POST" && t == "/api/v1/orders?") {
            // The order exists even when the answer is lost on the way.
            auto j = nlohmann::json::parse(q.Body);
            // The order is stored before the hook's reply is returned, so a test can drop the
            // answer and still find the order by number afterwards. The counter is shared with the
            // checkings: after order "o1" the next checking is "c2".
            const std::string id = "o" + std::to_string(++n_);
            pedidos_[j["orderNumber"].get<std::string>()] = id;
            if (r) return *r;
            return Json(201, "{\"data\":{\"id\":\"" + id + "\"}}");
        }
        // For the other requests the hook's reply replaces the normal handling, so nothing is
        // stored.
        if (r) return *r;
        if (q.Method == "GET" && comeca("/api/v1/products?sku=")) {
            // The rest of the target is taken as the sku without decoding, so test skus must need
            // no URL escaping. An unknown sku gives an empty list with status 200, not a 404.
            const std::string sku = t.substr(std::string("/api/v1/products?sku=").size());
            auto it = produtos_.find(sku);
            return Json(200, it == produtos_.end() ? "{\"data\":[]}" : "{\"data\":[" + produto(it->second, sku) + "]}");
        }
        if (q.Method == "POST" && t == "/api/v1/products?") {
            auto j = nlohmann::json::parse(q.Body);
            const std::string sku = j["sku"].get<std::string>();
            // The id is built from the sku, so a test can predict it: P0001 becomes "prod-P0001".
            produtos_[sku] = "prod-" + sku;
            return Json(201, "{\"data\":" + produto("prod-" + sku, sku) + "}");
        }
        if (q.Method == "GET" && comeca("/api/v1/orders/by-number/")) {
            std::string numero = t.substr(std::string("/api/v1/orders/by-number/").size());
            numero = numero.substr(0, numero.find('?'));
            auto it = pedidos_.find(numero);
            // Unlike the product look-up, an unknown order is a 404. This is what the service
            // meets on the first sending of an order.
            if (it == pedidos_.end()) return Json(404, "{\"message\":\"Pedido não encontrado\"}");
            return Json(200, "{\"data\":{\"id\":\"" + it->second + "\",\"orderNumber\":\"" + numero + "\"," + kData +
                                 ",\"orderDate\":\"2024-03-05 14:07:09\"}}");
        }
        if (q.Method == "POST" && t == "/api/v1/order-checkings?")
            return Json(201, "{\"data\":{\"id\":\"c" + std::to_string(++n_) + "\"}}");
        if (q.Method == "GET" && comeca("/api/v1/order-checkings/")) {
            std::string id = t.substr(std::string("/api/v1/order-checkings/").size());
            id = id.substr(0, id.find('?'));
            auto it = conferencias_.find(id);
            // A checking counts as "OPEN" until a test sets its status, whether or not it was
            // created here. The nested order carries dates because the mapper reads them.
            return Json(200, "{\"data\":{\"id\":\"" + id + "\"," + kData + ",\"status\":\"" +
                                 (it == conferencias_.end() ? std::string("OPEN") : it->second) + "\",\"order\":{" +
                                 kData + ",\"orderDate\":\"2024-03-05 14:07:09\"}}}");
        }
        // Every other request, such as the PATCH, lock, unlock and cancel calls, succeeds with an
        // empty object.
        return Json(200, "{}");
    }

    std::mutex m_;
    std::map<std::string, std::string> produtos_, pedidos_, conferencias_;
    int n_ = 0;
    // Declared last so that the hook, mutex and maps exist before the server can call Responder,
    // and are destroyed only after it.
    FakeHttpServer server_;
};

// Gives each test its own fake WMS, an open database session and a list of the messages the
// service reported. Ids from the fake therefore start again at 1 in each test, which is why "o1"
// and "c1" can be expected literally.
class WmsServicos : public PedidosTest {
protected:
    static void SetUpTestSuite() {
        PedidosTest::SetUpTestSuite();
        // NovoPedido assigns this seller, so the name ANA VENDEDORA appears in the request bodies.
        ExecutarFora("insert into vendedores (acodvendedor, anome) values (3, 'ANA VENDEDORA')");
    }

    void SetUp() override {
        // Read committed is needed because the tests queue rows from other sessions while this
        // transaction is already open; a snapshot transaction would not see them. With nowait, a
        // lock conflict fails at once instead of hanging the test.
        sessao = brevanto::Connection->CriarSessao("read_committed\r\nrec_version\r\nnowait");
        sessao->StartTransaction();
    }
    void TearDown() override {
        // Many tests end the transaction themselves, so there may be nothing left to roll back.
        if (sessao->Transaction().InTransaction()) sessao->Rollback();
        PedidosTest::TearDown();
    }

    std::shared_ptr<core::IConfiguration> Config() {
        auto c = core::TConfiguration::Create();
        c->SetString("server.end_point", wms.Url());
        c->SetString("server.api_key", "k");
        c->SetInteger("server.read_timeout", 2000);
        // The fake server's certificate comes from a test authority, which the client has to be
        // told about for the TLS connection to succeed.
        c->SetString("webserver.ssl.ca_file", testsupport::TestAuthority().CaFile);
        return c;
    }
    // Builds a new service on the shared session, so a second call in one test stands for a later
    // attempt with no state kept in the object. Messages go to the fixture's list through a
    // captured this, so the service must not outlive the fixture.
    std::unique_ptr<TWmsConferenciaMercadoriasServicos> Servico() {
        auto s = std::make_unique<TWmsConferenciaMercadoriasServicos>(sessao, Config(), "America/Sao_Paulo");
        s->SetOnMensagem([this](const std::string& m) { mensagens.push_back(m); });
        return s;
    }

    // An order with its items (status E unless said) and, like the order
    // window, its header row and one "I" row per item in status E.
    int NovoPedido(int numero, std::vector<TItemTeste> itens, const std::string& tipo = "V",
                   const std::string& entrega = "E", bool filaDosItens = true) {
        TPedidoTeste p;
        p.numero = numero;
        p.tipo = tipo;
        p.itens = std::move(itens);
        p.reservar = false;
        const int id = CriarPedido(p);
        ExecutarFora(rtl::Format("update roderad set vendedor_id = 3, tipo_entrega = '%s' where id = %d", entrega, id));
        // The header row has no item and no product and carries operation "N". It is queued before
        // the items, so it gets the earlier place in the queue.
        Fila(id, Variant::Null(), Variant::Null(), 0, "S", "N", "E");
        if (filaDosItens)
            for (std::size_t i = 0; i < p.itens.size(); ++i)
                if (p.itens[i].status == "E")
                    Fila(id, Variant(static_cast<int>(i + 1)), Variant(p.itens[i].produto), p.itens[i].qtde, "S", "I",
                         "E");
        return id;
    }
    // One picking-queue row written by the orders object, committed.
    void Fila(int pedidoId, const Variant& item, const Variant& produto, double qtde, const std::string& tipo,
              const std::string& op, const std::string& status) {
        // Uses a session of its own, so the row is committed whatever happens later to the
        // fixture's transaction.
        auto s = brevanto::Connection->CriarSessao();
        s->StartTransaction();
        TBaseRoderad::RegistrarFilaSeparacao(pedidoId, item, produto, qtde, tipo, op, status, s->Database(),
                                             s->Transaction());
        s->Commit();
    }
    int Pendentes(int pedidoId) {
        return Contar(rtl::Format("select count(*) from tbl_itens_separacao where pedido_id = %d and processado = 'F'",
                                  pedidoId));
    }
    // Joins the order's history texts with "|", so an unexpected second entry makes an exact
    // comparison fail. An order without history is expected to read as an empty text.
    std::string Historico(int pedidoId) {
        return Texto(rtl::Format("select list(observacoes, '|') from roderad_hist where pedido_id = %d", pedidoId));
    }

    FakeWms wms;
    std::shared_ptr<brevanto::IConnectionSession> sessao;
    std::vector<std::string> mensagens;
};

// Pins the statements line by line, so a changed condition or line break shows up even where the
// data in the other tests would not reveal it.
TEST_F(WmsServicos, TextosDasConsultas) {
    // With true the statement targets the header row, recognised by its null item_id, the way
    // NovoPedido queues it.
    EXPECT_EQ(sql::MarcarSeparacao(true),
              (sql::TLinhas{"update tbl_itens_separacao set ", "processado = 'T'", "where ", "pedido_id = :pedido_id",
                            "and item_id is null", "and tipo = 'S'", "and status = 'E'", "and op_type = :op_type"}));
    EXPECT_EQ(sql::MarcarAlteracao(), (sql::TLinhas{"update tbl_itens_separacao set ", "processado = 'T'", "where ",
                                                    "pedido_id = :pedido_id", "and item_id = :item_id",
                                                    "and tipo = :tipo", "and status = 'E'", "and op_type = :op_type"}));
    // Receiving rows differ from the picking ones in the fixed filter: status 'F' and tipo 'E'.
    EXPECT_EQ(sql::MarcarEntrada(),
              (sql::TLinhas{"update tbl_itens_separacao set ", "processado = 'T'", "where ", "pedido_id = :pedido_id",
                            "and item_id = :item_id", "and status = 'F'", "and tipo = 'E'", "and op_type = :op_type"}));
    EXPECT_EQ(sql::NumeroPedido(),
              (sql::TLinhas{"select ", "p.numero num_pedido,", "case p.tipo", "when 'V' then 'DAV'",
                            "when 'P' then 'PV'", "when 'S' then 'DAVOS'", "when 'T' then 'DAT'", "when 'R' then 'OS'",
                            "end desc_tipo_ped", "from", "roderad p", "where ", "p.id = :id"}));
    // The join takes just a pending "N" row, so the query returns nothing once the header has been
    // marked as processed. The seller is a left join, so an order without one is still found.
    EXPECT_EQ(sql::CabecalhoEnvio(),
              (sql::TLinhas{"select ",
                            "p.id pedido_id, p.numero num_pedido, p.dataemissao data_emissao, p.status pedido_status,",
                            "p.cliente_id cod_cliente, p.nomecliente nome_cliente, v.anome nome_vendedor,",
                            "case p.tipo_entrega",
                            "when 'B' then 'IN_STORE_PICKUP'",
                            "when 'R' then 'SCHEDULED_PICKUP'",
                            "when 'T' then 'SHIPPING_CARRIER'",
                            "when 'E' then 'DELIVERY'",
                            "else 'DELIVERY'",
                            "end tipo_entrega,",
                            "case p.tipo",
                            "when 'V' then 'DAV'",
                            "when 'P' then 'PV'",
                            "when 'S' then 'DAVOS'",
                            "when 'T' then 'DAT'",
                            "when 'R' then 'OS'",
                            "end desc_tipo_ped, order_id_wms",
                            "from",
                            "roderad p",
                            "inner join tbl_itens_separacao isp on (p.id = isp.pedido_id)",
                            "left join vendedores v on (p.vendedor_id = v.acodvendedor)",
                            "where ",
                            "p.id = :id",
                            "and isp.op_type = 'N'",
                            "and isp.processado = 'F'"}));
    // Column 3 is the smallest queue id of each group, so groups come out in the order in which
    // their first row was queued, not by operation or status.
    EXPECT_EQ(sql::ProcessarConferencias(),
              (sql::TLinhas{"select isp.op_type, isp.Status, min(isp.id) primeiro_id from tbl_itens_separacao isp",
                            "where isp.pedido_id = :id and isp.processado = 'F'", "group by isp.op_type, isp.Status",
                            "order by 3"}));
    // Only single lines are pinned here, by position; a line added above them moves the index and
    // must be followed by a change here.
    EXPECT_EQ(sql::GrupoExclusao()[11], "inner join produtos p on (i.acodproduto = p.acodproduto)");
    EXPECT_EQ(sql::CabecalhoAtualizacao()[17], "else 'DELIVERY' end deliveryType, p.status pedido_status, isp.op_type");
}

// Preparing makes Firebird parse each statement and resolve its tables and columns without running
// it or needing parameter values. This catches a wrong name in statements whose text is not
// otherwise compared.
TEST_F(WmsServicos, CadaConsultaEAceitaPeloFirebird) {
    const std::pair<const char*, sql::TLinhas> todas[] = {
        {"NumeroPedido", sql::NumeroPedido()},
        {"CabecalhoEnvio", sql::CabecalhoEnvio()},
        {"ItensEnvio", sql::ItensEnvio()},
        {"AlteracoesEnvio", sql::AlteracoesEnvio()},
        {"AtualizarEnvio", sql::AtualizarEnvio()},
        {"CabecalhoAtualizacao", sql::CabecalhoAtualizacao()},
        {"GrupoAtualizacao", sql::GrupoAtualizacao()},
        {"GrupoExclusao", sql::GrupoExclusao()},
        {"CabecalhoEntrada", sql::CabecalhoEntrada()},
        {"GravarConferenciaItem", sql::GravarConferenciaItem()},
        {"ProcessarConferencias", sql::ProcessarConferencias()},
        {"ItemDaConferencia", sql::ItemDaConferencia()},
        {"ConcluirItem", sql::ConcluirItem()},
        {"ConcluirFila", sql::ConcluirFila()},
        {"MarcarSeparacao", sql::MarcarSeparacao(false)},
        {"MarcarSeparacao header", sql::MarcarSeparacao(true)},
        {"MarcarAlteracao", sql::MarcarAlteracao()},
        {"MarcarEntrada", sql::MarcarEntrada()},
    };
    for (const auto& [nome, linhas] : todas) {
        SCOPED_TRACE(nome);
        std::string texto;
        for (const auto& l : linhas) texto += l + "\r\n";
        db::Statement st(sessao->Database(), sessao->Transaction(), texto);
        EXPECT_NO_THROW(st.Prepare());
    }
}

// Follows a first sending from end to end: products are settled, the order is looked up and
// created, then the rows, the order and its history are updated.
TEST_F(WmsServicos, PrimeiroEnvioCriaOPedidoComSeusItens) {
    ExecutarFora("update produtos set areferencia = 'REF-1', acodbarras = '7891' where acodproduto = 'P0001'");
    const int id = NovoPedido(1234, {{"P0001", 2.5, 10}, {"P0002", 1, 5}});
    // P0002 is known to the server and P0001 is not, so one sending covers both the found and the
    // created product.
    wms.Produto("P0002", "existente-2");
    auto s = Servico();
    EXPECT_TRUE(s->EnviarPedidoWms(id));
    sessao->Commit();

    const auto pedidos = wms.Pedidos();
    ASSERT_EQ(pedidos.size(), 2u);
    // The look-up by number comes before the creation; it is what lets a repeated sending find an
    // order that already exists.
    EXPECT_EQ(pedidos[0].Method, "GET");
    EXPECT_EQ(pedidos[0].Target, "/api/v1/orders/by-number/DAV0000001234?");
    EXPECT_EQ(pedidos[1].Target, "/api/v1/orders?");
    EXPECT_EQ(pedidos[1].Body,
              "{\"orderNumber\":\"DAV0000001234\",\"orderDate\":\"2024-03-05 14:07:09\",\"customerExternalId\":\"1\","
              "\"customerName\":\"CLIENTE 1\",\"sellerName\":\"ANA VENDEDORA\",\"deliveryType\":\"DELIVERY\","
              "\"items\":[{\"itemNumber\":1,\"productSku\":\"P0001\",\"quantity\":2.5,\"stockUnit\":\"\"},"
              "{\"itemNumber\":2,\"productSku\":\"P0002\",\"quantity\":1.0,\"stockUnit\":\"\"}]}");
    // P0001 was looked up and created, P0002 was found.
    const auto todos = wms.Requests();
    int criados = 0;
    for (const auto& q : todos)
        if (q.Method == "POST" && q.Target == "/api/v1/products?") {
            ++criados;
            EXPECT_EQ(q.Body,
                      "{\"sku\":\"P0001\",\"name\":\"PRODUTO P0001\",\"partNumber\":\"REF-1\",\"gtin14\":\"7891\"}");
        }
    EXPECT_EQ(criados, 1);
    // Both ids are stored in the local product row, whether the product was found or created.
    EXPECT_EQ(Texto("select product_id from produtos where acodproduto = 'P0001'"), "prod-P0001");
    EXPECT_EQ(Texto("select product_id from produtos where acodproduto = 'P0002'"), "existente-2");

    EXPECT_EQ(Pendentes(id), 0);
    EXPECT_EQ(Texto(rtl::Format("select order_id_wms from roderad where id = %d", id)), "o1");
    EXPECT_EQ(Contar(rtl::Format("select count(*) from roderad where id = %d and dh_ult_conferencia is not null", id)),
              1);
    EXPECT_EQ(Historico(id), "ITENS ENVIADOS PARA CONFERÊNCIA NO SERVIDOR WMS (PEDIDO No.: DAV0000001234 (Id: o1))");
    // Joins status 'P' and user 7 into one text. In SQL a null in either would make the whole
    // value null, so this also proves that both were written.
    EXPECT_EQ(Texto(rtl::Format("select status || usuario_id from roderad_hist where pedido_id = %d", id)), "P7");
    EXPECT_EQ(mensagens.front(), "Consultando dados do Pedido/OS no banco de dados local...");
    EXPECT_EQ(mensagens.back(), "Conferência adicionada com sucesso no servidor wms");
}

// The header row alone is queued here. The service then returns false without contacting the
// server, and the header stays pending, so the order can still be sent once items are queued.
TEST_F(WmsServicos, PrimeiroEnvioSemItensNaoEnviaNada) {
    const int id = NovoPedido(1235, {{"P0001", 1, 10}}, "V", "E", false);
    auto s = Servico();
    EXPECT_FALSE(s->EnviarPedidoWms(id));
    sessao->Commit();
    EXPECT_TRUE(wms.Requests().empty());
    EXPECT_EQ(Pendentes(id), 1);
    EXPECT_EQ(Contar(rtl::Format("select count(*) from roderad where id = %d and order_id_wms is null and "
                                 "dh_ult_conferencia is null",
                                 id)),
              1);
    EXPECT_EQ(Historico(id), "");
}

// The order number is a prefix for the type plus the number padded to ten digits. Type "O" has no
// case in the query, so its number has no prefix: 2005 becomes "0000002005". Delivery code "X" is
// unknown as well and falls back to DELIVERY.
TEST_F(WmsServicos, NumeroETipoDeEntrega) {
    struct Caso {
        const char* tipo;
        const char* entrega;
        const char* numero;
        const char* entregaWms;
    } casos[] = {
        {"P", "B", "PV0000002001", "IN_STORE_PICKUP"},
        {"S", "R", "DAVOS0000002002", "SCHEDULED_PICKUP"},
        {"T", "T", "DAT0000002003", "SHIPPING_CARRIER"},
        {"R", "X", "OS0000002004", "DELIVERY"},
        {"O", "E", "0000002005", "DELIVERY"},
    };
    int numero = 2000;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        const int id = NovoPedido(++numero, {{"P0003", 1, 10}}, c.tipo, c.entrega);
        auto s = Servico();
        ASSERT_TRUE(s->EnviarPedidoWms(id));
        const auto pedidos = wms.Pedidos();
        // Each turn adds a look-up and then a creation to the same server, so the last request is
        // this turn's order.
        auto j = nlohmann::json::parse(pedidos.back().Body);
        EXPECT_EQ(j["orderNumber"], c.numero);
        EXPECT_EQ(j["deliveryType"], c.entregaWms);
    }
}

// Pending changes go out as one PATCH per operation: "I" as add, then "U" as update, then "D" as
// delete.
TEST_F(WmsServicos, AlteracoesSaoEnviadasEmTresGruposNaOrdem) {
    const int id = NovoPedido(3001, {{"P0004", 1, 10}, {"P0005", 2, 10}, {"P0006", 3, 10}});
    // Clears the rows that NovoPedido queued, so that just the three rows below are pending, and
    // then makes the order look already sent.
    ExecutarFora(rtl::Format("update tbl_itens_separacao set processado = 'T' where pedido_id = %d", id));
    ExecutarFora(rtl::Format("update roderad set order_id_wms = 'o9' where id = %d", id));
    Fila(id, Variant(3), Variant("P0006"), 3, "S", "I", "E");
    Fila(id, Variant(1), Variant("P0004"), 1, "E", "U", "E");
    // Item 9 does not exist in the order, so the product and the quantity of 4 in the delete
    // request must come from the queue row.
    Fila(id, Variant(9), Variant("P0007"), 4, "E", "D", "E");  // the item row is gone
    auto s = Servico();
    EXPECT_TRUE(s->AtualizarPedidoWms(id));
    sessao->Commit();
    const auto pedidos = wms.Pedidos();
    ASSERT_EQ(pedidos.size(), 3u);
    const char* esperado[] = {
        "{\"customerExternalId\":\"1\",\"customerName\":\"CLIENTE 1\",\"sellerName\":\"ANA "
        "VENDEDORA\",\"deliveryType\":"
        "\"DELIVERY\",\"itemsChanges\":[{\"operation\":\"add\",\"itemNumber\":3.0,\"productSku\":\"P0006\","
        "\"quantity\":"
        "3.0,\"stockUnit\":\"\"}]}",
        "{\"customerExternalId\":\"1\",\"customerName\":\"CLIENTE 1\",\"sellerName\":\"ANA "
        "VENDEDORA\",\"deliveryType\":"
        "\"DELIVERY\",\"itemsChanges\":[{\"operation\":\"update\",\"itemNumber\":1.0,\"productSku\":\"P0004\","
        "\"quantity\":1.0,\"stockUnit\":\"\"}]}",
        "{\"customerExternalId\":\"1\",\"customerName\":\"CLIENTE 1\",\"sellerName\":\"ANA "
        "VENDEDORA\",\"deliveryType\":"
        "\"DELIVERY\",\"itemsChanges\":[{\"operation\":\"delete\",\"itemNumber\":9.0,\"productSku\":\"P0007\","
        "\"quantity\":4.0,\"stockUnit\":\"\"}]}",
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pedidos[i].Method, "PATCH");
        EXPECT_EQ(pedidos[i].Target, "/api/v1/orders/by-number/DAV0000003001?");
        EXPECT_EQ(pedidos[i].Body, esperado[i]);
    }
    EXPECT_EQ(Pendentes(id), 0);
    EXPECT_EQ(Historico(id), "ITENS ATUALIZADOS/ENVIADOS PARA CONFERÊNCIA NO SERVIDOR WMS (PEDIDO No.: DAV0000003001)");
    // Nothing left: no request, false.
    auto outro = Servico();
    EXPECT_FALSE(outro->AtualizarPedidoWms(id));
    EXPECT_EQ(wms.Pedidos().size(), 3u);
}

TEST_F(WmsServicos, FalhaNoMeioDeixaOsGruposAnterioresGravados) {
    const int id = NovoPedido(3002, {{"P0008", 1, 10}, {"P0009", 2, 10}});
    ExecutarFora(rtl::Format("update tbl_itens_separacao set processado = 'T' where pedido_id = %d", id));
    Fila(id, Variant(2), Variant("P0009"), 2, "S", "I", "E");
    Fila(id, Variant(1), Variant("P0008"), 1, "E", "U", "E");
    int patches = 0;
    wms.Antes = [&](const FakeHttpRequest& q) -> std::optional<FakeHttpReply> {
        // The counter moves only for PATCH requests, because the && stops earlier for others. The
        // first group is therefore accepted and the second, "U", gets the error.
        if (q.Method == "PATCH" && ++patches == 2) return Json(500, "{\"message\":\"falhou\"}");
        return std::nullopt;
    };
    auto s = Servico();
    EXPECT_THROW(s->AtualizarPedidoWms(id), EWmsHttpError);
    // The first group survives this rollback, so the service must have committed it before sending
    // the second. Otherwise the next attempt would send the same additions again.
    sessao->Rollback();  // as the order window does
    EXPECT_EQ(Contar(rtl::Format("select count(*) from tbl_itens_separacao where pedido_id = %d and processado = 'F' "
                                 "and op_type = 'U'",
                                 id)),
              1);
    EXPECT_EQ(Pendentes(id), 1);  // the "I" group stays sent
}

// The server stores the order but hangs up before answering, so the client cannot know that it
// exists. The second attempt must find it by number and use that id instead of creating another.
TEST_F(WmsServicos, RespostaPerdidaNaoCriaOPedidoDuasVezes) {
    const int id = NovoPedido(4001, {{"P0010", 1, 10}});
    wms.Antes = [](const FakeHttpRequest& q) -> std::optional<FakeHttpReply> {
        if (q.Method == "POST" && q.Target == "/api/v1/orders?") {
            FakeHttpReply r;
            r.CloseWithoutReply = true;  // read the order, then hang up
            return r;
        }
        return std::nullopt;
    };
    {
        auto s = Servico();
        try {
            s->EnviarPedidoWms(id);
            ADD_FAILURE();
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "O servidor WMS (Fotos, Separação e Conferência) está fora do ar");
        }
        sessao->Rollback();
    }
    // The header and the one item are both still pending, so the retry has the whole order to
    // send.
    EXPECT_EQ(Pendentes(id), 2);
    wms.Antes = nullptr;
    sessao->StartTransaction();
    auto s = Servico();
    EXPECT_TRUE(s->EnviarPedidoWms(id));
    sessao->Commit();
    int criacoes = 0;
    // The server keeps the requests of both attempts, so a total of one means that the second
    // attempt sent no creation.
    for (const auto& q : wms.Pedidos()) criacoes += q.Method == "POST" && q.Target == "/api/v1/orders?";
    EXPECT_EQ(criacoes, 1);
    EXPECT_EQ(Texto(rtl::Format("select order_id_wms from roderad where id = %d", id)), "o1");
    EXPECT_EQ(Pendentes(id), 0);
}

// The status is 201 but "data" is a list instead of an object. A success status alone must not be
// enough to mark the rows, since no order id can be read from the answer.
TEST_F(WmsServicos, RespostaMalFormadaNaoMarcaNada) {
    const int id = NovoPedido(4002, {{"P0011", 1, 10}});
    wms.Antes = [](const FakeHttpRequest& q) -> std::optional<FakeHttpReply> {
        if (q.Method == "POST" && q.Target == "/api/v1/orders?") return Json(201, "{\"data\":[\"x\"]}");
        return std::nullopt;
    };
    auto s = Servico();
    EXPECT_THROW(s->EnviarPedidoWms(id), net::EJSONParseError);
    sessao->Commit();  // even committed, nothing was marked
    EXPECT_EQ(Pendentes(id), 2);
}

// Covers receiving: each queued item in status "F" gets a checking of its own, and the item closes
// only once the server reports that checking as finished.
TEST_F(WmsServicos, ConferenciasDeEntradaEConclusao) {
    const int id = NovoPedido(5001, {{"P0012", 1, 10, "F"}, {"P0013", 2, 10, "F"}});
    ExecutarFora(rtl::Format("update tbl_itens_separacao set processado = 'T' where pedido_id = %d", id));
    ExecutarFora(
        rtl::Format("update itemspedido set aunidade = 'UN', motivo_cancelamento = ' AVARIA ' where "
                    "pedido_id = %d and item_id = 1",
                    id));
    Fila(id, Variant(1), Variant("P0012"), 1, "E", "U", "F");
    Fila(id, Variant(2), Variant("P0013"), 2, "E", "U", "F");
    auto s = Servico();
    EXPECT_TRUE(s->ProcessarConferencias(id));
    sessao->Commit();
    const auto pedidos = wms.Pedidos();
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(pedidos[0].Target, "/api/v1/order-checkings?");
    EXPECT_EQ(pedidos[0].Body,
              "{\"orderNumber\":\"DAV0000005001\",\"orderCheckingType\":\"INBOUND\",\"items\":[{\"orderItemNumber\":1,"
              "\"productSku\":\"P0012\",\"quantity\":1.0,\"stockUnit\":\"UN\",\"notes\":\"AVARIA\"}]}");
    // The inner query sorts by item before the ids are joined, so "c1,c2" also proves that each
    // item kept the id of its own checking.
    EXPECT_EQ(Texto(rtl::Format("select list(conferencia_id_ent_wms, ',') from (select conferencia_id_ent_wms from "
                                "itemspedido where pedido_id = %d order by item_id)",
                                id)),
              "c1,c2");
    EXPECT_EQ(Pendentes(id), 0);
    EXPECT_EQ(Historico(id), "ITENS ENVIADOS PARA CONFERÊNCIA DE ENTRADA NO SERVIDOR WMS (PEDIDO No.: DAV0000005001)");

    // Not finished yet: false, nothing changes. Finished: the item closes.
    sessao->StartTransaction();
    // No status was set for "c1", so the fake reports "OPEN" and the first call must return false.
    auto c = Servico();
    EXPECT_FALSE(c->ConcluirConferenciaEntradaItem("c1"));
    wms.StatusConferencia("c1", "FINISHED");
    EXPECT_TRUE(c->ConcluirConferenciaEntradaItem("c1"));
    sessao->Commit();
    EXPECT_EQ(Texto(rtl::Format("select status from itemspedido where pedido_id = %d and item_id = 1", id)), "C");
    EXPECT_EQ(Texto(rtl::Format("select status from itemspedido where pedido_id = %d and item_id = 2", id)), "F");
    EXPECT_EQ(Contar(rtl::Format("select count(*) from tbl_itens_separacao where pedido_id = %d and item_id = 1 and "
                                 "status_wms = 'C'",
                                 id)),
              1);
    // Together with the count above, this shows that item 1 has the one closed queue row and item
    // 2 was left alone.
    EXPECT_EQ(
        Contar(rtl::Format("select count(*) from tbl_itens_separacao where pedido_id = %d and status_wms = 'C'", id)),
        1);
    const std::size_t antes = wms.Requests().size();
    // An id made of blanks is rejected before any request is sent, which the unchanged request
    // count confirms.
    EXPECT_THROW(c->ConcluirConferenciaEntradaItem("  "), core::EValidationError);
    EXPECT_EQ(wms.Requests().size(), antes);
}

TEST_F(WmsServicos, ErroAoConcluirDesfazOQueASessaoNaoGravou) {
    const int id = NovoPedido(5002, {{"P0018", 1, 10, "F"}});
    ExecutarFora(rtl::Format("update itemspedido set conferencia_id_ent_wms = 'c77' where pedido_id = %d", id));
    // Work of the caller in the session, not yet committed.
    ExecutarFora("update produtos set product_id = null where acodproduto = 'P0018'");
    // Leaves an uncommitted product id in the shared session, to see what a failure in the service
    // does to its caller's pending work.
    TWmsConferenciaMercadoriasServicos(sessao, Config(), "America/Sao_Paulo")
        .GravarProductId("P0018", "antes-do-erro", sessao->Transaction());
    wms.Antes = [](const FakeHttpRequest& q) -> std::optional<FakeHttpReply> {
        if (q.Method == "GET") return Json(500, "{\"message\":\"indisponível\"}");
        return std::nullopt;
    };
    auto s = Servico();
    try {
        s->ConcluirConferenciaEntradaItem("c77");
        ADD_FAILURE();
    } catch (const EWmsHttpError&) {
        ADD_FAILURE() << "a plain error was expected";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.what(), "indisponível");
    }
    // The earlier product id is missing even after this commit, so the failing call had already
    // rolled the session back. Callers must not count on their own uncommitted changes surviving
    // such an error.
    sessao->Commit();
    EXPECT_EQ(Texto("select product_id from produtos where acodproduto = 'P0018'"), "");
    EXPECT_EQ(Texto(rtl::Format("select status from itemspedido where pedido_id = %d", id)), "F");
}

// The queue holds the "N" row, the "I" row of item 1 and the receiving row of item 2, in that
// order. The "I" row leaves with the order created for the header, so there is no separate PATCH:
// just a look-up, the creation and the checking.
TEST_F(WmsServicos, ProcessarTudoNaOrdemDaFila) {
    const int id = NovoPedido(6001, {{"P0014", 1, 10}, {"P0015", 1, 10, "F"}});
    Fila(id, Variant(2), Variant("P0015"), 1, "E", "U", "F");
    auto s = Servico();
    EXPECT_TRUE(s->ProcessarConferencias(id));
    sessao->Commit();
    const auto pedidos = wms.Pedidos();
    ASSERT_EQ(pedidos.size(), 3u);
    EXPECT_EQ(pedidos[1].Target, "/api/v1/orders?");
    EXPECT_EQ(pedidos[2].Target, "/api/v1/order-checkings?");
    EXPECT_EQ(Pendentes(id), 0);
}

// A lock refused with 404 or 422 is not passed on and the call still returns true, so local work
// can go on; a 500 is thrown to the caller.
TEST_F(WmsServicos, BloqueioDesbloqueioECancelamento) {
    const int id = NovoPedido(7001, {{"P0016", 1, 10}});
    struct Caso {
        const char* nome;
        int status;
        bool propaga;
    } casos[] = {
        {"accepted", 200, false}, {"unknown order", 404, false}, {"refused", 422, false}, {"server error", 500, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The hook is replaced in each turn because it refers to the loop's current case.
        wms.Antes = [&](const FakeHttpRequest& q) -> std::optional<FakeHttpReply> {
            if (q.Method == "POST" && q.Target.find("/lock?") != std::string::npos)
                return Json(c.status, "{\"message\":\"m\"}");
            return std::nullopt;
        };
        auto s = Servico();
        if (c.propaga)
            EXPECT_THROW(s->BloquearPedidoWms(id), EWmsHttpError);
        else
            EXPECT_TRUE(s->BloquearPedidoWms(id));
    }
    wms.Antes = nullptr;
    auto s = Servico();
    const std::size_t antes = wms.Requests().size();
    // Only a cancelled order is cancelled at the WMS.
    try {
        s->CancelarPedidoWms(id);
        ADD_FAILURE() << "an order awaiting payment was cancelled at the WMS";
    } catch (const core::EValidationError& e) {
        EXPECT_STREQ(e.what(),
                     "O DAV Nº 0000007001 está aguardando pagamento e não pode ser cancelado na conferência de "
                     "mercadorias.");
    }
    sessao->Rollback();
    sessao->StartTransaction();
    EXPECT_EQ(wms.Requests().size(), antes);
    ExecutarFora(rtl::Format("update roderad set status = 'C' where id = %d", id));
    EXPECT_TRUE(s->CancelarPedidoWms(id));
    const auto reqs = wms.Requests();
    // A cancellation takes two requests, and the unlock must come before the cancel.
    ASSERT_EQ(reqs.size(), antes + 2);
    EXPECT_EQ(reqs[antes].Target, "/api/v1/orders/by-number/DAV0000007001/unlock?");
    EXPECT_EQ(reqs[antes + 1].Target, "/api/v1/orders/by-number/DAV0000007001/cancel?");
    // The answer is recorded with the order: asked again, nothing is sent.
    EXPECT_EQ(Contar(rtl::Format("select count(*) from roderad where id = %d and dh_canc_wms is not null", id)), 1);
    EXPECT_EQ(Historico(id), "PEDIDO CANCELADO NO SERVIDOR WMS (PEDIDO No.: DAV0000007001)");
    // The cancellation date on the order makes a repeated call succeed without contacting the
    // server.
    EXPECT_TRUE(s->CancelarPedidoWms(id));
    EXPECT_EQ(wms.Requests().size(), antes + 2);
    // An order that is not in the database: logged and swallowed.
    EXPECT_TRUE(s->DesbloquearPedidoWms(999999));
}

TEST_F(WmsServicos, ServidorForaDoArPropagaAteNoBloqueio) {
    auto config = Config();
    // Nothing is expected to listen on this local port, so the connection itself fails. Unlike a
    // 404 or 422 on a lock, this is not swallowed.
    config->SetString("server.end_point", "https://127.0.0.1:1");
    TWmsConferenciaMercadoriasServicos s(sessao, config, "America/Sao_Paulo");
    const int id = NovoPedido(7002, {{"P0017", 1, 10}});
    // This call proves that an exception is thrown, and the second one checks its text; that is
    // why the try block needs no failure line of its own.
    EXPECT_THROW(s.BloquearPedidoWms(id), rtl::Exception);
    try {
        s.BloquearPedidoWms(id);
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "O servidor WMS (Fotos, Separação e Conferência) está fora do ar");
    }
}

// Reaches the service through the interface that the order objects use. The session is null, so
// these product calls have to work without one.
TEST_F(WmsServicos, ProdutoGarantidoEAtualizadoPelaInterfaceDosObjetos) {
    RegistrarServicosWms();
    auto s = brevanto::CriarWmsConferenciaMercadoriasServicos(nullptr, Config());
    // The service is already built, so the registration can be emptied again and does not carry
    // over to later tests.
    brevanto::RegistrarWmsConferenciaMercadoriasServicos({});
    std::string id;
    wms.Produto("P0020", "ja-existe");
    s->ObterOuCriarProduto("P0020", "DESC", id, "789", "REF");
    EXPECT_EQ(id, "ja-existe");
    // A failing look-up does not stop the product: it is created.
    wms.Antes = [](const FakeHttpRequest& q) -> std::optional<FakeHttpReply> {
        if (q.Method == "GET") return Json(500, "{\"message\":\"x\"}");
        return std::nullopt;
    };
    // Only GET fails here, so the creation reaches the fake's normal handling and yields
    // "prod-P0021". The id comes back through the third argument.
    s->ObterOuCriarProduto("P0021", "DESC", id, "789", "REF");
    EXPECT_EQ(id, "prod-P0021");
    EXPECT_EQ(wms.Requests().back().Body,
              "{\"sku\":\"P0021\",\"name\":\"DESC\",\"partNumber\":\"REF\",\"gtin14\":\"789\"}");
    // A failed creation is a validation error with the server's message.
    wms.Antes = [](const FakeHttpRequest&) -> std::optional<FakeHttpReply> {
        // The look-up fails too, but as above that alone is not an error; the exception comes from
        // the refused creation.
        return Json(422, "{\"message\":\"sku duplicado\"}");
    };
    try {
        s->ObterOuCriarProduto("P0022", "DESC", id, "", "");
        ADD_FAILURE();
    } catch (const core::EValidationError& e) {
        EXPECT_STREQ(e.what(), "sku duplicado");
    }
    wms.Antes = nullptr;
    // The space in the id must be escaped in the path, giving "prod%201". The empty barcode is
    // sent as an empty text instead of being left out, so it overwrites the value at the server.
    s->AtualizarProduto("prod 1", "P0020", "", "REF", "NOVA");
    EXPECT_EQ(wms.Requests().back().Method, "PATCH");
    EXPECT_EQ(wms.Requests().back().Target, "/api/v1/products/prod%201?");
    EXPECT_EQ(wms.Requests().back().Body,
              "{\"sku\":\"P0020\",\"name\":\"NOVA\",\"partNumber\":\"REF\",\"gtin14\":\"\"}");
}

}  // namespace
}  // namespace wms
