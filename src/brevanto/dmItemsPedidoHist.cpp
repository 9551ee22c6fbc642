#include "dmItemsPedidoHist.h"

#include "uAmbientePedidos.h"

namespace brevanto {

TItemsPedidoHist::TItemsPedidoHist() : TDataSetBizObj() { Montar(); }

TItemsPedidoHist::TItemsPedidoHist(db::Database* database, db::Transaction* transaction)
    : TDataSetBizObj(database, transaction) {
    Montar();
}

void TItemsPedidoHist::Montar() {
    qryDados.SelectList = "*";
    qryDados.FromClause = "items_pedido_hist";
}

bool TItemsPedidoHist::AbrirLista(const std::string&, std::int32_t) {
    qryDados.Close();
    qryDados.WhereList.Clear();
    qryDados.WhereList.Add("ACODEMPRESA = :ACODEMPRESA");
    qryDados.RebuildSQL();
    qryDados.ParamByName("ACODEMPRESA").SetValue(ambiente::EmpresaAtual());
    qryDados.Open();
    return !qryDados.IsEmpty();
}

bool TItemsPedidoHist::AbrirPorPedido(const rtl::Variant& pedidoId, const rtl::Variant& itemId) {
    qryDados.Close();
    qryDados.WhereList.Clear();
    qryDados.WhereList.Add("PEDIDO_ID = :PEDIDO_ID");
    const bool porItem = !rtl::VarIsNullOrEmpty(itemId);
    if (porItem) qryDados.WhereList.Add("ITEM_ID = :ITEM_ID");
    qryDados.RebuildSQL();
    qryDados.ParamByName("PEDIDO_ID").SetValue(pedidoId);
    if (porItem) qryDados.ParamByName("ITEM_ID").SetValue(itemId);
    qryDados.Open();
    return !qryDados.IsEmpty();
}

bool TItemsPedidoHist::ExisteItem(const rtl::Variant& pedidoId, const rtl::Variant& itemId) {
    qryFind.Close();
    qryFind.SetSQLText("SELECT COUNT(*) FROM ITEMS_PEDIDO_HIST WHERE PEDIDO_ID = :PEDIDO_ID AND ITEM_ID = :ITEM_ID");
    qryFind.ParamByName("PEDIDO_ID").SetValue(pedidoId);
    qryFind.ParamByName("ITEM_ID").SetValue(itemId);
    qryFind.Open();
    const bool existe = qryFind.Fields()[0].AsInteger() > 0;
    qryFind.Close();
    qryDados.Close();
    return existe;
}

}  // namespace brevanto
