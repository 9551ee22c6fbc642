#pragma once
// TNFe_Controlador400: the client of the tax authorities' NF-e 4.00 web
// services. Each operation builds its request (TXmlBuilder), has the
// electronic-invoice component sign, validate and send it, keeps a copy of the
// request and of the response in the XML folder when the save flag is on, and
// reads the result codes, raising the NF-e exceptions on refusals.
//
// The component is a shared library loaded at construction from an absolute
// path (by default the program's library folder, ../lib beside the program's
// folder); nothing else is searched. Each operation is self-contained: a new
// XML-file object per document and a new factory per service request.
// Copies are written before the request goes out: a copy that cannot be
// written ends the operation and nothing is sent. User-interface thread only;
// every call blocks until the component answers.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "brevanto/uConfig.h"
#include "rtl/Variant.h"

namespace core {
class IBundle;
}

namespace nfecore {
class IServicoAutorizador;
}

namespace nfe {

class TXmlDocumento;
using TDocumentoResposta = std::shared_ptr<TXmlDocumento>;

// A protocol result.
struct TnfeRetornoEnvio {
    int Ambiente = 0;
    int Reservado = 0;           // left untouched by the controller
    std::string ReservadoTexto;  // left untouched by the controller
    std::string NumProtocolo;    // nProt
    std::string XmlProtocolo;    // protNFe or retEvento XML
    std::string XmlResposta;     // whole response (EPEC only)
    std::string CStat;
    std::string XMotivo;
    std::string VerAplic;
};

// The result of a correction letter.
struct TnfeRetornoEvento {
    int Ambiente = 0;
    std::string NumProtocolo;
    std::string XmlEvento;
    std::string CStat;
    std::string XMotivo;
    std::string VerAplic;
};

// A downloaded note.
struct TnfeNotaDownload {
    std::string Numero;       // nNF as nine digits
    std::string ChaveAcesso;  // Id of infNFe without "NFe"
    std::string CNPJEmitente, NomeEmitente;
    std::string CNPJDestinatario, NomeDestinatario;
    std::string Ambiente, TipoNF, Modelo;
    std::string XmlProcNFe;
    rtl::Variant DataEmissao, DataSaidaEntrada;
};

class INFeControlador : public brevanto::INFeControlador400 {
public:
    virtual void SetGravarXml(bool gravar) = 0;
    virtual bool GetGravarXml() const = 0;
    virtual void SetPastaXml(const std::string& pasta) = 0;
    virtual std::string GetPastaXml() const = 0;
    virtual bool ConsultarProcessamento(const std::string& recibo, int intervaloMs, int tentativas, std::string& cStat,
                                        std::string& nProt, std::string& xmlProtocolo) = 0;
    virtual bool AguardarProcessamento(const std::string& recibo, int intervaloMs, int tentativas,
                                       TnfeRetornoEnvio& retorno) = 0;
    virtual void EnviarLote(std::int64_t idLote, const std::string& xmlLote, std::string& xmlResposta) = 0;
    virtual void EnviarNFe(const std::string& chave, std::int64_t idLote, std::string& xmlNFe, std::string& recibo) = 0;
    virtual void CartaCorrecao(const std::string& chave, const std::string& cnpjCpfAutor, const std::string& nSeq,
                               const std::string& correcao, std::int64_t idLote, TnfeRetornoEvento& retorno,
                               std::string& xmlPedido, TDocumentoResposta& resposta) = 0;
    virtual void EnviarEPEC(std::int64_t idLote, core::IBundle& dados, TnfeRetornoEnvio& retorno,
                            TDocumentoResposta& resposta) = 0;
    virtual void CancelarNFe(const std::string& chave, const std::string& cnpjCpfAutor,
                             const std::string& justificativa, const std::string& protocoloAutorizacao,
                             std::int64_t idLote, std::string& protocoloCanc, std::string& xmlEvento,
                             std::string& xmlResposta, bool exibirMensagem, TDocumentoResposta& resposta) = 0;
    virtual void InutilizarNumeracao(std::uint8_t codigoUF, const std::string& cnpj, std::uint16_t ano, int serie,
                                     int numeroInicial, int numeroFinal, const std::string& justificativa,
                                     std::string& xmlPedido, std::string& xmlResposta,
                                     const std::string& modelo = "55") = 0;
    virtual void ConsultarStatusServico(TDocumentoResposta& resposta) = 0;
    virtual void ConsultarSituacao(const std::string& chave, TDocumentoResposta& resposta) = 0;
    virtual void ConsultarRecibo(const std::string& recibo, TDocumentoResposta& resposta) = 0;
    virtual void ConsultarCadastro(const std::string& cnpjCpf, TDocumentoResposta& resposta) = 0;
    virtual void AssinarNFe(const std::string& xmlNFe, std::string& xmlAssinado) = 0;
    virtual bool ValidarNFe(const std::string& xmlNFe) = 0;
    virtual void DownloadNFe(const std::string& cnpj, const std::string& chave, TnfeNotaDownload& nota,
                             TDocumentoResposta& resposta) = 0;
    virtual bool EnviarNFeSincrono(const std::string& chave, std::int64_t idLote, std::string& xmlNFe,
                                   TnfeRetornoEnvio& retorno) = 0;
    virtual void ConsultarGTIN(const std::string& gtin, TDocumentoResposta& resposta) = 0;
};

// The component's file name.
inline constexpr const char* kArquivoComponenteNFe = "Ostravel.nfe.core.so";
// The absolute path where the program looks for the component.
std::string CaminhoComponenteNFe();

class TNFe_Controlador400 final : public INFeControlador {
public:
    // Checks, in order, each raising EnfeCoreError: the schema folder exists
    // ("Pasta de Schemas inválida"), the certificate serial, the issuer state
    // and the authority state are not blank, the component file exists at
    // the absolute path ("Erro: Arquivo não localizado: ...") and its major
    // version is at least 4.
    explicit TNFe_Controlador400(const brevanto::TParametrosControladorNFe& parametros,
                                 const std::string& caminhoComponente = CaminhoComponenteNFe());
    ~TNFe_Controlador400() override;

