// TfmeParcelasPedido: the instalment panel of the order window.
#include "frParcelasPedido.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "forms/qvDBGradeEditavel.h"
#include "roderad/pedido/uEditorPedido.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "ui/DialogService.h"
#include "ui/FocusExit.h"
#include "ui/LimiteCaixa.h"
#include "ui/TextoInteiro.h"

#include "fmPedidoAuxiliares.h"

namespace roderad {

using namespace tela_pedido;

namespace {

// At most 999 instalments: three digits.
constexpr int kMaxParcelas = 999;
// Has to agree with kMaxParcelas: this one limits what is typed, the other what the arrows reach.
constexpr int kMaxDigitosParcelas = 3;
// The days to an instalment, or between automatic ones: at most four digits
// (more than any term of payment, and a date far from the end of the calendar).
constexpr int kMaxDigitosDias = 4;

// An instalment's value is edited in a number box of the program's rule: "."
// typed is the decimal separator, and the value stored is the one shown. It
// is drawn whole, however large (a smaller type, or a wider column).
class TDelegadoValorParcela final : public QStyledItemDelegate {
public:
    // The grid is also the delegate's QObject parent, so the reference stays valid for as long as
    // Qt keeps the delegate.
    explicit TDelegadoValorParcela(QTableView& grade) : QStyledItemDelegate(&grade), grade_(grade) {}
    void paint(QPainter* pintor, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override {
        QStyledItemDelegate::paint(pintor, ui::OpcaoComTextoInteiro(opcao, indice, grade_), indice);
    }
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* e = new QLineEdit(pai);
        e->setObjectName("edtValorParcela");
        e->setAlignment(Qt::AlignRight);
        SoNumeros(e, 2);
        // The cell checks what it holds as it is written to the instalment
        // (setModelData); leaving the editor checks nothing more.
        ui::SetExitCheck(e, [] {});
        return e;
    }
    void setEditorData(QWidget* editor, const QModelIndex& indice) const override {
        // The cast relies on createEditor making nothing but a QLineEdit; changing the editor's
        // type means changing it here and in setModelData too.
        static_cast<QLineEdit*>(editor)->setText(indice.data(Qt::EditRole).toString());
    }

protected:
    // Leaving the cell with a value it cannot store (the English form, more
    // decimals than it stores, pasted) is refused in words before the
    // instalment is written: the cell stays open on the text, the focus in it.
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        // ConferirNumero reports a refusal by raising, while RecusarCelula takes a text, so the
        // lambda turns the exception into its message and an empty string stands for an accepted
        // value. Returning true keeps the event from the base class, which would otherwise write
        // the value and close the cell.
        auto* e = qobject_cast<QLineEdit*>(objeto);
        if (e && forms::RecusarCelula(e, evento, [e] {
                try {
                    ui::ConferirNumero(e);
                } catch (const std::exception& x) {
                    return std::string(x.what());
                }
                return std::string();
            }))
            return true;
        return QStyledItemDelegate::eventFilter(objeto, evento);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* modelo, const QModelIndex& indice) const override {
        auto* e = static_cast<QLineEdit*>(editor);
        // A number that reads as no number ("1,234.56") is refused in words,
        // and the instalment keeps what it held.
        if (!ui::CallHandler([e] { ui::ConferirNumero(e); })) return;
        // An empty box yields no number, so setData is not called and the instalment keeps its
        // value.
        if (const std::optional<double> v = ui::NumeroDaCaixa(e)) modelo->setData(indice, *v, Qt::EditRole);
    }

private:
    QTableView& grade_;
};

}  // namespace

