#pragma once
// The WMS client over HTTP(S) and the mapping between its records and JSON.
//
// Addresses: the base address ("server.end_point" less one trailing "/"),
// "/", the path and "?" with the query (";" between pairs sent as "&"; an
// empty query still leaves the "?"). Path parts and query values taken from
// data (ids, sku, order numbers) are percent-encoded.
//
// Every request carries "x-api-key" (never logged) and the user agent below;
// JSON requests carry "Content-Type: application/json". TLS peers are always
// verified (TLS 1.2 at least) against the system's authorities or the file of
// "webserver.ssl.ca_file"; version or mode keys asking for less are logged
// once as ignored; an http address is refused (net::EInsecureAddress, naming
// the setting): the key never goes in the clear. Connect time-out 3 s; read
// time-out and limit of the whole request "server.read_timeout"
// (milliseconds, default 30000).
//
// The client writes its requests to "wms.log" in the program's folder (created
// owner-only), at the level of "logger.conf"; the addresses at DEBUG, the
// bodies (customer and seller names) only at ALL.
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "ov_api/uBundle.h"
#include "uWmsClientIntf.h"

namespace core {
class ILogger;
}
namespace net {
class THttpClient;
}

namespace wms {

// The user agent the WMS server expects.
inline constexpr const char* kWmsUserAgent = "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0";

// Record <-> JSON, members in the server's order. Reading: an absent text is
// "", a date is UtcToLocal(WmsTextToDateTime(text), zone of the mapper); a
// value of the wrong shape raises net::EJSONParseError.
class TMapper {
public:
    using Json = nlohmann::ordered_json;
    // The dates read are moved to this zone (a tzdata name; empty: the
    // machine's). An unknown name raises core::EArgumentoInvalido
    // "Fuso horário desconhecido: <name>".
    explicit TMapper(std::string zona);

    static Json LoginRequestToJson(const TWmsLoginRequest& r);
    static TWmsLoginResponse JsonToLoginResponse(const Json& j);
    static Json CreateProductRequestToJson(const TWmsCreateProductRequest& r);
    static Json UpdateProductRequestToJson(const TWmsUpdateProductRequest& r);
    TWmsProduct JsonToProduct(const Json& j) const;
    static Json CreateOrderRequestToJson(const TWmsCreateOrderRequest& r);
    static Json UpdateOrderRequestToJson(const TWmsUpdateOrderRequest& r);
    TWmsOrder JsonToOrder(const Json& j) const;
    static Json CreateOrderCheckingRequestToJson(const TWmsCreateOrderCheckingRequest& r);
    static TWmsCreateOrderCheckingResponse JsonToCreateOrderCheckingResponse(const Json& j);
    TWmsOrderChecking JsonToOrderChecking(const Json& j) const;

private:
    std::string zona_;
};

// Percent-encoding of a part of an address: every byte outside
// A-Z a-z 0-9 "-" "." "_" "~" becomes %XX.
std::string CodificarUrl(std::string_view texto);

class TWmsClient final : public IWmsClient {
public:
    // Copies the configuration. A missing "server.end_point" raises
    // core::EValidationError "Informe um endereço web válido nas configurações
    // do sistema e tente novamente"; a missing "server.api_key"
    // core::EValidationError "O token de acesso (api_key), não foi informado.
    // Verifique e tente novamente". Empty values pass (and fail at the first request).
    // The server's UTC times are read in the zone given (a tzdata name; empty:
    // the machine's); an unknown name raises core::EArgumentoInvalido.
    TWmsClient(const std::shared_ptr<core::IBundle>& configuracao, std::string zona);
    ~TWmsClient() override;

