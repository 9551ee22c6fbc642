// The data layer names a member "slots": its headers come before Qt's.
#include "fmDlgConsultaSituacaoCliente.h"
#include "brevanto/dmBaseRoderad.h"
#include "brevanto/dmConnection.h"
#include "brevanto/dmUsuarios.h"
#include "db/Firebird.h"
#include "qrSituacaoCliente.h"

#include "brevanto/uConfig.h"
#include "brevanto/uConstantes.h"
#include "forms/qvButton.h"
#include "ov_api/uPermissoes.h"
#include "ov_api/uString.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uSituacaoClienteRegras.h"
#include "ui/DialogService.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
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

// Banco and Padrao need brevanto::Connection to be set. Carregar returns early when it is not,
// which is why the load methods can call them directly.
db::Database& Banco() { return brevanto::Connection->Database(); }
// The connection's shared transaction. The loads work in it except CarregarResumo, which receives
// a transaction of its own from Carregar.
db::Transaction& Padrao() { return brevanto::Connection->Transaction(); }

// NULL becomes an empty text. Trailing blanks are cut because fixed-length CHAR columns come back
// padded; without that, a comparison such as tipo == "O" in CarregarPendentes could fail on a
// padded value.
std::string Texto(db::Statement& st, int col) {
    return st.IsNull(col) ? std::string() : rtl::TrimRight(st.AsString(col));
}
// NULL counts as zero. SUM, MAX, MIN and AVG over no rows give NULL, so a customer without
// purchases shows 0.00 instead of failing the load.
double Valor(db::Statement& st, int col) { return st.IsNull(col) ? 0.0 : st.AsDouble(col); }
// A NULL date stays blank; formatting it as zero would print the TDateTime base date of
// 30/12/1899.
std::string Data(db::Statement& st, int col, const char* mascara = "dd/mm/yyyy") {
    return st.IsNull(col) ? std::string() : rtl::FormatDateTime(mascara, st.AsDateTime(col));
}
// The mask's comma and point stand for the regional separators: 1234.5 shows as 1.234,50 with
// Brazilian settings, and zero keeps its digits as 0,00.
std::string Dinheiro(double v) { return rtl::FormatFloat("###,###,##0.00", v); }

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
    // The count goes first because setHorizontalHeaderLabels labels only the columns that already
    // exist.
    g->setColumnCount(t.size());
    g->setHorizontalHeaderLabels(t);
}

// Appends one row with textos[0] in the first column. The grid's column count must be set before,
// as cells outside it are not stored. Sorting must stay off while rows are added, or the row could
// move after its first cell is set and the others would land elsewhere. The grid owns the items.
void Linha(QTableWidget* g, const std::vector<std::string>& textos) {
    const int r = g->rowCount();
    g->insertRow(r);
    for (std::size_t c = 0; c < textos.size(); ++c)
        g->setItem(r, static_cast<int>(c), new QTableWidgetItem(QString::fromStdString(textos[c])));
}

QLineEdit* Campo(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setReadOnly(true);
    return e;
}

// Runs a load; a failure is shown and the rest of the dialog goes on.
void Tentar(const std::function<void()>& carga) { ui::CallHandler(carga); }

}  // namespace

