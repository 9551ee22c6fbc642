// The main window: the menu's shown/enabled rules and gates (a table of
// cases), the window's menu, status bar, document area and about box under the
// offscreen platform with scripted dialogs.
#include "roderad/principal/fmMain.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <filesystem>
#include <fstream>
#include <set>

#include "brevanto/uComprasIntf.h"
#include "forms/CustomEdit.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "roderad/principal/fmDlgGetNumPedido.h"
#include "roderad/principal/uJanelasPedido.h"
#include "src/roderad/documentos/RoderadConfigTeste.h"
#include "src/roderad/relatorios/HistoricoPedidoTeste.h"
#include "support/roderad/ContextoTeste.h"
#include "support/ui/Controle.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"

namespace roderad {
namespace {

using ui::test::Controle;

using E = TEntradaMenu;

// Stands in for the program around the menu rules: the keys the user holds, the supervisor's
// answer, and a record of what was asked and logged. Contexto hands out callbacks that point back
// into this object, so it must stay in place and outlive the rules or the window built from it.
struct TMundo {
    std::set<std::string> chaves;
    bool concede = false;
    int codSupervisor = 5;
    std::string nomeSupervisor = "SUPERVISOR CINCO";
    std::vector<std::string> autorizacoesPedidas;
    std::vector<std::pair<std::string, int>> logs;

