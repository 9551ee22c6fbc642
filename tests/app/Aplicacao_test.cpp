// The running program's application object: an error that leaves any handler,
// in any window, is shown and logged and the program goes on with what was
// typed; SIGTERM and SIGHUP close the program as "Sair" does, releasing the
// open orders, even while a dialog's event loop runs.
#include "db/Firebird.h"
#include "db/Run.h"
#include "roderad/pedido/uEditorPedido.h"

#include "ProgramaFixture.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "forms/fmCadClientes.h"
#include "ov_api/uExceptions.h"
#include "roderad/janela/fmPedido.h"
#include "roderad/principal/fmMain.h"
#include "support/ui/Controle.h"
#include "support/ui/ScriptedDialogService.h"

using ui::test::Controle;

namespace {

class AplicacaoTest : public apptest::ProgramaTest {
protected:
    // A customer who may buy and a stocked product (its bar code) of the demo.
    static std::int32_t Cliente() { return ClienteDemo(); }
    static std::string CodBarras(int n) {
        return Valor(
                   "select p.acodbarras from produtos p join produtos_estoque e on e.acodproduto = p.acodproduto "
                   "where p.tipoproduto = '1' and e.setor_id = 1 and e.nestoqatual >= 10 and p.acodbarras is not "
                   "null order by p.acodproduto rows " +
                   std::to_string(n) + " to " + std::to_string(n))
            .AsString();
    }
    // A new DAV with its customer and one posted item; the order's id.
    static std::int32_t DAVComUmItem(roderad::TfrmMain& principal, roderad::TfrmPedido*& janela) {
        Menu(principal, roderad::TEntradaMenu::LancamentoDAV);
        janela = Ativa<roderad::TfrmPedido>(principal);
        if (!janela) return 0;
        Digitar(Controle<QLineEdit>(janela, "dbeCliente"), QString::number(Cliente()));
        Controle<QLineEdit>(janela, "dbeNomeCliente")->setFocus();
        Digitar(Controle<QLineEdit>(janela, "edtCodigoProduto"), QString::fromStdString(CodBarras(1)));
        Controle<QLineEdit>(janela, "edtQtde")->setFocus();
        Digitar(Controle<QLineEdit>(janela, "edtQtde"), "2");
        Clicar(Controle<QPushButton>(janela, "btnLancar"));
        const auto id = janela->Editor().Documento().Cabecalho().ID;
        return id ? *id : 0;
    }
};

// ---- the handler guard --------------------------------------------------------------------------

TEST_F(AplicacaoTest, AnErrorInTheCustomerRecordsFieldCheckIsShownAndTheProgramGoesOn) {
    ui::test::ScriptedDialogs dialogos;
    std::string email;
    bool janelaViva = false;
    EXPECT_EQ(Rodar(dialogos,
                    [&](roderad::TfrmMain& principal) {
                        Menu(principal, roderad::TEntradaMenu::CadastroClientes);
                        auto* cad = Ativa<forms::TfrmCadClientes>(principal);
                        ASSERT_NE(cad, nullptr);
                        QPointer<forms::TfrmCadClientes> vivo(cad);
                        Digitar(cad->edtCodigo, QString::number(Cliente()));
                        Tecla(cad->edtCodigo, Qt::Key_Return);
                        dialogos.ExpectMessageContaining(ui::MsgIcon::Error, "Roderad", "mail");
                        Digitar(cad->edtEmail, "isto nao e um email");
                        Tecla(cad->edtEmail, Qt::Key_Return);
                        EXPECT_TRUE(dialogos.Done()) << "the field check's error is shown";
                        janelaViva = !vivo.isNull() && vivo->isVisible();
                        if (vivo) email = vivo->edtEmail->text().toStdString();
                        // What was typed stays for the clerk to mend, or to drop
                        // on leaving the window.
                        dialogos.ExpectMessage(ui::MsgIcon::Warning, "Fechar",
                                               "Há dados ainda não gravados. Quer gravá-los agora?", ui::mrNo);
                        Controle<QMdiArea>(principal, "mdiArea")->closeAllSubWindows();
                    }),
              0);
    EXPECT_TRUE(janelaViva);
    EXPECT_EQ(email, "isto nao e um email");
}

// Errors raised by handlers of the order window and of a search dialog, run
// from the event loop by a click: each is shown once, logged, and the window
// stays usable.
TEST_F(AplicacaoTest, AnErrorLeavingAHandlerOfAnyWindowIsShownAndTheWindowStays) {
    ui::test::ScriptedDialogs dialogos;
    int chamadasPedido = 0, chamadasPesquisa = 0;
    bool pedidoVivo = false;
    EXPECT_EQ(Rodar(dialogos,
                    [&](roderad::TfrmMain& principal) {
                        Menu(principal, roderad::TEntradaMenu::LancamentoDAV);
                        auto* pedido = Ativa<roderad::TfrmPedido>(principal);
                        ASSERT_NE(pedido, nullptr);
                        QPointer<roderad::TfrmPedido> vivo(pedido);
                        DigitarETab(Controle<QLineEdit>(pedido, "dbeCliente"), QString::number(Cliente()));
                        auto* botao = new QPushButton("Erro", pedido);
                        QObject::connect(botao, &QPushButton::clicked, [&] {
                            ++chamadasPedido;
                            throw core::EValidationError("Erro na janela do pedido");
                        });
                        botao->show();
                        for (int i = 0; i < 2; ++i) {
                            dialogos.ExpectMessageContaining(ui::MsgIcon::Error, "Roderad", "Erro na janela do pedido");
                            Clicar(botao);
                            EXPECT_TRUE(dialogos.Done()) << "error " << i + 1 << " is shown";
                        }
                        pedidoVivo = !vivo.isNull() && vivo->isVisible();
                        // The silent abort shows nothing.
                        QObject::disconnect(botao, nullptr, nullptr, nullptr);
                        QObject::connect(botao, &QPushButton::clicked, [] { rtl::Abort(); });
                        Clicar(botao);

                        // The customer search, a modal dialog with its own event loop.
                        dialogos.ExpectDialog("TfrmDlgPesquisaCliente", [&](QDialog& dlg) {
                            auto* b = new QPushButton("Erro", &dlg);
                            QObject::connect(b, &QPushButton::clicked, [&] {
                                ++chamadasPesquisa;
                                throw std::runtime_error("Erro na pesquisa");
                            });
                            b->show();
                            QTimer::singleShot(0, &dlg, [&dlg, b] {
                                QTest::mouseClick(b, Qt::LeftButton);
                                dlg.reject();
                            });
                            dlg.exec();
                        });
                        dialogos.ExpectMessageContaining(ui::MsgIcon::Error, "Roderad", "Erro na pesquisa");
                        Menu(principal, roderad::TEntradaMenu::ConsultaClientes);
                        // The customer typed is something to keep: "Fechar" asks.
                        dialogos.ExpectMessage(ui::MsgIcon::Warning, "Fechar",
                                               "Deseja salvar as alterações realizadas?", ui::mrNo);
                        if (vivo) Controle<QAction>(vivo, "actFecha")->trigger();
                    }),
              0);
    EXPECT_TRUE(dialogos.Done());
    EXPECT_EQ(chamadasPedido, 2);
    EXPECT_EQ(chamadasPesquisa, 1);
    EXPECT_TRUE(pedidoVivo);
}

// ---- ending from outside ------------------------------------------------------------------------

TEST_F(AplicacaoTest, SigtermReleasesTheOpenOrderAndDropsTheUnpostedItem) {
    ui::test::ScriptedDialogs dialogos;
    std::int32_t id = 0;
    bool bloqueadoAberto = false;
    EXPECT_EQ(
        Rodar(
            dialogos,
            [&](roderad::TfrmMain& principal) {
                roderad::TfrmPedido* janela = nullptr;
                id = DAVComUmItem(principal, janela);
                ASSERT_NE(id, 0);
                bloqueadoAberto = Valor("select bloqueado from roderad where id = :id", {{"id", id}}).AsString() == "T";
                // A second item typed and not posted.
                Digitar(Controle<QLineEdit>(janela, "edtCodigoProduto"), QString::fromStdString(CodBarras(2)));
                Controle<QLineEdit>(janela, "edtQtde")->setFocus();
                Digitar(Controle<QLineEdit>(janela, "edtQtde"), "3");
                std::raise(SIGTERM);
                QApplication::processEvents();
            }),
        0);
    EXPECT_TRUE(dialogos.Done());
    ASSERT_NE(id, 0);
    EXPECT_TRUE(bloqueadoAberto) << "the open order is locked for the other stations";
    EXPECT_EQ(Valor("select bloqueado from roderad where id = :id", {{"id", id}}).AsString(), "F");
    EXPECT_EQ(Valor("select count(*) from itemspedido where pedido_id = :id", {{"id", id}}).AsInteger(), 1);
    EXPECT_EQ(Valor("select status from roderad where id = :id", {{"id", id}}).AsString(), "A")
        << "ending from outside finalises nothing";
}

TEST_F(AplicacaoTest, SighupEndsTheProgramWhileAModalDialogRuns) {
    ui::test::ScriptedDialogs dialogos;
    std::int32_t id = 0;
    bool dialogoTerminou = false;
    EXPECT_EQ(Rodar(dialogos,
                    [&](roderad::TfrmMain& principal) {
                        roderad::TfrmPedido* janela = nullptr;
                        id = DAVComUmItem(principal, janela);
                        ASSERT_NE(janela, nullptr);
                        QDialog dlg;
                        QTimer::singleShot(20, [] { std::raise(SIGHUP); });
                        dlg.exec();
                        dialogoTerminou = true;
                    }),
              0);
    EXPECT_TRUE(dialogoTerminou);
    ASSERT_NE(id, 0);
    EXPECT_EQ(Valor("select bloqueado from roderad where id = :id", {{"id", id}}).AsString(), "F");
}

// ---- ending from outside, in the program's own process --------------------------------------------

// The station's shutdown sends SIGTERM to the program in a process of its
// own, started as the station starts it (the database client library set up
// after the application object, so its own handling of the signal runs too),
// after the program has run a while with its connection. Whatever the signal
// finds, the program ends by itself with exit code 0 and shows nothing: an
// open order is released on its live connection and the log says so; a plain
// end logs no error; when the server has dropped the connection meanwhile,
// the order that could not be released is logged as such.
struct TCasoEncerramento {
    const char* nome;
    bool pedidoAberto;    // a DAV open with one posted item
    bool conexaoPerdida;  // the server dropped the program's connections before the signal
};

constexpr TCasoEncerramento kCasosEncerramento[] = {
    {"pedido aberto", true, false},
    {"nenhum pedido", false, false},
    {"conexao perdida", true, true},
};

// How long the program runs with its connection after the item is posted,
// before the signal comes. The client library shuts the connections down
// however young they are (by hand, from 0.3 s to over 10 s after the post):
// what it takes is its handler installed after the program's, which only the
// program's own process gives. The wait lets the program settle in its main
// loop, where a station's shutdown finds it.
constexpr auto kTempoAntesDoSinal = std::chrono::seconds(2);

TEST_F(AplicacaoTest, SigtermFromOutsideEndsTheProgramByItselfWithTheOpenOrdersReleased) {
    if (ProcessoDoPrograma()) {
        const std::string caso = CasoDoPrograma();
        bool pedidoAberto = false;
        for (const TCasoEncerramento& c : kCasosEncerramento) pedidoAberto |= caso == c.nome && c.pedidoAberto;
        ui::test::ScriptedDialogs dialogos;
        FinalizarProcessoDoPrograma(dialogos, Rodar(dialogos, [&](roderad::TfrmMain& principal) {
                                        std::int32_t id = 0;
                                        if (pedidoAberto) {
                                            roderad::TfrmPedido* janela = nullptr;
                                            id = DAVComUmItem(principal, janela);
                                        }
                                        Avisar("pronto " + std::to_string(id));
                                        DeixarAberto();
                                    }));
    }

    for (const TCasoEncerramento& c : kCasosEncerramento) {
        SCOPED_TRACE(c.nome);
        TProcessoPrograma programa(c.nome);
        const std::optional<std::string> pronto = programa.Linha("pronto ", std::chrono::seconds(90));
        ASSERT_TRUE(pronto) << "the program did not get ready:\n" << programa.Saida();
        const std::int32_t id = std::stoi(*pronto);
        ASSERT_EQ(id != 0, c.pedidoAberto) << programa.Saida();
        if (id) {
            EXPECT_EQ(Valor("select bloqueado from pedidos where id = :id", {{"id", id}}).AsString(), "T")
                << "the open order is locked for the other stations";
        }

        std::this_thread::sleep_for(kTempoAntesDoSinal);
        if (c.conexaoPerdida) {
            // The server ends every attachment of the program's process.
            Gravar("delete from mon$attachments where mon$remote_pid = :pid", {{"pid", programa.Pid()}});
        }
        programa.Sinal(SIGTERM);
        const std::optional<int> codigo = programa.Terminar(std::chrono::seconds(30));
        EXPECT_EQ(codigo, std::optional<int>(0)) << "the program did not end by itself with 0:\n" << programa.Saida();

        for (const std::string& aviso : programa.Avisos())
            EXPECT_EQ(aviso.rfind("prompt message box", 0), std::string::npos) << "shown while ending: " << aviso;
        EXPECT_EQ(programa.Saida().find("Failure"), std::string::npos) << programa.Saida();

        const std::vector<std::string> log = programa.LinhasDoLog();
        std::string todoLog;
        for (const std::string& linha : log) todoLog += linha + "\n";
        auto tem = [&](const std::string& texto) { return todoLog.find(texto) != std::string::npos; };
        EXPECT_TRUE(tem("Sinal SIGTERM recebido: o programa será encerrado")) << todoLog;
        EXPECT_TRUE(tem("Sistema finalizado")) << todoLog;
        const std::string liberado = "Pedido (id.: " + std::to_string(id) + ") liberado no encerramento";
        const std::string naoLiberado = "Pedido (id.: " + std::to_string(id) + ") não foi liberado no encerramento: ";
        std::vector<std::string> erros;
        for (const std::string& linha : log)
            if (linha.find("[ERROR]") != std::string::npos) erros.push_back(linha);
        if (!c.conexaoPerdida) {
            EXPECT_TRUE(erros.empty()) << todoLog;
            if (id) {
                EXPECT_EQ(Valor("select bloqueado from pedidos where id = :id", {{"id", id}}).AsString(), "F");
                EXPECT_TRUE(tem(liberado)) << todoLog;
            }
        } else {
            // The row kept its lock, and the log says so as an error.
            EXPECT_EQ(Valor("select bloqueado from pedidos where id = :id", {{"id", id}}).AsString(), "T");
            EXPECT_FALSE(tem(liberado)) << todoLog;
            ASSERT_FALSE(erros.empty()) << todoLog;
            EXPECT_NE(erros[0].find(naoLiberado), std::string::npos) << todoLog;
        }
    }
}

}  // namespace
