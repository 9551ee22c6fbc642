// Customer lookups among 500,000 customers through the customers object,
// beside the same SQL run bare through the statement layer in the same run:
//   by code             TClientes::Localizar
//   by CPF / CNPJ       TClientes::AbrirComCriteria with the document
//   by name prefix      TClientes::AbrirComCriteria with "anome like 'PREFIX%'"
// Each figure is the median of 300 lookups of different keys; the targets are
// a median under 5 ms and at most 1.5 times the bare select. Each key's
// statement is run once, untimed, just before its timed pair, so that both
// sides find the key's pages in the server's cache (the database is far
// larger than the cache; the object ran first and the bare select then found
// the pages the object had just read, which mattered most for the name prefix,
// whose rows lie on several pages).
//
// The database is made once (RODERAD_BENCH_CLIENTES_DB, default
// localhost:/tmp/roderad-bench-clientes.fdb) and kept for later runs.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "brevanto/dmClientes.h"
#include "brevanto/dmConnection.h"
#include "brevanto/dmEmpresas.h"
#include "brevanto/uConstantes.h"
#include "db/Firebird.h"
#include "dbcreate/DbCreator.h"
#include "demo/DemoPessoas.h"
#include "ov_api/uCriteria.h"
#include "support/BenchReport.h"

using namespace brevanto;

