#pragma once
// The local cache of the product photos: one folder per product key under a
// per-user folder only its owner can read, one JSON file per picture
// ("<n>.json", "<n>_thumbnail.json") holding the server's picture object.
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace produtoimagens {

// The program's cache folder: "$XDG_CACHE_HOME/roderad/bvimages" (or
// "$HOME/.cache/roderad/bvimages"); "" when neither is an absolute path.
std::string PastaCacheImagens();

class TImageCacheProvider {
public:
    // The cache under this folder (empty: no cache, nothing is read or written).
    explicit TImageCacheProvider(std::string pastaRaiz);

    // Writes the picture object (compact, every non-ASCII character as a \u
    // escape) to a temporary file renamed over the picture's file. Does
    // nothing without a file name, without an object, or for an object
    // without the picture's data (a text "data").
    void SaveImage(const std::string& produto, int numero, const std::string& jsonImagem, bool thumbnail);
    // The picture object; nothing when the file is missing, unreadable or not
    // a JSON object.
    std::optional<std::string> LoadImage(const std::string& produto, int numero, bool thumbnail);
    // The same picture object read once into JSON; nothing in the same cases
    // nor for an object without the picture's data (a text "data").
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

    std::string raiz_;
    std::mutex lock_;
};

// True when the key can name a folder: not empty, no separator, not "." or "..".
bool ChaveProdutoSegura(const std::string& produto);

}  // namespace produtoimagens
