#include "frItensPedido.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QColor>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/Colunas.h"
#include "forms/qvDBGradeEditavel.h"
#include "roderad/pedido/uEditorPedido.h"
#include "rtl/CodePage.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "ui/DialogService.h"
#include "ui/FocusExit.h"
#include "ui/LimiteCaixa.h"
#include "ui/TextoInteiro.h"

namespace roderad {

namespace grade_itens {

namespace {

// How a column shows its field.
enum class TFormato { Texto, Numero, Data, Moeda, AcrescimoDesconto };
// Which documents show a column.
enum class TExibicao { Sempre, Nunca, IPI, Orcamento };
// What a cell takes as input.
enum class TEntrada { Nenhuma, Produto, PedidoCompra, ItemPedidoCompra, PrazoEntrega };
// What the footer shows under a column.
enum class TRodape { Nenhum, AtualizacaoPreco, Quantidade };

// One column of the grid. Colours are $BBGGRR; -1 leaves the grid's own.
struct TColuna {
    const char* campo;   // the field shown
    const char* titulo;  // the column title
    int largura;         // pixels
    TFormato formato = TFormato::Texto;
    const char* figura = "";  // picture of a number or a date ("": the general form)
    int alinhamento = 0;      // Qt::Alignment; 0: numbers to the right, the rest to the left
    int corFundo = -1;
    int corTexto = -1;
    TExibicao exibicao = TExibicao::Sempre;
    TEntrada entrada = TEntrada::Nenhuma;
    int tamanho = 0;                   // characters a typed cell takes
    const char* campoSeVazio = "";     // shown when the field is empty (rows stored without it)
    TRodape rodape = TRodape::Nenhum;  // the footer under the column
    bool pesquisa = false;             // the ellipsis and the double click open the product search
    int larguraPersonalizacao4 = 0;    // the width under personalization 4 (0: the same)
};

constexpr int kAlinhadoDireita = Qt::AlignRight | Qt::AlignVCenter;
constexpr int kCentralizado = Qt::AlignHCenter | Qt::AlignVCenter;
constexpr int kCinza = 0xE0E0E0;
constexpr int kVermelho = 0x0000FF;
constexpr int kPreto = 0x000000;
constexpr int kVerdeDinheiro = 0xC0DCC0;
constexpr int kAzulClaro = 0xFAE0B6;

// The grid's columns in their order.
const std::vector<TColuna>& Colunas() {
    static const std::vector<TColuna> colunas = {
        {"ITEM_ID", "Nº Item", 50, TFormato::Numero, "0000"},
        {"PRODUTO_ID", "Produto", 90, TFormato::Texto, "", 0, -1, -1, TExibicao::Sempre, TEntrada::Produto, 0, "",
         TRodape::Nenhum, true, 45},
        {"AREFERENCIA", "REF", 90, TFormato::Texto, "", kAlinhadoDireita},
        {"DESCR_SERVICO", "Descrição", 260, TFormato::Texto, "", 0, -1, -1, TExibicao::Sempre, TEntrada::Nenhuma, 0,
         "ADESCRICAO", TRodape::AtualizacaoPreco, false, 200},
        {"COD_SUBSTITUIDO", "Cód. Substituido", 110, TFormato::Texto, "", 0, -1, -1, TExibicao::Orcamento},
        {"DESC_PRAZO_ENTREGA", "Prazo Entrega", 90, TFormato::Texto, "", 0, -1, -1, TExibicao::Orcamento,
         TEntrada::PrazoEntrega, 3},
        {"QTDE", "Qtde", 70, TFormato::Numero, "", 0, -1, -1, TExibicao::Sempre, TEntrada::Nenhuma, 0, "",
         TRodape::Quantidade, false, 45},
        {"AUNIDADE", "Un", 32, TFormato::Texto, "", kCentralizado},
        {"VALORUNIT", "Valor Unit", 80, TFormato::Numero, "##,##0.00"},
        {"ACRESCIMO_DESCONTO", "Acr/Des", 50, TFormato::AcrescimoDesconto, "", 0, kCinza, -1, TExibicao::Nunca},
        {"DESCONTO", "(%) Desc", 60, TFormato::Numero, "##0.00#", 0, kCinza, kVermelho},
        {"VR_DESCONTO", "($) Desc", 70, TFormato::Numero, "##,##0.00", 0, kCinza},
        {"NPERCIPI", "%IPI", 45, TFormato::Numero, "", 0, -1, -1, TExibicao::IPI},
        {"VR_IPI", "Vr IPI", 70, TFormato::Numero, "##,##0.00", 0, -1, -1, TExibicao::IPI},
        {"TOTAL", "Total", 90, TFormato::Moeda, "", 0, kVerdeDinheiro, kPreto},
        {"DULTIMACOMPRA", "Ult. Compra", 70, TFormato::Data, "dd/mm/yy"},
        {"ORCAMENTO_MODELO_ITEM_ID", "Cod. OM ", 60, TFormato::Numero, "000000"},
        {"CLASS_FISCAL", "Classificação Fiscal", 115},
        {"ALOCALIZACAO", "Localização", 90},
        {"MARCA", "Marca", 90},
        {"NUM_PED_CPR", "Ped. Compra", 90, TFormato::Texto, "", 0, kAzulClaro, -1, TExibicao::Sempre,
         TEntrada::PedidoCompra, 15},
        {"NUM_IT_PED_CPR", "Item Ped. Compra", 105, TFormato::Numero, "", 0, kAzulClaro, -1, TExibicao::Sempre,
         TEntrada::ItemPedidoCompra, 9},
        {"DESC_STATUS", "Status", 160},
    };
    return colunas;
}

QColor Cor(int bbggrr) { return QColor(bbggrr & 0xFF, (bbggrr >> 8) & 0xFF, (bbggrr >> 16) & 0xFF); }

// Width of the ellipsis at the right of the current product cell.
constexpr int kLarguraBotao = 18;

}  // namespace

// The rows: the editor's items as the grid orders them, read when painted.
class TModeloGradeItens final : public QAbstractTableModel {
public:
    TModeloGradeItens(TfmeItensPedido& grade, TEditorPedido& editor)
        : QAbstractTableModel(&grade), grade_(grade), editor_(editor) {}

