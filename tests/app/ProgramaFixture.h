#pragma once
// The real program in the test's process, as a clerk meets it: the settings
// file beside the executable names the suite's fresh demo database, the
// program starts through its own routine (the same registrations, installations
// and windows as the executable), the logon is played through its own widgets,
// and a script drives the main window with keys and clicks. Every prompt goes
// through the scripted dialog service; what was stored is read back with an
// attachment of the test's own.
//
//   class MinhaJanelaTest : public apptest::ProgramaTest {};
//   TEST_F(MinhaJanelaTest, Algo) {
//       ui::test::ScriptedDialogs dialogos;
//       EXPECT_EQ(Rodar(dialogos, [&](roderad::TfrmMain& principal) {
//           Menu(principal, roderad::TEntradaMenu::LancamentoDAV);
//           auto* pedido = Ativa<roderad::TfrmPedido>(principal);
//           ...
//       }), 0);
//   }
//
// The screen is 1366x768 (the offscreen platform's screen, unless the caller
// chose another platform). With RODERAD_CAPTURAS set, Capturar saves PNG
// pictures there. A script that leaves windows open gets them closed after it;
// a main window that will not close, or a script still running after two
// minutes, fails the test and ends the program's event loops.
#include "db/Firebird.h"
#include "db/Run.h"

#include "app/uPrograma.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "brevanto/uLocalConfig.h"
#include "dbcreate/DemoData.h"
#include "forms/CustomEdit.h"
#include "forms/fmDlgLogon.h"
#include "forms/qvButton.h"
#include "ov_api/uUtils.h"
#include "roderad/fmMain.h"
#include "roderad/fmPedido.h"
#include "support/support/TestDatabase.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/Aplicacao.h"

namespace apptest {

class ProgramaTest : public testsupport::DatabaseTest {
public:
    static void SetUpTestSuite() {
        UsarTelaPadrao();
        // These stations have no printer: a print server that is not there,
        // so the print queues other suites create meanwhile are not seen.
        qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
        DatabaseTest::SetUpTestSuite();
        auto d = Db().Connect();
        dbcreate::GenerateDemoData(*d, 1);
    }

    // The offscreen platform with one 1366x768 screen.
    static void UsarTelaPadrao() {
        const QByteArray plataforma = qgetenv("QT_QPA_PLATFORM");
        if (!plataforma.isEmpty() && plataforma != "offscreen") return;
        const std::string arquivo = (std::filesystem::temp_directory_path() / "roderad-tela-1366x768.json").string();
        std::ofstream(arquivo, std::ios::trunc)
            << R"({"windowFrameMargins": false, "screens": [{"name": "Tela", "x": 0, "y": 0, "width": 1366, "height": 768,)"
            << R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(arquivo));
    }

protected:
    void TearDown() override {
        std::filesystem::remove(Arquivo());
        brevanto::LiberarLocalConfig();
    }

    // ---- the program -----------------------------------------------------------------------------

    static std::string Arquivo() { return core::IncludeBackslash(core::GetExeDir()) + "bv_config.ini"; }

    // The station settings beside the program, for the given database path;
    // `extra` is appended as it stands (more sections or keys).
    static void EscreverConfig(const std::string& caminho, const std::string& extra = "") {
        std::string usuario, senha;
        for (const std::string& linha : testsupport::ConnectionParams()) {
            const auto eq = linha.find('=');
            if (linha.substr(0, eq) == "user_name") usuario = linha.substr(eq + 1);
            if (linha.substr(0, eq) == "password") senha = linha.substr(eq + 1);
        }
        std::ofstream out(Arquivo(), std::ios::binary);
        out << "[Data Location]\nservername=localhost\nbrevanto=" << caminho << "\nuser_name=" << usuario
            << "\npassword=" << senha << "\n[Estacao]\nID=1\n"
            << extra;
    }

    // Scripts the logon of a demo user, typed into the logon's own boxes.
    static void Logon(ui::test::ScriptedDialogs& dialogos, const std::string& codigo = "1",
                      const std::string& senha = "1234") {
        dialogos.ExpectDialog("frmDlgLogon", [codigo, senha](QDialog& dlg) {
            auto& d = static_cast<forms::TfrmDlgLogon&>(dlg);
            d.edtCodigo->setFocus();
            d.edtCodigo->SetText(codigo);
            d.edtSenha->setFocus();  // leaving the code box looks the operator up
            d.edtSenha->setText(QString::fromStdString(senha));
            d.btnOk->Click();
        });
    }

    static int Executar(roderad::TOpcoesPrograma opcoes) {
        static char nome[] = "roderad";
        static char* argv[] = {nome, nullptr};
        int argc = 1;
        return roderad::ExecutarPrograma(argc, argv, std::move(opcoes));
    }

