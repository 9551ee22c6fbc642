// Export filters on a small page model.
#include "report/ExportFilters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace report;
namespace fs = std::filesystem;

namespace {

TDrawItem Text(double x, double y, std::string text, TAlignment al = TAlignment::Left, bool bold = false) {
    TDrawItem it;
    it.X = x;
    it.Y = y;
    it.W = 70;
    it.H = 16;
    it.Text = std::move(text);
    it.Alignment = al;
    it.Font.Bold = bold;
    return it;
}

TPageModel TwoPages() {
    TPageModel m;
    m.Title = "Vendas <maio>";
    TReportPage p1;
    // Out of order on purpose: rows are read top to bottom, left to right.
    p1.Items = {Text(140, 31, "10,50", TAlignment::Right), Text(0, 30, "Código"),
                Text(70, 10, "Nome", TAlignment::Left, true), Text(0, 10, "Cód"), Text(70, 30, "Parafuso \"M6\"")};
    TDrawItem line;
    line.Kind = TDrawKind::Line;
    line.W = 100;
    p1.Items.push_back(line);
    TReportPage p2;
    p2.Items = {Text(0, 10, "fim & <b>")};
    m.Pages = {p1, p2};
    return m;
}

std::string Read(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(ExportFilters, RowsCsvTextAndHtml) {
    const auto dir = fs::temp_directory_path() / ("report_export_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const TPageModel m = TwoPages();
    const auto rows = TextRows(m.Pages[0]);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0]->Text, "Cód");
    EXPECT_EQ(rows[1][2]->Text, "10,50");

    TQRCSVFilter csv;
    csv.Export(m, (dir / "a.csv").string());
    EXPECT_EQ(Read(dir / "a.csv"), "Cód,Nome\r\nCódigo,\"Parafuso \"\"M6\"\"\",\"10,50\"\r\nfim & <b>\r\n");

    TQRTextFilter txt;
    txt.Export(m, (dir / "a.txt").string());
    EXPECT_EQ(Read(dir / "a.txt"),
              "Cód       Nome\r\n"
              "Código    Parafuso \"M6\"  10,50\r\n"
              "\ffim & <b>\r\n");

    TQRHTMLFilter html;
    html.Export(m, (dir / "a.html").string());
    const std::string h = Read(dir / "a.html");
    EXPECT_NE(h.find("<title>Vendas &lt;maio&gt;</title>"), std::string::npos) << h;
    EXPECT_NE(h.find("<tr><td>Cód</td><td><b>Nome</b></td></tr>"), std::string::npos) << h;
    EXPECT_NE(h.find("<td align=\"right\">10,50</td>"), std::string::npos) << h;
    EXPECT_NE(h.find("<td>fim &amp; &lt;b&gt;</td>"), std::string::npos) << h;
    EXPECT_EQ(h.find("<b>fim"), std::string::npos);

    // The registry offers the three filters in order, a new object each time.
    ASSERT_GE(ExportFilters().size(), 3u);
    EXPECT_EQ(ExportFilters()[0]()->Extension(), "csv");
    EXPECT_EQ(ExportFilters()[1]()->Extension(), "txt");
    EXPECT_EQ(ExportFilters()[2]()->Extension(), "html");
    // A folder that does not exist: the error reaches the caller.
    EXPECT_THROW(csv.Export(m, (dir / "nao" / "a.csv").string()), EReportError);
    fs::remove_all(dir);
}
