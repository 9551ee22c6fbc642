#pragma once
// TValidadorCampos: validation handlers that business objects hang on their
// fields (field.OnValidate = TValidadorCampos::ValidarValor). Each reads the
// value being set through the field and raises core::EValidationError with the
// message below when it is not acceptable; the field then keeps its old value.
// An empty text passes every check except ValidarValor, ValidarQuantidade and
// ValidarPercentual, which require a value. "%s" is the field's display label.
namespace db {
class TField;
}

namespace brevanto {

class TValidadorCampos {
public:
    TValidadorCampos() = delete;

    // Required; as a number not below zero (down to -0.0001 counts as zero).
    // "Campo requerido: (%s)"; "Não são permitidos números negativos neste campo: (%s)".
    static void ValidarValor(db::TField& field);
    static void ValidarQuantidade(db::TField& field);
    // Required; from 0 to 100. "Campo requerido (%s). Faixa de valores válidos: 0..100";
    // "Valor fora da faixa para o campo (%s). Faixa de valores válidos: 0..100".
    static void ValidarPercentual(db::TField& field);
    // "E-mail inválido".
    static void ValidarEmail(db::TField& field);
    // "URL inválida".
    static void ValidarURL(db::TField& field);
    // Digits, "(", ")", "-", "/" and control characters.
    static void ValidarTelefone(db::TField& field);
    // Digits.
    static void ValidarSoNumeros(db::TField& field);
    // Digits and "/", then a date ("dd/mm/yyyy").
    static void ValidarData(db::TField& field);
    // Exactly 7 digits.
    static void ValidarCodigoMunicipio(db::TField& field);
    // Digits, letters, "-", "." and "/".
    static void ValidarAlfanumerico(db::TField& field);
    // Digits, capitals, "-", ".", "/", "@", blank and control characters.
    static void ValidarReferencia(db::TField& field);
    // Digits, capitals, "-", ".", "/" and control characters.
    static void ValidarLocalizacao(db::TField& field);
    // Digits, then exactly 8 of them.
    static void ValidarCEP(db::TField& field);
    // Digits, blank, "/" and ":", then a date and time.
    static void ValidarDataHora(db::TField& field);
};

}  // namespace brevanto
