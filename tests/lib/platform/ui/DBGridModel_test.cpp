// The data-aware grid model over in-memory datasets: columns, cursor and life of the dataset.
#include "ui/DBGridModel.h"
#include "db/ClientDataSet.h"
#include "db/Field.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../../support/ui/QtTestApp.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"

namespace {

// Builds a dataset whose content follows from the row number: row i has ID i + 1, VALOR 1000 times
// that, and day i + 1 of January, so at most 31 rows give valid dates. Names repeat after four
// rows. The caller owns the result and must keep it alive while a model reads it.
std::unique_ptr<db::TClientDataSet> Pessoas(int rows) {
    auto ds = std::make_unique<db::TClientDataSet>("cdsPessoas");
    ds->AddField("ID", db::ftInteger);
    ds->AddField("NOME", db::ftString, 20).SetDisplayLabel("Nome");
    ds->AddField("VALOR", db::ftBCD, 4);
    ds->AddField("DT", db::ftDate);
    ds->CreateDataSet();
    const char* names[] = {"Ana", "Bruno", "Carla", "Davi"};
    for (int i = 0; i < rows; ++i) {
        ds->Append();
        ds->FieldByName("ID").SetAsInteger(i + 1);
        ds->FieldByName("NOME").SetAsString(names[i % 4]);
        ds->FieldByName("VALOR").SetAsCurrency(rtl::Currency::FromInt(1000 * (i + 1)));
        ds->FieldByName("DT").SetAsDateTime(rtl::EncodeDate(2024, 1, i + 1));
        ds->Post();
    }
    // Appending leaves the cursor on the last row; the tests count on starting at the first.
    ds->First();
    return ds;
}

std::string Cell(const ui::TDBGridModel& m, int r, int c) { return m.data(m.index(r, c)).toString().toStdString(); }

}  // namespace

TEST(DBGridModel, WithoutColumnsShowsEveryVisibleFieldByItsLabel) {
    ui::test::EnsureApplication();
    auto ds = Pessoas(3);
    // Hiding VALOR moves DT from column 3 to column 2, where its cell is read below.
    ds->FieldByName("VALOR").SetVisible(false);
    ui::TDBGridModel m;
    m.SetDataSet(ds.get());
    ASSERT_EQ(m.columnCount(), 3);
    EXPECT_EQ(m.rowCount(), 3);
    // ID was given no display label, so the header falls back to the field name.
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString().toStdString(), "ID");
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString().toStdString(), "Nome");
    EXPECT_EQ(Cell(m, 2, 1), "Carla");
    EXPECT_EQ(Cell(m, 1, 2), "02/01/2024");
    EXPECT_EQ(ds->RecNo(), 1) << "reading cells never moves the cursor";
}

TEST(DBGridModel, DeclaredColumnsTitlesFormatsAndHiddenOnes) {
    ui::test::EnsureApplication();
    auto ds = Pessoas(2);
    ui::TDBGridModel m;
    // Hidden columns take no index: with ID hidden, NOME is 0, VALOR is 1 and DT is 2. The column
    // list is set before there is a dataset to match it against.
    m.SetColumns({{"NOME", "Cliente", 30, true, ui::TColumnAlignment::Default, ""},
                  {"ID", "", 0, false, ui::TColumnAlignment::Default, ""},
                  {"VALOR", "Valor", 0, true, ui::TColumnAlignment::Default, "##,###,##0.00"},
                  {"DT", "Emissão", 0, true, ui::TColumnAlignment::Default, "dd/mm/yyyy"}});
    m.SetDataSet(ds.get());
    ASSERT_EQ(m.columnCount(), 3);
    EXPECT_EQ(m.ColumnTitle(0), "Cliente");
    EXPECT_EQ(Cell(m, 1, 1), "2.000,00");
    EXPECT_EQ(m.ColumnOfField("dt"), 2);
    // A declared but hidden column is reported like one that is absent.
    EXPECT_EQ(m.ColumnOfField("ID"), -1);
    // Default alignment puts a numeric field on the right. The mask leaves out the vertical flags
    // that may come with it.
    EXPECT_EQ(m.data(m.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);
}

TEST(DBGridModel, FollowsTheCursorAndTheDataSetLife) {
    ui::test::EnsureApplication();
    auto ds = Pessoas(4);
    ui::TDBGridModel m;
    m.SetDataSet(ds.get());
    // Attached after SetDataSet, so signals from opening the dataset are not recorded.
    QSignalSpy moved(&m, &ui::TDBGridModel::currentRowChanged);
    ds->Next();
    ds->Next();
    ASSERT_FALSE(moved.isEmpty());
    // Grid rows count from 0 and RecNo from 1: two steps from the first record give row 2, and row
    // 0 below is RecNo 1.
    EXPECT_EQ(moved.last().at(0).toInt(), 2);
    EXPECT_EQ(m.CurrentRow(), 2);

    // The link works both ways: choosing a row in the model moves the dataset's cursor.
    m.SetCurrentRow(0);
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_EQ(ds->FieldByName("NOME").AsString(), "Ana");

    ds->Edit();
    ds->FieldByName("NOME").SetAsString("Alice");
    ds->Post();
    EXPECT_EQ(Cell(m, 0, 1), "Alice");

    ds->Append();
    ds->FieldByName("ID").SetAsInteger(9);
    ds->Post();
    EXPECT_EQ(m.rowCount(), 5);

    // Closing empties the grid and leaves no current row, though the dataset object still exists.
    ds->Close();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.CurrentRow(), -1);
    // Destroys the dataset while the model still points at it.
    ds.reset();
    EXPECT_EQ(m.DataSet(), nullptr) << "a destroyed dataset is forgotten";
}

