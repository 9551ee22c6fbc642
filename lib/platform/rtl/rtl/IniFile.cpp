#include "rtl/IniFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "rtl/CodePage.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace rtl {
namespace {

// The file as lines of UTF-8 text, with what is needed to write it back the
// way it was stored.
struct IniText {
    std::vector<std::string> lines;
    bool cp1252 = false;  // stored as Windows-1252 (not valid UTF-8)
    bool bom = false;     // stored with a UTF-8 byte-order mark
};

constexpr std::string_view kBom = "\xEF\xBB\xBF";

IniText Parse(std::string_view bytes) {
    IniText t;
    if (bytes.substr(0, 3) == kBom) {
        t.bom = true;
        bytes.remove_prefix(3);
    }
    std::string text;
    if (IsValidUtf8(bytes)) {
        text.assign(bytes);
    } else {
        t.cp1252 = true;
        text = Cp1252ToUtf8(bytes);
    }
    std::size_t p = 0;
    while (p < text.size()) {
        const std::size_t start = p;
        while (p < text.size() && text[p] != '\r' && text[p] != '\n') ++p;
        t.lines.emplace_back(text, start, p - start);
        if (p < text.size() && text[p] == '\r') ++p;
        if (p < text.size() && text[p] == '\n') ++p;
    }
    return t;
}

// Lines end with "\r\n": programs of the suite on Windows share these files.
std::string Serialize(const IniText& t) {
    std::string text;
    for (const auto& line : t.lines) {
        text += line;
        text += "\r\n";
    }
    std::string out = t.bom ? std::string(kBom) : std::string();
    out += t.cp1252 ? Utf8ToCp1252(text) : text;
    return out;
}

// "[name]" (text after the closing bracket is ignored).
bool SectionOf(const std::string& line, std::string& name) {
    const std::string t = TrimLeft(line);
    if (t.empty() || t[0] != '[') return false;
    const std::size_t close = t.find(']');
    name = Trim(std::string_view(t).substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return true;
}

// "key=value"; comment lines (";") and lines without "=" hold no key.
bool KeyOf(const std::string& line, std::string& key, std::string* value = nullptr) {
    const std::string t = TrimLeft(line);
    if (t.empty() || t[0] == ';' || t[0] == '[') return false;
    const std::size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    key = TrimRight(std::string_view(t).substr(0, eq));
    if (key.empty()) return false;
    if (value) *value = Trim(std::string_view(t).substr(eq + 1));
    return true;
}

// A value enclosed in a pair of quotes is read without them.
std::string Unquote(std::string v) {
    if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) return v.substr(1, v.size() - 2);
    return v;
}

bool SameName(std::string_view a, std::string_view b) { return AnsiSameText(a, b); }

// The lines [header + 1, end) of the first section with that name; false when absent.
bool FindSection(const IniText& t, const std::string& section, std::size_t& header, std::size_t& end) {
    std::string name;
    for (std::size_t i = 0; i < t.lines.size(); ++i) {
        if (!SectionOf(t.lines[i], name) || !SameName(name, section)) continue;
        header = i;
        end = i + 1;
        while (end < t.lines.size() && !SectionOf(t.lines[end], name)) ++end;
        return true;
    }
    return false;
}

// Index of the key's line in the section, or npos.
std::size_t FindKey(const IniText& t, std::size_t header, std::size_t end, const std::string& key,
                    std::string* value = nullptr) {
    std::string k;
    for (std::size_t i = header + 1; i < end; ++i)
        if (KeyOf(t.lines[i], k, value) && SameName(k, key)) return i;
    return std::string::npos;
}

// Line breaks inside a value would split it into other keys or sections.
std::string OneLine(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c == '\r' || c == '\n') c = ' ';
    return out;
}

class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd_; }
    // Closes and reports whether closing succeeded.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool ReadAll(int fd, std::string& out) {
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        out.append(buf, static_cast<std::size_t>(n));
    }
}

bool WriteAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void LockFile(int fd, int op) {
    // Serialises readers and writers of this machine; where the file system
    // offers no locks the file is used without them.
    while (::flock(fd, op) != 0 && errno == EINTR) {
    }
}

[[noreturn]] void ReadError(const std::string& fileName) { throw EIniFileException("Unable to read from " + fileName); }
[[noreturn]] void WriteError(const std::string& fileName) { throw EIniFileException("Unable to write to " + fileName); }

// The file's current text; a missing file reads as empty.
IniText Load(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return {};
        ReadError(fileName);
    }
    FileHandle f(fd);
    LockFile(fd, LOCK_SH);
    std::string bytes;
    if (!ReadAll(fd, bytes)) ReadError(fileName);
    return Parse(bytes);
}

