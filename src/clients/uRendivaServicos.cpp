/*
 * Builds an order's delivery request from the database, sends it to the platform and records the
 * reply, and does the same for a cancellation. Both operations read the order first, then open a
 * unit of work on the shared session, pass the stage gate, call the client and write the outcome,
 * so the local rows and the platform's ids are committed or rolled back together. A digest kept
 * with the order lets a repeated send be answered without calling the platform. The surroundings
 * come as functions, asked during each operation, and progress texts go to an optional handler.
 */
#include "uRendivaServicos.h"

#include <nlohmann/json.hpp>

#include "brevanto/dmBaseRoderad.h"
#include "brevanto/dmConnection.h"
#include "brevanto/dmEmpresas.h"
#include "brevanto/uAmbientePedidos.h"
#include "brevanto/uConfig.h"
#include "brevanto/uConsultas.h"
#include "brevanto/uLocalConfig.h"
#include "brevanto/uPortaoPedido.h"
#include "brevanto/uSequencias.h"
#include "db/DataSet.h"
#include "db/Field.h"
#include "db/Firebird.h"
#include "ov_api/uBundle.h"
#include "ov_api/uCryptService.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uRendivaClient.h"

namespace rendiva {

namespace {

// The prefix of the platform's order number by order type.
constexpr const char* kPrefixoTipo =
    "case p.tipo when 'V' then 'DAV' when 'P' then 'PV' when 'S' then 'DAVOS' when 'O' then 'DAVORC' end";

// The inner join on the address means that an order without a delivery address gives no row, which
// EnviarEntrega reports as an error. The customer is a left join, so an order without one still
// comes through, with those columns null. For the document, a blank acpf becomes null through
// nullif and acgc is taken instead.
std::string SqlEntrega() {
    return std::string(
               "select p.id as pedido_id, p.status as pedido_status, ed.aendereco, ed.acidade, ed.abairro, "
               "ed.nnumero, ed.auf, ed.aponto_referencia, ed.acep, p.cliente_id as cod_cliente, "
               "p.nomecliente as nome_cliente, coalesce(nullif(trim(c.acpf), ''), c.acgc) as cpf_cnpj, c.afone as "
               "fone_cliente, "
               "c.aemail as email_cliente, p.dataemissao, p.numero, p.observacao as obs_entrega, ") +
           kPrefixoTipo +
           " as desc_tipo_ped, p.numero as num_pedido, rendiva_transacao_id, rendiva_transacao_canc_id\r\n"
           "from roderad p\r\n"
           "inner join enderecos ed on (p.end_entrega_id = ed.id)\r\n"
           "left join cliente c on (p.cliente_id = c.acodcliente)\r\n"
           "where p.id = :pedido_id ";
}

// The left join keeps an order that has no row in entregas: entrega_id is then null, and
// CancelarEntrega uses that to decide between updating a local delivery and inserting one.
std::string SqlCancelamento() {
    return std::string("select e.id as entrega_id, ") + kPrefixoTipo +
           " as desc_tipo_ped, p.numero as num_pedido, e.status, p.rendiva_transacao_id, "
           "p.rendiva_transacao_canc_id\r\n"
           "from roderad p\r\n"
           "left join entregas e on (p.id = e.pedido_id)\r\n"
           "where p.id = :id ";
}

const char* const kSemParametros = "Os parâmetros da empresa não foram carregados";

std::string Texto(brevanto::IConsulta& q, const char* campo) { return q.FieldByName(campo).AsString(); }

// Runs one writing statement with its parameters bound by name. It commits nothing itself: callers
// here run it inside a TUnidadeDeTrabalho, which decides whether the change stays.
void Executar(brevanto::IConnectionSession& sessao, const std::string& sql,
              std::initializer_list<std::pair<const char*, rtl::Variant>> parametros) {
    std::shared_ptr<brevanto::IConsulta> q = sessao.CriarConsulta();
    q->SQL().SetText(sql);
    for (const auto& [nome, valor] : parametros) q->ParamByName(nome).SetValue(valor);
    q->Execute();
}

// The operation's unit of work on the session: committed retaining by
// Efetivar, rolled back retaining when the scope is left without it (a failed
// rollback is logged: the error that left the scope is the one to report).
class TUnidadeDeTrabalho {
public:
    explicit TUnidadeDeTrabalho(brevanto::IConnectionSession& sessao) : sessao_(sessao) {}
    // An exception must not leave this destructor: destructors are noexcept by default, so it
    // would end the program, which is why a failing rollback is caught here.
    ~TUnidadeDeTrabalho() {
        if (efetivada_) return;
        try {
            sessao_.RollbackRetaining();
        } catch (const std::exception& e) {
            core::GetLogger()->Error(e.what());
        }
    }
    // Not copyable, because each copy would end the same transaction once more when it was
    // destroyed.
    TUnidadeDeTrabalho(const TUnidadeDeTrabalho&) = delete;
    TUnidadeDeTrabalho& operator=(const TUnidadeDeTrabalho&) = delete;
    void Efetivar() {
        sessao_.CommitRetaining();
        // Set only after the commit has returned. If the commit throws, the flag is still false
        // and the destructor rolls the work back.
        efetivada_ = true;
    }

private:
    // A reference, so the session must outlive the unit of work. Here the service's shared pointer
    // keeps it alive for the whole operation.
    brevanto::IConnectionSession& sessao_;
    bool efetivada_ = false;
};

}  // namespace

TAmbienteRendiva TAmbienteRendiva::Padrao() {
    TAmbienteRendiva a;
    // The functions capture nothing and read the global objects at each call, so a change of
    // company or parameters reaches an existing service at its next operation.
    a.Parametros = [] {
        if (!brevanto::Config) throw core::EOperationError(kSemParametros);
        TParametrosRendiva p;
        p.endPoint = brevanto::Config->EndPointRendiva();
        p.apiKey = brevanto::Config->ApiKeyRendiva();
        p.integracao = brevanto::Config->TemIntegracaoRendiva();
        const brevanto::TLocalConfig& local = brevanto::LocalConfig();
        p.tempoConexaoMs = local.ReadInteger("Rendiva.TempoConexaoMs", TRendivaClient::ConnectTimeoutPadraoMs);
        p.tempoRequisicaoMs = local.ReadInteger("Rendiva.TempoRequisicaoMs", TRendivaClient::TimeoutPadraoMs);
        return p;
    };
    // Without Empresas the CNPJ is an empty text rather than an error, unlike the parameters
    // above, which raise when Config is absent.
    a.CnpjEmpresa = [] { return brevanto::Empresas ? brevanto::Empresas->GetCGC() : std::string(); };
    a.EmpresaAtual = [] { return brevanto::ambiente::EmpresaAtual(); };
    a.EstacaoLocal = [] { return brevanto::ambiente::EstacaoLocal(); };
    return a;
}

TRendivaServicos::TRendivaServicos(std::shared_ptr<brevanto::IConnectionSession> sessao, TAmbienteRendiva ambiente)
    : sessao_(std::move(sessao)), ambiente_(std::move(ambiente)) {}

// Asks for the parameters again at each call and keeps no copy. An unset function raises the same
// error that Padrao raises without Config, so callers handle one case.
TParametrosRendiva TRendivaServicos::Parametros() const {
    if (!ambiente_.Parametros) throw core::EOperationError(kSemParametros);
    return ambiente_.Parametros();
}

std::string TRendivaServicos::CnpjEmpresa() const {
    return ambiente_.CnpjEmpresa ? ambiente_.CnpjEmpresa() : std::string();
}

TRendivaServicos::~TRendivaServicos() = default;

// Calls the handler synchronously, and does nothing when none is set. A handler that throws while
// a unit of work is open makes that work roll back, so it should not throw.
void TRendivaServicos::DoMensagem(const std::string& texto) {
    if (onMensagem_) onMensagem_(texto);
}

// The prefix is trimmed and the number padded with zeros to ten digits: "PV " and 123 give
// "PV0000000123". Sending and cancelling must both build the number here, since the cancellation
// names the order by this text.
std::string TRendivaServicos::NumeroPedidoPlataforma(const std::string& prefixo, std::int32_t numero) {
    return rtl::Format("%s%.10d", rtl::Trim(prefixo), numero);
}

std::shared_ptr<core::IConfiguration> TRendivaServicos::ConfiguracaoCliente(const TParametrosRendiva& parametros) {
    auto configuracao = core::TConfiguration::Create();
    configuracao->SetString("server.end_point", parametros.endPoint);
    configuracao->SetString("server.api_key", parametros.apiKey);
    configuracao->SetInteger("server.connect_timeout", parametros.tempoConexaoMs);
    configuracao->SetInteger("server.timeout", parametros.tempoRequisicaoMs);
    return configuracao;
}

// Returns true when the platform took the delivery or already has this same one, and false when it
// answered with a refusal. Failures raise instead. After a refusal transacaoId holds whatever id
// was read from the reply, so callers must look at the result before using it.
bool TRendivaServicos::EnviarEntrega(std::int32_t pedidoId, std::int64_t& transacaoId) {
    DoMensagem("Enviando a entrega...");
    // -1 stands for an order with no platform transaction recorded. It decides below whether a
    // send may be skipped and whether the new id is stored on the order.
    std::int64_t transacaoAnterior = -1;

    // The read is a statement the connection keeps prepared: it runs for
    // every order sent from this station.
    db::Statement& q = sessao_->Database().CachedStatement(sessao_->Transaction(), SqlEntrega());
    q.SetParam("pedido_id", rtl::Variant(pedidoId));
    q.Open();
    if (!q.Fetch()) {
        // The statement is cached by the connection and outlives this call, so it is closed before
        // raising and not left open for the next order.
        q.Close();
        throw core::ERecNotFoundError(
            "Erro: Não foi possível enviar a entrega pro Rendiva. Nenhum dado pra entrega foi localizado");
    }
    // These three helpers read the statement's current row by column name, so they may be used
    // only until q is closed further down.
    auto texto = [&q](const char* coluna) { return q.AsString(q.ColumnIndex(coluna)); };
    auto inteiro = [&q](const char* coluna) { return q.AsInteger(q.ColumnIndex(coluna)); };
    auto nulo = [&q](const char* coluna) { return q.IsNull(q.ColumnIndex(coluna)); };
    const std::string statusPedido = rtl::TrimRight(texto("pedido_status"));
    if (!nulo("rendiva_transacao_id")) transacaoAnterior = q.AsInt64(q.ColumnIndex("rendiva_transacao_id"));
    const bool cancelamentoRegistrado = !nulo("rendiva_transacao_canc_id");

    DoMensagem("Enviando a entrega... Gerando arquivo de envio");
    // The code below fills the destination, place, contacts and customer without creating them or
    // testing for null, so it relies on a new TOrder already holding them. Only the contact is
    // made here and added to the list.
    auto pedido = std::make_shared<TOrder>();
    pedido->SetStoreCNPJ(CnpjEmpresa());
    pedido->SetOrderNumber(NumeroPedidoPlataforma(texto("desc_tipo_ped"), inteiro("num_pedido")));
    pedido->SetOrderPlacedDateTime(q.AsDateTime(q.ColumnIndex("dataemissao")));
    auto destino = pedido->GetDestination();
    auto local = destino->GetDeliveryPlace();
    local->SetStreet(texto("aendereco"));
    local->SetNumber(texto("nnumero"));
    local->SetComplement(texto("aponto_referencia"));
    local->SetNeighborhood(texto("abairro"));
    local->SetCity(texto("acidade"));
    local->SetState(texto("auf"));
    local->SetPostalCode(texto("acep"));
    destino->SetCustomerInstructions(texto("obs_entrega"));
    auto contato = std::make_shared<TContact>();
    // The contact's name starts with the customer code padded to six digits: code 42 and name
    // "ANA" give "000042-ANA".
    contato->SetName(rtl::Format("%.6d-%s", inteiro("cod_cliente"), texto("nome_cliente")));
    contato->SetCellPhoneNumber(texto("fone_cliente"));
    contato->SetEmail(texto("email_cliente"));
    destino->GetContacts()->Add(contato);
    auto cliente = destino->GetCustomer();
    cliente->SetCustomerCode(texto("cod_cliente"));
    cliente->SetCPF_CNPJ(texto("cpf_cnpj"));
    cliente->SetRazaoSocial(texto("nome_cliente"));
    // The customer gets the address of the delivery place, because the query reads no separate
    // address from the customer's own record.
    cliente->SetStreet(local->GetStreet());
    cliente->SetNumber(local->GetNumber());
    cliente->SetComplement(local->GetComplement());
    cliente->SetNeighborhood(local->GetNeighborhood());
    cliente->SetCity(local->GetCity());
    cliente->SetState(local->GetState());
    cliente->SetPostalCode(local->GetPostalCode());
    cliente->SetPhoneNumber(texto("fone_cliente"));
    cliente->SetEmail(texto("email_cliente"));
    // All columns needed later have been copied by now. The platform call that follows can take as
    // long as its time-out, and the read is not kept open during it.
    q.Close();

    DoMensagem("Enviando a entrega... Enviando dados para plataforma Rendiva");
    // Read before the try block, so missing company parameters raise their own error type, with no
    // unit of work opened yet.
    const std::shared_ptr<core::IConfiguration> configuracao = ConfiguracaoCliente(Parametros());

    bool sucesso = false;
    try {
        // Declared inside the try block on purpose: when something throws, its destructor rolls
        // back before the handler below runs and logs.
        TUnidadeDeTrabalho trabalho(*sessao_);
        // The gate, on the order's row held by this unit of work until it ends.
        brevanto::ExigirEtapa(brevanto::TEtapaPedido::EnviarEntrega, pedidoId, sessao_->Database(),
                              sessao_->Transaction());
        // What is handed over is kept with the order (its digest, with the
        // order's live items and value): a delivery the platform took, of an
        // order unchanged since (reopened and closed again), is not handed
        // over a second time.
        nlohmann::json requisicao = nlohmann::json::object();
        pedido->ToJSON(requisicao);
        // The replace handler puts a substitute character in place of invalid UTF-8, where the
        // default would throw and stop the send. This compact text only feeds the digest; the
        // client is given the order object itself.
        const std::string enviado =
            ConteudoEntrega(pedidoId, requisicao.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        // All three conditions are needed to skip the call. With no earlier transaction there is
        // nothing to reuse, after a recorded cancellation the delivery must be sent again even if
        // nothing changed, and a different digest means the order was altered.
        if (transacaoAnterior != -1 && !cancelamentoRegistrado && enviado == EntregaRegistrada(pedidoId)) {
            DoMensagem("Enviando a entrega... A plataforma já tem esta entrega");
            transacaoId = transacaoAnterior;
            // Leaves without Efetivar, so the unit of work rolls back and lets go of the order's
            // row. This method has written nothing at this point.
            return true;
        }
        clients::TJsonResposta resposta;
        {
            TRendivaClient plataforma(configuracao);
            resposta = plataforma.EnviarEntrega(pedido);
        }
        if (!resposta || rtl::Trim(resposta->dump()).empty())
            throw core::ERecNotFoundError(
                "Erro: Ocorreu um possível erro ao tentar enviar a entrega para plataforma Rendiva. Nenhum dado "
                "foi retornado pela plataforma");
        const std::int64_t id = InteiroDaResposta(*resposta, "transaction_id", 0);
        transacaoId = id;
        // Both conditions must hold: resultCode 0 with transaction 57 is a success, while
        // resultCode 0 with transaction 0, or resultCode 3 with transaction 57, is a refusal and
        // records nothing.
        sucesso = InteiroDaResposta(*resposta, "resultCode", 0) == 0 && id > 0;

        if (sucesso) {
            // Stored for first and later deliveries alike, in the same transaction as the history
            // line. The next call compares its own digest with this one.
            Executar(*sessao_, "update pedidos set rendiva_envio_md5 = :md5 where id = :id",
                     {{"md5", rtl::Variant(enviado)}, {"id", rtl::Variant(pedidoId)}});
            // Only the first accepted delivery writes its id to the order. A later one is recorded
            // as complementary: its id goes to the history line and to the caller, and the order
            // keeps the first id.
            if (transacaoAnterior == -1) {
                DoMensagem("Enviando a entrega... Arquivando o Id da transação no banco de dados local");
                db::Statement& u = sessao_->Database().CachedStatement(
                    sessao_->Transaction(),
                    "update pedidos set rendiva_transacao_id = :rendiva_transacao_id where id = :id");
                u.SetParam("rendiva_transacao_id", rtl::Variant(transacaoId));
                u.SetParam("id", rtl::Variant(pedidoId));
                u.Execute();
                DoMensagem("Enviando a entrega... Registrando o histórico do pedido");
                brevanto::TBaseRoderad::RegistrarHistorico(
                    true, "", pedidoId,
                    rtl::Format("ENTREGA ENVIADA PARA A PLATAFORMA RENDIVA (TRANSAÇÃO No.: %d)", transacaoId),
                    statusPedido, -1, sessao_->Database(), sessao_->Transaction());
            } else {
                DoMensagem("Enviando a entrega... Registrando o histórico do pedido da entrega complementar");
                brevanto::TBaseRoderad::RegistrarHistorico(
                    true, "", pedidoId,
                    rtl::Format("ENTREGA COMPLEMENTAR ENVIADA PARA A PLATAFORMA RENDIVA (TRANSAÇÃO No.: %d)",
                                transacaoId),
                    statusPedido, -1, sessao_->Database(), sessao_->Transaction());
            }
            // The new delivery is live on the platform: a cancellation recorded
            // for an earlier one no longer stands in the way of cancelling it.
            if (cancelamentoRegistrado)
                Executar(*sessao_, "update pedidos set rendiva_transacao_canc_id = null where id = :id",
                         {{"id", rtl::Variant(pedidoId)}});
        }
        DoMensagem("Enviando a entrega... Efetivando as alteração no banco de dados");
        // A refusal also gets here and is committed, although this method has then changed no row;
        // the commit ends the unit of work and includes whatever else was pending on the session.
        trabalho.Efetivar();
    } catch (const std::exception& e) {
        // The work is rolled back by now (the scope above is left).
        core::GetLogger()->Error(e.what());
        // Every standard exception from the block, the empty-reply error included, leaves as
        // rtl::Exception with the same text. Callers can show the message but cannot tell the
        // causes apart by type.
        throw rtl::Exception(e.what());
    }
    return sucesso;
}

// Appends one piece per live item to the request text and hashes the whole: product 10, quantity 2
// and order value 150 add "|10:2:150". The status test sits in the join, so an order without live
// items still gives one row and its value still counts. The fixed item order keeps the digest
// equal for equal content; changing this format makes earlier digests stop matching.
std::string TRendivaServicos::ConteudoEntrega(std::int32_t pedidoId, const std::string& requisicao) {
    std::string conteudo = requisicao;
    db::Statement& st = sessao_->Database().CachedStatement(
        sessao_->Transaction(),
        "select i.produto_id, i.qtde, p.valorpedido from roderad p left join itemspedido i on (i.pedido_id = p.id "
        "and i.status = 'E') where p.id = :id order by i.item_id");
    st.SetParam("id", rtl::Variant(pedidoId));
    st.Open();
    while (st.Fetch())
        conteudo +=
            "|" + rtl::VarToStr(st.Value(0)) + ":" + rtl::VarToStr(st.Value(1)) + ":" + rtl::VarToStr(st.Value(2));
    st.Close();
    return core::TCryptService::MD5(conteudo);
}

// Gives an empty text when the order is not found or has no digest. That never equals a computed
// MD5, so the delivery is sent. Trimming keeps blanks around the stored value from spoiling the
// comparison.
std::string TRendivaServicos::EntregaRegistrada(std::int32_t pedidoId) {
    db::Statement& st = sessao_->Database().CachedStatement(sessao_->Transaction(),
                                                            "select rendiva_envio_md5 from roderad where id = :id");
    st.SetParam("id", rtl::Variant(pedidoId));
    st.Open();
    std::string md5;
    if (st.Fetch() && !st.IsNull(0)) md5 = rtl::Trim(st.AsString(0));
    st.Close();
    return md5;
}

// Returns true only when the platform confirmed the cancellation. With the integration off, a
// local delivery is still cancelled and committed, yet the result is false and the id stays -1.
// Unlike EnviarEntrega, exceptions pass through with their own type.
bool TRendivaServicos::CancelarEntrega(std::int32_t pedidoId, std::int64_t& transacaoCancId) {
    transacaoCancId = -1;
    bool resultado = false;
    DoMensagem("Cancelando a entrega...");

    std::shared_ptr<brevanto::IConsulta> q = sessao_->CriarConsulta();
    q->SQL().SetText(SqlCancelamento());
    q->ParamByName("id").SetValue(rtl::Variant(pedidoId));
    q->Open();
    // An unknown order ends here, before the unit of work exists, so the session is neither
    // committed nor rolled back.
    if (q->IsEmpty()) return false;

    {
        TUnidadeDeTrabalho trabalho(*sessao_);
        // The gate, on the order's row held by this unit of work until it ends.
        brevanto::ExigirEtapa(brevanto::TEtapaPedido::CancelarEntrega, pedidoId, sessao_->Database(),
                              sessao_->Transaction());
        // These are copies taken from the row, because both are still needed for the writes after
        // the query is closed.
        const rtl::Variant entregaId = q->FieldByName("entrega_id").AsVariant();
        const rtl::Variant transacaoEnvio = q->FieldByName("rendiva_transacao_id").AsVariant();
        const bool entregaCancelada = !entregaId.IsNull() && rtl::Trim(Texto(*q, "status")) == "C";
        const bool cancelamentoRegistrado = !q->FieldByName("rendiva_transacao_canc_id").IsNull();
        const bool integracao = Parametros().integracao;
        // Once the order went to the platform, only the platform's recorded
        // cancellation counts: a local "C" kept without its confirmation must
        // not stop the platform from being asked again.
        const bool jaCancelada = (integracao && !transacaoEnvio.IsNull())
                                     ? cancelamentoRegistrado
                                     : (entregaCancelada || cancelamentoRegistrado);
        // With the integration on and the order already sent, a local "C" without a recorded
        // cancellation id goes on and asks the platform again. With the integration off, that same
        // "C" raises here.
        if (jaCancelada) throw core::EValidationError("Erro: A entrega já encontra-se cancelada");
        const std::string numeroPlataforma =
            NumeroPedidoPlataforma(Texto(*q, "desc_tipo_ped"), q->FieldByName("num_pedido").AsInteger());
        q->Close();

        if (!entregaId.IsNull()) {
            DoMensagem("Cancelando a entrega... cancelando no banco local");
            // Done before the platform is asked, but in the same unit of work: a time-out undoes
            // it, while a refusal that was answered leaves the delivery cancelled locally.
            Executar(*sessao_, "update entregas set status = 'C' where id = :id", {{"id", entregaId}});
        }

        if (integracao) {
            DoMensagem("Cancelando a entrega... Solicitando cancelamento na plataforma Rendiva");
            auto cancelamento = std::make_shared<TOrderCanceled>();
            cancelamento->SetStoreCNPJ(CnpjEmpresa());
            cancelamento->SetOrderNumber(numeroPlataforma);
            cancelamento->SetCancelDate(rtl::Now());
            cancelamento->SetCanceledBy(2);
            clients::TJsonResposta resposta;
            {
                TRendivaClient plataforma(ConfiguracaoCliente(Parametros()));
                resposta = plataforma.CancelarEntrega(cancelamento);
            }
            // An absent reply is not an error here, as it is when sending: the result stays false,
            // the id stays -1 and the local cancellation is still committed.
            if (resposta && !rtl::Trim(resposta->dump()).empty()) {
                const std::int64_t id = InteiroDaResposta(*resposta, "transaction_id", 0);
                transacaoCancId = id;
                resultado = InteiroDaResposta(*resposta, "resultCode", 0) == 0 && id > 0;
            }
            if (resultado) {
                DoMensagem("Cancelando a entrega... Arquivando o id da transação de cancelamento");
                Executar(
                    *sessao_,
                    "update pedidos set rendiva_transacao_canc_id = :rendiva_transacao_canc_id where id = :id",
                    {{"rendiva_transacao_canc_id", rtl::Variant(transacaoCancId)}, {"id", rtl::Variant(pedidoId)}});
                // The cancellation id is kept on the local delivery as well as on the order.
                // Without a local delivery, one is inserted already cancelled, so that entregas
                // also shows the cancellation.
                if (!entregaId.IsNull()) {
                    DoMensagem("Cancelando a entrega... Cancelando a entrega no banco local");
                    Executar(
                        *sessao_,
                        "update entregas set rendiva_transacao_canc_id = :rendiva_transacao_canc_id where id = :id",
                        {{"rendiva_transacao_canc_id", rtl::Variant(transacaoCancId)}, {"id", entregaId}});
                } else {
                    DoMensagem("Cancelando a entrega... Cadastrando a entrega cancelada no banco local");
                    std::int32_t novoId = 0;
                    {
                        std::shared_ptr<brevanto::IConsulta> g = sessao_->CriarConsulta();
                        // A Firebird generator works outside transactions, so a rollback does not
                        // return this id and may leave a gap, unlike the delivery number taken
                        // below.
                        g->SQL().SetText(brevanto::TConnection::GenIdSQL("GEN_ENTREGAS_ID", 1));
                        g->Open();
                        novoId = g->Fields()[0].AsInteger();
                        g->Close();
                    }
                    const std::string empresa = ambiente_.EmpresaAtual ? ambiente_.EmpresaAtual() : std::string();
                    // The number is taken in the session's transaction, so a
                    // rollback of this work gives it back.
                    const std::int32_t numero =
                        brevanto::TSequencias::CreateComTransacao(sessao_->Database(), sessao_->Transaction())
                            ->ObterValorSequencia("ENTREGA", empresa, 1);
                    // Read once, so that the creation and departure times of the inserted row are
                    // identical.
                    const rtl::TDateTime agora = rtl::Now();
                    Executar(
                        *sessao_,
                        "insert into entregas (id, numero, entregador_id, caixa_id, nota_id, status, observacoes,  "
                        "acodempresa, vr_troco, vr_a_receber, dh_criacao, dh_saida, pedido_id,  "
                        "rendiva_transacao_id, rendiva_transacao_canc_id) values (:id, :numero, :entregador_id, "
                        ":caixa_id, :nota_id, :status, :observacoes,  :acodempresa, :vr_troco, :vr_a_receber, "
                        ":dh_criacao, :dh_saida, :pedido_id,  :rendiva_transacao_id, :rendiva_transacao_canc_id)",
                        {{"id", rtl::Variant(novoId)},
                         {"numero", rtl::Variant(numero)},
                         {"entregador_id", rtl::Variant::Null()},
                         {"caixa_id", rtl::Variant(ambiente_.EstacaoLocal ? ambiente_.EstacaoLocal() : 0)},
                         {"nota_id", rtl::Variant::Null()},
                         {"status", rtl::Variant(std::string("C"))},
                         {"observacoes", rtl::Variant(std::string("CANCELAMENTO REALIZADO VIA PEDIDO"))},
                         {"acodempresa", rtl::Variant(empresa)},
                         {"vr_troco", rtl::Variant(0)},
                         {"vr_a_receber", rtl::Variant(0)},
                         {"dh_criacao", rtl::Variant::FromDate(agora)},
                         {"dh_saida", rtl::Variant::FromDate(agora)},
                         {"pedido_id", rtl::Variant(pedidoId)},
                         {"rendiva_transacao_id", transacaoEnvio},
                         {"rendiva_transacao_canc_id", rtl::Variant(transacaoCancId)}});
                }
            }
        }
        DoMensagem("Cancelando a entrega... Efetivando as alteração no banco de dados");
        // Reached with the integration off, after a refusal and after a confirmation. Only an
        // exception skips it, and then the local changes made above are rolled back.
        trabalho.Efetivar();
    }
    return resultado;
}

void RegistrarRendivaServicosPadrao() {
    // The registered function captures nothing and makes a new service at each call. That service
    // shares ownership of the session it is given, so the session lives at least as long as the
    // service.
    brevanto::RegistrarRendivaServicos([](const std::shared_ptr<brevanto::IConnectionSession>& sessao) {
        return std::make_shared<TRendivaServicos>(sessao, TAmbienteRendiva::Padrao());
    });
}

}  // namespace rendiva
