/*
 * Warns that a customer is in bad financial standing and asks whether to continue, showing
 * overdue, protested and returned titles and five further counters with captions of their own.
 * Confirmar is the way in: it refuses missing data, builds the dialog, has Preencher copy the
 * counters into the read-only boxes and waits for the answer. The permitted number of overdue days
 * is given at construction and serves both the fixed notice and the excess worked out later. A
 * true result means only that "Sim" was pressed; the password named in the warning is not asked
 * for here.
 */
#include "fmDlgMSGSituacaoFinanceira.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "brevanto/uExceptionsApp.h"
#include "forms/qvButton.h"
#include "roderad/pedido/uCabecalhoPedido.h"
#include "rtl/Format.h"
#include "ui/DialogService.h"

namespace roderad {

TfrmDlgMSGSituacaoFinanceira::TfrmDlgMSGSituacaoFinanceira(int diasAtrasoContas, QWidget* parent)
    : forms::TfrmDlgOkCancelHelpApp(parent), diasAtrasoContas_(diasAtrasoContas) {
    setObjectName("frmDlgMSGSituacaoFinanceira");
    setWindowTitle(QString::fromUtf8("Situação Financeira..."));
    btnAjuda->hide();
    btnOk->setText("&Sim");
    btnCancela->setText(QString::fromUtf8("&Não"));
    auto* v = new QVBoxLayout(pnlConteudo);
    lblTitulo = new QLabel(QString::fromUtf8("Situação financeira do cliente:"), pnlConteudo);
    v->addWidget(lblTitulo);
    auto* g = new QGridLayout;
    v->addLayout(g);
    // Puts the label on grid row linha * 2 and its box right below. The optional last argument
    // hands the label back, for captions that are only known when the data arrives.
    auto caixa = [&](const char* nome, const QString& rotulo, int linha, int coluna, QLabel** lbl = nullptr) {
        auto* l = new QLabel(rotulo, pnlConteudo);
        auto* e = new QLineEdit(pnlConteudo);
        e->setObjectName(nome);
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        g->addWidget(l, linha * 2, coluna);
        g->addWidget(e, linha * 2 + 1, coluna);
        if (lbl) *lbl = l;
        return e;
    };
    edtDiasAtraso = caixa("edtDiasAtraso", "Dias em Atraso", 0, 0);
    edtTitulosAtraso = caixa("edtTitulosAtraso", "Titulos em Atraso", 0, 1);
    edtTitulosProtesto = caixa("edtTitulosProtesto", "Titulos em Protesto", 0, 2);
    edtTitulosAdvogado = caixa("edtTitulosAdvogado", "Titulos em Advogado", 1, 0);
    edtTitulosDevolvidos = caixa("edtTitulosDevolvidos", "Titulos Devolvidos", 1, 1);
    edtDiasAtrasadoExcedido = caixa("edtDiasAtrasadoExcedido", "Dias em Atraso Excedido", 1, 2);
    for (int k = 0; k < 5; ++k) {
        const std::string nome = "edtSituacao" + std::to_string(k + 1);
        // The five boxes continue below the two fixed rows, three to a row: k = 0 to 2 go to row
        // 2, and k = 3 and 4 to row 3, columns 0 and 1. Their labels stay empty until Preencher.
        edtSituacao[k] = caixa(nome.c_str(), QString(), 2 + k / 3, k % 3, &lblSituacao[k]);
        lblSituacao[k]->setObjectName(QString::fromStdString("lblSituacao" + std::to_string(k + 1)));
    }
    lblInfoAtrasoUltrapassado =
        new QLabel(QString::fromStdString(rtl::Format("Dias atrasado acima do permitido (%d dias).", diasAtrasoContas)),
                   pnlConteudo);
    lblInfoAtrasoUltrapassado->setObjectName("lblInfoAtrasoUltrapassado");
    v->addWidget(lblInfoAtrasoUltrapassado);
    lblAviso = new QLabel(QString::fromUtf8("Atenção! o cliente  não  está  em  boa situação com a \r\nempresa, é "
                                            "necessário informar a senha do SUPERVISOR \r\npara continuar. Confirma?"),
                          pnlConteudo);
    lblAviso->setObjectName("lblAviso");
    lblAviso->setStyleSheet("color: red; font-weight: bold;");
    v->addWidget(lblAviso);
}

void TfrmDlgMSGSituacaoFinanceira::Preencher(const TSituacaoCliente& s) {
    auto n = [](int v) { return QString::number(v); };
    edtDiasAtraso->setText(n(s.diasAtraso));
    edtTitulosAtraso->setText(n(s.titulosAtraso));
    edtTitulosProtesto->setText(n(s.titulosProtesto));
    edtTitulosAdvogado->setText(n(s.titulosAdvogado));
    edtTitulosDevolvidos->setText(n(s.titulosDevolvidos));
    // The excess is worked out from the customer's days and the limit kept since construction, so
    // it always refers to the same limit as the notice below the boxes.
    edtDiasAtrasadoExcedido->setText(n(DiasAtrasoExcedido(s.diasAtraso, diasAtrasoContas_)));
    for (int k = 0; k < 5; ++k) {
        edtSituacao[k]->setText(n(s.situacao[k]));
        lblSituacao[k]->setText(QString::fromStdString(s.descSituacao[k]));
    }
}

bool TfrmDlgMSGSituacaoFinanceira::Confirmar(const TSituacaoCliente* contadores, int diasAtrasoContas) {
    // A null pointer stands for counters that could not be loaded. It raises an error before any
    // window is built, so missing data cannot be taken for a customer with nothing overdue.
    if (!contadores)
        throw app::EValidationError("Não foi possível carregar as informações da situação financeira do cliente");
    TfrmDlgMSGSituacaoFinanceira dlg(diasAtrasoContas);
    dlg.Preencher(*contadores);
    // Only Ok, labelled "Sim", gives true; any other way of closing the dialog counts as a no.
    return ui::ExecDialog(dlg) == ui::mrOk;
}

}  // namespace roderad
