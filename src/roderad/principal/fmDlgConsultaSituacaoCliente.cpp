// The customer-situation window and its report.
#include "fmDlgConsultaSituacaoCliente.h"
#include "brevanto/dmBaseRoderad.h"
#include "db/Firebird.h"
#include "roderad/relatorios/qrSituacaoCliente.h"

#include "brevanto/uConstantes.h"
#include "forms/qvButton.h"
#include "ov_api/uPermissoes.h"
#include "ov_api/uString.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uGradePaginada.h"
#include "uSituacaoClienteRegras.h"
#include "ui/DialogService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

namespace roderad {

namespace {

// One row of a statement's result as texts by column.
struct TColuna {
    const char* titulo;
    std::function<std::string(db::Statement&)> texto;
};

// A NULL becomes an empty text, and the blanks that pad fixed-width columns are cut, so cells and
// comparisons such as status or kind see the bare value.
std::string Texto(db::Statement& st, int col) {
    return st.IsNull(col) ? std::string() : rtl::TrimRight(st.AsString(col));
}
// A NULL counts as zero. The sums and averages below rely on this: over no rows the database
// returns NULL, and the box shows 0,00.
double Valor(db::Statement& st, int col) { return st.IsNull(col) ? 0.0 : st.AsDouble(col); }
// An empty date gives an empty text, not a date zero. In the masks "nn" stands for minutes, since
// "mm" is the month.
std::string Data(db::Statement& st, int col, const char* mascara = "dd/mm/yyyy") {
    return st.IsNull(col) ? std::string() : rtl::FormatDateTime(mascara, st.AsDateTime(col));
}
std::string Dinheiro(double v) { return rtl::FormatFloat("###,###,##0.00", v); }

// A grid filled by hand through Linha. It has no columns until Titulos or setColumnCount gives it
// some, and the parent widget owns it.
QTableWidget* Grade(QWidget* pai, const char* nome) {
    auto* g = new QTableWidget(pai);
    g->setObjectName(nome);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->verticalHeader()->setVisible(false);
    return g;
}

void Titulos(QTableWidget* g, std::initializer_list<const char*> titulos) {
    QStringList t;
    for (const char* s : titulos) t << QString::fromUtf8(s);
    // The columns have to exist before they are labelled: setHorizontalHeaderLabels names existing
    // columns and creates none.
    g->setColumnCount(t.size());
    g->setHorizontalHeaderLabels(t);
}

// Appends one row at the end. The texts go into the columns by position, so their order must be
// that of the grid's headings, and the columns must already exist or the cells are lost. The table
// takes ownership of the items.
void Linha(QTableWidget* g, const std::vector<std::string>& textos) {
    const int r = g->rowCount();
    g->insertRow(r);
    for (std::size_t c = 0; c < textos.size(); ++c)
        g->setItem(r, static_cast<int>(c), new QTableWidgetItem(QString::fromStdString(textos[c])));
}

// A grid over a paged model. The view does not own the model, which needs a parent of its own, and
// its selection model is available only once setModel has run, so signals are connected after this
// call. Single selection gives the detail grids one current row to follow.
QTableView* GradePaginada(QWidget* pai, const char* nome, TModeloGradePaginada* modelo) {
    auto* g = new QTableView(pai);
    g->setObjectName(nome);
    g->setModel(modelo);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    return g;
}

QCheckBox* Marca(QWidget* pai, const char* nome, const char* texto) {
    auto* c = new QCheckBox(QString::fromUtf8(texto), pai);
    c->setObjectName(nome);
    // Shown, not edited.
    c->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Without focus the space bar cannot toggle the box either; the mouse is already ignored.
    c->setFocusPolicy(Qt::NoFocus);
    return c;
}

// Only "T" counts as yes. An empty flag, and so a NULL read through Texto, is no.
bool Sim(const std::string& flag) { return rtl::Trim(flag) == "T"; }

// Read-only rather than disabled, so the user can still select and copy the text.
QLineEdit* Campo(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setReadOnly(true);
    return e;
}

// Runs a load; a failure is shown and the rest of the dialog goes on.
void Tentar(const std::function<void()>& carga) { ui::CallHandler(carga); }

}  // namespace

// Builds the pages and their connections but reads no data: the customer's code is set only after
// construction, and the loading waits for showEvent. The loaders find cells and columns by
// position, so the headings given here and the texts written there must change together.
TfrmDlgConsultaSituacaoCliente::TfrmDlgConsultaSituacaoCliente(TAmbienteSituacaoCliente ambiente, QWidget* parent)
    : TfrmDlgOkCancelHelpApp(parent), a_(std::move(ambiente)) {
    setObjectName("frmDlgConsultaSituacaoCliente");
    setWindowTitle(QString::fromUtf8("Consulta Situação do Cliente"));
    Permissoes = a_.permissoes;
    // The lambda carries its own copy of the environment, so the report does not depend on this
    // dialog's member.
    Imprimir = [a = a_](int codigo) { TqrSituacaoCliente::Executar(a, codigo); };
    btnAjuda->setText("&Imprimir");
    btnAjuda->setToolTip(QString::fromUtf8("Clique aqui para imprimir a situação do cliente."));
    btnAjuda->setEnabled(true);
    // The help button serves for printing. Imprimir and CodCliente are read at the click, not now,
    // because the code is still to be set when this runs.
    btnAjuda->OnClick = [this](forms::TqvButton&) { Imprimir(CodCliente); };

    auto* layout = new QVBoxLayout(pnlConteudo);
    auto* cab = new QGridLayout();
    auto rotulo = [this](const char* t) { return new QLabel(QString::fromUtf8(t), pnlConteudo); };
    edtCodigo = Campo(pnlConteudo, "edtCodigo");
    edtNome = Campo(pnlConteudo, "edtNome");
    edtCnpj = Campo(pnlConteudo, "edtCnpj");
    edtCpf = Campo(pnlConteudo, "edtCpf");
    edtFone = Campo(pnlConteudo, "edtFone");
    edtFax = Campo(pnlConteudo, "edtFax");
    edtCelular = Campo(pnlConteudo, "edtCelular");
    edtEmail = Campo(pnlConteudo, "edtEmail");
    edtCreditoDisponivel = Campo(pnlConteudo, "edtCreditoDisponivel");
    lblFone = rotulo("Fone");
    lblFax = rotulo("Fax");
    lblCelular = rotulo("Celular");
    lblFone->setObjectName("lblFone");
    lblFax->setObjectName("lblFax");
    lblCelular->setObjectName("lblCelular");
    edtApelido = Campo(pnlConteudo, "edtApelido");
    edtRG = Campo(pnlConteudo, "edtRG");
    edtIE = Campo(pnlConteudo, "edtIE");
    edtTipoCadastro = Campo(pnlConteudo, "edtTipoCadastro");
    edtDataCadastro = Campo(pnlConteudo, "edtDataCadastro");
    edtEmailNFe = Campo(pnlConteudo, "edtEmailNFe");
    edtNascimento = Campo(pnlConteudo, "edtNascimento");
    cbxCRT = new QComboBox(pnlConteudo);
    cbxCRT->setObjectName("cbxCRT");
    // The item data "1" and "3" are what CarregarCliente looks up; a caption can change freely,
    // the data cannot.
    cbxCRT->addItem("1 - Simples Nacional", "1");
    cbxCRT->addItem("3 - Regime Normal", "3");
    cbxCRT->setCurrentIndex(-1);
    cbxCRT->setEnabled(false);
    chkOrgaoPublico = Marca(pnlConteudo, "chkOrgaoPublico", "Órgao Público");
    // Three label and box pairs a line, so the whole dialog fits a 1366 x 768 screen.
    auto par = [cab](int linha, int coluna, QWidget* r, QWidget* caixa, int colunas = 1) {
        // Each pair takes two grid columns: pair 1 has its label in column 2 and its box in column
        // 3. A wider box spans onwards, so "Nome" with 3 covers columns 3 to 5.
        cab->addWidget(r, linha, 2 * coluna);
        cab->addWidget(caixa, linha, 2 * coluna + 1, 1, colunas);
    };
    par(0, 0, rotulo("Codigo"), edtCodigo);
    par(0, 1, rotulo("Nome"), edtNome, 3);
    par(1, 0, rotulo("Apelido"), edtApelido);
    par(1, 1, rotulo("Tipo de Cadastro"), edtTipoCadastro);
    par(1, 2, rotulo("Data do Cadastro"), edtDataCadastro);
    par(2, 0, rotulo("CNPJ"), edtCnpj);
    par(2, 1, rotulo("CPF"), edtCpf);
    par(2, 2, rotulo("RG"), edtRG);
    par(3, 0, rotulo("IE"), edtIE);
    par(3, 1, rotulo("CRT"), cbxCRT);
    // The check box carries its own caption, so it takes both columns (4 and 5) of the third pair.
    cab->addWidget(chkOrgaoPublico, 3, 4, 1, 2);
    par(4, 0, lblFone, edtFone);
    par(4, 1, lblFax, edtFax);
    par(4, 2, lblCelular, edtCelular);
    par(5, 0, rotulo("E-mail"), edtEmail);
    par(5, 1, rotulo("E-Mail NF-e"), edtEmailNFe);
    par(5, 2, rotulo("Data de Nascimento"), edtNascimento);
    auto* rotuloCredito = rotulo("Crédito Disponível");
    par(6, 0, rotuloCredito, edtCreditoDisponivel);
    // Store credit (returns and exchanges) under the customer's CPF or CNPJ;
    // the account's own figures are on "F2 - Financeiro".
    const QString dicaCredito = QString::fromUtf8(
        "Crédito em loja (trocas e devoluções) no CPF/CNPJ do cliente; o saldo da conta está em F2 - Financeiro");
    rotuloCredito->setToolTip(dicaCredito);
    edtCreditoDisponivel->setToolTip(dicaCredito);
    // The odd columns hold the boxes and share the spare width; the label columns stay as narrow
    // as their texts.
    for (int c : {1, 3, 5}) cab->setColumnStretch(c, 1);
    layout->addLayout(cab);

    pgcPaginas = new QTabWidget(pnlConteudo);
    pgcPaginas->setObjectName("pgcPaginas");
    layout->addWidget(pgcPaginas);

    // F2 - Financeiro
    // The receivables on the left, the account's data beside them.
    tsFinanceiro = new QWidget(pgcPaginas);
    tsFinanceiro->setObjectName("tsFinanceiro");
    auto* f2Linha = new QHBoxLayout(tsFinanceiro);
    auto* f2 = new QVBoxLayout();
    // The receivables get three parts of the spare width against one for the account's data added
    // further down.
    f2Linha->addLayout(f2, 3);
    lblPagosEmDia = new QLabel(tsFinanceiro);
    lblPagosEmAtraso = new QLabel(tsFinanceiro);
    lblTitulosAVencer = new QLabel(tsFinanceiro);
    lblPagosEmDia->setObjectName("lblPagosEmDia");
    lblPagosEmAtraso->setObjectName("lblPagosEmAtraso");
    lblTitulosAVencer->setObjectName("lblTitulosAVencer");
    for (auto* l : {lblPagosEmDia, lblPagosEmAtraso, lblTitulosAVencer}) f2->addWidget(l);
    grdAtraso = Grade(tsFinanceiro, "grdAtraso");
    // Thirteen headings, matched one by one by the cells CarregarFinanceiro writes.
    Titulos(grdAtraso, {"Doc Nº", "Parc", "Tipo Doc", "Emissão", "Vencto", "Vr. Nominal", "Atraso", "Vr. Juros",
                        "Vr. Multa", "Vr. A Pagar", "Nº Pedido", "Nº Nota", "Observação"});
    f2->addWidget(grdAtraso);
    // This zero and the one of the total below stay on show when the load fails or there is no
    // database.
    lblQtdeAtraso = new QLabel("0", tsFinanceiro);
    lblQtdeAtraso->setObjectName("lblQtdeAtraso");
    lblTotalAtraso = new QLabel("R$ 0,00", tsFinanceiro);
    lblTotalAtraso->setObjectName("lblTotalAtraso");
    auto* totaisAtraso = new QHBoxLayout();
    auto* rotuloQtde = new QLabel("Qtde:", tsFinanceiro);
    rotuloQtde->setBuddy(lblQtdeAtraso);
    auto* rotuloTotal = new QLabel("Total:", tsFinanceiro);
    rotuloTotal->setBuddy(lblTotalAtraso);
    totaisAtraso->addWidget(rotuloQtde);
    totaisAtraso->addWidget(lblQtdeAtraso);
    totaisAtraso->addSpacing(24);
    totaisAtraso->addWidget(rotuloTotal);
    totaisAtraso->addWidget(lblTotalAtraso);
    totaisAtraso->addStretch(1);
    f2->addLayout(totaisAtraso);
    // Left without headings here: five of its titles come from the company's situations, which
    // CarregarFinanceiro sets with the data.
    grdSituacao = Grade(tsFinanceiro, "grdSituacao");
    f2->addWidget(grdSituacao);
    auto* conta = new QFormLayout();
    edtLimite = Campo(tsFinanceiro, "edtLimite");
    edtSaldoDevedor = Campo(tsFinanceiro, "edtSaldoDevedor");
    edtSaldoDisponivel = Campo(tsFinanceiro, "edtSaldoDisponivel");
    conta->addRow(QString::fromUtf8("Limite de Crédito"), edtLimite);
    conta->addRow("Saldo Devedor", edtSaldoDevedor);
    conta->addRow(QString::fromUtf8("Saldo Disponível"), edtSaldoDisponivel);
    edtDataCriacao = Campo(tsFinanceiro, "edtDataCriacao");
    edtDataUltMov = Campo(tsFinanceiro, "edtDataUltMov");
    conta->addRow(QString::fromUtf8("Data da Criação"), edtDataCriacao);
    conta->addRow("Data do Ult. Mov.", edtDataUltMov);
    chkChecaLimite = Marca(tsFinanceiro, "chkChecaLimite", "Checa Limite");
    chkBloqueada = Marca(tsFinanceiro, "chkBloqueada", "Bloqueada");
    chkPermiteSaldoNegativo = Marca(tsFinanceiro, "chkPermiteSaldoNegativo", "Permite Saldo Negativo");
    conta->addRow(chkChecaLimite);
    conta->addRow(chkBloqueada);
    conta->addRow(chkPermiteSaldoNegativo);
    memMotivoBloqueio = new QPlainTextEdit(tsFinanceiro);
    memMotivoBloqueio->setObjectName("memMotivoBloqueio");
    memMotivoBloqueio->setReadOnly(true);
    // Room for about four lines of text: with a line spacing of 16 pixels the box stops at 76.
    memMotivoBloqueio->setMaximumHeight(4 * memMotivoBloqueio->fontMetrics().lineSpacing() + 12);
    conta->addRow("Motivo Bloqueio", memMotivoBloqueio);
    edtSaldoDisponivel->setToolTip(QString::fromUtf8("Limite de crédito da conta menos o saldo devedor"));
    f2Linha->addLayout(conta, 1);
    pgcPaginas->addTab(tsFinanceiro, "F2 - Financeiro");

    // F3 - Produtos Comprados
    tsProdutos = new QWidget(pgcPaginas);
    tsProdutos->setObjectName("tsProdutos");
    auto* f3 = new QVBoxLayout(tsProdutos);
    ProdutosComprados = new TModeloGradePaginada(
        {QString::fromUtf8("Código"), QString::fromUtf8("Referência"), QString::fromUtf8("Cód. Barras"),
         QString::fromUtf8("Descrição"), QString::fromUtf8("Preço Unit."), "Qtde"},
        [](db::Statement& st) {
            TLinhaGrade l;
            // Column numbers follow the select in CarregarProdutos. Column 0, the customer, is not
            // shown and goes into the keys.
            l.Textos = {Texto(st, 1),
                        Texto(st, 2),
                        Texto(st, 3),
                        Texto(st, 4),
                        rtl::FormatFloat(",0.00", Valor(st, 5)),
                        rtl::FormatFloat("0.###", Valor(st, 6))};
            // The detail's parameters: customer and product.
            l.Chaves = {std::to_string(st.AsInteger(0)), Texto(st, 1)};
            return l;
        },
        10, this);
    ProdutosComprados->setObjectName("ProdutosComprados");
    grdProdutos = GradePaginada(tsProdutos, "grdProdutos", ProdutosComprados);
    f3->addWidget(grdProdutos);
    // The 15 in this sentence repeats the "first 15" of the query in CarregarDocumentosProduto;
    // the two must change together.
    f3->addWidget(
        new QLabel(QString::fromUtf8(
                       "Documento referentes aos produtos comprados (apenas os 15 primeiros registros são exibidos)"),
                   tsProdutos));
    grdDocumentos = Grade(tsProdutos, "grdDocumentos");
    Titulos(grdDocumentos, {"Data Compra", "No. Documento", "Pedido No.", "Modelo", "Preço Unit.", "Qtde"});
    f3->addWidget(grdDocumentos);
    // Moving to another product reloads the documents below. CarregarProdutos also relies on this
    // signal: it selects the first row and lets the connection fill the detail.
    connect(grdProdutos->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual, const QModelIndex&) { CarregarDocumentosProduto(atual.row()); });
    pgcPaginas->addTab(tsProdutos, "F3 - Produtos Comprados");

