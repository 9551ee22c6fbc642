#pragma once
// TDataSet: an in-memory record set with fields, states, the original
// navigation rules (Bof/Eof), editing with events, calculated and lookup
// fields, a callback filter, bookmarks, a change log (record status and
// original values) and notifications for data-aware controls and detail sets.
//
// Records are kept compactly: one contiguous block per record (null bits,
// fixed-size slots, then the texts) carved from large chunks (RecordStore.h).
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/Field.h"
#include "db/Firebird.h"  // EDatabaseError
#include "db/RecordStore.h"
#include "rtl/Variant.h"

namespace db {

enum TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc,
    dsOpening,
};

enum TUpdateKind { ukModify, ukInsert, ukDelete };
enum TUpdateAction { uaFail, uaAbort, uaSkip, uaRetry, uaApplied };
enum TDataAction { daFail, daAbort, daRetry };
enum TLocateOption : unsigned { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = unsigned;

enum TDataEvent {
    deFieldChange,      // a field of the current record changed (field given)
    deRecordChange,     // the current record's values changed
    deDataSetChange,    // anything may have changed: re-read everything
    deDataSetScroll,    // the current record moved
    deLayoutChange,     // fields or their properties changed
    deUpdateRecord,     // before a post: controls write their pending edits
    deUpdateState,      // the state changed
    deCheckBrowseMode,  // before leaving the current record
    deActiveChange,     // opened or closed
    deRowsRead,         // more rows of the result were read (appended after the others)
};

// "Name: message" when the component has a name, else the message.
[[noreturn]] void DatabaseError(const std::string& message, const std::string& componentName = {});

// An error raised while applying one pending record. The message is the
// original error's (for a server error: the server's text); the original's
// class name and codes are kept.
class EUpdateError : public EDatabaseError {
public:
    EUpdateError(const std::string& message, std::string context, int errorCode = 0, std::int64_t gdsCode = 0,
                 std::vector<std::int64_t> gdsCodes = {}, std::string originalClass = {});
    // Builds one from any exception, keeping the server's codes when it is an EDatabaseError.
    static EUpdateError From(const std::exception& e, const std::string& context = {});
    const std::string& Context() const { return context_; }
    int ErrorCode() const { return errorCode_; }
    const std::string& OriginalClassName() const { return originalClass_; }
    const char* ClassName() const noexcept override { return "EUpdateError"; }

private:
    std::string context_;
    int errorCode_ = 0;
    std::string originalClass_;
};

// A field definition: what a dataset's structure says before fields exist.
struct TFieldDef {
    TFieldDef() = default;
    TFieldDef(std::string n, TFieldType t, int sz = 0, bool req = false)
        : name(std::move(n)), dataType(t), size(sz), required(req) {}
    std::string name;
    TFieldType dataType = ftUnknown;
    int size = 0;
    int precision = 0;
    bool required = false;
    std::string origin;                // "TABLE.COLUMN" when known
    std::vector<TFieldDef> childDefs;  // nested dataset fields
};

class TDataSet;

// A statement parameter (queries, client datasets' command parameters).
class TParam {
public:
    TParam() = default;
    explicit TParam(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }
    const rtl::Variant& Value() const { return value_; }
    void SetValue(const rtl::Variant& v) { value_ = v; }
    bool IsNull() const { return value_.IsNull() || value_.IsEmpty(); }
    void Clear() { value_ = rtl::Variant::Null(); }
    std::string AsString() const { return rtl::VarToStr(value_); }
    void SetAsString(const std::string& v) { value_ = rtl::Variant(v); }
    int AsInteger() const { return IsNull() ? 0 : value_.AsInteger(); }
    void SetAsInteger(int v) { value_ = rtl::Variant(v); }
    std::int64_t AsInt64() const { return IsNull() ? 0 : value_.AsInt64(); }
    void SetAsInt64(std::int64_t v) { value_ = rtl::Variant(v); }
    double AsFloat() const { return IsNull() ? 0.0 : value_.AsDouble(); }
    void SetAsFloat(double v) { value_ = rtl::Variant(v); }
    rtl::Currency AsCurrency() const { return IsNull() ? rtl::Currency{} : value_.AsCurrency(); }
    void SetAsCurrency(rtl::Currency v) { value_ = rtl::Variant(v); }
    rtl::TDateTime AsDateTime() const { return IsNull() ? 0.0 : value_.AsDateTime(); }
    void SetAsDateTime(rtl::TDateTime v) { value_ = rtl::Variant::FromDate(v); }
    // The date part only.
    void SetAsDate(rtl::TDateTime v);
    bool AsBoolean() const { return IsNull() ? false : value_.AsBoolean(); }
    void SetAsBoolean(bool v) { value_ = rtl::Variant(v); }

private:
    std::string name_;
    rtl::Variant value_ = rtl::Variant::Null();
};

class TParams {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    TParam& operator[](int i) { return items_.at(static_cast<std::size_t>(i)); }
    const TParam& operator[](int i) const { return items_.at(static_cast<std::size_t>(i)); }
    TParam* FindParam(std::string_view name);
    const TParam* FindParam(std::string_view name) const;
    // Raises EDatabaseError "Parameter 'X' not found" (prefixed with the owner's name).
    TParam& ParamByName(std::string_view name);
    TParam& CreateParam(const std::string& name);
    void Clear() { items_.clear(); }
    // Rebuilds the list from the ":name" references of a statement (first
    // appearance order, each name once), keeping the values of names kept.
    void ParseSQL(std::string_view sql);
    // Copies the values of same-named parameters.
    void AssignValues(const TParams& other);
    std::string owner;

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<TParam> items_;
};

// The ":name" references of an SQL text in order of first appearance (each
// once; literals, quoted names and comments skipped).
std::vector<std::string> ParseParamNames(std::string_view sql);

// A parameter list for a statement run by the layer (name, value).
using TParamValues = std::vector<std::pair<std::string, rtl::Variant>>;

// Receives a dataset's notifications (data-aware controls, detail sets).
class TDataLink {
public:
    virtual ~TDataLink() = default;
    virtual void DataEvent(TDataSet& dataSet, TDataEvent event, TField* field) = 0;
    // The dataset is being destroyed: forget it.
    virtual void DataSetDestroyed(TDataSet& /*dataSet*/) {}
};

// Identifies a record across inserts and deletes.
struct TBookmark {
    std::uint32_t id = 0;
    int hint = -1;
    bool Valid() const { return id != 0; }
    bool operator==(const TBookmark& o) const { return id == o.id; }
};

class TDataSet {
public:
    using TDataSetNotifyEvent = std::function<void(TDataSet&)>;
    using TDataSetErrorEvent = std::function<void(TDataSet&, EDatabaseError&, TDataAction&)>;
    using TFilterRecordEvent = std::function<void(TDataSet&, bool& accept)>;

