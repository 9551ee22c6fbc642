/*
 * Manages the users in USUARIOS, their group links and the permissions of the current row's user.
 * TCustomUsuarios carries the shared behaviour and TUsuarios narrows it to rows of type 'U'.
 * Montar wires the events of qryDados: scrolling reloads permissions, while posting gives a new
 * user a key, logs a password change and then applies pending group links. The global Usuarios
 * holds the logged-in user, whose code UsuarioLogado offers to other code through a provider
 * installed at start-up.
 */
#include "dmUsuarios.h"

#include "db/Field.h"
#include "db/Firebird.h"
#include "dmConnection.h"
#include "dmEmpresas.h"
#include "ov_api/uExceptions.h"
#include "ov_api/uSqlLiteral.h"
#include "rtl/CodePage.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uConstantes.h"
#include "uObjetosGlobais.h"
#include "uPessoasAmbiente.h"
#include "uSenhas.h"
#include "uTableDataUpdater.h"
#include "uValidadorCampos.h"

namespace brevanto {

std::unique_ptr<TUsuarios> Usuarios;

// Gives 0 whenever no code can be read: no object, a closed or empty dataset, or a null code.
// Callers cannot tell these cases apart.
std::int32_t UsuarioLogado() {
    if (!Usuarios) return 0;
    db::TDataSet& ds = Usuarios->DataSet();
    if (!ds.Active() || ds.IsEmpty()) return 0;
    const rtl::Variant codigo = Usuarios->GetCodigo();
    if (codigo.IsNull() || codigo.IsEmpty()) return 0;
    return codigo.AsInteger();
}

namespace {

// The initialiser runs during static initialisation, which installs the provider without a call
// from elsewhere.
const bool provedorInstaladoUsuarios = [] {
    InstalarProvedorUsuarioLogado();
    return true;
}();

// True when there is no current user row to name. BeforePost uses it to decide who is logged as
// the author of a password change.
bool NoFim(TUsuarios* usuarios) {
    if (!usuarios) return true;
    db::TDataSet& ds = usuarios->DataSet();
    return !ds.Active() || ds.Eof();
}

// The key of a user as SQL text: a number through the quoting routine.
std::string CodigoSql(const rtl::Variant& chave) {
    if (chave.IsNull() || chave.IsEmpty()) return {};
    return core::SqlNumber(rtl::VarToStr(chave));
}

}  // namespace

// The lambda looks at Usuarios at each call, not at installation, so it can be installed before
// Usuarios exists and follows a later change of user.
void InstalarProvedorUsuarioLogado() {
    SetProvedorUsuarioLogado([] { return static_cast<int>(UsuarioLogado()); });
}

// ======================= TCustomUsuarios =======================

TCustomUsuarios::TCustomUsuarios(db::Database* database, db::Transaction* transaction)
    : TPessoas(database, transaction), qryGrupos("qryGrupos"), updGrupos("updGrupos") {
    Montar();
}

TCustomUsuarios::~TCustomUsuarios() {
    // These handlers use members of this class, while qryDados lives on in the base, so they are
    // detached before the members go.
    qryDados.AfterScroll = nullptr;
    qryDados.BeforeClose = nullptr;
    // An exception leaving a destructor ends the program, so a failed close is swallowed.
    try {
        qryGrupos.Close();
    } catch (...) {
    }
    qryGrupos.SetUpdateObject(nullptr);
}

// Yields 'U' rows with the user's own rights as 0 or 1, and 'G' rows that count how many of the
// user's groups grant each right. Groups are rows of USUARIOS too, so tabperm.acodusuario may hold
// a group's code. A right granted by two groups gives 2; the reader only tests for above 0. The
// descending first column brings 'U' rows before 'G' rows, an order CarregarPermissoes needs for
// its merge.
const char* TCustomUsuarios::SqlPermissoes() {
    return "select 'U' tipo, p.acodprograma cod_permissao,\r\n"
           "  case when p.lacessar = 'T' then 1 else 0 end f_ace,\r\n"
           "  case when p.lincluir = 'T' then 1 else 0 end f_inc,\r\n"
           "  case when p.lgravar = 'T' then 1 else 0 end f_alt,\r\n"
           "  case when p.lexcluir = 'T' then 1 else 0 end f_exc,\r\n"
           "  case when p.lconsultar = 'T' then 1 else 0 end f_con,\r\n"
           "  case when p.limprimir = 'T' then 1 else 0 end f_imp\r\n"
           "from tabperm p\r\n"
           "where p.acodusuario = :acodusuario\r\n"
           "union\r\n"
           "select 'G' tipo, p.acodprograma,\r\n"
           "  sum(case when p.lacessar = 'T' then 1 else 0 end),\r\n"
           "  sum(case when p.lincluir = 'T' then 1 else 0 end),\r\n"
           "  sum(case when p.lgravar = 'T' then 1 else 0 end),\r\n"
           "  sum(case when p.lexcluir = 'T' then 1 else 0 end),\r\n"
           "  sum(case when p.lconsultar = 'T' then 1 else 0 end),\r\n"
           "  sum(case when p.limprimir = 'T' then 1 else 0 end)\r\n"
           "from usuarios_grupos g inner join tabperm p on (g.grupo_id = p.acodusuario)\r\n"
           "where g.usuario_id = :acodusuario\r\n"
           "group by 1, 2\r\n"
           "order by 1 desc, 2\r\n";
}

void TCustomUsuarios::Montar() {
    qryDados.SelectList = "*";
    qryDados.FromClause = "USUARIOS";

    RegistrarQuery(qryGrupos);
    qryGrupos.SQL().SetText(
        "select g.usuario_id, g.grupo_id, u.anomeusuario, u.protegido, u.tipo\r\n"
        "from usuarios_grupos g inner join usuarios u on (g.grupo_id = u.acodusuario)\r\n"
        "where g.usuario_id = :acodusuario");
    // Changes to group links are held back until the user row is posted; AfterPost below applies
    // them.
    qryGrupos.SetCachedUpdates(true);
    updGrupos.InsertSQL().SetText("insert into usuarios_grupos (GRUPO_ID, USUARIO_ID) values (:GRUPO_ID, :USUARIO_ID)");
    updGrupos.ModifySQL().SetText(
        "update usuarios_grupos set GRUPO_ID = :GRUPO_ID, USUARIO_ID = :USUARIO_ID "
        "where GRUPO_ID = :OLD_GRUPO_ID and USUARIO_ID = :OLD_USUARIO_ID");
    updGrupos.DeleteSQL().SetText(
        "delete from usuarios_grupos where GRUPO_ID = :OLD_GRUPO_ID and USUARIO_ID = :OLD_USUARIO_ID");
    qryGrupos.SetUpdateObject(&updGrupos);
    // Ties the links to the current user row, whose ACODUSUARIO has the name of the :acodusuario
    // parameter.
    qryGrupos.SetDataSource(&qryDados);
    qryGrupos.OnNewRecord = [this](db::TDataSet& ds) { ds.FieldByName("usuario_id").SetValue(GetCodigo()); };
    // Held-back links are applied only when the user is posted, so touching a link puts an idle
    // user row into edit state. In insert or edit state that post is already due.
    qryGrupos.AfterPost = [this](db::TDataSet&) {
        if (qryDados.State() == db::dsBrowse) qryDados.Edit();
    };
    qryGrupos.AfterDelete = [this](db::TDataSet&) {
        if (qryDados.State() == db::dsBrowse) qryDados.Edit();
    };

    // The assignment below replaces the handler already present, so a copy is kept and run first.
    auto mascaras = qryDados.AfterOpen;
    qryDados.AfterOpen = [this, mascaras](db::TDataSet& ds) {
        if (mascaras) mascaras(ds);
        if (db::TField* f = ds.FindField("acep")) f->OnValidate = TValidadorCampos::ValidarCEP;
        if (db::TField* f = ds.FindField("aemail")) f->OnValidate = TValidadorCampos::ValidarEmail;
        if (db::TField* f = ds.FindField("ACODUSUARIO")) f->SetDisplayFormat("00");
    };
    qryDados.BeforeClose = [this](db::TDataSet&) { qryGrupos.Close(); };
    qryDados.OnNewRecord = [this](db::TDataSet& ds) {
        for (const char* flag : {"LSupervisor", "LSupervisorDeCx", "LVendedor", "Inativo"})
            pessoas::SetFlag(ds.FieldByName(flag), false);
        pessoas::SetFlag(ds.FieldByName("Updated"), true);
        ds.FieldByName("ACodEmpresa").SetAsString(EmpresaAtual());
        // A new user starts with no saved password, so BeforePost sees any password entered as a
        // change.
        senhaSalva_.clear();
        DefinirTipo();
    };
    qryDados.AfterScroll = [this](db::TDataSet& ds) {
        if (!ds.FieldByName("ACODUSUARIO").IsNull()) AtualizarPermissoes();
    };
    qryDados.BeforeEdit = [this](db::TDataSet& ds) { senhaSalva_ = ds.FieldByName("asenha").AsString(); };
    qryDados.BeforePost = [this](db::TDataSet& ds) {
        // The code is settled before the password check because the log entry below includes it.
        if (ds.State() == db::dsInsert && ds.FieldByName("ACODUSUARIO").IsNull())
            ds.FieldByName("ACODUSUARIO")
                .SetValue(rtl::Variant(db::GenId(*Database(), *Transaction(), "USUARIOS_IDGEN", 1)));
        // Compares with the value BeforeEdit saved: an edit that leaves asenha alone writes no log
        // entry.
        if (ds.FieldByName("asenha").AsString() == senhaSalva_) return;
        const std::string codigo = ds.FieldByName("ACODUSUARIO").AsString();
        const std::string nome = ds.FieldByName("ANOMEUSUARIO").AsString();
        db::Database& banco = *Database();
        db::Transaction& transacao = *Transaction();
        // With nobody logged in, the user being saved is also logged as the author of the change.
        if (NoFim(Usuarios.get())) {
            pessoas::LogEvento(
                banco, transacao, 4,
                rtl::Format("A senha do usuário (%s-%s) foi alterada por (%s-%s)", codigo, nome, codigo, nome),
                ds.FieldByName("ACODUSUARIO").AsInteger());
        } else {
            pessoas::LogEvento(banco, transacao, 4,
                               rtl::Format("A senha do usuário (%s-%s) foi alterada por (%s-%s)", codigo, nome,
                                           rtl::VarToStr(Usuarios->GetCodigo()), Usuarios->GetNome()),
                               UsuarioLogado());
        }
    };
    qryDados.OnUpdateRecord = [this](db::TDataSet& ds, db::TUpdateKind kind, db::TUpdateAction& acao) {
        // Checked for inserts only, at write time; the exception stops the row before
        // UpdateRecord.
        if (kind == db::ukInsert && ExisteNomeNaTransacao(ds.FieldByName("ANOMEUSUARIO").AsString()))
            throw core::EValidationError("Já existe um usuário com este mesmo nome.");
        TTableDataUpdater::UpdateRecord("USUARIOS", ds, kind, acao, rtl::Variant("ACODUSUARIO"), "ACODUSUARIO,UPDATED");
    };
    qryDados.AfterPost = [this](db::TDataSet& ds) {
        qryDadosAfterPost(ds);
        if (qryGrupos.Active() && qryGrupos.UpdatesPending()) qryGrupos.ApplyUpdates();
    };
}

rtl::Variant TCustomUsuarios::GetCodigo() { return DataSet().FieldByName("ACodUsuario").Value(); }
std::string TCustomUsuarios::GetNome() { return DataSet().FieldByName("ANomeUsuario").AsString(); }
void TCustomUsuarios::SetCodigo(const rtl::Variant& valor) { DataSet().FieldByName("ACodUsuario").SetValue(valor); }
void TCustomUsuarios::SetNome(const std::string& valor) { DataSet().FieldByName("ANomeUsuario").SetAsString(valor); }

// The name is searched in upper case, and it is the only filter, unlike TUsuarios::Localizar,
// which also tests company and type.
bool TCustomUsuarios::AbrirPorNome(const std::string& nome) {
    return ReabrirDados({"ANOMEUSUARIO = " + core::QuotedSqlStr(rtl::AnsiUpperCase(nome))}, "");
}

// Stores what TSenhas::Gerar makes of the text, not the text itself. The row must be in edit or
// insert state.
void TCustomUsuarios::SetASenha(const std::string& senha) {
    DataSet().FieldByName("ASenha").SetAsString(TSenhas::Gerar(senha));
}

// A hash or a blank stored value goes to Conferir. Another value goes to the check that also
// migrates it, which needs a database; without one the answer is false.
bool TCustomUsuarios::ConferirSenha(const std::string& senha) {
    const std::string armazenada = DataSet().FieldByName("ASenha").AsString();
    if (TSenhas::EhHash(armazenada) || rtl::Trim(armazenada).empty()) return TSenhas::Conferir(senha, armazenada);
    if (!Database()) return false;
    // A password the previous program stored scrambled: checked and migrated.
    return TSenhas::ConferirEMigrar(*Database(), "USUARIOS", "ACODUSUARIO", GetCodigo(), senha,
                                    TFormaAntigaSenha::Embaralhada);
}

bool TCustomUsuarios::GetLSupervisor() { return pessoas::Flag(DataSet().FieldByName("LSupervisor")); }
bool TCustomUsuarios::GetInativo() { return pessoas::Flag(DataSet().FieldByName("Inativo")); }

// Runs in the object's own transaction, so it also sees names inserted there but not yet
// committed. A group with the same name does not count, since only type 'U' is tested.
bool TCustomUsuarios::ExisteNomeNaTransacao(const std::string& nome) {
    return pessoas::Contar(*Database(), *Transaction(),
                           "select count(*) from usuarios where anomeusuario = " + core::QuotedSqlStr(nome) +
                               " and tipo = 'U' ") > 0;
}

void TCustomUsuarios::CarregarPermissoes() {
    if (!carregarPermissoes_) return;
    const rtl::Variant codigo = GetCodigo();
    // Code 0 gets every catalogue permission with all bits but the sign bit set, without reading
    // the database. The null tests come first so that a missing code is not taken for 0.
    if (!codigo.IsNull() && !codigo.IsEmpty() && codigo.AsInteger() == 0) {
        permissoes_.Clear();
        core::TPermissoes& catalogo = CatalogoPermissoes();
        for (int i = 0; i < catalogo.Count(); ++i) {
            // Cloned so that the rights set here do not alter the shared catalogue entry.
            std::shared_ptr<core::IPermissao> copia = catalogo.GetItem(i)->Clone();
            copia->SetDireitos(0x7FFFFFFF);
            permissoes_.Add(copia);
        }
        return;
    }

    // A transaction of its own on the module's database: the reading ends with it.
    db::Database* banco = Database();
    // Read committed sees only committed rows, so permission changes still pending in the object's
    // main transaction do not show up here.
    auto propria =
        std::make_unique<db::Transaction>(*banco, std::vector<std::string>{"read_committed", "rec_version", "nowait"});
    db::Transaction* transacao = propria.get();
    db::WithTransaction(*transacao, [&] {
        db::Statement st(*banco, *transacao, SqlPermissoes());
        st.SetParam("acodusuario", codigo);
        st.Open();
        // Cleared only after the query has opened; if opening throws, the previous permissions
        // stay.
        permissoes_.Clear();
        core::TPermissoes& catalogo = CatalogoPermissoes();
        while (st.Fetch()) {
            std::int32_t mascara = 0;
            if (st.AsInteger(st.ColumnIndex("f_ace")) > 0) mascara |= core::TPermissao::FlagAcessar();
            if (st.AsInteger(st.ColumnIndex("f_alt")) > 0) mascara |= core::TPermissao::FlagAlterar();
            if (st.AsInteger(st.ColumnIndex("f_inc")) > 0) mascara |= core::TPermissao::FlagIncluir();
            if (st.AsInteger(st.ColumnIndex("f_con")) > 0) mascara |= core::TPermissao::FlagConsultar();
            if (st.AsInteger(st.ColumnIndex("f_exc")) > 0) mascara |= core::TPermissao::FlagExcluir();
            if (st.AsInteger(st.ColumnIndex("f_imp")) > 0) mascara |= core::TPermissao::FlagImprimir();
            // Fixed-length columns come padded with blanks, which would upset the comparison and
            // the catalogue search.
            const std::string tipo = rtl::Trim(st.AsString(0));
            const std::string chave = rtl::Trim(st.AsString(1));
            std::shared_ptr<core::IPermissao> doCatalogo = catalogo.Find(chave);
            if (!doCatalogo) continue;
            // Only group rows look for an earlier entry, as user rows come first. Say a program
            // has a 'U' row with f_ace 1 and a 'G' row with f_con 2: the first adds a clone with
            // the access bit, the second finds that clone and adds the consult bit. A group row
            // alone makes its own clone.
            std::shared_ptr<core::IPermissao> existente = tipo == "G" ? permissoes_.Find(chave) : nullptr;
            if (!existente) {
                existente = doCatalogo->Clone();
                permissoes_.Add(existente);
            }
            existente->SetDireitos(existente->GetDireitos() | mascara);
        }
        st.Close();
    });
}

// The callback runs even when loading is switched off, so a listener cannot assume the permissions
// were reread.
void TCustomUsuarios::AtualizarPermissoes() {
    CarregarPermissoes();
    if (onPermissoesCarregadas_) onPermissoesCarregadas_(*this);
}

// ======================= TUsuarios =======================

bool TUsuarios::Localizar(const rtl::Variant& chave) {
    qryDados.Close();
    qryDados.WhereList.Clear();
    // Company and type narrow the search, so a group, or a user of another company, is not found
    // even with the right code.
    qryDados.WhereList.Add("ACODEMPRESA = " + core::QuotedSqlStr(EmpresaAtual()));
    qryDados.WhereList.Add("TIPO = 'U'");
    if (chave.IsNull() || chave.IsEmpty())
        qryDados.WhereList.Add("ACODUSUARIO IS NULL");
    else
        qryDados.WhereList.Add("ACODUSUARIO = " + CodigoSql(chave));
    qryDados.OrderByClause.clear();
    qryDados.RebuildSQL();
    qryDados.Open();
    return !qryDados.IsEmpty();
}

bool TUsuarios::AbrirLista(const std::string& ordem, std::int32_t) {
    return ReabrirDados({"ACODEMPRESA= " + core::QuotedSqlStr(EmpresaAtual()), "TIPO = 'U'"}, ordem);
}

// Tests code and type but not company, so true here does not guarantee that Localizar finds the
// user.
bool TUsuarios::Existe(const rtl::Variant& chave) {
    return pessoas::Contar(*Database(), *Transaction(),
                           "select count(*) from usuarios where acodusuario = " +
                               core::QuotedSqlStr(rtl::VarToStr(chave)) + " and tipo = 'U' ") > 0;
}

// Runs at the end of the new-record handler. Localizar and AbrirLista filter on type 'U', so a row
// without it would not appear there.
void TUsuarios::DefinirTipo() {
    pessoas::SetFlag(DataSet().FieldByName("Protegido"), false);
    DataSet().FieldByName("tipo").SetAsString("U");
}

rtl::Variant TUsuarios::GetCod_Vendedor() { return DataSet().FieldByName("cod_vendedor").Value(); }

bool TUsuarios::ExisteNome(db::Database& banco, db::Transaction& transacao, const std::string& nome) {
    return pessoas::Contar(banco, transacao,
                           "select count(*) from usuarios where anomeusuario = " + core::QuotedSqlStr(nome) +
                               " and tipo = 'U' ") > 0;
}

bool TUsuarios::NomeDoUsuario(db::Database& banco, db::Transaction& transacao, const rtl::Variant& codigo,
                              std::string& nome) {
    nome.clear();
    TUsuarios usuarios(&banco, &transacao);
    // Must come before the opening, because the scroll that follows would load permissions not
    // needed for a name.
    usuarios.SetCarregarPermissoes(false);
    if (!usuarios.Localizar(codigo)) return false;
    nome = usuarios.GetNome();
    return true;
}

void TUsuarios::ListarSupervisores(db::Database& banco, db::Transaction& transacao, rtl::TStringList& lista,
                                   std::int32_t flags) {
    lista.Clear();
    TUsuarios usuarios(&banco, &transacao);
    usuarios.SetCarregarPermissoes(false);
    std::string where;
    // The two low bits pick the conditions: flags 3 gives "(LSUPERVISOR = 'T') OR (LSUPERVISORDECX
    // = 'T')", flags 2 gives the second alone, and flags 0 leaves no filter, so the names of all
    // rows are listed.
    if (flags & 1) where = "(LSUPERVISOR = 'T')";
    if (flags & 2) where += std::string(where.empty() ? "" : " OR ") + "(LSUPERVISORDECX = 'T')";
    usuarios.qryDados.Close();
    usuarios.qryDados.WhereList.Clear();
    if (!where.empty()) usuarios.qryDados.WhereList.Add(where);
    usuarios.qryDados.OrderByClause.clear();
    usuarios.qryDados.RebuildSQL();
    usuarios.qryDados.Open();
    for (usuarios.qryDados.First(); !usuarios.qryDados.Eof(); usuarios.qryDados.Next())
        lista.Add(usuarios.qryDados.FieldByName("ANOMEUSUARIO").AsString());
}

}  // namespace brevanto