    // F4 - Compras por Pgto
    tsComprasPgto = new QWidget(pgcPaginas);
    tsComprasPgto->setObjectName("tsComprasPgto");
    auto* f4 = new QVBoxLayout(tsComprasPgto);
    auto* vista = new QChartView(tsComprasPgto);
    vista->setObjectName("grfComprasPgto");
    // CarregarComprasPgto casts this member back to QChartView without a check, so it must not be
    // given a widget of another class.
    grfComprasPgto = vista;
    f4->addWidget(vista);
    pgcPaginas->addTab(tsComprasPgto, "F4 - Compras por Pgto");

    // F5 - Pending orders
    tsPendentes = new QWidget(pgcPaginas);
    tsPendentes->setObjectName("tsPendentes");
    auto* f5 = new QVBoxLayout(tsPendentes);
    PedidosPendentes = new TModeloGradePaginada(
        {"Tipo", QString::fromUtf8("Número"), "Nome", "Vendedor", "Data", "Vr. Pedido", "Status", "Forma de Pagamento",
         QString::fromUtf8("Observação")},
        [](db::Statement& st) {
            // Column numbers follow the select in CarregarPendentes, where the status appears
            // twice (2 and 6) and the type's letter comes last (15). A column inserted there
            // shifts the ones read here.
            const std::string tipo = Texto(st, 15);
            const std::string status = Texto(st, 2);
            TLinhaGrade l;
            // Nine texts in the order of the headings. The number is padded to eleven digits, so
            // 538 shows as 00000000538, and a row of type "O" shows dashes instead of a status.
            l.Textos = {Texto(st, 5),
                        rtl::Format("%.11d", st.AsInteger(1)),
                        Texto(st, 3),
                        Texto(st, 7),
                        Data(st, 4),
                        rtl::FormatFloat("###,###,##0.00", Valor(st, 8)),
                        tipo == "O" ? std::string("---") : brevanto::TBaseRoderad::DescricaoDoStatus(status, false),
                        Texto(st, 14),
                        Texto(st, 12)};
            // The first key is the order's id, which CarregarItensPendente turns back into a
            // number; the number shown in the grid is not what finds the items.
            l.Chaves = {std::to_string(st.AsInteger(0)), status};
            // The row's colours depend on its status together with the lfaturado flag, so they are
            // worked out here for each row.
            const TCoresPedidoPendente cores = CoresPedidoPendente(status, Sim(Texto(st, 13)));
            l.Fonte = cores.Fonte;
            l.Fundo = cores.Fundo;
            return l;
        },
        10, this);
    PedidosPendentes->setObjectName("PedidosPendentes");
    grdPendentes = GradePaginada(tsPendentes, "grdPendentes", PedidosPendentes);
    // The payment method's heading is the widest: the column shows it whole.
    QHeaderView* titulosPendentes = grdPendentes->horizontalHeader();
    // Section 7 is the payment method, counted from zero in the headings above. Moving a heading
    // means changing this index, and renaming it means changing the text measured here.
    titulosPendentes->resizeSection(7, titulosPendentes->fontMetrics().horizontalAdvance("Forma de Pagamento") + 24);
    f5->addWidget(grdPendentes);
    grdItensPendentes = Grade(tsPendentes, "grdItensPendentes");
    // Nine headings, and CarregarItensPendente fills them by position; it also colours column 6,
    // the discount percentage, by its number.
    Titulos(grdItensPendentes,
            {"Produto", "REF", "Descrição", "Qtde", "Un", "Valor Unit", "(%) Desc", "($) Desc", "TOTAL"});
    f5->addWidget(grdItensPendentes);
    connect(grdPendentes->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual, const QModelIndex&) { CarregarItensPendente(atual.row()); });
    pgcPaginas->addTab(tsPendentes, "F5 - DAV's/PV Pendentes");

    // F6 - Observações
    tsObservacoes = new QWidget(pgcPaginas);
    tsObservacoes->setObjectName("tsObservacoes");
    auto* f6 = new QVBoxLayout(tsObservacoes);
    // Has no loader of its own: CarregarCliente fills it from the customer's record.
    memObservacoes = new QPlainTextEdit(tsObservacoes);
    memObservacoes->setObjectName("memObservacoes");
    memObservacoes->setReadOnly(true);
    f6->addWidget(memObservacoes);
    pgcPaginas->addTab(tsObservacoes, QString::fromUtf8("F6 - Observações"));

    // F7 - Resumo das Compras
    tsResumo = new QWidget(pgcPaginas);
    tsResumo->setObjectName("tsResumo");
    auto* f7 = new QVBoxLayout(tsResumo);
    grdHistorico = Grade(tsResumo, "grdHistorico");
    Titulos(grdHistorico, {"No. Documento", "Data", "Modelo", "Vr. Contábil"});
    f7->addWidget(grdHistorico);
    auto* meses = new QGridLayout();
    // Box 0 is for the month three months back and box 3 for the current one. CarregarResumo
    // writes both the captions and the values.
    for (int i = 0; i < 4; ++i) {
        lblMes[i] = new QLabel(tsResumo);
        lblMes[i]->setObjectName(QString("lblMes%1").arg(i));
        edtMes[i] = Campo(tsResumo, ("edtMes" + QByteArray::number(i)).constData());
        meses->addWidget(lblMes[i], 0, i);
        meses->addWidget(edtMes[i], 1, i);
    }
    edtMedia = Campo(tsResumo, "edtMedia");
    meses->addWidget(new QLabel(QString::fromUtf8("Média"), tsResumo), 0, 4);
    meses->addWidget(edtMedia, 1, 4);
    f7->addLayout(meses);
    auto* maiorMenor = new QFormLayout();
    // These three boxes are filled by CarregarFinanceiro, although they stand on the F7 page
    // beside the figures of CarregarResumo.
    edtMaiorCompra = Campo(tsResumo, "edtMaiorCompra");
    edtMenorCompra = Campo(tsResumo, "edtMenorCompra");
    edtMediaCompras = Campo(tsResumo, "edtMediaCompras");
    maiorMenor->addRow("Maior Compra", edtMaiorCompra);
    maiorMenor->addRow("Menor Compra", edtMenorCompra);
    maiorMenor->addRow(QString::fromUtf8("Média "), edtMediaCompras);
    f7->addLayout(maiorMenor);
    pgcPaginas->addTab(tsResumo, "F7 - Resumo das Compras");

    btnOk->SetModalResult(ui::mrOk);
    // The page keys reach the form before the focused grid.
    SetKeyPreview(true);
    // Room for the grids; never more than the screen (the dialog base).
    resize(1040, 700);
}

