/*
 * Runs TRendivaServicos against a real test database and a fake platform, checking what is posted
 * and what ends up stored. The suite set-up commits one company, two customers and an address; a
 * test then commits its own order, points the company parameters at its server, calls a service on
 * the shared default session and reads the result through a separate connection, which sees only
 * committed data. The two views show whether an operation committed its work or rolled it back.
 * Rows stay between tests, so order and delivery ids must not repeat. The configuration is cached,
 * so changed parameters have to be reloaded before the service is called.
 */
#include "clients/uRendivaServicos.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "brevanto/dmEmpresas.h"
#include "brevanto/uConfig.h"
#include "brevanto/uObjetosGlobais.h"
#include "brevanto/uRendivaServicosIntf.h"
#include "clients/uRegistroServicos.h"
#include "clients/uRendivaClient.h"
#include "ov_api/uExceptions.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "src/brevanto/ConexaoTeste.h"
#include "src/brevanto/ConfigTeste.h"
#include "support/net/AutoridadeTeste.h"
#include "support/net/FakeHttpServer.h"

namespace rendiva {
namespace {

using brevanto::Connection;
using nlohmann::json;
using testsupport::FakeHttpReply;
using testsupport::FakeHttpRequest;
using testsupport::FakeHttpServer;
using testsupport::FakeHttpsServer;

// Shows up as the last part of the history lines, as in "| P | 7".
constexpr int kUsuario = 7;
// Written into the local settings by SetUp and expected in caixa_id of a delivery row that the
// service inserts.
constexpr int kEstacao = 3;
// The order whose history lines the database refuses.
constexpr int kPedidoSemHistorico = 99001;

// The same helper as in the client's tests. Both copies sit in an unnamed namespace, so they do
// not clash when linked into one program.
FakeHttpReply Resposta(std::string body, int status = 200, std::string reason = "OK") {
    FakeHttpReply r;
    r.Status = status;
    r.Reason = std::move(reason);
    r.Headers = {{"Content-Type", "application/json"}};
    r.Body = std::move(body);
    return r;
}

// An answer that confirms the operation under the given transaction id. Many tests pass a running
// number, so the id also tells which request an answer belonged to.
FakeHttpReply Aceita(int transacao) {
    return Resposta(rtl::Format("{\"resultCode\":0,\"transaction_id\":%d,\"resultMsg\":\"OK\"}", transacao));
}

// Shares one database and one default transaction across the suite. Names ending in "Fora" work
// outside that transaction and those ending in "Padrao" inside it; the tests rely on the
// difference to tell committed work from pending work.
class RendivaServicosTest : public brevanto::teste::ConexaoTest {
public:
    static void SetUpTestSuite() {
        // Made before the shared connection exists, so it sees the trigger.
        PrepararBanco({"create exception e_hist_recusado 'historico recusado'",
                       rtl::Format("create trigger roderad_hist_recusa for roderad_hist before insert as begin "
                                   "if (new.pedido_id = %d) then exception e_hist_recusado; end",
                                   kPedidoSemHistorico)});
        ExecutarFora(
            "insert into cademp (acodemp, arazaosocial, acgc, auf, acidade) values ('01', 'LOJA UM', "
            "'11222333000181', 'CE', 'FORTALEZA')");
        // The address is only a starting value, replaced through Apontar by the tests that need a
        // server. The key is the one expected in the x-api-key header and searched for in the log.
        ExecutarFora(
            "insert into tabparam (acodempresa, prazo_validade_orc, tem_integracao_rendiva, "
            "end_point_rendiva, api_key_rendiva) values ('01', 10, 'T', 'https://127.0.0.1:1/', 'chave-rendiva')");
        // This customer has an 11-digit document in the acgc column, while the next one has it in
        // acpf with acgc empty. Both must reach the platform as CPF_CNPJ.
        ExecutarFora(
            "insert into cliente (acodcliente, acodempresa, anome, acgc, afone, aemail) values (1, '01', "
            "'JOÃO DA SILVA', '52998224725', '85999990000', 'joao@example.com')");
        // A person: the CPF in its own column, no CNPJ.
        ExecutarFora(
            "insert into cliente (acodcliente, acodempresa, anome, acpf, acgc, afone, aemail) values (2, '01', "
            "'MARIA SOUZA', '39053344705', '', '85988887777', 'maria@example.com')");
        // The one delivery address, linked by CriarPedido through id 1. Its reference point is
        // sent as the complement, and the number column as text, "120".
        ExecutarFora(
            "insert into enderecos (id, cod_pais, acep, aendereco, acidade, abairro, nnumero, auf, "
            "aponto_referencia) values (1, '1058', '60000000', 'RUA DAS ACÁCIAS', 'FORTALEZA', 'CENTRO', 120, "
            "'CE', 'FUNDOS')");
        // Built after the company row is committed, since the storeCNPJ expected in the requests
        // is the one stored there.
        brevanto::Empresas = std::make_unique<brevanto::TEmpresas>(BancoPadrao(), TransacaoPadrao());
        brevanto::Empresas->AbrirLista("", -1);
        brevanto::InstalarProvedorEmpresaAtual();
        brevanto::SetProvedorUsuarioLogado([] { return kUsuario; });
        brevanto::Config = std::make_unique<brevanto::TConfig>(BancoPadrao(), TransacaoPadrao());
    }
    // Releases the global objects before the base class tears down, because they were built on its
    // database and transaction.
    static void TearDownTestSuite() {
        brevanto::Config.reset();
        brevanto::SetProvedorUsuarioLogado({});
        brevanto::Empresas.reset();
        brevanto::InstalarProvedorEmpresaAtual();
        ConexaoTest::TearDownTestSuite();
    }

protected:
    void SetUp() override {
        // The fake platform speaks TLS with the test authority: the key goes only over https.
        autoridade_ = std::make_unique<testsupport::ConfiarNaAutoridadeDeTeste>();
        // The request time-out of 1500 ms is what makes the 4000 ms reply in the failure test
        // count as a slow peer.
        brevanto::teste::UsarConfigLocal(
            pasta_,
            rtl::Format("[Estacao]\nID=%d\n[Rendiva]\nTempoConexaoMs=2000\nTempoRequisicaoMs=1500\n", kEstacao));
        // Switched on again before each test, since a test that turned it off has committed that
        // change.
        Integracao(true);
    }
    void TearDown() override {
        autoridade_.reset();
        brevanto::LiberarLocalConfig();
        brevanto::ArquivoConfigLocal.clear();
        // Nothing of a test stays pending on the shared transaction.
        Connection->SessaoPadrao()->RollbackRetaining();
    }

