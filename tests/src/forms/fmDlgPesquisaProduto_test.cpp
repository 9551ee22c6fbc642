// The product search on a fresh database.
#include "forms/fmDlgPesquisaProduto.h"
#include "../brevanto/ConexaoTeste.h"
#include "../brevanto/ConfigTeste.h"
#include "brevanto/qvIBQuery.h"
#include "brevanto/uProductImagesIntf.h"
#include "forms/fmDlgConfiguracoesPesquisaProduto.h"
#include "forms/fmDlgProductImageView.h"
#include "forms/frProductThumbnailsView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <map>

#include "brevanto/uContextoProdutos.h"
#include "brevanto/uLocalConfig.h"
#include "db/Field.h"
#include "forms/CustomEdit.h"
#include "forms/qvButton.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "rtl/Exceptions.h"
#include "rtl/StrUtils.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/DBGridModel.h"
#include "ui/dmImageLists.h"

namespace {

using brevanto::teste::ConexaoTest;
using forms::TfrmDlgPesquisaProduto;

// Fixture over a database filled once for the suite. The tests read those rows and don't change
// them, while configuration, layout folder and environment are set up again for each test. Derived
// fixtures run this suite setup first and then add their own rows, so a product added here also
// changes the lists and counts they expect.
class PesquisaProdutoTest : public ConexaoTest {
public:
    // Being static, this hides the base's version instead of overriding it, so the base has to be
    // called by name, and first, before any row is inserted.
    static void SetUpTestSuite() {
        ConexaoTest::SetUpTestSuite();
        const char* sql[] = {
            "insert into TABPARAM (ACODEMPRESA, DIAS_LIMITE_VENDA_PROD_DESAT) values ('01', 30)",
            "insert into FORNECEDOR (ACODFORNECEDOR, ARAZAOSOCIAL) values (10, 'ACME FERRAMENTAS')",
            "insert into FORNECEDOR (ACODFORNECEDOR, ARAZAOSOCIAL) values (11, 'BETA PECAS')",
            "insert into MARCAS (ID, DESCRICAO) values (5, 'BOSCH')",
            "insert into MARCAS (ID, DESCRICAO) values (6, 'TRAMONTINA')",
            "insert into CLASSES (ACODCLASSE, ADESCRICAO) values (1, 'FERRAGENS')",
            "insert into SUBCLASSES (ACODSUBCLASSE, ACODCLASSE, ADESCRICAO) values (2, 1, 'PARAFUSOS')",
        };
        // The parent rows go in before the products that name them: product 1 uses manufacturer
        // 10, brand 5, class 1 and subclass 2.
        for (const char* s : sql) ExecutarFora(s);
        // code, description, reference, additional refs, barcode, brand id, free brand, manufacturer,
        // group, type, inactive, in price list, stock, sales stock, price
        Produto(1, "000001", "PARAFUSO SEXTAVADO", "PX-10", "", "7891", "5", "", "10", "1", "1", "F", "T", 10, 4, 2.5);
        // Brand id 6 is TRAMONTINA while the free-text brand says BOSCH. The two disagree on
        // purpose, so a search by brand description shows which of them matched. Stock is zero for
        // the stock filter, and XYZ occurs only in the additional references.
        Produto(2, "000002", "PARAFUSO FENDA", "PF-20", "ALT-77 XYZ", "", "6", "BOSCH", "11", "null", "1", "F", "T", 0,
                0, 1.75);
        // No reference, so this product has nothing to hand back when the reference is the
        // identifier in use. It also has no manufacturer or class, which keeps it out of the
        // searches by those fields.
        Produto(3, "000003", "PORCA", "", "", "7893", "6", "", "null", "null", "1", "F", "T", 3, 3, 0.4);
        // Inactive but otherwise saleable, so only the inactive flag can keep it out of a sale
        // search.
        Produto(4, "000004", "PARAFUSO ANTIGO", "PA-1", "", "7894", "null", "", "null", "null", "1", "T", "T", 1, 1, 9);
        // Active but off the price list, so only that flag can keep it out. It is also registered
        // below as similar to product 1, where it must be left out again.
        Produto(5, "000005", "PARAFUSO FORA LISTA", "PL-1", "", "7895", "null", "", "null", "null", "1", "F", "F", 1, 1,
                9);
        // Active, in the price list and in stock: its type P is the only thing that separates it
        // from the products a sale search lists.
        Produto(6, "000006", "MATERIA PRIMA", "MP-1", "", "7896", "null", "", "null", "null", "P", "F", "T", 1, 1, 9);
        // The photo tests expect this id in their requests; no other product is given one here.
        ExecutarFora("update PRODUTOS set PRODUCT_ID = 'p-1' where ACODPRODUTO = '000001'");
        // These are the only notes in the data, so a search on notes or application text can find
        // product 3 alone.
        ExecutarFora("update PRODUTOS set AOBSERVACAO = 'SERVE NO FREIO DIANTEIRO' where ACODPRODUTO = '000003'");
        // A pending purchase order: 4 boxes of 6 of product 2; a cancelled item and a closed order do not count.
        ExecutarFora("insert into RODERAD (ID, NUMERO, TIPO, STATUS) values (900, 1, 'C', 'P')");
        // Status F makes this the closed order. Its item of 7 for product 1 must leave that
        // product's quantity to arrive at 0.
        ExecutarFora("insert into RODERAD (ID, NUMERO, TIPO, STATUS) values (901, 2, 'C', 'F')");
        ExecutarFora(
            "insert into ITEMSPEDIDO (PEDIDO_ID, ITEM_ID, PRODUTO_ID, QTDE, NUNID_TRANS, STATUS) values "
            "(900, 1, '000002', 4, 6, 'E')");
        ExecutarFora(
            "insert into ITEMSPEDIDO (PEDIDO_ID, ITEM_ID, PRODUTO_ID, QTDE, NUNID_TRANS, STATUS) values "
            "(900, 2, '000002', 5, 1, 'C')");
        ExecutarFora(
            "insert into ITEMSPEDIDO (PEDIDO_ID, ITEM_ID, PRODUTO_ID, QTDE, NUNID_TRANS, STATUS) values "
            "(901, 1, '000001', 7, 1, 'E')");
        // Product 1 gets three similar products: 000002 without stock, 000003 with 3 in stock and
        // 000005 off the price list. The expected list is therefore 000003, 000002.
        ExecutarFora(
            "insert into PRODUTOS_SEMELHANTES (ACODPRODUTO, ACODPRODUTO_SEMELHANTE, TIPO) values "
            "('000001', '000002', 'A')");
        ExecutarFora(
            "insert into PRODUTOS_SEMELHANTES (ACODPRODUTO, ACODPRODUTO_SEMELHANTE, TIPO) values "
            "('000001', '000003', 'A')");
        ExecutarFora(
            "insert into PRODUTOS_SEMELHANTES (ACODPRODUTO, ACODPRODUTO_SEMELHANTE, TIPO) values "
            "('000001', '000005', 'A')");
    }

