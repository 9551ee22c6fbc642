// TfrmDlgAprovarOrcamento: the quote-approval dialog.
#include "fmDlgAprovarOrcamento.h"
#include "brevanto/dmBaseRoderad.h"
#include "brevanto/dmConnection.h"
#include "brevanto/dmEmpresas.h"
#include "brevanto/dmUsuarios.h"
#include "fmDlgPesquisaPedidoVenda.h"

#include "brevanto/uAmbientePedidos.h"
#include "brevanto/uConfig.h"
#include "brevanto/uLocalConfig.h"
#include "brevanto/uPersonalizacao.h"
#include "forms/fmDlgAutorizacao.h"
#include "forms/fmDlgPesquisaVendedor.h"
#include "forms/qvIconeBusca.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uPermissoes.h"
#include "roderad/janela/uAutorizacoesPrograma.h"
#include "roderad/pedido/uAmbienteEditorPedido.h"
#include "roderad/pedido/uConferenciaWmsPedido.h"
#include "roderad/pedido/uContextoPrograma.h"
#include "roderad/pedido/uProdutosPedido.h"
#include "rtl/Format.h"
#include "ui/DialogService.h"
#include "ui/FocusExit.h"
#include "ui/LimiteCaixa.h"
#include "ui/StatusWindow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