TfrmDlgConsultaSituacaoCliente::~TfrmDlgConsultaSituacaoCliente() = default;

void TfrmDlgConsultaSituacaoCliente::Executar(const TContextoPrograma& contexto, int codCliente) {
    TfrmDlgConsultaSituacaoCliente dlg(TAmbienteSituacaoCliente::Padrao(contexto));
    // Must come before the dialog is shown: the first showEvent loads the data for this code.
    dlg.CodCliente = codCliente;
    ui::ExecDialog(dlg);
}

bool TfrmDlgConsultaSituacaoCliente::Pode(const char* chave) const { return core::HasPermission(Permissoes, chave); }

// Banco and Padrao dereference without a test, so a path that reaches them first has to check both
// pointers, as Carregar and the two detail loaders do.
db::Database& TfrmDlgConsultaSituacaoCliente::Banco() const { return *a_.database; }
db::Transaction& TfrmDlgConsultaSituacaoCliente::Padrao() const { return *a_.transacao; }

// Loads on the first show. A window can be shown again later, and the flag keeps that from running
// the queries a second time. It is set before Carregar, so a message box opened by a failing load
// cannot start another one.
void TfrmDlgConsultaSituacaoCliente::showEvent(QShowEvent* event) {
    TfrmDlgOkCancelHelpApp::showEvent(event);
    if (!carregado_) {
        carregado_ = true;
        Carregar();
    }
}

