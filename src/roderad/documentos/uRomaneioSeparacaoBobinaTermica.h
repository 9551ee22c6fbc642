#pragma once
// Picking-list model 3: the list as receipt-printer markup, 56 columns wide,
// printed on the picking-list receipt printer (serial port, spooler or file,
// from the station's "ImpressoraRomaneioSep" settings), one print job per
// copy. An empty list raises core::ERecNotFoundError "Nenhum registro
// localizado para impressão" before anything is printed.
#include <functional>
#include <memory>
#include <string>

#include "uRomaneioSeparacao.h"

namespace core {
class IConfiguration;
}
namespace brevanto {
class IConsulta;
}

namespace roderad {

class TRomaneioSeparacaoBobinaTermica : public TCustomImpressorRomaneioSeparacao {
public:
    // Builds the printer settings bundle from the surroundings' picking-list
    // printer settings (none given: no device).
    TRomaneioSeparacaoBobinaTermica(const TAmbienteRomaneioSeparacao& ambiente, int pedidoId, bool todosItens,
                                    bool visualizar, std::string tipoEntrega, int ordemItens);
    ~TRomaneioSeparacaoBobinaTermica() override;

    // The printer settings bundle (device, model, cut, feed, copies and the
    // "modelo.*" switches, off for the personalisation number 30).
    core::IConfiguration& Configuracao() const { return *configuracao_; }
    // Rebuilds the bundle from the picking-list printer settings.
    void CriarConfiguracaoImpressora();

    // Takes the item query and composes the whole text (without printing it).
    std::string MontarTexto();

    // Prints one copy; tests may replace it (the default is
    // ImprimirTextoPosPrinter).
    std::function<void(core::IConfiguration& config, const std::string& texto)> ImprimirCopia;

protected:
    void IniciarImpressao() override {}
    void FinalizarImpressao() override {}
    void CancelarImpressao() noexcept override {}
    void ImprimirDocumento() override;
    // Only a receipt printer on the spooler is a system printer.
    bool UsaImpressoraSistema() const override;

    virtual void ImprimirCabecalho();
    virtual std::shared_ptr<brevanto::IConsulta> CriarConsultaItens();
    virtual void ImprimirCabecalhoColunas();
    virtual void ImprimirAssinaturas();

    void AppendLine(const std::string& linha);

private:
    std::shared_ptr<brevanto::IConsulta> consulta_;
    std::shared_ptr<core::IConfiguration> configuracao_;
    bool conferenciaWms_;
    TAmbienteDispositivo dispositivo_;
    std::string texto_;
};

}  // namespace roderad
