#pragma once
// Bundles: ordered name=value lines with typed access, load and save as text,
// merging, and configurations with clones and prefix views (subsets).
// Every bundle has its own re-entrant lock and every operation takes it, so a
// bundle may be shared between threads.
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Variant.h"

namespace core {

// The text store of a bundle: lines "name=value". A line's name is the text
// before its first "=" and its value the text after it, both with the blanks
// around them removed; a line without "=" has an empty name. Names are
// compared without regard to case (accented letters included).
class TqvStringList {
public:
    std::size_t Count() const { return lines_.size(); }
    const std::string& operator[](std::size_t i) const { return lines_.at(i); }
    const std::vector<std::string>& Lines() const { return lines_; }
    void SetLines(std::vector<std::string> lines) { lines_ = std::move(lines); }

    void Add(std::string line) { lines_.push_back(std::move(line)); }
    void Delete(std::size_t i);
    void Clear() { lines_.clear(); }

    // First line whose trimmed name equals the key (the key itself is not trimmed); -1 when none.
    int IndexOfName(std::string_view key) const;
    std::string Names(std::size_t i) const;
    std::string ValueFromIndex(std::size_t i) const;
    // Trimmed value of the key's line; empty when there is none.
    std::string Values(std::string_view key) const;
    // Replaces the key's line with "key=value" or appends it; an empty value keeps the line ("key=").
    void SetValue(std::string_view key, std::string_view value);

    // Every line followed by CR LF.
    std::string Text() const;
    // Replaces the content with the lines of the text (CR LF, CR or LF end a line).
    void SetText(std::string_view text);
    // Replaces the content with the entries of a delimited text: entries end at
    // the delimiter or at a control character (line breaks separate entries
    // too), blanks belong to the entries, an entry that begins with the quote
    // character is a quoted text with doubled quotes standing for one, and a
    // delimiter that ends the text adds one empty entry.
    void SetDelimitedText(std::string_view text);

    char Delimiter = ',';
    char QuoteChar = '"';

private:
    std::vector<std::string> lines_;
};

class IBundle {
public:
    virtual ~IBundle() = default;

    // Reads without default raise the run time's conversion error for an absent
    // key or a value that does not convert. Reads with default give the default
    // for an absent key, and the numeric and boolean ones also for a value that
    // does not convert. Text reads are trimmed.
    virtual int GetInteger(std::string_view key) = 0;
    virtual int GetIntegerDef(std::string_view key, int def) = 0;
    virtual double GetFloat(std::string_view key) = 0;
    virtual double GetFloatDef(std::string_view key, double def) = 0;
    virtual bool GetBoolean(std::string_view key) = 0;
    virtual bool GetBooleanDef(std::string_view key, bool def) = 0;
    virtual std::string GetString(std::string_view key) = 0;
    // The default only when the key is absent; a present empty value gives "".
    virtual std::string GetStringDef(std::string_view key, std::string_view def) = 0;
    // Unassigned when the key is absent.
    virtual rtl::Variant GetVariant(std::string_view key) = 0;
    virtual int GetValue(std::string_view key, int def) = 0;
    virtual double GetValue(std::string_view key, double def) = 0;
    virtual std::string GetValue(std::string_view key, std::string_view def) = 0;

    virtual void SetInteger(std::string_view key, int value) = 0;
    // Written with the program's number format ("," decimal).
    virtual void SetFloat(std::string_view key, double value) = 0;
    // "True" or "False".
    virtual void SetBoolean(std::string_view key, bool value) = 0;
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    // Base64 of the variant's serialized bytes, on one line.
    virtual void SetVariant(std::string_view key, const rtl::Variant& value) = 0;
    virtual void Remove(std::string_view key) = 0;
    virtual void Clear() = 0;

    virtual void LoadFromFile(const std::string& fileName) = 0;
    virtual void SaveToFile(const std::string& fileName) = 0;
    virtual void LoadFromStream(std::istream& stream) = 0;
    virtual void SaveToStream(std::ostream& stream) = 0;
    // Adds or replaces the pairs of a text such as "a=1;b=2"; a blank text does nothing.
    virtual void SetDelimitedText(std::string_view text) = 0;
    // The lines, each followed by CR LF.
    virtual std::string GetText() = 0;
    virtual int Count() = 0;
    virtual bool ContainsKey(std::string_view key) = 0;
    // Trimmed name of the line at the index; empty for a line without "=" or an index out of range.
    virtual std::string KeyAt(int index) = 0;
    // Replaces this bundle's content by the source's pairs, copied exactly.
    virtual void Assign(const std::shared_ptr<IBundle>& source) = 0;
    // Adds the source's pairs to this bundle, replacing keys of the same name;
    // values are copied exactly (";" and line breaks included).
    virtual void Merge(const std::shared_ptr<IBundle>& source) = 0;
};

class IConfiguration : public virtual IBundle {
public:
    // A new, independent configuration holding a copy of every pair.
    virtual std::shared_ptr<IConfiguration> Clone() = 0;
    // The view of the keys under prefix + "."; keys are read and written in this configuration.
    virtual std::shared_ptr<IConfiguration> Subset(std::string_view prefix) = 0;
};

class TBundle : public virtual IBundle, public std::enable_shared_from_this<TBundle> {
public:
    TBundle() = default;
    TBundle(const TBundle&) = delete;
    TBundle& operator=(const TBundle&) = delete;
    ~TBundle() override = default;

