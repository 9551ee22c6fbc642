/*
 * Turns a report's bands and controls, with the rows of its data sets, into a page model, and
 * offers the result to the printer object and the preview. Prepare makes one TLayout and calls
 * Run, which sorts the bands by type, opens the first page and walks the master rows. Each band
 * goes through PrintBand: BuildBand and BuildControl make its items relative to the band's top,
 * then PrintBand picks the page and moves them to their place. The vertical position y_ and the
 * bound limit_ are shared by all these steps, and NewPage and FinishPage set them anew for the
 * headers and the footer.
 */
#include "report/QuickRep.h"

#include "db/DataSet.h"
#include "db/Field.h"

#include <algorithm>
#include <cmath>

#include <QByteArray>
#include <QImage>
#include <QtGlobal>

#include "report/Fonts.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"

namespace report {

// ---------------------------------------------------------------------------
// Warnings and the preview interface

namespace {
// Held in a function so that the sink exists from its first use, even when another unit sets it
// during start-up.
std::function<void(const std::string&)>& WarningSink() {
    static std::function<void(const std::string&)> sink;
    return sink;
}
std::shared_ptr<TQRPreviewInterface>& PreviewSlot() {
    static std::shared_ptr<TQRPreviewInterface> p;
    return p;
}
}  // namespace

void SetWarningSink(std::function<void(const std::string&)> sink) { WarningSink() = std::move(sink); }
void Warn(const std::string& message) {
    // Without a sink the message goes to Qt's log, passed as an argument so that a percent sign in
    // it is not read as a format.
    if (WarningSink())
        WarningSink()(message);
    else
        qWarning("%s", message.c_str());
}

// Hands back the former interface, so a caller can put it in for a while and restore the old one.
std::shared_ptr<TQRPreviewInterface> SetPreviewInterface(std::shared_ptr<TQRPreviewInterface> p) {
    auto old = std::move(PreviewSlot());
    PreviewSlot() = std::move(p);
    return old;
}
std::shared_ptr<TQRPreviewInterface> PreviewInterface() { return PreviewSlot(); }

double TextWidth(const TFont& font, const std::string& text) { return fonts::TextWidth(font, text); }

// ---------------------------------------------------------------------------
// Bands

TQRCustomBand::TQRCustomBand(TQuickRep& report, std::string name, TQRBandType type)
    : Name(std::move(name)), report_(report), type_(type) {}
TQRCustomBand::~TQRCustomBand() = default;

// The band takes ownership. The report's font is given at this moment: it replaces a font set on
// the control before, and a later change of the report's font does not reach the control.
void TQRCustomBand::Adopt(std::unique_ptr<TQRPrintable> c) {
    c->parent_ = this;
    c->Font = report_.Font;
    controls_.push_back(std::move(c));
}

TQRPrintable* TQRCustomBand::FindControl(const std::string& name) const {
    for (const auto& c : controls_)
        if (c->Name == name) return c.get();
    return nullptr;
}

// The report owns the child like any other band; child_ is a plain pointer that forms the print
// chain. Two calls on A, for B and then C, give A, B, C: C hangs on B, and PrintBand follows the
// chain.
TQRChildBand& TQRCustomBand::AddChild(std::string name) {
    auto band = std::make_unique<TQRChildBand>(report_, std::move(name), *this);
    TQRChildBand& ref = *band;
    // A new child goes after the last one of the chain.
    TQRCustomBand* last = this;
    while (last->child_) last = last->child_;
    last->child_ = &ref;
    report_.bands_.push_back(std::move(band));
    return ref;
}

// ---------------------------------------------------------------------------
// Report

TQuickRep::TQuickRep(std::string name) : Name(std::move(name)) {}
TQuickRep::~TQuickRep() = default;

TQRBand& TQuickRep::AddBand(std::string name, TQRBandType type) {
    auto band = std::make_unique<TQRBand>(*this, std::move(name), type);
    TQRBand& ref = *band;
    bands_.push_back(std::move(band));
    return ref;
}

TQRGroup& TQuickRep::AddGroup(std::string name) {
    auto band = std::make_unique<TQRGroup>(*this, std::move(name));
    TQRGroup& ref = *band;
    bands_.push_back(std::move(band));
    return ref;
}

TQRSubDetail& TQuickRep::AddSubDetail(std::string name) {
    auto band = std::make_unique<TQRSubDetail>(*this, std::move(name));
    TQRSubDetail& ref = *band;
    bands_.push_back(std::move(band));
    return ref;
}

TQRStringsBand& TQuickRep::AddStringsBand(std::string name) {
    auto band = std::make_unique<TQRStringsBand>(*this, std::move(name));
    TQRStringsBand& ref = *band;
    bands_.push_back(std::move(band));
    return ref;
}

// Compares names exactly and gives the first match in order of addition, or null.
TQRCustomBand* TQuickRep::FindBand(const std::string& name) const {
    for (const auto& b : bands_)
        if (b->Name == name) return b.get();
    return nullptr;
}

// With MM, 25.4 gives 96 px and a margin of 10 gives about 37.8 px.
double TQuickRep::UnitToPx(double v) const {
    switch (Units) {
        case TQRUnit::MM:
            return v * kPxPerMM;
        case TQRUnit::Inches:
            return v * 96.0;
        case TQRUnit::Pixels:
            return v;
    }
    return v;
}

// Sizes stay in portrait measures here, also for landscape; the swap happens in WidthPx and
// HeightPx. A custom page's Width and Length are taken as millimetres.
TPaper TQuickRep::Paper() const {
    TPaper p;
    switch (Page.PaperSize) {
        case TQRPaperSize::A4:
            p.WidthMM = 210;
            p.LengthMM = 297;
            break;
        case TQRPaperSize::Letter:
            p.WidthMM = 215.9;
            p.LengthMM = 279.4;
            break;
        case TQRPaperSize::Custom:
            p.WidthMM = Page.Width;
            p.LengthMM = Page.Length;
            break;
    }
    p.Landscape = Page.Orientation == TQROrientation::Landscape;
    return p;
}

// ---------------------------------------------------------------------------
// Layout

namespace {

// A missing or closed data set, an unknown field and a null value all print as an empty text,
// without an error. The mask counts for numbers and dates; other types ignore it and fall through
// to the field's display text, as does an empty mask.
std::string FieldText(db::TDataSet* ds, const std::string& fieldName, const std::string& mask) {
    if (!ds || !ds->Active() || fieldName.empty()) return {};
    db::TField* f = ds->FindField(fieldName);
    if (!f || f->IsNull()) return {};
    if (!mask.empty()) {
        switch (f->DataType()) {
            case db::ftSmallint:
            case db::ftInteger:
            case db::ftLargeint:
            case db::ftFloat:
            case db::ftBCD:
                return rtl::FormatFloat(mask, static_cast<long double>(f->AsFloat()));
            case db::ftDate:
            case db::ftTime:
            case db::ftDateTime:
                return rtl::FormatDateTime(mask, f->AsDateTime());
            default:
                break;
        }
    }
    return f->DisplayText();
}

// The raw value for pictures: no mask and no display text, which could alter the bytes.
std::string FieldBytes(db::TDataSet* ds, const std::string& fieldName) {
    if (!ds || !ds->Active() || fieldName.empty()) return {};
    db::TField* f = ds->FindField(fieldName);
    if (!f || f->IsNull()) return {};
    return f->AsString();
}

// Accepts CR, LF and CR LF as one break each. An empty text gives one empty line and a closing
// break adds one: "a\r\nb\n" becomes "a", "b" and "".
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out.push_back(cur);
            cur.clear();
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// Breaks one paragraph into lines no wider than width (a word wider than the
// line is cut by characters).
void WrapParagraph(const TFont& font, const std::string& para, double width, std::vector<std::string>& out) {
    // A paragraph that fits is kept as it is, blanks included. Once it has to be broken, its
    // leading blanks are lost, because an empty line takes the next word without a blank before
    // it.
    if (para.empty() || fonts::TextWidth(font, para) <= width) {
        out.push_back(para);
        return;
    }
    // A broken line does not keep the blanks it ended with.
    auto push = [&out](std::string l) {
        while (!l.empty() && l.back() == ' ') l.pop_back();
        out.push_back(std::move(l));
    };
    std::string line;
    std::size_t i = 0;
    while (i < para.size()) {
        std::size_t j = para.find(' ', i);
        if (j == std::string::npos) j = para.size();
        std::string word = para.substr(i, j - i);
        // Two blanks in a row yield an empty word between them, which adds its blank to the line;
        // so inner spacing survives where the line is not broken.
        std::string candidate = line.empty() ? word : line + " " + word;
        if (fonts::TextWidth(font, candidate) <= width) {
            line = std::move(candidate);
        } else {
            if (!line.empty()) push(line);
            line.clear();
            // Cut a word that does not fit a line on its own (at UTF-8 character bounds).
            while (!word.empty() && fonts::TextWidth(font, word) > width) {
                // Takes bytes off the end until the piece fits, but keeps at least one, so the
                // word gets shorter on every turn and the loop ends even for a width of zero.
                std::size_t cut = word.size();
                while (cut > 1 && fonts::TextWidth(font, word.substr(0, cut)) > width) {
                    --cut;
                    while (cut > 1 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) --cut;
                }
                push(word.substr(0, cut));
                word.erase(0, cut);
            }
            // The rest of a cut word opens the next line, and later words may join it.
            line = word;
        }
        i = j + 1;
    }
    if (!line.empty()) push(line);
}

// The longest part of a one-line text that fits the width, cut at UTF-8
// character bounds: its beginning, or its end when keepEnd (a right-aligned
// text keeps what stands at its right edge).
std::string FitToWidth(const TFont& font, const std::string& text, double width, bool keepEnd) {
    // The hundredth of a pixel absorbs rounding, so a text measured to be exactly as wide as its
    // box is not cut.
    if (text.empty() || fonts::TextWidth(font, text) <= width + 0.01) return text;
    auto isCont = [&](std::size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
    // Binary search on the number of bytes kept, then back to a character bound.
    std::size_t lo = 0, hi = text.size();
    while (lo < hi) {
        // Rounded up, since lo = mid would otherwise stay put when hi is lo + 1. A trial part may
        // end inside a character; the steps after the search mend that.
        const std::size_t mid = (lo + hi + 1) / 2;
        const std::string part = keepEnd ? text.substr(text.size() - mid) : text.substr(0, mid);
        if (fonts::TextWidth(font, part) <= width + 0.01)
            lo = mid;
        else
            hi = mid - 1;
    }
    if (keepEnd) {
        // Moves forward past continuation bytes, so the kept end starts on a whole character and
        // gets shorter, not wider.
        std::size_t from = text.size() - lo;
        while (from < text.size() && isCont(from)) ++from;
        return text.substr(from);
    }
    // In "ação" the ç takes bytes 1 and 2. If two bytes fit, byte 2 is a continuation, so the cut
    // goes back to 1 and "a" remains.
    std::size_t n = lo;
    while (n > 0 && n < text.size() && isCont(n)) --n;
    return text.substr(0, n);
}

// A number as a report prints one: digits with their separators, a sign,
// brackets, the currency's "R$", a percent sign and blanks.
bool IsNumber(const std::string& text) {
    // "R$ 1.234,50" and "(12%)" count as numbers; "-" has no digit and "12/05/2024" has a slash,
    // so neither does.
    static const std::string kOthers = ".,-+%() R$";
    bool digit = false;
    for (const char ch : text) {
        if (ch >= '0' && ch <= '9')
            digit = true;
        else if (kOthers.find(ch) == std::string::npos)
            return false;
    }
    return digit;
}

// The font a one-line number prints in so that it fits the width whole: the
// control's, smaller by half points while it does not fit (down to a point).
TFont FontToFit(TFont font, const std::string& text, double width) {
    while (font.Size > 1 && fonts::TextWidth(font, text) > width + 0.01) font.Size -= 0.5;
    return font;
}

bool IsPicture(const std::string& bytes) {
    QImage img;
    // The bytes are lent to Qt without a copy, for this call alone. The picture is really decoded,
    // so a damaged one fails as well.
    return img.loadFromData(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

void FrameLines(std::vector<TDrawItem>& out, const std::string& band, const std::string& control, const TQRFrame& fr,
                double x, double y, double w, double h) {
    // The last two values are the line's extent, not its end point: a top edge has a height of 0
    // and a side edge a width of 0.
    auto line = [&](double x1, double y1, double dx, double dy) {
        TDrawItem it;
        it.Kind = TDrawKind::Line;
        it.Band = band;
        it.Control = control;
        it.X = x1;
        it.Y = y1;
        it.W = dx;
        it.H = dy;
        it.PenColor = fr.Color;
        it.PenWidth = fr.Width;
        out.push_back(std::move(it));
    };
    if (fr.DrawTop) line(x, y, w, 0);
    if (fr.DrawBottom) line(x, y + h, w, 0);
    if (fr.DrawLeft) line(x, y, 0, h);
    if (fr.DrawRight) line(x + w, y, 0, h);
}

}  // namespace

// Uses the same splitting and wrapping as the layout, so the count agrees with the lines a wrapped
// text prints. An empty text counts as one line.
std::size_t WrappedLineCount(const TFont& font, const std::string& text, double width) {
    std::vector<std::string> lines;
    for (const auto& para : SplitLines(text)) WrapParagraph(font, para, width, lines);
    return lines.size();
}

// The state of a single run; Prepare makes a new object each time, so counters and band lists
// start empty.
class TLayout {
public:
    explicit TLayout(TQuickRep& r) : r_(r) {}

    std::shared_ptr<TPageModel> Run();

private:
    TQuickRep& r_;
    std::shared_ptr<TPageModel> m_;
    TReportPage* page_ = nullptr;
    // Pixels: page size, margins and the width between the side margins, set once in Run.
    double pageW_ = 0, pageH_ = 0, left_ = 0, top_ = 0, bottom_ = 0, width_ = 0;
    // y_ is where the next band starts, limit_ the lowest point the body may reach, and bodyTop_
    // the value of y_ once the page's opening bands are printed.
    double y_ = 0, limit_ = 0, bodyTop_ = 0;
    int detailNo_ = 0;
    // Stays false while the first group headers print; NewPage must not repeat them before the
    // rows begin.
    bool reprintGroups_ = false;
    std::size_t reprintFrom_ = 0;  // groups from this level up are not reprinted
    TQRCustomBand* pageHeader_ = nullptr;
    TQRCustomBand* title_ = nullptr;
    TQRCustomBand* columnHeader_ = nullptr;
    TQRCustomBand* detail_ = nullptr;
    TQRCustomBand* summary_ = nullptr;
    TQRCustomBand* pageFooter_ = nullptr;
    std::vector<TQRGroup*> groups_;
    std::vector<TQRSubDetail*> subDetails_;
    std::vector<TQRStringsBand*> stringsBands_;
    // The header of the sub-detail whose rows are printing, when it is
    // reprinted on new pages.
    TQRBand* subDetailHeader_ = nullptr;

    void NewPage();
    void FinishPage(bool last);
    double FooterReserve() const;
    // The room at the top of the page footer that prints nothing: its first
    // enabled bands without an enabled control, a frame or a fill other than
    // white.
    double BlankFooterRoom() const;
    // The summary and its children are printing: they may take that room.
    bool closing_ = false;
    bool PrintBand(TQRCustomBand& b, bool pageBand = false);
    double BuildBand(TQRCustomBand& b, std::vector<TDrawItem>& out);
    // A text control as its kind, found once per control.
    struct TTextKind {
        TQRLabel* label = nullptr;
        TQRDBText* dbText = nullptr;
        TQRMemo* memo = nullptr;
        TQRSysData* sysData = nullptr;
        TQRExpr* expr = nullptr;
    };
    // Adds the control's items and returns the height it needs from the band's
    // top; grows tells whether it stretches the band.
    double BuildControl(TQRCustomBand& b, TQRPrintable& c, std::vector<TDrawItem>& out, bool& grows);
    std::string ControlText(TQRCustomBand& b, const TTextKind& k);
    void PrintMasterRow();
    std::string GroupKey(const TQRGroup& g) const;
};

// Adds the heights the footer bands were designed with, children included. A disabled band takes
// no room, but its chain is still followed.
double TLayout::FooterReserve() const {
    double h = 0;
    for (TQRCustomBand* b = pageFooter_; b; b = b->ChildBand())
        if (b->Enabled) h += b->Height;
    return h;
}

namespace {

bool BlankBand(const TQRCustomBand& b) {
    // A white fill leaves no mark on the page, so it counts as blank.
    if (b.Frame.Any() || (b.Color != clNone && b.Color != clWhite)) return false;
    for (const auto& c : b.Controls())
        if (c->Enabled) return false;
    return true;
}

}  // namespace

double TLayout::BlankFooterRoom() const {
    double h = 0;
    for (TQRCustomBand* b = pageFooter_; b; b = b->ChildBand()) {
        if (!b->Enabled) continue;
        // The room has to join the body without a gap, so the count ends at the first band that
        // prints: blank 20, text 30, blank 10 gives 20.
        if (!BlankBand(*b)) break;
        h += b->Height;
    }
    return h;
}

void TLayout::NewPage() {
    if (page_) FinishPage(false);
    // A page holds about as many items as the one before it.
    const std::size_t before = page_ ? page_->Items.size() : 0;
    m_->Pages.emplace_back();
    page_ = &m_->Pages.back();
    page_->Items.reserve(before);
    // Follows page_ at every page change, for the same reason.
    r_.pageInProgress_ = page_;
    r_.pageNumber_ = m_->PageCount();
    y_ = top_;
    // Set before any band of the page prints, as bands aligned to the bottom are placed against
    // it.
    limit_ = pageH_ - bottom_ - FooterReserve();
    if (r_.OnStartPage) r_.OnStartPage(r_, r_.pageNumber_);
    // Page bands print with pageBand true, so they cannot open a page themselves; otherwise a
    // header too tall for the page would bring NewPage back here without end.
    if (pageHeader_ && (r_.pageNumber_ > 1 || r_.FirstPageHeader)) PrintBand(*pageHeader_, true);
    if (title_ && r_.pageNumber_ == 1) PrintBand(*title_, true);
    if (columnHeader_) PrintBand(*columnHeader_, true);
    if (reprintGroups_)
        for (std::size_t i = 0; i < groups_.size() && i < reprintFrom_; ++i)
            if (groups_[i]->ReprintOnNewPage) PrintBand(*groups_[i], true);
    // Set by PrintMasterRow while the rows of a sub-detail print, and null at other times.
    if (subDetailHeader_) PrintBand(*subDetailHeader_, true);
    bodyTop_ = y_;
}

void TLayout::FinishPage(bool last) {
    // The room for the footer was kept free all the same when the last page goes without it.
    if (!pageFooter_ || (last && !r_.LastPageFooter)) return;
    const double body = y_;
    // The footer starts at a fixed height, wherever the body ended. y_ is not put back: NewPage
    // sets it again, or the layout is over.
    y_ = pageH_ - bottom_ - FooterReserve();
    const double keep = limit_;
    // Widened down to the bottom margin, so that a footer band aligned to the bottom is measured
    // from there.
    limit_ = pageH_ - bottom_;
    // The closing bands took the room of the footer's blank bands: those
    // print nothing (their white would cover them); the rest prints in place.
    TQRCustomBand* first = pageFooter_;
    // With a bottom at 1000 and footer bands of 20 (blank) and 30 (text), the footer starts at
    // 950. If the summary ended at 965, the blank band is passed over and the text band prints at
    // 970, its usual place.
    if (body > y_ + 0.01)
        for (; first && (!first->Enabled || BlankBand(*first)); first = first->ChildBand())
            if (first->Enabled) y_ += first->Height;
    if (first) PrintBand(*first, true);
    limit_ = keep;
}

std::string TLayout::ControlText(TQRCustomBand& b, const TTextKind& k) {
    if (auto* l = k.label) return l->Caption;
    if (auto* d = k.dbText) return FieldText(d->DataSet, d->DataField, d->Mask);
    if (auto* e = k.expr) {
        // On a strings band an expression prints the line being printed; elsewhere its Expression
        // appears literally and is not evaluated.
        if (auto* s = dynamic_cast<TQRStringsBand*>(&b)) return s->Item();
        return e->Expression;
    }
    if (auto* s = k.sysData) {
        std::string v;
        switch (s->Data) {
            case TQRSysDataType::Date:
                v = rtl::FormatDateTime("dd/mm/yyyy", rtl::Now());
                break;
            case TQRSysDataType::Time:
                v = rtl::FormatDateTime("hh:nn:ss", rtl::Now());
                break;
            case TQRSysDataType::DateTime:
                v = rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", rtl::Now());
                break;
            case TQRSysDataType::PageNumber:
                v = std::to_string(r_.pageNumber_);
                break;
            case TQRSysDataType::ReportTitle:
                v = r_.ReportTitle;
                break;
            case TQRSysDataType::DetailNo:
                // The count of master rows so far in the whole report; it does not start again
                // with a group or a page.
                v = std::to_string(detailNo_);
                break;
        }
        // Text is a prefix, such as "Página " before the number.
        return s->Text + v;
    }
    if (auto* mm = k.memo) {
        // A memo tied to a field ignores its own Lines. An empty field then prints as nothing and
        // does not fall back on them.
        if (mm->DataSet && !mm->DataField.empty()) return FieldText(mm->DataSet, mm->DataField, {});
        std::string t;
        for (std::size_t i = 0; i < mm->Lines.size(); ++i) t += (i ? "\n" : "") + mm->Lines[i];
        return t;
    }
    return {};
}

// Adds the control's items (positions relative to the band's top left) and
// returns the height the control needs from the band's top.
double TLayout::BuildControl(TQRCustomBand& b, TQRPrintable& c, std::vector<TDrawItem>& out, bool& grows) {
    // Positions across are final already, while Y stays relative to the band until PrintBand adds
    // its top.
    grows = false;
    const double x = left_ + c.Left;
    // The kind of the control, the common text kinds first.
    TTextKind kind;
    kind.label = dynamic_cast<TQRLabel*>(&c);
    if (!kind.label) kind.dbText = dynamic_cast<TQRDBText*>(&c);
    auto base = [&](TDrawKind k) {
        TDrawItem it;
        it.Kind = k;
        it.Band = b.Name;
        it.Control = c.Name;
        return it;
    };
    // Shapes and pictures.
    const bool isText = kind.label || kind.dbText;
    if (auto* s = isText ? nullptr : dynamic_cast<TQRShape*>(&c)) {
        TDrawItem it = base(TDrawKind::Rect);
        it.X = x;
        it.Y = c.Top;
        it.W = c.Width;
        it.H = c.Height;
        it.PenColor = s->PenColor;
        it.PenWidth = s->PenWidth;
        it.BrushColor = s->BrushColor;
        switch (s->Shape) {
            case TQRShapeType::Rectangle:
                break;
            case TQRShapeType::Circle:
                it.Kind = TDrawKind::Ellipse;
                break;
            case TQRShapeType::HorLine:
                it.Kind = TDrawKind::Line;
                // A horizontal line runs through the middle of the shape's box, and a vertical one
                // likewise: Top 10 with Height 6 prints at 13.
                it.Y = c.Top + c.Height / 2;
                it.H = 0;
                break;
            case TQRShapeType::VertLine:
                it.Kind = TDrawKind::Line;
                it.X = x + c.Width / 2;
                it.W = 0;
                break;
        }
        out.push_back(std::move(it));
        return c.Top + c.Height;
    }
    if (!isText && (dynamic_cast<TQRImage*>(&c) || dynamic_cast<TQRDBImage*>(&c))) {
        TDrawItem it = base(TDrawKind::Image);
        it.X = x;
        it.Y = c.Top;
        it.W = c.Width;
        it.H = c.Height;
        if (auto* im = dynamic_cast<TQRImage*>(&c)) {
            it.Picture = im->Picture;
            it.Stretch = im->Stretch;
        } else {
            auto* di = static_cast<TQRDBImage*>(&c);
            it.Picture = FieldBytes(di->DataSet, di->DataField);
            it.Stretch = di->Stretch;
            // An empty field prints nothing and gives no warning. Other bytes that Qt cannot read
            // are reported once per printed row and emptied, while the item itself stays in the
            // model.
            if (!it.Picture.empty() && !IsPicture(it.Picture)) {
                Warn("Relatório " + r_.Name + ": o campo " + di->DataField + " de " + c.Name +
                     " não contém uma imagem; impressa vazia");
                it.Picture.clear();
            }
        }
        out.push_back(std::move(it));
        return c.Top + c.Height;
    }

    // Texts.
    if (!isText) {
        kind.memo = dynamic_cast<TQRMemo*>(&c);
        if (!kind.memo) kind.sysData = dynamic_cast<TQRSysData*>(&c);
        if (!kind.memo && !kind.sysData) kind.expr = dynamic_cast<TQRExpr*>(&c);
    }
    std::string text = ControlText(b, kind);
    // Runs before any measuring, so a text changed by the handler is wrapped, fitted and sized
    // like the original.
    if (c.OnPrint) c.OnPrint(c, text);

    bool wrap = false, stretch = false, autoSize = false;
    if (auto* l = kind.label) {
        wrap = l->WordWrap;
        autoSize = l->AutoSize && !wrap;
    } else if (auto* d = kind.dbText) {
        // Auto-sizing gives way to wrapping: a text that may break into lines keeps the width of
        // its box.
        wrap = d->WordWrap || d->AutoStretch;
        stretch = d->AutoStretch;
        autoSize = d->AutoSize && !wrap;
        // A field text or memo with AutoStretch can make the band taller; the height returned for
        // other controls is passed over by BuildBand.
        grows = d->AutoStretch;
    } else if (auto* mm = kind.memo) {
        wrap = mm->WordWrap;
        stretch = mm->AutoStretch;
        grows = mm->AutoStretch;
    } else if (auto* sd = kind.sysData)
        autoSize = sd->AutoSize;
    else if (auto* e = kind.expr)
        autoSize = e->AutoSize;
    // A text that grows with its lines breaks every line too wide for its box.
    if (stretch) wrap = true;
    // A memo is handled line by line even without wrapping, so its line breaks are kept, while
    // other unwrapped texts become a single line.
    const bool multi = wrap || kind.memo != nullptr;

    std::vector<std::string> lines;
    // The whole text of a line cut to its box, by line (empty: the line is whole).
    std::vector<std::string> wholes;
    if (multi) {
        for (const auto& para : SplitLines(text)) {
            if (wrap) {
                WrapParagraph(c.Font, para, c.Width, lines);
            } else {
                lines.push_back(FitToWidth(c.Font, para, c.Width, c.Alignment == TAlignment::Right));
                // Keeps wholes level with lines; an entry stays empty where nothing was cut. When
                // wrapping, wholes remains empty.
                wholes.resize(lines.size());
                if (lines.back() != para) wholes.back() = para;
            }
        }
    } else {
        // One line: line breaks print as blanks.
        std::string one = text;
        std::replace(one.begin(), one.end(), '\r', ' ');
        std::replace(one.begin(), one.end(), '\n', ' ');
        lines.push_back(std::move(one));
    }
    const double lineH = fonts::LineHeight(c.Font);
    // A stretching text shows all its lines; only a box of fixed height limits them.
    std::size_t shown = lines.size();
    if (multi && !stretch) {
        // Lines that do not fit the box are left out (a text is never cut through).
        shown = std::min(shown, static_cast<std::size_t>(std::max(0.0, std::floor((c.Height + 0.01) / lineH))));
        if (shown == 0 && !lines.empty() && c.Height > 0) shown = 1;
    }
    const double h = stretch ? std::max(c.Height, lineH * static_cast<double>(shown)) : c.Height;

    // The control's box; an auto-sized text widens it as its alignment says,
    // up to the band's edges. A one-line text that does not fit its box is cut
    // there, so it never prints over its neighbours or past the band.
    double boxX = x, boxW = c.Width;
    // The text is aligned across the whole band; the fill and the frame below keep to the
    // control's own box.
    if (c.AlignToBand) {
        boxX = left_;
        boxW = width_;
    } else if (autoSize && !lines.empty()) {
        const double tw = fonts::TextWidth(c.Font, lines[0]);
        if (tw > boxW) {
            double grow = tw - boxW;
            const double roomLeft = std::max(0.0, x - left_);
            const double roomRight = std::max(0.0, left_ + width_ - (x + boxW));
            if (c.Alignment == TAlignment::Right) {
                grow = std::min(grow, roomLeft);
                boxX -= grow;
            } else if (c.Alignment == TAlignment::Center) {
                // A centred box must grow equally on both sides, so the smaller room decides. With
                // a text of 120 in a box of 80, and 10 free on the left and 50 on the right, it
                // grows by 20: 10 on each side, to a width of 100.
                grow = std::min(grow, 2 * std::min(roomLeft, roomRight));
                boxX -= grow / 2;
            } else {
                // A left-aligned box grows to the right and keeps its left edge; the part of the
                // text still too wide is cut further down.
                grow = std::min(grow, roomRight);
            }
            boxW += grow;
        }
    }
    // A number never loses a digit: one too wide for its box prints smaller.
    TFont font = c.Font;
    // Comes after the widening, so a text is shrunk or cut against the room it finally has.
    if (!multi && !lines.empty()) {
        if (IsNumber(lines[0]) && fonts::TextWidth(font, lines[0]) > boxW + 0.01)
            font = FontToFit(font, lines[0], boxW);
        std::string cut = FitToWidth(font, lines[0], boxW, c.Alignment == TAlignment::Right);
        // The full text goes to wholes before the cut one takes its place in lines, so the exports
        // can still write it.
        if (cut != lines[0]) wholes.assign(1, std::move(lines[0]));
        lines[0] = std::move(cut);
    }
    if (c.Color != clNone) {
        TDrawItem bg = base(TDrawKind::Rect);
        bg.X = x;
        bg.Y = c.Top;
        bg.W = c.Width;
        bg.H = h;
        bg.PenWidth = 0;
        bg.BrushColor = c.Color;
        // Added ahead of the texts because items are drawn in order; after them it would cover
        // them.
        out.push_back(std::move(bg));
    }
    for (std::size_t i = 0; i < shown; ++i) {
        // An empty line of a memo makes no item but still takes its height, as Y is worked out
        // from the line number. An empty one-line text does make an item.
        if (lines[i].empty() && multi) continue;
        TDrawItem it = base(TDrawKind::Text);
        it.X = boxX;
        it.Y = c.Top + lineH * static_cast<double>(i);
        it.W = boxW;
        it.H = lineH;
        it.Text = lines[i];
        if (i < wholes.size()) it.Whole = wholes[i];
        it.Font = font;
        it.Alignment = c.Alignment;
        out.push_back(std::move(it));
    }
    // Uses the stretched height, so the frame encloses all the lines.
    if (c.Frame.Any()) FrameLines(out, b.Name, c.Name, c.Frame, x, c.Top, c.Width, h);
    return c.Top + h;
}

double TLayout::BuildBand(TQRCustomBand& b, std::vector<TDrawItem>& out) {
    // The band's fill goes before its controls; its height is known after them.
    const std::size_t fillAt = out.size();
    if (b.Color != clNone) {
        TDrawItem fill;
        fill.Kind = TDrawKind::Rect;
        fill.Band = b.Name;
        fill.X = left_;
        fill.W = width_;
        fill.PenWidth = 0;
        fill.BrushColor = b.Color;
        out.push_back(std::move(fill));
    }
    double h = b.Height;
    for (const auto& c : b.Controls()) {
        if (!c->Enabled) continue;
        // Only growing texts stretch the band.
        bool grows = false;
        // Controls are built in the order they were added, which is also the order in which they
        // cover one another.
        const double need = BuildControl(b, *c, out, grows);
        // The band ends with its tallest growing text. A fixed control that reaches below the
        // band's height does not make it taller.
        if (grows) h = std::max(h, need);
    }
    if (b.Color != clNone) out[fillAt].H = h;
    if (b.Frame.Any()) FrameLines(out, b.Name, {}, b.Frame, left_, 0, width_, h);
    return h;
}

// Prints one band and then its chain of children. The result is false when the band is disabled or
// its BeforePrint refuses; in both cases the children do not print either. A disabled band raises
// no event, and a refused one still gets AfterPrint with false.
bool TLayout::PrintBand(TQRCustomBand& b, bool pageBand) {
    if (!b.Enabled) return false;
    bool print = true;
    // Must come before BuildBand, since the handler may change captions, heights or the visibility
    // of controls.
    if (b.BeforePrint) b.BeforePrint(b, print);
    if (!print) {
        if (b.AfterPrint) b.AfterPrint(b, false);
        return false;
    }
    std::vector<TDrawItem> items;
    items.reserve(b.Controls().size() + 1);
    const double h = BuildBand(b, items);
    // A band that does not fit moves to a new page (unless the page holds
    // nothing of the body yet: then it prints here, cut at the page's end).
    // The closing bands may also take the room of the footer's blank bands.
    const double limite = closing_ ? limit_ + BlankFooterRoom() : limit_;
    // The test against bodyTop_ lets a band taller than the body print on a fresh page; without it
    // every new page would again be too short and the layout would not end.
    if (!pageBand && y_ + h > limite + 0.01 && y_ > bodyTop_ + 0.01) NewPage();
    double at = y_;
    // Moves the band down to the limit, but not up. The next band starts below it, so on this page
    // little or nothing follows.
    if (b.AlignToBottom && limit_ - h > y_) at = limit_ - h;
    for (auto& it : items) {
        it.Y += at;
        page_->Items.push_back(std::move(it));
    }
    y_ = at + h;
    if (b.AfterPrint) b.AfterPrint(b, true);
    // A child is placed on its own and may go to the next page while its parent stays on this one.
    if (TQRChildBand* child = b.ChildBand()) PrintBand(*child, pageBand);
    return true;
}

// The expression is taken as the name of a field of the report's data set. An empty one gives the
// same key for every row, so such a group changes only at the end of the data.
std::string TLayout::GroupKey(const TQRGroup& g) const {
    if (g.Expression.empty()) return {};
    return FieldText(r_.DataSet, g.Expression, {});
}

// Prints what belongs to one row of the report's data set, or the single pass of a report without
// one: the detail band, then the sub-details, then the strings bands.
void TLayout::PrintMasterRow() {
    ++detailNo_;
    if (detail_) PrintBand(*detail_);
    for (TQRSubDetail* sd : subDetails_) {
        if (!sd->Enabled) continue;
        // Called before the rows are read, so the handler can filter or reopen the sub-detail's
        // data set for this master row.
        if (sd->OnMasterRecord) sd->OnMasterRecord(*sd);
        db::TDataSet* ds = sd->DataSet;
        bool has = ds && ds->Active();
        if (has) {
            ds->First();
            has = !ds->Eof();
        }
        if (!has && !sd->PrintIfEmpty) continue;
        if (sd->HeaderBand) PrintBand(*sd->HeaderBand);
        if (has) {
            // Set after the header has printed: if the header itself moved to a new page, NewPage
            // would otherwise print it there a second time.
            if (sd->ReprintHeaderOnNewPage) subDetailHeader_ = sd->HeaderBand;
            while (!ds->Eof()) {
                PrintBand(*sd);
                ds->Next();
            }
            // Cleared before the footer, so a footer that moves to a new page does not bring the
            // header along.
            subDetailHeader_ = nullptr;
        }
        if (sd->FooterBand) PrintBand(*sd->FooterBand);
    }
    for (TQRStringsBand* sb : stringsBands_) {
        for (const auto& line : sb->Items) {
            // Item hands this line to the band's expressions in ControlText. The loop walks the
            // band's Items directly, so handlers called while printing must not add or remove any.
            sb->current_ = line;
            PrintBand(*sb);
        }
        sb->current_.clear();
    }
}

std::shared_ptr<TPageModel> TLayout::Run() {
    m_ = std::make_shared<TPageModel>();
    m_->Paper = r_.Paper();
    r_.pageNumber_ = 0;

    // For the types that occur once, the first band added counts and later ones are ignored.
    // Groups, sub-details and strings bands are collected in order of addition; for groups, that
    // runs from the outermost to the innermost.
    for (const auto& band : r_.Bands()) {
        TQRCustomBand* b = band.get();
        switch (b->BandType()) {
            case TQRBandType::PageHeader:
                if (!pageHeader_) pageHeader_ = b;
                break;
            case TQRBandType::Title:
                if (!title_) title_ = b;
                break;
            case TQRBandType::ColumnHeader:
                if (!columnHeader_) columnHeader_ = b;
                break;
            case TQRBandType::Detail:
                if (!detail_) detail_ = b;
                break;
            case TQRBandType::Summary:
                if (!summary_) summary_ = b;
                break;
            case TQRBandType::PageFooter:
                if (!pageFooter_) pageFooter_ = b;
                break;
            case TQRBandType::GroupHeader:
                // A band of this type that is not a TQRGroup has no key to follow and is left out.
                if (auto* g = dynamic_cast<TQRGroup*>(b)) groups_.push_back(g);
                break;
            case TQRBandType::SubDetail:
                subDetails_.push_back(static_cast<TQRSubDetail*>(b));
                break;
            case TQRBandType::StringsBand:
                stringsBands_.push_back(static_cast<TQRStringsBand*>(b));
                break;
            default:
                break;
        }
    }

    bool print = true;
    if (r_.BeforePrint) r_.BeforePrint(r_, print);
    // The report's BeforePrint may still name it.
    m_->Title = r_.ReportTitle;
    // A refused report gives a model with paper and title but no pages, and AfterPrint is not
    // called; the same holds below for empty data without PrintIfEmpty.
    if (!print) return m_;

    pageW_ = m_->Paper.WidthPx();
    pageH_ = m_->Paper.HeightPx();
    left_ = r_.UnitToPx(r_.Page.LeftMargin);
    top_ = r_.UnitToPx(r_.Page.TopMargin);
    bottom_ = r_.UnitToPx(r_.Page.BottomMargin);
    width_ = std::max(0.0, pageW_ - left_ - r_.UnitToPx(r_.Page.RightMargin));

    db::TDataSet* ds = r_.DataSet;
    bool empty = false;
    if (ds) {
        if (ds->Active()) {
            ds->First();
            empty = ds->Eof();
        } else {
            // A closed data set is treated like one without rows.
            empty = true;
        }
    }
    if (empty && !r_.PrintIfEmpty) return m_;

    NewPage();
    // Without a data set the body prints once. With an empty one and PrintIfEmpty, the page gets
    // its opening bands, the summary and the footer, but no group or detail.
    if (!ds) {
        PrintMasterRow();
    } else if (!empty) {
        std::vector<std::string> keys(groups_.size());
        reprintFrom_ = 0;
        for (std::size_t i = 0; i < groups_.size(); ++i) {
            keys[i] = GroupKey(*groups_[i]);
            PrintBand(*groups_[i]);
            reprintFrom_ = i + 1;
        }
        reprintGroups_ = true;
        while (!ds->Eof()) {
            PrintMasterRow();
            ds->Next();
            // The outermost group whose key changed (or all of them at the end).
            std::size_t changed = groups_.size();
            const bool eof = ds->Eof();
            for (std::size_t i = 0; i < groups_.size(); ++i)
                if (eof || GroupKey(*groups_[i]) != keys[i]) {
                    // A change in an outer group ends the inner ones too, even when their own keys
                    // stay the same: with state and city, a new state closes both.
                    changed = i;
                    break;
                }
            if (changed == groups_.size()) continue;
            // Footers print on the last row of their group.
            if (!eof) ds->Prior();
            // Footers run from the innermost group outwards. While the footer of group i prints, a
            // new page repeats just the headers of the groups outside it.
            for (std::size_t i = groups_.size(); i-- > changed;) {
                reprintFrom_ = i;
                if (groups_[i]->FooterBand) PrintBand(*groups_[i]->FooterBand);
            }
            if (eof) break;
            // Undoes the step back above, so the headers below read the first row of the new
            // group.
            ds->Next();
            for (std::size_t i = changed; i < groups_.size(); ++i) {
                keys[i] = GroupKey(*groups_[i]);
                // Leaves the header about to print out of the reprint, so a page break it causes
                // does not print it twice; the line after it lets it in.
                reprintFrom_ = i;
                PrintBand(*groups_[i]);
                reprintFrom_ = i + 1;
            }
        }
        reprintGroups_ = false;
    }
    // Stays set during the summary and its children, so PrintBand lets them use the footer's blank
    // room.
    closing_ = true;
    if (summary_) PrintBand(*summary_);
    closing_ = false;
    FinishPage(true);
    if (r_.AfterPrint) r_.AfterPrint(r_);
    return m_;
}

std::shared_ptr<TPageModel> TQuickRep::Prepare() {
    // Dropped first, so a layout that raises an error does not leave the pages of an earlier run
    // behind.
    prepared_.reset();
    TLayout layout(*this);
    struct ClearPageInProgress {
        TReportPage*& p;
        // Runs on an error as well: the page belongs to the model being built, and the report must
        // not keep a pointer to it after the layout.
        ~ClearPageInProgress() { p = nullptr; }
    } clear{pageInProgress_};
    prepared_ = layout.Run();
    return prepared_;
}

// ---------------------------------------------------------------------------
// Printer object

TQRPrinter::TQRPrinter(TQuickRep* report) : report_(report) {
    // Takes the pages that are prepared at this moment; the report may be null, and the pages then
    // come from Load.
    if (report_) {
        PrinterName = report_->PrinterName;
        pages_ = report_->PreparedPages();
    }
}

void TQRPrinter::SetTitle(const std::string& t) {
    // A title set before there are pages makes an empty model to hold it.
    if (!pages_) pages_ = std::make_shared<TPageModel>();
    pages_->Title = t;
}

void TQRPrinter::Save(const std::string& fileName) const {
    if (!pages_) throw EReportError("Não há páginas preparadas");
    pages_->SaveToFile(fileName);
}

void TQRPrinter::Load(const std::string& fileName) {
    // Read completely before anything is replaced, so a file that fails to load leaves the present
    // pages and report as they were.
    auto pages = std::make_shared<TPageModel>(TPageModel::LoadFromFile(fileName));
    pages_ = std::move(pages);
    report_ = nullptr;  // the loaded pages print as they are
}

void TQuickRep::PreviewModal() {
    Prepare();
    // Made after Prepare, as the constructor picks up the prepared pages.
    TQRPrinter printer(this);
    if (auto p = PreviewInterface()) p->ShowModal(printer);
    // Called also when no preview interface is set and nothing was shown.
    if (AfterPreview) AfterPreview(*this);
}

}  // namespace report
