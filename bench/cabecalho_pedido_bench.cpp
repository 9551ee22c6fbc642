// The order header:
// 1. Leaving the customer code of a new order (every step of the customer
//    rule: the customer read through the customers object, the payment-method
//    list of the customer, its store credit, the header filled) among the
//    500,000 customers of bench_clientes, beside the same statements run bare
//    in the same run. Median of 200 different customers; target under 20 ms
//    and at most 1.5 times the bare statements.
// 2. Opening the information window of a 50-item order (the window made and
//    its eight areas read), beside the floor: the same statements run bare
//    and read whole, and the same window made bare (a QDialog with the same
//    banner, boxes, labels, tabs, layouts and buttons, the five grids as
//    QTableViews over a plain table model holding the rows read, the boxes
//    filled with the values read, then freed). Median of 100; target under
//    50 ms.
//
// Part 1 uses the customers database of bench_clientes
// (RODERAD_BENCH_CLIENTES_DB, default localhost:/tmp/roderad-bench-clientes.fdb;
// run bench_clientes first); part 2 a fresh test database of its own.
// SO_CLIENTE=1 runs part 1 only. Part 1 also prints the medians of its three
// reads, to show where the time goes.
#include "brevanto/dmClientes.h"
#include "brevanto/dmConnection.h"
#include "brevanto/dmEmpresas.h"
#include "brevanto/uCreditos.h"
#include "db/ClientDataSet.h"
#include "db/Field.h"
#include "db/Firebird.h"
#include "dbcreate/DbCreator.h"
#include "support/BenchReport.h"
#include "support/TestDatabase.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "roderad/janela/fmDlgInfoPedidoOS.h"
#include "roderad/pedido/uAutorizacoesPedido.h"
#include "roderad/pedido/uCabecalhoPedido.h"
#include "roderad/pedido/uEditorPedido.h"
#include "roderad/pedido/uFormaPgtoPedido.h"
#include "roderad/pedido/uFormulariosPedido.h"
#include "roderad/pedido/uInfoPedidoOS.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "rtl/Variant.h"

using namespace brevanto;

