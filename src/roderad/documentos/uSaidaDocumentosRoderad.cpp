/*
 * Turns an order into printed paper or an e-mail by picking the collaborator for each case and
 * handing it the context's objects. For printing, ModeloDoTipo maps the document kind to a
 * configured model number and Imprimir picks the factory by the same letters, so both chains must
 * change together. On the e-mail side, DocumentoEmail exports the PDF with its variables,
 * CorpoEmail makes a body from such variables and EnviarEmail opens the send dialog. Ownership of
 * the PDF follows that path: DocumentoEmail releases the file and EnviarEmail takes it over again
 * by its path.
 */
#include "brevanto/uConfig.h"
#include "brevanto/uRomaneioSeparacaoIntf.h"
#include "roderad/pedido/uEditorPedido.h"

#include "uSaidaDocumentosRoderad.h"

#include <memory>

#include "fmDlgEnviarEmail.h"
#include "ov_api/uBundle.h"
#include "ov_api/uEmail.h"
#include "roderad/pedido/uEnvioEmailPedido.h"
#include "rtl/Exceptions.h"
#include "uImpressorRoderad.h"
#include "uPedidoUtils.h"

namespace roderad {

int TSaidaDocumentosRoderad::ModeloDoTipo(const std::string& tipo) const {
    if (!contexto_.config) return 0;
    brevanto::TConfig& c = *contexto_.config;
    if (tipo == "P") return c.ModeloPreVenda();
    if (tipo == "O") return c.ModeloOrcamento();
    if (tipo == "S") return c.ModeloOrdemServico();
    // Kinds without a branch above, "V" and "T" among them, use the order model, just as they use
    // TImpressorDAVPedidoFactory in Imprimir.
    return c.ModeloPedido();
}

bool TSaidaDocumentosRoderad::Imprimir(TEditorPedido& editor) {
    const std::string tipo = editor.Formulario().Tipo();
    const int modelo = ModeloDoTipo(tipo);
    const TAmbienteImpressaoPedido ambiente = TAmbienteImpressaoPedido::Padrao(contexto_);
    std::unique_ptr<TCustomImpressorRoderad> impressor;
    if (tipo == "P")
        impressor = TImpressorPreVendaFactory::CriarImpressor(ambiente, modelo, &editor.Pedido());
    else if (tipo == "O")
        impressor = TImpressorDAVOrcamentoFactory::CriarImpressor(ambiente, modelo, &editor.Pedido());
    else if (tipo == "S")
        impressor = TImpressorDAVOSFactory::CriarImpressor(ambiente, modelo, &editor.Pedido());
    else
        impressor = TImpressorDAVPedidoFactory::CriarImpressor(ambiente, modelo, &editor.Pedido());
    // Only rtl::EAbort becomes false; any other exception from the model goes on to the caller.
    try {
        impressor->Imprimir(false, false, std::string());
    } catch (const rtl::EAbort&) {
        return false;
    }
    return true;
}

void TSaidaDocumentosRoderad::ImprimirRomaneio(std::int32_t pedidoId, bool completo) {
    brevanto::ImprimirRomaneioSeparacao(pedidoId, completo);
}

TEmailPedido TSaidaDocumentosRoderad::DocumentoEmail(std::int32_t pedidoId) {
    TPedidoUtils pedido(TAmbientePedidoUtils::Padrao(contexto_), pedidoId);
    TArquivoTemporarioPDF pdf = pedido.ExportarDocumentoPDF(false, true);
    TEmailPedido email;
    // Read while pdf still owns the file, so a failure here removes it instead of leaving it
    // behind.
    email.variaveis = pedido.GetVariaveisEmail();
    // The file is the caller's from here on (the send dialog deletes it).
    email.anexo = pdf.Liberar();
    return email;
}

std::string TSaidaDocumentosRoderad::CorpoEmail(const std::string& tipo,
                                                const std::shared_ptr<core::IBundle>& variaveis) {
    return CorpoEmailPedido(tipo, variaveis);
}

void TSaidaDocumentosRoderad::EnviarEmail(const std::string& assunto, const std::string& anexo,
                                          const std::string& destinatario, const std::string& mensagem) {
    // The attachment is the order's temporary PDF: it goes when the dialog
    // closes, whether the message was sent or not.
    TArquivoTemporarioPDF pdf(anexo);
    core::TSMTPData conta;
    brevanto::TConfig::ObterDadosSMTP(0, conta);
    TfrmDlgEnviarEmailSimplificado::Executar(conta, assunto, mensagem, destinatario, anexo);
}

}  // namespace roderad
