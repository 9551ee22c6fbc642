// TfrmPedido, part: the header (customer, salesperson, payment methods) and
// the quote conditions and approval.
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
#include "frClientePedido.h"
#include "frCondicoesPedido.h"

namespace roderad {

using namespace tela_pedido;

// ---- header ------------------------------------------------------------------------------------------

std::optional<TClienteCadastro> TfrmPedido::ClienteCadastrado(std::int32_t codigo) {
    if (!ambiente_.localizarCliente) return std::nullopt;
    if (lembrandoCliente_ && clienteLidoCodigo_ == codigo)
        return clienteLido_ ? std::optional<TClienteCadastro>(*clienteLido_) : std::nullopt;
    std::optional<TClienteCadastro> cliente = ambiente_.localizarCliente(codigo);
    if (lembrandoCliente_) {
        clienteLidoCodigo_ = codigo;
        clienteLido_ = cliente ? std::make_shared<const TClienteCadastro>(*cliente) : nullptr;
    }
    return cliente;
}

void TfrmPedido::SairCliente() {
    if (mostrando_ || editor_->Estado().FCarregando || editor_->Documento().SomenteLeitura()) return;
    // One read of the customer's record for the whole exit.
    lembrandoCliente_ = true;
    clienteLidoCodigo_.reset();
    struct TEsquecer {
        TfrmPedido& j;
        ~TEsquecer() {
            j.lembrandoCliente_ = false;
            j.clienteLidoCodigo_.reset();
            j.clienteLido_.reset();
        }
    } esquecer{*this};
    auto& c = editor_->Documento().Cabecalho();
    const std::string codigo = Texto(c_->dbeCliente);
    // A code that names no customer (not registered, or too long to be a
    // code, as a scanned card gives) is refused as typed: it stays in the box
    // and the order keeps the customer it had.
    if (!rtl::Trim(codigo).empty()) {
        int n = 0;
        if (!rtl::TryStrToInt(rtl::Trim(codigo), n) || n <= 0 ||
            (ambiente_.localizarCliente && !ClienteCadastrado(n))) {
            c_->dbeCliente->setFocus();
            throw app::EValidationError("Cliente não cadastrado");
        }
    }
    TAmbienteClienteFormulario a;
    QWidget* proximo = QApplication::focusWidget();
    a.focoParaFormaPgto = proximo == c_->cboFormasPgto;
    a.focarCliente = [this] { c_->dbeCliente->setFocus(); };
    // A customer just registered is read anew.
    if (ambiente_.cadastrarCliente)
        a.cadastrarCliente = [this, cadastrar = ambiente_.cadastrarCliente] {
            clienteLidoCodigo_.reset();
            return cadastrar();
        };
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
        // Under the price policy an order with items keeps its customer.
        VerificarPoliticaPrecosCliente(ambiente_.verificarPoliticaDePrecos.value_or(false), cliente_->FClienteAnterior,
                                       c.CLIENTE_ID, editor_->Totais().Painel().qtdeItens);
    } catch (...) {
        c.CLIENTE_ID = cliente_->FClienteAnterior;
        c_->dbeCliente->setFocus();
        MostrarCabecalho();
        throw;
    }
    try {
        cliente_->SairCodigoCliente();
    } catch (...) {
        AplicarRegrasCliente();
        MostrarCabecalho();
        throw;
    }
    AplicarRegrasCliente();
    if (c.CLIENTE_ID && ambiente_.localizarCliente)
        if (auto cad = ClienteCadastrado(*c.CLIENTE_ID))
            editor_->DefinirCliente(TClientePedido{cad->codigo, cad->nome, cad->classeAbc, 0});
    cliente_->FClienteAnterior = c.CLIENTE_ID;
    // The customer may have priced the items again and cleared the limits and the entry bar.
    Mostrar();
}

void TfrmPedido::SairVendedor() {
    if (mostrando_ || editor_->Documento().SomenteLeitura()) return;
    auto& c = editor_->Documento().Cabecalho();
    std::int32_t n = 0;
    const std::string t = Texto(c_->dbeVendedor);
    if (t.empty())
        c.VENDEDOR_ID.reset();
    else if (rtl::TryStrToInt(t, n))
        c.VENDEDOR_ID = n;
    if (formulario_->Tipo() != "T" && ambiente_.conexao && c.VENDEDOR_ID)
        ValidarVendedor(ambiente_.conexao->Database(), ambiente_.conexao->Transaction(), c.VENDEDOR_ID);
    MostrarCabecalho();
}

