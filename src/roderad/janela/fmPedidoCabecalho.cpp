// TfrmPedido, part: the payment methods of the header (its customer and
// salesperson: uCabecalhoJanelaPedido.h) and the quote conditions and approval.
#include "brevanto/dmConnection.h"
#include "db/ClientDataSet.h"
#include "db/Firebird.h"
#include "db/Run.h"

#include "fmPedido.h"
#include "fmPedidoControles.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "brevanto/uExceptionsApp.h"
#include "brevanto/uLocalConfig.h"
#include "brevanto/uProductImagesIntf.h"
#include "fmDlgAprovarOrcamento.h"
#include "fmDlgCadEnderecos.h"
#include "fmDlgInfoPedidoOS.h"
#include "fmDlgObterNumOrcamento.h"
#include "fmWizard_EscolheRoderad.h"
#include "forms/fmDlgExportarGrade.h"
#include "forms/fmDlgProductImageView.h"
#include "forms/frEstoqueLojas.h"
#include "forms/frProductThumbnailsView.h"
#include "forms/mxDCDBGridExport.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "roderad/uBloqueioPedido.h"
#include "roderad/uCabecalhoPedido.h"
#include "roderad/uCarregarItensOrcamento.h"
#include "roderad/uEditorPedido.h"
#include "roderad/uEntregaPedido.h"
#include "roderad/uFormaPgtoPedido.h"
#include "roderad/uItensEmLotePedido.h"
#include "roderad/uMesclagemJanelaPedido.h"
#include "roderad/uValoresPedido.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uCreditoPedido.h"
#include "uDialogosPedidoQt.h"
#include "ui/DBGridModel.h"
#include "ui/DialogService.h"
#include "ui/FocusExit.h"
#include "ui/KeyPreview.h"
#include "ui/SelectOnEntry.h"
#include "ui/dmImageLists.h"

#include "fmPedidoAuxiliares.h"
#include "frCondicoesPedido.h"

namespace roderad {

using namespace tela_pedido;

// ---- payment methods ---------------------------------------------------------------------------------

void TfrmPedido::CarregarFormasPgto() {
    std::vector<TItemFormaPgto> itens;
    const auto& c = editor_->Documento().Cabecalho();
    if (ambiente_.listarFormasPgto) itens = ambiente_.listarFormasPgto(c.STATUS, c.CLIENTE_ID);
    formaPgto_->Carregar(itens);
    const bool antes = c_->cboFormasPgto->blockSignals(true);
    c_->cboFormasPgto->clear();
    for (const auto& i : itens) c_->cboFormasPgto->addItem(Q(i.codigo + " - " + i.descricao));
    c_->cboFormasPgto->setCurrentIndex(formaPgto_->indice);
    c_->cboFormasPgto->blockSignals(antes);
    // Filling the list selects a method without the exit handler's checks.
    if (formaPgto_->indice >= 0) {
        const std::string codigo = itens[formaPgto_->indice].codigo;
        if (!editor_->Estado().FCarregando) editor_->Documento().Cabecalho().FORMAPGTO = codigo;
        editor_->DefinirFormaPgto(ambiente_.formaPgto ? ambiente_.formaPgto(codigo) : std::nullopt);
    }
    formaPgto_->FIndiceFormaPgtoAnterior = formaPgto_->indice;
    // The customer's own list takes the focus, on its default method.
    if (formaPgto_->focarLista && c_->cboFormasPgto->isEnabled() && c_->cboFormasPgto->isVisible())
        c_->cboFormasPgto->setFocus();
}

void TfrmPedido::MostrarFormasPgto(const std::vector<TItemFormaPgto>& itens, int indice, bool painelParcelas) {
    AplicarFormasPgto(itens, indice, painelParcelas);
    Mostrar();
}

void TfrmPedido::AplicarFormasPgto(const std::vector<TItemFormaPgto>& itens, int indice, bool painelParcelas) {
    formaPgto_->lista = itens;
    formaPgto_->indice = indice >= 0 && indice < static_cast<int>(itens.size()) ? indice : -1;
    formaPgto_->painelParcelas = painelParcelas;
    const bool antes = c_->cboFormasPgto->blockSignals(true);
    c_->cboFormasPgto->clear();
    for (const auto& i : itens) c_->cboFormasPgto->addItem(Q(i.codigo + " - " + i.descricao));
    c_->cboFormasPgto->setCurrentIndex(formaPgto_->indice);
    c_->cboFormasPgto->blockSignals(antes);
    // The order keeps its own method; the editor learns its terms (the opening
    // has usually given them already: they are not read again).
    if (formaPgto_->indice >= 0) {
        const std::string& codigo = itens[formaPgto_->indice].codigo;
        const auto& atual = editor_->FormaPgto();
        if (!atual || atual->codigo != codigo)
            editor_->DefinirFormaPgto(ambiente_.formaPgto ? ambiente_.formaPgto(codigo) : std::nullopt);
    }
    formaPgto_->FIndiceFormaPgtoAnterior = formaPgto_->indice;
}

bool TfrmPedido::PainelParcelasVisivel() const { return formaPgto_->painelParcelas; }

void TfrmPedido::SelecionarFormaPgto() {
    if (mostrando_ || editor_->Documento().SomenteLeitura()) return;
    // Confirming may send the focus on (to the customer code): the list's exit
    // that causes is this same change, not a second one to authorise.
    if (confirmandoFormaPgto_) return;
    const QScopedValueRollback<bool> confirmando(confirmandoFormaPgto_, true);
    formaPgto_->indice = c_->cboFormasPgto->currentIndex();
    if (formaPgto_->indice >= 0 && formaPgto_->indice < static_cast<int>(formaPgto_->lista.size()))
        editor_->Documento().Cabecalho().FORMAPGTO = formaPgto_->lista[formaPgto_->indice].codigo;
    try {
        formaPgto_->ConfirmarFormaPgto();
    } catch (...) {
        // A refused change leaves the order with the method it had.
        c_->cboFormasPgto->setCurrentIndex(formaPgto_->indice);
        if (formaPgto_->indice >= 0 && formaPgto_->indice < static_cast<int>(formaPgto_->lista.size()))
            editor_->Documento().Cabecalho().FORMAPGTO = formaPgto_->lista[formaPgto_->indice].codigo;
        throw;
    }
    // The method now chosen is the one a further leave compares with (a choice
    // made with the mouse is confirmed at once, and leaving the list later asks nothing again).
    formaPgto_->FIndiceFormaPgtoAnterior = formaPgto_->indice;
    // A customer with a default method keeps it for a user who is not a
    // supervisor, until the list is unlocked (Ctrl+F).
    if (!formaPgto_->listaHabilitada) c_->cboFormasPgto->setEnabled(false);
    SelecionarEnderecoFormaPgto();
    Mostrar();
}

// ---- quote conditions and approval -------------------------------------------------------------------

void TfrmPedido::MostrarCondicoes(bool visivel) {
    if (condicoes_) condicoes_->Abrir(visivel);
}

void TfrmPedido::ExecutarAprovar() {
    if (!c_->actAprovar->isEnabled()) return;
    const std::int32_t numero = editor_->Documento().Cabecalho().NUMERO;
    if (ambiente_.aprovarOrcamento)
        ambiente_.aprovarOrcamento(numero);
    else
        TfrmDlgAprovarOrcamento::Executar(numero);
}

}  // namespace roderad
