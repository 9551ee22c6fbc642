/*
 * Builds one row of boxes for the broker, the kind of note and the credit, plus a blinking label,
 * and keeps no order data besides what the boxes show. Values come in through the Mostrar...
 * methods; the clerk's input goes out through two callbacks or is parsed from the box on request.
 * The callbacks are tested when they fire, so they may be set after construction or left empty.
 * Whether the warning is on is recorded only by the timer running.
 */
#include "frClientePedido.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "rtl/Format.h"
#include "ui/FocusExit.h"
#include "ui/LimiteCaixa.h"
#include "ui/SelectOnEntry.h"

namespace roderad {

TfmeClientePedido::TfmeClientePedido(QWidget* parent) : QWidget(parent) {
    setObjectName("fmeClientePedido");
    auto* linha = new QHBoxLayout(this);
    linha->setContentsMargins(0, 0, 0, 0);

    edtCodCorretor_ = new QLineEdit(this);
    edtCodCorretor_->setObjectName("edtCodCorretor");
    edtCodCorretor_->setFixedWidth(60);
    edtCodCorretor_->setToolTip("Informe o código do corretor ou pressione F3 para pesquisar.");
    // A salesperson's code: digits only (the window bounds it by its column when it is left).
    ui::SomenteNumeros(edtCodCorretor_, 0);
    ui::SelectAllOnEntry(edtCodCorretor_);
    edtNomeCorretor_ = new QLineEdit(this);
    edtNomeCorretor_->setObjectName("edtNomeCorretor");
    edtNomeCorretor_->setReadOnly(true);
    // Without a focus policy the Tab key passes over the name, which is filled only by
    // MostrarCorretor.
    edtNomeCorretor_->setFocusPolicy(Qt::NoFocus);
    edtNomeCorretor_->setMinimumWidth(160);
    auto* lblCorretor = new QLabel("Corretor:", this);
    lblCorretor->setBuddy(edtCodCorretor_);
    linha->addWidget(lblCorretor);
    linha->addWidget(edtCodCorretor_);
    linha->addWidget(edtNomeCorretor_, 1);

    cboTipoNota_ = new QComboBox(this);
    cboTipoNota_->setObjectName("cboTipoNota");
    // The letter stored with each item is what MostrarTipoNota searches for and what
    // OnEscolherTipoNota receives; the text is only for display.
    cboTipoNota_->addItem("NF", "N");
    cboTipoNota_->addItem("CF", "C");
    cboTipoNota_->setCurrentIndex(1);
    cboTipoNota_->setEnabled(false);
    auto* lblTipoNota = new QLabel("Tipo Nota:", this);
    lblTipoNota->setBuddy(cboTipoNota_);
    linha->addSpacing(8);
    linha->addWidget(lblTipoNota);
    linha->addWidget(cboTipoNota_);

    edtVrCreditoDisponivel_ = new QLineEdit(this);
    edtVrCreditoDisponivel_->setObjectName("edtVrCreditoDisponivel");
    edtVrCreditoDisponivel_->setReadOnly(true);
    edtVrCreditoDisponivel_->setFocusPolicy(Qt::NoFocus);
    edtVrCreditoDisponivel_->setAlignment(Qt::AlignRight);
    edtVrCreditoDisponivel_->setFixedWidth(100);
    auto* lblCredito = new QLabel("Crédito Disponivel:", this);
    lblCredito->setBuddy(edtVrCreditoDisponivel_);
    linha->addSpacing(8);
    linha->addWidget(lblCredito);
    linha->addWidget(edtVrCreditoDisponivel_);
    MostrarCredito(0);

    lblAvisoEmail_ = new QLabel("Atenção, o E-mail do cliente não foi informado!", this);
    lblAvisoEmail_->setObjectName("lblAvisoEmail");
    {
        QFont f = lblAvisoEmail_->font();
        f.setBold(true);
        lblAvisoEmail_->setFont(f);
        QPalette p = lblAvisoEmail_->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        lblAvisoEmail_->setPalette(p);
        // Blinking does not move the boxes around it.
        QSizePolicy politica = lblAvisoEmail_->sizePolicy();
        politica.setRetainSizeWhenHidden(true);
        lblAvisoEmail_->setSizePolicy(politica);
    }
    // The window places it where its whole text has room (AvisoEmail).
    lblAvisoEmail_->hide();
    linha->addStretch();
    // The timer is only prepared here; AvisarEmail starts and stops it.
    Timer1_ = new QTimer(this);
    Timer1_->setObjectName("Timer1");
    Timer1_->setInterval(1000);
    // isHidden looks at the label's own state, while isVisible would also be false under a hidden
    // parent. A shown label is hidden at one tick and shown at the next.
    connect(Timer1_, &QTimer::timeout, this, [this] { lblAvisoEmail_->setVisible(lblAvisoEmail_->isHidden()); });

    ui::SetOnExit(edtCodCorretor_, [this] {
        if (OnSairCorretor) OnSairCorretor();
    });
    // activated fires only on a choice by the user, so setting the index in MostrarTipoNota does
    // not call the handler back.
    connect(cboTipoNota_, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && OnEscolherTipoNota) OnEscolherTipoNota(cboTipoNota_->itemData(i).toString().toStdString());
    });
}