    // Inserts one product of company 01 and its stock in two sectors. marcaId, fab and classe go
    // into the SQL as they are, so a missing one is passed as the word null; reference, additional
    // references, barcode and free brand are quoted, and empty ones become null. Nothing is
    // escaped, so an apostrophe in a text would break the statement. Price A is 0.9 of the sale
    // price, and the subclass is 2 whenever a class is given.
    static void Produto(int id, const std::string& cod, const std::string& desc, const std::string& ref,
                        const std::string& refAdic, const std::string& barras, const std::string& marcaId,
                        const std::string& marca, const std::string& fab, const std::string& classe,
                        const std::string& tipo, const std::string& inativo, const std::string& lista, double est,
                        double estVenda, double preco) {
        // Turns an empty text into SQL null, so that a product without a reference has none
        // instead of an empty one.
        auto q = [](const std::string& s) { return s.empty() ? std::string("null") : "'" + s + "'"; };
        ExecutarFora(
            "insert into PRODUTOS (ID, ACODPRODUTO, ACODEMPRESA, ADESCRICAO, AREFERENCIA, "
            "REFERENCIAS_ADICIONAIS, ACODBARRAS, MARCA_ID, MARCA, FABRICANTE_ID, ACLASSE, ASUBCLASSE, "
            "TIPOPRODUTO, LINATIVO, LSAINALISTADEPRECOS, NESTOQATUAL, NPRECOVENDA, NPRECO_A, ALOCALIZACAO, "
            "DULT_ATLZ_PRECO) values (" +
            std::to_string(id) + ", '" + cod + "', '01', '" + desc + "', " + q(ref) + ", " + q(refAdic) + ", " +
            q(barras) + ", " + marcaId + ", " + q(marca) + ", " + fab + ", " + classe + ", " +
            (classe == "null" ? "null" : "2") + ", '" + tipo + "', '" + inativo + "', '" + lista + "', " +
            std::to_string(est) + ", " + std::to_string(preco) + ", " + std::to_string(preco * 0.9) + ", 'A-" +
            std::to_string(id) + "', current_timestamp)");
        // Sector 1 gets the sales stock, which may differ from the total on the product row:
        // product 1 has 10 in total and 4 here.
        ExecutarFora("insert into PRODUTOS_ESTOQUE (ACODEMPRESA, ACODPRODUTO, SETOR_ID, NESTOQATUAL) values ('01', '" +
                     cod + "', 1, " + std::to_string(estVenda) + ")");
        // 77 matches no other stock figure in the data, so a test that reads it knows the value
        // came from sector 1001.
        ExecutarFora("insert into PRODUTOS_ESTOQUE (ACODEMPRESA, ACODPRODUTO, SETOR_ID, NESTOQATUAL) values ('01', '" +
                     cod + "', 1001, 77)");
    }

    // Builds the environment the dialog is given. The order matters: the configuration path is set
    // and the file written before the loaded configuration is released, and LocalConfig() is asked
    // for only after that, so the pointer in ambiente belongs to this test's file.
    void SetUp() override {
        ui::test::EnsureApplication();
        ui::TImageLists::Criar();
        brevanto::ArquivoConfigLocal = pasta.Arquivo("bv_config.ini");
        // Every test starts from this small file in its own folder, so a field or check box saved
        // by one test can't become the starting state of the next.
        std::ofstream(brevanto::ArquivoConfigLocal) << "[Data Location]\nservername=localhost\n";
        brevanto::LiberarLocalConfig();
        forms::TfrmDlgPesquisa::SetPastaLayout(pasta.Caminho());
        // Clears the whole structure first; the switches a test doesn't set keep their defaults.
        ambiente = {};
        ambiente.banco = &brevanto::Connection->Database();
        ambiente.configLocal = &brevanto::LocalConfig();
        // Looks at the global connection on every call and captures nothing. A test can therefore
        // take the connection away and get this exception, whose text the failing-load test
        // expects word for word.
        ambiente.criarSessao = [] {
            if (!brevanto::Connection) throw rtl::Exception("A conexão com o banco de dados foi encerrada");
            return brevanto::Connection->CriarSessao();
        };
        ambiente.empresaProdutos = [] { return brevanto::EmpresaProdutos(); };
        ambiente.estatisticas = [] { return forms::TfrmDlgEstatisticaProduto::AmbientePadrao(); };
        ambiente.fotos = forms::TAmbienteProductImageView::Padrao();
        // The company the products belong to, as the program always has one:
        // the similar products' timer reads it whenever it fires.
        brevanto::ContextoProdutos().CodEmpresa = "01";
    }
    // Puts back the global state that SetUp changed. It runs before the fixture's members are
    // destroyed, so the configuration is released while pasta still exists.
    void TearDown() override {
        brevanto::ContextoProdutos().CodEmpresa.reset();
        brevanto::LiberarLocalConfig();
        forms::TfrmDlgPesquisa::SetPastaLayout("");
    }

    // Lists the first grid column, which shows the product code, in grid order. It sees only the
    // rows the model has read so far; that is enough for a handful of products, but a large result
    // has to be fetched to its end first, as LinhasDaGrade does.
    static std::vector<std::string> Codigos(TfrmDlgPesquisaProduto& d) {
        std::vector<std::string> out;
        for (int r = 0; r < d.GridModel().rowCount(); ++r) out.push_back(d.GridModel().CellText(r, 0));
        return out;
    }
    // Runs one search by setting the controls directly, without key events. Callers read the grid
    // on the next line, so the click must have completed the search when it returns.
    static void Buscar(TfrmDlgPesquisaProduto& d, int campo, const std::string& texto) {
        d.cboCampo->setCurrentIndex(campo);
        d.edtWhat->SetText(texto);
        d.btnPesquisar->Click();
    }
    // Reads from the row under the cursor. After a search that is the first row; for another one
    // the caller has to call Locate first.
    static std::string Campo(TfrmDlgPesquisaProduto& d, const char* nome) {
        return d.Query1().FieldByName(nome).AsString();
    }

