// TfrmDlgPesquisa: the base of every search dialog.
#include "fmDlgPesquisa.h"

#include "brevanto/qvIBQuery.h"
#include "ov_api/uFormatador.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CustomEdit.h"
#include "brevanto/dmConnection.h"
#include "brevanto/uLocalConfig.h"
#include "db/Field.h"
#include "db/Firebird.h"
#include "qvButton.h"
#include "qvIconeBusca.h"
#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "ui/DialogService.h"
#include "ui/RegraTexto.h"

namespace forms {

namespace {

// One folder for all search dialogs of the process. It is read each time a path is built, so a
// change also decides where dialogs already open will save.
std::string pastaLayout;

// Rows of the result read at a time: several screenfuls of the grid.
constexpr int kLinhasPorLeitura = 100;

// Shows the wait cursor for the length of a scope. Qt stacks override cursors, so the nested use
// in Pesquisar and AbrirQuery1 stays balanced, and the destructor removes its own entry even when
// a query throws.
struct CursorEspera {
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

void TfrmDlgPesquisa::SetPastaLayout(const std::string& pasta) { pastaLayout = pasta; }

db::Database& TfrmDlgPesquisa::BancoPadrao() {
    if (!brevanto::Connection) throw rtl::Exception("A conexão com o banco de dados foi encerrada");
    return brevanto::Connection->Database();
}

// BancoPadrao() is evaluated before the other constructor starts, so without a connection the
// exception leaves before any widget or query exists.
TfrmDlgPesquisa::TfrmDlgPesquisa(const std::string& formName, QWidget* parent)
    : TfrmDlgPesquisa(formName, BancoPadrao(), parent) {}

TfrmDlgPesquisa::TfrmDlgPesquisa(const std::string& formName, db::Database& bd, QWidget* parent)
    : TfrmDlgOkCancelHelpApp(parent) {
    setObjectName(QString::fromStdString(formName));
    resize(416, 420);
    // With these options a search reads the latest committed version of a row and does not wait
    // for a writer. Both queries hold a plain pointer to this transaction, so it is created before
    // them. AbrirQuery1 starts it when needed, and it stays open between searches until the
    // destructor rolls it back.
    transacao_ = std::make_unique<db::Transaction>(
        bd, std::vector<std::string>{"read_committed", "rec_version", "nowait", "read"});
    query1_ = std::make_unique<brevanto::TqvIBQuery>(&bd, transacao_.get(), "Query1");
    // The result's rows are read as the grid needs them: the first ones show at
    // once however many match, and scrolling on (or the navigator's last
    // record) reads the others.
    query1_->SetPacketRecords(kLinhasPorLeitura);
    query2_ = std::make_unique<brevanto::TqvIBQuery>(&bd, transacao_.get(), "Query2");

    auto* layout = new QVBoxLayout(pnlConteudo);
    auto* busca = layBusca = new QGridLayout();
    auto* lblCampo = new QLabel("&Campo:", pnlConteudo);
    cboCampo = new QComboBox(pnlConteudo);
    cboCampo->setObjectName("cboCampo");
    lblCampo->setBuddy(cboCampo);
    auto* lblWhat = new QLabel("&Procurar por:", pnlConteudo);
    edtWhat = new TqvEdit(pnlConteudo);
    edtWhat->setObjectName("edtWhat");
    edtWhat->setToolTip(QString::fromUtf8(
        "Digite aqui o que você deseja pesquisar.\r\nDICA: Use o caractere % como um caractere coringa. Com ele é "
        "possível pesquisar o conteúdo em qualquer parte. Ex:\r\nPesquisando %MAR% você encontraria os registros onde "
        "MAR estivesse em qualquer parte (início, meio ou fim)"));
    lblWhat->setBuddy(edtWhat);
    btnPesquisar = new TqvButton("Pes&quisar", pnlConteudo);
    btnPesquisar->setObjectName("btnPesquisar");
    btnPesquisar->SetModalResult(ui::mrNone);
    btnPesquisar->setToolTip(
        "Pressione este botão para efetuar a pesquisa pelo valor digitado no campo 'Procurar por'");
    busca->addWidget(lblCampo, 0, 0);
    busca->addWidget(lblWhat, 0, 1);
    busca->addWidget(cboCampo, 1, 0);
    busca->addWidget(edtWhat, 1, 1);
    busca->addWidget(btnPesquisar, 1, 2);
    busca->setColumnStretch(1, 1);
    layout->addLayout(busca);

    auto* linha = layContar = new QHBoxLayout();
    chkContarRegistros = new QCheckBox("Con&tar registros", pnlConteudo);
    chkContarRegistros->setObjectName("chkContarRegistros");
    chkContarRegistros->setToolTip(
        "Marque para ver a quantidade de registros encontrados. Desmarque p/ uma pesquisa mais rápida");
    linha->addWidget(chkContarRegistros);
    linha->addStretch(1);
    // The navigator's pictures; the text stands in before the shared image lists exist.
    auto navButton = [&](const char* text, const char* hint, int imagem) {
        auto* b = new QToolButton(pnlConteudo);
        b->setText(QString::fromUtf8(text));
        const QIcon icone = IconeNavegador(imagem);
        if (!icone.isNull()) {
            b->setIcon(icone);
            b->setIconSize(QSize(30, 20));
            b->setAutoRaise(true);
        }
        b->setToolTip(QString::fromUtf8(hint));
        // Clicking the navigator leaves the focus where it was. This matters because the default
        // button follows the focus between the text box and the grid.
        b->setFocusPolicy(Qt::NoFocus);
        linha->addWidget(b);
        return b;
    };
    btnPrimeiro = navButton("|<", "Primeiro registro", 0);
    btnAnterior = navButton("<", "Registro anterior", 1);
    btnProximo = navButton(">", "Próximo registro", 2);
    btnUltimo = navButton(">|", "Último registro", 3);
    layout->addLayout(linha);

    DBGrid1 = new QTableView(pnlConteudo);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setModel(&model_);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setStyleSheet("QTableView { background-color: rgb(221, 221, 221); }");
    DBGrid1->horizontalHeader()->setSectionsMovable(true);
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    // At least ten result rows show, below the column titles and above a
    // horizontal scroll bar.
    // (The titles' row has no columns yet: its height is the font's.)
    const int titulos = std::max(DBGrid1->horizontalHeader()->sizeHint().height(),
                                 DBGrid1->horizontalHeader()->fontMetrics().height() + 6);
    // Ten rows at the 20 pixel section height, plus titles, scroll bar and both frame edges. With
    // titles of 24, a scroll bar of 16 and a frame of 1 this gives 200 + 24 + 16 + 2 = 242.
    DBGrid1->setMinimumHeight(10 * 20 + titulos + DBGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                              2 * DBGrid1->frameWidth());
    DBGrid1->installEventFilter(this);
    layout->addWidget(DBGrid1, 1);

    pnlDetalhe = new QWidget(pnlConteudo);
    new QFormLayout(pnlDetalhe);
    pnlDetalhe->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlDetalhe);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    // The order fixes the panel numbers used with MostrarStatus: 0 for progress, 1 for the record
    // count, 2 for the ordering. The width 50 also marks the last panel, the one that stretches.
    for (int w : {130, 120, 50}) {
        auto* l = new QLabel(StatusBar1);
        l->setMinimumWidth(w);
        StatusBar1->addWidget(l, w == 50 ? 1 : 0);
        paineis_.push_back(l);
    }
    layoutPrincipal->addWidget(StatusBar1);

