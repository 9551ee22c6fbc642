// TfrmPedido, part: the totals panel and the down payment.
#include "fmPedido.h"
#include "fmPedidoControles.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>

#include <cmath>

#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uFormaPgtoPedido.h"
#include "ui/DialogService.h"

#include "frTotaisPedido.h"

namespace roderad {

void TfrmPedido::CriarTotais(QBoxLayout* layout) {
    fmeTotais_ = new TfmeTotaisPedido(this);
    layout->addWidget(fmeTotais_, 0, Qt::AlignTop);
    connect(fmeTotais_, &TfmeTotaisPedido::entrouDescontoSubtotal, this,
            [this] { ui::CallHandler([this] { EntrarDescontoSubtotal(); }); });
    fmeTotais_->OnSairDescontoSubtotal = [this] { SairDescontoSubtotal(); };
    fmeTotais_->OnSairAcrescimo = [this] { SairAcrescimo(); };
    fmeTotais_->OnSairAcrescimoItens = [this] {
        if (mostrando_) return;
        editor_->Totais().Painel().acrescimoItems = fmeTotais_->AcrescimoItens();
        try {
            editor_->Descontos().SairAcrescimoItens();
        } catch (...) {
            FocarCampoDoEditor();
            throw;
        }
    };
    fmeTotais_->OnEscolherTipoDesconto = [this](int indice) {
        ui::CallHandler([this, indice] {
            editor_->Totais().Painel().tipoDesconto = indice;
            editor_->Totais().AtualizarDescontoSubtotal();
            MostrarTotais();
        });
    };
    fmeTotais_->OnSairTipoDesconto = [this] {
        editor_->Descontos().BloquearDescontoSubtotal();
        MostrarTotais();
    };
    fmeTotais_->OnSairValorEntrada = [this] { SairValorEntrada(); };
    // Removing every discount has no key and sits on no menu; it is enabled
    // while the order can change (AtualizarAcoes).
    c_->actCriticaDescTotal = new QAction(this);
    c_->actCriticaDescTotal->setObjectName("actCriticaDescTotal");
    addAction(c_->actCriticaDescTotal);
    connect(c_->actCriticaDescTotal, &QAction::triggered, this,
            [this] { ui::CallHandler([this] { RemoverDescontos(); }); });
}

void TfrmPedido::RemoverDescontos() {
    if (!PodeAlterar() || editor_->Documento().SomenteLeitura()) return;
    editor_->Descontos().RemoverDescontos();
    Mostrar();
}

void TfrmPedido::EntrarDescontoSubtotal() {
    // Under personalization 1 the order's discounts go as the clerk comes to
    // give one on the subtotal.
    if (mostrando_ || ambiente_.config.codCliente != 1) return;
    RemoverDescontos();
}

void TfrmPedido::SairValorEntrada() {
    if (mostrando_ || !PodeAlterar() || editor_->Documento().SomenteLeitura()) return;
    auto& c = editor_->Documento().Cabecalho();
    const double valor = fmeTotais_->ValorEntrada();
    if (std::fabs(valor - c.NVALOR_ENT) > 0.0001) {
        // PedidoNVALOR_ENTValidate: a down payment above the net value is
        // refused; the order keeps the one it had and the box its typing.
        ValidarValorEntrada(valor, editor_->Totais().Painel().valorLiquido);
        editor_->Documento().EditarCabecalho();
        c.NVALOR_ENT = valor;
        // The average term and the instalments' base count the down payment.
        editor_->Parcelas().AtualizarResumoParcelas();
    }
    Mostrar();
    // Leaving the down payment: the delivery type comes next (when the keyboard left the box).
    if (QApplication::mouseButtons() == Qt::NoButton)
        if (auto* tipoEntrega = findChild<QWidget*>("cboTipoEntrega");
            tipoEntrega && tipoEntrega->isVisible() && tipoEntrega->isEnabled())
            tipoEntrega->setFocus();
}

}  // namespace roderad
