/*
 * Loads, edits and checks payment methods. Montar builds a query over FORMAS_PGTO with two joined
 * tables and attaches three handlers: AposAbrir ties validators and change handlers to the fields,
 * NovoRegistro fills defaults, and AntesDeGravar refuses rows that break the rules. The flags
 * column repeats several T/F columns as bits; the change handlers keep it in step while the row is
 * edited, and the list filter, the save rules and some getters read it. The static lookups work on
 * a given database and transaction, without an open module.
 */
#include "dmFormasPgto.h"

#include <memory>
#include <string_view>

#include "db/Firebird.h"
#include "dmConnection.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uSqlLiteral.h"
#include "rtl/CodePage.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uAmbientePedidos.h"
#include "uConsultas.h"
#include "uPersonalizacao.h"
#include "uValidadorCampos.h"

namespace brevanto {

namespace {

// Only columns of FORMAS_PGTO itself belong here. The joined nome_adm, cod_bandeira and
// descr_bandeira are read by the select but come from other tables, so they are not named to the
// update commands.
const char* const kColunasFormasPgto[] = {"A_VISTA",
                                          "ACODCFE",
                                          "ACODNFCE",
                                          "ADM_CARTAO_ID",
                                          "BANDEIRA_ID",
                                          "CARTAO",
                                          "CODIGO",
                                          "DEBITO",
                                          "DESCRICAO",
                                          "E_DEPOSITO_EM_CONTA",
                                          "E_RESSARCIVEL",
                                          "FLAGS",
                                          "ID",
                                          "IS_CASH",
                                          "LINATIVO",
                                          "NDESCONTO_MAX",
                                          "NIOF",
                                          "NPRZMEDMAX",
                                          "NPRZMEDMIN",
                                          "PERMITE_TEF",
                                          "PERMITE_TROCO",
                                          "PGT_FUT",
                                          "PIX",
                                          "PODE_EMITIR_ROMANEIO",
                                          "SISTEMA",
                                          "TIPO_DOC"};

const char* const kCodigosFiscais = "01,02,03,04,05,10,11,12,13,14,15,16,17,18,19,20,21,22,90,99";

// T/F columns hold text; trimming lets a value padded with blanks, as a CHAR column returns it,
// still compare equal to T.
bool Marcado(db::TDataSet& ds, std::string_view campo) { return rtl::Trim(ds.FieldByName(campo).AsString()) == "T"; }

// "ORDER BY" text given by the program: column names, commas, blanks.
void ChecarOrdemFormasPgto(const std::string& ordem) {
    // The text goes into the SQL as it is, so only characters of a plain column list pass.
    // "f.codigo, f.descricao desc" is accepted, while a quote, parenthesis or semicolon raises the
    // exception. Empty text passes, since the loop has nothing to test.
    for (char c : ordem) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '.' || c == ',' || c == ' ';
        if (!ok) throw core::EArgumentoInvalido("Ordem inválida: " + ordem);
    }
}

}  // namespace

TFormasPgto::TFormasPgto(db::Database* database, db::Transaction* transaction) : TDataSetBizObj(database, transaction) {
    Montar();
}

void TFormasPgto::Montar() {
    qryDados.SelectList = "f.*, c.anome nome_adm, b.codigo cod_bandeira, b.descricao descr_bandeira ";
    qryDados.FromClause =
        "formas_pgto f left join cliente c on (f.adm_cartao_id = c.acodcliente) left join cartoes_bandeiras b on "
        "(f.bandeira_id = b.id)";
    qryDados.RebuildSQL();
    MontarComandosTabela(IBUpdateSQL1, "FORMAS_PGTO", "CODIGO", kColunasFormasPgto, false, ",\r\n  ");
    qryDados.AfterOpen = [this](db::TDataSet&) { AposAbrir(); };
    qryDados.OnNewRecord = [this](db::TDataSet&) { NovoRegistro(); };
    qryDados.BeforePost = [this](db::TDataSet&) { AntesDeGravar(); };
}

