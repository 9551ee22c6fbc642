/*
 * Asks for one of two kinds of sale with radio buttons and returns the choice as 0 or 1, read from
 * the buttons after the dialog has closed.
 */
#include "fmDlgTipoVenda.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/DialogService.h"

namespace roderad {

TfrmDlgTipoVenda::TfrmDlgTipoVenda(QWidget* parent) : forms::TfrmDlgOkCancelHelp(parent) {
    setObjectName("frmDlgTipoVenda");
    setWindowTitle("Tipo de Venda");
    auto* layout = new QVBoxLayout(pnlConteudo);
    auto* grupo = new QGroupBox("Tipo de Venda", pnlConteudo);
    grupo->setObjectName("rgTipoVenda");
    auto* opcoes = new QVBoxLayout(grupo);
    radVarejo_ = new QRadioButton("Varejo", grupo);
    radVarejo_->setObjectName("radVarejo");
    radRevenda_ = new QRadioButton("Revenda", grupo);
    radRevenda_->setObjectName("radRevenda");
    // Radio buttons under one parent exclude each other, so with this one checked there is always
    // a choice for TipoVenda() to read.
    radVarejo_->setChecked(true);
    opcoes->addWidget(radVarejo_);
    opcoes->addWidget(radRevenda_);
    layout->addWidget(grupo);
    radVarejo_->setFocus();
}

int TfrmDlgTipoVenda::TipoVenda() const { return radRevenda_->isChecked() ? 1 : 0; }

int TfrmDlgTipoVenda::Escolher() {
    TfrmDlgTipoVenda dlg;
    // The result is ignored on purpose: Cancel returns the marked option too.
    ui::ExecDialog(dlg);
    return dlg.TipoVenda();
}

}  // namespace roderad
