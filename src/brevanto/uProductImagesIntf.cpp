/*
 * Keeps two process-wide slots, the picture provider factory and the photo server's record
 * functions, each filled by a registration and read through an accessor that raises while it is
 * empty.
 */
#include "uProductImagesIntf.h"

#include <utility>

#include "ov_api/uExceptions.h"

namespace brevanto {

namespace {

std::shared_ptr<IProductImagesProviderFactory>& FabricaProductImages() {
    static std::shared_ptr<IProductImagesProviderFactory> fabrica;
    return fabrica;
}

TServidorProdutosFotos& Servidor() {
    static TServidorProdutosFotos servidor;
    return servidor;
}

}  // namespace

void RegistrarServidorProdutosFotos(TServidorProdutosFotos servidor) { Servidor() = std::move(servidor); }

const TServidorProdutosFotos& ServidorProdutosFotos() {
    // Both functions must be set: a registration with only one of them counts as none, so callers
    // may call either without testing it.
    if (!Servidor().obterProductId || !Servidor().criarProduto)
        throw core::EOperationError("O serviço de fotos dos produtos não está disponível");
    return Servidor();
}

void RegistrarProductImagesProviderFactory(std::shared_ptr<IProductImagesProviderFactory> fabrica) {
    FabricaProductImages() = std::move(fabrica);
}

IProductImagesProviderFactory& ProductImagesProviderFactory() {
    if (!FabricaProductImages()) throw core::EOperationError("O serviço de fotos dos produtos não está disponível");
    return *FabricaProductImages();
}

}  // namespace brevanto
