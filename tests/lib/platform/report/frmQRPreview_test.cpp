// The preview window played through keys, the wheel and its buttons.
#include "report/frmQRPreview.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QScrollBar>
#include <QStandardPaths>
#include <QToolButton>
#include <QWheelEvent>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "devices/Printers.h"
#include "report/ExportFilters.h"
#include "support/devices/FakeCupsQueue.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"
#include "ui/dmImageLists.h"

using namespace report;
namespace fs = std::filesystem;

namespace {

// Each page holds two texts at the same height, lblA at 10 and lblB at 200, so that an export can
// treat them as two columns of one row. The comma in the second text is there to make the CSV
// export quote it.
std::shared_ptr<TPageModel> Model(int pages, const std::string& title) {
    auto m = std::make_shared<TPageModel>();
    m->Title = title;
    for (int i = 1; i <= pages; ++i) {
        TReportPage p;
        TDrawItem a;
        a.Band = "qrbDetail";
        a.Control = "lblA";
        a.X = 10;
        a.Y = 10;
        a.W = 100;
        a.H = 16;
        a.Text = "Página " + std::to_string(i);
        // Copying the first item keeps the band, the height on the page and the size equal. Only
        // the name, the horizontal position and the text differ.
        TDrawItem b = a;
        b.Control = "lblB";
        b.X = 200;
        b.Text = "valor, " + std::to_string(i);
        p.Items = {a, b};
        m->Pages.push_back(std::move(p));
    }
    return m;
}

// Sends a vertical wheel turn straight to the widget. sendEvent returns only after the event has
// been handled, so callers can check the result on the next line. They pass the viewport because
// that is where a scroll area receives its wheel events.
void Wheel(QWidget* target, int delta, Qt::KeyboardModifiers mods) {
    const QPointF pos(10, 10);
    QWheelEvent ev(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase,
                   false);
    QApplication::sendEvent(target, &ev);
}

// The windows work on printer_, which belongs to the fixture and so outlives the windows a test
// opens. A test that needs other pages calls SetPages() before Open().
class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::test::EnsureApplication();
        printer_.SetPages(Model(5, "Relatório"));
        dir_ = fs::temp_directory_path() / ("report_preview_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::unique_ptr<TfrmQRPreview> Open() {
        auto w = std::make_unique<TfrmQRPreview>(nullptr, printer_);
        // Any maximized or full-screen state is cleared first, so that the 800 x 600 below takes
        // effect and the scroll and zoom figures don't depend on the screen.
        w->setWindowState(Qt::WindowNoState);
        w->resize(800, 600);
        // The key tests need an active window. EXPECT is used because ASSERT can't appear in a
        // function that returns a value.
        EXPECT_TRUE(ui::test::ShowActive(*w));
        return w;
    }
    TQRPrinter printer_;
    fs::path dir_;
};

}  // namespace

TEST_F(PreviewTest, CaptionStatusAndButtonsAtStart) {
    auto w = Open();
    EXPECT_EQ(w->windowTitle(), "Relatório");
    // Panel 0 shows the zoom, panel 1 the page out of the total and panel 2 the state of the
    // report.
    EXPECT_EQ(w->Panel[1]->text(), "1/5");
    EXPECT_EQ(w->Panel[0]->text(), "100%");
    EXPECT_EQ(w->Panel[2]->text(), QString::fromUtf8("Concluído"));
    EXPECT_TRUE(w->tbZoomToWidth->isChecked());
    EXPECT_EQ(w->QRPreview->Zoom(), 100);
    EXPECT_EQ(w->tbZoomOut->toolTip(), QString::fromUtf8("Diminue o zoom"));
    EXPECT_EQ(w->tbSaveToFile->property("tag").toInt(), 9);
    EXPECT_EQ(w->tbClose->text(), "Fechar");
    // A model with neither title nor pages shows the other branch: the caption falls back to a
    // general one, and the state stays at generating instead of finished.
    TQRPrinter semTitulo;
    semTitulo.SetPages(std::make_shared<TPageModel>());
    TfrmQRPreview w2(nullptr, semTitulo);
    EXPECT_EQ(w2.windowTitle(), QString::fromUtf8("Pré-visualização"));
    EXPECT_EQ(w2.Panel[2]->text(), QString::fromUtf8("Gerando o relatório"));
}

