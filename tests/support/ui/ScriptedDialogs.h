#pragma once
// The scripted dialog service of the tests. While a ScriptedDialogs object
// lives it is the installed dialog service and rtl::ShowException shows the
// standard error box through it. Each prompt the code shows must be the next
// one of the script, in order; a prompt the script does not expect there fails
// the test (and is answered as closed or cancelled). Expectations left unused
// when the object goes fail the test too.
//
//   ui::test::ScriptedDialogs dialogs;
//   dialogs.ExpectError("Data inválida")
//          .ExpectQuestion("Confirmação", "Excluir?", ui::mrYes)
//          .ExpectDialog("frmDlgGetData", [](QDialog& d) { ...; d.done(ui::mrOk); });
//
// This header takes no Qt Widgets, so code without widgets (the order domain)
// is tested with it: message boxes and password prompts. Scripted modal
// dialogs are shown by ScriptedDialogService.h, which the screen tests
// include; without it a modal dialog fails the test.
//
// Header only: link ov_dialogos and GoogleTest.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "rtl/MainThread.h"
#include "ui/DialogService.h"

namespace ui::test {

inline const char* IconName(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::None:
            return "none";
        case MsgIcon::Information:
            return "information";
        case MsgIcon::Warning:
            return "warning";
        case MsgIcon::Error:
            return "error";
        case MsgIcon::Question:
            return "question";
    }
    return "?";
}

class ScriptedDialogService final : public IDialogService {
public:
    enum class Kind { Message, Password, Dialog };

    struct Expectation {
        Kind kind = Kind::Message;
        // Message
        MsgIcon icon = MsgIcon::None;
        std::string caption;
        std::string text;
        bool textIsFragment = false;
        int answer = mrOk;
        // Password
        std::optional<std::string> user;  // the entry to choose; none: keep the first
        std::vector<std::string> passwords;
        std::optional<std::string> purpose;  // what the prompt must say it authorises; none: anything
        // Dialog
        std::string dialogName;
        std::function<void(QDialog&)> action;  // none: answer `answer` without showing it
        // Message: runs while the box is open, before it is answered (another
        // station acting meanwhile).
        std::function<void()> whileShown;
        std::string Describe() const {
            std::ostringstream out;
            switch (kind) {
                case Kind::Message:
                    out << "message box [" << IconName(icon) << "] \"" << caption
                        << "\": " << (textIsFragment ? "...containing " : "") << "\"" << text << "\"";
                    break;
                case Kind::Password:
                    out << "password prompt";
                    if (purpose) out << " \"" << *purpose << "\"";
                    break;
                case Kind::Dialog:
                    out << "dialog " << dialogName;
                    break;
            }
            return out.str();
        }
    };

    std::deque<Expectation> script;
    std::vector<std::string> shown;  // every prompt shown, as described

    int ShowMessageBox(const MessageBoxRequest& request) override {
        std::string seen = std::string("message box [") + IconName(request.icon) + "] \"" + request.caption + "\": \"" +
                           request.text + "\"";
        shown.push_back(seen);
        if (script.empty() || script.front().kind != Kind::Message)
            return Unexpected(seen, ClosedBoxResult(request.buttons));
        const Expectation& e = script.front();
        bool textOk = e.textIsFragment ? request.text.find(e.text) != std::string::npos : request.text == e.text;
        if (e.icon != request.icon || e.caption != request.caption || !textOk)
            return Unexpected(seen, ClosedBoxResult(request.buttons));
        int answer = e.answer;
        const std::function<void()> whileShown = e.whileShown;
        script.pop_front();
        if (whileShown) whileShown();
        unsigned buttons = request.buttons ? request.buttons : unsigned(mbOk);
        if (!HasButton(buttons, answer)) {
            ADD_FAILURE() << "the script answers " << answer << " to a box without that button: " << seen;
            return ClosedBoxResult(buttons);
        }
        return answer;
    }

