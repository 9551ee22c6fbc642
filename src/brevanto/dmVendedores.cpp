/*
 * Opens, edits and saves rows of VENDEDORES through the inherited query qryDados. Montar, run by
 * the constructor, installs the table commands and the event handlers: AfterOpen prepares the
 * fields, OnNewRecord fills in defaults, and BeforePost draws a code and has CriarConta make the
 * money account. Localizar and AbrirLista each replace the whole WHERE list and reopen that same
 * query, so the accessors and the password methods work on whichever row is current there. Existe
 * and LocalizarNomeVendedor run statements of their own and leave the current row alone.
 */
#include "dmVendedores.h"

#include "db/Field.h"
#include "db/Firebird.h"
#include "dmConnection.h"
#include "dmContas.h"
#include "dmEmpresas.h"
#include "ov_api/uCriteria.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uSqlLiteral.h"
#include "rtl/DateTime.h"
#include "rtl/StrUtils.h"
#include "uPessoasAmbiente.h"
#include "uSenhas.h"
#include "uValidadorCampos.h"

namespace brevanto {

namespace {
// MontarComandosTabela takes these names for the commands it builds in IBUpdateSQL1. The query
// itself selects *, so a table column absent from this list still arrives in the dataset; a new
// column that must be saved has to be added here.
const char* const kColunasVendedores[] = {"ACODVENDEDOR",
                                          "ATIPO_VENDEDOR",
                                          "ANOME",
                                          "AAPELIDO",
                                          "ACONTATO",
                                          "SEXO",
                                          "DATA_NASC",
                                          "CARGO_ID",
                                          "ATIPO",
                                          "ACPF",
                                          "ACGC",
                                          "ACGF",
                                          "ARG",
                                          "AENDERECO",
                                          "NNUMERO",
                                          "ABAIRRO",
                                          "ACIDADE",
                                          "AUF",
                                          "ACEP",
                                          "COD_MUNICIPIO",
                                          "APONTO_REFERENCIA",
                                          "AFONE",
                                          "AEMAIL",
                                          "ASITE",
                                          "WHATSAPP",
                                          "INSTAGRAM",
                                          "FACEBOOK",
                                          "TWITTER",
                                          "NCOMISSAO",
                                          "NCOMISSAO_PRAZO",
                                          "FREQ_PGTO_FATURA",
                                          "ACODCORRETOR",
                                          "ACODFORNECEDOR",
                                          "CONTA_ID",
                                          "ASENHA",
                                          "INATIVO",
                                          "ACODEMPRESA",
                                          "DCADASTRO",
                                          "OBSERVACOES",
                                          "GFOTO"};

// Runs at each opening, from AfterOpen. FindField gives null for a column the dataset lacks, and
// hook then skips that column instead of failing.
void Validadores(db::TDataSet& ds) {
    auto hook = [&](const char* nome, void (*f)(db::TField&)) {
        if (db::TField* campo = ds.FindField(nome)) campo->OnValidate = f;
    };
    hook("aemail", TValidadorCampos::ValidarEmail);
    hook("asite", TValidadorCampos::ValidarURL);
    hook("data_nasc", TValidadorCampos::ValidarData);
    hook("acgf", TValidadorCampos::ValidarSoNumeros);
    hook("acep", TValidadorCampos::ValidarCEP);
    hook("whatsapp", TValidadorCampos::ValidarTelefone);
}
}  // namespace

TVendedores::TVendedores(db::Database* database, db::Transaction* transaction) : TPessoas(database, transaction) {
    Montar();
}

void TVendedores::Montar() {
    qryDados.SelectList = "*";
    qryDados.FromClause = "VENDEDORES";
    MontarComandosTabela(IBUpdateSQL1, "VENDEDORES", "ACODVENDEDOR", kColunasVendedores, false, ", ");
    // Rereads a single row by its key alone, without the company condition that Localizar and
    // AbrirLista add.
    IBUpdateSQL1.RefreshSQL().SetText("select * from VENDEDORES where ACODVENDEDOR = :ACODVENDEDOR");

    // Keeps the handler already installed so that the new one can run it first; assigning
    // AfterOpen without this copy would drop it. The copy may be empty, hence the test before the
    // call: calling an empty std::function throws.
    auto mascaras = qryDados.AfterOpen;
    qryDados.AfterOpen = [mascaras](db::TDataSet& ds) {
        if (mascaras) mascaras(ds);
        // Display only: code 7 is shown as 007 and stored as 7.
        if (db::TField* f = ds.FindField("ACODVENDEDOR")) f->SetDisplayFormat("000");
        Validadores(ds);
        if (db::TField* f = ds.FindField("dcadastro")) {
            f->SetDisplayFormat("dd/mm/yyyy");
            f->SetDisplayLabel("Data Cadastro");
        }
        const char* rotulos[][2] = {{"whatsapp", "Whatsapp"},
                                    {"instagram", "Instagram"},
                                    {"facebook", "Facebook"},
                                    {"twitter", "Twitter"},
                                    {"sexo", "Sexo"}};
        for (auto& r : rotulos)
            if (db::TField* f = ds.FindField(r[0])) f->SetDisplayLabel(r[1]);
    };
    // The defaults of a new row. ACODVENDEDOR and Conta_ID are left out because BeforePost fills
    // them, so an insert abandoned before posting uses up no code and makes no account.
    qryDados.OnNewRecord = [](db::TDataSet& ds) {
        ds.FieldByName("dcadastro").SetValue(rtl::Variant::FromDate(rtl::Date()));
        if (db::TField* f = ds.FindField("whatsapp")) f->OnValidate = TValidadorCampos::ValidarTelefone;
        ds.FieldByName("ACodEmpresa").SetAsString(EmpresaAtual());
        pessoas::SetFlag(ds.FieldByName("Inativo"), false);
        ds.FieldByName("ATipo").SetAsString("F");
        ds.FieldByName("NComissao").SetValue(rtl::Variant(0.0));
        ds.FieldByName("NComissao_Prazo").SetValue(rtl::Variant(0.0));
        ds.FieldByName("ATipo_Vendedor").SetAsString("V");
        ds.FieldByName("freq_pgto_fatura").SetAsString("I");
    };
    qryDados.BeforePost = [this](db::TDataSet& ds) {
        // Editing an existing row must neither draw a code nor make a second account. Firebird
        // generators work outside transaction control, so a post that fails after GenId leaves a
        // gap in the codes.
        if (ds.State() != db::dsInsert) return;
        // The code is taken now, so the account carries the code the row is written with.
        if (ds.FieldByName("ACODVENDEDOR").IsNull())
            ds.FieldByName("ACODVENDEDOR")
                .SetValue(rtl::Variant(db::GenId(*Database(), *Transaction(), "VENDEDORES_IDGEN", 1)));
        CriarConta(ds);
    };
}

// Makes the account and writes its ID into the row still being inserted, so that the link is saved
// by the same post. TContas is given this object's own database and transaction, which lets the
// account and the row belong to one unit of work.
void TVendedores::CriarConta(db::TDataSet& ds) {
    TContas contas(Database(), Transaction());
    contas.Criteria()->Clear();
    contas.Criteria()->Add(core::Restricoes().Eq("tipo", rtl::Variant("G")));
    contas.Criteria()->Add(core::Restricoes().Eq("nome", rtl::Variant("VENDEDORES")));
    rtl::Variant grupo = rtl::Variant::Null();
    // The group's ID is copied out before CriarConta because GetID is read again below for the new
    // account. If no account of tipo G named VENDEDORES is found, grupo stays null and the account
    // is requested with a null group.
    if (contas.AbrirComCriteria()) grupo = contas.GetID();
    contas.CriarConta(ds.FieldByName("ANOME").AsString(), ds.FieldByName("ACODVENDEDOR").AsString(), rtl::Date(),
                      rtl::Currency{}, false, false, rtl::Currency{}, false, grupo);
    ds.FieldByName("Conta_ID").SetValue(contas.GetID());
}

bool TVendedores::Localizar(const rtl::Variant& chave) {
    qryDados.Close();
    qryDados.WhereList.Clear();
    qryDados.WhereList.Add("ACODEMPRESA = " + core::QuotedSqlStr(EmpresaAtual()));
    // A null or empty key has no number to write after the equals sign, so the condition takes the
    // IS NULL form and the query is opened all the same.
    if (chave.IsNull() || chave.IsEmpty())
        qryDados.WhereList.Add("ACODVENDEDOR is null");
    else
        qryDados.WhereList.Add("ACODVENDEDOR = " + core::SqlNumber(rtl::VarToStr(chave)));
    // qryDados keeps its clauses between openings; this drops the order left by an earlier
    // AbrirLista.
    qryDados.OrderByClause.clear();
    qryDados.RebuildSQL();
    qryDados.Open();
    return !qryDados.IsEmpty();
}

bool TVendedores::AbrirLista(const std::string& ordem, std::int32_t opcoes) {
    qryDados.Close();
    qryDados.WhereList.Clear();
    qryDados.WhereList.Add("ACODEMPRESA= " + core::QuotedSqlStr(EmpresaAtual()));
    // -1 has all its bits set, so without this test it would filter by both types and by INATIVO
    // instead of listing everyone. For example, 5 (1 + 4) gives ATIPO_VENDEDOR IN ('V') together
    // with INATIVO = 'F', 3 gives IN ('V', 'C') alone, 4 gives only the INATIVO condition, and 0
    // adds nothing to the company condition.
    if (opcoes != -1) {
        std::string tipos;
        if (opcoes & 1) tipos = "'V'";
        if (opcoes & 2) tipos += std::string(tipos.empty() ? "" : ", ") + "'C'";
        const std::string ativos = (opcoes & 4) ? "AND INATIVO = 'F'" : "";
        if (!tipos.empty())
            qryDados.WhereList.Add("ATIPO_VENDEDOR IN (" + tipos + ")" + ativos);
        else if (!ativos.empty())
            qryDados.WhereList.Add("INATIVO = 'F'");
    }
    qryDados.OrderByClause = ordem;
    qryDados.RebuildSQL();
    qryDados.Open();
    return !qryDados.IsEmpty();
}

bool TVendedores::Existe(const rtl::Variant& chave) {
    // Answered without a query, since a null or empty key has no integer to bind.
    if (chave.IsNull() || chave.IsEmpty()) return false;
    return pessoas::Contar(*Database(), *Transaction(),
                           "select count(*) from vendedores where acodvendedor = :acodvendedor",
                           {{"acodvendedor", rtl::Variant(chave.AsInteger())}}) > 0;
}

rtl::Variant TVendedores::GetCodigo() { return qryDados.FieldByName("ACodVendedor").Value(); }
std::string TVendedores::GetNome() { return qryDados.FieldByName("ANome").AsString(); }
void TVendedores::SetCodigo(const rtl::Variant& valor) { qryDados.FieldByName("ACodVendedor").SetValue(valor); }
void TVendedores::SetNome(const std::string& valor) { qryDados.FieldByName("ANome").SetAsString(valor); }

bool TVendedores::LocalizarNomeVendedor(db::Database& banco, db::Transaction& transacao, const std::string& codigo,
                                        std::string& nome) {
    // Cleared first so that a failed lookup cannot leave the caller with the name of a previous
    // one.
    nome.clear();
    const rtl::Variant v = pessoas::Valor(banco, transacao, "select anome from vendedores where acodvendedor = :codigo",
                                          {{"codigo", rtl::Variant(codigo)}});
    if (v.IsNull()) return false;
    nome = rtl::VarToStr(v);
    return true;
}

bool TVendedores::GetInativo() { return pessoas::Flag(qryDados.FieldByName("Inativo")); }
std::string TVendedores::GetAtipo_Vendedor() { return qryDados.FieldByName("atipo_vendedor").AsString(); }
// Changes only the field of the current row: the dataset must be in insert or edit state, and the
// hash reaches the table when the row is posted.
void TVendedores::SetASenha(const std::string& senha) {
    qryDados.FieldByName("ASenha").SetAsString(TSenhas::Gerar(senha));
}
bool TVendedores::ConferirSenha(const std::string& senha) {
    const std::string armazenada = qryDados.FieldByName("ASenha").AsString();
    // Hashes and blank values are settled by Conferir. Keeping blanks here matters, because
    // whatever passes this line is treated as an old digest and goes to the migration.
    if (TSenhas::EhHash(armazenada) || rtl::Trim(armazenada).empty()) return TSenhas::Conferir(senha, armazenada);
    // The migration needs a live connection for its own transaction; without one the answer is a
    // refusal. It finds the row by table and key, so GetCodigo must be that of the row whose
    // password was just read.
    if (!Database()) return false;
    // A password the previous program stored as its MD5 digest: checked and migrated.
    return TSenhas::ConferirEMigrar(*Database(), "VENDEDORES", "ACODVENDEDOR", GetCodigo(), senha,
                                    TFormaAntigaSenha::MD5);
}
void TVendedores::SetConta_ID(const rtl::Variant& valor) { qryDados.FieldByName("Conta_ID").SetValue(valor); }

}  // namespace brevanto
