/*
 * Keeps a query's rows in memory, lets them be edited there and writes the changes back record by
 * record. Opening takes a packet of definitions and rows from the provider: InternalInitFieldDefs
 * fetches it and InternalOpen moves its store into the dataset. ApplyUpdates has Resolve turn
 * pending rows into entries, load them one at a time into one delta per nesting level and write
 * them; Reconcile then accepts, keeps or reverts each row. A nested dataset binds to the row store
 * of its master's current row. Entries name rows by store and index, so the row lists must not be
 * reordered between Resolve and Reconcile.
 */
#include "db/ClientDataSet.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "db/TransactionScope.h"
#include "rtl/CodePage.h"
#include "rtl/StrUtils.h"

namespace db {

using detail::Row;
using detail::RowStore;
using detail::RowStorePtr;
using rtl::Variant;

namespace {

// For keys and SQL the two states count alike. In a delta's new values they differ: Empty means
// the field was not touched, Null means it was set to null.
bool Blank(const Variant& v) { return v.IsNull() || v.IsEmpty(); }

bool IsDateType(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime; }

// The pointers refer into `defs`, so that vector must outlive the result and must not be resized
// meanwhile.
std::vector<const TFieldDef*> DataDefs(const std::vector<TFieldDef>& defs) {
    std::vector<const TFieldDef*> out;
    for (auto& d : defs)
        if (d.dataType != ftDataSet) out.push_back(&d);
    return out;
}

// Definition i is read from slot i, so the definitions must be in slot order with no nested field
// between them. The result has one value per definition; a null record, or a definition past the
// last slot, gives Null.
std::vector<Variant> DecodeWith(const detail::RecordLayout& layout, const std::vector<const TFieldDef*>& defs,
                                const std::uint8_t* rec) {
    std::vector<Variant> out(defs.size(), Variant::Null());
    if (!rec) return out;
    for (std::size_t i = 0; i < defs.size() && static_cast<int>(i) < layout.Count(); ++i) {
        Variant v = layout.Get(rec, static_cast<int>(i));
        // Re-wraps the raw double as a date variant, so the delta and the SQL parameters carry a
        // date and not a bare number.
        if (!v.IsNull() && IsDateType(defs[i]->dataType)) v = Variant::FromDate(v.RawDouble());
        out[i] = std::move(v);
    }
    return out;
}

const TFieldDef* FindDef(const std::vector<TFieldDef>& defs, std::string_view name) {
    for (auto& d : defs)
        if (rtl::SameText(d.name, name)) return &d;
    return nullptr;
}

std::vector<TFieldDef> DefsOf(const TDataSet& ds) {
    std::vector<TFieldDef> defs;
    for (TField* f : ds.DataFields()) {
        TFieldDef d;
        d.name = f->FieldName();
        d.dataType = f->DataType();
        d.size = f->Size();
        d.precision = f->Precision();
        d.required = f->Required();
        d.origin = f->Origin();
        defs.push_back(std::move(d));
    }
    return defs;
}

}  // namespace

// Field settings that travel with a packet. They are immutable once made and shared by pointer, so
// copying a packet copies no settings.
struct TDataPacket::Props {
    std::string displayLabel, displayFormat, editFormat, editMask;
    bool required = false, readOnly = false, visible = true, currency = false;
    TProviderFlags providerFlags = DefaultProviderFlags;
    int displayWidth = 0;