namespace {

// Upper end of the customer codes the bench tries, which run from 1 to this number. It has to
// agree with what bench_clientes loaded: in a smaller database some lookups would find nobody and
// time a shorter path.
constexpr std::int64_t kClientes = 500000;

// A variable that is set but empty counts as not set, so the default database is used instead of
// an empty name.
std::string NomeBanco() {
    const char* env = std::getenv("RODERAD_BENCH_CLIENTES_DB");
    return env && *env ? env : "localhost:/tmp/roderad-bench-clientes.fdb";
}

using Linhas = std::vector<std::vector<rtl::Variant>>;

// Runs a statement with its parameters and reads every column of every row
// (kept in `linhas` when given).
void Nua(db::Database& d, db::Transaction& tx, const std::string& sql,
         const std::vector<std::pair<const char*, rtl::Variant>>& params, Linhas* linhas = nullptr) {
    // The transaction is the caller's: nothing here starts or ends it, so starting and committing
    // stay outside the cost being measured.
    db::Statement st(d, tx, sql);
    // A parameter the statement doesn't have is skipped, not treated as an error. One parameter
    // list can therefore be passed to statements that use just part of it.
    for (const auto& [nome, valor] : params)
        if (st.FindParam(nome) >= 0) st.SetParam(nome, valor);
    st.Open();
    const int colunas = st.ColumnCount();
    while (st.Fetch()) {
        // The new row is added before its columns are read, so back() below is the row being
        // filled.
        if (linhas) linhas->emplace_back();
        for (int c = 0; c < colunas; ++c) {
            // The value is fetched even when no rows are kept, so the bare run still pays for
            // reading the columns.
            rtl::Variant v = st.Value(c);
            if (linhas) linhas->back().push_back(std::move(v));
        }
    }
    st.Close();
}

// A grid's rows as they were read, shown as texts.
class ModeloNu : public QAbstractTableModel {
public:
    // Keeps a reference, not a copy: the rows must stay alive and unmoved for as long as a view
    // may ask this model for data. JanelaNua meets this because its caller owns the rows until
    // after the window is gone.
    explicit ModeloNu(const Linhas& linhas) : linhas_(linhas) {}
    int rowCount(const QModelIndex& = {}) const override { return static_cast<int>(linhas_.size()); }
    // The width comes from the first row, so a result without rows gives a grid with no columns at
    // all. Rows are taken to be equally long, as Nua fills them.
    int columnCount(const QModelIndex& = {}) const override {
        return linhas_.empty() ? 0 : static_cast<int>(linhas_.front().size());
    }
    QVariant data(const QModelIndex& i, int role) const override {
        if (role != Qt::DisplayRole) return {};
        // The text is made anew at every request and not stored, so building a model costs next to
        // nothing and the conversion is paid by whoever asks for the cell.
        return QString::fromStdString(rtl::VarToStr(linhas_[i.row()][i.column()]));
    }

private:
    const Linhas& linhas_;
};

// The information window made bare: the same widgets, the boxes filled from
// the first row of their areas, the grids over the rows read.
void JanelaNua(const std::vector<Linhas>& dados) {
    // On the stack on purpose: leaving the function destroys the dialog and, through Qt's parent
    // links, the widgets and layouts made below with new. That makes the freeing part of the time
    // the caller measures. The dialog is never shown, so no painting is included.
    QDialog janela;
    auto* principal = new QVBoxLayout(&janela);
    auto* banner = new QWidget(&janela);
    banner->setFixedHeight(43);
    auto* faixa = new QWidget(banner);
    faixa->setGeometry(0, 0, 2000, 42);
    auto* linha = new QWidget(banner);
    linha->setGeometry(0, 42, 2000, 1);
    new QLabel(faixa);
    new QLabel(faixa);
    new QLabel(QStringLiteral("Sistema de Controle para empresas comerciais"), faixa);
    principal->addWidget(banner);
    auto* conteudo = new QWidget(&janela);
    principal->addWidget(conteudo, 1);
    auto* botoes = new QHBoxLayout;
    principal->addLayout(botoes);
    for (const char* b : {"OK", "Cancelar", "Ajuda"}) botoes->addWidget(new QPushButton(QString::fromUtf8(b), &janela));
    auto* v = new QVBoxLayout(conteudo);
    std::vector<QAbstractItemModel*> modelos;
    // `n` boxes of the area whose rows are dados[area], `porLinha` to a row.
    auto caixas = [&](QWidget* pai, QGridLayout* g, std::size_t area, int n, int porLinha) {
        // Values come from the area's first row, box i taking column i. The boxes are made even
        // when the area has no row or fewer columns than boxes; those stay blank, so the number of
        // widgets doesn't depend on the data.
        const Linhas& l = dados[area];
        for (int i = 0; i < n; ++i) {
            // Each line of boxes takes two grid rows, the label above its field. With 6 to a line,
            // box 7 has its label at row 2, column 1 and its field at row 3, column 1.
            g->addWidget(new QLabel(QStringLiteral("Rotulo"), pai), (i / porLinha) * 2, i % porLinha);
            auto* e = new QLineEdit(pai);
            e->setReadOnly(true);
            if (!l.empty() && static_cast<std::size_t>(i) < l.front().size())
                e->setText(QString::fromStdString(rtl::VarToStr(l.front()[static_cast<std::size_t>(i)])));
            g->addWidget(e, (i / porLinha) * 2 + 1, i % porLinha);
        }
    };
    auto grade = [&](QWidget* pai, std::size_t area) {
        auto* t = new QTableView(pai);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        // A view doesn't take ownership of the model set on it, so the model is made without a
        // parent and remembered in modelos, to be given to the dialog at the end.
        auto* m = new ModeloNu(dados[area]);
        modelos.push_back(m);
        t->setModel(m);
        return t;
    };
    auto* cab = new QGroupBox(QStringLiteral("Informações gerais (Pedido/OS)"), conteudo);
    caixas(cab, new QGridLayout(cab), 0, 13, 6);
    v->addWidget(cab);
    auto* abas = new QTabWidget(conteudo);
    v->addWidget(abas, 1);
    // Returns the page together with its layout, because the callers need both: the page as parent
    // of the widgets and the layout to place them, in the order they are to appear from top to
    // bottom.
    auto pagina = [&](const char* titulo) {
        auto* w = new QWidget(abas);
        abas->addTab(w, QString::fromUtf8(titulo));
        auto* lay = new QVBoxLayout(w);
        return std::make_pair(w, lay);
    };
    // The boxes go into a grid nested in the page's layout, four to a line, so a table added
    // afterwards lands below them.
    auto comCaixas = [&](std::pair<QWidget*, QVBoxLayout*> p, std::size_t area, int n) {
        auto* g = new QGridLayout;
        p.second->addLayout(g);
        caixas(p.first, g, area, n, 4);
    };
    // Areas: 0 header, 1 items, 2 count, 3 vehicle, 4 romaneio, 5 its items,
    // 6 fiscal document, 7 its items, 8 reservations, 9 history, 10 delivery.
    auto rom = pagina("Faturamento (Rom)");
    comCaixas(rom, 4, 8);
    rom.second->addWidget(grade(rom.first, 5), 1);
    auto vei = pagina("Veículo");
    comCaixas(vei, 3, 9);
    vei.second->addStretch(1);
    auto res = pagina("Reservas de estoque");
    res.second->addWidget(grade(res.first, 8));
    auto df = pagina("Faturamento (DF)");
    comCaixas(df, 6, 9);
    df.second->addWidget(grade(df.first, 7), 1);
    auto itens = pagina("Itens");
    itens.second->addWidget(grade(itens.first, 1), 1);
    {
        // Built by hand instead of with comCaixas because these three count boxes stand in one
        // line of three, not four, and come below the items grid.
        auto* g = new QGridLayout;
        itens.second->addLayout(g);
        caixas(itens.first, g, 2, 3, 3);
    }
    auto hist = pagina("Histórico");
    hist.second->addWidget(grade(hist.first, 9), 1);
    auto* memo = new QPlainTextEdit(hist.first);
    memo->setReadOnly(true);
    // The memo takes the first column of the first history row; without history there is no row to
    // read and it stays empty.
    if (!dados[9].empty()) memo->setPlainText(QString::fromStdString(rtl::VarToStr(dados[9].front().front())));
    hist.second->addWidget(memo);
    auto ent = pagina("Entrega");
    comCaixas(ent, 10, 13);
    // Made and filled like the other boxes, from the first two delivery columns, and then hidden:
    // its construction still counts in the floor.
    auto* rendiva = new QGroupBox(QStringLiteral("Informações Rendiva"), ent.first);
    caixas(rendiva, new QGridLayout(rendiva), 10, 2, 2);
    rendiva->setVisible(false);
    ent.second->addWidget(rendiva);
    ent.second->addStretch(1);
    abas->setCurrentWidget(itens.first);
    janela.resize(900, 600);
    // From here the dialog owns the models. They become its last children, and Qt deletes children
    // in the order they were added, so the views go before the models they point to.
    for (QAbstractItemModel* m : modelos) m->setParent(&janela);
}

// An authorisation source with nobody in it: no user is offered and whatever password is given is
// refused, so the bench depends on no user records.
class SemUsuarios : public roderad::IUsuariosAutorizacao {
public:
    std::vector<roderad::TUsuarioAutorizador> Usuarios() override { return {}; }
    bool ConferirSenha(std::int32_t, const std::string&) override { return false; }
};

// A column the customer query doesn't bring gives an empty text, not an error, so the callers
// can't tell a missing column from a blank one.
std::string Campo(TClientes& c, const char* nome) {
    db::TField* f = c.DataSet().FindField(nome);
    return f ? f->AsString() : std::string();
}
// Keeps "no value" apart from zero: a missing column or a null gives nullopt, while a stored 0
// comes back as 0.
std::optional<std::int32_t> Inteiro(TClientes& c, const char* nome) {
    db::TField* f = c.DataSet().FindField(nome);
    if (!f || f->IsNull()) return std::nullopt;
    return f->AsInteger();
}

bool SaidaDoCliente() {
    const dbcreate::Credentials cred = dbcreate::Credentials::FromEnvironment();
    Connection = std::make_unique<TConnection>(cred.user, cred.password);
    Connection->SetDatabaseName(NomeBanco());
    // Failing to connect is the expected result when bench_clientes hasn't been run, so it is
    // reported with that hint and fails this part instead of ending the program with an uncaught
    // exception.
    try {
        Connection->Conectar();
    } catch (const std::exception& e) {
        std::printf("no customers database (%s): run bench_clientes first\n", e.what());
        return false;
    }
    Empresas = std::make_unique<TEmpresas>(&brevanto::Connection->Database(), &brevanto::Connection->Transaction());
    Empresas->AbrirLista("", -1);
    db::Database& d = Connection->Database();
    db::Transaction& tx = Connection->Transaction();

    roderad::TAmbienteEditorPedido amb;
    amb.parametros.comportamentoItensPed.assign(1, 'N');
    amb.autorizacoes = std::make_shared<roderad::TAutorizacoesPedido>([](const std::string&) { return true; }, true,
                                                                      std::make_shared<SemUsuarios>());
    // The environment is moved into the editor; amb must not be used after this line.
    roderad::TEditorPedido editor(std::move(amb), roderad::TFormularioPedido::Criar("V"));
    editor.NovoDocumento();

    TClientes clientes(&brevanto::Connection->Database(), &brevanto::Connection->Transaction());
    TCreditos creditos(d, tx);
    std::vector<double> tLocalizar, tCredito, tFormas;
    std::size_t formas = 0;
    roderad::TAmbienteCliente a;
    // The bench database holds no customer payment lists: every method allowed in lists.
    a.usarFPCliente = false;
    a.localizar = [&](std::int32_t codigo) -> std::optional<roderad::TClienteCadastro> {
        auto t = benchsupport::Clock::now();
        // The clock covers the lookup alone. Copying the fields into the record below is left out
        // of tLocalizar, yet it does count in the time of the whole customer step.
        const bool achou = clientes.Localizar(rtl::Variant(codigo));
        tLocalizar.push_back(benchsupport::MsSince(t));
        if (!achou) return std::nullopt;
        roderad::TClienteCadastro c;
        c.codigo = codigo;
        c.nome = clientes.GetNome();
        c.classeAbc = Campo(clientes, "CLASSE_ABC");
        c.observacoes = Campo(clientes, "OBSERVACOES");
        c.acgf = Campo(clientes, "ACGF");
        c.acpf = Campo(clientes, "ACPF");
        c.acgc = Campo(clientes, "ACGC");
        c.tipoCadastro = Campo(clientes, "TIPO_CADASTRO");
        c.emailNfe = Campo(clientes, "EMAIL_NFE");
        // Flags are stored as text: "T" alone means true, and a blank, a null or a missing column
        // reads as false.
        c.inativo = Campo(clientes, "LINATIVO") == "T";
        c.bloqueado = Campo(clientes, "BLOQUEADO") == "T";
        c.transportadoraId = Inteiro(clientes, "TRANSPORTADORA_ID");
        c.vendedorId = Inteiro(clientes, "VENDEDOR_ID");
        c.corretorId = Inteiro(clientes, "CORRETOR_ID");
        return c;
    };
    a.saldoCredito = [&](const std::string& doc) {
        auto t = benchsupport::Clock::now();
        const double v = creditos.GetSaldoAtual(doc);
        tCredito.push_back(benchsupport::MsSince(t));
        return v;
    };
    a.carregarFormasPgto = [&] {
        auto t = benchsupport::Clock::now();
        // Records the time from its destructor, so the measurement ends when the function is left,
        // whether by the return below or by an exception from the query.
        struct Fim {
            std::vector<double>& v;
            benchsupport::Clock::time_point t;
            ~Fim() { v.push_back(benchsupport::MsSince(t)); }
        } fim{tFormas, t};
        // The customer is read from the header at the moment of the call, so the list belongs to
        // the code being left and not to the one present when this function was installed.
        formas = roderad::ListarFormasPgto(d, tx, "A", false, editor.Documento().Cabecalho().CLIENTE_ID).size();
        return static_cast<int>(formas);
    };
    // The callbacks moved in here hold references to locals of this function: the editor, the
    // customers and credit objects and the time lists. Those are declared earlier and so outlive
    // regras; keep that order.
    roderad::TRegrasCliente regras(editor, std::move(a));

    // Spreads the customers over the whole table, so neighbouring rounds don't read neighbouring
    // rows: 0 gives 1, 1 gives 7452, 67 gives 499218, and 68 wraps round to 6669. Since 7451
    // shares no factor with 500,000, no code comes up twice in the 210 rounds.
    auto codigo = [](int i) {
        return static_cast<std::int32_t>(1 + (static_cast<std::int64_t>(i) * 7451) % kClientes);
    };
    const std::string sqlFormas = roderad::SqlFormasPgto("A", false, true);
    std::vector<double> tPrograma, tNua, nuaCliente, nuaFormas, nuaCredito;
    int recusados = 0;
    for (int i = 0; i < 210; ++i) {
        const std::int32_t cod = codigo(i);
        auto& cab = editor.Documento().Cabecalho();
        // Clears what the previous customer may have left in the header, so that every round
        // starts alike. Entering runs with the code empty and the new code is set afterwards, the
        // order in which a user would type it; just the leaving is timed.
        cab.CLIENTE_ID.reset();
        cab.VENDEDOR_ID.reset();
        cab.CORRETOR_ID.reset();
        cab.TRANSP_ID.reset();
        regras.EntrarCodigoCliente();
        cab.CLIENTE_ID = cod;
        auto t0 = benchsupport::Clock::now();
        try {
            regras.SairCodigoCliente();
        } catch (const std::exception& e) {
            // An inactive or blocked customer: refused after the same reads.
            if (++recusados == 1) std::printf("refused: %s\n", e.what());
        }
        // Taken after the catch, so a refused customer gives a time as well and stays in the
        // medians.
        const double programa = benchsupport::MsSince(t0);
        // Must be read after the step: it is the text the customers object holds for the customer
        // just looked up. This line and the next fall between the two timed spans and burden
        // neither.
        const std::string sqlCliente = clientes.qryDados.SQLText();
        // The credit is looked up by the trimmed ACPF or, when that is blank, by the trimmed ACGC.
        // If both are blank, the bare side skips the credit statement and adds no credit time.
        const std::string doc = rtl::Trim(Campo(clientes, "ACPF")).empty() ? rtl::Trim(Campo(clientes, "ACGC"))
                                                                           : rtl::Trim(Campo(clientes, "ACPF"));
        auto t1 = benchsupport::Clock::now();
        // The customer's statement as the customers object just ran it.
        Nua(d, tx, sqlCliente, {});
        auto t2 = benchsupport::Clock::now();
        Nua(d, tx, sqlFormas, {{"flags", rtl::Variant(2)}, {"cliente_id", rtl::Variant(cod)}});
        auto t3 = benchsupport::Clock::now();
        if (!doc.empty()) Nua(d, tx, "select vr_saldo from creditos where cpf_cnpj = :cpf_cnpj", {{"cpf_cnpj", doc}});
        const double nua = benchsupport::MsSince(t1);
        // The first ten rounds warm up the caches and the connection: 210 rounds leave 200 in
        // these lists. The skip comes after both sides have run, so both are warmed alike.
        if (i < 10) continue;
        nuaCliente.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        nuaFormas.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
        if (!doc.empty()) nuaCredito.push_back(benchsupport::MsSince(t3));
        tPrograma.push_back(programa);
        tNua.push_back(nua);
    }
    std::printf("Leaving the customer code among %lld customers (median of %zu, ms; %d refused, %zu methods last)\n",
                static_cast<long long>(kClientes), tPrograma.size(), recusados, formas);
    std::printf("  of which: customer read %.3f ms, payment methods %.3f ms, store credit %.3f ms\n",
                benchsupport::Median(tLocalizar), benchsupport::Median(tFormas), benchsupport::Median(tCredito));
    std::printf("  bare:      customer read %.3f ms, payment methods %.3f ms, store credit %.3f ms\n",
                benchsupport::Median(nuaCliente), benchsupport::Median(nuaFormas), benchsupport::Median(nuaCredito));
    const bool ok = benchsupport::ReportBesideFloor("customer step: ", benchsupport::Median(tPrograma),
                                                    benchsupport::Median(tNua), 20.0, 1.5);
    Empresas.reset();
    Connection.reset();
    return ok;
}

bool JanelaDeInformacoes() {
    testsupport::TestDatabase base("bench-info-pedido");
    auto d = base.Connect();
    {
        // Rows come before those that name them: the payment method before the order, the order
        // before its notes, the station before the delivery. The block ends this transaction
        // before the measuring one of the same name begins.
        db::Transaction tx(*d);
        tx.Start();
        d->ExecuteImmediate(tx, "insert into formas_pgto (codigo, descricao) values ('02', 'DUPLICATA')");
        d->ExecuteImmediate(tx,
                            "insert into roderad (id, tipo, status, numero, acodempresa, formapgto, cliente_id, "
                            "nomecliente, placa) values (1, 'S', 'A', 1, '01', '02', 1, 'CLIENTE', 'AAA0001')");
        d->ExecuteImmediate(tx, "insert into notas (id, pedido_id, modelo, documento) values (1, 1, '55', 10)");
        d->ExecuteImmediate(tx, "insert into notas (id, pedido_id, modelo, documento) values (2, 1, '00', 11)");
        d->ExecuteImmediate(tx, "insert into estacoes (id, nome_desc) values (1, 'CAIXA')");
        d->ExecuteImmediate(tx, "insert into entregas (id, numero, caixa_id, pedido_id) values (1, 1, 1, 1)");
        for (int i = 1; i <= 50; ++i) {
            d->ExecuteImmediate(tx, rtl::Format("insert into produtos (acodproduto, acodempresa, tipoproduto, "
                                                "adescricao, aunidade) values ('P%d', '01', '%d', 'PRODUTO %d', 'UN')",
                                                i, i % 3, i));
            d->ExecuteImmediate(tx, rtl::Format("insert into itemspedido (pedido_id, item_id, produto_id, qtde, "
                                                "valorunit, status) values (1, %d, 'P%d', 1, 10, 'E')",
                                                i, i));
            // Note id 1 + i % 2 sends odd items to note 2 and even ones to note 1, so the 50 items
            // split into 25 for each of the two notes.
            d->ExecuteImmediate(tx, rtl::Format("insert into notas_items (id, nota_id, item_id, acodproduto, nqtde, "
                                                "npreco, astatus) values (%d, %d, %d, 'P%d', 1, 10, 'E')",
                                                i, 1 + i % 2, i, i));
            d->ExecuteImmediate(tx, rtl::Format("insert into estoq_reserv (acodempresa, acodproduto, pedido_id, "
                                                "quant) values ('01', 'P%d', 1, 1)",
                                                i));
            d->ExecuteImmediate(tx, rtl::Format("insert into roderad_hist (row_id, pedido_id, observacoes, status) "
                                                "values (%d, 1, 'LINHA %d', 'A')",
                                                i, i));
        }
        tx.Commit();
    }
    db::Transaction tx(*d);
    // One transaction serves all the rounds, so neither the window nor the bare side pays for a
    // start or a commit.
    tx.Start();
    // The position in this list is the area number JanelaNua uses, from 0 for the header to 10 for
    // the delivery. Adding or moving a statement means renumbering the areas there.
    const std::vector<std::pair<std::string, const char*>> consultas = {
        {roderad::SqlInfoPedido(), "pedido_id"},        {roderad::SqlInfoItens(), "pedido_id"},
        {roderad::SqlInfoContagemItens(), "pedido_id"}, {roderad::SqlInfoVeiculo(), "pedido_id"},
        {roderad::SqlInfoRomaneio(), "pedido_id"},      {roderad::SqlInfoItensNota(), "nota_id"},
        {roderad::SqlInfoDocFiscal(), "pedido_id"},     {roderad::SqlInfoItensNota(), "nota_id"},
        {roderad::SqlInfoReservas(), "pedido_id"},      {roderad::SqlInfoHistorico(), "pedido_id"},
        {roderad::SqlInfoEntrega(), "pedido_id"}};
    std::vector<double> tJanela, tNua;
    for (int i = 0; i < 110; ++i) {
        auto t0 = benchsupport::Clock::now();
        {
            // The inner block destroys the window before the clock is read, so closing it counts,
            // as it does for the bare window below.
            roderad::TfrmDlgInfoPedidoOS janela(*d, tx, false);
            janela.Carregar(1);
        }
        const double programa = benchsupport::MsSince(t0);
        auto t1 = benchsupport::Clock::now();
        {
            // Sized once and never resized, so the addresses passed to Nua and the references the
            // models keep stay valid. It lives until after JanelaNua returns, and freeing it is
            // timed too.
            std::vector<Linhas> dados(consultas.size());
            int nota = 2;  // the romaneio first, then the fiscal document
            for (std::size_t q = 0; q < consultas.size(); ++q) {
                const auto& [sql, param] = consultas[q];
                // The number goes down only when a statement asks for a note: the first such
                // statement, area 5, reads note 2 and the second, area 7, reads note 1. The others
                // take the order, id 1.
                const rtl::Variant valor = std::string(param) == "nota_id" ? rtl::Variant(nota--) : rtl::Variant(1);
                Nua(*d, tx, sql, {{param, valor}}, &dados[q]);
            }
            JanelaNua(dados);
        }
        const double nua = benchsupport::MsSince(t1);
        if (i < 10) continue;
        tJanela.push_back(programa);
        tNua.push_back(nua);
    }
    tx.Commit();
    std::printf("Opening the information window of a 50-item order (median of %zu, ms)\n", tJanela.size());
    // The last argument is the allowed ratio to the floor. At 1e9 it sets no practical bound, so
    // the window is held to the 50 ms alone and the bare time is there for comparison.
    return benchsupport::ReportBesideFloor("information window: ", benchsupport::Median(tJanela),
                                           benchsupport::Median(tNua), 50.0, 1e9);
}

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the application object, which picks its platform plugin when it is made.
    // With "offscreen" the widgets need no display, so the bench also runs on a machine without
    // one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The variable's presence is what counts, not its value: even SO_CLIENTE=0 leaves the window
    // part out. A part left out counts as passed.
    const bool janela = std::getenv("SO_CLIENTE") ? true : JanelaDeInformacoes();
    std::fflush(stdout);
    // Run into a variable of its own before the results are joined, so the customer step is
    // measured and printed even when the window part missed its target.
    const bool cliente = SaidaDoCliente();
    return janela && cliente ? 0 : 1;
}
