// TfrmPedido, part: showing the editor (header, entry bar, limits, items,
// totals) and the tool-bar pictures.
#include "brevanto/dmConnection.h"
#include "db/ClientDataSet.h"
#include "db/Firebird.h"
#include "db/Run.h"

#include "fmPedido.h"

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
#include "frItensPedido.h"
#include "frTotaisPedido.h"

namespace roderad {

using namespace tela_pedido;

// ---- showing the editor ------------------------------------------------------------------------------

void TfrmPedido::Mostrar() {
    PreencherCabecalho();
    MostrarEntrada();
    MostrarItens();
    MostrarTotais();
    MostrarLimites();
    pnlSenha->setText(!editor_->Parametros().usarSenhaParaVendedor ? QString()
                      : SenhaVendedorExigida()                     ? QString::fromUtf8("🔒")
                                                                   : QString::fromUtf8("🔓"));
    const bool alterar = PodeAlterar() && !editor_->Documento().SomenteLeitura();
    btnLancar->setEnabled(btnLancar->isEnabled() && alterar);
    actCancelar->setEnabled(editor_->Documento().CabecalhoEmEdicao() || editor_->Estado().FNovoDocumento);
    actAprovar->setEnabled(!editor_->Estado().FNovoDocumento && editor_->Documento().Cabecalho().STATUS == "P");
    MostrarParcelas();
    AtualizarAcoes();
    SincronizarRotulos();
}

void TfrmPedido::MostrarCabecalho() {
    PreencherCabecalho();
    AtualizarAcoes();
}

void TfrmPedido::PreencherCabecalho() {
    mostrando_ = true;
    const auto& c = editor_->Documento().Cabecalho();
    dbeCliente->setText(c.CLIENTE_ID ? QString::number(*c.CLIENTE_ID) : QString());
    dbeNomeCliente->setText(Q(c.NOMECLIENTE));
    // The pre-sale and the quote let the name be typed while no customer is chosen.
    const bool nomeLivre = formulario_->Tipo() == "P" || formulario_->Tipo() == "O";
    dbeNomeCliente->setReadOnly(!nomeLivre || c.CLIENTE_ID.has_value());
    dbeVendedor->setText(c.VENDEDOR_ID ? Q(rtl::Format("%.5d", *c.VENDEDOR_ID)) : QString());
    // The list shows the salesperson by nickname (none for a code outside it).
    dlcbVendedor->setCurrentIndex(c.VENDEDOR_ID ? dlcbVendedor->findData(QString::number(*c.VENDEDOR_ID)) : -1);
    MostrarClientePedido();
    if (const int k = cboIndPres->findData(Q(c.IND_PRES)); k >= 0) cboIndPres->setCurrentIndex(k);
    // The document's number, once the first save gave it one.
    if (tituloBase_.empty()) tituloBase_ = windowTitle().toStdString();
    if (c.NUMERO > 0 && editor_->Estado().FNovoDocumento)
        setWindowTitle(Q(tituloBase_ + rtl::Format(" - Nº %.6d", c.NUMERO)));
    chkDomicilio->setChecked(c.DOMICILIO == "T");
    dbeValidade->setText(QString::number(c.VALIDADE));
    const int i = std::string("NRCX").find(c.FLAG_IMPRESSAO.empty() ? 'N' : c.FLAG_IMPRESSAO[0]);
    rgTipoImpressao->setCurrentIndex(i < 0 || i > 3 ? 0 : i);
    if (memObservacao && memObservacao->toPlainText().toStdString() != c.OBSERVACAO)
        memObservacao->setPlainText(Q(c.OBSERVACAO));
    if (memCondicoes && memCondicoes->toPlainText().toStdString() != c.CONDICOES_COMERCIALIZACAO)
        memCondicoes->setPlainText(Q(c.CONDICOES_COMERCIALIZACAO));
    mostrando_ = false;
    MostrarEntrega();
}

void TfrmPedido::LerEntrada() {
    TEntradaItem& e = editor_->Entrada().Campos();
    e.codigo = Texto(edtCodigoProduto);
    e.descrServ = Texto(edtDescrServ);
    e.qtde = Numero(edtQtde);
    e.valorUnit = Numero(edtValorUnit);
    e.desconto = Numero(edtDesconto);
}

void TfrmPedido::MostrarEntrada() {
    const TEntradaItem& e = editor_->Entrada().Campos();
    const int casasPreco = formulario_->Aparencia(ambiente_.config).casasPrecoUnitario;
    edtCodigoProduto->setText(Q(e.codigo));
    edtDescricao->setText(Q(e.descricao));
    edtDescrServ->setText(Q(e.descrServ));
    DefinirVisivel(edtDescrServ, e.descrServVisivel);
    edtQtde->setText(Valor(e.qtde, e.qtdeCasas));
    edtUnidade->setText(Q(e.unidade));
    edtValorUnit->setText(Valor(e.valorUnit, casasPreco));
    edtDesconto->setText(Valor(e.desconto, 3));
    edtDesconto->setEnabled(e.descontoHabilitado);
    edtPercIPI->setText(Valor(e.percIPI, 3));
    edtEstoqueTotal->setText(Valor(e.estoqueTotal, 3));
    edtEstoqueTotalReserv->setText(Valor(e.estoqueTotalReserv, 3));
    edtEstoqueDispVendas->setText(Valor(e.estoqueDispVendas, 3));
    edtEstoqueDispVendasReserv->setText(Valor(e.estoqueDispVendasReserv, 3));
    btnLancar->setEnabled(e.lancarHabilitado || e.produto.has_value());
    if (!e.miniaturas) fmeThumbnails->Limpar();
    pnlObservacao->setText(Q(e.painel[1]));
    pnlTabelaPreco->setText(Q(e.painel[2]));
    fmeItens_->MostrarRodape();  // the product's last price update
    // A number box being entered keeps its value selected.
    for (QLineEdit* n : {edtQtde, edtValorUnit, edtDesconto, edtPrazoEntrega}) ui::SelectAgainIfEntered(n);
}

void TfrmPedido::MostrarLimites() {
    const TLimitesCliente& l = cliente_->limites;
    lblLimiteTotal->setText(Q(l.limiteTotal));
    lblLimiteParcial->setText(Q(l.limiteParcial));
    lblQtdPedPendentes->setText(Q(l.qtdPedPendentes));
    lblVrPedPendentes->setText(Q(l.vrPedPendentes));
    lblLimiteDisponivel->setText(Q(l.limiteDisponivel));
    // A balance at or below zero is shown in red, otherwise in the window-text colour.
    auto cor = [](QLabel* rotulo, bool negativo) {
        QPalette p = rotulo->palette();
        p.setColor(QPalette::WindowText,
                   negativo ? QColor(Qt::red) : rotulo->parentWidget()->palette().color(QPalette::WindowText));
        rotulo->setPalette(p);
    };
    cor(lblLimiteParcial, l.parcialNegativo);
    cor(lblLimiteDisponivel, l.disponivelNegativo);
}

void TfrmPedido::MostrarItens() { fmeItens_->Mostrar(); }

void TfrmPedido::MostrarTotais() {
    const TPainelTotais& t = editor_->Totais().Painel();
    fmeTotais_->Mostrar(t);
    fmeTotais_->MostrarValorEntrada(editor_->Documento().Cabecalho().NVALOR_ENT);
    lblQtdeItens->setText(QString("Itens: %1").arg(t.qtdeItens));
    fmeItens_->MostrarRodape();
    lblRodapeTotal->setText(Valor(t.valorLiquido));
}

void TfrmPedido::Focar(const char* campo) {
    const std::string c = campo;
    QWidget* w = c == "qtde"        ? edtQtde
                 : c == "valorUnit" ? edtValorUnit
                 : c == "desconto"  ? edtDesconto
                 : c == "unidade"   ? edtUnidade
                                    : edtCodigoProduto;
    if (w->isEnabled() && w->isVisible()) w->setFocus();
}

// ---- tool-bar pictures -------------------------------------------------------------------------------

void TfrmPedido::IconesDaBarra() {
    const std::vector<QIcon>& icones = IconesPedido();
    if (icones.empty()) {
        // Before the shared lists exist the buttons show their texts.
        ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return;
    }
    const std::pair<QAction*, int> figuras[] = {
        {actNew, ui::TImageLists::ipdNovo},
        {actAbrir, ui::TImageLists::ipdAbrir},
        {actSalvar, ui::TImageLists::ipdSalvar},
        {actImprimir, ui::TImageLists::ipdImprimir},
        {actFinaliza, ui::TImageLists::ipdFinaliza},
        {actEtiqueta, ui::TImageLists::ipdEtiqueta},
        {actCancelarItem, ui::TImageLists::ipdCancelarItem},
        {actSepMerc, ui::TImageLists::ipdSeparacao},
        {actProcessConf, ui::TImageLists::ipdProcessarConferencia},
        {actSitCliente, ui::TImageLists::ipdSitCliente},
        {actEmail, ui::TImageLists::ipdEmail},
        {actAprovar, ui::TImageLists::ipdAprovar},
        {actEstoqueLojas, ui::TImageLists::ipdEstoqueLojas},
        {actFotos, ui::TImageLists::ipdFotos},
        {actInfoPedido, ui::TImageLists::ipdInformacoes},
        {actMesclar, ui::TImageLists::ipdMesclar},
        {actCalculadora, ui::TImageLists::ipdCalculadora},
        {actCancelar, ui::TImageLists::ipdCancelar},
        {actFecha, ui::TImageLists::ipdFechar},
    };
    for (const auto& [acao, figura] : figuras) {
        acao->setIcon(icones[static_cast<std::size_t>(figura)]);
        acao->setProperty("ImageIndex", figura);
        acao->setToolTip(acao->text());
    }
    // The window's own icon: the order picture, not the toolkit's.
    setWindowIcon(icones[static_cast<std::size_t>(ui::TImageLists::ipdNovo)]);
    ToolBar->setIconSize(QSize(16, 16));
    // Every button fits a 1366-pixel screen, "Fechar" included.
    ToolBar->layout()->setSpacing(0);
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

}  // namespace roderad