    btnOk->SetCaption("&Ok");
    btnCancela->SetCaption("Ca&ncela");
    btnAjuda->SetCaption("Aj&uda");
    // The inherited mrOk would close the dialog without asking whether there is a row. With mrNone
    // the decision stays in OkClick, which the double click on the grid uses too.
    btnOk->SetModalResult(ui::mrNone);
    btnOk->setEnabled(false);
    btnOk->OnClick = [this](TqvButton&) { OkClick(); };
    btnPesquisar->OnClick = [this](TqvButton&) { ui::CallHandler([this] { Pesquisar(); }); };

    connect(cboCampo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int) { ui::CallHandler([this] { ConfigurarCampo(); }); });
    // The default button decides what Enter does: it searches while the user is in the text box,
    // and confirms once a search has found rows or the grid has the focus.
    edtWhat->OnEnter = [this](TqvCustomEdit&) {
        btnPesquisar->SetDefault(true);
        btnOk->SetDefault(false);
    };
    edtWhat->OnChange = [this](TqvCustomEdit&) {
        btnPesquisar->SetDefault(true);
        btnOk->SetDefault(false);
    };
    ui::EscreverMaiusculas(edtWhat);  // a paste too
    edtWhat->OnKeyPress = [](TqvCustomEdit&, char32_t& key) {
        // In these ranges a capital lies 0x20 below its small letter: 0xE9 becomes 0xC9. The
        // division sign 0xF7 is left out because 0xD7 is the multiplication sign, and 0xFF because
        // its capital is outside Latin-1.
        if (key >= 'a' && key <= 'z')
            key = key - 'a' + 'A';
        else if (key >= 0xE0 && key <= 0xFE && key != 0xF7)
            key -= 0x20;  // Latin-1 accented letters
    };
    connect(DBGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex&) { OkClick(); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int c) { ui::CallHandler([this, c] { ClicarTitulo(c); }); });
    // This connection and the next keep the grid's selection and the model's current row the same
    // in both directions. A negative row selects nothing but still refreshes the detail boxes.
    connect(&model_, &ui::TDBGridModel::currentRowChanged, this, [this](int row) {
        if (row >= 0) DBGrid1->selectRow(row);
        AtualizarDetalhes();
    });
    // The selection model was created by the setModel call above. Giving the grid another model
    // later would replace it, and this connection would no longer follow the grid.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now, const QModelIndex&) {
                if (now.isValid()) model_.SetCurrentRow(now.row());
            });
    connect(btnPrimeiro, &QToolButton::clicked, this, [this] {
        if (TemResultado()) query1_->First();
    });
    connect(btnAnterior, &QToolButton::clicked, this, [this] {
        if (TemResultado()) query1_->Prior();
    });
    connect(btnProximo, &QToolButton::clicked, this, [this] {
        if (TemResultado()) query1_->Next();
    });
    connect(btnUltimo, &QToolButton::clicked, this, [this] {
        if (TemResultado()) query1_->Last();
    });

    // Attached only now, so that a row the model reports finds the grid, the detail panel and the
    // connections ready.
    model_.SetDataSet(query1_.get());
    MostrarStatus(-1, "");
}

