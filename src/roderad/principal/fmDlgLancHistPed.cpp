/*
 * Writes a note into the history of an order named by type and number, or by an id already known.
 * The id comes from the search or from the caller and is kept in escolhido_ with its type and
 * number. Both the name lookup and the writing go through PedidoEscolhido(), so they use the id
 * while the form still shows that order and fall back to type and number once either changes.
 * After a note is written the form is cleared and stays open for another.
 */
#include "fmDlgLancHistPed.h"

#include "db/Colunas.h"
#include "ui/LimiteCaixa.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "forms/CustomEdit.h"
#include "forms/fmDlgPesquisaPedido.h"
#include "forms/qvButton.h"
#include "forms/qvIconeBusca.h"
#include "ov_api/uExceptions.h"
#include "rtl/Format.h"
#include "ui/DialogService.h"

namespace roderad {

TfrmDlgLancHistPed::TfrmDlgLancHistPed(db::Database& database, db::Transaction& transacao, QWidget* parent)
    : forms::TfrmDlgOkCancelHelp(parent), regras_(database, transacao) {
    setObjectName("frmDlgLancHistPed");
    setWindowTitle("Lançamento do Histórico do Pedido");

    auto* layout = new QVBoxLayout(pnlConteudo);
    auto* cabecalho = new QLabel(QString::fromStdString(ui::ApplicationTitle()), pnlConteudo);
    cabecalho->setStyleSheet("QLabel { background: #8CB6CE; font-weight: bold; padding: 6px; }");
    layout->addWidget(cabecalho);

    auto* form = new QFormLayout;
    cboTipoPedido = new QComboBox(pnlConteudo);
    cboTipoPedido->setObjectName("cboTipoPedido");
    // Items are added in the order of TiposHistorico(), so a list position is also an index into
    // that table. TipoSelecionado() depends on this; sorting or filtering the list would pair
    // texts with the wrong letters.
    for (const auto& t : TiposHistorico()) cboTipoPedido->addItem(QString::fromUtf8(t.descricao));
    cboTipoPedido->setCurrentIndex(0);
    form->addRow("Tipo Pedido", cboTipoPedido);

    auto* linha = new QHBoxLayout;
    edtNumPedido = new forms::TqvEdit(pnlConteudo);
    edtNumPedido->setObjectName("edtNumPedido");
    edtNumPedido->SetEditStyle(ui::esInteger);
    edtNumPedido->SetOptions(ui::foNumeric);
    // An order's number of at most nine digits: a digit past them stays and
    // is refused in words when the box is left, never cut to another number.
    ui::LimitarCaixa(edtNumPedido, db::TTamanhoColuna{db::ftInteger, 0, 9, 0});
    edtNumPedido->SetNegativo(false);
    linha->addWidget(edtNumPedido);
    spdFindPedido = new QToolButton(pnlConteudo);
    spdFindPedido->setObjectName("spdFindPedido");
    spdFindPedido->setIcon(forms::IconeBusca());
    spdFindPedido->setFocusPolicy(Qt::NoFocus);
    linha->addWidget(spdFindPedido);
    edtNomeCliente = new QLineEdit(pnlConteudo);
    edtNomeCliente->setObjectName("edtNomeCliente");
    edtNomeCliente->setReadOnly(true);
    edtNomeCliente->setFocusPolicy(Qt::NoFocus);
    edtNomeCliente->setStyleSheet("QLineEdit { background: #C0C0C0; }");
    linha->addWidget(edtNomeCliente, 1);
    form->addRow("Nº Pedido", linha);

    memObservacoes = new QPlainTextEdit(pnlConteudo);
    memObservacoes->setObjectName("memObservacoes");
    form->addRow("Observações", memObservacoes);
    // The note takes no more than the history column holds.
    ui::LimitarTexto(
        memObservacoes,
        db::TamanhoColuna(regras_.Database(), regras_.Transacao(), "RODERAD_HIST", "OBSERVACOES").caracteres);
    layout->addLayout(form);

    // Ok must not close the dialog, because btnOkClick prepares it for the next note.
    btnOk->SetModalResult(ui::mrNone);
    btnOk->OnClick = [this](forms::TqvButton&) { ui::CallHandler([this] { btnOkClick(); }); };
    edtNumPedido->OnExit = [this](forms::TqvCustomEdit&) { edtNumPedidoExit(); };
    edtNumPedido->OnKeyDown = [this](forms::TqvCustomEdit&, int& key, Qt::KeyboardModifiers mods) {
        if (key == Qt::Key_F3 && (mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0) {
            key = 0;
            ui::CallHandler([this] { spdFindPedidoClick(); });
        }
    };
    connect(spdFindPedido, &QToolButton::clicked, this, [this] { ui::CallHandler([this] { spdFindPedidoClick(); }); });
    Limpar();
}

// Drops the remembered order along with the number, note and name. The type stays chosen, so
// several notes for the same kind of order can follow one another.
void TfrmDlgLancHistPed::Limpar() {
    escolhido_ = {};
    edtNumPedido->SetAsInteger(0);
    memObservacoes->clear();
    edtNomeCliente->clear();
}

char TfrmDlgLancHistPed::TipoSelecionado() const {
    const int i = cboTipoPedido->currentIndex();
    const auto& tipos = TiposHistorico();
    // Index -1, which Preparar sets for an unknown letter, ends here as '\0'.
    if (i < 0 || i >= static_cast<int>(tipos.size())) return '\0';
    return tipos[static_cast<std::size_t>(i)].letra;
}

// The list index is set first because the last line reads the type back through TipoSelecionado().
// An unknown letter gives index -1 and type '\0', which Ok refuses. A pedidoId of 0 means no id is
// known, and the order is then found by type and number.
void TfrmDlgLancHistPed::Preparar(const std::string& tipo, std::int32_t numero, std::int32_t pedidoId) {
    const std::optional<int> indice = IndiceTipoHistorico(tipo);
    cboTipoPedido->setCurrentIndex(indice ? *indice : -1);
    edtNumPedido->SetAsInteger(numero);
    escolhido_ = {pedidoId, numero, TipoSelecionado()};
}

// Gives the remembered id if it still belongs to what the form shows. With id 812 kept for type
// 'P' and number 45, asking for ('P', 45) gives 812, while ('P', 46) or ('V', 45) gives nothing.
// Id 0 counts as nothing remembered.
std::optional<std::int32_t> TfrmDlgLancHistPed::PedidoEscolhido(char tipo, std::int32_t numero) const {
    if (escolhido_.id != 0 && escolhido_.numero == numero && escolhido_.tipo == tipo) return escolhido_.id;
    return std::nullopt;
}

// A text the box refuses (letters, more digits than a number has) is refused
// in words, the focus in the box, never read as another order's number.
std::int32_t TfrmDlgLancHistPed::NumeroDigitado() {
    edtNumPedido->Conferir();
    return static_cast<std::int32_t>(edtNumPedido->GetAsInteger());
}

void TfrmDlgLancHistPed::edtNumPedidoExit() {
    const std::int32_t numero = NumeroDigitado();
    // At this point the focus has moved on, so this is the widget the user is going to.
    QWidget* destino = QApplication::focusWidget();
    // With no number, no type or Cancela as the target there is nothing to look up. The name is
    // cleared so that an earlier customer does not stay beside a different number.
    if (numero == 0 || destino == btnCancela || TipoSelecionado() == '\0') {
        edtNomeCliente->clear();
        return;
    }
    const std::optional<std::int32_t> escolhido = PedidoEscolhido(TipoSelecionado(), numero);
    const std::optional<std::string> nome =
        escolhido ? regras_.NomeClientePorId(*escolhido) : regras_.NomeCliente(TipoSelecionado(), numero);
    if (!nome) {
        // The box is reset and focused before the throw, since nothing after it runs. With the
        // number at 0, the next exit passes quietly. The message still shows the number typed,
        // padded to ten digits: 45 appears as 0000000045.
        edtNumPedido->SetAsInteger(0);
        edtNumPedido->setFocus();
        throw core::ERecNotFoundError(rtl::Format("Pedido não encontrado (%.10d)", numero));
    }
    edtNomeCliente->setText(QString::fromStdString(*nome));
}

void TfrmDlgLancHistPed::spdFindPedidoClick() {
    if (TipoSelecionado() == '\0') return;
    int numero = 0, id = 0;
    if (forms::TfrmDlgPesquisaPedido::Pesquisar(regras_.Database(), TipoSelecionado(), numero, id, 91)) {
        // The picked row is stored with the current type so that PedidoEscolhido() can match it.
        // The customer's name is not filled here but by edtNumPedidoExit.
        escolhido_ = {id, numero, TipoSelecionado()};
        edtNumPedido->SetAsInteger(numero);
    }
}

void TfrmDlgLancHistPed::btnOkClick() {
    const char tipo = TipoSelecionado();
    // Refused before the number is read, because a number names an order only together with its
    // type.
    if (tipo == '\0') throw core::EValidationError("Escolha o tipo do pedido");
    const std::int32_t numero = NumeroDigitado();
    // The order the user picked keeps being the one named by its number.
    if (const std::optional<std::int32_t> id = PedidoEscolhido(tipo, numero))
        regras_.LancarPorId(*id, memObservacoes->toPlainText().toStdString());
    else
        regras_.Lancar(tipo, numero, memObservacoes->toPlainText().toStdString());
    // Reached when the note was written without an exception. If writing throws, Limpar() is
    // skipped and the typed note stays in the form for another try.
    ui::ShowMessageBox("Histórico lançado com sucesso", ui::ApplicationTitle(), ui::MsgIcon::Information, ui::mbOk);
    Limpar();
    edtNumPedido->setFocus();
}

// Opens the form on a known order, with the cursor in the note since type and number are already
// filled in. The call returns when the dialog is closed.
void TfrmDlgLancHistPed::Executar(db::Database& database, db::Transaction& transacao, const std::string& tipo,
                                  std::int32_t numero, std::int32_t pedidoId) {
    TfrmDlgLancHistPed dlg(database, transacao);
    dlg.Preparar(tipo, numero, pedidoId);
    dlg.memObservacoes->setFocus();
    ui::ExecDialog(dlg);
}

// Opens with the state the constructor leaves: the first type chosen, number 0 and no order
// remembered.
void TfrmDlgLancHistPed::ExecutarVazio(db::Database& database, db::Transaction& transacao) {
    TfrmDlgLancHistPed dlg(database, transacao);
    ui::ExecDialog(dlg);
}

}  // namespace roderad
