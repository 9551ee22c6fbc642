/*
 * Keeps the delivery fields of an order header consistent while it is edited and checks them
 * before the order is saved or finalised. The Aplicar functions adjust dependent fields after a
 * change, while the Verificar and Validar ones refuse bad data by throwing EValidationError with
 * the text for the user. They share no state beyond the header passed in; intermediary data is
 * looked up in fornecedor. The last function hands an order to the delivery service and reports
 * the transaction number.
 */
#include "uEntregaPedido.h"

#include <cctype>
#include <cmath>

#include "brevanto/uExceptionsApp.h"
#include "brevanto/uRendivaServicosIntf.h"
#include "db/Firebird.h"
#include "roderad/uDocumentoPedido.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uNumDoc.h"
#include "ui/DialogService.h"

namespace roderad {
namespace {
// Amounts are doubles, so a difference of up to 0.0001 counts as zero in the comparisons that use
// this.
constexpr double kTol = 0.0001;

// Calls the focus callback before throwing, so the caller can move to the field while the form is
// still in its current state; an empty callback is skipped. It never returns, and the checks that
// call it rely on that to go on without an else.
[[noreturn]] void Recusar(const std::function<void(const std::string&)>& focar, const std::string& onde,
                          const std::string& mensagem) {
    if (focar) focar(onde);
    throw app::EValidationError(mensagem);
}
}  // namespace

void AplicarFrete(TPedidoCabecalho& cab) {
    // A freight type other than empty or "9" was chosen deliberately and is kept. The absolute
    // value makes a negative freight count as well.
    if (std::fabs(cab.VR_FRETE) > kTol && (rtl::Trim(cab.TIPO_FRETE).empty() || cab.TIPO_FRETE == "9"))
        cab.TIPO_FRETE = "1";
}

void AplicarIndicadorPresenca(TPedidoCabecalho& cab) {
    // Values other than "0", "1", "2" and "5" leave the intermediary indicator as it was. The
    // closing call then clears the intermediary's code, name and document if the indicator is "0",
    // whether it was set here or earlier.
    const std::string& p = cab.IND_PRES;
    if (p == "0" || p == "1" || p == "5")
        cab.IND_INTERMED = "0";
    else if (p == "2")
        cab.IND_INTERMED = "1";
    AplicarIndicadorIntermediador(cab);
}

void AplicarIndicadorIntermediador(TPedidoCabecalho& cab) {
    if (cab.IND_INTERMED == "0") {
        cab.ACODINTERMED.reset();
        cab.ANOMEINTERMED.clear();
        cab.CPF_CNPJ_INTERMED.clear();
    }
}

void AplicarIntermediador(db::Database& banco, db::Transaction& tx, TPedidoCabecalho& cab,
                          const std::string& empresa) {
    if (!cab.ACODINTERMED) {
        cab.ANOMEINTERMED.clear();
        cab.CPF_CNPJ_INTERMED.clear();
        return;
    }
    // The CPF wins over the CGC: nullif turns an empty acpf into null, so coalesce moves on to
    // acgc.
    db::Statement st(banco, tx,
                     "select i.arazaosocial anomeintermed, \r\ncoalesce(nullif(i.acpf, ''), i.acgc) "
                     "cpf_cnpj_intermed, i.atipo, i.cod_pais \r\nfrom fornecedor i where i.acodfornecedor = :codigo "
                     "and i.acodempresa = :acodempresa");
    st.SetParam("codigo", *cab.ACODINTERMED);
    st.SetParam("acodempresa", empresa);
    st.Open();
    // Only the name and document are cleared for an unknown code; the code itself stays in the
    // header. This is a message box, not an exception, so the caller carries on.
    if (!st.Fetch()) {
        cab.ANOMEINTERMED.clear();
        cab.CPF_CNPJ_INTERMED.clear();
        ui::ShowMessageBox("Intermediador não cadastrado", "Intermediador da transação", ui::MsgIcon::Error,
                           ui::mbOk);
        return;
    }
    cab.ANOMEINTERMED = st.AsString(0);
    const std::string pais = rtl::Trim(st.AsString(3));
    // The document is copied only when the country is empty or "1058"; for another country the
    // field is emptied, so a document from an earlier choice does not remain.
    cab.CPF_CNPJ_INTERMED = (pais.empty() || pais == "1058") ? rtl::Trim(st.AsString(1)) : std::string();
}

void VerificarIntermediador(db::Database& banco, db::Transaction& tx, const TPedidoCabecalho& cab,
                            const std::function<void(const std::string& onde)>& focar) {
    const std::string& p = cab.IND_PRES;
    // Presence "0", "1" and "5" need no indicator, since AplicarIndicadorPresenca sets it for
    // them; otherwise a blank one is refused.
    if (!(p == "0" || p == "1" || p == "5") && rtl::Trim(cab.IND_INTERMED).empty())
        Recusar(focar, "indicador", "Informe o indicador de intermediador da transação e tente novamente");
    // The checks below concern only an order with an intermediary. Each assumes the previous one
    // passed: the dereference of ACODINTERMED needs the test just before it.
    if (cab.IND_INTERMED != "1") return;
    if (!cab.ACODINTERMED)
        Recusar(focar, "codigo",
                "Para operações em site ou plataforma de terceiros o intermediador da transação deve ser informado");
    db::Statement st(banco, tx, "select count(*) from fornecedor where acodfornecedor = :codigo");
    st.SetParam("codigo", *cab.ACODINTERMED);
    st.Open();
    if (!st.Fetch() || st.AsInteger(0) == 0)
        Recusar(focar, "codigo", "Intermediador da transação não cadastrado e/ou é inválido.");
    // Punctuation is dropped so that the length tells the document kind: a masked CPF leaves 11
    // digits and a masked CNPJ 14, and each goes to its own validator.
    std::string digitos;
    for (char ch : rtl::Trim(cab.CPF_CNPJ_INTERMED))
        if (std::isdigit(static_cast<unsigned char>(ch))) digitos += ch;
    if (digitos.empty())
        Recusar(focar, "codigo",
                "O CPF/CNPJ do intermediador da transação deve ser informado. Verifique e tente novamente");
    if (digitos.size() == 11 && !core::TCPF::Valido(digitos))
        Recusar(focar, "codigo", "O CPF do intermediador da transação é inválido. Verifique e tente novamente");
    if (digitos.size() == 14 && !core::TCNPJ::Valido(digitos))
        Recusar(focar, "codigo", "O CNPJ do intermediador da transação é inválido. Verifique e tente novamente");
}

void ValidarTrocoPara(TPedidoCabecalho& cab, std::optional<double> valor, bool formaPgtoAVista) {
    const char* rotulo = "Vr Troco Para";
    if (!valor) throw app::EValidationError(rtl::Format("Campo requerido: (%s)", rotulo));
    if (*valor < -kTol)
        throw app::EValidationError(rtl::Format("Não são permitidos números negativos neste campo: (%s)", rotulo));
    // Zero is accepted for every delivery type; only a real amount must meet the two conditions
    // below. The field is set to 0 before each throw, because the throw skips the final assignment
    // and the earlier amount would otherwise remain.
    if (*valor > 0.001) {
        if (cab.TIPO_ENTREGA != "E") {
            cab.VR_TROCO_PARA = 0;
            throw app::EValidationError(
                "Só é possível informar um valor de envio para troco se o tipo de entrega for 4. Entrega Própria");
        }
        // Cash can come from the payment form itself or from a down payment in NVALOR_ENT; either
        // one is enough.
        if (!formaPgtoAVista && std::fabs(cab.NVALOR_ENT) <= 0.001) {
            cab.VR_TROCO_PARA = 0;
            throw app::EValidationError(
                "Só é possível informar um valor de envio para troco se houver pagamento em DINHEIRO");
        }
    }
    cab.VR_TROCO_PARA = *valor;
}

void VerificarTrocoEntrega(const TPedidoCabecalho& cab, bool formaPgtoAVista, bool formaPgtoAFaturar,
                           int personalizacao) {
    // The change amount must exceed NVALOR_ENT. With 80 in NVALOR_ENT, 100 passes (difference 20),
    // while 80 (0) and 50 (-30) are refused; an amount of zero skips the check.
    if (cab.VR_TROCO_PARA > kTol && cab.VR_TROCO_PARA - cab.NVALOR_ENT <= kTol)
        throw app::EValidationError("Informe um valor válido para envio de troco pra DELIVERY");
    if (personalizacao != 39 && formaPgtoAVista && cab.FORMAPGTO != "82" && !formaPgtoAFaturar)
        throw app::EValidationError("A forma de pagamento deve ser DELIVERY");
}

bool EnviarEntregaPlataforma(brevanto::IRendivaServicos& servico, std::int32_t pedidoId,
                             const std::function<void(const std::string&)>& progresso) {
    servico.SetOnMensagem(progresso);
    // The destructor detaches the progress callback on every way out, including an exception, so
    // the service, which outlives this call, does not keep a callback that may refer to the
    // caller's locals.
    struct TDesligar {
        brevanto::IRendivaServicos& s;
        ~TDesligar() { s.SetOnMensagem({}); }
    } desligar{servico};
    std::int32_t transacao = 0;
    // A refusal returns false without a message here; the success box appears only once the
    // service has accepted the order.
    if (!servico.EnviarEntrega(pedidoId, transacao)) return false;
    ui::ShowMessageBox(rtl::Format("Operação realizada com sucesso. Transação No.: %d", transacao),
                       "Controle de entregas", ui::MsgIcon::Information, ui::mbOk);
    return true;
}

}  // namespace roderad
