// TfrmPedido: the order window.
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

namespace roderad {

// ---- application-wide input monitor ------------------------------------------------------------------

namespace {

class TMonitorEntrada final : public QObject {
public:
    std::function<std::int64_t()> relogio;
    std::int64_t ultima = 0;

    std::int64_t Agora() const {
        if (relogio) return relogio();
        static QElapsedTimer t = [] {
            QElapsedTimer e;
            e.start();
            return e;
        }();
        return t.elapsed();
    }

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        switch (evento->type()) {
            case QEvent::KeyPress:
            case QEvent::MouseButtonPress:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::TouchBegin:
                ultima = Agora();
                break;
            default:
                break;
        }
        return QObject::eventFilter(alvo, evento);
    }
};

// The monitor belongs to the application object; a new one is made for the
// next application of the process (the previous one took its monitor along).
TMonitorEntrada* Monitor() {
    static QPointer<TMonitorEntrada> m;
    if (!m) {
        auto* r = new TMonitorEntrada;  // owned by the application (child of qApp)
        r->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(r);
        r->ultima = r->Agora();
        m = r;
    }
    return m;
}

std::string Texto(const QLineEdit* e) { return e->text().toStdString(); }
// Shows or hides a control only when that changes it: showing a control that
// shows already would polish it and lay its children out again for nothing.
void DefinirVisivel(QWidget* w, bool visivel) {
    if (w->isHidden() == visivel) w->setVisible(visivel);
}
QString Q(const std::string& s) { return QString::fromStdString(s); }
// A box that takes a number as the edit styles write it: digits with "."
// between thousands and at most `casas` decimals after ","; a whole-number box
// takes digits only. Anything else is refused as it is typed.
void SoNumeros(QLineEdit* e, int casas, bool negativo = false) {
    const QString sinal = negativo ? "-?" : "";
    const QString padrao =
        casas > 0 ? QString("^%1[0-9.]*(,[0-9]{0,%2})?$").arg(sinal).arg(casas) : QString("^%1[0-9]*$").arg(sinal);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(padrao), e));
}
// The number a box shows ("." between thousands, "," before the decimals).
double Numero(const QLineEdit* e) {
    return rtl::StrToFloatDef(e->text().trimmed().remove(QChar('.')).toStdString(), 0);
}
QString Valor(double v, int casas = 2) {
    std::string figura = "#,##0.";
    figura.append(static_cast<std::size_t>(casas), '0');
    return Q(rtl::FormatFloat(casas > 0 ? figura : std::string("#,##0"), v));
}
QString Cor(int bbggrr) {
    return QString("#%1%2%3")
        .arg(bbggrr & 0xFF, 2, 16, QChar('0'))
        .arg((bbggrr >> 8) & 0xFF, 2, 16, QChar('0'))
        .arg((bbggrr >> 16) & 0xFF, 2, 16, QChar('0'));
}

// The item grid's rows: the editor's items as the grid orders them, read when painted.
class TModeloItens final : public QAbstractTableModel {
public:
    TModeloItens(TEditorPedido& editor, int casasPreco, QObject* dono)
        : QAbstractTableModel(dono), editor_(editor), casasPreco_(casasPreco) {}

    void Recarregar() {
        beginResetModel();
        linhas_.clear();
        for (const TItemPedidoLinha* i : editor_.ItensOrdenados()) linhas_.push_back(i->ITEM_ID);
        endResetModel();
    }
    int rowCount(const QModelIndex& pai = {}) const override {
        return pai.isValid() ? 0 : static_cast<int>(linhas_.size());
    }
    // The item number shown in a row (0: no such row).
    std::int32_t ItemDaLinha(int linha) const {
        return linha >= 0 && linha < static_cast<int>(linhas_.size()) ? linhas_[static_cast<std::size_t>(linha)] : 0;
    }
    int columnCount(const QModelIndex& pai = {}) const override { return pai.isValid() ? 0 : 8; }
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override {
        static const char* const titulos[] = {"Item", "Código", "Descrição", "Qtde", "UN", "Vr Unit", "Desc%", "Total"};
        if (o == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < 8)
            return QString::fromUtf8(titulos[secao]);
        return {};
    }
    QVariant data(const QModelIndex& indice, int papel) const override {
        if (!indice.isValid() || indice.row() >= static_cast<int>(linhas_.size())) return {};
        // Rows are found by item number, so a change not yet shown never reads a stale row.
        const auto* linha = editor_.Documento().LocalizarItem(linhas_[static_cast<std::size_t>(indice.row())]);
        if (!linha) return {};
        const TItemPedidoLinha& i = linha->atual;
        const int c = indice.column();
        if (papel == Qt::TextAlignmentRole)
            return c >= 3 && c != 4 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
        if (papel == Qt::BackgroundRole) {
            const int cor = TEditorPedido::CorDaLinha(i);
            return cor >= 0 ? QVariant(QColor(Cor(cor))) : QVariant();
        }
        if (papel != Qt::DisplayRole) return {};
        switch (c) {
            case 0:
                return QString::number(i.ITEM_ID);
            case 1:
                return Q(i.PRODUTO_ID);
            case 2:
                return Q(i.DESCR_SERVICO.empty() ? i.ADESCRICAO : i.DESCR_SERVICO);
            case 3:
                return Valor(i.QTDE, 3);
            case 4:
                return Q(i.AUNIDADE);
            case 5:
                return Valor(i.VALORUNIT, casasPreco_);
            case 6:
                return Valor(i.DESCONTO, 3);
            case 7:
                return Valor(editor_.GetValorLiquidoItem(i));
            default:
                return {};
        }
    }

private:
    TEditorPedido& editor_;
    int casasPreco_;
    std::vector<std::int32_t> linhas_;
};

// The instalment grid: due date, value and days of each row not deleted, in
// stored order. The value is edited in place.
class TModeloParcelas final : public QAbstractTableModel {
public:
    TModeloParcelas(TEditorPedido& editor, QObject* dono) : QAbstractTableModel(dono), editor_(editor) {}

    void Recarregar() {
        beginResetModel();
        linhas_.clear();
        const auto& todas = editor_.Documento().LinhasParcelas();
        for (std::size_t k = 0; k < todas.size(); ++k)
            if (!todas[k].Excluida()) linhas_.push_back(k);
        endResetModel();
    }
    int rowCount(const QModelIndex& pai = {}) const override {
        return pai.isValid() ? 0 : static_cast<int>(linhas_.size());
    }
    int columnCount(const QModelIndex& pai = {}) const override { return pai.isValid() ? 0 : 3; }
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override {
        static const char* const titulos[] = {"Data", "Valor", "Dias"};
        if (o == Qt::Horizontal && papel == Qt::DisplayRole && secao >= 0 && secao < 3)
            return QString::fromUtf8(titulos[secao]);
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& indice) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(indice);
        if (indice.column() == 1 && !editor_.Documento().SomenteLeitura()) f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant data(const QModelIndex& indice, int papel) const override {
        const auto* linha = Linha(indice.row());
        if (!linha) return {};
        const TParcelaPedido& p = linha->atual;
        if (papel == Qt::TextAlignmentRole)
            return indice.column() == 0 ? QVariant() : QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (papel != Qt::DisplayRole && papel != Qt::EditRole) return {};
        switch (indice.column()) {
            case 0:
                return Q(rtl::FormatDateTime("dd/mm/yyyy", p.DATA));
            case 1:
                return Q(rtl::FormatFloat("##,###,##0.00", p.VALOR));
            case 2:
                return editor_.DiasDaParcela(p);
            default:
                return {};
        }
    }
    bool setData(const QModelIndex& indice, const QVariant& valor, int papel) override {
        if (papel != Qt::EditRole || indice.column() != 1) return false;
        auto* linha = Linha(indice.row());
        if (!linha) return false;
        double v = 0;
        if (!rtl::TryStrToFloat(valor.toString().trimmed().toStdString(), v)) return false;
        linha->atual.VALOR = v;
        linha->MarcarAlterada();
        editor_.AtualizarResumoParcelas();
        Q_EMIT dataChanged(index(indice.row(), 0), index(indice.row(), 2));
        if (aoAlterar) aoAlterar();
        return true;
    }
    std::function<void()> aoAlterar;

private:
    TDocumentoPedido::TLinhaParcela* Linha(int r) const {
        if (r < 0 || r >= static_cast<int>(linhas_.size())) return nullptr;
        auto& todas = editor_.Documento().LinhasParcelas();
        const std::size_t k = linhas_[static_cast<std::size_t>(r)];
        return k < todas.size() ? &todas[k] : nullptr;
    }
    TEditorPedido& editor_;
    std::vector<std::size_t> linhas_;
};

// The note's page. Until its editor is made (when the page is first shown) it
// asks the page control for the room the editor will ask for, so the window is
// laid out the same either way; the editor's size hints are read once.
class TPaginaObservacao final : public QWidget {
public:
    explicit TPaginaObservacao(QWidget* pai) : QWidget(pai) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        (new QVBoxLayout(this))->setContentsMargins(0, 0, 0, 0);
    }
    QSize sizeHint() const override { return layout()->count() ? QWidget::sizeHint() : Dicas().first; }
    QSize minimumSizeHint() const override { return layout()->count() ? QWidget::minimumSizeHint() : Dicas().second; }

private:
    static const std::pair<QSize, QSize>& Dicas() {
        static const std::pair<QSize, QSize> dicas = [] {
            QPlainTextEdit modelo;
            return std::pair{modelo.sizeHint(), modelo.minimumSizeHint()};
        }();
        return dicas;
    }
};

// The pictures of the order window's tool bar, made once from the shared lists.
const std::vector<QIcon>& IconesPedido() {
    static const ui::TImageLists* origem = nullptr;
    static std::vector<QIcon> icones;
    const ui::TImageLists* listas = ui::ImageLists();
    if (listas != origem) {
        origem = listas;
        icones.clear();
        if (listas) {
            for (int i = 0; i < listas->imgIconesPedido.Count(); ++i) {
                QImage imagem;
                listas->imgIconesPedido.GetBitmap(i, imagem);
                icones.emplace_back(QPixmap::fromImage(imagem));
            }
        }
    }
    return icones;
}

}  // namespace

std::int64_t UltimaEntradaMs() { return Monitor()->ultima; }

void InstalarMonitorEntrada(std::function<std::int64_t()> relogioMs) {
    Monitor()->relogio = std::move(relogioMs);
    Monitor()->ultima = Monitor()->Agora();
}

// ---- creation ----------------------------------------------------------------------------------------

TfrmPedido::TfrmPedido(TAmbienteJanelaPedido ambiente, std::unique_ptr<TEditorPedido> editor, const std::string& titulo,
                       QWidget* parent, const std::vector<TItemFormaPgto>* formasPgto, int indiceFormaPgto,
                       bool painelParcelas)
    : QWidget(parent), ambiente_(std::move(ambiente)), editor_(std::move(editor)) {
    // The finalisation belongs to the surroundings; there is no other way to finalise.
    if (!ambiente_.finalizar) throw core::EArgumentoInvalido("A janela de pedido precisa da finalização do pedido");
    setObjectName("frmPedido");
    setAttribute(Qt::WA_DeleteOnClose);
    formulario_ = TFormularioPedido::Criar(editor_->Politica().Tipo());
    InstalarMonitorEntrada(ambiente_.relogioMs);
    CriarControles();

    // The editor's outside steps that belong to the window.
    editor_->Ambiente().solicitarSenhaVendedor = [this] { return SolicitarSenhaVendedor(); };
    // The window's own dialogs (the product search, the number prompt, the
    // item cancellation, the price table), unless the surroundings gave them.
    PreencherDialogosPedido(editor_->dialogos, true);
    if (!editor_->Ambiente().nomeVendedor && ambiente_.nomeVendedor)
        editor_->Ambiente().nomeVendedor = [this] {
            return ambiente_.nomeVendedor(editor_->Documento().Cabecalho().VENDEDOR_ID);
        };

    TAmbienteCliente ac;
    ac.localizar = ambiente_.localizarCliente;
    ac.focarCliente = [this] { dbeCliente->setFocus(); };
    ac.carregarFormasPgto = [this] {
        CarregarFormasPgto();
        return static_cast<int>(formaPgto_->lista.size());
    };
    cliente_ = std::make_unique<TRegrasCliente>(*editor_, std::move(ac));
    // The credit checks of the header run whichever way the window was reached.
    credito_ = LigarCreditoPedido(
        *editor_, ambiente_.fontesCredito, [this] { dbeCliente->setFocus(); }, cliente_->limites);
    TAmbienteFormaPgto af;
    af.verificarSituacaoCliente = [credito = credito_] { return credito->VerificarSituacao(false); };
    af.usuarioSupervisor = ambiente_.usuarioSupervisor;
    af.orcamento = formulario_->Tipo() == "O";
    af.forma = ambiente_.formaPgto;
    af.focarCliente = [this] { dbeCliente->setFocus(); };
    formaPgto_ = std::make_unique<TRegrasFormaPgto>(*editor_, std::move(af));

    AplicarAparencia();
    // The instalment-entry mode kept for the user (0 when none).
    ui::CallHandler([this] {
        SelecionarModoParcelas(ambiente_.lerTipoLancamentoCheques ? ambiente_.lerTipoLancamentoCheques() : 0);
    });
    // A user with a salesperson code of his own chooses another only with the key.
    if (auto* aut = editor_->Ambiente().autorizacoes.get()) {
        if (ambiente_.config.vendedorUsuario) dbeVendedor->setEnabled(aut->TemPermissao("PED_OUTROS_VEND"));
        editor_->estado.FPodeExcluirItem = aut->TemPermissao("EXCL_ITEM_PED");
    }
    const bool novo = editor_->estado.FNovoDocumento;
    if (novo) {
        NovoRegistro();
    } else {
        // PedidoAfterOpen.
        tempoLiberacaoSenha_ = 0;
        editor_->estado.FSenhaVendedorExigida = true;
        cliente_->FClienteAnterior = editor_->Documento().Cabecalho().CLIENTE_ID;
        editor_->estado.FCarregando = true;
        if (formasPgto)
            AplicarFormasPgto(*formasPgto, indiceFormaPgto, painelParcelas);
        else
            CarregarFormasPgto();
        editor_->estado.FCarregando = false;
    }
    if (!titulo.empty()) setWindowTitle(Q(titulo));
    tituloBase_ = windowTitle().toStdString();
    Mostrar();
    if (editor_->Documento().SomenteLeitura()) AplicarSomenteLeitura();
    if (novo) dbeCliente->setFocus();
}

