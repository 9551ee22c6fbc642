/*
 * Converts text between UTF-8, Latin-1, Windows-1252 and UTF-32, and measures, cuts, pads, maps
 * and compares UTF-8 text by character instead of by byte. Functions that read UTF-8 go through
 * DecodeAt, which yields one character and its byte length or kInvalid with length 1, so each
 * caller picks its own treatment of malformed bytes: read as Windows-1252, keep, replace or sort
 * last. AppendUtf8 is the matching encoder. Case and accent mapping cover ASCII, Latin-1 and the
 * few further letters of Windows-1252. There is no shared mutable state, so calls may come in any
 * order.
 */
#include "rtl/CodePage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace rtl {
namespace {

// Characters of Windows-1252 in 0x80..0x9F. The five bytes the code page leaves
// undefined map to the C1 control of the same value, as Windows does.
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Lies above U+10FFFF, so it can never clash with a character DecodeAt returns.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// Continuation bytes have the bit form 10xxxxxx.
inline bool IsCont(unsigned char c) { return (c & 0xC0) == 0x80; }

// The offset of the first byte at or after `i` that is not ASCII (s.size()
// when there is none), looking at 32 and then eight bytes at a time.
std::size_t SkipAscii(std::string_view s, std::size_t i) {
    // The top bit of each of the eight bytes. The test asks only whether any such bit is set, so
    // the machine's byte order does not matter.
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    const std::size_t n = s.size();
    const char* p = s.data();
    for (; i + 32 <= n; i += 32) {
        std::uint64_t w[4];
        // Copying instead of casting the pointer keeps the read valid at any alignment.
        std::memcpy(w, p + i, 32);
        // Leaves `i` at the start of the block, not at the byte found; the two loops below narrow
        // it down.
        if ((w[0] | w[1] | w[2] | w[3]) & kHigh) break;
    }
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word & kHigh) break;
    }
    while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
    return i;
}

// Decodes the character at s[i]. Returns kInvalid (and len 1) for a byte that
// does not start a well-formed sequence: stray continuation bytes, overlong
// forms, surrogates, values past U+10FFFF and sequences cut by the end.
char32_t DecodeAt(std::string_view s, std::size_t i, std::size_t& len) {
    const std::size_t n = s.size();
    // `i` must be below s.size(); there is no check here.
    const unsigned char b0 = static_cast<unsigned char>(s[i]);
    // Stays 1 on each failure, so a caller that adds len always advances, and retries the very
    // next byte as a possible start.
    len = 1;
    if (b0 < 0x80) return b0;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        if (i + 1 < n && IsCont(static_cast<unsigned char>(s[i + 1]))) {
            len = 2;
            return (char32_t(b0 & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
        }
        return kInvalid;
    }
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (i + 2 >= n) return kInvalid;
        const unsigned char b1 = static_cast<unsigned char>(s[i + 1]);
        const unsigned char b2 = static_cast<unsigned char>(s[i + 2]);
        // The first continuation byte has a narrower range after two lead bytes: below 0xA0 after
        // 0xE0 would be overlong (under U+0800), and above 0x9F after 0xED would be a surrogate.
        unsigned char lo = 0x80, hi = 0xBF;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
        if (b1 < lo || b1 > hi || !IsCont(b2)) return kInvalid;
        len = 3;
        // For E2 82 AC: 0x2000 | 0x80 | 0x2C = U+20AC.
        return (char32_t(b0 & 0x0F) << 12) | (char32_t(b1 & 0x3F) << 6) | (b2 & 0x3F);
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (i + 3 >= n) return kInvalid;
        const unsigned char b1 = static_cast<unsigned char>(s[i + 1]);
        const unsigned char b2 = static_cast<unsigned char>(s[i + 2]);
        const unsigned char b3 = static_cast<unsigned char>(s[i + 3]);
        // Same idea for four bytes: below 0x90 after 0xF0 would be overlong (under U+10000), and
        // above 0x8F after 0xF4 would pass U+10FFFF.
        unsigned char lo = 0x80, hi = 0xBF;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
        if (b1 < lo || b1 > hi || !IsCont(b2) || !IsCont(b3)) return kInvalid;
        len = 4;
        return (char32_t(b0 & 0x07) << 18) | (char32_t(b1 & 0x3F) << 12) | (char32_t(b2 & 0x3F) << 6) | (b3 & 0x3F);
    }
    return kInvalid;
}