TfrmDlgPesquisa::~TfrmDlgPesquisa() {
    try {
        // Saved first, while the grid and its columns are still whole. A failure is swallowed
        // because an exception leaving a destructor would end the program.
        SalvarLayout();
    } catch (...) {
    }
    // Nothing of this dialog reacts to the grid any more: a subclass's part of
    // the dialog (its calculated fields, its details) is already gone.
    QObject::disconnect(&model_, nullptr, this, nullptr);
    query1_->OnCalcFields = nullptr;
    query2_->OnCalcFields = nullptr;
    // The order matters: the model lets go of the query before it closes, and both queries close
    // before their transaction ends. The transaction only reads, so the rollback loses nothing.
    model_.SetDataSet(nullptr);
    if (query1_->Active()) query1_->Close();
    if (query2_->Active()) query2_->Close();
    if (transacao_->InTransaction()) transacao_->Rollback();
}

void TfrmDlgPesquisa::SetCampos(const std::vector<std::string>& itens) {
    // Clearing the box and adding the first item both change the current index. Without the block
    // each change would run ConfigurarCampo while the list is still being filled.
    QSignalBlocker block(cboCampo);
    cboCampo->clear();
    for (const auto& i : itens) cboCampo->addItem(QString::fromStdString(i));
}

void TfrmDlgPesquisa::SetColunas(std::vector<ui::TDBGridColumn> colunas) { model_.SetColumns(std::move(colunas)); }

void TfrmDlgPesquisa::AplicarClausulas(const TClausulasPesquisa& q) {
    query1_->SelectList = q.selectList;
    query1_->FromClause = q.from;
    query1_->WhereList.Clear();
    for (const auto& w : q.where) query1_->WhereList.Add(w);
    // The order is only remembered here; ExecutarPesquisa puts it into the query. It replaces an
    // order chosen by clicking a title, even when the new text is empty.
    ordenacao_ = q.orderBy;
}

