/*
 * Gathers the items of several waiting orders into one list of products and closes the source
 * orders once that list has become a new order. AdicionarPedido reads an order and hands its rows
 * to AdicionarItem, which accumulates them by product; Itens then derives the final prices from
 * the totals. The price choice is fixed at construction because it decides both what is
 * accumulated and how the price is computed. The free functions share no memory with the class:
 * they find the candidates beforehand, then cancel the sources and write the histories, relying on
 * the caller's transaction to undo partial work after an exception.
 */
#include "uMesclagemPedidos.h"

#include <algorithm>
#include <cmath>

#include "brevanto/dmBaseRoderad.h"
#include "brevanto/dmContasReceber.h"
#include "db/Firebird.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uMoney.h"
#include "rtl/CodePage.h"
#include "rtl/Format.h"
#include "rtl/Variant.h"

namespace roderad {

namespace {

std::string TextoMesclagemPedidos(const rtl::Variant& v) {
    return v.IsNull() || v.IsEmpty() ? std::string() : v.AsString();
}
double NumeroMesclagemPedidos(const rtl::Variant& v) { return v.IsNull() || v.IsEmpty() ? 0.0 : v.AsDouble(); }
// Cuts at the second decimal instead of rounding: 4.997 becomes 4.99.
double Trunc2(double v) { return static_cast<double>(core::TruncateTo(-2, static_cast<long double>(v))); }

}  // namespace

// An order that is itself the result of a merge owns link rows, so the left join gives it a
// non-null pedido_id_orig and the "is null" test drops it. An order without links survives the
// join as a single row.
std::vector<TPedidoAUnificar> PesquisarPedidosAUnificar(db::Database& banco, db::Transaction& tx,
                                                        std::int32_t clienteId, rtl::TDateTime inicio,
                                                        rtl::TDateTime fim) {
    db::Statement st(banco, tx,
                     "select p.id, p.numero, p.nomecliente, p.dataemissao, p.status, p.valorpedido, p.formapgto, "
                     "p.cliente_id, p.acodbanco from pedidos p left join roderad_unificados pu on (p.id = "
                     "pu.pedido_id) where (p.dataemissao between :data_ini and :data_fin) and (p.tipo in ('V', "
                     "'P')) and (status = 'U') and p.cliente_id = :cliente_id and pu.pedido_id_orig is null order "
                     "by p.numero");
    st.SetParam("data_ini", rtl::Variant::FromDate(rtl::DateOf(inicio)));
    // The end day counts in full: one day is added and one millisecond taken off, so a period
    // ending on the 10th runs to 23:59:59.999 of the 10th.
    st.SetParam("data_fin", rtl::Variant::FromDate(rtl::DateOf(fim) + 1 - 1.0 / rtl::MSecsPerDay));
    st.SetParam("cliente_id", clienteId);
    st.Open();
    std::vector<TPedidoAUnificar> r;
    while (st.Fetch()) {
        TPedidoAUnificar p;
        // Values are read by position, so these indexes must follow the order of the select list.
        p.id = st.Value(0).AsInteger();
        p.numero = st.Value(1).IsNull() ? 0 : st.Value(1).AsInteger();
        p.nomeCliente = TextoMesclagemPedidos(st.Value(2));
        p.dataEmissao = st.Value(3).IsNull() ? 0 : st.Value(3).AsDateTime();
        p.status = TextoMesclagemPedidos(st.Value(4));
        p.valorPedido = NumeroMesclagemPedidos(st.Value(5));
        p.formaPgto = TextoMesclagemPedidos(st.Value(6));
        r.push_back(std::move(p));
    }
    st.Close();
    return r;
}

void TMesclagemPedidos::AdicionarPedido(db::Database& banco, db::Transaction& tx, std::int32_t pedidoId) {
    // The left join keeps an item whose product row no longer exists, with empty descriptive
    // columns. Items with a null status are left out along with the cancelled ones, since "not in"
    // is not true for null.
    db::Statement st(banco, tx,
                     "select ip.*, p.adescricao, p.areferencia, p.aunidade, p.dultimacompra, p.asituacaotrib, "
                     "p.tipoproduto, p.alegendaaliquota, p.aposicaoaliquota from itemspedido ip left join produtos p "
                     "on (ip.produto_id = p.acodproduto) where pedido_id = :pedido_id and ip.status not in ('C') ");
    st.SetParam("pedido_id", pedidoId);
    st.Open();
    std::vector<TItemMesclagem> itens;
    // A column absent from the result reads as null, which the helpers above turn into an empty
    // text or 0.
    auto col = [&st](const char* nome) {
        const int i = st.FindColumn(nome);
        return i < 0 ? rtl::Variant::Null() : st.Value(i);
    };
    while (st.Fetch()) {
        TItemMesclagem i;
        i.produto = TextoMesclagemPedidos(col("PRODUTO_ID"));
        i.qtde = NumeroMesclagemPedidos(col("QTDE"));
        i.valorUnit = NumeroMesclagemPedidos(col("VALORUNIT"));
        i.desconto = NumeroMesclagemPedidos(col("DESCONTO"));
        i.descricao = TextoMesclagemPedidos(col("ADESCRICAO"));
        i.descrServico = TextoMesclagemPedidos(col("DESCR_SERVICO"));
        i.referencia = TextoMesclagemPedidos(col("AREFERENCIA"));
        i.unidade = TextoMesclagemPedidos(col("AUNIDADE"));
        i.situacaoTrib = TextoMesclagemPedidos(col("ASITUACAOTRIB"));
        i.tipoProduto = TextoMesclagemPedidos(col("TIPOPRODUTO"));
        i.legendaAliquota = TextoMesclagemPedidos(col("ALEGENDAALIQUOTA"));
        i.posicaoAliquota = TextoMesclagemPedidos(col("APOSICAOALIQUOTA"));
        const rtl::Variant uc = col("DULTIMACOMPRA");
        if (!uc.IsNull() && !uc.IsEmpty()) i.ultimaCompra = uc.AsDateTime();
        itens.push_back(std::move(i));
    }
    st.Close();
    // Adding starts only after the cursor is closed, so an item refused by AdicionarItem does not
    // raise in the middle of a fetch.
    for (const TItemMesclagem& i : itens) AdicionarItem(pedidoId, i);
}

void TMesclagemPedidos::AdicionarItem(std::int32_t pedidoId, const TItemMesclagem& item) {
    // Links the order once however many items it brings, and keeps the order of first appearance.
    if (std::find(vinculados_.begin(), vinculados_.end(), pedidoId) == vinculados_.end())
        vinculados_.push_back(pedidoId);
    auto it = produtos_.find(item.produto);
    // Each line is truncated to cents before it enters the mean, so 1.5 x 3.33 = 4.995 counts as
    // 4.99.
    const double valorLinha = Trunc2(item.qtde * item.valorUnit);
    if (it == produtos_.end()) {
        // Only the first occurrence of a product is tested; later ones are added to the existing
        // entry whatever their quantity.
        if (item.qtde <= 0.0001) throw core::EValidationError("Não é possível lançar um novo item com a qtde zero");
        TAcumulado a;
        a.item = item;
        // Starts at zero because the code shared by both branches adds this item's quantity below;
        // keeping it here would count the first item twice.
        a.item.qtde = 0;
        a.item.valorUnit = item.valorUnit;
        a.valorAcumulado = tipoPreco_ == TTipoPrecoMesclagem::Media ? valorLinha : item.valorUnit;
        a.contagem = 1;
        it = produtos_.emplace(item.produto, std::move(a)).first;
    } else {
        TAcumulado& a = it->second;
        switch (tipoPreco_) {
            case TTipoPrecoMesclagem::Menor:
                a.contagem = 1;
                if (item.valorUnit < a.item.valorUnit) a.item.valorUnit = item.valorUnit;
                break;
            case TTipoPrecoMesclagem::Maior:
                a.contagem = 1;
                // The tolerance ignores differences that are only floating-point noise: 10.00005
                // does not replace 10.00, while 10.01 does.
                if (item.valorUnit > a.item.valorUnit + 0.0001) a.item.valorUnit = item.valorUnit;
                break;
            case TTipoPrecoMesclagem::Media:
                a.valorAcumulado += valorLinha;
                ++a.contagem;
                break;
        }
    }
    TAcumulado& a = it->second;
    a.item.qtde += item.qtde;
    // The descriptive columns of the last occurrence win.
    const double qtde = a.item.qtde, valor = a.item.valorUnit;
    // The whole item is overwritten next, so the accumulated quantity, the chosen price and the
    // purchase date are saved first. An occurrence without a purchase date keeps the date already
    // known.
    const std::optional<rtl::TDateTime> ultima = item.ultimaCompra ? item.ultimaCompra : a.item.ultimaCompra;
    a.item = item;
    a.item.qtde = qtde;
    a.item.valorUnit = valor;
    a.item.ultimaCompra = ultima;
}

std::vector<TItemMesclagem> TMesclagemPedidos::Itens() const {
    std::vector<TItemMesclagem> r;
    // The map's key order is text order, so code "10" comes before code "9".
    for (const auto& [produto, a] : produtos_) {
        TItemMesclagem i = a.item;
        // For the mean, 2 x 10.00 and 3 x 12.00 accumulate 56.00 over a quantity of 5, giving
        // 11.20. The quantity test avoids a division by zero and falls back to the first price
        // seen.
        const double preco =
            tipoPreco_ == TTipoPrecoMesclagem::Media && i.qtde > 0 ? a.valorAcumulado / i.qtde : a.item.valorUnit;
        i.valorUnit = Trunc2(preco);
        r.push_back(std::move(i));
    }
    return r;
}

// Every refusal based on the link and the status comes before the first change. The order is then
// emptied of its receivables and reservations while still in status "U", and the status is changed
// last, so a failure at any step must be followed by the caller's rollback.
void CancelarPedidoUnificado(db::Database& banco, db::Transaction& tx, std::int32_t pedidoIdOrig,
                             std::int32_t pedidoIdNovo, std::int32_t numeroNovo,
                             const std::function<void(std::int32_t pedidoId)>& cancelarReservas,
                             const std::function<void(const std::string& texto, int tipo)>& gravarLog) {
    std::string status;
    std::int32_t numero = 0;
    {
        db::Statement st(banco, tx, "select status, numero from pedidos where id = :id");
        st.SetParam("id", pedidoIdOrig);
        st.Open();
        if (st.Fetch()) {
            status = TextoMesclagemPedidos(st.Value(0));
            numero = st.Value(1).IsNull() ? 0 : st.Value(1).AsInteger();
        }
        st.Close();
    }
    // Which merging order holds it (the link is unique per merged order).
    std::int32_t dono = 0;
    {
        db::Statement st(banco, tx, "select pedido_id from roderad_unificados where pedido_id_orig = :id");
        st.SetParam("id", pedidoIdOrig);
        st.Open();
        if (st.Fetch()) dono = st.Value(0).AsInteger();
        st.Close();
    }
    // A link to this same merging order passes, as does an order with no link yet; only a
    // different owner is refused.
    if (dono != 0 && dono != pedidoIdNovo)
        throw core::EValidationError(rtl::Format("O pedido Nº %.10d já foi unificado em outro pedido", numero));
    // Makes saving the merging order again harmless: receivables, reservations and log are not
    // touched a second time.
    if (status == "C") return;  // cancelled by this merging order before
    // An order that was not found leaves the status empty and is refused here as well, with number
    // 0 in the message.
    if (status != "U")
        throw core::EValidationError(
            rtl::Format("O pedido Nº %.10d não está aguardando unificação e não pode ser unificado", numero));
    // The gate, on the row read again under its lock.
    brevanto::ExigirEtapa(brevanto::TEtapaPedido::Mesclar, pedidoIdOrig, banco, tx);

    brevanto::TContasReceber::ExcluirTitulosDoPedido(pedidoIdOrig, banco, tx);
    if (cancelarReservas) cancelarReservas(pedidoIdOrig);
    // The status is tested again inside the update, so if another station changed the row after it
    // was read, no row is affected and the exception follows. By then the receivables are already
    // deleted, which is why the transaction must not be committed after it.
    db::Statement st(banco, tx, "update pedidos set status = 'C' where id = :id and status = 'U'");
    st.SetParam("id", pedidoIdOrig);
    st.Execute();
    if (st.RowsAffected() != 1)
        throw core::EValidationError(rtl::Format("O pedido Nº %.10d já foi unificado em outro pedido", numero));
    if (gravarLog)
        gravarLog(
            rtl::Format("Pedido Nº %.10d Cancelado automaticamente pelo pedido unificado Nº %.6d ", numero, numeroNovo),
            6);
}

void RegistrarHistoricoPedidoMesclado(db::Database& banco, db::Transaction& tx, std::int32_t pedidoIdOrig,
                                      const std::string& tipoNovo, std::int32_t numeroNovo, std::int32_t usuario) {
    brevanto::TBaseRoderad::RegistrarHistorico(
        true, " ", pedidoIdOrig,
        rtl::Format("MESCLADO NO %s Nº %.10d, CANCELADO", brevanto::TBaseRoderad::SiglaDoTipo(tipoNovo), numeroNovo),
        "C", usuario, banco, tx);
}

// An order that can't be read is skipped without leaving a stray separator, since the comma
// depends on the text gathered so far. The 4000-character cut applies to the whole text, prefix
// included, so a very long list loses its last names.
void RegistrarHistoricoMesclagem(db::Database& banco, db::Transaction& tx, std::int32_t pedidoIdNovo,
                                 const std::vector<std::int32_t>& origens, std::int32_t usuario) {
    if (origens.empty()) return;
    std::string nomes;
    for (std::int32_t origem : origens) {
        db::Statement st(banco, tx, "select tipo, numero from pedidos where id = :id");
        st.SetParam("id", origem);
        st.Open();
        if (st.Fetch())
            nomes += (nomes.empty() ? "" : ", ") +
                     rtl::Format("%s Nº %.10d", brevanto::TBaseRoderad::SiglaDoTipo(TextoMesclagemPedidos(st.Value(0))),
                                 st.Value(1).IsNull() ? 0 : st.Value(1).AsInteger());
        st.Close();
    }
    // The history's column holds 4000 characters.
    brevanto::TBaseRoderad::RegistrarHistorico(
        true, " ", pedidoIdNovo, rtl::Utf8Left("PEDIDOS MESCLADOS NESTE: " + nomes, 4000), "", usuario, banco, tx);
}

}  // namespace roderad
