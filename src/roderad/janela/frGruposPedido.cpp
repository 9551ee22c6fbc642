// The customer-limit and stock groups of the order window.
#include "frGruposPedido.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "roderad/pedido/uCabecalhoPedido.h"
#include "roderad/pedido/uEditorPedido.h"
#include "ui/TextoInteiro.h"

#include "fmPedidoAuxiliares.h"

namespace roderad {

using namespace tela_pedido;

TfmeLimitesPedido::TfmeLimitesPedido(QWidget* parent)
    : QGroupBox(QString::fromUtf8("INFORMAÇÕES DE LIMITE DO CLIENTE"), parent) {
    setObjectName("grpLimite");
    auto* limite = new QGridLayout(this);
    limite->setVerticalSpacing(0);
    // coluna is the column of the value, and its caption goes one column to the left. A null
    // caption leaves that cell alone: the amount of the pending orders sits in column 2, right
    // after their count in column 1.
    auto rotulo = [this, limite](const char* texto, const char* nome, int linha, int coluna) {
        if (texto) limite->addWidget(new QLabel(QString::fromUtf8(texto), this), linha, coluna - 1);
        auto* l = new QLabel("0,00", this);
        l->setObjectName(nome);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Room for the values from the start, so the labels beside them keep
        // their whole text when a customer's amounts arrive.
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(coluna == 1 ? "999.999,99" : "99.999,99"));
        ui::MostrarTextoInteiro(l);
        limite->addWidget(l, linha, coluna);
        return l;
    };
    lblLimiteTotal_ = rotulo("Limite p/ compras parcel.:", "lblLimiteTotal", 0, 1);
    lblLimiteParcial_ = rotulo("Limite parcial disponível:", "lblLimiteParcial", 1, 1);
    lblQtdPedPendentes_ = rotulo("Roderad pendentes:", "lblQtdPedPendentes", 2, 1);
    lblVrPedPendentes_ = rotulo(nullptr, "lblVrPedPendentes", 2, 2);
    lblLimiteDisponivel_ = rotulo("Limite Disponível:", "lblLimiteDisponivel", 3, 1);
}

void TfmeLimitesPedido::Mostrar(const TLimitesCliente& l) {
    // The amounts are put in as they come, with no calculation here. The sign is not read from the
    // text either: it arrives in the two separate flags used below.
    lblLimiteTotal_->setText(Q(l.limiteTotal));
    lblLimiteParcial_->setText(Q(l.limiteParcial));
    lblQtdPedPendentes_->setText(Q(l.qtdPedPendentes));
    lblVrPedPendentes_->setText(Q(l.vrPedPendentes));
    lblLimiteDisponivel_->setText(Q(l.limiteDisponivel));
    // A balance at or below zero is shown in red, otherwise in the window-text colour.
    auto cor = [](QLabel* rotulo, bool negativo) {
        // The normal colour is taken from the parent, because the label's own palette may still
        // hold the red of the previous customer. Without that the red would stay once a balance
        // was positive again.
        QPalette p = rotulo->palette();
        p.setColor(QPalette::WindowText,
                   negativo ? QColor(Qt::red) : rotulo->parentWidget()->palette().color(QPalette::WindowText));
        rotulo->setPalette(p);
    };
    cor(lblLimiteParcial_, l.parcialNegativo);
    cor(lblLimiteDisponivel_, l.disponivelNegativo);
}

TfmeEstoquePedido::TfmeEstoquePedido(QWidget* parent) : QGroupBox("INFO. DE ESTOQUE", parent) {
    setObjectName("grpEstoque");
    auto* est = new QGridLayout(this);
    auto campo = [this](const char* nome) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        e->setMaximumWidth(70);
        e->setReadOnly(true);
        // Minimum and maximum are equal, so each box is exactly 70 pixels wide and the two columns
        // stay aligned whatever the quantities.
        e->setMinimumWidth(70);
        e->setAlignment(Qt::AlignRight);
        // A stock wider than the box is shown whole in a smaller type.
        ui::MostrarTextoInteiro(e);
        return e;
    };
    edtEstoqueTotal_ = campo("edtEstoqueTotal");
    edtEstoqueTotalReserv_ = campo("edtEstoqueTotalReserv");
    edtEstoqueDispVendas_ = campo("edtEstoqueDispVendas");
    edtEstoqueDispVendasReserv_ = campo("edtEstoqueDispVendasReserv");
    est->addWidget(new QLabel("Qtde Total:", this), 0, 0);
    est->addWidget(edtEstoqueTotal_, 0, 1);
    est->addWidget(edtEstoqueTotalReserv_, 0, 2);
    est->addWidget(new QLabel(QString::fromUtf8("Qtde Disp. Vendas:"), this), 1, 0);
    est->addWidget(edtEstoqueDispVendas_, 1, 1);
    est->addWidget(edtEstoqueDispVendasReserv_, 1, 2);
}

void TfmeEstoquePedido::Mostrar(const TEntradaItem& e) {
    // The boxes are read-only for the clerk, but setText still works on them. Nothing goes back to
    // the item from here, so this has to be called again whenever its stock figures change.
    edtEstoqueTotal_->setText(Valor(e.estoqueTotal, 3));
    edtEstoqueTotalReserv_->setText(Valor(e.estoqueTotalReserv, 3));
    edtEstoqueDispVendas_->setText(Valor(e.estoqueDispVendas, 3));
    edtEstoqueDispVendasReserv_->setText(Valor(e.estoqueDispVendasReserv, 3));
}

TBarraStatusPedido::TBarraStatusPedido(QWidget* parent) : QStatusBar(parent) {
    setObjectName("StatusBar");
    auto painel = [this](const char* nome) {
        auto* l = new QLabel(this);
        l->setObjectName(nome);
        return l;
    };
    // The first two panels have fixed widths, so the text of one does not push the next aside as
    // it changes. The last has only a minimum and can grow with the name of a longer price table.
    pnlSenha_ = painel("pnlSenha");
    pnlSenha_->setFixedWidth(20);
    pnlObservacao_ = painel("pnlObservacao");
    pnlObservacao_->setFixedWidth(300);
    pnlTabelaPreco_ = painel("pnlTabelaPreco");
    pnlTabelaPreco_->setMinimumWidth(150);
    // The panels appear from left to right in the order of these calls. Widgets added with
    // addWidget can be covered by a temporary message of the status bar, unlike permanent ones.
    addWidget(pnlSenha_);
    addWidget(pnlObservacao_);
    addWidget(pnlTabelaPreco_);
}

void TBarraStatusPedido::MostrarSenha(bool usada, bool exigida) {
    // exigida counts only when usada is true: false with true shows nothing, true with true the
    // closed padlock, and true with false the open one.
    pnlSenha_->setText(!usada ? QString() : exigida ? QString::fromUtf8("🔒") : QString::fromUtf8("🔓"));
}

void TBarraStatusPedido::MostrarPaineis(const std::string& observacao, const std::string& tabelaPreco) {
    pnlObservacao_->setText(Q(observacao));
    pnlTabelaPreco_->setText(Q(tabelaPreco));
}

}  // namespace roderad
