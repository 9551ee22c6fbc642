// Printing a report on a CUPS queue whose device is a socket served by the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "devices/Printers.h"
#include "report/QuickRep.h"
#include "report/Render.h"
#include "report/frmQRPreview.h"
#include "support/ShellOutput.h"
#include "support/devices/FakeCupsQueue.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"

#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QToolButton>

using namespace report;
namespace fs = std::filesystem;

namespace {

using testsupport::ShellOutput;

// Builds a report that takes exactly two pages without a dataset. The band is 2000 pixels high,
// more than a whole A4 page at 96 pixels per inch (about 1122), so its two strings cannot share a
// page.
std::unique_ptr<TQuickRep> TwoPageReport() {
    auto rep = std::make_unique<TQuickRep>("qrImpressao");
    rep->ReportTitle = "Impressão de teste";
    auto& sb = rep->AddStringsBand("qrLinhas");
    sb.Height = 2000;
    sb.Items = {"Primeira página do relatório", "Segunda página do relatório"};
    sb.Add<TQRExpr>("qrExpr");
    return rep;
}

class CupsPrintTest : public ::testing::Test {
protected:
    // Runs before each test: the application object has to exist before a report measures text or
    // opens a window.
    void SetUp() override {
        ui::test::EnsureApplication();
        devices::SetPrinterSystem(nullptr);  // the machine's CUPS destinations
    }
};

}  // namespace

TEST_F(CupsPrintTest, PagesReachTheQueueAsOneDocumentWithProgress) {
    testsupport::FakeCupsQueue fila;
    auto rep = TwoPageReport();
    std::string nome = fila.Name();
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold.
    for (auto& c : nome) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    rep->PrinterName = nome;  // compared ignoring case
    std::vector<int> progresso;
    int execucoes = 0;
    rep->BeforePrint = [&](TQuickRep&, bool&) { ++execucoes; };
    rep->Print([&](int p) { progresso.push_back(p); });
    // The callback gets the percentage after each page: 1 of 2 gives 50, 2 of 2 gives 100. The
    // report's own hook fires once for the run, not once per page.
    EXPECT_EQ(progresso, (std::vector<int>{50, 100}));
    EXPECT_EQ(execucoes, 1);
    const auto job = fila.NextJob();
    ASSERT_TRUE(job.has_value());
    ASSERT_EQ(job->substr(0, 5), "%PDF-");
    const fs::path f = fs::temp_directory_path() / ("report_job_" + std::to_string(::getpid()) + ".pdf");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // pdfinfo opens the file.
    std::ofstream(f, std::ios::binary) << *job;
    EXPECT_NE(ShellOutput("pdfinfo '" + f.string() + "'").find("Pages:           2"), std::string::npos);
    const std::string texto = ShellOutput("pdftotext -layout '" + f.string() + "' -");
    // A missing text gives npos, the largest value. If the first page's text is missing this check
    // fails, but if the second's is missing it passes, which is why the next line looks for the
    // second on its own.
    EXPECT_LT(texto.find("Primeira página do relatório"), texto.find("Segunda página do relatório"));
    EXPECT_NE(texto.find("Segunda página do relatório"), std::string::npos) << texto;
    fs::remove(f);
}

