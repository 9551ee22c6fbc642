// The report engine on a 10,000-row listing (page header, column header, a
// detail of eight data texts, group footers every 100 rows, summary):
//   Layout        preparing the page model (median of 5 runs), target under 1 s
//   PDF           writing its PDF, beside the floor: the same items drawn with
//                 direct QPainter calls on a QPdfWriter; target at most 1.5 x
//   Preview page  turning to pages spread over the report in the preview and
//                 drawing it; target median under 50 ms
#include "db/ClientDataSet.h"
#include "db/Field.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "report/Fonts.h"
#include "report/QuickRep.h"
#include "report/Render.h"
#include "report/frmQRPreview.h"
#include "support/BenchReport.h"

using namespace report;

namespace {

constexpr int kRows = 10000;
// Each name must match a field created in Dados, and the position sets the column. Indexes 4 to 6
// (QTDE, VALOR, TOTAL) are the ones Listagem formats as numbers.
const char* const kCampos[8] = {"ID", "CODIGO", "NOME", "MARCA", "QTDE", "VALOR", "TOTAL", "GRUPO"};

// Builds the rows from the index alone, so every run lays out the same data. The caller owns the
// data set.
std::unique_ptr<db::TClientDataSet> Dados() {
    auto ds = std::make_unique<db::TClientDataSet>("cdsListagem");
    ds->AddField("ID", db::ftInteger);
    ds->AddField("CODIGO", db::ftString, 14);
    ds->AddField("NOME", db::ftString, 40);
    ds->AddField("MARCA", db::ftString, 20);
    ds->AddField("QTDE", db::ftFloat);
    ds->AddField("VALOR", db::ftFloat);
    ds->AddField("TOTAL", db::ftFloat);
    ds->AddField("GRUPO", db::ftInteger);
    ds->CreateDataSet();
    for (int i = 0; i < kRows; ++i) {
        ds->Append();
        ds->FieldByName("ID").SetAsInteger(i + 1);
        ds->FieldByName("CODIGO").SetAsString("P" + std::to_string(100000 + i));
        ds->FieldByName("NOME").SetAsString("Produto de teste número " + std::to_string(i + 1));
        ds->FieldByName("MARCA").SetAsString("Marca " + std::to_string(i % 37));
        ds->FieldByName("QTDE").SetAsFloat(1 + i % 9);
        ds->FieldByName("VALOR").SetAsFloat(10.25 + i % 100);
        // Repeats the QTDE and VALOR formulas so that TOTAL is their product. For i = 10 the
        // quantity is 2, the value 20.25 and the total 40.5.
        ds->FieldByName("TOTAL").SetAsFloat((1 + i % 9) * (10.25 + i % 100));
        // Integer division gives 100 groups numbered 0 to 99, each of 100 consecutive rows. The
        // rows of a group must stay together, because a group ends when its expression changes.
        ds->FieldByName("GRUPO").SetAsInteger(i / 100);
        ds->Post();
    }
    // Folds the 10,000 appended rows into the base data, so the data set does not carry them as
    // pending changes while the report reads it.
    ds->MergeChangeLog();
    return ds;
}

// Owns the data set and the report that reads it. ds is declared before rep, so the report is
// destroyed first. The handlers capture this, so the object must stay where it was built and not
// be copied or moved.
struct Listagem {
    std::unique_ptr<db::TClientDataSet> ds = Dados();
    TQuickRep rep{"qrBench"};
    // Running sum of TOTAL, fed by the detail band and read by the footer label. rep.BeforePrint
    // sets it back to zero, so the five layout runs do not add up on each other.
    double soma = 0;

