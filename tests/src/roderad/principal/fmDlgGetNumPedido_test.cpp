/*
 * Checks the dialog that asks for an order's type and number: which types it offers for a given
 * bit mask, and what happens as a number is entered, confirmed and cleared. Each dialog is built
 * on the shared test connection and its controls are reached by object name. The second test
 * follows one dialog through a found order, a confirmation, a missing order and a reset, so its
 * steps depend on their order.
 */
#include "roderad/principal/fmDlgGetNumPedido.h"
#include "support/roderad/PedidosTelaTeste.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "forms/CustomEdit.h"
#include "forms/qvButton.h"
#include "ov_api/uExceptions.h"
#include "support/roderad/ContextoTeste.h"
#include "support/ui/Controle.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/dmImageLists.h"

namespace roderad {
namespace {

using ui::test::Controle;

class GetNumPedidoTest : public teste::PedidosTelaTest {};

TEST_F(GetNumPedidoTest, TheTypeListFollowsTheBitsInItsFixedOrder) {
    TfrmDlgGetNumPedido todos(nullptr, 255, brevanto::Connection->Database(), brevanto::Connection->Transaction(),
                              TAmbientePesquisaOrcamento::Padrao(teste::ContextoDoTeste()));
    std::vector<std::string> itens;
    for (int i = 0; i < Controle<QComboBox>(todos, "cboTipoPedido")->count(); ++i)
        itens.push_back(Controle<QComboBox>(todos, "cboTipoPedido")->itemText(i).toStdString());
    EXPECT_EQ(itens, (std::vector<std::string>{"PV (Pré-venda)", "DAV (Documento Auxiliar de Venda)",
                                               "DAV-ORC (Orçamento)", "Ordem de serviço (Service)",
                                               "Orçamento (Service)", "DAT (Documento Auxiliar de Transferência)"}));
    // 51 is 1 + 2 + 16 + 32, four bits, so four entries remain. DAT is sixth in the full list but
    // fourth here, yet index 3 still gives 'T': the letter has to come from the entry, not from a
    // fixed position.
    TfrmDlgGetNumPedido menu(nullptr, 51, brevanto::Connection->Database(), brevanto::Connection->Transaction(),
                             TAmbientePesquisaOrcamento::Padrao(teste::ContextoDoTeste()));
    EXPECT_EQ(Controle<QComboBox>(menu, "cboTipoPedido")->count(), 4);
    EXPECT_EQ(menu.TipoSelecionado(), 'P');
    Controle<QComboBox>(menu, "cboTipoPedido")->setCurrentIndex(3);
    EXPECT_EQ(menu.TipoSelecionado(), 'T');
}

TEST_F(GetNumPedidoTest, LeavingTheNumberShowsTheCustomerAndOkKeepsTheDialogOpen) {
    ui::TImageLists::Criar();
    CriarPedido({.numero = 6101, .status = "P", .clienteId = 2});
    TfrmDlgGetNumPedido dlg(nullptr, 51, brevanto::Connection->Database(), brevanto::Connection->Transaction(),
                            TAmbientePesquisaOrcamento::Padrao(teste::ContextoDoTeste()));
    dlg.show();
    Controle<QComboBox>(dlg, "cboTipoPedido")->setCurrentIndex(1);  // DAV
    Controle<forms::TqvEdit>(dlg, "edtPedido")->SetAsInteger(6101);
    // Calls the exit handler directly instead of moving the focus; this is the step that looks up
    // the order and fills in the customer name.
    dlg.edtPedidoExit();
    EXPECT_EQ(Controle<QLineEdit>(dlg, "edtNomeCliente")->text().toStdString(), "CLIENTE 2");
    if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
        dlg.grab().save(capturas + "/TfrmDlgGetNumPedido.png");

    std::vector<std::pair<char, int>> confirmados;
    // The callback reads type and number from the dialog it receives, so the pair shows what a
    // caller would see at the moment of Ok: 'V' from index 1, and 6101.
    dlg.SetOnConfirmar([&](TfrmDlgGetNumPedido& d) { confirmados.emplace_back(d.TipoSelecionado(), d.Numero()); });
    dlg.btnOk->Click();
    EXPECT_EQ(confirmados, (std::vector<std::pair<char, int>>{{'V', 6101}}));
    EXPECT_TRUE(dlg.isVisible());

    Controle<forms::TqvEdit>(dlg, "edtPedido")->SetAsInteger(6102);
    // No order 6102 was created, so leaving the box must throw; FAIL ends the test if it does not.
    try {
        dlg.edtPedidoExit();
        FAIL() << "no error";
    } catch (const core::ERecNotFoundError& e) {
        EXPECT_STREQ(e.what(), "Pedido/OS não cadastrado(a) (6102)");
    }
    dlg.Limpar();
    EXPECT_EQ(dlg.Numero(), 0);
    EXPECT_TRUE(Controle<QLineEdit>(dlg, "edtNomeCliente")->text().isEmpty());
}

}  // namespace
}  // namespace roderad
