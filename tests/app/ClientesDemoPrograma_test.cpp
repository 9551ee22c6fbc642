// The demo's customers as a clerk meets them in the running program: a
// customer of the demo opened in "Cadastro de Clientes", its phone changed and
// saved; a customer made through the simplified registration with a postal
// code of the demo, then opened and changed in "Cadastro de Clientes".
#include "JanelasProgramaBase.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTableView>
#include <algorithm>
#include <cstdio>

#include "brevanto/dmClientesMD.h"
#include "forms/fmCadClientes.h"
#include "forms/fmDlgCadClienteSimplificado.h"
#include "forms/frEndereco.h"
#include "roderad/principal/uMenuPrincipal.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "ui/DBGridModel.h"

namespace janelas_teste {
namespace {

using E = roderad::TEntradaMenu;

class ClientesDemoProgramaTest : public ProgramaJanelasTest {
protected:
    static std::string Fone(std::int32_t codigo) {
        char fone[32];
        std::snprintf(fone, sizeof fone, "(85)9880%04d", static_cast<int>(codigo));
        return fone;
    }
    // Opens the customer of that code in the window, as a clerk types it.
    static void Abrir(forms::TfrmCadClientes& c, std::int32_t codigo) {
        Digitar(c.edtCodigo, QString::number(codigo));
        Tecla(c.edtCodigo, Qt::Key_Tab);
    }
    // Types a new phone on the contact page and saves at once with Ctrl+G,
    // the focus still in the phone box. Whether the save went through.
    static bool TrocarFoneEGravar(forms::TfrmCadClientes& c, const std::string& fone) {
        c.PageControl1->setCurrentIndex(2);
        Digitar(c.edtFone, QString::fromStdString(fone));
        Tecla(c.edtFone, Qt::Key_G, Qt::ControlModifier);
        return c.Clientes().DataSet().State() == db::dsBrowse;
    }
    // The page of the window's tabs that holds the control.
    static int PaginaDe(forms::TfrmCadClientes& j, QWidget* controle) {
        for (int i = 0; i < j.PageControl1->count(); ++i)
            if (j.PageControl1->widget(i)->isAncestorOf(controle)) return i;
        return -1;
    }
    // The message boxes and questions among what the program showed.
    static std::vector<std::string> Avisos(ui::test::ScriptedDialogs& dialogos) {
        std::vector<std::string> r;
        for (const std::string& s : dialogos.Shown())
            if (s.rfind("dialog ", 0) != 0) r.push_back(s);
        return r;
    }
};

// Customers of every kind and place of the demo (a person and a company of
// each demo city, the company's own branch), opened one after another in the
// same window: a changed phone saves without a question, and the next code
// typed opens the next customer.
TEST_F(ClientesDemoProgramaTest, ADemoCustomerWithAChangedPhoneIsSaved) {
    std::vector<std::int32_t> codigos;
    for (std::int32_t c = 1; c <= 10; ++c) codigos.push_back(c);
    codigos.push_back(Valor("select max(acodcliente) from cliente").AsInteger());
    struct TVisto {
        std::int32_t codigo;
        std::string nome;
        bool gravado;
    };
    std::vector<TVisto> vistos;
    ui::test::ScriptedDialogs dialogos;
    Rodar(dialogos, "1", "1234", [&](roderad::TfrmMain& principal) {
        Menu(principal, E::CadastroClientes);
        auto* c = Janela<forms::TfrmCadClientes>(principal);
        ASSERT_NE(c, nullptr);
        for (std::int32_t codigo : codigos) {
            Abrir(*c, codigo);
            TVisto v{codigo, c->edtNome->text().toStdString(), false};
            v.gravado = TrocarFoneEGravar(*c, Fone(codigo));
            if (codigo == codigos.front()) Capturar(principal, "TfrmCadClientes_demo");
            vistos.push_back(v);
        }
    });
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(Avisos(dialogos), std::vector<std::string>{});
    ASSERT_EQ(vistos.size(), codigos.size());
    for (const TVisto& v : vistos) {
        SCOPED_TRACE("customer " + std::to_string(v.codigo));
        EXPECT_EQ(v.nome, Texto("select anome from cliente where acodcliente = :c", {{"c", v.codigo}}));
        EXPECT_TRUE(v.gravado);
        EXPECT_EQ(Texto("select afone from cliente where acodcliente = :c", {{"c", v.codigo}}), Fone(v.codigo));
    }
}

// A customer registered through "Cadastro de Clientes (Simplificado)" with a
// postal code of the demo gets the street, district and city of that code,
// and can be opened in "Cadastro de Clientes" and saved with a new phone.
TEST_F(ClientesDemoProgramaTest, ACustomerOfTheSimplifiedRegistrationCanBeEditedAfterwards) {
    const std::string nome = "CLIENTE DO BALCAO";
    std::string enderecoNaTela;
    bool gravado = false;
    ui::test::ScriptedDialogs dialogos;
    Rodar(dialogos, "1", "1234", [&](roderad::TfrmMain& principal) {
        dialogos.ExpectDialog("frmDlgCadClienteSimplificado", [&](QDialog& d) {
            auto& c = static_cast<forms::TfrmDlgCadClienteSimplificado&>(d);
            DigitarETab(c.edtCpfCnpj, "52998224725");
            DigitarETab(c.edtNomeCliente, QString::fromStdString(nome));
            DigitarETab(c.edtTel, "(85)32221111");
            DigitarETab(c.fmeEndereco1->edtCEP, "60160230");
            DigitarETab(c.fmeEndereco1->edtNumero, "250");
            enderecoNaTela = c.fmeEndereco1->edtEndereco->text().toStdString();
            Capturar(d, "TfrmDlgCadClienteSimplificado_demo");
            dialogos.ExpectMessageContaining(ui::MsgIcon::Information, "Cadastro de clientes (Simplificado)",
                                             "-" + nome + ") cadastrado com sucesso!");
            c.btnOk->Click();
        });
        Menu(principal, E::CadastroClientesSimplificado);
        ASSERT_TRUE(dialogos.Done());
        const std::int32_t codigo =
            Valor("select acodcliente from cliente where anome = :n", {{"n", nome}}).AsInteger();
        ASSERT_GT(codigo, 0) << "the simplified registration saved the customer";

        Menu(principal, E::CadastroClientes);
        auto* c = Janela<forms::TfrmCadClientes>(principal);
        ASSERT_NE(c, nullptr);
        Abrir(*c, codigo);
        EXPECT_EQ(c->edtNome->text().toStdString(), nome);
        gravado = TrocarFoneEGravar(*c, Fone(codigo));
    });
    EXPECT_TRUE(dialogos.Done());
    ASSERT_EQ(Avisos(dialogos).size(), 1u) << "only the registration's own message";
    EXPECT_EQ(enderecoNaTela, "AVENIDA SANTOS DUMONT") << "the postal code filled the street";
    EXPECT_TRUE(gravado);
    const db::NamedValues n{{"n", nome}};
    EXPECT_EQ(Texto("select afone || ' ' || acep || ' ' || aendereco || ', ' || nnumero || ' - ' || abairro || ' - ' "
                    "|| acidade || '/' || auf from cliente where anome = :n",
                    n),
              Fone(Valor("select acodcliente from cliente where anome = :n", n).AsInteger()) +
                  " 60160230 AVENIDA SANTOS DUMONT, 250 - ALDEOTA - FORTALEZA/CE");
}

// A demo customer copied into a new one (Copiar, Incluir, Colar, Sim), given a
// document of its own and saved: the copy is a new customer with its own code
// and the copied data, and the original stays as it was. A company (CNPJ) and
// a person (CPF).
TEST_F(ClientesDemoProgramaTest, ACopiedCustomerPastedIntoANewOneSavesAsANewCustomer) {
    struct TCaso {
        const char* nome;
        std::int32_t original;
        const char* documento;  // a new valid CPF or CNPJ
    } casos[] = {{"company", 10, "11444777000161"}, {"person", 3, "11144477735"}};
    struct TVisto {
        std::string codigoNaTela;
        bool gravado = false;
    };
    std::vector<TVisto> vistos;
    const std::int32_t antes = Valor("select max(acodcliente) from cliente").AsInteger();
    ui::test::ScriptedDialogs dialogos;
    Rodar(dialogos, "1", "1234", [&](roderad::TfrmMain& principal) {
        Menu(principal, E::CadastroClientes);
        auto* c = Janela<forms::TfrmCadClientes>(principal);
        ASSERT_NE(c, nullptr);
        for (const TCaso& caso : casos) {
            SCOPED_TRACE(caso.nome);
            Abrir(*c, caso.original);
            c->tbCopiar->trigger();
            c->tbIncluir->trigger();
            dialogos.ExpectQuestion("Colar", "Quer substituir o registro atual?", ui::mrYes);
            c->tbColar->trigger();
            QApplication::processEvents();
            QLineEdit* documento = caso.original % 5 == 0 ? c->edtCNPJ : c->edtCPF;
            EXPECT_TRUE(documento->isVisible()) << "the box of the copied customer's kind";
            DigitarETab(documento, caso.documento);
            Tecla(nullptr, Qt::Key_G, Qt::ControlModifier);
            TVisto v;
            v.gravado = c->Clientes().DataSet().State() == db::dsBrowse;
            v.codigoNaTela = c->edtCodigo->text().toStdString();
            vistos.push_back(v);
        }
    });
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(Avisos(dialogos).size(), std::size(casos)) << "only the paste's question, once a customer";
    ASSERT_EQ(vistos.size(), std::size(casos));
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        const TCaso& caso = casos[i];
        SCOPED_TRACE(caso.nome);
        EXPECT_TRUE(vistos[i].gravado);
        const char* coluna = caso.original % 5 == 0 ? "acgc" : "acpf";
        const std::int32_t copia =
            Valor(std::string("select acodcliente from cliente where ") + coluna + " = :d", {{"d", caso.documento}})
                .AsInteger();
        EXPECT_GT(copia, antes) << "a new code, as a new customer gets";
        EXPECT_EQ(rtl::StrToIntDef(vistos[i].codigoNaTela, 0), copia) << "the window shows the new code";
        const std::string campos =
            "anome || '|' || atipo || '|' || coalesce(aendereco, '') || '|' || coalesce(afone, '')";
        EXPECT_EQ(Texto("select " + campos + " from cliente where acodcliente = :c", {{"c", copia}}),
                  Texto("select " + campos + " from cliente where acodcliente = :c", {{"c", caso.original}}))
            << "the copied data";
        EXPECT_NE(
            Texto(std::string("select ") + coluna + " from cliente where acodcliente = :c", {{"c", caso.original}}),
            caso.documento)
            << "the original keeps its document";
    }
}

// A wrong CNPJ typed in the employer's box is refused once when the box is
// left, the focus stays there, and what the clerk types next (the right
// number, then the next box) is all kept and saved.
TEST_F(ClientesDemoProgramaTest, TheEmployersWrongCnpjIsRefusedOncePerLeaveAndNoKeyIsLost) {
    const std::int32_t cliente = 4;
    std::string focoDepoisDaRecusa, focoDepoisDoCerto;
    bool gravado = false;
    ui::test::ScriptedDialogs dialogos;
    Rodar(dialogos, "1", "1234", [&](roderad::TfrmMain& principal) {
        Menu(principal, E::CadastroClientes);
        auto* c = Janela<forms::TfrmCadClientes>(principal);
        ASSERT_NE(c, nullptr);
        Abrir(*c, cliente);
        c->PageControl1->setCurrentWidget(c->edtEmpregadorCNPJ->parentWidget());
        dialogos.ExpectExceptionBox("CNPJ inválido");
        DigitarETab(c->edtEmpregadorCNPJ, "11444777000100");
        ASSERT_TRUE(dialogos.Done());
        focoDepoisDaRecusa = QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "";
        // The clerk goes on typing where the focus is.
        if (auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget())) e->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), "11444777000161");
        Tecla(nullptr, Qt::Key_Tab);
        focoDepoisDoCerto = QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "";
        QTest::keyClicks(QApplication::focusWidget(), "0612345");
        Tecla(nullptr, Qt::Key_G, Qt::ControlModifier);
        gravado = c->Clientes().DataSet().State() == db::dsBrowse;
    });
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(Avisos(dialogos).size(), 1u) << "one refusal";
    EXPECT_EQ(focoDepoisDaRecusa, "edtEmpCNPJ");
    EXPECT_EQ(focoDepoisDoCerto, "edtEmpIE");
    EXPECT_TRUE(gravado);
    EXPECT_EQ(Texto("select acgc || '|' || acgf from cliente_empregador where cliente_id = :c", {{"c", cliente}}),
              "11444777000161|0612345");
}