// Builds the boxes, connects them and ends by showing the mode held in the editor's panel state.
// The order's values are not filled in here: until Mostrar runs the boxes are empty, apart from
// the count, which starts at "1". The window's actions (OnAdicionar, OnLimpar, OnGerar,
// OnEscolherModo, OnAlterar) are optional callbacks, each tested before it is called.
TfmeParcelasPedido::TfmeParcelasPedido(TEditorPedido& editor, const std::vector<TItemLista>& bancos, QWidget* parent)
    : QGroupBox("Parcelas", parent), editor_(editor) {
    setObjectName("pnlCheques");
    auto* g = new QGridLayout(this);
    g->setContentsMargins(4, 4, 4, 4);
    auto radio = [this](const char* nome, const char* texto) {
        auto* r = new QRadioButton(QString::fromUtf8(texto), this);
        r->setObjectName(nome);
        return r;
    };
    radCalcular_ = radio("radCalcular", "Calc. &Juros");
    radLancar_ = radio("radLancar", "Lançar Che&ques");
    radAuto_ = radio("radAuto", "&Auto");
    radCalcular_->setChecked(true);
    auto* grupo = new QButtonGroup(this);
    // These ids are the mode numbers used throughout: 0 interest, 1 cheques, 2 automatic. Modo,
    // MostrarModo and OnEscolherModo depend on the same numbering.
    grupo->addButton(radCalcular_, 0);
    grupo->addButton(radLancar_, 1);
    grupo->addButton(radAuto_, 2);
    // idClicked follows a click, not setChecked, so MostrarModo can check a button without calling
    // OnEscolherModo again.
    connect(grupo, &QButtonGroup::idClicked, this, [this](int modo) {
        ui::CallHandler([this, modo] {
            if (OnEscolherModo) OnEscolherModo(modo);
        });
    });
    // The bank of the instalments (ACODBANCO), by its description.
    dlcbBanco_ = new QComboBox(this);
    dlcbBanco_->setObjectName("dlcbBanco");
    // Room for a dozen letters: a long bank name does not widen the panel.
    dlcbBanco_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    dlcbBanco_->setMinimumContentsLength(12);
    // The key goes in as the item's data: EscolherBanco stores it in the header and Mostrar looks
    // the bank up by it, so the caption plays no part in the match.
    for (const TItemLista& b : bancos) dlcbBanco_->addItem(Q(b.texto), Q(b.chave));
    // activated is emitted for the user's choice only; the setCurrentIndex in Mostrar therefore
    // writes nothing to the order.
    connect(dlcbBanco_, &QComboBox::activated, this,
            [this](int indice) { ui::CallHandler([this, indice] { EscolherBanco(indice); }); });
    auto* lblBanco = new QLabel("Banco:", this);
    lblBanco->setBuddy(dlcbBanco_);
    auto* modos = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{radCalcular_, radLancar_, radAuto_}) modos->addWidget(w);
    modos->addStretch();
    modos->addWidget(lblBanco);
    modos->addWidget(dlcbBanco_);
    g->addLayout(modos, 0, 0, 1, 6);

    auto campo = [this](const char* nome, int largura) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        e->setMaximumWidth(largura);
        return e;
    };
    // The action is passed as a pointer to the member, not as a copy of the function, so it is
    // read at the moment of the click. The window can assign it after the panel was built, or
    // replace it later; while it is empty the button does nothing.
    auto botao = [this](const char* nome, const char* texto, std::function<void()> TfmeParcelasPedido::*acao) {
        auto* b = new QPushButton(QString::fromUtf8(texto), this);
        b->setObjectName(nome);
        connect(b, &QPushButton::clicked, this, [this, acao] {
            ui::CallHandler([this, acao] {
                if (this->*acao) (this->*acao)();
            });
        });
        return b;
    };
    lblDiasCheque_ = new QLabel("Dias:", this);
    lblDiasCheque_->setObjectName("lblDiasCheque");
    edtQtdeDiasCheque_ = campo("edtQtdeDiasCheque", 40);
    // The instalment count: a whole number of at most three digits, read by
    // the rule of every number box (what it cannot store is refused in words
    // when it is left), with its up-down.
    pnlQtdeParcelas_ = new QWidget(this);
    pnlQtdeParcelas_->setObjectName("pnlQtdeParcelas");
    edtQtdeParcelas_ = new QLineEdit("1", pnlQtdeParcelas_);
    edtQtdeParcelas_->setObjectName("edtQtdeParcelas");
    edtQtdeParcelas_->setMaximumWidth(40);
    edtQtdeParcelas_->setAlignment(Qt::AlignRight);
    SoNumeros(edtQtdeParcelas_, 0);
    ui::LimitarInteiros(edtQtdeParcelas_, kMaxDigitosParcelas);
    // Brings the box's key presses to eventFilter, where Up and Down change the count.
    edtQtdeParcelas_->installEventFilter(this);
    auto* udQtdeParcelas = new QWidget(pnlQtdeParcelas_);
    udQtdeParcelas->setObjectName("udQtdeParcelas");
    auto* setas = new QVBoxLayout(udQtdeParcelas);
    setas->setContentsMargins(0, 0, 0, 0);
    setas->setSpacing(0);
    for (const int passo : {1, -1}) {
        auto* seta = new QToolButton(udQtdeParcelas);
        seta->setArrowType(passo > 0 ? Qt::UpArrow : Qt::DownArrow);
        seta->setFixedSize(16, 10);
        // Without focus of their own the arrows leave it in the count box, so a click on them does
        // not count as leaving the box.
        seta->setFocusPolicy(Qt::NoFocus);
        // Holding an arrow down repeats clicked, and each repeat moves the count by one step.
        seta->setAutoRepeat(true);
        connect(seta, &QToolButton::clicked, this, [this, passo] { PassoParcelas(passo); });
        setas->addWidget(seta);
    }
    auto* contagem = new QHBoxLayout(pnlQtdeParcelas_);
    contagem->setContentsMargins(0, 0, 0, 0);
    contagem->setSpacing(1);
    contagem->addWidget(edtQtdeParcelas_);
    contagem->addWidget(udQtdeParcelas);
    lblDataCheque_ = new QLabel("Data Vencto:", this);
    lblDataCheque_->setObjectName("lblDataCheque");
    edtDataCheque_ = campo("edtDataCheque", 90);
    edtDiasAuto_ = campo("edtDiasAuto", 40);
    edtValorCheque_ = campo("edtValorCheque", 90);
    edtValorCheque_->setAlignment(Qt::AlignRight);
    SoNumeros(edtValorCheque_, 2);
    for (QLineEdit* dias : {edtQtdeDiasCheque_, edtDiasAuto_}) {
        SoNumeros(dias, 0);
        ui::LimitarInteiros(dias, kMaxDigitosDias);
    }
    btnAdicionarChq_ = botao("btnAdicionarChq", "+", &TfmeParcelasPedido::OnAdicionar);
    btnAdicionarChq_->setMaximumWidth(30);
    g->addWidget(lblDiasCheque_, 1, 0);
    // The days and the count share this cell, as the date and the automatic days share column 3.
    // ExibirModoAutomatico shows one box of each pair and hides the other; with both visible they
    // would lie on top of each other.
    g->addWidget(edtQtdeDiasCheque_, 1, 1);
    g->addWidget(pnlQtdeParcelas_, 1, 1);
    g->addWidget(lblDataCheque_, 1, 2);
    g->addWidget(edtDataCheque_, 1, 3);
    g->addWidget(edtDiasAuto_, 1, 3);
    g->addWidget(edtValorCheque_, 1, 4);
    g->addWidget(btnAdicionarChq_, 1, 5);

    dbgCheques_ = new QTableView(this);
    dbgCheques_->setObjectName("dbgCheques");
    modelo_ = new TModeloParcelas(editor_, this);
    // A change the grid's model reports takes the same way to the window as one made in the boxes:
    // through Alterado to OnAlterar.
    modelo_->aoAlterar = [this] { Alterado(); };
    dbgCheques_->setModel(modelo_);
    // Every column holds a value (a date, an amount, days): each drawn whole.
    dbgCheques_->setItemDelegate(new ui::TDelegadoTextoInteiro(*dbgCheques_, [](const QModelIndex&) { return true; }));
    // Column 1 holds the instalment's value. A column's delegate takes precedence over the grid's,
    // so the delegate set above serves the other columns only.
    dbgCheques_->setItemDelegateForColumn(1, new TDelegadoValorParcela(*dbgCheques_));
    dbgCheques_->verticalHeader()->hide();
    dbgCheques_->verticalHeader()->setDefaultSectionSize(18);
    dbgCheques_->horizontalHeader()->setStretchLastSection(true);
    dbgCheques_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    g->addWidget(dbgCheques_, 2, 0, 1, 6);

    btnLimparCheques_ = botao("btnLimparCheques", "&Limpar", &TfmeParcelasPedido::OnLimpar);
    btnGerarParcelas_ = botao("btnGerarParcelas", "&Gera Parcelas", &TfmeParcelasPedido::OnGerar);
    edtParcelado_ = campo("edtParcelado", 90);
    edtPrzMedio_ = campo("edtPrzMedio", 40);
    for (QLineEdit* e : {edtParcelado_, edtPrzMedio_}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        ui::MostrarTextoInteiro(e);
    }
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(btnLimparCheques_);
    rodape->addWidget(btnGerarParcelas_);
    rodape->addStretch();
    rodape->addWidget(new QLabel("Total Parc.:", this));
    rodape->addWidget(edtParcelado_);
    rodape->addWidget(new QLabel("Prz. Médio:", this));
    rodape->addWidget(edtPrzMedio_);
    g->addLayout(rodape, 3, 0, 1, 6);
    dbgCheques_->setMinimumHeight(60);
    dbgCheques_->setMaximumHeight(90);
    setMinimumWidth(360);

    // Leaving the days (or the automatic mode's days) runs the editor's rule.
    for (QLineEdit* dias : {edtQtdeDiasCheque_, edtDiasAuto_})
        ui::SetOnExit(dias, [this] {
            // SairQtdeDiasCheque works on the editor's panel state, so what was typed has to be
            // there first. When Ler refuses a number by raising, neither the rule nor Alterado
            // runs.
            Ler();
            editor_.Parcelas().SairQtdeDiasCheque();
            Alterado();
        });
    // The date makes "+" the default button in the interest mode, the value in the cheque mode.
    ui::SetOnEnter(edtDataCheque_, [this] { btnAdicionarChq_->setDefault(Modo() == 0); });
    ui::SetOnExit(edtDataCheque_, [this] {
        // Cleared before Ler, so that "+" stops being the default button even when Ler raises.
        btnAdicionarChq_->setDefault(false);
        Ler();
    });
    ui::SetOnEnter(edtValorCheque_, [this] { btnAdicionarChq_->setDefault(Modo() == 1); });
    ui::SetOnExit(edtValorCheque_, [this] { Ler(); });
    MostrarModo(editor_.Parcelas().Painel().modo);
}