// Always appends well-formed UTF-8: surrogates and values past U+10FFFF come out as U+FFFD. For
// U+00E9 the two-byte branch gives 0xC0 | 3 and 0x80 | 0x29, that is C3 A9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp <= 0x10FFFF) {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        AppendUtf8(out, 0xFFFD);
    }
}

// Outside 0x80..0x9F the code page agrees with Latin-1, where byte and code point are equal.
char32_t Cp1252ToCp(unsigned char b) { return (b >= 0x80 && b <= 0x9F) ? kCp1252High[b - 0x80] : char32_t(b); }

// The Windows-1252 byte for a character, or -1.
int CpToCp1252(char32_t cp) {
    // 0x80..0x9F must go through the table: U+0081 is found there and gives 0x81, but U+0080 is
    // not and gives -1.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == cp) return 0x80 + i;
    return -1;
}

// Reads each character of UTF-8 text; a byte that is not part of a well-formed
// sequence is read as a Windows-1252 character.
template <class F>
void ForEachLenient(std::string_view s, F&& f) {
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t len;
        char32_t cp = DecodeAt(s, i, len);
        // Decided byte by byte, so well-formed sequences around a stray byte still decode as
        // UTF-8.
        if (cp == kInvalid) cp = Cp1252ToCp(static_cast<unsigned char>(s[i]));
        f(cp);
        i += len;
    }
}

// Byte offset of the character with 0-based index `chars` (or s.size()).
std::size_t OffsetOfChar(std::string_view s, std::size_t chars) {
    // Counts a malformed byte as one character, as Utf8Length does; the cutting and padding
    // functions rely on the two agreeing.
    std::size_t i = 0;
    while (chars > 0 && i < s.size()) {
        std::size_t len;
        DecodeAt(s, i, len);
        i += len;
        --chars;
    }
    return i;
}

char32_t UpperCp(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    // 0xF7 is the division sign, which has no case. 0xDF (sharp s) falls outside the range and
    // stays as it is.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    switch (c) {
        // The capital of this letter is not in Latin-1, so the offset of 32 does not apply.
        case 0xFF:
            return 0x178;
        case 0x161:
            return 0x160;
        case 0x153:
            return 0x152;
        case 0x17E:
            return 0x17D;
        default:
            return c;
    }
}

char32_t LowerCp(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    // 0xD7 is the multiplication sign; without the exception it would turn into the division sign.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    switch (c) {
        case 0x178:
            return 0xFF;
        case 0x160:
            return 0x161;
        case 0x152:
            return 0x153;
        case 0x17D:
            return 0x17E;
        default:
            return c;
    }
}

// The base letter of an accented Latin letter; other characters unchanged.
char32_t BaseCp(char32_t c) {
    if (c >= 0xC0 && c <= 0xFF) {
        // Indexed by c - 0xC0. Characters without a base letter hold their own value. The literal
        // is split after the hex escapes because a following letter such as C would otherwise be
        // read as a further hex digit.
        static constexpr char kBase[64 + 1] =
            "AAAAAA\xC6"
            "CEEEEIIII\xD0"
            "NOOOOO\xD7"
            "OUUUUY\xDE\xDF"
            "aaaaaa\xE6"
            "ceeeeiiii\xF0"
            "nooooo\xF7"
            "ouuuuy\xFEy";
        // The cast matters where char is signed: 0xC6 would otherwise widen to a huge code point.
        return static_cast<unsigned char>(kBase[c - 0xC0]);
    }
    switch (c) {
        case 0x160:
            return 'S';
        case 0x161:
            return 's';
        case 0x17D:
            return 'Z';
        case 0x17E:
            return 'z';
        case 0x178:
            return 'Y';
        default:
            return c;
    }
}

