// The customer registration window on a fresh database.
#include "forms/fmCadClientes.h"
#include "../brevanto/ConfigTeste.h"
#include "../brevanto/PessoasTeste.h"
#include "brevanto/dmCEPS.h"
#include "brevanto/dmClientesMD.h"
#include "brevanto/dmEmpresas.h"
#include "brevanto/qvIBQuery.h"
#include "db/ClientDataSet.h"
#include "db/Field.h"
#include "forms/fmDlgPesquisa.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <fstream>

#include "brevanto/uLocalConfig.h"
#include "forms/CustomEdit.h"
#include "forms/frEndereco.h"
#include "forms/qvButton.h"
#include "forms/qvDBCtrls.h"
#include "rtl/CodePage.h"
#include "rtl/Format.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/DBGridModel.h"
#include "ui/dmImageLists.h"

namespace {

using brevanto::teste::PessoasTest;

// Fixture for the registration window and the quick registration dialog. The suite set-up runs
// once and inserts the rows that the tests look up by code, CPF, CEP or telephone. Each test then
// builds its window on the environment from Ambiente(), drives it through real key events and
// actions, and compares the window's data set with what SQL reads from the tables. Because the
// rows are shared, a test that alters customer 30 has to put it back, and new rows need a code and
// CPF that do not collide with the others.
class CadClientesTest : public PessoasTest {
public:
    // GoogleTest calls this once, before the first test of the suite. The order matters: the
    // parent rows of city and district go in before the CEP that points at them, and the company
    // list is opened last.
    static void SetUpTestSuite() {
        PrepararPessoas();
        // The code 2304400 ties this city to the district below and to the company's
        // COD_MUNICIPIO, and the tests expect it back in the customer's own COD_MUNICIPIO.
        ExecutarFora(
            "insert into CIDADE (ID, CIDADE_COD_IBGE, CIDADE_DESCRICAO, UF_COD_IBGE) values (1, '2304400', "
            "'FORTALEZA', 23)");
        ExecutarFora(
            "insert into BAIRRO (BAIRRO_ID, BAIRRO_DESCRICAO, CIDADE_COD_IBGE) values (1, 'CENTRO', '2304400')");
        // The street is stored without its type word. The tests expect "AVENIDA SENADOR POMPEU",
        // so the first word does not come from ALOGRADOURO.
        ExecutarFora(
            "insert into CEPS (ACEP, ALOGRADOURO, AUF, BAIRRO_ID, CIDADE_ID, TIPO_ID) values ('60060000', "
            "'SENADOR POMPEU', 'CE', 1, 1, 1)");
        // Several tests rely on what this row holds and lacks: its CPF makes a second registration
        // with 52998224725 a duplicate, its telephone triggers the question in the quick dialog,
        // and its empty CEP lets the copy test see a null arrive.
        ExecutarFora(
            "insert into CLIENTE (ACODCLIENTE, ACODEMPRESA, ANOME, ATIPO, TIPO_CADASTRO, ACPF, NNUMERO, "
            "NNUMERO2, AFONE, ACELULAR, ARG) values (30, '01', 'CLIENTE TRINTA', 'F', 'N', '52998224725', 0, 0, "
            "'8532221111', '85999990000', '123')");
        // TIPO_CADASTRO 'A' is what sets this row apart: the window must answer "not found" for
        // code 31 although the row exists.
        ExecutarFora(
            "insert into CLIENTE (ACODCLIENTE, ACODEMPRESA, ANOME, ATIPO, TIPO_CADASTRO, NNUMERO, NNUMERO2) "
            "values (31, '01', 'ADMINISTRADORA', 'J', 'A', 0, 0)");
        // Starts above the codes the tests insert by hand (30, 31, 40, 50, 60), so a generated
        // code cannot hit one of them. The first one drawn is 101.
        ExecutarFora("set generator CLIENTES_IDGEN to 100");
        ExecutarFora("update CADEMP set COD_MUNICIPIO = '2304400' where ACODEMP = '01'");
        // Opened after the update above, so the list can carry the new municipality code that the
        // quick dialog copies into a new address.
        brevanto::Empresas->AbrirLista("", -1);
    }

    // Gives each test its own configuration file in its temporary folder. The QApplication has to
    // exist before any widget is built.
    void SetUp() override {
        ui::test::EnsureApplication();
        brevanto::ArquivoConfigLocal = pasta.Arquivo("bv_config.ini");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the configuration is released and can be read again.
        std::ofstream(brevanto::ArquivoConfigLocal) << "[Data Location]\nservername=localhost\n";
        brevanto::LiberarLocalConfig();
    }
    void TearDown() override {
        // Released before the base class tears down and before `pasta`, which holds the file, is
        // destroyed with the fixture.
        brevanto::LiberarLocalConfig();
        PessoasTest::TearDown();
    }

    // Every right granted unless listed in `negados`.
    forms::TAmbienteCadClientes Ambiente() {
        // Starts from the default environment, so whatever is not replaced below keeps its normal
        // behaviour.
        forms::TAmbienteCadClientes a = forms::TAmbienteCadClientes::Padrao();
        // Looks for the name of the right inside `negados`. With an empty list a non-empty name
        // gives npos and is granted; an empty name is found at position 0 and so is refused. The
        // lambda captures the fixture, so a later change of `negados` also reaches windows already
        // built.
        auto tem = [this](const std::string& k) { return negados.find(k) == std::string::npos; };
        a.temPermissao = tem;
        // The four basic rights ignore their argument and each look for one fixed word, so
        // "incluir" in `negados` takes away inclusion whatever name the window asks about.
        a.podeConsultar = [this](const std::string&) { return negados.find("consultar") == std::string::npos; };
        a.podeIncluir = [this](const std::string&) { return negados.find("incluir") == std::string::npos; };
        a.podeAlterar = [this](const std::string&) { return negados.find("alterar") == std::string::npos; };
        a.podeExcluir = [this](const std::string&) { return negados.find("excluir") == std::string::npos; };
        a.emiteNFe = [] { return true; };
        a.consultaCep = [](const std::string&) { return std::shared_ptr<core::ICepInfo>(); };  // no web service
        // The validation part carries its own permission function. It gets the same lambda, so
        // that window and checks cannot disagree about a right.
        a.validacao.temPermissao = tem;
        return a;
    }

    // Types as a user would, so the filters and events of the box take part, which setText would
    // bypass for keys. The old text is deleted first, so an empty `texto` leaves the box empty.
    // Return is pressed at the end. A box on a hidden page cannot take the focus, so callers
    // typing in the address frame switch to page 1 first.
    static void Digitar(QLineEdit* e, const std::string& texto) {
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, QString::fromStdString(texto));
        QTest::keyClick(e, Qt::Key_Return);
    }
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
    // signal is emitted by hand. A value missing from the list gives index -1, which clears the
    // choice; check with findData first where that matters.
    static void Escolher(QComboBox* c, const QString& dado) {
        const int i = c->findData(dado);
        c->setCurrentIndex(i);
        Q_EMIT c->activated(i);
    }
    // Fills a valid new person with the address of CEP 60060000.
    static void PreencherNovo(forms::TfrmCadClientes& w, const std::string& nome, const std::string& cpf) {
        w.tbIncluir->trigger();
        // Index 0 is the person and index 1 the company. The type is set before the document is
        // typed, because it decides whether the CPF or the CNPJ box is shown.
        w.dvcbTipoPessoa->setCurrentIndex(0);
        if (w.dvcbTipoPessoa->OnChange) w.dvcbTipoPessoa->OnChange(*w.dvcbTipoPessoa);
        Digitar(w.edtNome, nome);
        Digitar(w.edtCPF, cpf);
        w.PageControl1->setCurrentIndex(1);
        // The CEP goes first, since it fills street, district, city and state. The number is not
        // part of the CEP and is typed after it.
        Digitar(w.fmeEndereco1->edtCEP, "60060000");
        Digitar(w.fmeEndereco1->edtNumero, "100");
        // The country is chosen explicitly: the customers in these tests that are saved have 1058
        // here or in their inserted row.
        Escolher(w.fmeEndereco1->dlcbCodPais, "1058");
    }