bool TfrmDlgConsultaSituacaoCliente::FormKeyDown(QKeyEvent& key) {
    QWidget* paginas[] = {tsFinanceiro, tsProdutos, tsComprasPgto, tsPendentes, tsObservacoes, tsResumo};
    // The codes of F2 to F7 are consecutive, so the difference is the page's place in the array:
    // F5 gives 3, the pending orders. The array must stay in the order of the keys written on the
    // tabs. With a modifier held, the key goes on to the base dialog.
    const int indice = key.key() - Qt::Key_F2;
    if (indice >= 0 && indice < 6 && key.modifiers() == Qt::NoModifier) {
        const int aba = pgcPaginas->indexOf(paginas[indice]);
        // A hidden page's key does nothing.
        if (aba >= 0 && pgcPaginas->isTabVisible(aba)) pgcPaginas->setCurrentIndex(aba);
        // The key is consumed even when its page is hidden, so it does not reach the focused grid
        // or the base dialog.
        return true;
    }
    return TfrmDlgOkCancelHelpApp::FormKeyDown(key);
}

// Hides what the user's permissions do not include and chooses the opening page. The products page
// has no permission of its own here, so it is the one to fall back on. Without ABA_CP_FP_STCLI the
// dialog opens there as well, even when the financial page is visible.
void TfrmDlgConsultaSituacaoCliente::AplicarPermissoes() {
    pgcPaginas->setCurrentWidget(tsFinanceiro);
    if (!Pode("ABA_FINAC_STCLI")) {
        pgcPaginas->setTabVisible(pgcPaginas->indexOf(tsFinanceiro), false);
        pgcPaginas->setCurrentWidget(tsProdutos);
    }
    if (!Pode("ABA_CP_FP_STCLI")) {
        pgcPaginas->setTabVisible(pgcPaginas->indexOf(tsComprasPgto), false);
        pgcPaginas->setCurrentWidget(tsProdutos);
    }
    // Label and box are hidden in pairs, which is why these three labels are members while the
    // other header labels are not.
    const bool fones = Pode("VER_FONECEL_CLI");
    for (QWidget* w :
         {static_cast<QWidget*>(lblFone), static_cast<QWidget*>(edtFone), static_cast<QWidget*>(lblFax),
          static_cast<QWidget*>(edtFax), static_cast<QWidget*>(lblCelular), static_cast<QWidget*>(edtCelular)})
        w->setVisible(fones);
}

