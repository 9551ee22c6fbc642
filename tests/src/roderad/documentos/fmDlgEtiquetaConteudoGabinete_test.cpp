/*
 * Drives the label dialog as a user would: controls are found by name, filled in, then clicked or
 * sent events. The orders it looks up are rows inserted once for the whole suite, while the local
 * configuration and the preview are process-wide settings that the fixture installs before each
 * test and releases afterwards. Printing ends in a counting preview, so a test can tell how many
 * sheets were asked for and what the first label said. Message boxes and modal dialogs are
 * scripted, and a script has to be queued before the action that opens the box.
 */
#include "roderad/documentos/fmDlgEtiquetaConteudoGabinete.h"
#include "src/brevanto/PessoasTeste.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <fstream>

#include "brevanto/uLocalConfig.h"
#include "forms/qvButton.h"
#include "report/QuickRep.h"
#include "src/brevanto/ConfigTeste.h"
#include "support/roderad/ContextoTeste.h"
#include "support/ui/Controle.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/CaixaDataCalendario.h"
#include "ui/dmImageLists.h"

namespace roderad {

using ui::test::Controle;

namespace {

// Takes the place of the preview window: it opens nothing, counts the calls and keeps the number
// line of the first label. Show forwards to ShowModal, so both ways of opening a preview are
// counted alike.
class PreviewContado : public report::TQRPreviewInterface {
public:
    int chamadas = 0;
    std::string numero;
    void Show(report::TQRPrinter& p) override { ShowModal(p); }
    void ShowModal(report::TQRPrinter& p) override {
        ++chamadas;
        // The pages are read during the call, while the printer passed in is at hand. If the line
        // was not printed, numero becomes empty rather than keeping the text of an earlier
        // preview.
        const auto itens = p.Pages()->ItemsOf(1, "QRStringsBand1", "qrlData_Numero1");
        numero = itens.empty() ? std::string() : itens.front()->Text;
    }
};

class ContentLabelDialogTest : public brevanto::teste::PessoasTest {
public:
    static void SetUpTestSuite() {
        PrepararPessoas();
        // Both orders carry number 55 and differ in TIPO and date, so the date that reaches the
        // dialog tells which of the two was found.
        ExecutarFora(
            "insert into RODERAD (ID, NUMERO, TIPO, STATUS, ACODEMPRESA, NOMECLIENTE, DATAEMISSAO) values "
            "(301, 55, 'P', 'A', '01', 'CLIENTE P', '2024-03-05 10:00:00')");
        ExecutarFora(
            "insert into RODERAD (ID, NUMERO, TIPO, STATUS, ACODEMPRESA, NOMECLIENTE, DATAEMISSAO) values "
            "(302, 55, 'V', 'A', '01', 'CLIENTE V', '2024-04-07 10:00:00')");
    }

protected:
    brevanto::teste::PastaTemp pasta;
    std::shared_ptr<PreviewContado> preview = std::make_shared<PreviewContado>();

