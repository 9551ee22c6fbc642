#pragma once
// The one limit of a password: every box that takes a password to check it
// (the logon, "Autorizar operação", "Senha do Supervisor", the salesperson's
// boxes, the old password of a change) takes that many characters, and every
// change of password refuses a longer new one in words (kNovaSenhaLonga), so
// whatever a user can set, every box takes. The stored form is a hash of fixed
// size (brevanto::TSenhas), so the limit is the clerk's, not the column's.
//
// The boxes of a new password and its confirmation are not cut: a longer text
// typed or pasted there is refused whole by the change, never stored shortened.
#include <string>
#include <string_view>

class QLineEdit;

namespace ui {

// The most characters a password may have.
inline constexpr int kTamanhoMaximoSenha = 128;

// The refusal of a new password longer than that.
extern const char* const kNovaSenhaLonga;

// The characters of a password as a box counts them (UTF-16 units of the
// UTF-8 text).
int CaracteresSenha(std::string_view senha);
// Whether a new password fits the limit.
bool SenhaCabe(std::string_view senha);

// A box that takes a password to check it: at most kTamanhoMaximoSenha characters.
void LimitarCaixaSenha(QLineEdit& caixa);

}  // namespace ui
