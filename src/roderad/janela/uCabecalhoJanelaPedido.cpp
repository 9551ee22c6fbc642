// TCabecalhoJanelaPedido: the order window's header (customer, salesperson,
// broker, kind of document).
#include "uCabecalhoJanelaPedido.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QWidget>

#include "brevanto/dmConnection.h"
#include "brevanto/uExceptionsApp.h"
#include "db/Firebird.h"
#include "fmPedidoAuxiliares.h"
#include "fmPedidoControles.h"
#include "frClientePedido.h"
#include "roderad/pedido/uCabecalhoPedido.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uFormulariosPedido.h"
#include "rtl/StrUtils.h"
#include "uAmbienteJanelaPedido.h"
#include "ui/DialogService.h"
#include "ui/FocusExit.h"
#include "ui/LimiteCaixa.h"

namespace roderad {

using namespace tela_pedido;

TCabecalhoJanelaPedido::TCabecalhoJanelaPedido(QWidget& janela, TControlesPedido& controles, TEditorPedido& editor,
                                               const TAmbienteJanelaPedido& ambiente, const bool& mostrando,
                                               TServicos servicos)
    : janela_(janela),
      c_(controles),
      editor_(editor),
      ambiente_(ambiente),
      formulario_(editor.Formulario()),
      mostrando_(mostrando),
      servicos_(std::move(servicos)) {}

TCabecalhoJanelaPedido::~TCabecalhoJanelaPedido() = default;

void TCabecalhoJanelaPedido::DefinirRegras(std::unique_ptr<TRegrasCliente> regras) { cliente_ = std::move(regras); }

// The order can change here: neither closed to changes nor opened read-only.
bool TCabecalhoJanelaPedido::PodeAlterar() const {
    return editor_.PodeAlterar() && !editor_.Documento().SomenteLeitura();
}

bool TCabecalhoJanelaPedido::CorretorComFoco() const { return fmeCliente_->CorretorComFoco(); }

void TCabecalhoJanelaPedido::LigarCaixas() {
    ui::SetOnEnter(c_.dbeCliente, [this] { cliente_->EntrarCodigoCliente(); });
    ui::SetOnExit(c_.dbeCliente, [this] { SairCliente(); });
    ui::SetOnExit(c_.dbeVendedor, [this] { SairVendedor(); });
    // Entering the name box: a consumer's blank name becomes "CONSUMIDOR", selected
    // to be typed over; any other name is entered at its start.
    ui::SetOnEnter(c_.dbeNomeCliente, [this] {
        if (mostrando_ || editor_.Documento().SomenteLeitura() || c_.dbeNomeCliente->isReadOnly()) return;
        if (cliente_->EntrarNomeCliente()) {
            c_.dbeNomeCliente->setText(Q(editor_.Documento().Cabecalho().NOMECLIENTE));
            c_.dbeNomeCliente->selectAll();
        } else {
            c_.dbeNomeCliente->setCursorPosition(0);
        }
    });
    ui::SetOnExit(c_.dbeNomeCliente, [this] {
        if (mostrando_) return;
        editor_.Documento().Cabecalho().NOMECLIENTE = Texto(c_.dbeNomeCliente);
        // A blank name is told at once (saving refuses it).
        if (!editor_.Estado().FCancelandoPedido && PodeAlterar() && editor_.Documento().CabecalhoEmEdicao() &&
            rtl::Trim(editor_.Documento().Cabecalho().NOMECLIENTE).empty())
            ui::MostrarAviso("Nome de cliente inválido.");
    });
}

std::optional<TClienteCadastro> TCabecalhoJanelaPedido::ClienteCadastrado(std::int32_t codigo) {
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

void TCabecalhoJanelaPedido::SairCliente() {
    if (mostrando_ || editor_.Estado().FCarregando || editor_.Documento().SomenteLeitura()) return;
    // A code longer than a customer's (a scanned card) is refused as read.
    ui::ConferirCodigo(c_.dbeCliente);
    // One read of the customer's record for the whole exit.
    lembrandoCliente_ = true;
    clienteLidoCodigo_.reset();
    struct TEsquecer {
        TCabecalhoJanelaPedido& j;
        ~TEsquecer() {
            j.lembrandoCliente_ = false;
            j.clienteLidoCodigo_.reset();
            j.clienteLido_.reset();
        }
    } esquecer{*this};
    auto& c = editor_.Documento().Cabecalho();
    const std::string codigo = Texto(c_.dbeCliente);
    // A code that names no customer (not registered, or too long to be a
    // code, as a scanned card gives) is refused as typed: it stays in the box
    // and the order keeps the customer it had.
    if (!rtl::Trim(codigo).empty()) {
        int n = 0;
        if (!rtl::TryStrToInt(rtl::Trim(codigo), n) || n <= 0 ||
            (ambiente_.localizarCliente && !ClienteCadastrado(n))) {
            c_.dbeCliente->setFocus();
            throw app::EValidationError("Cliente não cadastrado");
        }
    }
    TAmbienteClienteFormulario a;
    QWidget* proximo = QApplication::focusWidget();
    a.focoParaFormaPgto = proximo == c_.cboFormasPgto;
    a.focarCliente = [this] { c_.dbeCliente->setFocus(); };
    // A customer just registered is read anew.
    if (ambiente_.cadastrarCliente)
        a.cadastrarCliente = [this, cadastrar = ambiente_.cadastrarCliente] {
            clienteLidoCodigo_.reset();
            return cadastrar();
        };
    const std::optional<std::int32_t> antes = c.CLIENTE_ID;
    if (ambiente_.conexao)
        formulario_.ValidarCliente(ambiente_.conexao->Database(), ambiente_.conexao->Transaction(), codigo,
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
                                       c.CLIENTE_ID, editor_.Totais().Painel().qtdeItens);
    } catch (...) {
        c.CLIENTE_ID = cliente_->FClienteAnterior;
        c_.dbeCliente->setFocus();
        servicos_.mostrarCabecalho();
        throw;
    }
    try {
        cliente_->SairCodigoCliente();
    } catch (...) {
        AplicarRegrasCliente();
        servicos_.mostrarCabecalho();
        throw;
    }
    AplicarRegrasCliente();
    if (c.CLIENTE_ID && ambiente_.localizarCliente)
        if (auto cad = ClienteCadastrado(*c.CLIENTE_ID))
            editor_.DefinirCliente(TClientePedido{cad->codigo, cad->nome, cad->classeAbc, 0});
    cliente_->FClienteAnterior = c.CLIENTE_ID;
    // The customer may have priced the items again and cleared the limits and the entry bar.
    servicos_.mostrar();
}

void TCabecalhoJanelaPedido::SairVendedor() {
    if (mostrando_ || editor_.Documento().SomenteLeitura()) return;
    ui::ConferirCodigo(c_.dbeVendedor);
    auto& c = editor_.Documento().Cabecalho();
    std::int32_t n = 0;
    const std::string t = Texto(c_.dbeVendedor);
    if (t.empty())
        c.VENDEDOR_ID.reset();
    else if (rtl::TryStrToInt(t, n))
        c.VENDEDOR_ID = n;
    if (formulario_.Tipo() != "T" && ambiente_.conexao && c.VENDEDOR_ID)
        ValidarVendedor(ambiente_.conexao->Database(), ambiente_.conexao->Transaction(), c.VENDEDOR_ID);
    servicos_.mostrarCabecalho();
}

void TCabecalhoJanelaPedido::LigarVerificacoes() {
    // Unless the surroundings gave them.
    TAmbienteEditorPedido& a = editor_.Ambiente();
    if (!a.verificarVendedorInformado)
        a.verificarVendedorInformado = [this] {
            try {
                VerificarVendedorInformado(editor_.Documento().Cabecalho().VENDEDOR_ID);
            } catch (...) {
                if (c_.dbeVendedor->isEnabled() && c_.dbeVendedor->isVisible()) c_.dbeVendedor->setFocus();
                throw;
            }
        };
    // The broker an order must have when the company asks for one (posting and saving check it).
    if (!a.verificarCorretorInformado)
        a.verificarCorretorInformado = [this] {
            try {
                VerificarCorretorInformado(editor_.Documento().Cabecalho().CORRETOR_ID);
            } catch (...) {
                fmeCliente_->FocarCorretor();
                throw;
            }
        };
}

void TCabecalhoJanelaPedido::Criar(QGridLayout* cabecalho) {
    fmeCliente_ = new TfmeClientePedido(&janela_);
    // Under the payment method; a quote keeps that row for its validity and print kind.
    const bool orcamento = formulario_.Aparencia(ambiente_.config).camposOrcamento;
    // It takes the width of the columns it spans without widening them.
    fmeCliente_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    cabecalho->addWidget(fmeCliente_, orcamento ? 3 : 2, 0, 1, 7);
    fmeCliente_->OnSairCorretor = [this] { SairCorretor(); };
    fmeCliente_->OnEscolherTipoNota = [this](const std::string& letra) {
        ui::CallHandler([this, &letra] { EscolherTipoNota(letra); });
    };
    if (ambiente_.listarVendedores)
        for (const TItemLista& i : ambiente_.listarVendedores()) c_.dlcbVendedor->addItem(Q(i.texto), Q(i.chave));
    c_.dlcbVendedor->setCurrentIndex(-1);
    QObject::connect(c_.dlcbVendedor, &QComboBox::activated, &janela_,
                     [this](int indice) { ui::CallHandler([this, indice] { EscolherVendedor(indice); }); });
    // Alt+V reaches the window through its key table.
    c_.actMudaVendedor = new QAction("Mudar vendedor", &janela_);
    c_.actMudaVendedor->setObjectName("actMudaVendedor");
    c_.actMudaVendedor->setShortcut(QKeySequence(Qt::ALT | Qt::Key_V));
    QObject::connect(c_.actMudaVendedor, &QAction::triggered, &janela_,
                     [this] { ui::CallHandler([this] { ExecutarMudaVendedor(); }); });
}

void TCabecalhoJanelaPedido::MostrarClientePedido() {
    const auto& c = editor_.Documento().Cabecalho();
    const bool alterar = PodeAlterar();
    fmeCliente_->MostrarCorretor(c.CORRETOR_ID, c.NOME_CORRETOR);
    fmeCliente_->MostrarTipoNota(c.TIPONOTA);
    // The kind of document is chosen for a registered customer; a consumer's is CF.
    fmeCliente_->HabilitarTipoNota(alterar && c.CLIENTE_ID.has_value());
    fmeCliente_->MostrarCredito(editor_.Pedido().GetCreditoDisponivel());
    HabilitarVendedor();
}

// What the customer step decided beside the order's own fields.
void TCabecalhoJanelaPedido::AplicarRegrasCliente() {
    auto& c = editor_.Documento().Cabecalho();
    editor_.Estado().FTipoVenda = cliente_->FTipoVenda;
    editor_.Pedido().DefinirCreditoDisponivel(cliente_->creditoDisponivel);
    // Personalizations 4 and 23: the unit discount as the customer's class allows.
    const int personalizacao = ambiente_.config.codCliente;
    if ((personalizacao == 4 || personalizacao == 23) && !cliente_->descontoUnitHabilitado)
        editor_.Entrada().Campos().descontoHabilitado = false;
    // The broker the customer brought, by name.
    if (ambiente_.nomeCorretor) c.NOME_CORRETOR = ambiente_.nomeCorretor(c.CORRETOR_ID);
    AvisarEmailCliente();
}

void TCabecalhoJanelaPedido::HabilitarVendedor() {
    const bool alterar = PodeAlterar();
    // The supervisor's unlocking (Alt+V) opens what the user's right and the
    // customer's lock close.
    const bool habilitado = alterar && (vendedorLiberado_ || (vendedorPermitido_ && cliente_->vendedorHabilitado));
    c_.dbeVendedor->setEnabled(habilitado);
    c_.dlcbVendedor->setEnabled(habilitado);
}

void TCabecalhoJanelaPedido::ExecutarMudaVendedor() {
    if (!PodeAlterar()) return;
    IAutorizacoesPedido* aut = editor_.Ambiente().autorizacoes.get();
    if (!aut || !aut->SolicitarSenhaSupervisor("Mudar o vendedor do pedido")) return;
    vendedorLiberado_ = true;
    HabilitarVendedor();
    c_.dbeVendedor->setFocus();
}

void TCabecalhoJanelaPedido::EscolherVendedor(int indice) {
    if (mostrando_ || indice < 0 || !PodeAlterar()) return;
    auto& c = editor_.Documento().Cabecalho();
    const std::optional<std::int32_t> codigo = c_.dlcbVendedor->itemData(indice).toInt();
    if (codigo == c.VENDEDOR_ID) return;
    try {
        if (formulario_.Tipo() != "T" && ambiente_.conexao)
            ValidarVendedor(ambiente_.conexao->Database(), ambiente_.conexao->Transaction(), codigo);
    } catch (...) {
        servicos_.mostrarCabecalho();
        throw;
    }
    editor_.Documento().EditarCabecalho();
    c.VENDEDOR_ID = codigo;
    servicos_.mostrarCabecalho();
}

void TCabecalhoJanelaPedido::DefinirCorretor(std::optional<std::int32_t> codigo) {
    auto& c = editor_.Documento().Cabecalho();
    if (codigo == c.CORRETOR_ID) return;
    // PedidoCORRETOR_IDValidate: a refused broker leaves the order's as it was.
    if (ambiente_.validarCorretor) ambiente_.validarCorretor(codigo);
    editor_.Documento().EditarCabecalho();
    c.CORRETOR_ID = codigo;
    c.NOME_CORRETOR = ambiente_.nomeCorretor ? ambiente_.nomeCorretor(codigo) : std::string();
}

void TCabecalhoJanelaPedido::SairCorretor() {
    if (mostrando_ || !PodeAlterar()) return;
    // A refusal keeps the code typed, and the focus, in the box.
    DefinirCorretor(fmeCliente_->CorretorDigitado());
    MostrarClientePedido();
}

void TCabecalhoJanelaPedido::PesquisarCorretor() {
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

void TCabecalhoJanelaPedido::EscolherTipoNota(const std::string& letra) {
    if (mostrando_ || !PodeAlterar()) return;
    auto& c = editor_.Documento().Cabecalho();
    const std::string tipo = DefinirTipoNota(letra);
    if (tipo != c.TIPONOTA) {
        editor_.Documento().EditarCabecalho();
        c.TIPONOTA = tipo;
    }
    AvisarEmailCliente();
    MostrarClientePedido();
}

void TCabecalhoJanelaPedido::AvisarEmailCliente() {
    const auto& c = editor_.Documento().Cabecalho();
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

}  // namespace roderad
