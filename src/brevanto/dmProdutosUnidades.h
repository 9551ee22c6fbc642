#pragma once
// The unit conversions of products (PRODUTOS_UNIDADES), read by the order window.
#include <cstdint>
#include <string>

#include "uDataSetBizObj.h"

namespace brevanto {

// TProdutosUnidades: the unit conversions of products (PRODUTOS_UNIDADES).
class TProdutosUnidades : public TDataSetBizObj {
public:
    TProdutosUnidades(db::Database* database, db::Transaction* transaction);

    bool Localizar(const rtl::Variant& id) override;
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes = -1) override;
    bool Existe(const rtl::Variant& id) override;
    // The product's conversions; a Null unit gives every unit of the product.
    bool AbrirPorProduto(const std::string& codigoProduto, const rtl::Variant& unidade);
    double GetFator_Conv();

private:
    void Montar();
};

}  // namespace brevanto