TfrmPedido::~TfrmPedido() {
    // The instalment-entry mode is kept for the user's next window.
    if (ambiente_.gravarTipoLancamentoCheques) ambiente_.gravarTipoLancamentoCheques(TipoLancamentoCheques());
    // The input monitor outlives the window: it must not keep calling a clock
    // that belonged to this window's surroundings.
    if (ambiente_.relogioMs) InstalarMonitorEntrada(nullptr);
}

void TfrmPedido::CriarControles() {
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(2, 2, 2, 2);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName("ToolBar");
    auto acao = [this](const char* nome, const char* texto, void (TfrmPedido::*f)()) {
        QAction* a = ToolBar->addAction(QString::fromUtf8(texto));
        a->setObjectName(nome);
        connect(a, &QAction::triggered, this, [this, f] { ui::CallHandler([&] { (this->*f)(); }); });
        return a;
    };
    actNew = acao("actNew", "Novo (F10)", &TfrmPedido::ExecutarNovo);
    actAbrir = acao("actAbrir", "Abrir (F11)", &TfrmPedido::ExecutarAbrir);
    actImprimir = acao("actImprimir", "Imprimir (F4)", &TfrmPedido::Imprimir);
    actFinaliza = acao("actFinaliza", "Finaliza (F8)", &TfrmPedido::ExecutarFinaliza);
    actEtiqueta = acao("actEtiqueta", "Etiqueta", &TfrmPedido::ImprimirEtiqueta);
    actCancelarItem = ToolBar->addAction("Canc. Item");
    actCancelarItem->setObjectName("actCancelarItem");
    connect(actCancelarItem, &QAction::triggered, this, [this] {
        ui::CallHandler([this] {
            editor_->CancelarItem();
            Mostrar();
        });
    });
    actSitCliente = acao("actSitCliente", "Sit. Cliente", &TfrmPedido::ExecutarSitCliente);
    actEmail = ToolBar->addAction("E-mail");
    actEmail->setObjectName("actEmail");
    actAprovar = acao("actAprovar", "Aprovar", &TfrmPedido::ExecutarAprovar);
    actEstoqueLojas = acao("actEstoqueLojas", "Consultar estoque das lojas", &TfrmPedido::ExecutarEstoqueLojas);
    actEstoqueLojas->setIconText("Est. Lojas");
    actFotos = acao("actFotos", "Visualizar Fotos", &TfrmPedido::ExecutarFotos);
    actFotos->setIconText("Fotos");
    actInfoPedido = acao("actInfoPedido", "Informações", &TfrmPedido::ExecutarInfoPedido);
    actMesclar = acao("actMesclar", "Mesclar", &TfrmPedido::ExecutarMesclar);
    actMesclar->setEnabled(false);
    connect(actEmail, &QAction::triggered, this, [this] {
        ui::CallHandler([this] {
            if (ambiente_.enviarEmail) ambiente_.enviarEmail(*editor_);
        });
    });
    actCalculadora = acao("actCalculadora", "Calc. (Alt+C)", &TfrmPedido::ExecutarCalculadora);
    actCancelar = acao("actCancelar", "Cancelar", &TfrmPedido::ExecutarCancelar);
    actFecha = acao("actFecha", "Fechar", &TfrmPedido::ExecutarFecha);
    IconesDaBarra();
    raiz->addWidget(ToolBar);

    // Header.
    auto* cab = new QGridLayout;
    auto campo = [this](const char* nome, int largura = 0) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        if (largura) e->setMaximumWidth(largura);
        return e;
    };
    lblCliente = new QLabel(this);
    dbeCliente = campo("dbeCliente", 90);
    dbeNomeCliente = campo("dbeNomeCliente");
    // Room for a long customer name (about fifty letters).
    dbeNomeCliente->setMinimumWidth(dbeNomeCliente->fontMetrics().averageCharWidth() * 50);
    dbeVendedor = campo("dbeVendedor", 70);
    lblNomeVendedor = new QLabel(this);
    lblNomeVendedor->setObjectName("lblNomeVendedor");
    lblNomeVendedor->setMinimumWidth(140);
    lblFormaPgto = new QLabel("Forma Pgto:", this);
    cboFormasPgto = new QComboBox(this);
    cboFormasPgto->setObjectName("cboFormasPgto");
    lblIndPres = new QLabel("Ind. Presença:", this);
    cboIndPres = new QComboBox(this);
    cboIndPres->setObjectName("cboIndPres");
    cboIndPres->addItems({"0", "1", "2", "3", "4", "5", "9"});
    chkDomicilio = new QCheckBox(QString::fromUtf8("Entrega em Domicílio (F12)"), this);
    chkDomicilio->setObjectName("chkDomicilio");
    dbeValidade = campo("dbeValidade", 50);
    // Days only: digits, up to four.
    dbeValidade->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), dbeValidade));
    rgTipoImpressao = new QComboBox(this);
    rgTipoImpressao->setObjectName("rgTipoImpressao");
    rgTipoImpressao->addItems({"Normal", QString::fromUtf8("Sem Referência"), QString::fromUtf8("Sem Código"),
                               QString::fromUtf8("Sem Ref./Cód.")});
    cab->addWidget(lblCliente, 0, 0);
    cab->addWidget(dbeCliente, 0, 1);
    cab->addWidget(dbeNomeCliente, 0, 2, 1, 3);
    cab->addWidget(new QLabel("Vendedor:", this), 0, 5);
    {
        auto* vendedor = new QHBoxLayout;
        vendedor->setContentsMargins(0, 0, 0, 0);
        vendedor->addWidget(dbeVendedor);
        vendedor->addWidget(lblNomeVendedor, 1);
        cab->addLayout(vendedor, 0, 6);
    }
    cab->addWidget(lblFormaPgto, 1, 0);
    cab->addWidget(cboFormasPgto, 1, 1, 1, 2);
    cab->addWidget(lblIndPres, 1, 3);
    cab->addWidget(cboIndPres, 1, 4);
    cab->addWidget(chkDomicilio, 1, 5, 1, 2);
    auto* lblValidade = new QLabel("Dias Valid.", this);
    lblValidade->setBuddy(dbeValidade);
    cab->addWidget(lblValidade, 2, 0);
    cab->addWidget(dbeValidade, 2, 1);
    auto* lblTipoImpressao = new QLabel(QString::fromUtf8("Tipo Impressão"), this);
    lblTipoImpressao->setBuddy(rgTipoImpressao);
    cab->addWidget(lblTipoImpressao, 2, 3);
    cab->addWidget(rgTipoImpressao, 2, 4);
    grpLimite = new QGroupBox(QString::fromUtf8("INFORMAÇÕES DE LIMITE DO CLIENTE"), this);
    grpLimite->setObjectName("grpLimite");
    auto* limite = new QGridLayout(grpLimite);
    limite->setVerticalSpacing(0);
    auto rotuloLimite = [this, limite](const char* texto, const char* nome, int linha, int coluna) {
        if (texto) limite->addWidget(new QLabel(QString::fromUtf8(texto), grpLimite), linha, coluna - 1);
        auto* l = new QLabel("0,00", grpLimite);
        l->setObjectName(nome);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        limite->addWidget(l, linha, coluna);
        return l;
    };
    lblLimiteTotal = rotuloLimite("Limite p/ compras parcel.:", "lblLimiteTotal", 0, 1);
    lblLimiteParcial = rotuloLimite("Limite parcial disponível:", "lblLimiteParcial", 1, 1);
    lblQtdPedPendentes = rotuloLimite("Roderad pendentes:", "lblQtdPedPendentes", 2, 1);
    lblVrPedPendentes = rotuloLimite(nullptr, "lblVrPedPendentes", 2, 2);
    lblLimiteDisponivel = rotuloLimite("Limite Disponível:", "lblLimiteDisponivel", 3, 1);
    cab->addWidget(grpLimite, 0, 7, 3, 1);
    raiz->addLayout(cab);

    // Entry bar.
    auto* barra = new QGridLayout;
    lblProduto = new QLabel(this);
    edtCodigoProduto = campo("edtCodigoProduto", 120);
    edtDescricao = campo("edtDescricao");
    edtDescricao->setEnabled(false);
    edtDescrServ = campo("edtDescrServ");
    edtQtde = campo("edtQtde", 80);
    edtUnidade = campo("edtUnidade", 40);
    edtUnidade->setEnabled(false);
    edtValorUnit = campo("edtValorUnit", 90);
    lblDesconto = new QLabel(this);
    edtDesconto = campo("edtDesconto", 60);
    edtPercIPI = campo("edtPercIPI", 60);
    edtPercIPI->setReadOnly(true);
    edtPrazoEntrega = campo("edtPrazoEntrega", 50);
    edtPrazoEntrega->setToolTip(QString::fromUtf8(
        "Informe o prazo de entrega do produto em quantidade de dias:\r\n0 = Imediato\r\n1 = 24 Horas\r\n2 = 48 "
        "Horas\r\n3 = 3 Dias\r\n...\r\n365 = 365 Dias."));
    edtCodSubst = campo("edtCodSubst", 90);
    edtCodSubst->setToolTip(QString::fromUtf8("Informe o código do produto correspondente da listagem do cliente."));
    btnLancar = new QPushButton(QString::fromUtf8("Lançar"), this);
    btnLancar->setObjectName("btnLancar");
    connect(btnLancar, &QPushButton::clicked, this, [this] { ui::CallHandler([this] { Lancar(); }); });
    int col = 0;
    auto par = [&](QLabel* rotulo, QWidget* w) {
        rotulo->setBuddy(w);
        barra->addWidget(rotulo, 0, col);
        barra->addWidget(w, 1, col++);
    };
    par(lblProduto, edtCodigoProduto);
    par(new QLabel(QString::fromUtf8("Descrição"), this), edtDescricao);
    par(new QLabel(QString::fromUtf8("Descr. Serviço"), this), edtDescrServ);
    par(new QLabel("Qtde", this), edtQtde);
    par(new QLabel("UN", this), edtUnidade);
    par(new QLabel("Vr Unit", this), edtValorUnit);
    par(lblDesconto, edtDesconto);
    par(new QLabel("IPI%", this), edtPercIPI);
    par(new QLabel("Pzo Ent:", this), edtPrazoEntrega);
    par(new QLabel(QString::fromUtf8("Cód. Subst."), this), edtCodSubst);
    barra->addWidget(btnLancar, 1, col++);
    grpEstoque = new QGroupBox("INFO. DE ESTOQUE", this);
    grpEstoque->setObjectName("grpEstoque");
    auto* est = new QGridLayout(grpEstoque);
    edtEstoqueTotal = campo("edtEstoqueTotal", 70);
    edtEstoqueTotalReserv = campo("edtEstoqueTotalReserv", 70);
    edtEstoqueDispVendas = campo("edtEstoqueDispVendas", 70);
    edtEstoqueDispVendasReserv = campo("edtEstoqueDispVendasReserv", 70);
    for (QLineEdit* e : {edtEstoqueTotal, edtEstoqueTotalReserv, edtEstoqueDispVendas, edtEstoqueDispVendasReserv}) {
        e->setReadOnly(true);
        e->setMinimumWidth(70);
        e->setAlignment(Qt::AlignRight);
    }
    est->addWidget(new QLabel("Qtde Total:", grpEstoque), 0, 0);
    est->addWidget(edtEstoqueTotal, 0, 1);
    est->addWidget(edtEstoqueTotalReserv, 0, 2);
    est->addWidget(new QLabel(QString::fromUtf8("Qtde Disp. Vendas:"), grpEstoque), 1, 0);
    est->addWidget(edtEstoqueDispVendas, 1, 1);
    est->addWidget(edtEstoqueDispVendasReserv, 1, 2);
    barra->addWidget(grpEstoque, 0, col, 2, 1);
    fmeThumbnails = new forms::TfmeProductThumbnailsView(brevanto::LocalConfig(), this);
    fmeThumbnails->setObjectName("fmeThumbnails");
    fmeThumbnails->OnClicarFoto = [this](int foto) { ui::CallHandler([this, foto] { MostrarFotosItem(foto); }); };
    // The default cursor comes back once the photos have arrived.
    fmeThumbnails->SetOnFotosCarregadas([this](forms::TfmeProductThumbnailsView&) { RestaurarCursorMiniaturas(); });
    {
        auto* menuFotos = new QMenu(fmeThumbnails);
        mnuClearCache = menuFotos->addAction("Limpar cache");
        mnuClearCache->setObjectName("mnuClearCache");
        connect(mnuClearCache, &QAction::triggered, this, [this] { ui::CallHandler([this] { LimparCacheFotos(); }); });
        fmeThumbnails->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(fmeThumbnails, &QWidget::customContextMenuRequested, this,
                [this, menuFotos](const QPoint& p) { menuFotos->popup(fmeThumbnails->mapToGlobal(p)); });
    }
    raiz->addLayout(barra);

    // Item grid and its footer.
    dbgItems = new QTableView(this);
    dbgItems->setObjectName("dbgItems");
    modeloItens_ = new TModeloItens(*editor_, formulario_->Aparencia(ambiente_.config).casasPrecoUnitario, this);
    dbgItems->setModel(modeloItens_);
    dbgItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgItems->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgItems->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    dbgItems->verticalHeader()->hide();
    // The product's photos sit beside the item grid, so the entry bar keeps its width.
    auto* linhaItens = new QHBoxLayout;
    linhaItens->addWidget(dbgItems, 1);
    linhaItens->addWidget(fmeThumbnails, 0, Qt::AlignTop);
    raiz->addLayout(linhaItens, 3);
    mnuItens = new QMenu(dbgItems);
    mnuItens->setObjectName("mnuItens");
    auto item = [this](const char* nome, const char* texto, void (TfrmPedido::*f)()) {
        QAction* a = mnuItens->addAction(QString::fromUtf8(texto));
        a->setObjectName(nome);
        connect(a, &QAction::triggered, this, [this, f] { ui::CallHandler([&] { (this->*f)(); }); });
        return a;
    };
    actCarregarOrcamento =
        item("actCarregarOrcamento", "Carregar itens de um orçamento", &TfrmPedido::ExecutarCarregarOrcamento);
    actCopiarParaTodos = item("actCopiarParaTodos", "Copiar para todos", &TfrmPedido::ExecutarCopiarParaTodos);
    actParticipantes =
        item("actParticipantes", "Listagem de Roderad Participantes", &TfrmPedido::ExecutarParticipantes);
    mnuItens->addSeparator();
    actExportar = item("actExportar", "Exportar", &TfrmPedido::ExecutarExportar);
    if (const auto& icones = IconesPedido(); !icones.empty())
        actExportar->setIcon(icones[ui::TImageLists::ipdExportar]);
    dbgItems->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbgItems, &QWidget::customContextMenuRequested, this, [this](const QPoint& ponto) {
        AtualizarAcoes();
        mnuItens->popup(dbgItems->viewport()->mapToGlobal(ponto));
    });
    // The quote's commercial conditions: a panel opened over the grid (quotes only).
    const bool orcamento = formulario_->Aparencia(ambiente_.config).camposOrcamento;
    if (orcamento) {
        pnlCondComerc = new QFrame(this);
        pnlCondComerc->setObjectName("pnlCondComerc");
        pnlCondComerc->setFrameShape(QFrame::StyledPanel);
        auto* cond = new QVBoxLayout(pnlCondComerc);
        cond->addWidget(new QLabel(QString::fromUtf8("Condições de Comercialização"), pnlCondComerc));
        memCondicoes = new QPlainTextEdit(pnlCondComerc);
        memCondicoes->setObjectName("memCondicoes");
        memCondicoes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        cond->addWidget(memCondicoes);
        auto* condBaixo = new QHBoxLayout;
        condBaixo->addWidget(new QLabel("Obs.: Para pular de linha pressione Ctrl+Enter", pnlCondComerc));
        condBaixo->addStretch();
        btnOKCondComerc = new QPushButton("&OK", pnlCondComerc);
        btnOKCondComerc->setObjectName("btnOKCondComerc");
        connect(btnOKCondComerc, &QPushButton::clicked, this, [this] { MostrarCondicoes(false); });
        condBaixo->addWidget(btnOKCondComerc);
        cond->addLayout(condBaixo);
        pnlCondComerc->setMaximumHeight(180);
        pnlCondComerc->hide();
        raiz->addWidget(pnlCondComerc);
    }
    auto* rodape = new QHBoxLayout;
    lblQtdeItens = new QLabel(this);
    lblQtdeItens->setObjectName("lblQtdeItens");
    lblRodapeQtde = new QLabel(this);
    lblRodapeQtde->setObjectName("lblRodapeQtde");
    lblRodapeTotal = new QLabel(this);
    lblRodapeTotal->setObjectName("lblRodapeTotal");
    lblRodapeTotal->setMinimumWidth(90);
    lblRodapeTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rodape->addWidget(lblQtdeItens);
    rodape->addStretch();
    rodape->addWidget(new QLabel("Qtde:", this));
    rodape->addWidget(lblRodapeQtde);
    rodape->addWidget(new QLabel("Total:", this));
    rodape->addWidget(lblRodapeTotal);
    raiz->addLayout(rodape);

    // Totals panel and pages.
    auto* baixo = new QHBoxLayout;
    pgcEntrega = new QTabWidget(this);
    pgcEntrega->setObjectName("pgcEntrega");
    auto* entrega = new QWidget(pgcEntrega);
    auto* entregaLayout = new QGridLayout(entrega);
    lblEnderecoEntrega = new QLabel(entrega);
    lblEnderecoEntrega->setObjectName("lblEnderecoEntrega");
    lblEnderecoEntrega->setWordWrap(true);
    lblEnderecoEntrega->setFrameShape(QFrame::StyledPanel);
    spdAdicionarEndereco = new QToolButton(entrega);
    spdAdicionarEndereco->setObjectName("spdAdicionarEndereco");
    spdAdicionarEndereco->setText("+");
    spdAdicionarEndereco->setToolTip(QString::fromUtf8(
        "Pressione (F11) para adicionar um novo endereço.\r\nObs.: Opção disponível apenas para clientes não "
        "cadastrados"));
    connect(spdAdicionarEndereco, &QToolButton::clicked, this,
            [this] { ui::CallHandler([this] { AdicionarEndereco(); }); });
    actAdicionarEndereco = new QAction(QString::fromUtf8("Adicionar endereço"), entrega);
    actAdicionarEndereco->setObjectName("actAdicionarEndereco");
    actAdicionarEndereco->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    actAdicionarEndereco->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    entrega->addAction(actAdicionarEndereco);
    connect(actAdicionarEndereco, &QAction::triggered, this,
            [this] { ui::CallHandler([this] { AdicionarEndereco(); }); });
    entregaLayout->addWidget(new QLabel(QString::fromUtf8("Endereço:"), entrega), 0, 0);
    entregaLayout->addWidget(lblEnderecoEntrega, 0, 1);
    entregaLayout->addWidget(spdAdicionarEndereco, 0, 2, Qt::AlignTop);
    entregaLayout->setColumnStretch(1, 1);
    entregaLayout->setRowStretch(1, 1);
    pgcEntrega->addTab(entrega, "Entrega (Ctrl+E)");
    auto* transp = new QWidget(pgcEntrega);
    auto* transpLayout = new QVBoxLayout(transp);
    if (orcamento) {
        // F8 saves the quote: the conditions open by this button only.
        btnCondComerc = new QPushButton(QString::fromUtf8("Condições de Comercialização"), transp);
        btnCondComerc->setObjectName("btnCondComerc");
        connect(btnCondComerc, &QPushButton::clicked, this, [this] { MostrarCondicoes(true); });
        transpLayout->addWidget(btnCondComerc, 0, Qt::AlignLeft);
    }
    transpLayout->addStretch();
    pgcEntrega->addTab(transp, "Transportadora");
    // The note's editor is made when its page is first shown (CriarObservacao).
    tsObservacao = new TPaginaObservacao(pgcEntrega);
    tsObservacao->setObjectName("tsObservacao");
    pgcEntrega->addTab(tsObservacao, QString::fromUtf8("Observação"));
    tsEstoqueLojas = new QWidget(pgcEntrega);
    tsEstoqueLojas->setObjectName("tsEstoqueLojas");
    auto* estoqueLojas = new QVBoxLayout(tsEstoqueLojas);
    estoqueLojas->setContentsMargins(0, 0, 0, 0);
    pgcEntrega->addTab(tsEstoqueLojas, "&Estoque Lojas (Alt+E)");
    pgcEntrega->setMaximumHeight(170);
    baixo->addWidget(pgcEntrega, 1);
    // The instalment panel is made when a credit method first asks for it.
    layoutBaixo_ = baixo;
    auto* tot = new QGridLayout;
    tot->setVerticalSpacing(2);
    edtValorPedido = campo("edtValorPedido", 110);
    edtDescontoItems = campo("edtDescontoItems", 110);
    edtSubtotal = campo("edtSubtotal", 110);
    edtValorLiquido = campo("edtValorLiquido", 110);
    edtDescontoSubtotal = campo("edtDescontoSubtotal", 110);
    edtPrzMedioTotal = campo("edtPrzMedioTotal", 40);
    edtAcrescimo = campo("edtAcrescimo", 66);
    cboTipoDesconto = new QComboBox(this);
    cboTipoDesconto->setObjectName("cboTipoDesconto");
    cboTipoDesconto->addItems({"Desconto(%)", "Desconto($)"});
    cboTipoDesconto->setCurrentIndex(1);
    cboTipoDesconto->setEnabled(false);
    int linha = 0;
    for (auto [rotulo, e] : {std::pair{"Valor Bruto:", edtValorPedido}, std::pair{"Desc. Itens:", edtDescontoItems},
                             std::pair{"Total:", edtSubtotal}}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        auto* l = new QLabel(QString::fromUtf8(rotulo), this);
        l->setBuddy(e);
        tot->addWidget(l, linha, 0);
        tot->addWidget(e, linha++, 1, 1, 2);
    }
    // The subtotal is kept for the document's own use; the panel shows the discount under it.
    edtSubtotal->hide();
    tot->addWidget(cboTipoDesconto, linha, 0);
    edtDescontoSubtotal->setAlignment(Qt::AlignRight);
    tot->addWidget(edtDescontoSubtotal, linha++, 1, 1, 2);
    tot->addWidget(new QLabel(QString::fromUtf8("Prz Méd./Acrésc.:"), this), linha, 0);
    for (QLineEdit* e : {edtPrzMedioTotal, edtAcrescimo}) e->setAlignment(Qt::AlignRight);
    edtPrzMedioTotal->setReadOnly(true);
    tot->addWidget(edtPrzMedioTotal, linha, 1);
    tot->addWidget(edtAcrescimo, linha++, 2);
    edtValorLiquido->setReadOnly(true);
    edtValorLiquido->setAlignment(Qt::AlignRight);
    tot->addWidget(new QLabel(QString::fromUtf8("Valor Líquido:"), this), linha, 0);
    tot->addWidget(edtValorLiquido, linha++, 1, 1, 2);
    {
        QFont f = edtValorLiquido->font();
        f.setBold(true);
        edtValorLiquido->setFont(f);
    }
    baixo->addLayout(tot);
    raiz->addLayout(baixo);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    pnlSenha = new QLabel(StatusBar);
    pnlSenha->setObjectName("pnlSenha");
    pnlSenha->setFixedWidth(20);
    pnlObservacao = new QLabel(StatusBar);
    pnlObservacao->setObjectName("pnlObservacao");
    pnlObservacao->setFixedWidth(300);
    pnlTabelaPreco = new QLabel(StatusBar);
    pnlTabelaPreco->setObjectName("pnlTabelaPreco");
    pnlTabelaPreco->setMinimumWidth(150);
    StatusBar->addWidget(pnlSenha);
    StatusBar->addWidget(pnlObservacao);
    StatusBar->addWidget(pnlTabelaPreco);
    raiz->addWidget(StatusBar);

    tmrProtecaoSenhaVendedor = new QTimer(this);
    tmrProtecaoSenhaVendedor->setInterval(1000);
    connect(tmrProtecaoSenhaVendedor, &QTimer::timeout, this, [this] { TimerProtecaoSenha(); });

    // Focus exits run the editor's rules.
    ui::SetOnEnter(edtCodigoProduto, [this] { editor_->EntrarCodigoProduto(); });
    ui::SetOnExit(edtCodigoProduto, [this] { SairCodigoProduto(); });
    ui::SetOnExit(edtQtde, [this] { SairQuantidade(); });
    ui::SetOnEnter(edtValorUnit, [this] {
        LerEntrada();
        editor_->EntrarPrecoUnitario();
        MostrarEntrada();
    });
    ui::SetOnExit(edtValorUnit, [this] { SairPrecoUnitario(); });
    ui::SetOnEnter(dbeCliente, [this] { cliente_->EntrarCodigoCliente(); });
    ui::SetOnExit(dbeCliente, [this] { SairCliente(); });
    ui::SetOnExit(dbeVendedor, [this] { SairVendedor(); });
    ui::SetOnExit(dbeNomeCliente, [this] {
        if (!mostrando_) editor_->Documento().Cabecalho().NOMECLIENTE = Texto(dbeNomeCliente);
    });
    ui::SetOnEnter(cboFormasPgto, [this] { formaPgto_->Entrar(); });
    // In a quote, a typed substitute code makes Enter post the item.
    ui::SetOnEnter(edtCodSubst, [this] { btnLancar->setDefault(true); });
    ui::SetOnExit(edtCodSubst, [this] { btnLancar->setDefault(false); });
    ui::SetOnExit(cboFormasPgto, [this] { SelecionarFormaPgto(); });
    connect(pgcEntrega, &QTabWidget::currentChanged, this, [this] {
        if (pgcEntrega->currentWidget() == tsObservacao) CriarObservacao();
        // The store-stock page shown by a click or Alt+E: the selected item's
        // product, or the one being entered; nothing to ask leaves it as it is.
        if (pgcEntrega->currentWidget() == tsEstoqueLojas)
            ui::CallHandler([this] {
                bool daGrade = false;
                const std::string codigo = ProdutoParaConsulta(daGrade, true);
                if (!codigo.empty()) ConsultarEstoqueLojas(codigo);
            });
    });
    if (memCondicoes)
        connect(memCondicoes, &QPlainTextEdit::textChanged, this, [this] {
            if (!mostrando_)
                editor_->Documento().Cabecalho().CONDICOES_COMERCIALIZACAO = memCondicoes->toPlainText().toStdString();
        });
    connect(dbeValidade, &QLineEdit::textEdited, this,
            [this] { editor_->Documento().Cabecalho().VALIDADE = static_cast<std::int32_t>(Numero(dbeValidade)); });
    connect(rgTipoImpressao, &QComboBox::activated, this, [this](int i) {
        static const char* const letras[] = {"N", "R", "C", "X"};
        if (i >= 0 && i < 4) editor_->Documento().Cabecalho().FLAG_IMPRESSAO = letras[i];
    });
    connect(chkDomicilio, &QCheckBox::toggled, this, [this](bool marcado) {
        if (!mostrando_) editor_->Documento().Cabecalho().DOMICILIO = marcado ? "T" : "F";
    });
    // The totals panel: the subtotal discount, its kind and the payment-term surcharge.
    ui::SetOnExit(edtDescontoSubtotal, [this] { SairDescontoSubtotal(); });
    ui::SetOnExit(edtAcrescimo, [this] { SairAcrescimo(); });
    connect(cboTipoDesconto, &QComboBox::activated, this, [this](int i) {
        ui::CallHandler([this, i] {
            editor_->totais.tipoDesconto = i;
            editor_->AtualizarDescontoSubtotal();
            MostrarTotais();
        });
    });
    ui::SetOnExit(cboTipoDesconto, [this] {
        if (QApplication::focusWidget() != edtDescontoSubtotal) {
            editor_->BloquearDescontoSubtotal();
            MostrarTotais();
        }
    });
    // The presence indicator is the order's.
    connect(cboIndPres, &QComboBox::activated, this, [this](int i) {
        if (mostrando_ || i < 0) return;
        auto& c = editor_->Documento().Cabecalho();
        const std::string v = cboIndPres->itemText(i).toStdString();
        if (c.IND_PRES != v) {
            editor_->Documento().EditarCabecalho();
            c.IND_PRES = v;
        }
    });
    // A method chosen with the mouse counts at once, as leaving the list does.
    connect(cboFormasPgto, &QComboBox::activated, this, [this](int) {
        if (!mostrando_) ui::CallHandler([this] { SelecionarFormaPgto(); });
    });
    // Numeric boxes take numbers only.
    SoNumeros(dbeCliente, 0);
    SoNumeros(dbeVendedor, 0);
    SoNumeros(edtQtde, 3);
    SoNumeros(edtValorUnit, 4);
    SoNumeros(edtDesconto, 3);
    SoNumeros(edtPrazoEntrega, 0);
    SoNumeros(dbeValidade, 0);
    SoNumeros(edtDescontoSubtotal, 2);
    SoNumeros(edtAcrescimo, 2);
    // Entered by any means, a number box selects its value: what is typed replaces it.
    for (QLineEdit* e : {edtQtde, edtValorUnit, edtDesconto, edtPrazoEntrega, edtDescontoSubtotal, edtAcrescimo})
        ui::SelectAllOnEntry(e);
    ui::InstallKeyPreview(
        this, [this](QKeyEvent& key) { return TeclaPressionada(key); },
        [](const QKeyEvent& key) { return TeclaDaJanela(key); });
    resize(1180, 700);
}

