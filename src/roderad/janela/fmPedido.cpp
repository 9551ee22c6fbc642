// TfrmPedido: the order window.
#include "brevanto/dmConnection.h"
#include "db/ClientDataSet.h"
#include "db/Firebird.h"
#include "db/Run.h"

#include "fmPedido.h"
#include "fmPedidoControles.h"
#include "uConstrutorJanelaPedido.h"
#include "uExibicaoJanelaPedido.h"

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
#include "ui/StatusWindow.h"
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

// Read from the payment-method rules, the same source parcelas_ asks through its service, so both
// agree on whether the panel is due.
bool TfrmPedido::PainelParcelasVisivel() const { return formaPgto_->Regras().painelParcelas; }

void TfrmPedido::AtualizarAcoes() { exibicao_->AtualizarAcoes(); }

int TfrmPedido::TipoLancamentoCheques() const { return parcelas_->Modo(); }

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
    // The window deletes itself when it closes, so it has to be created with new and nobody may
    // use a plain pointer to it after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // Points into the object owned by editor_, so it is valid only as long as the editor is.
    formulario_ = &editor_->Formulario();
    // From here the window's parts are created one by one. Their callbacks capture this and look
    // up exibicao_, entrega_ and the others when they run, so a part may refer to one created
    // further down. In return, no callback may run before the part it reaches exists.
    senhaVendedor_ =
        std::make_unique<TSenhaVendedorJanelaPedido>(*this, *c_, *editor_, ambiente_, [this] { exibicao_->Mostrar(); });
    cabecalho_ = std::make_unique<TCabecalhoJanelaPedido>(*this, *c_, *editor_, ambiente_, mostrando_,
                                                          TCabecalhoJanelaPedido::TServicos{
                                                              [this] { exibicao_->Mostrar(); },
                                                              [this] { exibicao_->MostrarCabecalho(); },
                                                          });
    totais_ = std::make_unique<TTotaisJanelaPedido>(*this, *c_, *editor_, ambiente_, mostrando_,
                                                    TTotaisJanelaPedido::TServicos{
                                                        [this] { exibicao_->Mostrar(); },
                                                        [this] { exibicao_->MostrarTotais(); },
                                                        [this] { exibicao_->FocarCampoDoEditor(); },
                                                    });
    // The product entry asks the other parts through these services: the delivery part for focus,
    // fotos_ for the thumbnails of a product code, and the instalment panel for whether its bank
    // box can take the focus. Painel() is tested first because that panel is made only when a
    // credit method needs it.
    entrada_ = std::make_unique<TEntradaJanelaPedido>(
        *this, *c_, *editor_,
        TEntradaJanelaPedido::TServicos{
            [this] { exibicao_->Mostrar(); },
            [this] { exibicao_->MostrarEntrada(); },
            [this] { exibicao_->FocarCampoDoEditor(); },
            [this](const char* campo) { exibicao_->Focar(campo); },
            [this] { return entrega_->Focar(); },
            [this](const std::string& productId) { fotos_->CarregarMiniaturas(productId); },
            [this] { return parcelas_->Painel() && parcelas_->Painel()->BancoFocavel(); },
        });
    acoesItens_ = std::make_unique<TAcoesItensJanelaPedido>(
        *this, *c_, *editor_, ambiente_,
        TAcoesItensJanelaPedido::TServicos{[this] { exibicao_->Mostrar(); },
                                           [this] { return c_->fmeItens->Congelar(); }});
    // A delivery change redraws only the totals and the actions, not the whole window.
    entrega_ = std::make_unique<TEntregaJanelaPedido>(*this, *c_, *editor_, ambiente_, [this] {
        exibicao_->MostrarTotais();
        exibicao_->AtualizarAcoes();
    });
    // The second callback uses formaPgto_ itself, which is still empty while this constructor call
    // runs; it is meant for later, once the pointer is set.
    formaPgto_ = std::make_unique<TFormaPgtoJanelaPedido>(
        *c_, *editor_, ambiente_, mostrando_,
        TFormaPgtoJanelaPedido::TServicos{[this] { exibicao_->Mostrar(); },
                                          [this] { entrega_->SelecionarEnderecoFormaPgto(formaPgto_->Regras()); }});
    // Whether the panel is due comes from the payment-method rules. LimitarCaixas() is offered as
    // a service because the panel can be made long after CriarControles() has limited the other
    // boxes.
    parcelas_ = std::make_unique<TParcelasJanelaPedido>(*this, *editor_, ambiente_,
                                                        TParcelasJanelaPedido::TServicos{
                                                            [this] { exibicao_->Mostrar(); },
                                                            [this] { return formaPgto_->Regras().painelParcelas; },
                                                            [this] { construtor_->LimitarCaixas(); },
                                                            [this] { exibicao_->FocarCampoDoEditor(); },
                                                        });
    menuItens_ = std::make_unique<TMenuItensJanelaPedido>(
        *this, *c_, *editor_, ambiente_,
        TMenuItensJanelaPedido::TServicos{[this] { exibicao_->Mostrar(); }, [this] { exibicao_->AtualizarAcoes(); }});
    // The credit object is fetched through a callback because credito_ is only set further down,
    // by LigarCreditoPedido().
    barra_ = std::make_unique<TBarraJanelaPedido>(
        *this, *c_, *editor_, ambiente_,
        TBarraJanelaPedido::TServicos{[this] { exibicao_->Mostrar(); }, [this] { exibicao_->MostrarLimites(); },
                                      [this]() -> TCreditoPedido& { return *credito_; }});
    // The finalisation reaches the delivery part for its pending data, the toolbar for printing
    // and the item actions for the packing list through these callbacks, so it holds no reference
    // to those parts.
    finalizacao_ = std::make_unique<TFinalizacaoJanelaPedido>(
        *editor_, ambiente_,
        TFinalizacaoJanelaPedido::TServicos{[this] { exibicao_->Mostrar(); }, [this] { entrega_->GravarPendentes(); },
                                            [this] { entrega_->Focar(); }, [this] { barra_->Imprimir(); },
                                            [this](bool completo) { acoesItens_->ImprimirRomaneio(completo); }});
    fechamento_ = std::make_unique<TFechamentoJanelaPedido>(
        *c_, *editor_, ambiente_,
        TFechamentoJanelaPedido::TServicos{[this] { exibicao_->Mostrar(); }, [this] { entrada_->SairCodigoProduto(); },
                                           [this] { Lancar(); }, [this] { entrega_->Focar(); },
                                           [this] { formaPgto_->MostrarDoPedido(); }});
    // The item grid is reached through a callback because the controls are made later, in
    // CriarControles().
    fotos_ = std::make_unique<TFotosJanelaPedido>(*this, *c_, *editor_, ambiente_,
                                                  [this]() -> TfmeItensPedido& { return *c_->fmeItens; });
    // Unlike the callbacks above, TAreas takes the parts themselves by dereferencing the pointers,
    // so the seven named here must already exist. The same holds for construtor_ below, which also
    // needs exibicao_ and therefore comes last.
    exibicao_ = std::make_unique<TExibicaoJanelaPedido>(
        *this, *c_, *editor_, ambiente_, mostrando_,
        TExibicaoJanelaPedido::TAreas{*cabecalho_, *entrega_, *parcelas_, *totais_, *senhaVendedor_, *menuItens_,
                                      *acoesItens_});
    construtor_ = std::make_unique<TConstrutorJanelaPedido>(
        *this, *c_, *editor_, ambiente_, mostrando_,
        TConstrutorJanelaPedido::TAreas{*barra_, *acoesItens_, *fotos_, *entrega_, *menuItens_, *entrada_, *cabecalho_,
                                        *formaPgto_, *totais_, *exibicao_},
        TConstrutorJanelaPedido::TServicos{[this] { ExecutarFinaliza(); }, [this] { ExecutarCancelar(); },
                                           [this] { ExecutarFecha(); }});
    // Needs every part created above, since it calls construtor_, cabecalho_, fotos_, parcelas_,
    // totais_ and senhaVendedor_. It must also come before the rest of this constructor, which
    // uses the controls it makes.
    CriarControles();

    // The editor's outside steps that belong to the window.
    editor_->Ambiente().solicitarSenhaVendedor = [this] { return senhaVendedor_->Solicitar(); };
    editor_->Ambiente().aoAlterarForaDaJanela = [this] { DescartarAlteradoForaDaJanela(); };
    // The salesperson and the broker before an item is posted.
    cabecalho_->LigarVerificacoes();
    // The window's own dialogs (the product search, the number prompt, the
    // item cancellation, the price table), unless the surroundings gave them.
    PreencherDialogosPedido(editor_->Dialogos(), true);
    // A lookup already present in the editor is kept. The one installed here reads VENDEDOR_ID at
    // each call, so it follows a change of salesperson.
    if (!editor_->Ambiente().nomeVendedor && ambiente_.nomeVendedor)
        editor_->Ambiente().nomeVendedor = [this] {
            return ambiente_.nomeVendedor(editor_->Documento().Cabecalho().VENDEDOR_ID);
        };

    TAmbienteCliente ac;
    // Without a customer lookup in the surroundings, localizar stays empty instead of holding a
    // function that could not answer.
    if (ambiente_.localizarCliente)
        ac.localizar = [this](std::int32_t codigo) { return cabecalho_->ClienteCadastrado(codigo); };
    ac.focarCliente = [this] { c_->dbeCliente->setFocus(); };
    // Loads the payment methods first and then counts the list, so the number returned is that of
    // the customer now on the order.
    ac.carregarFormasPgto = [this] {
        formaPgto_->Carregar();
        return static_cast<int>(formaPgto_->Regras().lista.size());
    };
    ac.saldoCredito = ambiente_.saldoCredito;
    // The price-policy refresh when a consumer order gets a customer: the
    // prices of the customer now on the order.
    ac.atualizarPrecos = [this] {
        // The clerk waits while every item is priced again.
        struct TStatus {
            // Held in a local struct so that its destructor closes the message on every way out,
            // including an exception during the pricing.
            ui::IStatusWindow* janela = ui::ExibirStatus("Aguarde! Atualizando a política de preços...");
            ~TStatus() { ui::FecharStatus(janela); }
        } status;
        const auto& c = editor_->Documento().Cabecalho();
        if (c.CLIENTE_ID && ambiente_.localizarCliente)
            if (auto cad = cabecalho_->ClienteCadastrado(*c.CLIENTE_ID)) {
                TClientePedido cliente;
                // Starts from the customer the editor already has, so that only the code, the name
                // and the class are replaced by the registered values and the other fields are
                // kept.
                if (editor_->Cliente()) cliente = *editor_->Cliente();
                cliente.codigo = cad->codigo;
                cliente.nome = cad->nome;
                cliente.classeAbc = cad->classeAbc;
                editor_->DefinirCliente(cliente);
            }
        // Runs after DefinirCliente(), so the items are priced for the customer just set. It also
        // runs when the order has no customer or the lookup finds none.
        editor_->Itens().AtualizarPoliticaPrecos();
    };
    ac.escolherTipoVenda = ambiente_.escolherTipoVenda;
    // These settings are optional; one that was not given counts as off.
    ac.mostrarObsClientePedido = ambiente_.mostrarObsClientePedido.value_or(false);
    ac.travarVdrCliente = ambiente_.travarVdrCliente.value_or(false);
    ac.usarFPCliente = ambiente_.usarFPCliente.value_or(false);
    // The rules must be set before the next step, which reads their limites. ac is moved from here
    // and must not be used afterwards.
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
    // Called before the customer payment-method fields are filled in, so at this point af carries
    // only the situation check, the supervisor, the quote flag, the method source and the focus
    // step.
    entrega_->LigarFormaPgto(af);
    // The customers' own payment methods: which a customer may use and its default one.
    af.usarFPCliente = ambiente_.usarFPCliente.value_or(false);
    af.recalcDescAoMudarFormaPgtoPed = ambiente_.recalcDescAoMudarFormaPgtoPed.value_or(false);
    // Both customer lookups need the database; without a connection they stay empty.
    if (brevanto::TConnection* conexao = ambiente_.conexao) {
        // The flag and the connection pointer are captured by value because af is moved from
        // below, before this function is ever called.
        af.disponivelCliente = [conexao, usar = af.usarFPCliente](std::optional<std::int32_t> cliente,
                                                                  const std::string& codigo) {
            return FormaPgtoDisponivelCliente(conexao->Database(), conexao->Transaction(), usar, cliente, codigo);
        };
        af.pagamentoPadraoCliente = [this, conexao]() -> std::string {
            const auto& c = editor_->Documento().Cabecalho();
            // An order without a customer has no default method, which is answered with an empty
            // code.
            if (!c.CLIENTE_ID) return {};
            return brevanto::TClientes::GetPagamento(conexao->Database(), conexao->Transaction(),
                                                     rtl::Variant(*c.CLIENTE_ID));
        };
    }
    // Must come before any call to Carregar() or Aplicar() below, since the payment methods are
    // worked out with these rules. af is not to be used after the move.
    formaPgto_->DefinirRegras(std::make_unique<TRegrasFormaPgto>(*editor_, std::move(af)));

    construtor_->AplicarAparencia();
    // The instalment-entry mode kept for the user (0 when none).
    ui::CallHandler([this] {
        parcelas_->SelecionarModo(ambiente_.lerTipoLancamentoCheques ? ambiente_.lerTipoLancamentoCheques() : 0);
    });
    // A user with a salesperson code of his own chooses another only with the key.
    if (auto* aut = editor_->Ambiente().autorizacoes.get()) {
        // The permission for other salespeople is checked only when the configuration ties the
        // user to a salesperson; the one for deleting items is read whenever there is an
        // authorisation source.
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
        // Up while the stored order's payment methods are put in place, so that code reading the
        // flag can tell loading from a change by the clerk. It is lowered before the credit check
        // that follows.
        editor_->Estado().FCarregando = true;
        // A caller that already has the list passes it with the selected index and the panel flag,
        // which avoids loading it again.
        if (formasPgto)
            formaPgto_->Aplicar(*formasPgto, indiceFormaPgto, painelParcelas);
        else
            formaPgto_->Carregar();
        editor_->Estado().FCarregando = false;
        // The customer's limits as a new order for the same customer shows them.
        ui::CallHandler([this] { credito_->VerificarSituacao(true); });
    }
    // An empty titulo leaves the title as it is. Either way the title is settled before
    // GuardarTitulo() runs.
    if (!titulo.empty()) setWindowTitle(Q(titulo));
    exibicao_->GuardarTitulo();
    exibicao_->Mostrar();
    // Applied after Mostrar(), so that drawing the order does not come after the read-only state
    // and undo it.
    if (editor_->Documento().SomenteLeitura()) construtor_->AplicarSomenteLeitura();
    // Only a new order starts in the customer box; an opened one gets no focus from here.
    if (novo) c_->dbeCliente->setFocus();
}

