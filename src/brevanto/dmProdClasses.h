#pragma once
// TProdClasses: the product classes (CLASSES) with the commissions and
// maximum discounts of each class.
#include <string>

#include "uCodDescBizObj.h"

namespace brevanto {

class TProdClasses : public TCodDescBizObj {
public:
    TProdClasses(db::Database* database, db::Transaction* transaction);

    // "acodclasse is null" for a null or empty key, else "acodclasse = '<key>'".
    bool Localizar(const rtl::Variant& chave) override;
    // No WHERE; ORDER BY the text.
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override;
    bool Existe(const rtl::Variant& chave) override;
    double DescontoMax();
    double DescontoMaxAP();

private:
    void Montar();
};

}  // namespace brevanto
