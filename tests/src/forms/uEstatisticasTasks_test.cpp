// The product statistics queries on the Firebird test database.
#include "forms/uEstatisticasTasks.h"
#include "brevanto/uObjetosGlobais.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../brevanto/ConexaoTeste.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"

namespace {

using brevanto::teste::ConexaoTest;
using nlohmann::json;
using namespace forms;

// Invoices are dated relative to the server's current date, months back.
std::string MesesAtras(int meses, int dias = 0) {
    // Returns SQL text that the server evaluates, not a date. The months are taken off first and
    // then the days: MesesAtras(4) gives dateadd(day, 0, dateadd(month, -4, current_date)).
    return rtl::Format("dateadd(day, %d, dateadd(month, -%d, current_date))", -dias, meses);
}

// Loads one set of rows for the whole suite, and the tests then run one task each or compare
// several on it. Product P1 carries the history and P2 starts with none, so P2 serves for the
// empty cases. The expected numbers come from the sum of all rows, so a new row for P1 can change
// several tests at once.
class EstatisticasTasksTest : public ConexaoTest {
public:
    static void SetUpTestSuite() {
        // This method hides the one of the base class, and the test framework calls only this one,
        // so the base set-up has to be called here.
        ConexaoTest::SetUpTestSuite();
        // The ids 1 for sales and 2 for purchases are the ones passed to Nota as tipoNota.
        ExecutarFora("insert into TIPOS_NOTA (ID, ADESCRICAO, ATIPO) values (1, 'VENDA', '01')");
        ExecutarFora("insert into TIPOS_NOTA (ID, ADESCRICAO, ATIPO) values (2, 'COMPRA', '02')");
        // Nota writes supplier 10 on each invoice, and the purchase history reads the name ACME
        // through it.
        ExecutarFora("insert into FORNECEDOR (ACODFORNECEDOR, ARAZAOSOCIAL) values (10, 'ACME')");
        ExecutarFora(
            "insert into PRODUTOS (ID, ACODPRODUTO, ACODEMPRESA, ADESCRICAO) values (1, 'P1', '01', 'PARAFUSO')");
        ExecutarFora("insert into PRODUTOS (ID, ACODPRODUTO, ACODEMPRESA, ADESCRICAO) values (2, 'P2', '01', 'PORCA')");
        // Fourteen purchases of P1, one a day going back, written in an order
        // that does not follow their dates; the newest has quantity zero.
        const int dias[] = {7, 2, 13, 0, 5, 11, 1, 9, 3, 12, 6, 4, 10, 8};
        int id = 100;
        for (int d : dias) {
            // The document number repeats the days back: NF0 is today's and NF13 the oldest.
            // Sorted newest first, row i must therefore be NFi.
            Nota(id, "E", "dentsaid", 2, "dateadd(day, -" + std::to_string(d) + ", current_date)",
                 "NF" + std::to_string(d));
            // The quantity equals the days back, so the fourteen purchases add up to 0 + 1 + ... +
            // 13 = 91.
            Item(id, "P1", d == 0 ? 0 : d, 10, "E");
            ++id;
        }
        // A cancelled purchase item does not count.
        Nota(200, "E", "dentsaid", 2, "current_date", "NFX");
        // Its invoice is regular and dated today, so only the item's status keeps it out. If it
        // counted, it would add a row to the history and 99 to the purchase total.
        Item(200, "P1", 99, 1, "C");
        // Sales of P1: last month 2, four months back 6, this month 100 (left
        // out of the average); a sale of another company does not count.
        Nota(300, "S", "dvenda", 1, MesesAtras(1), "V1");
        // The sales quantities 2, 6, 100 and 50 are far apart, so a wrong total shows which sale
        // was taken or missed.
        Item(300, "P1", 2, 5, "E");
        Nota(301, "S", "dvenda", 1, MesesAtras(4), "V4");
        Item(301, "P1", 6, 5, "E");
        Nota(302, "S", "dvenda", 1, "current_date", "V0");
        Item(302, "P1", 100, 5, "E");
        // Written out in full because Nota and Item put company 01 in every row.
        ExecutarFora(
            "insert into NOTAS (ID, TIPO, ASTATUS, ACODEMPRESA, TIPO_NOTA_ID, DVENDA, DOCUMENTO) values "
            "(303, 'S', 'E', '02', 1, " +
            MesesAtras(1) + ", 'OUTRA')");
        ExecutarFora(
            "insert into NOTAS_ITEMS (NOTA_ID, ACODPRODUTO, ACODEMPRESA, NQTDE, NPRECO, ASTATUS) values "
            "(303, 'P1', '02', 50, 5, 'E')");

        // Sales orders of P1: the latest holds a regular and a cancelled item.
        ExecutarFora(
            "insert into RODERAD (ID, NUMERO, TIPO, STATUS, DATAEMISSAO) values (900, 1, 'V', 'B', "
            "dateadd(day, -10, current_date))");
        ExecutarFora(
            "insert into RODERAD (ID, NUMERO, TIPO, STATUS, DATAEMISSAO) values (901, 2, 'V', 'P', "
            "dateadd(day, -1, current_date))");
        // The older order holds 7, so the expected 3 shows that neither this order nor the
        // cancelled 5 of the latest one was added in.
        Pedido(900, 1, 7, "E");
        Pedido(901, 1, 3, "E");
        Pedido(901, 2, 5, "C");

        // Stock movements of P1: an inventory, then exits in March and
        // October of last year; an exit before the inventory does not count.
        ExecutarFora(
            "insert into MOVESTOQ (ICONTADOR, DIMPLANTACAO, ACODEMPRESA, ACODPRODUTO, NQTDEMOV, ATIPOMOV) "
            "values (1, " +
            AnoPassado(2, 1) + ", '01', 'P1', -40, 'S')");
        // The inventory of 20 February is the starting point for the exits: the 40 units that left
        // on the 1st fall before it.
        ExecutarFora(
            "insert into MOVESTOQ (ICONTADOR, DIMPLANTACAO, ACODEMPRESA, ACODPRODUTO, NQTDEMOV, ATIPOMOV) "
            "values (2, " +
            AnoPassado(2, 20) + ", '01', 'P1', 100, 'I')");
        // Exits are stored as negative quantities. This one and the next fall in the same month
        // and must be added up: 4 + 1 = 5.
        ExecutarFora(
            "insert into MOVESTOQ (ICONTADOR, DIMPLANTACAO, ACODEMPRESA, ACODPRODUTO, NQTDEMOV, ATIPOMOV) "
            "values (3, " +
            AnoPassado(3, 5) + ", '01', 'P1', -4, 'S')");
        ExecutarFora(
            "insert into MOVESTOQ (ICONTADOR, DIMPLANTACAO, ACODEMPRESA, ACODPRODUTO, NQTDEMOV, ATIPOMOV) "
            "values (4, " +
            AnoPassado(3, 25) + ", '01', 'P1', -1, 'S')");
        // A quantity with a fraction, to see that the monthly total is not rounded.
        ExecutarFora(
            "insert into MOVESTOQ (ICONTADOR, DIMPLANTACAO, ACODEMPRESA, ACODPRODUTO, NQTDEMOV, ATIPOMOV) "
            "values (5, " +
            AnoPassado(10, 2) + ", '01', 'P1', -2.5, 'S')");

        // The older price goes in first, so the order of insertion is the reverse of the order
        // expected from the task.
        ExecutarFora(
            "insert into PRODUTOS_HIST_PRECOS (PRODUTO_ID, DATA, NPRECOVENDA, NPRECOCOMPRA) values "
            "(1, dateadd(day, -30, current_timestamp), 10, 6)");
        ExecutarFora(
            "insert into PRODUTOS_HIST_PRECOS (PRODUTO_ID, DATA, NPRECOVENDA, NPRECOCOMPRA) values "
            "(1, dateadd(day, -2, current_timestamp), 12, 7)");
    }