    // Exists from SetUp to TearDown, so the test authority is accepted for the length of one test.
    std::unique_ptr<testsupport::ConfiarNaAutoridadeDeTeste> autoridade_;

    // Commits the switch and then reloads the configuration. Without the reload the service would
    // go on using the parameters read earlier.
    static void Integracao(bool ligada) {
        ExecutarFora(std::string("update tabparam set tem_integracao_rendiva = '") + (ligada ? "T" : "F") + "'");
        brevanto::Config->Carregar();
    }
    // Sends the service to this test's server. The client drops one trailing slash, so the default
    // suffix and an empty one lead to the same paths. It must run after the server is created, as
    // the port is part of BaseUrl.
    static void Apontar(const FakeHttpServer& server, const std::string& sufixo = "/") {
        ExecutarFora("update tabparam set end_point_rendiva = '" + server.BaseUrl() + sufixo + "'");
        brevanto::Config->Carregar();
    }

    // The values of an order row, with defaults for the common case so that a test names only what
    // matters to it.
    struct TPedido {
        std::string tipo = "V";
        int numero = 1234;
        std::string status = "P";
        bool comEndereco = true;
        // SQL text placed unquoted in the insert: "null" for an order not sent yet, or digits such
        // as "40" for one already sent. The same goes for the cancellation id below.
        std::string transacao = "null";
        std::string transacaoCanc = "null";
        int id = 0;  // 0: the next free one
        int cliente = 1;
    };
    // An order written and committed as another station would; its id.
    static int CriarPedido(const TPedido& p) {
        // Kept for the whole run and not per test, because orders stay committed. The first order
        // gets 101, far below the fixed ids 99001, 99999 and 424242 used elsewhere.
        static int proximo = 100;
        const int id = p.id ? p.id : ++proximo;
        // The issue time carries half a second, which must not appear in the text sent to the
        // platform.
        ExecutarFora(rtl::Format(
            "insert into roderad (id, numero, tipo, status, acodempresa, cliente_id, nomecliente, dataemissao, "
            "observacao, end_entrega_id, rendiva_transacao_id, rendiva_transacao_canc_id) values (%d, %d, '%s', '%s', "
            "'01', %d, 'JOÃO DA SILVA', timestamp '2024-03-05 14:07:09.500', 'Portão azul', %s, %s, %s)",
            id, p.numero, p.tipo, p.status, p.cliente, p.comEndereco ? "1" : "null", p.transacao, p.transacaoCanc));
        return id;
    }
    // The same value serves as id and number, so callers must choose one not used before; the
    // tests keep to separate ranges such as 7000, 7101 or 7300.
    static void CriarEntrega(int id, int pedidoId, const std::string& status) {
        ExecutarFora(
            rtl::Format("insert into entregas (id, numero, status, pedido_id, acodempresa, vr_troco, "
                        "vr_a_receber) values (%d, %d, '%s', %d, '01', 5, 10)",
                        id, id, status, pedidoId));
    }
    // Reads the committed value, as another station would. A change still pending in the service's
    // transaction does not show here.
    static rtl::Variant Coluna(const std::string& coluna, int pedidoId) {
        return ValorFora(rtl::Format("select %s from roderad where id = %d", coluna, pedidoId));
    }
    static std::vector<std::string> Historico(int pedidoId) {
        std::vector<std::string> linhas;
        // A connection of its own with a read-committed transaction, so lines that the service
        // wrote but did not commit stay out of the list.
        auto d = Db().Connect();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        db::Statement st(*d, tx,
                         rtl::Format("select observacoes, status, usuario_id from roderad_hist where pedido_id = %d "
                                     "order by row_id",
                                     pedidoId));
        st.Open();
        // Joins text, order status and user into one string per line, so a test can compare the
        // whole history, order included, in one check.
        while (st.Fetch())
            linhas.push_back(st.AsString(0) + " | " + st.AsString(1) + " | " + std::to_string(st.AsInteger(2)));
        st.Close();
        tx.Commit();
        return linhas;
    }
    // A statement in the shared default transaction, left pending.
    static std::int64_t ExecutarPadrao(const std::string& sql) {
        db::Statement st(Connection->Database(), Connection->Transaction(), sql);
        st.Execute();
        return st.RowsAffected();
    }
    // Counts committed rows; the cancellation tests compare before and after to tell an insert
    // from an update.
    static std::int64_t Contar(const std::string& sql) { return ValorFora(sql).AsInt64(); }

    // The service on the default session, with its progress messages kept.
    std::unique_ptr<TRendivaServicos> Servico() {
        auto s = std::make_unique<TRendivaServicos>(Connection->SessaoPadrao(), TAmbienteRendiva::Padrao());
        // The handler keeps a pointer to the fixture, so the service must not outlive the test
        // that asked for it.
        s->SetOnMensagem([this](const std::string& m) { mensagens_.push_back(m); });
        return s;
    }