void TfrmPedido::LigarVendedor() {
    // Unless the surroundings gave it.
    TAmbienteEditorPedido& a = editor_->Ambiente();
    if (!a.verificarVendedorInformado)
        a.verificarVendedorInformado = [this] {
            try {
                VerificarVendedorInformado(editor_->Documento().Cabecalho().VENDEDOR_ID);
            } catch (...) {
                if (c_->dbeVendedor->isEnabled() && c_->dbeVendedor->isVisible()) c_->dbeVendedor->setFocus();
                throw;
            }
        };
}

void TfrmPedido::CarregarFormasPgto() {
    std::vector<TItemFormaPgto> itens;
    const auto& c = editor_->Documento().Cabecalho();
    if (ambiente_.listarFormasPgto) itens = ambiente_.listarFormasPgto(c.STATUS, c.CLIENTE_ID);
    formaPgto_->Carregar(itens);
    const bool antes = c_->cboFormasPgto->blockSignals(true);
    c_->cboFormasPgto->clear();
    for (const auto& i : itens) c_->cboFormasPgto->addItem(Q(i.codigo + " - " + i.descricao));
    c_->cboFormasPgto->setCurrentIndex(formaPgto_->indice);
    c_->cboFormasPgto->blockSignals(antes);
    // Filling the list selects a method without the exit handler's checks.
    if (formaPgto_->indice >= 0) {
        const std::string codigo = itens[formaPgto_->indice].codigo;
        if (!editor_->Estado().FCarregando) editor_->Documento().Cabecalho().FORMAPGTO = codigo;
        editor_->DefinirFormaPgto(ambiente_.formaPgto ? ambiente_.formaPgto(codigo) : std::nullopt);
    }
    formaPgto_->FIndiceFormaPgtoAnterior = formaPgto_->indice;
    // The customer's own list takes the focus, on its default method.
    if (formaPgto_->focarLista && c_->cboFormasPgto->isEnabled() && c_->cboFormasPgto->isVisible())
        c_->cboFormasPgto->setFocus();
}

void TfrmPedido::MostrarFormasPgto(const std::vector<TItemFormaPgto>& itens, int indice, bool painelParcelas) {
    AplicarFormasPgto(itens, indice, painelParcelas);
    Mostrar();
}

void TfrmPedido::AplicarFormasPgto(const std::vector<TItemFormaPgto>& itens, int indice, bool painelParcelas) {
    formaPgto_->lista = itens;
    formaPgto_->indice = indice >= 0 && indice < static_cast<int>(itens.size()) ? indice : -1;
    formaPgto_->painelParcelas = painelParcelas;
    const bool antes = c_->cboFormasPgto->blockSignals(true);
    c_->cboFormasPgto->clear();
    for (const auto& i : itens) c_->cboFormasPgto->addItem(Q(i.codigo + " - " + i.descricao));
    c_->cboFormasPgto->setCurrentIndex(formaPgto_->indice);
    c_->cboFormasPgto->blockSignals(antes);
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
    // Confirming may send the focus on (to the customer code): the list's exit
    // that causes is this same change, not a second one to authorise.
    if (confirmandoFormaPgto_) return;
    const QScopedValueRollback<bool> confirmando(confirmandoFormaPgto_, true);
    formaPgto_->indice = c_->cboFormasPgto->currentIndex();
    if (formaPgto_->indice >= 0 && formaPgto_->indice < static_cast<int>(formaPgto_->lista.size()))
        editor_->Documento().Cabecalho().FORMAPGTO = formaPgto_->lista[formaPgto_->indice].codigo;
    try {
        formaPgto_->ConfirmarFormaPgto();
    } catch (...) {
        // A refused change leaves the order with the method it had.
        c_->cboFormasPgto->setCurrentIndex(formaPgto_->indice);
        if (formaPgto_->indice >= 0 && formaPgto_->indice < static_cast<int>(formaPgto_->lista.size()))
            editor_->Documento().Cabecalho().FORMAPGTO = formaPgto_->lista[formaPgto_->indice].codigo;
        throw;
    }
    // The method now chosen is the one a further leave compares with (a choice
    // made with the mouse is confirmed at once, and leaving the list later asks nothing again).
    formaPgto_->FIndiceFormaPgtoAnterior = formaPgto_->indice;
    // A customer with a default method keeps it for a user who is not a
    // supervisor, until the list is unlocked (Ctrl+F).
    if (!formaPgto_->listaHabilitada) c_->cboFormasPgto->setEnabled(false);
    SelecionarEnderecoFormaPgto();
    Mostrar();
}

