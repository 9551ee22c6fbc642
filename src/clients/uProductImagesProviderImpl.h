#pragma once
// The product-photo providers of the screens: each picture is read from the
// local cache or, when allowed, fetched from the photo server on a background
// task of its own; the pictures reach the screen on the user-interface thread.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "brevanto/uProductImagesIntf.h"
#include "ov_api/uBackgroundTasks.h"

namespace brevanto {
class IProductImagesServicesFactory;
}

namespace produtoimagens {

// The photo services as they stand when asked (they are remade when the
// company parameters load; none: the photo service is not available).
using TFonteServicosFotos = std::function<std::shared_ptr<brevanto::IProductImagesServicesFactory>()>;

// Reads one picture from the cache and, when missing and allowed, from the
// server (then caches it). Its JSON is the picture object, or null when there
// is none; an answer that is no picture raises (JpegDaImagem) and is not cached.
class TGetImageDataTask : public core::TCustomTask {
public:
    TGetImageDataTask(std::shared_ptr<brevanto::IProductImagesServicesFactory> servicos, std::string produto,
                      int numero, bool thumbnail, bool usarServidor, std::string format, int width);
    void Execute() override;
    int Numero() const { return numero_; }
    // The picture's JPEG bytes once it ran well.
    const std::string& Jpeg() const { return jpeg_; }

private:
    std::shared_ptr<brevanto::IProductImagesServicesFactory> servicos_;
    std::string produto_;
    int numero_;
    bool thumbnail_;
    bool usarServidor_;
    std::string format_;
    int width_;
    std::string jpeg_;
};

class TCustomImagesProvider : public brevanto::IProductImagesProvider {
public:
    // Each load asks the source for the services its tasks use.
    TCustomImagesProvider(TFonteServicosFotos servicos, bool usarServidor);
    // Waits for the running tasks while the messages run, so their pictures
    // and errors still reach the handlers.
    ~TCustomImagesProvider() override;
    void SetOnImagem(TOnImagem handler) override { onImagem_ = std::move(handler); }
    void SetOnErro(TOnErro handler) override { onErro_ = std::move(handler); }

protected:
    // One task per picture number, all handed to the runner at once.
    void Iniciar(const std::string& produto, int primeiro, int ultimo, bool thumbnail, int width);

private:
    void Imagem(core::TCustomTask& tarefa);
    void Erro(const std::exception& erro);

    TFonteServicosFotos servicos_;
    bool usarServidor_;
    bool destruindo_ = false;
    std::mutex lock_;
    TOnImagem onImagem_;
    TOnErro onErro_;
    std::unique_ptr<core::TBackgroundTaskRunner> runner_;
};

// Picture 1 at width 165, or all seven at width 100.
class TThumbnailImagesProvider final : public TCustomImagesProvider {
public:
    using TCustomImagesProvider::TCustomImagesProvider;
    void Carregar(const std::string& produto, bool apenasPrimeira) override;
};

// All seven full pictures.
class TNormalImagesProvider final : public TCustomImagesProvider {
public:
    using TCustomImagesProvider::TCustomImagesProvider;
    void Carregar(const std::string& produto, bool apenasPrimeira) override;
};

class TProductImagesProviderFactory final : public brevanto::IProductImagesProviderFactory {
public:
    // The providers load through the services of the source; LimparCacheProduto
    // works on the cache under this folder.
    TProductImagesProviderFactory(TFonteServicosFotos servicos, std::string pastaCache)
        : servicos_(std::move(servicos)), pastaCache_(std::move(pastaCache)) {}
    std::unique_ptr<brevanto::IProductImagesProvider> CriarProvider(bool thumbnails, bool usarServidor) override;
    void LimparCacheProduto(const std::string& productId) override;

private:
    TFonteServicosFotos servicos_;
    std::string pastaCache_;
};

// The photo services made from the WMS address and key when the parameters
// load, and the screens' provider factory and the photo server's product
// records on them (brevanto::ProductImagesServicesFactory), all on the
// program's cache folder (PastaCacheImagens).
void RegistrarServicosImagens();
// The photo server's product records over the server client of the services
// of the source (none: core::EOperationError "O serviço de fotos dos produtos
// não está disponível").
brevanto::TServidorProdutosFotos ServidorProdutosFotosWms(TFonteServicosFotos servicos);

}  // namespace produtoimagens