// parcelas_ can still be asked for the mode here, because members are destroyed only after the
// destructor's body has finished.
TfrmPedido::~TfrmPedido() {
    // The instalment-entry mode is kept for the user's next window.
    if (ambiente_.gravarTipoLancamentoCheques) ambiente_.gravarTipoLancamentoCheques(TipoLancamentoCheques());
}

// Builds the window from top to bottom: toolbar, header and entry bar, item grid, footer, pages
// with totals, status bar. The boxes are wired and limited at the end, when all those made here
// exist.
void TfrmPedido::CriarControles() {
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(2, 2, 2, 2);

    raiz->addWidget(construtor_->CriarBarraFerramentas());

    // Header.
    QGridLayout* cab = CriarCabecalho(*c_, this);
    c_->fmeLimites = new TfmeLimitesPedido(this);
    cabecalho_->Criar(cab);

    // Entry bar.
    QGridLayout* barra = CriarBarraEntrada(*c_, this);
    connect(c_->btnLancar, &QPushButton::clicked, this, [this] { ui::CallHandler([this] { entrada_->Lancar(); }); });
    // The product search, as F3 in the code.
    connect(c_->spdFindProduto, &QToolButton::clicked, this, [this] {
        ui::CallHandler([this] {
            // The button obeys the same locks as the rest of the window: nothing opens when the
            // order cannot be changed or is read-only.
            if (!PodeAlterar() || editor_->Documento().SomenteLeitura()) return;
            // The code box gets the focus before TeclaF3() runs, so the click finds the window as
            // it is when F3 is pressed in that box.
            c_->edtCodigoProduto->setFocus();
            TeclaF3();
        });
    });
    c_->fmeEstoque = new TfmeEstoquePedido(this);

    fotos_->CriarMiniaturas();
    // The header and the entry bar, each label right above its box, with the
    // customer's limits and the product's stock beside them (under them in a
    // narrow window).
    auto* campos = new QVBoxLayout;
    campos->setContentsMargins(0, 0, 0, 0);
    campos->addLayout(cab);
    campos->addLayout(barra);
    // The stretch takes the spare height, so the header and entry rows stay together at the top.
    campos->addStretch(1);
    auto* grupos = new QHBoxLayout;
    grupos->setContentsMargins(0, 0, 0, 0);
    grupos->addWidget(c_->fmeEstoque, 0, Qt::AlignTop);
    grupos->addWidget(c_->fmeLimites, 0, Qt::AlignTop);
    auto* topo = new ui::TLayoutAdaptavel;
    topo->SetPrincipal(campos);
    topo->SetLateral(grupos);
    raiz->addLayout(topo);

    // Item grid and its footer.
    construtor_->CriarGradeItens();
    // The product's photos sit beside the item grid, so the entry bar keeps its width.
    auto* linhaItens = new QHBoxLayout;
    // Only the grid has a stretch factor, so it takes the spare width while the photos keep their
    // own.
    linhaItens->addWidget(c_->fmeItens, 1);
    linhaItens->addWidget(c_->fmeThumbnails, 0, Qt::AlignTop);
    // The instalment panel, made when a credit method first asks for it, stands
    // beside the photos: the delivery, carrier and intermediary pages under the
    // grid keep the width their boxes need with any payment method.
    parcelas_->DefinirLayout(linhaItens);
    // The only row of the window with a stretch factor, so extra height goes to the item grid
    // first.
    raiz->addLayout(linhaItens, 3);
    // The quote's commercial conditions: a panel opened over the grid (quotes only).
    const bool orcamento = formulario_->Aparencia(ambiente_.config).camposOrcamento;
    if (orcamento) {
        c_->fmeCondicoes = new TfmeCondicoesPedido(this);
        // The text goes into the order's header whenever the panel reports a change, so the
        // document holds the current value and not just the panel.
        c_->fmeCondicoes->OnAlterar = [this](const std::string& texto) {
            editor_->Documento().Cabecalho().CONDICOES_COMERCIALIZACAO = texto;
        };
        raiz->addWidget(c_->fmeCondicoes);
    }
    QHBoxLayout* rodape = CriarRodape(*c_, this);
    // The customer's e-mail warning reads whole beside the item count.
    rodape->insertSpacing(1, 16);
    // Position 2 counts the spacing just inserted at 1, so the warning lands after the gap and
    // whatever stood at 0 stays first.
    rodape->insertWidget(2, cabecalho_->Painel().AvisoEmail());
    raiz->addLayout(rodape);

    // Totals panel and pages.
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(construtor_->CriarPaginas(orcamento), 1);
    totais_->Criar(baixo);
    raiz->addLayout(baixo);

    c_->barraStatus = new TBarraStatusPedido(this);
    raiz->addWidget(c_->barraStatus);

    // Has to happen before the constructor goes on, because Exigir() is called there for new and
    // opened orders alike.
    senhaVendedor_->CriarTimer();

    construtor_->LigarCaixas();
    // The first callback handles the key and returns its result; the second captures nothing and
    // judges from the key alone whether it belongs to the window.
    ui::InstallKeyPreview(
        this, [this](QKeyEvent& key) { return TeclaPressionada(key); },
        [](const QKeyEvent& key) { return TeclaDaJanela(key); });
    construtor_->LimitarCaixas();
    resize(1180, 700);
}

