/*
 * Stacks a content panel that takes the spare height over a right-aligned row of three equal
 * buttons. The constructor sets the modal results, the tab order and the key preview that brings
 * keys to FormKeyDown. What depends on the descendant's setup waits for showEvent.
 */
#include "fmDlgOkCancelHelp.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "qvButton.h"
#include "ui/DialogService.h"
#include "ui/KeyPreview.h"

namespace forms {

TfrmDlgOkCancelHelp::TfrmDlgOkCancelHelp(QWidget* parent) : TfrmDlgGeneric(parent) {
    setObjectName("frmDlgOkCancelHelp");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    layoutPrincipal = new QVBoxLayout(this);
    pnlConteudo = new QWidget(this);
    pnlConteudo->setObjectName("pnlConteudo");
    layoutPrincipal->addWidget(pnlConteudo, 1);

    btnOk = new TqvButton("Ok", this);
    btnOk->setObjectName("btnOk");
    btnOk->SetModalResult(ui::mrOk);
    btnCancela = new TqvButton("Cancela", this);
    btnCancela->setObjectName("btnCancela");
    btnCancela->SetCancel(true);
    btnCancela->SetModalResult(ui::mrCancel);
    btnAjuda = new TqvButton("Ajuda", this);
    btnAjuda->setObjectName("btnAjuda");
    layoutBotoes = new QHBoxLayout;
    // The stretch comes first and takes all the spare width, which pushes the buttons to the right
    // edge.
    layoutBotoes->addStretch(1);
    for (TqvButton* b : {btnOk, btnCancela, btnAjuda}) {
        b->setFixedSize(75, 25);
        layoutBotoes->addWidget(b);
    }
    layoutPrincipal->addLayout(layoutBotoes);
    setTabOrder(btnOk, btnCancela);
    setTabOrder(btnCancela, btnAjuda);
    SetKeyPreview(true);
}

void TfrmDlgOkCancelHelp::showEvent(QShowEvent* event) {
    // A help button with nothing to show is not offered.
    if (!btnAjuda->TemAcao()) btnAjuda->hide();
    TfrmDlgGeneric::showEvent(event);
}

bool TfrmDlgOkCancelHelp::FormKeyDown(QKeyEvent& key) {
    if (ui::IsCtrlEnter(key)) {
        btnOk->Click();
        // True ends the handling here, so the base handler does not see the key.
        return true;
    }
    return TfrmDlgGeneric::FormKeyDown(key);
}

}  // namespace forms
