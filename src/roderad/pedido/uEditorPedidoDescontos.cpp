// TEditorDescontos, the editor's part for discounts and surcharges.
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

// ---- discounts and surcharges ------------------------------------------------------------------

double TEditorDescontos::DescontoMaximoClasse(bool aVista, const TProdutoPedido& produto) const {
    // A product without a class gives 0 whatever its class percentages hold. The result is one of
    // the limits that DescontoMaximoCalculado hands to GetMenorDescontoMaximo.
    if (!produto.classe) return 0;
    return aVista ? produto.descMaxClasse : produto.descMaxClasseAP;
}

// Finds the discount ceiling, in percent, for one product and quantity. With abrirProduto the
// product is looked up by codigo and DescontoMaximoProduto may also price linha. Without it, or
// when the lookup returns nothing, the product in the entry fields is used, tabela[1] is the
// reference price, and codigo, precoAPrazo, definirPreco and linha have no effect.
double TEditorDescontos::DescontoMaximo(const std::string& codigo, bool precoAPrazo, double quantidade,
                                        bool definirPreco, bool abrirProduto, TItemPedidoLinha* linha) {
    if (abrirProduto) {
        if (const std::optional<TProdutoPedido> aberto = e_.ambiente_.produtos->Abrir(codigo))
            return DescontoMaximoProduto(*aberto, precoAPrazo, quantidade, definirPreco, linha);
    }
    const TProdutoPedido& produto = e_.entrada_.ProdutoAtual();
    return DescontoMaximoCalculado(produto, quantidade, produto.tabela[1]);
}

// Picks the price that applies and passes it on as r, because the ceiling depends on which table
// price the customer gets. With definirPreco false, r stays 0 and linha is not touched, so callers
// that only want the percentage can run this without repricing a row.
double TEditorDescontos::DescontoMaximoProduto(const TProdutoPedido& produto, bool precoAPrazo, double quantidade,
                                               bool definirPreco, TItemPedidoLinha* linha) {
    long double r = 0;
    if (definirPreco) {
        // A qtdeAtacado of 0 means the product has no wholesale threshold. With a threshold of 10,
        // a quantity of 10 already takes tabela[4] or tabela[5], while 9 takes tabela[0] or
        // tabela[1].
        const double w = produto.qtdeAtacado;
        if (w != 0 && quantidade >= w)
            r = precoAPrazo ? produto.tabela[5] : produto.tabela[4];
        else
            r = precoAPrazo ? produto.tabela[1] : produto.tabela[0];
        // The class price is applied after the quantity price and replaces it, so a class A
        // customer gets tabela[2] even at wholesale quantity. DescontoMaximoCalculado then
        // recognises that price in r and brings the ceiling to 0.
        if (e_.cliente_ && e_.cliente_->classeAbc == "A") r = produto.tabela[2];
        if (e_.cliente_ && e_.cliente_->classeAbc == "B") r = produto.tabela[3];
        if (linha) e_.itens_.DefinirPrecoDeVenda(*linha, produto, r);
    }
    return DescontoMaximoCalculado(produto, quantidade, r);
}

// Combines the product, class, payment and company limits into one percentage. The class limit
// follows the order's current payment form, not the precoAPrazo flag given to DescontoMaximo, and
// without a payment form that limit goes in as 0.
double TEditorDescontos::DescontoMaximoCalculado(const TProdutoPedido& produto, double quantidade,
                                                 long double r) const {
    const TParametrosPedido& par = e_.ambiente_.parametros;
    const double limiteClasse = DescontoMaximoClasse(e_.PagamentoAVista(), produto);
    const double limitePgto = e_.formaPgto_ ? e_.formaPgto_->descontoMax : 0;
    // A company limit within kTol of zero counts as not set, so it must not win the minimum. Unit
    // 10 with global 5 gives 5, unit 0 with global 5 gives 5, and unit 10 with global 0 gives 10.
    double limiteEmpresa = par.maiorDescUnit;
    if (std::fabs(par.maiorDescUnit) <= kTol)
        limiteEmpresa = par.maiorDescGlobal;
    else if (std::fabs(par.maiorDescGlobal) > kTol)
        limiteEmpresa = std::min(par.maiorDescUnit, par.maiorDescGlobal);
    double resultado = brevanto::TDesconto::GetMenorDescontoMaximo(produto.descontoProprio, limiteClasse, limitePgto,
                                                                   limiteEmpresa, quantidade, produto.qtdeAtacado);
    if (e_.cliente_) {
        // A customer already on the class price gets no further discount. Exact equality works
        // here because r is the same table value widened to long double. A rounded or recalculated
        // r would miss the match and leave the ordinary ceiling in force.
        if (e_.cliente_->classeAbc == "A" && static_cast<long double>(produto.tabela[2]) == r) resultado = 0;
        if (e_.cliente_->classeAbc == "B" && static_cast<long double>(produto.tabela[3]) == r) resultado = 0;
    }
    return resultado;
}

