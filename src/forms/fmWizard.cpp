/*
 * Walks the pages of a tab control as steps and ends the dialog with a modal result. The button
 * handlers call virtual methods, so a derived dialog can replace a step and keep the wiring. Both
 * page moves run in the same order: OnMudarPagina may redirect the move, the page changes, then
 * the buttons are set from the page really shown. The current page index is the only record of
 * progress.
 */
#include "fmWizard.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "qvButton.h"
#include "ui/DialogService.h"

namespace forms {

TfrmWizard::TfrmWizard(QWidget* parent) : TfrmDlgGeneric(parent) {
    setObjectName("frmWizard");
    setWindowTitle(QString::fromUtf8("Brevanto 12.0 - Sistema de Automação Comercial"));
    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setFixedWidth(120);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setDocumentMode(true);
    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName("TabSheet1");
    PageControl1->addTab(TabSheet1, "TabSheet1");
    body->addWidget(Panel1);
    body->addWidget(PageControl1, 1);
    layout->addLayout(body, 1);

    btnVoltar = new TqvButton("< Voltar", this);
    btnVoltar->setObjectName("btnVoltar");
    btnVoltar->setEnabled(false);
    btnAvancar = new TqvButton(QString::fromUtf8("Avançar >"), this);
    btnAvancar->setObjectName("btnAvancar");
    btnAvancar->SetDefault(true);
    btnCancelar = new TqvButton("Cancelar", this);
    btnCancelar->setObjectName("btnCancelar");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (TqvButton* b : {btnVoltar, btnAvancar, btnCancelar}) {
        b->setFixedSize(75, 25);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    btnAvancar->OnClick = [this](TqvButton&) {
        if (EhUltimaPagina())
            Concluir();
        else
            ProximaPagina();
    };
    btnVoltar->OnClick = [this](TqvButton&) { PaginaAnterior(); };
    btnCancelar->OnClick = [this](TqvButton&) { Cancelar(); };

    // During construction the virtual EhUltimaPagina resolves to this class's version, and with
    // the one page added so far the caption becomes "Concluir". showEvent works it out again once
    // a derived dialog has added its pages.
    AtualizarBotaoAvancar();
    btnVoltar->hide();
}

void TfrmWizard::showEvent(QShowEvent* event) {
    PageControl1->tabBar()->hide();
    PageControl1->setCurrentIndex(0);
    AtualizarBotaoAvancar();
    TfrmDlgGeneric::showEvent(event);
}

// With three pages, index 2 is the last: 2 + 1 == 3.
bool TfrmWizard::EhUltimaPagina() const { return PageControl1->currentIndex() + 1 == PageControl1->count(); }

void TfrmWizard::AtualizarBotaoAvancar() {
    btnAvancar->SetCaption(EhUltimaPagina() ? QString("Concluir") : QString::fromUtf8("Avançar >"));
}

void TfrmWizard::ProximaPagina() {
    int current = PageControl1->currentIndex();
    int next = current + 1;
    if (OnMudarPagina) OnMudarPagina(true, current, next);
    // QTabWidget ignores an index out of range, so the button state below is taken from
    // currentIndex() and not from next.
    PageControl1->setCurrentIndex(next);
    AtualizarBotaoAvancar();
    if (PageControl1->currentIndex() > 0) {
        btnVoltar->show();
        btnVoltar->setEnabled(true);
    }
}

void TfrmWizard::PaginaAnterior() {
    int current = PageControl1->currentIndex();
    int next = current - 1;
    if (OnMudarPagina) OnMudarPagina(false, current, next);
    PageControl1->setCurrentIndex(next);
    AtualizarBotaoAvancar();
    if (PageControl1->currentIndex() == 0) {
        btnVoltar->setEnabled(false);
        btnVoltar->hide();
    }
}

void TfrmWizard::Cancelar() { SetModalResult(ui::mrCancel); }

void TfrmWizard::Concluir() {
    // Runs before the result is set, so an exception thrown by an override leaves mrOk unset.
    AntesDeConcluir();
    SetModalResult(ui::mrOk);
}

}  // namespace forms
