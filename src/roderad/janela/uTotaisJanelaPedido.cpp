// TTotaisJanelaPedido: the order window's totals, discounts and down payment.
#include "uTotaisJanelaPedido.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QWidget>

#include <cmath>

#include "fmPedidoControles.h"
#include "frTotaisPedido.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uFormaPgtoPedido.h"
#include "uAmbienteJanelaPedido.h"
#include "ui/DialogService.h"

namespace roderad {

TTotaisJanelaPedido::TTotaisJanelaPedido(QWidget& janela, TControlesPedido& controles, TEditorPedido& editor,
                                         const TAmbienteJanelaPedido& ambiente, const bool& mostrando,
                                         TServicos servicos)
    : janela_(janela),
      c_(controles),
      editor_(editor),
      ambiente_(ambiente),
      mostrando_(mostrando),
      servicos_(std::move(servicos)) {}

// The order can change here: neither closed to changes nor opened read-only.
bool TTotaisJanelaPedido::PodeAlterar() const { return editor_.PodeAlterar() && !editor_.Documento().SomenteLeitura(); }

void TTotaisJanelaPedido::Criar(QBoxLayout* layout) {
    fmeTotais_ = new TfmeTotaisPedido(&janela_);
    layout->addWidget(fmeTotais_, 0, Qt::AlignTop);
    QObject::connect(fmeTotais_, &TfmeTotaisPedido::entrouDescontoSubtotal, &janela_,
                     [this] { ui::CallHandler([this] { EntrarDescontoSubtotal(); }); });
    fmeTotais_->OnSairDescontoSubtotal = [this] { SairDescontoSubtotal(); };
    fmeTotais_->OnSairAcrescimo = [this] { SairAcrescimo(); };
    fmeTotais_->OnSairAcrescimoItens = [this] {
        if (mostrando_) return;
        editor_.Totais().Painel().acrescimoItems = fmeTotais_->AcrescimoItens();
        try {
            editor_.Descontos().SairAcrescimoItens();
        } catch (...) {
            servicos_.focarCampoDoEditor();
            throw;
        }
    };
    fmeTotais_->OnEscolherTipoDesconto = [this](int indice) {
        ui::CallHandler([this, indice] {
            editor_.Totais().Painel().tipoDesconto = indice;
            editor_.Totais().AtualizarDescontoSubtotal();
            servicos_.mostrarTotais();
        });
    };
    fmeTotais_->OnSairTipoDesconto = [this] {
        editor_.Descontos().BloquearDescontoSubtotal();
        servicos_.mostrarTotais();
    };
    fmeTotais_->OnSairValorEntrada = [this] { SairValorEntrada(); };
    // Removing every discount has no key and sits on no menu; it is enabled
    // while the order can change (AtualizarAcoes).
    c_.actCriticaDescTotal = new QAction(&janela_);
    c_.actCriticaDescTotal->setObjectName("actCriticaDescTotal");
    janela_.addAction(c_.actCriticaDescTotal);
    QObject::connect(c_.actCriticaDescTotal, &QAction::triggered, &janela_,
                     [this] { ui::CallHandler([this] { RemoverDescontos(); }); });
}

void TTotaisJanelaPedido::RemoverDescontos() {
    if (!PodeAlterar()) return;
    editor_.Descontos().RemoverDescontos();
    servicos_.mostrar();
}

void TTotaisJanelaPedido::EntrarDescontoSubtotal() {
    // Under personalization 1 the order's discounts go as the clerk comes to
    // give one on the subtotal.
    if (mostrando_ || ambiente_.config.codCliente != 1) return;
    RemoverDescontos();
}

void TTotaisJanelaPedido::SairValorEntrada() {
    if (mostrando_ || !PodeAlterar()) return;
    // A down payment the order or its payment method does not take is
    // refused here, naming the box; the order keeps the one it had and the
    // box its typing.
    editor_.Parcelas().DefinirEntrada(fmeTotais_->ValorEntrada());
    servicos_.mostrar();
    // Leaving the down payment: the delivery type comes next (when the keyboard left the box).
    if (QApplication::mouseButtons() == Qt::NoButton)
        if (auto* tipoEntrega = janela_.findChild<QWidget*>("cboTipoEntrega");
            tipoEntrega && tipoEntrega->isVisible() && tipoEntrega->isEnabled())
            tipoEntrega->setFocus();
}

void TTotaisJanelaPedido::SairDescontoSubtotal() {
    if (mostrando_ || !editor_.Totais().Painel().descontoSubtotalHabilitado) return;
    try {
        editor_.Descontos().SairDescontoSubtotal(fmeTotais_->DescontoSubtotal());
    } catch (...) {
        servicos_.mostrar();
        servicos_.focarCampoDoEditor();
        throw;
    }
    servicos_.mostrar();
}

void TTotaisJanelaPedido::SairAcrescimo() {
    if (mostrando_ || !editor_.Totais().Painel().acrescimoHabilitado) return;
    TPainelTotais& t = editor_.Totais().Painel();
    if (t.descontoSubtotalHabilitado) t.descontoSubtotal = fmeTotais_->DescontoSubtotal();
    // A surcharge the order cannot take is refused here, naming the box, and
    // the focus stays in it.
    editor_.Descontos().SairAcrescimo(fmeTotais_->Acrescimo());
    servicos_.mostrar();
}

}  // namespace roderad