// Runs after each open and works on the fields then present. Every FindField result is tested, so
// a column left out of the select just goes without its handler.
void TFormasPgto::AposAbrir() {
    db::TDataSet& ds = qryDados;
    // No field is demanded by the dataset itself; AntesDeGravar decides what must be filled and
    // gives its own messages.
    for (db::TField* f : ds.Fields()) f->SetRequired(false);
    if (auto* f = ds.FindField("nprzmedmin")) f->OnValidate = TValidadorCampos::ValidarValor;
    if (auto* f = ds.FindField("nprzmedmax")) f->OnValidate = TValidadorCampos::ValidarValor;
    if (auto* f = ds.FindField("niof")) {
        f->OnValidate = TValidadorCampos::ValidarPercentual;
        f->SetDisplayFormat("##0.00");
    }
    if (auto* f = ds.FindField("ndesconto_max")) {
        f->OnValidate = TValidadorCampos::ValidarPercentual;
        f->SetDisplayFormat("##0.00");
    }
    if (auto* f = ds.FindField("cod_bandeira")) f->SetDisplayFormat("000");
    if (auto* f = ds.FindField("nome_adm")) f->SetProviderFlags(0);
    if (auto* f = ds.FindField("acodcfe")) f->OnValidate = ValidarTipoDoc;
    if (auto* f = ds.FindField("acodnfce")) f->OnValidate = ValidarTipoDoc;

    // Bit numbers, not masks: SetBit shifts 1 by them, so a_vista is 1 << 2 = 4 and cartao is 1 <<
    // 4 = 16, the same masks that GetA_Vista and GetCartao test.
    const std::pair<const char*, int> bits[] = {
        {"a_vista", 2}, {"pgt_fut", 3}, {"cartao", 4}, {"debito", 5}, {"pix", 6}};
    for (const auto& [nome, bit] : bits) {
        if (auto* f = ds.FindField(nome)) {
            const int b = bit;
            // Copies a T/F change into its bit and leaves the others alone: with flags 1, setting
            // a_vista to T gives 5, then cartao to T gives 21; a_vista back to F gives 17.
            f->OnChange = [b](db::TField& campo) {
                db::TField& flags = campo.DataSet().FieldByName("flags");
                flags.SetAsInteger(SetBit(flags.AsInteger(), b, rtl::Trim(campo.AsString()) == "T"));
            };
        }
    }

    if (auto* f = ds.FindField("bandeira_id")) {
        // Brand id and brand code fill each other in, so two flags stop the loop. This handler
        // writes the code and description for an id. When the id was itself set from a typed code,
        // preenchendoBandeira_ is on and only the description is written, leaving the user's text
        // as typed.
        f->OnChange = [this](db::TField& campo) {
            db::TDataSet& d = campo.DataSet();
            db::TField* cod = d.FindField("cod_bandeira");
            db::TField* descr = d.FindField("descr_bandeira");
            const bool soDescricao = preenchendoBandeira_;
            if (campo.IsNull()) {
                preenchendoCodigo_ = true;
                if (cod && !soDescricao) cod->Clear();
                if (descr) descr->Clear();
                preenchendoCodigo_ = false;
                return;
            }
            db::Statement st(*Database(), *Transaction(), "select * from cartoes_bandeiras where id = :id");
            st.SetParam("id", campo.AsInteger());
            st.Open();
            if (!st.Fetch()) return;
            preenchendoCodigo_ = true;
            if (cod && !soDescricao) cod->SetValue(st.Value("codigo"));
            if (descr) descr->SetValue(st.Value("descricao"));
            preenchendoCodigo_ = false;
        };
    }
    if (auto* f = ds.FindField("cod_bandeira")) {
        // The way back: a typed code is looked up and its id stored in bandeira_id, whose own
        // handler then adds the description.
        f->OnChange = [this](db::TField& campo) {
            if (preenchendoCodigo_) return;
            db::TField& bandeira = campo.DataSet().FieldByName("bandeira_id");
            preenchendoBandeira_ = true;
            // Resets the flag on every way out, including the early returns and an exception from
            // the query.
            struct Fim {
                bool& b;
                ~Fim() { b = false; }
            } fim{preenchendoBandeira_};
            if (campo.IsNull() || rtl::Trim(campo.AsString()).empty()) {
                bandeira.Clear();
                return;
            }
            db::Statement st(*Database(), *Transaction(), "select id from cartoes_bandeiras where codigo = :codigo");
            st.SetParam("codigo", rtl::Trim(campo.AsString()));
            st.Open();
            if (!st.Fetch()) return;
            bandeira.SetValue(st.Value(0));
        };
    }
}