    void Recarregar() {
        beginResetModel();
        linhas_.clear();
        for (const TItemPedidoLinha* i : editor_.Itens().ItensOrdenados()) linhas_.push_back(i->ITEM_ID);
        endResetModel();
    }
    std::int32_t ItemDaLinha(int linha) const {
        return linha >= 0 && linha < static_cast<int>(linhas_.size()) ? linhas_[static_cast<std::size_t>(linha)] : 0;
    }
    int rowCount(const QModelIndex& pai = {}) const override {
        return pai.isValid() ? 0 : static_cast<int>(linhas_.size());
    }
    int columnCount(const QModelIndex& pai = {}) const override {
        return pai.isValid() ? 0 : static_cast<int>(Colunas().size());
    }
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override {
        if (o != Qt::Horizontal || secao < 0 || secao >= columnCount()) return {};
        if (papel == Qt::DisplayRole) return QString::fromUtf8(Colunas()[static_cast<std::size_t>(secao)].titulo);
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& indice) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(indice);
        if (indice.isValid() && Coluna(indice).entrada != TEntrada::Nenhuma && grade_.PodeAlterar())
            f |= Qt::ItemIsEditable;
        return f;
    }
    QVariant data(const QModelIndex& indice, int papel) const override {
        const TItemPedidoLinha* item = Item(indice);
        if (!item) return {};
        const TColuna& c = Coluna(indice);
        switch (papel) {
            case Qt::DisplayRole:
                return Texto(c, *item);
            case Qt::EditRole:
                return TextoEdicao(c, *item);
            case Qt::TextAlignmentRole:
                if (c.alinhamento) return c.alinhamento;
                return c.formato == TFormato::Numero || c.formato == TFormato::Moeda
                           ? kAlinhadoDireita
                           : int(Qt::AlignLeft | Qt::AlignVCenter);
            case Qt::BackgroundRole: {
                // The row's state wins over the column's colour.
                const int linha = TEditorItens::CorDaLinha(*item);
                if (linha >= 0) return Cor(linha);
                return c.corFundo >= 0 ? QVariant(Cor(c.corFundo)) : QVariant();
            }
            case Qt::ForegroundRole:
                return c.corTexto >= 0 ? QVariant(Cor(c.corTexto)) : QVariant();
            default:
                return {};
        }
    }
    bool setData(const QModelIndex& indice, const QVariant& valor, int papel) override {
        if (papel != Qt::EditRole || !Item(indice)) return false;
        return grade_.Editar(indice.row(), indice.column(), valor.toString());
    }

