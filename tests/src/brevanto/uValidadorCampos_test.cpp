/*
 * Runs the TValidadorCampos handlers as a dataset would, by hanging each on a field's OnValidate
 * and assigning a value. A refusal arrives as EValidationError, which Validar turns into its
 * message, so a table of cases can compare exact texts and use "" for acceptance. A separate test
 * checks what the field holds after a refusal.
 */
#include "brevanto/uValidadorCampos.h"

#include <gtest/gtest.h>

#include <functional>

#include "db/ClientDataSet.h"
#include "ov_api/uExceptions.h"

using namespace brevanto;

namespace {

using Handler = void (*)(db::TField&);

// Shared by the cases of ValidarSoNumeros and ValidarCEP, which refuse a character that is not a
// digit with the same words.
const std::string kDigitos = "Valor informado inválido. Só serão permitidos números.";

// An in-memory dataset with a number field labelled "Valor unitário" and a text field.
class ValidadorCamposTest : public ::testing::Test {
protected:
    // The field definitions must be in place before CreateDataSet builds the fields. Append leaves
    // the dataset in insert state, without which the fields could not be assigned; the record is
    // never posted.
    void SetUp() override {
        cds.FieldDefs().emplace_back("VALOR", db::ftFloat);
        cds.FieldDefs().emplace_back("TEXTO", db::ftString, 60);
        cds.CreateDataSet();
        // The number handlers quote this label in their messages, not the field name VALOR.
        cds.FieldByName("VALOR").SetDisplayLabel("Valor unitário");
        cds.Append();
    }
    // "" when the value was accepted, else the message.
    std::string Validar(const char* campo, Handler h, const rtl::Variant& valor) {
        db::TField& f = cds.FieldByName(campo);
        // The handler stays on the field after the call, so each case sets its own before
        // assigning the value.
        f.OnValidate = h;
        try {
            f.SetValue(valor);
            return "";
        } catch (const core::EValidationError& e) {
            // Only a validation error becomes a message. Another kind of exception passes through
            // and fails the test instead of looking like a refusal.
            return e.what();
        }
    }
    db::TClientDataSet cds{"cds"};
};

struct CasoValidadorCampos {
    const char* handler;
    Handler h;
    const char* campo;
    // A variant, because the cases need null, numbers and text, and null must stay distinct from 0
    // and from "".
    rtl::Variant valor;
    std::string mensagem;  // "" = accepted
};

}  // namespace