    // Tests set their switches here before they construct the dialog or call Pesquisar.
    forms::TAmbientePesquisaProduto ambiente;
    // A member, and so a new folder for each test, because the test framework creates a fixture
    // object per test.
    brevanto::teste::PastaTemp pasta;
};

using V = std::vector<std::string>;

// The callback is registered first and runs while Pesquisar holds the dialog open; the lines after
// Pesquisar then check what the OK click handed back. The options value 10 is 0x08 + 0x02, so the
// 0x20 that shows the stock box is absent.
TEST_F(PesquisaProdutoTest, SearchesEveryFieldWithItsJoinAndReturnsTheProduct) {
    std::shared_ptr<core::IBundle> r;
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgPesquisaProduto", [&](QDialog& dlg) {
        auto& d = static_cast<TfrmDlgPesquisaProduto&>(dlg);
        EXPECT_EQ(d.windowTitle().toStdString(), "Pesquisa de Produtos");
        EXPECT_EQ(d.cboCampo->count(), 10);
        EXPECT_EQ(d.cboCampo->currentIndex(), 1) << "the station's default field";
        EXPECT_FALSE(d.chkOcultarSemEstoque->isVisible()) << "option 0x20 not given";
        Buscar(d, 1, "");
        // Of the six products, 000004 is inactive, 000005 is off the price list and 000006 has
        // type P, which leaves three. By description FENDA comes before SEXTAVADO, and both come
        // before PORCA.
        EXPECT_EQ(Codigos(d), (V{"000002", "000001", "000003"}))
            << "sale use: active, saleable, in the price list, ordered by description";
        // rfind with position 0 can match only at the very start, so this checks that the
        // statement begins with the dialog's tag.
        EXPECT_EQ(d.Query1().SQLText().rfind("/* TfrmDlgPesquisaProduto */ ", 0), 0u);
        Buscar(d, 1, "PARAFUSO S");
        EXPECT_EQ(Codigos(d), (V{"000001"})) << "a text without % matches from the start";
        // FENDA is the second word of the description, so it is found only because the % the user
        // typed is kept as a wildcard.
        Buscar(d, 1, "%FENDA");
        EXPECT_EQ(Codigos(d), (V{"000002"}));
        // If the apostrophe ended the literal, the condition 1=1 would list rows; an empty list
        // shows that the whole text was compared with descriptions.
        Buscar(d, 1, "%' or 1=1 --");
        EXPECT_EQ(Codigos(d), (V{})) << "the text is a literal, never SQL";
        Buscar(d, 5, "5");
        EXPECT_EQ(Codigos(d), (V{"000001"})) << "brand code: only products with a brand row";
        // Product 1 matches through its brand row 5, BOSCH. Product 2 matches through its free
        // text alone, since its brand row 6 is TRAMONTINA.
        Buscar(d, 6, "BOS");
        EXPECT_EQ(Codigos(d), (V{"000002", "000001"}))
            << "brand description: the free-text brand matches although the brand id points elsewhere";
        Buscar(d, 7, "ACME");
        EXPECT_EQ(Codigos(d), (V{"000001"}));
        Buscar(d, 8, "FERR");
        EXPECT_EQ(Codigos(d), (V{"000001"}));
        Buscar(d, 9, "PARA");
        EXPECT_EQ(Codigos(d), (V{"000001"}));
        Buscar(d, 4, "%FREIO%");
        EXPECT_EQ(Codigos(d), (V{"000003"}));
        // The prefix fits all six codes, yet three come back: the sale conditions apply to a
        // search by code as well.
        Buscar(d, 0, "00000");
        EXPECT_EQ(Codigos(d).size(), 3u);

        // Additional references only when the box is ticked; the box only for field 3.
        d.cboCampo->setCurrentIndex(1);
        EXPECT_FALSE(d.chkIncluirReferenciasAdicionais->isEnabled());
        // XYZ is in no reference, only in product 2's additional references, so the list stays
        // empty until the box is ticked.
        Buscar(d, 3, "XYZ");
        EXPECT_TRUE(d.chkIncluirReferenciasAdicionais->isEnabled());
        EXPECT_EQ(Codigos(d), (V{}));
        d.chkIncluirReferenciasAdicionais->setChecked(true);
        Buscar(d, 3, "XYZ");
        // The stored text is ALT-77 XYZ, so additional references also match on a later word and
        // not just from the start of the text.
        EXPECT_EQ(Codigos(d), (V{"000002"}));

        // The projection of pending purchases: 4 x 6 on the open item only; blue over red.
        Buscar(d, 1, "PARAFUSO F");
        EXPECT_EQ(Campo(d, "QTDE_AG_CHEGADA"), "24");
        EXPECT_EQ(d.EstiloCelula(0, 0).fonte, forms::TCorFonte::Azul);
        // A title click runs the search again, projection included.
        Buscar(d, 1, "PARAFUSO");
        // By description the order was 000002, 000001. Sorting by the first column, the code,
        // reverses it, which shows that the click really ran the search in a new order.
        d.ClicarTitulo(0);
        EXPECT_EQ(Codigos(d), (V{"000001", "000002"}));
        EXPECT_EQ(d.TextoStatus(2), "Ordernado por: Código");
        // After the sort the cursor is on 000001, so it has to be moved to product 2 before its
        // quantity is read.
        d.Query1().Locate("ACODPRODUTO", rtl::Variant(std::string("000002")));
        EXPECT_EQ(Campo(d, "QTDE_AG_CHEGADA"), "24");

        // Products with stock only: a local filter.
        d.AlternarApenasComEstoque();
        // Product 1 has 10 in stock and product 2 has none. The second call below lifts the filter
        // and brings both back.
        EXPECT_EQ(Codigos(d), (V{"000001"}));
        d.AlternarApenasComEstoque();
        EXPECT_EQ(Codigos(d).size(), 2u);

        // The barcode field is cleared after a search, ready for the next scan.
        Buscar(d, 2, "7891");
        EXPECT_EQ(Codigos(d), (V{"000001"}));
        EXPECT_EQ(d.edtWhat->Text(), "");
        d.DBGrid1->setFocus();
        d.btnOk->Click();
    });
    // Returns true only after the OK click in the callback; r then holds the values of the row
    // that was current at that moment.
    ASSERT_TRUE(TfrmDlgPesquisaProduto::Pesquisar(ambiente, r, 10));
    EXPECT_EQ(r->GetString("codigo"), "000001");
    EXPECT_EQ(r->GetString("ident"), "000001");
    EXPECT_EQ(r->GetString("referencia"), "PX-10");
    EXPECT_EQ(r->GetString("codigo_barras"), "7891");
    EXPECT_EQ(r->GetString("descricao"), "PARAFUSO SEXTAVADO");
    // This is the product's total stock of 10, not the 4 held in sales sector 1.
    EXPECT_DOUBLE_EQ(r->GetFloat("estoque"), 10);
    EXPECT_DOUBLE_EQ(r->GetFloat("preco"), 2.5);
    EXPECT_EQ(r->GetString("localizacao"), "A-1");
    EXPECT_EQ(ValorFora("select count(*) from TBL_TMP_PROJ_ITENS_PED_COMPRA").AsInteger(), 0);
}

// The caller passes 42, which is 0x20 + 0x08 + 0x02, but a supervisor at customer code 4 ends up
// with 7. The 0x20 bit isn't part of 7, and the stock box is still expected to be visible.
TEST_F(PesquisaProdutoTest, OptionsSupervisorRomaneioAndStockBox) {
    std::shared_ptr<core::IBundle> r;
    // Stored as true so that the box must open ticked; the callback then unticks it, and the new
    // value has to reach the configuration even though the dialog is cancelled.
    brevanto::LocalConfig().WriteBool("Miscelaneas.OcultarEstoqueZero", true);
    ambiente.supervisor = true;
    ambiente.codCliente = 4;
    ambiente.permiteEmissaoRomaneio = true;
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgPesquisaProduto", [&](QDialog& dlg) {
        auto& d = static_cast<TfrmDlgPesquisaProduto&>(dlg);
        EXPECT_EQ(d.Opcoes, 7) << "a supervisor at personalization 4";
        EXPECT_TRUE(d.chkOcultarSemEstoque->isVisible());
        EXPECT_TRUE(d.chkOcultarSemEstoque->isChecked());
        // With the box left ticked, product 2, which has no stock, would be missing from the list
        // below.
        d.chkOcultarSemEstoque->setChecked(false);
        Buscar(d, 1, "PARAFUSO");
        // In description order: ANTIGO, FENDA, FORA LISTA, SEXTAVADO.
        EXPECT_EQ(Codigos(d), (V{"000004", "000002", "000005", "000001"})) << "inactive and off-list products too";
        // The cursor is on 000004, whose stock is 1 both in total and in sector 1, so 77 can have
        // come only from sector 1001.
        EXPECT_EQ(Campo(d, "NESTOQATUAL_DISP_VENDAS"), "77") << "the stock of sector 1001";
        EXPECT_TRUE(d.DetalheVisivel("Disp. Total"));
        d.btnCancela->Click();
    });
    EXPECT_FALSE(TfrmDlgPesquisaProduto::Pesquisar(ambiente, r, 42));
    // The default passed here is the opposite of the expected value, so a key that was never
    // written would fail the check.
    EXPECT_FALSE(brevanto::LocalConfig().ReadBool("Miscelaneas.OcultarEstoqueZero", true)) << "saved on Cancel too";
    // A cancelled search still leaves a bundle in r, one without a product code, so the caller has
    // to go by the return value.
    EXPECT_FALSE(r->ContainsKey("codigo"));
}

// With the reference as the identifier, choosing PORCA, which has none, raises the validation
// error out of Pesquisar after the OK click. The stock box must then keep its stored value, unlike
// on Cancel, where it is saved.
TEST_F(PesquisaProdutoTest, ProductWithoutTheIdentifierInUseIsRefused) {
    std::shared_ptr<core::IBundle> r;
    ambiente.referenciaOuCodigo = true;
    brevanto::LocalConfig().WriteBool("Miscelaneas.OcultarEstoqueZero", false);
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgPesquisaProduto", [&](QDialog& dlg) {
        auto& d = static_cast<TfrmDlgPesquisaProduto&>(dlg);
        // Ticked here while the stored value is false, so a save would be noticed. PORCA has 3 in
        // stock and remains listed.
        d.chkOcultarSemEstoque->setChecked(true);
        Buscar(d, 1, "PORCA");
        ASSERT_EQ(Codigos(d), (V{"000003"}));
        d.btnOk->Click();
    });
    EXPECT_THROW(TfrmDlgPesquisaProduto::Pesquisar(ambiente, r, 42), core::EValidationError);
    EXPECT_FALSE(brevanto::LocalConfig().ReadBool("Miscelaneas.OcultarEstoqueZero", false))
        << "not saved when the check raised";
}

