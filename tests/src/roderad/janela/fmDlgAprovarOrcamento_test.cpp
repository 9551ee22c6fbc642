// The quote-approval dialog played by the user: the look-up fills the fields,
// an expired quote turns to the updated prices, "Aprovar" creates the order
// and clears the dialog, and a refusal keeps the quote loaded.
#include "roderad/janela/fmDlgAprovarOrcamento.h"
#include "support/roderad/PedidosTelaTeste.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "support/ui/Controle.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"

using ui::test::Controle;

namespace roderad {
namespace {

using brevanto::teste::TPedidoTeste;

// Fixture for the approval tests: a test stores a quote with Orcamento, builds the dialog on the
// environment from Ambiente, whose clock stands still, and then drives the controls by object
// name. The outcome is read back from the roderad table, not only from the boxes.
class DlgAprovarOrcamentoTest : public teste::PedidosTelaTest {
public:
    static void SetUpTestSuite() {
        // The base set-up runs first, then salesperson 5 is added once for the whole suite. Both
        // the stored quotes and the code typed into the dialog refer to this row.
        PedidosTelaTest::SetUpTestSuite();
        ExecutarFora("insert into vendedores (acodvendedor, anome) values (5, 'MARIA VENDEDORA')");
    }
    // Stores an open quote and returns its id. The tests need both keys: the number is typed into
    // the dialog, while the id is used in the SQL checks. The items add up to 2 x 10.00 + 1 x 5.00
    // = 25.00, the same total the update writes to valorpedido.
    int Orcamento(int numero, bool comVendedor) {
        TPedidoTeste p;
        p.numero = numero;
        p.tipo = "O";
        p.status = "A";
        p.itens = {{"P0001", 2, 10.0}, {"P0002", 1, 5.0}};
        p.reservar = false;
        const int id = CriarPedido(p);
        // The validity is 10 days, so a quote issued on 05/03/2024 runs until 15/03/2024. The
        // salesperson is put into the statement only when asked for; otherwise the quote has none
        // from here and the dialog has to ask.
        ExecutarFora(rtl::Format("update roderad set validade = 10, vr_frete = 0, valorpedido = 25 %s where id = %d",
                                 comVendedor ? ", vendedor_id = 5" : "", id));
        return id;
    }
    // Builds what the dialog needs from outside. Permission is denied and no authorisation is
    // given, so an approval that passes here needed neither.
    TAmbienteDlgAprovarOrcamento Ambiente(rtl::TDateTime agora) {
        TAmbienteDlgAprovarOrcamento a;
        a.banco = &brevanto::Connection->Database();
        a.tx = &brevanto::Connection->Transaction();
        // The date is captured by value because the function outlives this call. With a fixed
        // clock the result does not depend on the day the tests run.
        a.aprovacao.agora = [agora] { return agora; };
        a.aprovacao.estacaoId = 1;
        a.aprovacao.temPermissao = [](const std::string&) { return false; };
        // An empty optional stands for nobody having authorised the step.
        a.aprovacao.autorizar = [](const std::string&, const std::string&) { return std::optional<TAutorizacao>(); };
        return a;
    }
    static void Sair(QLineEdit* e, TfrmDlgAprovarOrcamento& d) {
        (void)d;
        // QLineEdit::setText does not emit editingFinished, so the signal is raised by hand. This
        // runs the look-up without needing a shown window or real focus.
        Q_EMIT e->editingFinished();
    }
};

TEST_F(DlgAprovarOrcamentoTest, ApprovingFromTheDialog) {
    const int id = Orcamento(5101, true);
    // 10 March lies between the issue on 5 March and the end of validity on 15 March, so the quote
    // is still in time.
    TfrmDlgAprovarOrcamento dlg(Ambiente(rtl::EncodeDateTime(2024, 3, 10, 9, 0, 0, 0)));
    EXPECT_FALSE(Controle<QPushButton>(dlg, "btnAprovar")->isEnabled());
    Controle<QLineEdit>(dlg, "edtNumOrcamento")->setText("5101");
    Sair(Controle<QLineEdit>(dlg, "edtNumOrcamento"), dlg);
    EXPECT_TRUE(Controle<QPushButton>(dlg, "btnAprovar")->isEnabled());
    EXPECT_EQ(Controle<QLineEdit>(dlg, "edtNomeCliente")->text(), "CLIENTE 1");
    EXPECT_EQ(Controle<QLineEdit>(dlg, "edtDataEmissao")->text(), "05/03/2024");
    EXPECT_EQ(Controle<QLineEdit>(dlg, "edtDataValidade")->text(), "15/03/2024");
    EXPECT_EQ(Controle<QLineEdit>(dlg, "edtSituacaoValidade")->text(), "Dentro do prazo");
    EXPECT_EQ(Controle<QLineEdit>(dlg, "edtFormaPgto")->text(), "03-CREDIARIO");
    // Code 5 comes back padded with zeros to five digits.
    EXPECT_EQ(Controle<QLineEdit>(dlg, "edtVendedor")->text(), "00005");
    EXPECT_EQ(Controle<QLineEdit>(dlg, "edtNomeVendedor")->text(), "MARIA VENDEDORA");
    EXPECT_FALSE(Controle<QLineEdit>(dlg, "edtVendedor")->isEnabled()) << "the quote's salesperson is kept";
    EXPECT_EQ(Controle<QLineEdit>(dlg, "edtValorEstimado")->text(), "25,00");
    if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
        dlg.grab().save(capturas + "/TfrmDlgAprovarOrcamento.png");

    ui::test::ScriptedDialogs dialogs;
    // The expectation must stand before the click, since the message appears while click() is
    // still running. Only the beginning of the text is matched because the number of the new order
    // is not known beforehand.
    dialogs.ExpectMessageContaining(ui::MsgIcon::Information, "Aprovar orçamento",
                                    "Pedido gerado com sucesso sob No.: ");
    Controle<QPushButton>(dlg, "btnAprovar")->click();
    // Approval leaves two traces: the quote goes from "A" to "D", and exactly one row of type "V"
    // points back to it through pedido_id_orig.
    EXPECT_EQ(Texto(rtl::Format("select status from roderad where id = %d", id)), "D");
    EXPECT_EQ(Contar(rtl::Format("select count(*) from roderad where pedido_id_orig = %d and tipo = 'V'", id)), 1);
    EXPECT_FALSE(Controle<QPushButton>(dlg, "btnAprovar")->isEnabled()) << "fields cleared";
    EXPECT_TRUE(Controle<QLineEdit>(dlg, "edtNomeCliente")->text().isEmpty());
}

TEST_F(DlgAprovarOrcamentoTest, ExpiredQuoteTakesUpdatedPricesAndARefusalKeepsItLoaded) {
    const int id = Orcamento(5102, false);
    // 17 March is two days after the validity ended on 15 March, which gives the "2 dias" text and
    // the price choice at index 1.
    TfrmDlgAprovarOrcamento dlg(Ambiente(rtl::EncodeDateTime(2024, 3, 17, 9, 0, 0, 0)));
    Controle<QLineEdit>(dlg, "edtNumOrcamento")->setText("5102");
    Sair(Controle<QLineEdit>(dlg, "edtNumOrcamento"), dlg);
    EXPECT_EQ(Controle<QLineEdit>(dlg, "edtSituacaoValidade")->text(), "Vencido à 2 dias");
    EXPECT_EQ(Controle<QComboBox>(dlg, "cboTipoPrecoOrcamento")->currentIndex(), 1);
    // The quote was stored without a salesperson, so the box is open for typing, unlike in the
    // test above.
    EXPECT_TRUE(Controle<QLineEdit>(dlg, "edtVendedor")->isEnabled());

    ui::test::ScriptedDialogs dialogs;
    // The two refusals come one after the other: the missing salesperson is reported first, and
    // only once code 5 is filled in does the denied permission show up.
    dialogs.ExpectExceptionBox("Informe um vendedor válido e tente novamente");
    Controle<QPushButton>(dlg, "btnAprovar")->click();
    Controle<QLineEdit>(dlg, "edtVendedor")->setText("5");
    Sair(Controle<QLineEdit>(dlg, "edtVendedor"), dlg);
    EXPECT_EQ(Controle<QLineEdit>(dlg, "edtNomeVendedor")->text(), "MARIA VENDEDORA");
    dialogs.ExpectExceptionBox("Acesso negado! Você não tem permissão para aprovar um orçamento fora da validade");
    Controle<QPushButton>(dlg, "btnAprovar")->click();
    EXPECT_TRUE(Controle<QPushButton>(dlg, "btnAprovar")->isEnabled()) << "the quote stays loaded";
    // The refusals wrote nothing: the status is still "A" and no order points to the quote.
    EXPECT_EQ(Texto(rtl::Format("select status from roderad where id = %d", id)), "A");
    EXPECT_EQ(Contar(rtl::Format("select count(*) from roderad where pedido_id_orig = %d", id)), 0);
}

// The broker's code takes digits only: "-6", "6a" and "0,6", typed or
// pasted, stay in the box, leaving it refuses them in words with the focus
// kept, and "Aprovar" refuses them the same way and makes no order (before,
// each became "no broker" without a word and the quote was approved).
TEST_F(DlgAprovarOrcamentoTest, TheBrokersCodeTakesDigitsOnly) {
    // This quote has a salesperson and is within its validity, so the broker's code is the one
    // thing left to refuse.
    const int id = Orcamento(5103, true);
    TfrmDlgAprovarOrcamento dlg(Ambiente(rtl::EncodeDateTime(2024, 3, 10, 9, 0, 0, 0)));
    // Focus moves and hasFocus() need an active window, so the dialog is really shown here and the
    // test stops if that fails.
    ASSERT_TRUE(ui::test::ShowActive(dlg));
    auto* numero = Controle<QLineEdit>(dlg, "edtNumOrcamento");
    numero->setText("5103");
    Sair(numero, dlg);
    ASSERT_TRUE(Controle<QPushButton>(dlg, "btnAprovar")->isEnabled());
    auto* corretor = Controle<QLineEdit>(dlg, "edtCorretor");
    const std::string recusa = "Código de corretor inválido: o código tem somente dígitos.";
    // Two ways of entry times three texts make six rounds on the same dialog. That works because a
    // refusal leaves the quote loaded.
    for (const bool colado : {false, true})
        for (const QString texto : {"-6", "6a", "0,6"}) {
            SCOPED_TRACE(texto.toStdString() + (colado ? " pasted" : " typed"));
            corretor->setFocus();
            // Selecting everything makes the new text replace the one refused in the round before.
            corretor->selectAll();
            if (colado)
                corretor->insert(texto);
            else
                QTest::keyClicks(corretor, texto);
            EXPECT_EQ(corretor->text(), texto);
            ui::test::ScriptedDialogs dialogs;
            dialogs.ExpectMessage(ui::MsgIcon::None, "Erro", recusa);
            // Taking the focus away triggers the first refusal, and the box must get the focus
            // back.
            Controle<QComboBox>(dlg, "cboTipoPrecoOrcamento")->setFocus();
            EXPECT_TRUE(corretor->hasFocus());
            EXPECT_EQ(corretor->text(), texto);
            dialogs.ExpectMessage(ui::MsgIcon::None, "Erro", recusa);
            // click() from code does not move the focus, so this second refusal comes from
            // "Aprovar" itself and not from leaving the box.
            Controle<QPushButton>(dlg, "btnAprovar")->click();
            EXPECT_TRUE(dialogs.Done());
            EXPECT_EQ(Contar(rtl::Format("select count(*) from roderad where pedido_id_orig = %d", id)), 0);
        }
}

}  // namespace
}  // namespace roderad
