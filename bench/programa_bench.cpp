// The program's start, run in this process through its main routine on a demo
// database (RODERAD_BENCH_SCALE, default 1; the product count is printed):
//   start to logon shown   from calling the main routine (application object,
//                          services, settings, theme, splash, start-up
//                          sequence) until the logon dialog is on screen;
//   logon Ok to main window  from pressing Ok with a demo user's password
//                          until the main window is shown and painted.
// Beside them, the floor measured in the same run: a bare attachment through
// the Firebird OO API and the parameter row read. Medians of 7 starts; targets
// 1 s and 300 ms. The process launch itself (loading the executable and its
// libraries) is not inside the figure.
#include "db/Firebird.h"
#include "dbcreate/DbCreator.h"
#include "dbcreate/DemoData.h"
#include "ov_api/uUtils.h"
#include "support/BareFirebird.h"
#include "support/BenchReport.h"
#include "support/TestDatabase.h"

#include "app/uPrograma.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "forms/CustomEdit.h"
#include "forms/fmDlgLogon.h"
#include "forms/qvButton.h"
#include "roderad/fmMain.h"
#include "ui/DialogService.h"

namespace {

int Escala() {
    const char* e = std::getenv("RODERAD_BENCH_SCALE");
    return e && std::atoi(e) > 0 ? std::atoi(e) : 1;
}

// Plays the logon: notes when it is on screen, types the demo user and presses Ok.
class TDialogos final : public ui::IDialogService {
public:
    benchsupport::Clock::time_point logonMostrado, okPressionado, logonAceito;
    int ShowMessageBox(const ui::MessageBoxRequest& r) override {
        std::fprintf(stderr, "unexpected box: %s\n", r.text.c_str());
        return ui::mrOk;
    }
    ui::PasswordAnswer PromptPassword(const ui::PasswordRequest&) override { return {}; }
    int ExecDialog(QDialog& dialog) override {
        auto* logon = dynamic_cast<forms::TfrmDlgLogon*>(&dialog);
        if (!logon) return ui::mrCancel;
        dialog.show();
        QCoreApplication::processEvents();
        logonMostrado = benchsupport::Clock::now();
        logon->edtCodigo->setFocus();
        logon->edtCodigo->SetText("1");
        logon->edtSenha->setFocus();
        logon->edtSenha->setText("1234");
        okPressionado = benchsupport::Clock::now();
        logon->btnOk->Click();
        logonAceito = benchsupport::Clock::now();
        return dialog.result() == QDialog::Accepted ? ui::mrOk : dialog.result();
    }
};

}  // namespace

int main(int, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto credenciais = dbcreate::Credentials::FromEnvironment();
    const std::string caminho = testsupport::TestDbDir() + "/bench_programa_" + std::to_string(dbcreate::SchemaHash()) +
                                "_" + std::to_string(Escala()) + ".fdb";
    if (!std::filesystem::exists(caminho)) {
        const std::string temporario = caminho + ".tmp";
        std::filesystem::remove(temporario);
        dbcreate::CreateDatabase("localhost:" + temporario, credenciais);
        {
            db::Database d("localhost:" + temporario, credenciais.Params());
            d.Connect();
            dbcreate::GenerateDemoData(d, Escala());
        }
        std::filesystem::rename(temporario, caminho);
    }
    const std::string ini = core::IncludeBackslash(core::GetExeDir()) + "bv_config.ini";
    std::ofstream(ini) << "[Data Location]\nservername=localhost\nbrevanto=" << caminho
                       << "\nuser_name=" << credenciais.user << "\npassword=" << credenciais.password
                       << "\n[Estacao]\nID=1\n";

    std::vector<double> inicio, logon, conferencia, floor;
    long long produtos = 0;
    for (int i = 0; i < 8; ++i) {
        // The floor: attach and read the parameter row through the bare API.
        auto f0 = benchsupport::Clock::now();
        {
            benchsupport::BareConnection nua("localhost:" + caminho);
            nua.Begin();
            benchsupport::BareStmt st(nua, "select count(*) from produtos");
            st.Consultar([&](const unsigned char* linha) {
                produtos = *reinterpret_cast<const long long*>(linha + st.out->getOffset(&nua.st, 0));
            });
        }
        const double fl = benchsupport::MsSince(f0);

        auto dialogos = std::make_shared<TDialogos>();
        ui::SetDialogService(dialogos);
        benchsupport::Clock::time_point pronto{};
        roderad::TOpcoesPrograma opcoes;
        opcoes.aoMostrarPrincipal = [&pronto](roderad::TfrmMain& janela) {
            janela.repaint();
            QCoreApplication::processEvents();
            pronto = benchsupport::Clock::now();
            QMetaObject::invokeMethod(
                &janela, [&janela] { janela.close(); }, Qt::QueuedConnection);
        };
        int argc = 1;
        const auto t0 = benchsupport::Clock::now();
        const int rc = roderad::ExecutarPrograma(argc, argv, opcoes);
        ui::SetDialogService(nullptr);
        if (rc != 0 || pronto == benchsupport::Clock::time_point{}) {
            std::fprintf(stderr, "the program did not reach its main window\n");
            std::filesystem::remove(ini);
            return 2;
        }
        if (i == 0) continue;  // the first start warms the server's cache
        inicio.push_back(std::chrono::duration<double, std::milli>(dialogos->logonMostrado - t0).count());
        logon.push_back(std::chrono::duration<double, std::milli>(pronto - dialogos->okPressionado).count());
        conferencia.push_back(
            std::chrono::duration<double, std::milli>(dialogos->logonAceito - dialogos->okPressionado).count());
        floor.push_back(fl);
    }
    std::filesystem::remove(ini);
    std::printf("demo scale %d, products %lld\n", Escala(), produtos);
    const double piso = benchsupport::Median(floor);
    std::printf("of which the logon's own check of the password: median %.1f ms\n", benchsupport::Median(conferencia));
    const bool a =
        benchsupport::ReportBesideFloor("start to logon shown: ", benchsupport::Median(inicio), piso, 1000.0, 1e9);
    const bool b =
        benchsupport::ReportBesideFloor("logon Ok to main window: ", benchsupport::Median(logon), piso, 300.0, 1e9);
    return a && b ? 0 : 1;
}
