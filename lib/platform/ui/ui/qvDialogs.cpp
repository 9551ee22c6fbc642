/*
 * Execute copies the component's settings into a request for PromptPassword and wraps OnValidate
 * in a plain yes-or-no callback.
 */
#include "ui/qvDialogs.h"

namespace ui {

bool TqvPasswordDialog::Execute(std::string& nomeUsuario) {
    PasswordRequest request;
    request.users = usuarios_;
    request.maxTries = MaxTries;
    // With no handler set, request.validate is simply not assigned.
    if (OnValidate) {
        request.validate = [this](const std::string& user, const std::string& password) {
            bool valid = false;
            std::string returned;
            OnValidate(*this, user, password, valid, returned);
            return valid;
        };
    }
    PasswordAnswer answer = PromptPassword(request);
    nomeUsuario = answer.user;
    return answer.ok;
}

}  // namespace ui
