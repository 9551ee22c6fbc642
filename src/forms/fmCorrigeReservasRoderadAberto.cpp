/*
 * Runs the reservation repair from a dialog and shows how it goes. The dialog owns the repair
 * object and hooks two callbacks into it when it is built, so status texts land in the status
 * bar's panel and positions in the gauge while the repair is still running. Ok calls the repair,
 * which returns a result only at its end; that result is then turned into the list of changes and,
 * if there were failures, into a warning.
 */
#include "fmCorrigeReservasRoderadAberto.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

#include "brevanto/uCorrigeReservasRoderadAberto.h"
#include "qvButton.h"
#include "qvCtrls.h"
#include "ui/DialogService.h"

namespace forms {

TfrmCorrigeReservasRoderadAberto::TfrmCorrigeReservasRoderadAberto(brevanto::TBaseProdutos& produtos, QWidget* parent)
    : TfrmDlgOkCancelHelp(parent), reparo_(std::make_unique<brevanto::TCorrigeReservasRoderadAberto>(produtos)) {
    setObjectName("frmCorrigeReservasRoderadAberto");
    setWindowTitle(QString::fromUtf8("Corrige Reservas dos Roderad em Aberto"));

    mggTitulo = new TqvGradient(this);
    mggTitulo->setObjectName("mggTitulo");
    mggTitulo->SetOrientation(goVertical);
    mggTitulo->SetColorA(QColor(43, 57, 53));
    mggTitulo->SetColorB(QColor(34, 45, 36));
    mggTitulo->setFixedHeight(46);
    auto* tl = new QVBoxLayout(mggTitulo);
    lblTitulo = new QLabel("Corrige Reservados", mggTitulo);
    lblTitulo->setObjectName("lblTitulo");
    lblTitulo->setStyleSheet("color: white; font-weight: bold; font-size: 14pt;");
    tl->addWidget(lblTitulo);
    layoutPrincipal->insertWidget(0, mggTitulo);

    auto* layout = new QVBoxLayout(pnlConteudo);
    Gauge1 = new QProgressBar(pnlConteudo);
    Gauge1->setObjectName("Gauge1");
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    layout->addWidget(Gauge1);
    memAlteracoes = new QPlainTextEdit(pnlConteudo);
    memAlteracoes->setObjectName("memAlteracoes");
    memAlteracoes->setReadOnly(true);
    memAlteracoes->setMinimumHeight(5 * memAlteracoes->fontMetrics().lineSpacing());
    layout->addWidget(memAlteracoes);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    painel_ = new QLabel(StatusBar1);
    painel_->setMinimumWidth(50);
    // An outcome with failures names the documents: it wraps instead of
    // being cut at the dialog's edge.
    painel_->setWordWrap(true);
    painel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    painel_->setMinimumHeight(4 * painel_->fontMetrics().lineSpacing());
    setMinimumWidth(640);
    StatusBar1->addWidget(painel_, 1);
    layoutPrincipal->addWidget(StatusBar1);

    // Ok runs the repair and keeps the dialog open; "Fechar" closes it.
    btnOk->SetModalResult(ui::mrNone);
    btnOk->OnClick = [this](TqvButton&) { btnOkClick(); };
    btnCancela->SetCaption("Fechar");
    btnAjuda->hide();

    // Both callbacks capture the dialog itself. They cannot outlive it, because the repair object
    // that holds them is a member of the dialog.
    reparo_->OnStatus = [this](const std::string& texto) { MostrarStatus(texto); };
    reparo_->OnProgresso = [this](std::int32_t posicao, std::int32_t maximo) { MostrarProgresso(posicao, maximo); };
}

// Defined here and not in the header, where the repair class is only declared: the unique_ptr
// needs the complete type to delete it.
TfrmCorrigeReservasRoderadAberto::~TfrmCorrigeReservasRoderadAberto() = default;

// A repair that left documents without reservations says so in a box too: the
// status bar is easy to overlook.
void TfrmCorrigeReservasRoderadAberto::btnOkClick() {
    // The old list goes first, so a run that ends in an exception leaves an empty box and not the
    // changes of the run before.
    memAlteracoes->clear();
    const brevanto::TCorrigeReservasRoderadAberto::TResultado r = reparo_->Executar();
    memAlteracoes->setPlainText(QString::fromStdString(brevanto::TCorrigeReservasRoderadAberto::TextoAlteracoes(r)));
    if (r.falhas > 0) ui::MostrarAviso(brevanto::TCorrigeReservasRoderadAberto::TextoConclusao(r));
}

void TfrmCorrigeReservasRoderadAberto::ReprocessarReservas(const std::string& sql) {
    reparo_->ReprocessarReservas(sql);
}

std::string TfrmCorrigeReservasRoderadAberto::Status() const { return painel_->text().toStdString(); }

void TfrmCorrigeReservasRoderadAberto::MostrarStatus(const std::string& texto) {
    painel_->setText(QString::fromStdString(texto));
    // Drawn at once: the repair runs inside the click handler, so a normal update would wait for
    // the event loop and show only the last text.
    StatusBar1->repaint();
}

void TfrmCorrigeReservasRoderadAberto::MostrarProgresso(int posicao, int maximo) {
    // A maximum of 0 is the gauge back at rest (Qt would show a busy bar).
    Gauge1->setRange(0, maximo > 0 ? maximo : 100);
    // The range is set before the value because Qt ignores a value outside the current range.
    // Position 3 of 12 gives a range of 0 to 12 at 3; position 0 of 0 gives 0 to 100 at 0.
    Gauge1->setValue(maximo > 0 ? posicao : 0);
    Gauge1->repaint();
}

}  // namespace forms