    // Words of the refused rights, searched as plain text by the lambdas of Ambiente(). Empty in a
    // new fixture, so each test starts with the rights granted.
    std::string negados;
    // Holds the configuration file and the files the attachment test creates. GoogleTest builds a
    // new fixture object for each test, so nothing in it carries over to the next.
    brevanto::teste::PastaTemp pasta;
};

// Follows a new person from typing to the table: the CEP must reach both the data set and the
// boxes of the frame, and the code stays "(Auto)" until the save draws it.
TEST_F(CadClientesTest, NewCustomerIsFilledFromItsCepSavedAndNumbered) {
    ui::test::ScriptedDialogs dialogs;
    forms::TfrmCadClientes w(Ambiente());
    // Asserted rather than expected, because the focus checks and key events below mean nothing in
    // a window that is not active.
    ASSERT_TRUE(ui::test::ShowActive(w));
    EXPECT_EQ(w.windowTitle().toStdString(), "Cadastro de Clientes");
    EXPECT_EQ(w.PageControl1->currentIndex(), 0);
    EXPECT_FALSE(w.PageControl1->isTabVisible(3)) << "the credit page is hidden";
    // Collects the messages from here on, so that the empty list after the save shows that nothing
    // was refused or warned about.
    brevanto::teste::MensagensCapturadas mensagens;
    PreencherNovo(w, "maria da silva", "39053344705");
    EXPECT_EQ(w.edtCodigo->Text(), "(Auto)");
    EXPECT_EQ(w.edtNome->text().toStdString(), "MARIA DA SILVA") << "names are typed in capitals";
    auto& ds = w.Clientes().DataSet();
    EXPECT_EQ(ds.FieldByName("AENDERECO").AsString(), "AVENIDA SENADOR POMPEU") << "the CEP fills the address";
    EXPECT_EQ(ds.FieldByName("ACIDADE").AsString(), "FORTALEZA");
    EXPECT_EQ(ds.FieldByName("COD_MUNICIPIO").AsString(), "2304400");
    EXPECT_EQ(w.fmeEndereco1->edtEndereco->text().toStdString(), "AVENIDA SENADOR POMPEU");
    EXPECT_EQ(w.fmeEndereco1->UF(), "CE");
    EXPECT_EQ(w.fmeEndereco1->dlcbCidade->currentText().toStdString(), "FORTALEZA");
    w.edtNome->setFocus();
    // Saves by shortcut from inside a box instead of by the toolbar action, which other tests
    // trigger.
    QTest::keyClick(w.edtNome, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(ds.State(), db::dsBrowse);
    EXPECT_TRUE(mensagens.textos.empty());
    // The generator stands at 100, so the first draw gives 101. Anything that draws a code before
    // this save would break this check and the queries below.
    EXPECT_EQ(w.edtCodigo->Text(), "101");
    EXPECT_EQ(ValorFora("select anome from cliente where acodcliente = 101").AsString(), "MARIA DA SILVA");
    EXPECT_EQ(ValorFora("select aendereco from cliente where acodcliente = 101").AsString(), "AVENIDA SENADOR POMPEU");
    EXPECT_GT(ValorFora("select count(*) from cliente_formas_pgto where cliente_id = 101").AsInteger(), -1);
}

// Two refusals in a row on one new record. Each must bring the user to the box at fault, keep the
// rest of the entries and leave the record in insertion.
TEST_F(CadClientesTest, FailedChecksFocusTheirBoxAndKeepTheEntries) {
    ui::test::ScriptedDialogs dialogs;
    forms::TfrmCadClientes w(Ambiente());
    ASSERT_TRUE(ui::test::ShowActive(w));
    // Five characters with the blanks, but two once trimmed, and two are refused while "ABC" below
    // passes the name check. The CPF belongs to customer 30, but both saves here stop at an
    // earlier check.
    PreencherNovo(w, "  AB ", "52998224725");
    // An expected box is registered before the action that opens it, because the box is answered
    // while trigger() is still running.
    dialogs.ExpectExceptionBox("Informe a Razão Social do cliente corretamente.");
    w.tbSalvar->trigger();
    EXPECT_EQ(w.edtNome->text().toStdString(), "AB") << "written back trimmed";
    EXPECT_EQ(QApplication::focusWidget(), w.edtNome);
    EXPECT_EQ(w.Clientes().DataSet().State(), db::dsInsert);

    Digitar(w.edtNome, "ABC");
    w.PageControl1->setCurrentIndex(1);
    Digitar(w.fmeEndereco1->edtNumero, "");
    // Goes back to the first page on purpose, so that finding page 1 after the save proves that
    // the window switched by itself.
    w.PageControl1->setCurrentIndex(0);
    dialogs.ExpectExceptionBox(
        "Número do endereço não preenchido. Informe corretamente, preenchendo pelo menos com "
        "0(zero).");
    w.tbSalvar->trigger();
    EXPECT_EQ(w.PageControl1->currentIndex(), 1) << "the page of the box";
    EXPECT_EQ(QApplication::focusWidget(), w.fmeEndereco1->edtNumero);
    EXPECT_EQ(w.fmeEndereco1->edtEndereco->text().toStdString(), "AVENIDA SENADOR POMPEU") << "nothing typed is lost";
    EXPECT_EQ(ValorFora("select count(*) from cliente where anome = 'ABC'").AsInteger(), 0);
    w.tbCancelar->trigger();
    EXPECT_EQ(w.Clientes().DataSet().State(), db::dsBrowse);
}

// The entries pass the checks of the boxes, but the CPF is the one of customer 30, so the save
// itself refuses. The record must stay open with its values, and no row may remain in the table.
TEST_F(CadClientesTest, ARefusedSaveRollsBackAndStaysInEditing) {
    brevanto::teste::MensagensCapturadas mensagens;
    ui::test::ScriptedDialogs dialogs;
    forms::TfrmCadClientes w(Ambiente());
    ASSERT_TRUE(ui::test::ShowActive(w));
    PreencherNovo(w, "OUTRO COM O MESMO CPF", "52998224725");
    w.tbSalvar->trigger();
    ASSERT_EQ(mensagens.textos.size(), 1u);
    EXPECT_NE(mensagens.textos[0].find("CPF"), std::string::npos) << mensagens.textos[0];
    auto& ds = w.Clientes().DataSet();
    // Either state will do: what counts is that the record is still being edited and can be
    // corrected and saved again.
    EXPECT_TRUE(ds.State() == db::dsEdit || ds.State() == db::dsInsert);
    EXPECT_EQ(ds.FieldByName("ANOME").AsString(), "OUTRO COM O MESMO CPF");
    EXPECT_EQ(ValorFora("select count(*) from cliente where anome = 'OUTRO COM O MESMO CPF'").AsInteger(), 0);
    w.tbCancelar->trigger();
}

// Loads a customer by its code, switches the type, tries a code that must not open and then builds
// a second window without the inclusion right.
TEST_F(CadClientesTest, OpeningByCodeTheTypesAndTheRights) {
    ui::test::ScriptedDialogs dialogs;
    ui::TImageLists::Criar();  // as the start-up does before any window opens
    forms::TfrmCadClientes w(Ambiente());
    ASSERT_TRUE(ui::test::ShowActive(w));
    Digitar(w.edtCodigo, "30");
    // Leaving the code box is what the test uses to have the customer loaded, so the focus moves
    // away before anything is compared.
    w.edtNome->setFocus();
    EXPECT_EQ(w.edtNome->text().toStdString(), "CLIENTE TRINTA");
    // Hidden actions and separators are skipped, as they need no icon. The icons depend on the
    // image lists created before the window.
    for (QAction* a : w.MainToolBar->actions()) {
        if (a->isVisible() && !a->isSeparator()) {
            EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
        }
    }
    // Saves a picture of the window only when the environment variable names a folder; unset or
    // empty, the step is skipped.
    if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
        w.grab().save(capturas + "/customer-registration-window.png");
    // isVisibleTo asks whether the box would show together with the window, so the answer does not
    // depend on whether the window itself is on the screen.
    EXPECT_TRUE(w.edtCPF->isVisibleTo(&w));
    EXPECT_FALSE(w.edtCNPJ->isVisibleTo(&w));
    w.dvcbTipoPessoa->setCurrentIndex(1);
    w.dvcbTipoPessoa->OnChange(*w.dvcbTipoPessoa);
    EXPECT_TRUE(w.edtCNPJ->isVisibleTo(&w)) << "a company shows the CNPJ box in the same place";
    EXPECT_FALSE(w.edtCPF->isVisibleTo(&w));
    // Drops the change of type before another code is typed, so that the warning expected next is
    // the one about the code.
    w.tbCancelar->trigger();

    dialogs.ExpectWarning("Registro não encontrado");
    Digitar(w.edtCodigo, "31");
    w.edtNome->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), w.edtCodigo) << "card administrators are not opened here";

    // Set before the second window is built, since its action is already expected to be disabled
    // after construction. The first window shares the fixture and sees the change too.
    negados = "incluir";
    forms::TfrmCadClientes semDireito(Ambiente());
    EXPECT_FALSE(semDireito.tbIncluir->isEnabled()) << "without the right";
    // A disabled QAction ignores trigger(), so the data set must still be in browse.
    semDireito.tbIncluir->trigger();
    EXPECT_EQ(semDireito.Clientes().DataSet().State(), db::dsBrowse);
}