// The checked button is what counts as the current mode on screen; Ler copies it to the panel
// state.
int TfmeParcelasPedido::Modo() const {
    if (radCalcular_->isChecked()) return 0;
    if (radLancar_->isChecked()) return 1;
    return 2;
}

// Swaps the boxes and captions of the two shared cells. "Dias:" moves with the mode: it names the
// first box in the other modes, and in the automatic mode the second, where the first holds the
// number of instalments.
void TfmeParcelasPedido::ExibirModoAutomatico(bool automatico) {
    lblDiasCheque_->setText(automatico ? "Parcelas:" : "Dias:");
    lblDataCheque_->setText(automatico ? "Dias:" : "Data Vencto:");
    DefinirVisivel(pnlQtdeParcelas_, automatico);
    DefinirVisivel(edtDiasAuto_, automatico);
    DefinirVisivel(edtQtdeDiasCheque_, !automatico);
    DefinirVisivel(edtDataCheque_, !automatico);
}

void TfmeParcelasPedido::MostrarModo(int modo) {
    // A mode outside 0 to 2 falls back to interest; without this the index below would run past
    // the three buttons.
    if (modo < 0 || modo > 2) modo = 0;
    QRadioButton* botoes[] = {radCalcular_, radLancar_, radAuto_};
    botoes[modo]->setChecked(true);
    ExibirModoAutomatico(modo == 2);
    // The value is typed only in the cheque mode, and instalments are generated only in the other
    // two. Mostrar repeats the rule for the generate button, so a change to it belongs in both
    // places.
    edtValorCheque_->setEnabled(modo == 1);
    btnGerarParcelas_->setEnabled(modo != 1 && PodeAlterar());
}

