/*
 * Keeps one process-wide maker of store clients behind a mutex. Registering replaces it; a
 * creation copies it under the lock and calls the copy after unlocking, so a slow maker does not
 * hold up other threads.
 */
#include "uBvAppServerClientIntf.h"

#include <mutex>
#include <utility>

#include "ov_api/uExceptions.h"

namespace compartilhado {

namespace {

std::mutex& Trava() {
    // Built on first use, so a registration made during another file's static initialisation finds
    // it ready.
    static std::mutex trava;
    return trava;
}

TBvAppServerClientFactory& Fabrica() {
    static TBvAppServerClientFactory fabrica;
    return fabrica;
}

}  // namespace

void RegistrarBvAppServerClient(TBvAppServerClientFactory fabrica) {
    std::lock_guard<std::mutex> g(Trava());
    Fabrica() = std::move(fabrica);
}

std::unique_ptr<IBvAppServerClient> CriarBvAppServerClient(std::shared_ptr<core::IConfiguration> configuracao) {
    TBvAppServerClientFactory fabrica;
    {
        std::lock_guard<std::mutex> g(Trava());
        fabrica = Fabrica();
    }
    if (!fabrica) throw core::EOperationError("O cliente do servidor das lojas não está disponível");
    return fabrica(std::move(configuracao));
}

}  // namespace compartilhado
