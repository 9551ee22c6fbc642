/*
 * Gives read access to the order-line history by setting only the table and columns here and
 * leaving the opening and counting to the shared itens_pedido helpers, which work on this object's
 * queries.
 */
#include "dmItemsPedidoHist.h"

#include "uItensPedido.h"

namespace brevanto {

TItemsPedidoHist::TItemsPedidoHist(db::Database* database, db::Transaction* transaction)
    : TDataSetBizObj(database, transaction) {
    Montar();
}

void TItemsPedidoHist::Montar() {
    qryDados.SelectList = "*";
    qryDados.FromClause = "items_pedido_hist";
}

bool TItemsPedidoHist::AbrirLista(const std::string&, std::int32_t) {
    // The order text and the flags are ignored.
    return itens_pedido::AbrirPorEmpresa(*this, "ACODEMPRESA = :ACODEMPRESA");
}

bool TItemsPedidoHist::AbrirPorPedido(const rtl::Variant& pedidoId, const rtl::Variant& itemId) {
    return itens_pedido::AbrirPorPedido(*this, pedidoId, itemId);
}

bool TItemsPedidoHist::ExisteItem(const rtl::Variant& pedidoId, const rtl::Variant& itemId) {
    return itens_pedido::ExisteItem(*this, "ITEMS_PEDIDO_HIST", pedidoId, itemId);
}

}  // namespace brevanto
