#pragma once
// The order side's document output in the program, over the business objects
// of the context it is given: an order's document is printed with the
// printing model its kind is configured for (company parameters: DAV and DAT
// "ModeloPedido", pre-sale "ModeloPreVenda", quote "ModeloOrcamento", service
// order "ModeloOrdemServico"); the picking list goes through the registered
// picking-list service. For the e-mail, the stored order is read once and
// gives its PDF and variables (TPedidoUtils), the body comes from the
// generator of its type (uGeradorEmail) and the simplified send dialog opens
// with the company's general e-mail account; the PDF is removed when that
// dialog closes.
//
// User-interface thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "roderad/pedido/uContextoPrograma.h"
#include "roderad/pedido/uFinalizacaoPedido.h"

namespace roderad {

class TEditorPedido;

class TSaidaDocumentosRoderad final : public ISaidaDocumentosPedido {
public:
    // The context's objects must outlive the output.
    explicit TSaidaDocumentosRoderad(const TContextoPrograma& contexto) : contexto_(contexto) {}

    // The model number the kind of document ("V", "P", "O", "S", "T") prints
    // with (0 without company parameters).
    int ModeloDoTipo(const std::string& tipo) const;

    // False when the print was given up (rtl::EAbort from the model).
    bool Imprimir(TEditorPedido& editor) override;
    void ImprimirRomaneio(std::int32_t pedidoId, bool completo) override;
    // The order read once (TPedidoUtils on the surroundings Padrao builds of
    // the context): the PDF of its e-mail model and its variables.
    TEmailPedido DocumentoEmail(std::int32_t pedidoId) override;
    std::string CorpoEmail(const std::string& tipo, const std::shared_ptr<core::IBundle>& variaveis) override;
    void EnviarEmail(const std::string& assunto, const std::string& anexo, const std::string& destinatario,
                     const std::string& mensagem) override;

private:
    TContextoPrograma contexto_;
};

}  // namespace roderad
