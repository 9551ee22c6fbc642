#pragma once
// TfrmDlgEscolhaCliente ("Personalização de Clientes"): the customer
// personalization number, 0 "Padrao" (none) and 1 to 41 one per customer
// firm with personalized behaviour.
#include "fmDlgOkCancelHelpApp.h"

class QComboBox;

namespace forms {

class TfrmDlgEscolhaCliente : public TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    explicit TfrmDlgEscolhaCliente(int atual, QWidget* parent = nullptr);
    QComboBox* cboCliente = nullptr;
    static bool Escolher(int& indice);
};

}  // namespace forms