    // The pause between receipt queries (tests replace it).
    void SetEspera(std::function<void(int ms)> espera);

    void SetGravarXmlWS(bool gravar) override { SetGravarXml(gravar); }
    void SetPastaXmlWS(const std::string& pasta) override { SetPastaXml(pasta); }
    void SetGravarXml(bool gravar) override { gravarXml_ = gravar; }
    bool GetGravarXml() const override { return gravarXml_; }
    void SetPastaXml(const std::string& pasta) override { pastaXml_ = pasta; }
    std::string GetPastaXml() const override { return pastaXml_; }

    bool ConsultarProcessamento(const std::string& recibo, int intervaloMs, int tentativas, std::string& cStat,
                                std::string& nProt, std::string& xmlProtocolo) override;
    bool AguardarProcessamento(const std::string& recibo, int intervaloMs, int tentativas,
                               TnfeRetornoEnvio& retorno) override;
    void EnviarLote(std::int64_t idLote, const std::string& xmlLote, std::string& xmlResposta) override;
    void EnviarNFe(const std::string& chave, std::int64_t idLote, std::string& xmlNFe, std::string& recibo) override;
    void CartaCorrecao(const std::string& chave, const std::string& cnpjCpfAutor, const std::string& nSeq,
                       const std::string& correcao, std::int64_t idLote, TnfeRetornoEvento& retorno,
                       std::string& xmlPedido, TDocumentoResposta& resposta) override;
    void EnviarEPEC(std::int64_t idLote, core::IBundle& dados, TnfeRetornoEnvio& retorno,
                    TDocumentoResposta& resposta) override;
    void CancelarNFe(const std::string& chave, const std::string& cnpjCpfAutor, const std::string& justificativa,
                     const std::string& protocoloAutorizacao, std::int64_t idLote, std::string& protocoloCanc,
                     std::string& xmlEvento, std::string& xmlResposta, bool exibirMensagem,
                     TDocumentoResposta& resposta) override;
    void InutilizarNumeracao(std::uint8_t codigoUF, const std::string& cnpj, std::uint16_t ano, int serie,
                             int numeroInicial, int numeroFinal, const std::string& justificativa,
                             std::string& xmlPedido, std::string& xmlResposta, const std::string& modelo) override;
    void ConsultarStatusServico(TDocumentoResposta& resposta) override;
    void ConsultarSituacao(const std::string& chave, TDocumentoResposta& resposta) override;
    void ConsultarRecibo(const std::string& recibo, TDocumentoResposta& resposta) override;
    void ConsultarCadastro(const std::string& cnpjCpf, TDocumentoResposta& resposta) override;
    void AssinarNFe(const std::string& xmlNFe, std::string& xmlAssinado) override;
    bool ValidarNFe(const std::string& xmlNFe) override;
    void DownloadNFe(const std::string& cnpj, const std::string& chave, TnfeNotaDownload& nota,
                     TDocumentoResposta& resposta) override;
    bool EnviarNFeSincrono(const std::string& chave, std::int64_t idLote, std::string& xmlNFe,
                           TnfeRetornoEnvio& retorno) override;
    void ConsultarGTIN(const std::string& gtin, TDocumentoResposta& resposta) override;

    // Writes the text to the XML folder under the name when the save flag is
    // on (replacing a file of that name); raises rtl::EInOutError on failure.
    void SalvarXml(const std::string& nomeArquivo, const std::string& texto);

private:
    struct Componente;
    std::shared_ptr<Componente> componente_;
    int ambiente_;
    int repositorio_;
    std::string numSerie_;
    std::string pastaSchemas_;
    std::string ufEmitente_;
    std::string ufAutorizador_;
    bool gravarXml_ = false;
    std::string pastaXml_;
    std::function<void(int)> espera_;

    class Arquivo;
    std::unique_ptr<Arquivo> NovoArquivo(const std::string& xml);
    // Builds the state authorizer service for this controller and runs the call on it.
    std::string NoAutorizador(const std::function<std::string(nfecore::IServicoAutorizador&)>& chamada);
    std::string EnviarEvento(const std::string& xmlEvento, std::int64_t idLote, bool nacional,
                             const std::string& arquivoPedido, const std::string& arquivoResposta,
                             std::string& xmlAssinado, std::string& lote);
    void LerProtocolo(const TXmlDocumento& doc, TnfeRetornoEnvio& retorno);
};

// Installs the maker of TConfig::CriarControladorNFe: a TNFe_Controlador400
// over the component at that absolute path.
void RegistrarCriadorControladorNFe(const std::string& caminhoComponente = CaminhoComponenteNFe());

}  // namespace nfe
