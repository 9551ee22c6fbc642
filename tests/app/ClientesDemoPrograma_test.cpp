// The demo's customers as a clerk meets them in the running program: a
// customer of the demo opened in "Cadastro de Clientes", its phone changed and
// saved; a customer made through the simplified registration with a postal
// code of the demo, then opened and changed in "Cadastro de Clientes".
#include "JanelasProgramaBase.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <cstdio>

#include "brevanto/dmClientesMD.h"
#include "forms/fmCadClientes.h"
#include "forms/fmDlgCadClienteSimplificado.h"
#include "forms/frEndereco.h"
#include "roderad/principal/uMenuPrincipal.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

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

}  // namespace
}  // namespace janelas_teste
