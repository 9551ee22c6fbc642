// Layout of the banded report engine, checked on its page model.
#include "report/QuickRep.h"

#include <gtest/gtest.h>

#include "db/ClientDataSet.h"
#include "db/Field.h"
#include "rtl/DateTime.h"
#include "support/ui/QtTestApp.h"

#include <QBuffer>
#include <QImage>
#include <functional>

using namespace report;

namespace {

// Items: ID integer, GRUPO string, NOME string, VALOR float.
std::unique_ptr<db::TClientDataSet> Items(int rows, int perGroup = 1000000) {
    auto ds = std::make_unique<db::TClientDataSet>("cdsItens");
    ds->AddField("ID", db::ftInteger);
    ds->AddField("GRUPO", db::ftString, 10);
    ds->AddField("NOME", db::ftString, 40);
    ds->AddField("VALOR", db::ftFloat);
    ds->CreateDataSet();
    for (int i = 0; i < rows; ++i) {
        ds->Append();
        ds->FieldByName("ID").SetAsInteger(i + 1);
        // Integer division forms the group key: with perGroup 30, rows 0 to 29 give G1 and rows 30
        // to 59 give G2. The default of one million keeps the small sets used here in a single
        // group.
        ds->FieldByName("GRUPO").SetAsString("G" + std::to_string(i / perGroup + 1));
        ds->FieldByName("NOME").SetAsString("Item " + std::to_string(i + 1));
        // Multiples of 1234.5 are exact in a double, so sums over the rows can be compared without
        // rounding error: five rows add up to 1234.5 * (1+2+3+4+5) = 1234.5 * 15.
        ds->FieldByName("VALOR").SetAsFloat(1234.5 * (i + 1));
        ds->Post();
    }
    ds->MergeChangeLog();
    return ds;
}

int CountBand(const TPageModel& m, int page, const std::string& band, const std::string& control) {
    return static_cast<int>(m.ItemsOf(page, band, control).size());
}

// A listing: page header, column header, detail, summary and page footer on A4 in mm.
struct Listing {
    // The report has to be declared before the band references, because members are initialised in
    // declaration order and each reference comes from a call on rep. The references are kept while
    // more bands are added, so the tests also rely on AddBand leaving earlier bands where they
    // are.
    TQuickRep rep{"qrListagem"};
    TQRBand& header = rep.AddBand("QRBand1", TQRBandType::PageHeader);
    TQRBand& columns = rep.AddBand("qrbColumnHeader", TQRBandType::ColumnHeader);
    TQRBand& detail = rep.AddBand("qrbDetail", TQRBandType::Detail);
    TQRBand& summary = rep.AddBand("qrbSummary", TQRBandType::Summary);
    TQRBand& footer = rep.AddBand("QRBand4", TQRBandType::PageFooter);
    TQRDBText* nome = nullptr;
    TQRDBText* valor = nullptr;
    std::unique_ptr<db::TClientDataSet> ds;

    // The report and its data controls receive the raw pointer of ds, so the dataset has to stay
    // alive for as long as pages are prepared. Tests change the bands through the members after
    // construction, since nothing is laid out until Prepare.
    explicit Listing(int rows, int perGroup = 1000000) : ds(Items(rows, perGroup)) {
        rep.Page.LeftMargin = rep.Page.RightMargin = 10;
        rep.Page.TopMargin = 5;
        rep.Page.BottomMargin = 15;
        rep.DataSet = ds.get();
        header.Height = 60;
        auto& t = header.Add<TQRLabel>("qrlTitulo");
        t.Caption = "Listagem";
        t.AlignToBand = true;
        t.Alignment = TAlignment::Center;
        columns.Height = 20;
        columns.Add<TQRLabel>("lblNome").Caption = "Nome";
        detail.Height = 20;
        nome = &detail.Add<TQRDBText>("dbNome");
        nome->DataSet = ds.get();
        nome->DataField = "NOME";
        valor = &detail.Add<TQRDBText>("dbValor");
        valor->DataSet = ds.get();
        valor->DataField = "VALOR";
        // In the mask the comma stands for digit grouping and the point for the decimals; the
        // printed text uses the Brazilian separators, so 1234.5 becomes "1.234,50".
        valor->Mask = "##,##0.00";
        valor->Left = 300;
        summary.Height = 30;
        summary.Add<TQRLabel>("qrlFim").Caption = "******* FIM *******";
        footer.Height = 30;
        auto& pg = footer.Add<TQRSysData>("QRSysData2");
        pg.Data = TQRSysDataType::PageNumber;
        // With PageNumber this text is a prefix: page 2 prints "Página: 2".
        pg.Text = "Página: ";
    }
};

}  // namespace

