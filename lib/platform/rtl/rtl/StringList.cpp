/*
 * Implements a list of strings that can keep itself sorted, be searched by "name=value" lines, and
 * be converted to and from line-separated or delimited text. One comparison method, governed by
 * the case setting, serves searching, sorting and name lookup, so the order and the binary search
 * agree. While the list is sorted, Add picks the position and applies the duplicate rule, and the
 * calls that place text at a chosen index raise an error. Parsing clears the list and then feeds
 * items through Add, so sorting and duplicate handling apply to loaded text too.
 */
#include "rtl/StringList.h"

#include <algorithm>

#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "rtl/StrUtils.h"

namespace rtl {
namespace {

// Unlike the blank test used for trimming, a zero byte is not blank here, so it stays part of an
// item and does not cause quoting.
inline bool IsBlankStringList(char c) { return c != '\0' && static_cast<unsigned char>(c) <= ' '; }

[[noreturn]] void IndexError(std::size_t i) {
    throw EStringListError("List index out of bounds (" + std::to_string(i) + ")");
}
[[noreturn]] void SortedError() { throw EStringListError("Operation not allowed on sorted list"); }

// Reads a quoted item starting at s[p] (which is the quote): doubled quotes are
// one quote; p ends after the closing quote, or at the end when there is none.
std::string ExtractQuoted(std::string_view s, std::size_t& p, char quote) {
    std::string out;
    ++p;
    while (p < s.size()) {
        if (s[p] == quote) {
            if (p + 1 < s.size() && s[p + 1] == quote) {
                out += quote;
                p += 2;
                continue;
            }
            ++p;
            return out;
        }
        out += s[p++];
    }
    return out;
}

}  // namespace

const std::string& TStringList::operator[](std::size_t i) const {
    if (i >= items_.size()) IndexError(i);
    return items_[i];
}

void TStringList::SetStrings(std::size_t i, std::string s) {
    if (sorted_) SortedError();
    if (i >= items_.size()) IndexError(i);
    items_[i] = std::move(s);
}

// Names, items and sort order all go through here; another comparison in one of them would break
// the binary search in Find.
int TStringList::Compare(std::string_view a, std::string_view b) const {
    return caseSensitive_ ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

// When nothing matches, index is the position where s has to be inserted to keep the order. With
// a, b, b, c and s = b, mid = 2 matches and sets hi = 2, mid = 1 matches and sets hi = 1, then mid
// = 0 is smaller and lo ends at 1, the first b.
bool TStringList::Find(std::string_view s, std::size_t& index) const {
    // Binary search that lands on the first of equal items.
    bool found = false;
    std::size_t lo = 0, hi = items_.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const int c = Compare(items_[mid], s);
        if (c < 0) {
            lo = mid + 1;
        } else {
            if (c == 0) found = true;
            hi = mid;
        }
    }
    index = lo;
    return found;
}

// Unsorted lists append without looking at Dups. In a sorted list an ignored duplicate returns the
// index of the item already there, and an accepted one goes in before its equals.
std::size_t TStringList::Add(std::string s) {
    if (!sorted_) {
        items_.push_back(std::move(s));
        return items_.size() - 1;
    }
    std::size_t at;
    if (Find(s, at)) {
        if (Dups == Duplicates::Ignore) return at;
        if (Dups == Duplicates::Error) throw EStringListError("String list does not allow duplicates");
    }
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), std::move(s));
    return at;
}

void TStringList::AddStrings(const TStringList& other) {
    // A copy first: adding a list to itself must not read what it appends.
    const std::vector<std::string> src = other.items_;
    // Each item passes through Add, so a duplicate error partway leaves the earlier items in the
    // list.
    for (const auto& s : src) Add(s);
}

// An index equal to the size is allowed and appends.
void TStringList::Insert(std::size_t i, std::string s) {
    if (sorted_) SortedError();
    if (i > items_.size()) IndexError(i);
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(i), std::move(s));
}

void TStringList::Delete(std::size_t i) {
    if (i >= items_.size()) IndexError(i);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
}

void TStringList::Clear() { items_.clear(); }