// ---- broker, kind of document, store credit, e-mail warning, salesperson list ----------------------

void TfrmPedido::CriarCabecalhoCliente(QGridLayout* cabecalho) {
    fmeCliente_ = new TfmeClientePedido(this);
    // Under the payment method; a quote keeps that row for its validity and print kind.
    const bool orcamento = formulario_->Aparencia(ambiente_.config).camposOrcamento;
    // It takes the width of the columns it spans without widening them.
    fmeCliente_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    cabecalho->addWidget(fmeCliente_, orcamento ? 3 : 2, 0, 1, 7);
    fmeCliente_->OnSairCorretor = [this] { SairCorretor(); };
    fmeCliente_->OnEscolherTipoNota = [this](const std::string& letra) {
        ui::CallHandler([this, &letra] { EscolherTipoNota(letra); });
    };
    if (ambiente_.listarVendedores)
        for (const TItemLista& i : ambiente_.listarVendedores()) c_->dlcbVendedor->addItem(Q(i.texto), Q(i.chave));
    c_->dlcbVendedor->setCurrentIndex(-1);
    connect(c_->dlcbVendedor, &QComboBox::activated, this,
            [this](int indice) { ui::CallHandler([this, indice] { EscolherVendedor(indice); }); });
    // Alt+V reaches the window through its key table.
    c_->actMudaVendedor = new QAction("Mudar vendedor", this);
    c_->actMudaVendedor->setObjectName("actMudaVendedor");
    c_->actMudaVendedor->setShortcut(QKeySequence(Qt::ALT | Qt::Key_V));
    connect(c_->actMudaVendedor, &QAction::triggered, this,
            [this] { ui::CallHandler([this] { ExecutarMudaVendedor(); }); });
}

void TfrmPedido::MostrarClientePedido() {
    const auto& c = editor_->Documento().Cabecalho();
    const bool alterar = PodeAlterar() && !editor_->Documento().SomenteLeitura();
    fmeCliente_->MostrarCorretor(c.CORRETOR_ID, c.NOME_CORRETOR);
    fmeCliente_->MostrarTipoNota(c.TIPONOTA);
    // The kind of document is chosen for a registered customer; a consumer's is CF.
    fmeCliente_->HabilitarTipoNota(alterar && c.CLIENTE_ID.has_value());
    fmeCliente_->MostrarCredito(editor_->Pedido().GetCreditoDisponivel());
    HabilitarVendedor();
}

// What the customer step decided beside the order's own fields.
void TfrmPedido::AplicarRegrasCliente() {
    auto& c = editor_->Documento().Cabecalho();
    editor_->Estado().FTipoVenda = cliente_->FTipoVenda;
    editor_->Pedido().DefinirCreditoDisponivel(cliente_->creditoDisponivel);
    // Personalizations 4 and 23: the unit discount as the customer's class allows.
    const int personalizacao = ambiente_.config.codCliente;
    if ((personalizacao == 4 || personalizacao == 23) && !cliente_->descontoUnitHabilitado)
        editor_->Entrada().Campos().descontoHabilitado = false;
    // The broker the customer brought, by name.
    if (ambiente_.nomeCorretor) c.NOME_CORRETOR = ambiente_.nomeCorretor(c.CORRETOR_ID);
    AvisarEmailCliente();
}

void TfrmPedido::HabilitarVendedor() {
    const bool alterar = PodeAlterar() && !editor_->Documento().SomenteLeitura();
    // The supervisor's unlocking (Alt+V) opens what the user's right and the
    // customer's lock close.
    const bool habilitado = alterar && (vendedorLiberado_ || (vendedorPermitido_ && cliente_->vendedorHabilitado));
    c_->dbeVendedor->setEnabled(habilitado);
    c_->dlcbVendedor->setEnabled(habilitado);
}

