/*
 * Turns a page model into PDF, either saved to a file or submitted as one CUPS job. Both routes
 * check the fonts before drawing, open a QPdfWriter at 1200 dpi and scale the painter so that item
 * coordinates stay in units of 1/96 inch. DrawPage then paints one page at a time, and the preview
 * window uses the same function on screen. Printing renders the whole document in memory before
 * the queue is contacted with a job. The report and printer methods at the end prepare the pages
 * first and then hand them to these functions.
 */
#include "report/Render.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProgressDialog>
#include <QSaveFile>
#include <QString>

#include <cups/cups.h>

#include "devices/PrinterState.h"
#include "devices/Printers.h"
#include "report/Fonts.h"
#include "report/Painter.h"
#include "report/QuickRep.h"

namespace report {

namespace {

// fromRgba keeps the alpha bits of the value; the QColor constructor taking a QRgb would ignore
// them.
QColor Qc(TColor c) { return QColor::fromRgba(c); }

// Gives the horizontal part only; DrawPage adds the vertical one. The return after the switch
// covers a value outside the enumeration.
Qt::Alignment QtAlign(TAlignment a) {
    switch (a) {
        case TAlignment::Left:
            return Qt::AlignLeft;
        case TAlignment::Right:
            return Qt::AlignRight;
        case TAlignment::Center:
            return Qt::AlignHCenter;
    }
    return Qt::AlignLeft;
}

// Sizes within 0.05 mm of A4 or Letter take the named size, so 210.04 x 297 is A4 while 210.1 x
// 297 is a custom size. ExactMatch keeps Qt from replacing a custom size with a standard one close
// to it. Width and length are compared in upright order, since LayoutOf applies the orientation
// separately.
QPageSize PageSizeOf(const TPaper& p) {
    auto near = [](double a, double b) { return std::fabs(a - b) < 0.05; };
    if (near(p.WidthMM, 210) && near(p.LengthMM, 297)) return QPageSize(QPageSize::A4);
    if (near(p.WidthMM, 215.9) && near(p.LengthMM, 279.4)) return QPageSize(QPageSize::Letter);
    return QPageSize(QSizeF(p.WidthMM, p.LengthMM), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// The margins are zero so that the painter's origin is the corner of the sheet, from which the
// item positions count.
QPageLayout LayoutOf(const TPaper& p) {
    return QPageLayout(PageSizeOf(p), p.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

// A PDF document without pages (QPdfWriter writes nothing without a page).
QByteArray EmptyPdf() {
    QByteArray out = "%PDF-1.4\n";
    // Byte position of each object; object number n sits at index n - 1.
    std::vector<int> offsets;
    // The offset is taken before the body is appended, because the cross-reference table must
    // point at the first byte of "n 0 obj". Numbers follow the order of the calls.
    auto obj = [&](const QByteArray& body) {
        offsets.push_back(static_cast<int>(out.size()));
        out += QByteArray::number(static_cast<int>(offsets.size())) + " 0 obj\n" + body + "\nendobj\n";
    };
    // Must stay the first call and the page tree the second: "2 0 R" here and "/Root 1 0 R" in the
    // trailer refer to them by number.
    obj("<< /Type /Catalog /Pages 2 0 R /PageLayout /OneColumn >>");
    obj("<< /Type /Pages /Kids [] /Count 0 >>");
    const int xref = static_cast<int>(out.size());
    // The count is one more than the objects because entry 0, the head of the free list, belongs
    // to the table: two objects give "0 3".
    out += "xref\n0 " + QByteArray::number(static_cast<int>(offsets.size()) + 1) + "\n0000000000 65535 f \n";
    // The format wants exactly 20 bytes per entry, which is why a space precedes the line feed.
    // The header takes 9 bytes, so the first object's entry reads "0000000009 00000 n ".
    for (int o : offsets) out += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(static_cast<int>(offsets.size()) + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// Checks every font of the model before a device is opened (a missing font fails loudly).
void CheckFonts(const TPageModel& model) {
    // Points into the model, which stays unchanged during the loop. Only consecutive repeats are
    // skipped: the names A, A, B, A lead to three lookups.
    const std::string* checked = nullptr;  // the name checked last
    for (const auto& p : model.Pages)
        for (const auto& it : p.Items)
            if (it.Kind == TDrawKind::Text && !(checked && *checked == it.Font.Name)) {
                fonts::PrintFamily(it.Font.Name);
                checked = &it.Font.Name;
            }
}

}  // namespace

// Expects a painter already scaled to model units; deviceDpi goes only into the construction of
// the fonts. Font and pen tracking starts afresh on each call, so nothing is assumed about what
// the caller or the previous page left set. Items are painted in list order, later ones over
// earlier ones.
void DrawPage(QPainter& painter, const TReportPage& page, double deviceDpi) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The painter's font and pen change only when an item needs others: the
    // items of a page mostly share a few of each.
    std::vector<std::pair<TFont, QFont>> qtFonts;
    // Points at the item's font and not into qtFonts, whose elements move when the vector grows.
    const TFont* currentFont = nullptr;
    // Unknown matches no request, so the first item that needs a pen sets it.
    enum class TPenKind { Unknown, Text, Line, None } penKind = TPenKind::Unknown;
    TColor penColor = clNone;
    double penWidth = 0;
    auto usePen = [&](TPenKind kind, TColor color, double width) {
        // Two requests for no pen are equal whatever their colour and width, which have no meaning
        // there.
        if (kind == penKind && (kind == TPenKind::None || (color == penColor && width == penWidth))) return;
        if (kind == TPenKind::Text)
            painter.setPen(Qc(color));
        else if (kind == TPenKind::Line)
            painter.setPen(QPen(Qc(color), width));
        else
            painter.setPen(QPen(Qt::NoPen));
        penKind = kind;
        penColor = color;
        penWidth = width;
    };
    for (const auto& it : page.Items) {
        const QRectF box(it.X, it.Y, it.W, it.H);
        switch (it.Kind) {
            case TDrawKind::Text: {
                if (it.Text.empty()) break;
                if (!currentFont || !(*currentFont == it.Font)) {
                    auto f =
                        std::find_if(qtFonts.begin(), qtFonts.end(), [&](const auto& p) { return p.first == it.Font; });
                    if (f == qtFonts.end()) {
                        qtFonts.emplace_back(it.Font, fonts::QtFont(it.Font, deviceDpi));
                        // emplace_back may have moved the elements and invalidated f, so it is
                        // taken again from the end.
                        f = std::prev(qtFonts.end());
                    }
                    painter.setFont(f->second);
                    currentFont = &it.Font;
                }
                // Text takes its colour from the pen, so this is asked for even when the font
                // stays. The width 0 merely fills the comparison in usePen.
                usePen(TPenKind::Text, it.Font.Color, 0);
                // The box places the text but does not cut it: a text wider than its box runs over
                // the edge, and line breaks do not start a new line.
                painter.drawText(
                    box, static_cast<int>(QtAlign(it.Alignment) | Qt::AlignTop) | Qt::TextDontClip | Qt::TextSingleLine,
                    QString::fromStdString(it.Text));
                break;
            }
            case TDrawKind::Line:
                // Qt draws a pen of width 0 as a hairline one device pixel wide, so such lines are
                // left out here.
                if (it.PenWidth <= 0) break;
                usePen(TPenKind::Line, it.PenColor, it.PenWidth);
                // W and H are the offset to the end point, so H = 0 gives a horizontal line.
                painter.drawLine(QPointF(it.X, it.Y), QPointF(it.X + it.W, it.Y + it.H));
                break;
            case TDrawKind::Rect:
            case TDrawKind::Ellipse:
                if (it.PenWidth > 0)
                    usePen(TPenKind::Line, it.PenColor, it.PenWidth);
                else
                    usePen(TPenKind::None, clNone, 0);
                // clNone means unfilled; the outline and the fill are independent, so a shape may
                // have either one alone.
                painter.setBrush(it.BrushColor != clNone ? QBrush(Qc(it.BrushColor)) : QBrush(Qt::NoBrush));
                if (it.Kind == TDrawKind::Rect)
                    painter.drawRect(box);
                else
                    painter.drawEllipse(box);
                painter.setBrush(Qt::NoBrush);
                break;
            case TDrawKind::Image: {
                if (it.Picture.empty()) break;
                QImage img;
                // fromRawData wraps the item's bytes without copying them, which works because the
                // page outlives the decoding. A picture that cannot be decoded is skipped and the
                // rest of the page is still drawn.
                if (!img.loadFromData(
                        QByteArray::fromRawData(it.Picture.data(), static_cast<qsizetype>(it.Picture.size()))))
                    break;
                if (it.Stretch) {
                    painter.drawImage(box, img);
                } else {
                    // Unstretched, one image pixel covers one model unit from the top left: a 300
                    // x 100 picture in a 200 x 200 box shows its left 200 columns. The save and
                    // restore confine the clip to this picture; they also bring back the same font
                    // and pen, so the tracking above stays right.
                    painter.save();
                    painter.setClipRect(box);
                    painter.drawImage(QRectF(it.X, it.Y, img.width(), img.height()), img);
                    painter.restore();
                }
                break;
            }
        }
    }
}

void WritePdf(const TPageModel& model, const std::string& fileName, const TPaper* paper) {
    CheckFonts(model);
    const QString name = QString::fromStdString(fileName);
    // Writes go to a temporary file until commit. Each exception thrown before that destroys the
    // object uncommitted, which discards the temporary file and leaves an existing target as it
    // was.
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly))
        throw EReportError("Não foi possível gravar o arquivo " + fileName + ": " + file.errorString().toStdString());
    if (model.Pages.empty()) {
        file.write(EmptyPdf());
    } else {
        // The writer lives in this block so that it is finished and gone before the commit. The
        // painter is declared after it and is therefore destroyed first, also when an exception
        // passes.
        QPdfWriter writer(&file);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
        writer.setTitle(QString::fromStdString(model.Title));
        writer.setCreator(QStringLiteral("Roderad"));
        writer.setResolution(1200);
        writer.setPageLayout(LayoutOf(paper ? *paper : model.Paper));
        QPainter painter;
        if (!painter.begin(&writer)) throw EReportError("Não foi possível gravar o arquivo " + fileName);
        const double dpi = writer.resolution();
        // 1200 / 96 = 12.5 device dots per model unit, so an item at X = 96 lands on dot 1200, one
        // inch from the edge.
        painter.scale(dpi / 96.0, dpi / 96.0);
        for (std::size_t i = 0; i < model.Pages.size(); ++i) {
            // Beginning to paint already opens the first page; a call for page 0 would put a blank
            // sheet in front.
            if (i > 0) writer.newPage();
            DrawPage(painter, model.Pages[i], dpi);
        }
        painter.end();
    }
    // Also the point where earlier write errors surface: QSaveFile remembers them and refuses to
    // commit.
    if (!file.commit())
        throw EReportError("Não foi possível gravar o arquivo " + fileName + ": " + file.errorString().toStdString());
}

std::string JobTitle(const std::string& title) {
    // Compatibility decomposition splits an accented letter into the base letter and a combining
    // mark, which the loop drops: "Relatório nº 5" becomes "Relatorio no 5".
    const QString decomposed = QString::fromStdString(title).normalized(QString::NormalizationForm_KD);
    std::string out;
    for (const QChar ch : decomposed) {
        const char16_t u = ch.unicode();
        if (ch.category() == QChar::Mark_NonSpacing) continue;
        if (u >= 0x20 && u < 0x7F)
            out += static_cast<char>(u);
        else if (!ch.isLowSurrogate())
            out += ch.isSpace() ? ' ' : '_';
    }
    const auto first = out.find_first_not_of(' ');
    if (first == std::string::npos) return "Relatorio";
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// Returns the system's own spelling, not the caller's, and that is the name PrintPages passes on
// to CUPS.
std::string FindPrinter(const std::string& name) {
    const QString wanted = QString::fromStdString(name);
    for (const auto& p : devices::GetPrinterSystem()->PrinterNames())
        if (QString::fromStdString(p).compare(wanted, Qt::CaseInsensitive) == 0) return p;
    return {};
}

namespace {

// Sends a PDF document to a CUPS destination as one job; CUPS converts it for
// the printer. A failure raises EPrinter with CUPS's message; a job that did
// not reach the queue is cancelled, so nothing counts as printed.
void SubmitToCups(const std::string& printer, const std::string& title, const QByteArray& pdf) {
    // A stopped queue would hold the job, a missing one never print it: refuse
    // both with the queue's state (and CUPS's message when it gave one).
    if (std::string motivo = devices::MotivoFilaIndisponivel(printer); !motivo.empty()) {
        if (cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) motivo += ": " + std::string(cupsLastErrorString());
        throw devices::EPrinter(motivo);
    }
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, printer.c_str(), title.c_str(), 0, nullptr);
    if (job <= 0) throw devices::EPrinter(std::string(cupsLastErrorString()) + " (" + printer + ")");
    // Always throws, so the steps below need no return after it. The message is read before the
    // cancel request, which would overwrite CUPS's last error.
    auto fail = [&]() {
        const std::string err = cupsLastErrorString();
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.c_str(), job, 0);
        throw devices::EPrinter(err + " (" + printer + ")");
    };
    // The final 1 marks this as the job's last document, so the job is complete once the document
    // is finished.
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, printer.c_str(), job, title.c_str(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE)
        fail();
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData(), static_cast<size_t>(pdf.size())) !=
        HTTP_STATUS_CONTINUE)
        fail();
    // Status values up to this constant are the successful ones, some of them with remarks;
    // anything above it is a failure.
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE) fail();
}

}  // namespace

