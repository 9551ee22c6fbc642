/*
 * Gives out the WMS goods-checking service through one replaceable factory, and supplies the
 * interface's default behaviour. A factory must be registered before the first creation, or
 * creating raises EOperationError. Four defaults raise too, so an operation left unimplemented is
 * not mistaken for one that answered false.
 */
#include "uWmsServicosIntf.h"

#include <utility>

#include "ov_api/uExceptions.h"

namespace brevanto {

namespace {

TWmsConferenciaMercadoriasServicosFactory& FabricaWmsServicos() {
    static TWmsConferenciaMercadoriasServicosFactory fabrica;
    return fabrica;
}

}  // namespace

bool IWmsConferenciaMercadoriasServicos::CancelarPedidoWms(std::int32_t) {
    throw core::EOperationError("O cancelamento da conferência no WMS não está disponível");
}

bool IWmsConferenciaMercadoriasServicos::ProcessarConferencias(std::int32_t) {
    throw core::EOperationError("O serviço de conferência de mercadorias do WMS não está disponível");
}

bool IWmsConferenciaMercadoriasServicos::BloquearPedidoWms(std::int32_t) {
    throw core::EOperationError("O serviço de conferência de mercadorias do WMS não está disponível");
}

bool IWmsConferenciaMercadoriasServicos::DesbloquearPedidoWms(std::int32_t) {
    throw core::EOperationError("O serviço de conferência de mercadorias do WMS não está disponível");
}

// The default drops the callback without an error, so setting it is harmless but brings no
// messages.
void IWmsConferenciaMercadoriasServicos::SetOnMensagem(std::function<void(const std::string&)>) {}

void RegistrarWmsConferenciaMercadoriasServicos(TWmsConferenciaMercadoriasServicosFactory fabrica) {
    // Replaces any earlier factory; an empty function makes the service unavailable again.
    FabricaWmsServicos() = std::move(fabrica);
}

std::shared_ptr<IWmsConferenciaMercadoriasServicos> CriarWmsConferenciaMercadoriasServicos(
    const std::shared_ptr<IConnectionSession>& sessao, const std::shared_ptr<core::IBundle>& configuracao) {
    // Calling an empty std::function would raise std::bad_function_call instead of this sentence.
    if (!FabricaWmsServicos())
        throw core::EOperationError("O serviço de conferência de mercadorias do WMS não está disponível");
    return FabricaWmsServicos()(sessao, configuracao);
}

}  // namespace brevanto
