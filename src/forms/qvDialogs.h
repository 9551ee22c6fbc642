#pragma once
// The program's small standard dialogs: the message boxes, the confirmations
// and the password-request component of the screens layer, and the number
// prompt, which needs the typed edit.
#include <string>

#include "ui/qvDialogs.h"

namespace forms {

using ui::ConfirmarSimNao;
using ui::ConfirmarSimNaoCancelar;
using ui::MostrarAviso;
using ui::MostrarErro;
using ui::TqvPasswordDialog;
using ui::TqvPasswordValidateEvent;

// The number prompt (object name "frmObterNumero"): the prompt beside an esFloat
// edit with the given decimal places (0 to 18) holding `value`, and the buttons
// "Ok" and "Cancel". True with the typed value when Ok was pressed; false with
// `value` untouched otherwise. Ok refuses in words a text the edit cannot take
// (TqvCustomEdit::Recusa) and the prompt stays open on it.
bool ObterNumero(const std::string& caption, const std::string& prompt, double& value, int decimalPlaces);
// The form callers use with a lowest and a highest value: the prompt does not
// test them; the callers test the value returned.
bool ObterNumero(const std::string& caption, const std::string& prompt, double& value, double lowest, double highest,
                 int decimalPlaces);

}  // namespace forms
