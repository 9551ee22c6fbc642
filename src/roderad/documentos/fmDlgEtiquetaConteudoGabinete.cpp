// The content-label dialog.
#include "fmDlgEtiquetaConteudoGabinete.h"

#include <memory>
#include <optional>
#include <utility>

#include "brevanto/dmRoderad.h"
#include "brevanto/uLocalConfig.h"
#include "brevanto/uUtilitariosImpressao.h"
#include "forms/fmDlgPesquisaPedido.h"
#include "forms/qvButton.h"
#include "forms/qvIconeBusca.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uString.h"
#include "qrEtiquetaConteudoGabinete.h"
#include "roderad/pedido/uContextoPrograma.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "ui/CaixaDataCalendario.h"
#include "ui/DialogService.h"
#include "ui/FocusExit.h"
#include "ui/LimiteCaixa.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace roderad {

namespace {

// Two decimals, matching the limit the margin boxes are given in the constructor.
QString Margem(double v) { return QString::fromStdString(rtl::FloatToStrF(v, rtl::FloatFormat::Fixed, 15, 2)); }
// A box that holds no number counts as 0.3, not as zero. This applies to the printed sheet and to
// the value kept in the settings, so a margin box left blank is stored as 0.3.
double LerMargem(const QLineEdit* e) { return ui::NumeroDaCaixa(e).value_or(0.3); }

}  // namespace

// The structure only borrows its parts. The config pointer leads to the shared station settings
// themselves, so the margins the dialog's destructor sets land there.
TAmbienteEtiquetaConteudoGabinete TAmbienteEtiquetaConteudoGabinete::Padrao(const TContextoPrograma& contexto) {
    TAmbienteEtiquetaConteudoGabinete a;
    NaConexaoDoPrograma(contexto, a.database, a.transacao);
    a.config = &brevanto::LocalConfig();
    return a;
}

TfrmDlgEtiquetaConteudoGabinete::TfrmDlgEtiquetaConteudoGabinete(TAmbienteEtiquetaConteudoGabinete ambiente,
                                                                 QWidget* parent)
    : TfrmDlgOkCancelHelpApp(parent), a_(std::move(ambiente)) {
    // Checked before any widget is built, because the margins are read through a_.config further
    // down. When this throws, the destructor does not run, so the destructor can rely on the
    // pointer being set.
    if (!a_.database || !a_.transacao || !a_.config)
        throw core::EOperacaoInvalida("Etiquetas sem banco de dados, transação ou configuração da estação");
    setObjectName("frmDlgEtiquetaConteudoGabinete");
    setWindowTitle(QString::fromUtf8("Impressão de Etiquetas"));
    auto* grade = new QGridLayout(pnlConteudo);

    cboTipoPedido = new QComboBox(pnlConteudo);
    cboTipoPedido->setObjectName("cboTipoPedido");
    // The order of the two items matters: TipoEscolhido and Executar work with their indexes, 0
    // for PV and 1 for DAV.
    cboTipoPedido->addItem(QString::fromUtf8("PV (Pré-venda)"));
    cboTipoPedido->addItem("DAV (Documento Auxiliar de Venda)");
    cboTipoPedido->setToolTip("Tipo do pedido que dará origem às etiquetas");
    grade->addWidget(cboTipoPedido, 0, 0, 1, 2);

    grade->addWidget(new QLabel(QString::fromUtf8("Nº Pedido"), pnlConteudo), 1, 0);
    edtNumPedido = new QLineEdit(pnlConteudo);
    edtNumPedido->setObjectName("edtNumPedido");
    // Digits only, whatever the locale takes as a thousands separator.
    // A whole number of the number rule, of at most nine digits.
    ui::SomenteNumeros(edtNumPedido, 0);
    ui::LimitarCaixa(edtNumPedido, db::TTamanhoColuna{db::ftInteger, 0, 9, 0});
    edtNumPedido->setToolTip(QString::fromUtf8("Número do pedido de venda"));
    // The filter lets the dialog see the box losing focus and the F3 key without a line edit class
    // of its own.
    edtNumPedido->installEventFilter(this);
    grade->addWidget(edtNumPedido, 1, 1);
    spdFindPedido = new QToolButton(pnlConteudo);
    spdFindPedido->setObjectName("spdFindPedido");
    spdFindPedido->setIcon(forms::IconeBusca());
    connect(spdFindPedido, &QToolButton::clicked, this, [this] { PesquisarPedido(); });
    grade->addWidget(spdFindPedido, 1, 2);

    // Typed or picked from the calendar; a text that is no date is refused
    // when the box is left, never taken for another date.
    edtData = new ui::TCaixaDataCalendario(QDate::currentDate(), pnlConteudo);
    edtData->setObjectName("edtData");
    edtData->setToolTip(
        QString::fromUtf8("Data que irá constar na etiqueta. Normalmente é a data do início da garantia"));
    grade->addWidget(edtData, 2, 1);

    grade->addWidget(new QLabel("Texto a ser impresso nas etiquetas:", pnlConteudo), 3, 0, 1, 3);
    memConfiguracao = new QPlainTextEdit(pnlConteudo);
    memConfiguracao->setObjectName("memConfiguracao");
    grade->addWidget(memConfiguracao, 4, 0, 1, 3);

    grade->addWidget(new QLabel("Configurar Margens:", pnlConteudo), 5, 0, 1, 3);
    brevanto::TLocalConfig& cfg = *a_.config;
    // The box pointer is taken by reference, so the call fills the member itself. The label goes
    // in the given column and the box in the next one.
    auto margem = [&](QLineEdit*& e, const char* nome, const char* rotulo, double valor, int linha, int coluna) {
        grade->addWidget(new QLabel(rotulo, pnlConteudo), linha, coluna);
        e = new QLineEdit(Margem(valor), pnlConteudo);
        e->setObjectName(nome);
        ui::SomenteNumeros(e, 2);
        grade->addWidget(e, linha, coluna + 1);
    };
    margem(edtTop, "edtTop", "Superior", cfg.EtiquetaCPUTop(), 6, 0);
    margem(edtBotton, "edtBotton", "Inferior", cfg.EtiquetaCPUBotton(), 7, 0);
    margem(edtLeft, "edtLeft", "Esquerda", cfg.EtiquetaCPULeft(), 8, 0);
    margem(edtRight, "edtRight", "Direita", cfg.EtiquetaCPURight(), 9, 0);

    grade->addWidget(new QLabel(QString::fromUtf8("Configure sua impressão:"), pnlConteudo), 10, 0, 1, 3);
    // Two boxes to a row from row 11 on: i = 3 is the box "4", at row 11 + 3 / 2 = 12 and column 3
    // % 2 = 1. All start checked, so a full sheet is the default.
    for (int i = 0; i < 6; ++i) {
        auto* c = new QCheckBox(QString::number(i + 1), pnlConteudo);
        c->setObjectName(QString("chkEtiqueta%1").arg(i + 1));
        c->setChecked(true);
        chkEtiqueta[static_cast<std::size_t>(i)] = c;
        grade->addWidget(c, 11 + i / 2, i % 2);
    }

    btnOk->SetModalResult(ui::mrNone);
    btnOk->OnClick = [this](forms::TqvButton&) { Imprimir(); };
}