namespace {

constexpr std::int64_t kClientes = 500000;
constexpr int kAmostras = 300;

std::string NomeBanco() {
    const char* env = std::getenv("RODERAD_BENCH_CLIENTES_DB");
    return env && *env ? env : "localhost:/tmp/roderad-bench-clientes.fdb";
}

// Makes the database when it is missing or incomplete.
void Preparar(const std::string& nome, const dbcreate::Credentials& cred) {
    {
        db::Database d(nome, cred.Params());
        try {
            d.Connect();
            db::Transaction tx(d);
            db::Statement st(d, tx, "select count(*) from cliente");
            st.Open();
            const bool pronto = st.Fetch() && st.AsInt64(0) == kClientes;
            st.Close();
            tx.Commit();
            if (pronto) return;
            d.DropDatabase();
        } catch (const std::exception&) {
        }
    }
    std::printf("preparing %lld customers in %s ...\n", static_cast<long long>(kClientes), nome.c_str());
    std::fflush(stdout);
    dbcreate::CreateDatabase(nome, cred);
    db::Database d(nome, cred.Params());
    d.Connect();
    db::Transaction tx(d);
    tx.Start();
    d.ExecuteImmediate(tx, "insert into CADEMP (ACODEMP, ARAZAOSOCIAL, AUF) values ('01', 'BENCH', 'CE')");
    dbcreate::demo::GerarClientes(d, tx, 1, kClientes);
    tx.Commit();
    tx.Start();
    for (const char* indice : {"IX_CLIENTE_NOME", "IX_CLIENTE_EMPRESA_NOME", "IX_CLIENTE_CPF", "IX_CLIENTE_CGC"})
        d.ExecuteImmediate(tx, std::string("set statistics index ") + indice);
    tx.Commit();
}

// Runs the statement and reads every column of every row, as the dataset does.
int Nua(db::Database& d, db::Transaction& tx, const std::string& sql) {
    db::Statement st(d, tx, sql);
    st.Open();
    int linhas = 0;
    const int colunas = st.ColumnCount();
    while (st.Fetch()) {
        for (int c = 0; c < colunas; ++c) (void)st.Value(c);
        ++linhas;
    }
    st.Close();
    return linhas;
}

struct Resultado {
    const char* nome;
    double objeto, nua;
};

Resultado Medir(const char* nome, const std::function<std::string(int)>& executarObjeto,
                const std::function<int(const std::string&)>& executarNua) {
    std::vector<double> tObjeto, tNua;
    std::vector<std::string> sqls;
    // Warm-up (also collects the SQL the object ran for each key).
    for (int i = 0; i < kAmostras; ++i) sqls.push_back(executarObjeto(i));
    for (int i = 0; i < kAmostras; ++i) executarNua(sqls[static_cast<std::size_t>(i)]);
    for (int i = 0; i < kAmostras; ++i) {
        // The key's pages are read once before the pair is timed: the server's
        // page cache holds far fewer pages than the database, and the side
        // run second would otherwise find the rows the first side just read.
        executarNua(sqls[static_cast<std::size_t>(i)]);
        auto t0 = std::chrono::steady_clock::now();
        executarObjeto(i);
        auto t1 = std::chrono::steady_clock::now();
        executarNua(sqls[static_cast<std::size_t>(i)]);
        auto t2 = std::chrono::steady_clock::now();
        tObjeto.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        tNua.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    return {nome, benchsupport::Median(tObjeto), benchsupport::Median(tNua)};
}

}  // namespace

int main() {
    const std::string nome = NomeBanco();
    const dbcreate::Credentials cred = dbcreate::Credentials::FromEnvironment();
    Preparar(nome, cred);

    Connection = std::make_unique<TConnection>(cred.user, cred.password);
    Connection->SetDatabaseName(nome);
    Connection->Conectar();
    Empresas = std::make_unique<TEmpresas>(&brevanto::Connection->Database(), &brevanto::Connection->Transaction());
    Empresas->AbrirLista("", -1);
    db::Database& d = Connection->Database();
    db::Transaction& tx = Connection->Transaction();

    TClientes clientes(&brevanto::Connection->Database(), &brevanto::Connection->Transaction());
    auto codigo = [](int i) {
        return static_cast<std::int64_t>(1 + (static_cast<std::int64_t>(i) * 1663) % kClientes);
    };
    auto nua = [&](const std::string& sql) { return Nua(d, tx, sql); };

    std::vector<Resultado> resultados;
    resultados.push_back(Medir(
        "by code",
        [&](int i) {
            clientes.Localizar(rtl::Variant(codigo(i)));
            return clientes.qryDados.SQLText();
        },
        nua));
    resultados.push_back(Medir(
        "by CPF/CNPJ",
        [&](int i) {
            char doc[32];
            const std::int64_t c = codigo(i);
            dbcreate::demo::DocumentoCliente(c, doc, sizeof doc);
            auto criteria = clientes.Criteria();
            criteria->Clear();
            criteria->Add(core::Restricoes().Eq("c.ACODEMPRESA", rtl::Variant(EmpresaAtual())));
            criteria->Add(core::Restricoes().Eq(c % 5 == 0 ? "c.acgc" : "c.acpf", rtl::Variant(doc)));
            clientes.AbrirComCriteria();
            return clientes.qryDados.SQLText();
        },
        nua));
    int linhasPrefixo = 0;
    resultados.push_back(Medir(
        "by name prefix",
        [&](int i) {
            char nomeCliente[128];
            dbcreate::demo::NomeCliente(codigo(i), nomeCliente, sizeof nomeCliente);
            auto criteria = clientes.Criteria();
            criteria->Clear();
            criteria->Add(core::Restricoes().Eq("c.ACODEMPRESA", rtl::Variant(EmpresaAtual())));
            criteria->Add(core::Restricoes().Like("c.anome", rtl::Variant(std::string(nomeCliente))));
            clientes.AbrirComCriteria();
            linhasPrefixo += clientes.RecordCount();
            return clientes.qryDados.SQLText();
        },
        nua));

    std::printf("\nCustomer lookups among %lld customers (median of %d, ms)\n", static_cast<long long>(kClientes),
                kAmostras);
    std::printf("%-16s %12s %12s %8s  %s\n", "lookup", "TClientes", "bare select", "ratio", "targets (<5 ms, <=1.5x)");
    bool ok = true;
    for (const Resultado& r : resultados) {
        const double razao = benchsupport::Ratio(r.objeto, r.nua);
        const bool dentro = r.objeto < 5.0 && razao <= 1.5;
        ok = ok && dentro;
        std::printf("%-16s %12.3f %12.3f %8.2f  %s\n", r.nome, r.objeto, r.nua, razao, dentro ? "met" : "MISSED");
    }
    std::printf("(name prefix: %.1f rows per lookup on average)\n",
                static_cast<double>(linhasPrefixo) / (2.0 * kAmostras));

    Empresas.reset();
    Connection.reset();
    return ok ? 0 : 1;
}
