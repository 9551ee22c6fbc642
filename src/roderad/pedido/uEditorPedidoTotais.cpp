// TEditorPedido, part: the totals.
#include "uEditorPedido.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "brevanto/dmBaseRoderad.h"
#include "brevanto/uComprasIntf.h"
#include "brevanto/uConstantes.h"
#include "brevanto/uDescontos.h"
#include "brevanto/uExceptionsApp.h"
#include "brevanto/uServicoValidador.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uMoney.h"
#include "ov_api/uUtils.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "ui/DialogService.h"

#include "uEditorPedidoInterno.h"

namespace roderad {

using namespace editor_pedido;

// ---- totals ----------------------------------------------------------------------------------

void TEditorPedido::SuspenderAtualizacao(bool suspender) {
    if (suspender)
        ++estado.FBloqueioItens;
    else if (estado.FBloqueioItens > 0)
        --estado.FBloqueioItens;
}

void TEditorPedido::AtualizarTotais() {
    if (AtualizacaoSuspensa()) return;
    const TSomasItens s = SomarItens(Regras(), documento_);
    totais.qtdeItens = s.qtdeItens;
    totais.descontoItems = s.descontoItens;
    totais.acrescimoItems = s.acrescimoItens;
    totais.vrServicos = s.valorServicos;
    totais.vrIPI = s.valorIPI;
    // The grid's quantity footer counts the items not cancelled.
    totais.rodapeQtde = rtl::FormatFloat("###,###,##0.00##", s.qtdeRegular);
    DefinirValorBruto(s.valorBruto);
    parcelas_.AtualizarResumoParcelas();
}

void TEditorPedido::DefinirValorBruto(double valor) {
    totais.valorPedido = valor;
    RecalcularValorLiquido();
}

double TEditorPedido::CalcularTotais() {
    const TSomasItens s = SomarItens(Regras(), documento_);
    const long double subtotal = static_cast<long double>(totais.valorPedido) - totais.descontoItems +
                                 totais.acrescimoItems + documento_.Cabecalho().VR_FRETE + s.valorIPI;
    totais.subtotal = static_cast<double>(core::RoundHalfEven(2, subtotal));
    long double liquido;
    if (totais.tipoDesconto == 1)
        liquido = subtotal - totais.descontoSubtotal;
    else
        liquido = core::RoundHalfEven(2, (1.0L - totais.descontoSubtotal / 100.0L) * subtotal);
    if (liquido < -kTol) {
        totais.tipoDesconto = 1;
        AtualizarDescontoSubtotal();
        totais.descontoSubtotal = 0;
        ui::MostrarAviso("ATENÇÃO! O total ficará negativo");
    }
    return static_cast<double>(liquido);
}

void TEditorPedido::RecalcularValorLiquido() {
    if (!totais.visivel) return;
    long double a = CalcularTotais();
    const double taxa = formaPgto_ ? formaPgto_->taxaJuros : 0;
    const int prazoLivre = formaPgto_ ? formaPgto_->prazoMedMin : 0;
    auto semJuros = [&] {
        if (AcrescimoManual())
            a += totais.acrescimo;
        else
            totais.acrescimo = 0;
    };
    if (ambiente_.parametros.calcularJurosComposto) {
        if (taxa <= kTol || AcrescimoManual()) {
            semJuros();
        } else {
            totais.acrescimo = estado.FCarregando ? documento_.Cabecalho().NVALORACRES : parcelas_.TotalJurosParcelas();
            a += totais.acrescimo;
        }
    } else {
        if (prazoLivre >= totais.prazoMedio || AcrescimoManual()) {
            semJuros();
        } else {
            const long double base = parcelas_.Painel().modo == 0 ? totais.subtotal : totais.parcelado;
            totais.acrescimo = estado.FCarregando
                                   ? documento_.Cabecalho().NVALORACRES
                                   : static_cast<double>(core::RoundHalfEven(
                                         2, base * (taxa * (totais.prazoMedio - prazoLivre) / 30.0L) / 100.0L));
            a += totais.acrescimo;
        }
    }
    totais.valorLiquido = static_cast<double>(core::RoundHalfEven(2, a));
}

void TEditorPedido::AtualizarDescontoSubtotal() {
    if (totais.tipoDesconto == 0) {
        totais.descontoSubtotalCasas = 7;
        totais.descontoSubtotal =
            std::fabs(totais.valorPedido) <= kTol
                ? 0
                : static_cast<double>(core::RoundHalfEven(
                      7, visao_.GetValorDesconto() / static_cast<long double>(totais.valorPedido) * 100.0L));
    } else {
        totais.descontoSubtotalCasas = 2;
        totais.descontoSubtotal = visao_.GetValorDesconto();
    }
}

double TEditorPedido::PercentualDesconto() {
    if (totais.tipoDesconto == 0) return totais.descontoSubtotal;
    if (totais.subtotal <= 0) return totais.subtotal;
    return static_cast<double>(visao_.GetValorDesconto() / static_cast<long double>(totais.valorPedido) * 100.0L);
}

double TEditorPedido::ValorLiquidoMercadorias() const {
    return static_cast<double>(static_cast<long double>(totais.valorLiquido) - totais.acrescimo -
                               documento_.Cabecalho().VR_FRETE - totais.vrIPI);
}

void TEditorPedido::TransferirTotaisCabecalho() {
    auto& c = documento_.Cabecalho();
    c.NVALORBRUTO = totais.valorPedido;
    c.NVALORDESCIT = totais.descontoItems;
    c.NVALORDESC = visao_.GetValorDesconto();
    c.NVALORACRES = totais.acrescimo;
    c.NVALORIPI = totais.vrIPI;
    c.VALORPEDIDO = totais.valorLiquido;
    c.PERCENTUALDESCONTO = PercentualDesconto();
    documento_.EditarCabecalho();
}

}  // namespace roderad
