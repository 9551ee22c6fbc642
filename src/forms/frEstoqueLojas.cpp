// TfmeEstoqueLojas and its dialog: one product's stock across the stores.
#include "frEstoqueLojas.h"
#include "db/DataSet.h"
#include "db/Field.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "brevanto/uConsultaEstoqueLojasIntf.h"
#include "qvButton.h"
#include "rtl/Format.h"
#include "ui/DBGridModel.h"
#include "ui/DialogService.h"

namespace forms {

namespace {

// Quantities as the program writes them: "," decimals, "." thousands.
constexpr const char* kFormatoQtde = ",0.####";

// Makes a label that looks like a read-only box.
QLabel* Caixa(QWidget* parent, const char* nome) {
    auto* l = new QLabel(parent);
    l->setObjectName(nome);
    l->setStyleSheet("QLabel { background-color: silver; border: 1px solid gray; padding: 1px; }");
    l->setMinimumWidth(80);
    // A box keeps a line's height when empty, and a long text never widens it.
    l->setMinimumHeight(l->fontMetrics().height() + 6);
    // The Ignored policy disregards the text's width, so the minimum width set above is what keeps
    // the box from shrinking to nothing.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return l;
}

// Colours the grid rows by asking the frame about each cell's row, so the colours follow the
// dataset and no copy of the state is kept here.
class TDelegateLojas : public QStyledItemDelegate {
public:
    TDelegateLojas(const TfmeEstoqueLojas& frame, QObject* parent) : QStyledItemDelegate(parent), frame_(frame) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // A selected row keeps the normal selection colours.
        if (option->state & QStyle::State_Selected) return;
        if (frame_.LinhaDestacada(index.row())) option->backgroundBrush = QBrush(QColor(192, 192, 192));
        // Tested after the silver case so that this store's look wins when both apply.
        if (frame_.LinhaEstaLoja(index.row())) {
            option->backgroundBrush = QApplication::palette().button();
            option->font.setBold(true);
        }
    }

private:
    // Not owned. The delegate is a child of the frame's grid and is deleted along with the frame.
    const TfmeEstoqueLojas& frame_;
};

}  // namespace

