#pragma once
// The delivery-platform service as the order windows and lists see it. The
// service itself (the client of the delivery platform) lives in a later layer,
// which registers its maker here at start-up; a caller makes a fresh service
// for each operation through CriarRendivaServicos and releases it afterwards.
// Tests register a fake or the real maker.
//
// Both operations are one unit of work on the session the service is made on:
// the service commits (retaining) at the end or rolls back (retaining) on an
// error. User-interface thread only; the request to the platform is
// synchronous.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace brevanto {

class IConnectionSession;

class IRendivaServicos {
public:
    using TMensagemEvent = std::function<void(const std::string& mensagem)>;

    virtual ~IRendivaServicos() = default;
    // Sets the handler of the progress messages ("Enviando a entrega..." and
    // the later steps); an empty one silences them.
    virtual void SetOnMensagem(TMensagemEvent handler) = 0;
    // Sends the order's delivery (address and customer) to the platform; true
    // when the platform accepted it, with its transaction number in
    // transacaoId. Raises when the order has no delivery data or the platform
    // fails or answers nothing.
    virtual bool EnviarEntrega(std::int32_t pedidoId, std::int64_t& transacaoId) = 0;
    // Cancels the order's delivery: the local delivery row goes to "C" and,
    // with the integration on, the platform is asked; true when the platform
    // confirmed, with its cancellation number in transacaoCancId (-1 when
    // there is none).
    virtual bool CancelarEntrega(std::int32_t pedidoId, std::int64_t& transacaoCancId) = 0;
};

using TRendivaServicosFactory =
    std::function<std::shared_ptr<IRendivaServicos>(const std::shared_ptr<IConnectionSession>& sessao)>;

// Registers the maker (an empty one removes it). Called on the user-interface
// thread before the service is first used.
void RegistrarRendivaServicos(TRendivaServicosFactory fabrica);

// A new service on the session from the registered maker; without one raises
// core::EOperationError "O serviço de entregas da plataforma Rendiva não está disponível".
std::shared_ptr<IRendivaServicos> CriarRendivaServicos(const std::shared_ptr<IConnectionSession>& sessao);

}  // namespace brevanto
