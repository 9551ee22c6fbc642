/*
 * Keeps settings as ordered "name=value" text lines and converts to and from typed values at each
 * read or write. The line store finds and replaces lines by name; the bundle adds locking, number,
 * boolean and variant conversion, and load, save, assign and merge on top of it. A subset view
 * keeps no text values: it puts its prefix before the key and passes the call to its parent. Bulk
 * operations go through overridable steps (SnapshotLines, ReplaceLines, LoadText, SetString),
 * which is how the inherited code works on a subset too. Locks are re-entrant because these
 * operations call one another while holding them, and a subset uses its parent's lock where the
 * parent is a TBundle.
 */
#include "uBundle.h"

#include <istream>
#include <iterator>
#include <ostream>

#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "uExceptions.h"
#include "uVarSerialization.h"

namespace core {

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Strips control characters as well as blanks, since all bytes up to 32 count. The unsigned cast
// keeps the bytes of accented UTF-8 letters, which are negative as signed chars, from being
// trimmed. The result points into the caller's text and must not outlive it.
std::string_view TrimView(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

// Empty both for a line without "=" and for one such as "=x"; the loading and merging loops take
// an empty name as the sign to skip the line.
std::string LineName(std::string_view line) {
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return {};
    return std::string(TrimView(line.substr(0, eq)));
}

// The text after the first "=", as it stands.
std::string RawValue(std::string_view line) {
    // Later "=" signs belong to the value: "a=b=c" gives "b=c". Blanks are kept so that copies
    // stay exact; trimming is left to the reads.
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return {};
    return std::string(line.substr(eq + 1));
}

// The one place where key equality is decided, for line names and for subset prefixes alike, so
// both ignore case by the same rule.
bool SameKey(std::string_view a, std::string_view b) { return rtl::AnsiSameText(a, b); }

// Splits a text into lines at CR LF, CR or LF; a final line break adds no empty line.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        std::size_t j = i;
        while (j < n && text[j] != '\r' && text[j] != '\n') ++j;
        lines.emplace_back(text.substr(i, j - i));
        // CR and then LF are each optional, so CR LF is consumed as one break. "a\r\n\r\nb"
        // therefore gives "a", "" and "b", while LF followed by CR would count as two breaks.
        if (j < n && text[j] == '\r') ++j;
        if (j < n && text[j] == '\n') ++j;
        i = j;
    }
    return lines;
}

// Bytes read from a file or stream become program text: a UTF-8 byte-order
// mark is dropped, and bytes that are not UTF-8 are read as Windows-1252
// (settings files written by older tools).
std::string ToProgramText(std::string bytes) {
    // The mark has to go before splitting, or it would become part of the first line's name and
    // that key would not be found.
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF) {
        bytes.erase(0, 3);
    }
    return rtl::ToUtf8Lenient(bytes);
}

std::string ReadAll(std::istream& stream) {
    // The stream buffer iterators copy each byte, white space included, where formatted reads
    // would skip it. Reaching the end is the normal way out, so the check below looks at bad()
    // alone.
    std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (stream.bad()) throw rtl::EInOutError("Stream read error");
    return bytes;
}

void WriteAll(std::ostream& stream, const std::string& text) {
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!stream) throw rtl::EInOutError("Stream write error");
}

constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes form one 24-bit number that is cut into four 6-bit indexes, highest first.
        // "Man" (77, 97, 110) gives 19, 22, 5, 46, that is "TWFu".
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += kB64[(v >> 6) & 63];
        out += kB64[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    // A single left-over byte fills two characters, the second padded with four zero bits: "M"
    // gives "TQ==".
    if (rest == 1) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        // Two left-over bytes fill three characters, the last padded with two zero bits: "Ma"
        // gives "TWE=".
        const unsigned v =
            (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += kB64[(v >> 18) & 63];
        out += kB64[(v >> 12) & 63];
        out += kB64[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Characters outside the alphabet (line breaks, blanks, the padding) are skipped.
std::string Base64Decode(std::string_view text) {
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    for (char ch : text) {
        int v;
        if (ch >= 'A' && ch <= 'Z')
            v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z')
            v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9')
            v = ch - '0' + 52;
        else if (ch == '+')
            v = 62;
        else if (ch == '/')
            v = 63;
        else
            continue;
        // At most 12 pending bits are in use after this step, so older bits shifted out of the top
        // of the accumulator do not matter. For "TQ==" the 12 bits collected yield one byte, and
        // the remaining 4 padding bits are dropped when the loop ends.
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// TqvStringList

void TqvStringList::Delete(std::size_t i) {
    // Checked here because erasing past the end is undefined behaviour. The other indexed reads
    // rely on at(), which raises std::out_of_range instead of this list error.
    if (i >= lines_.size())
        throw rtl::EStringListError(rtl::Format("List index out of bounds (%d)", static_cast<long long>(i)));
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
}

int TqvStringList::IndexOfName(std::string_view key) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto eq = lines_[i].find('=');
        // Lines without "=" are passed over, so an empty key cannot match them; it matches a line
        // such as "=x".
        if (eq == std::string::npos) continue;
        if (SameKey(TrimView(std::string_view(lines_[i]).substr(0, eq)), key)) return static_cast<int>(i);
    }
    return -1;
}

std::string TqvStringList::Names(std::size_t i) const { return LineName(lines_.at(i)); }

// The trimmed view points into the temporary made by RawValue, so it is copied into a string
// before that temporary is destroyed.
std::string TqvStringList::ValueFromIndex(std::size_t i) const { return std::string(TrimView(RawValue(lines_.at(i)))); }

std::string TqvStringList::Values(std::string_view key) const {
    const int i = IndexOfName(key);
    if (i < 0) return {};
    return ValueFromIndex(static_cast<std::size_t>(i));
}

// The value is stored as given, blanks included, and trimmed when read. With duplicate names the
// first line is replaced, which is also the one that reads find.
void TqvStringList::SetValue(std::string_view key, std::string_view value) {
    std::string line;
    line.reserve(key.size() + 1 + value.size());
    // Built before the list is touched, so key and value may be views into the very line that is
    // being replaced.
    line.append(key).append("=").append(value);
    const int i = IndexOfName(key);
    if (i >= 0) {
        lines_[static_cast<std::size_t>(i)] = std::move(line);
    } else {
        lines_.push_back(std::move(line));
    }
}

std::string TqvStringList::Text() const {
    std::string out;
    for (const auto& l : lines_) out.append(l).append("\r\n");
    return out;
}

void TqvStringList::SetText(std::string_view text) { lines_ = SplitLines(text); }

// With ";" as delimiter, the text a=1;"b=x;y"; gives three entries: a=1, then b=x;y with its
// quotes removed, then an empty one for the closing delimiter.
void TqvStringList::SetDelimitedText(std::string_view text) {
    lines_.clear();
    // A NUL ends the text, as it ended the original's zero-terminated strings.
    if (const auto z = text.find('\0'); z != std::string_view::npos) text = text.substr(0, z);
    const std::size_t n = text.size();
    // Blanks (32) are not control characters here, which is why they stay in the entries while
    // line breaks and tabs separate them.
    auto isCtl = [&](std::size_t k) { return static_cast<unsigned char>(text[k]) <= 31; };
    std::size_t i = 0;
    while (i < n && isCtl(i)) ++i;
    while (i < n) {
        std::string entry;
        // A quote has its special meaning only as the first character of an entry; in b="x" the
        // quotes are ordinary text.
        if (text[i] == QuoteChar) {
            ++i;
            // Inside quotes delimiters and line breaks are plain text. A quote that is never
            // closed takes everything up to the end.
            while (i < n) {
                if (text[i] == QuoteChar) {
                    if (i + 1 < n && text[i + 1] == QuoteChar) {
                        entry += QuoteChar;
                        i += 2;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    entry += text[i++];
                }
            }
        } else {
            while (i < n && !isCtl(i) && text[i] != Delimiter) entry += text[i++];
        }
        // The entry is stored even if no delimiter follows, so text directly after a closing quote
        // starts an entry of its own: "a"b gives a and b.
        lines_.push_back(std::move(entry));
        while (i < n && isCtl(i)) ++i;
        if (i < n && text[i] == Delimiter) {
            // The loop would stop after this last delimiter, so the empty entry behind it has to
            // be added here.
            if (i == n - 1) lines_.emplace_back();
            ++i;
            while (i < n && isCtl(i)) ++i;
        }
    }
}

// ---------------------------------------------------------------------------
// TBundle

std::shared_ptr<IBundle> TBundle::Create() { return std::make_shared<TBundle>(); }

// Virtual, so the inherited methods that lock through it take the right lock in a subset without
// being overridden.
std::recursive_mutex& TBundle::Mutex() { return mutex_; }

// C++ does not let a derived class call a protected member on an object seen as a plain TBundle.
// This static step gives TSubsetConfiguration that access to its parent's lock.
std::recursive_mutex& TBundle::MutexOf(TBundle& bundle) { return bundle.Mutex(); }

int TBundle::GetInteger(std::string_view key) {
    Lock lk(Mutex());
    // An absent key arrives here as an empty text, so it fails in the conversion just as a
    // malformed value does. The float and boolean reads work the same way.
    return rtl::StrToInt(store_.Values(key));
}

int TBundle::GetIntegerDef(std::string_view key, int def) {
    Lock lk(Mutex());
    // Looking up the index first separates an absent key from a present one, and the value is then
    // read from that same line.
    const int i = store_.IndexOfName(key);
    if (i < 0) return def;
    return rtl::StrToIntDef(store_.ValueFromIndex(static_cast<std::size_t>(i)), def);
}

double TBundle::GetFloat(std::string_view key) {
    Lock lk(Mutex());
    return rtl::StrToFloat(store_.Values(key));
}

double TBundle::GetFloatDef(std::string_view key, double def) {
    Lock lk(Mutex());
    const int i = store_.IndexOfName(key);
    if (i < 0) return def;
    return rtl::StrToFloatDef(store_.ValueFromIndex(static_cast<std::size_t>(i)), def);
}

bool TBundle::GetBoolean(std::string_view key) {
    Lock lk(Mutex());
    return rtl::StrToBool(store_.Values(key));
}

bool TBundle::GetBooleanDef(std::string_view key, bool def) {
    Lock lk(Mutex());
    const int i = store_.IndexOfName(key);
    if (i < 0) return def;
    return rtl::StrToBoolDef(store_.ValueFromIndex(static_cast<std::size_t>(i)), def);
}

std::string TBundle::GetString(std::string_view key) {
    Lock lk(Mutex());
    return store_.Values(key);
}

std::string TBundle::GetStringDef(std::string_view key, std::string_view def) {
    Lock lk(Mutex());
    const int i = store_.IndexOfName(key);
    if (i < 0) return std::string(def);
    return store_.ValueFromIndex(static_cast<std::size_t>(i));
}

rtl::Variant TBundle::GetVariant(std::string_view key) {
    // Reads this object's own store (a subset does not forward variants).
    Lock lk(Mutex());
    const int i = store_.IndexOfName(key);
    if (i < 0) return rtl::Unassigned();
    // Trimming the value does no harm, as the decoder skips blanks anyway.
    return TVarSerialization::Deserialize(Base64Decode(store_.ValueFromIndex(static_cast<std::size_t>(i))));
}

// These overloads choose the typed read by the type of the default, and through it take the lock
// and any override.
int TBundle::GetValue(std::string_view key, int def) { return GetIntegerDef(key, def); }
double TBundle::GetValue(std::string_view key, double def) { return GetFloatDef(key, def); }
std::string TBundle::GetValue(std::string_view key, std::string_view def) { return GetStringDef(key, def); }

// The typed writes turn the value into text and hand it to the virtual SetString, which takes the
// lock.
void TBundle::SetInteger(std::string_view key, int value) { SetString(key, rtl::IntToStr(value)); }
void TBundle::SetFloat(std::string_view key, double value) { SetString(key, rtl::FloatToStr(value)); }
void TBundle::SetBoolean(std::string_view key, bool value) { SetString(key, value ? "True" : "False"); }

void TBundle::SetString(std::string_view key, std::string_view value) {
    Lock lk(Mutex());
    store_.SetValue(key, value);
}

void TBundle::SetVariant(std::string_view key, const rtl::Variant& value) {
    // Serialized before the lock: an Unassigned value raises and nothing is stored.
    const std::string encoded = Base64Encode(TVarSerialization::Serialize(value));
    Lock lk(Mutex());
    // Goes straight to this object's store and not through SetString, which in a subset would send
    // it to the parent. GetVariant reads from the same place, so the two must stay in step.
    store_.SetValue(key, encoded);
}

void TBundle::Remove(std::string_view key) {
    Lock lk(Mutex());
    // Takes out the first matching line; if the name occurs again further down, that later line
    // becomes the one that is read.
    const int i = store_.IndexOfName(key);
    if (i >= 0) store_.Delete(static_cast<std::size_t>(i));
}

void TBundle::Clear() {
    Lock lk(Mutex());
    store_.Clear();
}

void TBundle::LoadText(std::string_view text) {
    Lock lk(Mutex());
    store_.SetText(text);
}

void TBundle::LoadFromFile(const std::string& fileName) {
    Lock lk(Mutex());
    // The content is replaced after the whole file has been read and converted, so an exception on
    // the way leaves the old lines in place. LoadText locks again, which the re-entrant mutex
    // allows.
    LoadText(ToProgramText(rtl::ReadFileBytes(fileName)));
}

void TBundle::SaveToFile(const std::string& fileName) {
    Lock lk(Mutex());
    rtl::WriteFileBytes(fileName, GetText());
}

void TBundle::LoadFromStream(std::istream& stream) {
    Lock lk(Mutex());
    LoadText(ToProgramText(ReadAll(stream)));
}

void TBundle::SaveToStream(std::ostream& stream) {
    Lock lk(Mutex());
    WriteAll(stream, GetText());
}

void TBundle::SetDelimitedText(std::string_view text) {
    if (TrimView(text).empty()) return;
    Lock lk(Mutex());
    // Parsed in a separate list, since SetDelimitedText on store_ would wipe the existing pairs.
    // From "a=1; b = 2" come the names "a" and "b"; the second is stored as "b= 2" and reads back
    // as "2".
    TqvStringList entries;
    entries.Delimiter = ';';
    entries.SetDelimitedText(text);
    for (const auto& entry : entries.Lines()) {
        const std::string name = LineName(entry);
        if (name.empty()) continue;
        // A virtual call: in a subset the pair lands in the parent under the prefix.
        SetString(name, RawValue(entry));
    }
}

std::string TBundle::GetText() {
    Lock lk(Mutex());
    return store_.Text();
}

int TBundle::Count() {
    Lock lk(Mutex());
    return static_cast<int>(store_.Count());
}

bool TBundle::ContainsKey(std::string_view key) {
    Lock lk(Mutex());
    return store_.IndexOfName(key) >= 0;
}

std::string TBundle::KeyAt(int index) {
    Lock lk(Mutex());
    // The negative test must come before the cast, which would turn -1 into a huge unsigned
    // number.
    if (index < 0 || static_cast<std::size_t>(index) >= store_.Count()) return {};
    return store_.Names(static_cast<std::size_t>(index));
}

// Returns a copy, so the caller can go on working with the lines after the lock is released.
std::vector<std::string> TBundle::SnapshotLines() {
    Lock lk(Mutex());
    return store_.Lines();
}

void TBundle::ReplaceLines(std::vector<std::string> lines) {
    Lock lk(Mutex());
    store_.SetLines(std::move(lines));
}

std::vector<std::string> TBundle::LinesOf(IBundle& source) {
    // The virtual call lets a subset answer with its parent's keys in local form.
    if (auto* b = dynamic_cast<TBundle*>(&source)) return b->SnapshotLines();
    // A bundle of another kind: its pairs through the interface.
    std::vector<std::string> lines;
    const int n = source.Count();
    for (int i = 0; i < n; ++i) {
        const std::string key = source.KeyAt(i);
        if (key.empty()) continue;
        lines.push_back(key + "=" + source.GetString(key));
    }
    return lines;
}

void TBundle::Assign(const std::shared_ptr<IBundle>& source) {
    if (!source) return;
    // The source's lines are taken under its lock, then this bundle's lock is
    // taken to replace the content: never both locks at once.
    auto lines = LinesOf(*source);
    // Virtual as well: a plain bundle drops its old lines, whereas a subset adds and replaces keys
    // under its prefix.
    ReplaceLines(std::move(lines));
}

void TBundle::Merge(const std::shared_ptr<IBundle>& source) {
    if (!source) return;
    // Copied before this bundle's lock is taken, so two threads merging two bundles into each
    // other cannot block one another. If the source repeats a name, its last line wins, because
    // each SetString overwrites the one before.
    const auto lines = LinesOf(*source);
    Lock lk(Mutex());
    for (const auto& line : lines) {
        const std::string name = LineName(line);
        if (name.empty()) continue;
        SetString(name, RawValue(line));
    }
}

// ---------------------------------------------------------------------------
// TConfiguration

std::shared_ptr<IConfiguration> TConfiguration::Create() { return std::make_shared<TConfiguration>(); }

std::shared_ptr<IConfiguration> TConfiguration::Clone() {
    auto copy = std::make_shared<TConfiguration>();
    // No lock is needed on the copy, as no other thread can know it yet. Cloning a subset gives a
    // stand-alone configuration whose keys no longer carry the prefix.
    copy->store_.SetLines(SnapshotLines());
    return copy;
}

std::shared_ptr<IConfiguration> TConfiguration::Subset(std::string_view prefix) {
    std::shared_ptr<TBundle> self;
    try {
        // Raises bad_weak_ptr when the object is not owned by a shared_ptr, for example one on the
        // stack. The subset needs shared ownership because it keeps its parent alive.
        self = shared_from_this();
    } catch (const std::bad_weak_ptr&) {
        throw EOperacaoInvalida("Subset requires a configuration held by a shared pointer");
    }
    // shared_from_this yields a TBundle pointer, and the cast brings it to the interface the
    // subset stores. When called on a subset the views nest: "host" in
    // Subset("db")->Subset("main") becomes "main.host" and then "db.main.host".
    auto parent = std::dynamic_pointer_cast<IConfiguration>(self);
    return std::make_shared<TSubsetConfiguration>(std::move(parent), std::string(prefix), '.');
}

// ---------------------------------------------------------------------------
// TSubsetConfiguration

TSubsetConfiguration::TSubsetConfiguration(std::shared_ptr<IConfiguration> parent, std::string prefix, char separator)
    : parent_(std::move(parent)), prefix_(std::move(prefix)), separator_(separator) {
    // Tests the member, because the parameter has been moved from and is null by now.
    if (!parent_) throw EArgumentoInvalido("Subset without a parent configuration");
}

std::recursive_mutex& TSubsetConfiguration::Mutex() {
    // Forwarded operations run under the parent's lock; so do the subset's own
    // walks over the parent's keys, which makes them atomic.
    if (auto* b = dynamic_cast<TBundle*>(parent_.get())) return MutexOf(*b);
    // Used when the parent is not a TBundle and has no lock to offer. The qualified name is
    // needed, since a plain Mutex() would call this override again without end.
    return TBundle::Mutex();
}

// Maps a local key to the parent's: with prefix "db", "host" becomes "db.host". An empty key
// stands for the prefix itself, without separator.
std::string TSubsetConfiguration::FullKey(std::string_view key) const {
    if (key.empty()) return prefix_;
    std::string full = prefix_;
    if (separator_ != '\0') full += separator_;
    full.append(key);
    return full;
}

// The separator is part of the comparison, so that with prefix "db" the key "DB.host" belongs to
// the subset, but "dbx.host" and plain "db" do not.
bool TSubsetConfiguration::InSubset(std::string_view parentKey) const {
    std::string head = prefix_;
    if (separator_ != '\0') head += separator_;
    if (parentKey.size() < head.size()) return false;
    return SameKey(parentKey.substr(0, head.size()), head);
}

// Undoes FullKey: with prefix "db" three characters are skipped and "db.host" gives "host", while
// "db" and "db." give an empty key. The separator character itself is not compared here; the keys
// passed in by this class have already gone through InSubset.
std::string TSubsetConfiguration::LocalKey(std::string_view parentKey) const {
    if (parentKey.size() < prefix_.size() || !SameKey(parentKey.substr(0, prefix_.size()), prefix_)) {
        throw EArgumentoInvalido("The parent key \"" + std::string(parentKey) + "\" is not in the subset");
    }
    if (parentKey.size() == prefix_.size()) return {};
    const std::size_t skip = prefix_.size() + (separator_ != '\0' ? 1 : 0);
    if (parentKey.size() <= skip) return {};
    return std::string(parentKey.substr(skip));
}

// Takes no lock itself, so callers must hold Mutex() to keep the count and the indexes in
// agreement. Keys come in the parent's order with duplicates kept, and Count and KeyAt number them
// by this list.
std::vector<std::string> TSubsetConfiguration::ParentKeysInSubset() {
    std::vector<std::string> keys;
    const int n = parent_->Count();
    for (int i = 0; i < n; ++i) {
        std::string key = parent_->KeyAt(i);
        if (InSubset(key)) keys.push_back(std::move(key));
    }
    return keys;
}

// The pattern of the forwarding methods below: lock, add the prefix, let the parent convert. Where
// the parent is a TBundle it takes the same mutex a second time on this thread.
int TSubsetConfiguration::GetInteger(std::string_view key) {
    Lock lk(Mutex());
    return parent_->GetInteger(FullKey(key));
}
int TSubsetConfiguration::GetIntegerDef(std::string_view key, int def) {
    Lock lk(Mutex());
    return parent_->GetIntegerDef(FullKey(key), def);
}
double TSubsetConfiguration::GetFloat(std::string_view key) {
    Lock lk(Mutex());
    return parent_->GetFloat(FullKey(key));
}
double TSubsetConfiguration::GetFloatDef(std::string_view key, double def) {
    Lock lk(Mutex());
    return parent_->GetFloatDef(FullKey(key), def);
}
bool TSubsetConfiguration::GetBoolean(std::string_view key) {
    Lock lk(Mutex());
    return parent_->GetBoolean(FullKey(key));
}
bool TSubsetConfiguration::GetBooleanDef(std::string_view key, bool def) {
    Lock lk(Mutex());
    return parent_->GetBooleanDef(FullKey(key), def);
}
std::string TSubsetConfiguration::GetString(std::string_view key) {
    Lock lk(Mutex());
    return parent_->GetString(FullKey(key));
}
std::string TSubsetConfiguration::GetStringDef(std::string_view key, std::string_view def) {
    Lock lk(Mutex());
    return parent_->GetStringDef(FullKey(key), def);
}
int TSubsetConfiguration::GetValue(std::string_view key, int def) {
    Lock lk(Mutex());
    return parent_->GetValue(FullKey(key), def);
}
double TSubsetConfiguration::GetValue(std::string_view key, double def) {
    Lock lk(Mutex());
    return parent_->GetValue(FullKey(key), def);
}
std::string TSubsetConfiguration::GetValue(std::string_view key, std::string_view def) {
    Lock lk(Mutex());
    return parent_->GetValue(FullKey(key), def);
}

void TSubsetConfiguration::SetInteger(std::string_view key, int value) {
    Lock lk(Mutex());
    // The number goes on unconverted, so the parent decides how it is written as text.
    parent_->SetInteger(FullKey(key), value);
}
void TSubsetConfiguration::SetFloat(std::string_view key, double value) {
    Lock lk(Mutex());
    parent_->SetFloat(FullKey(key), value);
}
void TSubsetConfiguration::SetBoolean(std::string_view key, bool value) {
    Lock lk(Mutex());
    parent_->SetBoolean(FullKey(key), value);
}
void TSubsetConfiguration::SetString(std::string_view key, std::string_view value) {
    Lock lk(Mutex());
    parent_->SetString(FullKey(key), value);
}
bool TSubsetConfiguration::ContainsKey(std::string_view key) {
    Lock lk(Mutex());
    return parent_->ContainsKey(FullKey(key));
}

// A key can exist in two places: a variant in this object's store under the local name, and a text
// value in the parent under the full name. Both are removed.
void TSubsetConfiguration::Remove(std::string_view key) {
    Lock lk(Mutex());
    TBundle::Remove(key);  // the subset's own store (variants)
    parent_->Remove(FullKey(key));
}

void TSubsetConfiguration::Clear() {
    Lock lk(Mutex());
    // One removal per line found, so duplicate lines of a key all go.
    for (const auto& key : ParentKeysInSubset()) parent_->Remove(key);
}

int TSubsetConfiguration::Count() {
    Lock lk(Mutex());
    // Counts lines, so a name that occurs twice in the parent counts twice.
    return static_cast<int>(ParentKeysInSubset().size());
}

std::string TSubsetConfiguration::KeyAt(int index) {
    Lock lk(Mutex());
    if (index < 0) return {};
    const auto keys = ParentKeysInSubset();
    if (static_cast<std::size_t>(index) >= keys.size()) return {};
    return LocalKey(keys[static_cast<std::size_t>(index)]);
}

std::vector<std::string> TSubsetConfiguration::SnapshotLines() {
    Lock lk(Mutex());
    std::vector<std::string> lines;
    for (const auto& key : ParentKeysInSubset()) {
        const std::string local = LocalKey(key);
        // Read through the parent's GetString, so values arrive trimmed.
        lines.push_back(local + "=" + parent_->GetString(FullKey(local)));
    }
    return lines;
}

std::string TSubsetConfiguration::GetText() {
    // Needs no lock here: the lines are a copy that SnapshotLines took under the lock.
    std::string out;
    for (const auto& l : SnapshotLines()) out.append(l).append("\r\n");
    return out;
}

// The text is complete before writing starts and the lock is free again by then, so a slow stream
// does not hold up users of the parent.
void TSubsetConfiguration::SaveToStream(std::ostream& stream) { WriteAll(stream, GetText()); }

void TSubsetConfiguration::SaveToFile(const std::string& fileName) { rtl::WriteFileBytes(fileName, GetText()); }

void TSubsetConfiguration::ReplaceLines(std::vector<std::string> lines) {
    // Keys of the source are set under the prefix; other keys stay.
    Lock lk(Mutex());
    for (const auto& line : lines) {
        const std::string name = LineName(line);
        if (name.empty()) continue;
        // The lock around the loop is the parent's, so with a TBundle parent other threads see the
        // lines before or after the whole change. SetString takes it again for each line.
        SetString(name, RawValue(line));
    }
}

// Unlike the plain bundle's version this does not empty anything first: with prefix "db", loading
// "host=a" sets "db.host" in the parent and leaves "db.port" as it was.
void TSubsetConfiguration::LoadText(std::string_view text) { ReplaceLines(SplitLines(text)); }

void TSubsetConfiguration::LoadFromFile(const std::string& fileName) {
    // Reading and converting happen before any lock is taken; ReplaceLines locks for the update
    // alone.
    LoadText(ToProgramText(rtl::ReadFileBytes(fileName)));
}

void TSubsetConfiguration::LoadFromStream(std::istream& stream) { LoadText(ToProgramText(ReadAll(stream))); }

}  // namespace core
