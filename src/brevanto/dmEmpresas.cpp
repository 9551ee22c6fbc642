/*
 * Loads companies with their activities nested inside each row and writes both back through one
 * provider. qryDados reads the companies, qryCnae follows it as the detail query, and dspDados
 * passes both to cdsDados, where the activities arrive as a field that cdsCnae is attached to
 * after each open. On saving, the provider events choose the table, the key columns and the
 * company code for each changed row. The shared Empresas object also answers which company is
 * current, from the row it stands on.
 */
#include "dmEmpresas.h"

#include "db/Field.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uSqlLiteral.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uObjetosGlobais.h"
#include "uPessoasAmbiente.h"
#include "uValidadorCampos.h"

namespace brevanto {

std::unique_ptr<TEmpresas> Empresas;

// Raises when there is no current row, so a caller never gets a blank code to store; the provider
// installed below answers an empty string in the same case.
std::string EmpresaAtual() {
    if (!Empresas || !Empresas->DataSet().Active() || Empresas->DataSet().IsEmpty())
        throw core::EOperacaoInvalida("Empresa atual não definida");
    return rtl::VarToStr(Empresas->GetCodigo());
}

namespace {

bool TemEmpresaAtual() { return Empresas && Empresas->DataSet().Active() && !Empresas->DataSet().IsEmpty(); }

// Runs during static initialisation, before Empresas holds an object. That works because the
// installed functions look at Empresas only when they are called.
const bool provedorInstalado = [] {
    InstalarProvedorEmpresaAtual();
    return true;
}();

}  // namespace

void InstalarProvedorEmpresaAtual() {
    SetProvedorEmpresaAtual({[] { return TemEmpresaAtual() ? rtl::VarToStr(Empresas->GetCodigo()) : std::string(); },
                             [] { return TemEmpresaAtual() ? Empresas->GetUF() : std::string(); }});
}

TEmpresas::TEmpresas(db::Database* database, db::Transaction* transaction)
    : TPessoas(database, transaction), qryCnae("qryCnae"), cdsDados("cdsDados"), cdsCnae("cdsCnae") {
    Montar();
}

// The nested set is closed before the set that holds its rows. Exceptions stop here because one
// leaving a destructor would end the program.
TEmpresas::~TEmpresas() {
    try {
        cdsCnae.Close();
        cdsDados.Close();
    } catch (...) {
    }
}

void TEmpresas::Montar() {
    qryDados.SelectList = "*";
    qryDados.FromClause = "CADEMP";

    RegistrarQuery(qryCnae);
    // The inner join leaves out an activity whose cnae_id has no row in cnae.
    qryCnae.SQL().SetText(
        "select ec.acodemp, ec.cnae_id, ec.principal, c.codigo, c.descricao from empresas_cnae ec inner join "
        "cnae c on(ec.cnae_id = c.id) where ec.acodemp = :acodemp\r\n"
        "order by principal desc");
    // :acodemp takes its value from the current qryDados row, so the activities follow the company
    // being read.
    qryCnae.SetDataSource(&qryDados);
    qryCnae.AfterOpen = [this](db::TDataSet& ds) {
        for (db::TField* f : ds.Fields()) f->SetRequired(false);
        if (db::TField* codigo = ds.FindField("codigo")) {
            // Blank text passes. Anything else must match a cnae code exactly as typed, since only
            // the emptiness test trims.
            codigo->OnValidate = [this](db::TField& campo) {
                const std::string texto = campo.AsString();
                if (rtl::Trim(texto).empty()) return;
                if (pessoas::Contar(*Database(), *Transaction(), "select count(*) from cnae where codigo = :codigo",
                                    {{"codigo", rtl::Variant(texto)}}) == 0)
                    throw core::EValidationError("O CNAE informado não foi localizado, verifique e tente novamente");
            };
        }
    };

    // poPropogateChanges sends values set in the update events, such as the ACODEMP filled in
    // below, back to the client rows. upWhereChanged finds a row by its key and the old values of
    // the changed columns.
    dspDados.Options = db::poIncFieldProps | db::poPropogateChanges;
    dspDados.UpdateMode = db::upWhereChanged;
    cdsDados.SetProvider(&dspDados);
    cdsDados.AfterOpen = [this](db::TDataSet&) { cdsDadosAfterOpen(); };
    pessoas::InstalarErroAplicacao(cdsDados);

    // Puts a browsed company into edit, so removing an activity counts as a change to its company;
    // one already in edit or insert is left alone.
    cdsCnae.BeforeDelete = [this](db::TDataSet&) {
        if (cdsDados.State() == db::dsBrowse) cdsDados.Edit();
    };

    dspDados.OnGetTableName = [this](db::TDataSetProvider&, db::TDataSet& ds, std::string& tabela) {
        tabela = &ds == &qryCnae ? "EMPRESAS_CNAE" : "CADEMP";
    };
    // An activity is identified by company and cnae_id together. CODIGO and DESCRICAO come from
    // the joined table, so they must stay out of the generated SQL.
    dspDados.OnUpdateData = [](db::TDataSetProvider&, db::TDataSet& delta) {
        for (const char* chave : {"ACODEMP", "CNAE_ID"})
            if (db::TField* f = delta.FindField(chave))
                f->SetProviderFlags(db::pfInUpdate | db::pfInWhere | db::pfInKey);
        for (const char* lido : {"CODIGO", "DESCRICAO"})
            if (db::TField* f = delta.FindField(lido)) f->SetProviderFlags(0);
    };
    dspDados.BeforeUpdateRecord = [this](db::TDataSetProvider& p, db::TDataSet& src, db::TDataSet& delta,
                                         db::TUpdateKind kind, bool& applied) {
        dspDadosBeforeUpdateRecord(p, src, delta, kind, applied);
        if (&src == &qryDados) {
            db::TField& cod = delta.FieldByName("ACODEMP");
            // NewValue is empty when the code was not changed, so the old one serves. An existing
            // company "02" gives its new activities "02"; one inserted as "05" gives them "05".
            // This needs the company row to come before its new activities.
            rtl::Variant v = cod.NewValue();
            if (v.IsEmpty()) v = cod.OldValue();
            codEmpAplicando_ = rtl::VarToStr(v);
        } else if (&src == &qryCnae && kind == db::ukInsert) {
            delta.FieldByName("ACODEMP").SetNewValue(rtl::Variant(codEmpAplicando_));
        }
    };
    dspDados.AfterUpdateRecord = [this](db::TDataSetProvider&, db::TDataSet& src, db::TDataSet& delta,
                                        db::TUpdateKind kind) {
        if (&src != &qryDados || kind != db::ukDelete) return;
        const std::string codigo = rtl::VarToStr(delta.FieldByName("ACODEMP").OldValue());
        // A deleted row has only old values, hence OldValue. Code "7" is logged as "07", and one
        // that is not a number as "00".
        pessoas::LogEvento(*Database(), *Transaction(), 3,
                           rtl::Format("EMPRESA EXCLUÍDA. CÓDIGO = %.2d", rtl::StrToIntDef(rtl::Trim(codigo), 0)),
                           CodigoUsuarioLogado());
    };
}

void TEmpresas::cdsDadosAfterOpen() {
    if (db::TField* f = cdsDados.FindField("qryCnae")) {
        // The nested set must be closed before it moves to another field. The handlers below are
        // set again on each open because they belong to the field objects.
        cdsCnae.Close();
        cdsCnae.SetDataSetField(f);
        if (!cdsCnae.Active()) cdsCnae.Open();
        if (db::TField* codigo = cdsCnae.FindField("codigo"))
            codigo->OnChange = [this](db::TField& campo) { cdsCnaeCodigoChange(campo); };
    }
    if (db::TField* f = cdsDados.FindField("aemail")) f->OnValidate = TValidadorCampos::ValidarEmail;
    if (db::TField* f = cdsDados.FindField("aenderecoweb")) f->OnValidate = TValidadorCampos::ValidarURL;
    if (db::TField* f = cdsDados.FindField("cod_municipio")) {
        f->OnValidate = [](db::TField& campo) {
            const std::string texto = campo.AsString();
            // Empty is accepted; otherwise only the length counts: "3550308" passes, "355030"
            // raises.
            if (!texto.empty() && texto.size() != 7)
                throw core::EValidationError(
                    "O código do município de ser com 7(sete) digitos, verifique e tente novamente.");
        };
    }
}

void TEmpresas::cdsCnaeCodigoChange(db::TField& campo) {
    if (campo.IsNull()) return;
    db::Statement st(*Database(), *Transaction(), "select id, descricao from cnae where codigo = :codigo");
    st.SetParam("codigo", rtl::Variant(campo.AsString()));
    st.Open();
    if (st.Fetch()) {
        // Both values are copied before the statement closes, as its row is gone afterwards.
        const rtl::Variant id = st.Value(0), descricao = st.Value(1);
        st.Close();
        cdsCnae.FieldByName("cnae_id").SetValue(id);
        cdsCnae.FieldByName("descricao").SetValue(descricao);
    } else {
        st.Close();
        cdsCnae.FieldByName("cnae_id").Clear();
        db::TField& codigo = cdsCnae.FieldByName("codigo");
        // The handler is taken off while the code is cleared, so clearing does not call this
        // method again, then put back for the next entry.
        auto handler = std::move(codigo.OnChange);
        codigo.Clear();
        codigo.OnChange = std::move(handler);
        cdsCnae.FieldByName("descricao").Clear();
        pessoas::MostrarMensagem("CNAE não cadastrado", "Aviso", pessoas::TIconeMensagem::Aviso);
    }
}

// Reopens the set with a condition instead of searching the loaded rows, so on the shared Empresas
// it also changes the current company.
bool TEmpresas::Localizar(const rtl::Variant& chave) {
    return ReabrirClientePorConsulta(qryDados, cdsDados, {"ACODEMP = " + core::QuotedSqlStr(rtl::VarToStr(chave))}, "");
}

bool TEmpresas::AbrirLista(const std::string&, std::int32_t) {
    return ReabrirClientePorConsulta(qryDados, cdsDados, {}, "");
}

// Counts in the database, so the open set and its current row stay as they are.
bool TEmpresas::Existe(const rtl::Variant& chave) {
    return pessoas::Contar(*Database(), *Transaction(),
                           "select count(*) from cademp where acodemp = " + core::QuotedSqlStr(rtl::VarToStr(chave))) >
           0;
}

rtl::Variant TEmpresas::GetCodigo() { return cdsDados.FieldByName("ACodEmp").Value(); }
std::string TEmpresas::GetNome() { return cdsDados.FieldByName("arazaosocial").AsString(); }
void TEmpresas::SetCodigo(const rtl::Variant& valor) { cdsDados.FieldByName("ACodEmp").SetValue(valor); }
void TEmpresas::SetNome(const std::string& valor) { cdsDados.FieldByName("arazaosocial").SetAsString(valor); }
void TEmpresas::SetFantasia(const std::string& valor) { SetTexto("ANomeFantasia", valor); }
std::string TEmpresas::GetFantasia() { return Texto("ANomeFantasia"); }
void TEmpresas::SetSite(const std::string& valor) { SetTexto("AEnderecoWeb", valor); }
std::string TEmpresas::GetSite() { return Texto("AEnderecoWeb"); }

void TEmpresas::CarregarFoto(IBitmap& bitmap) {
    db::TField& logo = cdsDados.FieldByName("GLogoTipo");
    // A null logo is passed on as zero bytes, so the picture is still told to load.
    bitmap.LoadFromBytes(logo.IsNull() ? std::string() : logo.AsString());
}

std::string TEmpresas::GetIM() { return Texto("IM"); }
void TEmpresas::SetIM(const std::string& valor) { SetTexto("IM", valor); }
std::string TEmpresas::GetCRT() { return Texto("CRT"); }
bool TEmpresas::GetEquiparada_Industria() { return pessoas::Flag(cdsDados.FieldByName("equiparada_industria")); }
std::string TEmpresas::GetSigla() { return Texto("sigla"); }

}  // namespace brevanto