    explicit TDataSet(std::string name = {});
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

    // --- structure ---
    std::vector<TFieldDef>& FieldDefs() { return fieldDefs_; }
    const std::vector<TFieldDef>& FieldDefs() const { return fieldDefs_; }
    // A persistent field (kept across Close/Open). Data fields bind to the
    // column of the same name when the dataset opens; calculated and lookup
    // fields are computed. Must be called while closed.
    TField& AddField(const std::string& name, TFieldType type, int size = 0, TFieldKind kind = fkData);
    TFields& Fields() { return fields_; }
    const TFields& Fields() const { return fields_; }
    int FieldCount() const { return fields_.Count(); }
    // Raises EDatabaseError "<name>: Field 'X' not found" when missing.
    TField& FieldByName(std::string_view name) const;
    TField* FindField(std::string_view name) const;
    rtl::Variant GetFieldValue(std::string_view name) const { return FieldByName(name).Value(); }
    void SetFieldValue(std::string_view name, const rtl::Variant& v) { FieldByName(name).SetValue(v); }
    // Several fields: "A;B" gives an array of their values.
    rtl::Variant FieldValues(std::string_view names) const;

    // --- state ---
    TDataSetState State() const { return state_; }
    bool Active() const { return state_ != dsInactive && state_ != dsOpening; }
    void SetActive(bool v) { v ? Open() : Close(); }
    void Open();
    void Close();
    void CheckActive() const;
    void CheckInactive() const;
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    virtual bool CanModify() const { return !readOnly_; }
    // True while a record is being edited or inserted with changed fields.
    bool Modified() const { return modified_; }
    // A nested set changed rows of the record being edited: the record counts
    // as modified, so leaving edit posts it (with its nested rows) instead of
    // cancelling it.
    void NestedRowsChanged() {
        if (editing_) modified_ = true;
    }

    // --- navigation ---
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    bool IsEmpty() const;
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    // 1-based; 0 when empty or while inserting.
    int RecNo() const;
    void SetRecNo(int recNo);
    // Records visible through the filter (every row of the result read first).
    int RecordCount() const;
    bool Locate(std::string_view keyFields, const rtl::Variant& keyValues, TLocateOptions options = 0);
    // The result fields' value(s) of the first row matching, Null when none; the cursor stays.
    rtl::Variant Lookup(std::string_view keyFields, const rtl::Variant& keyValues, std::string_view resultFields);