    PasswordAnswer PromptPassword(const PasswordRequest& request) override {
        std::string seen = "password prompt";
        if (!request.purpose.empty()) seen += " \"" + request.purpose + "\"";
        shown.push_back(seen);
        PasswordAnswer answer;
        if (!request.users.empty()) answer.user = request.users.front();
        // The real password form, expected as the dialog "frmSenha" and played by the script.
        if (!script.empty() && script.front().kind == Kind::Dialog && script.front().dialogName == "frmSenha" &&
            PasswordFormRunner())
            return PasswordFormRunner()(*this, request);
        if (script.empty() || script.front().kind != Kind::Password ||
            (script.front().purpose && *script.front().purpose != request.purpose)) {
            Unexpected(seen, 0);
            return answer;
        }
        Expectation e = script.front();
        script.pop_front();
        if (e.user) {
            bool listed = false;
            for (const auto& u : request.users) listed = listed || u == *e.user;
            if (!listed) {
                ADD_FAILURE() << "the password prompt does not offer the user \"" << *e.user << "\"";
                return answer;
            }
            answer.user = *e.user;
        }
        int refused = 0;
        for (const std::string& password : e.passwords) {
            if (!request.validate) continue;  // Ok does nothing without a validation
            bool valid = false;
            CallHandler([&] { valid = request.validate(answer.user, password); });
            if (valid) {
                answer.ok = true;
                return answer;
            }
            if (request.maxTries > 0 && ++refused >= request.maxTries) break;
        }
        return answer;  // the script ends with Cancel
    }

    // Whether a scripted dialog gives the activation back to the window that
    // had it (see ExecDialog).
    bool devolverAtivacao = false;

    int ExecDialog(QDialog& dialog) override {
        if (!ScriptedDialogRunner()) {
            ADD_FAILURE() << "a modal dialog was shown in a test without the screens' scripted dialogs "
                             "(support/ui/ScriptedDialogService.h)";
            return mrCancel;
        }
        return ScriptedDialogRunner()(*this, dialog);
    }

    // How a scripted modal dialog is shown and answered: set by
    // ScriptedDialogService.h; none in a program without widgets.
    using DialogRunner = int (*)(ScriptedDialogService&, QDialog&);
    static DialogRunner& ScriptedDialogRunner() {
        static DialogRunner runner = nullptr;
        return runner;
    }

    // How the real password form is shown to a script that expects the
    // dialog "frmSenha": set by ScriptedDialogService.h.
    using PasswordRunner = PasswordAnswer (*)(ScriptedDialogService&, const PasswordRequest&);
    static PasswordRunner& PasswordFormRunner() {
        static PasswordRunner runner = nullptr;
        return runner;
    }

    // Fails the test for a prompt the script did not expect there; returns the
    // answer given instead.
    int Unexpected(const std::string& seen, int answer) {
        if (script.empty())
            ADD_FAILURE() << "unexpected " << seen << " (the script expects nothing more)";
        else
            ADD_FAILURE() << "unexpected " << seen << "; the script expects " << script.front().Describe();
        return answer;
    }

private:
    static bool HasButton(unsigned buttons, int result) {
        switch (result) {
            case mrOk:
                return buttons & mbOk;
            case mrCancel:
                return buttons & mbCancel;
            case mrYes:
                return buttons & mbYes;
            case mrNo:
                return buttons & mbNo;
            case mrAbort:
                return buttons & mbAbort;
            case mrRetry:
                return buttons & mbRetry;
            case mrIgnore:
                return buttons & mbIgnore;
            default:
                return false;
        }
    }
};

