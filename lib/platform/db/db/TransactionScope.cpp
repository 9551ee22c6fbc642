/*
 * The done_ flag decides whether the destructor rolls back: CommitRetaining leaves it false.
 */
#include "db/TransactionScope.h"

#include "db/Firebird.h"

namespace db {

TransactionScope::TransactionScope(Transaction& tx) : tx_(tx) { tx_.Start(); }

TransactionScope::TransactionScope(Transaction& tx, AdoptTransaction) : tx_(tx) {
    if (!tx_.InTransaction()) tx_.Start();
}

TransactionScope::~TransactionScope() {
    if (done_) return;
    try {
        if (tx_.InTransaction()) tx_.Rollback();
    } catch (...) {
    }
}

void TransactionScope::Commit() {
    // A commit that throws leaves done_ false, so the destructor still rolls back.
    tx_.Commit();
    done_ = true;
}

void TransactionScope::CommitRetaining() { tx_.CommitRetaining(); }

void TransactionScope::Rollback() {
    // Set first, so a rollback that throws isn't tried again by the destructor.
    done_ = true;
    tx_.Rollback();
}

}  // namespace db
