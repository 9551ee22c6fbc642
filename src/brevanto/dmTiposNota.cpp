/*
 * Maintains the TIPOS_NOTA table: opening by key or as a list, an existence check, saving, and the
 * lookup of the default sale type. Montar prepares the select, the update commands in IBUpdateSQL1
 * and the key generation; the constructor runs it, so they are ready before the first opening.
 */
#include "dmTiposNota.h"

#include "db/Field.h"
#include "db/Firebird.h"
#include "dmConnection.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uSqlLiteral.h"
#include "uPessoasAmbiente.h"

namespace brevanto {

namespace {
// Columns handed to the command builder in Montar. The select reads * and so returns other columns
// too, but a new column must be added here to take part in those commands.
const char* const kColunasTiposNota[] = {"ID",
                                         "ADESCRICAO",
                                         "ATIPO",
                                         "ATUALIZAR",
                                         "PRIORIDADE",
                                         "SERIE_DEFAULT_NFE",
                                         "CST_PIS",
                                         "CST_COFINS",
                                         "CST_IPI",
                                         "CST_IBS_CBS",
                                         "CLASS_TRIB_IBS_CBS",
                                         "COD_CRED_PRES",
                                         "LATLZ_FRETE",
                                         "LATLZ_ICMS",
                                         "LATLZ_IPI",
                                         "LATLZ_PRECOCOMPRA",
                                         "LBAIXA_ESTOQUE",
                                         "LIMPRIME_NOBS",
                                         "EMITIR_DEV_PROPRIO_NOME",
                                         "EXCLUIR_ICMS_PIS_COFINS",
                                         "EMERGENCIA_NACIONAL",
                                         "DESC_MOD_OPERACAO",
                                         "OBS_EXCLUIR_ICMS_PIS_COFINS_ID"};
}

TTiposNota::TTiposNota(db::Database* database, db::Transaction* transaction) : TCodDescBizObj(database, transaction) {
    Montar();
}

void TTiposNota::Montar() {
    qryDados.SelectList = "*";
    qryDados.FromClause = "TIPOS_NOTA";
    MontarComandosTabela(IBUpdateSQL1, "TIPOS_NOTA", "ID", kColunasTiposNota, true, ", ");
    qryDados.BeforePost = [this](db::TDataSet& ds) {
        // A key is drawn from the generator only for a new row without one: an ID of 7 set
        // beforehand stays 7, and an edit uses up no number.
        if (ds.State() == db::dsInsert && ds.FieldByName("ID").IsNull())
            ds.FieldByName("ID").SetValue(rtl::Variant(db::GenId(*Database(), *Transaction(), "TIPOS_NOTA_IDGEN", 1)));
    };
}

bool TTiposNota::Localizar(const rtl::Variant& chave) {
    qryDados.Close();
    qryDados.WhereList.Clear();
    // In SQL a comparison with NULL by = is never true, so a missing key gets its own test; the
    // dataset ends up open either way.
    if (chave.IsNull() || chave.IsEmpty())
        qryDados.WhereList.Add("ID IS NULL");
    else
        qryDados.WhereList.Add("ID = " + core::SqlNumber(rtl::VarToStr(chave)));
    // Drops the order an earlier list may have left.
    qryDados.OrderByClause.clear();
    qryDados.RebuildSQL();
    qryDados.Open();
    return !qryDados.IsEmpty();
}

bool TTiposNota::AbrirLista(const std::string& ordem, std::int32_t) { return ReabrirDados({}, ordem); }

bool TTiposNota::Existe(const rtl::Variant& chave) {
    return pessoas::Contar(*Database(), *Transaction(),
                           "select count(*) from tipos_nota where id = " + core::QuotedSqlStr(rtl::VarToStr(chave))) >
           0;
}

// Contar serves here to read a single number, not a count: with ids 5 and 9 of atipo '01' the
// result is 5.
std::int32_t TTiposNota::TipoNotaVendaPadrao(db::Database& banco, db::Transaction& transacao) {
    return static_cast<std::int32_t>(
        pessoas::Contar(banco, transacao, "select min(id) from tipos_nota where atipo = '01'"));
}

}  // namespace brevanto
