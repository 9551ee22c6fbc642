// TfrmPedido, part: the focus on the box the editor names (the instalment
// panel itself: uParcelasJanelaPedido.h).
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

#include "fmPedidoAuxiliares.h"
#include "frParcelasPedido.h"
#include "frTotaisPedido.h"
#include "uParcelasJanelaPedido.h"
#include "uTotaisJanelaPedido.h"

namespace roderad {

using namespace tela_pedido;

// The mode is read from parcelas_ on each call, so a change there shows here without any further
// step.
int TfrmPedido::TipoLancamentoCheques() const { return parcelas_->Modo(); }

// Foco() hands out a reference to the editor's pending focus request, and this method uses that
// request up: each path sets it to Nenhum before it moves the focus. Focus events are delivered
// while the focus moves, so a handler that came back here would find no request left over.
void TfrmPedido::FocarCampoDoEditor() {
    // The instalment panel's boxes, else the entry bar's and the totals'.
    QWidget* w = parcelas_->Painel() ? parcelas_->Painel()->Caixa(editor_->Foco()) : nullptr;
    // A box supplied by the instalment panel turns the switch value into Nenhum, which falls to
    // default and leaves w as it is. Without one the field itself is matched: Qtde with a null w
    // ends with w at edtQtde.
    switch (w ? TCampoPedido::Nenhum : editor_->Foco()) {
        case TCampoPedido::CodigoProduto:
            w = c_->edtCodigoProduto;
            break;
        case TCampoPedido::DescrServ:
            w = c_->edtDescrServ;
            break;
        case TCampoPedido::Qtde:
            w = c_->edtQtde;
            break;
        case TCampoPedido::ValorUnit:
            w = c_->edtValorUnit;
            break;
        case TCampoPedido::Desconto:
            w = c_->edtDesconto;
            break;
        // The totals panel focuses its own boxes, so w stays null and the method returns before
        // the common steps below.
        case TCampoPedido::DescontoSubtotal:
            editor_->Foco() = TCampoPedido::Nenhum;
            totais_->Painel().Focar(TfmeTotaisPedido::TCampo::DescontoSubtotal);
            return;
        case TCampoPedido::Acrescimo:
            editor_->Foco() = TCampoPedido::Nenhum;
            totais_->Painel().Focar(TfmeTotaisPedido::TCampo::Acrescimo);
            return;
        // The box is looked up by object name at each call. When there is none, findChild gives
        // null and the check after the switch ends the method.
        case TCampoPedido::Transportador:
            // The carrier code of the carrier page, when that page shows.
            w = findChild<QWidget*>("edtTransportador");
            break;
        default:
            break;
    }
    // Cleared before the visibility check, so a request for a box that cannot take the focus is
    // dropped, not kept for the next call.
    editor_->Foco() = TCampoPedido::Nenhum;
    // isVisible and isEnabled also answer false when a parent is hidden or disabled, as on a tab
    // page that is not in front.
    if (!w || !w->isVisible() || !w->isEnabled()) return;
    w->setFocus();
    // Selecting the whole text lets the next key typed replace the old value. Widgets other than
    // line edits just get the focus.
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
}

}  // namespace roderad