void TfrmPedido::CriarObservacao() {
    if (memObservacao) return;
    memObservacao = new QPlainTextEdit(tsObservacao);
    memObservacao->setObjectName("memObservacao");
    memObservacao->setPlainText(Q(editor_->Documento().Cabecalho().OBSERVACAO));
    tsObservacao->layout()->addWidget(memObservacao);
    // Its place in the focus chain: after the delivery and carrier pages' controls.
    QWidget::setTabOrder(btnCondComerc ? static_cast<QWidget*>(btnCondComerc) : spdAdicionarEndereco, memObservacao);
    connect(memObservacao, &QPlainTextEdit::textChanged, this, [this] {
        // The box takes no more than the column holds (observacao, 320 characters).
        constexpr int kMaxObservacao = 320;
        if (memObservacao->toPlainText().size() > kMaxObservacao) {
            const QSignalBlocker bloqueio(memObservacao);
            memObservacao->setPlainText(memObservacao->toPlainText().left(kMaxObservacao));
            memObservacao->moveCursor(QTextCursor::End);
        }
        if (!mostrando_) editor_->Documento().Cabecalho().OBSERVACAO = memObservacao->toPlainText().toStdString();
    });
    if (tsObservacao->isVisible()) memObservacao->show();
}

// A label goes with the field it names.
void TfrmPedido::SincronizarRotulos() {
    for (QLabel* l : findChildren<QLabel*>())
        if (QWidget* b = l->buddy()) DefinirVisivel(l, !b->isHidden());
}

