/*
 * Shows prepared report pages in a window with toolbar, status bar and zoom, and lets the user
 * print, save or open them. The scroll area keeps the model, the current page and the zoom, while
 * its inner widget reads that state at each repaint and draws through DrawPage. The window turns
 * buttons, keys and the wheel into calls on the scroll area, whose PageChanged signal refreshes
 * the status bar. The TQRPrinter passed in is the source of the pages, so after printing or
 * loading the new model must be handed over with SetPages. The interface class at the end opens
 * the window and returns once it has closed.
 */
#include "report/frmQRPreview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "devices/Printers.h"
#include "report/ExportFilters.h"
#include "report/Painter.h"
#include "rtl/Format.h"
#include "ui/DialogService.h"
#include "ui/DialogoArquivo.h"
#include "ui/dmImageLists.h"

namespace report {

namespace {

// The page drawn at the preview's zoom.
class PageView : public QWidget {
public:
    // Keeps no page state of its own, just a reference to the scroll area, which owns this widget
    // and so outlives it.
    explicit PageView(TQRPreview& owner) : QWidget(nullptr), owner_(owner) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const auto pages = owner_.Pages();
        // An empty model still has current page 1, which is above its count of 0; a blank white
        // sheet is shown then.
        if (!pages || owner_.PageNumber() < 1 || owner_.PageNumber() > pages->PageCount()) return;
        // At 100% one model unit is one logical pixel. Zoom works through the painter's scale
        // alone, so the items and the dpi given to DrawPage do not change with it.
        const double z = owner_.Zoom() / 100.0;
        p.scale(z, z);
        // Page numbers count from 1, the vector from 0.
        DrawPage(p, pages->Pages[static_cast<std::size_t>(owner_.PageNumber() - 1)], logicalDpiY());
    }

private:
    TQRPreview& owner_;
};

// The %s takes the text of the exception caught while saving or opening.
constexpr const char* kErroOperacao = "Ocorreu um erro inesperado tentando executar operação. Erro: %s";

}  // namespace

// ---------------------------------------------------------------------------

TQRPreview::TQRPreview(QWidget* parent) : QScrollArea(parent) {
    setObjectName("QRPreview");
    view_ = new PageView(*this);
    setWidget(view_);  // the scroll area owns it
    // Relayout sets the view's size from the paper and the zoom; a resizable widget would be
    // stretched to the viewport instead.
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Dark);
    Relayout();
}

// Shares ownership, so the shown model stays alive even if the printer replaces its own. The page
// is set directly because SetPageNumber ignores a number that is already current, and the signal
// must go out for a new model in any case. The zoom is kept.
void TQRPreview::SetPages(std::shared_ptr<TPageModel> pages) {
    pages_ = std::move(pages);
    page_ = 1;
    Relayout();
    Q_EMIT PageChanged();
}

void TQRPreview::SetPageNumber(int page) {
    // Out-of-range numbers are ignored, not clamped. The previous and next commands rely on this
    // and do no checks of their own at either end.
    if (page < 1 || page > PageCount() || page == page_) return;
    page_ = page;
    view_->update();
    Q_EMIT PageChanged();
}

void TQRPreview::SetZoom(int zoom) {
    // A request outside 2 to 2000 leaves the zoom as it is: at 15%, a step of -20 asks for -5 and
    // nothing happens.
    if (zoom < 2 || zoom > 2000) return;
    zoom_ = zoom;
    Relayout();
}

// Works from the viewport's width at the moment of the call, less 4 pixels of slack. With 1204
// pixels and a paper 800 units wide, 1200 * 100 / 800 gives 150%. The cast rounds down, so the
// page does not come out wider than the space.
void TQRPreview::ZoomToWidth() {
    if (!pages_) return;
    const double w = pages_->Paper.WidthPx();
    const int avail = viewport()->width() - 4;
    SetZoom(static_cast<int>(avail * 100.0 / w));
}

void TQRPreview::ZoomToFit() {
    if (!pages_) return;
    const double w = pages_->Paper.WidthPx(), h = pages_->Paper.HeightPx();
    // The tighter direction decides: a paper of 800 x 1000 in a viewport of 1204 x 604 allows 150%
    // across but 60% down, so 60% is used.
    const double z = std::min((viewport()->width() - 4) * 100.0 / w, (viewport()->height() - 4) * 100.0 / h);
    SetZoom(static_cast<int>(z));
}

