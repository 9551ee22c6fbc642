/*
 * Carries an order's pending rows in tbl_itens_separacao to the WMS server and writes the outcome
 * back to the database. ProcessarConferencias reads which kinds of row are pending and hands each
 * to the first send, the update or the inbound checking. Each of those queries its rows, makes
 * sure the WMS knows the products where it has to, makes the request, marks the rows processado =
 * 'T' and commits, in that order, so a failed request leaves its rows pending. The SQL is kept as
 * lists of lines in the sql namespace and runs through Consultar and Executar on one shared
 * session and transaction. Locking, unlocking and cancelling address the order by the number
 * NumeroWms builds, which must therefore come out the same everywhere.
 */
#include "uWmsServicos.h"

#include <map>

#include "brevanto/dmBaseRoderad.h"
#include "brevanto/dmConnection.h"
#include "brevanto/uPortaoPedido.h"
#include "db/Firebird.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uWmsClientImpl.h"

namespace wms {

using rtl::Variant;

// ============================================================ statements

namespace sql {
namespace {

// Joins fragments in the order written, which is the order of the SQL text. The left side is taken
// by value so a chain of + keeps extending one list.
TLinhas operator+(TLinhas a, const TLinhas& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The type word of the order type (the line that closes it differs).
TLinhas PalavraTipo() {
    // The case is left open: the statement using it must go on with "end desc_tipo_ped", the alias
    // NumeroWms reads. There is no else, so a type outside these five gives null.
    return {"case p.tipo",           "when 'V' then 'DAV'", "when 'P' then 'PV'",
            "when 'S' then 'DAVOS'", "when 'T' then 'DAT'", "when 'R' then 'OS'"};
}

// The delivery type up to its last "when".
TLinhas TipoEntrega() {
    // Also left open. Both users close it with else 'DELIVERY', so a null or unknown delivery type
    // is sent as a delivery.
    return {"case p.tipo_entrega", "when 'B' then 'IN_STORE_PICKUP'", "when 'R' then 'SCHEDULED_PICKUP'",
            "when 'T' then 'SHIPPING_CARRIER'", "when 'E' then 'DELIVERY'"};
}

// The header lines (the type word's closing line is the statement's own).
TLinhas Cabecalho() {
    // Expects the aliases p (roderad) and v (vendedores) in the statement's from clause. It stops
    // inside the type word's case, so the next line must start with "end desc_tipo_ped".
    return TLinhas{"p.id pedido_id, p.numero num_pedido, p.dataemissao data_emissao, p.status pedido_status,",
                   "p.cliente_id cod_cliente, p.nomecliente nome_cliente, v.anome nome_vendedor,"} +
           TipoEntrega() + TLinhas{"else 'DELIVERY'", "end tipo_entrega,"} + PalavraTipo();
}

// Only the common start of the marking statements. Used alone it would mark every queue row of the
// order, so each user adds the item, type, status and operation.
TLinhas Marcar() { return {"update tbl_itens_separacao set ", "processado = 'T'", "where ", "pedido_id = :pedido_id"}; }

}  // namespace

// Reads the order without touching the queue, so the number can still be found after all of the
// order's rows are processed. The columns and type words match those of the sending statements.
TLinhas NumeroPedido() {
    return TLinhas{"select ", "p.numero num_pedido,"} + PalavraTipo() +
           TLinhas{"end desc_tipo_ped", "from", "roderad p", "where ", "p.id = :id"};
}

// Finds the order only while its header row (op_type 'N') is pending; no row means there is no
// first send to make. The left join keeps orders that have no seller.
TLinhas CabecalhoEnvio() {
    return TLinhas{"select "} + Cabecalho() +
           TLinhas{"end desc_tipo_ped, order_id_wms",
                   "from",
                   "roderad p",
                   "inner join tbl_itens_separacao isp on (p.id = isp.pedido_id)",
                   "left join vendedores v on (p.vendedor_id = v.acodvendedor)",
                   "where ",
                   "p.id = :id",
                   "and isp.op_type = 'N'",
                   "and isp.processado = 'F'"};
}

// The status tested here is the one of the order's item, not of the queue row. The quantity also
// comes from the item, so the WMS gets the current one and not the one stored when the row was
// queued.
TLinhas ItensEnvio() {
    return {"select",
            "i.pedido_id, i.item_id,",
            "i.produto_id acodproduto, p.adescricao, p.areferencia, p.acodbarras, i.aunidade, p.aobs_conferencia,",
            "isp.op_type, isp.tipo tipo_separacao, i.qtde",
            "from",
            "itemspedido i",
            "inner join tbl_itens_separacao isp on (i.pedido_id = isp.pedido_id and i.item_id = isp.item_id)",
            "inner join produtos p on (i.produto_id = p.acodproduto)",
            "where",
            "isp.processado = 'F'",
            "and i.status = 'E'",
            "and i.pedido_id = :pedido_id",
            "and isp.op_type = 'I'",
            "order by ",
            "isp.id"};
}

// Changes and deletions still pending when the order is first sent, in the order they were queued.
// The inner join means a row whose item no longer exists in itemspedido is not returned.
TLinhas AlteracoesEnvio() {
    return {"select",
            "i.pedido_id, i.item_id,",
            "i.produto_id acodproduto, i.aunidade,",
            "i.qtde, isp.op_type,",
            "case isp.op_type",
            "when 'I' then 'add'",
            "when 'D' then 'delete'",
            "when 'U' then 'update'",
            "end operation",
            "from",
            "itemspedido i",
            "inner join tbl_itens_separacao isp on (i.pedido_id = isp.pedido_id and i.item_id = isp.item_id)",
            "where",
            "isp.processado = 'F'",
            "and i.status = 'E'",
            "and i.pedido_id = :pedido_id",
            "and isp.op_type in ('U', 'D')",
            "order by",
            "isp.id"};
}

TLinhas AtualizarEnvio() {
    return {"update pedidos set dh_ult_conferencia = current_timestamp, order_id_wms = :order_id_wms where id = :id"};
}

// Returns one line for each pending row, with the order's data repeated; the caller reads the
// first and takes an empty result as nothing to update. Firebird folds the unquoted mixed-case
// aliases to upper case, which is why TLinha ignores case.
TLinhas CabecalhoAtualizacao() {
    return TLinhas{"select ", "p.numero num_pedido,"} + PalavraTipo() +
           TLinhas{"end desc_tipo_ped,", "p.cliente_id customerExternalId,", "p.nomecliente customerName,",
                   "v.anome sellerName,"} +
           TipoEntrega() +
           TLinhas{"else 'DELIVERY' end deliveryType, p.status pedido_status, isp.op_type",
                   "from",
                   "roderad p",
                   "inner join tbl_itens_separacao isp on (p.id = isp.pedido_id)",
                   "left join vendedores v on (p.vendedor_id = v.acodvendedor)",
                   "where p.id = :pedido_id",
                   "and isp.op_type in ('I','U','D')",
                   "and isp.status = 'E' and isp.processado = 'F'",
                   "order by",
                   "isp.id"};
}

// Unlike AlteracoesEnvio, this takes the quantity and the product code from the queue row. The
// unit comes from the order's item, so that item must still exist.
TLinhas GrupoAtualizacao() {
    return {"select",
            "case i.op_type",
            "when 'I' then 'add'",
            "when 'D' then 'delete'",
            "when 'U' then 'update'",
            "end operation, i.op_type,",
            "i.item_id,",
            "i.acodproduto,",
            "i.qtde,",
            "i.tipo,",
            "ip.aunidade,",
            "p.areferencia,",
            "p.acodbarras,",
            "p.adescricao",
            "from",
            "tbl_itens_separacao i",
            "inner join itemspedido ip on (i.pedido_id = ip.pedido_id and i.item_id = ip.item_id)",
            "inner join produtos p on (ip.produto_id = p.acodproduto)",
            "where ",
            "i.processado = 'F'",
            "and i.status = 'E'",
            "and i.pedido_id = :pedido_id",
            "and i.op_type <> 'N'",
            "and i.op_type = :op_type",
            "order by",
            "i.id"};
}

// Deletions have their own statement because the item may be gone from itemspedido: the product is
// joined through the code kept in the queue row and the unit is the product's. It selects neither
// operation nor op_type, so the caller supplies both.
TLinhas GrupoExclusao() {
    return {"select",
            "i.item_id,",
            "i.acodproduto,",
            "i.qtde,",
            "i.tipo,",
            "p.aunidade,",
            "p.areferencia,",
            "p.acodbarras,",
            "p.adescricao",
            "from",
            "tbl_itens_separacao i",
            "inner join produtos p on (i.acodproduto = p.acodproduto)",
            "where ",
            "i.processado = 'F'",
            "and i.status = 'E'",
            "and i.pedido_id = :pedido_id",
            "and i.op_type = 'D'",
            "order by",
            "i.id"};
}

// One line per item to be checked in, with the order's data repeated on each. Only queue rows with
// tipo 'E', op_type 'U' and status 'F' qualify.
TLinhas CabecalhoEntrada() {
    return TLinhas{"select "} + Cabecalho() +
           TLinhas{"end desc_tipo_ped, order_id_wms, isp.item_id, isp.qtde,",
                   "isp.acodproduto, ip.aunidade, ip.motivo_cancelamento, isp.op_type",
                   "from",
                   "roderad p",
                   "inner join itemspedido ip on (p.id = ip.pedido_id)",
                   "inner join tbl_itens_separacao isp on (ip.pedido_id = isp.pedido_id and ip.item_id = isp.item_id)",
                   "left join vendedores v on (p.vendedor_id = v.acodvendedor)",
                   "where p.id = :pedido_id",
                   "and isp.tipo = 'E'",
                   "and isp.op_type = 'U'",
                   "and isp.status = 'F'",
                   "and isp.processado = 'F'",
                   "order by ",
                   "isp.id"};
}

TLinhas GravarConferenciaItem() {
    return {"update itemspedido i set ", "i.conferencia_id_ent_wms = :conferencia_id_ent_wms",
            "where pedido_id = :pedido_id and item_id = :item_id"};
}

// For example, rows 1 (N, E), 2 (I, E), 3 (U, F) and 4 (I, E) give three pairs, in the order N/E,
// I/E, U/F, because the second I/E row falls into the group that starts at 2.
TLinhas ProcessarConferencias() {
    // Distinct pairs in the order of each pair's first queue row.
    return {"select isp.op_type, isp.Status, min(isp.id) primeiro_id from tbl_itens_separacao isp",
            "where isp.pedido_id = :id and isp.processado = 'F'", "group by isp.op_type, isp.Status", "order by 3"};
}

// Goes back from a checking's id to the item it was created for. The link is the column
// GravarConferenciaItem fills when the checking is created.
TLinhas ItemDaConferencia() {
    return {"select ", "ip.pedido_id, ip.item_id",
            "from ",   "itemspedido ip",
            "where ",  "ip.conferencia_id_ent_wms = :conferencia_id_ent_wms"};
}

TLinhas ConcluirItem() {
    return {"update", "itemspedido ip",
            "set ",   "ip.status = :status",
            "where ", "ip.conferencia_id_ent_wms = :conferencia_id_ent_wms"};
}

// Touches all queue rows of the item, processed or not, and sets status_wms, a column apart from
// the status and processado that select pending rows.
TLinhas ConcluirFila() {
    return {"update",
            "tbl_itens_separacao i",
            "set",
            "i.status_wms = 'C'",
            "where",
            "i.pedido_id = :pedido_id",
            "and i.item_id = :item_id"};
}

// The order's header row has no item, and in SQL "item_id = null" matches nothing, hence the
// separate "is null" form. That form has no :item_id parameter, so Marcar must then be given a
// null item.
TLinhas MarcarSeparacao(bool cabecalho) {
    return Marcar() + TLinhas{cabecalho ? "and item_id is null" : "and item_id = :item_id", "and tipo = 'S'",
                              "and status = 'E'", "and op_type = :op_type"};
}

// The type is a parameter here because the update groups don't filter on tipo; each row is marked
// with the value it was read with.
TLinhas MarcarAlteracao() {
    return Marcar() +
           TLinhas{"and item_id = :item_id", "and tipo = :tipo", "and status = 'E'", "and op_type = :op_type"};
}

TLinhas MarcarEntrada() {
    return Marcar() + TLinhas{"and item_id = :item_id", "and status = 'F'", "and tipo = 'E'", "and op_type = :op_type"};
}

}  // namespace sql

// ============================================================ helpers

namespace {

constexpr const char* kConsultando = "Consultando dados do Pedido/OS no banco de dados local...";
constexpr const char* kEnviando = "Enviando o Pedido/OS para wms... ";
constexpr const char* kAguardandoWms = "Aguardando a resposta do servidor WMS (Separação e Conferência)...";

// The line break after each line also separates the words: without it "from" and "roderad p" would
// run together.
std::string Texto(const sql::TLinhas& linhas) {
    std::string t;
    for (const auto& l : linhas) t += l + "\r\n";
    return t;
}

// One fetched row: values by column alias (any letter case).
class TLinha {
public:
    // An alias the statement doesn't select raises an error, so a misspelt or missing column can't
    // pass for a null value.
    Variant operator[](std::string_view alias) const {
        auto it = valores_.find(Chave(alias));
        if (it == valores_.end()) throw rtl::Exception(rtl::Format("Coluna não encontrada: %s", std::string(alias)));
        return it->second;
    }
    std::string Str(std::string_view alias) const { return rtl::VarToStr((*this)[alias]); }
    std::string Trim(std::string_view alias) const { return rtl::Trim(Str(alias)); }
    // A null becomes 0, as it does in Int, so a null quantity reaches the request as 0.
    double Num(std::string_view alias) const {
        Variant v = (*this)[alias];
        return v.IsNull() || v.IsEmpty() ? 0.0 : v.AsDouble();
    }
    std::int32_t Int(std::string_view alias) const {
        Variant v = (*this)[alias];
        return v.IsNull() || v.IsEmpty() ? 0 : v.AsInteger();
    }
    void Set(std::string_view alias, Variant v) { valores_[Chave(alias)] = std::move(v); }

private:
    // Makes aliases comparable in any case: "CUSTOMERNAME" and "customerName" both become
    // "customername". The cast to unsigned char is needed because std::tolower is undefined for
    // negative values, which bytes above 127 have where char is signed.
    static std::string Chave(std::string_view s) {
        std::string k(s);
        for (char& ch : k) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return k;
    }
    std::map<std::string, Variant> valores_;
};

using TParametros = std::vector<std::pair<std::string, Variant>>;

// Returns all rows at once, as copies that don't depend on the statement. Callers can therefore
// run other statements and commit while they loop over the result.
std::vector<TLinha> Consultar(brevanto::IConnectionSession& sessao, const sql::TLinhas& linhas,
                              const TParametros& parametros) {
    // Statements run once per item stay prepared for the next item.
    db::Statement& st = sessao.Database().CachedStatement(sessao.Transaction(), Texto(linhas));
    for (const auto& p : parametros) st.SetParam(p.first, p.second);
    st.Open();
    std::vector<TLinha> resultado;
    const auto& colunas = st.Columns();
    while (st.Fetch()) {
        TLinha linha;
        for (int i = 0; i < static_cast<int>(colunas.size()); ++i)
            linha.Set(colunas[static_cast<std::size_t>(i)].alias, st.Value(i));
        resultado.push_back(std::move(linha));
    }
    // The statement stays in the cache for later calls, so its cursor is closed here before the
    // next use sets new parameters and opens it again.
    st.Close();
    return resultado;
}

// Runs in the transaction given and doesn't commit; the change is lost if the caller rolls back
// before its own commit.
void Executar(db::Database& banco, db::Transaction& transacao, const sql::TLinhas& linhas,
              const TParametros& parametros) {
    db::Statement& st = banco.CachedStatement(transacao, Texto(linhas));
    st.SetCountRows(false);  // nobody reads the count here
    for (const auto& p : parametros) st.SetParam(p.first, p.second);
    st.Execute();
}

// The order's key at the WMS: the type word, then the number padded with zeros to ten digits. Type
// 'P' with number 1234 gives "PV0000001234". Changing the format would cut the link to orders
// already sent.
std::string NumeroWms(const TLinha& linha) {
    return rtl::Format("%s%.10d", linha.Trim("desc_tipo_ped"), linha.Int("num_pedido"));
}

// The WMS answered that the order number is not known there.
bool NaoEncontrado(const std::exception& e) {
    // The client reports a 404 in two ways, as ERecNotFoundError on a POST and as EWmsHttpError
    // with the status on other methods, so both are tested.
    if (dynamic_cast<const core::ERecNotFoundError*>(&e)) return true;
    auto* h = dynamic_cast<const EWmsHttpError*>(&e);
    return h && h->StatusCode() == 404;
}

}  // namespace

// ============================================================ service

TWmsConferenciaMercadoriasServicos::TWmsConferenciaMercadoriasServicos(
    std::shared_ptr<brevanto::IConnectionSession> sessao, const std::shared_ptr<core::IBundle>& configuracao,
    std::string zona)
    : sessao_(std::move(sessao)), configuracao_(core::TConfiguration::Create()) {
    // Must come before the client is built, since the client takes its address and key from the
    // configuration in its constructor.
    if (configuracao) configuracao_->Assign(configuracao);
    // Held under its concrete type until the callback is set, because IWmsClient has no
    // SetAoRequisitar. The callback keeps a bare pointer to this service, so the client must make
    // no request after the service is destroyed.
    auto cliente = std::make_shared<TWmsClient>(configuracao_, std::move(zona));
    // The clerk sees which service the program waits for.
    cliente->SetAoRequisitar([this] { Mensagem(kAguardandoWms); });
    cliente_ = std::move(cliente);
}

TWmsConferenciaMercadoriasServicos::~TWmsConferenciaMercadoriasServicos() = default;

void TWmsConferenciaMercadoriasServicos::Mensagem(const std::string& texto) {
    if (onMensagem_) onMensagem_(texto);
}

// The session may be null at construction and is checked only when it is needed. Operations that
// talk to the server alone, such as ObterOuCriarProduto and AtualizarProduto, work without one.
brevanto::IConnectionSession& TWmsConferenciaMercadoriasServicos::Sessao() {
    if (!sessao_)
        throw core::EOperationError("O serviço de conferência do WMS foi criado sem sessão de banco de dados");
    return *sessao_;
}

std::string TWmsConferenciaMercadoriasServicos::ObterNumeroPedidoWms(std::int32_t pedidoId) {
    Mensagem(kConsultando);
    auto linhas = Consultar(Sessao(), sql::NumeroPedido(), {{"id", Variant(pedidoId)}});
    if (linhas.empty())
        throw core::ERecNotFoundError(
            rtl::Format("Não foi possível localizar o número do pedido pelo id: %d", pedidoId));
    return NumeroWms(linhas.front());
}

// Binds the item and the type only when they are given, because the statements that fix these in
// their text have no such parameter. It doesn't commit: the caller groups the marks with the rest
// of its step.
void TWmsConferenciaMercadoriasServicos::Marcar(const sql::TLinhas& linhas, std::int32_t pedidoId,
                                                const Variant& itemId, const std::string& tipo,
                                                const std::string& opType) {
    TParametros p{{"pedido_id", Variant(pedidoId)}, {"op_type", Variant(opType)}};
    if (!itemId.IsNull() && !itemId.IsEmpty()) p.emplace_back("item_id", itemId);
    if (!tipo.empty()) p.emplace_back("tipo", Variant(tipo));
    Executar(Sessao().Database(), Sessao().Transaction(), linhas, p);
}

// Looks the product up by sku and creates it if no id comes back. A lookup that fails for another
// reason is only logged and creation is tried all the same; a failed creation is raised as
// EValidationError with the original text. productId is cleared first, so an old value can't be
// taken for an answer.
void TWmsConferenciaMercadoriasServicos::GarantirProdutoWms(const std::string& sku, const std::string& name,
                                                            const std::string& partNumber, const std::string& gtin14,
                                                            std::string& productId) {
    productId.clear();
    try {
        productId = cliente_->GetProductBySku(sku).id;
    } catch (const core::ERecNotFoundError&) {
    } catch (const std::exception& e) {
        core::GetLogger()->DebugFmt("Ocorreu um erro consultando produto no servidor WMS: %s", {std::string(e.what())});
    }
    // Reached with an empty id when the product wasn't found, the lookup failed or the answer
    // carried no id.
    if (!rtl::Trim(productId).empty()) return;
    try {
        productId = cliente_->CreateProduct({sku, name, partNumber, gtin14}).id;
    } catch (const std::exception& e) {
        core::GetLogger()->DebugFmt("Ocorreu um erro tentando criar produto no servidor WMS: %s",
                                    {std::string(e.what())});
        throw core::EValidationError(e.what());
    }
}

void TWmsConferenciaMercadoriasServicos::AtualizarProdutoWms(const std::string& productId, const std::string& sku,
                                                             const std::string& name, const std::string& partNumber,
                                                             const std::string& gtin14) {
    // All four members are set, and a set empty text is written too, so an empty bar code or
    // reference here replaces the value held by the WMS.
    TWmsUpdateProductRequest r;
    r.sku = sku;
    r.name = name;
    r.partNumber = partNumber;
    r.gtin14 = gtin14;
    try {
        cliente_->UpdateProduct(productId, r);
    } catch (const std::exception& e) {
        core::GetLogger()->DebugFmt("Ocorreu um erro tentando atualizar o produto no servidor WMS: %s",
                                    {std::string(e.what())});
        throw core::EValidationError(e.what());
    }
}

void TWmsConferenciaMercadoriasServicos::GravarProductId(const std::string& acodproduto, const std::string& productId,
                                                         db::Transaction& transacao) {
    const sql::TLinhas linhas{"update produtos p set p.product_id = :product_id where acodproduto = :acodproduto"};
    const TParametros p{{"product_id", Variant(productId)}, {"acodproduto", Variant(acodproduto)}};
    Executar(Sessao().Database(), transacao, linhas, p);
}

// Makes the first send in two steps: the order is created from its 'I' rows and committed, then
// pending changes and deletions go as one update. Returns false, with nothing sent, when the
// header row isn't pending or there are no items; errors from the client reach the caller.
bool TWmsConferenciaMercadoriasServicos::EnviarPedidoWms(std::int32_t pedidoId) {
    brevanto::IConnectionSession& s = Sessao();
    Mensagem(kConsultando);
    auto cabecalho = Consultar(s, sql::CabecalhoEnvio(), {{"id", Variant(pedidoId)}});
    if (cabecalho.empty()) return false;
    // The gate, on the order's row held until the send's first step is
    // committed: a cancelled order is never sent.
    brevanto::ExigirEtapa(brevanto::TEtapaPedido::EnviarWms, pedidoId, s.Database(), s.Transaction());
    const TLinha& h = cabecalho.front();
    const std::string status = h.Trim("pedido_status");
    Mensagem(kEnviando);
    TWmsCreateOrderRequest pedido;
    pedido.orderNumber = NumeroWms(h);
    // A null issue date is put in the record as 0, which as a TDateTime is 30 December 1899.
    pedido.orderDate = h["data_emissao"].IsNull() ? 0.0 : h["data_emissao"].AsDateTime();
    pedido.customerExternalId = h.Trim("cod_cliente");
    pedido.customerName = h.Trim("nome_cliente");
    pedido.sellerName = h.Trim("nome_vendedor");
    pedido.deliveryType = h.Trim("tipo_entrega");

    Mensagem("Carregando os itens para conferência...");
    auto itens = Consultar(s, sql::ItensEnvio(), {{"pedido_id", Variant(pedidoId)}});
    if (itens.empty()) {
        // Nothing to create: the header row waits for the order's first item.
        return false;
    }
    // Each product is found or created at the WMS before the order that names its sku is sent. If
    // one can't be created the exception ends the send here, before any order exists there.
    for (const TLinha& i : itens) {
        std::string productId;
        GarantirProdutoWms(i.Str("acodproduto"), i.Trim("adescricao"), i.Str("areferencia"), i.Str("acodbarras"),
                           productId);
        if (!rtl::Trim(productId).empty()) GravarProductId(i.Str("acodproduto"), productId, s.Transaction());
        pedido.items.push_back({i.Int("item_id"), i.Str("acodproduto"), i.Num("qtde"), i.Trim("aunidade")});
    }

    // An earlier send may have created the order and lost the answer: take
    // the WMS's order of that number instead of creating a second one.
    std::string orderId;
    bool existe = false;
    try {
        orderId = cliente_->GetOrderByNumber(pedido.orderNumber).id;
        existe = true;
    } catch (const std::exception& e) {
        // Only a clear "not found" leads to creation. After any other error it is unknown whether
        // the WMS has the order, and creating it could make a duplicate.
        if (!NaoEncontrado(e)) throw;
    }
    if (!existe) orderId = cliente_->CreateOrder(pedido);
    // The rows are marked once the WMS has the order, so a failed request
    // leaves them all to be sent again.
    for (const TLinha& i : itens) Marcar(sql::MarcarSeparacao(false), pedidoId, i["item_id"], {}, i.Trim("op_type"));
    // Once this row is marked, CabecalhoEnvio no longer finds the order, so a later run doesn't go
    // through the first send again.
    Marcar(sql::MarcarSeparacao(true), pedidoId, Variant::Null(), {}, "N");
    // Commits the first step on its own, so a failure in the update below can't undo the marks of
    // an order the WMS already has. The transaction itself stays open for the statements that
    // follow.
    s.CommitRetaining();

    Mensagem("Carregando os itens para atualizar a conferência com os demais itens...");
    TWmsUpdateOrderRequest alteracao;
    alteracao.customerExternalId = pedido.customerExternalId;
    alteracao.customerName = pedido.customerName;
    alteracao.sellerName = pedido.sellerName;
    alteracao.deliveryType = pedido.deliveryType;
    auto alteracoes = Consultar(s, sql::AlteracoesEnvio(), {{"pedido_id", Variant(pedidoId)}});
    if (!alteracoes.empty()) {
        for (const TLinha& a : alteracoes) {
            alteracao.items.push_back(
                {a.Trim("operation"), a.Int("item_id"), a.Str("acodproduto"), a.Num("qtde"), a.Trim("aunidade")});
        }
        // One request carries all the changes. Their rows are marked and committed only after it
        // succeeds.
        cliente_->UpdateOrderByNumber(pedido.orderNumber, alteracao);
        for (const TLinha& a : alteracoes)
            Marcar(sql::MarcarSeparacao(false), pedidoId, a["item_id"], {}, a.Trim("op_type"));
        s.CommitRetaining();
    }

    Executar(s.Database(), s.Transaction(), sql::AtualizarEnvio(),
             {{"order_id_wms", Variant(orderId)}, {"id", Variant(pedidoId)}});
    // Sent again (a reversed order finalised again): a cancellation recorded
    // before no longer stands for this one.
    Executar(s.Database(), s.Transaction(),
             {"update roderad set dh_canc_wms = null where id = :id and dh_canc_wms is not null"},
             {{"id", Variant(pedidoId)}});
    s.CommitRetaining();

    Mensagem("Conferência adicionada com sucesso no servidor wms");
    brevanto::TBaseRoderad::RegistrarHistorico(
        true, "", pedidoId,
        rtl::Format("ITENS ENVIADOS PARA CONFERÊNCIA NO SERVIDOR WMS (PEDIDO No.: %s (Id: %s))", pedido.orderNumber,
                    orderId),
        status, -1, s.Database(), s.Transaction());
    return true;
}

// Sends additions, changes and deletions as separate updates of an order already at the WMS. Each
// group is marked and committed on its own, so if the deletions fail, the additions and changes
// before them stay done and aren't sent again. Returns true if at least one group was sent.
bool TWmsConferenciaMercadoriasServicos::AtualizarPedidoWms(std::int32_t pedidoId) {
    brevanto::IConnectionSession& s = Sessao();
    auto cabecalho = Consultar(s, sql::CabecalhoAtualizacao(), {{"pedido_id", Variant(pedidoId)}});
    if (cabecalho.empty()) return false;
    const TLinha& h = cabecalho.front();
    const std::string status = h.Trim("pedido_status");
    const std::string numero = NumeroWms(h);
    TWmsUpdateOrderRequest base;
    base.customerExternalId = h.Str("customerExternalId");
    base.customerName = h.Str("customerName");
    base.sellerName = h.Str("sellerName");
    base.deliveryType = h.Trim("deliveryType");

    bool enviou = false;
    // The two fixed texts serve the deletions: GrupoExclusao doesn't select operation or op_type,
    // and reading them from its rows would raise "Coluna não encontrada". For the other groups
    // they are null and the row's own values are used.
    auto enviarGrupo = [&](const std::vector<TLinha>& linhas, const char* operacaoFixa, const char* opTypeFixo) {
        // Each group starts from a fresh copy of the order's data, so items of an earlier group
        // aren't sent twice.
        TWmsUpdateOrderRequest r = base;
        for (const TLinha& l : linhas) {
            std::string productId;
            const std::string codigo = l.Trim("acodproduto");
            GarantirProdutoWms(codigo, l.Trim("adescricao"), l.Trim("areferencia"), l.Trim("acodbarras"), productId);
            if (!rtl::Trim(productId).empty()) GravarProductId(codigo, productId, s.Transaction());
            r.items.push_back({operacaoFixa ? std::string(operacaoFixa) : l.Trim("operation"), l.Int("item_id"),
                               l.Str("acodproduto"), l.Num("qtde"), l.Trim("aunidade")});
        }
        if (r.items.empty()) return;
        cliente_->UpdateOrderByNumber(numero, r);
        for (const TLinha& l : linhas)
            Marcar(sql::MarcarAlteracao(), pedidoId, l["item_id"], l.Trim("tipo"),
                   opTypeFixo ? std::string(opTypeFixo) : l.Trim("op_type"));
        s.CommitRetaining();
        enviou = true;
    };
    // Additions go before changes, so an item queued for both exists at the WMS by the time it is
    // changed. Each query runs just before its group is sent.
    for (const char* op : {"I", "U"})
        enviarGrupo(Consultar(s, sql::GrupoAtualizacao(), {{"pedido_id", Variant(pedidoId)}, {"op_type", Variant(op)}}),
                    nullptr, nullptr);
    enviarGrupo(Consultar(s, sql::GrupoExclusao(), {{"pedido_id", Variant(pedidoId)}}), "delete", "D");

    Executar(s.Database(), s.Transaction(),
             {"update pedidos set dh_ult_conferencia = current_timestamp where id = :id"}, {{"id", Variant(pedidoId)}});
    s.CommitRetaining();
    brevanto::TBaseRoderad::RegistrarHistorico(
        true, "", pedidoId,
        rtl::Format("ITENS ATUALIZADOS/ENVIADOS PARA CONFERÊNCIA NO SERVIDOR WMS (PEDIDO No.: %s)", numero), status, -1,
        s.Database(), s.Transaction());
    return enviou;
}

bool TWmsConferenciaMercadoriasServicos::EnviarConferenciasEntrada(std::int32_t pedidoId) {
    brevanto::IConnectionSession& s = Sessao();
    Mensagem(kConsultando);
    auto linhas = Consultar(s, sql::CabecalhoEntrada(), {{"pedido_id", Variant(pedidoId)}});
    if (linhas.empty()) return false;
    const std::string status = linhas.front().Trim("pedido_status");
    const std::string numero = NumeroWms(linhas.front());
    // Each item gets a checking of its own, because the id returned is stored on the item and
    // later lets ConcluirConferenciaEntradaItem finish that item alone.
    for (const TLinha& l : linhas) {
        TWmsCreateOrderCheckingRequest r;
        r.orderNumber = numero;
        r.orderCheckingType = "INBOUND";
        r.items.push_back(
            {l.Int("item_id"), l.Str("acodproduto"), l.Num("qtde"), l.Trim("aunidade"), l.Trim("motivo_cancelamento")});
        const std::string id = cliente_->CreateOrderChecking(r).id;
        if (!rtl::Trim(id).empty()) {
            Executar(
                s.Database(), s.Transaction(), sql::GravarConferenciaItem(),
                {{"conferencia_id_ent_wms", Variant(id)}, {"pedido_id", Variant(pedidoId)}, {"item_id", l["item_id"]}});
            Marcar(sql::MarcarEntrada(), pedidoId, l["item_id"], {}, l.Trim("op_type"));
            // Committed item by item: if a later request fails, the checkings already created keep
            // their ids and their rows aren't picked up again.
            s.CommitRetaining();
        }
    }
    Executar(s.Database(), s.Transaction(),
             {"update pedidos set dh_ult_conferencia = current_timestamp where id = :id"}, {{"id", Variant(pedidoId)}});
    Executar(s.Database(), s.Transaction(),
             {"update tbl_itens_separacao set processado = 'T' where pedido_id = :pedido_id and status = 'F'"},
             {{"pedido_id", Variant(pedidoId)}});
    s.CommitRetaining();
    Mensagem("Conferências de entrada adicionadas com sucesso no servidor wms");
    brevanto::TBaseRoderad::RegistrarHistorico(
        true, "", pedidoId,
        rtl::Format("ITENS ENVIADOS PARA CONFERÊNCIA DE ENTRADA NO SERVIDOR WMS (PEDIDO No.: %s)", numero), status, -1,
        s.Database(), s.Transaction());
    return true;
}

// Asks the WMS for the checking and, once it is "FINISHED", closes the item and its queue rows in
// one commit. False means it isn't finished yet and nothing was changed. Any error inside the try
// is logged and raised again as a plain rtl::Exception, so callers can tell errors apart only by
// the text, except for the blank id refused at the top.
bool TWmsConferenciaMercadoriasServicos::ConcluirConferenciaEntradaItem(const std::string& conferenciaId) {
    if (rtl::Trim(conferenciaId).empty())
        throw core::EValidationError("Erro: O id de vinculação do item com o servidor wms não foi informado");
    bool concluida = false;
    try {
        const TWmsOrderChecking c = cliente_->GetOrderChecking(conferenciaId);
        concluida = c.status == "FINISHED";
        if (concluida) {
            brevanto::IConnectionSession& s = Sessao();
            // The queue rows don't hold the checking's id, so the item is read to get the order
            // and item numbers that ConcluirFila needs.
            auto item = Consultar(s, sql::ItemDaConferencia(), {{"conferencia_id_ent_wms", Variant(conferenciaId)}});
            if (item.empty())
                throw core::ERecNotFoundError("Erro: O item informado não foi localizado no banco de dados local");
            Executar(s.Database(), s.Transaction(), sql::ConcluirItem(),
                     {{"status", Variant("C")}, {"conferencia_id_ent_wms", Variant(conferenciaId)}});
            Executar(s.Database(), s.Transaction(), sql::ConcluirFila(),
                     {{"pedido_id", item.front()["pedido_id"]}, {"item_id", item.front()["item_id"]}});
            s.CommitRetaining();
        }
    } catch (const std::exception& e) {
        if (sessao_) {
            try {
                // Drops a half-done update, such as the item closed without its queue rows. A
                // failure of the rollback itself is ignored so that the first error is the one
                // reported.
                sessao_->RollbackRetaining();
            } catch (const std::exception&) {
            }
        }
        core::GetLogger()->Error(e.what());
        throw rtl::Exception(e.what());
    }
    return concluida;
}

// Handles all pending rows of an order and returns true if something was sent. One call may deal
// with several pairs: with N/E, I/E and U/E pending, EnviarPedidoWms can take them all, and the
// later calls then find nothing and return false.
bool TWmsConferenciaMercadoriasServicos::ProcessarConferencias(std::int32_t pedidoId) {
    Mensagem(kConsultando);
    auto pares = Consultar(Sessao(), sql::ProcessarConferencias(), {{"id", Variant(pedidoId)}});
    bool enviou = false, atualizou = false, entrada = false;
    for (const TLinha& p : pares) {
        const std::string op = rtl::Trim(p.Str("op_type"));
        const std::string st = rtl::Trim(p.Str("status"));
        if (op == "N") {
            // The call stands to the left of || so that it runs even when the flag is already
            // true; the flag then keeps an earlier success when this call returns false.
            enviou = EnviarPedidoWms(pedidoId) || enviou;
        } else if (op == "I" || op == "U" || op == "D") {
            if (st == "E")
                atualizou = AtualizarPedidoWms(pedidoId) || atualizou;
            else if (st == "F")
                entrada = EnviarConferenciasEntrada(pedidoId) || entrada;
        }
    }
    return enviou || atualizou || entrada;
}

namespace {

// Runs a lock, unlock or cancel: a 422 or a not-found is logged and swallowed.
template <class F>
bool Tolerante(F f) {
    // Gives true or throws, never false: a refusal by the order's state counts as done, since
    // repeating the request wouldn't help. Other errors, such as the server being out of reach, go
    // on to the caller.
    try {
        f();
    } catch (const std::exception& e) {
        core::GetLogger()->Error(e.what());
        if (dynamic_cast<const EInvalidOperation*>(&e) || dynamic_cast<const core::ERecNotFoundError*>(&e)) return true;
        throw;
    }
    return true;
}

}  // namespace

// The number is looked up inside the tolerant call, so an order missing from the local database is
// also logged and answered with true.
bool TWmsConferenciaMercadoriasServicos::BloquearPedidoWms(std::int32_t pedidoId) {
    return Tolerante([&] { cliente_->LockOrderByNumber(ObterNumeroPedidoWms(pedidoId)); });
}

bool TWmsConferenciaMercadoriasServicos::DesbloquearPedidoWms(std::int32_t pedidoId) {
    return Tolerante([&] {
        Mensagem(kEnviando);
        cliente_->UnlockOrderByNumber(ObterNumeroPedidoWms(pedidoId));
    });
}

bool TWmsConferenciaMercadoriasServicos::CancelarPedidoWms(std::int32_t pedidoId) {
    brevanto::IConnectionSession& s = Sessao();
    // Only a cancelled order is cancelled at the WMS (asked as stored now,
    // under its row's lock until its answer is recorded), and only once: the
    // WMS's answer is kept with the order (dh_canc_wms and its history), so a
    // cancellation asked again sends nothing.
    brevanto::ExigirEtapa(brevanto::TEtapaPedido::CancelarWms, pedidoId, s.Database(), s.Transaction());
    if (CancelamentoWmsRegistrado(pedidoId)) {
        // Nothing was changed, but the commit ends the lock that ExigirEtapa put on the order's
        // row.
        s.CommitRetaining();
        return true;
    }
    // Read outside Tolerante, unlike in the lock and unlock calls: an order that isn't found here
    // raises, and no cancellation is recorded.
    const std::string numero = ObterNumeroPedidoWms(pedidoId);
    // A refused unlock is tolerated and the cancellation still goes out; any other error stops
    // here, before the cancellation is sent or recorded.
    DesbloquearPedidoWms(pedidoId);
    Tolerante([&] { cliente_->CancelOrderByNumber(numero); });
    // Also reached when the WMS answered that the order is unknown or can't be cancelled in its
    // state, so those answers aren't asked for again. After any other error the date stays null
    // and the next call tries once more.
    Executar(s.Database(), s.Transaction(), {"update roderad set dh_canc_wms = current_timestamp where id = :id"},
             {{"id", Variant(pedidoId)}});
    brevanto::TBaseRoderad::RegistrarHistorico(true, "", pedidoId,
                                               rtl::Format("PEDIDO CANCELADO NO SERVIDOR WMS (PEDIDO No.: %s)", numero),
                                               "", -1, s.Database(), s.Transaction());
    s.CommitRetaining();
    return true;
}

// True once CancelarPedidoWms has stored its date. EnviarPedidoWms sets the date back to null, so
// an order sent again can be cancelled again. A missing order gives false.
bool TWmsConferenciaMercadoriasServicos::CancelamentoWmsRegistrado(std::int32_t pedidoId) {
    brevanto::IConnectionSession& s = Sessao();
    auto linhas = Consultar(s, {"select dh_canc_wms from roderad where id = :id"}, {{"id", Variant(pedidoId)}});
    return !linhas.empty() && !linhas.front()["dh_canc_wms"].IsNull();
}

bool TWmsConferenciaMercadoriasServicos::VerificarConferenciaEntrada(const std::string& conferenciaId) {
    return ConcluirConferenciaEntradaItem(conferenciaId);
}

void TWmsConferenciaMercadoriasServicos::ObterOuCriarProduto(const std::string& codigo, const std::string& descricao,
                                                             std::string& productId, const std::string& codBarras,
                                                             const std::string& referencia) {
    // The order of the arguments changes here: the bar code comes before the reference in this
    // method and after it in GarantirProdutoWms. All are strings, so the compiler wouldn't notice
    // a swap that sends the bar code as part number.
    GarantirProdutoWms(codigo, descricao, referencia, codBarras, productId);
}

void TWmsConferenciaMercadoriasServicos::AtualizarProduto(const std::string& productId, const std::string& codigo,
                                                          const std::string& codBarras, const std::string& referencia,
                                                          const std::string& descricao) {
    // The description, last in this method, moves up to the name's place, and the reference goes
    // before the bar code.
    AtualizarProdutoWms(productId, codigo, descricao, referencia, codBarras);
}

// Hands the program a factory instead of a service. Each call of it builds a new service with its
// own client, so a missing server address or key raises at that point and not at registration.
void RegistrarServicosWms() {
    brevanto::RegistrarWmsConferenciaMercadoriasServicos(
        [](const std::shared_ptr<brevanto::IConnectionSession>& sessao, const std::shared_ptr<core::IBundle>& config)
            -> std::shared_ptr<brevanto::IWmsConferenciaMercadoriasServicos> {
            // The server's times read in the machine's zone.
            return std::make_shared<TWmsConferenciaMercadoriasServicos>(sessao, config, std::string());
        });
}

}  // namespace wms
