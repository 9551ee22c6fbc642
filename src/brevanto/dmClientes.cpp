/*
 * Reads, checks and writes rows of the CLIENTE table through a chain of query (qryDados), provider
 * (dspDados) and client dataset (cdsDados). The constructor hangs handlers on that chain. The
 * opening methods refill cdsDados through Abrir, and edits are checked when a record is posted to
 * it. Duplicate checks, key generation and the row digest come later, when the provider applies
 * the pending changes to the database. The accessors work on the current record of cdsDados, so a
 * row must have been opened or inserted first. The static lookups run on the database and
 * transaction handed to them.
 */
#include "dmClientes.h"

#include "db/Field.h"
#include "db/Firebird.h"
#include "dmConnection.h"
#include "dmContas.h"
#include "dmContasContabeis.h"
#include "dmEmpresas.h"
#include "dmFornecedores.h"
#include "ov_api/uCriteria.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uLogger.h"
#include "ov_api/uNumDoc.h"
#include "ov_api/uSqlLiteral.h"
#include "ov_api/uString.h"
#include "ov_api/uValidador.h"
#include "rtl/CodePage.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uEspelhoPessoas.h"
#include "uMD5Registro.h"
#include "uObjetosGlobais.h"
#include "uPessoasAmbiente.h"
#include "uValidadorCampos.h"

#include <string_view>
#include <unordered_map>

namespace brevanto {

// Null until something assigns it. An instance still held at exit is destroyed with the static
// objects, after main has returned.
std::unique_ptr<TClientes> Clientes;

namespace {

// Pairs of field name and label. MontarAparencias stores views and pointers into these literals
// without copying them, so the texts must stay in static storage.
const char* const kRotulos[][2] = {{"acodcliente", "Código"},
                                   {"anome", "Nome"},
                                   {"aapelido", "Apelido"},
                                   {"aendereco", "Endereço"},
                                   {"acidade", "Cidade"},
                                   {"abairro", "Bairro"},
                                   {"auf", "UF"},
                                   {"acep", "CEP"},
                                   {"afone", "Fone"},
                                   {"aendereco2", "Endereço Cobrança"},
                                   {"abairro2", "Bairro Cobrança"},
                                   {"acidade2", "Cidade Cobrança"},
                                   {"auf2", "UF Cobrança"},
                                   {"acep2", "CEP Cobrança"},
                                   {"aemail", "E-Mail Cobrança"},
                                   {"asite", "Web Site"},
                                   {"acontato", "Contato"},
                                   {"atipo", "Tipo"},
                                   {"acgc", "CNPJ"},
                                   {"acgf", "CGF"},
                                   {"ind_ie", "Indicador IE"},
                                   {"acpf", "CPF"},
                                   {"arg", "RG"},
                                   {"nvalorultcompra", "Vr. Ult. Compra"},
                                   {"ddataultimacompra", "Data Ult. Compra"},
                                   {"acartao", "Cartão Crédito"},
                                   {"ddatavencimento", "Data Vencimento"},
                                   {"acodbanco", "Banco"},
                                   {"aagencia", "Agência"},
                                   {"aconta", "Conta Corrente"},
                                   {"acargo", "Cargo"},
                                   {"dcadastro", "Data Cadastro"},
                                   {"instagram", "Instagram"},
                                   {"facebook", "Facebook"},
                                   {"twitter", "Twitter"},
                                   {"sexo", "Sexo"},
                                   {"forma_tratamento", "Forma Tratamento"},
                                   {"afax", "Fax"},
                                   {"acelular", "Celular"},
                                   {"whatsapp", "Whatsapp"},
                                   {"observacoes", "Observações"},
                                   {"anomemae", "Nome Mãe"},
                                   {"anaturalidade", "Naturalidade"},
                                   {"dnascimento", "Data de Nascimento"},
                                   {"nrendimentos", "Rendimentos"},
                                   {"nlimitecredito", "Vr. Limite"},
                                   {"vendedor_id", "Cód. Vendedor"},
                                   {"corretor_id", "Cód. Corretor"},
                                   {"lorgao_pub", "Orgão Público"},
                                   {"inscr_suframa", "Inscr. SUFRAMA"},
                                   {"dvalid_inscr_suframa", "Data Val. SUFRAMA"},
                                   {"prazo_id", "Cód. Prazo"},
                                   {"tipo_cadastro", "Tipo Cadastro"},
                                   {"nsaldo", "Vr. Saldo"},
                                   {"transportadora_id", "Cód Transp."},
                                   {"classe_abc", "Tabela de Preços"},
                                   {"ndescconv", "% Desc. Convênio"},
                                   {"perc_acrescimo", "% Acréscimo"},
                                   {"linativo", "Inativo"},
                                   {"dia_pgto", "Dia Pgto"},
                                   {"pagamento", "Forma Pgto"},
                                   {"conta_credito_id", "Cód. Conta"},
                                   {"nnumero", "Número"},
                                   {"nnumero2", "Número Cobrança"},
                                   {"email_nfe", "E-Mail NF-e"},
                                   {"sempre_destaca_imposto", "Sempre Destaca Imposto?"},
                                   {"substituido_tributario", "Substituído Tributário"},
                                   {"cod_municipio", "Cód. Município"},
                                   {"cod_municipio2", "Cód. Município Cobrança"},
                                   {"perfil_pgto_id", "Cód. Perfil PGTO"},
                                   {"cod_pais", "Cód. País"},
                                   {"cod_pais2", "Cód. País Cobrança"},
                                   {"aponto_referencia", "Ponto de Ref."},
                                   {"aponto_referencia2", "Ponto de Ref. Cobrança"},
                                   {"bloqueado", "Bloqueado"},
                                   {"crt", "CRT "},
                                   {"contribuinte_ipi", "Contribuinte do IPI"}};

// Pairs of field name and display mask. perc_taxa_deb and perc_taxa_cred have a mask here but no
// entry in kRotulos, so their label pointer stays null and the handler leaves their label alone.
const char* const kFormatos[][2] = {{"acodcliente", "000000"},         {"nvalorultcompra", "#,###,##0.00"},
                                    {"nrendimentos", "#,###,##0.00"},  {"nlimitecredito", "#,###,##0.00"},
                                    {"nsaldo", "#,###,##0.00"},        {"ndescconv", "##0.00"},
                                    {"perc_acrescimo", "##0.00"},      {"perc_taxa_deb", "##0.00"},
                                    {"perc_taxa_cred", "##0.00"},      {"ddataultimacompra", "dd/mm/yyyy"},
                                    {"ddatavencimento", "dd/mm/yyyy"}, {"dcadastro", "dd/mm/yyyy"},
                                    {"dnascimento", "dd/mm/yyyy"},     {"dvalid_inscr_suframa", "dd/mm/yyyy"}};

// A field's display format and label (null when it has none), by the field's
// name without regard to case.
struct TAparencia {
    const char* formato = nullptr;
    const char* rotulo = nullptr;
};
// Serves the map both as hasher and as equality test. Both operators fold letters through
// Maiuscula; if just one did, names that compare equal could land in different buckets and lookups
// would miss.
struct TNomeSemCaixa {
    static unsigned char Maiuscula(char c) {
        // The cast keeps bytes above 127 from turning negative where char is signed. Folding
        // covers a to z, so 'c' (99) becomes 'C' (67), while accented letters pass unchanged; that
        // is enough for ASCII column names.
        const auto u = static_cast<unsigned char>(c);
        return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 32) : u;
    }
    std::size_t operator()(std::string_view s) const noexcept {
        // Mixes byte by byte, XOR first and then multiply, so the order of the letters counts. The
        // arithmetic is unsigned, so overflow wraps around instead of being undefined.
        std::size_t h = 1469598103934665603ull;
        for (char c : s) h = (h ^ Maiuscula(c)) * 1099511628211ull;
        return h;
    }
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        // Comparing lengths first also keeps the loop from indexing past the end of b.
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (Maiuscula(a[i]) != Maiuscula(b[i])) return false;
        return true;
    }
};
using TAparencias = std::unordered_map<std::string_view, TAparencia, TNomeSemCaixa, TNomeSemCaixa>;

