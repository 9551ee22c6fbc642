/*
 * Lets the user choose a document type and number and hands both to a caller's handler. The chosen
 * type decides which search opens, and a row picked in the order search is remembered with its id,
 * type and number. PedidoId() trusts that memory while type and number still match, and otherwise
 * asks the rules object for the id. Leaving the number box uses the same path to show the
 * customer's name. Ok calls the handler with the dialog itself, so the handler reads the choice
 * through the public methods.
 */
#include "fmDlgGetNumPedido.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include "fmDlgPesquisaOrcamento.h"

#include "db/Colunas.h"
#include "forms/CustomEdit.h"
#include "forms/fmDlgPesquisaPedido.h"
#include "forms/qvButton.h"
#include "forms/qvIconeBusca.h"
#include "ov_api/uExceptions.h"
#include "ui/DialogService.h"
#include "ui/LimiteCaixa.h"

namespace roderad {

namespace {

// One line of the type list: the bit the caller sets to offer it, the text shown and the letter
// that stands for it in the rest of the dialog.
struct TTipoEscolha {
    int bit;
    const char* descricao;
    char letra;
};
// The order here is the order on screen, not the order of the bits. With tipos = 65 (1 + 64) the
// list shows DAV, then the service order, and DAV is preselected, so TipoSelecionado() gives 'V'.
constexpr TTipoEscolha kTipos[] = {
    {2, "PV (Pré-venda)", 'P'},        {1, "DAV (Documento Auxiliar de Venda)", 'V'},
    {16, "DAV-ORC (Orçamento)", 'O'},  {64, "Ordem de serviço (Service)", 'R'},
    {128, "Orçamento (Service)", 'X'}, {32, "DAT (Documento Auxiliar de Transferência)", 'T'},
};

}  // namespace

TfrmDlgGetNumPedido::TfrmDlgGetNumPedido(QWidget* parent, int tipos, db::Database& database, db::Transaction& transacao,
                                         TAmbientePesquisaOrcamento pesquisaOrcamento)
    : forms::TfrmDlgOkCancelHelpApp(parent),
      regras_(database, transacao),
      pesquisaOrcamento_(std::move(pesquisaOrcamento)) {
    setObjectName("frmDlgGetNumPedido");
    setWindowTitle("Escolha o documento");
    auto* form = new QFormLayout(pnlConteudo);
    cboTipoPedido = new QComboBox(pnlConteudo);
    cboTipoPedido->setObjectName("cboTipoPedido");
    for (const auto& t : kTipos)
        if (tipos & t.bit) cboTipoPedido->addItem(QString::fromUtf8(t.descricao), QChar(t.letra));
    if (cboTipoPedido->count() > 0) cboTipoPedido->setCurrentIndex(0);
    form->addRow("Tipo", cboTipoPedido);

    auto* linha = new QHBoxLayout;
    edtPedido = new forms::TqvEdit(pnlConteudo);
    edtPedido->setObjectName("edtPedido");
    edtPedido->SetEditStyle(ui::esInteger);
    edtPedido->SetOptions(ui::foNumeric);
    // The order number's column (nine digits): a digit past them is kept and
    // refused in words when the box is left, never dropped.
    db::TTamanhoColuna numero;
    numero.tipo = db::ftInteger;
    numero.digitos = 9;
    ui::LimitarCaixa(edtPedido, numero);
    linha->addWidget(edtPedido);
    btnPesquisar = new QToolButton(pnlConteudo);
    btnPesquisar->setObjectName("btnPesquisar");
    btnPesquisar->setIcon(forms::IconeBusca());
    // Without focus on click, pressing the button leaves the focus in the number box and does not
    // set off its exit check before the search.
    btnPesquisar->setFocusPolicy(Qt::NoFocus);
    linha->addWidget(btnPesquisar);
    form->addRow("Numero", linha);
    edtNomeCliente = new QLineEdit(pnlConteudo);
    edtNomeCliente->setObjectName("edtNomeCliente");
    edtNomeCliente->setReadOnly(true);
    edtNomeCliente->setFocusPolicy(Qt::NoFocus);
    edtNomeCliente->setStyleSheet("QLineEdit { background: #C0C0C0; }");
    form->addRow("", edtNomeCliente);

    // No modal result, so Ok leaves the dialog open and the work is done by btnOkClick.
    btnOk->SetModalResult(ui::mrNone);
    btnOk->OnClick = [this](forms::TqvButton&) { ui::CallHandler([this] { btnOkClick(); }); };
    edtPedido->OnExit = [this](forms::TqvCustomEdit&) { edtPedidoExit(); };
    edtPedido->OnKeyDown = [this](forms::TqvCustomEdit&, int& key, Qt::KeyboardModifiers mods) {
        if (key == Qt::Key_F3 && (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0) {
            key = 0;
            ui::CallHandler([this] { btnPesquisarClick(); });
        }
    };
    connect(btnPesquisar, &QToolButton::clicked, this, [this] { ui::CallHandler([this] { btnPesquisarClick(); }); });
    Limpar();
}

char TfrmDlgGetNumPedido::TipoSelecionado() const {
    const QVariant v = cboTipoPedido->currentData();
    return v.isValid() ? static_cast<char>(v.toChar().toLatin1()) : '\0';
}

// A text the box refuses (letters, more digits than a number has) is refused
// in words, never read as another order's number.
std::int32_t TfrmDlgGetNumPedido::Numero() const {
    edtPedido->Conferir();
    return static_cast<std::int32_t>(edtPedido->GetAsInteger());
}

// A picked id counts while type and number are both unchanged: after picking number 45 of type
// 'P', typing 46 or choosing 'V' leads to a lookup by type and number instead. An empty list or
// number 0 gives 0 without a lookup.
std::int32_t TfrmDlgGetNumPedido::PedidoId() {
    const char tipo = TipoSelecionado();
    if (escolhido_.id != 0 && escolhido_.tipo == tipo && escolhido_.numero == Numero()) return escolhido_.id;
    if (tipo == '\0' || Numero() == 0) return 0;
    return regras_.IdPedido(tipo, Numero()).value_or(0);
}

void TfrmDlgGetNumPedido::Limpar() {
    escolhido_ = {};
    edtPedido->SetAsInteger(0);
    edtNomeCliente->clear();
}

void TfrmDlgGetNumPedido::edtPedidoExit() {
    // The focus test comes first so that going to Cancela skips Numero(), which checks the text
    // and may refuse it.
    if (QApplication::focusWidget() == btnCancela || Numero() == 0 || TipoSelecionado() == '\0') return;
    const std::int32_t id = PedidoId();
    const std::optional<std::string> nome = id != 0 ? regras_.NomeClientePorId(id) : std::nullopt;
    // Reached both when no order has this number and when the id found yields no name.
    if (!nome) throw core::ERecNotFoundError("Pedido/OS", edtPedido->Text());
    edtNomeCliente->setText(QString::fromStdString(*nome));
}

void TfrmDlgGetNumPedido::btnPesquisarClick() {
    const char tipo = TipoSelecionado();
    int numero = 0, id = 0;
    switch (tipo) {
        case 'P':
        case 'V':
        case 'O':
        case 'T':
            if (forms::TfrmDlgPesquisaPedido::Pesquisar(regras_.Database(), tipo, numero, id, 95)) {
                // The id is kept with the type and number it was picked under, which PedidoId()
                // compares later.
                escolhido_ = {id, numero, tipo};
                edtPedido->SetAsInteger(numero);
            }
            break;
        case 'R':
        case 'X':
            // This search returns a number without an id, so escolhido_ stays as it was and
            // PedidoId() looks the service document up by type and number.
            if (TfrmDlgPesquisaOrcamento::Pesquisar(pesquisaOrcamento_, tipo == 'R', numero, 31))
                edtPedido->SetAsInteger(numero);
            break;
        default:
            break;
    }
}

void TfrmDlgGetNumPedido::btnOkClick() {
    // With no handler set, Ok does nothing.
    if (onConfirmar_) onConfirmar_(*this);
}

}  // namespace roderad