void TfrmPedido::AplicarAparencia() {
    const TAparenciaFormulario a = formulario_->Aparencia(ambiente_.config);
    setWindowTitle(Q(a.titulo));
    if (a.cor >= 0) {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(Cor(a.cor)));
        setPalette(p);
        for (int i = 0; i < pgcEntrega->count(); ++i) pgcEntrega->widget(i)->setPalette(p);
    }
    lblProduto->setText(Q(a.rotuloProduto));
    lblCliente->setText(Q(a.rotuloCliente));
    lblDesconto->setText(Q(a.rotuloDesconto));
    actFinaliza->setText(Q(a.textoFinaliza));
    DefinirVisivel(lblFormaPgto, a.formaPgtoVisivel);
    DefinirVisivel(cboFormasPgto, a.formaPgtoVisivel);
    DefinirVisivel(lblIndPres, a.presencaVisivel);
    DefinirVisivel(cboIndPres, a.presencaVisivel);
    actImprimir->setVisible(a.imprimirVisivel);
    actSitCliente->setVisible(a.sitClienteVisivel);
    actEmail->setVisible(a.emailVisivel);
    DefinirVisivel(grpEstoque, a.estoqueVisivel);
    actCancelarItem->setVisible(a.cancelarItemVisivel);
    DefinirVisivel(grpLimite, a.limiteVisivel);
    actEtiqueta->setVisible(a.etiquetaVisivel);
    actAprovar->setVisible(a.aprovarVisivel);
    const bool ipi = !a.ipiSempreOculto && editor_->Parametros().equiparadaIndustria;
    DefinirVisivel(edtPercIPI, ipi);
    for (QWidget* w : std::initializer_list<QWidget*>{dbeValidade, rgTipoImpressao, edtPrazoEntrega, edtCodSubst})
        DefinirVisivel(w, a.camposOrcamento);
    if (btnCondComerc) DefinirVisivel(btnCondComerc, a.camposOrcamento);
    if (pnlCondComerc) pnlCondComerc->hide();
    if (a.camposOrcamento) pgcEntrega->setCurrentIndex(1);
    edtValorUnit->setEnabled(editor_->Parametros().mudarPrecoUnit);
    DefinirVisivel(chkDomicilio, ambiente_.config.codCliente != 3);
}

// PedidoNewRecord: the defaults of a new order row.
void TfrmPedido::NovoRegistro() {
    editor_->estado.FSenhaVendedorExigida = true;
    tempoLiberacaoSenha_ = 0;
    auto& c = editor_->Documento().Cabecalho();
    formulario_->NovoRegistro(c, ambiente_.config);
    editor_->estado.FNovoDocumento = true;
    editor_->estado.FFinalizado = false;
    editor_->estado.FTabelaPreco = 1;
    editor_->MostrarTabelaPreco(1);
    CarregarFormasPgto();
    // PedidoAfterInsert: the instalments entered so far are forgotten and the
    // kept mode is read again (a value out of range changes nothing).
    editor_->estado.FChequesLancados.clear();
    if (ambiente_.lerTipoLancamentoCheques)
        if (const int modo = ambiente_.lerTipoLancamentoCheques(); modo >= 0 && modo <= 2) SelecionarModoParcelas(modo);
}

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
    actCancelar->setEnabled(editor_->Documento().CabecalhoEmEdicao() || editor_->estado.FNovoDocumento);
    actAprovar->setEnabled(!editor_->estado.FNovoDocumento && editor_->Documento().Cabecalho().STATUS == "P");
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
    lblNomeVendedor->setText(c.VENDEDOR_ID && ambiente_.nomeVendedor ? Q(ambiente_.nomeVendedor(c.VENDEDOR_ID))
                                                                     : QString());
    if (const int k = cboIndPres->findText(Q(c.IND_PRES)); k >= 0) cboIndPres->setCurrentIndex(k);
    // The document's number, once the first save gave it one.
    if (tituloBase_.empty()) tituloBase_ = windowTitle().toStdString();
    if (c.NUMERO > 0 && editor_->estado.FNovoDocumento)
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
    MostrarEnderecoEntrega();
}

void TfrmPedido::LerEntrada() {
    TEntradaItem& e = editor_->entrada;
    e.codigo = Texto(edtCodigoProduto);
    e.descrServ = Texto(edtDescrServ);
    e.qtde = Numero(edtQtde);
    e.valorUnit = Numero(edtValorUnit);
    e.desconto = Numero(edtDesconto);
}

