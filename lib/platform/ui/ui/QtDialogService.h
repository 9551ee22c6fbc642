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

}  // namespace ui
