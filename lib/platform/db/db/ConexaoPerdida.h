#pragma once
// Whether an error says that the connection to the server is lost: the
// attachment ended from outside (another connection deleted it from
// mon$attachments, the server shut down) or the network dropped it. Nothing
// more goes through that connection; a screen that meets it closes without
// the database, saying what was not saved.
#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace db {

// An EDatabaseError (DatabaseError.h) carrying one of the server's codes of
// a lost connection.
bool ConexaoPerdida(const std::exception& e) noexcept;

// Runs a step of a screen that may meet a lost connection: nothing when it
// ran, the server's words when the connection was lost; any other error goes
// on to the caller.
std::optional<std::string> PassoSemConexao(const std::function<void()>& passo);

}  // namespace db