void TfrmPedido::MostrarEntrada() {
    const TEntradaItem& e = editor_->entrada;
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

void TfrmPedido::MostrarItens() { static_cast<TModeloItens*>(modeloItens_)->Recarregar(); }

void TfrmPedido::MostrarTotais() {
    const TPainelTotais& t = editor_->totais;
    edtValorPedido->setText(Valor(t.valorPedido));
    edtDescontoItems->setText(Valor(t.descontoItems));
    edtSubtotal->setText(Valor(t.subtotal));
    edtValorLiquido->setText(Valor(t.valorLiquido));
    if (!edtDescontoSubtotal->hasFocus())
        edtDescontoSubtotal->setText(Valor(t.descontoSubtotal, t.descontoSubtotalCasas));
    edtDescontoSubtotal->setReadOnly(!t.descontoSubtotalHabilitado);
    edtDescontoSubtotal->setFocusPolicy(t.descontoSubtotalHabilitado ? Qt::StrongFocus : Qt::ClickFocus);
    cboTipoDesconto->setCurrentIndex(t.tipoDesconto == 0 ? 0 : 1);
    cboTipoDesconto->setEnabled(t.tipoDescontoHabilitado);
    edtPrzMedioTotal->setText(QString::number(static_cast<int>(t.prazoMedio)));
    if (!edtAcrescimo->hasFocus()) edtAcrescimo->setText(Valor(t.acrescimo));
    edtAcrescimo->setReadOnly(!t.acrescimoHabilitado);
    edtAcrescimo->setFocusPolicy(t.acrescimoHabilitado ? Qt::StrongFocus : Qt::ClickFocus);
    lblQtdeItens->setText(QString("Itens: %1").arg(t.qtdeItens));
    lblRodapeQtde->setText(Q(t.rodapeQtde));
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

// ---- entry bar ---------------------------------------------------------------------------------------

void TfrmPedido::SairCodigoProduto() {
    LerEntrada();
    // Leaving an empty code is only passing through the box: nothing is looked up.
    if (rtl::Trim(editor_->entrada.codigo).empty()) {
        editor_->entrada.produto.reset();
        editor_->entrada.descricao.clear();
        editor_->entrada.lancarHabilitado = false;
        MostrarEntrada();
        return;
    }
    try {
        editor_->SairCodigoProduto();
    } catch (...) {
        MostrarEntrada();
        throw;
    }
    Mostrar();
    if (editor_->entrada.descrServVisivel) edtDescrServ->setFocus();
    // The photos of a product whose code was typed (a product chosen in the search brings none).
    if (editor_->entrada.miniaturas && editor_->entrada.produto)
        CarregarMiniaturas(editor_->entrada.produto->productId);
}

void TfrmPedido::SairQuantidade() {
    LerEntrada();
    editor_->SairQuantidade();
    MostrarEntrada();
}

void TfrmPedido::SairPrecoUnitario() {
    LerEntrada();
    editor_->SairPrecoUnitario();
    MostrarEntrada();
}

void TfrmPedido::Lancar() {
    if (editor_->Documento().SomenteLeitura())
        throw app::EValidationError("Não é possivel adicionar itens. Pedido somente leitura");
    // Every posted item saves the header: an approved quote refuses it.
    formulario_->AntesGravarCabecalho(editor_->Documento().Cabecalho(), editor_->estado.FFechando);
    LerEntrada();
    if (editor_->entrada.produto) {
        TFormularioPedido::TEntradaValidacao v;
        v.valorUnit = editor_->entrada.valorUnit;
        v.qtde = editor_->entrada.qtde;
        v.desconto = editor_->entrada.desconto;
        v.unidade = editor_->entrada.unidade;
        v.codigo = editor_->entrada.codigo;
        v.focar = [this](const char* campo) { Focar(campo); };
        formulario_->ValidarItem(v, *editor_->entrada.produto);
    }
    // The quote's delivery term and substitute code go with the item.
    const std::int32_t prazo = static_cast<std::int32_t>(Numero(edtPrazoEntrega));
    const std::string subst = Texto(edtCodSubst);
    const std::int32_t antes = editor_->Documento().MaiorItemId();
    try {
        editor_->Lancar();
    } catch (...) {
        // A failed post keeps what was typed (the editor keeps its entry).
        Mostrar();
        throw;
    }
    if (formulario_->Tipo() == "O") {
        for (auto& l : editor_->Documento().LinhasItens())
            if (!l.Excluida() && l.atual.ITEM_ID > antes && (prazo != 0 || !subst.empty())) {
                l.atual.PRAZO_ENTREGA = prazo;
                l.atual.COD_SUBSTITUIDO = subst;
                l.MarcarAlterada();
                editor_->Salvar();
            }
        edtPrazoEntrega->setText("0");
        edtCodSubst->clear();
    }
    Mostrar();
    edtCodigoProduto->setFocus();
}

// ---- header ------------------------------------------------------------------------------------------

void TfrmPedido::SairCliente() {
    if (mostrando_ || editor_->estado.FCarregando || editor_->Documento().SomenteLeitura()) return;
    auto& c = editor_->Documento().Cabecalho();
    const std::string codigo = Texto(dbeCliente);
    TAmbienteClienteFormulario a;
    QWidget* proximo = QApplication::focusWidget();
    a.focoParaFormaPgto = proximo == cboFormasPgto;
    a.focarCliente = [this] { dbeCliente->setFocus(); };
    a.cadastrarCliente = ambiente_.cadastrarCliente;
    const std::optional<std::int32_t> antes = c.CLIENTE_ID;
    if (ambiente_.conexao)
        formulario_->ValidarCliente(ambiente_.conexao->Database(), ambiente_.conexao->Transaction(), codigo,
                                    ambiente_.config, a, c);
    // Unless the quick registration just gave the customer, the typed code decides
    // (an emptied code leaves the order without a customer).
    if (c.CLIENTE_ID == antes) {
        int n = 0;
        if (rtl::TryStrToInt(codigo, n) && n > 0)
            c.CLIENTE_ID = n;
        else
            c.CLIENTE_ID.reset();
    }
    try {
        cliente_->SairCodigoCliente();
    } catch (...) {
        MostrarCabecalho();
        throw;
    }
    if (c.CLIENTE_ID && ambiente_.localizarCliente)
        if (auto cad = ambiente_.localizarCliente(*c.CLIENTE_ID))
            editor_->DefinirCliente(TClientePedido{cad->codigo, cad->nome, cad->classeAbc, 0});
    cliente_->FClienteAnterior = c.CLIENTE_ID;
    MostrarCabecalho();
}

void TfrmPedido::SairVendedor() {
    if (mostrando_ || editor_->Documento().SomenteLeitura()) return;
    auto& c = editor_->Documento().Cabecalho();
    std::int32_t n = 0;
    const std::string t = Texto(dbeVendedor);
    if (t.empty())
        c.VENDEDOR_ID.reset();
    else if (rtl::TryStrToInt(t, n))
        c.VENDEDOR_ID = n;
    if (formulario_->Tipo() != "T" && ambiente_.conexao && c.VENDEDOR_ID)
        ValidarVendedor(ambiente_.conexao->Database(), ambiente_.conexao->Transaction(), c.VENDEDOR_ID);
    MostrarCabecalho();
}

void TfrmPedido::CarregarFormasPgto() {
    std::vector<TItemFormaPgto> itens;
    const auto& c = editor_->Documento().Cabecalho();
    if (ambiente_.listarFormasPgto) itens = ambiente_.listarFormasPgto(c.STATUS, c.CLIENTE_ID);
    formaPgto_->Carregar(itens);
    const bool antes = cboFormasPgto->blockSignals(true);
    cboFormasPgto->clear();
    for (const auto& i : itens) cboFormasPgto->addItem(Q(i.codigo + " - " + i.descricao));
    cboFormasPgto->setCurrentIndex(formaPgto_->indice);
    cboFormasPgto->blockSignals(antes);
    // Filling the list selects a method without the exit handler's checks.
    if (formaPgto_->indice >= 0) {
        const std::string codigo = itens[formaPgto_->indice].codigo;
        if (!editor_->estado.FCarregando) editor_->Documento().Cabecalho().FORMAPGTO = codigo;
        editor_->DefinirFormaPgto(ambiente_.formaPgto ? ambiente_.formaPgto(codigo) : std::nullopt);
    }
    formaPgto_->FIndiceFormaPgtoAnterior = formaPgto_->indice;
}

void TfrmPedido::MostrarFormasPgto(const std::vector<TItemFormaPgto>& itens, int indice, bool painelParcelas) {
    AplicarFormasPgto(itens, indice, painelParcelas);
    Mostrar();
}

void TfrmPedido::AplicarFormasPgto(const std::vector<TItemFormaPgto>& itens, int indice, bool painelParcelas) {
    formaPgto_->lista = itens;
    formaPgto_->indice = indice >= 0 && indice < static_cast<int>(itens.size()) ? indice : -1;
    formaPgto_->painelParcelas = painelParcelas;
    const bool antes = cboFormasPgto->blockSignals(true);
    cboFormasPgto->clear();
    for (const auto& i : itens) cboFormasPgto->addItem(Q(i.codigo + " - " + i.descricao));
    cboFormasPgto->setCurrentIndex(formaPgto_->indice);
    cboFormasPgto->blockSignals(antes);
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
    formaPgto_->indice = cboFormasPgto->currentIndex();
    if (formaPgto_->indice >= 0 && formaPgto_->indice < static_cast<int>(formaPgto_->lista.size()))
        editor_->Documento().Cabecalho().FORMAPGTO = formaPgto_->lista[formaPgto_->indice].codigo;
    try {
        formaPgto_->ConfirmarFormaPgto();
    } catch (...) {
        // A refused change leaves the order with the method it had.
        cboFormasPgto->setCurrentIndex(formaPgto_->indice);
        if (formaPgto_->indice >= 0 && formaPgto_->indice < static_cast<int>(formaPgto_->lista.size()))
            editor_->Documento().Cabecalho().FORMAPGTO = formaPgto_->lista[formaPgto_->indice].codigo;
        throw;
    }
    // The method now chosen is the one a further leave compares with (a choice
    // made with the mouse is confirmed at once, and leaving the list later asks nothing again).
    formaPgto_->FIndiceFormaPgtoAnterior = formaPgto_->indice;
    Mostrar();
}

// ---- keys --------------------------------------------------------------------------------------------

bool TfrmPedido::PodeAlterar() const { return editor_->PodeAlterar(); }

bool TfrmPedido::TeclaDaJanela(const QKeyEvent& key) {
    const auto mods = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int k = key.key();
    if (mods == Qt::NoModifier)
        return k == Qt::Key_F3 || k == Qt::Key_F4 || k == Qt::Key_F6 || k == Qt::Key_F7 || k == Qt::Key_F8 ||
               k == Qt::Key_F10 || k == Qt::Key_F11 || k == Qt::Key_F12;
    if (mods == Qt::ControlModifier)
        return k == Qt::Key_D || k == Qt::Key_A || k == Qt::Key_I || k == Qt::Key_E || k == Qt::Key_T || k == Qt::Key_F;
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier)) return k == Qt::Key_D || k == Qt::Key_V || k == Qt::Key_C;
    if (mods == (Qt::ControlModifier | Qt::AltModifier)) return k == Qt::Key_D;
    if (mods == Qt::AltModifier) return k == Qt::Key_C;
    return false;
}

void TfrmPedido::EnterLancar() {
    // Leaving the typed box runs its checks; the item is posted only when the
    // focus could leave it.
    btnLancar->setFocus(Qt::OtherFocusReason);
    if (QApplication::focusWidget() != btnLancar) return;
    Lancar();
}

