/*
 * Backs the general helpers for text, numbers, variants, code checks, desktop addresses and
 * password scrambling. Where positions are counted here, UTF-8 is widened to UTF-32 and converted
 * back, so an index means a character and not a byte. WrapTextToLines sends its text through
 * BreaksToBlanks and, if asked, Collapse, then cuts it and hands the lines before the last to
 * Justify. OpenURL and OpenMailTo meet in OpenAddress, which checks the address and then runs the
 * launcher stored by SetDesktopLauncher or, without one, SpawnDetached. That launcher is shared
 * between threads and is guarded by launcherLock.
 */
#include "uUtils.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "rtl/CodePage.h"
#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "rtl/StrUtils.h"
#include "rtl/StringList.h"
#include "uExceptions.h"
#include "uString.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so that the child
// inherits our environment.
extern char** environ;

namespace core {

namespace {
std::u32string U32Utils(std::string_view s) { return rtl::Utf8ToU32(s); }
std::string U8Utils(std::u32string_view s) { return rtl::U32ToUtf8(s); }
}  // namespace

// ---------------------------------------------------------------- characters

bool IsCharInSet(char32_t c, std::string_view charSet) { return CharInSet(c, charSet); }

// The blank counts as a letter, so a name of several words passes character by character.
bool IsLetter(char32_t c) {
    if (c == U' ' || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')) return true;
    // In Latin-1 a small accented letter lies 32 above its capital, so one list serves both: é
    // (233) becomes 201. The sign ÷ (247) becomes 215, which the list does not hold.
    const char32_t upper = (c >= 224 && c <= 250) ? c - 32 : c;
    return (upper >= 192 && upper <= 195) || upper == 199 || upper == 201 || upper == 202 || upper == 205 ||
           (upper >= 211 && upper <= 213) || upper == 218;
}

bool IsDigit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool IsLetterOrDigit(char32_t c) { return IsLetter(c) || IsDigit(c); }
bool IsControlChar(char32_t c) { return c < 32; }

// ---------------------------------------------------------------- texts

std::string StrFrom(std::string_view text, int position) {
    const std::u32string s = U32Utils(text);
    // A position below 1 is taken as the start. Position 3 of "ação" gives index 2 and the tail
    // "ão".
    const std::size_t from = position < 1 ? 0 : static_cast<std::size_t>(position - 1);
    // substr throws when its start lies past the end, so this test must come first.
    if (from >= s.size()) return {};
    return U8Utils(std::u32string_view(s).substr(from));
}

std::string StrRight(std::string_view text, int count) { return TString::Right(text, count); }
std::string StrPadRightChar(std::string_view text, int width, char32_t c) {
    return TString::PadRightChar(text, width, c);
}
std::string StrPadRight(std::string_view text, int width) { return TString::PadRightChar(text, width, U' '); }
std::string StrPadLeftChar(std::string_view text, int width, char32_t c) {
    return TString::PadLeftChar(text, width, c);
}
std::string StrPadLeft(std::string_view text, int width) { return TString::PadLeftChar(text, width, U' '); }

std::string StrZero(std::int64_t number, int width) {
    const bool negative = number < 0;
    // The sign is removed in unsigned arithmetic because negating the smallest 64-bit number would
    // overflow; here it gives 2^63 as it should.
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
    std::string digits = std::to_string(magnitude);
    // A number longer than the width is never cut: 12345 with width 3 stays "12345". The sign is
    // added afterwards and is not counted in the width.
    if (width > 0 && digits.size() < static_cast<std::size_t>(width))
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

std::string OnlyDigits(std::string_view text) { return rtl::OnlyDigits(text); }

std::string FormatNumber(long double number, int decimals) {
    return rtl::FloatToStrF(number, rtl::FloatFormat::Number, 18, decimals);
}

std::string IncludeBackslash(std::string_view path) {
    std::string out(path);
    // An empty path becomes "/", since back() may not be called on an empty string.
    if (out.empty() || (out.back() != '/' && out.back() != '\\')) out += '/';
    return out;
}

std::string CapitalizeName(std::string_view text) { return TString::CapitalizeWords(text, " -."); }

namespace {

// Trimming drops all characters up to the blank, tabs and control characters included, but inside
// the text only runs of real blanks shrink; an inner tab stays.
std::u32string Collapse(std::u32string s) {
    // Trim.
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] <= U' ') ++b;
    while (e > b && s[e - 1] <= U' ') --e;
    s = s.substr(b, e - b);
    std::u32string out;
    for (char32_t c : s) {
        if (c == U' ' && !out.empty() && out.back() == U' ') continue;
        out.push_back(c);
    }
    return out;
}

// Line breaks ("\r\n", "\n" or "\r") become one blank each.
std::u32string BreaksToBlanks(std::u32string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == U'\r') {
            // Steps over the "\n" of a pair, which would otherwise give a second blank.
            if (i + 1 < s.size() && s[i + 1] == U'\n') ++i;
            out.push_back(U' ');
        } else if (s[i] == U'\n') {
            out.push_back(U' ');
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Widens a line to `width` by inserting one blank after each group of blanks,
// from the last group leftwards, starting again at the right end.
void Justify(std::u32string& line, std::size_t width) {
    // Without a blank there is nowhere to insert, and the loop below would have no valid position
    // to work from.
    if (line.size() >= width || line.find(U' ') == std::u32string::npos) return;
    std::size_t missing = width - line.size();
    std::ptrdiff_t p = static_cast<std::ptrdiff_t>(line.rfind(U' '));
    while (missing > 0) {
        // All groups have had their blank, so a new round begins at the right end of the line,
        // which has grown meanwhile.
        if (p < 0) p = static_cast<std::ptrdiff_t>(line.rfind(U' '));
        // Working leftwards keeps the positions of the groups still to come valid. "ab cd " at
        // width 8 lacks two: the first goes after the last blank, the second after the blank
        // behind "ab", giving "ab  cd  ".
        line.insert(static_cast<std::size_t>(p) + 1, 1, U' ');
        --missing;
        // Skips the whole group just widened, so that the next blank found belongs to another word
        // gap; -1 means that no group is left on the left.
        std::ptrdiff_t q = p;
        while (q >= 0 && line[static_cast<std::size_t>(q)] == U' ') --q;
        p = q < 0 ? -1 : static_cast<std::ptrdiff_t>(line.rfind(U' ', static_cast<std::size_t>(q)));
        if (p != -1 && static_cast<std::size_t>(p) == std::u32string::npos) p = -1;
    }
}

}  // namespace

void WrapTextToLines(std::string_view text, rtl::TStringList& lines, int width, bool collapse) {
    std::u32string rest = BreaksToBlanks(U32Utils(text));
    if (collapse) rest = Collapse(std::move(rest));
    // Must come before the conversion to an unsigned width, where a negative number would turn
    // huge and zero would make w - 1 wrap.
    if (width < 1) return;
    const std::size_t w = static_cast<std::size_t>(width);
    std::vector<std::u32string> out;
    // Each pass takes at least one character and at most w, so the loop ends and the remainder is
    // never empty after a cut.
    while (rest.size() > w) {
        std::size_t cut;  // characters taken into the line
        if (rest[w - 1] == U' ') {
            cut = w;
        } else {
            // The last blank inside the width stays at the end of the line. "ab cd efghi" at width
            // 8 has "f" as its eighth character and a blank at index 5, so the line is "ab cd "
            // and "efghi" remains. A word with no blank before it is cut hard at the width.
            const std::size_t blank = rest.rfind(U' ', w - 1);
            cut = blank == std::u32string::npos ? w : blank + 1;
        }
        out.push_back(rest.substr(0, cut));
        rest.erase(0, cut);
    }
    // The remainder is added even when empty, so an empty text yields one empty line.
    out.push_back(rest);
    // Justification waits until all cuts are made, because only then is the last line known, which
    // keeps its natural length.
    if (out.size() >= 2)
        for (std::size_t i = 0; i + 1 < out.size(); ++i) Justify(out[i], w);
    for (const auto& line : out) lines.Add(U8Utils(line));
}

// ---------------------------------------------------------------- numbers and variants

long double TruncTo(int power, long double value) {
    // Negating first makes the tolerance push away from zero on both sides; added directly to a
    // negative number it would pull towards zero.
    if (value < 0) return -TruncTo(power, -value);
    const double unit = std::pow(10.0, power);
    // The tolerance makes up for binary fractions: 0.29 / 0.01 comes out just under 29 and would
    // be cut to 28. With power 1, 128 becomes 12.8001, then 12, then 120.
    return std::trunc(value / unit + 0.0001L) * unit;
}

bool IsBitSet(std::uint32_t value, int bit) {
    // Shifting a 32-bit value by a negative count or by 32 and more is undefined, so such bits
    // read as not set.
    if (bit < 0 || bit > 31) return false;
    return ((value >> bit) & 1u) != 0;
}

rtl::Variant NullIf(const rtl::Variant& value, const rtl::Variant& sentinel) {
    return value == sentinel ? rtl::Variant::Null() : value;
}

rtl::Variant IfNull(const rtl::Variant& value, const rtl::Variant& def) { return rtl::VarIsNull(value) ? def : value; }

namespace {

// The offset of local time from UTC today, as a fraction of a day.
rtl::TDateTime LocalOffsetToday() {
    // Going to UTC and back yields the offset in force now, such as -0.125 for a zone three hours
    // behind UTC.
    const rtl::TDateTime utc = rtl::LocalToUtc(rtl::Now());
    return rtl::UtcToLocal(utc) - utc;
}

}  // namespace

rtl::Variant JsonToVariant(const nlohmann::json* value) {
    if (value == nullptr || value->is_null()) return rtl::Variant::Null();
    if (value->is_boolean()) return rtl::Variant(value->get<bool>());
    if (value->is_number_float()) return rtl::Variant(value->get<double>());
    // Must stand before the is_number_integer test, which is also true for unsigned numbers;
    // reading a large one as signed would change its value.
    if (value->is_number_unsigned()) {
        const auto u = value->get<std::uint64_t>();
        // Too large for a signed 64-bit integer, so it goes on as a double, which may round the
        // last digits.
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return rtl::Variant(static_cast<double>(u));
        return rtl::Variant(static_cast<std::int64_t>(u));
    }
    if (value->is_number_integer()) return rtl::Variant(value->get<std::int64_t>());
    if (value->is_string()) {
        const std::string& s = value->get_ref<const std::string&>();
        // The patterns are static because building a regex is costly; they are compiled on the
        // first text seen. regex_match demands that the whole text fit, so a date inside a
        // sentence stays text.
        static const std::regex dateTime(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)");
        static const std::regex dateOnly(R"(\d{4}-\d{2}-\d{2})");
        static const std::regex timeOnly(R"(T?(\d{2}:\d{2}:\d{2}\.\d{3})Z)");
        std::smatch m;
        if (std::regex_match(s, dateTime))
            return rtl::Variant::FromDate(rtl::UtcToLocal(DecodeDateTimeMask(s, "yyyy-mm-ddThh:nn:ss,zzz")));
        // A plain date names no time zone and is not shifted; in a zone behind UTC a shift would
        // move it to the day before.
        if (std::regex_match(s, dateOnly)) return rtl::Variant::FromDate(DecodeDateTimeMask(s, "yyyy-mm-dd"));
        if (std::regex_match(s, m, timeOnly)) {
            rtl::TDateTime t = DecodeDateTimeMask(m[1].str(), "hh:nn:ss,zzz") + LocalOffsetToday();
            // Brings the shifted time back into one day. 01:30 UTC at three hours behind is 0.0625
            // - 0.125 = -0.0625; taking away its floor, -1, gives 0.9375, which is 22:30.
            t -= std::floor(t);
            return rtl::Variant::FromDate(t);
        }
        return rtl::Variant(s);
    }
    return rtl::Variant(value->dump());
}

rtl::Variant JsonToVariant(const nlohmann::json& value) { return JsonToVariant(&value); }

// ---------------------------------------------------------------- validators

namespace {

// Each character must match the picture: a digit stands as "9", a capital
// letter as "A", any other character as itself.
bool FitsPicture(std::string_view text, std::string_view picture) {
    if (text.size() != picture.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9')
            c = '9';
        else if (c >= 'A' && c <= 'Z')
            c = 'A';
        if (c != picture[i]) return false;
    }
    return true;
}

}  // namespace

bool ValidarCodigoFatura(std::string_view text) {
    // Guarantees twelve characters with digits in their places, so the substr, stoi and text[11]
    // below cannot fail.
    if (!FitsPicture(text, "999-999999/A")) return false;
    // "123-202405/B" gives the period "202405", split into year 2024 and month 5. Six zeros skip
    // the range test.
    const std::string_view period = text.substr(4, 6);
    if (period != "000000") {
        const int year = std::stoi(std::string(period.substr(0, 4)));
        const int month = std::stoi(std::string(period.substr(4, 2)));
        if (year < 2000 || year > 3000 || month < 1 || month > 12) return false;
    }
    return std::string_view("ABCDI").find(text[11]) != std::string_view::npos;
}

bool ValidarNCM(std::string_view text) {
    return FitsPicture(text, "99") || FitsPicture(text, "99999999") || FitsPicture(text, "99999999-9");
}

// ---------------------------------------------------------------- program and desktop

std::string GetExeDir() { return rtl::ExtractFilePath(rtl::ProgramFileName()); }

std::string GetTempDir() { return rtl::GetTempDirectory(); }

namespace {

// True means only that the process was started; how it ends is not reported.
bool SpawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    // The pointers refer to the strings in argv, which outlive the call. posix_spawnp takes
    // non-const pointers but does not change the texts, and needs the closing null pointer to find
    // the end of the list.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    // The desktop opener returns at once; reap it so that it leaves no zombie.
    std::thread([pid] {
        // The pid is captured by value because the function has usually returned by the time the
        // child ends.
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return true;
}

// Held while the stored launcher is read or replaced.
std::mutex launcherLock;
TDesktopLauncher& Launcher() {
    // Created on first use, so it is ready even for a caller that runs during static
    // initialization.
    static TDesktopLauncher launcher;
    return launcher;
}

void OpenAddress(const std::string& address) {
    // Read as unsigned, since with signed char the bytes of accented UTF-8 letters would be
    // negative and count as control characters.
    for (unsigned char c : address)
        if (c < 32 || c == 127) throw EArgumentoInvalido(rtl::Format("Endereço não permitido: %s", address));
    bool allowed = false;
    // The scheme alone is not enough: "mailto:" with nothing after it is refused, which is how a
    // blank address in OpenMailTo ends.
    for (std::string_view scheme : {"http://", "https://", "mailto:"})
        if (rtl::StartsText(scheme, address) && address.size() > scheme.size()) allowed = true;
    if (!allowed) throw EArgumentoInvalido(rtl::Format("Endereço não permitido: %s", address));
    TDesktopLauncher launcher;
    {
        std::lock_guard<std::mutex> guard(launcherLock);
        // The launcher is copied under the lock and called outside it, so a slow one blocks nobody
        // and one that calls SetDesktopLauncher cannot deadlock.
        launcher = Launcher();
    }
    const std::vector<std::string> argv{"xdg-open", address};
    const bool started = launcher ? launcher(argv) : SpawnDetached(argv);
    if (!started) throw EOperationError(rtl::Format("Não foi possível abrir o endereço: %s", address));
}

}  // namespace

void SetDesktopLauncher(TDesktopLauncher launcher) {
    std::lock_guard<std::mutex> guard(launcherLock);
    Launcher() = std::move(launcher);
}

void OpenURL(const std::string& address) { OpenAddress(rtl::Trim(address)); }

void OpenMailTo(const std::string& address) { OpenAddress("mailto:" + rtl::Trim(address)); }

// ---------------------------------------------------------------- password scrambler

namespace {

// Fixed for the life of the stored passwords: never change these counts.
constexpr int kRotations[9] = {3, 5, 1, 6, 2, 7, 4, 1, 5};

// Valid for counts 1 to 7. 0x41 by 5 gives 0x820 | 0x08 = 0x828, and the mask drops what left the
// byte: 0x28.
unsigned char RotateLeft(unsigned char c, int n) {
    return static_cast<unsigned char>(((c << n) | (c >> (8 - n))) & 0xFF);
}
unsigned char RotateRight(unsigned char c, int n) {
    return static_cast<unsigned char>(((c >> n) | (c << (8 - n))) & 0xFF);
}

}  // namespace

std::string ScrambleText(std::string_view text) {
    std::string bytes = rtl::Utf8ToLatin1(text);
    // The count follows the position, starting at the second entry: the first byte turns by 5, the
    // second by 1, and the ninth wraps round to entry 0, which is 3.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(RotateLeft(static_cast<unsigned char>(bytes[i]), kRotations[(i + 1) % 9]));
    // The rotated bytes are read as Latin-1 characters, so the result is valid UTF-8; those above
    // 127 take two bytes there.
    return rtl::Latin1ToUtf8(bytes);
}

std::string UnscrambleText(std::string_view text) {
    std::string bytes = rtl::Utf8ToLatin1(text);
    // Must use the same index formula as ScrambleText, so that each byte is turned back by its own
    // count: 0x28 right by 5 is 0x41 again.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(RotateRight(static_cast<unsigned char>(bytes[i]), kRotations[(i + 1) % 9]));
    return rtl::Latin1ToUtf8(bytes);
}

}  // namespace core
