/*
 * Checks the plain records that hold fiscal totals, payment means and the data of the last Z
 * reduction, without any printer or library. Lookups return shared pointers and are compared by
 * identity, so a test can tell which of two equal entries was found. The formatted text of a
 * record depends on the formatted codes of its totals, so a change in CodigoFormatado also alters
 * TextoFormatado.
 */
#include "ecf/uEcfRegistros.h"

#include <gtest/gtest.h>

namespace ecf {
namespace {

std::shared_ptr<TTotalizador> Tot(const std::string& codigo, double aliquota, double valor = 0) {
    auto t = std::make_shared<TTotalizador>();
    t->SetCodigo(codigo);
    t->SetAliquota(aliquota);
    t->SetValor(Currency::FromDouble(valor));
    return t;
}

// A code starting with T, S or a comma has that character moved behind the rest and the rate
// appended in four digits of hundredths: T01 at 18 gives 01T1800. Other codes, lowercase t and the
// empty text come back unchanged, whatever the rate.
TEST(TTotalizador, CodigoFormatado) {
    struct Caso {
        const char* codigo;
        double aliquota;
        const char* esperado;
    } casos[] = {
        {"T01", 18.00, "01T1800"}, {"S02", 5.00, "02S0500"}, {"T1", 7.0, "1T0700"},
        {"F1", 0, "F1"},           {"Can-T", 0, "Can-T"},    {"", 18, ""},
        {",03", 12, "03,1200"},    {"t01", 18, "t01"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        EXPECT_EQ(Tot(c.codigo, c.aliquota)->CodigoFormatado(), c.esperado);
    }
}

// a and b share the code T01, so the lookup must give the first one added. Case matters, and
// removing a leaves b in place even though their codes are equal.
TEST(TTotalizadores, LocalizarDevolveOPrimeiroComOCodigoExato) {
    TTotalizadores lista;
    auto a = Tot("T01", 18), b = Tot("T01", 7), c = Tot("F1", 0);
    lista.Add(a);
    lista.Add(b);
    lista.Add(c);
    EXPECT_EQ(lista.Localizar("T01"), a);
    EXPECT_EQ(lista.Localizar("F1"), c);
    EXPECT_EQ(lista.Localizar("f1"), nullptr);
    EXPECT_EQ(lista.IndexOf(b), 1);
    lista.Remove(a);
    EXPECT_EQ(lista.First(), b);
    EXPECT_EQ(lista.Last(), c);
    // An empty list answers First and Last with null instead of failing.
    TTotalizadores vazia;
    EXPECT_EQ(vazia.First(), nullptr);
    EXPECT_EQ(vazia.Last(), nullptr);
}

TEST(TMeiosPgto, LocalizarPelaDescricao) {
    TMeiosPgto meios;
    auto m = std::make_shared<TMeioPgto>();
    m->SetDescricao("Dinheiro");
    meios.Add(m);
    EXPECT_EQ(meios.Localizar("Dinheiro"), m);
    EXPECT_EQ(meios.Localizar("DINHEIRO"), nullptr);
}

// Pins the whole text of an untouched record: counters in six digits, amounts with two decimals,
// the zero date as 30/12/1899, and the dashed line even when no totals follow it.
TEST(TDadosUltimaRZ, TextoDeUmRegistroNovo) {
    TDadosUltimaRZ d;
    std::string esperado =
        "COO     = 000000\r\nCOO_INI = 000000\r\nCOO_FIN = 000000\r\nCDC     = 000000\r\n"
        "GRG     = 000000\r\nCRZ     = 000000\r\nCFD     = 000000\r\nGNF     = 000000\r\n"
        "CCF     = 000000\r\nCER     = 000000\r\nCFC     = 000000\r\nCRO     = 000000\r\n"
        "Data Mov    = 30/12/1899\r\n"
        "Acres ICMS  = 0,00\r\nDesc. ICMS  = 0,00\r\nCanc. ICMS  = 0,00\r\nAcres ISS   = 0,00\r\n"
        "Desc. ISS   = 0,00\r\nCanc. ISS   = 0,00\r\nAcres NF    = 0,00\r\nDesc. NF    = 0,00\r\n"
        "Canc. NF    = 0,00\r\nGT          = 0,00\r\nVda. Brt Dia= 0,00\r\nSangrias    = 0,00\r\n"
        "Suprimentos = 0,00\r\nIsentas ICMS= 0,00\r\nIsentas ISS = 0,00\r\nN Incid ICMS= 0,00\r\n"
        "N Incid ISS = 0,00\r\nS Trib  ICMS= 0,00\r\nS Trib  ISS = 0,00\r\n" +
        std::string(44, '-') + "\r\n";
    EXPECT_EQ(d.TextoFormatado(), esperado);
}

// Six digits are a minimum, so 1234567 is written whole. Amounts get thousands separators here,
// and each total's label is padded to 11 characters before the equals sign.
TEST(TDadosUltimaRZ, ContadoresGrandesValoresETotalizadores) {
    TDadosUltimaRZ d;
    d.SetCOO(1234567);
    d.SetGT(Currency::FromDouble(1234567.891));
    d.SetVendaBrutaDiaria(1500.5);
    d.GetTotalizadores()->Add(Tot("T01", 18, 12.5));
    d.GetTotalizadores()->Add(Tot("Can-T", 0, 3));
    std::string t = d.TextoFormatado();
    EXPECT_NE(t.find("COO     = 1234567\r\n"), std::string::npos);
    EXPECT_NE(t.find("GT          = 1.234.567,89\r\n"), std::string::npos);
    EXPECT_NE(t.find("Vda. Brt Dia= 1.500,50\r\n"), std::string::npos);
    EXPECT_NE(t.find(std::string(44, '-') + "\r\n01T1800    = 12,50\r\nCan-T      = 3,00\r\n"), std::string::npos);
}

}  // namespace
}  // namespace ecf