bool TfrmPedido::TeclaControle(int k, Qt::KeyboardModifiers mods) {
    const bool ctrl = mods == Qt::ControlModifier;
    const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
    const bool ctrlAlt = mods == (Qt::ControlModifier | Qt::AltModifier);
    if (!ctrl && !ctrlShift && !ctrlAlt) return false;
    // The discount, cancellation and price actions are enabled only while the order can change.
    const bool alterar = PodeAlterar() && !editor_->Documento().SomenteLeitura();
    auto executar = [this](const std::function<void()>& f) {
        ui::CallHandler([&] {
            try {
                f();
            } catch (...) {
                Mostrar();
                FocarCampoDoEditor();
                throw;
            }
            Mostrar();
            FocarCampoDoEditor();
        });
    };
    if (ctrl && k == Qt::Key_D) {
        if (alterar) executar([this] { editor_->HabilitarDescontoSubtotal(); });
    } else if (ctrlShift && k == Qt::Key_D) {
        if (alterar) executar([this] { editor_->DescontoPercentual(); });
    } else if (ctrlShift && k == Qt::Key_V) {
        if (alterar) executar([this] { editor_->DescontoValor(); });
    } else if (ctrlShift && k == Qt::Key_C) {
        if (alterar) executar([this] { editor_->EliminarCentavos(); });
    } else if (ctrlAlt && k == Qt::Key_D) {
        if (alterar)
            executar([this] {
                LerEntrada();
                editor_->HabilitarDescontoUnitario();
            });
    } else if (ctrl && k == Qt::Key_A) {
        if (alterar) executar([this] { editor_->HabilitarAcrescimo(); });
    } else if (ctrl && k == Qt::Key_I) {
        if (actCancelarItem->isVisible() && actCancelarItem->isEnabled()) actCancelarItem->trigger();
    } else if (ctrl && k == Qt::Key_T) {
        if (alterar) executar([this] { editor_->SelecionarTabelaPrecos(); });
    } else if (ctrl && k == Qt::Key_E) {
        // The delivery page, or the carrier page when it is the one shown.
        if (pgcEntrega->currentIndex() > 1) pgcEntrega->setCurrentIndex(0);
        if (QWidget* pagina = pgcEntrega->currentWidget()) pagina->setFocus();
        pgcEntrega->setFocus();
    } else if (ctrl && k == Qt::Key_F) {
        if (alterar)
            executar([this] {
                formaPgto_->HabilitarFormaPgto();
                cboFormasPgto->setEnabled(true);
                cboFormasPgto->setFocus();
            });
    } else {
        return false;
    }
    return true;
}

bool TfrmPedido::TeclaPressionada(QKeyEvent& key) {
    // A key the window takes for itself is input all the same (the idle time).
    Monitor()->ultima = Monitor()->Agora();
    const auto mods = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    QWidget* foco = QApplication::focusWidget();
    if (ui::IsPlainEnter(key)) {
        // "+" of the instalment panel as the default button adds the instalment.
        if (pnlCheques && btnAdicionarChq->isDefault() && pnlCheques->isVisible()) {
            ui::CallHandler([this] { AdicionarParcela(); });
            return true;
        }
        // Enter on "Lançar" posts the item, as a click does.
        if (foco == btnLancar) {
            if (btnLancar->isEnabled()) ui::CallHandler([this] { Lancar(); });
            return true;
        }
        // In the entry bar's quantity, price and discount boxes Enter posts the
        // item (with the company's Tab-on-Enter, from the discount box only).
        const bool entrada = foco == edtDesconto || foco == edtCodSubst ||
                             (!ambiente_.tabEnter && (foco == edtQtde || foco == edtValorUnit || foco == edtDescrServ));
        if (entrada && btnLancar->isEnabled()) {
            ui::CallHandler([this] { EnterLancar(); });
            return true;
        }
        if (!ambiente_.tabEnter || dbgItems->hasFocus() || btnLancar->isDefault()) return false;
        // The instalment fields, where a "0" in the product code would jump to,
        // are not on this window: Enter moves to the next field.
        focusNextChild();
        return true;
    }
    if (mods == Qt::AltModifier && key.key() == Qt::Key_C) {
        ExecutarCalculadora();
        return true;
    }
    // Ctrl+Enter breaks the line of the commercial conditions, as the panel says.
    if (mods == Qt::ControlModifier && (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && memCondicoes &&
        memCondicoes->hasFocus()) {
        memCondicoes->insertPlainText("\n");
        return true;
    }
    // The product code's own key filter: letters in upper case, only the
    // characters a code may hold.
    if (foco == edtCodigoProduto && !(mods & (Qt::ControlModifier | Qt::AltModifier)) && key.text().size() == 1) {
        const QChar q = key.text().front();
        if (q.unicode() >= 0x20 && q.unicode() < 0x7F) {
            char c = static_cast<char>(q.unicode());
            if (!TEditorPedido::FiltrarTeclaCodigo(c)) return true;
            if (c != q.unicode()) {
                edtCodigoProduto->insert(QString(QChar(c)));
                return true;
            }
        } else if (q.unicode() >= 0x7F) {
            return true;  // no accented letters nor signs in a code
        }
    }
    if (TeclaControle(key.key(), mods)) return true;
    if (mods != Qt::NoModifier || QApplication::mouseButtons() != Qt::NoButton) return false;
    const int k = key.key();
    if (k != Qt::Key_F3 && k != Qt::Key_F4 && k != Qt::Key_F6 && k != Qt::Key_F7 && k != Qt::Key_F8 &&
        k != Qt::Key_F10 && k != Qt::Key_F11 && k != Qt::Key_F12)
        return false;
    if (!PodeAlterar()) return true;  // every function key is ignored
    const bool pers3 = ambiente_.config.codCliente == 3;
    switch (k) {
        case Qt::Key_F3:
            TeclaF3();
            break;
        case Qt::Key_F4:
            if (formulario_->Tipo() != "O" && !pers3 && actImprimir->isVisible()) Imprimir();
            break;
        case Qt::Key_F6:
            // "Cliente (F6):" goes to the customer code.
            if (dbeCliente->isEnabled() && dbeCliente->isVisible()) dbeCliente->setFocus();
            break;
        case Qt::Key_F7:
            if (edtCodigoProduto->isEnabled() && edtCodigoProduto->isVisible()) edtCodigoProduto->setFocus();
            break;
        case Qt::Key_F8:
            if (!pers3) ExecutarFinaliza();
            break;
        case Qt::Key_F10:
            ExecutarNovo();
            break;
        case Qt::Key_F11:
            ExecutarAbrir();
            break;
        case Qt::Key_F12:
            if (!pers3) {
                auto& c = editor_->Documento().Cabecalho();
                c.DOMICILIO = c.DOMICILIO == "T" ? "F" : "T";
                MostrarCabecalho();
            }
            break;
        default:
            break;
    }
    return true;
}

void TfrmPedido::TeclaF3() {
    QWidget* foco = QApplication::focusWidget();
    if (foco == edtCodigoProduto) {
        editor_->PesquisarProduto();
        Mostrar();
        FocarCampoDoEditor();
    } else if (foco == dbeVendedor) {
        if (ambiente_.pesquisarVendedor)
            if (auto v = ambiente_.pesquisarVendedor()) {
                dbeVendedor->setText(QString::number(*v));
                SairVendedor();
            }
    } else if (foco == dbeCliente) {
        if (ambiente_.pesquisarCliente)
            if (auto c = ambiente_.pesquisarCliente()) {
                dbeCliente->setText(QString::number(*c));
                SairCliente();
            }
    } else if (foco == edtQtde || foco == edtDesconto) {
        LerEntrada();
        editor_->MostrarDescontoMaximo();
    }
}

// ---- salesperson password ----------------------------------------------------------------------------

bool TfrmPedido::SenhaVendedorExigida() const { return editor_->estado.FSenhaVendedorExigida; }

bool TfrmPedido::SolicitarSenhaVendedor() {
    if (!editor_->estado.FSenhaVendedorExigida) return true;
    tmrProtecaoSenhaVendedor->stop();
    int tempo = 0;
    const bool ok =
        ambiente_.senhaVendedor && ambiente_.senhaVendedor(editor_->Documento().Cabecalho().VENDEDOR_ID, tempo);
    if (ok) {
        tempoLiberacaoSenha_ = tempo;
        if (tempo > 0) {
            editor_->estado.FSenhaVendedorExigida = false;
            InstalarMonitorEntrada(ambiente_.relogioMs);
            tmrProtecaoSenhaVendedor->start();
        }
    }
    Mostrar();
    return ok;
}

void TfrmPedido::TimerProtecaoSenha() {
    const std::int64_t agora = ambiente_.relogioMs ? ambiente_.relogioMs() : Monitor()->Agora();
    const std::int64_t ociosoSeg = (agora - UltimaEntradaMs()) / 1000;
    if (ociosoSeg >= tempoLiberacaoSenha_ / 1000) {
        editor_->estado.FSenhaVendedorExigida = true;
        tmrProtecaoSenhaVendedor->stop();
    }
    Mostrar();
}

// ---- toolbar -----------------------------------------------------------------------------------------

void TfrmPedido::Imprimir() {
    if (ambiente_.imprimir) ambiente_.imprimir(*editor_, formulario_->Tipo());
}

void TfrmPedido::ImprimirEtiqueta() {
    const int tipo = formulario_->TipoEtiqueta();
    if (tipo >= 0 && ambiente_.imprimirEtiqueta)
        ambiente_.imprimirEtiqueta(tipo, editor_->Documento().Cabecalho().NUMERO);
}

void TfrmPedido::ExecutarNovo() {
    const std::string tipo = formulario_->TipoNovoDocumento();
    if (editor_->Ambiente().autorizacoes)
        VerificarAcessoNovoDocumento(tipo, ambiente_.config, *editor_->Ambiente().autorizacoes);
    if (ambiente_.abrirNovoPedido) ambiente_.abrirNovoPedido(tipo);
}

void TfrmPedido::ExecutarAbrir() {
    if (editor_->Ambiente().autorizacoes)
        VerificarAcessoAbrirDAV(ambiente_.config, *editor_->Ambiente().autorizacoes, ambiente_.gravarLog);
    if (ambiente_.abrirListaDAV) ambiente_.abrirListaDAV();
}

void TfrmPedido::ExecutarCalculadora() {
    if (ambiente_.programaCalculadora.empty()) {
        ui::ShowMessageBox("Nenhuma calculadora foi configurada nesta estação.", "Calculadora",
                           ui::MsgIcon::Information, ui::mbOk);
        return;
    }
    if (!ambiente_.iniciarProcesso || !ambiente_.iniciarProcesso(ambiente_.programaCalculadora))
        ui::MostrarAviso("Não foi possível iniciar a calculadora: " + ambiente_.programaCalculadora);
}

void TfrmPedido::ExecutarCancelar() {
    if (!ui::ConfirmarSimNao("Quer realmente cancelar?", "Confirme")) return;
    editor_->DescartarPedido();
    fechamentoAprovado_ = true;  // nothing to finalise on the way out
    Mostrar();
    FecharJanela();
}

void TfrmPedido::ExecutarFecha() {
    editor_->estado.FFechando = true;
    finalizacao_.FFechando = true;
    const auto& c = editor_->Documento().Cabecalho();
    // A new document never saved, without a customer, without items and
    // without a product typed in the entry bar holds nothing to keep.
    const bool vazio = editor_->estado.FNovoDocumento && !c.ID && !c.CLIENTE_ID && !editor_->Documento().TemItens() &&
                       edtCodigoProduto->text().trimmed().isEmpty();
    const bool pendente = editor_->Documento().Modificado() && !vazio;
    if (pendente && !editor_->Documento().SomenteLeitura()) {
        if (c.LFATURADO == "T") {
            if (ui::ShowMessageBox("Não é possível alterar pedido faturado, as alterações serão canceladas. Confirma "
                                   "o fechamento da janela?",
                                   "Fechar", ui::MsgIcon::Warning, ui::mbYesNo) != ui::mrYes) {
                editor_->estado.FFechando = finalizacao_.FFechando = false;
                return;
            }
        } else {
            const int r = ui::ShowMessageBox("Deseja salvar as alterações realizadas?", "Fechar", ui::MsgIcon::Warning,
                                             ui::mbYesNoCancel);
            if (r == ui::mrCancel) {
                editor_->estado.FFechando = finalizacao_.FFechando = false;
                return;
            }
            if (r == ui::mrYes) editor_->Salvar();
            // A quote not saved closes as it stands: nothing is finalised or printed.
            if (r == ui::mrNo && formulario_->Tipo() == "O") fechamentoAprovado_ = true;
        }
    }
    FecharJanela();
}

// A read-only order: every box shows, none takes input.
void TfrmPedido::AplicarSomenteLeitura() {
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->setReadOnly(true);
    for (QComboBox* c : findChildren<QComboBox*>()) c->setEnabled(false);
    chkDomicilio->setEnabled(false);
    btnLancar->setEnabled(false);
    if (memObservacao) memObservacao->setReadOnly(true);
    if (memCondicoes) memCondicoes->setReadOnly(true);
    // The boxes a clerk types into show the read-only colour.
    QPalette p = palette();
    p.setColor(QPalette::Base, p.color(QPalette::Window));
    for (QLineEdit* e : findChildren<QLineEdit*>()) e->setPalette(p);
}

void TfrmPedido::FecharJanela() {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void TfrmPedido::LerTotais() {
    TPainelTotais& t = editor_->totais;
    if (t.descontoSubtotalHabilitado) t.descontoSubtotal = Numero(edtDescontoSubtotal);
    if (t.acrescimoHabilitado) t.acrescimo = Numero(edtAcrescimo);
}

void TfrmPedido::SairDescontoSubtotal() {
    if (mostrando_ || !editor_->totais.descontoSubtotalHabilitado) return;
    LerTotais();
    try {
        editor_->SairDescontoSubtotal();
    } catch (...) {
        Mostrar();
        FocarCampoDoEditor();
        throw;
    }
    Mostrar();
}

void TfrmPedido::SairAcrescimo() {
    if (mostrando_ || !editor_->totais.acrescimoHabilitado) return;
    LerTotais();
    editor_->SairAcrescimo();
    Mostrar();
}

// ---- finalising --------------------------------------------------------------------------------------

bool TfrmPedido::TemItensSemRomaneio() {
    const auto id = editor_->Documento().Cabecalho().ID;
    if (!id || !ambiente_.conexao) return editor_->Documento().TemItens();
    db::Statement& st = db::Open(ambiente_.conexao->Database(), ambiente_.conexao->Transaction(),
                                 "select i.datainclusao, p.dh_ult_imp_rom from pedidos p inner join itemspedido i on "
                                 "(p.id = i.pedido_id) where id = :id",
                                 {{"id", *id}});
    bool r = false;
    while (!r && st.Fetch()) {
        const rtl::Variant inclusao = st.Value(0), impressao = st.Value(1);
        const double ti = inclusao.IsNull() ? -1e9 : inclusao.AsDateTime();
        const double tr = impressao.IsNull() ? -1e9 : impressao.AsDateTime();
        if (!(tr >= ti) || impressao.IsNull()) r = true;
    }
    st.Close();
    return r;
}

void TfrmPedido::Finalizar() {
    auto& c = editor_->Documento().Cabecalho();
    formulario_->AntesGravarCabecalho(c, editor_->estado.FFechando);
    ambiente_.finalizar(*editor_, *formulario_);
    TAcoesFinalizacao acoes;
    acoes.imprimir = [this] { Imprimir(); };
    acoes.imprimirRomaneio = [this](bool completo) {
        try {
            if (ambiente_.imprimirRomaneio && editor_->Documento().Cabecalho().ID)
                ambiente_.imprimirRomaneio(*editor_->Documento().Cabecalho().ID, completo);
        } catch (const rtl::EAbort&) {
        } catch (const std::exception& e) {
            ui::ShowExceptionBox(e);
        }
    };
    acoes.enviarRendiva = [this](std::int32_t& transacao) {
        return ambiente_.enviarRendiva && editor_->Documento().Cabecalho().ID &&
               ambiente_.enviarRendiva(*editor_->Documento().Cabecalho().ID, transacao);
    };
    acoes.temItensSemRomaneio = [this] { return TemItensSemRomaneio(); };
    acoes.logDebug = [](const std::string& texto) {
        if (auto logger = core::GetLogger()) logger->Debug(texto);
    };
    finalizacao_.FFechando = editor_->estado.FFechando;
    editor_->SetImprimindo(true);
    try {
        formulario_->AposFinalizar(c, TipoItensPedido(editor_->Documento()), ambiente_.config, finalizacao_, acoes);
    } catch (...) {
        editor_->SetImprimindo(false);
        throw;
    }
    editor_->SetImprimindo(false);
    editor_->estado.FFinalizado = true;
    Mostrar();
}

void TfrmPedido::ExecutarFinaliza() {
    if (!formulario_->ConfirmarFinalizacao()) return;
    Finalizar();
    if (!editor_->estado.FFechando && !finalizacao_.FFinalizandoParaRomaneio) FecharJanela();
}

// ---- closing -----------------------------------------------------------------------------------------

bool TfrmPedido::PodeFechar() {
    if (fechamentoAprovado_) return true;
    editor_->estado.FFechando = true;
    bool ok = true;
    if (editor_->Documento().TemItens() && !editor_->estado.FFinalizado && !editor_->Documento().SomenteLeitura() &&
        PodeAlterar())
        ok = ui::CallHandler([this] { Finalizar(); });
    editor_->estado.FFechando = false;
    return ok;
}

void TfrmPedido::AoFechar() {
    const auto id = editor_->Documento().Cabecalho().ID;
    if (!ambiente_.conexao || !id) return;
    TBloqueioPedido(ambiente_.conexao->Database(), ambiente_.conexao->Transaction()).DesbloquearPedido(*id);
}

void TfrmPedido::Encerrar() {
    fechamentoAprovado_ = true;
    actFecha->setEnabled(false);  // nothing is left to ask when it closes
    tmrProtecaoSenhaVendedor->stop();
    ui::CallHandler([this] { AoFechar(); });
}

void TfrmPedido::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) ui::CallHandler([this] { ExecutarAbrir(); });
    QWidget::mousePressEvent(event);
}

