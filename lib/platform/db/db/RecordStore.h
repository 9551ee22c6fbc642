#pragma once
// How a dataset keeps its rows: one contiguous block per record (null bits,
// fixed-size slots, then the texts) carved from large chunks, the layout that
// says where each field lives in a block, the rows with their pending changes
// and original values, and the builder that writes a record straight from
// typed values. The dataset's own machinery (DataSet.h); fields read their
// typed values from a block in place.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/FieldType.h"
#include "rtl/Variant.h"

namespace db {

enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

namespace detail {

enum class Slot : std::uint8_t { I32, I64, F64, Cur, Bool, Str, None };

// Where each stored field lives inside a record block:
// [u32 size][null bits][fixed slots][text bytes]. A text slot holds the end
// offset of its bytes; its start is the previous text's end (or the text area's).
struct RecordLayout {
    std::vector<Slot> tipos;  // how each field is stored
    std::vector<std::uint32_t> offsets;
    std::vector<int> prevStr;   // previous text slot, -1 for the first
    std::vector<int> strSlots;  // the text slots in order
    std::uint32_t nullBytes = 0;
    std::uint32_t fixedEnd = 0;  // start of the text area
    int lastStr = -1;

    static RecordLayout Build(const std::vector<TFieldType>& types);
    static Slot SlotFor(TFieldType t);
    int Count() const { return static_cast<int>(tipos.size()); }
    static std::uint32_t RecSize(const std::uint8_t* rec) {
        std::uint32_t s;
        std::memcpy(&s, rec, 4);
        return s;
    }
    bool IsNull(const std::uint8_t* rec, int i) const { return (rec[4 + (i >> 3)] >> (i & 7)) & 1; }
    // The value in a fixed slot of type T.
    template <typename T>
    T Fixed(const std::uint8_t* rec, int i) const {
        T v;
        std::memcpy(&v, rec + offsets[static_cast<std::size_t>(i)], sizeof v);
        return v;
    }
    std::string_view Str(const std::uint8_t* rec, int i) const;
    rtl::Variant Get(const std::uint8_t* rec, int i) const;
};

class Arena {
public:
    std::uint8_t* Alloc(std::size_t n);
    std::size_t Bytes() const { return reserved_; }
    void Clear();

private:
    std::vector<std::unique_ptr<std::uint8_t[]>> chunks_;
    std::uint8_t* cur_ = nullptr;
    std::size_t left_ = 0;
    std::size_t reserved_ = 0;
};

struct RowStore;
using RowStorePtr = std::shared_ptr<RowStore>;

struct Row {
    std::uint8_t* cur = nullptr;  // current values
    std::uint8_t* old = nullptr;  // values before the pending change (modified/deleted)
    std::uint32_t id = 0;
    std::uint8_t status = usUnmodified;
    // nested detail rows, one store per nested field (master rows only)
    std::unique_ptr<std::vector<RowStorePtr>> nested;
};

// Rows of one dataset (or of one master row's nested field).
struct RowStore {
    std::shared_ptr<const RecordLayout> layout;
    std::vector<std::shared_ptr<const RecordLayout>> nestedLayouts;  // per nested field
    Arena arena;
    std::vector<Row> rows;     // visible rows in order
    std::vector<Row> deleted;  // deleted rows kept for applying
    std::uint32_t nextId = 1;
    std::size_t wasted = 0;

    // Builds a record block from values (Null/Empty give Null).
    std::uint8_t* Encode(const std::vector<rtl::Variant>& values);
    // A new block holding rec's values with field i's replaced by v (stored
    // as Encode stores it): the other fields' bytes are copied as they are,
    // none decoded. rec stays as it was.
    std::uint8_t* Replace(const std::uint8_t* rec, int i, const rtl::Variant& v);
    std::uint8_t* Copy(const std::uint8_t* rec);
    void Release(const std::uint8_t* rec);  // counts waste; compacts when large
    std::uint32_t NewId() { return nextId++; }
    RowStorePtr CloneDeep() const;
    std::size_t PendingCount() const;  // rows with a pending change, nested included
    void Compact();
    // The pending changes become the original values (nested included).
    void MergeChanges();
    // Every pending change is undone; deleted rows come back (nested included).
    void CancelChanges();
    // One row back to its original values (status unmodified).
    void RevertRow(Row& r);
    void MergeRow(Row& r);
};

// Writes one record straight from typed values (the fetch path): the fixed
// values set, the texts in slot order appended to one buffer (Texts), each
// text slot ended with EndText (a Null one too, with no bytes).
class RecordBuilder {
public:
    explicit RecordBuilder(const RecordLayout& layout);
    void Reset();
    void SetI32(int i, std::int32_t v) { Put(i, &v, 4); }
    void SetI64(int i, std::int64_t v) { Put(i, &v, 8); }
    void SetF64(int i, double v) { Put(i, &v, 8); }
    void SetBool(int i, bool v) {
        const std::uint8_t b = v ? 1 : 0;
        Put(i, &b, 1);
    }
    std::string& Texts() { return texts_; }
    void EndText(int i, bool isNull) {
        if (!isNull) NotNull(i);
        const auto end = static_cast<std::uint32_t>(layout_.fixedEnd + texts_.size());
        std::memcpy(fixed_.data() + layout_.offsets[static_cast<std::size_t>(i)], &end, 4);
    }
    // The record of the values set and the texts appended.
    std::uint8_t* Finish(Arena& arena);

private:
    void NotNull(int i) { fixed_[4 + static_cast<std::size_t>(i >> 3)] &= static_cast<std::uint8_t>(~(1u << (i & 7))); }
    void Put(int i, const void* v, std::size_t n) {
        NotNull(i);
        std::memcpy(fixed_.data() + layout_.offsets[static_cast<std::size_t>(i)], v, n);
    }

    const RecordLayout& layout_;
    std::vector<std::uint8_t> fixed_;
    std::vector<std::uint8_t> empty_;  // the fixed part with every field null
    std::string texts_;
};

}  // namespace detail

}  // namespace db
