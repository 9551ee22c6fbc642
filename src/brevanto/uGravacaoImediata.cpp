/*
 * Replaces the table's post and delete hooks with lambdas that hold the transaction by reference
 * and commit it retaining.
 */
#include "uGravacaoImediata.h"

#include "db/DataSet.h"
#include "db/Firebird.h"

namespace brevanto {

void GravarAoAlterar(db::TDataSet& tabela, db::Transaction& transacao) {
    tabela.AfterDelete = [&transacao](db::TDataSet&) { transacao.CommitRetaining(); };
    tabela.AfterPost = [&transacao](db::TDataSet& ds) {
        transacao.CommitRetaining();
        ds.Refresh();
    };
}

}  // namespace brevanto