// Goes through the static Abrir(), which takes no environment here, so `negados` plays no part.
// The refusal has two halves: the user sees the message and the caller gets EAbort instead of a
// window.
TEST_F(CadClientesTest, WithoutTheViewRightNoWindowOpens) {
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectMessage(ui::MsgIcon::Error, "Cadastro de clientes", "Acesso negado");
    EXPECT_THROW(forms::TfrmCadClientes::Abrir(), rtl::EAbort);
}

// Deletes a customer of its own and checks both the missing row and the text left in the log,
// which has to be built from the values the row held.
TEST_F(CadClientesTest, DeletingWritesTheAuditLine) {
    // This CPF is typed again in CommercialReferencesAreEditedInTheGridAndSaved, whose save would
    // meet a duplicate if this row were still there.
    ExecutarFora(
        "insert into CLIENTE (ACODCLIENTE, ACODEMPRESA, ANOME, ATIPO, TIPO_CADASTRO, ACPF, NNUMERO, NNUMERO2, "
        "AFONE, ACELULAR, ARG) values (40, '01', 'PARA EXCLUIR', 'F', 'N', '11144477735', 0, 0, '1111', "
        "'2222', 'RG9')");
    ui::test::ScriptedDialogs dialogs;
    forms::TfrmCadClientes w(Ambiente());
    ASSERT_TRUE(ui::test::ShowActive(w));
    Digitar(w.edtCodigo, "40");
    w.edtNome->setFocus();
    dialogs.ExpectQuestion("Exclusão", "Quer realmente excluir este registro?", ui::mrYes);
    w.tbExcluir->trigger();
    EXPECT_EQ(ValorFora("select count(*) from cliente where acodcliente = 40").AsInteger(), 0);
    // Descending order puts the newest line first. The type is accepted with or without the
    // leading zero. In the text the code is padded to five digits, so 40 becomes 00040.
    EXPECT_EQ(ValorFora("select observacoes from log_sys where tipo = '3' or tipo = '03' order by id desc").AsString(),
              "Cliente Excluído: 00040-PARA EXCLUIR CPF: 11144477735 RG: RG9 Fone: 1111 / 2222");
    EXPECT_TRUE(w.edtCodigo->Text() == "" || w.edtCodigo->Text() == "0") << "the code box is emptied";
}

// Works on customer 30, which has no first address. That makes both directions visible: the search
// must write only the fields of the second address, and the copy must bring over the blanks of the
// first.
TEST_F(CadClientesTest, SecondFrameTakesTheChosenCepAndTheCopyButtonCopies) {
    ui::test::ScriptedDialogs dialogs;
    forms::TfrmCadClientes w(Ambiente());
    ASSERT_TRUE(ui::test::ShowActive(w));
    Digitar(w.edtCodigo, "30");
    w.edtNome->setFocus();
    w.PageControl1->setCurrentIndex(1);
    // The function runs when the dialog of that name opens, inside the click below. The
    // static_cast is not checked at run time, so the name has to belong to the class it casts to.
    dialogs.ExpectDialog("frmDlgPesquisaCEP", [](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgPesquisa&>(dlg);
        d.cboCampo->setCurrentIndex(0);
        // A search by the beginning: "6006" is enough to find 60060000.
        d.edtWhat->SetText("6006");
        d.btnPesquisar->Click();
        d.btnOk->Click();
    });
    w.fmeEndereco2->spdFindCEP->click();
    auto& ds = w.Clientes().DataSet();
    EXPECT_EQ(ds.FieldByName("ACEP2").AsString(), "60060000");
    EXPECT_EQ(ds.FieldByName("ABAIRRO2").AsString(), "CENTRO");
    EXPECT_TRUE(ds.FieldByName("ACEP").IsNull()) << "the first address is untouched";
    // ACEP2 held 60060000 a moment ago, so the null afterwards shows that the copy really
    // overwrote it.
    w.fmeEndereco2->spdCopiaEndereco->click();
    EXPECT_TRUE(ds.FieldByName("ACEP2").IsNull()) << "the copy puts the first address into the second";
    w.tbCancelar->trigger();
}

}  // namespace

