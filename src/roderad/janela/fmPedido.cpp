// TfrmPedido: the order window.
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
#include "frCondicoesPedido.h"
#include "frGruposPedido.h"
#include "frIntermediadorPedido.h"
#include "frTotaisPedido.h"
#include "frTransportadoraPedido.h"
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
#include "frParcelasPedido.h"
#include "uAcoesItensJanelaPedido.h"
#include "uBarraJanelaPedido.h"
#include "uCabecalhoJanelaPedido.h"
#include "uEntradaJanelaPedido.h"
#include "uEntregaJanelaPedido.h"
#include "uFechamentoJanelaPedido.h"
#include "uFinalizacaoJanelaPedido.h"
#include "uFormaPgtoJanelaPedido.h"
#include "uFotosJanelaPedido.h"
#include "uMenuItensJanelaPedido.h"
#include "uParcelasJanelaPedido.h"
#include "uSenhaVendedorJanelaPedido.h"
#include "uTotaisJanelaPedido.h"

namespace roderad {

using namespace tela_pedido;

void TfrmPedido::AdicionarEndereco() { entrega_->AdicionarEndereco(); }

// ---- creation ----------------------------------------------------------------------------------------

TfrmPedido::TfrmPedido(TAmbienteJanelaPedido ambiente, std::unique_ptr<TEditorPedido> editor, const std::string& titulo,
                       QWidget* parent, const std::vector<TItemFormaPgto>* formasPgto, int indiceFormaPgto,
                       bool painelParcelas)
    : QWidget(parent),
      c_(std::make_unique<TControlesPedido>()),
      ambiente_(std::move(ambiente)),
      editor_(std::move(editor)) {
    // The finalisation belongs to the surroundings; there is no other way to finalise.
    if (!ambiente_.criarFinalizacao)
        throw core::EArgumentoInvalido("A janela de pedido precisa da finalização do pedido");
    setObjectName("frmPedido");
    setAttribute(Qt::WA_DeleteOnClose);
    formulario_ = &editor_->Formulario();
    senhaVendedor_ =
        std::make_unique<TSenhaVendedorJanelaPedido>(*this, *c_, *editor_, ambiente_, [this] { Mostrar(); });
    cabecalho_ = std::make_unique<TCabecalhoJanelaPedido>(*this, *c_, *editor_, ambiente_, mostrando_,
                                                          TCabecalhoJanelaPedido::TServicos{
                                                              [this] { Mostrar(); },
                                                              [this] { MostrarCabecalho(); },
                                                          });
    totais_ = std::make_unique<TTotaisJanelaPedido>(*this, *c_, *editor_, ambiente_, mostrando_,
                                                    TTotaisJanelaPedido::TServicos{
                                                        [this] { Mostrar(); },
                                                        [this] { MostrarTotais(); },
                                                        [this] { FocarCampoDoEditor(); },
                                                    });
    entrada_ = std::make_unique<TEntradaJanelaPedido>(
        *this, *c_, *editor_,
        TEntradaJanelaPedido::TServicos{
            [this] { Mostrar(); },
            [this] { MostrarEntrada(); },
            [this] { FocarCampoDoEditor(); },
            [this](const char* campo) { Focar(campo); },
            [this] { return entrega_->Focar(); },
            [this](const std::string& productId) { fotos_->CarregarMiniaturas(productId); },
            [this] { return parcelas_->Painel() && parcelas_->Painel()->BancoFocavel(); },
        });
    acoesItens_ = std::make_unique<TAcoesItensJanelaPedido>(
        *this, *c_, *editor_, ambiente_,
        TAcoesItensJanelaPedido::TServicos{[this] { Mostrar(); }, [this] { return fmeItens_->Congelar(); }});
    entrega_ = std::make_unique<TEntregaJanelaPedido>(*this, *c_, *editor_, ambiente_, [this] {
        MostrarTotais();
        AtualizarAcoes();
    });
    formaPgto_ = std::make_unique<TFormaPgtoJanelaPedido>(
        *c_, *editor_, ambiente_, mostrando_,
        TFormaPgtoJanelaPedido::TServicos{[this] { Mostrar(); },
                                          [this] { entrega_->SelecionarEnderecoFormaPgto(formaPgto_->Regras()); }});
    parcelas_ = std::make_unique<TParcelasJanelaPedido>(*this, *editor_, ambiente_,
                                                        TParcelasJanelaPedido::TServicos{
                                                            [this] { Mostrar(); },
                                                            [this] { return formaPgto_->Regras().painelParcelas; },
                                                            [this] { LimitarCaixas(); },
                                                            [this] { FocarCampoDoEditor(); },
                                                        });
    menuItens_ = std::make_unique<TMenuItensJanelaPedido>(
        *this, *c_, *editor_, ambiente_,
        TMenuItensJanelaPedido::TServicos{[this] { Mostrar(); }, [this] { AtualizarAcoes(); }});
    barra_ = std::make_unique<TBarraJanelaPedido>(
        *this, *c_, *editor_, ambiente_,
        TBarraJanelaPedido::TServicos{[this] { Mostrar(); }, [this] { MostrarLimites(); },
                                      [this]() -> TCreditoPedido& { return *credito_; }});
    finalizacao_ = std::make_unique<TFinalizacaoJanelaPedido>(
        *editor_, ambiente_,
        TFinalizacaoJanelaPedido::TServicos{[this] { Mostrar(); }, [this] { entrega_->GravarPendentes(); },
                                            [this] { entrega_->Focar(); }, [this] { barra_->Imprimir(); },
                                            [this](bool completo) { acoesItens_->ImprimirRomaneio(completo); }});
    fechamento_ = std::make_unique<TFechamentoJanelaPedido>(
        *c_, *editor_, ambiente_,
        TFechamentoJanelaPedido::TServicos{[this] { Mostrar(); }, [this] { entrada_->SairCodigoProduto(); },
                                           [this] { Lancar(); }});
    fotos_ = std::make_unique<TFotosJanelaPedido>(*this, *c_, *editor_, ambiente_,
                                                  [this]() -> TfmeItensPedido& { return *fmeItens_; });
    CriarControles();

    // The editor's outside steps that belong to the window.
    editor_->Ambiente().solicitarSenhaVendedor = [this] { return senhaVendedor_->Solicitar(); };
    // The salesperson and the broker before an item is posted.
    cabecalho_->LigarVerificacoes();
    // The window's own dialogs (the product search, the number prompt, the
    // item cancellation, the price table), unless the surroundings gave them.
    PreencherDialogosPedido(editor_->Dialogos(), true);
    if (!editor_->Ambiente().nomeVendedor && ambiente_.nomeVendedor)
        editor_->Ambiente().nomeVendedor = [this] {
            return ambiente_.nomeVendedor(editor_->Documento().Cabecalho().VENDEDOR_ID);
        };

    TAmbienteCliente ac;
    if (ambiente_.localizarCliente)
        ac.localizar = [this](std::int32_t codigo) { return cabecalho_->ClienteCadastrado(codigo); };
    ac.focarCliente = [this] { c_->dbeCliente->setFocus(); };
    ac.carregarFormasPgto = [this] {
        formaPgto_->Carregar();
        return static_cast<int>(formaPgto_->Regras().lista.size());
    };
    ac.saldoCredito = ambiente_.saldoCredito;
    // The price-policy refresh when a consumer order gets a customer: the
    // prices of the customer now on the order.
    ac.atualizarPrecos = [this] {
        const auto& c = editor_->Documento().Cabecalho();
        if (c.CLIENTE_ID && ambiente_.localizarCliente)
            if (auto cad = cabecalho_->ClienteCadastrado(*c.CLIENTE_ID)) {
                TClientePedido cliente;
                if (editor_->Cliente()) cliente = *editor_->Cliente();
                cliente.codigo = cad->codigo;
                cliente.nome = cad->nome;
                cliente.classeAbc = cad->classeAbc;
                editor_->DefinirCliente(cliente);
            }
        editor_->Itens().AtualizarPoliticaPrecos();
    };
    ac.escolherTipoVenda = ambiente_.escolherTipoVenda;
    ac.mostrarObsClientePedido = ambiente_.mostrarObsClientePedido.value_or(false);
    ac.travarVdrCliente = ambiente_.travarVdrCliente.value_or(false);
    ac.usarFPCliente = ambiente_.usarFPCliente.value_or(false);
    cabecalho_->DefinirRegras(std::make_unique<TRegrasCliente>(*editor_, std::move(ac)));
    // The credit checks of the header run whichever way the window was reached.
    credito_ = LigarCreditoPedido(
        *editor_, ambiente_.fontesCredito, [this] { c_->dbeCliente->setFocus(); }, cabecalho_->Regras().limites);
    TAmbienteFormaPgto af;
    af.verificarSituacaoCliente = [credito = credito_] { return credito->VerificarSituacao(false); };
    af.usuarioSupervisor = ambiente_.usuarioSupervisor;
    af.orcamento = formulario_->Tipo() == "O";
    af.forma = ambiente_.formaPgto;
    af.focarCliente = [this] { c_->dbeCliente->setFocus(); };
    entrega_->LigarFormaPgto(af);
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
    formaPgto_->DefinirRegras(std::make_unique<TRegrasFormaPgto>(*editor_, std::move(af)));

    AplicarAparencia();
    // The instalment-entry mode kept for the user (0 when none).
    ui::CallHandler([this] {
        parcelas_->SelecionarModo(ambiente_.lerTipoLancamentoCheques ? ambiente_.lerTipoLancamentoCheques() : 0);
    });
    // A user with a salesperson code of his own chooses another only with the key.
    if (auto* aut = editor_->Ambiente().autorizacoes.get()) {
        if (ambiente_.config.vendedorUsuario) cabecalho_->PermitirVendedor(aut->TemPermissao("PED_OUTROS_VEND"));
        editor_->Estado().FPodeExcluirItem = aut->TemPermissao("EXCL_ITEM_PED");
    }
    const bool novo = editor_->Estado().FNovoDocumento;
    if (novo) {
        NovoRegistro();
    } else {
        // PedidoAfterOpen.
        senhaVendedor_->Exigir();
        cabecalho_->Regras().FClienteAnterior = editor_->Documento().Cabecalho().CLIENTE_ID;
        // The kind of sale the order was keyed with (personalization 10) stays its own.
        cabecalho_->Regras().FTipoVenda = editor_->Estado().FTipoVenda =
            editor_->Documento().Cabecalho().TIPO_VENDA == "A" ? 1 : 0;
        editor_->Estado().FCarregando = true;
        if (formasPgto)
            formaPgto_->Aplicar(*formasPgto, indiceFormaPgto, painelParcelas);
        else
            formaPgto_->Carregar();
        editor_->Estado().FCarregando = false;
    }
    if (!titulo.empty()) setWindowTitle(Q(titulo));
    tituloBase_ = windowTitle().toStdString();
    Mostrar();
    if (editor_->Documento().SomenteLeitura()) AplicarSomenteLeitura();
    if (novo) c_->dbeCliente->setFocus();
}

TfrmPedido::~TfrmPedido() {
    // The instalment-entry mode is kept for the user's next window.
    if (ambiente_.gravarTipoLancamentoCheques) ambiente_.gravarTipoLancamentoCheques(TipoLancamentoCheques());
}

void TfrmPedido::CriarControles() {
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(2, 2, 2, 2);

    raiz->addWidget(CriarBarraFerramentas());

    // Header.
    QGridLayout* cab = CriarCabecalho(*c_, this);
    limites_ = new TfmeLimitesPedido(this);
    cabecalho_->Criar(cab);

    // Entry bar.
    QGridLayout* barra = CriarBarraEntrada(*c_, this);
    connect(c_->btnLancar, &QPushButton::clicked, this, [this] { ui::CallHandler([this] { entrada_->Lancar(); }); });
    // The product search, as F3 in the code.
    connect(c_->spdFindProduto, &QToolButton::clicked, this, [this] {
        ui::CallHandler([this] {
            if (!PodeAlterar() || editor_->Documento().SomenteLeitura()) return;
            c_->edtCodigoProduto->setFocus();
            TeclaF3();
        });
    });
    estoque_ = new TfmeEstoquePedido(this);

    fotos_->CriarMiniaturas();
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
    grupos->addWidget(estoque_, 0, Qt::AlignTop);
    grupos->addWidget(limites_, 0, Qt::AlignTop);
    auto* topo = new ui::TLayoutAdaptavel;
    topo->SetPrincipal(campos);
    topo->SetLateral(grupos);
    raiz->addLayout(topo);

    // Item grid and its footer.
    CriarGradeItens();
    // The product's photos sit beside the item grid, so the entry bar keeps its width.
    auto* linhaItens = new QHBoxLayout;
    linhaItens->addWidget(fmeItens_, 1);
    linhaItens->addWidget(c_->fmeThumbnails, 0, Qt::AlignTop);
    raiz->addLayout(linhaItens, 3);
    // The quote's commercial conditions: a panel opened over the grid (quotes only).
    const bool orcamento = formulario_->Aparencia(ambiente_.config).camposOrcamento;
    if (orcamento) {
        condicoes_ = new TfmeCondicoesPedido(this);
        condicoes_->OnAlterar = [this](const std::string& texto) {
            editor_->Documento().Cabecalho().CONDICOES_COMERCIALIZACAO = texto;
        };
        raiz->addWidget(condicoes_);
    }
    QHBoxLayout* rodape = CriarRodape(*c_, this);
    raiz->addLayout(rodape);

    // Totals panel and pages.
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(CriarPaginas(orcamento), 1);
    // The instalment panel is made when a credit method first asks for it.
    parcelas_->DefinirLayout(baixo);
    totais_->Criar(baixo);
    raiz->addLayout(baixo);

    barraStatus_ = new TBarraStatusPedido(this);
    raiz->addWidget(barraStatus_);

    senhaVendedor_->CriarTimer();

    LigarCaixas();
    ui::InstallKeyPreview(
        this, [this](QKeyEvent& key) { return TeclaPressionada(key); },
        [](const QKeyEvent& key) { return TeclaDaJanela(key); });
    LimitarCaixas();
    resize(1180, 700);
}

// The tool bar: its actions run the window's handlers.
QToolBar* TfrmPedido::CriarBarraFerramentas() {
    c_->ToolBar = new QToolBar(this);
    c_->ToolBar->setObjectName("ToolBar");
    auto acao = [this](const char* nome, const char* texto, void (TfrmPedido::*f)()) {
        QAction* a = NovaAcao(c_->ToolBar, nome, texto, this, f);
        c_->ToolBar->addAction(a);
        return a;
    };
    // An action that runs one of the tool-bar object's steps.
    auto acaoDaBarra = [this, &acao](const char* nome, const char* texto, void (TBarraJanelaPedido::*f)()) {
        QAction* a = acao(nome, texto, nullptr);
        connect(a, &QAction::triggered, this, [this, f] { ui::CallHandler([this, f] { (barra_.get()->*f)(); }); });
        return a;
    };
    c_->actNew = acaoDaBarra("actNew", "Novo (F10)", &TBarraJanelaPedido::ExecutarNovo);
    c_->actAbrir = acaoDaBarra("actAbrir", "Abrir (F11)", &TBarraJanelaPedido::ExecutarAbrir);
    c_->actImprimir = acaoDaBarra("actImprimir", "Imprimir (F4)", &TBarraJanelaPedido::Imprimir);
    c_->actFinaliza = acao("actFinaliza", "Finaliza (F8)", &TfrmPedido::ExecutarFinaliza);
    c_->actEtiqueta = acaoDaBarra("actEtiqueta", "Etiqueta", &TBarraJanelaPedido::ImprimirEtiqueta);
    acoesItens_->Criar();
    c_->actSitCliente = acaoDaBarra("actSitCliente", "Sit. Cliente", &TBarraJanelaPedido::ExecutarSitCliente);
    c_->actEmail = c_->ToolBar->addAction("E-mail");
    c_->actEmail->setObjectName("actEmail");
    c_->actAprovar = acao("actAprovar", "Aprovar", &TfrmPedido::ExecutarAprovar);
    c_->actEstoqueLojas = acao("actEstoqueLojas", "Consultar estoque das lojas", nullptr);
    connect(c_->actEstoqueLojas, &QAction::triggered, this,
            [this] { ui::CallHandler([this] { fotos_->ExecutarEstoqueLojas(); }); });
    c_->actEstoqueLojas->setIconText("Est. Lojas");
    c_->actFotos = acao("actFotos", "Visualizar Fotos", nullptr);
    connect(c_->actFotos, &QAction::triggered, this, [this] { ui::CallHandler([this] { fotos_->ExecutarFotos(); }); });
    c_->actFotos->setIconText("Fotos");
    c_->actInfoPedido = acaoDaBarra("actInfoPedido", "Informações", &TBarraJanelaPedido::ExecutarInfoPedido);
    c_->actMesclar = acaoDaBarra("actMesclar", "Mesclar", &TBarraJanelaPedido::ExecutarMesclar);
    c_->actMesclar->setEnabled(false);
    connect(c_->actEmail, &QAction::triggered, this, [this] {
        ui::CallHandler([this] {
            if (ambiente_.enviarEmail) ambiente_.enviarEmail(*editor_);
        });
    });
    c_->actCalculadora = acaoDaBarra("actCalculadora", "Calc. (Alt+C)", &TBarraJanelaPedido::ExecutarCalculadora);
    c_->actCancelar = acao("actCancelar", "Cancelar", &TfrmPedido::ExecutarCancelar);
    c_->actFecha = acao("actFecha", "Fechar", &TfrmPedido::ExecutarFecha);
    IconesDaBarra();
    return c_->ToolBar;
}

// The item grid, its changes shown, and its pop-up menu.
void TfrmPedido::CriarGradeItens() {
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
        formulario_->AntesGravarCabecalho(editor_->Documento().Cabecalho(), editor_->Estado().FFechando);
    };
    connect(fmeItens_, &TfmeItensPedido::alterado, this, [this] { Mostrar(); });
    // Leaving an empty grid lets "Mesclar" be chosen.
    connect(fmeItens_, &TfmeItensPedido::saiu, this, [this] {
        if (!editor_->Documento().TemItens()) c_->actMesclar->setEnabled(true);
    });
    menuItens_->Criar(*fmeItens_);
}

