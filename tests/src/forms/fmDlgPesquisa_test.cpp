// The search-dialog base and the salesperson, user, order and class searches.
#include "../brevanto/ConexaoTeste.h"
#include "../brevanto/ConfigTeste.h"
#include "brevanto/qvIBQuery.h"
#include "forms/fmDlgPesquisaCodDesc.h"
#include "forms/fmDlgPesquisaPedido.h"
#include "forms/fmDlgPesquisaUsuario.h"
#include "forms/fmDlgPesquisaVendedor.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <filesystem>
#include <fstream>
#include <vector>

#include <QToolButton>
#include "brevanto/uLocalConfig.h"
#include "forms/CustomEdit.h"
#include "forms/qvButton.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/dmImageLists.h"

namespace {

using brevanto::teste::ConexaoTest;

// Runs the salesperson, user, order and class search dialogs against a real test database and
// checks which rows come back, in what order, and what the caller receives. The suite setup
// inserts rows once for the tests to share; each test then gets its own folder for the local
// config and the grid layouts. A test first scripts a dialog by name, then calls the static search
// method. The script runs while that call is still open, and it must end by clicking Ok for the
// call to return true. Results are checked after the call, on the values or the bundle handed
// back.
class PesquisaTest : public ConexaoTest {
public:
    static void SetUpTestSuite() {
        // This static method hides the base one of the same name, so the base has to be called by
        // hand, and first, before the inserts below.
        ConexaoTest::SetUpTestSuite();
        // The rows differ in one respect each, so a filter shows in the result. JOSE is the sole
        // active 'V' salesperson and the sole one with an ACODCORRETOR. ADMIN is the sole active
        // user of type 'U', as ANA is inactive and ADMINISTRADORES is of type 'G'. Changing a row
        // shifts the expected lists in the tests.
        const char* vend[] = {
            "insert into VENDEDORES (ACODVENDEDOR, ATIPO_VENDEDOR, ANOME, AAPELIDO, ACODCORRETOR, INATIVO) values "
            "(1, 'V', 'JOSE SILVA', 'Zé', 7, 'F')",
            "insert into VENDEDORES (ACODVENDEDOR, ATIPO_VENDEDOR, ANOME, AAPELIDO, INATIVO) values "
            "(2, 'V', 'JOANA D''ARC', 'jo', 'T')",
            "insert into VENDEDORES (ACODVENDEDOR, ATIPO_VENDEDOR, ANOME, AAPELIDO, INATIVO) values "
            "(3, 'C', 'JOAO CORRETOR', 'jc', 'F')",
            "insert into VENDEDORES (ACODVENDEDOR, ATIPO_VENDEDOR, ANOME, AAPELIDO, INATIVO) values "
            "(4, 'R', 'JULIA RECEPCAO', 'ju', 'F')",
            "insert into USUARIOS (ACODUSUARIO, ANOMEUSUARIO, ACODEMPRESA, TIPO, INATIVO) values (1, 'ADMIN', '01', "
            "'U', 'F')",
            "insert into USUARIOS (ACODUSUARIO, ANOMEUSUARIO, ACODEMPRESA, TIPO, INATIVO) values (2, 'ANA', '01', 'U', "
            "'T')",
            "insert into USUARIOS (ACODUSUARIO, ANOMEUSUARIO, ACODEMPRESA, TIPO, INATIVO) values (50, "
            "'ADMINISTRADORES', '01', 'G', 'F')",
        };
        for (const char* s : vend) ExecutarFora(s);
        // Upper case, mixed case and an accented word are stored on purpose: the class search has
        // to treat them alike, and its expected order depends on it.
        ExecutarFora("insert into CLASSES (ACODCLASSE, ADESCRICAO) values (1, 'ROSCA SEM FIM')");
        ExecutarFora("insert into CLASSES (ACODCLASSE, ADESCRICAO) values (2, 'Rosca fina')");
        ExecutarFora("insert into CLASSES (ACODCLASSE, ADESCRICAO) values (3, 'PARAFUSO P/ RÔSCA')");
        // One status per order, by position: orders 1 to 6 get A, C, P, B, C, A. Order 4, with B,
        // is therefore the one that the order search must leave out.
        const char* status = "ACPBCA";
        // The counter feeds every column, so row 6 has ID 106, date 2024-03-06 and value 60.5. The
        // date is built with a fixed leading zero, which holds up to 9 rows.
        for (int i = 1; i <= 6; ++i)
            ExecutarFora(
                "insert into RODERAD (ID, NUMERO, TIPO, STATUS, NOMECLIENTE, DATAEMISSAO, VALORPEDIDO, "
                "ACODEMPRESA) values (" +
                std::to_string(100 + i) + ", " + std::to_string(i) + ", 'V', '" + status[i - 1] + "', 'CLIENTE " +
                std::to_string(i) + "', '2024-03-0" + std::to_string(i) + " 10:00:00', " + std::to_string(i * 10) +
                ".5, '01')");
        // It shares NUMERO 1 with a type 'V' order, so a search that ignored the type would list
        // that number twice.
        ExecutarFora(
            "insert into RODERAD (ID, NUMERO, TIPO, STATUS, NOMECLIENTE, DATAEMISSAO, ACODEMPRESA) values "
            "(200, 1, 'O', 'A', 'ORCAMENTO', '2024-03-01 10:00:00', '01')");
        // Another company's DAV with a number of the first: not listed.
        ExecutarFora(
            "insert into RODERAD (ID, NUMERO, TIPO, STATUS, NOMECLIENTE, DATAEMISSAO, ACODEMPRESA) values "
            "(300, 6, 'V', 'A', 'OUTRA EMPRESA', '2024-03-06 10:00:00', '02')");
    }