void TfrmPedido::ExecutarMudaVendedor() {
    if (!PodeAlterar() || editor_->Documento().SomenteLeitura()) return;
    IAutorizacoesPedido* aut = editor_->Ambiente().autorizacoes.get();
    if (!aut || !aut->SolicitarSenhaSupervisor("Mudar o vendedor do pedido")) return;
    vendedorLiberado_ = true;
    HabilitarVendedor();
    c_->dbeVendedor->setFocus();
}

void TfrmPedido::EscolherVendedor(int indice) {
    if (mostrando_ || indice < 0 || !PodeAlterar() || editor_->Documento().SomenteLeitura()) return;
    auto& c = editor_->Documento().Cabecalho();
    const std::optional<std::int32_t> codigo = c_->dlcbVendedor->itemData(indice).toInt();
    if (codigo == c.VENDEDOR_ID) return;
    try {
        if (formulario_->Tipo() != "T" && ambiente_.conexao)
            ValidarVendedor(ambiente_.conexao->Database(), ambiente_.conexao->Transaction(), codigo);
    } catch (...) {
        MostrarCabecalho();
        throw;
    }
    editor_->Documento().EditarCabecalho();
    c.VENDEDOR_ID = codigo;
    MostrarCabecalho();
}

void TfrmPedido::DefinirCorretor(std::optional<std::int32_t> codigo) {
    auto& c = editor_->Documento().Cabecalho();
    if (codigo == c.CORRETOR_ID) return;
    // PedidoCORRETOR_IDValidate: a refused broker leaves the order's as it was.
    if (ambiente_.validarCorretor) ambiente_.validarCorretor(codigo);
    editor_->Documento().EditarCabecalho();
    c.CORRETOR_ID = codigo;
    c.NOME_CORRETOR = ambiente_.nomeCorretor ? ambiente_.nomeCorretor(codigo) : std::string();
}

void TfrmPedido::SairCorretor() {
    if (mostrando_ || !PodeAlterar() || editor_->Documento().SomenteLeitura()) return;
    // A refusal keeps the code typed, and the focus, in the box.
    DefinirCorretor(fmeCliente_->CorretorDigitado());
    MostrarClientePedido();
}

void TfrmPedido::PesquisarCorretor() {
    if (!ambiente_.pesquisarCorretor) return;
    const std::optional<std::int32_t> codigo = ambiente_.pesquisarCorretor();
    if (!codigo) return;
    try {
        DefinirCorretor(codigo);
    } catch (...) {
        MostrarClientePedido();
        throw;
    }
    MostrarClientePedido();
}

void TfrmPedido::EscolherTipoNota(const std::string& letra) {
    if (mostrando_ || !PodeAlterar() || editor_->Documento().SomenteLeitura()) return;
    auto& c = editor_->Documento().Cabecalho();
    const std::string tipo = DefinirTipoNota(letra);
    if (tipo != c.TIPONOTA) {
        editor_->Documento().EditarCabecalho();
        c.TIPONOTA = tipo;
    }
    AvisarEmailCliente();
    MostrarClientePedido();
}

void TfrmPedido::AvisarEmailCliente() {
    const auto& c = editor_->Documento().Cabecalho();
    // Without a customer there is no e-mail to miss.
    if (!c.CLIENTE_ID) {
        fmeCliente_->AvisarEmail(false);
        return;
    }
    const std::optional<TClienteCadastro> cliente = ClienteCadastrado(*c.CLIENTE_ID);
    const std::optional<bool> aviso =
        AvisoEmailCliente(c.TIPONOTA == "N", cliente.has_value(), cliente ? cliente->emailNfe : std::string(),
                          ambiente_.emiteNFe.value_or(false));
    if (aviso) fmeCliente_->AvisarEmail(*aviso);
}

// ---- quote conditions and approval -------------------------------------------------------------------

void TfrmPedido::MostrarCondicoes(bool visivel) {
    if (condicoes_) condicoes_->Abrir(visivel);
}

void TfrmPedido::ExecutarAprovar() {
    if (!c_->actAprovar->isEnabled()) return;
    const std::int32_t numero = editor_->Documento().Cabecalho().NUMERO;
    if (ambiente_.aprovarOrcamento)
        ambiente_.aprovarOrcamento(numero);
    else
        TfrmDlgAprovarOrcamento::Executar(numero);
}

}  // namespace roderad