void TFormasPgto::NovoRegistro() {
    db::TDataSet& ds = qryDados;
    // A new method starts with just bit 0. The F values written next may run the change handlers,
    // which clear bits that are already clear, so flags stays 1.
    ds.FieldByName("flags").SetAsInteger(1);
    for (const char* c :
         {"sistema", "a_vista", "pgt_fut", "cartao", "debito", "pix", "pode_emitir_romaneio", "linativo", "is_cash",
          "permite_troco", "permite_tef", "e_deposito_em_conta", "e_ressarcivel"})
        ds.FieldByName(c).SetAsString("F");
    ds.FieldByName("ndesconto_max").SetAsFloat(0);
    ds.FieldByName("nprzmedmin").SetAsInteger(0);
    ds.FieldByName("niof").SetAsFloat(0);
    ds.FieldByName("nprzmedmax").SetAsInteger(30);
    ds.FieldByName("tipo_doc").SetAsString("O");
}

void TFormasPgto::AntesDeGravar() {
    db::TDataSet& ds = qryDados;
    const std::string codigo = rtl::Trim(ds.FieldByName("codigo").AsString());
    const std::string tipoDoc = rtl::Trim(ds.FieldByName("tipo_doc").AsString());
    const std::int32_t flags = ds.FieldByName("flags").AsInteger();
    const bool temAdm = !ds.FieldByName("adm_cartao_id").IsNull();
    if (Marcado(ds, "sistema"))
        throw core::EValidationError("Forma de pagamento do Sistema! Não é possível alterar esse forma de pagamento");
    // Counts characters, not bytes: "Pã" takes three bytes in UTF-8 but has two characters, so it
    // is refused.
    if (rtl::Utf8Length(ds.FieldByName("descricao").AsString()) < 3)
        throw core::EValidationError("Informe uma descrição válida e tente novamente");
    if (codigo == "00" && !Marcado(ds, "e_ressarcivel"))
        throw core::EValidationError("A forma de pagamento DINHEIRO exige que a opção (É ressarcível) seja marcada");
    if (ds.FieldByName("nprzmedmax").AsInteger() < ds.FieldByName("nprzmedmin").AsInteger())
        throw core::EValidationError("O prazo médio minimo não pode ser maior que o prazo médio máximo.");
    // The empty test is needed because searching for an empty string succeeds at position 0 and
    // would let it through.
    if (tipoDoc.empty() || std::string_view(TiposDocumento).find(tipoDoc) == std::string_view::npos)
        throw core::EValidationError(rtl::Format("O tipo de documento (%s) informado é inválido.", tipoDoc));
    // 21 is 1 + 4 + 16: bit 0, a_vista and cartao, with nothing else set. As this is an equality,
    // a debit card at 53 (21 + 32) does not enter here.
    if (flags == 21) {
        if (tipoDoc != "T")
            throw core::EValidationError(
                "O tipo de documento não corresponde ao tipo de forma de pgto. Para tipo: à prazo (cartão) o tipo de "
                "documento deve ser cartão.");
        if (personalizacao::ExigeAdministradoraDoCartao(ambiente::CodCliente()) && !temAdm)
            throw core::EValidationError("A administradora do cartão não foi informada corretamente.");
    }
    if (tipoDoc != "T" && temAdm)
        throw core::EValidationError(
            "Não é possível configurar uma administradora de cartão para este tipo de documento.");
    if (!Marcado(ds, "a_vista")) {
        if (codigo == "00")
            throw core::EValidationError(
                "A forma de pagamento dinheiro não pode ser configurada como pagamento à prazo.");
        // Bit 7 (128) is the exception: flags 9 (1 + 8) with is_cash is refused, 137 (9 + 128)
        // passes.
        if (Marcado(ds, "is_cash") && !(flags & 128))
            throw core::EValidationError("Não é possível configurar uma forma de pagamento à prazo como dinheiro.");
        if (tipoDoc == "F")
            throw core::EValidationError(
                "O tipo de documento À FATURAR não pode ser configurado como uma forma de pagamento à prazo.");
    }
    if (flags == 5 && (tipoDoc == "B" || tipoDoc == "D"))
        throw core::EValidationError(
            "O tipo de documento informado não corresponde a uma forma de pagamento à vista, portanto não pode ser "
            "equivalente a dinheiro.");
    // Any method with the cartao bit needs a brand here, debit included, unlike the exact test for
    // 21 above.
    if (personalizacao::ExigeAdministradoraDoCartao(ambiente::CodCliente()) && (flags & 16) &&
        ds.FieldByName("bandeira_id").IsNull())
        throw core::EValidationError("Informe a bandeira do cartão corretamente e tente novamente.");
    if (Marcado(ds, "e_deposito_em_conta")) {
        auto consulta = std::make_shared<TConsulta>(Database(), Transaction());
        consulta->SQL().SetText(
            "select codigo, count(*) as cont from formas_pgto where e_deposito_em_conta = 'T' group by codigo ");
        consulta->Open();
        // The stored row's code is compared with this one, so saving the deposit method itself
        // again is not refused.
        if (!consulta->IsEmpty() && rtl::Trim(consulta->FieldByName("codigo").AsString()) != codigo &&
            consulta->FieldByName("cont").AsInteger() == 1)
            throw core::EValidationError("Já existe uma forma de pagamento para depósito em conta.");
    }
}

