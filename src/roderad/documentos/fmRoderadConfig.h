#pragma once
// The settings dialog of the footer pictures of printed order documents: one
// picture per document kind (DAV, pre-sale, quote), each loaded from a file
// or cleared at once (TRoderadConfig); OK and Cancel only close the dialog.
//
// Each label shows the recommended picture size: the footer band of the model
// the station prints that kind with (0 x 0 for a thermal roll). A loaded file
// is converted to BMP in a temporary file made exclusively (random name, mode
// 0600), shown, stored, and the temporary file is removed in every case.
#include <functional>
#include <string>

#include "forms/fmDlgOkCancelHelpApp.h"
#include "uRoderadConfig.h"

class QLabel;
class QPushButton;

namespace roderad {

class TfrmRoderadConfig : public forms::TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    // How the picture file is chosen; "" when the user cancels.
    using TEscolherArquivo = std::function<std::string(QWidget* parent, const std::string& filtro)>;

    // escolher empty: the system's file dialog with the dialog's filter.
    // Raises the factory's text when a configured model number is refused.
    explicit TfrmRoderadConfig(TAmbienteRoderadConfig ambiente, TEscolherArquivo escolher = {},
                               QWidget* parent = nullptr);

    // Opens the dialog modally on the program's surroundings (Padrao of the
    // context) and frees it.
    static void Executar(const TContextoPrograma& contexto);

    static const char* const kFiltro;

    // Load and clear of one kind ("V", "P", "O"); errors are raised.
    void Carregar(const std::string& tipo);
    void Limpar(const std::string& tipo);

    QLabel* lblDAV = nullptr;
    QLabel* lblPreVenda = nullptr;
    QLabel* lblOrcamento = nullptr;
    QLabel* imgDAV = nullptr;
    QLabel* imgPreVenda = nullptr;
    QLabel* imgOrcamento = nullptr;
    QPushButton* btnCarregarDAV = nullptr;
    QPushButton* btnCarregarPreVenda = nullptr;
    QPushButton* btnCarregarOrcamento = nullptr;
    QPushButton* btnLimparDAV = nullptr;
    QPushButton* btnLimparPreVenda = nullptr;
    QPushButton* btnLimparOrcamento = nullptr;

private:
    TRoderadConfig regras_;
    TEscolherArquivo escolher_;

    QLabel* Imagem(const std::string& tipo) const;
    void MostrarArmazenada(const std::string& tipo);
};

}  // namespace roderad