// Turns the percentage ceilings of the rows into one amount of money for the whole order, which
// AplicarDescontoSubtotal compares with the requested discount. Rows grossing 200 at 5% and 50 at
// 10% give 10 + 5 = 15. Passing definirPreco as false keeps the row prices as they are.
double TEditorDescontos::ValorDescontoMaximoPedido() {
    long double soma = 0;
    const TRegrasValores regras = e_.Regras();
    for (auto& linha : e_.documento_.LinhasItens()) {
        if (linha.Excluida() || linha.atual.STATUS != "E") continue;
        double m = DescontoMaximo(linha.atual.PRODUTO_ID, false, linha.atual.QTDE, false, true);
        // A negative ceiling counts as zero, so one row cannot eat into the allowance that the
        // others contribute.
        if (m < 0) m = 0;
        // The running sum is rounded to four decimals after each row, so moving the rounding to
        // the end could change the total.
        soma =
            core::RoundHalfEven(4, soma + ValorBrutoItem(regras, linha.atual) * static_cast<long double>(m) / 100.0L);
    }
    return static_cast<double>(soma);
}

// Opens the subtotal discount box in percentage mode. For the two codCliente values tested here, a
// class A customer needs a supervisor password, and a refusal throws before the panel is touched.
void TEditorDescontos::HabilitarDescontoSubtotal() {
    const int pers = e_.ambiente_.parametros.codCliente;
    if ((pers == 4 || pers == 23) && e_.cliente_ && e_.cliente_->classeAbc == "A" &&
        !e_.ambiente_.autorizacoes->SolicitarSenhaSupervisor("Desconto no subtotal para cliente da classe A"))
        throw app::EValidationError("Não é possível dar desconto para esse tipo de cliente");
    e_.totais_.Painel().tipoDescontoHabilitado = true;
    e_.totais_.Painel().tipoDesconto = 0;
    e_.totais_.AtualizarDescontoSubtotal();
    e_.totais_.Painel().descontoSubtotalHabilitado = true;
    e_.foco_ = TCampoPedido::DescontoSubtotal;
}

void TEditorDescontos::BloquearDescontoSubtotal() {
    e_.totais_.Painel().descontoSubtotalHabilitado = false;
    e_.totais_.Painel().tipoDescontoHabilitado = false;
}

// Runs when the clerk leaves the box. The figure is checked first and stored in the panel
// afterwards, because AplicarDescontoSubtotal takes no argument and reads the amount and its kind
// from there.
void TEditorDescontos::SairDescontoSubtotal(double digitado) {
    e_.MotivoValores("o desconto no subtotal");
    const TPainelTotais& t = e_.totais_.Painel();
    // Refused before anything changes: the order keeps the discount it had,
    // and the box the clerk's typing to correct.
    if (const std::optional<std::string> recusa =
            RecusaDescontoSubtotal("Desconto no subtotal", t.tipoDesconto == 0, digitado)) {
        e_.foco_ = TCampoPedido::DescontoSubtotal;
        throw app::EValidationError(*recusa);
    }
    e_.totais_.Painel().descontoSubtotal = digitado;
    AplicarDescontoSubtotal();
}