    // Gives a fixed day and month of the previous year as an SQL timestamp. With last year's dates
    // the movements lie in the past on whatever day the suite runs, and the current year stays
    // without exits.
    static std::string AnoPassado(int mes, int dia) {
        return rtl::Format("cast('%.4d-%.2d-%.2d 10:00' as timestamp)", rtl::YearOf(rtl::Date()) - 1, mes, dia);
    }
    // Adds an invoice of company 01 with status E. The parameter coluna names the date column to
    // fill, dentsaid for purchases or dvenda for sales, and data goes in unquoted because it is an
    // SQL expression.
    static void Nota(int id, const std::string& tipo, const std::string& coluna, int tipoNota, const std::string& data,
                     const std::string& doc) {
        ExecutarFora(
            "insert into NOTAS (ID, TIPO, ASTATUS, ACODEMPRESA, TIPO_NOTA_ID, ACODFORNECEDOR, ANOMECLIENTE, "
            "DOCUMENTO, " +
            coluna + ") values (" + std::to_string(id) + ", '" + tipo + "', 'E', '01', " + std::to_string(tipoNota) +
            ", 10, 'FULANO', '" + doc + "', " + data + ")");
    }
    // Quantity and price are cut to whole numbers before they are formatted, so 2.5 would be
    // stored as 2. Every line gets an IPI value of 2 and freight of 1, on which the unit cost
    // check relies.
    static void Item(int nota, const std::string& produto, double qtde, double preco, const std::string& status) {
        ExecutarFora(
            rtl::Format("insert into NOTAS_ITEMS (NOTA_ID, ACODPRODUTO, ACODEMPRESA, NQTDE, NPRECO, "
                        "NVALORIPI, VR_FRETE, ASTATUS) values (%d, '%s', '01', %d, %d, 2, 1, '%s')",
                        nota, produto, static_cast<int>(qtde), static_cast<int>(preco), status));
    }
    // PRODUTO_ID holds the product's text code in this table, whereas the price history stores the
    // numeric id under the same column name.
    static void Pedido(int pedido, int item, int qtde, const std::string& status) {
        ExecutarFora(
            rtl::Format("insert into ITEMSPEDIDO (PEDIDO_ID, ITEM_ID, PRODUTO_ID, QTDE, STATUS, ACODEMPRESA) "
                        "values (%d, %d, 'P1', %d, '%s', '01')",
                        pedido, item, qtde, status));
    }

