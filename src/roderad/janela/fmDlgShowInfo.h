#pragma once
// A modal dialog that shows a caption and a read-only text (the delivery tab
// shows a registered address with it).
#include <string>

#include "forms/fmDlgOkCancelHelpApp.h"

class QLabel;
class QPlainTextEdit;

namespace roderad {

class TfrmDlgShowInfo : public forms::TfrmDlgOkCancelHelpApp {
public:
    explicit TfrmDlgShowInfo(QWidget* parent = nullptr);

    // Creates the dialog with the caption and the text and shows it modally.
    static void Exibir(const std::string& caption, const std::string& texto);

private:
    QLabel* lblInformacoes = nullptr;
    QPlainTextEdit* memInformacoes = nullptr;
};

}  // namespace roderad