std::string TfrmDlgPesquisa::ChaveUltimaPesquisa() const {
    // The namespace prefix is needed: without it the name would find this method and not the free
    // function.
    return forms::ChaveUltimaPesquisa(objectName().toStdString());
}

std::string TfrmDlgPesquisa::ArquivoLayout() const { return ArquivoLayoutNaPasta(objectName().toStdString()); }

std::string TfrmDlgPesquisa::ArquivoLayoutNaPasta(const std::string& nomeGrade) {
    std::string nome = ArquivoLayoutGrade(nomeGrade);
    if (pastaLayout.empty()) return nome;
    return (std::filesystem::path(pastaLayout) / nome).string();
}

void TfrmDlgPesquisa::MostrarStatus(int painel, const std::string& texto) {
    // Panel -1 writes the text to all panels, which is how the bar is cleared. A number outside
    // the list writes nothing.
    for (int i = 0; i < static_cast<int>(paineis_.size()); ++i)
        if (painel == -1 || painel == i) paineis_[static_cast<std::size_t>(i)]->setText(QString::fromStdString(texto));
    // Painted at once, because the query that usually follows blocks the event loop and the
    // waiting message would otherwise not appear in time.
    StatusBar1->repaint();
}

std::string TfrmDlgPesquisa::TextoStatus(int painel) const {
    // Unlike MostrarStatus, a number outside the list throws std::out_of_range here, and so does
    // -1, which turns into a huge index.
    return paineis_.at(static_cast<std::size_t>(painel))->text().toStdString();
}

bool TfrmDlgPesquisa::TemResultado() const { return query1_->Active() && !query1_->IsEmpty(); }

std::string TfrmDlgPesquisa::CampoOrdenacao(int coluna) {
    // The index counts visible columns only, as the grid's titles do. Outside that range the name
    // is empty, and AlternarOrdenacao passes it on as it is.
    if (coluna < 0 || coluna >= model_.VisibleColumnCount()) return {};
    return model_.VisibleColumn(coluna).fieldName;
}

void TfrmDlgPesquisa::AlternarOrdenacao(int coluna) {
    ordenacao_ = forms::AlternarOrdenacao(ordenacao_, CampoOrdenacao(coluna));
}

void TfrmDlgPesquisa::AtualizarBotoes() {
    btnPesquisar->SetDefault(false);
    // After a search without rows neither button is the default.
    btnOk->SetDefault(TemResultado());
}

void TfrmDlgPesquisa::FecharQuery1() {
    if (query1_->Active()) query1_->Close();
    btnOk->setEnabled(false);
    // Clearing all panels keeps the old count and ordering from standing beside the next result.
    MostrarStatus(-1, "");
}

// The CPF and CNPJ columns of a result show through their masks; the rows
// keep the numbers as stored.
void TfrmDlgPesquisa::FormatarDocumentos(db::TDataSet& resultado) {
    // Fields are found by their name in the result, so a select list must give a column one of
    // these names for the mask to apply. Names that are absent are passed over.
    for (const char* nome : {"ACPF", "ACGC", "CPF_CNPJ", "CPF", "CNPJ"})
        if (db::TField* f = resultado.FindField(nome))
            f->OnGetText = [](db::TField& campo, std::string& texto, bool exibir) {
                texto = campo.AsString();
                if (exibir) texto = core::FormatarCpfCnpj(texto);
            };
}

void TfrmDlgPesquisa::AbrirQuery1() {
    MostrarStatus(0, "Aguarde, processando...");
    CursorEspera espera;
    if (!transacao_->InTransaction()) transacao_->Start();
    // The grid's query reads only a packet at a time, so its total is not known on opening. A
    // separate statement counts with the same source and conditions: 350 matches show as "Qtd
    // registros: 350" while the grid has read only its first 100.
    if (chkContarRegistros->isChecked()) {
        query2_->SelectList = "Count(*)";
        query2_->FromClause = query1_->FromClause;
        query2_->WhereList.Clear();
        query2_->WhereList.AddStrings(query1_->WhereList);
        query2_->GroupByClause.clear();
        query2_->HavingClause.clear();
        query2_->OrderByClause.clear();
        query2_->RebuildSQL();
        query2_->Open();
        MostrarStatus(1, "Qtd registros: " + query2_->Fields()[0].AsString());
        query2_->Close();
    }
    query1_->Open();
    FormatarDocumentos(*query1_);
    btnOk->setEnabled(!query1_->IsEmpty());
    MostrarStatus(0, "");
    // Called directly, so the detail boxes also go blank when the result is empty.
    AtualizarDetalhes();
}