// A hundred rows of 20 pixels need 2000 pixels, more than one A4 page holds, so the detail band
// has to break across pages. The loop then checks what repeats on each page, and the checks after
// it what appears once.
TEST(QuickRepLayout, ListingFlowsOverPagesWithHeadersFootersAndSummary) {
    ui::test::EnsureApplication();
    Listing l(100);
    auto m = l.rep.Prepare();
    ASSERT_GE(m->PageCount(), 2);
    int details = 0;
    for (int p = 1; p <= m->PageCount(); ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(CountBand(*m, p, "QRBand1", "qrlTitulo"), 1);
        EXPECT_EQ(CountBand(*m, p, "qrbColumnHeader", "lblNome"), 1);
        auto pageNo = m->ItemsOf(p, "QRBand4", "QRSysData2");
        ASSERT_EQ(pageNo.size(), 1u);
        EXPECT_EQ(pageNo[0]->Text, "Página: " + std::to_string(p));
        // The footer stands at the page bottom, above the bottom margin.
        EXPECT_NEAR(pageNo[0]->Y, m->Paper.HeightPx() - 15 * kPxPerMM - 30, 0.01);
        // Every detail row ends above the footer.
        for (auto* it : m->ItemsOf(p, "qrbDetail", "dbNome")) EXPECT_LE(it->Y + 20, pageNo[0]->Y + 0.01);
        // Adding up the rows of each page and comparing the sum with 100 catches a row lost at a
        // page break as well as one printed on both sides of it.
        details += CountBand(*m, p, "qrbDetail", "dbNome");
    }
    EXPECT_EQ(details, 100);
    EXPECT_EQ(CountBand(*m, m->PageCount(), "qrbSummary", "qrlFim"), 1);
    EXPECT_EQ(CountBand(*m, 1, "qrbSummary", "qrlFim"), 0);
    // Mask and order.
    auto first = m->ItemsOf(1, "qrbDetail", "dbValor");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0]->Text, "1.234,50");
    EXPECT_EQ(m->ItemsOf(1, "qrbDetail", "dbNome")[0]->Text, "Item 1");
    // The top margin: the page header starts 5 mm down.
    EXPECT_NEAR(m->ItemsOf(1, "QRBand1", "qrlTitulo")[0]->Y, 5 * kPxPerMM, 0.01);
}

TEST(QuickRepLayout, EachRunFiresTheHooksAgainFromScratch) {
    ui::test::EnsureApplication();
    Listing l(5);
    int reportRuns = 0, rows = 0;
    double soma = 0;
    // The counters are cleared here and not in the loop below, since the same report object is
    // prepared twice. Without the reset the second run would reach 10 rows and print "Total 10".
    l.rep.BeforePrint = [&](TQuickRep&, bool&) {
        ++reportRuns;
        rows = 0;
        soma = 0;
    };
    // When this hook fires the dataset stands on the row about to be printed, so the field can be
    // read directly from it.
    l.detail.BeforePrint = [&](TQRCustomBand&, bool&) {
        ++rows;
        soma += l.ds->FieldByName("VALOR").AsFloat();
    };
    auto& total = l.summary.Add<TQRLabel>("qrlTotal");
    // The text is made when the label prints, not when the hook is set. The summary comes after
    // the last detail row, so rows has already reached 5.
    total.OnPrint = [&](TQRPrintable&, std::string& v) { v = "Total " + std::to_string(rows); };
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        auto m = l.rep.Prepare();
        EXPECT_EQ(reportRuns, run);
        EXPECT_EQ(rows, 5);
        EXPECT_DOUBLE_EQ(soma, 1234.5 * 15);
        EXPECT_EQ(m->ItemsOf(1, "qrbSummary", "qrlTotal")[0]->Text, "Total 5");
    }
}

TEST(QuickRepLayout, BandAndControlHooksDecideWhatPrints) {
    ui::test::EnsureApplication();
    Listing l(4);
    // Even rows skipped; the name of row 3 replaced; the value control moved at run time.
    l.detail.BeforePrint = [&](TQRCustomBand&, bool& print) { print = l.ds->FieldByName("ID").AsInteger() % 2 == 1; };
    // The hook receives the text already taken from the field and may replace it; leaving v alone
    // prints it as it was.
    l.nome->OnPrint = [&](TQRPrintable&, std::string& v) {
        if (v == "Item 3") v = "Terceiro";
    };
    int after = 0;
    // The two weights keep both cases apart in one number: two printed rows add 2 and two skipped
    // rows add 200, giving 202. The hook therefore fires for skipped bands too, with printed set
    // to false.
    l.detail.AfterPrint = [&](TQRCustomBand&, bool printed) { after += printed ? 1 : 100; };
    l.valor->Left = 400;
    l.columns.Enabled = false;
    auto m = l.rep.Prepare();
    auto nomes = m->ItemsOf(1, "qrbDetail", "dbNome");
    ASSERT_EQ(nomes.size(), 2u);
    EXPECT_EQ(nomes[0]->Text, "Item 1");
    EXPECT_EQ(nomes[1]->Text, "Terceiro");
    EXPECT_EQ(after, 2 + 200);
    // A control's Left counts from the band's edge, so its position on the page is the left margin
    // in pixels plus 400.
    EXPECT_NEAR(m->ItemsOf(1, "qrbDetail", "dbValor")[0]->X, 10 * kPxPerMM + 400, 0.01);
    EXPECT_EQ(CountBand(*m, 1, "qrbColumnHeader", ""), 0);
}

TEST(QuickRepLayout, EmptyDatasetPrintsOnlyWhenAsked) {
    ui::test::EnsureApplication();
    Listing l(0);
    l.rep.PrintIfEmpty = false;
    // No rows and PrintIfEmpty off give a model with zero pages, not a null model and not an
    // exception.
    EXPECT_EQ(l.rep.Prepare()->PageCount(), 0);
    l.rep.PrintIfEmpty = true;
    auto m = l.rep.Prepare();
    ASSERT_EQ(m->PageCount(), 1);
    EXPECT_EQ(CountBand(*m, 1, "qrbDetail", ""), 0);
    EXPECT_EQ(CountBand(*m, 1, "qrbSummary", "qrlFim"), 1);
    // A report BeforePrint that says no gives no pages.
    l.rep.BeforePrint = [](TQuickRep&, bool& p) { p = false; };
    EXPECT_EQ(l.rep.Prepare()->PageCount(), 0);
}

