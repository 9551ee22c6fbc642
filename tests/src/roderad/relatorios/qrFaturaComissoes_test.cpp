// The commission-invoice report and its search on a fresh database.
#include "roderad/relatorios/qrFaturaComissoes.h"
#include "roderad/relatorios/fmDlgPesquisaFaturaComissoes.h"

#include <gtest/gtest.h>

#include <memory>

#include "brevanto/uConfig.h"
#include "brevanto/uLocalConfig.h"
#include "forms/CustomEdit.h"
#include "forms/qvButton.h"
#include "ov_api/uExceptions.h"
#include "roderad/relatorios/fmDlgParamRelFaturaComissoes.h"
#include "roderad/relatorios/uFaturaComissoesRegras.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "src/brevanto/PessoasTeste.h"
#include "support/roderad/ContextoTeste.h"
#include "support/ui/Controle.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest/QTest>

namespace roderad {

using ui::test::Controle;

namespace {

using brevanto::Config;
using V = std::vector<std::string>;

// Salesperson 7 gets a cash invoice (number ending in /A) and salesperson 8 an instalment invoice
// (ending in /I), seeded once per suite. Tests needing more rows insert them under ids not taken
// here, so the figures expected for these two invoices hold in whatever order the tests run.
class FaturaComissoesTest : public brevanto::teste::PessoasTest {
public:
    static void SetUpTestSuite() {
        PrepararPessoas();
        ExecutarFora("insert into TABPARAM (ACODEMPRESA) values ('01')");
        ExecutarFora("insert into vendedores (acodvendedor, anome, freq_pgto_fatura) values (7, 'SETE', 'I')");
        ExecutarFora("insert into vendedores (acodvendedor, anome, freq_pgto_fatura) values (8, 'OITO', 'Q')");
        ExecutarFora(
            "insert into produtos (acodproduto, acodempresa, adescricao, areferencia) values ('P1', '01', "
            "'PRODUTO UM', 'R1')");
        // Discounts of 10 and 10 on a gross 200 leave 180 and make the 10 percent expected in the
        // detail row. The next order has gross 0, where a percentage would divide by zero.
        ExecutarFora(
            "insert into roderad (id, numero, tipo, status, acodempresa, cliente_id, nomecliente, dataemissao, "
            "nvalorbruto, nvalordesc, nvalordescit, valorpedido) values (1, 11, 'V', 'B', '01', 1, 'A', "
            "'2026-02-01 10:20:30', 200, 10, 10, 180)");
        ExecutarFora(
            "insert into roderad (id, numero, tipo, status, acodempresa, cliente_id, nomecliente, dataemissao, "
            "nvalorbruto, nvalordesc, nvalordescit, valorpedido) values (2, 12, 'P', 'B', '01', 1, 'B', "
            "'2026-02-02 08:00:00', 0, 0, 0, 0)");
        // Item 1 is 2 x 50 = 100, or 90 after its discount of 10. Item 2 has status 'C': it is
        // still listed, in red, but stays out of the footer, which is why 100,00 and not 200,00 is
        // expected.
        ExecutarFora(
            "insert into itemspedido (pedido_id, item_id, acodempresa, produto_id, qtde, valorunit, desconto, "
            "vr_desconto, status, aunidade) values (1, 1, '01', 'P1', 2, 50, 10, 10, 'E', 'UN')");
        ExecutarFora(
            "insert into itemspedido (pedido_id, item_id, acodempresa, produto_id, qtde, valorunit, desconto, "
            "vr_desconto, status, aunidade) values (1, 2, '01', 'P1', 1, 100, 0, 0, 'C', 'UN')");
        ExecutarFora(
            "insert into comissoes_fatura (id, numero, vendedor_id, status, dt_ini, dt_fin) values (1, "
            "'007-202602/A', 7, 'A', '2026-02-01', null)");
        // Two percent of 180 is 3.60, and the reversal inserted next is two percent of 50 with its
        // sign turned, so the order's entries add up to 2.60.
        ExecutarFora(
            "insert into comissoes_lanc (comissoes_fatura_id, pedido_id, dh_lanc, observacao, tipo_op, origem, "
            "base_calculo, percentual, valor, id_ref) values (1, 1, '2026-02-01 11:00:00', 'venda', '01', '01', "
            "180, 2, 3.6, '11')");
        ExecutarFora(
            "insert into comissoes_lanc (comissoes_fatura_id, pedido_id, dh_lanc, observacao, tipo_op, origem, "
            "base_calculo, percentual, valor, id_ref) values (1, 1, '2026-02-01 12:00:00', 'estorno', '02', "
            "'03', 50, 2, -1, 'X9')");
        // No id_ref is given, so it is null, and the percentage is 0: this entry covers the empty
        // reference and the dash.
        ExecutarFora(
            "insert into comissoes_lanc (comissoes_fatura_id, pedido_id, dh_lanc, observacao, tipo_op, origem, "
            "base_calculo, percentual, valor) values (1, 2, '2026-02-02 09:00:00', '', '01', '05', 0, 0, 0)");
        // Instalments of salesperson 8 (paid fortnightly).
        ExecutarFora(
            "insert into comissoes_fatura (id, numero, vendedor_id, status) values (2, '008-000000/I', 8, 'A')");
        struct Parcela {
            int id;
            const char* vencto;
            const char* valor;
            const char* origem;
            const char* obs;
        };
        // Days 15 and 16 of March fall on the two sides of the fortnight boundary. Apart from
        // 'minha' the notes are empty, which makes the report word them from the origin.
        const Parcela parcelas[] = {
            {1, "2026-03-15", "5", "04", ""},   {2, "2026-03-16", "6", "01", "minha"}, {3, "2026-04-05", "1", "03", ""},
            {4, "2026-05-05", "2", "05", ""},   {5, "2026-06-01", "4", "01", ""},      {6, "2026-07-10", "7", "01", ""},
            {7, "2026-03-09", "100", "01", ""},  // already due: out of the projection
        };
        for (const auto& p : parcelas) {
            ExecutarFora(
                rtl::Format("insert into contasreceber (id, acodempresa, cliente_id, documento, data_vencto, "
                            "valor_nominal, status) values (%d, '01', 1, '%d', '%s', 100, 'A')",
                            p.id, 500 + p.id, p.vencto));
            // The id also serves as the day of dh_lanc, after a literal zero, so ids must stay
            // within 1 to 9. The value is text pasted unquoted into the statement.
            ExecutarFora(
                rtl::Format("insert into comissoes_lanc (comissoes_fatura_id, contas_receber_id, pedido_id, "
                            "dh_lanc, observacao, tipo_op, origem, percentual, valor) values (2, %d, 1, "
                            "'2026-02-0%d 10:00:00', '%s', '01', '%s', 1.5, %s)",
                            p.id, p.id, p.obs, p.origem, p.valor));
        }
    }

protected:
    void SetUp() override {
        ui::test::EnsureApplication();
        Config = std::make_unique<brevanto::TConfig>(BancoPadrao(), TransacaoPadrao());
        Config->Carregar();
        // With today held at 10 March 2026, the projection's named months are March, April and
        // May, and the parcel of 9 March counts as past.
        rtl::SetClock([] { return rtl::EncodeDateTime(2026, 3, 10, 9, 0, 0, 0); });
    }
    void TearDown() override {
        // An empty function takes the fixed clock away, so later suites do not inherit it.
        rtl::SetClock({});
        Config.reset();
        PessoasTest::TearDown();
    }
    // Pages are numbered from 1 here. Texts come page by page in the order ItemsOf gives them, and
    // a control that printed nowhere yields an empty vector, which tests use to show that a part
    // is absent.
    static V Textos(const report::TPageModel& m, const std::string& banda, const std::string& controle) {
        V r;
        for (int p = 1; p <= m.PageCount(); ++p)
            for (const auto* i : m.ItemsOf(p, banda, controle)) r.push_back(i->Text);
        return r;
    }
    static std::vector<report::TColor> Cores(const report::TPageModel& m, const std::string& banda,
                                             const std::string& controle) {
        std::vector<report::TColor> r;
        for (int p = 1; p <= m.PageCount(); ++p)
            for (const auto* i : m.ItemsOf(p, banda, controle)) r.push_back(i->Font.Color);
        return r;
    }
};

TEST_F(FaturaComissoesTest, CashInvoiceOrdersWithItemsEntriesAndSums) {
    auto r = TqrFaturaComissoes::Criar(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()), "007-202602/A", false);
    auto m = r->Prepare();
    ASSERT_EQ(m->PageCount(), 1);
    // The invoice has no end date, and the dots take its place.
    EXPECT_EQ(Textos(*m, "qrbInfoComplementar", "qrlPeriodo"), V{"01/02/2026 a ..."});
    EXPECT_EQ(Textos(*m, "qrbInfoComplementar", "qrlStatus"), V{"Aberta"});
    EXPECT_EQ(Textos(*m, "qrbInfoComplementar", "qrdbCodVend"), V{"007"});
    // Numbers are padded to ten digits. Type 'V' prints as DAV and 'P' as PV.
    EXPECT_EQ(Textos(*m, "qrbDetail", "qrdbNumero"), (V{"0000000011", "0000000012"}));
    EXPECT_EQ(Textos(*m, "qrbDetail", "qrlTipo"), (V{"DAV", "PV"}));
    EXPECT_EQ(Textos(*m, "qrbDetail", "qrdbDataEmissao").front(), "01/02/26 10:20:30");
    // An order with gross value 0 prints "-" instead of failing the report.
    EXPECT_EQ(Textos(*m, "qrbDetail", "qrdbPercDesconto"), (V{"10", "-"}));
    // Both sub-details print after each order, also when empty.
    EXPECT_EQ(Textos(*m, "qrgItemsPedido", "lblItens").size(), 2u);
    EXPECT_EQ(Textos(*m, "qrgLancamentos", "lblLancamentos").size(), 2u);
    EXPECT_EQ(Textos(*m, "qsdItemsPedido", "qrdbItemId"), (V{"001", "002"}));
    EXPECT_EQ(Cores(*m, "qsdItemsPedido", "qrdbItemId"),
              (std::vector<report::TColor>{report::clBlack, report::RGB(255, 0, 0)}));
    // Order 12 has no items, yet its footer prints with zeros, so these vectors hold one sum per
    // order.
    EXPECT_EQ(Textos(*m, "qrbItemsGroupFooter", "qrlSomaSubtotal"), (V{"100,00", "0,00"}));
    EXPECT_EQ(Textos(*m, "qrbItemsGroupFooter", "qrlSomaVrLiq"), (V{"90,00", "0,00"}));
    EXPECT_EQ(Textos(*m, "qsdLancamentos", "qrlTipoOp"), (V{"Venda", "Estorno", "Venda"}));
    // Origin '01' prints as Vendedor, '03' as Grupo and '05' as Produto.
    EXPECT_EQ(Textos(*m, "qsdLancamentos", "qrlOrigem"), (V{"Vendedor", "Grupo", "Produto"}));
    EXPECT_EQ(Textos(*m, "qsdLancamentos", "qrdbPercentual"), (V{"2", "2", "-"}));
    // Reference 11 is padded to ten digits, X9 prints as stored and the null one is empty.
    EXPECT_EQ(Textos(*m, "qsdLancamentos", "qrlIdRef"), (V{"0000000011", "X9", ""}));
    EXPECT_EQ(Cores(*m, "qsdLancamentos", "qrdbValor"),
              (std::vector<report::TColor>{report::clBlack, report::RGB(255, 0, 0), report::clBlack}));
    // 3.60 less 1.00 for order 11, and nothing for order 12.
    EXPECT_EQ(Textos(*m, "qrbLancamentosGroupFooter", "qrlSomaPedido"), (V{"2,60", "0,00"}));
    EXPECT_EQ(Textos(*m, "qrbSummary", "qrlTotalComiss"), V{"2,60"});
    EXPECT_EQ(Textos(*m, "qrbSummary", "qrlTotalRoderad"), V{"180,00"});
    EXPECT_EQ(Textos(*m, "qrbSummary", "qrlQtdeItens"), V{"Qtde de itens listados: 2"});
    // Without the personalization there is no projection.
    EXPECT_TRUE(Textos(*m, "chbDemonstrativo", "qrlTotalParcelado").empty());
    // A second run gives the same sums.
    auto m2 = r->Prepare();
    // Sums kept from the first run would make this 5,20.
    EXPECT_EQ(Textos(*m2, "qrbSummary", "qrlTotalComiss"), V{"2,60"});
    r->FinalizarTransacaoRO();
}

// An order whose items run over pages: the items heading tops each page
// they continue on; the entries heading prints once.
TEST_F(FaturaComissoesTest, ItemsHeadingReprintedOnEachPageTheItemsReach) {
    // The items of this order are generated from Firebird's rdb$types crossed with itself, just to
    // have rows enough. Only row_number matters, and it runs without gaps to 120 even where names
    // tie in the sort.
    ExecutarFora(
        "insert into roderad (id, numero, tipo, status, acodempresa, cliente_id, nomecliente, dataemissao, "
        "nvalorbruto, nvalordesc, nvalordescit, valorpedido) values (3, 13, 'V', 'B', '01', 1, 'C', "
        "'2026-03-01 10:00:00', 100, 0, 0, 100)");
    // 120 items numbered 1 to 120 in one statement.
    ExecutarFora(
        "insert into itemspedido (pedido_id, item_id, acodempresa, produto_id, qtde, valorunit, desconto, "
        "vr_desconto, status, aunidade) select 3, n, '01', 'P1', 1, 1, 0, 0, 'E', 'UN' from (select row_number() "
        "over (order by a.rdb$type_name) n from rdb$types a cross join rdb$types b) where n <= 120");
    ExecutarFora(
        "insert into comissoes_fatura (id, numero, vendedor_id, status, dt_ini) values (3, '007-202603/A', 7, "
        "'A', '2026-03-01')");
    ExecutarFora(
        "insert into comissoes_lanc (comissoes_fatura_id, pedido_id, dh_lanc, observacao, tipo_op, origem, "
        "base_calculo, percentual, valor) values (3, 3, '2026-03-01 11:00:00', 'venda', '01', '01', 100, 1, 1)");
    auto r = TqrFaturaComissoes::Criar(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()), "007-202603/A", false);
    auto m = r->Prepare();
    // With a single page the loop would have no continuation to check, so the test stops here.
    ASSERT_GE(m->PageCount(), 2);
    EXPECT_EQ(Textos(*m, "qsdItemsPedido", "qrdbItemId").size(), 120u);
    for (int p = 1; p <= m->PageCount(); ++p) {
        SCOPED_TRACE(p);
        const auto itens = m->ItemsOf(p, "qsdItemsPedido", "qrdbItemId");
        // A page may hold only a footer or the entries, and no items heading is required there.
        if (itens.empty()) continue;
        const auto titulos = m->ItemsOf(p, "qrgItemsPedido", "lblItens");
        ASSERT_EQ(titulos.size(), 1u);
        // Y grows down the page, so a smaller value puts the heading above the first item.
        EXPECT_LT(titulos.front()->Y, itens.front()->Y);
    }
    // The order has a single entry, so there is no second page of entries to repeat the heading
    // on.
    EXPECT_EQ(Textos(*m, "qrgLancamentos", "lblLancamentos").size(), 1u);
    EXPECT_EQ(Textos(*m, "qrbItemsGroupFooter", "qrlSomaSubtotal"), V{"120,00"});
    r->FinalizarTransacaoRO();
}

