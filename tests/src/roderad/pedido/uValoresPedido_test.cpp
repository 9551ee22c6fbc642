// The worked examples of item values, totals and instalments, one table each.
#include "roderad/pedido/uValoresPedido.h"

#include <gtest/gtest.h>

namespace roderad {
namespace {

// Builds an item from the figures the rules work on. The type defaults to "D", a discount; "A"
// makes the same percentage a surcharge. VR_DESCONTO is not filled here, so a test that wants the
// discount in money on the item computes it first.
TItemPedidoLinha Linha(double qtde, double valor, double desconto = 0, const std::string& tipo = "D", double ipi = 0) {
    TItemPedidoLinha i;
    i.QTDE = qtde;
    i.VALORUNIT = valor;
    i.DESCONTO = desconto;
    i.ACRESCIMO_DESCONTO = tipo;
    i.NPERCIPI = ipi;
    return i;
}

// One row of the table: the rounding method and the item going in, the five figures expected out.
// An empty "metodo" is the standard, half-even method, "T" truncates and "A" is the ABNT one.
struct CasoItem {
    const char* nome;
    std::string metodo;
    TItemPedidoLinha item;
    double bruto, liquido, vrDesconto, total, liquidoUnit;
};

// 3 × 0,335 is 1,005, a tie that half-even takes down to 1,00, while 3 × 0,3351 is 1,0053 and
// gives 1,01. The discount depends on the method too: 10% of 19,99 is 1,999, which the standard
// method cuts to 1,99 (net 18,00) and ABNT rounds to 2,00 (net 17,99).
TEST(ValoresItem, ExemplosResolvidos) {
    const CasoItem casos[] = {
        {"3 x 0,335 half-even", "", Linha(3, 0.335), 1.00, 1.00, 0, 1.00, 0.34},
        {"3 x 0,335 truncated", "T", Linha(3, 0.335), 1.00, 1.00, 0, 1.00, 0.33},
        {"3 x 0,3351 half-even", "", Linha(3, 0.3351), 1.01, 1.01, 0, 1.01, 0.34},
        // Four decimals: the net value is the gross one, for no discount was given.
        {"3 x 12,3456 half-even", "", Linha(3, 12.3456), 37.04, 37.04, 0, 37.04, 12.35},
        {"3 x 12,3456 ABNT", "A", Linha(3, 12.3456), 37.04, 37.04, 0, 37.04, 12.35},
        {"3 x 12,3456 truncated", "T", Linha(3, 12.3456), 37.03, 37.03, 0, 37.03, 12.34},
        {"10% of 3 x 12,3456 standard", "", Linha(3, 12.3456, 10), 37.04, 33.34, 3.70, 33.34, 11.11},
        {"3 x 0,3351 truncated", "T", Linha(3, 0.3351), 1.00, 1.00, 0, 1.00, 0.33},
        {"10% of 19,99 ABNT", "A", Linha(1, 19.99, 10), 19.99, 17.99, 2.00, 17.99, 17.99},
        {"10% of 19,99 standard", "", Linha(1, 19.99, 10), 19.99, 18.00, 1.99, 18.00, 17.99},
        // A surcharge adds to the net value, the row total and the net unit price.
        {"10% surcharge on 100", "", Linha(1, 100, 10, "A"), 100.00, 110.00, 10.00, 110.00, 110.00},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TRegrasValores r{c.metodo, 0};
        // Works on a copy, for the table is const and the discount in money is stored in the item
        // before the other figures are asked for.
        TItemPedidoLinha i = c.item;
        i.VR_DESCONTO = ValorDescontoItem(r, i);
        EXPECT_DOUBLE_EQ(ValorBrutoItem(r, i), c.bruto);
        EXPECT_DOUBLE_EQ(ValorLiquidoItem(r, i), c.liquido);
        EXPECT_DOUBLE_EQ(i.VR_DESCONTO, c.vrDesconto);
        EXPECT_DOUBLE_EQ(TotalItem(r, i), c.total);
        // The net unit price comes from the unit price, not from dividing the net value: 19,99
        // less 10% is 17,991, so 17,99, even where the row's net value is 18,00.
        EXPECT_DOUBLE_EQ(ValorLiquidoUnitario(r, i), c.liquidoUnit);
    }
}

// IPI is a percentage of the value after discount or surcharge: 100 less 10% is 90, and 10% of
// that is 9,00. The ICMS method chooses the rounding: 5% of 10,19 is 0,5095, cut to 0,50 with
// method 1 and rounded to 0,51 with 0.
TEST(ValoresItem, BaseDoIPI) {
    struct {
        const char* nome;
        TItemPedidoLinha item;
        int metodoIcms;
        double ipi;
    } casos[] = {
        {"discount lowers the base", Linha(1, 100, 10, "D", 10), 0, 9.00},
        {"surcharge raises the base", Linha(1, 100, 10, "A", 10), 0, 11.00},
        {"half-even", Linha(1, 10.05, 0, "D", 5), 0, 0.50},
        {"truncated with method 1", Linha(1, 10.19, 0, "D", 5), 1, 0.50},
        {"rounded otherwise", Linha(1, 10.19, 0, "D", 5), 0, 0.51},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // The item goes in without VR_DESCONTO, so the base has to follow from the percentage and
        // its type.
        EXPECT_DOUBLE_EQ(ValorIPIItem(TRegrasValores{"", c.metodoIcms}, c.item), c.ipi);
    }
}

// The cancelled row (2 × 50) still counts in the number of items and in the total quantity, 1 + 1
// + 2 + 1 + 1 = 6, but not in the money or the regular quantity: the gross value is 100 + 100 + 30
// + 76 = 306.
TEST(ValoresItem, SomasContamSoRegularesPorTipo) {
    TDocumentoPedido d;
    d.Novo({});
    auto add = [&](TItemPedidoLinha i, const std::string& status, const std::string& tipo = "1") {
        i.STATUS = status;
        i.TIPOPRODUTO = tipo;
        // Numbers each item one past the highest so far, so the ids stay distinct and follow the
        // order of adding.
        i.ITEM_ID = d.MaiorItemId() + 1;
        d.AdicionarItem(i);
    };
    add(Linha(1, 100, 10, "D"), "E");
    add(Linha(1, 100, 10, "A"), "E");
    add(Linha(2, 50, 0, "D"), "C");
    add(Linha(1, 30, 0, "D"), "E", "3");
    add(Linha(1, 76, 0, "D"), "E", "2");
    const TSomasItens s = SomarItens(TRegrasValores{}, d);
    EXPECT_EQ(s.qtdeItens, 5);
    EXPECT_DOUBLE_EQ(s.valorBruto, 306);
    EXPECT_DOUBLE_EQ(s.descontoItens, 10);
    EXPECT_DOUBLE_EQ(s.acrescimoItens, 10);
    // Services of both types.
    EXPECT_DOUBLE_EQ(s.valorServicos, 106);
    EXPECT_DOUBLE_EQ(s.qtdeTotal, 6);
    EXPECT_DOUBLE_EQ(s.qtdeRegular, 4);
}

// The bounds of an item and of an order: what reaches them is taken, a unit
// or a cent more is refused, naming the box to correct.
TEST(ValoresItem, LimitesDoItemEDoPedido) {
    using TCaixa = TLimiteExcedido::TCaixa;
    const struct {
        const char* nome;
        TItemPedidoLinha item;
        // Empty when the item is within the bounds; otherwise the box the user is sent to correct.
        std::optional<TCaixa> caixa;
        const char* mensagem;
    } casos[] = {
        {"1.000.000 units", Linha(1000000, 0.01), std::nullopt, ""},
        {"1.000.000,001 units", Linha(1000000.001, 0.01), TCaixa::Qtde,
         "A quantidade máxima de um item é 1.000.000: corrija a \"Qtde\"."},
        {"99.999.999.999 units", Linha(99999999999, 38), TCaixa::Qtde,
         "A quantidade máxima de um item é 1.000.000: corrija a \"Qtde\"."},
        {"one unit of 99.999.999,99", Linha(1, 99999999.99), std::nullopt, ""},
        {"one unit of 100.000.000,00", Linha(1, 100000000), TCaixa::ValorUnit,
         "O valor unitário máximo de um item é R$ 99.999.999,99: corrija o \"Vr Unit\"."},
        {"1.000.000 x 100,00", Linha(1000000, 100), TCaixa::Qtde,
         "O total máximo de um item é R$ 99.999.999,99, e a \"Qtde\" vezes o \"Vr Unit\" dá R$ 100.000.000,00: "
         "corrija a \"Qtde\"."},
        {"1.000.000 x 100,00 less 10%", Linha(1000000, 100, 10), TCaixa::Qtde,
         "O total máximo de um item é R$ 99.999.999,99, e a \"Qtde\" vezes o \"Vr Unit\" dá R$ 100.000.000,00: "
         "corrija a \"Qtde\"."},
        {"1.000.000 x 99,00 plus 2%", Linha(1000000, 99, 2, "A"), TCaixa::Qtde,
         "O total máximo de um item é R$ 99.999.999,99, e a \"Qtde\" vezes o \"Vr Unit\" dá R$ 100.980.000,00: "
         "corrija a \"Qtde\"."},
    };
    // With an empty method and ICMS method 0, the amounts land on the exact cents the messages
    // quote.
    const TRegrasValores r{"", 0};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TItemPedidoLinha i = c.item;
        i.VR_DESCONTO = ValorDescontoItem(r, i);
        const auto limite = LimiteItem(r, i);
        // Stops the test on a mismatch, since the lines below dereference both optionals.
        ASSERT_EQ(limite.has_value(), c.caixa.has_value());
        if (!limite) continue;
        EXPECT_EQ(limite->caixa, *c.caixa);
        EXPECT_EQ(limite->mensagem, c.mensagem);
    }
    // The bound itself is accepted; one cent more gives the message.
    EXPECT_FALSE(LimitePedido(99999999.99));
    EXPECT_EQ(LimitePedido(100000000.00).value_or(""),
              "O total máximo de um pedido é R$ 99.999.999,99, e o pedido somaria R$ 100.000.000,00.");
}

// The one check every path that writes an order holds it to: the first live
// item past a bound, named with its product, else the order's gross value or
// total; a cancelled item does not count. Recomputed from the items, the total
// counts the header's surcharge and freight, and the subtotal discount unless
// the posting drops it.
TEST(ValoresItem, LimitesDoDocumento) {
    const TRegrasValores r{"", 0};
    // Makes an item as an order holds it, numbered, with its status and its discount in money
    // already filled. The status defaults to "E", which counts; "C" is cancelled.
    auto item = [&r](std::int32_t id, const char* produto, double qtde, double unit, const char* status = "E") {
        TItemPedidoLinha i = Linha(qtde, unit);
        i.ITEM_ID = id;
        i.PRODUTO_ID = produto;
        i.STATUS = status;
        i.VR_DESCONTO = ValorDescontoItem(r, i);
        return i;
    };
    // 100.000 × 1.100 is 110.000.000,00. Against the message for a single item, this one puts the
    // item and product first and leaves out which box to correct.
    const std::string kItemPassa =
        "Item 0002 (produto 000538): O total máximo de um item é R$ 99.999.999,99, e a \"Qtde\" vezes o \"Vr Unit\" "
        "dá R$ 110.000.000,00.";
    const std::string kTotalPedido =
        "O total máximo de um pedido é R$ 99.999.999,99, e o pedido somaria R$ 100.000.000,00.";
    const struct {
        const char* nome;
        std::vector<TItemPedidoLinha> itens;
        double frete, acrescimo, desconto;
        // Tells the recomputed check to ignore the subtotal discount, as a posting that drops it
        // would: 99.999.999,99 + 10 of freight is then 100.000.009,99 instead of being brought
        // back by the 10 of discount.
        bool semDescontoSubtotal;
        std::string recalculado;  // "": within the bounds
    } casos[] = {
        {"within", {item(1, "000001", 1, 99999999.99)}, 0, 0, 0, false, ""},
        {"the second item", {item(1, "000001", 1, 10), item(2, "000538", 100000, 1100)}, 0, 0, 0, false, kItemPassa},
        {"a cancelled item is not counted",
         {item(1, "000001", 100000, 1100, "C"), item(2, "000002", 1, 10)},
         0,
         0,
         0,
         false,
         ""},
        {"two items summing past the order's bound",
         {item(1, "000001", 1, 60000000), item(2, "000002", 1, 40000000)},
         0,
         0,
         0,
         false,
         kTotalPedido},
        {"freight taking it past", {item(1, "000001", 1, 99999999.99)}, 0.01, 0, 0, false, kTotalPedido},
        {"a surcharge taking it past", {item(1, "000001", 1, 99999999.99)}, 0, 0.01, 0, false, kTotalPedido},
        {"the gross value counts whatever the subtotal discount",
         {item(1, "000001", 1, 60000000), item(2, "000002", 1, 40000000)},
         0,
         0,
         5000000,
         false,
         kTotalPedido},
        {"a subtotal discount keeps the total within", {item(1, "000001", 1, 99999999.99)}, 10, 0, 10, false, ""},
        {"unless the posting drops it",
         {item(1, "000001", 1, 99999999.99)},
         10,
         0,
         10,
         true,
         "O total máximo de um pedido é R$ 99.999.999,99, e o pedido somaria R$ 100.000.009,99."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TDocumentoPedido d;
        TPedidoCabecalho cab;
        cab.VR_FRETE = c.frete;
        cab.NVALORACRES = c.acrescimo;
        cab.NVALORDESC = c.desconto;
        d.Novo(cab);
        for (const auto& i : c.itens) d.AdicionarItem(i);
        const auto recalculado = LimiteDocumentoRecalculado(r, d, c.semDescontoSubtotal);
        EXPECT_EQ(recalculado ? DescricaoLimite(*recalculado) : std::string(), c.recalculado);
        // The header's own totals (as the save finds them), and the items given apart.
        const TSomasItens s = SomarItens(r, d);
        // A reference into the document, so what is set here is what LimiteDocumento reads below.
        TPedidoCabecalho& h = d.Cabecalho();
        // The check on stored totals has no flag for dropping the discount, so it is cleared by
        // hand, and before TotalPedido, which reads the header.
        if (c.semDescontoSubtotal) h.NVALORDESC = 0;
        h.NVALORBRUTO = s.valorBruto;
        h.VALORPEDIDO = static_cast<double>(TotalPedido(s, h));
        const auto armazenado = LimiteDocumento(r, d);
        EXPECT_EQ(armazenado ? DescricaoLimite(*armazenado) : std::string(), c.recalculado);
        // This form takes the items and the two totals without a document; it must give the same
        // answer as the other two.
        const auto dados = LimiteDocumento(r, c.itens, h.NVALORBRUTO, h.VALORPEDIDO);
        EXPECT_EQ(dados ? DescricaoLimite(*dados) : std::string(), c.recalculado);
    }
}

// Each instalment is the total divided and cut to cents, and the last takes what is left: 2,00 in
// 3 gives 0,66 twice and 2,00 - 1,32 = 0,68. One cent in 2 leaves the first at zero.
TEST(Parcelas, ValoresIguaisComRestoNaUltima) {
    struct {
        int n;
        double total;
        std::vector<double> valores;
    } casos[] = {
        {3, 2.00, {0.66, 0.66, 0.68}}, {3, 100.00, {33.33, 33.33, 33.34}}, {1, 57.31, {57.31}}, {3, 0, {0, 0, 0}},
        {2, 0.01, {0.00, 0.01}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.n << " of " << c.total);
        // Compares the doubles exactly, so the last instalment may carry no residue of the
        // subtraction.
        EXPECT_EQ(DistribuirValores(c.n, c.total), c.valores);
    }
    // A negative total gives zero, not a negative instalment.
    EXPECT_DOUBLE_EQ(ValorParcela(3, -1), 0);
}

TEST(Parcelas, JurosCompostosEPrazoMedio) {
    // The first instalment bears no interest and each later one a further period: 100 × 1,02 =
    // 102,00, then 100 × 1,02² = 104,04.
    EXPECT_EQ(AplicarJurosCompostos({100, 100, 100}, 2), (std::vector<double>{100.00, 102.00, 104.04}));
    // The down payment is paid at once: (0 × 100 + 30 × 100) / 200 = 15 days.
    EXPECT_EQ(PrazoMedio({30}, {100}, 100), 15);
    EXPECT_EQ(PrazoMedio({30, 60}, {100, 100}, 0), 45);
    // No instalments and no down payment leave nothing to divide by; the answer is 0 days.
    EXPECT_EQ(PrazoMedio({}, {}, 0), 0);
}

}  // namespace
}  // namespace roderad
