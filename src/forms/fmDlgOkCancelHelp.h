#pragma once
// TfrmDlgOkCancelHelp: the dialog with the buttons "Ok" (closes with Ok),
// "Cancela" (the cancel button, closes with Cancel) and "Ajuda" (no action of
// its own: it shows only in a dialog that gives it one, an OnClick handler or
// a connection, before the dialog is first shown) at the bottom right, on a
// white background. The form sees keys
// first: Ctrl+Enter presses Ok whichever control has the focus. Descendants put
// their controls in pnlConteudo. Dialogs that validate before closing give
// btnOk the modal result mrNone and call SetModalResult(ui::mrOk) in its
// OnClick once the input is valid.
#include "fmDlgGeneric.h"

class QHBoxLayout;
class QVBoxLayout;

namespace forms {

class TqvButton;

class TfrmDlgOkCancelHelp : public TfrmDlgGeneric {
    Q_OBJECT
public:
    explicit TfrmDlgOkCancelHelp(QWidget* parent = nullptr);

    QWidget* pnlConteudo = nullptr;  // the descendant's area, above the buttons
    TqvButton* btnOk = nullptr;
    TqvButton* btnCancela = nullptr;
    TqvButton* btnAjuda = nullptr;

protected:
    bool FormKeyDown(QKeyEvent& key) override;
    void showEvent(QShowEvent* event) override;
    QVBoxLayout* layoutPrincipal = nullptr;
    QHBoxLayout* layoutBotoes = nullptr;
};

}  // namespace forms
