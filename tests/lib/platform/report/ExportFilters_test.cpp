// Export filters on a small page model.
#include "report/ExportFilters.h"

#include <gtest/gtest.h>

#include "db/ClientDataSet.h"
#include "db/Field.h"
#include "report/QuickRep.h"
#include "support/ui/QtTestApp.h"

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

namespace {

// A report of customers as the program prints them: headings over code, name
// and value, the name in a box narrower than a long name, and a totals row
// whose label stands under the code and the name and whose value stands
// under its heading.
struct Relatorio {
    TQuickRep rep{"qrClientes"};
    std::unique_ptr<db::TClientDataSet> ds = std::make_unique<db::TClientDataSet>("cds");
    Relatorio() {
        ds->AddField("CODIGO", db::ftInteger);
        ds->AddField("NOME", db::ftString, 60);
        ds->AddField("VALOR", db::ftString, 20);
        ds->CreateDataSet();
        const std::pair<const char*, const char*> linhas[] = {{"CARLOS EDUARDO LIMA DE ALBUQUERQUE", "1.234,50"},
                                                              {"ANA", "10,00"}};
        int codigo = 0;
        for (const auto& [nome, valor] : linhas) {
            ds->Append();
            ds->FieldByName("CODIGO").SetAsInteger(++codigo);
            ds->FieldByName("NOME").SetAsString(nome);
            ds->FieldByName("VALOR").SetAsString(valor);
            ds->Post();
        }
        ds->MergeChangeLog();
        rep.Page.LeftMargin = rep.Page.RightMargin = 10;
        rep.DataSet = ds.get();
        auto& cab = rep.AddBand("qrbColumnHeader", TQRBandType::ColumnHeader);
        cab.Height = 20;
        auto& det = rep.AddBand("qrbDetail", TQRBandType::Detail);
        det.Height = 20;
        auto& tot = rep.AddBand("qrbSummary", TQRBandType::Summary);
        tot.Height = 20;
        auto coluna = [&](const char* titulo, const char* campo, double left, double width, TAlignment al) {
            auto& l = cab.Add<TQRLabel>(std::string("lbl") + campo);
            l.Caption = titulo;
            l.AutoSize = false;
            l.Left = left;
            l.Width = width;
            l.Alignment = al;
            auto& d = det.Add<TQRDBText>(std::string("db") + campo);
            d.DataSet = ds.get();
            d.DataField = campo;
            d.AutoSize = false;
            d.Left = left;
            d.Width = width;
            d.Alignment = al;
        };
        coluna("Código", "CODIGO", 0, 50, TAlignment::Left);
        coluna("Nome", "NOME", 60, 90, TAlignment::Left);
        coluna("Cidade", "CIDADE", 160, 80, TAlignment::Left);
        coluna("Valor", "VALOR", 250, 80, TAlignment::Right);
        auto& rotulo = tot.Add<TQRLabel>("lblTotal");
        rotulo.Caption = "Total";
        rotulo.AutoSize = false;
        rotulo.Left = 0;
        rotulo.Width = 150;
        auto& soma = tot.Add<TQRLabel>("lblSoma");
        soma.Caption = "1.244,50";
        soma.AutoSize = false;
        soma.Left = 250;
        soma.Width = 80;
        soma.Alignment = TAlignment::Right;
    }
};

}  // namespace

// An exported report carries each value whole, under its own heading: the
// name the page cuts to its box ("CARLOS EDUARD") is whole in CSV, TXT and
// HTML, and the totals row's value stands under "Valor" (it stood two
// columns to the left of it, as the first texts of its row).
TEST(ExportFilters, ValuesWholeUnderTheirHeadings) {
    ui::test::EnsureApplication();
    const auto dir = fs::temp_directory_path() / ("report_export_inteiro_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Relatorio r;
    auto m = r.rep.Prepare();
    const std::string nome = "CARLOS EDUARDO LIMA DE ALBUQUERQUE";
    const auto nomes = m->ItemsOf(1, "qrbDetail", "dbNOME");
    ASSERT_EQ(nomes.size(), 2u);
    ASSERT_NE(nomes[0]->Text, nome);  // the page cuts it to its box

    TQRCSVFilter csv;
    csv.Export(*m, (dir / "a.csv").string());
    EXPECT_EQ(Read(dir / "a.csv"),
              "Código,Nome,Cidade,Valor\r\n"
              "1," +
                  nome +
                  ",,\"1.234,50\"\r\n"
                  "2,ANA,,\"10,00\"\r\n"
                  "Total,,,\"1.244,50\"\r\n");

    TQRTextFilter txt;
    txt.Export(*m, (dir / "a.txt").string());
    const std::string t = Read(dir / "a.txt");
    EXPECT_NE(t.find(nome), std::string::npos) << t;

    TQRHTMLFilter html;
    html.Export(*m, (dir / "a.html").string());
    const std::string h = Read(dir / "a.html");
    EXPECT_NE(h.find("<td>" + nome + "</td>"), std::string::npos) << h;
    EXPECT_NE(h.find("<tr><td>Total</td><td></td><td></td><td align=\"right\">1.244,50</td></tr>"), std::string::npos)
        << h;

    // A saved report keeps the whole values.
    const TPageModel lido = TPageModel::Deserialize(m->Serialize());
    EXPECT_EQ(lido.ItemsOf(1, "qrbDetail", "dbNOME")[0]->Whole, nome);
    fs::remove_all(dir);
}
