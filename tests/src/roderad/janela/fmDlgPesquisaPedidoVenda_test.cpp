/*
 * Drives the order search dialog through its own widgets against five rows that the fixture
 * inserts once for the suite. Each search goes through Buscar, which sets field, text and button
 * in that order, and Numeros reads the grid back in display order. Where the dialog runs through
 * Pesquisar, the scripted dialog service has to be told what to do before the call, because
 * control comes back only when the dialog has closed. The chosen row then arrives in the caller's
 * three reference arguments, and a cancelled search reports false.
 */
#include "roderad/janela/fmDlgPesquisaPedidoVenda.h"
#include "roderad/janela/uPesquisaPedidoVendaRegras.h"
#include "support/roderad/PedidosTelaTeste.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>

#include "forms/CustomEdit.h"
#include "forms/qvButton.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/dmImageLists.h"

namespace roderad {
namespace {

class PesquisaPedidoVendaTest : public teste::PedidosTelaTest {
public:
    // This static function hides the base's one of the same name, so the base must be called by
    // hand, and first, before rows are inserted.
    static void SetUpTestSuite() {
        PedidosTelaTest::SetUpTestSuite();
        struct Linha {
            int id, numero;
            const char* tipo;
            const char* status;
            const char* faturado;
            const char* nome;
            const char* emissao;
            const char* conclusao;
        };
        // Quotes not invoiced, in status A or C, are 501 and 505. Each other row fails one
        // condition: 502 is invoiced, 503 has status X, 504 is type V. The doubled apostrophe is
        // SQL escaping, since the text is pasted into a literal; the stored name has a single one.
        const Linha linhas[] = {
            {501, 1, "O", "A", "F", "D''AVILA COMERCIO", "2024-03-05 10:00:00", "2024-03-06 23:59:59"},
            {502, 2, "O", "P", "T", "ANA", "2024-03-05 11:00:00", nullptr},
            {503, 3, "O", "X", "F", "BRUNO", "2024-03-05 12:00:00", nullptr},
            {504, 4, "V", "A", "F", "D''AVILA LOJA", "2024-03-05 13:00:00", nullptr},
            {505, 5, "O", "C", "F", "CARLA", "2024-03-06 00:00:00", "2024-03-07 00:00:00"},
        };
        // A null completion date goes in as the bare word null; a real one gets its quotes here.
        // The temporary string behind c_str() lives until the whole call ends.
        for (const Linha& l : linhas)
            ExecutarFora(
                rtl::Format("insert into roderad (id, numero, tipo, status, lfaturado, acodempresa, "
                            "nomecliente, dataemissao, dataconclusao, valorpedido, modify) values (%d, %d, "
                            "'%s', '%s', '%s', '01', '%s', '%s', %s, 10, 0)",
                            l.id, l.numero, l.tipo, l.status, l.faturado, l.nome, l.emissao,
                            l.conclusao ? ("'" + std::string(l.conclusao) + "'").c_str() : "null"));
    }