// Price visibility is settled as soon as the dialog is constructed, so it can be checked before
// anything is shown. The A prices appear because the permission alone is enough, although the
// company switch is off; the wholesale prices have neither and stay hidden. With
// equiparadaIndustria off, the IPI rate and the retail price with IPI disappear, but not the A
// price with IPI.
TEST_F(PesquisaProdutoTest, PricesShownFollowCompanyAndPermissions) {
    ambiente.equiparadaIndustria = false;
    ambiente.exibirPrecosAB = false;
    ambiente.podeVerPrecosAB = true;
    ambiente.exibirPrecosAtacado = false;
    ambiente.podeVerPrecosAtacado = false;
    TfrmDlgPesquisaProduto d(ambiente);
    EXPECT_FALSE(d.DetalheVisivel("IPI %"));
    EXPECT_FALSE(d.DetalheVisivel("Pr. Vr AV + IPI"));
    EXPECT_TRUE(d.DetalheVisivel("Pr. A"));
    EXPECT_TRUE(d.DetalheVisivel("Pr. A + IPI"));
    EXPECT_FALSE(d.DetalheVisivel("Pr. Atacado AV"));
    EXPECT_FALSE(d.DetalheVisivel("Pr. At AP + IPI"));
    // 8 lacks 0x02. The options are set before the dialog is shown, and their effect on the
    // details is checked after that.
    d.Opcoes = 8;
    ASSERT_TRUE(ui::test::ShowActive(d));
    EXPECT_FALSE(d.DetalheVisivel("Disp. Total")) << "option 0x02 not given";
    EXPECT_TRUE(d.DetalheVisivel("Pr. Varejo AP"));
    d.close();
}

// Covers the keyboard paths of the search box. No search has been run yet when Alt+E is pressed,
// so there is no product to consult and the message appears.
TEST_F(PesquisaProdutoTest, KeysChooseFieldsAndTheLegendIsShown) {
    TfrmDlgPesquisaProduto d(ambiente);
    ASSERT_TRUE(ui::test::ShowActive(d));
    {
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectMessage(ui::MsgIcon::Information, "Consulta de estoque",
                              "Escolha um produto para consultar o estoque das lojas");
        QTest::keyClick(d.edtWhat, Qt::Key_E, Qt::AltModifier);
    }
    // For the three keys pressed here, the field index is the key number less 2: F9 gives 7, F2
    // gives 0 and F5 gives 3.
    QTest::keyClick(d.edtWhat, Qt::Key_F9);
    EXPECT_EQ(d.cboCampo->currentIndex(), 7);
    QTest::keyClick(d.edtWhat, Qt::Key_F2);
    EXPECT_EQ(d.cboCampo->currentIndex(), 0);
    QTest::keyClick(d.edtWhat, Qt::Key_F5);
    EXPECT_EQ(d.cboCampo->currentIndex(), 3);
    // The limit that applies while field 3 is selected.
    EXPECT_EQ(d.edtWhat->maxLength(), 100);
    EXPECT_EQ(d.cboCampo->toolTip().toStdString(), forms::LegendaTeclasPesquisaProduto());
    d.edtWhat->setFocus();
    QTest::keyClick(d.edtWhat, Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(d.edtAplicacao->hasFocus());
    // Typed in lower case on purpose; the box turns it into capitals, the form in which the notes
    // are stored.
    QTest::keyClicks(d.edtAplicacao, "freio");
    EXPECT_EQ(d.edtAplicacao->Text(), "FREIO");
    d.btnPesquisar->Click();
    // Field 3 is still selected and PORCA has no reference, so only the application text can have
    // found it, through the notes.
    EXPECT_EQ(Codigos(d), (V{"000003"}));
    d.edtWhat->setFocus();
    QTest::keyClicks(d.edtWhat, "P");
    EXPECT_EQ(d.edtAplicacao->Text(), "") << "typing in the search box clears the application box";

    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectMessage(ui::MsgIcon::None, ui::ApplicationTitle(), forms::LegendaCoresPesquisaProduto());
    d.btnAjuda->Click();
    d.close();
}

// The settings list has one extra item at the top, for remembering the last field, so item n
// stands for field n - 1. Item 8 is stored as 7, the default 1 is shown as item 2, and item 0 is
// stored as -1. The dialogs opened afterwards show how each stored value is used.
TEST_F(PesquisaProdutoTest, SettingsDialogChoosesTheFieldOfTheNextSearch) {
    {
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectDialog("frmDlgConfiguracoesPesquisaProduto", [](QDialog& dlg) {
            auto& c = static_cast<forms::TfrmDlgConfiguracoesPesquisaProduto&>(dlg);
            EXPECT_EQ(c.cboCampo->currentIndex(), 2) << "default 1 is item 2";
            EXPECT_EQ(c.cboCampo->itemText(0).toStdString(), "Lembrar último campo");
            c.cboCampo->setCurrentIndex(8);  // "Fabricante"
            c.chkPesquisarRefAdicPorDefault->setChecked(true);
            // A picture is saved only when the environment variable names a folder; an ordinary
            // run skips this.
            if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
                c.grab().save(capturas + "/TfrmDlgConfiguracoesPesquisaProduto.png");
            c.btnOk->Click();
        });
        EXPECT_TRUE(forms::TfrmDlgConfiguracoesPesquisaProduto::Configurar(brevanto::LocalConfig()));
    }
    EXPECT_EQ(brevanto::LocalConfig().IndiceCampoPesquisaProduto(), 7);
    {
        // A newly built dialog reads the settings just saved: the box for additional references is
        // ticked at construction, and the field is checked once the dialog is shown.
        TfrmDlgPesquisaProduto d(ambiente);
        EXPECT_TRUE(d.chkIncluirReferenciasAdicionais->isChecked());
        ASSERT_TRUE(ui::test::ShowActive(d));
        EXPECT_EQ(d.cboCampo->currentIndex(), 7);
        // Leaves field 3 and the text PX as the last search, which the end of the test expects to
        // find again.
        Buscar(d, 3, "PX");
        d.close();
    }
    {
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectDialog("frmDlgConfiguracoesPesquisaProduto", [](QDialog& dlg) {
            auto& c = static_cast<forms::TfrmDlgConfiguracoesPesquisaProduto&>(dlg);
            // Item 0 is stored as -1, meaning that no field is fixed and the last one used is
            // taken.
            c.cboCampo->setCurrentIndex(0);
            c.btnOk->Click();
        });
        forms::TfrmDlgConfiguracoesPesquisaProduto::Configurar(brevanto::LocalConfig());
        dialogs.ExpectDialog("frmDlgConfiguracoesPesquisaProduto", [](QDialog& dlg) {
            auto& c = static_cast<forms::TfrmDlgConfiguracoesPesquisaProduto&>(dlg);
            // If Cancel saved this choice, the stored value would become 4 instead of staying -1.
            c.cboCampo->setCurrentIndex(5);
            c.btnCancela->Click();
        });
        EXPECT_FALSE(forms::TfrmDlgConfiguracoesPesquisaProduto::Configurar(brevanto::LocalConfig()));
    }
    EXPECT_EQ(brevanto::LocalConfig().IndiceCampoPesquisaProduto(), -1) << "Cancel writes nothing";
    TfrmDlgPesquisaProduto d(ambiente);
    ASSERT_TRUE(ui::test::ShowActive(d));
    // With -1 stored, both the field and the text come from the search made two dialogs earlier,
    // not from a default.
    EXPECT_EQ(d.cboCampo->currentIndex(), 3) << "the field of the last search";
    EXPECT_EQ(d.edtWhat->Text(), "PX");
    d.close();
}

// The notes box shows the notes of the row under the cursor: at once after
// every search, and after each move; never the grid's "(Memo)".
TEST_F(PesquisaProdutoTest, NotesBoxShowsTheCurrentRowsNotesAtOnce) {
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgPesquisaProduto", [&](QDialog& dlg) {
        auto& d = static_cast<TfrmDlgPesquisaProduto&>(dlg);
        // Found by its object name, so renaming the label in the form breaks this lookup and the
        // test stops here.
        auto* notas = d.findChild<QLabel*>("edtAOBSERVACAO");
        ASSERT_NE(notas, nullptr);
        // Uses real key and mouse events where Buscar sets the controls directly, so focus and
        // events run as they do for a user.
        auto pesquisar = [&](int campo, const char* texto) {
            d.cboCampo->setCurrentIndex(campo);
            d.edtWhat->clear();
            d.edtWhat->setFocus();
            QTest::keyClicks(d.edtWhat, texto);
            QTest::mouseClick(d.btnPesquisar, Qt::LeftButton);
        };
        pesquisar(1, "PORCA");
        ASSERT_EQ(Codigos(d), (V{"000003"}));
        EXPECT_EQ(notas->text().toStdString(), "SERVE NO FREIO DIANTEIRO");
        pesquisar(1, "");
        ASSERT_EQ(Codigos(d), (V{"000002", "000001", "000003"}));
        EXPECT_EQ(notas->text().toStdString(), "") << "the first row has no notes";
        d.DBGrid1->setFocus();
        // Two steps down go from 000002 past 000001 to 000003. Only the last of these has notes,
        // so the box must follow the cursor.
        QTest::keyClick(d.DBGrid1, Qt::Key_Down);
        QTest::keyClick(d.DBGrid1, Qt::Key_Down);
        EXPECT_EQ(Campo(d, "ACODPRODUTO"), "000003");
        EXPECT_EQ(notas->text().toStdString(), "SERVE NO FREIO DIANTEIRO");
        // Back on 000001, which has no notes: the text of the row just left must be cleared.
        QTest::keyClick(d.DBGrid1, Qt::Key_Up);
        EXPECT_EQ(notas->text().toStdString(), "");
        pesquisar(4, "%FREIO%");
        ASSERT_EQ(Codigos(d), (V{"000003"}));
        EXPECT_EQ(notas->text().toStdString(), "SERVE NO FREIO DIANTEIRO");
        // Closes the dialog without choosing a product, hence the false result of Pesquisar below.
        d.reject();
    });
    std::shared_ptr<core::IBundle> r;
    EXPECT_FALSE(TfrmDlgPesquisaProduto::Pesquisar(ambiente, r, 10));
}

