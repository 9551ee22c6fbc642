// TfrmPedido, part: the item and picking-list actions of the tool bar: "Canc.
// Item" with its drop-down (the ordinary cancellation, the one without the
// goods-in checking, the check of the entry checkings at the WMS), "Sep.
// Merc." with its two picking lists, "Process. Conf." and "Salvar (F2)".
#include "fmPedido.h"
#include "fmPedidoControles.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QToolBar>

#include "roderad/uConferenciaWmsPedido.h"
#include "roderad/uEditorPedido.h"
#include "rtl/Exceptions.h"
#include "ui/DialogService.h"

#include "fmPedidoAuxiliares.h"
#include "frItensPedido.h"

namespace roderad {

namespace {

// Runs an action of the window and shows the editor again afterwards, also
// when the action fails (the failure goes on to the handler).
template <class Acao>
void MostrandoAoFim(TfrmPedido& janela, Acao&& acao) {
    try {
        acao();
    } catch (...) {
        janela.Mostrar();
        throw;
    }
    janela.Mostrar();
}

}  // namespace

void TfrmPedido::CriarAcoesItens() {
    auto acao = [this](QObject* dono, const char* nome, const char* texto, void (TfrmPedido::*f)()) {
        return NovaAcao(dono, nome, texto, this, f);
    };
    // "Salvar (F2)" has no action of its own; it shows whether the order holds an edit.
    c_->actSalvar = acao(c_->ToolBar, "actSalvar", "Salvar (F2)", nullptr);
    c_->ToolBar->insertAction(c_->actImprimir, c_->actSalvar);

    // "Canc. Item": its click runs the first entry of its drop-down.
    auto* menuCancelar = new QMenu(this);
    menuCancelar->setObjectName("mnuCancelarItem");
    c_->actCancelarItemMenu =
        acao(menuCancelar, "actCancelarItemMenu", "Cancelar Item", &TfrmPedido::ExecutarCancelarItem);
    // Ctrl+I is the window's key (its key table); the entry only names it.
    c_->actCancelarItemMenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    c_->actCancelarItemMenu->setShortcutContext(Qt::WidgetShortcut);
    c_->actCancelarItemSemConferencia =
        acao(menuCancelar, "actCancelarItemSemConferencia", "Cancelar Item Sem Conferência",
             &TfrmPedido::ExecutarCancelarItemSemConferencia);
    c_->actVerificarConferencias = acao(menuCancelar, "actVerificarConferencias", "Verificar Conferências de Entrada",
                                        &TfrmPedido::ExecutarVerificarConferencias);
    menuCancelar->addActions(
        {c_->actCancelarItemMenu, c_->actCancelarItemSemConferencia, c_->actVerificarConferencias});
    c_->actCancelarItem = acao(c_->ToolBar, "actCancelarItem", "Canc. Item", &TfrmPedido::ExecutarCancelarItem);
    c_->actCancelarItem->setMenu(menuCancelar);
    c_->ToolBar->addAction(c_->actCancelarItem);

    // "Sep. Merc.": its click finalises an order in progress (after asking)
    // and prints the complete picking list, the first entry of its drop-down.
    auto* menuRomaneio = new QMenu(this);
    menuRomaneio->setObjectName("mnuRomaneio");
    c_->actRomaneioCompleto = acao(menuRomaneio, "actRomaneioCompleto", "Romaneio Completo (Todos os itens)", nullptr);
    connect(c_->actRomaneioCompleto, &QAction::triggered, this,
            [this] { ui::CallHandler([this] { ImprimirRomaneio(true); }); });
    c_->actRomaneioParcial =
        acao(menuRomaneio, "actRomaneioParcial", "Romaneio Parcial (Somente itens adicionados)", nullptr);
    connect(c_->actRomaneioParcial, &QAction::triggered, this,
            [this] { ui::CallHandler([this] { ImprimirRomaneio(false); }); });
    menuRomaneio->addActions({c_->actRomaneioCompleto, c_->actRomaneioParcial});
    c_->actSepMerc = acao(c_->ToolBar, "actSepMerc", "Sep. Merc.", &TfrmPedido::ExecutarSepararMercadorias);
    c_->actSepMerc->setMenu(menuRomaneio);
    c_->ToolBar->addAction(c_->actSepMerc);

    c_->actProcessConf =
        acao(c_->ToolBar, "actProcessConf", "Process. Conf.", &TfrmPedido::ExecutarProcessarConferencias);
    c_->ToolBar->addAction(c_->actProcessConf);
}

// actCancelarItemUpdate, actSalvarUpdate and the picking-list and WMS actions' state.
void TfrmPedido::AtualizarAcoesItens() {
    const auto& doc = editor_->Documento();
    const bool carregado = doc.Cabecalho().ID.has_value();
    c_->actSalvar->setEnabled(doc.CabecalhoEmEdicao() || editor_->Estado().FNovoDocumento);
    const bool cancelar = PodeAlterar() && !doc.SomenteLeitura();
    for (QAction* a : {c_->actCancelarItem, c_->actCancelarItemMenu, c_->actCancelarItemSemConferencia})
        a->setEnabled(cancelar);
    c_->actVerificarConferencias->setVisible(editor_->Parametros().usaConferenciaWms);
    c_->actVerificarConferencias->setEnabled(doc.TemItens());
    c_->actRomaneioCompleto->setEnabled(carregado);
    c_->actRomaneioParcial->setEnabled(carregado);
    c_->actProcessConf->setVisible(
        TConferenciaWmsPedido::ProcessarVisivel(carregado, editor_->Ambiente().usuarioCodigo));
}

void TfrmPedido::ExecutarCancelarItem() {
    // The cancelled item saves the order: an approved quote refuses it.
    formulario_->AntesGravarCabecalho(editor_->Documento().Cabecalho(), editor_->Estado().FFechando);
    MostrandoAoFim(*this, [&] { editor_->Itens().CancelarItem(); });
}

void TfrmPedido::ExecutarCancelarItemSemConferencia() {
    formulario_->AntesGravarCabecalho(editor_->Documento().Cabecalho(), editor_->Estado().FFechando);
    MostrandoAoFim(*this, [&] { editor_->Itens().CancelarItemSemConferencia(); });
}

void TfrmPedido::ExecutarVerificarConferencias() {
    if (!editor_->Documento().TemItens() || !ambiente_.criarConferenciaWms) return;
    const std::shared_ptr<TConferenciaWmsPedido> conferencia = ambiente_.criarConferenciaWms();
    // The grid waits frozen under the hourglass while the items are walked.
    MostrandoAoFim(
        *this, [&] { conferencia->VerificarConferenciasEntrada(*editor_, [this] { return fmeItens_->Congelar(); }); });
}

void TfrmPedido::ExecutarSepararMercadorias() {
    if (!ambiente_.separarMercadorias) return;
    MostrandoAoFim(*this, [&] { ambiente_.separarMercadorias(*editor_, *formulario_); });
}

void TfrmPedido::ImprimirRomaneio(bool completo) {
    if (ambiente_.imprimirRomaneioPedido) {
        ambiente_.imprimirRomaneioPedido(*editor_, completo);
        return;
    }
    // Without the program's picking list: the printer of the surroundings, its errors shown.
    try {
        if (ambiente_.imprimirRomaneio && editor_->Documento().Cabecalho().ID)
            ambiente_.imprimirRomaneio(*editor_->Documento().Cabecalho().ID, completo);
    } catch (const rtl::EAbort&) {
    } catch (const std::exception& e) {
        ui::ShowExceptionBox(e);
    }
}

void TfrmPedido::ExecutarProcessarConferencias() {
    const auto id = editor_->Documento().Cabecalho().ID;
    if (!id || !ambiente_.criarConferenciaWms) return;
    const std::shared_ptr<TConferenciaWmsPedido> conferencia = ambiente_.criarConferenciaWms();
    conferencia->EnviarParaConferenciaWms(*id);
    // The ids the WMS gave the cancelled items, for "Verificar Conferências de Entrada".
    conferencia->LerConferenciasItens(*editor_, *id);
}

}  // namespace roderad
