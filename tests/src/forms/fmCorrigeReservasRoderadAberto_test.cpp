// The reservation-repair dialog over the real stock strategies.
#include "forms/fmCorrigeReservasRoderadAberto.h"
#include "brevanto/dmProdutos.h"
#include "src/compartilhado/EstoqueTeste.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>

#include "forms/qvButton.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"

using namespace brevanto;
using namespace brevanto::teste;

namespace {

using CorrigeReservasDialogTest = EstoqueTest;

}  // namespace

// The five units already reserved belong to no order, while order 1 needs two. The repair gives
// the five back and then takes the two, so free stock goes from 20 to 20 + 5 - 2 = 23 and the
// reserved figure drops from 5 to 2.
TEST_F(CorrigeReservasDialogTest, OkRepairsAndTheDialogStaysOpen) {
    InserirProduto("A", "1", 10, "A");
    InserirEstoque("A", 1, 20, 5);  // 5 reserved by nothing any more
    InserirPedido(1, {{"A", 2}});
    TProdutos produtos(BancoPadrao(), TransacaoPadrao(), false, false, TBaseProdutos::TAposGravar::ReleLinha);
    forms::TfrmCorrigeReservasRoderadAberto dlg(produtos);
    EXPECT_EQ(dlg.windowTitle().toStdString(), "Corrige Reservas dos Roderad em Aberto");
    EXPECT_EQ(dlg.lblTitulo->text().toStdString(), "Corrige Reservados");
    EXPECT_EQ(dlg.btnCancela->text().toStdString(), "Fechar");
    EXPECT_EQ(dlg.Gauge1->value(), 0);
    ASSERT_TRUE(ui::test::ShowActive(dlg));
    // Checked only after the dialog is shown, because Qt reports a child of a hidden window as not
    // visible whatever its own setting.
    EXPECT_FALSE(dlg.btnAjuda->isVisible());

    // The second round must give the same figures. A repair that reserved on top of the first
    // would leave 4 reserved and 21 free.
    for (int vez = 0; vez < 2; ++vez) {  // every click starts again from the throw-away
        dlg.btnOk->Click();
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.Status(), "Operação concluída com êxito");
        EXPECT_EQ(dlg.Gauge1->value(), dlg.Gauge1->maximum()) << "the gauge ends full";
        // Needed beside the check above, which a gauge with value and maximum both at 0 would also
        // pass.
        EXPECT_GT(dlg.Gauge1->value(), 0);
        EXPECT_DOUBLE_EQ(Reserva(1, "A"), 2);
        EXPECT_DOUBLE_EQ(Setor("A", 1, "nestoqreserv"), 2);
        EXPECT_DOUBLE_EQ(Setor("A", 1), 23);
    }
    dlg.btnCancela->Click();
    EXPECT_FALSE(dlg.isVisible());
}

// With five units in stock, order 1 asks for nine and cannot be served, while order 2 asks for
// four and can. One failure out of two documents is what the message must count.
TEST_F(CorrigeReservasDialogTest, AFailingDocumentDoesNotStopTheRepair) {
    InserirProduto("B", "1", 10, "B");
    InserirEstoque("B", 1, 5);
    InserirPedido(1, {{"B", 9}});  // not enough stock
    InserirPedido(2, {{"B", 4}}, "R", "P");
    TProdutos produtos(BancoPadrao(), TransacaoPadrao(), false, false, TBaseProdutos::TAposGravar::ReleLinha);
    forms::TfrmCorrigeReservasRoderadAberto dlg(produtos);
    ASSERT_TRUE(ui::test::ShowActive(dlg));
    // The first pass failed its only document; the last one (type "R") went
    // well, and the outcome of the whole repair is what the clerk is told.
    const std::string falha =
        "Operação concluída com falhas: 1 de 2 documento(s) não puderam ser reservados (DAV 001001). Verifique o log "
        "do "
        "sistema";
    // The message has to be scripted before the click, since it comes up while the click is still
    // being handled.
    ui::test::ScriptedDialogs dialogos;
    dialogos.ExpectMessage(ui::MsgIcon::Warning, "Aviso", falha);
    dlg.btnOk->Click();
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(dlg.Status(), falha);
    // The failed order leaves no row at all, not even a partial reservation for the units that
    // were in stock.
    EXPECT_EQ(Contagem("select count(*) from estoq_reserv where pedido_id = 1"), 0);
    EXPECT_DOUBLE_EQ(Reserva(2, "B"), 4);
    // Runs the repair step for order 1 alone, through a query that yields the number first and the
    // id second. Nine units still exceed the stock, so nothing may be reserved this time either.
    dlg.ReprocessarReservas("select numero, id from pedidos where id = 1");
    EXPECT_EQ(Contagem("select count(*) from estoq_reserv where pedido_id = 1"), 0);
}
