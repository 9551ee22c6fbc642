#pragma once
// TfmeCondicoesPedido: the quote's commercial conditions, a panel opened over
// the item grid ("Condições de Comercialização"): a memo of the order's
// CONDICOES_COMERCIALIZACAO (Ctrl+Enter breaks its line) and "&OK", which
// closes the panel. What is typed goes into the order as it is typed (OnAlterar).
// User-interface thread only.
#include <QFrame>

#include <functional>
#include <string>

class QPlainTextEdit;

namespace roderad {

class TfmeCondicoesPedido : public QFrame {
    Q_OBJECT
public:
    explicit TfmeCondicoesPedido(QWidget* parent);

    // The order's conditions (a memo showing them already is left alone).
    void Mostrar(const std::string& condicoes);
    // Opens the panel with the focus in the memo, or closes it.
    void Abrir(bool aberto);
    void SomenteLeitura();
    // Ctrl+Enter: a line break where the memo has the focus; false when it has not.
    bool QuebrarLinha();

    std::function<void(const std::string& condicoes)> OnAlterar;

private:
    QPlainTextEdit* memCondicoes_ = nullptr;
    bool mostrando_ = false;
};

}  // namespace roderad
