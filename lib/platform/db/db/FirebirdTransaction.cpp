// Transactions: parameter lines, start, commit and rollback (also retaining).
#include <algorithm>

#include "db/DatabaseError.h"
#include "db/Firebird.h"
#include "db/FirebirdParams.h"
#include "db/FirebirdText.h"
#include "db/Firebird_p.h"

namespace db {

using namespace fb;

// The database keeps a bare pointer to this object, so detach must run before the object goes away
// or the list would hold a dangling entry.
void Transaction::Impl::attach(Database* d) {
    db = d;
    if (d) d->impl().transactions.push_back(this);
}

void Transaction::Impl::detach() {
    if (db) {
        auto& v = db->impl().transactions;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    db = nullptr;
}

void Transaction::Impl::start() {
    if (tra) throw EClientError("A transação já está ativa");
    IAttachment* att = database().impl().attachment();
    // The builder owns the bytes that buf points to and must live until startTransaction has
    // returned.
    Disposed<IXpbBuilder> tpb = buildTpb(params);
    const unsigned char* buf = tpb->getBuffer(st());
    const unsigned len = tpb->getBufferLength(st());
    tra.reset(att->startTransaction(st(), len, buf));
}

void Transaction::Impl::closeCursors() {
    for (auto* s : statements) {
        if (s->cursor || s->singletonOpen) s->closeCursor();
    }
}

void Transaction::Impl::forceRelease() noexcept {
    // Cursors are dropped before the rollback ends the transaction they were opened in.
    for (auto* s : statements) s->dropCursor();
    endHandleQuietly(tra, [](ITransaction* t) { t->rollback(quiet()); });
}

Transaction::Transaction() : impl_(std::make_unique<Impl>()) { impl_->self = this; }

Transaction::Transaction(Database& db, std::vector<std::string> params) : Transaction() {
    SetParams(std::move(params));
    impl_->attach(&db);
}

Transaction::~Transaction() {
    impl_->forceRelease();
    // Statements may outlive the transaction. With the pointer cleared, their next use of it
    // raises an error instead of reaching a destroyed object.
    for (auto* s : impl_->statements) s->tx = nullptr;
    impl_->detach();
}

void Transaction::SetDatabase(Database& db) {
    if (impl_->tra) throw EClientError("Não é possível trocar o banco de uma transação ativa");
    impl_->detach();
    impl_->attach(&db);
}

Database* Transaction::DefaultDatabase() const { return impl_->db; }

void Transaction::SetParams(std::vector<std::string> lines) {
    if (impl_->tra) throw EClientError("Não é possível alterar os parâmetros de uma transação ativa");
    // The lines are checked before the old list is replaced, so a refused line leaves the earlier
    // parameters in force. Blank lines are not checked but stay in the list.
    for (const auto& l : lines)
        if (!trim(l).empty()) checkTpbLine(l);
    impl_->params = std::move(lines);
}

const std::vector<std::string>& Transaction::Params() const { return impl_->params; }

void Transaction::Start() { impl_->start(); }

// A failed commit or rollback leaves the transaction active, as the server has it.
void Transaction::Commit() {
    if (!impl_->tra) throw EClientError("A transação não está ativa");
    // Open cursors and unread procedure rows are closed while their transaction still exists.
    impl_->closeCursors();
    endHandle(impl_->tra, [](ITransaction* t) { t->commit(st()); });
}

void Transaction::CommitRetaining() {
    if (!impl_->tra) throw EClientError("A transação não está ativa");
    // When asked to, a read committed transaction is really committed and a new one started in its
    // place. An open cursor would not survive that, so with one open the retaining commit below is
    // used instead.
    if (impl_->renewOnCommitRetaining && isReadCommitted(impl_->params)) {
        bool cursorOpen = false;
        for (const Statement::Impl* s : impl_->statements) cursorOpen |= s->cursor != nullptr;
        if (!cursorOpen) {
            endHandle(impl_->tra, [](ITransaction* t) { t->commit(st()); });
            // The work is committed: a failure from here on says so by its type.
            try {
                impl_->start();
            } catch (const EDatabaseError& e) {
                throw ECommittedRestartError(e);
            }
            return;
        }
    }
    impl_->tra->commitRetaining(st());
}

void Transaction::SetRenewOnCommitRetaining(bool on) { impl_->renewOnCommitRetaining = on; }
bool Transaction::RenewOnCommitRetaining() const { return impl_->renewOnCommitRetaining; }

void Transaction::Rollback() {
    if (!impl_->tra) throw EClientError("A transação não está ativa");
    impl_->closeCursors();
    endHandle(impl_->tra, [](ITransaction* t) { t->rollback(st()); });
}

void Transaction::RollbackRetaining() {
    if (!impl_->tra) throw EClientError("A transação não está ativa");
    // Cursors are not closed here, since the transaction goes on under the same handle.
    impl_->tra->rollbackRetaining(st());
}

bool Transaction::InTransaction() const { return impl_->tra != nullptr; }

std::vector<std::string> Transaction::SplitParams(std::string_view text) {
    std::vector<std::string> out;
    std::size_t b = 0;
    // The loop runs one step past the end so that the last piece is flushed without a separator
    // after it. "read,,nowait\r\nwrite" gives read, nowait and write: the empty pieces between
    // adjacent separators are dropped.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n' || text[i] == '\r' || text[i] == ',') {
            std::string t = fb::trim(text.substr(b, i - b));
            if (!t.empty()) out.push_back(std::move(t));
            b = i + 1;
        }
    }
    return out;
}

}  // namespace db
