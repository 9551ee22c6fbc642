#pragma once
// Picking-list model 1: fixed-width text for a dot-matrix printer.
//
// The list is written in Windows-1252 with CR LF line ends into a temporary
// file of its own (created exclusively, random name, owner-only), 133 columns
// wide with a page header on every page and form feeds between pages. With
// the preview flag the file is shown in the text print-job viewer and no byte
// goes to a printer; otherwise the printer set-up bytes, the file and the
// restore bytes 1B 50 12 go as one raw job to the picking-list printer. The
// file is deleted in every case.
#include <functional>
#include <string>
#include <vector>

#include "uRomaneioSeparacao.h"

namespace roderad {

class TRomaneioSeparacaoMatricial : public TCustomImpressorRomaneioSeparacao {
public:
    using TCustomImpressorRomaneioSeparacao::TCustomImpressorRomaneioSeparacao;
    ~TRomaneioSeparacaoMatricial() override;

    // The ESC/P set-up bytes: reset, draft (when asked), 1/8 or 1/6 inch line
    // spacing, no perforation skip, pitch, page length (when above 0).
    static std::string SequenciaInicializacao(bool oitavoPolegada, bool condensado, int linhasPagina, bool rascunho);

    // Takes the item query and composes the list's bytes (Windows-1252, CR LF).
    std::string MontarTexto();

    // Shows the file in the viewer; tests replace it (the default opens
    // TfrmDlgVisualizaRelatorio with right edge 137, options 2 and the
    // surroundings' e-mail account).
    std::function<void(const std::string& arquivo)> Visualizador;

protected:
    void RestaurarImpressora() override;
    void IniciarImpressao() override;
    void FinalizarImpressao() override;
    void CancelarImpressao() noexcept override;
    void PrepararImpressao() override;
    void ImprimirDocumento() override;
    // The customer lines of the page header (and the order line under each),
    // with how many of them count against the page length.
    void LinhasCliente(std::vector<std::string>& linhas, int& contadas);
    // Sends the set-up sequence into the raw job.
    virtual void InicializarMatricial(bool oitavoPolegada, bool condensado, int linhasPagina, bool rascunho);
};

// A temporary file of its own, created exclusively with a random name and
// owner-only permissions, deleted when the object goes.
class TArquivoTemporario {
public:
    // In the system's temporary folder, the name starting with the prefix.
    explicit TArquivoTemporario(const std::string& prefixo);
    ~TArquivoTemporario();
    TArquivoTemporario(const TArquivoTemporario&) = delete;
    TArquivoTemporario& operator=(const TArquivoTemporario&) = delete;
    const std::string& Nome() const { return nome_; }
    // Replaces the file's content; a failed or short write raises rtl::EInOutError.
    void Escrever(const std::string& bytes);

private:
    std::string nome_;
    int fd_ = -1;
};

}  // namespace roderad
