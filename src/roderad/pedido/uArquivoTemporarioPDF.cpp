/*
 * Owns a temporary file through its path alone: an empty path means nothing is owned, and Excluir
 * then returns at once. Criar makes the file and wraps its path, and moving carries that path to
 * another holder. Liberar empties the path, so the destructor's later Excluir leaves the handed-on
 * file in place.
 */
#include "uArquivoTemporarioPDF.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "rtl/Exceptions.h"
#include "rtl/Format.h"

namespace roderad {

TArquivoTemporarioPDF::~TArquivoTemporarioPDF() { Excluir(); }

TArquivoTemporarioPDF::TArquivoTemporarioPDF(TArquivoTemporarioPDF&& outro) noexcept
    : caminho_(std::move(outro.caminho_)) {
    // A moved-from string may keep its text, and the source's destructor would then delete the
    // file now owned here.
    outro.caminho_.clear();
}

TArquivoTemporarioPDF& TArquivoTemporarioPDF::operator=(TArquivoTemporarioPDF&& outro) noexcept {
    if (this != &outro) {
        Excluir();
        caminho_ = std::move(outro.caminho_);
        outro.caminho_.clear();
    }
    return *this;
}

TArquivoTemporarioPDF TArquivoTemporarioPDF::Criar(const std::string& pasta, const std::string& prefixo,
                                                   const std::string& sufixo) {
    std::string modelo = pasta;
    if (!modelo.empty() && modelo.back() != '/') modelo += '/';
    // Prefix "ped" and suffix ".pdf" give "pedXXXXXX.pdf"; mkstemps overwrites the six X in place
    // and needs the suffix length, 4, to find them.
    modelo += prefixo + "XXXXXX" + sufixo;
    // mkstemps opens with O_CREAT | O_EXCL and mode 0600: a name that exists
    // (a file or a link planted in the shared folder) is never opened.
    const int fd = ::mkstemps(modelo.data(), static_cast<int>(sufixo.size()));
    if (fd < 0) {
        // Saved first, because building the message may change errno.
        const int erro = errno;
        throw rtl::EInOutError(
            rtl::Format("Não foi possível criar o arquivo temporário em %s: %s", pasta, std::strerror(erro)));
    }
    ::close(fd);
    return TArquivoTemporarioPDF(modelo);
}

std::string TArquivoTemporarioPDF::Liberar() { return std::exchange(caminho_, std::string()); }

void TArquivoTemporarioPDF::Excluir() {
    if (caminho_.empty()) return;
    ::unlink(caminho_.c_str());
    caminho_.clear();
}

}  // namespace roderad
