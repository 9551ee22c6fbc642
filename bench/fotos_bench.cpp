// Product thumbnails from the local cache: seven cached thumbnails loaded by a
// thumbnail provider (one background task each, the pictures handed to the
// user-interface thread) and decoded there as the thumbnails frame does,
// beside a floor that reads, parses, Base64-decodes and decodes the same seven
// files in one loop on one thread.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>
#include <nlohmann/json.hpp>

#include "brevanto/dm1.h"
#include "clients/uBvImagesServerClient.h"
#include "clients/uProductImagesProviderImpl.h"
#include "net/Mime.h"
#include "rtl/MainThread.h"
#include "support/BenchReport.h"

namespace {

using namespace produtoimagens;

// A colour JPEG of the thumbnails' width.
std::string Jpeg(int largura, int altura) {
    jpeg_compress_struct c{};
    jpeg_error_mgr erro{};
    c.err = jpeg_std_error(&erro);
    jpeg_create_compress(&c);
    unsigned char* memoria = nullptr;
    unsigned long tamanho = 0;
    jpeg_mem_dest(&c, &memoria, &tamanho);
    c.image_width = static_cast<JDIMENSION>(largura);
    c.image_height = static_cast<JDIMENSION>(altura);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 85, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> linha(static_cast<std::size_t>(largura) * 3);
    for (int y = 0; y < altura; ++y) {
        for (int x = 0; x < largura; ++x) {
            linha[x * 3] = static_cast<unsigned char>(x * 2);
            linha[x * 3 + 1] = static_cast<unsigned char>(y * 3);
            linha[x * 3 + 2] = static_cast<unsigned char>((x + y) & 0xFF);
        }
        JSAMPROW p = linha.data();
        jpeg_write_scanlines(&c, &p, 1);
    }
    jpeg_finish_compress(&c);
    std::string r(reinterpret_cast<char*>(memoria), tamanho);
    jpeg_destroy_compress(&c);
    std::free(memoria);
    return r;
}

// Decodes the JPEG; returns the number of pixels (keeps the work from being dropped).
std::size_t Decodificar(const std::string& jpeg) {
    jpeg_decompress_struct d{};
    jpeg_error_mgr erro{};
    d.err = jpeg_std_error(&erro);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(jpeg.data()), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    std::vector<unsigned char> linha(static_cast<std::size_t>(d.output_width) * d.output_components);
    while (d.output_scanline < d.output_height) {
        JSAMPROW p = linha.data();
        jpeg_read_scanlines(&d, &p, 1);
    }
    const std::size_t n = static_cast<std::size_t>(d.output_width) * d.output_height;
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return n;
}

}  // namespace

int main() {
    char modelo[] = "/tmp/fotos-bench-XXXXXX";
    if (!::mkdtemp(modelo)) return 1;
    const std::string raiz = std::string(modelo) + "/bvimages";
    std::shared_ptr<brevanto::IProductImagesServicesFactory> servicos =
        std::make_shared<TProductImagesServicesFactory>("http://127.0.0.1:1", "k", raiz);
    {
        TImageCacheProvider cache(raiz);
        for (int n = 1; n <= 7; ++n) {
            nlohmann::json j = {{"data", net::EncodeBase64(Jpeg(100, 75))}, {"index", n}};
            cache.SaveImage("P1", n, j.dump(), true);
        }
    }

    constexpr int kRodadas = 30;
    std::vector<double> programa, piso;
    std::size_t pixels = 0;
    for (int rodada = 0; rodada < kRodadas + 3; ++rodada) {
        // The program: a thumbnail provider reading the cache only.
        auto t0 = benchsupport::Clock::now();
        {
            int recebidas = 0;
            auto p = TProductImagesProviderFactory([&servicos] { return servicos; }, raiz).CriarProvider(true, false);
            p->SetOnImagem([&](auto&, const brevanto::TProductImage& i) {
                pixels += Decodificar(i.jpeg);
                ++recebidas;
            });
            p->Carregar("P1", false);
            while (recebidas < 7) {
                if (!rtl::CheckSynchronize()) std::this_thread::yield();
            }
        }
        const double tPrograma = benchsupport::MsSince(t0);

        // The floor: the same files read, parsed and decoded in one loop.
        t0 = benchsupport::Clock::now();
        for (int n = 1; n <= 7; ++n) {
            std::ifstream f(raiz + "/P1/" + std::to_string(n) + "_thumbnail.json", std::ios::binary);
            std::stringstream ss;
            ss << f.rdbuf();
            const nlohmann::json j = nlohmann::json::parse(ss.str());
            pixels += Decodificar(DecodificarBase64(j["data"].get<std::string>()));
        }
        const double tPiso = benchsupport::MsSince(t0);
        if (rodada >= 3) {  // the first rounds warm the caches
            programa.push_back(tPrograma);
            piso.push_back(tPiso);
        }
    }
    std::printf("pixels decoded: %zu\n", pixels);
    const bool ok = benchsupport::ReportBesideFloor("seven cached thumbnails: ", benchsupport::Median(programa),
                                                    benchsupport::Median(piso), 30.0, 1.5);
    servicos.reset();
    std::error_code ec;
    std::filesystem::remove_all(modelo, ec);
    return ok ? 0 : 1;
}
