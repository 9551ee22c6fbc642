#pragma once
// TItemsPedidoHist: the history of an order's lines (items_pedido_hist), read only.
#include <cstdint>
#include <string>

#include "uDataSetBizObj.h"

namespace brevanto {

class TItemsPedidoHist : public TDataSetBizObj {
public:
    TItemsPedidoHist(db::Database* database, db::Transaction* transaction);

    // The current company's rows.
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override;
    // The rows of the order; with a line number (not Null) only that one.
    virtual bool AbrirPorPedido(const rtl::Variant& pedidoId, const rtl::Variant& itemId);
    // Counts the row on the find query, then closes the main query.
    virtual bool ExisteItem(const rtl::Variant& pedidoId, const rtl::Variant& itemId);

private:
    void Montar();
};

}  // namespace brevanto