    // Holds the local settings that SetUp writes. Being a member, it lasts as long as the test
    // that reads them.
    brevanto::teste::PastaTemp pasta_;
    // Collects the messages of the services made by Servico within a test. A test that sends twice
    // and wants only the second list has to clear it in between.
    std::vector<std::string> mensagens_;
};

// The exact texts of a successful first send, in order. The post comes before any database step,
// so nothing is stored for a delivery the platform has not answered.
const std::vector<std::string> kMensagensPrimeiroEnvio = {
    "Enviando a entrega...",
    "Enviando a entrega... Gerando arquivo de envio",
    "Enviando a entrega... Enviando dados para plataforma Rendiva",
    "Enviando a entrega... Arquivando o Id da transação no banco de dados local",
    "Enviando a entrega... Registrando o histórico do pedido",
    "Enviando a entrega... Efetivando as alteração no banco de dados"};

TEST_F(RendivaServicosTest, FirstSendPostsTheOrderAndStoresTheIdWithItsHistoryLine) {
    FakeHttpsServer server([](const FakeHttpRequest&) { return Aceita(4321); });
    Apontar(server);
    const int id = CriarPedido({});
    // A value the platform would not answer, so 4321 below must have been written by the call.
    std::int64_t transacao = -5;
    EXPECT_TRUE(Servico()->EnviarEntrega(id, transacao));
    EXPECT_EQ(transacao, 4321);
    EXPECT_EQ(mensagens_, kMensagensPrimeiroEnvio);

    auto reqs = server.Requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].Target, "/orders/delivery/new/");
    // The key and the address both come from the company parameters, which Apontar reloaded just
    // before.
    EXPECT_EQ(reqs[0].Header("x-api-key"), "chave-rendiva");
    EXPECT_EQ(reqs[0].Header("Content-Type"), "application/json");
    const json corpo = json::parse(reqs[0].Body);
    const json endereco = {{"street", "RUA DAS ACÁCIAS"}, {"number", "120"},     {"complement", "FUNDOS"},
                           {"neighborhood", "CENTRO"},    {"city", "FORTALEZA"}, {"state", "CE"},
                           {"postalCode", "60000000"}};
    // The customer row has no address of its own in the set-up, so the customer is expected to
    // carry the address of the delivery place.
    json cliente = endereco;
    cliente.update({{"customerCode", "1"},
                    {"CPF_CNPJ", "52998224725"},
                    {"razaoSocial", "JOÃO DA SILVA"},
                    {"fantasia", ""},
                    {"phoneNumber", "85999990000"},
                    {"email", "joao@example.com"}});
    // The contact's name is the customer code padded to six digits, a dash and the name: code 1
    // gives "000001-". The order number is built the same way from the prefix "DAV" and ten
    // digits, 1234 giving "DAV0000001234".
    const json esperado = {{"storeCNPJ", "11222333000181"},
                           {"orderNumber", "DAV0000001234"},
                           {"orderPlacedDateTime", "2024-03-05 14:07:09"},
                           {"destination",
                            {{"customerInstructions", "Portão azul"},
                             {"deliveryPlace", endereco},
                             {"contacts", json::array({{{"name", "000001-JOÃO DA SILVA"},
                                                        {"cellPhoneNumber", "85999990000"},
                                                        {"email", "joao@example.com"}}})},
                             {"customer", cliente}}}};
    EXPECT_EQ(corpo, esperado) << corpo.dump(2);

    // Committed: another station sees the id and the history line.
    EXPECT_EQ(Coluna("rendiva_transacao_id", id).AsInteger(), 4321);
    EXPECT_TRUE(Coluna("rendiva_transacao_canc_id", id).IsNull());
    EXPECT_EQ(Historico(id),
              (std::vector<std::string>{"ENTREGA ENVIADA PARA A PLATAFORMA RENDIVA (TRANSAÇÃO No.: 4321) | P | 7"}));
}

// What is stored is what the platform answered, whole, whatever the encoding
// of its message; a person is sent with the CPF.
TEST_F(RendivaServicosTest, TheAnswerIsStoredWholeWhateverItsMessagesEncoding) {
    struct TCaso {
        const char* nome;
        // The Latin-1 body is written as two adjacent literals because "d" and "a" are also hex
        // digits: in one literal, the escape before them would take them in as part of its number.
        std::string corpo;
        int cliente;
        // The first id, 99999999999, does not fit into 32 bits, so it checks the 64-bit path
        // through the answer, the column and the history text alike.
        std::int64_t transacao;
        const char* documento;
    } casos[] = {
        {"an id past 32 bits", R"({"resultCode":0,"transaction_id":99999999999,"resultMsg":"OK"})", 1, 99999999999,
         "52998224725"},
        {"a Latin-1 message",
         "{\"resultCode\":0,\"transaction_id\":77,\"resultMsg\":\"Opera\xe7\xe3o conclu\xed"
         "da\"}",
         1, 77, "52998224725"},
        {"a person customer", R"({"resultCode":0,"transaction_id":78,"resultMsg":"OK"})", 2, 78, "39053344705"},
    };
    for (const TCaso& k : casos) {
        SCOPED_TRACE(k.nome);
        // The Latin-1 bytes are not valid UTF-8. The answer must still be read and its id stored,
        // because by then the platform has already taken the delivery.
        FakeHttpsServer server([&](const FakeHttpRequest&) { return Resposta(k.corpo); });
        Apontar(server);
        TPedido p;
        p.cliente = k.cliente;
        const int id = CriarPedido(p);
        std::int64_t transacao = 0;
        EXPECT_TRUE(Servico()->EnviarEntrega(id, transacao));
        EXPECT_EQ(transacao, k.transacao);
        EXPECT_EQ(Coluna("rendiva_transacao_id", id).AsInt64(), k.transacao);
        EXPECT_EQ(Historico(id),
                  (std::vector<std::string>{rtl::Format(
                      "ENTREGA ENVIADA PARA A PLATAFORMA RENDIVA (TRANSAÇÃO No.: %d) | P | 7", k.transacao)}));
        const auto reqs = server.Requests();
        ASSERT_EQ(reqs.size(), 1u);
        EXPECT_EQ(json::parse(reqs[0].Body)["destination"]["customer"]["CPF_CNPJ"], k.documento);
    }
}

