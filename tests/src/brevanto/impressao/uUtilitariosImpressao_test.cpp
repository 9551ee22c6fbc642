/*
 * Checks how a report gets its printer and margins, and how it is saved as a PDF. The first group
 * of cases replaces the system's printers with a fixed list and writes a station configuration to
 * a temporary folder, so the outcome does not depend on the machine. The PDF case produces a real
 * file and reads it back with the pdfinfo and pdftotext commands, which must be installed. It also
 * needs a Qt application object, created on demand.
 */
#include "brevanto/uUtilitariosImpressao.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "brevanto/uLocalConfig.h"
#include "devices/Printers.h"
#include "report/QuickRep.h"
#include "src/brevanto/ConfigTeste.h"

#include <QGuiApplication>

namespace brevanto {
namespace {

// A fixed printer list with PDF as the default. Starting a raw job throws, so a report setup that
// tried to send one would fail the test.
struct Destinos : devices::IPrinterSystem {
    std::vector<std::string> nomes = {"Laser_Escritorio", "PDF"};
    std::vector<std::string> PrinterNames() override { return nomes; }
    std::string DefaultPrinter() override { return "PDF"; }
    std::unique_ptr<devices::IRawPrintJob> StartRawJob(const std::string&, const std::string&) override {
        throw devices::EPrinter("sem trabalhos brutos aqui");
    }
};

class ConfigurarImpressoraRelatorioTest : public ::testing::Test {
protected:
    // SetPrinterSystem hands back the system it replaces, which is kept so TearDown can restore it
    // for other tests.
    void SetUp() override { anterior_ = devices::SetPrinterSystem(std::make_shared<Destinos>()); }
    void TearDown() override {
        devices::SetPrinterSystem(anterior_);
        // The loaded configuration and its file name are global; both are cleared so later tests
        // do not use a file from this temporary folder.
        LiberarLocalConfig();
        ArquivoConfigLocal.clear();
    }
    teste::PastaTemp pasta_;
    std::shared_ptr<devices::IPrinterSystem> anterior_;
};

TEST_F(ConfigurarImpressoraRelatorioTest, ChoosesThePrinterAndSetsTheMarginsInTheFormUnit) {
    // The argument comes before the station setting, and either is matched regardless of case but
    // stored as the system spells it: "pdf" becomes "PDF". With neither, the report gets an empty
    // name, meaning the default printer, and not the name "PDF".
    struct Caso {
        const char* nome;
        const char* config;
        const char* argumento;
        const char* esperada;
    } casos[] = {
        {"argument, other case", "", "laser_escritorio", "Laser_Escritorio"},
        {"argument wins over the station", "[ImpressoraRelatorios]\nNome_Imp_Padrao=PDF\n", "Laser_Escritorio",
         "Laser_Escritorio"},
        {"station setting", "[ImpressoraRelatorios]\nNome_Imp_Padrao=pdf\n", "", "PDF"},
        {"none: default printer", "", "", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        teste::UsarConfigLocal(pasta_, c.config);
        for (auto unidade : {report::TQRUnit::MM, report::TQRUnit::Pixels}) {
            report::TQuickRep rep;
            rep.Units = unidade;
            // A name left from earlier use must be overwritten, even by the empty one.
            rep.PrinterName = "anterior";
            ConfigurarImpressoraRelatorio(rep, c.argumento);
            EXPECT_EQ(rep.PrinterName, c.esperada);
            EXPECT_EQ(rep.Page.TopMargin, 5);
            EXPECT_EQ(rep.Page.BottomMargin, 15);
            // The margin is the number 5 in whichever unit the report uses: 5 pixels, or 5 mm,
            // which is 5 * kPxPerMM pixels.
            EXPECT_NEAR(rep.UnitToPx(rep.Page.TopMargin), unidade == report::TQRUnit::Pixels ? 5 : 5 * report::kPxPerMM,
                        1e-9);
        }
    }
}

TEST_F(ConfigurarImpressoraRelatorioTest, UnknownPrinterRaisesAndLeavesTheReportUntouched) {
    // The empty configuration is paired with an unknown argument, the other one with an empty
    // argument, so both sources of the name are tried.
    for (const char* config : {"", "[ImpressoraRelatorios]\nNome_Imp_Padrao=Sumiu\n"}) {
        SCOPED_TRACE(config);
        teste::UsarConfigLocal(pasta_, config);
        report::TQuickRep rep;
        rep.PrinterName = "anterior";
        // 7 and 8 differ from the 5 and 15 a successful call sets, so a margin changed before the
        // error would show.
        rep.Page.TopMargin = 7;
        rep.Page.BottomMargin = 8;
        try {
            ConfigurarImpressoraRelatorio(rep, *config ? "" : "Nao_Instalada");
            ADD_FAILURE() << "no error";
        } catch (const devices::EPrinter& e) {
            EXPECT_STREQ(e.what(), "Impressora p/ relatórios não definida ou inválida");
        }
        EXPECT_EQ(rep.PrinterName, "anterior");
        EXPECT_EQ(rep.Page.TopMargin, 7);
        EXPECT_EQ(rep.Page.BottomMargin, 8);
    }
}

// Runs a command and returns its standard output. If popen fails the pointer is null, the loop
// does not start and the result is empty; otherwise pclose runs when the pointer goes out of
// scope.
std::string Shell(const std::string& cmd) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    char buf[4096];
    std::size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p.get())) > 0) out.append(buf, n);
    return out;
}

