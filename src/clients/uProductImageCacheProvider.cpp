#include "uProductImageCacheProvider.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace produtoimagens {

namespace {

// Makes the folder (and its parents) readable by the owner only.
bool CriarPasta(const std::string& pasta) {
    std::error_code ec;
    if (fs::is_directory(pasta, ec)) return true;
    const fs::path p(pasta);
    if (p.has_parent_path() && p.parent_path() != p && !CriarPasta(p.parent_path().string())) return false;
    if (::mkdir(pasta.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return fs::is_directory(pasta, ec);
}

}  // namespace

std::string PastaCacheImagens() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/roderad/bvimages";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.cache/roderad/bvimages";
    return {};
}

bool ChaveProdutoSegura(const std::string& produto) {
    if (produto.empty() || produto == "." || produto == "..") return false;
    for (char c : produto)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

TImageCacheProvider::TImageCacheProvider(std::string pastaRaiz) : raiz_(std::move(pastaRaiz)) {}

std::string TImageCacheProvider::PastaProduto(const std::string& produto, bool criar) {
    if (raiz_.empty() || !ChaveProdutoSegura(produto)) return {};
    const std::string pasta = raiz_ + "/" + produto;
    if (criar) {
        if (!CriarPasta(raiz_)) return {};
        ::chmod(raiz_.c_str(), 0700);
        if (!CriarPasta(pasta)) return {};
    }
    return pasta;
}

std::string TImageCacheProvider::NomeArquivo(const std::string& produto, int numero, bool thumbnail) {
    const std::string pasta = PastaProduto(produto, true);
    if (pasta.empty()) return {};
    return pasta + "/" + std::to_string(numero) + (thumbnail ? "_thumbnail.json" : ".json");
}

void TImageCacheProvider::SaveImage(const std::string& produto, int numero, const std::string& jsonImagem,
                                    bool thumbnail) {
    const nlohmann::json j = nlohmann::json::parse(jsonImagem, nullptr, false);
    // Only a picture is kept: an answer without its data would come back from
    // the cache as a broken picture on every later look at the product.
    if (j.is_discarded() || !j.is_object()) return;
    const auto dados = j.find("data");
    if (dados == j.end() || !dados->is_string()) return;
    const std::string texto = j.dump(-1, ' ', true);
    std::lock_guard<std::mutex> g(lock_);
    const std::string nome = NomeArquivo(produto, numero, thumbnail);
    if (nome.empty()) return;
    static std::atomic<unsigned> serie{0};
    const std::string temp = nome + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(++serie);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::size_t escrito = 0;
    bool ok = true;
    while (escrito < texto.size()) {
        const ssize_t n = ::write(fd, texto.data() + escrito, texto.size() - escrito);
        if (n <= 0) {
            ok = false;
            break;
        }
        escrito += static_cast<std::size_t>(n);
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), nome.c_str()) != 0) ::unlink(temp.c_str());
}

std::optional<std::string> TImageCacheProvider::LerArquivo(const std::string& produto, int numero, bool thumbnail) {
    std::string texto;
    std::lock_guard<std::mutex> g(lock_);
    const std::string pasta = PastaProduto(produto, false);
    if (pasta.empty()) return std::nullopt;
    const std::string nome = pasta + "/" + std::to_string(numero) + (thumbnail ? "_thumbnail.json" : ".json");
    const int fd = ::open(nome.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) texto.reserve(static_cast<std::size_t>(st.st_size));
    char bloco[16384];
    for (;;) {
        const ssize_t n = ::read(fd, bloco, sizeof bloco);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        texto.append(bloco, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return texto;
}

std::optional<std::string> TImageCacheProvider::LoadImage(const std::string& produto, int numero, bool thumbnail) {
    std::optional<std::string> texto = LerArquivo(produto, numero, thumbnail);
    if (!texto) return std::nullopt;
    // Checked outside the lock, so the pictures of one product are read side
    // by side; the text is handed on as the file holds it (compact JSON).
    if (!nlohmann::json::accept(*texto)) return std::nullopt;
    std::size_t i = 0;
    while (i < texto->size() && std::isspace(static_cast<unsigned char>((*texto)[i]))) ++i;
    if (i == texto->size() || (*texto)[i] != '{') return std::nullopt;
    return texto;
}

std::optional<nlohmann::json> TImageCacheProvider::LoadImageJson(const std::string& produto, int numero,
                                                                 bool thumbnail) {
    const std::optional<std::string> texto = LerArquivo(produto, numero, thumbnail);
    if (!texto) return std::nullopt;
    nlohmann::json j = nlohmann::json::parse(*texto, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    // A file without the picture's data (left by an earlier version) is no
    // picture: the server is asked again.
    const auto dados = j.find("data");
    if (dados == j.end() || !dados->is_string()) return std::nullopt;
    return j;
}

void TImageCacheProvider::ClearProduct(const std::string& produto) {
    const std::string pasta = PastaProduto(produto, false);
    if (pasta.empty()) return;
    std::error_code ec;
    for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        std::lock_guard<std::mutex> g(lock_);
        std::error_code ec2;
        if (it->is_regular_file(ec2)) fs::remove(it->path(), ec2);  // a file that cannot go is skipped
    }
}

}  // namespace produtoimagens
