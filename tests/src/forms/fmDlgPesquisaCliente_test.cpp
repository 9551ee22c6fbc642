// The customer search on a fresh database.
#include "forms/fmDlgPesquisaCliente.h"
#include "../brevanto/ConfigTeste.h"
#include "../brevanto/PessoasTeste.h"
#include "brevanto/qvIBQuery.h"
#include "forms/fmDlgPesquisaCEP.h"
#include "forms/fmDlgPesquisaFormasPgto.h"
#include "forms/fmDlgPesquisaForn.h"
#include "forms/fmDlgPesquisaGruposClientes.h"
#include "forms/fmDlgValidacaoCEP.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <fstream>

#include "brevanto/uConstantes.h"
#include "brevanto/uLocalConfig.h"
#include "forms/CustomEdit.h"
#include "forms/qvButton.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/dmImageLists.h"

namespace {

using brevanto::teste::PessoasTest;

// Drives the search dialogs through their real widgets against one seeded database. A test queues
// a callback in ScriptedDialogs and then calls the dialog's static search method; the callback
// receives the opened dialog, searches, checks the grid and ends it with Ok or a rejection.
// Control then returns to the test, which checks the returned flag and the bundle. The rows are
// inserted once for the whole suite, so a changed or added row can alter the expected lists of
// several tests, while the configuration and layout folder are set up afresh for each test.
class PesquisaClienteTest : public PessoasTest {
public:
    static void SetUpTestSuite() {
        PrepararPessoas();
        // Rows chosen so that a broken filter shows up in some expected list. Four values of
        // TIPO_CADASTRO share the prefix ALFA, customer 5 differs by being inactive, and customer
        // 6 has a CPF of two blanks, not null, beside a filled ACGC. Customer 8 holds the words
        // BETA ALFA in its address, the reverse of the order in the name of customer 1.
        const char* clientes[] = {
            ("(1, 'N', 'F', 'ALFA DE BETA', 'AB', '52998224725', null, '8532221111', '85999990000', 'RUA UM', 'F', "
             "'01')"),
            "(2, 'C', 'F', 'ALFA CONVENIO', null, null, null, null, null, null, 'F', null)",
            "(3, 'Q', 'F', 'ALFA CHEQUE', null, null, null, null, null, null, 'F', null)",
            "(4, 'A', 'J', 'ALFA ADM', null, null, null, null, null, null, 'F', null)",
            "(5, 'N', 'F', 'ALFA INATIVO', null, null, null, null, null, null, 'T', null)",
            "(6, 'N', 'J', 'ALFA EMPRESA', null, '  ', '11222333000181', null, null, null, 'F', null)",
            "(7, 'N', 'F', 'BLOQUEADO SEM ATRASO', null, null, null, null, null, null, 'F', null)",
            "(8, 'N', 'F', 'EM ATRASO', null, null, null, null, null, 'AV BETA ALFA', 'F', null)",
        };
        for (const char* c : clientes)
            ExecutarFora(std::string("insert into CLIENTE (ACODCLIENTE, TIPO_CADASTRO, ATIPO, ANOME, AAPELIDO, ACPF, "
                                     "ACGC, AFONE, ACELULAR, AENDERECO, LINATIVO, PAGAMENTO) values ") +
                         c);
        ExecutarFora("insert into FORMAS_PGTO (CODIGO, DESCRICAO, FLAGS) values ('01', 'DINHEIRO', 1)");
        ExecutarFora("insert into FORMAS_PGTO (CODIGO, DESCRICAO, FLAGS) values ('02', 'INTERNO', 2)");
        // Customer 7 has a blocked account and customer 8 has two open ones. The second account of
        // customer 8 matters: a query that joins accounts to receivables without care would count
        // each overdue bill twice.
        ExecutarFora("insert into CONTAS (ID, NOME, CLIENTE_ID, BLOQUEADA) values (1, 'C7', 7, 'T')");
        ExecutarFora("insert into CONTAS (ID, NOME, CLIENTE_ID, BLOQUEADA) values (2, 'C8', 8, 'F')");
        ExecutarFora("insert into CONTAS (ID, NOME, CLIENTE_ID, BLOQUEADA) values (3, 'C8B', 8, 'F')");
        // Gives customer 8 two bills of status 'A', with ids 1 and 2 due on 2020-01-01 and
        // 2020-01-02, so the expected overdue count is 2.
        for (int i = 1; i <= 2; ++i)
            ExecutarFora("insert into CONTASRECEBER (ID, CLIENTE_ID, STATUS, DATA_VENCTO) values (" +
                         std::to_string(i) + ", 8, 'A', '2020-01-0" + std::to_string(i) + "')");
        // As old as the first bill of customer 8 but with status 'B'. It must not turn customer 7
        // red, which proves that the due date alone does not decide.
        ExecutarFora(
            "insert into CONTASRECEBER (ID, CLIENTE_ID, STATUS, DATA_VENCTO) values (3, 7, 'B', '2020-01-01')");
        // Suppliers 1 and 2 are both carriers whose document starts with 123, one in ACPF and the
        // other in ACGC, and they differ in activity. Supplier 3 has another type and no document,
        // so it drops out of both supplier searches.
        ExecutarFora(
            "insert into FORNECEDOR (ACODFORNECEDOR, ARAZAOSOCIAL, ATIPOCADASTRO, LINATIVO, ACPF) values (1, "
            "'TRANSPORTES RAPIDO', 'T', 'F', '12300000000')");
        ExecutarFora(
            "insert into FORNECEDOR (ACODFORNECEDOR, ARAZAOSOCIAL, ATIPOCADASTRO, LINATIVO, ACGC) values (2, "
            "'TRANSPORTES PARADO', 'T', 'T', '12399999000100')");
        ExecutarFora(
            "insert into FORNECEDOR (ACODFORNECEDOR, ARAZAOSOCIAL, ATIPOCADASTRO, LINATIVO) values (3, "
            "'FABRICA TUDO', 'B', 'F')");
        ExecutarFora(
            "insert into CIDADE (ID, CIDADE_COD_IBGE, CIDADE_DESCRICAO, UF_COD_IBGE) values (1, '2304400', "
            "'FORTALEZA', 23)");
        ExecutarFora(
            "insert into BAIRRO (BAIRRO_ID, BAIRRO_DESCRICAO, CIDADE_COD_IBGE) values (1, 'CENTRO', '2304400')");
        // Has no city code on purpose: the postal code that points to this district must still be
        // found, with an empty city name.
        ExecutarFora("insert into BAIRRO (BAIRRO_ID, BAIRRO_DESCRICAO) values (2, 'SEM CIDADE')");
        ExecutarFora(
            "insert into CEPS (ACEP, ALOGRADOURO, AUF, BAIRRO_ID, TIPO_ID) values ('60060000', "
            "'SENADOR POMPEU', 'CE', 1, 1)");
        // The null TIPO_ID tests that a street without a type is still listed and keeps its name,
        // where an inner join would drop the row and joining with null would blank the text.
        ExecutarFora(
            "insert into CEPS (ACEP, ALOGRADOURO, AUF, BAIRRO_ID, TIPO_ID) values ('60061000', "
            "'CENTRO VELHO', 'CE', 1, null)");
        ExecutarFora(
            "insert into CEPS (ACEP, ALOGRADOURO, AUF, BAIRRO_ID, TIPO_ID) values ('01001000', "
            "'DA SE', 'SP', 2, 1)");
    }

