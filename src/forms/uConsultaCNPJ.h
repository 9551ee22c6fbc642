#pragma once
// The company-registry (CNPJ) lookup of the customer registrations: our own
// small client of a ReceitaWS-style web service over the network layer.
//
//   GET <base address>/<14 digits>
//
// answered with a JSON object: "status" "OK" with the company's "nome",
// "fantasia", "situacao", "logradouro", "numero", "complemento", "cep",
// "bairro", "municipio", "uf" and "telefone", or "status" "ERROR" (or the
// status 404) for a number the registry does not know.
//
// The base address and the time-outs are station settings
// ("ConsultaCNPJ.url", "ConsultaCNPJ.timeout_ms"); the peer's certificate is
// always verified. The lookup blocks its caller at most for the time-out.
#include <optional>
#include <string>

namespace forms {

struct TConfigConsultaCNPJ {
    std::string BaseUrl = "https://receitaws.com.br/v1/cnpj";
    long TimeoutMs = 10000;  // connection and silence of the peer, each
    std::string CaFile;      // PEM file of trusted authorities; empty: the system's
    // The station's settings (defaults above).
    static TConfigConsultaCNPJ DaEstacao();
};

struct TDadosCNPJ {
    std::string Nome, Fantasia, Situacao, Logradouro, Numero, Complemento, Cep, Bairro, Municipio, UF, Telefone;
    // Whether the registry says the company is active ("ativa", any letter case).
    bool Ativa() const;
};

// Looks the CNPJ up (punctuation ignored; anything but 14 digits raises
// core::EValidationError "O CNPJ informado é inválido" before any request).
// Nothing when the registry does not know the number. An unreachable service,
// a time-out or another error status raises core::EOperationError
// "Não foi possível consultar o CNPJ: <reason>"; an answer that is not the
// expected JSON raises core::EOperationError "Resposta inválida da consulta de CNPJ".
std::optional<TDadosCNPJ> ConsultarCNPJ(const std::string& cnpj, const TConfigConsultaCNPJ& config);

}  // namespace forms
