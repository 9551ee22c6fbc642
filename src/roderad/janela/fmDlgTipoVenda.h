#pragma once
// TfrmDlgTipoVenda ("Tipo de Venda"): the choice of the kind of sale when an
// order's customer is chosen under personalization 10: "Varejo" (retail, 0)
// or "Revenda" (resale, 1). The choice counts whichever button closes it.
#include "forms/fmDlgOkCancelHelp.h"

class QRadioButton;

namespace roderad {

class TfrmDlgTipoVenda : public forms::TfrmDlgOkCancelHelp {
    Q_OBJECT
public:
    explicit TfrmDlgTipoVenda(QWidget* parent = nullptr);

    // The chosen index: 0 "Varejo", 1 "Revenda".
    int TipoVenda() const;

    // Shows the dialog modally (retail chosen when it opens) and gives the choice.
    static int Escolher();

private:
    QRadioButton* radVarejo_ = nullptr;
    QRadioButton* radRevenda_ = nullptr;
};

}  // namespace roderad
