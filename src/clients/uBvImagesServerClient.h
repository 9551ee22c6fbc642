#pragma once
// The photo server's products and pictures, over the WMS client, and the
// factory that hands out the photo services (cache and server client).
#include <memory>
#include <string>
#include <vector>

#include "ov_api/uExceptions.h"
#include "uProductImageCacheProvider.h"

namespace wms {
class IWmsClient;
struct TWmsProduct;
}  // namespace wms

namespace produtoimagens {

struct TGetProductResponse {
    std::string id, sku, name, partNumber, gtin14;
};
struct TCreateProductRequest {
    std::string sku, name, partNumber, gtin14;
};
struct TUpdateProductRequest {
    std::string sku, name, partNumber, gtin14;
};

// The server has no such product.
class ENotFoundException : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "ENotFoundException"; }
};

class TBvImagesServerClient {
public:
    // A WMS client on "server.end_point" and "server.api_key"; its validation errors propagate.
    TBvImagesServerClient(const std::string& endPoint, const std::string& apiKey);
    ~TBvImagesServerClient();
    TBvImagesServerClient(const TBvImagesServerClient&) = delete;
    TBvImagesServerClient& operator=(const TBvImagesServerClient&) = delete;

    // The picture object (the answer's "data") as JSON text.
    std::string GetProductImage(const std::string& produto, int numero, int width, const std::string& format,
                                bool thumbnail);
    // Lookups; a product the server lacks raises ENotFoundException "Produto não encontrado".
    TGetProductResponse GetProductBySku(const std::string& sku);
    TGetProductResponse GetProductByPartNumber(const std::string& partNumber);
    TGetProductResponse GetProductByGtin14(const std::string& gtin14);
    std::string CreateProduct(const TCreateProductRequest& request);
    void UpdateProduct(const std::string& id, const TUpdateProductRequest& request);
    bool DeleteProduct(const std::string& id);
    void UploadProductImage(const std::string& produto, const std::string& arquivo, int numero);
    void UploadProductImages(const std::string& produto, const std::vector<std::string>& arquivos);
    bool DeleteProductImage(const std::string& produto, int numero);
    bool DeleteProductImages(const std::string& produto);
    void RenameProductImage(const std::string& produto, int de, int para);

private:
    std::unique_ptr<wms::IWmsClient> wms_;
};

}  // namespace produtoimagens

namespace brevanto {

// The photo services on one WMS address and key.
class IProductImagesServicesFactory {
public:
    virtual ~IProductImagesServicesFactory() = default;
    virtual std::unique_ptr<produtoimagens::TImageCacheProvider> GetCacheProvider() = 0;
    virtual std::unique_ptr<produtoimagens::TBvImagesServerClient> GetServerClient() = 0;
};

}  // namespace brevanto

namespace produtoimagens {

class TProductImagesServicesFactory final : public brevanto::IProductImagesServicesFactory {
public:
    // The server at the address with the key; the pictures cached under pastaCache.
    TProductImagesServicesFactory(std::string endPoint, std::string apiKey, std::string pastaCache);
    std::unique_ptr<TImageCacheProvider> GetCacheProvider() override;
    std::unique_ptr<TBvImagesServerClient> GetServerClient() override;

private:
    std::string endPoint_, apiKey_, pastaCache_;
};

}  // namespace produtoimagens
