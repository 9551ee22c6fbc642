/*
 * Turns drawn report pages into CSV, plain text, HTML or PDF files. Page items carry only
 * positions, so the texts of a page are first grouped into rows by their tops. For CSV and HTML,
 * one set of columns is then taken from the whole report and each row is fitted into it, which
 * keeps columns aligned across pages; plain text places rows on a character grid instead, and PDF
 * gets the page model itself. Rows and cells hold pointers into the model's items, so the model
 * must outlive them and stay unchanged. A registry holds factories for the filters.
 */
#include "report/ExportFilters.h"
#include "report/Render.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace report {

// Texts that export as empty are left out before grouping, so they make neither rows nor cells.
// Both sorts are stable: texts with equal tops, or equal left edges within a row, keep their order
// in the page.
std::vector<std::vector<const TDrawItem*>> TextRows(const TReportPage& page) {
    std::vector<const TDrawItem*> texts;
    for (const auto& it : page.Items)
        if (it.Kind == TDrawKind::Text && !ExportText(it).empty()) texts.push_back(&it);
    std::stable_sort(texts.begin(), texts.end(), [](const TDrawItem* a, const TDrawItem* b) { return a->Y < b->Y; });
    std::vector<std::vector<const TDrawItem*>> rows;
    double rowY = 0;
    for (const TDrawItem* t : texts) {
        // Texts whose tops lie within 3 pixels share a row.
        if (rows.empty() || t->Y - rowY > 3) {
            rows.emplace_back();
            // The row is measured from its first text, not from the latest one: tops 10, 13 and 14
            // give the rows {10, 13} and {14}. Moving rowY along with each text would let slightly
            // sloping texts chain into one row.
            rowY = t->Y;
        }
        rows.back().push_back(t);
    }
    for (auto& r : rows)
        std::stable_sort(r.begin(), r.end(), [](const TDrawItem* a, const TDrawItem* b) { return a->X < b->X; });
    return rows;
}

// Whole wins over Text when it is filled. The reference points into the item, so it lives only as
// long as the item.
const std::string& ExportText(const TDrawItem& item) { return item.Whole.empty() ? item.Text : item.Whole; }

// The columns are the left and right edges of the texts in the row with the most texts; on a tie
// the earliest row stays. A report without texts gives no columns.
TExportColumns ExportColumns(const TPageModel& pages) {
    TExportColumns columns;
    for (const auto& p : pages.Pages)
        for (const auto& row : TextRows(p))
            if (row.size() > columns.size()) {
                columns.clear();
                for (const TDrawItem* t : row) columns.emplace_back(t->X, t->X + t->W);
            }
    return columns;
}

// Gives one cell per column, null where the row has no text. Every text of the row gets a cell,
// even when several want the same column.
std::vector<const TDrawItem*> CellsOf(const std::vector<const TDrawItem*>& row, const TExportColumns& columns) {
    std::vector<const TDrawItem*> cells(std::max(columns.size(), row.size()), nullptr);
    for (const TDrawItem* t : row) {
        const double left = t->X, right = t->X + t->W;
        std::size_t chosen = columns.size();
        double best = 0;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const double overlap = std::min(right, columns[c].second) - std::max(left, columns[c].first);
            const double narrower = std::min(right - left, columns[c].second - columns[c].first);
            // The first column sharing at least half of the narrower width wins at once. For a
            // text at 40 to 100, column 0 to 50 shares 10 of 50 and fails, while column 50 to 120
            // shares 50 of 60 and is taken. If none passes, the largest overlap found is kept.
            if (overlap > 0 && overlap * 2 >= narrower) {
                chosen = c;
                break;
            }
            if (overlap > best) {
                best = overlap;
                chosen = c;
            }
        }
        // The text touches no column, so the one whose centre is nearest takes it.
        if (chosen == columns.size() && !columns.empty()) {
            double nearest = 0;
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const double d = std::abs((left + right) / 2 - (columns[c].first + columns[c].second) / 2);
                if (c == 0 || d < nearest) {
                    nearest = d;
                    chosen = c;
                }
            }
        }
        while (chosen < cells.size() && cells[chosen]) ++chosen;
        // A taken cell pushes the text to the next free one on the right. With two columns and two
        // texts both choosing the second, the later text lands in a third cell, added here.
        if (chosen >= cells.size()) cells.resize(chosen + 1, nullptr);
        cells[chosen] = t;
    }
    while (!cells.empty() && !cells.back()) cells.pop_back();
    // Trailing nulls are gone by now, so rows may differ in length; nulls between texts remain, as
    // they hold the later cells in their columns.
    return cells;
}

