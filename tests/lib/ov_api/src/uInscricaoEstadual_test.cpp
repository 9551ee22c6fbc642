#include "ov_api/uInscricaoEstadual.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace core;

namespace {

// Small check-digit calculators of the test's own, used to build numbers that
// the published examples do not cover.
int SomaPonderada(const std::string& base, const std::vector<int>& pesos) {
    int soma = 0;
    for (std::size_t i = 0; i < pesos.size(); ++i) soma += (base[i] - '0') * pesos[i];
    return soma;
}
char Resto11(int soma) {  // 0 for remainders 0 and 1, else 11 - remainder
    const int r = soma % 11;
    return char('0' + (r <= 1 ? 0 : 11 - r));
}
// 8 digits + one check digit with the weights 9..2.
std::string Nove(const std::string& base8) { return base8 + Resto11(SomaPonderada(base8, {9, 8, 7, 6, 5, 4, 3, 2})); }
// 11 digits + two check digits (AC, DF).
std::string Treze(const std::string& base11) {
    std::string s = base11 + Resto11(SomaPonderada(base11, {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
    return s + Resto11(SomaPonderada(s, {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2}));
}
// Amapá: the constants p and d of the number's range.
std::string Amapa(long base) {
    const std::string b = "0" + std::to_string(base);
    int p = 0, d = 0;
    if (base <= 3017000)
        p = 5;
    else if (base <= 3019022)
        p = 9, d = 1;
    int dv = 11 - (p + SomaPonderada(b, {9, 8, 7, 6, 5, 4, 3, 2})) % 11;
    if (dv == 10) dv = 0;
    if (dv == 11) dv = d;
    return b + char('0' + dv);
}
// Alagoas and Rio Grande do Norte: ten times the sum, modulus 11, 10 gives 0.
std::string DezVezes(const std::string& base) {
    std::vector<int> pesos;
    for (int p = int(base.size()) + 1; p >= 2; --p) pesos.push_back(p);
    const int r = SomaPonderada(base, pesos) * 10 % 11;
    return base + char('0' + (r == 10 ? 0 : r));
}
// Roraima: weights 1..8, modulus 9.
std::string Roraima(const std::string& base8) {
    return base8 + char('0' + SomaPonderada(base8, {1, 2, 3, 4, 5, 6, 7, 8}) % 9);
}
// Former Pernambuco and Rondônia forms: 11 - remainder, minus 10 above 9. The
// first base from `inicio` (13 digits) whose sum leaves `resto`.
std::string MenosDez(long long inicio, int resto, const std::vector<int>& pesos) {
    for (long long n = inicio;; ++n) {
        std::string b = std::to_string(n);
        b.insert(0, 13 - b.size(), '0');
        const int soma = SomaPonderada(b, pesos);
        if (soma % 11 != resto) continue;
        int dv = 11 - resto;
        if (dv > 9) dv -= 10;
        return b + char('0' + dv);
    }
}
const std::vector<int> kPesosPE = {5, 4, 3, 2, 1, 9, 8, 7, 6, 5, 4, 3, 2};
const std::vector<int> kPesosRO = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
// The first base from `inicio` on whose weighted sum (9..2) leaves `resto` mod 11.
std::string BaseComResto(long inicio, int resto) {
    for (long n = inicio;; ++n) {
        std::string b = std::to_string(n);
        if (SomaPonderada(b, {9, 8, 7, 6, 5, 4, 3, 2}) % 11 == resto) return b;
    }
}

struct Valida {
    const char* uf;
    std::string numero;
    std::vector<std::size_t> dvs;  // positions of the check digits in `numero`
};

std::vector<Valida> Validas() {
    // Amapá in the middle range with a sum that makes the digit d = 1.
    std::string apD1;
    for (long n = 3017001; apD1.empty(); ++n) {
        const std::string b = "0" + std::to_string(n);
        if ((9 + SomaPonderada(b, {9, 8, 7, 6, 5, 4, 3, 2})) % 11 == 0) apD1 = Amapa(n);
    }
    // Goiás: remainder 1 gives 1 inside 10103105..10119997 and 0 outside it.
    const std::string goDentro = BaseComResto(10103105, 1) + "1";
    const std::string goFora = BaseComResto(10120000, 1) + "0";

    return {
        // Published examples.
        {"AC", "0100482300112", {11, 12}},
        {"AL", "240000048", {8}},
        {"AP", "030123459", {8}},
        {"BA", "12345663", {6, 7}},   // modulus 10
        {"BA", "61234557", {6, 7}},   // modulus 11
        {"BA", "100000306", {7, 8}},  // nine digits, modulus 10
        {"BA", "061234557", {7, 8}},  // nine digits, modulus 11
        {"BA", "91234518", {6, 7}},   // modulus 11 for a leading 9
        {"CE", "060000015", {8}},
        {"DF", "0730000100109", {11, 12}},
        {"ES", "999999990", {8}},
        {"GO", "109876547", {8}},
        {"MA", "120000385", {8}},
        {"MT", "00130000019", {10}},
        {"MT", "130000019", {8}},  // left-filled with zeros
        {"MG", "0623079040081", {11, 12}},
        {"PA", "159999995", {8}},
        {"PB", "060000015", {8}},
        {"PR", "1234567850", {8, 9}},
        {"PE", "032141840", {7, 8}},
        {"PE", "18100100000049", {13}},
        {"PI", "012345679", {8}},
        {"RJ", "99999993", {7}},
        {"RN", "200400401", {8}},
        {"RN", "2000400400", {9}},
        {"RS", "2243658792", {9}},
        {"RO", "00000000625213", {13}},
        {"RO", "101625213", {8}},
        {"RR", "240066281", {8}},
        {"SC", "251040852", {8}},
        {"SP", "110042490114", {8, 11}},
        {"SP", "P011004243002", {9}},  // rural producer
        {"SE", "271234563", {8}},
        {"TO", "29010227836", {10}},
        {"TO", "290227836", {8}},
        // Built with the calculators above.
        {"AM", "041458710", {8}},
        {"AM", "000000019", {8}},  // sum below 11: the digit is 11 - sum
        {"AP", Amapa(3019023), {8}},
        {"AP", apD1, {8}},
        {"CE", Nove("70066515"), {8}},
        {"DF", Treze("08123456789"), {11, 12}},
        {"GO", goDentro, {8}},
        {"GO", goFora, {8}},
        {"GO", Nove("20123456"), {8}},
        {"GO", Nove("15123456"), {8}},
        {"MS", Nove("28312315"), {8}},
        {"PA", Nove("75123456"), {8}},
        {"PB", Nove("16150846"), {8}},
        {"PI", Nove("19301656"), {8}},
        {"SC", Nove("25104085"), {8}},
        {"SE", Nove("27123456"), {8}},
        {"AL", DezVezes("24312345"), {8}},
        {"RN", DezVezes("201234567"), {9}},
        {"RR", Roraima("24123456"), {8}},
        {"PE", MenosDez(1810010000000, 0, kPesosPE), {13}},  // remainder 0 gives 1
        {"PE", MenosDez(1810010000000, 1, kPesosPE), {13}},  // remainder 1 gives 0
        {"RO", MenosDez(62521, 0, kPesosRO), {13}},
        {"RO", MenosDez(62521, 1, kPesosRO), {13}},
    };
}

int Consiste(const std::string& ie, const std::string& uf) { return ConsisteInscricaoEstadual(ie.c_str(), uf.c_str()); }

}  // namespace

TEST(ConsisteInscricaoEstadual, ValidNumbersOfEveryState) {
    std::set<std::string> estados;
    for (const auto& v : Validas()) {
        EXPECT_EQ(Consiste(v.numero, v.uf), 0) << v.uf << " " << v.numero;
        estados.insert(v.uf);
    }
    EXPECT_EQ(estados.size(), 27u);
}

TEST(ConsisteInscricaoEstadual, AnyOtherCheckDigitIsRefused) {
    for (const auto& v : Validas()) {
        for (std::size_t pos : v.dvs) {
            for (char c = '0'; c <= '9'; ++c) {
                if (c == v.numero[pos]) continue;
                std::string errado = v.numero;
                errado[pos] = c;
                EXPECT_NE(Consiste(errado, v.uf), 0) << v.uf << " " << errado;
            }
        }
    }
}

TEST(ConsisteInscricaoEstadual, ValidNumberOfOneStateIsNotValidForAnother) {
    EXPECT_NE(Consiste("110042490114", "RJ"), 0);
    EXPECT_NE(Consiste("0623079040081", "SP"), 0);
    EXPECT_NE(Consiste("P011004243002", "MG"), 0);  // the "P" form is São Paulo's only
}

TEST(ConsisteInscricaoEstadual, WrongPrefixLengthOrKindIsRefused) {
    struct Caso {
        const char* uf;
        std::string numero;
    } casos[] = {
        {"AC", Treze("02004823001")},
        {"AL", DezVezes("25000004")},
        {"AL", DezVezes("24100004")},  // kind digit 1 does not exist
        {"AP", Nove("04012345")},
        {"DF", Treze("06300001001")},
        {"GO", Nove("12987654")},
        {"MA", Nove("13000038")},
        {"MS", Nove("29312315")},
        {"PA", Nove("16999999")},
        {"RN", DezVezes("21040040")},
        {"RR", Roraima("25006628")},
        {"TO", "29050227836"},   // kind 05 does not exist
        {"CE", "60000015"},      // eight digits
        {"SP", "11004249011"},   // eleven digits
        {"SP", "P01100424300"},  // rural producer with eleven digits
        {"MG", "062307904008"},
        {"MT", "30000019"},  // fewer than nine digits
        {"BA", "1234566"},
        {"RO", "1016252130"},
        {"PE", "1810010000004"},
        {"AM", "000000000"},  // a sum below 2 leaves no digit
    };
    for (const auto& c : casos) EXPECT_NE(Consiste(c.numero, c.uf), 0) << c.uf << " " << c.numero;
}

TEST(ConsisteInscricaoEstadual, StateCodeAndCharacters) {
    EXPECT_EQ(Consiste("110042490114", "sp"), 0);
    EXPECT_EQ(Consiste("110042490114", " SP "), 0);
    EXPECT_EQ(Consiste("p011004243002", "SP"), 0);
    EXPECT_NE(Consiste("110042490114", "XX"), 0);
    EXPECT_NE(Consiste("110042490114", "EX"), 0);
    EXPECT_NE(Consiste("110042490114", ""), 0);
    EXPECT_NE(Consiste("110.042.490.114", "SP"), 0);  // digits only
    EXPECT_NE(Consiste("", "SP"), 0);
    EXPECT_NE(Consiste("ISENTO", "SP"), 0);
    EXPECT_NE(ConsisteInscricaoEstadual(nullptr, "SP"), 0);
    EXPECT_NE(ConsisteInscricaoEstadual("110042490114", nullptr), 0);
}
