/*
 * Checks CPF and CNPJ numbers both through the static validators, which take raw text, and through
 * objects held as INumDoc. The static Valido answers true or false, while Validar, SetNumero and
 * the TCNPJ constructor raise EValidationError for a number that fails. An object keeps the number
 * without punctuation and puts the mask back in Formatado, so text can go in masked and come out
 * either way.
 */
#include "ov_api/uNumDoc.h"

#include <gtest/gtest.h>

#include <memory>

#include "ov_api/uExceptions.h"

using namespace core;

// The two last digits are checked modulo 11. For 529982247, weights 10 down to 2 give 295,
// remainder 9, so the first check digit is 11 - 9 = 2; with that 2 appended, weights 11 down to 2
// give 347, remainder 6, so the second is 5.
TEST(TCPF, Valido) {
    // Numbers made of one repeated digit satisfy the check-digit arithmetic (nine ones give 54,
    // remainder 10, digit 1, and again 1), so their refusal needs a rule of its own.
    struct Caso {
        const char* valor;
        bool requerido;
        bool valido;
    } casos[] = {
        {"52998224725", false, true},
        {"529.982.247-25", false, true},
        {"529982247-25", false, true},
        {"12345678909", true, true},
        {"52998224724", false, false},     // last digit changed
        {"52998224735", false, false},     // first check digit changed
        {"529.982.24725", false, false},   // points but no hyphen: fits no mask
        {"529-982-247.25", false, false},  // not one of the masks
        {"5299822472", false, false},      // ten digits
        {"529982247250", false, false},    // twelve digits
        {"000.000.000-00", false, false},
        {"111.111.111-11", false, false},
        {"99999999999", false, false},
        {"", false, true},
        {"", true, false},
        {"   ", false, true},
        {"   .   .   -  ", false, true},  // an unfilled masked box
        {"   .   .   -  ", true, false},
        {"abc", false, false},  // text without digits is not an empty CPF
        {"CPF", true, false},
    };
    // The value is printed in quotes so that the blank cases can be told apart when one fails.
    for (const auto& c : casos) EXPECT_EQ(TCPF::Valido(c.valor, c.requerido), c.valido) << "'" << c.valor << "'";
}

TEST(TCPF, ValidarRaisesCpfInvalido) {
    EXPECT_NO_THROW(TCPF::Validar("529.982.247-25"));
    EXPECT_NO_THROW(TCPF::Validar(""));
    // EXPECT_THROW checks only the type, so the exception is caught by hand to compare its
    // message; FAIL reports the case where nothing was raised.
    try {
        TCPF::Validar("529.982.247-26");
        FAIL() << "no exception";
    } catch (const EValidationError& e) {
        EXPECT_STREQ(e.what(), "CPF inválido");
    }
    EXPECT_THROW(TCPF::Validar("", true), EValidationError);
}

// Letters count as their character code minus 48, so A is 17 and digits keep their value. For
// 12ABC34501DE the weighted sum is 459, remainder 8, check digit 3; changing C to D adds 9, which
// gives remainder 6 and digit 5, so the old 3 no longer matches.
TEST(TCNPJ, Valido) {
    struct Caso {
        const char* valor;
        bool requerido;
        bool valido;
    } casos[] = {
        {"11.222.333/0001-81", false, true},
        {"11222333000181", true, true},
        {"11.222.333/0001-82", false, false},
        {"11.222.333/0001-91", false, false},
        {"1122233300018", false, false},       // 13 characters
        {"112223330001810", false, false},     // 15 characters
        {"00.000.000/0000-00", false, false},  // all zeros
        {"12ABC34501DE35", false, true},       // alphanumeric form
        {"12.ABC.345/01DE-35", false, true},
        {"12.abc.345/01de-35", false, true},  // lower case is upper-cased first
        {"12ABC34501DE36", false, false},
        {"12ABD34501DE35", false, false},
        {"12ABC34501DEAB", false, false},  // letters never match a check digit
        {"", false, true},
        {"", true, false},
        {"  .   .   /    -  ", false, true},
    };
    for (const auto& c : casos) EXPECT_EQ(TCNPJ::Valido(c.valor, c.requerido), c.valido) << "'" << c.valor << "'";
}

TEST(TCNPJ, ValidarRaisesCnpjInvalido) {
    EXPECT_NO_THROW(TCNPJ::Validar("12.ABC.345/01DE-35"));
    try {
        TCNPJ::Validar("00000000000000");
        FAIL() << "no exception";
    } catch (const EValidationError& e) {
        EXPECT_STREQ(e.what(), "CNPJ inválido");
    }
}

TEST(INumDoc, CpfKeepsDigitsFormatsAndRefusesInvalidNumbers) {
    std::shared_ptr<INumDoc> cpf = std::make_shared<TCPF>();
    EXPECT_EQ(cpf->GetNumero(), "");
    EXPECT_TRUE(cpf->EhValido());
    // With no number held, the format is the mask with blanks in the digit places, the same text
    // that Valido accepts as empty when a number is not required.
    EXPECT_EQ(cpf->Formatado(), "   .   .   -  ");

    cpf->SetNumero("529.982.247-25");
    EXPECT_EQ(cpf->GetNumero(), "52998224725");
    EXPECT_TRUE(cpf->EhValido());
    EXPECT_EQ(cpf->Formatado(), "529.982.247-25");

    try {
        cpf->SetNumero("529.982.247-20");
        FAIL() << "no exception";
    } catch (const EValidationError& e) {
        EXPECT_STREQ(e.what(), "CPF inválido");
    }
    EXPECT_EQ(cpf->GetNumero(), "52998224725");  // the previous number stays
}

TEST(INumDoc, CnpjKeepsLettersAndDigits) {
    std::shared_ptr<INumDoc> cnpj = std::make_shared<TCNPJ>("12.ABC.345/01DE-35");
    EXPECT_EQ(cnpj->GetNumero(), "12ABC34501DE35");
    EXPECT_TRUE(cnpj->EhValido());
    EXPECT_EQ(cnpj->Formatado(), "12.ABC.345/01DE-35");

    cnpj->SetNumero("11222333000181");
    EXPECT_EQ(cnpj->Formatado(), "11.222.333/0001-81");
    EXPECT_THROW(cnpj->SetNumero("11222333000180"), EValidationError);
    EXPECT_EQ(cnpj->GetNumero(), "11222333000181");
    // Construction applies the same validation as SetNumero, so no object comes out of an all-zero
    // number.
    EXPECT_THROW(TCNPJ("00000000000000"), EValidationError);
}