// Moving the cursor empties the similar list and starts a timer, and CarregarSemelhantes fills the
// list for the row where the cursor rests. The test calls that method itself instead of waiting
// for the timer.
TEST_F(PesquisaProdutoTest, SimilarProductsLoadForTheRestingRowAndCanBeHandedBack) {
    std::shared_ptr<core::IBundle> r;
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgPesquisaProduto", [&](QDialog& dlg) {
        auto& d = static_cast<TfrmDlgPesquisaProduto&>(dlg);
        Buscar(d, 1, "PARAFUSO");
        EXPECT_EQ(d.GridSemelhantes().rowCount(), 0) << "nothing before the timer";
        // The cursor is on 000002, which has no similar products and whose list hasn't been
        // loaded, so there is nothing to switch to.
        d.MudarDeGrid();
        EXPECT_FALSE(d.GradeSemelhantesAtiva()) << "an empty list keeps the result grid";
        d.Query1().Locate("ACODPRODUTO", rtl::Variant(std::string("000001")));
        EXPECT_TRUE(d.tmrCarregarSemelhantes->isActive());
        d.CarregarSemelhantes();
        EXPECT_FALSE(d.tmrCarregarSemelhantes->isActive());
        std::vector<std::string> filhos;
        for (int i = 0; i < d.GridSemelhantes().rowCount(); ++i) filhos.push_back(d.GridSemelhantes().CellText(i, 0));
        // 000003 has 3 in stock and 000002 has none, hence the order; 000005 is off the price list
        // and is dropped.
        EXPECT_EQ(filhos, (V{"000003", "000002"})) << "price-list products only, largest stock first";
        // 000001 is the last row of this result, so Next runs to the end of it, and the list is
        // still expected to be emptied.
        d.Query1().Next();
        EXPECT_EQ(d.GridSemelhantes().rowCount(), 0) << "emptied when the cursor moves";
        // The list was emptied, so it has to be located and loaded again before the grids can be
        // switched.
        d.Query1().Locate("ACODPRODUTO", rtl::Variant(std::string("000001")));
        d.CarregarSemelhantes();
        d.MudarDeGrid();
        EXPECT_TRUE(d.GradeSemelhantesAtiva());
        // With the similar grid active, OK hands back that grid's current row, its first one,
        // instead of the row of the main result.
        d.btnOk->Click();
    });
    ASSERT_TRUE(TfrmDlgPesquisaProduto::Pesquisar(ambiente, r, 10));
    EXPECT_EQ(r->GetString("codigo"), "000003");
    EXPECT_DOUBLE_EQ(r->GetFloat("estoque"), 3) << "the sales-sector stock of the similar product";
    EXPECT_DOUBLE_EQ(r->GetFloat("preco"), 0.4);
}

// Removes the connection while the timer is running and loads the list by hand. The error must be
// shown once and the timer stopped, since a running timer would try again and report the same
// error each time.
TEST_F(PesquisaProdutoTest, AFailingSimilarProductsLoadIsReportedOnce) {
    TfrmDlgPesquisaProduto d(ambiente);
    ASSERT_TRUE(ui::test::ShowActive(d));
    Buscar(d, 1, "PARAFUSO");
    d.tmrCarregarSemelhantes->start();
    // Moving leaves the global pointer null, which makes criarSessao throw. The local variable
    // keeps the connection object alive at the same address, so ambiente.banco stays valid.
    auto conexao = std::move(brevanto::Connection);
    {
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectExceptionBox("A conexão com o banco de dados foi encerrada");
        d.CarregarSemelhantes();
    }
    // The connection must go back before the dialog closes and later tests run. Nothing between
    // the two moves may leave the test early, or the connection would be destroyed together with
    // the local variable.
    brevanto::Connection = std::move(conexao);
    EXPECT_FALSE(d.tmrCarregarSemelhantes->isActive()) << "the timer stops instead of failing every second";
    d.close();
}

// Records which products the thumbnails ask the photo service for, and
// whether each provider may ask the photo server (false: the cache only).
struct FotosFake : brevanto::IProductImagesProviderFactory {
    // Product ids in the order of the load calls, gathered from all the providers this factory has
    // created.
    std::vector<std::string> pedidos;
    std::vector<bool> servidor;
    // A provider that only records. It keeps a reference to its factory, so the factory has to
    // outlive it; the tests do this by creating the factory before the dialog.
    struct P : brevanto::IProductImagesProvider {
        FotosFake& f;
        explicit P(FotosFake& x) : f(x) {}
        // Both handlers are dropped, so neither a picture nor an error ever arrives and only the
        // requests are observed.
        void SetOnImagem(TOnImagem) override {}
        void SetOnErro(TOnErro) override {}
        void Carregar(const std::string& id, bool) override { f.pedidos.push_back(id); }
    };
    // The server choice is recorded when a provider is created and the product id when it is asked
    // to load, so an empty servidor means that no provider was created at all.
    std::unique_ptr<brevanto::IProductImagesProvider> CriarProvider(bool, bool usarServidor) override {
        servidor.push_back(usarServidor);
        return std::make_unique<P>(*this);
    }
    void LimparCacheProduto(const std::string&) override {}
};