// Builds the widgets and leaves them empty. The customer code is not known yet, since Executar
// sets CodCliente after construction, so the data is loaded at the first show event.
TfrmDlgConsultaSituacaoCliente::TfrmDlgConsultaSituacaoCliente(QWidget* parent) : TfrmDlgOkCancelHelpApp(parent) {
    setObjectName("frmDlgConsultaSituacaoCliente");
    setWindowTitle(QString::fromUtf8("Consulta Situação do Cliente"));
    if (brevanto::Usuarios) Permissoes = &brevanto::Usuarios->Permissoes();
    // Printing goes through this replaceable function, so the button's handler does not depend on
    // the report class.
    Imprimir = [](int codigo) { TqrSituacaoCliente::Executar(codigo); };
    // The base dialog's help button serves as the print button here. Its handler reads Imprimir
    // and CodCliente at the click, so values set after construction are the ones used.
    btnAjuda->setText("&Imprimir");
    btnAjuda->setToolTip(QString::fromUtf8("Clique aqui para imprimir a situação do cliente."));
    btnAjuda->setEnabled(true);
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
    cab->addWidget(rotulo("Codigo"), 0, 0);
    cab->addWidget(edtCodigo, 0, 1);
    cab->addWidget(rotulo("Nome"), 0, 2);
    cab->addWidget(edtNome, 0, 3);
    cab->addWidget(rotulo("CNPJ"), 1, 0);
    cab->addWidget(edtCnpj, 1, 1);
    cab->addWidget(rotulo("CPF"), 1, 2);
    cab->addWidget(edtCpf, 1, 3);
    cab->addWidget(lblFone, 2, 0);
    cab->addWidget(edtFone, 2, 1);
    cab->addWidget(lblFax, 2, 2);
    cab->addWidget(edtFax, 2, 3);
    cab->addWidget(lblCelular, 3, 0);
    cab->addWidget(edtCelular, 3, 1);
    cab->addWidget(rotulo("E-mail"), 3, 2);
    cab->addWidget(edtEmail, 3, 3);
    cab->addWidget(rotulo("Crédito Disponível"), 4, 0);
    cab->addWidget(edtCreditoDisponivel, 4, 1);
    layout->addLayout(cab);

    pgcPaginas = new QTabWidget(pnlConteudo);
    pgcPaginas->setObjectName("pgcPaginas");
    layout->addWidget(pgcPaginas);

    // F2 - Financeiro
    tsFinanceiro = new QWidget(pgcPaginas);
    auto* f2 = new QVBoxLayout(tsFinanceiro);
    lblPagosEmDia = new QLabel(tsFinanceiro);
    lblPagosEmAtraso = new QLabel(tsFinanceiro);
    lblTitulosAVencer = new QLabel(tsFinanceiro);
    for (auto* l : {lblPagosEmDia, lblPagosEmAtraso, lblTitulosAVencer}) f2->addWidget(l);
    grdAtraso = Grade(tsFinanceiro, "grdAtraso");
    Titulos(grdAtraso, {"Doc Nº", "Parc", "Tipo Doc", "Emissão", "Vencto", "Vr. Nominal", "Atraso", "Vr. Juros",
                        "Vr. Multa", "Vr. A Pagar", "Nº Pedido", "Nº Nota", "Observação"});
    f2->addWidget(grdAtraso);
    lblQtdeAtraso = new QLabel("0", tsFinanceiro);
    lblTotalAtraso = new QLabel("R$ 0,00", tsFinanceiro);
    f2->addWidget(lblQtdeAtraso);
    f2->addWidget(lblTotalAtraso);
    // This grid gets no titles here: half of its columns are named by the company's configuration,
    // so CarregarFinanceiro sets the titles together with the rows.
    grdSituacao = Grade(tsFinanceiro, "grdSituacao");
    f2->addWidget(grdSituacao);
    auto* conta = new QFormLayout();
    edtLimite = Campo(tsFinanceiro, "edtLimite");
    edtSaldoDevedor = Campo(tsFinanceiro, "edtSaldoDevedor");
    edtSaldoDisponivel = Campo(tsFinanceiro, "edtSaldoDisponivel");
    conta->addRow(QString::fromUtf8("Limite de Crédito"), edtLimite);
    conta->addRow("Saldo Devedor", edtSaldoDevedor);
    conta->addRow(QString::fromUtf8("Saldo Disponível"), edtSaldoDisponivel);
    f2->addLayout(conta);
    pgcPaginas->addTab(tsFinanceiro, "F2 - Financeiro");

    // F3 - Produtos Comprados
    tsProdutos = new QWidget(pgcPaginas);
    auto* f3 = new QVBoxLayout(tsProdutos);
    grdProdutos = Grade(tsProdutos, "grdProdutos");
    Titulos(grdProdutos, {"Código", "Referência", "Cód. Barras", "Descrição", "Preço Unit.", "Qtde"});
    f3->addWidget(grdProdutos);
    pgcPaginas->addTab(tsProdutos, "F3 - Produtos Comprados");

    // F4 - Compras por Pgto
    tsComprasPgto = new QWidget(pgcPaginas);
    auto* f4 = new QVBoxLayout(tsComprasPgto);
    auto* vista = new QChartView(tsComprasPgto);
    vista->setObjectName("grfComprasPgto");
    // CarregarComprasPgto casts this member back to QChartView, so the widget stored here must
    // stay a QChartView.
    grfComprasPgto = vista;
    f4->addWidget(vista);
    pgcPaginas->addTab(tsComprasPgto, "F4 - Compras por Pgto");

    // F5 - Pending orders
    tsPendentes = new QWidget(pgcPaginas);
    auto* f5 = new QVBoxLayout(tsPendentes);
    grdPendentes = Grade(tsPendentes, "grdPendentes");
    Titulos(grdPendentes,
            {"Tipo", "Número", "Nome", "Vendedor", "Data", "Vr. Pedido", "Status", "Forma de Pagamento", "Observação"});
    f5->addWidget(grdPendentes);
    pgcPaginas->addTab(tsPendentes, "F5 - DAV's/PV Pendentes");

    // F6 - Observações
    tsObservacoes = new QWidget(pgcPaginas);
    auto* f6 = new QVBoxLayout(tsObservacoes);
    memObservacoes = new QPlainTextEdit(tsObservacoes);
    memObservacoes->setObjectName("memObservacoes");
    memObservacoes->setReadOnly(true);
    f6->addWidget(memObservacoes);
    pgcPaginas->addTab(tsObservacoes, QString::fromUtf8("F6 - Observações"));

    // F7 - Resumo das Compras
    tsResumo = new QWidget(pgcPaginas);
    auto* f7 = new QVBoxLayout(tsResumo);
    grdHistorico = Grade(tsResumo, "grdHistorico");
    Titulos(grdHistorico, {"No. Documento", "Data", "Modelo", "Vr. Contábil"});
    f7->addWidget(grdHistorico);
    auto* meses = new QGridLayout();
    // Slot 0 is the oldest of the four months and slot 3 the current one. The labels stay empty
    // until CarregarResumo works out the months from today's date.
    for (int i = 0; i < 4; ++i) {
        lblMes[i] = new QLabel(tsResumo);
        edtMes[i] = Campo(tsResumo, "edtMes");
        meses->addWidget(lblMes[i], 0, i);
        meses->addWidget(edtMes[i], 1, i);
    }
    // The monthly average over the four slots, not the average per purchase that edtMediaCompras
    // shows further down. With notes of 300 and 100, both in the current month, this field shows
    // 400 / 4 = 100 and the other shows 200.
    edtMedia = Campo(tsResumo, "edtMedia");
    meses->addWidget(new QLabel(QString::fromUtf8("Média"), tsResumo), 0, 4);
    meses->addWidget(edtMedia, 1, 4);
    f7->addLayout(meses);
    auto* maiorMenor = new QFormLayout();
    // These three fields sit on the F7 page but are filled by CarregarFinanceiro, in the same
    // query run as the F2 figures.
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
}

