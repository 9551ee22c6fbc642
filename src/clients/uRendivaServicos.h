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
// Surroundings come in TAmbienteRendiva, each asked when an operation needs
// it: the company parameters (end point, key, integration switch) with the
// station's time-outs for the platform, the current company (CNPJ and code)
// and the station number. Its Padrao reads the program's own objects (Config,
// Empresas, the station settings "Rendiva.TempoConexaoMs", default 10000, and
// "Rendiva.TempoRequisicaoMs", default 30000, in bv_config.ini); the history
// lines name the logged user.
//
// User-interface thread only; the request is synchronous.
#include <cstdint>
#include <functional>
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

struct TParametrosRendiva {
    std::string endPoint;
    std::string apiKey;
    // The company hands deliveries to the platform.
    bool integracao = false;
    int tempoConexaoMs = 10000;
    int tempoRequisicaoMs = 30000;
};

struct TAmbienteRendiva {
    // The parameters as they stand now; may raise (Padrao: core::EOperationError
    // "Os parâmetros da empresa não foram carregados" without the company
    // parameters). Unset: that same error.
    std::function<TParametrosRendiva()> Parametros;
    // The current company's CNPJ and code (unset: "").
    std::function<std::string()> CnpjEmpresa;
    std::function<std::string()> EmpresaAtual;
    // The station number written as the delivery's cash register (unset: 0).
    std::function<std::int32_t()> EstacaoLocal;

    // The program's own: Config, Empresas and the station settings.
    static TAmbienteRendiva Padrao();
};

class TRendivaServicos final : public brevanto::IRendivaServicos {
public:
    // Keeps the session and the surroundings; nothing else happens.
    TRendivaServicos(std::shared_ptr<brevanto::IConnectionSession> sessao, TAmbienteRendiva ambiente);
    ~TRendivaServicos() override;

    void SetOnMensagem(TMensagemEvent handler) override { onMensagem_ = std::move(handler); }
    bool EnviarEntrega(std::int32_t pedidoId, std::int64_t& transacaoId) override;
    bool CancelarEntrega(std::int32_t pedidoId, std::int64_t& transacaoCancId) override;

    // The platform's number of an order: the type's prefix ("DAV", "PV",
    // "DAVOS", "DAVORC", none for other types) and the number in ten digits.
    static std::string NumeroPedidoPlataforma(const std::string& prefixo, std::int32_t numero);
    // The client's settings: end point, key and time-outs of the parameters.
    static std::shared_ptr<core::IConfiguration> ConfiguracaoCliente(const TParametrosRendiva& parametros);

private:
    void DoMensagem(const std::string& texto);
    // The digest of what a delivery hands over: the request, the order's live
    // items and its value; and the one recorded when the platform last took it.
    std::string ConteudoEntrega(std::int32_t pedidoId, const std::string& requisicao);
    std::string EntregaRegistrada(std::int32_t pedidoId);
    TParametrosRendiva Parametros() const;
    std::string CnpjEmpresa() const;

    std::shared_ptr<brevanto::IConnectionSession> sessao_;
    TAmbienteRendiva ambiente_;
    TMensagemEvent onMensagem_;
};

// Registers TRendivaServicos, on TAmbienteRendiva::Padrao(), as the maker of
// brevanto::CriarRendivaServicos.
void RegistrarRendivaServicosPadrao();

}  // namespace rendiva