// Page Up and Page Down jump to the first or last page only when Ctrl is the sole modifier. With
// Shift added they move a single page, as they do without any modifier. End still jumps with Shift
// held, and at either end of the report the page number stays put.
TEST_F(PreviewTest, PageKeysFollowTheExactCtrlRule) {
    struct Case {
        const char* name;
        int from;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int to;
    } cases[] = {
        {"Ctrl+PgDn", 2, Qt::Key_PageDown, Qt::ControlModifier, 5},
        {"PgDn", 2, Qt::Key_PageDown, Qt::NoModifier, 3},
        {"Shift+Ctrl+PgDn", 2, Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier, 3},
        {"Ctrl+PgUp", 4, Qt::Key_PageUp, Qt::ControlModifier, 1},
        {"PgUp", 4, Qt::Key_PageUp, Qt::NoModifier, 3},
        {"Home", 4, Qt::Key_Home, Qt::NoModifier, 1},
        {"End", 2, Qt::Key_End, Qt::ShiftModifier, 5},
        {"PgDn at the end", 5, Qt::Key_PageDown, Qt::NoModifier, 5},
        {"PgUp at the start", 1, Qt::Key_PageUp, Qt::NoModifier, 1},
    };
    auto w = Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one window, so the starting page is set anew each time and no row depends
        // on the one before it.
        w->QRPreview->SetPageNumber(c.from);
        QTest::keyClick(w->QRPreview, c.key, c.mods);
        EXPECT_EQ(w->QRPreview->PageNumber(), c.to);
        EXPECT_EQ(w->Panel[1]->text(), QString("%1/5").arg(c.to));
    }
}

