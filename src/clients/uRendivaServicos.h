#pragma once
// TRendivaServicos hands an order's home delivery to the delivery platform
// (EnviarEntrega) and withdraws it (CancelarEntrega). It reads the order, its
// delivery address (enderecos) and its customer, posts the request through
// TRendivaClient and records the outcome: the platform's transaction ids on the
// order, the local delivery row in ENTREGAS and a line of the order history.
//
// Each operation is one unit of work on the session the service is given (the
// callers pass the connection's default session, so whatever else is pending
// there is committed or rolled back with it): committed retaining at its end,
// rolled back retaining when it fails after the order was read. Nothing is
// written locally unless the platform's reply was read: a time-out or a
// connection closed after the request left rolls everything back and raises
// with the network layer's message; the request is never sent twice.
//
// Surroundings read from the process-wide objects: the company parameters
// (Config: end point, key, integration switch), the current company (Empresas:
// CNPJ and code), the logged user, the station number and the station's
// time-outs for the platform ("Rendiva.TempoConexaoMs", default 10000, and
// "Rendiva.TempoRequisicaoMs", default 30000, in bv_config.ini).
//
// User-interface thread only; the request is synchronous.
#include <cstdint>
#include <memory>
#include <string>

#include "brevanto/uRendivaServicosIntf.h"

namespace core {
class IConfiguration;
}
namespace brevanto {
class IConnectionSession;
}

namespace rendiva {

class TRendivaServicos final : public brevanto::IRendivaServicos {
public:
    // Keeps the session; nothing else happens.
    explicit TRendivaServicos(std::shared_ptr<brevanto::IConnectionSession> sessao);
    ~TRendivaServicos() override;

    void SetOnMensagem(TMensagemEvent handler) override { onMensagem_ = std::move(handler); }
    bool EnviarEntrega(std::int32_t pedidoId, std::int32_t& transacaoId) override;
    bool CancelarEntrega(std::int32_t pedidoId, std::int32_t& transacaoCancId) override;

    // The platform's number of an order: the type's prefix ("DAV", "PV",
    // "DAVOS", "DAVORC", none for other types) and the number in ten digits.
    static std::string NumeroPedidoPlataforma(const std::string& prefixo, std::int32_t numero);
    // The client's settings: end point and key of the company parameters and
    // the station's time-outs.
    static std::shared_ptr<core::IConfiguration> ConfiguracaoCliente();

private:
    void DoMensagem(const std::string& texto);

    std::shared_ptr<brevanto::IConnectionSession> sessao_;
    TMensagemEvent onMensagem_;
};

// Registers TRendivaServicos as the maker of brevanto::CriarRendivaServicos.
void RegistrarRendivaServicosPadrao();

}  // namespace rendiva
