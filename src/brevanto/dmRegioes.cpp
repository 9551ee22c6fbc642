/*
 * Reads and maintains the regioes table, keyed by auf. The constructor builds the update commands
 * from one column list and hooks the dataset's events, so field checks are attached at each
 * opening and a new row starts with its rates filled. Searches put the key into the SQL as a
 * quoted literal instead of a parameter.
 */
#include "dmRegioes.h"

#include "db/Field.h"
#include "ov_api/uSqlLiteral.h"
#include "uPessoasAmbiente.h"
#include "uValidadorCampos.h"

namespace brevanto {

namespace {
const char* const kColunasRegioes[] = {
    "AUF",         "ACODUF",     "ANOMEUF",    "CALC_DIFAL_POR_DENTRO", "DESTACAIMPOSTOPRAFORA", "IE_ST",        "MVA",
    "NICMSCOMPRA", "NICMSLOCAL", "NICMSVENDA", "NICMSVENDA_IMP",        "NICMSVENDA_IMP_NC",     "NICMSVENDA_NC"};
}

TRegioes::TRegioes(db::Database* database, db::Transaction* transaction) : TDataSetBizObj(database, transaction) {
    Montar();
}

void TRegioes::Montar() {
    qryDados.SelectList = "*";
    qryDados.FromClause = "regioes";
    MontarComandosTabela(IBUpdateSQL1, "regioes", "AUF", kColunasRegioes, false, ", ");
    qryDados.AfterOpen = [](db::TDataSet& ds) {
        for (db::TField* f : ds.Fields()) f->SetRequired(false);
        // The validator is set again at each opening, on the fields of that opening; a column that
        // is not found is skipped.
        for (const char* c : {"nicmsvenda", "nicmscompra", "mva"})
            if (db::TField* f = ds.FindField(c)) f->OnValidate = TValidadorCampos::ValidarPercentual;
    };
    // A new row starts with zeros and a false flag instead of Nulls, so an untouched rate is
    // stored as 0.
    qryDados.OnNewRecord = [](db::TDataSet& ds) {
        for (const char* c :
             {"nicmsvenda", "nicmscompra", "nicmslocal", "nicmsvenda_nc", "nicmsvenda_imp", "nicmsvenda_imp_nc", "mva"})
            ds.FieldByName(c).SetValue(rtl::Variant(0.0));
        pessoas::SetFlag(ds.FieldByName("destacaimpostoprafora"), false);
    };
}

// The key becomes part of the condition: SP gives auf = 'SP'. QuotedSqlStr must stay, since it
// makes the text a literal.
bool TRegioes::Localizar(const rtl::Variant& chave) {
    return ReabrirDados({"auf = " + core::QuotedSqlStr(rtl::VarToStr(chave))}, "");
}

bool TRegioes::AbrirLista(const std::string&, std::int32_t) { return ReabrirDados({}, ""); }

bool TRegioes::Existe(const rtl::Variant& chave) {
    return pessoas::Contar(*Database(), *Transaction(),
                           "select count(*) from regioes where auf = " + core::QuotedSqlStr(rtl::VarToStr(chave))) > 0;
}

// A Null code is passed on as Null, so the caller can tell it from a text.
rtl::Variant TRegioes::GetACodUF() {
    db::TField& f = qryDados.FieldByName("acoduf");
    if (f.IsNull()) return rtl::Variant::Null();
    return rtl::Variant(f.AsString());
}

}  // namespace brevanto