// An order whose commission entries run over pages: the entries heading,
// with its columns, tops each page they continue on.
TEST_F(FaturaComissoesTest, EntriesHeadingReprintedOnEachPageTheEntriesReach) {
    // A single item keeps the items part short, so the page break comes from the 90 entries.
    ExecutarFora(
        "insert into roderad (id, numero, tipo, status, acodempresa, cliente_id, nomecliente, dataemissao, "
        "nvalorbruto, nvalordesc, nvalordescit, valorpedido) values (6, 16, 'V', 'B', '01', 1, 'E', "
        "'2026-03-02 10:00:00', 100, 0, 0, 100)");
    ExecutarFora(
        "insert into itemspedido (pedido_id, item_id, acodempresa, produto_id, qtde, valorunit, desconto, "
        "vr_desconto, status, aunidade) values (6, 1, '01', 'P1', 1, 100, 0, 0, 'E', 'UN')");
    ExecutarFora(
        "insert into comissoes_fatura (id, numero, vendedor_id, status, dt_ini) values (6, '007-202606/A', 7, "
        "'A', '2026-03-02')");
    // 90 entries of the order in one statement.
    ExecutarFora(
        "insert into comissoes_lanc (comissoes_fatura_id, pedido_id, dh_lanc, observacao, tipo_op, origem, "
        "base_calculo, percentual, valor) select 6, 6, '2026-03-02 11:00:00', 'venda ' || n, '01', '01', 100, 1, 1 "
        "from (select row_number() over (order by a.rdb$type_name) n from rdb$types a cross join rdb$types b) "
        "where n <= 90");
    auto r = TqrFaturaComissoes::Criar(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()), "007-202606/A", false);
    auto m = r->Prepare();
    ASSERT_GE(m->PageCount(), 2);
    EXPECT_EQ(Textos(*m, "qsdLancamentos", "qrdbLancId").size(), 90u);
    // PageCount alone does not prove that the entries cross a page, since a second page could hold
    // only footers. This count does, and its check after the loop keeps the heading checks from
    // passing on one page only.
    int paginasComLancamentos = 0;
    for (int p = 1; p <= m->PageCount(); ++p) {
        SCOPED_TRACE(p);
        const auto lancamentos = m->ItemsOf(p, "qsdLancamentos", "qrdbLancId");
        if (lancamentos.empty()) continue;
        ++paginasComLancamentos;
        const auto titulos = m->ItemsOf(p, "qrgLancamentos", "lblLancamentos");
        ASSERT_EQ(titulos.size(), 1u);
        EXPECT_LT(titulos.front()->Y, lancamentos.front()->Y);
        // The column label belongs to the same heading band, so it must come back with the title.
        const auto colunas = m->ItemsOf(p, "qrgLancamentos", "lblLanc3");
        ASSERT_EQ(colunas.size(), 1u);
        EXPECT_EQ(colunas.front()->Text, "Observação");
    }
    EXPECT_GE(paginasComLancamentos, 2);
    // Ninety entries of 1 are summed once, at the end of the order, with no subtotal at the page
    // break.
    EXPECT_EQ(Textos(*m, "qrbLancamentosGroupFooter", "qrlSomaPedido"), V{"90,00"});
    r->FinalizarTransacaoRO();
}

