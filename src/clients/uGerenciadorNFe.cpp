// TGerenciadorNFe: the service-status and emission-mode checks before invoices are issued.
#include "uGerenciadorNFe.h"

#include <QCursor>
#include <QGuiApplication>

#include "brevanto/uConfig.h"
#include "nfecore/NfeCore.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uUFs.h"
#include "raw_ping.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "uNFe_Controlador.h"
#include "uNFe_Util.h"
#include "uXmlDocumento.h"
#include "ui/DialogService.h"
#include "ui/StatusWindow.h"

namespace nfe {

namespace {

// In these format strings "nn" is the minutes, because "mm" already stands for the month.
std::string DataHora(rtl::TDateTime dt) { return rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss", dt); }

}  // namespace

// The lambdas read brevanto::Config when they are called, not when they are made, so a manager
// that lives as long as the process still follows later changes of the settings.
TAmbienteGerenciadorNFe TAmbienteGerenciadorNFe::Padrao() {
    TAmbienteGerenciadorNFe a;
    a.AtualizarParametros = [] { brevanto::Config->Tab_Param.Refresh(); };
    a.ModoEmissao = [] { return brevanto::Config->ModoEmissaoNFe(); };
    a.CriarControlador = [] {
        std::shared_ptr<brevanto::INFeControlador400> c;
        brevanto::Config->CriarControladorNFe(c);
        return c;
    };
    a.pinger = PingerPadrao();
    return a;
}

TGerenciadorNFe::TGerenciadorNFe(TAmbienteGerenciadorNFe ambiente) : ambiente_(std::move(ambiente)) {}

bool TGerenciadorNFe::ConsultarStatus(std::shared_ptr<TXmlDocumento>& resposta) {
    // Refreshed first, so that the controller made below, and the emission mode
    // VerificarContingencia reads after this call, come from current parameters.
    ambiente_.AtualizarParametros();
    // The hourglass and the status window stay until the query ends, also on error.
    const bool cursor = QGuiApplication::instance() != nullptr;
    if (cursor) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    ui::IStatusWindow* janela = ui::ExibirStatus("Verificando status do WebService da SEFAZ", true, 100);
    // A guard object, because the function leaves by two returns and by exceptions. It remembers
    // whether the cursor was set, so that set and restore stay paired when there is no Qt
    // application.
    struct Fechar {
        ui::IStatusWindow* j;
        bool cursor;
        ~Fechar() {
            ui::FecharStatus(j);
            if (cursor) QGuiApplication::restoreOverrideCursor();
        }
    } fechar{janela, cursor};
    try {
        // The maker returns the brevanto interface, while the status query is called on nfe's. A
        // null pointer stays null through the cast, so the check below covers both no controller
        // and one of another kind.
        auto controlador = std::dynamic_pointer_cast<INFeControlador>(ambiente_.CriarControlador());
        if (!controlador) throw EnfeCoreError("O componente da NF-e não está disponível nesta instalação");
        controlador->ConsultarStatusServico(resposta);
    } catch (const nfecore::ENfeCoreComponente& e) {
        // StatusServico tells "no answer" from "answered, but not operating" by this pointer being
        // null.
        resposta.reset();
        ui::ShowMessageBox(std::string(e.what()) + "\r\nVerifique se o Certificado Digital é válido.",
                           ui::ApplicationTitle(), ui::MsgIcon::None, ui::mbOk);
        return false;
    }
    const std::string cStat = resposta ? resposta->Texto("cStat") : std::string();
    return cStat == "107" || cStat == "113";
}

// With the service up, modes 0, 5 and 6 pass and any other raises. With it down, 0, 5 and 6 raise,
// each group with its own message, and any other passes. Mode 2, for example, is refused while the
// service is up and accepted while it is down.
void TGerenciadorNFe::VerificarContingencia() {
    std::shared_ptr<TXmlDocumento> resposta;
    const bool ativo = ConsultarStatus(resposta);
    // Read after the query, which has just refreshed the parameters.
    const int modo = ambiente_.ModoEmissao();
    const bool modoVirtual = modo == 5 || modo == 6;
    if (ativo) {
        if (modo != 0 && !modoVirtual)
            throw core::EValidationError(
                "ATENÇÃO! O WebService da sefaz está operando normalmente, \rmas o sistema está em modo de "
                "contingência.\rRetorne ao modo de operação normal.");
        return;
    }
    if (modo == 0)
        throw core::EValidationError(
            "ATENÇÃO! O WebService da sefaz não está operando. \rA emissão de notas fiscais eletrônicas durante esse "
            "período deve ser feita em modo de contingência");
    if (modoVirtual)
        throw core::EValidationError(
            "ATENÇÃO! O WebService da sefaz não está operando. \rTente retornar ao modo de operação normal e se isso "
            "não resolver entre em modo de contingência FS-DA");
}

bool TGerenciadorNFe::StatusServico(std::string& relatorio) {
    // Taken before the query, so the report shows when the request left and not when the answer
    // came.
    const rtl::TDateTime envio = rtl::Now();
    std::shared_ptr<TXmlDocumento> r;
    const bool ativo = ConsultarStatus(r);
    // True implies that r is set, since the cStat was read from it; the lines below rely on that.
    if (ativo) {
        core::TUFRec uf;
        std::string textoUF;
        // An empty or non-numeric code becomes 0 through atoi; when no state is found the report
        // line keeps its label with nothing after it.
        if (core::TUFs::GetUFPorCodigo(std::atoi(r->Texto("cUF").c_str()), uf)) textoUF = uf.Sigla + " - " + uf.Nome;
        std::string s = "A verificação do status dos WebServices da SEFAZ retornou o seguinte:";
        const auto linha = [&s](const std::string& t) { s += "\r\n" + t; };
        linha("Descrição: " + r->Texto("xMotivo"));
        linha("Versão: " + r->AtributoRaiz("versao"));
        linha("Ambiente: " + r->Texto("tpAmb"));
        linha("Versão Aplic.: " + r->Texto("verAplic"));
        linha("UF Resposta: " + textoUF);
        linha("Data/Hora Envio.: " + DataHora(envio) + " (Hora local)");
        linha("Data/Hora Rec.: " + DataHora(DataHoraNFeParaDateTime(r->Texto("dhRecbto"))) + " (Hora Servidor SEFAZ)");
        if (!r->Texto("dhRetorno").empty())
            linha("Data/Hora Ret.:" + DataHora(DataHoraNFeParaDateTime(r->Texto("dhRetorno"))) +
                  " (Hora Servidor SEFAZ)");
        linha("Tempo Resposta: " + r->Texto("tMed") + "s");
        linha("Observação: " + r->Texto("xObs"));
        relatorio = s;
    } else if (r) {
        relatorio = r->Texto("xMotivo");
    } else {
        relatorio = "Não foi possível contatar o serviço remoto. Verifique sua conexão com a internet.";
    }
    return ativo;
}

bool TGerenciadorNFe::VerificarServidor(const std::string& host) {
    if (!PingHost(host, ambiente_.pinger ? *ambiente_.pinger : *PingerPadrao()))
        throw rtl::Exception(rtl::Format(
            "Não foi possível criar o Serviço de Autorização de Crédido porque o servidor %s está inacessível", host));
    // The result is never false: an unreachable host leaves through the exception above.
    return true;
}

std::shared_ptr<IGerenciadorNFe> GerenciadorNFe() {
    static std::shared_ptr<IGerenciadorNFe> g = std::make_shared<TGerenciadorNFe>(TAmbienteGerenciadorNFe::Padrao());
    return g;
}

}  // namespace nfe