// The boxes can still be read here: Qt deletes child widgets in the base class destructor, after
// this body. The settings object has to outlive the dialog.
TfrmDlgEtiquetaConteudoGabinete::~TfrmDlgEtiquetaConteudoGabinete() {
    // The margins typed are kept for the next time, after OK or Cancel alike.
    try {
        brevanto::TLocalConfig& cfg = *a_.config;
        cfg.SetEtiquetaCPUTop(LerMargem(edtTop));
        cfg.SetEtiquetaCPUBotton(LerMargem(edtBotton));
        cfg.SetEtiquetaCPULeft(LerMargem(edtLeft));
        cfg.SetEtiquetaCPURight(LerMargem(edtRight));
    } catch (...) {
        // A destructor must not throw; the settings stay as they were.
    }
}

// Every index other than 1 gives 'P', including the -1 of a combo box with nothing selected.
char TfrmDlgEtiquetaConteudoGabinete::TipoEscolhido() const { return cboTipoPedido->currentIndex() == 1 ? 'V' : 'P'; }

// Only F3 is consumed. The focus event goes on to the box after the lookup, so the box still does
// its own work on leaving.
bool TfrmDlgEtiquetaConteudoGabinete::eventFilter(QObject* obj, QEvent* event) {
    if (obj == edtNumPedido) {
        // A number the box refuses is not looked up: leaving the box refuses
        // it in words (its exit check).
        if (event->type() == QEvent::FocusOut) {
            // The lookup runs each time the box loses focus with an accepted number, even an
            // unchanged one, and then loads the text again over what was edited.
            if (ui::RecusaDoNumero(edtNumPedido).empty()) ui::CallHandler([this] { edtNumPedidoExit(); });
        } else if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            // Shift+F3 is not taken and follows the normal key handling.
            if (k->key() == Qt::Key_F3 && !(k->modifiers() & Qt::ShiftModifier)) {
                PesquisarPedido();
                return true;
            }
        }
    }
    return TfrmDlgOkCancelHelpApp::eventFilter(obj, event);
}

// Only puts the number found in the box; the order is loaded by edtNumPedidoExit when the box next
// loses focus. A search that returns false leaves the box as it was.
void TfrmDlgEtiquetaConteudoGabinete::PesquisarPedido() {
    int numero = 0;
    if (forms::TfrmDlgPesquisaPedido::Pesquisar(*a_.database, TipoEscolhido(), numero, 91))
        edtNumPedido->setText(QString::number(numero));
}

int TfrmDlgEtiquetaConteudoGabinete::NumeroPedido() const {
    const std::optional<double> n = ui::NumeroDaCaixa(edtNumPedido);
    // The refusal is tested as well as the value, so a number outside the box's rule gives 0 and
    // is never cast. The largest nine-digit number, 999999999, fits an int.
    return n && ui::RecusaDoNumero(edtNumPedido).empty() ? static_cast<int>(*n) : 0;
}