// A salesperson paid both by a cash invoice and by the instalment invoice:
// the cash invoice lists under each order the entries of that invoice alone
// (never the instalment invoice's of the same order), each once whatever
// note it names, its entries without an order too, and its total is the
// invoice's stored value.
TEST_F(FaturaComissoesTest, CashInvoiceListsOnlyItsOwnEntriesAndTotalsItsStoredValue) {
    ExecutarFora(
        "insert into roderad (id, numero, tipo, status, acodempresa, cliente_id, nomecliente, dataemissao, "
        "nvalorbruto, nvalordesc, nvalordescit, valorpedido) values (4, 14, 'P', 'B', '01', 1, 'D', "
        "'2026-04-02 10:00:00', 300, 0, 0, 300)");
    // Two notes serve one order: entries naming different notes must still come under a single
    // order row.
    ExecutarFora("insert into notas (id, documento, modelo) values (41, '1001', '65')");
    ExecutarFora("insert into notas (id, documento, modelo) values (42, '1002', '65')");
    // The stored 5.25 equals 6 - 1.5 + 0.75, the entries given to this invoice. Invoice 5 has an
    // entry of 69.38 on the same order; if it leaked in, the sum for order 14 would be 73,88 and
    // not 4,50.
    ExecutarFora(
        "insert into comissoes_fatura (id, numero, vendedor_id, status, dt_ini, valor) values (4, '007-202604/A', 7, "
        "'A', '2026-04-01', 5.25)");
    ExecutarFora(
        "insert into comissoes_fatura (id, numero, vendedor_id, status, dt_ini, valor) values (5, '007-000000/I', 7, "
        "'A', '2026-01-01', 69.38)");
    // Order and note are kept as text because they go into the statement unquoted, where "null"
    // becomes SQL's null.
    struct Lancamento {
        int fatura;
        const char* pedido;
        const char* nota;
        const char* tipo;
        const char* valor;
    };
    const Lancamento lancamentos[] = {
        {4, "4", "41", "01", "6"},
        {5, "4", "null", "01", "69.38"},
        {4, "4", "42", "02", "-1.5"},
        {4, "null", "null", "03", "0.75"},  // an adjustment of no order
    };
    for (const auto& l : lancamentos)
        ExecutarFora(rtl::Format(
            "insert into comissoes_lanc (comissoes_fatura_id, pedido_id, nota_id, dh_lanc, observacao, tipo_op, "
            "origem, base_calculo, percentual, valor) values (%d, %s, %s, '2026-04-02 11:00:00', '', '%s', '01', "
            "300, 2, %s)",
            l.fatura, l.pedido, l.nota, l.tipo, l.valor));

    auto r = TqrFaturaComissoes::Criar(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()), "007-202604/A", false);
    auto m = r->Prepare();
    ASSERT_EQ(m->PageCount(), 1);
    // The adjustment's row (no order, its number empty) first, then order 14, once.
    EXPECT_EQ(Textos(*m, "qrbDetail", "qrdbNumero"), (V{"", "0000000014"}));
    // Entries follow their order row: the adjustment's first, then the two of order 14.
    EXPECT_EQ(Textos(*m, "qsdLancamentos", "qrdbValor"), (V{"0,75", "6,00", "-1,50"}));
    EXPECT_EQ(Textos(*m, "qrbLancamentosGroupFooter", "qrlSomaPedido"), (V{"0,75", "4,50"}));
    // Format writes the decimal comma here, so the stored value can be compared with the printed
    // text. Pinning it to 5,25 as well keeps the test from passing on two equal but wrong values.
    const std::string armazenado =
        rtl::Format("%.2f", ValorFora("select valor from comissoes_fatura where id = 4").AsDouble());
    EXPECT_EQ(Textos(*m, "qrbSummary", "qrlTotalComiss"), V{armazenado});
    EXPECT_EQ(armazenado, "5,25");
    r->FinalizarTransacaoRO();
}