    // Starts the program on the suite's database, logs on as the given user and
    // runs the script once the main window is shown; then closes what is left.
    // The program's exit code.
    static int Rodar(ui::test::ScriptedDialogs& dialogos, std::function<void(roderad::TfrmMain&)> roteiro,
                     const std::string& codigo = "1", const std::string& senha = "1234",
                     const std::string& configExtra = "") {
        EscreverConfig(Db().Path(), configExtra);
        // As on a desktop, a dialog that closes gives the activation back.
        dialogos.Service().devolverAtivacao = true;
        Logon(dialogos, codigo, senha);
        roderad::TOpcoesPrograma opcoes;
        opcoes.aoMostrarPrincipal = [roteiro = std::move(roteiro)](roderad::TfrmMain& principal) {
            auto* vigia = new QTimer(&principal);
            vigia->setSingleShot(true);
            QObject::connect(vigia, &QTimer::timeout, [] {
                ADD_FAILURE() << "the script was still running after two minutes";
                QCoreApplication::exit(0);
            });
            vigia->start(120000);
            QTimer::singleShot(0, &principal, [&principal, roteiro] {
                QApplication::setActiveWindow(&principal);
                QPointer<roderad::TfrmMain> janela(&principal);
                if (roteiro) roteiro(principal);
                // A script that ended the program from outside leaves the rest
                // to the program.
                if (!janela || ProgramaEncerrando()) return;
                janela->close();
                if (janela->isVisible()) {
                    ADD_FAILURE() << "the main window did not close after the script";
                    QCoreApplication::exit(0);
                }
            });
        };
        return Executar(std::move(opcoes));
    }

    // Whether the program got SIGTERM or SIGHUP and is on its way out.
    static bool ProgramaEncerrando() {
        auto* app = dynamic_cast<ui::TAplicacao*>(QCoreApplication::instance());
        return app && app->SinalRecebido() != 0;
    }

    // ---- the windows -----------------------------------------------------------------------------

    // Triggers a main-window menu entry as a click on it would.
    static void Menu(roderad::TfrmMain& principal, roderad::TEntradaMenu entrada) {
        QAction* acao = principal.Acao(entrada);
        ASSERT_NE(acao, nullptr) << "menu entry " << static_cast<int>(entrada) << " is not in the main window";
        ASSERT_TRUE(acao->isEnabled()) << acao->text().toStdString() << " is disabled";
        acao->trigger();
        QApplication::processEvents();
    }

    // The widget of the active sub-window (the last one opened when none is
    // active), as T; nullptr when there is none or it is of another class.
    template <class T>
    static T* Ativa(roderad::TfrmMain& principal) {
        QMdiSubWindow* s = principal.mdiArea->activeSubWindow();
        if (!s && !principal.mdiArea->subWindowList().isEmpty()) s = principal.mdiArea->subWindowList().back();
        return s ? qobject_cast<T*>(s->widget()) : nullptr;
    }

    // Lets go the order windows left open, without their closing steps (no
    // finalisation, no question): what a script leaves typed is not saved.
    static void EncerrarJanelasPedido(roderad::TfrmMain& principal) {
        for (QMdiSubWindow* s : principal.mdiArea->subWindowList())
            if (auto* j = qobject_cast<roderad::TfrmPedido*>(s->widget())) j->Encerrar();
    }

    // ---- keys and clicks -------------------------------------------------------------------------

    // Gives a box the focus as a click on it would, and types into it (what was
    // there is selected first, so the text replaces it).
    static void Digitar(QWidget* campo, const QString& texto) {
        campo->setFocus(Qt::MouseFocusReason);
        if (auto* e = qobject_cast<QLineEdit*>(campo)) e->selectAll();
        QTest::keyClicks(campo, texto);
    }
    // Types into a box and leaves it with Tab (its exit checks run).
    static void DigitarETab(QWidget* campo, const QString& texto) {
        Digitar(campo, texto);
        Tecla(campo, Qt::Key_Tab);
    }
    // A key (with modifiers) on the widget, or on the one that has the focus.
    static void Tecla(QWidget* alvo, int tecla, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        if (!alvo) alvo = QApplication::focusWidget();
        ASSERT_NE(alvo, nullptr) << "no widget has the focus";
        QTest::keyClick(alvo, static_cast<Qt::Key>(tecla), mods);
        QApplication::processEvents();
    }
    static void Clicar(QWidget* alvo, Qt::MouseButton botao = Qt::LeftButton) {
        ASSERT_NE(alvo, nullptr);
        QTest::mouseClick(alvo, botao);
        QApplication::processEvents();
    }

    // ---- the database and the pictures -----------------------------------------------------------

    // One value read by an attachment of the test's own (it sees what the
    // program committed).
    static rtl::Variant Valor(const std::string& sql, db::NamedValues valores = {}) {
        auto d = Db().Connect();
        db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
        tx.Start();
        rtl::Variant v = db::ReadValue(*d, tx, sql, std::move(valores));
        tx.Commit();
        return v;
    }
    // The first demo customer a clerk can key a DAV for: not blocked, active,
    // with a CPF or CNPJ and not abroad.
    static std::int32_t ClienteDemo() {
        return Valor(
                   "select min(acodcliente) from cliente where coalesce(bloqueado, 'F') <> 'T' and "
                   "coalesce(linativo, 'F') <> 'T' and coalesce(auf, '') <> 'EX' and (acpf is not null or acgc is "
                   "not null)")
            .AsInteger();
    }
    // A statement run and committed by an attachment of the test's own (the
    // suite's own set-up data).
    static void Gravar(const std::string& sql, db::NamedValues valores = {}) {
        auto d = Db().Connect();
        db::Transaction tx(*d);
        tx.Start();
        db::Run(*d, tx, sql, valores);
        tx.Commit();
    }

    // Saves a picture of the widget as <name>.png in RODERAD_CAPTURAS, if set.
    static void Capturar(QWidget& w, const std::string& nome) {
        const QString pasta = qEnvironmentVariable("RODERAD_CAPTURAS");
        if (pasta.isEmpty()) return;
        QDir().mkpath(pasta);
        w.grab().save(pasta + "/" + QString::fromStdString(nome) + ".png");
    }
};

}  // namespace apptest