void TfrmDlgPesquisa::ExecutarPesquisa() {
    FecharQuery1();
    // Every clause set here starts empty, so nothing of the last search remains if MontarSQL
    // leaves one out.
    query1_->SelectList.clear();
    query1_->FromClause.clear();
    query1_->WhereList.Clear();
    query1_->OrderByClause.clear();
    MontarSQL();
    // Applied after MontarSQL, so a remembered order wins over one that MontarSQL wrote into the
    // query. When none is remembered, the one from MontarSQL stays.
    if (!ordenacao_.empty()) query1_->OrderByClause = ordenacao_;
    query1_->RebuildSQL();
    AbrirQuery1();
}

void TfrmDlgPesquisa::Pesquisar() {
    // Validation refuses a search by throwing. It runs before anything is closed, so the previous
    // result and the buttons then stay as they were.
    ValidarPesquisa();
    {
        CursorEspera espera;
        ExecutarPesquisa();
    }
    AtualizarBotoes();
}

void TfrmDlgPesquisa::ClicarTitulo(int coluna) {
    if (!TemResultado()) return;
    // The conditions of the last search are reused and MontarSQL is not called, so text typed
    // since then has no effect on the reordered result.
    AlternarOrdenacao(coluna);
    // Keeps the grid from following the close and reopen. Each DisableControls needs its
    // EnableControls, so the failure path restores it before passing the exception on.
    query1_->DisableControls();
    try {
        FecharQuery1();
        query1_->OrderByClause = ordenacao_;
        query1_->RebuildSQL();
        AbrirQuery1();
    } catch (...) {
        query1_->EnableControls();
        throw;
    }
    query1_->EnableControls();
    // Written last, because FecharQuery1 has just cleared this panel.
    MostrarStatus(2, "Ordernado por: " + model_.ColumnTitle(coluna));
}

void TfrmDlgPesquisa::CarregarUltimaPesquisa() {
    std::string texto = brevanto::LocalConfig().ReadString(ChaveUltimaPesquisa(), "");
    if (auto r = DecodificarUltimaPesquisa(texto)) {
        // Restoring the field must not run ConfigurarCampo yet, since the text is not restored;
        // showEvent calls it once both are in place. A stored text that cannot be decoded leaves
        // the initial field and text alone.
        QSignalBlocker block(cboCampo);
        cboCampo->setCurrentIndex(r->campo);
        edtWhat->SetText(r->valor);
    }
    edtWhat->selectAll();
}

void TfrmDlgPesquisa::SalvarUltimaPesquisa() {
    brevanto::LocalConfig().WriteString(ChaveUltimaPesquisa(),
                                        CodificarUltimaPesquisa(cboCampo->currentIndex(), edtWhat->Text()));
}

void TfrmDlgPesquisa::CarregarLayout() { CarregarLayoutGrade(model_, ArquivoLayout()); }

void TfrmDlgPesquisa::CarregarLayoutGrade(ui::TDBGridModel& modelo, const std::string& arquivo) {
    std::ifstream in(arquivo, std::ios::binary);
    if (!in) return;
    std::stringstream s;
    s << in.rdbuf();
    std::vector<std::string> conhecidas;
    for (const auto& c : modelo.Columns()) conhecidas.push_back(c.fieldName);
    auto lidas = forms::LerLayoutGrade(s.str(), conhecidas);
    // A file that yields no columns leaves the declared ones unchanged, so the grid is not
    // emptied.
    if (lidas.empty()) return;
    std::vector<ui::TDBGridColumn> novas;
    // The file sets order, title, width and visibility; all else is copied from the declared
    // column. With A, B and C declared and a file naming C then A, the result is C, A, B.
    for (const auto& l : lidas)
        for (const auto& c : modelo.Columns())
            if (rtl::AnsiUpperCase(c.fieldName) == rtl::AnsiUpperCase(l.fieldName)) {
                ui::TDBGridColumn n = c;
                n.title = l.title;
                n.width = l.width;
                n.visible = l.visible;
                novas.push_back(n);
            }
    for (const auto& c : modelo.Columns()) {  // declared columns the file does not name stay at the end
        bool listed = false;
        // The names in the new list are copies of the declared ones, so a plain comparison is
        // enough here, while the match against the file above ignores case.
        for (const auto& n : novas) listed = listed || n.fieldName == c.fieldName;
        if (!listed) novas.push_back(c);
    }
    modelo.SetColumns(std::move(novas));
}

