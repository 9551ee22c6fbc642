// The printing factories declared in uImpressorRoderad.h: which model each
// configured number makes for a DAV, a pre-sale, a quote and a service order.
// Apart from uImpressorRoderad.cpp so that the base of the models does not
// include the models built on it.
#include <memory>

#include "rtl/Exceptions.h"
#include "uImpressorRoderad.h"
#include "uModelosBobinaTermica.h"
#include "uModelosImpressaoPedido.h"

namespace roderad {

// Turns a configured model number into a new printing model, with one switch per document kind.
// Each factory hands the order pointer and the surroundings to the model's constructor without
// looking at them, so a null order passes through here. The numbers belong to their kind: 2 is the
// thermal roll for a DAV and a pre-sale but the A5 page for a quote, so a number must not be
// carried from one kind to another.
std::unique_ptr<TCustomImpressorRoderad> TImpressorDAVPedidoFactory::CriarImpressor(
    const TAmbienteImpressaoPedido& ambiente, int modelo, IPedido* pedido) {
    switch (modelo) {
        case 0:
            return std::make_unique<TModeloImpressaoPedidoPadrao>(pedido, ambiente);
        case 1:
            return std::make_unique<TModeloDAVPedidoA5>(pedido, ambiente);
        case 2:
            return std::make_unique<TModeloDAVBobinaTermica>(pedido, ambiente);
        default:
            throw rtl::Exception("Modelo de DAV não suportado");
    }
}

// Same numbering as the DAV factory: 0 standard, 1 A5, 2 thermal roll, each with the pre-sale's
// own class.
std::unique_ptr<TCustomImpressorRoderad> TImpressorPreVendaFactory::CriarImpressor(
    const TAmbienteImpressaoPedido& ambiente, int modelo, IPedido* pedido) {
    switch (modelo) {
        case 0:
            return std::make_unique<TModeloPreVendaPadrao>(pedido, ambiente);
        case 1:
            return std::make_unique<TModeloPreVendaA5>(pedido, ambiente);
        case 2:
            return std::make_unique<TModeloPreVendaBobinaTermica>(pedido, ambiente);
        default:
            throw rtl::Exception("Modelo de pré-venda não suportado");
    }
}

std::unique_ptr<TCustomImpressorRoderad> TImpressorDAVOrcamentoFactory::CriarImpressor(
    const TAmbienteImpressaoPedido& ambiente, int modelo, IPedido* pedido) {
    // The numbering has gaps: 1 and 4 raise the exception like any unknown number. The thermal
    // roll is 6 here. Closing the gaps would make a number already configured choose another
    // layout.
    switch (modelo) {
        case 0:
            return std::make_unique<TModeloDAVOrcamentoPadrao>(pedido, ambiente);
        case 2:
            return std::make_unique<TModeloDAVOrcamentoA5>(pedido, ambiente);
        case 3:
            return std::make_unique<TModeloDAVOrcamentoPelmar>(pedido, ambiente);
        case 5:
            return std::make_unique<TModeloDAVOrcamentoMarevista>(pedido, ambiente);
        case 6:
            return std::make_unique<TModeloDAVOrcamentoBobinaTermica>(pedido, ambiente);
        default:
            throw rtl::Exception("Modelo de Orçamento não suportado");
    }
}

std::unique_ptr<TCustomImpressorRoderad> TImpressorDAVOSFactory::CriarImpressor(
    const TAmbienteImpressaoPedido& ambiente, int modelo, IPedido* pedido) {
    // Model 0 is the one layout for service orders, and it is the A5 page.
    if (modelo == 0) return std::make_unique<TModeloDAVOSA5>(pedido, ambiente);
    throw rtl::Exception("Modelo de ordem de serviço não suportado");
}

}  // namespace roderad
