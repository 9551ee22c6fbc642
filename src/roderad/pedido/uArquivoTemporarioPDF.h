#pragma once
// TArquivoTemporarioPDF: the temporary PDF of an order's document, owned until
// it is handed on. The e-mail hand-off holds the PDF it is given in one of
// these, so a failure before the send leaves no customer document behind.
// No shared state; any thread.
#include <string>
#include <utility>

namespace roderad {

// Owns a file: deletes it when the holder goes, unless Liberar handed it on.
// Moving passes the ownership. The send dialog keeps the PDF attachment in
// one of these (adopting the name it was given) so the file goes away when
// the dialog closes, sent or cancelled.
class TArquivoTemporarioPDF {
public:
    TArquivoTemporarioPDF() = default;
    // Takes over an existing file.
    explicit TArquivoTemporarioPDF(std::string caminho) : caminho_(std::move(caminho)) {}
    ~TArquivoTemporarioPDF();
    TArquivoTemporarioPDF(TArquivoTemporarioPDF&& outro) noexcept;
    TArquivoTemporarioPDF& operator=(TArquivoTemporarioPDF&& outro) noexcept;
    TArquivoTemporarioPDF(const TArquivoTemporarioPDF&) = delete;
    TArquivoTemporarioPDF& operator=(const TArquivoTemporarioPDF&) = delete;

    // A new empty file in the folder named prefix + random part + suffix,
    // created exclusively with mode 0600 (an existing name is never reused
    // or followed). Raises rtl::EInOutError when it cannot be created.
    static TArquivoTemporarioPDF Criar(const std::string& pasta, const std::string& prefixo, const std::string& sufixo);

    const std::string& Caminho() const { return caminho_; }
    bool Vazio() const { return caminho_.empty(); }
    // Hands the file on: the holder forgets it without deleting it.
    std::string Liberar();
    // Deletes the file now (nothing when it is already gone).
    void Excluir();

private:
    std::string caminho_;
};

}  // namespace roderad
