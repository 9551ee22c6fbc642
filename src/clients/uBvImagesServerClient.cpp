/*
 * Presents the photo server through this program's own request and answer types while a WMS client
 * does the work. Each TBvImagesServerClient builds its own WMS client from an address and a key,
 * and every later call is forwarded to it. The three lookups go through Procurar, which converts
 * the product and renames the not-found error; other errors pass through unchanged. The factory
 * keeps the address, key and cache folder and builds a new object, owned by the caller, on each
 * request.
 */
#include "uBvImagesServerClient.h"

#include <utility>

#include "ov_api/uBundle.h"
#include "uWmsClientImpl.h"

namespace produtoimagens {

namespace {

// The braces fill TGetProductResponse by position, so this order must follow its declaration: id,
// sku, name, partNumber, gtin14.
TGetProductResponse DeWms(const wms::TWmsProduct& p) { return {p.id, p.sku, p.name, p.partNumber, p.gtin14}; }

template <class F>
TGetProductResponse Procurar(F&& f) {
    try {
        return DeWms(f());
    } catch (const core::ERecNotFoundError& e) {
        // Callers then need to know only this module's exception; of the original error just the
        // message survives.
        throw ENotFoundException(e.what());
    }
}

}  // namespace

TBvImagesServerClient::TBvImagesServerClient(const std::string& endPoint, const std::string& apiKey) {
    auto c = core::TConfiguration::Create();
    c->SetString("server.end_point", endPoint);
    c->SetString("server.api_key", apiKey);
    wms_ = std::make_unique<wms::TWmsClient>(c, std::string());
}

// Defined here and not in the header, where IWmsClient is only declared: unique_ptr needs the
// complete type to delete it.
TBvImagesServerClient::~TBvImagesServerClient() = default;

std::string TBvImagesServerClient::GetProductImage(const std::string& produto, int numero, int width,
                                                   const std::string& format, bool thumbnail) {
    // The WMS call takes the format before the width, the reverse of this method's order.
    return wms_->GetProductImage(produto, numero, format, width, thumbnail);
}

TGetProductResponse TBvImagesServerClient::GetProductBySku(const std::string& sku) {
    return Procurar([&] { return wms_->GetProductBySku(sku); });
}
TGetProductResponse TBvImagesServerClient::GetProductByPartNumber(const std::string& partNumber) {
    return Procurar([&] { return wms_->GetProductByPartNumber(partNumber); });
}
TGetProductResponse TBvImagesServerClient::GetProductByGtin14(const std::string& gtin14) {
    return Procurar([&] { return wms_->GetProductByGtin14(gtin14); });
}

std::string TBvImagesServerClient::CreateProduct(const TCreateProductRequest& r) {
    return wms_->CreateProduct({r.sku, r.name, r.partNumber, r.gtin14}).id;
}

void TBvImagesServerClient::UpdateProduct(const std::string& id, const TUpdateProductRequest& r) {
    // All four fields are assigned, empty ones included: TUpdateProductRequest has no way to mark
    // a field as unchanged.
    wms::TWmsUpdateProductRequest w;
    w.sku = r.sku;
    w.name = r.name;
    w.partNumber = r.partNumber;
    w.gtin14 = r.gtin14;
    wms_->UpdateProduct(id, w);
}

bool TBvImagesServerClient::DeleteProduct(const std::string& id) { return wms_->DeleteProduct(id); }
void TBvImagesServerClient::UploadProductImage(const std::string& produto, const std::string& arquivo, int numero) {
    wms_->UploadProductImage(produto, arquivo, numero);
}
void TBvImagesServerClient::UploadProductImages(const std::string& produto, const std::vector<std::string>& arquivos) {
    wms_->UploadProductImages(produto, arquivos);
}
bool TBvImagesServerClient::DeleteProductImage(const std::string& produto, int numero) {
    return wms_->DeleteProductImage(produto, numero);
}
bool TBvImagesServerClient::DeleteProductImages(const std::string& produto) {
    return wms_->DeleteProductImages(produto);
}
void TBvImagesServerClient::RenameProductImage(const std::string& produto, int de, int para) {
    wms_->RenameProductImage(produto, de, para);
}

TProductImagesServicesFactory::TProductImagesServicesFactory(std::string endPoint, std::string apiKey,
                                                             std::string pastaCache)
    : endPoint_(std::move(endPoint)), apiKey_(std::move(apiKey)), pastaCache_(std::move(pastaCache)) {}

std::unique_ptr<TImageCacheProvider> TProductImagesServicesFactory::GetCacheProvider() {
    return std::make_unique<TImageCacheProvider>(pastaCache_);
}

std::unique_ptr<TBvImagesServerClient> TProductImagesServicesFactory::GetServerClient() {
    // The client is built here and not in the factory's constructor, so a validation error in the
    // address or key shows up at this call.
    return std::make_unique<TBvImagesServerClient>(endPoint_, apiKey_);
}

}  // namespace produtoimagens