// A repeated send of a changed order returns the new id to the caller and puts it in the history,
// but the order's column keeps the first one: 501 stays while 502 is returned.
TEST_F(RendivaServicosTest, LaterSendWritesTheComplementaryLineAndKeepsTheFirstId) {
    int proximo = 500;
    FakeHttpsServer server([&](const FakeHttpRequest&) { return Aceita(++proximo); });
    Apontar(server, "");
    // With status A the history lines end in "| A | 7", which shows that the status is taken from
    // the order and is not a fixed letter.
    const int id = CriarPedido({.status = "A"});
    std::int64_t t1 = 0, t2 = 0;
    EXPECT_TRUE(Servico()->EnviarEntrega(id, t1));
    // The order changed since (its delivery note): the platform takes the delivery again.
    ExecutarFora(rtl::Format("update roderad set observacao = 'Portão verde' where id = %d", id));
    // Drops the messages of the first send. The second list has no step for storing the id, since
    // the first id stands.
    mensagens_.clear();
    EXPECT_TRUE(Servico()->EnviarEntrega(id, t2));
    EXPECT_EQ(t1, 501);
    EXPECT_EQ(t2, 502);
    EXPECT_EQ(Coluna("rendiva_transacao_id", id).AsInteger(), 501);
    EXPECT_EQ(Historico(id),
              (std::vector<std::string>{
                  "ENTREGA ENVIADA PARA A PLATAFORMA RENDIVA (TRANSAÇÃO No.: 501) | A | 7",
                  "ENTREGA COMPLEMENTAR ENVIADA PARA A PLATAFORMA RENDIVA (TRANSAÇÃO No.: 502) | A | 7"}));
    EXPECT_EQ(mensagens_, (std::vector<std::string>{
                              "Enviando a entrega...", "Enviando a entrega... Gerando arquivo de envio",
                              "Enviando a entrega... Enviando dados para plataforma Rendiva",
                              "Enviando a entrega... Registrando o histórico do pedido da entrega complementar",
                              "Enviando a entrega... Efetivando as alteração no banco de dados"}));
}

// A delivery the platform took, of an order unchanged since (a DAV reopened
// and closed again), is not handed over again: nothing reaches the platform,
// no history line is written and the first transaction stands. Changed after
// that, its address or its items, it is sent again.
TEST_F(RendivaServicosTest, AnUnchangedOrderIsNotHandedOverTwice) {
    int proximo = 600;
    FakeHttpsServer server([&](const FakeHttpRequest&) { return Aceita(++proximo); });
    Apontar(server, "");
    const int id = CriarPedido({.status = "A"});
    std::int64_t t = 0;
    EXPECT_TRUE(Servico()->EnviarEntrega(id, t));
    EXPECT_EQ(t, 601);
    // A send leaves a mark of what was sent on the order. The service needs one to tell an
    // unchanged order from a changed one.
    EXPECT_FALSE(Coluna("rendiva_envio_md5", id).IsNull());
    // Repeating the send counts as success and returns the stored id, so callers need not know
    // that nothing was posted.
    for (int i = 0; i < 2; ++i) {
        std::int64_t outra = 0;
        EXPECT_TRUE(Servico()->EnviarEntrega(id, outra));
        EXPECT_EQ(outra, 601);
    }
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(Historico(id).size(), 1u);
    ExecutarFora(rtl::Format("update roderad set observacao = 'Portão verde' where id = %d", id));
    EXPECT_TRUE(Servico()->EnviarEntrega(id, t));
    // The fake platform counts its answers, so 602 right after 601 confirms once more that the two
    // repeats never reached it.
    EXPECT_EQ(t, 602);
    EXPECT_EQ(server.Requests().size(), 2u);
}

// The number is padded to ten digits after a prefix chosen by the order type. Type T stands for a
// type without a prefix and gives the digits alone.
TEST_F(RendivaServicosTest, OrderNumberTakesThePrefixOfTheType) {
    FakeHttpsServer server([](const FakeHttpRequest&) { return Aceita(1); });
    Apontar(server);
    struct Caso {
        std::string tipo;
        int numero;
        std::string esperado;
    } casos[] = {{"V", 1234, "DAV0000001234"},
                 {"P", 57, "PV0000000057"},
                 {"S", 8, "DAVOS0000000008"},
                 {"O", 9, "DAVORC0000000009"},
                 {"T", 57, "0000000057"}};
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.tipo);
        const int id = CriarPedido({.tipo = k.tipo, .numero = k.numero});
        std::int64_t t = 0;
        EXPECT_TRUE(Servico()->EnviarEntrega(id, t));
        // One server answers for the whole table, so the last request is the one of the current
        // case.
        EXPECT_EQ(json::parse(server.Requests().back().Body)["orderNumber"], k.esperado);
    }
}

// Success needs a transaction id above zero, whatever the result code says. An id of 0 or none at
// all gives false without an error, and the order stays as it was; a missing result code does no
// harm if there is an id.
TEST_F(RendivaServicosTest, ReplyWithoutAPositiveIdIsNoSuccessAndWritesNothing) {
    struct Caso {
        const char* nome;
        std::string corpo;
        bool sucesso;
        int transacao;
    } casos[] = {
        {"transaction id 0", "{\"resultCode\":0,\"transaction_id\":0}", false, 0},
        {"no transaction id", "{\"resultCode\":0}", false, 0},
        {"no resultCode, id 15", "{\"transaction_id\":15}", true, 15},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        FakeHttpsServer server([&](const FakeHttpRequest&) { return Resposta(k.corpo); });
        Apontar(server);
        const int id = CriarPedido({});
        // Starts at -1 so that the 0 expected in two cases is a value the call wrote and not one
        // left from before.
        std::int64_t t = -1;
        EXPECT_EQ(Servico()->EnviarEntrega(id, t), k.sucesso);
        EXPECT_EQ(t, k.transacao);
        // The id column and the history must agree with the returned value: both filled on
        // success, both untouched otherwise.
        EXPECT_EQ(Coluna("rendiva_transacao_id", id).IsNull(), !k.sucesso);
        EXPECT_EQ(Historico(id).size(), k.sucesso ? 1u : 0u);
    }
}

TEST_F(RendivaServicosTest, OrderWithoutDeliveryDataIsRefusedBeforeAnyRequest) {
    FakeHttpsServer server([](const FakeHttpRequest&) { return Aceita(1); });
    Apontar(server);
    // Two ways to have no delivery data: an order that exists without an address, and an id with
    // no order. Both end in the same error.
    for (int id : {CriarPedido({.comEndereco = false}), 99999}) {
        SCOPED_TRACE(id);
        std::int64_t t = -7;
        try {
            Servico()->EnviarEntrega(id, t);
            ADD_FAILURE() << "no error";
        } catch (const core::ERecNotFoundError& e) {
            EXPECT_STREQ(e.what(),
                         "Erro: Não foi possível enviar a entrega pro Rendiva. Nenhum dado pra entrega foi localizado");
        }
        // The caller's variable keeps its value, because the error comes before the platform is
        // asked.
        EXPECT_EQ(t, -7);
    }
    EXPECT_TRUE(server.Requests().empty());
}

