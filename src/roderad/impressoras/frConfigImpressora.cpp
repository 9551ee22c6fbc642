/*
 * Shows and reads back one purpose's printer settings without touching where they are stored.
 * Changes in the controls lead to Alterado, which tells the owner through OnChange unless a load
 * is under way. The choice of model governs the rest: AtualizarModelo enables, disables and resets
 * the dependent controls, so an owner sets the model first and the other values after it. An owner
 * brackets its own filling with LoadBegin and LoadEnd, as the setters fire the same signals as the
 * user.
 */
#include "frConfigImpressora.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

#include "devices/Printers.h"
#include "forms/CustomEdit.h"
#include "ui/LimiteCaixa.h"

namespace roderad {

namespace {

QString UConfigImpressora(const char* s) { return QString::fromUtf8(s); }

}  // namespace

TfmeConfigImpressora::TfmeConfigImpressora(QWidget* parent) : QWidget(parent) {
    setObjectName("fmeConfigImpressora");
    auto* grade = new QGridLayout(this);

    lblImpressora = new QLabel(UConfigImpressora("Impressora Padrão Para "), this);
    lblImpressora->setObjectName("lblImpressora");
    cboImpPadrao = new QComboBox(this);
    cboImpPadrao->setObjectName("cboImpPadrao");
    grade->addWidget(lblImpressora, 0, 0, 1, 2);
    grade->addWidget(cboImpPadrao, 1, 0, 1, 2);

    cboModeloImpressora = new QComboBox(this);
    cboModeloImpressora->setObjectName("cboModeloImpressora");
    // The position counts: index 0 is model -1 and each thermal model is its index less one. New
    // models go at the end, or the stored numbers would point at other names.
    cboModeloImpressora->addItems({UConfigImpressora("Driver Genérico / Outros"), UConfigImpressora("Daruma Térmica"),
                                   UConfigImpressora("Elgin Térmica"), UConfigImpressora("Bematech Térmica")});
    grade->addWidget(new QLabel(UConfigImpressora("Modelo"), this), 2, 0);
    grade->addWidget(cboModeloImpressora, 2, 1);

    radSerial = new QRadioButton(UConfigImpressora("Serial"), this);
    radSerial->setObjectName("radSerial");
    radSpooler = new QRadioButton(UConfigImpressora("Spooler"), this);
    radSpooler->setObjectName("radSpooler");
    // The two are kept exclusive by hand, so that a stored type other than
    // serial or spooler can show neither checked.
    radSerial->setAutoExclusive(false);
    radSpooler->setAutoExclusive(false);
    grade->addWidget(radSerial, 3, 0);
    grade->addWidget(radSpooler, 3, 1);

    cboPortaSerial = new QComboBox(this);
    cboPortaSerial->setObjectName("cboPortaSerial");
    // The items' texts, COM1 to COM20, are themselves the values read and stored, so changing
    // their form would leave stored ports unmatched.
    for (int i = 1; i <= 20; ++i) cboPortaSerial->addItem(QString("COM%1").arg(i));
    grade->addWidget(new QLabel(UConfigImpressora("Porta"), this), 4, 0);
    grade->addWidget(cboPortaSerial, 4, 1);

    cboBaudRateImpressora = new QComboBox(this);
    cboBaudRateImpressora->setObjectName("cboBaudRateImpressora");
    cboBaudRateImpressora->addItems(
        {"300", "600", "1200", "2400", "4800", "9600", "14400", "19200", "28800", "38400", "57600", "115200"});
    grade->addWidget(new QLabel(UConfigImpressora("Velocidade"), this), 5, 0);
    grade->addWidget(cboBaudRateImpressora, 5, 1);

    edtQtdeLinhasAvancar = new forms::TqvCustomEdit(this);
    edtQtdeLinhasAvancar->setObjectName("edtQtdeLinhasAvancar");
    edtQtdeLinhasAvancar->SetEditStyle(ui::esInteger);
    grade->addWidget(new QLabel(UConfigImpressora("Qtde linhas avançar "), this), 6, 0);
    grade->addWidget(edtQtdeLinhasAvancar, 6, 1);

    chkAtivarGuilhotina = new QCheckBox(UConfigImpressora("Ativar guilhotina"), this);
    chkAtivarGuilhotina->setObjectName("chkAtivarGuilhotina");
    chkPreVisualizar = new QCheckBox(UConfigImpressora("Pré-Visualizar"), this);
    chkPreVisualizar->setObjectName("chkPreVisualizar");
    grade->addWidget(chkAtivarGuilhotina, 7, 0);
    grade->addWidget(chkPreVisualizar, 7, 1);

    edtQtdeVias = new forms::TqvCustomEdit(this);
    edtQtdeVias->setObjectName("edtQtdeVias");
    edtQtdeVias->SetEditStyle(ui::esInteger);
    edtQtdeVias->SetAsInteger(1);
    grade->addWidget(new QLabel(UConfigImpressora("Qtde vias"), this), 8, 0);
    grade->addWidget(edtQtdeVias, 8, 1);

    // Both are kept as integers of the station settings: nine digits at most.
    for (forms::TqvCustomEdit* e : {edtQtdeLinhasAvancar, edtQtdeVias})
        ui::LimitarCaixa(e, db::TTamanhoColuna{db::ftInteger, 0, 9, 0});
    connect(cboImpPadrao, &QComboBox::currentIndexChanged, this, [this] { Alterado(); });
    // The dependent controls are adjusted before the final notice, so the owner's last snapshot
    // has them in their new state. The notices fired by the adjustments themselves may catch a
    // halfway state, which this last one replaces.
    connect(cboModeloImpressora, &QComboBox::currentIndexChanged, this, [this] {
        AtualizarModelo();
        Alterado();
    });
    // Checking one button unchecks the other, but unchecking does not check the other; that is why
    // the two handlers cannot loop and why both may be off.
    connect(radSerial, &QRadioButton::toggled, this, [this](bool marcado) {
        if (marcado) radSpooler->setChecked(false);
        Alterado();
    });
    connect(radSpooler, &QRadioButton::toggled, this, [this](bool marcado) {
        if (marcado) radSerial->setChecked(false);
        Alterado();
    });
    connect(cboPortaSerial, &QComboBox::currentIndexChanged, this, [this] { Alterado(); });
    connect(cboBaudRateImpressora, &QComboBox::currentIndexChanged, this, [this] { Alterado(); });
    connect(chkAtivarGuilhotina, &QCheckBox::toggled, this, [this] { Alterado(); });
    connect(chkPreVisualizar, &QCheckBox::toggled, this, [this] { Alterado(); });
    edtQtdeLinhasAvancar->OnChange = [this](forms::TqvCustomEdit&) { Alterado(); };
    edtQtdeVias->OnChange = [this](forms::TqvCustomEdit&) { Alterado(); };
}

// An empty OnChange is tested because calling an empty std::function throws; the owner may set it
// after the frame is built.
void TfmeConfigImpressora::Alterado() {
    if (!Carregando() && OnChange) OnChange();
}

void TfmeConfigImpressora::Carregar() {
    LoadBegin();
    cboImpPadrao->clear();
    // The name goes in as both text and item data. ImpressoraEscolhida reads the data, since the
    // text of a missing printer carries a suffix.
    for (const std::string& nome : devices::GetPrinterSystem()->PrinterNames())
        cboImpPadrao->addItem(QString::fromStdString(nome), QString::fromStdString(nome));
    // Filling an empty box selects its first item; clearing that keeps a printer from appearing
    // chosen when nobody chose it.
    cboImpPadrao->setCurrentIndex(-1);
    // The 3 lines and the checked guillotine are only the starting display; Reiniciar replaces
    // them with 0 and unchecked when a purpose is loaded.
    edtQtdeLinhasAvancar->SetAsInteger(3);
    chkAtivarGuilhotina->setChecked(true);
    LoadEnd();
}

// Does not open a load of its own, so the caller must have one open, or each step would be
// reported as a user's change.
void TfmeConfigImpressora::Reiniciar() {
    cboModeloImpressora->setCurrentIndex(0);
    SetTipoComunicacao(1);
    cboPortaSerial->setCurrentIndex(-1);
    cboBaudRateImpressora->setCurrentIndex(-1);
    edtQtdeLinhasAvancar->SetAsInteger(0);
    chkAtivarGuilhotina->setChecked(false);
    chkPreVisualizar->setChecked(false);
    // Called outright because the box emits no signal when its index was already 0, and the
    // enabled states must still match the generic model.
    AtualizarModelo();
}

// Holds the frame to the generic model on the spooler. The serial button and the thermal fields
// are not handled here: their enabled state follows the model in AtualizarModelo.
void TfmeConfigImpressora::SetSomenteImpressora(bool somente) {
    if (somente) {
        cboModeloImpressora->setCurrentIndex(0);
        cboModeloImpressora->setEnabled(false);
        SetTipoComunicacao(1);
        radSpooler->setEnabled(false);
        chkAtivarGuilhotina->setChecked(false);
    } else {
        cboModeloImpressora->setEnabled(true);
        radSpooler->setEnabled(true);
    }
}

// Any index above 0 counts as thermal; the generic driver and an empty selection do not.
void TfmeConfigImpressora::AtualizarModelo() {
    const bool termica = cboModeloImpressora->currentIndex() > 0;
    edtQtdeLinhasAvancar->setEnabled(termica);
    chkAtivarGuilhotina->setEnabled(termica);
    radSerial->setEnabled(termica);
    cboPortaSerial->setEnabled(termica);
    cboBaudRateImpressora->setEnabled(termica);
    edtQtdeVias->setEnabled(termica);
    if (termica) {
        chkPreVisualizar->setChecked(false);
        chkPreVisualizar->setEnabled(false);
        // Also happens when going from one thermal model to another: 3 copies set for Daruma
        // become 1 on choosing Elgin. The box stays enabled, so the number can be raised again
        // afterwards.
        edtQtdeVias->SetAsInteger(1);
    } else {
        // The spooler is not checked in exchange. Going from a thermal model on serial to the
        // generic driver leaves both off: TipoComunicacaoMarcado gives -1, and the type is written
        // as 1.
        radSerial->setChecked(false);
        chkPreVisualizar->setEnabled(true);
    }
}

// Reports neither button checked as 1; TipoComunicacaoMarcado is the one that tells that case
// apart.
int TfmeConfigImpressora::TipoComunicacao() const { return radSerial->isChecked() ? 0 : 1; }

// A type other than 0 and 1, such as 5, leaves both buttons unchecked.
void TfmeConfigImpressora::SetTipoComunicacao(int tipo) {
    radSerial->setChecked(tipo == 0);
    radSpooler->setChecked(tipo == 1);
}

// Removing entries and selecting one can fire the change signal, so this belongs inside a load.
void TfmeConfigImpressora::MostrarImpressora(const std::string& nome) {
    // Only the installed printers stay listed: an entry added for another
    // purpose's missing printer goes.
    for (int i = cboImpPadrao->count() - 1; i >= 0; --i)
        if (cboImpPadrao->itemData(i, Qt::UserRole + 1).toBool()) cboImpPadrao->removeItem(i);
    const QString n = QString::fromStdString(nome);
    // A name of blanks alone counts as no printer.
    if (n.trimmed().isEmpty()) {
        cboImpPadrao->setCurrentIndex(-1);
        return;
    }
    int i = cboImpPadrao->findData(n);
    if (i < 0) {
        // For a missing "Caixa 2" the text reads "Caixa 2 (não instalada)" while the data stays
        // "Caixa 2", so the suffix never reaches the stored name.
        cboImpPadrao->addItem(n + QString::fromUtf8(" (não instalada)"), n);
        i = cboImpPadrao->count() - 1;
        // The mark that lets the next call remove this entry; it sits one role above the name,
        // which occupies Qt::UserRole.
        cboImpPadrao->setItemData(i, true, Qt::UserRole + 1);
    }
    cboImpPadrao->setCurrentIndex(i);
}

std::string TfmeConfigImpressora::ImpressoraEscolhida() const {
    return cboImpPadrao->currentIndex() < 0 ? std::string() : cboImpPadrao->currentData().toString().toStdString();
}

// A text not in the list changes nothing and gives no sign. The earlier selection stays, so
// callers reset the box first if it must not carry over.
void TfmeConfigImpressora::SelecionarSeListado(QComboBox* combo, const std::string& texto) {
    const int i = combo->findText(QString::fromStdString(texto), Qt::MatchExactly);
    if (i >= 0) combo->setCurrentIndex(i);
}

void TfmeConfigImpressora::MostrarFinalidade(const QString& descricao) {
    lblImpressora->setText(UConfigImpressora("Impressora Padrão Para %1").arg(descricao));
}

void TfmeConfigImpressora::AcrescentarModelo(const QString& descricao) { cboModeloImpressora->addItem(descricao); }

// Index 0 gives -1 and index 4 gives 3. A model without an entry, such as 7, asks for index 8,
// which clears the selection, and this then returns -2.
int TfmeConfigImpressora::Modelo() const { return cboModeloImpressora->currentIndex() - 1; }

void TfmeConfigImpressora::SetModelo(int modelo) { cboModeloImpressora->setCurrentIndex(modelo + 1); }

// The cast fits because the box is limited to nine digits: 999999999 is below the largest 32-bit
// int.
int TfmeConfigImpressora::QtdeLinhasAvancar() const { return static_cast<int>(edtQtdeLinhasAvancar->GetAsInteger()); }

void TfmeConfigImpressora::SetQtdeLinhasAvancar(int linhas) { edtQtdeLinhasAvancar->SetAsInteger(linhas); }

bool TfmeConfigImpressora::AtivarGuilhotina() const { return chkAtivarGuilhotina->isChecked(); }

void TfmeConfigImpressora::SetAtivarGuilhotina(bool ativar) { chkAtivarGuilhotina->setChecked(ativar); }

int TfmeConfigImpressora::TipoComunicacaoMarcado() const {
    return radSerial->isChecked() ? 0 : radSpooler->isChecked() ? 1 : -1;
}

// Empty when no speed is selected, which is also how a stored speed outside the list reads after a
// reset.
std::string TfmeConfigImpressora::Velocidade() const { return cboBaudRateImpressora->currentText().toStdString(); }

void TfmeConfigImpressora::SetVelocidade(const std::string& velocidade) {
    SelecionarSeListado(cboBaudRateImpressora, velocidade);
}

std::string TfmeConfigImpressora::Porta() const { return cboPortaSerial->currentText().toStdString(); }

void TfmeConfigImpressora::SetPorta(const std::string& porta) { SelecionarSeListado(cboPortaSerial, porta); }

bool TfmeConfigImpressora::PreVisualizar() const { return chkPreVisualizar->isChecked(); }

// Works on the disabled box too, so a loader can show a stored preview for a thermal model after
// AtualizarModelo has cleared it.
void TfmeConfigImpressora::SetPreVisualizar(bool previsualizar) { chkPreVisualizar->setChecked(previsualizar); }

int TfmeConfigImpressora::QtdeVias() const { return static_cast<int>(edtQtdeVias->GetAsInteger()); }

void TfmeConfigImpressora::SetQtdeVias(int vias) { edtQtdeVias->SetAsInteger(vias); }

// An empty Recusa means the box accepts its text. This only asks, so it can run on each keystroke,
// while ConferirNumeros is kept for OK.
bool TfmeConfigImpressora::NumerosAceitos() const {
    return edtQtdeLinhasAvancar->Recusa().empty() && edtQtdeVias->Recusa().empty();
}

// Covers the purpose on show only, lines to feed before copies; the values of the other purposes
// were recorded after passing NumerosAceitos.
void TfmeConfigImpressora::ConferirNumeros() {
    for (forms::TqvCustomEdit* e : {edtQtdeLinhasAvancar, edtQtdeVias}) e->Conferir();
}

}  // namespace roderad
