#pragma once
// The electronic-invoice component as the program sees it: an XML file that
// is loaded, signed, validated and read back, and a factory of the tax
// authorities' web services. The program loads the component's shared library
// at run time (absolute path) and reaches everything through the C functions
// declared at the end; every failure is an nfecore::ENfeCoreComponente.
//
// The library built here is a stand-in: a fake service that records every
// call, signs with an enveloped XML-DSig signature of its own key and
// self-signed certificate, validates and answers as a script says (see
// IControleFake).
#include <stdexcept>
#include <string>
#include <vector>

namespace nfecore {

// The one exception type of the component.
class ENfeCoreComponente : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IArquivoXml {
public:
    virtual ~IArquivoXml() = default;
    // Signs the element (an enveloped signature referring to its Id, placed
    // after it as the last child of its parent, as the NF-e schemas place
    // it) with the certificate of that serial in the store (1 current user,
    // 2 machine).
    virtual void Assinar(const std::string& elemento, const std::string& numSerie, int repositorio) = 0;
    // True when valid; otherwise the reason goes to `erro`.
    virtual bool Validar(std::string& erro) = 0;
    virtual std::string GetXml() = 0;
    virtual void CarregarXml(const std::string& xml) = 0;
    virtual void SetPastaSchemas(const std::string& pasta) = 0;
    virtual void SetCodigoLayout(int codigo) = 0;
    virtual bool EhValido() = 0;
};

// The services of one authority: each takes the version text and the request
// XML and returns the response XML.
class IServicoAutorizador {
public:
    virtual ~IServicoAutorizador() = default;
    virtual std::string StatusServico(const std::string& versao, const std::string& xml) = 0;
    virtual std::string EnviarLote(const std::string& versao, const std::string& xml) = 0;
    virtual std::string ConsultarRecibo(const std::string& versao, const std::string& xml) = 0;
    virtual std::string ConsultarSituacao(const std::string& versao, const std::string& xml) = 0;
    virtual std::string Inutilizar(const std::string& versao, const std::string& xml) = 0;
    virtual std::string ConsultarCadastro(const std::string& versao, const std::string& xml) = 0;
    virtual std::string EnviarEvento(const std::string& versao, const std::string& xml) = 0;
};

class IServicoNacional {
public:
    virtual ~IServicoNacional() = default;
    virtual std::string EnviarEPEC(const std::string& versao, const std::string& xml) = 0;
    virtual std::string DownloadNFe(const std::string& versao, const std::string& xml) = 0;
    virtual std::string ConsultarGTIN(const std::string& versao, const std::string& xml) = 0;
};

class IFabricaWebServices {
public:
    virtual ~IFabricaWebServices() = default;
    virtual IServicoAutorizador* CriarServicoAutorizador(int codigoLayout, int ambiente, const std::string& siglaUF,
                                                         int codigoUFEmitente, const std::string& numSerie,
                                                         int repositorio) = 0;
    virtual IServicoNacional* CriarServicoNacional(int codigoLayout, int ambiente, int codigoUFEmitente,
                                                   const std::string& numSerie, int repositorio) = 0;
};

// The stand-in's script and record (tests only).
struct TChamada {
    std::string Operacao;  // "StatusServico", "Assinar", "CriarServicoAutorizador"...
    std::string Versao;    // version text of service calls
    std::string Xml;       // request XML of service calls, element of Assinar
    std::vector<std::string> Argumentos;
};
class IControleFake {
public:
    virtual ~IControleFake() = default;
    // Clears the record and the script; the version goes back to "4.0.0.12".
    virtual void Reiniciar() = 0;
    virtual void SetVersao(const std::string& versao) = 0;
    // Queues an answer for the operation ("EnviarLote", "ConsultarRecibo"...);
    // answers are taken in order and the last one repeats until another is queued.
    virtual void Responder(const std::string& operacao, const std::string& resposta) = 0;
    // Queues a failure (ENfeCoreComponente with the message) for the operation.
    virtual void Falhar(const std::string& operacao, const std::string& mensagem) = 0;
    // Queues the outcome of the next validation (an empty queue validates).
    virtual void Validacao(bool valido, const std::string& erro) = 0;
    virtual std::vector<TChamada> Chamadas() = 0;
};

}  // namespace nfecore

// The exported functions. The version is "major.minor.release.build".
extern "C" {
const char* nfecore_versao();
nfecore::IArquivoXml* nfecore_criar_arquivo_xml();
nfecore::IFabricaWebServices* nfecore_criar_fabrica();
nfecore::IControleFake* nfecore_controle();
}