// Returns the message to show, or nothing when the figure is acceptable. A percentage must lie
// between 0 and 100, give or take kTol. An amount of money is only checked for being negative
// here, and DescontoValor adds its own upper bound.
std::optional<std::string> TEditorDescontos::RecusaDescontoSubtotal(const std::string& caixa, bool percentual,
                                                                    double valor) const {
    if (percentual && (valor < -kTol || valor > 100 + kTol))
        return caixa + ": " + rtl::FormatFloat("#,##0.00", valor) +
               "% não é um desconto aceito. O percentual vai de 0 a 100; nada foi alterado.";
    if (!percentual && valor < -kTol)
        return caixa + ": " + rtl::FormatFloat("#,##0.00", valor) +
               " não é um desconto aceito. O desconto não pode ser negativo; nada foi alterado.";
    return std::nullopt;
}

// Tells whether the panel still holds this discount, of the same kind and within half a cent or
// half a hundredth of a percent. The log entries use it at save time to drop a discount that has
// since been replaced.
bool TEditorDescontos::DescontoSubtotalVigente(bool percentual, double valor) const {
    const TPainelTotais& t = e_.totais_.Painel();
    return (t.tipoDesconto == 0) == percentual && std::fabs(t.descontoSubtotal - valor) <= 0.005;
}

// Applies the discount held in the panel: it measures it against the limits, asks for
// authorization when it exceeds them, may spread it over the items, then locks the box and
// refreshes the totals. A refused authorization clears the discount and throws before the lock, so
// the box stays open for another try.
void TEditorDescontos::AplicarDescontoSubtotal() {
    rateado_ = false;
    const TParametrosPedido& par = e_.ambiente_.parametros;
    auto& autorizacoes = *e_.ambiente_.autorizacoes;
    // This refusal returns normally instead of throwing, so the caller carries on. The discount is
    // 0 by then, which keeps DescontoPercentual's log entry for a nonzero figure from being
    // written at save.
    if (par.codCliente == 29 && !autorizacoes.SolicitarSenhaSupervisor("Desconto no subtotal do pedido")) {
        e_.totais_.Painel().descontoSubtotal = 0;
        return;
    }
    if (e_.totais_.Painel().valorLiquido > kTol) {
        const double v = e_.totais_.Painel().descontoSubtotal;
        // The discount is set to zero for one recalculation and then put back, so that the checks
        // below work on totals that do not already include it. The net value stays without it
        // until the recalculation at the end.
        e_.totais_.Painel().descontoSubtotal = 0;
        e_.totais_.RecalcularValorLiquido();
        e_.totais_.Painel().descontoSubtotal = v;
        const double bruto = e_.totais_.Painel().valorPedido;
        // Both kinds of discount are brought to a percentage of the gross value. An amount of 30
        // on a gross of 600 gives 5, a figure of type 0 is used as it is, and a gross of zero
        // gives 0 instead of a division by zero.
        const double p = e_.totais_.Painel().tipoDesconto == 1 ? (bruto != 0 ? v / bruto * 100.0 : 0) : v;
        if (p > 0.001 && e_.FormaPgtoAFaturar()) {
            e_.totais_.Painel().descontoSubtotal = 0;
            throw app::ESecurityPolicyError("Não é permitido descontos em pedidos a faturar");
        }
        double x = 0;
        // Two tests lead to authorization: the percentage against the global limit, then the money
        // against the sum of the row ceilings. With a gross of 1000, 5% is 50, which exceeds a
        // ceiling of 40. A ceiling sum of zero switches the second test off.
        bool extra = p > par.maiorDescGlobal + kTol;
        if (!extra) {
            x = ValorDescontoMaximoPedido();
            extra = std::fabs(x) > kTol && bruto * p / 100.0 > x + kTol;
        }
        if (extra) {
            const std::string numero = e_.NumeroParaLog();
            if (autorizacoes.TemPermissao("AUT_DESC_EXTRA")) {
                e_.RegistrarAutorizacaoLog(
                    rtl::Format("Usuário com permissão para aplicar descontos extras no %s por %.3d-%s. Nº DAV = %s.",
                                e_.Sigla(), e_.ambiente_.usuarioCodigo, e_.ambiente_.usuarioNome, numero));
            } else {
                auto quem = autorizacoes.Autorizar("AUT_DESC_EXTRA",
                                                   "Você não tem permissão para dar descontos extras.\r\nPara "
                                                   "continuar, digite as credenciais de quem tenha.");
                if (!quem) {
                    // When the global percentage alone triggered the request, the row ceilings
                    // have not been summed yet. They are needed now for the message, where 40 on a
                    // gross of 1000 is shown as 4.00%.
                    if (std::fabs(x) <= kTol) x = ValorDescontoMaximoPedido();
                    e_.totais_.Painel().descontoSubtotal = 0;
                    e_.foco_ = TCampoPedido::DescontoSubtotal;
                    throw app::EValidationError(rtl::Format(
                        "Desconto maior que o máximo permitido. Esta negociação não é autorizada\r\nDesconto Máximo "
                        "Permitido: %.2f%%",
                        bruto != 0 ? x / bruto * 100.0 : 0.0));
                }
                e_.RegistrarAutorizacaoLog(rtl::Format("Autorizado descontos extras no %s por %.3d-%s. Nº DAV = %s.",
                                                       e_.Sigla(), quem->codigo, quem->nome, numero));
            }
        }
        // Once spread, the discount lives in the items, so the subtotal figure is cleared to keep
        // it from being taken off twice. The spreading must come first because it reads that
        // figure, and rateado_ tells the callers where the discount went.
        if (par.equiparadaIndustria || par.recalcDescUnitNoDescSubTotal) {
            RatearDescontoSubtotal();
            rateado_ = true;
            e_.totais_.Painel().descontoSubtotal = 0;
        }
    }
    BloquearDescontoSubtotal();
    e_.totais_.AtualizarTotais();
    e_.totais_.RecalcularValorLiquido();
}