    // The path must point to the new file before the local configuration is released, so that its
    // next use works on this test's file. The file has no minimum search length, which leaves the
    // default of 3 in force until a test writes another value.
    void SetUp() override {
        ui::test::EnsureApplication();
        ui::TImageLists::Criar();
        brevanto::ArquivoConfigLocal = pasta.Arquivo("bv_config.ini");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before anything reads it.
        std::ofstream(brevanto::ArquivoConfigLocal) << "[Data Location]\nservername=localhost\n";
        brevanto::LiberarLocalConfig();
        forms::TfrmDlgPesquisa::SetPastaLayout(pasta.Caminho());
    }
    // The layout folder is static state of the dialog class and outlives the fixture, so it is
    // cleared here, before the member pasta is destroyed.
    void TearDown() override {
        brevanto::LiberarLocalConfig();
        forms::TfrmDlgPesquisa::SetPastaLayout("");
        PessoasTest::TearDown();
    }

    // Reads one field down the grid in display order, so comparing the result checks the sorting
    // as well as the content. ColumnOfField gives -1 for a hidden column, so ask for visible
    // fields. An empty grid gives an empty vector.
    static std::vector<std::string> Coluna(forms::TfrmDlgPesquisa& d, const std::string& campo) {
        std::vector<std::string> out;
        const int col = d.GridModel().ColumnOfField(campo);
        for (int r = 0; r < d.GridModel().rowCount(); ++r) out.push_back(d.GridModel().CellText(r, col));
        return out;
    }
    // Runs one search as the user would. The field is chosen before the text because the length
    // limit of the edit depends on it, 10 for field 0 and 60 for field 6. Messages that the search
    // will raise must be queued before this call, since they open inside the click.
    static void Buscar(forms::TfrmDlgPesquisa& d, int campo, const std::string& texto) {
        d.cboCampo->setCurrentIndex(campo);
        d.edtWhat->SetText(texto);
        d.btnPesquisar->Click();
    }
    // Parses "Name=Value;" pairs into the configuration object that PesquisarComOpcoes takes;
    // PesquisarComTexto receives the same kind of text directly.
    static std::shared_ptr<core::IConfiguration> Opcoes(const std::string& texto) {
        auto o = core::TConfiguration::Create();
        o->SetDelimitedText(texto);
        return o;
    }

