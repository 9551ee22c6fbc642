// TAcoesItensJanelaPedido: the order window's item and picking-list actions.
#include "uAcoesItensJanelaPedido.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QWidget>

#include "fmPedidoAuxiliares.h"
#include "fmPedidoControles.h"
#include "frItensPedido.h"
#include "roderad/pedido/uConferenciaWmsPedido.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uFormulariosPedido.h"
#include "rtl/Exceptions.h"
#include "uAmbienteJanelaPedido.h"
#include "ui/DialogService.h"

namespace roderad {

using namespace tela_pedido;

// The references are kept, not copied, so the window, its controls, the editor and the
// surroundings must outlive this object; only the services are owned here. No action exists yet:
// Criar must run before Atualizar, which dereferences the actions without testing them.
TAcoesItensJanelaPedido::TAcoesItensJanelaPedido(QWidget& janela, TControlesPedido& controles, TEditorPedido& editor,
                                                 const TAmbienteJanelaPedido& ambiente, TServicos servicos)
    : janela_(janela), c_(controles), editor_(editor), ambiente_(ambiente), servicos_(std::move(servicos)) {}

// The refresh runs once on either path. On failure the window first shows what the editor now
// holds, since an action may have changed part of the order before it threw, and the same
// exception then goes on to the caller.
void TAcoesItensJanelaPedido::MostrandoAoFim(const std::function<void()>& acao) {
    try {
        acao();
    } catch (...) {
        servicos_.mostrar();
        throw;
    }
    // Outside the try, so that an error raised by the refresh itself does not set off a second
    // refresh.
    servicos_.mostrar();
}

void TAcoesItensJanelaPedido::Criar() {
    auto acao = [this](QObject* dono, const char* nome, const char* texto, void (TAcoesItensJanelaPedido::*f)()) {
        QAction* a = NovaAcao(dono, nome, texto, &janela_);
        // A null method means the caller connects the action itself. The slot keeps this object's
        // address and the window is the connection's context, so this object must stay alive as
        // long as the window can trigger its actions.
        if (f)
            QObject::connect(a, &QAction::triggered, &janela_, [this, f] { ui::CallHandler([&] { (this->*f)(); }); });
        return a;
    };
    // "Salvar (F2)" saves what the order holds and has not saved (F2 is the window's key).
    c_.actSalvar = acao(c_.ToolBar, "actSalvar", "Salvar (F2)", &TAcoesItensJanelaPedido::Salvar);
    // actImprimir must already be on the tool bar for the save button to land in front of it; Qt
    // appends the action when it does not find that neighbour.
    c_.ToolBar->insertAction(c_.actImprimir, c_.actSalvar);

    // "Canc. Item": its click runs the first entry of its drop-down.
    auto* menuCancelar = new QMenu(&janela_);
    menuCancelar->setObjectName("mnuCancelarItem");
    c_.actCancelarItemMenu =
        acao(menuCancelar, "actCancelarItemMenu", "Cancelar Item", &TAcoesItensJanelaPedido::ExecutarCancelarItem);
    // Ctrl+I is the window's key (its key table); the entry only names it.
    c_.actCancelarItemMenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    c_.actCancelarItemMenu->setShortcutContext(Qt::WidgetShortcut);
    c_.actCancelarItemSemConferencia =
        acao(menuCancelar, "actCancelarItemSemConferencia", "Cancelar Item Sem Conferência",
             &TAcoesItensJanelaPedido::ExecutarCancelarItemSemConferencia);
    c_.actVerificarConferencias = acao(menuCancelar, "actVerificarConferencias", "Verificar Conferências de Entrada",
                                       &TAcoesItensJanelaPedido::ExecutarVerificarConferencias);
    menuCancelar->addActions({c_.actCancelarItemMenu, c_.actCancelarItemSemConferencia, c_.actVerificarConferencias});
    c_.actCancelarItem =
        acao(c_.ToolBar, "actCancelarItem", "Canc. Item", &TAcoesItensJanelaPedido::ExecutarCancelarItem);
    c_.actCancelarItem->setMenu(menuCancelar);
    c_.ToolBar->addAction(c_.actCancelarItem);

    // "Sep. Merc.": its click finalises an order in progress (after asking)
    // and prints the complete picking list, the first entry of its drop-down.
    auto* menuRomaneio = new QMenu(&janela_);
    menuRomaneio->setObjectName("mnuRomaneio");
    // No method is passed because ImprimirRomaneio takes an argument; the connection below
    // supplies true for the complete list, and the partial entry supplies false.
    c_.actRomaneioCompleto = acao(menuRomaneio, "actRomaneioCompleto", "Romaneio Completo (Todos os itens)", nullptr);
    QObject::connect(c_.actRomaneioCompleto, &QAction::triggered, &janela_,
                     [this] { ui::CallHandler([this] { ImprimirRomaneio(true); }); });
    c_.actRomaneioParcial =
        acao(menuRomaneio, "actRomaneioParcial", "Romaneio Parcial (Somente itens adicionados)", nullptr);
    QObject::connect(c_.actRomaneioParcial, &QAction::triggered, &janela_,
                     [this] { ui::CallHandler([this] { ImprimirRomaneio(false); }); });
    menuRomaneio->addActions({c_.actRomaneioCompleto, c_.actRomaneioParcial});
    c_.actSepMerc = acao(c_.ToolBar, "actSepMerc", "Sep. Merc.", &TAcoesItensJanelaPedido::ExecutarSepararMercadorias);
    c_.actSepMerc->setMenu(menuRomaneio);
    c_.ToolBar->addAction(c_.actSepMerc);

    c_.actProcessConf =
        acao(c_.ToolBar, "actProcessConf", "Process. Conf.", &TAcoesItensJanelaPedido::ExecutarProcessarConferencias);
    c_.ToolBar->addAction(c_.actProcessConf);
}

// actCancelarItemUpdate, actSalvarUpdate and the picking-list and WMS actions' state.
void TAcoesItensJanelaPedido::Atualizar() {
    const auto& doc = editor_.Documento();
    const bool carregado = doc.Cabecalho().ID.has_value();
    // Any one of the three reasons enables saving, but a read-only document overrides them all:
    // pending changes on a read-only order give true && false, so the button stays off.
    c_.actSalvar->setEnabled(
        (doc.CabecalhoEmEdicao() || editor_.Estado().FNovoDocumento || editor_.AlteracoesPendentes()) &&
        !doc.SomenteLeitura());
    // One value serves the button and both cancelling entries, so the button's click and its
    // drop-down cannot disagree.
    const bool cancelar = editor_.PodeAlterar() && !doc.SomenteLeitura();
    for (QAction* a : {c_.actCancelarItem, c_.actCancelarItemMenu, c_.actCancelarItemSemConferencia})
        a->setEnabled(cancelar);
    // The WMS parameter decides whether the entry is seen, the presence of items whether it can be
    // clicked.
    c_.actVerificarConferencias->setVisible(editor_.Parametros().usaConferenciaWms);
    c_.actVerificarConferencias->setEnabled(doc.TemItens());
    c_.actRomaneioCompleto->setEnabled(carregado);
    c_.actRomaneioParcial->setEnabled(carregado);
    c_.actProcessConf->setVisible(TConferenciaWmsPedido::ProcessarVisivel(carregado, editor_.Ambiente().usuarioCodigo));
}

void TAcoesItensJanelaPedido::Salvar() {
    const auto& doc = editor_.Documento();
    // Tested here again because the method is public and can be called without the button. Leaving
    // early also skips the refresh.
    if (doc.SomenteLeitura() || !editor_.PodeAlterar() || !editor_.AlteracoesPendentes()) return;
    MostrandoAoFim([&] { editor_.Salvar(); });
}

void TAcoesItensJanelaPedido::ExecutarCancelarItem() {
    // The cancelled item saves the order: an approved quote refuses it.
    editor_.Formulario().AntesGravarCabecalho(editor_.Documento().Cabecalho(), editor_.Estado().FFechando);
    // The check above stands outside MostrandoAoFim: when it throws, nothing is cancelled and no
    // refresh follows. The current item is read only once the check has passed.
    MostrandoAoFim([&] { editor_.Itens().CancelarItem(c_.fmeItens->ItemAtual()); });
}

void TAcoesItensJanelaPedido::ExecutarCancelarItemSemConferencia() {
    // Same order as in ExecutarCancelarItem: the form's check comes before the cancellation.
    editor_.Formulario().AntesGravarCabecalho(editor_.Documento().Cabecalho(), editor_.Estado().FFechando);
    MostrandoAoFim([&] { editor_.Itens().CancelarItemSemConferencia(c_.fmeItens->ItemAtual()); });
}

void TAcoesItensJanelaPedido::ExecutarVerificarConferencias() {
    if (!editor_.Documento().TemItens() || !ambiente_.criarConferenciaWms) return;
    // Held in a local so that the object lives until the whole check has ended. A factory that is
    // set must return an object, as the pointer is used directly.
    const std::shared_ptr<TConferenciaWmsPedido> conferencia = ambiente_.criarConferenciaWms();
    // The grid waits frozen under the hourglass while the items are walked.
    MostrandoAoFim(
        [&] { conferencia->VerificarConferenciasEntrada(editor_, [this] { return servicos_.congelarItens(); }); });
}

void TAcoesItensJanelaPedido::ExecutarSepararMercadorias() {
    if (!ambiente_.separarMercadorias) return;
    MostrandoAoFim([&] { ambiente_.separarMercadorias(editor_, editor_.Formulario()); });
}

void TAcoesItensJanelaPedido::ImprimirRomaneio(bool completo) {
    // When this function is set it does the whole job, and the printer below is not tried even if
    // it fails.
    if (ambiente_.imprimirRomaneioPedido) {
        ambiente_.imprimirRomaneioPedido(editor_, completo);
        return;
    }
    // Without the program's picking list: the printer of the surroundings, its errors shown.
    try {
        // The printer works from the stored id, so an order without one prints nothing.
        if (ambiente_.imprimirRomaneio && editor_.Documento().Cabecalho().ID)
            ambiente_.imprimirRomaneio(*editor_.Documento().Cabecalho().ID, completo);
    } catch (const rtl::EAbort&) {
    } catch (const std::exception& e) {
        // An EAbort was caught before this and ends the printing silently; other standard
        // exceptions are shown here and do not reach the caller.
        ui::ShowExceptionBox(e);
    }
}

void TAcoesItensJanelaPedido::ExecutarProcessarConferencias() {
    // A copy, not a reference, so sending and reading use the same id whatever happens to the
    // header in between.
    const auto id = editor_.Documento().Cabecalho().ID;
    if (!id || !ambiente_.criarConferenciaWms) return;
    const std::shared_ptr<TConferenciaWmsPedido> conferencia = ambiente_.criarConferenciaWms();
    // Sending comes first: if it throws, the ids are not read and the exception leaves this
    // method.
    conferencia->EnviarParaConferenciaWms(*id);
    // The ids the WMS gave the cancelled items, for "Verificar Conferências de Entrada".
    conferencia->LerConferenciasItens(editor_, *id);
}

}  // namespace roderad