// The photos of the resting row load when the company has photos on; the
// photo server is asked only with the WMS integration on as well, otherwise
// they come from the local photo cache.
TEST_F(PesquisaProdutoTest, PhotosOfTheRestingRowComeFromThePhotoServiceWhenItIsOn) {
    // The factory is registered globally, which is why the test removes it again at its end;
    // otherwise later tests would get the fake.
    auto fotos = std::make_shared<FotosFake>();
    brevanto::RegistrarProductImagesProviderFactory(fotos);
    // One case: the two switches, then the product ids and server flags expected in the fake.
    struct TCaso {
        const char* nome;
        bool fotos, wms;
        std::vector<std::string> pedidos;
        std::vector<bool> servidor;
    };
    // The first case keeps the WMS integration on while photos are off, which shows that the
    // integration alone requests nothing.
    const TCaso casos[] = {
        {"photos off", false, true, {}, {}},
        {"photos on, without the WMS integration: the cache", true, false, {"p-1"}, {false}},
        {"photos and the WMS integration on: the server", true, true, {"p-1"}, {true}},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The same fake serves all the cases, so the records of the previous one are cleared
        // first.
        fotos->pedidos.clear();
        fotos->servidor.clear();
        // Both switches are set before the dialog is constructed, and each case builds a new
        // dialog.
        ambiente.usaFotosServidorWms = c.fotos;
        ambiente.temIntegracaoWms = c.wms;
        TfrmDlgPesquisaProduto d(ambiente);
        ASSERT_TRUE(ui::test::ShowActive(d));
        Buscar(d, 1, "PARAFUSO S");
        // The timer starts when the cursor lands on a row, even in the case with photos off; the
        // switches matter only when the images are loaded.
        EXPECT_TRUE(d.tmrLoadImages->isActive()) << "the cursor landed on a row";
        // A wait of at least 200 milliseconds, so that moving quickly through the rows doesn't
        // request photos for each one.
        EXPECT_GE(d.tmrLoadImages->interval(), 200);
        // Called directly, so the test doesn't have to wait for the timer.
        d.CarregarImagens();
        EXPECT_EQ(fotos->pedidos, c.pedidos);
        EXPECT_EQ(fotos->servidor, c.servidor);
        d.close();
    }
    brevanto::RegistrarProductImagesProviderFactory(nullptr);
}

// A click on thumbnail n opens the photo viewer on photo n, Ctrl+Shift+F on
// photo 1, each for the selected product; without one, the error.
TEST_F(PesquisaProdutoTest, ThumbnailClickAndCtrlShiftFOpenThePhotoViewer) {
    auto fotos = std::make_shared<FotosFake>();
    brevanto::RegistrarProductImagesProviderFactory(fotos);
    ambiente.fotos = forms::TAmbienteProductImageView{"http://fotos", brevanto::Connection.get()};
    TfrmDlgPesquisaProduto d(ambiente);
    ASSERT_TRUE(ui::test::ShowActive(d));
    Buscar(d, 1, "PARAFUSO S");
    ASSERT_EQ(Campo(d, "ACODPRODUTO"), "000001");
    {
        ui::test::ScriptedDialogs dialogs;
        std::string visto;
        // Notes which product the viewer was opened for and then closes it. Without the reject the
        // viewer would stay open and the click that opened it would not return.
        auto olhar = [&](QDialog& dlg) {
            auto& v = static_cast<forms::TfrmDlgProductImageView&>(dlg);
            visto = v.Dados().codigo + " " + v.Dados().productId + " " + v.lblDescricaoProduto->text().toStdString();
            dlg.reject();
        };
        dialogs.ExpectDialog("frmDlgProductImageView", olhar);
        QTest::mouseClick(d.fmeThumbnails->imgThumbnail[1], Qt::LeftButton);
        EXPECT_EQ(visto, "000001 p-1 PARAFUSO SEXTAVADO");
        // Cleared so that the second check can't pass on the text left by the first viewer.
        visto.clear();
        dialogs.ExpectDialog("frmDlgProductImageView", olhar);
        QTest::keyClick(d.DBGrid1, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(visto, "000001 p-1 PARAFUSO SEXTAVADO");
    }
    // Finds nothing, so no product is selected and a thumbnail click must end in the error box
    // instead of the viewer.
    Buscar(d, 1, "NADA ASSIM");
    {
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectExceptionBox("Informe um item válido e tente novamente");
        QTest::mouseClick(d.fmeThumbnails->imgThumbnail[0], Qt::LeftButton);
    }
    d.close();
    brevanto::RegistrarProductImagesProviderFactory(nullptr);
}

// Quantities on pending purchase orders in varied shapes: several orders and
// items per product, cancelled items, sale orders, closed orders, fractions.
class PesquisaProdutoComprasPendentesTest : public PesquisaProdutoTest {
public:
    // Adds six products, each with a different mix of orders. Descriptions that start with
    // PENDENTE keep them out of the searches for PARAFUSO and PORCA.
    static void SetUpTestSuite() {
        PesquisaProdutoTest::SetUpTestSuite();
        const char* const produtos[][2] = {{"000010", "PENDENTE DOIS PEDIDOS"}, {"000011", "PENDENTE CANCELADO"},
                                           {"000012", "PENDENTE VENDA"},        {"000013", "PENDENTE FRACOES"},
                                           {"000014", "PENDENTE NENHUM"},       {"000015", "PENDENTE E FECHADO"}};
        // Ids continue from 10, clear of the base fixture's 1 to 6.
        int id = 10;
        for (const auto& p : produtos)
            Produto(id++, p[0], p[1], "", "", "", "null", "", "null", "null", "1", "F", "T", 1, 1, 3);
        // Orders 902 and 903 are open purchases, 904 is a sale and 905 a closed purchase. Of these
        // four, only items on the first two may count.
        const char* sql[] = {
            "insert into RODERAD (ID, NUMERO, TIPO, STATUS) values (902, 3, 'C', 'P')",
            "insert into RODERAD (ID, NUMERO, TIPO, STATUS) values (903, 4, 'C', 'P')",
            "insert into RODERAD (ID, NUMERO, TIPO, STATUS) values (904, 5, 'V', 'P')",
            "insert into RODERAD (ID, NUMERO, TIPO, STATUS) values (905, 6, 'C', 'F')",
        };
        for (const char* s : sql) ExecutarFora(s);
        // Quantities and units are held as text and go into the SQL as written, so 0.1 reaches the
        // server as that decimal and not as a rounded double.
        struct Item {
            int pedido, item;
            const char* produto;
            const char* qtde;
            const char* unidade;
            const char* status;
        };
        // Expected sums: 000010 gets 3 x 2 + 1.5 x 4 = 12 from two orders; 000013 gets 0.3 + 0.3 +
        // 0.7 = 1.3; 000015 gets 2 x 5 = 10, as its 6 are on the closed order. 000011 has only a
        // cancelled item and 000012 only a sale, so both get 0. Product 000002 already has 24 and
        // rises to 25.
        const Item itens[] = {
            {902, 1, "000010", "3", "2", "E"},   {903, 1, "000010", "1.5", "4", "E"},
            {902, 2, "000011", "9", "1", "C"},   {904, 1, "000012", "8", "1", "E"},
            {902, 3, "000013", "0.1", "3", "E"}, {903, 2, "000013", "0.1", "3", "E"},
            {903, 3, "000013", "0.7", "1", "E"}, {902, 4, "000015", "2", "5", "E"},
            {905, 1, "000015", "6", "1", "E"},   {902, 5, "000002", "1", "1", "E"},
        };
        for (const auto& i : itens)
            ExecutarFora(
                "insert into ITEMSPEDIDO (PEDIDO_ID, ITEM_ID, PRODUTO_ID, QTDE, NUNID_TRANS, STATUS) values (" +
                std::to_string(i.pedido) + ", " + std::to_string(i.item) + ", '" + i.produto + "', " + i.qtde + ", " +
                i.unidade + ", '" + i.status + "')");
    }

    // Each product's quantity to arrive as the former projection gave it: the
    // grouped items merged into the transaction's temporary table, read
    // through a left join.
    static std::map<std::string, double> QuantidadesPelaProjecao() {
        // Works on an attachment of its own, so the dialog's session isn't touched. The merge and
        // the read have to share one transaction, because the temporary rows belong to it.
        auto d = Db().Connect();
        db::Transaction tx(*d);
        tx.Start();
        db::Statement merge(*d, tx,
                            "merge into tbl_tmp_proj_itens_ped_compra d\n"
                            "using (\n"
                            "  select ip.produto_id acodproduto, sum(ip.qtde * ip.nunid_trans) quant\n"
                            "  from (select id from pedidos p where (p.tipo = 'C') and (p.status = 'P')) p\n"
                            "    inner join itemspedido ip on (p.id = ip.pedido_id and ip.status = 'E')\n"
                            "  group by 1) s on (d.acodproduto = s.acodproduto)\n"
                            "when matched then update set quant = s.quant\n"
                            "when not matched then insert (acodproduto, quant) values (s.acodproduto, s.quant)");
        merge.Execute();
        // The left join with coalesce gives an entry of 0 to products without pending items, so
        // the test can require an entry for every code it looks up.
        db::Statement st(*d, tx,
                         "select p.acodproduto, coalesce(pp.quant, 0) from produtos p left join "
                         "tbl_tmp_proj_itens_ped_compra pp on (p.acodproduto = pp.acodproduto)");
        st.Open();
        std::map<std::string, double> out;
        while (st.Fetch()) out[st.Value(0).AsString()] = st.Value(1).AsDouble();
        st.Close();
        // The merged rows were needed only for the read above, so they are discarded.
        tx.Rollback();
        return out;
    }
};

TEST_F(PesquisaProdutoComprasPendentesTest, QuantitiesToArriveMatchTheFormerProjection) {
    // The reference figures are computed once, before the dialog opens, and both searches are
    // compared with them.
    const auto esperado = QuantidadesPelaProjecao();
    std::shared_ptr<core::IBundle> r;
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgPesquisaProduto", [&](QDialog& dlg) {
        auto& d = static_cast<TfrmDlgPesquisaProduto&>(dlg);
        // Twice: the second search runs in a new transaction.
        for (int vez = 0; vez < 2; ++vez) {
            SCOPED_TRACE(vez);
            Buscar(d, 1, "");
            const auto codigos = Codigos(d);
            // Three products from the base fixture plus the six added here.
            ASSERT_EQ(codigos.size(), 9u);
            for (const auto& codigo : codigos) {
                SCOPED_TRACE(codigo);
                ASSERT_TRUE(d.Query1().Locate("ACODPRODUTO", rtl::Variant(codigo)));
                ASSERT_EQ(esperado.count(codigo), 1u);
                // Compared exactly, without tolerance: the search must give the very same number
                // as the projection, including for the fractions of 000013.
                EXPECT_EQ(d.Query1().FieldByName("QTDE_AG_CHEGADA").AsFloat(), esperado.at(codigo));
            }
        }
        // The figures themselves.
        const std::pair<const char*, double> casos[] = {{"000010", 12},  {"000011", 0}, {"000012", 0},
                                                        {"000013", 1.3}, {"000014", 0}, {"000015", 10},
                                                        {"000002", 25},  {"000001", 0}, {"000003", 0}};
        // Agreement alone would also hold if both calculations were wrong in the same way, so the
        // results are checked against figures worked out by hand.
        for (const auto& [codigo, qtde] : casos) {
            SCOPED_TRACE(codigo);
            ASSERT_TRUE(d.Query1().Locate("ACODPRODUTO", rtl::Variant(std::string(codigo))));
            EXPECT_DOUBLE_EQ(d.Query1().FieldByName("QTDE_AG_CHEGADA").AsFloat(), qtde);
        }
        d.btnCancela->Click();
    });
    EXPECT_FALSE(TfrmDlgPesquisaProduto::Pesquisar(ambiente, r, 10));
}

