/*
 * Implements the identifier and address checks as stateless functions that answer true or false.
 * ValidarCepUF builds on ValidarMascara for the shape and ValidarUF for the state, then searches a
 * table of postal ranges. State registrations are prepared here and judged by
 * ConsisteInscricaoEstadual, while invoice and NCM codes go to the functions in uUtils.
 */
#include "uValidador.h"

#include <cstdint>
#include <regex>

#include "rtl/CodePage.h"
#include "rtl/StrUtils.h"
#include "uInscricaoEstadual.h"
#include "uUFs.h"
#include "uUtils.h"

namespace core {

bool TValidador::ValidarMascara(std::string_view valor, std::string_view mascara) {
    // Compared as UTF-32, so an accented letter takes one position in value and mask.
    const std::u32string v = rtl::Utf8ToU32(valor);
    const std::u32string m = rtl::Utf8ToU32(mascara);
    if (v.size() != m.size()) return false;
    for (std::size_t i = 0; i < m.size(); ++i) {
        if (m[i] == U'9') {
            if (v[i] < U'0' || v[i] > U'9') return false;
        } else if (v[i] != m[i]) {
            return false;
        }
    }
    return true;
}

bool TValidador::ValidarInscricaoEstadual(const std::string& inscricao, const std::string& uf) {
    const std::string ie = rtl::Trim(inscricao);
    // From here on ie is not empty, which the look at ie[0] below relies on. "ISENTO" counts only
    // in capitals.
    if (ie == "ISENTO" || ie.empty()) return true;

    const std::string digitos = rtl::OnlyDigits(inscricao);
    if (digitos.empty()) return false;
    // Ceará registrations need exactly nine digits; other lengths are refused before the general
    // check sees them.
    if (digitos.size() != 9 && rtl::Trim(uf) == "CE") return false;

    // A São Paulo rural producer's registration keeps its leading "P": without
    // it the number would be read as a trade registration and refused.
    std::string consultada = digitos;
    if ((ie[0] == 'P' || ie[0] == 'p') && rtl::UpperCase(rtl::Trim(uf)) == "SP") consultada = "P" + digitos;

    try {
        // Zero is the checker's answer for a valid registration. An exception from it counts as
        // invalid and does not reach the caller.
        return ConsisteInscricaoEstadual(consultada.c_str(), uf.c_str()) == 0;
    } catch (...) {
        return false;
    }
}

bool TValidador::ValidarUF(const std::string& uf) {
    for (const auto& rec : TUFs::GetUFs())
        if (rec.Sigla == uf) return true;
    return false;
}

namespace {

struct FaixaCep {
    std::uint32_t de;
    std::uint32_t ate;
    const char* uf;
};

// Both ends are inclusive and no two ranges overlap. AM, DF and GO appear twice because their
// ranges enclose or alternate with those of others.
constexpr FaixaCep kFaixasCep[] = {
    {1000000, 19999999, "SP"},  {20000000, 28999999, "RJ"}, {29000000, 29999999, "ES"}, {30000000, 39999999, "MG"},
    {40000000, 48999999, "BA"}, {49000000, 49999999, "SE"}, {50000000, 56999999, "PE"}, {57000000, 57999999, "AL"},
    {58000000, 58999999, "PB"}, {59000000, 59999999, "RN"}, {60000000, 63999999, "CE"}, {64000000, 64999999, "PI"},
    {65000000, 65999999, "MA"}, {66000000, 68899999, "PA"}, {68900000, 68999999, "AP"}, {69000000, 69299999, "AM"},
    {69300000, 69399999, "RR"}, {69400000, 69899999, "AM"}, {69900000, 69999999, "AC"}, {70000000, 72799999, "DF"},
    {72800000, 72999999, "GO"}, {73000000, 73699999, "DF"}, {73700000, 76799999, "GO"}, {76800000, 76999999, "RO"},
    {77000000, 77999999, "TO"}, {78000000, 78899999, "MT"}, {79000000, 79999999, "MS"}, {80000000, 87999999, "PR"},
    {88000000, 89999999, "SC"}, {90000000, 99999999, "RS"},
};

}  // namespace

bool TValidador::ValidarCepUF(const std::string& cep, const std::string& uf) {
    // Guarantees eight digits, so stoul cannot throw and the number fits. It reads base 10, so
    // "01000000" becomes 1000000, the first of the SP range.
    if (!ValidarMascara(cep, "99999999")) return false;
    if (!uf.empty() && !ValidarUF(uf)) return false;

    const std::uint32_t numero = static_cast<std::uint32_t>(std::stoul(cep));
    for (const auto& faixa : kFaixasCep) {
        // The first range that holds the number decides: 69350000 lies in RR, so it fails for "AM"
        // but passes with an empty UF.
        if (numero >= faixa.de && numero <= faixa.ate) return uf.empty() || uf == faixa.uf;
    }
    return false;
}

bool TValidador::ValidarEmail(const std::string& email) {
    static const std::regex padrao(R"(^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9.-]+\.[a-zA-Z]{2,}$)");
    return std::regex_search(rtl::UpperCase(email), padrao);
}

bool TValidador::ValidarURL(const std::string& url) {
    // Scheme, user, port, path and query are all optional; only a host that starts with a letter
    // and has a dot is required.
    static const std::regex padrao(
        R"(^((ht|f)tp(s?)\:\/\/|~/|/)?([\w]+:\w+@)?([a-zA-Z]{1}([\w\-]+\.)+([\w]{2,5}))(:[\d]{1,5})?((/?\w+/)+|/?)(\w+\.[\w]{3,4})?((\?\w+=\w+)?(&\w+=\w+)*)?)");
    return std::regex_search(url, padrao);
}

// The core:: prefix is needed: without it the name would find this member and call itself without
// end.
bool TValidador::ValidarCodigoFatura(std::string_view codigo) { return core::ValidarCodigoFatura(codigo); }

bool TValidador::ValidarNCM(std::string_view ncm) { return core::ValidarNCM(ncm); }

}  // namespace core
