// TfrmPedido, part: the instalment panel.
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
#include "frTotaisPedido.h"

namespace roderad {

using namespace tela_pedido;

// ---- instalment panel --------------------------------------------------------------------------------

void TfrmPedido::CriarPainelParcelas(QWidget* pai) {
    if (pnlCheques) return;
    pnlCheques = new QGroupBox("Parcelas", pai);
    pnlCheques->setObjectName("pnlCheques");
    auto* g = new QGridLayout(pnlCheques);
    g->setContentsMargins(4, 4, 4, 4);
    radCalcular = new QRadioButton("Calc. &Juros", pnlCheques);
    radCalcular->setObjectName("radCalcular");
    radLancar = new QRadioButton("Lançar Che&ques", pnlCheques);
    radLancar->setObjectName("radLancar");
    radAuto = new QRadioButton("&Auto", pnlCheques);
    radAuto->setObjectName("radAuto");
    radCalcular->setChecked(true);
    auto* grupo = new QButtonGroup(pnlCheques);
    grupo->addButton(radCalcular, 0);
    grupo->addButton(radLancar, 1);
    grupo->addButton(radAuto, 2);
    connect(grupo, &QButtonGroup::idClicked, this,
            [this](int modo) { ui::CallHandler([this, modo] { SelecionarModoParcelas(modo); }); });
    auto* modos = new QHBoxLayout;
    modos->addWidget(radCalcular);
    modos->addWidget(radLancar);
    modos->addWidget(radAuto);
    modos->addStretch();
    // The bank of the instalments (ACODBANCO), by its description.
    dlcbBanco = new QComboBox(pnlCheques);
    dlcbBanco->setObjectName("dlcbBanco");
    // Room for a dozen letters: a long bank name does not widen the panel.
    dlcbBanco->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    dlcbBanco->setMinimumContentsLength(12);
    if (ambiente_.listarBancos)
        for (const TItemLista& b : ambiente_.listarBancos()) dlcbBanco->addItem(Q(b.texto), Q(b.chave));
    connect(dlcbBanco, &QComboBox::activated, this,
            [this](int indice) { ui::CallHandler([this, indice] { EscolherBanco(indice); }); });
    auto* lblBanco = new QLabel("Banco:", pnlCheques);
    lblBanco->setBuddy(dlcbBanco);
    modos->addWidget(lblBanco);
    modos->addWidget(dlcbBanco);
    g->addLayout(modos, 0, 0, 1, 6);

    auto campo = [this](const char* nome, int largura) {
        auto* e = new QLineEdit(pnlCheques);
        e->setObjectName(nome);
        e->setMaximumWidth(largura);
        return e;
    };
    lblDiasCheque = new QLabel("Dias:", pnlCheques);
    lblDiasCheque->setObjectName("lblDiasCheque");
    edtQtdeDiasCheque = campo("edtQtdeDiasCheque", 40);
    edtQtdeParcelas = new QSpinBox(pnlCheques);
    edtQtdeParcelas->setObjectName("edtQtdeParcelas");
    edtQtdeParcelas->setRange(0, 999);
    edtQtdeParcelas->setValue(1);
    lblDataCheque = new QLabel("Data Vencto:", pnlCheques);
    lblDataCheque->setObjectName("lblDataCheque");
    edtDataCheque = campo("edtDataCheque", 90);
    edtDiasAuto = campo("edtDiasAuto", 40);
    edtValorCheque = campo("edtValorCheque", 90);
    edtValorCheque->setAlignment(Qt::AlignRight);
    btnAdicionarChq = new QPushButton("+", pnlCheques);
    btnAdicionarChq->setObjectName("btnAdicionarChq");
    btnAdicionarChq->setMaximumWidth(30);
    connect(btnAdicionarChq, &QPushButton::clicked, this, [this] { ui::CallHandler([this] { AdicionarParcela(); }); });
    g->addWidget(lblDiasCheque, 1, 0);
    g->addWidget(edtQtdeDiasCheque, 1, 1);
    g->addWidget(edtQtdeParcelas, 1, 1);
    g->addWidget(lblDataCheque, 1, 2);
    g->addWidget(edtDataCheque, 1, 3);
    g->addWidget(edtDiasAuto, 1, 3);
    g->addWidget(edtValorCheque, 1, 4);
    g->addWidget(btnAdicionarChq, 1, 5);

    dbgCheques = new QTableView(pnlCheques);
    dbgCheques->setObjectName("dbgCheques");
    auto* modelo = new TModeloParcelas(*editor_, this);
    modelo->aoAlterar = [this] { MostrarParcelas(); };
    modeloParcelas_ = modelo;
    dbgCheques->setModel(modeloParcelas_);
    dbgCheques->verticalHeader()->hide();
    dbgCheques->verticalHeader()->setDefaultSectionSize(18);
    dbgCheques->horizontalHeader()->setStretchLastSection(true);
    dbgCheques->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
    g->addWidget(dbgCheques, 2, 0, 1, 6);

    btnLimparCheques = new QPushButton("&Limpar", pnlCheques);
    btnLimparCheques->setObjectName("btnLimparCheques");
    connect(btnLimparCheques, &QPushButton::clicked, this, [this] { ui::CallHandler([this] { LimparParcelas(); }); });
    btnGerarParcelas = new QPushButton("&Gera Parcelas", pnlCheques);
    btnGerarParcelas->setObjectName("btnGerarParcelas");
    connect(btnGerarParcelas, &QPushButton::clicked, this, [this] { ui::CallHandler([this] { GerarParcelas(); }); });
    edtParcelado = campo("edtParcelado", 90);
    edtParcelado->setReadOnly(true);
    edtParcelado->setAlignment(Qt::AlignRight);
    edtPrzMedio = campo("edtPrzMedio", 40);
    edtPrzMedio->setReadOnly(true);
    edtPrzMedio->setAlignment(Qt::AlignRight);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(btnLimparCheques);
    rodape->addWidget(btnGerarParcelas);
    rodape->addStretch();
    rodape->addWidget(new QLabel("Total Parc.:", pnlCheques));
    rodape->addWidget(edtParcelado);
    rodape->addWidget(new QLabel("Prz. Médio:", pnlCheques));
    rodape->addWidget(edtPrzMedio);
    g->addLayout(rodape, 3, 0, 1, 6);
    dbgCheques->setMinimumHeight(60);
    dbgCheques->setMaximumHeight(90);
    pnlCheques->setMinimumWidth(360);
    ui::SetOnExit(edtQtdeDiasCheque, [this] {
        LerParcelas();
        editor_->Parcelas().SairQtdeDiasCheque();
        MostrarParcelas();
    });
    ui::SetOnExit(edtDiasAuto, [this] {
        LerParcelas();
        editor_->Parcelas().SairQtdeDiasCheque();
        MostrarParcelas();
    });
    ui::SetOnEnter(edtDataCheque, [this] { btnAdicionarChq->setDefault(TipoLancamentoCheques() == 0); });
    ui::SetOnExit(edtDataCheque, [this] {
        btnAdicionarChq->setDefault(false);
        LerParcelas();
    });
    ui::SetOnEnter(edtValorCheque, [this] { btnAdicionarChq->setDefault(TipoLancamentoCheques() == 1); });
    ui::SetOnExit(edtValorCheque, [this] { LerParcelas(); });
    MostrarModoParcelas(editor_->Parcelas().Painel().modo);
    layoutBaixo_->insertWidget(1, pnlCheques);
    LimitarCaixas();
}

int TfrmPedido::TipoLancamentoCheques() const {
    if (!pnlCheques) return editor_->Parcelas().Painel().modo;
    if (radCalcular->isChecked()) return 0;
    if (radLancar->isChecked()) return 1;
    return 2;
}

void TfrmPedido::ExibirModoAutomatico(bool automatico) {
    lblDiasCheque->setText(automatico ? "Parcelas:" : "Dias:");
    lblDataCheque->setText(automatico ? "Dias:" : "Data Vencto:");
    DefinirVisivel(edtQtdeParcelas, automatico);
    DefinirVisivel(edtDiasAuto, automatico);
    DefinirVisivel(edtQtdeDiasCheque, !automatico);
    DefinirVisivel(edtDataCheque, !automatico);
}

void TfrmPedido::SelecionarModoParcelas(int modo) {
    // The kept mode comes from the user's settings: anything else than the
    // three modes is the first.
    if (modo < 0 || modo > 2) modo = 0;
    editor_->Parcelas().AplicarTipoLancamentoCheques(modo);
    if (pnlCheques) MostrarModoParcelas(modo);  // otherwise the panel takes the mode when it is made
}

void TfrmPedido::MostrarModoParcelas(int modo) {
    if (modo < 0 || modo > 2) modo = 0;
    QRadioButton* botoes[] = {radCalcular, radLancar, radAuto};
    botoes[modo]->setChecked(true);
    ExibirModoAutomatico(modo == 2);
    edtValorCheque->setEnabled(modo == 1);
    btnGerarParcelas->setEnabled(modo != 1);
}

void TfrmPedido::LerParcelas() {
    TPainelParcelas& p = editor_->Parcelas().Painel();
    p.modo = TipoLancamentoCheques();
    int n = 0;
    p.qtdeDiasCheque = rtl::TryStrToInt(Texto(edtQtdeDiasCheque), n) ? n : 0;
    rtl::TDateTime vencimento = 0;
    if (rtl::TryStrToDate(edtDataCheque->text().trimmed().toStdString(), vencimento))
        p.dataCheque = vencimento;
    else
        p.dataCheque.reset();
    p.valorCheque = Numero(edtValorCheque);
    p.qtdeParcelas = edtQtdeParcelas->value();
    p.diasAuto = rtl::TryStrToInt(Texto(edtDiasAuto), n) ? n : 0;
}

void TfrmPedido::MostrarParcelas() {
    if (!pnlCheques) {
        if (!formaPgto_->painelParcelas) return;
        CriarPainelParcelas(this);
    }
    const TPainelParcelas& p = editor_->Parcelas().Painel();
    DefinirVisivel(pnlCheques, formaPgto_->painelParcelas);
    edtQtdeDiasCheque->setText(Q(rtl::Format("%.2d", p.qtdeDiasCheque)));
    edtDataCheque->setText(p.dataCheque ? Q(rtl::FormatDateTime("dd/mm/yyyy", *p.dataCheque)) : QString());
    edtValorCheque->setText(Valor(p.valorCheque));
    edtQtdeParcelas->setValue(p.qtdeParcelas);
    edtDiasAuto->setText(Q(rtl::Format("%.2d", p.diasAuto)));
    edtParcelado->setText(Valor(editor_->Totais().Painel().parcelado));
    edtPrzMedio->setText(QString::number(static_cast<int>(editor_->Totais().Painel().prazoMedio)));
    dlcbBanco->setCurrentIndex(dlcbBanco->findData(Q(editor_->Documento().Cabecalho().ACODBANCO)));
    dlcbBanco->setEnabled(PodeAlterar() && !editor_->Documento().SomenteLeitura());
    static_cast<TModeloParcelas*>(modeloParcelas_)->Recarregar();
}

void TfrmPedido::EscolherBanco(int indice) {
    if (indice < 0 || !PodeAlterar() || editor_->Documento().SomenteLeitura()) return;
    auto& c = editor_->Documento().Cabecalho();
    const std::string banco = dlcbBanco->itemData(indice).toString().toStdString();
    if (banco == c.ACODBANCO) return;
    editor_->Documento().EditarCabecalho();
    c.ACODBANCO = banco;
}

void TfrmPedido::FocarCampoDoEditor() {
    QWidget* w = nullptr;
    switch (editor_->Foco()) {
        case TCampoPedido::DataCheque:
            w = edtDataCheque;
            break;
        case TCampoPedido::ValorCheque:
            w = edtValorCheque;
            break;
        case TCampoPedido::QtdeDiasCheque:
            w = edtQtdeDiasCheque;
            break;
        case TCampoPedido::QtdeParcelas:
            w = edtQtdeParcelas;
            break;
        case TCampoPedido::CodigoProduto:
            w = edtCodigoProduto;
            break;
        case TCampoPedido::DescrServ:
            w = edtDescrServ;
            break;
        case TCampoPedido::Qtde:
            w = edtQtde;
            break;
        case TCampoPedido::ValorUnit:
            w = edtValorUnit;
            break;
        case TCampoPedido::Desconto:
            w = edtDesconto;
            break;
        case TCampoPedido::DescontoSubtotal:
            editor_->Foco() = TCampoPedido::Nenhum;
            fmeTotais_->Focar(TfmeTotaisPedido::TCampo::DescontoSubtotal);
            return;
        case TCampoPedido::Acrescimo:
            editor_->Foco() = TCampoPedido::Nenhum;
            fmeTotais_->Focar(TfmeTotaisPedido::TCampo::Acrescimo);
            return;
        case TCampoPedido::Transportador:
            // The carrier code of the carrier page, when that page shows.
            w = findChild<QWidget*>("edtTransportador");
            break;
        case TCampoPedido::Banco:
            w = dlcbBanco;
            break;
        default:
            break;
    }
    editor_->Foco() = TCampoPedido::Nenhum;
    if (!w || !w->isVisible() || !w->isEnabled()) return;
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
}

void TfrmPedido::AdicionarParcela() {
    LerParcelas();
    try {
        editor_->Parcelas().AdicionarParcela();
    } catch (...) {
        MostrarParcelas();
        FocarCampoDoEditor();
        throw;
    }
    Mostrar();
    FocarCampoDoEditor();
}

void TfrmPedido::LimparParcelas() {
    editor_->Parcelas().LimparParcelas();
    Mostrar();
}

void TfrmPedido::GerarParcelas() {
    LerParcelas();
    editor_->Parcelas().GerarParcelas();
    Mostrar();
}

}  // namespace roderad
