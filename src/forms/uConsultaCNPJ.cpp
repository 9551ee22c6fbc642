/*
 * Looks up a company by its CNPJ over HTTP and turns the JSON answer into a TDadosCNPJ. DaEstacao
 * reads the address, time limit and CA file from the local configuration, and ConsultarCNPJ takes
 * them as a parameter. The result has three forms: the data, nullopt when the service does not
 * know the number, and an exception for bad input, network trouble or a malformed answer.
 */
#include "uConsultaCNPJ.h"

#include <nlohmann/json.hpp>

#include "brevanto/uLocalConfig.h"
#include "net/Http.h"
#include "net/NetErrors.h"
#include "ov_api/uExceptions.h"
#include "rtl/CodePage.h"
#include "rtl/StrUtils.h"

namespace forms {

namespace {

// A missing or null key gives "", and an integer is turned into its digits, so 120 reads as "120".
// Other types, such as a fraction or an object, make the whole answer invalid.
std::string Texto(const nlohmann::json& j, const char* chave) {
    auto it = j.find(chave);
    if (it == j.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<long long>());
    throw core::EOperationError("Resposta inválida da consulta de CNPJ");
}

}  // namespace

TConfigConsultaCNPJ TConfigConsultaCNPJ::DaEstacao() {
    TConfigConsultaCNPJ c;
    auto& cfg = brevanto::LocalConfig();
    // The values the structure starts with are handed over as the defaults.
    c.BaseUrl = cfg.ReadString("ConsultaCNPJ.url", c.BaseUrl);
    c.TimeoutMs = cfg.ReadInteger("ConsultaCNPJ.timeout_ms", static_cast<int>(c.TimeoutMs));
    c.CaFile = cfg.ReadString("ConsultaCNPJ.ca_file", "");
    return c;
}

bool TDadosCNPJ::Ativa() const { return rtl::AnsiLowerCase(Situacao) == "ativa"; }

std::optional<TDadosCNPJ> ConsultarCNPJ(const std::string& cnpj, const TConfigConsultaCNPJ& config) {
    // Punctuation is dropped before counting; the check digits are not verified here.
    const std::string numero = rtl::OnlyDigits(cnpj);
    if (numero.size() != 14) throw core::EValidationError("O CNPJ informado é inválido");
    net::THttpOptions op;
    op.Accept = "application/json";
    op.ConnectTimeoutMs = config.TimeoutMs;
    op.ReadTimeoutMs = config.TimeoutMs;
    // Error statuses have to come back as responses, so that 404 can be told from the other
    // failures below.
    op.RaiseOnErrorStatus = false;
    op.CaFile = config.CaFile;
    net::THttpClient http(op);
    // Trailing slashes go, so that the join below puts exactly one before the number.
    std::string base = config.BaseUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    net::THttpResponse r;
    try {
        r = http.Get(base + "/" + numero);
    } catch (const net::ENetError& e) {
        throw core::EOperationError(std::string("Não foi possível consultar o CNPJ: ") + e.what());
    }
    if (r.StatusCode == 404) return std::nullopt;
    if (r.StatusCode != 200)
        throw core::EOperationError("Não foi possível consultar o CNPJ: " + std::to_string(r.StatusCode) + " " +
                                    r.StatusText);
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(r.Body);
    } catch (const std::exception&) {
        throw core::EOperationError("Resposta inválida da consulta de CNPJ");
    }
    // An array or a bare number is valid JSON too, but has no named fields to read.
    if (!j.is_object()) throw core::EOperationError("Resposta inválida da consulta de CNPJ");
    const std::string status = Texto(j, "status");
    // The service can also report failure inside a 200 answer; that counts as not found, like 404.
    if (rtl::AnsiUpperCase(status) == "ERROR") return std::nullopt;
    TDadosCNPJ d;
    d.Nome = Texto(j, "nome");
    d.Fantasia = Texto(j, "fantasia");
    d.Situacao = Texto(j, "situacao");
    d.Logradouro = Texto(j, "logradouro");
    d.Numero = Texto(j, "numero");
    d.Complemento = Texto(j, "complemento");
    d.Cep = rtl::OnlyDigits(Texto(j, "cep"));
    d.Bairro = Texto(j, "bairro");
    d.Municipio = Texto(j, "municipio");
    d.UF = Texto(j, "uf");
    d.Telefone = Texto(j, "telefone");
    // A name and a two-byte UF are the least an answer must hold; the other fields may be empty.
    if (d.Nome.empty() || d.UF.size() != 2) throw core::EOperationError("Resposta inválida da consulta de CNPJ");
    return d;
}

}  // namespace forms