void TfrmPedido::closeEvent(QCloseEvent* event) {
    if (!PodeFechar()) {
        event->ignore();
        return;
    }
    if (!ui::CallHandler([this] { AoFechar(); })) {
        event->ignore();
        return;
    }
    fechamentoAprovado_ = true;
    tmrProtecaoSenhaVendedor->stop();
    event->accept();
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
        {actImprimir, ui::TImageLists::ipdImprimir},
        {actFinaliza, ui::TImageLists::ipdFinaliza},
        {actEtiqueta, ui::TImageLists::ipdEtiqueta},
        {actCancelarItem, ui::TImageLists::ipdCancelarItem},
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
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
}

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
        editor_->SairQtdeDiasCheque();
        MostrarParcelas();
    });
    ui::SetOnExit(edtDiasAuto, [this] {
        LerParcelas();
        editor_->SairQtdeDiasCheque();
        MostrarParcelas();
    });
    ui::SetOnEnter(edtDataCheque, [this] { btnAdicionarChq->setDefault(TipoLancamentoCheques() == 0); });
    ui::SetOnExit(edtDataCheque, [this] {
        btnAdicionarChq->setDefault(false);
        LerParcelas();
    });
    ui::SetOnEnter(edtValorCheque, [this] { btnAdicionarChq->setDefault(TipoLancamentoCheques() == 1); });
    ui::SetOnExit(edtValorCheque, [this] { LerParcelas(); });
    MostrarModoParcelas(editor_->parcelas.modo);
    layoutBaixo_->insertWidget(1, pnlCheques);
}

int TfrmPedido::TipoLancamentoCheques() const {
    if (!pnlCheques) return editor_->parcelas.modo;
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
    editor_->AplicarTipoLancamentoCheques(modo);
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
    TPainelParcelas& p = editor_->parcelas;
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
    const TPainelParcelas& p = editor_->parcelas;
    DefinirVisivel(pnlCheques, formaPgto_->painelParcelas);
    edtQtdeDiasCheque->setText(Q(rtl::Format("%.2d", p.qtdeDiasCheque)));
    edtDataCheque->setText(p.dataCheque ? Q(rtl::FormatDateTime("dd/mm/yyyy", *p.dataCheque)) : QString());
    edtValorCheque->setText(Valor(p.valorCheque));
    edtQtdeParcelas->setValue(p.qtdeParcelas);
    edtDiasAuto->setText(Q(rtl::Format("%.2d", p.diasAuto)));
    edtParcelado->setText(Valor(editor_->totais.parcelado));
    edtPrzMedio->setText(QString::number(static_cast<int>(editor_->totais.prazoMedio)));
    static_cast<TModeloParcelas*>(modeloParcelas_)->Recarregar();
}

void TfrmPedido::FocarCampoDoEditor() {
    QWidget* w = nullptr;
    switch (editor_->foco) {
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
            w = edtDescontoSubtotal;
            break;
        case TCampoPedido::Acrescimo:
            w = edtAcrescimo;
            break;
        default:
            break;
    }
    editor_->foco = TCampoPedido::Nenhum;
    if (!w || !w->isVisible() || !w->isEnabled()) return;
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
}

void TfrmPedido::AdicionarParcela() {
    LerParcelas();
    try {
        editor_->AdicionarParcela();
    } catch (...) {
        MostrarParcelas();
        FocarCampoDoEditor();
        throw;
    }
    Mostrar();
    FocarCampoDoEditor();
}

void TfrmPedido::LimparParcelas() {
    editor_->LimparParcelas();
    Mostrar();
}

void TfrmPedido::GerarParcelas() {
    LerParcelas();
    editor_->GerarParcelas();
    Mostrar();
}

// ---- delivery address --------------------------------------------------------------------------------

void TfrmPedido::MostrarEnderecoEntrega() {
    const auto& c = editor_->Documento().Cabecalho();
    std::string texto;
    if (c.END_ENTREGA_ID && !c.AENDERECO.empty()) {
        texto = c.AENDERECO;
        if (c.NNUMERO > 0) texto += ", " + std::to_string(c.NNUMERO);
        if (!c.ABAIRRO.empty()) texto += " - " + c.ABAIRRO;
        if (!c.ACIDADE.empty()) texto += " - " + c.ACIDADE + (c.AUF.empty() ? "" : "/" + c.AUF);
        if (!c.ACEP.empty()) texto += " - CEP " + c.ACEP;
    }
    lblEnderecoEntrega->setText(Q(texto));
    // Only an order without a registered customer takes a new address here.
    spdAdicionarEndereco->setEnabled(!c.CLIENTE_ID && PodeAlterar() && !editor_->Documento().SomenteLeitura());
}

void TfrmPedido::AdicionarEndereco() {
    auto& c = editor_->Documento().Cabecalho();
    if (c.CLIENTE_ID || !PodeAlterar() || editor_->Documento().SomenteLeitura()) return;
    std::int32_t id = 0;
    bool ok = false;
    if (ambiente_.cadastrarEndereco) {
        ok = ambiente_.cadastrarEndereco(std::nullopt, id);
    } else {
        if (!ambiente_.conexao) throw core::EOperacaoInvalida("Sem conexão com o banco de dados");
        ok = TfrmDlgCadEnderecos::Cadastrar(ambiente_.conexao->Database(), ambiente_.conexao->Transaction(),
                                            std::nullopt, id);
    }
    if (!ok) return;
    editor_->Documento().EditarCabecalho();
    c.END_ENTREGA_ID = id;
    if (ambiente_.conexao) CarregarEnderecoEntrega(ambiente_.conexao->Database(), ambiente_.conexao->Transaction(), c);
    MostrarEnderecoEntrega();
}

// ---- quote conditions and approval -------------------------------------------------------------------

void TfrmPedido::MostrarCondicoes(bool visivel) {
    if (!pnlCondComerc) return;
    pnlCondComerc->setVisible(visivel);
    if (visivel) memCondicoes->setFocus();
}

void TfrmPedido::ExecutarAprovar() {
    if (!actAprovar->isEnabled()) return;
    const std::int32_t numero = editor_->Documento().Cabecalho().NUMERO;
    if (ambiente_.aprovarOrcamento)
        ambiente_.aprovarOrcamento(numero);
    else
        TfrmDlgAprovarOrcamento::Executar(numero);
}

// ---- further buttons ---------------------------------------------------------------------------------

void TfrmPedido::AtualizarAcoes() {
    const auto& doc = editor_->Documento();
    const bool alterar = PodeAlterar() && !doc.SomenteLeitura();
    actInfoPedido->setEnabled(doc.Cabecalho().ID.has_value());
    actMesclar->setEnabled(alterar && MesclagemHabilitada(*editor_));
    actFotos->setEnabled(doc.TemItens() || editor_->entrada.produto.has_value());
    actCarregarOrcamento->setEnabled(alterar && !doc.TemItens());
    const int coluna = dbgItems->currentIndex().isValid() ? dbgItems->currentIndex().column() : -1;
    actCopiarParaTodos->setEnabled(alterar && doc.TemItens() && coluna == 2);
    actExportar->setEnabled(doc.TemItens());
}

std::string TfrmPedido::ProdutoParaConsulta(bool& daGrade, bool linhaSemEntrada) {
    daGrade = dbgItems->hasFocus() || (linhaSemEntrada && !editor_->entrada.produto && modeloItens_->rowCount() > 0);
    if (!daGrade) return editor_->entrada.produto ? editor_->entrada.produto->codigo : std::string();
    auto* modelo = static_cast<TModeloItens*>(modeloItens_);
    if (modelo->rowCount() == 0) return {};
    const int linha = dbgItems->currentIndex().isValid() ? dbgItems->currentIndex().row() : 0;
    const auto* item = editor_->Documento().LocalizarItem(modelo->ItemDaLinha(linha));
    return item ? item->atual.PRODUTO_ID : std::string();
}