// Merges both tables into one entry per field: operator[] creates the entry on first sight and
// finds it again later. "nsaldo" gets "#,###,##0.00" in the first loop and "Vr. Saldo" in the
// second; "anome" appears in the second alone, so its formato stays null.
TAparencias MontarAparencias() {
    TAparencias a;
    for (auto& r : kFormatos) a[r[0]].formato = r[1];
    for (auto& r : kRotulos) a[r[0]].rotulo = r[1];
    return a;
}

using pessoas::Alterado;
using pessoas::NovoOuAntigo;
using pessoas::TextoDe;

// Builds "campo = valor", or "campo is null" for blank text, because in SQL a comparison with null
// is not true and would match no row. Trim serves the blank test alone; a value with content is
// compared with its spaces kept.
core::TCriterionPtr IgualOuNulo(const std::string& campo, const std::string& valor) {
    if (rtl::Trim(valor).empty()) return core::Restricoes().IsNull(campo);
    return core::Restricoes().Eq(campo, rtl::Variant(valor));
}

}  // namespace

// The handlers installed by Montar capture this, so the object has to stay at the same address for
// its whole life.
TClientes::TClientes(db::Database* database, db::Transaction* transaction)
    : TPessoas(database, transaction), cdsDados("cdsDados") {
    Montar();
}

TClientes::~TClientes() {
    // An exception leaving a destructor would end the program, so a failing Close is swallowed.
    // Closing here, before the members are destroyed, means handlers that capture this still find
    // them alive.
    try {
        cdsDados.Close();
    } catch (...) {
    }
}

// Wires the chain once per instance. Handlers on qryDados shape fields and rows on the database
// side, those on cdsDados guard editing, and those on dspDados run while changes are being
// applied.
void TClientes::Montar() {
    qryDados.SelectList = "c.*";
    qryDados.FromClause = "cliente c";
    // Keeps the handler already installed on the query. The lambda holds its own copy, since the
    // assignment below replaces the original and its work would otherwise be lost.
    auto mascaras = qryDados.AfterOpen;
    qryDados.AfterOpen = [mascaras](db::TDataSet& ds) {
        // The earlier handler goes first, so a mask or label set below wins for a field both of
        // them touch.
        if (mascaras) mascaras(ds);
        // One pass over the fields, each looked up once among the formats and labels.
        static const TAparencias aparencias = MontarAparencias();
        for (db::TField* f : ds.Fields()) {
            // Lifts the required flag, because acodcliente may still be null when a new row is
            // posted: its number is drawn later, in AntesDeGravarRegistro. Mandatory values are
            // enforced by explicit checks such as those in cdsDadosBeforePost.
            f->SetRequired(false);
            const auto it = aparencias.find(f->FieldName());
            if (it == aparencias.end()) continue;
            if (it->second.formato) f->SetDisplayFormat(it->second.formato);
            if (it->second.rotulo) f->SetDisplayLabel(it->second.rotulo);
        }
    };
    // The row digest goes with the row; the provider writes it.
    qryDados.OnUpdateRecord = [](db::TDataSet& delta, db::TUpdateKind kind, db::TUpdateAction&) {
        // A deletion leaves no row behind to carry a digest.
        if (kind == db::ukDelete) return;
        // The defaults have to be in the delta before the digest is computed on the next line, or
        // the digest would describe a row different from the one stored.
        if (kind == db::ukInsert) TMD5Registro::AplicarPadroesInsercao(delta, "CLIENTE");
        if (db::TField* md5 = delta.FindField("md5")) md5->SetNewValue(rtl::Variant(TMD5Registro::Cliente(delta)));
    };

    // The first option sends field properties, such as the masks and labels set on qryDados, along
    // to cdsDados. The second returns values changed during the update, such as a generated
    // acodcliente or the digest, to the client's copy of the row.
    dspDados.Options = db::poIncFieldProps | db::poPropogateChanges;
    cdsDados.SetProvider(&dspDados);
    pessoas::InstalarErroAplicacao(cdsDados);
    // The validators are attached on opening, because the fields to attach them to have to exist
    // first.
    cdsDados.AfterOpen = [this](db::TDataSet&) { cdsDadosAfterOpen(); };
    cdsDados.OnNewRecord = [this](db::TDataSet&) { cdsDadosNewRecord(); };
    cdsDados.BeforePost = [this](db::TDataSet&) { cdsDadosBeforePost(); };

    // Gives the provider the plain table name for its update statements, as the query's FROM
    // clause carries the alias "cliente c".
    dspDados.OnGetTableName = [this](db::TDataSetProvider&, db::TDataSet& ds, std::string& tabela) {
        if (&ds == &qryDados) tabela = "CLIENTE";
    };
    // Marks the code as the key, so that updates and deletions can find their row by it. It is not
    // required here either, since an insertion may arrive without a code and get one just before
    // it is written.
    dspDados.OnUpdateData = [](db::TDataSetProvider&, db::TDataSet& delta) {
        if (db::TField* f = delta.FindField("ACODCLIENTE")) {
            f->SetProviderFlags(db::pfInUpdate | db::pfInWhere | db::pfInKey);
            f->SetRequired(false);
        }
    };
    // The inherited step runs before this class's own checks. AntesDeGravarRegistro does not look
    // at applied, so it runs whatever the inherited step put there.
    dspDados.BeforeUpdateRecord = [this](db::TDataSetProvider& p, db::TDataSet& src, db::TDataSet& delta,
                                         db::TUpdateKind kind, bool& applied) {
        dspDadosBeforeUpdateRecord(p, src, delta, kind, applied);
        AntesDeGravarRegistro(src, delta, kind);
    };
    dspDados.AfterUpdateRecord = [this](db::TDataSetProvider&, db::TDataSet& src, db::TDataSet& delta,
                                        db::TUpdateKind kind) { DepoisDeGravarRegistro(src, delta, kind); };
}

