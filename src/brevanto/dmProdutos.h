#pragma once
// TProdutos: the products object the program uses everywhere, TBaseProdutos
// plus what editing a product needs. When an edit begins it keeps a copy of
// every field; when the edit is posted it compares each watched field with its
// copy and writes a history row (produtos_historico, when the company audits
// product changes) and a system-log line, in the main query's transaction,
// before the row itself. A cancelled edit drops the copy, so nothing is logged
// for it later. It guards the identity fields and the type with permission
// keys, checks the NCM length, attaches the shared field validators and refuses
// to initialise the stock of a product that has units in RMA.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dmBaseProdutos.h"

namespace brevanto {

class TProdutos : public TBaseProdutos {
public:
    TProdutos(db::Database* database, db::Transaction* transaction, bool validarReservas, bool tipoHistorico,
              TAposGravar aposGravar = TAposGravar::MantemConsulta);
    ~TProdutos() override;

    // Also refuses a product with units in RMA.
    void InicializarEstoque() override;
    // nestoq_rma of the current product (0 for a service).
    double GetEstoqueRMA();
    // Code, "-" and description.
    std::string GetCodigoDescricao();
    // One produtos_historico row when the company audits product changes; the
    // observation (Null stays Null) is cut to 200 characters. Written in the
    // given transaction (nothing is committed).
    static void RegistrarHistorico(const rtl::Variant& id, const std::string& campo, int tipo,
                                   const rtl::Variant& observacao, const rtl::Variant& valorAnterior,
                                   db::Database& database, db::Transaction& transaction);
    // The local name of a product type used in the history ("1 - Mercadoria"...).
    static std::string NomeTipoProduto(const std::string& codigo);

    bool Editando() const { return editando_; }

protected:
    void qryDadosAfterOpen(db::TDataSet& dataSet) override;
    void qryDadosBeforeEdit(db::TDataSet& dataSet) override;
    void ApplyChanges(db::TDataSet& dataSet) override;
    void qryDadosAfterCancelProdutos(db::TDataSet& dataSet) override;

private:
    void Montar();
    // Compares every field with its copy and records the watched changes.
    void RegistrarAlteracoes(db::TDataSet& dataSet);
    void LogEvento(const std::string& texto);
    // The name of a group, subgroup, manufacturer or supplier ("" when none).
    std::string NomeRelacionado(const char* coluna, const char* tabela, const char* chave, const rtl::Variant& codigo);

    std::vector<rtl::Variant> copia_;
    bool editando_ = false;
    // The fields (and their names) of the last opening and the fields its
    // set-up looked up by name, in the order looked up: while the dataset
    // opens with the same fields, those found last time serve again.
    std::vector<std::pair<db::TField*, std::string>> camposAbertos_;
    std::vector<db::TField*> camposAchados_;
};

}  // namespace brevanto
