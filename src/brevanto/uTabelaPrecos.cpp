/*
 * Reads one product's prices through a statement prepared once and rerun for each code, copying
 * the row into members that the getters return.
 */
#include "uTabelaPrecos.h"

#include "db/Firebird.h"

namespace brevanto {

TTabelaPrecos::TTabelaPrecos(db::Database& database, db::Transaction& transaction)
    : st_(std::make_unique<db::Statement>(database, transaction,
                                          "select * from sp_get_precos_produto(:acodproduto) t")) {
    st_->Prepare();
}

TTabelaPrecos::~TTabelaPrecos() = default;

bool TTabelaPrecos::SetProduto(const std::string& codigo) {
    static const char* const kColunas[6] = {"nprecovenda", "nprecovendaliq",   "npreco_a",
                                            "npreco_b",    "nprecoatacado_ap", "nprecoatacado_av"};
    // An exception after Open in an earlier call can leave the cursor open, so it is closed before
    // the rerun.
    if (st_->Active()) st_->Close();
    st_->SetParam("acodproduto", codigo);
    st_->Open();
    const bool achou = st_->Fetch();
    // The position in kColunas is the index the getters read, so both orders must change together.
    for (int i = 0; i < 6; ++i) precos_[i] = achou ? st_->AsDouble(st_->ColumnIndex(kColunas[i])) : 0.0;
    const int c = st_->ColumnIndex("e_tabela");
    eTabela_ = achou && !st_->IsNull(c) && st_->AsBoolean(c);
    st_->Close();
    return achou;
}

}  // namespace brevanto
