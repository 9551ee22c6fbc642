#pragma once
// The banded report engine.
//
// A report form (TQuickRep) holds bands; a band holds controls placed at
// absolute positions in pixels (1/96 in at 100 % zoom) from the band's top
// left corner. Prepare() runs the report: it fires the report's BeforePrint,
// walks the master dataset from its first row (group headers and footers on
// key changes, the detail band, the sub-details re-opened per master row, the
// strings bands' lines), fires every band's BeforePrint / AfterPrint and every
// control's OnPrint, and lays the printed bands out on pages (page header,
// title, column header, page footer at the page bottom; a band that does not
// fit moves to a new page). The result is a page model (PageModel.h).
//
// Each run (preview, printing, PDF, export) prepares again from scratch, so
// sums and counters kept in the hooks are rebuilt each time.
//
// Datasets are the data layer's: the caller opens them on the transaction it
// chooses (or fills an in-memory dataset); the engine only moves their cursor.
// A field the dataset lacks prints empty.
//
// Every text stays inside its box: a one-line text that does not fit is cut
// at a character (its end, or its beginning when right-aligned); an auto-sized
// one first widens up to the band's edges. A number (digits with separators,
// sign, "R$" or "%") is never cut: one that does not fit prints in a smaller
// font, by half points, until it does. A text that stretches (AutoStretch)
// breaks its lines at the box's width and grows down; a word-wrapped one
// breaks them and leaves out the lines below its box; a memo that does
// neither cuts each line.
//
// Layout measures texts with the fonts the renderers use, so a
// QGuiApplication must exist. Arial and Tahoma print in Liberation Sans,
// Courier New in Liberation Mono; a font that is not installed raises
// EReportError. User-interface thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "report/PageModel.h"

namespace db {
class TDataSet;
}

namespace report {

class TQuickRep;
class TQRCustomBand;
class TQRStringsBand;

enum class TQRUnit { MM, Inches, Pixels };
enum class TQRPaperSize { A4, Letter, Custom };
enum class TQROrientation { Portrait, Landscape };

struct TQRFrame {
    bool DrawTop = false, DrawBottom = false, DrawLeft = false, DrawRight = false;
    TColor Color = clBlack;
    double Width = 1;
    void All(bool on = true) { DrawTop = DrawBottom = DrawLeft = DrawRight = on; }
    bool Any() const { return DrawTop || DrawBottom || DrawLeft || DrawRight; }
};

// ---------------------------------------------------------------------------
// Controls

class TQRPrintable {
public:
    using TPrintEvent = std::function<void(TQRPrintable& sender, std::string& value)>;

    explicit TQRPrintable(std::string name) : Name(std::move(name)) {}
    virtual ~TQRPrintable() = default;
    TQRPrintable(const TQRPrintable&) = delete;
    TQRPrintable& operator=(const TQRPrintable&) = delete;

    std::string Name;
    // Position and size in pixels inside the band; move and resize freely at run time.
    double Left = 0, Top = 0, Width = 65, Height = 17;
    bool Enabled = true;
    TFont Font;
    TColor Color = clNone;  // background
    TAlignment Alignment = TAlignment::Left;
    // Aligns the control to the band's width (Left / Right / Center) instead
    // of its own box; Left keeps the control's position.
    bool AlignToBand = false;
    TQRFrame Frame;
    // Called with the text about to print; the handler may change it.
    TPrintEvent OnPrint;

    TQRCustomBand* Parent() const { return parent_; }
    double Right() const { return Left + Width; }

private:
    friend class TQRCustomBand;
    TQRCustomBand* parent_ = nullptr;
};

class TQRLabel : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    std::string Caption;
    bool AutoSize = true;  // the box follows the text's width
    bool WordWrap = false;
};

// A field of a dataset. Mask: a FormatFloat picture for numbers, a
// FormatDateTime picture for dates and times; empty prints the field's display text.
class TQRDBText : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    db::TDataSet* DataSet = nullptr;
    std::string DataField;
    std::string Mask;
    bool AutoSize = true;
    bool AutoStretch = false;  // grows down with its text broken into lines
    bool WordWrap = false;
};