    void SetUp() override {
        ui::test::EnsureApplication();
        // The path is set before the file is written, because the next line opens whatever path
        // this variable holds. The temporary stream closes at the end of its statement, so the
        // file is complete before the config is released.
        brevanto::ArquivoConfigLocal = pasta.Arquivo("bv_config.ini");
        std::ofstream(brevanto::ArquivoConfigLocal) << "[Data Location]\nservername=localhost\n";
        brevanto::LiberarLocalConfig();
        forms::TfrmDlgPesquisa::SetPastaLayout(pasta.Caminho());
    }
    void TearDown() override {
        // The config path and layout folder are program-wide state, so they are let go here rather
        // than left pointing at this test's folder.
        brevanto::LiberarLocalConfig();
        forms::TfrmDlgPesquisa::SetPastaLayout("");
    }

    // Reads the displayed text of one column from top to bottom, so comparing the result checks
    // the filter and the sort order together. An empty grid gives an empty vector.
    static std::vector<std::string> Coluna(forms::TfrmDlgPesquisa& d, int col) {
        std::vector<std::string> out;
        for (int r = 0; r < d.GridModel().rowCount(); ++r) out.push_back(d.GridModel().CellText(r, col));
        return out;
    }
    // Drives the same widgets a user would. The field is an index into the combo box, not a grid
    // column: field 2 searches the nickname, for example, while the tests read the code from
    // column 0.
    static void Buscar(forms::TfrmDlgPesquisa& d, int campo, const std::string& texto) {
        d.cboCampo->setCurrentIndex(campo);
        d.edtWhat->SetText(texto);
        d.btnPesquisar->Click();
    }

