/*
 * Asks for a format and a target file, then hands both to the grid exporter. The static entry
 * point runs the dialog modally and writes only after an OK with a non-empty name. The format list
 * drives the file name: each change of format rewrites the extension in the edit box, and the name
 * is completed again when it is read.
 */
#include "fmDlgExportarGrade.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>

#include "qvButton.h"
#include "ui/DialogService.h"
#include "ui/DialogoArquivo.h"

namespace forms {

namespace {
// Parallel to kNomes: the combo box index selects from both arrays, so their entries must stay in
// the same order and number.
const TFormatoExportacao kFormatos[] = {TFormatoExportacao::Xlsx, TFormatoExportacao::Csv, TFormatoExportacao::Texto,
                                        TFormatoExportacao::Html};
const char* const kNomes[] = {"Planilha (.xlsx)", "CSV - separado por ponto e vírgula (.csv)",
                              "Texto separado por tabulações (.txt)", "Página HTML (.html)"};
}  // namespace

TfrmDlgExportarGrade::TfrmDlgExportarGrade(const std::string& arquivoSugerido, QWidget* parent)
    : TfrmDlgOkCancelHelp(parent) {
    setObjectName("frmDlgExportarGrade");
    setWindowTitle("Exportar");
    btnAjuda->hide();
    auto* form = new QFormLayout(pnlConteudo);
    cboFormato = new QComboBox(pnlConteudo);
    cboFormato->setObjectName("cboFormato");
    for (const char* n : kNomes) cboFormato->addItem(QString::fromUtf8(n));
    form->addRow("Formato:", cboFormato);
    // A suggested name without folder goes to the user's documents folder.
    edtArquivo = new QLineEdit(ui::NaPastaInicial(QString::fromStdString(arquivoSugerido)), pnlConteudo);
    edtArquivo->setObjectName("edtArquivo");
    edtArquivo->setMinimumWidth(320);
    form->addRow("Arquivo:", edtArquivo);
    // Gives the suggested name the first format's extension; the signal is connected only
    // afterwards, so filling the list triggers nothing.
    TrocarExtensao();
    connect(cboFormato, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) { TrocarExtensao(); });
}

TFormatoExportacao TfrmDlgExportarGrade::Formato() const {
    int i = cboFormato->currentIndex();
    // With no selection the index is -1 and the spreadsheet is used; the limit 3 is the last index
    // of kFormatos and must follow its size.
    return kFormatos[i < 0 || i > 3 ? 0 : i];
}

void TfrmDlgExportarGrade::TrocarExtensao() {
    QString nome = edtArquivo->text();
    if (nome.isEmpty()) return;
    QFileInfo info(nome);
    // The extra 1 drops the dot too: "lista.xlsx" loses 4 + 1 characters and leaves "lista", so
    // Extensao has to supply its own dot.
    QString semExt = info.suffix().isEmpty() ? nome : nome.left(nome.size() - info.suffix().size() - 1);
    edtArquivo->setText(semExt + QString::fromLatin1(TmxDCDBGridExport::Extensao(Formato())));
}

std::string TfrmDlgExportarGrade::Arquivo() const {
    QString nome = ui::NaPastaInicial(edtArquivo->text().trimmed());
    if (!nome.isEmpty() && QFileInfo(nome).suffix().isEmpty())
        nome += QString::fromLatin1(TmxDCDBGridExport::Extensao(Formato()));
    return nome.toStdString();
}

bool TfrmDlgExportarGrade::Exportar(TmxDCDBGridExport& exportador, const std::string& arquivoSugerido) {
    if (!exportador.CanExport()) return false;
    TfrmDlgExportarGrade dlg(arquivoSugerido);
    // A blank file name counts as a cancellation, even after OK.
    if (ui::ExecDialog(dlg) != ui::mrOk || dlg.Arquivo().empty()) return false;
    exportador.Exportar(dlg.Formato(), dlg.Arquivo());
    return true;
}

}  // namespace forms
