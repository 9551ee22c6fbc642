// Every test program keeps the program's caches (the product photos and the
// like, under $XDG_CACHE_HOME) in a folder of its own, made when it starts and
// removed when it ends: a test never reads what another test program, or the
// user's own program, left in ~/.cache, and leaves nothing there. A child
// process started by a test (the program run again) keeps its parent's folder.
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr const char* kModeloPastaCache = "/tmp/roderad-test-cache-";

class TPastaCacheTeste {
public:
    TPastaCacheTeste() {
        const char* herdada = std::getenv("XDG_CACHE_HOME");
        if (herdada && std::strncmp(herdada, kModeloPastaCache, std::strlen(kModeloPastaCache)) == 0) return;
        std::string modelo = std::string(kModeloPastaCache) + "XXXXXX";
        if (!::mkdtemp(modelo.data())) return;
        pasta_ = modelo;
        ::setenv("XDG_CACHE_HOME", pasta_.c_str(), 1);
    }
    ~TPastaCacheTeste() {
        if (pasta_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(pasta_, ec);
    }
    TPastaCacheTeste(const TPastaCacheTeste&) = delete;
    TPastaCacheTeste& operator=(const TPastaCacheTeste&) = delete;

private:
    std::string pasta_;
};

const TPastaCacheTeste pastaCacheTeste;

}  // namespace
