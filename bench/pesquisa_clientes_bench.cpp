// The customer search among 500,000 customers: the search's own query (the
// clauses of the customer search for a name prefix, a document and a phone)
// opened in the search's dataset and its first page (up to 100 rows) read
// through the grid model, beside the same SQL run bare through the statement
// layer reading the same rows in the same run. Each figure is the median of
// 30 searches for different keys; the targets are a median under 50 ms and at
// most 1.5 times the bare select.
//
// It uses the customers database of bench_clientes (RODERAD_BENCH_CLIENTES_DB,
// default localhost:/tmp/roderad-bench-clientes.fdb); run bench_clientes first
// to make it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "brevanto/qvIBQuery.h"
#include "db/Field.h"
#include "db/Firebird.h"
#include "dbcreate/DbCreator.h"
#include "demo/DemoPessoas.h"
#include "forms/uPesquisaClientesRegras.h"
#include "support/BenchReport.h"
#include "ui/DBGridModel.h"

namespace {

constexpr std::int64_t kClientes = 500000;
constexpr int kAmostras = 30;
constexpr int kPagina = 100;

std::string NomeBanco() {
    const char* env = std::getenv("RODERAD_BENCH_CLIENTES_DB");
    return env && *env ? env : "localhost:/tmp/roderad-bench-clientes.fdb";
}

// The bare floor: the statement's first page, every column read.
int Nua(db::Database& d, db::Transaction& tx, const std::string& sql) {
    db::Statement st(d, tx, sql);
    st.Open();
    int linhas = 0;
    const int colunas = st.ColumnCount();
    while (linhas < kPagina && st.Fetch()) {
        for (int c = 0; c < colunas; ++c) (void)st.Value(c);
        ++linhas;
    }
    st.Close();
    return linhas;
}

}  // namespace

int main() {
    const dbcreate::Credentials cred = dbcreate::Credentials::FromEnvironment();
    db::Database d(NomeBanco(), cred.Params());
    try {
        d.Connect();
    } catch (const std::exception& e) {
        std::printf("no customers database (%s): run bench_clientes first\n", e.what());
        return 1;
    }
    // The search indexes of the schema, made here when the database predates them.
    for (const char* ddlText :
         {"create index IX_CLIENTE_APELIDO on CLIENTE (AAPELIDO)", "create index IX_CLIENTE_FONE on CLIENTE (AFONE)",
          "create index IX_CLIENTE_CELULAR on CLIENTE (ACELULAR)"}) {
        try {
            db::Transaction ddl(d);
            ddl.Start();
            d.ExecuteImmediate(ddl, ddlText);
            ddl.Commit();
        } catch (const std::exception&) {
        }
    }
    db::Transaction tx(d, {"read_committed", "rec_version", "nowait", "read"});
    tx.Start();
    brevanto::TqvIBQuery q(&d, &tx, "Query1");
    ui::TDBGridModel grade;
    grade.SetDataSet(&q);

    forms::TOpcoesPesquisaCliente op;
    op.exibirClientes = op.exibirConvenios = op.exibirClientesDeCheque = op.exibirAdmCartao = true;
    op.exibirFone = true;
    auto codigo = [](int i) {
        return static_cast<std::int64_t>(1 + (static_cast<std::int64_t>(i) * 1663) % kClientes);
    };

    struct Caso {
        const char* nome;
        int campo;
        std::function<std::string(int)> texto;
    } casos[] = {
        {"name prefix", 1,
         [&](int i) {
             char nome[128];
             dbcreate::demo::NomeCliente(codigo(i), nome, sizeof nome);
             return std::string(nome);
         }},
        {"document", 2,
         [&](int i) {
             char doc[32];
             dbcreate::demo::DocumentoCliente(codigo(i), doc, sizeof doc);
             return std::string(doc);
         }},
        {"phone", 3, [&](int i) { return "(85)3" + std::to_string(1000000 + codigo(i) % 9000000); }},
    };
    bool ok = true;
    std::printf("Customer search among %lld customers, first page of up to %d rows (median of %d, ms)\n",
                static_cast<long long>(kClientes), kPagina, kAmostras);
    for (const Caso& c : casos) {
        std::vector<double> tPrograma, tNua;
        int linhas = 0;
        for (int i = 0; i < kAmostras + 2; ++i) {
            const forms::TClausulasPesquisa cl = forms::SqlPesquisaCliente(op, c.campo, c.texto(i));
            auto t0 = benchsupport::Clock::now();
            q.Close();
            q.SelectList = cl.selectList;
            q.FromClause = cl.from;
            q.WhereList.Clear();
            for (const auto& w : cl.where) q.WhereList.Add(w);
            q.OrderByClause = cl.orderBy;
            q.RebuildSQL();
            q.Open();
            const int n = std::min(kPagina, grade.rowCount());
            for (int r = 0; r < n; ++r)
                for (int col = 0; col < grade.columnCount(); ++col) (void)grade.CellText(r, col);
            const double programa = benchsupport::MsSince(t0);
            const std::string sql = q.SQLText();
            auto t1 = benchsupport::Clock::now();
            const int nua = Nua(d, tx, sql);
            const double floor = benchsupport::MsSince(t1);
            if (i < 2) continue;  // warm-up
            tPrograma.push_back(programa);
            tNua.push_back(floor);
            linhas += nua;
        }
        ok = benchsupport::ReportBesideFloor(std::string(c.nome) + ": ", benchsupport::Median(tPrograma),
                                             benchsupport::Median(tNua), 50.0, 1.5) &&
             ok;
        std::printf("  (%.1f rows per search on average)\n", static_cast<double>(linhas) / kAmostras);
    }
    q.Close();
    grade.SetDataSet(nullptr);
    tx.Commit();
    return ok ? 0 : 1;
}