    // --- rows read as they are needed ---
    // A dataset may hold only the first rows of its result and read the
    // others when they are needed (a query with PacketRecords): moving past
    // the last row read (Next, MoveBy, SetRecNo, Locate, Lookup) reads on;
    // Last and RecordCount read every row. The rows read stay in place, in
    // the result's order, and the new ones come after them; links hear
    // deRowsRead once rows came.
    // Whether rows of the result remain to be read.
    bool MoreRowsToRead() const { return Active() && store_ && RowsPending(); }
    // Reads the next rows (a packet of the dataset's own size); how many came.
    int ReadMoreRows();
    // Records visible through the filter among the rows read so far.
    int RecordCountRead() const;

    // --- editing ---
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Posts when editing (as the original did before leaving a record).
    void CheckBrowseMode();
    // Re-reads the records (subclasses decide how); the cursor stays when it can.
    void Refresh();
    // Pending-change status of the current record.
    virtual TUpdateStatus UpdateStatus() const;

    // --- controls ---
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }
    void AddDataLink(TDataLink* link);
    void RemoveDataLink(TDataLink* link);

    // --- filter ---
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool v);
    TFilterRecordEvent OnFilterRecord;

    // --- bookmarks ---
    TBookmark GetBookmark() const;
    void GotoBookmark(const TBookmark& b);  // raises "Record not found" when gone
    bool BookmarkValid(const TBookmark& b) const;
    int CompareBookmarks(const TBookmark& a, const TBookmark& b) const;

    // --- events ---
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, OnNewRecord;
    TDataSetNotifyEvent BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost;
    TDataSetNotifyEvent BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete;
    TDataSetNotifyEvent BeforeScroll, AfterScroll;
    TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
    TDataSetNotifyEvent OnCalcFields;
    TDataSetErrorEvent OnPostError, OnEditError, OnDeleteError;

    // --- reading any record without moving (grids) ---
    // Index is 0-based among the visible records. Calculated fields are computed
    // for that record. The cursor, state and events are untouched. The record
    // being edited reads its edits; while one is inserted every stored record
    // reads as stored (the new one is at none of their indexes).
    rtl::Variant PeekValue(int recIndex, const TField& field);
    std::string PeekDisplayText(int recIndex, const TField& field);

    // --- used by fields and the rest of the layer ---
    // A subclass that overrides GetFieldData, GetOldFieldData or
    // GetNewFieldData clears storedReads_ (see StoredRecord, NewValueDiffers).
    virtual rtl::Variant GetFieldData(const TField& field) const;
    virtual void SetFieldData(TField& field, const rtl::Variant& value);
    virtual rtl::Variant GetOldFieldData(const TField& field) const;
    virtual rtl::Variant GetNewFieldData(const TField& field) const;
    virtual void SetNewFieldData(TField& field, const rtl::Variant& value);
    // Database objects behind the dataset (queries; deltas of a query's rows).
    virtual Database* GetDatabase() const { return nullptr; }
    virtual Transaction* GetTransaction() const { return nullptr; }
    // Whether the field's new value is assigned and differs from its old one,
    // as NewValue() != OldValue() says (the Variant comparison). While a stored
    // record is being applied, both are compared in its bytes, none decoded.
    bool NewValueDiffers(const TField& field) const;
    // Fired for the field after a value was stored.
    void FieldChanged(TField& field);
    // The row store (client datasets share it with nested fields).
    const detail::RowStorePtr& Store() const { return store_; }
    // The stored record the data field in slot no reads at this moment, with
    // its layout; null when the value comes another way (the record being
    // edited or inserted, a subclass's own values, no current record): then
    // GetFieldData gives it. Lets fields read their typed values in place.
    const std::uint8_t* StoredRecord(int no, const detail::RecordLayout*& layout) const {
        if (!storedReads_ || no < 0 || !store_) return nullptr;
        const detail::Row* row;
        if (override_)
            row = override_;
        else if (peekRow_ >= 0)
            row = &store_->rows[static_cast<std::size_t>(peekRow_)];
        else if (editing_ || cur_ < 0 || cur_ >= static_cast<int>(store_->rows.size()))
            return nullptr;
        else
            row = &store_->rows[static_cast<std::size_t>(cur_)];
        layout = store_->layout.get();
        return row->cur;
    }
    // Nested rows of the current record for a nested field (created when missing).
    detail::RowStorePtr NestedStore(const TField& nestedField);
    // Fields in the dataset's stored order (data fields only).
    const std::vector<TField*>& DataFields() const { return dataFields_; }
    // Total bytes reserved for records (the memory benchmark).
    std::size_t RecordBytes() const;

    // --- what a provider asks of its dataset ---
    // Writes one pending record itself (update hook or update statements);
    // false leaves it to the provider's generated statement.
    virtual bool PSUpdateRecord(TUpdateKind kind, TDataSet& delta);
    // Runs a statement in the dataset's transaction; returns the rows affected.
    virtual std::int64_t PSExecuteStatement(const std::string& sql, const TParamValues& params);
    // The table written by generated statements ("" when unknown).
    virtual std::string PSGetTableName() const { return {}; }
    virtual void PSSetCommandText(const std::string& sql);
    virtual TParams* PSGetParams() { return nullptr; }
    // Runs the command text; PSRowsAffected then gives its count, asked of the
    // server only when read (-1 when unknown).
    virtual void PSExecute();
    virtual std::int64_t PSRowsAffected() const { return -1; }
    // Detail sets that follow this dataset (their rows become nested fields).
    const std::vector<TDataSet*>& Details() const { return details_; }
    void RegisterDetail(TDataSet* detail);
    void UnregisterDetail(TDataSet* detail);

