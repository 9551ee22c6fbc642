#pragma once
// Provider and client dataset: the provider reads its dataset's rows (and the
// rows of the detail sets that follow it, as nested fields) into a client
// dataset; the client keeps a change log and sends it back through the
// provider, which writes each pending record (its hooks, its dataset's own
// update mechanism, or statements it generates) and reports the errors back
// for reconciling.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/DataSet.h"

namespace db {

class TClientDataSet;
class TDataSetProvider;

enum TUpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };
enum TReconcileAction { raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh };
enum TResolverResponse { rrSkip, rrAbort, rrMerge, rrApply, rrIgnore };
enum TProviderOption : unsigned {
    poCascadeDeletes = 1,    // the database deletes detail rows with their master
    poAllowCommandText = 2,  // the client may send its own SQL text
    poPropogateChanges = 4,  // values set by the hooks go back to the client
    poIncFieldProps = 8,     // labels, formats, flags travel with the rows
    poReadOnly = 16,
};
using TProviderOptions = unsigned;

enum TIndexOption : unsigned {
    ixPrimary = 1,
    ixUnique = 2,
    ixDescending = 4,       // every field of the index orders from the largest down
    ixCaseInsensitive = 8,  // every text field of the index ignores letter case
};
using TIndexOptions = unsigned;

// A named order of a client dataset's records. Fields lists the fields ("A;B")
// in order of precedence; DescFields names those of them that order from the
// largest down and CaseInsFields the text fields compared ignoring letter case
// (ixDescending and ixCaseInsensitive stand for all of them). Nulls come first
// in an ascending field and last in a descending one.
struct TIndexDef {
    std::string Name;
    std::string Fields;
    TIndexOptions Options = 0;
    std::string DescFields;
    std::string CaseInsFields;
};

// The index definitions of a client dataset; names are compared ignoring case.
class TIndexDefs {
public:
    // Adds a definition; a name already defined raises "Duplicate index name".
    TIndexDef& Add(const std::string& name, const std::string& fields, TIndexOptions options = 0);
    void Clear() { items_.clear(); }
    int Count() const { return static_cast<int>(items_.size()); }
    TIndexDef& operator[](int i) { return items_.at(static_cast<std::size_t>(i)); }
    const TIndexDef& operator[](int i) const { return items_.at(static_cast<std::size_t>(i)); }
    // -1 when there is no such name.
    int IndexOf(const std::string& name) const;
    const TIndexDef* Find(const std::string& name) const;

private:
    std::vector<TIndexDef> items_;
};

// The error a reconcile handler receives: the server's (or hook's) message.
class EReconcileError : public EUpdateError {
public:
    using EUpdateError::EUpdateError;
    explicit EReconcileError(const EUpdateError& e) : EUpdateError(e) {}
    const char* ClassName() const noexcept override { return "EReconcileError"; }
};

// One pending record as the provider's hooks see it: Value gives the current
// value, OldValue the value before the change, NewValue the changed value
// (Unassigned for a field a modification did not touch; Null fields of an
// insert are Null). Setting Value or NewValue changes what is written.
class TDeltaDataSet : public TDataSet {
public:
    explicit TDeltaDataSet(std::string name = {});
    // Builds the fields as copies of the client's data fields.
    // Builds the fields from the definitions; properties come from the same-named
    // fields of `model` when given.
    void Prepare(const std::vector<TFieldDef>& defs, const TDataSet* model);
    void Load(TUpdateKind kind, std::vector<rtl::Variant> oldValues, std::vector<rtl::Variant> newValues);
    TUpdateKind Kind() const { return kind_; }
    const std::vector<rtl::Variant>& NewValues() const { return newVals_; }
    const std::vector<rtl::Variant>& OldValues() const { return oldVals_; }
    // The dataset whose rows this delta writes (its database and transaction).
    void SetSource(TDataSet* source) { source_ = source; }
    TDataSet* Source() const { return source_; }

    rtl::Variant GetFieldData(const TField& field) const override;
    void SetFieldData(TField& field, const rtl::Variant& value) override;
    rtl::Variant GetOldFieldData(const TField& field) const override;
    rtl::Variant GetNewFieldData(const TField& field) const override;
    void SetNewFieldData(TField& field, const rtl::Variant& value) override;
    TUpdateStatus UpdateStatus() const override;
    Database* GetDatabase() const override { return source_ ? source_->GetDatabase() : nullptr; }
    Transaction* GetTransaction() const override { return source_ ? source_->GetTransaction() : nullptr; }

protected:
    void InternalOpen() override {}

private:
    TUpdateKind kind_ = ukModify;
    std::vector<rtl::Variant> oldVals_, newVals_;
    TDataSet* source_ = nullptr;
};

// Rows, structure and change log of a client dataset (Data/SetData).
struct TDataPacket {
    std::vector<TFieldDef> defs;
    struct Props;
    std::vector<std::shared_ptr<const Props>> props;  // parallel to defs (null: none)
    detail::RowStorePtr store;
};

