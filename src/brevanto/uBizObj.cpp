/*
 * Keeps a list of registered queries so that one call can move them all to another transaction;
 * the list holds plain pointers and owns nothing.
 */
#include "uBizObj.h"

#include "db/Query.h"

namespace brevanto {

TBizObj::TBizObj(db::Database* database, db::Transaction* transaction)
    : database_(database), transaction_(transaction) {}

TBizObj::~TBizObj() = default;

void TBizObj::RegistrarQuery(db::TIBQuery& query) {
    query.SetDatabase(database_);
    query.SetTransaction(transaction_);
    queries_.push_back(&query);
}

void TBizObj::SetTransaction(db::Transaction* transaction) {
    // Stored before the loop so that queries registered later also start on the new transaction. A
    // query that was never registered keeps its old one.
    transaction_ = transaction;
    for (db::TIBQuery* q : queries_) q->SetTransaction(transaction);
}

}  // namespace brevanto