namespace {

// A column's width in characters and in pixels: that many digits (codes,
// numbers and dates are the widest texts per character) and a margin; the
// one is the other's inverse, so a layout saved and opened again keeps its
// widths.
int PorCaractereColuna(const QFontMetrics& fm) {
    // The floor of 1 protects the division in CaracteresDaColuna.
    return std::max({1, fm.averageCharWidth(), fm.horizontalAdvance(QChar('0'))});
}
// With digits 7 pixels wide and an average character of 6, ten characters take 10 * 7 + 2 * 6 = 82
// pixels.
int PixelsDaColuna(const QFontMetrics& fm, int caracteres) {
    return caracteres * PorCaractereColuna(fm) + 2 * fm.averageCharWidth();
}
// Half a character is added to round to the nearest: at the same font 82 pixels give (82 - 12 + 3)
// / 7 = 10, and 86 give 77 / 7 = 11. A column narrower than its margin counts as 0.
int CaracteresDaColuna(const QFontMetrics& fm, int pixels) {
    const int porCaractere = PorCaractereColuna(fm);
    return std::max(0, pixels - 2 * fm.averageCharWidth() + porCaractere / 2) / porCaractere;
}

}  // namespace

void TfrmDlgPesquisa::SalvarLayout() {
    // A dialog destroyed without having been shown never read the file, and saving would overwrite
    // the user's layout with the declared columns.
    if (!layoutCarregado_) return;
    SalvarLayoutGrade(model_, *DBGrid1, ArquivoLayout());
}

void TfrmDlgPesquisa::SalvarLayoutGrade(const ui::TDBGridModel& modelo, const QTableView& grade,
                                        const std::string& arquivo) {
    if (modelo.Columns().empty()) return;
    std::vector<TColunaLayout> cols;
    const QHeaderView* h = grade.horizontalHeader();
    // Visible columns in the order the user left them, then the hidden ones.
    for (int v = 0; v < h->count(); ++v) {
        // Dragging a title changes only the position on screen, v. The model still knows the
        // column by its logical index, so the name, title and width are looked up with that.
        int logical = h->logicalIndex(v);
        const ui::TDBGridColumn& c = modelo.VisibleColumn(logical);
        int width = CaracteresDaColuna(grade.fontMetrics(), h->sectionSize(logical));
        cols.push_back({c.fieldName, modelo.ColumnTitle(logical), width, true});
    }
    // Hidden columns have no section in the header to measure, so they keep the width the model
    // holds, already in characters.
    for (const auto& c : modelo.Columns())
        if (!c.visible) cols.push_back({c.fieldName, c.title, c.width, false});
    std::ofstream out(arquivo, std::ios::binary | std::ios::trunc);
    out << TextoLayoutGrade(cols);
}

void TfrmDlgPesquisa::AplicarLargurasGrade(const ui::TDBGridModel& modelo, QTableView& grade) {
    // A width in characters, never narrower than the column's title.
    const QFontMetrics fm = grade.fontMetrics();
    const QFontMetrics titulos = grade.horizontalHeader()->fontMetrics();
    // A width of 0 leaves the column at the grid's own width. For 5 characters at 47 pixels under
    // a title that needs 72, the column gets 72.
    for (int i = 0; i < modelo.VisibleColumnCount(); ++i)
        if (const int caracteres = modelo.VisibleColumn(i).width; caracteres > 0) {
            const int titulo =
                titulos.horizontalAdvance(QString::fromStdString(modelo.ColumnTitle(i))) + 2 * fm.averageCharWidth();
            grade.setColumnWidth(i, std::max(PixelsDaColuna(fm, caracteres), titulo));
        }
}