// Qt allows one application object per process, so an existing one is reused. The offscreen
// platform is chosen only when the environment names none, which lets the test run without a
// display.
QGuiApplication& App() {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return *app;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static because QGuiApplication keeps references to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "tests";
    static char* argv[] = {name, nullptr};
    static auto* app = new QGuiApplication(argc, argv);  // lives to the end of the process
    return *app;
}

TEST(SalvarPDFTest, OnePageEachInOrderLandscapeAndPagesDroppedAfterwards) {
    App();
    teste::PastaTemp pasta;
    report::TQuickRep rep;
    rep.Page.Orientation = report::TQROrientation::Landscape;
    rep.Page.PaperSize = report::TQRPaperSize::Custom;
    rep.Page.Width = 210;
    rep.Page.Length = 148;
    auto& linhas = rep.AddStringsBand("qrLinhas");
    // The band is tall enough that a page takes one item, so three items must give three pages.
    linhas.Height = 500;
    linhas.Items = {"primeira", "segunda", "terceira"};
    linhas.Add<report::TQRExpr>("qrExpr");
    int execucoes = 0;
    rep.BeforePrint = [&](report::TQuickRep&, bool&) { ++execucoes; };
    const std::string arquivo = pasta.Arquivo("pedido.pdf");
    // An older file under the same name must be replaced, not kept or appended to.
    pasta.Escrever("pedido.pdf", "antigo");
    TUtilitariosImpressao::SalvarPDF(rep, arquivo);
    EXPECT_EQ(rep.PreparedPages(), nullptr);
    const std::string info = Shell("pdfinfo '" + arquivo + "'");
    // The run of blanks is pdfinfo's own column padding and has to match exactly.
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    // In points, 842 x 595 is about 297 x 210 mm: the page is A4 on its side, not the 210 x 148
    // set above.
    EXPECT_NE(info.find("842 x 595"), std::string::npos) << info;  // A4 landscape
    const std::string texto = Shell("pdftotext -layout '" + arquivo + "' -");
    EXPECT_LT(texto.find("primeira"), texto.find("segunda"));
    EXPECT_LT(texto.find("segunda"), texto.find("terceira"));
    // Needed besides the order checks: if "terceira" were missing, find would return npos, the
    // largest value, and the comparison above would still pass.
    EXPECT_NE(texto.find("terceira"), std::string::npos);
    // Again: the hooks run again.
    TUtilitariosImpressao::SalvarPDF(rep, arquivo);
    EXPECT_EQ(execucoes, 2);
    // A failure still drops the pages and reaches the caller.
    EXPECT_ANY_THROW(TUtilitariosImpressao::SalvarPDF(rep, pasta.Arquivo("nao/existe.pdf")));
    EXPECT_EQ(rep.PreparedPages(), nullptr);
}

}  // namespace
}  // namespace brevanto
