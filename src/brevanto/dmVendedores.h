#pragma once
// TVendedores: the company's salespeople (type "V") and brokers ("C") in
// VENDEDORES, each with a money account made when the row is first posted.
// The salesperson's password is stored as a salted PBKDF2 hash (uSenhas) and
// only compared (ConferirSenha), never read back; a row still holding the
// previous program's MD5 digest is checked against it once and then holds the
// hash (TSenhas::ConferirEMigrar, in a transaction of its own).
#include <cstdint>
#include <string>

#include "uPessoas.h"

namespace brevanto {

class TVendedores : public TPessoas {
public:
    TVendedores(db::Database* database, db::Transaction* transaction);

    // WHERE "ACODEMPRESA = '<company>'" and "ACODVENDEDOR = <code>"
    // ("ACODVENDEDOR is null" for Null).
    bool Localizar(const rtl::Variant& chave) override;
    // "ACODEMPRESA= '<company>'"; unless -1: the types of bits 1 ('V') and 2
    // ('C'), with "AND INATIVO = 'F'" for bit 4; ORDER BY the text.
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override;
    // Any company.
    bool Existe(const rtl::Variant& chave) override;

    rtl::Variant GetCodigo() override;
    std::string GetNome() override;
    void SetCodigo(const rtl::Variant& valor) override;
    void SetNome(const std::string& valor) override;

    // The name of the salesperson with the code; false when there is none.
    // Reads in the database and transaction given.
    static bool LocalizarNomeVendedor(db::Database& banco, db::Transaction& transacao, const std::string& codigo,
                                      std::string& nome);

    bool GetInativo();
    std::string GetAtipo_Vendedor();
    // Stores the hash of the password.
    void SetASenha(const std::string& senha);
    // Whether the typed password is the current row's (constant-time compare).
    bool ConferirSenha(const std::string& senha);
    void SetConta_ID(const rtl::Variant& valor);

private:
    void Montar();
    void CriarConta(db::TDataSet& ds);
};

}  // namespace brevanto