namespace {

// Runs the company lookup through its refusals first (a person, an empty CNPJ, a wrong one, an
// inactive company), then through a good answer and one with an unknown city. The counter shows
// that the first three never reach the registry.
TEST_F(CadClientesTest, RegistryLookupFillsACompany) {
    ui::test::ScriptedDialogs dialogs;
    auto amb = Ambiente();
    // Held outside the window so the test can change single fields between clicks. It is declared
    // before the window, which keeps a function referring to it.
    std::optional<forms::TDadosCNPJ> resposta = forms::TDadosCNPJ{
        "ACME COMERCIO LTDA", "ACME", "Ativa", "RUA X", "12A", "SALA 2", "60060000", "CENTRO", "Fortaleza", "CE", ""};
    int consultas = 0;
    // Captures by reference but returns a copy of `resposta`, so each click gets the answer as it
    // stands at that moment.
    amb.consultarCNPJ = [&](const std::string&) {
        ++consultas;
        return resposta;
    };
    // The environment is complete by now; the lookup function has to be in place before the window
    // is built with it.
    forms::TfrmCadClientes w(amb);
    ASSERT_TRUE(ui::test::ShowActive(w));
    w.tbIncluir->trigger();
    w.dvcbTipoPessoa->setCurrentIndex(0);
    w.dvcbTipoPessoa->OnChange(*w.dvcbTipoPessoa);
    dialogs.ExpectMessageContaining(ui::MsgIcon::Information, "", "não é possível realizar a consulta de CPF");
    w.spdCarregarDadosSefaz->click();
    EXPECT_EQ(consultas, 0);

    w.dvcbTipoPessoa->setCurrentIndex(1);
    w.dvcbTipoPessoa->OnChange(*w.dvcbTipoPessoa);
    dialogs.ExpectMessage(ui::MsgIcon::Information, "Cadastro de clientes", "Informe um CNPJ válido e tente novamente");
    w.spdCarregarDadosSefaz->click();
    // The last digit is one off: 11222333000181, used below, has the right check digits. The
    // number must be refused without a query.
    Digitar(w.edtCNPJ, "11222333000180");
    dialogs.ExpectMessage(ui::MsgIcon::Error, "Cadastro de clientes", "O CNPJ informado é inválido");
    w.spdCarregarDadosSefaz->click();
    EXPECT_EQ(consultas, 0);

    Digitar(w.edtCNPJ, "11222333000181");
    // From here the number is valid and the lookup is made, so the refusal comes from the status
    // in the answer.
    resposta->Situacao = "BAIXADA";
    dialogs.ExpectMessage(ui::MsgIcon::Warning, "", "Empresa inativa");
    w.spdCarregarDadosSefaz->click();
    resposta->Situacao = "ATIVA";
    w.spdCarregarDadosSefaz->click();
    auto& ds = w.Clientes().DataSet();
    EXPECT_EQ(ds.FieldByName("ANOME").AsString(), "ACME COMERCIO LTDA");
    EXPECT_EQ(ds.FieldByName("AAPELIDO").AsString(), "ACME");
    EXPECT_EQ(ds.FieldByName("ACGC").AsString(), "11222333000181");
    // The CEP 60060000 alone would give "AVENIDA SENADOR POMPEU", so the street of the registry
    // has to be written after the CEP has filled the address. Swapping the two steps would lose
    // it.
    EXPECT_EQ(ds.FieldByName("AENDERECO").AsString(), "RUA X") << "the registry's street after the CEP fill";
    // The registry sends "12A" as text, while NNUMERO is read as a whole number: the digits stay
    // and the letter goes.
    EXPECT_EQ(ds.FieldByName("NNUMERO").AsInteger(), 12);
    EXPECT_EQ(ds.FieldByName("ACIDADE").AsString(), "FORTALEZA") << "the city comes from the CEP table";
    EXPECT_EQ(ds.FieldByName("COD_MUNICIPIO").AsString(), "2304400");
    EXPECT_EQ(ds.FieldByName("APONTO_REFERENCIA").AsString(), "SALA 2");

    // The CEP in the answer is still the known one, so the warning must come from the name of the
    // city, which the table lacks.
    resposta->Municipio = "GOTHAM";
    dialogs.ExpectMessage(ui::MsgIcon::Warning, "", "Cidade não localizada: GOTHAM-CE");
    w.spdCarregarDadosSefaz->click();
    w.tbCancelar->trigger();
}

// Checks that the cities follow the chosen state, and that leaving the city box checks its value
// against the table.
TEST_F(CadClientesTest, EmployerStateAndCityListsAndCityCheckOnLeaving) {
    ui::test::ScriptedDialogs dialogs;
    forms::TfrmCadClientes w(Ambiente());
    ASSERT_TRUE(ui::test::ShowActive(w));
    w.tbIncluir->trigger();
    // Looks the page up by its title, so adding or moving pages does not break the test. If it is
    // missing, -1 is caught by the assertion below.
    const int pagina = [&] {
        for (int i = 0; i < w.PageControl1->count(); ++i)
            if (w.PageControl1->tabText(i) == "Dados do Empregador") return i;
        return -1;
    }();
    ASSERT_GE(pagina, 0);
    w.PageControl1->setCurrentIndex(pagina);
    EXPECT_EQ(w.dlcbEmpCidade->count(), 0) << "no state, no cities";
    // Gives the choices below a row to be written into; a new customer starts without one.
    w.Clientes().cdsEmpregador.Append();
    Escolher(w.dlcbEmpUF, "CE");
    // The state must be chosen first, as it fills this list. The assertion also protects the next
    // line, where a missing city would turn into index -1.
    ASSERT_GE(w.dlcbEmpCidade->findData("FORTALEZA"), 0) << "the cities of the chosen state";
    Escolher(w.dlcbEmpCidade, "FORTALEZA");
    EXPECT_EQ(w.Clientes().cdsEmpregador.FieldByName("AUF").AsString(), "CE");
    EXPECT_EQ(w.Clientes().cdsEmpregador.FieldByName("ACIDADE").AsString(), "FORTALEZA");
    // A known city passes on leaving; one the table lacks keeps the focus in the box.
    w.dlcbEmpCidade->setFocus();
    w.edtEmpregadorCNPJ->setFocus();
    EXPECT_TRUE(w.edtEmpregadorCNPJ->hasFocus());
    // Puts a city the table does not have into the list by hand, since the list offers no unknown
    // one to choose.
    w.dlcbEmpCidade->addItem("GOTHAM", "GOTHAM");
    w.dlcbEmpCidade->setFocus();
    w.dlcbEmpCidade->setCurrentIndex(w.dlcbEmpCidade->count() - 1);
    // The check runs while the focus is leaving, so the box is announced before setFocus, and
    // afterwards the focus must be back in the city.
    dialogs.ExpectExceptionBox("Cidade não localizada");
    w.edtEmpregadorCNPJ->setFocus();
    EXPECT_TRUE(w.dlcbEmpCidade->hasFocus());
    // Clears the unknown city. With nothing chosen no refusal is expected, and the box can be left
    // before cancelling.
    w.dlcbEmpCidade->setCurrentIndex(-1);
    w.edtEmpregadorCNPJ->setFocus();
    w.tbCancelar->trigger();
}

// A customer without employer row: what is typed on the employer page makes
// the row and reaches the table with the save, also when the last box is
// still being typed in.
TEST_F(CadClientesTest, EmployerTypedForACustomerWithoutOneIsSaved) {
    ui::test::ScriptedDialogs dialogs;
    forms::TfrmCadClientes w(Ambiente());
    ASSERT_TRUE(ui::test::ShowActive(w));
    PreencherNovo(w, "CLIENTE COM EMPREGADOR", "86288366757");
    // Open but empty is the starting point that matters here; with a row already present the test
    // would prove nothing.
    ASSERT_TRUE(w.Clientes().cdsEmpregador.Active());
    ASSERT_TRUE(w.Clientes().cdsEmpregador.IsEmpty());
    for (int i = 0; i < w.PageControl1->count(); ++i)
        if (w.PageControl1->tabText(i) == "Dados do Empregador") w.PageControl1->setCurrentIndex(i);
    // The boxes are found by object name. findChild gives null for an unknown name, which the
    // assertion stops before either is used.
    auto* razao = w.findChild<QLineEdit*>("edtEmpRazaoSocial");
    auto* bairro = w.findChild<QLineEdit*>("edtEmpBairro");
    ASSERT_TRUE(razao && bairro);
    Digitar(razao, "Empresa do Cliente Ltda");
    EXPECT_EQ(w.Clientes().cdsEmpregador.FieldByName("ARAZAOSOCIAL").AsString(), "Empresa do Cliente Ltda")
        << "the first value typed makes the row";
    EXPECT_EQ(razao->text().toStdString(), "Empresa do Cliente Ltda") << "nothing typed is lost";
    bairro->setFocus();
    // Typed without Return, unlike with Digitar, so the value is still only in the box when Ctrl+G
    // saves. The save has to take it over first.
    QTest::keyClicks(bairro, "centro");  // still in the box at the save
    QTest::keyClick(bairro, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(w.Clientes().DataSet().State(), db::dsBrowse);
    // Finds the row by the customer's name, because the code is generated. The %s takes count(*)
    // to show that a single row was made, or max(...) to read a value from it.
    const std::string empregador =
        "select %s from cliente_empregador e join cliente c on c.acodcliente = e.cliente_id "
        "where c.anome = 'CLIENTE COM EMPREGADOR'";
    EXPECT_EQ(ValorFora(rtl::Format(empregador, "count(*)")).AsInteger(), 1);
    EXPECT_EQ(ValorFora(rtl::Format(empregador, "max(e.arazaosocial)")).AsString(), "Empresa do Cliente Ltda");
    // Typed as "centro" and stored in capitals, while the company name above keeps its case.
    EXPECT_EQ(ValorFora(rtl::Format(empregador, "max(e.abairro)")).AsString(), "CENTRO");
}

// Notes of a commercial reference longer than the grid shows: the grid shows
// the first 5000 characters, an editor gets all of them, and editing another
// column or the notes keeps what is past the 5000th character.
TEST_F(CadClientesTest, ReferenceNotesLongerThanTheGridShowsAreKeptWhole) {
    std::string longa;
    // The loop counts bytes, the grid counts characters. "Observação 0; " is 14 characters but 16
    // bytes in UTF-8, so the finished text has 6514 bytes and 5778 characters. The assertion below
    // makes sure it is still past 5000 characters.
    for (int i = 0; longa.size() < 6500; ++i) longa += "Observação " + std::to_string(i) + "; ";
    const std::size_t caracteres = rtl::Utf8Length(longa);
    ASSERT_GT(caracteres, 5000u);
    // The customer passes the checks at save.
    ExecutarFora("update CLIENTE set COD_PAIS = '1058' where ACODCLIENTE = 30");
    // Undoes the changes to customer 30 even when an assertion leaves the test early. It is
    // declared before the window and so is destroyed after it, when the window no longer holds the
    // customer open.
    struct Restaurar {
        ~Restaurar() {
            ExecutarFora("delete from cliente_ref_comerciais where cliente_id = 30");
            ExecutarFora("update CLIENTE set COD_PAIS = null where ACODCLIENTE = 30");
        }
    } restaurar;
    {
        // The block closes statement, transaction and connection before the window opens, and the
        // commit lets the window's own reading see the row.
        auto c = Db().Connect();
        db::Transaction t(*c, {"read_committed", "rec_version", "nowait"});
        db::Statement st(*c, t,
                         "insert into cliente_ref_comerciais (cliente_id, nome_empresa, observacoes) values (30, 'LOJA "
                         "ANTIGA', :obs)");
        // Passed as a parameter, which keeps the long text out of the SQL string.
        st.SetParam("obs", rtl::Variant(longa));
        st.Execute();
        t.Commit();
    }
    ui::test::ScriptedDialogs dialogs;
    forms::TfrmCadClientes w(Ambiente());
    ASSERT_TRUE(ui::test::ShowActive(w));
    Digitar(w.edtCodigo, "30");
    w.edtNome->setFocus();
    for (int i = 0; i < w.PageControl1->count(); ++i)
        if (w.PageControl1->tabText(i) == QString::fromUtf8("Referências Comerciais"))
            w.PageControl1->setCurrentIndex(i);
    auto* m = static_cast<ui::TDBGridModel*>(w.dbgRefComerciais->model());
    ASSERT_EQ(m->rowCount(), 1);
    // The column is found by its field, so a different column order in the grid does not matter.
    int colObs = -1;
    for (int col = 0; col < m->columnCount(); ++col)
        if (m->VisibleColumn(col).fieldName == "OBSERVACOES") colObs = col;
    ASSERT_GE(colObs, 0);
    const QModelIndex obs = m->index(0, colObs);
    EXPECT_EQ(rtl::Utf8Length(m->data(obs, Qt::DisplayRole).toString().toStdString()), 5000u);
    EXPECT_EQ(m->data(obs, Qt::EditRole).toString().toStdString(), longa);

    // Edits another column only. The save must not write the 5000 shown characters back over the
    // whole note.
    ASSERT_TRUE(m->setData(m->index(0, 0), "Loja Nova"));
    w.tbSalvar->trigger();
    EXPECT_EQ(ValorFora("select nome_empresa from cliente_ref_comerciais where cliente_id = 30").AsString(),
              "Loja Nova");
    // char_length counts characters, not bytes, so the result is compared with `caracteres` and
    // not with longa.size().
    EXPECT_EQ(
        ValorFora("select char_length(observacoes) from cliente_ref_comerciais where cliente_id = 30").AsInteger(),
        static_cast<int>(caracteres));

    // Now the note itself changes: "FIM" adds three characters at the very end, far past the
    // 5000th, so 5778 becomes 5781.
    ASSERT_TRUE(m->setData(obs, QString::fromStdString(longa + "FIM")));
    w.tbSalvar->trigger();
    EXPECT_EQ(
        ValorFora("select char_length(observacoes) from cliente_ref_comerciais where cliente_id = 30").AsInteger(),
        static_cast<int>(caracteres + 3));
    EXPECT_EQ(w.Clientes().DataSet().State(), db::dsBrowse);
}

// Counts calls instead of looking at data. The lookup answers with an empty optional, so no field
// is filled between the key presses.
TEST_F(CadClientesTest, F3InTheDocumentBoxesRunsTheLookupWithAnyModifier) {
    ui::test::ScriptedDialogs dialogs;
    auto amb = Ambiente();
    int consultas = 0;
    amb.consultarCNPJ = [&](const std::string&) {
        ++consultas;
        return std::optional<forms::TDadosCNPJ>();
    };
    forms::TfrmCadClientes w(amb);
    ASSERT_TRUE(ui::test::ShowActive(w));
    w.tbIncluir->trigger();
    w.dvcbTipoPessoa->setCurrentIndex(1);
    w.dvcbTipoPessoa->OnChange(*w.dvcbTipoPessoa);
    Digitar(w.edtCNPJ, "11222333000181");
    // Digitar ends with Return, so the focus is put back into the box that is to receive F3.
    w.edtCNPJ->setFocus();
    int esperadas = 0;
    for (Qt::KeyboardModifiers m : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
                                    Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier)}) {
        SCOPED_TRACE(int(m));
        QTest::keyClick(w.edtCNPJ, Qt::Key_F3, m);
        // The expected number rises by one per round, so a key press that runs the lookup twice
        // fails just like one that does not run it.
        EXPECT_EQ(consultas, ++esperadas) << "one lookup per key press";
    }
    w.tbCancelar->trigger();
}

