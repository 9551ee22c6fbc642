// TfrmPedido, part: the actions' state (the tool bar's actions on the whole
// order: uBarraJanelaPedido.h; the photos and the store
// stock: uFotosJanelaPedido.h; the item grid's menu: uMenuItensJanelaPedido.h).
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
#include "roderad/pedido/uBloqueioPedido.h"
#include "roderad/pedido/uCabecalhoPedido.h"
#include "roderad/pedido/uCarregarItensOrcamento.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uEntregaPedido.h"
#include "roderad/pedido/uFormaPgtoPedido.h"
#include "roderad/pedido/uItensEmLotePedido.h"
#include "roderad/pedido/uMesclagemJanelaPedido.h"
#include "roderad/pedido/uValoresPedido.h"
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

#include "fmDlgRoderadParticipantes.h"
#include "fmPedidoAuxiliares.h"
#include "frItensPedido.h"
#include "uAcoesItensJanelaPedido.h"
#include "uMenuItensJanelaPedido.h"
#include "ui/StatusWindow.h"

namespace roderad {

using namespace tela_pedido;

// ---- further buttons ---------------------------------------------------------------------------------

void TfrmPedido::AtualizarAcoes() {
    // Everything below is worked out afresh from the editor and no earlier state is kept, so this
    // has to run again after a change to the order, its items or the product in the entry bar;
    // until then the actions show the old state.
    const auto& doc = editor_->Documento();
    // Both conditions must hold: a read-only document turns this off even when PodeAlterar()
    // answers true. It is taken once, so the merge, the item menu and the discount action below go
    // by the same answer.
    const bool alterar = PodeAlterar() && !doc.SomenteLeitura();
    // Depends on the header having an ID, not on alterar, so a read-only order that has one keeps
    // this action.
    c_->actInfoPedido->setEnabled(doc.Cabecalho().ID.has_value());
    // The && asks MesclagemHabilitada only when the order can be altered.
    c_->actMesclar->setEnabled(alterar && MesclagemHabilitada(*editor_));
    // Viewing changes nothing in the order, so alterar is left out. Either source is enough: an
    // order with no items still enables the action once the entry bar holds a product, and an
    // order with items enables it while the entry bar is empty.
    c_->actFotos->setEnabled(doc.TemItens() || editor_->Entrada().Campos().produto.has_value());
    menuItens_->Atualizar(alterar);
    c_->actCriticaDescTotal->setEnabled(alterar);
    // Takes no argument, unlike the menu's update: alterar is not handed on to the item actions.
    acoesItens_->Atualizar();
}

}  // namespace roderad