// Attaches validators to the fields of the opened dataset; they fire when a value is assigned,
// well before the record is posted. E-mail and site are validated again in cdsDadosBeforePost.
void TClientes::cdsDadosAfterOpen() {
    auto hook = [this](const char* nome, std::function<void(db::TField&)> f) {
        // FindField gives null for an absent column, which is then skipped, so a result set
        // lacking one of these fields still opens.
        if (db::TField* campo = cdsDados.FindField(nome)) campo->OnValidate = std::move(f);
    };
    hook("ndescconv", TValidadorCampos::ValidarPercentual);
    hook("perc_acrescimo", TValidadorCampos::ValidarPercentual);
    hook("cod_municipio", TValidadorCampos::ValidarCodigoMunicipio);
    hook("cod_municipio2", TValidadorCampos::ValidarCodigoMunicipio);
    hook("nnumero", TValidadorCampos::ValidarSoNumeros);
    hook("nnumero2", TValidadorCampos::ValidarSoNumeros);
    hook("acgf", TValidadorCampos::ValidarSoNumeros);
    hook("aemail", TValidadorCampos::ValidarEmail);
    hook("email_nfe", TValidadorCampos::ValidarEmail);
    hook("asite", TValidadorCampos::ValidarURL);
    hook("afone", TValidadorCampos::ValidarTelefone);
    hook("afax", TValidadorCampos::ValidarTelefone);
    hook("acelular", TValidadorCampos::ValidarTelefone);
    hook("whatsapp", TValidadorCampos::ValidarTelefone);
    hook("acep", TValidadorCampos::ValidarCEP);
}

// Fills a new record with starting values that let it pass the number checks of cdsDadosBeforePost
// and be found again by the opening methods.
void TClientes::cdsDadosNewRecord() {
    db::TDataSet& ds = cdsDados;
    auto texto = [&](const char* nome, const char* valor) { ds.FieldByName(nome).SetAsString(valor); };
    auto zero = [&](const char* nome) { ds.FieldByName(nome).SetValue(rtl::Variant(0)); };
    texto("atipo", "F");
    ds.FieldByName("dcadastro").SetValue(rtl::Variant::FromDate(rtl::Date()));
    // Localizar, AbrirLista and AbrirPorCodigo filter by the current company, so a row without
    // this value would be saved and then not found by them.
    ds.FieldByName("acodempresa").SetAsString(EmpresaAtual());
    for (const char* n : {"nlimitecredito", "nvalorultcompra", "nsaldo", "perc_acrescimo"}) zero(n);
    // LocalizarNomeCliente, and AbrirLista with bit 4 on its own, look for 'C'. A new record
    // therefore stays out of their results until this value is changed.
    texto("tipo_cadastro", "N");
    pessoas::SetFlag(ds.FieldByName("lorgao_pub"), false);
    texto("classe_abc", "C");
    pessoas::SetFlag(ds.FieldByName("lcliente_matriz"), true);
    pessoas::SetFlag(ds.FieldByName("linativo"), false);
    ds.FieldByName("dia_pgto").SetValue(rtl::Variant(10));
    pessoas::SetFlag(ds.FieldByName("sempre_destaca_imposto"), false);
    texto("cod_pais", "1058");
    texto("cod_pais2", "1058");
    // cdsDadosBeforePost refuses a null number in either address, and 0 is its accepted way to say
    // there is none.
    zero("nnumero");
    zero("nnumero2");
    texto("bloqueado", "F");
    texto("crt", "3");
    texto("ind_ie", "9");
    zero("qtde_dias_ger_cr_adm");
    texto("antecip_cr_auto_adm", "F");
    texto("nao_destac_ref_prod_nfe", "F");
    texto("tipo_parcelamento", "S");
}