QLabel* TfrmDlgPesquisa::AdicionarCampoDetalhe(const std::string& rotulo, const std::string& campo) {
    auto* box = new QLabel(pnlDetalhe);
    box->setObjectName(QString::fromStdString("edt" + campo));
    box->setStyleSheet("QLabel { background-color: rgb(224, 224, 224); border: 1px solid gray; padding: 1px; }");
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    static_cast<QFormLayout*>(pnlDetalhe->layout())->addRow(QString::fromStdString(rotulo), box);
    // The panel owns the box. This list only pairs it with its field name, so that
    // AtualizarDetalhes can refill it when the current row changes.
    detalhes_.emplace_back(box, campo);
    return box;
}

void TfrmDlgPesquisa::AtualizarDetalhes() {
    bool ativo = TemResultado();
    for (auto& [box, campo] : detalhes_) {
        // Without rows, or when the result lacks the field, the box is blanked and does not keep
        // the value of an earlier row.
        db::TField* f = ativo ? query1_->FindField(campo) : nullptr;
        box->setText(f ? QString::fromStdString(TextoDetalhe(campo, *f)) : QString());
    }
}

std::string TfrmDlgPesquisa::TextoDetalhe(const std::string&, db::TField& f) { return f.DisplayText(); }

void TfrmDlgPesquisa::OkClick() {
    if (TemResultado()) SetModalResult(ui::mrOk);
}

void TfrmDlgPesquisa::showEvent(QShowEvent* event) {
    TfrmDlgOkCancelHelpApp::showEvent(event);
    // The steps below belong to the first show only. Showing the dialog again keeps the field,
    // text and column widths the user left.
    if (mostrado_) return;
    mostrado_ = true;
    if (!layoutCarregado_) {
        CarregarLayout();
        // From here on the destructor may save the layout. The widths are applied after loading
        // because the file can change them.
        layoutCarregado_ = true;
        AplicarLargurasGrade(model_, *DBGrid1);
        // The dialog widens, as far as the screen lets it, to show every column.
        int colunas = DBGrid1->verticalScrollBar()->sizeHint().width() + 2 * DBGrid1->frameWidth() + 4;
        for (int i = 0; i < model_.VisibleColumnCount(); ++i) colunas += DBGrid1->columnWidth(i);
        const int falta = colunas - DBGrid1->width();
        if (falta > 0) {
            // Only the shortfall is added, so the space around the grid stays the same. Columns
            // needing 700 pixels in a grid of 398 widen a 416 pixel dialog by 302, to 718.
            int largura = width() + falta;
            QPoint posicao = pos();
            if (const QScreen* tela = screen()) {
                const QRect livre = tela->availableGeometry();
                largura = std::min(largura, livre.width() - 8);
                // Moving left by half the growth keeps the dialog's centre, within the screen's
                // free area. The inner max keeps the upper bound from dropping below the lower
                // one, which std::clamp does not allow.
                posicao.setX(std::clamp(posicao.x() - (largura - width()) / 2, livre.left(),
                                        std::max(livre.left(), livre.right() - largura)));
            }
            if (largura > width()) {
                Redimensionar(QSize(largura, height()));
                move(posicao);
            }
        }
    }
    ui::CallHandler([this] { CarregarUltimaPesquisa(); });
    std::vector<std::string> itens;
    for (int i = 0; i < cboCampo->count(); ++i) itens.push_back(cboCampo->itemText(i).toStdString());
    cboCampo->setToolTip(QString::fromStdString(HintCampos(itens)));
    QToolTip::showText(cboCampo->mapToGlobal(QPoint(2, 2)), cboCampo->toolTip(), cboCampo);
    edtWhat->setFocus();
    // Runs after the last search is restored, so it sets up the field the user will actually see.
    ui::CallHandler([this] { ConfigurarCampo(); });
    // Selected once more after ConfigurarCampo, so the first key typed replaces the restored text.
    edtWhat->selectAll();
}

void TfrmDlgPesquisa::done(int result) {
    // The search is remembered whatever the result code is, Cancel included.
    ui::CallHandler([this] { SalvarUltimaPesquisa(); });
    TfrmDlgOkCancelHelpApp::done(result);
}

