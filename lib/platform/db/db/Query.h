#pragma once
// TIBQuery: a dataset over one SQL statement of a Firebird attachment. Opening
// runs the statement and reads every row into memory, or with PacketRecords
// only the first rows, the others as they are needed; with cached updates the
// changes stay in the record cache until ApplyUpdates writes them through the
// update object (TIBUpdateSQL: :COL and :OLD_COL parameters) or the
// OnUpdateRecord hook; each written record must change exactly one row.
// Without cached updates Post and Delete write at once.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/DataSet.h"
#include "db/Firebird.h"

namespace db {

// A list of SQL lines that tells its owner when it changes.
class TSQLStrings {
public:
    std::string Text() const;               // lines joined, each followed by "\r\n"
    void SetText(const std::string& text);  // split on line breaks
    void Add(const std::string& line);
    void Clear();
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string& operator[](int i) const { return lines_.at(static_cast<std::size_t>(i)); }
    const std::vector<std::string>& Lines() const { return lines_; }
    void Assign(const TSQLStrings& other) {
        lines_ = other.lines_;
        Changed();
    }
    void BeginUpdate() { ++updating_; }
    void EndUpdate();
    bool Empty() const;  // no text but blanks
    std::function<void()> OnChange;

private:
    void Changed();
    std::vector<std::string> lines_;
    int updating_ = 0;
    bool pending_ = false;
};

class TIBUpdateSQL;

class TIBQuery : public TDataSet {
public:
    using TUpdateRecordEvent = std::function<void(TDataSet&, TUpdateKind, TUpdateAction&)>;
    using TUpdateErrorEvent = std::function<void(TDataSet&, EDatabaseError&, TUpdateKind, TUpdateAction&)>;

    explicit TIBQuery(std::string name = {});
    TIBQuery(Database* db, Transaction* tx, std::string name = {});
    ~TIBQuery() override;

    Database* GetDatabase() const override { return database_; }
    Transaction* GetTransaction() const override { return transaction_; }
    // Closes and unprepares.
    void SetDatabase(Database* db);
    void SetTransaction(Transaction* tx);

    // Changing the text closes the query, unprepares it and rebuilds Params
    // (keeping the values of the names that stay).
    TSQLStrings& SQL() { return sql_; }
    std::string SQLText() const { return sql_.Text(); }
    void SetSQLText(const std::string& text) { sql_.SetText(text); }
    TParams& Params() { return params_; }
    TParam& ParamByName(std::string_view name) { return params_.ParamByName(name); }

    void Prepare();
    void Unprepare();
    bool Prepared() const;
    // Runs a statement that returns no rows.
    void ExecSQL();
    // Rows changed by the last ExecSQL; -1 when the query is not prepared.
    std::int64_t RowsAffected() const;

    bool CachedUpdates() const { return cachedUpdates_; }
    void SetCachedUpdates(bool v);
    TIBUpdateSQL* UpdateObject() const { return updateObject_; }
    void SetUpdateObject(TIBUpdateSQL* u);
    TUpdateRecordEvent OnUpdateRecord;
    TUpdateErrorEvent OnUpdateError;
    // Writes every cached change (deletions first, then the others in record
    // order). A record that fails stays cached with its changes and the error
    // (the server's, or "Update Failed" when not exactly one row changed)
    // reaches the caller; records written before it leave the cache.
    void ApplyUpdates();
    // The cached changes become the original values without writing them.
    void CommitUpdates();
    // Drops every cached change (the records get their original values back).
    void CancelUpdates();
    bool UpdatesPending() const;
    int CachedUpdateCount() const;

    // Master-detail: the parameters take the values of the master's fields of
    // the same name, and the query reopens when the master moves.
    void SetDataSource(TDataSet* master);
    TDataSet* DataSource() const { return master_; }

    // Re-reads the current record through the update object's RefreshSQL.
    void RefreshRecord();
    // Compatibility: every row is read at open.
    void FetchAll() {}
    void SetBufferChunks(int) {}
    // Rows read at a time: 0 (the default) reads every row at open; n > 0
    // reads the first n rows at open and the next n each time they are
    // needed (TDataSet: moving past the last row read, ReadMoreRows; Last and
    // RecordCount read them all). The statement's cursor stays open in the
    // query's transaction until its last row is read or the query closes; when
    // that transaction ends first, the rows read so far are the result.
    // Takes effect at the next opening.
    void SetPacketRecords(int n) { packetRecords_ = n < 0 ? 0 : n; }
    int PacketRecords() const { return packetRecords_; }

