/*
 * Creates uniquely named temporary files whose lifetime follows a C++ object.
 * NomeArquivoTemporario checks the extension, gets the folder from PastaTemporaria and passes the
 * path and open descriptor to a TArquivoTemporario, whose destructor closes and unlinks the file.
 */
#include "uBVImageViewUtils.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "rtl/Exceptions.h"

namespace forms {

namespace {

// Reads errno, so it has to be called straight after the failing system call.
[[noreturn]] void ErroDoSistema() { throw rtl::Exception(std::strerror(errno)); }

}  // namespace

TArquivoTemporario::TArquivoTemporario(std::string caminho, int fd) : caminho_(std::move(caminho)), fd_(fd) {}

TArquivoTemporario::~TArquivoTemporario() {
    if (fd_ >= 0) ::close(fd_);
    ::unlink(caminho_.c_str());
}

const std::string& TBVImageViewUtils::PastaTemporaria() {
    static std::mutex trava;
    static std::string pasta;
    std::lock_guard<std::mutex> g(trava);
    // The folder is tested on each call, so one deleted while the program runs is replaced by a
    // new one.
    if (pasta.empty() || !std::filesystem::is_directory(pasta)) {
        std::string modelo = (std::filesystem::temp_directory_path() / "roderad_imagens_XXXXXX").string();
        if (!::mkdtemp(modelo.data())) ErroDoSistema();  // mkdtemp makes it with mode 0700
        pasta = modelo;
    }
    return pasta;
}

std::unique_ptr<TArquivoTemporario> TBVImageViewUtils::NomeArquivoTemporario(const std::string& extensao) {
    if (extensao.find('/') != std::string::npos || extensao.find('\0') != std::string::npos)
        throw rtl::Exception("Extensão de arquivo inválida");
    const std::string ext = extensao.empty() || extensao[0] == '.' ? extensao : "." + extensao;
    std::string modelo = PastaTemporaria() + "/TMPXXXXXX" + ext;
    // The suffix length tells mkostemps where the X's end: 4 for ".jpg". O_CLOEXEC closes the
    // descriptor in programs started by exec.
    const int fd = ::mkostemps(modelo.data(), static_cast<int>(ext.size()), O_CLOEXEC);
    if (fd < 0) ErroDoSistema();
    return std::make_unique<TArquivoTemporario>(modelo, fd);
}

}  // namespace forms
