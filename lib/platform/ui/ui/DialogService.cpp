#include "ui/DialogService.h"

#include <mutex>
#include <utility>

#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "rtl/MainThread.h"
#include "ui/MensagensEquipe.h"

// The Qt implementation, the default service, is made by the screens library
// (ov_ui, QtDialogService.cpp), which has every program that links it keep
// this function; the service itself needs no widgets.
extern "C" ui::IDialogService* ov_NovoServicoDialogosQt() __attribute__((weak));
// The status windows' ending of the waits (ui::EncerrarEsperas, StatusWindow.cpp),
// where the program has status windows at all.
extern "C" void ov_EncerrarEsperas() __attribute__((weak));

namespace ui {
namespace {

struct State {
    std::mutex lock;
    std::shared_ptr<IDialogService> service;
    std::string title;
};

// Never destroyed: boxes may still be asked for while static objects go.
State& S() {
    static State* state = new State;
    return *state;
}

std::shared_ptr<IDialogService> QtService() {
    if (!ov_NovoServicoDialogosQt) throw rtl::Exception("Nenhum serviço de diálogos instalado");
    static std::shared_ptr<IDialogService>* qt =
        new std::shared_ptr<IDialogService>(std::shared_ptr<IDialogService>(ov_NovoServicoDialogosQt()));
    return *qt;
}

std::shared_ptr<IDialogService> QtServiceOrNone() { return ov_NovoServicoDialogosQt ? QtService() : nullptr; }

}  // namespace

namespace {
// No waiting window stays over what is shown next.
void EncerrarEsperasAbertas() {
    if (ov_EncerrarEsperas && rtl::IsMainThread()) ov_EncerrarEsperas();
}
}  // namespace

int ClosedBoxResult(unsigned buttons) {
    if (buttons & mbCancel) return mrCancel;
    if (buttons & mbNo) return mrNo;
    if (buttons & mbOk) return mrOk;
    // The first of the others, in the order the boxes show them.
    const std::pair<unsigned, int> outros[] = {
        {mbYes, mrYes}, {mbAbort, mrAbort}, {mbRetry, mrRetry}, {mbIgnore, mrIgnore}};
    for (const auto& [botao, resultado] : outros)
        if (buttons & botao) return resultado;
    return mrCancel;
}

std::shared_ptr<IDialogService> GetDialogService() {
    std::lock_guard<std::mutex> lock(S().lock);
    if (!S().service) S().service = QtService();
    return S().service;
}

IDialogService& DialogService() { return *GetDialogService(); }

std::shared_ptr<IDialogService> SetDialogService(std::shared_ptr<IDialogService> service) {
    std::lock_guard<std::mutex> lock(S().lock);
    // A program without widgets has no Qt implementation: there the service
    // before the first one installed, and after one is removed, is none.
    std::shared_ptr<IDialogService> previous = S().service ? S().service : QtServiceOrNone();
    S().service = service ? std::move(service) : QtServiceOrNone();
    return previous;
}

void SetApplicationTitle(std::string title) {
    std::lock_guard<std::mutex> lock(S().lock);
    S().title = std::move(title);
}

std::string ApplicationTitle() {
    std::lock_guard<std::mutex> lock(S().lock);
    return S().title;
}

int ShowMessageBox(const std::string& text, const std::string& caption, MsgIcon icon, unsigned buttons,
                   int defaultButton) {
    MessageBoxRequest request;
    // What the run-time and data layers say in English reaches staff in Portuguese.
    request.text = TextoParaEquipe(text);
    request.caption = caption;
    request.icon = icon;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    EncerrarEsperasAbertas();
    return GetDialogService()->ShowMessageBox(request);
}

void MostrarErro(const std::string& text) { ShowMessageBox(text, "Erro", MsgIcon::Error, mbOk); }

void MostrarAviso(const std::string& text) { ShowMessageBox(text, "Aviso", MsgIcon::Warning, mbOk); }

void MostrarDataInvalida() { ShowMessageBox("Data inválida.", ApplicationTitle(), MsgIcon::Error, mbOk); }

bool ConfirmarSimNao(const std::string& text, const std::string& caption) {
    return ShowMessageBox(text, caption, MsgIcon::Question, mbYesNo) == mrYes;
}

int ConfirmarSimNaoCancelar(const std::string& text, const std::string& caption) {
    int r = ShowMessageBox(text, caption, MsgIcon::Question, mbYesNoCancel);
    return (r == mrYes || r == mrNo) ? r : mrCancel;
}

PasswordAnswer PromptPassword(const PasswordRequest& request) {
    EncerrarEsperasAbertas();
    return GetDialogService()->PromptPassword(request);
}

int ExecDialog(QDialog& dialog) {
    EncerrarEsperasAbertas();
    return GetDialogService()->ExecDialog(dialog);
}

std::string ExceptionBoxText(const std::exception& e) {
    std::string text = TextoParaEquipe(e.what());
    if (!text.empty()) {
        std::u32string chars = rtl::Utf8ToU32(text);
        if (chars.back() > U'.') text += '.';
    }
    return text;
}

void ShowExceptionBox(const std::exception& e) {
    if (dynamic_cast<const rtl::EAbort*>(&e)) return;
    std::string text = ExceptionBoxText(e);
    if (!rtl::IsMainThread()) {
        // Boxes belong to the main thread: the box waits for its queue.
        rtl::QueueOnMainThread([text] { ShowMessageBox(text, ApplicationTitle(), MsgIcon::Error, mbOk); });
        return;
    }
    ShowMessageBox(text, ApplicationTitle(), MsgIcon::Error, mbOk);
}

bool CallHandler(const std::function<void()>& handler) {
    if (!handler) return true;
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        rtl::ShowException(e);
    } catch (...) {
        rtl::ShowException(rtl::Exception("Erro desconhecido"));
    }
    return false;
}

}  // namespace ui