// Gives the same percentage to the rows that count, overwriting any discount they had. For a
// discount given in money, the last row then takes the rounding difference, so that the row
// amounts add up to exactly what was typed.
void TEditorDescontos::RatearDescontoSubtotal() {
    const double campo = e_.totais_.Painel().descontoSubtotal;
    const double bruto = e_.totais_.Painel().valorPedido;
    const double p = e_.totais_.Painel().tipoDesconto == 1 ? (bruto != 0 ? campo / bruto * 100.0 : 0) : campo;
    std::vector<TDocumentoPedido::TLinhaItem*> linhas;
    for (auto& l : e_.documento_.LinhasItens())
        if (!l.Excluida() && l.atual.STATUS == "E") linhas.push_back(&l);
    // Sorting by unit price puts the dearest row last, where the rounding difference weighs least
    // on the percentage. Only the pointers are sorted, so the order of the rows in the document
    // does not change.
    std::stable_sort(linhas.begin(), linhas.end(),
                     [](const auto* a, const auto* b) { return a->atual.VALORUNIT < b->atual.VALORUNIT; });
    for (auto* l : linhas) {
        l->atual.DESCONTO = p;
        e_.itens_.CalcularValorDescontoItem(l->atual);
        l->MarcarAlterada();
    }
    if (e_.totais_.Painel().tipoDesconto == 1 && !linhas.empty()) {
        long double soma = 0;
        for (std::size_t k = 0; k + 1 < linhas.size(); ++k) soma += linhas[k]->atual.VR_DESCONTO;
        TItemPedidoLinha& ultima = linhas.back()->atual;
        // With 10.00 to spread and two earlier rows at 3.33 each, the last row gets 10.00 - 6.66 =
        // 3.34. A single row receives the whole amount.
        ultima.VR_DESCONTO = static_cast<double>(core::RoundHalfEven(2, campo - soma));
        // The percentage is worked back from the adjusted amount so that the two agree: 3.34 on
        // one unit at 33.34 gives about 10.02%. With a zero amount, quantity or price the row
        // keeps the common percentage.
        if (std::fabs(ultima.VR_DESCONTO) > kTol && ultima.QTDE != 0 && ultima.VALORUNIT != 0)
            ultima.DESCONTO = ultima.VR_DESCONTO / ultima.QTDE / ultima.VALORUNIT * 100.0;
    }
}