    // gtest builds a new fixture object for each test, so each one gets its own folder for the
    // configuration file and the grid layouts.
    brevanto::teste::PastaTemp pasta;
};

using Nomes = std::vector<std::string>;

TEST_F(PesquisaClienteTest, DefaultSearchListsActiveCustomersOfEveryTypeAndReturnsTheRow) {
    std::shared_ptr<core::IBundle> r;
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgPesquisaCliente", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgPesquisaCliente&>(dlg);
        EXPECT_EQ(d.windowTitle().toStdString(), "Pesquisa Cliente/Convênio/Adm. de Cartão");
        EXPECT_EQ(d.cboCampo->currentIndex(), 1);
        Buscar(d, 1, "ALFA");
        // Sorted by name. ALFA INATIVO is missing because it is inactive, and EM ATRASO because a
        // search by name does not look at the address, where it has ALFA.
        EXPECT_EQ(Coluna(d, "ANOME"),
                  (Nomes{"ALFA ADM", "ALFA CHEQUE", "ALFA CONVENIO", "ALFA DE BETA", "ALFA EMPRESA"}));
        // Rows count from 0, so row 4 is the fifth, ALFA EMPRESA. Its blank CPF makes the box
        // switch to the CNPJ; just the first two digits are compared, which holds with or without
        // punctuation in the shown number.
        d.GridModel().SetCurrentRow(4);
        EXPECT_EQ(d.lblCpfCnpj->text().toStdString(), "CNPJ");
        EXPECT_EQ(d.edtCpfCnpj->text().toStdString().find("11"), 0u);
        // Saves a picture of the dialog when the environment variable names a folder; with the
        // variable unset or empty the test runs the same without it.
        if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
            d.grab().save(capturas + "/TfrmDlgPesquisaCliente.png");
        d.btnOk->Click();
    });
    ASSERT_TRUE(forms::TfrmDlgPesquisaCliente::PesquisarComOpcoes(
        r, Opcoes("ExibirClientes=True;ExibirConvenios=True;ExibirClientesDeCheque=True;ExibirAdmCartao=True;")));
    EXPECT_EQ(r->GetInteger("codigo"), 6);
    EXPECT_EQ(r->GetString("nome"), "ALFA EMPRESA");
    EXPECT_EQ(r->GetString("tipo"), "J");
    EXPECT_EQ(r->GetString("cpf_cnpj"), "11222333000181") << "a blank CPF gives the CNPJ";
}

