/*
 * Carries text, dates and scaled integers across the Firebird boundary. Text read from the server
 * grows from single bytes to UTF-8 through appendLatin1; text going out passes toLatin1 or
 * sqlToLatin1, which share refuse to raise an error naming the characters that cannot be written.
 * Dates go through fromIsc and toIsc, which count days from the same offset and time in the same
 * ticks, so a change to either constant affects both directions. The functions keep no state
 * between calls.
 */
#include "db/FirebirdText.h"

#include <cmath>
#include <cstring>

#include "db/DatabaseError.h"
#include "rtl/CodePage.h"

namespace db::fb {

namespace {
constexpr std::int64_t kDateOffset = 15018;       // ISC_DATE of 30/12/1899
constexpr std::int64_t kTicksPerDay = 864000000;  // ISC_TIME units (1/10000 s) per day
}  // namespace

void appendLatin1(std::string& out, const unsigned char* p, std::size_t n) {
    // Plain ASCII, the usual text, is copied at once: eight bytes are checked at a time.
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        // The mask tests the top bit of the eight bytes together. The break leaves i at the start
        // of the block, and the byte loop below then finds the exact end of the ASCII head.
        if (w & 0x8080808080808080ull) break;
    }
    while (i < n && p[i] < 0x80) ++i;
    if (i == n) {
        out.append(reinterpret_cast<const char*>(p), n);
        return;
    }
    // Otherwise the ASCII head as it is, then each byte written in place:
    // those of 0x80 and above become two.
    const std::size_t start = out.size();
    // Room for the worst case, two bytes for each remaining one; the last resize cuts what was not
    // used. For "a", 0xE9, "b" the head is 1, the room is 5 and 4 bytes are written, 0xE9 becoming
    // C3 A9.
    out.resize(start + i + 2 * (n - i));
    char* q = out.data() + start;
    std::memcpy(q, p, i);
    q += i;
    for (; i < n; ++i) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            *q++ = static_cast<char>(c);
        } else {
            *q++ = static_cast<char>(0xC0 | (c >> 6));
            *q++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out.resize(static_cast<std::size_t>(q - out.data()));
}

namespace {
[[noreturn]] void refuse(std::string_view utf8, const std::u32string& semForma);
}  // namespace

std::string toLatin1(std::string_view utf8) {
    std::u32string semForma;
    std::string out = rtl::Utf8ToLatin1Plain(utf8, semForma);
    if (!semForma.empty()) refuse(utf8, semForma);
    return out;
}

std::string sqlToLatin1(std::string_view utf8) {
    std::u32string fora;
    // The whole text is checked before anything is converted, and a character found several times
    // is listed once.
    for (char32_t c : rtl::Utf8ToU32(utf8))
        if (c > 0xFF && fora.find(c) == std::u32string::npos) fora += c;
    if (!fora.empty()) refuse(utf8, fora);
    return rtl::Utf8ToLatin1(utf8);
}

namespace {
void refuse(std::string_view utf8, const std::u32string& semForma) {
    std::string quais;
    for (char32_t c : semForma) {
        if (!quais.empty()) quais += ", ";
        quais += "\"" + rtl::U32ToUtf8(std::u32string_view(&c, 1)) + "\"";
    }
    constexpr std::size_t kTrecho = 60;
    std::string trecho = rtl::Utf8Left(utf8, kTrecho);
    if (rtl::Utf8Length(utf8) > kTrecho) trecho += "...";
    throw EClientError("O banco de dados não grava " + quais + " (em \"" + trecho +
                       "\"): troque esse caractere por outro.");
}
}  // namespace

// A TDateTime before day zero keeps its time as a magnitude, so the fraction is subtracted there.
// Date 15017 with 216000000 ticks (6 hours) gives -1 - 0.25 = -1.25.
rtl::TDateTime fromIsc(std::int32_t date, std::uint32_t time) {
    double days = static_cast<double>(static_cast<std::int64_t>(date) - kDateOffset);
    double frac = static_cast<double>(time) / static_cast<double>(kTicksPerDay);
    return days < 0 ? days - frac : days + frac;
}

void toIsc(rtl::TDateTime dt, std::int32_t& date, std::uint32_t& time) {
    double whole = std::trunc(dt);
    // The sign belongs to the day alone: -1.25 splits into day -1 and 0.25, which is 216000000
    // ticks.
    double frac = std::fabs(dt - whole);
    std::int64_t days = static_cast<std::int64_t>(whole);
    std::int64_t ticks = std::llround(frac * static_cast<double>(kTicksPerDay));
    if (ticks >= kTicksPerDay) {
        ticks -= kTicksPerDay;
        days += dt < 0 ? -1 : 1;
    }
    date = static_cast<std::int32_t>(days + kDateOffset);
    time = static_cast<std::uint32_t>(ticks);
}

double timeOfDay(std::uint32_t time) { return static_cast<double>(time) / static_cast<double>(kTicksPerDay); }

const std::int64_t kPow10[19] = {1,
                                 10,
                                 100,
                                 1000,
                                 10000,
                                 100000,
                                 1000000,
                                 10000000,
                                 100000000,
                                 1000000000,
                                 10000000000LL,
                                 100000000000LL,
                                 1000000000000LL,
                                 10000000000000LL,
                                 100000000000000LL,
                                 1000000000000000LL,
                                 10000000000000000LL,
                                 100000000000000000LL,
                                 1000000000000000000LL};

// n must not be negative, as it indexes the table directly; above 18 the power no longer fits an
// int64 and is computed in floating point.
double pow10d(int n) { return n <= 18 ? static_cast<double>(kPow10[n]) : std::pow(10.0, n); }

std::string upperAscii(std::string_view s) {
    std::string r(s);
    // Only a to z change, so the bytes of multi-byte UTF-8 characters pass through untouched.
    for (auto& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

bool sameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

std::string trim(std::string_view s) {
    // The bounds never cross, so a text of blanks alone gives an empty string. Bytes are compared
    // as unsigned, else those of 0x80 and above could count as control characters and be cut.
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

}  // namespace db::fb