    static const TColuna& Coluna(const QModelIndex& indice) {
        return Colunas()[static_cast<std::size_t>(indice.column())];
    }
    const TItemPedidoLinha* Item(const QModelIndex& indice) const {
        if (!indice.isValid() || indice.row() >= static_cast<int>(linhas_.size())) return nullptr;
        // Rows are found by item number, so a change not yet shown never reads a stale row.
        const auto* linha = editor_.Documento().LocalizarItem(linhas_[static_cast<std::size_t>(indice.row())]);
        return linha ? &linha->atual : nullptr;
    }

private:
    QString Texto(const TColuna& c, const TItemPedidoLinha& item) const {
        TValorCampoItem v;
        if (!editor_.Itens().ValorCampo(c.campo, item, v)) return {};
        if (*c.campoSeVazio && !v.nulo && v.ehTexto && rtl::Trim(v.texto).empty())
            editor_.Itens().ValorCampo(c.campoSeVazio, item, v);
        if (v.nulo) return {};
        switch (c.formato) {
            case TFormato::Texto:
                return QString::fromStdString(v.ehTexto ? v.texto : rtl::FloatToStr(v.numero));
            case TFormato::Numero:
                // A unit price shows every decimal its row keeps (a DAT's four).
                if (std::string_view(c.campo) == "VALORUNIT" && item.QTDE_DECIMAIS_VALORUNIT > 2)
                    return QString::fromStdString(rtl::FormatFloat(
                        "##,##0." +
                            std::string(static_cast<std::size_t>(std::min(item.QTDE_DECIMAIS_VALORUNIT, 6)), '0'),
                        v.numero));
                return QString::fromStdString(rtl::FormatFloat(c.figura, v.numero));
            case TFormato::Data:
                return QString::fromStdString(rtl::FormatDateTime(c.figura, rtl::TDateTime(v.numero)));
            case TFormato::Moeda:
                return QString::fromStdString(rtl::FloatToStrF(v.numero, rtl::FloatFormat::Currency, 15, 2));
            case TFormato::AcrescimoDesconto:
                return v.texto == "A" ? QStringLiteral("Acres.") : QStringLiteral("Desc.");
        }
        return {};
    }
    // What a typed cell starts with: the stored value, not its description.
    static QString TextoEdicao(const TColuna& c, const TItemPedidoLinha& item) {
        switch (c.entrada) {
            case TEntrada::Produto:
                return QString::fromStdString(item.PRODUTO_ID);
            case TEntrada::PedidoCompra:
                return QString::fromStdString(item.NUM_PED_CPR);
            case TEntrada::ItemPedidoCompra:
                return item.NUM_IT_PED_CPR ? QString::number(*item.NUM_IT_PED_CPR) : QString();
            case TEntrada::PrazoEntrega:
                return QString::number(item.PRAZO_ENTREGA);
            case TEntrada::Nenhuma:
                break;
        }
        return {};
    }

    TfmeItensPedido& grade_;
    TEditorPedido& editor_;
    std::vector<std::int32_t> linhas_;
};

namespace {

// The ellipsis of the current product cell, and the boxes of the typed cells.
class TDelegadoItens final : public QStyledItemDelegate {
public:
    TDelegadoItens(QTableView& grade, std::function<bool()> podeAlterar)
        : QStyledItemDelegate(&grade), grade_(grade), podeAlterar_(std::move(podeAlterar)) {}

    static QRect RetanguloBotao(const QRect& celula) {
        return QRect(celula.right() - kLarguraBotao + 1, celula.top(), kLarguraBotao, celula.height());
    }
    static bool TemBotao(const QModelIndex& indice) {
        return indice.isValid() && TModeloGradeItens::Coluna(indice).pesquisa;
    }

