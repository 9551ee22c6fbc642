/*
 * Maps logical library names to files in one folder, loads them with dlopen and shares each loaded
 * library among its users. The registry is keyed by full path and holds weak references, so the
 * users alone keep a library loaded and the last one to leave triggers dlclose. The folder setting
 * and the registry are process-wide and have no lock.
 */
#include "SharedLibrary.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <map>

#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace devices {

namespace {

std::string& PastaConfigurada() {
    static std::string pasta;
    return pasta;
}

// An entry stays after its library is unloaded; its weak reference is then empty, and the next
// Carregar of that path fills it again.
std::map<std::string, std::weak_ptr<TBibliotecaCompartilhada>>& Carregadas() {
    static std::map<std::string, std::weak_ptr<TBibliotecaCompartilhada>> mapa;
    return mapa;
}

std::string PastaDoPrograma() {
    char buf[4096];
    // readlink writes no terminating zero, so one byte is kept free for it.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "/";
    buf[n] = 0;
    std::string s(buf);
    auto p = s.rfind('/');
    return p == std::string::npos ? "/" : s.substr(0, p);
}

std::string Chave(const std::string& nomeLogico) {
    std::string s = nomeLogico;
    // The lambda takes unsigned char because tolower is undefined for negative values, which
    // accented letters may give in a plain char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// A file we may load: a regular file under an absolute path, neither it nor
// its folder writable by others.
bool Seguro(const std::string& caminho) {
    if (caminho.empty() || caminho[0] != '/') return false;
    struct stat st {};
    if (stat(caminho.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & S_IWOTH)) return false;
    auto p = caminho.rfind('/');
    std::string pasta = p == 0 ? "/" : caminho.substr(0, p);
    struct stat sp {};
    if (stat(pasta.c_str(), &sp) != 0 || !S_ISDIR(sp.st_mode)) return false;
    if ((sp.st_mode & S_IWOTH) && !(sp.st_mode & S_ISVTX)) return false;
    return true;
}

void* Abrir(const std::string& caminho) {
    if (!Seguro(caminho)) return nullptr;
    // RTLD_NOW makes a library with unresolved functions fail here and not at a later call.
    // RTLD_LOCAL keeps its symbols out of the resolution of other libraries, so two that export
    // the same names do not mix.
    return dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

std::string PastaBibliotecas() {
    const std::string& p = PastaConfigurada();
    return p.empty() ? PastaDoPrograma() : p;
}

void SetPastaBibliotecas(const std::string& pasta) {
    if (!pasta.empty() && pasta[0] != '/')
        throw rtl::Exception(rtl::Format("Pasta de bibliotecas inválida: %s", pasta));
    // "/opt/lib//" becomes "/opt/lib", while "/" stays as it is. Libraries already loaded are not
    // touched; later look-ups use the new folder.
    std::string p = pasta;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    PastaConfigurada() = p;
}

// With the folder "/opt/lib", "C:\Sis\BEMAFI32.DLL" becomes "/opt/lib/bemafi32.so". Lower case
// comes first, so the comparison with ".dll" matches any spelling of the ending.
std::string CaminhoBiblioteca(const std::string& nomeLogico) {
    std::string base = Chave(nomeLogico);
    // Only the file name of the logical name counts: no folder parts.
    auto barra = base.find_last_of("/\\");
    if (barra != std::string::npos) base = base.substr(barra + 1);
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".dll") == 0) base.resize(base.size() - 4);
    std::string pasta = PastaBibliotecas();
    return (pasta == "/" ? "" : pasta) + "/" + base + ".so";
}

// Takes over the handle: the destructor closes it.
TBibliotecaCompartilhada::TBibliotecaCompartilhada(std::string nomeLogico, std::string caminho, void* handle)
    : nomeLogico_(std::move(nomeLogico)), caminho_(std::move(caminho)), handle_(handle) {}

TBibliotecaCompartilhada::~TBibliotecaCompartilhada() {
    if (handle_) dlclose(handle_);
}

std::shared_ptr<TBibliotecaCompartilhada> TBibliotecaCompartilhada::Carregar(const std::string& nomeLogico) {
    auto& mapa = Carregadas();
    std::string caminho = CaminhoBiblioteca(nomeLogico);
    const std::string& chave = caminho;
    // Looking up an unknown path creates an empty entry, which does no harm if loading then fails,
    // since Usuarios counts 0 for it. A library found here keeps the logical name given by its
    // first user.
    if (auto existente = mapa[chave].lock()) return existente;
    void* handle = Abrir(caminho);
    if (!handle) throw rtl::Exception(rtl::Format("Impossível carregar DLL: %s", nomeLogico));
    // The constructor is private, so make_shared cannot be used.
    std::shared_ptr<TBibliotecaCompartilhada> lib(new TBibliotecaCompartilhada(nomeLogico, caminho, handle));
    mapa[chave] = lib;
    return lib;
}

long TBibliotecaCompartilhada::Usuarios(const std::string& nomeLogico) {
    auto& mapa = Carregadas();
    auto it = mapa.find(CaminhoBiblioteca(nomeLogico));
    // use_count counts the shared references only; the registry's weak one adds nothing.
    return it == mapa.end() ? 0 : it->second.use_count();
}

void TBibliotecaCompartilhada::VersaoArquivo(const std::string& nomeLogico, std::uint16_t& major, std::uint16_t& minor,
                                             std::uint16_t& release, std::uint16_t& build) {
    major = minor = release = build = 0;
    // A handle of its own, outside the registry. If the library is already in use, dlopen only
    // raises its reference count, so the dlclose below does not unload it for its users.
    void* handle = Abrir(CaminhoBiblioteca(nomeLogico));
    if (!handle) return;
    using TVersao = int (*)(int*, int*, int*, int*);
    if (auto f = reinterpret_cast<TVersao>(dlsym(handle, "ov_versao_arquivo"))) {
        int a = 0, b = 0, c = 0, d = 0;
        // A result of 0 from the function leaves the version at 0.0.0.0.
        if (f(&a, &b, &c, &d)) {
            major = static_cast<std::uint16_t>(a);
            minor = static_cast<std::uint16_t>(b);
            release = static_cast<std::uint16_t>(c);
            build = static_cast<std::uint16_t>(d);
        }
    }
    dlclose(handle);
}

// The address is valid only while the library is loaded, so the caller must hold its shared
// reference for as long as it uses the function.
void* TBibliotecaCompartilhada::Funcao(const char* nome) const { return handle_ ? dlsym(handle_, nome) : nullptr; }

}  // namespace devices