    static std::shared_ptr<const Props> Of(const TField& f) {
        auto p = std::make_shared<Props>();
        // A label equal to the field name is stored as empty, and ApplyTo then leaves the
        // receiving field's label alone.
        p->displayLabel = f.DisplayLabel() == f.FieldName() ? std::string() : f.DisplayLabel();
        p->displayFormat = f.DisplayFormat();
        p->editFormat = f.EditFormat();
        p->editMask = f.EditMask();
        p->required = f.Required();
        p->readOnly = f.ReadOnly();
        p->visible = f.Visible();
        p->currency = f.Currency();
        p->providerFlags = f.ProviderFlags();
        return p;
    }
    void ApplyTo(TField& f) const {
        if (!displayLabel.empty()) f.SetDisplayLabel(displayLabel);
        f.SetDisplayFormat(displayFormat);
        f.SetEditFormat(editFormat);
        f.SetEditMask(editMask);
        f.SetRequired(required);
        f.SetReadOnly(readOnly);
        f.SetVisible(visible);
        f.SetCurrency(currency);
        f.SetProviderFlags(providerFlags);
    }
};

// ======================= TDeltaDataSet =======================

TDeltaDataSet::TDeltaDataSet(std::string name) : TDataSet(std::move(name)) {
    storedReads_ = false;  // its values are the delta's own (GetFieldData)
}

// Rebuilds the fields from the data definitions alone, so that a FieldNo serves as index into
// oldVals_ and newVals_. Properties such as provider flags come from the model's field of the same
// name; a field the model lacks keeps its defaults.
void TDeltaDataSet::Prepare(const std::vector<TFieldDef>& defs, const TDataSet* model) {
    Close();
    fieldDefs_.clear();
    for (auto& d : defs)
        if (d.dataType != ftDataSet) fieldDefs_.push_back(d);
    Open();
    if (model) {
        for (TField* f : DataFields())
            if (TField* m = model->FindField(f->FieldName())) f->AssignProps(*m);
    }
}

// Replaces the current record. Missing old values are padded with Null (no value), missing new
// values with Empty (not changed); this keeps both vectors as long as the field list, which the
// accessors use as their bound.
void TDeltaDataSet::Load(TUpdateKind kind, std::vector<Variant> oldValues, std::vector<Variant> newValues) {
    kind_ = kind;
    oldVals_ = std::move(oldValues);
    newVals_ = std::move(newValues);
    oldVals_.resize(DataFields().size(), Variant::Null());
    newVals_.resize(DataFields().size());
}

// Shows the record as it will be after the update: the new value where there is one, otherwise the
// old one. With old "A", a new value of Empty reads "A" and a new value of Null reads Null. A
// deletion reads its old values, and fields outside the record go to the base class.
Variant TDeltaDataSet::GetFieldData(const TField& field) const {
    const int no = field.FieldNo();
    if (field.FieldKind() != fkData || no < 0 || static_cast<std::size_t>(no) >= oldVals_.size())
        return TDataSet::GetFieldData(field);
    if (kind_ != ukDelete && !newVals_[static_cast<std::size_t>(no)].IsEmpty())
        return newVals_[static_cast<std::size_t>(no)];
    return oldVals_[static_cast<std::size_t>(no)];
}

Variant TDeltaDataSet::GetOldFieldData(const TField& field) const {
    const int no = field.FieldNo();
    if (no < 0 || static_cast<std::size_t>(no) >= oldVals_.size()) return Variant::Null();
    return oldVals_[static_cast<std::size_t>(no)];
}

// Empty is the answer for an unchanged field, for a field outside the record and for every field
// of a deletion; GenerateSQL relies on it to tell which columns changed.
Variant TDeltaDataSet::GetNewFieldData(const TField& field) const {
    const int no = field.FieldNo();
    if (no < 0 || static_cast<std::size_t>(no) >= newVals_.size() || kind_ == ukDelete) return Variant();
    return newVals_[static_cast<std::size_t>(no)];
}

void TDeltaDataSet::SetFieldData(TField& field, const Variant& value) { SetNewFieldData(field, value); }

// Hooks land here when they assign a field. The value is coerced to the field's type and becomes
// part of the change: ApplyEntry reads it back after the write.
void TDeltaDataSet::SetNewFieldData(TField& field, const Variant& value) {
    const int no = field.FieldNo();
    if (field.FieldKind() != fkData || no < 0 || static_cast<std::size_t>(no) >= newVals_.size())
        DatabaseError("Field '" + field.DisplayName() + "' cannot be modified");
    newVals_[static_cast<std::size_t>(no)] = field.Coerce(value);
}

TUpdateStatus TDeltaDataSet::UpdateStatus() const {
    switch (kind_) {
        case ukInsert:
            return usInserted;
        case ukDelete:
            return usDeleted;
        default:
            return usModified;
    }
}

// ======================= TDataSetProvider =======================

TDataSetProvider::TDataSetProvider(TDataSet* dataSet, std::string name) : name_(std::move(name)), dataSet_(dataSet) {}

TDataSetProvider::~TDataSetProvider() = default;

namespace {

// Inactive details are left out both here and in the packet, so the order of this list fixes the
// order of the nested fields, their layouts and their row stores.
std::vector<TDataSet*> ActiveDetails(const TDataSet& ds) {
    std::vector<TDataSet*> out;
    for (TDataSet* d : ds.Details())
        if (d->Active()) out.push_back(d);
    return out;
}

// The nested field of a detail set: its data fields and, below them, the
// nested fields of its own detail sets.
TFieldDef NestedDef(TDataSet& detail) {
    TFieldDef nd;
    nd.name = detail.Name();
    nd.dataType = ftDataSet;
    nd.childDefs = DefsOf(detail);
    for (TDataSet* d : ActiveDetails(detail)) nd.childDefs.push_back(NestedDef(*d));
    return nd;
}

// Copies every row of `ds` into `out`; each row gets the rows its detail sets
// show for it (they follow the cursor of `ds`), as deep as the details go.
void CopyRows(TDataSet& ds, const std::vector<TDataSet*>& details, RowStore& out) {
    ds.First();
    while (!ds.Eof()) {
        // The hint is the row's index in the store. A negative hint means there is no stored row
        // behind the cursor, and nothing is copied for it.
        const TBookmark here = ds.GetBookmark();
        const Row* row = here.hint >= 0 ? &ds.Store()->rows[static_cast<std::size_t>(here.hint)] : nullptr;
        if (row) {
            Row c;
            c.cur = out.Copy(row->cur);
            c.id = out.NewId();
            if (!details.empty()) {
                // One store per detail, pushed in the order of `details`. Resolve later pairs the
                // k-th store with the k-th nested field, so a detail without rows still needs its
                // entry.
                c.nested = std::make_unique<std::vector<RowStorePtr>>();
                for (TDataSet* d : details) {
                    auto ns = std::make_shared<RowStore>();
                    ns->layout = d->Store() ? d->Store()->layout : nullptr;
                    const std::vector<TDataSet*> below = ActiveDetails(*d);
                    for (TDataSet* b : below) ns->nestedLayouts.push_back(b->Store() ? b->Store()->layout : nullptr);
                    // Must run before ds.Next(): the detail shows the rows of the current row of
                    // `ds` only while the cursor stands there.
                    if (d->Store()) CopyRows(*d, below, *ns);
                    c.nested->push_back(ns);
                }
            }
            out.rows.push_back(std::move(c));
        }
        ds.Next();
    }
}

}  // namespace

// Reads the source dataset into a packet, opening it if necessary and closing it again only if
// this call opened it. The packet lists the data fields first and the nested fields after them,
// the order that slot numbers and the props list depend on.
std::shared_ptr<TDataPacket> TDataSetProvider::GetRecords(const std::string& commandText, const TParams* params) {
    if (!dataSet_) DatabaseError("Missing DataSet property", name_);
    TDataSet& src = *dataSet_;
    if (!commandText.empty()) {
        if (!(Options & poAllowCommandText)) DatabaseError("Dynamic SQL text is not allowed", name_);
        src.Close();
        src.PSSetCommandText(commandText);
    }
    // An open result belongs to the previous parameter values, so the source is closed before the
    // new ones are assigned and is reopened below.
    if (params && params->Count() > 0) {
        if (TParams* sp = src.PSGetParams()) {
            if (src.Active()) src.Close();
            sp->AssignValues(*params);
        }
    }
    const bool opened = !src.Active();
    if (opened) src.Open();

    auto packet = std::make_shared<TDataPacket>();
    packet->defs = DefsOf(src);
    for (TField* f : src.DataFields())
        packet->props.push_back((Options & poIncFieldProps) ? TDataPacket::Props::Of(*f) : nullptr);
    std::vector<TDataSet*> details = ActiveDetails(src);
    for (TDataSet* d : details) {
        packet->defs.push_back(NestedDef(*d));
        packet->props.push_back(nullptr);
    }

    const RowStorePtr& srcStore = src.Store();
    // Handing the store over saves a copy of every row. It is ruled out when the source was
    // already open (its owner still uses the rows), has active details (their rows must be
    // gathered per master row) or is filtered (the store also holds the rows the filter hides).
    if (opened && details.empty() && !src.Filtered() && srcStore) {
        // The rows were read for this packet only: hand them over as they are.
        packet->store = srcStore;
        // The receiver must start without pending changes, so earlier images and statuses are
        // wiped; a leftover status would be sent back as an update.
        for (auto& r : packet->store->rows) {
            packet->store->Release(r.old);
            r.old = nullptr;
            r.status = usUnmodified;
        }
        packet->store->deleted.clear();
    } else {
        auto store = std::make_shared<RowStore>();
        store->layout = srcStore->layout;
        // Same order as the nested fields added to packet->defs above.
        for (TDataSet* d : details) store->nestedLayouts.push_back(d->Store() ? d->Store()->layout : nullptr);
        TBookmark mark = src.GetBookmark();
        CopyRows(src, details, *store);
        // CopyRows moved the cursor to the end. A source that was open before the call gets its
        // position back, provided the bookmark still points to a row.
        if (!opened && mark.Valid() && src.BookmarkValid(mark)) src.GotoBookmark(mark);
        packet->store = store;
    }
    if (opened) src.Close();
    return packet;
}

// Runs a statement that returns no packet. The text is set before the values, so that the values
// go to the parameters of the new statement; without a text the source's own command runs.
void TDataSetProvider::Execute(const std::string& commandText, const TParams* params) {
    if (!dataSet_) DatabaseError("Missing DataSet property", name_);
    TDataSet& src = *dataSet_;
    src.Close();
    if (!commandText.empty()) {
        if (!(Options & poAllowCommandText)) DatabaseError("Dynamic SQL text is not allowed", name_);
        src.PSSetCommandText(commandText);
    }
    if (params)
        if (TParams* sp = src.PSGetParams()) sp->AssignValues(*params);
    src.PSExecute();
}

// The source's own answer comes first and the event may replace it. An empty name makes
// GenerateSQL raise.
std::string TDataSetProvider::TableNameFor(TDataSet& source) {
    std::string table = source.PSGetTableName();
    if (OnGetTableName) OnGetTableName(*this, source, table);
    return table;
}

namespace {

// "REL.COL" -> {"REL", "COL"}
std::pair<std::string, std::string> SplitOrigin(const std::string& origin) {
    // Splits at the last dot, so "A.B.C" gives {"A.B", "C"}; an origin without a dot is a column
    // with no relation.
    auto p = origin.rfind('.');
    if (p == std::string::npos) return {{}, origin};
    return {origin.substr(0, p), origin.substr(p + 1)};
}

}  // namespace

// Builds the statement for the record now loaded in `delta`, with values passed as parameters P1,
// P2 and so on in the order they appear. Changing NAME on a record with key ID gives "update T set
// NAME = :P1 where ID = :P2". An empty result means there is nothing to write, and ApplyEntry
// counts that as success.
std::string TDataSetProvider::GenerateSQL(TDataSet& delta, TDataSet& source, TUpdateKind kind, TParamValues& params) {
    const std::string table = TableNameFor(source);
    if (table.empty()) DatabaseError("Unable to resolve records.  Table name not found.", name_);
    params.clear();

    // Columns of other relations (joined for display) are never written when
    // the table itself is among the relations the columns came from.
    bool tableSeen = false;
    for (TField* f : delta.DataFields())
        if (rtl::SameText(SplitOrigin(f->Origin()).first, table)) tableSeen = true;
    auto usable = [&](TField* f) {
        if (f->FieldKind() != fkData || f->DataType() == ftDataSet) return false;
        // With the table ORDERS seen among the origins, a field from CUSTOMERS.NAME is left out,
        // while a field without a relation is kept.
        auto rel = SplitOrigin(f->Origin()).first;
        if (tableSeen && !rel.empty() && !rtl::SameText(rel, table)) return false;
        return true;
    };
    // The column comes from the origin, so a field renamed in the select is still written under
    // its real column name. The field name serves when there is no origin.
    auto column = [&](TField* f) {
        auto [rel, col] = SplitOrigin(f->Origin());
        return col.empty() ? f->FieldName() : col;
    };
    // The number is taken before the pair is added, so the first parameter is P1. Text and list
    // grow together, which keeps their order equal.
    auto param = [&](const Variant& v) {
        params.emplace_back("P" + std::to_string(params.size() + 1), v);
        return ":" + params.back().first;
    };
    // Null counts as changed here, so clearing a field writes a null to the database.
    auto changed = [&](TField* f) { return !f->NewValue().IsEmpty(); };

    auto whereClause = [&]() {
        std::vector<TField*> list;
        // A deletion has no changed fields, so upWhereChanged would come down to the key anyway;
        // it is treated as key only. If no field is marked as key, the fallback below compares the
        // pfInWhere fields instead.
        const TUpdateMode mode = (kind == ukDelete && UpdateMode == upWhereChanged) ? upWhereKeyOnly : UpdateMode;
        for (TField* f : delta.DataFields()) {
            if (!usable(f)) continue;
            const TProviderFlags fl = f->ProviderFlags();
            bool take = false;
            if (mode == upWhereKeyOnly)
                take = fl & pfInKey;
            else if (mode == upWhereAll)
                take = (fl & pfInWhere) && !f->IsBlob();
            else
                take = (fl & pfInKey) || ((fl & pfInWhere) && !f->IsBlob() && changed(f));
            if (take) list.push_back(f);
        }
        if (list.empty() && kind == ukDelete && UpdateMode == upWhereChanged) {
            for (TField* f : delta.DataFields())
                if (usable(f) && (f->ProviderFlags() & pfInWhere) && !f->IsBlob()) list.push_back(f);
        }
        // Without this stop the where clause would be empty and the statement would not be limited
        // to one record.
        if (list.empty()) DatabaseError("Unable to find record. No key specified", name_);
        std::string w;
        for (TField* f : list) {
            if (!w.empty()) w += " and ";
            Variant old = f->OldValue();
            // In SQL "COL = null" matches no row, so a blank old value needs "is null" and takes
            // no parameter.
            if (Blank(old))
                w += column(f) + " is null";
            else
                w += column(f) + " = " + param(old);
        }
        return w;
    };

    std::string sql;
    if (kind == ukInsert) {
        std::string cols, vals;
        for (TField* f : delta.DataFields()) {
            if (!usable(f) || !(f->ProviderFlags() & pfInUpdate)) continue;
            Variant v = f->NewValue();
            // Blank values are left out of the insert, so the database can apply its own column
            // defaults.
            if (Blank(v)) continue;
            if (!cols.empty()) {
                cols += ", ";
                vals += ", ";
            }
            cols += column(f);
            vals += param(v);
        }
        if (cols.empty()) return {};
        sql = "insert into " + table + " (" + cols + ") values (" + vals + ")";
    } else if (kind == ukModify) {
        std::string set;
        for (TField* f : delta.DataFields()) {
            if (!usable(f) || !(f->ProviderFlags() & pfInUpdate) || !changed(f)) continue;
            if (!set.empty()) set += ", ";
            set += column(f) + " = " + param(f->NewValue());
        }
        // Changes that touch only fields which may not be written, such as joined or display
        // columns, end here without a statement.
        if (set.empty()) return {};
        sql = "update " + table + " set " + set + " where " + whereClause();
    } else {
        sql = "delete from " + table + " where " + whereClause();
    }
    return sql;
}

// Writes one entry. The order matters: keys are assigned before the delta is loaded, so hooks and
// SQL see the final key; BeforeUpdateRecord may do the write itself by setting `applied`; then the
// source may take it over in PSUpdateRecord; only when both decline is SQL generated. Returns
// false when the entry counts as an error.
bool TDataSetProvider::ApplyEntry(Entry& e, ApplyResult& result, int maxErrors) {
    TDeltaDataSet& delta = *e.delta;
    try {
        AssignKeys(e, result);
        delta.Load(e.kind, e.oldVals, e.newVals);
        bool applied = false;
        if (BeforeUpdateRecord) BeforeUpdateRecord(*this, *e.source, delta, e.kind, applied);
        if (!applied && !e.source->PSUpdateRecord(e.kind, delta)) {
            TParamValues ps;
            std::string sql = GenerateSQL(delta, *e.source, e.kind, ps);
            if (!sql.empty()) {
                const std::int64_t n = e.source->PSExecuteStatement(sql, ps);
                // The where clause compares old values. No row affected means the record is gone
                // or differs by now; more than one means the clause did not identify a single
                // record.
                if (n != 1) throw EDatabaseError("Record not found or changed by another user");
            }
        }
        if (AfterUpdateRecord) AfterUpdateRecord(*this, *e.source, delta, e.kind);
        e.applied = true;
        // Reads the values back because hooks may have changed them; Reconcile can then copy them
        // into the client's row.
        e.newVals = delta.NewValues();
        return true;
    } catch (const std::exception& ex) {
        auto err = std::make_shared<EUpdateError>(EUpdateError::From(ex));
        // An EAbort stops the whole run and is not offered to OnUpdateError. Other errors are
        // skipped unless the event answers otherwise.
        TResolverResponse resp = dynamic_cast<const rtl::EAbort*>(&ex) ? rrAbort : rrSkip;
        if (OnUpdateError && resp != rrAbort) OnUpdateError(*this, delta, *err, e.kind, resp);
        if (resp == rrIgnore) {
            // An ignored entry is neither applied nor failed: it adds no error, its row stays
            // pending, and entries that depend on it are passed over.
            e.ignored = true;
            return true;
        }
        e.failed = true;
        e.error = err;
        ++result.errorCount;
        // A negative maxErrors sets no limit. With 0 the first error aborts; with 2 the third one
        // does, since the count must exceed the limit.
        if (resp == rrAbort || (maxErrors >= 0 && result.errorCount > maxErrors)) result.aborted = true;
        return false;
    }
}

// Sources are matched by address in AssignKeys, so the dataset registered here must be the very
// one that Resolve uses for that level.
void TDataSetProvider::SetKeyGenerator(TDataSet* source, std::string keyField, std::string generator) {
    keyGenerators_.push_back({source, std::move(keyField), std::move(generator)});
}

// Names the detail field that holds the master's key. It has an effect for nested records that are
// inserted or modified; deletions return before the links are looked at.
void TDataSetProvider::SetMasterKeyLink(TDataSet* detail, std::string detailField, std::string masterKeyField) {
    keyLinks_.push_back({detail, std::move(detailField), std::move(masterKeyField)});
}

// Before a record is written: a new record's provisional key becomes the
// generator's value, and a nested record takes the key its master was written with.
void TDataSetProvider::AssignKeys(Entry& e, ApplyResult& result) {
    // Index of the named field in the entry's value vectors, or -1 when the delta has no such
    // field.
    auto slot = [&](const std::string& name) -> int {
        TField* f = e.delta->FindField(name);
        return f ? f->FieldNo() : -1;
    };
    if (e.kind == ukDelete) return;
    if (e.masterValues) {
        // The master's entry stands earlier in the list than its nested rows, so a key it took
        // from a generator is already known here. No master entry means the master row is
        // unchanged and its own values apply.
        const Entry* m = e.masterEntry >= 0 ? &result.entries[static_cast<std::size_t>(e.masterEntry)] : nullptr;
        const TDeltaDataSet& md = *result.deltas[static_cast<std::size_t>(e.masterLevel)];
        for (const KeyLink& l : keyLinks_) {
            if (l.detail != e.source) continue;
            const int i = slot(l.field);
            TField* mf = md.FindField(l.masterField);
            if (i < 0 || !mf || static_cast<std::size_t>(mf->FieldNo()) >= e.masterValues->size()) continue;
            // True when the master's key was replaced in this run. Its row in the client still
            // holds the provisional value, so the written key must be used instead.
            const bool replaced = m && !m->keyField.empty() && rtl::SameText(m->keyField, l.masterField);
            const Variant& masterKey =
                replaced ? m->writtenKey : (*e.masterValues)[static_cast<std::size_t>(mf->FieldNo())];
            auto& nv = e.newVals[static_cast<std::size_t>(i)];
            const Variant& cur = nv.IsEmpty() ? e.oldVals[static_cast<std::size_t>(i)] : nv;
            // Say the master had the provisional key -1 and was written with 501. A detail whose
            // link is blank or -1 becomes 501; a detail that names another master, such as 7,
            // keeps its value.
            if (Blank(cur) || (replaced && cur == m->provisionalKey)) nv = masterKey;
        }
    }
    if (e.kind != ukInsert) return;
    for (const KeyGenerator& g : keyGenerators_) {
        if (g.source != e.source) continue;
        const int i = slot(g.field);
        if (i < 0) continue;
        auto& nv = e.newVals[static_cast<std::size_t>(i)];
        // Zero and negative numbers count as placeholders given by the client: -3 is replaced, 15
        // is kept as a real key.
        const bool provisional = Blank(nv) || (nv.IsNumeric() && nv.AsDouble() <= 0);
        if (!provisional) continue;
        Database* dbase = e.source->GetDatabase();
        Transaction* tx = e.source->GetTransaction();
        if (!dbase || !tx) DatabaseError("No transaction to take the key of a new record", name_);
        // Recorded for the nested entries that follow: they recognise the provisional key and take
        // the written one. Only the entry is changed here; the client's row gets the new key in
        // Reconcile, if changes are propagated.
        e.keyField = g.field;
        e.provisionalKey = nv;
        e.writtenKey = e.delta->FieldByName(g.field).Coerce(Variant(GenId(*dbase, *tx, g.generator)));
        nv = e.writtenKey;
    }
}

// Turns the client's pending rows into a flat, ordered list of entries and then applies them one
// after another. The list is complete before the first write, and `result` keeps the deltas and
// values alive for Reconcile.
void TDataSetProvider::Resolve(TClientDataSet& client, int maxErrors, ApplyResult& result) {
    if (!dataSet_) DatabaseError("Missing DataSet property", name_);
    TDataSet& src = *dataSet_;
    RowStore& store = *client.Store();

    // One delta per level: the top dataset, then each nested field, as deep as
    // the nested fields go.
    struct Level {
        TDataSet* source;
        std::vector<const TFieldDef*> data;
        std::vector<int> children;  // levels of the nested fields, in field order
    };
    // levels and result.deltas grow together, so one index addresses both; level 0 is the top
    // dataset.
    std::vector<Level> levels;
    std::function<int(const std::vector<TFieldDef>&, TDataSet*, const TDataSet*, const std::string&)> addLevel =
        [&](const std::vector<TFieldDef>& defs, TDataSet* source, const TDataSet* model, const std::string& name) {
            const int me = static_cast<int>(levels.size());
            levels.push_back({source, DataDefs(defs), {}});
            auto delta = std::make_unique<TDeltaDataSet>(name);
            // The client's fields serve as model where there is a nested client dataset, so its
            // provider flags and settings rule; otherwise those of the source do.
            delta->Prepare(defs, model ? model : source);
            delta->SetSource(source);
            result.deltas.push_back(std::move(delta));
            for (auto& d : defs) {
                if (d.dataType != ftDataSet) continue;
                TDataSet* detailSrc = nullptr;
                // NestedDef named the nested field after the detail dataset, so the name leads
                // back to the source that must write its rows.
                for (TDataSet* det : source->Details())
                    if (rtl::SameText(det->Name(), d.name)) detailSrc = det;
                if (!detailSrc) DatabaseError("Detail dataset '" + d.name + "' not found", name_);
                const TDataSet* childModel = nullptr;
                if (model)
                    if (TField* nf = model->FindField(d.name)) childModel = nf->NestedDataSet();
                const int child = addLevel(d.childDefs, detailSrc, childModel, d.name);
                // levels is indexed afresh here: the recursive call may have grown the vector, and
                // a reference taken before it would dangle.
                levels[static_cast<std::size_t>(me)].children.push_back(child);
            }
            return me;
        };
    addLevel(client.FieldDefs(), &src, &client, src.Name());

    // Appends an entry for one row and returns its index. An insert carries its full record as new
    // values over Null old ones. A change carries just the fields that differ: old {1, "A"} and
    // current {1, "B"} give new {Empty, "B"}. A deletion has old values only.
    auto makeEntry = [&](RowStore& st, bool fromDeleted, std::size_t index, TUpdateKind kind, int level, int parent) {
        const Level& lv = levels[static_cast<std::size_t>(level)];
        Entry e;
        e.store = &st;
        e.fromDeleted = fromDeleted;
        // An index into the store's list as it is now. Reconcile uses it again, so nothing may
        // sort, insert or erase rows of this store before then.
        e.index = index;
        e.kind = kind;
        e.parent = parent;
        e.level = level;
        e.source = lv.source;
        e.delta = result.deltas[static_cast<std::size_t>(level)].get();
        const Row& row = fromDeleted ? st.deleted[index] : st.rows[index];
        std::vector<Variant> cur = DecodeWith(*st.layout, lv.data, row.cur);
        if (kind == ukInsert) {
            e.oldVals.assign(lv.data.size(), Variant::Null());
            e.newVals = cur;
        } else {
            // A row without an earlier image was not changed before its deletion, so its current
            // record is what the database holds.
            e.oldVals = DecodeWith(*st.layout, lv.data, row.old ? row.old : row.cur);
            e.newVals.assign(lv.data.size(), Variant());
            if (kind == ukModify)
                for (std::size_t i = 0; i < lv.data.size(); ++i)
                    if (!(cur[i] == e.oldVals[i])) e.newVals[i] = cur[i];
        }
        result.entries.push_back(std::move(e));
        return static_cast<int>(result.entries.size()) - 1;
    };
    auto kindOf = [](std::uint8_t status) {
        return status == usInserted ? ukInsert : (status == usDeleted ? ukDelete : ukModify);
    };
    // With cascading deletes the database removes the detail rows itself, so no entries are made
    // for them.
    const bool cascade = Options & poCascadeDeletes;
    // A deleted row: its nested rows go first (the deepest first), then the row.
    std::function<void(RowStore&, bool, std::size_t, int, int)> deleteRow;
    // The nested rows of a row that stays: deletions first, then inserts and
    // changes, each written after its master and before the master's next row.
    std::function<void(RowStore&, Row&, int, int, int)> nestedEntries;
    deleteRow = [&](RowStore& st, bool fromDeleted, std::size_t index, int level, int parent) {
        Row& row = fromDeleted ? st.deleted[index] : st.rows[index];
        const Level& lv = levels[static_cast<std::size_t>(level)];
        if (!cascade && row.nested)
            for (std::size_t k = 0; k < row.nested->size() && k < lv.children.size(); ++k) {
                RowStore* ns = (*row.nested)[k].get();
                if (!ns) continue;
                // These entries precede their master's deletion and cannot depend on it, so they
                // get the parent of the master row instead.
                for (std::size_t j = 0; j < ns->deleted.size(); ++j) deleteRow(*ns, true, j, lv.children[k], parent);
                for (std::size_t j = 0; j < ns->rows.size(); ++j)
                    if (ns->rows[j].status != usInserted) deleteRow(*ns, false, j, lv.children[k], parent);
            }
        makeEntry(st, fromDeleted, index, ukDelete, level, parent);
    };
    nestedEntries = [&](RowStore& mst, Row& row, int level, int parent, int masterEntry) {
        if (!row.nested) return;
        const Level& lv = levels[static_cast<std::size_t>(level)];
        std::shared_ptr<const std::vector<Variant>> masterValues;
        for (std::size_t k = 0; k < row.nested->size() && k < lv.children.size(); ++k) {
            RowStore* ns = (*row.nested)[k].get();
            if (!ns) continue;
            const int child = lv.children[k];
            for (std::size_t j = 0; j < ns->deleted.size(); ++j) deleteRow(*ns, true, j, child, parent);
            for (std::size_t j = 0; j < ns->rows.size(); ++j) {
                Row& r = ns->rows[j];
                int me = -1;
                if (r.status != usUnmodified) {
                    me = makeEntry(*ns, false, j, kindOf(r.status), child, parent);
                    // Decoded at the first nested change and shared by the remaining ones of this
                    // master row; a master without nested changes costs nothing.
                    if (!masterValues)
                        masterValues =
                            std::make_shared<const std::vector<Variant>>(DecodeWith(*mst.layout, lv.data, row.cur));
                    Entry& e = result.entries[static_cast<std::size_t>(me)];
                    e.masterEntry = masterEntry;
                    e.masterLevel = level;
                    e.masterValues = masterValues;
                }
                // Below an unchanged row the dependency passes to the nearest changed ancestor, so
                // an error there holds back the rows further down as well.
                nestedEntries(*ns, r, child, me >= 0 ? me : parent, me);
            }
        }
    };

    // Deletions of the top dataset go before its inserts and changes, which frees their unique
    // values for rows written later.
    for (std::size_t i = 0; i < store.deleted.size(); ++i) deleteRow(store, true, i, 0, -1);
    for (std::size_t i = 0; i < store.rows.size(); ++i) {
        Row& r = store.rows[i];
        int me = -1;
        if (r.status != usUnmodified) me = makeEntry(store, false, i, kindOf(r.status), 0, -1);
        nestedEntries(store, r, 0, me, me);
    }

    // Each level's delta is shown once, with its fields ready but before ApplyEntry loads the
    // first entry, so settings made here hold for all entries of that level.
    if (OnUpdateData)
        for (auto& d : result.deltas) OnUpdateData(*this, *d);
    if (BeforeApplyUpdates) BeforeApplyUpdates(*this);

    // A transaction that is not active yet is this call's own unit of work.
    Transaction* tx = src.GetTransaction();
    std::optional<TransactionScope> scope;
    // If the caller already has a transaction open, it stays in charge: nothing is committed or
    // rolled back here.
    if (tx && !tx->InTransaction()) scope.emplace(*tx);
    for (std::size_t i = 0; i < result.entries.size() && !result.aborted; ++i) {
        Entry& e = result.entries[i];
        // A nested row is not tried when the master it depends on was not written. It counts as no
        // error and stays pending.
        if (e.parent >= 0 && !result.entries[static_cast<std::size_t>(e.parent)].applied) continue;
        ApplyEntry(e, result, maxErrors);
    }
    // The entries applied are committed even if others failed, as long as the error limit was not
    // passed; an abort undoes them together. The check on the transaction covers hooks that ended
    // it themselves.
    if (scope && tx->InTransaction()) {
        if (result.aborted)
            scope->Rollback();
        else
            scope->Commit();
    }
    if (AfterApplyUpdates) AfterApplyUpdates(*this);
}

// ======================= TClientDataSet =======================

class TClientDataSet::MasterLink : public TDataLink {
public:
    explicit MasterLink(TClientDataSet& owner) : owner_(owner) {}
    void DataEvent(TDataSet& master, TDataEvent event, TField*) override {
        switch (event) {
            case deActiveChange:
                if (master.Active()) {
                    if (!owner_.Active()) owner_.Open();
                } else {
                    owner_.Close();
                }
                break;
            case deDataSetChange:
            case deDataSetScroll:
                // A rebind swaps the row store, so it waits while a nested record is being edited.
                if (owner_.Active() && !owner_.Editing()) owner_.Rebind();
                break;
            case deCheckBrowseMode:
                // A pending nested edit is posted before the master leaves its row.
                // CheckParentState sets rebinding_ around its own call to the master's Edit, so
                // that this call does not post the nested record.
                if (owner_.Active() && owner_.Editing() && !owner_.rebinding_) owner_.Post();
                break;
            default:
                break;
        }
    }
    void DataSetDestroyed(TDataSet&) override {
        owner_.Close();
        // Without this the destructor and the methods that test master_ would use a dataset that
        // no longer exists.
        owner_.master_ = nullptr;
    }

private:
    TClientDataSet& owner_;
};

TClientDataSet::TClientDataSet(std::string name) : TDataSet(std::move(name)) { params_.owner = name_; }

TClientDataSet::~TClientDataSet() {
    if (master_ && masterLink_) {
        // The field is cleared only if it still points to this dataset; another one may have been
        // attached to it since.
        if (TField* f = master_->FindField(dataSetFieldName_))
            if (f->NestedDataSet() == this) f->SetNestedDataSet(nullptr);
        master_->RemoveDataLink(masterLink_.get());
    }
}

void TClientDataSet::SetCommandText(const std::string& sql) {
    // Setting the same text again changes nothing: the dataset stays open and the parameter values
    // survive.
    if (sql == commandText_) return;
    Close();
    commandText_ = sql;
    params_.owner = name_;
    params_.ParseSQL(sql);
}

void TClientDataSet::Execute() {
    if (!provider_) DatabaseError("Missing data provider or data packet", name_);
    // Cleared first, so that a failing statement does not leave a count to be fetched.
    // RowsAffected asks the provider for the count when it is first needed.
    rowsPending_ = false;
    provider_->Execute(commandText_, &params_);
    rowsPending_ = true;
}

// The count is fetched once and then kept, since the provider's figure changes with its next
// query. That is why reopening and refreshing call this before GetRecords.
std::int64_t TClientDataSet::RowsAffected() const {
    if (rowsPending_) {
        rowsPending_ = false;
        rowsAffected_ = provider_ ? provider_->RowsAffected() : -1;
    }
    return rowsAffected_;
}

void TClientDataSet::CreateDataSet() {
    CheckInactive();
    // Tells InternalInitFieldDefs to build the structure from local definitions and not to ask a
    // provider. It must be reset on failure too, or the next ordinary Open would create an empty
    // dataset.
    creating_ = true;
    try {
        Open();
    } catch (...) {
        creating_ = false;
        throw;
    }
    creating_ = false;
}

void TClientDataSet::EmptyDataSet() {
    CheckActive();
    CheckBrowseMode();
    // The rows are replaced and not deleted one by one, so no deletions are logged, and earlier
    // pending changes in this store go as well. The layouts are kept because the fields stay the
    // same.
    auto fresh = std::make_shared<RowStore>();
    fresh->layout = Store()->layout;
    fresh->nestedLayouts = Store()->nestedLayouts;
    SetStore(fresh);
    ResetCursor();
    Notify(deDataSetChange);
}

TField* TClientDataSet::DataSetField() const { return master_ ? master_->FindField(dataSetFieldName_) : nullptr; }

// Attaches this dataset to a nested field of a master, or detaches it when `field` is null. The
// old link is removed first, so that events of the former master no longer arrive. If the master
// is open, this dataset opens at once.
void TClientDataSet::SetDataSetField(TField* field) {
    Close();
    if (master_ && masterLink_) master_->RemoveDataLink(masterLink_.get());
    master_ = nullptr;
    dataSetFieldName_.clear();
    if (!field) return;
    if (field->DataType() != ftDataSet)
        DatabaseError("Field '" + field->FieldName() + "' is not a dataset field", name_);
    master_ = &field->DataSet();
    dataSetFieldName_ = field->FieldName();
    field->SetNestedDataSet(this);
    if (!masterLink_) masterLink_ = std::make_unique<MasterLink>(*this);
    master_->AddDataLink(masterLink_.get());
    if (master_->Active()) Open();
}

// Chooses where the structure comes from: the master's nested field, local definitions during
// CreateDataSet, a packet given by SetData, and last the provider.
void TClientDataSet::InternalInitFieldDefs() {
    if (master_) {
        fieldDefs_.clear();
        if (const TFieldDef* d = FindDef(master_->FieldDefs(), dataSetFieldName_))
            fieldDefs_ = d->childDefs;
        else
            DatabaseError("Field '" + dataSetFieldName_ + "' not found", master_->Name());
        return;
    }
    if (creating_) {
        // Explicit definitions win; the fields created in code are used only when there are none.
        if (fieldDefs_.empty()) {
            for (TField* f : Fields())
                if (f->FieldKind() == fkData) {
                    TFieldDef d;
                    d.name = f->FieldName();
                    d.dataType = f->DataType();
                    d.size = f->Size();
                    d.required = f->Required();
                    fieldDefs_.push_back(std::move(d));
                }
        }
        return;
    }
    if (packet_) {
        fieldDefs_ = packet_->defs;
        return;
    }
    if (!provider_) DatabaseError("Missing data provider or data packet", name_);
    RowsAffected();  // the last Execute's count, read before the provider's query moves on
    // Definitions and rows arrive in one packet. It is kept in packet_ so that InternalOpen takes
    // the rows from it without a second query.
    packet_ = provider_->GetRecords(commandText_, &params_);
    fieldDefs_ = packet_->defs;
}

void TClientDataSet::ApplyPacketProps() {
    if (!packet_) return;
    // The fields were made from these definitions, in their order: the field at
    // a definition's place is looked up by name only when it is another one.
    const TFields& campos = Fields();
    for (std::size_t i = 0; i < packet_->defs.size() && i < packet_->props.size(); ++i) {
        // No settings were sent for this field, as happens without poIncFieldProps and for nested
        // fields coming from the provider.
        if (!packet_->props[i]) continue;
        const std::string& nome = packet_->defs[i].name;
        const int pos = static_cast<int>(i);
        TField* f = pos < campos.Count() && campos[pos].FieldName() == nome ? &campos[pos] : FindField(nome);
        // Persistent fields were set up by the program, and their settings take precedence over
        // those of the packet.
        if (f && !f->Persistent()) packet_->props[i]->ApplyTo(*f);
    }
}

void TClientDataSet::InternalOpen() {
    if (master_) {
        Rebind();
        return;
    }
    if (packet_) {
        RowStorePtr st = packet_->store;
        if (st) {
            // The store built for the open fields supplies the layouts, so records and field
            // numbers agree; the packet's rows must therefore have the same slots in the same
            // order.
            st->layout = Store()->layout;
            st->nestedLayouts = Store()->nestedLayouts;
            SetStore(st);
        }
        ApplyPacketProps();
        // The rows now belong to the dataset. Left in place, the packet would be used again by the
        // next Open, which would then not query the provider.
        packet_.reset();
    }
    // An index chosen while the dataset was closed has no keys yet; setting it again builds them
    // and sorts the new rows.
    if (!indexFieldNames_.empty())
        SetIndexFieldNames(indexFieldNames_);
    else if (!indexName_.empty())
        SetIndexName(indexName_);
}

void TClientDataSet::InternalClose() { packet_.reset(); }

void TClientDataSet::InternalRefresh() {
    if (master_) return;
    if (!provider_) DatabaseError("Missing data provider or data packet", name_);
    // The new rows replace the whole store, and pending changes would be lost with the old one.
    if (ChangeCount() > 0) DatabaseError("Must apply updates before refreshing data", name_);
    RowsAffected();
    auto packet = provider_->GetRecords(commandText_, &params_);
    RowStorePtr st = packet->store;
    st->layout = Store()->layout;
    st->nestedLayouts = Store()->nestedLayouts;
    // The position is kept by row number and not by key, so after a refresh the cursor may stand
    // on another record. SortRows below then follows that record.
    const int keep = CurIndex();
    SetStore(st);
    SetCurIndex(keep);
    if (!indexKeys_.empty()) SortRows();
}

// Makes the nested rows of the master's current row this dataset's store. The store is shared and
// not copied, so edits here go straight into the master's row.
void TClientDataSet::Rebind() {
    if (!master_ || State() == dsInactive) return;
    TField* f = master_->FindField(dataSetFieldName_);
    RowStorePtr st = f && master_->Active() ? master_->NestedStore(*f) : nullptr;
    if (!st) {
        // Without an active master or nested rows an empty store takes over, so that rows of the
        // previous master do not remain visible.
        st = std::make_shared<RowStore>();
    }
    if (!st->layout) st->layout = BuildLayout();
    // The same store again: the cursor is only brought in line with it, and the position is not
    // reset.
    if (st == Store()) {
        Resync();
        return;
    }
    SetStore(st);
    ResetCursor();
    Notify(deDataSetChange);
}

// A change to nested rows is a change to the master record, so the master must be in edit or
// insert state first. The flag is cleared on both paths; left set, it would stop pending nested
// edits from being posted.
void TClientDataSet::CheckParentState() {
    if (!master_) return;
    if (master_->State() != dsEdit && master_->State() != dsInsert) {
        rebinding_ = true;
        try {
            master_->Edit();
        } catch (...) {
            rebinding_ = false;
            throw;
        }
        rebinding_ = false;
    }
    // Takes the nested store that the master shows in its edit state; if it is the one already
    // bound, this only resyncs.
    Rebind();
}

// The master has to hear of the change, because its own row carries the nested rows.
// AfterInternalPost does the same for inserts and edits.
void TClientDataSet::InternalDelete() {
    TDataSet::InternalDelete();
    if (master_) master_->NestedRowsChanged();
}

void TClientDataSet::AfterInternalPost(bool inserted) {
    TDataSet::AfterInternalPost(inserted);
    if (master_) master_->NestedRowsChanged();
}

int TClientDataSet::ChangeCount() const {
    const RowStorePtr& st = Store();
    return st ? static_cast<int>(st->PendingCount()) : 0;
}

void TClientDataSet::MergeChangeLog() {
    if (!Active()) return;
    CheckBrowseMode();
    Store()->MergeChanges();
}

// An open edit is cancelled first, since its buffer belongs to a row that may be about to vanish
// or change.
void TClientDataSet::CancelUpdates() {
    if (!Active()) return;
    if (Editing()) Cancel();
    Store()->CancelChanges();
    Resync();
    Notify(deDataSetChange);
}

void TClientDataSet::RevertRecord() {
    CheckActive();
    if (Editing()) Cancel();
    Row* r = CurRow();
    if (!r) return;
    RowStore& st = *Store();
    // An inserted row has no earlier state to return to, so it is removed; any other row gets its
    // old image back.
    if (r->status == usInserted) {
        st.Release(r->cur);
        st.rows.erase(st.rows.begin() + CurIndex());
    } else {
        st.RevertRow(*r);
    }
    Resync();
    Notify(deDataSetChange);
}

int TClientDataSet::ApplyUpdates(int maxErrors) {
    CheckActive();
    CheckBrowseMode();
    if (master_) {
        // Nested rows are applied through the outermost client dataset, because their order and
        // keys depend on the master's rows. The limit and the error count are those of that whole
        // run.
        if (auto* m = dynamic_cast<TClientDataSet*>(master_)) return m->ApplyUpdates(maxErrors);
    }
    if (!provider_) DatabaseError("Missing data provider or data packet", name_);
    if (ChangeCount() == 0) return 0;
    TDataSetProvider::ApplyResult result;
    provider_->Resolve(*this, maxErrors, result);
    Reconcile(result);
    return result.errorCount;
}

// Brings the client's rows in line with the outcome. Applied entries become unmodified, failed
// ones stay pending by default or are reverted if the event asks for it, and those not tried stay
// as they are. Rows are erased only after every entry was visited, which keeps the stored indexes
// valid until then.
void TClientDataSet::Reconcile(TDataSetProvider::ApplyResult& r) {
    bool abort = r.aborted;
    std::vector<TDataSetProvider::Entry*> cancel;
    for (auto& e : r.entries) {
        if (!e.failed) continue;
        TReconcileAction action = raSkip;
        if (OnReconcileError) {
            EReconcileError err(*e.error);
            // The delta is shared by all entries of its level and holds the last one loaded, so
            // the failed record is loaded again for the event.
            e.delta->Load(e.kind, e.oldVals, e.newVals);
            OnReconcileError(*this, *e.delta, err, e.kind, action);
        }
        if (action == raAbort) {
            abort = true;
            break;
        }
        if (action == raCancel || action == raRefresh) cancel.push_back(&e);
    }
    if (abort) {
        Notify(deDataSetChange);
        return;
    }
    const bool propagate = provider_ && (provider_->Options & poPropogateChanges);
    // Rows leave the deleted lists after the loop, from the back of each list.
    // Each with the level of its store: a deleted master row owns the stores of
    // its nested rows, so the deepest rows leave first.
    struct Drop {
        int level;
        RowStore* store;
        std::size_t index;
    };
    std::vector<Drop> dropDeleted;
    std::vector<Drop> dropInserted;
    // Settles one entry, as accepted or as reverted. Removals are only noted down, because erasing
    // at once would shift the indexes of other entries.
    auto settle = [&](TDataSetProvider::Entry& e, bool revert) {
        RowStore& st = *e.store;
        Row& row = e.fromDeleted ? st.deleted[e.index] : st.rows[e.index];
        if (e.kind == ukDelete) {
            if (revert) {
                if (!e.fromDeleted) return;                      // nested row of a deleted master: stays with it
                dropDeleted.push_back({e.level, &st, e.index});  // restored below
                return;
            }
            if (e.fromDeleted) dropDeleted.push_back({e.level, &st, e.index});
            return;
        }
        if (revert) {
            if (e.kind == ukInsert)
                dropInserted.push_back({e.level, &st, e.index});
            else
                st.RevertRow(row);
            return;
        }
        // Copies values set by hooks or generators into the client's row, so a record inserted
        // with key -1 shows 501 after the update. Without poPropogateChanges the row keeps its
        // provisional key.
        if (propagate) {
            std::vector<Variant> vals;
            vals.reserve(static_cast<std::size_t>(st.layout->Count()));
            for (int i = 0; i < st.layout->Count(); ++i) vals.push_back(st.layout->Get(row.cur, i));
            bool changedByHook = false;
            for (std::size_t i = 0; i < e.newVals.size() && i < vals.size(); ++i) {
                // Empty marks a field that was not written, so the row's own value stands.
                if (e.newVals[i].IsEmpty()) continue;
                if (!(vals[i] == e.newVals[i])) {
                    vals[i] = e.newVals[i];
                    changedByHook = true;
                }
            }
            if (changedByHook) {
                std::uint8_t* rec = st.Encode(vals);
                st.Release(row.cur);
                row.cur = rec;
            }
        }
        // The current record is now the one in the database; without its old image the row no
        // longer counts as changed.
        st.Release(row.old);
        row.old = nullptr;
        row.status = usUnmodified;
    };
    for (auto& e : r.entries)
        if (e.applied) settle(e, false);
    std::vector<std::pair<RowStore*, Row>> restored;
    for (auto* e : cancel) {
        if (e->kind == ukDelete && e->fromDeleted) {
            Row& row = e->store->deleted[e->index];
            // Done before the row is queued: the loop below reads the status to tell a reverted
            // row, which goes back, from an applied deletion, which is released.
            e->store->RevertRow(row);
        }
        settle(*e, true);
    }
    // Deleted rows that were reverted go back to the visible rows.
    auto ordem = [](const Drop& a, const Drop& b) {
        // Deeper levels come first. Within one store the highest index leads: to remove rows 1 and
        // 3, row 3 goes first and row 1 keeps its place.
        if (a.level != b.level) return a.level > b.level;
        return a.store != b.store ? a.store < b.store : a.index > b.index;
    };
    std::sort(dropDeleted.begin(), dropDeleted.end(), ordem);
    for (auto& [nivel, st, idx] : dropDeleted) {
        Row row = std::move(st->deleted[idx]);
        st->deleted.erase(st->deleted.begin() + static_cast<std::ptrdiff_t>(idx));
        if (row.status == usUnmodified) {
            // Ids stand for the original order, so the row goes before the first one with a larger
            // id: with ids 1, 2 and 4, row 3 lands before 4.
            auto pos = std::find_if(st->rows.begin(), st->rows.end(), [&](const Row& x) { return x.id > row.id; });
            st->rows.insert(pos, std::move(row));
        } else {
            st->Release(row.cur);
            st->Release(row.old);
        }
    }
    std::sort(dropInserted.begin(), dropInserted.end(), ordem);
    for (auto& [nivel, st, idx] : dropInserted) {
        st->Release(st->rows[idx].cur);
        st->rows.erase(st->rows.begin() + static_cast<std::ptrdiff_t>(idx));
    }
    Store()->Compact();
    Resync();
    Notify(deDataSetChange);
}

// Returns the pending changes as a separate read-only dataset, deletions first and then inserted
// and modified rows. Each row keeps its status and old image. Rows of nested datasets are not
// copied.
std::unique_ptr<TClientDataSet> TClientDataSet::Delta() {
    CheckActive();
    auto packet = std::make_shared<TDataPacket>();
    packet->defs = fieldDefs_;
    auto st = std::make_shared<RowStore>();
    const RowStore& mine = *Store();
    st->layout = mine.layout;
    st->nestedLayouts = mine.nestedLayouts;
    auto copy = [&](const Row& r) {
        Row c;
        // Records belong to the store that holds them, so they are copied into the new store and
        // not shared with this dataset.
        c.cur = st->Copy(r.cur);
        c.old = r.old ? st->Copy(r.old) : nullptr;
        c.status = r.status;
        c.id = st->NewId();
        return c;
    };
    for (auto& r : mine.deleted) st->rows.push_back(copy(r));
    for (auto& r : mine.rows)
        if (r.status != usUnmodified) st->rows.push_back(copy(r));
    packet->store = st;
    auto out = std::make_unique<TClientDataSet>(name_);
    out->SetData(packet);
    out->SetReadOnly(true);
    return out;
}

// A snapshot of the structure, field settings and rows, independent of later edits. A closed
// dataset gives a packet without definitions or rows.
std::shared_ptr<TDataPacket> TClientDataSet::Data() const {
    auto packet = std::make_shared<TDataPacket>();
    if (!Active()) return packet;
    packet->defs = fieldDefs_;
    for (auto& d : fieldDefs_) {
        TField* f = FindField(d.name);
        packet->props.push_back(f ? TDataPacket::Props::Of(*f) : nullptr);
    }
    packet->store = Store()->CloneDeep();
    return packet;
}

void TClientDataSet::SetData(const std::shared_ptr<TDataPacket>& packet) {
    Close();
    if (!packet) return;
    auto copy = std::make_shared<TDataPacket>(*packet);
    // The dataset will edit the store it opens with, so it gets its own clone; the caller can open
    // several datasets from one packet.
    if (copy->store) copy->store = copy->store->CloneDeep();
    packet_ = copy;
    try {
        Open();
    } catch (...) {
        // A packet that failed to open must not be picked up by a later Open.
        packet_.reset();
        throw;
    }
}

// ---- index order ----

int TClientDataSet::CompareRecords(const std::uint8_t* a, const std::uint8_t* b) const {
    const detail::RecordLayout& l = *Store()->layout;
    for (const IndexKey& k : indexKeys_) {
        const int slot = k.slot;
        int c = 0;
        const bool na = l.IsNull(a, slot), nb = l.IsNull(b, slot);
        if (na || nb) {
            // Null sorts before any value, and two nulls are equal. A descending key turns this
            // around, so its nulls come last.
            if (na != nb) c = na ? -1 : 1;
        } else if (l.tipos[static_cast<std::size_t>(slot)] == detail::Slot::Str) {
            c = k.caseInsensitive ? rtl::AnsiCompareText(l.Str(a, slot), l.Str(b, slot))
                                  : l.Str(a, slot).compare(l.Str(b, slot));
        } else {
            Variant x = l.Get(a, slot), y = l.Get(b, slot);
            // Compared as integers because a double is exact only up to 2 to the power of 53; two
            // large keys could otherwise seem equal. Both values come from the same slot and so
            // have the same scale.
            if (x.Type() == rtl::VarType::Int64 || x.Type() == rtl::VarType::Currency) {
                std::int64_t ix = x.RawInt(), iy = y.RawInt();
                c = ix < iy ? -1 : (ix > iy ? 1 : 0);
            } else {
                double dx = x.Type() == rtl::VarType::Boolean ? (x.AsBoolean() ? 1 : 0) : x.AsDouble();
                double dy = y.Type() == rtl::VarType::Boolean ? (y.AsBoolean() ? 1 : 0) : y.AsDouble();
                c = dx < dy ? -1 : (dx > dy ? 1 : 0);
            }
        }
        // For a descending key the sign is flipped: c = -1 returns 1.
        if (c) return (c < 0) != k.descending ? -1 : 1;
    }
    return 0;
}

// Sorts the rows of the store itself, so row indexes taken earlier no longer hold. The current row
// is found again by its id, and rows with equal keys keep their order.
void TClientDataSet::SortRows() {
    if (indexKeys_.empty() || !Store()) return;
    auto& rows = Store()->rows;
    const std::uint32_t keepId = CurRow() ? CurRow()->id : 0;
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const Row& a, const Row& b) { return CompareRecords(a.cur, b.cur) < 0; });
    int idx = -1;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == keepId) idx = static_cast<int>(i);
    if (idx >= 0) SetCurIndex(idx);
    InvalidateVisible();
}