// Builds the widgets for one of two layouts, then connects them to the model. The callbacks come
// last because they use widgets created above. grid_ is declared after model_ and so is destroyed
// before it, which matters because it shows the model's dataset.
TfmeEstoqueLojas::TfmeEstoqueLojas(QWidget* parent, TDisposicao disposicao)
    : QWidget(parent), model_(brevanto::CriarConsultaEstoqueLojasModel()), grid_(std::make_unique<ui::TDBGridModel>()) {
    setObjectName("fmeEstoqueLojas");
    const bool lateral = disposicao == TDisposicao::Lateral;
    edtCodigo = Caixa(this, "edtCodigo");
    edtDescricao = Caixa(this, "edtDescricao");
    edtReferencia = Caixa(this, "edtReferencia");
    edtCodBarras = Caixa(this, "edtCodBarras");
    auto* caixas = new QGridLayout();
    const std::pair<const char*, QLabel*> pares[] = {{"Código", edtCodigo},
                                                     {"Descrição", edtDescricao},
                                                     {"Referência", edtReferencia},
                                                     {"Cód. Barras", edtCodBarras}};
    if (lateral) {
        // One caption and box per row.
        caixas->setContentsMargins(0, 0, 0, 0);
        caixas->setVerticalSpacing(2);
        int linha = 0;
        for (const auto& [rotulo, caixa] : pares) {
            caixas->addWidget(new QLabel(QString::fromUtf8(rotulo), this), linha, 0);
            caixas->addWidget(caixa, linha++, 1);
        }
        // After the loop linha is 4, an empty row that takes the spare height and keeps the four
        // boxes together at the top.
        caixas->setRowStretch(linha, 1);
    } else {
        // Two columns, each caption over its box.
        for (int i = 0; i < 4; ++i) {
            // Integer division pairs the boxes: i = 1 gives row 0, column 1, and i = 3 gives row
            // 2, column 1, with its box in row 3.
            const int linha = i / 2 * 2, coluna = i % 2;
            caixas->addWidget(new QLabel(QString::fromUtf8(pares[i].first), this), linha, coluna);
            caixas->addWidget(pares[i].second, linha + 1, coluna);
        }
    }
    caixas->setColumnStretch(1, 1);

    // COD_STATUS and ID are not shown as columns; LinhaDestacada and LinhaEstaLoja read them from
    // the dataset to colour the rows.
    grid_->SetColumns({{"NOME_EMPRESA", "Loja", 30, true, ui::TColumnAlignment::Default, ""},
                       {"DESC_STATUS", "Status", 16, true, ui::TColumnAlignment::Default, ""},
                       {"NESTOQATUAL", "Qtde", 10, true, ui::TColumnAlignment::Right, kFormatoQtde},
                       {"NPRECOVENDA", "Pr. Varejo AP", 12, true, ui::TColumnAlignment::Right, ",0.00"},
                       {"DULT_ATLZ_PRECO", "Ult. Atlz. Preço", 12, true, ui::TColumnAlignment::Default, "dd/mm/yyyy"},
                       {"DULTIMACOMPRA", "Últ. Compra", 12, true, ui::TColumnAlignment::Default, "dd/mm/yyyy"},
                       {"MOTIVO", "Motivo", 40, true, ui::TColumnAlignment::Default, ""}});
    dbgEstoque = new QTableView(this);
    dbgEstoque->setObjectName("dbgEstoque");
    dbgEstoque->setModel(grid_.get());
    dbgEstoque->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgEstoque->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgEstoque->setItemDelegate(new TDelegateLojas(*this, dbgEstoque));

    lblRodapeStatus = new QLabel("Total  ", this);
    lblRodapeStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblRodapeQtde = new QLabel("0", this);
    lblRodapeQtde->setObjectName("lblRodapeQtde");
    lblRodapeQtde->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblRodapeQtde->setMinimumWidth(80);
    gauProgress = new QProgressBar(this);
    gauProgress->setTextVisible(false);
    // A range of 0 to 0 would turn a QProgressBar into a moving busy indicator, so an idle gauge
    // has a maximum of 1.
    gauProgress->setRange(0, 1);
    gauProgress->setValue(0);
    auto* rodape = new QHBoxLayout();
    if (lateral) {
        gauProgress->setMaximumHeight(lblRodapeQtde->fontMetrics().height());
        rodape->addWidget(gauProgress, 1);
    } else {
        rodape->addStretch(1);
    }
    rodape->addWidget(lblRodapeStatus);
    rodape->addWidget(lblRodapeQtde);

    if (lateral) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->addLayout(caixas, 2);
        auto* direita = new QVBoxLayout();
        direita->setSpacing(2);
        direita->addWidget(dbgEstoque, 1);
        direita->addLayout(rodape);
        layout->addLayout(direita, 3);
        // Rows as low as the text, so every store shows on a low page.
        dbgEstoque->verticalHeader()->setDefaultSectionSize(dbgEstoque->fontMetrics().height() + 4);
        dbgEstoque->verticalHeader()->hide();
    } else {
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(caixas);
        layout->addWidget(dbgEstoque, 1);
        layout->addLayout(rodape);
        layout->addWidget(gauProgress);
    }

    model_->SetOnAlteracao([this](brevanto::IConsultaEstoqueLojasModel&) { Atualizar(); });
    model_->SetOnInicio([this](brevanto::IConsultaEstoqueLojasModel& m) {
        // One step for each row in the dataset when the query starts: five rows give 0 to 5, while
        // a closed or empty dataset gives 0 to 1, for the same reason as in the constructor.
        gauProgress->setRange(0, std::max(1, m.Dados().Active() ? m.Dados().RecordCount() : 0));
    });
    model_->SetOnFim([this](brevanto::IConsultaEstoqueLojasModel&) { gauProgress->setValue(0); });
    grid_->SetDataSet(&model_->Dados());
}

TfmeEstoqueLojas::~TfmeEstoqueLojas() {
    // A late answer must not reach a frame that is going away.
    model_->SetOnAlteracao(nullptr);
    model_->SetOnInicio(nullptr);
    model_->SetOnFim(nullptr);
    grid_->SetDataSet(nullptr);
    // The view is a child widget, deleted by the QWidget base after the members are gone, so it
    // lets go of the model before grid_ is destroyed.
    dbgEstoque->setModel(nullptr);
}

