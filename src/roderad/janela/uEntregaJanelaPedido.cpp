// TEntregaJanelaPedido: the order window's delivery, carrier and intermediary pages.
#include "uEntregaJanelaPedido.h"

#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QWidget>

#include <initializer_list>

#include "fmPedidoControles.h"
#include "frEntregaPedido.h"
#include "frIntermediadorPedido.h"
#include "frTransportadoraPedido.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uFormaPgtoPedido.h"
#include "uAmbienteJanelaPedido.h"

namespace roderad {

TEntregaJanelaPedido::TEntregaJanelaPedido(QWidget& janela, TControlesPedido& controles, TEditorPedido& editor,
                                           TAmbienteJanelaPedido& ambiente, std::function<void()> alterado)
    : janela_(janela), c_(controles), editor_(editor), ambiente_(ambiente), alterado_(std::move(alterado)) {}

// Has to run before the methods that reach the pages, since their pointers are null until here.
void TEntregaJanelaPedido::CriarPaginas() {
    TAmbienteEntregaPedido& a = ambiente_.entrega;
    // Fills only the gaps, so a value the window gave wins. It comes before the pages are built
    // because they are handed this environment.
    if (!a.conexao) a.conexao = ambiente_.conexao;
    if (a.empresa.empty()) a.empresa = editor_.Ambiente().empresa;
    if (!a.cadastrarEndereco) a.cadastrarEndereco = ambiente_.cadastrarEndereco;
    // Created without a parent: setWidget below gives each panel to its scroll area, which the tab
    // control then owns.
    entrega_ = new TfmeEntregaPedido(editor_, a, nullptr);
    transportadora_ = new TfmeTransportadoraPedido(editor_, a, nullptr);
    intermediador_ = new TfmeIntermediadorPedido(editor_, a, nullptr);
    // Each page scrolls in a window too narrow for its boxes.
    auto pagina = [this](QWidget* painel, const char* titulo) {
        auto* rolagem = new QScrollArea(c_.pgcEntrega);
        rolagem->setFrameShape(QFrame::NoFrame);
        rolagem->setWidgetResizable(true);
        rolagem->setWidget(painel);
        c_.pgcEntrega->addTab(rolagem, titulo);
    };
    pagina(entrega_, "Entrega (Ctrl+E)");
    pagina(transportadora_, "&Transportadora");
    pagina(intermediador_, "&Intermediador");
    // With janela_ as context the connections end with the window. The lambda holds this object,
    // which must live as long as the pages can signal.
    for (TPainelEntregaPedido* p :
         std::initializer_list<TPainelEntregaPedido*>{entrega_, transportadora_, intermediador_})
        QObject::connect(p, &TPainelEntregaPedido::Alterado, &janela_, [this] { alterado_(); });
}

void TEntregaJanelaPedido::AdicionarEndereco() { entrega_->AdicionarEndereco(); }

void TEntregaJanelaPedido::Mostrar() {
    entrega_->Mostrar();
    transportadora_->Mostrar();
    intermediador_->Mostrar();
}

void TEntregaJanelaPedido::GravarPendentes() {
    entrega_->GravarPendentes();
    transportadora_->GravarPendentes();
    intermediador_->GravarPendentes();
}

// A target of another area returns false and leaves Foco() as it was, so the caller can still try
// the other boxes.
bool TEntregaJanelaPedido::Focar() {
    const TCampoPedido campo = editor_.Foco();
    switch (campo) {
        case TCampoPedido::EnderecoEntrega:
            entrega_->FocarEndereco();
            break;
        case TCampoPedido::TrocoPara:
            entrega_->FocarTroco();
            break;
        case TCampoPedido::Transportador:
            transportadora_->FocarTransportador();
            break;
        case TCampoPedido::IndicadorIntermediador:
            intermediador_->FocarIndicador();
            break;
        case TCampoPedido::CodigoIntermediador:
            intermediador_->FocarCodigo();
            break;
        case TCampoPedido::FormaPgto:
            if (c_.cboFormasPgto->isVisible() && c_.cboFormasPgto->isEnabled()) c_.cboFormasPgto->setFocus();
            break;
        default:
            return false;
    }
    // The target is used up here; left set, a later call would pull the focus back to the same
    // box.
    editor_.Foco() = TCampoPedido::Nenhum;
    return true;
}

// Stops at the first page that takes the key, so the order matters only if two would accept the
// same box.
bool TEntregaJanelaPedido::TeclaF3(QWidget* foco) {
    return entrega_->TeclaF3(foco) || transportadora_->TeclaF3(foco) || intermediador_->TeclaF3(foco);
}

void TEntregaJanelaPedido::TeclaCtrlE() {
    // The tab holds the scroll area, not the panel, so comparing currentWidget() with
    // transportadora_ would never match; the ancestor test finds the panel inside it.
    if (c_.pgcEntrega->currentWidget() && c_.pgcEntrega->currentWidget()->isAncestorOf(transportadora_)) {
        transportadora_->FocarTransportador();
        return;
    }
    // The delivery page is shown by the delivery type's own step.
    entrega_->CicloEnderecos();
}

// The callbacks read entrega_ when called, not when linked, so linking may precede CriarPaginas
// but calling may not. They hold this object, which must outlive their use.
void TEntregaJanelaPedido::LigarFormaPgto(TAmbienteFormaPgto& a) {
    a.enderecosRegistrados = [this] { return entrega_->DescricoesEnderecos(); };
    a.definirTipoEntrega = [this](const std::string& tipo) { entrega_->DefinirTipoEntrega(tipo); };
}

void TEntregaJanelaPedido::SelecionarEnderecoFormaPgto(TRegrasFormaPgto& regras) {
    // Empty means no address is waiting to be selected.
    if (regras.enderecoSelecionado.empty()) return;
    entrega_->SelecionarEndereco(regras.enderecoSelecionado);
    // Cleared after use so one choice is applied once: a second call returns at the test above and
    // keeps an address picked since.
    regras.enderecoSelecionado.clear();
}

}  // namespace roderad