    void paint(QPainter* pintor, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override {
        QStyledItemDelegate::paint(pintor, OpcaoComValorInteiro(opcao, indice, grade_), indice);
        if (!TemBotao(indice) || indice != grade_.currentIndex() || !podeAlterar_()) return;
        QStyleOptionButton botao;
        botao.rect = RetanguloBotao(opcao.rect);
        botao.text = QStringLiteral("...");
        botao.state = QStyle::State_Enabled | QStyle::State_Raised;
        grade_.style()->drawControl(QStyle::CE_PushButton, &botao, pintor, &grade_);
    }
    QWidget* createEditor(QWidget* pai, const QStyleOptionViewItem&, const QModelIndex& indice) const override {
        const TColuna& c = TModeloGradeItens::Coluna(indice);
        auto* caixa = new QLineEdit(pai);
        caixa->setObjectName(QStringLiteral("edt") + QString::fromUtf8(c.campo));
        if (CelulaNumero(c)) {
            // The purchase order's item and the term are whole numbers of
            // the program's number rule: what is typed or pasted stays
            // ("2,5", "-1", "1a2", a digit past the column) and leaving the
            // cell refuses it in words (eventFilter), never read as another number.
            ui::SomenteNumeros(caixa, 0);
            db::TTamanhoColuna coluna;
            coluna.tipo = db::ftInteger;
            coluna.digitos = c.tamanho;
            ui::LimitarCaixa(caixa, coluna);
            // The cell checks what it holds as it is written (setModelData).
            ui::SetExitCheck(caixa, [] {});
            return caixa;
        }
        if (c.tamanho > 0) caixa->setMaxLength(c.tamanho);
        // The purchase order takes "-", ".", "/", digits and letters; a product code digits and
        // letters (the whole code, as the entry bar's box takes it).
        const QString padrao =
            c.entrada == TEntrada::PedidoCompra ? QStringLiteral("[-./0-9A-Za-z]*") : QStringLiteral("[0-9A-Za-z]*");
        caixa->setValidator(new QRegularExpressionValidator(QRegularExpression(padrao), caixa));
        return caixa;
    }
    void setModelData(QWidget* editor, QAbstractItemModel* modelo, const QModelIndex& indice) const override {
        auto* caixa = qobject_cast<QLineEdit*>(editor);
        if (caixa && indice.isValid() && CelulaNumero(TModeloGradeItens::Coluna(indice))) {
            // What the cell cannot take is refused before it is written
            // (eventFilter); written by another way, the row keeps what it held.
            const std::string recusa = Recusa(*caixa);
            if (!recusa.empty()) {
                ui::CallHandler([&] { throw rtl::EConvertError(recusa); });
                return;
            }
            const std::optional<double> n = ui::NumeroDaCaixa(caixa);
            modelo->setData(indice, n ? QString::number(static_cast<qlonglong>(*n)) : QString(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, modelo, indice);
    }

    // A number or an amount wider than its column is drawn in a smaller type
    // instead of losing digits behind an ellipsis; one that not even the
    // smallest type fits (a value stored beyond what an entry takes) widens
    // its column, once this drawing is done, and is drawn again whole. A text
    // cell (the description) keeps its type and its ellipsis.
    static QStyleOptionViewItem OpcaoComValorInteiro(const QStyleOptionViewItem& opcao, const QModelIndex& indice,
                                                     QTableView& grade) {
        if (!indice.isValid()) return opcao;
        const TFormato formato = TModeloGradeItens::Coluna(indice).formato;
        if (formato != TFormato::Numero && formato != TFormato::Moeda) return opcao;
        return ui::OpcaoComTextoInteiro(opcao, indice, grade);
    }

protected:
    // Leaving a number cell (Enter, Tab, the focus going elsewhere) with a
    // text it cannot take is refused in words, naming its column: the cell
    // stays open on the text, the focus in it.
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        auto* caixa = qobject_cast<QLineEdit*>(objeto);
        if (caixa && forms::RecusarCelula(caixa, evento, [caixa] {
                const QModelIndex celula = forms::CelulaDoEditor(caixa);
                if (!celula.isValid() || !CelulaNumero(TModeloGradeItens::Coluna(celula))) return std::string();
                return Recusa(*caixa);
            }))
            return true;
        return QStyledItemDelegate::eventFilter(objeto, evento);
    }

private:
    // The words refusing the cell's text, naming its column as every number
    // input is named ("'2,5' não é um número inteiro para o campo 'Item Ped.
    // Compra'."); empty when it takes it.
    static std::string Recusa(const QLineEdit& caixa) { return ui::RecusaDoNumero(&caixa); }
    static bool CelulaNumero(const TColuna& c) {
        return c.entrada == TEntrada::ItemPedidoCompra || c.entrada == TEntrada::PrazoEntrega;
    }
    QTableView& grade_;
    std::function<bool()> podeAlterar_;
};

}  // namespace

// The grid: Ctrl+Delete, the double click and the ellipsis on the product, the focus leaving.
// Its first column ("Nº Item") stays in place while the others scroll
// sideways: a second view over the same rows and the same selection shows that
// column alone on top of the grid's own, following the grid's rows, its
// scrolling and the column's width.
class TGradeItens final : public QTableView {
public:
    explicit TGradeItens(QWidget* pai) : QTableView(pai) {}

    std::function<void()> aoExcluir;
    std::function<void(int linha)> aoPesquisar;
    std::function<void()> aoSair;

