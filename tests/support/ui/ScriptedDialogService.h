#pragma once
// The scripted dialog service of the screen tests (ScriptedDialogs.h) with its
// modal dialogs: a scripted dialog is shown, made active and handed to the
// script's action, which must close it. A password prompt expected as the
// dialog "frmSenha" is the real password form (ui::TfrmSenha), filled as the
// program's service fills it and played by the script's keys.
//
// Header only: link ov_ui, Qt6::Test and GoogleTest.
#include <QApplication>
#include <QDialog>
#include <QMetaObject>
#include <QPointer>
#include <QtTest/QTest>
#include <string>

#include "support/ui/ScriptedDialogs.h"
#include "ui/QtDialogService.h"
#include "ui/SenhaForm.h"

namespace ui::test {

// The dialog's class name without its namespace.
inline std::string ScriptedDialogClassName(const QDialog& dialog) {
    std::string cls = dialog.metaObject()->className();
    auto pos = cls.rfind("::");
    return pos == std::string::npos ? cls : cls.substr(pos + 2);
}
// The name a script gives the dialog: its objectName, else its class name.
inline std::string ScriptedDialogName(const QDialog& dialog) {
    std::string name = dialog.objectName().toStdString();
    return name.empty() ? ScriptedDialogClassName(dialog) : name;
}

inline int RunScriptedDialog(ScriptedDialogService& service, QDialog& dialog) {
    std::string name = ScriptedDialogName(dialog);
    std::string seen = "dialog " + name;
    service.shown.push_back(seen);
    auto& script = service.script;
    if (script.empty() || script.front().kind != ScriptedDialogService::Kind::Dialog ||
        (script.front().dialogName != name && script.front().dialogName != ScriptedDialogClassName(dialog)))
        return service.Unexpected(seen, mrCancel);
    ScriptedDialogService::Expectation e = script.front();
    script.pop_front();
    if (!e.action) return e.answer;
    dialog.setResult(mrNone);
    // With devolverAtivacao, the window that was active gets the
    // activation back when the dialog closes and nothing else took it, as
    // a desktop gives it back (the tests of the whole program).
    QPointer<QWidget> antes = QApplication::activeWindow();
    dialog.show();
    dialog.activateWindow();
    if (!QTest::qWaitForWindowActive(&dialog)) ADD_FAILURE() << "dialog " << name << " did not become active";
    e.action(dialog);
    if (dialog.isVisible()) {
        ADD_FAILURE() << "the script left dialog " << name << " open";
        dialog.done(mrCancel);
    }
    if (service.devolverAtivacao && antes && antes != &dialog && antes->isVisible() && !QApplication::activeWindow())
        QApplication::setActiveWindow(antes);
    return dialog.result() == QDialog::Rejected ? int(mrCancel) : dialog.result();
}

inline PasswordAnswer RunScriptedPasswordForm(ScriptedDialogService& service, const PasswordRequest& request) {
    TfrmSenha form(QApplication::activeWindow());
    // Modal, as the service's exec shows it: it takes the activation from a modal window under it.
    form.setWindowModality(Qt::ApplicationModal);
    form.Preparar(request);
    // Shown and exposed before it is made active, so the activation takes
    // (a window not yet exposed is not activated, and a transient window
    // counts as active while its parent is).
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) ADD_FAILURE() << "the password form was not exposed";
    PasswordAnswer answer;
    answer.ok = RunScriptedDialog(service, form) == mrOk;
    answer.user = form.UsuarioEscolhido();
    return answer;
}

// Every program that includes this header shows its scripted dialogs.
inline const bool kScriptedDialogsShown =
    (ScriptedDialogService::ScriptedDialogRunner() = &RunScriptedDialog,
     ScriptedDialogService::PasswordFormRunner() = &RunScriptedPasswordForm, true);

}  // namespace ui::test