TfrmDlgConsultaSituacaoCliente::~TfrmDlgConsultaSituacaoCliente() = default;

void TfrmDlgConsultaSituacaoCliente::Executar(int codCliente) {
    TfrmDlgConsultaSituacaoCliente dlg;
    // Must come before ExecDialog: showing the dialog starts the load, which filters each query by
    // this code.
    dlg.CodCliente = codCliente;
    ui::ExecDialog(dlg);
}

bool TfrmDlgConsultaSituacaoCliente::Pode(const char* chave) const { return core::HasPermission(Permissoes, chave); }

void TfrmDlgConsultaSituacaoCliente::showEvent(QShowEvent* event) {
    TfrmDlgOkCancelHelpApp::showEvent(event);
    if (!carregado_) {
        // Set before the load, so a later or nested show event, for instance while a load error is
        // on screen, does not start a second load.
        carregado_ = true;
        Carregar();
    }
}

// Maps F2 to F7 onto the six pages by position: F4 gives index 2, which is tsComprasPgto. The
// array must keep the order of the key names in the tab titles.
bool TfrmDlgConsultaSituacaoCliente::FormKeyDown(QKeyEvent& key) {
    QWidget* paginas[] = {tsFinanceiro, tsProdutos, tsComprasPgto, tsPendentes, tsObservacoes, tsResumo};
    const int indice = key.key() - Qt::Key_F2;
    // Only the bare key counts. Alt+F4 has a modifier and so goes on to the base form instead of
    // opening the F4 page.
    if (indice >= 0 && indice < 6 && key.modifiers() == Qt::NoModifier) {
        const int aba = pgcPaginas->indexOf(paginas[indice]);
        // A hidden page's key does nothing.
        if (aba >= 0 && pgcPaginas->isTabVisible(aba)) pgcPaginas->setCurrentIndex(aba);
        // The key is consumed even when its page is hidden, so it does not reach the base form or
        // the grid with another meaning.
        return true;
    }
    return TfrmDlgOkCancelHelpApp::FormKeyDown(key);
}

