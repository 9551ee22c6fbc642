// Product thumbnails from the local cache: seven cached thumbnails loaded by a
// thumbnail provider (one background task each, the pictures handed to the
// user-interface thread) and decoded there as the thumbnails frame does,
// beside a floor that does the same work bare: the same seven jobs handed to
// seven plain threads kept waiting from round to round (a mutex, a condition
// variable and a queue), each reading and parsing its file there, the parsed
// pictures handed back to the main thread through a locked list, which it
// polls as the program's main loop does, and Base64-decoded and decoded there.
// The same work in one loop on one thread, with no hand-over, is printed for
// reference.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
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

// The floor's threads: jobs queued under a mutex, a condition variable to wake
// a waiting thread.
class TThreadsNuas {
public:
    explicit TThreadsNuas(int n) {
        for (int i = 0; i < n; ++i) threads_.emplace_back([this] { Laco(); });
    }
    ~TThreadsNuas() {
        {
            std::lock_guard<std::mutex> g(lock_);
            parar_ = true;
        }
        acordar_.notify_all();
        for (auto& t : threads_) t.join();
    }
    void Enviar(std::function<void()> tarefa) {
        {
            std::lock_guard<std::mutex> g(lock_);
            tarefas_.push_back(std::move(tarefa));
        }
        acordar_.notify_one();
    }

private:
    void Laco() {
        std::unique_lock<std::mutex> g(lock_);
        for (;;) {
            acordar_.wait(g, [this] { return parar_ || !tarefas_.empty(); });
            if (tarefas_.empty()) return;
            std::function<void()> t = std::move(tarefas_.front());
            tarefas_.pop_front();
            g.unlock();
            t();
            g.lock();
        }
    }
    std::mutex lock_;
    std::condition_variable acordar_;
    std::deque<std::function<void()>> tarefas_;
    std::vector<std::thread> threads_;
    bool parar_ = false;
};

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

    TThreadsNuas threads(7);
    std::mutex prontasLock;
    std::vector<nlohmann::json> prontas;

    constexpr int kRodadas = 30;
    std::vector<double> programa, piso, umaThread;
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

        // The floor: the same files read and parsed on the threads, decoded
        // on this one.
        t0 = benchsupport::Clock::now();
        for (int n = 1; n <= 7; ++n) {
            threads.Enviar([&, n] {
                std::ifstream f(raiz + "/P1/" + std::to_string(n) + "_thumbnail.json", std::ios::binary);
                std::stringstream ss;
                ss << f.rdbuf();
                nlohmann::json j = nlohmann::json::parse(ss.str());
                std::lock_guard<std::mutex> g(prontasLock);
                prontas.push_back(std::move(j));
            });
        }
        for (int recebidas = 0; recebidas < 7;) {
            std::vector<nlohmann::json> aqui;
            {
                std::lock_guard<std::mutex> g(prontasLock);
                aqui.swap(prontas);
            }
            if (aqui.empty()) std::this_thread::yield();
            for (const auto& j : aqui) {
                pixels += Decodificar(DecodificarBase64(j["data"].get<std::string>()));
                ++recebidas;
            }
        }
        const double tPiso = benchsupport::MsSince(t0);

        // For reference only: the same files read, parsed and decoded in one
        // loop on this thread, without handing anything over.
        t0 = benchsupport::Clock::now();
        for (int n = 1; n <= 7; ++n) {
            std::ifstream f(raiz + "/P1/" + std::to_string(n) + "_thumbnail.json", std::ios::binary);
            std::stringstream ss;
            ss << f.rdbuf();
            const nlohmann::json j = nlohmann::json::parse(ss.str());
            pixels += Decodificar(DecodificarBase64(j["data"].get<std::string>()));
        }
        const double tUmaThread = benchsupport::MsSince(t0);
        if (rodada >= 3) {  // the first rounds warm the caches
            programa.push_back(tPrograma);
            piso.push_back(tPiso);
            umaThread.push_back(tUmaThread);
        }
    }
    std::printf("pixels decoded: %zu\n", pixels);
    std::printf("for reference, the same in one loop on one thread (no hand-over): median %.3f ms\n",
                benchsupport::Median(umaThread));
    const bool ok = benchsupport::ReportBesideFloor("seven cached thumbnails: ", benchsupport::Median(programa),
                                                    benchsupport::Median(piso), 30.0, 1.5);
    servicos.reset();
    std::error_code ec;
    std::filesystem::remove_all(modelo, ec);
    return ok ? 0 : 1;
}
