// Grid export: the export questions and the CSV, text, HTML and spreadsheet files.
#include "forms/mxDCDBGridExport.h"
#include "db/ClientDataSet.h"
#include "db/Field.h"
#include "ui/DBGridModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../support/ui/QtTestApp.h"
#include "ov_api/uExceptions.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"

namespace {

// Builds two rows whose values strain the export formats: a semicolon and a quote for CSV, a line
// break in the memo, angle brackets for HTML, and a memo left null.
std::unique_ptr<db::TClientDataSet> Itens() {
    auto ds = std::make_unique<db::TClientDataSet>("cdsItens");
    ds->AddField("CODIGO", db::ftInteger);
    ds->AddField("DESCRICAO", db::ftString, 40).SetDisplayLabel("Descrição");
    ds->AddField("VALOR", db::ftBCD, 4);
    ds->AddField("OBS", db::ftMemo);
    ds->AddField("INTERNO", db::ftString, 5);
    ds->CreateDataSet();
    struct R {
        int c;
        const char* d;
        int v;
        const char* o;
    } rows[] = {{1, "Parafuso; 3\"", 1250, "linha 1\r\nlinha 2"}, {2, "Porca <M8>", 99, nullptr}};
    for (const auto& r : rows) {
        ds->Append();
        ds->FieldByName("CODIGO").SetAsInteger(r.c);
        ds->FieldByName("DESCRICAO").SetAsString(r.d);
        // The raw currency value counts ten-thousandths while the table holds hundredths, hence
        // the factor of 100: 1250 becomes 125000, which is 12.50.
        ds->FieldByName("VALOR").SetAsCurrency(rtl::Currency::FromRaw(std::int64_t(r.v) * 100));
        if (r.o) ds->FieldByName("OBS").SetAsString(r.o);
        ds->FieldByName("INTERNO").SetAsString("x");
        ds->Post();
    }
    // Appending leaves the cursor on the last row; the tests expect to start on the first.
    ds->First();
    return ds;
}

std::string ReadAll(const std::string& path) {
    // Binary mode keeps the line endings as written, so the CR LF pairs can be compared exactly on
    // any platform.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The exporter points to the grid and the grid to the dataset. Members are destroyed in reverse
// order, so this declaration order keeps each target alive longer than its user.
struct ExportFixture : ::testing::Test {
    std::unique_ptr<db::TClientDataSet> ds = Itens();
    ui::TDBGridModel grid;
    forms::TmxDCDBGridExport exp;
    std::string dir = (std::filesystem::temp_directory_path() / "gridexport_test").string();
    void SetUp() override {
        ui::test::EnsureApplication();
        std::filesystem::create_directories(dir);
        ds->FieldByName("VALOR").SetDisplayFormat("##,###,##0.00");
        // The grid shows the columns in another order than the fields and hides INTERNO.
        grid.SetColumns({{"DESCRICAO", "Produto", 30, true, ui::TColumnAlignment::Default, ""},
                         {"CODIGO", "", 0, true, ui::TColumnAlignment::Center, ""},
                         {"VALOR", "", 0, true, ui::TColumnAlignment::Default, ""},
                         {"OBS", "Obs.", 0, true, ui::TColumnAlignment::Default, ""}});
        grid.SetDataSet(ds.get());
        exp.SetDBGrid(&grid);
    }
};

}  // namespace

TEST_F(ExportFixture, AnswersTheExportQuestions) {
    EXPECT_TRUE(exp.CanExport());
    // Columns are counted and indexed by dataset field, not by grid position, so INTERNO counts
    // although the grid does not show it.
    EXPECT_EQ(exp.ColumnCount(), 5);
    // The grid's caption wins over the field's display label "Descrição"; a column without a
    // caption, such as CODIGO, falls back to the field name.
    EXPECT_EQ(exp.ColumnTitle(1), "Produto");
    EXPECT_EQ(exp.ColumnTitle(0), "CODIGO");
    EXPECT_FALSE(exp.ColumnVisible(4));
    // The codes 1 and 3 correspond to left and center in the HTML output. A field that is not in
    // the grid and an index out of range both give 0.
    EXPECT_EQ(exp.ColumnAlignment(1), 1);
    EXPECT_EQ(exp.ColumnAlignment(0), 3);
    EXPECT_EQ(exp.ColumnAlignment(2), 2);
    EXPECT_EQ(exp.ColumnAlignment(4), 0);
    EXPECT_EQ(exp.ColumnAlignment(9), 0);
    EXPECT_EQ(exp.ColumnWidth(0), 15);
    // The 40 matches the declared size of the field, not the 30 given to the grid column.
    EXPECT_EQ(exp.ColumnWidth(1), 40);
    EXPECT_EQ(exp.ColumnTitle(9), "");
    EXPECT_EQ(exp.RowCount(), 2);
}

TEST_F(ExportFixture, CsvTextAndHtmlKeepTheCurrentRecord) {
    // The cursor is moved off the first row so that an export that failed to restore the position
    // would be noticed.
    ds->Next();
    std::string csv = dir + "/itens.csv", txt = dir + "/itens.txt", html = dir + "/itens.html";
    exp.Exportar(forms::TFormatoExportacao::Csv, csv);
    exp.Exportar(forms::TFormatoExportacao::Texto, txt);
    exp.Exportar(forms::TFormatoExportacao::Html, html);
    EXPECT_EQ(ds->FieldByName("CODIGO").AsInteger(), 2) << "the grid stays on its record";
    EXPECT_FALSE(ds->ControlsDisabled());

    // Columns come out in field order, not grid order. A value holding the separator or a quote is
    // enclosed, with inner quotes doubled; CR and LF each become a space, and the null memo leaves
    // an empty last field.
    EXPECT_EQ(ReadAll(csv),
              "CODIGO;Produto;VALOR;Obs.\r\n"
              "1;\"Parafuso; 3\"\"\";12,50;linha 1  linha 2\r\n"
              "2;Porca <M8>;0,99;\r\n");
    // Tabs separate the values here, so the semicolon and the quote pass through unchanged.
    EXPECT_EQ(ReadAll(txt),
              "CODIGO\tProduto\tVALOR\tObs.\r\n"
              "1\tParafuso; 3\"\t12,50\tlinha 1  linha 2\r\n"
              "2\tPorca <M8>\t0,99\t\r\n");
    std::string h = ReadAll(html);
    EXPECT_NE(h.find("<th>Produto</th>"), std::string::npos);
    EXPECT_NE(h.find("<td align=\"left\">Porca &lt;M8&gt;</td>"), std::string::npos);
    EXPECT_NE(h.find("<td align=\"center\">1</td>"), std::string::npos);
    EXPECT_EQ(h.find("INTERNO"), std::string::npos);
}

TEST_F(ExportFixture, SpreadsheetIsWritten) {
    std::string xlsx = dir + "/itens.xlsx";
    // A file left by an earlier run would satisfy the checks below even if nothing were written.
    std::filesystem::remove(xlsx);
    exp.Exportar(forms::TFormatoExportacao::Xlsx, xlsx);
    std::string bytes = ReadAll(xlsx);
    ASSERT_GT(bytes.size(), 100u);
    // An xlsx file is a ZIP archive, and these four bytes are the signature of its first entry.
    EXPECT_EQ(bytes.substr(0, 4), std::string("PK\x03\x04", 4));
}

TEST_F(ExportFixture, ClosedDataSetIsRefused) {
    ds->Close();
    EXPECT_FALSE(exp.CanExport());
    EXPECT_THROW(exp.Exportar(forms::TFormatoExportacao::Csv, dir + "/x.csv"), core::EOperationError);
    // An exporter with no grid attached answers false instead of failing.
    forms::TmxDCDBGridExport none;
    EXPECT_FALSE(none.CanExport());
}

#include <QComboBox>
#include <QLineEdit>

#include "forms/fmDlgExportarGrade.h"
#include "forms/qvButton.h"
#include "support/ui/ScriptedDialogService.h"

TEST_F(ExportFixture, FormatChoiceDialogWritesTheChosenFormat) {
    std::string base = dir + "/escolha";
    std::filesystem::remove(base + ".csv");
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmDlgExportarGrade", [&](QDialog& dlg) {
        auto& d = static_cast<forms::TfrmDlgExportarGrade&>(dlg);
        EXPECT_EQ(d.edtArquivo->text().toStdString(), base + ".xlsx") << "the spreadsheet is the default";
        // Changing the format swaps the extension in the file name at once; the dialog was given
        // the base name without one.
        d.cboFormato->setCurrentIndex(1);
        EXPECT_EQ(d.edtArquivo->text().toStdString(), base + ".csv");
        d.btnOk->Click();
    });
    ASSERT_TRUE(forms::TfrmDlgExportarGrade::Exportar(exp, base));
    // The header line is exactly 27 bytes: 25 characters plus CR and LF.
    EXPECT_EQ(ReadAll(base + ".csv").substr(0, 27), "CODIGO;Produto;VALOR;Obs.\r\n");
    ds->Close();
    EXPECT_FALSE(forms::TfrmDlgExportarGrade::Exportar(exp, base)) << "a closed dataset opens no dialog";
}
