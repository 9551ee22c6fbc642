/*
 * Offers the six price tables in a fixed list and returns the position of the chosen one. Because
 * that position is the result, the order of the items is part of the contract with the callers of
 * Executar(). The event filter only moves the default button to Ok when the list gets the focus.
 */
#include "fmDlgSelecionaTabelaPrecos.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "forms/qvButton.h"
#include "ui/DialogService.h"

namespace roderad {

TfrmDlgSelecionaTabelaPrecos::TfrmDlgSelecionaTabelaPrecos(QWidget* parent) : forms::TfrmDlgOkCancelHelpApp(parent) {
    setObjectName("frmDlgSelecionaTabelaPrecos");
    setWindowTitle(QString::fromUtf8("Tabela de Preços"));
    btnAjuda->hide();
    auto* v = new QVBoxLayout(pnlConteudo);
    lblTabelaPrecos = new QLabel(QString::fromUtf8("Tabela de Preços"), pnlConteudo);
    lblTabelaPrecos->setObjectName("lblTabelaPrecos");
    v->addWidget(lblTabelaPrecos);
    cboTabelaPrecos = new QComboBox(pnlConteudo);
    cboTabelaPrecos->setObjectName("cboTabelaPrecos");
    // Without free text the current index stays within the six items, 0 to 5.
    cboTabelaPrecos->setEditable(false);
    // In the order of the price-table ordinals.
    for (const char* item : {"Preço de venda varejo AV", "Preço de venda varejo AP", "Preço de venda \"A\"",
                             "Preço de venda \"B\"", "Preço de venda atacado AV", "Preço de venda atacado AP"})
        cboTabelaPrecos->addItem(QString::fromUtf8(item));
    cboTabelaPrecos->setCurrentIndex(1);
    // Needed for eventFilter() to see the list's FocusIn.
    cboTabelaPrecos->installEventFilter(this);
    v->addWidget(cboTabelaPrecos);
    v->addStretch(1);
    lblTabelaPrecos->setBuddy(cboTabelaPrecos);
    setTabOrder(cboTabelaPrecos, btnOk);
    cboTabelaPrecos->setFocus();
}

// Entering the list makes Ok the default button, so Enter confirms the choice.
bool TfrmDlgSelecionaTabelaPrecos::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cboTabelaPrecos && event->type() == QEvent::FocusIn) btnOk->SetDefault(true);
    // The event is passed on, so the list still handles its own focus.
    return forms::TfrmDlgOkCancelHelpApp::eventFilter(watched, event);
}

bool TfrmDlgSelecionaTabelaPrecos::Executar(int& ordinal) {
    TfrmDlgSelecionaTabelaPrecos dlg;
    if (ui::ExecDialog(dlg) != ui::mrOk) return false;
    // The index goes out unconverted: "Preço de venda atacado AV", the fifth item, gives 4.
    ordinal = dlg.cboTabelaPrecos->currentIndex();
    return true;
}

}  // namespace roderad