void TQRPreview::Relayout() {
    const double z = zoom_ / 100.0;
    // Without a model a default paper gives the blank sheet its size.
    const TPaper paper = pages_ ? pages_->Paper : TPaper{};
    view_->resize(static_cast<int>(paper.WidthPx() * z), static_cast<int>(paper.HeightPx() * z));
    // Needed besides the resize, which causes no repaint when the new model has the same paper
    // size and zoom.
    view_->update();
}

// ---------------------------------------------------------------------------

QToolButton* TfrmQRPreview::AddButton(const char* name, int tag, const char* hint, const char* text, int picture) {
    // The button is created as a child of ToolBar1, so the toolbar must exist before the first
    // call.
    auto* b = new QToolButton(ToolBar1);
    b->setObjectName(name);
    // ToolButtonClick chooses its action by this number. It handles 7 to 10; the other buttons are
    // connected to handlers of their own.
    b->setProperty("tag", tag);
    b->setProperty("ImageIndex", picture);
    b->setToolTip(QString::fromUtf8(hint));
    b->setText(QString::fromUtf8(text));
    // The picture of the shared list; before the shared lists exist (or for a
    // picture they lack) the button shows its text instead.
    QImage image;
    if (const ui::TImageLists* lists = ui::ImageLists(); lists && lists->imgIconesPreview.GetBitmap(picture, image)) {
        b->setIcon(QIcon(QPixmap::fromImage(image)));
        // The close button keeps its caption next to the picture; the others show the picture
        // alone, with the hint as tooltip.
        b->setToolButtonStyle(picture == ui::TImageLists::ipFechar ? Qt::ToolButtonTextBesideIcon
                                                                   : Qt::ToolButtonIconOnly);
    } else {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    b->setAutoRaise(true);
    // A click leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    ToolBar1->addWidget(b);
    return b;
}

// The order matters: the toolbar comes before its buttons, and the status panels and the
// PageChanged connection come before SetPages, whose signal writes to those panels at once. The
// printer is held by reference and must outlive the window.
TfrmQRPreview::TfrmQRPreview(QWidget* owner, TQRPrinter& printer) : QDialog(owner), printer_(printer) {
    setObjectName("frmQRPreview");
    setWindowTitle(QString::fromUtf8("Pré-visualização"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowState(Qt::WindowMaximized);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setIconSize(QSize(16, 16));
    tbZoomToWidth =
        AddButton("tbZoomToWidth", 0, "Ajusta a página a largura da tela", "Largura", ui::TImageLists::ipZoomLargura);
    tbZoom100 = AddButton("tbZoom100", 0, "Ajusta a página ao tamanho real", "100%", ui::TImageLists::ipZoom100);
    tbZoomToFit =
        AddButton("tbZoomToFit", 0, "Mostra a página inteira na tela", "Página", ui::TImageLists::ipZoomPagina);
    tbZoomIn = AddButton("tbZoomIn", 1, "Aumenta o zoom", "+", ui::TImageLists::ipZoomMais);
    tbZoomOut = AddButton("tbZoomOut", 2, "Diminue o zoom", "-", ui::TImageLists::ipZoomMenos);
    ToolBar1->addSeparator();
    tbFirstPage = AddButton("tbFirstPage", 3, "Volta para a página inicial", "|<", ui::TImageLists::ipPrimeiraPagina);
    tbPreviousPage = AddButton("tbPreviousPage", 4, "Volta uma página", "<", ui::TImageLists::ipPaginaAnterior);
    tbNextPage = AddButton("tbNextPage", 5, "Avança um página", ">", ui::TImageLists::ipProximaPagina);
    tbLastPage = AddButton("tbLastPage", 6, "Avança para última página", ">|", ui::TImageLists::ipUltimaPagina);
    ToolBar1->addSeparator();
    tbPrinterSetup = AddButton("tbPrinterSetup", 7, "Ajusta os parâmetros da impressora", "Impressora",
                               ui::TImageLists::ipConfigurarImpressora);
    tbPrint = AddButton("tbPrint", 8, "Imprimir", "Imprimir", ui::TImageLists::ipImprimir);
    ToolBar1->addSeparator();
    const std::string tipo = kPageModelFileTypeName;
    const std::string dicaSalvar = "Salvar o relatório em arquivo " + tipo;
    const std::string dicaAbrir = "Abre um arquivo " + tipo + " salvo ";
    tbSaveToFile = AddButton("tbSaveToFile", 9, dicaSalvar.c_str(), "Salvar", ui::TImageLists::ipSalvar);
    tbLoadFromFile = AddButton("tbLoadFromFile", 10, dicaAbrir.c_str(), "Abrir", ui::TImageLists::ipAbrir);
    ToolBar1->addSeparator();
    tbClose = AddButton("tbClose", 11, "Fecha tela de visualização", "Fechar", ui::TImageLists::ipFechar);
    // Only these three show a lasting mode; ZoomMode keeps exactly one of them pressed.
    for (QToolButton* b : {tbZoomToWidth, tbZoom100, tbZoomToFit}) b->setCheckable(true);
    tbZoomToWidth->setChecked(true);

    QRPreview = new TQRPreview(this);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    for (int i = 0; i < 3; ++i) {
        Panel[i] = new QLabel(StatusBar1);
        Panel[i]->setObjectName(QString("Panel%1").arg(i));
        // The last panel takes the spare width, since it carries the longest text.
        StatusBar1->addWidget(Panel[i], i == 2 ? 1 : 0);
    }
    Panel[2]->setText(QString::fromUtf8("Gerando o relatório"));
    layout->addWidget(ToolBar1);
    layout->addWidget(QRPreview, 1);
    layout->addWidget(StatusBar1);

    // A click toggles a checkable button by itself; ZoomMode then sets all three, so clicking the
    // pressed one again does not release it.
    connect(tbZoomToWidth, &QToolButton::clicked, this, [this] {
        ZoomMode(tbZoomToWidth);
        QRPreview->ZoomToWidth();
    });
    connect(tbZoom100, &QToolButton::clicked, this, [this] {
        ZoomMode(tbZoom100);
        QRPreview->SetZoom(100);
    });
    connect(tbZoomToFit, &QToolButton::clicked, this, [this] {
        ZoomMode(tbZoomToFit);
        QRPreview->ZoomToFit();
    });
    connect(tbZoomIn, &QToolButton::clicked, this, [this] { ZoomBy(20); });
    connect(tbZoomOut, &QToolButton::clicked, this, [this] { ZoomBy(-20); });
    connect(tbFirstPage, &QToolButton::clicked, this, [this] { QRPreview->SetPageNumber(1); });
    connect(tbPreviousPage, &QToolButton::clicked, this,
            [this] { QRPreview->SetPageNumber(QRPreview->PageNumber() - 1); });
    connect(tbNextPage, &QToolButton::clicked, this, [this] { QRPreview->SetPageNumber(QRPreview->PageNumber() + 1); });
    connect(tbLastPage, &QToolButton::clicked, this, [this] { QRPreview->SetPageNumber(printer_.PageCount()); });
    // These four go through one method, which runs them inside ui::CallHandler and tells them
    // apart by tag.
    for (QToolButton* b : {tbPrinterSetup, tbPrint, tbSaveToFile, tbLoadFromFile})
        connect(b, &QToolButton::clicked, this, [this, b] { ToolButtonClick(b); });
    connect(tbClose, &QToolButton::clicked, this, [this] { close(); });
    connect(QRPreview, &TQRPreview::PageChanged, this, [this] { AtualizarStatus(); });

    QRPreview->SetPages(printer_.Pages());
    if (!printer_.Title().empty()) setWindowTitle(QString::fromStdString(printer_.Title()));

    // Keys before the controls; the wheel over the page.
    qApp->installEventFilter(this);
    // The application filter sees key presses for every widget, whichever has the focus. This one
    // catches the wheel before the scroll area scrolls by its own steps.
    QRPreview->viewport()->installEventFilter(this);
}

// Taken off before the child widgets are destroyed, so that no key press reaches Key while they
// are going away.
TfrmQRPreview::~TfrmQRPreview() { qApp->removeEventFilter(this); }

// The native page format comes first, then one entry per export filter in the order of
// ExportFilters(). SalvarEmArquivo turns the position back into a filter, so both must keep that
// order. Each filter is created just long enough to read its description.
QStringList TfrmQRPreview::FiltrosSalvar() {
    QStringList filtros;
    filtros << QString::fromStdString(std::string(kPageModelFileTypeName) + " File (*." + kPageModelFileExtension +
                                      ")");
    for (const auto& make : ExportFilters()) filtros << QString::fromStdString(make()->Description());
    return filtros;
}

void TfrmQRPreview::AtualizarStatus() {
    // Current page and total, as in "2/7"; the page comes from the preview and the total from the
    // printer.
    Panel[1]->setText(QString::fromStdString(rtl::Format("%d/%d", QRPreview->PageNumber(), printer_.PageCount())));
    tbPrint->setEnabled(true);
    tbSaveToFile->setEnabled(true);
    tbLoadFromFile->setEnabled(true);
}

// Receives the percentages while printing, and a plain 100 when the window is shown. From 100
// upwards the text is fixed at "100%" and the last panel reports completion.
void TfrmQRPreview::Progresso(int percent) {
    AtualizarStatus();
    Panel[0]->setText(QString::number(percent) + "%");
    if (percent >= 100) {
        Panel[0]->setText("100%");
        Panel[2]->setText(QString::fromUtf8("Concluído"));
    }
}

// Changes the look of the buttons only; the caller sets the zoom itself.
void TfrmQRPreview::ZoomMode(QToolButton* pressed) {
    for (QToolButton* b : {tbZoomToWidth, tbZoom100, tbZoomToFit}) b->setChecked(b == pressed);
}

void TfrmQRPreview::ZoomBy(int delta) {
    // Returns to the top of the page before the size changes. The step is in percentage points, so
    // 100 becomes 120 or 80.
    QRPreview->verticalScrollBar()->setValue(0);
    QRPreview->SetZoom(QRPreview->Zoom() + delta);
}

void TfrmQRPreview::ToolButtonClick(QToolButton* button) {
    ui::CallHandler([&] {
        switch (button->property("tag").toInt()) {
            case 7:
                AjustarImpressora();
                break;
            case 8:
                printer_.Print([this](int p) { Progresso(p); });
                // Print may have prepared the report again and replaced the printer's model. The
                // preview takes the new one and goes back to page 1; if Print throws, the old
                // pages stay on view.
                QRPreview->SetPages(printer_.Pages());
                break;
            case 9:
                SalvarEmArquivo();
                break;
            case 10:
                AbrirArquivo();
                break;
            default:
                break;
        }
    });
}

// Changes just the printer's name, which takes effect at the next Print; nothing is prepared or
// sent here.
void TfrmQRPreview::AjustarImpressora() {
    QDialog dlg(this);
    dlg.setObjectName("PrinterSetupDialog");
    dlg.setWindowTitle(QString::fromUtf8("Configurar impressora"));
    auto* layout = new QVBoxLayout(&dlg);
    layout->addWidget(new QLabel(QString::fromUtf8("Impressora:"), &dlg));
    auto* lista = new QComboBox(&dlg);
    lista->setObjectName("cboImpressora");
    lista->setMinimumWidth(280);
    const auto sistema = devices::GetPrinterSystem();
    for (const std::string& nome : sistema->PrinterNames()) lista->addItem(QString::fromStdString(nome));
    // An empty name stands for the default printer, so that one is shown as selected. Confirming
    // the dialog then stores its name explicitly.
    const std::string atual = printer_.PrinterName.empty() ? sistema->DefaultPrinter() : printer_.PrinterName;
    // MatchFixedString ignores case, as FindPrinter does. A name that is not in the list gives
    // index -1, nothing is selected, and Ok without a choice leaves the name unchanged.
    lista->setCurrentIndex(lista->findText(QString::fromStdString(atual), Qt::MatchFixedString));
    layout->addWidget(lista);
    auto* botoes = new QDialogButtonBox(&dlg);
    botoes->setObjectName("buttonBox");
    botoes->addButton("Ok", QDialogButtonBox::AcceptRole);
    botoes->addButton("Cancelar", QDialogButtonBox::RejectRole);
    // Closes with the application's own result code, since that is what the return value of
    // ExecDialog is compared with below.
    connect(botoes, &QDialogButtonBox::accepted, &dlg, [&dlg] { dlg.done(ui::mrOk); });
    connect(botoes, &QDialogButtonBox::rejected, &dlg, [&dlg] { dlg.done(ui::mrCancel); });
    layout->addWidget(botoes);
    if (ui::ExecDialog(dlg) == ui::mrOk && lista->currentIndex() >= 0)
        printer_.PrinterName = lista->currentText().toStdString();
}

void TfrmQRPreview::SalvarEmArquivo() {
    QFileDialog dlg(this, QString::fromUtf8("Salvar para Arquivo"));
    dlg.setObjectName("SaveDialog1");
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    ui::PrepararDialogoArquivo(dlg);
    dlg.setNameFilters(FiltrosSalvar());
    // PDF is the usual choice.
    for (const QString& f : FiltrosSalvar())
        if (f.endsWith("(*.pdf)")) dlg.selectNameFilter(f);
    if (ui::ExecDialog(dlg) != ui::mrOk || dlg.selectedFiles().isEmpty()) return;
    // A name without extension takes the chosen type's.
    QString arquivo = dlg.selectedFiles().first();
    const QString tipo = dlg.selectedNameFilter();
    // Takes the extension out of the filter text: in "X (*.pdf)" the bracket is at 2 and the
    // length is 9, so mid starts at 5 and takes 9 - 2 - 4 = 3 characters, "pdf". A name that
    // already has a suffix is kept as typed.
    if (const qsizetype i = tipo.lastIndexOf("(*."); i >= 0 && QFileInfo(arquivo).suffix().isEmpty())
        arquivo += "." + tipo.mid(i + 3, tipo.size() - i - 4);
    const std::string nome = arquivo.toStdString();
    // Position of the chosen filter counted from 1. 1 is the native format, and so is 0, when the
    // text is not in the list; 2 is the first export filter, hence the k - 2 below.
    const int k = static_cast<int>(FiltrosSalvar().indexOf(dlg.selectedNameFilter())) + 1;
    try {
        if (k <= 1) {
            printer_.Save(nome);
        } else {
            const auto& filtros = ExportFilters();
            if (k - 2 >= static_cast<int>(filtros.size())) return;
            std::unique_ptr<TQRExportFilter> filtro = filtros[static_cast<std::size_t>(k - 2)]();
            // Thrown inside the try, so this message too reaches the user wrapped in
            // kErroOperacao.
            if (!printer_.Pages()) throw EReportError("Não há páginas preparadas");
            filtro->Export(*printer_.Pages(), nome);
        }
    } catch (const std::exception& e) {
        throw EReportError(rtl::Format(kErroOperacao, std::string(e.what())));
    }
}

void TfrmQRPreview::AbrirArquivo() {
    QFileDialog dlg(this, QString::fromUtf8("Abrir Arquivo"));
    dlg.setObjectName("OpenDialog1");
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    ui::PrepararDialogoArquivo(dlg);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(
        QString::fromStdString(std::string(kPageModelFileTypeName) + " File (*." + kPageModelFileExtension + ")"));
    if (ui::ExecDialog(dlg) != ui::mrOk || dlg.selectedFiles().isEmpty()) return;
    const std::string nome = dlg.selectedFiles().first().toStdString();
    try {
        // A failed load throws before the preview is touched, so the pages on screen stay as they
        // were.
        printer_.Load(nome);
    } catch (const std::exception& e) {
        throw EReportError(rtl::Format(kErroOperacao, std::string(e.what())));
    }
    QRPreview->SetPages(printer_.Pages());
    // A file without a title takes its full path as title, and the window caption below is built
    // from it.
    if (printer_.Title().empty()) printer_.SetTitle(nome);
    const int n = printer_.PageCount();
    // Builds a caption such as "Vendas - 1 página" or "Vendas - 3 páginas".
    setWindowTitle(
        QString::fromStdString(printer_.Title() + " - " + std::to_string(n) + (n == 1 ? " página" : " páginas")));
    ZoomMode(tbZoomToWidth);
    // Has to follow SetPages, because the width is computed from the paper of the model just
    // loaded.
    QRPreview->ZoomToWidth();
    AtualizarStatus();
}

// Returns true when the key was used, which stops it from reaching the focused widget. Page
// changes need no range check, as SetPageNumber ignores numbers outside the document, and the
// scroll bars clamp their own values.
bool TfrmQRPreview::Key(int key, Qt::KeyboardModifiers mods) {
    // Keys of the numeric pad carry an extra modifier; without removing it, Ctrl and the pad's
    // plus would fail the exact comparison below.
    mods &= ~Qt::KeypadModifier;
    const bool soCtrl = mods == Qt::ControlModifier;
    QScrollBar* h = QRPreview->horizontalScrollBar();
    QScrollBar* v = QRPreview->verticalScrollBar();
    switch (key) {
        case Qt::Key_Escape:
            close();
            return true;
        case Qt::Key_PageUp:
            QRPreview->SetPageNumber(soCtrl ? 1 : QRPreview->PageNumber() - 1);
            return true;
        case Qt::Key_PageDown:
            QRPreview->SetPageNumber(soCtrl ? printer_.PageCount() : QRPreview->PageNumber() + 1);
            return true;
        case Qt::Key_Home:
            QRPreview->SetPageNumber(1);
            return true;
        case Qt::Key_End:
            QRPreview->SetPageNumber(printer_.PageCount());
            return true;
        case Qt::Key_Left:
            h->setValue(h->value() - 50);
            return true;
        case Qt::Key_Right:
            h->setValue(h->value() + 50);
            return true;
        case Qt::Key_Up:
            v->setValue(v->value() - 50);
            return true;
        case Qt::Key_Down:
            v->setValue(v->value() + 50);
            return true;
        case Qt::Key_Plus:
            // A plus or minus without Ctrl is passed on as an ordinary key.
            if (!soCtrl) return false;
            ZoomBy(20);
            return true;
        case Qt::Key_Minus:
            if (!soCtrl) return false;
            ZoomBy(-20);
            return true;
        default:
            return false;
    }
}

bool TfrmQRPreview::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        // The filter hears the whole application, so keys are taken only when their widget belongs
        // to this window. Dialogs opened from here are windows of their own and keep their keys,
        // Escape included. Receivers that are not widgets give a null cast and pass through.
        if (w && (w == this || isAncestorOf(w)) && w->window() == this) {
            auto* k = static_cast<QKeyEvent*>(event);
            return Key(k->key(), k->modifiers());
        }
        return false;
    }
    if (event->type() == QEvent::Wheel && watched == QRPreview->viewport()) {
        auto* we = static_cast<QWheelEvent*>(event);
        // A usual wheel notch is 120: with Ctrl the zoom moves by 120 / 4 = 30 points, otherwise
        // the page scrolls by 120 pixels. Turning the wheel forward gives a positive delta and so
        // a smaller scroll value, towards the top.
        const int delta = we->angleDelta().y();
        Qt::KeyboardModifiers mods = we->modifiers();
        if (mods == Qt::ControlModifier) {
            QRPreview->SetZoom(QRPreview->Zoom() + delta / 4);
        } else {
            QScrollBar* v = QRPreview->verticalScrollBar();
            v->setValue(v->value() - delta);
        }
        // Consumed in both cases, or the scroll area would scroll a second time.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmQRPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    AtualizarStatus();
    // The pages are prepared before the window opens: rendering has finished.
    Progresso(100);
}

void TfrmQRPreview::closeEvent(QCloseEvent* event) {
    QDialog::closeEvent(event);
    // Replaces the result left by the base class with mrClose. If the event was not accepted, the
    // window stays open and no result is set.
    if (event->isAccepted()) done(ui::mrClose);
}

// ---------------------------------------------------------------------------

void TQRSimplePreviewInterface::Show(TQRPrinter& printer) {
    // Shown without modality; the caller waits until it closes.
    auto* w = new TfrmQRPreview(nullptr, printer);
    // Closing deletes the window, and its destroyed signal ends the loop. The connection is made
    // before show, so a window that closes early is not missed. As this call returns only after
    // that, the printer reference stays valid for the window's whole life.
    w->setAttribute(Qt::WA_DeleteOnClose);
    QEventLoop loop;
    QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    w->show();
    loop.exec();
}

// The window lives on the stack, so it must not delete itself on close as the one in Show does.
void TQRSimplePreviewInterface::ShowModal(TQRPrinter& printer) {
    TfrmQRPreview w(nullptr, printer);
    ui::ExecDialog(w);
}

// Makes this window the preview the report module uses; the shared pointer hands the instance over
// to it.
void InstallSimplePreview() { SetPreviewInterface(std::make_shared<TQRSimplePreviewInterface>()); }

}  // namespace report
