#pragma once
// The records exchanged with the WMS server (warehouse management, which also
// keeps the product photos) and the interface of its client.
//
// Texts are UTF-8; a date-time is the program's TDateTime (local time once
// read: the client converts the server's UTC times). A nullable member is an
// std::optional that is empty for the server's null or an absent member.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ov_api/uExceptions.h"
#include "rtl/DateTime.h"

namespace wms {

// The WMS refused the operation in the state it is in (HTTP 422 on a POST).
class EInvalidOperation : public core::EOperacaoInvalida {
public:
    using EOperacaoInvalida::EOperacaoInvalida;
    const char* ClassName() const noexcept override { return "EInvalidOperation"; }
};
// The WMS refused an argument of the request (HTTP 400 on a POST).
class EInvalidArgument : public core::EArgumentoInvalido {
public:
    using EArgumentoInvalido::EArgumentoInvalido;
    const char* ClassName() const noexcept override { return "EInvalidArgument"; }
};

// A failing answer raised as a plain error; it keeps the HTTP status.
class EWmsHttpError : public rtl::Exception {
public:
    EWmsHttpError(const std::string& message, int statusCode) : rtl::Exception(message), statusCode_(statusCode) {}
    int StatusCode() const noexcept { return statusCode_; }

private:
    int statusCode_;
};

struct TWmsLoginRequest {
    std::string login;
    std::string password;
};

struct TWmsLoginResponse {
    std::string refreshToken;
    std::string token;
};

struct TWmsProduct {
    std::string id;
    rtl::TDateTime createdAt = 0;
    rtl::TDateTime updatedAt = 0;
    std::string sku;
    std::string name;
    std::string partNumber;
    std::string gtin14;
};
using TWmsProducts = std::vector<TWmsProduct>;

struct TWmsCreateProductRequest {
    std::string sku;
    std::string name;
    std::string partNumber;
    std::string gtin14;
};

using TWmsCreateProductResponse = TWmsProduct;

// Each member is written only when set (a set empty text is written too).
struct TWmsUpdateProductRequest {
    std::optional<std::string> sku;
    std::optional<std::string> name;
    std::optional<std::string> partNumber;
    std::optional<std::string> gtin14;
};

struct TWmsOrder {
    std::string id;
    std::string orderNumber;
    rtl::TDateTime orderDate = 0;
    rtl::TDateTime createdAt = 0;
    rtl::TDateTime updatedAt = 0;
    std::string customerExternalId;
    std::string customerName;
    std::string sellerName;
    std::string deliveryType;
};
using TWmsGetOrdersResponse = std::vector<TWmsOrder>;

struct TWmsCreateOrderItem {
    std::int32_t itemNumber = 0;
    std::string productSku;
    double quantity = 0;
    std::string stockUnit;
};
using TWmsCreateOrderItems = std::vector<TWmsCreateOrderItem>;

struct TWmsCreateOrderRequest {
    std::string orderNumber;
    rtl::TDateTime orderDate = 0;
    std::string customerExternalId;
    std::string customerName;
    std::string sellerName;
    std::string deliveryType;  // "IN_STORE_PICKUP", "SCHEDULED_PICKUP", "SHIPPING_CARRIER", "DELIVERY"
    TWmsCreateOrderItems items;
};

struct TWmsUpdateOrderItem {
    std::string operation;  // "add", "update", "delete"
    std::int32_t itemNumber = 0;
    std::string productSku;
    double quantity = 0;
    std::string stockUnit;
};
using TWmsUpdateOrderItems = std::vector<TWmsUpdateOrderItem>;

struct TWmsUpdateOrderRequest {
    std::string customerExternalId;
    std::string customerName;
    std::string sellerName;
    std::string deliveryType;
    TWmsUpdateOrderItems items;
};

struct TWmsOrderCheckingItem_ {
    std::int32_t orderItemNumber = 0;
    std::string productSku;
    double quantity = 0;
    std::string stockUnit;
    std::string notes;
};
using TWmsOrderCheckingItems_ = std::vector<TWmsOrderCheckingItem_>;

struct TWmsCreateOrderCheckingRequest {
    std::string orderNumber;
    std::string orderCheckingType;  // "INBOUND"
    TWmsOrderCheckingItems_ items;
};

struct TWmsCreateOrderCheckingResponse {
    std::string id;
};

struct TWmsOrderCheckingItem {
    std::string id;
    double quantity = 0;
    std::string stockUnit;
    double checkedQuantity = 0;
    std::string notes;
    TWmsProduct product;
};
using TWmsOrderCheckingItems = std::vector<TWmsOrderCheckingItem>;

struct TWmsOrderChecking {
    std::string id;
    rtl::TDateTime createdAt = 0;
    rtl::TDateTime updatedAt = 0;
    std::string orderCheckingType;
    std::string status;  // "FINISHED" once checked
    std::optional<rtl::TDateTime> startedAt;
    std::optional<std::string> startedBy;
    std::optional<rtl::TDateTime> canceledAt;
    std::optional<std::string> canceledBy;
    std::optional<std::string> cancelationReason;
    std::optional<rtl::TDateTime> finishedAt;
    TWmsOrderCheckingItems items;
    TWmsOrder order;
};
using TWmsGetOrdersCheckingsResponse = std::vector<TWmsOrderChecking>;

// The client of the WMS server: one HTTP request per operation, authorised by
// the "x-api-key" header alone. One thread at a time.
//
// Errors: the server cannot be reached (or stays silent past the read
// time-out) -> rtl::Exception "O servidor WMS (Fotos, Separação e
// Conferência) está fora do ar"; a failing status -> the server's "message"
// (and "detail"): on POST 422 EInvalidOperation, 400 EInvalidArgument, 401 and
// 403 core::ESecurityError, 404 core::ERecNotFoundError, otherwise (and for
// every other method) a plain error, EWmsHttpError, holding the status. An answer whose JSON is not
// what it should be raises net::EJSONParseError; a bad date text the
// run-time's conversion error.
class IWmsClient {
public:
    virtual ~IWmsClient() = default;
    virtual TWmsLoginResponse Login(const TWmsLoginRequest& request) = 0;
    virtual TWmsCreateProductResponse CreateProduct(const TWmsCreateProductRequest& request) = 0;
    virtual void UpdateProduct(const std::string& id, const TWmsUpdateProductRequest& request) = 0;
    virtual bool DeleteProduct(const std::string& id) = 0;
    virtual TWmsProduct GetProduct(const std::string& id) = 0;
    virtual TWmsProducts GetProducts() = 0;
    // The first product of the answer; none raises core::ERecNotFoundError "Produto não encontrado".
    virtual TWmsProduct GetProductBySku(const std::string& sku) = 0;
    virtual TWmsProduct GetProductByPartNumber(const std::string& partNumber) = 0;
    virtual TWmsProduct GetProductByGtin14(const std::string& gtin14) = 0;
    // The answer's "data" member as JSON text.
    virtual std::string GetProductImage(const std::string& id, int imageNumber, const std::string& format, int width,
                                        bool thumbnail) = 0;
    // The new order's id.
    virtual std::string CreateOrder(const TWmsCreateOrderRequest& request) = 0;
    virtual void DeleteOrder(const std::string& id) = 0;
    virtual TWmsGetOrdersResponse GetOrders() = 0;
    virtual TWmsOrder GetOrder(const std::string& id) = 0;
    virtual TWmsOrder GetOrderByNumber(const std::string& orderNumber) = 0;
    virtual bool UpdateOrder(const std::string& id, const TWmsUpdateOrderRequest& request) = 0;
    virtual bool UpdateOrderByNumber(const std::string& orderNumber, const TWmsUpdateOrderRequest& request) = 0;
    virtual void LockOrder(const std::string& id) = 0;
    virtual void LockOrderByNumber(const std::string& orderNumber) = 0;
    virtual void UnlockOrder(const std::string& id) = 0;
    virtual void UnlockOrderByNumber(const std::string& orderNumber) = 0;
    virtual void CancelOrder(const std::string& id) = 0;
    virtual void CancelOrderByNumber(const std::string& orderNumber) = 0;
    virtual TWmsCreateOrderCheckingResponse CreateOrderChecking(const TWmsCreateOrderCheckingRequest& request) = 0;
    virtual void RemoveOrder(const std::string& id) = 0;
    // The query is "name=value" pairs joined by "&" or ";".
    virtual TWmsGetOrdersCheckingsResponse GetOrderCheckings(const std::string& query) = 0;
    virtual TWmsOrderChecking GetOrderChecking(const std::string& id) = 0;
    virtual void StartOrderChecking(const std::string& id) = 0;
    virtual void CancelOrderChecking(const std::string& id) = 0;
    virtual void RestartOrderChecking(const std::string& id) = 0;
    virtual void RestartOrderCheckingItem(const std::string& id, const std::string& itemId) = 0;
    virtual void CheckOrderCheckingItem(const std::string& id, const std::string& itemId, double checkedQuantity) = 0;
    virtual void FinishOrderChecking(const std::string& id) = 0;
    // The first seven names, numbered 1 to 7 by position; missing files are skipped.
    virtual void UploadProductImages(const std::string& id, const std::vector<std::string>& fileNames) = 0;
    virtual void UploadProductImage(const std::string& id, const std::string& fileName, int imageNumber) = 0;
    virtual bool DeleteProductImage(const std::string& id, int imageNumber) = 0;
    virtual bool DeleteProductImages(const std::string& id) = 0;
    virtual void RenameProductImage(const std::string& id, int fromNumber, int toNumber) = 0;
};

}  // namespace wms
