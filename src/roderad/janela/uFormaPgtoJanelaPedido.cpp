// TFormaPgtoJanelaPedido: the order window's payment-method box.
#include "uFormaPgtoJanelaPedido.h"

#include <QComboBox>
#include <QScopedValueRollback>
#include <QWidget>

#include "fmPedidoAuxiliares.h"
#include "fmPedidoControles.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uFormaPgtoPedido.h"
#include "uAmbienteJanelaPedido.h"
#include "ui/DialogService.h"
#include "ui/FocusExit.h"

namespace roderad {

using namespace tela_pedido;

TFormaPgtoJanelaPedido::TFormaPgtoJanelaPedido(TControlesPedido& controles, TEditorPedido& editor,
                                               const TAmbienteJanelaPedido& ambiente, const bool& mostrando,
                                               TServicos servicos)
    : c_(controles), editor_(editor), ambiente_(ambiente), mostrando_(mostrando), servicos_(std::move(servicos)) {}

TFormaPgtoJanelaPedido::~TFormaPgtoJanelaPedido() = default;

void TFormaPgtoJanelaPedido::DefinirRegras(std::unique_ptr<TRegrasFormaPgto> regras) { regras_ = std::move(regras); }

void TFormaPgtoJanelaPedido::LigarCaixas(QWidget& janela) {
    ui::SetOnEnter(c_.cboFormasPgto, [this] { regras_->Entrar(); });
    ui::SetOnExit(c_.cboFormasPgto, [this] { Selecionar(); });
    // A method picked in the open list counts at once, as leaving the box does;
    // stepping through the closed box with the arrows or the wheel is one
    // change, confirmed (and authorised) once when the box is left.
    auto* passo = new TPassoCombo(c_.cboFormasPgto);
    QObject::connect(c_.cboFormasPgto, &QComboBox::activated, &janela, [this, passo](int) {
        if (!mostrando_ && !passo->passando) ui::CallHandler([this] { Selecionar(); });
    });
}

void TFormaPgtoJanelaPedido::PreencherLista(const std::vector<TItemFormaPgto>& itens) {
    const bool antes = c_.cboFormasPgto->blockSignals(true);
    c_.cboFormasPgto->clear();
    for (const auto& i : itens) c_.cboFormasPgto->addItem(Q(i.codigo + " - " + i.descricao));
    c_.cboFormasPgto->setCurrentIndex(regras_->indice);
    c_.cboFormasPgto->blockSignals(antes);
}

void TFormaPgtoJanelaPedido::Carregar() {
    std::vector<TItemFormaPgto> itens;
    const auto& c = editor_.Documento().Cabecalho();
    if (ambiente_.listarFormasPgto) itens = ambiente_.listarFormasPgto(c.STATUS, c.CLIENTE_ID);
    regras_->Carregar(itens);
    PreencherLista(itens);
    // Filling the list selects a method without the exit handler's checks.
    if (regras_->indice >= 0) {
        const std::string codigo = itens[regras_->indice].codigo;
        if (!editor_.Estado().FCarregando) editor_.Documento().Cabecalho().FORMAPGTO = codigo;
        editor_.DefinirFormaPgto(ambiente_.formaPgto ? ambiente_.formaPgto(codigo) : std::nullopt);
    }
    regras_->FIndiceFormaPgtoAnterior = regras_->indice;
    // The customer's own list takes the focus, on its default method.
    if (regras_->focarLista && c_.cboFormasPgto->isEnabled() && c_.cboFormasPgto->isVisible())
        c_.cboFormasPgto->setFocus();
}

void TFormaPgtoJanelaPedido::Aplicar(const std::vector<TItemFormaPgto>& itens, int indice, bool painelParcelas) {
    regras_->lista = itens;
    regras_->indice = indice >= 0 && indice < static_cast<int>(itens.size()) ? indice : -1;
    regras_->painelParcelas = painelParcelas;
    PreencherLista(itens);
    // The order keeps its own method; the editor learns its terms (the opening
    // has usually given them already: they are not read again).
    if (regras_->indice >= 0) {
        const std::string& codigo = itens[regras_->indice].codigo;
        const auto& atual = editor_.FormaPgto();
        if (!atual || atual->codigo != codigo)
            editor_.DefinirFormaPgto(ambiente_.formaPgto ? ambiente_.formaPgto(codigo) : std::nullopt);
    }
    regras_->FIndiceFormaPgtoAnterior = regras_->indice;
}

void TFormaPgtoJanelaPedido::MostrarDoPedido() {
    if (!regras_) return;
    const int k = IndiceInicialFormaPgto(regras_->lista, true, editor_.Documento().Cabecalho().FORMAPGTO);
    if (k < 0) return;
    regras_->indice = k;
    regras_->FIndiceFormaPgtoAnterior = k;
    regras_->FFormaPgtoAlterada = false;
    const bool antes = c_.cboFormasPgto->blockSignals(true);
    c_.cboFormasPgto->setCurrentIndex(k);
    c_.cboFormasPgto->blockSignals(antes);
}

void TFormaPgtoJanelaPedido::Selecionar() {
    if (mostrando_ || editor_.Documento().SomenteLeitura()) return;
    // Confirming may send the focus on (to the customer code): the list's exit
    // that causes is this same change, not a second one to authorise.
    if (confirmando_) return;
    const QScopedValueRollback<bool> confirmando(confirmando_, true);
    regras_->indice = c_.cboFormasPgto->currentIndex();
    if (regras_->indice >= 0 && regras_->indice < static_cast<int>(regras_->lista.size()))
        editor_.Documento().Cabecalho().FORMAPGTO = regras_->lista[regras_->indice].codigo;
    try {
        regras_->ConfirmarFormaPgto();
    } catch (...) {
        // A refused change leaves the order with the method it had.
        c_.cboFormasPgto->setCurrentIndex(regras_->indice);
        if (regras_->indice >= 0 && regras_->indice < static_cast<int>(regras_->lista.size()))
            editor_.Documento().Cabecalho().FORMAPGTO = regras_->lista[regras_->indice].codigo;
        throw;
    }
    // The method now chosen is the one a further leave compares with (a choice
    // made with the mouse is confirmed at once, and leaving the list later asks nothing again).
    regras_->FIndiceFormaPgtoAnterior = regras_->indice;
    // A customer with a default method keeps it for a user who is not a
    // supervisor, until the list is unlocked (Ctrl+F).
    if (!regras_->listaHabilitada) c_.cboFormasPgto->setEnabled(false);
    servicos_.selecionarEndereco();
    // Showing the order says what the change did to the amounts the clerk gave.
    servicos_.mostrar();
}

}  // namespace roderad
