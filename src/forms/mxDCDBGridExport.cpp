// TmxDCDBGridExport: the source of a data grid's exported rows.
#include "mxDCDBGridExport.h"
#include "db/DataSet.h"
#include "db/Field.h"

#include <xlsxwriter.h>

#include <fstream>
#include <stdexcept>

#include "ov_api/uExceptions.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "ui/DBGridModel.h"

namespace forms {

TmxDCDBGridExport::TmxDCDBGridExport() = default;
TmxDCDBGridExport::~TmxDCDBGridExport() = default;

// Null without a grid, so callers must check the result before using it.
db::TDataSet* TmxDCDBGridExport::DataSet() const { return grid_ ? grid_->DataSet() : nullptr; }

bool TmxDCDBGridExport::CanExport() const {
    db::TDataSet* ds = DataSet();
    return ds && ds->Active();
}

// Must run before the cursor moves, because it saves the current row for EndExport to return to.
// The count restarts even when there is no dataset.
void TmxDCDBGridExport::BeginExport() {
    db::TDataSet* ds = DataSet();
    exported_ = 0;
    if (!ds) return;
    db::TBookmark b = ds->GetBookmark();
    hasBookmark_ = b.Valid();
    bookmarkId_ = b.id;
    bookmarkHint_ = b.hint;
    ds->DisableControls();
}

void TmxDCDBGridExport::EndExport() {
    db::TDataSet* ds = DataSet();
    if (!ds) return;
    if (hasBookmark_) {
        db::TBookmark b;
        b.id = bookmarkId_;
        b.hint = bookmarkHint_;
        // The row is restored before the controls are enabled again, so they come back on the
        // user's row and not on the last one exported. A bookmark that is no longer valid is
        // skipped.
        if (ds->BookmarkValid(b)) ds->GotoBookmark(b);
    }
    hasBookmark_ = false;
    ds->EnableControls();
}

// Cursor and count go back together, since EndReached looks at the count and not at the cursor.
void TmxDCDBGridExport::First() {
    if (db::TDataSet* ds = DataSet()) ds->First();
    exported_ = 0;
}

// With 3 records this is false for counts 0, 1 and 2 and true at 3. Whoever moves to the next row
// must therefore also raise exported_. Without a dataset it is true, so export loops do not start.
bool TmxDCDBGridExport::EndReached() const {
    db::TDataSet* ds = DataSet();
    return !ds || exported_ >= ds->RecordCount();
}

// Counts by walking to the end and leaves the cursor on the first row without touching exported_,
// so calling it in the middle of an export would put cursor and count out of step.
int TmxDCDBGridExport::RowCount() {
    db::TDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return 0;
    ds->First();
    int n = 0;
    while (!ds->Eof()) {
        ++n;
        ds->Next();
    }
    ds->First();
    return n;
}

int TmxDCDBGridExport::ColumnCount() const {
    db::TDataSet* ds = DataSet();
    return ds ? ds->FieldCount() : 0;
}

// Indexes here are positions among the dataset's fields, not grid columns. The field belongs to
// the dataset, so the pointer must not be deleted.
db::TField* TmxDCDBGridExport::FieldAt(int index) const {
    db::TDataSet* ds = DataSet();
    if (!ds || index < 0 || index >= ds->FieldCount()) return nullptr;
    return &ds->Fields()[index];
}

// Matches by field name, because the grid may order its columns differently. Callers take a
// negative result as "not shown in the grid".
int TmxDCDBGridExport::GridColumnOf(int index) const {
    db::TField* f = FieldAt(index);
    return f ? grid_->ColumnOfField(f->FieldName()) : -1;
}

// The grid column's title wins, then the field's display name, then its field name; an empty one
// falls through to the next.
std::string TmxDCDBGridExport::ColumnTitle(int index) const {
    db::TField* f = FieldAt(index);
    if (!f) return {};
    std::string title = f->DisplayName().empty() ? f->FieldName() : f->DisplayName();
    int col = GridColumnOf(index);
    if (col >= 0 && !grid_->VisibleColumn(col).title.empty()) title = grid_->VisibleColumn(col).title;
    return title;
}

bool TmxDCDBGridExport::ColumnVisible(int index) const { return GridColumnOf(index) >= 0; }

// Codes: 0 not in the grid, 1 left, 2 right, 3 center. A Default column goes by its field type:
// right for numbers, left for the rest.
int TmxDCDBGridExport::ColumnAlignment(int index) const {
    int col = GridColumnOf(index);
    if (col < 0) return 0;
    switch (grid_->VisibleColumn(col).alignment) {
        case ui::TColumnAlignment::Left:
            return 1;
        case ui::TColumnAlignment::Right:
            return 2;
        case ui::TColumnAlignment::Center:
            return 3;
        case ui::TColumnAlignment::Default:
            break;
    }
    db::TField* f = FieldAt(index);
    return f && db::IsNumericType(f->DataType()) ? 2 : 1;
}

static int CodePoints(const std::string& s) {
    int n = 0;
    // UTF-8 continuation bytes (10xxxxxx) are not counted, so "BINÁRIO" is 7 although it takes 8
    // bytes.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

int TmxDCDBGridExport::ColumnWidth(int index) const {
    db::TField* f = FieldAt(index);
    if (!f) return 0;
    // Day, month, hour, minute and second are all 12, so each takes two digits even in a format
    // without leading zeros.
    const rtl::TDateTime sample = rtl::EncodeDateTime(1999, 12, 12, 12, 12, 12, 12);
    switch (f->DataType()) {
        case db::ftUnknown:
            return CodePoints("** DESCONHECIDO **");
        case db::ftBlob:
            return CodePoints("** BINÁRIO **");
        case db::ftDate:
            return CodePoints(rtl::FormatDateTime(DateFormat, sample));
        case db::ftTime:
            return CodePoints(rtl::FormatDateTime(TimeFormat, sample));
        case db::ftDateTime:
            return CodePoints(rtl::FormatDateTime(DateTimeFormat, sample));
        case db::ftSmallint:
        case db::ftInteger:
        case db::ftLargeint:
        case db::ftFloat:
        case db::ftCurrency:
        case db::ftBCD:
        case db::ftDataSet:
            return 15;
        case db::ftBoolean:
            return std::max(CodePoints(TrueText), CodePoints(FalseText));
        case db::ftString:
        case db::ftFixedChar:
        case db::ftMemo:
            return f->Size();
    }
    return 0;
}

std::string TmxDCDBGridExport::ValueText(int index) const {
    db::TField* f = FieldAt(index);
    if (!f || f->IsNull()) return {};
    if (f->DataType() == db::ftMemo) {
        std::string out;
        const std::string v = f->AsString();
        // Each line break becomes two spaces, with CR LF taken as one break: "a", CR, LF, "b"
        // gives "a", two spaces, "b".
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (v[i] == '\r') {
                out += "  ";
                if (i + 1 < v.size() && v[i + 1] == '\n') ++i;
            } else if (v[i] == '\n') {
                out += "  ";
            } else {
                out += v[i];
            }
        }
        return out;
    }
    // Each field gives its own display text (also when the grid shows the
    // columns in another order than the fields').
    int col = GridColumnOf(index);
    if (col >= 0 && !grid_->VisibleColumn(col).displayFormat.empty()) {
        db::TDataSet* ds = DataSet();
        // RecNo counts from 1 and grid rows from 0, so record 1 is row 0. The cursor must still be
        // on the row being exported.
        return grid_->CellText(ds->RecNo() - 1, col);
    }
    return f->DisplayText();
}

// Values are read before the cursor moves on, so each call uses up one row. The result has one
// entry per dataset field, hidden ones included, and is indexed by field, not by grid column.
std::vector<std::string> TmxDCDBGridExport::RowValues() {
    std::vector<std::string> out;
    for (int i = 0; i < ColumnCount(); ++i) out.push_back(ValueText(i));
    ++exported_;
    if (db::TDataSet* ds = DataSet()) ds->Next();
    return out;
}

const char* TmxDCDBGridExport::Extensao(TFormatoExportacao formato) {
    switch (formato) {
        case TFormatoExportacao::Csv:
            return ".csv";
        case TFormatoExportacao::Texto:
            return ".txt";
        case TFormatoExportacao::Html:
            return ".html";
        case TFormatoExportacao::Xlsx:
            return ".xlsx";
    }
    return "";
}

namespace {

// Text with a semicolon, quote or line break is put in quotes and its inner quotes are doubled: 5"
// pipe becomes "5"" pipe". Other text passes unchanged.
std::string CsvField(const std::string& v) {
    if (v.find_first_of(";\"\r\n") == std::string::npos) return v;
    std::string out = "\"";
    for (char c : v) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// The tab format has no quoting, so tabs and line breaks inside a value become spaces; otherwise
// they would split the cell or the row.
std::string TabField(const std::string& v) {
    std::string out = v;
    for (char& c : out)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return out;
}

std::string HtmlEscape(const std::string& v) {
    std::string out;
    // Built character by character into a new string, so the ampersands of entities already
    // written are not escaped again.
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
            default:
                out += c;
        }
    }
    return out;
}

const char* HtmlAlign(int a) { return a == 2 ? "right" : a == 3 ? "center" : "left"; }

// Firebird-style picture ("##,###,##0.00") to a spreadsheet number format.
std::string XlsxNumberFormat(const std::string& picture) {
    // The empty result tells Exportar to give the column no number format.
    if (picture.empty()) return {};
    std::string out;
    for (char c : picture) out += (c == '"' || c == '\\') ? ' ' : c;
    return out;
}

}  // namespace

