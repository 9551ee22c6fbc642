/*
 * Measures files and reads their version from the JSON package note inside ELF files. A version
 * query passes through one chain: the name is resolved to a path, the section headers and then the
 * program headers are searched for the note, and its JSON is turned into two packed 32-bit numbers
 * and four flags. The public version functions are layered on that result, each unpacking or
 * formatting what the one below returns. The size query is separate: it takes wildcards but does
 * not search the library folders.
 */
#include "uArquivos.h"

#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <vector>

#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"

namespace core {

namespace {

std::string Slashes(std::string name) {
    for (char& c : name)
        if (c == '\\') c = '/';
    return name;
}

std::int64_t SizeOf(const std::string& path) {
    // stat follows symbolic links, so a link reports its target's size, and a dangling link gives
    // -1.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    if (S_ISDIR(st.st_mode)) return 0;
    return static_cast<std::int64_t>(st.st_size);
}

// ---- ELF package-metadata note

constexpr std::uint32_t kNotePackage = 0xcafe1a7e;
// Sections and segments number their note type differently, so each table scan needs its own
// constant.
constexpr std::uint32_t kShtNote = 7;
constexpr std::uint32_t kPtNote = 4;
// Upper limit on the buffer allocated for a size field taken from the file; larger note blocks are
// skipped.
constexpr std::size_t kMaxNoteBytes = 1 << 20;

// ms and ls mean something only when hasFixed is true; the flags are filled in even without a
// usable version.
struct VersionInfo {
    bool hasFixed = false;
    std::uint32_t ms = 0, ls = 0;
    bool debug = false, preRelease = false, privateBuild = false, specialBuild = false;
};

class Reader {
public:
    explicit Reader(std::ifstream& in) : in_(in) {}
    bool Read(std::uint64_t offset, std::size_t size, std::string& out) {
        out.assign(size, '\0');
        // A short read leaves the stream in a failed state; without this reset the next seek would
        // fail too, including the retry with a smaller header size.
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        if (!in_) return false;
        in_.read(out.data(), static_cast<std::streamsize>(size));
        return static_cast<std::size_t>(in_.gcount()) == size;
    }

private:
    std::ifstream& in_;
};

// Assembles a little-endian number, so the bytes 34 12 give 0x1234. A field reaching past the
// buffer reads as 0, which lets callers parse short data without their own bounds checks. The cast
// to unsigned char keeps bytes above 0x7F from being sign-extended.
std::uint64_t Le(const std::string& b, std::size_t at, std::size_t width) {
    std::uint64_t v = 0;
    if (at + width > b.size()) return 0;
    for (std::size_t i = 0; i < width; ++i) v |= std::uint64_t(static_cast<unsigned char>(b[at + i])) << (8 * i);
    return v;
}

// The JSON text of the first FDO package note in a block of notes, or "".
std::string FindPackageNote(const std::string& notes) {
    std::size_t at = 0;
    while (at + 12 <= notes.size()) {
        const std::uint64_t namesz = Le(notes, at, 4), descsz = Le(notes, at + 4, 4), type = Le(notes, at + 8, 4);
        at += 12;
        // Name and description are each padded to 4 bytes: with at = 12, namesz 4 and descsz 21,
        // the description starts at 16 and the next note at 40.
        const std::uint64_t nameEnd = at + ((namesz + 3) & ~std::uint64_t(3));
        const std::uint64_t descEnd = nameEnd + ((descsz + 3) & ~std::uint64_t(3));
        // Tested with the unpadded description size, so a last note whose trailing padding is
        // absent is still accepted.
        if (nameEnd > notes.size() || nameEnd + descsz > notes.size()) break;
        const std::string name = notes.substr(at, static_cast<std::size_t>(namesz));
        if (type == kNotePackage && std::strcmp(name.c_str(), "FDO") == 0) {
            std::string desc = notes.substr(static_cast<std::size_t>(nameEnd), static_cast<std::size_t>(descsz));
            // Drops the terminator and any padding counted in the description, leaving only the
            // JSON text.
            const auto nul = desc.find('\0');
            if (nul != std::string::npos) desc.resize(nul);
            return desc;
        }
        at = static_cast<std::size_t>(descEnd);
    }
    return {};
}

// The package note's JSON of an ELF file (little-endian, 32 or 64 bits), or "".
std::string ReadPackageNote(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    Reader r(in);
    std::string h;
    // A 32-bit ELF header has 52 bytes, a 64-bit one 64; the second attempt admits files too short
    // for the larger read.
    if (!r.Read(0, 64, h) && !r.Read(0, 52, h)) return {};
    // The literal is split because E and F are hex digits and would otherwise be absorbed into the
    // \x7f escape. Byte 5 must be 1, the little-endian mark, since Le decodes no other order.
    if (h.compare(0, 4,
                  "\x7f"
                  "ELF") != 0 ||
        h[5] != 1)
        return {};
    const bool is64 = h[4] == 2;
    if (!is64 && h[4] != 1) return {};
    // The two classes store the same header fields at different offsets and widths, hence the
    // paired offsets from here on.
    const std::uint64_t shoff = is64 ? Le(h, 0x28, 8) : Le(h, 0x20, 4);
    const std::uint64_t shentsize = is64 ? Le(h, 0x3A, 2) : Le(h, 0x2E, 2);
    const std::uint64_t shnum = is64 ? Le(h, 0x3C, 2) : Le(h, 0x30, 2);
    const std::uint64_t phoff = is64 ? Le(h, 0x20, 8) : Le(h, 0x1C, 4);
    const std::uint64_t phentsize = is64 ? Le(h, 0x36, 2) : Le(h, 0x2A, 2);
    const std::uint64_t phnum = is64 ? Le(h, 0x38, 2) : Le(h, 0x2C, 2);

    std::string entry, notes;
    // The entry size must cover at least the standard header for the class; larger entries are
    // stepped over by their stated size. An unreadable entry ends this scan, but the segment scan
    // still follows.
    for (std::uint64_t i = 0; shoff != 0 && i < shnum && shentsize >= (is64 ? 64u : 40u); ++i) {
        if (!r.Read(shoff + i * shentsize, static_cast<std::size_t>(shentsize), entry)) break;
        if (Le(entry, 4, 4) != kShtNote) continue;
        const std::uint64_t off = is64 ? Le(entry, 0x18, 8) : Le(entry, 0x10, 4);
        const std::uint64_t size = is64 ? Le(entry, 0x20, 8) : Le(entry, 0x14, 4);
        if (size == 0 || size > kMaxNoteBytes || !r.Read(off, static_cast<std::size_t>(size), notes)) continue;
        std::string json = FindPackageNote(notes);
        if (!json.empty()) return json;
    }
    // Segments are the second source, for files whose section table is absent or yielded no
    // package note.
    for (std::uint64_t i = 0; phoff != 0 && i < phnum && phentsize >= (is64 ? 56u : 32u); ++i) {
        if (!r.Read(phoff + i * phentsize, static_cast<std::size_t>(phentsize), entry)) break;
        if (Le(entry, 0, 4) != kPtNote) continue;
        const std::uint64_t off = is64 ? Le(entry, 0x08, 8) : Le(entry, 0x04, 4);
        const std::uint64_t size = is64 ? Le(entry, 0x20, 8) : Le(entry, 0x10, 4);
        if (size == 0 || size > kMaxNoteBytes || !r.Read(off, static_cast<std::size_t>(size), notes)) continue;
        std::string json = FindPackageNote(notes);
        if (!json.empty()) return json;
    }
    return {};
}

// A bare name is looked for the way libraries are found.
std::string Locate(const std::string& fileName) {
    const std::string name = Slashes(fileName);
    // A name with a folder is used as given and never searched for.
    if (name.empty() || name.find('/') != std::string::npos) return name;
    std::vector<std::string> dirs;
    dirs.push_back(rtl::ExtractFilePath(rtl::ProgramFileName()));
    if (const char* env = std::getenv("LD_LIBRARY_PATH"))
        for (const auto& d : rtl::SplitString(env, ":"))
            if (!d.empty()) dirs.push_back(rtl::IncludeTrailingPathDelimiter(d));
    dirs.push_back("./");
    for (const char* d :
         {"/lib/", "/usr/lib/", "/lib/x86_64-linux-gnu/", "/usr/lib/x86_64-linux-gnu/", "/usr/local/lib/"})
        dirs.push_back(d);
    // The first regular file wins, so a copy beside the program hides one in LD_LIBRARY_PATH or
    // the system folders.
    for (const auto& d : dirs) {
        const std::string path = d + name;
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
    }
    return name;
}

// Takes the leading digits of one version component: "12rc1" gives 12, and a missing or
// non-numeric component gives 0. Only nine digits are converted, so strtoul cannot overflow, and
// the result is capped at 65535 to fit its 16-bit half.
std::uint16_t Part(const std::vector<std::string>& parts, std::size_t i) {
    if (i >= parts.size()) return 0;
    const std::string& p = parts[i];
    std::size_t n = 0;
    while (n < p.size() && p[n] >= '0' && p[n] <= '9') ++n;
    if (n == 0) return 0;
    const unsigned long v = std::strtoul(p.substr(0, std::min<std::size_t>(n, 9)).c_str(), nullptr, 10);
    return static_cast<std::uint16_t>(std::min<unsigned long>(v, 0xFFFF));
}

// False when the file has no version information.
bool ReadVersionInfo(const std::string& fileName, VersionInfo& info) {
    info = VersionInfo{};
    const std::string json = ReadPackageNote(Locate(fileName));
    if (json.empty()) return false;
    // With exceptions turned off, malformed JSON yields a discarded value, which the object test
    // below catches.
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (!doc.is_object()) return true;  // a note we cannot read: no fixed part
    auto flag = [&](const char* key) {
        // A key that is missing or not a JSON boolean counts as false; the type test also keeps
        // get from throwing.
        const auto it = doc.find(key);
        return it != doc.end() && it->is_boolean() && it->get<bool>();
    };
    info.debug = flag("debug");
    info.preRelease = flag("prerelease");
    info.privateBuild = flag("privatebuild");
    info.specialBuild = flag("specialbuild");
    const auto v = doc.find("version");
    if (v == doc.end() || !v->is_string()) return true;
    const std::string text = v->get<std::string>();
    // Text such as "v1.2" leaves hasFixed false, although the function still reports that a note
    // exists.
    if (text.empty() || text[0] < '0' || text[0] > '9') return true;
    const auto parts = rtl::SplitString(text, ".");
    info.hasFixed = true;
    info.ms = std::uint32_t(Part(parts, 0)) << 16 | Part(parts, 1);
    info.ls = std::uint32_t(Part(parts, 2)) << 16 | Part(parts, 3);
    return true;
}

}  // namespace

std::int64_t TamanhoArquivo(const std::string& fileName) {
    const std::string name = Slashes(fileName);
    if (name.find_first_of("*?") == std::string::npos) return SizeOf(name);
    glob_t g{};
    std::int64_t size = -1;
    // glob sorts its matches, so with several the alphabetically first one is measured.
    if (::glob(name.c_str(), GLOB_NOESCAPE, nullptr, &g) == 0 && g.gl_pathc > 0) size = SizeOf(g.gl_pathv[0]);
    ::globfree(&g);
    return size;
}

void GetVersaoArquivoMSLS(const std::string& fileName, std::uint32_t& ms, std::uint32_t& ls) {
    VersionInfo info;
    // The return value can be ignored: info is reset on entry, so hasFixed stays false when there
    // is no note.
    ReadVersionInfo(fileName, info);
    ms = info.hasFixed ? info.ms : 0;
    ls = info.hasFixed ? info.ls : 0;
}

void GetVersaoArquivo(const std::string& fileName, std::uint16_t& major, std::uint16_t& minor, std::uint16_t& release,
                      std::uint16_t& build) {
    std::uint32_t ms = 0, ls = 0;
    GetVersaoArquivoMSLS(fileName, ms, ls);
    major = static_cast<std::uint16_t>(ms >> 16);
    minor = static_cast<std::uint16_t>(ms & 0xFFFF);
    release = static_cast<std::uint16_t>(ls >> 16);
    build = static_cast<std::uint16_t>(ls & 0xFFFF);
}

std::string FormatarVersaoArquivo(const std::string& fileName, const std::string& format) {
    std::uint16_t major = 0, minor = 0, release = 0, build = 0;
    GetVersaoArquivo(fileName, major, minor, release, build);
    return rtl::Format(format, int(major), int(minor), int(release), int(build));
}

std::string VersaoArquivo(const std::string& fileName) { return FormatarVersaoArquivo(fileName, "%d.%d.%d.%d"); }

bool GetFileVersionFlags(const std::string& fileName, bool& debug, bool& preRelease, bool& privateBuild,
                         bool& specialBuild) {
    // Cleared first, so the flags are false both on a false return and when the exception below is
    // thrown.
    debug = preRelease = privateBuild = specialBuild = false;
    VersionInfo info;
    if (!ReadVersionInfo(fileName, info)) return false;
    if (!info.hasFixed) throw rtl::Exception("Can't read fixed file information");
    debug = info.debug;
    preRelease = info.preRelease;
    privateBuild = info.privateBuild;
    specialBuild = info.specialBuild;
    return true;
}

}  // namespace core