// Hides what the user may not see and chooses the opening page. Produtos is the fallback because
// no permission hides it here. Refusing either Financeiro or Compras por Pgto opens the dialog on
// Produtos, even when Financeiro itself remains visible.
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
    // One permission covers the phone, fax and mobile fields along with their labels.
    // CarregarCliente still fills them; only their visibility changes.
    const bool fones = Pode("VER_FONECEL_CLI");
    for (QWidget* w :
         {static_cast<QWidget*>(lblFone), static_cast<QWidget*>(edtFone), static_cast<QWidget*>(lblFax),
          static_cast<QWidget*>(edtFax), static_cast<QWidget*>(lblCelular), static_cast<QWidget*>(edtCelular)})
        w->setVisible(fones);
}

// Fills the dialog in independent steps, each under its own Tentar, so one failing query leaves
// the other pages usable. Permissions come first and apply even without a connection. The loads
// also run for hidden pages: CarregarFinanceiro fills three F7 fields, so skipping it when F2 is
// hidden would leave those blank.
void TfrmDlgConsultaSituacaoCliente::Carregar() {
    AplicarPermissoes();
    if (!brevanto::Connection) return;
    Tentar([this] { CarregarCliente(); });
    {
        // The history and the averages in a transaction of the dialog's own,
        // committed also when they fail.
        db::Transaction tx(Banco());
        // Reads only committed data, taking the last committed version of a record that someone
        // else is changing, and with nowait a lock conflict fails at once instead of freezing the
        // dialog.
        tx.SetParams({"read_committed", "rec_version", "nowait", "read"});
        tx.Start();
        Tentar([this, &tx] { CarregarResumo(tx); });
        // The statements are local to CarregarResumo and are gone by now, whether it succeeded or
        // threw. The commit has its own Tentar so that its failure does not stop the loads below.
        Tentar([&tx] { tx.Commit(); });
    }
    Tentar([this] { CarregarFinanceiro(); });
    Tentar([this] { CarregarPendentes(); });
    Tentar([this] { CarregarComprasPgto(); });
    Tentar([this] { CarregarProdutos(); });
}

void TfrmDlgConsultaSituacaoCliente::CarregarCliente() {
    db::Statement st(Banco(), Padrao(),
                     "select acodcliente, anome, acgc, acpf, afone, afax, acelular, aemail, observacoes from cliente "
                     "where acodcliente = :acodcliente");
    st.SetParam("acodcliente", rtl::Variant(CodCliente));
    st.Open();
    // An unknown customer code leaves the header fields blank and skips the credit calculation;
    // the other loads still run.
    if (!st.Fetch()) return;
    edtCodigo->setText(QString::number(st.AsInteger(0)));
    edtNome->setText(QString::fromStdString(Texto(st, 1)));
    const std::string cnpj = Texto(st, 2);
    const std::string cpf = Texto(st, 3);
    edtCnpj->setText(QString::fromStdString(cnpj));
    edtCpf->setText(QString::fromStdString(cpf));
    edtFone->setText(QString::fromStdString(Texto(st, 4)));
    edtFax->setText(QString::fromStdString(Texto(st, 5)));
    edtCelular->setText(QString::fromStdString(Texto(st, 6)));
    edtEmail->setText(QString::fromStdString(Texto(st, 7)));
    memObservacoes->setPlainText(QString::fromStdString(Texto(st, 8)));
    // The cursor is finished before CreditoDisponivel works on the same database and transaction.
    // The two document numbers were already copied into strings, so they remain valid.
    st.Close();
    // The credit is looked up by the customer's documents, not by CodCliente. The CPF goes before
    // the CNPJ, the reverse of the order in which they were read.
    edtCreditoDisponivel->setText(
        QString::fromStdString("R$ " + Dinheiro(CreditoDisponivel(Banco(), Padrao(), cpf, cnpj))));
}

