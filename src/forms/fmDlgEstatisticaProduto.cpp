// TfrmDlgEstatisticaProduto: one product's data, prices and statistics.
#include "fmDlgEstatisticaProduto.h"
#include "brevanto/dmConnection.h"
#include "brevanto/dmUsuarios.h"
#include "brevanto/uObjetosGlobais.h"
#include "db/Firebird.h"
#include "db/Run.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "brevanto/uContextoProdutos.h"
#include "ov_api/uPermissoes.h"
#include "qvButton.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uEstatisticasTasks.h"
#include "ui/DialogService.h"

namespace forms {

using nlohmann::json;

namespace {

// Recarregar reads these columns by the names of the fld_ boxes, so a column or alias renamed here
// must be renamed in the constructor too. Class, subclass, supplier, maker and brand come through
// left joins; when one is missing its joined text is null and the box stays blank, otherwise class
// 12 reads as "012 - " and its description. The price procedure is an inner join: if it returns no
// row, the product itself is not found.
const char* const kSqlProduto =
    "select\r\n"
    " p.id, p.acodproduto, p.adescricao, p.areferencia, p.acodbarras, p.aobservacao, p.nprecocusto, p.nprecocompra,\r\n"
    " p.nprecocontabil, pr.nprecovenda, pr.nprecovendaliq, pr.npreco_a, pr.npreco_b, p.nestoqinicial, "
    "p.nestoquemin,\r\n"
    " p.nestoquemax, p.npontoressup, p.dencerramento, p.aunidade, p.aobs_complementar, pr.nprecoatacado_ap, "
    "pr.nprecoatacado_av,\r\n"
    " lpad(p.aclasse, 3, '0')||' - '|| c.adescricao classe,\r\n"
    " lpad(p.asubclasse, 3, '0')||' - '|| s.adescricao subclasse,\r\n"
    " lpad(p.icodforn, 6, '0')||' - '|| fn.arazaosocial fornecedor,\r\n"
    " lpad(p.fabricante_id, 6, '0')||' - '|| fb.arazaosocial fabricante,\r\n"
    " lpad(p.marca_id, 5, '0')||' - '|| m.descricao marca, p.nprecousuario1, p.nprecousuario2,\r\n"
    " p.alocalizacao, p.npeso_bruto, p.npeso_liq, p.asituacaotrib, p.cst_ipi, p.nicmsvenda, p.nipi_venda,\r\n"
    " cast(pr.nprecovenda * (1 + p.nipi_venda / 100) as numeric(15,2)) npreco_vp_ipi, p.dult_atlz_preco\r\n"
    "from produtos p\r\n"
    " inner join sp_get_precos_produto(p.acodproduto) pr on (1=1)\r\n"
    " left join classes c on (p.aclasse = c.acodclasse)\r\n"
    " left join subclasses s on (p.asubclasse = s.acodsubclasse)\r\n"
    " left join fornecedor fn on (p.icodforn = fn.acodfornecedor)\r\n"
    " left join fornecedor fb on (p.fabricante_id = fb.acodfornecedor)\r\n"
    " left join marcas m on (p.marca_id = m.id)\r\n"
    "where p.acodproduto = :ident_produto\r\n";

// This is the one stock query limited to a company; the reservations and the awaited purchases
// filter by product alone. The grid keeps the order given here, sector type and then id.
const char* const kSqlEstoqueSetor =
    "SELECT E.ID, S.NOME, E.NESTOQATUAL, E.NESTOQRESERV, E.ALOCALIZACAO, E.NESTOQBLOQ\r\n"
    "FROM PRODUTOS_ESTOQUE E \r\n"
    "  INNER JOIN SETORES_EMP S\r\n"
    "  ON (E.SETOR_ID = S.ID)\r\n"
    "WHERE (E.ACODPRODUTO = :ACODPRODUTO) AND (E.ACODEMPRESA = :ACODEMPRESA)\r\n"
    "ORDER BY S.tipo, s.id\r\n";

// The order number gets a prefix for its type and is padded to eleven digits: type 'P' with number
// 123 gives PV00000000123, while 'O' and 'X' share the prefix OCP. A type outside the list yields
// null and a blank cell. Orders and sellers are left joins, so a reservation without a matching
// order still appears with its quantity.
std::string SqlReservas() {
    return "select \r\n"
           " case pe.tipo\r\n"
           "  when 'P' then 'PV' || lpad(pe.numero, 11, '0') \r\n"
           "  when 'V' then 'DAV' || lpad(pe.numero, 11, '0')\r\n"
           "  when 'T' then 'DAT' || lpad(pe.numero, 11, '0')\r\n"
           "  when 'C' then 'C' || lpad(pe.numero, 11, '0')\r\n"
           "  when 'S' then 'OSP' || lpad(pe.numero, 11, '0')\r\n"
           "  when 'O' then 'OCP' || lpad(pe.numero, 11, '0')\r\n"
           "  when 'R' then 'OSS' || lpad(pe.numero, 11, '0')\r\n"
           "  when 'X' then 'OCP' || lpad(pe.numero, 11, '0')\r\n"
           "  end numero, \r\n"
           "p.acodproduto, p.adescricao, e.quant, pe.dataemissao, pe.vendedor_id,\r\n"
           "v.anome nome_vendedor, pe.cliente_id, pe.nomecliente \r\n"
           "from estoq_reserv e \r\n"
           "  inner join produtos p on (e.acodproduto = p.acodproduto) \r\n"
           "  left join pedidos pe on (e.pedido_id = pe.id) \r\n"
           "  left join vendedores v on (pe.vendedor_id = v.acodvendedor) \r\n"
           "where e.acodproduto = :acodproduto \r\n"
           "order by pe.numero, p.adescricao \r\n";
}

// Builds one row per order still awaited, with the quantity as the sum of qtde times nunid_trans:
// 5 packs of 12 count as 60. The GROUP BY names the first eleven columns by position and the sum
// is the twelfth, so a column added or moved in the select needs that list changed as well.
std::string SqlAguardandoChegada() {
    std::string s =
        "select\r\n"
        " p.id id_ped, p.numero num_ped, ip.produto_id acodproduto, p.acodfornecedor cod_forn,\r\n"
        " f.arazaosocial nome_forn, p.dataemissao, p.data_entrega, datediff(day from p.dataemissao to "
        "p.data_entrega) prazo_entrega,\r\n"
        " p.transp_id cod_transp, t.arazaosocial nome_transp,\r\n"
        " case p.tipo_frete \r\n";
    // The pairs become the branches of the CASE. They are pasted in as SQL literals, so a
    // description must not contain an apostrophe. A code outside the table gives null and a blank
    // cell.
    const std::pair<const char*, const char*> fretes[] = {{"0", "0. Remetente (CIF)"},
                                                          {"1", "1. Destinatário (FOB)"},
                                                          {"2", "2. Terceiros"},
                                                          {"3", "3. Transporte Próprio por conta do Remetente"},
                                                          {"4", "4. Transporte Próprio por conta do Destinatário"},
                                                          {"9", "9. Sem frete"}};
    for (const auto& [codigo, descricao] : fretes)
        s += std::string("   when '") + codigo + "' then '" + descricao + "'\r\n";
    s += " end descr_tipo_frete, \r\n"
         " sum(ip.qtde * ip.nunid_trans) qtde\r\n"
         "from\r\n"
         " pedidos p\r\n"
         " inner join itemspedido ip on (p.id = ip.pedido_id and ip.status = 'E')\r\n"
         " inner join fornecedor f on (p.acodfornecedor = f.acodfornecedor)\r\n"
         " left join fornecedor t on (p.transp_id = t.acodfornecedor)\r\n"
         "where\r\n"
         " (p.tipo = 'C') and\r\n"
         " (p.status = 'P') and\r\n"
         " (ip.produto_id = :acodproduto)\r\n"
         "group by 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11\r\n";
    return s;
}

QString QDlgEstatisticaProduto(const std::string& s) { return QString::fromStdString(s); }

// The cell text of a column value.
std::string TextoValor(const db::Statement& st, int col, db::FieldType tipo) {
    // A null becomes an empty cell, so it can be told apart from a real 0. Timestamps lose their
    // time of day below, and the default branch cuts the trailing blanks that fixed-width CHAR
    // columns carry.
    if (st.IsNull(col)) return {};
    switch (tipo) {
        case db::FieldType::Date:
        case db::FieldType::Timestamp:
            return rtl::DateToStr(st.AsDateTime(col));
        case db::FieldType::Float:
        case db::FieldType::Double:
        case db::FieldType::Numeric:
            return rtl::FloatToStr(st.AsDouble(col));
        default:
            return rtl::TrimRight(st.AsString(col));
    }
}

// Fills the grid with the rows of the open statement, the chosen columns under their titles.
void PreencherGrade(QTableWidget& grade, db::Statement& st,
                    const std::vector<std::pair<std::string, std::string>>& colunas) {
    // The statement must be open and not yet fetched from: rows are read to the end and the
    // statement is closed here, so the caller has nothing left to read. Emptying the grid first
    // lets a refresh fill it again without doubling the rows.
    grade.clearContents();
    grade.setRowCount(0);
    grade.setColumnCount(static_cast<int>(colunas.size()));
    QStringList titulos;
    for (const auto& c : colunas) titulos << QDlgEstatisticaProduto(c.second);
    grade.setHorizontalHeaderLabels(titulos);
    std::vector<int> indices;
    // Positions are resolved once, before the first fetch, and stay in the order of the titles, so
    // indices[i] belongs to grid column i.
    for (const auto& c : colunas) indices.push_back(st.ColumnIndex(c.first));
    while (st.Fetch()) {
        const int linha = grade.rowCount();
        grade.insertRow(linha);
        for (std::size_t i = 0; i < indices.size(); ++i)
            grade.setItem(
                linha, static_cast<int>(i),
                new QTableWidgetItem(QDlgEstatisticaProduto(TextoValor(st, indices[i], st.Column(indices[i]).type))));
    }
    st.Close();
}

// The same filling for the JSON rows a background task delivers; here the column names are object
// keys and must match them in upper and lower case.
void PreencherGrade(QTableWidget& grade, const json& linhas,
                    const std::vector<std::pair<std::string, std::string>>& colunas) {
    grade.clearContents();
    grade.setRowCount(0);
    grade.setColumnCount(static_cast<int>(colunas.size()));
    QStringList titulos;
    for (const auto& c : colunas) titulos << QDlgEstatisticaProduto(c.second);
    grade.setHorizontalHeaderLabels(titulos);
    // A payload that is not an array leaves an empty grid that still has its titles.
    if (!linhas.is_array()) return;
    for (const json& l : linhas) {
        const int linha = grade.rowCount();
        grade.insertRow(linha);
        for (std::size_t i = 0; i < colunas.size(); ++i) {
            // The key is tested first because operator[] on a const json must not be asked for an
            // absent one. When it is missing, the const reference keeps the temporary empty json
            // alive for the rest of the iteration. Nulls, booleans and nested values match neither
            // test below and leave the cell blank.
            const json& v = l.contains(colunas[i].first) ? l[colunas[i].first] : json();
            std::string texto;
            if (v.is_string())
                texto = v.get<std::string>();
            else if (v.is_number())
                texto = rtl::FloatToStr(v.get<double>());
            grade.setItem(linha, static_cast<int>(i), new QTableWidgetItem(QDlgEstatisticaProduto(texto)));
        }
    }
}

QTableWidget* NovaGrade(QWidget* pai, const char* nome) {
    auto* g = new QTableWidget(pai);
    g->setObjectName(nome);
    // Table items are editable by default, so editing is switched off for the whole grid instead
    // of item by item.
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    return g;
}

// The footer row under a grid: one row, no headers, its columns as wide as
// the grid's and scrolled with it.
QTableWidget* NovoRodape(QWidget* pai, QTableWidget& grade, const char* nome) {
    // Starts with one row and no columns; PreencherRodape adds the columns once the grid has its
    // own.
    auto* r = new QTableWidget(1, 0, pai);
    r->setObjectName(nome);
    r->setEditTriggers(QAbstractItemView::NoEditTriggers);
    r->setFocusPolicy(Qt::NoFocus);
    r->verticalHeader()->hide();
    r->horizontalHeader()->hide();
    r->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    r->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One row plus the frame above and below. The hidden vertical header still supplies the row
    // height.
    r->setFixedHeight(r->verticalHeader()->defaultSectionSize() + 2 * r->frameWidth());
    // The footer is the context object of the connection, so the lambda is dropped when the footer
    // is destroyed and never uses a dangling r.
    QObject::connect(grade.horizontalHeader(), &QHeaderView::sectionResized, r,
                     [r](int coluna, int, int largura) { r->setColumnWidth(coluna, largura); });
    QObject::connect(grade.horizontalScrollBar(), &QScrollBar::valueChanged, r->horizontalScrollBar(),
                     &QScrollBar::setValue);
    return r;
}

// Fills the footer: the fixed texts given, and the sum of each listed column
// of the grid ("%g").
void PreencherRodape(QTableWidget& rodape, const QTableWidget& grade, const std::map<int, std::string>& textos,
                     const std::vector<int>& somas) {
    // Must run after the grid is filled, because the sums are taken from its cells. The widths are
    // copied by hand since the resize signal reports later changes only, and those sent before the
    // footer had columns had nothing to act on.
    rodape.setColumnCount(grade.columnCount());
    for (int c = 0; c < grade.columnCount(); ++c) rodape.setColumnWidth(c, grade.columnWidth(c));
    rodape.clearContents();
    for (const auto& [coluna, texto] : textos)
        rodape.setItem(0, coluna, new QTableWidgetItem(QDlgEstatisticaProduto(texto)));
    for (int coluna : somas) {
        double soma = 0;
        // The displayed text is parsed back into a number, and text that is no number counts as 0:
        // cells "10", "5" and a blank one add up to 15. A listed column must therefore hold plain
        // numbers, without a unit or thousands separators.
        for (int l = 0; l < grade.rowCount(); ++l)
            if (const QTableWidgetItem* item = grade.item(l, coluna))
                soma += rtl::StrToFloatDef(item->text().toStdString(), 0);
        auto* item = new QTableWidgetItem(QDlgEstatisticaProduto(rtl::Format("%g", soma)));
        QFont negrito = item->font();
        negrito.setBold(true);
        item->setFont(negrito);
        rodape.setItem(0, coluna, item);
    }
}

// Numero and Texto read one value from a task's payload without raising: a missing key or a value
// of the other kind gives 0 or an empty text. They do not convert, so a number sent as the string
// "5" is 0 to Numero and a numeric 5 is empty to Texto.
double Numero(const json& j, const char* chave) {
    return j.contains(chave) && j[chave].is_number() ? j[chave].get<double>() : 0.0;
}
std::string Texto(const json& j, const char* chave) {
    return j.contains(chave) && j[chave].is_string() ? j[chave].get<std::string>() : std::string();
}

}  // namespace

// The three charts and the points they show.
struct TfrmDlgEstatisticaProduto::Graficos {
    QChartView* comprasVendas = nullptr;
    QChartView* histPrecos = nullptr;
    QChartView* consumo = nullptr;
    // Points by series name, which is also the name shown in the legend. The handlers write an
    // entry, Desenhar draws it and Serie hands out a copy. The spelling must agree everywhere,
    // accents included, because operator[] turns an unknown name into a new empty series instead
    // of failing.
    std::map<std::string, TPontos> series;

