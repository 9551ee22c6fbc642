// The maintenance entries of the running program's main window, used as the
// administrator uses them.
#include "db/Firebird.h"

#include "ProgramaFixture.h"

#include <gtest/gtest.h>

#include <QProgressBar>

#include "forms/fmCorrigeReservasRoderadAberto.h"
#include "forms/qvButton.h"
#include "roderad/principal/fmMain.h"
#include "rtl/Format.h"
#include "support/ui/ScriptedDialogService.h"

namespace {

using ManutencaoProgramaTest = apptest::ProgramaTest;

// A finalised DAV whose item asks for far more than the stock: the repair
// cannot reserve it, goes on with the others and says which one failed.
TEST_F(ManutencaoProgramaTest, CorrigeReservadosReportsTheOrdersThatFailed) {
    // An aggregate without grouping returns one row even when no order matches, holding null, and
    // that is the case the check against 0 below is for.
    const std::int32_t id = Valor(
                                "select min(r.id) from roderad r where r.tipo = 'V' and r.status = 'P' and "
                                "coalesce(r.lfaturado, 'F') = 'F' and exists (select 1 from itemspedido i join "
                                "produtos p on p.acodproduto = i.produto_id where i.pedido_id = r.id and "
                                "p.tipoproduto = '1')")
                                .AsInteger();
    ASSERT_NE(id, 0) << "the demo has a finalised DAV with a product";
    // Written before Rodar starts the program, and on each type '1' item of the order, so that
    // none of them is left with a quantity the stock could cover.
    Gravar(
        "update itemspedido set qtde = 999999 where pedido_id = :id and produto_id in (select acodproduto from "
        "produtos where tipoproduto = '1')",
        {{"id", id}});
    // Padded to six digits, as the status text is searched for it: 42 becomes "000042", where a
    // bare "42" would also match inside "001420".
    const std::string numero =
        rtl::Format("%.6d", Valor("select numero from roderad where id = :id", {{"id", id}}).AsInteger());

    ui::test::ScriptedDialogs dialogos;
    // Both are filled in while the dialog is open and checked after Rodar has returned.
    std::string status;
    bool cheia = false;
    EXPECT_EQ(Rodar(
                  dialogos,
                  [&](roderad::TfrmMain& principal) {
                      // Scripted before Menu is called, because choosing the entry is what opens
                      // the dialog and runs this handler.
                      dialogos.ExpectDialog("frmCorrigeReservasRoderadAberto", [&](QDialog& d) {
                          auto& dlg = static_cast<forms::TfrmCorrigeReservasRoderadAberto&>(d);
                          dlg.show();
                          // Queued ahead of the click on btnOk, which runs the repair and raises
                          // the warning before the status is read.
                          dialogos.ExpectMessageContaining(ui::MsgIcon::Warning, "Aviso", "não puderam ser reservados");
                          QTest::mouseClick(dlg.btnOk, Qt::LeftButton);
                          status = dlg.Status();
                          // The test for more than 0 rules out a gauge with an empty range, where
                          // value and maximum are both 0.
                          cheia = dlg.Gauge1->value() == dlg.Gauge1->maximum() && dlg.Gauge1->value() > 0;
                          Capturar(dlg, "frmCorrigeReservasRoderadAberto");
                          QTest::mouseClick(dlg.btnCancela, Qt::LeftButton);
                      });
                      Menu(principal, roderad::TEntradaMenu::CorrigeReservados);
                  },
                  "0", "admin123"),
              0);
    EXPECT_TRUE(dialogos.Done());
    EXPECT_NE(status.find("Operação concluída com falhas"), std::string::npos) << status;
    EXPECT_NE(status.find(numero), std::string::npos) << status;
    EXPECT_TRUE(cheia) << "the gauge shows the repair went through";
    // Counts the reservations of the whole order, so even a partial one for the stock at hand
    // would fail here.
    EXPECT_EQ(Valor("select count(*) from estoq_reserv where pedido_id = :id", {{"id", id}}).AsInteger(), 0);
}

}  // namespace
