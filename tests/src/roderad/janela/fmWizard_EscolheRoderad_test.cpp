// The merge wizard: the customer's waiting orders found and all chosen, one left
// out, the price choice, and an empty search sending the user back.
#include "roderad/janela/fmWizard_EscolheRoderad.h"
#include "support/roderad/PedidosTelaTeste.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>

#include "forms/frPeriodo.h"
#include "support/ui/Controle.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/dmImageLists.h"

using ui::test::Controle;

namespace roderad {
namespace {

using brevanto::teste::TPedidoTeste;

// Both tests drive the real wizard window against the fixture's database: orders go in through
// CriarPedido, controls are looked up by object name, and ProximaPagina moves the pages on. The
// search reads the period fields on arriving at page index 2, so the dates have to be set before
// the second call.
class WizardMesclagemTest : public teste::PedidosTelaTest {
public:
    int Pedido(const std::string& status, int cliente) {
        TPedidoTeste p;
        p.status = status;
        p.clienteId = cliente;
        p.reservar = false;
        return CriarPedido(p);
    }
};

TEST_F(WizardMesclagemTest, FindsChoosesAndKeepsThePriceChoice) {
    ui::TImageLists::Criar();
    // Separate declarators are evaluated left to right, so a is inserted before b; the checks on
    // Encontrados()[0] and Selecionados()[0] rely on that order. The third order has the same
    // customer and differs only in status, so a result of 2 shows that "A" is filtered out.
    const int a = Pedido("U", 2), b = Pedido("U", 2);
    Pedido("A", 2);
    TfrmWizard_EscolheRoderad w(2, "COMÉRCIO AÇÃO LTDA", brevanto::Connection->Database(),
                                brevanto::Connection->Transaction());
    w.show();
    EXPECT_FALSE(Controle<QLineEdit>(w, "edtCodigoCliente")->isEnabled());
    Controle<forms::TfmePeriodo>(w, "fmePeriodo")->SetInicio(rtl::Variant::FromDate(rtl::EncodeDate(2024, 3, 1)));
    Controle<forms::TfmePeriodo>(w, "fmePeriodo")->SetFim(rtl::Variant::FromDate(rtl::EncodeDate(2024, 3, 5)));
    w.ProximaPagina();
    w.ProximaPagina();  // the search runs on arriving
    ASSERT_EQ(w.PageControl1->currentIndex(), 2);
    ASSERT_EQ(w.Encontrados().size(), 2u);
    EXPECT_EQ(w.Encontrados()[0].id, a);
    EXPECT_EQ(Controle<QTableWidget>(w, "dbgRoderad")->selectionModel()->selectedRows().size(), 2)
        << "every order chosen at first";
    // Rows widens the single index (0, 0) to its whole row. Without it one cell would be
    // deselected, not the row. Row 0 holds a, so only b goes on to the next page.
    Controle<QTableWidget>(w, "dbgRoderad")
        ->selectionModel()
        ->select(Controle<QTableWidget>(w, "dbgRoderad")->model()->index(0, 0),
                 QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    w.ProximaPagina();
    ASSERT_EQ(w.PageControl1->currentIndex(), 3);
    ASSERT_EQ(w.Selecionados().size(), 1u);
    EXPECT_EQ(w.Selecionados()[0].id, b);
    EXPECT_EQ(w.TipoPreco(), TTipoPrecoMesclagem::Media);
    // The argument is the button's id in the group, not a position on screen; id 2 has to stay
    // paired with Maior.
    Controle<QButtonGroup>(w, "rgpTipoPreco")->button(2)->setChecked(true);
    EXPECT_EQ(w.TipoPreco(), TTipoPrecoMesclagem::Maior);
    // The picture is written only when the variable is set, and a failed save does not fail the
    // test.
    if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
        w.grab().save(capturas + "/TfrmWizard_EscolheRoderad.png");
}

TEST_F(WizardMesclagemTest, AnEmptySearchSendsTheUserBack) {
    ui::TImageLists::Criar();
    TfrmWizard_EscolheRoderad w(1, "JOÃO DA SILVA", brevanto::Connection->Database(),
                                brevanto::Connection->Transaction());
    w.show();
    Controle<forms::TfmePeriodo>(w, "fmePeriodo")->SetInicio(rtl::Variant::FromDate(rtl::EncodeDate(2023, 1, 1)));
    Controle<forms::TfmePeriodo>(w, "fmePeriodo")->SetFim(rtl::Variant::FromDate(rtl::EncodeDate(2023, 1, 2)));
    w.ProximaPagina();
    w.ProximaPagina();
    // Scripted only now because arriving at the empty result page raises no warning; it comes on
    // trying to leave, and the page index stays at 2.
    ui::test::ScriptedDialogs dialogos;
    dialogos.ExpectWarning("As informações não resultou em nenhum pedido!");
    w.ProximaPagina();
    EXPECT_EQ(w.PageControl1->currentIndex(), 2);
}

}  // namespace
}  // namespace roderad
