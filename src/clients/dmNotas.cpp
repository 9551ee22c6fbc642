/*
 * Adds the electronic invoice's columns, new-row defaults and period search to the inherited
 * fiscal-document object. The constructor runs the base class first and then MontarNotas, which
 * rebuilds the statements of IBUpdateSQL1 and hooks the new-row event of qryDados. The XML,
 * access-key and form-number accessors work on the current row of DataSet(), so a row must be open
 * or being inserted before they are called. ContarDocumentos counts through qryFind and then
 * reopens qryDados with its own conditions, replacing the rows that were open there.
 */
#include "dmNotas.h"

#include "brevanto/uConstantes.h"
#include "ov_api/uPeriodo.h"
#include "rtl/DateTime.h"
#include "rtl/StrUtils.h"

namespace nfe {

namespace {

// Columns named in the generated NOTAS statements, in this order. ID is in the list and is also
// given separately to MontarComandosTabela as the key. The fields form_ini, form_fin, selo_fin and
// Ped_Canc_XML, used further down through the dataset, are not named here, so the generated
// statements do not carry them.
const char* const kColunas[] = {"ABAIRRO",
                                "ACEP",
                                "ACGC",
                                "ACGF",
                                "ACIDADE",
                                "ACODCLIENTE",
                                "ACODCORRETOR",
                                "ACODEMPRESA",
                                "ACODFORNECEDOR",
                                "ACODUSUARIO",
                                "ACODVENDEDOR",
                                "AENDERECO",
                                "AFONE",
                                "AIDF",
                                "ANOMECLIENTE",
                                "AOBS_ADICIONAL",
                                "AOBSERVACAO",
                                "ASTATUS",
                                "AUF",
                                "AUT_XML",
                                "BASE_ANTECIPADO",
                                "BASE_CALC_2",
                                "BASE_CALC_3",
                                "BASE_ICMS_NORMAL",
                                "BASE_ICMS_SUBST",
                                "BASE_IPI",
                                "BASE_ISENTAS",
                                "BASE_ISS",
                                "BASE_OUTRAS",
                                "BASE_REDUCAO",
                                "CALCULA_DIFAL_RETORNO",
                                "CAN_CANCEL",
                                "CANC_XML",
                                "CFOP",
                                "CFOP_ADICIONAL",
                                "CHAVE_ACESSO",
                                "COD_MUNICIPIO",
                                "CRT",
                                "CUPOM_ID",
                                "DATAHORA_CANC",
                                "DENTSAID",
                                "DOCUMENTO",
                                "DVENDA",
                                "EMITIDA",
                                "END_ENTREGA_ID",
                                "ESPECIE",
                                "FIN_NFE",
                                "FRETE",
                                "ICMS_ANTECIPADO",
                                "ICMS_RETIDO",
                                "ID",
                                "IND_FINAL",
                                "IND_PRES",
                                "IS_VENDA",
                                "JUSTIFICATIVA_CANC",
                                "LIMPRESSO",
                                "MODELO",
                                "NFE_XML",
                                "NNUMERO",
                                "NPESO_BRUTO",
                                "NPESO_LIQ",
                                "NTOTAL",
                                "NTOTDESCIT",
                                "NUM_ECF",
                                "NUM_LOTE",
                                "NUM_PROTOCOLO",
                                "NUM_PROTOCOLO_CANC",
                                "NUM_RECIBO",
                                "NUMERO_SERIE_ECF",
                                "NVALORCOMISSAO",
                                "NVALORDESC",
                                "NVRDESCSUFRAMA",
                                "OUTRAS_DESPESAS",
                                "PEDIDO_ID",
                                "RZ_ID",
                                "SELO",
                                "SERIE",
                                "SESTACAO",
                                "SETOR_ID",
                                "SUB_SERIE",
                                "TIPO",
                                "TIPO_NOTA_ID",
                                "TIPOFATURA",
                                "TRANSPORTADOR_ID",
                                "VALOR_AGREGADO",
                                "VALOR_CONTABIL",
                                "VALOR_FRETE",
                                "VALOR_IPI",
                                "VALOR_SEGURO",
                                "VOLUMES",
                                "VOLUMES_ESP",
                                "VR_BASE_FCP",
                                "VR_BASE_FCP_ST",
                                "VR_BASE_FCP_ST_RET",
                                "VR_FCP",
                                "VR_FCP_ST",
                                "VR_FCP_ST_RET",
                                "VR_ICMS_2",
                                "VR_ICMS_3",
                                "VR_ICMS_NORMAL",
                                "VR_ICMS_SUBST",
                                "VR_ISENTAS_IPI",
                                "VR_ISS",
                                "VR_OUTRAS_IPI",
                                "VR_SERVICOS",
                                "XML_AUX"};

}  // namespace

// Copies the array into a vector on the first call and hands out that same vector afterwards. The
// reference stays valid while the program runs, so callers need no copy of their own.
const std::vector<std::string>& TNotas::ColunasAtualizacao() {
    static const std::vector<std::string> c(std::begin(kColunas), std::end(kColunas));
    return c;
}

// The base constructor has to finish first, because MontarNotas reads and changes the inherited
// IBUpdateSQL1 and qryDados.
TNotas::TNotas(db::Database* database, db::Transaction* transaction) : TDocumentosFiscais(database, transaction) {
    MontarNotas();
}

// Builds the statements from kColunas while leaving the inherited delete statement as it was. Its
// text is read before MontarComandosTabela runs and put back afterwards, so whatever that call
// does to it has no lasting effect. Moving the first line below the call would lose the inherited
// text.
void TNotas::MontarNotas() {
    const std::string exclusao = IBUpdateSQL1.DeleteSQL().Text();
    brevanto::MontarComandosTabela(IBUpdateSQL1, "NOTAS", "ID", kColunas, false, ", ");
    IBUpdateSQL1.DeleteSQL().SetText(exclusao);
    // The handler captures this object by pointer, so it must not outlive the object. Assigning it
    // takes the place of a handler set earlier, which is why qryDadosNewRecord calls
    // InicializarDocumento itself.
    qryDados.OnNewRecord = [this](db::TDataSet&) { qryDadosNewRecord(); };
}

// The general document defaults go in first and the three zeros after them, so the zeros win
// should InicializarDocumento touch the same fields. A new default for the electronic invoice
// belongs after that call for the same reason.
void TNotas::qryDadosNewRecord() {
    InicializarDocumento();
    DataSet().FieldByName("form_ini").SetAsInteger(0);
    DataSet().FieldByName("form_fin").SetAsInteger(0);
    DataSet().FieldByName("selo_fin").SetAsInteger(0);
}

// The four XML texts pass through as they are, with no parsing or checking. The setters below
// change only the field of the current row; posting the row is left to the caller.
std::string TNotas::GetNfeXml() { return DataSet().FieldByName("nfe_xml").AsString(); }
std::string TNotas::GetAutXml() { return DataSet().FieldByName("aut_xml").AsString(); }
std::string TNotas::GetCancXml() { return DataSet().FieldByName("canc_xml").AsString(); }
std::string TNotas::GetPedCancXml() { return DataSet().FieldByName("Ped_Canc_XML").AsString(); }
void TNotas::SetNfeXml(const std::string& v) { DataSet().FieldByName("nfe_xml").SetAsString(v); }
void TNotas::SetAutXml(const std::string& v) { DataSet().FieldByName("aut_xml").SetAsString(v); }
void TNotas::SetCancXml(const std::string& v) { DataSet().FieldByName("canc_xml").SetAsString(v); }
void TNotas::SetPedCancXml(const std::string& v) { DataSet().FieldByName("Ped_Canc_XML").SetAsString(v); }
// The access key travels as a Variant, unlike the XML texts, so the field's value is handed over
// here without being turned into a string.
rtl::Variant TNotas::GetChaveAcesso() { return DataSet().FieldByName("chave_acesso").Value(); }
void TNotas::SetChaveAcesso(const rtl::Variant& v) { DataSet().FieldByName("chave_acesso").SetValue(v); }
void TNotas::SetFormIni(const rtl::Variant& v) { DataSet().FieldByName("form_ini").SetValue(v); }
void TNotas::SetFormFin(const rtl::Variant& v) { DataSet().FieldByName("form_fin").SetValue(v); }

// Runs the same search twice, once as a count and once as an ordered row set. The conditions are
// written out separately for each, so a change to one must be made to the other or quantidade will
// disagree with the opened rows.
bool TNotas::ContarDocumentos(const core::IPeriodo& periodo, std::int32_t& quantidade, const std::string& cfop) {
    const std::string modelo = brevanto::TModelosDocFiscal::NFe();
    // The quotes between the codes are part of the text and the outer pair is added where it is
    // used. With the codes E, T, C and M this gives E','T','C','M and the condition reads astatus
    // in ('E','T','C','M').
    const std::string status =
        brevanto::TStatusDocFiscal::Regular() + "','" + brevanto::TStatusDocFiscal::RegularExtemporaneo() + "','" +
        brevanto::TStatusDocFiscal::Cancelado() + "','" + brevanto::TStatusDocFiscal::CanceladoExtemporaneo();
    // A CFOP of blanks only becomes empty and means no filter, while " 5102 " filters on "5102".
    const std::string cfopLimpo = rtl::Trim(cfop);
    // Both limits are widened to whole days, because dvenda may carry a time. A period from the
    // 10th at 15:00 to the 12th at 08:00 searches from the 10th at 00:00 to the last moment of the
    // 12th, and between includes both ends.
    const rtl::TDateTime ini = rtl::DateOf(periodo.GetInicio().AsDateTime());
    const rtl::TDateTime fim = rtl::EndOfTheDay(periodo.GetFim().AsDateTime());

    std::string sql = "select count(*) from notas where modelo = '" + modelo + "' and astatus in ('" + status +
                      "') and dvenda between :dt_ini and :dt_fin and emitida = 'T' ";
    // The test on cfopLimpo guards the condition here and its parameter below. The two must stay
    // paired, since the parameter exists only when the condition is in the text.
    if (!cfopLimpo.empty()) sql += " and cfop = :cfop ";
    qryFind.Close();
    qryFind.SetSQLText(sql);
    qryFind.ParamByName("dt_ini").SetAsDateTime(ini);
    qryFind.ParamByName("dt_fin").SetAsDateTime(fim);
    if (!cfopLimpo.empty()) qryFind.ParamByName("cfop").SetAsString(cfopLimpo);
    qryFind.Open();
    // A count(*) without grouping gives one row even when nothing matches, so the first field can
    // be read without an emptiness test and is then 0.
    quantidade = qryFind.Fields()[0].AsInteger();
    qryFind.Close();

    qryDados.Close();
    // Conditions left by an earlier search would otherwise narrow this one. The new ones remain in
    // WhereList after the method returns.
    qryDados.WhereList.Clear();
    qryDados.WhereList.Add("modelo = '" + modelo + "'");
    qryDados.WhereList.Add("astatus in ('" + status + "')");
    qryDados.WhereList.Add("dvenda between :dt_ini and :dt_fin");
    qryDados.WhereList.Add("emitida = 'T'");
    if (!cfopLimpo.empty()) qryDados.WhereList.Add("cfop = :cfop");
    qryDados.OrderByClause = "dvenda";
    // The statement has to be rebuilt from WhereList and OrderByClause before the values are
    // bound, as the parameters belong to the new text.
    qryDados.RebuildSQL();
    qryDados.ParamByName("dt_ini").SetAsDateTime(ini);
    qryDados.ParamByName("dt_fin").SetAsDateTime(fim);
    if (!cfopLimpo.empty()) qryDados.ParamByName("cfop").SetAsString(cfopLimpo);
    qryDados.Open();
    // The answer comes from the opened rows, not from quantidade. qryDados stays open so that the
    // caller can walk through them.
    return !qryDados.IsEmpty();
}

}  // namespace nfe
