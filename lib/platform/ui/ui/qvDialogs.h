#pragma once
// The program's small standard dialogs that need no typed edit: the message
// boxes and confirmations (declared with the dialog service) and the
// password-request component. The number prompt lives with the forms.
#include <functional>
#include <string>
#include <vector>

#include "ui/DialogService.h"

namespace ui {

class TqvPasswordDialog;

// Sender, the chosen user name, the typed password, the valid flag (false on
// entry; set it to accept) and a returned user name (not used by Execute).
using TqvPasswordValidateEvent =
    std::function<void(TqvPasswordDialog& sender, const std::string& NomeUsuario, const std::string& Senha,
                       bool& isValid, std::string& RetornoNomeUsuario)>;

// The password-request component: Execute shows the password form (through the
// dialog service) with the user list; each Ok calls OnValidate and the form
// closes with Ok only when the handler sets isValid. The form keeps no password
// after it closes.
class TqvPasswordDialog {
public:
    const std::vector<std::string>& Usuarios() const { return usuarios_; }
    // Copies the list.
    void SetUsuarios(const std::vector<std::string>& usuarios) { usuarios_ = usuarios; }

    TqvPasswordValidateEvent OnValidate;
    // Refused passwords before the form closes as cancelled; 0: no limit.
    int MaxTries = 0;

    // True when the form closed with Ok; nomeUsuario receives the list's current
    // entry either way.
    bool Execute(std::string& nomeUsuario);

private:
    std::vector<std::string> usuarios_;
};

}  // namespace ui
