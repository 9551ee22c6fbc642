#pragma once
// Conversions at the Firebird boundary, for this layer's own .cpp files:
// ISO8859_1 bytes to UTF-8, the server's dates and times to TDateTime and
// back, powers of ten for scaled integers, and the ASCII-only case rules of
// names and parameter lines.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/DateTime.h"

namespace db::fb {

constexpr unsigned kCharSetOctets = 1;

// Appends ISO8859-1 bytes as UTF-8.
void appendLatin1(std::string& out, const unsigned char* p, std::size_t n);
// A value of the program (UTF-8, a bound parameter) as the connection's
// ISO8859-1: every character in its plain Latin-1 form (’ is ', — is -,
// “ ” are "; see rtl::FormaLatin1). A character without one is never written
// as "?": EClientError says, in Portuguese, which characters of which text the
// database cannot hold, and nothing is sent.
std::string toLatin1(std::string_view utf8);
// A statement's own text: the same, but no character is changed into
// another (a ’ made ' inside a literal would end it and let the rest be
// read as SQL): one that Latin-1 lacks is refused in words. The quoting
// routine writes literals in their plain forms already (core::QuotedSqlStr).
std::string sqlToLatin1(std::string_view utf8);

// ISC_DATE / ISC_TIME (as plain integers) to and from TDateTime.
rtl::TDateTime fromIsc(std::int32_t date, std::uint32_t time);
void toIsc(rtl::TDateTime dt, std::int32_t& date, std::uint32_t& time);
// The server's time of day (1/10000 s units) as a fraction of a day.
double timeOfDay(std::uint32_t time);

// 10^n for 0 <= n <= 18.
extern const std::int64_t kPow10[19];
double pow10d(int n);

std::string upperAscii(std::string_view s);
bool sameTextAscii(std::string_view a, std::string_view b);
// Without the leading and trailing blanks and control characters.
std::string trim(std::string_view s);

}  // namespace db::fb
