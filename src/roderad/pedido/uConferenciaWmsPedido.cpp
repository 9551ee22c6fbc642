/*
 * Runs the order's WMS checking requests through one template, Executar, which builds settings,
 * session and service afresh, makes a single call and commits after it returns. FBloqueadoWms is
 * the state kept between calls: the lock and unlock methods write it, and the opening and closing
 * hooks read it to decide whether a request is needed. Sending and entry checks let errors reach
 * the caller, while lock and unlock stop them here.
 */
#include "uConferenciaWmsPedido.h"

#include <utility>

#include "brevanto/dmConnection.h"
#include "brevanto/uWmsServicosIntf.h"
#include "db/Firebird.h"
#include "db/Run.h"
#include "ov_api/uBundle.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "rtl/EtapaExterna.h"
#include "rtl/Format.h"
#include "uEditorPedido.h"
#include "ui/DialogService.h"

namespace roderad {

namespace {

// With nowait a row locked by another transaction fails at once instead of holding up the window;
// read_committed lets the session see what others have committed.
constexpr const char* kParametrosSessao = "read_committed\r\nrec_version\r\nnowait";

void Registrar(const std::exception& e) {
    if (const auto logger = core::GetLogger()) logger->Error(e.what());
}

}  // namespace

TConferenciaWmsPedido::TConferenciaWmsPedido(TAmbienteConferenciaWms ambiente) : ambiente_(std::move(ambiente)) {}

// The return type is deduced from the call, so this definition has to stay above the methods of
// this file that use it.
template <class Chamada>
auto TConferenciaWmsPedido::Executar(const char* progresso, Chamada&& chamada) {
    if (!ambiente_.conexao) throw core::EOperationError("Sem conexão com o banco de dados");
    // The progress window closes whatever happens.
    struct TProgresso {
        // Declared before the step, session and service, so it is destroyed after them: the window
        // closes once the rollback or release is over. The flag is set only after the window
        // opened, so a call without a progress text never closes a window its caller opened.
        const TAmbienteConferenciaWms& a;
        bool aberto = false;
        ~TProgresso() {
            if (aberto && a.fecharProgresso) a.fecharProgresso();
        }
    } janela{ambiente_};
    // One limit for every request of the operation; "Cancelar" ends them all.
    rtl::TEtapaExterna etapa(std::chrono::milliseconds(ambiente_.limiteEtapaMs));
    if (progresso && ambiente_.abrirProgresso) {
        ambiente_.abrirProgresso(progresso);
        janela.aberto = true;
    }
    auto configuracao = core::TConfiguration::Create();
    configuracao->SetString("server.end_point", ambiente_.endPointWms);
    configuracao->SetString("server.api_key", ambiente_.apiKeyWms);
    // The service works in a session of its own, committed when the call
    // returns and rolled back (by the scope) when it raises.
    const std::shared_ptr<brevanto::IConnectionSession> sessao = ambiente_.conexao->CriarSessao(kParametrosSessao);
    brevanto::TEscopoSessao escopo(sessao);
    auto servico = brevanto::CriarWmsConferenciaMercadoriasServicos(sessao, configuracao);
    // Set even when no progress text was given, so the service's texts still reach a window the
    // caller has open.
    servico->SetOnMensagem(ambiente_.mostrarProgresso);
    auto resultado = chamada(*servico);
    // The service is let go before the commit, so it no longer uses the session when the work
    // becomes permanent. An exception before the commit leaves the scope to roll back.
    servico.reset();
    escopo.Commit();
    return resultado;
}

void TConferenciaWmsPedido::EnviarParaConferenciaWms(std::int32_t pedidoId) {
    try {
        Executar("Enviando o pedido para conferência de mercadorias...",
                 [&](brevanto::IWmsConferenciaMercadoriasServicos& s) { return s.ProcessarConferencias(pedidoId); });
    } catch (const rtl::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        Registrar(e);
        throw core::EOperationError(rtl::Format(
            "Ocorreu um erro tentando processar as conferências do Roderad/OS. Erro: %s", std::string(e.what())));
    }
}

void TConferenciaWmsPedido::BloquearConferenciaWms(std::int32_t pedidoId) {
    try {
        // Assigned only when the call returns, so a failed request leaves the flag as it was.
        FBloqueadoWms =
            Executar("Bloqueando a conferência das mercadorias no servidor WMS...",
                     [&](brevanto::IWmsConferenciaMercadoriasServicos& s) { return s.BloquearPedidoWms(pedidoId); });
    } catch (const std::exception& e) {
        Registrar(e);
        ui::ShowExceptionBox(e);
    }
}

void TConferenciaWmsPedido::DesbloquearConferenciaWms(std::int32_t pedidoId) {
    try {
        // The service answers whether it unlocked, hence the negation: true clears the flag, false
        // leaves this window holding the lock. After an exception the flag keeps its value, so a
        // later close tries again.
        FBloqueadoWms = !Executar(
            "Desbloqueando a conferência das mercadorias no servidor WMS...",
            [&](brevanto::IWmsConferenciaMercadoriasServicos& s) { return s.DesbloquearPedidoWms(pedidoId); });
    } catch (const std::exception& e) {
        Registrar(e);
        ui::ShowExceptionBox(e);
    }
}

bool TConferenciaWmsPedido::EnviadoAoWms(std::int32_t pedidoId) {
    if (!ambiente_.conexao) return false;
    // Reads through the connection's default transaction, not a session of its own; a database
    // error goes to the caller, also from the opening and closing hooks.
    const rtl::Variant n =
        db::ReadValue(ambiente_.conexao->Database(), ambiente_.conexao->Transaction(),
                      "select count(*) from pedidos where id = :id and order_id_wms is not null", {{"id", pedidoId}});
    return !n.IsNull() && n.AsInteger() > 0;
}

void TConferenciaWmsPedido::LerConferenciasItens(TEditorPedido& editor, std::int32_t pedidoId) {
    if (!ambiente_.conexao) return;
    brevanto::ExecutarEmSessao(*ambiente_.conexao, kParametrosSessao, [&](brevanto::IConnectionSession& s) {
        db::Statement& st = db::Open(s.Database(), s.Transaction(),
                                     "select item_id, conferencia_id_ent_wms from itemspedido where pedido_id = :id",
                                     {{"id", pedidoId}});
        while (st.Fetch()) {
            auto* linha = editor.Documento().LocalizarItem(st.Value(0).AsInteger());
            // Stored items without a live row in the editor, such as one deleted there but not yet
            // saved, are passed over.
            if (!linha) continue;
            const rtl::Variant id = st.Value(1);
            const std::string conferencia = id.IsNull() ? std::string() : id.AsString();
            linha->atual.CONFERENCIA_ID_ENT_WMS = conferencia;
            // Both copies get the id: discarding pending changes restores the row from its
            // original, which would otherwise bring back the old id.
            if (linha->original) linha->original->CONFERENCIA_ID_ENT_WMS = conferencia;
        }
        st.Close();
    });
}

bool TConferenciaWmsPedido::ConferenciaEntradaConcluida(const std::string& conferenciaId) {
    // No progress text, so no window of its own. Each item checked has its own session, commit and
    // time limit, and items finished before a later failure stay committed.
    return Executar(nullptr, [&](brevanto::IWmsConferenciaMercadoriasServicos& s) {
        return s.VerificarConferenciaEntrada(conferenciaId);
    });
}

TResultadoConferenciasEntrada TConferenciaWmsPedido::VerificarConferenciasEntrada(
    TEditorPedido& editor, const std::function<std::shared_ptr<void>()>& esperar) {
    TResultadoConferenciasEntrada r;
    {
        // Declared first, so it is released last in this block, after the progress window has
        // closed.
        const std::shared_ptr<void> espera = esperar ? esperar() : nullptr;
        struct TProgresso {
            const TAmbienteConferenciaWms& a;
            ~TProgresso() {
                if (a.fecharProgresso) a.fecharProgresso();
            }
        };
        if (ambiente_.abrirProgresso) ambiente_.abrirProgresso("Verificando a conferência de entrada por cancelamento");
        TProgresso janela{ambiente_};
        // The items in process are those "F" and "C" when the walk starts; the
        // walk goes by item number, so the items it changes do not disturb it.
        std::vector<std::int32_t> itens;
        for (const auto& linha : editor.Documento().LinhasItens()) {
            if (linha.Excluida()) continue;
            if (linha.atual.STATUS == "F" || linha.atual.STATUS == "C") {
                ++r.emProcesso;
                // "C" items enter only the total. With two "F" and one "C", of which one "F" has
                // finished, the counts are 3 in process, 1 checked and 1 not checked.
                if (linha.atual.STATUS == "F") itens.push_back(linha.atual.ITEM_ID);
            }
        }
        for (const std::int32_t item : itens) {
            // Looked up afresh each time because posting saves the order, and a save can move rows
            // in the list; a row no longer found adds to neither of the last two counts.
            auto* linha = editor.Documento().LocalizarItem(item);
            if (!linha) continue;
            if (ConferenciaEntradaConcluida(linha->atual.CONFERENCIA_ID_ENT_WMS)) {
                linha->atual.STATUS.assign(1, 'C');
                editor.Itens().GravarItem(*linha);
                ++r.conferidos;
            } else {
                ++r.naoConferidos;
            }
        }
    }
    ui::ShowMessageBox(rtl::Format("Existe(m) %d item(ns) em processo de cancelamento...\r\nQtde de itens conferidos: "
                                   "%d\r\nQtde de itens não conferidos: %d",
                                   r.emProcesso, r.conferidos, r.naoConferidos),
                       "Processo de cancelamento de itens", ui::MsgIcon::Information, ui::mbOk);
    return r;
}

void TConferenciaWmsPedido::AoAbrirPedido(std::int32_t pedidoId, bool usaConferenciaWms) {
    // The database query comes last, so it runs only when the checking is in use and no lock is
    // held. A failed lock is shown but does not stop the opening.
    if (usaConferenciaWms && !FBloqueadoWms && EnviadoAoWms(pedidoId)) BloquearConferenciaWms(pedidoId);
}

void TConferenciaWmsPedido::AoFecharPedido(std::int32_t pedidoId, bool usaConferenciaWms) {
    if (usaConferenciaWms && FBloqueadoWms && EnviadoAoWms(pedidoId)) DesbloquearConferenciaWms(pedidoId);
}

}  // namespace roderad
