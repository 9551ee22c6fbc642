#pragma once
// The dialog that shows a customer's financial situation when it is not good
// and asks whether to go on (which then needs the supervisor's password).
#include "forms/fmDlgOkCancelHelpApp.h"

class QLabel;
class QLineEdit;

namespace roderad {

struct TSituacaoCliente;

class TfrmDlgMSGSituacaoFinanceira : public forms::TfrmDlgOkCancelHelpApp {
    Q_OBJECT
public:
    // `diasAtrasoContas`: the days of delay the company allows.
    explicit TfrmDlgMSGSituacaoFinanceira(int diasAtrasoContas, QWidget* parent = nullptr);

    // Fills the boxes from the counters and shows the dialog modally: true on
    // "&Sim". Without counters raises "Não foi possível carregar as
    // informações da situação financeira do cliente".
    static bool Confirmar(const TSituacaoCliente* contadores, int diasAtrasoContas);

    void Preencher(const TSituacaoCliente& s);

private:
    QLabel* lblTitulo = nullptr;
    QLineEdit* edtDiasAtraso = nullptr;
    QLineEdit* edtTitulosAtraso = nullptr;
    QLineEdit* edtTitulosProtesto = nullptr;
    QLineEdit* edtTitulosAdvogado = nullptr;
    QLineEdit* edtTitulosDevolvidos = nullptr;
    QLineEdit* edtDiasAtrasadoExcedido = nullptr;
    QLineEdit* edtSituacao[5] = {};
    QLabel* lblSituacao[5] = {};
    QLabel* lblInfoAtrasoUltrapassado = nullptr;
    QLabel* lblAviso = nullptr;
    int diasAtrasoContas_ = 0;
};

}  // namespace roderad
