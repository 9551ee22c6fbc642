// TSenhaVendedorJanelaPedido: the salesperson password of the order window.
#include "uSenhaVendedorJanelaPedido.h"

#include <QTimer>
#include <QWidget>

#include <cstdint>

#include "fmPedidoAuxiliares.h"
#include "fmPedidoControles.h"
#include "roderad/pedido/uEditorPedido.h"
#include "uAmbienteJanelaPedido.h"

namespace roderad {

using namespace tela_pedido;

TSenhaVendedorJanelaPedido::TSenhaVendedorJanelaPedido(QWidget& janela, TControlesPedido& controles,
                                                       TEditorPedido& editor, const TAmbienteJanelaPedido& ambiente,
                                                       std::function<void()> mostrar)
    : janela_(janela), c_(controles), editor_(editor), ambiente_(ambiente), mostrar_(std::move(mostrar)) {
    // The monitor is the shared clock of this class: Solicitar and RegistrarEntrada restart its
    // count, and VerificarOcioso reads it.
    monitor_ = new TMonitorEntrada(ambiente_.relogioMs, &janela_);
}

void TSenhaVendedorJanelaPedido::CriarTimer() {
    c_.tmrProtecaoSenhaVendedor = new QTimer(&janela_);
    c_.tmrProtecaoSenhaVendedor->setObjectName("tmrProtecaoSenhaVendedor");
    c_.tmrProtecaoSenhaVendedor->setInterval(1000);
    QObject::connect(c_.tmrProtecaoSenhaVendedor, &QTimer::timeout, &janela_, [this] { VerificarOcioso(); });
}

bool TSenhaVendedorJanelaPedido::Exigida() const { return editor_.Estado().FSenhaVendedorExigida; }

void TSenhaVendedorJanelaPedido::Exigir() {
    tempoLiberacao_ = 0;
    editor_.Estado().FSenhaVendedorExigida = true;
}

void TSenhaVendedorJanelaPedido::RegistrarEntrada() { monitor_->Registrar(); }

bool TSenhaVendedorJanelaPedido::Solicitar() {
    if (!editor_.Estado().FSenhaVendedorExigida) return true;
    // Stopped while the prompt is open, so the idle check does not run behind it; it starts again
    // further down, when a release time is granted.
    c_.tmrProtecaoSenhaVendedor->stop();
    int tempo = 0;
    // With no senhaVendedor callback the request counts as refused, and the order still requires
    // the password.
    const bool ok =
        ambiente_.senhaVendedor && ambiente_.senhaVendedor(editor_.Documento().Cabecalho().VENDEDOR_ID, tempo);
    if (ok) {
        tempoLiberacao_ = tempo;
        // A release time of zero grants just this request: the flag stays set, so the next
        // Solicitar asks again.
        if (tempo > 0) {
            editor_.Estado().FSenhaVendedorExigida = false;
            monitor_->Registrar();
            c_.tmrProtecaoSenhaVendedor->start();
        }
    }
    mostrar_();
    return ok;
}

void TSenhaVendedorJanelaPedido::VerificarOcioso() {
    const std::int64_t ociosoSeg = (monitor_->Agora() - monitor_->ultima) / 1000;
    // Both sides are whole seconds cut from milliseconds: a release time of 90500 counts as 90, so
    // 89999 ms idle (89) keeps the release and 90000 ms ends it.
    if (ociosoSeg >= tempoLiberacao_ / 1000) {
        editor_.Estado().FSenhaVendedorExigida = true;
        c_.tmrProtecaoSenhaVendedor->stop();
    }
    mostrar_();
}

}  // namespace roderad