// Permissions are applied before the database test, so the tabs are right even in a dialog that
// has nothing to load. Each load runs in a Tentar of its own, and one that fails does not keep the
// next from running.
void TfrmDlgConsultaSituacaoCliente::Carregar() {
    AplicarPermissoes();
    if (!a_.database || !a_.transacao) return;
    Tentar([this] { CarregarCliente(); });
    {
        // The history and the averages in a transaction of the dialog's own,
        // committed also when they fail.
        db::Transaction tx(Banco());
        // Read only, seeing the latest committed version of each row and raising an error at once
        // on a lock conflict instead of waiting, so the dialog does not hang on another user's
        // work.
        tx.SetParams({"read_committed", "rec_version", "nowait", "read"});
        tx.Start();
        Tentar([this, &tx] { CarregarResumo(tx); });
        // The statements of CarregarResumo are local to it and already destroyed here, so none is
        // open when the transaction ends.
        Tentar([&tx] { tx.Commit(); });
    }
    // Also fills the largest, smallest and average purchase of F7, so it has to run even when the
    // F2 page is hidden.
    Tentar([this] { CarregarFinanceiro(); });
    Tentar([this] { CarregarPendentes(); });
    Tentar([this] { CarregarComprasPgto(); });
    Tentar([this] { CarregarProdutos(); });
}

// Fills the header and the F6 notes from the customer's record, reading the columns by their place
// in the select (0 to 17).
void TfrmDlgConsultaSituacaoCliente::CarregarCliente() {
    db::Statement st(Banco(), Padrao(),
                     "select acodcliente, anome, acgc, acpf, afone, afax, acelular, aemail, observacoes, aapelido, "
                     "arg, acgf, atipo, dcadastro, email_nfe, dnascimento, crt, lorgao_pub from cliente "
                     "where acodcliente = :acodcliente");
    st.SetParam("acodcliente", rtl::Variant(CodCliente));
    st.Open();
    // An unknown code leaves the boxes empty, and the store credit is not looked up.
    if (!st.Fetch()) return;
    edtCodigo->setText(QString::number(st.AsInteger(0)));
    edtNome->setText(QString::fromStdString(Texto(st, 1)));
    // Kept in locals because both are needed again for the credit query, after the statement is
    // closed.
    const std::string cnpj = Texto(st, 2);
    const std::string cpf = Texto(st, 3);
    edtCnpj->setText(QString::fromStdString(cnpj));
    edtCpf->setText(QString::fromStdString(cpf));
    edtFone->setText(QString::fromStdString(Texto(st, 4)));
    edtFax->setText(QString::fromStdString(Texto(st, 5)));
    edtCelular->setText(QString::fromStdString(Texto(st, 6)));
    edtEmail->setText(QString::fromStdString(Texto(st, 7)));
    memObservacoes->setPlainText(QString::fromStdString(Texto(st, 8)));
    edtApelido->setText(QString::fromStdString(Texto(st, 9)));
    edtRG->setText(QString::fromStdString(Texto(st, 10)));
    edtIE->setText(QString::fromStdString(Texto(st, 11)));
    edtTipoCadastro->setText(QString::fromStdString(Texto(st, 12)));
    edtDataCadastro->setText(QString::fromStdString(Data(st, 13)));
    edtEmailNFe->setText(QString::fromStdString(Texto(st, 14)));
    edtNascimento->setText(QString::fromStdString(Data(st, 15)));
    // findData returns -1 for a code that is not in the list, an empty one included, and the box
    // then shows no selection.
    cbxCRT->setCurrentIndex(cbxCRT->findData(QString::fromStdString(rtl::Trim(Texto(st, 16)))));
    chkOrgaoPublico->setChecked(Sim(Texto(st, 17)));
    st.Close();
    edtCreditoDisponivel->setText(
        QString::fromStdString("R$ " + Dinheiro(CreditoDisponivel(Banco(), Padrao(), cpf, cnpj))));
    // Each box shows its text from the beginning (a long e-mail too).
    for (QLineEdit* e : pnlConteudo->findChildren<QLineEdit*>()) e->setCursorPosition(0);
}

// Fills the F7 page: the purchases of the last four calendar months with their average, then the
// list of the latest notes. Both queries run in the transaction received, which the caller starts
// and commits.
void TfrmDlgConsultaSituacaoCliente::CarregarResumo(db::Transaction& tx) {
    using brevanto::TStatusDocFiscal;
    const rtl::TDateTime agora = rtl::Now();
    rtl::TDateTime meses[4];
    // In May this gives February, March, April and May: index 3 is the current month, which is
    // still incomplete.
    for (int i = 0; i < 4; ++i) meses[i] = rtl::IncMonth(agora, i - 3);
    // The first seven characters of the date's text are its year and month, such as 2024-05, the
    // same form the "yyyy-mm" mask gives the parameters. The %d is replaced by the month's number
    // in the loop below.
    const std::string soma =
        "sum(case when substring(n.dvenda from 1 for 7) = :AnoMes_%d then n.valor_contabil else 0 end)";
    std::string sql = "select ";
    // Runs from 4 down to 1, so column 0 of the result is the current month and column 3 the
    // oldest. The reading below undoes this with 3 - i.
    for (int i = 4; i >= 1; --i) sql += rtl::Format(soma, i) + rtl::Format(" m_%.2d, ", i);
    // The average divides by 4 whatever the number of months with purchases: 400 bought in a
    // single month shows as 100,00. Each AnoMes parameter appears here a second time but is set
    // once, by name.
    sql +=
        "(sum(case when substring(n.dvenda from 1 for 7) in (:AnoMes_4, :AnoMes_3, :AnoMes_2, :AnoMes_1) then "
        "n.valor_contabil else 0 end)) / 4 media from notas n inner join tipos_nota tn on(n.tipo_nota_id = tn.id) "
        "where n.acodcliente = :acodcliente and atipo = '01' and n.tipo = 'S' and n.astatus in ('" +
        TStatusDocFiscal::Regular() + "','" + TStatusDocFiscal::RegularExtemporaneo() + "')";
    {
        db::Statement st(Banco(), tx, sql);
        for (int i = 1; i <= 4; ++i)
            st.SetParam(rtl::Format("AnoMes_%d", i), rtl::Variant(rtl::FormatDateTime("yyyy-mm", meses[i - 1])));
        st.SetParam("acodcliente", rtl::Variant(CodCliente));
        st.Open();
        // A sum without grouping returns one row even when no note matches, so a customer without
        // purchases still gets the month captions, with 0,00 below them.
        if (st.Fetch()) {
            // Columns m_04 .. m_01: the oldest month is the last one.
            for (int i = 0; i < 4; ++i) {
                lblMes[i]->setText(QString::fromStdString(rtl::FormatDateTime("mmm/yy", meses[i])));
                edtMes[i]->setText(QString::fromStdString(Dinheiro(Valor(st, 3 - i))));
            }
            edtMedia->setText(QString::fromStdString(Dinheiro(Valor(st, 4))));
        }
    }
    // The newest notes, at most limiteHistorico of them. The filter is wider than that of the
    // monthly sums: it leaves out statuses C and M and does not look at n.tipo, so the list need
    // not add up to the boxes. A model the case does not name has an empty description.
    db::Statement h(Banco(), tx,
                    "/* Historico de Compras */ select first " + std::to_string(a_.limiteHistorico) +
                        " n.id, n.documento, n.dvenda, n.valor_contabil, n.modelo, case n.modelo when '01' then 'NF1 "
                        "- Nota Fiscal - Modelo 1' when '02' then 'NFVC - Nota Fiscal ao Consumidor' when '37' then "
                        "'ECF - Cupom Fiscal' when '55' then 'NF-e - Nota Fiscal Eletrônica' when '00' then 'R - "
                        "Romaneio' end desc_modelo from notas n left join tipos_nota tn on (n.tipo_nota_id = tn.id) "
                        "where n.acodcliente = :acodcliente and tn.atipo = '01' and n.astatus not in ('C','M') order "
                        "by n.dvenda desc");
    h.SetParam("acodcliente", rtl::Variant(CodCliente));
    h.Open();
    // Emptied before filling because Linha only appends; without this a second load would repeat
    // the rows.
    grdHistorico->setRowCount(0);
    while (h.Fetch())
        Linha(grdHistorico,
              {Texto(h, 1), Data(h, 2, "dd/mm/yyyy hh:nn:ss"), Texto(h, 5), rtl::FormatFloat(",0.00", Valor(h, 3))});
}