// Last check before the record enters cdsDados. An exception stops the post, and the checks run in
// sequence, so the user sees one problem at a time. Duplicates are not looked for here; that
// happens when the changes are applied.
void TClientes::cdsDadosBeforePost() {
    db::TDataSet& ds = cdsDados;
    db::TField& numero = ds.FieldByName("nnumero");
    db::TField& numero2 = ds.FieldByName("nnumero2");
    // Null gets its own message, separate from the negative numbers rejected below. Zero passes.
    if (numero.IsNull() || numero2.IsNull())
        throw core::EValidationError("O campo número é requerido. Coloque pelo menos um 0(zero)");
    if (numero.AsInteger() < 0)
        throw core::EValidationError(
            "Número do endereço de faturamento inválido. Caso não tenha número informe 0(zero). Corrija e tente "
            "novamente.");
    if (numero2.AsInteger() < 0)
        throw core::EValidationError(
            "Número do endereço de cobrança inválido. Caso não tenha número informe 0(zero). Corrija e tente "
            "novamente.");
    // A blank CNPJ is accepted, and so is a blank CPF below, so a client may be saved with
    // neither. A filled one must be valid whatever atipo says.
    const std::string cnpj = ds.FieldByName("acgc").AsString();
    if (!rtl::Trim(cnpj).empty() && !core::TCNPJ::Valido(cnpj))
        throw core::EValidationError("CNPJ inválido. Corrija e tente novamente.");
    const std::string cpf = ds.FieldByName("acpf").AsString();
    if (!rtl::Trim(cpf).empty() && !core::TCPF::Valido(cpf))
        throw core::EValidationError("CPF inválido. Corrija e tente novamente.");
    // Looks up the type letter of a code in vendedores, the table that holds both sellers and
    // brokers. A null result counts as not found, which achou reports so that the caller can
    // choose between its two messages.
    auto tipoVendedor = [&](db::TField& campo, bool& achou) {
        const rtl::Variant v = pessoas::Valor(
            *Database(), *Transaction(), "select atipo_vendedor from vendedores where acodvendedor = :acodvendedor",
            {{"acodvendedor", campo.Value()}});
        achou = !v.IsNull();
        return TextoDe(v);
    };
    // Both links are optional, but a filled one must be of the right kind: "V" here, "C" for
    // corretor_id. A broker's code in vendedor_id is found and still refused. Unlike
    // ValidarVendedorCorretor, this check does not read inativo, so a client linked to someone
    // since made inactive can still be edited.
    db::TField& vendedor = ds.FieldByName("vendedor_id");
    if (!vendedor.IsNull()) {
        bool achou = false;
        const std::string tipo = tipoVendedor(vendedor, achou);
        if (!achou) throw core::EValidationError("Vendedor não cadastrado. Verifique e tente novamente");
        if (tipo != "V")
            throw core::EValidationError(
                "O código informado no campo VENDEDOR corresponde a um corretor. Verifique e tente novamente");
    }
    db::TField& corretor = ds.FieldByName("corretor_id");
    if (!corretor.IsNull()) {
        bool achou = false;
        const std::string tipo = tipoVendedor(corretor, achou);
        if (!achou) throw core::EValidationError("Corretor não cadastrado. Verifique e tente novamente");
        if (tipo != "C")
            throw core::EValidationError(
                "O código informado no campo CORRETOR corresponde a um vendedor. Verifique e tente novamente");
    }
    db::TField& ie = ds.FieldByName("acgf");
    if (!rtl::Trim(ie.AsString()).empty()) {
        const std::string digitos = core::TString::FilterChars(ie.AsString(), "0123456789", true);
        // Writes back just when something was stripped, such as "12.345-6" becoming "123456". An
        // unconditional assignment could mark the field as changed and set off the CNPJ and IE
        // check in ChecarDuplicidadeAlteracao for nothing.
        if (digitos != ie.AsString()) ie.SetAsString(digitos);
    }
    // Calls the validators directly, so values that reached the record without firing OnValidate
    // are covered too.
    TValidadorCampos::ValidarEmail(ds.FieldByName("aemail"));
    TValidadorCampos::ValidarEmail(ds.FieldByName("email_nfe"));
    TValidadorCampos::ValidarURL(ds.FieldByName("asite"));
}

// Runs before the new row is written, so a match found here is another client. The searches carry
// no company filter: a CPF registered under one company blocks it for the others as well.
void TClientes::ChecarDuplicidadeInsercao(db::TDataSet& delta) {
    const std::string cpf = TextoDe(NovoOuAntigo(delta.FieldByName("acpf")));
    if (!rtl::Trim(cpf).empty() &&
        pessoas::Contar(*Database(), *Transaction(), "select count(*) from cliente where acpf = :acpf",
                        {{"acpf", rtl::Variant(cpf)}}) > 0)
        throw core::EValidationError("Já existe um registro cadastrado com o mesmo CPF");
    const std::string cnpj = TextoDe(NovoOuAntigo(delta.FieldByName("acgc")));
    // The rule covers the pair of CNPJ and IE, not the CNPJ alone. The same CNPJ with IE 111 and
    // IE 222 makes two valid clients, while a blank IE is compared with rows whose acgf is null.
    // Without a CNPJ the pair is not checked.
    if (!rtl::Trim(cnpj).empty()) {
        core::TCriteriaPtr criteria = core::CriteriaFactory().NewCriteria();
        criteria->Add(core::Restricoes().Eq("acgc", rtl::Variant(cnpj)));
        criteria->Add(IgualOuNulo("acgf", TextoDe(NovoOuAntigo(delta.FieldByName("acgf")))));
        if (pessoas::Contar(*Database(), *Transaction(),
                            "select count(*) from cliente c where " + criteria->WhereText()) > 0)
            throw core::EValidationError("Já existe um registro com o mesmo CNPJ e IE. Verifique e tente novamente");
    }
}

