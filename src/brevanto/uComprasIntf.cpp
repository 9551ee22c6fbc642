/*
 * Keeps one process-wide maker and calls it again for each service request, so a later
 * registration changes only the requests after it.
 */
#include "uComprasIntf.h"

#include "ov_api/uExceptions.h"

namespace brevanto {

namespace {
TServicoComprasFactory& Fabrica() {
    static TServicoComprasFactory fabrica;
    return fabrica;
}
}  // namespace

void RegistrarServicoCompras(TServicoComprasFactory fabrica) { Fabrica() = std::move(fabrica); }

std::shared_ptr<IServicoCompras> CriarServicoCompras() {
    if (!Fabrica()) throw core::EOperationError("O serviço de compras não está disponível");
    auto servico = Fabrica()();
    // A maker that returns nothing counts as unavailable too.
    if (!servico) throw core::EOperationError("O serviço de compras não está disponível");
    return servico;
}

}  // namespace brevanto