// Two independent checks share this table. A data text bound to a field the dataset lacks must not
// raise, and the margin number must be read in the report's unit: 0.5 inch is 48 pixels at 96 per
// inch, while 5 pixels stay 5.
TEST(QuickRepLayout, MissingFieldPrintsEmptyAndUnitsSetMargins) {
    ui::test::EnsureApplication();
    struct Case {
        const char* name;
        TQRUnit unit;
        double margin;
        double expectPx;
    } cases[] = {
        {"mm", TQRUnit::MM, 5, 5 * kPxPerMM},
        {"inch", TQRUnit::Inches, 0.5, 48},
        {"pixel", TQRUnit::Pixels, 5, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Listing l(1);
        l.nome->DataField = "NAO_EXISTE";
        l.rep.Units = c.unit;
        l.rep.Page.LeftMargin = 0;
        l.rep.Page.TopMargin = c.margin;
        auto m = l.rep.Prepare();
        auto nome = m->ItemsOf(1, "qrbDetail", "dbNome");
        // Both outcomes are accepted: no item for the control, or an item with an empty text.
        EXPECT_TRUE(nome.empty() || nome[0]->Text.empty());
        EXPECT_NEAR(m->ItemsOf(1, "QRBand1", "qrlTitulo")[0]->Y, c.expectPx, 0.01);
    }
}

TEST(QuickRepLayout, GroupsPrintHeadersAndFootersOnKeyChangesAndReprintOnNewPages) {
    ui::test::EnsureApplication();
    // The 90 rows alone need 1800 pixels, so a page has to end inside the listing and the
    // reprinting of group headers is exercised.
    Listing l(90, 30);  // three groups of 30 rows
    auto& g = l.rep.AddGroup("qrGrupo");
    g.Expression = "GRUPO";
    g.Height = 20;
    g.ReprintOnNewPage = true;
    auto& gt = g.Add<TQRDBText>("dbGrupo");
    gt.DataSet = l.ds.get();
    gt.DataField = "GRUPO";
    auto& foot = l.rep.AddBand("qrRodapeGrupo", TQRBandType::GroupFooter);
    foot.Height = 20;
    g.FooterBand = &foot;
    auto& ft = foot.Add<TQRLabel>("lblSoma");
    int headerFires = 0;
    double soma = 0;
    g.BeforePrint = [&](TQRCustomBand&, bool&) { ++headerFires; };
    // Counts the rows of the current group after each one prints; the footer's hook below prints
    // the count and sets it back to zero for the next group.
    l.detail.AfterPrint = [&](TQRCustomBand&, bool) { soma += 1; };
    ft.OnPrint = [&](TQRPrintable&, std::string& v) {
        // The footer prints after the key has changed, yet the dataset must still show a row of
        // the group being closed. If it already stood on the next group's first row, the first
        // footer would read "G2 30" instead of "G1 30".
        v = l.ds->FieldByName("GRUPO").AsString() + " " + std::to_string(static_cast<int>(soma));
        soma = 0;
    };
    auto m = l.rep.Prepare();
    std::vector<std::string> footers;
    int headers = 0;
    for (int p = 1; p <= m->PageCount(); ++p) {
        for (auto* it : m->ItemsOf(p, "qrRodapeGrupo", "lblSoma")) footers.push_back(it->Text);
        auto hs = m->ItemsOf(p, "qrGrupo", "dbGrupo");
        headers += static_cast<int>(hs.size());
        if (p > 1) {
            // Each page begins (after the column header) with its group's header.
            SCOPED_TRACE(p);
            ASSERT_FALSE(hs.empty());
        }
    }
    EXPECT_EQ(footers, (std::vector<std::string>{"G1 30", "G2 30", "G3 30"}));
    // A header repeated at the top of a page fires BeforePrint like the first one, so a hook that
    // counts or totals in it sees the reprints as well.
    EXPECT_EQ(headerFires, headers);
    // Three groups would give three headers; anything above that is a reprint.
    EXPECT_GT(headers, 3);
}

TEST(QuickRepLayout, SubDetailReopenedPerMasterRowWithHeaderAndFooterEvenWhenEmpty) {
    ui::test::EnsureApplication();
    Listing l(3);
    // No rows yet, just the fields: the rows are filled in for each master row by OnMasterRecord.
    auto det = Items(0);
    auto& sd = l.rep.AddSubDetail("qrSub");
    sd.Height = 15;
    sd.DataSet = det.get();
    auto& h = l.rep.AddBand("qrSubHeader", TQRBandType::GroupHeader);
    auto& f = l.rep.AddBand("qrSubFooter", TQRBandType::GroupFooter);
    h.Height = f.Height = 10;
    h.Add<TQRLabel>("lblH").Caption = "Itens";
    f.Add<TQRLabel>("lblF").Caption = "Fim";
    // The header and footer are ordinary group bands; these two assignments tie them to the
    // sub-detail, so they print around its rows.
    sd.HeaderBand = &h;
    sd.FooterBand = &f;
    auto& dn = sd.Add<TQRDBText>("dbSub");
    dn.DataSet = det.get();
    dn.DataField = "NOME";
    std::vector<int> opened;
    // Fires once for each master row, before the sub-detail's rows are read, with the master
    // dataset on that row. This is the place to load the matching detail rows.
    sd.OnMasterRecord = [&](TQRSubDetail&) {
        const int id = l.ds->FieldByName("ID").AsInteger();
        opened.push_back(id);
        // The dataset is shared by all three masters, so the previous master's rows have to go
        // first; otherwise "Sub 2.1" would be printed again under master 3.
        det->EmptyDataSet();
        for (int i = 0; i < id - 1; ++i) {  // master 1 has no rows, 2 has one, 3 has two
            det->Append();
            det->FieldByName("NOME").SetAsString("Sub " + std::to_string(id) + "." + std::to_string(i + 1));
            det->Post();
        }
    };
    auto m = l.rep.Prepare();
    // Compared before the second Prepare, which would append 1, 2, 3 to the same vector again.
    EXPECT_EQ(opened, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(CountBand(*m, 1, "qrSubHeader", "lblH"), 3);
    EXPECT_EQ(CountBand(*m, 1, "qrSubFooter", "lblF"), 3);
    std::vector<std::string> subs;
    for (auto* it : m->ItemsOf(1, "qrSub", "dbSub")) subs.push_back(it->Text);
    EXPECT_EQ(subs, (std::vector<std::string>{"Sub 2.1", "Sub 3.1", "Sub 3.2"}));
    // Master 1 has no sub-rows, so with this off its header goes too: two headers remain out of
    // three.
    sd.PrintIfEmpty = false;
    m = l.rep.Prepare();
    EXPECT_EQ(CountBand(*m, 1, "qrSubHeader", "lblH"), 2);
}

// A sub-detail whose rows run over pages: its header heads each page they
// reach when asked, and only once otherwise.
TEST(QuickRepLayout, SubDetailHeaderReprintedOnPagesItsRowsReach) {
    ui::test::EnsureApplication();
    for (const bool reimprimir : {true, false}) {
        SCOPED_TRACE(reimprimir ? "reprinted" : "once");
        Listing l(2);
        // With 120 rows of 15 pixels each master row needs 1800 pixels, so both masters' rows
        // cross a page end. No OnMasterRecord is set, so the same rows are read again from the
        // first for the second master.
        auto det = Items(120);
        auto& sd = l.rep.AddSubDetail("qrSub");
        sd.Height = 15;
        sd.DataSet = det.get();
        sd.ReprintHeaderOnNewPage = reimprimir;
        auto& h = l.rep.AddBand("qrSubHeader", TQRBandType::GroupHeader);
        auto& f = l.rep.AddBand("qrSubFooter", TQRBandType::GroupFooter);
        h.Height = f.Height = 10;
        h.Add<TQRLabel>("lblH").Caption = "Itens";
        f.Add<TQRLabel>("lblF").Caption = "Fim";
        sd.HeaderBand = &h;
        sd.FooterBand = &f;
        auto& dn = sd.Add<TQRDBText>("dbSub");
        dn.DataSet = det.get();
        dn.DataField = "NOME";
        auto m = l.rep.Prepare();
        ASSERT_GE(m->PageCount(), 3);
        int cabecalhos = 0;
        for (int p = 1; p <= m->PageCount(); ++p) {
            SCOPED_TRACE(p);
            const auto hs = m->ItemsOf(p, "qrSubHeader", "lblH");
            const auto rows = m->ItemsOf(p, "qrSub", "dbSub");
            cabecalhos += static_cast<int>(hs.size());
            // Page 1 holds the original header, not a reprint, and a page that the sub-rows do not
            // reach owes no header at all.
            if (p == 1 || rows.empty()) continue;
            // A page the rows continue on: the header above its first row.
            if (reimprimir) {
                ASSERT_FALSE(hs.empty());
                // The first header is compared with the first row because a page may hold a second
                // one further down, where the next master's rows begin.
                EXPECT_LT(hs.front()->Y, rows.front()->Y);
            }
        }
        // Two master rows, each with 120 sub-rows.
        if (reimprimir)
            EXPECT_GT(cabecalhos, 2);
        else
            EXPECT_EQ(cabecalhos, 2);
    }
}

TEST(QuickRepLayout, StringsBandChildBandsAndAlignToBottom) {
    ui::test::EnsureApplication();
    TQuickRep rep("qrTexto");
    auto& sb = rep.AddStringsBand("qrStrings");
    sb.Height = 16;
    sb.Items = {"linha um", "linha dois", "linha três"};
    sb.Add<TQRExpr>("qrExpr");
    // Neither the report nor this band has a dataset, so the detail band prints a single time.
    auto& parent = rep.AddBand("qrbDetail", TQRBandType::Detail);
    parent.Height = 10;
    auto& child = parent.AddChild("qrChild");
    child.Height = 12;
    child.Add<TQRLabel>("lblChild").Caption = "filho";
    auto& sum = rep.AddBand("qrbSummary", TQRBandType::Summary);
    sum.Height = 30;
    sum.AlignToBottom = true;
    sum.Add<TQRLabel>("lblRodape").Caption = "fim";
    auto m = rep.Prepare();
    ASSERT_EQ(m->PageCount(), 1);
    // The order follows the kind of band, not the order of creation: the strings band was added
    // first, yet the detail band and its child print before it.
    EXPECT_EQ(m->Texts(1), (std::vector<std::string>{"filho", "linha um", "linha dois", "linha três", "fim"}));
    EXPECT_NEAR(m->ItemsOf(1, "qrChild", "lblChild")[0]->Y, 10, 0.01);  // right after its parent
    // The parent takes 10 pixels and its child 12, so the strings start at 22 and the second one
    // stands 16 lower, at 38.
    EXPECT_NEAR(m->ItemsOf(1, "qrStrings", "qrExpr")[1]->Y, 22 + 16, 0.01);
    // There is no page footer and no bottom margin here, so the aligned summary ends at the very
    // edge of the paper.
    EXPECT_NEAR(m->ItemsOf(1, "qrbSummary", "lblRodape")[0]->Y, m->Paper.HeightPx() - 30, 0.01);
    // A parent that does not print takes its child with it.
    parent.BeforePrint = [](TQRCustomBand&, bool& p) { p = false; };
    EXPECT_TRUE(rep.Prepare()->ItemsOf(1, "qrChild").empty());
}

TEST(QuickRepLayout, MemoGrowsOrDropsLinesThatDoNotFitAndStretchesItsBand) {
    ui::test::EnsureApplication();
    TQuickRep rep;
    auto& d = rep.AddBand("qrbDetail", TQRBandType::Detail);
    d.Height = 20;
    auto& memo = d.Add<TQRMemo>("qrmObs");
    memo.Width = 120;
    memo.Height = 20;
    memo.Lines = {"uma observação longa que não cabe numa linha só do memorando", "segunda"};
    auto& after = rep.AddBand("qrbSummary", TQRBandType::Summary);
    after.Add<TQRLabel>("lblDepois").Caption = "depois";
    memo.AutoStretch = true;
    auto m = rep.Prepare();
    auto lines = m->ItemsOf(1, "qrbDetail", "qrmObs");
    ASSERT_GE(lines.size(), 4u);
    std::string joined;
    for (auto* it : lines) {
        // Width is a limit for each line on its own; the extra hundredth absorbs rounding in the
        // text measurements.
        EXPECT_LE(it->W, 120.01);
        joined += it->Text + " ";
    }
    // Breaking a line drops the space at the break, so joining the lines with one space each
    // restores the original words. Any word lost or split would show up here.
    EXPECT_EQ(joined, "uma observação longa que não cabe numa linha só do memorando segunda ");
    const auto* last = lines.back();
    // The summary follows the band's stretched height. If the band had stayed at 20 pixels, the
    // summary would be printed over the memo's later lines.
    EXPECT_GE(m->ItemsOf(1, "qrbSummary", "lblDepois")[0]->Y, last->Y + last->H - 0.01);
    // Copied before the next Prepare: lines holds pointers into the current page model, which is
    // destroyed when m is assigned again.
    const std::string firstLine = lines[0]->Text;
    const auto grownCount = lines.size();
    memo.AutoStretch = false;
    m = rep.Prepare();
    const auto clipped = m->ItemsOf(1, "qrbDetail", "qrmObs");
    ASSERT_GE(clipped.size(), 1u);
    EXPECT_LT(clipped.size(), grownCount);
    EXPECT_EQ(clipped[0]->Text, firstLine);
    // Back at 20, so the stretching of the first run was not written into the band's own Height.
    EXPECT_NEAR(m->ItemsOf(1, "qrbSummary", "lblDepois")[0]->Y, 20, 0.01);
}

TEST(QuickRepLayout, ShapesImagesFramesColoursAndSystemData) {
    ui::test::EnsureApplication();
    // The clock is fixed so that the date and time printed by the report are known in advance. It
    // is replaced for the whole process and restored after Prepare.
    rtl::SetClock([] { return rtl::EncodeDate(2026, 3, 4) + rtl::EncodeTime(5, 6, 7, 0); });
    TQuickRep rep;
    rep.ReportTitle = "Título";
    auto& d = rep.AddBand("qrbDetail", TQRBandType::Detail);
    d.Color = RGB(226, 226, 226);
    d.Frame.DrawTop = d.Frame.DrawBottom = true;
    auto& line = d.Add<TQRShape>("qrLinha");
    line.Shape = TQRShapeType::HorLine;
    line.Width = 100;
    line.Height = 2;
    auto& dt = d.Add<TQRSysData>("QRSysData1");
    dt.Data = TQRSysDataType::DateTime;
    auto& tit = d.Add<TQRSysData>("qrTitulo");
    tit.Data = TQRSysDataType::ReportTitle;
    auto blobs = std::make_unique<db::TClientDataSet>("cdsLogo");
    blobs->AddField("GLOGOTIPO", db::ftBlob);
    blobs->CreateDataSet();
    blobs->Append();
    // These bytes cannot be decoded as a picture. The report must still print: the image item is
    // kept with an empty Picture, and one warning goes to the sink.
    blobs->FieldByName("GLOGOTIPO").SetAsString("não é uma imagem");
    blobs->Post();
    auto& logo = d.Add<TQRDBImage>("QRDBImage1");
    logo.DataSet = blobs.get();
    logo.DataField = "GLOGOTIPO";
    std::vector<std::string> warnings;
    SetWarningSink([&](const std::string& w) { warnings.push_back(w); });
    auto m = rep.Prepare();
    // The sink holds a reference to the local vector, so it is removed before that vector goes out
    // of scope.
    SetWarningSink({});
    rtl::SetClock({});
    // Items without a control name are drawn by the band itself. The fill comes first so that the
    // frame lines, one at the top and one at the bottom, are drawn over it.
    std::vector<const TDrawItem*> fill;
    for (auto* it : m->ItemsOf(1, "qrbDetail"))
        if (it->Control.empty()) fill.push_back(it);
    ASSERT_EQ(fill.size(), 3u);  // fill and two frame lines
    EXPECT_EQ(fill[0]->Kind, TDrawKind::Rect);
    EXPECT_EQ(fill[0]->BrushColor, RGB(226, 226, 226));
    EXPECT_EQ(fill[1]->Kind, TDrawKind::Line);
    EXPECT_EQ(m->ItemsOf(1, "qrbDetail", "qrLinha")[0]->Kind, TDrawKind::Line);
    EXPECT_EQ(m->ItemsOf(1, "qrbDetail", "QRSysData1")[0]->Text, "04/03/2026 05:06:07");
    EXPECT_EQ(m->ItemsOf(1, "qrbDetail", "qrTitulo")[0]->Text, "Título");
    auto img = m->ItemsOf(1, "qrbDetail", "QRDBImage1");
    ASSERT_EQ(img.size(), 1u);
    EXPECT_TRUE(img[0]->Picture.empty());
    EXPECT_EQ(warnings.size(), 1u);
}

// A font that is not installed stops the report with EReportError instead of being replaced by
// another one, whose different widths would change every measured position.
TEST(QuickRepLayout, MissingFontFailsLoudly) {
    ui::test::EnsureApplication();
    TQuickRep rep;
    auto& d = rep.AddBand("qrbDetail", TQRBandType::Detail);
    d.Add<TQRLabel>("lbl").Font.Name = "Fonte Que Nao Existe";
    EXPECT_THROW(rep.Prepare(), EReportError);
}

TEST(QuickRepLayout, TitleOptionsStartPageHookAndHeightChangedAtRunTime) {
    ui::test::EnsureApplication();
    Listing l(100);
    // Added after all the other bands of the listing, but printed at the start of page 1, since
    // the band's type decides its place.
    auto& title = l.rep.AddBand("qrbTitle", TQRBandType::Title);
    title.Height = 25;
    title.Add<TQRLabel>("lblTitulo").Caption = "Título";
    std::vector<int> starts;
    l.rep.OnStartPage = [&](TQuickRep&, int page) { starts.push_back(page); };
    l.rep.FirstPageHeader = false;
    l.rep.LastPageFooter = false;
    // Rows with an even id double their detail band's height.
    l.detail.BeforePrint = [&](TQRCustomBand& b, bool&) {
        // Both heights have to be set, because the value stays on the band from row to row:
        // without the 20, the rows after the first even one would remain 40 high.
        b.Height = l.ds->FieldByName("ID").AsInteger() % 2 ? 20 : 40;
    };
    auto m = l.rep.Prepare();
    const int n = m->PageCount();
    // Fifty rows of 20 and fifty of 40 need 3000 pixels, which two A4 pages cannot hold. Three
    // pages also make n - 1 a page other than the first, so the footer check there tests an
    // ordinary page.
    ASSERT_GE(n, 3);
    EXPECT_EQ(static_cast<int>(starts.size()), n);
    EXPECT_EQ(starts.front(), 1);
    EXPECT_EQ(starts.back(), n);
    EXPECT_TRUE(m->ItemsOf(1, "QRBand1").empty());
    EXPECT_EQ(m->ItemsOf(2, "QRBand1").size(), 1u);
    EXPECT_EQ(m->ItemsOf(1, "qrbTitle").size(), 1u);
    EXPECT_TRUE(m->ItemsOf(2, "qrbTitle").empty());
    // With the page header suppressed on page 1, the title moves up to the top margin and no empty
    // space is left for the header.
    EXPECT_NEAR(m->ItemsOf(1, "qrbTitle")[0]->Y, 5 * kPxPerMM, 0.01);  // no page header above it
    EXPECT_EQ(m->ItemsOf(n - 1, "QRBand4").size(), 1u);
    EXPECT_TRUE(m->ItemsOf(n, "QRBand4").empty());
    // The rows' positions follow the heights set by the hook.
    auto rows = m->ItemsOf(2, "qrbDetail", "dbNome");
    ASSERT_GE(rows.size(), 2u);
    const double gap = rows[1]->Y - rows[0]->Y;
    // Page 2 may begin with an odd or an even row, so the first gap can be 20 or 40.
    EXPECT_TRUE(std::abs(gap - 20) < 0.01 || std::abs(gap - 40) < 0.01) << gap;
    // Any two neighbouring rows are one odd and one even, so together they take 60 whichever comes
    // first.
    EXPECT_NEAR(rows[2]->Y - rows[0]->Y, 60, 0.01);
}

TEST(QuickRepLayout, MasksByFieldTypeAndPicturesFromBlobs) {
    ui::test::EnsureApplication();
    auto ds = std::make_unique<db::TClientDataSet>("cdsDados");
    ds->AddField("DT", db::ftDate);
    ds->AddField("QTDE", db::ftInteger);
    ds->AddField("NOME", db::ftString, 10);
    ds->AddField("FOTO", db::ftBlob);
    ds->CreateDataSet();
    ds->Append();
    ds->FieldByName("DT").SetAsDateTime(rtl::EncodeDate(2026, 12, 14));
    ds->FieldByName("QTDE").SetAsInteger(1234);
    ds->FieldByName("NOME").SetAsString("Ana");
    // Makes a small real PNG in memory, so the test needs no picture file. The std::string carries
    // the raw bytes, including any zeros, into the blob field.
    const std::string png = [] {
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::red);
        QByteArray b;
        QBuffer buf(&b);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        return b.toStdString();
    }();
    ds->FieldByName("FOTO").SetAsString(png);
    ds->Post();
    TQuickRep rep;
    rep.DataSet = ds.get();
    auto& d = rep.AddBand("qrbDetail", TQRBandType::Detail);
    // Each case becomes one data text on the same band, so a single Prepare covers the table. An
    // empty mask uses the field type's own format: the date prints with a four-digit year, while
    // "dd/mm/yy" shortens it to two.
    struct Case {
        const char* control;
        const char* field;
        const char* mask;
        const char* expect;
    } cases[] = {
        {"dbData", "DT", "dd/mm/yy", "14/12/26"},   {"dbDataSemMascara", "DT", "", "14/12/2026"},
        {"dbQtde", "QTDE", "#,##0.00", "1.234,00"}, {"dbNome", "NOME", "", "Ana"},
        {"dbNomeMascara", "NOME", "0000", "Ana"},  // a text ignores number masks
    };
    for (const auto& c : cases) {
        auto& t = d.Add<TQRDBText>(c.control);
        t.DataSet = ds.get();
        t.DataField = c.field;
        t.Mask = c.mask;
    }
    auto& foto = d.Add<TQRDBImage>("dbFoto");
    foto.DataSet = ds.get();
    foto.DataField = "FOTO";
    foto.Stretch = true;
    auto m = rep.Prepare();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        auto it = m->ItemsOf(1, "qrbDetail", c.control);
        ASSERT_EQ(it.size(), 1u);
        EXPECT_EQ(it[0]->Text, c.expect);
    }
    auto img = m->ItemsOf(1, "qrbDetail", "dbFoto");
    ASSERT_EQ(img.size(), 1u);
    // The model holds the field's bytes exactly as stored, not a decoded and re-encoded picture.
    EXPECT_EQ(img[0]->Picture, png);
    EXPECT_TRUE(img[0]->Stretch);
}

