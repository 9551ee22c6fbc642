#pragma once
// The money of an order: the values of one item row (gross, net, discount or
// surcharge value, IPI, row total, net unit price), the sums over the rows,
// and the arithmetic of the instalments (equal values with the remainder on
// the last, compound interest, average term).
//
// Rounding follows the company's method: "T" truncates to cents (with a
// tolerance of a ten-thousandth of a cent), anything else rounds half to
// even; the discount strategy is the ABNT one for "A" and the standard one
// otherwise; surcharges always use the standard surcharge strategy. Every
// calculation runs in the extended type and is handed back as a double.
//
// Surcharge rows (kind "A") add their surcharge to the row total, the net unit
// price and the IPI base; discount rows subtract it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "uDocumentoPedido.h"

namespace roderad {

struct TRegrasValores {
    std::string metodoArred;   // "A" ABNT, "T" truncation, else half-even
    int metodoCalcVrICMS = 0;  // 1: the IPI value is truncated to cents
};

// Cents by the company's method ("T" truncates, else half-even).
long double ArredondarCentavos(const TRegrasValores& regras, long double valor);

// QTDE × VALORUNIT to cents.
double ValorBrutoItem(const TRegrasValores& regras, const TItemPedidoLinha& item);
// Net value: the gross value plus (kind "A") the surcharge strategy's
// surcharge, or less (any other kind) the discount strategy's discount; the
// difference is only what the clerk gave, never a cent of rounding.
double ValorLiquidoItem(const TRegrasValores& regras, const TItemPedidoLinha& item);
// VR_DESCONTO: kind "D" the discount strategy's discount, any other kind the
// surcharge strategy's surcharge.
double ValorDescontoItem(const TRegrasValores& regras, const TItemPedidoLinha& item);
// The row's IPI: NPERCIPI × base / 100, the base being the gross value less
// (kind "A": plus) the percentage, to cents.
double ValorIPIItem(const TRegrasValores& regras, const TItemPedidoLinha& item);
// The row total shown in the grid: gross − VR_DESCONTO (kind "A": + VR_DESCONTO).
double TotalItem(const TRegrasValores& regras, const TItemPedidoLinha& item);
// Net unit price: (1 ∓ DESCONTO/100) × VALORUNIT to cents.
double ValorLiquidoUnitario(const TRegrasValores& regras, const TItemPedidoLinha& item);

// Sums over the rows of status "E" (deleted rows never count).
struct TSomasItens {
    int qtdeItens = 0;          // rows of every status
    double valorBruto = 0;      // Σ gross
    double descontoItens = 0;   // Σ (gross − net) of kind "D"
    double acrescimoItens = 0;  // |Σ (gross − net)| of kind "A"
    double valorServicos = 0;   // Σ net of the services (product types "2" and "3")
    double valorIPI = 0;        // Σ IPI
    double pesoBruto = 0;       // Σ NPESO_BRUTO
    double pesoLiquido = 0;     // Σ NPESO_LIQ
    double qtdeTotal = 0;       // Σ QTDE, every status
    double qtdeRegular = 0;     // Σ QTDE of status "E" (the grid's footer)
};
TSomasItens SomarItens(const TRegrasValores& regras, const TDocumentoPedido& documento);

// ---- bounds
//
// The largest quantity of an item and the largest value an order takes: its
// unit prices, an item's gross value and total, and the order's gross value
// and total. The columns hold more (QTDE NUMERIC(15,4), VALORUNIT
// NUMERIC(18,4), the totals NUMERIC(15,2), Currency up to 922 trillion), but
// no shop sells a million units in one item or an order of a hundred million
// reais; below these bounds every value is stored exactly, and its text
// ("1.000.000,000", "99.999.999,99") fits the window's boxes and the printed
// columns. The posting of an item refuses, in words naming the box, what
// would pass them; the save refuses an order that does.
inline constexpr double kQtdeMaximaItem = 1000000;
inline constexpr double kValorMaximoPedido = 99999999.99;

// A bound an item would pass: the box to correct and the sentence that says so.
struct TLimiteExcedido {
    enum class TCaixa { Qtde, ValorUnit };
    TCaixa caixa = TCaixa::Qtde;
    std::string mensagem;  // the bound, what passes it and the box to correct
    std::string limite;    // the bound and what passes it, for a path with no box to correct
};
// The first bound the item passes (its quantity, its unit price, its gross
// value or total), none when it keeps them.
std::optional<TLimiteExcedido> LimiteItem(const TRegrasValores& regras, const TItemPedidoLinha& item);
// The sentence refusing an order whose total (or gross value) `total` passes the bound; none within it.
std::optional<std::string> LimitePedido(double total);

// The total of an order computed from its items' sums and its header: the
// live items' net value (their surcharges and IPI included) less the subtotal
// discount plus the surcharge and the freight.
long double TotalPedido(const TSomasItens& somas, const TPedidoCabecalho& cabecalho);

// The first bound an order passes, whatever path writes it (the save, the
// approval of a quote, loading a quote's items, a merge): one of its live items
// (status "E", in row order) by LimiteItem, else its gross value or total by
// LimitePedido; none within them.
struct TLimiteDocumento {
    bool doItem = false;      // an item passes a bound (else the order)
    std::int32_t itemId = 0;  // that item
    std::string produto;      // its product
    std::string mensagem;     // an item's sentence with the box to correct, or the order's
    std::string limite;       // the same without the box to correct
};
// The items given and the order's gross value and total.
std::optional<TLimiteDocumento> LimiteDocumento(const TRegrasValores& regras,
                                                const std::vector<TItemPedidoLinha>& itens, double valorBruto,
                                                double total);
// The document's live items and the gross value and total its header holds.
std::optional<TLimiteDocumento> LimiteDocumento(const TRegrasValores& regras, const TDocumentoPedido& documento);
// The document's live items and the order's gross value and total computed
// from them and the header (TotalPedido), for a path that changes the items
// before the totals are computed again; with `semDescontoSubtotal` the
// subtotal discount is left out, as the posting of an item drops it.
std::optional<TLimiteDocumento> LimiteDocumentoRecalculado(const TRegrasValores& regras,
                                                           const TDocumentoPedido& documento, bool semDescontoSubtotal);
// "Item 0002 (produto 000538): <limite>" or the order's sentence: the words a
// path with no box to correct says before what it did not do.
std::string DescricaoLimite(const TLimiteDocumento& limite);

// ---- instalments

// The value of one of n instalments of a total: T/n half-even to cents; when n
// such values pass T by more than 0.00001, T/n truncated to cents instead; 0
// for a total below zero.
double ValorParcela(int n, double total);
// The values of n instalments of a total: equal values, the last taking the
// remainder (T minus the sum of the others).
std::vector<double> DistribuirValores(int n, double total);
// Compound interest: the first keeps its value, each next is the previous
// final value increased by the monthly rate (half-even to cents).
std::vector<double> AplicarJurosCompostos(const std::vector<double>& valores, double taxaMensal);
// The average term in whole days (half-even) of instalments due `dias[i]`
// after the issue with `valores[i]`, plus a down payment counted at day 0;
// 0 when the total is zero.
int PrazoMedio(const std::vector<int>& dias, const std::vector<double>& valores, double entrada);

}  // namespace roderad