// Covers refusals and network trouble alike. In each case the service rolls back, logs the text it
// raises, leaves the caller's id alone and does not try again.
TEST_F(RendivaServicosTest, PlatformFailuresRollBackLogAndRaiseAPlainErrorAfterOneRequest) {
    FakeHttpReply lenta = Aceita(10);
    // Well past the 1500 ms request time-out written by SetUp, so this reply never arrives in
    // time.
    lenta.DelayMs = 4000;
    FakeHttpReply fecha;
    fecha.CloseWithoutReply = true;
    struct Caso {
        const char* nome;
        FakeHttpReply resposta;
        // Network texts vary with the system, so for those cases only the presence of the server's
        // name is checked.
        std::string mensagem;  // empty: the network layer's own text
    } casos[] = {
        {"resultCode error", Resposta("{\"resultCode\":3,\"transaction_id\":77,\"resultMsg\":\"Falha\"}"),
         "O Rendiva retornou a(s) seguinte(s) mensagem(ns) de erro: \r\n77: Falha"},
        {"500 with html", Resposta("<html>erro</html>", 500, "Internal Server Error"),
         "O Servidor retornou o seguinte erro: 500-Internal Server Error"},
        {"200 not json", Resposta("nada"), "O serviço Rendiva não retornou os dados esperados"},
        {"empty body", Resposta(""), "O serviço Rendiva não retornou os dados esperados"},
        {"slow peer", lenta, ""},
        {"closed without answer", fecha, ""},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        FakeHttpsServer server([&](const FakeHttpRequest&) { return k.resposta; });
        Apontar(server);
        const int id = CriarPedido({});
        // A second order with nothing to do with the send. Its pending change shows how far the
        // rollback reaches.
        const int outro = CriarPedido({});
        // Work pending on the shared transaction goes with the operation's rollback.
        ExecutarPadrao(rtl::Format("update roderad set observacao = 'pendente' where id = %d", outro));
        brevanto::teste::LogCapturado log;
        std::int64_t t = -3;
        try {
            Servico()->EnviarEntrega(id, t);
            ADD_FAILURE() << "no error";
        } catch (const rtl::Exception& e) {
            // The client raises its own types for time-outs and broken connections; the service
            // turns them into the plain class, so its callers see one kind of error for a failed
            // send.
            EXPECT_STREQ(e.ClassName(), "Exception");
            if (!k.mensagem.empty()) {
                EXPECT_EQ(e.what(), k.mensagem);
            } else {
                EXPECT_NE(std::string(e.what()).find("localhost:"), std::string::npos) << e.what();
            }
            EXPECT_TRUE(log->Contem(std::string("ERROR ") + e.what()));
        }
        EXPECT_EQ(t, -3);
        EXPECT_EQ(server.Requests().size(), 1u);
        // Checked from outside and then, on the next line, inside the shared transaction. The
        // second check would catch an id written but left pending instead of rolled back.
        EXPECT_TRUE(Coluna("rendiva_transacao_id", id).IsNull());
        EXPECT_TRUE(ValorPadrao(rtl::Format("select rendiva_transacao_id from roderad where id = %d", id)).IsNull());
        // Back to the note the order was created with: the rollback covers the whole shared
        // transaction, so a caller loses its own uncommitted work when a send fails.
        EXPECT_EQ(ValorPadrao(rtl::Format("select observacao from roderad where id = %d", outro)).AsString(),
                  "Portão azul");
        EXPECT_TRUE(Historico(id).empty());
        // The key must not reach the log by any of these error paths.
        for (const std::string& linha : log->Linhas()) EXPECT_EQ(linha.find("chave-rendiva"), std::string::npos);
    }
}

TEST_F(RendivaServicosTest, TheIdAndItsHistoryLineAreCommittedTogetherOrNotAtAll) {
    FakeHttpsServer server([](const FakeHttpRequest&) { return Aceita(888); });
    Apontar(server);
    // The trigger made in the suite set-up refuses history lines for this order, so the send fails
    // after the platform has accepted it and after the step that stores the id.
    const int id = CriarPedido({.id = kPedidoSemHistorico});
    std::int64_t t = 0;
    try {
        Servico()->EnviarEntrega(id, t);
        ADD_FAILURE() << "no error";
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.ClassName(), "Exception");
        EXPECT_NE(std::string(e.what()).find("historico recusado"), std::string::npos) << e.what();
    }
    // The id is handed out as soon as the platform has answered, before the local write succeeds.
    // A filled variable is therefore no sign of success when the call raised an error.
    EXPECT_EQ(t, 888);
    EXPECT_TRUE(Coluna("rendiva_transacao_id", id).IsNull());
    // The shared transaction no longer holds the id either, so it cannot be committed later by
    // unrelated work.
    EXPECT_TRUE(ValorPadrao(rtl::Format("select rendiva_transacao_id from roderad where id = %d", id)).IsNull());
    EXPECT_TRUE(Historico(id).empty());
    EXPECT_EQ(server.Requests().size(), 1u);
}

// ---- cancellation ------------------------------------------------------------------------

TEST_F(RendivaServicosTest, CancelOfAnUnknownOrderIsFalseAndAsksNothing) {
    FakeHttpsServer server([](const FakeHttpRequest&) { return Aceita(1); });
    Apontar(server);
    std::int64_t t = 5;
    EXPECT_FALSE(Servico()->CancelarEntrega(424242, t));
    // Cancelling sets the variable to -1 at the start, unlike sending, which leaves it alone until
    // there is an answer. The 5 above must be gone.
    EXPECT_EQ(t, -1);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(mensagens_, (std::vector<std::string>{"Cancelando a entrega..."}));
}