// An unknown number is no error: Prepare still returns a model, with zero pages.
TEST_F(FaturaComissoesTest, UnknownInvoicePrintsNothing) {
    auto r = TqrFaturaComissoes::Criar(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()), "999-202601/A", false);
    EXPECT_EQ(r->Prepare()->PageCount(), 0);
    r->FinalizarTransacaoRO();
}

// Salesperson 8 is paid with frequency 'Q', and a group label is year, month and half: due days up
// to 15 go to -1, later ones to -2. So 15 March lands in 2026/03-1 and 16 March in 2026/03-2.
TEST_F(FaturaComissoesTest, InstalmentInvoiceGroupsByFortnight) {
    auto r = TqrFaturaComissoesCR::Criar(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()), 8, false);
    auto m = r->Prepare();
    ASSERT_GE(m->PageCount(), 1);
    V grupos = Textos(*m, "qrgDia", "qrdbAnoMes");
    for (auto& g : grupos) g = rtl::Trim(g);
    EXPECT_EQ(grupos, (V{"2026/03-1", "2026/03-2", "2026/04-1", "2026/05-1", "2026/06-1", "2026/07-1"}));
    EXPECT_EQ(Textos(*m, "qrfTotalDia", "qrlRotuloTotalDia").front(), "Total Quinzena");
    // The first 105 is 5 from 15 March plus 100 from 9 March: a parcel already due is left out of
    // the projection but not of this list.
    EXPECT_EQ(Textos(*m, "qrfTotalDia", "qrlTotalDia"), (V{"105,00", "6,00", "1,00", "2,00", "4,00", "7,00"}));
    EXPECT_EQ(Textos(*m, "qrbSummary", "qrlTotal"), V{"125,00"});
    // Rows run by due date, so index 0 is parcel 7 of 9 March, and parcels 1 to 6 take the indexes
    // of their own ids. Parcel 1 has origin '04', 3 has '03', 4 has '05' and 5 has '01'.
    const V obs = Textos(*m, "qrbDetail", "qrlObservacao");
    ASSERT_EQ(obs.size(), 7u);
    EXPECT_EQ(obs[1], "Comissão de 1,50% (desconto na venda)");
    EXPECT_EQ(obs[2], "minha");
    EXPECT_EQ(obs[3], "Comissão de 1,50% (grupos de produtos)");
    EXPECT_EQ(obs[4], "Comissão de 1,50% (produtos)");
    EXPECT_EQ(obs[5], "Comissão de 1,50% (venda)");
    r->FinalizarTransacaoRO();
}

