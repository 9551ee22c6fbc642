// TEditorPedido, part: the instalments.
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

// ---- instalments ------------------------------------------------------------------------------------

void TEditorPedido::AplicarTipoLancamentoCheques(int modo) {
    if (modo < 0 || modo > 2) throw rtl::Exception("Tipo de lancamento de cheque inválido");
    parcelas.modo = modo;
}

int TEditorPedido::DiasDaParcela(const TParcelaPedido& parcela) const {
    const auto& emissao = documento_.Cabecalho().DATAEMISSAO;
    const double e = emissao ? std::floor(*emissao) : std::floor(rtl::Date());
    return static_cast<int>(std::fabs(std::floor(parcela.DATA) - e));
}

double TEditorPedido::TotalParcelas() const {
    long double s = 0;
    for (const auto& l : documento_.LinhasParcelas())
        if (!l.Excluida()) s += l.atual.VALOR;
    return static_cast<double>(core::RoundHalfEven(4, s));
}

double TEditorPedido::SomaPonderadaParcelas() const {
    // The down payment is paid at once: it weighs with 0 days.
    long double s = 0;
    for (const auto& l : documento_.LinhasParcelas())
        if (!l.Excluida()) s += static_cast<long double>(DiasDaParcela(l.atual)) * l.atual.VALOR;
    return static_cast<double>(s);
}

int TEditorPedido::PrazoMedio() const {
    const long double divisor = static_cast<long double>(TotalParcelas()) + documento_.Cabecalho().NVALOR_ENT;
    if (std::fabs(divisor) <= kTol) return 0;
    return static_cast<int>(core::RoundHalfEven(0, SomaPonderadaParcelas() / divisor));
}

double TEditorPedido::ValorAPrazo() const {
    return static_cast<double>(
        core::RoundHalfEven(4, static_cast<long double>(totais.valorLiquido) - documento_.Cabecalho().NVALOR_ENT));
}

bool TEditorPedido::ParcelasConferem() const {
    if (documento_.QtdeParcelas() == 0) return false;
    long double soma = 0;
    for (const auto& l : documento_.LinhasParcelas()) {
        if (l.Excluida()) continue;
        if (l.atual.VALOR <= kTol) return false;
        soma += l.atual.VALOR;
    }
    return soma >= ValorAPrazo() - kTol;
}

void TEditorPedido::AtualizarResumoParcelas() {
    if (estado.FBloqueioCheques > 0) return;
    totais.parcelado = 0;
    const double prazoAntes = totais.prazoMedio;
    totais.prazoMedio = 0;
    if (documento_.QtdeParcelas() > 0) {
        totais.parcelado = TotalParcelas();
        totais.prazoMedio = PrazoMedio();
    }
    // edtPrzMedioChange: a new average term recomputes the net value.
    if (totais.prazoMedio != prazoAntes && !estado.FCarregando) RecalcularValorLiquido();
}

void TEditorPedido::AtualizarTotalParcelas() {
    if (estado.FBloqueioCheques > 0) return;
    totais.parcelado = documento_.QtdeParcelas() > 0 ? TotalParcelas() : 0;
}

void TEditorPedido::SairQtdeDiasCheque() { parcelas.dataCheque = rtl::Now() + parcelas.qtdeDiasCheque; }

void TEditorPedido::PostarParcela(TParcelaPedido parcela, bool nova) {
    estado.FInserindoCheque = nova;
    if (nova) {
        parcela.ID = estado.FProximoIdCheque--;
        parcela.PEDIDO_ID = documento_.Cabecalho().ID;
    }
    if (documento_.Cabecalho().LFATURADO == "T") {
        estado.FInserindoCheque = false;
        throw rtl::Exception("Não é possivel alterar um pedido faturado.");
    }
    documento_.AdicionarParcela(parcela);
    if (nova) estado.FChequesLancados.push_back(std::floor(parcela.DATA));
    estado.FInserindoCheque = false;
}

