#pragma once
// Checks of Brazilian identifiers and addresses: masks, state registrations,
// state codes, postal code against state, e-mail and web addresses.
#include <string>
#include <string_view>

namespace core {

class TValidador {
public:
    TValidador() = delete;

    // True when value and mask have the same length and, position by position,
    // a digit of the value stands against a "9" of the mask and every other
    // character of the value equals the mask's character.
    static bool ValidarMascara(std::string_view valor, std::string_view mascara);
    // "ISENTO" and the empty registration are valid; otherwise the
    // registration's digits are checked by the rules of the state `uf`.
    static bool ValidarInscricaoEstadual(const std::string& inscricao, const std::string& uf);
    // True when `uf` is one of the 27 state codes (exact, upper case).
    static bool ValidarUF(const std::string& uf);
    // True when the CEP is eight digits inside the postal ranges and, when a
    // UF is given, the range belongs to that state.
    static bool ValidarCepUF(const std::string& cep, const std::string& uf);
    // True when the address is well formed (user@domain.tld).
    static bool ValidarEmail(const std::string& email);
    // True when the text begins with a well-formed web address.
    static bool ValidarURL(const std::string& url);
    // Commission-invoice codes and NCM codes (rules in uUtils).
    static bool ValidarCodigoFatura(std::string_view codigo);
    static bool ValidarNCM(std::string_view ncm);
};

// The same checks under the names other units call them by.
inline bool ValidarInscricaoEstadual(const std::string& inscricao, const std::string& uf) {
    return TValidador::ValidarInscricaoEstadual(inscricao, uf);
}
inline bool ValidarCepUF(const std::string& cep, const std::string& uf) { return TValidador::ValidarCepUF(cep, uf); }

}  // namespace core
