#pragma once
// Argument texts the fiscal-printer drivers build on every call, made without
// the general number pictures and code-page tables where the input is simple
// (ASCII text, values well away from a rounding half). Each routine gives
// exactly what its general counterpart gives; anything outside its simple
// case goes to that counterpart.
#include <string>
#include <string_view>

#include "rtl/Currency.h"

namespace ecf {

// rtl::FormatFloat("0.00") (casas 2) or "0.000" (casas 3) of the value: the
// decimal comma, halves rounded away from zero on the value's 18 significant
// digits, no sign on a value that rounds to zero. casas is 0 to 4.
std::string TextoDecimal(long double valor, int casas);
// rtl::FormatFloat("0.00", valor.ToLongDouble()) of an amount.
std::string TextoValor(rtl::Currency valor);
// rtl::Format("%.2d", n): at least two digits.
std::string TextoDoisDigitos(int n);
// rtl::Utf8ToCp1252 of the text.
std::string ParaCp1252(std::string_view utf8);
// core::TString::PadRight / PadLeft: padded with blanks or cut to `largura`
// characters (PadLeft keeps the last ones).
std::string PadDireita(std::string_view texto, int largura);
std::string PadEsquerda(std::string_view texto, int largura);
// PadDireita into `out`, in place of what it held (its room is kept from one
// call to the next); returns `out`.
const std::string& PadDireitaEm(std::string& out, std::string_view texto, int largura);

// A text as the library takes it, Windows-1252: plain ASCII is the same in
// both and is passed as it stands; anything else is converted. The text given
// must outlive the object.
class TTextoCp1252 {
public:
    explicit TTextoCp1252(const std::string& utf8);
    TTextoCp1252(const TTextoCp1252&) = delete;
    TTextoCp1252& operator=(const TTextoCp1252&) = delete;
    const char* c_str() const { return texto_; }

private:
    std::string convertido_;
    const char* texto_ = nullptr;
};

}  // namespace ecf
