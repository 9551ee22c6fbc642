#include "ui/CaixaSenha.h"

#include <QLineEdit>

namespace ui {

static_assert(kTamanhoMaximoSenha == 128, "the refusal below says the limit");

const char* const kNovaSenhaLonga =
    "A nova senha pode ter no máximo 128 caracteres. Por favor, digite uma senha mais curta";

int CaracteresSenha(std::string_view senha) {
    int n = 0;
    for (unsigned char c : senha) {
        // A lead byte starts a character; one of four bytes is two units.
        if ((c & 0xC0) != 0x80) ++n;
        if ((c & 0xF8) == 0xF0) ++n;
    }
    return n;
}

bool SenhaCabe(std::string_view senha) { return CaracteresSenha(senha) <= kTamanhoMaximoSenha; }

void LimitarCaixaSenha(QLineEdit& caixa) { caixa.setMaxLength(kTamanhoMaximoSenha); }

}  // namespace ui
