// TfrmPedido, part: the payment-method list as a stored order was opened
// (the header itself: uCabecalhoJanelaPedido.h, uFormaPgtoJanelaPedido.h)
// and the quote conditions and approval.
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

#include "fmPedidoAuxiliares.h"
#include "frCondicoesPedido.h"
#include "uFormaPgtoJanelaPedido.h"

namespace roderad {

using namespace tela_pedido;

// Connects the order window to the objects that do the work for payment methods, quote conditions
// and approval. Whether the instalment panel shows is read from the current payment-method rules
// at each call, so the window keeps no copy that could go stale. Showing the conditions is handed
// to their own panel, and approving goes out through a callback in the window's environment, given
// only the order number.
bool TfrmPedido::PainelParcelasVisivel() const { return formaPgto_->Regras().painelParcelas; }

// ---- quote conditions and approval -------------------------------------------------------------------

void TfrmPedido::MostrarCondicoes(bool visivel) {
    // Without a conditions panel the request is dropped. The flag goes on unchanged, so hiding
    // passes through Abrir too, with false.
    if (condicoes_) condicoes_->Abrir(visivel);
}

// Saves nothing and leaves the window open by itself; what approving does is up to the callback.
void TfrmPedido::ExecutarAprovar() {
    // A disabled QAction does not trigger, but a direct call to this method would still get here,
    // so the action's state is tested again.
    if (!c_->actAprovar->isEnabled()) return;
    // This is NUMERO, not the ID that the lock calls take; the two must not be swapped. It is
    // copied before the callback runs.
    const std::int32_t numero = editor_->Documento().Cabecalho().NUMERO;
    // With no callback set, the command ends silently. An exception from the callback passes on to
    // the caller.
    if (ambiente_.aprovarOrcamento) ambiente_.aprovarOrcamento(numero);
}

}  // namespace roderad