    // Works on its own copy of the context and replaces just the three callbacks, so the
    // parameters set by Com pass through unchanged.
    TContextoMenu Contexto(TContextoMenu c = {}) {
        c.temPermissao = [this](const std::string& k) { return chaves.count(k) > 0; };
        // The request is recorded before it is answered, so a refused one also appears in
        // autorizacoesPedidas. The code and name are written only when concede is true; on a
        // refusal the caller's variables stay as they were.
        c.autorizar = [this](const std::string& k, int& codigo, std::string& nome) {
            autorizacoesPedidas.push_back(k);
            if (!concede) return false;
            codigo = codSupervisor;
            nome = nomeSupervisor;
            return true;
        };
        c.gravarLog = [this](const std::string& texto, int tipo) { logs.emplace_back(texto, tipo); };
        return c;
    }
};

// Builds the parameters that decide what is shown. A field without an argument here, such as
// controlaSeparacao, keeps its default and is set by the case that needs it. The default user is 1
// because user 0 is the one to whom the reservation repair entry is shown.
TContextoMenu Com(bool dav, bool pv, int codCliente, int usuario = 1, bool senhaVendedor = false) {
    TContextoMenu c;
    c.permiteFzDAV = dav;
    c.permiteFzPreVendas = pv;
    c.codCliente = codCliente;
    c.codUsuario = usuario;
    c.usarSenhaParaVendedor = senhaVendedor;
    return c;
}

// Visible and enabled are two separate answers, and the table checks both. Without the DAV
// parameter, LancamentoDAV is hidden and also disabled even with its key held, while AbrirDAV is
// hidden but still reports enabled, since its key is checked later, when it is opened.
TEST(RegrasMenuPrincipal, ShownAndEnabledStates) {
    struct Caso {
        const char* nome;
        TContextoMenu contexto;
        std::set<std::string> chaves;
        E entrada;
        bool visivel;
        bool habilitado;
    };
    // The arguments of Com are the DAV parameter, the pre-sale parameter and the customer code.
    // Com(true, true, 17) therefore means both parameters on under customer 17, the setting in
    // which the warranty entry appears.
    const std::vector<Caso> casos = {
        {"DAV entry with the key", Com(true, true, 0), {"P_FAZER_DAV"}, E::LancamentoDAV, true, true},
        {"DAV entry without the key", Com(true, true, 0), {}, E::LancamentoDAV, true, false},
        {"DAV entries hidden without the parameter",
         Com(false, true, 0),
         {"P_FAZER_DAV"},
         E::LancamentoDAV,
         false,
         false},
        {"open DAV hidden without the parameter", Com(false, true, 0), {}, E::AbrirDAV, false, true},
        {"quote hidden without the DAV parameter",
         Com(false, true, 0),
         {"P_FAZER_ORC"},
         E::LancamentoOrcamento,
         false,
         false},
        {"open quote hidden without the DAV parameter", Com(false, true, 0), {}, E::AbrirOrcamento, false, true},
        {"pre-sale needs its parameter", Com(true, false, 0), {"P_FAZER_PV"}, E::LancamentoPV, false, false},
        {"pre-sale with parameter and key", Com(true, true, 0), {"P_FAZER_PV"}, E::LancamentoPV, true, true},
        {"services only under personalization 4",
         Com(true, true, 0),
         {"P_FAZER_OS"},
         E::LancamentoServico,
         false,
         false},
        {"services under personalization 4", Com(true, true, 4), {"P_FAZER_OS"}, E::LancamentoServico, true, true},
        {"open services under personalization 4", Com(true, true, 4), {}, E::AbrirServico, true, true},
        {"DAT needs nothing", Com(false, false, 0), {}, E::LancamentoDAT, true, true},
        {"open DAT needs nothing", Com(false, false, 0), {}, E::AbrirDAT, true, true},
        {"warranty hidden elsewhere", Com(true, true, 0), {"P_LAN_GARANTIA"}, E::Garantia, false, false},
        {"warranty under 17 without the key", Com(true, true, 17), {}, E::Garantia, true, false},
        {"warranty under 17 with the key", Com(true, true, 17), {"P_LAN_GARANTIA"}, E::Garantia, true, true},
        {"cancel DAV hidden under 3", Com(true, true, 3), {}, E::CancelarDAV, false, true},
        {"cancel DAV shown elsewhere", Com(true, true, 0), {}, E::CancelarDAV, true, true},
        {"reservation repair only for user 0", Com(true, true, 0, 0), {}, E::CorrigeReservados, true, true},
        {"reservation repair hidden for user 1", Com(true, true, 0, 1), {}, E::CorrigeReservados, false, true},
        {"customer window needs CLIENTES", Com(true, true, 0), {}, E::CadastroClientes, true, false},
        {"pending deletion never shown", Com(true, true, 0), {"P_ELIM_PEND"}, E::EliminarPendencias, false, true},
        {"product search needs its key", Com(true, true, 0), {"P_CONS_PROD"}, E::ConsultaProdutos, true, true},
        {"history note needs its key", Com(true, true, 0), {}, E::LancarHistorico, true, false},
        {"history report needs its key", Com(true, true, 0), {"REL_HIST_PED"}, E::VerHistorico, true, true},
        {"separation entries hidden", Com(true, true, 0), {}, E::IniciarSeparacao, false, true},
        {"separation entries hidden where separation is controlled",
         [] {
             // The lambda is called on the spot, because a table row needs an expression and Com
             // has no argument for this field.
             TContextoMenu c = Com(true, true, 0);
             c.controlaSeparacao = true;
             return c;
         }(),
         {},
         E::FinalizarConferencia,
         false,
         true},
        {"status report needs its key", Com(true, true, 0), {}, E::ResumoPorStatus, true, false},
        {"labels under 10", Com(true, true, 10), {}, E::Etiquetas, true, true},
        {"labels under 22", Com(true, true, 22), {}, E::Etiquetas, true, true},
        {"labels hidden elsewhere", Com(true, true, 0), {}, E::Etiquetas, false, true},
        {"salesperson password with the parameter",
         Com(true, true, 0, 1, true),
         {},
         E::AlterarSenhaVendedor,
         true,
         true},
        {"salesperson password hidden without it", Com(true, true, 0), {}, E::AlterarSenhaVendedor, false, true},
    };
    for (const Caso& caso : casos) {
        // The cases share the same two expectations, so the name put in the trace is what tells
        // which row failed.
        SCOPED_TRACE(caso.nome);
        // A new world for each row keeps keys from leaking between cases. It is declared before
        // the rules, so it is destroyed after them and their callbacks stay valid.
        TMundo mundo;
        mundo.chaves = caso.chaves;
        TRegrasMenuPrincipal regras(mundo.Contexto(caso.contexto));
        const TEstadoEntrada estado = regras.Estado(caso.entrada);
        EXPECT_EQ(estado.visivel, caso.visivel);
        EXPECT_EQ(estado.habilitado, caso.habilitado);
    }
}

// Runs each opening gate three times: with the key held, with a supervisor who grants, and with
// one who refuses. VerificarAcesso reports a refusal by throwing, so a plain return means that
// access was given.
TEST(RegrasMenuPrincipal, OpeningGatesAskAndLogTheAuthorisation) {
    struct Caso {
        E entrada;
        const char* chave;
        const char* log;
        int codCliente;
    };
    // The expected texts show how the supervisor is written: code 5 padded to three digits, a
    // hyphen and the name, giving "005-SUPERVISOR CINCO". The service row uses customer 4, because
    // the service entries are shown under that code and the gate would refuse before asking under
    // 0.
    const std::vector<Caso> casos = {
        {E::AbrirDAV, "P_ABRIR_DAV", "Autorizado acesso a tela de abertura de DAV por 005-SUPERVISOR CINCO", 0},
        {E::AbrirPV, "P_ABRIR_PV", "Autorizado acesso a tela de abertura de pré-venda por 005-SUPERVISOR CINCO", 0},
        {E::AbrirOrcamento, "P_ABRIR_ORC", "Autorizado acesso a tela de abertura do orçamento por 005-SUPERVISOR CINCO",
         0},
        {E::AbrirServico, "P_ABRIR_OS", "Autorizado acesso a tela de abertura de serviço por 005-SUPERVISOR CINCO", 4},
        {E::CancelarDAV, "P_CANC_PEDI", "Autorizado acesso a opção de cancelamento do DAV/PV por 005-SUPERVISOR CINCO",
         0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.chave);
        {  // The key held: nobody is asked, nothing is logged.
            TMundo mundo;
            mundo.chaves = {caso.chave};
            TRegrasMenuPrincipal(mundo.Contexto(Com(true, true, caso.codCliente))).VerificarAcesso(caso.entrada);
            EXPECT_TRUE(mundo.autorizacoesPedidas.empty());
            EXPECT_TRUE(mundo.logs.empty());
        }
        {  // A supervisor authorised: one log line of type 08.
            TMundo mundo;
            mundo.concede = true;
            TRegrasMenuPrincipal(mundo.Contexto(Com(true, true, caso.codCliente))).VerificarAcesso(caso.entrada);
            // The comparison with a one-element list checks two things together: the supervisor
            // was asked once, and for the same key the user lacks.
            EXPECT_EQ(mundo.autorizacoesPedidas, std::vector<std::string>{caso.chave});
            // Stops the test here if the count is wrong, because the next lines index the first
            // log entry.
            ASSERT_EQ(mundo.logs.size(), 1u);
            EXPECT_EQ(mundo.logs[0].first, caso.log);
            EXPECT_EQ(mundo.logs[0].second, 8);
        }
        {  // Refused: "Acesso negado!" and no log line.
            TMundo mundo;
            // Here concede keeps its default of false and no key is held, so the request is made
            // and turned down.
            TRegrasMenuPrincipal regras(mundo.Contexto(Com(true, true, caso.codCliente)));
            // A try block is used instead of EXPECT_THROW because the message matters as well as
            // the type. ADD_FAILURE covers the case where the call returns normally.
            try {
                regras.VerificarAcesso(caso.entrada);
                ADD_FAILURE() << "no refusal";
            } catch (const core::EValidationError& e) {
                EXPECT_STREQ(e.what(), "Acesso negado!");
            }
            EXPECT_TRUE(mundo.logs.empty());
        }
    }
}

// The user holds the keys and the supervisor would agree, yet the entries are refused. This fixes
// the order inside the gate: parameters first, then the key, then the supervisor, so nobody is
// asked to approve something the installation does not offer.
TEST(RegrasMenuPrincipal, WithoutTheParameterTheGateRefusesBeforeAsking) {
    for (E entrada : {E::AbrirDAV, E::AbrirOrcamento, E::CancelarDAV, E::AbrirPV, E::AbrirServico}) {
        SCOPED_TRACE(static_cast<int>(entrada));
        TMundo mundo;
        mundo.concede = true;
        mundo.chaves = {"P_ABRIR_DAV", "P_ABRIR_ORC", "P_CANC_PEDI", "P_ABRIR_PV", "P_ABRIR_OS"};
        // Both parameters are off and the customer is 0, so one context closes the DAV, quote,
        // cancellation, pre-sale and service gates together.
        TRegrasMenuPrincipal regras(mundo.Contexto(Com(false, false, 0)));
        EXPECT_THROW(regras.VerificarAcesso(entrada), core::EValidationError);
        EXPECT_TRUE(mundo.autorizacoesPedidas.empty());
    }
}

// The gate repeats the enabled check itself instead of relying on the menu to block the entry.
// With no keys in the world, LancamentoDAV is disabled and must throw.
TEST(RegrasMenuPrincipal, ADisabledEntryIsRefusedEvenThroughItsShortcut) {
    TMundo mundo;
    TRegrasMenuPrincipal regras(mundo.Contexto(Com(true, true, 0)));
    EXPECT_THROW(regras.VerificarAcesso(E::LancamentoDAV), core::EValidationError);
    // "Abrir DAT" needs no key.
    EXPECT_NO_THROW(regras.VerificarAcesso(E::AbrirDAT));
}

// The short name goes in parentheses after the company name. One made up only of spaces counts as
// absent, so no empty parentheses are left behind.
TEST(RegrasMenuPrincipal, CompanyText) {
    EXPECT_EQ(TfrmMain::TextoEmpresa("AUTO PECAS LTDA", "APL"), "AUTO PECAS LTDA (APL)");
    EXPECT_EQ(TfrmMain::TextoEmpresa("AUTO PECAS LTDA", "  "), "AUTO PECAS LTDA");
}

// ---- the window

class MainWindowTest : public ::testing::Test {
protected:
    // Qt needs an application object before the first widget is constructed, so this has to come
    // before a test body calls Criar.
    void SetUp() override { ui::test::EnsureApplication(); }

