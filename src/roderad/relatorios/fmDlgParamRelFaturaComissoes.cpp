// The commission-invoice report dialog.
#include "fmDlgParamRelFaturaComissoes.h"
#include "brevanto/dmVendedores.h"
#include "brevanto/uConfig.h"
#include "brevanto/uLocalConfig.h"
#include "brevanto/uPersonalizacao.h"
#include "db/Firebird.h"
#include "db/TransactionScope.h"
#include "qrFaturaComissoes.h"

#include "fmDlgPesquisaFaturaComissoes.h"
#include "forms/fmDlgPesquisaVendedor.h"
#include "forms/qvButton.h"
#include "forms/qvIconeBusca.h"
#include "ov_api/uExceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uFaturaComissoesRegras.h"
#include "ui/DialogService.h"
#include "ui/FocusExit.h"
#include "ui/LimiteCaixa.h"

#include <QButtonGroup>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include <utility>

namespace roderad {

namespace {

constexpr const char* kCaption = "Fatura de comissões";

void Erro(const std::string& texto) { ui::ShowMessageBox(texto, kCaption, ui::MsgIcon::Error, ui::mbOk); }

// The salesperson's name, read in the transaction of the dialog's surroundings.
bool NomeDoVendedor(const TAmbienteRelatorio& ambiente, int codigo, std::string& nome) {
    // The transaction is an optional pointer that the next statement dereferences, so its absence
    // is turned into a readable error first.
    if (!ambiente.transacao) throw core::EOperacaoInvalida("Sem conexão com o banco de dados");
    return brevanto::TVendedores::LocalizarNomeVendedor(ambiente.Banco(), *ambiente.transacao, std::to_string(codigo),
                                                        nome);
}

}  // namespace

// A context without a configuration is accepted and simply leaves the instalment projection off,
// because the null test comes before the customer code is read. The station settings are kept as a
// pointer and are not owned by the result.
TAmbienteParamRelFaturaComissoes TAmbienteParamRelFaturaComissoes::Padrao(const TContextoPrograma& contexto) {
    TAmbienteParamRelFaturaComissoes a;
    a.relatorio = TAmbienteRelatorio::Padrao(contexto);
    a.config = &brevanto::LocalConfig();
    a.demonstrativoParcelas =
        contexto.config && brevanto::personalizacao::DemonstrativoComissoesParceladas(contexto.config->CodCliente());
    return a;
}

// The initialisers depend on the order in which the header declares the fields: relatorio_ takes
// over the argument first, and banco_ is then bound through relatorio_, not through the moved-from
// parameter. Declaring banco_ before relatorio_ would make it read a member not yet built. The
// settings are held by reference and must outlive the dialog, whose invoice search uses them.
TfrmDlgParamRelFaturaComissoes::TfrmDlgParamRelFaturaComissoes(TAmbienteRelatorio relatorio,
                                                               brevanto::TLocalConfig& config, QWidget* parent)
    : TfrmDlgOkCancelHelpApp(parent), relatorio_(std::move(relatorio)), banco_(relatorio_.Banco()), config_(config) {
    setObjectName("frmDlgParamRelFaturaComissoes");
    setWindowTitle(QString::fromUtf8("Relatório de fatura comissões"));
    auto* grade = new QGridLayout(pnlConteudo);
    rbtVista = new QRadioButton(QString::fromUtf8("Fatura de comissões de &vendas à vista"), pnlConteudo);
    rbtVista->setObjectName("rbtVista");
    rbtParcelada = new QRadioButton(QString::fromUtf8("Fatura de comissões &parceladas"), pnlConteudo);
    rbtParcelada->setObjectName("rbtParcelada");
    auto* grupo = new QButtonGroup(this);
    grupo->addButton(rbtVista);
    grupo->addButton(rbtParcelada);
    rbtVista->setChecked(true);
    grade->addWidget(rbtVista, 0, 0, 1, 3);
    grade->addWidget(new QLabel(QString::fromUtf8("Número da fatura:"), pnlConteudo), 1, 0);
    edtNumero = new QLineEdit(pnlConteudo);
    edtNumero->setObjectName("edtNumero");
    edtNumero->setMaxLength(12);
    // Digits, letters and the separators "-" and "/".
    edtNumero->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9A-Za-z/-]*"), edtNumero));
    grade->addWidget(edtNumero, 1, 1);
    btnPesquisarFatura = new QToolButton(pnlConteudo);
    btnPesquisarFatura->setObjectName("btnPesquisarFatura");
    btnPesquisarFatura->setIcon(forms::IconeBusca());
    btnPesquisarFatura->setToolTip(QString::fromUtf8("Pesquisar as faturas (F3)"));
    grade->addWidget(btnPesquisarFatura, 1, 2);
    grade->addWidget(rbtParcelada, 2, 0, 1, 3);
    grade->addWidget(new QLabel("Vendedor:", pnlConteudo), 3, 0);
    edtVendedor = new QLineEdit(pnlConteudo);
    edtVendedor->setObjectName("edtVendedor");
    // The salesperson's code: digits only, refused in words on leaving.
    ui::CaixaCodigoNumerico(edtVendedor, 3, "vendedor");
    grade->addWidget(edtVendedor, 3, 1);
    btnPesquisarVendedor = new QToolButton(pnlConteudo);
    btnPesquisarVendedor->setObjectName("btnPesquisarVendedor");
    btnPesquisarVendedor->setIcon(forms::IconeBusca());
    btnPesquisarVendedor->setToolTip(QString::fromUtf8("Pesquisar os vendedores (F3)"));
    grade->addWidget(btnPesquisarVendedor, 3, 2);
    edtNomeVendedor = new QLineEdit(pnlConteudo);
    edtNomeVendedor->setObjectName("edtNomeVendedor");
    edtNomeVendedor->setReadOnly(true);
    grade->addWidget(edtNomeVendedor, 4, 1, 1, 2);