// The pages below the grid: delivery, carrier and intermediary (with the
// quote's conditions button), the note, the store stock.
QTabWidget* TfrmPedido::CriarPaginas(bool orcamento) {
    c_->pgcEntrega = new QTabWidget(this);
    c_->pgcEntrega->setObjectName("pgcEntrega");
    entrega_->CriarPaginas();
    if (orcamento) {
        c_->btnCondComerc = new QPushButton(QString::fromUtf8("Condições de Comercialização (F8)"), this);
        c_->btnCondComerc->setObjectName("btnCondComerc");
        connect(c_->btnCondComerc, &QPushButton::clicked, this, [this] { MostrarCondicoes(true); });
        entrega_->Transportadora().AdicionarBotao(c_->btnCondComerc);
    }
    // The carrier's label names the key that reaches it (the quote's Ctrl+E).
    entrega_->Transportadora().DefinirRotulo(formulario_->Aparencia(ambiente_.config).rotuloTransportadora);
    // The note's editor is made when its page is first shown (CriarObservacao).
    c_->tsObservacao = new TPaginaObservacao(c_->pgcEntrega);
    c_->tsObservacao->setObjectName("tsObservacao");
    c_->pgcEntrega->addTab(c_->tsObservacao, QString::fromUtf8("Observação"));
    c_->tsEstoqueLojas = new QWidget(c_->pgcEntrega);
    c_->tsEstoqueLojas->setObjectName("tsEstoqueLojas");
    auto* estoqueLojas = new QVBoxLayout(c_->tsEstoqueLojas);
    estoqueLojas->setContentsMargins(0, 0, 0, 0);
    c_->pgcEntrega->addTab(c_->tsEstoqueLojas, "&Estoque Lojas (Alt+E)");
    c_->pgcEntrega->setMaximumHeight(170);
    return c_->pgcEntrega;
}

