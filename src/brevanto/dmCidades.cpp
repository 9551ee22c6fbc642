/*
 * Reads and edits the cidade table and answers whether a municipality belongs to a state. The
 * searches share one query and replace its conditions, so each search discards the previous
 * result. The two static checks build short-lived objects on the caller's database and
 * transaction, which leaves open TCidades objects alone and lets the checks see the caller's
 * uncommitted rows.
 */
#include "dmCidades.h"

#include "db/Field.h"
#include "db/Firebird.h"
#include "dmRegioes.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uSqlLiteral.h"
#include "rtl/CodePage.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uPessoasAmbiente.h"

namespace brevanto {

TCidades::TCidades(db::Database* database, db::Transaction* transaction) : TCodDescBizObj(database, transaction) {
    Montar();
}

void TCidades::Montar() {
    qryDados.SelectList = "*";
    qryDados.FromClause = "cidade";
    IBUpdateSQL1.ModifySQL().SetText(
        "update cidade\r\nset\r\n  CIDADE_COD_IBGE = :CIDADE_COD_IBGE,\r\n  CIDADE_DESCRICAO = :CIDADE_DESCRICAO,\r\n"
        "  UF_COD_IBGE = :UF_COD_IBGE\r\nwhere\r\n  ID = :OLD_ID");
    IBUpdateSQL1.InsertSQL().SetText(
        "insert into cidade\r\n  (ID, CIDADE_COD_IBGE, CIDADE_DESCRICAO, UF_COD_IBGE)\r\nvalues\r\n"
        "  (:ID, :CIDADE_COD_IBGE, :CIDADE_DESCRICAO, :UF_COD_IBGE)");
    IBUpdateSQL1.DeleteSQL().SetText("delete from cidade\r\nwhere\r\n  ID = :OLD_ID");
    qryDados.AfterOpen = [](db::TDataSet& ds) {
        for (db::TField* f : ds.Fields()) f->SetRequired(false);
    };
    // Draws the key only for a new row that has none, so a key set by the caller is kept and edits
    // use up no numbers. Firebird generators stand outside transactions, so a rolled-back insert
    // leaves a gap.
    qryDados.BeforePost = [this](db::TDataSet& ds) {
        if (ds.State() == db::dsInsert && ds.FieldByName("ID").IsNull())
            ds.FieldByName("ID").SetValue(rtl::Variant(db::GenId(*Database(), *Transaction(), "CIDADES_GEN", 1)));
    };
}

// The condition goes into the SQL as it stands, so callers must quote their values first. An empty
// condition opens the whole table.
bool TCidades::Abrir(const std::string& where) {
    qryDados.Close();
    qryDados.WhereList.Clear();
    if (!where.empty()) qryDados.WhereList.Add(where);
    qryDados.OrderByClause.clear();
    qryDados.RebuildSQL();
    qryDados.Open();
    return !qryDados.IsEmpty();
}

bool TCidades::Localizar(const rtl::Variant& chave) {
    const std::string texto = rtl::VarToStr(chave);
    // A missing key still opens the query, on a condition no keyed row meets, instead of comparing
    // id with an empty text.
    if (chave.IsNull() || chave.IsEmpty() || texto.empty()) return Abrir("id is null");
    return Abrir("id = " + core::QuotedSqlStr(texto));
}

bool TCidades::AbrirLista(const std::string& ordem, std::int32_t) { return ReabrirDados({}, ordem); }

bool TCidades::Existe(const rtl::Variant& chave) {
    return pessoas::Contar(*Database(), *Transaction(),
                           "select count(*) from cidade where id = " + core::QuotedSqlStr(rtl::VarToStr(chave))) > 0;
}

// Both conditions are needed because cities in different states can share a name.
bool TCidades::AbrirPorNome(const std::string& nome, std::int32_t ufCodIbge) {
    return ReabrirDados({"cidade_descricao = " + core::QuotedSqlStr(nome),
                         "uf_cod_ibge = " + core::SqlNumber(static_cast<std::int64_t>(ufCodIbge))},
                        "");
}

bool TCidades::AbrirPorCodigoIBGE(const std::string& codigo) {
    return Abrir("cidade_cod_ibge = " + core::QuotedSqlStr(codigo));
}

std::int32_t TCidades::GetUf_Cod_Ibge() { return qryDados.FieldByName("uf_cod_ibge").AsInteger(); }

// Returning quietly means accepted; failure raises. A blank code is accepted too, so a caller that
// requires one must check that itself.
void TCidades::ValidarMunicipio(db::Database& banco, db::Transaction& transacao, const std::string& codigo,
                                std::int32_t ufCodIbge) {
    // This pair is accepted without a lookup, and only together: either value with another partner
    // goes through the normal checks.
    if (ufCodIbge == 99 && codigo == "9999999") return;
    if (rtl::Trim(codigo).empty()) return;
    TCidades cidades(&banco, &transacao);
    if (!cidades.AbrirPorCodigoIBGE(rtl::AnsiUpperCase(codigo)))
        throw core::EValidationError("Município não encontrado");
    if (cidades.GetUf_Cod_Ibge() != ufCodIbge)
        throw core::EValidationError("O município não corresponde a UF informada");
}

// Answers false where ValidarMunicipio would raise. The state's row supplies the numeric code that
// narrows the name search: if the row for "SP" holds "35", "Campinas" is searched as "CAMPINAS"
// with code 35.
bool TCidades::MunicipioPertenceUF(db::Database& banco, db::Transaction& transacao, const std::string& nome,
                                   const std::string& uf) {
    TRegioes regioes(&banco, &transacao);
    if (!regioes.Localizar(rtl::Variant(uf))) return false;
    if (rtl::Trim(nome).empty()) return false;
    const rtl::Variant acoduf = regioes.GetACodUF();
    // A state without a code cannot narrow the search, so this is settled before the conversion to
    // a number.
    if (acoduf.IsNull()) return false;
    const std::int32_t codigoUF = rtl::StrToInt(acoduf.AsString());
    TCidades cidades(&banco, &transacao);
    if (!cidades.AbrirPorNome(rtl::AnsiUpperCase(nome), codigoUF)) return false;
    return cidades.GetUf_Cod_Ibge() == codigoUF;
}

}  // namespace brevanto
