// The build's own functions (cmake/ProjectOptions.cmake) on small projects
// made for each case: a library's folder whose .cpp files are not all in a
// list of sources stops the configuration, naming them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/PastaTemporaria.h"
#include "support/ShellOutput.h"

namespace {

// A project made of the given files (under fontes/), configured in build/.
class Projeto {
public:
    explicit Projeto(const std::map<std::string, std::string>& arquivos) {
        std::map<std::string, std::string> fontes;
        for (const auto& [caminho, texto] : arquivos) fontes["fontes/" + caminho] = texto;
        pasta_.Escrever(fontes);
    }

    // Configures the project; what CMake wrote, then "rc=<exit code>".
    std::string Configurar() const {
        const std::filesystem::path& raiz = pasta_.Caminho();
        return testsupport::ShellOutput(std::string(RODERAD_CMAKE) + " -S " + (raiz / "fontes").string() + " -B " +
                                        (raiz / "build").string() + " -DRODERAD_LLD=OFF 2>&1; echo rc=$?");
    }

private:
    testsupport::PastaTemporaria pasta_;
};

// A project of one library (lib/, its sources x.cpp and, in a sub-folder with
// no list of its own, parte/y.cpp), and a folder with a CMakeLists.txt of its
// own that the project does not add.
std::map<std::string, std::string> ProjetoCom(const std::map<std::string, std::string>& extras) {
    std::map<std::string, std::string> arquivos = {
        {"CMakeLists.txt", "cmake_minimum_required(VERSION 3.22)\nproject(p CXX)\ninclude(" RODERAD_FONTES
                           "/cmake/ProjectOptions.cmake)\nadd_subdirectory(lib)\n"},
        {"lib/CMakeLists.txt", "ov_add_library(ov_x SOURCES x.cpp parte/y.cpp)\n"},
        {"lib/x.cpp", "int x() { return 1; }\n"},
        {"lib/parte/y.cpp", "int y() { return 2; }\n"},
        {"lib/propria/CMakeLists.txt", "ov_add_library(ov_z SOURCES z.cpp)\n"},
        {"lib/propria/z.cpp", "int z() { return 3; }\n"},
        {"lib/propria/outra.cpp", "int outra() { return 4; }\n"},
    };
    for (const auto& [caminho, texto] : extras) arquivos[caminho] = texto;
    return arquivos;
}

TEST(SourceListsTest, EveryFileListedConfigures) {
    const std::string saida = Projeto(ProjetoCom({})).Configurar();
    EXPECT_NE(saida.find("rc=0"), std::string::npos) << saida;
}

TEST(SourceListsTest, AFileInNoListStopsTheConfigurationNamingIt) {
    const std::string saida =
        Projeto(ProjetoCom({{"lib/esquecido.cpp", "int e() { return 5; }\n"}, {"lib/parte/solto.cpp", ""}}))
            .Configurar();
    EXPECT_EQ(saida.find("rc=0"), std::string::npos) << saida;
    // (CMake folds the message's lines where it likes.)
    EXPECT_NE(saida.find("esquecido.cpp, parte/solto.cpp:"), std::string::npos) << saida;
    EXPECT_NE(saida.find("in no list of sources"), std::string::npos) << saida;
    // A sub-folder with a list of its own is not this folder's to check.
    EXPECT_EQ(saida.find("outra.cpp"), std::string::npos) << saida;
}

}  // namespace
