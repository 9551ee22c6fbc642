// The read-only summary of one order or service order, area by area.
#include "db/ClientDataSet.h"
#include "db/Field.h"
#include "db/Firebird.h"

#include "uInfoPedidoOS.h"

#include <initializer_list>

#include "brevanto/uConsultas.h"
#include "brevanto/uExceptionsApp.h"

namespace roderad {
namespace {

// Joins the pieces with a newline between them and none after the last, so {"select", "from"}
// becomes "select\nfrom". A caller that appends more SQL must therefore start its own piece with
// "\n", as the two queries on notas do.
std::string Linhas(std::initializer_list<const char*> linhas) {
    std::string s;
    for (const char* l : linhas) {
        if (!s.empty()) s += "\n";
        s += l;
    }
    return s;
}

// The sixteen status lines shared by the header and the history.
const char* const kStatus =
    " case p.status \n"
    " when 'C' then 'Cancelado'\n"
    " when 'A' then 'Em aberto'\n"
    " when 'S' then 'Ag. separação'\n"
    " when 'O' then 'Em separação'\n"
    " when 'F' then 'Ag. conferência'\n"
    " when 'R' then 'Em conferência'\n"
    " when 'I' then 'Ag. análise'\n"
    " when 'P' then 'Ag. pagamento'\n"
    " when 'E' then 'Ag. envio transp.'\n"
    " when 'T' then 'Enviado p/ transp.'\n"
    " when 'N' then 'Concluído'\n"
    " when 'L' then 'Ag. cancelamento'\n"
    " when 'H' then 'Ag. alteração'\n"
    " when 'X' then 'Baixando no cx'\n"
    " when 'B' then 'Baixado'\n"
    " when 'U' then 'Ag. unificação'\n"
    " else 'N/A' end descr_status,";

// The fiscal model of romaneios.
const char* const kModeloRomaneio = "00";

// Sets display formats by field name. A name the open dataset does not have is skipped silently,
// so a column renamed in a SELECT loses its format without an error. The fields belong to the open
// query, which is why the load methods call this after Abrir.
void Formatar(db::TClientDataSet& ds, std::initializer_list<std::pair<const char*, const char*>> formatos) {
    for (const auto& [campo, formato] : formatos)
        if (db::TField* f = ds.FindField(campo)) f->SetDisplayFormat(formato);
}

}  // namespace

// The order table must keep the alias p, because kStatus reads p.status, and kStatus ends in a
// comma, so more columns have to follow it. The type case has no else: an unlisted code gives a
// null description. When the left join finds no payment method, the concatenation makes formapgto
// null, while the rest of the row still arrives.
std::string SqlInfoPedido() {
    return std::string(
               "select\n"
               " case p.tipo \n"
               " when 'P' then 'Pré-Venda'\n"
               " when 'V' then 'DAV'\n"
               " when 'T' then 'DAT'\n"
               " when 'C' then 'Compra'\n"
               " when 'S' then 'OS (Pedido)'\n"
               " when 'O' then 'Orça. (Pedido)'\n"
               " when 'R' then 'OS (Service)'\n"
               " when 'X' then 'Orça. (Service)' end tipo,\n") +
           kStatus +
           "\n"
           " p.cliente_id, p.nomecliente, p.numero, p.dataemissao, p.valorpedido,\n"
           " p.lfaturado, case when p.lfaturado = 'T' then 'Sim' else 'Não' end descr_lfat, \n"
           " p.lfaturado_servicos, case when p.lfaturado_servicos = 'T' then 'Sim' else 'Não' end "
           "descr_lfat_servicos,\n"
           " p.formapgto||'. '||fp.descricao as formapgto,\n"
           " case p.tipo_entrega\n"
           "  when 'B' then 'Balcão (Entrega imediata)'\n"
           "  when 'R' then 'Retirada Posterior'\n"
           "  when 'T' then 'Transportadora'\n"
           "  when 'E' then 'Entrega Própria'\n"
           " end descr_tipo_entrega\n"
           "from\n"
           " pedidos p\n"
           // An order whose payment method is missing still opens.
           " left join formas_pgto fp on (p.formapgto = fp.codigo)\n"
           "where\n"
           " p.id = :pedido_id";
}

// The subtotal is computed in the database: 3 units at 10.00 with a discount of 5.00 give 25.00,
// so vr_desconto is the discount of the whole line and not of one unit. Product types '2' and '3'
// are services. The left join keeps items without a mechanic, while the inner join needs a product
// row for each item.
std::string SqlInfoItens() {
    return Linhas({"select i.item_id,  ",
                   " case when p.tipoproduto in ('2','3') then 'Serviço' else 'Mercadoria' end tipoproduto,",
                   " case when i.status = 'E' then 'Emitido' else 'Cancelado' end descr_status, ",
                   " i.produto_id acodproduto, i.status, p.areferencia, p.acodbarras, i.descr_servico,",
                   " i.qtde, i.vr_desconto, i.valorunit, ((i.qtde * i.valorunit) - i.vr_desconto) as subtotal, ",
                   " i.mecanico_id, m.anome nome_mecanico, case when i.servico_terc = 'T' then 'Sim' else 'Não' "
                   "end e_terceiro",
                   "from", " pedidos pd", " inner join itemspedido i on (pd.id = i.pedido_id)",
                   " inner join produtos p on (i.produto_id = p.acodproduto)",
                   " left join mecanicos m on (i.mecanico_id = m.acodmecanico)", "where", " pd.id = :pedido_id",
                   "order by i.item_id"});
}

// Each case has no else, so a row that does not match yields null and count skips it. With no
// group by, the aggregate returns one row even for an order without items, with both counts at 0.
// There is no filter on status, so cancelled items are counted too. The type list must stay equal
// to the one in SqlInfoItens.
std::string SqlInfoContagemItens() {
    return Linhas({"select", " count(case when p.tipoproduto in ('2','3') then 1 end) qtde_servicos,",
                   " count(case when not p.tipoproduto in ('2','3') then 1 end) qtde_produtos", "from", " pedidos pd",
                   " inner join itemspedido i on (pd.id = i.pedido_id)",
                   " inner join produtos p on (i.produto_id = p.acodproduto)", "where", " pd.id = :pedido_id"});
}

// Both joins are left joins starting from the order, so an order whose plate matches no vehicle
// still returns a row, with the vehicle columns null. An empty dataset therefore means that the
// order was not found, not that it has no vehicle. The fuel codes repeat those of
// DescricaoCombustivel, and the two lists must change together.
std::string SqlInfoVeiculo() {
    return Linhas({"select", " v.*, vt.adescricao tipo_veiculo, ", " case v.tipo_combustivel ",
                   " when 'A' then 'Álcool'", " when 'G' then 'Gasolina'", " when 'D' then 'Diesel'",
                   " when 'N' then 'GNV'", " when 'F' then 'TotalFlex'", " else 'Outro' end descr_tipo_combustivel",
                   "from", " pedidos p", " left join veiculos v on (p.placa = v.placa)",
                   " left join veiculos_tipos vt on (v.tipo_id = vt.id)", "where p.id = :pedido_id"});
}

// Restricts the order's notas to the romaneio model; SqlInfoDocFiscal uses the same constant with
// the opposite comparison, so a nota cannot appear in both areas. The condition extends the where
// clause and has to stay after the last piece of Linhas.
std::string SqlInfoRomaneio() {
    return Linhas({"select",
                   " n.id nota_id, n.tipo, n.especie, case when n.astatus = 'T' then 'Sim' else 'Não' end "
                   "descr_status, ",
                   " 'Romaneio de Serviços' descr_modelo, n.documento, n.dvenda, n.acodcliente,",
                   " n.anomecliente, n.valor_contabil", "from", " pedidos p",
                   " inner join notas n on (p.id = n.pedido_id)", "where", " p.id = :pedido_id"}) +
           "\n and n.modelo = '" + kModeloRomaneio + "'";
}

// The romaneio query turned round: the models other than the romaneio's, each named by the case,
// plus the access key. A model that the case does not list still comes back, with a null
// descr_modelo.
std::string SqlInfoDocFiscal() {
    return Linhas({"select",
                   " n.id nota_id, n.tipo, n.especie, case when n.astatus = 'T' then 'Sim' else 'Não' end "
                   "descr_status, ",
                   " case n.modelo ", "  when '00' then 'Romaneio'", "  when '01' then 'NF Modelo 1/1A'",
                   "  when '37' then 'Cupom Fiscal'", "  when '59' then 'Cupom Fiscal Eletrônico CFe-MFe'",
                   "  when '55' then 'NF Eletrônica'", "  when '65' then 'Nota Fiscal ao Consumidor Eletrônica'",
                   " end descr_modelo,", " n.documento, n.dvenda, n.acodcliente,",
                   " n.anomecliente, n.valor_contabil, n.chave_acesso", "from", " pedidos p",
                   " inner join notas n on (p.id = n.pedido_id)", "where", " p.id = :pedido_id"}) +
           "\n and n.modelo <> '" + kModeloRomaneio + "'";
}

// Serves both the romaneio and the fiscal document, and is keyed by :nota_id instead of
// :pedido_id. The quantity, discount and price columns are named differently from those of
// SqlInfoItens (nqtde, nvalordesc, npreco), so the formats of one item list do not fit the other.
std::string SqlInfoItensNota() {
    return Linhas({"select", " i.item_id,",
                   " case when p.tipoproduto in ('2','3') then 'Serviço' else 'Mercadoria' end tipoproduto,",
                   " case when i.astatus = 'E' then 'Emitido' else 'Cancelado' end descr_status, i.astatus status, ",
                   " i.acodproduto, p.areferencia, p.acodbarras, i.descr_servico,",
                   " i.nqtde, i.nvalordesc, i.npreco, ((i.nqtde * i.npreco) - i.nvalordesc) as subtotal,",
                   " i.mecanico_id, m.anome nome_mecanico", "from", " notas n",
                   " inner join notas_items i on (n.id = i.nota_id)",
                   " inner join produtos p on (i.acodproduto = p.acodproduto)",
                   " left join mecanicos m on (i.mecanico_id = m.acodmecanico)", "where", " n.id = :nota_id",
                   "order by i.item_id"});
}

// Adds up the reservations of each product: rows of 2 and 3 for the same product show as a single
// row of 5. The group by works by position and covers the five product columns, so a column added
// before the sum must also be added to that list.
std::string SqlInfoReservas() {
    return Linhas({"select", " p.acodproduto, p.acodbarras, p.areferencia, p.adescricao, p.aunidade,",
                   " sum(r.quant) quant", "from estoq_reserv r",
                   "  inner join produtos p on (r.acodproduto = p.acodproduto)",
                   "  inner join pedidos pe on (r.pedido_id = pe.id)", "where pe.id = :pedido_id",
                   "group by 1, 2, 3, 4, 5", "order by 5 desc"});
}

// Reuses kStatus, which is why the history table takes the alias p. Here the status is the last
// column, so the trailing " descr_status," is cut off by its length and written again without the
// comma, which would otherwise stand right before "from". This holds only while kStatus ends in
// exactly that text. Entries whose user no longer exists are kept by the left join.
std::string SqlInfoHistorico() {
    return std::string(
               "select\n"
               " p.*, p.usuario_id cod_usuario, u.anomeusuario nome_usuario, \n") +
           std::string(kStatus).substr(0, std::string(kStatus).size() - std::string(" descr_status,").size()) +
           " descr_status\n"
           "from\n"
           " roderad_hist p\n"
           " left join usuarios u on (p.usuario_id = u.acodusuario)\n"
           "where p.pedido_id = :pedido_id\n"
           "order by p.row_id";
}

// The elapsed time is built from the difference in seconds: 3725 seconds give 1 hour, 62 minutes
// modulo 60 = 2, and 5 seconds, shown as '01:02:05'. While the departure or the conclusion is
// null, the minutes and the elapsed time are null as well. A delivery without a courier is still
// listed, whereas the station is an inner join and must exist.
std::string SqlInfoEntrega() {
    return Linhas({"select",
                   "  e.id, e.numero, e.caixa_id cod_estacao, est.nome_desc nome_estacao,",
                   "  e.entregador_id cod_entregador, ent.anome nome_entregador,",
                   "  case e.status",
                   "   when 'A' then 'Aberta'",
                   "   when 'C' then 'Cancelada'",
                   "   when 'D' then 'Ag. Devolução'",
                   "   when 'F' then 'Finalizada'",
                   "   when 'E' then 'Em andamento'",
                   "  end descr_status,",
                   "  e.observacoes, e.vr_troco, e.vr_a_receber, e.comprovante,",
                   "  e.rendiva_transacao_id, e.rendiva_transacao_canc_id, e.pedido_id,",
                   "  e.dh_criacao, e.dh_saida, e.dh_conclusao,",
                   "  datediff(minute from e.dh_saida to e.dh_conclusao) minutos,",
                   "  LPAD(FLOOR(datediff(second from e.dh_saida to e.dh_conclusao) / 3600), 2, '0') || ':' ||",
                   "  LPAD(MOD(FLOOR(datediff(second from e.dh_saida to e.dh_conclusao) / 60), 60), 2, '0') || "
                   "':' ||",
                   "  LPAD(MOD(datediff(second from e.dh_saida to e.dh_conclusao), 60), 2, '0') AS tempo_decorrido",
                   "from",
                   " entregas e",
                   " inner join estacoes est on (e.caixa_id = est.id)",
                   " left join entregadores ent on (e.entregador_id = ent.acodentregador)",
                   "where e.pedido_id = :pedido_id"});
}

// Codes are compared exactly, so a lowercase "a" or an empty code gives "Outro", as the else of
// SqlInfoVeiculo does.
std::string DescricaoCombustivel(const std::string& codigo) {
    if (codigo == "A") return "Álcool";
    if (codigo == "G") return "Gasolina";
    if (codigo == "D") return "Diesel";
    if (codigo == "N") return "GNV";
    if (codigo == "F") return "TotalFlex";
    return "Outro";
}

// The count is tested first, so the flag matters only when there is an item of the kind: (0, "F")
// is Cinza, (2, "F") is Vermelho and (2, "T") is Azul.
TCorFaturado CorFaturado(int qtde, const std::string& flag) {
    if (qtde <= 0) return TCorFaturado::Cinza;
    return flag == "F" ? TCorFaturado::Vermelho : TCorFaturado::Azul;
}

// Clicking the same title repeatedly alternates between the two names: from "idx_numero" to
// "idx_numero$Desc", and from that back to "idx_numero". A click on another field starts with that
// field's plain name. Only the name is built here; no index is created or selected.
std::string NomeIndiceOrdenacao(const std::string& indiceAtual, const std::string& campo) {
    const std::string nome = "idx_" + campo;
    return indiceAtual == nome ? nome + "$Desc" : nome;
}

// The queries are created with Nova(), which uses banco_ and tx_. Members are initialised in the
// order of their declaration, so the two references must stay declared before the queries. Both
// objects belong to the caller and have to outlive this one.
TInfoPedidoOS::TInfoPedidoOS(db::Database& banco, db::Transaction& tx)
    : banco_(banco),
      tx_(tx),
      pedido_(Nova()),
      itens_(Nova()),
      contagem_(Nova()),
      veiculo_(Nova()),
      romaneio_(Nova()),
      romaneioItens_(Nova()),
      docFiscal_(Nova()),
      docFiscalItens_(Nova()),
      reservas_(Nova()),
      historico_(Nova()),
      entrega_(Nova()) {}

// Defined here and not in the header, where TConsulta is only declared: unique_ptr needs the
// complete type to delete it.
TInfoPedidoOS::~TInfoPedidoOS() = default;

// Each area gets its own query object, so all of them can be open at the same time on the one
// transaction.
std::unique_ptr<brevanto::TConsulta> TInfoPedidoOS::Nova() {
    return std::make_unique<brevanto::TConsulta>(&banco_, &tx_);
}

// The steps depend on their order: the previous result is closed, the new text is set, and only
// then is the parameter looked up, since its name comes from that text. The value is bound and
// never pasted into the SQL.
void TInfoPedidoOS::Abrir(brevanto::TConsulta& q, const std::string& sql, const char* param, std::int32_t valor) {
    q.Close();
    q.SQL().SetText(sql);
    q.ParamByName(param).SetAsInteger(valor);
    q.Open();
}

// These references reach into queries that this object owns, so they must not be used after it is
// destroyed. The counting query has no accessor; its results leave through qtdeServicos and
// qtdeProdutos.
db::TClientDataSet& TInfoPedidoOS::Pedido() { return pedido_->DataSet(); }
db::TClientDataSet& TInfoPedidoOS::Itens() { return itens_->DataSet(); }
db::TClientDataSet& TInfoPedidoOS::Veiculo() { return veiculo_->DataSet(); }
db::TClientDataSet& TInfoPedidoOS::Romaneio() { return romaneio_->DataSet(); }
db::TClientDataSet& TInfoPedidoOS::RomaneioItens() { return romaneioItens_->DataSet(); }
db::TClientDataSet& TInfoPedidoOS::DocFiscal() { return docFiscal_->DataSet(); }
db::TClientDataSet& TInfoPedidoOS::DocFiscalItens() { return docFiscalItens_->DataSet(); }
db::TClientDataSet& TInfoPedidoOS::Reservas() { return reservas_->DataSet(); }
db::TClientDataSet& TInfoPedidoOS::Historico() { return historico_->DataSet(); }
db::TClientDataSet& TInfoPedidoOS::Entrega() { return entrega_->DataSet(); }

void TInfoPedidoOS::Carregar(std::int32_t pedidoId) {
    // Whatever shows the areas hears of each one once, when everything is read.
    db::TControlsDisabler pedido(Pedido()), itens(Itens()), veiculo(Veiculo()), romaneio(Romaneio()),
        romaneioItens(RomaneioItens()), docFiscal(DocFiscal()), docFiscalItens(DocFiscalItens()), reservas(Reservas()),
        historico(Historico()), entrega(Entrega());
    // Goes first because it is the one step that checks that the order exists. For an unknown id
    // it throws before the other areas are touched, and they keep what they held before.
    CarregarPedido(pedidoId);
    CarregarItens(pedidoId);
    CarregarVeiculo(pedidoId);
    CarregarRomaneio(pedidoId);
    CarregarDocFiscal(pedidoId);
    CarregarReservas(pedidoId);
    CarregarHistorico(pedidoId);
    CarregarEntrega(pedidoId);
}

// Throws when no row comes back, with the dataset already open and empty. A caller that loads
// single areas instead of using Carregar gets this check only from here.
void TInfoPedidoOS::CarregarPedido(std::int32_t pedidoId) {
    Abrir(*pedido_, SqlInfoPedido(), "pedido_id", pedidoId);
    if (pedido_->IsEmpty())
        throw app::EValidationError("Ocorreu um erro ao tentar localizar os dados. Pedido/OS não localizado");
    // Display only; the stored values are unchanged. Number 1234 shows as 0000001234, and the
    // comma in ",0.00" asks for thousands separators. Minutes are written nn because mm is the
    // month.
    Formatar(Pedido(), {{"numero", "0000000000"}, {"dataemissao", "dd/mm/yyyy hh:nn:ss"}, {"valorpedido", ",0.00"}});
}

// Fills the item list and then the two counts, which come from a separate query, so the cursor of
// Itens() is not moved to obtain them.
void TInfoPedidoOS::CarregarItens(std::int32_t pedidoId) {
    Abrir(*itens_, SqlInfoItens(), "pedido_id", pedidoId);
    Formatar(Itens(), {{"item_id", "0000"},
                       {"mecanico_id", "0000"},
                       {"qtde", ",0.00"},
                       {"vr_desconto", ",0.00"},
                       {"valorunit", ",0.00"},
                       {"subtotal", ",0.00"}});
    Abrir(*contagem_, SqlInfoContagemItens(), "pedido_id", pedidoId);
    // Assigned on each load, with zero as the fallback, so the counts of an order loaded earlier
    // cannot remain.
    qtdeServicos = contagem_->IsEmpty() ? 0 : contagem_->FieldByName("qtde_servicos").AsInteger();
    qtdeProdutos = contagem_->IsEmpty() ? 0 : contagem_->FieldByName("qtde_produtos").AsInteger();
}

// Needs no emptiness test: an order without a vehicle gives a row of nulls.
void TInfoPedidoOS::CarregarVeiculo(std::int32_t pedidoId) {
    Abrir(*veiculo_, SqlInfoVeiculo(), "pedido_id", pedidoId);
}

// Loads the romaneios and then the items of the first one. Moving to another romaneio afterwards
// does not reload the items.
void TInfoPedidoOS::CarregarRomaneio(std::int32_t pedidoId) {
    Abrir(*romaneio_, SqlInfoRomaneio(), "pedido_id", pedidoId);
    Formatar(Romaneio(), {{"dvenda", "dd/mm/yyyy hh:nn:ss"}, {"valor_contabil", ",0.00"}, {"acodcliente", "000000"}});
    // Closed before the early return; otherwise an order without a romaneio would still show the
    // items of the order loaded before it.
    romaneioItens_->Close();
    if (romaneio_->IsEmpty()) return;
    romaneio_->First();
    Abrir(*romaneioItens_, SqlInfoItensNota(), "nota_id", romaneio_->FieldByName("nota_id").AsInteger());
    Formatar(RomaneioItens(), {{"item_id", "000"},
                               {"mecanico_id", "000"},
                               {"nqtde", ",0.00"},
                               {"nvalordesc", ",0.00"},
                               {"npreco", ",0.00"},
                               {"subtotal", ",0.00"}});
}

// Follows the same path as CarregarRomaneio, with its own pair of queries. Item 7 shows as 0007
// here and as 007 there.
void TInfoPedidoOS::CarregarDocFiscal(std::int32_t pedidoId) {
    Abrir(*docFiscal_, SqlInfoDocFiscal(), "pedido_id", pedidoId);
    Formatar(DocFiscal(), {{"dvenda", "dd/mm/yyyy hh:nn:ss"}, {"valor_contabil", ",0.00"}, {"acodcliente", "000000"}});
    // The old items are dropped even when this order turns out to have no fiscal document.
    docFiscalItens_->Close();
    if (docFiscal_->IsEmpty()) return;
    docFiscal_->First();
    Abrir(*docFiscalItens_, SqlInfoItensNota(), "nota_id", docFiscal_->FieldByName("nota_id").AsInteger());
    Formatar(DocFiscalItens(), {{"item_id", "0000"},
                                {"mecanico_id", "0000"},
                                {"nqtde", ",0.00"},
                                {"nvalordesc", ",0.00"},
                                {"npreco", ",0.00"},
                                {"subtotal", ",0.00"}});
}

// An order without reservations leaves the dataset open and empty, which is not an error.
void TInfoPedidoOS::CarregarReservas(std::int32_t pedidoId) {
    Abrir(*reservas_, SqlInfoReservas(), "pedido_id", pedidoId);
}

// The user's code arrives twice, as usuario_id through p.* and again as cod_usuario, so both
// fields get the same format.
void TInfoPedidoOS::CarregarHistorico(std::int32_t pedidoId) {
    Abrir(*historico_, SqlInfoHistorico(), "pedido_id", pedidoId);
    Formatar(Historico(), {{"data_hora", "dd/mm/yyyy hh:nn:ss"}, {"usuario_id", "000"}, {"cod_usuario", "000"}});
}

// The elapsed time gets no format because the query already delivers it as text. An order without
// a delivery gives an empty dataset.
void TInfoPedidoOS::CarregarEntrega(std::int32_t pedidoId) {
    Abrir(*entrega_, SqlInfoEntrega(), "pedido_id", pedidoId);
    Formatar(Entrega(), {{"numero", "000000000"},
                         {"dh_criacao", "dd/mm/yyyy hh:nn:ss"},
                         {"dh_saida", "dd/mm/yyyy hh:nn:ss"},
                         {"dh_conclusao", "dd/mm/yyyy hh:nn:ss"},
                         {"cod_estacao", "000"},
                         {"vr_troco", ",0.00"},
                         {"vr_a_receber", ",0.00"},
                         {"cod_entregador", "00000"}});
}

}  // namespace roderad
