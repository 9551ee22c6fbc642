#pragma once
// Shared libraries bound by name at run time (the vendor libraries of the
// fiscal printers). A library is named by its logical name ("bemafi32.dll");
// the file is looked for only in the program's library folder, a setting, as
// the absolute path <folder>/<base name in lower case>.so. A bare name or the
// working folder is never searched, and a file or folder that others may
// write to is refused. Each loaded library is shared by its users: Carregar
// hands out one more reference to the same library, and the library is
// unloaded when the last user lets it go. Messages name the logical name.
// User-interface thread only.
#include <cstdint>
#include <memory>
#include <string>

namespace devices {

// The library folder; by default the folder of the program file.
std::string PastaBibliotecas();
// Sets the library folder (an empty text restores the default). A relative
// folder is refused with rtl::Exception.
void SetPastaBibliotecas(const std::string& pasta);
// The absolute file name that a logical name maps to.
std::string CaminhoBiblioteca(const std::string& nomeLogico);

class TBibliotecaCompartilhada {
public:
    // Loads the library, or hands out the one already loaded. A library that
    // cannot be loaded raises rtl::Exception "Impossível carregar DLL: %s"
    // with the logical name.
    static std::shared_ptr<TBibliotecaCompartilhada> Carregar(const std::string& nomeLogico);
    // How many users hold the library of the current folder now (0 when it is not loaded).
    static long Usuarios(const std::string& nomeLogico);
    // The version the library file reports through its exported version
    // function ("ov_versao_arquivo"); 0.0.0.0 when the file cannot be loaded
    // or exports none. Never raises.
    static void VersaoArquivo(const std::string& nomeLogico, std::uint16_t& major, std::uint16_t& minor,
                              std::uint16_t& release, std::uint16_t& build);

    ~TBibliotecaCompartilhada();
    TBibliotecaCompartilhada(const TBibliotecaCompartilhada&) = delete;
    TBibliotecaCompartilhada& operator=(const TBibliotecaCompartilhada&) = delete;

    // The address of an exported function, or nullptr.
    void* Funcao(const char* nome) const;
    const std::string& NomeLogico() const { return nomeLogico_; }
    const std::string& Caminho() const { return caminho_; }

private:
    TBibliotecaCompartilhada(std::string nomeLogico, std::string caminho, void* handle);
    std::string nomeLogico_;
    std::string caminho_;
    void* handle_ = nullptr;
};

}  // namespace devices
