#pragma once
// A unit of work as a scope: the scope starts the transaction, the work runs,
// Commit() ends it; leaving the scope without reaching the commit (an
// exception, an early return) rolls the transaction back. The rollback of the
// destructor never throws: an error there (a broken link) is swallowed, since
// the work is lost anyway and the first error is the one that matters.
//
//     db::TransactionScope scope(tx);      // starts tx
//     ... statements in tx ...
//     scope.Commit();                      // or CommitRetaining()
//
// or, for a function whose return is the end of the work:
//
//     db::WithTransaction(tx, [&] { ... });  // commits when it returns
#include <type_traits>
#include <utility>

namespace db {

class Transaction;

// Tag for a scope over a transaction that may already be active.
struct AdoptTransaction {};
inline constexpr AdoptTransaction adoptTransaction{};

class TransactionScope {
public:
    // Starts tx (raising, as Transaction::Start does, when it is already active).
    explicit TransactionScope(Transaction& tx);
    // Takes tx as it is, starting it only when it is not active: the work done
    // in it so far is committed or rolled back with the scope's own.
    TransactionScope(Transaction& tx, AdoptTransaction);
    // Rolls back when the transaction is still active and the scope did not
    // commit; never throws.
    ~TransactionScope();
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

    // Commits and ends the transaction; the scope then has nothing left to do.
    void Commit();
    // Commits keeping the transaction active; the scope still rolls back
    // whatever is done after this when it is left without a later commit.
    void CommitRetaining();
    // Rolls back now (raising on error); the scope then has nothing left to do.
    void Rollback();

    Transaction& Get() const { return tx_; }

private:
    Transaction& tx_;
    bool done_ = false;
};

// Runs work() inside tx: starts it, commits when work returns, rolls back when
// it throws (the exception goes on). Returns what work returns.
template <class Work>
decltype(auto) WithTransaction(Transaction& tx, Work&& work) {
    TransactionScope scope(tx);
    if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
        std::forward<Work>(work)();
        scope.Commit();
    } else {
        auto result = std::forward<Work>(work)();
        scope.Commit();
        return result;
    }
}

}  // namespace db