// Puts the rows back on a list price, whatever their STATUS. A row whose product cannot be opened
// is skipped altogether, so it keeps its price and its discount even when limparDescontos is set.
void TEditorDescontos::ReprecificarItens(bool precoAPrazo, bool limparDescontos) {
    for (auto& l : e_.documento_.LinhasItens()) {
        if (l.Excluida()) continue;
        auto produto = e_.ambiente_.produtos->Abrir(l.atual.PRODUTO_ID);
        if (!produto) continue;
        TItemPedidoLinha& i = l.atual;
        // The old figures are copied before repricing because DefinirPrecoDeVenda works on the row
        // itself. The comparison at the end of the loop needs them to tell whether the row really
        // changed.
        const double valorUnit = i.VALORUNIT, desconto = i.DESCONTO, vrDesconto = i.VR_DESCONTO;
        double preco;
        if (precoAPrazo)
            preco = produto->tabela[1];
        else
            preco = e_.ambiente_.parametros.codCliente == 29 ? produto->tabela[0] : produto->tabela[4];
        e_.itens_.DefinirPrecoDeVenda(i, *produto, preco);
        if (limparDescontos) i.DESCONTO = 0;
        if (!e_.estado_.FLancandoItem) e_.itens_.CalcularValorDescontoItem(i);
        // A row whose price and discount stay as they were is not changed.
        if (i.VALORUNIT != valorUnit || i.DESCONTO != desconto || i.VR_DESCONTO != vrDesconto) l.MarcarAlterada();
    }
}

void TEditorDescontos::AplicarDescontoPorPecas() {
    if (e_.totais_.AtualizacaoSuspensa() || !e_.ambiente_.parametros.descontoPorPecas) return;
    const TSomasItens s = SomarItens(e_.Regras(), e_.documento_);
    // Reaching the piece count selects the cash price, falling short of it the term price. With a
    // threshold of 12, 12 regular pieces reprice as cash and 11 go to tabela[1]. The percentages
    // on the rows are kept.
    ReprecificarItens(!(s.qtdeRegular >= e_.ambiente_.parametros.qtdePecasParaDesconto), false);
    e_.totais_.AtualizarTotais();
}

// Takes the rows back to tabela[1] with no discount. The panel's item discount is zeroed after
// AtualizarTotais and before the net value is recalculated, so that last step works with zero.
void TEditorDescontos::RemoverDescontos() {
    e_.totais_.Painel().valorLiquido = e_.totais_.Painel().valorPedido;
    ReprecificarItens(true, true);
    e_.totais_.AtualizarTotais();
    e_.totais_.Painel().descontoItems = 0;
    e_.totais_.RecalcularValorLiquido();
}

// Reworks prices and discounts after the payment terms change. Updates of the totals are suspended
// while the rows are in transition, and the totals are rebuilt once at the end, with the subtotal
// discount dropped.
void TEditorDescontos::RefazerNegociacao() {
    e_.totais_.SuspenderAtualizacao(true);
    try {
        if (e_.documento_.TemItens()) {
            const bool aVista = e_.PagamentoAVista();
            // A cash payment has no instalments, so those of the previous terms are removed before
            // the rows are repriced.
            if (aVista) e_.documento_.ExcluirParcelas();
            for (auto& l : e_.documento_.LinhasItens()) {
                if (l.Excluida()) continue;
                TItemPedidoLinha& i = l.atual;
                double n = DescontoMaximo(i.PRODUTO_ID, !aVista, i.QTDE, true, true, &i);
                if (n < 0) n = 0;
                // The discount keeps its share of the ceiling: 4% under a ceiling of 8 becomes
                // 2.5% under a ceiling of 5. A row with no recorded ceiling has no ratio to keep
                // and falls to 0.
                const double novo = i.DescontoMax > kTol ? n * i.DESCONTO / i.DescontoMax : 0;
                if (i.DESCONTO > kTol) {
                    i.DescontoAnt = i.DESCONTO;
                    i.DESCONTO = novo;
                    i.DescontoMax = n;
                }
                e_.itens_.CalcularValorDescontoItem(i);
                l.MarcarAlterada();
            }
        }
    } catch (...) {
        // The suspension must be lifted on failure too, or the totals would stay frozen for the
        // rest of the session. Rows already reworked keep their new figures.
        e_.totais_.SuspenderAtualizacao(false);
        throw;
    }
    e_.totais_.SuspenderAtualizacao(false);
    e_.totais_.Painel().descontoSubtotal = 0;
    e_.totais_.AtualizarTotais();
    e_.totais_.RecalcularValorLiquido();
}

