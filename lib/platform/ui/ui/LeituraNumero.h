#pragma once
// How every box that takes money or quantities reads the separators of what
// it holds, by whatever way the text came in (typed key by key, pasted,
// written by the program, typed into a grid's cell): one rule for all of them
// (the program's number edit, ui::SomenteNumeros, the grids' number cells).
//
// "," is the decimal separator and "." stands between thousands
// ("1.234,56"); without a "," a single "." that groups no thousands is the
// decimal separator ("1234.56", "1.5"). A "." after the "," (the English
// form, "1,234.56") and full stops that read as neither ("1.23,4", "1.2.3")
// make no number: the box refuses them in words and never reads another
// number out of them. Widget-free: a box's refusal adds the box's name to
// these words (ui::RecusaNomeada, ui/LimiteCaixa.h).
#include <optional>
#include <string>
#include <string_view>

namespace ui {

// Digits written in thousands: one to three digits, then groups of three,
// each after a "." ("1.234.567"); a run of digits alone is too.
bool MilharesAgrupados(std::u32string_view digitos);
// The text with its full stops read: thousands separators dropped, a decimal
// one written as ","; none when the full stops read as neither.
std::optional<std::u32string> SeparadoresLidos(std::u32string_view texto);
// Whether a "." stands after the "," (the separators in the English order).
bool SeparadoresForaDeOrdem(std::u32string_view texto);
// The words refusing a text that makes no number by the rule above
// ("'1,234.56' não é um número válido"); empty when it reads as one.
std::string RecusaNumero(std::string_view texto);
// The decimals the text's number holds by the rule above, trailing zeros
// aside ("12,3400" holds 2, "1.234" none); 0 for a text that makes no number.
int CasasDoNumero(std::u32string_view texto);
// The words refusing the text of a box that stores numbers of at most
// `casas` decimals, whatever way it came in: a text that is no number
// (RecusaNumero, or characters no number has: "'R$ 12' não é um número
// válido"), one with a minus sign where negatives are not taken, or one with
// more decimals than the box stores ("'12,3456' tem mais de 2 casas
// decimais"; in a whole-number box `fracao`, else "'2,5' não é um número
// inteiro"). Never a number read out of part of the text. Empty when the box
// can store it (a blank text too).
std::string RecusaNumeroDaCaixa(std::string_view texto, int casas, bool negativo, std::string_view fracao = {});

}  // namespace ui