// The person type box names the type of the row under the cursor, at once
// after the search and after each move.
TEST_F(PesquisaClienteTest, PersonTypeBoxNamesTheType) {
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgPesquisaCliente", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgPesquisaCliente&>(dlg);
        // Found by object name and widget type, so renaming the label or changing its class fails
        // here. ASSERT leaves just this callback, not the whole test.
        auto* tipo = d.findChild<QLabel*>("edtATIPO");
        ASSERT_NE(tipo, nullptr);
        d.cboCampo->setCurrentIndex(1);
        d.edtWhat->clear();
        // Real key and mouse events are used from here on, so that the path from the widgets' own
        // signals to the type box is exercised, not just the setters.
        d.edtWhat->setFocus();
        QTest::keyClicks(d.edtWhat, "ALFA");
        QTest::mouseClick(d.btnPesquisar, Qt::LeftButton);
        ASSERT_EQ(Coluna(d, "ANOME"),
                  (Nomes{"ALFA ADM", "ALFA CHEQUE", "ALFA CONVENIO", "ALFA DE BETA", "ALFA EMPRESA"}));
        // The first row, ALFA ADM, is of type J and must be named without any cursor move. Down
        // then reaches ALFA CHEQUE, type F, and Ctrl+End the last row, ALFA EMPRESA, type J again.
        EXPECT_EQ(tipo->text().toStdString(), "Jurídica");
        d.DBGrid1->setFocus();
        QTest::keyClick(d.DBGrid1, Qt::Key_Down);
        EXPECT_EQ(tipo->text().toStdString(), "Física");
        QTest::keyClick(d.DBGrid1, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(tipo->text().toStdString(), "Jurídica");
        d.reject();
    });
    std::shared_ptr<core::IBundle> r;
    EXPECT_FALSE(forms::TfrmDlgPesquisaCliente::PesquisarComOpcoes(
        r, Opcoes("ExibirClientes=True;ExibirConvenios=True;ExibirClientesDeCheque=True;ExibirAdmCartao=True;")));
    EXPECT_EQ(forms::DescricaoTipoPessoa("F"), "Física");
    // A trailing blank is ignored, and a code that is neither F nor J comes back unchanged.
    EXPECT_EQ(forms::DescricaoTipoPessoa("J "), "Jurídica");
    EXPECT_EQ(forms::DescricaoTipoPessoa("X"), "X");
}

TEST_F(PesquisaClienteTest, ShortTextsAreRefusedInEveryField) {
    std::shared_ptr<core::IBundle> r;
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgPesquisaCliente", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgPesquisaCliente&>(dlg);
        // "12" is one character short of the default minimum of 3. Each refusal must leave the
        // dialog open and without a result, so that the user can go on typing.
        for (int campo : {0, 1, 6}) {
            SCOPED_TRACE(campo);
            dialogs.ExpectMessage(ui::MsgIcon::Information, "Pesquisa de clientes",
                                  "Digite ao menos 3 caracteres do que deseja pesquisar");
            Buscar(d, campo, "12");
            EXPECT_FALSE(d.TemResultado());
            EXPECT_TRUE(d.isVisible());
        }
        // Written while the dialog is open, and the very next search must obey it, so the minimum
        // has to be read at search time and not once on opening. Customer 5 stays out of the list
        // because it is inactive.
        brevanto::LocalConfig().WriteInteger("Pesquisas.qtde_min_caract_cliente", 0);
        Buscar(d, 0, "");
        EXPECT_EQ(Coluna(d, "ACODCLIENTE"), (Nomes{"1", "2", "3", "4", "6", "7", "8"}))
            << "minimum 0: everything the options allow, by code";
        d.reject();
    });
    EXPECT_FALSE(forms::TfrmDlgPesquisaCliente::PesquisarComTexto(r, "", false));
    ASSERT_TRUE(r) << "cancelling leaves an empty bundle, never a missing one";
    EXPECT_EQ(r->Count(), 0);
}