    // Builds the window with fixed status data: operator, company, version, station number and the
    // test-version flag, here off. The window's callbacks point into mundo_, so a test must let
    // the window go before the fixture ends; a local unique_ptr does that.
    std::unique_ptr<TfrmMain> Criar(TContextoMenu contexto, TAcoesMenu acoes = {}) {
        TDadosStatus status{"JOAO", "AUTO PECAS LTDA (APL)", "1.0.0.0", 3, false};
        return std::make_unique<TfrmMain>(mundo_.Contexto(contexto), status, std::move(acoes));
    }
    // Tests change its keys before or after Criar, since the callbacks look them up at the moment
    // they are called.
    TMundo mundo_;
};

// Contrasts the two ways an entry is withheld: the pre-sale parameter is off, so LancamentoPV is
// hidden, while the quote entry is merely disabled because its key is missing.
TEST_F(MainWindowTest, MenuFollowsTheRulesAndRunsTheEntryAction) {
    mundo_.chaves = {"P_FAZER_DAV"};
    // Captured by reference in the action, so it is declared before the window and outlives it.
    std::vector<std::string> feitos;
    auto w = Criar(Com(true, false, 0), {{E::LancamentoDAV, [&] { feitos.push_back("novo DAV"); }}});
    ASSERT_TRUE(ui::test::ShowActive(*w));
    EXPECT_EQ(w->windowTitle().toStdString(), "Brevanto - Lançamento de Roderad de Venda e Orçamentos");
    QAction* dav = w->Acao(E::LancamentoDAV);
    // Ends the test on a missing action, since the lines below dereference it.
    ASSERT_NE(dav, nullptr);
    EXPECT_TRUE(dav->isVisible());
    EXPECT_TRUE(dav->isEnabled());
    EXPECT_EQ(dav->shortcut(), QKeySequence(Qt::Key_F10));
    EXPECT_FALSE(w->Acao(E::LancamentoPV)->isVisible());
    EXPECT_FALSE(w->Acao(E::LancamentoOrcamento)->isEnabled());  // no P_FAZER_ORC
    // Goes through the QAction as a click would, which covers the connection from the menu to the
    // action map and not just the map itself.
    dav->trigger();
    EXPECT_EQ(feitos, std::vector<std::string>{"novo DAV"});

    // The menu bar's menus, in order.
    std::vector<std::string> menus;
    // Each menu appears in the menu bar as an action, so their texts give the order from left to
    // right. text() keeps the mnemonic mark, which is why the last one is compared as "&Sair".
    for (QAction* a : w->menuBar()->actions()) menus.push_back(a->text().toStdString());
    EXPECT_EQ(menus, (std::vector<std::string>{"Arquivo", "Consultas", "Acompanhamento", "Relatórios", "Ferramentas",
                                               "Janelas", "Ajuda", "&Sair"}));
}

// Executar catches the gate's exception and shows it in a box, so the call returns normally and
// the entry's action is not run.
TEST_F(MainWindowTest, ARefusedOpeningShowsTheErrorAndOpensNothing) {
    bool aberto = false;
    auto w = Criar(Com(true, true, 0), {{E::AbrirDAV, [&] { aberto = true; }}});
    ui::test::ScriptedDialogs dialogos;
    // The expected box is scripted first, because Executar shows it before returning.
    dialogos.ExpectExceptionBox("Acesso negado!");
    w->Executar(E::AbrirDAV);
    EXPECT_FALSE(aberto);
    EXPECT_EQ(mundo_.autorizacoesPedidas, std::vector<std::string>{"P_ABRIR_DAV"});
    EXPECT_TRUE(mundo_.logs.empty());
}

// The key is held, so the entry passes the gate and the message can come only from the action map,
// which is empty here. The text quotes the caption of the entry.
TEST_F(MainWindowTest, AnEntryWithoutItsWindowSaysSo) {
    mundo_.chaves = {"P_RESU_PED1"};
    auto w = Criar(Com(true, true, 0));
    ui::test::ScriptedDialogs dialogos;
    dialogos.ExpectMessage(ui::MsgIcon::Information, "Brevanto - Lançamento de Roderad de Venda e Orçamentos",
                           "A opção \"Resumo de Roderad - Listagem\" não está disponível nesta instalação.");
    w->Executar(E::ResumoListagem);
}

TEST_F(MainWindowTest, OrderEntriesGoThroughTheInstalledOrderWindows) {
    // The warranty entry needs both its key and customer 17. The DAT entry needs neither, which is
    // why no key for it is listed.
    mundo_.chaves = {"P_FAZER_DAV", "P_LAN_GARANTIA"};
    std::vector<std::string> pedidos;
    auto w = Criar(Com(true, true, 17), TfrmMain::AcoesPadrao(teste::ContextoDoTeste()));
    // The standard actions look up the order windows when they run, so installing them after the
    // window was built still takes effect. The callback writes the order type, plus "G" for a
    // warranty: a DAV gives "V", a warranty gives "VG" and a DAT gives "T".
    w->SetPedidos(
        {{[&](char tipo, bool garantia) { pedidos.push_back(std::string(1, tipo) + (garantia ? "G" : "")); }, {}}, {}});
    w->Executar(E::LancamentoDAV);
    w->Executar(E::Garantia);
    w->Executar(E::LancamentoDAT);
    EXPECT_EQ(pedidos, (std::vector<std::string>{"V", "VG", "T"}));

    // Without the order window installed the entry says so.
    w->SetPedidos({});
    ui::test::ScriptedDialogs dialogos;
    dialogos.ExpectMessage(ui::MsgIcon::Information, "Pedidos",
                           "A janela de pedidos não está disponível nesta instalação.");
    w->Executar(E::LancamentoDAT);
}

// Records what the purchase-request entry asks of purchasing.
class TComprasGravadas : public brevanto::IServicoCompras {
public:
    // Keeps the form number with its parameters. Holding the shared pointer lets the test read the
    // bundle after the call has returned.
    std::vector<std::pair<int, std::shared_ptr<core::IBundle>>> aberturas;
    // Both queries answer no, so purchasing reports no request open or in progress.
    bool ExisteSolicitacaoAberta(const std::string&) override { return false; }
    bool ExisteSolicitacaoEmProcesso(const std::string&) override { return false; }
    // Returning true reports to the caller that the form was opened.
    bool AbrirSolicitacao(int modelo, const std::shared_ptr<core::IBundle>& parametros) override {
        aberturas.emplace_back(modelo, parametros);
        return true;
    }
    void IncluirItemCotacaoAutomatica(const std::string&, const std::string&, const std::string&, double) override {}
};

TEST_F(MainWindowTest, PurchaseRequestEntryOpensTheSimplifiedFormWithItsWelcome) {
    auto compras = std::make_shared<TComprasGravadas>();
    // The registration is global to the process. The factory holds its own reference to the
    // recorder and hands out the same object at each call, so the test can inspect what the entry
    // used.
    brevanto::RegistrarServicoCompras([compras] { return compras; });
    auto w = Criar(Com(true, true, 0), TfrmMain::AcoesPadrao(teste::ContextoDoTeste()));
    w->Executar(E::SolicitacaoCompra);
    // The registration is removed before the first assertion. A failing ASSERT leaves the test at
    // once, and the recorder would otherwise stay registered for later tests.
    brevanto::RegistrarServicoCompras({});
    ASSERT_EQ(compras->aberturas.size(), 1u);
    EXPECT_EQ(compras->aberturas[0].first, 0) << "always the simplified form";
    core::IBundle& p = *compras->aberturas[0].second;
    // The defaults passed to the readers differ from the expected values, so a parameter that was
    // left out fails here and cannot pass by accident.
    EXPECT_DOUBLE_EQ(p.GetFloatDef("produto_qtde", 0), 1);
    EXPECT_EQ(p.GetStringDef("produto_unidade", ""), "UN");
    EXPECT_EQ(p.GetStringDef("msg", ""),
              "Seja bem vindo!\r\nInforme os detalhes do item que deseja solicitar a compra");
}

// The values come from the status data in Criar. The operator gets the prefix "Op: ", while the
// company, version and station number are shown as they are.
TEST_F(MainWindowTest, StatusBarShowsOperatorCompanyVersionAndStation) {
    auto w = Criar(Com(true, true, 0));
    EXPECT_EQ(Controle<QLabel>(*w, "pnlStatus1")->text().toStdString(), "Op: JOAO");
    EXPECT_EQ(Controle<QLabel>(*w, "pnlStatus2")->text().toStdString(), "AUTO PECAS LTDA (APL)");
    EXPECT_EQ(Controle<QLabel>(*w, "pnlStatus3")->text().toStdString(), "1.0.0.0");
    EXPECT_EQ(Controle<QLabel>(*w, "pnlStatus4")->text().toStdString(), "3");
    EXPECT_TRUE(Controle<QLabel>(*w, "pnlStatus5")->text().isEmpty());
    EXPECT_FALSE(Controle<QLabel>(*w, "lblVersaoTestes")->isVisible());
}

// A document window that refuses to close while `prender` is set.
class TJanelaTeimosa : public QWidget {
public:
    bool prender = true;

protected:
    // Ignoring the close event makes QWidget::close return false and leaves the window open, which
    // is how a document with unsaved work can hold back the program.
    void closeEvent(QCloseEvent* e) override {
        if (prender)
            e->ignore();
        else
            e->accept();
    }
};

// Follows two document windows from being added to the final close; one refuses to close at first,
// so both outcomes of closing the main window are seen.
TEST_F(MainWindowTest, DocumentWindowsLiveInTheAreaAndCloseBeforeTheMainWindow) {
    auto w = Criar(Com(true, true, 0));
    ASSERT_TRUE(ui::test::ShowActive(*w));
    auto* a = new QWidget;
    a->setWindowTitle("DAV 000001");
    auto* b = new TJanelaTeimosa;
    b->setWindowTitle("DAV 000002");
    w->AdicionarJanela(a);
    w->AdicionarJanela(b);
    EXPECT_EQ(Controle<QMdiArea>(*w, "mdiArea")->subWindowList().size(), 2);
    // Painting must be on again once the windows have been added, for the main window as well as
    // the area. A widget left with updates off would stop redrawing.
    EXPECT_TRUE(w->updatesEnabled());
    EXPECT_TRUE(Controle<QMdiArea>(*w, "mdiArea")->updatesEnabled());

    // The window list names every document window.
    QMenu* janelas = w->findChild<QMenu*>("mnuJanelas");
    ASSERT_NE(janelas, nullptr);
    // The list of windows is brought up to date when the menu is about to open. No menu is popped
    // up here, so the signal is sent by hand.
    Q_EMIT janelas->aboutToShow();
    std::vector<std::string> itens;
    // Separators are skipped because they have no caption to compare. What remains is the four
    // fixed commands, then the document titles in the order they were added.
    for (QAction* act : janelas->actions())
        if (!act->isSeparator()) itens.push_back(act->text().toStdString());
    EXPECT_EQ(itens, (std::vector<std::string>{"Lado a Lado", "Em Cascata", "Organizar Ícones", "Minimizar Todas",
                                               "DAV 000001", "DAV 000002"}));
    // No action was passed to Criar, so this shows that the window carries out the entry itself.
    w->Executar(E::MinimizarTodas);
    for (QMdiSubWindow* s : Controle<QMdiArea>(*w, "mdiArea")->subWindowList()) EXPECT_TRUE(s->isMinimized());

    // One window refuses to close: the program stays open.
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Controle<QMdiArea>(*w, "mdiArea")->subWindowList().size(), 1);
    // The refused close left this window alive, so the pointer is still valid.
    b->prender = false;
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(Controle<QMdiArea>(*w, "mdiArea")->subWindowList().isEmpty());
}

TEST_F(MainWindowTest, AboutBoxShowsVersionAndYearAndClosesOnAClick) {
    TfrmDlgSobreSistema sobre("1.0.0.0", 2026);
    EXPECT_EQ(Controle<QLabel>(sobre, "lblVersao")->text().toStdString(), "Versão 1.0.0.0");
    EXPECT_NE(Controle<QLabel>(sobre, "lblDireitos")->text().toStdString().find("2026"), std::string::npos);
    sobre.show();
    // A picture is saved only when the environment variable names a folder, so an ordinary run
    // writes no file.
    if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
        sobre.grab().save(capturas + "/TfrmDlgSobreSistema.png");
    // The click lands on a label and not on the dialog's own surface, so it also proves that
    // clicks on the child are acted upon.
    QTest::mouseClick(Controle<QLabel>(sobre, "lblVersao"), Qt::LeftButton);
    EXPECT_FALSE(sobre.isVisible());
    EXPECT_EQ(sobre.result(), QDialog::Accepted);

    auto w = Criar(Com(true, true, 0));
    ui::test::ScriptedDialogs dialogos;
    // The handler ends the modal dialog with done(), so that Executar can return. The entry has no
    // action in the map; the window opens the box itself.
    dialogos.ExpectDialog("frmDlgSobreSistema", [](QDialog& d) { d.done(QDialog::Accepted); });
    w->Executar(E::SobreSistema);
}

// A minimal 64-bit ELF file whose only section is a note block holding one
// package-metadata note ("FDO", type 0xcafe1a7e) with the given JSON.
std::string ElfComNotaDePacote(const std::string& json) {
    // Writes a number into existing bytes, lowest byte first, as a little-endian ELF requires. For
    // example, 0x3E with width 2 becomes 3E 00. It does not grow the string, so the space must
    // have been reserved beforehand.
    auto put = [](std::string& b, std::size_t at, std::uint64_t v, int width) {
        for (int i = 0; i < width; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // A note starts with three 4-byte words: the length of its name, the length of its content and
    // its type.
    std::string nota(12, '\0');
    put(nota, 0, 4, 4);
    // The length counts the zero that ends the JSON but not the padding after it. A JSON of 21
    // characters gives 22 here.
    put(nota, 4, json.size() + 1, 4);
    put(nota, 8, 0xcafe1a7e, 4);
    // The explicit length keeps the terminating zero in the name; without it the string would stop
    // after three characters and disagree with the length of 4 above.
    nota += std::string("FDO\0", 4);
    nota += json;
    // Ends the JSON and then pads to a multiple of four, as notes require. With 21 characters the
    // total is 12 + 4 + 21 + 1 = 38, which is padded to 40.
    nota.push_back('\0');
    while (nota.size() % 4) nota.push_back('\0');
    // Lays the file out as the 64-byte header, the note, then two section headers of 64 bytes. A
    // note of 40 bytes puts the section headers at 104 and makes the file 232 bytes long.
    const std::size_t notaOff = 64, shOff = notaOff + nota.size();
    std::string b(shOff + 2 * 64, '\0');
    // The ELF signature, followed by 64-bit class, little-endian order and format version 1.
    b[0] = 0x7f, b[1] = 'E', b[2] = 'L', b[3] = 'F', b[4] = 2, b[5] = 1, b[6] = 1;
    put(b, 0x10, 2, 2);     // executable
    put(b, 0x12, 0x3E, 2);  // x86-64
    put(b, 0x14, 1, 4);
    // The header says where the section table starts, that the header and each section entry take
    // 64 bytes, and that there are two entries. A reader walks from here to the note.
    put(b, 0x28, shOff, 8);
    put(b, 0x34, 64, 2);
    put(b, 0x3A, 64, 2);
    put(b, 0x3C, 2, 2);
    // Replaces as many bytes as it inserts, so the offsets worked out above still hold.
    b.replace(notaOff, nota.size(), nota);
    const std::size_t sh = shOff + 64;  // section 1; section 0 stays null
    put(b, sh + 4, 7, 4);               // SHT_NOTE
    // The section's offset and size must match the note exactly, since these are what a reader
    // uses to find it; the last field gives the 4-byte alignment.
    put(b, sh + 0x18, notaOff, 8);
    put(b, sh + 0x20, nota.size(), 8);
    put(b, sh + 0x30, 4, 8);
    return b;
}

// The test-version warning follows the program file's pre-release flag.
TEST(VersaoDeTestes, FollowsThePreReleaseFlagOfTheProgramFile) {
    namespace fs = std::filesystem;
    // The process number in the folder's name keeps test programs running at the same time from
    // overwriting each other's file.
    const fs::path pasta = fs::temp_directory_path() / ("versao_testes_" + std::to_string(::getpid()));
    fs::create_directories(pasta);
    struct Caso {
        const char* nome;
        std::string conteudo;
        bool testes;
    };
    // The answer is true just for a note that has both a version and the flag set to true. A
    // missing flag, a note without a version and a file that is no ELF at all count as a normal
    // release.
    const Caso casos[] = {
        {"pre-release", ElfComNotaDePacote(R"({"type":"app","version":"1.0.0.0","prerelease":true})"), true},
        {"release", ElfComNotaDePacote(R"({"type":"app","version":"1.0.0.0","prerelease":false})"), false},
        {"no flag", ElfComNotaDePacote(R"({"version":"1.0.0.0"})"), false},
        {"note without version", ElfComNotaDePacote(R"({"prerelease":true})"), false},
        {"not a program", "texto", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const fs::path arquivo = pasta / "roderad";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is read back. Truncating removes what the previous case wrote.
        std::ofstream(arquivo, std::ios::binary | std::ios::trunc) << c.conteudo;
        EXPECT_EQ(TfrmMain::VersaoDeTestes(arquivo.string()), c.testes);
    }
    // A file that cannot be found gives false and no exception.
    EXPECT_FALSE(TfrmMain::VersaoDeTestes((pasta / "nao_existe").string()));
    fs::remove_all(pasta);
}

TEST_F(MainWindowTest, TheTestVersionWarningFillsTheDocumentArea) {
    TDadosStatus status;
    status.versaoTestes = true;
    // The window is built directly because Criar fixes the test-version flag to false.
    auto w = std::make_unique<TfrmMain>(mundo_.Contexto(Com(true, true, 0)), status, TAcoesMenu{});
    w->resize(900, 600);
    ASSERT_TRUE(ui::test::ShowActive(*w));
    EXPECT_TRUE(Controle<QLabel>(*w, "lblVersaoTestes")->isVisible());
    EXPECT_EQ(Controle<QLabel>(*w, "lblVersaoTestes")->text().toStdString(),
              "Esta é uma versão de testes, não pode ser usada em produção");
    // The label is compared with the viewport, the part of the area in which documents are drawn,
    // so the warning has to cover it completely.
    EXPECT_EQ(Controle<QLabel>(*w, "lblVersaoTestes")->size(), Controle<QMdiArea>(*w, "mdiArea")->viewport()->size());
    w->resize(1100, 700);
    // Lets pending layout and resize events run before the sizes are compared again.
    QCoreApplication::processEvents();
    EXPECT_EQ(Controle<QLabel>(*w, "lblVersaoTestes")->size(), Controle<QMdiArea>(*w, "mdiArea")->viewport()->size())
        << "it follows the window's size";
    if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
        w->grab().save(capturas + "/TfrmMain_VersaoTestes.png");
}

}  // namespace
}  // namespace roderad

// Menu entries that open a report or a settings dialog, each over its own
// suite's database.
namespace roderad {
namespace {

using test::RoderadConfigTest;
using teste::HistoricoPedidoReportTest;
using teste::PreviewGuardado;

// The main menu's "Ver Historico do Pedido": the chosen type and number go to
// the report's preview; the chooser stays open for another order.
TEST_F(HistoricoPedidoReportTest, TheMainMenuEntryShowsTheChosenOrdersHistory) {
    // The order's number is 8206, the same one that is typed into the chooser below.
    const int id = Pedido(8206, "V");
    // The history line has status X, which the report is expected to show as "Baixando no Cx".
    Linha(id, "2024-03-05 10:00:00", "X", 91, "NO CAIXA");
    auto preview = std::make_shared<PreviewGuardado>();
    // The preview is a global setting. The previous one is kept and put back after the action, so
    // that later tests do not print into this recorder.
    auto anterior = report::SetPreviewInterface(preview);
    const TAcoesMenu acoes = TfrmMain::AcoesPadrao(teste::ContextoDoTeste());
    ui::test::ScriptedDialogs dialogos;
    // Runs while the action below is executing, once the chooser opens, so it plays the user's
    // part.
    dialogos.ExpectDialog("frmDlgGetNumPedido", [](QDialog& d) {
        auto& escolha = static_cast<TfrmDlgGetNumPedido&>(d);
        Controle<QComboBox>(escolha, "cboTipoPedido")->setCurrentIndex(1);  // "DAV (Documento Auxiliar de Venda)"
        ASSERT_EQ(escolha.TipoSelecionado(), 'V');
        Controle<forms::TqvEdit>(escolha, "edtPedido")->SetAsInteger(8206);
        // OK sends the report to the preview but does not close the chooser, so the script closes
        // it itself, as a user who has finished would.
        escolha.btnOkClick();
        d.done(QDialog::Rejected);
    });
    // at() throws if the standard actions have no such entry, which fails the test with no
    // separate check.
    acoes.at(TEntradaMenu::VerHistorico)();
    report::SetPreviewInterface(anterior);
    // A single call shows that dismissing the chooser did not print a second time.
    EXPECT_EQ(preview->chamadas, 1);
    EXPECT_EQ(preview->status, std::vector<std::string>{"Baixando no Cx"});
}

// The main window's "Configurações do pedido" opens this dialog modally.
TEST_F(RoderadConfigTest, TheMainMenuEntryOpensTheDialog) {
    const TAcoesMenu acoes = TfrmMain::AcoesPadrao(teste::ContextoDoTeste());
    const auto entrada = acoes.find(TEntradaMenu::ConfiguracoesPedido);
    ASSERT_NE(entrada, acoes.end());
    ui::test::ScriptedDialogs dialogos;
    bool aberto = false;
    dialogos.ExpectDialog("frmRoderadConfig", [&](QDialog& d) {
        // Looks for a child known by name, so the test confirms the contents of the dialog as well
        // as its object name.
        aberto = d.findChild<QLabel*>("imgV") != nullptr;
        d.done(QDialog::Rejected);
    });
    entrada->second();
    // The flag starts false, so it also catches an action that returned without opening the
    // dialog.
    EXPECT_TRUE(aberto);
}

}  // namespace
}  // namespace roderad