// Fills the F2 page and three boxes of F7 with several queries in a row. They share one Tentar, so
// when one fails the boxes and grids after it keep what they had.
void TfrmDlgConsultaSituacaoCliente::CarregarFinanceiro() {
    // Largest, smallest and average purchase (F7) and the figures of F2.
    {
        // Covers the customer's notes with no limit of period or status. The average here is per
        // note, not per month as in CarregarResumo, so the two averages of the page differ by
        // nature.
        db::Statement st(Banco(), Padrao(),
                         "select max(valor_contabil) as maior, min(valor_contabil) as menor, avg(valor_contabil) as "
                         "media, sum(valor_contabil) as total from notas n inner join tipos_nota t on (n.tipo_nota_id "
                         "= t.id) where (acodcliente = :acodcliente) and (t.atipo = '01')");
        st.SetParam("acodcliente", rtl::Variant(CodCliente));
        st.Open();
        if (st.Fetch()) {
            edtMaiorCompra->setText(QString::fromStdString(Dinheiro(Valor(st, 0))));
            edtMenorCompra->setText(QString::fromStdString(Dinheiro(Valor(st, 1))));
            edtMediaCompras->setText(QString::fromStdString(Dinheiro(Valor(st, 2))));
        }
    }
    // One summary line: the label, its caption and the query. A query has to return the count in
    // column 0 and the value in column 1, and to take the parameter acodcliente.
    struct Resumo {
        QLabel* rotulo;
        const char* texto;
        const char* sql;
    };
    // The cast drops the time of day, so a payment made at 17:00 on the due date still counts as
    // on time. An open title due today counts as not yet due, which matches the overdue grid,
    // where the due date must lie before today.
    const Resumo resumos[] = {
        {lblPagosEmDia, "Pagos em dia",
         "select count(*) as qtd, sum(valor_pago) as valor from contasreceber where (cliente_id = :acodcliente) and "
         "(status = 'B') and (data_vencto_real >= cast(data_pgto as date))"},
        {lblPagosEmAtraso, "Pagos em atraso",
         "select count(*) as qtd, sum(valor_pago) as valor from contasreceber where (cliente_id = :acodcliente) and "
         "(status = 'B') and (data_vencto_real < cast(data_pgto as date))"},
        {lblTitulosAVencer, "Titulos à vencer",
         "select count(*) as qtd, sum(valor_nominal) as valor from contasreceber where (cliente_id = :acodcliente) and "
         "(status = 'A') and (data_vencto >= current_date)"},
    };
    for (const auto& r : resumos) {
        db::Statement st(Banco(), Padrao(), r.sql);
        st.SetParam("acodcliente", rtl::Variant(CodCliente));
        st.Open();
        // Gives a line such as "Pagos em dia: 3 - R$ 450,00"; with no titles it reads 0 and 0,00.
        if (st.Fetch())
            r.rotulo->setText(QString::fromStdString(
                rtl::Format("%s: %d - R$ %s", r.texto, st.AsInteger(0), Dinheiro(Valor(st, 1)))));
    }
    {
        // The balance is what the customer owes, so the available amount is the limit less it:
        // limit 1000 and balance 300 leave 700, and a balance above the limit gives a negative
        // figure.
        db::Statement st(Banco(), Padrao(),
                         "select nome, saldo, limite, (limite - saldo) saldo_disponivel,  \n"
                         "     check_limite, datacriacao, data_ult_mov, permite_saldo_negat, bloqueada, motivo \n"
                         "    from contas \n"
                         "    where cliente_id = :acodcliente ");
        st.SetParam("acodcliente", rtl::Variant(CodCliente));
        st.Open();
        // Only the first account row is shown. A customer without an account leaves these boxes
        // blank, which differs from an account whose figures are 0,00.
        if (st.Fetch()) {
            edtLimite->setText(QString::fromStdString(Dinheiro(Valor(st, 2))));
            edtSaldoDevedor->setText(QString::fromStdString(Dinheiro(Valor(st, 1))));
            edtSaldoDisponivel->setText(QString::fromStdString(Dinheiro(Valor(st, 3))));
            edtDataCriacao->setText(QString::fromStdString(Data(st, 5)));
            edtDataUltMov->setText(QString::fromStdString(Data(st, 6)));
            chkChecaLimite->setChecked(Sim(Texto(st, 4)));
            chkPermiteSaldoNegativo->setChecked(Sim(Texto(st, 7)));
            chkBloqueada->setChecked(Sim(Texto(st, 8)));
            memMotivoBloqueio->setPlainText(QString::fromStdString(Texto(st, 9)));
        }
    }
    // Overdue receivables with their interest and fine; the order through the
    // note's order id.
    db::Statement at(Banco(), Padrao(),
                     "SELECT cr.id,\n cr.documento,\n cr.desdobramento,\n cr.cliente_id,\n c.anome nome,\n "
                     "cr.data_emissao,\n cr.data_vencto,\n cr.data_pgto,\n cr.valor_nominal,\n cr.valor_pago,\n "
                     "cr.status,\n cr.situacao,\n cr.tipo_doc,\n ct.adescricao as categoria,\n n.documento "
                     "num_nf,\n p.numero,\n venda_id,\n cr.observacao,\n cr.nosso_numero,\n c.anome ||'  '|| "
                     "coalesce(c.afone, '') nome_fone,\n cr.desconto,\n cr.juros,\n cr.multa\n"
                     " FROM   contasreceber cr\n"
                     " left join cliente e on (cr.emit_chq_id = e.acodcliente)\n"
                     " left join categoria ct on (cr.categoria_id = ct.acodcategoria)\n"
                     " left join cliente c on (cr.cliente_id = c.acodcliente)\n"
                     " left join notas n on (cr.venda_id = n.id and cr.acodempresa = n.acodempresa)\n"
                     " left join pedidos p on (p.id = n.pedido_id and n.acodempresa = p.acodempresa)\n"
                     " where cr.cliente_id = :acodcliente and cr.status = 'A' and cr.data_vencto < 'today'");
    at.SetParam("acodcliente", rtl::Variant(CodCliente));
    at.Open();
    // The rows are appended below, so the grid is emptied first; total and qtde start from zero
    // for the same reason.
    grdAtraso->setRowCount(0);
    const double juros = a_.jurosMora;
    const double multa = a_.percMulta;
    double total = 0;
    int qtde = 0;
    while (at.Fetch()) {
        // Nominal value, discount and amount paid (columns 8, 20 and 9) go in with the due date
        // and today's date without its time. Interest and fine come from the rates of the
        // environment; the title's own juros and multa columns (21 and 22) are not read.
        const TTituloAtraso t =
            CalcularTituloAtraso(Valor(at, 8), Valor(at, 20), Valor(at, 9),
                                 at.IsNull(6) ? rtl::Date() : at.AsDateTime(6), rtl::DateOf(rtl::Now()), juros, multa);
        ++qtde;
        // Adds the same amount the row shows under "Vr. A Pagar", so the total below the grid
        // agrees with that column up to the rounding of the display.
        total += t.EmAberto;
        // The select gives the note's number (14) before the order's (15), while the grid shows
        // the order first, hence the swapped columns.
        Linha(grdAtraso, {Texto(at, 1), Texto(at, 2), brevanto::NomeTipoDocumento(Texto(at, 12)), Data(at, 5),
                          Data(at, 6), rtl::FormatFloat(",0.00", Valor(at, 8)), std::to_string(t.DiasAtraso),
                          rtl::FormatFloat("##,###,##0.00", t.Juros), rtl::FormatFloat("##,###,##0.00", t.Multa),
                          rtl::FormatFloat("##,###,##0.00", t.EmAberto), Texto(at, 15), Texto(at, 14), Texto(at, 17)});
    }
    lblQtdeAtraso->setText(QString::number(qtde));
    lblTotalAtraso->setText(QString::fromStdString("R$ " + Dinheiro(total)));

    // The financial-situation counters, titled with the company's situations.
    db::Statement sit(Banco(), Padrao(), "select * from situacao_cliente_cr(:cliente_id)");
    // The procedure is read with "select *", so its columns count by position: the first ten must
    // come in the order of the headings built below.
    sit.SetParam("cliente_id", rtl::Variant(CodCliente));
    sit.Open();
    QStringList titulos = {"Dias Atraso", "Em Atraso", "Em Protesto", "Em Advogado", "Devolvidos"};
    // Appends five titles after the five fixed ones; a_.situacoes must hold at least five names,
    // read from index 0 to 4.
    for (int i = 1; i <= 5; ++i)
        titulos << QString::fromStdString(core::TString::ProperCase(a_.situacoes[static_cast<std::size_t>(i - 1)]));
    // The count comes before the labels, which name only columns that exist.
    grdSituacao->setColumnCount(titulos.size());
    grdSituacao->setHorizontalHeaderLabels(titulos);
    grdSituacao->setRowCount(0);
    while (sit.Fetch()) {
        std::vector<std::string> linha;
        // Ten is the five fixed columns plus the five situations; a title added above needs this
        // number changed too.
        for (int c = 0; c < 10; ++c) linha.push_back(Texto(sit, c));
        Linha(grdSituacao, linha);
    }
}

