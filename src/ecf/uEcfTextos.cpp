// The argument texts the drivers build on every call.
#include "uEcfTextos.h"

#include <cmath>
#include <cstdint>

#include "ov_api/uString.h"
#include "rtl/CodePage.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace ecf {

namespace {

const char* Picture(int casas) {
    static const char* const pictures[] = {"0", "0.0", "0.00", "0.000", "0.0000"};
    return pictures[casas];
}

// The digits of `unidades` with a decimal comma before its last `casas`
// (0 to 4) digits, a zero before the comma when nothing else stands there,
// and a minus sign when `negativo`: built back to front in one buffer.
std::string TextoFixo(std::uint64_t unidades, int casas, bool negativo) {
    char buf[32];
    char* const fim = buf + sizeof buf;
    char* p = fim;
    for (int i = 0; i < casas; ++i) {
        *--p = static_cast<char>('0' + unidades % 10);
        unidades /= 10;
    }
    if (casas > 0) *--p = ',';
    do {
        *--p = static_cast<char>('0' + unidades % 10);
        unidades /= 10;
    } while (unidades != 0);
    if (negativo) *--p = '-';
    return std::string(p, fim);
}

}  // namespace

std::string TextoDecimal(long double valor, int casas) {
    if (casas < 0 || casas > 4) casas = casas < 0 ? 0 : 4;
    // Below a million the value's 18 significant digits differ from the value by
    // less than 1e-8 of the last place kept, so away from a half (1e-6 either
    // side) rounding the value itself gives the same digits.
    const long double absoluto = std::fabs(valor);
    if (!(absoluto < 1e6L)) return rtl::FormatFloat(Picture(casas), valor);
    std::int64_t escala = 1;
    for (int i = 0; i < casas; ++i) escala *= 10;
    const long double escalado = absoluto * static_cast<long double>(escala);
    const long double inteiro = std::floor(escalado);
    const long double fracao = escalado - inteiro;
    if (std::fabs(fracao - 0.5L) < 1e-6L) return rtl::FormatFloat(Picture(casas), valor);
    const auto arredondado = static_cast<std::int64_t>(inteiro) + (fracao > 0.5L ? 1 : 0);

    return TextoFixo(static_cast<std::uint64_t>(arredondado), casas, arredondado != 0 && valor < 0);
}

std::string TextoValor(rtl::Currency valor) {
    // Up to 17 digits of ten-thousandths the extended value's 18 significant
    // digits are the amount's own, so a half cent is a true half, rounded away
    // from zero.
    constexpr std::int64_t kLimite = 100'000'000'000'000'000LL;
    if (valor.raw <= -kLimite || valor.raw >= kLimite) return rtl::FormatFloat("0.00", valor.ToLongDouble());
    const std::int64_t absoluto = valor.raw < 0 ? -valor.raw : valor.raw;
    const std::int64_t centavos = absoluto / 100 + (absoluto % 100 >= 50 ? 1 : 0);
    return TextoFixo(static_cast<std::uint64_t>(centavos), 2, centavos != 0 && valor.raw < 0);
}

std::string TextoDoisDigitos(int n) {
    if (n < 0 || n > 99) return rtl::Format("%.2d", n);
    return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

std::string ParaCp1252(std::string_view utf8) {
    // ASCII is the same in both.
    if (rtl::IsAscii(utf8)) return std::string(utf8);
    return rtl::Utf8ToCp1252(utf8);
}

std::string PadDireita(std::string_view texto, int largura) {
    if (!rtl::IsAscii(texto)) return core::TString::PadRight(texto, largura);
    const std::size_t w = largura < 0 ? 0 : static_cast<std::size_t>(largura);
    std::string out;
    out.reserve(w);
    out.append(texto.substr(0, w));
    out.append(w - out.size(), ' ');
    return out;
}

const std::string& PadDireitaEm(std::string& out, std::string_view texto, int largura) {
    if (!rtl::IsAscii(texto)) return out = core::TString::PadRight(texto, largura);
    const std::size_t w = largura < 0 ? 0 : static_cast<std::size_t>(largura);
    out.assign(texto.substr(0, w));
    out.append(w - out.size(), ' ');
    return out;
}

std::string PadEsquerda(std::string_view texto, int largura) {
    if (!rtl::IsAscii(texto)) return core::TString::PadLeft(texto, largura);
    const std::size_t w = largura < 0 ? 0 : static_cast<std::size_t>(largura);
    if (texto.size() > w) return std::string(texto.substr(texto.size() - w));
    std::string out;
    out.reserve(w);
    out.append(w - texto.size(), ' ');
    out += texto;
    return out;
}

TTextoCp1252::TTextoCp1252(const std::string& utf8) {
    if (rtl::IsAscii(utf8)) {
        texto_ = utf8.c_str();
    } else {
        convertido_ = rtl::Utf8ToCp1252(utf8);
        texto_ = convertido_.c_str();
    }
}

}  // namespace ecf
