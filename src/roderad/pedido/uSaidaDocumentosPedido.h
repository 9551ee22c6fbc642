#pragma once
// The document output of the order side, as finalising and the e-mail hand-off
// see it: printing, the picking list, the order's PDF and e-mail variables,
// the e-mail body and the send dialog. The order documents implement it
// (uSaidaDocumentosRoderad); tests give their own.
#include <cstdint>
#include <memory>
#include <string>

namespace core {
class IBundle;
}

namespace roderad {

class TEditorPedido;

// What the e-mail of a stored order is made of, from one read of the order.
struct TEmailPedido {
    // The order's document as a new PDF file, the receiver's to remove (empty
    // when the e-mail model wrote no PDF).
    std::string anexo;
    // The e-mail template variables of the order ("Pedido.Tipo",
    // "Empresa.Fantasia", "Pedido.DescrComplTipo", "Cliente.Email"...).
    std::shared_ptr<core::IBundle> variaveis;
};

// The document output and e-mail of the order side.
class ISaidaDocumentosPedido {
public:
    virtual ~ISaidaDocumentosPedido() = default;
    // Prints the order's document through the printing model of its form;
    // false when nothing was printed (the user declined, no printer).
    // Printer failures raise.
    virtual bool Imprimir(TEditorPedido& editor) = 0;
    // The picking list of the order: every item, or only those added since
    // the last print. Errors raise.
    virtual void ImprimirRomaneio(std::int32_t pedidoId, bool completo) = 0;
    // The order read once: its document as a new PDF file and its e-mail
    // variables. A failure leaves no file behind.
    virtual TEmailPedido DocumentoEmail(std::int32_t pedidoId) = 0;
    // The HTML body of the type's e-mail from the variables.
    virtual std::string CorpoEmail(const std::string& tipo, const std::shared_ptr<core::IBundle>& variaveis) = 0;
    // Opens the simplified send-by-e-mail dialog (the general account) with
    // these fields filled; the user edits and sends there. The attachment is
    // taken over: the file is removed when the dialog closes.
    virtual void EnviarEmail(const std::string& assunto, const std::string& anexo, const std::string& destinatario,
                             const std::string& mensagem) = 0;
};

}  // namespace roderad
