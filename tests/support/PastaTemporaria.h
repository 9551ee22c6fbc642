// A folder of its own under /tmp for a test's files, removed with everything
// in it when the test is done (tests that run a check or a configuration on a
// tree they make).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace testsupport {

class PastaTemporaria {
public:
    PastaTemporaria() {
        char modelo[] = "/tmp/roderad-teste-XXXXXX";
        raiz_ = ::mkdtemp(modelo);
    }
    ~PastaTemporaria() { std::filesystem::remove_all(raiz_); }
    PastaTemporaria(const PastaTemporaria&) = delete;
    PastaTemporaria& operator=(const PastaTemporaria&) = delete;

    const std::filesystem::path& Caminho() const { return raiz_; }

    // Writes each file (its path under the folder, its text), making the
    // folders it sits in.
    void Escrever(const std::map<std::string, std::string>& arquivos) const {
        for (const auto& [caminho, texto] : arquivos) {
            std::filesystem::create_directories((raiz_ / caminho).parent_path());
            std::ofstream(raiz_ / caminho) << texto;
        }
    }

private:
    std::filesystem::path raiz_;
};

}  // namespace testsupport
