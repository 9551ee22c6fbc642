#pragma once
// TEstacoes: the workstations of the store (ESTACOES); ValidarEstacao is the
// start-up check that this station is registered and bound to a stock sector.
#include <cstdint>
#include <string>

#include "uDataSetBizObj.h"

namespace brevanto {

class TEstacoes : public TDataSetBizObj {
public:
    TEstacoes(db::Database* database, db::Transaction* transaction);

    // The criteria restriction id = key as the WHERE entry.
    bool Localizar(const rtl::Variant& chave) override;
    // Every station; the text is not used.
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override;
    bool Existe(const rtl::Variant& chave) override;

    // core::EOperacaoInvalida "Não é possível continuar. A estação não está
    // registrada no sistema" or "... A estação não está ligada a um setor".
    // Reads in the database and transaction given.
    static void ValidarEstacao(db::Database& banco, db::Transaction& transacao, std::int32_t estacaoId);

private:
    void Montar();
};

}  // namespace brevanto