TEST_F(PreviewTest, ZoomByButtonsKeysAndWheel) {
    auto w = Open();
    w->QRPreview->verticalScrollBar()->setValue(200);
    w->tbZoomIn->click();
    // One click adds 20 points: 100 becomes 120. Zooming also takes the view back to the top,
    // which is why the scroll bar was moved to 200 first.
    EXPECT_EQ(w->QRPreview->Zoom(), 120);
    EXPECT_EQ(w->QRPreview->verticalScrollBar()->value(), 0);
    QTest::keyClick(w->QRPreview, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(w->QRPreview->Zoom(), 100);
    QTest::keyClick(w->QRPreview, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(w->QRPreview->Zoom(), 120);
    // The zoom keys follow the same exact rule as the page keys: Ctrl with Shift isn't Ctrl alone,
    // so the zoom stays at 120.
    QTest::keyClick(w->QRPreview, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w->QRPreview->Zoom(), 120);
    w->QRPreview->SetZoom(100);
    // With Ctrl held, a quarter of the wheel's turn is added to the zoom: 120 / 4 = 30 takes 100
    // to 130.
    Wheel(w->QRPreview->viewport(), 120, Qt::ControlModifier);
    EXPECT_EQ(w->QRPreview->Zoom(), 130);
    Wheel(w->QRPreview->viewport(), -10, Qt::ControlModifier);  // -2.5 truncates to -2
    EXPECT_EQ(w->QRPreview->Zoom(), 128);
    // Without Ctrl the wheel scrolls: one notch down scrolls 120 down.
    w->QRPreview->verticalScrollBar()->setValue(300);
    Wheel(w->QRPreview->viewport(), -120, Qt::NoModifier);
    EXPECT_EQ(w->QRPreview->verticalScrollBar()->value(), 420);
    // The Up key scrolls by 50, from 420 to 370.
    QTest::keyClick(w->QRPreview, Qt::Key_Up);
    EXPECT_EQ(w->QRPreview->verticalScrollBar()->value(), 370);
    // Limits: 2..2000.
    w->QRPreview->SetZoom(1990);
    // A step that would pass a limit is dropped, not shortened: 1990 + 20 = 2010 leaves the zoom
    // at 1990. Below, 10 - 20 = -10 leaves it at 10.
    w->tbZoomIn->click();
    EXPECT_EQ(w->QRPreview->Zoom(), 1990);
    w->QRPreview->SetZoom(10);
    w->tbZoomOut->click();
    EXPECT_EQ(w->QRPreview->Zoom(), 10);
    // The zoom-mode buttons exclude one another.
    w->tbZoom100->click();
    EXPECT_EQ(w->QRPreview->Zoom(), 100);
    EXPECT_TRUE(w->tbZoom100->isChecked());
    EXPECT_FALSE(w->tbZoomToWidth->isChecked());
    w->tbZoomToWidth->click();
    // Fitting to the width means that the page's pixel width times the zoom comes close to the
    // viewport's width. It is compared with some leeway instead of exactly.
    EXPECT_NEAR(w->QRPreview->Zoom() * printer_.Pages()->Paper.WidthPx() / 100.0, w->QRPreview->viewport()->width(),
                10);
}

TEST_F(PreviewTest, EscCloses) {
    auto w = Open();
    // The key goes to the preview area, not to the window, so Esc must close the window from there
    // as well.
    QTest::keyClick(w->QRPreview, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

// One page and three pages cover the singular and the plural caption. The file is saved from one
// window and loaded in another, so the caption and the page count have to come from the file.
TEST_F(PreviewTest, SaveThenLoadSetsTheCaptionByPageCount) {
    for (int pages : {1, 3}) {
        SCOPED_TRACE(pages);
        printer_.SetPages(Model(pages, "Pedido 12"));
        auto w = Open();
        const std::string file = (dir_ / "rel").string();
        ui::test::ScriptedDialogs dialogs;
        // The answer is prepared before the click, because the click opens the dialog and the
        // handler has to fill it in and close it.
        dialogs.ExpectDialog("SaveDialog1", [&](QDialog& d) {
            auto& fd = static_cast<QFileDialog&>(d);
            EXPECT_EQ(fd.windowTitle(), "Salvar para Arquivo");
            EXPECT_TRUE(fd.selectedNameFilter().endsWith("(*.pdf)")) << "PDF is offered first";
            const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
            // A machine without a documents folder can't start the dialog there, so the folder is
            // compared only where it exists.
            if (QDir(documentos).exists()) {
                EXPECT_EQ(fd.directory().absolutePath(), documentos);
            }
            // The list holds the report's own file type plus one entry for each export filter. The
            // own type comes first even though PDF is the one selected when the dialog opens.
            EXPECT_EQ(fd.nameFilters().size(), 1 + static_cast<int>(ExportFilters().size()));
            fd.selectNameFilter(fd.nameFilters().first());
            // The name is given without an extension. The check for rel.RRP after the click shows
            // that the chosen filter adds it.
            fd.selectFile(QString::fromStdString(file));
            d.done(ui::mrOk);
        });
        w->tbSaveToFile->click();
        // This is fatal because the rest of the test loads this very file.
        ASSERT_TRUE(fs::exists(file + ".RRP"));
        // Another window loads it.
        printer_.SetPages(Model(7, "Outro"));
        auto w2 = Open();
        // The second window starts on page 4 of 7, so that both the return to page 1 and the new
        // total can be told apart from leftovers.
        w2->QRPreview->SetPageNumber(4);
        dialogs.ExpectDialog("OpenDialog1", [&](QDialog& d) {
            auto& fd = static_cast<QFileDialog&>(d);
            fd.selectFile(QString::fromStdString(file + ".RRP"));
            d.done(ui::mrOk);
        });
        w2->tbLoadFromFile->click();
        EXPECT_EQ(w2->QRPreview->PageNumber(), 1);
        EXPECT_EQ(w2->windowTitle().toStdString(),
                  "Pedido 12 - " + std::to_string(pages) + (pages == 1 ? " página" : " páginas"));
        EXPECT_EQ(w2->Panel[1]->text(), QString("1/%1").arg(pages));
        EXPECT_TRUE(w2->tbZoomToWidth->isChecked());
    }
}

TEST_F(PreviewTest, SecondFilterExportsCsvAndErrorsAreWrapped) {
    auto w = Open();
    const std::string file = (dir_ / "rel.csv").string();
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("SaveDialog1", [&](QDialog& d) {
        auto& fd = static_cast<QFileDialog&>(d);
        fd.selectNameFilter(fd.nameFilters().at(1));
        fd.selectFile(QString::fromStdString(file));
        d.done(ui::mrOk);
    });
    w->tbSaveToFile->click();
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    // Each page gives one line that ends in CR LF, with its two texts as columns. The text
    // containing a comma is quoted and the plain one isn't. Only the start of the file is
    // compared.
    const std::string inicio = "Página 1,\"valor, 1\"\r\nPágina 2,\"valor, 2\"\r\n";
    EXPECT_EQ(s.str().substr(0, inicio.size()), inicio);
    // A folder that does not exist: the error box, the window stays.
    dialogs
        .ExpectDialog("SaveDialog1",
                      [&](QDialog& d) {
                          auto& fd = static_cast<QFileDialog&>(d);
                          fd.selectNameFilter(fd.nameFilters().first());
                          // Typed in the test's folder (the dialog starts in the user's).
                          fd.setDirectory(QString::fromStdString(dir_.string()));
                          // The name already ends in .RRP, and the path in the expected message
                          // has that extension once, so it must not be added a second time.
                          fd.selectFile("nao/existe.RRP");
                          d.done(ui::mrOk);
                      })
        .ExpectExceptionBox(
            "Ocorreu um erro inesperado tentando executar operação. Erro: Não foi possível gravar o "
            "arquivo " +
            (dir_ / "nao" / "existe.RRP").string());
    w->tbSaveToFile->click();
    // A failed save is only reported. The user keeps the window and can try another place.
    EXPECT_TRUE(w->isVisible());
}

TEST_F(PreviewTest, DamagedFileShowsTheErrorAndKeepsThePages) {
    auto w = Open();
    const std::string file = (dir_ / "ruim.RRP").string();
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the dialog picks the file.
    std::ofstream(file) << "RRPG lixo";
    ui::test::ScriptedDialogs dialogs;
    dialogs
        .ExpectDialog("OpenDialog1",
                      [&](QDialog& d) {
                          static_cast<QFileDialog&>(d).selectFile(QString::fromStdString(file));
                          d.done(ui::mrOk);
                      })
        .ExpectExceptionBox(
            "Ocorreu um erro inesperado tentando executar operação. Erro: Arquivo de relatório inválido ou danificado");
    w->tbLoadFromFile->click();
    // A file that can't be read must not touch what is on show: the five pages and the caption set
    // in SetUp() are still there after the error box.
    EXPECT_EQ(printer_.PageCount(), 5);
    EXPECT_EQ(w->windowTitle(), "Relatório");
}

TEST_F(PreviewTest, ReportPreviewGoesThroughTheInstalledInterfaceAndRunsTheReportAgain) {
    InstallSimplePreview();
    TQuickRep rep;
    rep.ReportTitle = "Lista";
    auto& d = rep.AddBand("qrbDetail", TQRBandType::Detail);
    d.Add<TQRLabel>("lbl").Caption = "x";
    int runs = 0;
    // BeforePrint counts how often the report is laid out. PreviewModal() must do that exactly
    // once.
    rep.BeforePrint = [&](TQuickRep&, bool&) { ++runs; };
    ui::test::ScriptedDialogs dialogs;
    dialogs.ExpectDialog("frmQRPreview", [&](QDialog& dlg) {
        // The cast relies on the dialog's name: the script expects frmQRPreview, which is the
        // window that InstallSimplePreview() provides.
        auto& f = static_cast<TfrmQRPreview&>(dlg);
        EXPECT_EQ(f.windowTitle(), "Lista");
        EXPECT_EQ(f.Printer().PageCount(), 1);
        dlg.done(ui::mrClose);
    });
    rep.PreviewModal();
    EXPECT_EQ(runs, 1);
    // The installed interface is global, so it is removed again to keep it from reaching later
    // tests.
    SetPreviewInterface(nullptr);
}

// With the shared image lists in place every tool button shows its picture of
// imgIconesPreview (a theme icon, not the drawn stand-in); "Fechar" keeps its
// caption beside the picture. Before the lists exist the buttons show text.
TEST_F(PreviewTest, ToolButtonsShowThePicturesOfTheSharedList) {
    {
        // The inner block closes this window before the lists are created. Its buttons show the
        // text style used when there are no pictures to take.
        auto semListas = Open();
        EXPECT_TRUE(semListas->tbPrint->icon().isNull());
        EXPECT_EQ(semListas->tbPrint->toolButtonStyle(), Qt::ToolButtonTextOnly);
    }
    ui::TImageLists::Criar();
    // Releases the lists however the test ends, including an early return from a failed ASSERT. It
    // is declared before the window, so it is destroyed after it and the lists outlive the buttons
    // that use them.
    struct ListasLiberadas {
        ~ListasLiberadas() { ui::TImageLists::Liberar(); }
    } liberar;
    auto w = Open();
    const ui::TImageList& lista = ui::ImageLists()->imgIconesPreview;
    // The order matters: a button's place in this array is the picture index it must carry.
    // Comparing the size with ipQuantidade makes the test fail when a picture is added without a
    // button here.
    const QToolButton* botoes[] = {w->tbZoomToWidth,  w->tbZoom100,      w->tbZoomToFit,    w->tbZoomIn,
                                   w->tbZoomOut,      w->tbFirstPage,    w->tbPreviousPage, w->tbNextPage,
                                   w->tbLastPage,     w->tbPrinterSetup, w->tbPrint,        w->tbSaveToFile,
                                   w->tbLoadFromFile, w->tbClose};
    ASSERT_EQ(std::size(botoes), static_cast<std::size_t>(ui::TImageLists::ipQuantidade));
    for (std::size_t i = 0; i < std::size(botoes); ++i) {
        const QToolButton* b = botoes[i];
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_EQ(b->property("ImageIndex").toInt(), static_cast<int>(i)) << "pictures in button order";
        ASSERT_FALSE(b->icon().isNull());
        QImage esperada;
        ASSERT_TRUE(lista.GetBitmap(static_cast<int>(i), esperada));
        // QImage counts pictures in different formats as unequal, so both sides are converted to
        // ARGB32 and only the pixels decide.
        const QImage mostrada = b->icon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(mostrada, esperada.convertToFormat(QImage::Format_ARGB32));
        EXPECT_EQ(b->toolButtonStyle(), b == w->tbClose ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        // Each picture is one of the theme table's rows.
        bool doTema = false;
        // Looks for a row with this list's name and this index, so a picture that isn't in the
        // theme table fails even if the button shows it properly.
        for (const ui::TFiguraDoTema& f : ui::FigurasDoTema())
            doTema = doTema || (std::string(f.lista) == lista.Name() && f.indice == static_cast<int>(i));
        EXPECT_TRUE(doTema);
    }
    EXPECT_EQ(w->tbClose->text(), "Fechar");
    // Saves a picture of the window only when the environment variable names a folder. No check
    // depends on it.
    if (const QString capturas = qEnvironmentVariable("RODERAD_CAPTURAS"); !capturas.isEmpty())
        w->grab().save(capturas + "/TfrmQRPreview.png");
}

// "Ajusta os parâmetros da impressora" chooses the printer among the installed
// ones and returns; Cancelar leaves it as it was.
TEST_F(PreviewTest, PrinterSetupChoosesThePrinterAndReturns) {
    devices::SetPrinterSystem(nullptr);  // the machine's CUPS destinations
    testsupport::FakeCupsQueue fila;
    auto w = Open();
    ui::test::ScriptedDialogs dialogos;
    // Builds the handler for one dialog. Both uses select the same printer in the list, and ok
    // only decides which button is pressed, so a difference in the result can come only from Ok or
    // Cancelar. The queue is captured by reference and has to outlive the dialogs.
    auto escolher = [&](bool ok) {
        return [&fila, ok](QDialog& d) {
            auto* lista = d.findChild<QComboBox*>("cboImpressora");
            ASSERT_NE(lista, nullptr);
            const int i = lista->findText(QString::fromStdString(fila.Name()));
            ASSERT_GE(i, 0);
            lista->setCurrentIndex(i);
            auto* botoes = d.findChild<QDialogButtonBox*>("buttonBox");
            ASSERT_NE(botoes, nullptr);
            for (QAbstractButton* b : botoes->buttons())
                if (b->text() == (ok ? "Ok" : "Cancelar")) b->click();
        };
    };
    // Starts from a name other than the queue's, so that a cancelled choice and an accepted one
    // give different results.
    printer_.PrinterName = "outra";
    dialogos.ExpectDialog("PrinterSetupDialog", escolher(false));
    w->tbPrinterSetup->click();
    EXPECT_EQ(printer_.PrinterName, "outra");
    dialogos.ExpectDialog("PrinterSetupDialog", escolher(true));
    w->tbPrinterSetup->click();
    EXPECT_EQ(printer_.PrinterName, fila.Name());
    EXPECT_TRUE(dialogos.Done());
    EXPECT_TRUE(w->isVisible());
}