bool TFormasPgto::Localizar(const rtl::Variant& chave) {
    qryDados.Close();
    qryDados.WhereList.Clear();
    // With this option a method that exists but has bit 1 set is reported as not found.
    // SomenteAtivas has no effect here, so an inactive method can still be located.
    if (ExcluirFlag2) qryDados.WhereList.Add("bin_and(f.flags, 2) = 0");
    qryDados.WhereList.Add("f.codigo = " + core::QuotedSqlStr(rtl::VarToStr(chave)));
    qryDados.RebuildSQL();
    qryDados.Open();
    return !qryDados.IsEmpty();
}

bool TFormasPgto::AbrirLista(const std::string& ordem, std::int32_t opcoes) {
    // Checked before the query is closed, so a refused order leaves the open rows as they were.
    ChecarOrdemFormasPgto(ordem);
    qryDados.Close();
    qryDados.WhereList.Clear();
    // Any shared bit is enough: 20 (4 + 16) lists methods that have a_vista or cartao or both. 0
    // shares no bit with anything and lists nothing.
    if (opcoes != -1) qryDados.WhereList.Add("bin_and(f.flags, :flags) <> 0");
    if (SomenteAtivas) qryDados.WhereList.Add("f.linativo = 'F'");
    if (ExcluirFlag2) qryDados.WhereList.Add("bin_and(f.flags, 2) = 0");
    qryDados.OrderByClause = ordem;
    qryDados.RebuildSQL();
    // The parameter exists only once the SQL has been rebuilt with its restriction, so this must
    // follow RebuildSQL.
    if (opcoes != -1) qryDados.ParamByName("flags").SetAsInteger(opcoes);
    qryDados.Open();
    return !qryDados.IsEmpty();
}

