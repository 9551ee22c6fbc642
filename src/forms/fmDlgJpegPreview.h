#pragma once
// TfrmDlgJpegPreview: the preview of a JPEG picture before it is attached
// ("Pré-visualização"): the user picks the scale ("Tamanho") and the
// compression ("Compressão"), both in percent, and sees the result and its
// size. The quality used is 100 minus the compression.
#include <string>

#include "fmDlgOkCancelHelpApp.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace forms {

class TfrmDlgJpegPreview : public TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    explicit TfrmDlgJpegPreview(const std::string& arquivo, QWidget* parent = nullptr);

    QLineEdit* edtPercTamanho = nullptr;
    QLineEdit* edtPercCompressao = nullptr;
    QPushButton* btnVisualizar = nullptr;
    QLabel* lblTamanhoArquivo = nullptr;
    QLabel* imgPrevisualizacao = nullptr;

    // Scales and recompresses the file into a temporary file of its own, shows
    // it and its size in whole kilobytes, and deletes it.
    void Visualizar();

    // True on Ok with the two values as the user left them; false on Cancel
    // with the values unchanged.
    static bool Executar(const std::string& arquivo, int& tamanho, int& compressao);

private:
    std::string arquivo_;
};

}  // namespace forms
