// TEditorTotais, the editor's part for the totals.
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

bool TEditorTotais::AtualizacaoSuspensa() const { return e_.estado_.FBloqueioItens > 0; }

// Suspensions are counted, so they can be nested: two suspends need two resumes before
// AtualizarTotais works again. A resume at zero is ignored, which keeps the count from going
// negative. Resuming recalculates nothing by itself; AtualizarTotais has to be called afterwards.
void TEditorTotais::SuspenderAtualizacao(bool suspender) {
    if (suspender)
        ++e_.estado_.FBloqueioItens;
    else if (e_.estado_.FBloqueioItens > 0)
        --e_.estado_.FBloqueioItens;
}

void TEditorTotais::AtualizarTotais() {
    if (AtualizacaoSuspensa()) return;
    const TSomasItens s = SomarItens(e_.Regras(), e_.documento_);
    painel_.qtdeItens = s.qtdeItens;
    painel_.descontoItems = s.descontoItens;
    painel_.acrescimoItems = s.acrescimoItens;
    painel_.vrServicos = s.valorServicos;
    painel_.vrIPI = s.valorIPI;
    // The grid's quantity footer counts the items not cancelled.
    painel_.rodapeQtde = rtl::FormatFloat("###,###,##0.00##", s.qtdeRegular);
    // The item sums must be on the panel before this call, because CalcularTotais reads the item
    // discount and surcharge from there. The IPI goes along as an argument, which spares summing
    // the items again.
    DefinirValorBruto(s.valorBruto, s.valorIPI);
    e_.parcelas_.AtualizarResumoParcelas();
}

void TEditorTotais::DefinirValorBruto(double valor) {
    painel_.valorPedido = valor;
    RecalcularValorLiquido();
}

void TEditorTotais::DefinirValorBruto(double valor, double valorIPI) {
    painel_.valorPedido = valor;
    RecalcularValorLiquido(valorIPI);
}

double TEditorTotais::CalcularTotais() { return CalcularTotais(SomarItens(e_.Regras(), e_.documento_).valorIPI); }

// Builds the subtotal from the gross value, then takes off the subtotal discount. With 1000 gross,
// 50 of item discounts, 30 freight and 20 IPI the subtotal is 1000, and a 10 percent discount
// leaves 900.00. The payment surcharge is not in the result: RecalcularValorLiquido adds it.
double TEditorTotais::CalcularTotais(double valorIPI) {
    const long double subtotal = static_cast<long double>(painel_.valorPedido) - painel_.descontoItems +
                                 painel_.acrescimoItems + e_.documento_.Cabecalho().VR_FRETE + valorIPI;
    painel_.subtotal = static_cast<double>(core::RoundHalfEven(2, subtotal));
    long double liquido;
    // Type 1 means the discount is an amount; otherwise it is a percentage of the whole subtotal,
    // freight and IPI included.
    if (painel_.tipoDesconto == 1)
        liquido = subtotal - painel_.descontoSubtotal;
    else
        liquido = core::RoundHalfEven(2, (1.0L - painel_.descontoSubtotal / 100.0L) * subtotal);
    if (liquido < -kTol) {
        painel_.tipoDesconto = 1;
        // With the type already switched to amount, this call leaves the field at two decimals;
        // the value it loads is then replaced by zero.
        AtualizarDescontoSubtotal();
        painel_.descontoSubtotal = 0;
        ui::MostrarAviso("ATENÇÃO! O total ficará negativo");
    }
    return static_cast<double>(liquido);
}

void TEditorTotais::RecalcularValorLiquido() {
    if (!painel_.visivel) return;
    RecalcularValorLiquido(SomarItens(e_.Regras(), e_.documento_).valorIPI);
}

// Adds the surcharge to what CalcularTotais returns and rounds the sum to cents. While the panel
// is hidden nothing is touched, so the figures stay as last calculated.
void TEditorTotais::RecalcularValorLiquido(double valorIPI) {
    if (!painel_.visivel) return;
    long double a = CalcularTotais(valorIPI);
    const double taxa = e_.formaPgto_ ? e_.formaPgto_->taxaJuros : 0;
    const int prazoLivre = e_.formaPgto_ ? e_.formaPgto_->prazoMedMin : 0;
    // Without interest the surcharge is a hand one: typed in this window, or
    // the one the order was stored with; otherwise there is none.
    auto semJuros = [&] {
        if (e_.AcrescimoManual() || e_.acrescimoArmazenado_)
            a += painel_.acrescimo;
        else
            painel_.acrescimo = 0;
    };
    // A method that carries interest makes the surcharge its interest (the
    // stored one while the order is being loaded), no hand one.
    auto comJuros = [&] { e_.acrescimoArmazenado_ = false; };
    if (e_.ambiente_.parametros.calcularJurosComposto) {
        if (taxa <= kTol || e_.AcrescimoManual()) {
            semJuros();
        } else {
            comJuros();
            painel_.acrescimo =
                e_.estado_.FCarregando ? e_.documento_.Cabecalho().NVALORACRES : e_.parcelas_.TotalJurosParcelas();
            a += painel_.acrescimo;
        }
    } else {
        if (prazoLivre >= painel_.prazoMedio || e_.AcrescimoManual()) {
            semJuros();
        } else {
            comJuros();
            const long double base = e_.parcelas_.Painel().modo == 0 ? painel_.subtotal : painel_.parcelado;
            // Simple interest on the days past the free term, in months of 30 days: a base of
            // 1000, rate 3, average term 45 and free term 15 give 3 * 30 / 30 = 3 percent, or
            // 30.00. While the order loads, the stored surcharge is used instead.
            painel_.acrescimo = e_.estado_.FCarregando
                                    ? e_.documento_.Cabecalho().NVALORACRES
                                    : static_cast<double>(core::RoundHalfEven(
                                          2, base * (taxa * (painel_.prazoMedio - prazoLivre) / 30.0L) / 100.0L));
            a += painel_.acrescimo;
        }
    }
    painel_.valorLiquido = static_cast<double>(core::RoundHalfEven(2, a));
}