void TEditorDescontos::DescontoPercentual() {
    TPainelTotais& t = e_.totais_.Painel();
    double v = t.descontoSubtotal;
    // The focus is set before the dialog opens, so it goes to the product code after a cancel as
    // well. A refusal inside AplicarDescontoSubtotal moves it back to the discount box.
    e_.foco_ = TCampoPedido::CodigoProduto;
    // Cancel leaves the order's discount as it was.
    if (!e_.dialogos_.obterNumero || !e_.dialogos_.obterNumero("Desconto", "Percentual de Desconto (%)", v, 2)) return;
    if (const std::optional<std::string> recusa = RecusaDescontoSubtotal("Percentual de Desconto (%)", true, v))
        throw app::EValidationError(*recusa);
    t.tipoDesconto = 0;
    t.descontoSubtotal = v;
    AplicarDescontoSubtotal();
    // The flag is copied now because the next AplicarDescontoSubtotal resets rateado_, while the
    // condition in the log entry runs later and must judge this discount.
    const bool rateado = rateado_;
    e_.totais_.RecalcularValorLiquido();
    // The user who gave the discount is the one named, by the save that
    // stores it: a discount refused, replaced or cleared before then names
    // nothing (spread over the items, the items keep it).
    e_.logSysTemp_.Adicionar("actDescontoPercExecute",
                             "Opção (Desconto Sub Total: " + rtl::FormatFloat("##0.00%", v) + ") autorizado por: (" +
                                 e_.ambiente_.usuarioNome + ")",
                             [this, v, rateado] { return rateado || DescontoSubtotalVigente(true, v); });
}

void TEditorDescontos::DescontoValor() {
    TPainelTotais& t = e_.totais_.Painel();
    double v = t.descontoSubtotal;
    e_.foco_ = TCampoPedido::CodigoProduto;
    // Cancel leaves the order's discount as it was.
    if (!e_.dialogos_.obterNumero || !e_.dialogos_.obterNumero("Desconto", "Valor do Desconto ($)", v, 2)) return;
    if (const std::optional<std::string> recusa = RecusaDescontoSubtotal("Valor do Desconto ($)", false, v))
        throw app::EValidationError(*recusa);
    // The net value the discount comes off: the order's without its subtotal discount.
    const TPainelTotais antes = t;
    // The old discount is taken out first so that the new one is measured against the full net
    // value. The copy of the panel made just before allows a refusal to put back every figure,
    // including the recalculated ones.
    t.descontoSubtotal = 0;
    e_.totais_.RecalcularValorLiquido();
    if (v > t.valorLiquido + kTol) {
        // The limit is saved before the panel is restored, since the restoration overwrites
        // valorLiquido and the message has to quote the value used in the test.
        const double liquido = t.valorLiquido;
        t = antes;
        throw app::EValidationError("Valor do Desconto ($): " + rtl::FormatFloat("#,##0.00", v) +
                                    " não é um desconto aceito. O desconto não pode passar do valor líquido (" +
                                    rtl::FormatFloat("#,##0.00", liquido) + "); nada foi alterado.");
    }
    t.tipoDesconto = 1;
    e_.totais_.AtualizarDescontoSubtotal();
    // The amount is written after the change of type and after AtualizarDescontoSubtotal, so that
    // v is what the box holds when AplicarDescontoSubtotal reads it.
    t.descontoSubtotal = v;
    AplicarDescontoSubtotal();
    const bool rateado = rateado_;
    e_.totais_.AtualizarTotais();
    e_.totais_.RecalcularValorLiquido();
    e_.logSysTemp_.Adicionar("actMudarValorLiqExecute",
                             "Opção (Desconto Por Valor no Sub Total: " + rtl::FormatFloat("###,##0.00", v) +
                                 ") autorizado por: (" + e_.ambiente_.usuarioNome + ")",
                             [this, v, rateado] { return rateado || DescontoSubtotalVigente(false, v); });
}

