#include "uInscricaoEstadual.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace core {

namespace {

// The registration as digit values; index 0 is the leftmost digit.
using Digitos = std::string;  // characters '0'..'9'

int Dig(const Digitos& d, std::size_t i) { return d[i] - '0'; }

// Sum of d[first + k] * pesos[k].
template <std::size_t N>
int Soma(const Digitos& d, std::size_t first, const std::array<int, N>& pesos) {
    int s = 0;
    for (std::size_t k = 0; k < N; ++k) s += Dig(d, first + k) * pesos[k];
    return s;
}

// Sum of the first `count` digits with the weights pesoInicial, pesoInicial - 1, ...
int SomaDecrescente(const Digitos& d, std::size_t count, int pesoInicial) {
    int s = 0;
    int peso = pesoInicial;
    for (std::size_t k = 0; k < count; ++k, --peso) s += Dig(d, k) * peso;
    return s;
}

// The usual modulus-11 digit: 0 when the remainder is 0 or 1, else 11 - remainder.
int Modulo11(int soma) {
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

bool ComecaCom(const Digitos& d, std::initializer_list<std::string_view> prefixos) {
    for (auto p : prefixos)
        if (d.compare(0, p.size(), p) == 0) return true;
    return false;
}

// 9 digits, weights 9..2 over the first 8, usual modulus 11 (CE, ES, MA, PA,
// PB, PI, SC, SE, TO, MS).
bool Padrao9(const Digitos& d) { return d.size() == 9 && Modulo11(SomaDecrescente(d, 8, 9)) == Dig(d, 8); }

bool ValidaAC(const Digitos& d) {  // 01.NNN.NNN/NNN-DD
    if (d.size() != 13 || !ComecaCom(d, {"01"})) return false;
    const int d1 = Modulo11(Soma(d, 0, std::array{4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    if (d1 != Dig(d, 11)) return false;
    const int d2 = Modulo11(Soma(d, 0, std::array{5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return d2 == Dig(d, 12);
}

bool ValidaAL(const Digitos& d) {  // 24XNNNNND, X the kind of company
    if (d.size() != 9 || !ComecaCom(d, {"24"})) return false;
    const char tipo = d[2];
    if (tipo != '0' && tipo != '3' && tipo != '5' && tipo != '7' && tipo != '8') return false;
    int r = (SomaDecrescente(d, 8, 9) * 10) % 11;
    if (r == 10) r = 0;
    return r == Dig(d, 8);
}

bool ValidaAP(const Digitos& d) {  // 03NNNNNND with the range constants p and d
    if (d.size() != 9 || !ComecaCom(d, {"03"})) return false;
    const long numero = std::stol(d.substr(0, 8));
    int p = 0, dd = 0;
    if (numero >= 3000001 && numero <= 3017000) {
        p = 5;
        dd = 0;
    } else if (numero >= 3017001 && numero <= 3019022) {
        p = 9;
        dd = 1;
    }
    int dv = 11 - (p + SomaDecrescente(d, 8, 9)) % 11;
    if (dv == 10)
        dv = 0;
    else if (dv == 11)
        dv = dd;
    return dv == Dig(d, 8);
}

bool ValidaAM(const Digitos& d) {
    if (d.size() != 9) return false;
    const int soma = SomaDecrescente(d, 8, 9);
    const int dv = soma < 11 ? 11 - soma : Modulo11(soma);
    return dv == Dig(d, 8);
}

bool ValidaBA(const Digitos& d) {  // 8 or 9 digits, the last two are check digits
    if (d.size() != 8 && d.size() != 9) return false;
    const char teste = d.size() == 8 ? d[0] : d[1];
    const bool mod11 = teste == '6' || teste == '7' || teste == '9';
    auto digito = [mod11](int soma) {
        if (mod11) return Modulo11(soma);
        const int r = soma % 10;
        return r == 0 ? 0 : 10 - r;
    };
    const std::size_t base = d.size() - 2;
    // The second check digit comes first, over the base alone.
    const int d2 = digito(SomaDecrescente(d, base, int(base) + 1));
    if (d2 != Dig(d, base + 1)) return false;
    // The first one over the base followed by the second check digit.
    Digitos comD2 = d.substr(0, base) + char('0' + d2);
    const int d1 = digito(SomaDecrescente(comD2, base + 1, int(base) + 2));
    return d1 == Dig(d, base);
}

bool ValidaDF(const Digitos& d) {  // 07 or 08, then 9 digits and two check digits
    if (d.size() != 13 || !ComecaCom(d, {"07", "08"})) return false;
    const int d1 = Modulo11(Soma(d, 0, std::array{4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    if (d1 != Dig(d, 11)) return false;
    const int d2 = Modulo11(Soma(d, 0, std::array{5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return d2 == Dig(d, 12);
}

bool ValidaGO(const Digitos& d) {
    if (d.size() != 9 || !ComecaCom(d, {"10", "11", "15", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29"}))
        return false;
    const int r = SomaDecrescente(d, 8, 9) % 11;
    int dv;
    if (r == 0) {
        dv = 0;
    } else if (r == 1) {
        const long numero = std::stol(d.substr(0, 8));
        dv = (numero >= 10103105 && numero <= 10119997) ? 1 : 0;
    } else {
        dv = 11 - r;
    }
    return dv == Dig(d, 8);
}

bool ValidaMT(const Digitos& entrada) {  // 11 digits; shorter forms are left-filled with zeros
    if (entrada.size() < 9 || entrada.size() > 11) return false;
    const Digitos d = std::string(11 - entrada.size(), '0') + entrada;
    return Modulo11(Soma(d, 0, std::array{3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == Dig(d, 10);
}

bool ValidaMG(const Digitos& d) {  // MMMNNNNNNOODD
    if (d.size() != 13) return false;
    // First check digit: a zero is put after the municipality code; the digits of
    // the products by 1, 2, 1, 2... are added up; the digit completes the next ten.
    const Digitos comZero = d.substr(0, 3) + '0' + d.substr(3, 8);
    int soma = 0;
    for (std::size_t k = 0; k < comZero.size(); ++k) {
        const int produto = Dig(comZero, k) * (k % 2 == 0 ? 1 : 2);
        soma += produto / 10 + produto % 10;
    }
    const int d1 = (10 - soma % 10) % 10;
    if (d1 != Dig(d, 11)) return false;
    const int d2 = Modulo11(Soma(d, 0, std::array{3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    return d2 == Dig(d, 12);
}

bool ValidaPR(const Digitos& d) {
    if (d.size() != 10) return false;
    if (Modulo11(Soma(d, 0, std::array{3, 2, 7, 6, 5, 4, 3, 2})) != Dig(d, 8)) return false;
    return Modulo11(Soma(d, 0, std::array{4, 3, 2, 7, 6, 5, 4, 3, 2})) == Dig(d, 9);
}

bool ValidaPE(const Digitos& d) {
    if (d.size() == 9) {  // e-Fisco: 7 digits and two check digits
        if (Modulo11(SomaDecrescente(d, 7, 8)) != Dig(d, 7)) return false;
        return Modulo11(SomaDecrescente(d, 8, 9)) == Dig(d, 8);
    }
    if (d.size() == 14) {  // former registration (CACEPE)
        int dv = 11 - Soma(d, 0, std::array{5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2}) % 11;
        if (dv > 9) dv -= 10;
        return dv == Dig(d, 13);
    }
    return false;
}

bool ValidaRJ(const Digitos& d) {
    return d.size() == 8 && Modulo11(Soma(d, 0, std::array{2, 7, 6, 5, 4, 3, 2})) == Dig(d, 7);
}

bool ValidaRN(const Digitos& d) {  // 20 followed by 7 or 8 digits (the last a check digit)
    if ((d.size() != 9 && d.size() != 10) || !ComecaCom(d, {"20"})) return false;
    const std::size_t base = d.size() - 1;
    int r = (SomaDecrescente(d, base, int(base) + 1) * 10) % 11;
    if (r == 10) r = 0;
    return r == Dig(d, base);
}

bool ValidaRS(const Digitos& d) {
    return d.size() == 10 && Modulo11(Soma(d, 0, std::array{2, 9, 8, 7, 6, 5, 4, 3, 2})) == Dig(d, 9);
}

bool ValidaRO(const Digitos& d) {
    auto digito = [](int soma) {
        int dv = 11 - soma % 11;
        if (dv >= 10) dv -= 10;
        return dv;
    };
    if (d.size() == 14)  // since August 2000: 13 digits and a check digit
        return digito(Soma(d, 0, std::array{6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2})) == Dig(d, 13);
    if (d.size() == 9)  // former form: municipality, 5 digits of the company, check digit
        return digito(Soma(d, 3, std::array{6, 5, 4, 3, 2})) == Dig(d, 8);
    return false;
}

bool ValidaRR(const Digitos& d) {
    if (d.size() != 9 || !ComecaCom(d, {"24"})) return false;
    return Soma(d, 0, std::array{1, 2, 3, 4, 5, 6, 7, 8}) % 9 == Dig(d, 8);
}

bool ValidaSP(const Digitos& d, bool produtorRural) {
    if (d.size() != 12) return false;
    const int d1 = (Soma(d, 0, std::array{1, 3, 4, 5, 6, 7, 8, 10}) % 11) % 10;
    if (d1 != Dig(d, 8)) return false;
    if (produtorRural) return true;  // the last three digits carry no check digit
    const int d2 = (Soma(d, 0, std::array{3, 2, 10, 9, 8, 7, 6, 5, 4, 3, 2}) % 11) % 10;
    return d2 == Dig(d, 11);
}

bool ValidaTO(const Digitos& d) {
    if (d.size() == 9) return Padrao9(d);  // since 2002
    if (d.size() == 11) {                  // former form: digits 3 and 4 are the kind, outside the sum
        const std::string tipo = d.substr(2, 2);
        if (tipo != "01" && tipo != "02" && tipo != "03" && tipo != "99") return false;
        const Digitos semTipo = d.substr(0, 2) + d.substr(4);
        return Padrao9(semTipo);
    }
    return false;
}

bool SoDigitos(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string NormalizarUF(std::string_view uf) {
    std::size_t a = 0, b = uf.size();
    while (a < b && static_cast<unsigned char>(uf[a]) <= ' ') ++a;
    while (b > a && static_cast<unsigned char>(uf[b - 1]) <= ' ') --b;
    std::string r(uf.substr(a, b - a));
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return r;
}

bool Consiste(std::string_view inscricao, const std::string& uf) {
    // São Paulo's rural producers: "P" and 12 digits.
    if (!inscricao.empty() && (inscricao[0] == 'P' || inscricao[0] == 'p')) {
        const std::string_view resto = inscricao.substr(1);
        return uf == "SP" && SoDigitos(resto) && ValidaSP(std::string(resto), true);
    }
    if (!SoDigitos(inscricao)) return false;
    const Digitos d(inscricao);
    if (uf == "AC") return ValidaAC(d);
    if (uf == "AL") return ValidaAL(d);
    if (uf == "AP") return ValidaAP(d);
    if (uf == "AM") return ValidaAM(d);
    if (uf == "BA") return ValidaBA(d);
    if (uf == "CE") return Padrao9(d);
    if (uf == "DF") return ValidaDF(d);
    if (uf == "ES") return Padrao9(d);
    if (uf == "GO") return ValidaGO(d);
    if (uf == "MA") return ComecaCom(d, {"12"}) && Padrao9(d);
    if (uf == "MT") return ValidaMT(d);
    if (uf == "MS") return ComecaCom(d, {"28"}) && Padrao9(d);
    if (uf == "MG") return ValidaMG(d);
    if (uf == "PA") return ComecaCom(d, {"15", "75"}) && Padrao9(d);
    if (uf == "PB") return Padrao9(d);
    if (uf == "PR") return ValidaPR(d);
    if (uf == "PE") return ValidaPE(d);
    if (uf == "PI") return Padrao9(d);
    if (uf == "RJ") return ValidaRJ(d);
    if (uf == "RN") return ValidaRN(d);
    if (uf == "RS") return ValidaRS(d);
    if (uf == "RO") return ValidaRO(d);
    if (uf == "RR") return ValidaRR(d);
    if (uf == "SC") return Padrao9(d);
    if (uf == "SP") return ValidaSP(d, false);
    if (uf == "SE") return Padrao9(d);
    if (uf == "TO") return ValidaTO(d);
    return false;
}

}  // namespace

int ConsisteInscricaoEstadual(const char* inscricao, const char* uf) noexcept {
    if (inscricao == nullptr || uf == nullptr) return 1;
    try {
        return Consiste(inscricao, NormalizarUF(uf)) ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

}  // namespace core
