/*
 * Decides how the commas and full stops of a typed number are read, and words the refusal when
 * they make no number. SeparadoresLidos is the base: it returns the text without full stops, a
 * decimal one turned into a comma, or nothing, and RecusaNumero and CasasDoNumero build on that
 * answer. RecusaNumeroDaCaixa adds a box's own limits on characters, sign and decimals. In both
 * refusal functions an empty string means the text is accepted.
 */
#include "ui/LeituraNumero.h"

#include <algorithm>

#include "rtl/CodePage.h"
#include "rtl/StrUtils.h"

namespace ui {
namespace {

constexpr char32_t kVirgula = U',';
constexpr char32_t kPonto = U'.';

bool Digito(char32_t c) { return c >= U'0' && c <= U'9'; }

}  // namespace

// Looks only at where the full stops stand, so the caller must pass nothing but digits and full
// stops. In "1.234.567" they are at 1 and 5 and each is followed by three characters; "1234.567"
// fails at once, its first one being at 4.
bool MilharesAgrupados(std::u32string_view digitos) {
    if (digitos.empty()) return false;
    std::size_t ponto = digitos.find(kPonto);
    if (ponto == std::u32string_view::npos) return true;
    if (ponto == 0 || ponto > 3) return false;
    while (ponto != std::u32string_view::npos) {
        const std::size_t proximo = digitos.find(kPonto, ponto + 1);
        const std::size_t fim = proximo == std::u32string_view::npos ? digitos.size() : proximo;
        if (fim - ponto - 1 != 3) return false;
        ponto = proximo;
    }
    return true;
}

std::optional<std::u32string> SeparadoresLidos(std::u32string_view t) {
    const std::size_t primeiro = t.find(kPonto);
    if (primeiro == std::u32string_view::npos) return std::u32string(t);
    const std::size_t virgula = t.find(kVirgula);
    // Every full stop belongs to the run of digits that holds the first one.
    std::size_t inicio = primeiro;
    while (inicio > 0 && (Digito(t[inicio - 1]) || t[inicio - 1] == kPonto)) --inicio;
    std::size_t fim = primeiro;
    while (fim < t.size() && (Digito(t[fim]) || t[fim] == kPonto)) ++fim;
    const std::u32string_view corrida = t.substr(inicio, fim - inicio);
    // A full stop outside the run, as in "1.234,56.7", leaves the counts unequal, and the text is
    // refused.
    if (std::count(t.begin(), t.end(), kPonto) != std::count(corrida.begin(), corrida.end(), kPonto)) return {};
    std::u32string lido(t);
    if (virgula != std::u32string_view::npos) {
        // With a comma: thousands before it, and nothing else.
        if (virgula != fim || !MilharesAgrupados(corrida)) return {};
    } else if (!MilharesAgrupados(corrida)) {
        // Without one: a single full stop that groups nothing is the decimal separator.
        if (std::count(corrida.begin(), corrida.end(), kPonto) != 1) return {};
        lido[primeiro] = kVirgula;
        return lido;
    }
    // Here the full stops are known to group thousands, so dropping them keeps the value:
    // "1.234,56" becomes "1234,56".
    lido.erase(std::remove(lido.begin(), lido.end(), kPonto), lido.end());
    return lido;
}

bool SeparadoresForaDeOrdem(std::u32string_view texto) {
    const std::size_t virgula = texto.find(kVirgula);
    return virgula != std::u32string_view::npos && texto.find(kPonto, virgula + 1) != std::u32string_view::npos;
}

// Judges the separators alone: "abc" has none to misread and is not refused here, which is why
// RecusaNumeroDaCaixa checks the characters too.
std::string RecusaNumero(std::string_view texto) {
    if (SeparadoresLidos(rtl::Utf8ToU32(texto))) return {};
    return "'" + rtl::Trim(texto) + "' não é um número válido";
}

int CasasDoNumero(std::u32string_view texto) {
    const auto lido = SeparadoresLidos(texto);
    if (!lido) return 0;
    const std::size_t virgula = lido->find(kVirgula);
    if (virgula == std::u32string::npos) return 0;
    std::size_t fim = virgula + 1;
    while (fim < lido->size() && Digito((*lido)[fim])) ++fim;
    while (fim > virgula + 1 && (*lido)[fim - 1] == U'0') --fim;
    // For "12,3400" the comma is at 2 and fim goes from 7 back to 5, giving 5 - 2 - 1 = 2.
    return static_cast<int>(fim - virgula - 1);
}

std::string RecusaNumeroDaCaixa(std::string_view texto, int casas, bool negativo, std::string_view fracao) {
    const std::string limpo = rtl::Trim(texto);
    if (limpo.empty()) return {};
    if (std::string recusa = RecusaNumero(limpo); !recusa.empty()) return recusa;
    const std::u32string t = rtl::Utf8ToU32(limpo);
    // A sign in front, digits with "." between them and one "," before the decimals.
    const std::size_t inicio = (t[0] == U'-') ? 1 : 0;
    const std::u32string_view numero = std::u32string_view(t).substr(inicio);
    const bool soNumero =
        std::all_of(numero.begin(), numero.end(), [](char32_t c) { return Digito(c) || c == kVirgula || c == kPonto; });
    // A lone "-" or "," passes the character test, so at least one digit is also required.
    if (!soNumero || std::none_of(numero.begin(), numero.end(), Digito) ||
        std::count(numero.begin(), numero.end(), kVirgula) > 1)
        return "'" + limpo + "' não é um número válido";
    if (inicio == 1 && !negativo) return "'" + limpo + "' não é um número válido";
    const int decimais = CasasDoNumero(t);
    // Trailing zeros do not count, so "2,0" fits a whole-number box and "12,500" one of two
    // decimals. A negative casas is treated as 0.
    if (decimais <= std::max(casas, 0)) return {};
    if (casas <= 0) return fracao.empty() ? "'" + limpo + "' não é um número inteiro" : std::string(fracao);
    return "'" + limpo + "' tem mais de " + std::to_string(casas) + (casas == 1 ? " casa decimal" : " casas decimais");
}

}  // namespace ui
