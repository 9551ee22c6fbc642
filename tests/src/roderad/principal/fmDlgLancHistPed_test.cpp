/*
 * Checks the dialog that records a history note on an order. Preparar fills in type and number,
 * leaving the number box looks up the customer, and Ok writes a row to roderad_hist for the order
 * matching both type and number. The tests cover the success path, with the boxes emptied for the
 * next note, and the refusals, where the table must stay untouched. Rows are checked by the
 * order's id, since orders of different types can share a number.
 */
#include "roderad/principal/fmDlgLancHistPed.h"
#include "support/roderad/PedidosTelaTeste.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "forms/CustomEdit.h"
#include "forms/qvButton.h"
#include "ov_api/uExceptions.h"
#include "support/ui/Controle.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/dmImageLists.h"

namespace roderad {
namespace {

using ui::test::Controle;

class LancHistPedTest : public teste::PedidosTelaTest {
public:
    // Counts by the order's id, not its visible number, so a note that landed on another order
    // with the same number would not be counted here.
    static int Notas(int id) {
        return Contar(rtl::Format("select count(*) from roderad_hist where pedido_id = %d", id));
    }
};

// The index is the position in the type combo. A letter outside the list, or an empty one, gives
// no index instead of falling back to 0, which would mean 'P'.
TEST_F(LancHistPedTest, TypeListOffersFourDocumentTypes) {
    struct Caso {
        const char* letra;
        std::optional<int> indice;
    };
    const Caso casos[] = {{"P", 0}, {"V", 1}, {"O", 2}, {"T", 3}, {"S", std::nullopt}, {"", std::nullopt}};
    for (const Caso& c : casos) EXPECT_EQ(IndiceTipoHistorico(c.letra), c.indice) << c.letra;
}

TEST_F(LancHistPedTest, TwoNotesInARowEachOnTheChosenOrder) {
    ui::TImageLists::Criar();
    const int dav = CriarPedido({.numero = 5101, .status = "P"});
    // Same number 5101 as the order above, but another type, customer and status, so only the
    // chosen type can tell the two apart.
    const int dat = CriarPedido({.numero = 5101, .tipo = "T", .status = "A", .clienteId = 2});
    TfrmDlgLancHistPed dlg(brevanto::Connection->Database(), brevanto::Connection->Transaction());
    dlg.show();
    dlg.Preparar("V", 5101);
    EXPECT_EQ(Controle<QComboBox>(dlg, "cboTipoPedido")->currentText().toStdString(),
              "DAV (Documento Auxiliar de Venda)");
    EXPECT_EQ(Controle<forms::TqvEdit>(dlg, "edtNumPedido")->GetAsInteger(), 5101);
    EXPECT_EQ(Controle<QLineEdit>(dlg, "edtNomeCliente")->text().toStdString(), "")
        << "the name comes when the number box is left";
    dlg.edtNumPedidoExit();
    EXPECT_EQ(Controle<QLineEdit>(dlg, "edtNomeCliente")->text().toStdString(), "CLIENTE 1");
    Controle<QPlainTextEdit>(dlg, "memObservacoes")->setPlainText("Cliente pediu entrega à tarde");
    if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
        dlg.grab().save(capturas + "/TfrmDlgLancHistPed.png");

    // Holds one expected message for each of the two Ok clicks below, so it has to live until the
    // second note is saved.
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectMessage(ui::MsgIcon::Information, ui::ApplicationTitle(), "Histórico lançado com sucesso")
        .ExpectMessage(ui::MsgIcon::Information, ui::ApplicationTitle(), "Histórico lançado com sucesso");
    dlg.btnOk->Click();
    EXPECT_EQ(Controle<forms::TqvEdit>(dlg, "edtNumPedido")->GetAsInteger(), 0);
    EXPECT_TRUE(Controle<QPlainTextEdit>(dlg, "memObservacoes")->toPlainText().isEmpty());
    EXPECT_TRUE(Controle<QLineEdit>(dlg, "edtNomeCliente")->text().isEmpty());
    EXPECT_EQ(dlg.result(), 0) << "Ok leaves the dialog open for the next note";

    // The exit handler is not called this time: Ok has to find the order from type and number by
    // itself.
    dlg.Preparar("T", 5101);
    Controle<QPlainTextEdit>(dlg, "memObservacoes")->setPlainText("Transferência conferida");
    dlg.btnOk->Click();

    // Each note must sit on its own order. The history row also carries the order's status, 'P'
    // for the DAV and 'A' for the DAT, and the id of the logged-in test user.
    EXPECT_EQ(Texto(rtl::Format("select observacoes from roderad_hist where pedido_id = %d", dav)),
              "Cliente pediu entrega à tarde");
    EXPECT_EQ(Texto(rtl::Format("select status from roderad_hist where pedido_id = %d", dav)), "P");
    EXPECT_EQ(Contar(rtl::Format("select usuario_id from roderad_hist where pedido_id = %d", dav)),
              brevanto::teste::kUsuarioTeste);
    EXPECT_EQ(Texto(rtl::Format("select observacoes from roderad_hist where pedido_id = %d", dat)),
              "Transferência conferida");
    EXPECT_EQ(Texto(rtl::Format("select status from roderad_hist where pedido_id = %d", dat)), "A");
}

TEST_F(LancHistPedTest, AnUnknownNumberIsRefusedOnLeavingTheBox) {
    TfrmDlgLancHistPed dlg(brevanto::Connection->Database(), brevanto::Connection->Transaction());
    dlg.show();
    dlg.Preparar("V", 9999);
    try {
        dlg.edtNumPedidoExit();
        FAIL() << "no error";
    } catch (const core::ERecNotFoundError& e) {
        // The message pads the number with zeros to ten digits: 9999 becomes 0000009999.
        EXPECT_STREQ(e.what(), "Pedido não encontrado (0000009999)");
    }
    // The refusal sets the number back to 0, which is why a second exit passes without another
    // error.
    EXPECT_EQ(Controle<forms::TqvEdit>(dlg, "edtNumPedido")->GetAsInteger(), 0);
    dlg.edtNumPedidoExit();  // number 0: nothing to look up
    EXPECT_TRUE(Controle<QLineEdit>(dlg, "edtNomeCliente")->text().isEmpty());
}

TEST_F(LancHistPedTest, AFailedSaveKeepsWhatWasTypedAndWritesNothing) {
    // The number 5301 exists, but not as type 'P', so the save must fail rather than take the
    // order that merely shares the number.
    const int dav = CriarPedido({.numero = 5301, .status = "A"});
    TfrmDlgLancHistPed dlg(brevanto::Connection->Database(), brevanto::Connection->Transaction());
    dlg.show();
    dlg.Preparar("P", 5301);  // no pre-sale has that number
    Controle<QPlainTextEdit>(dlg, "memObservacoes")->setPlainText("nota");
    {
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectExceptionBox("Pedido/OS não encontrado");
        dlg.btnOk->Click();
    }
    // Unlike after a successful save, text and number stay in place, so the user can correct the
    // type and press Ok again.
    EXPECT_EQ(Controle<QPlainTextEdit>(dlg, "memObservacoes")->toPlainText().toStdString(), "nota");
    EXPECT_EQ(Controle<forms::TqvEdit>(dlg, "edtNumPedido")->GetAsInteger(), 5301);
    EXPECT_EQ(Notas(dav), 0);
}

TEST_F(LancHistPedTest, ATypeTheListDoesNotOfferNeverLandsOnAnotherType) {
    const int dav = CriarPedido({.numero = 5401, .status = "A"});
    TfrmDlgLancHistPed dlg(brevanto::Connection->Database(), brevanto::Connection->Transaction());
    dlg.show();
    // 'S' has no index in the list, so the combo is left with no selection (-1). Order 5401 does
    // exist, which makes the missing type the reason for the refusal.
    dlg.Preparar("S", 5401);
    EXPECT_EQ(Controle<QComboBox>(dlg, "cboTipoPedido")->currentIndex(), -1);
    Controle<QPlainTextEdit>(dlg, "memObservacoes")->setPlainText("nota");
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectExceptionBox("Escolha o tipo do pedido");
    dlg.btnOk->Click();
    EXPECT_EQ(Notas(dav), 0);
}

}  // namespace
}  // namespace roderad