// Products enough for many reads of the grid, of two companies: prices with
// many ties, products without price, codes of both companies (the second's
// row shows the first's price) and codes of the second company only.
class PesquisaProdutoPorPrecoTest : public PesquisaProdutoTest {
public:
    // Fills in codes P00001 to P01200 for company 01. Every tenth code also has a row of company
    // 02, written first when the number divides by 20 and last when the remainder is 10. Codes
    // Q00001 to Q00060 exist for company 02 only. ALOCALIZACAO holds the company number, so the
    // helpers can tell apart two rows of one code.
    static void SetUpTestSuite() {
        PesquisaProdutoTest::SetUpTestSuite();
        // The second company gets its own parameter row, as the base fixture did for company 01.
        // Prices in the block below repeat every 300 codes: items 1 and 301 both cost 7 / 4 =
        // 1.75. Multiples of 97 have no price and other multiples of 89 cost 0, so null and zero
        // both occur in the sort.
        ExecutarFora("insert into TABPARAM (ACODEMPRESA, DIAS_LIMITE_VENDA_PROD_DESAT) values ('02', 30)");
        // The second company's rows of shared codes are written first for
        // some codes and last for others.
        const char* const bloco =
            "execute block as\n"
            "declare i integer = 1;\n"
            "declare codigo varchar(14);\n"
            "begin\n"
            "  while (i <= 1200) do\n"
            "  begin\n"
            "    codigo = 'P' || lpad(i, 5, '0');\n"
            "    if (mod(i, 20) = 0) then\n"
            "      insert into produtos (id, acodproduto, acodempresa, adescricao, tipoproduto, linativo,\n"
            "        lsainalistadeprecos, nprecovenda, alocalizacao, nestoqatual)\n"
            "      values (5000 + :i, :codigo, '02', 'ITEM ' || :codigo, '1', 'F', 'T', 1000 - :i, '02', 2);\n"
            "    insert into produtos (id, acodproduto, acodempresa, adescricao, tipoproduto, linativo,\n"
            "      lsainalistadeprecos, nprecovenda, alocalizacao, nestoqatual)\n"
            "    values (1000 + :i, :codigo, '01', 'ITEM ' || :codigo, '1', 'F', 'T',\n"
            "      case when mod(:i, 97) = 0 then null when mod(:i, 89) = 0 then 0 else mod(:i * 7, 300) / 4.0 end,\n"
            "      '01', 1);\n"
            "    if (mod(i, 20) = 10) then\n"
            "      insert into produtos (id, acodproduto, acodempresa, adescricao, tipoproduto, linativo,\n"
            "        lsainalistadeprecos, nprecovenda, alocalizacao, nestoqatual)\n"
            "      values (5000 + :i, :codigo, '02', 'ITEM ' || :codigo, '1', 'F', 'T', 1000 - :i, '02', 2);\n"
            "    insert into produtos_estoque (acodempresa, acodproduto, setor_id, nestoqatual)\n"
            "      values ('01', :codigo, 1, 1);\n"
            "    i = i + 1;\n"
            "  end\n"
            "  i = 1;\n"
            "  while (i <= 60) do\n"
            "  begin\n"
            "    codigo = 'Q' || lpad(i, 5, '0');\n"
            "    insert into produtos (id, acodproduto, acodempresa, adescricao, tipoproduto, linativo,\n"
            "      lsainalistadeprecos, nprecovenda, alocalizacao, nestoqatual)\n"
            "    values (8000 + :i, :codigo, '02', 'ITEM ' || :codigo, '1', 'F', 'T',\n"
            "      iif(mod(:i, 13) = 0, null, mod(:i, 30) / 2.0), '02', 2);\n"
            "    insert into produtos_estoque (acodempresa, acodproduto, setor_id, nestoqatual)\n"
            "      values ('02', :codigo, 1, 2);\n"
            "    i = i + 1;\n"
            "  end\n"
            "end";
        // The block runs on the server as a single statement, which avoids a call per row, and is
        // committed so that the dialog's own transactions can see the rows.
        auto d = Db().Connect();
        db::Transaction tx(*d);
        tx.Start();
        d->ExecuteImmediate(tx, bloco);
        tx.Commit();
    }