// Applies `map` to each well-formed character. Malformed bytes pass through untouched, so no input
// byte is lost, but the result is then still malformed.
template <class Map>
std::string MapChars(std::string_view s, Map map) {
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t len;
        const char32_t cp = DecodeAt(s, i, len);
        if (cp == kInvalid)
            out += s[i];  // kept as it is
        else
            AppendUtf8(out, map(cp));
        i += len;
    }
    return out;
}

// Characters for comparison; a malformed byte sorts after every character.
std::u32string CompareChars(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t len;
        char32_t cp = DecodeAt(s, i, len);
        // Adding the byte value keeps different malformed bytes distinct, and the case and accent
        // maps leave values this high alone.
        if (cp == kInvalid) cp = 0x110000 + static_cast<unsigned char>(s[i]);
        out += cp;
        i += len;
    }
    return out;
}

int Sign(int v) { return (v > 0) - (v < 0); }

// Compares the keys position by position; the first difference decides, and if there is none the
// shorter text comes first. Returns -1, 0 or 1.
template <class Key>
int CompareBy(const std::u32string& a, const std::u32string& b, Key key) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ka = key(a[i]);
        const auto kb = key(b[i]);
        if (ka != kb) return ka < kb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Each level runs over the whole text before the next is tried: base letters, then accents, then
// case. So "côte" sorts before "coz" because t < z settles it at the first level, while "cote" and
// "côte" tie there and are separated by the accent at the second. Length differences are settled
// at the first level too.
int CompareLevels(std::string_view a, std::string_view b, bool caseLevel) {
    const std::u32string ca = CompareChars(a);
    const std::u32string cb = CompareChars(b);
    if (int r = CompareBy(ca, cb, [](char32_t c) { return LowerCp(BaseCp(c)); })) return r;
    if (int r = CompareBy(ca, cb, [](char32_t c) { return LowerCp(c); })) return r;
    if (!caseLevel) return 0;
    // Lower case before upper case.
    if (int r = CompareBy(ca, cb, [](char32_t c) { return LowerCp(c) == c ? 0 : 1; })) return r;
    // string_view::compare promises only the sign of its result, so it is reduced to -1, 0 or 1.
    return Sign(a.compare(b));
}

}  // namespace

std::string Utf8ToLatin1(std::string_view utf8, char replacement) {
    std::string out;
    out.reserve(utf8.size());
    // Stray bytes arrive here as Windows-1252 characters: a lone 0xE9 survives as itself, but a
    // lone 0x80 is read as U+20AC and becomes the replacement.
    ForEachLenient(utf8, [&](char32_t cp) { out += cp <= 0xFF ? static_cast<char>(cp) : replacement; });
    return out;
}

std::string Latin1ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size() + latin1.size() / 4);
    // Without the cast a signed char such as 0xE9 would widen to a value past U+10FFFF and be
    // written as U+FFFD. Bytes 0x80..0x9F become C1 controls here, unlike in Cp1252ToUtf8.
    for (char c : latin1) AppendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8, char replacement) {
    std::string out;
    out.reserve(utf8.size());
    ForEachLenient(utf8, [&](char32_t cp) {
        const int b = CpToCp1252(cp);
        out += b >= 0 ? static_cast<char>(b) : replacement;
    });
    return out;
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size() + cp1252.size() / 4);
    for (char c : cp1252) AppendUtf8(out, Cp1252ToCp(static_cast<unsigned char>(c)));
    return out;
}

bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    // Jumps over ASCII runs, so DecodeAt sees only bytes from 0x80 up. Empty text is valid.
    while ((i = SkipAscii(s, i)) < s.size()) {
        std::size_t len;
        if (DecodeAt(s, i, len) == kInvalid) return false;
        i += len;
    }
    return true;
}

// Decides for the text as a whole: a single malformed byte makes all of it Windows-1252, so C3 A9
// E9 becomes three characters, not two.
std::string ToUtf8Lenient(std::string_view bytes) {
    if (IsValidUtf8(bytes)) return std::string(bytes);
    return Cp1252ToUtf8(bytes);
}