// Two things make a delivery count as cancelled: a stored cancellation id, whatever the row says,
// or a row with status C when the order was never sent or the integration is off.
TEST_F(RendivaServicosTest, AlreadyCancelledDeliveryIsRefusedAndNothingChanges) {
    FakeHttpsServer server([](const FakeHttpRequest&) { return Aceita(1); });
    Apontar(server);
    struct Caso {
        const char* nome;
        // Applied for each case inside the loop. SetUp switches the integration on again for the
        // next test.
        bool integracao;
        TPedido pedido;
        std::string statusEntrega;  // empty: no delivery row
    } casos[] = {
        {"row C, never sent", true, {.status = "C"}, "C"},
        {"row C, integration off", false, {.status = "C", .transacao = "40"}, "C"},
        {"cancel id stored", true, {.status = "C", .transacao = "40", .transacaoCanc = "41"}, "A"},
        {"cancel id stored, no row", true, {.status = "C", .transacao = "40", .transacaoCanc = "41"}, ""},
    };
    // Raised before each insert, giving 7001 and up, so the check at the end of a case reads the
    // row made for it.
    int entrega = 7000;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        Integracao(k.integracao);
        const int id = CriarPedido(k.pedido);
        if (!k.statusEntrega.empty()) CriarEntrega(++entrega, id, k.statusEntrega);
        std::int64_t t = 0;
        try {
            Servico()->CancelarEntrega(id, t);
            ADD_FAILURE() << "no error";
        } catch (const core::EValidationError& e) {
            EXPECT_STREQ(e.what(), "Erro: A entrega já encontra-se cancelada");
        }
        EXPECT_EQ(t, -1);
        if (!k.statusEntrega.empty()) {
            EXPECT_EQ(ValorFora(rtl::Format("select status from entregas where id = %d", entrega)).AsString(),
                      k.statusEntrega);
        }
    }
    EXPECT_TRUE(server.Requests().empty());
}

// Without the integration the local row is closed and committed, yet the call returns false and
// the id is -1. The return value speaks only of the platform's confirmation, so false here does
// not mean that nothing was done.
TEST_F(RendivaServicosTest, CancelWithTheIntegrationOffOnlyClosesTheLocalRow) {
    FakeHttpsServer server([](const FakeHttpRequest&) { return Aceita(1); });
    Apontar(server);
    Integracao(false);
    const int id = CriarPedido({.status = "C", .transacao = "40"});
    CriarEntrega(7101, id, "A");
    std::int64_t t = 0;
    EXPECT_FALSE(Servico()->CancelarEntrega(id, t));
    EXPECT_EQ(t, -1);
    EXPECT_EQ(ValorFora("select status from entregas where id = 7101").AsString(), "C");
    EXPECT_TRUE(Coluna("rendiva_transacao_canc_id", id).IsNull());
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(mensagens_,
              (std::vector<std::string>{"Cancelando a entrega...", "Cancelando a entrega... cancelando no banco local",
                                        "Cancelando a entrega... Efetivando as alteração no banco de dados"}));
}

TEST_F(RendivaServicosTest, ConfirmedCancelWithoutADeliveryRowInsertsTheCancelledRow) {
    FakeHttpsServer server([](const FakeHttpRequest&) { return Aceita(900); });
    Apontar(server);
    const int id = CriarPedido({.tipo = "P", .numero = 57, .status = "C", .transacao = "40"});
    const std::int64_t entregasAntes = Contar("select count(*) from entregas");
    // The last number handed out for deliveries in this company, or 0 if there is none. The row
    // inserted by the cancellation must take the next one.
    const int numeroAntes = ValorFora(
                                "select coalesce(max(valor), 0) from tbl_sequencias where nome = 'ENTREGA' and "
                                "acodempresa = '01'")
                                .AsInteger();
    // Read before the call. The times written by the service are allowed to differ from it by up
    // to 5 seconds, as they come from the clock while the test runs.
    const rtl::TDateTime antes = rtl::Now();
    std::int64_t t = 0;
    EXPECT_TRUE(Servico()->CancelarEntrega(id, t));
    EXPECT_EQ(t, 900);
    EXPECT_EQ(mensagens_,
              (std::vector<std::string>{"Cancelando a entrega...",
                                        "Cancelando a entrega... Solicitando cancelamento na plataforma Rendiva",
                                        "Cancelando a entrega... Arquivando o id da transação de cancelamento",
                                        "Cancelando a entrega... Cadastrando a entrega cancelada no banco local",
                                        "Cancelando a entrega... Efetivando as alteração no banco de dados"}));
    auto reqs = server.Requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].Target, "/orders/delivery/canceled/");
    const json corpo = json::parse(reqs[0].Body);
    EXPECT_EQ(corpo.size(), 4u);
    EXPECT_EQ(corpo["storeCNPJ"], "11222333000181");
    EXPECT_EQ(corpo["orderNumber"], "PV0000000057");
    EXPECT_EQ(corpo["canceledBy"], 2);
    // The date travels as text without milliseconds, so it is turned back into a time and compared
    // with the same tolerance.
    const rtl::TDateTime enviado = TextoParaDataHora(corpo["cancelDate"].get<std::string>());
    EXPECT_LE(rtl::SecondsBetween(enviado, antes), 5);

    EXPECT_EQ(Coluna("rendiva_transacao_canc_id", id).AsInteger(), 900);
    EXPECT_EQ(Contar("select count(*) from entregas"), entregasAntes + 1);
    auto d = Db().Connect();
    db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
    db::Statement st(
        *d, tx,
        rtl::Format("select id, numero, entregador_id, caixa_id, nota_id, status, observacoes, acodempresa, "
                    "vr_troco, vr_a_receber, dh_criacao, dh_saida, rendiva_transacao_id, "
                    "rendiva_transacao_canc_id from entregas where pedido_id = %d",
                    id));
    st.Open();
    // Asserted, because the column reads that follow need a current row.
    ASSERT_TRUE(st.Fetch());
    EXPECT_GT(st.AsInteger(0), 0);
    // The number comes from the company's sequence and is separate from the row's id, which is
    // only required to be positive.
    EXPECT_EQ(st.AsInteger(1), numeroAntes + 1);
    EXPECT_TRUE(st.Value(2).IsNull());
    EXPECT_EQ(st.AsInteger(3), kEstacao);
    EXPECT_TRUE(st.Value(4).IsNull());
    EXPECT_EQ(st.AsString(5), "C");
    EXPECT_EQ(st.AsString(6), "CANCELAMENTO REALIZADO VIA PEDIDO");
    EXPECT_EQ(st.AsString(7), "01");
    // Both amounts are zero, since a delivery recorded only to mark its cancellation has nothing
    // to collect.
    EXPECT_EQ(st.Value(8).AsDouble(), 0.0);
    EXPECT_EQ(st.Value(9).AsDouble(), 0.0);
    EXPECT_LE(rtl::SecondsBetween(st.Value(10).AsDateTime(), antes), 5);
    // Creation and departure get the very same time, so one reading of the clock has to serve both
    // columns.
    EXPECT_DOUBLE_EQ(st.Value(10).AsDateTime(), st.Value(11).AsDateTime());
    // The row carries both ids: 40, copied from the order's earlier send, and 900 from this
    // cancellation.
    EXPECT_EQ(st.AsInteger(12), 40);
    EXPECT_EQ(st.AsInteger(13), 900);
    // A second fetch must find nothing: exactly one row is inserted for the order.
    EXPECT_FALSE(st.Fetch());
    st.Close();
    tx.Commit();

    // A second cancellation of the same order is refused.
    std::int64_t t2 = 0;
    // The first call stored the cancellation id on the order, which is enough to refuse this one
    // before anything is posted.
    EXPECT_THROW(Servico()->CancelarEntrega(id, t2), core::EValidationError);
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(RendivaServicosTest, ConfirmedCancelOfAnExistingRowStoresTheIdOnOrderAndRow) {
    FakeHttpsServer server([](const FakeHttpRequest&) { return Aceita(901); });
    Apontar(server);
    const int id = CriarPedido({.status = "C", .transacao = "41"});
    CriarEntrega(7201, id, "A");
    const std::int64_t entregasAntes = Contar("select count(*) from entregas");
    std::int64_t t = 0;
    EXPECT_TRUE(Servico()->CancelarEntrega(id, t));
    EXPECT_EQ(t, 901);
    EXPECT_EQ(Contar("select count(*) from entregas"), entregasAntes);
    // Joined in SQL so that one comparison covers both columns. If the id were null the whole text
    // would be null, and the check would fail.
    EXPECT_EQ(ValorFora("select status || '/' || rendiva_transacao_canc_id from entregas where id = 7201").AsString(),
              "C/901");
    EXPECT_EQ(Coluna("rendiva_transacao_canc_id", id).AsInteger(), 901);
    // The row is updated twice: closed locally before the platform is asked, and again after the
    // confirmation, when the cancellation id is known. Positions 1 and 4 in the list mark these
    // two steps.
    EXPECT_EQ(mensagens_[1], "Cancelando a entrega... cancelando no banco local");
    EXPECT_EQ(mensagens_[4], "Cancelando a entrega... Cancelando a entrega no banco local");
}