    // Puts the fixed column on top; the model, the widths and the row height are set.
    void FixarPrimeiraColuna() {
        fixa_ = new QTableView(this);
        fixa_->setObjectName("dbgItemsColunaFixa");
        fixa_->setModel(model());
        fixa_->setSelectionModel(selectionModel());
        fixa_->setFocusPolicy(Qt::NoFocus);
        fixa_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        fixa_->setSelectionBehavior(selectionBehavior());
        fixa_->setSelectionMode(selectionMode());
        fixa_->setFrameShape(QFrame::NoFrame);
        fixa_->setToolTip(toolTip());
        fixa_->verticalHeader()->hide();
        fixa_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        fixa_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        fixa_->horizontalHeader()->setHighlightSections(false);
        fixa_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        fixa_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        for (int c = 1; c < model()->columnCount(); ++c) fixa_->setColumnHidden(c, true);
        fixa_->setColumnWidth(0, columnWidth(0));
        viewport()->stackUnder(fixa_);
        // The grid scrolls sideways by pixels, so a column reached by the
        // keyboard can be put just right of the fixed one.
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        connect(horizontalHeader(), &QHeaderView::sectionResized, fixa_, [this](int coluna, int, int largura) {
            if (coluna != 0) return;
            fixa_->setColumnWidth(0, largura);
            PosicionarFixa();
        });
        connect(verticalHeader(), &QHeaderView::sectionResized, fixa_,
                [this](int linha, int, int altura) { fixa_->setRowHeight(linha, altura); });
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, fixa_->verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(fixa_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
                &QAbstractSlider::setValue);
        // A click on the fixed column works the grid: the focus, the title
        // (the sort), the pop-up menu.
        connect(fixa_, &QAbstractItemView::pressed, this, [this] { setFocus(Qt::MouseFocusReason); });
        connect(fixa_->horizontalHeader(), &QHeaderView::sectionClicked, horizontalHeader(),
                &QHeaderView::sectionClicked);
        fixa_->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(fixa_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
            Q_EMIT customContextMenuRequested(viewport()->mapFromGlobal(fixa_->viewport()->mapToGlobal(p)));
        });
        fixa_->show();
        PosicionarFixa();
    }
    // The view of the fixed column (none before FixarPrimeiraColuna).
    QTableView* Fixa() const { return fixa_; }

    void scrollTo(const QModelIndex& indice, ScrollHint dica = EnsureVisible) override {
        if (!fixa_ || !indice.isValid()) {
            QTableView::scrollTo(indice, dica);
            return;
        }
        // The fixed column is always in sight: only the rows scroll for it.
        const int lado = horizontalScrollBar()->value();
        QTableView::scrollTo(indice, dica);
        if (indice.column() == 0) {
            horizontalScrollBar()->setValue(lado);
            return;
        }
        // A cell is never left under the fixed column.
        const int encoberto = fixa_->columnWidth(0) - visualRect(indice).left();
        if (encoberto > 0) horizontalScrollBar()->setValue(horizontalScrollBar()->value() - encoberto);
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QTableView::resizeEvent(e);
        PosicionarFixa();
    }
    void updateGeometries() override {
        QTableView::updateGeometries();
        PosicionarFixa();
    }
    void keyPressEvent(QKeyEvent* e) override {
        const auto mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (e->key() == Qt::Key_Delete && mods == Qt::ControlModifier) {
            e->accept();
            if (aoExcluir) aoExcluir();
            return;
        }
        QTableView::keyPressEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        // The ellipsis shows on the current product cell only.
        const QModelIndex atual = currentIndex();
        if (e->button() == Qt::LeftButton && TDelegadoItens::TemBotao(atual) && indexAt(e->pos()) == atual &&
            TDelegadoItens::RetanguloBotao(visualRect(atual)).contains(e->pos())) {
            const int linha = atual.row();
            e->accept();
            if (aoPesquisar) aoPesquisar(linha);
            return;
        }
        QTableView::mousePressEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        const QModelIndex indice = indexAt(e->pos());
        if (e->button() == Qt::LeftButton && TDelegadoItens::TemBotao(indice)) {
            e->accept();
            if (aoPesquisar) aoPesquisar(indice.row());
            return;
        }
        QTableView::mouseDoubleClickEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QTableView::focusOutEvent(e);
        // An editor of a cell is still the grid.
        if (aoSair && !isAncestorOf(QApplication::focusWidget())) aoSair();
    }
    void currentChanged(const QModelIndex& atual, const QModelIndex& anterior) override {
        QTableView::currentChanged(atual, anterior);
        // The ellipsis moves with the current cell.
        viewport()->update();
    }

private:
    void PosicionarFixa() {
        if (!fixa_) return;
        fixa_->setGeometry(frameWidth(), frameWidth(), columnWidth(0),
                           viewport()->height() + horizontalHeader()->height());
    }