std::u32string Utf8ToU32(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t len;
        const char32_t cp = DecodeAt(utf8, i, len);
        out += cp == kInvalid ? char32_t(0xFFFD) : cp;
        i += len;
    }
    return out;
}

// Surrogates and values out of range become U+FFFD, so such input does not survive a round trip.
std::string U32ToUtf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) AppendUtf8(out, c);
    return out;
}

// Counts code points, so a combining mark counts separately from its letter.
std::size_t Utf8Length(std::string_view s) {
    std::size_t count = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {  // ASCII: one byte, one character
            ++i;
            ++count;
            continue;
        }
        std::size_t len;
        DecodeAt(s, i, len);
        i += len;
        ++count;
    }
    return count;
}

std::string Utf8Copy(std::string_view s, std::size_t index1, std::size_t count) {
    // Positions start at 1, and 0 is treated as 1. For "Ação" with index 2 and count 2, start is 1
    // and end is 5, giving "çã". A start past the end gives an empty string, and a huge count
    // stops at the end.
    if (index1 < 1) index1 = 1;
    const std::size_t start = OffsetOfChar(s, index1 - 1);
    const std::size_t end = start + OffsetOfChar(s.substr(start), count);
    return std::string(s.substr(start, end - start));
}

std::string Utf8Left(std::string_view s, std::size_t count) { return std::string(s.substr(0, OffsetOfChar(s, count))); }

std::string Utf8Right(std::string_view s, std::size_t count) {
    const std::size_t len = Utf8Length(s);
    // Must come before the subtraction below, which would wrap round when count exceeds len.
    if (count >= len) return std::string(s);
    return std::string(s.substr(OffsetOfChar(s, len - count)));
}

std::string StringOfChar(char32_t c, std::size_t count) {
    std::string one;
    AppendUtf8(one, c);
    std::string out;
    out.reserve(one.size() * count);
    for (std::size_t i = 0; i < count; ++i) out += one;
    return out;
}

std::string Utf8PadRight(std::string_view s, std::size_t width, char32_t fill, bool cut) {
    const std::size_t len = Utf8Length(s);
    // `width` is in characters, not bytes. Text that is too long is returned whole unless `cut` is
    // set.
    if (len >= width) return cut ? Utf8Left(s, width) : std::string(s);
    return std::string(s) + StringOfChar(fill, width - len);
}

std::string Utf8PadLeft(std::string_view s, std::size_t width, char32_t fill, bool cut) {
    const std::size_t len = Utf8Length(s);
    // Cutting keeps the left end here too: "12345" cut to width 3 gives "123".
    if (len >= width) return cut ? Utf8Left(s, width) : std::string(s);
    return StringOfChar(fill, width - len) + std::string(s);
}

std::string Utf8Center(std::string_view s, std::size_t width, char32_t fill) {
    const std::size_t len = Utf8Length(s);
    if (len >= width) return Utf8Left(s, width);
    // An odd surplus puts the extra fill on the right: 3 characters in width 6 get 1 before and 2
    // after.
    const std::size_t left = (width - len) / 2;
    return StringOfChar(fill, left) + std::string(s) + StringOfChar(fill, width - len - left);
}

std::string AnsiUpperCase(std::string_view s) { return MapChars(s, UpperCp); }
std::string AnsiLowerCase(std::string_view s) { return MapChars(s, LowerCp); }
std::string RemoveAccents(std::string_view s) { return MapChars(s, BaseCp); }

// Ignores case but not accents: "É" equals "é", while "e" and "é" differ.
int AnsiCompareText(std::string_view a, std::string_view b) { return CompareLevels(a, b, false); }
int AnsiCompareStr(std::string_view a, std::string_view b) { return CompareLevels(a, b, true); }
bool AnsiSameText(std::string_view a, std::string_view b) { return AnsiCompareText(a, b) == 0; }

}  // namespace rtl
