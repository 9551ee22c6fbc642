#pragma once
// What a text box takes, typed or pasted: one rule for every text input of
// the program (QLineEdit, QPlainTextEdit, QTextEdit, the grids' editors, the
// editable part of a combo box), held in one place that every one of them
// passes, the application's event filter (TRegraTexto, installed by the
// program's application object), so a box added later is under it without
// being named.
//
// - Every character in the plain form the database's character set
//   (ISO8859_1) holds (rtl::FormaLatin1): ’ is ', — is -, “ ” are ".
//   A character without one (€, ™, an emoji) is refused in words naming the
//   box ("O campo "Nome" não aceita "€"..."): a paste holding one is not
//   taken, a key typing one is not; the box keeps what it had.
// - A one-line box (QLineEdit) turns a line break (CR LF, CR or LF) or a tab
//   into a blank.
// - A box that writes capitals as it is typed (EscreverMaiusculas) writes a
//   pasted text in capitals too (Latin-1's: "ç" is "Ç", "ÿ" and "ß" stay).
//
// Typed keys, Ctrl+V / Shift+Insert, the box's own menu "Colar", a middle
// click, a drop and the input method all reach the box through the filter; a
// text the rule leaves as it is goes on untouched, so a box's own handling
// (number boxes, code boxes, masks) sees exactly what it saw before. A text
// the rule changes is taken where the box's own gesture would put it: a
// drop reaches the box's own drop with the text in its plain form, a middle
// click puts it where the click was. A refused drop is not taken: its source
// keeps the text (a move does not delete it). A box
// that takes no typing (read-only, disabled) and a password box (its text
// is never stored as typed) are left alone. The database boundary keeps the
// same rule for every text that reaches it by another way (db/FirebirdText.h).
#include <QObject>
#include <QString>
#include <optional>

class QWidget;

namespace ui {

struct TTextoDaCaixa {
    QString texto;      // what the box takes
    QString recusados;  // the characters without a plain form, each once
};
// The text a box takes of `texto` (the rule above).
TTextoDaCaixa TextoDaCaixa(const QString& texto, bool umaLinha, bool maiusculas);

// Marks a box that writes capitals as it is typed: the rule writes a paste
// (and every key) in capitals too.
void EscreverMaiusculas(QWidget* caixa, bool sim = true);
bool EscreveMaiusculas(const QWidget* caixa);

// The words refusing `recusados` in the box, naming it as the screen does
// (ui::NomeDaCaixa, ui/LimiteCaixa.h).
std::string RecusaDoTexto(const QWidget* caixa, const QString& recusados);

// The text input the event goes to (the box itself, or the box of a memo's
// viewport), when it is one the rule holds: editable, enabled, no password.
QWidget* CaixaDeTexto(QObject* destino);

// The application's event filter that holds the rule.
class TRegraTexto : public QObject {
public:
    explicit TRegraTexto(QObject* parent = nullptr) : QObject(parent) {}
    bool eventFilter(QObject* destino, QEvent* evento) override;

protected:
    // What a middle click pastes: the text of the system's selection (X11's
    // primary selection); none where the system has no selection.
    virtual std::optional<QString> Selecao() const;
};

}  // namespace ui