// The header's and the entry bar's boxes bound to the editor: what leaving or
// changing each one runs, and which take numbers only.
void TfrmPedido::LigarCaixas() {
    // Focus exits run the editor's rules.
    entrada_->LigarCaixas();
    cabecalho_->LigarCaixas();
    formaPgto_->LigarCaixas(*this);
    // In a quote, a typed substitute code makes Enter post the item.
    ui::SetOnEnter(c_->edtCodSubst, [this] { c_->btnLancar->setDefault(true); });
    ui::SetOnExit(c_->edtCodSubst, [this] { c_->btnLancar->setDefault(false); });
    connect(c_->pgcEntrega, &QTabWidget::currentChanged, this, [this] {
        if (c_->pgcEntrega->currentWidget() == c_->tsObservacao) CriarObservacao();
        // The store-stock page shown by a click or Alt+E: the selected item's
        // product, or the one being entered; nothing to ask leaves it as it is.
        if (c_->pgcEntrega->currentWidget() == c_->tsEstoqueLojas) fotos_->PaginaEstoqueMostrada();
    });
    connect(c_->dbeValidade, &QLineEdit::textEdited, this,
            [this] { editor_->Documento().Cabecalho().VALIDADE = static_cast<std::int32_t>(Numero(c_->dbeValidade)); });
    connect(c_->rgTipoImpressao, &QComboBox::activated, this, [this](int i) {
        static const char* const letras[] = {"N", "R", "C", "X"};
        if (i >= 0 && i < 4) editor_->Documento().Cabecalho().FLAG_IMPRESSAO = letras[i];
    });
    connect(c_->chkDomicilio, &QCheckBox::toggled, this, [this](bool marcado) {
        if (mostrando_) return;
        editor_->Documento().EditarCabecalho();
        editor_->Documento().Cabecalho().DOMICILIO = marcado ? "T" : "F";
    });
    // The presence indicator is the order's; it sets the intermediary indicator.
    connect(c_->cboIndPres, &QComboBox::activated, this, [this](int i) {
        if (mostrando_ || i < 0) return;
        auto& c = editor_->Documento().Cabecalho();
        const std::string v = c_->cboIndPres->itemData(i).toString().toStdString();
        if (c.IND_PRES != v) {
            editor_->Documento().EditarCabecalho();
            c.IND_PRES = v;
            AplicarIndicadorPresenca(c);
            entrega_->Mostrar();
        }
    });
    // Numeric boxes take numbers only.
    SoNumeros(c_->dbeCliente, 0);
    SoNumeros(c_->dbeVendedor, 0);
    SoNumeros(c_->edtQtde, 3);
    SoNumeros(c_->edtValorUnit, 4);
    SoNumeros(c_->edtDesconto, 3);
    SoNumeros(c_->edtPrazoEntrega, 0);
    SoNumeros(c_->dbeValidade, 0);
    // Entered by any means, a number box selects its value: what is typed replaces it.
    for (QLineEdit* e : {c_->edtQtde, c_->edtValorUnit, c_->edtDesconto, c_->edtPrazoEntrega}) ui::SelectAllOnEntry(e);
}