// Every text stays inside its box: a one-line text is cut at a character
// (keeping its end when right-aligned), an auto-sized one widens up to the
// band's edges, and a text that stretches breaks its lines and grows down.
TEST(QuickRepLayout, TextsStayInsideTheirBoxes) {
    ui::test::EnsureApplication();
    const std::string longo = "CARLOS EDUARDO LIMA DE ALBUQUERQUE";
    struct Caso {
        const char* nome;
        std::function<void(TQRLabel&)> preparar;
        // The text printed (empty: not checked), whether it is the caption's
        // beginning or end, and the box it must stay in.
        bool inicio;
        // Both limits are measured from the band's left edge; the test adds the page margin before
        // comparing them with positions on the page.
        double esquerda, direita;
    };
    const Caso casos[] = {
        {"a fixed box cuts the end",
         [](TQRLabel& l) {
             l.AutoSize = false;
             l.Left = 100;
             l.Width = 80;
         },
         true, 100, 180},
        {"a right-aligned fixed box keeps the end",
         [](TQRLabel& l) {
             l.AutoSize = false;
             l.Left = 100;
             l.Width = 80;
             l.Alignment = TAlignment::Right;
         },
         false, 100, 180},
        {"an auto-sized text widens up to the band's right edge",
         [](TQRLabel& l) {
             // AutoSize is left at its default here, so the width of 20 is a starting size and not
             // a limit: the text may grow to the band's edge, 118 pixels further right.
             l.Left = 600;
             l.Width = 20;
         },
         true, 600, 718.1},
        {"an auto-sized right-aligned text widens up to the band's left edge",
         [](TQRLabel& l) {
             // Right alignment fixes the right edge at 60, so the box can only widen leftwards,
             // and Left = 0 already stands at the band's edge. The text is cut at its start.
             l.Left = 0;
             l.Width = 60;
             l.Alignment = TAlignment::Right;
         },
         false, 0, 60},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TQuickRep rep;
        // The band is 210 - 20 = 190 mm wide, which at 96 pixels per inch is 718.1 pixels.
        rep.Page.LeftMargin = rep.Page.RightMargin = 10;  // a band 718 pixels wide on A4
        auto& d = rep.AddBand("qrbDetail", TQRBandType::Detail);
        auto& l = d.Add<TQRLabel>("lblNome");
        l.Caption = longo;
        c.preparar(l);
        auto m = rep.Prepare();
        const auto itens = m->ItemsOf(1, "qrbDetail", "lblNome");
        ASSERT_EQ(itens.size(), 1u);
        const TDrawItem& it = *itens[0];
        const double margem = rep.UnitToPx(10);
        EXPECT_GE(it.X, margem + c.esquerda - 0.05);
        EXPECT_LE(it.X + it.W, margem + c.direita + 0.05);
        // The item's width alone proves little, so the text is measured again in the item's own
        // font to show that what is drawn fits inside it.
        EXPECT_LE(TextWidth(it.Font, it.Text), it.W + 0.01);
        ASSERT_FALSE(it.Text.empty());
        // Shows that the text really was cut; otherwise the comparisons below would pass for a
        // caption printed whole. The caption is plain ASCII, so its size in bytes is also its
        // number of characters.
        ASSERT_LT(it.Text.size(), longo.size());
        if (c.inicio)
            EXPECT_EQ(longo.substr(0, it.Text.size()), it.Text);
        else
            EXPECT_EQ(longo.substr(longo.size() - it.Text.size()), it.Text);
        // The exports have the whole value.
        EXPECT_EQ(it.Whole, longo);
    }
}