// Fills the F7 page from two queries: the sales of the last four months with their average, then
// the list of latest purchases. Both run in the caller's transaction, which Carregar commits.
void TfrmDlgConsultaSituacaoCliente::CarregarResumo(db::Transaction& tx) {
    using brevanto::TStatusDocFiscal;
    // Taken once, so the query parameters and the month labels agree even if the month changes
    // during the load.
    const rtl::TDateTime agora = rtl::Now();
    rtl::TDateTime meses[4];
    // meses[0] is three months ago and meses[3] is now: in March the slots are December, January,
    // February and March. IncMonth shortens the day when needed, so 31 May minus three months is
    // still in February.
    for (int i = 0; i < 4; ++i) meses[i] = rtl::IncMonth(agora, i - 3);
    const std::string soma =
        "sum(case when substring(n.dvenda from 1 for 7) = :AnoMes_%d then n.valor_contabil else 0 end)";
    std::string sql = "select ";
    // Each pass adds one conditional sum, so a single scan of the notes gives the four months. The
    // columns come out newest first: m_04 is column 0 and m_01 is column 3.
    for (int i = 4; i >= 1; --i) sql += rtl::Format(soma, i) + rtl::Format(" m_%.2d, ", i);
    sql +=
        "(sum(case when substring(n.dvenda from 1 for 7) in (:AnoMes_4, :AnoMes_3, :AnoMes_2, :AnoMes_1) then "
        "n.valor_contabil else 0 end)) / 4 media from notas n inner join tipos_nota tn on(n.tipo_nota_id = tn.id) "
        "where n.acodcliente = :acodcliente and atipo = '01' and n.tipo = 'S' and n.astatus in ('" +
        TStatusDocFiscal::Regular() + "','" + TStatusDocFiscal::RegularExtemporaneo() + "')";
    {
        db::Statement st(Banco(), tx, sql);
        // AnoMes_1 takes meses[0], the oldest month. The "yyyy-mm" text must match the first seven
        // characters of dvenda as the SQL cuts them, for example 2024-03.
        for (int i = 1; i <= 4; ++i)
            st.SetParam(rtl::Format("AnoMes_%d", i), rtl::Variant(rtl::FormatDateTime("yyyy-mm", meses[i - 1])));
        st.SetParam("acodcliente", rtl::Variant(CodCliente));
        st.Open();
        if (st.Fetch()) {
            // Columns m_04 .. m_01: the oldest month is the last one.
            for (int i = 0; i < 4; ++i) {
                lblMes[i]->setText(QString::fromStdString(rtl::FormatDateTime("mmm/yy", meses[i])));
                edtMes[i]->setText(QString::fromStdString(Dinheiro(Valor(st, 3 - i))));
            }
            // Column 4 is the sum of the four months divided by 4 in every case, so months without
            // sales pull the average down.
            edtMedia->setText(QString::fromStdString(Dinheiro(Valor(st, 4))));
        }
    }
    // The row limit comes from the class that prints the customer's situation. Ordering by date
    // downwards before the limit applies keeps the newest notes. A model outside the CASE list
    // gives NULL and shows as a blank.
    db::Statement h(Banco(), tx,
                    "/* Historico de Compras */ select first " + std::to_string(TqrSituacaoCliente::LimiteHistorico()) +
                        " n.id, n.documento, n.dvenda, n.valor_contabil, n.modelo, case n.modelo when '01' then 'NF1 "
                        "- Nota Fiscal - Modelo 1' when '02' then 'NFVC - Nota Fiscal ao Consumidor' when '37' then "
                        "'ECF - Cupom Fiscal' when '55' then 'NF-e - Nota Fiscal Eletrônica' when '00' then 'R - "
                        "Romaneio' end desc_modelo from notas n left join tipos_nota tn on (n.tipo_nota_id = tn.id) "
                        "where n.acodcliente = :acodcliente and tn.atipo = '01' and n.astatus not in ('C','M') order "
                        "by n.dvenda desc");
    h.SetParam("acodcliente", rtl::Variant(CodCliente));
    h.Open();
    // Removes earlier rows but keeps the columns and titles set in the constructor.
    grdHistorico->setRowCount(0);
    while (h.Fetch())
        Linha(grdHistorico,
              {Texto(h, 1), Data(h, 2, "dd/mm/yyyy hh:nn:ss"), Texto(h, 5), rtl::FormatFloat(",0.00", Valor(h, 3))});
}

