#pragma once
// TDBGridModel: the data-aware grid model. A QAbstractTableModel over a
// db::TDataSet that follows the dataset through a TDataLink: opening, closing,
// refreshing and edits reset or repaint it, and the dataset's cursor is the
// grid's current row (CurrentRow / SetCurrentRow, currentRowChanged). Cells
// show the fields' display texts (PeekDisplayText: display format and
// OnGetText), read without moving the cursor. A dataset that reads its rows
// as they are needed (TIBQuery::SetPacketRecords) shows the rows read so far:
// the view asks for more (canFetchMore / fetchMore) as it scrolls to the
// last one, and rows the dataset reads for any other reason (moving its
// cursor on, Last) are inserted at the end.
//
// Columns are declared by field name with a title, width (characters),
// alignment and visibility; without declared columns every visible field of
// the dataset is a column, titled by its display label. Hidden columns stay in
// the list (a layout file keeps them) but the model does not show them.
#include <QAbstractTableModel>
#include <memory>
#include <string>
#include <vector>

namespace db {
class TDataSet;
class TField;
}  // namespace db

namespace ui {

enum class TColumnAlignment { Default, Left, Right, Center };

struct TDBGridColumn {
    std::string fieldName;
    std::string title;  // empty: the field's display label
    int width = 0;      // characters; 0: the field's display width
    bool visible = true;
    TColumnAlignment alignment = TColumnAlignment::Default;
    std::string displayFormat;  // empty: the field's own
};

class TDBGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDBGridModel(QObject* parent = nullptr);
    ~TDBGridModel() override;

    // The dataset shown (nullptr: none). The model does not own it.
    void SetDataSet(db::TDataSet* dataSet);
    db::TDataSet* DataSet() const { return dataSet_; }

    // Declared columns (all of them, hidden ones included, in display order).
    void SetColumns(std::vector<TDBGridColumn> columns);
    const std::vector<TDBGridColumn>& Columns() const { return columns_; }
    bool HasDeclaredColumns() const { return !columns_.empty(); }

    // The visible columns as the model shows them.
    int VisibleColumnCount() const { return static_cast<int>(shown_.size()); }
    const TDBGridColumn& VisibleColumn(int index) const;
    // The field a visible column shows; nullptr when the dataset has none of that name.
    db::TField* ColumnField(int index) const;
    // The title a visible column shows.
    std::string ColumnTitle(int index) const;
    // The visible column showing the field, or -1.
    int ColumnOfField(const std::string& fieldName) const;

    // The dataset's current record as a row (0-based); -1 when inactive or empty.
    int CurrentRow() const;
    // Moves the dataset to the row.
    void SetCurrentRow(int row);

    // The text of a cell (what DisplayRole gives).
    std::string CellText(int row, int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void currentRowChanged(int row);

private:
    class Link;
    friend class Link;
    void DataEvent(int event);
    void DataSetDestroyed();
    void RebuildColumns();
    void Reset();
    // The rows the dataset read since the model last counted them, inserted.
    void RowsRead();

    std::unique_ptr<Link> link_;
    db::TDataSet* dataSet_ = nullptr;
    std::vector<TDBGridColumn> columns_;
    std::vector<TDBGridColumn> shown_;
    int rows_ = 0;
    int lastRow_ = -1;
};

}  // namespace ui
