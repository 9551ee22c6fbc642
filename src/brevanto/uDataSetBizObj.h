#pragma once
// TDataSetBizObj: the business-object base with one main query (qryDados, a
// TqvIBQuery with cached updates written through the update object
// IBUpdateSQL1 or the query's update-record hook), a second query free for
// derived modules (qryFind), a provider over the main query (dspDados) and a
// query criteria taken when the module is made.
//
// Every posted or deleted row of the main query is written at once (the
// cached updates are applied after each post and delete) but stays
// uncommitted: no operation here commits; the owner of the transaction does.
// A write that fails raises to the caller of the post, delete or Gravar, and
// the row stays in the dataset with its changes.
//
// A derived module sets the main query's clauses in its constructor and
// overrides Localizar, AbrirLista and Existe: close, clear the WHERE list, add
// the conditions (values as parameters, or through core::QuotedSqlStr /
// core::SqlNumber), set the order clause, RebuildSQL, open.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/ClientDataSet.h"
#include "db/Firebird.h"
#include "db/Query.h"
#include "qvIBQuery.h"
#include "rtl/Exceptions.h"
#include "rtl/Variant.h"
#include "uBizObj.h"

namespace core {
class ICriteria;
}

namespace brevanto {

// The run time's error for an operation a module was meant to provide and did not.
class EAbstractError : public rtl::Exception {
public:
    EAbstractError() : rtl::Exception("Abstract Error") {}
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "EAbstractError"; }
};

class IBizObjEdicao {
public:
    virtual ~IBizObjEdicao() = default;
    virtual void Edit() = 0;
    virtual void Gravar() = 0;
};

// The business object seen as a dataset (the shape of a query object).
class IDataSetBizObj {
public:
    virtual ~IDataSetBizObj() = default;
    virtual bool Eof() = 0;
    virtual bool Bof() = 0;
    virtual db::TSQLStrings& SQL() = 0;
    virtual void SetSQL(const db::TSQLStrings& lista) = 0;
    virtual db::TFields& Fields() = 0;
    virtual db::TParams& Params() = 0;
    // The module's main dataset.
    virtual db::TDataSet& DataSet() = 0;
    virtual bool IsEmpty() = 0;
    virtual rtl::Variant GetFieldValue(std::string_view campo) = 0;
    virtual void SetFieldValue(std::string_view campo, const rtl::Variant& valor) = 0;
    virtual std::int32_t RowsAffected() = 0;
    virtual std::shared_ptr<db::TDataPacket> GetData() = 0;
    virtual void Refresh() = 0;
    virtual void Close() = 0;
    // Not supported by business objects: raises EOperacaoInvalida.
    virtual void Execute() = 0;
    virtual void First() = 0;
    virtual void Last() = 0;
    virtual void Next() = 0;
    virtual void Open() = 0;
    virtual void Prior() = 0;
    virtual void Edit() = 0;
    virtual void Insert() = 0;
    virtual void Delete() = 0;
    virtual void Cancel() = 0;
    virtual void Gravar() = 0;
    virtual std::int32_t ApplyUpdates() = 0;
    virtual void EnableControls() = 0;
    virtual void DisableControls() = 0;
    virtual db::TField& FieldByName(std::string_view campo) = 0;
    virtual db::TField* FindField(std::string_view campo) = 0;
    virtual db::TParam& ParamByName(std::string_view nome) = 0;
    virtual std::int32_t RecordCount() = 0;
    virtual bool NotEof() = 0;
    virtual bool NotBof() = 0;
    virtual IBizObjEdicao& AsEdicao() = 0;
};

// The three statements of an update object over a table's columns, the row
// found by the old value of its key column:
//   "update T\r\nset\r\n  C1 = :C1,\r\n  C2 = :C2\r\nwhere\r\n  K = :OLD_K"
//   "insert into T\r\n  (C1<sep>C2)\r\nvalues\r\n  (:C1<sep>:C2)"
//   "delete from T\r\nwhere\r\n  K = :OLD_K"
// The key is set like the other columns unless chaveFixa (a key the database
// gives is never rewritten).
void MontarComandosTabela(db::TIBUpdateSQL& upd, const std::string& tabela, const std::string& chave,
                          std::span<const char* const> colunas, bool chaveFixa, const std::string& separador);

// Reopens a client dataset over its query: both closed, the query given the
// conditions (empty ones left out) and the order and its text rebuilt, then
// antes (parameters, say) and the client dataset opened. True when a row came back.
bool ReabrirClientePorConsulta(TqvIBQuery& qry, db::TClientDataSet& cds, const std::vector<std::string>& where,
                               const std::string& ordem, const std::function<void()>& antes = {});

