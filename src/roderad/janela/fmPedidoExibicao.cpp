// TfrmPedido, part: showing the editor (header, entry bar, limits, items,
// totals) and the tool-bar pictures.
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
#include <QLayout>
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
#include "frCondicoesPedido.h"
#include "frGruposPedido.h"
#include "frItensPedido.h"
#include "frTotaisPedido.h"
#include "uCabecalhoJanelaPedido.h"
#include "uEntregaJanelaPedido.h"
#include "uParcelasJanelaPedido.h"
#include "uSenhaVendedorJanelaPedido.h"
#include "uTotaisJanelaPedido.h"

namespace roderad {

using namespace tela_pedido;

// ---- showing the editor ------------------------------------------------------------------------------

void TfrmPedido::Mostrar() {
    // Each step copies the editor's state onto the screen, and the buttons are settled after the
    // boxes because MostrarEntrada sets one of them itself. Whatever a caller changed in the
    // editor shows only once this has run.
    PreencherCabecalho();
    MostrarEntrada();
    MostrarItens();
    MostrarTotais();
    MostrarLimites();
    barraStatus_->MostrarSenha(editor_->Parametros().usarSenhaParaVendedor, senhaVendedor_->Exigida());
    // The same pair of tests that TeclaControle makes before a discount or price key, so the
    // button and the keys agree on when the order can change.
    const bool alterar = PodeAlterar() && !editor_->Documento().SomenteLeitura();
    // MostrarEntrada has just set this button from the entry alone, so this line must come after
    // it. It can only turn the button off: with a product entered on a read-only document, true &&
    // false leaves it grey.
    c_->btnLancar->setEnabled(c_->btnLancar->isEnabled() && alterar);
    // A new document can be cancelled even before its header is touched; one already stored needs
    // a header edit in progress.
    c_->actCancelar->setEnabled(editor_->Documento().CabecalhoEmEdicao() || editor_->Estado().FNovoDocumento);
    // A document still marked as new cannot be approved, whatever its STATUS.
    c_->actAprovar->setEnabled(!editor_->Estado().FNovoDocumento && editor_->Documento().Cabecalho().STATUS == "P");
    parcelas_->Mostrar();
    AtualizarAcoes();
    SincronizarRotulos();
}

void TfrmPedido::MostrarCabecalho() {
    // The header alone is refilled, without MostrarEntrada, MostrarItens or MostrarTotais. Mostrar
    // calls PreencherCabecalho directly instead, so that AtualizarAcoes runs once, at its end.
    PreencherCabecalho();
    AtualizarAcoes();
}

void TfrmPedido::PreencherCabecalho() {
    // Setting a box, a list or a check box by program emits Qt's change signals much as the user's
    // own edit does. The flag marks that stretch. It is a plain bool, not a counter, so a nested
    // fill would clear it too early.
    mostrando_ = true;
    const auto& c = editor_->Documento().Cabecalho();
    // An absent customer gives an empty box, not a zero.
    c_->dbeCliente->setText(c.CLIENTE_ID ? QString::number(*c.CLIENTE_ID) : QString());
    c_->dbeNomeCliente->setText(Q(c.NOMECLIENTE));
    // The pre-sale and the quote let the name be typed while no customer is chosen.
    const bool nomeLivre = formulario_->Tipo() == "P" || formulario_->Tipo() == "O";
    // In types "P" and "O" the name can be typed until CLIENTE_ID has a value, and is locked from
    // then on. In other types it stays read-only.
    c_->dbeNomeCliente->setReadOnly(!nomeLivre || c.CLIENTE_ID.has_value());
    // The box pads the code to five digits, 42 showing as 00042, while the list is searched by the
    // plain "42". Its item data must therefore be kept unpadded.
    c_->dbeVendedor->setText(c.VENDEDOR_ID ? Q(rtl::Format("%.5d", *c.VENDEDOR_ID)) : QString());
    // The list shows the salesperson by nickname (none for a code outside it).
    c_->dlcbVendedor->setCurrentIndex(c.VENDEDOR_ID ? c_->dlcbVendedor->findData(QString::number(*c.VENDEDOR_ID)) : -1);
    cabecalho_->MostrarClientePedido();
    // A value the list does not hold leaves the current choice as it is, unlike the salesperson's
    // list, which goes to -1.
    if (const int k = c_->cboIndPres->findData(Q(c.IND_PRES)); k >= 0) c_->cboIndPres->setCurrentIndex(k);
    // The document's number, once the first save gave it one.
    if (tituloBase_.empty()) tituloBase_ = windowTitle().toStdString();
    // The number is joined to the title saved before any number was added, so repeated refreshes
    // do not pile up. Number 123 gives " - Nº 000123".
    if (c.NUMERO > 0 && editor_->Estado().FNovoDocumento)
        setWindowTitle(Q(tituloBase_ + rtl::Format(" - Nº %.6d", c.NUMERO)));
    c_->chkDomicilio->setChecked(c.DOMICILIO == "T");
    c_->dbeValidade->setText(QString::number(c.VALIDADE));
    // The letter's position is the list's index, so the list's entries must keep the order N, R,
    // C, X. "C" gives 2 and an empty flag counts as N, giving 0.
    const int i = std::string("NRCX").find(c.FLAG_IMPRESSAO.empty() ? 'N' : c.FLAG_IMPRESSAO[0]);
    // A letter not found comes back from find as npos, which turns into -1 as an int and falls to
    // the first entry.
    c_->rgTipoImpressao->setCurrentIndex(i < 0 || i > 3 ? 0 : i);
    // The text is set only when it differs, because setPlainText moves the cursor to the start and
    // drops the undo history, even for equal text.
    if (c_->memObservacao && c_->memObservacao->toPlainText().toStdString() != c.OBSERVACAO)
        c_->memObservacao->setPlainText(Q(c.OBSERVACAO));
    if (condicoes_) condicoes_->Mostrar(c.CONDICOES_COMERCIALIZACAO);
    mostrando_ = false;
    // The delivery side is shown after the flag is cleared, so its own changes do not run under
    // mostrando_.
    entrega_->Mostrar();
}

void TfrmPedido::MostrarEntrada() {
    // The boxes set below take the editor's values and lose what was typed but not yet read. That
    // is why Ctrl+Alt+D calls LerEntrada before its action and refresh.
    const TEntradaItem& e = editor_->Entrada().Campos();
    const int casasPreco = formulario_->Aparencia(ambiente_.config).casasPrecoUnitario;
    c_->edtCodigoProduto->setText(Q(e.codigo));
    c_->edtDescricao->setText(Q(e.descricao));
    c_->edtDescrServ->setText(Q(e.descrServ));
    DefinirVisivel(c_->edtDescrServ, e.descrServVisivel);
    // The quantity's decimals come with the entry itself, the unit price's from the window's type
    // and settings, and discount and IPI use three.
    c_->edtQtde->setText(Valor(e.qtde, e.qtdeCasas));
    c_->edtUnidade->setText(Q(e.unidade));
    c_->edtValorUnit->setText(Valor(e.valorUnit, casasPreco));
    c_->edtDesconto->setText(Valor(e.desconto, 3));
    c_->edtDesconto->setEnabled(e.descontoHabilitado);
    c_->edtPercIPI->setText(Valor(e.percIPI, 3));
    estoque_->Mostrar(e);
    // Either condition is enough here; Mostrar then applies the read-only test.
    c_->btnLancar->setEnabled(e.lancarHabilitado || e.produto.has_value());
    // This only empties the photos when the entry has none to show; nothing is loaded here.
    if (!e.miniaturas) c_->fmeThumbnails->Limpar();
    barraStatus_->MostrarPaineis(e.painel[1], e.painel[2]);
    fmeItens_->MostrarRodape();  // the product's last price update
    // A number box being entered keeps its value selected.
    for (QLineEdit* n : {c_->edtQtde, c_->edtValorUnit, c_->edtDesconto, c_->edtPrazoEntrega})
        ui::SelectAgainIfEntered(n);
}

void TfrmPedido::MostrarLimites() { limites_->Mostrar(cabecalho_->Regras().limites); }

void TfrmPedido::MostrarItens() { fmeItens_->Mostrar(); }

void TfrmPedido::MostrarTotais() {
    const TPainelTotais& t = editor_->Totais().Painel();
    totais_->Painel().Mostrar(t);
    // The down payment is taken from the header, not from the totals panel's data, so it needs its
    // own call.
    totais_->Painel().MostrarValorEntrada(editor_->Documento().Cabecalho().NVALOR_ENT);
    c_->lblQtdeItens->setText(QString("Itens: %1").arg(t.qtdeItens));
    fmeItens_->MostrarRodape();
    c_->lblRodapeTotal->setText(Valor(t.valorLiquido));
}

void TfrmPedido::Focar(const char* campo) {
    // The copy into a std::string makes the comparisons below compare text, not pointers. The
    // argument must not be null, and a name not listed goes to the product code.
    const std::string c = campo;
    QWidget* w = c == "qtde"        ? c_->edtQtde
                 : c == "valorUnit" ? c_->edtValorUnit
                 : c == "desconto"  ? c_->edtDesconto
                 : c == "unidade"   ? c_->edtUnidade
                                    : c_->edtCodigoProduto;
    // A disabled or hidden box leaves the focus where it was, as with "desconto" while the entry
    // has the discount turned off.
    if (w->isEnabled() && w->isVisible()) w->setFocus();
}

// ---- tool-bar pictures -------------------------------------------------------------------------------

void TfrmPedido::IconesDaBarra() {
    const std::vector<QIcon>& icones = IconesPedido();
    if (icones.empty()) {
        // Before the shared lists exist the buttons show their texts.
        c_->ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // No icon, ImageIndex or tool tip is set on this path. A later call, with the list filled,
        // sets them and changes the button style.
        return;
    }
    // Every action listed must already exist, since the loop uses the pointers untested. A new
    // button needs a row here to get its picture.
    const std::pair<QAction*, int> figuras[] = {
        {c_->actNew, ui::TImageLists::ipdNovo},
        {c_->actAbrir, ui::TImageLists::ipdAbrir},
        {c_->actSalvar, ui::TImageLists::ipdSalvar},
        {c_->actImprimir, ui::TImageLists::ipdImprimir},
        {c_->actFinaliza, ui::TImageLists::ipdFinaliza},
        {c_->actEtiqueta, ui::TImageLists::ipdEtiqueta},
        {c_->actCancelarItem, ui::TImageLists::ipdCancelarItem},
        {c_->actSepMerc, ui::TImageLists::ipdSeparacao},
        {c_->actProcessConf, ui::TImageLists::ipdProcessarConferencia},
        {c_->actSitCliente, ui::TImageLists::ipdSitCliente},
        {c_->actEmail, ui::TImageLists::ipdEmail},
        {c_->actAprovar, ui::TImageLists::ipdAprovar},
        {c_->actEstoqueLojas, ui::TImageLists::ipdEstoqueLojas},
        {c_->actFotos, ui::TImageLists::ipdFotos},
        {c_->actInfoPedido, ui::TImageLists::ipdInformacoes},
        {c_->actMesclar, ui::TImageLists::ipdMesclar},
        {c_->actCalculadora, ui::TImageLists::ipdCalculadora},
        {c_->actCancelar, ui::TImageLists::ipdCancelar},
        {c_->actFecha, ui::TImageLists::ipdFechar},
    };
    for (const auto& [acao, figura] : figuras) {
        // The figure number indexes the shared list directly, so the list must follow the order of
        // the ipd constants.
        acao->setIcon(icones[static_cast<std::size_t>(figura)]);
        // A QIcon does not tell which picture it came from, so the number is kept on the action.
        acao->setProperty("ImageIndex", figura);
        // The tool tip is a copy of the text at this moment; a later setText does not change it.
        acao->setToolTip(acao->text());
    }
    // The window's own icon: the order picture, not the toolkit's.
    setWindowIcon(icones[static_cast<std::size_t>(ui::TImageLists::ipdNovo)]);
    c_->ToolBar->setIconSize(QSize(16, 16));
    // Every button fits a 1366-pixel screen, "Fechar" included.
    c_->ToolBar->layout()->setSpacing(0);
    // This also undoes the text-only style left by an earlier call made without pictures.
    c_->ToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

}  // namespace roderad
