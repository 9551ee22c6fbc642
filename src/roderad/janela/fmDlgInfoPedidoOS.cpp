// The read-only summary window of one order or service order.
#include "db/ClientDataSet.h"
#include "db/Field.h"
#include "db/Firebird.h"

#include "fmDlgInfoPedidoOS.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "forms/qvButton.h"
#include "roderad/pedido/uInfoPedidoOS.h"
#include "rtl/StrUtils.h"
#include "rtl/Variant.h"
#include "ui/DBGridModel.h"
#include "ui/DialogService.h"

namespace roderad {
namespace {

// Paints the cells of a cancelled row (status "C") light red, others white;
// selected or focused cells keep the grid's own colours.
class TDelegadoCancelados : public QStyledItemDelegate {
public:
    // The dataset is held by reference and read again at each paint, so it has to stay alive for
    // as long as the grid can paint; the parent passed in is the grid, which deletes this
    // delegate.
    TDelegadoCancelados(db::TDataSet& ds, QObject* parent) : QStyledItemDelegate(parent), ds_(ds) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // The option's state comes from the view, so this test can leave early and keep the
        // highlight: a cancelled row that is selected looks like any other selected row.
        if (option->state & (QStyle::State_Selected | QStyle::State_HasFocus)) return;
        bool cancelado = false;
        // The status is read by the row being painted, not from the dataset's current record. A
        // dataset without a "status" field, or one that is closed, leaves the flag false and the
        // cell white.
        if (db::TField* f = ds_.FindField("status"); f && ds_.Active())
            cancelado = rtl::VarToStr(ds_.PeekValue(index.row(), *f)) == "C";
        option->backgroundBrush = cancelado ? QColor(255, 174, 174) : QColor(Qt::white);
        option->palette.setColor(QPalette::Text, option->palette.color(QPalette::WindowText));
    }

private:
    db::TDataSet& ds_;
};

// The dataset and name strings are taken as UTF-8, which is what fromStdString decodes.
QString QDlgInfoPedidoOS(const std::string& s) { return QString::fromStdString(s); }

// A grid title of two rows: a group's title across its columns above, each
// column's own title below; a column outside any group has its title across
// both rows.
class TCabecalhoAgrupado : public QHeaderView {
public:
    // A QHeaderView built by hand is not clickable by default, and without this sectionClicked
    // would not fire and the sorting connected in NovaGrade would not run.
    explicit TCabecalhoAgrupado(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
        setSectionsClickable(true);
        setHighlightSections(false);
    }
    // Takes one group title per column, in logical order, with an empty string for a column
    // outside any group. The geometry is worked out again because the titles may arrive after the
    // header is already placed in its grid.
    void SetGrupos(std::vector<QString> grupos) {
        grupos_ = std::move(grupos);
        updateGeometries();
    }
    // An index outside the list gives an empty title, so before SetGrupos has run every column is
    // painted as ungrouped instead of reading past the vector.
    QString Grupo(int coluna) const {
        return coluna >= 0 && coluna < static_cast<int>(grupos_.size()) ? grupos_[static_cast<std::size_t>(coluna)]
                                                                        : QString();
    }

protected:
    QSize sizeHint() const override {
        QSize s = QHeaderView::sizeHint();
        // Twice the normal height leaves one full row for the group and one for the column's own
        // title. The constructor of the window also relies on this hint when it reserves room for
        // the history grid.
        s.setHeight(s.height() * 2);
        return s;
    }
    // Called by Qt once per visible section with its logical index. An ungrouped column uses the
    // normal painting over the full height; a grouped one is painted in two halves, the lower by
    // the base class and the upper by the code below.
    void paintSection(QPainter* p, const QRect& rect, int coluna) const override {
        const QString grupo = Grupo(coluna);
        if (grupo.isEmpty()) {
            QHeaderView::paintSection(p, rect, coluna);
            return;
        }
        // QRect's bottom is inclusive, hence the minus one: with top 0 and height 40, meio is 20,
        // the upper half covers 0 to 19 and the lower 20 to 39, with no overlap and no gap.
        const int meio = rect.top() + rect.height() / 2;
        QRect cima = rect, baixo = rect;
        cima.setBottom(meio - 1);
        baixo.setTop(meio);
        p->save();
        QHeaderView::paintSection(p, baixo, coluna);
        p->restore();
        // The group's title is drawn over all its columns and clipped to this
        // one, so the columns together show it once, centred.
        int primeira = visualIndex(coluna), ultima = primeira;
        while (primeira > 0 && Grupo(logicalIndex(primeira - 1)) == grupo) --primeira;
        while (ultima + 1 < count() && Grupo(logicalIndex(ultima + 1)) == grupo) ++ultima;
        // The run of neighbours was found in visual order, while positions and sizes are asked by
        // logical index, hence the conversions. Columns of widths 60, 40 and 50 starting at x =
        // 100 give x0 = 100 and x1 = 250, so each of the three paints the same 150-pixel title.
        const int x0 = sectionViewportPosition(logicalIndex(primeira));
        const int x1 = sectionViewportPosition(logicalIndex(ultima)) + sectionSize(logicalIndex(ultima));
        QStyleOptionHeader op;
        initStyleOption(&op);
        op.rect = QRect(x0, cima.top(), x1 - x0, cima.height());
        op.text = grupo;
        op.textAlignment = Qt::AlignCenter;
        op.section = coluna;
        // The style is told that this is a single section, so the group is drawn as one header
        // cell whatever the number of columns under it.
        op.position = QStyleOptionHeader::OnlyOneSection;
        p->save();
        // Without the clip each column would paint the whole group title over its neighbours; the
        // save and restore around it keep the clip from reaching the next section.
        p->setClipRect(cima);
        style()->drawControl(QStyle::CE_Header, &op, p, this);
        p->restore();
    }

private:
    std::vector<QString> grupos_;
};

// Turns the invoicing state chosen by CorFaturado into the background of a box. A value outside
// the three cases falls through to white.
QColor Cor(TCorFaturado c) {
    switch (c) {
        case TCorFaturado::Cinza:
            return QColor(235, 235, 235);
        case TCorFaturado::Azul:
            return QColor(135, 185, 222);
        case TCorFaturado::Vermelho:
            return QColor(255, 128, 128);
    }
    return QColor(Qt::white);
}

// The items of a romaneio or fiscal document; `numero`: the width of "#".
std::vector<TfrmDlgInfoPedidoOS::TColuna> ColunasItensNota(int numero) {
    // The group titles must be spelled identically on neighbouring columns, because the header
    // joins columns by comparing these strings. "Código" appears twice, for the product and for
    // the mechanic, and only the group above tells them apart.
    return {{"item_id", "#", "", numero},
            {"tipoproduto", "Tipo", "", 10},
            {"acodproduto", "Código", "Informações dos Itens", 14},
            {"areferencia", "Referência", "Informações dos Itens", 14},
            {"acodbarras", "Cód. Barras", "Informações dos Itens", 14},
            {"descr_servico", "Descrição", "Informações dos Itens", 40},
            {"nqtde", "Qtde", "Informações dos Itens", 8},
            {"nvalordesc", "Vr. Desc.", "Informações dos Itens", 10},
            {"npreco", "Vr. Unit.", "Informações dos Itens", 10},
            {"subtotal", "Sub total", "Informações dos Itens", 11},
            {"mecanico_id", "Código", "Informações do Mecânico", 6},
            {"nome_mecanico", "Nome", "Informações do Mecânico", 25},
            {"descr_status", "Status", "", 10}};
}

}  // namespace

