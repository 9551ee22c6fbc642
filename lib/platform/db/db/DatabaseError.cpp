#include "db/DatabaseError.h"

#include <algorithm>

namespace db {

EDatabaseError::EDatabaseError(const std::string& message, int sqlCode, std::int64_t gdsCode,
                               std::vector<std::int64_t> gdsCodes)
    : rtl::Exception(message), sqlCode_(sqlCode), gdsCode_(gdsCode), gdsCodes_(std::move(gdsCodes)) {
    if (gdsCodes_.empty() && gdsCode_ != 0) gdsCodes_.push_back(gdsCode_);
}

bool EDatabaseError::HasGdsCode(std::int64_t code) const noexcept {
    return std::find(gdsCodes_.begin(), gdsCodes_.end(), code) != gdsCodes_.end();
}

// A wait with a lock timeout that ran out is the same conflict: the server
// reports it as a deadlock with the other transaction's number, and may put
// its own lock time-out code first.
bool EDatabaseError::IsUpdateConflict() const noexcept {
    return HasGdsCode(gds::update_conflict) || HasGdsCode(gds::deadlock) || HasGdsCode(gds::lock_conflict) ||
           HasGdsCode(gds::lock_timeout) || HasGdsCode(gds::concurrent_transaction);
}

bool EDatabaseError::IsUniqueViolation() const noexcept {
    return HasGdsCode(gds::unique_key_violation) || HasGdsCode(gds::no_dup);
}

bool EDatabaseError::IsForeignKeyViolation() const noexcept { return HasGdsCode(gds::foreign_key); }

}  // namespace db
