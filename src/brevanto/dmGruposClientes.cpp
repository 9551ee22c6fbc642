/*
 * Reads and saves the current company's customer groups through a client dataset fed by a query
 * and a provider. The wiring is done once in the constructor, and both ways of opening rows
 * rebuild the query with the company condition first. Saving passes through the provider hooks,
 * which give new rows their code. The existence test and the description lookup run their own SQL
 * without the company condition.
 */
#include "dmGruposClientes.h"

#include "db/Field.h"
#include "db/Firebird.h"
#include "dmConnection.h"
#include "dmEmpresas.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uSqlLiteral.h"
#include "uPessoasAmbiente.h"

namespace brevanto {

TGruposClientes::TGruposClientes(db::Database* database, db::Transaction* transaction)
    : TDataSetBizObj(database, transaction), cdsDados("cdsDados") {
    Montar();
}

// Closing may raise, and an exception that leaves a destructor ends the program, so it is
// swallowed here.
TGruposClientes::~TGruposClientes() {
    try {
        cdsDados.Close();
    } catch (...) {
    }
}

void TGruposClientes::Montar() {
    qryDados.SelectList = "*";
    qryDados.FromClause = "grupos_clientes";
    qryDados.OrderByClause = "codigo";
    qryDados.AfterOpen = [](db::TDataSet& ds) {
        // The code stays empty until the provider saves the row, so a required flag must not stop
        // a new row from being posted.
        for (db::TField* f : ds.Fields()) f->SetRequired(false);
    };
    cdsDados.SetProvider(&dspDados);
    pessoas::InstalarErroAplicacao(cdsDados);
    cdsDados.OnNewRecord = [](db::TDataSet& ds) { ds.FieldByName("acodempresa").SetAsString(EmpresaAtual()); };
    dspDados.OnGetTableName = [](db::TDataSetProvider&, db::TDataSet&, std::string& tabela) {
        tabela = "GRUPOS_CLIENTES";
    };
    dspDados.OnUpdateData = [](db::TDataSetProvider&, db::TDataSet& delta) {
        if (db::TField* f = delta.FindField("CODIGO")) {
            f->SetProviderFlags(db::pfInUpdate | db::pfInWhere | db::pfInKey);
            f->SetRequired(false);
        }
    };
    dspDados.BeforeUpdateRecord = [this](db::TDataSetProvider& p, db::TDataSet& src, db::TDataSet& delta,
                                         db::TUpdateKind kind, bool& applied) {
        dspDadosBeforeUpdateRecord(p, src, delta, kind, applied);
        // Runs after the inherited handler and replaces whatever code the new row carried with the
        // next generator number.
        if (kind == db::ukInsert)
            delta.FieldByName("codigo").SetNewValue(
                rtl::Variant(db::GenId(*Database(), *Transaction(), "gen_grupos_clientes_id", 1)));
    };
}

bool TGruposClientes::Abrir(const std::string& where, const std::string& ordem) {
    return ReabrirClientePorConsulta(qryDados, cdsDados, {"acodempresa = " + core::QuotedSqlStr(EmpresaAtual()), where},
                                     ordem);
}

bool TGruposClientes::Localizar(const rtl::Variant& chave) {
    // A null key still leaves the dataset open, normally with no rows, ready for an insert.
    if (chave.IsNull() || chave.IsEmpty()) return Abrir("codigo is null", "codigo");
    return Abrir("codigo = " + core::SqlNumber(rtl::VarToStr(chave)), "codigo");
}

bool TGruposClientes::AbrirLista(const std::string& ordem, std::int32_t) { return Abrir({}, ordem); }

bool TGruposClientes::Existe(const rtl::Variant& chave) {
    return pessoas::Contar(
               *Database(), *Transaction(),
               "select count(*) from grupos_clientes where codigo = " + core::QuotedSqlStr(rtl::VarToStr(chave))) > 0;
}

bool TGruposClientes::ObterDescricaoGrupoCliente(db::Database& banco, db::Transaction& transacao,
                                                 const rtl::Variant& codigo, std::string& descricao) {
    // Cleared first so that a group not found never leaves the caller's old text behind.
    descricao.clear();
    db::Statement st(banco, transacao, "select descricao from grupos_clientes where codigo = :codigo");
    st.SetParam("codigo", codigo);
    st.Open();
    const bool achou = st.Fetch();
    if (achou) descricao = st.AsString(0);
    st.Close();
    return achou;
}

}  // namespace brevanto