// Cancelar in "Cadastro de Clientes" leaves the customer as stored: a further
// address added to the Endereços grid and not saved goes from the grid and
// from the record, and nothing of it is written.
TEST_F(ClientesDemoProgramaTest, CancelarDropsAnUnsavedFurtherAddress) {
    const std::int32_t cliente = 6;
    const db::NamedValues c{{"c", cliente}};
    const int guardados = Valor("select count(*) from clientes_enderecos where cliente_id = :c", c).AsInteger();
    int linhasDigitando = -1, linhasDepois = -1, registrosDepois = -1;
    bool navegando = false;
    ui::test::ScriptedDialogs dialogos;
    Rodar(dialogos, "1", "1234", [&](roderad::TfrmMain& principal) {
        Menu(principal, E::CadastroClientes);
        auto* j = Janela<forms::TfrmCadClientes>(principal);
        ASSERT_NE(j, nullptr);
        Abrir(*j, cliente);
        j->PageControl1->setCurrentIndex(PaginaDe(*j, j->dbgEnderecos));
        j->dbgEnderecos->setFocus(Qt::MouseFocusReason);
        Tecla(j->dbgEnderecos, Qt::Key_Insert);
        QTest::keyClicks(j->dbgEnderecos, "ENTREGA");
        Tecla(nullptr, Qt::Key_Return);
        linhasDigitando = j->dbgEnderecos->model()->rowCount();
        j->tbCancelar->trigger();
        QApplication::processEvents();
        linhasDepois = j->dbgEnderecos->model()->rowCount();
        registrosDepois = j->Clientes().cdsEnderecos.RecordCount();
        navegando = j->Clientes().DataSet().State() == db::dsBrowse;
    });
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(Avisos(dialogos), std::vector<std::string>{});
    EXPECT_EQ(linhasDigitando, guardados + 1) << "the new address was in the grid";
    EXPECT_EQ(linhasDepois, guardados);
    EXPECT_EQ(registrosDepois, guardados);
    EXPECT_TRUE(navegando);
    EXPECT_EQ(Valor("select count(*) from clientes_enderecos where cliente_id = :c", c).AsInteger(), guardados);
}

