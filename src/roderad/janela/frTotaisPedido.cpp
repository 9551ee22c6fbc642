/*
 * Builds the order window's totals panel on one grid, with item totals at the left and the
 * discount, surcharge, net value and down payment at the right. Values come in through Mostrar and
 * MostrarValorEntrada, are formatted as text and stay in the boxes, and the typed ones are read
 * back by parsing that text, so the panel keeps no numbers of its own. Leaving a box calls
 * whatever handler the window has assigned by then. Widget maps a focus target to its box, and
 * Focar and ComFoco work through it.
 */
#include "frTotaisPedido.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QString>

#include <string>

#include "roderad/pedido/uEditorPedido.h"
#include "rtl/Format.h"
#include "ui/FocusExit.h"
#include "ui/SelectOnEntry.h"
#include "ui/TextoInteiro.h"

#include "fmPedidoAuxiliares.h"

namespace roderad {

namespace {

using tela_pedido::Numero;
using tela_pedido::SoNumeros;
using tela_pedido::Valor;

// Shows a value unless the clerk is typing into the box.
void MostrarTotalSeLivre(QLineEdit* e, const QString& texto) {
    // Setting the text of a QLineEdit moves its cursor and clears its undo history, so a box with
    // the focus is skipped and an unchanged text is not written again.
    if (!e->hasFocus() && e->text() != texto) e->setText(texto);
}

// Calling an empty std::function throws std::bad_function_call; the test lets the window leave a
// handler unassigned.
void ExecutarSaidaTotais(const std::function<void()>& f) {
    if (f) f();
}

}  // namespace

// Qt's default Tab order follows the creation of the widgets, so creating the boxes in another
// order changes how the clerk moves through them.
TfmeTotaisPedido::TfmeTotaisPedido(QWidget* parent) : QWidget(parent) {
    setObjectName("fmeTotais");
    grade_ = new QGridLayout(this);
    grade_->setContentsMargins(0, 0, 0, 0);
    grade_->setVerticalSpacing(2);
    // The buddy link makes the "&" of a label work: Alt+D on "Valor Entra&da" puts the focus in
    // the down payment box. The box must therefore exist before its label, and the label is
    // returned so that the caller can hide or keep it.
    auto rotulo = [this](const char* texto, QWidget* caixa, int linha, int coluna) {
        auto* l = new QLabel(QString::fromUtf8(texto), this);
        l->setBuddy(caixa);
        grade_->addWidget(l, linha, coluna);
        return l;
    };
    // Left: what the items add up to.
    edtValorPedido_ = Caixa("edtValorPedido", 110);
    edtDescontoItems_ = Caixa("edtDescontoItems", 110);
    edtVrServicos_ = Caixa("edtVrServicos", 110);
    edtVrIPI_ = Caixa("edtVrIPI", 110);
    edtAcrescimoItems_ = Caixa("edtAcrescimoItems", 110);
    edtSubtotal_ = Caixa("edtSubtotal", 110);
    rotulo("Valor Bruto:", edtValorPedido_, 0, 0);
    grade_->addWidget(edtValorPedido_, 0, 1);
    rotulo("Total de Desconto Itens($):", edtDescontoItems_, 1, 0);
    grade_->addWidget(edtDescontoItems_, 1, 1);
    rotulo("Valor Total dos Serviços:", edtVrServicos_, 2, 0);
    grade_->addWidget(edtVrServicos_, 2, 1);
    lblVrIPI_ = rotulo("Valor IPI:", edtVrIPI_, 3, 0);
    grade_->addWidget(edtVrIPI_, 3, 1);
    // The item surcharges and the subtotal are kept for the document; the
    // panel does not show them.
    rotulo("Total Acresc. Itens($):", edtAcrescimoItems_, 4, 0)->hide();
    grade_->addWidget(edtAcrescimoItems_, 4, 1);
    edtAcrescimoItems_->hide();
    rotulo("Total:", edtSubtotal_, 5, 0)->hide();
    grade_->addWidget(edtSubtotal_, 5, 1);
    edtSubtotal_->hide();

    // Right: the discount and surcharge of the order, the net value and the down payment.
    cboTipoDesconto_ = new QComboBox(this);
    cboTipoDesconto_->setObjectName("cboTipoDesconto");
    cboTipoDesconto_->addItems({"Desconto(%)", "Desconto($)"});
    cboTipoDesconto_->setCurrentIndex(1);
    cboTipoDesconto_->setEnabled(false);
    edtDescontoSubtotal_ = Caixa("edtDescontoSubtotal", 110);
    edtDescontoSubtotal_->setReadOnly(false);
    SoNumeros(edtDescontoSubtotal_, 2);
    // The kind of discount stands at its left instead of a label: its
    // refusals name it as the order's messages do.
    edtDescontoSubtotal_->setAccessibleName(QString::fromUtf8("Desconto no subtotal"));
    grade_->addWidget(cboTipoDesconto_, 0, 2);
    grade_->addWidget(edtDescontoSubtotal_, 0, 3, 1, 2);
    edtPrzMedioTotal_ = Caixa("edtPrzMedioTotal", 40);
    edtAcrescimo_ = Caixa("edtAcrescimo", 66);
    edtAcrescimo_->setReadOnly(false);
    SoNumeros(edtAcrescimo_, 2);
    // Its label names the mean term beside it first ("Prz Méd./Acrésc.").
    edtAcrescimo_->setAccessibleName(QString::fromUtf8("Acréscimo"));
    rotulo("Prz Méd./Acrésc.:", edtPrzMedioTotal_, 1, 2);
    grade_->addWidget(edtPrzMedioTotal_, 1, 3);
    grade_->addWidget(edtAcrescimo_, 1, 4);
    edtValorLiquido_ = Caixa("edtValorLiquido", 110);
    {
        QFont f = edtValorLiquido_->font();
        f.setBold(true);
        edtValorLiquido_->setFont(f);
    }
    rotulo("Valor Líquido:", edtValorLiquido_, 2, 2);
    grade_->addWidget(edtValorLiquido_, 2, 3, 1, 2);
    edtValorEntrada_ = Caixa("edtValorEntrada", 110);
    // Mostrar sets the lock and focus policy of the discount and surcharge boxes but leaves this
    // box alone, so what is set here lasts.
    edtValorEntrada_->setReadOnly(false);
    edtValorEntrada_->setFocusPolicy(Qt::StrongFocus);
    SoNumeros(edtValorEntrada_, 2);
    rotulo("Valor Entra&da (Alt+D):", edtValorEntrada_, 3, 2);
    grade_->addWidget(edtValorEntrada_, 3, 3, 1, 2);
    // The empty row 6 takes the spare height and keeps the rows above it packed at the top.
    grade_->setRowStretch(6, 1);
    for (QLineEdit* e : {edtDescontoSubtotal_, edtAcrescimo_, edtValorEntrada_}) ui::SelectAllOnEntry(e);
    // Every value the order can hold is shown whole: a text wider than its box
    // takes a smaller type rather than lose its first digits.
    for (QLineEdit* e : {edtValorPedido_, edtDescontoItems_, edtVrServicos_, edtVrIPI_, edtAcrescimoItems_,
                         edtSubtotal_, edtDescontoSubtotal_, edtAcrescimo_, edtValorLiquido_, edtValorEntrada_})
        ui::MostrarTextoInteiro(e);

    // The lambdas read the On... members when they run, not now, so the window may assign or
    // replace handlers after construction.
    ui::SetOnEnter(edtDescontoSubtotal_, [this] { Q_EMIT entrouDescontoSubtotal(); });
    ui::SetOnExit(edtDescontoSubtotal_, [this] { ExecutarSaidaTotais(OnSairDescontoSubtotal); });
    ui::SetOnExit(edtAcrescimo_, [this] { ExecutarSaidaTotais(OnSairAcrescimo); });
    ui::SetOnExit(edtAcrescimoItems_, [this] { ExecutarSaidaTotais(OnSairAcrescimoItens); });
    ui::SetOnExit(edtValorEntrada_, [this] { ExecutarSaidaTotais(OnSairValorEntrada); });
    // activated comes from the clerk's choice and not from setCurrentIndex, so Mostrar can set the
    // kind without running this handler.
    connect(cboTipoDesconto_, &QComboBox::activated, this, [this](int i) {
        if (OnEscolherTipoDesconto) OnEscolherTipoDesconto(i);
    });
    // Moving from the kind to its value counts as one edit, so the handler is skipped on that
    // step. The test relies on focusWidget() already naming the newly focused widget when this
    // runs.
    ui::SetOnExit(cboTipoDesconto_, [this] {
        if (QApplication::focusWidget() != edtDescontoSubtotal_) ExecutarSaidaTotais(OnSairTipoDesconto);
    });
}

// Creates each box locked and out of the Tab order; the caller or Mostrar must lift both for one
// that takes input.
QLineEdit* TfmeTotaisPedido::Caixa(const char* nome, int largura) {
    auto* e = new QLineEdit(this);
    e->setObjectName(nome);
    e->setMaximumWidth(largura);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    // A box that only shows a total is skipped by Tab; the boxes that take
    // input get their own policy.
    e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

// Can be called while the clerk types: the discount and the surcharges go through
// MostrarTotalSeLivre, while the plain totals are overwritten. The locks are applied even to a box
// that has the focus. The down payment is not part of it and comes through MostrarValorEntrada.
void TfmeTotaisPedido::Mostrar(const TPainelTotais& t) {
    edtValorPedido_->setText(Valor(t.valorPedido));
    edtDescontoItems_->setText(Valor(t.descontoItems));
    MostrarTotalSeLivre(edtAcrescimoItems_, Valor(t.acrescimoItems));
    edtVrServicos_->setText(Valor(t.vrServicos));
    edtVrIPI_->setText(Valor(t.vrIPI));
    edtSubtotal_->setText(Valor(t.subtotal));
    edtValorLiquido_->setText(Valor(t.valorLiquido));
    // A percentage keeps the decimals it needs and shows no trailing zeros beyond two ("30,00", "33,3333333").
    const int casas = t.descontoSubtotalCasas;
    // Two decimals are fixed and each one beyond them is optional: with casas 4 the mask is
    // "#,##0.00##", so 12.5 shows as "12,50" and 12.3456 in full. The test for more than 2 also
    // keeps casas - 2 from going negative before the cast to an unsigned size.
    MostrarTotalSeLivre(
        edtDescontoSubtotal_,
        casas > 2 ? QString::fromStdString(rtl::FormatFloat(
                        "#,##0.00" + std::string(static_cast<std::size_t>(casas - 2), '#'), t.descontoSubtotal))
                  : Valor(t.descontoSubtotal, casas));
    edtDescontoSubtotal_->setReadOnly(!t.descontoSubtotalHabilitado);
    // A locked box leaves the Tab order but still takes a click, so its text can be selected and
    // copied.
    edtDescontoSubtotal_->setFocusPolicy(t.descontoSubtotalHabilitado ? Qt::StrongFocus : Qt::ClickFocus);
    cboTipoDesconto_->setCurrentIndex(t.tipoDesconto == 0 ? 0 : 1);
    cboTipoDesconto_->setEnabled(t.tipoDescontoHabilitado);
    // The cast drops any fraction: a term of 45.9 days shows as "45".
    edtPrzMedioTotal_->setText(QString::number(static_cast<int>(t.prazoMedio)));
    MostrarTotalSeLivre(edtAcrescimo_, Valor(t.acrescimo));
    edtAcrescimo_->setReadOnly(!t.acrescimoHabilitado);
    edtAcrescimo_->setFocusPolicy(t.acrescimoHabilitado ? Qt::StrongFocus : Qt::ClickFocus);
}

void TfmeTotaisPedido::MostrarValorEntrada(double valor) { MostrarTotalSeLivre(edtValorEntrada_, Valor(valor)); }

// These four return what the box text says, so a value shown earlier comes back with the decimals
// displayed, not with the editor's full precision.
double TfmeTotaisPedido::DescontoSubtotal() const { return Numero(edtDescontoSubtotal_); }
double TfmeTotaisPedido::Acrescimo() const { return Numero(edtAcrescimo_); }
double TfmeTotaisPedido::AcrescimoItens() const { return Numero(edtAcrescimoItems_); }
double TfmeTotaisPedido::ValorEntrada() const { return Numero(edtValorEntrada_); }

// Grid row 3 also holds the down payment at the right, so that row stays in place when the IPI
// pair is hidden.
void TfmeTotaisPedido::OcultarIPI(bool ocultar) {
    lblVrIPI_->setVisible(!ocultar);
    edtVrIPI_->setVisible(!ocultar);
}

QWidget* TfmeTotaisPedido::Widget(TCampo campo) const {
    switch (campo) {
        case TCampo::DescontoSubtotal:
            return edtDescontoSubtotal_;
        case TCampo::TipoDesconto:
            return cboTipoDesconto_;
        case TCampo::Acrescimo:
            return edtAcrescimo_;
        case TCampo::ValorEntrada:
            return edtValorEntrada_;
    }
    // Reached only by a value outside the enumeration; Focar and ComFoco test for the null.
    return nullptr;
}

// Does nothing while the target is hidden or disabled, which includes a call before the window is
// shown. A read-only box still takes the focus, since only the enabled state is tested.
void TfmeTotaisPedido::Focar(TCampo campo) {
    QWidget* w = Widget(campo);
    if (!w || !w->isVisible() || !w->isEnabled()) return;
    w->setFocus();
    // The discount kind is a combo box, so the cast gives null and there is no text to select.
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
}

bool TfmeTotaisPedido::ComFoco(TCampo campo) const {
    const QWidget* w = Widget(campo);
    return w && w->hasFocus();
}

}  // namespace roderad
