/*
 * Opens rows of produtos_unidades by id, by product and unit, or as a whole list, and reads the
 * conversion factor from the current one. The constructor sets the select parts and the update
 * hook once. The two filtered openings then close qryDados, replace its conditions, rebuild the
 * SQL and only after that fill the parameters, which must exist by then.
 */
#include "dmProdutosUnidades.h"

#include "uTableDataUpdater.h"

namespace brevanto {

TProdutosUnidades::TProdutosUnidades(db::Database* database, db::Transaction* transaction)
    : TDataSetBizObj(database, transaction) {
    Montar();
}

void TProdutosUnidades::Montar() {
    qryDados.SelectList = "*";
    qryDados.FromClause = "produtos_unidades";
    qryDados.OnUpdateRecord = [](db::TDataSet& ds, db::TUpdateKind kind, db::TUpdateAction& action) {
        TTableDataUpdater::UpdateRecord("PRODUTOS_UNIDADES", ds, kind, action, rtl::Variant("ID"), "ID");
    };
    // Lifting the required flag at each opening lets the database, not the dataset, decide whether
    // a blank column is refused.
    qryDados.AfterOpen = [](db::TDataSet& ds) {
        for (db::TField* f : ds.Fields()) f->SetRequired(false);
    };
}

bool TProdutosUnidades::Localizar(const rtl::Variant& id) {
    qryDados.Close();
    qryDados.WhereList.Clear();
    qryDados.WhereList.Add("id = :id");
    qryDados.RebuildSQL();
    // An Empty id is bound as NULL; "id = NULL" matches no row, so the answer is false.
    qryDados.ParamByName("id").SetValue(id.IsEmpty() ? rtl::Variant::Null() : id);
    qryDados.Open();
    return !qryDados.IsEmpty();
}

bool TProdutosUnidades::AbrirLista(const std::string& ordem, std::int32_t) { return ReabrirDados({}, ordem); }

bool TProdutosUnidades::Existe(const rtl::Variant& id) {
    db::Statement st(*Database(), *Transaction(), "select count(*) from produtos_unidades where id = :id");
    st.SetParam("id", id.IsEmpty() ? rtl::Variant::Null() : id);
    st.Open();
    const bool existe = st.Fetch() && st.AsInt64(0) > 0;
    st.Close();
    return existe;
}

bool TProdutosUnidades::AbrirPorProduto(const std::string& codigoProduto, const rtl::Variant& unidade) {
    // Null or Empty drops the unit condition altogether, because comparing with NULL would find
    // nothing. The same flag guards the parameter below, which exists only when the condition was
    // added.
    const bool porUnidade = !(unidade.IsNull() || unidade.IsEmpty());
    qryDados.Close();
    qryDados.WhereList.Clear();
    qryDados.WhereList.Add("acodproduto = :acodproduto");
    if (porUnidade) qryDados.WhereList.Add("unidade = :unidade");
    qryDados.RebuildSQL();
    qryDados.ParamByName("acodproduto").SetValue(rtl::Variant(codigoProduto));
    if (porUnidade) qryDados.ParamByName("unidade").SetValue(unidade);
    qryDados.Open();
    return !qryDados.IsEmpty();
}

double TProdutosUnidades::GetFator_Conv() { return qryDados.FieldByName("FATOR_CONV").AsFloat(); }

}  // namespace brevanto
