/*
 * Builds the order window's intermediary page and carries its edits into the order header. Mostrar
 * goes one way, from the header to the boxes; the list, the code box and the search go the other,
 * each through Alterar. A typed code and a searched one meet in DefinirIntermediador, which stores
 * the code and then has its data applied. The document's kind is kept in the page itself, beside
 * the header, for Mostrar to format with.
 */
#include "roderad/pedido/uDocumentoPedido.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uEntregaPedido.h"

#include "frIntermediadorPedido.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalBlocker>
#include <QToolButton>
#include <algorithm>

#include "forms/qvIconeBusca.h"
#include "ui/DialogService.h"
#include "ui/FocusExit.h"
#include "ui/LimiteCaixa.h"
#include "ui/dmImageLists.h"

namespace roderad {

TfmeIntermediadorPedido::TfmeIntermediadorPedido(TEditorPedido& editor, const TAmbienteEntregaPedido& ambiente,
                                                 QWidget* parent)
    : TPainelEntregaPedido(editor, ambiente, parent) {
    setObjectName("fmeIntermediadorPedido");
    auto* g = new QGridLayout(this);
    g->setContentsMargins(4, 4, 4, 4);
    g->setVerticalSpacing(2);
    cboIndIntermed_ = CriarLista(this, "cboIndIntermed", IndicadoresIntermediador(), 30, 80);
    g->addWidget(Rotulo("Indicador de intermediador:", cboIndIntermed_), 0, 0);
    g->addWidget(cboIndIntermed_, 0, 1, 1, 3);

    edtCodIntermed_ = new QLineEdit(this);
    edtCodIntermed_->setObjectName("edtCodIntermed");
    edtCodIntermed_->setMaximumWidth(80);
    ui::SomenteNumeros(edtCodIntermed_, 0);
    spdFindIntermed_ = new QToolButton(this);
    spdFindIntermed_->setObjectName("spdFindIntermed");
    spdFindIntermed_->setText("...");
    spdFindIntermed_->setToolTip(QString::fromUtf8("Pesquisar intermediadores (F3)"));
    spdFindIntermed_->setFocusPolicy(Qt::NoFocus);
    spdFindIntermed_->setIcon(forms::IconeBusca());
    edtNomeIntermed_ = new QLineEdit(this);
    edtNomeIntermed_->setObjectName("edtNomeIntermed");
    edtCpfCnpjIntermed_ = new QLineEdit(this);
    edtCpfCnpjIntermed_->setObjectName("edtCpfCnpjIntermed");
    // A CNPJ through its mask shows whole.
    edtCpfCnpjIntermed_->setMinimumWidth(edtCpfCnpjIntermed_->fontMetrics().horizontalAdvance("00.000.000/0000-000") +
                                         12);
    // The maximum may not fall below the minimum just set: a minimum of 112 gives 160, while a
    // wide font's 190 raises the maximum to 190.
    edtCpfCnpjIntermed_->setMaximumWidth(std::max(160, edtCpfCnpjIntermed_->minimumWidth()));
    for (QLineEdit* e : {edtNomeIntermed_, edtCpfCnpjIntermed_}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    g->addWidget(Rotulo("Intermediador:", edtCodIntermed_), 1, 0);
    {
        auto* linha = new QHBoxLayout;
        linha->setContentsMargins(0, 0, 0, 0);
        linha->addWidget(edtCodIntermed_);
        linha->addWidget(spdFindIntermed_);
        linha->addWidget(edtNomeIntermed_, 1);
        g->addLayout(linha, 1, 1, 1, 3);
    }
    g->addWidget(Rotulo("CPF/CNPJ:", edtCpfCnpjIntermed_), 2, 0);
    g->addWidget(edtCpfCnpjIntermed_, 2, 1);
    g->setColumnStretch(3, 1);
    // Row 3 holds nothing and takes the spare height, which keeps the boxes together at the top.
    g->setRowStretch(3, 1);

    // Picking the value the header already holds returns before Alterar, so it does not count as a
    // change.
    connect(cboIndIntermed_, &QComboBox::activated, this, [this](int i) {
        if (mostrando_ || i < 0 || !PodeEditar()) return;
        const std::string v = cboIndIntermed_->itemData(i).toString().toStdString();
        if (v == Cabecalho().IND_INTERMED) return;
        Alterar([this, &v](TPedidoCabecalho& c) {
            c.IND_INTERMED = v;
            AplicarIndicadorIntermediador(c);
            // The kind goes with the code; otherwise a later document would be formatted by the
            // kind of an intermediary no longer there.
            if (!c.ACODINTERMED) tipoIntermediador_.clear();
        });
    });
    connect(spdFindIntermed_, &QToolButton::clicked, this,
            [this] { ui::CallHandler([this] { PesquisarIntermediador(); }); });
    DigitacaoAoSair(edtCodIntermed_);
    ui::SetOnExit(edtCodIntermed_, [this] { SairCodigo(); });
}

// Fills the boxes from the header. While mostrando_ is true the list's handler and SairCodigo
// return at once, so showing a value is not taken for an edit.
void TfmeIntermediadorPedido::Mostrar() {
    const TPedidoCabecalho& c = Cabecalho();
    mostrando_ = true;
    const bool editavel = PodeEditar();
    {
        const QSignalBlocker bloqueio(cboIndIntermed_);
        // An indicator not in the list gives index -1, which leaves the list with nothing
        // selected.
        cboIndIntermed_->setCurrentIndex(cboIndIntermed_->findData(QString::fromStdString(c.IND_INTERMED)));
    }
    DefinirTexto(edtCodIntermed_, c.ACODINTERMED ? std::to_string(*c.ACODINTERMED) : std::string());
    DefinirTexto(edtNomeIntermed_, c.ANOMEINTERMED);
    DefinirTexto(edtCpfCnpjIntermed_, DocumentoIntermediadorFormatado(c.CPF_CNPJ_INTERMED, tipoIntermediador_));
    cboIndIntermed_->setEnabled(editavel);
    edtCodIntermed_->setReadOnly(!editavel);
    spdFindIntermed_->setEnabled(editavel);
    mostrando_ = false;
}

void TfmeIntermediadorPedido::AplicarIntermediadorAtual() {
    // Cleared before the database test, so without a database the kind is empty rather than that
    // of the previous intermediary.
    tipoIntermediador_.clear();
    if (!Banco()) return;
    tipoIntermediador_ = AplicarIntermediador(*Banco(), *Transacao(), Cabecalho(), ambiente_.empresa);
}

void TfmeIntermediadorPedido::SairCodigo() {
    if (mostrando_ || !PodeEditar()) return;
    // Also when a save reads the box still being typed in: a code too long is refused as read.
    ui::ConferirCodigo(edtCodIntermed_);
    FimDigitacao(edtCodIntermed_);
    const std::optional<std::int32_t> codigo = Codigo(edtCodIntermed_);
    // Both sides are optional: no code against no code is no change, but 12 in the header against
    // no code in the box is one, and clears it.
    if (codigo != Cabecalho().ACODINTERMED) DefinirIntermediador(codigo);
}

void TfmeIntermediadorPedido::DefinirIntermediador(std::optional<std::int32_t> codigo) {
    Alterar([this, codigo](TPedidoCabecalho& c) {
        // The code must be stored first, since AplicarIntermediadorAtual works from the header and
        // not from a parameter.
        c.ACODINTERMED = codigo;
        AplicarIntermediadorAtual();
    });
}

void TfmeIntermediadorPedido::GravarPendentes() {
    // Without typing in progress the header is left as it is.
    if (Digitando(edtCodIntermed_)) SairCodigo();
}

void TfmeIntermediadorPedido::PesquisarIntermediador() {
    if (!PodeEditar()) return;
    // A search that returns no code changes nothing. Unlike SairCodigo there is no comparison, so
    // picking the same code again applies its data again.
    if (const std::optional<std::int32_t> codigo = PesquisarFornecedor(false)) DefinirIntermediador(codigo);
}

bool TfmeIntermediadorPedido::TeclaF3(QWidget* foco) {
    // False tells the caller that the key was not used here. With the focus in the code box the
    // key counts as used even if the page cannot be edited.
    if (foco != edtCodIntermed_) return false;
    PesquisarIntermediador();
    return true;
}

void TfmeIntermediadorPedido::FocarIndicador() { FocarCaixa(cboIndIntermed_); }

void TfmeIntermediadorPedido::FocarCodigo() { FocarCaixa(edtCodIntermed_); }

// The name, the document and the search button take no focus, which leaves the code box as the
// last stop.
QWidget* TfmeIntermediadorPedido::UltimoCampo() const { return edtCodIntermed_; }

}  // namespace roderad
