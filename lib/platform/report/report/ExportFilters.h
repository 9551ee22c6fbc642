#pragma once
// Export filters: the prepared pages written as PDF, CSV (separator ","),
// plain text or HTML. Texts of a page that stand on one line (same top) form a row,
// read from left to right; pages follow one another. Each text is written
// whole (ExportText), also where the page cuts it to its box. In CSV and HTML
// every text stands in the column of the report's table its box lies under
// (ExportColumns), so a totals row's values sit under their headings. The
// file is replaced whole or left as it was.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "report/PageModel.h"

namespace report {

class TQRExportFilter {
public:
    virtual ~TQRExportFilter() = default;
    // The entry of the save dialog's filter list ("Arquivo CSV (*.csv)").
    virtual std::string Description() const = 0;
    virtual std::string Extension() const = 0;
    virtual void Export(const TPageModel& pages, const std::string& fileName) = 0;
};

class TQRCSVFilter : public TQRExportFilter {
public:
    std::string Separator = ",";
    std::string Description() const override { return "Arquivo CSV (*.csv)"; }
    std::string Extension() const override { return "csv"; }
    void Export(const TPageModel& pages, const std::string& fileName) override;
};

class TQRTextFilter : public TQRExportFilter {
public:
    std::string Description() const override { return "Arquivo texto (*.txt)"; }
    std::string Extension() const override { return "txt"; }
    void Export(const TPageModel& pages, const std::string& fileName) override;
};

class TQRHTMLFilter : public TQRExportFilter {
public:
    std::string Description() const override { return "Arquivo HTML (*.html)"; }
    std::string Extension() const override { return "html"; }
    void Export(const TPageModel& pages, const std::string& fileName) override;
};

// The pages as one PDF document (WritePdf).
class TQRPDFFilter : public TQRExportFilter {
public:
    std::string Description() const override { return "Arquivo PDF (*.pdf)"; }
    std::string Extension() const override { return "pdf"; }
    void Export(const TPageModel& pages, const std::string& fileName) override;
};

// The filters registered with the engine, in order: each entry makes a new
// filter object for one export. The three above are registered from the start.
using TExportFilterFactory = std::function<std::unique_ptr<TQRExportFilter>()>;
const std::vector<TExportFilterFactory>& ExportFilters();
void RegisterExportFilter(TExportFilterFactory factory);

// Rows of texts of a page: items on one line grouped, each row left to right.
std::vector<std::vector<const TDrawItem*>> TextRows(const TReportPage& page);

// The text an export writes of an item: its whole value (TDrawItem::Whole),
// else the text the page shows.
const std::string& ExportText(const TDrawItem& item);

// The cells of a row of texts on the report's columns: the columns are the
// boxes of the row with the most texts of all pages (the report's table; the
// first such row); a text takes the leftmost column its box covers at least
// half of (of the narrower of the two), else the one it overlaps most, else
// the nearest; a column already taken in the row passes it to the next free
// one on its right. Empty cells stand for columns without a text; none
// follows the row's last text.
using TExportColumns = std::vector<std::pair<double, double>>;  // left, right of each column
TExportColumns ExportColumns(const TPageModel& pages);
std::vector<const TDrawItem*> CellsOf(const std::vector<const TDrawItem*>& row, const TExportColumns& columns);

}  // namespace report
