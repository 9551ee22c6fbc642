/*
 * Swaps a password box between grey hint and hidden entry as focus moves, its echo mode recording
 * which one it holds.
 */
#include "CampoSenha.h"

#include <QLineEdit>

#include "qvButton.h"

namespace forms {

const char* const kSenhaVazia = "Digite a senha aqui";

void CampoSenhaEntrar(QLineEdit& senha, TqvButton& ok) {
    ok.SetDefault(true);
    if (senha.echoMode() != QLineEdit::Password) {
        senha.clear();
        senha.setEchoMode(QLineEdit::Password);
        senha.setStyleSheet("");
    }
}

void CampoSenhaSair(QLineEdit& senha, TqvButton& ok) {
    ok.SetDefault(false);
    // Spaces alone count as empty; any other text stays, hidden and untrimmed.
    if (senha.text().trimmed().isEmpty()) {
        senha.setEchoMode(QLineEdit::Normal);
        senha.setText(kSenhaVazia);
        senha.setStyleSheet("QLineEdit { color: gray; }");
    }
}

}  // namespace forms
