// The picking-list factory declared in uRomaneioSeparacao.h: which printer each
// configured model number makes. Apart from uRomaneioSeparacao.cpp so that the
// base of the picking-list printers does not include the printers built on it.
#include <memory>

#include "rtl/Exceptions.h"
#include "uRomaneioSeparacao.h"
#include "uRomaneioSeparacaoBobinaTermica.h"
#include "uRomaneioSeparacaoMatricial.h"

namespace roderad {

std::unique_ptr<TCustomImpressorRomaneioSeparacao> TImpressorRomaneioSeparacaoFactory::Criar(
    const TAmbienteRomaneioSeparacao& ambiente, int modelo, int pedidoId, bool todosItens, int ordemItens,
    const std::string& tipoEntrega) {
    const bool visualizar = ambiente.visualizar;
    switch (modelo) {
        case 0:
            return std::make_unique<TRomaneioSeparacaoPadrao>(ambiente, pedidoId, todosItens, visualizar, tipoEntrega,
                                                              ordemItens);
        case 1:
            return std::make_unique<TRomaneioSeparacaoMatricial>(ambiente, pedidoId, todosItens, visualizar,
                                                                 tipoEntrega, ordemItens);
        case 2:
            return std::make_unique<TRomaneioSeparacaoA5>(ambiente, pedidoId, todosItens, visualizar, tipoEntrega,
                                                          ordemItens);
        case 3:
            return std::make_unique<TRomaneioSeparacaoBobinaTermica>(ambiente, pedidoId, todosItens, visualizar,
                                                                     tipoEntrega, ordemItens);
        default:
            throw rtl::Exception("Modelo de romaneio de separação não suportado");
    }
}

}  // namespace roderad