bool TFormasPgto::Existe(const rtl::Variant& chave) {
    auto consulta = std::make_shared<TConsulta>(Database(), Transaction());
    consulta->SQL().SetText("select count(*) from formas_pgto where codigo = :codigo");
    consulta->ParamByName("codigo").SetAsString(rtl::VarToStr(chave));
    consulta->Open();
    // count(*) without grouping returns one row even when nothing matches, so the field can be
    // read without a test.
    return consulta->Fields()[0].AsInteger() > 0;
}

std::string TFormasPgto::GetCodigo() { return rtl::Trim(DataSet().FieldByName("codigo").AsString()); }
std::string TFormasPgto::GetDescricao() { return DataSet().FieldByName("descricao").AsString(); }
bool TFormasPgto::GetLInativo() { return rtl::Trim(DataSet().FieldByName("linativo").AsString()) == "T"; }
std::int32_t TFormasPgto::GetNPrzMedMax() { return DataSet().FieldByName("nprzmedmax").AsInteger(); }
std::int32_t TFormasPgto::GetNPrzMedMin() { return DataSet().FieldByName("nprzmedmin").AsInteger(); }
double TFormasPgto::GetNIOF() { return DataSet().FieldByName("niof").AsFloat(); }
double TFormasPgto::GetNdesconto_Max() { return DataSet().FieldByName("ndesconto_max").AsFloat(); }
// Reads the bit, not the a_vista column; the two agree as long as changes go through the handlers
// set in AposAbrir.
bool TFormasPgto::GetA_Vista() { return (DataSet().FieldByName("flags").AsInteger() & 4) != 0; }
bool TFormasPgto::GetCartao() { return (DataSet().FieldByName("flags").AsInteger() & 16) != 0; }

std::string TFormasPgto::GetTipo_Doc() {
    const std::string t = rtl::Trim(DataSet().FieldByName("tipo_doc").AsString());
    return t.empty() ? "O" : t;
}

std::int32_t TFormasPgto::SetBit(std::int32_t flags, int bit, bool valor) {
    const std::int32_t mascara = 1 << bit;
    return valor ? (flags | mascara) : (flags & ~mascara);
}

std::string TFormasPgto::TipoDocDaForma(const std::string& codigo, db::Database& banco, db::Transaction& transacao) {
    // A fresh object has ExcluirFlag2 off, so methods with bit 1 are found too.
    TFormasPgto formas(&banco, &transacao);
    return formas.Localizar(codigo) ? formas.GetTipo_Doc() : "O";
}

bool TFormasPgto::DescricaoDaForma(const std::string& codigo, db::Database& banco, db::Transaction& transacao,
                                   std::string& descricao) {
    auto consulta = std::make_shared<TConsulta>(&banco, &transacao);
    consulta->SQL().SetText("select descricao from formas_pgto f where codigo = :codigo");
    consulta->ParamByName("codigo").SetAsString(codigo);
    consulta->Open();
    if (consulta->IsEmpty()) return false;
    descricao = consulta->FieldByName("descricao").AsString();
    return true;
}

bool TFormasPgto::IsAVista(const std::string& codigo, db::Database& banco, db::Transaction& transacao) {
    auto consulta = std::make_shared<TConsulta>(&banco, &transacao);
    consulta->SQL().SetText("select flags from formas_pgto where codigo = :codigo");
    consulta->ParamByName("codigo").SetAsString(codigo);
    consulta->Open();
    if (consulta->IsEmpty()) throw core::ERecNotFoundError("Forma de Pagamento", codigo);
    return (consulta->FieldByName("flags").AsInteger() & 4) != 0;
}

void TFormasPgto::ValidarTipoDoc(db::TField& campo) {
    const std::string valor = campo.AsString();
    // The list is plain text, so an empty value would be found at position 0; it is refused first.
    if (valor.empty() || std::string_view(kCodigosFiscais).find(valor) == std::string_view::npos)
        throw core::EValidationError("O código informado é inválido, verifique e tente novamente");
}

}  // namespace brevanto