bool TfmeParcelasPedido::PodeAlterar() const { return editor_.PodeAlterar() && !editor_.Documento().SomenteLeitura(); }

// Copies the whole panel, hidden boxes included, into the editor's panel state. Numbers that can
// be refused are read into locals first, and the state is written only after that.
void TfmeParcelasPedido::Ler() {
    // Read before anything is written: a value the box refuses changes nothing.
    const double valorCheque = Numero(edtValorCheque_);
    // The count is refused in the automatic mode, the one that shows it;
    // hidden, a text it refuses leaves the count as it was.
    int qtdeParcelas = editor_.Parcelas().Painel().qtdeParcelas;
    if (Modo() == 2)
        qtdeParcelas = static_cast<int>(Numero(edtQtdeParcelas_));
    else if (ui::RecusaDoNumero(edtQtdeParcelas_).empty())
        qtdeParcelas = static_cast<int>(ui::NumeroDaCaixa(edtQtdeParcelas_).value_or(0));
    TPainelParcelas& p = editor_.Parcelas().Painel();
    p.modo = Modo();
    int n = 0;
    // A text that is not a whole number, an empty one included, gives 0 days instead of a refusal.
    p.qtdeDiasCheque = rtl::TryStrToInt(Texto(edtQtdeDiasCheque_), n) ? n : 0;
    rtl::TDateTime vencimento = 0;
    // A text that is no date clears the stored date, so an earlier date is not kept behind an
    // unreadable box.
    if (rtl::TryStrToDate(edtDataCheque_->text().trimmed().toStdString(), vencimento))
        p.dataCheque = vencimento;
    else
        p.dataCheque.reset();
    p.valorCheque = valorCheque;
    p.qtdeParcelas = qtdeParcelas;
    p.diasAuto = rtl::TryStrToInt(Texto(edtDiasAuto_), n) ? n : 0;
}

