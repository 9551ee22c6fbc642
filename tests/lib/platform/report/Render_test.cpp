// PDF output of the report engine, read back with the poppler tools, and the
// page-model file.
#include "report/Render.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "devices/Printers.h"
#include "report/QuickRep.h"
#include "support/ShellOutput.h"
#include "support/ui/QtTestApp.h"

using namespace report;
namespace fs = std::filesystem;

namespace {

using testsupport::ShellOutput;

// "Pages:" of pdfinfo's answer (-1 when missing).
int PdfPages(const std::string& info) {
    // "Pages:" has six characters, so atoi starts right behind the colon, skips the padding blanks
    // and stops at the line end. The -1 for a missing entry can't be confused with a real count,
    // so a failed pdfinfo run shows up as a mismatch.
    const auto at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// "Page size:" of pdfinfo's answer, in points.
std::pair<double, double> PdfSize(const std::string& info) {
    // "Page size:" has ten characters, and the leading blank in the sscanf format takes up the
    // padding. Both numbers start at 0, so a missing or unreadable entry gives 0 x 0, which
    // matches none of the sizes the tests expect.
    const auto at = info.find("Page size:");
    if (at == std::string::npos) return {0, 0};
    double w = 0, h = 0;
    std::sscanf(info.c_str() + at + 10, " %lf x %lf", &w, &h);
    return {w, h};
}

// Gives each test a scratch folder that exists only while it runs. Tests build their paths with
// File(), so whatever they leave behind goes away in TearDown().
class PdfTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::EnsureApplication();
        // The process id keeps test programs running side by side apart. Tests within one process
        // run one after another and reuse the same path, which works because TearDown() has
        // removed it in between.
        dir_ = fs::temp_directory_path() / ("report_pdf_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string File(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

// A report of `pages` pages with one detail band per page: Arial, Tahoma and Courier New texts.
std::unique_ptr<TQuickRep> Pages(int pages, bool landscape) {
    // Callers choose the paper after this returns, so PaperSize stays at its default here and only
    // the orientation is set. The strings number the pages from 1 and contain accents, so that the
    // extracted text shows both the page order and the character mapping.
    auto rep = std::make_unique<TQuickRep>("qrTeste");
    rep->Page.Orientation = landscape ? TQROrientation::Landscape : TQROrientation::Portrait;
    rep->ReportTitle = "Relatório de teste";
    auto& sb = rep->AddStringsBand("qrLinhas");
    sb.Height = 2000;  // one line per page
    for (int i = 1; i <= pages; ++i) sb.Items.push_back("Página número " + std::to_string(i) + " de Ação");
    // No expression is set on this control, while the two labels below carry fixed captions. The
    // labels sit at 40 and 80 so that they don't share a row.
    auto& e = sb.Add<TQRExpr>("qrExpr");
    e.Font.Name = "Arial";
    e.Font.Size = 12;
    auto& t = sb.Add<TQRLabel>("lblTahoma");
    t.Top = 40;
    t.Font.Name = "Tahoma";
    t.Caption = "Tahoma vira Liberation Sans";
    auto& c = sb.Add<TQRLabel>("lblCourier");
    c.Top = 80;
    c.Font.Name = "Courier New";
    c.Caption = "Courier 0123456789";
    return rep;
}

}  // namespace

// The paper size is left at its default, which must come out as A4. Its 297 x 210 mm are 297 /
// 25.4 * 72 = 841.9 and 210 / 25.4 * 72 = 595.3 points, with the long side first because the
// report is landscape.
TEST_F(PdfTest, PagesInOrderTextExtractableFontsEmbeddedLandscapeA4) {
    auto rep = Pages(3, true);
    const auto pdf = File("saida.pdf");
    rep->ExportToPdf(pdf);
    const std::string info = ShellOutput("pdfinfo '" + pdf + "'");
    EXPECT_EQ(PdfPages(info), 3) << info;
    EXPECT_NEAR(PdfSize(info).first, 841.9, 1) << info;
    EXPECT_NEAR(PdfSize(info).second, 595.3, 1) << info;
    // The final "-" sends the extracted text to standard output, where ShellOutput picks it up.
    // Finding the accented strings proves that the embedded fonts map their glyphs back to the
    // right characters.
    const std::string text = ShellOutput("pdftotext -layout '" + pdf + "' -");
    const auto p1 = text.find("Página número 1 de Ação");
    const auto p2 = text.find("Página número 2 de Ação");
    const auto p3 = text.find("Página número 3 de Ação");
    // These must be fatal before the order is compared. npos is the largest size_t, so a missing
    // third page would still satisfy p2 < p3.
    ASSERT_NE(p1, std::string::npos) << text;
    ASSERT_NE(p2, std::string::npos);
    ASSERT_NE(p3, std::string::npos);
    EXPECT_LT(p1, p2);
    EXPECT_LT(p2, p3);
    EXPECT_NE(text.find("Courier 0123456789"), std::string::npos);
    const std::string fontsOut = ShellOutput("pdffonts '" + pdf + "'");
    // The report asks for Arial, Tahoma and Courier New, but the PDF must carry the Liberation
    // faces: the Sans for proportional text and the Mono for Courier New.
    EXPECT_NE(fontsOut.find("LiberationSans"), std::string::npos) << fontsOut;
    EXPECT_NE(fontsOut.find("LiberationMono"), std::string::npos) << fontsOut;
    // Every font line says "emb yes".
    std::istringstream lines(fontsOut);
    std::string line;
    int fontLines = 0;
    while (std::getline(lines, line)) {
        // Skips the column titles and the dashed rule that pdffonts prints above its rows.
        if (line.find("Liberation") == std::string::npos) continue;
        ++fontLines;
        EXPECT_NE(line.find(" yes "), std::string::npos) << line;
        EXPECT_EQ(line.find("Arial"), std::string::npos);
    }
    // Keeps the loop from passing without having looked at anything: at least one Sans and one
    // Mono row must have been checked.
    EXPECT_GE(fontLines, 2);
}

// The expected sizes are in points: Letter is 8.5 x 11 inches, so 612 x 792, and the custom sheet
// is 210 mm = 595.3 by 148 mm = 419.5. Landscape swaps the two sides of the custom sheet even
// though it is already wider than high.
TEST_F(PdfTest, PaperSizesAndOrientations) {
    struct Case {
        const char* name;
        TQRPaperSize size;
        bool landscape;
        double w, h;
    } cases[] = {
        {"A4 portrait", TQRPaperSize::A4, false, 595.3, 841.9},
        {"Letter", TQRPaperSize::Letter, false, 612, 792},
        {"custom 210x148", TQRPaperSize::Custom, false, 595.3, 419.5},
        {"custom 210x148 landscape", TQRPaperSize::Custom, true, 419.5, 595.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rep = Pages(1, c.landscape);
        rep->Page.PaperSize = c.size;
        // Width and Length are set in every case, but only the Custom rows may follow them. A4 and
        // Letter must keep their own measures.
        rep->Page.Width = 210;
        rep->Page.Length = 148;
        const auto pdf = File("p.pdf");
        rep->ExportToPdf(pdf);
        const std::string info = ShellOutput("pdfinfo '" + pdf + "'");
        EXPECT_NEAR(PdfSize(info).first, c.w, 1) << info;
        EXPECT_NEAR(PdfSize(info).second, c.h, 1) << info;
    }
}

// Calls WritePdf directly with a model that has no pages, so no report layout is involved.
TEST_F(PdfTest, ReportWithoutPagesGivesValidPdfWithoutPages) {
    TPageModel empty;
    const auto pdf = File("vazio.pdf");
    WritePdf(empty, pdf);
    // poppler reports its complaints on the error stream, so that stream is merged into the answer
    // that the checks search.
    const std::string info = ShellOutput("pdfinfo '" + pdf + "' 2>&1");
    // poppler reads the document and finds its page tree empty.
    EXPECT_NE(info.find("Invalid page count 0"), std::string::npos) << info;
    // These two messages would mean that poppler missed the PDF header or couldn't find or read
    // the file's structure. The empty page tree must be its only complaint of that kind.
    EXPECT_EQ(info.find("May not be a PDF"), std::string::npos) << info;
    EXPECT_EQ(info.find("Couldn't"), std::string::npos) << info;
}

TEST_F(PdfTest, UnwritableTargetRaisesAndLeavesTheOldFileWhole) {
    auto rep = Pages(1, false);
    const auto pdf = File("antigo.pdf");
    { std::ofstream(pdf) << "conteudo antigo"; }
    // The folder is missing, so the export has to fail. The same report is exported again
    // afterwards, so a failed attempt must leave it usable.
    EXPECT_THROW(rep->ExportToPdf(File("nao/existe/x.pdf")), EReportError);
    // Overwriting an existing file replaces it whole.
    rep->ExportToPdf(pdf);
    // The old content was plain text, so a page count of 1 means that a complete PDF has taken its
    // place.
    EXPECT_EQ(PdfPages(ShellOutput("pdfinfo '" + pdf + "'")), 1);
    // A read-only folder: the error reaches the caller, the file stays as it was.
    const auto ro = dir_ / "ro";
    fs::create_directories(ro);
    { std::ofstream(ro / "a.pdf") << "conteudo antigo"; }
    // Without the write bit the folder can be entered and listed, but no entry can be created,
    // renamed or removed. The permissions of a.pdf itself don't change, so code that simply
    // reopened it for writing would not raise the error expected below.
    fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
    // Root isn't held back by permission bits, so the export would succeed there and the check is
    // left out.
    if (::geteuid() != 0) {
        EXPECT_THROW(rep->ExportToPdf((ro / "a.pdf").string()), EReportError);
        std::ifstream in(ro / "a.pdf");
        std::string s;
        std::getline(in, s);
        EXPECT_EQ(s, "conteudo antigo");
    }
    // Write access must come back before TearDown(), or remove_all could not delete a.pdf. The
    // checks above are non-fatal, so a failed one still reaches this line.
    fs::permissions(ro, fs::perms::owner_all);
}

// The single checks make a failure easy to read. Comparing the serialized bytes at the end covers
// whatever they don't mention, since any field lost or changed on the way through the file alters
// them.
TEST_F(PdfTest, PageModelFileRoundTrips) {
    auto rep = Pages(2, true);
    auto m = rep->Prepare();
    const auto f = File("rel.RRP");
    m->SaveToFile(f);
    const TPageModel back = TPageModel::LoadFromFile(f);
    EXPECT_EQ(back.PageCount(), 2);
    EXPECT_EQ(back.Title, "Relatório de teste");
    EXPECT_TRUE(back.Paper.Landscape);
    EXPECT_EQ(back.Texts(2), m->Texts(2));
    EXPECT_EQ(back.Serialize(), m->Serialize());
}

TEST_F(PdfTest, HostilePageModelFilesAreRefusedWithoutCrash) {
    auto rep = Pages(1, false);
    const std::string good = rep->Prepare()->Serialize();
    std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"not ours", "%PDF-1.4 something"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"trailing bytes", good + "x"},
    };
    // A page count claiming billions of pages.
    std::string huge = good;
    // Offsets: magic 4, version 4, paper 8+8+1, title 4+len, then the page count.
    const std::size_t title = static_cast<unsigned char>(good[25]) | (static_cast<unsigned char>(good[26]) << 8);
    const std::size_t countAt = 4 + 4 + 17 + 4 + title;
    huge[countAt] = huge[countAt + 1] = huge[countAt + 2] = huge[countAt + 3] = '\xFF';
    cases.emplace_back("huge page count", huge);
    std::string hugeString = good;
    hugeString[25] = hugeString[26] = hugeString[27] = hugeString[28] = '\xFF';
    cases.emplace_back("huge text length", hugeString);
    // Starts behind the magic and the version, so the damage lands in the content, and takes every
    // seventh byte to keep the number of cases small. XOR with a non-zero value changes the byte
    // whatever it was.
    for (std::size_t i = 8; i < good.size(); i += 7) {
        std::string flipped = good;
        flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
        cases.emplace_back("flipped byte " + std::to_string(i), flipped);
    }
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // Either outcome is accepted here: a model that can still be read or an EReportError. Any
        // other exception, such as a failed allocation caused by a huge length, isn't caught and
        // fails the test.
        try {
            const TPageModel m = TPageModel::Deserialize(bytes);
            // A flip inside a text or a colour may still read; it must stay sound.
            EXPECT_LE(m.PageCount(), 1);
        } catch (const EReportError&) {
        }
    }
    // The loop accepts a refusal without demanding one, so the two oversized lengths are tried
    // again here, where they must be refused.
    EXPECT_THROW(TPageModel::Deserialize(huge), EReportError);
    EXPECT_THROW(TPageModel::Deserialize(hugeString), EReportError);
    EXPECT_THROW(TPageModel::LoadFromFile(File("nao-existe.RRP")), EReportError);
}