class TDataSetBizObj : public TBizObj, public IBizObjEdicao, public IDataSetBizObj {
public:
    // On the given database and transaction.
    TDataSetBizObj(db::Database* database, db::Transaction* transaction);
    ~TDataSetBizObj() override;

    // ---- components (declaration order is destruction order, reversed) ----
    db::TIBUpdateSQL IBUpdateSQL1;
    TqvIBQuery qryDados;
    db::TIBQuery qryFind;
    db::TDataSetProvider dspDados;
    // Free for derived modules: "read_committed", "rec_version", "nowait" on
    // the module's database; no dataset of the base uses it.
    db::Transaction trsConsulta;

    // Reopens qryDados with these conditions (added as they are) and this
    // ORDER BY text (nullopt keeps the current one); true when a row came back.
    bool ReabrirDados(const std::vector<std::string>& where, const std::optional<std::string>& ordem);

    // ---- virtual operations ----
    // The main dataset: qryDados; modules that work through a client dataset return it.
    db::TDataSet& DataSet() override;
    // Does nothing.
    virtual void Inicializar();
    // Reopen the main query on the row with this key; true when a row came back.
    virtual bool Localizar(const rtl::Variant& chave);
    // Reopen on the current company's list ordered by `ordem` (the ORDER BY
    // text, "" for none) and restricted by the module's option bits (-1: none).
    virtual bool AbrirLista(const std::string& ordem, std::int32_t opcoes);
    // Count the rows with this key through a query object; true when above 0.
    virtual bool Existe(const rtl::Variant& chave);
    void First() override;
    void Prior() override;
    void Next() override;
    void Last() override;

    // ---- plain operations (on DataSet() unless said otherwise) ----
    // When qryDados is closed, Localizar(Null) first, so the query opens on no row.
    void Append();
    void Insert() override;
    void Edit() override;
    // Posts an editing row; with cached updates, applies pending changes (a
    // client dataset with errors ends through the silent abort). Never commits.
    void Gravar() override;
    bool TemAlteracoes();
    bool UsaCachedUpdates();
    // IBX query: applies its cached updates (errors raise) and returns 0; client
    // dataset: applies with no errors allowed and returns the error count.
    std::int32_t ApplyUpdates() override;
    void CancelUpdates();
    bool Vazio();
    bool IsEmpty() override;
    void Open() override;
    void Close() override;
    void Delete() override;
    void Refresh() override;
    void Cancel() override;
    void EnableControls() override;
    void DisableControls() override;
    bool Bof() override;
    bool Eof() override;
    bool NotBof() override;
    bool NotEof() override;
    std::int32_t RecordCount() override;
    db::TField& FieldByName(std::string_view campo) override;
    db::TField* FindField(std::string_view campo) override;
    rtl::Variant GetFieldValue(std::string_view campo) override;
    void SetFieldValue(std::string_view campo, const rtl::Variant& valor) override;
    db::TFields& Fields() override;
    // qryDados' parameters.
    db::TParams& Params() override;
    // In the IBX query when the dataset is one, else in the client dataset's parameters.
    db::TParam& ParamByName(std::string_view nome) override;
    // qryDados' SQL text.
    db::TSQLStrings& SQL() override;
    void SetSQL(const db::TSQLStrings& lista) override;
    // Rows affected by qryDados' last statement (-1 when not prepared).
    std::int32_t RowsAffected() override;
    // The provider's packet of every row of qryDados.
    std::shared_ptr<db::TDataPacket> GetData() override;
    const std::shared_ptr<core::ICriteria>& Criteria() const { return criteria_; }
    // Reopens qryDados with the criteria's WHERE text as the one condition and
    // its ORDER BY text as the order clause; true when not at the end.
    bool AbrirComCriteria();
    // 0 when qryDados is empty; otherwise every row is read, the cursor goes to
    // the first and the record count is returned.
    std::int32_t BuscarTodos();
    IBizObjEdicao& AsEdicao() override { return *this; }
    // Raises EOperacaoInvalida "Ainda não há suporte a essa função. Desculpe".
    [[noreturn]] void NaoSuportado();
    void Execute() override { NaoSuportado(); }

protected:
    // The base's handlers of the main query and the provider; a module that
    // sets its own handler on these events calls them.
    void qryDadosAfterPost(db::TDataSet& dataSet);
    void qryDadosAfterDelete(db::TDataSet& dataSet);
    void qryDadosAfterCancel(db::TDataSet& dataSet);
    void dspDadosBeforeUpdateRecord(db::TDataSetProvider& provider, db::TDataSet& source, db::TDataSet& delta,
                                    db::TUpdateKind kind, bool& applied);

private:
    void Montar();
    std::shared_ptr<core::ICriteria> criteria_;
};

}  // namespace brevanto
