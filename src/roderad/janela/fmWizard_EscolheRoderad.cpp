// TfrmWizard_EscolheRoderad: the order-merge assistant.
#include "db/Firebird.h"

#include "fmWizard_EscolheRoderad.h"

#include <QButtonGroup>
#include <QDate>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "forms/frPeriodo.h"
#include "rtl/Format.h"
#include "ui/DialogService.h"

namespace roderad {

namespace {

// fromStdString reads the bytes as UTF-8, so accented literals and names must reach it in that
// encoding.
QString QWizard(const std::string& s) { return QString::fromStdString(s); }

// Appends a page to abas and hands its layout back through corpo. Each call overwrites corpo, so a
// page's widgets must be added before the next call. The order of the calls sets the page indexes
// that MudarPagina tests.
QWidget* Pagina(QTabWidget* abas, const char* titulo, const char* texto, QVBoxLayout*& corpo) {
    auto* p = new QWidget(abas);
    corpo = new QVBoxLayout(p);
    auto* t = new QLabel(QString::fromUtf8(titulo), p);
    QFont f = t->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    t->setFont(f);
    corpo->addWidget(t);
    // A null or empty text leaves the page with its heading alone.
    if (texto && *texto) {
        auto* l = new QLabel(QString::fromUtf8(texto), p);
        l->setWordWrap(true);
        corpo->addWidget(l);
    }
    abas->addTab(p, QString::fromUtf8(titulo));
    return p;
}

// Row r shows linhas[r], in the same order. MudarPagina relies on this to get from a selected row
// back to its order, so sorting the grid on its own would pick the wrong ones.
void Preencher(QTableWidget* t, const std::vector<TPedidoAUnificar>& linhas) {
    t->setRowCount(static_cast<int>(linhas.size()));
    for (int r = 0; r < static_cast<int>(linhas.size()); ++r) {
        const TPedidoAUnificar& p = linhas[static_cast<std::size_t>(r)];
        // dataEmissao counts days from 30/12/1899, and the cast drops the time of day: 45000.75
        // becomes 45000, shown as 15/03/2023.
        const QDate d = QDate(1899, 12, 30).addDays(static_cast<qint64>(p.dataEmissao));
        // The cells follow the column order of the headers in Grade. The number is padded to six
        // digits, so 123 reads 000123.
        const QStringList celulas = {QWizard(rtl::Format("%.6d", p.numero)), QWizard(p.nomeCliente),
                                     d.toString("dd/MM/yyyy"),
                                     QWizard(rtl::FormatFloat("###,###,##0.00", p.valorPedido))};
        for (int c = 0; c < celulas.size() && c < t->columnCount(); ++c)
            t->setItem(r, c, new QTableWidgetItem(celulas[c]));
    }
}

// Both order grids come from here, so Preencher can fill either. They start without rows and
// cannot be edited.
QTableWidget* Grade(QWidget* pai) {
    auto* t = new QTableWidget(0, 4, pai);
    t->setHorizontalHeaderLabels({"Numero", "Cliente", QWizard("Data Emissão"), "Valor Pedido"});
    // Whole rows are selected because MudarPagina asks isRowSelected, which a single selected cell
    // would not satisfy.
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    t->setColumnWidth(1, 220);
    return t;
}

}  // namespace

// The pages get the indexes 0 welcome, 1 period, 2 results, 3 selected orders, 4 price and 5
// conclusion. MudarPagina uses these numbers, so inserting or moving a page means changing it too.
TfrmWizard_EscolheRoderad::TfrmWizard_EscolheRoderad(std::int32_t clienteId, const std::string& nomeCliente,
                                                     db::Database& banco, db::Transaction& tx, QWidget* parent)
    : forms::TfrmWizard(parent), clienteId_(clienteId), banco_(banco), tx_(tx) {
    setObjectName("frmWizard_EscolheRoderad");
    setWindowTitle("Assistente para mesclagem de pedidos");
    resize(640, 460);
    // The base's first page is replaced by the merge's six pages.
    while (PageControl1->count() > 0) PageControl1->removeTab(0);
    QVBoxLayout* corpo = nullptr;
    Pagina(PageControl1, "Bem-vindo ao 'Assistente de mesclagem de pedidos'",
           "Este assistente o ajuda a mesclar vários pedidos.\n\nPara continuar, clique em 'Avançar'.", corpo);
    corpo->addStretch();

    QWidget* p2 = Pagina(PageControl1, "Informações iniciais.",
                         "Escolha o período dos pedidos que deseja unificar para pesquisar.", corpo);
    auto* form = new QFormLayout;
    edtCodigoCliente = new QLineEdit(QString::number(clienteId), p2);
    edtCodigoCliente->setObjectName("edtCodigoCliente");
    // The customer is only displayed: the search uses clienteId_, not this text.
    edtCodigoCliente->setEnabled(false);
    edtNomeCliente = new QLineEdit(QWizard(nomeCliente), p2);
    edtNomeCliente->setEnabled(false);
    form->addRow("Cliente:", edtCodigoCliente);
    form->addRow("Nome:", edtNomeCliente);
    corpo->addLayout(form);
    fmePeriodo = new forms::TfmePeriodo(p2);
    fmePeriodo->setObjectName("fmePeriodo");
    corpo->addWidget(fmePeriodo);
    corpo->addStretch();

    QWidget* p3 = Pagina(PageControl1, "Resultado da pesquisa.",
                         "Os pedidos foram automaticamente selecionados, se desejar descartar algum pedido, basta "
                         "manter a tecla 'CTRL' pressionada enquanto clica no pedido.",
                         corpo);
    dbgRoderad = Grade(p3);
    dbgRoderad->setObjectName("dbgRoderad");
    // This mode lets selectAll in Pesquisar mark all the rows, and a click then toggles one row
    // without clearing the others.
    dbgRoderad->setSelectionMode(QAbstractItemView::MultiSelection);
    corpo->addWidget(dbgRoderad, 1);

    QWidget* p4 =
        Pagina(PageControl1, "Roderad selecionados.", "A partir desses pedidos, será gerado um só pedido. ", corpo);
    dbgSelecionados = Grade(p4);
    corpo->addWidget(dbgSelecionados, 1);

    QWidget* p5 = Pagina(PageControl1, "Escolha de Preço.",
                         "No caso de haver vários items repetidos com valores diferentes, o que deseja fazer com os "
                         "preços desses items? ",
                         corpo);
    auto* grupo = new QLabel(QString::fromUtf8("Manter Preço..."), p5);
    corpo->addWidget(grupo);
    rgpTipoPreco = new QButtonGroup(this);
    rgpTipoPreco->setObjectName("rgpTipoPreco");
    const char* precos[] = {"Menor", "Média", "Maior"};
    // The button id is the index in precos (0 Menor, 1 Média, 2 Maior). TipoPreco casts it
    // straight to the enum, so the order here must match the enum's values.
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(precos[i]), p5);
        rgpTipoPreco->addButton(b, i);
        corpo->addWidget(b);
    }
    // With one button checked from the start, checkedId never gives the -1 of an empty choice to
    // TipoPreco.
    rgpTipoPreco->button(1)->setChecked(true);
    corpo->addStretch();

    Pagina(PageControl1, "Concluindo o 'Assistente para mesclagem de pedidos'.",
           "Atenção: Os pedidos selecionados serão automaticamente cancelados ao salvar ou finalizar o pedido gerado.",
           corpo);
    corpo->addStretch();
    // With the tab bar hidden, a click on a tab cannot jump past the checks in MudarPagina.
    PageControl1->tabBar()->hide();
    PageControl1->setCurrentIndex(0);

    OnMudarPagina = [this](bool avancar, int atual, int& proxima) { MudarPagina(avancar, atual, proxima); };
}