// A number never loses a digit: a value too wide for its fixed box (a label
// or a data text with a mask, right- or left-aligned) prints whole, in a font
// made smaller until it fits the box; one that fits keeps its font. Before,
// a right-aligned total of 3.799.999.999.962,00 printed ".799.999.999.962,00".
TEST(QuickRepLayout, ANumberTooWideForItsBoxPrintsWholeInASmallerFont) {
    ui::test::EnsureApplication();
    struct Caso {
        const char* nome;
        bool dbText;
        TAlignment alinhamento;
        double valor;
        const char* impresso;
        bool menor;  // printed in a smaller font than the control's
    };
    // The label cases get the finished text as their caption, so the layout has to recognise a
    // number from the text itself, including one with a currency sign and a minus.
    const Caso casos[] = {
        {"a right-aligned label", false, TAlignment::Right, 3799999999962.0, "3.799.999.999.962,00", true},
        {"a left-aligned label", false, TAlignment::Left, 3799999999962.0, "3.799.999.999.962,00", true},
        {"a right-aligned data text", true, TAlignment::Right, 3799999999962.0, "3.799.999.999.962,00", true},
        {"a negative value in currency", false, TAlignment::Right, -99999999.99, "R$ -99.999.999,99", true},
        {"a value that fits", true, TAlignment::Right, 1234.5, "1.234,50", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TQuickRep rep;
        rep.Page.LeftMargin = rep.Page.RightMargin = 10;
        auto ds = Items(1);
        ds->First();
        // Items fills VALOR with 1234.5 for the first row, so the row is edited to hold the value
        // under test.
        ds->Edit();
        ds->FieldByName("VALOR").SetAsFloat(c.valor);
        ds->Post();
        rep.DataSet = ds.get();
        auto& d = rep.AddBand("qrbDetail", TQRBandType::Detail);
        // Points to whichever control the case creates, through the common base class, so
        // position, font and alignment are set once for both kinds.
        TQRPrintable* controle = nullptr;
        if (c.dbText) {
            auto& t = d.Add<TQRDBText>("qrlValor");
            t.DataSet = ds.get();
            t.DataField = "VALOR";
            t.Mask = "##,##0.00";
            t.AutoSize = false;
            controle = &t;
        } else {
            auto& l = d.Add<TQRLabel>("qrlValor");
            l.Caption = c.impresso;
            l.AutoSize = false;
            controle = &l;
        }
        controle->Left = 300;
        controle->Width = 70;
        controle->Font.Size = 8;
        controle->Font.Bold = true;
        controle->Alignment = c.alinhamento;
        auto m = rep.Prepare();
        const auto itens = m->ItemsOf(1, "qrbDetail", "qrlValor");
        ASSERT_EQ(itens.size(), 1u);
        const TDrawItem& it = *itens[0];
        EXPECT_EQ(it.Text, c.impresso);
        EXPECT_LE(TextWidth(it.Font, it.Text), it.W + 0.01);
        // The box keeps its 70 pixels: room is made by reducing the font, not by widening the item
        // over its neighbours.
        EXPECT_NEAR(it.W, 70, 0.01);
        if (c.menor)
            EXPECT_LT(it.Font.Size, 8);
        else
            EXPECT_EQ(it.Font.Size, 8);
        // Shrinking changes the size and leaves the style as it was.
        EXPECT_TRUE(it.Font.Bold);
    }
}

// The same memo is laid out twice with WordWrap off. AutoStretch decides the result: when on, long
// lines are still broken and the band grows; when off, each line is cut at the box.
TEST(QuickRepLayout, AStretchingMemoBreaksItsLongLinesAndAFixedOneCutsThem) {
    ui::test::EnsureApplication();
    std::string observacao;
    for (int i = 0; i < 32; ++i) observacao += "observação" + std::to_string(i) + " ";
    for (bool estica : {true, false}) {
        SCOPED_TRACE(estica ? "stretching" : "fixed");
        TQuickRep rep;
        auto& d = rep.AddBand("qrbDadosPedido", TQRBandType::Detail);
        d.Height = 20;
        auto& memo = d.Add<TQRMemo>("qrmObservacao");
        memo.Left = 70;
        memo.Width = 300;
        memo.Height = 16;
        memo.WordWrap = false;  // as the order documents set it
        memo.AutoStretch = estica;
        memo.Lines = {observacao, "fim"};
        auto m = rep.Prepare();
        const auto linhas = m->ItemsOf(1, "qrbDadosPedido", "qrmObservacao");
        std::string junto;
        for (const TDrawItem* it : linhas) {
            // Holds in both modes: no printed line may be wider than the memo, whether it was
            // broken or cut.
            EXPECT_LE(TextWidth(it->Font, it->Text), 300.01) << it->Text;
            junto += it->Text + " ";
        }
        if (estica) {
            // Every word printed, over as many lines as it takes.
            EXPECT_GT(linhas.size(), 4u);
            // The source text ends with a space, and that space is dropped from its last printed
            // line and put back by the join, so the two strings match exactly.
            EXPECT_EQ(junto, observacao + "fim ");
            // The count hooks are given for a text that wraps is the lines printed.
            EXPECT_EQ(WrappedLineCount(memo.Font, observacao + "\nfim", memo.Width), linhas.size());
        } else {
            // A height of 16 has room for one line, so the second entry, "fim", is not printed.
            ASSERT_EQ(linhas.size(), 1u);
            // The remaining line must be a beginning of the text, byte for byte, so a cut that
            // changed or replaced a character would fail here.
            EXPECT_EQ(observacao.substr(0, linhas[0]->Text.size()), linhas[0]->Text);
        }
    }
}