void TmxDCDBGridExport::Exportar(TFormatoExportacao formato, const std::string& arquivo) {
    // Checked before the file is opened, so an existing file is not overwritten when there is
    // nothing to export.
    if (!CanExport()) throw core::EOperationError("Não há dados para exportar");
    // Holds field indexes of the columns shown in the grid, in the dataset's field order.
    std::vector<int> cols;
    for (int i = 0; i < ColumnCount(); ++i)
        if (ColumnVisible(i)) cols.push_back(i);

    struct Guard {
        TmxDCDBGridExport& self;
        ~Guard() { self.EndExport(); }
    };
    BeginExport();
    // Created after BeginExport, so EndExport runs on every way out from here, including the
    // throws below.
    Guard guard{*this};
    First();

    if (formato == TFormatoExportacao::Xlsx) {
        lxw_workbook* wb = workbook_new(arquivo.c_str());
        if (!wb) throw core::EOperationError("Não foi possível criar o arquivo " + arquivo);
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        lxw_format* bold = workbook_add_format(wb);
        format_set_bold(bold);
        std::vector<lxw_format*> numFormats;
        for (std::size_t c = 0; c < cols.size(); ++c) {
            worksheet_write_string(ws, 0, lxw_col_t(c), ColumnTitle(cols[c]).c_str(), bold);
            // Width is kept between 8 and 60 characters: 5 becomes 8, 15 stays, 200 becomes 60.
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::max(8, std::min(ColumnWidth(cols[c]), 60)),
                                 nullptr);
            lxw_format* nf = nullptr;
            db::TField* f = FieldAt(cols[c]);
            int gc = GridColumnOf(cols[c]);
            std::string pic = gc >= 0 ? grid_->VisibleColumn(gc).displayFormat : std::string();
            if (pic.empty() && f) pic = f->DisplayFormat();
            if (!XlsxNumberFormat(pic).empty()) {
                nf = workbook_add_format(wb);
                format_set_num_format(nf, XlsxNumberFormat(pic).c_str());
            }
            // Pushed even when null, so that numFormats[c] always belongs to cols[c].
            numFormats.push_back(nf);
        }
        lxw_row_t row = 1;
        while (!EndReached()) {
            for (std::size_t c = 0; c < cols.size(); ++c) {
                db::TField* f = FieldAt(cols[c]);
                // Numbers are stored as numbers so the spreadsheet can calculate with them. Null
                // numbers and other types, dates included, go through ValueText as text.
                if (f && !f->IsNull() && db::IsNumericType(f->DataType()))
                    worksheet_write_number(ws, row, lxw_col_t(c), f->AsFloat(), numFormats[c]);
                else
                    worksheet_write_string(ws, row, lxw_col_t(c), ValueText(cols[c]).c_str(), nullptr);
            }
            // Cells are read straight from the fields here, so the loop itself must count and
            // advance as RowValues does; without the count EndReached would stay false.
            ++exported_;
            DataSet()->Next();
            ++row;
        }
        // The file is written at this point, so disk errors show up here. The call also frees the
        // workbook and its formats, which must not be used afterwards.
        lxw_error err = workbook_close(wb);
        if (err != LXW_NO_ERROR)
            throw core::EOperationError("Não foi possível gravar o arquivo " + arquivo + ": " + lxw_strerror(err));
        return;
    }

    // Binary mode keeps the CR LF written below as it is; text mode on Windows would add a second
    // CR.
    std::ofstream out(arquivo, std::ios::binary | std::ios::trunc);
    if (!out) throw core::EOperationError("Não foi possível criar o arquivo " + arquivo);
    if (formato == TFormatoExportacao::Html) {
        out << "<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\"></head>\n<body>\n<table border=\"1\">\n<tr>";
        for (int c : cols) out << "<th>" << HtmlEscape(ColumnTitle(c)) << "</th>";
        out << "</tr>\n";
        while (!EndReached()) {
            auto values = RowValues();
            out << "<tr>";
            for (int c : cols)
                out << "<td align=\"" << HtmlAlign(ColumnAlignment(c)) << "\">"
                    << HtmlEscape(values[static_cast<std::size_t>(c)]) << "</td>";
            out << "</tr>\n";
        }
        out << "</table>\n</body>\n</html>\n";
    } else {
        const bool csv = formato == TFormatoExportacao::Csv;
        const char* sep = csv ? ";" : "\t";
        auto field = [&](const std::string& v) { return csv ? CsvField(v) : TabField(v); };
        // The separator goes before each column except the first, so lines do not end with one.
        for (std::size_t i = 0; i < cols.size(); ++i) out << (i ? sep : "") << field(ColumnTitle(cols[i]));
        out << "\r\n";
        while (!EndReached()) {
            auto values = RowValues();
            for (std::size_t i = 0; i < cols.size(); ++i)
                out << (i ? sep : "") << field(values[static_cast<std::size_t>(cols[i])]);
            out << "\r\n";
        }
    }
    // Flushed first because buffered data may fail only when it reaches the disk. A failed write
    // earlier leaves the stream in error, so this one check covers the rows too.
    out.flush();
    if (!out) throw core::EOperationError("Não foi possível gravar o arquivo " + arquivo);
}

}  // namespace forms
