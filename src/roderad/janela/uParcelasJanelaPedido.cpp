// TParcelasJanelaPedido: the order window's instalment panel.
#include "uParcelasJanelaPedido.h"

#include <QBoxLayout>
#include <QWidget>

#include <vector>

#include "frParcelasPedido.h"
#include "roderad/pedido/uEditorPedido.h"
#include "uAmbienteJanelaPedido.h"

namespace roderad {

TParcelasJanelaPedido::TParcelasJanelaPedido(QWidget& janela, TEditorPedido& editor,
                                             const TAmbienteJanelaPedido& ambiente, TServicos servicos)
    : janela_(janela), editor_(editor), ambiente_(ambiente), servicos_(std::move(servicos)) {}

// A second call does nothing, so the callbacks are set and the panel joins the layout once. The
// bank list is read only here, and is empty when the surroundings give no listarBancos.
void TParcelasJanelaPedido::CriarPainel() {
    if (painel_) return;
    painel_ = new TfmeParcelasPedido(
        editor_, ambiente_.listarBancos ? ambiente_.listarBancos() : std::vector<TItemLista>{}, &janela_);
    painel_->OnEscolherModo = [this](int modo) { SelecionarModo(modo); };
    painel_->OnAdicionar = [this] { AdicionarParcela(); };
    painel_->OnLimpar = [this] { LimparParcelas(); };
    painel_->OnGerar = [this] { GerarParcelas(); };
    painel_->OnAlterar = [this] { Mostrar(); };
    // layout_ starts null: DefinirLayout must have run before the panel is first shown.
    layout_->addWidget(painel_, 0, Qt::AlignTop);
    // Box limits are applied by looking boxes up by name, so this has to follow the panel's
    // creation.
    servicos_.limitarCaixas();
}

int TParcelasJanelaPedido::Modo() const { return painel_ ? painel_->Modo() : editor_.Parcelas().Painel().modo; }

void TParcelasJanelaPedido::SelecionarModo(int modo) {
    // The kept mode comes from the user's settings: anything else than the
    // three modes is the first.
    if (modo < 0 || modo > 2) modo = 0;
    editor_.Parcelas().AplicarTipoLancamentoCheques(modo);
    if (painel_) painel_->MostrarModo(modo);  // otherwise the panel takes the mode when it is made
}

// A hidden panel is not created just to be hidden; once made, it is kept and told whether to show.
void TParcelasJanelaPedido::Mostrar() {
    if (!painel_) {
        if (!servicos_.painelVisivel()) return;
        CriarPainel();
    }
    painel_->Mostrar(servicos_.painelVisivel());
}

// The panel is read first so that the editor works on what was just typed. On failure only the
// panel is redrawn, on success the whole window; the focus moves in both cases.
void TParcelasJanelaPedido::AdicionarParcela() {
    if (painel_) painel_->Ler();
    try {
        editor_.Parcelas().AdicionarParcela();
    } catch (...) {
        Mostrar();
        servicos_.focarCampoDoEditor();
        throw;
    }
    servicos_.mostrar();
    servicos_.focarCampoDoEditor();
}

// The panel is not read first, unlike in the other two commands.
void TParcelasJanelaPedido::LimparParcelas() {
    editor_.Parcelas().LimparParcelas();
    servicos_.mostrar();
}

void TParcelasJanelaPedido::GerarParcelas() {
    if (painel_) painel_->Ler();
    editor_.Parcelas().GerarParcelas();
    servicos_.mostrar();
}

}  // namespace roderad