    QTableView* fixa_ = nullptr;
};

// The footer row: a text under some columns, kept under them when columns
// are resized or the grid scrolls.
class TRodapeGradeItens final : public QWidget {
public:
    TRodapeGradeItens(QTableView& grade, QWidget* pai) : QWidget(pai), grade_(grade) {
        setFixedHeight(19);
        for (std::size_t k = 0; k < Colunas().size(); ++k) {
            const TColuna& c = Colunas()[k];
            if (c.rodape == TRodape::Nenhum) continue;
            auto* l = new QLabel(this);
            l->setObjectName(c.rodape == TRodape::Quantidade ? "lblRodapeQtde" : "lblRodapeDescrServ");
            l->setAlignment(Qt::Alignment(kAlinhadoDireita));
            l->setFrameShape(QFrame::Panel);
            l->setFrameShadow(QFrame::Sunken);
            // The sum of the quantities is shown whole, in a smaller type when it must.
            if (c.rodape == TRodape::Quantidade) ui::MostrarTextoInteiro(l);
            rotulos_.push_back({static_cast<int>(k), c.rodape, l});
        }
        auto posicionar = [this] { Posicionar(); };
        connect(grade_.horizontalHeader(), &QHeaderView::sectionResized, this, posicionar);
        connect(grade_.horizontalHeader(), &QHeaderView::sectionMoved, this, posicionar);
        connect(grade_.horizontalHeader(), &QHeaderView::geometriesChanged, this, posicionar);
        connect(grade_.horizontalScrollBar(), &QScrollBar::valueChanged, this, posicionar);
    }
    void Mostrar(const std::string& atualizacaoPreco, const std::string& quantidade) {
        for (const TRotulo& r : rotulos_)
            r.rotulo->setText(QString::fromStdString(r.rodape == TRodape::Quantidade ? quantidade : atualizacaoPreco));
        Posicionar();
    }
    void Posicionar() {
        // The grid's cells start after its frame.
        const int origem = grade_.geometry().left() - geometry().left() + grade_.viewport()->geometry().left();
        for (const TRotulo& r : rotulos_) {
            const int x = grade_.horizontalHeader()->sectionViewportPosition(r.coluna);
            const int w = grade_.horizontalHeader()->sectionSize(r.coluna);
            // What scrolls under the fixed first column is not shown.
            int inicio = std::max(x, grade_.columnWidth(0));
            const int fim = x + w;
            r.rotulo->setVisible(!grade_.isColumnHidden(r.coluna) && fim > inicio);
            // A sum of quantities wider than its column takes the room it needs
            // to its left, over the footer beside it, rather than lose digits.
            if (r.rodape == TRodape::Quantidade && fim > inicio) {
                // Measured in the footer's own type, the one the label shows while it fits.
                const int precisa = fontMetrics().horizontalAdvance(r.rotulo->text()) +
                                    fontMetrics().horizontalAdvance(QChar('x')) + 2 * r.rotulo->frameWidth() + 2;
                inicio = std::max(std::min(inicio, fim - precisa), grade_.columnWidth(0));
                r.rotulo->raise();
            }
            r.rotulo->setGeometry(origem + inicio, 0, std::max(0, fim - inicio), height());
        }
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        Posicionar();
    }

private:
    struct TRotulo {
        int coluna;
        TRodape rodape;
        QLabel* rotulo;
    };
    QTableView& grade_;
    std::vector<TRotulo> rotulos_;
};

}  // namespace grade_itens

using namespace grade_itens;

TfmeItensPedido::TfmeItensPedido(TEditorPedido& editor, const TConfigGradeItens& config, QWidget* parent)
    : QWidget(parent), editor_(editor) {
    setObjectName("fmeItensPedido");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* grade = new TGradeItens(this);
    dbgItems_ = grade;
    dbgItems_->setObjectName("dbgItems");
    dbgItems_->setToolTip(QString::fromUtf8("Exibe os itens lançados"));
    modelo_ = new TModeloGradeItens(*this, editor_);
    dbgItems_->setModel(modelo_);
    dbgItems_->setItemDelegate(new TDelegadoItens(*dbgItems_, [this] { return PodeAlterar(); }));
    dbgItems_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    dbgItems_->setSelectionBehavior(QAbstractItemView::SelectItems);
    dbgItems_->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgItems_->verticalHeader()->hide();
    dbgItems_->verticalHeader()->setDefaultSectionSize(std::max(17, dbgItems_->fontMetrics().height() + 4));
    dbgItems_->horizontalHeader()->setSectionsClickable(true);
    dbgItems_->horizontalHeader()->setHighlightSections(false);
    const bool orcamento = config.tipoDocumento == "O";
    for (std::size_t k = 0; k < Colunas().size(); ++k) {
        const TColuna& c = Colunas()[k];
        const int coluna = static_cast<int>(k);
        // Personalization 4's widths are exact; otherwise the title always shows whole.
        const int titulo =
            dbgItems_->horizontalHeader()->fontMetrics().horizontalAdvance(QString::fromUtf8(c.titulo)) + 12;
        const int largura = config.personalizacao == 4 && c.larguraPersonalizacao4 > 0 ? c.larguraPersonalizacao4
                                                                                       : std::max(c.largura, titulo);
        dbgItems_->setColumnWidth(coluna, largura);
        const bool visivel = c.exibicao == TExibicao::Sempre || (c.exibicao == TExibicao::IPI && config.ipiVisivel) ||
                             (c.exibicao == TExibicao::Orcamento && orcamento);
        dbgItems_->setColumnHidden(coluna, !visivel);
    }
    layout->addWidget(dbgItems_, 1);
    rodape_ = new TRodapeGradeItens(*dbgItems_, this);
    layout->addWidget(rodape_);

    grade->FixarPrimeiraColuna();
    grade->aoExcluir = [this] { ExcluirLinha(); };
    grade->aoPesquisar = [this](int linha) { PesquisarProduto(linha); };
    grade->aoSair = [this] { Q_EMIT saiu(); };
    connect(dbgItems_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { CliqueTitulo(c); });
    dbgItems_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbgItems_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { Q_EMIT menuSolicitado(dbgItems_->viewport()->mapToGlobal(p)); });
    setFocusProxy(dbgItems_);
}