TEST_F(PesquisaClienteTest, InactiveCustomersOnlyWhenAsked) {
    std::shared_ptr<core::IBundle> r;
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgPesquisaCliente", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgPesquisaCliente&>(dlg);
        // The same text is used in both dialogs, so the option alone explains why customer 5 is
        // found here and missing in the second one.
        Buscar(d, 1, "ALFA I");
        EXPECT_EQ(Coluna(d, "ANOME"), (Nomes{"ALFA INATIVO"}));
        d.reject();
    });
    forms::TfrmDlgPesquisaCliente::PesquisarComTexto(r, "ExibirClientesInativos=True", true);
    dialogs.ExpectDialog("frmDlgPesquisaCliente", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgPesquisaCliente&>(dlg);
        Buscar(d, 1, "ALFA I");
        EXPECT_EQ(d.GridModel().rowCount(), 0) << "the default never lists inactive customers";
        d.reject();
    });
    forms::TfrmDlgPesquisaCliente::Pesquisar(r);
}

TEST_F(PesquisaClienteTest, FunctionKeysChooseFieldsAndAdvancedFindsWordsAnywhere) {
    std::shared_ptr<core::IBundle> r;
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgPesquisaCliente", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgPesquisaCliente&>(dlg);
        // F8 jumps to the advanced field, index 6, and F2 to the code field, index 0. Each jump
        // must also reset the length limit of the edit.
        QTest::keyClick(d.edtWhat, Qt::Key_F8);
        EXPECT_EQ(d.cboCampo->currentIndex(), 6);
        EXPECT_EQ(d.edtWhat->maxLength(), 60);
        QTest::keyClick(d.edtWhat, Qt::Key_F9);
        EXPECT_EQ(d.cboCampo->currentIndex(), 6) << "F9 changes nothing";
        // The words may have other text between them but must come in the typed order. BETA ALFA
        // matches the address 'AV BETA ALFA' and not the name 'ALFA DE BETA'; ALFA BETA, searched
        // next, does the opposite.
        d.edtWhat->SetText("BETA ALFA");
        d.btnPesquisar->Click();
        EXPECT_EQ(Coluna(d, "ANOME"), (Nomes{"EM ATRASO"})) << "found in the address";
        Buscar(d, 6, "ALFA BETA");
        EXPECT_EQ(Coluna(d, "ANOME"), (Nomes{"ALFA DE BETA"}));
        QTest::keyClick(d.edtWhat, Qt::Key_F2);
        EXPECT_EQ(d.cboCampo->currentIndex(), 0);
        EXPECT_EQ(d.edtWhat->maxLength(), 10);
        d.reject();
    });
    forms::TfrmDlgPesquisaCliente::PesquisarComTexto(r, "ExibirClientes=True", false);
}