// Field names and a named index exclude each other: setting one to a non-empty value clears the
// other. On a closed dataset only the name is kept, and InternalOpen builds the keys.
void TClientDataSet::SetIndexFieldNames(const std::string& names) {
    indexFieldNames_ = names;
    if (!names.empty()) indexName_.clear();
    BuildIndexKeys();
}

void TClientDataSet::SetIndexName(const std::string& name) {
    if (!name.empty() && !indexDefs_.Find(name)) DatabaseError("Index '" + name + "' not found", name_);
    indexName_ = name;
    if (!name.empty()) indexFieldNames_.clear();
    BuildIndexKeys();
}

// Turns the chosen index into slot keys and sorts. With no index the key list is empty and
// SortRows returns at once, so the rows stay in their last order and do not go back to the one
// they were read in.
void TClientDataSet::BuildIndexKeys() {
    indexKeys_.clear();
    if (!Active()) return;
    const TIndexDef* def = indexFieldNames_.empty() && !indexName_.empty() ? indexDefs_.Find(indexName_) : nullptr;
    const std::string& fields = def ? def->Fields : indexFieldNames_;
    auto listed = [](const std::string& list, const std::string& field) {
        for (const std::string& n : SplitFieldNames(list))
            if (rtl::CompareText(n, field) == 0) return true;
        return false;
    };
    for (const std::string& n : SplitFieldNames(fields)) {
        TField& f = FieldByName(n);
        // Fields without a slot in the record, such as calculated ones, have nothing
        // CompareRecords could read.
        if (f.FieldNo() < 0) DatabaseError("Field '" + n + "' cannot be used in an index", name_);
        IndexKey k;
        k.slot = f.FieldNo();
        if (def) {
            // The option covers all fields of the index, the list single ones: with Fields naming
            // A and B and DescFields naming B, A ascends and B descends.
            k.descending = (def->Options & ixDescending) != 0 || listed(def->DescFields, n);
            k.caseInsensitive = (def->Options & ixCaseInsensitive) != 0 || listed(def->CaseInsFields, n);
        }
        indexKeys_.push_back(k);
    }
    CheckBrowseMode();
    SortRows();
    Notify(deDataSetChange);
}