// The data object is created before the body runs because the grids built there are bound to its
// datasets by reference. The constructor only lays out controls; the boxes get their values later,
// through Carregar.
TfrmDlgInfoPedidoOS::TfrmDlgInfoPedidoOS(db::Database& banco, db::Transaction& tx, bool rendiva, QWidget* parent)
    : forms::TfrmDlgOkCancelHelpApp(parent), dados_(std::make_unique<TInfoPedidoOS>(banco, tx)) {
    setObjectName("frmDlgInfoPedidoOS");
    setWindowTitle(QString::fromUtf8("Informações gerais sobre o pedido/ordem de serviço"));
    SetRedimensionavel(true);
    setSizeGripEnabled(true);
    btnAjuda->hide();
    btnCancela->hide();
    // Nothing here can be changed: Escape closes the window as "Ok" does.
    btnOk->SetCancel(true);
    auto* v = new QVBoxLayout(pnlConteudo);

    // Header.
    auto* cab = new QGroupBox(QString::fromUtf8("Informações gerais (Pedido/OS)"), pnlConteudo);
    // Each logical row of the header takes two grid rows, the label at linha * 2 and its box just
    // below at linha * 2 + 1.
    auto* gc = new QGridLayout(cab);
    v->addWidget(cab);
    int coluna = 0, linha = 0;
    // `largura`: the columns of the header's six the box takes.
    auto caixaCab = [&](const char* campo, const char* rotulo, int largura = 1) {
        QLineEdit* e = NovaCaixa(cab, "pedido", campo, QString::fromUtf8(rotulo));
        gc->addWidget(new QLabel(QString::fromUtf8(rotulo), cab), linha * 2, coluna, 1, largura);
        gc->addWidget(e, linha * 2 + 1, coluna, 1, largura);
        coluna += largura;
        // The row ends only on exactly 6, so the widths of each row must add up to 6. Here they
        // do: six boxes of 1, then 1 + 5 for the customer, then four boxes of 1 and the delivery
        // type of 2. A sum that jumps over 6 would never wrap.
        if (coluna == 6) {
            coluna = 0;
            ++linha;
        }
        return e;
    };
    edtNumero = caixaCab("numero", "Número");
    edtTipo = caixaCab("tipo", "Tipo");
    edtStatus = caixaCab("descr_status", "Status");
    edtData = caixaCab("dataemissao", "Data");
    edtValor = caixaCab("valorpedido", "Valor");
    edtFormaPgto = caixaCab("formapgto", "Forma de pagamento");
    // The customer's name has the rest of its row: the whole name shows.
    edtCodCliente = caixaCab("cliente_id", "Cliente");
    edtNomeCliente = caixaCab("nomecliente", "", 5);
    edtFatServicos = caixaCab("descr_lfat_servicos", "Fat. Seviços");
    edtFatProdutos = caixaCab("descr_lfat", "Fat. Produtos");
    // An empty field name means no dataset value: MostrarCaixas blanks these two boxes in its loop
    // and then writes "Sim" or "Não" from the counts.
    edtTemServicos = caixaCab("", "Tem Serviços");
    edtTemProdutos = caixaCab("", "Tem Produtos");
    // The two boxes without a field of their own, by their names.
    edtTemServicos->setObjectName("edtTemServicos");
    edtTemProdutos->setObjectName("edtTemProdutos");
    edtTipoEntrega = caixaCab("descr_tipo_entrega", "Tipo de Entrega", 2);
    // Equal stretch keeps the six columns sharing the width evenly when the window is resized.
    for (int c = 0; c < 6; ++c) gc->setColumnStretch(c, 1);
    edtValor->setAlignment(Qt::AlignRight);

    pgcInfo = new QTabWidget(pnlConteudo);
    pgcInfo->setObjectName("pgcInfo");
    v->addWidget(pgcInfo, 1);
    // Tabs appear in the order of these calls, so moving one of the blocks below moves its tab.
    auto pagina = [&](const char* titulo) {
        auto* w = new QWidget(pgcInfo);
        pgcInfo->addTab(w, QString::fromUtf8(titulo));
        return w;
    };
    // A tab with the boxes of one record above a grid (or alone).
    auto caixas = [&](QWidget* pai, QVBoxLayout* lay, const char* area,
                      std::initializer_list<std::pair<const char*, const char*>> lista) {
        auto* g = new QGridLayout;
        lay->addLayout(g);
        int c = 0, l = 0;
        for (const auto& [campo, rotulo] : lista) {
            // The customer starts a row and the name takes the rest of it.
            if (std::string_view(campo) == "acodcliente" && c != 0) {
                c = 0;
                ++l;
            }
            // Four boxes fit in a row and the name fills what is left. For the romaneio, four
            // boxes fill row 0, date and value take two places of row 1, the customer code moves
            // to row 2 and the name gets 4 - 1 = 3 columns, which closes the row.
            const int largura = std::string_view(campo) == "anomecliente" ? 4 - c : 1;
            g->addWidget(new QLabel(QString::fromUtf8(rotulo), pai), l * 2, c, 1, largura);
            g->addWidget(NovaCaixa(pai, area, campo, QString::fromUtf8(rotulo)), l * 2 + 1, c, 1, largura);
            c += largura;
            if (c == 4) {
                c = 0;
                ++l;
            }
        }
    };

    // The datasets handed to the grids belong to this object and are only referenced by the
    // models, which is why the destructor detaches them.
    TInfoPedidoOS& d = *dados_;
    {
        QWidget* p = pagina("Faturamento (Rom)");
        auto* lay = new QVBoxLayout(p);
        caixas(p, lay, "romaneio",
               {{"documento", "Número"},
                {"especie", "Espécie"},
                {"descr_status", "Status"},
                {"descr_modelo", "Modelo"},
                {"dvenda", "Data"},
                {"valor_contabil", "Valor"},
                {"acodcliente", "Cliente"},
                {"anomecliente", ""}});
        dbgItensRom = NovaGrade(p, "dbgItensRom", d.RomaneioItens(), true, ColunasItensNota(4));
        lay->addWidget(dbgItensRom, 1);
    }
    {
        QWidget* p = pagina("Veículo");
        auto* lay = new QVBoxLayout(p);
        caixas(p, lay, "veiculo",
               {{"placa", "Placa"},
                {"tipo_veiculo", "Tipo"},
                {"modelo", "Modelo"},
                {"ano", "Ano"},
                {"num_chassi", "Número Chassi"},
                {"descr_tipo_combustivel", "Combustível"},
                {"descr_veiculo", "Descrição"},
                {"cor", "Cor"},
                {"observacoes", "Observações"}});
        // The stretch takes the spare height, so the boxes stay together at the top of a tab that
        // has no grid.
        lay->addStretch(1);
    }
    {
        QWidget* p = pagina("Reservas de estoque");
        auto* lay = new QVBoxLayout(p);
        dbgReservasEstoque = NovaGrade(p, "dbgReservasEstoque", d.Reservas(), false,
                                       {{"acodproduto", "Código", "", 14},
                                        {"acodbarras", "Cód. Barras", "", 14},
                                        {"areferencia", "Referência", "", 14},
                                        {"adescricao", "Descrição", "", 45},
                                        {"aunidade", "UND", "", 5},
                                        {"quant", "Qtde", "", 10}});
        lay->addWidget(dbgReservasEstoque);
    }
    {
        QWidget* p = pagina("Faturamento (DF)");
        auto* lay = new QVBoxLayout(p);
        caixas(p, lay, "docfiscal",
               {{"documento", "Número"},
                {"especie", "Espécie"},
                {"descr_status", "Status"},
                {"descr_modelo", "Modelo"},
                {"dvenda", "Data"},
                {"valor_contabil", "Valor"},
                {"acodcliente", "Cliente"},
                {"anomecliente", ""},
                {"chave_acesso", "Chave de Acesso"}});
        dbgItensDF = NovaGrade(p, "dbgItensDF", d.DocFiscalItens(), true, ColunasItensNota(5));
        lay->addWidget(dbgItensDF, 1);
    }
    QWidget* paginaItens = pagina("Itens");
    {
        auto* lay = new QVBoxLayout(paginaItens);
        dbgItensPedidoOS = NovaGrade(paginaItens, "dbgItensPedidoOS", d.Itens(), true,
                                     {{"item_id", "#", "", 5},
                                      {"tipoproduto", "Tipo", "", 10},
                                      {"acodproduto", "Código", "Informações do Produto", 14},
                                      {"areferencia", "Referência", "Informações do Produto", 14},
                                      {"acodbarras", "Cód. Barras", "Informações do Produto", 14},
                                      {"descr_servico", "Descrição", "Informações do Produto", 40},
                                      {"qtde", "Qtde", "Informações do Produto", 8},
                                      {"valorunit", "Vr. Unit.", "Informações do Produto", 10},
                                      {"vr_desconto", "Vr. Desc.", "Informações do Produto", 10},
                                      {"subtotal", "Sub Total", "Informações do Produto", 11},
                                      {"mecanico_id", "Código", "Informações do Mecânico", 6},
                                      {"nome_mecanico", "Nome", "Informações do Mecânico", 25},
                                      {"descr_status", "Status", "", 10},
                                      {"e_terceiro", "Serviço Terceiro", "", 8}});
        lay->addWidget(dbgItensPedidoOS, 1);
        auto* g = new QGridLayout;
        lay->addLayout(g);
        // These count boxes are not registered through NovaCaixa, so the loop of MostrarCaixas
        // does not touch them; it sets them by name from the quantities of the loaded order.
        auto conta = [&](const char* nome, const char* rotulo, int c) {
            auto* e = new QLineEdit(paginaItens);
            e->setObjectName(nome);
            e->setReadOnly(true);
            e->setAlignment(Qt::AlignRight);
            g->addWidget(new QLabel(QString::fromUtf8(rotulo), paginaItens), 0, c);
            g->addWidget(e, 1, c);
            return e;
        };
        edtQtdeServicos = conta("edtQtdeServicos", "Serviços", 0);
        edtQtdeProdutos = conta("edtQtdeProdutos", "Produtos", 1);
        edtQtdeTotal = conta("edtQtdeTotal", "Total", 2);
    }
    {
        QWidget* p = pagina("Histórico");
        auto* lay = new QVBoxLayout(p);
        dbgHistorico = NovaGrade(p, "dbgHistorico", d.Historico(), false,
                                 {{"data_hora", "Data/Hora", "", 19},
                                  {"observacoes", "Observações", "", 50},
                                  {"descr_status", "Status", "", 18},
                                  {"cod_usuario", "Código", "Usuário", 6},
                                  {"nome_usuario", "Nome", "Usuário", 25}});
        lay->addWidget(dbgHistorico, 1);
        memObservacoesHist = new QPlainTextEdit(p);
        memObservacoesHist->setObjectName("memObservacoesHist");
        memObservacoesHist->setReadOnly(true);
        // The note of the chosen row takes a few lines; the grid the rest, and
        // never less than a handful of rows.
        memObservacoesHist->setMaximumHeight(memObservacoesHist->fontMetrics().lineSpacing() * 6 + 12);
        // Six rows are guaranteed by adding up the parts: the double-height title, six default row
        // heights, the horizontal scroll bar and a few pixels for the frame.
        dbgHistorico->setMinimumHeight(dbgHistorico->horizontalHeader()->sizeHint().height() +
                                       6 * dbgHistorico->verticalHeader()->defaultSectionSize() +
                                       dbgHistorico->horizontalScrollBar()->sizeHint().height() + 4);
        lay->addWidget(memObservacoesHist);
        // This must come after NovaGrade, because setting a model gives the view a new selection
        // model and a connection made to the earlier one would not follow the user's choice.
        connect(dbgHistorico->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this] { MostrarHistorico(); });
    }
    {
        QWidget* p = pagina("Entrega");
        auto* lay = new QVBoxLayout(p);
        caixas(p, lay, "entrega",
               {{"numero", "Número"},
                {"dh_criacao", "Data/Hora Criação"},
                {"dh_saida", "Data/Hora Saída"},
                {"dh_conclusao", "Data/Hora Conclusão"},
                {"cod_estacao", "Estação"},
                {"nome_estacao", ""},
                {"descr_status", "Status"},
                {"vr_troco", "Vr. Troco"},
                {"vr_a_receber", "Vr. à Receber"},
                {"cod_entregador", "Entregador"},
                {"nome_entregador", ""},
                {"tempo_decorrido", "Tempo Decorrido"},
                {"observacoes", "Observações"}});
        // The lookup works only once the boxes above have been registered; before that call it
        // would return a null pointer.
        edtTempoDecorrido = Caixa("entrega", "tempo_decorrido");
        grpRendiva = new QGroupBox(QString::fromUtf8("Informações Rendiva"), p);
        grpRendiva->setObjectName("grpRendiva");
        auto* g = new QGridLayout(grpRendiva);
        g->addWidget(new QLabel(QString::fromUtf8("Transação Id"), grpRendiva), 0, 0);
        // These two boxes belong to the "entrega" area like the ones above, so they are filled
        // together with them, even when the group around them is hidden.
        edtTransacaoIdRendivaEntrega =
            NovaCaixa(grpRendiva, "entrega", "rendiva_transacao_id", QString::fromUtf8("Transação Id"));
        // Replaces the name that NovaCaixa built from area and field; Caixa still finds the box,
        // since it searches the registered pair and not the object name.
        edtTransacaoIdRendivaEntrega->setObjectName("edtTransacaoIdRendivaEntrega");
        g->addWidget(edtTransacaoIdRendivaEntrega, 1, 0);
        g->addWidget(new QLabel(QString::fromUtf8("Transação Cancelamento Id"), grpRendiva), 0, 1);
        edtTransacaoIdCancRendivaEntrega = NovaCaixa(grpRendiva, "entrega", "rendiva_transacao_canc_id",
                                                     QString::fromUtf8("Transação Cancelamento Id"));
        edtTransacaoIdCancRendivaEntrega->setObjectName("edtTransacaoIdCancRendivaEntrega");
        g->addWidget(edtTransacaoIdCancRendivaEntrega, 1, 1);
        grpRendiva->setVisible(rendiva);
        lay->addWidget(grpRendiva);
        lay->addStretch(1);
    }
    // Adding tabs leaves the first one current, so the items tab, the fifth, is chosen explicitly
    // and by its page, which keeps working if the tabs are reordered.
    pgcInfo->setCurrentWidget(paginaItens);
    resize(900, 600);
}

