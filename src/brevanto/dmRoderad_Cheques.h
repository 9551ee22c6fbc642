#pragma once
// TRoderad_Cheques: the instalments (cheques) of an order's payment plan
// (RODERAD_CHEQUES), written through the module's update statements; the
// database gives the id of a new row.
#include <cstdint>
#include <string>

#include "uDataSetBizObj.h"

namespace brevanto {

class TRoderad_Cheques : public TDataSetBizObj {
public:
    TRoderad_Cheques(db::Database* database, db::Transaction* transaction);

    // The current company's instalments.
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override;
    // The instalments of the order (in the database's order); with an id (not
    // Null) only that one.
    virtual bool AbrirPorPedido(const rtl::Variant& pedidoId, const rtl::Variant& id);
    // Counts the instalment on the find query, then closes the main query.
    virtual bool ExisteCheque(const rtl::Variant& id);

    // Due date ("data") of the current instalment. (GetData of the dataset
    // interface already names the provider's data packet.)
    rtl::TDateTime GetDataCheque();

    // The whole days between the order's issue date and each instalment's due
    // date, joined by "/" ("30/60/90"); "" for an order without instalments.
    // Reads in the given transaction.
    static std::string PrazosDosCheques(db::Database& database, db::Transaction& transaction, std::int32_t pedidoId);

private:
    void Montar();
};

}  // namespace brevanto
