// TDBGridModel: the data-aware grid model over a dataset.
#include "ui/DBGridModel.h"
#include "db/DataSet.h"

#include <cctype>
#include <stdexcept>

#include "db/Field.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "ui/DialogService.h"

namespace ui {

// Receives the dataset's notifications for the model and passes on only the kind of event; the
// model reads everything else from the dataset itself.
class TDBGridModel::Link final : public db::TDataLink {
public:
    explicit Link(TDBGridModel& model) : model_(model) {}
    void DataEvent(db::TDataSet&, db::TDataEvent event, db::TField*) override { model_.DataEvent(event); }
    void DataSetDestroyed(db::TDataSet&) override { model_.DataSetDestroyed(); }

private:
    TDBGridModel& model_;
};

TDBGridModel::TDBGridModel(QObject* parent) : QAbstractTableModel(parent), link_(std::make_unique<Link>(*this)) {}

// The dataset holds a plain pointer to the link, so it is unregistered before link_ frees it.
// After DataSetDestroyed there is nothing left to unregister.
TDBGridModel::~TDBGridModel() {
    if (dataSet_) dataSet_->RemoveDataLink(link_.get());
}

void TDBGridModel::SetDataSet(db::TDataSet* dataSet) {
    if (dataSet == dataSet_) return;
    if (dataSet_) dataSet_->RemoveDataLink(link_.get());
    dataSet_ = dataSet;
    if (dataSet_) dataSet_->AddDataLink(link_.get());
    Reset();
}

void TDBGridModel::SetColumns(std::vector<TDBGridColumn> columns) {
    columns_ = std::move(columns);
    Reset();
}

// Declared columns win even when all of them are hidden: the grid is then empty and does not fall
// back to the dataset's fields. They also stay when the dataset is closed, while the fallback
// needs an active one.
void TDBGridModel::RebuildColumns() {
    shown_.clear();
    if (!columns_.empty()) {
        for (const auto& c : columns_)
            if (c.visible) shown_.push_back(c);
        return;
    }
    if (!dataSet_ || !dataSet_->Active()) return;
    for (int i = 0; i < dataSet_->FieldCount(); ++i) {
        db::TField& f = dataSet_->Fields()[i];
        if (!f.Visible()) continue;
        TDBGridColumn c;
        c.fieldName = f.FieldName();
        shown_.push_back(std::move(c));
    }
}

// Columns and row count change together between the begin and end calls, so a view never sees one
// without the other. The signal goes out after the reset has ended, even for an unchanged row,
// because views lose their current index in a reset.
void TDBGridModel::Reset() {
    beginResetModel();
    RebuildColumns();
    rows_ = (dataSet_ && dataSet_->Active()) ? dataSet_->RecordCountRead() : 0;
    endResetModel();
    int row = CurrentRow();
    lastRow_ = row;
    Q_EMIT currentRowChanged(row);
}

const TDBGridColumn& TDBGridModel::VisibleColumn(int index) const { return shown_.at(static_cast<std::size_t>(index)); }

db::TField* TDBGridModel::ColumnField(int index) const {
    if (!dataSet_ || index < 0 || index >= VisibleColumnCount()) return nullptr;
    return dataSet_->FindField(shown_[static_cast<std::size_t>(index)].fieldName);
}

std::string TDBGridModel::ColumnTitle(int index) const {
    if (index < 0 || index >= VisibleColumnCount()) return {};
    const TDBGridColumn& c = shown_[static_cast<std::size_t>(index)];
    if (!c.title.empty()) return c.title;
    if (db::TField* f = ColumnField(index)) return f->DisplayLabel();
    return c.fieldName;
}

// Compares without regard to ASCII case. A hidden column is not in shown_, so its field gives -1.
int TDBGridModel::ColumnOfField(const std::string& fieldName) const {
    for (int i = 0; i < VisibleColumnCount(); ++i) {
        const std::string& n = shown_[static_cast<std::size_t>(i)].fieldName;
        if (n.size() != fieldName.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < n.size() && same; ++k)
            same = std::toupper(static_cast<unsigned char>(n[k])) ==
                   std::toupper(static_cast<unsigned char>(fieldName[k]));
        if (same) return i;
    }
    return -1;
}

// RecNo counts from 1 and rows from 0: record 1 is row 0.
int TDBGridModel::CurrentRow() const {
    if (!dataSet_ || !dataSet_->Active() || dataSet_->IsEmpty()) return -1;
    return dataSet_->RecNo() - 1;
}

void TDBGridModel::SetCurrentRow(int row) {
    // The limit is the rows already counted in rows_, so a row not yet read cannot be reached from
    // here.
    if (!dataSet_ || !dataSet_->Active() || row < 0 || row >= rows_) return;
    if (row == CurrentRow()) return;
    dataSet_->SetRecNo(row + 1);
}

// A missing dataset is covered by ColumnField, which then returns null. The Peek calls take the
// 0-based row as it is, unlike SetRecNo.
std::string TDBGridModel::CellText(int row, int column) const {
    db::TField* f = ColumnField(column);
    if (!f || row < 0 || row >= rows_) return {};
    const TDBGridColumn& c = shown_[static_cast<std::size_t>(column)];
    if (c.displayFormat.empty()) return dataSet_->PeekDisplayText(row, *f);
    // A column's own format works on the raw value, and only for dates, times and numbers; other
    // types keep the field's display text. Null gives an empty cell rather than a formatted zero.
    rtl::Variant v = dataSet_->PeekValue(row, *f);
    if (v.IsNull() || v.IsEmpty()) return {};
    switch (f->DataType()) {
        case db::ftDate:
        case db::ftTime:
        case db::ftDateTime:
            return rtl::FormatDateTime(c.displayFormat, v.AsDateTime());
        case db::ftSmallint:
        case db::ftInteger:
        case db::ftLargeint:
        case db::ftFloat:
        case db::ftCurrency:
        case db::ftBCD:
            return rtl::FormatFloat(c.displayFormat, static_cast<long double>(v.AsDouble()));
        default:
            return dataSet_->PeekDisplayText(row, *f);
    }
}

int TDBGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

bool TDBGridModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && dataSet_ && dataSet_->MoreRowsToRead();
}

void TDBGridModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || !dataSet_) return;
    // The view asks from its own event handling: a failure to read is shown
    // as any other, and the rows read so far stay.
    CallHandler([this] { dataSet_->ReadMoreRows(); });
}

// Growth from 50 to 80 rows inserts rows 50 to 79, leaving the view's scroll position and
// selection in place. A smaller count cannot be told as an insertion, so it resets.
void TDBGridModel::RowsRead() {
    const int rows = dataSet_ && dataSet_->Active() ? dataSet_->RecordCountRead() : 0;
    if (rows < rows_) {
        Reset();
        return;
    }
    if (rows == rows_) return;
    beginInsertRows(QModelIndex(), rows_, rows - 1);
    rows_ = rows;
    endInsertRows();
}

int TDBGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : VisibleColumnCount(); }

static Qt::Alignment AlignmentOf(TColumnAlignment a, const db::TField* f) {
    switch (a) {
        case TColumnAlignment::Left:
            return Qt::AlignLeft | Qt::AlignVCenter;
        case TColumnAlignment::Right:
            return Qt::AlignRight | Qt::AlignVCenter;
        case TColumnAlignment::Center:
            return Qt::AlignCenter;
        case TColumnAlignment::Default:
            break;
    }
    // Reached only for Default: numbers go to the right, and a column whose field is not found
    // goes to the left like text.
    if (f && db::IsNumericType(f->DataType())) return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

QVariant TDBGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_ || index.column() >= VisibleColumnCount()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(CellText(index.row(), index.column()));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(
                AlignmentOf(shown_[static_cast<std::size_t>(index.column())].alignment, ColumnField(index.column())));
        default:
            return {};
    }
}

QVariant TDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal) return QString::fromStdString(ColumnTitle(section));
    return QVariant();
}

// Cases that reset return at once, because Reset has already recorded and announced the current
// row. The others go on to the check at the end, which signals only when the cursor has moved.
void TDBGridModel::DataEvent(int event) {
    switch (event) {
        case db::deDataSetChange:
        case db::deLayoutChange:
        case db::deActiveChange:
            Reset();
            return;
        case db::deRowsRead:
            RowsRead();
            break;
        case db::deRecordChange:
        case db::deFieldChange: {
            int rows = dataSet_->Active() ? dataSet_->RecordCountRead() : 0;
            // A different count means rows came or went, so repainting one row would not do. With
            // the count unchanged, only the current record's row is repainted.
            if (rows != rows_) {
                Reset();
                return;
            }
            int row = CurrentRow();
            if (row >= 0 && VisibleColumnCount() > 0)
                Q_EMIT dataChanged(index(row, 0), index(row, VisibleColumnCount() - 1));
            break;
        }
        case db::deUpdateState: {
            int rows = dataSet_->Active() ? dataSet_->RecordCountRead() : 0;
            if (rows != rows_) {
                Reset();
                return;
            }
            break;
        }
        default:
            break;
    }
    // Events without a case of their own also arrive here, so a plain cursor move is announced
    // without repainting.
    int row = CurrentRow();
    if (row != lastRow_) {
        lastRow_ = row;
        Q_EMIT currentRowChanged(row);
    }
}

void TDBGridModel::DataSetDestroyed() {
    // Cleared first, so that Reset does not touch the dying dataset: it finds no rows and
    // announces row -1. Declared columns remain for the next SetDataSet.
    dataSet_ = nullptr;
    Reset();
}

}  // namespace ui