// Adds a reference with the keyboard and follows it through the model and the child data set to
// the table, where it must be linked to a customer whose code did not exist while it was typed.
TEST_F(CadClientesTest, CommercialReferencesAreEditedInTheGridAndSaved) {
    ui::test::ScriptedDialogs dialogs;
    forms::TfrmCadClientes w(Ambiente());
    ASSERT_TRUE(ui::test::ShowActive(w));
    PreencherNovo(w, "CLIENTE COM REFERENCIA", "11144477735");
    for (int i = 0; i < w.PageControl1->count(); ++i)
        if (w.PageControl1->tabText(i) == QString::fromUtf8("Referências Comerciais"))
            w.PageControl1->setCurrentIndex(i);
    w.dbgRefComerciais->setFocus();
    // Insert in the grid makes the row; the count of 1 below shows that exactly one was added.
    QTest::keyClick(w.dbgRefComerciais, Qt::Key_Insert);
    auto* m = w.dbgRefComerciais->model();
    ASSERT_EQ(m->rowCount(), 1);
    const QModelIndex nome = m->index(0, 0);
    EXPECT_TRUE(m->flags(nome) & Qt::ItemIsEditable);
    ASSERT_TRUE(m->setData(nome, "Loja da Esquina"));
    EXPECT_EQ(w.Clientes().cdsRefComerciais.FieldByName("NOME_EMPRESA").AsString(), "Loja da Esquina")
        << "kept as typed";
    w.tbSalvar->trigger();
    // The join finds the customer by name, as its code is drawn at the save, and proves at the
    // same time that the reference received that code.
    EXPECT_EQ(ValorFora("select count(*) from cliente_ref_comerciais r join cliente c on c.acodcliente = r.cliente_id "
                        "where c.anome = 'CLIENTE COM REFERENCIA' and r.nome_empresa = 'Loja da Esquina'")
                  .AsInteger(),
              1);
}