void PrintPages(const TPageModel& model, const std::string& printerName,
                const std::function<void(int percent)>& progress) {
    // An empty name asks for the default printer, and an empty result means none was found. This
    // is settled before any page is rendered.
    std::string name = printerName.empty() ? devices::GetPrinterSystem()->DefaultPrinter() : FindPrinter(printerName);
    if (name.empty()) {
        if (printerName.empty()) throw devices::EPrinter("Não há nenhuma impressora padrão selecionada");
        throw devices::EPrinter("Impressora não encontrada: " + printerName);
    }
    CheckFonts(model);
    // The pages are drawn with a QPainter into a PDF document held in memory.
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_1_6);
        writer.setTitle(QString::fromStdString(model.Title));
        writer.setCreator(QStringLiteral("Roderad"));
        writer.setResolution(1200);
        writer.setPageLayout(LayoutOf(model.Paper));
        QPainter painter;
        if (!painter.begin(&writer)) throw devices::EPrinter("Não foi possível imprimir em " + name);
        const double dpi = writer.resolution();
        painter.scale(dpi / 96.0, dpi / 96.0);
        const int n = model.PageCount();
        for (int i = 0; i < n; ++i) {
            if (i > 0) writer.newPage();
            DrawPage(painter, model.Pages[static_cast<std::size_t>(i)], dpi);
            // Integer percentages: three pages report 33, 66 and 100. The 100 arrives when drawing
            // ends, before the job is submitted, so a CUPS error can still follow it.
            if (progress) progress((i + 1) * 100 / n);
        }
        painter.end();
    }
    if (model.Pages.empty()) return;  // nothing to print
    SubmitToCups(name, JobTitle(model.Title), pdf);
}

