#pragma once
// The product photos as the screens see them. The providers (they read the
// local image cache and, when allowed, the photo server, each fetch on a task
// of its own) live in a later layer, which registers its factories here at
// start-up. Tests register fakes.
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace brevanto {

// What the screens know of a product when they ask for its photos.
struct TProductImageData {
    std::string codigo;
    std::string descricao;
    std::string referencia;
    std::string codigoBarras;
    double preco = 0;
    std::string aplicacao;
    int codIdentServidorFotos = 0;  // which identifier the photo server knows the product by
    std::string productId;          // the photo server's product id
};

// One picture: its index (1 to 7) and its JPEG bytes.
struct TProductImage {
    int indice = 0;
    std::string jpeg;
};

class IProductImagesProvider {
public:
    using TOnImagem = std::function<void(IProductImagesProvider& sender, const TProductImage& imagem)>;
    using TOnErro = std::function<void(IProductImagesProvider& sender, const std::exception& erro)>;
    // Releasing the provider waits until its fetches have ended (processing
    // the user-interface events meanwhile).
    virtual ~IProductImagesProvider() = default;
    // Handlers, called on the user-interface thread.
    virtual void SetOnImagem(TOnImagem handler) = 0;
    virtual void SetOnErro(TOnErro handler) = 0;
    // Starts the fetches: every picture, or picture 1 only.
    virtual void Carregar(const std::string& productId, bool apenasPrimeira) = 0;
};

// The failure of a fetch that never reached the photo server (socket error,
// connection time-out): the screens say the server is unreachable.
class EServidorFotosInacessivel : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IProductImagesProviderFactory {
public:
    virtual ~IProductImagesProviderFactory() = default;
    // Thumbnails (size 100, or picture 1 at 165 when only the first is asked)
    // or full-size pictures; usarServidor false reads the cache only.
    virtual std::unique_ptr<IProductImagesProvider> CriarProvider(bool thumbnails, bool usarServidor) = 0;
    // Deletes every cached picture of the product.
    virtual void LimparCacheProduto(const std::string& productId) = 0;
};

// Registers the process-wide factory (null removes it).
void RegistrarProductImagesProviderFactory(std::shared_ptr<IProductImagesProviderFactory> fabrica);
// The registered factory; without one raises core::EOperationError
// "O serviço de fotos dos produtos não está disponível".
IProductImagesProviderFactory& ProductImagesProviderFactory();

// The photo server's product records, as the photo viewer links a product
// with them. Installed by the service clients at start-up; tests install fakes.
struct TServidorProdutosFotos {
    // The server's product id of the product whose identifier of kind `tipo`
    // (0 code, 1 reference, 2 barcode) is `valor`; nullopt when the server has
    // no such product. A server that cannot be reached raises
    // EServidorFotosInacessivel.
    std::function<std::optional<std::string>(int tipo, const std::string& valor)> obterProductId;
    // Creates the product on the server from the code, description, reference
    // and barcode; returns its new product id.
    std::function<std::string(const TProductImageData& dados)> criarProduto;
};
void RegistrarServidorProdutosFotos(TServidorProdutosFotos servidor);
// The installed one; without it raises core::EOperationError
// "O serviço de fotos dos produtos não está disponível".
const TServidorProdutosFotos& ServidorProdutosFotos();

}  // namespace brevanto