// Two "Cadastro de Clientes" windows on one customer: the first saves a new
// contact; the second, brought to the front again, shows the stored contact
// (and saving it afterwards keeps it).
TEST_F(ClientesDemoProgramaTest, ASecondWindowOnTheSameCustomerShowsWhatTheFirstSaved) {
    const std::int32_t cliente = 7;
    const std::string contato = "MARIA DO BALCAO";
    std::string naSegunda;
    bool gravado = false;
    ui::test::ScriptedDialogs dialogos;
    Rodar(dialogos, "1", "1234", [&](roderad::TfrmMain& principal) {
        auto* area = ui::test::Controle<QMdiArea>(principal, "mdiArea");
        Menu(principal, E::CadastroClientes);
        QMdiSubWindow* primeira = area->activeSubWindow();
        Menu(principal, E::CadastroClientes);
        QMdiSubWindow* segunda = area->activeSubWindow();
        ASSERT_NE(primeira, nullptr);
        ASSERT_NE(segunda, nullptr);
        ASSERT_NE(primeira, segunda) << "two windows";
        auto* j1 = qobject_cast<forms::TfrmCadClientes*>(primeira->widget());
        auto* j2 = qobject_cast<forms::TfrmCadClientes*>(segunda->widget());
        ASSERT_TRUE(j1 && j2);
        Abrir(*j2, cliente);
        area->setActiveSubWindow(primeira);
        QApplication::processEvents();
        Abrir(*j1, cliente);
        j1->PageControl1->setCurrentIndex(PaginaDe(*j1, ui::test::Controle<QLineEdit>(*j1, "edtContato")));
        Digitar(ui::test::Controle<QLineEdit>(*j1, "edtContato"), QString::fromStdString(contato));
        Tecla(ui::test::Controle<QLineEdit>(*j1, "edtContato"), Qt::Key_G, Qt::ControlModifier);
        gravado = j1->Clientes().DataSet().State() == db::dsBrowse;
        area->setActiveSubWindow(segunda);
        QApplication::processEvents();
        naSegunda = ui::test::Controle<QLineEdit>(*j2, "edtContato")->text().toStdString();
        // Saved from the second window with another change: the contact stays.
        Digitar(j2->edtFone, "(85)98800077");
        Tecla(j2->edtFone, Qt::Key_G, Qt::ControlModifier);
    });
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(Avisos(dialogos), std::vector<std::string>{});
    EXPECT_TRUE(gravado);
    EXPECT_EQ(naSegunda, contato);
    EXPECT_EQ(Texto("select acontato || '|' || afone from cliente where acodcliente = :c", {{"c", cliente}}),
              contato + "|(85)98800077");
}

