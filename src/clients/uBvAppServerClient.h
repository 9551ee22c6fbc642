#pragma once
// The HTTP client of another store's application server: one stock request
// per call, over verified TLS with basic authentication.
#include <memory>
#include <string>

#include "compartilhado/uBvAppServerClientIntf.h"

namespace core {
class IConfiguration;
}

namespace net {
class THttpClient;
}

namespace lojas {

class TBvAppServerClient final : public compartilhado::IBvAppServerClient {
public:
    // Keys read: "server.end_point", "server.api_version" ("v1"),
    // "webserver.auth.type" ("BASIC" turns basic authentication on),
    // "webserver.auth.username", "webserver.auth.password",
    // "webserver.request.read_timeout" and "webserver.request.connect_timeout"
    // (ms, 30000; a non-number gives the default), "webserver.ssl.ca_file"
    // (trusted authorities; empty: the system's).
    explicit TBvAppServerClient(std::shared_ptr<core::IConfiguration> configuracao);
    ~TBvAppServerClient() override;
    TBvAppServerClient(const TBvAppServerClient&) = delete;
    TBvAppServerClient& operator=(const TBvAppServerClient&) = delete;

    void ConsultarEstoque(const std::string& codigoProduto, const std::string& tipo,
                          compartilhado::TEstoqueSimplificado& estoque) override;

    // The address asked for the product: the end point less one trailing
    // "/", then the stock path with the code (in upper case) and the type
    // percent-encoded.
    static std::string Endereco(const std::string& endPoint, const std::string& apiVersion,
                                const std::string& codigoProduto, const std::string& tipo);

private:
    std::shared_ptr<core::IConfiguration> configuracao_;
    std::unique_ptr<net::THttpClient> http_;
    std::string apiVersion_;
};

// Registers TBvAppServerClient as the stores' client and the stock-across-stores
// model as the screens' model.
void RegistrarServicosEstoqueLojas();

}  // namespace lojas