// Lists what the customer bought, the largest quantities first. Price and description are part of
// the grouping, so a product sold at two prices takes two rows, each with its own quantity.
void TfrmDlgConsultaSituacaoCliente::CarregarProdutos() {
    auto st = std::make_unique<db::Statement>(
        Banco(), Padrao(),
        "select n.acodcliente, ni.acodproduto, p.areferencia, p.acodbarras, cast(substring(ni.descr_servico "
        "from 1 for 5000) as varchar(5000)) descricao,\n ni.npreco, sum(ni.nqtde) from notas_items ni\n "
        "inner join produtos p on (ni.acodproduto = p.acodproduto)\n inner join notas n on (ni.nota_id = "
        "n.id)\n inner join tipos_nota tn on (n.tipo_nota_id = tn.id)\nwhere n.acodcliente = :acodcliente "
        "and tn.atipo = '01' and n.astatus = 'E' and n.tipo = 'S'\ngroup by 1, 2, 3, 4, 5, 6\norder by "
        "sum(ni.nqtde) desc");
    st->SetParam("acodcliente", rtl::Variant(CodCliente));
    st->Open();
    // The model takes over the statement, which therefore lives on the heap and must not be used
    // here afterwards.
    ProdutosComprados->Abrir(std::move(st));
    // Clears the documents of the product shown before; with no products there is no selection to
    // do it.
    grdDocumentos->setRowCount(0);
    // Selecting the first row fires currentRowChanged, and that connection loads its documents.
    if (ProdutosComprados->rowCount() > 0) grdProdutos->setCurrentIndex(ProdutosComprados->index(0, 0));
}

// Shows the latest documents in which the customer bought the product of the given row. The search
// uses customer and product but not the price, so two rows of one product at different prices show
// the same documents.
void TfrmDlgConsultaSituacaoCliente::CarregarDocumentosProduto(int linha) {
    grdDocumentos->setRowCount(0);
    // The row is -1 when the grid has no current one. The pointers are tested again because this
    // also runs from a selection signal, outside Carregar.
    if (linha < 0 || linha >= ProdutosComprados->rowCount() || !a_.database || !a_.transacao) return;
    const TLinhaGrade& produto = ProdutosComprados->Linha(linha);
    // This runs inside a Qt slot, which no exception may leave; Tentar shows the failure, and the
    // grid stays empty or partly filled.
    Tentar([&] {
        // The inner join on pedidos leaves out notes that came from no order. Status T is accepted
        // here beside E, while the product grid sums E alone, so the quantities listed can exceed
        // the sum above.
        db::Statement st(Banco(), Padrao(),
                         "select first 15 n.documento, ped.numero, n.dvenda, ni.nqtde, ni.npreco,\n"
                         " case n.modelo\n"
                         "  when '00' then 'Romaneio'\n"
                         "  when '01' then 'Nota Fiscal - Modelo 1'\n"
                         "  when '37' then 'Cupom Fiscal'\n"
                         "  when '55' then 'Nota Fiscal Eletrônica' end desc_modelo\n"
                         "from\n"
                         " notas_items ni\n"
                         " inner join produtos p on (ni.acodproduto = p.acodproduto)\n"
                         " inner join notas n on (ni.nota_id = n.id)\n"
                         " inner join pedidos ped on (n.pedido_id = ped.id)\n"
                         " inner join tipos_nota tn on (n.tipo_nota_id = tn.id)\n"
                         "where n.acodcliente = :acodcliente and n.tipo = 'S' and tn.atipo = '01' and n.astatus in "
                         "('E','T') and ni.acodproduto = :acodproduto\n"
                         "order by n.dvenda desc");
        // The keys are texts: the customer's code goes back to an integer, the product's code
        // stays a text. A missing key raises an error through at() instead of reading past the
        // list.
        st.SetParam("acodcliente", rtl::Variant(rtl::StrToInt(produto.Chaves.at(0))));
        st.SetParam("acodproduto", rtl::Variant(produto.Chaves.at(1)));
        st.Open();
        while (st.Fetch())
            Linha(grdDocumentos,
                  {Data(st, 2, "dd/mm/yyyy hh:nn:ss"), Texto(st, 0), rtl::Format("%.11d", st.AsInteger(1)),
                   Texto(st, 5), rtl::FormatFloat(",0.00", Valor(st, 4)), rtl::FormatFloat("0.###", Valor(st, 3))});
    });
}

