#include "ov_api/uValidador.h"

#include <gtest/gtest.h>

using namespace core;

TEST(TValidador, ValidarMascara) {
    struct Caso {
        const char* valor;
        const char* mascara;
        bool ok;
    } casos[] = {
        {"12345678", "99999999", true},
        {"12345-678", "99999-999", true},
        {"12345678", "99999-999", false},
        {"1234567", "99999999", false},
        {"1234567a", "99999999", false},
        {"12345.678", "99999-999", false},
        {"", "", true},
        {"ab-1", "ab-9", true},
        {"Ab-1", "ab-9", false},
        {"é", "9", false},
    };
    for (const auto& c : casos) EXPECT_EQ(TValidador::ValidarMascara(c.valor, c.mascara), c.ok) << c.valor;
}

TEST(TValidador, ValidarUFAcceptsOnlyAWholeStateCode) {
    EXPECT_TRUE(TValidador::ValidarUF("SP"));
    EXPECT_TRUE(TValidador::ValidarUF("AC"));
    EXPECT_TRUE(TValidador::ValidarUF("TO"));
    EXPECT_FALSE(TValidador::ValidarUF("C"));  // a fragment of the code list is not a state
    EXPECT_FALSE(TValidador::ValidarUF("C,AL"));
    EXPECT_FALSE(TValidador::ValidarUF(","));
    EXPECT_FALSE(TValidador::ValidarUF("XX"));
    EXPECT_FALSE(TValidador::ValidarUF("sp"));
    EXPECT_FALSE(TValidador::ValidarUF(" SP"));
    EXPECT_FALSE(TValidador::ValidarUF("EX"));
    EXPECT_FALSE(TValidador::ValidarUF(""));
}

TEST(TValidador, ValidarCepUF) {
    struct Caso {
        const char* cep;
        const char* uf;
        bool ok;
    } casos[] = {
        {"01310100", "SP", true},   {"01310100", "RJ", false},  {"01310100", "", true},    {"00999999", "", false},
        {"00999999", "SP", false},   // below the first range
        {"01310-100", "SP", false},  // the mask has no hyphen
        {"0131010", "SP", false},   {"013101000", "SP", false}, {"", "", false},           {"01000000", "SP", true},
        {"19999999", "SP", true},   {"20000000", "RJ", true},   {"60110000", "CE", true},  {"68900000", "AP", true},
        {"68899999", "PA", true},   {"69300000", "RR", true},   {"69400000", "AM", true},  {"69900000", "AC", true},
        {"72800000", "GO", true},   {"73000000", "DF", true},   {"73700000", "GO", true},  {"76800000", "RO", true},
        {"78900000", "MT", false},  {"78900000", "", false},  // gap between MT and MS
        {"99999999", "RS", true},   {"60110000", "ce", false},  {"60110000", "XX", false}, {"60110000", "C", false},
    };
    for (const auto& c : casos) EXPECT_EQ(ValidarCepUF(c.cep, c.uf), c.ok) << c.cep << " " << c.uf;
}

TEST(TValidador, ValidarInscricaoEstadual) {
    struct Caso {
        const char* ie;
        const char* uf;
        bool ok;
    } casos[] = {
        {"ISENTO", "SP", true},
        {"  ISENTO ", "CE", true},
        {"ISENTO", "", true},
        {"", "SP", true},
        {"   ", "SP", true},
        {"abc", "SP", false},             // no digits
        {"110.042.490.114", "SP", true},  // punctuation is dropped
        {"110.042.490.115", "SP", false},
        {"P-01100424.3/002", "SP", true},  // rural producer
        {"p-01100424.3/002", "SP", true},
        {"P-01100424.4/002", "SP", false},
        {"06.000001-5", "CE", true},
        {"6000001-5", "CE", false},  // eight digits for CE
        {"06.000001-5", "PB", true},
        {"06.000001-5", "XX", false},
        {"062.307.904/0081", "MG", true},
    };
    for (const auto& c : casos) EXPECT_EQ(ValidarInscricaoEstadual(c.ie, c.uf), c.ok) << c.ie << " " << c.uf;
}

TEST(TValidador, ValidarEmail) {
    struct Caso {
        const char* email;
        bool ok;
    } casos[] = {
        {"fulano@empresa.com.br", true},
        {"Fulano.De_Tal+vendas@mail.empresa.com", true},
        {"o'brien@example.org", true},
        {"fulano@empresa", false},
        {"@empresa.com", false},
        {"fulano@", false},
        {"fulano@@empresa.com", false},
        {"ful ano@empresa.com", false},
        {"fulano@empresa.c", false},
        {"fulano@empresa.com1", false},
        {"josé@empresa.com", false},
        {"fulano@empresa.com\nextra", false},
        {"", false},
    };
    for (const auto& c : casos) EXPECT_EQ(TValidador::ValidarEmail(c.email), c.ok) << c.email;
}

TEST(TValidador, ValidarURL) {
    struct Caso {
        const char* url;
        bool ok;
    } casos[] = {
        {"http://www.empresa.com.br", true},
        {"https://empresa.com/produtos/pagina.html?id=10&lista=2", true},
        {"ftp://arquivos.empresa.net", true},
        {"www.empresa.com", true},
        {"empresa.com:8080/", true},
        {"http://usuario:senha@empresa.com", true},
        {"www.empresa.com qualquer coisa", true},  // a valid beginning suffices
        {"empresa", false},
        {"http://", false},
        {"123.com", false},
        {"não é endereço", false},
        {"", false},
    };
    for (const auto& c : casos) EXPECT_EQ(TValidador::ValidarURL(c.url), c.ok) << c.url;
}

TEST(TValidador, CodeChecksOfTheGeneralHelpersAreReachedThroughTheClass) {
    EXPECT_TRUE(TValidador::ValidarNCM("84212300"));
    EXPECT_FALSE(TValidador::ValidarNCM("8421.23.00"));
    EXPECT_TRUE(TValidador::ValidarCodigoFatura("001-202405/A"));
    EXPECT_FALSE(TValidador::ValidarCodigoFatura("001-202413/A"));
}
