#pragma once
// The password box of the logon and authorisation dialogs: while it is empty
// and has no focus it shows "Digite a senha aqui" in grey, as plain text; with
// the focus it takes the password hidden and makes Ok the default button.
class QLineEdit;

namespace forms {

class TqvButton;

// The text shown in an empty password box.
extern const char* const kSenhaVazia;

// Focus enters the box.
void CampoSenhaEntrar(QLineEdit& senha, TqvButton& ok);
// Focus leaves the box.
void CampoSenhaSair(QLineEdit& senha, TqvButton& ok);

}  // namespace forms