// A code of 8 digits in "Cód. Município" is refused; Cancelar then leaves the
// window browsing the stored customer (no question, no further refusal), and
// a code typed in Código opens that customer, whose save changes that
// customer alone.
TEST_F(ClientesDemoProgramaTest, AfterARefusedCityCodeCancelarBrowsesTheStoredCustomerAndACodeOpensAnother) {
    const std::int32_t cliente =
        Valor(
            "select first 1 acodcliente from cliente where acodempresa = '01' and tipo_cadastro in ('N', 'C', 'Q') "
            "and char_length(cod_municipio) = 7 and acodcliente > 1 order by acodcliente")
            .AsInteger();
    ASSERT_GT(cliente, 0);
    const std::int32_t outro = cliente == 2 ? 3 : 2;
    const std::string antes = Texto("select afone from cliente where acodcliente = :c", {{"c", cliente}});
    bool navegandoDepoisDeCancelar = false;
    std::string municipioNaTela, nomeDoOutro;
    std::int32_t aberto = 0;
    bool gravado = false;
    ui::test::ScriptedDialogs dialogos;
    Rodar(dialogos, "1", "1234", [&](roderad::TfrmMain& principal) {
        Menu(principal, E::CadastroClientes);
        auto* j = Janela<forms::TfrmCadClientes>(principal);
        ASSERT_NE(j, nullptr);
        Abrir(*j, cliente);
        QLineEdit* municipio = j->fmeEndereco1->edtCod_Municipio;
        j->PageControl1->setCurrentIndex(PaginaDe(*j, municipio));
        dialogos.ExpectExceptionBox("O código do município deve ter 7(sete) dígitos. Verifique e tente novamente.");
        DigitarETab(municipio, "23044001");
        ASSERT_TRUE(dialogos.Done());
        j->tbCancelar->trigger();
        QApplication::processEvents();
        navegandoDepoisDeCancelar = j->Clientes().DataSet().State() == db::dsBrowse;
        municipioNaTela = municipio->text().toStdString();
        Abrir(*j, outro);
        aberto = j->Clientes().DataSet().FieldByName("ACODCLIENTE").AsInteger();
        nomeDoOutro = j->edtNome->text().toStdString();
        gravado = TrocarFoneEGravar(*j, Fone(outro));
    });
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(Avisos(dialogos).size(), 1u) << "the one refusal";
    EXPECT_TRUE(navegandoDepoisDeCancelar);
    EXPECT_EQ(municipioNaTela, Texto("select cod_municipio from cliente where acodcliente = :c", {{"c", cliente}}));
    EXPECT_EQ(aberto, outro);
    EXPECT_EQ(nomeDoOutro, Texto("select anome from cliente where acodcliente = :c", {{"c", outro}}));
    EXPECT_TRUE(gravado);
    EXPECT_EQ(Texto("select afone from cliente where acodcliente = :c", {{"c", outro}}), Fone(outro));
    EXPECT_EQ(Texto("select afone from cliente where acodcliente = :c", {{"c", cliente}}), antes)
        << "the first customer is left as stored";
}

