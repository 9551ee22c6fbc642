#pragma once
// TfrmDlgSelecionaTabelaPrecos ("Tabela de Preços"): the choice of the price
// table before the first item of an order. The list index is the price-table
// ordinal; "Preço de venda varejo AP" (1) is selected whenever it opens.
#include "forms/fmDlgOkCancelHelpApp.h"

class QComboBox;
class QLabel;

namespace roderad {

class TfrmDlgSelecionaTabelaPrecos : public forms::TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    explicit TfrmDlgSelecionaTabelaPrecos(QWidget* parent = nullptr);

private:
    QLabel* lblTabelaPrecos = nullptr;
    QComboBox* cboTabelaPrecos = nullptr;

public:
    // On Ok the chosen ordinal; on any other close the value is left as it was.
    static bool Executar(int& ordinal);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace roderad