// Runs its queries one after another in the shared transaction. An exception ends the whole
// method, so what was filled before it stays and the later parts keep their initial texts.
void TfrmDlgConsultaSituacaoCliente::CarregarFinanceiro() {
    // Largest, smallest and average purchase (F7) and the figures of F2.
    {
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
    // One summary label with its query. Each query must return the count in column 0 and the
    // amount in column 1, because the loop below reads them by position.
    struct Resumo {
        QLabel* rotulo;
        const char* texto;
        const char* sql;
    };
    // The cast drops the time of payment, so a title paid at 15:00 on its due date counts as paid
    // on time. Paid titles add up valor_pago, open ones valor_nominal. Open titles due today
    // belong to the third label; the overdue grid below takes only earlier due dates, so no title
    // is in both.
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
    // An aggregate without GROUP BY returns one row even when nothing matches, so a customer
    // without titles gets "Pagos em dia: 0 - R$ 0,00".
    for (const auto& r : resumos) {
        db::Statement st(Banco(), Padrao(), r.sql);
        st.SetParam("acodcliente", rtl::Variant(CodCliente));
        st.Open();
        if (st.Fetch())
            r.rotulo->setText(QString::fromStdString(
                rtl::Format("%s: %d - R$ %s", r.texto, st.AsInteger(0), Dinheiro(Valor(st, 1)))));
    }
    {
        // The database does the subtraction: a limit of 1000 and a balance of 300 leave 700
        // available. If either is NULL the difference is NULL too and shows as 0.00. Without an
        // account row the three fields stay blank.
        db::Statement st(Banco(), Padrao(),
                         "select limite, saldo, (limite - saldo) saldo_disponivel from contas where cliente_id = "
                         ":acodcliente");
        st.SetParam("acodcliente", rtl::Variant(CodCliente));
        st.Open();
        if (st.Fetch()) {
            edtLimite->setText(QString::fromStdString(Dinheiro(Valor(st, 0))));
            edtSaldoDevedor->setText(QString::fromStdString(Dinheiro(Valor(st, 1))));
            edtSaldoDisponivel->setText(QString::fromStdString(Dinheiro(Valor(st, 2))));
        }
    }
    // Overdue receivables with their interest and fine.
    db::Statement at(Banco(), Padrao(),
                     "SELECT cr.id, cr.documento, cr.desdobramento, cr.tipo_doc, cr.data_emissao, cr.data_vencto, "
                     "cr.valor_nominal, cr.desconto, cr.valor_pago, p.numero, n.documento num_nf, cr.observacao "
                     "FROM   contasreceber cr left join notas n on (cr.venda_id = n.id and cr.acodempresa = "
                     "n.acodempresa) left join pedidos p on (p.id = n.pedido_id and n.acodempresa = p.acodempresa) "
                     "where cr.cliente_id = :acodcliente and cr.status = 'A' and cr.data_vencto < 'today'");
    at.SetParam("acodcliente", rtl::Variant(CodCliente));
    at.Open();
    grdAtraso->setRowCount(0);
    // Without company parameters both rates are zero, so the titles are still listed, with no rate
    // to charge.
    const double juros = brevanto::Config ? brevanto::Config->JurosMora() : 0;
    const double multa = brevanto::Config ? brevanto::Config->PercMulta() : 0;
    double total = 0;
    int qtde = 0;
    while (at.Fetch()) {
        // Columns 6, 7 and 8 are the nominal value, the discount and the amount already paid.
        // DateOf removes the time from the current moment, so the delay is counted between whole
        // dates.
        const TTituloAtraso t =
            CalcularTituloAtraso(Valor(at, 6), Valor(at, 7), Valor(at, 8),
                                 at.IsNull(5) ? rtl::Date() : at.AsDateTime(5), rtl::DateOf(rtl::Now()), juros, multa);
        ++qtde;
        // The total adds the amount still open on each title, the same figure as the "Vr. A Pagar"
        // column, not the nominal value.
        total += t.EmAberto;
        Linha(grdAtraso, {Texto(at, 1), Texto(at, 2), brevanto::NomeTipoDocumento(Texto(at, 3)), Data(at, 4),
                          Data(at, 5), rtl::FormatFloat(",0.00", Valor(at, 6)), std::to_string(t.DiasAtraso),
                          rtl::FormatFloat("##,###,##0.00", t.Juros), rtl::FormatFloat("##,###,##0.00", t.Multa),
                          rtl::FormatFloat("##,###,##0.00", t.EmAberto), Texto(at, 9), Texto(at, 10), Texto(at, 11)});
    }
    lblQtdeAtraso->setText(QString::number(qtde));
    lblTotalAtraso->setText(QString::fromStdString("R$ " + Dinheiro(total)));

    // The financial-situation counters, titled with the company's situations.
    db::Statement sit(Banco(), Padrao(), "select * from situacao_cliente_cr(:cliente_id)");
    sit.SetParam("cliente_id", rtl::Variant(CodCliente));
    sit.Open();
    // Five fixed titles plus five from the configuration make ten columns, the number the row loop
    // reads. Changing one count means changing the other.
    QStringList titulos = {"Dias Atraso", "Em Atraso", "Em Protesto", "Em Advogado", "Devolvidos"};
    // Situations are numbered from 1. Without company parameters the titles are empty, but they
    // are still added so that the column count stays at ten.
    for (int i = 1; i <= 5; ++i)
        titulos << QString::fromStdString(
            core::TString::ProperCase(brevanto::Config ? brevanto::Config->Situacao(i) : std::string()));
    grdSituacao->setColumnCount(titulos.size());
    grdSituacao->setHorizontalHeaderLabels(titulos);
    grdSituacao->setRowCount(0);
    while (sit.Fetch()) {
        std::vector<std::string> linha;
        for (int c = 0; c < 10; ++c) linha.push_back(Texto(sit, c));
        Linha(grdSituacao, linha);
    }
}

// Lists what the customer bought, largest quantity first. Unit price and description are part of
// the grouping, so a product sold at 10.00 and later at 12.00 takes two rows, each with its own
// quantity.
void TfrmDlgConsultaSituacaoCliente::CarregarProdutos() {
    db::Statement st(
        Banco(), Padrao(),
        "select n.acodcliente, ni.acodproduto, p.areferencia, p.acodbarras, cast(substring(ni.descr_servico "
        "from 1 for 5000) as varchar(5000)) descricao,\n ni.npreco, sum(ni.nqtde) from notas_items ni\n "
        "inner join produtos p on (ni.acodproduto = p.acodproduto)\n inner join notas n on (ni.nota_id = "
        "n.id)\n inner join tipos_nota tn on (n.tipo_nota_id = tn.id)\nwhere n.acodcliente = :acodcliente "
        "and tn.atipo = '01' and n.astatus = 'E' and n.tipo = 'S'\ngroup by 1, 2, 3, 4, 5, 6\norder by "
        "sum(ni.nqtde) desc");
    st.SetParam("acodcliente", rtl::Variant(CodCliente));
    st.Open();
    grdProdutos->setRowCount(0);
    // Column 0, the customer code, is needed only by the query. The quantity mask drops unused
    // decimals, so 3 shows as "3" while fractions keep up to three places.
    while (st.Fetch())
        Linha(grdProdutos, {Texto(st, 1), Texto(st, 2), Texto(st, 3), Texto(st, 4),
                            rtl::FormatFloat(",0.00", Valor(st, 5)), rtl::FormatFloat("0.###", Valor(st, 6))});
}

// Reads the totals per payment form into BarrasComprasPgto first and then draws the chart from
// that list, so the member holds the same figures as the bars.
void TfrmDlgConsultaSituacaoCliente::CarregarComprasPgto() {
    db::Statement st(Banco(), Padrao(),
                     "select fp.descricao, sum(valor_contabil) as total from formas_pgto fp inner join notas_pgtos np "
                     "on (np.pgto_id = fp.codigo) inner join notas n on (n.id = np.nota_id) inner join tipos_nota t "
                     "on (n.tipo_nota_id = t.id) where (np.pgto_id <> '80') and (acodcliente = :acodcliente) and "
                     "(t.atipo = '01') and np.valor > 0 and n.astatus in ('E','T') group by descricao");
    st.SetParam("acodcliente", rtl::Variant(CodCliente));
    st.Open();
    // Emptied before reading, since emplace_back would otherwise add a second set of bars on a
    // repeated load.
    BarrasComprasPgto.clear();
    while (st.Fetch()) BarrasComprasPgto.emplace_back(Texto(st, 0), Valor(st, 1));
    auto* serie = new QBarSeries();
    auto* conjunto = new QBarSet("Total");
    QStringList categorias;
    // Each pass adds one value and one category, which keeps bar n above label n. With no
    // purchases both stay empty and the chart has no bars.
    for (const auto& [forma, total] : BarrasComprasPgto) {
        *conjunto << total;
        categorias << QString::fromStdString(forma);
    }
    serie->append(conjunto);
    serie->setLabelsVisible(true);
    auto* grafico = new QChart();
    grafico->addSeries(serie);
    auto* eixo = new QBarCategoryAxis();
    eixo->append(categorias);
    // The axis must belong to the chart before the series is attached to it; attachAxis fails for
    // an axis the chart does not have.
    grafico->addAxis(eixo, Qt::AlignBottom);
    serie->attachAxis(eixo);
    grafico->legend()->setVisible(false);
    // The view takes ownership of the chart, which in turn owns the series and the axis, so none
    // of them is deleted here.
    static_cast<QChartView*>(grfComprasPgto)->setChart(grafico);
}

// Lists the customer's orders in status A, P or I, newest first. The left joins keep orders that
// have no seller or payment form; those cells are blank.
void TfrmDlgConsultaSituacaoCliente::CarregarPendentes() {
    // Each pending order once: no join on the merge table.
    db::Statement st(Banco(), Padrao(),
                     "select p.id pedido_id, p.numero, p.status, p.nomecliente, p.dataemissao, case p.tipo when 'V' "
                     "then 'DAV' when 'P' then 'Pré-Venda' when 'R' then 'OS Service' when 'X' then 'Orçamento "
                     "Service' when 'O' then 'Orçamento Pedido' when 'S' then 'OS Pedido' end desc_tipo, v.aapelido, "
                     "p.valorpedido, f.descricao desc_pgto, p.observacao, p.tipo from pedidos p left join vendedores v "
                     "on (p.vendedor_id = v.acodvendedor) left join formas_pgto f on (p.formapgto = f.codigo) where "
                     "p.status in ('A', 'P', 'I') and p.cliente_id = :acodcliente order by p.dataemissao desc");
    st.SetParam("acodcliente", rtl::Variant(CodCliente));
    st.Open();
    grdPendentes->setRowCount(0);
    while (st.Fetch()) {
        // The raw type is read besides its description in column 5, because the status cell below
        // depends on the code and not on the displayed text.
        const std::string tipo = Texto(st, 10);
        const std::string status = Texto(st, 2);
        // The number is padded to eleven digits, so 1234 shows as 00000001234. Type "O" shows
        // "---" in place of a status; the other types get the description of their status code.
        Linha(grdPendentes,
              {Texto(st, 5), rtl::Format("%.11d", st.AsInteger(1)), Texto(st, 3), Texto(st, 6), Data(st, 4),
               rtl::FormatFloat("###,###,##0.00", Valor(st, 7)),
               tipo == "O" ? std::string("---") : brevanto::TBaseRoderad::DescricaoDoStatus(status, false),
               Texto(st, 8), Texto(st, 9)});
    }
}

}  // namespace roderad