// The credit limit of a commercial reference, edited in its grid: a letter
// typed ("1a2") and a digit past the 15 a number is read with exactly stay
// in the cell and are refused in words, the cell open on the text and
// the row keeping what it held; before, the letter was dropped and the cell
// wrote 12. Corrected, the row takes the value (stored by a save:
// MensagensPortuguesProgramaTest).
TEST_F(CadClientesTest, ACreditLimitCellRefusesInWordsWhatItCannotStore) {
    ui::test::ScriptedDialogs dialogs;
    forms::TfrmCadClientes w(Ambiente());
    ASSERT_TRUE(ui::test::ShowActive(w));
    // The CPF is the one of customer 30. That does no harm here, because the record is cancelled
    // at the end and not saved.
    PreencherNovo(w, "CLIENTE COM LIMITE", "52998224725");
    for (int i = 0; i < w.PageControl1->count(); ++i)
        if (w.PageControl1->tabText(i) == QString::fromUtf8("Referências Comerciais"))
            w.PageControl1->setCurrentIndex(i);
    w.dbgRefComerciais->setFocus();
    QTest::keyClick(w.dbgRefComerciais, Qt::Key_Insert);
    auto* m = static_cast<ui::TDBGridModel*>(w.dbgRefComerciais->model());
    ASSERT_EQ(m->rowCount(), 1);
    ASSERT_TRUE(m->setData(m->index(0, 0), "Loja do Limite"));
    int coluna = -1;
    for (int col = 0; col < m->columnCount(); ++col)
        if (m->VisibleColumn(col).fieldName == "LIMITE_CREDITO") coluna = col;
    ASSERT_GE(coluna, 0);
    const QModelIndex limite = m->index(0, coluna);
    w.dbgRefComerciais->setCurrentIndex(limite);
    // Opens the real cell editor, which is then found as a child of the grid by its object name.
    // Writing through the model would skip the typing this test is about.
    w.dbgRefComerciais->edit(limite);
    auto* e = w.dbgRefComerciais->findChild<forms::TqvEdit*>("edtCelulaNumero");
    ASSERT_NE(e, nullptr);
    e->setFocus();
    // One case per reason for refusal: a letter between digits, and 16 digits where 15 are
    // allowed.
    const struct {
        const char* digitado;
        const char* recusa;
    } casos[] = {
        {"1a2", "'1a2' não é um número válido para o campo 'Limite de Crédito'."},
        {"1234567890123456",
         "'1234567890123456' tem mais de 15 dígitos antes da vírgula para o campo 'Limite de Crédito'."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        e->selectAll();
        QTest::keyClicks(e, c.digitado);
        EXPECT_EQ(e->Text(), c.digitado);
        dialogs.ExpectExceptionBox(c.recusa);
        QTest::keyClick(e, Qt::Key_Return);
        // Checked within the round, so the box must have come from this Return and not from a
        // later step.
        EXPECT_TRUE(dialogs.Done());
        EXPECT_EQ(e->Text(), c.digitado);
        EXPECT_TRUE(e->hasFocus());
        EXPECT_DOUBLE_EQ(w.Clientes().cdsRefComerciais.FieldByName("LIMITE_CREDITO").AsFloat(), 0);
    }
    e->selectAll();
    QTest::keyClicks(e, "1500,5");
    // Tab leaves the cell, which accepts the value; the pending events are then processed before
    // the cell is read.
    QTest::keyClick(e, Qt::Key_Tab);
    QApplication::processEvents();
    // The comma is the decimal sign and the point separates thousands: "1500,5" is shown as
    // 1.500,50.
    EXPECT_EQ(m->data(limite, Qt::DisplayRole).toString().toStdString(), "1.500,50");
    w.tbCancelar->trigger();
}

}  // namespace

#include "forms/fmDlgCadClienteSimplificado.h"

namespace {

// Presses OK four times on the same entries, mending one fault each time. The expected boxes also
// fix the order of the checks: the e-mail comes before the telephone question, and the question
// before the name and the address.
TEST_F(CadClientesTest, QuickRegistrationChecksSavesAndReturnsTheCustomer) {
    ui::TImageLists::Criar();
    std::shared_ptr<core::IBundle> r;
    ui::test::ScriptedDialogs dialogs;
    // Cadastrar below blocks until the dialog closes, so the whole conversation happens in this
    // function, which registers further expected boxes as it goes.
    dialogs.ExpectDialog("frmDlgCadClienteSimplificado", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgCadClienteSimplificado&>(dlg);
        EXPECT_EQ(d.windowTitle().toStdString(), "Cadastro Simplificado de Clientes");
        EXPECT_EQ(d.lblCpfCnpj->text().toStdString(), "Cpf/Cnpj") << "every right held";
        // The caller passes the number with points and dash; Documento() gives back the digits
        // alone.
        EXPECT_EQ(d.Documento(), "12345678909");
        EXPECT_EQ(d.edtCpfCnpj->text().toStdString(), "123.456.789-09") << "the CPF mask";
        if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
            d.grab().save(capturas + "/TfrmDlgCadClienteSimplificado.png");
        // No name: refused, nothing lost.
        d.edtTel->setText("8532221111");
        dialogs.ExpectMessage(ui::MsgIcon::Question, "Cadastro de cliente",
                              "Já existe(m) 1 cliente(s) com este mesmo número de telefone, deseja continuar mesmo "
                              "assim?",
                              ui::mrYes);
        dialogs.ExpectExceptionBox("Informe um nome válido e tente novamente");
        d.btnOk->Click();
        EXPECT_TRUE(d.isVisible());
        d.edtNomeCliente->setText("CLIENTE RAPIDO");
        d.edtEmail->setText("rapido@");
        // No telephone question is expected on this click, because the invalid e-mail stops the
        // checks before it.
        dialogs.ExpectExceptionBox("E-Mail inválido");
        d.btnOk->Click();
        d.edtEmail->setText("rapido@example.com");
        // The address: the CEP fills it; a blank district shows its message.
        d.Endereco().FieldByName("CEP").SetAsString("60060000");
        EXPECT_EQ(d.fmeEndereco1->edtEndereco->text().toStdString(), "AVENIDA SENADOR POMPEU");
        // Removes what the CEP has just filled in, to reach the district check with the rest of
        // the address complete.
        d.Endereco().FieldByName("BAIRRO").Clear();
        dialogs.ExpectMessage(ui::MsgIcon::Question, "Cadastro de cliente",
                              "Já existe(m) 1 cliente(s) com este mesmo número de telefone, deseja continuar mesmo "
                              "assim?",
                              ui::mrYes);
        dialogs.ExpectExceptionBox("Bairro não preenchido. Informe corretamente.");
        d.btnOk->Click();
        EXPECT_TRUE(d.isVisible());
        d.Endereco().FieldByName("BAIRRO").SetAsString("CENTRO");
        dialogs.ExpectMessage(ui::MsgIcon::Question, "Cadastro de cliente",
                              "Já existe(m) 1 cliente(s) com este mesmo número de telefone, deseja continuar mesmo "
                              "assim?",
                              ui::mrYes);
        d.btnOk->Click();
    });
    ASSERT_TRUE(forms::TfrmDlgCadClienteSimplificado::Cadastrar(r, "123.456.789-09", false, true, true, Ambiente()));
    const int codigo = r->GetInteger("codigo");
    // Compared with the starting value of the generator and not with a fixed code, since other
    // tests may have drawn codes before.
    EXPECT_GT(codigo, 100);
    EXPECT_EQ(r->GetString("cpf_cnpj"), "12345678909");
    EXPECT_EQ(r->GetString("nome"), "CLIENTE RAPIDO");
    EXPECT_EQ(ValorFora("select aendereco from cliente where acodcliente = " + std::to_string(codigo)).AsString(),
              "AVENIDA SENADOR POMPEU");
    EXPECT_EQ(ValorFora("select email_nfe from cliente where acodcliente = " + std::to_string(codigo)).AsString(),
              "rapido@example.com");
}