namespace {

// Quotes are added only when the value holds the separator, a quote or a line break; inner quotes
// are doubled, so a"b becomes "a""b".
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
    // Continuation bytes (10xxxxxx) are skipped: "ção" has 5 bytes and counts 3.
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// The width of a text in character columns, in pixels.
double ColumnsWidth(const TDrawItem* t, double column) { return static_cast<double>(Chars(ExportText(*t))) * column; }

}  // namespace

void TQRCSVFilter::Export(const TPageModel& pages, const std::string& fileName) {
    std::string out;
    const TExportColumns columns = ExportColumns(pages);
    for (const auto& p : pages.Pages)
        for (const auto& row : TextRows(p)) {
            const auto cells = CellsOf(row, columns);
            for (std::size_t i = 0; i < cells.size(); ++i) {
                // Written before a null cell too, so an empty field keeps its place.
                if (i) out += Separator;
                if (cells[i]) out += CsvField(ExportText(*cells[i]), Separator);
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
                // X is the left edge of the item's box, so aligned texts need their start worked
                // out. Right-aligned, 4 characters in a box at 70 of width 70 start at 70 + 70 -
                // 28 = 112, column 16.
                if (t->Alignment == TAlignment::Right)
                    x = t->X + t->W - ColumnsWidth(t, kColumn);
                else if (t->Alignment == TAlignment::Center)
                    x = t->X + (t->W - ColumnsWidth(t, kColumn)) / 2;
                // A text wider than its box can start below zero; it is clamped first because
                // converting a negative double to an unsigned type is undefined.
                const auto want = static_cast<std::size_t>(std::max(0.0, std::round(x / kColumn)));
                if (want > col) {
                    line.append(want - col, ' ');
                    col = want;
                } else if (col > 0) {
                    // The wanted column is already reached or passed, so one blank keeps the texts
                    // apart and the rest of the line may shift right.
                    line += ' ';
                    ++col;
                }
                line += ExportText(*t);
                col += Chars(ExportText(*t));
            }
            out += line + "\r\n";
        }
    }
    WriteFileWhole(fileName, out);
}

void TQRHTMLFilter::Export(const TPageModel& pages, const std::string& fileName) {
    std::string out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + HtmlEscape(pages.Title) +
                      "</title></head><body>\n";
    const TExportColumns columns = ExportColumns(pages);
    for (std::size_t pi = 0; pi < pages.Pages.size(); ++pi) {
        out += "<table class=\"pagina\" data-pagina=\"" + std::to_string(pi + 1) + "\">\n";
        for (const auto& row : TextRows(pages.Pages[pi])) {
            out += "<tr>";
            for (const TDrawItem* t : CellsOf(row, columns)) {
                if (!t) {
                    out += "<td></td>";
                    continue;
                }
                out += "<td";
                if (t->Alignment == TAlignment::Right)
                    out += " align=\"right\"";
                else if (t->Alignment == TAlignment::Center)
                    out += " align=\"center\"";
                out += ">";
                if (t->Font.Bold) out += "<b>";
                out += HtmlEscape(ExportText(*t));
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
// Built on first use, so a registration made during static initialisation of another source file
// still finds the built-in filters in place.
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

// This is the live list: a later registration shows in it and may invalidate iterators held by the
// caller.
const std::vector<TExportFilterFactory>& ExportFilters() { return Registry(); }
void RegisterExportFilter(TExportFilterFactory factory) { Registry().push_back(std::move(factory)); }

}  // namespace report