    // Runs one task for company 01 and returns its result by value, so the JSON outlives the task.
    // Execute is called directly here, without the runner that the last test uses.
    template <class T>
    static json Rodar(const std::string& produto = "P1") {
        // The task receives a function that makes a connection, not the shared connection itself.
        T tarefa([] { return brevanto::Connection->CriarNovaConexao(); }, "01", produto);
        tarefa.Execute();
        return *tarefa.GetJson();
    }
};

TEST_F(EstatisticasTasksTest, PurchaseHistoryIsTheLatestTwelveByDateAndSurvivesZeroQuantity) {
    const json linhas = Rodar<TCarregarHistComprasTask>();
    // Stops the test on a wrong size, since the checks below index the rows. Fourteen purchases
    // exist, so NF12 and NF13 must be cut off.
    ASSERT_EQ(linhas.size(), 12u) << linhas.dump();
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(linhas[i]["documento"], "NF" + std::to_string(i));
        EXPECT_EQ(linhas[i]["arazaosocial"], "ACME");
    }
    EXPECT_EQ(linhas[0]["nqtde"], 0.0);
    // With quantity zero there is no unit to spread IPI and freight over, so the value is null and
    // the row is still listed.
    EXPECT_TRUE(linhas[0]["vr_unit_ipi_frt"].is_null());
    // 3 units at 10, IPI 2 and freight 1 for the line: 10 + 3/3.
    EXPECT_DOUBLE_EQ(linhas[3]["vr_unit_ipi_frt"].get<double>(), 11.0);
    EXPECT_DOUBLE_EQ(linhas[3]["npreco"].get<double>(), 10.0);
    // The row was dated by the server and the expected text comes from this machine, so both must
    // be on the same day.
    EXPECT_EQ(linhas[0]["dentsaid"], rtl::DateToStr(rtl::Date()));
}

