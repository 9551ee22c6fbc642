/*
 * Keeps the one installed stock factory for the whole process, with a mutex guarding reads and
 * replacement.
 */
#include "uEstoqueIntf.h"

#include <mutex>

namespace brevanto {

namespace {

std::mutex& Trava() {
    static std::mutex m;
    return m;
}

std::shared_ptr<IEstoqueFactory>& Instalada() {
    static std::shared_ptr<IEstoqueFactory> f;
    return f;
}

}  // namespace

std::shared_ptr<IEstoqueFactory> EstoqueFactory() {
    std::lock_guard<std::mutex> lock(Trava());
    // The caller gets a shared copy, so its factory outlives a later replacement.
    return Instalada();
}

void SetEstoqueFactory(std::shared_ptr<IEstoqueFactory> factory) {
    std::lock_guard<std::mutex> lock(Trava());
    Instalada() = std::move(factory);
}

}  // namespace brevanto