    edtVendedor->clear();
    // Both default print operations capture the dialog, not the values, so DemonstrativoParcelas
    // is read when OK is pressed. That is why the openers can set it after construction and still
    // have it reach the report.
    ImprimirFaturaVista = [this](const std::string& numero) {
        TqrFaturaComissoes::Executar(relatorio_, numero, DemonstrativoParcelas);
    };
    ImprimirFaturaParcelada = [this](int vendedor) {
        TqrFaturaComissoesCR::Executar(relatorio_, vendedor, DemonstrativoParcelas);
    };
    // One connection covers both choices: the group is exclusive, so selecting rbtParcelada
    // unchecks rbtVista and fires this signal as well.
    connect(rbtVista, &QRadioButton::toggled, this, [this] { AtualizarHabilitacao(); });
    connect(btnPesquisarFatura, &QToolButton::clicked, this,
            [this] { ui::CallHandler([this] { PesquisarFatura(); }); });
    connect(btnPesquisarVendedor, &QToolButton::clicked, this,
            [this] { ui::CallHandler([this] { PesquisarVendedor(); }); });
    // Without these filters eventFilter would not see the F3 key of the two boxes.
    edtNumero->installEventFilter(this);
    edtVendedor->installEventFilter(this);
    // Leaving the code runs its check first: a code it refuses is never looked up.
    ui::SetOnExit(edtVendedor, [this] { edtVendedorExit(); });
    // rbtVista was checked before its signal was connected, so the initial enabled state has to be
    // set by hand.
    AtualizarHabilitacao();

    btnOk->SetModalResult(ui::mrNone);
    btnOk->OnClick = [this](forms::TqvButton&) { btnOkClick(); };
}

TfrmDlgParamRelFaturaComissoes::~TfrmDlgParamRelFaturaComissoes() = default;

// Only the enabled state changes. Text typed in the box being disabled stays there, and btnOkClick
// ignores it because it reads just the box of the chosen kind.
void TfrmDlgParamRelFaturaComissoes::AtualizarHabilitacao() {
    const bool vista = rbtVista->isChecked();
    edtNumero->setEnabled(vista);
    btnPesquisarFatura->setEnabled(vista);
    edtVendedor->setEnabled(!vista);
    btnPesquisarVendedor->setEnabled(!vista);
}

void TfrmDlgParamRelFaturaComissoes::edtVendedorExit() {
    // toInt gives 0 for empty or non-numeric text, so these cases clear the name just as a typed 0
    // does, without a database lookup.
    const int codigo = edtVendedor->text().trimmed().toInt();
    if (codigo <= 0) {
        edtNomeVendedor->clear();
        return;
    }
    std::string nome;
    if (NomeDoVendedor(relatorio_, codigo, nome)) edtNomeVendedor->setText(QString::fromStdString(nome).toUpper());
}