bool TfrmDlgPesquisa::FormKeyDown(QKeyEvent& key) {
    const Qt::KeyboardModifiers mods = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::NoModifier && key.key() >= Qt::Key_F2 && key.key() <= Qt::Key_F8) {
        // F2 is field 0 and F8 field 6. A key beyond the last field changes nothing but is still
        // consumed.
        int indice = key.key() - Qt::Key_F2;
        if (indice < cboCampo->count()) {
            cboCampo->setCurrentIndex(indice);
            // Setting the index signals only a real change, so this call covers the key of the
            // field already chosen. On a change ConfigurarCampo can run twice, and overrides must
            // bear that.
            ui::CallHandler([this] { ConfigurarCampo(); });
            btnPesquisar->SetDefault(true);
            btnOk->SetDefault(false);
        }
        return true;
    }
    if (edtWhat->hasFocus() && (key.key() == Qt::Key_PageUp || key.key() == Qt::Key_PageDown ||
                                key.key() == Qt::Key_Up || key.key() == Qt::Key_Down)) {
        // The keys that browse rows leave the text box and take effect in the grid at once, so the
        // first press already moves the row.
        DBGrid1->setFocus();
        if (TemResultado()) {
            int row = std::max(0, model_.CurrentRow());
            // A viewport of 200 pixels with 20 pixel rows pages by 10. The inner max prevents a
            // division by zero, and the outer one makes a very low grid still move one row.
            int page = std::max(1, DBGrid1->viewport()->height() / std::max(1, DBGrid1->rowHeight(0)));
            switch (key.key()) {
                case Qt::Key_Up:
                    row -= 1;
                    break;
                case Qt::Key_Down:
                    row += 1;
                    break;
                case Qt::Key_PageUp:
                    row -= page;
                    break;
                default:
                    row += page;
                    break;
            }
            // Page Down from row 95 by 10 in a model of 100 rows stops at 99. The range is valid
            // because TemResultado has ruled out an empty result.
            model_.SetCurrentRow(std::clamp(row, 0, model_.rowCount() - 1));
        }
        return true;
    }
    return TfrmDlgOkCancelHelpApp::FormKeyDown(key);
}

bool TfrmDlgPesquisa::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1) {
        if (event->type() == QEvent::FocusIn) {
            btnOk->SetDefault(true);
            btnPesquisar->SetDefault(false);
        } else if (event->type() == QEvent::FocusOut) {
            btnOk->SetDefault(false);
        } else if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            // Ctrl+End goes to the result's last row, read or not yet.
            if (k->key() == Qt::Key_End && (k->modifiers() & Qt::ControlModifier)) {
                if (TemResultado()) ui::CallHandler([this] { query1_->Last(); });
                // Consumed even without a result, so the table's own Ctrl+End does not act as
                // well.
                return true;
            }
            QString t = k->text();
            // Typing in the grid starts a new search text. The character replaces what was in the
            // box and the cursor goes behind it, so "s" then "i" gives "SI". Ctrl and Alt
            // combinations stay with the grid.
            if (!t.isEmpty() && t.at(0).isPrint() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                edtWhat->setFocus();
                edtWhat->SetText(rtl::AnsiUpperCase(t.toStdString()));
                edtWhat->setCursorPosition(static_cast<int>(edtWhat->text().size()));
                return true;
            }
        }
    }
    return TfrmDlgOkCancelHelpApp::eventFilter(watched, event);
}

// ---- TfrmDlgPesquisaPessoa

TfrmDlgPesquisaPessoa::TfrmDlgPesquisaPessoa(const std::string& formName, db::Database& banco, QWidget* parent)
    : TfrmDlgPesquisa(formName, banco, parent) {
    SetCampos({"Codigo", "Nome"});
    // This change does signal, but during construction a virtual call stops at this class, so a
    // descendant's ConfigurarCampo first runs for it in showEvent.
    cboCampo->setCurrentIndex(1);
}

void TfrmDlgPesquisaPessoa::ValidarPesquisa() {
    // Only the code search needs a text, and blanks alone do not count. An empty name goes
    // through.
    if (cboCampo->currentIndex() == 0 && QString::fromStdString(edtWhat->Text()).trimmed().isEmpty()) {
        ui::MostrarAviso("Digite o código a pesquisar");
        // Leaves by an exception, which stops Pesquisar before it closes the current result.
        rtl::Abort();
    }
}

}  // namespace forms