    static std::vector<std::string> Numeros(TfrmDlgPesquisaPedidoVenda& d) {
        std::vector<std::string> out;
        for (int r = 0; r < d.GridModel().rowCount(); ++r) out.push_back(d.GridModel().CellText(r, 0));
        return out;
    }
    // The field comes before the text because changing the field empties the text box.
    static void Buscar(TfrmDlgPesquisaPedidoVenda& d, int campo, const std::string& texto) {
        d.cboCampo->setCurrentIndex(campo);
        d.edtWhat->SetText(texto);
        d.btnPesquisar->Click();
    }
};

TEST_F(PesquisaPedidoVendaTest, QuoteSearchFindsQuotesNotInvoicedByEachField) {
    ui::TImageLists::Criar();
    int numero = 0;
    std::string nome, status;
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgPesquisaPedidoVenda", [&](QDialog& dlg) {
        auto& d = static_cast<TfrmDlgPesquisaPedidoVenda&>(dlg);
        dlg.show();
        EXPECT_EQ(d.windowTitle().toStdString(), "Pesquisa de Roderad - Orçamento (Roderad)");
        EXPECT_EQ(d.cboCampo->count(), 4);
        EXPECT_EQ(d.cboCampo->itemText(3).toStdString(), "Data Conclusão");
        if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
            d.grab().save(capturas + "/TfrmDlgPesquisaPedidoVenda.png");

        struct Caso {
            const char* nome;
            int campo;
            std::string texto;
            std::vector<std::string> numeros;
        };
        // The dates sit on day limits: row 505, issued 06/03 at 00:00:00, stays out of 05/03, and
        // row 501, completed 06/03 at 23:59:59, is still found on 06/03. The lone apostrophe finds
        // nothing although 501's name contains one, so a name is not matched anywhere inside.
        const Caso casos[] = {
            {"empty number: newest first, invoiced, other types and statuses left out",
             0,
             "",
             {"0000000005", "0000000001"}},
            {"a name with a quote is part of the name", 1, "D'AVILA", {"0000000001"}},
            {"a quote alone finds nothing and breaks nothing", 1, "'", {}},
            {"emission date covers the whole day", 2, "05/03/2024", {"0000000001"}},
            {"midnight belongs to its day", 2, "06/03/2024", {"0000000005"}},
            {"completion date up to the last second of the day", 3, "06/03/2024", {"0000000001"}},
            {"a number", 0, "5", {"0000000005"}},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            Buscar(d, c.campo, c.texto);
            EXPECT_EQ(Numeros(d), c.numeros);
        }
        Buscar(d, 0, "");
        EXPECT_EQ(d.GridModel().CellText(0, 4), "Cancelado");
        EXPECT_EQ(d.GridModel().CellText(1, 4), "Aberto");
        // The first click on a title sorts ascending, A (number 1) before C (number 5); the second
        // reverses it.
        d.ClicarTitulo(4);
        EXPECT_EQ(d.Ordenacao(), "status");
        EXPECT_EQ(Numeros(d), (std::vector<std::string>{"0000000001", "0000000005"}));
        d.ClicarTitulo(4);
        EXPECT_EQ(d.Ordenacao(), "status desc");
        EXPECT_EQ(Numeros(d), (std::vector<std::string>{"0000000005", "0000000001"}));

        // A name search keeps its parameter when the ordering changes.
        Buscar(d, 1, "D'AVILA");
        d.ClicarTitulo(4);
        EXPECT_EQ(Numeros(d), (std::vector<std::string>{"0000000001"}));
        d.btnOk->Click();
    });
    ASSERT_TRUE(TfrmDlgPesquisaPedidoVenda::Pesquisar(numero, nome, status, TipoBitOrcamentoPedido, -1, 31));
    EXPECT_EQ(numero, 1);
    EXPECT_EQ(nome, "D'AVILA COMERCIO");
    EXPECT_EQ(status, "A");
}

// The dialog is made directly here, not by Pesquisar, so the test sets Tipos itself.
TEST_F(PesquisaPedidoVendaTest, ChangingTheFieldStartsANewSearchText) {
    TfrmDlgPesquisaPedidoVenda d;
    d.Tipos = TipoBitDAV;
    d.cboCampo->setCurrentIndex(1);
    d.edtWhat->SetText("ANA");
    d.cboCampo->setCurrentIndex(0);
    EXPECT_EQ(d.edtWhat->Text(), "");
    d.edtWhat->SetText("12");
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(&d, &f2);
    EXPECT_EQ(d.edtWhat->Text(), "") << "F2 applies the field's rules again";
}

// The arguments start with recognisable values, so a write on cancel would show.
TEST_F(PesquisaPedidoVendaTest, CancellingTheSearchGivesNothing) {
    int numero = 7;
    std::string nome = "x", status = "y";
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgPesquisaPedidoVenda", ui::mrCancel);
    EXPECT_FALSE(TfrmDlgPesquisaPedidoVenda::Pesquisar(numero, nome, status, TipoBitDAV, 0, -1));
    EXPECT_EQ(numero, 7);
}

}  // namespace
}  // namespace roderad
