#pragma once
// The order window's side of the WMS goods checking: hands the order's
// pending picking-queue rows to the WMS service (on finalising and on demand),
// holds the order's checking locked on the WMS while a sent DAV or pre-sale is
// open in the window and releases it when the window closes, and asks the WMS
// whether the entry checking of each item waiting for it (status "F") has
// finished, turning such items into cancelled ones ("C").
//
// Every operation makes its own settings bundle ("server.end_point",
// "server.api_key"), its own database session (read_committed, rec_version,
// nowait) and its own service (brevanto::CriarWmsConferenciaMercadoriasServicos),
// commits the session when the call returns and rolls it back when it raises;
// the window's default transaction is not touched. Each operation is one step
// (rtl::TEtapaExterna): all its requests share one time limit, and staff can
// end it with "Cancelar" while it waits. The service's progress
// texts go to the surroundings' progress procedure; the send, lock and unlock
// show the progress window (opened with their message, closed whatever
// happens).
//
// Widget-free; user-interface thread. Messages go through the dialog service.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace brevanto {
class TConnection;
}

namespace roderad {

class TEditorPedido;

// What the WMS operations take from the program.
struct TAmbienteConferenciaWms {
    // The connection the sessions are made on.
    brevanto::TConnection* conexao = nullptr;
    // The company parameters of the WMS server.
    std::string endPointWms;
    std::string apiKeyWms;
    // The progress window: opened with a message, closed after the call; the
    // service's texts are shown in it. None: nothing is shown.
    std::function<void(const std::string& mensagem)> abrirProgresso;
    std::function<void()> fecharProgresso;
    std::function<void(const std::string& mensagem)> mostrarProgresso;
    // The time of one whole operation (a send with all its requests, a lock),
    // whatever each request allows itself; past it the operation ends, said
    // not done, and is done again later.
    static constexpr int kLimiteEtapaPadraoMs = 120000;
    int limiteEtapaMs = kLimiteEtapaPadraoMs;
};

// The counts of "Verificar Conferências de Entrada".
struct TResultadoConferenciasEntrada {
    int emProcesso = 0;     // items "F" and "C"
    int conferidos = 0;     // "F" items whose checking finished (now "C")
    int naoConferidos = 0;  // "F" items still waiting
};

class TConferenciaWmsPedido {
public:
    explicit TConferenciaWmsPedido(TAmbienteConferenciaWms ambiente);

    // Processes the order's pending queue rows at the WMS; an error is logged
    // and raised as core::EOperationError "Ocorreu um erro tentando processar
    // as conferências do Roderad/OS. Erro: %s".
    void EnviarParaConferenciaWms(std::int32_t pedidoId);
    // Locks / unlocks the order's checking on the WMS and keeps whether this
    // window holds the lock; errors are logged and shown, never raised.
    void BloquearConferenciaWms(std::int32_t pedidoId);
    void DesbloquearConferenciaWms(std::int32_t pedidoId);
    bool BloqueadoWms() const { return FBloqueadoWms; }
    // Whether the order was sent to the WMS (its order_id_wms is set).
    bool EnviadoAoWms(std::int32_t pedidoId);
    // The entry-checking ids the WMS gave the order's items (the service writes
    // them in its own session) read into the editor's rows, which otherwise
    // keep the ids they were opened with: a check of the entry checkings in
    // the same window then finds them. Nothing is marked changed.
    void LerConferenciasItens(TEditorPedido& editor, std::int32_t pedidoId);
    // Whether the WMS reports the entry checking finished (the service then
    // marks the stored item cancelled); errors are raised.
    bool ConferenciaEntradaConcluida(const std::string& conferenciaId);
    // "Verificar Conferências de Entrada": every item "F" whose checking
    // finished becomes "C" and is posted (the editor's post, which saves the
    // order); the counts are shown in the information box and returned.
    // esperar, when given, runs around the walk: it returns what holds the
    // window waiting (its item grid frozen, the hourglass cursor), let go when
    // the walk ends, also when it fails, and before the counts are shown.
    TResultadoConferenciasEntrada VerificarConferenciasEntrada(
        TEditorPedido& editor, const std::function<std::shared_ptr<void>()>& esperar = {});

    // On opening a DAV or pre-sale (with the company's WMS checking on): lock
    // the order's checking when it was sent and this window does not hold it.
    void AoAbrirPedido(std::int32_t pedidoId, bool usaConferenciaWms);
    // On closing the window: release the lock this window holds.
    void AoFecharPedido(std::int32_t pedidoId, bool usaConferenciaWms);
    // "Process. Conf." is visible only while an order is loaded and to user 0.
    static bool ProcessarVisivel(bool pedidoCarregado, std::int32_t usuario) { return pedidoCarregado && usuario == 0; }

private:
    template <class Chamada>
    auto Executar(const char* progresso, Chamada&& chamada);

    TAmbienteConferenciaWms ambiente_;
    bool FBloqueadoWms = false;
};

}  // namespace roderad
