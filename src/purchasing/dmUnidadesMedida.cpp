/*
 * Works on the UNIDADES_MEDIDA table through one dataset query set up at construction. Finding a
 * unit reopens that query narrowed to one code, listing reopens it without conditions, and the
 * existence test counts in a statement of its own.
 */
#include "dmUnidadesMedida.h"

#include "brevanto/uPessoasAmbiente.h"
#include "db/Field.h"

namespace brevanto {

namespace {
const char* const kColunas[] = {"ID", "UNIDADE", "DESCRICAO", "VENDA_FRACIONADA"};
}

TUnidadesMedida::TUnidadesMedida(db::Database* database, db::Transaction* transaction)
    : TDataSetBizObj(database, transaction) {
    Montar();
}

void TUnidadesMedida::Montar() {
    qryDados.SelectList = "*";
    qryDados.FromClause = "UNIDADES_MEDIDA";
    MontarComandosTabela(IBUpdateSQL1, "UNIDADES_MEDIDA", "ID", kColunas, false, ", ");
    qryDados.AfterOpen = [](db::TDataSet& ds) {
        // No field is marked as required after opening, so the dataset itself does not refuse a
        // blank one.
        for (db::TField* f : ds.Fields()) f->SetRequired(false);
    };
}

bool TUnidadesMedida::Localizar(const rtl::Variant& chave) {
    // Closed and cleared first, so the code of an earlier search is not combined with this one.
    qryDados.Close();
    qryDados.WhereList.Clear();
    qryDados.WhereList.Add("unidade = :unidade");
    qryDados.RebuildSQL();
    qryDados.ParamByName("unidade").SetValue(rtl::Variant(rtl::VarToStr(chave)));
    qryDados.Open();
    return !qryDados.IsEmpty();
}

bool TUnidadesMedida::AbrirLista(const std::string&, std::int32_t) { return ReabrirDados({}, ""); }

bool TUnidadesMedida::Existe(const rtl::Variant& chave) {
    return pessoas::Contar(*Database(), *Transaction(), "select count(*) from unidades_medida where unidade = :unidade",
                           {{"unidade", rtl::Variant(rtl::VarToStr(chave))}}) > 0;
}

}  // namespace brevanto
