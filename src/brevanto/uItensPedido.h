#pragma once
// The reads shared by the business objects over an order's lines (the lines
// themselves and their history): the company's lines, one order's lines and
// the check for one line.
#include <string>

#include "rtl/Variant.h"

namespace brevanto {

class TDataSetBizObj;

namespace itens_pedido {

// Reopens the main query on the current company's lines; `condicao` is the
// WHERE condition on the company column with the parameter :ACODEMPRESA.
bool AbrirPorEmpresa(TDataSetBizObj& obj, const std::string& condicao);
// Reopens the main query on the order's lines; with a line number (not Null)
// only that one.
bool AbrirPorPedido(TDataSetBizObj& obj, const rtl::Variant& pedidoId, const rtl::Variant& itemId);
// Counts the line in `tabela` on the find query, then closes the main query.
bool ExisteItem(TDataSetBizObj& obj, const std::string& tabela, const rtl::Variant& pedidoId,
                const rtl::Variant& itemId);

}  // namespace itens_pedido
}  // namespace brevanto
