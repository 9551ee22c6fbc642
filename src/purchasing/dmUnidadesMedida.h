#pragma once
// TUnidadesMedida: the company's units of measure (UNIDADES_MEDIDA). Answers
// whether a unit code is registered; codes are compared as typed (case kept).
#include <string>

#include "brevanto/uDataSetBizObj.h"

namespace brevanto {

class TUnidadesMedida : public TDataSetBizObj {
public:
    // On the given database and transaction.
    TUnidadesMedida(db::Database* database, db::Transaction* transaction);

    // The row whose unidade is the code; true when found.
    bool Localizar(const rtl::Variant& chave) override;
    // Every unit; the order text and options are not used. True when not empty.
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override;
    // True when a unit with this code is registered.
    bool Existe(const rtl::Variant& chave) override;

private:
    void Montar();
};

}  // namespace brevanto
