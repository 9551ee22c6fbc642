#pragma once
// TRoderad_Pgtos: the payments taken for an order (RODERAD_PGTOS) with their
// card and electronic-payment data. Rows are written by the update event of
// the main query: the payment digest goes into md5, then the table updater
// writes by the key ID.
#include <cstdint>
#include <memory>
#include <string>

#include "uDataSetBizObj.h"

namespace brevanto {

class TGravadorTabela;

class TRoderad_Pgtos : public TDataSetBizObj {
public:
    TRoderad_Pgtos(db::Database* database, db::Transaction* transaction);
    ~TRoderad_Pgtos() override;

    // The current company's payments.
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override;
    // True when a payment with this id exists.
    bool Existe(const rtl::Variant& chave) override;
    // The payments of the order; with a payment-method code (not Null) only
    // those made with it.
    bool AbrirPorPedido(const rtl::Variant& pedidoId, const rtl::Variant& pgtoId);

    std::string GetMD5();
    static std::string CalcularMD5(db::TDataSet& dataSet);

private:
    void Montar();
    std::unique_ptr<TGravadorTabela> gravador_;
};

}  // namespace brevanto