    TWmsLoginResponse Login(const TWmsLoginRequest& request) override;
    TWmsCreateProductResponse CreateProduct(const TWmsCreateProductRequest& request) override;
    void UpdateProduct(const std::string& id, const TWmsUpdateProductRequest& request) override;
    bool DeleteProduct(const std::string& id) override;
    TWmsProduct GetProduct(const std::string& id) override;
    TWmsProducts GetProducts() override;
    TWmsProduct GetProductBySku(const std::string& sku) override;
    TWmsProduct GetProductByPartNumber(const std::string& partNumber) override;
    TWmsProduct GetProductByGtin14(const std::string& gtin14) override;
    std::string GetProductImage(const std::string& id, int imageNumber, const std::string& format, int width,
                                bool thumbnail) override;
    std::string CreateOrder(const TWmsCreateOrderRequest& request) override;
    void DeleteOrder(const std::string& id) override;
    TWmsGetOrdersResponse GetOrders() override;
    TWmsOrder GetOrder(const std::string& id) override;
    TWmsOrder GetOrderByNumber(const std::string& orderNumber) override;
    bool UpdateOrder(const std::string& id, const TWmsUpdateOrderRequest& request) override;
    bool UpdateOrderByNumber(const std::string& orderNumber, const TWmsUpdateOrderRequest& request) override;
    void LockOrder(const std::string& id) override;
    void LockOrderByNumber(const std::string& orderNumber) override;
    void UnlockOrder(const std::string& id) override;
    void UnlockOrderByNumber(const std::string& orderNumber) override;
    void CancelOrder(const std::string& id) override;
    void CancelOrderByNumber(const std::string& orderNumber) override;
    TWmsCreateOrderCheckingResponse CreateOrderChecking(const TWmsCreateOrderCheckingRequest& request) override;
    void RemoveOrder(const std::string& id) override;
    TWmsGetOrdersCheckingsResponse GetOrderCheckings(const std::string& query) override;
    TWmsOrderChecking GetOrderChecking(const std::string& id) override;
    void StartOrderChecking(const std::string& id) override;
    void CancelOrderChecking(const std::string& id) override;
    void RestartOrderChecking(const std::string& id) override;
    void RestartOrderCheckingItem(const std::string& id, const std::string& itemId) override;
    void CheckOrderCheckingItem(const std::string& id, const std::string& itemId, double checkedQuantity) override;
    void FinishOrderChecking(const std::string& id) override;
    void UploadProductImages(const std::string& id, const std::vector<std::string>& fileNames) override;
    void UploadProductImage(const std::string& id, const std::string& fileName, int imageNumber) override;
    bool DeleteProductImage(const std::string& id, int imageNumber) override;
    bool DeleteProductImages(const std::string& id) override;
    void RenameProductImage(const std::string& id, int fromNumber, int toNumber) override;

    // The full address of a path and query (see the header's comment).
    std::string Endereco(const std::string& caminho, const std::string& consulta = {}) const;

    // Called before each request goes to the server (a status line saying the
    // program now waits for the WMS); none by default.
    void SetAoRequisitar(std::function<void()> evento) { aoRequisitar_ = std::move(evento); }

private:
    enum class TRemetente { Post, Get, Delete, Patch, Multipart };
    std::string Enviar(TRemetente remetente, const std::string& url, const std::string& corpo,
                       const std::string& tipoConteudo = {});
    std::string Post(const std::string& caminho, const std::string& consulta, const std::string& corpo);
    std::string Get(const std::string& caminho, const std::string& consulta = {});
    bool Delete(const std::string& caminho);
    std::string Patch(const std::string& caminho, const std::string& corpo);
    TWmsProduct PrimeiroProduto(const std::string& consulta);
    void EnviarImagem(const std::string& id, const std::string& fileName, int imageNumber);

    std::shared_ptr<core::IConfiguration> configuracao_;
    TMapper mapper_;
    std::string base_;
    std::string apiKey_;
    std::shared_ptr<core::ILogger> logger_;
    std::unique_ptr<net::THttpClient> http_;
    std::function<void()> aoRequisitar_;
};

// The file the WMS clients log to: "wms.log" in the program's folder.
std::string ArquivoLogWms();

}  // namespace wms