void TEditorPedido::AdicionarParcela() {
    if (PagamentoAVista()) throw rtl::Exception("Forma de Pagamento é Dinheiro");
    if (!parcelas.dataCheque || std::floor(*parcelas.dataCheque) < std::floor(rtl::Date())) {
        foco = TCampoPedido::DataCheque;
        throw rtl::Exception("Data do cheque não pode estar vazia");
    }
    if (ambiente_.parametros.codCliente != 1 && totais.parcelado + parcelas.valorCheque > totais.subtotal + kTol) {
        foco = TCampoPedido::ValorCheque;
        throw rtl::Exception("Valor do pgto excede o valor da venda");
    }
    const double dia = std::floor(*parcelas.dataCheque);
    if (parcelas.modo == 0 &&
        std::find(estado.FChequesLancados.begin(), estado.FChequesLancados.end(), dia) != estado.FChequesLancados.end())
        throw rtl::Exception("Prazo já lançado!");
    if (parcelas.modo == 2) {
        for (int k = 0; k < parcelas.qtdeParcelas; ++k) {
            TParcelaPedido p;
            p.DATA = std::floor(*parcelas.dataCheque) + parcelas.diasAuto;
            parcelas.dataCheque = *parcelas.dataCheque + parcelas.diasAuto;
            p.VALOR = 0;
            PostarParcela(p, true);
        }
    } else if (parcelas.valorCheque >= -kTol) {
        TParcelaPedido p;
        p.DATA = dia;
        p.VALOR = parcelas.valorCheque;
        PostarParcela(p, true);
    }
    AtualizarResumoParcelas();
    foco = parcelas.modo == 2 ? TCampoPedido::QtdeParcelas : TCampoPedido::QtdeDiasCheque;
    parcelas.valorCheque = 0;
    parcelas.qtdeDiasCheque = 0;
}

void TEditorPedido::LimparParcelas() {
    ++estado.FBloqueioCheques;
    documento_.ExcluirParcelas();
    --estado.FBloqueioCheques;
    estado.FChequesLancados.clear();
    totais.parcelado = 0;
    documento_.Cabecalho().NVALOR_ENT = 0;
    totais.prazoMedio = 0;
    SairQtdeDiasCheque();
    RecalcularValorLiquido();
}

double TEditorPedido::DistribuirParcelas() {
    std::vector<TDocumentoPedido::TLinhaParcela*> linhas;
    for (auto& l : documento_.LinhasParcelas())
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

void TEditorPedido::ZerarParcelas() {
    for (auto& l : documento_.LinhasParcelas()) {
        if (l.Excluida()) continue;
        l.atual.VALOR = 0;
        l.atual.GERADO_CONTASRECEB = "F";
        l.MarcarAlterada();
    }
    juros_.clear();
    AtualizarResumoParcelas();
}

void TEditorPedido::CalcularJurosCompostos() {
    std::vector<double> valores;
    for (const auto& l : documento_.LinhasParcelas())
        if (!l.Excluida()) valores.push_back(l.atual.VALOR);
    const double taxa = formaPgto_ ? formaPgto_->taxaJuros : 0;
    const std::vector<double> finais = AplicarJurosCompostos(valores, taxa);
    juros_.clear();
    for (std::size_t k = 0; k < valores.size(); ++k) juros_.push_back({valores[k], finais[k]});
}

void TEditorPedido::AplicarJurosParcelas() {
    std::size_t k = 0;
    for (auto& l : documento_.LinhasParcelas()) {
        if (l.Excluida()) continue;
        if (k < juros_.size()) {
            l.atual.VALOR = static_cast<double>(core::RoundHalfEven(2, juros_[k].second));
            l.MarcarAlterada();
        }
        ++k;
    }
    AtualizarTotalParcelas();
}

double TEditorPedido::TotalJurosParcelas() const {
    long double s = 0;
    for (const auto& j : juros_) s += static_cast<long double>(j.second) - j.first;
    return static_cast<double>(core::RoundHalfEven(4, s));
}

void TEditorPedido::GerarParcelas() {
    if (documento_.QtdeParcelas() == 0)
        throw rtl::Exception("Não é possível gerar os cheques. Não há cheques lançados");
    const bool composto = ambiente_.parametros.calcularJurosComposto;
    if (composto) {
        ZerarParcelas();
        juros_.clear();
        totais.acrescimo = 0;
        AtualizarTotais();
    }
    const double s = DistribuirParcelas();
    if (composto) CalcularJurosCompostos();
    AtualizarResumoParcelas();
    RecalcularValorLiquido();
    if (s != ValorAPrazo()) {
        if (composto)
            AplicarJurosParcelas();
        else
            DistribuirParcelas();
    }
    totais.parcelado = TotalParcelas();
}

}  // namespace roderad
