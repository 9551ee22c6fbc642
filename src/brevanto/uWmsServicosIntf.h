#pragma once
// The WMS goods-checking service as the business objects see it. The service
// itself (the client of the warehouse-management server) lives in a later
// layer, which registers its maker here at start-up; the business objects make
// a fresh service for each use through CriarWmsConferenciaMercadoriasServicos.
// Tests register a fake.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace core {
class IBundle;
}

namespace brevanto {

class IConnectionSession;

class IWmsConferenciaMercadoriasServicos {
public:
    virtual ~IWmsConferenciaMercadoriasServicos() = default;
    // Asks the WMS for the inbound goods checking with this link id. When the
    // WMS reports it finished, every order line with that link id gets status
    // "C" and its picking-queue row status_wms "C" (committed in the service's
    // session) and the answer is true; otherwise false with nothing changed.
    // An empty link id raises core::EValidationError
    // "Erro: O id de vinculação do item com o servidor wms não foi informado".
    virtual bool VerificarConferenciaEntrada(const std::string& conferenciaId) = 0;
    // The WMS id of the product with this code, created on the WMS when missing.
    virtual void ObterOuCriarProduto(const std::string& codigo, const std::string& descricao, std::string& productId,
                                     const std::string& codBarras, const std::string& referencia) = 0;
    virtual void AtualizarProduto(const std::string& productId, const std::string& codigo, const std::string& codBarras,
                                  const std::string& referencia, const std::string& descricao) = 0;
    // Cancels the order's goods checking on the WMS (after the order was
    // cancelled or reversed here). A service that cannot raises
    // core::EOperationError "O cancelamento da conferência no WMS não está disponível".
    virtual bool CancelarPedidoWms(std::int32_t pedidoId);
    // What the order window asks of the service. Sends the order's pending
    // picking-queue rows to the WMS; true when something was sent.
    virtual bool ProcessarConferencias(std::int32_t pedidoId);
    // Locks and unlocks the order's goods checking on the WMS; true when done.
    virtual bool BloquearPedidoWms(std::int32_t pedidoId);
    virtual bool DesbloquearPedidoWms(std::int32_t pedidoId);
    // The procedure that receives the service's progress texts (none: dropped).
    virtual void SetOnMensagem(std::function<void(const std::string& mensagem)> evento);
    // A service that cannot do the first three raises core::EOperationError
    // "O serviço de conferência de mercadorias do WMS não está disponível".
};

// Makes the service on a session (may be null: product operations only) and a
// configuration bundle holding "server.end_point" and "server.api_key".
using TWmsConferenciaMercadoriasServicosFactory = std::function<std::shared_ptr<IWmsConferenciaMercadoriasServicos>(
    const std::shared_ptr<IConnectionSession>& sessao, const std::shared_ptr<core::IBundle>& configuracao)>;

// Registers the maker (an empty one removes it). Called on the user-interface
// thread before the service is first used.
void RegistrarWmsConferenciaMercadoriasServicos(TWmsConferenciaMercadoriasServicosFactory fabrica);

// A new service from the registered maker; without one raises
// core::EOperationError "O serviço de conferência de mercadorias do WMS não está disponível".
std::shared_ptr<IWmsConferenciaMercadoriasServicos> CriarWmsConferenciaMercadoriasServicos(
    const std::shared_ptr<IConnectionSession>& sessao, const std::shared_ptr<core::IBundle>& configuracao);

}  // namespace brevanto
