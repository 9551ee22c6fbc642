#pragma once
// TGerenciadorNFe: before electronic invoices are issued, asks whether the
// tax authority's service is up (its status query), whether that agrees with
// the company's emission mode (normal, or a contingency mode), and whether a
// server answers an ICMP echo at all; it also turns a status answer into a
// readable report. User-interface thread only: the status query blocks and
// shows the status window meanwhile.
#include <functional>
#include <memory>
#include <string>

namespace brevanto {
class INFeControlador400;
}

namespace nfe {

class IPinger;
class TXmlDocumento;

class IGerenciadorNFe {
public:
    virtual ~IGerenciadorNFe() = default;
    virtual bool VerificarServidor(const std::string& host) = 0;
    virtual void VerificarContingencia() = 0;
    virtual bool StatusServico(std::string& relatorio) = 0;
    virtual bool ConsultarStatus(std::shared_ptr<TXmlDocumento>& resposta) = 0;
};

// What the manager needs of the program; Padrao gives the process-wide
// brevanto::Config's (its parameter row, emission mode and controller maker)
// and the ICMP pinger.
struct TAmbienteGerenciadorNFe {
    std::function<void()> AtualizarParametros;
    std::function<int()> ModoEmissao;
    std::function<std::shared_ptr<brevanto::INFeControlador400>()> CriarControlador;
    // How VerificarServidor reaches a host (none: the ICMP pinger).
    std::shared_ptr<IPinger> pinger;
    static TAmbienteGerenciadorNFe Padrao();
};

class TGerenciadorNFe final : public IGerenciadorNFe {
public:
    explicit TGerenciadorNFe(TAmbienteGerenciadorNFe ambiente);

    // PingHost; an unreachable server raises rtl::Exception "Não foi possível
    // criar o Serviço de Autorização de Crédido porque o servidor %s está
    // inacessível".
    bool VerificarServidor(const std::string& host) override;
    // Raises core::EValidationError when the service state and the emission
    // mode disagree (see the table in the implementation).
    void VerificarContingencia() override;
    // The report of a status query; the result is ConsultarStatus's.
    bool StatusServico(std::string& relatorio) override;
    // True when the answer's cStat is 107 or 113. A failure of the component
    // is shown (its message and "\r\nVerifique se o Certificado Digital é
    // válido.") and gives false with no answer; other errors pass through.
    bool ConsultarStatus(std::shared_ptr<TXmlDocumento>& resposta) override;

private:
    TAmbienteGerenciadorNFe ambiente_;
};

// The process-wide manager, made on first use on TAmbienteGerenciadorNFe::Padrao().
std::shared_ptr<IGerenciadorNFe> GerenciadorNFe();

}  // namespace nfe