// Names typed longer than their boxes and saved: each box shows its text
// from the start again, as before the typing, and the customer's supplier
// record takes what its shorter columns hold (the save is not refused).
TEST_F(ClientesDemoProgramaTest, ALongNameShowsFromItsStartAfterGravar) {
    // A customer that is a supplier too: its names are mirrored there.
    const std::int32_t cliente = 8;
    if (Valor("select count(*) from fornecedor where cliente_id = :c", {{"c", cliente}}).AsInteger() == 0)
        Gravar(
            "insert into fornecedor (acodfornecedor, arazaosocial, afantasia, cliente_id, acodempresa) select "
            "coalesce(max(acodfornecedor), 0) + 1, 'FORNECEDOR DO CLIENTE', 'FORNECEDOR', :c, '01' from fornecedor",
            {{"c", cliente}});
    struct TCaso {
        const char* caixa;
        const char* coluna;
        int caracteres;
        const char* colunaFornecedor;  // the linked supplier's mirror of it, and its length
        int caracteresFornecedor;
    } casos[] = {{"edtNome", "anome", 58, "arazaosocial", 55},
                 {"edtFantasia", "aapelido", 55, "afantasia", 30},
                 {"edtContato", "acontato", 30, nullptr, 0}};
    struct TVisto {
        int cursor = -1;
        bool gravado = false;
        std::string texto;
    };
    std::vector<TVisto> vistos;
    ui::test::ScriptedDialogs dialogos;
    Rodar(dialogos, "1", "1234", [&](roderad::TfrmMain& principal) {
        Menu(principal, E::CadastroClientes);
        auto* j = Janela<forms::TfrmCadClientes>(principal);
        ASSERT_NE(j, nullptr);
        Abrir(*j, cliente);
        for (const TCaso& caso : casos) {
            auto* caixa = ui::test::Controle<QLineEdit>(*j, caso.caixa);
            j->PageControl1->setCurrentIndex(std::max(0, PaginaDe(*j, caixa)));
            const QString texto = QString("NOME COMPRIDO ").repeated(5).left(caso.caracteres);
            Digitar(caixa, texto);
            Tecla(caixa, Qt::Key_G, Qt::ControlModifier);
            TVisto v;
            v.gravado = j->Clientes().DataSet().State() == db::dsBrowse;
            v.cursor = caixa->cursorPosition();
            v.texto = caixa->text().toStdString();
            vistos.push_back(v);
        }
        Capturar(principal, "TfrmCadClientes_nome_longo");
    });
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(Avisos(dialogos), std::vector<std::string>{});
    ASSERT_EQ(vistos.size(), std::size(casos));
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        SCOPED_TRACE(casos[i].caixa);
        EXPECT_TRUE(vistos[i].gravado);
        EXPECT_EQ(vistos[i].cursor, 0) << "the box shows the start of its text";
        EXPECT_EQ(
            Texto(std::string("select ") + casos[i].coluna + " from cliente where acodcliente = :c", {{"c", cliente}}),
            vistos[i].texto);
        // The customer's supplier record takes what its shorter column holds.
        if (casos[i].colunaFornecedor) {
            EXPECT_EQ(
                Texto(std::string("select ") + casos[i].colunaFornecedor + " from fornecedor where cliente_id = :c",
                      {{"c", cliente}}),
                vistos[i].texto.substr(0, casos[i].caracteresFornecedor));
        }
    }
}