void TClientes::ChecarDuplicidadeAlteracao(db::TDataSet& delta) {
    // The old code identifies the row as it is stored, even if this same change alters the code.
    // The searches below use it to keep the client from being reported as a duplicate of itself.
    const rtl::Variant codigoAntigo = delta.FieldByName("acodcliente").OldValue();
    db::TField& fCpf = delta.FieldByName("acpf");
    const std::string cpf = TextoDe(NovoOuAntigo(fCpf));
    // In a delta, a field that was not touched has an empty new value, so the CPF search is
    // skipped unless the CPF is part of this change.
    if (!fCpf.NewValue().IsEmpty() && !rtl::Trim(cpf).empty() &&
        pessoas::Contar(*Database(), *Transaction(),
                        "select count(*) from cliente where acpf = :acpf and acodcliente <> :acodcliente",
                        {{"acpf", rtl::Variant(cpf)}, {"acodcliente", codigoAntigo}}) > 0)
        throw core::EValidationError("Já existe um registro cadastrado com o mesmo CPF");
    db::TField& fCgc = delta.FieldByName("acgc");
    db::TField& fCgf = delta.FieldByName("acgf");
    // A change to either half can create a clash, so both halves are then compared. NovoOuAntigo
    // supplies the stored value for the half that did not change: if just the IE is edited, the
    // search uses the old CNPJ with the new IE.
    if (!Alterado(fCgc) && !Alterado(fCgf)) return;
    core::TCriteriaPtr criteria = core::CriteriaFactory().NewCriteria();
    criteria->Add(core::Restricoes().Ne("acodcliente", codigoAntigo));
    criteria->Add(IgualOuNulo("acgc", TextoDe(NovoOuAntigo(fCgc))));
    criteria->Add(IgualOuNulo("acgf", TextoDe(NovoOuAntigo(fCgf))));
    if (pessoas::Contar(*Database(), *Transaction(), "select count(*) from cliente c where " + criteria->WhereText()) >
        0)
        throw core::EValidationError("Já existe um registro com o mesmo CNPJ e IE. Verifique e tente novamente");
}

void TClientes::AntesDeGravarRegistro(db::TDataSet& src, db::TDataSet& delta, db::TUpdateKind kind) {
    // Lets through records of the main query alone, since the code below relies on the columns of
    // CLIENTE.
    if (&src != &qryDados) return;
    if (kind == db::ukInsert) {
        // The duplicate check comes before the number is drawn. Firebird generators stand outside
        // transaction control, so a number taken for a refused row would be lost.
        ChecarDuplicidadeInsercao(delta);
        db::TField& codigo = delta.FieldByName("acodcliente");
        // A code supplied by the caller is kept; a number is drawn just for an empty one. Gaps in
        // the sequence are normal, because a rollback does not give numbers back.
        if (pessoas::Nulo(codigo.NewValue()))
            codigo.SetNewValue(rtl::Variant(db::GenId(*Database(), *Transaction(), "clientes_idgen", 1)));
        // Needs the final code, so it must stay below the key assignment.
        if (pessoas::CodCliente(*Database(), *Transaction()) == 4)
            TContasContabeis::ContaCliente(*Database(), *Transaction(), codigo.NewValue().AsInteger());
    } else if (kind == db::ukModify) {
        ChecarDuplicidadeAlteracao(delta);
    }
}

void TClientes::DepoisDeGravarRegistro(db::TDataSet& src, db::TDataSet& delta, db::TUpdateKind kind) {
    // Insertions and deletions are not mirrored. The call comes after the row has been written,
    // with the delta still giving old and new values.
    if (&src != &qryDados || kind != db::ukModify) return;
    pessoas::EspelharAlteracoes(*Database(), *Transaction(), delta, pessoas::TOrigemEspelho::Cliente);
}

// Shared end of the opening methods. Callers pass an empty string for a condition that does not
// apply, as AbrirLista does for its two filters.
bool TClientes::Abrir(std::initializer_list<std::string> where, const std::string& ordem) {
    return ReabrirClientePorConsulta(qryDados, cdsDados, where, ordem);
}

// Opens one client of the current company. A null key gives an IS NULL condition instead of a
// broken comparison. A code belonging to another company is not found here, although Existe
// reports it.
bool TClientes::Localizar(const rtl::Variant& chave) {
    return Abrir({"c.ACODEMPRESA= " + core::QuotedSqlStr(EmpresaAtual()),
                  pessoas::Nulo(chave) ? std::string("c.ACODCLIENTE IS NULL")
                                       : "c.ACODCLIENTE= " + core::SqlNumber(rtl::VarToStr(chave))},
                 {});
}

// opcoes is a set of bits: 1 adds 'F' and 2 adds 'J' to the atipo list, 4 asks for tipo_cadastro
// 'C'. So 3 gives "c.atipo in ('F','J')" and 5 gives the 'C' condition plus "c.atipo in ('F')". 0
// adds no filter.
bool TClientes::AbrirLista(const std::string& ordem, std::int32_t opcoes) {
    std::string tipoCadastro, tipos;
    // -1 and 7 have the three bits set but mean the whole company, without filters. Without this
    // test they would narrow the list to tipo_cadastro 'C'.
    if (opcoes != -1 && opcoes != 7) {
        if (opcoes & 4) tipoCadastro = "c.tipo_cadastro = 'C'";
        std::string lista;
        if (opcoes & 1) lista = "'F'";
        if (opcoes & 2) lista += std::string(lista.empty() ? "" : ",") + "'J'";
        if (!lista.empty()) tipos = "c.atipo in (" + lista + ")";
    }
    return Abrir({"c.ACODEMPRESA= " + core::QuotedSqlStr(EmpresaAtual()), tipoCadastro, tipos}, ordem);
}

// tipos is searched for the letters N, C, Q and A, in whatever order or with separators: "C,N"
// yields "c.tipo_cadastro in ('N', 'C')". Other characters are ignored, and blank text leaves the
// type unfiltered.
bool TClientes::AbrirPorCodigo(std::int32_t codigo, const std::string& tipos) {
    std::string filtro;
    if (!rtl::Trim(tipos).empty()) {
        std::string lista;
        for (const char* t : {"N", "C", "Q", "A"})
            if (tipos.find(t) != std::string::npos) lista += std::string(lista.empty() ? "" : ", ") + "'" + t + "'";
        filtro = rtl::Format("c.tipo_cadastro in (%s)", lista);
    }
    return Abrir({"c.ACODEMPRESA= " + core::QuotedSqlStr(EmpresaAtual()),
                  "c.ACODCLIENTE= " + core::SqlNumber(static_cast<std::int64_t>(codigo)), filtro},
                 {});
}

