// The build's own functions (cmake/ProjectOptions.cmake) on small projects
// made for each case: a library's folder whose .cpp files are not all in a
// list of sources stops the configuration, naming them.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/ShellOutput.h"

namespace {

namespace fs = std::filesystem;

class Projeto {
public:
    explicit Projeto(const std::map<std::string, std::string>& arquivos) {
        char modelo[] = "/tmp/project-options-XXXXXX";
        raiz_ = ::mkdtemp(modelo);
        for (const auto& [caminho, texto] : arquivos) {
            fs::create_directories((raiz_ / "fontes" / caminho).parent_path());
            std::ofstream(raiz_ / "fontes" / caminho) << texto;
        }
    }
    ~Projeto() { fs::remove_all(raiz_); }
    Projeto(const Projeto&) = delete;
    Projeto& operator=(const Projeto&) = delete;

    // Configures the project; what CMake wrote, then "rc=<exit code>".
    std::string Configurar() const {
        return testsupport::ShellOutput(std::string(RODERAD_CMAKE) + " -S " + (raiz_ / "fontes").string() + " -B " +
                                        (raiz_ / "build").string() + " -DRODERAD_LLD=OFF 2>&1; echo rc=$?");
    }

private:
    fs::path raiz_;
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