// Fills the panel from the editor's state, totals and header. The boxes are overwritten without a
// check, so typed text that Ler has not taken over yet is lost. The mode buttons are not set from
// the state here; after a change of mode in the editor, MostrarModo has to be called as well.
void TfmeParcelasPedido::Mostrar(bool visivel) {
    const TPainelParcelas& p = editor_.Parcelas().Painel();
    DefinirVisivel(this, visivel);
    // At least two digits: 5 shows as "05" and 120 as "120".
    edtQtdeDiasCheque_->setText(Q(rtl::Format("%.2d", p.qtdeDiasCheque)));
    edtDataCheque_->setText(p.dataCheque ? Q(rtl::FormatDateTime("dd/mm/yyyy", *p.dataCheque)) : QString());
    edtValorCheque_->setText(Valor(p.valorCheque));
    edtQtdeParcelas_->setText(QString::number(p.qtdeParcelas));
    edtDiasAuto_->setText(Q(rtl::Format("%.2d", p.diasAuto)));
    edtParcelado_->setText(Valor(editor_.Totais().Painel().parcelado));
    // The average term loses its decimals and is not rounded: 45.9 shows as 45.
    edtPrzMedio_->setText(QString::number(static_cast<int>(editor_.Totais().Painel().prazoMedio)));
    // A bank code missing from the list makes findData return -1, which leaves the box with no
    // bank selected.
    dlcbBanco_->setCurrentIndex(dlcbBanco_->findData(Q(editor_.Documento().Cabecalho().ACODBANCO)));
    const bool alterar = PodeAlterar();
    dlcbBanco_->setEnabled(alterar);
    for (QWidget* w :
         std::initializer_list<QWidget*>{radCalcular_, radLancar_, radAuto_, btnAdicionarChq_, btnLimparCheques_})
        w->setEnabled(alterar);
    btnGerarParcelas_->setEnabled(alterar && Modo() != 1);
    // Set at each refresh because the permission can change with the order. Without triggers
    // neither a click nor a key opens a cell, while the rows stay readable.
    dbgCheques_->setEditTriggers(alterar ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                               QAbstractItemView::AnyKeyPressed
                                         : QAbstractItemView::NoEditTriggers);
    modelo_->Recarregar();
}