// Counts across companies and leaves cdsDados alone, so it can be called while a record is being
// edited.
bool TClientes::Existe(const rtl::Variant& chave) {
    return pessoas::Contar(
               *Database(), *Transaction(),
               "select count(*) from cliente c where c.acodcliente = " + core::QuotedSqlStr(rtl::VarToStr(chave))) > 0;
}

rtl::Variant TClientes::GetCodigo() { return cdsDados.FieldByName("acodcliente").Value(); }
std::string TClientes::GetNome() { return cdsDados.FieldByName("anome").AsString(); }
// Like the other setters, this needs cdsDados in insert or edit state. The value reaches the
// database when the changes are applied, not here.
void TClientes::SetCodigo(const rtl::Variant& valor) { cdsDados.FieldByName("acodcliente").SetValue(valor); }
void TClientes::SetNome(const std::string& valor) { cdsDados.FieldByName("anome").SetAsString(valor); }
void TClientes::SetObservacoes(const std::string& valor) { cdsDados.FieldByName("observacoes").SetAsString(valor); }
std::string TClientes::GetObservacoes() { return cdsDados.FieldByName("observacoes").AsString(); }
void TClientes::CarregarFoto(IBitmap&) {}

// Common body of ValidarVendedor and ValidarCorretor; the flag picks the expected letter and the
// wording. It is stricter than the check made on posting, as it also refuses inactive people. A
// null field passes.
void TClientes::ValidarVendedorCorretor(db::TField& campo, bool corretor) {
    if (campo.IsNull()) return;
    db::Statement st(*Database(), *Transaction(),
                     "select atipo_vendedor, inativo from vendedores where acodvendedor = :acodvendedor");
    st.SetParam("acodvendedor", campo.Value());
    st.Open();
    if (!st.Fetch()) {
        st.Close();
        throw core::EValidationError(corretor ? "Corretor não cadastrado e/ou inválido."
                                              : "Vendedor não cadastrado e/ou inválido.");
    }
    // Both values are copied out before the statement is closed. Trim matters because Firebird
    // pads CHAR columns with blanks, and "V " would not equal "V".
    const std::string tipo = rtl::Trim(st.AsString(0));
    const std::string inativo = rtl::Trim(st.AsString(1));
    st.Close();
    // Tested before the type, so an inactive person of the wrong kind is reported as inactive.
    // Values other than "T", null included, count as active.
    if (inativo == "T")
        throw core::EValidationError(corretor ? "Corretor inativo, escolha outro e tente novamente."
                                              : "Vendedor inativo. Escolha outro e tente novamente.");
    if (tipo != (corretor ? "C" : "V"))
        throw core::EValidationError(
            corretor ? "O código informado não corresponde a um corretor, verifique e tente novamente."
                     : "O código informado não corresponde a um vendedor. Verifique e tente novamente.");
}

void TClientes::ValidarVendedor(db::TField& campo) { ValidarVendedorCorretor(campo, false); }
void TClientes::ValidarCorretor(db::TField& campo) { ValidarVendedorCorretor(campo, true); }

// Works on a temporary TClientes, so the record open in another instance is not disturbed. As it
// goes through Localizar, it finds clients of the current company alone; nome is left empty when
// it returns false.
bool TClientes::NomeDoCliente(db::Database& banco, db::Transaction& transacao, const rtl::Variant& codigo,
                              std::string& nome) {
    nome.clear();
    TClientes clientes(&banco, &transacao);
    if (!clientes.Localizar(codigo)) return false;
    nome = clientes.GetNome();
    return true;
}

// Lighter than NomeDoCliente: one select, with no datasets opened. The rules differ too, since it
// accepts just tipo_cadastro 'C' and does not filter by company.
bool TClientes::LocalizarNomeCliente(db::Database& banco, db::Transaction& transacao, const std::string& codigo,
                                     std::string& nome) {
    nome.clear();
    const rtl::Variant v = pessoas::Valor(
        banco, transacao, "select c.anome from cliente c where c.acodcliente = :codigo and c.tipo_cadastro = 'C'",
        {{"codigo", rtl::Variant(codigo)}});
    // A client whose name is null is reported as not found as well.
    if (v.IsNull()) return false;
    nome = rtl::VarToStr(v);
    return true;
}

// Looks the code up across companies. An unknown client and one with no pagamento recorded give
// the same result.
std::string TClientes::GetPagamento(db::Database& banco, db::Transaction& transacao, const rtl::Variant& codigo) {
    return TextoDe(pessoas::Valor(banco, transacao,
                                  "select c.pagamento from cliente c where c.acodcliente = :acodcliente",
                                  {{"acodcliente", codigo}}));
}

// Returns true when nothing stands against the client of the current record. s is filled before
// the verdict, so after false the caller can read the reasons from it. tipo chooses the stored
// procedure: 0 or 1, while other values throw before the database is touched.
bool TClientes::VerificarSituacao(int tipo, TSituacaoCliente& s) {
    const char* sql = tipo == 0   ? "select * from situacao_cliente_cr (:cliente_id)"
                      : tipo == 1 ? "select * from situacao_emitente_cr (:cliente_id)"
                                  : nullptr;
    if (!sql) throw core::EArgumentoInvalido("SQL statement is empty");
    db::Statement st(*Database(), *Transaction(), sql);
    st.SetParam("cliente_id", GetCodigo());
    st.Open();
    // Clears what an earlier call left in s. If the procedure returns no row, these defaults are
    // what gets judged.
    s = TSituacaoCliente{};
    if (st.Fetch()) {
        // Columns are found by name because "select *" leaves their order to the procedure.
        auto col = [&](const char* nome) { return st.AsInteger(st.ColumnIndex(nome)); };
        s.DiasAtraso = col("Dias_Atraso");
        s.EmAtraso = col("Em_Atraso");
        s.EmProtesto = col("Em_Protesto");
        s.EmAdvogado = col("Em_Advogado");
        s.Devolvidos = col("Devolvidos");
        // The column names count from 1 and the array from 0: i = 0 reads SLOT1 and i = 4 reads
        // SLOT5.
        for (int i = 0; i < 5; ++i) s.Slots[static_cast<std::size_t>(i)] = col(rtl::Format("SLOT%d", i + 1).c_str());
    }
    st.Close();
    // Delay has a tolerance and the comparison is strict: with a limit of 5 days, 5 still passes
    // and 6 refuses. The limit is fetched just when something is overdue.
    if (s.EmAtraso != 0 && s.DiasAtraso > pessoas::DiasAtrasoContas(*Database(), *Transaction())) return false;
    // These have no tolerance: a single non-zero value refuses the client, as does a non-zero slot
    // below.
    if (s.EmProtesto != 0 || s.EmAdvogado != 0 || s.Devolvidos != 0) return false;
    for (std::int32_t slot : s.Slots)
        if (slot != 0) return false;
    return true;
}

