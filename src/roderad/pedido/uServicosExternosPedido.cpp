/*
 * Turns outside calls into result records, then the records into one message for the clerk.
 * Exceptions become data in the first stage, so a caller can gather the results in a vector and go
 * on after a failure. Text and icon both derive from that vector.
 */
#include "uServicosExternosPedido.h"

#include <exception>

#include "ov_api/uLogger.h"
#include "rtl/Exceptions.h"
#include "rtl/StrUtils.h"
#include "ui/DialogService.h"

namespace roderad {

TPassoExterno ExecutarPassoExterno(const std::string& servico, const std::function<std::string()>& passo) {
    TPassoExterno r;
    r.servico = servico;
    try {
        r.detalhe = passo();
        // Reached only when passo returns, so a throw leaves the default false.
        r.feito = true;
    } catch (const rtl::EAbort&) {
        // Caught first, so the wider handler below can't record the abort as a failed step.
        throw;
    } catch (const std::exception& e) {
        if (const auto logger = core::GetLogger()) logger->Error(servico + ": " + e.what());
        r.detalhe = rtl::Trim(e.what());
        // A blank message would leave the NÃO FEITO line without a reason.
        if (r.detalhe.empty()) r.detalhe = "o serviço não respondeu como esperado";
    }
    return r;
}

bool TodosFeitos(const std::vector<TPassoExterno>& passos) {
    for (const TPassoExterno& p : passos)
        if (!p.feito) return false;
    // An empty list counts as done: the box then shows inicio alone, as information.
    return true;
}

std::string DescreverPassosExternos(const std::string& inicio, const std::vector<TPassoExterno>& passos,
                                    const std::string& comoRepetir) {
    std::string texto = inicio;
    if (passos.empty()) return texto;
    texto += "\r\n\r\nServiços externos:";
    for (const TPassoExterno& p : passos)
        texto += "\r\n- " + p.servico + (p.feito ? ": feito. " : ": NÃO FEITO. ") + p.detalhe;
    if (!TodosFeitos(passos) && !comoRepetir.empty()) texto += "\r\n\r\n" + comoRepetir;
    return texto;
}

void InformarPassosExternos(const std::string& titulo, const std::string& inicio,
                            const std::vector<TPassoExterno>& passos, const std::string& comoRepetir) {
    ui::ShowMessageBox(DescreverPassosExternos(inicio, passos, comoRepetir), titulo,
                       TodosFeitos(passos) ? ui::MsgIcon::Information : ui::MsgIcon::Warning, ui::mbOk);
}

}  // namespace roderad