// --- report operations that write or print ---

void TQuickRep::ExportToPdf(const std::string& fileName) { WritePdf(*Prepare(), fileName); }

void TQuickRep::Print(const TProgressEvent& progress) {
    std::unique_ptr<QProgressDialog> window;
    // Widgets need a QApplication; with a plain QCoreApplication the cast gives null and the
    // report prints without a window.
    if (ShowProgress && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        window = std::make_unique<QProgressDialog>();
        window->setObjectName("QRProgress");
        window->setWindowTitle(QString::fromStdString(ReportTitle.empty() ? Name : ReportTitle));
        window->setLabelText(QString::fromStdString(ReportTitle.empty() ? Name : ReportTitle));
        window->setCancelButton(nullptr);
        window->setRange(0, 100);
        window->setMinimumDuration(0);
        // Without these two settings the dialog would reset and hide at 100; it now stays until
        // the unique_ptr releases it at the end, after the job has been submitted.
        window->setAutoClose(false);
        window->setAutoReset(false);
        window->setValue(0);
        window->show();
        // Lets the window appear before Prepare, which runs in this same thread.
        QCoreApplication::processEvents();
    }
    auto pages = Prepare();
    PrintPages(*pages, PrinterName, [&](int percent) {
        if (window) {
            window->setValue(percent);
            QCoreApplication::processEvents();
        }
        if (progress) progress(percent);
    });
}

// With a report attached, its pages are prepared anew and replace the ones held, so a caller
// showing Pages() must fetch them again. Without one, the pages already held are printed.
void TQRPrinter::Print(const TQuickRep::TProgressEvent& progress) {
    if (report_) {
        report_->PrinterName = PrinterName;
        pages_ = report_->Prepare();
    }
    if (!pages_) throw EReportError("Não há páginas preparadas");
    PrintPages(*pages_, PrinterName, progress);
}

}  // namespace report
