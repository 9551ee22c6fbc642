/*
 * Implements byte-oriented text helpers, path splitting, small file operations and queries about
 * the process and its user. Text comes in as views and goes out as new strings. Plain comparisons
 * and case changes touch ASCII letters only, while the helpers that fold case through the Ansi
 * functions rely on the code page unit. Path functions share one search for the last delimiter,
 * and folder creation builds on them. Whole-file reads and writes raise EInOutError, whereas the
 * other file functions report failure by their result. The program name and its shared copy are
 * guarded by one mutex.
 */
#include "rtl/StrUtils.h"

#include "rtl/ProgramName.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"

namespace rtl {
namespace {

// The cast matters: where char is signed, the bytes of non-ASCII UTF-8 characters are negative and
// would otherwise count as blanks.
inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
// Bytes outside 'a'..'z' pass unchanged, so multi-byte UTF-8 characters stay intact.
inline char UpAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
inline char LowAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
inline bool IsPathDelim(char c) { return c == '/' || c == '\\'; }

// Reduces a comparison result to -1, 0 or 1, because string_view::compare only promises the sign.
int Sign(int v) { return (v > 0) - (v < 0); }

// Position of the last path delimiter, or npos.
std::size_t LastDelim(std::string_view s) {
    // Counts down with i one past the tested byte, so the unsigned index never goes below zero and
    // an empty text skips the loop.
    for (std::size_t i = s.size(); i > 0; --i)
        if (IsPathDelim(s[i - 1])) return i - 1;
    return std::string_view::npos;
}

std::string ErrnoText(int err) { return std::strerror(err); }

// Guards both name slots below. Function-local statics make them usable during the static
// initialisation of other units.
std::mutex& ProgramMutex() {
    static std::mutex m;
    return m;
}
std::string& ProgramNameSlot() {
    static std::string name;
    return name;
}
// The shared copy of the name; empty until asked for, reset when the name changes.
std::shared_ptr<const std::string>& SharedProgramNameSlot() {
    static std::shared_ptr<const std::string> shared;
    return shared;
}

}  // namespace

// Both ends move inwards and stop when they meet, so a text of blanks only gives an empty string.
std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

std::string TrimLeft(std::string_view s) {
    std::size_t b = 0;
    while (b < s.size() && IsBlank(s[b])) ++b;
    return std::string(s.substr(b));
}

std::string TrimRight(std::string_view s) {
    std::size_t e = s.size();
    while (e > 0 && IsBlank(s[e - 1])) --e;
    return std::string(s.substr(0, e));
}

std::string UpperCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = UpAscii(c);
    return r;
}

std::string LowerCase(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = LowAscii(c);
    return r;
}

int CompareStr(std::string_view a, std::string_view b) { return Sign(a.compare(b)); }

