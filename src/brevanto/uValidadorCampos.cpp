#include "uValidadorCampos.h"

#include <string>
#include <string_view>

#include "db/Field.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uValidador.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"

namespace brevanto {

namespace {

using core::EValidationError;

// Plain ASCII ranges, so the process locale has no say and accented letters count as neither
// capitals nor small letters.
bool Digito(unsigned char c) { return c >= '0' && c <= '9'; }
bool Maiuscula(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool Minuscula(unsigned char c) { return c >= 'a' && c <= 'z'; }
// Codes 0 to 31, such as backspace (8), tab (9) and line feed (10); the blank (32) is outside.
bool Controle(unsigned char c) { return c <= 31; }

// Every character of the text passes the test (characters outside 7-bit ASCII never do).
template <typename Pred>
bool Todos(std::string_view texto, Pred permitido) {
    // The bytes must be read as unsigned: as a signed char, 0xC3 would be -61 and get past the
    // test for 128.
    for (unsigned char c : texto)
        if (c >= 128 || !permitido(c)) return false;
    // An empty text ends here as true, which is what lets optional fields be cleared.
    return true;
}

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "ação" has 6 bytes and counts
// 4.
std::size_t Caracteres(std::string_view texto) {
    std::size_t n = 0;
    for (unsigned char c : texto)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

void ValidarNaoNegativo(db::TField& field) {
    // Tested on the text, since the number alone could not tell an empty field from a typed zero.
    if (field.AsString().empty()) throw EValidationError(rtl::Format("Campo requerido: (%s)", field.DisplayLabel()));
    // The margin lets rounding residue through: -0.00005 passes, -0.001 is refused. The value
    // itself is not changed to zero.
    if (field.AsFloat() < -0.0001)
        throw EValidationError(
            rtl::Format("Não são permitidos números negativos neste campo: (%s)", field.DisplayLabel()));
}

void ChecarSoNumeros(const std::string& texto) {
    if (!Todos(texto, Digito)) throw EValidationError("Valor informado inválido. Só serão permitidos números.");
}

}  // namespace

void TValidadorCampos::ValidarValor(db::TField& field) { ValidarNaoNegativo(field); }

void TValidadorCampos::ValidarQuantidade(db::TField& field) { ValidarNaoNegativo(field); }

void TValidadorCampos::ValidarPercentual(db::TField& field) {
    if (field.AsString().empty())
        throw EValidationError(
            rtl::Format("Campo requerido (%s). Faixa de valores válidos: 0..100", field.DisplayLabel()));
    const double v = field.AsFloat();
    // Both ends are accepted, and there is no margin here: -0.00005 is refused.
    if (v < 0 || v > 100)
        throw EValidationError(rtl::Format("Valor fora da faixa para o campo (%s). Faixa de valores válidos: 0..100",
                                           field.DisplayLabel()));
}

void TValidadorCampos::ValidarEmail(db::TField& field) {
    const std::string texto = field.AsString();
    if (!texto.empty() && !core::TValidador::ValidarEmail(texto)) throw EValidationError("E-mail inválido");
}

void TValidadorCampos::ValidarURL(db::TField& field) {
    const std::string texto = field.AsString();
    if (!texto.empty() && !core::TValidador::ValidarURL(texto)) throw EValidationError("URL inválida");
}

void TValidadorCampos::ValidarTelefone(db::TField& field) {
    // The blank is not in the set: "(11)4000-1234" passes, but not with a blank after the
    // parenthesis.
    if (!Todos(field.AsString(), [](unsigned char c) {
            return Digito(c) || c == '(' || c == ')' || c == '-' || c == '/' || Controle(c);
        }))
        throw EValidationError(
            "Valor informado para o Nº Telefone é inválido. Só serão permitidos números, parêntesis, traços e "
            "barras.");
}

void TValidadorCampos::ValidarSoNumeros(db::TField& field) { ChecarSoNumeros(field.AsString()); }

void TValidadorCampos::ValidarData(db::TField& field) {
    const std::string texto = field.AsString();
    if (!Todos(texto, [](unsigned char c) { return Digito(c) || c == '/'; }))
        throw EValidationError("Valor informado inválido. Só serão permitidos números e barras.");
    rtl::TDateTime data;
    // The scan above lets "99/99/2024" through, so the calendar is checked here; the parsed date
    // is thrown away.
    if (!texto.empty() && !rtl::TryStrToDate(texto, data)) throw EValidationError("Data inválida");
}

void TValidadorCampos::ValidarCodigoMunicipio(db::TField& field) {
    const std::string texto = field.AsString();
    if (texto.empty()) return;
    // Length comes first: "12345" gets this message, "12A4567" the next one. Counting characters
    // and not bytes sends "123456é" (8 bytes, 7 characters) on to the digits message.
    if (Caracteres(texto) != 7)
        throw EValidationError("O código do município deve ter 7(sete) dígitos. Verifique e tente novamente.");
    if (!Todos(texto, Digito))
        throw EValidationError("Valor informado para o código do município é inválido. São permitidos apenas números.");
}

void TValidadorCampos::ValidarAlfanumerico(db::TField& field) {
    if (!Todos(field.AsString(), [](unsigned char c) {
            return Digito(c) || Maiuscula(c) || Minuscula(c) || c == '-' || c == '.' || c == '/';
        }))
        throw EValidationError("Valor informado inválido. Só são permitidos números ou letras.");
}

void TValidadorCampos::ValidarReferencia(db::TField& field) {
    // Small letters are refused, not turned into capitals.
    if (!Todos(field.AsString(), [](unsigned char c) {
            return Digito(c) || Maiuscula(c) || c == '-' || c == '.' || c == '/' || c == '@' || c == ' ' || Controle(c);
        }))
        throw EValidationError(
            "Valor informado para a Referência é inválido. Só são permitidos números, letras maiúsculas, ponto, "
            "traço e barra.");
}

void TValidadorCampos::ValidarLocalizacao(db::TField& field) {
    if (!Todos(field.AsString(), [](unsigned char c) {
            return Digito(c) || Maiuscula(c) || c == '-' || c == '.' || c == '/' || Controle(c);
        }))
        throw EValidationError(
            "Valor informado para a Localização é inválido. Só são permitidos números, letras maiúsculas, ponto, "
            "traço e barra.");
}

void TValidadorCampos::ValidarCEP(db::TField& field) {
    const std::string texto = field.AsString();
    ChecarSoNumeros(texto);
    // size() counts bytes, which equals digits here because the line above has already refused
    // anything else. "01310-100" therefore fails on the dash, and "1310100" fails here with 7.
    if (!texto.empty() && texto.size() != 8) throw EValidationError("CEP inválido");
}

void TValidadorCampos::ValidarDataHora(db::TField& field) {
    const std::string texto = field.AsString();
    if (!Todos(texto, [](unsigned char c) { return Digito(c) || c == ' ' || c == '/' || c == ':'; }))
        throw EValidationError("Valor informado inválido. Só serão permitidos números, dois pontos, espaços e barras.");
    rtl::TDateTime data;
    if (!texto.empty() && !rtl::TryStrToDateTime(texto, data)) throw EValidationError("Data/Hora inválida");
}

}  // namespace brevanto
