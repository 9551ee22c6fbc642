#pragma once
// TRegioes: the states (REGIOES) with their ICMS rates and MVA.
#include <string>

#include "uDataSetBizObj.h"

namespace brevanto {

class TRegioes : public TDataSetBizObj {
public:
    TRegioes(db::Database* database, db::Transaction* transaction);

    // WHERE "auf = '<letters>'".
    bool Localizar(const rtl::Variant& chave) override;
    // Every state; the text is not used.
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override;
    bool Existe(const rtl::Variant& chave) override;
    // acoduf of the current row, as text.
    rtl::Variant GetACodUF();

private:
    void Montar();
};

}  // namespace brevanto