// Discounts the cents of the net value so the order closes on a whole amount. It first works out
// the lowest net value that the row ceilings allow, and asks the user when the rounded value would
// fall below it.
void TEditorDescontos::EliminarCentavos() {
    long double s = 0;
    for (const auto& l : e_.documento_.LinhasItens()) {
        if (l.Excluida() || l.atual.STATUS != "E") continue;
        const double m = DescontoMaximo(l.atual.PRODUTO_ID, false, l.atual.QTDE, false, true);
        s += core::RoundHalfEven(2, m * (static_cast<long double>(l.atual.QTDE) * l.atual.VALORUNIT) / 100.0L);
    }
    const long double n = e_.totais_.Painel().valorLiquido;
    const long double c = core::RoundHalfEven(2, n - std::trunc(n));
    const long double g = e_.totais_.Painel().valorPedido;
    auto aplicar = [&](long double valor) {
        e_.foco_ = TCampoPedido::CodigoProduto;
        e_.totais_.Painel().tipoDesconto = 1;
        e_.totais_.AtualizarDescontoSubtotal();
        e_.totais_.Painel().descontoSubtotal = static_cast<double>(valor);
        e_.totais_.RecalcularValorLiquido();
    };
    // With a gross of 130.00, ceilings of 6.80 and a net of 123.45, the floor is 123.20 and the
    // target 123.00, so the question appears. Answering no leaves h = 123.45 - 123.20 = 0.25 as
    // the discount.
    if (g - s > n - c + kTol) {
        const int resposta = ui::ConfirmarSimNaoCancelar(
            "O desconto dado será maior do que o permitido. Deseja continuar?\r\nCaso contrário, será dado o maior "
            "desconto possível",
            "Atenção");
        if (resposta != ui::mrYes) {
            if (resposta == ui::mrNo) {
                const long double h = n - (g - s);
                if (h < 0)
                    throw app::EValidationError(
                        "Não foi possível dar o desconto pois o valor líquido já é menor do que o permitido");
                aplicar(core::RoundHalfEven(2, h));
            }
            // Cancel arrives here with nothing changed, and no arrives once the reduced discount
            // is in place. Only yes goes on to the supervisor password.
            return;
        }
        if (!e_.ambiente_.autorizacoes->SolicitarSenhaSupervisor("Desconto maior do que o permitido"))
            throw app::ESecurityPolicyError("Operação não autorizada");
    }
    e_.foco_ = TCampoPedido::CodigoProduto;
    e_.totais_.Painel().tipoDesconto = 1;
    e_.totais_.AtualizarDescontoSubtotal();
    e_.totais_.Painel().descontoSubtotal =
        static_cast<double>(core::RoundHalfEven(2, e_.totais_.Painel().descontoSubtotal + c));
    e_.totais_.RecalcularValorLiquido();
}

// Unlocks the unit discount field for the product being entered. Permission is checked and logged
// only while the field is locked, so calling this again just moves the focus there.
void TEditorDescontos::HabilitarDescontoUnitario() {
    if (!e_.entrada_.Campos().descontoHabilitado) {
        if (!e_.entrada_.Campos().produto)
            throw app::ERecNotFoundError("Informe um produto/serviço válido e tente novamente");
        auto& autorizacoes = *e_.ambiente_.autorizacoes;
        const TProdutoPedido& p = *e_.entrada_.Campos().produto;
        const std::string numero = e_.NumeroParaLog();
        if (autorizacoes.TemPermissao("DARDESCUNIT")) {
            e_.RegistrarAutorizacaoLog(rtl::Format(
                "Usuário com permissão para acessar o desconto unitário para o item %s-%s no %s por %.3d-%s. Nº DAV = "
                "%s.",
                p.codigo, Trim(p.descricao), e_.Sigla(), e_.ambiente_.usuarioCodigo, e_.ambiente_.usuarioNome, numero));
        } else {
            auto quem = autorizacoes.Autorizar("DARDESCUNIT",
                                               "Você não tem permissão para dar desconto unitário.\r\nPara continuar, "
                                               "digite as credenciais de quem tenha.");
            if (!quem) {
                // The field is still locked at this point because the exception leaves before it
                // is enabled. Zeroing the figure keeps an unauthorized discount from staying in
                // the entry.
                e_.entrada_.Campos().desconto = 0;
                throw app::ESecurityPolicyError(rtl::Format(
                    "Acesso ao desconto unitário não autorizado para o item %s-%s", p.codigo, Trim(p.descricao)));
            }
            e_.RegistrarAutorizacaoLog(
                rtl::Format("Autorizado acesso ao desconto unitário do item %s-%s do %s por %.3d-%s. Nº DAV = %s.",
                            p.codigo, Trim(p.descricao), e_.Sigla(), quem->codigo, quem->nome, numero));
        }
    }
    e_.entrada_.Campos().descontoHabilitado = true;
    e_.foco_ = TCampoPedido::Desconto;
}