// The models point at datasets owned by dados_. They are detached here, while both still exist, so
// that no model refers to a dataset during the destruction of the members and, after them, of the
// child widgets.
TfrmDlgInfoPedidoOS::~TfrmDlgInfoPedidoOS() {
    for (auto& m : modelos_) m->SetDataSet(nullptr);
}

// Creates a read-only box and registers it under its area and field, which is all MostrarCaixas
// needs to fill it. The caller places it in a layout; the Qt parent owns it and caixas_ keeps a
// plain pointer.
QLineEdit* TfrmDlgInfoPedidoOS::NovaCaixa(QWidget* pai, const std::string& area, const std::string& campo,
                                          const QString& rotulo) {
    auto* e = new QLineEdit(pai);
    e->setReadOnly(true);
    e->setObjectName(QDlgInfoPedidoOS("edt_" + area + "_" + campo));
    e->setAccessibleName(rotulo);
    caixas_.push_back({area, campo, e});
    return e;
}

// A linear search that returns the first match, or null when the pair was never registered. The
// two header boxes without a field share the pair "pedido" and "", so that pair finds
// edtTemServicos.
QLineEdit* TfrmDlgInfoPedidoOS::Caixa(const std::string& area, const std::string& campo) const {
    for (const auto& c : caixas_)
        if (c.area == area && c.campo == campo) return c.edit;
    return nullptr;
}