namespace {
// Stands in for the machine's printers with one listed name and no default. The fields are public
// so that a test can change them, and an attempt to start a raw job throws.
struct Destinos : devices::IPrinterSystem {
    std::vector<std::string> nomes = {"Laser_Escritorio"};
    std::string padrao;
    std::vector<std::string> PrinterNames() override { return nomes; }
    std::string DefaultPrinter() override { return padrao; }
    std::unique_ptr<devices::IRawPrintJob> StartRawJob(const std::string&, const std::string&) override {
        throw devices::EPrinter("sem trabalhos brutos");
    }
};
}  // namespace

TEST_F(PdfTest, PrintingChecksTheDestinationFirst) {
    auto destinos = std::make_shared<Destinos>();
    // The setting is global, so the previous system is kept and put back at the end for the tests
    // that follow.
    auto anterior = devices::SetPrinterSystem(destinos);
    auto rep = Pages(1, false);
    // The search ignores case and answers with the listed spelling. An unknown name gives an empty
    // string.
    EXPECT_EQ(FindPrinter("laser_ESCRITORIO"), "Laser_Escritorio");
    EXPECT_EQ(FindPrinter("Outra"), "");
    rep->PrinterName = "Outra";
    EXPECT_THROW(rep->Print(), devices::EPrinter);
    // An empty name means the default printer, and padrao is empty too, so Print() must stop with
    // its own message. The try block is there because the text has to be compared, not just the
    // exception type.
    rep->PrinterName = "";
    try {
        rep->Print();
        ADD_FAILURE() << "printed without a default printer";
    } catch (const devices::EPrinter& e) {
        EXPECT_STREQ(e.what(), "Não há nenhuma impressora padrão selecionada");
    }
    // Listed, but CUPS has no such queue (or no server answers): CUPS's own message.
    rep->PrinterName = "laser_escritorio";
    try {
        rep->Print();
        ADD_FAILURE() << "printed on a queue that does not exist";
    } catch (const devices::EPrinter& e) {
        // The queue is named, with what CUPS said.
        const std::string msg = e.what();
        // The report holds the name in lower case, but the message must show the listed spelling,
        // so the name has been resolved by then.
        EXPECT_NE(msg.find("Laser_Escritorio"), std::string::npos) << msg;
        EXPECT_NE(msg.find(": "), std::string::npos) << msg;
    }
    devices::SetPrinterSystem(anterior);
}