TEST_F(ValidadorCamposTest, Handlers) {
    using V = TValidadorCampos;
    // Null and zero are different cases: the three number handlers refuse null as a missing value,
    // while ValidarValor and ValidarPercentual accept 0.0.
    const rtl::Variant nulo = rtl::Variant::Null();
    // Several rows mark borders. ValidarValor accepts -0.0001 but refuses -0.01, so tiny negatives
    // count as zero. ValidarPercentual includes both 0 and 100 and refuses 100.01. Where a handler
    // checks characters and also length or meaning, the character message wins: "60000-000" gets
    // the digits message, not "CEP inválido", and "230440é" gets the one about numbers.
    // "31/02/2024" has only allowed characters and fails as a date. The text handlers given ""
    // accept it, so an optional field may stay blank.
    const CasoValidadorCampos casos[] = {
        {"ValidarValor", V::ValidarValor, "VALOR", nulo, "Campo requerido: (Valor unitário)"},
        {"ValidarValor", V::ValidarValor, "VALOR", 0.0, ""},
        {"ValidarValor", V::ValidarValor, "VALOR", 12.5, ""},
        {"ValidarValor", V::ValidarValor, "VALOR", -0.00005, ""},
        {"ValidarValor", V::ValidarValor, "VALOR", -0.0001, ""},
        {"ValidarValor", V::ValidarValor, "VALOR", -0.01,
         "Não são permitidos números negativos neste campo: (Valor unitário)"},
        {"ValidarQuantidade", V::ValidarQuantidade, "VALOR", nulo, "Campo requerido: (Valor unitário)"},
        {"ValidarQuantidade", V::ValidarQuantidade, "VALOR", -1.0,
         "Não são permitidos números negativos neste campo: (Valor unitário)"},
        {"ValidarQuantidade", V::ValidarQuantidade, "VALOR", 3.0, ""},
        {"ValidarPercentual", V::ValidarPercentual, "VALOR", nulo,
         "Campo requerido (Valor unitário). Faixa de valores válidos: 0..100"},
        {"ValidarPercentual", V::ValidarPercentual, "VALOR", 0.0, ""},
        {"ValidarPercentual", V::ValidarPercentual, "VALOR", 100.0, ""},
        {"ValidarPercentual", V::ValidarPercentual, "VALOR", 100.01,
         "Valor fora da faixa para o campo (Valor unitário). Faixa de valores válidos: 0..100"},
        {"ValidarPercentual", V::ValidarPercentual, "VALOR", -0.5,
         "Valor fora da faixa para o campo (Valor unitário). Faixa de valores válidos: 0..100"},
        {"ValidarEmail", V::ValidarEmail, "TEXTO", "", ""},
        {"ValidarEmail", V::ValidarEmail, "TEXTO", "vendas@loja.com.br", ""},
        {"ValidarEmail", V::ValidarEmail, "TEXTO", "vendas@", "E-mail inválido"},
        {"ValidarURL", V::ValidarURL, "TEXTO", "", ""},
        {"ValidarURL", V::ValidarURL, "TEXTO", "http://www.loja.com.br", ""},
        {"ValidarURL", V::ValidarURL, "TEXTO", "1234", "URL inválida"},
        {"ValidarTelefone", V::ValidarTelefone, "TEXTO", "(85)3333-4444/5555", ""},
        {"ValidarTelefone", V::ValidarTelefone, "TEXTO", "85 3333",
         "Valor informado para o Nº Telefone é inválido. Só serão permitidos números, parêntesis, traços e "
         "barras."},
        {"ValidarSoNumeros", V::ValidarSoNumeros, "TEXTO", "", ""},
        {"ValidarSoNumeros", V::ValidarSoNumeros, "TEXTO", "0123", ""},
        {"ValidarSoNumeros", V::ValidarSoNumeros, "TEXTO", "12a", kDigitos},
        {"ValidarData", V::ValidarData, "TEXTO", "31/12/2024", ""},
        {"ValidarData", V::ValidarData, "TEXTO", "", ""},
        {"ValidarData", V::ValidarData, "TEXTO", "31-12-2024",
         "Valor informado inválido. Só serão permitidos números e barras."},
        {"ValidarData", V::ValidarData, "TEXTO", "31/02/2024", "Data inválida"},
        {"ValidarCodigoMunicipio", V::ValidarCodigoMunicipio, "TEXTO", "", ""},
        {"ValidarCodigoMunicipio", V::ValidarCodigoMunicipio, "TEXTO", "2304400", ""},
        {"ValidarCodigoMunicipio", V::ValidarCodigoMunicipio, "TEXTO", "230440",
         "O código do município deve ter 7(sete) dígitos. Verifique e tente novamente."},
        {"ValidarCodigoMunicipio", V::ValidarCodigoMunicipio, "TEXTO", "230440A",
         "Valor informado para o código do município é inválido. São permitidos apenas números."},
        {"ValidarCodigoMunicipio", V::ValidarCodigoMunicipio, "TEXTO", "230440é",
         "Valor informado para o código do município é inválido. São permitidos apenas números."},
        {"ValidarAlfanumerico", V::ValidarAlfanumerico, "TEXTO", "Ab-1./2", ""},
        {"ValidarAlfanumerico", V::ValidarAlfanumerico, "TEXTO", "AB 1",
         "Valor informado inválido. Só são permitidos números ou letras."},
        {"ValidarReferencia", V::ValidarReferencia, "TEXTO", "REF-1.2/3 @X", ""},
        {"ValidarReferencia", V::ValidarReferencia, "TEXTO", "ref",
         "Valor informado para a Referência é inválido. Só são permitidos números, letras maiúsculas, ponto, "
         "traço e barra."},
        {"ValidarLocalizacao", V::ValidarLocalizacao, "TEXTO", "A1-2.3/4", ""},
        {"ValidarLocalizacao", V::ValidarLocalizacao, "TEXTO", "A1 2",
         "Valor informado para a Localização é inválido. Só são permitidos números, letras maiúsculas, ponto, "
         "traço e barra."},
        {"ValidarCEP", V::ValidarCEP, "TEXTO", "", ""},
        {"ValidarCEP", V::ValidarCEP, "TEXTO", "60000000", ""},
        {"ValidarCEP", V::ValidarCEP, "TEXTO", "6000000", "CEP inválido"},
        {"ValidarCEP", V::ValidarCEP, "TEXTO", "60000-000", kDigitos},
        {"ValidarDataHora", V::ValidarDataHora, "TEXTO", "31/12/2024 23:59:00", ""},
        {"ValidarDataHora", V::ValidarDataHora, "TEXTO", "31/12/2024T23:59",
         "Valor informado inválido. Só serão permitidos números, dois pontos, espaços e barras."},
        {"ValidarDataHora", V::ValidarDataHora, "TEXTO", "31/12/2024 25:00", "Data/Hora inválida"},
    };
    for (const CasoValidadorCampos& c : casos) {
        // The handler name and value are printed because the loop goes on after a mismatch, and
        // the texts alone would not tell which case failed.
        EXPECT_EQ(Validar(c.campo, c.h, c.valor), c.mensagem) << c.handler << " " << rtl::VarToStr(c.valor);
    }
}

// Validation happens before the value is stored, so a refused assignment leaves the field
// unchanged and the caller has nothing to restore.
TEST_F(ValidadorCamposTest, RefusedValueKeepsTheOldOne) {
    db::TField& f = cds.FieldByName("TEXTO");
    f.SetAsString("60000000");
    // Attached after the first assignment, so the starting value is stored without the handler.
    // The next one, "123", is then refused because it does not have eight digits.
    f.OnValidate = TValidadorCampos::ValidarCEP;
    EXPECT_THROW(f.SetAsString("123"), core::EValidationError);
    EXPECT_EQ(f.AsString(), "60000000");
}