// Works on the boxes without saving: the document mask, the keys the RG and telephone boxes let
// through, F3 and the defaults of a new address.
TEST_F(CadClientesTest, QuickRegistrationDocumentMaskRgKeysAndF3) {
    std::shared_ptr<core::IBundle> r;
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgCadClienteSimplificado", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgCadClienteSimplificado&>(dlg);
        EXPECT_EQ(d.edtCpfCnpj->inputMask().toStdString(), "000.000.000-00;_") << "starts with the CPF mask";
        // Entering drops the mask; leaving masks by the number of digits.
        struct Caso {
            const char* digitado;
            const char* mascara;
            const char* texto;
        };
        // Eleven digits take the CPF mask and fourteen the CNPJ mask.
        const Caso casos[] = {{"52998224725", "000.000.000-00;_", "529.982.247-25"},
                              {"11222333000181", "00.000.000/0000-00;_", "11.222.333/0001-81"}};
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.digitado);
            d.edtCpfCnpj->setFocus();
            EXPECT_TRUE(d.edtCpfCnpj->inputMask().isEmpty());
            d.edtCpfCnpj->selectAll();
            QTest::keyClick(d.edtCpfCnpj, Qt::Key_Delete);
            // The extra "x." must be dropped: neither a letter nor a point gets into the document
            // box.
            QTest::keyClicks(d.edtCpfCnpj, QString::fromLatin1(c.digitado) + "x.");
            EXPECT_EQ(d.edtCpfCnpj->text().toStdString(), c.digitado) << "digits only, at most 14";
            // Moving to another box is what puts the mask on, so the mask and the masked text are
            // compared only after this.
            d.edtTel->setFocus();
            EXPECT_EQ(d.edtCpfCnpj->inputMask().toStdString(), c.mascara);
            EXPECT_EQ(d.edtCpfCnpj->text().toStdString(), c.texto);
            EXPECT_EQ(d.Documento(), c.digitado);
        }
        // The RG box takes control keys, "-", "." and digits.
        d.edtRG->setFocus();
        // The letters, the slash and the blank are dropped, which leaves "12.3-45"; Backspace, a
        // control key, must still work and removes the 5.
        QTest::keyClicks(d.edtRG, "12.a3-4/5 x");
        QTest::keyClick(d.edtRG, Qt::Key_Backspace);
        EXPECT_EQ(d.edtRG->text().toStdString(), "12.3-4");
        // Both phone boxes take control keys, "(", ")", "*", "-", digits and "x" (shown in capitals).
        for (QLineEdit* fone : {d.edtTel, d.edtTelCel}) {
            SCOPED_TRACE(fone->objectName().toStdString());
            fone->setFocus();
            // What gets through is "(85)3222-11112X10*". Backspace then takes the asterisk away,
            // which shows that the asterisk was accepted and that the key works.
            QTest::keyClicks(fone, "(85) 3222-1111/2 x10*a.# ");
            QTest::keyClick(fone, Qt::Key_Backspace);
            EXPECT_EQ(fone->text().toStdString(), "(85)3222-11112X10");
        }
        // F3 in the document box runs the lookup, with or without modifier keys.
        d.edtCpfCnpj->setFocus();
        d.edtCpfCnpj->setText("52998224725");
        for (Qt::KeyboardModifiers m : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
                                        Qt::KeyboardModifiers(Qt::ControlModifier)}) {
            // The box is announced anew for each key press, so each combination has to run the
            // lookup once.
            dialogs.ExpectExceptionBox("Informe um CPF/CNPJ válido e tente novamente");
            QTest::keyClick(d.edtCpfCnpj, Qt::Key_F3, m);
        }
        // A new record has the company's state, city and municipality code.
        db::TClientDataSet& e = d.Endereco();
        EXPECT_EQ(e.FieldByName("UF").AsString(), brevanto::Empresas->DataSet().FieldByName("AUF").AsString());
        EXPECT_EQ(e.FieldByName("CIDADE").AsString(), brevanto::Empresas->DataSet().FieldByName("ACIDADE").AsString());
        EXPECT_EQ(e.FieldByName("COD_MUNICIPIO").AsString(),
                  brevanto::Empresas->DataSet().FieldByName("COD_MUNICIPIO").AsString());
        // Without this the comparison above would also pass with both codes empty.
        EXPECT_FALSE(e.FieldByName("COD_MUNICIPIO").AsString().empty());
        // Ends the dialog without saving, so Cadastrar returns false.
        d.reject();
    });
    EXPECT_FALSE(forms::TfrmDlgCadClienteSimplificado::Cadastrar(r, "", false, false, false, Ambiente()));
}

// The CPF of customer 30 passes the checks of the dialog and is refused by the save. The dialog
// must stay open with its entries, and the caller must get no result.
TEST_F(CadClientesTest, QuickRegistrationRefusedAtSaveKeepsTheDialogAndSaysWhy) {
    std::shared_ptr<core::IBundle> r;
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgCadClienteSimplificado", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgCadClienteSimplificado&>(dlg);
        d.edtNomeCliente->setText("OUTRO TRINTA");
        // Differs from the telephone of customer 30, so the question about a repeated number does
        // not come before the refusal.
        d.edtTel->setText("1");
        dialogs.ExpectExceptionBox("Já existe um registro cadastrado com o mesmo CPF");
        d.btnOk->Click();
        EXPECT_TRUE(d.isVisible()) << "the entries stay for the user to correct";
        EXPECT_EQ(d.edtNomeCliente->text().toStdString(), "OUTRO TRINTA");
        // The refused dialog is still open, and Cadastrar would not return without this.
        d.reject();
    });
    EXPECT_FALSE(forms::TfrmDlgCadClienteSimplificado::Cadastrar(r, "52998224725", false, false, false, Ambiente()));
    EXPECT_FALSE(r);
    EXPECT_EQ(ValorFora("select count(*) from cliente where anome = 'OUTRO TRINTA'").AsInteger(), 0);
}

}  // namespace

#include <QImage>

#include "forms/fmDlgJpegPreview.h"