// The answers come back through the callbacks set in the constructor, which refresh the frame as
// stores reply.
void TfmeEstoqueLojas::ConsultarProduto(const std::string& codigo) { model_->Consultar(codigo); }

void TfmeEstoqueLojas::Limpar() {
    edtCodigo->clear();
    edtDescricao->clear();
    edtReferencia->clear();
    edtCodBarras->clear();
    model_->Limpar();
    dbgEstoque->unsetCursor();
    // The gauge and the total are reset after model_->Limpar(), so the zeros stand even if that
    // call reaches Atualizar.
    gauProgress->setValue(0);
    lblRodapeQtde->setText("0");
}

// Copies the model's present state to the boxes, cursor, gauge and footer. It can run many times
// in one query, so it sets each of them afresh and adds nothing up.
void TfmeEstoqueLojas::Atualizar() {
    edtCodigo->setText(QString::fromStdString(model_->CodigoProduto()));
    edtDescricao->setText(QString::fromStdString(model_->Descricao()));
    edtReferencia->setText(QString::fromStdString(model_->Referencia()));
    edtCodBarras->setText(QString::fromStdString(model_->CodigoBarras()));
    if (model_->Consultando())
        dbgEstoque->setCursor(Qt::WaitCursor);
    else
        dbgEstoque->unsetCursor();
    // QProgressBar ignores a value above its maximum, so progress is capped: 7 against a maximum
    // of 5 shows a full gauge.
    gauProgress->setValue(std::min(model_->Progresso(), gauProgress->maximum()));
    // The total uses the format of the "Qtde" column, so 1234.5 reads "1.234,5" in both places.
    lblRodapeQtde->setText(QString::fromStdString(rtl::FormatFloat(kFormatoQtde, model_->EstoqueTotal())));
    // Row colours come from the delegate at paint time, so a change of status shows only after a
    // repaint.
    dbgEstoque->viewport()->update();
}

bool TfmeEstoqueLojas::LinhaDestacada(int linha) const {
    db::TDataSet& d = model_->Dados();
    // Called while painting, so a closed dataset or a row outside it gives a plain row and not an
    // error.
    if (!d.Active() || linha < 0 || linha >= d.RecordCount()) return false;
    const rtl::Variant v = d.PeekValue(linha, d.FieldByName("COD_STATUS"));
    if (v.IsNull() || v.IsEmpty()) return false;
    const int s = v.AsInteger();
    return s == brevanto::ssrInacessivel || s == brevanto::ssrConsultando;
}

bool TfmeEstoqueLojas::LinhaEstaLoja(int linha) const {
    db::TDataSet& d = model_->Dados();
    if (!d.Active() || linha < 0 || linha >= d.RecordCount()) return false;
    const rtl::Variant v = d.PeekValue(linha, d.FieldByName("ID"));
    // Null and empty are ruled out before the comparison, so a row without an ID is not taken for
    // this store, whose ID is 0.
    return !v.IsNull() && !v.IsEmpty() && v.AsInteger() == 0;
}

TfrmDlgConEstoqueLojas::TfrmDlgConEstoqueLojas(QWidget* parent) : TfrmDlgOkCancelHelp(parent) {
    setObjectName("frmDlgConEstoqueLojas");
    setWindowTitle("Estoque das lojas");
    resize(720, 420);
    auto* layout = new QVBoxLayout(pnlConteudo);
    layout->setContentsMargins(0, 0, 0, 0);
    // Created without a layout argument, so the dialog gets the stacked form.
    fmeEstoqueLojas = new TfmeEstoqueLojas(pnlConteudo);
    layout->addWidget(fmeEstoqueLojas);
}

// Starts the query first, so the dialog opens with it under way. The dialog is a local object:
// when it closes, the frame's destructor removes the callbacks, and answers that arrive later find
// no frame to update.
void TfrmDlgConEstoqueLojas::Consultar(const std::string& codigo) {
    TfrmDlgConEstoqueLojas dlg;
    dlg.fmeEstoqueLojas->ConsultarProduto(codigo);
    ui::ExecDialog(dlg);
}

}  // namespace forms
