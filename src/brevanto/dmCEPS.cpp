/*
 * Finds a postal code in the joined CEPS query and falls back to a web lookup when the row is
 * missing. Localizar drives that path: it obtains the answer, lets RespostaValida judge it, has
 * GravarDaWeb store it and then runs the same query again, so callers read the database row and
 * not the answer itself. Checking and storing share the same text helpers, so the lengths tested
 * are those of the values written. The getters read whatever row the last opening left current.
 */
#include "dmCEPS.h"

#include "db/Field.h"
#include "db/Firebird.h"
#include "dmConnection.h"
#include "ov_api/uConsultaCep.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "ov_api/uSqlLiteral.h"
#include "ov_api/uUFs.h"
#include "ov_api/uValidador.h"
#include "rtl/CodePage.h"
#include "rtl/StrUtils.h"
#include "uLocalConfig.h"
#include "uPessoasAmbiente.h"

namespace brevanto {

std::unique_ptr<TCEPS> CEPS;

namespace {

// The encoding is tested first because the limit counts characters, not bytes. The loop needs
// unsigned bytes: the bytes of an accented letter are 128 or more and must pass, whereas as signed
// values they would be negative and fall under 32. An empty text is accepted.
bool TextoAceitavel(const std::string& texto, std::size_t maximo) {
    if (!rtl::IsValidUtf8(texto)) return false;
    for (unsigned char c : texto)
        if (c < 32 || c == 127) return false;
    return rtl::Utf8Length(texto) <= maximo;
}

bool SoDigitos(const std::string& texto, std::size_t tamanho) {
    return texto.size() == tamanho && rtl::IsDigits(texto);
}

std::string Limpo(const std::string& texto) { return rtl::AnsiUpperCase(rtl::Trim(texto)); }

}  // namespace

TCEPS::TCEPS(db::Database* database, db::Transaction* transaction, TConsultaCep consulta)
    : TDataSetBizObj(database, transaction), consulta_(std::move(consulta)) {
    Montar();
}

std::shared_ptr<core::ICepInfo> TCEPS::ConsultarNaWeb(const std::string& cep) const {
    if (consulta_) return consulta_(cep);
    return core::ConsultarCep(cep);
}

void TCEPS::Montar() {
    qryDados.SelectList = "c.*, t.tipo, b.bairro_descricao, cd.cidade_descricao, cd.cidade_cod_ibge";
    // The left joins keep a code that lacks a district or street type. The city is reached through
    // the district's IBGE code, not through CIDADE_ID of ceps, so a row without a district shows
    // no city either.
    qryDados.FromClause =
        "ceps c left join bairro b on (c.bairro_id = b.bairro_id)left join tipos_lograd t on (c.tipo_id = "
        "t.id)left join cidade cd on (cd.cidade_cod_ibge = b.cidade_cod_ibge)";
    // Only the columns of ceps itself are written; the joined descriptions are for reading.
    // OLD_ACEP is the key as it was read, so the row is still found when ACEP itself is edited.
    IBUpdateSQL1.ModifySQL().SetText(
        "update ceps\r\nset\r\n  ACEP = :ACEP,\r\n  ALOGRADOURO = :ALOGRADOURO,\r\n  ANUMCEP = :ANUMCEP,\r\n"
        "  AUF = :AUF,\r\n  BAIRRO_ID = :BAIRRO_ID,\r\n  CIDADE_ID = :CIDADE_ID,\r\n  TIPO_ID = :TIPO_ID\r\n"
        "where\r\n  ACEP = :OLD_ACEP");
    IBUpdateSQL1.InsertSQL().SetText(
        "insert into ceps\r\n  (ACEP, ALOGRADOURO, ANUMCEP, AUF, BAIRRO_ID, CIDADE_ID, TIPO_ID)\r\nvalues\r\n"
        "  (:ACEP, :ALOGRADOURO, :ANUMCEP, :AUF, :BAIRRO_ID, :CIDADE_ID, :TIPO_ID)");
    IBUpdateSQL1.DeleteSQL().SetText("delete from ceps\r\nwhere\r\n  ACEP = :OLD_ACEP");
    // Lifts the required mark from the fields at each opening, so the data set itself does not
    // insist on a value; the table's own constraints still apply.
    qryDados.AfterOpen = [](db::TDataSet& ds) {
        for (db::TField* f : ds.Fields()) f->SetRequired(false);
    };
    qryDados.OnNewRecord = [](db::TDataSet& ds) { ds.FieldByName("tipo_id").SetValue(rtl::Variant(20)); };
}

// The key is searched exactly as given, without stripping punctuation. False means that neither
// the table nor an accepted web answer gave a row.
bool TCEPS::Localizar(const rtl::Variant& chave) {
    const std::string cep = rtl::VarToStr(chave);
    qryDados.Close();
    qryDados.WhereList.Clear();
    qryDados.WhereList.Add("ACEP = " + core::QuotedSqlStr(cep));
    qryDados.OrderByClause.clear();
    qryDados.RebuildSQL();
    qryDados.Open();
    if (!qryDados.IsEmpty()) return true;
    // The length is tested on the raw key, so "12345-678", with 9 characters, is searched in the
    // table alone, while "12345678" may go on to the web.
    if (rtl::Utf8Length(cep) != 8 || !LocalConfig().ReadBool("miscelaneas.consultar_cep_auto", true)) return false;
    if (!rtl::IsDigits(cep)) return false;  // the service takes only the 8 digits of a CEP
    std::shared_ptr<core::ICepInfo> info = ConsultarNaWeb(cep);
    if (!info) return false;
    if (!RespostaValida(cep, *info)) {
        core::GetLogger()->Warn("Resposta do serviço de CEP recusada para o CEP " + cep);
        return false;
    }
    // The query must be closed here so that the opening after the insert runs it afresh. The
    // result comes from that second opening, so a row the module's transaction cannot see still
    // gives false.
    qryDados.Close();
    GravarDaWeb(*info);
    qryDados.Open();
    return !qryDados.IsEmpty();
}

bool TCEPS::RespostaValida(const std::string& cep, const core::ICepInfo& info) {
    const std::string uf = Limpo(info.GetUF());
    // "EX" is refused by name, as it marks a foreign address and not a Brazilian state.
    if (uf.size() != 2 || !core::TValidador::ValidarUF(uf) || uf == "EX") return false;
    if (!core::TValidador::ValidarCepUF(cep, uf)) return false;
    const std::string ibge = rtl::OnlyDigits(rtl::Trim(info.GetIBGE()));
    // The first two digits of a municipality code are its state's: "3550308" passes with SP, whose
    // code is 35, and fails with RJ, whose code is 33.
    if (!SoDigitos(ibge, 7) || ibge.substr(0, 2) != core::SiglaUFParaCodigo(uf)) return false;
    // Only the answer's side is reduced to digits, so "12345-678" matches the code "12345678"; the
    // code passed in must already be bare digits.
    if (rtl::OnlyDigits(info.GetCEP()) != cep) return false;
    // The texts are measured in the form they will be stored in, after abbreviation and trimming.
    // Street, complement and district may be empty, but the city may not.
    return TextoAceitavel(AbreviarLogradouro(info.GetLogradouro()), 100) &&
           TextoAceitavel(Limpo(info.GetComplemento()), 100) && TextoAceitavel(Limpo(info.GetBairro()), 72) &&
           TextoAceitavel(Limpo(info.GetLocalidade()), 72) && !rtl::Trim(info.GetLocalidade()).empty();
}

// "Avenida Brasil" becomes "AV. BRASIL". The match is not tied to the start of the text, and the
// blank is part of it, so a text ending in "RUA" is left alone.
std::string TCEPS::AbreviarLogradouro(const std::string& logradouro) {
    std::string rua = rtl::AnsiUpperCase(logradouro);
    rua = rtl::StringReplace(rua, "AVENIDA ", "AV. ", rtl::rfIgnoreCase);
    rua = rtl::StringReplace(rua, "RUA ", "R. ", rtl::rfIgnoreCase);
    return rua;
}

void TCEPS::GravarDaWeb(const core::ICepInfo& info) {
    // A transaction of its own on the module's database: the row is kept for
    // every station whatever the module's transaction does.
    db::Database* banco = Database();
    if (!banco) throw core::EOperacaoInvalida("Sem conexão com o banco de dados");
    // With nowait a lock conflict fails at once instead of holding up the lookup.
    auto propria =
        std::make_unique<db::Transaction>(*banco, std::vector<std::string>{"read_committed", "rec_version", "nowait"});
    db::Transaction* transacao = propria.get();
    db::WithTransaction(*transacao, [&] {
        // The key is stored as digits only, the form in which Localizar searches for it.
        pessoas::Executar(
            *banco, *transacao,
            "insert into ceps_ce\r\n"
            "(acep, tipo, alogradouro, acomplement, nome_bairro, nome_cidade, auf, cod_municipio, aviso_desativado)\r\n"
            "values\r\n"
            "(:acep, :tipo, :alogradouro, :acomplement, :nome_bairro, :nome_cidade, :auf, :cod_municipio, "
            ":aviso_desativado)",
            {{"acep", rtl::Variant(rtl::OnlyDigits(info.GetCEP()))},
             {"tipo", rtl::Variant("")},
             {"alogradouro", rtl::Variant(AbreviarLogradouro(info.GetLogradouro()))},
             {"acomplement", rtl::Variant(Limpo(info.GetComplemento()))},
             {"nome_bairro", rtl::Variant(Limpo(info.GetBairro()))},
             {"nome_cidade", rtl::Variant(Limpo(info.GetLocalidade()))},
             {"auf", rtl::Variant(Limpo(info.GetUF()))},
             {"cod_municipio", rtl::Variant(rtl::OnlyDigits(rtl::Trim(info.GetIBGE())))},
             {"aviso_desativado", rtl::Variant("F")}});
    });
}

bool TCEPS::AbrirLista(const std::string& ordem, std::int32_t) { return ReabrirDados({}, ordem); }

// Counts in the table alone: it neither asks the web nor disturbs the row currently open.
bool TCEPS::Existe(const rtl::Variant& chave) {
    return pessoas::Contar(*Database(), *Transaction(),
                           "select count(*) from ceps where acep = " + core::QuotedSqlStr(rtl::VarToStr(chave))) > 0;
}

std::string TCEPS::GetTipo() { return qryDados.FieldByName("Tipo").AsString(); }
std::string TCEPS::GetALogradouro() { return qryDados.FieldByName("ALogradouro").AsString(); }
std::string TCEPS::GetBairro_Descricao() { return qryDados.FieldByName("bairro_descricao").AsString(); }
std::string TCEPS::GetCidade_Descricao() { return qryDados.FieldByName("cidade_descricao").AsString(); }
std::string TCEPS::GetAUF() { return qryDados.FieldByName("AUF").AsString(); }
std::string TCEPS::GetCidade_Cod_Ibge() { return qryDados.FieldByName("cidade_cod_ibge").AsString(); }

std::string TCEPS::GetLogradouroCompleto() {
    // The type is trimmed before the test, so one made of blanks counts as missing and adds no
    // leading space.
    const std::string tipo = rtl::Trim(GetTipo());
    if (tipo.empty()) return GetALogradouro();
    return tipo + " " + GetALogradouro();
}

bool TCEPS::AvisoDesativado(db::Database& banco, db::Transaction& transacao, const std::string& cep) {
    const rtl::Variant v = pessoas::Valor(banco, transacao, "select aviso_desativado from ceps where acep = :acep",
                                          {{"acep", rtl::Variant(cep)}});
    if (v.IsNull() || v.IsEmpty()) return false;
    const std::string texto = rtl::VarToStr(v);
    // The comparison is case-sensitive: "T" and "True" give true, "t" gives false.
    return !texto.empty() && texto[0] == 'T';
}

}  // namespace brevanto
