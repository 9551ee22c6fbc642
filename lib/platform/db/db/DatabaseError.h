#pragma once
// The errors of the database layer: the server's error codes callers test
// for, EDatabaseError (what the server or the client library reported),
// EClientError (misuse caught before reaching the server) and EUpdateFailed.
// Firebird.h brings them to every user of the layer; the client's own
// wrappers (FirebirdClient.cpp, FirebirdParams.cpp) raise them without the
// rest of it.
#include <cstdint>
#include <string>
#include <vector>

#include "rtl/Exceptions.h"

namespace db {

// Error codes of the server (the status vector's isc codes) callers test for.
namespace gds {
constexpr std::int64_t deadlock = 335544336;
constexpr std::int64_t lock_conflict = 335544345;
constexpr std::int64_t no_dup = 335544349;
constexpr std::int64_t update_conflict = 335544451;
constexpr std::int64_t foreign_key = 335544466;
constexpr std::int64_t lock_timeout = 335544510;
constexpr std::int64_t unique_key_violation = 335544665;
constexpr std::int64_t concurrent_transaction = 335544878;
}  // namespace gds

// An error reported by the server or the client library. The message is the
// status vector's text, lines joined with "\n" (converted to UTF-8).
class EDatabaseError : public rtl::Exception {
public:
    explicit EDatabaseError(const std::string& message, int sqlCode = 0, std::int64_t gdsCode = 0,
                            std::vector<std::int64_t> gdsCodes = {});
    int SqlCode() const noexcept { return sqlCode_; }
    // The first isc code of the status vector (0 for errors raised by this layer).
    std::int64_t GdsCode() const noexcept { return gdsCode_; }
    // Every isc code of the status vector, in order.
    const std::vector<std::int64_t>& GdsCodes() const noexcept { return gdsCodes_; }
    bool HasGdsCode(std::int64_t code) const noexcept;
    // Another transaction holds a newer version of the row (update conflict,
    // deadlock, lock conflict, concurrent transaction).
    bool IsUpdateConflict() const noexcept;
    // A primary key or unique constraint (or unique index) refused the row.
    bool IsUniqueViolation() const noexcept;
    bool IsForeignKeyViolation() const noexcept;
    const char* ClassName() const noexcept override { return "EDatabaseError"; }

private:
    int sqlCode_ = 0;
    std::int64_t gdsCode_ = 0;
    std::vector<std::int64_t> gdsCodes_;
};

// Misuse detected by this layer before reaching the server: unknown parameter
// or column name, unknown transaction parameter, not connected, no cursor...
class EClientError : public EDatabaseError {
public:
    explicit EClientError(const std::string& message) : EDatabaseError(message) {}
    const char* ClassName() const noexcept override { return "EClientError"; }
};

// "Update Failed": a write that had to change exactly one row did not (the
// row was deleted or changed by another station meanwhile, or no statement
// applies the change). Callers tell it apart by its type, not by its text.
class EUpdateFailed : public EDatabaseError {
public:
    EUpdateFailed() : EDatabaseError("Update Failed") {}
    const char* ClassName() const noexcept override { return "EUpdateFailed"; }
};

// A commit that went through, after which the next transaction did not start
// (a commit retaining that renews its transaction, Transaction::CommitRetaining):
// the work is stored, the transaction is left inactive and the next statement
// starts it again. The cause's message and codes are kept.
class ECommittedRestartError : public EDatabaseError {
public:
    explicit ECommittedRestartError(const EDatabaseError& cause)
        : EDatabaseError(cause.what(), cause.SqlCode(), cause.GdsCode(), cause.GdsCodes()) {}
    const char* ClassName() const noexcept override { return "ECommittedRestartError"; }
};

}  // namespace db
