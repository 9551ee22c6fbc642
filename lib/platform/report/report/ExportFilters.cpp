#include "report/ExportFilters.h"
#include "report/Render.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace report {

std::vector<std::vector<const TDrawItem*>> TextRows(const TReportPage& page) {
    std::vector<const TDrawItem*> texts;
    for (const auto& it : page.Items)
        if (it.Kind == TDrawKind::Text && !it.Text.empty()) texts.push_back(&it);
    std::stable_sort(texts.begin(), texts.end(), [](const TDrawItem* a, const TDrawItem* b) { return a->Y < b->Y; });
    std::vector<std::vector<const TDrawItem*>> rows;
    double rowY = 0;
    for (const TDrawItem* t : texts) {
        // Texts whose tops lie within 3 pixels share a row.
        if (rows.empty() || t->Y - rowY > 3) {
            rows.emplace_back();
            rowY = t->Y;
        }
        rows.back().push_back(t);
    }
    for (auto& r : rows)
        std::stable_sort(r.begin(), r.end(), [](const TDrawItem* a, const TDrawItem* b) { return a->X < b->X; });
    return rows;
}

namespace {

std::string CsvField(const std::string& v, const std::string& sep) {
    if (v.find(sep) == std::string::npos && v.find('"') == std::string::npos && v.find('\n') == std::string::npos &&
        v.find('\r') == std::string::npos)
        return v;
    std::string out = "\"";
    for (char c : v) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string HtmlEscape(const std::string& v) {
    std::string out;
    for (char c : v) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Characters of a UTF-8 text.
std::size_t Chars(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The width of a text in character columns, in pixels.
double ColumnsWidth(const TDrawItem* t, double column) { return static_cast<double>(Chars(t->Text)) * column; }

}  // namespace

void TQRCSVFilter::Export(const TPageModel& pages, const std::string& fileName) {
    std::string out;
    for (const auto& p : pages.Pages)
        for (const auto& row : TextRows(p)) {
            for (std::size_t i = 0; i < row.size(); ++i) {
                if (i) out += Separator;
                out += CsvField(row[i]->Text, Separator);
            }
            out += "\r\n";
        }
    WriteFileWhole(fileName, out);
}

void TQRTextFilter::Export(const TPageModel& pages, const std::string& fileName) {
    // One character column per 7 pixels (about 12 characters per inch at 8-10 pt).
    constexpr double kColumn = 7.0;
    std::string out;
    for (std::size_t pi = 0; pi < pages.Pages.size(); ++pi) {
        if (pi) out += "\f";
        for (const auto& row : TextRows(pages.Pages[pi])) {
            std::string line;
            std::size_t col = 0;
            for (const TDrawItem* t : row) {
                double x = t->X;
                if (t->Alignment == TAlignment::Right)
                    x = t->X + t->W - ColumnsWidth(t, kColumn);
                else if (t->Alignment == TAlignment::Center)
                    x = t->X + (t->W - ColumnsWidth(t, kColumn)) / 2;
                const auto want = static_cast<std::size_t>(std::max(0.0, std::round(x / kColumn)));
                if (want > col) {
                    line.append(want - col, ' ');
                    col = want;
                } else if (col > 0) {
                    line += ' ';
                    ++col;
                }
                line += t->Text;
                col += Chars(t->Text);
            }
            out += line + "\r\n";
        }
    }
    WriteFileWhole(fileName, out);
}

void TQRHTMLFilter::Export(const TPageModel& pages, const std::string& fileName) {
    std::string out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + HtmlEscape(pages.Title) +
                      "</title></head><body>\n";
    for (std::size_t pi = 0; pi < pages.Pages.size(); ++pi) {
        out += "<table class=\"pagina\" data-pagina=\"" + std::to_string(pi + 1) + "\">\n";
        for (const auto& row : TextRows(pages.Pages[pi])) {
            out += "<tr>";
            for (const TDrawItem* t : row) {
                out += "<td";
                if (t->Alignment == TAlignment::Right)
                    out += " align=\"right\"";
                else if (t->Alignment == TAlignment::Center)
                    out += " align=\"center\"";
                out += ">";
                if (t->Font.Bold) out += "<b>";
                out += HtmlEscape(t->Text);
                if (t->Font.Bold) out += "</b>";
                out += "</td>";
            }
            out += "</tr>\n";
        }
        out += "</table>\n";
        if (pi + 1 < pages.Pages.size()) out += "<hr>\n";
    }
    out += "</body></html>\n";
    WriteFileWhole(fileName, out);
}

void TQRPDFFilter::Export(const TPageModel& pages, const std::string& fileName) { WritePdf(pages, fileName); }

namespace {
std::vector<TExportFilterFactory>& Registry() {
    static std::vector<TExportFilterFactory> r = {
        [] { return std::make_unique<TQRCSVFilter>(); },
        [] { return std::make_unique<TQRTextFilter>(); },
        [] { return std::make_unique<TQRHTMLFilter>(); },
        [] { return std::make_unique<TQRPDFFilter>(); },
    };
    return r;
}
}  // namespace

const std::vector<TExportFilterFactory>& ExportFilters() { return Registry(); }
void RegisterExportFilter(TExportFilterFactory factory) { Registry().push_back(std::move(factory)); }

}  // namespace report
