// The quote-number dialog: OK with a stored quote's number gives it; a number
// that is no quote is refused and the dialog stays open.
#include "roderad/janela/fmDlgObterNumOrcamento.h"
#include "support/roderad/PedidosTelaTeste.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "support/ui/Controle.h"
#include "support/ui/ScriptedDialogService.h"

using ui::test::Controle;

namespace roderad {
namespace {

class DlgObterNumOrcamentoTest : public teste::PedidosTelaTest {};

TEST_F(DlgObterNumOrcamentoTest, OnlyAStoredQuoteIsAccepted) {
    CriarPedido({.numero = 7101, .tipo = "O", .status = "A", .reservar = false});
    CriarPedido({.numero = 7102, .tipo = "V", .status = "A", .reservar = false});
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgObterNumOrcamento", [](QDialog& d) {
        auto& dlg = static_cast<TfrmDlgObterNumOrcamento&>(d);
        Controle<QLineEdit>(dlg, "edtNumOrcamento")->setText("007102");
        ui::test::ScriptedDialogs interno;
        interno.ExpectExceptionBox("Erro: Orçamento não encontrado.");
        Controle<QPushButton>(dlg, "btnOk")->click();
        EXPECT_EQ(dlg.result(), 0) << "still open";
        Controle<QLineEdit>(dlg, "edtNumOrcamento")->setText("007101");
        Controle<QPushButton>(dlg, "btnOk")->click();
    });
    std::int32_t numero = 0;
    EXPECT_TRUE(TfrmDlgObterNumOrcamento::Executar(&brevanto::Connection->Database(), numero));
    EXPECT_EQ(numero, 7101);
}

}  // namespace
}  // namespace roderad