// Separates an answer without confirmation from a failure. An id of 0 is an answer: the local
// close is committed as C and the call returns false. A 500 or a dropped connection is an error:
// the close is rolled back, the row is A again and the id stays at -1.
TEST_F(RendivaServicosTest, UnconfirmedCancelKeepsTheLocalStatusAndFailedCancelRollsItBack) {
    FakeHttpReply fecha;
    fecha.CloseWithoutReply = true;
    struct Caso {
        const char* nome;
        FakeHttpReply resposta;
        bool erro;
        std::string statusDepois;
        int transacao;
    } casos[] = {
        {"transaction id 0", Resposta("{\"resultCode\":0,\"transaction_id\":0}"), false, "C", 0},
        {"500", Resposta("<html/>", 500, "Internal Server Error"), true, "A", -1},
        {"closed without answer", fecha, true, "A", -1},
    };
    int entrega = 7300;
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        FakeHttpsServer server([&](const FakeHttpRequest&) { return k.resposta; });
        Apontar(server);
        // Sent before, under id 42, and without a cancellation id, so the service goes on to ask
        // the platform in all three cases.
        const int id = CriarPedido({.status = "C", .transacao = "42"});
        CriarEntrega(++entrega, id, "A");
        std::int64_t t = 0;
        if (k.erro) {
            EXPECT_THROW(Servico()->CancelarEntrega(id, t), std::exception);
        } else {
            EXPECT_FALSE(Servico()->CancelarEntrega(id, t));
        }
        EXPECT_EQ(t, k.transacao);
        EXPECT_EQ(server.Requests().size(), 1u);
        EXPECT_EQ(ValorFora(rtl::Format("select status from entregas where id = %d", entrega)).AsString(),
                  k.statusDepois);
        // No cancellation id is stored in any of these cases, which leaves the order open to
        // another attempt.
        EXPECT_TRUE(Coluna("rendiva_transacao_canc_id", id).IsNull());
    }
}

TEST_F(RendivaServicosTest, LocalCancelWithoutConfirmationDoesNotBlockAskingThePlatformAgain) {
    int resposta = 0;
    // The first request is answered without confirmation and the later ones with id 950, so the
    // two calls below meet different answers from the same platform.
    FakeHttpsServer server([&](const FakeHttpRequest&) {
        return ++resposta == 1 ? Resposta("{\"resultCode\":0,\"transaction_id\":0}") : Aceita(950);
    });
    Apontar(server);
    const int id = CriarPedido({.status = "C", .transacao = "43"});
    CriarEntrega(7401, id, "A");
    std::int64_t t = 0;
    EXPECT_FALSE(Servico()->CancelarEntrega(id, t));
    EXPECT_EQ(ValorFora("select status from entregas where id = 7401").AsString(), "C");
    // The row is already C, but the order was sent and has no cancellation id, so the call asks
    // again. The status alone must not block it, or the platform would never learn of the
    // cancellation.
    EXPECT_TRUE(Servico()->CancelarEntrega(id, t));
    EXPECT_EQ(t, 950);
    EXPECT_EQ(Coluna("rendiva_transacao_canc_id", id).AsInteger(), 950);
    EXPECT_EQ(server.Requests().size(), 2u);
}