// Searches with a separate TContas, so the client's record stays as it is. Null means the client
// has no account.
rtl::Variant TClientes::GetContaCliente() {
    TContas contas(Database(), Transaction());
    if (!contas.AbrirPorCliente(GetCodigo())) return rtl::Variant::Null();
    return contas.GetID();
}

// Keeps a credit account from being shared between clients. A null account passes, and so does one
// already linked to this same client.
void TClientes::ValidarContaCredito(const rtl::Variant& contaId) {
    if (pessoas::Nulo(contaId)) return;
    db::Statement st(*Database(), *Transaction(),
                     "select c.acodcliente, c.anome from cliente c where c.conta_credito_id = :conta_credito_id");
    st.SetParam("conta_credito_id", contaId);
    st.Open();
    if (st.Fetch()) {
        // The values are copied before the statement closes, because the message below still needs
        // them.
        const rtl::Variant codigo = st.Value(0);
        const std::string nome = st.AsString(1);
        st.Close();
        // A new client whose code has not been generated yet has a null code, which differs from
        // the stored one, so an account in use is refused for it too.
        if (codigo != GetCodigo())
            throw rtl::Exception("Atenção, esta conta já faz referencia ao cliente: " + rtl::VarToStr(codigo) + "-" +
                                 nome);
        return;
    }
    st.Close();
}

void TClientes::ValidarCNPJ(db::TField& campo) { core::TCNPJ::Validar(campo.AsString()); }

// Computes the digest from the current field values instead of reading the md5 column, so it
// reflects edits not yet applied. The function is the same one the provider's update handler uses
// on the delta.
std::string TClientes::GetMD5() { return TMD5Registro::Cliente(cdsDados); }

// Copies the current client into a new row of fornecedor, linked back through cliente_id. It ends
// by committing or rolling back the object's transaction, so other work pending in that
// transaction is settled with it; call it when that is acceptable.
void TClientes::CriarFornecedor() {
    db::TDataSet& ds = cdsDados;
    const std::string cnpj = ds.FieldByName("acgc").AsString();
    // The CNPJ takes precedence; the CPF is used when there is no CNPJ. The chosen document is
    // what the search for an existing supplier goes by.
    const std::string documento = !cnpj.empty() ? cnpj : ds.FieldByName("acpf").AsString();
    if (!ds.Active() || ds.IsEmpty() || rtl::Trim(documento).empty())
        throw core::EOperacaoInvalida(
            "Não é possível criar um fornecedor a partir deste cliente. O cliente não está cadastrado ou não tem "
            "CNPJ/CPF informado");
    {
        // The block limits the life of the search object, so its datasets are gone before the
        // insertion starts. In the message, "%.5d" pads the code with zeros: 42 appears as 00042.
        TFornecedores fornecedores(Database(), Transaction());
        if (fornecedores.LocalizarPorDocumento(documento))
            throw core::EOperacaoInvalida(rtl::Format("Já existe um fornecedor %s - %s referente a este cliente.",
                                                      rtl::Format("%.5d", fornecedores.GetCodigo().AsInteger()),
                                                      fornecedores.GetRazaoSocial()));
    }
    // Despite its name it hands over the raw value, so a null in the client stays null in the
    // supplier.
    auto txt = [&](const char* nome) { return ds.FieldByName(nome).Value(); };
    // Strips punctuation from a document and turns an empty result into null, so a missing CNPJ or
    // CPF is not stored as empty text. The acgf parameter below does not use it and gets an empty
    // string instead.
    auto digitosOuNulo = [&](const char* nome) {
        const std::string d = rtl::OnlyDigits(ds.FieldByName(nome).AsString());
        return d.empty() ? rtl::Variant::Null() : rtl::Variant(d);
    };
    // Used for the supplier when ValidarUF accepts it. Otherwise the company's state takes its
    // place, from Empresas if that object exists, or else from UFEmpresaAtual.
    const std::string uf = ds.FieldByName("auf").AsString();
    // Copied if it has at least 5 characters, counted as UTF-8 characters and not bytes; a shorter
    // one becomes null.
    const std::string docEstrangeiro = ds.FieldByName("doc_estrangeiro").AsString();
    db::Transaction& transacao = *Transaction();
    try {
        const rtl::Variant codigo(db::GenId(*Database(), transacao, "fornecedores_idgen", 1));
        // The "returning" clause lets the insertion run through the helper that fetches a value.
        // The result is dropped because codigo is already known. Parameters are bound by name, so
        // a new column has to be added to the column list, the values list and the pairs below.
        pessoas::Valor(
            *Database(), transacao,
            "insert into fornecedor\r\n"
            "(acodfornecedor, arazaosocial, afantasia, aendereco, acidade, \r\n"
            " abairro, auf, acep, afone, atipo, acgc, acpf, acgf, arg, \r\n"
            " atipocadastro, prz_entrg, acodempresa, observacoes, nao_destac_ref_prod_nfe, \r\n"
            " ncomissao_varejo, ncomissao_atacado, nnumero, cod_municipio, cod_pais, ind_ie, \r\n"
            " aemail, email_nfe, crt, doc_estrangeiro, whatsapp, instagram, facebook, twitter, cliente_id) \r\n"
            "values\r\n"
            "(:acodfornecedor, :arazaosocial, :afantasia, :aendereco, :acidade,\r\n"
            " :abairro, :auf, :acep, :afone, :atipo, :acgc, :acpf, :acgf, :arg,\r\n"
            " :atipocadastro, :prz_entrg, :acodempresa, :observacoes, :nao_destac_ref_prod_nfe, \r\n"
            " :ncomissao_varejo, :ncomissao_atacado, :nnumero, :cod_municipio, :cod_pais, :ind_ie,\r\n"
            " :aemail, :email_nfe, :crt, :doc_estrangeiro, :whatsapp, :instagram, :facebook, :twitter, :cliente_id) "
            "returning acodfornecedor",
            {{"acodfornecedor", codigo},
             {"arazaosocial", txt("anome")},
             {"afantasia", txt("aapelido")},
             {"aendereco", txt("aendereco")},
             {"acidade", txt("acidade")},
             {"abairro", txt("abairro")},
             {"auf",
              rtl::Variant(core::TValidador::ValidarUF(uf) ? uf : (Empresas ? Empresas->GetUF() : UFEmpresaAtual()))},
             {"acep", txt("acep")},
             {"afone", txt("afone")},
             {"atipo", txt("atipo")},
             {"acgc", digitosOuNulo("acgc")},
             {"acpf", digitosOuNulo("acpf")},
             {"acgf", rtl::Variant(rtl::OnlyDigits(ds.FieldByName("acgf").AsString()))},
             {"arg", txt("arg")},
             {"atipocadastro", rtl::Variant("F")},
             {"prz_entrg", rtl::Variant(0)},
             {"acodempresa", rtl::Variant(EmpresaAtual())},
             {"observacoes", rtl::Variant(ds.FieldByName("observacoes").AsString())},
             {"nao_destac_ref_prod_nfe",
              rtl::Variant(pessoas::Flag(ds.FieldByName("nao_destac_ref_prod_nfe")) ? "T" : "F")},
             {"ncomissao_varejo", rtl::Variant::Null()},
             {"ncomissao_atacado", rtl::Variant::Null()},
             {"nnumero", txt("nnumero")},
             {"cod_municipio", txt("cod_municipio")},
             {"cod_pais", txt("cod_pais")},
             {"ind_ie", txt("ind_ie")},
             {"aemail", txt("aemail")},
             {"email_nfe", txt("email_nfe")},
             {"crt", txt("crt")},
             {"doc_estrangeiro",
              rtl::Utf8Length(docEstrangeiro) >= 5 ? rtl::Variant(docEstrangeiro) : rtl::Variant::Null()},
             {"whatsapp", txt("whatsapp")},
             {"instagram", txt("instagram")},
             {"facebook", txt("facebook")},
             {"twitter", txt("twitter")},
             {"cliente_id", GetCodigo()}});
        // Placed between the insertion and the commit, so a failure here undoes the supplier as
        // well.
        if (pessoas::CodCliente(*Database(), transacao) == 4)
            TContasContabeis::ContaFornecedor(*Database(), transacao, codigo.AsInteger());
        // The retaining form keeps the transaction active after the commit, so this object can go
        // on using it.
        transacao.CommitRetaining();
    } catch (...) {
        // A failure of the rollback itself is swallowed so that it cannot hide the first error,
        // which the final throw passes on to the caller.
        try {
            transacao.RollbackRetaining();
        } catch (...) {
        }
        throw;
    }
}

