/*
 * Lets the user set a date range by typing, stepping months, choosing a preset or picking days on
 * a calendar. The two edits hold the range themselves with no separate copy, so reading it checks
 * the text again and may raise an error. Presets and month steps both write through SetRange; a
 * change in either edit comes back through EditChanged, which clears the preset list unless a
 * preset is being applied, and then tells the host. The calendar dialog keeps its own selection,
 * which is copied out after Ok and put into one or both edits.
 */
#include "frPeriodo.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QTextCharFormat>

#include "CustomEdit.h"
#include "ov_api/uExceptions.h"
#include "qvButton.h"
#include "rtl/Variant.h"
#include "ui/DialogService.h"

namespace forms {
namespace {

const char* const kDateHint = "Use as setas(Up / Down) ou (Page Up / Page Down) do teclado para modificar a data. ";

// Drops the time of day, since QDate holds whole days.
QDate ToQDate(rtl::TDateTime d) {
    int y, m, day;
    rtl::DecodeDate(d, y, m, day);
    return QDate(y, m, day);
}

rtl::TDateTime FromQDate(const QDate& d) { return rtl::EncodeDate(d.year(), d.month(), d.day()); }

TqvEdit* DateEdit(QWidget* parent, const char* name) {
    auto* e = new TqvEdit(parent);
    e->setObjectName(name);
    e->SetEditStyle(esDateTime);
    e->SetDateFormat("dd/mm/yyyy");
    e->setToolTip(QString::fromUtf8(kDateHint));
    e->setFixedWidth(80);
    return e;
}

// The date of a box; a text that is no date is refused in the box, which
// takes the focus and keeps it.
rtl::TDateTime DataDaCaixa(TqvEdit& e) {
    if (!TqvEditRules::IsValidDate(e.Text())) {
        // A box that is not on screen still raises the error, just without taking the focus.
        if (e.isVisible()) e.setFocus();
        throw core::EValidationError("Data inválida");
    }
    return e.GetAsDateTime();
}

TqvButton* SmallButton(const QString& caption, QWidget* parent, const char* name) {
    auto* b = new TqvButton(caption, parent);
    b->setObjectName(name);
    b->setFixedSize(22, 21);
    return b;
}

}  // namespace

TfmePeriodo::TfmePeriodo(QWidget* parent) : QWidget(parent) {
    setObjectName("fmePeriodo");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lblPeriodo = new QLabel(QString::fromUtf8("&Período:"), this);
    cboPeriodo = new QComboBox(this);
    cboPeriodo->setObjectName("cboPeriodo");
    cboPeriodo->setEditable(false);
    for (const std::string& p : TPeriodoRules::Presets()) cboPeriodo->addItem(QString::fromStdString(p));
    // A combo box selects its first item when that is added to an empty list; -1 undoes this, so
    // no preset is shown before one is chosen.
    cboPeriodo->setCurrentIndex(-1);
    lblPeriodo->setBuddy(cboPeriodo);
    edtDataIni = DateEdit(this, "edtDataIni");
    btnDlgGetData1 = SmallButton("...", this, "btnDlgGetData1");
    edtDataFin = DateEdit(this, "edtDataFin");
    btnDlgGetData2 = SmallButton("...", this, "btnDlgGetData2");
    btnMesAnterior = SmallButton("<", this, "btnMesAnterior");
    btnProxMes = SmallButton(">", this, "btnProxMes");
    for (QWidget* w : std::initializer_list<QWidget*>{lblPeriodo, cboPeriodo, edtDataIni, btnDlgGetData1, edtDataFin,
                                                      btnDlgGetData2, btnMesAnterior, btnProxMes})
        layout->addWidget(w);
    layout->addStretch(1);

    // activated fires on a user's choice and not on setCurrentIndex, so EditChanged can clear the
    // list without coming back here. PresetChosen may rethrow, and Qt does not support exceptions
    // leaving a slot, hence the call through ui::CallHandler.
    connect(cboPeriodo, &QComboBox::activated, this,
            [this](int index) { ui::CallHandler([this, index] { PresetChosen(index); }); });
    for (TqvEdit* e : {edtDataIni, edtDataFin}) {
        e->OnChange = [this](TqvCustomEdit&) { EditChanged(); };
        // Up and Page Up move forward in time, Down and Page Down back: Up on 28/02/2023 gives
        // 01/03/2023, Page Down on 05/03/2023 gives 23/02/2023. Other keys return early and stay
        // untouched.
        e->OnKeyDown = [](TqvCustomEdit& edit, int& key, Qt::KeyboardModifiers) {
            int days = 0;
            switch (key) {
                case Qt::Key_PageUp:
                    days = 10;
                    break;
                case Qt::Key_PageDown:
                    days = -10;
                    break;
                case Qt::Key_Up:
                    days = 1;
                    break;
                case Qt::Key_Down:
                    days = -1;
                    break;
                default:
                    return;
            }
            // Zeroed before the date is read, so the key stays zeroed even when DataDaCaixa
            // throws.
            key = 0;
            edit.SetAsDateTime(rtl::IncDay(DataDaCaixa(static_cast<TqvEdit&>(edit)), days));
        };
    }
    btnMesAnterior->OnClick = [this](TqvButton&) { StepMonth(false); };
    btnProxMes->OnClick = [this](TqvButton&) { StepMonth(true); };
    btnDlgGetData1->OnClick = [this](TqvButton&) { PickDates(true); };
    btnDlgGetData2->OnClick = [this](TqvButton&) { PickDates(false); };

    // The edits are already wired to EditChanged here, but the frame's own OnChange is still empty
    // during construction, so no host hears of these first dates.
    rtl::TDateTime today = rtl::Date();
    edtDataIni->SetAsDateTime(today);
    edtDataFin->SetAsDateTime(today);
}

rtl::Variant TfmePeriodo::GetInicio() const {
    // Emptiness is tested first, so that an empty box gives Null instead of going through the date
    // check in DataDaCaixa.
    return edtDataIni->IsEmpty() ? rtl::Variant::Null() : rtl::Variant::FromDate(DataDaCaixa(*edtDataIni));
}

rtl::Variant TfmePeriodo::GetFim() const {
    return edtDataFin->IsEmpty() ? rtl::Variant::Null() : rtl::Variant::FromDate(DataDaCaixa(*edtDataFin));
}

void TfmePeriodo::SetInicio(const rtl::Variant& value) {
    if (value.IsNull())
        edtDataIni->SetText("");
    else
        edtDataIni->SetAsDateTime(value.AsDateTime());
}

void TfmePeriodo::SetFim(const rtl::Variant& value) {
    if (value.IsNull())
        edtDataFin->SetText("");
    else
        edtDataFin->SetAsDateTime(value.AsDateTime());
}

// Has no Null case, unlike GetInicio and GetFim: both boxes go straight to the date check, the
// start box first.
std::string TfmePeriodo::GetDescricao() const {
    return TPeriodoRules::Descricao(DataDaCaixa(*edtDataIni), DataDaCaixa(*edtDataFin));
}

// The boxes are set one after the other, so a handler run by the first change can still read the
// old end date next to the new start.
void TfmePeriodo::SetRange(const TPeriodoRange& r) {
    edtDataIni->SetAsDateTime(r.inicio);
    edtDataFin->SetAsDateTime(r.fim);
}

// The index is the position in TPeriodoRules::Presets(), the order in which the constructor filled
// the list. When Preset returns false, both boxes keep their dates.
void TfmePeriodo::PresetChosen(int index) {
    TPeriodoRange r;
    if (!TPeriodoRules::Preset(index, rtl::Date(), r)) return;
    // While this is set, EditChanged leaves the list alone; otherwise filling the boxes would at
    // once clear the preset just chosen.
    settingPreset_ = true;
    try {
        SetRange(r);
    } catch (...) {
        // Lowered on failure too, or later typing would leave a preset showing that no longer
        // matches the dates.
        settingPreset_ = false;
        throw;
    }
    settingPreset_ = false;
}

void TfmePeriodo::EditChanged() {
    if (!settingPreset_) cboPeriodo->setCurrentIndex(-1);
    if (OnChange) OnChange(*this);
}

// Both directions are worked out from the start date alone; the end box is overwritten without
// being read. A start text that is no date throws before either box changes.
void TfmePeriodo::StepMonth(bool forward) {
    rtl::TDateTime start = DataDaCaixa(*edtDataIni);
    SetRange(forward ? TPeriodoRules::ProximoMes(start) : TPeriodoRules::MesAnterior(start));
}

void TfmePeriodo::PickDates(bool first) {
    // The picker opens on the box's date (today when it holds none).
    TqvEdit* caixa = first ? edtDataIni : edtDataFin;
    TPeriodoRange picked;
    picked.inicio = TqvEditRules::IsValidDate(caixa->Text()) ? caixa->GetAsDateTime() : rtl::Date();
    picked.fim = picked.inicio;
    if (!EscolherData(picked)) return;
    // One day chosen changes just the box whose button was pressed; a longer range fills both.
    // From the end box, picking the 12th sets the end to the 12th, while picking the 10th to the
    // 15th sets start and end.
    bool differ = !rtl::SameDate(picked.inicio, picked.fim);
    if (first) {
        edtDataIni->SetAsDateTime(picked.inicio);
        if (differ) edtDataFin->SetAsDateTime(picked.fim);
    } else {
        if (differ) edtDataIni->SetAsDateTime(picked.inicio);
        edtDataFin->SetAsDateTime(picked.fim);
    }
}

bool TfmePeriodo::EscolherData(TPeriodoRange& range) {
    TfrmDlgGetData form(QApplication::activeWindow(), rtl::DateOf(range.inicio));
    // On any other result the caller's range stays as it was.
    if (ui::ExecDialog(form) != ui::mrOk) return false;
    range.inicio = form.Selecao().Inicio();
    range.fim = form.Selecao().Fim();
    return true;
}

// ---- the date picker

TfrmDlgGetData::TfrmDlgGetData(QWidget* parent, rtl::TDateTime inicial) : TfrmDlgGeneric(parent), selection_(inicial) {
    setObjectName("frmDlgGetData");
    setWindowTitle("Escolha a data");
    // CustomizeWindowHint with just the title hint leaves out the system menu and close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(QFont("Tahoma", 8));
    calendario = new QCalendarWidget(this);
    calendario->setObjectName("calendario");
    // 162 x 153, or what the calendar needs to stay legible in the current font.
    QSize calendarSize = calendario->sizeHint().expandedTo(QSize(162, 153));
    calendario->setGeometry(0, 0, calendarSize.width(), calendarSize.height());
    // Buttons sit 11 pixels below the calendar. For a calendar of 250 x 190 they start at 201 and
    // the window is 250 x 234; at the smallest, 162 x 153, the sum 178 x 197 is raised to 178 x
    // 227.
    const int buttonsTop = calendarSize.height() + 11;
    calendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendario->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    calendario->setFirstDayOfWeek(Qt::Sunday);
    calendario->setSelectedDate(ToQDate(inicial));
    btnOk = new TqvButton("&Ok", this);
    btnOk->setObjectName("btnOk");
    btnOk->setGeometry(4, buttonsTop, 75, 25);
    btnOk->SetDefault(true);
    btnOk->SetModalResult(ui::mrOk);
    btnCancelar = new TqvButton("Ca&ncelar", this);
    btnCancelar->setObjectName("btnCancelar");
    btnCancelar->setGeometry(84, buttonsTop, 75, 25);
    btnCancelar->SetCancel(true);
    btnCancelar->SetModalResult(ui::mrCancel);
    setFixedSize(QSize(calendarSize.width(), buttonsTop + 25 + 8).expandedTo(QSize(178, 227)));
    // Connected after setSelectedDate, so the opening day does not run Escolher; the constructor
    // calls ShowSelection itself instead. Shift is read at the moment the selection changes.
    connect(calendario, &QCalendarWidget::selectionChanged, this, [this] {
        Escolher(FromQDate(calendario->selectedDate()), QApplication::keyboardModifiers() & Qt::ShiftModifier);
    });
    ShowSelection();
}

void TfrmDlgGetData::Escolher(rtl::TDateTime day, bool extend) {
    selection_.Select(day, extend);
    ShowSelection();
}

void TfrmDlgGetData::ShowSelection() {
    // A null QDate clears the formats of all dates, which removes the marks of the previous
    // selection before the new ones are set.
    calendario->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat marked;
    marked.setBackground(palette().color(QPalette::Highlight));
    marked.setForeground(palette().color(QPalette::HighlightedText));
    // Both ends are included, so a single day is marked once.
    for (rtl::TDateTime d = selection_.Inicio(); d <= selection_.Fim(); d += 1)
        calendario->setDateTextFormat(ToQDate(d), marked);
}

}  // namespace forms
