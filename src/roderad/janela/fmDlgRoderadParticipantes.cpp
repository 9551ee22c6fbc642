/*
 * Turns a list of merged orders into a three-column table of formatted text and shows it modally.
 * The constructor fills the table once, and the cells hold text of their own, so the list is not
 * needed after construction. Executar() builds the dialog, runs it and ignores how it was closed,
 * since there is nothing to choose.
 */
#include "fmDlgRoderadParticipantes.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "forms/qvButton.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "ui/DialogService.h"

namespace roderad {

TfrmDlgRoderadParticipantes::TfrmDlgRoderadParticipantes(const std::vector<TPedidoUnificado>& pedidos, QWidget* parent)
    : forms::TfrmDlgGeneric(parent) {
    setObjectName("frmDlgRoderadParticipantes");
    setWindowTitle("Roderad Unificados");
    auto* layout = new QVBoxLayout(this);
    lblListagem = new QLabel("Listagem de pedidos:", this);
    lblListagem->setObjectName("lblListagem");
    layout->addWidget(lblListagem);
    // The row count is fixed here from the list, so every setItem() below finds its row; an empty
    // list shows the headers alone.
    grdPedidos = new QTableWidget(static_cast<int>(pedidos.size()), 3, this);
    grdPedidos->setObjectName("grdPedidos");
    grdPedidos->setHorizontalHeaderLabels({"Número", "Data Emissão", "Valor Pedido"});
    grdPedidos->verticalHeader()->hide();
    grdPedidos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdPedidos->setSelectionBehavior(QAbstractItemView::SelectRows);
    int linha = 0;
    for (const TPedidoUnificado& p : pedidos) {
        // Number 123 becomes "0000000123", and a value gets two decimals. An order without an
        // issue date gets an empty cell, which keeps the empty optional from being dereferenced.
        const QString textos[] = {
            QString::fromStdString(rtl::FormatFloat("0000000000", p.NUMERO)),
            p.DATAEMISSAO ? QString::fromStdString(rtl::FormatDateTime("dd/mm/yyyy", *p.DATAEMISSAO)) : QString(),
            QString::fromStdString(rtl::FormatFloat("##,##0.00", p.VALORPEDIDO))};
        for (int c = 0; c < 3; ++c) {
            auto* celula = new QTableWidgetItem(textos[c]);
            // Column 1, the date, is aligned left; the number and the value are aligned right so
            // that their digits line up.
            celula->setTextAlignment(c == 1 ? (Qt::AlignLeft | Qt::AlignVCenter) : (Qt::AlignRight | Qt::AlignVCenter));
            // The table takes ownership of the cell, so it is not deleted here.
            grdPedidos->setItem(linha, c, celula);
        }
        ++linha;
    }
    grdPedidos->resizeColumnsToContents();
    grdPedidos->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grdPedidos, 1);
    btnOk = new forms::TqvButton("OK", this);
    btnOk->setObjectName("btnOk");
    btnOk->SetModalResult(ui::mrOk);
    btnOk->SetDefault(true);
    btnOk->SetCancel(true);  // Escape closes it too
    btnOk->setFixedSize(75, 25);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnOk);
    layout->addLayout(botoes);
    resize(360, 260);
}

void TfrmDlgRoderadParticipantes::Executar(const std::vector<TPedidoUnificado>& pedidos) {
    TfrmDlgRoderadParticipantes dlg(pedidos);
    ui::ExecDialog(dlg);
}

}  // namespace roderad