    // A new empty bundle.
    static std::shared_ptr<IBundle> Create();

    int GetInteger(std::string_view key) override;
    int GetIntegerDef(std::string_view key, int def) override;
    double GetFloat(std::string_view key) override;
    double GetFloatDef(std::string_view key, double def) override;
    bool GetBoolean(std::string_view key) override;
    bool GetBooleanDef(std::string_view key, bool def) override;
    std::string GetString(std::string_view key) override;
    std::string GetStringDef(std::string_view key, std::string_view def) override;
    rtl::Variant GetVariant(std::string_view key) override;
    int GetValue(std::string_view key, int def) override;
    double GetValue(std::string_view key, double def) override;
    std::string GetValue(std::string_view key, std::string_view def) override;

    void SetInteger(std::string_view key, int value) override;
    void SetFloat(std::string_view key, double value) override;
    void SetBoolean(std::string_view key, bool value) override;
    void SetString(std::string_view key, std::string_view value) override;
    void SetVariant(std::string_view key, const rtl::Variant& value) override;
    void Remove(std::string_view key) override;
    void Clear() override;

    void LoadFromFile(const std::string& fileName) override;
    void SaveToFile(const std::string& fileName) override;
    void LoadFromStream(std::istream& stream) override;
    void SaveToStream(std::ostream& stream) override;
    void SetDelimitedText(std::string_view text) override;
    std::string GetText() override;
    int Count() override;
    bool ContainsKey(std::string_view key) override;
    std::string KeyAt(int index) override;
    void Assign(const std::shared_ptr<IBundle>& source) override;
    void Merge(const std::shared_ptr<IBundle>& source) override;

protected:
    // The lock that guards this object's data. A subset answers its parent's.
    virtual std::recursive_mutex& Mutex();
    static std::recursive_mutex& MutexOf(TBundle& bundle);
    // The content as lines "name=value", taken under the lock: what Assign,
    // Merge and Clone copy.
    virtual std::vector<std::string> SnapshotLines();
    // Replaces the content by the lines (the receiving end of Assign).
    virtual void ReplaceLines(std::vector<std::string> lines);
    // The lines of any bundle, taken under that bundle's own lock.
    static std::vector<std::string> LinesOf(IBundle& source);
    // Replaces the content with the lines of a text (load operations).
    virtual void LoadText(std::string_view text);

    TqvStringList store_;

private:
    std::recursive_mutex mutex_;
};

class TConfiguration : public TBundle, public virtual IConfiguration {
public:
    TConfiguration() = default;

    // A new empty configuration.
    static std::shared_ptr<IConfiguration> Create();

    std::shared_ptr<IConfiguration> Clone() override;
    std::shared_ptr<IConfiguration> Subset(std::string_view prefix) override;
};

// The keys of a parent configuration under a prefix and ".", seen without the
// prefix. Text values live in the parent; the prefix is matched without regard
// to case. Variants set through a subset stay in the subset object itself.
class TSubsetConfiguration : public TConfiguration {
public:
    TSubsetConfiguration(std::shared_ptr<IConfiguration> parent, std::string prefix, char separator = '.');

    int GetInteger(std::string_view key) override;
    int GetIntegerDef(std::string_view key, int def) override;
    double GetFloat(std::string_view key) override;
    double GetFloatDef(std::string_view key, double def) override;
    bool GetBoolean(std::string_view key) override;
    bool GetBooleanDef(std::string_view key, bool def) override;
    std::string GetString(std::string_view key) override;
    std::string GetStringDef(std::string_view key, std::string_view def) override;
    int GetValue(std::string_view key, int def) override;
    double GetValue(std::string_view key, double def) override;
    std::string GetValue(std::string_view key, std::string_view def) override;

    void SetInteger(std::string_view key, int value) override;
    void SetFloat(std::string_view key, double value) override;
    void SetBoolean(std::string_view key, bool value) override;
    void SetString(std::string_view key, std::string_view value) override;
    void Remove(std::string_view key) override;
    void Clear() override;

    void LoadFromFile(const std::string& fileName) override;
    void SaveToFile(const std::string& fileName) override;
    void LoadFromStream(std::istream& stream) override;
    void SaveToStream(std::ostream& stream) override;
    // SetDelimitedText is TBundle's: each pair goes through this subset's SetString.
    std::string GetText() override;
    int Count() override;
    bool ContainsKey(std::string_view key) override;
    std::string KeyAt(int index) override;

    const std::string& Prefix() const { return prefix_; }

protected:
    std::recursive_mutex& Mutex() override;
    std::vector<std::string> SnapshotLines() override;
    void ReplaceLines(std::vector<std::string> lines) override;
    void LoadText(std::string_view text) override;

private:
    std::string FullKey(std::string_view key) const;
    // Raises EArgumentoInvalido when the parent key lies outside the prefix.
    std::string LocalKey(std::string_view parentKey) const;
    bool InSubset(std::string_view parentKey) const;
    std::vector<std::string> ParentKeysInSubset();

    std::shared_ptr<IConfiguration> parent_;
    std::string prefix_;
    char separator_;
};

}  // namespace core
