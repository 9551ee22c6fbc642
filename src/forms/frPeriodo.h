#pragma once
// TfmePeriodo: the frame of every screen that filters by a date range: two date
// edits, a list of preset periods, month stepping ("<", ">") and a calendar
// picker ("..."). It is the period (core::IPeriodo) text reports read.
#include <QWidget>
#include <functional>

#include "PeriodoRules.h"
#include "fmDlgGeneric.h"
#include "ov_api/uPeriodo.h"

class QCalendarWidget;
class QComboBox;
class QLabel;

namespace forms {

class TqvButton;
class TqvEdit;

class TfmePeriodo : public QWidget, public core::IPeriodo {
    Q_OBJECT
public:
    explicit TfmePeriodo(QWidget* parent = nullptr);

    // Null when the edit is empty; otherwise its date. A text that is no date
    // gives the edit the focus and raises core::EValidationError "Data inválida".
    rtl::Variant GetInicio() const override;
    rtl::Variant GetFim() const override;
    // Null empties the edit.
    void SetInicio(const rtl::Variant& value) override;
    void SetFim(const rtl::Variant& value) override;
    // "Período de %s a %s" with both dates as "dd/mm/yyyy" (the getters' rule
    // for a text that is no date).
    std::string GetDescricao() const override;

    // Runs whenever the text of either edit changes.
    std::function<void(TfmePeriodo& sender)> OnChange;

    QLabel* lblPeriodo = nullptr;
    QComboBox* cboPeriodo = nullptr;
    TqvEdit* edtDataIni = nullptr;
    TqvEdit* edtDataFin = nullptr;
    TqvButton* btnDlgGetData1 = nullptr;
    TqvButton* btnDlgGetData2 = nullptr;
    TqvButton* btnMesAnterior = nullptr;
    TqvButton* btnProxMes = nullptr;

    // The date picker ("Escolha a data"), opened on range.inicio; true with
    // the chosen range on Ok.
    static bool EscolherData(TPeriodoRange& range);

private:
    void PresetChosen(int index);
    void EditChanged();
    void StepMonth(bool forward);
    void PickDates(bool first);
    void SetRange(const TPeriodoRange& r);
    bool settingPreset_ = false;
};

// The date picker window ("frmDlgGetData").
class TfrmDlgGetData : public TfrmDlgGeneric {
    Q_OBJECT
public:
    // Opened on the day `inicial`.
    explicit TfrmDlgGetData(QWidget* parent = nullptr, rtl::TDateTime inicial = rtl::Date());
    QCalendarWidget* calendario = nullptr;
    TqvButton* btnOk = nullptr;
    TqvButton* btnCancelar = nullptr;
    const TDateRangeSelection& Selecao() const { return selection_; }
    // Chooses a day as a click does (with extend: as a click with Shift).
    void Escolher(rtl::TDateTime day, bool extend);

private:
    void ShowSelection();
    TDateRangeSelection selection_;
};

}  // namespace forms
