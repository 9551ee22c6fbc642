// The order window's own controls: the header's and the entry bar's boxes on
// their grids, the footer under the item grid.
#include "fmPedidoControles.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "forms/qvIconeBusca.h"
#include "frPainelEntregaPedido.h"
#include "roderad/pedido/uEntregaPedido.h"
#include "ui/RegraTexto.h"

namespace roderad {

namespace {

// A box of the window named `nome`, at most `largura` wide (0: no limit).
QLineEdit* Caixa(QWidget* dono, const char* nome, int largura = 0) {
    auto* e = new QLineEdit(dono);
    e->setObjectName(nome);
    if (largura) e->setMaximumWidth(largura);
    return e;
}

}  // namespace

QGridLayout* CriarCabecalho(TControlesPedido& c, QWidget* dono) {
    auto* cab = new QGridLayout;
    c.lblCliente = new QLabel(dono);
    c.lblCliente->setObjectName("lblCliente");
    c.dbeCliente = Caixa(dono, "dbeCliente", 90);
    c.dbeNomeCliente = Caixa(dono, "dbeNomeCliente");
    // Room for a customer name even in a narrow window; a wide one gives it the header's spare width.
    c.dbeNomeCliente->setMinimumWidth(c.dbeNomeCliente->fontMetrics().averageCharWidth() * 25);
    c.dbeVendedor = Caixa(dono, "dbeVendedor", 70);
    // A narrow window still shows the whole code ("%.5d").
    c.dbeVendedor->setMinimumWidth(c.dbeVendedor->fontMetrics().horizontalAdvance("000000") + 8);
    c.dlcbVendedor = new QComboBox(dono);
    c.dlcbVendedor->setObjectName("dlcbVendedor");
    c.dlcbVendedor->setMinimumWidth(140);
    c.lblFormaPgto = new QLabel("Forma Pgto:", dono);
    c.lblFormaPgto->setObjectName("lblFormaPgto");
    c.cboFormasPgto = new QComboBox(dono);
    c.cboFormasPgto->setObjectName("cboFormasPgto");
    // Its width does not follow the methods listed when the window first shows
    // (an order opened with its list filled would take the presence
    // indicator's room).
    c.cboFormasPgto->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    c.cboFormasPgto->setMinimumContentsLength(10);
    c.lblIndPres = new QLabel("Ind. Presença:", dono);
    c.lblIndPres->setObjectName("lblIndPres");
    c.cboIndPres = TPainelEntregaPedido::CriarLista(dono, "cboIndPres", IndicadoresPresenca(), 19, 72);
    // A narrow window shows the start of the indicator's description.
    c.cboIndPres->setMinimumWidth(c.cboIndPres->fontMetrics().averageCharWidth() * 6);
    c.chkDomicilio = new QCheckBox(QString::fromUtf8("Entrega em Domicílio (F12)"), dono);
    c.chkDomicilio->setObjectName("chkDomicilio");
    c.dbeValidade = Caixa(dono, "dbeValidade", 50);
    // Days: a whole number of the number rule (TConstrutorJanelaPedido).
    c.rgTipoImpressao = new QComboBox(dono);
    c.rgTipoImpressao->setObjectName("rgTipoImpressao");
    c.rgTipoImpressao->addItems({"Normal", QString::fromUtf8("Sem Referência"), QString::fromUtf8("Sem Código"),
                                 QString::fromUtf8("Sem Ref./Cód.")});
    cab->addWidget(c.lblCliente, 0, 0);
    cab->addWidget(c.dbeCliente, 0, 1);
    cab->addWidget(c.dbeNomeCliente, 0, 2, 1, 3);
    cab->addWidget(new QLabel("Vendedor:", dono), 0, 5);
    {
        auto* vendedor = new QHBoxLayout;
        vendedor->setContentsMargins(0, 0, 0, 0);
        vendedor->addWidget(c.dbeVendedor);
        vendedor->addWidget(c.dlcbVendedor, 1);
        cab->addLayout(vendedor, 0, 6);
    }
    cab->addWidget(c.lblFormaPgto, 1, 0);
    cab->addWidget(c.cboFormasPgto, 1, 1, 1, 2);
    cab->addWidget(c.lblIndPres, 1, 3);
    cab->addWidget(c.cboIndPres, 1, 4);
    cab->addWidget(c.chkDomicilio, 1, 5, 1, 2);
    auto* lblValidade = new QLabel("Dias Valid.", dono);
    lblValidade->setBuddy(c.dbeValidade);
    cab->addWidget(lblValidade, 2, 0);
    cab->addWidget(c.dbeValidade, 2, 1);
    auto* lblTipoImpressao = new QLabel(QString::fromUtf8("Tipo Impressão"), dono);
    lblTipoImpressao->setBuddy(c.rgTipoImpressao);
    cab->addWidget(lblTipoImpressao, 2, 3);
    cab->addWidget(c.rgTipoImpressao, 2, 4);
    cab->setColumnStretch(2, 1);
    cab->setColumnStretch(6, 1);
    return cab;
}

QGridLayout* CriarBarraEntrada(TControlesPedido& c, QWidget* dono) {
    auto* barra = new QGridLayout;
    c.lblProduto = new QLabel(dono);
    c.lblProduto->setObjectName("lblProduto");
    c.edtCodigoProduto = Caixa(dono, "edtCodigoProduto", 120);
    // Its letters in capitals, typed (the window's key filter) or pasted.
    ui::EscreverMaiusculas(c.edtCodigoProduto);
    c.edtDescricao = Caixa(dono, "edtDescricao");
    c.edtDescricao->setEnabled(false);
    c.edtDescrServ = Caixa(dono, "edtDescrServ");
    // Upper case, as typed.
    QObject::connect(c.edtDescrServ, &QLineEdit::textEdited, c.edtDescrServ, [e = c.edtDescrServ](const QString& t) {
        if (t == t.toUpper()) return;
        const int pos = e->cursorPosition();
        e->setText(t.toUpper());
        e->setCursorPosition(pos);
    });
    c.edtQtde = Caixa(dono, "edtQtde", 80);
    c.edtUnidade = Caixa(dono, "edtUnidade", 40);
    c.edtUnidade->setEnabled(false);
    c.edtValorUnit = Caixa(dono, "edtValorUnit", 90);
    c.lblDesconto = new QLabel(dono);
    c.lblDesconto->setObjectName("lblDesconto");
    c.edtDesconto = Caixa(dono, "edtDesconto", 60);
    c.edtPercIPI = Caixa(dono, "edtPercIPI", 60);
    c.edtPercIPI->setReadOnly(true);
    c.edtPrazoEntrega = Caixa(dono, "edtPrazoEntrega", 50);
    c.edtPrazoEntrega->setToolTip(QString::fromUtf8(
        "Informe o prazo de entrega do produto em quantidade de dias:\r\n0 = Imediato\r\n1 = 24 Horas\r\n2 = 48 "
        "Horas\r\n3 = 3 Dias\r\n...\r\n365 = 365 Dias."));
    c.edtCodSubst = Caixa(dono, "edtCodSubst", 90);
    c.edtCodSubst->setToolTip(QString::fromUtf8("Informe o código do produto correspondente da listagem do cliente."));
    c.btnLancar = new QPushButton(QString::fromUtf8("Lançar"), dono);
    c.btnLancar->setObjectName("btnLancar");
    int col = 0;
    auto par = [&](QLabel* rotulo, QWidget* w) {
        rotulo->setBuddy(w);
        barra->addWidget(rotulo, 0, col);
        barra->addWidget(w, 1, col++);
    };
    par(c.lblProduto, c.edtCodigoProduto);
    // The product search, as F3 in the code: the button takes no focus, so the code stays the active box.
    c.spdFindProduto = new QToolButton(dono);
    c.spdFindProduto->setObjectName("spdFindProduto");
    c.spdFindProduto->setIcon(forms::IconeBusca());
    c.spdFindProduto->setToolTip("Pesquisar produto (F3)");
    c.spdFindProduto->setFocusPolicy(Qt::NoFocus);
    barra->addWidget(c.spdFindProduto, 1, col++);
    par(new QLabel(QString::fromUtf8("Descrição"), dono), c.edtDescricao);
    par(new QLabel(QString::fromUtf8("Descr. Serviço"), dono), c.edtDescrServ);
    par(new QLabel("Qtde", dono), c.edtQtde);
    par(new QLabel("UN", dono), c.edtUnidade);
    par(new QLabel("Vr Unit", dono), c.edtValorUnit);
    par(c.lblDesconto, c.edtDesconto);
    par(new QLabel("IPI%", dono), c.edtPercIPI);
    par(new QLabel("Pzo Ent:", dono), c.edtPrazoEntrega);
    par(new QLabel(QString::fromUtf8("Cód. Subst."), dono), c.edtCodSubst);
    barra->addWidget(c.btnLancar, 1, col++);
    return barra;
}

QHBoxLayout* CriarRodape(TControlesPedido& c, QWidget* dono) {
    auto* rodape = new QHBoxLayout;
    c.lblQtdeItens = new QLabel(dono);
    c.lblQtdeItens->setObjectName("lblQtdeItens");
    c.lblRodapeTotal = new QLabel(dono);
    c.lblRodapeTotal->setObjectName("lblRodapeTotal");
    c.lblRodapeTotal->setMinimumWidth(90);
    c.lblRodapeTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rodape->addWidget(c.lblQtdeItens);
    rodape->addStretch();
    rodape->addWidget(new QLabel("Total:", dono));
    rodape->addWidget(c.lblRodapeTotal);
    return rodape;
}

}  // namespace roderad
