#include "uProductImagesIntf.h"

#include <utility>

#include "ov_api/uExceptions.h"

namespace brevanto {

namespace {

std::shared_ptr<IProductImagesProviderFactory>& Fabrica() {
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
    if (!Servidor().obterProductId || !Servidor().criarProduto)
        throw core::EOperationError("O serviço de fotos dos produtos não está disponível");
    return Servidor();
}

void RegistrarProductImagesProviderFactory(std::shared_ptr<IProductImagesProviderFactory> fabrica) {
    Fabrica() = std::move(fabrica);
}

IProductImagesProviderFactory& ProductImagesProviderFactory() {
    if (!Fabrica()) throw core::EOperationError("O serviço de fotos dos produtos não está disponível");
    return *Fabrica();
}

}  // namespace brevanto