void TClientes::SetNnumero2(std::int32_t valor) { cdsDados.FieldByName("nnumero2").SetAsInteger(valor); }
void TClientes::SetAcelular(const std::string& valor) { cdsDados.FieldByName("acelular").SetAsString(valor); }
std::string TClientes::GetAcelular() { return cdsDados.FieldByName("acelular").AsString(); }
void TClientes::SetDnascimento(rtl::TDateTime valor) {
    cdsDados.FieldByName("dnascimento").SetValue(rtl::Variant::FromDate(valor));
}
std::string TClientes::GetTipo_Cadastro() { return cdsDados.FieldByName("tipo_cadastro").AsString(); }
std::string TClientes::GetClasse_Abc() { return cdsDados.FieldByName("classe_abc").AsString(); }
// This and the two getters below return a Variant and not a number, so a caller can tell a missing
// link (null) from a code.
rtl::Variant TClientes::GetTransportadora_ID() { return cdsDados.FieldByName("transportadora_id").Value(); }
rtl::Variant TClientes::GetVendedor_ID() { return cdsDados.FieldByName("vendedor_id").Value(); }
rtl::Variant TClientes::GetCorretor_ID() { return cdsDados.FieldByName("corretor_id").Value(); }
// Reads the column through pessoas::Flag, the counterpart of the SetFlag call that gives linativo
// its starting value in cdsDadosNewRecord.
bool TClientes::GetLinativo() { return pessoas::Flag(cdsDados.FieldByName("linativo")); }
bool TClientes::GetBloqueado() { return pessoas::Flag(cdsDados.FieldByName("bloqueado")); }
std::string TClientes::GetEmail_Nfe() { return cdsDados.FieldByName("email_nfe").AsString(); }
void TClientes::SetEmail_Nfe(const std::string& valor) { cdsDados.FieldByName("email_nfe").SetAsString(valor); }
std::string TClientes::GetInd_Ie() { return cdsDados.FieldByName("ind_ie").AsString(); }
std::string TClientes::GetCrt() { return cdsDados.FieldByName("crt").AsString(); }
std::string TClientes::GetDoc_Estrangeiro() { return cdsDados.FieldByName("doc_estrangeiro").AsString(); }
std::string TClientes::GetWhatsapp() { return cdsDados.FieldByName("whatsapp").AsString(); }
std::string TClientes::GetFacebook() { return cdsDados.FieldByName("facebook").AsString(); }
std::string TClientes::GetInstagram() { return cdsDados.FieldByName("instagram").AsString(); }
std::string TClientes::GetTwitter() { return cdsDados.FieldByName("twitter").AsString(); }
double TClientes::GetPerc_Acrescimo() { return cdsDados.FieldByName("perc_acrescimo").AsFloat(); }
bool TClientes::GetNao_Destac_Ref_Prod_Nfe() { return pessoas::Flag(cdsDados.FieldByName("nao_destac_ref_prod_nfe")); }

}  // namespace brevanto
