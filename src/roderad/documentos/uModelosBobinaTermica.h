#pragma once
// Order documents on a thermal receipt roll: DAV, pre-sale and quote.
//
// The document is composed as one text in the receipt-printer tag markup,
// 56 columns after the alignment tag, and printed with ImprimirTextoPosPrinter
// once per copy on the device and model of the document kind's printer
// section. There is no preview and no PDF: the roll always prints. Copies
// printed before a device failure stay printed; the failure goes to the
// caller. A copy count below 1 prints one copy.
//
// The company block reads the surroundings' companies object; the customer
// and the delivery address are read on the surroundings' database.
#include <memory>
#include <string>

#include "uImpressorRoderad.h"

namespace core {
class IConfiguration;
}

namespace roderad {

class TCustomModeloBobinaTermica : public TCustomImpressorRoderad {
public:
    using TCustomImpressorRoderad::TCustomImpressorRoderad;

    void ObterTamanhoRodape(int& altura, int& largura) override;

    // The printer settings bundle of the document kind.
    virtual std::shared_ptr<core::IConfiguration> ObterConfiguracao() = 0;

    // One address line: the non-blank parts joined with ", ", then the UF and
    // " (reference)"; the CEP is not used.
    static std::string MontarEndereco(const std::string& endereco, const std::string& bairro, const std::string& cidade,
                                      const std::string& uf, const std::string& cep,
                                      const std::string& pontoReferencia);

    // The whole tagged text of the document for that bundle.
    std::string MontarTexto(core::IConfiguration& config);

protected:
    void IniciarImpressao() override {}
    void FinalizarImpressao() override {}
    void CancelarImpressao() override {}
    void ImprimirDocumento(bool visualizar, bool gerarPDF, const std::string& arquivoPDF) override;
    bool SaidaEmImpressoraDoSistema(bool visualizar, bool gerarPDF) override;
    // The bundle of a printer section (keys of the receipt-printer settings).
    template <class TSecao>
    static std::shared_ptr<core::IConfiguration> ConfiguracaoDaSecao(const TSecao& secao);
};

class TModeloDAVBobinaTermica : public TCustomModeloBobinaTermica {
public:
    using TCustomModeloBobinaTermica::TCustomModeloBobinaTermica;
    std::shared_ptr<core::IConfiguration> ObterConfiguracao() override;
};

class TModeloPreVendaBobinaTermica : public TCustomModeloBobinaTermica {
public:
    using TCustomModeloBobinaTermica::TCustomModeloBobinaTermica;
    std::shared_ptr<core::IConfiguration> ObterConfiguracao() override;
};

class TModeloDAVOrcamentoBobinaTermica : public TCustomModeloBobinaTermica {
public:
    using TCustomModeloBobinaTermica::TCustomModeloBobinaTermica;
    std::shared_ptr<core::IConfiguration> ObterConfiguracao() override;
};

}  // namespace roderad
