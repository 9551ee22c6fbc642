// The product statistics dialog on the Firebird test database, under the
// offscreen platform with the scripted dialog service.
#include "forms/fmDlgEstatisticaProduto.h"
#include "../brevanto/ConexaoTeste.h"
#include "brevanto/qvIBQuery.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <set>

#include <nlohmann/json.hpp>

#include <memory>
#include "forms/qvButton.h"
#include "ov_api/uBackgroundTasks.h"
#include "rtl/DateTime.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/QtMainThread.h"
#include "ui/dmImageLists.h"

namespace {

using brevanto::teste::ConexaoTest;
using forms::TAmbienteEstatisticaProduto;
using forms::TfrmDlgEstatisticaProduto;

// The rows are inserted once and shared by the tests of the suite, which rely on exact counts such
// as a single sector in the stock grid. A test that adds rows for this product must take them out
// again, or the outcome would depend on the order in which tests run.
class EstatisticaProdutoTest : public ConexaoTest {
public:
    // A static function hides the one in the base class instead of overriding it, so the base
    // setup has to be called by name, and first, before the inserts use the database.
    static void SetUpTestSuite() {
        ConexaoTest::SetUpTestSuite();
        // The quantities are chosen so that a wrong sum shows. Order 900 has one item of 3 and one
        // of 5 with another status, so counting both would show 8 instead of 3. The sale of 4 is
        // dated one month back, which puts it in the last closed month.
        const char* sql[] = {
            "insert into TIPOS_NOTA (ID, ADESCRICAO, ATIPO) values (1, 'VENDA', '01')",
            "insert into PRODUTOS (ID, ACODPRODUTO, ACODEMPRESA, ADESCRICAO, AUNIDADE, NPRECOVENDA, NPRECOCUSTO, "
            "AOBS_COMPLEMENTAR) values (1, 'P1', '01', 'PARAFUSO', 'UN', 12.5, 7, 'ACO INOX')",
            "insert into SETORES_EMP (ID, NOME, ACODEMPRESA, TIPO) values (1, 'VENDAS', '01', '01')",
            "insert into PRODUTOS_ESTOQUE (ACODEMPRESA, ACODPRODUTO, SETOR_ID, NESTOQATUAL) values ('01', 'P1', 1, 8)",
            "insert into NOTAS (ID, TIPO, ASTATUS, ACODEMPRESA, TIPO_NOTA_ID, DVENDA, DOCUMENTO, ANOMECLIENTE) values "
            "(1, 'S', 'E', '01', 1, dateadd(month, -1, current_date), 'V1', 'FULANO')",
            "insert into NOTAS_ITEMS (NOTA_ID, ACODPRODUTO, ACODEMPRESA, NQTDE, NPRECO, ASTATUS) values "
            "(1, 'P1', '01', 4, 12.5, 'E')",
            "insert into RODERAD (ID, NUMERO, TIPO, STATUS, DATAEMISSAO) values (900, 1, 'V', 'P', current_date)",
            "insert into ITEMSPEDIDO (PEDIDO_ID, ITEM_ID, PRODUTO_ID, QTDE, STATUS, ACODEMPRESA) values "
            "(900, 1, 'P1', 3, 'E', '01')",
            "insert into ITEMSPEDIDO (PEDIDO_ID, ITEM_ID, PRODUTO_ID, QTDE, STATUS, ACODEMPRESA) values "
            "(900, 2, 'P1', 5, 'C', '01')",
        };
        for (const char* s : sql) ExecutarFora(s);
    }

    // The application object comes first because Qt cannot create pixmaps or widgets without it.
    // The hooks are made anew for each test.
    void SetUp() override {
        ui::test::EnsureApplication();
        ui::TImageLists::Criar();
        hooks = std::make_unique<ui::QtMainThreadHooks>();
    }
    // Dialogs that the test bodies hold as locals are already destroyed here, so the hooks outlast
    // them.
    void TearDown() override { hooks.reset(); }
    // Task handlers run from the Qt event loop.
    std::unique_ptr<ui::QtMainThreadHooks> hooks;

