// Opening a customer with its details in the customer registration window
// (code typed, customer and its five detail lists read, every box and grid
// shown), among the 500,000 customers of bench_clientes, beside the same
// statements run bare through the statement layer in the same run. The figure
// is the median of 100 openings of different customers; the target is a
// median under 30 ms.
//
// It uses the customers database of bench_clientes (RODERAD_BENCH_CLIENTES_DB,
// default localhost:/tmp/roderad-bench-clientes.fdb); run bench_clientes first.
#include "brevanto/dmClientesMD.h"
#include "brevanto/dmConnection.h"
#include "brevanto/dmEmpresas.h"
#include "db/ClientDataSet.h"
#include "db/Field.h"
#include "db/Firebird.h"
#include "dbcreate/DbCreator.h"
#include "support/BenchReport.h"

#include "forms/fmCadClientes.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "forms/CustomEdit.h"

using namespace brevanto;

namespace {

constexpr std::int64_t kClientes = 500000;
constexpr int kAmostras = 100;

std::string NomeBanco() {
    const char* env = std::getenv("RODERAD_BENCH_CLIENTES_DB");
    return env && *env ? env : "localhost:/tmp/roderad-bench-clientes.fdb";
}

// Runs the statement with the customer's code as its parameter (when it has
// one) and reads every column of every row.
void Nua(db::Database& d, db::Transaction& tx, const std::string& sql, std::int64_t codigo) {
    db::Statement st(d, tx, sql);
    if (st.FindParam("acodcliente") >= 0) st.SetParam("acodcliente", rtl::Variant(codigo));
    st.Open();
    const int colunas = st.ColumnCount();
    while (st.Fetch())
        for (int c = 0; c < colunas; ++c) (void)st.Value(c);
    st.Close();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const dbcreate::Credentials cred = dbcreate::Credentials::FromEnvironment();
    Connection = std::make_unique<TConnection>(cred.user, cred.password);
    Connection->SetDatabaseName(NomeBanco());
    try {
        Connection->Conectar();
    } catch (const std::exception& e) {
        std::printf("no customers database (%s): run bench_clientes first\n", e.what());
        return 1;
    }
    // What the schema added since bench_clientes made the database, made here when missing.
    for (const char* ddlText : {"create table CADROTAS (ROTA_ID integer not null primary key, DESCRICAO varchar(60))",
                                "alter table CLIENTE add ROTA_ID integer"}) {
        try {
            db::Transaction ddl(Connection->Database());
            ddl.Start();
            Connection->Database().ExecuteImmediate(ddl, ddlText);
            ddl.Commit();
        } catch (const std::exception&) {
        }
    }
    Empresas = std::make_unique<TEmpresas>(&brevanto::Connection->Database(), &brevanto::Connection->Transaction());
    Empresas->AbrirLista("", -1);
    db::Database& d = Connection->Database();
    db::Transaction& tx = Connection->Transaction();

    forms::TAmbienteCadClientes amb = forms::TAmbienteCadClientes::Padrao();
    amb.podeConsultar = amb.podeIncluir = amb.podeAlterar = amb.podeExcluir =
        amb.temPermissao = [](const std::string&) { return true; };
    amb.emiteNFe = [] { return true; };
    auto* w = new forms::TfrmCadClientes(amb);
    w->show();
    QApplication::processEvents();

    auto codigo = [](int i) {
        return static_cast<std::int64_t>(1 + (static_cast<std::int64_t>(i) * 7451) % kClientes);
    };
    TClientesMD& c = w->Clientes();
    std::vector<double> tJanela, tNua;
    for (int i = 0; i < kAmostras + 5; ++i) {
        const std::int64_t cod = codigo(i);
        auto t0 = benchsupport::Clock::now();
        w->edtCodigo->SetText(std::to_string(cod));
        w->AbrirPorCodigo();
        const double janela = benchsupport::MsSince(t0);
        if (c.DataSet().IsEmpty()) {
            std::printf("customer %lld not found\n", static_cast<long long>(cod));
            return 1;
        }
        const std::vector<std::string> sqls = {c.qryDados.SQLText(),         c.qryAnexos.SQLText(),
                                               c.qryRefComerciais.SQLText(), c.qryEmpregador.SQLText(),
                                               c.qryEnderecos.SQLText(),     c.qryFormasPgto.SQLText()};
        auto t1 = benchsupport::Clock::now();
        for (const auto& sql : sqls) Nua(d, tx, sql, cod);
        const double nua = benchsupport::MsSince(t1);
        if (i < 5) continue;  // warm-up
        tJanela.push_back(janela);
        tNua.push_back(nua);
    }
    std::printf("Opening a customer with its details in the registration window (median of %d, ms)\n", kAmostras);
    const bool ok = benchsupport::ReportBesideFloor("open by code: ", benchsupport::Median(tJanela),
                                                    benchsupport::Median(tNua), 30.0, 1e9);
    w->close();  // the window frees itself
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Empresas.reset();
    Connection.reset();
    return ok ? 0 : 1;
}