TEST_F(PesquisaClienteTest, PhonesOnlyWithTheRight) {
    std::shared_ptr<core::IBundle> r;
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgPesquisaCliente", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgPesquisaCliente&>(dlg);
        EXPECT_EQ(d.GridModel().ColumnOfField("AFONE"), -1) << "the phone column is hidden";
        Buscar(d, 1, "ALFA DE");
        EXPECT_EQ(d.Query1().FieldByName("AFONE").AsString(), "") << "nor read";
        // Queued first because the refusal opens inside the next call, the search by phone in
        // field 3.
        dialogs.ExpectExceptionBox("Acesso negado");
        Buscar(d, 3, "8532");
        // 85322 begins the phone of customer 1, so a row here would reveal a number the user may
        // not see. The earlier search by name had filled the grid, so zero rows also shows that
        // this search ran.
        Buscar(d, 6, "85322");
        EXPECT_EQ(d.GridModel().rowCount(), 0) << "advanced search leaves the phones out";
        d.reject();
    });
    forms::TfrmDlgPesquisaCliente::PesquisarComTexto(r, "ExibirClientes=True;ExibirFone=False", false);
    dialogs.ExpectDialog("frmDlgPesquisaCliente", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgPesquisaCliente&>(dlg);
        // 8599 begins the ACELULAR of customer 1, while its AFONE begins with 8532. The phone
        // field therefore has to search both columns, although the AFONE column still shows the
        // other number.
        Buscar(d, 3, "8599");
        EXPECT_EQ(Coluna(d, "ANOME"), (Nomes{"ALFA DE BETA"}));
        EXPECT_EQ(Coluna(d, "AFONE"), (Nomes{"8532221111"}));
        d.reject();
    });
    forms::TfrmDlgPesquisaCliente::PesquisarComTexto(r, "ExibirClientes=True;ExibirFone=True", false);
}

TEST_F(PesquisaClienteTest, OverdueRowsAreRedAndTheBlockedMarkFollowsTheAccount) {
    std::shared_ptr<core::IBundle> r;
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgPesquisaCliente", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgPesquisaCliente&>(dlg);
        // Needed by the empty text and by the one-character codes searched below. The value stays
        // in the file of this test, so the second dialog relies on it too when it searches for
        // "7".
        brevanto::LocalConfig().WriteInteger("Pesquisas.qtde_min_caract_cliente", 0);
        Buscar(d, 0, "");
        const auto codigos = Coluna(d, "ACODCLIENTE");
        const auto blq = Coluna(d, "BLOQUEADA");
        for (std::size_t i = 0; i < codigos.size(); ++i) {
            SCOPED_TRACE(codigos[i]);
            // The mark comes from the accounts and the red from the bills, independently: 7 is
            // blocked but not red, 8 is red but not blocked. An unblocked row holds one blank, not
            // an empty text.
            EXPECT_EQ(blq[i], codigos[i] == "7" ? "*" : " ");
            EXPECT_EQ(d.LinhaVermelha(static_cast<int>(i)), codigos[i] == "8");
        }
        // Two bills times two accounts would give 4 if the joined rows were counted.
        Buscar(d, 0, "8");
        EXPECT_EQ(d.Query1().FieldByName("QTD_EM_ATRASO").AsInteger(), 2) << "counted once though it has two accounts";
        dialogs.ExpectExceptionBox("Acesso negado");  // nothing installed for the situation window here
        d.reject();
    });
    forms::TfrmDlgPesquisaCliente::PesquisarComTexto(r, "ExibirClientes=True", false);
    dialogs.Service().script.clear();
    ui::test::ScriptedDialogs vazio;
    vazio.ExpectDialog("frmDlgPesquisaCliente", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgPesquisaCliente&>(dlg);
        // No search has run in this dialog yet, so there is no current customer and the action
        // must ask for one instead of consulting.
        vazio.ExpectMessage(ui::MsgIcon::Information, "Consulta Situação do Cliente",
                            "Escolha um cliente para ver informações detalhadas");
        d.actConsultarSituacaoCliente->trigger();
        int consultado = 0;
        // Replaces the consultation with a function that records the code, so the test sees which
        // customer would be shown. Ctrl+F12 on the grid must pass on the current row, customer 7.
        d.SetConsultaSituacao([&](int c) { consultado = c; });
        Buscar(d, 0, "7");
        QTest::keyClick(d.DBGrid1, Qt::Key_F12, Qt::ControlModifier);
        EXPECT_EQ(consultado, 7);
        d.reject();
    });
    forms::TfrmDlgPesquisaCliente::PesquisarComTexto(r, "ExibirClientes=True", false);
}

