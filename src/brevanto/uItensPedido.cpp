/*
 * Runs parameterised reads on the query objects of a business object passed in by reference. The
 * two opening functions keep one order: close, replace the WHERE list, rebuild the SQL, bind the
 * parameters, open; the result tells whether a row came back. The existence check works on the
 * separate find query and leaves both queries closed.
 */
#include "uItensPedido.h"

#include "uAmbientePedidos.h"
#include "uDataSetBizObj.h"

namespace brevanto::itens_pedido {

bool AbrirPorEmpresa(TDataSetBizObj& obj, const std::string& condicao) {
    TqvIBQuery& qry = obj.qryDados;
    qry.Close();
    qry.WhereList.Clear();
    qry.WhereList.Add(condicao);
    qry.RebuildSQL();
    qry.ParamByName("ACODEMPRESA").SetValue(ambiente::EmpresaAtual());
    qry.Open();
    return !qry.IsEmpty();
}

bool AbrirPorPedido(TDataSetBizObj& obj, const rtl::Variant& pedidoId, const rtl::Variant& itemId) {
    TqvIBQuery& qry = obj.qryDados;
    qry.Close();
    qry.WhereList.Clear();
    qry.WhereList.Add("PEDIDO_ID = :PEDIDO_ID");
    // A Null or empty line number leaves this condition out, so the parameter is bound below only
    // when the rebuilt SQL contains it.
    const bool porItem = !rtl::VarIsNullOrEmpty(itemId);
    if (porItem) qry.WhereList.Add("ITEM_ID = :ITEM_ID");
    qry.RebuildSQL();
    qry.ParamByName("PEDIDO_ID").SetValue(pedidoId);
    if (porItem) qry.ParamByName("ITEM_ID").SetValue(itemId);
    qry.Open();
    return !qry.IsEmpty();
}

bool ExisteItem(TDataSetBizObj& obj, const std::string& tabela, const rtl::Variant& pedidoId,
                const rtl::Variant& itemId) {
    db::TIBQuery& find = obj.qryFind;
    find.Close();
    find.SetSQLText("SELECT COUNT(*) FROM " + tabela + " WHERE PEDIDO_ID = :PEDIDO_ID AND ITEM_ID = :ITEM_ID");
    find.ParamByName("PEDIDO_ID").SetValue(pedidoId);
    find.ParamByName("ITEM_ID").SetValue(itemId);
    find.Open();
    const bool existe = find.Fields()[0].AsInteger() > 0;
    find.Close();
    obj.qryDados.Close();
    return existe;
}

}  // namespace brevanto::itens_pedido
