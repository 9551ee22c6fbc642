#pragma once
// TmxDCDBGridExport: the source through which a data grid's rows are exported
// (the order window's item grid, the purchase-suggestion grid). It reads the
// grid's model (ui::TDBGridModel: the dataset and the declared columns) and
// answers what an export asks: titles, visibility, alignment and width of each
// field, and the texts of each row. Exportar writes the rows to a file:
//
//   Csv   ".csv"  fields separated by ";" (the "," is the decimal separator
//                 here), quoted with "\"" when needed, UTF-8, CRLF line ends;
//   Texto ".txt"  tab-separated, UTF-8, CRLF line ends;
//   Html  ".html" one <table> with a header row, UTF-8;
//   Xlsx  ".xlsx" one worksheet (libxlsxwriter): a bold title row, numbers as
//                 numbers with the field's picture, every other value as text.
//
// Only the columns the grid shows are written, in field order, each under its
// grid title. The grid's current record is the same before and after an
// export, and its controls are frozen while it runs.
#include <string>
#include <vector>

namespace db {
class TDataSet;
class TField;
}  // namespace db

namespace ui {
class TDBGridModel;
}

namespace forms {

enum class TFormatoExportacao { Csv, Texto, Html, Xlsx };

class TmxDCDBGridExport {
public:
    TmxDCDBGridExport();
    ~TmxDCDBGridExport();

    // The grid to read (nullptr: none).
    void SetDBGrid(ui::TDBGridModel* grid) { grid_ = grid; }
    ui::TDBGridModel* DBGrid() const { return grid_; }

    std::string DateFormat = "dd/mm/yyyy";
    std::string TimeFormat = "hh:nn";
    std::string DateTimeFormat = "hh:nn dd/mm/yyyy";
    std::string TrueText = "True";
    std::string FalseText = "False";

    // ---- the questions of an export
    bool CanExport() const;
    void BeginExport();
    void EndExport();
    void First();
    bool EndReached() const;
    int RowCount();
    bool ExportOnlySelected() const { return false; }  // the grids select one row at a time
    int ColumnCount() const;
    std::string ColumnTitle(int index) const;
    bool ColumnVisible(int index) const;
    // Left 1, right 2, centre 3; no column 0.
    int ColumnAlignment(int index) const;
    int ColumnWidth(int index) const;
    // The texts of the current row, one per field; then the dataset moves on.
    std::vector<std::string> RowValues();

    // Writes every row of the grid to the file in the format. Raises when the
    // grid cannot be exported (no grid, dataset closed) or the file cannot be
    // written.
    void Exportar(TFormatoExportacao formato, const std::string& arquivo);
    // The usual extension of a format (".csv", ".txt", ".html", ".xlsx").
    static const char* Extensao(TFormatoExportacao formato);

private:
    db::TDataSet* DataSet() const;
    db::TField* FieldAt(int index) const;
    int GridColumnOf(int index) const;
    std::string ValueText(int index) const;

    ui::TDBGridModel* grid_ = nullptr;
    int exported_ = 0;
    bool hasBookmark_ = false;
    unsigned bookmarkId_ = 0;
    int bookmarkHint_ = -1;
};

}  // namespace forms