TEST_F(EstatisticasTasksTest, SalesHistoryOfTheCompanyNewestFirst) {
    const json linhas = Rodar<TCarregarHistVendasTask>();
    // The invoice of company 02 would be a fourth row.
    ASSERT_EQ(linhas.size(), 3u) << linhas.dump();
    EXPECT_EQ(linhas[0]["documento"], "V0");
    EXPECT_EQ(linhas[1]["documento"], "V1");
    EXPECT_EQ(linhas[2]["documento"], "V4");
    EXPECT_EQ(linhas[0]["anome"], "FULANO");
    EXPECT_TRUE(Rodar<TCarregarHistVendasTask>("P2").empty());
}

TEST_F(EstatisticasTasksTest, LastOrdersCountItemsThatAreNotCancelled) {
    const json venda = Rodar<TCarregarDadosUltPedVendaTask>();
    // Order 901, issued yesterday, is the latest. Its total comes as text and counts the regular 3
    // only.
    EXPECT_EQ(venda["dataemissao"], rtl::DateToStr(rtl::IncDay(rtl::Date(), -1)));
    EXPECT_EQ(venda["sum_qtde"], "3");
    const json compra = Rodar<TCarregarDadosUltPedCompraTask>();
    // Only orders of type V were inserted, so there is no purchase order. Both fields are still
    // present, with a blank date and a zero total.
    EXPECT_EQ(compra, (json{{"dataemissao", ""}, {"sum_qtde", "0"}}));
}

TEST_F(EstatisticasTasksTest, AveragesLeaveOutTheCurrentMonthOfSalesButNotOfPurchases) {
    const json vendas = Rodar<TCarregarMediaVendasTask>();
    // Of the four months, m_04 is last month and m_01 the oldest.
    EXPECT_DOUBLE_EQ(vendas["m_04"].get<double>(), 2);
    EXPECT_DOUBLE_EQ(vendas["m_01"].get<double>(), 6);
    EXPECT_DOUBLE_EQ(vendas["m_02"].get<double>(), 0);
    // Months without sales count in the divisor: (6 + 0 + 0 + 2) / 4 = 2. Dividing by the two
    // months that had sales would give 4.
    EXPECT_DOUBLE_EQ(vendas["media"].get<double>(), 2);
    const json compras = Rodar<TCarregarMediaComprasTask>();
    double total = 0;
    // The fourteen days may straddle the turn of a month, so the split between months depends on
    // the day of the run and only their sum is fixed.
    for (const char* m : {"m_01", "m_02", "m_03", "m_04"}) total += compras[m].get<double>();
    // Purchases of the last fortnight: 1 + 2 + ... + 13, partly last month.
    EXPECT_DOUBLE_EQ(total, 91);
    EXPECT_DOUBLE_EQ(compras["media"].get<double>(), 91.0 / 4);
    const json nada = Rodar<TCarregarMediaComprasTask>("P2");
    // A product without purchases averages zero, not null.
    EXPECT_DOUBLE_EQ(nada["media"].get<double>(), 0);
}

