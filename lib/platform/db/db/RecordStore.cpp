/*
 * Keeps dataset rows in memory as packed byte blocks, together with what is needed to undo or
 * accept their changes. A RecordLayout derived from the column types says where each value lies;
 * RowStore::Encode and RecordBuilder write blocks by it into an Arena, and Get and Str read them
 * back. A changed value goes into a new block made by Replace, so a row can hold its current
 * record beside an older one, and merging or cancelling chooses which stays. Blocks given up are
 * only counted, and their memory comes back when Compact moves the live ones to a fresh arena.
 */
#include "db/RecordStore.h"

#include <algorithm>
#include <cstring>

namespace db {

using rtl::Variant;
using rtl::VarType;

namespace detail {

// The slot decides how a value is stored, not what type it has: dates and ftCurrency share the
// double slot, while ftBCD keeps the raw 64-bit integer of rtl::Currency.
Slot RecordLayout::SlotFor(TFieldType t) {
    switch (t) {
        case ftSmallint:
        case ftInteger:
            return Slot::I32;
        case ftLargeint:
            return Slot::I64;
        case ftFloat:
        case ftCurrency:
        case ftDate:
        case ftTime:
        case ftDateTime:
            return Slot::F64;
        case ftBCD:
            return Slot::Cur;
        case ftBoolean:
            return Slot::Bool;
        case ftString:
        case ftFixedChar:
        case ftMemo:
        case ftBlob:
            return Slot::Str;
        // A type without a slot takes no bytes in the record, and Get returns null for it whatever
        // its null bit says.
        default:
            return Slot::None;
    }
}

namespace {
// These widths must match the byte counts copied in Get, Encode and Replace, since Build places
// the next column right behind.
std::uint32_t SlotBytes(Slot s) {
    switch (s) {
        case Slot::I32:
            return 4;
        case Slot::I64:
        case Slot::F64:
        case Slot::Cur:
            return 8;
        case Slot::Bool:
            return 1;
        // The slot of a text holds only the offset where the text ends; the characters lie after
        // the fixed part.
        case Slot::Str:
            return 4;
        default:
            return 0;
    }
}
// The null bits start at byte 4, behind the record size: column 10 is bit 2 of byte 5.
inline void SetBit(std::uint8_t* rec, int i) { rec[4 + (i >> 3)] |= static_cast<std::uint8_t>(1u << (i & 7)); }
}  // namespace

// Columns are placed without padding, so slots may be unaligned and are read and written with
// memcpy. For integer, string, string the bitmap takes 1 byte, the offsets are 5, 9 and 13,
// fixedEnd is 17, and prevStr is -1, -1, 1.
RecordLayout RecordLayout::Build(const std::vector<TFieldType>& types) {
    RecordLayout l;
    const int n = static_cast<int>(types.size());
    l.nullBytes = static_cast<std::uint32_t>((n + 7) / 8);
    std::uint32_t off = 4 + l.nullBytes;
    int prev = -1;
    for (int i = 0; i < n; ++i) {
        Slot s = SlotFor(types[static_cast<std::size_t>(i)]);
        l.tipos.push_back(s);
        l.offsets.push_back(off);
        off += SlotBytes(s);
        if (s == Slot::Str) {
            l.prevStr.push_back(prev);
            prev = i;
        } else {
            l.prevStr.push_back(-1);
        }
    }
    l.fixedEnd = off;
    l.lastStr = prev;
    return l;
}

// A text starts where the previous text column ends, or at fixedEnd for the first one. With
// fixedEnd 17 and the texts "ab" and "cde" the stored ends are 19 and 22, so the second is bytes
// 19 to 21. The view points into the record and lasts no longer than its arena memory.
std::string_view RecordLayout::Str(const std::uint8_t* rec, int i) const {
    std::uint32_t end, start = fixedEnd;
    std::memcpy(&end, rec + offsets[static_cast<std::size_t>(i)], 4);
    int p = prevStr[static_cast<std::size_t>(i)];
    if (p >= 0) std::memcpy(&start, rec + offsets[static_cast<std::size_t>(p)], 4);
    return {reinterpret_cast<const char*>(rec) + start, end - start};
}

Variant RecordLayout::Get(const std::uint8_t* rec, int i) const {
    // The null bit is tested first because the slot can't tell: a null number is stored as 0 and a
    // null text has length 0, just like an empty one.
    if (IsNull(rec, i)) return Variant::Null();
    const std::uint8_t* p = rec + offsets[static_cast<std::size_t>(i)];
    switch (tipos[static_cast<std::size_t>(i)]) {
        case Slot::I32: {
            std::int32_t v;
            std::memcpy(&v, p, 4);
            return Variant(static_cast<int>(v));
        }
        case Slot::I64: {
            std::int64_t v;
            std::memcpy(&v, p, 8);
            return Variant(v);
        }
        case Slot::F64: {
            double v;
            std::memcpy(&v, p, 8);
            return Variant(v);
        }
        case Slot::Cur: {
            std::int64_t v;
            std::memcpy(&v, p, 8);
            return Variant(rtl::Currency::FromRaw(v));
        }
        case Slot::Bool:
            return Variant(*p != 0);
        case Slot::Str:
            return Variant(std::string(Str(rec, i)));
        default:
            return Variant::Null();
    }
}

// Hands out uninitialized bytes from the current chunk. When n doesn't fit, a new chunk of at
// least 256 KB is started and the rest of the old one stays unused; a larger request gets a chunk
// of its own size. Chunks never move or grow, so earlier pointers stay valid.
std::uint8_t* Arena::Alloc(std::size_t n) {
    if (n > left_) {
        std::size_t size = std::max<std::size_t>(n, 256 * 1024);
        chunks_.push_back(std::make_unique_for_overwrite<std::uint8_t[]>(size));
        cur_ = chunks_.back().get();
        left_ = size;
        reserved_ += size;
    }
    std::uint8_t* p = cur_;
    cur_ += n;
    left_ -= n;
    return p;
}

// Frees the chunks, so each record pointer taken from this arena is dead afterwards.
void Arena::Clear() {
    chunks_.clear();
    cur_ = nullptr;
    left_ = 0;
    reserved_ = 0;
}

// Works in two passes, because the block is allocated in one piece and the length of its texts
// must be known first. The values must be in column order, with at least one for each column of
// the layout; null and unassigned ones both become null.
std::uint8_t* RowStore::Encode(const std::vector<Variant>& values) {
    const RecordLayout& l = *layout;
    const int n = l.Count();
    std::size_t text = 0;
    for (int i = 0; i < n; ++i) {
        if (l.tipos[static_cast<std::size_t>(i)] != Slot::Str) continue;
        const Variant& v = values[static_cast<std::size_t>(i)];
        if (v.IsNull() || v.IsEmpty()) continue;
        // Must measure the same form of the text that the second pass copies, or the copy would
        // run past the block.
        text += v.Type() == VarType::String ? v.RawString().size() : v.AsString().size();
    }
    const std::size_t size = l.fixedEnd + text;
    std::uint8_t* rec = arena.Alloc(size);
    // Only the fixed part is cleared, which leaves null columns with zeroed slots; the text area
    // is filled completely below.
    std::memset(rec, 0, l.fixedEnd);
    const std::uint32_t s32 = static_cast<std::uint32_t>(size);
    std::memcpy(rec, &s32, 4);
    std::uint32_t pos = l.fixedEnd;
    for (int i = 0; i < n; ++i) {
        const Variant& v = values[static_cast<std::size_t>(i)];
        const bool null = v.IsNull() || v.IsEmpty();
        std::uint8_t* p = rec + l.offsets[static_cast<std::size_t>(i)];
        const Slot slot = l.tipos[static_cast<std::size_t>(i)];
        if (null) SetBit(rec, i);
        switch (slot) {
            case Slot::I32:
                if (!null) {
                    std::int32_t x = v.AsInteger();
                    std::memcpy(p, &x, 4);
                }
                break;
            case Slot::I64:
                if (!null) {
                    std::int64_t x = v.AsInt64();
                    std::memcpy(p, &x, 8);
                }
                break;
            case Slot::F64:
                if (!null) {
                    // A date is stored as its raw double, and Get later returns it as a plain
                    // double, no longer marked as a date.
                    double x = v.Type() == VarType::Date ? v.RawDouble() : v.AsDouble();
                    std::memcpy(p, &x, 8);
                }
                break;
            case Slot::Cur:
                if (!null) {
                    std::int64_t x = v.AsCurrency().raw;
                    std::memcpy(p, &x, 8);
                }
                break;
            case Slot::Bool:
                if (!null) *p = v.AsBoolean() ? 1 : 0;
                break;
            case Slot::Str: {
                if (!null) {
                    if (v.Type() == VarType::String) {
                        const std::string& s = v.RawString();
                        std::memcpy(rec + pos, s.data(), s.size());
                        pos += static_cast<std::uint32_t>(s.size());
                    } else {
                        std::string s = v.AsString();
                        std::memcpy(rec + pos, s.data(), s.size());
                        pos += static_cast<std::uint32_t>(s.size());
                    }
                }
                // Written for a null text too: its end equals the previous end, which gives it
                // length 0 and gives the next text its right start.
                std::memcpy(p, &pos, 4);
                break;
            }
            default:
                break;
        }
    }
    return rec;
}

// Builds a new record that differs from rec in column i and leaves rec untouched, so the caller
// may keep it as the old values. Nothing is counted as wasted here; a caller that drops rec has to
// Release it.
std::uint8_t* RowStore::Replace(const std::uint8_t* rec, int i, const Variant& v) {
    const RecordLayout& l = *layout;
    const auto k = static_cast<std::size_t>(i);
    const bool null = v.IsNull() || v.IsEmpty();
    const std::uint32_t oldSize = RecordLayout::RecSize(rec);
    if (l.tipos[k] != Slot::Str) {
        std::uint8_t* out = Copy(rec);
        std::uint8_t* p = out + l.offsets[k];
        // Clearing the slot first makes a value set to null look the same as one that Encode wrote
        // as null.
        std::memset(p, 0, SlotBytes(l.tipos[k]));
        if (null) {
            SetBit(out, i);
            return out;
        }
        out[4 + (i >> 3)] &= static_cast<std::uint8_t>(~(1u << (i & 7)));
        switch (l.tipos[k]) {
            case Slot::I32: {
                const std::int32_t x = v.AsInteger();
                std::memcpy(p, &x, 4);
                break;
            }
            case Slot::I64: {
                const std::int64_t x = v.AsInt64();
                std::memcpy(p, &x, 8);
                break;
            }
            case Slot::F64: {
                const double x = v.Type() == VarType::Date ? v.RawDouble() : v.AsDouble();
                std::memcpy(p, &x, 8);
                break;
            }
            case Slot::Cur: {
                const std::int64_t x = v.AsCurrency().raw;
                std::memcpy(p, &x, 8);
                break;
            }
            case Slot::Bool:
                *p = v.AsBoolean() ? 1 : 0;
                break;
            default:
                break;
        }
        return out;
    }
    // A text: the bytes before it, its new bytes, the bytes after it; the
    // end offsets of the texts after it move by the difference.
    std::string converted;
    // The view points either into v or into the converted string, which therefore has to live
    // until the bytes are copied. For null it stays empty, so the old text is cut out.
    std::string_view text;
    if (!null) {
        if (v.Type() == VarType::String) {
            text = v.RawString();
        } else {
            converted = v.AsString();
            text = converted;
        }
    }
    std::uint32_t start = l.fixedEnd, end;
    std::memcpy(&end, rec + l.offsets[k], 4);
    if (const int prev = l.prevStr[k]; prev >= 0)
        std::memcpy(&start, rec + l.offsets[static_cast<std::size_t>(prev)], 4);
    const auto length = static_cast<std::uint32_t>(text.size());
    // Example with fixedEnd 17 and the texts "ab" and "cde", 22 bytes in all: making the first
    // "abcd" gives start 17, end 19 and size 22 - 2 + 4 = 24.
    const std::uint32_t size = oldSize - (end - start) + length;
    std::uint8_t* out = arena.Alloc(size);
    // Since start is never below fixedEnd, this brings over the whole fixed part, including the
    // old size, null bits and end offsets, which the next steps correct.
    std::memcpy(out, rec, start);
    std::memcpy(out, &size, 4);
    if (length) std::memcpy(out + start, text.data(), length);
    std::memcpy(out + start + length, rec + end, oldSize - end);
    const std::uint32_t newEnd = start + length;
    std::memcpy(out + l.offsets[k], &newEnd, 4);
    for (std::size_t j = k + 1; j < l.tipos.size(); ++j) {
        if (l.tipos[j] != Slot::Str) continue;
        std::uint32_t e;
        std::memcpy(&e, out + l.offsets[j], 4);
        // In the example the second text's end goes from 22 to 22 - 19 + 21 = 24. Later ends are
        // not below the old end, so subtracting first can't wrap around.
        e = e - end + newEnd;
        std::memcpy(out + l.offsets[j], &e, 4);
    }
    if (null)
        SetBit(out, i);
    else
        out[4 + (i >> 3)] &= static_cast<std::uint8_t>(~(1u << (i & 7)));
    return out;
}

std::uint8_t* RowStore::Copy(const std::uint8_t* rec) {
    const std::uint32_t size = RecordLayout::RecSize(rec);
    std::uint8_t* out = arena.Alloc(size);
    std::memcpy(out, rec, size);
    return out;
}

// Frees nothing: the bytes are only added to the count that Compact looks at, and the record stays
// readable until then. Null is accepted, so rows without an old record need no test.
void RowStore::Release(const std::uint8_t* rec) {
    if (rec) wasted += RecordLayout::RecSize(rec);
}

void RowStore::Compact() {
    // Copying pays off only when at least 4 MB are wasted and they make up half of the arena or
    // more: 5 MB wasted in 10 MB is compacted, 5 MB in 12 MB is not.
    if (wasted < (4u << 20) || wasted * 2 < arena.Bytes()) return;
    Arena fresh;
    // Takes the pointer by reference, so that the row itself is switched to the copy.
    auto move = [&](std::uint8_t*& p) {
        if (!p) return;
        const std::uint32_t size = RecordLayout::RecSize(p);
        std::uint8_t* out = fresh.Alloc(size);
        std::memcpy(out, p, size);
        p = out;
    };
    for (auto& r : rows) {
        move(r.cur);
        move(r.old);
    }
    for (auto& r : deleted) {
        move(r.cur);
        move(r.old);
    }
    // The old chunks go here. A record pointer held outside rows and deleted is invalid from now
    // on, so nobody may keep one across Compact. Nested stores are not visited.
    arena = std::move(fresh);
    wasted = 0;
}

// The copy refers to the same layouts but has its own records, so changes to either store don't
// reach the other. Row ids, statuses and old records come along, which lets the copy merge or
// cancel its changes by itself.
RowStorePtr RowStore::CloneDeep() const {
    auto out = std::make_shared<RowStore>();
    out->layout = layout;
    out->nestedLayouts = nestedLayouts;
    out->nextId = nextId;
    auto copyRow = [&](const Row& r) {
        Row c;
        c.cur = r.cur ? out->Copy(r.cur) : nullptr;
        c.old = r.old ? out->Copy(r.old) : nullptr;
        c.id = r.id;
        c.status = r.status;
        if (r.nested) {
            c.nested = std::make_unique<std::vector<RowStorePtr>>();
            for (auto& s : *r.nested) c.nested->push_back(s ? s->CloneDeep() : nullptr);
        }
        return c;
    };
    out->rows.reserve(rows.size());
    for (auto& r : rows) out->rows.push_back(copyRow(r));
    for (auto& r : deleted) out->deleted.push_back(copyRow(r));
    return out;
}

// Counts a changed row and each change in its nested stores separately: one deleted row plus one
// modified row with two nested inserts gives 4. Nested changes under a deleted row are not added.
std::size_t RowStore::PendingCount() const {
    std::size_t n = deleted.size();
    for (auto& r : rows) {
        if (r.status != usUnmodified) ++n;
        if (r.nested)
            for (auto& s : *r.nested)
                if (s) n += s->PendingCount();
    }
    return n;
}

// Goes back to the old record if there is one; a row deleted without having one keeps its current
// record. An inserted row would merely become unmodified, which is why CancelChanges drops those
// before calling this.
void RowStore::RevertRow(Row& r) {
    if (r.status == usModified || r.status == usDeleted) {
        if (r.old) {
            Release(r.cur);
            r.cur = r.old;
            r.old = nullptr;
        }
    }
    r.status = usUnmodified;
}

// Makes the current record the original one by giving up the old. Nested stores are left to the
// caller.
void RowStore::MergeRow(Row& r) {
    if (r.status != usUnmodified) {
        Release(r.old);
        r.old = nullptr;
        r.status = usUnmodified;
    }
}

void RowStore::MergeChanges() {
    for (auto& r : rows) {
        MergeRow(r);
        if (r.nested)
            for (auto& n : *r.nested)
                if (n) n->MergeChanges();
    }
    // Deleted rows are final now, so both their records are given up and their nested stores go
    // with them.
    for (auto& r : deleted) {
        Release(r.cur);
        Release(r.old);
    }
    deleted.clear();
}

void RowStore::CancelChanges() {
    std::vector<Row> kept;
    // Room for both lists, so putting deleted rows back causes no reallocation.
    kept.reserve(rows.size() + deleted.size());
    for (auto& r : rows) {
        if (r.status == usInserted) {
            Release(r.cur);
            continue;
        }
        RevertRow(r);
        if (r.nested)
            for (auto& n : *r.nested)
                if (n) n->CancelChanges();
        kept.push_back(std::move(r));
    }
    for (auto& r : deleted) {
        RevertRow(r);
        if (r.nested)
            for (auto& n : *r.nested)
                if (n) n->CancelChanges();
        // A deleted row returns before the first kept row with a higher id, or at the end if there
        // is none: with 1, 3, 4 kept, row 2 goes before 3. This restores the old place as long as
        // rows are in ascending id order.
        auto pos = std::find_if(kept.begin(), kept.end(), [&](const Row& x) { return x.id > r.id; });
        kept.insert(pos, std::move(r));
    }
    deleted.clear();
    rows = std::move(kept);
}

RecordBuilder::RecordBuilder(const RecordLayout& layout)
    : layout_(layout), fixed_(layout.fixedEnd), empty_(layout.fixedEnd, 0) {
    // The template record has each column null, so a column that gets no value for a row reads as
    // null.
    for (int i = 0; i < layout_.Count(); ++i) SetBit(empty_.data(), i);
    Reset();
}

void RecordBuilder::Reset() {
    std::memcpy(fixed_.data(), empty_.data(), fixed_.size());
    texts_.clear();
}

// Joins the fixed part and the collected texts into one block and writes its size into the first
// four bytes. The texts must have been gathered in column order, because Str derives each start
// from the end before it. Nothing is cleared here, so Reset has to come before the next row or its
// texts would pile onto these.
std::uint8_t* RecordBuilder::Finish(Arena& arena) {
    const std::size_t size = layout_.fixedEnd + texts_.size();
    std::uint8_t* rec = arena.Alloc(size);
    std::memcpy(rec, fixed_.data(), layout_.fixedEnd);
    const std::uint32_t s32 = static_cast<std::uint32_t>(size);
    std::memcpy(rec, &s32, 4);
    std::memcpy(rec + layout_.fixedEnd, texts_.data(), texts_.size());
    return rec;
}

}  // namespace detail

}  // namespace db