    // The test framework builds a new fixture for each test, so no saved search or column layout
    // carries over from one test to the next.
    brevanto::teste::PastaTemp pasta;
};

// Opens the dialog twice with different options. With 3, the prefix "J" finds JOSE alone; with 7
// it also finds the inactive JOANA and the rows of types 'C' and 'R'.
TEST_F(PesquisaTest, SalespersonSearchReturnsTheChosenRowAndRemembersTheSearch) {
    int codigo = 0;
    std::string nome;
    // The pictures have to exist before the dialog is built, since the script checks that its
    // navigator buttons carry icons.
    ui::TImageLists::Criar();
    {
        ui::test::ScriptedDialogs dialogs;
        // The script is registered before the search call, which blocks until the dialog closes.
        // The cast inside is unchecked, so the name given here must belong to that class.
        dialogs.ExpectDialog("frmDlgPesquisaVendedor", [&](QDialog& dlg) {
            auto& d = static_cast<forms::TfrmDlgPesquisaVendedor&>(dlg);
            // The navigator shows the shared navigator pictures.
            for (QToolButton* b : {d.btnPrimeiro, d.btnAnterior, d.btnProximo, d.btnUltimo})
                EXPECT_FALSE(b->icon().isNull()) << b->toolTip().toStdString();
            EXPECT_EQ(d.windowTitle().toStdString(), "Pesquisa Vendedor/Corretor");
            EXPECT_EQ(d.cboCampo->currentIndex(), 1) << "first use: field 1, empty text";
            EXPECT_EQ(d.edtWhat->Text(), "");
            EXPECT_FALSE(d.btnOk->isEnabled());
            d.btnOk->Click();
            EXPECT_TRUE(d.isVisible()) << "Ok on an empty result keeps the dialog open";
            Buscar(d, 1, "J");
            EXPECT_EQ(Coluna(d, 1), (std::vector<std::string>{"JOSE SILVA"})) << "opcoes 3: active salespeople only";
            EXPECT_TRUE(d.btnOk->isEnabled());
            EXPECT_EQ(d.TextoStatus(1), "") << "no count unless asked";
            d.btnOk->Click();
        });
        ASSERT_TRUE(forms::TfrmDlgPesquisaVendedor::Pesquisar(codigo, nome, 3));
    }
    EXPECT_EQ(codigo, 1);
    EXPECT_EQ(nome, "JOSE SILVA");
    // The search is saved under the dialog's own key once it has closed. The expected text comes
    // from the encoder itself, so this test does not pin down the stored format.
    EXPECT_EQ(brevanto::LocalConfig().ReadString("Pesquisas.DlgPesquisaVendedor", ""),
              forms::CodificarUltimaPesquisa(1, "J"));

    std::shared_ptr<core::IBundle> dados;
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgPesquisaVendedor", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgPesquisaVendedor&>(dlg);
        EXPECT_EQ(d.edtWhat->Text(), "J") << "the last search comes back";
        d.chkContarRegistros->setChecked(true);
        Buscar(d, 1, "J");
        // The four names come sorted by name, not by code: by code, JOSE would be first.
        EXPECT_EQ(Coluna(d, 1),
                  (std::vector<std::string>{"JOANA D'ARC", "JOAO CORRETOR", "JOSE SILVA", "JULIA RECEPCAO"}));
        EXPECT_EQ(d.TextoStatus(1), "Qtd registros: 4");
        // The stored nickname is "Zé", so the lower-case z alone is enough to find nothing.
        Buscar(d, 2, "zé");
        EXPECT_EQ(Coluna(d, 0), (std::vector<std::string>{})) << "the nickname is searched exactly as typed";
        Buscar(d, 2, "jo");
        EXPECT_EQ(Coluna(d, 0), (std::vector<std::string>{"2"}));
        Buscar(d, 1, "%' OR 1=1 --");
        EXPECT_EQ(d.GridModel().rowCount(), 0) << "the text is a literal, never SQL";
        // Field 3 looks in ACODCORRETOR. JOSE alone has a 7 there, so Ok returns code 1 without a
        // row being picked by hand.
        Buscar(d, 3, "7");
        d.btnOk->Click();
    });
    ASSERT_TRUE(forms::TfrmDlgPesquisaVendedor::PesquisarDados(dados, 7));
    EXPECT_EQ(dados->GetInteger("codigo"), 1);
    EXPECT_EQ(dados->GetString("codigo_corretor"), "7");
}

TEST_F(PesquisaTest, UserSearchByCodeNeedsACodeAndListsActiveUsersOfTypeU) {
    std::shared_ptr<core::IBundle> r;
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgPesquisaUsuario", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgPesquisaUsuario&>(dlg);
        // Searching by code with no code typed raises the warning and leaves the grid empty. The
        // warning is raised inside this script, so its expectation must be registered before
        // Pesquisar is called.
        Buscar(d, 0, "");
        EXPECT_EQ(d.GridModel().rowCount(), 0);
        // The lower-case "a" still finds ADMIN, so the name is compared without regard to case.
        Buscar(d, 1, "a");
        EXPECT_EQ(Coluna(d, 1), (std::vector<std::string>{"ADMIN"}));
        d.DBGrid1->setFocus();
        d.btnOk->Click();
    });
    dialogs.ExpectWarning("Digite o código a pesquisar");  // shown while the dialog runs
    ASSERT_TRUE(forms::TfrmDlgPesquisaUsuario::Pesquisar(r, 4));
    EXPECT_EQ(r->GetInteger("codigo"), 1);
    EXPECT_EQ(r->GetString("nome"), "ADMIN");
}

TEST_F(PesquisaTest, OrderSearchStatusFilterOrderingAndTitles) {
    int numero = 0;
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgPesquisaPedido", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgPesquisaPedido&>(dlg);
        EXPECT_EQ(d.windowTitle().toStdString(), "Pesquisa Roderad");
        EXPECT_FALSE(d.chkContarRegistros->isVisible());
        d.ClicarTitulo(0);
        EXPECT_EQ(d.TextoStatus(2), "") << "a title click on an empty result does nothing";
        Buscar(d, 0, "");
        // Order 4 drops out by status, ID 200 by type and ID 300 by company, which leaves five of
        // the eight rows.
        EXPECT_EQ(Coluna(d, 0),
                  (std::vector<std::string>{"0000000006", "0000000005", "0000000003", "0000000002", "0000000001"}))
            << "statuses C, A, P of type V, newest first";
        EXPECT_EQ(d.GridModel().CellText(0, 3), "60,50");
        EXPECT_EQ(d.GridModel().CellText(0, 2), "06/03/2024");
        // The first click sorts ascending although the list starts newest first; further clicks on
        // the same title reverse it each time.
        d.ClicarTitulo(0);
        EXPECT_EQ(Coluna(d, 0).front(), "0000000001");
        EXPECT_EQ(d.TextoStatus(2), "Ordernado por: Número");
        d.ClicarTitulo(0);
        EXPECT_EQ(Coluna(d, 0).front(), "0000000006");
        d.ClicarTitulo(0);
        EXPECT_EQ(Coluna(d, 0).front(), "0000000001");
        // The date is typed as day/month/year and matches the whole day, since the row is stored
        // with the time 10:00:00.
        Buscar(d, 2, "02/03/2024");
        EXPECT_EQ(Coluna(d, 0), (std::vector<std::string>{"0000000002"}));
        Buscar(d, 0, "3");
        d.btnOk->Click();
    });
    ASSERT_TRUE(forms::TfrmDlgPesquisaPedido::Pesquisar(brevanto::Connection->Database(), 'V', numero, 91));
    EXPECT_EQ(numero, 3);
}