TEST_F(FaturaComissoesTest, TheProjectionPrintsOnlyWhenTheCallerAsksForIt) {
    // Both values run on the same salesperson, whose open parcels would fill a projection, so its
    // absence comes from the flag and not from a lack of data.
    for (const bool demonstrativo : {false, true}) {
        SCOPED_TRACE(demonstrativo);
        auto r = TqrFaturaComissoesCR::Criar(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()), 8, demonstrativo);
        auto m = r->Prepare();
        EXPECT_EQ(Textos(*m, "chbDemonstrativo", "qrlTotalParcelado").empty(), !demonstrativo);
        r->FinalizarTransacaoRO();
    }
}

TEST_F(FaturaComissoesTest, ProjectionColumnsFourthMonthAndRest) {
    // CalcularProjecao takes the salesperson as an argument, so the report is built without Criar
    // and is not prepared.
    TqrFaturaComissoesCR r(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()));
    // Instalment bound: up to 01/06 23:59:59, so June is a fourth month row,
    // which goes into "Demais Meses" with July.
    const TProjecaoComissoes p = r.CalcularProjecao(8, true);
    EXPECT_EQ(p.Mes[0], "Março");
    EXPECT_EQ(p.Mes[1], "Abril");
    EXPECT_EQ(p.Mes[2], "Maio");
    // March adds 5 and 6, the rest adds June's 4 and July's 7, and the total of 25 is the 125 of
    // the full list less the 100 already due.
    EXPECT_EQ(p.ValorMes[0], "R$ 11,00");
    EXPECT_EQ(p.ValorMes[1], "R$ 1,00");
    EXPECT_EQ(p.ValorMes[2], "R$ 2,00");
    EXPECT_EQ(p.DemaisMeses, "R$ 11,00");
    EXPECT_EQ(p.Total, "R$ 25,00");
    // The cash bound ends on 31/05: June is in the rest from the start.
    const TProjecaoComissoes c = r.CalcularProjecao(8, false);
    EXPECT_EQ(c.DemaisMeses, "R$ 11,00");
    EXPECT_EQ(c.Total, "R$ 25,00");
    // A salesperson without instalments keeps the default names and zeros.
    const TProjecaoComissoes z = r.CalcularProjecao(7, true);
    // Month names come from the clock even with no rows, and the default zeros have no R$ before
    // them.
    EXPECT_EQ(z.Mes[1], "Abril");
    EXPECT_EQ(z.ValorMes[1], "0,00");
    EXPECT_EQ(z.DemaisMeses, "0,00");
    EXPECT_EQ(z.Total, "0,00");
    r.FinalizarTransacaoRO();
}

