#pragma once
// TfrmDlgOkCancelHelpApp: the Ok/Cancel/Help dialog with the product banner
// across the top (the application icon, "Brevanto    " and the program's
// version, and the line "Sistema de Controle para empresas comerciais").
#include "fmDlgOkCancelHelp.h"

class QLabel;

namespace forms {

class TqvLabel;

class TfrmDlgOkCancelHelpApp : public TfrmDlgOkCancelHelp {
    Q_OBJECT
public:
    explicit TfrmDlgOkCancelHelpApp(QWidget* parent = nullptr);

    QWidget* shpMain = nullptr;    // the band, 42 pixels high
    QWidget* shpBehind = nullptr;  // the line under it
    QLabel* imgAppIcon = nullptr;
    TqvLabel* lblProductName = nullptr;
    TqvLabel* lblAppDescription = nullptr;

    // Fills the banner; runs before the dialog is first shown.
    virtual void MostrarBanner();

    // The program file whose version the banner shows (default: this program,
    // brevanto::VersaoProgramaTexto).
    static void SetProgramFile(const std::string& fileName);

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool bannerShown_ = false;
};

}  // namespace forms
