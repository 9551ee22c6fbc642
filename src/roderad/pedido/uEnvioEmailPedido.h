#pragma once
// Sending an order's document by e-mail, without widgets.
//
// EnviarPedidoPorEmail is what the order window's "Email" action and the order
// list's e-mail column do: read the order once for its temporary PDF and its
// e-mail variables, build the HTML body of the order's type and open
// the send dialog with the subject "<company trade name> - <document name>",
// the customer's address and the PDF attached. The PDF is held from the
// export on and handed to the send, which removes it when the dialog closes
// (sent or cancelled); a step before the send that fails removes it too.
//
// EnviarEmailConta sends through an account with the core sender, whose rule
// holds for every mail: an account that asks for authentication never sends
// its password over a clear connection. Without TLS in the account, the
// message goes only after a verified STARTTLS (TLS from the first byte on
// port 465); a server that cannot do it gives "O servidor de e-mail não
// oferece conexão segura. Verifique a conta de e-mail" before any login, and
// a certificate that is not trusted "Falha na conexão segura (TLS)...".
//
// User-interface thread only (the dialog and the message boxes).
#include <cstdint>
#include <memory>
#include <string>

#include "ov_api/uEmail.h"

namespace core {
class IBundle;
}  // namespace core
namespace rtl {
class TStringList;
}

namespace roderad {

class ISaidaDocumentosPedido;

inline constexpr const char* MsgServidorSemConexaoSegura = core::MsgServidorSemConexaoSegura;

// core::EnviarEmail with the rule above. With mostrarMensagem, the success
// message "Email enviado com sucesso" ("Enviar email") is shown through the
// installed e-mail surroundings, else through the dialog service.
void EnviarEmailConta(const core::TSMTPData& conta, const std::string& destinatarios, const std::string& assunto,
                      const std::string& corpoHtml, const rtl::TStringList* anexos, bool mostrarMensagem);
// That success message alone: for a caller that shows a waiting window during
// the send and gives the answer once the window is gone.
void AvisarEmailEnviado();

// The HTML body of the order type's e-mail from the order's e-mail variables
// (an unknown type raises first; then a nil bundle raises core::EValidationError).
std::string CorpoEmailPedido(const std::string& tipo, const std::shared_ptr<core::IBundle>& variaveis);

// The subject of an order's e-mail: "%s - %s" of "Empresa.Fantasia" and
// "Pedido.DescrComplTipo" (empty when missing).
std::string AssuntoEmailPedido(core::IBundle& variaveis);

// The whole hand-off for a stored order. The type chooses the body; empty:
// the variable "Pedido.Tipo".
void EnviarPedidoPorEmail(ISaidaDocumentosPedido& saida, std::int32_t pedidoId, const std::string& tipo = {});

}  // namespace roderad
