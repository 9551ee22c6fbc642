/*
 * Turns a stored order into an e-mail and sends messages through an account. For an order, one
 * read of the output interface yields both the PDF and the variables; body, subject and recipient
 * are all derived from those variables before the PDF is released to the send. The account path
 * goes straight to the core sender and shares only the success message.
 */
#include "uEnvioEmailPedido.h"

#include <memory>

#include "ov_api/uBundle.h"
#include "ov_api/uEmail.h"
#include "ov_api/uExceptions.h"
#include "rtl/Format.h"
#include "uArquivoTemporarioPDF.h"
#include "uGeradorEmail.h"
#include "uSaidaDocumentosPedido.h"
#include "ui/DialogService.h"

namespace roderad {

void EnviarEmailConta(const core::TSMTPData& conta, const std::string& destinatarios, const std::string& assunto,
                      const std::string& corpoHtml, const rtl::TStringList* anexos, bool mostrarMensagem) {
    // The core sender sends an account's login only over verified TLS.
    const bool mensagemPropria = mostrarMensagem && !core::GetEmailEnvironment().ShowInformation;
    // Exactly one side reports success: with ShowInformation installed the core gets true and the
    // next line is skipped; without it the core gets false and the box comes from
    // AvisarEmailEnviado.
    core::EnviarEmail(conta, destinatarios, assunto, corpoHtml, anexos, mostrarMensagem && !mensagemPropria);
    if (mensagemPropria) AvisarEmailEnviado();
}

void AvisarEmailEnviado() {
    const core::TEmailEnvironment env = core::GetEmailEnvironment();
    if (env.ShowInformation)
        env.ShowInformation("Email enviado com sucesso", "Enviar email");
    else
        ui::ShowMessageBox("Email enviado com sucesso", "Enviar email", ui::MsgIcon::Information, ui::mbOk);
}

std::string CorpoEmailPedido(const std::string& tipo, const std::shared_ptr<core::IBundle>& variaveis) {
    std::unique_ptr<TCustomGeradorEmail> gerador = TGeradorEmailFactory::CriarGerador(tipo, variaveis);
    std::string html;
    gerador->GerarCorpo(html);
    return html;
}

std::string AssuntoEmailPedido(core::IBundle& variaveis) {
    // Missing variables do not raise: with both absent the subject is just " - ".
    return rtl::Format("%s - %s", variaveis.GetStringDef("Empresa.Fantasia", ""),
                       variaveis.GetStringDef("Pedido.DescrComplTipo", ""));
}

void EnviarPedidoPorEmail(ISaidaDocumentosPedido& saida, std::int32_t pedidoId, const std::string& tipo) {
    TEmailPedido email = saida.DocumentoEmail(pedidoId);
    // The PDF goes with the holder at once, so a failure of a later step
    // leaves no customer document behind.
    TArquivoTemporarioPDF pdf(std::move(email.anexo));
    // A reference into the local email, which must outlive every use below; only its anexo has
    // been moved out.
    const std::shared_ptr<core::IBundle>& variaveis = email.variaveis;
    // Must precede the type lookup, which dereferences the bundle when tipo is empty.
    if (!variaveis) throw core::EValidationError(TCustomGeradorEmail::MsgSemVariaveis);
    const std::string tipoCorpo = !tipo.empty() ? tipo : variaveis->GetStringDef("Pedido.Tipo", "");
    const std::string corpo = saida.CorpoEmail(tipoCorpo, variaveis);
    // A customer without an address does not stop the hand-off; the send receives an empty
    // recipient.
    const std::string destinatario = variaveis->GetStringDef("Cliente.Email", "");
    const std::string assunto = AssuntoEmailPedido(*variaveis);
    // The send takes the file over: it goes when the dialog closes.
    saida.EnviarEmail(assunto, pdf.Liberar(), destinatario, corpo);
}

}  // namespace roderad