// Reloads the discount field from the view's amount. As a percentage it is measured on the gross
// value and kept to seven decimals, so 50 on 1500 becomes 3.3333333; a gross value near zero gives
// 0 and avoids the division.
void TEditorTotais::AtualizarDescontoSubtotal() {
    if (painel_.tipoDesconto == 0) {
        painel_.descontoSubtotalCasas = 7;
        painel_.descontoSubtotal =
            std::fabs(painel_.valorPedido) <= kTol
                ? 0
                : static_cast<double>(core::RoundHalfEven(
                      7, e_.visao_.GetValorDesconto() / static_cast<long double>(painel_.valorPedido) * 100.0L));
    } else {
        painel_.descontoSubtotalCasas = 2;
        painel_.descontoSubtotal = e_.visao_.GetValorDesconto();
    }
}

// A percentage is returned as it is; an amount becomes a share of the gross value, so 50 on 1000
// gives 5.
double TEditorTotais::PercentualDesconto() {
    if (painel_.tipoDesconto == 0) return painel_.descontoSubtotal;
    if (painel_.subtotal <= 0) return painel_.subtotal;
    return static_cast<double>(e_.visao_.GetValorDesconto() / static_cast<long double>(painel_.valorPedido) * 100.0L);
}

// Takes surcharge, freight and IPI back out of the net value, relying on the figures last put on
// the panel.
double TEditorTotais::ValorLiquidoMercadorias() const {
    return static_cast<double>(static_cast<long double>(painel_.valorLiquido) - painel_.acrescimo -
                               e_.documento_.Cabecalho().VR_FRETE - painel_.vrIPI);
}

bool TEditorTotais::DiferemDoCabecalho() {
    const auto& c = e_.documento_.Cabecalho();
    // Half a cent of slack keeps rounding noise from counting as a change.
    auto difere = [](double a, double b) { return std::fabs(a - b) > 0.005; };
    return difere(painel_.acrescimo, c.NVALORACRES) || difere(e_.visao_.GetValorDesconto(), c.NVALORDESC);
}

void TEditorTotais::RetirarDescontoSubtotal(const std::string& porque) {
    // Kept aside because the field is cleared before the message, which quotes the old value. The
    // text in porque becomes the subject of the message's "refaz", so it must read as one.
    const double desconto = painel_.descontoSubtotal;
    painel_.descontoSubtotal = 0;
    if (desconto <= 0.005) return;
    const std::string valor = painel_.tipoDesconto == 0 ? rtl::FormatFloat("#,##0.00", desconto) + "%"
                                                        : "R$ " + rtl::FormatFloat("#,##0.00", desconto);
    ui::ShowMessageBox(rtl::Format("O desconto no subtotal de %s foi retirado: %s refaz os valores do pedido. Dê o "
                                   "desconto de novo, se for o caso.",
                                   valor, porque),
                       "Desconto no subtotal", ui::MsgIcon::Warning, ui::mbOk);
}

std::optional<std::string> TEditorTotais::LimiteDoTotal(double acrescimo, double frete) const {
    const TSomasItens s = SomarItens(e_.Regras(), e_.documento_);
    // A copy, so the proposed surcharge and freight are tried without touching the document.
    TPedidoCabecalho c = e_.documento_.Cabecalho();
    c.NVALORACRES = acrescimo;
    c.VR_FRETE = frete;
    c.NVALORDESC = e_.visao_.GetValorDesconto();
    // The larger of gross and total is tested, so a big discount cannot hide a gross value beyond
    // the limit.
    return LimitePedido(std::max(s.valorBruto, static_cast<double>(TotalPedido(s, c))));
}

void TEditorTotais::TransferirTotaisCabecalho() {
    auto& c = e_.documento_.Cabecalho();
    // The panel's valorPedido is the gross value, while VALORPEDIDO in the header receives the net
    // one.
    c.NVALORBRUTO = painel_.valorPedido;
    c.NVALORDESCIT = painel_.descontoItems;
    c.NVALORDESC = e_.visao_.GetValorDesconto();
    c.NVALORACRES = painel_.acrescimo;
    c.NVALORIPI = painel_.vrIPI;
    c.VALORPEDIDO = painel_.valorLiquido;
    c.PERCENTUALDESCONTO = PercentualDesconto();
    e_.documento_.EditarCabecalho();
}

}  // namespace roderad