    static void Limpar(QChart& c) {
        // Series go before the axes they are attached to. Without this clearing, each refresh
        // would add another set of both to the chart.
        c.removeAllSeries();
        // A removed axis is no longer the chart's to free.
        for (QAbstractAxis* a : c.axes()) {
            c.removeAxis(a);
            delete a;
        }
    }
    // Bars (and lines) over one category axis.
    void Desenhar(QChartView& vista, const std::vector<std::string>& barras, const std::vector<std::string>& linhas,
                  const std::string& tituloValor) {
        QChart& c = *vista.chart();
        Limpar(c);
        QStringList categorias;
        // The first bar series, or the first line series when there are no bars, gives the
        // category names. At least one of the two lists must have an entry, as front() on an empty
        // vector is undefined.
        const std::string& primeira = !barras.empty() ? barras.front() : linhas.front();
        for (const auto& p : series[primeira]) categorias << QDlgEstatisticaProduto(p.first);
        if (!barras.empty()) {
            auto* bs = new QBarSeries();
            for (const std::string& nome : barras) {
                auto* set = new QBarSet(QDlgEstatisticaProduto(nome));
                for (const auto& p : series[nome]) *set << p.second;
                bs->append(set);
            }
            c.addSeries(bs);
        }
        for (const std::string& nome : linhas) {
            auto* ls = new QLineSeries();
            ls->setName(QDlgEstatisticaProduto(nome));
            int x = 0;
            // A line point sits at its index, which is also where the category axis centres
            // category number x, so lines and bars share the same scale. A line longer than the
            // categories gets blank ones appended: 12 months and 13 averages add one label. Its
            // text is as many spaces as there are categories so far, which keeps several blanks
            // distinct, since the axis drops duplicates.
            for (const auto& p : series[nome]) ls->append(x++, p.second);
            while (categorias.size() < x) categorias << QString(categorias.size(), QChar(' '));
            c.addSeries(ls);
        }
        auto* eixoX = new QBarCategoryAxis();
        eixoX->append(categorias);
        auto* eixoY = new QValueAxis();
        eixoY->setTitleText(QDlgEstatisticaProduto(tituloValor));
        eixoY->setLabelFormat("%.2f");
        c.addAxis(eixoX, Qt::AlignBottom);
        c.addAxis(eixoY, Qt::AlignLeft);
        // Attaching works only once both the series and the axes belong to the chart, so this loop
        // comes last. Bars and lines then share the same two axes.
        for (QAbstractSeries* s : c.series()) {
            s->attachAxis(eixoX);
            s->attachAxis(eixoY);
        }
    }
};

// Collects what the dialog needs from the program's globals. The connection is a borrowed pointer
// and is null when there is none, which Recarregar and AbrirListasEstoque check. Permissions are
// looked up when asked, not captured here, and are refused while there is no users object. The
// tasks get a function that creates connections, separate from the one used by the dialog's own
// queries.
TAmbienteEstatisticaProduto TfrmDlgEstatisticaProduto::AmbientePadrao() {
    TAmbienteEstatisticaProduto a;
    a.empresa = brevanto::EmpresaProdutos();
    a.temPermissao = [](const std::string& chave) {
        return brevanto::Usuarios && core::HasPermission(brevanto::Usuarios->Permissoes(), chave);
    };
    a.conexao = brevanto::Connection.get();
    a.novaConexao = brevanto::CriarConexaoDeTrabalho;
    return a;
}

TfrmDlgEstatisticaProduto::TfrmDlgEstatisticaProduto(QWidget* parent, TAmbienteEstatisticaProduto ambiente)
    : TfrmDlgOkCancelHelpApp(parent),
      ambiente_(std::move(ambiente)),
      runner_(std::make_unique<core::TBackgroundTaskRunner>()),
      vivo_(std::make_shared<bool>(true)),
      graficos_(std::make_unique<Graficos>()) {
    setObjectName("frmDlgEstatisticaProduto");
    setWindowTitle("Estatísticas do Produto");
    resize(980, 680);
    // An environment without a permission check refuses everything; calling the empty function
    // would raise instead.
    if (!ambiente_.temPermissao) ambiente_.temPermissao = [](const std::string&) { return false; };
    btnAjuda->setText("&Atualizar");
    // The help button serves as refresh here. It runs CarregarDados, not Recarregar, so the
    // general data and prices in the fld_ boxes are not read again.
    connect(btnAjuda, &QAbstractButton::clicked, this, [this] { ui::CallHandler([this] { CarregarDados(); }); });

    auto* raiz = new QVBoxLayout(pnlConteudo);
    // General data and prices.
    auto* topo = new QHBoxLayout();
    auto* gerais = new QGroupBox("Informações gerais", pnlConteudo);
    auto* fGerais = new QFormLayout(gerais);
    // The object name is how a box is found later. "fld_" plus a column of kSqlProduto marks a box
    // that Recarregar fills by itself; "box_" marks one that a task handler fills through Caixa. A
    // new fld_ box needs its column in that query.
    auto caixa = [this](QWidget* pai, const std::string& nome) {
        auto* e = new QLineEdit(pai);
        e->setObjectName(QDlgEstatisticaProduto(nome));
        e->setReadOnly(true);
        return e;
    };
    const std::pair<const char*, const char*> camposGerais[] = {
        {"Codigo", "acodproduto"}, {"Descrição", "adescricao"},   {"Und", "aunidade"},           {"Grupo", "classe"},
        {"Subgrupo", "subclasse"}, {"Referência", "areferencia"}, {"Observações", "aobservacao"}};
    for (const auto& [rotulo, coluna] : camposGerais)
        fGerais->addRow(rotulo, caixa(gerais, std::string("fld_") + coluna));
    auto* precos = new QGroupBox("PREÇOS", pnlConteudo);
    auto* fPrecos = new QFormLayout(precos);
    const std::pair<const char*, const char*> camposPrecos[] = {{"Custo", "nprecocusto"},
                                                                {"Contábil", "nprecocontabil"},
                                                                {"Varejo à Vista", "nprecovendaliq"},
                                                                {"Atacado à Vista", "nprecoatacado_av"},
                                                                {"Varejo à Prazo", "nprecovenda"},
                                                                {"Atacado à Prazo", "nprecoatacado_ap"},
                                                                {"Cliente A", "npreco_a"},
                                                                {"Cliente B", "npreco_b"}};
    for (const auto& [rotulo, coluna] : camposPrecos)
        fPrecos->addRow(rotulo, caixa(precos, std::string("fld_") + coluna));
    topo->addWidget(gerais, 3);
    topo->addWidget(precos, 1);
    raiz->addLayout(topo);

    pgcPrincipal = new QTabWidget(pnlConteudo);
    pgcPrincipal->setObjectName("pgcPrincipal");
    raiz->addWidget(pgcPrincipal, 1);

    // F2: purchases against sales.
    tsComprasVendas = new QWidget();
    {
        auto* l = new QGridLayout(tsComprasVendas);
        // Builds four month boxes with a label above each, plus the average. For prefix "mc" the
        // names run from lbl_mc_1 and box_mc_1 to lbl_mc_4 and box_mc_4, then box_mc_media. The
        // labels stay empty until AoMedias knows which months they stand for.
        auto medias = [&](const char* titulo, const char* prefixo) {
            auto* g = new QGroupBox(titulo, tsComprasVendas);
            auto* f = new QGridLayout(g);
            for (int i = 1; i <= 4; ++i) {
                auto* r = new QLabel(g);
                r->setObjectName(QDlgEstatisticaProduto(rtl::Format("lbl_%s_%d", prefixo, i)));
                f->addWidget(r, 0, i - 1);
                f->addWidget(caixa(g, rtl::Format("box_%s_%d", prefixo, i)), 1, i - 1);
            }
            f->addWidget(new QLabel("Média: ", g), 0, 4);
            f->addWidget(caixa(g, rtl::Format("box_%s_media", prefixo)), 1, 4);
            return g;
        };
        l->addWidget(medias("Media de Compras", "mc"), 0, 0);
        l->addWidget(medias("Media de Vendas", "mv"), 1, 0);
        auto* resumo = new QGroupBox("Resumo das últimas movimentações", tsComprasVendas);
        auto* f = new QGridLayout(resumo);
        const std::pair<const char*, const char*> movs[] = {{"Pedido de Compra", "ped_compra"},
                                                            {"NF de Entrada", "nf_entrada"},
                                                            {"Pedido de Venda", "ped_venda"},
                                                            {"NF de Saída", "nf_saida"}};
        int linha = 0;
        for (const auto& [rotulo, nome] : movs) {
            f->addWidget(new QLabel(rotulo, resumo), linha, 0);
            f->addWidget(caixa(resumo, std::string("box_") + nome + "_data"), linha, 1);
            f->addWidget(caixa(resumo, std::string("box_") + nome + "_qtde"), linha, 2);
            ++linha;
        }
        l->addWidget(resumo, 0, 1, 2, 1);
        graficos_->comprasVendas = new QChartView(tsComprasVendas);
        graficos_->comprasVendas->setObjectName("chtComprasVendas");
        graficos_->comprasVendas->chart()->setTitle("Comparativo das Compras X Vendas (Últimos 12 Meses)");
        l->addWidget(graficos_->comprasVendas, 2, 0, 1, 2);
        l->setRowStretch(2, 1);
    }
    pgcPrincipal->addTab(tsComprasVendas, "F2 - Compras X Vendas");

    // The page and the chart are passed as references to pointers, so the call sets the dialog's
    // and Graficos' own pointers. They must be set before the rights are applied and before
    // Placeholders is used.
    auto abaGrafico = [this](QWidget*& aba, QChartView*& grafico, const char* nome, const char* titulo,
                             const char* rotulo) {
        aba = new QWidget();
        auto* l = new QVBoxLayout(aba);
        grafico = new QChartView(aba);
        grafico->setObjectName(nome);
        grafico->chart()->setTitle(titulo);
        l->addWidget(grafico);
        pgcPrincipal->addTab(aba, rotulo);
    };
    abaGrafico(tsHistPrecos, graficos_->histPrecos, "chtHistPrecos", "Histórico de alteração de preços",
               "F3 - Histórico de Preços");
    abaGrafico(tsConsumo, graficos_->consumo, "chtConsumo", "Evolução do Consumo", "F4 - Consumo");

    tsEstoque = new QWidget();
    {
        auto* l = new QGridLayout(tsEstoque);
        auto* info = new QGroupBox("Informações do Estoque", tsEstoque);
        auto* f = new QFormLayout(info);
        const std::pair<const char*, const char*> est[] = {{"Estoque Inicial", "nestoqinicial"},
                                                           {"Estoque Mínimo", "nestoquemin"},
                                                           {"Estoque Máximo", "nestoquemax"},
                                                           {"Ponto de Ressup.", "npontoressup"}};
        for (const auto& [rotulo, coluna] : est) f->addRow(rotulo, caixa(info, std::string("fld_") + coluna));
        l->addWidget(info, 0, 0);
        // The footer is optional: the reservations grid passes none and so has no total.
        auto grupo = [&](const char* titulo, QTableWidget*& grade, const char* nome, int lin, int col,
                         QTableWidget** rodape = nullptr, const char* nomeRodape = nullptr) {
            auto* g = new QGroupBox(titulo, tsEstoque);
            auto* v = new QVBoxLayout(g);
            // No gap, so that the footer looks like the last row of the grid above it.
            v->setSpacing(0);
            grade = NovaGrade(g, nome);
            v->addWidget(grade);
            if (rodape) {
                *rodape = NovoRodape(g, *grade, nomeRodape);
                v->addWidget(*rodape);
            }
            l->addWidget(g, lin, col);
        };
        grupo("Lista de Reservas ", grdReservas, "grdReservas", 0, 1);
        grupo("Estoque por Setor", grdEstoqueSetor, "grdEstoqueSetor", 1, 0, &grdEstoqueSetorRodape,
              "grdEstoqueSetorRodape");
        grupo("Estoque Aguardando Chegada", grdAguardandoChegada, "grdAguardandoChegada", 1, 1,
              &grdAguardandoChegadaRodape, "grdAguardandoChegadaRodape");
    }
    pgcPrincipal->addTab(tsEstoque, "F5 - Estoque");

    tsCaracteristicas = new QWidget();
    {
        auto* l = new QVBoxLayout(tsCaracteristicas);
        memCaracteristicas = new QTextEdit(tsCaracteristicas);
        memCaracteristicas->setObjectName("memCaracteristicas");
        memCaracteristicas->setReadOnly(true);
        l->addWidget(memCaracteristicas);
    }
    pgcPrincipal->addTab(tsCaracteristicas, "F6 - Características");

    tsUltimas = new QWidget();
    {
        auto* l = new QVBoxLayout(tsUltimas);
        auto* gc = new QGroupBox("Histórico de Compras", tsUltimas);
        (new QVBoxLayout(gc))->addWidget(grdHistCompras = NovaGrade(gc, "grdHistCompras"));
        auto* gv = new QGroupBox("Histórico de Vendas", tsUltimas);
        (new QVBoxLayout(gv))->addWidget(grdHistVendas = NovaGrade(gv, "grdHistVendas"));
        l->addWidget(gc);
        l->addWidget(gv);
    }
    pgcPrincipal->addTab(tsUltimas, "F7 - Ultimas Compras/Vendas");

    auto* rodape = new QHBoxLayout();
    lblInfoLoad = new QLabel(pnlConteudo);
    lblInfoLoad->setObjectName("lblInfoLoad");
    Gauge1 = new QProgressBar(pnlConteudo);
    Gauge1->setObjectName("Gauge1");
    rodape->addWidget(lblInfoLoad);
    rodape->addWidget(Gauge1, 1);
    raiz->addLayout(rodape);
    Gauge1->hide();

    // Rights, applied once.
    const bool verCompras = ambiente_.temPermissao("VER_HIST_CP_PRD");
    const bool verVendas = ambiente_.temPermissao("VER_HIST_VD_PRD");
    grdHistCompras->setEnabled(verCompras);
    grdHistVendas->setEnabled(verVendas);
    pgcPrincipal->setTabVisible(pgcPrincipal->indexOf(tsUltimas), verCompras || verVendas);
    pgcPrincipal->setTabVisible(pgcPrincipal->indexOf(tsHistPrecos), ambiente_.temPermissao("VER_HIST_PR_PRD"));
    pgcPrincipal->setTabVisible(pgcPrincipal->indexOf(tsConsumo), ambiente_.temPermissao("VER_CONSUMO_PRD"));
    pgcPrincipal->setTabVisible(pgcPrincipal->indexOf(tsComprasVendas), ambiente_.temPermissao("VER_CV_PRD"));
}

// done() already waits for the tasks, but a dialog destroyed without being closed passes only
// through here. The flag is cleared before the wait, so a handler that runs during it returns at
// once instead of touching widgets.
TfrmDlgEstatisticaProduto::~TfrmDlgEstatisticaProduto() {
    // No handler may reach the dialog from here on; wait for what still runs.
    *vivo_ = false;
    runner_->TerminateAll();
    runner_->WaitAll();
}

void TfrmDlgEstatisticaProduto::Mostrar(const std::string& produto) { Mostrar(AmbientePadrao(), produto); }

// The product code is set before the dialog runs, because the first showEvent already loads by it.
void TfrmDlgEstatisticaProduto::Mostrar(const TAmbienteEstatisticaProduto& ambiente, const std::string& produto) {
    TfrmDlgEstatisticaProduto dlg(nullptr, ambiente);
    dlg.SetCodigoProduto(produto);
    ui::ExecDialog(dlg);
}

// These three lookups return null for a name the constructor did not create. The handlers use the
// result without a check, so names such as "mv_1" or "nf_saida_data" must stay in step with the
// constructor.
QLineEdit* TfrmDlgEstatisticaProduto::Campo(const std::string& coluna) const {
    return findChild<QLineEdit*>(QDlgEstatisticaProduto("fld_" + coluna));
}
QLineEdit* TfrmDlgEstatisticaProduto::Caixa(const std::string& nome) const {
    return findChild<QLineEdit*>(QDlgEstatisticaProduto("box_" + nome));
}
QLabel* TfrmDlgEstatisticaProduto::RotuloMes(const std::string& nome) const {
    return findChild<QLabel*>(QDlgEstatisticaProduto("lbl_" + nome));
}

// Searches with find, so that asking for an unknown series returns an empty list and does not add
// an entry to the map.
TfrmDlgEstatisticaProduto::TPontos TfrmDlgEstatisticaProduto::Serie(const std::string& nome) const {
    auto it = graficos_->series.find(nome);
    return it == graficos_->series.end() ? TPontos{} : it->second;
}

// Loads on the first showing only; hiding and showing the dialog again keeps the data. The flag is
// cleared before the load, so a load that fails is not repeated by the next show event.
void TfrmDlgEstatisticaProduto::showEvent(QShowEvent* event) {
    TfrmDlgOkCancelHelpApp::showEvent(event);
    if (!primeiraExibicao_) return;
    primeiraExibicao_ = false;
    pgcPrincipal->setCurrentWidget(tsComprasVendas);
    ui::CallHandler([this] { Recarregar(); });
}

// Accepting and rejecting both end in done(), so this covers either way of closing. Unlike in the
// destructor, vivo_ is still true here and the widgets exist. The base class closes the dialog
// only after the wait.
void TfrmDlgEstatisticaProduto::done(int r) {
    // Late success handlers still fill the panels while the tasks end.
    runner_->TerminateAll();
    runner_->WaitAll();
    TfrmDlgOkCancelHelpApp::done(r);
}

// The key's distance from F2 picks the page: F4 is 2, the consumption page. The array must
// therefore follow the numbers written on the tabs. The key of a hidden page is consumed without
// changing the page, so the shortcut does not get round the rights. With Shift, Ctrl or Alt held,
// the key goes to the base class.
bool TfrmDlgEstatisticaProduto::FormKeyDown(QKeyEvent& key) {
    if ((key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == Qt::NoModifier &&
        key.key() >= Qt::Key_F2 && key.key() <= Qt::Key_F7) {
        QWidget* paginas[] = {tsComprasVendas, tsHistPrecos, tsConsumo, tsEstoque, tsCaracteristicas, tsUltimas};
        const int i = pgcPrincipal->indexOf(paginas[key.key() - Qt::Key_F2]);
        if (pgcPrincipal->isTabVisible(i)) pgcPrincipal->setCurrentIndex(i);
        return true;
    }
    return TfrmDlgOkCancelHelpApp::FormKeyDown(key);
}

// The widgets that wait for a background task: sixteen boxes and the three charts.
// MarcarCarregando greys them all, and each handler passes its own share to Concluir to bring them
// back. The two average boxes are filled by AoMedias but are not marked.
std::vector<QWidget*> TfrmDlgEstatisticaProduto::Placeholders() const {
    std::vector<QWidget*> v;
    for (const char* n : {"ped_compra_data", "ped_compra_qtde", "nf_entrada_data", "nf_entrada_qtde", "ped_venda_data",
                          "ped_venda_qtde", "nf_saida_data", "nf_saida_qtde", "mv_1", "mv_2", "mv_3", "mv_4", "mc_1",
                          "mc_2", "mc_3", "mc_4"})
        v.push_back(Caixa(n));
    v.push_back(graficos_->comprasVendas);
    v.push_back(graficos_->histPrecos);
    v.push_back(graficos_->consumo);
    return v;
}

void TfrmDlgEstatisticaProduto::MarcarCarregando() {
    for (QWidget* w : Placeholders()) {
        w->setStyleSheet("background-color: silver;");
        w->setCursor(Qt::WaitCursor);
    }
}

// Besides restoring the look it counts one finished load, so a handler must call it exactly once,
// after filling its widgets. A second call would hide the gauge too early.
void TfrmDlgEstatisticaProduto::Concluir(const std::vector<QWidget*>& alvos) {
    for (QWidget* w : alvos) {
        w->setStyleSheet("background-color: white;");
        w->unsetCursor();
    }
    ContarCarga();
}

// Advances the gauge by one step. With 12 loads expected, the 5th sets it to 5 of 12 and the 12th
// hides it and clears the text.
void TfrmDlgEstatisticaProduto::ContarCarga() {
    ++carregados_;
    // The maximum is kept at 1 or more because a QProgressBar whose range is 0 to 0 shows an
    // endless busy animation.
    Gauge1->setMaximum(std::max(esperados_, 1));
    Gauge1->setValue(std::min(carregados_, esperados_));
    const bool carregando = carregados_ < esperados_;
    Gauge1->setVisible(carregando);
    lblInfoLoad->setVisible(carregando);
    lblInfoLoad->setText(carregando ? "Carregando informações..." : "");
}

// Empties the product data only. The task boxes are greyed but keep their old text until their
// handlers write the new one.
void TfrmDlgEstatisticaProduto::Limpar() {
    carregados_ = 0;
    esperados_ = 0;
    lblInfoLoad->clear();
    MarcarCarregando();
    for (QLineEdit* e : findChildren<QLineEdit*>(QRegularExpression("^fld_"))) e->clear();
    memCaracteristicas->clear();
}

// Full load: the product row is read on the dialog's own connection, then CarregarDados fetches
// the rest. A code that is not found leaves the boxes blank and the other loads still start.
void TfrmDlgEstatisticaProduto::Recarregar() {
    Limpar();
    if (!ambiente_.conexao) throw rtl::Exception("A conexão com o banco de dados foi encerrada");
    db::Statement& st = db::Open(ambiente_.conexao->Database(), ambiente_.conexao->Transaction(), kSqlProduto,
                                 {{"ident_produto", rtl::Variant(produto_)}});
    if (st.Fetch()) {
        const bool verCusto = ambiente_.temPermissao("PRODUTOS");
        for (QLineEdit* e : findChildren<QLineEdit*>(QRegularExpression("^fld_"))) {
            const std::string coluna = e->objectName().mid(4).toStdString();
            // Without the PRODUTOS right, the cost and accounting prices stay blank, as Limpar has
            // just emptied them.
            if (!verCusto && (coluna == "nprecocusto" || coluna == "nprecocontabil")) continue;
            const int i = st.ColumnIndex(coluna);
            const db::FieldType tipo = st.Column(i).type;
            // Columns starting with "npreco" are shown as money: 1234.5 gets a thousands separator
            // and two decimals. Stock figures such as nestoquemin go through TextoValor and keep
            // their own decimals. The null test keeps a missing price blank instead of 0.00.
            const bool preco = coluna.rfind("npreco", 0) == 0;
            e->setText(QDlgEstatisticaProduto(preco && !st.IsNull(i) ? rtl::FormatFloat(",0.00", st.AsDouble(i))
                                                                     : TextoValor(st, i, tipo)));
        }
        // The unit must be known before CarregarDados, because the task handlers append it to
        // their quantities. It and the blob are read while the row is still current, before the
        // Close below.
        unidade_ = rtl::TrimRight(st.AsString(st.ColumnIndex("aunidade")));
        memCaracteristicas->setPlainText(QDlgEstatisticaProduto(st.ReadBlob(st.ColumnIndex("aobs_complementar"))));
    }
    st.Close();
    CarregarDados();
}

void TfrmDlgEstatisticaProduto::CarregarDados() {
    // A new load cycle: what the tasks of an earlier cycle bring is left out.
    carregados_ = 0;
    // Three steps are counted here and in AbrirListasEstoque: the ContarCarga below, one after the
    // sector stock and one after the other two lists. IniciarTarefas adds its tasks, so with all
    // nine the total is 12. It has to run before the lists: otherwise the count would reach 3 of 3
    // and hide the gauge before a task had started.
    esperados_ = 3;
    lblInfoLoad->setText("Carregando informações...");
    lblInfoLoad->show();
    Gauge1->show();
    ContarCarga();
    IniciarTarefas();
    AbrirListasEstoque();
}

// Runs on the dialog's own connection and finishes before it returns, unlike the tasks. Each
// statement lives in its own block, so it is gone before the next one is opened.
void TfrmDlgEstatisticaProduto::AbrirListasEstoque() {
    if (!ambiente_.conexao) throw rtl::Exception("A conexão com o banco de dados foi encerrada");
    db::Database& banco = ambiente_.conexao->Database();
    db::Transaction& tx = ambiente_.conexao->Transaction();
    {
        db::Statement st(banco, tx, kSqlEstoqueSetor);
        st.SetParam("ACODPRODUTO", rtl::Variant(produto_));
        st.SetParam("ACODEMPRESA", rtl::Variant(ambiente_.empresa));
        st.Open();
        PreencherGrade(*grdEstoqueSetor, st,
                       {{"NOME", "Estoque"},
                        {"NESTOQATUAL", "Disponível"},
                        {"NESTOQRESERV", "Reservado"},
                        {"NESTOQBLOQ", "Ag. Marc. Preço"}});
        // The sums name grid columns by position: 1, 2 and 3 are the three quantities listed
        // above. Reordering the columns means changing these numbers; the same holds for the 4,
        // Qtde, in the awaited purchases.
        PreencherRodape(*grdEstoqueSetorRodape, *grdEstoqueSetor, {{0, "TOTAL"}}, {1, 2, 3});
    }
    ContarCarga();
    {
        db::Statement st(banco, tx, SqlReservas());
        st.SetParam("acodproduto", rtl::Variant(produto_));
        st.Open();
        PreencherGrade(*grdReservas, st,
                       {{"NUMERO", "Pedido"},
                        {"DATAEMISSAO", "Data"},
                        {"VENDEDOR_ID", "Vendedor"},
                        {"NOME_VENDEDOR", "Nome"},
                        {"QUANT", "Quant"}});
    }
    {
        db::Statement st(banco, tx, SqlAguardandoChegada());
        st.SetParam("acodproduto", rtl::Variant(produto_));
        st.Open();
        PreencherGrade(*grdAguardandoChegada, st,
                       {{"NUM_PED", "No. Pedido"},
                        {"DATAEMISSAO", "Data"},
                        {"COD_FORN", "Código"},
                        {"NOME_FORN", "Nome"},
                        {"QTDE", "Qtde"},
                        {"PRAZO_ENTREGA", "Dias"},
                        {"DATA_ENTREGA", "Data Prevista"},
                        {"COD_TRANSP", "Código"},
                        {"NOME_TRANSP", "Nome"},
                        {"DESCR_TIPO_FRETE", "Tipo de Frete"}});
        PreencherRodape(*grdAguardandoChegadaRodape, *grdAguardandoChegada, {}, {4});
    }
    ContarCarga();
}

void TfrmDlgEstatisticaProduto::IniciarTarefas() {
    MarcarCarregando();
    std::vector<std::unique_ptr<core::TCustomTask>> tarefas;
    std::weak_ptr<bool> vivo = vivo_;
    // After a second refresh ciclos_ is 2, and a late task of cycle 1 returns without filling or
    // counting, so it cannot overwrite newer data or push the new gauge forward.
    const int ciclo = ++ciclos_;
    // A handler fills its panel only while the dialog lives and its load
    // cycle is the current one.
    auto ligar = [&](std::unique_ptr<core::TCustomTask> t, std::function<void(core::TCustomTask&)> h) {
        // The handler keeps a weak pointer and tests it first. The order of the tests matters:
        // ciclos_ is a member, so it may be read only once the dialog is known to be alive.
        t->SetOnSuccess([this, vivo, ciclo, h = std::move(h)](core::TCustomTask& s) {
            const auto v = vivo.lock();
            if (!v || !*v || ciclo != ciclos_) return;
            h(s);
        });
        tarefas.push_back(std::move(t));
    };
    const std::string& e = ambiente_.empresa;
    const TCriarConexaoEstatistica& c = ambiente_.novaConexao;
    ligar(std::make_unique<TCarregarMediaVendasTask>(c, e, produto_),
          [this](core::TCustomTask& t) { AoMedias(t, true); });
    ligar(std::make_unique<TCarregarDadosUltPedCompraTask>(c, e, produto_),
          [this](core::TCustomTask& t) { AoUltimoPedido(t, true); });
    ligar(std::make_unique<TCarregarDadosUltPedVendaTask>(c, e, produto_),
          [this](core::TCustomTask& t) { AoUltimoPedido(t, false); });
    ligar(std::make_unique<TCarregarGraficoMovEstoqueTask>(c, e, produto_),
          [this](core::TCustomTask& t) { AoMovEstoque(t); });
    ligar(std::make_unique<TCarregarGraficoComprasVendasTask>(c, e, produto_),
          [this](core::TCustomTask& t) { AoComprasVendas(t); });
    ligar(std::make_unique<TCarregarGraficoHistPrecosTask>(c, e, produto_),
          [this](core::TCustomTask& t) { AoHistPrecos(t); });
    ligar(std::make_unique<TCarregarMediaComprasTask>(c, e, produto_),
          [this](core::TCustomTask& t) { AoMedias(t, false); });
    if (ambiente_.temPermissao("VER_HIST_VD_PRD"))
        ligar(std::make_unique<TCarregarHistVendasTask>(c, e, produto_),
              [this](core::TCustomTask& t) { AoHistorico(t, false); });
    if (ambiente_.temPermissao("VER_HIST_CP_PRD"))
        ligar(std::make_unique<TCarregarHistComprasTask>(c, e, produto_),
              [this](core::TCustomTask& t) { AoHistorico(t, true); });
    // The size is taken before the vector is moved away, and the expected total is raised before
    // RunAll, so that a task that ends quickly is counted against the full number.
    tarefasIniciadas_ = static_cast<int>(tarefas.size());
    esperados_ += tarefasIniciadas_;
    runner_->RunAll(std::move(tarefas));
}

// Serves both history grids and also fills the matching line of the summary, the entry note for
// purchases and the exit note for sales.
void TfrmDlgEstatisticaProduto::AoHistorico(core::TCustomTask& t, bool compras) {
    const json& linhas = t.GetJson() ? *t.GetJson() : json::array();
    if (compras) {
        PreencherGrade(*grdHistCompras, linhas,
                       {{"dentsaid", "Data"},
                        {"documento", "NF"},
                        {"arazaosocial", "Fornecedor"},
                        {"nqtde", "Qtde"},
                        {"npreco", "Pr. Unit"},
                        {"vr_unit_ipi_frt", "+IPI+Frete"},
                        {"nprecocusto", "Pr. Custo"}});
    } else {
        PreencherGrade(*grdHistVendas, linhas,
                       {{"dvenda", "Data"},
                        {"documento", "NF/CF"},
                        {"anome", "Cliente"},
                        {"nqtde", "Qtde"},
                        {"npreco", "Pr. Unit"}});
    }
    const std::string nome = compras ? "nf_entrada" : "nf_saida";
    // Row 0 is used as the latest movement, so the task must deliver the newest row first. With no
    // rows both boxes are blanked, which also removes what an earlier load had left there.
    const bool tem = linhas.is_array() && !linhas.empty();
    Caixa(nome + "_data")
        ->setText(tem ? QDlgEstatisticaProduto(Texto(linhas[0], compras ? "dentsaid" : "dvenda")) : QString());
    Caixa(nome + "_qtde")
        ->setText(tem ? QDlgEstatisticaProduto(rtl::FloatToStr(Numero(linhas[0], "nqtde")) + " " + unidade_)
                      : QString());
    Concluir({Caixa(nome + "_data"), Caixa(nome + "_qtde")});
}

void TfrmDlgEstatisticaProduto::AoUltimoPedido(core::TCustomTask& t, bool compra) {
    const json j = t.GetJson() ? *t.GetJson() : json::object();
    const std::string nome = compra ? "ped_compra" : "ped_venda";
    Caixa(nome + "_data")->setText(QDlgEstatisticaProduto(Texto(j, "dataemissao")));
    // The quantity is read as text here, unlike nqtde in AoHistorico, so the task must send
    // sum_qtde as a string.
    Caixa(nome + "_qtde")->setText(QDlgEstatisticaProduto(Texto(j, "sum_qtde") + " " + unidade_));
    Concluir({Caixa(nome + "_data"), Caixa(nome + "_qtde")});
}

void TfrmDlgEstatisticaProduto::AoMedias(core::TCustomTask& t, bool vendas) {
    const json j = t.GetJson() ? *t.GetJson() : json::object();
    const std::string p = vendas ? "mv" : "mc";
    const rtl::TDateTime hoje = rtl::Date();
    std::vector<QWidget*> alvos;
    for (int i = 1; i <= 4; ++i) {
        // m_01 is the oldest month: four back for sales, three back for purchases.
        const int atras = vendas ? 5 - i : 4 - i;
        RotuloMes(rtl::Format("%s_%d", p, i))
            ->setText(QDlgEstatisticaProduto(rtl::FormatDateTime("mmm/yy", rtl::IncMonth(hoje, -atras))));
        // Box number and payload key go together: i = 2 fills "mv_2" or "mc_2" from "m_02". A
        // month missing from the payload shows as 0 with the unit.
        QLineEdit* c = Caixa(rtl::Format("%s_%d", p, i));
        c->setText(
            QDlgEstatisticaProduto(rtl::FloatToStr(Numero(j, rtl::Format("m_%.2d", i).c_str())) + " " + unidade_));
        alvos.push_back(c);
    }
    Caixa(p + "_media")->setText(QDlgEstatisticaProduto(rtl::FormatFloat("0.00", Numero(j, "media")) + " " + unidade_));
    Concluir(alvos);
}

void TfrmDlgEstatisticaProduto::AoComprasVendas(core::TCustomTask& t) {
    // Both references stay valid although the second lookup may insert, because a std::map does
    // not move its elements.
    TPontos& compras = graficos_->series["Compras"];
    TPontos& vendas = graficos_->series["Vendas"];
    compras.clear();
    vendas.clear();
    // A payload that is missing or no array leaves both series empty. The chart is still redrawn
    // and the load still counted, so old bars do not remain and the gauge moves on.
    if (t.GetJson() && t.GetJson()->is_array()) {
        for (const json& m : *t.GetJson()) {
            compras.emplace_back(Texto(m, "mes_ano"), Numero(m, "qtde_compras"));
            vendas.emplace_back(Texto(m, "mes_ano"), Numero(m, "qtde_vendas"));
        }
    }
    graficos_->Desenhar(*graficos_->comprasVendas, {"Compras", "Vendas"}, {}, "Quantidade");
    Concluir({graficos_->comprasVendas});
}

void TfrmDlgEstatisticaProduto::AoHistPrecos(core::TCustomTask& t) {
    TPontos& venda = graficos_->series["Preco Venda"];
    TPontos& compra = graficos_->series["Preço Compra"];
    venda.clear();
    compra.clear();
    if (t.GetJson() && t.GetJson()->is_array()) {
        for (const json& m : *t.GetJson()) {
            // Both series get a point for each row, even when a price is missing and becomes 0.
            // That keeps them the same length, so the dates taken from the first line series fit
            // the other one too.
            venda.emplace_back(Texto(m, "data"), Numero(m, "nprecovenda"));
            compra.emplace_back(Texto(m, "data"), Numero(m, "nprecocompra"));
        }
    }
    graficos_->Desenhar(*graficos_->histPrecos, {}, {"Preço Compra", "Preco Venda"}, "Valor");
    Concluir({graficos_->histPrecos});
}

// Works on its arguments alone, so it can be checked without a dialog. The payload is an object
// keyed by year, each year an array of objects with mes_1 to mes_12; for anoCorrente 2024 the keys
// "2023" and "2024" are read. If several objects carry the same month, the last one wins. Missing
// years or months leave their entries as TConsumo created them.
TfrmDlgEstatisticaProduto::TConsumo TfrmDlgEstatisticaProduto::CalcularConsumo(const json& payload, int anoCorrente) {
    TConsumo c;
    auto preencher = [&](int ano, double(&valores)[12]) {
        const std::string chave = std::to_string(ano);
        if (!payload.is_object() || !payload.contains(chave) || !payload[chave].is_array()) return;
        for (const json& obj : payload[chave]) {
            for (int m = 1; m <= 12; ++m) {
                const std::string k = rtl::Format("mes_%d", m);
                if (obj.contains(k) && obj[k].is_number()) valores[m - 1] = obj[k].get<double>();
            }
        }
    };
    preencher(anoCorrente - 1, c.anoPassado);
    preencher(anoCorrente, c.anoCorrente);
    // October to December of the previous year, then the current year.
    double a[15];
    for (int i = 0; i < 3; ++i) a[i] = c.anoPassado[9 + i];
    for (int i = 0; i < 12; ++i) a[3 + i] = c.anoCorrente[i];
    // Thirteen averages, each over three neighbouring months; k stops at 12 so that a[k + 2] ends
    // at a[14]. With 30, 60 and 90 in October to December and 0 in January, the first is 60 and
    // the second 50. Drawn by index, the first falls on January, so a month shows the mean of the
    // three before it and the thirteenth lies past December.
    for (int k = 0; k <= 12; ++k) c.media.push_back((a[k] + a[k + 1] + a[k + 2]) / 3);
    return c;
}

void TfrmDlgEstatisticaProduto::AoMovEstoque(core::TCustomTask& t) {
    const TConsumo c = CalcularConsumo(t.GetJson() ? *t.GetJson() : json::object(), rtl::YearOf(rtl::Date()));
    TPontos& passado = graficos_->series["Ano passado"];
    TPontos& corrente = graficos_->series["Ano corrente"];
    TPontos& media = graficos_->series["Media de Consumo (MM3)"];
    passado.clear();
    corrente.clear();
    media.clear();
    for (int m = 1; m <= 12; ++m) {
        // The year 2000 is a mere carrier: only the month's short name is taken from the date.
        const std::string nome = rtl::FormatDateTime("mmm", rtl::EncodeDate(2000, m, 1));
        passado.emplace_back(nome, c.anoPassado[m - 1]);
        corrente.emplace_back(nome, c.anoCorrente[m - 1]);
    }
    // The averages need no names, since Desenhar takes the categories from "Ano passado", the
    // first bar series. The thirteenth gets the blank category added there.
    for (double v : c.media) media.emplace_back(std::string(), v);
    graficos_->Desenhar(*graficos_->consumo, {"Ano passado", "Ano corrente"}, {"Media de Consumo (MM3)"}, "Quantidade");
    Concluir({graficos_->consumo});
}

}  // namespace forms