// Draws one bar per payment method. The pairs are kept in BarrasComprasPgto as well, so the
// figures remain available apart from the chart.
void TfrmDlgConsultaSituacaoCliente::CarregarComprasPgto() {
    db::Statement st(Banco(), Padrao(),
                     "select fp.descricao, sum(valor_contabil) as total from formas_pgto fp inner join notas_pgtos np "
                     "on (np.pgto_id = fp.codigo) inner join notas n on (n.id = np.nota_id) inner join tipos_nota t "
                     "on (n.tipo_nota_id = t.id) where (np.pgto_id <> '80') and (acodcliente = :acodcliente) and "
                     "(t.atipo = '01') and np.valor > 0 and n.astatus in ('E','T') group by descricao");
    st.SetParam("acodcliente", rtl::Variant(CodCliente));
    st.Open();
    // Emptied first, since the loop below appends; otherwise a second load would double the bars.
    BarrasComprasPgto.clear();
    while (st.Fetch()) BarrasComprasPgto.emplace_back(Texto(st, 0), Valor(st, 1));
    auto* serie = new QBarSeries();
    auto* conjunto = new QBarSet("Total");
    QStringList categorias;
    // Values and names are filled in the same pass because a bar finds its caption by position
    // alone.
    for (const auto& [forma, total] : BarrasComprasPgto) {
        *conjunto << total;
        categorias << QString::fromStdString(forma);
    }
    serie->append(conjunto);
    // No value axis is added to the chart, so the amounts are read from the labels on the bars.
    serie->setLabelsVisible(true);
    auto* grafico = new QChart();
    grafico->addSeries(serie);
    auto* eixo = new QBarCategoryAxis();
    eixo->append(categorias);
    // The axis has to belong to the chart before the series can be attached to it. The chart owns
    // the axis and the series, and the series owns its set, so freeing the chart frees them too.
    grafico->addAxis(eixo, Qt::AlignBottom);
    serie->attachAxis(eixo);
    grafico->legend()->setVisible(false);
    // The view gives up the chart it showed (its own empty one at first, or
    // the last customer's): it is ours to free.
    auto* vista = static_cast<QChartView*>(grfComprasPgto);
    // Fetched before setChart, after which the view no longer gives access to the old chart.
    QChart* anterior = vista->chart();
    vista->setChart(grafico);
    delete anterior;
}

// Loads the customer's orders of status A, P or I, the newest first. The converter given to the
// model in the constructor reads the columns by position, so the select and that code change
// together.
void TfrmDlgConsultaSituacaoCliente::CarregarPendentes() {
    // Each pending order once: no join on the merge table.
    auto st = std::make_unique<db::Statement>(
        Banco(), Padrao(),
        "select p.id pedido_id, p.numero, p.status, \n p.nomecliente, p.dataemissao, case p.tipo \n"
        " when 'V' then 'DAV' \n when 'P' then 'Pré-Venda' \n when 'O' then 'Orçamento Pedido' \n"
        " when 'X' then 'Orçamento Service' \n when 'R' then 'OS Service' \n when 'S' then 'OS Pedido' end "
        "desc_tipo, \n p.status, v.aapelido, p.valorpedido, p.formapgto, p.cliente_id, \n"
        "p.acodbanco, p.observacao, p.lfaturado, f.descricao desc_pgto, p.tipo \n"
        "from pedidos p left join vendedores v on (p.vendedor_id = v.acodvendedor) \n"
        " left join formas_pgto f on (p.formapgto = f.codigo) \n"
        "where p.status in ('A', 'P', 'I') \n"
        "     and p.cliente_id = :acodcliente\n"
        "order by p.dataemissao desc");
    st->SetParam("acodcliente", rtl::Variant(CodCliente));
    st->Open();
    PedidosPendentes->Abrir(std::move(st));
    // Clears the items of the order shown before, which would otherwise stay when the customer has
    // nothing pending.
    grdItensPendentes->setRowCount(0);
    // Selecting the first order fires the connection that loads its items.
    if (PedidosPendentes->rowCount() > 0) grdPendentes->setCurrentIndex(PedidosPendentes->index(0, 0));
}

// Shows the items of the pending order in the given row. The grid is emptied before the tests, so
// losing the current row (-1) also clears the items.
void TfrmDlgConsultaSituacaoCliente::CarregarItensPendente(int linha) {
    grdItensPendentes->setRowCount(0);
    if (linha < 0 || linha >= PedidosPendentes->rowCount() || !a_.database || !a_.transacao) return;
    const int pedido = rtl::StrToInt(PedidosPendentes->Linha(linha).Chaves.at(0));
    Tentar([&] {
        // Items of every status are listed: the query selects ip.status but does not filter on it.
        // The left join keeps an item whose product is no longer registered, with reference and
        // unit empty.
        db::Statement st(Banco(), Padrao(),
                         "select ip.pedido_id, ip.acodempresa, ip.qtde_atend, ip.item_id, ip.produto_id,\n"
                         " ip.qtde, ip.valorunit, ip.desconto,\n"
                         " p.adescricao, p.areferencia, p.aunidade, p.dultimacompra, p.tipoproduto,\n"
                         " ip.descr_servico, p.alocalizacao,\n"
                         " ip.vr_desconto, ip.status, ip.acrescimo_desconto\n"
                         "from itemspedido ip\n"
                         "left join produtos p on (ip.produto_id = p.acodproduto)\n"
                         "left join fornecedor f on (p.fabricante_id = f.acodfornecedor)\n"
                         " where pedido_id = :pedido_id");
        st.SetParam("pedido_id", rtl::Variant(pedido));
        st.Open();
        while (st.Fetch()) {
            // Quantity, price and percentage are kept as numbers because each is both shown and
            // used for the total, which must not start from the rounded texts.
            const double qtde = Valor(st, 5);
            const double unitario = Valor(st, 6);
            const double percentual = Valor(st, 7);
            // The description is the item's own text (13), not the product's (8). The total is
            // worked out from the percentage and the row's kind (17), while the discount value
            // shown beside it is the stored one (15).
            Linha(grdItensPendentes,
                  {Texto(st, 4), Texto(st, 9), Texto(st, 13), rtl::FormatFloat("0.###", qtde), Texto(st, 10),
                   rtl::FormatFloat(",0.00", unitario), rtl::FormatFloat("0.00", percentual),
                   rtl::FormatFloat(",0.00", Valor(st, 15)),
                   rtl::FormatFloat(",0.00", TotalItemPendente(qtde, unitario, percentual, Texto(st, 17)))});
            // The discount percentage in red.
            grdItensPendentes->item(grdItensPendentes->rowCount() - 1, 6)->setForeground(QBrush(Qt::red));
        }
    });
}

}  // namespace roderad
