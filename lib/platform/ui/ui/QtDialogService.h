#pragma once
// The dialog service on Qt Widgets: QMessageBox boxes over the active window,
// the password form TfrmSenha, QDialog::exec.
#include "ui/DialogService.h"

namespace ui {

class QtDialogService final : public IDialogService {
public:
    // Without a QApplication (a console run) the boxes go to the standard error
    // and are answered as closed; prompts and dialogs are cancelled.
    int ShowMessageBox(const MessageBoxRequest& request) override;
    PasswordAnswer PromptPassword(const PasswordRequest& request) override;
    int ExecDialog(QDialog& dialog) override;
};

// The answer a box gives when it is closed without a button: Cancel when it has
// one, else No, else Ok, else its first button.
int ClosedBoxResult(unsigned buttons);

}  // namespace ui
