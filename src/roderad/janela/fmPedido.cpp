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

#include "brevanto/dmClientes.h"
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
#include "forms/qvIconeBusca.h"
#include "frClientePedido.h"
#include "frIntermediadorPedido.h"
#include "frTotaisPedido.h"
#include "frTransportadoraPedido.h"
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
#include "uLimitesJanelaPedido.h"
#include "ui/DBGridModel.h"
#include "ui/DialogService.h"
#include "ui/FocusExit.h"
#include "ui/KeyPreview.h"
#include "ui/LayoutAdaptavel.h"
#include "ui/SelectOnEntry.h"
#include "ui/dmImageLists.h"

#include "fmPedidoAuxiliares.h"
#include "frItensPedido.h"

namespace roderad {

using namespace tela_pedido;

// ---- creation ----------------------------------------------------------------------------------------

TfrmPedido::TfrmPedido(TAmbienteJanelaPedido ambiente, std::unique_ptr<TEditorPedido> editor, const std::string& titulo,
                       QWidget* parent, const std::vector<TItemFormaPgto>* formasPgto, int indiceFormaPgto,
                       bool painelParcelas)
    : QWidget(parent), ambiente_(std::move(ambiente)), editor_(std::move(editor)) {
    // The finalisation belongs to the surroundings; there is no other way to finalise.
    if (!ambiente_.criarFinalizacao)
        throw core::EArgumentoInvalido("A janela de pedido precisa da finalização do pedido");
    setObjectName("frmPedido");
    setAttribute(Qt::WA_DeleteOnClose);
    formulario_ = TFormularioPedido::Criar(editor_->Politica().Tipo());
    InstalarMonitorEntrada(ambiente_.relogioMs);
    CriarControles();

    // The editor's outside steps that belong to the window.
    editor_->Ambiente().solicitarSenhaVendedor = [this] { return SolicitarSenhaVendedor(); };
    // The salesperson before an item is posted.
    LigarVendedor();
    // The window's own dialogs (the product search, the number prompt, the
    // item cancellation, the price table), unless the surroundings gave them.
    PreencherDialogosPedido(editor_->dialogos, true);
    if (!editor_->Ambiente().nomeVendedor && ambiente_.nomeVendedor)
        editor_->Ambiente().nomeVendedor = [this] {
            return ambiente_.nomeVendedor(editor_->Documento().Cabecalho().VENDEDOR_ID);
        };

    TAmbienteCliente ac;
    if (ambiente_.localizarCliente) ac.localizar = [this](std::int32_t codigo) { return ClienteCadastrado(codigo); };
    ac.focarCliente = [this] { dbeCliente->setFocus(); };
    ac.carregarFormasPgto = [this] {
        CarregarFormasPgto();
        return static_cast<int>(formaPgto_->lista.size());
    };
    ac.saldoCredito = ambiente_.saldoCredito;
    // The price-policy refresh when a consumer order gets a customer: the
    // prices of the customer now on the order.
    ac.atualizarPrecos = [this] {
        const auto& c = editor_->Documento().Cabecalho();
        if (c.CLIENTE_ID && ambiente_.localizarCliente)
            if (auto cad = ClienteCadastrado(*c.CLIENTE_ID)) {
                TClientePedido cliente;
                if (editor_->Cliente()) cliente = *editor_->Cliente();
                cliente.codigo = cad->codigo;
                cliente.nome = cad->nome;
                cliente.classeAbc = cad->classeAbc;
                editor_->DefinirCliente(cliente);
            }
        editor_->AtualizarPoliticaPrecos();
    };
    ac.escolherTipoVenda = ambiente_.escolherTipoVenda;
    ac.mostrarObsClientePedido = ambiente_.mostrarObsClientePedido.value_or(false);
    ac.travarVdrCliente = ambiente_.travarVdrCliente.value_or(false);
    ac.usarFPCliente = ambiente_.usarFPCliente.value_or(false);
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
    LigarEntregaFormaPgto(af);
    // The customers' own payment methods: which a customer may use and its default one.
    af.usarFPCliente = ambiente_.usarFPCliente.value_or(false);
    af.recalcDescAoMudarFormaPgtoPed = ambiente_.recalcDescAoMudarFormaPgtoPed.value_or(false);
    if (brevanto::TConnection* conexao = ambiente_.conexao) {
        af.disponivelCliente = [conexao, usar = af.usarFPCliente](std::optional<std::int32_t> cliente,
                                                                  const std::string& codigo) {
            return FormaPgtoDisponivelCliente(conexao->Database(), conexao->Transaction(), usar, cliente, codigo);
        };
        af.pagamentoPadraoCliente = [this, conexao]() -> std::string {
            const auto& c = editor_->Documento().Cabecalho();
            if (!c.CLIENTE_ID) return {};
            return brevanto::TClientes::GetPagamento(conexao->Database(), conexao->Transaction(),
                                                     rtl::Variant(*c.CLIENTE_ID));
        };
    }
    formaPgto_ = std::make_unique<TRegrasFormaPgto>(*editor_, std::move(af));
    // The broker an order must have when the company asks for one (posting and saving check it).
    if (!editor_->Ambiente().verificarCorretorInformado)
        editor_->Ambiente().verificarCorretorInformado = [this] {
            try {
                VerificarCorretorInformado(editor_->Documento().Cabecalho().CORRETOR_ID);
            } catch (...) {
                fmeCliente_->FocarCorretor();
                throw;
            }
        };

    AplicarAparencia();
    // The instalment-entry mode kept for the user (0 when none).
    ui::CallHandler([this] {
        SelecionarModoParcelas(ambiente_.lerTipoLancamentoCheques ? ambiente_.lerTipoLancamentoCheques() : 0);
    });
    // A user with a salesperson code of his own chooses another only with the key.
    if (auto* aut = editor_->Ambiente().autorizacoes.get()) {
        if (ambiente_.config.vendedorUsuario) vendedorPermitido_ = aut->TemPermissao("PED_OUTROS_VEND");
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
        // The kind of sale the order was keyed with (personalization 10) stays its own.
        cliente_->FTipoVenda = editor_->estado.FTipoVenda = editor_->Documento().Cabecalho().TIPO_VENDA == "A" ? 1 : 0;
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
    CriarAcoesItens();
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
    // Room for a customer name even in a narrow window; a wide one gives it the header's spare width.
    dbeNomeCliente->setMinimumWidth(dbeNomeCliente->fontMetrics().averageCharWidth() * 25);
    dbeVendedor = campo("dbeVendedor", 70);
    // A narrow window still shows the whole code ("%.5d").
    dbeVendedor->setMinimumWidth(dbeVendedor->fontMetrics().horizontalAdvance("000000") + 8);
    dlcbVendedor = new QComboBox(this);
    dlcbVendedor->setObjectName("dlcbVendedor");
    dlcbVendedor->setMinimumWidth(140);
    lblFormaPgto = new QLabel("Forma Pgto:", this);
    cboFormasPgto = new QComboBox(this);
    cboFormasPgto->setObjectName("cboFormasPgto");
    lblIndPres = new QLabel("Ind. Presença:", this);
    cboIndPres = TPainelEntregaPedido::CriarLista(this, "cboIndPres", IndicadoresPresenca(), 19, 72);
    // A narrow window shows the start of the indicator's description.
    cboIndPres->setMinimumWidth(cboIndPres->fontMetrics().averageCharWidth() * 6);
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
        vendedor->addWidget(dlcbVendedor, 1);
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
        // Room for the values from the start, so the labels beside them keep
        // their whole text when a customer's amounts arrive.
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(coluna == 1 ? "999.999,99" : "99.999,99"));
        limite->addWidget(l, linha, coluna);
        return l;
    };
    lblLimiteTotal = rotuloLimite("Limite p/ compras parcel.:", "lblLimiteTotal", 0, 1);
    lblLimiteParcial = rotuloLimite("Limite parcial disponível:", "lblLimiteParcial", 1, 1);
    lblQtdPedPendentes = rotuloLimite("Roderad pendentes:", "lblQtdPedPendentes", 2, 1);
    lblVrPedPendentes = rotuloLimite(nullptr, "lblVrPedPendentes", 2, 2);
    lblLimiteDisponivel = rotuloLimite("Limite Disponível:", "lblLimiteDisponivel", 3, 1);
    cab->setColumnStretch(2, 1);
    cab->setColumnStretch(6, 1);
    CriarCabecalhoCliente(cab);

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
    // The product search, as F3 in the code: the button takes no focus, so the code stays the active box.
    spdFindProduto = new QToolButton(this);
    spdFindProduto->setObjectName("spdFindProduto");
    spdFindProduto->setIcon(forms::IconeBusca());
    spdFindProduto->setToolTip("Pesquisar produto (F3)");
    spdFindProduto->setFocusPolicy(Qt::NoFocus);
    connect(spdFindProduto, &QToolButton::clicked, this, [this] {
        ui::CallHandler([this] {
            if (!PodeAlterar() || editor_->Documento().SomenteLeitura()) return;
            edtCodigoProduto->setFocus();
            TeclaF3();
        });
    });
    barra->addWidget(spdFindProduto, 1, col++);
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
    // The header and the entry bar, each label right above its box, with the
    // customer's limits and the product's stock beside them (under them in a
    // narrow window).
    auto* campos = new QVBoxLayout;
    campos->setContentsMargins(0, 0, 0, 0);
    campos->addLayout(cab);
    campos->addLayout(barra);
    campos->addStretch(1);
    auto* grupos = new QHBoxLayout;
    grupos->setContentsMargins(0, 0, 0, 0);
    grupos->addWidget(grpEstoque, 0, Qt::AlignTop);
    grupos->addWidget(grpLimite, 0, Qt::AlignTop);
    auto* topo = new ui::TLayoutAdaptavel;
    topo->SetPrincipal(campos);
    topo->SetLateral(grupos);
    raiz->addLayout(topo);