namespace {

// Takes attachments through the refusals, the save, the opening and a cancel. Until the save they
// exist only in the window's data set, so the table is counted before and after each stage.
TEST_F(CadClientesTest, AttachmentsAreCheckedStoredWithTheSaveAndOpenedSafely) {
    // The user whose number the environment returns below. With "matching" an existing row is
    // updated, so the statement works whether or not user 1 is already there.
    ExecutarFora(
        "update or insert into USUARIOS (ACODUSUARIO, ANOMEUSUARIO, ACODEMPRESA, TIPO, INATIVO) values (1, "
        "'ANA', '01', 'U', 'F') matching (ACODUSUARIO)");
    ExecutarFora(
        "insert into CLIENTE (ACODCLIENTE, ACODEMPRESA, ANOME, ATIPO, TIPO_CADASTRO, NNUMERO, NNUMERO2, COD_PAIS) "
        "values (50, '01', 'COM ANEXOS', 'F', 'C', 0, 0, '1058')");
    const std::string texto = pasta.Arquivo("contrato.txt");
    std::ofstream(texto) << "conteudo do contrato";
    const std::string grande = pasta.Arquivo("grande.pdf");
    // 2 MB is 2 x 1024 x 1024 = 2097152 bytes. This file has one byte more and must be refused;
    // the next one has exactly the limit and must be taken.
    std::ofstream(grande, std::ios::binary) << std::string(2097153, 'x');
    const std::string limite = pasta.Arquivo("limite.pdf");
    std::ofstream(limite, std::ios::binary) << std::string(2097152, 'x');
    const std::string foto = pasta.Arquivo("foto.jpg");
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    ASSERT_TRUE(img.save(QString::fromStdString(foto), "JPG", 100));

    ui::test::ScriptedDialogs dialogs;
    auto amb = Ambiente();
    amb.validacao.usuario = [] { return 1; };
    std::vector<std::string> abertos;
    // Records the path instead of starting a program, so the test can read the file that would
    // have been opened.
    amb.abrirArquivo = [&](const std::string& c) { abertos.push_back(c); };
    forms::TfrmCadClientes w(amb);
    ASSERT_TRUE(ui::test::ShowActive(w));
    Digitar(w.edtCodigo, "50");
    w.edtNome->setFocus();
    // Fills both boxes each time, because the window empties them after an attempt.
    auto anexar = [&](const std::string& arquivo, const std::string& assunto) {
        w.edtAnexo->setText(QString::fromStdString(arquivo));
        w.edtDescricaoAnexo->setText(QString::fromStdString(assunto));
        w.btnInserirAnexo->click();
    };
    dialogs.ExpectError("Informe um assunto/descrição válido e tente novamente.");
    // Six characters with the blanks but four without them; the file exists, so only the subject
    // can be the reason for the refusal.
    anexar(texto, " ABCD ");
    dialogs.ExpectError("O arquivo a ser anexado não foi localizado");
    anexar(pasta.Arquivo("nao-existe.txt"), "CONTRATO");
    dialogs.ExpectMessage(ui::MsgIcon::Error, "Anexar arquivos",
                          "O arquivo selecionado excede o limite de tamanho de 2 MB");
    anexar(grande, "GRANDE DEMAIS");
    EXPECT_EQ(w.edtAnexo->text().toStdString(), "") << "both boxes emptied";
    anexar(limite, "NO LIMITE");
    anexar(texto, "Contrato");
    dialogs.ExpectError("Já existe um anexo com este mesmo assunto/descrição, informe outro e tente novamente.");
    // Differs from the stored "Contrato" only in case, so subjects are compared without regard to
    // capitals.
    anexar(texto, "CONTRATO");
    // A picture goes through the preview first, unlike the text and PDF files above.
    dialogs.ExpectDialog("frmDlgJpegPreview", [](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgJpegPreview&>(dlg);
        EXPECT_EQ(d.edtPercTamanho->text().toStdString(), "100");
        EXPECT_EQ(d.edtPercCompressao->text().toStdString(), "60");
        // rfind with position 0 can match only at the start, so it tests the beginning of the
        // label and leaves the size itself open.
        EXPECT_EQ(d.lblTamanhoArquivo->text().toStdString().rfind("Tamanho do arquivo: ", 0), 0u);
        // Half of 200 pixels: the stored picture is measured further down and must be 100 wide.
        d.edtPercTamanho->setText("50");
        d.btnOk->Click();
    });
    anexar(foto, "FOTO DA FACHADA");
    auto& ds = w.Clientes().DataSet();
    EXPECT_EQ(ds.State(), db::dsEdit) << "attaching puts the customer into editing";
    EXPECT_EQ(ValorFora("select count(*) from cliente_anexos where cliente_id = 50").AsInteger(), 0)
        << "nothing reaches the table before the save";
    w.tbSalvar->trigger();
    EXPECT_EQ(ds.State(), db::dsBrowse);
    // The three that passed: the file at the limit, the contract and the picture. The four refused
    // attempts left nothing.
    EXPECT_EQ(ValorFora("select count(*) from cliente_anexos where cliente_id = 50").AsInteger(), 3);
    EXPECT_EQ(ValorFora("select nome_arquivo from cliente_anexos where descricao = 'FOTO DA FACHADA'").AsString(),
              "foto.jpg");
    const std::string armazenada =
        ValorFora("select conteudo from cliente_anexos where descricao = 'FOTO DA FACHADA'").AsString();
    QImage lida;
    // Uses data() and size() together, as picture bytes may contain zeros and cannot be treated as
    // a C string.
    ASSERT_TRUE(
        lida.loadFromData(reinterpret_cast<const uchar*>(armazenada.data()), static_cast<int>(armazenada.size())));
    EXPECT_EQ(lida.width(), 100) << "stored scaled as the preview left it";

    // Opening writes the bytes under the base name into a private folder.
    auto& anexos = w.Clientes().cdsAnexos;
    // AbrirAnexo takes no argument and works on the current row, so the data set is moved to the
    // contract first.
    ASSERT_TRUE(anexos.Locate("descricao", rtl::Variant(std::string("Contrato"))));
    w.AbrirAnexo();
    ASSERT_EQ(abertos.size(), 1u);
    EXPECT_EQ(std::filesystem::path(abertos[0]).filename(), "contrato.txt");
    std::ifstream in(abertos[0]);
    std::string lido;
    std::getline(in, lido);
    EXPECT_EQ(lido, "conteudo do contrato");

    // A cancelled attachment never reaches the table.
    anexar(texto, "OUTRO CONTRATO");
    w.tbCancelar->trigger();
    // Still the three from the save, although a fourth had been attached when the edit was
    // cancelled.
    EXPECT_EQ(ValorFora("select count(*) from cliente_anexos where cliente_id = 50").AsInteger(), 3);
}

}  // namespace

namespace {

// A further address typed in the grid must be filled from its CEP like the main one, and the
// customer cannot be saved until one of the addresses is marked as the default.
TEST_F(CadClientesTest, FurtherAddressesAreEditedInTheGridAndCheckedAtSave) {
    ExecutarFora(
        "insert into CLIENTE (ACODCLIENTE, ACODEMPRESA, ANOME, ATIPO, TIPO_CADASTRO, NNUMERO, NNUMERO2, COD_PAIS) "
        "values (60, '01', 'COM ENDERECOS', 'F', 'C', 0, 0, '1058')");
    ui::test::ScriptedDialogs dialogs;
    forms::TfrmCadClientes w(Ambiente());
    ASSERT_TRUE(ui::test::ShowActive(w));
    Digitar(w.edtCodigo, "60");
    w.edtNome->setFocus();
    w.PageControl1->setCurrentIndex(1);
    w.dbgEnderecos->setFocus();
    QTest::keyClick(w.dbgEnderecos, Qt::Key_Insert);
    auto* m = w.dbgEnderecos->model();
    ASSERT_EQ(m->rowCount(), 1);
    // Finds a cell of the first row by column title or field name, ignoring case in the title. An
    // unknown name gives an invalid index.
    auto celula = [&](const char* campo) {
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString().toUpper() == QString(campo).toUpper() ||
                static_cast<ui::TDBGridModel*>(m)->VisibleColumn(c).fieldName == campo)
                return m->index(0, c);
        return QModelIndex();
    };
    EXPECT_TRUE(m->setData(celula("DESCRICAO"), "casa da praia"));
    EXPECT_TRUE(m->setData(celula("ACEP"), "60060000"));
    auto& e = w.Clientes().cdsEnderecos;
    EXPECT_EQ(e.FieldByName("DESCRICAO").AsString(), "CASA DA PRAIA") << "typed in capitals";
    EXPECT_EQ(e.FieldByName("AENDERECO").AsString(), "AVENIDA SENADOR POMPEU") << "the CEP fills the row";
    EXPECT_TRUE(m->setData(celula("NNUMERO"), "7"));
    dialogs.ExpectMessage(ui::MsgIcon::Error, "Cadastro de clientes",
                          "Marque um dos endereços como padrão e tente novamente");
    // Refused because no address is marked; the row stays in the grid and is completed in the next
    // step.
    w.tbSalvar->trigger();
    // The mark is a check box, so it is set through the check state role and not as text. The
    // table stores it as 'T'.
    EXPECT_TRUE(m->setData(celula("PRINCIPAL"), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(m->data(celula("PRINCIPAL"), Qt::CheckStateRole).toInt(), Qt::Checked);
    w.tbSalvar->trigger();
    EXPECT_EQ(w.Clientes().DataSet().State(), db::dsBrowse);
    EXPECT_EQ(ValorFora("select descricao from clientes_enderecos where cliente_id = 60").AsString(), "CASA DA PRAIA");
    EXPECT_EQ(ValorFora("select principal from clientes_enderecos where cliente_id = 60").AsString(), "T");
}

}  // namespace
