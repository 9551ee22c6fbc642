/*
 * Drives the product picture provider, its disk cache and the photo server's client against a fake
 * HTTPS server on this machine. In the fixture a test sets what the server will answer, starts a
 * load and then compares three things: what reached the handlers, which requests the server saw,
 * and which files the cache holds. The request list grows through the whole test, so counts are
 * totals or differences from an earlier count. The last two tests use the client and the product
 * record functions directly, with servers of their own.
 */
#include "clients/uProductImagesProviderImpl.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <jpeglib.h>

#include <gtest/gtest.h>

#include "brevanto/dm1.h"
#include "clients/uBvImagesServerClient.h"
#include "net/Mime.h"
#include "ov_api/uExceptions.h"
#include "rtl/MainThread.h"
#include "support/net/AutoridadeTeste.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/FakeSocket.h"

namespace produtoimagens {
namespace {

namespace fs = std::filesystem;
using testsupport::FakeHttpReply;
using testsupport::FakeHttpRequest;
using testsupport::FakeHttpServer;
using testsupport::FakeHttpsServer;

// A small grey JPEG made with libjpeg.
std::string JpegPequeno() {
    jpeg_compress_struct c{};
    jpeg_error_mgr erro{};
    // The error handler must be in place before jpeg_create_compress, which can already report
    // errors through it.
    c.err = jpeg_std_error(&erro);
    jpeg_create_compress(&c);
    unsigned char* memoria = nullptr;
    unsigned long tamanho = 0;
    // With a null buffer and size zero libjpeg allocates the memory itself, and passes it to the
    // caller through these two variables.
    jpeg_mem_dest(&c, &memoria, &tamanho);
    c.image_width = 8;
    c.image_height = 8;
    c.input_components = 1;
    c.in_color_space = JCS_GRAYSCALE;
    // The defaults are derived from in_color_space, so the input format has to be filled in before
    // this call.
    jpeg_set_defaults(&c);
    jpeg_start_compress(&c, TRUE);
    unsigned char linha[8];
    for (int y = 0; y < 8; ++y) {
        // The largest value is 7 * 30 + 7 = 217, so the gradient fits a byte without wrapping.
        for (int x = 0; x < 8; ++x) linha[x] = static_cast<unsigned char>(x * 30 + y);
        JSAMPROW p = linha;
        jpeg_write_scanlines(&c, &p, 1);
    }
    // The buffer address and its length are final only after this call, so the copy into the
    // string must follow it.
    jpeg_finish_compress(&c);
    std::string r(reinterpret_cast<char*>(memoria), tamanho);
    jpeg_destroy_compress(&c);
    // Destroying the compressor does not release the output buffer of jpeg_mem_dest; it belongs to
    // the caller.
    std::free(memoria);
    return r;
}

// The picture is encoded once and then shared, so the bytes the server sends and the bytes the
// tests expect come from the same string.
const std::string& Jpeg() {
    static const std::string j = JpegPequeno();
    return j;
}

// Reads in binary so that the bytes are not translated; a file that cannot be opened gives an
// empty string, not an error.
std::string LerArquivo(const std::string& nome) {
    std::ifstream f(nome, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Gives every test its own temporary folder, server and services. The answer settings dados_ and
// naoJpeg_ are read while a request is being answered, so change them between loads, not during
// one.
class ProductImages : public ::testing::Test {
protected:
    // The fake server speaks TLS: the WMS client sends its key only over https.
    testsupport::ConfiarNaAutoridadeDeTeste autoridade_;

    void SetUp() override {
        // mkdtemp replaces the six X in place, so the template must be a writable array and not a
        // pointer to a literal.
        char modelo[] = "/tmp/fotos-cache-XXXXXX";
        ASSERT_NE(::mkdtemp(modelo), nullptr);
        base_ = modelo;
        // The cache root is one level below the temporary folder and is not created here: the
        // cache has to make it, with its own permissions, and a key that climbed out with ".."
        // would land in base_, where a test can look for it.
        raiz_ = base_ + "/bvimages";
        srv_ = std::make_unique<FakeHttpsServer>([this](const FakeHttpRequest& q) { return Responder(q); });
        // Needs the server's address, so the server must be started first.
        servicos_ = std::make_shared<TProductImagesServicesFactory>(srv_->BaseUrl(), "chave", raiz_);
    }
    // The services go before the server they point to. Removal uses the error_code form, so a
    // failed cleanup raises no exception.
    void TearDown() override {
        servicos_.reset();
        srv_.reset();
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    FakeHttpReply Responder(const FakeHttpRequest& q) {
        // /api/v1/products/<id>/images/<n>?...
        const auto barra = q.Target.rfind('/');
        // atoi stops at the question mark: for ".../images/3?format=jpg" it reads 3.
        const int n = std::atoi(q.Target.c_str() + barra + 1);
        FakeHttpReply r;
        r.Headers.emplace_back("Content-Type", "application/json");
        // A text in dados_ takes precedence over naoJpeg_; with neither set the real JPEG is sent.
        const std::string dados = !dados_.empty() ? dados_
                                  : naoJpeg_      ? net::EncodeBase64("texto")
                                                  : net::EncodeBase64(Jpeg());
        // Echoes the number asked for as "index", so a picture can be matched to its request. The
        // caption has accented letters on purpose: the cache test checks how they are written to
        // disk.
        r.Body = R"({"data":{"data":")" + dados + R"(","index":)" + std::to_string(n) + R"(,"legenda":"Foto ção"}})";
        return r;
    }

    struct Resultado {
        std::vector<brevanto::TProductImage> imagens;
        std::vector<std::string> erros;
        bool inacessivel = false;
    };

    // Loads through a new provider and waits for its tasks (the provider's release waits).
    // esperadas 0: pumps the answers for half a second.
    Resultado Carregar(bool thumbnails, bool usarServidor, bool apenasPrimeira, const std::string& produto = "P1",
                       int esperadas = -1) {
        // Declared outside the inner block because the handlers hold a reference to it and can
        // still run while the provider is being released at the block's end.
        Resultado r;
        {
            auto p = TProductImagesProviderFactory(Servicos(), raiz_).CriarProvider(thumbnails, usarServidor);
            p->SetOnImagem([&](auto&, const brevanto::TProductImage& i) { r.imagens.push_back(i); });
            p->SetOnErro([&](auto&, const std::exception& e) {
                r.erros.push_back(e.what());
                if (dynamic_cast<const brevanto::EServidorFotosInacessivel*>(&e)) r.inacessivel = true;
            });
            p->Carregar(produto, apenasPrimeira);
            // The ten seconds are only an upper limit, since the loop ends once enough answers
            // have come. With 0 expected the loop uses its full half second, as silence can only
            // be seen by waiting.
            const auto fim = std::chrono::steady_clock::now() +
                             (esperadas == 0 ? std::chrono::milliseconds(500) : std::chrono::milliseconds(10000));
            // A negative count means the normal number: one for the first thumbnail alone,
            // otherwise seven. Full pictures come as seven even when apenasPrimeira is set.
            if (esperadas < 0) esperadas = apenasPrimeira && thumbnails ? 1 : 7;
            // Errors count as answers too, so a load that fails ends the wait as quickly as one
            // that succeeds.
            while ((esperadas == 0 || r.imagens.size() + r.erros.size() < static_cast<std::size_t>(esperadas)) &&
                   std::chrono::steady_clock::now() < fim) {
                // Runs the calls queued for the main thread. A loop that merely slept would leave
                // the queued answers undelivered until the provider is released.
                rtl::CheckSynchronize();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        return r;
    }

    std::vector<std::string> Alvos() const {
        std::vector<std::string> r;
        for (const auto& q : srv_->Requests()) r.push_back(q.Target);
        // Requests of one load may arrive in any order; sorting makes the list comparable.
        std::sort(r.begin(), r.end());
        return r;
    }

    // The services as the providers find them at each load.
    TFonteServicosFotos Servicos() {
        // Reads servicos_ at the moment of the call instead of keeping a copy, so a test can
        // replace or reset the services between loads.
        return [this] { return servicos_; };
    }

    std::string base_, raiz_;
    std::shared_ptr<brevanto::IProductImagesServicesFactory> servicos_;
    bool naoJpeg_ = false;
    std::string dados_;  // the picture's "data" the server answers (empty: the JPEG)
    // Declared last, so it is also destroyed first, before the fields that Responder reads.
    std::unique_ptr<FakeHttpsServer> srv_;
};

TEST_F(ProductImages, FirstThumbnailIsFetchedOnceAndThenReadFromTheCache) {
    auto r = Carregar(true, true, true);
    ASSERT_TRUE(r.erros.empty()) << r.erros[0];
    ASSERT_EQ(r.imagens.size(), 1u);
    EXPECT_EQ(r.imagens[0].indice, 1);
    EXPECT_EQ(r.imagens[0].jpeg, Jpeg());
    // The first thumbnail asked for alone has width 165; the test of sizes below shows 100 when
    // all seven are loaded.
    EXPECT_EQ(Alvos(), std::vector<std::string>{"/api/v1/products/P1/images/1?format=jpg&width=165"});
    EXPECT_EQ(srv_->Requests()[0].Header("x-api-key"), "chave");

    const std::string arquivo = raiz_ + "/P1/1_thumbnail.json";
    const std::string conteudo = LerArquivo(arquivo);
    EXPECT_NE(conteudo.find("\\u00e7\\u00e3o"), std::string::npos) << conteudo;
    for (char c : conteudo) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
    struct stat st {};
    ASSERT_EQ(::stat(arquivo.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: the file is for its owner
    // alone, and so are both folders.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((raiz_ + "/P1").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(raiz_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // No temporary file is left behind.
    int arquivos = 0;
    for (const auto& e : fs::directory_iterator(raiz_ + "/P1")) arquivos += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(arquivos, 1);

    r = Carregar(true, true, true);
    ASSERT_EQ(r.imagens.size(), 1u);
    EXPECT_EQ(r.imagens[0].jpeg, Jpeg());
    // Still one request after two loads, so the second picture came from the cache.
    EXPECT_EQ(srv_->Requests().size(), 1u);
}

TEST_F(ProductImages, EachProviderAsksItsOwnSizes) {
    auto r = Carregar(true, true, false);
    ASSERT_EQ(r.imagens.size(), 7u);
    auto alvos = Alvos();
    ASSERT_EQ(alvos.size(), 7u);
    // The targets are sorted as text, which matches numeric order here because the picture numbers
    // have one digit.
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(alvos[n - 1], "/api/v1/products/P1/images/" + std::to_string(n) + "?format=jpg&width=100");

    r = Carregar(false, true, true);  // full pictures: always seven, no width
    ASSERT_EQ(r.imagens.size(), 7u);
    alvos.clear();
    // The server's list still holds the seven thumbnail requests from the first load; leaving out
    // those with a width keeps the full pictures.
    for (const auto& q : srv_->Requests())
        if (q.Target.find("width") == std::string::npos) alvos.push_back(q.Target);
    std::sort(alvos.begin(), alvos.end());
    ASSERT_EQ(alvos.size(), 7u);
    EXPECT_EQ(alvos[0], "/api/v1/products/P1/images/1?format=jpg");
    EXPECT_TRUE(fs::exists(raiz_ + "/P1/7.json"));
    std::vector<int> indices;
    for (const auto& i : r.imagens) indices.push_back(i.indice);
    std::sort(indices.begin(), indices.end());
    EXPECT_EQ(indices, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
}

// The screens release their provider as soon as the load has started: the
// release waits, and what arrives meanwhile still reaches the handlers.
TEST_F(ProductImages, ReleasingTheProviderRightAfterTheLoadStillDeliversThePictures) {
    Carregar(true, true, false);  // the seven thumbnails now in the cache
    for (const bool usarServidor : {true, false}) {
        SCOPED_TRACE(usarServidor ? "from the cache, server allowed" : "from the cache alone");
        std::vector<int> indices;
        {
            // This block has no loop that pumps the queue, unlike Carregar, so the pictures have
            // to be delivered by the time the release at its end has finished. The list is
            // declared outside because it must outlive the provider.
            auto p = TProductImagesProviderFactory(Servicos(), raiz_).CriarProvider(true, usarServidor);
            p->SetOnImagem([&](auto&, const brevanto::TProductImage& i) { indices.push_back(i.indice); });
            p->Carregar("P1", false);
        }
        std::sort(indices.begin(), indices.end());
        EXPECT_EQ(indices, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    }
    std::vector<int> indices;
    {
        auto p = TProductImagesProviderFactory(Servicos(), raiz_).CriarProvider(false, true);
        p->SetOnImagem([&](auto&, const brevanto::TProductImage& i) { indices.push_back(i.indice); });
        p->Carregar("P2", false);  // fetched from the server during the release
    }
    EXPECT_EQ(indices.size(), 7u);
}

TEST_F(ProductImages, WithoutTheServerAnEmptyCacheRaisesNoEvent) {
    // Expecting 0 makes Carregar listen for half a second instead of returning at the first
    // answer.
    auto r = Carregar(true, false, false, "P1", 0);
    EXPECT_TRUE(r.imagens.empty());
    EXPECT_TRUE(r.erros.empty());
    EXPECT_TRUE(srv_->Requests().empty());
}

TEST_F(ProductImages, CorruptCacheFileIsFetchedAgainAndRewritten) {
    Carregar(true, true, true);
    // The request total tells where a picture came from: 1 after the first load, 2 after the
    // truncated file and 3 after the "{}" file. Both damaged files are treated as absent, without
    // an error for the user.
    const std::string arquivo = raiz_ + "/P1/1_thumbnail.json";
    { std::ofstream(arquivo, std::ios::trunc) << R"({"data":"/9j/4AAQ)"; }  // cut half way
    auto r = Carregar(true, true, true);
    ASSERT_EQ(r.imagens.size(), 1u);
    EXPECT_EQ(r.imagens[0].jpeg, Jpeg());
    EXPECT_EQ(srv_->Requests().size(), 2u);
    EXPECT_NE(LerArquivo(arquivo).find("\"index\":1"), std::string::npos);
    // A kept answer without the picture (as a server's "{}" was once kept).
    { std::ofstream(arquivo, std::ios::trunc) << "{}"; }
    r = Carregar(true, true, true);
    ASSERT_EQ(r.imagens.size(), 1u);
    EXPECT_TRUE(r.erros.empty());
    EXPECT_EQ(srv_->Requests().size(), 3u);
    EXPECT_NE(LerArquivo(arquivo).find("\"index\":1"), std::string::npos);
}

TEST_F(ProductImages, FailuresReachTheErrorHandler) {
    {
        SCOPED_TRACE("not a JPEG");
        // Stays set for the rest of the test, which does no harm: the two blocks below never get
        // as far as this server.
        naoJpeg_ = true;
        auto r = Carregar(true, true, true);
        EXPECT_TRUE(r.imagens.empty());
        ASSERT_EQ(r.erros.size(), 1u);
        EXPECT_EQ(r.erros[0], "A imagem recebida não é um JPEG");
    }
    {
        SCOPED_TRACE("server unreachable");
        int porta = 0;
        {
            // The listener is opened just to obtain a port number and is closed at the block's
            // end, so nothing should be listening there when the load connects.
            testsupport::FakeListener l;
            porta = l.Port();
        }
        servicos_ = std::make_shared<TProductImagesServicesFactory>("https://127.0.0.1:" + std::to_string(porta),
                                                                    "chave", raiz_);
        // Another product than in the first block, so the outcome cannot depend on anything stored
        // for P1.
        auto r = Carregar(true, true, true, "P2");
        ASSERT_EQ(r.erros.size(), 1u);
        EXPECT_EQ(r.erros[0], "O servidor WMS (Fotos, Separação e Conferência) está fora do ar");
        EXPECT_TRUE(r.inacessivel);
    }
    {
        SCOPED_TRACE("no services");
        // The source now returns a null pointer; the provider must report that through the error
        // handler instead of using it.
        servicos_.reset();
        auto r = Carregar(true, true, true, "P2");
        ASSERT_EQ(r.erros.size(), 1u);
        EXPECT_EQ(r.erros[0], "O serviço de fotos dos produtos não está disponível");
    }
}

TEST_F(ProductImages, CacheKeepsToPlainProductKeysAndClearsItsFolder) {
    TImageCacheProvider cache(raiz_);
    for (const std::string chave : {"", ".", "..", "../fora", "a/b", "a\\b"}) {
        SCOPED_TRACE(chave);
        // A key that could leave or split the product's folder gets an empty file name. Saving
        // then does nothing and loading finds nothing; neither raises an error.
        EXPECT_EQ(cache.NomeArquivo(chave, 1, true), "");
        cache.SaveImage(chave, 1, R"({"data":")" + net::EncodeBase64(Jpeg()) + R"("})", true);
        EXPECT_FALSE(cache.LoadImage(chave, 1, true).has_value());
    }
    // From the root, "../fora" would resolve to this path beside the cache folder.
    EXPECT_FALSE(fs::exists(base_ + "/fora"));
    cache.ClearProduct("SEMPASTA");            // nothing to do, nothing raised
    cache.SaveImage("P9", 1, "[1,2]", false);  // not an object: not written
    EXPECT_FALSE(cache.LoadImage("P9", 1, false).has_value());
    // An answer without the picture's data is not kept either.
    for (const char* sem : {"{}", R"({"index":1})", R"({"data":null})", R"({"data":7})"}) {
        SCOPED_TRACE(sem);
        cache.SaveImage("P9", 1, sem, true);
        EXPECT_FALSE(cache.LoadImage("P9", 1, true).has_value());
        // Nor is such a file, left in the cache earlier, taken for a picture.
        std::ofstream(cache.NomeArquivo("P9", 1, true)) << sem;
        EXPECT_FALSE(cache.LoadImageJson("P9", 1, true).has_value());
        // Removed so that the next round's check after SaveImage sees what that call did, not this
        // file.
        fs::remove(cache.NomeArquivo("P9", 1, true));
    }
    const std::string foto = R"({"data":")" + net::EncodeBase64(Jpeg()) + R"("})";
    // One full picture and one thumbnail are stored, so that clearing the product is shown to
    // remove both kinds.
    cache.SaveImage("P9", 1, foto, false);
    cache.SaveImage("P9", 2, foto, true);
    EXPECT_EQ(cache.LoadImage("P9", 1, false).value(), foto);
    TProductImagesProviderFactory(Servicos(), raiz_).LimparCacheProduto("P9");
    EXPECT_FALSE(cache.LoadImage("P9", 1, false).has_value());
    EXPECT_FALSE(cache.LoadImage("P9", 2, true).has_value());
}

// What the server answers in place of a picture is neither shown nor kept: the
// clerk reads why, and once the server answers well the picture comes.
TEST_F(ProductImages, AnAnswerThatIsNoPictureIsNotCachedAndTheServerIsAskedAgain) {
    const std::string jpeg = Jpeg();
    // The cases get past successively simpler checks. The junk after a real JPEG start and the
    // half JPEG both begin correctly, so looking at the first bytes is not enough. The 15 MB text
    // is valid Base64: 15728640 characters, a multiple of 4, that would decode to 11796480 bytes,
    // so it must be refused for its size.
    struct Caso {
        const char* nome;
        std::string dados, erro;
    } casos[] = {
        {"not Base64", std::string(2000, '!'), "A imagem recebida não está em Base64"},
        {"Base64 of a text", net::EncodeBase64("isto não é uma foto"), "A imagem recebida não é um JPEG"},
        {"a JPEG's start and junk", net::EncodeBase64(std::string("\xFF\xD8\xFF\xE0", 4) + std::string(3000, 'x')),
         "A imagem recebida não é um JPEG"},
        {"a JPEG cut half way", net::EncodeBase64(jpeg.substr(0, jpeg.size() / 2)), "A imagem recebida não é um JPEG"},
        {"15 MB", std::string(15u * 1024u * 1024u, 'A'), "A imagem recebida é grande demais"},
    };
    int produto = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new key for each case, J1 to J5, because the picture kept at the end of one case would
        // otherwise answer the next from the cache.
        const std::string chave = "J" + std::to_string(++produto);
        dados_ = c.dados;
        const std::size_t antes = srv_->Requests().size();
        auto r = Carregar(true, true, true, chave);
        EXPECT_TRUE(r.imagens.empty());
        ASSERT_EQ(r.erros.size(), 1u);
        EXPECT_EQ(r.erros[0], c.erro);
        EXPECT_FALSE(fs::exists(raiz_ + "/" + chave + "/1_thumbnail.json"));
        // Asked again while it still answers junk: the same words, nothing kept.
        r = Carregar(true, true, true, chave);
        ASSERT_EQ(r.erros.size(), 1u);
        // Two loads, two requests: had the bad answer been kept, the second load would not have
        // asked.
        EXPECT_EQ(srv_->Requests().size(), antes + 2);
        // The server well again: the picture is shown and kept.
        dados_.clear();
        r = Carregar(true, true, true, chave);
        EXPECT_TRUE(r.erros.empty());
        ASSERT_EQ(r.imagens.size(), 1u);
        EXPECT_EQ(r.imagens[0].jpeg, jpeg);
        EXPECT_EQ(srv_->Requests().size(), antes + 3);
        EXPECT_TRUE(fs::exists(raiz_ + "/" + chave + "/1_thumbnail.json"));
    }
    // A file an earlier version kept with junk in it is no picture either.
    TImageCacheProvider cache(raiz_);
    // Valid JSON and valid Base64, but the content is no JPEG, so the cache has to look at the
    // decoded bytes to refuse it.
    std::ofstream(cache.NomeArquivo("J9", 1, true)) << R"({"data":")" << net::EncodeBase64("lixo") << R"("})";
    EXPECT_FALSE(cache.LoadImageJson("J9", 1, true).has_value());
    const std::size_t antes = srv_->Requests().size();
    auto r = Carregar(true, true, true, "J9");
    ASSERT_EQ(r.imagens.size(), 1u);
    EXPECT_EQ(r.imagens[0].jpeg, jpeg);
    EXPECT_EQ(srv_->Requests().size(), antes + 1);
    EXPECT_TRUE(cache.LoadImageJson("J9", 1, true).has_value());
}

// The cache keeps under its size: past it, the pictures written longest ago go.
TEST_F(ProductImages, CacheStaysUnderItsLimitDroppingTheOldestPictures) {
    const std::string foto = R"({"data":")" + net::EncodeBase64(Jpeg()) + R"("})";
    TImageCacheProvider medida(raiz_);
    medida.SaveImage("M0", 1, foto, true);
    // The limit is based on the size of the file as written, not on the length of the text passed
    // in, since the cache may store it in another form.
    const auto tamanho = fs::file_size(medida.NomeArquivo("M0", 1, true));
    medida.ClearProduct("M0");
    // Room for exactly three files. Saving M4 makes four and drops M1, M5 then drops M2, and M6
    // drops M3, which leaves M4 to M6.
    TImageCacheProvider cache(raiz_, tamanho * 3);
    for (int i = 1; i <= 6; ++i) {
        cache.SaveImage("M" + std::to_string(i), 1, foto, true);
        // Written in order: one instant apart on any file system.
        fs::last_write_time(cache.NomeArquivo("M" + std::to_string(i), 1, true),
                            fs::file_time_type::clock::now() - std::chrono::hours(10 - i));
    }
    std::uintmax_t total = 0;
    for (const auto& e : fs::recursive_directory_iterator(raiz_))
        if (e.is_regular_file()) total += e.file_size();
    EXPECT_LE(total, tamanho * 3);
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cache.LoadImageJson("M" + std::to_string(i), 1, true).has_value(), i >= 4);
    }
}

TEST(BvImagesServerClient, LookupOfAMissingProductRaisesNotFound) {
    testsupport::ConfiarNaAutoridadeDeTeste autoridade;
    FakeHttpsServer srv([](const FakeHttpRequest&) {
        FakeHttpReply r;
        r.Headers.emplace_back("Content-Type", "application/json");
        // The server answers a search without matches with an empty list; it is the client that
        // turns this into an exception.
        r.Body = R"({"data":[]})";
        return r;
    });
    TBvImagesServerClient c(srv.BaseUrl(), "chave");
    try {
        c.GetProductByGtin14("07891234567895");
        ADD_FAILURE() << "no error";
    } catch (const ENotFoundException& e) {
        EXPECT_STREQ(e.what(), "Produto não encontrado");
    }
    ASSERT_EQ(srv.Requests().size(), 1u);
    EXPECT_EQ(srv.Requests()[0].Target, "/api/v1/products?gtin14=07891234567895");
}

// The photo server's product records as the photo viewer asks for them: found
// by each kind of identifier, missing (nullopt), created, and out of reach.
TEST(ServidorProdutosFotosWms, FindsCreatesAndTellsTheServerOutOfReach) {
    testsupport::ConfiarNaAutoridadeDeTeste autoridade;
    // Filled by the server's handler through a reference, so it is declared before the server and
    // outlives it.
    std::string criado;
    FakeHttpsServer srv([&](const FakeHttpRequest& q) {
        FakeHttpReply r;
        r.Headers.emplace_back("Content-Type", "application/json");
        if (q.Method == "POST") {
            criado = q.Body;
            r.Body = R"({"data":{"id":"novo-9","createdAt":"2024-03-05 14:07:09","updatedAt":"2024-03-05 14:07:09",)"
                     R"("sku":"000009"}})";
        } else if (q.Target.find("=FALTA") != std::string::npos) {
            r.Body = R"({"data":[]})";
        } else {
            r.Body = R"({"data":[{"id":"srv-1","createdAt":"2024-03-05 14:07:09","updatedAt":"2024-03-05 14:07:09",)"
                     R"("sku":"000001"}]})";
        }
        return r;
    });
    std::shared_ptr<brevanto::IProductImagesServicesFactory> servicos =
        std::make_shared<TProductImagesServicesFactory>(srv.BaseUrl(), "chave", std::string());
    // The lambda refers to the variable, not to its present value, so the replacements of servicos
    // further down reach the same s.
    const brevanto::TServidorProdutosFotos s = ServidorProdutosFotosWms([&servicos] { return servicos; });
    // The kind of identifier picks the query field: 0 is sku, 1 is partNumber and 2 is gtin14. The
    // value is URL-encoded, so the blank in "REF 1" is sent as %20.
    struct Caso {
        int tipo;
        std::string valor, alvo;
        std::optional<std::string> id;
    } casos[] = {
        {0, "000001", "/api/v1/products?sku=000001", "srv-1"},
        {1, "REF 1", "/api/v1/products?partNumber=REF%201", "srv-1"},
        {2, "07891234567895", "/api/v1/products?gtin14=07891234567895", "srv-1"},
        {0, "FALTA", "/api/v1/products?sku=FALTA", std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.alvo);
        const std::size_t antes = srv.Requests().size();
        EXPECT_EQ(s.obterProductId(c.tipo, c.valor), c.id);
        // Must hold before back() is used below, and shows that a lookup costs one request.
        ASSERT_EQ(srv.Requests().size(), antes + 1);
        EXPECT_EQ(srv.Requests().back().Target, c.alvo);
    }
    brevanto::TProductImageData d;
    d.codigo = "000009";
    d.descricao = "PARAFUSO";
    d.referencia = "PX-9";
    d.codigoBarras = "789";
    // The id returned is the one the server assigned in its reply, not the product's own code.
    EXPECT_EQ(s.criarProduto(d), "novo-9");
    EXPECT_NE(criado.find("\"sku\":\"000009\""), std::string::npos) << criado;
    EXPECT_NE(criado.find("\"partNumber\":\"PX-9\""), std::string::npos) << criado;

    int porta = 0;
    {
        testsupport::FakeListener l;
        porta = l.Port();
    }
    servicos = std::make_shared<TProductImagesServicesFactory>("https://127.0.0.1:" + std::to_string(porta), "chave",
                                                               std::string());
    // An unreachable server has its own exception type; the lookup must not report it as nullopt,
    // which means that the product is missing.
    EXPECT_THROW(s.obterProductId(0, "000001"), brevanto::EServidorFotosInacessivel);
    EXPECT_THROW(s.criarProduto(d), brevanto::EServidorFotosInacessivel);
    // Without services: the service is not available.
    servicos.reset();
    try {
        s.obterProductId(0, "000001");
        ADD_FAILURE() << "no error";
    } catch (const core::EOperationError& e) {
        EXPECT_EQ(std::string(e.what()), "O serviço de fotos dos produtos não está disponível");
    }
}

}  // namespace
}  // namespace produtoimagens