class TDataSetProvider {
public:
    using TBeforeUpdateRecordEvent =
        std::function<void(TDataSetProvider&, TDataSet& sourceDS, TDataSet& deltaDS, TUpdateKind, bool& applied)>;
    using TAfterUpdateRecordEvent =
        std::function<void(TDataSetProvider&, TDataSet& sourceDS, TDataSet& deltaDS, TUpdateKind)>;
    using TProviderNotifyEvent = std::function<void(TDataSetProvider&)>;
    using TGetTableNameEvent = std::function<void(TDataSetProvider&, TDataSet& dataSet, std::string& tableName)>;
    using TUpdateDataEvent = std::function<void(TDataSetProvider&, TDataSet& delta)>;
    using TUpdateErrorEvent = std::function<void(TDataSetProvider&, TDataSet& delta, EUpdateError& e, TUpdateKind,
                                                 TResolverResponse& response)>;

    explicit TDataSetProvider(TDataSet* dataSet = nullptr, std::string name = {});
    virtual ~TDataSetProvider();

    const std::string& Name() const { return name_; }
    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* ds) { dataSet_ = ds; }
    TUpdateMode UpdateMode = upWhereAll;
    TProviderOptions Options = poIncFieldProps | poPropogateChanges;

    TBeforeUpdateRecordEvent BeforeUpdateRecord;
    TAfterUpdateRecordEvent AfterUpdateRecord;
    TProviderNotifyEvent BeforeApplyUpdates, AfterApplyUpdates;
    TGetTableNameEvent OnGetTableName;
    // Runs once per apply with the delta of every level before any record is written.
    TUpdateDataEvent OnUpdateData;
    TUpdateErrorEvent OnUpdateError;

    // --- used by TClientDataSet ---
    // Opens the dataset (with the client's command text and parameters when
    // given), reads every row and the nested rows of its detail sets.
    std::shared_ptr<TDataPacket> GetRecords(const std::string& commandText, const TParams* params);
    // Runs the command text on the dataset; RowsAffected then gives the rows
    // it changed (asked of the server only when read).
    void Execute(const std::string& commandText, const TParams* params);
    std::int64_t RowsAffected() const { return dataSet_ ? dataSet_->PSRowsAffected() : -1; }

    struct Entry;
    struct ApplyResult;
    // Writes the client's pending records; fills what happened to each.
    void Resolve(TClientDataSet& client, int maxErrors, ApplyResult& result);
    // The SQL text a generated statement would have for the delta's record.
    std::string GenerateSQL(TDataSet& delta, TDataSet& source, TUpdateKind kind, TParamValues& params);
    std::string TableNameFor(TDataSet& source);

    // Keys of new records: when a record of `source` is inserted with a blank or
    // negative (provisional) value in keyField, the provider takes the next value
    // of the generator, in the transaction of the write, before the hooks run.
    // The generator name is fixed by the program, never taken from input.
    void SetKeyGenerator(TDataSet* source, std::string keyField, std::string generator);
    // Records of `detail` point at their master's key through detailField: when
    // the master's provisional key is replaced, its nested records that still
    // hold the provisional value (or none) get the written one. Both values
    // reach the client's rows after the write.
    void SetMasterKeyLink(TDataSet* detail, std::string detailField, std::string masterKeyField);

private:
    bool ApplyEntry(Entry& e, ApplyResult& result, int maxErrors);
    void AssignKeys(Entry& e, ApplyResult& result);

    struct KeyGenerator {
        TDataSet* source;
        std::string field, generator;
    };
    struct KeyLink {
        TDataSet* detail;
        std::string field, masterField;
    };
    std::vector<KeyGenerator> keyGenerators_;
    std::vector<KeyLink> keyLinks_;

    std::string name_;
    TDataSet* dataSet_ = nullptr;
};

class TClientDataSet : public TDataSet {
public:
    using TReconcileErrorEvent =
        std::function<void(TClientDataSet&, TDataSet& delta, EReconcileError& e, TUpdateKind, TReconcileAction&)>;

    explicit TClientDataSet(std::string name = {});
    ~TClientDataSet() override;

    TDataSetProvider* Provider() const { return provider_; }
    void SetProvider(TDataSetProvider* p) { provider_ = p; }
    const std::string& CommandText() const { return commandText_; }
    // Closes the dataset when the text changes.
    void SetCommandText(const std::string& sql);
    TParams& Params() { return params_; }
    TParam& ParamByName(std::string_view name) { return params_.ParamByName(name); }
    // Runs the command text through the provider (no rows).
    void Execute();
    // Rows changed by the last Execute (asked of the server on the first call).
    std::int64_t RowsAffected() const;

    // An empty in-memory table with the persistent fields (or FieldDefs).
    void CreateDataSet();
    void EmptyDataSet();

