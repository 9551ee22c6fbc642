#pragma once
// TCidades: the cities (CIDADE) with their IBGE municipality codes.
#include <cstdint>
#include <string>

#include "uCodDescBizObj.h"

namespace brevanto {

class TCidades : public TCodDescBizObj {
public:
    TCidades(db::Database* database, db::Transaction* transaction);

    // WHERE "id is null" for a null or empty key, else "id = '<key>'".
    bool Localizar(const rtl::Variant& chave) override;
    // No WHERE; ORDER BY the text.
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override;
    bool Existe(const rtl::Variant& chave) override;
    // WHERE "cidade_descricao = '<name>'" and "uf_cod_ibge = <state code>".
    bool AbrirPorNome(const std::string& nome, std::int32_t ufCodIbge);
    // WHERE "cidade_cod_ibge = '<code>'".
    bool AbrirPorCodigoIBGE(const std::string& codigo);
    std::int32_t GetUf_Cod_Ibge();

    // Nothing is checked for state 99 with "9999999" (abroad) or a blank
    // code; otherwise core::EValidationError "Município não encontrado" or
    // "O município não corresponde a UF informada". Reads in the database and
    // transaction given.
    static void ValidarMunicipio(db::Database& banco, db::Transaction& transacao, const std::string& codigo,
                                 std::int32_t ufCodIbge);
    // Whether a city of that name (upper case) belongs to the state of those
    // letters. Reads in the database and transaction given.
    static bool MunicipioPertenceUF(db::Database& banco, db::Transaction& transacao, const std::string& nome,
                                    const std::string& uf);

private:
    void Montar();
    bool Abrir(const std::string& where);
};

}  // namespace brevanto
