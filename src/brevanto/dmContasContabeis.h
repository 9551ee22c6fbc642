#pragma once
// TContasContabeis: the chart of accounts (CONTAS_CONTABEIS), with a
// process-wide cache of the CICC codes that find the mother accounts, and the
// ledger accounts of customers ("1.1.02") and suppliers ("2.1.01").
#include <cstdint>
#include <string>

#include "db/ClientDataSet.h"
#include "uDataSetBizObj.h"

namespace brevanto {

class TContasContabeis : public TDataSetBizObj {
public:
    TContasContabeis(db::Database* database, db::Transaction* transaction);
    ~TContasContabeis() override;

    db::TClientDataSet cdsDados;
    db::TDataSet& DataSet() override { return cdsDados; }

    // WHERE "codigo = '<code>'".
    bool Localizar(const rtl::Variant& chave) override;
    // Every account; the text is not used.
    bool AbrirLista(const std::string& ordem, std::int32_t opcoes) override;
    bool Existe(const rtl::Variant& chave) override;
    rtl::Variant GetRowId();
    bool TemContasFilhas();
    bool TemLancamentos();

    // The row id and code of the account with the CICC code (trimmed for the
    // database, cached under the code as given). core::ERecNotFoundError
    // "Conta correspondente ao CICC %s não foi localizada. Por favor atualize o
    // plano de contas e tente novamente" when the chart lacks it. Reads in the
    // given transaction.
    static std::int32_t IdPorCicc(const std::string& cicc, db::Database& database, db::Transaction& transaction);
    static std::string CodigoPorCicc(const std::string& cicc, db::Database& database, db::Transaction& transaction);
    // Empties the cache.
    static void LimparCacheCicc();

    // The ledger account of the supplier or customer (made once), its row id.
    static std::int32_t ContaFornecedor(db::Database& database, db::Transaction& transaction,
                                        std::int32_t fornecedorId);
    static std::int32_t ContaCliente(db::Database& database, db::Transaction& transaction, std::int32_t clienteId);

private:
    void Montar();
};

}  // namespace brevanto
