/*
 * Opens and checks rows of ESTACOES. Montar gives the inherited query its select and its update
 * commands once, in the constructor; Localizar and AbrirLista then only change the restrictions
 * and reopen that same query, so each call replaces the rows of the one before. Existe and
 * ValidarEstacao run queries of their own and leave the open rows alone. ValidarEstacao is static
 * and needs no object, just a database and a transaction.
 */
#include "dmEstacoes.h"

#include "db/Field.h"
#include "ov_api/uCriteria.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uSqlLiteral.h"
#include "rtl/Format.h"
#include "uConsultas.h"
#include "uPessoasAmbiente.h"

namespace brevanto {

namespace {
// Columns that Montar hands to the update commands. The select uses *, so a column added to the
// table is read without touching this list, but it is not named to those commands until it is
// added here.
const char* const kColunasEstacoes[] = {"ID",
                                        "ACODEMPRESA",
                                        "COMPUTER_NAME",
                                        "NOME_DESC",
                                        "FULL_PATH",
                                        "SETOR_ID",
                                        "STATUS",
                                        "TIPO",
                                        "PERFIL_ID",
                                        "OBSERVACOES",
                                        "NUMERO_SERIE",
                                        "ECF_ID",
                                        "TIPO_ECF",
                                        "RZ_ID",
                                        "ULT_CUPOM_NF",
                                        "CONTA_ID_ABERTURA_CX",
                                        "DATA_ABERT_CX",
                                        "ESTAGIO_ABERT_CX",
                                        "ESTAGIO_FECHAM_CX",
                                        "VR_SUPRIM_CX",
                                        "DULT_ENV",
                                        "DULT_REC",
                                        "DTEMPO_ENV",
                                        "DTEMPO_REC",
                                        "NREG_ENV",
                                        "NREG_REC"};
}

TEstacoes::TEstacoes(db::Database* database, db::Transaction* transaction) : TDataSetBizObj(database, transaction) {
    Montar();
}

void TEstacoes::Montar() {
    qryDados.SelectList = "*";
    qryDados.FromClause = "ESTACOES";
    MontarComandosTabela(IBUpdateSQL1, "ESTACOES", "ID", kColunasEstacoes, true, ", ");
}

bool TEstacoes::Localizar(const rtl::Variant& chave) {
    // The query is closed before its text changes. The old restrictions and order are dropped, so
    // an earlier AbrirLista or Localizar has no effect on this search.
    qryDados.Close();
    qryDados.WhereList.Clear();
    core::TCriteriaPtr criteria = core::CriteriaFactory().NewCriteria();
    criteria->Add(core::Restricoes().Eq("id", chave));
    qryDados.WhereList.Add(criteria->WhereText());
    qryDados.OrderByClause.clear();
    qryDados.RebuildSQL();
    qryDados.Open();
    return !qryDados.IsEmpty();
}

bool TEstacoes::AbrirLista(const std::string&, std::int32_t) { return ReabrirDados({}, ""); }

bool TEstacoes::Existe(const rtl::Variant& chave) {
    return pessoas::Contar(*Database(), *Transaction(),
                           "select count(*) from estacoes where id = " + core::QuotedSqlStr(rtl::VarToStr(chave))) > 0;
}

void TEstacoes::ValidarEstacao(db::Database& banco, db::Transaction& transacao, std::int32_t estacaoId) {
    auto consulta = std::make_shared<TConsulta>(&banco, &transacao);
    consulta->SQL().SetText("select * from estacoes where id = " +
                            core::SqlNumber(static_cast<std::int64_t>(estacaoId)));
    consulta->Open();
    // This test has to come first: without a row there is no setor_id to read, and the user would
    // get the wrong reason.
    if (consulta->IsEmpty())
        throw core::EOperacaoInvalida("Não é possível continuar. A estação não está registrada no sistema");
    if (consulta->FieldByName("setor_id").IsNull())
        throw core::EOperacaoInvalida("Não é possível continuar. A estação não está ligada a um setor");
    consulta->Close();
}

}  // namespace brevanto