    Listagem() {
        rep.Units = TQRUnit::MM;
        rep.Page.LeftMargin = rep.Page.RightMargin = 10;
        rep.Page.TopMargin = 5;
        rep.Page.BottomMargin = 15;
        rep.DataSet = ds.get();
        rep.Font.Name = "Arial";
        rep.Font.Size = 8;
        auto& cab = rep.AddBand("QRBand1", TQRBandType::PageHeader);
        cab.Height = 50;
        cab.Frame.All();
        auto& t = cab.Add<TQRLabel>("qrlTitulo");
        t.Caption = "Listagem de produtos";
        t.AlignToBand = true;
        t.Alignment = TAlignment::Center;
        auto& col = rep.AddBand("qrbColumnHeader", TQRBandType::ColumnHeader);
        col.Height = 18;
        col.Color = RGB(200, 200, 200);
        auto& det = rep.AddBand("qrbDetail", TQRBandType::Detail);
        det.Height = 23;
        for (int i = 0; i < 8; ++i) {
            auto& l = col.Add<TQRLabel>(std::string("lbl") + kCampos[i]);
            l.Caption = kCampos[i];
            // Columns start every 88 units and are 85 wide, leaving a gap of 3. The last one
            // starts at 616 and ends at 701. The title and the data use the same Left, which keeps
            // them in line.
            l.Left = i * 88;
            auto& d = det.Add<TQRDBText>(std::string("db") + kCampos[i]);
            d.DataSet = ds.get();
            d.DataField = kCampos[i];
            d.Left = i * 88;
            d.Width = 85;
            if (i >= 4 && i <= 6) {
                d.Mask = "##,##0.00";
                d.Alignment = TAlignment::Right;
            }
        }
        // Reads the data set's current row, so it depends on the report calling it while that row
        // is the one being printed.
        det.BeforePrint = [this](TQRCustomBand&, bool&) { soma += ds->FieldByName("TOTAL").AsFloat(); };
        auto& g = rep.AddGroup("qrGrupo");
        g.Expression = "GRUPO";
        // The group's own band takes no height. It is there to detect the change of GRUPO and to
        // bring out the footer linked to it below.
        g.Height = 0;
        auto& rod = rep.AddBand("qrRodapeGrupo", TQRBandType::GroupFooter);
        rod.Height = 20;
        rod.Frame.DrawTop = true;
        g.FooterBand = &rod;
        auto& st = rod.Add<TQRLabel>("lblSubtotal");
        // The label has no caption. Its text is made at print time from the sum reached so far.
        st.OnPrint = [this](TQRPrintable&, std::string& v) { v = "Subtotal " + std::to_string(soma); };
        auto& sum = rep.AddBand("qrbSummary", TQRBandType::Summary);
        sum.Height = 30;
        sum.Add<TQRLabel>("qrlFim").Caption = "******* FIM *******";
        auto& pe = rep.AddBand("QRBand4", TQRBandType::PageFooter);
        pe.Height = 25;
        auto& pg = pe.Add<TQRSysData>("QRSysData2");
        pg.Data = TQRSysDataType::PageNumber;
        pg.Text = "Página: ";
        rep.BeforePrint = [this](TQuickRep&, bool&) { soma = 0; };
    }
};

// The floor: the same items drawn with direct QPainter calls on a QPdfWriter.
void PdfFloor(const TPageModel& m, const std::string& file) {
    // The writer is declared before the painter, so the painter finishes first when the function
    // returns. Completing the file therefore falls inside the caller's timed span.
    QPdfWriter w(QString::fromStdString(file));
    w.setResolution(1200);
    w.setPageSize(QPageSize(QPageSize::A4));
    // Without margins the painter's origin is the corner of the page, which the items' coordinates
    // are drawn from.
    w.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&w);
    // Turns the 96 per inch units into the writer's 1200 dpi: the factor is 12.5, so a column at
    // 88 lands at 1100.
    const double k = 1200.0 / 96.0;
    p.scale(k, k);
    // Keeps one QFont per name, size and weight, so the floor does not pay for building a font for
    // each of the many texts.
    std::map<std::tuple<std::string, double, bool>, QFont> fonts;
    for (std::size_t i = 0; i < m.Pages.size(); ++i) {
        // The writer already has its first page once painting starts, so a new one is asked for
        // only from the second page on.
        if (i) w.newPage();
        for (const auto& it : m.Pages[i].Items) {
            switch (it.Kind) {
                case TDrawKind::Text: {
                    auto key = std::make_tuple(it.Font.Name, it.Font.Size, it.Font.Bold);
                    auto f = fonts.find(key);
                    if (f == fonts.end()) f = fonts.emplace(key, fonts::QtFont(it.Font, 1200)).first;
                    p.setFont(f->second);
                    // Text that is wider than its box is still drawn whole. The position comes
                    // straight from the model, with no alignment worked out here.
                    p.drawText(QRectF(it.X, it.Y, it.W, it.H), Qt::AlignLeft | Qt::TextDontClip,
                               QString::fromStdString(it.Text));
                    break;
                }
                case TDrawKind::Line:
                    // For a line, W and H are the offsets to its end point, so a horizontal line
                    // has H = 0.
                    p.drawLine(QPointF(it.X, it.Y), QPointF(it.X + it.W, it.Y + it.H));
                    break;
                default:
                    p.fillRect(QRectF(it.X, it.Y, it.W, it.H), QColor::fromRgba(it.BrushColor));
                    break;
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Qt chooses its platform when QApplication is constructed, so this has to come first. A value
    // already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Listagem l;
    const auto dir = std::filesystem::temp_directory_path();
    const std::string pdf = (dir / "bench_report.pdf").string();
    const std::string floorPdf = (dir / "bench_report_floor.pdf").string();

    std::vector<double> layout;
    std::shared_ptr<TPageModel> m;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = benchsupport::Clock::now();
        // The model of the last run is the one that the PDF and preview parts use.
        m = l.rep.Prepare();
        layout.push_back(benchsupport::MsSince(t0));
    }
    std::printf("listing: %d rows, %d pages\n", kRows, m->PageCount());
    const double layoutMs = benchsupport::Median(layout);
    std::printf("Layout:        median %.1f ms   target < 1000 ms   %s\n", layoutMs,
                layoutMs < 1000 ? "OK" : "OVER TARGET");

    std::vector<double> prog, bare;
    for (int i = 0; i < 5; ++i) {
        auto t0 = benchsupport::Clock::now();
        WritePdf(*m, pdf);
        prog.push_back(benchsupport::MsSince(t0));
        t0 = benchsupport::Clock::now();
        PdfFloor(*m, floorPdf);
        bare.push_back(benchsupport::MsSince(t0));
    }
    // The limit of 1e9 ms can never matter in practice, so only the 1.5 ratio decides.
    const bool pdfOk = benchsupport::ReportBesideFloor("PDF:           ", benchsupport::Median(prog),
                                                       benchsupport::Median(bare), 1e9, 1.5);

    TQRPrinter printer(&l.rep);
    TQRPreview preview;
    preview.resize(1000, 800);
    preview.SetPages(m);
    std::vector<double> turns;
    const int n = m->PageCount();
    for (int i = 0; i < 40; ++i) {
        // Stepping by 97 and wrapping round jumps about the report instead of walking through it.
        // With 150 pages it would visit 1, 98, 45 and so on.
        const int page = 1 + (i * 97) % n;
        const auto t0 = benchsupport::Clock::now();
        preview.SetPageNumber(page);
        // Grabbing the widget forces it to paint into a pixmap, so the drawing is really done
        // inside the timed span although no window is shown.
        const QPixmap shot = preview.widget()->grab();
        turns.push_back(benchsupport::MsSince(t0));
        if (shot.isNull()) return 2;
    }
    const double turnMs = benchsupport::Median(turns);
    std::printf("Preview page:  median %.1f ms   target < 50 ms   %s\n", turnMs, turnMs < 50 ? "OK" : "OVER TARGET");
    std::filesystem::remove(pdf);
    std::filesystem::remove(floorPdf);
    // The exit code is 0 only when all three targets are met.
    return (layoutMs < 1000 && pdfOk && turnMs < 50) ? 0 : 1;
}
