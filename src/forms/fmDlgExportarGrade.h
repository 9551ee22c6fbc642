#pragma once
// TfrmDlgExportarGrade: the format choice of a grid export (spreadsheet, CSV,
// tab-separated text or HTML; the spreadsheet first) and the file to write.
// Exportar runs it and writes the grid through TmxDCDBGridExport.
#include <string>

#include "fmDlgOkCancelHelp.h"
#include "mxDCDBGridExport.h"

class QComboBox;
class QLineEdit;

namespace forms {

class TfrmDlgExportarGrade : public TfrmDlgOkCancelHelp {
    Q_OBJECT
public:
    TfrmDlgExportarGrade(const std::string& arquivoSugerido, QWidget* parent = nullptr);
    QComboBox* cboFormato = nullptr;
    QLineEdit* edtArquivo = nullptr;
    TFormatoExportacao Formato() const;
    // The file name with the chosen format's extension when it has none.
    std::string Arquivo() const;

    // False when cancelled or the grid cannot be exported (nothing written).
    static bool Exportar(TmxDCDBGridExport& exportador, const std::string& arquivoSugerido);

private:
    void TrocarExtensao();
};

}  // namespace forms
