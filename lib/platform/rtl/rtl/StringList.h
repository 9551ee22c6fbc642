#pragma once
// The original's string list: Values/Names, delimited and comma text, sorting,
// duplicate and case rules.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

enum class Duplicates { Ignore, Accept, Error };

class TStringList {
public:
    TStringList() = default;
    explicit TStringList(std::string_view text) { SetText(text); }

    std::size_t Count() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    const std::string& operator[](std::size_t i) const;  // raises EStringListError out of range
    const std::string& Strings(std::size_t i) const { return (*this)[i]; }
    void SetStrings(std::size_t i, std::string s);

    // Add returns the index (sorted lists insert in order; Duplicates applies).
    std::size_t Add(std::string s);
    void AddStrings(const TStringList& other);
    void Insert(std::size_t i, std::string s);
    void Delete(std::size_t i);
    void Clear();
    void Exchange(std::size_t a, std::size_t b);
    void Move(std::size_t from, std::size_t to);
    // -1 when absent; case rule: CaseSensitive (default false).
    int IndexOf(std::string_view s) const;
    int IndexOfName(std::string_view name) const;
    // Sorted lists: binary search; returns whether found and the insertion index.
    bool Find(std::string_view s, std::size_t& index) const;

    // name=value lines (separator NameValueSeparator, default '=').
    std::string Values(std::string_view name) const;
    // Setting "" removes the line; a new name is appended.
    void SetValue(std::string_view name, std::string_view value);
    std::string Names(std::size_t i) const;
    std::string ValueFromIndex(std::size_t i) const;

    // Lines joined by LineBreak ("\r\n" by default), each followed by it.
    std::string Text() const;
    // Splits on "\r\n", "\n" or "\r"; a final line break adds no empty line.
    void SetText(std::string_view text);
    // CommaText: Delimiter ',' and QuoteChar '"' with blanks also splitting
    // (unless StrictDelimiter); items holding blanks, quotes or delimiters are quoted.
    std::string CommaText() const;
    void SetCommaText(std::string_view text);
    std::string DelimitedText() const;
    void SetDelimitedText(std::string_view text);

    void Sort();
    void CustomSort(const std::function<int(const TStringList&, std::size_t, std::size_t)>& compare);

    // Loads as UTF-8 (a byte-order mark is dropped; bytes that are not valid
    // UTF-8 are read as Windows-1252); saves UTF-8 without a mark unless asked.
    // Errors raise EInOutError naming the file.
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName, bool withBom = false) const;

    const std::vector<std::string>& Items() const { return items_; }

    // Properties.
    char Delimiter = ',';
    char QuoteChar = '"';
    char NameValueSeparator = '=';
    bool StrictDelimiter = false;
    std::string LineBreak = "\r\n";
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool v);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool v);
    Duplicates Dups = Duplicates::Ignore;

private:
    std::string JoinDelimited(char delimiter, char quote) const;
    void SplitDelimited(std::string_view text, char delimiter, char quote);
    int Compare(std::string_view a, std::string_view b) const;
    std::vector<std::string> items_;
    bool caseSensitive_ = false;
    bool sorted_ = false;
};

}  // namespace rtl