// Code 42 is shown as 00042, and no code as a blank box.
void TfmeClientePedido::MostrarCorretor(std::optional<std::int32_t> codigo, const std::string& nome) {
    const QString texto = codigo ? QString::fromStdString(rtl::Format("%.5d", *codigo)) : QString();
    // Writing an equal text again would lose the cursor position and the selection in the box.
    if (edtCodCorretor_->text() != texto) edtCodCorretor_->setText(texto);
    edtNomeCorretor_->setText(QString::fromStdString(nome));
}

// Text that is blank or too large for an int fails the conversion and gives none; 00042 gives 42.
std::optional<std::int32_t> TfmeClientePedido::CorretorDigitado() const {
    bool ok = false;
    const int n = edtCodCorretor_->text().trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return n;
}

bool TfmeClientePedido::CorretorComFoco() const { return edtCodCorretor_->hasFocus(); }

void TfmeClientePedido::FocarCorretor() {
    // Qt remembers setFocus on a hidden widget and focuses it once shown, so the request is
    // skipped here instead.
    if (edtCodCorretor_->isVisible() && edtCodCorretor_->isEnabled()) edtCodCorretor_->setFocus();
}

void TfmeClientePedido::MostrarTipoNota(const std::string& letra) {
    // An unknown letter makes findData return -1, which leaves the combo box without a choice.
    cboTipoNota_->setCurrentIndex(cboTipoNota_->findData(QString::fromStdString(letra)));
}

void TfmeClientePedido::HabilitarTipoNota(bool habilitado) { cboTipoNota_->setEnabled(habilitado); }

void TfmeClientePedido::AvisarEmail(bool ligado) {
    if (ligado) {
        // Turning on a warning that already runs changes nothing, so repeated refreshes do not
        // disturb the blinking.
        if (!Timer1_->isActive()) {
            lblAvisoEmail_->show();
            Timer1_->start();
        }
    } else {
        Timer1_->stop();
        lblAvisoEmail_->hide();
    }
}

// The timer is asked, not the label, because the label is hidden during half of each blink.
bool TfmeClientePedido::AvisoEmailLigado() const { return Timer1_->isActive(); }

QLabel* TfmeClientePedido::AvisoEmail() const { return lblAvisoEmail_; }

void TfmeClientePedido::MostrarCredito(double valor) {
    edtVrCreditoDisponivel_->setText(QString::fromStdString(rtl::FormatFloat("#,##0.00", valor)));
}

}  // namespace roderad
