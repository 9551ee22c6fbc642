/*
 * Checks CPF and CNPJ numbers by recomputing their modulo 11 check digits, and keeps one accepted
 * number per object. SetNumero strips the text to letters and digits, passes it to the class's
 * raising check and stores it only if nothing is thrown. That check ends in the static Valido,
 * which also works without an object. CPF text must fit a mask as written, while CNPJ text is
 * first reduced to letters and digits.
 */
#include "uNumDoc.h"

#include "rtl/StrUtils.h"
#include "uExceptions.h"
#include "uFormatador.h"
#include "uValidador.h"

namespace core {

namespace {

bool EhLetraOuDigito(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string LetrasEDigitos(const std::string& s) {
    std::string r;
    for (char c : s)
        if (EhLetraOuDigito(c)) r += c;
    return r;
}

// A CPF check digit over `parte`, read from the right and skipping the
// mask's punctuation, with the weights 2, 3, ... 11, 2, ...
int DigitoCPF(std::string_view parte) {
    int soma = 0;
    int peso = 2;
    for (auto it = parte.rbegin(); it != parte.rend(); ++it) {
        const char c = *it;
        if (c == '-' || c == '.' || c == '/') continue;
        soma += (c - '0') * peso;
        peso = peso == 11 ? 2 : peso + 1;
    }
    // Remainders 0 and 1 both give 0, so the result stays a single digit: 123456789 sums to 210,
    // remainder 1, digit 0; 1234567890 sums to 255, remainder 2, digit 9.
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

// The value of a CNPJ position: a digit its number, a capital letter its code
// minus 48 (A = 17 ... Z = 42); -1 for anything else.
int ValorCNPJ(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 48;
    return -1;
}

}  // namespace

// ---- TNumDocBase --------------------------------------------------------

bool TNumDocBase::EhValido() const { return ValidoNaClasse(numero_, false); }

std::string TNumDocBase::Formatado() const { return FormatMaskText(Mascara(), numero_); }

std::string TNumDocBase::GetNumero() const { return numero_; }

void TNumDocBase::SetNumero(const std::string& numero) {
    const std::string valor = LetrasEDigitos(numero);
    // Runs before the assignment, so a throw keeps the old number. Empty text passes, as nothing
    // is required here, and clears the number.
    ValidarNaClasse(valor, false);
    numero_ = valor;
}

// ---- TCPF ---------------------------------------------------------------

bool TCPF::Valido(const std::string& valor, bool requerido) {
    // A value holding nothing but blanks and the mask's punctuation is empty
    // (an unfilled masked box).
    std::string resto;
    for (char c : valor)
        if (c != '.' && c != '-' && c != '/') resto += c;
    if (rtl::Trim(resto).empty()) return !requerido;

    const std::string d = rtl::Trim(rtl::OnlyDigits(valor));
    if (d.empty()) return false;

    // A run such as 11111111111 has matching check digits, so the arithmetic below would accept
    // it.
    for (char i = '0'; i <= '9'; ++i)
        if (std::string(11, i).find(d) != std::string::npos) return false;

    if (!TValidador::ValidarMascara(valor, "99999999999") && !TValidador::ValidarMascara(valor, "999.999.999-99") &&
        !TValidador::ValidarMascara(valor, "999999999-99"))
        return false;

    // Counting from the end relies on the mask check above: each accepted layout ends in the two
    // check digits.
    const std::string_view v(valor);
    if (DigitoCPF(v.substr(0, v.size() - 2)) != v[v.size() - 2] - '0') return false;
    return DigitoCPF(v.substr(0, v.size() - 1)) == v[v.size() - 1] - '0';
}

void TCPF::Validar(const std::string& valor, bool requerido) {
    if (!Valido(valor, requerido)) throw EValidationError("CPF inválido");
}

bool TCPF::ValidoNaClasse(const std::string& valor, bool requerido) const { return Valido(valor, requerido); }

void TCPF::ValidarNaClasse(const std::string& valor, bool requerido) const { Validar(valor, requerido); }

// ---- TCNPJ --------------------------------------------------------------

bool TCNPJ::Valido(const std::string& valor, bool requerido) {
    const std::string t = rtl::UpperCase(LetrasEDigitos(valor));
    if (t.empty()) return !requerido;
    if (t.size() != 14) return false;
    // Zeros sum to 0 and yield check digits 0 and 0, so they would pass the test below.
    if (t == "00000000000000") return false;

    int v[14];
    for (int i = 0; i < 14; ++i) {
        v[i] = ValorCNPJ(t[i]);
        if (v[i] < 0) return false;
    }
    auto digito = [](int soma) {
        const int r = soma % 11;
        return r < 2 ? 0 : 11 - r;
    };
    static constexpr int pesos1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr int pesos2[12] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3};
    int soma1 = 0, soma2 = 0;
    for (int i = 0; i < 12; ++i) {
        soma1 += v[i] * pesos1[i];
        soma2 += v[i] * pesos2[i];
    }
    const int d1 = digito(soma1);
    // A letter is worth at least 17 and d1 at most 9, so a letter in this position fails.
    if (v[12] != d1) return false;
    // The first check digit joins the second sum with weight 2. Base 112223330001 sums to 102 and
    // 104: 102 leaves 3 and gives 8, then 104 + 16 = 120 leaves 10 and gives 1.
    return v[13] == digito(soma2 + d1 * 2);
}

void TCNPJ::Validar(const std::string& valor, bool requerido) {
    if (!Valido(valor, requerido)) throw EValidationError("CNPJ inválido");
}

bool TCNPJ::ValidoNaClasse(const std::string& valor, bool requerido) const { return Valido(valor, requerido); }

void TCNPJ::ValidarNaClasse(const std::string& valor, bool requerido) const { Validar(valor, requerido); }

}  // namespace core
