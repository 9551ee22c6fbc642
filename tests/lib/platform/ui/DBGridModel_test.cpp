// The data-aware grid model over in-memory datasets: columns, cursor and life of the dataset.
#include "ui/DBGridModel.h"
#include "db/ClientDataSet.h"
#include "db/Field.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <memory>

#include "../../../support/ui/QtTestApp.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"

namespace {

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
    ds->First();
    return ds;
}

std::string Cell(const ui::TDBGridModel& m, int r, int c) { return m.data(m.index(r, c)).toString().toStdString(); }

}  // namespace

TEST(DBGridModel, WithoutColumnsShowsEveryVisibleFieldByItsLabel) {
    ui::test::EnsureApplication();
    auto ds = Pessoas(3);
    ds->FieldByName("VALOR").SetVisible(false);
    ui::TDBGridModel m;
    m.SetDataSet(ds.get());
    ASSERT_EQ(m.columnCount(), 3);
    EXPECT_EQ(m.rowCount(), 3);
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
    m.SetColumns({{"NOME", "Cliente", 30, true, ui::TColumnAlignment::Default, ""},
                  {"ID", "", 0, false, ui::TColumnAlignment::Default, ""},
                  {"VALOR", "Valor", 0, true, ui::TColumnAlignment::Default, "##,###,##0.00"},
                  {"DT", "Emissão", 0, true, ui::TColumnAlignment::Default, "dd/mm/yyyy"}});
    m.SetDataSet(ds.get());
    ASSERT_EQ(m.columnCount(), 3);
    EXPECT_EQ(m.ColumnTitle(0), "Cliente");
    EXPECT_EQ(Cell(m, 1, 1), "2.000,00");
    EXPECT_EQ(m.ColumnOfField("dt"), 2);
    EXPECT_EQ(m.ColumnOfField("ID"), -1);
    EXPECT_EQ(m.data(m.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);
}

TEST(DBGridModel, FollowsTheCursorAndTheDataSetLife) {
    ui::test::EnsureApplication();
    auto ds = Pessoas(4);
    ui::TDBGridModel m;
    m.SetDataSet(ds.get());
    QSignalSpy moved(&m, &ui::TDBGridModel::currentRowChanged);
    ds->Next();
    ds->Next();
    ASSERT_FALSE(moved.isEmpty());
    EXPECT_EQ(moved.last().at(0).toInt(), 2);
    EXPECT_EQ(m.CurrentRow(), 2);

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

    ds->Close();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(m.CurrentRow(), -1);
    ds.reset();
    EXPECT_EQ(m.DataSet(), nullptr) << "a destroyed dataset is forgotten";
}