// With the progress window: shown with the report's title while the pages go,
// at 100 % when the last is sent, gone afterwards, also after a failure.
TEST_F(CupsPrintTest, ProgressWindowFollowsThePagesAndGoesAway) {
    // Looks the window up afresh on each call, so a window already closed or hidden gives null
    // instead of an old pointer.
    auto janela = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "QRProgress" && w->isVisible()) return qobject_cast<QProgressDialog*>(w);
        // The cast gives both returns the same type, which the lambda's deduced return type
        // requires.
        return static_cast<QProgressDialog*>(nullptr);
    };
    testsupport::FakeCupsQueue fila;
    auto rep = TwoPageReport();
    rep->PrinterName = fila.Name();
    rep->ShowProgress = true;
    std::vector<std::string> vistos;
    rep->BeforePrint = [&](TQuickRep&, bool&) {
        QProgressDialog* w = janela();
        vistos.push_back(w ? w->windowTitle().toStdString() + " " + std::to_string(w->value()) : "-");
    };
    // Records the bar's value beside the percentage passed in: "50/50" shows that the window was
    // already updated when the callback ran.
    rep->Print([&](int p) {
        QProgressDialog* w = janela();
        vistos.push_back(w ? std::to_string(w->value()) + "/" + std::to_string(p) : "-");
    });
    EXPECT_EQ(vistos, (std::vector<std::string>{"Impressão de teste 0", "50/50", "100/100"}));
    EXPECT_EQ(janela(), nullptr);
    ASSERT_TRUE(fila.NextJob().has_value());

    // Without it, no window.
    rep->ShowProgress = false;
    vistos.clear();
    // No callback is passed here, so the single "-" comes from BeforePrint, which found no window.
    rep->Print();
    EXPECT_EQ(vistos, std::vector<std::string>{"-"});
    ASSERT_TRUE(fila.NextJob().has_value());

    // A printer that fails: the error, and the window gone.
    fila.Stop();
    rep->ShowProgress = true;
    EXPECT_THROW(rep->Print(), devices::EPrinter);
    EXPECT_EQ(janela(), nullptr);
}

TEST_F(CupsPrintTest, StoppedRefusingOrRemovedQueuesRaiseThePrinterErrorAndPrintNothing) {
    struct Case {
        const char* name;
        void (*prepare)(testsupport::FakeCupsQueue&);
    } cases[] = {
        {"stopped", [](testsupport::FakeCupsQueue& q) { q.Stop(); }},
        {"refusing jobs", [](testsupport::FakeCupsQueue& q) { q.Reject(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new queue for each case, so that a stopped queue does not carry its state into the
        // next one.
        testsupport::FakeCupsQueue fila;
        c.prepare(fila);
        auto rep = TwoPageReport();
        rep->PrinterName = fila.Name();
        // A try block instead of EXPECT_THROW because the message is checked too: it has to name
        // the queue. Print returning normally is the failure being looked for.
        try {
            rep->Print();
            ADD_FAILURE() << "reported as printed";
        } catch (const devices::EPrinter& e) {
            EXPECT_NE(std::string(e.what()).find(fila.Name()), std::string::npos) << e.what();
        }
        EXPECT_FALSE(fila.NextJob(std::chrono::milliseconds(300)).has_value());
    }
    std::string removida;
    {
        // The inner scope destroys the queue while the copied name lives on, leaving a printer
        // name with no queue behind it.
        testsupport::FakeCupsQueue fila;
        removida = fila.Name();
    }
    auto rep = TwoPageReport();
    rep->PrinterName = removida;
    EXPECT_THROW(rep->Print(), devices::EPrinter);
}

TEST_F(CupsPrintTest, PrintingFromThePreviewRunsTheReportAgain) {
    testsupport::FakeCupsQueue fila;
    InstallSimplePreview();
    auto rep = TwoPageReport();
    rep->PrinterName = fila.Name();
    int execucoes = 0;
    rep->BeforePrint = [&](TQuickRep&, bool&) { ++execucoes; };
    ui::test::ScriptedDialogs dialogs;
    // This handler runs inside PreviewModal below. The first run of the report filled the preview
    // and the click causes the second, so the count goes from 1 to 2; done() then closes the
    // dialog so that PreviewModal can return.
    dialogs.ExpectDialog("frmQRPreview", [&](QDialog& dlg) {
        auto& f = static_cast<TfrmQRPreview&>(dlg);
        EXPECT_EQ(execucoes, 1);
        f.tbPrint->click();
        EXPECT_EQ(execucoes, 2);
        EXPECT_EQ(f.Panel[2]->text(), QString::fromUtf8("Concluído"));
        EXPECT_EQ(f.Panel[1]->text(), "1/2");
        dlg.done(ui::mrClose);
    });
    rep->PreviewModal();
    const auto job = fila.NextJob();
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->substr(0, 5), "%PDF-");
    // The preview is installed for the whole process, so it is taken out again before other tests
    // run.
    SetPreviewInterface(nullptr);
}
