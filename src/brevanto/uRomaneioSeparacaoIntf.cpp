/*
 * Routes the picking-list print through one stored callable, which is empty until an entry is
 * installed.
 */
#include "uRomaneioSeparacaoIntf.h"

#include <utility>

#include "ov_api/uExceptions.h"

namespace brevanto {

namespace {
TImprimirRomaneioSeparacao& Entrada() {
    static TImprimirRomaneioSeparacao entrada;
    return entrada;
}
}  // namespace

TImprimirRomaneioSeparacao SetImprimirRomaneioSeparacao(TImprimirRomaneioSeparacao entrada) {
    // The old entry is handed back as the new one is stored, so a test can restore what it
    // replaced.
    return std::exchange(Entrada(), std::move(entrada));
}

bool RomaneioSeparacaoRegistrado() { return static_cast<bool>(Entrada()); }

void ImprimirRomaneioSeparacao(int pedidoId, bool todosItens) {
    if (!Entrada()) throw core::EOperacaoInvalida("Impressão do romaneio de separação não disponível");
    Entrada()(pedidoId, todosItens);
}

}  // namespace brevanto
