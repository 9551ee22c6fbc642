#pragma once
// The dialog service: every message box, question, password prompt and modal
// dialog of the program goes through the one installed IDialogService. The
// program installs the Qt implementation (QtDialogService.h); tests install a
// scripted one that answers from a script and fails on any prompt it was not
// told to expect.
//
// No Qt header here: QDialog is only named.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QDialog;

namespace ui {

// Results of modal dialogs and message boxes, numbered as the original's.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
};

enum class MsgIcon { None, Information, Warning, Error, Question };

// Buttons of a message box (a set).
enum MsgButtons : unsigned {
    mbOk = 1,
    mbCancel = 2,
    mbYes = 4,
    mbNo = 8,
    mbAbort = 16,
    mbRetry = 32,
    mbIgnore = 64,
    mbOkCancel = mbOk | mbCancel,
    mbYesNo = mbYes | mbNo,
    mbYesNoCancel = mbYes | mbNo | mbCancel,
};

struct MessageBoxRequest {
    std::string text;     // shown unchanged, line breaks included
    std::string caption;  // window title
    MsgIcon icon = MsgIcon::None;
    unsigned buttons = mbOk;
    int defaultButton = mrNone;  // a ModalResult; mrNone: the first button
};

// The password prompt: a list of user names to choose from and a password box.
// Each press of Ok calls `validate` with the chosen name and the typed password;
// the prompt closes with Ok only when it answers true (it shows its own message
// otherwise). Without `validate`, Ok does nothing. With maxTries > 0 the prompt
// closes as cancelled after that many refused passwords.
struct PasswordRequest {
    std::string caption = "Solicitação de Senha";
    // What the password authorises, shown above the list ("" shows nothing).
    std::string purpose;
    std::vector<std::string> users;
    std::function<bool(const std::string& user, const std::string& password)> validate;
    int maxTries = 0;
};
struct PasswordAnswer {
    bool ok = false;
    std::string user;  // the list's entry when the prompt closed (empty list: "")
};

class IDialogService {
public:
    virtual ~IDialogService() = default;
    // Shows a modal message box; returns the ModalResult of the button pressed.
    // Closing the box counts as its Cancel button, else its No, else its only button.
    virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;
    // Runs the password prompt.
    virtual PasswordAnswer PromptPassword(const PasswordRequest& request) = 0;
    // Shows the dialog modally and returns its ModalResult when it closed
    // (closed or rejected without a result: mrCancel).
    virtual int ExecDialog(QDialog& dialog) = 0;
};

// The installed service. Before any is installed, the Qt implementation.
IDialogService& DialogService();
std::shared_ptr<IDialogService> GetDialogService();
// Installs a service (nullptr restores the Qt implementation); returns the
// previous one. In a program without the Qt implementation (no widgets) nullptr
// removes the installed service and the previous one may be nullptr.
std::shared_ptr<IDialogService> SetDialogService(std::shared_ptr<IDialogService> service);

// The application's title: the caption of the standard error box.
void SetApplicationTitle(std::string title);
std::string ApplicationTitle();

// The answer a box gives when it is closed without a button: Cancel when it has
// one, else No, else Ok, else its first button.
int ClosedBoxResult(unsigned buttons);

// ---- the program's standard boxes, all through the installed service. The
// text a box shows passes through TextoParaEquipe (ui/MensagensEquipe.h): an
// English text of the run-time or data layers reaches staff in Portuguese.

int ShowMessageBox(const std::string& text, const std::string& caption, MsgIcon icon, unsigned buttons,
                   int defaultButton = mrNone);
// Caption "Erro", error icon, OK button.
void MostrarErro(const std::string& text);
// Caption "Aviso", warning icon, OK button.
void MostrarAviso(const std::string& text);
// A date box left with a text that is no date: "Data inválida." as every
// refusal reaches staff (the application's title, the error icon).
void MostrarDataInvalida();
// Question icon, Yes and No: true when Yes was pressed.
bool ConfirmarSimNao(const std::string& text, const std::string& caption);
// Question icon, Yes, No and Cancel: mrYes (6), mrNo (7) or mrCancel (2; also
// when the box is closed).
int ConfirmarSimNaoCancelar(const std::string& text, const std::string& caption);
PasswordAnswer PromptPassword(const PasswordRequest& request);
int ExecDialog(QDialog& dialog);

// The standard error box of an exception: the message (a full stop appended
// when it ends in a character that sorts after "."), the application title as
// caption, the error icon and an OK button. The silent exception (rtl::EAbort)
// shows nothing. Off the main thread the box is queued to the main thread
// (rtl::QueueOnMainThread) and shown when its queue runs.
void ShowExceptionBox(const std::exception& e);
// The text that box shows.
std::string ExceptionBoxText(const std::exception& e);

// Runs an event handler: an exception leaving it goes to rtl::ShowException
// (the application-wide handler); returns false when one did.
bool CallHandler(const std::function<void()>& handler);

}  // namespace ui