// Each answer takes the next number from 601 on, so the ids show which step wrote which column.
// The order itself is not changed between the two sends: a cancelled delivery can be sent again
// even though its data are the same.
TEST_F(RendivaServicosTest, SendingAgainAfterACancellationAllowsCancellingTheNewDelivery) {
    int proximo = 600;
    FakeHttpsServer server([&](const FakeHttpRequest&) { return Aceita(++proximo); });
    Apontar(server);
    const int id = CriarPedido({.status = "A"});
    std::int64_t t = 0;
    ASSERT_TRUE(Servico()->EnviarEntrega(id, t));    // 601
    ASSERT_TRUE(Servico()->CancelarEntrega(id, t));  // 602
    EXPECT_EQ(Coluna("rendiva_transacao_canc_id", id).AsInteger(), 602);
    ASSERT_TRUE(Servico()->EnviarEntrega(id, t));  // 603, complementary
    EXPECT_EQ(Coluna("rendiva_transacao_id", id).AsInteger(), 601);
    // The new send clears the old cancellation id. If 602 stayed, the cancellation below would be
    // refused as already done.
    EXPECT_TRUE(Coluna("rendiva_transacao_canc_id", id).IsNull());
    EXPECT_TRUE(Servico()->CancelarEntrega(id, t));  // 604
    EXPECT_EQ(t, 604);
    EXPECT_EQ(Coluna("rendiva_transacao_canc_id", id).AsInteger(), 604);
    EXPECT_EQ(server.Requests().size(), 4u);
}

TEST_F(RendivaServicosTest, TheServiceFollowsTheSurroundingsItIsGiven) {
    FakeHttpsServer server([](const FakeHttpRequest&) { return Aceita(901); });
    // The company parameters point elsewhere: only the surroundings count.
    ExecutarFora("update tabparam set end_point_rendiva = 'https://127.0.0.1:9/'");
    brevanto::Config->Carregar();
    // Set by hand instead of taken from Padrao. Its four functions give the parameters, the
    // company's document, the company code and the station, and each result must come from them
    // and not from the global objects.
    TAmbienteRendiva ambiente;
    // Holds the server by reference, so the server has to outlive the service that calls this
    // function.
    ambiente.Parametros = [&server] {
        TParametrosRendiva p;
        p.endPoint = server.BaseUrl() + "/";
        p.apiKey = "chave";
        p.integracao = true;
        return p;
    };
    ambiente.CnpjEmpresa = [] { return std::string("99888777000166"); };
    ambiente.EmpresaAtual = [] { return std::string("01"); };
    // Differs from the station 3 in the local settings, so finding 42 in caixa_id shows where the
    // value was taken from.
    ambiente.EstacaoLocal = [] { return 42; };
    const int id = CriarPedido({.tipo = "P", .numero = 58, .status = "C", .transacao = "41"});
    TRendivaServicos s(Connection->SessaoPadrao(), ambiente);
    std::int64_t t = 0;
    EXPECT_TRUE(s.CancelarEntrega(id, t));
    EXPECT_EQ(t, 901);
    auto reqs = server.Requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(json::parse(reqs[0].Body)["storeCNPJ"], "99888777000166");
    EXPECT_EQ(ValorFora(rtl::Format("select caixa_id from entregas where pedido_id = %d", id)).AsInteger(), 42);
}

TEST_F(RendivaServicosTest, WithoutParametersTheSendRaisesBeforeAnyRequest) {
    FakeHttpsServer server([](const FakeHttpRequest&) { return Aceita(5); });
    Apontar(server);
    const int id = CriarPedido({});
    // Its functions are left unset although valid company parameters are in the database. The
    // service must report the missing parameters and not fall back on those.
    TAmbienteRendiva ambiente;  // no parameters at all
    TRendivaServicos s(Connection->SessaoPadrao(), ambiente);
    std::int64_t t = 0;
    try {
        s.EnviarEntrega(id, t);
        ADD_FAILURE() << "sent";
    } catch (const core::EOperationError& e) {
        EXPECT_EQ(std::string(e.what()), "Os parâmetros da empresa não foram carregados");
    }
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_TRUE(Coluna("rendiva_transacao_id", id).IsNull());
}

TEST_F(RendivaServicosTest, WithoutAHandlerTheOperationsRunSilently) {
    FakeHttpsServer server([](const FakeHttpRequest&) { return Aceita(77); });
    Apontar(server);
    const int id = CriarPedido({});
    // Made directly and not through Servico, which would install a message handler. Reporting
    // progress is optional, and the send must work with nobody listening.
    TRendivaServicos s(Connection->SessaoPadrao(), TAmbienteRendiva::Padrao());
    std::int64_t t = 0;
    EXPECT_TRUE(s.EnviarEntrega(id, t));
    EXPECT_EQ(t, 77);
}

TEST_F(RendivaServicosTest, StartUpRegistersTheServiceMaker) {
    // Removes a maker that may have been registered earlier in the same process, so the error
    // expected next does not depend on the order of the tests.
    brevanto::RegistrarRendivaServicos({});
    EXPECT_THROW(brevanto::CriarRendivaServicos(Connection->SessaoPadrao()), core::EOperationError);
    clients::RegistrarServicosClientes();
    auto s = brevanto::CriarRendivaServicos(Connection->SessaoPadrao());
    // The maker returns an interface, so the cast confirms that the start-up registered this
    // service and not some other implementation.
    EXPECT_NE(dynamic_cast<TRendivaServicos*>(s.get()), nullptr);

    FakeHttpsServer server([](const FakeHttpRequest&) { return Aceita(31); });
    Apontar(server);
    const int id = CriarPedido({});
    std::int64_t t = 0;
    EXPECT_TRUE(s->EnviarEntrega(id, t));
    EXPECT_EQ(Coluna("rendiva_transacao_id", id).AsInteger(), 31);
    // The registration is global to the process and is cleared again, so later tests do not find a
    // maker they did not ask for.
    brevanto::RegistrarRendivaServicos({});
}

}  // namespace
}  // namespace rendiva