TfmeItensPedido::~TfmeItensPedido() = default;

void TfmeItensPedido::Mostrar() {
    // The current cell stays on its item and column.
    const std::int32_t item = ItemAtual();
    const int coluna = dbgItems_->currentIndex().isValid() ? dbgItems_->currentIndex().column() : 0;
    modelo_->Recarregar();
    for (int r = 0; item && r < modelo_->rowCount(); ++r)
        if (modelo_->ItemDaLinha(r) == item) {
            dbgItems_->setCurrentIndex(modelo_->index(r, coluna));
            break;
        }
    MostrarRodape();
}

void TfmeItensPedido::MostrarRodape() {
    rodape_->Mostrar(editor_.Entrada().Campos().rodapeDescrServ, editor_.Totais().Painel().rodapeQtde);
}

int TfmeItensPedido::QtdeLinhas() const { return modelo_->rowCount(); }

std::int32_t TfmeItensPedido::ItemAtual() const {
    const QModelIndex i = dbgItems_->currentIndex();
    return modelo_->ItemDaLinha(i.isValid() ? i.row() : (modelo_->rowCount() > 0 ? 0 : -1));
}

std::string TfmeItensPedido::CampoAtual() const {
    const QModelIndex i = dbgItems_->currentIndex();
    return i.isValid() ? std::string(TModeloGradeItens::Coluna(i).campo) : std::string();
}

bool TfmeItensPedido::TemFoco() const {
    const QWidget* foco = QApplication::focusWidget();
    return foco && (foco == dbgItems_ || dbgItems_->isAncestorOf(foco));
}

TfmeItensPedido::TConteudo TfmeItensPedido::Conteudo() const {
    TConteudo c;
    std::vector<int> colunas;
    const QHeaderView* h = dbgItems_->horizontalHeader();
    for (int v = 0; v < h->count(); ++v)
        if (const int k = h->logicalIndex(v); !h->isSectionHidden(k)) {
            colunas.push_back(k);
            c.titulos.push_back(modelo_->headerData(k, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
        }
    for (int l = 0; l < modelo_->rowCount(); ++l) {
        std::vector<std::string>& linha = c.linhas.emplace_back();
        for (const int k : colunas) linha.push_back(modelo_->index(l, k).data().toString().toStdString());
    }
    return c;
}

namespace {

// Eats the keys and clicks of the widgets it watches.
class TFiltroEntrada final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
                return true;
            default:
                return false;
        }
    }
};

}  // namespace

