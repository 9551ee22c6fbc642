/*
 * Recognises a lost server connection by the error codes an exception carries, and lets a step run
 * so that this one failure comes back as text while other exceptions still propagate.
 */
#include "db/ConexaoPerdida.h"

#include <cstdint>

#include "db/DatabaseError.h"

namespace db {
namespace {

// The server's codes of a lost attachment.
constexpr std::int64_t kRedeIndisponivel = 335544721;  // network_error
constexpr std::int64_t kErroLeitura = 335544726;       // net_read_err
constexpr std::int64_t kErroEscrita = 335544727;       // net_write_err
constexpr std::int64_t kConexaoPerdida = 335544741;    // lost_db_connection
constexpr std::int64_t kConexaoEncerrada = 335544856;  // att_shutdown

}  // namespace

bool ConexaoPerdida(const std::exception& e) noexcept {
    // Other exception types give false whatever their message says, since only an EDatabaseError
    // is asked for its codes.
    const auto* d = dynamic_cast<const EDatabaseError*>(&e);
    if (!d) return false;
    for (const std::int64_t codigo :
         {kConexaoEncerrada, kConexaoPerdida, kErroLeitura, kErroEscrita, kRedeIndisponivel})
        if (d->HasGdsCode(codigo)) return true;
    return false;
}

std::optional<std::string> PassoSemConexao(const std::function<void()>& passo) {
    try {
        passo();
        return std::nullopt;
    } catch (const std::exception& e) {
        // The bare throw passes on the original exception object with its type intact, so callers
        // can still catch it by class.
        if (!ConexaoPerdida(e)) throw;
        return std::string(e.what());
    }
}

}  // namespace db
