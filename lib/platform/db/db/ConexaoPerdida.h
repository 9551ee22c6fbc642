#pragma once
// Whether an error says that the connection to the server is lost: the
// attachment ended from outside (another connection deleted it from
// mon$attachments, the server shut down) or the network dropped it. Nothing
// more goes through that connection; a screen that meets it closes without
// the database, saying what was not saved.
#include <exception>

namespace db {

// An EDatabaseError (DatabaseError.h) carrying one of the server's codes of
// a lost connection.
bool ConexaoPerdida(const std::exception& e) noexcept;

}  // namespace db