void TStringList::Exchange(std::size_t a, std::size_t b) {
    if (a >= items_.size()) IndexError(a);
    if (b >= items_.size()) IndexError(b);
    std::swap(items_[a], items_[b]);
}

// The target is the index the item has afterwards: moving 0 to 2 in a, b, c, d gives b, c, a, d.
// Equal indexes return before any check, so they raise nothing even when out of range.
void TStringList::Move(std::size_t from, std::size_t to) {
    if (from == to) return;
    if (sorted_) SortedError();
    if (from >= items_.size()) IndexError(from);
    if (to >= items_.size()) IndexError(to);
    std::string s = std::move(items_[from]);
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(from));
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(to), std::move(s));
}

// A sorted list is searched by halves, an unsorted one from the front; both return the first of
// equal items.
int TStringList::IndexOf(std::string_view s) const {
    if (sorted_) {
        std::size_t at;
        return Find(s, at) ? static_cast<int>(at) : -1;
    }
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (Compare(items_[i], s) == 0) return static_cast<int>(i);
    return -1;
}

// Scans from the front even in a sorted list, because the order is that of whole lines and not of
// names. Lines without a separator are skipped, and only the first separator splits: "a=b=c" has
// the name "a" and the value "b=c".
int TStringList::IndexOfName(std::string_view name) const {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const std::string& s = items_[i];
        const std::size_t p = s.find(NameValueSeparator);
        if (p != std::string::npos && Compare(std::string_view(s).substr(0, p), name) == 0) return static_cast<int>(i);
    }
    return -1;
}

// A missing name and a line with nothing behind the separator both give an empty text; IndexOfName
// tells them apart.
std::string TStringList::Values(std::string_view name) const {
    const int i = IndexOfName(name);
    return i < 0 ? std::string() : ValueFromIndex(static_cast<std::size_t>(i));
}

// Setting an empty value removes the first line with that name, so this method never stores
// "name=" with nothing behind it.
void TStringList::SetValue(std::string_view name, std::string_view value) {
    const int i = IndexOfName(name);
    if (value.empty()) {
        if (i >= 0) Delete(static_cast<std::size_t>(i));
        return;
    }
    std::string line = std::string(name) + NameValueSeparator + std::string(value);
    if (sorted_) {  // keep the order: take the old line out and add the new one
        if (i >= 0) Delete(static_cast<std::size_t>(i));
        Add(std::move(line));
    } else if (i >= 0) {
        items_[static_cast<std::size_t>(i)] = std::move(line);
    } else {
        items_.push_back(std::move(line));
    }
}

std::string TStringList::Names(std::size_t i) const {
    const std::string& s = (*this)[i];
    const std::size_t p = s.find(NameValueSeparator);
    return p == std::string::npos ? std::string() : s.substr(0, p);
}

std::string TStringList::ValueFromIndex(std::size_t i) const {
    const std::string& s = (*this)[i];
    const std::size_t p = s.find(NameValueSeparator);
    return p == std::string::npos ? std::string() : s.substr(p + 1);
}

// Each item is followed by a line break, the last one included; SetText does not turn that final
// break into an extra item.
std::string TStringList::Text() const {
    std::string out;
    for (const auto& s : items_) {
        out += s;
        out += LineBreak;
    }
    return out;
}

// Accepts "\r\n", "\n" and "\r" as breaks, even mixed. "a\nb" and "a\nb\n" both give two items,
// while an empty line in between gives an empty item.
void TStringList::SetText(std::string_view text) {
    Clear();
    std::size_t p = 0;
    while (p < text.size()) {
        const std::size_t start = p;
        while (p < text.size() && text[p] != '\r' && text[p] != '\n') ++p;
        Add(std::string(text.substr(start, p - start)));
        if (p < text.size() && text[p] == '\r') ++p;
        if (p < text.size() && text[p] == '\n') ++p;
    }
}