// Gives the box that belongs to a field of the order, whether or not the current mode shows it.
// Fields without a box on this panel give nullptr, which the caller has to expect.
QWidget* TfmeParcelasPedido::Caixa(TCampoPedido campo) const {
    switch (campo) {
        case TCampoPedido::DataCheque:
            return edtDataCheque_;
        case TCampoPedido::ValorCheque:
            return edtValorCheque_;
        case TCampoPedido::QtdeDiasCheque:
            return edtQtdeDiasCheque_;
        case TCampoPedido::QtdeParcelas:
            return edtQtdeParcelas_;
        case TCampoPedido::Banco:
            return dlcbBanco_;
        default:
            return nullptr;
    }
}

QWidget* TfmeParcelasPedido::CaixaDias() const {
    // The mode shows one of these two boxes, so the first one visible and enabled is the one in
    // use. isVisible also takes the parents into account: the count box is hidden through
    // pnlQtdeParcelas_, and with the whole panel hidden the result is nullptr.
    for (QWidget* w : std::initializer_list<QWidget*>{edtQtdeDiasCheque_, edtQtdeParcelas_})
        if (w->isVisible() && w->isEnabled()) return w;
    return nullptr;
}

bool TfmeParcelasPedido::AdicionarPadrao() const {
    // A button can stay the default while it is disabled, so both are asked.
    return btnAdicionarChq_->isDefault() && btnAdicionarChq_->isEnabled();
}

bool TfmeParcelasPedido::BancoFocavel() const { return dlcbBanco_->isVisible() && dlcbBanco_->isEnabled(); }

void TfmeParcelasPedido::EscolherBanco(int indice) {
    // The index is -1 when no item is chosen. The permission is tested here too, so the header
    // stays untouched even if the box was still enabled from an earlier refresh.
    if (indice < 0 || !editor_.PodeAlterar() || editor_.Documento().SomenteLeitura()) return;
    auto& c = editor_.Documento().Cabecalho();
    const std::string banco = dlcbBanco_->itemData(indice).toString().toStdString();
    // Choosing the same bank again must not put the header into editing.
    if (banco == c.ACODBANCO) return;
    // The header goes into editing before the field is written. The reference c was taken earlier,
    // so this relies on EditarCabecalho keeping the same header object.
    editor_.Documento().EditarCabecalho();
    c.ACODBANCO = banco;
}

void TfmeParcelasPedido::PassoParcelas(int passo) {
    if (!edtQtdeParcelas_->isEnabled() || edtQtdeParcelas_->isReadOnly()) return;
    // A text the box would refuse is left for the clerk to correct instead of being replaced by a
    // stepped number.
    if (!ui::RecusaDoNumero(edtQtdeParcelas_).empty()) return;
    const int atual = static_cast<int>(ui::NumeroDaCaixa(edtQtdeParcelas_).value_or(0));
    // The count stays within 0 and kMaxParcelas: up from 999 remains 999 and down from 0 remains
    // 0. A box without a number counts as 0, so a step up gives 1. Only the box changes; the panel
    // state gets the count at the next Ler.
    edtQtdeParcelas_->setText(QString::number(std::clamp(atual + passo, 0, kMaxParcelas)));
}

bool TfmeParcelasPedido::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == edtQtdeParcelas_ && evento->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        // Only the plain keys step the count; with a modifier held they go on to the box as usual.
        // Returning true keeps a handled key from the box.
        if (tecla->modifiers() == Qt::NoModifier && (tecla->key() == Qt::Key_Up || tecla->key() == Qt::Key_Down)) {
            PassoParcelas(tecla->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QGroupBox::eventFilter(objeto, evento);
}

void TfmeParcelasPedido::Alterado() {
    if (OnAlterar) OnAlterar();
}

}  // namespace roderad
