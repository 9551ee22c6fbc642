/*
 * Computes an order's money and checks it against the upper bounds. A row starts from its gross
 * value in cents; the net and IPI values are derived from that same figure, which is why
 * SomarItens computes it once per row and hands it on. The sums and the header then give
 * TotalPedido, and the bound checks go through the rows first and the order last, stopping at the
 * first refusal. The instalment functions at the end work on plain totals and know nothing of rows
 * or documents.
 */
#include "uValoresPedido.h"

#include <algorithm>
#include <cmath>

#include "brevanto/uDescontos.h"
#include "ov_api/uMoney.h"
#include "ov_api/uUtils.h"
#include "rtl/Format.h"

namespace roderad {

namespace {

// The discount strategy of the company's rounding method. The strategies keep
// no state: one of each serves every calculation.
brevanto::TDesconto& Desconto(const TRegrasValores& regras) {
    static brevanto::TDescontoABNT abnt;
    static brevanto::TDescontoPadrao padrao;
    // Only the discount depends on "A". A company of method "T" gets the standard strategy here;
    // its truncation acts in ArredondarCentavos.
    if (regras.metodoArred == "A") return abnt;
    return padrao;
}

bool EhAcrescimo(const TItemPedidoLinha& item) { return item.ACRESCIMO_DESCONTO == "A"; }

// The sign the row's percentage takes: a surcharge adds, anything else subtracts.
long double Sinal(const TItemPedidoLinha& item) { return EhAcrescimo(item) ? 1.0L : -1.0L; }

// The net and IPI values from the row's gross value (ValorBrutoItem) already
// computed: the sums of an order take it once per row.
double ValorLiquidoDoBruto(const TRegrasValores& regras, const TItemPedidoLinha& item, double valorBruto) {
    const long double bruto = valorBruto;
    if (EhAcrescimo(item))
        return static_cast<double>(
            bruto + brevanto::TAcrescimoPadrao().CalcularAcrescimo(item.QTDE, item.VALORUNIT, item.DESCONTO));
    return static_cast<double>(bruto - Desconto(regras).CalcularDesconto(item.QTDE, item.VALORUNIT, item.DESCONTO));
}

double ValorIPIDoBruto(const TRegrasValores& regras, const TItemPedidoLinha& item, double valorBruto) {
    // The base is brought to cents before the rate is applied. Gross 37.04 less 10% is 33.336, so
    // the base is 33.34 (33.33 under "T"), and 5% IPI on 33.34 is 1.667.
    const long double base = ArredondarCentavos(
        regras, static_cast<long double>(valorBruto) * (1.0L + Sinal(item) * item.DESCONTO / 100.0L));
    const long double ipi = static_cast<long double>(item.NPERCIPI) * base / 100.0L;
    // The tax itself is cut by metodoCalcVrICMS, not by metodoArred: 1.667 becomes 1.66 when it is
    // 1 and 1.67 otherwise.
    if (regras.metodoCalcVrICMS == 1) return static_cast<double>(core::TruncTo(-2, ipi));
    return static_cast<double>(core::RoundHalfEven(2, ipi));
}

}  // namespace

long double ArredondarCentavos(const TRegrasValores& regras, long double valor) {
    if (regras.metodoArred == "T") return core::TruncTo(-2, valor);
    return core::RoundHalfEven(2, valor);
}

// Both factors are widened before the multiplication, so the product is not cut to a double before
// it is rounded to cents.
double ValorBrutoItem(const TRegrasValores& regras, const TItemPedidoLinha& item) {
    return static_cast<double>(
        ArredondarCentavos(regras, static_cast<long double>(item.QTDE) * static_cast<long double>(item.VALORUNIT)));
}

// The gross value with the row's own discount or surcharge: what the clerk
// gave is all that separates the two, so a price with more decimals than
// cents (3 x 12,3456 = 37,0368, gross 37,04) shows no discount nobody gave.
double ValorLiquidoItem(const TRegrasValores& regras, const TItemPedidoLinha& item) {
    return ValorLiquidoDoBruto(regras, item, ValorBrutoItem(regras, item));
}

double ValorDescontoItem(const TRegrasValores& regras, const TItemPedidoLinha& item) {
    if (item.ACRESCIMO_DESCONTO == "D")
        return static_cast<double>(Desconto(regras).CalcularDesconto(item.QTDE, item.VALORUNIT, item.DESCONTO));
    return static_cast<double>(
        brevanto::TAcrescimoPadrao().CalcularAcrescimo(item.QTDE, item.VALORUNIT, item.DESCONTO));
}

double ValorIPIItem(const TRegrasValores& regras, const TItemPedidoLinha& item) {
    return ValorIPIDoBruto(regras, item, ValorBrutoItem(regras, item));
}

// Takes the VR_DESCONTO already on the row instead of deriving it from DESCONTO, so after a change
// of quantity, price or percentage that field has to be refreshed first. Gross 100.00 with
// VR_DESCONTO 10.00 totals 90.00, or 110.00 for kind "A".
double TotalItem(const TRegrasValores& regras, const TItemPedidoLinha& item) {
    return static_cast<double>(static_cast<long double>(ValorBrutoItem(regras, item)) +
                               Sinal(item) * static_cast<long double>(item.VR_DESCONTO));
}

std::optional<TLimiteExcedido> LimiteItem(const TRegrasValores& regras, const TItemPedidoLinha& item) {
    using TCaixa = TLimiteExcedido::TCaixa;
    // Written only for a refusal: every item of an order is checked at
    // each post and each save.
    auto maximo = [] { return rtl::FormatFloat(",0.00", kValorMaximoPedido); };
    // The bound and what passes it, then the box that corrects it.
    auto excedido = [](TCaixa caixa, const std::string& limite, const char* correcao) {
        return TLimiteExcedido{caixa, limite + ": " + correcao, limite + "."};
    };
    // The bounds are inclusive: exactly 1,000,000 units pass. Quantity and unit price are tested
    // before their product, so the message names the box that is itself too large when there is
    // one.
    if (item.QTDE > kQtdeMaximaItem)
        return excedido(TCaixa::Qtde, "A quantidade máxima de um item é " + rtl::FormatFloat(",0.###", kQtdeMaximaItem),
                        "corrija a \"Qtde\".");
    if (item.VALORUNIT > kValorMaximoPedido)
        return excedido(TCaixa::ValorUnit, "O valor unitário máximo de um item é R$ " + maximo(),
                        "corrija o \"Vr Unit\".");
    // The larger of the two is tested because a discount can hide a gross value beyond the bound:
    // 2 x 60,000,000 less half totals 60,000,000, yet its gross of 120,000,000 is refused. A
    // surcharge works the other way and makes the total the larger.
    const double total = std::max(ValorBrutoItem(regras, item), TotalItem(regras, item));
    if (total > kValorMaximoPedido)
        return excedido(TCaixa::Qtde,
                        "O total máximo de um item é R$ " + maximo() + ", e a \"Qtde\" vezes o \"Vr Unit\" dá R$ " +
                            rtl::FormatFloat(",0.00", total),
                        "corrija a \"Qtde\".");
    return std::nullopt;
}

std::optional<std::string> LimitePedido(double total) {
    if (total <= kValorMaximoPedido) return std::nullopt;
    return "O total máximo de um pedido é R$ " + rtl::FormatFloat(",0.00", kValorMaximoPedido) +
           ", e o pedido somaria R$ " + rtl::FormatFloat(",0.00", total) + ".";
}

// The surcharge sum arrives as a positive magnitude and is therefore added. Gross 1000, item
// discounts 50, IPI 30, header discount 20 and freight 15 give 975. The result is not rounded
// here.
long double TotalPedido(const TSomasItens& s, const TPedidoCabecalho& c) {
    return static_cast<long double>(s.valorBruto) - s.descontoItens + s.acrescimoItens + s.valorIPI - c.NVALORDESC +
           c.NVALORACRES + c.VR_FRETE;
}

namespace {

// Rows of another status add nothing to the order's value in SomarItens, so they cannot refuse it
// either.
std::optional<TLimiteDocumento> LimiteDoItem(const TRegrasValores& regras, const TItemPedidoLinha& item) {
    if (item.STATUS != "E") return std::nullopt;
    const auto limite = LimiteItem(regras, item);
    if (!limite) return std::nullopt;
    return TLimiteDocumento{true, item.ITEM_ID, item.PRODUTO_ID, limite->mensagem, limite->limite};
}

// Tests the larger of gross and total, so a discount cannot hide a gross value beyond the bound.
// With no box to point at, both texts carry the same sentence.
std::optional<TLimiteDocumento> LimiteDoTotal(double valorBruto, double total) {
    const auto limite = LimitePedido(std::max(valorBruto, total));
    if (!limite) return std::nullopt;
    return TLimiteDocumento{false, 0, std::string(), *limite, *limite};
}

}  // namespace

std::optional<TLimiteDocumento> LimiteDocumento(const TRegrasValores& regras,
                                                const std::vector<TItemPedidoLinha>& itens, double valorBruto,
                                                double total) {
    // Plain rows carry no deletion mark, so the caller has to leave deleted ones out; only the
    // status is filtered here.
    for (const TItemPedidoLinha& item : itens)
        if (auto limite = LimiteDoItem(regras, item)) return limite;
    return LimiteDoTotal(valorBruto, total);
}

std::optional<TLimiteDocumento> LimiteDocumento(const TRegrasValores& regras, const TDocumentoPedido& documento) {
    for (const auto& l : documento.LinhasItens())
        if (!l.Excluida())
            if (auto limite = LimiteDoItem(regras, l.atual)) return limite;
    const TPedidoCabecalho& c = documento.Cabecalho();
    return LimiteDoTotal(c.NVALORBRUTO, c.VALORPEDIDO);
}

std::optional<TLimiteDocumento> LimiteDocumentoRecalculado(const TRegrasValores& regras,
                                                           const TDocumentoPedido& documento,
                                                           bool semDescontoSubtotal) {
    for (const auto& l : documento.LinhasItens())
        if (!l.Excluida())
            if (auto limite = LimiteDoItem(regras, l.atual)) return limite;
    const TSomasItens s = SomarItens(regras, documento);
    // A copy: dropping the subtotal discount for this check must not touch the document's own
    // header.
    TPedidoCabecalho c = documento.Cabecalho();
    if (semDescontoSubtotal) c.NVALORDESC = 0;
    return LimiteDoTotal(s.valorBruto, static_cast<double>(TotalPedido(s, c)));
}

std::string DescricaoLimite(const TLimiteDocumento& limite) {
    if (!limite.doItem) return limite.limite;
    return rtl::Format("Item %.4d (produto %s): %s", limite.itemId, limite.produto, limite.limite);
}

// Rounded on its own, so multiplying it by QTDE need not give the row's net value: 12.3456 becomes
// 12.35, and 3 x 12.35 is 37.05 against a gross of 37.04.
double ValorLiquidoUnitario(const TRegrasValores& regras, const TItemPedidoLinha& item) {
    return static_cast<double>(
        ArredondarCentavos(regras, (1.0L + Sinal(item) * item.DESCONTO / 100.0L) * item.VALORUNIT));
}

TSomasItens SomarItens(const TRegrasValores& regras, const TDocumentoPedido& documento) {
    TSomasItens s;
    long double bruto = 0, desconto = 0, acrescimo = 0, servicos = 0, ipi = 0, pesoB = 0, pesoL = 0, qtde = 0,
                qtdeE = 0;
    for (const auto& linha : documento.LinhasItens()) {
        if (linha.Excluida()) continue;
        const TItemPedidoLinha& item = linha.atual;
        // Counted before the status test, as qtde is on the next line; what follows the test is
        // for status "E" alone.
        ++s.qtdeItens;
        qtde += item.QTDE;
        if (item.STATUS != "E") continue;
        qtdeE += item.QTDE;
        const double valorBruto = ValorBrutoItem(regras, item);
        const long double b = valorBruto;
        const long double l = ValorLiquidoDoBruto(regras, item, valorBruto);
        bruto += b;
        // Gross minus net is positive for a discount and negative for a surcharge (100 against 110
        // gives -10), which is why the surcharge sum goes through fabs below.
        if (item.ACRESCIMO_DESCONTO == "D") desconto += b - l;
        if (item.ACRESCIMO_DESCONTO == "A") acrescimo += b - l;
        if (item.TIPOPRODUTO == "2" || item.TIPOPRODUTO == "3") servicos += l;
        ipi += ValorIPIDoBruto(regras, item, valorBruto);
        // The weights are added as the row holds them, without multiplying by QTDE.
        pesoB += item.NPESO_BRUTO;
        pesoL += item.NPESO_LIQ;
    }
    // Four places clear the binary residue of the additions without forcing the sums to cents a
    // second time.
    s.valorBruto = static_cast<double>(core::RoundHalfEven(4, bruto));
    s.descontoItens = static_cast<double>(core::RoundHalfEven(4, desconto));
    s.acrescimoItens = static_cast<double>(core::RoundHalfEven(4, std::fabs(acrescimo)));
    s.valorServicos = static_cast<double>(core::RoundHalfEven(4, servicos));
    s.valorIPI = static_cast<double>(core::RoundHalfEven(4, ipi));
    s.pesoBruto = static_cast<double>(pesoB);
    s.pesoLiquido = static_cast<double>(pesoL);
    s.qtdeTotal = static_cast<double>(qtde);
    s.qtdeRegular = static_cast<double>(qtdeE);
    return s;
}

double ValorParcela(int n, double total) {
    if (n <= 0 || total < -0.0001) return 0;
    const long double t = total;
    long double p = core::RoundHalfEven(2, t / n);
    // 100 in 3 gives 33.33, and 99.99 does not pass the total. 200 in 3 rounds to 66.67, and
    // 200.01 does, so it drops to 66.66. The 0.0001 keeps a quotient lying a hair under a whole
    // cent from losing that cent.
    if (n * p - t > 0.00001L) p = std::floor(t / n * 100.0L + 0.0001L) / 100.0L;
    return static_cast<double>(p);
}

// 200 in 3 gives 66.66, 66.66 and 66.68. With n of 1 the single value is the whole total; with n
// of zero or less the list is empty. A negative total leaves zeros and puts the whole amount on
// the last.
std::vector<double> DistribuirValores(int n, double total) {
    std::vector<double> valores;
    if (n <= 0) return valores;
    const double p = ValorParcela(n, total);
    long double soma = 0;
    for (int i = 0; i < n - 1; ++i) {
        valores.push_back(p);
        soma += p;
    }
    valores.push_back(static_cast<double>(core::RoundHalfEven(2, total - soma)));
    return valores;
}

std::vector<double> AplicarJurosCompostos(const std::vector<double>& valores, double taxaMensal) {
    std::vector<double> finais;
    long double v = 0;
    for (double valor : valores) {
        long double f = valor;
        // Once a final value is not zero, the next one grows from it and its own input is ignored:
        // 100, 100, 100 at 2% give 100, 102 and 104.04. After a zero the next input is taken as it
        // stands.
        if (std::fabs(v) > 0) f = core::RoundHalfEven(2, v + taxaMensal / 100.0L * v);
        finais.push_back(static_cast<double>(f));
        v = f;
    }
    return finais;
}

// The down payment enters the total but not the weighted sum: 100 down, 100 at 30 days and 100 at
// 60 give 9000 / 300 = 30 days. When the lists differ in length, the extra entries of the longer
// one are ignored.
int PrazoMedio(const std::vector<int>& dias, const std::vector<double>& valores, double entrada) {
    long double total = entrada, ponderada = 0;
    for (std::size_t i = 0; i < valores.size() && i < dias.size(); ++i) {
        total += valores[i];
        ponderada += static_cast<long double>(dias[i]) * valores[i];
    }
    if (std::fabs(total) <= 0.0001L) return 0;
    return static_cast<int>(core::RoundHalfEven(0, ponderada / total));
}

}  // namespace roderad
