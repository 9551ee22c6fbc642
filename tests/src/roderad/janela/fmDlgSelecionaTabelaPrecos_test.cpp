// The price-table dialog played by the user with the keyboard.
#include "roderad/janela/fmDlgSelecionaTabelaPrecos.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <vector>

#include "forms/qvButton.h"
#include "roderad/janela/uDialogosPedidoQt.h"
#include "support/roderad/EditorTeste.h"
#include "support/ui/Controle.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/dmImageLists.h"

using ui::test::Controle;

namespace {

using namespace roderad;

// The cast is unchecked; it holds because the script names the dialog it expects.
TfrmDlgSelecionaTabelaPrecos& DlgTabelaPrecos(QDialog& d) { return static_cast<TfrmDlgSelecionaTabelaPrecos&>(d); }

class TabelaPrecosDlgTest : public ::testing::Test {
protected:
    // Qt needs its application object before any widget is made.
    void SetUp() override { ui::test::EnsureApplication(); }
};

}  // namespace

TEST_F(TabelaPrecosDlgTest, ControlsAndItems) {
    TfrmDlgSelecionaTabelaPrecos d;
    EXPECT_EQ(d.windowTitle().toStdString(), "Tabela de Preços");
    EXPECT_EQ(Controle<QLabel>(d, "lblTabelaPrecos")->text().toStdString(), "Tabela de Preços");
    // isHidden() is asked because this window is never shown: isVisible() would be false for every
    // control, while isHidden() is true just for one hidden on purpose.
    EXPECT_TRUE(d.btnAjuda->isHidden());
    EXPECT_FALSE(Controle<QComboBox>(d, "cboTabelaPrecos")->isEditable());
    std::vector<std::string> itens;
    for (int i = 0; i < Controle<QComboBox>(d, "cboTabelaPrecos")->count(); ++i)
        itens.push_back(Controle<QComboBox>(d, "cboTabelaPrecos")->itemText(i).toStdString());
    // The order matters as much as the texts, since the dialog hands back the list index as the
    // ordinal.
    EXPECT_EQ(itens, (std::vector<std::string>{"Preço de venda varejo AV", "Preço de venda varejo AP",
                                               "Preço de venda \"A\"", "Preço de venda \"B\"",
                                               "Preço de venda atacado AV", "Preço de venda atacado AP"}));
    if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
        d.grab().save(capturas + "/TfrmDlgSelecionaTabelaPrecos.png");
}

// The list opens on index 1 with the focus and Ok as default: arrow keys
// choose and Enter confirms, whatever table the caller had.
TEST_F(TabelaPrecosDlgTest, KeysChooseAndEnterConfirms) {
    // The expected ordinals count from index 1: Down gives 2, Up gives 0, End the last of six
    // items, 5, and Down, Down, Up goes 2, 3, 2.
    struct Caso {
        const char* nome;
        std::vector<Qt::Key> teclas;
        int esperado;
    } casos[] = {
        {"nothing", {}, 1},
        {"down", {Qt::Key_Down}, 2},
        {"up", {Qt::Key_Up}, 0},
        {"end", {Qt::Key_End}, 5},
        {"down down up", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}, 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ui::test::ScriptedDialogs dialogos;
        dialogos.ExpectDialog("frmDlgSelecionaTabelaPrecos", [&](QDialog& dlg) {
            auto& d = DlgTabelaPrecos(dlg);
            EXPECT_EQ(Controle<QComboBox>(d, "cboTabelaPrecos")->currentIndex(), 1);
            EXPECT_TRUE(Controle<QComboBox>(d, "cboTabelaPrecos")->hasFocus());
            EXPECT_TRUE(d.btnOk->Default());
            for (Qt::Key k : c.teclas) QTest::keyClick(Controle<QComboBox>(d, "cboTabelaPrecos"), k);
            QTest::keyClick(Controle<QComboBox>(d, "cboTabelaPrecos"), Qt::Key_Return);
        });
        // 4 is the result of no case, so it shows both that the caller's table does not preselect
        // an item and that Ok overwrites it.
        int ordinal = 4;
        ASSERT_TRUE(TfrmDlgSelecionaTabelaPrecos::Executar(ordinal));
        EXPECT_EQ(ordinal, c.esperado);
        EXPECT_TRUE(dialogos.Done());
    }
}

// Down moves the choice to 2 before the dialog is left, so the test would notice a selection
// written back on cancel. Both ways out are tried, the Escape key and the button.
TEST_F(TabelaPrecosDlgTest, CancelKeepsTheOrdinal) {
    for (bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancela");
        ui::test::ScriptedDialogs dialogos;
        dialogos.ExpectDialog("frmDlgSelecionaTabelaPrecos", [&](QDialog& dlg) {
            auto& d = DlgTabelaPrecos(dlg);
            QTest::keyClick(Controle<QComboBox>(d, "cboTabelaPrecos"), Qt::Key_Down);
            if (escape)
                QTest::keyClick(Controle<QComboBox>(d, "cboTabelaPrecos"), Qt::Key_Escape);
            else
                d.btnCancela->Click();
        });
        int ordinal = 4;
        EXPECT_FALSE(TfrmDlgSelecionaTabelaPrecos::Executar(ordinal));
        EXPECT_EQ(ordinal, 4);
    }
}

namespace roderad::teste {

class TabelaPrecosEditorTest : public EditorTest {
protected:
    // The application comes first, then the shared image lists, and the editor's own set-up last.
    void SetUp() override {
        ui::test::EnsureApplication();
        ui::TImageLists::Criar();
        EditorTest::SetUp();
    }
};

// The editor's price-table key opens the real dialog once its slots are
// filled; Ok gives the header the chosen table, Cancel keeps the one in use.
TEST_F(TabelaPrecosEditorTest, EditorChoosesThroughTheDialog) {
    // Set before Criar() makes the editor.
    parametros.usaTabelaPrecos = true;
    Criar();
    // Connects the editor's dialog slots to the real windows; without it the scripted dialog below
    // would not be the one opened.
    PreencherDialogosPedido(editor->Dialogos());
    dialogos.ExpectDialog("frmDlgSelecionaTabelaPrecos", [](QDialog& dlg) {
        auto& d = static_cast<TfrmDlgSelecionaTabelaPrecos&>(dlg);
        // Three Downs from index 1 reach 4, "Preço de venda atacado AV", which the header stores
        // as "AV".
        for (int i = 0; i < 3; ++i) QTest::keyClick(Controle<QComboBox>(d, "cboTabelaPrecos"), Qt::Key_Down);
        d.btnOk->Click();
    });
    editor->Itens().SelecionarTabelaPrecos();
    EXPECT_EQ(editor->Documento().Cabecalho().COD_TABELA_PRECO, "AV");
    // The second opening starts on index 1 again although the header already holds "AV", item 4.
    // Escape must therefore leave the header alone and not store the item highlighted at that
    // moment.
    dialogos.ExpectDialog("frmDlgSelecionaTabelaPrecos", [](QDialog& dlg) {
        auto& d = static_cast<TfrmDlgSelecionaTabelaPrecos&>(dlg);
        EXPECT_EQ(Controle<QComboBox>(d, "cboTabelaPrecos")->currentIndex(), 1);
        QTest::keyClick(Controle<QComboBox>(d, "cboTabelaPrecos"), Qt::Key_Escape);
    });
    editor->Itens().SelecionarTabelaPrecos();
    EXPECT_EQ(editor->Documento().Cabecalho().COD_TABELA_PRECO, "AV");
    EXPECT_TRUE(dialogos.Done());
}

}  // namespace roderad::teste
