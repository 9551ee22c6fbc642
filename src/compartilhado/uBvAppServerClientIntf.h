#pragma once
// The client of another store's application server as the stock-across-stores
// model sees it. The HTTP client itself lives in the clients layer, which
// registers its maker here at start-up; tests may register their own.
#include <functional>
#include <memory>
#include <string>

#include "rtl/Exceptions.h"
#include "rtl/Variant.h"

namespace core {
class IConfiguration;
}

namespace compartilhado {

// One store's answer about one product.
struct TEstoqueSimplificado {
    rtl::Variant precoVendaVarejoAP;  // null when the store gave none
    rtl::Variant dtUltAtlzPreco;
    rtl::Variant dtUltCompra;
    double disp = 0;
    double reser = 0;
    double bloq = 0;
};

// The store answered, but not the stock: no data, or a quantity that is not a
// number. Its message says what was missing, in words.
class ERespostaLojaInvalida : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "ERespostaLojaInvalida"; }
};

class IBvAppServerClient {
public:
    virtual ~IBvAppServerClient() = default;
    // One stock request for the product; raises on any failure (the record may
    // stay partly filled): ERespostaLojaInvalida when the store answered
    // without a stock figure.
    virtual void ConsultarEstoque(const std::string& codigoProduto, const std::string& tipo,
                                  TEstoqueSimplificado& estoque) = 0;
};

// Makes a client on the configuration ("server.end_point", "server.api_version",
// "webserver.auth.*", ...). Called on worker threads.
using TBvAppServerClientFactory =
    std::function<std::unique_ptr<IBvAppServerClient>(std::shared_ptr<core::IConfiguration> configuracao)>;

// Registers the maker (an empty one removes it).
void RegistrarBvAppServerClient(TBvAppServerClientFactory fabrica);
// A new client from the registered maker; without one raises
// core::EOperationError "O cliente do servidor das lojas não está disponível".
std::unique_ptr<IBvAppServerClient> CriarBvAppServerClient(std::shared_ptr<core::IConfiguration> configuracao);

}  // namespace compartilhado