    // Change log.
    bool LogChangesEnabled() const { return logChanges_; }
    void SetLogChanges(bool v) { logChanges_ = v; }
    // Records with a pending change (nested detail records included).
    int ChangeCount() const;
    // Pending changes become the original values.
    void MergeChangeLog();
    // Drops every pending change (deleted records come back).
    void CancelUpdates();
    // Drops the current record's pending change.
    void RevertRecord();
    // Writes the pending changes through the provider. maxErrors -1: no limit;
    // 0: stop at the first error. When the errors stay within the limit the
    // written records leave the change log and the failed ones stay; past the
    // limit every record stays pending (the caller rolls back). Returns the
    // number of errors.
    int ApplyUpdates(int maxErrors);
    TReconcileErrorEvent OnReconcileError;
    // A read-only dataset with the pending records (UpdateStatus tells which change).
    std::unique_ptr<TClientDataSet> Delta();

    // Nested detail: this dataset shows the rows of the master's current record in `field`.
    void SetDataSetField(TField* field);
    TField* DataSetField() const;
    TDataSet* MasterDataSet() const { return master_; }

    // Order of the records by fields ("A;B"), ascending; "" keeps insertion
    // order. Setting it clears IndexName.
    const std::string& IndexFieldNames() const { return indexFieldNames_; }
    void SetIndexFieldNames(const std::string& names);
    // The named orders the dataset can take; IndexName makes one of them the
    // order of the records ("" keeps insertion order, an undefined name raises
    // "Index 'x' not found"). Setting it clears IndexFieldNames. A definition
    // changed while it is current takes effect when the name is set again.
    TIndexDefs& IndexDefs() { return indexDefs_; }
    const TIndexDefs& IndexDefs() const { return indexDefs_; }
    const std::string& IndexName() const { return indexName_; }
    void SetIndexName(const std::string& name);

    // The whole content (structure, rows and change log) as a packet; SetData
    // replaces the content with a copy of one.
    std::shared_ptr<TDataPacket> Data() const;
    void SetData(const std::shared_ptr<TDataPacket>& packet);

    // --- used by the provider ---
    // Merges the written records and reconciles the failed ones.
    void Reconcile(TDataSetProvider::ApplyResult& r);

protected:
    void InternalInitFieldDefs() override;
    void InternalOpen() override;
    void InternalClose() override;
    void InternalRefresh() override;
    bool LogChanges() const override { return logChanges_; }
    int InsertPosition(int requested) override;
    int RepositionAfterEdit(int current) override;
    void CheckParentState() override;
    void InternalDelete() override;
    void AfterInternalPost(bool inserted) override;

private:
    class MasterLink;
    void Rebind();
    struct IndexKey {
        int slot = 0;
        bool descending = false;
        bool caseInsensitive = false;
    };
    // The keys of the current order from IndexFieldNames or IndexName.
    void BuildIndexKeys();
    void SortRows();
    int CompareRecords(const std::uint8_t* a, const std::uint8_t* b) const;
    void ApplyPacketProps();

    TDataSetProvider* provider_ = nullptr;
    std::string commandText_;
    TParams params_;
    mutable std::int64_t rowsAffected_ = 0;
    mutable bool rowsPending_ = false;  // executed; the count not read yet
    bool logChanges_ = true;
    bool creating_ = false;
    bool rebinding_ = false;
    std::shared_ptr<TDataPacket> packet_;
    TDataSet* master_ = nullptr;
    std::string dataSetFieldName_;
    std::unique_ptr<MasterLink> masterLink_;
    std::string indexFieldNames_;
    std::string indexName_;
    TIndexDefs indexDefs_;
    std::vector<IndexKey> indexKeys_;
};

struct TDataSetProvider::Entry {
    detail::RowStore* store = nullptr;
    bool fromDeleted = false;
    std::size_t index = 0;
    TUpdateKind kind = ukModify;
    TDataSet* source = nullptr;  // the dataset whose table the record belongs to
    TDeltaDataSet* delta = nullptr;
    std::vector<rtl::Variant> oldVals, newVals;
    bool applied = false;
    bool failed = false;
    bool ignored = false;
    std::shared_ptr<EUpdateError> error;
    int parent = -1;       // entry of the master record (nested records)
    int level = 0;         // 0: the top dataset; nested levels follow
    int masterEntry = -1;  // entry of the row this one is nested in (-1: none or unchanged)
    int masterLevel = -1;
    std::shared_ptr<const std::vector<rtl::Variant>> masterValues;  // that row's current values
    std::string keyField;                                           // set when a provisional key was replaced
    rtl::Variant provisionalKey, writtenKey;
};

struct TDataSetProvider::ApplyResult {
    std::vector<Entry> entries;
    std::vector<std::unique_ptr<TDeltaDataSet>> deltas;  // one per level (0 = master)
    int errorCount = 0;
    bool aborted = false;
};

}  // namespace db