    // The configuration written here holds nothing but the server name, so the margins the dialog
    // first shows, such as 0,30, do not come from this file.
    void SetUp() override {
        ui::test::EnsureApplication();
        ui::TImageLists::Criar();
        brevanto::teste::UsarConfigLocal(pasta, "[Data Location]\nservername=localhost\n");
        report::SetPreviewInterface(preview);
    }
    // The preview is unregistered first, so the global setting does not carry this test's counter
    // into the next one. The base class cleans up last.
    void TearDown() override {
        report::SetPreviewInterface(nullptr);
        brevanto::LiberarLocalConfig();
        PessoasTest::TearDown();
    }
};

TEST_F(ContentLabelDialogTest, LeavingTheNumberLooksTheOrderUpAmongTheChosenType) {
    TfrmDlgEtiquetaConteudoGabinete dlg(TAmbienteEtiquetaConteudoGabinete::Padrao(teste::ContextoDoTeste()));
    struct Caso {
        int item;
        QDate data;
    };
    // Item 0 must find the 'P' order, dated 5 March, and item 1 the 'V' order, dated 7 April. Both
    // passes use the same dialog, so the second also proves that an earlier date is replaced.
    for (const Caso& c : {Caso{0, QDate(2024, 3, 5)}, Caso{1, QDate(2024, 4, 7)}}) {
        SCOPED_TRACE(c.item);
        Controle<QComboBox>(dlg, "cboTipoPedido")->setCurrentIndex(c.item);
        // Old text is planted so that an empty memo afterwards can only come from the lookup.
        Controle<QPlainTextEdit>(dlg, "memConfiguracao")->setPlainText("antigo");
        Controle<QLineEdit>(dlg, "edtNumPedido")->setText("55");
        // The dialog is not shown in this test, so the loss of focus is sent by hand to run the
        // same path as leaving the field.
        QFocusEvent saida(QEvent::FocusOut);
        QCoreApplication::sendEvent(Controle<QLineEdit>(dlg, "edtNumPedido"), &saida);
        EXPECT_EQ(Controle<ui::TCaixaDataCalendario>(dlg, "edtData")->date(), c.data);
        EXPECT_TRUE(Controle<QPlainTextEdit>(dlg, "memConfiguracao")->toPlainText().isEmpty());
        // Screenshots are optional: without the variable nothing is written. Both passes use one
        // file name, so the picture that stays is that of item 1.
        if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
            dlg.grab().save(capturas + "/TfrmDlgEtiquetaConteudoGabinete.png");
    }
    ui::test::ScriptedDialogs dialogs;
    // No order has number 999. The exit handler is called directly here, and the memo must be
    // emptied even though the search ends in a warning.
    dialogs.ExpectWarning("Registro não encontrado!");
    Controle<QPlainTextEdit>(dlg, "memConfiguracao")->setPlainText("antigo");
    Controle<QLineEdit>(dlg, "edtNumPedido")->setText("999");
    dlg.edtNumPedidoExit();
    EXPECT_TRUE(Controle<QPlainTextEdit>(dlg, "memConfiguracao")->toPlainText().isEmpty());
}

TEST_F(ContentLabelDialogTest, F3OpensTheOrderSearch) {
    TfrmDlgEtiquetaConteudoGabinete dlg(TAmbienteEtiquetaConteudoGabinete::Padrao(teste::ContextoDoTeste()));
    ui::test::ScriptedDialogs dialogs;
    // The search is modal and would wait for a user; the script expects it by class name and
    // answers with cancel.
    dialogs.ExpectDialog("TfrmDlgPesquisaPedido", ui::mrCancel);
    QTest::keyClick(Controle<QLineEdit>(dlg, "edtNumPedido"), Qt::Key_F3);
}

// The inner block destroys the dialog before the configuration is read, because the margins are
// checked as stored values and not as text still in the fields.
TEST_F(ContentLabelDialogTest, OkTwicePrintsTwiceAndTheMarginsAreStoredOnClose) {
    {
        TfrmDlgEtiquetaConteudoGabinete dlg(TAmbienteEtiquetaConteudoGabinete::Padrao(teste::ContextoDoTeste()));
        EXPECT_EQ(Controle<QLineEdit>(dlg, "edtTop")->text(), "0,30");
        Controle<QLineEdit>(dlg, "edtNumPedido")->setText("1234");
        Controle<ui::TCaixaDataCalendario>(dlg, "edtData")->setDate(QDate(2024, 3, 5));
        // Margins are typed with a decimal comma, so "1,50" has to come back as the number 1.5
        // below.
        Controle<QLineEdit>(dlg, "edtTop")->setText("1,50");
        dlg.btnOk->click();
        dlg.btnOk->click();
        EXPECT_EQ(preview->chamadas, 2);
        // 1234 is padded to six digits and the date is written day first.
        EXPECT_EQ(preview->numero, "N\u00B0 Pedido: 001234 - Data: 05/03/2024");
    }
    EXPECT_DOUBLE_EQ(brevanto::LocalConfig().EtiquetaCPUTop(), 1.5);
    // The bottom margin was not touched, so it has to keep 0.3 while the top one changes.
    EXPECT_DOUBLE_EQ(brevanto::LocalConfig().EtiquetaCPUBotton(), 0.3);
}

// A label printer that is not installed: the error box names it, no sheet is
// previewed or printed, and the dialog stays open with everything typed.
TEST_F(ContentLabelDialogTest, LabelPrinterNotInstalledKeepsTheDialogAndWhatWasTyped) {
    // The name is set before the dialog is built, and it must match no printer on the machine
    // running the test, or the error box would not appear.
    brevanto::LocalConfig().ImpressoraEtiquetaCodBarraConfig().SetNomeImpPadrao("ETIQUETAS_NAO_INSTALADA");
    // Preview and direct print are separate choices in the configuration, and both must refuse the
    // missing printer. Each pass builds a new dialog, so nothing typed carries over.
    for (bool previsualizar : {true, false}) {
        SCOPED_TRACE(previsualizar ? "preview" : "direct print");
        brevanto::LocalConfig().ImpressoraEtiquetaCodBarraConfig().SetPreVisualizar(previsualizar);
        TfrmDlgEtiquetaConteudoGabinete dlg(TAmbienteEtiquetaConteudoGabinete::Padrao(teste::ContextoDoTeste()));
        // Without being shown first, the dialog could not pass the isVisible check after the
        // error.
        ASSERT_TRUE(ui::test::ShowActive(dlg));
        Controle<QComboBox>(dlg, "cboTipoPedido")->setCurrentIndex(1);
        Controle<QLineEdit>(dlg, "edtNumPedido")->setText("1234");
        Controle<ui::TCaixaDataCalendario>(dlg, "edtData")->setDate(QDate(2024, 3, 5));
        Controle<QPlainTextEdit>(dlg, "memConfiguracao")->setPlainText("PLACA MAE\nMEMORIA 8GB");
        Controle<QLineEdit>(dlg, "edtLeft")->setText("2,00");
        Controle<QCheckBox>(dlg, "chkEtiqueta3")->setChecked(false);
        {
            // The script lives just for the click, so the error box has to come from that click
            // and not from filling in the fields.
            ui::test::ScriptedDialogs dialogs;
            dialogs.ExpectExceptionBox("Impressora p/ relatórios não definida ou inválida");
            dlg.btnOk->click();
        }
        // The counter belongs to the fixture and is not reset between passes, so zero in the
        // second pass covers both.
        EXPECT_EQ(preview->chamadas, 0);
        EXPECT_TRUE(dlg.isVisible());
        // mrNone means that the failed OK did not set a modal result, which would have ended a
        // modal dialog.
        EXPECT_EQ(dlg.result(), ui::mrNone);
        EXPECT_EQ(Controle<QComboBox>(dlg, "cboTipoPedido")->currentIndex(), 1);
        EXPECT_EQ(Controle<QLineEdit>(dlg, "edtNumPedido")->text(), "1234");
        EXPECT_EQ(Controle<ui::TCaixaDataCalendario>(dlg, "edtData")->date(), QDate(2024, 3, 5));
        EXPECT_EQ(Controle<QPlainTextEdit>(dlg, "memConfiguracao")->toPlainText(), "PLACA MAE\nMEMORIA 8GB");
        EXPECT_EQ(Controle<QLineEdit>(dlg, "edtLeft")->text(), "2,00");
        EXPECT_FALSE(Controle<QCheckBox>(dlg, "chkEtiqueta3")->isChecked());
        dlg.close();
    }
}

}  // namespace
}  // namespace roderad