TEST_F(PesquisaClienteTest, SupplierSearchByTypeAndActivity) {
    std::shared_ptr<core::IBundle> r;
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgPesquisaForn", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgPesquisaForn&>(dlg);
        // The supplier search accepts an empty text under the default configuration, where the
        // customer search demands three characters. Supplier 2 is left out as inactive and
        // supplier 3 by its type.
        Buscar(d, 1, "");
        EXPECT_EQ(Coluna(d, "ARAZAOSOCIAL"), (Nomes{"TRANSPORTES RAPIDO"})) << "active carriers only";
        d.btnOk->Click();
    });
    ASSERT_TRUE(forms::TfrmDlgPesquisaForn::PesquisarComTexto(r, "ExibirTransportadores=True;", false));
    EXPECT_EQ(r->GetInteger("codigo"), 1);
    EXPECT_EQ(r->GetString("cpf_cnpj"), "12300000000");
    dialogs.ExpectDialog("frmDlgPesquisaForn", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgPesquisaForn&>(dlg);
        // The document field looks in both columns: 123 begins the ACPF of supplier 1 and the ACGC
        // of supplier 2.
        Buscar(d, 3, "123");
        EXPECT_EQ(Coluna(d, "ACODFORNECEDOR"), (Nomes{"1", "2"}));
        EXPECT_FALSE(d.LinhaVermelha(0));
        EXPECT_TRUE(d.LinhaVermelha(1)) << "inactive rows are red";
        EXPECT_EQ(Coluna(d, "DESCR_INATIVO"), (Nomes{"Não", "Sim"}));
        d.reject();
    });
    forms::TfrmDlgPesquisaForn::PesquisarComTexto(r, "ExibirInativos=True", true);
}

TEST_F(PesquisaClienteTest, PostalCodeSearchByStateCityAndStreet) {
    std::shared_ptr<core::IBundle> r;
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgPesquisaCEP", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgPesquisaCEP&>(dlg);
        // The state is chosen first because the city list is filled from it.
        d.lkEditUF->setCurrentIndex(d.lkEditUF->findData("CE"));
        EXPECT_EQ(d.dlcbCidade->count(), 1) << "the cities of the chosen state";
        Buscar(d, 1, "");
        // The street type is put in front for display but does not take part in the sorting: by
        // stored name CENTRO VELHO precedes SENADOR POMPEU, whereas the displayed AVENIDA would
        // come first.
        EXPECT_EQ(Coluna(d, "ALOGRADOURO"), (Nomes{"CENTRO VELHO", "AVENIDA SENADOR POMPEU"}))
            << "a code without street type keeps its street";
        // The typed % works as a wildcard, so POMPEU is found at the end of the street name. That
        // leaves 60060000 as the row that Ok returns.
        Buscar(d, 1, "%POMPEU");
        d.btnOk->Click();
    });
    ASSERT_TRUE(
        forms::TfrmDlgPesquisaCEP::Pesquisar(brevanto::Connection->Database(), brevanto::Connection->Transaction(), r));
    EXPECT_EQ(r->GetString("cep"), "60060000");
    EXPECT_EQ(r->GetString("nome_cidade"), "FORTALEZA");
    EXPECT_EQ(r->GetString("cod_ibge"), "2304400");
    dialogs.ExpectDialog("frmDlgPesquisaCEP", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgPesquisaCEP&>(dlg);
        Buscar(d, 0, "010");
        EXPECT_EQ(Coluna(d, "ACEP"), (Nomes{"01001000"}));
        d.btnOk->Click();
    });
    ASSERT_TRUE(
        forms::TfrmDlgPesquisaCEP::Pesquisar(brevanto::Connection->Database(), brevanto::Connection->Transaction(), r));
    EXPECT_EQ(r->GetString("nome_cidade"), "") << "a district without city";
}