// Prepares the header, the editor's state and the entry bar for an empty order. The constructor
// calls it once the rules are set, because it uses the payment methods and the instalment mode.
void TfrmPedido::NovoRegistro() {
    senhaVendedor_->Exigir();
    auto& c = editor_->Documento().Cabecalho();
    // c is a reference into the document, so the header is filled in place. The note type is
    // assigned after this call and so replaces whatever it put there.
    formulario_->NovoRegistro(c, ambiente_.config);
    editor_->Estado().FNovoDocumento = true;
    editor_->Estado().FFinalizado = false;
    // A new order is a coupon (CF) and shows no e-mail warning.
    c.TIPONOTA = DefinirTipoNota("C");
    cabecalho_->Painel().AvisarEmail(false);
    // The price table is set both in the editor's state and in the entry bar, so that the one
    // shown is the one in use. 1 is also the ordinal the price-table dialog preselects, "Preço de
    // venda varejo AP".
    editor_->Estado().FTabelaPreco = 1;
    editor_->Entrada().MostrarTabelaPreco(1);
    formaPgto_->Carregar();
    // PedidoAfterInsert: the instalments entered so far are forgotten and the
    // kept mode is read again (a value out of range changes nothing).
    editor_->Estado().FChequesLancados.clear();
    // Only 0, 1 and 2 are accepted here: a kept value of 3 or -1, or no reader at all, leaves the
    // mode already selected.
    if (ambiente_.lerTipoLancamentoCheques)
        if (const int modo = ambiente_.lerTipoLancamentoCheques(); modo >= 0 && modo <= 2)
            parcelas_->SelecionarModo(modo);
}

}  // namespace roderad