// Lines of text (or a memo field when DataSet and DataField are set). With
// AutoStretch the memo and its band grow to hold every line, each broken at
// the memo's width; otherwise the lines that do not fit the box are left out.
class TQRMemo : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    std::vector<std::string> Lines;
    db::TDataSet* DataSet = nullptr;
    std::string DataField;
    bool AutoStretch = false;
    bool WordWrap = true;
};

class TQRImage : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    std::string Picture;  // encoded picture bytes (PNG, JPEG, BMP...)
    bool Stretch = false;
};

// A picture held in a blob field; a blob that is not a picture prints nothing
// (logged as a warning).
class TQRDBImage : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    db::TDataSet* DataSet = nullptr;
    std::string DataField;
    bool Stretch = false;
};

enum class TQRShapeType { Rectangle, Circle, HorLine, VertLine };

class TQRShape : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    TQRShapeType Shape = TQRShapeType::Rectangle;
    TColor PenColor = clBlack;
    double PenWidth = 1;
    TColor BrushColor = clNone;
};

enum class TQRSysDataType { Date, Time, DateTime, PageNumber, ReportTitle, DetailNo };

class TQRSysData : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    TQRSysDataType Data = TQRSysDataType::DateTime;
    std::string Text;  // printed before the value
    bool AutoSize = true;
};

// Prints the current line of the strings band it stands on (elsewhere: Expression).
class TQRExpr : public TQRPrintable {
public:
    using TQRPrintable::TQRPrintable;
    std::string Expression;
    bool AutoSize = true;
};

// ---------------------------------------------------------------------------
// Bands

enum class TQRBandType {
    PageHeader,
    Title,
    ColumnHeader,
    Detail,
    SubDetail,
    GroupHeader,
    GroupFooter,
    Summary,
    PageFooter,
    Child,
    StringsBand
};

class TQRChildBand;

class TQRCustomBand {
public:
    using TBeforePrintEvent = std::function<void(TQRCustomBand& sender, bool& print)>;
    using TAfterPrintEvent = std::function<void(TQRCustomBand& sender, bool printed)>;

    TQRCustomBand(TQuickRep& report, std::string name, TQRBandType type);
    virtual ~TQRCustomBand();
    TQRCustomBand(const TQRCustomBand&) = delete;
    TQRCustomBand& operator=(const TQRCustomBand&) = delete;

    std::string Name;
    double Height = 40;  // pixels; may change at run time
    bool Enabled = true;
    TColor Color = clNone;
    TQRFrame Frame;
    // Placed at the bottom of the page's free space (above the page footer).
    bool AlignToBottom = false;
    // Called before each printing of the band; print = false skips it (and its child).
    TBeforePrintEvent BeforePrint;
    TAfterPrintEvent AfterPrint;

    TQRBandType BandType() const { return type_; }
    TQuickRep& Report() const { return report_; }
    // The child band printed right after this one (nullptr when none).
    TQRChildBand* ChildBand() const { return child_; }

    // Adds a control the band owns; names are the caller's.
    template <class T>
    T& Add(std::string name) {
        auto c = std::make_unique<T>(std::move(name));
        T& ref = *c;
        Adopt(std::move(c));
        return ref;
    }
    const std::vector<std::unique_ptr<TQRPrintable>>& Controls() const { return controls_; }
    TQRPrintable* FindControl(const std::string& name) const;

    // Adds a child band printed right after this one.
    TQRChildBand& AddChild(std::string name);

protected:
    void Adopt(std::unique_ptr<TQRPrintable> c);

private:
    TQuickRep& report_;
    TQRBandType type_;
    std::vector<std::unique_ptr<TQRPrintable>> controls_;
    TQRChildBand* child_ = nullptr;
};

class TQRBand : public TQRCustomBand {
public:
    TQRBand(TQuickRep& report, std::string name, TQRBandType type) : TQRCustomBand(report, std::move(name), type) {}
};