protected:
    // Subclass hooks.
    virtual void InternalInitFieldDefs() {}
    virtual void InternalOpen() {}
    virtual void InternalClose() {}
    // Stores the edit buffer (base: into the row store, logging the change when
    // LogChanges()). Raise to refuse; the record stays in edit.
    virtual void InternalPost();
    virtual void InternalDelete();
    virtual void InternalCancel() {}
    virtual void InternalRefresh() {}
    // Rows of the result that remain to be read (base: none).
    virtual bool RowsPending() const { return false; }
    // Appends rows of the result to the row store: `count` of them, a packet
    // of the dataset's own size for 0, every remaining one for a negative
    // count; returns how many came. Base: none.
    virtual int InternalReadRows(int /*count*/) { return 0; }
    virtual bool LogChanges() const { return true; }
    // Position for a new record when posting (client datasets keep an index order).
    virtual int InsertPosition(int requested) { return requested; }
    // Position of an edited record after its post, counted without it (index order).
    virtual int RepositionAfterEdit(int current) { return current; }
    // Runs before a record enters edit state (queries may lock or refresh it).
    virtual void InternalEdit() {}
    // Before Edit/Insert/Delete on a nested set the master enters edit.
    virtual void CheckParentState() {}
    // The change log turned a record into a state a subclass must follow
    // (queries apply at once when not caching).
    virtual void AfterInternalPost(bool /*inserted*/) {}

    // Builds fields from FieldDefs (persistent fields kept) and the layout.
    void CreateFields();
    void DestroyDefaultFields();
    // At closing: the default fields are kept apart, so that reopening with
    // the same definitions takes them back instead of making them anew.
    void SetAsideDefaultFields();
    // Who owns a field: ownedFields_ every field of the list (default and
    // persistent ones), spareFields_ the default fields set aside at the last
    // closing (named by no list). The list names only owned fields, and is
    // replaced only here, with its name index (nameSlots: the index built for
    // this very list, or none).
    void SetFieldList(std::vector<TField*> list, std::vector<std::int32_t> nameSlots = {});
    // Replaces the row store (keeps the layout of the fields).
    void SetStore(detail::RowStorePtr store);
    std::shared_ptr<const detail::RecordLayout> BuildLayout() const;
    std::vector<std::shared_ptr<const detail::RecordLayout>> BuildNestedLayouts() const;
    void Notify(TDataEvent ev, TField* field = nullptr);
    void SetState(TDataSetState s);
    void ResetCursor();  // after the rows changed wholesale: first record
    void Resync();       // keeps the cursor inside the rows
    int CurIndex() const { return cur_; }
    void SetCurIndex(int i) {
        cur_ = i;
        InvalidateCalc();
    }
    detail::Row* CurRow();
    const detail::Row* CurRow() const;
    void InvalidateCalc() {
        calcValid_ = false;
        visibleValid_ = false;
    }
    // Makes fields read (and write) this row instead of the cursor's while set
    // (applying cached records, deleted ones included). Null restores the cursor.
    void SetRecordOverride(detail::Row* row) {
        override_ = row;
        calcValid_ = false;
    }
    void InvalidateVisible() { visibleValid_ = false; }
    std::vector<rtl::Variant>& EditBuffer() { return editBuf_; }
    const std::vector<rtl::Variant>& EditBuffer() const { return editBuf_; }
    void SetModified(bool v) { modified_ = v; }
    // Values of a stored record (old or current) for every data field.
    std::vector<rtl::Variant> DecodeRecord(const std::uint8_t* rec) const;
    bool RecordMatches(int rowIndex);
    int NestedIndex(const TField& f) const;
    const std::vector<TField*>& NestedFields() const { return nestedFields_; }
    // Nested stores being edited with the current record (master in edit/insert).
    std::vector<detail::RowStorePtr>& EditNested() { return editNested_; }
    bool InCalc() const { return calcRunning_; }
    bool Editing() const { return editing_; }
    bool Inserting() const { return editing_ && insertMode_; }

    std::string name_;
    std::vector<TFieldDef> fieldDefs_;
    // False in a subclass whose GetFieldData does not read the row store as
    // this class's does: its fields then always ask GetFieldData.
    bool storedReads_ = true;