// Builds a whole grid: two-row header, model over the dataset, column widths, optional colouring
// of cancelled rows and sorting by title click. The dataset is only referenced and may still be
// closed at this point.
QTableView* TfrmDlgInfoPedidoOS::NovaGrade(QWidget* pai, const char* nome, db::TDataSet& ds, bool pintarCancelados,
                                           const std::vector<TColuna>& colunas) {
    auto* t = new QTableView(pai);
    t->setObjectName(nome);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* cabecalho = new TCabecalhoAgrupado(t);
    t->setHorizontalHeader(cabecalho);
    auto modelo = std::make_unique<ui::TDBGridModel>();
    std::vector<ui::TDBGridColumn> definicoes;
    std::vector<QString> grupos;
    // Definitions and group titles are filled in the same pass, so position i means the same
    // column in the model, in the header and in the widths below.
    for (const TColuna& c : colunas) {
        ui::TDBGridColumn d;
        d.fieldName = c.campo;
        d.title = c.titulo;
        d.width = c.largura;
        definicoes.push_back(d);
        grupos.push_back(QString::fromUtf8(c.grupo));
    }
    modelo->SetColumns(std::move(definicoes));
    modelo->SetDataSet(&ds);
    // The view does not take ownership of its model; modelos_ does, at the end of this method.
    t->setModel(modelo.get());
    cabecalho->SetGrupos(std::move(grupos));
    // A width in characters holds that many digits and the column's title.
    const QFontMetrics fm = t->fontMetrics();
    // The larger of the average width and the width of a zero is used, so that a column meant for
    // n digits does not cut them in a font whose digits are wider than its average letter.
    const int porCaractere = std::max(fm.averageCharWidth(), fm.horizontalAdvance(QChar('0')));
    std::vector<int> larguras;
    for (const TColuna& c : colunas) {
        const int titulo =
            cabecalho->fontMetrics().horizontalAdvance(QString::fromUtf8(c.titulo)) + 2 * fm.averageCharWidth();
        // The wider of content and title wins. With 7 pixels per character and an average of 6, a
        // width of 8 gives 8 * 7 + 12 = 68; a title 95 pixels long needs 95 + 12 = 107, so the
        // column gets 107.
        larguras.push_back(std::max(c.largura * porCaractere + 2 * fm.averageCharWidth(), titulo));
    }
    // Opening the dataset resets the model, and with it the title's sizes.
    auto aplicar = [t, larguras] {
        for (std::size_t i = 0; i < larguras.size(); ++i) t->setColumnWidth(static_cast<int>(i), larguras[i]);
    };
    aplicar();
    // The grid is the context object, so the connection ends with it and the captured pointer is
    // not used afterwards.
    connect(modelo.get(), &QAbstractItemModel::modelReset, t, aplicar);
    // setItemDelegate does not take ownership either, so the grid is given as parent to delete the
    // delegate.
    if (pintarCancelados) t->setItemDelegate(new TDelegadoCancelados(ds, t));
    connect(cabecalho, &QHeaderView::sectionClicked, this,
            [this, t](int coluna) { ui::CallHandler([&] { OrdenarPorColuna(t, coluna); }); });
    // Moved last because the connections above still need modelo.get(), which would be null after
    // the move. The object itself stays at the same address, so the view's pointer remains valid.
    modelos_.push_back(std::move(modelo));
    return t;
}

