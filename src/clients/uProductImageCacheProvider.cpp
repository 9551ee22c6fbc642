/*
 * Keeps product pictures as JSON files on disk and lets in only objects whose "data" decodes to a
 * JPEG. A save runs from the picture check through a temporary file to a rename, after which Podar
 * trims the whole root. Both loads read through LerArquivo, but LoadImageJson decodes the picture
 * again while LoadImage checks only that the text is a JSON object. PastaProduto stands in front
 * of every path, so an empty root or a refused key turns each operation into a quiet no-op. The
 * mutex serves one provider object; towards other objects and processes it is the rename that
 * keeps half-written pictures out of sight.
 */
#include "uProductImageCacheProvider.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "ov_api/uJpeg.h"

namespace fs = std::filesystem;

namespace produtoimagens {

namespace {

// Makes the folder (and its parents) readable by the owner only.
bool CriarPasta(const std::string& pasta) {
    std::error_code ec;
    // A folder already there is accepted with its mode unchanged; only those made here get 0700.
    // Parents come first, because mkdir makes one level: for "/a/b/c" with only "/a" present, the
    // inner call makes "/a/b" before "c" is tried. The comparison with its own parent stops the
    // recursion at "/".
    if (fs::is_directory(pasta, ec)) return true;
    const fs::path p(pasta);
    if (p.has_parent_path() && p.parent_path() != p && !CriarPasta(p.parent_path().string())) return false;
    if (::mkdir(pasta.c_str(), 0700) != 0 && errno != EEXIST) return false;
    // EEXIST may mean that another process made the folder in between, or that a plain file has
    // the name; this last look tells them apart.
    return fs::is_directory(pasta, ec);
}

// Takes the standard and the URL-safe alphabet alike, even mixed in one text; -1 marks a character
// outside both.
int ValorBase64(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+' || c == '-') return 62;
    if (c == '/' || c == '_') return 63;
    return -1;
}

}  // namespace

// Each letter adds 6 bits and a byte leaves as soon as 8 are waiting. "TWFu" gives 19, 22, 5, 46:
// "M" leaves after the second letter with 4 bits kept, "a" after the third with 2 kept, "n" after
// the fourth with none. Bits left at the end are dropped, so "TQ" and "TQ==" both give "M". The
// accumulator may overflow, since it is unsigned and only its low bits are read.
std::string DecodificarBase64(const std::string& texto) {
    std::string r;
    r.reserve(texto.size() * 3 / 4);
    unsigned acumulado = 0;
    int bits = 0;
    bool fim = false;
    for (char c : texto) {
        if (c == '\r' || c == '\n' || c == ' ') continue;
        if (c == '=') {
            // After the first "=" only more "=", blanks and line breaks may follow; a letter there
            // raises.
            fim = true;
            continue;
        }
        const int v = ValorBase64(c);
        if (v < 0 || fim) throw core::EJPEG("A imagem recebida não está em Base64");
        acumulado = (acumulado << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            r += static_cast<char>((acumulado >> bits) & 0xFF);
        }
    }
    return r;
}

std::string JpegDaImagem(const nlohmann::json& imagem) {
    const auto dados = imagem.is_object() ? imagem.find("data") : imagem.end();
    if (!imagem.is_object() || dados == imagem.end() || !dados->is_string())
        throw core::EJPEG("A imagem recebida não tem os dados da foto");
    const std::string& texto = dados->get_ref<const std::string&>();
    // Base64 takes four letters for three bytes: a longer text is refused unread.
    if (texto.size() / 4 * 3 > kTamanhoMaximoImagem + 3) throw core::EJPEG("A imagem recebida é grande demais");
    std::string jpeg = DecodificarBase64(texto);
    // The earlier test is an estimate with room for padding: exactly 4194304 bytes take 5592408
    // letters, estimated as 4194306, which the + 3 lets through. The decoded size decides here.
    if (jpeg.size() > kTamanhoMaximoImagem) throw core::EJPEG("A imagem recebida é grande demais");
    if (!core::JpegValido(jpeg, kLadoMaximoImagem)) throw core::EJPEG("A imagem recebida não é um JPEG");
    return jpeg;
}

std::string PastaCacheImagens() {
    // A relative value is passed over, as it would make the cache depend on the current directory.
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/roderad/bvimages";
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return std::string(home) + "/.cache/roderad/bvimages";
    return {};
}

bool ChaveProdutoSegura(const std::string& produto) {
    if (produto.empty() || produto == "." || produto == "..") return false;
    // A zero byte is refused because the system calls take C strings: the name would end there and
    // point at another product's folder.
    for (char c : produto)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

TImageCacheProvider::TImageCacheProvider(std::string pastaRaiz, std::uintmax_t limiteBytes)
    : raiz_(std::move(pastaRaiz)), limite_(limiteBytes) {}

// Without criar this only builds the name, so looking up a product that was never cached leaves no
// empty folder behind.
std::string TImageCacheProvider::PastaProduto(const std::string& produto, bool criar) {
    if (raiz_.empty() || !ChaveProdutoSegura(produto)) return {};
    const std::string pasta = raiz_ + "/" + produto;
    if (criar) {
        // The root's mode is set again after this call, because CriarPasta leaves an existing
        // folder as it finds it.
        if (!CriarPasta(raiz_)) return {};
        ::chmod(raiz_.c_str(), 0700);
        if (!CriarPasta(pasta)) return {};
    }
    return pasta;
}

std::string TImageCacheProvider::NomeArquivo(const std::string& produto, int numero, bool thumbnail) {
    const std::string pasta = PastaProduto(produto, true);
    if (pasta.empty()) return {};
    // Picture 3 becomes "3.json" or "3_thumbnail.json". LerArquivo builds the same name itself, so
    // the two must change together.
    return pasta + "/" + std::to_string(numero) + (thumbnail ? "_thumbnail.json" : ".json");
}

void TImageCacheProvider::SaveImage(const std::string& produto, int numero, const std::string& jsonImagem,
                                    bool thumbnail) {
    const nlohmann::json j = nlohmann::json::parse(jsonImagem, nullptr, false);
    // Only a picture is kept: anything else would come back from the cache as
    // a broken picture on every later look at the product, and the server
    // would never be asked again.
    if (j.is_discarded() || !j.is_object()) return;
    try {
        // The bytes are thrown away; only whether the call raises matters.
        JpegDaImagem(j);
    } catch (const core::EJPEG&) {
        return;
    }
    const std::string texto = j.dump(-1, ' ', true);
    std::lock_guard<std::mutex> g(lock_);
    const std::string nome = NomeArquivo(produto, numero, thumbnail);
    if (nome.empty()) return;
    static std::atomic<unsigned> serie{0};
    // Process id and counter keep two writers off the same temporary file. It lies in the
    // product's folder, so the rename stays within one file system and replaces the old picture in
    // one step.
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
    // The data is flushed before the rename, so that the final name does not point at unwritten
    // content after a crash. The call stands before "&& ok" so that the descriptor is synced and
    // closed even when writing failed.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temp.c_str(), nome.c_str()) != 0) {
        ::unlink(temp.c_str());
        return;
    }
    // Runs with lock_ held; Podar must not take it again, because std::mutex is not recursive.
    Podar(nome);
}

void TImageCacheProvider::Podar(const std::string& manter) {
    struct Arquivo {
        fs::path caminho;
        std::uintmax_t tamanho;
        fs::file_time_type escrito;
    };
    std::vector<Arquivo> arquivos;
    std::uintmax_t total = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(raiz_, ec), fim; !ec && it != fim; it.increment(ec)) {
        std::error_code ec2;
        if (!it->is_regular_file(ec2)) continue;
        const std::uintmax_t tamanho = it->file_size(ec2);
        if (ec2) continue;
        // The file to keep counts towards the total before it is left out of the candidates. With
        // a limit of 100, files of 60 (oldest) and 30 and a kept one of 40 make 130; removing the
        // 60 gives 70 and the loop stops. A kept file that alone exceeds the limit still stays.
        total += tamanho;
        if (it->path() == fs::path(manter)) continue;
        arquivos.push_back({it->path(), tamanho, it->last_write_time(ec2)});
    }
    if (total <= limite_) return;
    std::sort(arquivos.begin(), arquivos.end(),
              [](const Arquivo& a, const Arquivo& b) { return a.escrito < b.escrito; });
    for (const Arquivo& a : arquivos) {
        if (total <= limite_) break;
        std::error_code ec2;
        if (fs::remove(a.caminho, ec2)) total -= a.tamanho;  // one that cannot go is skipped
    }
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
    // The size only saves reallocations; the loop reads to the end whatever fstat said.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) texto.reserve(static_cast<std::size_t>(st.st_size));
    char bloco[16384];
    for (;;) {
        const ssize_t n = ::read(fd, bloco, sizeof bloco);
        if (n < 0 && errno == EINTR) continue;
        // A read error ends the loop like the end of the file. A text cut short is no complete
        // JSON object, so both loads turn it down.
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
    // Valid JSON may also be an array or a number; the first character that is no blank tells an
    // object without building the tree.
    std::size_t i = 0;
    while (i < texto->size() && std::isspace(static_cast<unsigned char>((*texto)[i]))) ++i;
    if (i == texto->size() || (*texto)[i] != '{') return std::nullopt;
    return texto;
}

std::optional<nlohmann::json> TImageCacheProvider::LoadImageJson(const std::string& produto, int numero,
                                                                 bool thumbnail) {
    const std::optional<std::string> texto = LerArquivo(produto, numero, thumbnail);
    if (!texto) return std::nullopt;
    // What passes here has a "data" string that decodes, and TGetImageDataTask::Execute relies on
    // that when it reads the field unchecked.
    nlohmann::json j = nlohmann::json::parse(*texto, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    // A file that holds no picture (left by an earlier version) is not one:
    // the server is asked again.
    try {
        JpegDaImagem(j);
    } catch (const core::EJPEG&) {
        return std::nullopt;
    }
    return j;
}

void TImageCacheProvider::ClearProduct(const std::string& produto) {
    const std::string pasta = PastaProduto(produto, false);
    if (pasta.empty()) return;
    std::error_code ec;
    for (fs::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec)) {
        // Locked per file, so loads and saves on this object can run between two deletions. The
        // folder itself stays.
        std::lock_guard<std::mutex> g(lock_);
        std::error_code ec2;
        if (it->is_regular_file(ec2)) fs::remove(it->path(), ec2);  // a file that cannot go is skipped
    }
}

}  // namespace produtoimagens