TTipoPrecoMesclagem TfrmWizard_EscolheRoderad::TipoPreco() const {
    return static_cast<TTipoPrecoMesclagem>(rgpTipoPreco->checkedId());
}

// Replaces the last result and selects all of it again, so rows the user had left out are chosen
// once more after a new search. An empty period bound is passed on as 0.
void TfrmWizard_EscolheRoderad::Pesquisar() {
    const rtl::Variant ini = fmePeriodo->GetInicio(), fim = fmePeriodo->GetFim();
    encontrados_ = PesquisarPedidosAUnificar(banco_, tx_, clienteId_, ini.IsNull() ? 0 : ini.AsDateTime(),
                                             fim.IsNull() ? 0 : fim.AsDateTime());
    Preencher(dbgRoderad, encontrados_);
    dbgRoderad->selectAll();
}

// proxima is a reference: the method refuses a move by writing another page index into it, and
// leaves it alone to let the move go on.
void TfrmWizard_EscolheRoderad::MudarPagina(bool avancar, int atual, int& proxima) {
    if (!avancar) return;
    // Tested on every forward move. From page 0 the user still lands on page 1, but gets no
    // further.
    if (clienteId_ <= 0) {
        ui::MostrarAviso("O cliente selecionado é inválido. Tente novamente!");
        proxima = 1;
        return;
    }
    // Runs whenever page 2 is entered going forward, so a period changed after going back is
    // searched anew.
    if (proxima == 2) Pesquisar();
    if (atual == 2 && proxima == 3) {
        if (encontrados_.empty()) {
            ui::MostrarAviso("As informações não resultou em nenhum pedido!");
            proxima = 2;
            return;
        }
        // Emptied first, because the user may go back and pass here again; otherwise the earlier
        // choice would be added twice.
        selecionados_.clear();
        // With three orders found and row 1 deselected, selecionados_ receives encontrados_[0] and
        // encontrados_[2], in that order.
        for (int r = 0; r < dbgRoderad->rowCount(); ++r)
            if (dbgRoderad->selectionModel()->isRowSelected(r, {}))
                selecionados_.push_back(encontrados_[static_cast<std::size_t>(r)]);
        if (selecionados_.empty()) {
            ui::MostrarAviso("Nenhum pedido foi selecionado!");
            proxima = 2;
            return;
        }
        Preencher(dbgSelecionados, selecionados_);
    }
}

}  // namespace roderad