class TQRChildBand : public TQRCustomBand {
public:
    TQRChildBand(TQuickRep& report, std::string name, TQRCustomBand& parent)
        : TQRCustomBand(report, std::move(name), TQRBandType::Child), parent_(parent) {}
    TQRCustomBand& ParentBand() const { return parent_; }

private:
    TQRCustomBand& parent_;
};

// A group: its header prints when the key field's value changes (and on the
// first row); its footer before the next header and at the end.
class TQRGroup : public TQRCustomBand {
public:
    TQRGroup(TQuickRep& report, std::string name) : TQRCustomBand(report, std::move(name), TQRBandType::GroupHeader) {}
    // Key: a field of the master dataset (empty: one group over all rows).
    std::string Expression;
    // The header is printed again at the top of each new page within the group.
    bool ReprintOnNewPage = false;
    TQRBand* FooterBand = nullptr;
};

// Rows of a dataset printed for each master row, with optional header and footer.
class TQRSubDetail : public TQRCustomBand {
public:
    using TMasterEvent = std::function<void(TQRSubDetail& sender)>;
    TQRSubDetail(TQuickRep& report, std::string name)
        : TQRCustomBand(report, std::move(name), TQRBandType::SubDetail) {}
    db::TDataSet* DataSet = nullptr;
    TQRBand* HeaderBand = nullptr;
    TQRBand* FooterBand = nullptr;
    // Header and footer print even when the sub-detail has no rows.
    bool PrintIfEmpty = true;
    // The header is printed again at the top of each new page that the
    // sub-detail's rows reach (not for a page that holds only its footer).
    bool ReprintHeaderOnNewPage = false;
    // Called for each master row before the rows are read: re-open the dataset here.
    TMasterEvent OnMasterRecord;
};

// One printing per line of Items; TQRExpr controls on it print the line.
class TQRStringsBand : public TQRCustomBand {
public:
    TQRStringsBand(TQuickRep& report, std::string name)
        : TQRCustomBand(report, std::move(name), TQRBandType::StringsBand) {}
    std::vector<std::string> Items;
    // The line being printed.
    const std::string& Item() const { return current_; }

private:
    friend class TLayout;
    std::string current_;
};

// ---------------------------------------------------------------------------
// Report

struct TQRPage {
    TQRPaperSize PaperSize = TQRPaperSize::A4;
    // Custom paper, millimetres (portrait measures).
    double Width = 210, Length = 297;
    TQROrientation Orientation = TQROrientation::Portrait;
    // Margins in the report's unit.
    double TopMargin = 0, BottomMargin = 0, LeftMargin = 0, RightMargin = 0;
};

class TQRPrinter;

class TQuickRep {
public:
    using TBeforePrintEvent = std::function<void(TQuickRep& sender, bool& print)>;
    using TNotifyEvent = std::function<void(TQuickRep& sender)>;
    using TStartPageEvent = std::function<void(TQuickRep& sender, int pageNumber)>;
    using TProgressEvent = std::function<void(int percent)>;

    explicit TQuickRep(std::string name = "QuickRep");
    virtual ~TQuickRep();
    TQuickRep(const TQuickRep&) = delete;
    TQuickRep& operator=(const TQuickRep&) = delete;

    std::string Name;
    TQRPage Page;
    TQRUnit Units = TQRUnit::MM;
    // The document's name: the print job's and the PDF's title and the
    // preview's caption (the report's BeforePrint may still set it).
    std::string ReportTitle;
    bool PrintIfEmpty = true;
    // Options: the page header on the first page, the page footer on the last.
    bool FirstPageHeader = true;
    bool LastPageFooter = true;
    // The master dataset (nullptr: the detail prints once).
    db::TDataSet* DataSet = nullptr;
    // The printer by name; "" is the system's default printer.
    std::string PrinterName;
    // Print shows the progress window while it lays the pages out and sends
    // them: a window of its own (object name "QRProgress", the report's title
    // as caption) with the share of pages sent, closed when printing ends,
    // also on failure. Only where the program has a screen.
    bool ShowProgress = false;
    TFont Font;

    TBeforePrintEvent BeforePrint;
    TNotifyEvent AfterPrint;
    TNotifyEvent AfterPreview;
    TStartPageEvent OnStartPage;