TEST(FaturaComissoesObservacao, OwnTextOrTheRuleOfTheOrigin) {
    EXPECT_EQ(TqrFaturaComissoesCR::Observacao("texto", "03", 2), "texto");
    // Three dots count as no text of its own, and origin '06' gets the same wording as '01'.
    EXPECT_EQ(TqrFaturaComissoesCR::Observacao("...", "06", 2.5), "Comissão de 2,50% (venda)");
}

}  // namespace
}  // namespace roderad

// The parameter dialog, with the reports' runs replaced by recorders.
namespace roderad {
namespace {

// The separate name makes this a suite of its own, for which googletest runs the inherited
// SetUpTestSuite again.
class ParamFaturaComissoesTest : public FaturaComissoesTest {};

TEST_F(ParamFaturaComissoesTest, RestrictedSalespersonIsHeldToOwnInvoicesInBothBranches) {
    TfrmDlgParamRelFaturaComissoes dlg(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()), brevanto::LocalConfig());
    // Set before show, so the restriction is in place when the dialog appears. Salesperson 7 owns
    // the invoice starting with 007; that of 8 must be refused.
    dlg.VendedorRestrito = 7;
    std::vector<std::string> vista;
    std::vector<int> parceladas;
    // The hooks take the place of printing: they note the argument passed, which lets the test
    // tell an accepted request from a refused one.
    dlg.ImprimirFaturaVista = [&](const std::string& n) { vista.push_back(n); };
    dlg.ImprimirFaturaParcelada = [&](int v) { parceladas.push_back(v); };
    dlg.show();
    // The dialog opens on the cash branch, where the invoice number can be typed and the
    // salesperson cannot.
    EXPECT_TRUE(Controle<QLineEdit>(dlg, "edtNumero")->isEnabled());
    EXPECT_FALSE(Controle<QLineEdit>(dlg, "edtVendedor")->isEnabled());

