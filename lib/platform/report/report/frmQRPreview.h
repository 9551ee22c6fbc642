#pragma once
// The report preview window.
//
// TfrmQRPreview shows the pages of a printer object (QuickRep.h) with zoom,
// page moves, printing, printer set-up, saving to and loading from our
// page-model file and export through the registered export filters. It sees
// keys before its controls: Esc closes; Page Up / Page Down move one page, or
// to the first / last page with exactly Ctrl; Home and End go to the ends;
// the arrows scroll by 50; Ctrl with + or - zooms by 20. The mouse wheel
// scrolls, or with exactly Ctrl zooms by the wheel delta divided by 4.
// Zooms outside 2..2000 and pages outside 1..page count are ignored.
// The tool buttons show the pictures of the shared image list
// imgIconesPreview (ui/dmImageLists.h) once the shared lists exist, and their
// texts before that; "Fechar" keeps its caption beside the picture.
// "Ajusta os parâmetros da impressora" opens a small dialog
// ("PrinterSetupDialog": the installed printers, "Ok" and "Cancelar") that
// chooses the printer the window's "Imprimir" prints on, and returns.
//
// TQRSimplePreviewInterface is the engine's preview interface that opens this
// window; the program installs it at start-up (InstallSimplePreview).
#include <memory>
#include <string>

#include <QDialog>
#include <QScrollArea>

#include "report/QuickRep.h"

class QLabel;
class QToolBar;
class QToolButton;
class QStatusBar;

namespace report {

// The page view: the current page drawn at the zoom, in a scroll area.
class TQRPreview : public QScrollArea {
    Q_OBJECT
public:
    explicit TQRPreview(QWidget* parent = nullptr);
    void SetPages(std::shared_ptr<TPageModel> pages);
    std::shared_ptr<TPageModel> Pages() const { return pages_; }
    int PageNumber() const { return page_; }
    // Outside 1..page count: nothing changes.
    void SetPageNumber(int page);
    int Zoom() const { return zoom_; }
    // Outside 2..2000: nothing changes.
    void SetZoom(int zoom);
    void ZoomToWidth();
    void ZoomToFit();
    int PageCount() const { return pages_ ? pages_->PageCount() : 0; }

Q_SIGNALS:
    void PageChanged();

private:
    void Relayout();
    std::shared_ptr<TPageModel> pages_;
    int page_ = 1;
    int zoom_ = 100;
    QWidget* view_;
};

class TfrmQRPreview : public QDialog {
    Q_OBJECT
public:
    TfrmQRPreview(QWidget* owner, TQRPrinter& printer);
    ~TfrmQRPreview() override;

    TQRPreview* QRPreview;
    QToolBar* ToolBar1;
    QStatusBar* StatusBar1;
    QLabel* Panel[3];
    QToolButton *tbZoomToWidth, *tbZoom100, *tbZoomToFit, *tbZoomIn, *tbZoomOut, *tbFirstPage, *tbPreviousPage,
        *tbNextPage, *tbLastPage, *tbPrinterSetup, *tbPrint, *tbSaveToFile, *tbLoadFromFile, *tbClose;

    TQRPrinter& Printer() const { return printer_; }
    void AtualizarStatus();
    // The rendering progress; 100 is rendering finished.
    void Progresso(int percent);
    void SalvarEmArquivo();
    void AbrirArquivo();
    // The printer set-up: the printer "Imprimir" prints on.
    void AjustarImpressora();

    // The save dialog's filter list: our file first, then each export filter.
    static QStringList FiltrosSalvar();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ToolButtonClick(QToolButton* button);
    void ZoomMode(QToolButton* pressed);
    void ZoomBy(int delta);
    bool Key(int key, Qt::KeyboardModifiers mods);
    QToolButton* AddButton(const char* name, int tag, const char* hint, const char* text, int picture);
    TQRPrinter& printer_;
};

class TQRSimplePreviewInterface : public TQRPreviewInterface {
public:
    void Show(TQRPrinter& printer) override;
    void ShowModal(TQRPrinter& printer) override;
};

// Installs TQRSimplePreviewInterface as the engine's preview.
void InstallSimplePreview();

}  // namespace report