std::string TStringList::JoinDelimited(char delimiter, char quote) const {
    // A single empty item is written as two quotes, since a bare empty text would read back as an
    // empty list.
    if (items_.size() == 1 && items_[0].empty()) return std::string(2, quote);
    std::string out;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const std::string& s = items_[i];
        // Quotes are added only where reading back would otherwise split or alter the item; blanks
        // matter only when StrictDelimiter is off, as they then separate items.
        const bool quoted = std::any_of(s.begin(), s.end(), [&](char c) {
            return c == quote || c == delimiter || (!StrictDelimiter && IsBlankStringList(c));
        });
        if (i) out += delimiter;
        out += quoted ? QuotedStr(s, quote) : s;
    }
    return out;
}

// Without StrictDelimiter, blanks around items are skipped and also separate them, so "a b,c"
// gives three items; with it, "a b" stays one. Two delimiters in a row give an empty item between
// them.
void TStringList::SplitDelimited(std::string_view text, char delimiter, char quote) {
    Clear();
    const std::size_t n = text.size();
    std::size_t p = 0;
    auto skipBlanks = [&] {
        if (!StrictDelimiter)
            while (p < n && IsBlankStringList(text[p])) ++p;
    };
    skipBlanks();
    while (p < n) {
        if (text[p] == quote) {
            Add(ExtractQuoted(text, p, quote));
        } else {
            const std::size_t start = p;
            while (p < n && text[p] != delimiter && (StrictDelimiter || !IsBlankStringList(text[p]))) ++p;
            Add(std::string(text.substr(start, p - start)));
        }
        skipBlanks();
        if (p < n && text[p] == delimiter) {
            // The loop ends once p reaches n, so the empty item behind a final delimiter has to be
            // added here: "a," gives "a" and an empty item.
            if (p + 1 == n) Add(std::string());  // a final delimiter ends with an empty item
            ++p;
            skipBlanks();
        }
    }
}

std::string TStringList::DelimitedText() const { return JoinDelimited(Delimiter, QuoteChar); }
void TStringList::SetDelimitedText(std::string_view text) { SplitDelimited(text, Delimiter, QuoteChar); }
std::string TStringList::CommaText() const { return JoinDelimited(',', '"'); }
void TStringList::SetCommaText(std::string_view text) { SplitDelimited(text, ',', '"'); }

// The stable sort leaves items that compare equal, such as those differing only in ignored case,
// in their previous order.
void TStringList::Sort() {
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const std::string& a, const std::string& b) { return Compare(a, b) < 0; });
}

// The callback receives two indexes into the unchanged list and returns a negative number when the
// first belongs before the second. It must be a consistent ordering, as std::stable_sort requires.
void TStringList::CustomSort(const std::function<int(const TStringList&, std::size_t, std::size_t)>& compare) {
    // Sorts an index permutation so the callback sees the list as it stands.
    std::vector<std::size_t> order(items_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return compare(*this, a, b) < 0; });
    std::vector<std::string> sorted;
    sorted.reserve(items_.size());
    // Strings are moved out only after sorting has finished, because the callback reads them until
    // then.
    for (std::size_t i : order) sorted.push_back(std::move(items_[i]));
    items_ = std::move(sorted);
}

void TStringList::SetCaseSensitive(bool v) {
    if (v == caseSensitive_) return;
    caseSensitive_ = v;
    // The old order may not fit the new comparison, and Find would miss items without this sort.
    if (sorted_) Sort();
}

// Items are sorted before the flag is set, so Find never relies on an order not yet made.
// Switching it off leaves the items as they stand.
void TStringList::SetSorted(bool v) {
    if (v == sorted_) return;
    if (v) Sort();
    sorted_ = v;
}

void TStringList::LoadFromFile(const std::string& fileName) {
    std::string bytes = ReadFileBytes(fileName);
    std::string_view view(bytes);
    // Drops a UTF-8 byte order mark, which would otherwise become part of the first item. substr
    // clips, so files shorter than three bytes are fine.
    if (view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
    SetText(ToUtf8Lenient(view));
}

void TStringList::SaveToFile(const std::string& fileName, bool withBom) const {
    std::string bytes = withBom ? "\xEF\xBB\xBF" : "";
    bytes += Text();
    WriteFileBytes(fileName, bytes);
}

}  // namespace rtl
