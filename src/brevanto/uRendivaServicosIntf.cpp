/*
 * Holds one replaceable maker and calls it anew for each service asked for, keeping no instance of
 * its own.
 */
#include "uRendivaServicosIntf.h"

#include <utility>

#include "ov_api/uExceptions.h"

namespace brevanto {

namespace {

TRendivaServicosFactory& FabricaRendivaServicos() {
    static TRendivaServicosFactory fabrica;
    return fabrica;
}

}  // namespace

void RegistrarRendivaServicos(TRendivaServicosFactory fabrica) { FabricaRendivaServicos() = std::move(fabrica); }

std::shared_ptr<IRendivaServicos> CriarRendivaServicos(const std::shared_ptr<IConnectionSession>& sessao) {
    if (!FabricaRendivaServicos())
        throw core::EOperationError("O serviço de entregas da plataforma Rendiva não está disponível");
    // The maker's result is returned as it comes, and the session is passed on untested.
    return FabricaRendivaServicos()(sessao);
}

}  // namespace brevanto