// Every box takes at most what the column it feeds can store.
void TfrmPedido::LimitarCaixas() {
    if (ambiente_.conexao)
        LimitarCaixasPedido(*this, editor_->Parametros(), ambiente_.conexao->Database(),
                            ambiente_.conexao->Transaction());
}

void TfrmPedido::CriarObservacao() {
    if (c_->memObservacao) return;
    c_->memObservacao = new QPlainTextEdit(c_->tsObservacao);
    c_->memObservacao->setObjectName("memObservacao");
    c_->memObservacao->setPlainText(Q(editor_->Documento().Cabecalho().OBSERVACAO));
    c_->tsObservacao->layout()->addWidget(c_->memObservacao);
    // Its place in the focus chain: after the delivery and carrier pages' controls.
    QWidget::setTabOrder(
        c_->btnCondComerc ? static_cast<QWidget*>(c_->btnCondComerc) : entrega_->Intermediador().UltimoCampo(),
        c_->memObservacao);
    // The box takes no more than its column holds (cut before the change below reads it).
    LimitarCaixas();
    connect(c_->memObservacao, &QPlainTextEdit::textChanged, this, [this] {
        if (!mostrando_) editor_->Documento().Cabecalho().OBSERVACAO = c_->memObservacao->toPlainText().toStdString();
    });
    if (c_->tsObservacao->isVisible()) c_->memObservacao->show();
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
    const int cor = ambiente_.config.codCliente == 17 && editor_->Estado().FGarantia ? kVerdeDinheiro : a.cor;
    if (cor >= 0) {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(Cor(cor)));
        setPalette(p);
        for (int i = 0; i < c_->pgcEntrega->count(); ++i) c_->pgcEntrega->widget(i)->setPalette(p);
    }
    c_->lblProduto->setText(Q(a.rotuloProduto));
    c_->lblCliente->setText(Q(a.rotuloCliente));
    c_->lblDesconto->setText(Q(a.rotuloDesconto));
    c_->actFinaliza->setText(Q(a.textoFinaliza));
    DefinirVisivel(c_->lblFormaPgto, a.formaPgtoVisivel);
    DefinirVisivel(c_->cboFormasPgto, a.formaPgtoVisivel);
    DefinirVisivel(c_->lblIndPres, a.presencaVisivel);
    DefinirVisivel(c_->cboIndPres, a.presencaVisivel);
    c_->actImprimir->setVisible(a.imprimirVisivel);
    c_->actSitCliente->setVisible(a.sitClienteVisivel);
    c_->actEmail->setVisible(a.emailVisivel);
    DefinirVisivel(estoque_, a.estoqueVisivel);
    c_->actCancelarItem->setVisible(a.cancelarItemVisivel);
    DefinirVisivel(limites_, a.limiteVisivel);
    c_->actEtiqueta->setVisible(a.etiquetaVisivel);
    c_->actAprovar->setVisible(a.aprovarVisivel);
    c_->actSepMerc->setVisible(a.separacaoVisivel);
    const bool ipi = !a.ipiSempreOculto && editor_->Parametros().equiparadaIndustria;
    DefinirVisivel(c_->edtPercIPI, ipi);
    totais_->Painel().OcultarIPI(!ipi);
    for (QWidget* w :
         std::initializer_list<QWidget*>{c_->dbeValidade, c_->rgTipoImpressao, c_->edtPrazoEntrega, c_->edtCodSubst})
        DefinirVisivel(w, a.camposOrcamento);
    if (c_->btnCondComerc) DefinirVisivel(c_->btnCondComerc, a.camposOrcamento);
    if (condicoes_) condicoes_->hide();
    if (a.camposOrcamento) c_->pgcEntrega->setCurrentIndex(1);
    c_->edtValorUnit->setEnabled(editor_->Parametros().mudarPrecoUnit);
    DefinirVisivel(c_->chkDomicilio, ambiente_.config.entregaDomicilio);
}

// PedidoNewRecord: the defaults of a new order row.
void TfrmPedido::NovoRegistro() {
    senhaVendedor_->Exigir();
    auto& c = editor_->Documento().Cabecalho();
    formulario_->NovoRegistro(c, ambiente_.config);
    editor_->Estado().FNovoDocumento = true;
    editor_->Estado().FFinalizado = false;
    // A new order is a coupon (CF) and shows no e-mail warning.
    c.TIPONOTA = DefinirTipoNota("C");
    cabecalho_->Painel().AvisarEmail(false);
    editor_->Estado().FTabelaPreco = 1;
    editor_->Entrada().MostrarTabelaPreco(1);
    formaPgto_->Carregar();
    // PedidoAfterInsert: the instalments entered so far are forgotten and the
    // kept mode is read again (a value out of range changes nothing).
    editor_->Estado().FChequesLancados.clear();
    if (ambiente_.lerTipoLancamentoCheques)
        if (const int modo = ambiente_.lerTipoLancamentoCheques(); modo >= 0 && modo <= 2)
            parcelas_->SelecionarModo(modo);
}

}  // namespace roderad