// Compares byte by byte after folding to upper case, which decides where punctuation sorts: '_'
// (95) comes after 'B' (66), so "a_" is greater than "ab". When one text is a prefix of the other,
// the shorter comes first: "abc" against "ABCD" gives -1.
int CompareText(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = static_cast<unsigned char>(UpAscii(a[i]));
        const unsigned char cb = static_cast<unsigned char>(UpAscii(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SameText(std::string_view a, std::string_view b) { return CompareText(a, b) == 0; }
bool SameStr(std::string_view a, std::string_view b) { return a == b; }

// Searches the folded copies but cuts the output from the original, so unreplaced text keeps its
// case. The search resumes behind each match and never looks at inserted text: replacing "aa" by
// "b" in "aaa" gives "ba". An empty pattern returns the text unchanged, as it would otherwise
// match without advancing.
std::string StringReplace(std::string_view s, std::string_view oldPattern, std::string_view newPattern,
                          unsigned flags) {
    if (oldPattern.empty()) return std::string(s);
    // Upper-casing keeps the byte length of every character, so offsets in the
    // folded copies are offsets in the originals.
    std::string foldedS, foldedP;
    std::string_view hay = s, pat = oldPattern;
    if (flags & rfIgnoreCase) {
        foldedS = AnsiUpperCase(s);
        foldedP = AnsiUpperCase(oldPattern);
        hay = foldedS;
        pat = foldedP;
    }
    std::string out;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = hay.find(pat, from);
        if (at == std::string_view::npos) break;
        out.append(s.substr(from, at - from));
        out.append(newPattern);
        from = at + pat.size();
        if (!(flags & rfReplaceAll)) break;
    }
    out.append(s.substr(from));
    return out;
}

// The result counts from the start of s, not from offset1: Pos("a", "banana", 3) searches from
// index 2, finds index 3 and returns 4. An empty sub or an offset outside 1..size gives 0.
std::size_t Pos(std::string_view sub, std::string_view s, std::size_t offset1) {
    if (sub.empty() || offset1 < 1 || offset1 > s.size()) return 0;
    const std::size_t at = s.find(sub, offset1 - 1);
    return at == std::string_view::npos ? 0 : at + 1;
}

// An index of 0 is treated as 1 without shortening count. The check against the size must come
// before substr, which throws when the start lies past the end.
std::string Copy(std::string_view s, std::size_t index1, std::size_t count) {
    if (index1 < 1) index1 = 1;
    if (index1 > s.size()) return {};
    return std::string(s.substr(index1 - 1, count));
}

std::string LeftStr(std::string_view s, std::size_t count) { return std::string(s.substr(0, count)); }

std::string RightStr(std::string_view s, std::size_t count) {
    if (count >= s.size()) return std::string(s);
    return std::string(s.substr(s.size() - count));
}

// Needs no length check: substr clips, so a text shorter than sub simply compares unequal.
bool StartsStr(std::string_view sub, std::string_view s) { return s.substr(0, sub.size()) == sub; }

bool EndsStr(std::string_view sub, std::string_view s) {
    return sub.size() <= s.size() && s.substr(s.size() - sub.size()) == sub;
}

// Compares as many bytes of s as sub has, so both sides must have the same byte length to match.
bool StartsText(std::string_view sub, std::string_view s) {
    return sub.size() <= s.size() && AnsiSameText(s.substr(0, sub.size()), sub);
}

bool EndsText(std::string_view sub, std::string_view s) {
    return sub.size() <= s.size() && AnsiSameText(s.substr(s.size() - sub.size()), sub);
}

bool ContainsStr(std::string_view s, std::string_view sub) { return s.find(sub) != std::string_view::npos; }

// Folds complete copies of both texts on each call. An empty sub is found in every text.
bool ContainsText(std::string_view s, std::string_view sub) {
    return AnsiUpperCase(s).find(AnsiUpperCase(sub)) != std::string::npos;
}

std::string QuotedStr(std::string_view s, char quote) {
    std::string out;
    out.reserve(s.size() + 2);
    out += quote;
    for (char c : s) {
        out += c;
        if (c == quote) out += quote;
    }
    out += quote;
    return out;
}

// Removes the outer quotes and turns doubled ones into one: 'it''s' becomes it's. Text behind the
// closing quote is dropped when something was read before it, so 'ab'cd gives ab. A text without
// an opening quote, or one like 'ab with no closing quote, comes back unchanged.
std::string AnsiDequotedStr(std::string_view s, char quote) {
    if (s.empty()) return {};
    std::string result;
    std::size_t p = 0;
    if (s[0] == quote) {
        p = 1;
        while (p < s.size()) {
            if (s[p] == quote) {
                // A quote directly followed by another is content, so this test has to come before
                // the one that ends the text.
                if (p + 1 < s.size() && s[p + 1] == quote) {
                    result += quote;
                    p += 2;
                    continue;
                }
                ++p;  // closing quote
                break;
            }
            result += s[p++];
        }
    }
    // Not a well-formed quoted text: the text itself.
    if ((result.empty() || p >= s.size()) && (s[0] != quote || s.back() != quote)) return std::string(s);
    return result;
}

std::string DupeString(std::string_view s, std::size_t count) {
    std::string out;
    out.reserve(s.size() * count);
    for (std::size_t i = 0; i < count; ++i) out.append(s);
    return out;
}

// Reverses code points rather than bytes, since reversing the bytes of a multi-byte character
// would make it invalid.
std::string ReverseString(std::string_view s) {
    if (!IsValidUtf8(s)) {  // malformed text: byte by byte
        std::string r(s);
        std::reverse(r.begin(), r.end());
        return r;
    }
    std::u32string chars = Utf8ToU32(s);
    std::reverse(chars.begin(), chars.end());
    return U32ToUtf8(chars);
}

// An empty text gives no items, yet "a," gives "a" and an empty item, and "a,,b" gives three.
// Separators are matched as single bytes, so they must be ASCII: a multi-byte separator would
// split inside characters sharing one of its bytes.
std::vector<std::string> SplitString(std::string_view s, std::string_view separators) {
    std::vector<std::string> out;
    if (s.empty()) return out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (separators.find(s[i]) != std::string_view::npos) {
            out.emplace_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    out.emplace_back(s.substr(start));
    return out;
}

std::string JoinStrings(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out.append(separator);
        out.append(items[i]);
    }
    return out;
}

std::string OnlyDigits(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

bool IsDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Collects the bits without leaving early, so the cost depends on the length only and not on where
// a non-ASCII byte stands.
bool IsAscii(std::string_view s) {
    // The bytes or-ed together eight at a time; the top bit of any byte shows.
    const char* p = s.data();
    const std::size_t n = s.size();
    std::size_t i = 0;
    std::uint64_t bits = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        // Copying the eight bytes avoids an unaligned read through a cast pointer.
        std::memcpy(&word, p + i, 8);
        bits |= word;
    }
    for (; i < n; ++i) bits |= static_cast<unsigned char>(p[i]);
    return (bits & 0x8080808080808080ULL) == 0;
}

// "\r\n" is consumed as one break, while "\n\r" counts as two.
std::string AdjustLineBreaks(std::string_view s, std::string_view lineBreak) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
            out.append(lineBreak);
        } else if (s[i] == '\n') {
            out.append(lineBreak);
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string ExtractFilePath(std::string_view fileName) {
    const std::size_t d = LastDelim(fileName);
    return d == std::string_view::npos ? std::string() : std::string(fileName.substr(0, d + 1));
}

// For "/usr/lib" the last delimiter is at 4 and the result is "/usr". For "/x" it is at 0, so end
// stays 1 and the result is "/".
std::string ExtractFileDir(std::string_view fileName) {
    const std::size_t d = LastDelim(fileName);
    if (d == std::string_view::npos) return {};
    std::size_t end = d + 1;
    // The root keeps its separator; "a//b" drops only the last one.
    if (d > 0 && !IsPathDelim(fileName[d - 1])) end = d;
    return std::string(fileName.substr(0, end));
}

std::string ExtractFileName(std::string_view fileName) {
    const std::size_t d = LastDelim(fileName);
    return std::string(d == std::string_view::npos ? fileName : fileName.substr(d + 1));
}

// The dot must lie behind the last delimiter: "conf.d/readme" has no extension although it
// contains a dot. Only the last dot counts, so "a.tar.gz" gives ".gz", and a name such as
// ".profile" is entirely extension.
std::string ExtractFileExt(std::string_view fileName) {
    const std::size_t name = LastDelim(fileName);
    const std::size_t from = name == std::string_view::npos ? 0 : name + 1;
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot < from) return {};
    return std::string(fileName.substr(dot));
}

// ext is appended as given, so it must bring its own dot; an empty ext just removes the old one.
std::string ChangeFileExt(std::string_view fileName, std::string_view ext) {
    const std::string old = ExtractFileExt(fileName);
    return std::string(fileName.substr(0, fileName.size() - old.size())) + std::string(ext);
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
    // An empty path stays empty (the current folder), so "" + name stays relative.
    if (path.empty() || IsPathDelim(path.back())) return std::string(path);
    return std::string(path) + "/";
}

// Removes one delimiter at most and leaves a lone "/" alone, because without it the root would
// become the empty path.
std::string ExcludeTrailingPathDelimiter(std::string_view path) {
    if (path.size() > 1 && IsPathDelim(path.back())) return std::string(path.substr(0, path.size() - 1));
    return std::string(path);
}

// Anything that is not a directory counts as a file, devices and pipes included. stat follows
// symbolic links, so a link whose target is gone reads as missing, as does a path that cannot be
// examined.
bool FileExists(const std::string& fileName) {
    struct stat st;
    return !fileName.empty() && ::stat(fileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& dir) {
    struct stat st;
    return !dir.empty() && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates missing parents first by recursion, which ends at a folder that exists, at a name
// without a parent part, or at the root, whose parent is itself.
bool ForceDirectories(const std::string& dir) {
    std::string d = ExcludeTrailingPathDelimiter(dir);
    if (d.empty()) return false;
    if (DirectoryExists(d)) return true;
    const std::string parent = ExtractFileDir(d);
    if (!parent.empty() && parent != d && !ForceDirectories(parent)) return false;
    // mkdir also fails when another process has created the folder in the meantime; the second
    // check counts that as success.
    return ::mkdir(d.c_str(), 0777) == 0 || DirectoryExists(d);
}

bool DeleteFile(const std::string& fileName) { return ::unlink(fileName.c_str()) == 0; }

std::int64_t FileSizeOf(const std::string& fileName) {
    struct stat st;
    if (::stat(fileName.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
    return st.st_size;
}

// Reads until a short block instead of asking for the size first, so it also works for files whose
// reported size is not their content length, such as those under /proc.
std::string ReadFileBytes(const std::string& fileName) {
    std::FILE* f = std::fopen(fileName.c_str(), "rb");
    if (!f) throw EInOutError("Cannot open file \"" + fileName + "\". " + ErrnoText(errno));
    std::string out;
    char buf[65536];
    for (;;) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, f);
        out.append(buf, n);
        // A short count means either the end of the file or an error; ferror below tells them
        // apart.
        if (n < sizeof buf) break;
    }
    const bool failed = std::ferror(f) != 0;
    // Saved before fclose, which may overwrite errno.
    const int err = errno;
    std::fclose(f);
    if (failed) throw EInOutError("Cannot read file \"" + fileName + "\". " + ErrnoText(err));
    return out;
}

// Opening with "wb" empties an existing file before the first byte is written.
void WriteFileBytes(const std::string& fileName, std::string_view bytes) {
    std::FILE* f = std::fopen(fileName.c_str(), "wb");
    if (!f) throw EInOutError("Cannot create file \"" + fileName + "\". " + ErrnoText(errno));
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    int err = errno;
    // stdio buffers the data, so a full disk may show only when fclose flushes it; its result
    // counts as much as that of fwrite. The error of the first failing step is the one reported.
    const bool closed = std::fclose(f) == 0;
    if (!closed && ok) err = errno;
    if (!ok || !closed) throw EInOutError("Cannot write file \"" + fileName + "\". " + ErrnoText(err));
}

std::string GetTempDirectory() {
    const char* t = std::getenv("TMPDIR");
    // A TMPDIR that is set but empty is treated like one that is not set.
    std::string dir = (t && *t) ? t : "/tmp";
    return IncludeTrailingPathDelimiter(dir);
}

// The name, read from the system the first time; called with the lock held.
static const std::string& ProgramNameLocked() {
    std::string& name = ProgramNameSlot();
    if (name.empty()) {
        char buf[PATH_MAX];
        // readlink adds no terminating zero, so the name is built from the returned length. On
        // failure the slot stays empty and the next call tries again.
        const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n > 0) name.assign(buf, static_cast<std::size_t>(n));
    }
    return name;
}

// Returns a copy made under the lock, because SetProgramFileName may change the slot as soon as
// the lock is released.
std::string ProgramFileName() {
    std::lock_guard<std::mutex> lock(ProgramMutex());
    return ProgramNameLocked();
}

std::shared_ptr<const std::string> SharedProgramFileName() {
    std::lock_guard<std::mutex> lock(ProgramMutex());
    auto& shared = SharedProgramNameSlot();
    const std::string& name = ProgramNameLocked();
    // Made anew after a change of the name (or while it is still unknown).
    if (!shared || *shared != name) shared = std::make_shared<const std::string>(name);
    return shared;
}

// Callers that already hold the shared text keep the old name, since only the slot's own reference
// is dropped. Setting an empty name makes the next query read it from the system again.
void SetProgramFileName(const std::string& fileName) {
    std::lock_guard<std::mutex> lock(ProgramMutex());
    ProgramNameSlot() = fileName;
    SharedProgramNameSlot().reset();
}

std::string ComputerName() {
    // Zero-filled and passed one byte short, so the text stays terminated even if the host name is
    // cut off.
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0) return {};
    return buf;
}

// Looks up the effective user first and falls back to the USER variable, then to an empty text.
// pw_name points into buf, so it has to be copied into the returned string before the function
// ends.
std::string UserName() {
    struct passwd pw;
    struct passwd* found = nullptr;
    char buf[4096];
    if (::getpwuid_r(::geteuid(), &pw, buf, sizeof buf, &found) == 0 && found && found->pw_name) return found->pw_name;
    const char* u = std::getenv("USER");
    return u ? u : "";
}

std::uint32_t CurrentProcessId() { return static_cast<std::uint32_t>(::getpid()); }

}  // namespace rtl
