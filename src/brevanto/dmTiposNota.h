#pragma once
// TTiposNota: the fiscal document types (TIPOS_NOTA); kind "01" is a sale.
#include <cstdint>
#include <string>

#include "uCodDescBizObj.h"

namespace brevanto {

class TTiposNota : public TCodDescBizObj {
public:
    TTiposNota(db::Database* database, db::Transaction* transaction);

    // WHERE "ID = <key>".
    bool Localizar(const rtl::Variant& chave) override;
    // No WHERE; ORDER BY the text.
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override;
    bool Existe(const rtl::Variant& chave) override;
    // The lowest id among the sale types; 0 when there is none. Reads in the
    // database and transaction given.
    static std::int32_t TipoNotaVendaPadrao(db::Database& banco, db::Transaction& transacao);

private:
    void Montar();
};

}  // namespace brevanto
