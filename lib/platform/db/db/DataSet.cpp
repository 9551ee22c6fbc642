/*
 * Implements the dataset: parameters, fields, a cursor over rows held in a RowStore, filtering,
 * searching, editing and notices to linked controls. Open builds fields from the definitions, then
 * the record layout, then lets InternalOpen supply rows. Field reads go back through the dataset,
 * which picks the applied record, a peeked row, the edit buffer or the current row, in that order.
 * Edits stay in editBuf_ until InternalPost encodes them into the store. Code that changes rows or
 * the cursor must also reset visibleValid_ and calcValid_, which guard the filtered list and the
 * calculated values.
 */
#include "db/DataSet.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "rtl/CodePage.h"
#include "rtl/StrUtils.h"

namespace db {

using rtl::Variant;
using rtl::VarType;

// Raises EDatabaseError, putting the component's name in front when there is one: "Pedidos" and
// "Record not found" become "Pedidos: Record not found".
void DatabaseError(const std::string& message, const std::string& componentName) {
    if (componentName.empty()) throw EDatabaseError(message);
    throw EDatabaseError(componentName + ": " + message);
}

EUpdateError::EUpdateError(const std::string& message, std::string context, int errorCode, std::int64_t gdsCode,
                           std::vector<std::int64_t> gdsCodes, std::string originalClass)
    : EDatabaseError(message, errorCode, gdsCode, std::move(gdsCodes)),
      context_(std::move(context)),
      errorCode_(errorCode),
      originalClass_(std::move(originalClass)) {}

// The most derived class is tested first. An EUpdateError comes back as a copy with its own
// context, not the one passed here; tested after its base EDatabaseError, it would be wrapped a
// second time. The other cases keep the message, and the two known classes also pass on their
// class name.
EUpdateError EUpdateError::From(const std::exception& e, const std::string& context) {
    if (auto* u = dynamic_cast<const EUpdateError*>(&e)) return *u;
    if (auto* d = dynamic_cast<const EDatabaseError*>(&e))
        return EUpdateError(d->what(), context, d->SqlCode(), d->GdsCode(), d->GdsCodes(), d->ClassName());
    if (auto* r = dynamic_cast<const rtl::Exception*>(&e))
        return EUpdateError(r->what(), context, 0, 0, {}, r->ClassName());
    return EUpdateError(e.what(), context);
}

// ======================= parameters =======================

void TParam::SetAsDate(rtl::TDateTime v) { value_ = Variant::FromDate(rtl::DateOf(v)); }

TParam* TParams::FindParam(std::string_view name) {
    for (auto& p : items_)
        if (rtl::SameText(p.Name(), name)) return &p;
    return nullptr;
}

const TParam* TParams::FindParam(std::string_view name) const { return const_cast<TParams*>(this)->FindParam(name); }

TParam& TParams::ParamByName(std::string_view name) {
    TParam* p = FindParam(name);
    if (!p) DatabaseError("Parameter '" + std::string(name) + "' not found", owner);
    return *p;
}

// Returns the existing parameter when the name is already there, ignoring case. The reference
// points into a vector, so adding another parameter or calling ParseSQL may invalidate it.
TParam& TParams::CreateParam(const std::string& name) {
    if (TParam* p = FindParam(name)) return *p;
    items_.emplace_back(name);
    return items_.back();
}

// Rebuilds the list in the order the names first appear in the SQL. Values carry over by name, and
// parameters the new text does not mention are dropped with their values.
void TParams::ParseSQL(std::string_view sql) {
    std::vector<TParam> fresh;
    for (auto& n : ParseParamNames(sql)) {
        TParam p(n);
        if (const TParam* old = FindParam(n)) p.SetValue(old->Value());
        fresh.push_back(std::move(p));
    }
    items_ = std::move(fresh);
}

// Copies values only for names present in both lists; parameters of this list without a
// counterpart keep what they had.
void TParams::AssignValues(const TParams& other) {
    for (auto& p : items_)
        if (const TParam* o = other.FindParam(p.Name())) p.SetValue(o->Value());
}

// Scans the text once for :name, skipping quoted text, line comments and block comments. For
// "select ':a' from t where x = :b or y = :B" the result is just "b": the first name is inside
// quotes and the last repeats one already found, ignoring case.
std::vector<std::string> ParseParamNames(std::string_view sql) {
    std::vector<std::string> out;
    const std::size_t n = sql.size();
    auto isStart = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    auto isPart = [&](char c) { return isStart(c) || (c >= '0' && c <= '9') || c == '$'; };
    for (std::size_t i = 0; i < n; ++i) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            for (++i; i < n; ++i) {
                if (sql[i] == c) {
                    // A doubled quote stands for a quote character inside the literal, so the
                    // literal continues after it.
                    if (i + 1 < n && sql[i + 1] == c) {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            while (i < n && sql[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            i += 2;
            while (i + 1 < n && !(sql[i] == '*' && sql[i + 1] == '/')) ++i;
            // The inner loop stops on the asterisk; this step moves to the slash and the outer
            // loop's increment moves past it.
            ++i;
        } else if (c == ':' && i + 1 < n && isStart(sql[i + 1])) {
            // The character after the colon must be a letter or underscore, so a colon followed by
            // a digit starts no name. Later characters may also be digits or a dollar sign.
            std::size_t j = i + 1;
            while (j < n && isPart(sql[j])) ++j;
            std::string name(sql.substr(i + 1, j - i - 1));
            bool seen = false;
            for (auto& o : out)
                if (rtl::SameText(o, name)) seen = true;
            if (!seen) out.push_back(std::move(name));
            // Steps back by one because the outer loop's increment then lands on the first
            // character after the name.
            i = j - 1;
        }
    }
    return out;
}

// ======================= TField: the row through its dataset =======================
// A field holds no value of its own: what it reads and writes is its dataset's
// current row, so the field's side of that exchange is written here, beside
// the dataset's.

int TField::Index() const { return dataSet_->Fields().IndexOf(this); }

Variant TField::Value() const {
    // During validation the field shows the candidate value, which is not yet in the row, so a
    // handler that reads the field sees what is being checked.
    if (validating_) return validatingValue_;
    return dataSet_->GetFieldData(*this);
}

void TField::SetValue(const Variant& v) { dataSet_->SetFieldData(*this, v); }

Variant TField::OldValue() const { return dataSet_->GetOldFieldData(*this); }
Variant TField::NewValue() const { return dataSet_->GetNewFieldData(*this); }
void TField::SetNewValue(const Variant& v) { dataSet_->SetNewFieldData(*this, v); }

// The stored record this field's value is read from in place, with its
// layout; null when it must come through Value().
const std::uint8_t* TField::StoredRecord(const detail::RecordLayout*& layout) const {
    // A calculated or lookup field has no bytes in the record, and a value under validation is not
    // stored yet, so both must go through Value().
    if (validating_ || fieldKind_ != fkData) return nullptr;
    return dataSet_->StoredRecord(fieldNo_, layout);
}

// ======================= TDataSet =======================

using detail::Row;
using detail::RowStore;
using detail::RowStorePtr;

namespace {

// Orders names byte by byte with ASCII letters folded to upper case; other bytes compare as they
// are. When one name is a prefix of the other the shorter comes first, so "ab" sorts before "ABC".
int CompareCI(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool VarIsBlank(const Variant& v) { return v.IsNull() || v.IsEmpty(); }

// Field names as hash keys without regard to (ASCII) case.
struct NameHashCI {
    std::size_t operator()(std::string_view s) const noexcept {
        std::size_t h = 1469598103934665603ULL;
        for (char c : s) {
            unsigned char x = static_cast<unsigned char>(c);
            // Folding here must match the folding in EqualCI and CompareCI: names they call equal
            // have to give the same hash, or lookups would miss them.
            if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
            h = (h ^ x) * 1099511628211ULL;
        }
        return h;
    }
};
bool EqualCI(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x == y) continue;
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

struct NameEqualCI {
    bool operator()(std::string_view a, std::string_view b) const noexcept { return CompareCI(a, b) == 0; }
};

}  // namespace

TDataSet::TDataSet(std::string name) : name_(std::move(name)) {}

TDataSet::~TDataSet() {
    // Works on a copy with links_ already emptied, so a link that unregisters itself while being
    // told does not disturb this loop.
    auto links = links_;
    links_.clear();
    for (TDataLink* l : links) l->DataSetDestroyed(*this);
}

void TDataSet::CheckActive() const {
    if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset", name_);
}

void TDataSet::CheckInactive() const {
    if (Active()) DatabaseError("Cannot perform this operation on an open dataset", name_);
}

// Adds a persistent field, one that outlives closing. The dataset must be closed and the name new,
// ignoring ASCII case. The list is copied, extended and handed to SetFieldList so that the name
// index built for the old list is dropped with it.
TField& TDataSet::AddField(const std::string& name, TFieldType type, int size, TFieldKind kind) {
    if (state_ != dsInactive) CheckInactive();
    if (fields_.FindField(name)) DatabaseError("Duplicate field name '" + name + "'", name_);
    auto f = std::make_unique<TField>(*this, name, type, size, kind);
    f->SetPersistent(true);
    TField* raw = f.get();
    ownedFields_.push_back(std::move(f));
    std::vector<TField*> list = fields_.items_;
    list.push_back(raw);
    SetFieldList(std::move(list));
    return *raw;
}

void TDataSet::SetFieldList(std::vector<TField*> list, std::vector<std::int32_t> nameSlots) {
    // The name index holds positions in this list: it goes with it, whether
    // it is the one built for the same list before or none (built when first
    // asked).
    fields_.items_ = std::move(list);
    fieldSlots_ = std::move(nameSlots);
}

// Looks a name up in an open-addressed hash table of list positions, built at the first call after
// the list changed. A slot of -1 is empty, and a search ends at the first empty slot.
TField* TDataSet::FindField(std::string_view name) const {
    const std::vector<TField*>& items = fields_.items_;
    if (fieldSlots_.empty()) {
        // The table size is a power of two, so the mask can replace a division, and at least twice
        // the field count. Five fields give 16 slots. The empty slots left over guarantee that
        // probing ends.
        std::size_t size = 8;
        while (size < items.size() * 2) size *= 2;
        fieldSlots_.assign(size, -1);
        const std::size_t mask = size - 1;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::string& n = items[i]->FieldName();
            std::size_t h = NameHashCI{}(n)&mask;
            bool duplicate = false;
            // Walks on until a free slot or an equal name. A repeated name is not entered, so the
            // first field of that name is the one found.
            while (fieldSlots_[h] >= 0 && !duplicate) {
                duplicate = EqualCI(items[static_cast<std::size_t>(fieldSlots_[h])]->FieldName(), n);
                h = (h + 1) & mask;
            }
            if (!duplicate) fieldSlots_[h] = static_cast<std::int32_t>(i);
        }
    }
    const std::size_t mask = fieldSlots_.size() - 1;
    for (std::size_t h = NameHashCI{}(name)&mask; fieldSlots_[h] >= 0; h = (h + 1) & mask) {
        TField* f = items[static_cast<std::size_t>(fieldSlots_[h])];
        if (EqualCI(f->FieldName(), name)) return f;
    }
    return nullptr;
}

TField& TDataSet::FieldByName(std::string_view name) const {
    TField* f = FindField(name);
    if (!f) DatabaseError("Field '" + std::string(name) + "' not found", name_);
    return *f;
}

// One name gives the plain value; several give an array in the order named. Lookup relies on this
// for its result.
Variant TDataSet::FieldValues(std::string_view names) const {
    auto list = SplitFieldNames(names);
    if (list.size() == 1) return FieldByName(list[0]).Value();
    std::vector<Variant> out;
    for (auto& n : list) out.push_back(FieldByName(n).Value());
    return Variant::Array(std::move(out));
}

// ---- structure ----

void TDataSet::DestroyDefaultFields() {
    // Persistent fields stay in the list and default ones are freed. Those that stay lose their
    // numbers, and the three lists that give out numbers are emptied, so CreateFields starts from
    // a clean count.
    std::vector<TField*> keep;
    for (TField* f : fields_.items_)
        if (f->Persistent()) keep.push_back(f);
    // The list first: no field it names may be freed while it names it.
    SetFieldList(std::move(keep));
    ownedFields_.erase(std::remove_if(ownedFields_.begin(), ownedFields_.end(),
                                      [](const std::unique_ptr<TField>& f) { return !f->Persistent(); }),
                       ownedFields_.end());
    for (TField* f : fields_.items_) {
        // With number -1 a data field reads as null instead of reaching into a record whose layout
        // may no longer fit it.
        f->SetFieldNo(-1);
        f->SetCalcNo(-1);
    }
    dataFields_.clear();
    calcFields_.clear();
    nestedFields_.clear();
}

// Keeps the default fields of a closing dataset for the next opening, with their list order and
// name index, so that CreateFields can reuse the objects. The spares of an earlier closing are
// discarded first.
void TDataSet::SetAsideDefaultFields() {
    spareFields_.clear();
    spareOrder_.clear();
    spareSlots_.clear();
    bool nested = false;
    for (TField* f : fields_.items_) nested |= f->DataType() == ftDataSet;
    if (!nested) {  // nested sets hold on to their fields: those are always made anew
        spareOrder_ = fields_.items_;
        spareSlots_ = std::move(fieldSlots_);
        fieldSlots_.clear();
        for (auto& f : ownedFields_)
            if (!f->Persistent()) spareFields_.push_back(std::move(f));
        // The moved pointers are now null. They must go before DestroyDefaultFields runs, because
        // it calls Persistent() on every owned field left.
        ownedFields_.erase(std::remove(ownedFields_.begin(), ownedFields_.end(), nullptr), ownedFields_.end());
    }
    DestroyDefaultFields();
}

// Builds the field list in the order of the definitions. Each definition takes the persistent
// field of its name, else the next matching spare, else a new field. Persistent calculated and
// lookup fields follow at the end, and then the fields are numbered.
void TDataSet::CreateFields() {
    DestroyDefaultFields();
    // Default fields set aside at the last closing are taken back, in order,
    // while they match the definitions (name, type, size).
    std::size_t spare = 0;
    bool reusing = !spareFields_.empty();
    std::vector<TField*> ordered;
    ordered.reserve(fieldDefs_.size() + fields_.items_.size());
    std::vector<TField*> persistent = fields_.items_;
    // Persistent data fields by name without regard to case (the last one of a name wins).
    std::unordered_map<std::string_view, TField*, NameHashCI, NameEqualCI> persistentByName;
    for (TField* p : persistent)
        if (p->FieldKind() == fkData) persistentByName[p->FieldName()] = p;
    std::unordered_set<const TField*> placed;  // the persistent ones given a definition
    for (const TFieldDef& def : fieldDefs_) {
        TField* f = nullptr;
        if (!persistentByName.empty()) {
            auto it = persistentByName.find(def.name);
            if (it != persistentByName.end()) f = it->second;
        }
        if (!f) {
            std::unique_ptr<TField> nf;
            if (reusing && spare < spareFields_.size()) {
                TField& old = *spareFields_[spare];
                if (old.FieldName() == def.name && old.DataType() == def.dataType && old.Size() == def.size &&
                    old.FieldKind() == fkData) {
                    nf = std::move(spareFields_[spare++]);
                    nf->ResetDefault();
                }
            }
            if (!nf) {
                // A mismatch ends reuse for the remaining definitions too, because spares are
                // taken strictly in order.
                reusing = false;
                nf = std::make_unique<TField>(*this, def.name, def.dataType, def.size, fkData);
            }
            // These are set on reused fields as well, since only name, type, size and kind were
            // compared.
            nf->SetRequired(def.required);
            nf->SetPrecision(def.precision);
            nf->SetOrigin(def.origin);
            f = nf.get();
            ownedFields_.push_back(std::move(nf));
        } else {
            // What was set on a persistent field wins; the definition only fills in a missing size
            // or origin.
            if (f->Size() == 0) f->SetSize(def.size);
            if (f->Origin().empty()) f->SetOrigin(def.origin);
        }
        ordered.push_back(f);
        if (f->Persistent()) placed.insert(f);
    }
    for (TField* p : persistent) {
        if (placed.count(p)) continue;
        // A persistent data field without a definition has no column to read from, so opening
        // fails here.
        if (p->FieldKind() == fkData) DatabaseError("Field '" + p->FieldName() + "' not found", name_);
        ordered.push_back(p);
    }
    // The same list as at the last closing: its name index still holds.
    const bool sameList = reusing && spare == spareFields_.size() && ordered == spareOrder_;
    SetFieldList(ordered, sameList ? std::move(spareSlots_) : std::vector<std::int32_t>{});
    // Spare fields not taken back die here: nothing names them any more.
    spareFields_.clear();
    spareOrder_.clear();
    spareSlots_.clear();
    // Data fields are numbered by their place in dataFields_, and that number is also their slot
    // in the record layout and in editBuf_. Calculated and lookup fields count separately into
    // calcBuf_. Nested sets get neither number and are found by their place in nestedFields_.
    for (TField* f : ordered) {
        if (f->FieldKind() != fkData) {
            f->SetCalcNo(static_cast<int>(calcFields_.size()));
            calcFields_.push_back(f);
        } else if (f->DataType() == ftDataSet) {
            nestedFields_.push_back(f);
        } else {
            f->SetFieldNo(static_cast<int>(dataFields_.size()));
            dataFields_.push_back(f);
        }
    }
}

std::shared_ptr<const detail::RecordLayout> TDataSet::BuildLayout() const {
    // Reopened with fields of the same types: the layout made last time (it
    // never changes once built) serves again.
    bool same = layoutCache_ && layoutTypes_.size() == dataFields_.size();
    for (std::size_t i = 0; same && i < dataFields_.size(); ++i) same = layoutTypes_[i] == dataFields_[i]->DataType();
    if (same) return layoutCache_;
    layoutTypes_.clear();
    for (TField* f : dataFields_) layoutTypes_.push_back(f->DataType());
    layoutCache_ = std::make_shared<const detail::RecordLayout>(detail::RecordLayout::Build(layoutTypes_));
    return layoutCache_;
}

// Gives one layout for each nested field, at the same index as in nestedFields_; NestedStore and
// InitEditBuffer depend on that match. Datasets nested one level deeper are left out of the record
// types.
std::vector<std::shared_ptr<const detail::RecordLayout>> TDataSet::BuildNestedLayouts() const {
    std::vector<std::shared_ptr<const detail::RecordLayout>> out;
    for (TField* f : nestedFields_) {
        std::vector<TFieldType> types;
        for (const TFieldDef& d : fieldDefs_)
            if (rtl::SameText(d.name, f->FieldName()))
                for (const TFieldDef& c : d.childDefs)
                    if (c.dataType != ftDataSet) types.push_back(c.dataType);
        out.push_back(std::make_shared<const detail::RecordLayout>(detail::RecordLayout::Build(types)));
    }
    return out;
}

int TDataSet::NestedIndex(const TField& f) const {
    for (std::size_t i = 0; i < nestedFields_.size(); ++i)
        if (nestedFields_[i] == &f) return static_cast<int>(i);
    return -1;
}

void TDataSet::SetStore(RowStorePtr store) {
    // Replaces the rows, giving them this dataset's layout if they come without one. Calculated
    // values belonged to the old rows, so they are invalidated.
    store_ = std::move(store);
    if (store_ && !store_->layout) store_->layout = BuildLayout();
    InvalidateCalc();
}

// Uses vector capacity rather than size, so memory reserved but not filled is counted. The
// contents of nested stores are not.
std::size_t TDataSet::RecordBytes() const {
    if (!store_) return 0;
    return store_->arena.Bytes() + store_->rows.capacity() * sizeof(Row) + store_->deleted.capacity() * sizeof(Row);
}

// Turns a stored record into one value for each data field, the form editBuf_ needs. A null record
// gives all nulls, so the result has the right length in either case.
std::vector<Variant> TDataSet::DecodeRecord(const std::uint8_t* rec) const {
    std::vector<Variant> out(dataFields_.size());
    if (!rec) {
        for (auto& v : out) v = Variant::Null();
        return out;
    }
    for (std::size_t i = 0; i < dataFields_.size(); ++i) {
        Variant v = store_->layout->Get(rec, static_cast<int>(i));
        // Dates and times are stored as plain doubles, so they are marked as dates again here.
        if (!v.IsNull() && (dataFields_[i]->DataType() == ftDate || dataFields_[i]->DataType() == ftTime ||
                            dataFields_[i]->DataType() == ftDateTime))
            v = Variant::FromDate(v.RawDouble());
        out[i] = std::move(v);
    }
    return out;
}

// ---- open / close ----

void TDataSet::Open() {
    // Opening an open dataset does nothing. Definitions must exist before fields, and fields
    // before layouts, since each is built from the one before.
    if (Active()) return;
    CallEvent(BeforeOpen);
    state_ = dsOpening;
    try {
        InternalInitFieldDefs();
        CreateFields();
        auto store = std::make_shared<RowStore>();
        store->layout = BuildLayout();
        store->nestedLayouts = BuildNestedLayouts();
        // The store is in place before InternalOpen so that it has somewhere to put rows. It may
        // leave a store without a layout, which is why the layout is checked again afterwards.
        store_ = store;
        InternalOpen();
        if (!store_->layout) store_->layout = BuildLayout();
    } catch (...) {
        // A failed opening returns to the closed state, without rows or default fields, before the
        // error goes on. Neither AfterOpen nor any link hears of it.
        state_ = dsInactive;
        store_.reset();
        DestroyDefaultFields();
        throw;
    }
    state_ = dsBrowse;
    editing_ = false;
    modified_ = false;
    ResetCursor();
    CallEvent(AfterOpen);
    Notify(deActiveChange);
    CallEvent(AfterScroll);
}

void TDataSet::Close() {
    if (state_ == dsInactive) return;
    CallEvent(BeforeClose);
    try {
        // An error here does not stop the closing: the state, buffers and rows below are still
        // released.
        InternalClose();
    } catch (...) {
    }
    state_ = dsInactive;
    editing_ = false;
    modified_ = false;
    editBuf_.clear();
    editNested_.clear();
    savedNested_.clear();
    store_.reset();
    cur_ = -1;
    bof_ = eof_ = true;
    calcValid_ = false;
    visibleValid_ = false;
    // Comes after the store is released, because it takes away the field numbers that reads of the
    // store depend on.
    SetAsideDefaultFields();
    CallEvent(AfterClose);
    Notify(deActiveChange);
}

// ---- visibility ----

bool TDataSet::RecordMatches(int rowIndex) {
    // Lets the filter event judge one row. Setting peekRow_ makes field reads inside the handler
    // see that row while cur_ stays put. The previous peek and state are restored even when the
    // handler throws, so calls may nest.
    if (!filtered_ || !OnFilterRecord) return true;
    const int savedPeek = peekRow_;
    const TDataSetState savedState = state_;
    peekRow_ = rowIndex;
    state_ = dsFilter;
    bool accept = true;
    try {
        OnFilterRecord(*this, accept);
    } catch (...) {
        peekRow_ = savedPeek;
        state_ = savedState;
        calcValid_ = false;
        throw;
    }
    peekRow_ = savedPeek;
    state_ = savedState;
    // Calculated values may have been worked out for the row being tested, so the next read must
    // compute them again.
    calcValid_ = false;
    return accept;
}

// Lists the rows already read that pass the filter. Row numbers are added in ascending order,
// which the binary searches in NextVisible, PriorVisible, RecNo and Resync rely on.
void TDataSet::BuildVisible() const {
    auto* self = const_cast<TDataSet*>(this);
    visible_.clear();
    if (store_)
        for (int i = 0; i < static_cast<int>(store_->rows.size()); ++i)
            if (self->RecordMatches(i)) visible_.push_back(i);
    visibleValid_ = true;
}

// Fetches more rows into the store when some are pending. The result is true only if rows really
// arrived, so the loops that call it end when a read brings nothing.
bool TDataSet::ReadOn(int count) const {
    if (!store_ || !RowsPending()) return false;
    auto* self = const_cast<TDataSet*>(this);
    const int antes = static_cast<int>(store_->rows.size());
    self->InternalReadRows(count);
    const int depois = static_cast<int>(store_->rows.size());
    if (depois <= antes) return false;
    // The rows already read keep their places: the visible list grows by the new ones.
    if (visibleValid_ && filtered_ && OnFilterRecord)
        for (int i = antes; i < depois; ++i)
            if (self->RecordMatches(i)) visible_.push_back(i);
    self->Notify(deRowsRead);
    return true;
}

int TDataSet::ReadMoreRows() {
    if (!MoreRowsToRead()) return 0;
    const int antes = static_cast<int>(store_->rows.size());
    ReadOn(0);
    return static_cast<int>(store_->rows.size()) - antes;
}

// When the filter rejects everything read so far, more rows are fetched until one passes or none
// are left.
int TDataSet::FirstVisible() const {
    for (;;) {
        if (!store_) return -1;
        if (!store_->rows.empty()) {
            if (!filtered_ || !OnFilterRecord) return 0;
            if (!visibleValid_) BuildVisible();
            if (!visible_.empty()) return visible_.front();
        }
        if (!ReadOn(0)) return -1;
    }
}

// The last record is known only once all pending rows are in, so this may read the whole result.
int TDataSet::LastVisible() const {
    while (ReadOn(-1)) {
    }
    if (!store_ || store_->rows.empty()) return -1;
    if (!filtered_ || !OnFilterRecord) return static_cast<int>(store_->rows.size()) - 1;
    if (!visibleValid_) BuildVisible();
    return visible_.empty() ? -1 : visible_.back();
}

int TDataSet::NextVisible(int from) const {
    for (;;) {
        if (!store_) return -1;
        if (!filtered_ || !OnFilterRecord) {
            if (from + 1 < static_cast<int>(store_->rows.size())) return from + 1;
        } else {
            if (!visibleValid_) BuildVisible();
            // The starting row need not be visible itself. With visible rows 2, 5 and 9, starting
            // from 5 gives 9 and starting from 3 gives 5.
            auto it = std::upper_bound(visible_.begin(), visible_.end(), from);
            if (it != visible_.end()) return *it;
        }
        if (!ReadOn(0)) return -1;
    }
}

// Needs no fetching, since earlier rows are already in the store. With visible rows 2, 5 and 9,
// starting from 5 or 3 gives 2, and starting from 2 gives -1.
int TDataSet::PriorVisible(int from) const {
    if (!store_) return -1;
    if (!filtered_ || !OnFilterRecord)
        return from - 1 >= 0 && from - 1 < static_cast<int>(store_->rows.size()) ? from - 1 : -1;
    if (!visibleValid_) BuildVisible();
    auto it = std::lower_bound(visible_.begin(), visible_.end(), from);
    if (it == visible_.begin()) return -1;
    return *(--it);
}

// Converts a zero-based position among the visible records into a store row, reading on as far as
// needed. With visible rows 2, 5 and 9, position 1 is row 5. A position past the end gives -1.
int TDataSet::VisibleToRow(int recIndex) const {
    for (;;) {
        if (!store_ || recIndex < 0) return -1;
        if (!filtered_ || !OnFilterRecord) {
            if (recIndex < static_cast<int>(store_->rows.size())) return recIndex;
        } else {
            if (!visibleValid_) BuildVisible();
            if (recIndex < static_cast<int>(visible_.size())) return visible_[static_cast<std::size_t>(recIndex)];
        }
        if (!ReadOn(0)) return -1;
    }
}

void TDataSet::SetFiltered(bool v) {
    if (filtered_ == v) return;
    filtered_ = v;
    // The old list was built for the other setting. It is marked stale before CheckBrowseMode,
    // which may post a pending edit and look for visible rows.
    visibleValid_ = false;
    if (Active()) {
        CheckBrowseMode();
        ResetCursor();
        Notify(deDataSetChange);
    }
}

// ---- cursor ----

Row* TDataSet::CurRow() {
    if (!store_ || cur_ < 0 || cur_ >= static_cast<int>(store_->rows.size())) return nullptr;
    return &store_->rows[static_cast<std::size_t>(cur_)];
}

const Row* TDataSet::CurRow() const { return const_cast<TDataSet*>(this)->CurRow(); }

// Goes to the first visible record. eof_ is set only when there is none, so an opened dataset with
// rows starts with bof_ true and eof_ false.
void TDataSet::ResetCursor() {
    visibleValid_ = false;
    cur_ = FirstVisible();
    bof_ = true;
    eof_ = cur_ < 0;
    calcValid_ = false;
}

// Puts the cursor back on a valid row after the rows changed. It keeps the row number, clamped to
// the last row; if the filter rejects that row, it takes the next visible one, else the one
// before. With nothing left, both end flags are set.
void TDataSet::Resync() {
    visibleValid_ = false;
    if (!store_ || store_->rows.empty()) {
        cur_ = -1;
    } else {
        if (cur_ >= static_cast<int>(store_->rows.size())) cur_ = static_cast<int>(store_->rows.size()) - 1;
        if (cur_ < 0) cur_ = 0;
        if (filtered_ && OnFilterRecord) {
            if (!visibleValid_) BuildVisible();
            if (!std::binary_search(visible_.begin(), visible_.end(), cur_)) {
                int n = NextVisible(cur_);
                if (n < 0) n = PriorVisible(cur_);
                cur_ = n;
            }
        }
    }
    if (cur_ < 0) {
        bof_ = eof_ = true;
    } else {
        bof_ = eof_ = false;
    }
    calcValid_ = false;
}

bool TDataSet::IsEmpty() const {
    if (!Active()) return true;
    // A record being inserted is not in the store yet, but it counts, so a first insertion does
    // not look empty.
    if (state_ == dsInsert || (editing_ && insertMode_)) return false;
    return cur_ < 0;
}

void TDataSet::First() {
    CheckActive();
    CheckBrowseMode();
    CallEvent(BeforeScroll);
    cur_ = FirstVisible();
    bof_ = true;
    eof_ = cur_ < 0;
    calcValid_ = false;
    Notify(deDataSetChange);
    CallEvent(AfterScroll);
}

void TDataSet::Last() {
    CheckActive();
    CheckBrowseMode();
    CallEvent(BeforeScroll);
    // Unlike First, this may have to fetch all pending rows. eof_ is set at once, although the
    // cursor is on a real record.
    cur_ = LastVisible();
    eof_ = true;
    bof_ = cur_ < 0;
    calcValid_ = false;
    Notify(deDataSetChange);
    CallEvent(AfterScroll);
}

// Moves over visible records and returns the signed number of steps made. On the fourth of five
// rows, MoveBy(5) goes one step, finds no next row, sets eof_ and returns 1; the cursor stays on
// the fifth.
int TDataSet::MoveBy(int distance) {
    CheckActive();
    CheckBrowseMode();
    int moved = 0;
    // A move towards an end already reached does nothing: no scroll events, no notice, result 0.
    if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
        bof_ = eof_ = false;
        CallEvent(BeforeScroll);
        while (distance > 0) {
            int n = NextVisible(cur_);
            if (n < 0) {
                eof_ = true;
                break;
            }
            cur_ = n;
            ++moved;
            --distance;
        }
        while (distance < 0) {
            int p = PriorVisible(cur_);
            if (p < 0) {
                bof_ = true;
                break;
            }
            cur_ = p;
            --moved;
            ++distance;
        }
        if (cur_ < 0) bof_ = eof_ = true;
        calcValid_ = false;
        Notify(deDataSetScroll);
        CallEvent(AfterScroll);
    }
    return moved;
}

void TDataSet::Next() {
    // Browsing with nothing to tell (no controls, scroll events nor filter):
    // the step MoveBy(1) would take, without its checks and notices.
    if (state_ == dsBrowse && !editing_ && !eof_ && links_.empty() && !BeforeScroll && !AfterScroll &&
        !(filtered_ && OnFilterRecord) && store_) {
        bof_ = false;
        // Rows in memory are tried first; a fetch happens only when they run out and more are
        // pending. If none arrive the cursor stays on the last row and eof_ is set.
        if (cur_ + 1 < static_cast<int>(store_->rows.size()) || (RowsPending() && ReadOn(0)))
            ++cur_;
        else
            eof_ = true;
        if (cur_ < 0) bof_ = eof_ = true;
        calcValid_ = false;
        return;
    }
    MoveBy(1);
}
void TDataSet::Prior() { MoveBy(-1); }

// The one-based position among visible records. With visible rows 2, 5 and 9 and the cursor on row
// 5, the result is 2. It is 0 when closed, empty or inserting, or when the current row is not in
// the visible list.
int TDataSet::RecNo() const {
    if (!Active() || cur_ < 0 || (editing_ && insertMode_)) return 0;
    if (!filtered_ || !OnFilterRecord) return cur_ + 1;
    if (!visibleValid_) BuildVisible();
    auto it = std::lower_bound(visible_.begin(), visible_.end(), cur_);
    if (it == visible_.end() || *it != cur_) return 0;
    return static_cast<int>(it - visible_.begin()) + 1;
}

void TDataSet::SetRecNo(int recNo) {
    CheckActive();
    CheckBrowseMode();
    int row = VisibleToRow(recNo - 1);
    // A number out of range, or that of the current record, is ignored: no error and no scroll
    // events.
    if (row < 0 || row == cur_) return;
    CallEvent(BeforeScroll);
    cur_ = row;
    bof_ = eof_ = false;
    calcValid_ = false;
    Notify(deDataSetScroll);
    CallEvent(AfterScroll);
}

int TDataSet::RecordCount() const {
    if (!Active() || !store_) return 0;
    // An exact count needs all rows, so this fetches everything pending. RecordCountRead counts
    // just what is in memory.
    while (ReadOn(-1)) {
    }
    return RecordCountRead();
}

int TDataSet::RecordCountRead() const {
    if (!Active() || !store_) return 0;
    if (!filtered_ || !OnFilterRecord) return static_cast<int>(store_->rows.size());
    if (!visibleValid_) BuildVisible();
    return static_cast<int>(visible_.size());
}

// Sets the position without events or notices; the caller raises them around it.
void TDataSet::DoScrollTo(int index, bool bof, bool eof) {
    cur_ = index;
    bof_ = bof;
    eof_ = eof;
    calcValid_ = false;
}

// ---- locate / lookup ----

bool TDataSet::MatchKeys(int rowIndex, const std::vector<TField*>& keys, const std::vector<Variant>& values,
                         TLocateOptions opts) const {
    const int savedPeek = peekRow_;
    // Field reads now come from the tested row, calculated and lookup fields included, so those
    // can serve as keys too. The old peek is restored on both ways out.
    peekRow_ = rowIndex;
    bool ok = true;
    try {
        for (std::size_t k = 0; k < keys.size() && ok; ++k) {
            Variant fv = keys[k]->Value();
            const Variant& want = values[k];
            if (VarIsBlank(want) || VarIsBlank(fv)) {
                // Null or empty matches only null or empty, whatever the options.
                ok = VarIsBlank(want) && VarIsBlank(fv);
                continue;
            }
            if (IsStringType(keys[k]->DataType())) {
                std::string a = fv.AsString(), b = want.AsString();
                if (opts & loPartialKey) {
                    if (a.size() < b.size()) {
                        ok = false;
                        continue;
                    }
                    // For a partial key the stored text is cut to the length of the one sought:
                    // "SILVA" becomes "SIL" when "SIL" is wanted. A shorter stored text has
                    // already failed.
                    a.resize(b.size());
                }
                ok = (opts & loCaseInsensitive) ? rtl::AnsiSameText(a, b) : a == b;
            } else {
                Variant w;
                try {
                    w = keys[k]->Coerce(want);
                } catch (const std::exception&) {
                    // A sought value that cannot be converted to the field's type simply matches
                    // no record; the search goes on without an error.
                    ok = false;
                    continue;
                }
                ok = fv == w;
            }
        }
    } catch (...) {
        peekRow_ = savedPeek;
        calcValid_ = false;
        throw;
    }
    peekRow_ = savedPeek;
    calcValid_ = false;
    return ok;
}

namespace {
std::vector<Variant> KeyValues(const Variant& keyValues, std::size_t count) {
    if (count > 1 || keyValues.IsArray()) {
        // A single value given for several keys comes back as one element, so the caller's count
        // check rejects it.
        if (!keyValues.IsArray()) return {keyValues};
        return keyValues.AsArray();
    }
    return {keyValues};
}
}  // namespace

// Tests visible records from the first, fetching more as needed, and stops on the first match.
// When none matches the cursor stays where it was after CheckBrowseMode, which may already have
// posted or cancelled an edit.
bool TDataSet::Locate(std::string_view keyFields, const Variant& keyValues, TLocateOptions options) {
    CheckActive();
    CheckBrowseMode();
    std::vector<TField*> keys;
    for (auto& n : SplitFieldNames(keyFields)) keys.push_back(&FieldByName(n));
    auto values = KeyValues(keyValues, keys.size());
    if (values.size() != keys.size()) DatabaseError("Invalid number of key values", name_);
    CallEvent(BeforeScroll);
    for (int i = FirstVisible(); i >= 0; i = NextVisible(i)) {
        if (MatchKeys(i, keys, values, options)) {
            DoScrollTo(i, false, false);
            Notify(deDataSetScroll);
            CallEvent(AfterScroll);
            return true;
        }
    }
    return false;
}

// Finds the first matching record as Locate does, but leaves the cursor alone and raises no scroll
// events. A closed dataset, a wrong number of values or no match all give null. Matching is exact,
// without partial keys or case folding.
Variant TDataSet::Lookup(std::string_view keyFields, const Variant& keyValues, std::string_view resultFields) {
    if (!Active()) return Variant::Null();
    std::vector<TField*> keys;
    for (auto& n : SplitFieldNames(keyFields)) keys.push_back(&FieldByName(n));
    auto values = KeyValues(keyValues, keys.size());
    if (values.size() != keys.size()) return Variant::Null();
    for (int i = FirstVisible(); i >= 0; i = NextVisible(i)) {
        if (!MatchKeys(i, keys, values, 0)) continue;
        const int savedPeek = peekRow_;
        // Reads the result fields from the found row while cur_ stays where it is.
        peekRow_ = i;
        Variant out;
        try {
            out = FieldValues(resultFields);
        } catch (...) {
            peekRow_ = savedPeek;
            calcValid_ = false;
            throw;
        }
        peekRow_ = savedPeek;
        calcValid_ = false;
        return out;
    }
    return Variant::Null();
}

// ---- field data ----

Variant TDataSet::GetFieldData(const TField& field) const {
    if (field.FieldKind() != fkData) {
        if (!Active()) return Variant::Null();
        if (field.CalcNo() < 0) return Variant::Null();
        EnsureCalc();
        return calcBuf_[static_cast<std::size_t>(field.CalcNo())];
    }
    const int no = field.FieldNo();
    if (no < 0 || !store_) return Variant::Null();
    const std::uint8_t* rec = nullptr;
    // The order matters. An applied record hides everything else, and a peeked row comes before
    // the edit buffer, so a filter or search sees stored rows even during an edit.
    if (override_) {
        rec = override_->cur;
    } else if (peekRow_ >= 0) {
        rec = store_->rows[static_cast<std::size_t>(peekRow_)].cur;
    } else if (editing_) {
        return editBuf_[static_cast<std::size_t>(no)];
    } else if (cur_ >= 0 && cur_ < static_cast<int>(store_->rows.size())) {
        rec = store_->rows[static_cast<std::size_t>(cur_)].cur;
    }
    if (!rec) return Variant::Null();
    Variant v = store_->layout->Get(rec, no);
    // Dates share the F64 slot with ordinary numbers, so the field's type decides whether the
    // number is returned as a date.
    if (store_->layout->tipos[static_cast<std::size_t>(no)] == detail::Slot::F64 && !v.IsNull()) {
        const TFieldType t = field.DataType();
        if (t == ftDate || t == ftTime || t == ftDateTime) return Variant::FromDate(v.RawDouble());
    }
    return v;
}

// Gives the value before unposted-to-source changes: the kept original record if there is one,
// else the current bytes. An inserted row has no earlier values and reads null. Calculated and
// lookup fields have no old value of their own and give the present one.
Variant TDataSet::GetOldFieldData(const TField& field) const {
    if (field.FieldKind() != fkData) return GetFieldData(field);
    const int no = field.FieldNo();
    if (no < 0 || !store_) return Variant::Null();
    const Row* row = nullptr;
    if (override_)
        row = override_;
    else if (peekRow_ >= 0)
        row = &store_->rows[static_cast<std::size_t>(peekRow_)];
    else if (editing_ && insertMode_)
        return Variant::Null();
    else
        row = CurRow();
    if (!row) return Variant::Null();
    const std::uint8_t* rec = row->status == usInserted ? nullptr : (row->old ? row->old : row->cur);
    if (!rec) return Variant::Null();
    Variant v = store_->layout->Get(rec, no);
    const TFieldType t = field.DataType();
    if (!v.IsNull() && (t == ftDate || t == ftTime || t == ftDateTime)) return Variant::FromDate(v.RawDouble());
    return v;
}

bool TDataSet::NewValueDiffers(const TField& field) const {
    const int no = field.FieldNo();
    // Without an applied record, or for a field not kept in it, the comparison goes through full
    // values. An unassigned new value counts as no difference.
    if (!storedReads_ || !override_ || field.FieldKind() != fkData || no < 0 || !store_ || !store_->layout) {
        const Variant novo = field.NewValue();
        if (novo.IsEmpty()) return false;
        return novo != field.OldValue();
    }
    // The record being applied: its current bytes are the new value (never
    // unassigned), its original ones (none for an insertion) the old value.
    const detail::RecordLayout& l = *store_->layout;
    const std::uint8_t* novo = override_->cur;
    const std::uint8_t* antigo =
        override_->status == usInserted ? nullptr : (override_->old ? override_->old : override_->cur);
    // A field of a type the record does not store reads null either way.
    if (l.tipos[static_cast<std::size_t>(no)] == detail::Slot::None) return false;
    const bool novoNulo = !novo || l.IsNull(novo, no);
    const bool antigoNulo = !antigo || l.IsNull(antigo, no);
    // Two nulls are equal, and a null differs from any value, so the slots below are compared only
    // when both hold one.
    if (novoNulo || antigoNulo) return novoNulo != antigoNulo;
    switch (l.tipos[static_cast<std::size_t>(no)]) {
        case detail::Slot::I32:
            return l.Fixed<std::int32_t>(novo, no) != l.Fixed<std::int32_t>(antigo, no);
        case detail::Slot::I64:
        case detail::Slot::Cur:
            // Currency is compared as the stored 64-bit integer, with no rounding involved.
            return l.Fixed<std::int64_t>(novo, no) != l.Fixed<std::int64_t>(antigo, no);
        case detail::Slot::F64:
            // As numbers: 0 and -0 are the same value, a NaN differs from itself.
            return !(l.Fixed<double>(novo, no) == l.Fixed<double>(antigo, no));
        case detail::Slot::Bool:
            return (l.Fixed<std::uint8_t>(novo, no) != 0) != (l.Fixed<std::uint8_t>(antigo, no) != 0);
        case detail::Slot::Str:
            return l.Str(novo, no) != l.Str(antigo, no);
        default:
            return false;
    }
}

Variant TDataSet::GetNewFieldData(const TField& field) const { return GetFieldData(field); }

void TDataSet::SetNewFieldData(TField& field, const Variant& value) { SetFieldData(field, value); }

void TDataSet::SetFieldData(TField& field, const Variant& value) {
    // Calculated and lookup values go into calcBuf_, not the record, so they need no edit mode.
    // While the calculation pass is running they are stored without validation or change notices.
    if (field.FieldKind() != fkData) {
        if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset", name_);
        EnsureCalc();
        Variant v = field.Coerce(value);
        if (!calcRunning_) field.Validate(v);
        calcBuf_[static_cast<std::size_t>(field.CalcNo())] = std::move(v);
        if (!calcRunning_) {
            field.OnChange ? field.OnChange(field) : void();
            Notify(deFieldChange, &field);
        }
        return;
    }
    if (override_ && field.FieldNo() >= 0) {
        // A record being applied: the value goes straight into it.
        // Only that value changes: the others are copied as stored, not decoded.
        std::uint8_t* rec = store_->Replace(override_->cur, field.FieldNo(), field.Coerce(value));
        // The old bytes are released only after Replace has copied the other values from them.
        store_->Release(override_->cur);
        override_->cur = rec;
        calcValid_ = false;
        return;
    }
    // Writing while another row is being peeked at, as in a filter handler, is refused even during
    // an edit, because the edit buffer belongs to a different record.
    if (!editing_ || peekRow_ >= 0) DatabaseError("Dataset not in edit or insert mode", name_);
    if (field.ReadOnly()) DatabaseError("Field '" + field.DisplayName() + "' cannot be modified");
    if (field.FieldNo() < 0) DatabaseError("Field '" + field.DisplayName() + "' cannot be modified");
    Variant v = field.Coerce(value);
    // Runs before anything is stored, so a validation that throws leaves the edit buffer and
    // modified_ as they were.
    field.Validate(v);
    editBuf_[static_cast<std::size_t>(field.FieldNo())] = std::move(v);
    modified_ = true;
    calcValid_ = false;
    // The change event comes last, so a handler that reads the field or a calculated one gets
    // results based on the new value.
    FieldChanged(field);
}

void TDataSet::FieldChanged(TField& field) {
    if (field.OnChange) field.OnChange(field);
    Notify(deFieldChange, &field);
}

void TDataSet::EnsureCalc() const {
    // A handler that reads calculated fields during the pass gets the buffer as filled so far,
    // instead of starting the pass again.
    if (calcRunning_) {
        if (calcBuf_.size() != calcFields_.size()) calcBuf_.assign(calcFields_.size(), Variant::Null());
        return;
    }
    // The key tells which record calcBuf_ was computed for: a row number for a peeked or current
    // row, -2 for the edit buffer, -3 for an applied record.
    const int key = override_ ? -3 : (peekRow_ >= 0 ? peekRow_ : (editing_ ? -2 : cur_));
    // Every applied record shares the key -3, so the key cannot tell two of them apart and the
    // values are computed anew each time.
    if (override_) calcValid_ = false;
    if (calcValid_ && key == calcKey_ && calcBuf_.size() == calcFields_.size()) return;
    calcKey_ = key;
    ComputeCalcFields();
}

void TDataSet::ComputeCalcFields() const {
    auto* self = const_cast<TDataSet*>(this);
    calcBuf_.assign(calcFields_.size(), Variant::Null());
    calcValid_ = true;
    if (calcFields_.empty()) return;
    // With no record to calculate from, the values stay null and no event is raised.
    if (!override_ && peekRow_ < 0 && !editing_ && cur_ < 0) return;
    calcRunning_ = true;
    const TDataSetState saved = state_;
    self->state_ = dsCalcFields;
    try {
        // Lookups are filled before OnCalcFields runs, so the handler can use their results.
        for (TField* f : calcFields_)
            if (f->FieldKind() == fkLookup) DoLookup(*f);
        if (OnCalcFields) OnCalcFields(*self);
    } catch (...) {
        self->state_ = saved;
        calcRunning_ = false;
        throw;
    }
    self->state_ = saved;
    calcRunning_ = false;
}

// Fills a lookup field from another dataset. The buffer was just set to null, so returning early,
// for an inactive dataset or a blank key, leaves the field null.
void TDataSet::DoLookup(TField& f) const {
    TDataSet* ld = f.LookupDataSet();
    if (!ld || !ld->Active()) return;
    auto keys = SplitFieldNames(f.KeyFields());
    std::vector<Variant> values;
    for (auto& k : keys) {
        Variant v = FieldByName(k).Value();
        if (VarIsBlank(v)) return;
        values.push_back(v);
    }
    // Lookup expects a plain value for one key and an array for several.
    Variant key = values.size() == 1 ? values[0] : Variant::Array(values);
    calcBuf_[static_cast<std::size_t>(f.CalcNo())] = ld->Lookup(f.LookupKeyFields(), key, f.LookupResultField());
}

// Reads a field of the record at a visible position without moving the cursor or raising scroll
// events. A position with no record gives null.
Variant TDataSet::PeekValue(int recIndex, const TField& field) {
    const int row = VisibleToRow(recIndex);
    if (row < 0) return Variant::Null();
    // The current record is read in the ordinary way, so values still in the edit buffer show.
    // During an insertion cur_ is still the old row, so that row is read as stored.
    if (row == cur_ && peekRow_ < 0 && !(editing_ && insertMode_)) return field.Value();
    const int saved = peekRow_;
    peekRow_ = row;
    Variant v;
    try {
        v = field.Value();
    } catch (...) {
        peekRow_ = saved;
        calcValid_ = false;
        throw;
    }
    peekRow_ = saved;
    calcValid_ = false;
    return v;
}

// Works like PeekValue, but gives the formatted text, or an empty string when there is no such
// record.
std::string TDataSet::PeekDisplayText(int recIndex, const TField& field) {
    const int row = VisibleToRow(recIndex);
    if (row < 0) return {};
    if (row == cur_ && peekRow_ < 0 && !(editing_ && insertMode_)) return field.DisplayText();
    const int saved = peekRow_;
    peekRow_ = row;
    std::string s;
    try {
        s = field.DisplayText();
    } catch (...) {
        peekRow_ = saved;
        calcValid_ = false;
        throw;
    }
    peekRow_ = saved;
    calcValid_ = false;
    return s;
}

// ---- editing ----

void TDataSet::InitEditBuffer(bool inserting) {
    if (inserting) {
        editBuf_.assign(dataFields_.size(), Variant::Null());
        for (TField* f : dataFields_) {
            if (!VarIsBlank(f->DefaultValue())) {
                // A default that cannot be converted to the field's type leaves the field null and
                // does not stop the insertion.
                try {
                    editBuf_[static_cast<std::size_t>(f->FieldNo())] = f->Coerce(f->DefaultValue());
                } catch (const std::exception&) {
                }
            }
        }
        editNested_.clear();
        for (std::size_t k = 0; k < nestedFields_.size(); ++k) {
            auto s = std::make_shared<RowStore>();
            // The new record's nested sets live in editNested_ until InternalPost moves them into
            // the row.
            s->layout = k < store_->nestedLayouts.size() ? store_->nestedLayouts[k] : nullptr;
            editNested_.push_back(s);
        }
    } else {
        const Row* row = CurRow();
        editBuf_ = DecodeRecord(row ? row->cur : nullptr);
        savedNested_.clear();
        if (row && row->nested)
            for (auto& s : *row->nested) savedNested_.push_back(s ? s->CloneDeep() : nullptr);
    }
}

void TDataSet::Insert() { InsertOrAppend(false); }
void TDataSet::Append() { InsertOrAppend(true); }

void TDataSet::InsertOrAppend(bool append) {
    CheckActive();
    CheckBrowseMode();
    if (!CanModify()) DatabaseError("Cannot modify a read-only dataset", name_);
    CheckParentState();
    CallEvent(BeforeInsert);
    CallEvent(BeforeScroll);
    const int count = static_cast<int>(store_->rows.size());
    // Only the wanted position is remembered: the current row's place for Insert, the end for
    // Append or an empty dataset. The store gains no row until InternalPost.
    insertPos_ = append || cur_ < 0 ? count : cur_;
    InitEditBuffer(true);
    editing_ = true;
    insertMode_ = true;
    state_ = dsInsert;
    bof_ = eof_ = false;
    calcValid_ = false;
    try {
        // The edit buffer and state are ready by now, so the handler can assign initial values. If
        // it throws, the insertion is undone and the cursor goes back to an existing row.
        CallEvent(OnNewRecord);
    } catch (...) {
        editing_ = false;
        insertMode_ = false;
        state_ = dsBrowse;
        editBuf_.clear();
        editNested_.clear();
        Resync();
        Notify(deDataSetChange);
        throw;
    }
    // Cleared after the handler, so initial values do not count as changes. CheckBrowseMode
    // therefore cancels an insertion nobody touched instead of posting it.
    modified_ = false;
    Notify(deDataSetChange);
    CallEvent(AfterInsert);
    CallEvent(AfterScroll);
}

// Runs op; a database error goes to the error event, which may have it run
// again (daRetry), end silently (daAbort) or raised (daFail, the default).
void TDataSet::RunWithErrorEvent(const std::function<void()>& op, const TDataSetErrorEvent& onError) {
    for (;;) {
        try {
            op();
            return;
        } catch (EDatabaseError& e) {
            TDataAction action = daFail;
            if (onError) onError(*this, e, action);
            // Retrying runs op again from its start; for Post that repeats the required-field
            // check as well as the storing.
            if (action == daRetry) continue;
            if (action == daAbort) rtl::Abort();
            throw;
        }
    }
}

void TDataSet::Edit() {
    CheckActive();
    if (state_ == dsEdit || state_ == dsInsert) return;
    // With no record to edit, an insertion starts instead.
    if (cur_ < 0) {
        Insert();
        return;
    }
    if (!CanModify()) DatabaseError("Cannot modify a read-only dataset", name_);
    CheckParentState();
    CallEvent(BeforeEdit);
    // Runs before the buffer is loaded, so a refusal leaves the dataset browsing, and the buffer
    // then takes the row as InternalEdit left it.
    RunWithErrorEvent([this] { InternalEdit(); }, OnEditError);
    InitEditBuffer(false);
    editing_ = true;
    insertMode_ = false;
    state_ = dsEdit;
    modified_ = false;
    calcValid_ = false;
    Notify(deUpdateState);
    CallEvent(AfterEdit);
}

void TDataSet::CheckRequiredFields() {
    // IsNull reads through the edit buffer, so this checks the values about to be posted.
    // Read-only fields are exempt, since SetFieldData would refuse to fill them.
    for (TField* f : fields_.items_) {
        if (f->Required() && !f->ReadOnly() && f->FieldKind() == fkData && f->DataType() != ftDataSet && f->IsNull())
            throw EDatabaseError("Field '" + f->DisplayName() + "' must have a value");
    }
}

void TDataSet::Post() {
    CheckActive();
    // Gives linked controls the chance to write pending text into the fields before the record is
    // checked and stored.
    Notify(deUpdateRecord);
    if (!editing_) return;
    Notify(deCheckBrowseMode);
    CallEvent(BeforePost);
    const bool inserted = insertMode_;
    // If this throws, the lines below do not run: the dataset stays in edit or insert mode with
    // its buffer intact, and the user can correct the values and post again.
    RunWithErrorEvent(
        [this] {
            CheckRequiredFields();
            InternalPost();
        },
        OnPostError);
    editing_ = false;
    insertMode_ = false;
    state_ = dsBrowse;
    modified_ = false;
    editBuf_.clear();
    editNested_.clear();
    savedNested_.clear();
    if (store_) store_->Compact();
    // The posted row may no longer pass the filter, or may have moved, so the cursor is checked
    // against a fresh visible list.
    Resync();
    Notify(deDataSetChange);
    CallEvent(AfterPost);
    // Uses the mode saved before the post, because insertMode_ has been cleared by now.
    AfterInternalPost(inserted);
}

void TDataSet::InternalPost() {
    RowStore& st = *store_;
    // The whole buffer becomes a new record; the existing bytes are not changed in place, so they
    // can be kept as the original.
    std::uint8_t* rec = st.Encode(editBuf_);
    if (insertMode_) {
        Row r;
        r.cur = rec;
        r.id = st.NewId();
        r.status = LogChanges() ? usInserted : usUnmodified;
        if (!nestedFields_.empty()) r.nested = std::make_unique<std::vector<RowStorePtr>>(std::move(editNested_));
        int pos = InsertPosition(insertPos_);
        pos = std::clamp(pos, 0, static_cast<int>(st.rows.size()));
        st.rows.insert(st.rows.begin() + pos, std::move(r));
        cur_ = pos;
    } else {
        Row& r = st.rows[static_cast<std::size_t>(cur_)];
        // The first logged change keeps the previous record as old. Later changes release just the
        // intermediate record, so old still holds the values from before the first edit.
        if (LogChanges() && r.status == usUnmodified) {
            r.old = r.cur;
            r.status = usModified;
        } else {
            st.Release(r.cur);
        }
        r.cur = rec;
        const int pos = RepositionAfterEdit(cur_);
        if (pos != cur_) {
            Row moved = std::move(r);
            st.rows.erase(st.rows.begin() + cur_);
            // Clamped after the erase, when the list is one row shorter: of five rows four remain,
            // so a target of 5 becomes 4, the end.
            const int to = std::clamp(pos, 0, static_cast<int>(st.rows.size()));
            st.rows.insert(st.rows.begin() + to, std::move(moved));
            cur_ = to;
        }
    }
    visibleValid_ = false;
}

void TDataSet::Cancel() {
    CheckActive();
    if (!editing_) return;
    CallEvent(BeforeCancel);
    InternalCancel();
    const bool wasInsert = insertMode_;
    if (!wasInsert) {
        Row* row = CurRow();
        // Gives the row back the nested sets copied when the edit began. The row's own bytes need
        // no restoring, as edits were only in the buffer.
        if (row && row->nested && !savedNested_.empty()) *row->nested = savedNested_;
    }
    editing_ = false;
    insertMode_ = false;
    state_ = dsBrowse;
    modified_ = false;
    editBuf_.clear();
    editNested_.clear();
    savedNested_.clear();
    // An insertion never moved cur_, so cancelling it returns to the record that was current
    // before.
    Resync();
    Notify(deDataSetChange);
    CallEvent(AfterCancel);
}

void TDataSet::Delete() {
    CheckActive();
    // The record being inserted is not in the store, so deleting it means cancelling the
    // insertion. No delete events are raised.
    if (editing_ && insertMode_) {
        Cancel();
        return;
    }
    if (cur_ < 0) DatabaseError("Cannot perform this operation on an empty dataset", name_);
    if (!CanModify()) DatabaseError("Cannot modify a read-only dataset", name_);
    CheckParentState();
    Notify(deCheckBrowseMode);
    CallEvent(BeforeDelete);
    CallEvent(BeforeScroll);
    // If this throws, the state and buffers below are left as they were.
    RunWithErrorEvent([this] { InternalDelete(); }, OnDeleteError);
    editing_ = false;
    insertMode_ = false;
    state_ = dsBrowse;
    modified_ = false;
    editBuf_.clear();
    savedNested_.clear();
    Resync();
    Notify(deDataSetChange);
    CallEvent(AfterDelete);
    CallEvent(AfterScroll);
}

void TDataSet::InternalDelete() {
    RowStore& st = *store_;
    Row r = std::move(st.rows[static_cast<std::size_t>(cur_)]);
    st.rows.erase(st.rows.begin() + cur_);
    visibleValid_ = false;
    // With changes logged, a row that was there from the start moves to the deleted list so the
    // deletion can be applied later. A row inserted since then leaves no trace, as its source
    // never had it.
    if (LogChanges() && r.status != usInserted) {
        // A copy, not the same pointer, so current and old are separate records and either can be
        // released or replaced alone. A modified row already has its original.
        if (r.status == usUnmodified) r.old = st.Copy(r.cur);
        r.status = usDeleted;
        st.deleted.push_back(std::move(r));
    } else {
        st.Release(r.cur);
        st.Release(r.old);
    }
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    Notify(deCheckBrowseMode);
    if (editing_) {
        // Controls are told before modified_ is tested, because text they write into a field sets
        // it. Then a changed record is posted and an unchanged one cancelled.
        Notify(deUpdateRecord);
        if (modified_)
            Post();
        else
            Cancel();
    }
}

void TDataSet::Refresh() {
    CheckBrowseMode();
    CallEvent(BeforeRefresh);
    InternalRefresh();
    // The cursor is kept by row number, not by record, so it may be on a different record if the
    // refreshed rows differ.
    Resync();
    Notify(deDataSetChange);
    CallEvent(AfterRefresh);
}

// Follows the same precedence as field reads: applied record, insertion in progress, peeked row,
// current row. With no row at all the answer is usUnmodified.
TUpdateStatus TDataSet::UpdateStatus() const {
    if (override_) return static_cast<TUpdateStatus>(override_->status);
    if (editing_ && insertMode_) return usInserted;
    const Row* r = peekRow_ >= 0 ? &store_->rows[static_cast<std::size_t>(peekRow_)] : CurRow();
    return r ? static_cast<TUpdateStatus>(r->status) : usUnmodified;
}

// Returns the nested rows of the current record for one nested field, creating an empty store at
// the first request. During an insertion they come from editNested_, since no row exists yet. Null
// means there is no such nested field or no current record.
RowStorePtr TDataSet::NestedStore(const TField& nestedField) {
    const int k = NestedIndex(nestedField);
    if (k < 0 || !store_) return nullptr;
    if (editing_ && insertMode_) {
        if (static_cast<std::size_t>(k) < editNested_.size()) return editNested_[static_cast<std::size_t>(k)];
        return nullptr;
    }
    Row* row = CurRow();
    if (!row) return nullptr;
    if (!row->nested) row->nested = std::make_unique<std::vector<RowStorePtr>>();
    auto& v = *row->nested;
    // Makes room for every nested field at once, so the index k is valid whichever is asked for
    // first.
    if (v.size() < nestedFields_.size()) v.resize(nestedFields_.size());
    auto& s = v[static_cast<std::size_t>(k)];
    if (!s) {
        s = std::make_shared<RowStore>();
        s->layout = static_cast<std::size_t>(k) < store_->nestedLayouts.size()
                        ? store_->nestedLayouts[static_cast<std::size_t>(k)]
                        : nullptr;
    }
    return s;
}

// ---- bookmarks ----

TBookmark TDataSet::GetBookmark() const {
    // A bookmark holds the row's id and its present position. The id identifies the row and the
    // position is only a hint for finding it quickly.
    const Row* r = CurRow();
    if (!r || (editing_ && insertMode_)) return {};
    return TBookmark{r->id, cur_};
}

bool TDataSet::BookmarkValid(const TBookmark& b) const {
    if (!b.Valid() || !store_) return false;
    // The hint is right while no row before it was added or removed. Otherwise all ids are
    // searched, so a bookmark survives rows shifting and fails only when its row is gone.
    if (b.hint >= 0 && b.hint < static_cast<int>(store_->rows.size()) &&
        store_->rows[static_cast<std::size_t>(b.hint)].id == b.id)
        return true;
    for (auto& r : store_->rows)
        if (r.id == b.id) return true;
    return false;
}

namespace {
int FindRow(const RowStore& st, const TBookmark& b) {
    if (b.hint >= 0 && b.hint < static_cast<int>(st.rows.size()) &&
        st.rows[static_cast<std::size_t>(b.hint)].id == b.id)
        return b.hint;
    for (std::size_t i = 0; i < st.rows.size(); ++i)
        if (st.rows[i].id == b.id) return static_cast<int>(i);
    return -1;
}
}  // namespace

void TDataSet::GotoBookmark(const TBookmark& b) {
    CheckActive();
    CheckBrowseMode();
    // The row is found before any scroll event, so a stale bookmark raises an error and leaves the
    // cursor alone.
    const int idx = b.Valid() ? FindRow(*store_, b) : -1;
    if (idx < 0) DatabaseError("Record not found", name_);
    CallEvent(BeforeScroll);
    DoScrollTo(idx, false, false);
    Notify(deDataSetChange);
    CallEvent(AfterScroll);
}

// Compares present positions in the store, not ids. A bookmark whose row is not found counts as
// -1, so it sorts before the others and equals another missing one.
int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
    if (!store_) return 0;
    const int x = a.Valid() ? FindRow(*store_, a) : -1;
    const int y = b.Valid() ? FindRow(*store_, b) : -1;
    return x < y ? -1 : (x > y ? 1 : 0);
}

// ---- provider support ----

bool TDataSet::PSUpdateRecord(TUpdateKind, TDataSet&) { return false; }

std::int64_t TDataSet::PSExecuteStatement(const std::string&, const TParamValues&) {
    DatabaseError("Cannot run statements through this dataset", name_);
}

void TDataSet::PSSetCommandText(const std::string&) { DatabaseError("Dataset does not support command text", name_); }

void TDataSet::PSExecute() { DatabaseError("Dataset does not support executing statements", name_); }

void TDataSet::RegisterDetail(TDataSet* detail) {
    // Registering the same detail twice has no effect, so one UnregisterDetail call is enough.
    if (std::find(details_.begin(), details_.end(), detail) == details_.end()) details_.push_back(detail);
}

void TDataSet::UnregisterDetail(TDataSet* detail) {
    details_.erase(std::remove(details_.begin(), details_.end(), detail), details_.end());
}

// ---- notifications ----

void TDataSet::DisableControls() { ++disableCount_; }

void TDataSet::EnableControls() {
    // A call without a matching DisableControls is ignored, so the counter cannot go below zero.
    // Calls nest: after two disables only the second enable reaches the links.
    if (disableCount_ == 0) return;
    if (--disableCount_ == 0 && changedWhileDisabled_) {
        // Cleared before the notice, so a change made while controls react is recorded afresh. One
        // deDataSetChange stands for everything held back.
        changedWhileDisabled_ = false;
        Notify(deDataSetChange);
    }
}

void TDataSet::AddDataLink(TDataLink* link) {
    if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void TDataSet::RemoveDataLink(TDataLink* link) {
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

void TDataSet::Notify(TDataEvent ev, TField* field) {
    if (links_.empty()) return;
    if (disableCount_ > 0) {
        // The two events left out ask controls for pending input and report no change, so they
        // alone cause no refresh when controls are enabled again.
        if (ev != deUpdateRecord && ev != deCheckBrowseMode) changedWhileDisabled_ = true;
        return;
    }
    // A handler may add or remove links while being told. The loop runs over a copy and checks
    // that each link is still registered before calling it, so one removed meanwhile is not
    // touched.
    auto copy = links_;
    for (TDataLink* l : copy)
        if (std::find(links_.begin(), links_.end(), l) != links_.end()) l->DataEvent(*this, ev, field);
}

void TDataSet::SetState(TDataSetState s) {
    if (state_ == s) return;
    state_ = s;
    Notify(deUpdateState);
}

}  // namespace db
