/*
 * Wraps a query in one object that business classes can navigate, edit and save through. Rows
 * normally come from qryDados, but navigation and editing go through the virtual DataSet(), so a
 * derived class can put a client dataset in front of it. SQL text, conditions and ordering stay on
 * qryDados in either case. Changes are cached and written with the commands of IBUpdateSQL1:
 * posting to qryDados applies them at once, while a client dataset holds them until Gravar or
 * ApplyUpdates. Nothing here commits a transaction.
 */
#include "uDataSetBizObj.h"

#include "ov_api/uCriteria.h"
#include "ov_api/uExceptions.h"

namespace brevanto {

namespace {

// The query closed, given these conditions (the empty ones too, unless
// semVazias) and this ORDER BY text (nullopt keeps the current one), its text rebuilt.
void RemontarConsulta(TqvIBQuery& qry, const std::vector<std::string>& where, const std::optional<std::string>& ordem,
                      bool semVazias) {
    qry.Close();
    qry.WhereList.Clear();
    for (const std::string& w : where)
        if (!semVazias || !w.empty()) qry.WhereList.Add(w);
    // An empty string is not the same as nullopt: it replaces the current ordering with none.
    if (ordem) qry.OrderByClause = *ordem;
    qry.RebuildSQL();
}

}  // namespace

// The callback runs after the SQL is rebuilt and before the open, which is the moment to fill
// parameters of the new text. This function leaves qry closed and opens cds, so cds must already
// be set up to draw its rows from qry.
bool ReabrirClientePorConsulta(TqvIBQuery& qry, db::TClientDataSet& cds, const std::vector<std::string>& where,
                               const std::string& ordem, const std::function<void()>& antes) {
    cds.Close();
    RemontarConsulta(qry, where, ordem, true);
    if (antes) antes();
    cds.Open();
    return !cds.IsEmpty();
}

// With tabela T, chave ID, colunas ID and NOME, chaveFixa true and a comma as separador, the
// insert names ID and NOME with values :ID and :NOME, the update sets just NOME = :NOME, and both
// update and delete end in ID = :OLD_ID. With a fixed key, colunas needs at least one other
// column, or the SET list comes out empty.
void MontarComandosTabela(db::TIBUpdateSQL& upd, const std::string& tabela, const std::string& chave,
                          std::span<const char* const> colunas, bool chaveFixa, const std::string& separador) {
    std::string sets, nomes, valores;
    for (const char* c : colunas) {
        if (!nomes.empty()) {
            nomes += separador;
            valores += separador;
        }
        nomes += c;
        valores += std::string(":") + c;
        // The key is skipped after it has joined the insert lists, so a fixed key is still
        // inserted but not updated. The comparison is case sensitive.
        if (chaveFixa && chave == c) continue;
        if (!sets.empty()) sets += ",\r\n  ";
        sets += std::string(c) + " = :" + c;
    }
    // The OLD_ prefix binds the value from before the edit, so the row is still found when the key
    // itself was changed.
    const std::string onde = "\r\nwhere\r\n  " + chave + " = :OLD_" + chave;
    upd.ModifySQL().SetText("update " + tabela + "\r\nset\r\n  " + sets + onde);
    upd.InsertSQL().SetText("insert into " + tabela + "\r\n  (" + nomes + ")\r\nvalues\r\n  (" + valores + ")");
    upd.DeleteSQL().SetText("delete from " + tabela + onde);
}

namespace {

bool EmEdicao(const db::TDataSet& ds) {
    const db::TDataSetState s = ds.State();
    return s == db::dsEdit || s == db::dsInsert || s == db::dsSetKey;
}

}  // namespace

TDataSetBizObj::TDataSetBizObj(db::Database* database, db::Transaction* transaction)
    : TBizObj(database, transaction),
      IBUpdateSQL1("IBUpdateSQL1"),
      qryDados("qryDados"),
      qryFind("qryFind"),
      dspDados(nullptr, "dspDados") {
    Montar();
}

TDataSetBizObj::~TDataSetBizObj() {
    // The handlers capture this and reach the virtual DataSet(), so they are detached before
    // closing, which could otherwise fire them while the object is being torn down.
    qryDados.AfterPost = nullptr;
    qryDados.AfterDelete = nullptr;
    qryDados.AfterCancel = nullptr;
    // An exception leaving a destructor would end the program, so errors on closing are swallowed.
    try {
        qryDados.Close();
        qryFind.Close();
    } catch (...) {
    }
    qryDados.SetUpdateObject(nullptr);
}

// Unlike ReabrirClientePorConsulta, this keeps empty conditions, so the entries of WhereList stay
// at the same positions as in the vector given.
bool TDataSetBizObj::ReabrirDados(const std::vector<std::string>& where, const std::optional<std::string>& ordem) {
    RemontarConsulta(qryDados, where, ordem, false);
    qryDados.Open();
    return !qryDados.IsEmpty();
}

void TDataSetBizObj::Montar() {
    RegistrarQuery(qryDados);
    RegistrarQuery(qryFind);
    qryDados.SetCachedUpdates(true);
    qryDados.SetUpdateObject(&IBUpdateSQL1);
    // These lambdas hold this, so the object must stay at the same address while they are
    // attached.
    qryDados.AfterPost = [this](db::TDataSet& ds) { qryDadosAfterPost(ds); };
    qryDados.AfterDelete = [this](db::TDataSet& ds) { qryDadosAfterDelete(ds); };
    qryDados.AfterCancel = [this](db::TDataSet& ds) { qryDadosAfterCancel(ds); };
    // Update error: the action stays "fail", so the error reaches the caller of the apply.
    dspDados.SetDataSet(&qryDados);
    dspDados.Options = db::poIncFieldProps | db::poPropogateChanges;
    dspDados.BeforeUpdateRecord = [this](db::TDataSetProvider& p, db::TDataSet& src, db::TDataSet& delta,
                                         db::TUpdateKind kind,
                                         bool& applied) { dspDadosBeforeUpdateRecord(p, src, delta, kind, applied); };
    // Reads see the latest committed version of a row, and a lock conflict raises at once instead
    // of waiting.
    trsConsulta.SetParams({"read_committed", "rec_version", "nowait"});
    if (Database()) trsConsulta.SetDatabase(*Database());
    criteria_ = core::CriteriaFactory().NewCriteria();
}

// ---- handlers ----

void TDataSetBizObj::qryDadosAfterPost(db::TDataSet&) {
    if (UsaCachedUpdates()) qryDados.ApplyUpdates();
}

void TDataSetBizObj::qryDadosAfterDelete(db::TDataSet&) {
    if (UsaCachedUpdates()) qryDados.ApplyUpdates();
}

void TDataSetBizObj::qryDadosAfterCancel(db::TDataSet&) {
    if (UsaCachedUpdates()) qryDados.CancelUpdates();
}

void TDataSetBizObj::dspDadosBeforeUpdateRecord(db::TDataSetProvider& provider, db::TDataSet&, db::TDataSet&,
                                                db::TUpdateKind kind, bool&) {
    // A delete finds its row by key alone, so it goes through even if another user changed other
    // columns. Updates also compare the old values of the changed columns, so a concurrent change
    // to one of them makes the update fail instead of being overwritten.
    provider.UpdateMode = kind == db::ukDelete ? db::upWhereKeyOnly : db::upWhereChanged;
}

// ---- virtual operations ----

db::TDataSet& TDataSetBizObj::DataSet() { return qryDados; }

void TDataSetBizObj::Inicializar() {}

bool TDataSetBizObj::Localizar(const rtl::Variant&) { throw EAbstractError(); }

bool TDataSetBizObj::AbrirLista(const std::string&, std::int32_t) { throw EAbstractError(); }

bool TDataSetBizObj::Existe(const rtl::Variant&) { throw EAbstractError(); }

void TDataSetBizObj::First() { DataSet().First(); }
void TDataSetBizObj::Prior() { DataSet().Prior(); }
void TDataSetBizObj::Next() { DataSet().Next(); }
void TDataSetBizObj::Last() { DataSet().Last(); }

// ---- plain operations ----

void TDataSetBizObj::Append() {
    // Localizar raises in this class, so a derived class must override it before appending to a
    // closed query. Called with Null, it has to leave the dataset open even though it finds no
    // row.
    if (!qryDados.Active()) Localizar(rtl::Variant::Null());
    DataSet().Append();
}

void TDataSetBizObj::Insert() {
    if (!qryDados.Active()) Localizar(rtl::Variant::Null());
    DataSet().Insert();
}

void TDataSetBizObj::Edit() { DataSet().Edit(); }

// On qryDados, Post already applies the change through AfterPost, so usually nothing is pending
// afterwards. On a client dataset the changes are sent here, and a nonzero error count becomes a
// silent abort exception, which stops the caller.
void TDataSetBizObj::Gravar() {
    db::TDataSet& ds = DataSet();
    if (EmEdicao(ds)) ds.Post();
    if (!UsaCachedUpdates()) return;
    if (TemAlteracoes() && ApplyUpdates() != 0) rtl::Abort();
}

bool TDataSetBizObj::TemAlteracoes() {
    db::TDataSet& ds = DataSet();
    // An open edit counts as a change even if no field was touched yet.
    if (EmEdicao(ds)) return true;
    if (auto* q = dynamic_cast<db::TIBQuery*>(&ds)) return q->UpdatesPending();
    if (auto* c = dynamic_cast<db::TClientDataSet*>(&ds)) return c->Active() && c->ChangeCount() > 0;
    return false;
}

// A client dataset keeps its changes until they are applied, so the answer is true for it whatever
// the setting of qryDados.
bool TDataSetBizObj::UsaCachedUpdates() {
    if (dynamic_cast<db::TIBQuery*>(&DataSet())) return qryDados.CachedUpdates();
    return true;
}

// Returns the number of errors. A query reports failure by raising, so it gives 0; a client
// dataset is allowed no errors and stops at the first one.
std::int32_t TDataSetBizObj::ApplyUpdates() {
    db::TDataSet& ds = DataSet();
    if (auto* q = dynamic_cast<db::TIBQuery*>(&ds)) {
        q->ApplyUpdates();
        return 0;
    }
    if (auto* c = dynamic_cast<db::TClientDataSet*>(&ds)) return c->ApplyUpdates(0);
    return 0;
}

void TDataSetBizObj::CancelUpdates() {
    db::TDataSet& ds = DataSet();
    if (auto* q = dynamic_cast<db::TIBQuery*>(&ds))
        q->CancelUpdates();
    else if (auto* c = dynamic_cast<db::TClientDataSet*>(&ds))
        c->CancelUpdates();
}

bool TDataSetBizObj::Vazio() { return DataSet().Bof() && DataSet().Eof(); }
bool TDataSetBizObj::IsEmpty() { return Vazio(); }
void TDataSetBizObj::Open() { DataSet().Open(); }
void TDataSetBizObj::Close() { DataSet().Close(); }
void TDataSetBizObj::Delete() { DataSet().Delete(); }
void TDataSetBizObj::Refresh() { DataSet().Refresh(); }
void TDataSetBizObj::Cancel() { DataSet().Cancel(); }
void TDataSetBizObj::EnableControls() { DataSet().EnableControls(); }
void TDataSetBizObj::DisableControls() { DataSet().DisableControls(); }
bool TDataSetBizObj::Bof() { return DataSet().Bof(); }
bool TDataSetBizObj::Eof() { return DataSet().Eof(); }
bool TDataSetBizObj::NotBof() { return !DataSet().Bof(); }
bool TDataSetBizObj::NotEof() { return !DataSet().Eof(); }
std::int32_t TDataSetBizObj::RecordCount() { return DataSet().RecordCount(); }
db::TField& TDataSetBizObj::FieldByName(std::string_view campo) { return DataSet().FieldByName(campo); }
db::TField* TDataSetBizObj::FindField(std::string_view campo) { return DataSet().FindField(campo); }
rtl::Variant TDataSetBizObj::GetFieldValue(std::string_view campo) { return DataSet().GetFieldValue(campo); }

void TDataSetBizObj::SetFieldValue(std::string_view campo, const rtl::Variant& valor) {
    DataSet().SetFieldValue(campo, valor);
}

db::TFields& TDataSetBizObj::Fields() { return DataSet().Fields(); }
db::TParams& TDataSetBizObj::Params() { return qryDados.Params(); }

// Follows the kind of DataSet(), whereas Params() goes straight to qryDados; with a client dataset
// the two reach different parameter lists.
db::TParam& TDataSetBizObj::ParamByName(std::string_view nome) {
    db::TDataSet& ds = DataSet();
    if (auto* q = dynamic_cast<db::TIBQuery*>(&ds)) return q->ParamByName(nome);
    if (auto* c = dynamic_cast<db::TClientDataSet*>(&ds)) return c->ParamByName(nome);
    return qryDados.ParamByName(nome);
}

db::TSQLStrings& TDataSetBizObj::SQL() { return qryDados.SQL(); }

void TDataSetBizObj::SetSQL(const db::TSQLStrings& lista) { qryDados.SQL().Assign(lista); }

std::int32_t TDataSetBizObj::RowsAffected() { return static_cast<std::int32_t>(qryDados.RowsAffected()); }

std::shared_ptr<db::TDataPacket> TDataSetBizObj::GetData() { return dspDados.GetRecords({}, nullptr); }

bool TDataSetBizObj::AbrirComCriteria() {
    db::TDataSet& ds = DataSet();
    ds.Close();
    qryDados.WhereList.Clear();
    const std::string where = criteria_->WhereText();
    if (!where.empty()) qryDados.WhereList.Add(where);
    // The ordering is replaced even when the criteria gives none, so an earlier ORDER BY does not
    // survive.
    qryDados.OrderByClause = criteria_->OrderByText();
    qryDados.RebuildSQL();
    ds.Open();
    // Just after opening, the cursor is on the first row, so not being at the end means there are
    // rows.
    return !ds.Eof();
}

std::int32_t TDataSetBizObj::BuscarTodos() {
    if (qryDados.IsEmpty()) return 0;
    // RecordCount counts the rows fetched so far, so the rest must be fetched first; First then
    // brings the cursor back from the end.
    qryDados.FetchAll();
    qryDados.First();
    return qryDados.RecordCount();
}

void TDataSetBizObj::NaoSuportado() { throw core::EOperacaoInvalida("Ainda não há suporte a essa função. Desculpe"); }

}  // namespace brevanto
