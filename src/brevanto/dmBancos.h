#pragma once
// TBancos: the banks (BANCOS), listed for the customer registration; the
// module carries the assignor's data and the print layout of boletos and
// cheques in its update statements.
#include <cstdint>
#include <string>

#include "uDataSetBizObj.h"

namespace brevanto {

class TBancos : public TDataSetBizObj {
public:
    TBancos(db::Database* database, db::Transaction* transaction);

    bool Localizar(const rtl::Variant& chave) override;
    // Every bank; both arguments are ignored.
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override;
    bool Existe(const rtl::Variant& chave) override;

private:
    void Montar();
};

}  // namespace brevanto