    // Bands the report owns; one band per role except groups, sub-details,
    // strings bands and children.
    TQRBand& AddBand(std::string name, TQRBandType type);
    TQRGroup& AddGroup(std::string name);
    TQRSubDetail& AddSubDetail(std::string name);
    TQRStringsBand& AddStringsBand(std::string name);
    TQRCustomBand* FindBand(const std::string& name) const;
    const std::vector<std::unique_ptr<TQRCustomBand>>& Bands() const { return bands_; }

    // Margins and page in pixels.
    double UnitToPx(double v) const;
    TPaper Paper() const;

    // Lays the report out from scratch (firing every hook) and keeps the pages.
    std::shared_ptr<TPageModel> Prepare();
    // The pages of the last Prepare (nullptr when none or dropped).
    std::shared_ptr<TPageModel> PreparedPages() const { return prepared_; }
    void DropPages() { prepared_.reset(); }
    // The page number being laid out (1-based) during Prepare.
    int PageNumber() const { return pageNumber_; }
    // The page being laid out during Prepare (nullptr outside it). A band's
    // AfterPrint finds its own items at the end of it, already placed on the
    // page the band landed on, and may restyle them.
    TReportPage* PageInProgress() const { return pageInProgress_; }

    // Prepares and writes a PDF file (see Render.h); the pages are kept.
    void ExportToPdf(const std::string& fileName);
    // Prepares and prints on PrinterName, reporting progress.
    void Print(const TProgressEvent& progress = {});
    // Prepares and shows the installed preview as a modal step.
    void PreviewModal();

private:
    friend class TLayout;
    friend class TQRCustomBand;
    std::vector<std::unique_ptr<TQRCustomBand>> bands_;
    std::shared_ptr<TPageModel> prepared_;
    int pageNumber_ = 0;
    TReportPage* pageInProgress_ = nullptr;
};

// ---------------------------------------------------------------------------
// The printer object a preview works on: the prepared pages, their title, the
// report they came from (none for a loaded file) and the printer's name.
class TQRPrinter {
public:
    explicit TQRPrinter(TQuickRep* report = nullptr);
    TQuickRep* Report() const { return report_; }
    std::shared_ptr<TPageModel> Pages() const { return pages_; }
    void SetPages(std::shared_ptr<TPageModel> pages) { pages_ = std::move(pages); }
    int PageCount() const { return pages_ ? pages_->PageCount() : 0; }
    std::string Title() const { return pages_ ? pages_->Title : std::string(); }
    void SetTitle(const std::string& t);
    std::string PrinterName;
    // Prints: a report is prepared again; loaded pages print as they are.
    void Print(const TQuickRep::TProgressEvent& progress = {});
    void Save(const std::string& fileName) const;
    void Load(const std::string& fileName);

private:
    TQuickRep* report_;
    std::shared_ptr<TPageModel> pages_;
};

// Preview windows: the engine asks the installed interface for one.
class TQRPreviewInterface {
public:
    virtual ~TQRPreviewInterface() = default;
    virtual void Show(TQRPrinter& printer) = 0;
    virtual void ShowModal(TQRPrinter& printer) = 0;
};
// Installs the preview interface (nullptr: none); returns the previous one.
std::shared_ptr<TQRPreviewInterface> SetPreviewInterface(std::shared_ptr<TQRPreviewInterface> p);
std::shared_ptr<TQRPreviewInterface> PreviewInterface();

// The width in pixels (1/96 in) a one-line text takes in a font as printed:
// hooks that place a control beside another's printed text use it.
double TextWidth(const TFont& font, const std::string& text);
// The lines a text takes in a box of that width when it is broken as a
// word-wrapped or stretching text is (each line break of the text starts a
// line): hooks that make room for a text that wraps use it.
std::size_t WrappedLineCount(const TFont& font, const std::string& text, double width);

// Where the engine's warnings go (a blob that is not a picture...); the
// program points it at its logger. Default: Qt's warning output.
void SetWarningSink(std::function<void(const std::string&)> sink);
void Warn(const std::string& message);

}  // namespace report
