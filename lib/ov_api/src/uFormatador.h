#pragma once
// Formatting of Brazilian documents and addresses for display.
#include <string>
#include <string_view>

namespace core {

// Puts a raw value (without the mask's literals, the ";0" form) into an edit
// mask the way the masked edit controls show it. The mask is
// "<picture>[;<save literals>[;<blank>]]"; only the picture is used. In it the
// characters 0 9 # L l A a C c take the value's characters in order, "\"
// makes the next character a literal, "!" ">" "<" are directives and every
// other character is a literal put into the result. Missing characters become
// blanks; characters beyond the picture are kept at the end.
// FormatMaskText("999.999.999-99;0; ", "12345678909") == "123.456.789-09".
std::string FormatMaskText(std::string_view mascara, std::string_view valor);

// A CPF or CNPJ as it is shown: its letters and digits through the CPF mask
// when there are 11 of them ("100.000.004-42"), through the CNPJ mask when
// there are 14 ("11.222.333/0001-81"); any other text as it is.
std::string FormatarCpfCnpj(std::string_view documento);

class TFormatador {
public:
    TFormatador() = delete;

    // The five-line address block (each line ended by CR LF):
    //   "Endereço : <street>, <number>"
    //   "Bairro   : <district>"
    //   "Cidade   : <city>-<uf> (<municipality code>)"
    //   "CEP      : <cep as 12345-678>"
    //   "Ponto Ref: <reference point>"
    // Street, district, city and reference point are written with the first
    // letter of each word in capitals.
    static std::string FormatarEndereco(const std::string& endereco, const std::string& numero,
                                        const std::string& bairro, const std::string& cidade,
                                        const std::string& codMunicipio, const std::string& uf, const std::string& cep,
                                        const std::string& pontoReferencia);
};

}  // namespace core
