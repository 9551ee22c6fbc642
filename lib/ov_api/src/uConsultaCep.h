#pragma once
// Address of a Brazilian postal code (CEP) from the postal-code web service:
// GET <base address>/ws/<8 digits>/json, answered with a JSON object whose
// "erro" is true for a code the service does not know.
#include <memory>
#include <string>

namespace core {

class ICepInfo {
public:
    virtual ~ICepInfo() = default;
    virtual std::string GetBairro() const = 0;
    virtual std::string GetLocalidade() const = 0;
    virtual std::string GetIBGE() const = 0;
    virtual std::string GetComplemento() const = 0;
    virtual std::string GetLogradouro() const = 0;
    virtual std::string GetUF() const = 0;
    virtual std::string GetCEP() const = 0;
    virtual void SetBairro(const std::string& value) = 0;
    virtual void SetLocalidade(const std::string& value) = 0;
    virtual void SetIBGE(const std::string& value) = 0;
    virtual void SetComplemento(const std::string& value) = 0;
    virtual void SetLogradouro(const std::string& value) = 0;
    virtual void SetUF(const std::string& value) = 0;
    virtual void SetCEP(const std::string& value) = 0;
};

class TCepInfo : public ICepInfo {
public:
    std::string GetBairro() const override { return bairro_; }
    std::string GetLocalidade() const override { return localidade_; }
    std::string GetIBGE() const override { return ibge_; }
    std::string GetComplemento() const override { return complemento_; }
    std::string GetLogradouro() const override { return logradouro_; }
    std::string GetUF() const override { return uf_; }
    std::string GetCEP() const override { return cep_; }
    void SetBairro(const std::string& value) override { bairro_ = value; }
    void SetLocalidade(const std::string& value) override { localidade_ = value; }
    void SetIBGE(const std::string& value) override { ibge_ = value; }
    void SetComplemento(const std::string& value) override { complemento_ = value; }
    void SetLogradouro(const std::string& value) override { logradouro_ = value; }
    void SetUF(const std::string& value) override { uf_ = value; }
    void SetCEP(const std::string& value) override { cep_ = value; }

private:
    std::string bairro_, localidade_, ibge_, complemento_, logradouro_, uf_, cep_;
};

// Where and how the service is reached. The station settings set it at start-up.
// A look-up is bounded to a few seconds in all: the clerk waits for it while
// typing an address.
struct TCepServiceSettings {
    std::string BaseUrl = "https://viacep.com.br";
    long ConnectTimeoutMs = 5000;
    long ReadTimeoutMs = 5000;
    long TotalTimeoutMs = 8000;  // the whole look-up, connecting included
    std::string CaFile;          // PEM file of trusted authorities for HTTPS; empty: the system's
};
void SetCepServiceSettings(TCepServiceSettings settings);
TCepServiceSettings GetCepServiceSettings();

// The address of the code, or null when the service does not know it (it
// answers "erro" true) or answers a status other than 200 below 400.
// Only the 8 digits of a CEP are accepted: anything else raises
// EValidationError "CEP inválido" before any request. Failures of the
// connection, a time-out (TotalTimeoutMs for the whole look-up), a redirect
// from https to http (not followed) or an answer of status 400 and above raise
// the HTTP client's errors (net/NetErrors.h); an answer that is not a JSON object
// raises net::EJSONParseError.
std::shared_ptr<ICepInfo> ConsultarCep(const std::string& cep);

}  // namespace core
