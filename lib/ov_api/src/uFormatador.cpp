/*
 * Lays out documents and addresses as display text. FormatMaskText does the masking:
 * FormatarCpfCnpj picks a mask for it by counting letters and digits, and FormatarEndereco sends
 * the postal code through it. None of them checks the value, so a wrong check digit or a letter
 * under a "9" is shown as it came.
 */
#include "uFormatador.h"

#include "rtl/CodePage.h"
#include "uString.h"

namespace core {

namespace {

bool EhCaractereDeEntrada(char32_t c) {
    switch (c) {
        case U'0':
        case U'9':
        case U'#':
        case U'L':
        case U'l':
        case U'A':
        case U'a':
        case U'C':
        case U'c':
            return true;
        default:
            return false;
    }
}

}  // namespace

// Counting only letters and digits lets an already punctuated "123.456.789-09" give 11 signs and
// come out the same.
std::string FormatarCpfCnpj(std::string_view documento) {
    std::string sinais;
    for (char c : documento)
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) sinais += c;
    if (sinais.size() == 11) return FormatMaskText("999.999.999-99;0; ", sinais);
    if (sinais.size() == 14) return FormatMaskText("99.999.999/9999-99;0; ", sinais);
    return std::string(documento);
}

std::string FormatMaskText(std::string_view mascara, std::string_view valor) {
    // The picture ends at the first unescaped ";".
    const std::u32string m = rtl::Utf8ToU32(mascara);
    // Works on code points, so an accented letter fills one mask position.
    std::u32string resultado = rtl::Utf8ToU32(valor);
    std::size_t pos = 0;  // next position of the result to fill
    for (std::size_t i = 0; i < m.size(); ++i) {
        char32_t c = m[i];
        if (c == U';') break;
        if (c == U'!' || c == U'>' || c == U'<') continue;
        if (c == U'\\') {
            if (i + 1 >= m.size()) break;
            c = m[++i];
        } else if (EhCaractereDeEntrada(c)) {
            if (pos >= resultado.size()) resultado.push_back(U' ');
            ++pos;
            continue;
        }
        // Inserting pushes the rest of the value right: "12345" under "999.99" becomes "123.45"
        // when the point arrives at position 3.
        resultado.insert(resultado.begin() + static_cast<std::ptrdiff_t>(pos), c);
        ++pos;
    }
    return rtl::U32ToUtf8(resultado);
}

// The postal code must come without its hyphen, as the mask inserts one; an empty one gives blanks
// around the hyphen.
std::string TFormatador::FormatarEndereco(const std::string& endereco, const std::string& numero,
                                          const std::string& bairro, const std::string& cidade,
                                          const std::string& codMunicipio, const std::string& uf,
                                          const std::string& cep, const std::string& pontoReferencia) {
    auto nome = [](const std::string& s) { return TString::ProperCase(rtl::AnsiLowerCase(s)); };
    std::string r;
    r += "Endereço : " + nome(endereco) + ", " + numero + "\r\n";
    r += "Bairro   : " + nome(bairro) + "\r\n";
    r += "Cidade   : " + nome(cidade) + "-" + uf + " (" + codMunicipio + ")\r\n";
    r += "CEP      : " + FormatMaskText("#####-###;0; ", cep) + "\r\n";
    r += "Ponto Ref: " + nome(pontoReferencia) + "\r\n";
    return r;
}

}  // namespace core
