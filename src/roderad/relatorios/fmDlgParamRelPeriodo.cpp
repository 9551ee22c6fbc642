// TfrmDlgParamRelPeriodo: the base of the report dialogs over a period.
#include "fmDlgParamRelPeriodo.h"
#include "ov_api/uPeriodo.h"

#include <QVBoxLayout>

#include "forms/CustomEdit.h"
#include "forms/frPeriodo.h"
#include "forms/qvButton.h"
#include "ui/DialogService.h"

namespace roderad {

TfrmDlgParamRelPeriodo::TfrmDlgParamRelPeriodo(QWidget* parent) : TfrmDlgOkCancelHelpApp(parent) {
    setObjectName("frmDlgParamRelPeriodo");
    setWindowTitle(QString::fromUtf8("Escolha o período para o relatório"));
    auto* layout = new QVBoxLayout(pnlConteudo);
    fmePeriodo1 = new forms::TfmePeriodo(pnlConteudo);
    fmePeriodo1->setObjectName("fmePeriodo1");
    layout->addWidget(fmePeriodo1);
    btnOk->SetModalResult(ui::mrNone);
    // The call goes through the virtual method, so a descendant that overrides btnOkClick changes
    // what OK does without reconnecting the button.
    btnOk->OnClick = [this](forms::TqvButton&) { btnOkClick(); };
}

TfrmDlgParamRelPeriodo::~TfrmDlgParamRelPeriodo() = default;

void TfrmDlgParamRelPeriodo::btnOkClick() { Executar(); }

// Compares whole days, so a start at 10:00 and an end at 08:00 of the same day pass. An empty box
// counts as day 0: a start after that day with no end is refused.
bool TfrmDlgParamRelPeriodo::PeriodoValido() {
    const rtl::Variant ini = fmePeriodo1->GetInicio();
    const rtl::Variant fim = fmePeriodo1->GetFim();
    const rtl::TDateTime i = ini.IsNull() ? 0 : rtl::DateOf(ini.AsDateTime());
    const rtl::TDateTime f = fim.IsNull() ? 0 : rtl::DateOf(fim.AsDateTime());
    if (f < i) {
        ui::MostrarAviso("A data inicial não pode ser maior que a final!");
        fmePeriodo1->edtDataIni->setFocus();
        return false;
    }
    return true;
}

// Empty boxes stay Null here, whereas Executar turns them into day 0.
std::shared_ptr<core::IPeriodo> TfrmDlgParamRelPeriodo::PeriodoDigitado() const {
    return core::TPeriodo::Create(fmePeriodo1->GetInicio(), fmePeriodo1->GetFim());
}

void TfrmDlgParamRelPeriodo::ObterParametros(rtl::Variant& parametros) { parametros = rtl::Variant::Null(); }

// Without a report it returns before the period is checked, so no message appears. The parameters
// are gathered only after the period is accepted.
void TfrmDlgParamRelPeriodo::Executar() {
    if (!Relatorio) return;
    if (!PeriodoValido()) return;
    rtl::Variant parametros = rtl::Variant::Null();
    ObterParametros(parametros);
    const rtl::Variant ini = fmePeriodo1->GetInicio();
    const rtl::Variant fim = fmePeriodo1->GetFim();
    // Widens the period to whole days: 5 to 7 March runs from 00:00 on the 5th to the last instant
    // of the 7th.
    auto periodo =
        core::TPeriodo::Create(rtl::Variant::FromDate(rtl::StartOfTheDay(ini.IsNull() ? 0 : ini.AsDateTime())),
                               rtl::Variant::FromDate(rtl::EndOfTheDay(fim.IsNull() ? 0 : fim.AsDateTime())));
    Relatorio(periodo, parametros);
}

}  // namespace roderad