namespace roderad {

namespace {

// Qt reads the std::string as UTF-8, so the text handed in must be in that encoding for its
// accents to survive.
QString QAprovarOrcamento(const std::string& s) { return QString::fromStdString(s); }
const char* const kCorVencido = "#FF8080";  // the colour value $8080FF (BGR)
const char* const kCorPrata = "#C0C0C0";

void Colorir(QWidget* w, const char* cor) { w->setStyleSheet(QString("background-color: %1;").arg(cor)); }

// The whole number a box shows, by the number rule ("1.500" is 1500); 0 for
// a blank box or a text the box refuses (its exit check says so in words).
std::int32_t Inteiro(const QLineEdit* e) {
    // Code boxes and number boxes have separate refusal checks, so the kind of box is asked first.
    if (ui::EhCaixaCodigo(e)) {
        if (!ui::RecusaDoCodigo(e).empty()) return 0;
    } else if (!ui::RecusaDoNumero(e).empty()) {
        return 0;
    }
    const std::optional<double> n = ui::NumeroDaCaixa(e);
    // The bound is one above the largest 32-bit integer, which keeps the cast defined. A fraction
    // is cut off, and a negative or too large number gives 0, which callers treat as blank.
    return n && *n > 0 && *n < 2147483648.0 ? static_cast<std::int32_t>(*n) : 0;
}

// A salesperson's code: digits only, as many as an integer column holds.
db::TTamanhoColuna ColunaCodigoVendedor() {
    db::TTamanhoColuna c;
    c.tipo = db::ftInteger;
    // Nine digits stay below 2147483647 whatever they are; ten could exceed it.
    c.digitos = 9;
    return c;
}

}  // namespace

// Fills the dialog's environment from the running program. Most of it is functions that the rules
// or the dialog call later, after this method has returned, so each lambda captures copies of what
// it needs and none refers to the local variables here. Steps that depend on a setting or a
// connection are left as unset functions when that is absent.
TAmbienteDlgAprovarOrcamento TAmbienteDlgAprovarOrcamento::Padrao(const TContextoPrograma& contexto) {
    TAmbienteDlgAprovarOrcamento a;
    NaConexaoDoPrograma(contexto, a.banco, a.tx);
    TAmbienteAprovacao& p = a.aprovacao;
    p.temPermissao = [usuarios = contexto.usuarios](const std::string& chave) {
        // Without a users object no permission is granted.
        return usuarios && core::HasPermission(usuarios->Permissoes(), chave);
    };
    p.autorizar = [](const std::string& chave, const std::string& mensagem) -> std::optional<TAutorizacao> {
        TAutorizacao r;
        // A false from the authorization dialog becomes an empty result, so the caller can tell it
        // from a user who authorized.
        if (!forms::TfrmDlgAutorizacao::Autorizar(chave, r.codigo, r.nome, mensagem)) return std::nullopt;
        return r;
    };
    // In the default transaction: the line stands or falls with the approval.
    p.gravarLog = [](const std::string& texto, int tipo) { brevanto::ambiente::GravarLogSistema(texto, tipo, false); };
    p.estacaoId = brevanto::ambiente::EstacaoLocal();
    p.empresa = brevanto::ambiente::EmpresaAtual();
    p.bancoPadrao = brevanto::LocalConfig().BancoPadrao();
    // The items are checked as the order window checks them.
    const TParametrosPedido parametros = LerParametrosPedido(contexto.config, contexto.empresas);
    p.equiparadaIndustria = parametros.equiparadaIndustria;
    p.venderSemEstoque = parametros.venderSemEstoque;
    p.codCliente = parametros.codCliente;
    if (a.banco && a.tx) {
        // One instance serves every product lookup; the pointer captured by the lambda keeps it
        // alive after this method ends.
        auto produtos = std::make_shared<TProdutosPedido>(*a.banco, *a.tx);
        p.abrirProduto = [produtos](const std::string& codigo) { return produtos->Abrir(codigo); };
    }
    // Reduced to yes or no: who authorized is not passed on to the rules.
    p.solicitarSenhaSupervisor = [contexto] {
        return AutorizacoesDoPrograma(contexto.conexao, contexto.usuarios, contexto.tentativas)
            ->SolicitarSenhaSupervisor("Não há estoque disponível no setor p/ vendas")
            .has_value();
    };
    // The new order's reservations as the order's save makes them: all
    // cancelled, then each item reserved by a write guarded in its statement,
    // at most what the sector holds (the approval then refuses an item left
    // short where the stock is checked). Personalizations 4 and 10 reserve
    // without the check, as their order windows do (under 10 the supervisor
    // has allowed going below zero).
    if (parametros.reservarPedidoNoSalvar && contexto.conexao)
        p.refazerReservas =
            [conexao = contexto.conexao,
             verificar = !brevanto::personalizacao::ReservaSemValidarEstoque(parametros.codCliente)](std::int32_t id) {
                // Cancelling comes before reserving, so running this again for the same order does
                // not pile new reservations on the old ones. The value of verificar was settled
                // when the environment was built and is not read again here.
                auto produtos = brevanto::ambiente::CriarProdutos(&conexao->Database(), &conexao->Transaction(), false);
                produtos->CancelarReservasDoPedido(id);
                produtos->ReservarPeloPedido(id, verificar, verificar);
            };
    // Without a configuration the fields below keep their defaults and enviarWms stays unset.
    if (brevanto::TConfig* config = contexto.config) {
        p.exigirCorretor = config->ExigirCorretorPedido();
        p.precoAvAuto = config->PrecoAvAuto();
        p.compatPrecos = config->CompatPrecos();
        // Exactly "T" turns truncation on; any other text leaves it off.
        p.truncarValores = config->MetodoArred() == "T";
        p.truncarIpi = config->MetodoCalcVrICMS() == 1;
        if (config->UsaConferenciaWms()) {
            // Being set is itself the switch: btnAprovarClick tests this function and skips the
            // sending when it is empty. The end point and key are read at the moment of sending,
            // not when the dialog opens.
            a.enviarWms = [conexao = contexto.conexao](std::int32_t pedidoId) {
                TAmbienteConferenciaWms w;
                w.conexao = conexao;
                w.endPointWms = brevanto::ambiente::EndPointWms();
                w.apiKeyWms = brevanto::ambiente::ApiKeyWms();
                TConferenciaWmsPedido(std::move(w)).EnviarParaConferenciaWms(pedidoId);
            };
        }
    }
    return a;
}

// Builds the form in code and then wires it. The rules object comes before the signal connections
// because nearly every handler goes through it. Initial texts and combo positions are also set
// before the connections, so no handler runs while the form is half built.
TfrmDlgAprovarOrcamento::TfrmDlgAprovarOrcamento(TAmbienteDlgAprovarOrcamento ambiente, QWidget* parent)
    : QDialog(parent), ambiente_(std::move(ambiente)) {
    setObjectName("frmDlgAprovarOrcamento");
    setWindowTitle("Aprovar orçamento");
    // Checked before the rules are made, because the next statement dereferences both pointers.
    if (!ambiente_.banco || !ambiente_.tx)
        throw core::EOperacaoInvalida("Aprovação de orçamento sem banco de dados ou transação");
    regras_ = std::make_unique<TAprovacaoOrcamento>(*ambiente_.banco, *ambiente_.tx, ambiente_.aprovacao);

    // A read-only box takes no focus, so Tab and Enter pass over it and go to the next box that
    // can be typed in.
    auto campo = [this](const char* nome, bool somenteLeitura = true) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        e->setReadOnly(somenteLeitura);
        if (somenteLeitura) e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    auto botaoBusca = [this](const char* nome) {
        auto* b = new QToolButton(this);
        b->setObjectName(nome);
        b->setIcon(forms::IconeBusca());
        // Clicking a search button leaves the focus in the box, so the box's exit handler does not
        // look up a half-typed value before the search opens.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    auto* grade = new QGridLayout;
    // The row counter moves on in the addWidget call that places the last widget of a row. The
    // number box and its search button share row 0, and the ++ on the button puts "Cliente:" in
    // row 1; a widget added to a row has to go before that ++.
    int linha = 0;
    auto rotulo = [&](const char* texto) { grade->addWidget(new QLabel(QString::fromUtf8(texto), this), linha, 0); };

    rotulo("No. Orçamento:");
    edtNumOrcamento = campo("edtNumOrcamento", false);
    btnPesqOrcamento = botaoBusca("btnPesqOrcamento");
    grade->addWidget(edtNumOrcamento, linha, 1);
    grade->addWidget(btnPesqOrcamento, linha++, 2);
    rotulo("Cliente:");
    edtCodCliente = campo("edtCodCliente");
    edtNomeCliente = campo("edtNomeCliente");
    grade->addWidget(edtCodCliente, linha, 1);
    grade->addWidget(edtNomeCliente, linha++, 3);
    rotulo("Emissão:");
    edtDataEmissao = campo("edtDataEmissao");
    grade->addWidget(edtDataEmissao, linha++, 1);
    rotulo("Validade (dias):");
    edtValidade = campo("edtValidade");
    edtDataValidade = campo("edtDataValidade");
    grade->addWidget(edtValidade, linha, 1);
    grade->addWidget(edtDataValidade, linha++, 3);
    rotulo("Situação da validade: *");
    edtSituacaoValidade = campo("edtSituacaoValidade");
    grade->addWidget(edtSituacaoValidade, linha++, 1, 1, 3);
    rotulo("Forma de pagamento:");
    edtFormaPgto = campo("edtFormaPgto");
    grade->addWidget(edtFormaPgto, linha++, 1, 1, 3);
    rotulo("Valor do orçamento:");
    edtValorOrcamento = campo("edtValorOrcamento");
    grade->addWidget(edtValorOrcamento, linha++, 1);
    rotulo("Gerar:");
    cboTipoPedido = new QComboBox(this);
    cboTipoPedido->setObjectName("cboTipoPedido");
    // The position in the list is cast to TTipoPedidoAprovacao when a number is shown and when the
    // quote is approved, so the order of these texts must follow the enumeration.
    cboTipoPedido->addItems({"PV - Pré Venda", "DAV - Documento Auxiliar de Venda"});
    cboTipoPedido->setCurrentIndex(static_cast<int>(TTipoPedidoAprovacao::DAV));
    grade->addWidget(cboTipoPedido, linha++, 1, 1, 3);
    rotulo("Novo número:");
    edtNumPedido = campo("edtNumPedido");
    edtDataPedido = campo("edtDataPedido");
    grade->addWidget(edtNumPedido, linha, 1);
    grade->addWidget(edtDataPedido, linha++, 3);
    rotulo("Vendedor:");
    edtVendedor = campo("edtVendedor", false);
    edtNomeVendedor = campo("edtNomeVendedor");
    auto* btnPesqVendedor = botaoBusca("btnPesqVendedor");
    grade->addWidget(edtVendedor, linha, 1);
    grade->addWidget(btnPesqVendedor, linha, 2);
    grade->addWidget(edtNomeVendedor, linha++, 3);
    rotulo("Corretor:");
    edtCorretor = campo("edtCorretor", false);
    edtNomeCorretor = campo("edtNomeCorretor");
    auto* btnPesqCorretor = botaoBusca("btnPesqCorretor");
    grade->addWidget(edtCorretor, linha, 1);
    // The quote's number by the number rule; the salesperson's and the
    // broker's codes digits only, refused in words when left with anything else.
    ui::SomenteNumeros(edtNumOrcamento, 0);
    ui::CaixaCodigo(edtVendedor, ColunaCodigoVendedor(), "vendedor");
    ui::CaixaCodigo(edtCorretor, ColunaCodigoVendedor(), "corretor");
    grade->addWidget(btnPesqCorretor, linha, 2);
    grade->addWidget(edtNomeCorretor, linha++, 3);
    rotulo("Preços: *");
    cboTipoPrecoOrcamento = new QComboBox(this);
    cboTipoPrecoOrcamento->setObjectName("cboTipoPrecoOrcamento");
    // Here too the position is cast, to TTipoPrecoAprovacao; reordering the texts would change
    // which prices are used.
    cboTipoPrecoOrcamento->addItems(
        {"Usar preços do orçamento", "Usar preços atualizados, do cadastro de produtos/serviços"});
    grade->addWidget(cboTipoPrecoOrcamento, linha++, 1, 1, 3);
    rotulo("Valor Estimado");
    edtValorEstimado = campo("edtValorEstimado");
    grade->addWidget(edtValorEstimado, linha++, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grade);
    layout->addWidget(new QLabel("* Requer autorização de um usuário com acesso a opção, caso não tenha", this));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnAprovar = new QPushButton("&Aprovar", this);
    btnAprovar->setObjectName("btnAprovar");
    btnCancela = new QPushButton("Cancela", this);
    btnCancela->setObjectName("btnCancela");
    for (QPushButton* b : {btnAprovar, btnCancela}) {
        // Otherwise QDialog would let Enter press one of these buttons, while keyPressEvent uses
        // Enter to move to the next box.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    layout->addLayout(botoes);
    btnAprovar->setEnabled(false);
    // "00000" is how an empty code is shown; Inteiro reads it as 0.
    for (QLineEdit* e : {edtVendedor, edtCorretor}) e->setText("00000");

    // A text a box refuses is looked up as nothing and left as typed: leaving
    // the box refuses it in words (its exit check), as "Aprovar" does.
    connect(edtNumOrcamento, &QLineEdit::editingFinished, this,
            [this] { ui::CallHandler([this] { edtNumOrcamentoExit(); }); });
    connect(edtVendedor, &QLineEdit::editingFinished, this, [this] { ui::CallHandler([this] { edtVendedorExit(); }); });
    connect(edtCorretor, &QLineEdit::editingFinished, this, [this] { ui::CallHandler([this] { edtCorretorExit(); }); });
    connect(btnPesqOrcamento, &QToolButton::clicked, this,
            [this] { ui::CallHandler([this] { PesquisarOrcamento(); }); });
    connect(btnPesqVendedor, &QToolButton::clicked, this,
            [this] { ui::CallHandler([this] { PesquisarVendedor(edtVendedor, 1); }); });
    connect(btnPesqCorretor, &QToolButton::clicked, this,
            [this] { ui::CallHandler([this] { PesquisarVendedor(edtCorretor, 2); }); });
    // Changing the kind of order changes the number on offer, so it is read again.
    connect(cboTipoPedido, &QComboBox::currentIndexChanged, this,
            [this] { ui::CallHandler([this] { MostrarProximoNumero(); }); });
    connect(cboTipoPrecoOrcamento, &QComboBox::currentIndexChanged, this,
            [this] { ui::CallHandler([this] { cboTipoPrecoOrcamentoChange(); }); });
    connect(btnAprovar, &QPushButton::clicked, this, [this] {
        // The action runs only while it is enabled (a quote is loaded or a
        // number typed).
        if (btnAprovar->isEnabled()) ui::CallHandler([this] { btnAprovarClick(); });
    });
    // A typed number may be approved at once: the click looks it up first.
    connect(edtNumOrcamento, &QLineEdit::textEdited, this,
            [this] { btnAprovar->setEnabled(Inteiro(edtNumOrcamento) != 0); });
    connect(btnCancela, &QPushButton::clicked, this, &QDialog::reject);
    // "Cancela" cancels whatever a box holds.
    ui::BotaoCancela(btnCancela);
}

TfrmDlgAprovarOrcamento::~TfrmDlgAprovarOrcamento() = default;

// Opens the dialog, with a quote already looked up when a number above 0 is given; 0 or less opens
// it empty.
void TfrmDlgAprovarOrcamento::Executar(const TContextoPrograma& contexto, std::int32_t numero) {
    TfrmDlgAprovarOrcamento dlg(TAmbienteDlgAprovarOrcamento::Padrao(contexto));
    if (numero > 0) {
        dlg.edtNumOrcamento->setText(QString::number(numero));
        // setText does not emit editingFinished, so the lookup that follows typing is called by
        // hand, before the dialog is shown.
        ui::CallHandler([&dlg] { dlg.edtNumOrcamentoExit(); });
    }
    ui::ExecDialog(dlg);
}

// Names the quote by id, which holds even where the number typed in the box would lead to another
// quote.
void TfrmDlgAprovarOrcamento::ExecutarPorId(const TContextoPrograma& contexto, std::int32_t id) {
    TfrmDlgAprovarOrcamento dlg(TAmbienteDlgAprovarOrcamento::Padrao(contexto));
    ui::CallHandler([&dlg, id] { dlg.EscolherOrcamento(id); });
    ui::ExecDialog(dlg);
}

// The first opening serves to learn the quote's number. The rules are then cleared on purpose:
// with the quote still loaded, edtNumOrcamentoExit would take it as already shown and return
// without filling a single box. The pick is stored before that call so that the quote is reopened
// by id and not by number.
void TfrmDlgAprovarOrcamento::EscolherOrcamento(std::int32_t id) {
    const std::int32_t numero = regras_->AbrirOrcamentoPorId(id).numero;
    regras_->LimparCampos();
    escolhido_ = {id, numero};
    edtNumOrcamento->setText(QString::number(numero));
    edtNumOrcamentoExit();
}

// Empties what was shown of a quote and unlocks the two code boxes. The quote number, the pick in
// escolhido_ and both combo boxes are left alone, so after a failed lookup the user still sees the
// number typed; a caller that wants those reset does it itself.
void TfrmDlgAprovarOrcamento::LimparCampos() {
    regras_->LimparCampos();
    for (QLineEdit* e : {edtCodCliente, edtNomeCliente, edtDataEmissao, edtValidade, edtDataValidade,
                         edtSituacaoValidade, edtFormaPgto, edtValorOrcamento, edtValorEstimado, edtNomeVendedor,
                         edtNomeCorretor, edtNumPedido, edtDataPedido})
        e->clear();
    for (QLineEdit* e : {edtVendedor, edtCorretor}) {
        e->setText("00000");
        e->setEnabled(true);
        e->setStyleSheet(QString());
    }
    edtSituacaoValidade->setStyleSheet(QString());
    btnAprovar->setEnabled(false);
}

// Turns the number in the box into a loaded quote and fills the form from it. It runs on leaving
// the box and is also called directly after a pick, by the two static entries and by
// btnAprovarClick, so it has to cope with being called twice for the same number.
void TfrmDlgAprovarOrcamento::edtNumOrcamentoExit() {
    if (!ui::RecusaDoNumero(edtNumOrcamento).empty()) return;
    // The quote shown counts as the same one unless the user's pick names another id under this
    // number. With id 10, number 7 on show and a pick of id 20, number 7, the method goes on and
    // opens id 20.
    const std::int32_t numero = Inteiro(edtNumOrcamento);
    // Leaving the box again with the quote shown changes nothing.
    if (numero != 0 && regras_->Carregado() && regras_->Orcamento().numero == numero &&
        (escolhido_.id == 0 || escolhido_.numero != numero || regras_->Orcamento().id == escolhido_.id))
        return;
    // "Aprovar" is disabled only when no quote comes of this exit: disabling
    // it while the click that left the box is on its way would move the
    // focus on and lose the click.
    for (QLineEdit* e : {edtVendedor, edtCorretor}) {
        // The quote shown before may have locked these boxes; they are freed here and locked again
        // below if the new quote brings its own codes.
        e->setEnabled(true);
        e->setStyleSheet("background-color: white;");
    }
    // On the way to "Cancela" nothing is looked up, so a wrong number cannot hold up leaving the
    // dialog.
    if (btnCancela->hasFocus() || numero == 0) {
        btnAprovar->setEnabled(false);
        return;
    }
    try {
        // The quote the user picked stays the one named while its number is
        // in the box; a typed number is the company's quote with it.
        if (escolhido_.id != 0 && escolhido_.numero == numero)
            regras_->AbrirOrcamentoPorId(escolhido_.id);
        else
            regras_->AbrirOrcamento(numero);
    } catch (...) {
        // Cleared before the error goes on, so the data of the quote shown earlier does not stay
        // beside a number it does not belong to.
        LimparCampos();
        throw;
    }
    const TOrcamentoAprovacao& o = regras_->Orcamento();
    // Padded to nine digits: 123 is shown as "000000123", which Inteiro still reads as 123.
    edtNumOrcamento->setText(QAprovarOrcamento(rtl::Format("%.9d", o.numero)));
    btnAprovar->setEnabled(true);
    edtFormaPgto->setText(QAprovarOrcamento(regras_->FormaPgto().texto));
    // A quote without a registered client shows an empty code, not 0; the name is shown either
    // way.
    edtCodCliente->setText(o.clienteId > 0 ? QString::number(o.clienteId) : QString());
    edtNomeCliente->setText(QAprovarOrcamento(o.nomeCliente));
    edtDataEmissao->setText(QAprovarOrcamento(rtl::FormatDateTime("dd/mm/yyyy", o.dataEmissao)));
    edtValidade->setText(QString::number(o.validade));
    edtDataValidade->setText(
        QAprovarOrcamento(rtl::FormatDateTime("dd/mm/yyyy", DataValidadeOrcamento(o.validade, o.dataEmissao))));
    edtValorOrcamento->setText(QAprovarOrcamento(rtl::FormatFloat(",0.00", o.valorPedido)));
    // The clock can be supplied by the environment; Padrao does not set it, so the program uses
    // the system's time.
    const rtl::TDateTime agora = ambiente_.aprovacao.agora ? ambiente_.aprovacao.agora() : rtl::Now();
    edtSituacaoValidade->setText(QAprovarOrcamento(SituacaoValidadeOrcamento(o.validade, o.dataEmissao, agora)));
    // For an expired quote the updated prices are chosen beforehand. A quote still valid leaves
    // the combo box where the user had it.
    if (regras_->Vencido()) {
        Colorir(edtSituacaoValidade, kCorVencido);
        cboTipoPrecoOrcamento->setCurrentIndex(static_cast<int>(TTipoPrecoAprovacao::Atualizado));
    } else {
        Colorir(edtSituacaoValidade, kCorPrata);
    }
    // Code 0 leaves the box open for typing. A code of the quote, say 7, is shown as "00007" with
    // its name, and the box is then disabled, which also makes PesquisarVendedor refuse to change
    // it.
    auto fixar = [this](QLineEdit* e, QLineEdit* nome, std::int32_t codigo) {
        if (codigo <= 0) return;
        e->setText(QAprovarOrcamento(rtl::Format("%.5d", codigo)));
        MostrarVendedor(e, nome);
        e->setEnabled(false);
        Colorir(e, kCorPrata);
    };
    fixar(edtVendedor, edtNomeVendedor, o.vendedorId);
    fixar(edtCorretor, edtNomeCorretor, o.corretorId);
    // Called even though the combo box has its own handler: that one runs when the position
    // changes, and for many quotes it does not.
    cboTipoPrecoOrcamentoChange();
    MostrarProximoNumero();
}

void TfrmDlgAprovarOrcamento::MostrarProximoNumero() {
    // Read when shown: the numbers other stations took meanwhile are not
    // offered; the order takes its number when it is made.
    edtDataPedido->clear();
    // With no quote loaded no number is offered, and one left from an earlier quote is removed.
    if (!regras_->Carregado()) {
        edtNumPedido->clear();
        return;
    }
    // Ten digits, so 45 is shown as "0000000045", the same form btnAprovarClick gives the final
    // number.
    edtNumPedido->setText(QAprovarOrcamento(rtl::Format(
        "%.10d", regras_->ProximoNumero(static_cast<TTipoPedidoAprovacao>(cboTipoPedido->currentIndex())))));
}

// Serves the salesperson's and the broker's box alike. A refused text stays as typed and loses its
// name; a blank or zero becomes "00000"; any other code is padded to five digits and looked up. An
// unknown code stays in the box with an empty name, which is the sign the user gets that it was
// not found.
void TfrmDlgAprovarOrcamento::MostrarVendedor(QLineEdit* campo, QLineEdit* nome) {
    if (!ui::RecusaDoCodigo(campo).empty()) {
        nome->clear();
        return;
    }
    const std::int32_t codigo = Inteiro(campo);
    if (codigo <= 0) {
        campo->setText("00000");
        nome->clear();
        return;
    }
    campo->setText(QAprovarOrcamento(rtl::Format("%.5d", codigo)));
    const std::optional<std::string> n = regras_->NomeVendedor(codigo);
    nome->setText(n ? QAprovarOrcamento(*n) : QString());
}

void TfrmDlgAprovarOrcamento::edtVendedorExit() { MostrarVendedor(edtVendedor, edtNomeVendedor); }
void TfrmDlgAprovarOrcamento::edtCorretorExit() { MostrarVendedor(edtCorretor, edtNomeCorretor); }

void TfrmDlgAprovarOrcamento::cboTipoPrecoOrcamentoChange() {
    // The combo box can be changed before any quote is loaded, and there is nothing to estimate
    // then.
    if (!regras_->Carregado()) return;
    const TEstimativaOrcamento e =
        regras_->CalcularEstimativa(static_cast<TTipoPrecoAprovacao>(cboTipoPrecoOrcamento->currentIndex()));
    edtValorEstimado->setText(QAprovarOrcamento(rtl::FormatFloat(",0.00", e.total)));
    // Coloured as a warning when the estimate falls below the quote's value. The margin absorbs
    // floating-point noise: 100.00 against 99.99 is a real cent and is marked, while equal or
    // higher estimates stay grey.
    Colorir(edtValorEstimado, regras_->Orcamento().valorPedido - e.total > 0.001 ? kCorVencido : kCorPrata);
}

// Approves in a fixed order: check the boxes, make sure the quote they name is loaded, let the
// rules make the order, show its number, send it for checking where that is set up, and then empty
// the form. An exception from the rules ends the method there, and the form keeps its content.
void TfrmDlgAprovarOrcamento::btnAprovarClick() {
    // Every box is read as it shows, or refused in words (a key that
    // approves without leaving the box being typed in).
    ui::ConferirNumero(edtNumOrcamento);
    ui::ConferirCodigo(edtVendedor);
    ui::ConferirCodigo(edtCorretor);
    // A number typed and not yet looked up is looked up first, so one click
    // approves the quote the box names.
    if (!regras_->Carregado() || regras_->Orcamento().numero != Inteiro(edtNumOrcamento)) {
        edtNumOrcamentoExit();
        // The lookup can end without a quote and without an error, as when the box is blank.
        if (!regras_->Carregado()) return;
    }
    // Only names and codes known to the dialog go to the rules.
    const std::int32_t vendedor = regras_->NomeVendedor(Inteiro(edtVendedor)) ? Inteiro(edtVendedor) : 0;
    const std::int32_t corretor = regras_->NomeVendedor(Inteiro(edtCorretor)) ? Inteiro(edtCorretor) : 0;
    const TResultadoAprovacao r =
        regras_->Aprovar(static_cast<TTipoPedidoAprovacao>(cboTipoPedido->currentIndex()), vendedor, corretor,
                         static_cast<TTipoPrecoAprovacao>(cboTipoPrecoOrcamento->currentIndex()));
    // Kept as text because it is needed again after the form has been emptied.
    const std::string numero = rtl::Format("%.10d", r.numero);
    // The number and date the order was made with.
    auto mostrarFeito = [&] {
        edtNumPedido->setText(QAprovarOrcamento(numero));
        edtDataPedido->setText(QAprovarOrcamento(rtl::FormatDateTime("dd/mm/yyyy", r.dataEmissao)));
    };
    // Shown before the sending below, so the user can see the order's number even if that step
    // fails.
    mostrarFeito();
    edtValorEstimado->setText(QAprovarOrcamento(rtl::FormatFloat(",0.00", r.valor)));
    Colorir(edtValorEstimado, kCorPrata);
    // After the commit: a failure here leaves the approval standing.
    if (ambiente_.enviarWms) {
        // The destructor closes the status window, so it goes away when sending raises too. The
        // block ends before the message box, which therefore does not appear behind it.
        struct TFechar {
            ui::IStatusWindow* janela;
            ~TFechar() { ui::FecharStatus(janela); }
        } progresso{ui::ExibirStatus("Enviando o pedido para conferência de mercadorias...")};
        ambiente_.enviarWms(r.pedidoId);
    }
    ui::ShowMessageBox(rtl::Format("Pedido gerado com sucesso sob No.: %s", numero.c_str()), "Aprovar orçamento",
                       ui::MsgIcon::Information, ui::mbOk);
    // Unloads the quote and disables "Aprovar", so a second click does not approve the same quote
    // again.
    LimparCampos();
    // It shows what was made until another quote is opened.
    mostrarFeito();
    // With the pick forgotten, typing the same number later finds the company's quote by number
    // and not the id picked this time.
    escolhido_ = {};
    edtNumOrcamento->clear();
    edtNumOrcamento->setFocus();
}

void TfrmDlgAprovarOrcamento::PesquisarOrcamento() {
    int numero = 0;
    std::string nome, status;
    int id = 0;
    if (TfrmDlgPesquisaPedidoVenda::Pesquisar(numero, id, nome, status, brevanto::TBaseRoderad::BitOrcamentoPedido, -1,
                                              31)) {
        // Stored before the exit handler runs, which then opens the quote by this id. A search
        // that is cancelled leaves both the pick and the box as they were.
        escolhido_ = {id, numero};
        edtNumOrcamento->setText(QString::number(numero));
        edtNumOrcamentoExit();
    }
}

// Used by the search buttons and by F3. The kind, 1 from the salesperson's box and 2 from the
// broker's, is handed to the search window.
void TfrmDlgAprovarOrcamento::PesquisarVendedor(QLineEdit* campo, int tipo) {
    // A disabled box holds a code fixed by the quote, and its search button remains clickable, so
    // the refusal has to be made here.
    if (!campo->isEnabled()) return;
    int codigo = 0;
    std::string nome;
    if (forms::TfrmDlgPesquisaVendedor::Pesquisar(*ambiente_.banco, codigo, nome, tipo)) {
        campo->setText(QString::number(codigo));
        // Writes the code again padded to five digits and fills the name box that belongs to this
        // code box.
        MostrarVendedor(campo, campo == edtVendedor ? edtNomeVendedor : edtNomeCorretor);
    }
}

// F3 opens the search of the box that has the focus, and Enter moves on as Tab does. Both keys end
// here; the rest, such as Escape, which rejects the dialog, go to QDialog.
void TfrmDlgAprovarOrcamento::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        QWidget* f = focusWidget();
        if (f == edtNumOrcamento)
            ui::CallHandler([this] { PesquisarOrcamento(); });
        else if (f == edtVendedor)
            ui::CallHandler([this] { PesquisarVendedor(edtVendedor, 1); });
        else if (f == edtCorretor)
            ui::CallHandler([this] { PesquisarVendedor(edtCorretor, 2); });
        // F3 is consumed even when the focus is somewhere without a search.
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A line edit has already emitted editingFinished for this key, and losing the focus can
        // emit it again; edtNumOrcamentoExit ignores the repeat because the quote is already
        // shown.
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace roderad