TEST_F(EstatisticasTasksTest, TwelveMonthsOfPurchasesAgainstSalesOldestFirst) {
    const json meses = Rodar<TCarregarGraficoComprasVendasTask>();
    // Sales alone fall in three different months: four months back, last month and this one.
    ASSERT_GE(meses.size(), 3u) << meses.dump();
    const rtl::TDateTime hoje = rtl::Date();
    const json& ultimo = meses.back();
    EXPECT_EQ(ultimo["mes_ano"], rtl::FormatDateTime("mmm", hoje) + "/" + rtl::FormatDateTime("yyyy", hoje));
    // The current month is part of this chart, although the sales average leaves it out.
    EXPECT_DOUBLE_EQ(ultimo["qtde_vendas"].get<double>(), 100);
    // Twelve months are covered, yet the first entry lies four months back: months before the
    // first movement are not listed.
    EXPECT_EQ(meses.front()["mes_ano"], rtl::FormatDateTime("mmm", rtl::IncMonth(hoje, -4)) + "/" +
                                            rtl::FormatDateTime("yyyy", rtl::IncMonth(hoje, -4)));
    EXPECT_DOUBLE_EQ(meses.front()["qtde_vendas"].get<double>(), 6);
    EXPECT_DOUBLE_EQ(meses.front()["qtde_compras"].get<double>(), 0);
}

TEST_F(EstatisticasTasksTest, StockExitsByMonthAfterTheLastInventory) {
    const int ano = rtl::YearOf(rtl::Date());
    const json j = Rodar<TCarregarGraficoMovEstoqueTask>();
    // Each year holds a list of objects with one month each, and exits appear as positive numbers.
    // March is 4 + 1 and October 2.5, while February is absent because its exit came before the
    // inventory.
    EXPECT_EQ(j[std::to_string(ano - 1)], (json::array({{{"mes_3", 5.0}}, {{"mes_10", 2.5}}}))) << j.dump();
    // The current year is present with an empty list even though nothing left the stock.
    EXPECT_EQ(j[std::to_string(ano)], json::array());
    // Without any inventory, counting starts at the first movement.
    ExecutarFora(
        "insert into MOVESTOQ (ICONTADOR, DIMPLANTACAO, ACODEMPRESA, ACODPRODUTO, NQTDEMOV, ATIPOMOV) "
        "values (50, " +
        AnoPassado(2, 1) + ", '01', 'P2', -3, 'S')");
    EXPECT_EQ(Rodar<TCarregarGraficoMovEstoqueTask>("P2")[std::to_string(ano - 1)], (json::array({{{"mes_2", 3.0}}})));
}

TEST_F(EstatisticasTasksTest, PriceHistoryNewestFirst) {
    const json j = Rodar<TCarregarGraficoHistPrecosTask>();
    ASSERT_EQ(j.size(), 2u);
    // The newer price, two days old, comes first although it was inserted last.
    EXPECT_EQ(j[0]["data"], rtl::DateToStr(rtl::IncDay(rtl::Date(), -2)));
    EXPECT_DOUBLE_EQ(j[0]["nprecovenda"].get<double>(), 12);
    EXPECT_DOUBLE_EQ(j[1]["nprecocompra"].get<double>(), 6);
}

TEST_F(EstatisticasTasksTest, ATaskWithoutDatabaseFailsAndRunsNoSuccessHandler) {
    // Takes the process-wide connection away for the length of this test. The other tests need it,
    // so it has to be put back below.
    auto conexao = std::move(brevanto::Connection);
    // The program's maker: work connections of the process-wide one, which is gone.
    TCarregarHistComprasTask tarefa(brevanto::CriarConexaoDeTrabalho, "01", "P1");
    bool sucesso = false, erro = false;
    tarefa.SetOnSuccess([&](core::TCustomTask&) { sucesso = true; });
    tarefa.SetOnError([&](core::TCustomTask&, const std::exception&) { erro = true; });
    {
        core::TBackgroundTaskRunner runner;
        runner.Run(&tarefa, false);
        // Waits for the task to finish before the flags are read. The inner block also ends the
        // runner before the connection returns, so the task cannot run with a restored connection.
        runner.WaitAll();
    }
    brevanto::Connection = std::move(conexao);
    EXPECT_EQ(tarefa.GetState(), core::TaskState::Failed);
    EXPECT_TRUE(erro);
    EXPECT_FALSE(sucesso);
}

}  // namespace