// The restriction is passed on so that the search can apply it to its own query. When the search
// is cancelled or has no result, the number already in the box is kept.
void TfrmDlgParamRelFaturaComissoes::PesquisarFatura() {
    std::shared_ptr<core::IBundle> r;
    if (TfrmDlgPesquisaFaturaComissoes::Pesquisar(banco_, config_, r, VendedorRestrito))
        edtNumero->setText(QString::fromStdString(r->GetString("numero")));
}

void TfrmDlgParamRelFaturaComissoes::PesquisarVendedor() {
    std::shared_ptr<core::IBundle> r;
    if (forms::TfrmDlgPesquisaVendedor::PesquisarDados(banco_, r, 1)) {
        edtVendedor->setText(QString::number(r->GetInteger("codigo")));
        // Setting the text from code does not count as leaving the box, so the exit handler is
        // called directly to show the name of the salesperson just picked.
        edtVendedorExit();
    }
}

// The filter sees the key before the line edit does. F3 opens the search that belongs to the box
// holding the focus and is consumed by returning true; every other event goes on to the base
// class. A disabled box receives no key presses, so F3 reaches only the search of the chosen kind.
bool TfrmDlgParamRelFaturaComissoes::eventFilter(QObject* obj, QEvent* event) {
    if ((obj == edtNumero || obj == edtVendedor) && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_F3) {
            ui::CallHandler([this, obj] {
                if (obj == edtNumero)
                    PesquisarFatura();
                else
                    PesquisarVendedor();
            });
            return true;
        }
    }
    return TfrmDlgOkCancelHelpApp::eventFilter(obj, event);
}

// Validates and prints one of two branches, chosen by the radio button. In both, the rule
// functions return the message to show, and an empty string means the invoice may be printed. A
// refusal shows the message and returns, leaving the dialog open with what was typed.
void TfrmDlgParamRelFaturaComissoes::btnOkClick() {
    if (rbtVista->isChecked()) {
        const std::string numero = rtl::Trim(edtNumero->text().toStdString());
        // The rule receives the restriction and a way to look up the invoice's salesperson, so the
        // number has to pass here before ImprimirFaturaVista gets it.
        const std::string erro = ValidarFaturaAVista(
            numero, VendedorRestrito, [this](const std::string& n) { return VendedorDaFatura(banco_, n); });
        if (!erro.empty()) {
            Erro(erro);
            return;
        }
        ImprimirFaturaVista(numero);
        return;
    }
    // Filled by the validation as its last argument, and used only once the returned message is
    // known to be empty.
    int vendedor = 0;
    const std::string erro = ValidarFaturaParcelada(
        edtVendedor->text().toStdString(), VendedorRestrito,
        [this](int codigo) {
            std::string nome;
            // The name itself is discarded here; only whether the code was found is passed back.
            return NomeDoVendedor(relatorio_, codigo, nome);
        },
        vendedor);
    if (!erro.empty()) {
        Erro(erro);
        return;
    }
    ImprimirFaturaParcelada(vendedor);
}

namespace {

// The dialog takes the settings by reference, so a null pointer has to be refused before the
// constructor is called. Both openers go through this check.
brevanto::TLocalConfig& ConfigEstacao(const TAmbienteParamRelFaturaComissoes& ambiente) {
    if (!ambiente.config) throw core::EOperacaoInvalida("Fatura de comissões sem a configuração da estação");
    return *ambiente.config;
}

}  // namespace

void TfrmDlgParamRelFaturaComissoes::ExecutarFatura(const TAmbienteParamRelFaturaComissoes& ambiente,
                                                    const std::string& numero) {
    TfrmDlgParamRelFaturaComissoes dlg(ambiente.relatorio, ConfigEstacao(ambiente));
    dlg.DemonstrativoParcelas = ambiente.demonstrativoParcelas;
    // A blank number leaves the box empty. A longer one is cut to the 12 characters the box
    // allows.
    if (!rtl::Trim(numero).empty()) dlg.edtNumero->setText(QString::fromStdString(numero));
    ui::ExecDialog(dlg);
}

void TfrmDlgParamRelFaturaComissoes::ExecutarVendedor(const TAmbienteParamRelFaturaComissoes& ambiente, int vendedor) {
    TfrmDlgParamRelFaturaComissoes dlg(ambiente.relatorio, ConfigEstacao(ambiente));
    dlg.DemonstrativoParcelas = ambiente.demonstrativoParcelas;
    // Must be set before the dialog runs, since both OK branches and the invoice search read it.
    // Pass a real code: 0 in this field means no restriction.
    dlg.VendedorRestrito = vendedor;
    ui::ExecDialog(dlg);
}

}  // namespace roderad