    Controle<QLineEdit>(dlg, "edtNumero")->setText("007-202602/A");
    QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
    EXPECT_EQ(vista, V{"007-202602/A"});
    {
        // The message is queued before the click, since the click shows it before returning. The
        // refusal goes by the invoice's salesperson, 8 here against the allowed 7.
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectMessage(ui::MsgIcon::Error, "Fatura de comissões", kMsgFaturaOutroVendedor);
        Controle<QLineEdit>(dlg, "edtNumero")->setText("008-000000/I");
        QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
    }
    Controle<QRadioButton>(dlg, "rbtParcelada")->setChecked(true);
    EXPECT_FALSE(Controle<QLineEdit>(dlg, "edtNumero")->isEnabled());
    EXPECT_TRUE(Controle<QLineEdit>(dlg, "edtVendedor")->isEnabled());
    {
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectMessage(ui::MsgIcon::Error, "Fatura de comissões", kMsgFaturaOutroVendedor);
        Controle<QLineEdit>(dlg, "edtVendedor")->setText("8");
        QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
    }
    Controle<QLineEdit>(dlg, "edtVendedor")->setText("7");
    // setText does not move the focus, so the exit handler that fills in the name is called
    // directly.
    dlg.edtVendedorExit();
    EXPECT_EQ(Controle<QLineEdit>(dlg, "edtNomeVendedor")->text().toStdString(), "SETE");
    QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
    // Only 7 is recorded, so the refused 8 did not reach the hook.
    EXPECT_EQ(parceladas, std::vector<int>{7});
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(ParamFaturaComissoesTest, SupervisorChecksNumberAndSalesperson) {
    TfrmDlgParamRelFaturaComissoes dlg(TAmbienteRelatorio::Padrao(teste::ContextoDoTeste()), brevanto::LocalConfig());
    std::vector<int> parceladas;
    dlg.ImprimirFaturaParcelada = [&](int v) { parceladas.push_back(v); };
    // The cash branch is used only with a malformed number, so a call to this hook fails the test.
    dlg.ImprimirFaturaVista = [](const std::string&) { FAIL() << "não deveria imprimir"; };
    dlg.show();
    {
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectMessage(ui::MsgIcon::Error, "Fatura de comissões",
                              "Número da fatura inválido. Verifique e tente novamente");
        Controle<QLineEdit>(dlg, "edtNumero")->setText("007-2026");
        QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
    }
    Controle<QRadioButton>(dlg, "rbtParcelada")->setChecked(true);
    {
        ui::test::ScriptedDialogs dialogs;
        // The two messages are met in the order queued: first for the empty field, then for code
        // 99, which does not exist.
        dialogs.ExpectMessage(ui::MsgIcon::Error, "Fatura de comissões",
                              "O código do vendedor não foi informado. Verifique e tente novamente");
        dialogs.ExpectMessage(ui::MsgIcon::Error, "Fatura de comissões",
                              "O vendedor informado é inválido. Verifique e tente novamente");
        QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
        Controle<QLineEdit>(dlg, "edtVendedor")->setText("99");
        QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
    }
    Controle<QLineEdit>(dlg, "edtVendedor")->setText("8");
    // Code 8 is accepted here, although the dialog restricted to salesperson 7 refused it.
    QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
    EXPECT_EQ(parceladas, std::vector<int>{8});
}

// The invoice search: by number, salesperson code and name; closed and
// instalment invoices only when their boxes ask, both boxes remembered for the
// station; a restricted salesperson sees only their own invoices.
class PesquisaFaturaComissoesTest : public FaturaComissoesTest {
public:
    static void SetUpTestSuite() {
        FaturaComissoesTest::SetUpTestSuite();
        ExecutarFora("insert into vendedores (acodvendedor, anome) values (9, 'NOVE DA SILVA')");
        // Code 19 contains 9 and DEZENOVE ends in NOVE, so a search for code 9 or name NOVE would
        // show an extra invoice if it matched in the middle of a value.
        ExecutarFora("insert into vendedores (acodvendedor, anome) values (19, 'DEZENOVE')");
        // Salesperson 9 gets a closed cash, an open cash and an open instalment invoice, so
        // ticking either box adds one row to a search for 009.
        ExecutarFora(
            "insert into comissoes_fatura (id, numero, vendedor_id, status, dt_ini, dt_fin, valor) values (10, "
            "'009-202601/A', 9, 'F', '2026-01-01', '2026-01-31', 12.5)");
        ExecutarFora(
            "insert into comissoes_fatura (id, numero, vendedor_id, status, dt_ini, valor) values (11, "
            "'009-202602/A', 9, 'A', '2026-02-01', 7)");
        ExecutarFora(
            "insert into comissoes_fatura (id, numero, vendedor_id, status, valor) values (12, '009-000000/I', 9, "
            "'A', 3)");
        ExecutarFora(
            "insert into comissoes_fatura (id, numero, vendedor_id, status, dt_ini, valor) values (13, "
            "'019-202602/A', 19, 'A', '2026-02-01', 1)");
    }

protected:
    // The station settings in a file of the test's own.
    void SetUp() override {
        FaturaComissoesTest::SetUp();
        // The path is a global, so the old one is kept for TearDown. The settings are released
        // after the change so that the next LocalConfig call works on the new file.
        anterior_ = brevanto::ArquivoConfigLocal;
        brevanto::ArquivoConfigLocal = pasta_.filePath("bv_config.ini").toStdString();
        brevanto::LiberarLocalConfig();
    }
    void TearDown() override {
        // The settings tied to the temporary file are let go before the former path returns.
        brevanto::LiberarLocalConfig();
        brevanto::ArquivoConfigLocal = anterior_;
        FaturaComissoesTest::TearDown();
    }
    // Column 1 holds the invoice number. The vector keeps the grid's row order, which the
    // comparisons depend on.
    static V Numeros(TfrmDlgPesquisaFaturaComissoes& d) {
        V r;
        for (int i = 0; i < d.GridModel().rowCount(); ++i) r.push_back(d.GridModel().CellText(i, 1));
        return r;
    }
    // campo is the index in the field list: 0 number, 1 salesperson code, 2 name. The search uses
    // the boxes as they stand, so callers set them before.
    static void Buscar(TfrmDlgPesquisaFaturaComissoes& d, int campo, const std::string& texto) {
        d.cboCampo->setCurrentIndex(campo);
        d.edtWhat->SetText(texto);
        d.btnPesquisar->Click();
    }

private:
    // googletest makes a new fixture object for each test, so each one gets an empty folder and
    // starts with both boxes unticked. The folder is deleted with the object.
    QTemporaryDir pasta_;
    std::string anterior_;
};

TEST_F(PesquisaFaturaComissoesTest, FindsByEachFieldWithTheBoxesAndRemembersThem) {
    {
        // Lives in its own block, because the boxes are saved when the dialog goes and the second
        // dialog must open after that.
        TfrmDlgPesquisaFaturaComissoes d(brevanto::Connection->Database(), brevanto::LocalConfig());
        d.show();
        EXPECT_EQ(d.windowTitle().toStdString(), "Pesquisa de fatura comissões");
        EXPECT_EQ(d.cboCampo->currentIndex(), 2);
        EXPECT_FALSE(Controle<QCheckBox>(d, "chkExibirFechadas")->isChecked());
        EXPECT_FALSE(Controle<QCheckBox>(d, "chkExibirParcelamento")->isChecked());
        // Nothing before the first search.
        EXPECT_EQ(d.GridModel().rowCount(), 0);
        struct Caso {
            const char* nome;
            int campo;
            std::string texto;
            bool fechadas, parcelamento;
            V numeros;
        };
        // Results come sorted by number, so 009-000000/I leads when instalment invoices are shown.
        // Names match from their start: NOVE does not bring DEZENOVE's invoice. In 0%9-2026% the
        // percent sign takes in both 009 and 019, while 007 and 008 fail on the 9.
        const Caso casos[] = {
            {"by number, open cash invoices only", 0, "009", false, false, {"009-202602/A"}},
            {"with the closed ones", 0, "009", true, false, {"009-202601/A", "009-202602/A"}},
            {"with the instalment ones", 0, "009", true, true, {"009-000000/I", "009-202601/A", "009-202602/A"}},
            {"by salesperson code: that code only", 1, "9", false, false, {"009-202602/A"}},
            {"by name, the start of it", 2, "NOVE", false, false, {"009-202602/A"}},
            {"by name without case", 2, "nove da", false, false, {"009-202602/A"}},
            {"a quote in the text finds nothing and breaks nothing", 2, "NOVE'", false, false, {}},
            {"a wildcard typed stays a wildcard",
             0,
             "0%9-2026%",
             true,
             false,
             {"009-202601/A", "009-202602/A", "019-202602/A"}},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(c.nome);
            Controle<QCheckBox>(d, "chkExibirFechadas")->setChecked(c.fechadas);
            Controle<QCheckBox>(d, "chkExibirParcelamento")->setChecked(c.parcelamento);
            Buscar(d, c.campo, c.texto);
            EXPECT_EQ(Numeros(d), c.numeros);
        }
        // Columns as the search shows them.
        Buscar(d, 0, "009-202601");
        // The last case left the closed box ticked; without that this closed invoice would not be
        // found.
        ASSERT_EQ(d.GridModel().rowCount(), 1);
        // The id is padded to six digits and the salesperson code to three.
        EXPECT_EQ(d.GridModel().CellText(0, 0), "000010");
        EXPECT_EQ(d.GridModel().CellText(0, 2), "009");
        EXPECT_EQ(d.GridModel().CellText(0, 5), "01/01/2026");
        EXPECT_EQ(d.GridModel().CellText(0, 6), "31/01/2026");
        // Ticked after the last search, so what is saved is the state at closing.
        Controle<QCheckBox>(d, "chkExibirFechadas")->setChecked(true);
        Controle<QCheckBox>(d, "chkExibirParcelamento")->setChecked(true);
        d.close();
    }
    // Both boxes were written back when the dialog went.
    TfrmDlgPesquisaFaturaComissoes outra(brevanto::Connection->Database(), brevanto::LocalConfig());
    EXPECT_TRUE(Controle<QCheckBox>(outra, "chkExibirFechadas")->isChecked());
    EXPECT_TRUE(Controle<QCheckBox>(outra, "chkExibirParcelamento")->isChecked());
    Controle<QCheckBox>(outra, "chkExibirParcelamento")->setChecked(false);
}

TEST_F(PesquisaFaturaComissoesTest, RestrictedSalespersonSeesOnlyOwnInvoices) {
    TfrmDlgPesquisaFaturaComissoes d(brevanto::Connection->Database(), brevanto::LocalConfig());
    // Both boxes are ticked next, so that the restriction is the only thing left to hide the
    // invoices of the others.
    d.VendedorRestrito = 19;
    Controle<QCheckBox>(d, "chkExibirFechadas")->setChecked(true);
    Controle<QCheckBox>(d, "chkExibirParcelamento")->setChecked(true);
    d.show();
    Buscar(d, 0, "0");
    // The seeded numbers begin with 0, so without the restriction this search would list invoices
    // of other salespersons too.
    EXPECT_EQ(Numeros(d), V{"019-202602/A"});
    // Another salesperson's code or name does not reach theirs.
    Buscar(d, 1, "9");
    // An unrestricted search for code 9 finds 009-202602/A, so an empty grid shows that the
    // restriction is added to the typed filter and not replaced by it.
    EXPECT_EQ(Numeros(d), V{});
    Buscar(d, 2, "NOVE");
    EXPECT_EQ(Numeros(d), V{});
    d.close();
}

TEST_F(PesquisaFaturaComissoesTest, OkReturnsNumberAndIdOfTheChosenInvoice) {
    // Both dialogs are scripted up front and met in order: the first call to Pesquisar picks an
    // invoice and the second is cancelled.
    ui::test::ScriptedDialogs dialogs;
    dialogs
        .ExpectDialog("frmDlgPesquisaFaturaComissoes",
                      [](QDialog& dlg) {
                          auto& d = static_cast<TfrmDlgPesquisaFaturaComissoes&>(dlg);
                          dlg.show();
                          EXPECT_EQ(d.VendedorRestrito, 9);
                          Buscar(d, 0, "009-202602");
                          // No row is clicked: the search leaves a single invoice and OK takes it.
                          d.btnOk->Click();
                      })
        .ExpectDialog("frmDlgPesquisaFaturaComissoes", ui::mrCancel);
    std::shared_ptr<core::IBundle> r;
    ASSERT_TRUE(
        TfrmDlgPesquisaFaturaComissoes::Pesquisar(brevanto::Connection->Database(), brevanto::LocalConfig(), r, 9));
    // The result bundle has the keys numero and id, and id is the plain 11, not the padded text of
    // the grid.
    EXPECT_EQ(r->GetString("numero"), "009-202602/A");
    EXPECT_EQ(r->GetInteger("id"), 11);
    EXPECT_FALSE(
        TfrmDlgPesquisaFaturaComissoes::Pesquisar(brevanto::Connection->Database(), brevanto::LocalConfig(), r, 9));
}

}  // namespace
}  // namespace roderad