// Reads the file, applies `edit` and writes the result at once, all under an
// exclusive lock so that another writer on this machine does not interleave.
// `edit` returns whether it changed anything. With create unset, a missing
// file is left missing.
template <class Edit>
void Modify(const std::string& fileName, bool create, Edit edit) {
    const int fd = ::open(fileName.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
    if (fd < 0) {
        if (!create && (errno == ENOENT || errno == ENOTDIR)) return;
        WriteError(fileName);
    }
    FileHandle f(fd);
    LockFile(fd, LOCK_EX);
    std::string bytes;
    if (!ReadAll(fd, bytes)) WriteError(fileName);
    IniText t = Parse(bytes);
    if (!edit(t)) return;
    const std::string out = Serialize(t);
    // Overwrite first and cut after, so a failed write never leaves the file empty.
    if (!WriteAll(fd, out) || ::ftruncate(fd, static_cast<off_t>(out.size())) != 0) WriteError(fileName);
    if (!f.Close()) WriteError(fileName);
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

std::string TIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
    const IniText t = Load(fileName_);
    std::size_t header, end;
    if (!FindSection(t, section, header, end)) return def;
    std::string value;
    if (FindKey(t, header, end, key, &value) == std::string::npos) return def;
    return Unquote(value);
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
    const std::string sec = OneLine(section), k = OneLine(key), v = OneLine(value);
    Modify(fileName_, true, [&](IniText& t) {
        std::size_t header, end;
        if (!FindSection(t, sec, header, end)) {
            t.lines.push_back("[" + sec + "]");
            t.lines.push_back(k + "=" + v);
            return true;
        }
        std::string existing;
        const std::size_t at = FindKey(t, header, end, k);
        if (at != std::string::npos) {
            KeyOf(t.lines[at], existing);
            const std::string line = existing + "=" + v;
            if (t.lines[at] == line) return false;
            t.lines[at] = line;
            return true;
        }
        // A new key goes after the section's last line that is not blank.
        std::size_t insert = end;
        while (insert > header + 1 && Trim(t.lines[insert - 1]).empty()) --insert;
        t.lines.insert(t.lines.begin() + static_cast<std::ptrdiff_t>(insert), k + "=" + v);
        return true;
    });
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
    std::string s = ReadString(section, key, "");
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s = "$" + s.substr(2);
    return StrToIntDef(s, def);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, IntToStr(value));
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

double TIniFile::ReadFloat(const std::string& section, const std::string& key, double def) const {
    const std::string s = ReadString(section, key, "");
    double v;
    return !s.empty() && TryStrToFloat(s, v) ? v : def;
}

void TIniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
    WriteString(section, key, FloatToStr(value));
}

TDateTime TIniFile::ReadDateTime(const std::string& section, const std::string& key, TDateTime def) const {
    const std::string s = ReadString(section, key, "");
    TDateTime v;
    return !s.empty() && TryStrToDateTime(s, v) ? v : def;
}

void TIniFile::WriteDateTime(const std::string& section, const std::string& key, TDateTime value) {
    WriteString(section, key, DateTimeToStr(value));
}

TDateTime TIniFile::ReadDate(const std::string& section, const std::string& key, TDateTime def) const {
    const std::string s = ReadString(section, key, "");
    TDateTime v;
    return !s.empty() && TryStrToDate(s, v) ? v : def;
}

void TIniFile::WriteDate(const std::string& section, const std::string& key, TDateTime value) {
    WriteString(section, key, DateToStr(value));
}

bool TIniFile::SectionExists(const std::string& section) const {
    // As in the original: a section exists when it holds at least one key.
    TStringList keys;
    ReadSection(section, keys);
    return keys.Count() > 0;
}

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
    const IniText t = Load(fileName_);
    std::size_t header, end;
    return FindSection(t, section, header, end) && FindKey(t, header, end, key) != std::string::npos;
}

void TIniFile::ReadSection(const std::string& section, TStringList& keys) const {
    keys.Clear();
    const IniText t = Load(fileName_);
    std::size_t header, end;
    if (!FindSection(t, section, header, end)) return;
    std::string k;
    for (std::size_t i = header + 1; i < end; ++i)
        if (KeyOf(t.lines[i], k)) keys.Add(k);
}

void TIniFile::ReadSections(TStringList& sections) const {
    sections.Clear();
    const IniText t = Load(fileName_);
    std::vector<std::string> seen;
    std::string name;
    for (const auto& line : t.lines) {
        if (!SectionOf(line, name)) continue;
        bool dup = false;
        for (const auto& s : seen) dup = dup || SameName(s, name);
        if (dup) continue;
        seen.push_back(name);
        sections.Add(name);
    }
}

void TIniFile::ReadSectionValues(const std::string& section, TStringList& values) const {
    values.Clear();
    const IniText t = Load(fileName_);
    std::size_t header, end;
    if (!FindSection(t, section, header, end)) return;
    std::string k;
    for (std::size_t i = header + 1; i < end; ++i) {
        if (!KeyOf(t.lines[i], k)) continue;
        std::string v;
        FindKey(t, header, end, k, &v);  // a repeated key reads its first value
        values.Add(k + "=" + Unquote(v));
    }
}

void TIniFile::EraseSection(const std::string& section) {
    Modify(fileName_, false, [&](IniText& t) {
        bool changed = false;
        std::size_t header, end;
        while (FindSection(t, section, header, end)) {
            t.lines.erase(t.lines.begin() + static_cast<std::ptrdiff_t>(header),
                          t.lines.begin() + static_cast<std::ptrdiff_t>(end));
            changed = true;
        }
        return changed;
    });
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
    Modify(fileName_, false, [&](IniText& t) {
        std::size_t header, end;
        if (!FindSection(t, section, header, end)) return false;
        bool changed = false;
        for (std::size_t at; (at = FindKey(t, header, end, key)) != std::string::npos; --end) {
            t.lines.erase(t.lines.begin() + static_cast<std::ptrdiff_t>(at));
            changed = true;
        }
        return changed;
    });
}

}  // namespace rtl
