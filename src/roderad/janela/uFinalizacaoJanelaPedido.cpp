// TFinalizacaoJanelaPedido: the finalisation of the order in the order window.
#include "uFinalizacaoJanelaPedido.h"

#include <cstdint>
#include <string>
#include <utility>

#include "ov_api/uLogger.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uFinalizacaoPedido.h"
#include "rtl/Exceptions.h"
#include "uAmbienteJanelaPedido.h"

namespace roderad {

TFinalizacaoJanelaPedido::TFinalizacaoJanelaPedido(TEditorPedido& editor, const TAmbienteJanelaPedido& ambiente,
                                                   TServicos servicos)
    : editor_(editor), ambiente_(ambiente), servicos_(std::move(servicos)) {}

bool TFinalizacaoJanelaPedido::TemItensSemRomaneio() {
    const auto id = editor_.Documento().Cabecalho().ID;
    if (!id || !ambiente_.conexao) return editor_.Documento().TemItens();
    TAmbienteFinalizacao a;
    a.conexao = ambiente_.conexao;
    return TFinalizacaoPedido(editor_, std::move(a)).TemItensSemRomaneio();
}

std::shared_ptr<TFinalizacaoPedido> TFinalizacaoJanelaPedido::Criar() {
    return ambiente_.criarFinalizacao(editor_, [this](TEditorPedido&) { AposFinalizarDocumento(); });
}

void TFinalizacaoJanelaPedido::Finalizar(TFinalizacaoPedido& finalizacao) {
    servicos_.gravarEntrega();
    editor_.Formulario().AntesGravarCabecalho(editor_.Documento().Cabecalho(), editor_.Estado().FFechando);
    estado_.FFechando = editor_.Estado().FFechando;
    falhaAposFinalizar_ = false;
    try {
        // A finalisation that stopped on its own (a No, the warranty check)
        // leaves the window as it was, without the after-steps; one that left
        // the order as stored while closing lets the window close.
        if (!finalizacao.Finalizar() && !finalizacao.SemFinalizarAoFechar()) rtl::Abort();
    } catch (...) {
        // A refusal of a delivery box (address, change, intermediary) shows it.
        if (!std::exchange(falhaAposFinalizar_, false)) {
            servicos_.mostrar();
            servicos_.focarEntrega();
        }
        throw;
    }
    servicos_.mostrar();
}

// The document form's steps after the finalisation committed (its print and
// picking-list offers); the finalisation skips them when it finalised for the
// picking list.
void TFinalizacaoJanelaPedido::AposFinalizarDocumento() {
    TAcoesFinalizacao acoes;
    acoes.imprimir = [this] { servicos_.imprimir(); };
    acoes.imprimirRomaneio = [this](bool completo) { servicos_.imprimirRomaneio(completo); };
    acoes.enviarRendiva = [this](std::int64_t& transacao) {
        return ambiente_.enviarRendiva && editor_.Documento().Cabecalho().ID &&
               ambiente_.enviarRendiva(*editor_.Documento().Cabecalho().ID, transacao);
    };
    acoes.temItensSemRomaneio = [this] { return TemItensSemRomaneio(); };
    acoes.logDebug = [](const std::string& texto) {
        if (auto logger = core::GetLogger()) logger->Debug(texto);
    };
    editor_.Pedido().SetImprimindo(true);
    try {
        editor_.Formulario().AposFinalizar(editor_.Documento().Cabecalho(), TipoItensPedido(editor_.Documento()),
                                           ambiente_.config, estado_, acoes);
    } catch (...) {
        editor_.Pedido().SetImprimindo(false);
        falhaAposFinalizar_ = true;
        throw;
    }
    editor_.Pedido().SetImprimindo(false);
}

}  // namespace roderad