TEST_F(PesquisaClienteTest, PostalCodeConfirmationReturnsWhatTheUserChose) {
    // Reads the flag straight from the table, so the test checks what was stored and not just what
    // the dialog returned.
    auto aviso = [] { return ValorFora("select aviso_desativado from ceps where acep = '01001000'").AsString(); };
    struct Caso {
        const char* nome;
        bool marcar;
        bool ok;
        bool naoAvisar;
        const char* flag;
    } casos[] = {
        {"Cancel with the box ticked", true, false, false, "F"},
        {"Ok without the box", false, true, false, "F"},
        {"Ok with the box", true, true, true, "T"},
    };
    // The order of the cases matters: they share one postal code, and the last one stores "T" in
    // it. Run earlier, it would spoil the "F" that the other two expect. The first case proves
    // that cancelling discards a ticked box.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        ui::test::ScriptedDialogs dialogs;
        dialogs.ExpectDialog("frmDlgValidacaoCEP", [&](QDialog& dlg) {
            auto& d = static_cast<forms::TfrmDlgValidacaoCEP&>(dlg);
            EXPECT_EQ(d.lblCEP->text().toStdString(), "CEP: 01001000");
            EXPECT_FALSE(d.chkNaoAvisar->isChecked());
            d.chkNaoAvisar->setChecked(c.marcar);
            if (c.ok)
                d.btnOk->Click();
            else
                d.reject();
        });
        // Starts as the opposite of the expected value, so the check below fails if Validar leaves
        // the variable untouched.
        bool naoAvisar = !c.naoAvisar;
        EXPECT_EQ(forms::TfrmDlgValidacaoCEP::Validar(brevanto::Connection->Database(), "01001000", "CE", naoAvisar),
                  c.ok);
        EXPECT_EQ(naoAvisar, c.naoAvisar);
        EXPECT_EQ(aviso(), c.flag);
    }
}

TEST_F(PesquisaClienteTest, PaymentMethodAndGroupLookups) {
    std::shared_ptr<core::IBundle> r;
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgPesquisaFormasPgto", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgPesquisaFormasPgto&>(dlg);
        EXPECT_EQ(d.windowTitle().toStdString(), "Pesquisa de formas de pagamento");
        Buscar(d, 1, "");
        EXPECT_EQ(Coluna(d, "CODIGO"), (Nomes{"00", "01", "02"})) << "the user of code 0 sees every method";
        QTest::keyClick(d.edtWhat, Qt::Key_F2);
        d.edtWhat->SetText("");
        // The letter is rejected, 0 and 1 are taken, and the 2 no longer fits, which leaves "01".
        // The search then returns the method DINHEIRO.
        QTest::keyClicks(d.edtWhat, "0a12");
        EXPECT_EQ(d.edtWhat->Text(), "01") << "two digits at most";
        d.btnPesquisar->Click();
        d.btnOk->Click();
    });
    ASSERT_TRUE(forms::TfrmDlgPesquisaFormasPgto::Pesquisar(r));
    EXPECT_EQ(r->GetString("codigo"), "01");
    EXPECT_EQ(r->GetString("descricao"), "DINHEIRO");
    // With a result in place of a callback, the script simply closes the dialog as cancelled. The
    // bundle still holds the payment method from the search before, so a count of 0 proves that
    // cancelling clears old results.
    dialogs.ExpectDialog("frmDlgPesquisaGruposClientes", ui::mrCancel);
    EXPECT_FALSE(forms::TfrmDlgPesquisaGruposClientes::Pesquisar(r));
    EXPECT_EQ(r->Count(), 0);
}

}  // namespace
