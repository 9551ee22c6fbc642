/*
 * Puts a product banner above the content of the Ok/Cancel/Help dialog. The constructor builds the
 * fixed parts, while the version text, the icon picture and the band's colour wait for
 * MostrarBanner, which showEvent runs once, ahead of the first show. The name of the program file
 * is shared by the whole process under a mutex, so SetProgramFile affects only the banners filled
 * after it.
 */
#include "fmDlgOkCancelHelpApp.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>
#include <mutex>

#include "brevanto/uVersaoBD.h"
#include "ov_api/uArquivos.h"
#include "qvCtrls.h"

namespace forms {
namespace {

std::mutex fileLock;
std::string& ProgramFile() {
    // Allocated on first use and never deleted, so the string stays valid even for code that runs
    // while static objects are destroyed at exit.
    static auto* file = new std::string;
    return *file;
}

void Fill(QWidget* w, const QColor& c) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, c);
    w->setPalette(pal);
}

}  // namespace

void TfrmDlgOkCancelHelpApp::SetProgramFile(const std::string& fileName) {
    std::lock_guard<std::mutex> guard(fileLock);
    ProgramFile() = fileName;
}

TfrmDlgOkCancelHelpApp::TfrmDlgOkCancelHelpApp(QWidget* parent) : TfrmDlgOkCancelHelp(parent) {
    setObjectName("frmDlgOkCancelHelpApp");
    auto* banner = new QWidget(this);
    banner->setFixedHeight(43);
    shpMain = new QWidget(banner);
    shpMain->setObjectName("shpMain");
    // The banner clips its children, so a 2000 pixel band fills it at any smaller width with no
    // resize handling. The band's 42 pixels and the line's 1 make up the banner's 43.
    shpMain->setGeometry(0, 0, 2000, 42);
    shpBehind = new QWidget(banner);
    shpBehind->setObjectName("shpBehind");
    shpBehind->setGeometry(0, 42, 2000, 1);
    Fill(shpBehind, QColor(128, 128, 128));

    imgAppIcon = new QLabel(shpMain);
    imgAppIcon->setObjectName("imgAppIcon");
    imgAppIcon->setGeometry(7, 6, 32, 32);

    QFont productFont("Tahoma");
    productFont.setPixelSize(17);
    lblProductName = new TqvLabel(shpMain);
    lblProductName->setObjectName("lblProductName");
    lblProductName->setFont(productFont);
    lblProductName->move(45, 2);

    QFont descFont("Tahoma");
    descFont.setPixelSize(9);
    descFont.setBold(true);
    lblAppDescription = new TqvLabel("Sistema de Controle para empresas comerciais", shpMain);
    lblAppDescription->setObjectName("lblAppDescription");
    lblAppDescription->setFont(descFont);
    lblAppDescription->move(45, 24);
    for (TqvLabel* l : {lblProductName, lblAppDescription}) {
        l->SetTransparent(true);
        l->SetFontColor(QColor(245, 245, 245));
    }
    layoutPrincipal->insertWidget(0, banner);
    // The zero left and top margins let the banner touch those edges. The content panel gets its 9
    // pixels on the left back in the next step.
    layoutPrincipal->setContentsMargins(0, 0, 9, 9);
    pnlConteudo->setContentsMargins(9, 0, 0, 0);
}

void TfrmDlgOkCancelHelpApp::MostrarBanner() {
    std::string file;
    {
        // Only the copy is made under the lock, so the version lookup below does not hold up other
        // threads.
        std::lock_guard<std::mutex> guard(fileLock);
        file = ProgramFile();
    }
    // A file named by SetProgramFile shows its own version; this program shows
    // its version, the build's when the file carries none.
    const std::string versao = file.empty() ? brevanto::VersaoProgramaTexto() : core::VersaoArquivo(file);
    lblProductName->SetCaption(QString::fromStdString("Brevanto    " + versao));
    imgAppIcon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    Fill(shpMain, QColor(87, 108, 147));
    // The dialog is at least as wide as the banner's texts.
    const int texto = std::max(static_cast<QWidget*>(lblProductName)->sizeHint().width(),
                               static_cast<QWidget*>(lblAppDescription)->sizeHint().width());
    // The constructor put the label at x = 45, so a widest text of 230 pixels gives 45 + 230 + 12
    // = 287. The layout carries this minimum up to the dialog.
    shpMain->parentWidget()->setMinimumWidth(lblProductName->x() + texto + 12);
}

void TfrmDlgOkCancelHelpApp::showEvent(QShowEvent* event) {
    if (!bannerShown_) {
        bannerShown_ = true;
        MostrarBanner();
    }
    TfrmDlgOkCancelHelp::showEvent(event);
}

}  // namespace forms