// The text is cleared first, so a number that is not found does not leave the previous order's
// text ready to print. The date and the number stay in that case. The order object lives only
// during this call; what the dialog needs is copied into the widgets.
void TfrmDlgEtiquetaConteudoGabinete::edtNumPedidoExit() {
    memConfiguracao->clear();
    auto pedido = std::make_unique<brevanto::TRoderad>(a_.database, a_.transacao);
    const int bits = TipoEscolhido() == 'V' ? brevanto::TBaseRoderad::BitDAV : brevanto::TBaseRoderad::BitPreVenda;
    if (!pedido->AbrirPorNumero(NumeroPedido(), bits)) {
        ui::MostrarAviso("Registro não encontrado!");
        return;
    }
    memConfiguracao->setPlainText(QString::fromStdString(pedido->GetDescricoesServico()->ToString()));
    const rtl::TDateTime emissao = pedido->DataSet().FieldByName("DATAEMISSAO").AsDateTime();
    // The date crosses from rtl to Qt as text, and the two patterns differ on purpose: the month
    // is "mm" for rtl but "MM" for Qt, where "mm" means minutes. 5 March 2024 travels as
    // "05/03/2024", and the time of day is dropped.
    edtData->setDate(
        QDate::fromString(QString::fromStdString(rtl::FormatDateTime("dd/mm/yyyy", emissao)), "dd/MM/yyyy"));
    // Shows the number as stored, so a typed "007" becomes "7".
    edtNumPedido->setText(QString::number(pedido->DataSet().FieldByName("NUMERO").AsInteger()));
}

// Reads the widgets as they are at the moment of the call, so edits made after the lookup are
// printed. The text and the date line are set on the first label only.
void TfrmDlgEtiquetaConteudoGabinete::PrepararRelatorio(TqrEtiquetaConteudoGabinete& r) const {
    brevanto::ConfigurarImpressoraRelatorio(r, a_.config->ImpressoraEtiquetaCodBarraConfig().NomeImpPadrao());
    r.Page.TopMargin = LerMargem(edtTop);
    r.Page.BottomMargin = LerMargem(edtBotton);
    r.Page.LeftMargin = LerMargem(edtLeft);
    r.Page.RightMargin = LerMargem(edtRight);
    std::vector<std::string> linhas;
    for (const QString& l : memConfiguracao->toPlainText().split('\n')) linhas.push_back(l.toStdString());
    // Splitting an empty text still gives one empty piece; clearing the list makes a blank box
    // mean no lines at all. Blank lines inside a text are kept.
    if (memConfiguracao->toPlainText().isEmpty()) linhas.clear();
    r.Etiquetas[0].qrmConfiguracao->Lines = linhas;
    r.QRStringsBand1.Items = {"1"};
    r.Etiquetas[0].qrlData_Numero->Caption = TqrEtiquetaConteudoGabinete::TextoDataNumero(
        NumeroPedido(), edtData->date().toString("dd/MM/yyyy").toStdString());
    // The report counts labels from 1 and the array from 0, so chkEtiqueta[0] decides label 1.
    for (int i = 0; i < 6; ++i) r.HabilitarEtiqueta(i + 1, chkEtiqueta[static_cast<std::size_t>(i)]->isChecked());
}

void TfrmDlgEtiquetaConteudoGabinete::Imprimir() {
    // A mouse click cannot leave a date box holding a text that is no date
    // (its own check refuses); Enter or the button's key from the box, or a
    // blank box, reach here.
    if (!edtData->date().isValid()) {
        edtData->setFocus();
        ui::MostrarDataInvalida();
        // The message has already been shown, so the silent abort just ends the print before a
        // report is created.
        rtl::Abort();
    }
    TAmbienteRelatorio ambienteRelatorio;
    ambienteRelatorio.database = a_.database;
    ambienteRelatorio.transacao = a_.transacao;
    auto relatorio = std::make_unique<TqrEtiquetaConteudoGabinete>(ambienteRelatorio);
    PrepararRelatorio(*relatorio);
    if (a_.config->ImpressoraEtiquetaCodBarraConfig().PreVisualizar())
        relatorio->PreviewModal();
    else
        relatorio->Print();
    // The report is destroyed before the pending events run, so the dialog repaints with the
    // report already gone.
    relatorio.reset();
    QCoreApplication::processEvents();
}

// The kinds run opposite to the combo box indexes: kind 0 selects item 1 and kind 1 selects item
// 0. The number is only placed in the box here; its order is loaded when the box loses focus.
void TfrmDlgEtiquetaConteudoGabinete::Executar(const TContextoPrograma& contexto, int tipo, int numero) {
    TfrmDlgEtiquetaConteudoGabinete dlg(TAmbienteEtiquetaConteudoGabinete::Padrao(contexto));
    if (tipo == 0)
        dlg.cboTipoPedido->setCurrentIndex(1);
    else if (tipo == 1)
        dlg.cboTipoPedido->setCurrentIndex(0);
    dlg.edtNumPedido->setText(QString::number(numero));
    ui::ExecDialog(dlg);
}

}  // namespace roderad