// Unlocks the surcharge box once a supervisor has identified himself. Without a name it returns
// silently and leaves the panel and the log as they were.
void TEditorDescontos::HabilitarAcrescimo() {
    auto nome = e_.ambiente_.autorizacoes->SolicitarSenhaSupervisor("Acréscimo no pedido");
    if (!nome) return;
    e_.totais_.Painel().acrescimoHabilitado = true;
    e_.totais_.Painel().prazoMedio = 0;
    e_.foco_ = TCampoPedido::Acrescimo;
    e_.AcrescimoManual() = true;
    // The save's row names the surcharge it stores (the header's, once the
    // totals went into it), not the one in the box when it was unlocked.
    auto texto = [quem = *nome](double acrescimo) {
        return "Acrescimo no Sub Total de: (" + rtl::FormatFloat("#,##0.00", acrescimo) + "), autorizado por: (" +
               quem + ")";
    };
    // The log entry holds a pointer to the document and reads the surcharge when its text is
    // finally built, so the document must outlive the entry. The supervisor's name is copied into
    // the lambda and does not depend on this call.
    const TDocumentoPedido* documento = &e_.documento_;
    e_.logSysTemp_.Adicionar("actHabilitaAcrescimoExecute", texto(e_.totais_.Painel().acrescimo), {},
                             [texto, documento] { return texto(documento->Cabecalho().NVALORACRES); });
}

void TEditorDescontos::SairAcrescimoItens() {
    if (e_.totais_.Painel().acrescimoItems < 0) {
        e_.foco_ = TCampoPedido::Acrescimo;
        throw app::EValidationError("Acréscimo inválido");
    }
}

// Closes the surcharge edit using the amount already in the panel. The overload that takes the
// typed figure validates and stores it, then ends here.
void TEditorDescontos::SairAcrescimo() {
    e_.MotivoValores("o acréscimo digitado");
    e_.totais_.Painel().acrescimoHabilitado = false;
    e_.totais_.RecalcularValorLiquido();
    e_.AceitarValores(TValorDado::Acrescimo);
}

void TEditorDescontos::SairAcrescimo(double digitado) {
    // Refused before anything changes: the order keeps its surcharge, and the
    // box the clerk's typing to correct.
    if (digitado < -kTol) {
        e_.foco_ = TCampoPedido::Acrescimo;
        throw app::EValidationError("Acréscimo: " + rtl::FormatFloat("#,##0.00", digitado) +
                                    " não é um acréscimo aceito. O acréscimo não pode ser negativo; nada foi "
                                    "alterado.");
    }
    // The total is tried with the typed surcharge and the header's freight before anything is
    // stored. A returned text means the limit was broken, and it becomes part of the message.
    if (const std::optional<std::string> limite =
            e_.totais_.LimiteDoTotal(digitado, e_.documento_.Cabecalho().VR_FRETE)) {
        e_.foco_ = TCampoPedido::Acrescimo;
        throw app::EValidationError("Acréscimo: " + *limite + " Corrija o acréscimo; nada foi alterado.");
    }
    e_.totais_.Painel().acrescimo = digitado;
    SairAcrescimo();
}

}  // namespace roderad
