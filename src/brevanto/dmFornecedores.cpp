/*
 * Edits a supplier together with its contacts and classes and saves the three as one set. Montar
 * links two detail queries to the supplier query and publishes them through a provider to
 * cdsDados, where cdsContatos and cdsClasses open as nested lists. Edits stay in these client
 * datasets until the updates are applied; then AntesDeGravar runs before a row is written, giving
 * out keys and refusing duplicates, and DepoisDeGravar adds the account, mirrors changes or logs a
 * deletion. codigoAplicando_ carries the supplier code to new detail rows, so the supplier row has
 * to be applied first.
 */
#include "dmFornecedores.h"

#include "db/Field.h"
#include "db/Firebird.h"
#include "dmConnection.h"
#include "dmContas.h"
#include "dmContasContabeis.h"
#include "dmEmpresas.h"
#include "dmUsuarios.h"
#include "ov_api/uCriteria.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uSqlLiteral.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uEspelhoPessoas.h"
#include "uPessoasAmbiente.h"
#include "uValidadorCampos.h"

namespace brevanto {

namespace {

using pessoas::Alterado;
using pessoas::NovoOuAntigo;
using pessoas::TextoDe;

// The id a new detail row gets while it is not saved: the list's highest plus 1.
void IdProvisorio(db::TClientDataSet& lista, db::TDataSet& ds) {
    // Starting from 0 gives the first row of an empty list the id 1; ids 4 and 9 give 10. The
    // number only keeps rows apart in the list, as AntesDeGravar replaces it with a generator
    // value on insert.
    std::int64_t maior = 0;
    db::TField& id = ds.FieldByName("id");
    for (int i = 0; i < lista.RecordCount(); ++i) {
        const rtl::Variant v = lista.PeekValue(i, id);
        if (!pessoas::Nulo(v) && v.AsInt64() > maior) maior = v.AsInt64();
    }
    id.SetValue(rtl::Variant(maior + 1));
}

}  // namespace

TFornecedores::TFornecedores(db::Database* database, db::Transaction* transaction)
    : TPessoas(database, transaction),
      qryContatos("qryContatos"),
      qryClasses("qryClasses"),
      cdsDados("cdsDados"),
      cdsContatos("cdsContatos"),
      cdsClasses("cdsClasses") {
    Montar();
}

TFornecedores::~TFornecedores() {
    // Details are closed before the master they hang from. Nothing may leave a destructor: an
    // exception escaping here would end the program.
    try {
        cdsClasses.Close();
        cdsContatos.Close();
        cdsDados.Close();
    } catch (...) {
    }
}

void TFornecedores::Montar() {
    // The alias fornecedor_id matters: it has the name of the parameter in both detail queries,
    // which take their value from the current supplier row through the data source set below.
    qryDados.SelectList = "f.*, f.acodfornecedor fornecedor_id, rep.arazaosocial nome_representante";
    // The table is joined to itself to name the representative, who is stored as a supplier too;
    // the left join keeps suppliers that have none.
    qryDados.FromClause = "fornecedor f left join fornecedor rep on (f.representante_id = rep.acodfornecedor)";
    qryDados.OrderByClause = "f.acodfornecedor";
    RegistrarQuery(qryContatos);
    RegistrarQuery(qryClasses);
    qryContatos.SQL().SetText("select fc.* from fornecedores_contatos fc\r\nwhere fc.fornecedor_id = :fornecedor_id");
    qryClasses.SQL().SetText(
        "select fc.*, c.adescricao desc_classe, s.adescricao desc_subclasse from fornecedores_classes fc left join "
        "classes c on(fc.classe_id = c.acodclasse) left join subclasses s on(fc.subclasse_id = s.acodsubclasse)\r\n"
        "where fc.fornecedor_id = :fornecedor_id");
    qryContatos.SetDataSource(&qryDados);
    qryClasses.SetDataSource(&qryDados);

    // Keeps the handler that was already on the query and calls it first, since assigning
    // AfterOpen replaces it. Settings made afterwards win where both touch the same field.
    auto mascaras = qryDados.AfterOpen;
    qryDados.AfterOpen = [mascaras](db::TDataSet& ds) {
        if (mascaras) mascaras(ds);
        for (db::TField* f : ds.Fields()) f->SetRequired(false);
        if (db::TField* f = ds.FindField("acodfornecedor")) f->SetDisplayFormat("00000");
        if (db::TField* f = ds.FindField("dcadastro")) {
            f->SetDisplayFormat("dd/mm/yyyy");
            f->SetDisplayLabel("Data Cadastro");
        }
        const char* rotulos[][2] = {{"whatsapp", "Whatsapp"},
                                    {"instagram", "Instagram"},
                                    {"facebook", "Facebook"},
                                    {"twitter", "Twitter"},
                                    {"dias_atualizacao_precos", "Dias atlz. preços"}};
        for (auto& r : rotulos)
            if (db::TField* f = ds.FindField(r[0])) f->SetDisplayLabel(r[1]);
    };
    qryContatos.AfterOpen = [](db::TDataSet& ds) {
        for (db::TField* f : ds.Fields()) f->SetRequired(false);
        for (const char* c : {"id", "fornecedor_id"})
            if (db::TField* f = ds.FindField(c)) f->SetVisible(false);
    };
    qryClasses.AfterOpen = [](db::TDataSet& ds) {
        for (db::TField* f : ds.Fields()) f->SetRequired(false);
        const char* rotulos[][2] = {{"classe_id", "Cod. Classe"},
                                    {"subclasse_id", "Cod. Sub-Classe"},
                                    {"desc_classe", "Descrição Classe"},
                                    {"desc_subclasse", "Descrição Sub-Classe"}};
        for (auto& r : rotulos)
            if (db::TField* f = ds.FindField(r[0])) f->SetDisplayLabel(r[1]);
        for (const char* c : {"classe_id", "subclasse_id"})
            if (db::TField* f = ds.FindField(c)) f->SetDisplayFormat("0000");
        for (const char* c : {"id", "fornecedor_id"})
            if (db::TField* f = ds.FindField(c)) f->SetVisible(false);
    };

    // Labels and formats set on the queries travel to the client datasets with poIncFieldProps,
    // and poPropogateChanges sends back the values AntesDeGravar puts in, such as the generated
    // codes.
    dspDados.Options = db::poIncFieldProps | db::poPropogateChanges | db::poCascadeDeletes;
    cdsDados.SetProvider(&dspDados);
    pessoas::InstalarErroAplicacao(cdsDados);
    cdsDados.AfterOpen = [this](db::TDataSet&) { cdsDadosAfterOpen(); };
    // Defaults for a new supplier. acodfornecedor is left empty, which is what makes AntesDeGravar
    // draw a code from the generator.
    cdsDados.OnNewRecord = [](db::TDataSet& ds) {
        ds.FieldByName("atipo").SetAsString("J");
        ds.FieldByName("dcadastro").SetValue(rtl::Variant::FromDate(rtl::Date()));
        ds.FieldByName("atipocadastro").SetAsString("F");
        ds.FieldByName("prz_entrg").SetValue(rtl::Variant(1));
        ds.FieldByName("acodempresa").SetAsString(EmpresaAtual());
        ds.FieldByName("ncomissao_atacado").SetValue(rtl::Variant(0.0));
        ds.FieldByName("ncomissao_varejo").SetValue(rtl::Variant(0.0));
        ds.FieldByName("nnumero").SetValue(rtl::Variant(0));
        ds.FieldByName("cod_pais").SetAsString("1058");
        ds.FieldByName("ind_ie").SetAsString("9");
        ds.FieldByName("nao_destac_ref_prod_nfe").SetAsString("T");
    };
    cdsDados.BeforePost = [](db::TDataSet& ds) {
        TValidadorCampos::ValidarEmail(ds.FieldByName("aemail"));
        TValidadorCampos::ValidarEmail(ds.FieldByName("email_nfe"));
        TValidadorCampos::ValidarURL(ds.FieldByName("asite"));
        if (rtl::Trim(ds.FieldByName("cod_pais").AsString()).empty())
            throw core::EValidationError("O Código do País é requerido");
        // Empty text is stored as null because the duplicate check in AntesDeGravar looks for a
        // missing acgf with an IsNull restriction; a row holding an empty string would not match
        // it.
        for (const char* c : {"acgc", "acgf"})
            if (!ds.FieldByName(c).IsNull() && ds.FieldByName(c).AsString().empty()) ds.FieldByName(c).Clear();
    };
    for (db::TClientDataSet* lista : {&cdsContatos, &cdsClasses}) {
        lista->OnNewRecord = [lista](db::TDataSet& ds) { IdProvisorio(*lista, ds); };
        // A change in a detail row puts the supplier in edit as well. The test for dsBrowse leaves
        // alone one that is already being edited or inserted.
        lista->BeforeEdit = [this](db::TDataSet&) {
            if (cdsDados.State() == db::dsBrowse) cdsDados.Edit();
        };
        lista->BeforeDelete = [this](db::TDataSet&) {
            if (cdsDados.State() == db::dsBrowse) cdsDados.Edit();
        };
    }

    // Both the supplier and the class query join several tables, so the provider is told which one
    // to write. The source is recognised by its address; anything that is not a detail query
    // counts as the supplier.
    dspDados.OnGetTableName = [this](db::TDataSetProvider&, db::TDataSet& ds, std::string& tabela) {
        if (&ds == &qryContatos)
            tabela = "FORNECEDORES_CONTATOS";
        else if (&ds == &qryClasses)
            tabela = "FORNECEDORES_CLASSES";
        else
            tabela = "FORNECEDOR";
    };
    dspDados.OnUpdateData = [](db::TDataSetProvider&, db::TDataSet& delta) {
        // The kind of row is told by its columns: one with ACODFORNECEDOR is treated as the
        // supplier's, otherwise one with ID is treated as a detail.
        if (db::TField* f = delta.FindField("ACODFORNECEDOR")) {
            f->SetProviderFlags(db::pfInUpdate | db::pfInWhere | db::pfInKey);
            // These are an alias and a joined name, not columns of FORNECEDOR, so they are kept
            // out of the SQL. The details' own FORNECEDOR_ID is a real column and keeps its flags.
            for (const char* c : {"FORNECEDOR_ID", "NOME_REPRESENTANTE"})
                if (db::TField* n = delta.FindField(c)) n->SetProviderFlags(0);
        } else if (db::TField* id = delta.FindField("ID")) {
            id->SetProviderFlags(db::pfInUpdate | db::pfInWhere | db::pfInKey);
            for (const char* c : {"DESC_CLASSE", "DESC_SUBCLASSE"})
                if (db::TField* n = delta.FindField(c)) n->SetProviderFlags(0);
        }
    };
    dspDados.BeforeUpdateRecord = [this](db::TDataSetProvider& p, db::TDataSet& src, db::TDataSet& delta,
                                         db::TUpdateKind kind, bool& applied) {
        // The inherited step goes first, so AntesDeGravar sees the delta as that step leaves it.
        // An exception from either keeps the row from being written.
        dspDadosBeforeUpdateRecord(p, src, delta, kind, applied);
        AntesDeGravar(src, delta, kind);
    };
    dspDados.AfterUpdateRecord = [this](db::TDataSetProvider&, db::TDataSet& src, db::TDataSet& delta,
                                        db::TUpdateKind kind) { DepoisDeGravar(src, delta, kind); };
}

void TFornecedores::cdsDadosAfterOpen() {
    if (db::TField* f = cdsDados.FindField("acodfornecedor")) f->SetRequired(false);
    auto hook = [this](const char* nome, std::function<void(db::TField&)> f) {
        if (db::TField* campo = cdsDados.FindField(nome)) campo->OnValidate = std::move(f);
    };
    hook("aemail", TValidadorCampos::ValidarEmail);
    hook("email_nfe", TValidadorCampos::ValidarEmail);
    hook("asite", TValidadorCampos::ValidarURL);
    hook("cod_municipio", TValidadorCampos::ValidarCodigoMunicipio);
    for (const char* c : {"afone", "acelular", "whatsapp", "afax"}) hook(c, TValidadorCampos::ValidarTelefone);
    hook("nnumero", TValidadorCampos::ValidarSoNumeros);
    hook("acgf", TValidadorCampos::ValidarSoNumeros);
    hook("acep", TValidadorCampos::ValidarCEP);
    hook("dultcontato", TValidadorCampos::ValidarData);
    hook("ncomissao_atacado", TValidadorCampos::ValidarPercentual);
    hook("ncomissao_varejo", TValidadorCampos::ValidarPercentual);
    hook("representante_id", [this](db::TField& campo) { ValidarRepresentante(campo); });

    // Binds a list to the nested dataset field that carries the name of its detail query, closing
    // it first because the link is changed.
    auto ligar = [this](db::TClientDataSet& lista, const char* campo) {
        if (db::TField* f = cdsDados.FindField(campo)) {
            lista.Close();
            lista.SetDataSetField(f);
            if (!lista.Active()) lista.Open();
        }
    };
    ligar(cdsContatos, "qryContatos");
    ligar(cdsClasses, "qryClasses");
    // Must come after ligar: cdsClasses has these fields only once it is open.
    if (db::TField* f = cdsClasses.FindField("classe_id"))
        f->OnChange = [this](db::TField& campo) {
            ClasseAlterada(campo, "desc_classe", "classes", "acodclasse", "Classe já cadastrada!",
                           "Classe não cadastrada!");
        };
    if (db::TField* f = cdsClasses.FindField("subclasse_id"))
        f->OnChange = [this](db::TField& campo) {
            ClasseAlterada(campo, "desc_subclasse", "subclasses", "acodsubclasse", "Sub Classe já cadastrada!",
                           "Sub-Classe não cadastrada!");
        };
}

// Shared by classe_id and subclasse_id: rejects a value already in the list, then fills the
// description. The two uses differ only in the names and messages passed in.
void TFornecedores::ClasseAlterada(db::TField& campo, const char* campoDescricao, const char* tabela, const char* chave,
                                   const char* msgDuplicada, const char* msgNaoCadastrada) {
    // Writing to the field in here can fire OnChange again; the flag ends that second call at
    // once, and Guarda resets it even when the duplicate exception is thrown.
    if (trocandoClasse_ || campo.IsNull()) return;
    struct Guarda {
        bool& b;
        explicit Guarda(bool& v) : b(v) { b = true; }
        ~Guarda() { b = false; }
    } guarda(trocandoClasse_);
    const rtl::Variant valor = campo.Value();
    // Another stored row of the list with the same value (the row being
    // edited is read with its stored value, so it never matches itself).
    const rtl::Variant outro = cdsClasses.Lookup(campo.FieldName(), valor, "id");
    // A row being inserted has no stored counterpart, so any hit is a duplicate. Otherwise the ids
    // are compared: changing class 5 to 7 and back to 5 finds the row itself and passes.
    if (!outro.IsNull() && (cdsClasses.State() == db::dsInsert || outro != cdsClasses.FieldByName("id").Value())) {
        campo.Clear();
        cdsClasses.FieldByName(campoDescricao).Clear();
        throw rtl::Exception(msgDuplicada);
    }
    // Table and key names cannot be bound as parameters, so they are joined into the text; they
    // come from the literals in cdsDadosAfterOpen. The value typed is bound.
    const rtl::Variant descricao = pessoas::Valor(
        *Database(), *Transaction(), std::string("select adescricao from ") + tabela + " where " + chave + " = :codigo",
        {{"codigo", valor}});
    // An unknown code is cleared with a warning but no exception, so editing of the row goes on.
    if (descricao.IsNull()) {
        pessoas::MostrarAviso(msgNaoCadastrada);
        campo.Clear();
        cdsClasses.FieldByName(campoDescricao).Clear();
        return;
    }
    cdsClasses.FieldByName(campoDescricao).SetValue(descricao);
}

void TFornecedores::ValidarRepresentante(db::TField& campo) {
    if (campo.IsNull()) return;
    // Existing as a supplier is not enough: the code must be registered with type R. Null has
    // already passed, since a representative is optional.
    if (pessoas::Contar(*Database(), *Transaction(),
                        "select count(*) from fornecedor where acodfornecedor = :acodfornecedor  and atipocadastro = "
                        "'R' ",
                        {{"acodfornecedor", campo.Value()}}) == 0)
        throw core::EValidationError("Representante não cadastrado, verifique e tente novamente.");
}

// Runs for a row before it is written, in three steps: keys, accounting account, duplicate checks.
// Detail rows leave before the last one.
void TFornecedores::AntesDeGravar(db::TDataSet& src, db::TDataSet& delta, db::TUpdateKind kind) {
    if (&src == &qryDados) {
        if (kind == db::ukInsert) contaCriada_ = false;
        if (kind == db::ukInsert) {
            db::TField& codigo = delta.FieldByName("acodfornecedor");
            if (pessoas::Nulo(codigo.NewValue()))
                codigo.SetNewValue(rtl::Variant(db::GenId(*Database(), *Transaction(), "fornecedores_idgen", 1)));
            if (db::TField* alias = delta.FindField("fornecedor_id")) alias->SetNewValue(codigo.NewValue());
        }
        // Remembered for the contact and class rows, which could not know a code that is drawn
        // only now.
        codigoAplicando_ = NovoOuAntigo(delta.FieldByName("acodfornecedor"));
    } else if (kind == db::ukInsert) {
        const char* gerador = &src == &qryContatos ? "gen_fornecedores_contatos_id" : "gen_fornecedores_classes_id";
        // Replaces the provisional number from IdProvisorio, which is unique only within one list.
        delta.FieldByName("id").SetNewValue(rtl::Variant(db::GenId(*Database(), *Transaction(), gerador, 1)));
        delta.FieldByName("fornecedor_id").SetNewValue(codigoAplicando_);
    }
    // contaCriada_ limits this to one call for a new supplier: its own row makes the account and
    // sets the flag, and the contacts and classes inserted after it find it set.
    if (kind == db::ukInsert && !contaCriada_ && pessoas::CodCliente(*Database(), *Transaction()) == 4) {
        TContasContabeis::ContaFornecedor(*Database(), *Transaction(), codigoAplicando_.AsInteger());
        contaCriada_ = true;
    }
    if (&src != &qryDados) return;
    const std::string tipoCadastro = TextoDe(NovoOuAntigo(delta.FieldByName("atipocadastro")));
    const std::string tipoPessoa = TextoDe(NovoOuAntigo(delta.FieldByName("atipo")));
    if (kind == db::ukInsert) {
        // On insert both documents are checked, whatever atipo says. The CPF is compared with all
        // rows, without looking at atipocadastro, while the CNPJ check below is limited to the
        // same atipocadastro.
        const std::string cpf = TextoDe(delta.FieldByName("acpf").NewValue());
        if (!rtl::Trim(cpf).empty() &&
            pessoas::Contar(*Database(), *Transaction(), "select count(*) from fornecedor where acpf = :acpf",
                            {{"acpf", rtl::Variant(cpf)}}) > 0)
            throw core::EValidationError("Já existe um registro cadastrado com o mesmo CPF");
        const std::string cnpj = TextoDe(delta.FieldByName("acgc").NewValue());
        if (!rtl::Trim(cnpj).empty()) {
            core::TCriteriaPtr criteria = core::CriteriaFactory().NewCriteria();
            criteria->Add(core::Restricoes().Eq("acgc", rtl::Variant(cnpj)));
            const std::string ie = TextoDe(delta.FieldByName("acgf").NewValue());
            // CNPJ and IE are judged as a pair: the same CNPJ with another IE is accepted, and
            // without an IE only rows that also have none count as equal.
            criteria->Add(rtl::Trim(ie).empty() ? core::Restricoes().IsNull("acgf")
                                                : core::Restricoes().Eq("acgf", rtl::Variant(ie)));
            criteria->Add(core::Restricoes().Eq("atipocadastro", rtl::Variant(tipoCadastro)));
            if (pessoas::Contar(*Database(), *Transaction(),
                                "select count(*) from fornecedor c where " + criteria->WhereText()) > 0)
                throw core::EValidationError(
                    "Já existe um registro com o mesmo CNPJ e IE. Verifique e tente novamente");
        }
    } else if (kind == db::ukModify) {
        // The duplicate checks of a change follow the person-or-company kind.
        const rtl::Variant codigoAntigo = delta.FieldByName("acodfornecedor").OldValue();
        if (tipoPessoa == "F") {
            const std::string cpf = TextoDe(NovoOuAntigo(delta.FieldByName("acpf")));
            if (!rtl::Trim(cpf).empty()) {
                core::TCriteriaPtr criteria = core::CriteriaFactory().NewCriteria();
                // Leaves out the row being changed, which would otherwise match itself. The old
                // code is used because that is the one still in the table.
                criteria->Add(core::Restricoes().Ne("acodfornecedor", codigoAntigo));
                criteria->Add(core::Restricoes().Eq("atipocadastro", rtl::Variant(tipoCadastro)));
                criteria->Add(core::Restricoes().Eq("acpf", rtl::Variant(cpf)));
                if (pessoas::Contar(*Database(), *Transaction(),
                                    "select count(*) from fornecedor where " + criteria->WhereText()) > 0)
                    throw core::EValidationError("Já existe um registro cadastrado com o mesmo CPF");
            }
        } else if (tipoPessoa == "J") {
            const std::string cnpj = TextoDe(NovoOuAntigo(delta.FieldByName("acgc")));
            if (!rtl::Trim(cnpj).empty()) {
                core::TCriteriaPtr criteria = core::CriteriaFactory().NewCriteria();
                criteria->Add(core::Restricoes().Ne("acodfornecedor", codigoAntigo));
                criteria->Add(core::Restricoes().Eq("acgc", rtl::Variant(cnpj)));
                const std::string ie = TextoDe(NovoOuAntigo(delta.FieldByName("acgf")));
                criteria->Add(rtl::Trim(ie).empty() ? core::Restricoes().IsNull("acgf")
                                                    : core::Restricoes().Eq("acgf", rtl::Variant(ie)));
                criteria->Add(core::Restricoes().Eq("atipocadastro", rtl::Variant(tipoCadastro)));
                if (pessoas::Contar(*Database(), *Transaction(),
                                    "select count(*) from fornecedor c where " + criteria->WhereText()) > 0)
                    throw core::EValidationError(
                        "Já existe um registro com o mesmo CNPJ e IE. Verifique e tente novamente");
            }
        }
    }
}

void TFornecedores::DepoisDeGravar(db::TDataSet& src, db::TDataSet& delta, db::TUpdateKind kind) {
    if (&src != &qryDados) return;
    if (kind == db::ukInsert) {
        const std::int32_t codigo = NovoOuAntigo(delta.FieldByName("acodfornecedor")).AsInteger();
        TContas contas(Database(), Transaction());
        // %.4d pads to at least four digits: 37 gives F/0037 and 12345 gives F/12345.
        // VincularFornecedor is called on the same object right after, so the account must have
        // been created first.
        contas.CriarConta(rtl::Format("F/%.4d", codigo), std::to_string(codigo), rtl::Date(), rtl::Currency{}, false,
                          false, rtl::Currency{}, false, rtl::Variant::Null());
        contas.VincularFornecedor(rtl::Variant(codigo));
    } else if (kind == db::ukModify) {
        pessoas::EspelharAlteracoes(*Database(), *Transaction(), delta, pessoas::TOrigemEspelho::Fornecedor);
    } else {
        // A deleted row has only old values, so the log text is taken from those.
        auto antigo = [&](const char* c) { return TextoDe(delta.FieldByName(c).OldValue()); };
        const bool juridica = antigo("atipo") == "J";
        std::string fones;
        // Joins the numbers that are filled in with " / ": with no afone but both others, the
        // result is acelular / whatsapp, without a leading separator.
        for (const char* c : {"afone", "acelular", "whatsapp"}) {
            const std::string f = antigo(c);
            if (f.empty()) continue;
            fones += (fones.empty() ? "" : " / ") + f;
        }
        const rtl::Variant codigo = delta.FieldByName("acodfornecedor").OldValue();
        pessoas::LogEvento(*Database(), *Transaction(), 3,
                           rtl::Format("Fornecedor Excluído: %.5d-%s %s: %s %s: %s Fone: %s",
                                       pessoas::Nulo(codigo) ? 0 : codigo.AsInteger(), antigo("arazaosocial"),
                                       juridica ? "CNPJ" : "CPF", juridica ? antigo("acgc") : antigo("acpf"),
                                       juridica ? "IE" : "RG", juridica ? antigo("acgf") : antigo("arg"), fones),
                           UsuarioLogado());
    }
}

bool TFornecedores::Abrir(const std::vector<std::string>& where, const std::string& ordem, const rtl::Variant& codigo) {
    return ReabrirClientePorConsulta(qryDados, cdsDados, where, ordem, [&] {
        // Only Localizar writes :fornecedor_id into its restrictions; for the other searches there
        // is no such parameter and nothing is set.
        if (db::TParam* p = qryDados.Params().FindParam("fornecedor_id"))
            p->SetValue(pessoas::Nulo(codigo) ? rtl::Variant::Null() : codigo);
    });
}

bool TFornecedores::Localizar(const rtl::Variant& chave) {
    std::string tipos;
    // 15 is 1 + 2 + 4 + 8, all four types, so like -1 it needs no restriction. 3 gives
    // f.atipocadastro in ('F','R'). These bits are not those of AbrirLista, where 1 and 2 stand
    // for the person kind.
    if (TiposCadastro != 15 && TiposCadastro != -1) {
        auto incluir = [&](const char* t) { tipos += std::string(tipos.empty() ? "" : ",") + t; };
        if (TiposCadastro & 1) incluir("'F'");
        if (TiposCadastro & 4) incluir("'B'");
        if (TiposCadastro & 2) incluir("'R'");
        if (TiposCadastro & 8) incluir("'T'");
        tipos = "f.atipocadastro in (" + tipos + ")";
    }
    // Suppliers of another company are not found here, while Existe looks at the whole table.
    return Abrir({"f.acodempresa = " + core::QuotedSqlStr(EmpresaAtual()), tipos, "f.acodfornecedor = :fornecedor_id"},
                 "f.acodfornecedor", chave);
}

bool TFornecedores::AbrirLista(const std::string& ordem, std::int32_t opcoes) {
    std::string tipos, pessoas;
    // 63 has all six bits set. The values 1 and 2 choose atipo, 4 to 32 choose atipocadastro, and
    // a group with no bit set adds no filter: 33 (32 + 1) lists type F with kind F, and 48 (32 +
    // 16) lists types F and B without restricting atipo.
    if (opcoes != -1 && opcoes != 63) {
        std::string lista;
        auto incluir = [](std::string& l, const char* t) { l += std::string(l.empty() ? "" : ",") + t; };
        if (opcoes & 32) incluir(lista, "'F'");
        if (opcoes & 4) incluir(lista, "'R'");
        if (opcoes & 16) incluir(lista, "'B'");
        if (opcoes & 8) incluir(lista, "'T'");
        if (!lista.empty()) tipos = "f.atipocadastro in (" + lista + ")";
        std::string kinds;
        if (opcoes & 1) incluir(kinds, "'F'");
        if (opcoes & 2) incluir(kinds, "'J'");
        if (!kinds.empty()) pessoas = "f.atipo in (" + kinds + ")";
    }
    return Abrir({"f.acodempresa = " + core::QuotedSqlStr(EmpresaAtual()), tipos, pessoas}, ordem, {});
}

bool TFornecedores::Existe(const rtl::Variant& chave) {
    return pessoas::Contar(*Database(), *Transaction(),
                           "select count(*) from fornecedor where acodfornecedor = " +
                               core::QuotedSqlStr(rtl::VarToStr(chave))) > 0;
}

bool TFornecedores::LocalizarPorDocumento(const std::string& documento) {
    // The document is compared as text with both columns, so it must be written the way it is
    // stored.
    const std::string doc = core::QuotedSqlStr(documento);
    return Abrir(
        {"f.acodempresa = " + core::QuotedSqlStr(EmpresaAtual()), "f.acgc = " + doc + " or f.acpf = " + doc + " "},
        "f.acodfornecedor", {});
}

bool TFornecedores::LocalizarNomeTransportadora(db::Database& banco, db::Transaction& transacao,
                                                const std::string& codigo, std::string& nome) {
    // Cleared first, so the caller gets an empty name when false is returned. Only rows of type T
    // are accepted.
    nome.clear();
    const rtl::Variant v = pessoas::Valor(
        banco, transacao, "select arazaosocial from fornecedor where acodfornecedor = :codigo and atipocadastro = 'T'",
        {{"codigo", rtl::Variant(codigo)}});
    if (v.IsNull()) return false;
    nome = rtl::VarToStr(v);
    return true;
}

std::int32_t TFornecedores::DiasAtualizacaoPrecos(db::Database& banco, db::Transaction& transacao,
                                                  const rtl::Variant& codigo) {
    // Opens a complete module for one number, and with it the company and type filters of
    // Localizar apply; a supplier they leave out gives 0 too.
    TFornecedores fornecedores(&banco, &transacao);
    if (!fornecedores.Localizar(codigo)) return 0;
    return fornecedores.GetDias_Atualizacao_Precos();
}

// These accessors work on cdsDados, not on qryDados, so they show changes that have not been saved
// yet.
rtl::Variant TFornecedores::GetCodigo() { return cdsDados.FieldByName("ACodFornecedor").Value(); }
std::string TFornecedores::GetNome() { return cdsDados.FieldByName("arazaosocial").AsString(); }
void TFornecedores::SetCodigo(const rtl::Variant& valor) { cdsDados.FieldByName("ACodFornecedor").SetValue(valor); }
void TFornecedores::SetNome(const std::string& valor) { cdsDados.FieldByName("arazaosocial").SetAsString(valor); }
void TFornecedores::SetRazaoSocial(const std::string& valor) {
    cdsDados.FieldByName("arazaosocial").SetAsString(valor);
}
std::string TFornecedores::GetRazaoSocial() { return cdsDados.FieldByName("arazaosocial").AsString(); }
void TFornecedores::SetFantasia(const std::string& valor) { cdsDados.FieldByName("afantasia").SetAsString(valor); }
std::string TFornecedores::GetFantasia() { return cdsDados.FieldByName("afantasia").AsString(); }
void TFornecedores::SetRepresentante_ID(const rtl::Variant& valor) {
    cdsDados.FieldByName("Representante_ID").SetValue(valor);
}
rtl::Variant TFornecedores::GetRepresentante_ID() { return cdsDados.FieldByName("Representante_ID").Value(); }
void TFornecedores::SetATipoCadastro(const std::string& valor) {
    cdsDados.FieldByName("ATipoCadastro").SetAsString(valor);
}
std::string TFornecedores::GetATipoCadastro() { return cdsDados.FieldByName("ATipoCadastro").AsString(); }
bool TFornecedores::GetLinativo() { return pessoas::Flag(cdsDados.FieldByName("linativo")); }
std::int32_t TFornecedores::GetDias_Atualizacao_Precos() {
    return cdsDados.FieldByName("dias_atualizacao_precos").AsInteger();
}

}  // namespace brevanto