void TfrmPedido::ExecutarEstoqueLojas() {
    bool daGrade = false;
    const std::string codigo = ProdutoParaConsulta(daGrade, true);
    if (daGrade && codigo.empty()) {
        ui::ShowMessageBox("Não foi selecionado nenhum item para realizar a consulta do estoque nas lojas",
                           "Consultar estoque das lojas", ui::MsgIcon::Information, ui::mbOk);
        return;
    }
    if (codigo.empty()) throw app::EValidationError("Informe um produto válido e tente novamente");
    ConsultarEstoqueLojas(codigo);
}

void TfrmPedido::ConsultarEstoqueLojas(const std::string& codigo) {
    {
        // Showing the page here asks nothing more of it.
        const QSignalBlocker bloqueio(pgcEntrega);
        pgcEntrega->setCurrentWidget(tsEstoqueLojas);
    }
    if (ambiente_.consultarEstoqueLojas) {
        ambiente_.consultarEstoqueLojas(codigo);
        return;
    }
    // The frame (and its model, which asks the other stores) is made on the first query.
    if (!fmeEstoqueLojas) {
        fmeEstoqueLojas = new forms::TfmeEstoqueLojas(tsEstoqueLojas, forms::TfmeEstoqueLojas::TDisposicao::Lateral);
        tsEstoqueLojas->layout()->addWidget(fmeEstoqueLojas);
    }
    fmeEstoqueLojas->ConsultarProduto(codigo);
}

void TfrmPedido::ExecutarFotos() {
    bool daGrade = false;
    const std::string codigo = ProdutoParaConsulta(daGrade);
    if (daGrade && codigo.empty()) return;
    if (!daGrade && !editor_->entrada.produto)
        throw app::EValidationError("Informe um produto válido e tente novamente");
    const brevanto::TProductImageData d = DadosImagemProduto();
    // The grid item's product no longer found: its fields came back empty.
    if (daGrade && d.codigo.empty()) throw core::ERecNotFoundError("Erro: Produto não encontrado.");
    if (ambiente_.visualizarFotos)
        ambiente_.visualizarFotos(d, 1);
    else
        forms::TfrmDlgProductImageView::Mostrar(d, 1);
}

void TfrmPedido::ExecutarSitCliente() {
    // The limits read by the query are shown even when it ends in a warning or an abort.
    try {
        credito_->ConsultarSituacao();
    } catch (...) {
        MostrarLimites();
        throw;
    }
    MostrarLimites();
}

void TfrmPedido::RestaurarCursorMiniaturas() {
    if (!cursorMiniaturas_) return;
    cursorMiniaturas_ = false;
    QApplication::restoreOverrideCursor();
}

brevanto::TProductImageData TfrmPedido::DadosImagemProduto() {
    brevanto::TProductImageData d;
    d.codIdentServidorFotos = ambiente_.codIdentServidorFotos;
    bool daGrade = false;
    const std::string codigo = ProdutoParaConsulta(daGrade);
    std::optional<TProdutoPedido> produto;
    if (daGrade) {
        if (!codigo.empty() && editor_->Ambiente().produtos) produto = editor_->Ambiente().produtos->Abrir(codigo);
    } else {
        produto = editor_->entrada.produto;
    }
    if (!produto) return d;  // every field left empty
    d.codigo = produto->codigo;
    d.descricao = produto->descricao;
    d.referencia = produto->referencia;
    d.codigoBarras = produto->codBarras;
    d.preco = produto->precos[1];
    d.aplicacao = produto->observacao;
    d.productId = produto->productId;
    return d;
}

void TfrmPedido::CarregarMiniaturas(const std::string& productId) {
    RestaurarCursorMiniaturas();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursorMiniaturas_ = true;
    struct Restaurar {
        TfrmPedido* janela;
        ~Restaurar() { janela->RestaurarCursorMiniaturas(); }
    } restaurar{this};
    fmeThumbnails->Limpar();
    if (rtl::Trim(productId).empty()) return;
    fmeThumbnails->CarregarFotos(DadosImagemProduto(), editor_->Parametros().usaConferenciaWms);
}

void TfrmPedido::MostrarFotosItem(int foto) {
    const brevanto::TProductImageData d = DadosImagemProduto();
    if (rtl::Trim(d.codigo).empty()) throw app::ERecNotFoundError("Informe um item válido e tente novamente");
    if (ambiente_.visualizarFotos)
        ambiente_.visualizarFotos(d, foto);
    else
        forms::TfrmDlgProductImageView::Mostrar(d, foto);
}

void TfrmPedido::LimparCacheFotos() {
    fmeThumbnails->LimparCache(DadosImagemProduto(), editor_->Parametros().usaConferenciaWms);
}

void TfrmPedido::ExecutarInfoPedido() {
    const auto id = editor_->Documento().Cabecalho().ID;
    if (!id) return;
    if (ambiente_.infoPedido)
        ambiente_.infoPedido(*id);
    else if (ambiente_.conexao)
        TfrmDlgInfoPedidoOS::Exibir(ambiente_.conexao->Database(), ambiente_.conexao->Transaction(), false, *id);
}

void TfrmPedido::ExecutarMesclar() {
    if (!ambiente_.conexao) return;
    VerificarMesclagem(*editor_, ambiente_.usuarioSupervisor);
    const auto& c = editor_->Documento().Cabecalho();
    std::vector<std::int32_t> pedidos;
    int tipoPreco = static_cast<int>(TTipoPrecoMesclagem::Media);
    bool ok = false;
    if (ambiente_.escolherPedidosMesclagem) {
        ok = ambiente_.escolherPedidosMesclagem(*c.CLIENTE_ID, c.NOMECLIENTE, pedidos, tipoPreco);
    } else {
        TfrmWizard_EscolheRoderad wizard(*c.CLIENTE_ID, c.NOMECLIENTE, ambiente_.conexao->Database(),
                                         ambiente_.conexao->Transaction(), this);
        ok = ui::ExecDialog(wizard) == QDialog::Accepted;
        for (const TPedidoAUnificar& p : wizard.Selecionados()) pedidos.push_back(p.id);
        tipoPreco = static_cast<int>(wizard.TipoPreco());
    }
    if (!ok || pedidos.empty()) return;
    if (tipoPreco < 0 || tipoPreco > 2) tipoPreco = static_cast<int>(TTipoPrecoMesclagem::Media);
    try {
        MesclarPedidosNoEditor(*editor_, ambiente_.conexao->Database(), ambiente_.conexao->Transaction(), pedidos,
                               static_cast<TTipoPrecoMesclagem>(tipoPreco), rtl::Now());
    } catch (...) {
        Mostrar();
        throw;
    }
    Mostrar();
}

void TfrmPedido::ExecutarCarregarOrcamento() {
    if (!ambiente_.conexao) return;
    const auto& c = editor_->Documento().Cabecalho();
    if (!c.CLIENTE_ID && formulario_->Tipo() != "P")
        throw app::EValidationError("Informe um cliente válido e tente novamente.");
    ValidarVendedor(ambiente_.conexao->Database(), ambiente_.conexao->Transaction(), c.VENDEDOR_ID);
    ValidarCorretor(ambiente_.conexao->Database(), ambiente_.conexao->Transaction(), c.CORRETOR_ID);
    std::int32_t numero = 0;
    const bool ok = ambiente_.obterNumOrcamento
                        ? ambiente_.obterNumOrcamento(numero)
                        : TfrmDlgObterNumOrcamento::Executar(&ambiente_.conexao->Database(), numero);
    if (!ok) return;
    const TOrcamentoCarga orcamento = LerOrcamentoParaCarga(ambiente_.conexao->Database(), numero);
    try {
        CarregarItensOrcamento(*editor_, orcamento, rtl::Now());
    } catch (...) {
        Mostrar();
        throw;
    }
    Mostrar();
}

void TfrmPedido::ExecutarCopiarParaTodos() {
    const QModelIndex atual = dbgItems->currentIndex();
    // The description column carries the free description of services.
    if (!atual.isValid() || atual.column() != 2) return;
    const std::int32_t item = static_cast<TModeloItens*>(modeloItens_)->ItemDaLinha(atual.row());
    if (item == 0) return;
    CopiarValorParaTodos(*editor_, item, "DESCR_SERVICO");
    Mostrar();
}

void TfrmPedido::ExecutarParticipantes() {
    std::vector<const TPedidoUnificado*> unificados;
    for (const auto& l : editor_->Documento().LinhasUnificados())
        if (!l.Excluida()) unificados.push_back(&l.atual);
    if (unificados.empty()) {
        ui::ShowMessageBox("Este pedido não é um pedido unificado. ", "Roderad Unificados", ui::MsgIcon::Information,
                           ui::mbOk);
        return;
    }
    if (editor_->estado.FNovoDocumento) {
        ui::ShowMessageBox("Opção indisponível no momente, salve ou finalize o pedido e tente novamente!",
                           "Roderad Unificados", ui::MsgIcon::Information, ui::mbOk);
        return;
    }
    std::string texto = "Listagem de pedidos:";
    for (const TPedidoUnificado* u : unificados)
        texto += "\n" + rtl::Format("%.10d", u->NUMERO) + "   " +
                 (u->DATAEMISSAO ? rtl::FormatDateTime("dd/mm/yyyy", *u->DATAEMISSAO) : std::string("          ")) +
                 "   " + rtl::FormatFloat("##,##0.00", u->VALORPEDIDO);
    ui::ShowMessageBox(texto, "Roderad Unificados", ui::MsgIcon::Information, ui::mbOk);
}

void TfrmPedido::ExecutarExportar() {
    // The grid's rows in a table of their own, read by the grid export.
    db::TClientDataSet dados("Items");
    dados.AddField("ITEM_ID", db::ftInteger);
    dados.AddField("PRODUTO_ID", db::ftString, 14);
    dados.AddField("DESCRICAO", db::ftString, 120);
    dados.AddField("QTDE", db::ftFloat);
    dados.AddField("AUNIDADE", db::ftString, 3);
    dados.AddField("VALORUNIT", db::ftFloat);
    dados.AddField("DESCONTO", db::ftFloat);
    dados.AddField("TOTAL", db::ftFloat);
    dados.CreateDataSet();
    dados.FieldByName("QTDE").SetDisplayFormat("#,##0.000");
    dados.FieldByName("VALORUNIT").SetDisplayFormat("#,##0.00");
    dados.FieldByName("DESCONTO").SetDisplayFormat("#,##0.000");
    dados.FieldByName("TOTAL").SetDisplayFormat("#,##0.00");
    for (const TItemPedidoLinha* i : editor_->ItensOrdenados()) {
        dados.Append();
        dados.FieldByName("ITEM_ID").SetAsInteger(i->ITEM_ID);
        dados.FieldByName("PRODUTO_ID").SetAsString(i->PRODUTO_ID);
        dados.FieldByName("DESCRICAO").SetAsString(i->DESCR_SERVICO.empty() ? i->ADESCRICAO : i->DESCR_SERVICO);
        dados.FieldByName("QTDE").SetAsFloat(i->QTDE);
        dados.FieldByName("AUNIDADE").SetAsString(i->AUNIDADE);
        dados.FieldByName("VALORUNIT").SetAsFloat(i->VALORUNIT);
        dados.FieldByName("DESCONTO").SetAsFloat(i->DESCONTO);
        dados.FieldByName("TOTAL").SetAsFloat(editor_->GetValorLiquidoItem(*i));
        dados.Post();
    }
    dados.First();
    ui::TDBGridModel grade;
    grade.SetColumns({{"ITEM_ID", "Item", 0, true, ui::TColumnAlignment::Default, ""},
                      {"PRODUTO_ID", "Código", 0, true, ui::TColumnAlignment::Default, ""},
                      {"DESCRICAO", "Descrição", 0, true, ui::TColumnAlignment::Default, ""},
                      {"QTDE", "Qtde", 0, true, ui::TColumnAlignment::Default, ""},
                      {"AUNIDADE", "UN", 0, true, ui::TColumnAlignment::Default, ""},
                      {"VALORUNIT", "Vr Unit", 0, true, ui::TColumnAlignment::Default, ""},
                      {"DESCONTO", "Desc%", 0, true, ui::TColumnAlignment::Default, ""},
                      {"TOTAL", "Total", 0, true, ui::TColumnAlignment::Default, ""}});
    grade.SetDataSet(&dados);
    forms::TmxDCDBGridExport exportador;
    exportador.SetDBGrid(&grade);
    exportador.DateFormat = "dd/mm/yyyy";
    exportador.TimeFormat = "hh:nn";
    if (ambiente_.exportarGrade)
        ambiente_.exportarGrade(exportador);
    else
        forms::TfrmDlgExportarGrade::Exportar(exportador, "Itens do pedido");
}

}  // namespace roderad