// A grid whose header is not the grouped kind gives an empty title instead of failing.
QString TfrmDlgInfoPedidoOS::GrupoDaColuna(QTableView* grade, int coluna) const {
    auto* c = dynamic_cast<TCabecalhoAgrupado*>(grade->horizontalHeader());
    return c ? c->Grupo(coluna) : QString();
}

// Sorts by switching the dataset to an index on the clicked column, so the order lives in the
// dataset and not in the view. The cast to TDBGridModel relies on the grid having come from
// NovaGrade.
void TfrmDlgInfoPedidoOS::OrdenarPorColuna(QTableView* grade, int coluna) {
    auto* modelo = static_cast<ui::TDBGridModel*>(grade->model());
    auto* cds = dynamic_cast<db::TClientDataSet*>(modelo->DataSet());
    db::TField* campo = modelo->ColumnField(coluna);
    // Sorting needs a client dataset, for its index definitions, and a field behind the column;
    // when either is missing the click does nothing.
    if (!cds || !campo) return;
    // A first click orders by the column ascending, a second one descending.
    const std::string nome = NomeIndiceOrdenacao(cds->IndexName(), campo->FieldName());
    // The direction is carried by the index name alone: a name that ends in "$Desc", with at least
    // one character before it, is descending. The size test also keeps the subtraction from
    // wrapping around on a short name.
    const bool decrescente = nome.size() > 5 && nome.compare(nome.size() - 5, 5, "$Desc") == 0;
    // An index is defined the first time its name is needed and reused on later clicks, so
    // returning to an earlier order adds no duplicate definition.
    if (!cds->IndexDefs().Find(nome))
        cds->IndexDefs().Add(nome, campo->FieldName(),
                             db::ixCaseInsensitive | (decrescente ? db::ixDescending : db::TIndexOptions{0}));
    // Repainting is held back while the rows change order, so the grid is drawn once in its final
    // state.
    grade->setUpdatesEnabled(false);
    cds->SetIndexName(nome);
    grade->setUpdatesEnabled(true);
    // The arrow is set by hand because the view's own sorting is not used; it mirrors the
    // direction just read from the index name.
    grade->horizontalHeader()->setSortIndicatorShown(true);
    grade->horizontalHeader()->setSortIndicator(coluna, decrescente ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Copies the loaded data into all the controls that are not grids. It can run again for another
// order, since each registered box is rewritten, including those that end up empty.
void TfrmDlgInfoPedidoOS::MostrarCaixas() {
    TInfoPedidoOS& d = *dados_;
    // The names here must match the area strings given to NovaCaixa; an unknown one yields null
    // and its boxes stay blank.
    auto area = [&](const std::string& nome) -> db::TDataSet* {
        if (nome == "pedido") return &d.Pedido();
        if (nome == "romaneio") return &d.Romaneio();
        if (nome == "docfiscal") return &d.DocFiscal();
        if (nome == "veiculo") return &d.Veiculo();
        if (nome == "entrega") return &d.Entrega();
        return nullptr;
    };
    for (auto& c : caixas_) {
        db::TDataSet* ds = area(c.area);
        std::string texto;
        // A closed or empty dataset, an empty field name or a field that is not found all leave
        // the text empty, which also wipes the value of an order shown before.
        if (ds && ds->Active() && !ds->IsEmpty() && !c.campo.empty()) {
            ds->First();
            // DisplayText gives the formatted value, and trailing blanks are cut so that padded
            // text columns do not show them.
            if (db::TField* f = ds->FindField(c.campo)) texto = rtl::TrimRight(f->DisplayText());
        }
        c.edit->setText(QDlgInfoPedidoOS(texto));
    }
    // Must follow the loop, which has just blanked these two boxes because they have no field.
    edtTemServicos->setText(d.qtdeServicos > 0 ? "Sim" : QString::fromUtf8("Não"));
    edtTemProdutos->setText(d.qtdeProdutos > 0 ? "Sim" : QString::fromUtf8("Não"));
    edtQtdeServicos->setText(QString::number(d.qtdeServicos));
    edtQtdeProdutos->setText(QString::number(d.qtdeProdutos));
    edtQtdeTotal->setText(QString::number(d.qtdeServicos + d.qtdeProdutos));
    // Only the Base role changes, which is the background of a line edit. The state is also kept
    // as a number in a dynamic property, so it can be read without comparing colours.
    auto pintar = [](QLineEdit* e, TCorFaturado cor) {
        QPalette p = e->palette();
        p.setColor(QPalette::Base, Cor(cor));
        e->setPalette(p);
        e->setProperty("corFaturado", static_cast<int>(cor));
    };
    // Each colour depends on the count of that kind of item together with the order's own invoiced
    // flag, services and products being judged separately.
    pintar(edtFatServicos, CorFaturado(d.qtdeServicos, d.Pedido().FieldByName("lfaturado_servicos").AsString()));
    pintar(edtFatProdutos, CorFaturado(d.qtdeProdutos, d.Pedido().FieldByName("lfaturado").AsString()));
    // Called directly because a load need not change the grid's current row, and then the signal
    // that normally refreshes the note would not come.
    MostrarHistorico();
}

void TfrmDlgInfoPedidoOS::MostrarHistorico() {
    db::TClientDataSet& h = dados_->Historico();
    std::string texto;
    // With no row chosen, as right after opening, the note of the first row is shown. The row is
    // the one in the grid's present order, so it follows a sort.
    const int linha = dbgHistorico->currentIndex().isValid() ? dbgHistorico->currentIndex().row() : 0;
    // A closed or empty history leaves the text blank, and so clears the note of an order shown
    // before.
    if (h.Active() && !h.IsEmpty())
        if (db::TField* f = h.FindField("observacoes")) texto = rtl::VarToStr(h.PeekValue(linha, *f));
    memObservacoesHist->setPlainText(QDlgInfoPedidoOS(texto));
}

// The data must be loaded before the boxes are filled from it. If loading throws, the boxes are
// not touched.
void TfrmDlgInfoPedidoOS::Carregar(std::int32_t pedidoId) {
    dados_->Carregar(pedidoId);
    MostrarCaixas();
}

// The window lives only for this call and holds on to the caller's database and transaction, which
// must stay valid until it closes. Loading comes before the modal loop, so the user never sees a
// half-filled window.
void TfrmDlgInfoPedidoOS::Exibir(db::Database& banco, db::Transaction& tx, bool rendiva, std::int32_t pedidoId) {
    TfrmDlgInfoPedidoOS dlg(banco, tx, rendiva);
    dlg.Carregar(pedidoId);
    ui::ExecDialog(dlg);
}

}  // namespace roderad