std::shared_ptr<void> TfmeItensPedido::Congelar() {
    struct TCongelamento {
        QPointer<QTableView> grade;
        std::vector<QPointer<QWidget>> vigiados;
        TFiltroEntrada filtro;
        ~TCongelamento() {
            for (const QPointer<QWidget>& w : vigiados)
                if (w) w->removeEventFilter(&filtro);
            if (grade) grade->setUpdatesEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    };
    auto c = std::make_shared<TCongelamento>();
    c->grade = dbgItems_;
    std::vector<QWidget*> vigiados = {dbgItems_, dbgItems_->viewport()};
    if (QTableView* fixa = static_cast<TGradeItens*>(dbgItems_)->Fixa())
        vigiados.insert(vigiados.end(), {fixa, fixa->viewport()});
    for (QWidget* w : vigiados) {
        w->installEventFilter(&c->filtro);
        c->vigiados.emplace_back(w);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    dbgItems_->setUpdatesEnabled(false);
    return c;
}

bool TfmeItensPedido::PodeAlterar() const { return editor_.PodeAlterar() && !editor_.Documento().SomenteLeitura(); }

void TfmeItensPedido::Executar(const std::function<void()>& acao) {
    ui::CallHandler([&] {
        try {
            if (antesDeAlterar) antesDeAlterar();
            acao();
        } catch (...) {
            Q_EMIT alterado();
            throw;
        }
        Q_EMIT alterado();
    });
}

void TfmeItensPedido::CliqueTitulo(int coluna) {
    if (coluna < 0 || coluna >= modelo_->columnCount()) return;
    ui::CallHandler([&] { editor_.Itens().OrdenarItens(Colunas()[static_cast<std::size_t>(coluna)].campo); });
    Mostrar();
}

void TfmeItensPedido::PesquisarProduto(int linha) {
    const std::int32_t item = modelo_->ItemDaLinha(linha);
    if (!item || !PodeAlterar()) return;
    Executar([&] { editor_.Itens().PesquisarProdutoNaGrade(item); });
}

void TfmeItensPedido::ExcluirLinha() {
    const std::int32_t item = ItemAtual();
    if (!item || !PodeAlterar()) return;
    Executar([&] { editor_.Itens().ExcluirItemDaGrade(item); });
}

bool TfmeItensPedido::Editar(int linha, int coluna, const QString& texto) {
    const std::int32_t item = modelo_->ItemDaLinha(linha);
    const auto* l = editor_.Documento().LocalizarItem(item);
    if (!l || !PodeAlterar() || coluna < 0 || coluna >= modelo_->columnCount()) return false;
    const TItemPedidoLinha& i = l->atual;
    const std::string valor = texto.trimmed().toStdString();
    const std::string numeroAtual = i.NUM_PED_CPR;
    const std::string itemAtual = i.NUM_IT_PED_CPR ? std::to_string(*i.NUM_IT_PED_CPR) : std::string();
    // The grid is shown again once the cell's box has closed.
    auto aoFim = qScopeGuard([this] { QTimer::singleShot(0, this, [this] { Q_EMIT alterado(); }); });
    // The edit of the cell's field; none when the value did not change.
    std::function<void()> alterar;
    switch (Colunas()[static_cast<std::size_t>(coluna)].entrada) {
        case TEntrada::Produto: {
            // Another product typed into the row: the same change as one picked in the search.
            const std::string codigo = rtl::AnsiUpperCase(valor);
            if (!codigo.empty() && codigo != i.PRODUTO_ID)
                alterar = [this, item, codigo] { editor_.Itens().AlterarProdutoDaLinha(item, codigo); };
            break;
        }
        case TEntrada::PedidoCompra:
            if (valor != numeroAtual)
                alterar = [&] { editor_.Itens().DefinirPedidoCompraCliente(item, valor, itemAtual); };
            break;
        case TEntrada::ItemPedidoCompra:
            if (valor != itemAtual)
                alterar = [&] { editor_.Itens().DefinirPedidoCompraCliente(item, numeroAtual, valor); };
            break;
        case TEntrada::PrazoEntrega: {
            const std::int32_t dias = valor.empty() ? 0 : rtl::StrToIntDef(valor, -1);
            if (dias != i.PRAZO_ENTREGA)
                alterar = [this, item, dias] { editor_.Itens().DefinirPrazoEntrega(item, dias); };
            break;
        }
        case TEntrada::Nenhuma:
            return false;
    }
    if (!alterar) return true;
    return ui::CallHandler([&] {
        if (antesDeAlterar) antesDeAlterar();
        alterar();
    });
}

}  // namespace roderad