// The further addresses' text cells take at most what their columns store:
// 80 characters typed into a new row's cell, the cell keeps the column's
// length.
TEST_F(ClientesDemoProgramaTest, TheFurtherAddressesTextCellsHoldNoMoreThanTheirColumns) {
    struct TCaso {
        const char* campo;
        int caracteres;
    } casos[] = {{"DESCRICAO", 50}, {"APONTO_REFERENCIA", 45}, {"AENDERECO", 50}};
    std::vector<int> guardados;
    ui::test::ScriptedDialogs dialogos;
    Rodar(dialogos, "1", "1234", [&](roderad::TfrmMain& principal) {
        Menu(principal, E::CadastroClientes);
        auto* j = Janela<forms::TfrmCadClientes>(principal);
        ASSERT_NE(j, nullptr);
        Abrir(*j, 5);
        j->PageControl1->setCurrentIndex(PaginaDe(*j, j->dbgEnderecos));
        j->dbgEnderecos->setFocus(Qt::MouseFocusReason);
        Tecla(j->dbgEnderecos, Qt::Key_Insert);
        auto* modelo = qobject_cast<ui::TDBGridModel*>(j->dbgEnderecos->model());
        ASSERT_NE(modelo, nullptr);
        const int linha = modelo->rowCount() - 1;
        for (const TCaso& caso : casos) {
            const int coluna = modelo->ColumnOfField(caso.campo);
            ASSERT_GE(coluna, 0) << caso.campo;
            j->dbgEnderecos->setCurrentIndex(modelo->index(linha, coluna));
            j->dbgEnderecos->edit(modelo->index(linha, coluna));
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            ASSERT_NE(editor, nullptr) << caso.campo;
            QTest::keyClicks(editor, QString("X").repeated(80));
            guardados.push_back(static_cast<int>(editor->text().size()));
            Tecla(editor, Qt::Key_Escape);
        }
        j->tbCancelar->trigger();
    });
    EXPECT_TRUE(dialogos.Done());
    ASSERT_EQ(guardados.size(), std::size(casos));
    for (std::size_t i = 0; i < std::size(casos); ++i) EXPECT_EQ(guardados[i], casos[i].caracteres) << casos[i].campo;
}

}  // namespace
}  // namespace janelas_teste