// ---- index definitions ----

TIndexDef& TIndexDefs::Add(const std::string& name, const std::string& fields, TIndexOptions options) {
    // Names are compared without regard to case, as in IndexOf, so "Name" and "NAME" cannot both
    // exist.
    if (IndexOf(name) >= 0) DatabaseError("Duplicate index name '" + name + "'");
    TIndexDef d;
    d.Name = name;
    d.Fields = fields;
    d.Options = options;
    items_.push_back(std::move(d));
    return items_.back();
}

int TIndexDefs::IndexOf(const std::string& name) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (rtl::CompareText(items_[i].Name, name) == 0) return static_cast<int>(i);
    return -1;
}

const TIndexDef* TIndexDefs::Find(const std::string& name) const {
    const int i = IndexOf(name);
    return i < 0 ? nullptr : &items_[static_cast<std::size_t>(i)];
}

// With an index, the requested place is ignored and the new row goes behind the last row with an
// equal key: among keys 10, 20, 20, 30 a new 20 gets position 3. The search needs the rows to be
// sorted by the current keys.
int TClientDataSet::InsertPosition(int requested) {
    if (indexKeys_.empty()) return requested;
    // The edit buffer is encoded by the caller after this call; compare through a temporary record.
    RowStore& st = *Store();
    const std::uint8_t* rec = st.Encode(EditBuffer());
    auto& rows = st.rows;
    auto it = std::upper_bound(rows.begin(), rows.end(), rec,
                               [&](const std::uint8_t* r, const Row& x) { return CompareRecords(r, x.cur) < 0; });
    st.Release(rec);
    return static_cast<int>(it - rows.begin());
}

// Counts the other rows that sort before or equal to the edited one; the result is a position in
// the list without that row. With keys 10, 50, 30, 40 and the 50 at index 1 just edited, the
// answer is 3. A full pass is used because the edited row may break the order a binary search
// relies on.
int TClientDataSet::RepositionAfterEdit(int current) {
    if (indexKeys_.empty()) return current;
    auto& rows = Store()->rows;
    const std::uint8_t* rec = rows[static_cast<std::size_t>(current)].cur;
    int pos = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (static_cast<int>(i) == current) continue;
        if (CompareRecords(rows[i].cur, rec) <= 0) ++pos;
    }
    return pos;
}

}  // namespace db
