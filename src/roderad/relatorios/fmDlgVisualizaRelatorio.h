#pragma once
// The text print-job viewer: shows a text file laid out for a text-mode
// printer (read as Windows-1252) in a read-only editor, and from there prints
// it page by page on a page printer, saves it as .txt or .prn (CR LF line
// ends), searches it (Ctrl+L, F3, without case distinction) and shows or hides
// the special characters.
//
// Options (bits): 1 the save button is shown, 2 the print button is shown,
// 4 special characters are shown, 8 the caption shows the file name.
//
// Printing draws the lines with TImpressoraTextoPagina: Liberation Mono sized
// so 119 columns span the page, each line from column 4, a new page before
// every line number that is a multiple of 90 (pages of 89, 90, 90... lines).
// A print error is shown through the dialog service and the dialog stays open.
//
// The e-mail operation (its button is never shown) sends the text through the
// general account; when the account authenticates, the password goes only
// over verified TLS.
#include <functional>
#include <string>
#include <vector>

#include "forms/fmDlgOkCancelHelpApp.h"

class QLabel;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPrinter;
class QStatusBar;

namespace brevanto {
class TConfig;
}
namespace core {
struct TSMTPData;
}
namespace forms {
class TqvButton;
}

namespace roderad {

// Lines of text on a page printer, in the text-mode layout described above.
class TImpressoraTextoPagina {
public:
    static constexpr int kColunas = 119;
    static constexpr int kLinhasPorPagina = 90;
    static constexpr int kColunaInicial = 4;
    // The 1-based line numbers that start a new page (90, 180, ...).
    static bool NovaPaginaAntes(int numeroLinha) { return numeroLinha % kLinhasPorPagina == 0; }
    // Draws the lines on the printer (one job); errors raise rtl::Exception.
    static void Imprimir(QPrinter& impressora, const std::vector<std::string>& linhas, const std::string& titulo);
};

class TfrmDlgVisualizaRelatorio : public forms::TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    enum : int { opSalvar = 1, opImprimir = 2, opCaracteresEspeciais = 4, opNomeArquivo = 8 };

    explicit TfrmDlgVisualizaRelatorio(QWidget* parent = nullptr);
    ~TfrmDlgVisualizaRelatorio() override;

    // Creates the dialog, sets the right edge, applies the options, loads the
    // file and shows the dialog modally (through the dialog service); the text
    // is sent from the account contaEmail gives (ContaEmail).
    static void Executar(const std::string& arquivo, int margemDireita, int opcoes,
                         std::function<core::TSMTPData()> contaEmail);

    // Stores the name; loads the file's lines when it exists (Windows-1252).
    void CarregarArquivo(const std::string& arquivo);
    void AplicarOpcoes();
    int Opcoes() const { return opcoes_; }
    void SetOpcoes(int opcoes);
    int MargemDireita() const { return margemDireita_; }
    void SetMargemDireita(int coluna) { margemDireita_ = coluna; }
    const std::string& NomeArquivo() const { return arquivo_; }
    std::vector<std::string> Linhas() const;

    void Localizar();
    void LocalizarProximo();
    void Salvar();
    void Imprimir();
    void EnviarEmail();

    // Sets up the printer before a job (the print dialog by default); false
    // cancels the job. Tests point it at a PDF file.
    std::function<bool(QPrinter&)> ConfigurarImpressora;
    // Asks for the save target (the save dialog by default); empty cancels.
    std::function<std::string()> EscolherArquivoSalvar;
    // The account the text is sent from (the one Executar is given); without
    // one, sending raises core::EOperacaoInvalida before asking anything.
    std::function<core::TSMTPData()> ContaEmail;

    QPlainTextEdit* Memo1 = nullptr;
    QLabel* lblAvisoCaractEspec = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* lblPosicao = nullptr;
    forms::TqvButton* btnSalvar = nullptr;
    forms::TqvButton* btnEnviarEmail = nullptr;
    QMenu* popEditorMenu = nullptr;
    QAction* mnuExibirCaractEspeciais = nullptr;
    QAction* actLocalizar = nullptr;
    QAction* actLocalizarProximo = nullptr;

protected:
    bool FormKeyDown(QKeyEvent& key) override;

private:
    void AtualizarPosicao();
    void AlternarCaracteresEspeciais(bool marcado);

    std::string textoBusca_;
    std::string arquivo_;
    int opcoes_ = 0;
    int margemDireita_ = 132;
};

// The configuration's general e-mail account as the mail sender takes it; an
// account that authenticates always goes over verified TLS.
core::TSMTPData ContaEmailGeral(brevanto::TConfig& config);

}  // namespace roderad
