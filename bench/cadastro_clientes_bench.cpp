// Opening a customer with its details in the customer registration window
// (code typed, customer and its five detail lists read, every box and grid
// shown), among the 500,000 customers of bench_clientes, beside the same
// statements run bare through the statement layer in the same run. The figure
// is the median of 100 openings of different customers; the target is a
// median under 30 ms.
//
// The floor runs what the window runs for one opening: the customer and its
// five detail lists, the names shown beside the codes the customer has
// (salesperson, broker, agreement, carrier; each a statement of its own in the
// window) and the city list of the first address's state (read for its city
// box).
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
#include "forms/frEndereco.h"

#include <QApplication>
#include <QComboBox>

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

// A name shown beside a code, as the window reads it: only for a code present.
void NomeNu(db::Database& d, db::Transaction& tx, const std::string& sql, db::TField& codigo) {
    if (codigo.IsNull() || codigo.AsString().empty()) return;
    db::Statement st(d, tx, sql);
    st.SetParam("codigo", rtl::Variant(codigo.AsString()));
    st.Open();
    if (st.Fetch()) (void)st.Value(0);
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
        db::TDataSet& ds = c.DataSet();
        QComboBox* uf = w->fmeEndereco1->lkEditUF;
        const int codigoUF = uf->currentIndex() < 0 ? -1 : uf->itemData(uf->currentIndex(), Qt::UserRole + 1).toInt();
        auto t1 = benchsupport::Clock::now();
        for (const auto& sql : sqls) Nua(d, tx, sql, cod);
        NomeNu(d, tx, "select anome from vendedores where acodvendedor = :codigo", ds.FieldByName("VENDEDOR_ID"));
        NomeNu(d, tx, "select anome from vendedores where acodvendedor = :codigo", ds.FieldByName("CORRETOR_ID"));
        NomeNu(d, tx, "select c.anome from cliente c where c.acodcliente = :codigo and c.tipo_cadastro = 'C'",
               ds.FieldByName("PARENT_ID"));
        NomeNu(d, tx, "select arazaosocial from fornecedor where acodfornecedor = :codigo and atipocadastro = 'T'",
               ds.FieldByName("TRANSPORTADORA_ID"));
        if (codigoUF >= 0) {
            db::Statement st(d, tx,
                             "select cidade_cod_ibge, cidade_descricao \r\nfrom cidade \r\nwhere uf_cod_ibge = "
                             ":acoduf \r\norder by cidade_descricao");
            st.SetParam("acoduf", rtl::Variant(codigoUF));
            st.Open();
            while (st.Fetch()) {
                (void)st.Value(0);
                (void)st.Value(1);
            }
            st.Close();
        }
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
