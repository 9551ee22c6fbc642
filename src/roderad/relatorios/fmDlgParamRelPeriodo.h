#pragma once
// TfrmDlgParamRelPeriodo: the base of the dialogs that run a report over a
// period. OK (which keeps the dialog open) refuses a period whose end
// precedes its start ("A data inicial não pode ser maior que a final!"),
// then hands the report operation the period (start at 00:00, end at its last
// instant) and the parameters the descendant gathers.
#include <functional>
#include <memory>

#include "forms/fmDlgOkCancelHelpApp.h"
#include "rtl/Variant.h"

namespace core {
class IPeriodo;
}
namespace forms {
class TfmePeriodo;
}

namespace roderad {

using TOperacaoRelatorio = std::function<void(const std::shared_ptr<core::IPeriodo>&, const rtl::Variant&)>;

class TfrmDlgParamRelPeriodo : public forms::TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    explicit TfrmDlgParamRelPeriodo(QWidget* parent = nullptr);
    ~TfrmDlgParamRelPeriodo() override;

    // The report the base's OK runs (none: nothing runs).
    TOperacaoRelatorio Relatorio;

    // OK of the base.
    virtual void Executar();
    // Fills the parameters (Null in the base).
    virtual void ObterParametros(rtl::Variant& parametros);

protected:
    // Whether the period may run; shows the refusal and focuses the start when not.
    bool PeriodoValido();
    // The period as its boxes hold it.
    std::shared_ptr<core::IPeriodo> PeriodoDigitado() const;
    // OK: Executar.
    virtual void btnOkClick();

private:
    forms::TfmePeriodo* fmePeriodo1 = nullptr;
};

}  // namespace roderad