    bool CanModify() const override;

    // Provider support.
    bool PSUpdateRecord(TUpdateKind kind, TDataSet& delta) override;
    std::int64_t PSExecuteStatement(const std::string& sql, const TParamValues& params) override;
    std::string PSGetTableName() const override;
    void PSSetCommandText(const std::string& sql) override { SetSQLText(sql); }
    TParams* PSGetParams() override { return &params_; }
    void PSExecute() override { ExecSQL(); }
    std::int64_t PSRowsAffected() const override { return RowsAffected(); }

protected:
    void InternalInitFieldDefs() override;
    void InternalOpen() override;
    void InternalClose() override;
    void InternalRefresh() override;
    void InternalPost() override;
    void InternalDelete() override;
    bool RowsPending() const override { return rowsPending_; }
    int InternalReadRows(int count) override;

private:
    friend class TIBUpdateSQL;
    class MasterLink;
    Statement& Stmt();
    void BindParams(Statement& st);
    // Opens the statement and reads its rows (the first packet with PacketRecords).
    void FetchRows();
    // Reads up to `max` more rows of the open cursor (every one when max < 0),
    // closing it after the last; returns how many came.
    int ReadRows(int max);
    void SQLChanged();
    // Writes one cached record; true when it left the cache.
    bool ApplyRow(detail::Row& row, TUpdateKind kind);
    void MasterChanged(bool force);

    Database* database_ = nullptr;
    Transaction* transaction_ = nullptr;
    TSQLStrings sql_;
    TParams params_;
    std::unique_ptr<Statement> stmt_;
    bool executed_ = false;                // the statement's last run was ExecSQL
    std::uint64_t defsSerial_ = 0;         // the preparation the field definitions came from
    std::size_t lastRows_ = 0;             // rows the last fetch brought: room kept for the next
    int packetRecords_ = 0;                // rows read at a time (0: all at open)
    bool rowsPending_ = false;             // the cursor is open with rows still to read
    std::vector<ColumnInfo> defsColumns_;  // the columns the field definitions were made from
    bool cachedUpdates_ = false;
    TIBUpdateSQL* updateObject_ = nullptr;
    TDataSet* master_ = nullptr;
    std::unique_ptr<MasterLink> masterLink_;
    std::vector<rtl::Variant> masterValues_;
    struct CachedStatement;
    std::vector<std::unique_ptr<CachedStatement>> psCache_;
};

// The update object of a query: the statements that write one record.
// Parameters: ":COL" takes the field's new value (its old value when the new
// one is unassigned), ":OLD_COL" the old value, ":NEW_COL" the new value.
class TIBUpdateSQL {
public:
    explicit TIBUpdateSQL(std::string name = {});
    ~TIBUpdateSQL();

    const std::string& Name() const { return name_; }
    TSQLStrings& ModifySQL() { return sql_[ukModify]; }
    TSQLStrings& InsertSQL() { return sql_[ukInsert]; }
    TSQLStrings& DeleteSQL() { return sql_[ukDelete]; }
    TSQLStrings& RefreshSQL() { return refreshSQL_; }
    TSQLStrings& SQL(TUpdateKind kind) { return sql_[kind]; }

    // The dataset whose record is written (a query, or a provider's delta).
    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* ds) { dataSet_ = ds; }
    // Database and transaction: these when set, else the dataset's.
    void SetDatabase(Database* db) { database_ = db; }
    void SetTransaction(Transaction* tx) { transaction_ = tx; }

    // Fills the statement's parameters from the dataset's current record and
    // runs it; raises EDatabaseError "Update Failed" unless exactly one row changed.
    void Apply(TUpdateKind kind);
    void ExecSQL(TUpdateKind kind) { Apply(kind); }
    // The refresh statement's row for the current record (open statement), or null when none.
    Statement* OpenRefresh();

private:
    Statement& Prepared(TSQLStrings& text, std::unique_ptr<Statement>& cache, std::string& cachedText);
    void FillParams(Statement& st);

    std::string name_;
    TSQLStrings sql_[3];
    TSQLStrings refreshSQL_;
    TDataSet* dataSet_ = nullptr;
    Database* database_ = nullptr;
    Transaction* transaction_ = nullptr;
    std::unique_ptr<Statement> stmts_[4];
    std::string texts_[4];
    Database* stmtDb_[4] = {};
    Transaction* stmtTx_[4] = {};
};

// Field type of a result column.
TFieldType FieldTypeOf(const ColumnInfo& c);

}  // namespace db