    // Code, company and price of every row a statement gives, in its order,
    // read by an attachment of the test's own.
    static std::vector<std::string> Linhas(const std::string& sql) {
        auto d = Db().Connect();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        db::Statement st(*d, tx, sql);
        st.Open();
        std::vector<std::string> r;
        // Column positions are looked up once, before the loop. The company is read from
        // ALOCALIZACAO, where this fixture stores it.
        const int codigo = st.ColumnIndex("ACODPRODUTO"), empresa = st.ColumnIndex("ALOCALIZACAO"),
                  preco = st.ColumnIndex("NPRECOVENDA");
        // A missing price is written as a dash to keep it distinct from a price of 0. Each line
        // has the form code/company/price, with the price last so that EmpatesOrdenados can cut it
        // off.
        while (st.Fetch())
            r.push_back(st.AsString(codigo) + "/" + st.AsString(empresa) + "/" +
                        (st.IsNull(preco) ? std::string("-") : std::to_string(st.AsDouble(preco))));
        st.Close();
        tx.Commit();
        return r;
    }
    // The same of every row of the grid, read to its end.
    static std::vector<std::string> LinhasDaGrade(TfrmDlgPesquisaProduto& d) {
        // Until this loop ends the model holds only the first rows, and rowCount would miss the
        // rest.
        ui::TDBGridModel& m = d.GridModel();
        while (m.canFetchMore(QModelIndex())) m.fetchMore(QModelIndex());
        db::TField& codigo = d.Query1().FieldByName("ACODPRODUTO");
        db::TField& empresa = d.Query1().FieldByName("ALOCALIZACAO");
        db::TField& preco = d.Query1().FieldByName("NPRECOVENDA");
        std::vector<std::string> r;
        // Builds lines in exactly the format of Linhas, with the dash and the same number
        // formatting, so the two lists can be compared as plain text.
        for (int i = 0; i < m.rowCount(); ++i) {
            const rtl::Variant p = d.Query1().PeekValue(i, preco);
            r.push_back(d.Query1().PeekValue(i, codigo).AsString() + "/" + d.Query1().PeekValue(i, empresa).AsString() +
                        "/" + (p.IsNull() ? std::string("-") : std::to_string(p.AsDouble())));
        }
        return r;
    }
    // The rows with each run of equal prices in code and company order: the
    // former statement left the order of equal prices to the server's sort.
    static std::vector<std::string> EmpatesOrdenados(std::vector<std::string> linhas) {
        // The price is whatever follows the last slash.
        auto preco = [](const std::string& l) { return l.substr(l.rfind('/')); };
        // Each round takes one run of neighbouring lines with the same price, from i up to but not
        // including fim, and sorts it as text, which means by code and then company. For example,
        // P00301 before P00001, both at 1.75, are swapped. Runs are never moved, so a wrong order
        // of prices still shows up, and the method serves ascending and descending lists alike.
        for (std::size_t i = 0; i < linhas.size();) {
            std::size_t fim = i + 1;
            while (fim < linhas.size() && preco(linhas[fim]) == preco(linhas[i])) ++fim;
            std::sort(linhas.begin() + static_cast<std::ptrdiff_t>(i),
                      linhas.begin() + static_cast<std::ptrdiff_t>(fim));
            i = fim;
        }
        return linhas;
    }
    // A click on the title of the column showing `campo`.
    static void ClicarTituloDe(TfrmDlgPesquisaProduto& d, const char* campo) {
        // Stays -1 when no visible column shows the field. The assertion then leaves this helper
        // only, and the calling test goes on.
        int coluna = -1;
        for (int c = 0; c < d.GridModel().VisibleColumnCount(); ++c)
            if (d.GridModel().VisibleColumn(c).fieldName == campo) coluna = c;
        ASSERT_GE(coluna, 0) << campo;
        QHeaderView* titulos = d.DBGrid1->horizontalHeader();
        // The middle of the title, in the coordinates of the header's viewport, which is the
        // widget that receives the click; a point near the edge could start a column resize
        // instead.
        const QPoint centro(titulos->sectionViewportPosition(coluna) + titulos->sectionSize(coluna) / 2,
                            titulos->height() / 2);
        QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {}, centro);
        // Lets anything the click has queued run before the caller looks at the result.
        QApplication::processEvents();
    }
};

// Ordered by the price column (its title clicked once, then again for the
// descending order), the search lists the rows the former statement (ordered
// by the procedure's price) listed, in its order of prices, reading only the
// first ones at once; rows of equal price may come in another order, as the
// former statement left their order to the server's sort.
TEST_F(PesquisaProdutoPorPrecoTest, ThePriceOrderListsTheRowsOfTheFormerStatement) {
    // Compares the grid with the search's own statement run separately under a different ORDER BY.
    // Conditions and columns are therefore identical, and only the ordering is under test.
    TfrmDlgPesquisaProduto d(ambiente);
    d.Opcoes = 10;
    ASSERT_TRUE(ui::test::ShowActive(d));
    Buscar(d, 1, "");
    // The order of the two passes matters: the first click on the title sorts ascending, and the
    // second click on the same title reverses it.
    for (const char* sentido : {"", " DESC"}) {
        SCOPED_TRACE(std::string("ordered by price") + sentido);
        ClicarTituloDe(d, "NPRECOVENDA");
        EXPECT_EQ(d.TextoStatus(2), "Ordernado por: Preço Venda");
        ASSERT_TRUE(d.TemResultado());
        const std::string sql = d.Query1().SQLText();
        // Searches from the end, so an ORDER BY inside a subquery wouldn't be mistaken for the
        // final one.
        const auto ordem = sql.rfind("ORDER BY ");
        ASSERT_NE(ordem, std::string::npos) << sql;
        // The statement orders by the indexed copy of the price.
        EXPECT_EQ(rtl::Trim(sql.substr(ordem)), std::string("ORDER BY p.nprecovenda_pesq") + sentido);
        // Keeps the statement up to its final ORDER BY and sorts by the price column it returns
        // instead of the indexed copy.
        const std::vector<std::string> esperado = Linhas(sql.substr(0, ordem) + "ORDER BY NPRECOVENDA" + sentido);
        ASSERT_GT(esperado.size(), 1200u);
        // Has to be checked before LinhasDaGrade, which reads the grid to its end.
        EXPECT_LT(d.GridModel().rowCount(), static_cast<int>(esperado.size())) << "only the first rows read";
        const std::vector<std::string> linhas = LinhasDaGrade(d);
        // Equal prices are put in the same order on both sides first, since neither statement
        // fixes their order.
        EXPECT_EQ(EmpatesOrdenados(linhas), EmpatesOrdenados(esperado));
        // Makes sure the comparison above depends on that tie sorting; if the ties were already in
        // order, the data would prove less.
        EXPECT_NE(EmpatesOrdenados(esperado), esperado) << "the fixture has equal prices out of code order";
    }
    d.close();
}

// Shows the dialog with a real result and saves a picture of it. All three saleable products start
// with P, so the list has three rows.
TEST_F(PesquisaProdutoTest, Screenshot) {
    TfrmDlgPesquisaProduto d(ambiente);
    d.Opcoes = 10;
    ASSERT_TRUE(ui::test::ShowActive(d));
    Buscar(d, 1, "P");
    // Row 1 is the second one, 000001, the product with a photo id and similar products.
    d.GridModel().SetCurrentRow(1);
    // The picture is always written here, so the test fails where this path can't be written; the
    // copy below is made only when the environment variable names a folder.
    EXPECT_TRUE(d.grab().save("/tmp/pesquisa_produto.png"));
    if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
        d.grab().save(capturas + "/TfrmDlgPesquisaProduto.png");
    d.close();
}

}  // namespace
