/*
 * Checks the text formatting of masks, tax numbers and address blocks by comparing complete
 * results. The mask routine is exercised first, then the document formatter that picks a mask by
 * itself, then the five-line address block with its capitalisation rules.
 */
#include "ov_api/uFormatador.h"

#include <gtest/gtest.h>

using namespace core;

// A mask has three parts: picture, a 0 meaning the value comes without the literals, and the blank
// character. In the last case the escaped 9 is copied as it is and "12" fills the two remaining
// places, giving "912". The picture character 9 lets letters through too.
TEST(FormatMaskText, PutsTheValueIntoThePicture) {
    struct Caso {
        const char* mascara;
        const char* valor;
        const char* esperado;
    } casos[] = {
        {"999.999.999-99;0; ", "52998224725", "529.982.247-25"},
        {"99.999.999/9999-99;0; ", "11222333000181", "11.222.333/0001-81"},
        {"99.999.999/9999-99;0; ", "12ABC34501DE35", "12.ABC.345/01DE-35"},
        {"#####-###;0; ", "60110000", "60110-000"},
        // Missing characters become blanks; the literals stay.
        {"999.999.999-99;0; ", "", "   .   .   -  "},
        {"#####-###;0; ", "601", "601  -   "},
        // Characters beyond the picture are kept at the end.
        {"#####-###;0; ", "6011000012", "60110-00012"},
        // An escaped picture character is a literal.
        {"\\999;0;_", "12", "912"},
    };
    for (const auto& c : casos) EXPECT_EQ(FormatMaskText(c.mascara, c.valor), c.esperado) << c.mascara;
}

// "100.000.004-42" is itself 14 characters long, like a bare CNPJ, so length alone must not choose
// the mask.
TEST(FormatarCpfCnpj, ElevenOrFourteenSignsTakeTheirMask) {
    const struct {
        const char* documento;
        const char* mostrado;
    } casos[] = {
        {"10000000442", "100.000.004-42"},
        {"11222333000181", "11.222.333/0001-81"},
        {"100.000.004-42", "100.000.004-42"},      // already shown so
        {"12ABC34501DE35", "12.ABC.345/01DE-35"},  // the alphanumeric CNPJ
        {"", ""},
        {"123", "123"},
        {"EXTERIOR", "EXTERIOR"},
    };
    for (const auto& c : casos) EXPECT_EQ(core::FormatarCpfCnpj(c.documento), c.mostrado) << c.documento;
}

// An empty reference point still gets its line, so there are five lines in either case.
TEST(TFormatador, FormatarEnderecoBuildsTheFiveLines) {
    EXPECT_EQ(
        TFormatador::FormatarEndereco("RUA DAS FLORES", "10", "CENTRO", "SAO PAULO", "3550308", "SP", "01310100", ""),
        "Endereço : Rua Das Flores, 10\r\n"
        "Bairro   : Centro\r\n"
        "Cidade   : Sao Paulo-SP (3550308)\r\n"
        "CEP      : 01310-100\r\n"
        "Ponto Ref: \r\n");
}

// "de", "do" and "da" stay small, but "À" and the "Das" of the test above are capitalised.
TEST(TFormatador, FormatarEnderecoCapitalisesAccentedWordsAndKeepsParticles) {
    EXPECT_EQ(TFormatador::FormatarEndereco("av. JOÃO DE BARRO", "S/N", "SÃO JOÃO DO TAUAPE", "FORTALEZA", "2304400",
                                            "CE", "60130000", "PRÓXIMO À PRAÇA DA IGREJA"),
              "Endereço : Av. João de Barro, S/N\r\n"
              "Bairro   : São João do Tauape\r\n"
              "Cidade   : Fortaleza-CE (2304400)\r\n"
              "CEP      : 60130-000\r\n"
              "Ponto Ref: Próximo À Praça da Igreja\r\n");
}
