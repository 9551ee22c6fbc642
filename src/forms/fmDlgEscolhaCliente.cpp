/*
 * Lets the user pick a customer number from a combo whose row position is the number itself.
 * Escolher opens the dialog on the number it receives and writes the chosen row back after Ok, so
 * a cancel leaves the caller's value untouched.
 */
#include "fmDlgEscolhaCliente.h"

#include <QComboBox>
#include <QFormLayout>

#include "ui/DialogService.h"

namespace forms {

TfrmDlgEscolhaCliente::TfrmDlgEscolhaCliente(int atual, QWidget* parent) : TfrmDlgOkCancelHelpApp(parent) {
    setObjectName("frmDlgEscolhaCliente");
    setWindowTitle(QString::fromUtf8("Personalização de Clientes"));
    auto* form = new QFormLayout(pnlConteudo);
    cboCliente = new QComboBox(pnlConteudo);
    cboCliente->setObjectName("cboCliente");
    cboCliente->addItem("Padrao");
    for (int i = 1; i <= 41; ++i) cboCliente->addItem(QString("Cliente %1").arg(i, 2, 10, QChar('0')));
    form->addRow("Cliente:", cboCliente);
    // A number outside the list leaves the combo on row 0.
    if (atual >= 0 && atual < cboCliente->count()) cboCliente->setCurrentIndex(atual);
}

bool TfrmDlgEscolhaCliente::Escolher(int& indice) {
    TfrmDlgEscolhaCliente dlg(indice);
    if (ui::ExecDialog(dlg) != ui::mrOk) return false;
    indice = dlg.cboCliente->currentIndex();
    return true;
}

}  // namespace forms
