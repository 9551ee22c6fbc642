#pragma once
// The local cache of the product photos: one folder per product key under a
// per-user folder only its owner can read, one JSON file per picture
// ("<n>.json", "<n>_thumbnail.json") holding the server's picture object.
// Only a picture that decodes is kept, and the folder is kept under a size:
// past it, the files written longest ago go first.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace produtoimagens {

// The program's cache folder: "$XDG_CACHE_HOME/roderad/bvimages" (or
// "$HOME/.cache/roderad/bvimages"); "" when neither is an absolute path.
std::string PastaCacheImagens();

// What the whole cache folder may hold (200 MB) and the largest picture kept
// or shown (4 MB of JPEG, at most 10000 pixels a side).
constexpr std::uintmax_t kLimiteCacheImagens = 200u * 1024u * 1024u;
constexpr std::size_t kTamanhoMaximoImagem = 4u * 1024u * 1024u;
constexpr int kLadoMaximoImagem = 10000;

// The JPEG bytes of a Base64 text; anything that is not Base64 raises core::EJPEG.
std::string DecodificarBase64(const std::string& texto);

// The JPEG bytes of a picture object of the server; raises core::EJPEG in
// words when it holds no picture: "A imagem recebida não tem os dados da
// foto", "A imagem recebida não está em Base64", "A imagem recebida é grande
// demais", "A imagem recebida não é um JPEG".
std::string JpegDaImagem(const nlohmann::json& imagem);

class TImageCacheProvider {
public:
    // The cache under this folder (empty: no cache, nothing is read or
    // written), holding at most limiteBytes in all.
    explicit TImageCacheProvider(std::string pastaRaiz, std::uintmax_t limiteBytes = kLimiteCacheImagens);

    // Writes the picture object (compact, every non-ASCII character as a \u
    // escape) to a temporary file renamed over the picture's file, then lets
    // the oldest files of the folder go while it holds more than its limit.
    // Does nothing without a file name, or for an object that is no picture
    // (JpegDaImagem raises).
    void SaveImage(const std::string& produto, int numero, const std::string& jsonImagem, bool thumbnail);
    // The picture object; nothing when the file is missing, unreadable or not
    // a JSON object.
    std::optional<std::string> LoadImage(const std::string& produto, int numero, bool thumbnail);
    // The same picture object read once into JSON; nothing in the same cases
    // nor for an object that is no picture (JpegDaImagem raises), so the
    // server is asked again.
    std::optional<nlohmann::json> LoadImageJson(const std::string& produto, int numero, bool thumbnail);
    // Deletes every file of the product's folder; one that cannot be deleted is skipped.
    void ClearProduct(const std::string& produto);

    // The picture's file; empty when the key is not one plain path component
    // or the folder cannot be made. Makes the product's folder.
    std::string NomeArquivo(const std::string& produto, int numero, bool thumbnail);

private:
    std::string PastaProduto(const std::string& produto, bool criar);
    // The picture's file as it is; nothing when it is missing or unreadable.
    std::optional<std::string> LerArquivo(const std::string& produto, int numero, bool thumbnail);
    // Removes the files written longest ago while the folder holds more than
    // the limit; the file just written stays.
    void Podar(const std::string& manter);

    std::string raiz_;
    std::uintmax_t limite_;
    std::mutex lock_;
};

// True when the key can name a folder: not empty, no separator, not "." or "..".
bool ChaveProdutoSegura(const std::string& produto);

}  // namespace produtoimagens
