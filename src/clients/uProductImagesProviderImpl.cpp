/*
 * Loads product pictures on background tasks and hands them, or their errors, to the handlers of a
 * provider. Carregar picks the range and width, Iniciar makes one task per picture, and each task
 * tries the cache before the server; its result comes back through Imagem or Erro. The services
 * are asked for again at every load and every product call, so services remade later are picked up
 * without registering anew. A provider must outlive its tasks, which hold a plain pointer to it,
 * and its destructor sees to that by waiting. The same services also back the product lookup and
 * creation functions.
 */
#include "uProductImagesProviderImpl.h"

#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "brevanto/dm1.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uJpeg.h"
#include "rtl/Exceptions.h"
#include "uBvImagesServerClient.h"

namespace produtoimagens {

namespace {

// Compared letter for letter with the text of a caught exception to recognise an unreachable
// server; a changed word on either side would make it an ordinary error.
constexpr const char* kForaDoAr = "O servidor WMS (Fotos, Separação e Conferência) está fora do ar";

}  // namespace

TGetImageDataTask::TGetImageDataTask(std::shared_ptr<brevanto::IProductImagesServicesFactory> servicos,
                                     std::string produto, int numero, bool thumbnail, bool usarServidor,
                                     std::string format, int width)
    : servicos_(std::move(servicos)),
      produto_(std::move(produto)),
      numero_(numero),
      thumbnail_(thumbnail),
      usarServidor_(usarServidor),
      format_(std::move(format)),
      width_(width) {}

void TGetImageDataTask::Execute() {
    // Raised inside the task, so missing services reach the screen through Erro, once for each
    // picture asked for.
    if (!servicos_) throw core::EOperationError("O serviço de fotos dos produtos não está disponível");
    auto cache = servicos_->GetCacheProvider();
    if (std::optional<nlohmann::json> guardada = cache->LoadImageJson(produto_, numero_, thumbnail_)) {
        // Must come before the next line, which moves the object out of guardada.
        jpeg_ = DecodificarBase64(guardada->at("data").get<std::string>());  // checked by the cache
        SetJson(std::make_shared<nlohmann::json>(std::move(*guardada)));
        return;
    }
    // Ends without an error and without JSON; Imagem takes that as no picture and does not call
    // the handler.
    if (!usarServidor_) return;
    std::string json;
    try {
        json = servicos_->GetServerClient()->GetProductImage(produto_, numero_, width_, format_, thumbnail_);
    } catch (const rtl::Exception& e) {
        if (std::string(e.what()) == kForaDoAr) throw brevanto::EServidorFotosInacessivel(e.what());
        throw;
    }
    // Parsing does not throw here: a malformed answer becomes a discarded value, which is no
    // object, so JpegDaImagem raises for it like for any other answer without a picture.
    auto imagem = std::make_shared<nlohmann::json>(nlohmann::json::parse(json, nullptr, false));
    // Decoded here, off the screen's thread; what is no picture is neither
    // shown nor kept, so the server is asked again next time.
    jpeg_ = JpegDaImagem(*imagem);
    // Comes after the decoding, so a bad answer has already left by exception. A failed write is
    // silent and the picture is still shown.
    cache->SaveImage(produto_, numero_, json, thumbnail_);
    SetJson(std::move(imagem));
}

TCustomImagesProvider::TCustomImagesProvider(TFonteServicosFotos servicos, bool usarServidor)
    : servicos_(std::move(servicos)),
      usarServidor_(usarServidor),
      runner_(std::make_unique<core::TBackgroundTaskRunner>()) {}

TCustomImagesProvider::~TCustomImagesProvider() {
    // The screens release their provider right after starting a load: the
    // wait runs the messages, so the pictures fetched meanwhile still reach
    // them. Only what could come after the wait is dropped.
    runner_->WaitAll();
    destruindo_ = true;
    // Reset by hand while the lock and the handlers still exist, because the callbacks of the
    // tasks use them through this.
    runner_.reset();
}

void TCustomImagesProvider::Iniciar(const std::string& produto, int primeiro, int ultimo, bool thumbnail, int width) {
    std::vector<std::unique_ptr<core::TCustomTask>> tarefas;
    // Asked once per load, so all its tasks share the same services. Each task holds a shared
    // pointer, which keeps them alive even if they are replaced while it runs.
    const std::shared_ptr<brevanto::IProductImagesServicesFactory> servicos = servicos_ ? servicos_() : nullptr;
    for (int n = primeiro; n <= ultimo; ++n) {
        auto t = std::make_unique<TGetImageDataTask>(servicos, produto, n, thumbnail, usarServidor_, "jpg", width);
        // The plain this is valid because the destructor waits for the runner before any member
        // goes.
        t->SetOnSuccess([this](core::TCustomTask& s) { Imagem(s); });
        t->SetOnError([this](core::TCustomTask&, const std::exception& e) { Erro(e); });
        tarefas.push_back(std::move(t));
    }
    runner_->RunAll(std::move(tarefas));
}

void TCustomImagesProvider::Imagem(core::TCustomTask& tarefa) {
    if (destruindo_) return;
    std::unique_lock<std::mutex> g(lock_);
    const auto& json = tarefa.GetJson();
    if (!json || !json->is_object()) return;
    brevanto::TProductImage imagem;
    try {
        // The cast holds because Iniciar, the only place that sets this callback, makes nothing
        // but TGetImageDataTask.
        imagem.jpeg = static_cast<TGetImageDataTask&>(tarefa).Jpeg();
        // The server's own "index" wins; when it is absent or not an integer, the number that was
        // asked for stands in.
        auto idx = json->find("index");
        imagem.indice = idx != json->end() && idx->is_number_integer()
                            ? idx->get<int>()
                            : static_cast<TGetImageDataTask&>(tarefa).Numero();
    } catch (const std::exception& e) {
        // Released before the handler is called, here and on the normal path: a handler that led
        // back into Imagem on the same thread would otherwise block on lock_.
        g.unlock();
        Erro(e);
        return;
    }
    g.unlock();
    if (onImagem_) onImagem_(*this, imagem);
}

void TCustomImagesProvider::Erro(const std::exception& erro) {
    if (destruindo_) return;
    if (onErro_) onErro_(*this, erro);
}

void TThumbnailImagesProvider::Carregar(const std::string& produto, bool apenasPrimeira) {
    if (apenasPrimeira)
        Iniciar(produto, 1, 1, true, 165);
    else
        Iniciar(produto, 1, 7, true, 100);
}

// The flag for the first picture alone has no effect here: all seven are loaded either way.
void TNormalImagesProvider::Carregar(const std::string& produto, bool) { Iniciar(produto, 1, 7, false, 100); }

std::unique_ptr<brevanto::IProductImagesProvider> TProductImagesProviderFactory::CriarProvider(bool thumbnails,
                                                                                               bool usarServidor) {
    if (thumbnails) return std::make_unique<TThumbnailImagesProvider>(servicos_, usarServidor);
    return std::make_unique<TNormalImagesProvider>(servicos_, usarServidor);
}

void TProductImagesProviderFactory::LimparCacheProduto(const std::string& productId) {
    // A provider made just for this call is enough, since the cache's state is in its files; with
    // an empty folder name it does nothing.
    TImageCacheProvider(pastaCache_).ClearProduct(productId);
}

void RegistrarServicosImagens() {
    // Read once and copied into the lambda and the factory, so saving, loading and clearing work
    // on the same folder.
    const std::string pasta = PastaCacheImagens();
    brevanto::SetCriadorProductImagesServicesFactory([pasta](const std::string& endPoint, const std::string& apiKey) {
        return std::shared_ptr<brevanto::IProductImagesServicesFactory>(
            std::make_shared<TProductImagesServicesFactory>(endPoint, apiKey, pasta));
    });
    // Reads the global at each call. A copy taken now would hold whatever stood there at
    // registration, perhaps nothing, and would miss services made later.
    const TFonteServicosFotos servicos = [] { return brevanto::ProductImagesServicesFactory; };
    brevanto::RegistrarProductImagesProviderFactory(std::make_shared<TProductImagesProviderFactory>(servicos, pasta));
    brevanto::RegistrarServidorProdutosFotos(ServidorProdutosFotosWms(servicos));
}

brevanto::TServidorProdutosFotos ServidorProdutosFotosWms(TFonteServicosFotos servicos) {
    // Asks the source at each use, so a missing service raises when a function is called, not when
    // it is registered.
    auto cliente = [servicos = std::move(servicos)] {
        const std::shared_ptr<brevanto::IProductImagesServicesFactory> s = servicos ? servicos() : nullptr;
        if (!s) throw core::EOperationError("O serviço de fotos dos produtos não está disponível");
        return s->GetServerClient();
    };
    // The server that cannot be reached is told apart from its other answers.
    auto chamar = [](auto&& f) {
        try {
            return f();
        } catch (const rtl::Exception& e) {
            if (std::string(e.what()) == kForaDoAr) throw brevanto::EServidorFotosInacessivel(e.what());
            throw;
        }
    };
    brevanto::TServidorProdutosFotos s;
    // Type 0 looks up by SKU, 1 by part number and 2 by GTIN-14. Another type gives an empty id
    // without asking the server, which differs from no value, the answer for a product not found.
    s.obterProductId = [cliente, chamar](int tipo, const std::string& valor) -> std::optional<std::string> {
        return chamar([&]() -> std::optional<std::string> {
            // Outside the inner try, so that only a lookup can turn into "not found"; missing
            // services still raise.
            auto c = cliente();
            try {
                switch (tipo) {
                    case 0:
                        return c->GetProductBySku(valor).id;
                    case 1:
                        return c->GetProductByPartNumber(valor).id;
                    case 2:
                        return c->GetProductByGtin14(valor).id;
                    default:
                        return std::string();
                }
            } catch (const ENotFoundException&) {
                return std::nullopt;
            }
        });
    };
    s.criarProduto = [cliente, chamar](const brevanto::TProductImageData& d) {
        return chamar([&] {
            TCreateProductRequest r;
            // The product code goes in as the SKU, so a later lookup of type 0 searches by that
            // same code.
            r.sku = d.codigo;
            r.name = d.descricao;
            r.partNumber = d.referencia;
            r.gtin14 = d.codigoBarras;
            return cliente()->CreateProduct(r);
        });
    };
    return s;
}

}  // namespace produtoimagens
