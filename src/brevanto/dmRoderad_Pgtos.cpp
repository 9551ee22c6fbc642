/*
 * Reads and writes the payments of an order in RODERAD_PGTOS. The opening methods share one
 * pattern on qryDados: close, refill the where list, rebuild the SQL, set the parameters, open.
 * Saved rows pass through the handler set in Montar, which ends in gravador_.
 */
#include "dmRoderad_Pgtos.h"

#include "uAmbientePedidos.h"
#include "uConsultas.h"
#include "uGravadorTabela.h"
#include "uMD5Registro.h"

namespace brevanto {

namespace {}  // namespace

TRoderad_Pgtos::TRoderad_Pgtos(db::Database* database, db::Transaction* transaction)
    : TDataSetBizObj(database, transaction) {
    Montar();
}

// The handler uses gravador_, which is destroyed before the base class's qryDados, so it is
// detached first.
TRoderad_Pgtos::~TRoderad_Pgtos() { qryDados.OnUpdateRecord = nullptr; }

void TRoderad_Pgtos::Montar() {
    gravador_ = std::make_unique<TGravadorTabela>("RODERAD_PGTOS", rtl::Variant("ID"), "ID");
    qryDados.SelectList = "*";
    qryDados.FromClause = "RODERAD_PGTOS";
    qryDados.AfterOpen = [](db::TDataSet& ds) {
        for (db::TField* f : ds.Fields()) f->SetRequired(false);
    };
    qryDados.OnUpdateRecord = [this](db::TDataSet& ds, db::TUpdateKind tipo, db::TUpdateAction& acao) {
        // Insert defaults must be in place before the digest is taken, and md5 must be set before
        // Gravar writes the row.
        if (tipo == db::ukInsert) TMD5Registro::AplicarPadroesInsercao(ds, "RODERAD_PGTOS");
        if (db::TField* md5 = ds.FindField("md5")) md5->SetNewValue(CalcularMD5(ds));
        gravador_->Gravar(ds, tipo, acao);
    };
}

bool TRoderad_Pgtos::AbrirLista(const std::string&, std::int32_t) {
    qryDados.Close();
    qryDados.WhereList.Clear();
    qryDados.WhereList.Add("ACODEMPRESA = :ACODEMPRESA");
    qryDados.RebuildSQL();
    // Set after RebuildSQL, because the parameter belongs to the statement text just rebuilt.
    qryDados.ParamByName("ACODEMPRESA").SetValue(ambiente::EmpresaAtual());
    qryDados.Open();
    return !qryDados.IsEmpty();
}

bool TRoderad_Pgtos::Existe(const rtl::Variant& chave) {
    // Counts on a query of its own, so the rows open in qryDados and their position stay as they
    // are.
    auto consulta = std::make_shared<TConsulta>(Database(), Transaction());
    consulta->SQL().SetText("select count(*) from roderad_pgtos where id = :id");
    consulta->ParamByName("id").SetValue(chave);
    consulta->Open();
    return consulta->Fields()[0].AsInteger() > 0;
}

bool TRoderad_Pgtos::AbrirPorPedido(const rtl::Variant& pedidoId, const rtl::Variant& pgtoId) {
    qryDados.Close();
    qryDados.WhereList.Clear();
    // Values as parameters: the codes may come from a user.
    qryDados.WhereList.Add("PEDIDO_ID = :PEDIDO_ID");
    const bool porForma = !rtl::VarIsNullOrEmpty(pgtoId);
    if (porForma) qryDados.WhereList.Add("PGTO_ID = :PGTO_ID");
    qryDados.RebuildSQL();
    qryDados.ParamByName("PEDIDO_ID").SetValue(pedidoId);
    // Guarded by the same test as the condition above: with a null or empty pgtoId the SQL has no
    // :PGTO_ID to set.
    if (porForma) qryDados.ParamByName("PGTO_ID").SetValue(rtl::VarToStr(pgtoId));
    qryDados.Open();
    return !qryDados.IsEmpty();
}

std::string TRoderad_Pgtos::GetMD5() { return CalcularMD5(qryDados); }

std::string TRoderad_Pgtos::CalcularMD5(db::TDataSet& dataSet) { return TMD5Registro::RoderadPgtos(dataSet); }

}  // namespace brevanto
