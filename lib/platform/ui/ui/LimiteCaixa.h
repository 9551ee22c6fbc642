#pragma once
// Boxes that take only what their column can store. A text box takes at most
// the column's characters; a number box at most the digits before and after
// the decimal separator that the column (and the box's own rule) allows. A
// box of the program's number rule (SomenteNumeros), and the program's number
// edit, keep a digit more, typed or pasted, and leaving the box (or a step
// that reads it) refuses the text in words naming the box ("'1000' tem mais
// de 3 dígitos antes da vírgula para o campo 'Desconto'.", RecusaNomeada),
// since a digit dropped as it is typed leaves another
// number in the box; any other box drops it as it is typed. Either way
// nothing past the bounds reaches the database. The limits come from the column (db/Colunas.h), never from a
// figure written beside the box.
//
//     ui::SomenteNumeros(edtQtde, 3);                                 // digits, "." and one "," with 3 decimals
//     ui::LimitarCaixa(edtQtde, db::TamanhoColuna(db, tx, "ITEMSPEDIDO", "QTDE"));  // and 11 digits before it
//
// The bounds go with the box; setting them again replaces them.
#include <optional>
#include <string>

#include "db/Colunas.h"

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace ui {

// The box takes numbers only: digits, "." between thousands and, with
// decimais above 0, one "," followed by at most that many decimals; a "-" in
// front when negativo. Replaces the box's validator (the same rule set again
// on a box keeps its columns).
//
// The separators follow the program's edit control (forms::TqvEdit): in a box
// with decimals the "." key types the decimal separator, and when the box has
// one already either key selects its decimals; in a whole-number box the "."
// key is not taken. A comma typed as a full stop is read again as a thousands
// separator when the clerk goes on as one writes thousands: a third digit
// after it in a box of two decimals, or a separator after three digits
// ("1.234,56" typed key by key shows 1.234,56). A separator after it that
// writes no thousands, a fourth digit in a group of thousands, a third
// decimal that makes none go in as typed, for leaving the box to read them
// as a paste of the same text is read, or refuse them in words. That comma
// is read as thousands in every box with decimals
// ("12.503" typed is 12503 in a box of two decimals as in one of four, as
// pasted), and in a box of more than three decimals a fourth digit makes it
// the decimals again ("12.5034" is 12,5034). A pasted text whose "." stand
// between thousands keeps them ("1.234,5"); one "." that does not ("10.50")
// is, in a box with decimals, the decimal separator. So a number box always
// shows the number it gives (NumeroDaCaixa), whatever the locale.
//
// A whole-number box that is no code box takes "." and "," as typed; a
// pasted text is kept as it came, whatever it holds. One rule for typed and
// pasted text: a box that is no code box keeps every key typed (a minus
// sign, a separator, a letter, a digit past its decimals or its bounds), and
// nothing typed or pasted is read as another number: leaving the box (or
// ConferirNumero) refuses in words, the focus and the text staying, a text
// that is no number (the English "1,234.56", letters typed or pasted: "'1a2'
// não é um número válido"), a sign a box without negatives does not take
// ("'-1' não é um número válido"), more decimals than the box stores
// ("'12,3456' tem mais de 2 casas decimais"; in a whole-number box `fracao`,
// or "'2,5' não é um número inteiro") and more digits than its bounds take
// (ui/LeituraNumero.h, the rule of every number box). A
// whole number written with separators ("1.234") is left, when the box is
// left, as its digits ("1234"). A deletion is always taken, so the clerk can
// correct the text.
void SomenteNumeros(QLineEdit* caixa, int decimais, bool negativo = false, const std::string& fracao = {});

// The number a number box shows: "." between thousands, "," before the
// decimals. Empty for a blank box or a text that is no number (one
// ConferirNumero refuses).
std::optional<double> NumeroDaCaixa(const QLineEdit* caixa);
// The check leaving a number box runs, for a step that reads the box without
// leaving it: raises rtl::EConvertError with the words of the refusal
// ("'1,234.56' não é um número válido para o campo 'Frete'.") when the box
// holds a text that reads as no number, or as one the box cannot store
// (SomenteNumeros).
void ConferirNumero(const QLineEdit* caixa);
// The words ConferirNumero refuses the box's text with, naming the box
// (RecusaNomeada); empty when the box takes it (for a step that follows each
// key and must not raise).
std::string RecusaDoNumero(const QLineEdit* caixa);
// The words refusing a number with more digits than the box's bounds take
// (its columns, its own rule, LimitarInteiros), for a box of the program's
// number rule (SomenteNumeros) or the program's number edit (LimitarPelaRegra),
// which keep them as they are typed or pasted (ConferirNumero and the edit's
// own check refuse with them), naming the box ("'1000' tem mais de 3 dígitos
// antes da vírgula para o campo 'Desconto'."); empty when it fits, and for a
// box that drops them as they are typed.
std::string RecusaDosLimites(const QLineEdit* caixa);

// The name of an input as the clerk reads it on the screen, the one every
// refusal naming a box uses (the number rule's, the text rule's,
// ui/RegraTexto.h): a grid cell's box, its column's title; else the text of
// the label whose buddy it is (or the buddy of the spin box, combo box or
// panel it is part of); else of the label just before it in its layout (at
// its left in a grid or form layout, or above it), or, in a parent that
// places its children by hand, at its left on the same line or just above
// it; else the title of the group box that holds it; else its accessible
// name, its placeholder text, or the title of the tab page it fills alone.
// The name loses its "&" marks and a trailing ":"; it is never the object's
// name. Empty when the screen names the input nowhere.
std::string NomeDaCaixa(const QWidget* caixa);
// A refusal of what an input holds, naming the input in the words the data
// layer's refusals use (ui/MensagensEquipe.h): "'1a2' não é um número válido
// para o campo 'Volumes'." Every refusal of the number rule goes through it
// (ConferirNumero, RecusaDoNumero, RecusaDosLimites, the program's number
// edit, the grids' number cells). A refusal that names the input already,
// an empty one, and one of an input without a name (NomeDaCaixa) stay as
// they are.
std::string RecusaNomeada(const QWidget* caixa, const std::string& recusa);

// Bounds the box by the column it feeds. A text column: at most its
// characters (a smaller limit the box already has stays). A number column: at
// most its digits, checked on everything typed or pasted (a box that feeds
// several columns is bounded by each of them); the box keeps the
// characters its own rule allows (SomenteNumeros, or the program's number
// edit, whose symbols, signs and thousands separators are not counted). A
// date column: CaixaData (the program's date edit keeps its own rule). A
// column that does not exist, or of another kind, changes nothing.
void LimitarCaixa(QLineEdit* caixa, const db::TTamanhoColuna& coluna);
// The box counts its digits no more (it now holds a text of another kind).
void SemLimiteDeDigitos(QLineEdit* caixa);
// The rule of the kind of number a box holds (an integer, a floating-point
// number), apart from its columns: set again, it replaces the previous rule
// and keeps the columns. Set by the program's number edit, which filters its
// own keys: from then on the box keeps a digit typed past its bounds, for
// the edit to refuse it in words (RecusaDosLimites) where it is left or read.
void LimitarPelaRegra(QLineEdit* caixa, const db::TTamanhoColuna& regra);
// A number box's own rule on top of its column's: at most `inteiros` digits
// before the decimal separator (a percentage: 3).
void LimitarInteiros(QLineEdit* caixa, int inteiros);

// A box that takes a record's code (a customer's, a salesperson's, a
// product's...): unlike a text box it takes the whole text typed, pasted or
// scanned, since a code cut to its column can be another record's code, and
// every key typed (a letter, a sign, a separator), as a paste keeps them;
// leaving it with other than digits (a code of a number column: "Código de
// <registro> inválido: o código tem somente dígitos.", never "-6" read as 6
// or "6a" as nobody) or more than the column holds (its digits, or its characters;
// `limite` above 0 bounds it further, as a product code's configured digits)
// shows "Código de <registro> inválido: ..." (caption "Erro") and keeps the
// focus there and the text as read (ui::SetExitCheck), so the box's exit
// handler, which looks the code up, does not run. The box's own character
// rule (SomenteNumeros) stays; its column bounds go.
void CaixaCodigo(QLineEdit* caixa, const db::TTamanhoColuna& coluna, const std::string& registro, int limite = 0);
// A code of at most `digitos` digits that takes digits only: SomenteNumeros
// and CaixaCodigo on a whole-number column of that many digits.
void CaixaCodigoNumerico(QLineEdit* caixa, int digitos, const std::string& registro);
// The check leaving a code box runs, for a step that reads the box without
// leaving it (a key that saves the order from there): shows the refusal and
// raises the silent abort when the code does not fit. A box that is no code
// box passes.
void ConferirCodigo(QLineEdit* caixa);
// The words ConferirCodigo refuses the box's code with: a code of a number
// column holds digits only, and no more than the column holds. They never
// repeat the text (a password may have been typed into the box by slip).
// Empty when the code fits, and for a box that is no code box.
std::string RecusaDoCodigo(const QLineEdit* caixa);
bool EhCaixaCodigo(const QLineEdit* caixa);
// Whether the box reads its text as a number by the rule above (a box of
// SomenteNumeros, bounded by a number column, or the program's number edit).
bool CaixaDeNumero(const QLineEdit* caixa);

// "dd/mm/yyyy": the characters a date box takes.
constexpr int kCaracteresData = 10;
// A box that takes a date: at most kCaracteresData characters (a date with
// its time, comHora: any), and leaving it with a text that is no date
// ("31/02/2024") shows "Data inválida." (as every refusal: the program's title, the error icon) and keeps the focus
// there and the text as typed (ui::SetExitCheck).
void CaixaData(QLineEdit* caixa, bool comHora = false);
// Whether a text typed into a date box is no date (a blank one is none).
bool TextoNaoEData(const std::string& texto);

// A memo that takes at most `caracteres` characters (0: no limit): what is
// typed or pasted beyond them is cut off at once, the cursor at the end.
void LimitarTexto(QPlainTextEdit* memo, int caracteres);

}  // namespace ui