// The test-facing handle: installs the scripted service for its lifetime.
class ScriptedDialogs {
public:
    ScriptedDialogs() : service_(std::make_shared<ScriptedDialogService>()) {
        previous_ = SetDialogService(service_);
        rtl::SetShowExceptionHandler([](const std::exception& e) { ShowExceptionBox(e); });
    }
    ~ScriptedDialogs() {
        rtl::SetShowExceptionHandler(nullptr);
        SetDialogService(previous_);
        for (const auto& e : service_->script) ADD_FAILURE() << "the code never showed the expected " << e.Describe();
    }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    ScriptedDialogs& ExpectMessage(MsgIcon icon, std::string caption, std::string text, int answer = mrOk) {
        ScriptedDialogService::Expectation e;
        e.kind = ScriptedDialogService::Kind::Message;
        e.icon = icon;
        e.caption = std::move(caption);
        e.text = std::move(text);
        e.answer = answer;
        service_->script.push_back(std::move(e));
        return *this;
    }
    // A box whose text contains the fragment.
    ScriptedDialogs& ExpectMessageContaining(MsgIcon icon, std::string caption, std::string fragment,
                                             int answer = mrOk) {
        ExpectMessage(icon, std::move(caption), std::move(fragment), answer);
        service_->script.back().textIsFragment = true;
        return *this;
    }
    // What runs while the box expected last is open, before its answer.
    ScriptedDialogs& WhileShown(std::function<void()> action) {
        if (service_->script.empty() || service_->script.back().kind != ScriptedDialogService::Kind::Message)
            ADD_FAILURE() << "WhileShown follows an expected message box";
        else
            service_->script.back().whileShown = std::move(action);
        return *this;
    }
    // MostrarErro / MostrarAviso.
    ScriptedDialogs& ExpectError(std::string text) { return ExpectMessage(MsgIcon::Error, "Erro", std::move(text)); }
    ScriptedDialogs& ExpectWarning(std::string text) {
        return ExpectMessage(MsgIcon::Warning, "Aviso", std::move(text));
    }
    // ConfirmarSimNao / ConfirmarSimNaoCancelar.
    ScriptedDialogs& ExpectQuestion(std::string caption, std::string text, int answer) {
        return ExpectMessage(MsgIcon::Question, std::move(caption), std::move(text), answer);
    }
    // The standard error box of an exception raised with this message.
    ScriptedDialogs& ExpectExceptionBox(const std::string& message) {
        return ExpectMessage(MsgIcon::Error, ApplicationTitle(), ExceptionBoxText(std::runtime_error(message)));
    }
    // The password prompt: chooses `user` (none: keeps the first entry), types the
    // passwords in turn pressing Ok after each, and cancels when none was accepted.
    ScriptedDialogs& ExpectPassword(std::optional<std::string> user, std::vector<std::string> passwords) {
        ScriptedDialogService::Expectation e;
        e.kind = ScriptedDialogService::Kind::Password;
        e.user = std::move(user);
        e.passwords = std::move(passwords);
        service_->script.push_back(std::move(e));
        return *this;
    }
    // A modal dialog (by objectName, or class name without namespace): it is
    // shown, made active and handed to the action, which must close it.
    ScriptedDialogs& ExpectDialog(std::string name, std::function<void(QDialog&)> action) {
        ScriptedDialogService::Expectation e;
        e.kind = ScriptedDialogService::Kind::Dialog;
        e.dialogName = std::move(name);
        e.action = std::move(action);
        service_->script.push_back(std::move(e));
        return *this;
    }
    // A modal dialog answered with `result` without being shown.
    ScriptedDialogs& ExpectDialog(std::string name, int result) {
        ScriptedDialogService::Expectation e;
        e.kind = ScriptedDialogService::Kind::Dialog;
        e.dialogName = std::move(name);
        e.answer = result;
        service_->script.push_back(std::move(e));
        return *this;
    }

    // The same, checking that the prompt says it authorises `purpose`.
    ScriptedDialogs& ExpectPasswordFor(std::string purpose, std::optional<std::string> user,
                                       std::vector<std::string> passwords) {
        ExpectPassword(std::move(user), std::move(passwords));
        service_->script.back().purpose = std::move(purpose);
        return *this;
    }
    // Every prompt shown so far, described.
    const std::vector<std::string>& Shown() const { return service_->shown; }
    // True when every expectation was met.
    bool Done() const { return service_->script.empty(); }
    ScriptedDialogService& Service() { return *service_; }

private:
    std::shared_ptr<ScriptedDialogService> service_;
    std::shared_ptr<IDialogService> previous_;
};

}  // namespace ui::test