namespace {

// An in-memory dataset that, as a query with PacketRecords, holds its first
// rows and reads the others a packet at a time.
class TAosPoucos final : public db::TClientDataSet {
public:
    // Builds all the rows first, then moves those after the first primeiras out of the store into
    // pendentes_, so primeiras must not exceed linhas. With 32 and 10, 22 rows wait to be read.
    TAosPoucos(int linhas, int primeiras, int pacote) : db::TClientDataSet("cdsAosPoucos"), pacote_(pacote) {
        AddField("ID", db::ftInteger);
        CreateDataSet();
        for (int i = 0; i < linhas; ++i) {
            Append();
            FieldByName("ID").SetAsInteger(i + 1);
            Post();
        }
        MergeChangeLog();
        auto& rows = Store()->rows;
        for (auto it = rows.begin() + primeiras; it != rows.end(); ++it) pendentes_.push_back(std::move(*it));
        // Cuts off the emptied rows that the moves above left in the store.
        rows.resize(static_cast<std::size_t>(primeiras));
        First();
    }

protected:
    // Compares a position, not emptiness: rows already handed over keep their slot in pendentes_.
    bool RowsPending() const override { return proxima_ < pendentes_.size(); }
    // A negative count reads everything left, zero reads one packet, and a positive count reads
    // that many. The result is capped by what remains, so it is 0 at the end.
    int InternalReadRows(int count) override {
        const std::size_t n =
            std::min(pendentes_.size() - proxima_,
                     count < 0 ? pendentes_.size() : static_cast<std::size_t>(count ? count : pacote_));
        for (std::size_t i = 0; i < n; ++i) Store()->rows.push_back(std::move(pendentes_[proxima_++]));
        return static_cast<int>(n);
    }

private:
    int pacote_;
    std::vector<db::detail::Row> pendentes_;
    std::size_t proxima_ = 0;
};

}  // namespace

// A dataset that reads its rows as they are needed: the model shows the rows
// read, reads the next packet when the view asks for more, and inserts at
// the end the rows the dataset read for any other reason; the rows before
// stay where they were (no reset).
TEST(DBGridModel, RowsReadAsTheyAreNeededAreInsertedAtTheEnd) {
    ui::test::EnsureApplication();
    // With 10 rows read and packets of 5, moving by 12 needs 13 rows, so one packet brings the
    // total to 15. Record 22 takes three packets, to 25. Counting the records reads the remaining
    // 22 in one go, hence a single insertion.
    struct Caso {
        const char* nome;
        std::function<void(TAosPoucos&, ui::TDBGridModel&)> passo;
        int linhas;     // rows the model shows after the step
        int inseridas;  // rowsInserted signals
        int atual;      // the current row
    } casos[] = {
        {"opened", [](TAosPoucos&, ui::TDBGridModel&) {}, 10, 0, 0},
        {"the view asks for more",
         [](TAosPoucos&, ui::TDBGridModel& m) {
             // A failed assertion here leaves just the lambda; the checks after the step still
             // run.
             ASSERT_TRUE(m.canFetchMore(QModelIndex()));
             m.fetchMore(QModelIndex());
         },
         15, 1, 0},
        {"the cursor moves past the rows read", [](TAosPoucos& ds, ui::TDBGridModel&) { ds.MoveBy(12); }, 15, 1, 12},
        {"the cursor goes to a row further on", [](TAosPoucos& ds, ui::TDBGridModel&) { ds.SetRecNo(22); }, 25, 3, 21},
        {"the dataset's count", [](TAosPoucos& ds, ui::TDBGridModel&) { EXPECT_EQ(ds.RecordCount(), 32); }, 32, 1, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TAosPoucos ds(32, 10, 5);
        ui::TDBGridModel m;
        m.SetDataSet(&ds);
        EXPECT_EQ(m.rowCount(), 10);
        // Both spies start after SetDataSet, so what the model emits on attaching is not counted.
        QSignalSpy inseridas(&m, &QAbstractItemModel::rowsInserted);
        QSignalSpy reiniciado(&m, &QAbstractItemModel::modelReset);
        c.passo(ds, m);
        EXPECT_EQ(m.rowCount(), c.linhas);
        EXPECT_EQ(inseridas.size(), c.inseridas);
        EXPECT_TRUE(reiniciado.isEmpty());
        EXPECT_EQ(m.CurrentRow(), c.atual);
        // Each ID equals its row number plus one, so the last cell shows that the rows arrived in
        // order and none was skipped.
        EXPECT_EQ(Cell(m, c.linhas - 1, 0), std::to_string(c.linhas));
        EXPECT_EQ(m.canFetchMore(QModelIndex()), c.linhas < 32);
    }
    // Last: every row, the cursor on the last one.
    TAosPoucos ds(32, 10, 5);
    ui::TDBGridModel m;
    m.SetDataSet(&ds);
    ds.Last();
    EXPECT_EQ(m.rowCount(), 32);
    EXPECT_EQ(m.CurrentRow(), 31);
    EXPECT_FALSE(m.canFetchMore(QModelIndex()));
}
