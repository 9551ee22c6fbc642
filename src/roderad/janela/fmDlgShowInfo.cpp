/*
 * Shows a caption and a text in a modal read-only box that lives only for the duration of
 * Exibir().
 */
#include "fmDlgShowInfo.h"

#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "ui/DialogService.h"

namespace roderad {

TfrmDlgShowInfo::TfrmDlgShowInfo(QWidget* parent) : forms::TfrmDlgOkCancelHelpApp(parent) {
    setObjectName("frmDlgShowInfo");
    auto* layout = new QVBoxLayout(pnlConteudo);
    lblInformacoes = new QLabel("Informações:", pnlConteudo);
    memInformacoes = new QPlainTextEdit(pnlConteudo);
    memInformacoes->setObjectName("memInformacoes");
    memInformacoes->setReadOnly(true);
    // A fixed-width font without wrapping keeps each line of the text whole and its columns
    // aligned; long lines are reached with the horizontal scroll bar.
    memInformacoes->setFont(QFont("Courier New"));
    memInformacoes->setLineWrapMode(QPlainTextEdit::NoWrap);
    memInformacoes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memInformacoes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(lblInformacoes);
    layout->addWidget(memInformacoes);
}

void TfrmDlgShowInfo::Exibir(const std::string& caption, const std::string& texto) {
    TfrmDlgShowInfo dlg;
    dlg.setWindowTitle(QString::fromStdString(caption));
    dlg.memInformacoes->setPlainText(QString::fromStdString(texto));
    // The result is ignored because the dialog only informs.
    ui::ExecDialog(dlg);
}

}  // namespace roderad
