// TfrmDlgObterNumOrcamento: loads a quote's items into the order being edited.
#include "fmDlgObterNumOrcamento.h"
#include "brevanto/dmBaseRoderad.h"
#include "fmDlgPesquisaPedidoVenda.h"
#include "roderad/pedido/uCabecalhoPedido.h"
#include "roderad/pedido/uCarregarItensOrcamento.h"
#include "roderad/pedido/uEditorPedido.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "brevanto/uExceptionsApp.h"
#include "forms/qvIconeBusca.h"
#include "rtl/Format.h"
#include "ui/DialogService.h"

namespace roderad {

// Wires the dialog so that the search button and F3 share btnPesquisarClick(), while OK has to
// pass edtNumOrcamentoExit() before it can close.
TfrmDlgObterNumOrcamento::TfrmDlgObterNumOrcamento(db::Database* banco, QWidget* parent)
    : QDialog(parent), banco_(banco) {
    setObjectName("frmDlgObterNumOrcamento");
    setWindowTitle("No. Orçamento");
    auto* layout = new QVBoxLayout(this);
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel("No do Orçamento:", this));
    edtNumOrcamento = new QLineEdit(this);
    edtNumOrcamento->setObjectName("edtNumOrcamento");
    // Each 0 in a Qt input mask permits a digit without requiring one, so up to six digits fit and
    // a short or empty entry is still possible.
    edtNumOrcamento->setInputMask("000000");
    linha->addWidget(edtNumOrcamento);
    btnPesquisar = new QToolButton(this);
    btnPesquisar->setObjectName("btnPesquisar");
    btnPesquisar->setIcon(forms::IconeBusca());
    // Without a focus policy the button does not take the focus from the number field when
    // clicked.
    btnPesquisar->setFocusPolicy(Qt::NoFocus);
    linha->addWidget(btnPesquisar);
    layout->addLayout(linha);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnOk = new QPushButton("OK", this);
    btnOk->setObjectName("btnOk");
    btnCancela = new QPushButton("Cancela", this);
    btnCancela->setObjectName("btnCancela");
    for (QPushButton* b : {btnOk, btnCancela}) {
        // Auto-default is switched off on both buttons, so Enter in the number field presses
        // neither of them.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    layout->addLayout(botoes);
    connect(btnPesquisar, &QToolButton::clicked, this, [this] { ui::CallHandler([this] { btnPesquisarClick(); }); });
    connect(btnOk, &QPushButton::clicked, this, [this] {
        // The dialog closes only when CallHandler reports true for the check; otherwise it stays
        // open for another number.
        if (ui::CallHandler([this] { edtNumOrcamentoExit(); })) accept();
    });
    connect(btnCancela, &QPushButton::clicked, this, &QDialog::reject);
}

// Leading zeros do not matter: "000123" gives 123. An empty field gives 0, because toInt() returns
// 0 for text it cannot convert.
std::int32_t TfrmDlgObterNumOrcamento::Numero() const { return edtNumOrcamento->text().trimmed().toInt(); }

void TfrmDlgObterNumOrcamento::edtNumOrcamentoExit() {
    if (!banco_) return;
    // The quote read here is discarded: the call is made for the error it raises.
    // actCarregarItensDavOuPVExecute() reads the quote again by its number.
    LerOrcamentoParaCarga(*banco_, Numero());  // "Erro: Orçamento não encontrado." when none
}

void TfrmDlgObterNumOrcamento::btnPesquisarClick() {
    int numero = 0;
    std::string nome, status;
    // Searches quotes alone, not invoiced (-1). The status filter is 91 = 95 - 4, the value for
    // every status less bit 4, "B".
    if (TfrmDlgPesquisaPedidoVenda::Pesquisar(numero, nome, status, brevanto::TBaseRoderad::BitOrcamentoPedido, -1, 91))
        edtNumOrcamento->setText(QString::fromStdString(rtl::Format("%.6d", numero)));
}

void TfrmDlgObterNumOrcamento::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F3) {
        ui::CallHandler([this] { btnPesquisarClick(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

// numero is written only after OK, so a cancelled dialog leaves the caller's value as it was.
bool TfrmDlgObterNumOrcamento::Executar(db::Database* banco, std::int32_t& numero) {
    TfrmDlgObterNumOrcamento dlg(banco);
    if (ui::ExecDialog(dlg) != QDialog::Accepted) return false;
    numero = dlg.Numero();
    return true;
}

int actCarregarItensDavOuPVExecute(TEditorPedido& editor, db::Database& banco, db::Transaction& tx,
                                   const std::function<bool(std::int32_t& numero)>& obterNumero) {
    if (editor.Documento().TemItens()) return 0;  // the action is enabled only while the order is empty
    const TPedidoCabecalho& c = editor.Documento().Cabecalho();
    if (!c.CLIENTE_ID && editor.Pedido().GetTipo() != "P")
        throw app::EValidationError("Informe um cliente válido e tente novamente.");
    // Both checks come before the prompt, so a refused salesperson or broker stops the action
    // before a number is asked.
    ValidarVendedor(banco, tx, c.VENDEDOR_ID);
    ValidarCorretor(banco, tx, c.CORRETOR_ID);
    std::int32_t numero = 0;
    // A missing callback and a cancelled prompt both return 0, the same result as for an order
    // that already has items.
    if (!obterNumero || !obterNumero(numero)) return 0;
    return CarregarItensOrcamento(editor, LerOrcamentoParaCarga(banco, numero), rtl::Now());
}

}  // namespace roderad