TEST_F(PesquisaTest, ClassSearchComparesWithThePortugueseCollation) {
    std::shared_ptr<core::IBundle> r;
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgPesquisaClasse", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgPesquisaClasse&>(dlg);
        EXPECT_EQ(d.windowTitle().toStdString(), "Pesquisa Grupo de Produto");
        Buscar(d, 1, "ROSCA");
        // The text works as a prefix, so code 3, with the word at its end, is not found. Ignoring
        // case, "Rosca fina" sorts before "ROSCA SEM FIM", hence 2 before 1; a plain byte
        // comparison would give the opposite.
        EXPECT_EQ(Coluna(d, 0), (std::vector<std::string>{"2", "1"}));
        Buscar(d, 1, "%ROSCA");
        EXPECT_EQ(Coluna(d, 0), (std::vector<std::string>{"3"})) << "a text with % gets none appended; accents ignored";
        Buscar(d, 1, "%rosca%");
        EXPECT_EQ(Coluna(d, 0).size(), 3u) << "anywhere, regardless of accents and case";
        Buscar(d, 0, "3");
        d.btnOk->Click();
    });
    ASSERT_TRUE(forms::TfrmDlgPesquisaClasse::Pesquisar(r));
    EXPECT_EQ(r->GetInteger("codigo"), 3);
    EXPECT_EQ(r->GetString("descricao"), "PARAFUSO P/ RÔSCA");
}

TEST_F(PesquisaTest, GridLayoutIsWrittenAndReadBack) {
    {
        forms::TfrmDlgPesquisaUsuario d(brevanto::Connection->Database());
        ASSERT_TRUE(ui::test::ShowActive(d));
        // Puts the name column ahead of the code column. Closing the dialog then writes the
        // layout, so the file is read after this block.
        d.DBGrid1->horizontalHeader()->moveSection(1, 0);
        d.close();
    }
    std::ifstream in(pasta.Arquivo("PesquisaUsuario.col"));
    std::string first, second;
    // The first line of the file is read and then overwritten by the next read; the columns start
    // on the second line, in the order they are shown.
    std::getline(in, first);
    std::getline(in, first);
    std::getline(in, second);
    // Just the field name and the equals sign are compared; what follows them is left open.
    EXPECT_EQ(first.substr(0, 13), "ANOMEUSUARIO=");
    EXPECT_EQ(second.substr(0, 12), "ACODUSUARIO=");
    forms::TfrmDlgPesquisaUsuario d2;
    ASSERT_TRUE(ui::test::ShowActive(d2));
    EXPECT_EQ(d2.GridModel().VisibleColumn(0).fieldName, "ANOMEUSUARIO");
    d2.close();
}

// A search opened and closed again and again keeps its columns' widths: the
// width saved on closing is the one shown, not a wider one.
TEST_F(PesquisaTest, ColumnWidthsStayFromOneOpeningToTheNext) {
    std::vector<std::vector<int>> aberturas;
    // Each round builds a new dialog and closes it, so every opening after the first starts from
    // the widths saved by the one before.
    for (int vez = 0; vez < 4; ++vez) {
        forms::TfrmDlgPesquisaUsuario d(brevanto::Connection->Database());
        ASSERT_TRUE(ui::test::ShowActive(d));
        std::vector<int> larguras;
        for (int c = 0; c < d.GridModel().VisibleColumnCount(); ++c) larguras.push_back(d.DBGrid1->columnWidth(c));
        aberturas.push_back(larguras);
        d.close();
    }
    // The first opening may round a default width once; from then on they hold.
    EXPECT_EQ(aberturas[2], aberturas[1]);
    // Compared with the second opening, not the third, so a slow drift shows: 100, 101, 101, 101
    // passes, while 100, 101, 102, 103 fails.
    EXPECT_EQ(aberturas[3], aberturas[1]);
}

}  // namespace