private:
    friend class TField;
    void DoScrollTo(int index, bool bof, bool eof);
    void ComputeCalcFields() const;
    void EnsureCalc() const;
    int FirstVisible() const;
    int LastVisible() const;
    int NextVisible(int from) const;
    int PriorVisible(int from) const;
    void BuildVisible() const;
    int VisibleToRow(int recIndex) const;
    // Reads more rows of the result (count as InternalReadRows); false when none came.
    bool ReadOn(int count) const;
    void CheckRequiredFields();
    void RunWithErrorEvent(const std::function<void()>& op, const TDataSetErrorEvent& onError);
    void InitEditBuffer(bool inserting);
    bool MatchKeys(int rowIndex, const std::vector<TField*>& keys, const std::vector<rtl::Variant>& values,
                   TLocateOptions opts) const;
    void CallEvent(const TDataSetNotifyEvent& ev) {
        if (ev) ev(*this);
    }
    void InsertOrAppend(bool append);
    void DoLookup(TField& f) const;

    TDataSetState state_ = dsInactive;
    bool readOnly_ = false;
    bool bof_ = true, eof_ = true;
    bool modified_ = false;
    bool editing_ = false;  // edit or insert (also while calculating or filtering)
    bool insertMode_ = false;
    bool filtered_ = false;
    int cur_ = -1;        // row index of the current record (-1: none)
    int insertPos_ = -1;  // where an inserted record goes
    int disableCount_ = 0;
    bool changedWhileDisabled_ = false;

    std::vector<std::unique_ptr<TField>> ownedFields_;
    std::vector<std::unique_ptr<TField>> spareFields_;  // default fields of the last opening, in order
    std::vector<TField*> spareOrder_;                   // the whole field list of that opening
    std::vector<std::int32_t> spareSlots_;              // and its name index
    TFields fields_;
    std::vector<TField*> dataFields_;    // stored fields in slot order
    std::vector<TField*> calcFields_;    // calculated and lookup fields
    std::vector<TField*> nestedFields_;  // nested dataset fields
    // fields_ by name without regard to case: positions in fields_ (open
    // addressing, a power-of-two size; -1: free; empty: not built yet); the
    // first field of a name wins. Changed only with the list (SetFieldList).
    mutable std::vector<std::int32_t> fieldSlots_;
    // The record layout last built and the field types it was built for.
    mutable std::shared_ptr<const detail::RecordLayout> layoutCache_;
    mutable std::vector<TFieldType> layoutTypes_;

    detail::RowStorePtr store_;
    std::vector<rtl::Variant> editBuf_;
    std::vector<detail::RowStorePtr> editNested_;
    std::vector<detail::RowStorePtr> savedNested_;  // nested stores before Edit (for Cancel)

    mutable std::vector<rtl::Variant> calcBuf_;
    mutable bool calcValid_ = false;
    mutable bool calcRunning_ = false;
    mutable int calcKey_ = -1;
    mutable int peekRow_ = -1;          // row read by Peek*/filter instead of the cursor
    detail::Row* override_ = nullptr;   // row being applied (see SetRecordOverride)
    mutable std::vector<int> visible_;  // row indexes passing the filter
    mutable bool visibleValid_ = false;

    std::vector<TDataLink*> links_;
    std::vector<TDataSet*> details_;
};

// RAII: DisableControls now, EnableControls at scope end.
class TControlsDisabler {
public:
    explicit TControlsDisabler(TDataSet& ds) : ds_(ds) { ds_.DisableControls(); }
    ~TControlsDisabler() { ds_.EnableControls(); }

private:
    TDataSet& ds_;
};

}  // namespace db