    // The rights are copied into the permission check because it is called long after this
    // function has returned. Both the connection and the factory for new ones hold a plain
    // pointer, so the global connection must outlive any dialog built from this environment.
    static TAmbienteEstatisticaProduto Ambiente(std::set<std::string> direitos) {
        TAmbienteEstatisticaProduto a;
        a.empresa = "01";
        a.temPermissao = [direitos](const std::string& chave) { return direitos.count(chave) > 0; };
        a.conexao = brevanto::Connection.get();
        a.novaConexao = [c = brevanto::Connection.get()] { return c->CriarNovaConexao(); };
        return a;
    }
    // With all these rights the dialog starts nine tasks and expects twelve loads. With none of
    // them it starts seven and expects ten.
    static std::set<std::string> Todos() {
        return {"PRODUTOS", "VER_HIST_CP_PRD", "VER_HIST_VD_PRD", "VER_HIST_PR_PRD", "VER_CONSUMO_PRD", "VER_CV_PRD"};
    }
    // Waiting this way keeps the event loop turning, which the task handlers need in order to run.
    // The test for more than zero expected loads matters because 0 >= 0 would otherwise count as
    // finished before anything had started. After 20 seconds it gives up and returns false.
    static bool EsperarCargas(TfrmDlgEstatisticaProduto& d) {
        return QTest::qWaitFor([&] { return d.Esperados() > 0 && d.Carregados() >= d.Esperados(); }, 20000);
    }
};

TEST_F(EstatisticaProdutoTest, OpensAtOnceAndEveryPanelFillsWhenItsTaskEnds) {
    ui::test::ScriptedDialogs dialogs;
    // The script is registered before Mostrar is called at the end of the test and works on the
    // dialog that Mostrar opens. An ASSERT that fails in here returns from the lambda only, not
    // from the test.
    dialogs.ExpectDialog("frmDlgEstatisticaProduto", [](QDialog& dlg) {
        auto& d = static_cast<TfrmDlgEstatisticaProduto&>(dlg);
        ASSERT_TRUE(EsperarCargas(d));
        EXPECT_EQ(d.TarefasIniciadas(), 9);
        // Loads and tasks are counted separately, and the wait above is on the twelve loads, not
        // on the nine tasks.
        EXPECT_EQ(d.Esperados(), 12);
        EXPECT_FALSE(d.Gauge1->isVisible());
        EXPECT_EQ(d.lblInfoLoad->text(), "");
        EXPECT_EQ(d.windowTitle(), "Estatísticas do Produto");
        EXPECT_EQ(d.pgcPrincipal->currentWidget(), d.tsComprasVendas);
        EXPECT_EQ(d.Campo("adescricao")->text(), "PARAFUSO");
        EXPECT_EQ(d.Campo("nprecocusto")->text(), "7,00");
        EXPECT_EQ(d.memCaracteristicas->toPlainText(), "ACO INOX");
        // The sales order counts its regular item, not the cancelled one.
        EXPECT_EQ(d.Caixa("ped_venda_qtde")->text(), "3 UN");
        EXPECT_EQ(d.Caixa("ped_venda_data")->text().toStdString(), rtl::DateToStr(rtl::Date()));
        EXPECT_EQ(d.Caixa("ped_compra_data")->text(), "");
        EXPECT_EQ(d.Caixa("ped_compra_qtde")->text(), "0 UN");
        // The database dated the sale with its own month arithmetic, and IncMonth has to arrive at
        // the same day.
        EXPECT_EQ(d.Caixa("nf_saida_data")->text().toStdString(), rtl::DateToStr(rtl::IncMonth(rtl::Date(), -1)));
        EXPECT_EQ(d.Caixa("nf_entrada_data")->text(), "");
        EXPECT_EQ(d.Caixa("mv_4")->text(), "4 UN");
        EXPECT_EQ(d.RotuloMes("mv_4")->text().toStdString(),
                  rtl::FormatDateTime("mmm/yy", rtl::IncMonth(rtl::Date(), -1)));
        EXPECT_EQ(d.grdHistVendas->rowCount(), 1);
        EXPECT_EQ(d.grdEstoqueSetor->rowCount(), 1);
        EXPECT_EQ(d.grdEstoqueSetor->item(0, 0)->text(), "VENDAS");
        // Must stop the script when the series is empty, since calling back() on an empty
        // container is undefined.
        ASSERT_FALSE(d.Serie("Vendas").empty());
        // Last month's sale is the newest month of the chart.
        EXPECT_DOUBLE_EQ(d.Serie("Vendas").back().second, 4);
        EXPECT_EQ(d.Serie("Media de Consumo (MM3)").size(), 13u);
        EXPECT_EQ(d.Caixa("mv_1")->styleSheet(), "background-color: white;");

        // "&Atualizar" twice: a new cycle each time, thirteen points still.
        for (int i = 0; i < 2; ++i) {
            d.btnAjuda->Click();
            ASSERT_TRUE(EsperarCargas(d));
        }
        // Sizes unchanged after three loads show that a refresh replaces the points. Appending
        // them would have given 26 after the first refresh and 39 after the second.
        EXPECT_EQ(d.Serie("Media de Consumo (MM3)").size(), 13u);
        EXPECT_EQ(d.Serie("Ano corrente").size(), 12u);
        // The key goes to the focused child when there is one, as a real key press would, so the
        // shortcut has to work from inside a field too. Without a focused widget it goes to the
        // dialog.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &d, Qt::Key_F5);
        EXPECT_EQ(d.pgcPrincipal->currentWidget(), d.tsEstoque);
        // Saves a picture of the dialog only when the variable names a folder, so an ordinary run
        // writes no file.
        if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
            d.grab().save(capturas + "/TfrmDlgEstatisticaProduto.png");
        d.done(ui::mrCancel);
    });
    TfrmDlgEstatisticaProduto::Mostrar(Ambiente(Todos()), "P1");
}

// The dialog is built and shown directly here, without Mostrar, so the test body keeps control and
// needs no script. The product code is set before show(), because showing the dialog is what
// starts the tasks.
TEST_F(EstatisticaProdutoTest, WithoutRightsPagesHideAndSevenTasksRun) {
    TfrmDlgEstatisticaProduto d(nullptr, Ambiente({}));
    d.SetCodigoProduto("P1");
    d.show();
    ASSERT_TRUE(EsperarCargas(d));
    EXPECT_EQ(d.TarefasIniciadas(), 7);
    EXPECT_EQ(d.Carregados(), 10);
    EXPECT_FALSE(d.Gauge1->isVisible());
    for (QWidget* p : {d.tsComprasVendas, d.tsHistPrecos, d.tsConsumo, d.tsUltimas}) {
        SCOPED_TRACE(p->objectName().toStdString() + d.pgcPrincipal->tabText(d.pgcPrincipal->indexOf(p)).toStdString());
        EXPECT_FALSE(d.pgcPrincipal->isTabVisible(d.pgcPrincipal->indexOf(p)));
    }
    // The product does have a cost of 7 in the database, so an empty field means the value was
    // withheld for lack of rights.
    EXPECT_EQ(d.Campo("nprecocusto")->text(), "");
    // A page hidden for lack of rights must not be reachable through its shortcut either.
    QTest::keyClick(&d, Qt::Key_F4);
    EXPECT_NE(d.pgcPrincipal->currentWidget(), d.tsConsumo);
    d.done(ui::mrCancel);
}

TEST_F(EstatisticaProdutoTest, ClosingOrDestroyingWhileTasksRunNeitherHangsNorCrashes) {
    {
        TfrmDlgEstatisticaProduto d(nullptr, Ambiente(Todos()));
        d.SetCodigoProduto("P1");
        d.show();  // starts the tasks
        // Closing proves something only if workers are still running at that moment, hence an
        // ASSERT on the thread count. Once done() has returned, no thread may be left.
        ASSERT_GT(d.Runner().ThreadCount(), 0u);
        d.done(ui::mrCancel);
        EXPECT_EQ(d.Runner().ThreadCount(), 0u);
        EXPECT_FALSE(d.isVisible());
    }
    {
        auto d = std::make_unique<TfrmDlgEstatisticaProduto>(nullptr, Ambiente(Todos()));
        d->SetCodigoProduto("P1");
        d->show();
        ASSERT_GT(d->Runner().ThreadCount(), 0u);
        d.reset();  // waits for the workers; their handlers leave the dialog alone
    }
    // Both dialogs are gone by now. Running the event loop a little longer gives any handler still
    // queued the chance to run, and it would crash here if it touched a destroyed dialog.
    QTest::qWait(50);
}

// The calculation is static and takes its data as JSON, so this test needs neither the fixture nor
// the database. Month keys count from 1 and the arrays from 0, so mes_3 lands at index 2, and
// months without a key stay at 0.
TEST(EstatisticaProdutoConsumo, MonthsAndTheThreeMonthMovingAverage) {
    const nlohmann::json payload = {{"2025", {{{"mes_3", 6.0}}, {{"mes_10", 3.0}}, {{"mes_12", 9.0}}}},
                                    {"2026", {{{"mes_1", 12.0}}}}};
    const auto c = TfrmDlgEstatisticaProduto::CalcularConsumo(payload, 2026);
    for (int m = 0; m < 12; ++m) {
        SCOPED_TRACE(m + 1);
        EXPECT_DOUBLE_EQ(c.anoPassado[m], m == 2 ? 6.0 : m == 9 ? 3.0 : m == 11 ? 9.0 : 0.0);
        EXPECT_DOUBLE_EQ(c.anoCorrente[m], m == 0 ? 12.0 : 0.0);
    }
    // Each point averages the three months before it, so the first ones reach back into last year.
    // January gives (3 + 0 + 9) / 3 = 4 and February (0 + 9 + 12) / 3 = 7. The thirteenth point
    // covers October to December of the current year, which are empty here.
    ASSERT_EQ(c.media.size(), 13u);
    EXPECT_DOUBLE_EQ(c.media[0], (3.0 + 0 + 9.0) / 3);   // January: October to December
    EXPECT_DOUBLE_EQ(c.media[1], (0 + 9.0 + 12.0) / 3);  // February
    EXPECT_DOUBLE_EQ(c.media[12], 0);
}

}  // namespace

