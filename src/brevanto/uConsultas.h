#pragma once
// Query objects: an SQL text with parameters, run on the database through a
// query, with the result rows held in an in-memory client dataset that the
// caller reads, navigates and may edit and apply.
//
//   qryDados (db::TIBQuery) -> dspDados (provider, command text allowed) -> cdsDados
//
// The SQL list is live: changing it closes the rows and becomes the client
// dataset's command text. The builder (SQLObj, Firebird's "first"/"skip"
// dialect) replaces the SQL text whenever it composes one.
//
// Values go in as parameters (ParamByName); names and literals never come
// from input.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "db/ClientDataSet.h"
#include "db/DataSet.h"
#include "db/Query.h"
#include "rtl/Variant.h"

namespace core {
class ISQLObj;
}

namespace brevanto {

class IConsulta {
public:
    virtual ~IConsulta() = default;
    virtual bool Eof() = 0;
    virtual bool Bof() = 0;
    // The live SQL list.
    virtual db::TSQLStrings& SQL() = 0;
    // Copies the list when its text differs from the current one (closing the
    // rows); an equal text changes nothing and leaves open rows open.
    virtual void SetSQL(const db::TSQLStrings& lista) = 0;
    virtual db::TFields& Fields() = 0;
    virtual db::TParams& Params() = 0;
    // The client dataset (grids, code that needs the dataset itself).
    virtual db::TClientDataSet& DataSet() = 0;
    virtual bool IsEmpty() = 0;
    virtual rtl::Variant GetFieldValue(std::string_view campo) = 0;
    // The row must be in edit or insert.
    virtual void SetFieldValue(std::string_view campo, const rtl::Variant& valor) = 0;
    // Rows affected by the last Execute; 0 before the first.
    virtual std::int32_t RowsAffected() = 0;
    // The client dataset's whole content (structure, rows, change log).
    virtual std::shared_ptr<db::TDataPacket> Data() = 0;
    virtual void Refresh() = 0;
    virtual void Close() = 0;
    // Runs the SQL text as a command that returns no rows.
    virtual void Execute() = 0;
    virtual void First() = 0;
    virtual void Last() = 0;
    virtual void Next() = 0;
    // Runs the SQL text and fetches every row into memory.
    virtual void Open() = 0;
    virtual void Prior() = 0;
    virtual void Edit() = 0;
    virtual void Insert() = 0;
    virtual void Delete() = 0;
    virtual void Cancel() = 0;
    virtual void Post() = 0;
    // Sends the rows changed in memory to the database, allowing no errors;
    // returns the error count.
    virtual std::int32_t ApplyUpdates() = 0;
    virtual void DisableControls() = 0;
    virtual void EnableControls() = 0;
    // Raises the dataset error when the field does not exist.
    virtual db::TField& FieldByName(std::string_view campo) = 0;
    virtual db::TField* FindField(std::string_view campo) = 0;
    // Raises the dataset error when the parameter does not exist.
    virtual db::TParam& ParamByName(std::string_view nome) = 0;
    // The builder; building a text there replaces the SQL text.
    virtual std::shared_ptr<core::ISQLObj> SQLObj() = 0;
};

class TConsulta final : public IConsulta {
public:
    // Binds the query to the database and transaction (either may be null: the
    // query then raises "Database not assigned" when run). `manterVivo` is kept
    // for the object's life (the session whose transaction it uses).
    TConsulta(db::Database* database, db::Transaction* transaction, std::shared_ptr<void> manterVivo = nullptr);
    ~TConsulta() override;
    TConsulta(const TConsulta&) = delete;
    TConsulta& operator=(const TConsulta&) = delete;

    bool Eof() override;
    bool Bof() override;
    db::TSQLStrings& SQL() override { return sql_; }
    void SetSQL(const db::TSQLStrings& lista) override;
    db::TFields& Fields() override;
    db::TParams& Params() override;
    db::TClientDataSet& DataSet() override { return cdsDados_; }
    bool IsEmpty() override;
    rtl::Variant GetFieldValue(std::string_view campo) override;
    void SetFieldValue(std::string_view campo, const rtl::Variant& valor) override;
    std::int32_t RowsAffected() override;
    std::shared_ptr<db::TDataPacket> Data() override;
    void Refresh() override;
    void Close() override;
    void Execute() override;
    void First() override;
    void Last() override;
    void Next() override;
    void Open() override;
    void Prior() override;
    void Edit() override;
    void Insert() override;
    void Delete() override;
    void Cancel() override;
    void Post() override;
    std::int32_t ApplyUpdates() override;
    void DisableControls() override;
    void EnableControls() override;
    db::TField& FieldByName(std::string_view campo) override;
    db::TField* FindField(std::string_view campo) override;
    db::TParam& ParamByName(std::string_view nome) override;
    std::shared_ptr<core::ISQLObj> SQLObj() override { return sqlObj_; }

    // The query behind the client dataset.
    db::TIBQuery& Query() { return qryDados_; }

private:
    void SqlAlterado();

    std::shared_ptr<void> manterVivo_;
    db::TIBQuery qryDados_;
    db::TDataSetProvider dspDados_;
    db::TClientDataSet cdsDados_;
    db::TSQLStrings sql_;
    std::shared_ptr<core::ISQLObj> sqlObj_;
};

}  // namespace brevanto
