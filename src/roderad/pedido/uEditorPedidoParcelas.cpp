// TEditorParcelas, the editor's part for the instalments.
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
#include "uFormaPgtoPedido.h"

namespace roderad {

using namespace editor_pedido;

// ---- instalments ------------------------------------------------------------------------------------

void TEditorParcelas::AplicarTipoLancamentoCheques(int modo) {
    // AdicionarParcela gives the modes their meaning: 0 refuses a day already used, 1 accepts it,
    // and 2 creates several instalments at once.
    if (modo < 0 || modo > 2) throw rtl::Exception("Tipo de lancamento de cheque inválido");
    painel_.modo = modo;
}

// Whole days between the issue date, or today when there is none, and the instalment. The time of
// day is dropped and the sign too, so a date before the issue also counts as positive.
int TEditorParcelas::DiasDaParcela(const TParcelaPedido& parcela) const {
    const auto& emissao = e_.documento_.Cabecalho().DATAEMISSAO;
    const double e = emissao ? std::floor(*emissao) : std::floor(rtl::Date());
    return static_cast<int>(std::fabs(std::floor(parcela.DATA) - e));
}

double TEditorParcelas::TotalParcelas() const {
    long double s = 0;
    for (const auto& l : e_.documento_.LinhasParcelas())
        if (!l.Excluida()) s += l.atual.VALOR;
    return static_cast<double>(core::RoundHalfEven(4, s));
}

double TEditorParcelas::SomaPonderadaParcelas() const {
    // The down payment is paid at once: it weighs with 0 days.
    long double s = 0;
    // Two instalments of 100, at 30 and 60 days, give 3000 + 6000 = 9000.
    for (const auto& l : e_.documento_.LinhasParcelas())
        if (!l.Excluida()) s += static_cast<long double>(DiasDaParcela(l.atual)) * l.atual.VALOR;
    return static_cast<double>(s);
}

// The down payment enters the divisor but not the weighted sum, so it shortens the term: 9000 over
// 200 in instalments plus 100 down is 30 days. With nothing to divide by the term is 0.
int TEditorParcelas::PrazoMedio() const {
    const long double divisor = static_cast<long double>(TotalParcelas()) + e_.documento_.Cabecalho().NVALOR_ENT;
    if (std::fabs(divisor) <= kTol) return 0;
    return static_cast<int>(core::RoundHalfEven(0, SomaPonderadaParcelas() / divisor));
}

// The part of the net value the instalments must cover. It is not held at zero, so a down payment
// above the net value gives a negative result.
double TEditorParcelas::ValorAPrazo() const {
    return static_cast<double>(core::RoundHalfEven(
        4, static_cast<long double>(e_.totais_.Painel().valorLiquido) - e_.documento_.Cabecalho().NVALOR_ENT));
}

// Every instalment must have a positive value and their sum must reach the amount on credit. A sum
// above it is accepted; having no instalments is not.
bool TEditorParcelas::ParcelasConferem() const {
    if (e_.documento_.QtdeParcelas() == 0) return false;
    long double soma = 0;
    for (const auto& l : e_.documento_.LinhasParcelas()) {
        if (l.Excluida()) continue;
        if (l.atual.VALOR <= kTol) return false;
        soma += l.atual.VALOR;
    }
    return soma >= ValorAPrazo() - kTol;
}

void TEditorParcelas::AtualizarResumoParcelas() {
    // While the counter is above zero the whole refresh is skipped, so removing many rows does not
    // recompute the order at each step.
    if (e_.estado_.FBloqueioCheques > 0) return;
    e_.totais_.Painel().parcelado = 0;
    // Kept for comparison because the net value depends on the term. Recomputing only on a change,
    // and not while an order loads, avoids needless rework of the totals.
    const double prazoAntes = e_.totais_.Painel().prazoMedio;
    e_.totais_.Painel().prazoMedio = 0;
    if (e_.documento_.QtdeParcelas() > 0) {
        e_.totais_.Painel().parcelado = TotalParcelas();
        e_.totais_.Painel().prazoMedio = PrazoMedio();
    }
    // A new average term recomputes the net value.
    if (e_.totais_.Painel().prazoMedio != prazoAntes && !e_.estado_.FCarregando) e_.totais_.RecalcularValorLiquido();
}

// Refreshes the sum alone. AplicarJurosParcelas uses it so that adding the interest does not
// change the average term and set off another calculation of the net value.
void TEditorParcelas::AtualizarTotalParcelas() {
    if (e_.estado_.FBloqueioCheques > 0) return;
    e_.totais_.Painel().parcelado = e_.documento_.QtdeParcelas() > 0 ? TotalParcelas() : 0;
}

// A change of up to 0.0001 counts as none. Both refusals come before the first write, so a refused
// value leaves the order untouched.
void TEditorParcelas::DefinirEntrada(double valor) {
    TPedidoCabecalho& c = e_.documento_.Cabecalho();
    if (std::fabs(valor - c.NVALOR_ENT) <= 0.0001) return;
    if (e_.PagamentoAVista() && std::fabs(valor) > 0.0001) {
        e_.foco_ = TCampoPedido::Nenhum;
        throw app::EValidationError(
            rtl::Format("Valor Entrada: a forma de pagamento %s - %s é paga à vista e não "
                        "aceita entrada; nada foi alterado.",
                        e_.formaPgto_->codigo, Trim(e_.formaPgto_->descricao)));
    }
    // PedidoNVALOR_ENTValidate: a down payment above the net value is refused.
    ValidarValorEntrada(valor, e_.totais_.Painel().valorLiquido);
    e_.MotivoValores("a entrada digitada");
    e_.documento_.EditarCabecalho();
    c.NVALOR_ENT = valor;
    // The average term and the instalments' base count the down payment.
    AtualizarResumoParcelas();
    e_.AceitarValores(TValorDado::Entrada);
}

// The date keeps the current time of day; AdicionarParcela cuts it to the day before using it.
void TEditorParcelas::SairQtdeDiasCheque() { painel_.dataCheque = rtl::Now() + painel_.qtdeDiasCheque; }

void TEditorParcelas::PostarParcela(TParcelaPedido parcela, bool nova) {
    e_.estado_.FInserindoCheque = nova;
    if (nova) {
        // New rows are numbered downwards, each taking the next lower number.
        parcela.ID = e_.estado_.FProximoIdCheque--;
        parcela.PEDIDO_ID = e_.documento_.Cabecalho().ID;
    }
    if (e_.documento_.Cabecalho().LFATURADO == "T") {
        e_.estado_.FInserindoCheque = false;
        throw rtl::Exception("Não é possivel alterar um pedido faturado.");
    }
    e_.documento_.AdicionarParcela(parcela);
    // Remembers the day without its time, the form in which mode 0 looks for a repeated date.
    if (nova) e_.estado_.FChequesLancados.push_back(std::floor(parcela.DATA));
    e_.estado_.FInserindoCheque = false;
}

void TEditorParcelas::AdicionarParcela() {
    if (e_.PagamentoAVista()) throw rtl::Exception("Forma de Pagamento é Dinheiro");
    // A past date is refused with the same message as a missing one; today is accepted.
    if (!painel_.dataCheque || std::floor(*painel_.dataCheque) < std::floor(rtl::Date())) {
        e_.foco_ = TCampoPedido::DataCheque;
        throw rtl::Exception("Data do cheque não pode estar vazia");
    }
    // With a subtotal of 300 and 250 already in instalments, 50 more fits and 60 is refused.
    // Customer code 1 is exempt.
    if (e_.ambiente_.parametros.codCliente != 1 &&
        e_.totais_.Painel().parcelado + painel_.valorCheque > e_.totais_.Painel().subtotal + kTol) {
        e_.foco_ = TCampoPedido::ValorCheque;
        throw rtl::Exception("Valor do pgto excede o valor da venda");
    }
    const double dia = std::floor(*painel_.dataCheque);
    if (painel_.modo == 0 && std::find(e_.estado_.FChequesLancados.begin(), e_.estado_.FChequesLancados.end(), dia) !=
                                 e_.estado_.FChequesLancados.end())
        throw rtl::Exception("Prazo já lançado!");
    e_.MotivoValores("a parcela lançada");
    if (painel_.modo == 2) {
        // The date advances before each row is used: starting from today with 30 days and 3
        // instalments, they fall at 30, 60 and 90 days. Their values stay 0 until GerarParcelas
        // shares out the amount.
        for (int k = 0; k < painel_.qtdeParcelas; ++k) {
            TParcelaPedido p;
            p.DATA = std::floor(*painel_.dataCheque) + painel_.diasAuto;
            painel_.dataCheque = *painel_.dataCheque + painel_.diasAuto;
            p.VALOR = 0;
            PostarParcela(p, true);
        }
    } else if (painel_.valorCheque >= -kTol) {
        // Zero is accepted here too, to be filled later; a negative value adds no row.
        TParcelaPedido p;
        p.DATA = dia;
        p.VALOR = painel_.valorCheque;
        PostarParcela(p, true);
    }
    AtualizarResumoParcelas();
    e_.AceitarValores(TValorDado::Parcelas);
    e_.foco_ = painel_.modo == 2 ? TCampoPedido::QtdeParcelas : TCampoPedido::QtdeDiasCheque;
    painel_.valorCheque = 0;
    painel_.qtdeDiasCheque = 0;
}

void TEditorParcelas::LimparParcelas() {
    // The instalments go as the clerk asked; the down payment going with them is said.
    e_.MotivoValores("a limpeza das parcelas");
    // The counter holds back any summary refresh during the removal; the panel is then set
    // directly and the net value recomputed once.
    ++e_.estado_.FBloqueioCheques;
    e_.documento_.ExcluirParcelas();
    --e_.estado_.FBloqueioCheques;
    e_.estado_.FChequesLancados.clear();
    e_.totais_.Painel().parcelado = 0;
    e_.documento_.Cabecalho().NVALOR_ENT = 0;
    e_.totais_.Painel().prazoMedio = 0;
    SairQtdeDiasCheque();
    e_.totais_.RecalcularValorLiquido();
    e_.AceitarValores(TValorDado::Parcelas);
}

// Shares the amount on credit among the rows not deleted and returns the sum given out, or 0
// without rows. GerarParcelas compares that sum with the amount on credit after the net value is
// recomputed.
double TEditorParcelas::DistribuirParcelas() {
    std::vector<TDocumentoPedido::TLinhaParcela*> linhas;
    for (auto& l : e_.documento_.LinhasParcelas())
        if (!l.Excluida()) linhas.push_back(&l);
    if (linhas.empty()) return 0;
    const std::vector<double> valores = DistribuirValores(static_cast<int>(linhas.size()), ValorAPrazo());
    long double soma = 0;
    for (std::size_t k = 0; k < linhas.size(); ++k) {
        linhas[k]->atual.VALOR = valores[k];
        linhas[k]->atual.GERADO_CONTASRECEB = "F";
        linhas[k]->MarcarAlterada();
        soma += valores[k];
    }
    return static_cast<double>(core::RoundHalfEven(4, soma));
}

// Keeps the rows and dates and clears only the values. The interest pairs go as well, since they
// were worked out from the old ones.
void TEditorParcelas::ZerarParcelas() {
    for (auto& l : e_.documento_.LinhasParcelas()) {
        if (l.Excluida()) continue;
        l.atual.VALOR = 0;
        l.atual.GERADO_CONTASRECEB = "F";
        l.MarcarAlterada();
    }
    juros_.clear();
    AtualizarResumoParcelas();
}

// Removes the rows and the down payment without stating a reason or accepting values, as
// LimparParcelas does; that is left to the caller.
void TEditorParcelas::DescartarParcelas() {
    ++e_.estado_.FBloqueioCheques;
    e_.documento_.ExcluirParcelas();
    --e_.estado_.FBloqueioCheques;
    e_.estado_.FChequesLancados.clear();
    juros_.clear();
    TPedidoCabecalho& c = e_.documento_.Cabecalho();
    if (std::fabs(c.NVALOR_ENT) > 0.00005) {
        c.NVALOR_ENT = 0;
        e_.documento_.EditarCabecalho();
    }
    AtualizarResumoParcelas();
}

// Stores each value beside its value with interest, in row order. Without a payment method the
// rate is 0.
void TEditorParcelas::CalcularJurosCompostos() {
    std::vector<double> valores;
    for (const auto& l : e_.documento_.LinhasParcelas())
        if (!l.Excluida()) valores.push_back(l.atual.VALOR);
    const double taxa = e_.formaPgto_ ? e_.formaPgto_->taxaJuros : 0;
    const std::vector<double> finais = AplicarJurosCompostos(valores, taxa);
    juros_.clear();
    for (std::size_t k = 0; k < valores.size(); ++k) juros_.push_back({valores[k], finais[k]});
}

void TEditorParcelas::AplicarJurosParcelas() {
    // The pairs are matched by position among the rows not deleted, so no row may be added or
    // removed between CalcularJurosCompostos and this call.
    std::size_t k = 0;
    for (auto& l : e_.documento_.LinhasParcelas()) {
        if (l.Excluida()) continue;
        if (k < juros_.size()) {
            l.atual.VALOR = static_cast<double>(core::RoundHalfEven(2, juros_[k].second));
            l.MarcarAlterada();
        }
        ++k;
    }
    AtualizarTotalParcelas();
}

// Sums the interest alone: 100 to 102.00 and 100 to 104.04 gives 6.04.
double TEditorParcelas::TotalJurosParcelas() const {
    long double s = 0;
    for (const auto& j : juros_) s += static_cast<long double>(j.second) - j.first;
    return static_cast<double>(core::RoundHalfEven(4, s));
}

void TEditorParcelas::GerarParcelas() {
    if (e_.documento_.QtdeParcelas() == 0)
        throw rtl::Exception("Não é possível gerar os cheques. Não há cheques lançados");
    // The instalments' values are the clerk's request; the surcharge the
    // method's interest puts in place of one given is said.
    e_.MotivoValores("a geração das parcelas");
    const bool composto = e_.ambiente_.parametros.calcularJurosComposto;
    if (composto) {
        // Compound interest starts from a clean base: old values, pairs and surcharge are cleared
        // and the totals redone first, so generating twice does not charge interest on interest.
        ZerarParcelas();
        juros_.clear();
        e_.totais_.Painel().acrescimo = 0;
        e_.totais_.AtualizarTotais();
    }
    const double s = DistribuirParcelas();
    // The pairs must exist before the net value is recomputed below, and are taken from the shares
    // before any interest.
    if (composto) CalcularJurosCompostos();
    AtualizarResumoParcelas();
    e_.totais_.RecalcularValorLiquido();
    // Recomputing may move the amount on credit, for instance from 300 to 309. The rows then take
    // the values with compound interest, or the new amount is shared out again.
    if (s != ValorAPrazo()) {
        if (composto)
            AplicarJurosParcelas();
        else
            DistribuirParcelas();
    }
    // Set again because DistribuirParcelas changes the rows without refreshing the panel.
    e_.totais_.Painel().parcelado = TotalParcelas();
    e_.AceitarValores(TValorDado::Parcelas);
}

}  // namespace roderad