namespace {

// The stock per sector ends with "TOTAL" and the sums of its three
// quantities; the stock awaiting arrival with the sum of its quantities.
TEST_F(EstatisticaProdutoTest, StockGridsEndWithTheirSumFooters) {
    ExecutarFora("insert into SETORES_EMP (ID, NOME, ACODEMPRESA, TIPO) values (2, 'DEPOSITO', '01', '02')");
    ExecutarFora(
        "insert into PRODUTOS_ESTOQUE (ACODEMPRESA, ACODPRODUTO, SETOR_ID, NESTOQATUAL, NESTOQRESERV, "
        "NESTOQBLOQ) values ('01', 'P1', 2, 4.5, 2, 1)");
    ExecutarFora("insert into FORNECEDOR (ACODFORNECEDOR, ARAZAOSOCIAL) values (70, 'ACME')");
    ExecutarFora(
        "insert into RODERAD (ID, NUMERO, TIPO, STATUS, ACODFORNECEDOR, DATAEMISSAO) values "
        "(950, 7, 'C', 'P', 70, current_date)");
    // The awaited quantity is QTDE times NUNID_TRANS. This item counts 2 x 6 = 12 and the next one
    // 3 x 1 = 3, which makes the 15 expected in the footer.
    ExecutarFora(
        "insert into ITEMSPEDIDO (PEDIDO_ID, ITEM_ID, PRODUTO_ID, QTDE, NUNID_TRANS, STATUS) values "
        "(950, 1, 'P1', 2, 6, 'E')");
    ExecutarFora(
        "insert into ITEMSPEDIDO (PEDIDO_ID, ITEM_ID, PRODUTO_ID, QTDE, NUNID_TRANS, STATUS) values "
        "(950, 2, 'P1', 3, 1, 'E')");
    // The deletes sit in a destructor so that they also run when an ASSERT leaves the test early.
    // The dialog is declared later and is therefore destroyed first, before its rows disappear.
    struct Limpar {
        ~Limpar() {
            ExecutarFora("delete from ITEMSPEDIDO where PEDIDO_ID = 950");
            ExecutarFora("delete from RODERAD where ID = 950");
            ExecutarFora("delete from PRODUTOS_ESTOQUE where SETOR_ID = 2");
            ExecutarFora("delete from SETORES_EMP where ID = 2");
        }
    } limpar;
    TfrmDlgEstatisticaProduto d(nullptr, Ambiente(Todos()));
    d.SetCodigoProduto("P1");
    d.show();
    ASSERT_TRUE(EsperarCargas(d));
    // Two rows for two sectors: the total is not a row of this grid but sits in a separate table
    // of one row, whose columns must match the grid's for the sums to line up.
    ASSERT_EQ(d.grdEstoqueSetor->rowCount(), 2);
    QTableWidget& setor = *d.grdEstoqueSetorRodape;
    ASSERT_EQ(setor.rowCount(), 1);
    ASSERT_EQ(setor.columnCount(), d.grdEstoqueSetor->columnCount());
    // A cell that was never filled has no item, and item() then returns null, so it is read as
    // empty text.
    auto texto = [](QTableWidget& g, int c) {
        return g.item(0, c) ? g.item(0, c)->text().toStdString() : std::string();
    };
    EXPECT_EQ(texto(setor, 0), "TOTAL");
    // The 8 units of the shared sector plus the 4.5 added here. Reserved and blocked stock come
    // from the new sector alone.
    EXPECT_EQ(texto(setor, 1), "12,5");
    EXPECT_EQ(texto(setor, 2), "2");
    EXPECT_EQ(texto(setor, 3), "1");
    ASSERT_EQ(d.grdAguardandoChegada->rowCount(), 1);
    QTableWidget& chegada = *d.grdAguardandoChegadaRodape;
    EXPECT_EQ(texto(chegada, 4), "15");
    EXPECT_EQ(texto(chegada, 0), "");
    // The footer's columns follow the grid's widths.
    d.grdEstoqueSetor->setColumnWidth(1, 137);
    EXPECT_EQ(setor.columnWidth(1), 137);
    d.done(ui::mrCancel);
}

}  // namespace
