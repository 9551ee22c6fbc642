/*
 * Builds the provider and client datasets that edit a customer together with five detail lists:
 * attachments, commercial references, employer, further addresses and payment forms. The detail
 * queries follow qryDados through :acodcliente, and each open of cdsDados hands their rows to the
 * client datasets as nested dataset fields and attaches the field handlers again. Those handlers
 * fill dependent fields while the user edits, with guarda_ keeping the address handlers from
 * setting each other off. On saving, the customer row must pass through AntesDeGravarRegistro
 * before its details, because the code remembered there becomes the cliente_id of every inserted
 * detail row.
 */
#include "dmClientesMD.h"

#include "db/Field.h"
#include "db/Firebird.h"
#include "dmCEPS.h"
#include "dmCidades.h"
#include "dmUsuarios.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uUFs.h"
#include "rtl/CodePage.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uPessoasAmbiente.h"
#include "uValidadorCampos.h"

namespace brevanto {

namespace {

// Raises a flag for the length of a scope and puts back the value it found, also when an exception
// leaves the scope. Restoring the old value instead of false matters when guards nest: an inner
// guard that finds true leaves true, so the outer one keeps its protection.
struct TGuarda {
    bool& b;
    bool antes;
    explicit TGuarda(bool& v) : b(v), antes(v) { b = true; }
    ~TGuarda() { b = antes; }
};

// Names the dataset does not have are skipped, so one list can serve both a query and the nested
// rows made from it.
void Rotular(db::TDataSet& ds, std::initializer_list<std::pair<const char*, const char*>> rotulos) {
    for (auto& r : rotulos)
        if (db::TField* f = ds.FindField(r.first)) f->SetDisplayLabel(r.second);
}

void Ocultar(db::TDataSet& ds, std::initializer_list<const char*> campos) {
    for (const char* c : campos)
        if (db::TField* f = ds.FindField(c)) f->SetVisible(false);
}

// Replaces whatever OnValidate the field had, so a second call for the same field leaves just the
// later check in force. A missing field is ignored.
void Validar(db::TDataSet& ds, const char* campo, std::function<void(db::TField&)> f) {
    if (db::TField* c = ds.FindField(campo)) c->OnValidate = std::move(f);
}

// Keys such as id are filled in only when the row is saved, so a row must be able to be posted in
// memory while they are still Null.
void NaoRequerido(db::TDataSet& ds) {
    for (db::TField* f : ds.Fields()) f->SetRequired(false);
}

// The labels, formats and hidden fields of the commercial references, on the
// detail query and on the customer's nested rows the windows show.
void CamposReferencias(db::TDataSet& ds) {
    NaoRequerido(ds);
    Ocultar(ds, {"id", "cliente_id", "usuario_id"});
    for (const char* c : {"cliente_desde", "data_ult_compra"})
        if (db::TField* f = ds.FindField(c)) f->SetDisplayFormat("dd/mm/yyyy");
    if (db::TField* f = ds.FindField("data_hora_atual")) f->SetDisplayFormat("dd/mm/yyyy hh:nn:ss");
    for (const char* c : {"vr_maior_compra", "limite_credito"})
        if (db::TField* f = ds.FindField(c)) f->SetDisplayFormat("###,###,##0.00");
    Rotular(ds, {{"id", "Código"},
                 {"cliente_id", "Cód. Cliente"},
                 {"nome_empresa", "Nome"},
                 {"fone", "Fone"},
                 {"cliente_desde", "Cliente Desde"},
                 {"limite_credito", "Limite de Crédito"},
                 {"data_hora_atual", "Data/Hora"},
                 {"prazo_pgto", "Prazo"},
                 {"data_ult_compra", "Data Ult. Compra"},
                 {"vr_maior_compra", "Vr. Maior Compra"},
                 {"contato", "Contato"},
                 {"usuario_id", "Cód. Usuário"},
                 {"observacoes", "Observações"}});
}

// The name of an address type ("R" Residencial...); another text as it is.
std::string NomeTipoEndereco(const std::string& codigo) {
    if (codigo == "R") return "Residencial";
    if (codigo == "C") return "Comercial";
    if (codigo == "F") return "Faturamento";
    if (codigo == "O") return "Outro";
    // OnSetText of the address type relies on this: a result equal to its argument means the code
    // is unknown. A new type needs its line above, or it will be refused on entry.
    return codigo;
}

// The labels of the further addresses (query and nested rows).
void CamposEnderecos(db::TDataSet& ds) {
    NaoRequerido(ds);
    Ocultar(ds, {"id"});
    Rotular(ds, {{"id", "Código"},
                 {"aendereco", "Endereço"},
                 {"acep", "CEP"},
                 {"abairro", "Bairro"},
                 {"acidade", "Cidade"},
                 {"auf", "UF"},
                 {"cod_pais", "Cód. País"},
                 {"nnumero", "Número"},
                 {"cod_municipio", "Cód. Município"},
                 {"aponto_referencia", "Ponto de Referência"},
                 {"descricao", "Nome do Local"},
                 {"desc_tipo", "Tipo de Endereço"},
                 {"tipo", "Tipo de Endereço"},
                 {"principal", "Padrão"}});
}

}  // namespace

// The postal code lookup is only stored here and is handed to TCEPS at the first search. Montar
// opens two queries, so the database and transaction must already be usable when the object is
// constructed.
TClientesMD::TClientesMD(db::Database* database, db::Transaction* transaction, TCEPS::TConsultaCep consultaCep)
    : TClientes(database, transaction),
      qryAnexos("qryAnexos"),
      qryRefComerciais("qryRefComerciais"),
      qryEmpregador("qryEmpregador"),
      qryEnderecos("qryEnderecos"),
      qryFormasPgto("qryFormasPgto"),
      cdsAnexos("cdsAnexos"),
      cdsRefComerciais("cdsRefComerciais"),
      cdsEmpregador("cdsEmpregador"),
      cdsEnderecos("cdsEnderecos"),
      cdsFormasPgto("cdsFormasPgto"),
      qryRegioes("qryRegioes"),
      qryCidades("qryCidades"),
      qryPaises("qryPaises"),
      qryPerfisPgto("qryPerfisPgto"),
      consultaCep_(std::move(consultaCep)) {
    Montar();
}

// The nested lists close before cdsDados, whose dataset fields they read from. Exceptions stop
// here, since one leaving a destructor would end the program.
TClientesMD::~TClientesMD() {
    try {
        for (db::TClientDataSet* c : {&cdsAnexos, &cdsRefComerciais, &cdsEmpregador, &cdsEnderecos, &cdsFormasPgto})
            c->Close();
        cdsDados.Close();
    } catch (...) {
    }
}

// Runs once, from the constructor. It sets the SQL, the master links and the handlers that survive
// a reopen; handlers tied to fields of the client datasets wait for cdsDadosAfterOpen, when those
// fields exist.
void TClientesMD::Montar() {
    for (db::TIBQuery* q : {&qryAnexos, &qryRefComerciais, &qryEmpregador, &qryEnderecos, &qryFormasPgto, &qryRegioes,
                            &qryCidades, &qryPaises, &qryPerfisPgto})
        RegistrarQuery(*q);
    qryAnexos.SQL().SetText(
        "select ca.id, ca.cliente_id, ca.usuario_id, u.anomeusuario, ca.descricao, ca.conteudo, ca.nome_arquivo, "
        "ca.data_hora\r\n"
        "from cliente_anexos ca inner join usuarios u on (ca.usuario_id = u.acodusuario)\r\n"
        "where ca.cliente_id = :acodcliente\r\n"
        "order by  ca.data_hora");
    qryRefComerciais.SQL().SetText(
        "select id, cliente_id, nome_empresa, fone, cliente_desde, limite_credito, data_hora_atual, prazo_pgto, "
        "data_ult_compra, vr_maior_compra, contato, observacoes, usuario_id\r\nfrom cliente_ref_comerciais\r\nwhere "
        "cliente_id = :acodcliente\r\n"
        "order by data_hora_atual");
    qryEmpregador.SQL().SetText("select * from cliente_empregador\r\nwhere cliente_id = :acodcliente");
    // desc_tipo and nome_pais are computed or joined for display and are not columns of
    // clientes_enderecos, so OnUpdateData has to keep them out of the generated SQL.
    qryEnderecos.SQL().SetText(
        "select ce.*, case ce.tipo when 'R' then 'Residencial' when 'C' then 'Comercial' when 'F' then "
        "'Faturamento' when 'O' then 'Outros' end desc_tipo, p.nome nome_pais\r\n"
        "from clientes_enderecos ce left join paises p on (p.codigo = ce.cod_pais)\r\n"
        "where ce.cliente_id = :acodcliente");
    // The CASE turns the stored flag into a readable word, with ascii_char(227) supplying the
    // accented letter so that the statement stays plain ASCII. FormaPgtoAlterada produces the same
    // two words for rows that were not read by this query.
    qryFormasPgto.SQL().SetText(
        "select cf.*, f.descricao, case when f.linativo = 'T' then 'Sim' else 'N' || ascii_char(227) || 'o' end "
        "linativo\r\nfrom cliente_formas_pgto cf left join formas_pgto f on (f.codigo = cf.pgto_id)\r\n"
        "where cf.cliente_id = :acodcliente\r\norder by cf.pgto_id");
    // Links each detail to the customer query, which supplies :acodcliente from its current row.
    // The parameter must therefore keep the name of the customer's key column.
    for (db::TIBQuery* q : {&qryAnexos, &qryRefComerciais, &qryEmpregador, &qryEnderecos, &qryFormasPgto})
        q->SetDataSource(&qryDados);

    qryRegioes.SQL().SetText("select * from regioes order by AUF");
    qryCidades.SQL().SetText(
        "select CIDADE_COD_IBGE, cidade_descricao\r\nfrom cidade\r\nwhere uf_cod_ibge = :acoduf\r\n"
        "order by cidade_descricao");
    // The cities follow the current row of qryRegioes: its acoduf fills :acoduf, so moving to
    // another state changes the list.
    qryCidades.SetDataSource(&qryRegioes);
    qryPaises.SQL().SetText("select * from paises");
    qryPerfisPgto.SQL().SetText("select * from perfis_pgto");

    qryAnexos.AfterOpen = [](db::TDataSet& ds) {
        NaoRequerido(ds);
        Ocultar(ds, {"id", "cliente_id", "usuario_id"});
        Rotular(ds, {{"id", "Código"},
                     {"cliente_id", "Cód. Cliente"},
                     {"usuario_id", "Cód. Usuário"},
                     {"anomeusuario", "Nome Usuário"},
                     {"descricao", "Descrição"},
                     {"conteudo", "Conteúdo"},
                     {"nome_arquivo", "Nome do Arquivo"},
                     {"data_hora", "Data/Hora"}});
    };
    PrepararEnderecos();
    PrepararEmpregador();
    PrepararReferencias();
    PrepararFormasPgto();

    // With this option the provider sends no deletes for the details of a deleted customer and
    // leaves them to the cascade in the database.
    dspDados.Options |= db::poCascadeDeletes;
    // Several of the queries join other tables, so the provider is told which single table each
    // one writes. The choice goes by the address of the dataset, and a dataset not listed leaves
    // the name as the provider had it.
    dspDados.OnGetTableName = [this](db::TDataSetProvider&, db::TDataSet& ds, std::string& tabela) {
        if (&ds == &qryDados)
            tabela = "CLIENTE";
        else if (&ds == &qryRefComerciais)
            tabela = "CLIENTE_REF_COMERCIAIS";
        else if (&ds == &qryAnexos)
            tabela = "CLIENTE_ANEXOS";
        else if (&ds == &qryEmpregador)
            tabela = "CLIENTE_EMPREGADOR";
        else if (&ds == &qryEnderecos)
            tabela = "CLIENTES_ENDERECOS";
        else if (&ds == &qryFormasPgto)
            tabela = "CLIENTE_FORMAS_PGTO";
    };
    // Tells the two kinds of delta apart by column: only the customer's has ACODCLIENTE, as the
    // details carry CLIENTE_ID. The early return keeps the detail rules below away from the
    // customer row. Keys are made not required because AntesDeGravarRegistro supplies them during
    // the save.
    dspDados.OnUpdateData = [](db::TDataSetProvider&, db::TDataSet& delta) {
        if (db::TField* f = delta.FindField("ACODCLIENTE")) {
            f->SetProviderFlags(db::pfInUpdate | db::pfInWhere | db::pfInKey);
            f->SetRequired(false);
            return;
        }
        if (db::TField* id = delta.FindField("ID")) {
            id->SetProviderFlags(db::pfInUpdate | db::pfInWhere | db::pfInKey);
            id->SetRequired(false);
        }
        // These come from joins or a CASE expression. Zero flags keep them out of both the SET and
        // the WHERE parts, where the database would reject them as unknown columns.
        for (const char* c : {"ANOMEUSUARIO", "DESC_TIPO", "NOME_PAIS"})
            if (db::TField* f = delta.FindField(c)) f->SetProviderFlags(0);
        // PGTO_ID marks the payment forms, the one detail where DESCRICAO and LINATIVO are joined
        // from formas_pgto. The test is needed because attachments and addresses have a descricao
        // of their own that must be saved. ID also loses its key flag here, replacing the setting
        // made above.
        if (delta.FindField("PGTO_ID")) {
            for (const char* c : {"DESCRICAO", "LINATIVO"})
                if (db::TField* f = delta.FindField(c)) f->SetProviderFlags(0);
            if (db::TField* id = delta.FindField("ID")) id->SetProviderFlags(db::pfInUpdate | db::pfInWhere);
        }
    };

    // Both lookup lists open once and stay open; qryRegioes also has to be open to feed
    // qryCidades.
    qryRegioes.Open();
    qryPaises.Open();
}

void TClientesMD::PrepararEnderecos() {
    qryEnderecos.AfterOpen = [](db::TDataSet& ds) { CamposEnderecos(ds); };
    // Starting values of a new address, set under the guard so that no address change handler
    // reacts to them. The id and cliente_id are left to AntesDeGravarRegistro.
    cdsEnderecos.OnNewRecord = [this](db::TDataSet& ds) {
        TGuarda g(guarda_);
        ds.FieldByName("cod_pais").SetAsString("1058");
        ds.FieldByName("nnumero").SetValue(rtl::Variant(0));
        ds.FieldByName("tipo").SetAsString("R");
        pessoas::SetFlag(ds.FieldByName("principal"), false);
    };
    // Last check before an address enters the list: the city must belong to the state, then the
    // country must exist. An exception here cancels the post and leaves the row in edit.
    cdsEnderecos.BeforePost = [this](db::TDataSet& ds) {
        if (!TCidades::MunicipioPertenceUF(*Database(), *Transaction(), ds.FieldByName("acidade").AsString(),
                                           ds.FieldByName("auf").AsString()))
            throw core::EValidationError(
                "O município não corresponde a UF informada e/ou é inválido. Verifique e tente novamente.");
        // The country is checked in two steps, code to name and then a count of that name. A Null
        // name equals nothing in SQL, so the count is 0 and the post is refused.
        const rtl::Variant nome =
            pessoas::Valor(*Database(), *Transaction(), "select nome from paises where codigo = :codigo",
                           {{"codigo", ds.FieldByName("cod_pais").Value()}});
        if (pessoas::Contar(*Database(), *Transaction(), "select count(*) from paises where nome = :nome",
                            {{"nome", nome}}) == 0)
            throw core::EValidationError("País informado inválido. Verifique e tente novamente.");
    };
}

void TClientesMD::PrepararEmpregador() {
    qryEmpregador.AfterOpen = [](db::TDataSet& ds) {
        NaoRequerido(ds);
        Ocultar(ds, {"id", "cliente_id", "usuario_id"});
        Rotular(ds, {{"id", "Código"},
                     {"cliente_id", "Cód. Cliente"},
                     {"arazaosocial", "Razão Social"},
                     {"anomefantasia", "Nome Fantasia"},
                     {"aendereco", "Endereço"},
                     {"acep", "CEP"},
                     {"abairro", "Bairro"},
                     {"acidade", "Cidade"},
                     {"auf", "UF"},
                     {"afone", "Fone"},
                     {"acgc", "CNPJ"},
                     {"acgf", "CGF"},
                     {"aemail", "E-Mail"},
                     {"aenderecoweb", "Web Site"},
                     {"afax", "Fax"},
                     {"nnumero", "Número"},
                     {"im", "Inscr. Municipal"},
                     {"cargo", "Cargo"},
                     {"data_hora_atual", "Data/Hora"},
                     {"usuario_id", "Cód. Usuário"}});
    };
    // The cliente_id set here is provisional: for a customer not yet saved the final code is
    // unknown, and AntesDeGravarRegistro overwrites it on insert.
    cdsEmpregador.OnNewRecord = [this](db::TDataSet& ds) {
        ds.FieldByName("data_hora_atual").SetValue(rtl::Variant::FromDate(rtl::Now()));
        ds.FieldByName("nnumero").SetValue(rtl::Variant(0));
        ds.FieldByName("cliente_id").SetValue(GetCodigo());
        ds.FieldByName("usuario_id").SetValue(rtl::Variant(UsuarioLogado()));
    };
}

void TClientesMD::PrepararReferencias() {
    qryRefComerciais.AfterOpen = [](db::TDataSet& ds) { CamposReferencias(ds); };
    // Amounts start at 0 rather than Null. As with the employer, cliente_id is replaced by the
    // code of the saved customer when the row is inserted.
    cdsRefComerciais.OnNewRecord = [this](db::TDataSet& ds) {
        ds.FieldByName("data_hora_atual").SetValue(rtl::Variant::FromDate(rtl::Now()));
        ds.FieldByName("vr_maior_compra").SetValue(rtl::Variant(0));
        ds.FieldByName("limite_credito").SetValue(rtl::Variant(0));
        ds.FieldByName("cliente_id").SetValue(GetCodigo());
        ds.FieldByName("usuario_id").SetValue(rtl::Variant(UsuarioLogado()));
    };
}

void TClientesMD::PrepararFormasPgto() {
    qryFormasPgto.AfterOpen = [](db::TDataSet& ds) {
        for (const char* c : {"id", "cliente_id"})
            if (db::TField* f = ds.FindField(c)) f->SetRequired(false);
        Rotular(ds, {{"pgto_id", "Cód"}, {"descricao", "Descrição"}});
    };
}

// Runs at every open of cdsDados, because the nested fields are found by name only then. The base
// class goes first; after that the lists are linked, labelled and given their handlers, in that
// order, since a list without an open dataset has no fields to configure.
void TClientesMD::cdsDadosAfterOpen() {
    TClientes::cdsDadosAfterOpen();
    // Binds one list to the dataset field named after its detail query. The list is closed before
    // its source changes and reopened if the assignment did not do so. When cdsDados lacks the
    // field, the list is left alone and the Active() tests below decide whether it is configured.
    auto ligar = [this](db::TClientDataSet& lista, const char* campo) {
        if (db::TField* f = cdsDados.FindField(campo)) {
            lista.Close();
            lista.SetDataSetField(f);
            if (!lista.Active()) lista.Open();
            if (db::TField* id = lista.FindField("id")) id->SetRequired(false);
        }
    };
    ligar(cdsAnexos, "qryAnexos");
    ligar(cdsRefComerciais, "qryRefComerciais");
    ligar(cdsEmpregador, "qryEmpregador");
    ligar(cdsEnderecos, "qryEnderecos");
    ligar(cdsFormasPgto, "qryFormasPgto");
    // The nested rows show what their queries show.
    if (cdsRefComerciais.Active()) CamposReferencias(cdsRefComerciais);
    if (cdsEnderecos.Active()) CamposEnderecos(cdsEnderecos);
    // The lambdas call virtual methods, so a derived class changes the check by overriding
    // ValidarVendedor or ValidarCorretor, without attaching handlers again.
    Validar(cdsDados, "vendedor_id", [this](db::TField& f) { ValidarVendedor(f); });
    Validar(cdsDados, "corretor_id", [this](db::TField& f) { ValidarCorretor(f); });

    if (cdsEnderecos.Active()) {
        // Validation comes before the change event, so EnderecoCepAlterado searches only with a
        // postal code that ValidarCEP has let through.
        Validar(cdsEnderecos, "acep", TValidadorCampos::ValidarCEP);
        Validar(cdsEnderecos, "nnumero", TValidadorCampos::ValidarSoNumeros);
        if (db::TField* f = cdsEnderecos.FindField("acep"))
            f->OnChange = [this](db::TField& c) { EnderecoCepAlterado(c); };
        if (db::TField* f = cdsEnderecos.FindField("acidade"))
            f->OnChange = [this](db::TField& c) { EnderecoCidadeAlterada(c); };
        if (db::TField* f = cdsEnderecos.FindField("cod_municipio"))
            f->OnChange = [this](db::TField& c) { EnderecoMunicipioAlterado(c); };
        if (db::TField* f = cdsEnderecos.FindField("auf"))
            f->OnChange = [this](db::TField& c) { EnderecoUFAlterada(c); };
        // The type shows its name; the code or the name typed stores the code.
        if (db::TField* f = cdsEnderecos.FindField("tipo")) {
            // Display text is the full name, while an editor receives the bare code: a stored "C"
            // shows as Comercial in the grid and as C when edited.
            f->OnGetText = [](db::TField& campo, std::string& texto, bool exibicao) {
                texto = rtl::Trim(campo.AsString());
                if (exibicao) texto = NomeTipoEndereco(texto);
            };
            f->OnSetText = [](db::TField& campo, const std::string& texto) {
                const std::string t = rtl::AnsiUpperCase(rtl::Trim(texto));
                if (t.empty()) {
                    campo.Clear();
                    return;
                }
                // Only the first letter decides. Typing "residencial" gives "RESIDENCIAL", then
                // "R", which is stored; "X" comes back unchanged from NomeTipoEndereco and is
                // refused. Empty text clears the field before this point, so substr has a
                // character to take.
                const std::string codigo = t.substr(0, 1);
                if (NomeTipoEndereco(codigo) == codigo)
                    throw core::EValidationError(
                        "Tipo de endereço inválido: informe R (Residencial), C (Comercial), F (Faturamento) ou O "
                        "(Outro)");
                campo.SetAsString(codigo);
            };
        }
    }
    if (cdsEmpregador.Active()) {
        Validar(cdsEmpregador, "acep", TValidadorCampos::ValidarCEP);
        Validar(cdsEmpregador, "afone", TValidadorCampos::ValidarTelefone);
        Validar(cdsEmpregador, "afax", TValidadorCampos::ValidarTelefone);
        Validar(cdsEmpregador, "acgc", TClientes::ValidarCNPJ);
        Validar(cdsEmpregador, "aemail", TValidadorCampos::ValidarEmail);
        Validar(cdsEmpregador, "aenderecoweb", TValidadorCampos::ValidarURL);
        Validar(cdsEmpregador, "nnumero", TValidadorCampos::ValidarSoNumeros);
        if (db::TField* f = cdsEmpregador.FindField("acep"))
            f->OnChange = [this](db::TField& c) { EmpregadorCepAlterado(c); };
    }
    if (cdsRefComerciais.Active()) {
        Validar(cdsRefComerciais, "fone", TValidadorCampos::ValidarTelefone);
        Validar(cdsRefComerciais, "cliente_desde", TValidadorCampos::ValidarData);
        Validar(cdsRefComerciais, "data_ult_compra", TValidadorCampos::ValidarData);
        Validar(cdsRefComerciais, "vr_maior_compra", TValidadorCampos::ValidarValor);
        Validar(cdsRefComerciais, "limite_credito", TValidadorCampos::ValidarValor);
        // The notes are read and written whole; the grid shows their first
        // kCaracteresObservacoesGrade characters, an editor gets all of them.
        if (db::TField* f = cdsRefComerciais.FindField("observacoes"))
            f->OnGetText = [](db::TField& campo, std::string& texto, bool exibicao) {
                texto = campo.AsString();
                // The length is counted in characters, not bytes, so accented text is never cut in
                // the middle of a letter.
                if (exibicao && rtl::Utf8Length(texto) > kCaracteresObservacoesGrade)
                    texto = rtl::Utf8Copy(texto, 1, kCaracteresObservacoesGrade);
            };
    }
    if (cdsFormasPgto.Active()) {
        if (db::TField* f = cdsFormasPgto.FindField("pgto_id")) {
            f->OnSetText = [](db::TField& campo, const std::string& texto) {
                if (rtl::Trim(texto).empty())
                    campo.Clear();
                else
                    campo.SetAsString(rtl::Format("%.2d", rtl::StrToInt(rtl::Trim(texto))));
            };
            f->OnChange = [this](db::TField& c) { FormaPgtoAlterada(c); };
        }
    }
}

// Creates the postal code object at the first search and keeps it for later ones. The transaction
// is compared on every call, so after this object moves to another transaction the search follows
// it. The reference stays owned by ceps_.
TCEPS& TClientesMD::CepsParaConsulta() {
    if (!ceps_)
        ceps_ = std::make_unique<TCEPS>(Database(), Transaction(), consultaCep_);
    else if (ceps_->Transaction() != Transaction())
        ceps_->SetTransaction(Transaction());
    return *ceps_;
}

// Fills the address from the postal code. A Null code leaves the typed address alone, whereas a
// code that is not found clears all six dependent fields.
void TClientesMD::EnderecoCepAlterado(db::TField& campo) {
    if (campo.IsNull()) return;
    // Without the guard, assigning auf would run EnderecoUFAlterada and assigning acidade would
    // start a search for the municipality, both working against the values being copied here.
    TGuarda g(guarda_);
    TCEPS* ceps = &CepsParaConsulta();
    db::TDataSet& ds = cdsEnderecos;
    if (ceps->Localizar(rtl::Variant(campo.AsString()))) {
        ds.FieldByName("aendereco").SetAsString(ceps->GetLogradouroCompleto());
        ds.FieldByName("abairro").SetAsString(ceps->GetBairro_Descricao());
        ds.FieldByName("auf").SetAsString(ceps->GetAUF());
        ds.FieldByName("acidade").SetAsString(ceps->GetCidade_Descricao());
        ds.FieldByName("cod_municipio").SetAsString(ceps->GetCidade_Cod_Ibge());
        ds.FieldByName("cod_pais").SetAsString("1058");
    } else {
        for (const char* c : {"aendereco", "abairro", "auf", "acidade", "cod_municipio", "cod_pais"})
            ds.FieldByName(c).Clear();
    }
}

// Finds the municipality code from the city name and the state already in the row. Choosing the
// state clears the city, so the state has to be entered first. A change made by another address
// handler is ignored through guarda_.
void TClientesMD::EnderecoCidadeAlterada(db::TField& campo) {
    if (guarda_) return;
    TGuarda g(guarda_);
    db::TField& municipio = cdsEnderecos.FieldByName("cod_municipio");
    if (campo.IsNull()) {
        municipio.Clear();
        return;
    }
    // The same city name can exist in several states, hence the state in the condition. An empty
    // state is passed as Null, which matches no row, so cod_municipio ends up cleared rather than
    // holding a guess.
    const std::string uf = core::SiglaUFParaCodigo(cdsEnderecos.FieldByName("auf").AsString());
    const rtl::Variant codigo = pessoas::Valor(
        *Database(), *Transaction(),
        "select cidade_cod_ibge from cidade where cidade_descricao = :cidade_descricao and uf_cod_ibge = :uf_cod_ibge",
        {{"cidade_descricao", rtl::Variant(campo.AsString())},
         {"uf_cod_ibge", uf.empty() ? rtl::Variant::Null() : rtl::Variant(rtl::StrToInt(uf))}});
    if (codigo.IsNull())
        municipio.Clear();
    else
        municipio.SetValue(codigo);
}

// The reverse of EnderecoCidadeAlterada: the municipality code determines both city and state, and
// an unknown or Null code clears both.
void TClientesMD::EnderecoMunicipioAlterado(db::TField& campo) {
    if (guarda_) return;
    // Setting auf below would otherwise trigger EnderecoUFAlterada, which would erase the city
    // just filled in and the very code being entered.
    TGuarda g(guarda_);
    db::TDataSet& ds = cdsEnderecos;
    if (campo.IsNull()) {
        ds.FieldByName("auf").Clear();
        ds.FieldByName("acidade").Clear();
        return;
    }
    db::Statement st(*Database(), *Transaction(),
                     "select c.cidade_descricao, r.auf from cidade c inner join regioes r on (c.uf_cod_ibge = "
                     "r.acoduf) where cidade_cod_ibge = :cidade_cod_ibge ");
    st.SetParam("cidade_cod_ibge", rtl::Variant(campo.AsString()));
    st.Open();
    if (st.Fetch()) {
        const rtl::Variant cidade = st.Value(0), uf = st.Value(1);
        st.Close();
        ds.FieldByName("acidade").SetValue(cidade);
        ds.FieldByName("auf").SetValue(uf);
    } else {
        st.Close();
        ds.FieldByName("acidade").Clear();
        ds.FieldByName("auf").Clear();
    }
}

// A city belongs to one state, so a change of state by the user invalidates both the city and its
// municipality code.
void TClientesMD::EnderecoUFAlterada(db::TField&) {
    if (guarda_) return;
    TGuarda g(guarda_);
    cdsEnderecos.FieldByName("acidade").Clear();
    cdsEnderecos.FieldByName("cod_municipio").Clear();
}

// Same search as for the addresses, with a Null code again changing nothing. No guard is taken
// because acep is the only employer field with a change handler here, so the assignments cannot
// set off another one.
void TClientesMD::EmpregadorCepAlterado(db::TField& campo) {
    if (campo.IsNull()) return;
    TCEPS* ceps = &CepsParaConsulta();
    db::TDataSet& ds = cdsEmpregador;
    if (ceps->Localizar(rtl::Variant(campo.AsString()))) {
        ds.FieldByName("aendereco").SetAsString(ceps->GetLogradouroCompleto());
        ds.FieldByName("abairro").SetAsString(ceps->GetBairro_Descricao());
        ds.FieldByName("acidade").SetAsString(ceps->GetCidade_Descricao());
        ds.FieldByName("auf").SetAsString(ceps->GetAUF());
    } else {
        for (const char* c : {"aendereco", "abairro", "acidade", "auf"}) ds.FieldByName(c).Clear();
    }
}

// Copies the joined columns into the row in memory, so that a newly chosen form looks like one
// read by qryFormasPgto. OnUpdateData excludes both columns from saving, so they serve display
// only.
void TClientesMD::FormaPgtoAlterada(db::TField& campo) {
    db::TDataSet& ds = cdsFormasPgto;
    if (campo.IsNull()) {
        ds.FieldByName("descricao").Clear();
        ds.FieldByName("linativo").Clear();
        return;
    }
    db::Statement st(*Database(), *Transaction(), "select descricao, linativo from formas_pgto where codigo = :codigo");
    st.SetParam("codigo", rtl::Variant(campo.AsString()));
    st.Open();
    if (st.Fetch()) {
        const std::string descricao = st.AsString(0);
        const bool inativo = rtl::Trim(st.AsString(1)) == "T";
        st.Close();
        ds.FieldByName("descricao").SetAsString(descricao);
        ds.FieldByName("linativo").SetAsString(inativo ? "Sim" : "Não");
    } else {
        st.Close();
        ds.FieldByName("descricao").Clear();
        ds.FieldByName("linativo").Clear();
    }
}

// Adds the active payment forms that are marked a_vista or cartao and that the customer does not
// have yet. The rows only enter cdsFormasPgto; they reach the database when the customer's changes
// are applied.
void TClientesMD::CarregarFormasPgto() {
    db::Statement st(*Database(), *Transaction(),
                     "select codigo, a_vista, cartao, flags from formas_pgto where linativo = 'F' order by codigo");
    st.Open();
    std::vector<std::string> codigos;
    while (st.Fetch()) {
        // Bit 2 of flags excludes a form whatever its other marks: flags 3 gives 3 & 2 = 2 and is
        // skipped, flags 1 gives 0 and goes on to the next test.
        if (st.AsInteger(3) & 2) continue;
        if (rtl::Trim(st.AsString(1)) == "T" || rtl::Trim(st.AsString(2)) == "T")
            codigos.push_back(rtl::Trim(st.AsString(0)));
    }
    st.Close();
    // The codes were collected first so that the cursor is closed before this loop, where each
    // assignment to pgto_id runs a query of its own in FormaPgtoAlterada.
    for (const std::string& codigo : codigos) {
        // Forms already in the list are passed over, so calling this twice adds no duplicates.
        if (cdsFormasPgto.Locate("pgto_id", rtl::Variant(codigo))) continue;
        cdsFormasPgto.Append();
        cdsFormasPgto.FieldByName("pgto_id").SetAsString(codigo);
        cdsFormasPgto.Post();
    }
}

// Called for each row about to be written. The base class must run first, because it gives a new
// customer its code, which is read just below.
void TClientesMD::AntesDeGravarRegistro(db::TDataSet& src, db::TDataSet& delta, db::TUpdateKind kind) {
    TClientes::AntesDeGravarRegistro(src, delta, kind);
    if (&src == &qryDados) {
        rtl::Variant v = delta.FieldByName("acodcliente").NewValue();
        // An Empty new value means the column was not changed, so the old one applies. For
        // customer 42 with only the name edited, NewValue is Empty and 42 comes from OldValue; for
        // a new customer NewValue holds the generated code.
        if (v.IsEmpty()) v = delta.FieldByName("acodcliente").OldValue();
        clienteAplicando_ = v;
        return;
    }
    // Changed and deleted details already have their id and owner; only inserted ones need them.
    if (kind != db::ukInsert) return;
    // Overwrites whatever OnNewRecord stored. If the new customer received code 501, all its
    // inserted details get cliente_id 501.
    delta.FieldByName("cliente_id").SetNewValue(clienteAplicando_);
    // The last branch takes any source not named before it, so a further detail list needs its own
    // line here or it would draw its ids from the payment forms generator.
    const char* gerador = &src == &qryAnexos          ? "gen_cliente_anexos_id"
                          : &src == &qryRefComerciais ? "gen_cliente_ref_comerciais_id"
                          : &src == &qryEmpregador    ? "gen_cliente_empregador_id"
                          : &src == &qryEnderecos     ? "gen_clientes_enderecos_id"
                                                      : "gen_cliente_formas_pgto_id";
    db::TField& id = delta.FieldByName("id");
    const rtl::Variant atual = id.NewValue();
    // Null and Empty are tested before the number is read. An id of 0 or -1 counts as not assigned
    // and is replaced from the generator, while a positive one such as 37 is kept.
    if (atual.IsNull() || atual.IsEmpty() || atual.AsInt64() <= 0)
        id.SetNewValue(rtl::Variant(db::GenId(*Database(), *Transaction(), gerador, 1)));
}

}  // namespace brevanto