    // Item grid and its footer.
    {
        TConfigGradeItens grade;
        grade.tipoDocumento = formulario_->Tipo();
        grade.ipiVisivel =
            !formulario_->Aparencia(ambiente_.config).ipiSempreOculto && editor_->Parametros().equiparadaIndustria;
        grade.personalizacao = ambiente_.config.codCliente;
        fmeItens_ = new TfmeItensPedido(*editor_, grade, this);
    }
    // A change to an item also asks the quote's refusal of an approved quote.
    fmeItens_->antesDeAlterar = [this] {
        formulario_->AntesGravarCabecalho(editor_->Documento().Cabecalho(), editor_->estado.FFechando);
    };
    connect(fmeItens_, &TfmeItensPedido::alterado, this, [this] { Mostrar(); });
    // Leaving an empty grid lets "Mesclar" be chosen.
    connect(fmeItens_, &TfmeItensPedido::saiu, this, [this] {
        if (!editor_->Documento().TemItens()) actMesclar->setEnabled(true);
    });
    // The product's photos sit beside the item grid, so the entry bar keeps its width.
    auto* linhaItens = new QHBoxLayout;
    linhaItens->addWidget(fmeItens_, 1);
    linhaItens->addWidget(fmeThumbnails, 0, Qt::AlignTop);
    raiz->addLayout(linhaItens, 3);
    mnuItens = new QMenu(fmeItens_);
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
    connect(fmeItens_, &TfmeItensPedido::menuSolicitado, this, [this](const QPoint& ponto) {
        AtualizarAcoes();
        mnuItens->popup(ponto);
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
    lblRodapeTotal = new QLabel(this);
    lblRodapeTotal->setObjectName("lblRodapeTotal");
    lblRodapeTotal->setMinimumWidth(90);
    lblRodapeTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rodape->addWidget(lblQtdeItens);
    rodape->addStretch();
    rodape->addWidget(new QLabel("Total:", this));
    rodape->addWidget(lblRodapeTotal);
    raiz->addLayout(rodape);

    // Totals panel and pages.
    auto* baixo = new QHBoxLayout;
    pgcEntrega = new QTabWidget(this);
    pgcEntrega->setObjectName("pgcEntrega");
    CriarPaginasEntrega();
    if (orcamento) {
        btnCondComerc = new QPushButton(QString::fromUtf8("Condições de Comercialização (F8)"), this);
        btnCondComerc->setObjectName("btnCondComerc");
        connect(btnCondComerc, &QPushButton::clicked, this, [this] { MostrarCondicoes(true); });
        transportadora_->AdicionarBotao(btnCondComerc);
    }
    // The carrier's label names the key that reaches it (the quote's Ctrl+E).
    transportadora_->DefinirRotulo(formulario_->Aparencia(ambiente_.config).rotuloTransportadora);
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
    CriarTotais(baixo);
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
    connect(edtCodigoProduto, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t.trimmed().isEmpty()) EsquecerProduto();
    });
    ui::SetOnExit(edtQtde, [this] { SairQuantidade(); });
    ui::SetOnEnter(edtValorUnit, [this] {
        LerEntrada();
        editor_->EntrarPrecoUnitario();
        MostrarEntrada();
    });
    ui::SetOnExit(edtValorUnit, [this] { SairPrecoUnitario(); });
    ui::SetOnExit(edtPrazoEntrega, [this] { LerPrazoEntrega(); });
    ui::SetOnEnter(dbeCliente, [this] { cliente_->EntrarCodigoCliente(); });
    ui::SetOnExit(dbeCliente, [this] { SairCliente(); });
    ui::SetOnExit(dbeVendedor, [this] { SairVendedor(); });
    // dbeNomeClienteEnter: a consumer's blank name becomes "CONSUMIDOR", selected
    // to be typed over; any other name is entered at its start.
    ui::SetOnEnter(dbeNomeCliente, [this] {
        if (mostrando_ || editor_->Documento().SomenteLeitura() || dbeNomeCliente->isReadOnly()) return;
        if (cliente_->EntrarNomeCliente()) {
            dbeNomeCliente->setText(Q(editor_->Documento().Cabecalho().NOMECLIENTE));
            dbeNomeCliente->selectAll();
        } else {
            dbeNomeCliente->setCursorPosition(0);
        }
    });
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
        if (mostrando_) return;
        editor_->Documento().EditarCabecalho();
        editor_->Documento().Cabecalho().DOMICILIO = marcado ? "T" : "F";
    });
    // The presence indicator is the order's; it sets the intermediary indicator.
    connect(cboIndPres, &QComboBox::activated, this, [this](int i) {
        if (mostrando_ || i < 0) return;
        auto& c = editor_->Documento().Cabecalho();
        const std::string v = cboIndPres->itemData(i).toString().toStdString();
        if (c.IND_PRES != v) {
            editor_->Documento().EditarCabecalho();
            c.IND_PRES = v;
            AplicarIndicadorPresenca(c);
            MostrarEntrega();
        }
    });
    // A method picked in the open list counts at once, as leaving the box does;
    // stepping through the closed box with the arrows or the wheel is one
    // change, confirmed (and authorised) once when the box is left.
    auto* passo = new TPassoCombo(cboFormasPgto);
    connect(cboFormasPgto, &QComboBox::activated, this, [this, passo](int) {
        if (!mostrando_ && !passo->passando) ui::CallHandler([this] { SelecionarFormaPgto(); });
    });
    // Numeric boxes take numbers only.
    SoNumeros(dbeCliente, 0);
    SoNumeros(dbeVendedor, 0);
    SoNumeros(edtQtde, 3);
    SoNumeros(edtValorUnit, 4);
    SoNumeros(edtDesconto, 3);
    SoNumeros(edtPrazoEntrega, 0);
    SoNumeros(dbeValidade, 0);
    // Entered by any means, a number box selects its value: what is typed replaces it.
    for (QLineEdit* e : {edtQtde, edtValorUnit, edtDesconto, edtPrazoEntrega}) ui::SelectAllOnEntry(e);
    ui::InstallKeyPreview(
        this, [this](QKeyEvent& key) { return TeclaPressionada(key); },
        [](const QKeyEvent& key) { return TeclaDaJanela(key); });
    LimitarCaixas();
    resize(1180, 700);
}