// The PDF carries the document's title in correct UTF-8; the print job gets
// it in plain ASCII (the print system names its files and entries after it).
TEST_F(PdfTest, TheTitleIsUtf8InThePdfAndAsciiForThePrintJob) {
    auto rep = Pages(1, false);
    rep->ReportTitle = "Resumo de Roderad - Situação do Cliente Nº 5";
    const auto pdf = File("titulo.pdf");
    rep->ExportToPdf(pdf);
    const std::string info = ShellOutput("pdfinfo -enc UTF-8 '" + pdf + "'");
    const auto titulo = info.find("Title:");
    ASSERT_NE(titulo, std::string::npos) << info;
    // Cuts out the rest of the line: it starts six characters on, behind "Title:", and ends before
    // the next line break. The padding blanks are removed afterwards so that the whole title can
    // be compared.
    std::string linha = info.substr(titulo + 6, info.find('\n', titulo) - titulo - 6);
    linha.erase(0, linha.find_first_not_of(' '));
    EXPECT_EQ(linha, "Resumo de Roderad - Situação do Cliente Nº 5") << info;

    // Accented letters lose their accent and "º" becomes "o", while a character with no plain
    // counterpart, such as "€", becomes "_". Slashes and dashes stay as they are. An empty or
    // blank title falls back to "Relatorio", so the job has a name in either case.
    struct Caso {
        const char* titulo;
        const char* trabalho;
    } casos[] = {
        {"DAV 000081", "DAV 000081"},
        {"Resumo de Roderad - Listagem", "Resumo de Roderad - Listagem"},
        {"Relatório", "Relatorio"},
        {"Fatura de Comissões 001-202401/A", "Fatura de Comissoes 001-202401/A"},
        {"SITUAÇÃO DO CLIENTE Nº 5", "SITUACAO DO CLIENTE No 5"},
        {"Preço € 10", "Preco _ 10"},
        {"", "Relatorio"},
        {"   ", "Relatorio"},
    };
    for (const Caso& c : casos) EXPECT_EQ(JobTitle(c.titulo), c.trabalho) << c.titulo;
}
