/*
 * Keeps one query over the BANCOS table and opens it either on a single bank, found by its code,
 * or on the whole list. The constructor builds the select and the write commands once, and the two
 * opening methods then go through ReabrirDados, changing just the conditions and the ordering. The
 * existence check runs on a query of its own, so the row held by the main query stays where it is.
 */
#include "dmBancos.h"

#include "ov_api/uSqlLiteral.h"
#include "uAmbientePedidos.h"
#include "uConsultas.h"

namespace brevanto {

namespace {

// Columns handed to MontarComandosTabela for the write commands. The select reads every column
// with *, so a column added to BANCOS shows up in the query at once but has to be listed here as
// well to take part in those commands.
const char* const kColunas[] = {"ACODBANCO",
                                "ACODEMPRESA",
                                "ADESCRICAO",
                                "ADIGITOBANCO",
                                "AESPDOCUMENTO",
                                "AGENCIA_CEDENTE",
                                "AGENCIA_DIGITO_CEDENTE",
                                "BANCO_CEDENTE",
                                "CODIGO_CEDENTE",
                                "CODIGO_DIGITO_CEDENTE",
                                "CONTA_CEDENTE",
                                "CONTA_DIGITO_CEDENTE",
                                "CONVENIO_CEDENTE",
                                "CARTEIRA",
                                "ESPECIE",
                                "NOSSO_NUMERO",
                                "QTDE_DIGITOS_NOSSO_NUMERO",
                                "SEU_NUMERO",
                                "USO_BANCO",
                                "AINSTBLOQ1",
                                "AINSTBLOQ2",
                                "ALOCALPAGTOBLOQ",
                                "AMSGPROTESTO",
                                "AOUTRAMSG1",
                                "AOUTRAMSG2",
                                "AOUTRAMSG3",
                                "BOL_ACEITE_COL",
                                "BOL_ACEITE_LIN",
                                "BOL_DATA_DOC_COL",
                                "BOL_DATA_DOC_LIN",
                                "BOL_NUM_DOC_COL",
                                "BOL_NUM_DOC_LIN",
                                "BOL_ESPECIE_DOC_COL",
                                "BOL_ESPECIE_DOC_LIN",
                                "BOL_LOCAL_PGTO_COL",
                                "BOL_LOCAL_PGTO_LIN",
                                "BOL_SACADO_COL",
                                "BOL_SACADO_LIN",
                                "BOL_VALOR_COL",
                                "BOL_VALOR_LIN",
                                "BOL_VENCTO_COL",
                                "BOL_VENCTO_LIN",
                                "BOL_OBS_COL",
                                "BOL_OBS_LIN",
                                "CHQ_DIA_COL",
                                "CHQ_DIA_LIN",
                                "CHQ_MES_COL",
                                "CHQ_MES_LIN",
                                "CHQ_ANO_COL",
                                "CHQ_ANO_LIN",
                                "CHQ_CIDADE_COL",
                                "CHQ_CIDADE_LIN",
                                "CHQ_EXTENSO_COL",
                                "CHQ_EXTENSO_LIN",
                                "CHQ_FAVORECIDO_COL",
                                "CHQ_FAVORECIDO_LIN",
                                "CHQ_VALOR_COL",
                                "CHQ_VALOR_LIN",
                                "BOL_DESLOC_VERT",
                                "CHQ_DESLOC_VERT",
                                "CHQ_FORMATO_ANO"};

}  // namespace

// The commands are assembled here so that the opening methods find the query ready; they rely on
// SelectList and FromClause being set already.
TBancos::TBancos(db::Database* database, db::Transaction* transaction) : TDataSetBizObj(database, transaction) {
    Montar();
}

void TBancos::Montar() {
    qryDados.SetSQLText("SELECT * FROM BANCOS");
    qryDados.SelectList = "*";
    qryDados.FromClause = "BANCOS";
    MontarComandosTabela(IBUpdateSQL1, "BANCOS", "ACODBANCO", kColunas, false, ",\r\n  ");
    // A new bank gets the company that is current when the row is inserted, not the one that was
    // current when this object was created.
    qryDados.OnNewRecord = [](db::TDataSet& ds) {
        ds.FieldByName("ACodEmpresa").SetAsString(ambiente::EmpresaAtual());
    };
}

// The key goes into the condition as a quoted text literal whatever type the variant has, so a
// numeric 33 is compared as the text 33.
bool TBancos::Localizar(const rtl::Variant& chave) {
    return ReabrirDados({"acodbanco = " + core::QuotedSqlStr(rtl::VarToStr(chave))}, std::nullopt);
}

bool TBancos::AbrirLista(const std::string&, std::int32_t) { return ReabrirDados({}, ""); }

// A count without grouping gives one row even when nothing matches, so the first field can be read
// without testing for the end of the query. The key is bound as text, as in Localizar.
bool TBancos::Existe(const rtl::Variant& chave) {
    auto consulta = std::make_shared<TConsulta>(Database(), Transaction());
    consulta->SQL().SetText("select count(*) from bancos where acodbanco = :acodbanco");
    consulta->ParamByName("acodbanco").SetAsString(rtl::VarToStr(chave));
    consulta->Open();
    return consulta->Fields()[0].AsInteger() > 0;
}

}  // namespace brevanto
