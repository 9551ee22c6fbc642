#pragma once
// TBVImageViewUtils: temporary files for the photo screens and the footer
// pictures of the printed documents.
//
// NomeArquivoTemporario makes a new empty file with the extension asked for,
// under a name no one else holds, in this process's private temporary folder
// (mode 0700, under the system's temporary folder). The file is created by
// the call itself (never a name that is only guessed to be free) and stays
// open while the returned object lives; releasing the object deletes it.
#include <memory>
#include <string>

namespace forms {

class TArquivoTemporario {
public:
    TArquivoTemporario(std::string caminho, int fd);
    ~TArquivoTemporario();  // closes and deletes the file
    TArquivoTemporario(const TArquivoTemporario&) = delete;
    TArquivoTemporario& operator=(const TArquivoTemporario&) = delete;

    const std::string& Caminho() const { return caminho_; }
    // The open descriptor (read and write), owned by this object.
    int Descritor() const { return fd_; }

private:
    std::string caminho_;
    int fd_;
};

class TBVImageViewUtils {
public:
    // A new empty file named "TMP" + a unique part + extensao (".jpg", "png"
    // or ""; a leading dot is added when missing). An extension with a folder
    // separator is refused; a failing system call raises the system's message.
    static std::unique_ptr<TArquivoTemporario> NomeArquivoTemporario(const std::string& extensao);
    // The private folder the files go into (made on first use).
    static const std::string& PastaTemporaria();
};

}  // namespace forms
