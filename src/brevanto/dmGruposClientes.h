#pragma once
// TGruposClientes: the customer groups (GRUPOS_CLIENTES) of the company.
#include <cstdint>
#include <string>

#include "db/ClientDataSet.h"
#include "uDataSetBizObj.h"

namespace brevanto {

class TGruposClientes : public TDataSetBizObj {
public:
    TGruposClientes(db::Database* database, db::Transaction* transaction);
    ~TGruposClientes() override;

    db::TClientDataSet cdsDados;
    db::TDataSet& DataSet() override { return cdsDados; }

    // "acodempresa = '<company>'" and "codigo = <code>" ("codigo is null" for Null).
    bool Localizar(const rtl::Variant& chave) override;
    // The company; ORDER BY the text; the flags are not used.
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override;
    bool Existe(const rtl::Variant& chave) override;
    // The group's description; false when there is no such group. Reads in
    // the database and transaction given.
    static bool ObterDescricaoGrupoCliente(db::Database& banco, db::Transaction& transacao, const rtl::Variant& codigo,
                                           std::string& descricao);

private:
    void Montar();
    bool Abrir(const std::string& where, const std::string& ordem);
};

}  // namespace brevanto
