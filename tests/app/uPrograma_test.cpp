// The real program's main routine, in this process, on a fresh demo database:
// the settings file beside the executable names the database; the logon is
// played through its own widgets; the main window comes up with the operator
// and closes. A wrong database ends the program before the logon.
#include "uPrograma.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "dbcreate/DemoData.h"
#include "forms/CustomEdit.h"
#include "forms/fmDlgLogon.h"
#include "forms/qvButton.h"
#include "roderad/fmMain.h"
#include "support/support/TestDatabase.h"
#include "support/ui/ScriptedDialogService.h"
#include "uConstantes.h"
#include "uLocalConfig.h"
#include "uUtils.h"

namespace {

class ProgramaTest : public testsupport::DatabaseTest {
public:
    static void SetUpTestSuite() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        DatabaseTest::SetUpTestSuite();
        auto d = Db().Connect();
        dbcreate::GenerateDemoData(*d, 1);
    }

protected:
    void TearDown() override {
        std::filesystem::remove(Arquivo());
        brevanto::LiberarLocalConfig();
    }
    static std::string Arquivo() { return core::IncludeBackslash(core::GetExeDir()) + "bv_config.ini"; }
    // The station settings beside the program, for the given database path.
    static void EscreverConfig(const std::string& caminho) {
        std::string usuario, senha;
        for (const std::string& linha : testsupport::ConnectionParams()) {
            const auto eq = linha.find('=');
            if (linha.substr(0, eq) == "user_name") usuario = linha.substr(eq + 1);
            if (linha.substr(0, eq) == "password") senha = linha.substr(eq + 1);
        }
        std::ofstream out(Arquivo(), std::ios::binary);
        out << "[Data Location]\nservername=localhost\nbrevanto=" << caminho << "\nuser_name=" << usuario
            << "\npassword=" << senha << "\n[Estacao]\nID=1\n";
    }
    static int Executar(roderad::TOpcoesPrograma opcoes) {
        static char nome[] = "roderad";
        static char* argv[] = {nome, nullptr};
        int argc = 1;
        return roderad::ExecutarPrograma(argc, argv, std::move(opcoes));
    }
};

TEST_F(ProgramaTest, ADemoUserLogsOnAndTheMainWindowComesUp) {
    EscreverConfig(Db().Path());
    ui::test::ScriptedDialogs dialogos;
    dialogos.ExpectDialog("frmDlgLogon", [](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgLogon&>(dlg);
        d.edtCodigo->setFocus();
        d.edtCodigo->SetText("1");
        d.edtSenha->setFocus();   // leaving the code box looks the operator up
        EXPECT_EQ(d.edtNomeUsuario->text().toStdString(), "VENDEDOR");
        d.edtSenha->setText("1234");
        d.btnOk->Click();
    });
    std::string operador, titulo;
    bool mostrada = false;
    roderad::TOpcoesPrograma opcoes;
    opcoes.aoMostrarPrincipal = [&](roderad::TfrmMain& janela) {
        mostrada = true;
        operador = janela.pnlStatus[1]->text().toStdString();
        titulo = janela.windowTitle().toStdString();
        if (const QString pasta = qEnvironmentVariable("RODERAD_CAPTURAS"); !pasta.isEmpty())
            janela.grab().save(pasta + "/TfrmMain.png");
        QTimer::singleShot(0, &janela, [&janela] { janela.close(); });
    };
    EXPECT_EQ(Executar(std::move(opcoes)), 0);
    EXPECT_TRUE(mostrada);
    EXPECT_EQ(operador, "Op: VENDEDOR");
    EXPECT_EQ(titulo, "Brevanto - Lançamento de Roderad de Venda e Orçamentos");
}

TEST_F(ProgramaTest, AWrongDatabaseEndsTheProgramWithoutALogon) {
    EscreverConfig("/nao/existe/roderad.fdb");
    ui::test::ScriptedDialogs dialogos;
    // The theme reader fails first; its error is shown, and nothing more runs.
    dialogos.ExpectMessageContaining(ui::MsgIcon::Error, "Roderad", "");
    bool mostrada = false;
    roderad::TOpcoesPrograma opcoes;
    opcoes.aoMostrarPrincipal = [&](roderad::TfrmMain&) { mostrada = true; };
    EXPECT_EQ(Executar(std::move(opcoes)), 0);
    EXPECT_FALSE(mostrada);
}

}  // namespace