// Every box takes at most what the column it feeds can store.
void TfrmPedido::LimitarCaixas() {
    if (ambiente_.conexao)
        LimitarCaixasPedido(*this, editor_->Parametros(), ambiente_.conexao->Database(),
                            ambiente_.conexao->Transaction());
}

void TfrmPedido::CriarObservacao() {
    if (memObservacao) return;
    memObservacao = new QPlainTextEdit(tsObservacao);
    memObservacao->setObjectName("memObservacao");
    memObservacao->setPlainText(Q(editor_->Documento().Cabecalho().OBSERVACAO));
    tsObservacao->layout()->addWidget(memObservacao);
    // Its place in the focus chain: after the delivery and carrier pages' controls.
    QWidget::setTabOrder(btnCondComerc ? static_cast<QWidget*>(btnCondComerc) : intermediador_->UltimoCampo(),
                         memObservacao);
    // The box takes no more than its column holds (cut before the change below reads it).
    LimitarCaixas();
    connect(memObservacao, &QPlainTextEdit::textChanged, this, [this] {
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
    // Under personalization 17 a warranty order is painted money green.
    constexpr int kVerdeDinheiro = 0xC0DCC0;
    const int cor = ambiente_.config.codCliente == 17 && editor_->estado.FGarantia ? kVerdeDinheiro : a.cor;
    if (cor >= 0) {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(Cor(cor)));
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
    actSepMerc->setVisible(a.separacaoVisivel);
    const bool ipi = !a.ipiSempreOculto && editor_->Parametros().equiparadaIndustria;
    DefinirVisivel(edtPercIPI, ipi);
    fmeTotais_->OcultarIPI(!ipi);
    for (QWidget* w : std::initializer_list<QWidget*>{dbeValidade, rgTipoImpressao, edtPrazoEntrega, edtCodSubst})
        DefinirVisivel(w, a.camposOrcamento);
    if (btnCondComerc) DefinirVisivel(btnCondComerc, a.camposOrcamento);
    if (pnlCondComerc) pnlCondComerc->hide();
    if (a.camposOrcamento) pgcEntrega->setCurrentIndex(1);
    edtValorUnit->setEnabled(editor_->Parametros().mudarPrecoUnit);
    DefinirVisivel(chkDomicilio, ambiente_.config.entregaDomicilio);
}

// PedidoNewRecord: the defaults of a new order row.
void TfrmPedido::NovoRegistro() {
    editor_->estado.FSenhaVendedorExigida = true;
    tempoLiberacaoSenha_ = 0;
    auto& c = editor_->Documento().Cabecalho();
    formulario_->NovoRegistro(c, ambiente_.config);
    editor_->estado.FNovoDocumento = true;
    editor_->estado.FFinalizado = false;
    // A new order is a coupon (CF) and shows no e-mail warning.
    c.TIPONOTA = DefinirTipoNota("C");
    fmeCliente_->AvisarEmail(false);
    editor_->estado.FTabelaPreco = 1;
    editor_->MostrarTabelaPreco(1);
    CarregarFormasPgto();
    // PedidoAfterInsert: the instalments entered so far are forgotten and the
    // kept mode is read again (a value out of range changes nothing).
    editor_->estado.FChequesLancados.clear();
    if (ambiente_.lerTipoLancamentoCheques)
        if (const int modo = ambiente_.lerTipoLancamentoCheques(); modo >= 0 && modo <= 2) SelecionarModoParcelas(modo);
}

}  // namespace roderad
