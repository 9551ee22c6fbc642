#pragma once
// TDateTime: days since 30/12/1899 as a double; the fraction is the time of day.
// Before the epoch the integral part counts the days back and the fraction, in
// absolute value, is still the time of day (-1.25 is 29/12/1899 06:00).
// Decoding rounds to the nearest millisecond first, so a moment a hair before
// midnight decodes as the next day at 00:00:00.000, never as 24:00.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rtl {

using TDateTime = double;

constexpr double MSecsPerDay = 86400000.0;
constexpr TDateTime OneSecond = 1.0 / 86400.0;
constexpr TDateTime OneMinute = 1.0 / 1440.0;
constexpr TDateTime OneHour = 1.0 / 24.0;

// Encoding and decoding; invalid parts raise EConvertError ("Invalid argument to date encode").
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out);
bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec, TDateTime& out);
void DecodeDate(TDateTime dt, int& year, int& month, int& day);
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec);

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
int YearOf(TDateTime dt);
int MonthOf(TDateTime dt);
int DayOf(TDateTime dt);
int HourOf(TDateTime dt);
int MinuteOf(TDateTime dt);
int SecondOf(TDateTime dt);
int MilliSecondOf(TDateTime dt);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime dt);

TDateTime DateOf(TDateTime dt);  // midnight of the day
TDateTime TimeOf(TDateTime dt);  // the time of day only
TDateTime StartOfTheDay(TDateTime dt);
TDateTime EndOfTheDay(TDateTime dt);  // 23:59:59.999
TDateTime StartOfTheMonth(TDateTime dt);
TDateTime EndOfTheMonth(TDateTime dt);
TDateTime StartOfTheYear(TDateTime dt);
TDateTime EndOfTheYear(TDateTime dt);
// Adds months keeping the day, cut to the month's last day (31/01 + 1 -> 28/02 or 29/02).
TDateTime IncMonth(TDateTime dt, int months = 1);
TDateTime IncYear(TDateTime dt, int years = 1);
TDateTime IncDay(TDateTime dt, int days = 1);
TDateTime IncHour(TDateTime dt, std::int64_t hours = 1);
TDateTime IncMinute(TDateTime dt, std::int64_t minutes = 1);
TDateTime IncSecond(TDateTime dt, std::int64_t seconds = 1);
TDateTime IncMilliSecond(TDateTime dt, std::int64_t msecs = 1);
// Whole units between two moments: absolute, fractions dropped, after adding half
// a millisecond to the span (so 23:59:59.9996 apart counts as a whole day).
// MonthsBetween counts months of 30.4375 days.
int DaysBetween(TDateTime a, TDateTime b);
std::int64_t HoursBetween(TDateTime a, TDateTime b);
std::int64_t SecondsBetween(TDateTime a, TDateTime b);
std::int64_t MinutesBetween(TDateTime a, TDateTime b);
std::int64_t MilliSecondsBetween(TDateTime a, TDateTime b);
int MonthsBetween(TDateTime a, TDateTime b);
bool SameDate(TDateTime a, TDateTime b);
int CompareDate(TDateTime a, TDateTime b);
// Moments less than a millisecond apart compare equal.
bool SameDateTime(TDateTime a, TDateTime b);
int CompareDateTime(TDateTime a, TDateTime b);

// Unix time (seconds since 1970-01-01, no zone conversion).
TDateTime UnixToDateTime(std::int64_t secs);
std::int64_t DateTimeToUnix(TDateTime dt);
// Conversions between UTC and this machine's local time zone.
TDateTime UtcToLocal(TDateTime utc);
TDateTime LocalToUtc(TDateTime local);

// The clock: Now/Date/Time read it; tests fix it. SetClock({}) restores the system clock.
using Clock = std::function<TDateTime()>;
void SetClock(Clock clock);
TDateTime Now();
TDateTime Date();
TDateTime Time();

// FormatDateTime: d dd ddd dddd, m mm mmm mmmm (Portuguese names), yy yyyy, h hh,
// n nn, s ss, z zzz, am/pm, "c" (short date and long time, time left out at midnight),
// "ddddd" (short date), "t"/"tt", "/" and ":" separators, '...' and "..." literals.
// "m"/"mm" right after "h"/"hh" means minutes.
std::string FormatDateTime(std::string_view format, TDateTime dt);
// "dd/mm/yyyy"
std::string DateToStr(TDateTime dt);
// "hh:nn:ss"
std::string TimeToStr(TDateTime dt);
// "dd/mm/yyyy hh:nn:ss", the time left out at midnight.
std::string DateTimeToStr(TDateTime dt);

// A FormatDateTime format read once, to write many values without reading the
// format again (a log's time stamps). Formats made only of numbers (day, month,
// year, hour, minute, second, millisecond), separators and quoted texts are
// kept as steps; any other format (names of months or days, "c", "t", "ddddd",
// a 12-hour clock) is written by FormatDateTime each time. Either way the text
// is the one FormatDateTime(format, value) gives.
class TCompiledDateFormat {
public:
    // An empty format means "c", as for FormatDateTime.
    explicit TCompiledDateFormat(std::string_view format);
    // Whether the format was kept as steps.
    bool IsCompiled() const { return compiled_; }
    const std::string& Format() const { return format_; }
    // Appends FormatDateTime(Format(), dt).
    void AppendTo(std::string& out, TDateTime dt) const;

    // One step: a fixed text, or a number of the decoded value written with
    // at least `digits` digits.
    struct Step {
        enum Kind { Text, Year2, Year, Month, Day, Hour, Minute, Second, Millis } kind;
        std::string text;
        int digits = 0;
    };

private:
    std::string format_;
    std::vector<Step> steps_;
    bool compiled_ = false;
};

// Inverse conversions. The plain forms raise EConvertError ("'x' is not a valid date",
// "'x' is not a valid time", "'x' is not a valid date and time").
// StrToDate takes "d/m/yyyy" or "d/m" (the current year); a year of one or two
// digits falls in the 100 years that start 50 years before the current one.
// StrToTime takes "h[:n[:s[,z]]]" with an optional "AM"/"PM";
// StrToDateTime takes a date optionally followed by a time, or a time alone.
// Leading and trailing blanks are allowed; anything else makes the text invalid.
enum class DateOrder { DMY, MDY, YMD };
struct DateTimeSettings {
    char dateSeparator = '/';
    DateOrder dateOrder = DateOrder::DMY;
    char timeSeparator = ':';
};
TDateTime StrToDate(std::string_view s);
TDateTime StrToDateDef(std::string_view s, TDateTime def);
bool TryStrToDate(std::string_view s, TDateTime& out);
TDateTime StrToTime(std::string_view s);
bool TryStrToTime(std::string_view s, TDateTime& out);
TDateTime StrToDateTime(std::string_view s);
TDateTime StrToDateTimeDef(std::string_view s, TDateTime def);
bool TryStrToDateTime(std::string_view s, TDateTime& out);
TDateTime StrToTimeDef(std::string_view s, TDateTime def);
// The same with other separators and date order (for example "-" and YMD for
// texts written "yyyy-m-d h:n:s").
bool TryStrToDate(std::string_view s, TDateTime& out, const DateTimeSettings& settings);
bool TryStrToTime(std::string_view s, TDateTime& out, const DateTimeSettings& settings);
bool TryStrToDateTime(std::string_view s, TDateTime& out, const DateTimeSettings& settings);
// Reads a text written with a fixed mask of FormatDateTime (numeric parts and
// literals only: "yyyy-mm-dd", "yyyymmddhhnnss", "dd/mm/yyyy hh:nn:ss", ...).
// Doubled letters take exactly that many digits ("yyyy" four, "yy" two with the
// StrToDate pivot, "zzz" three); single letters take one or two ("z" one to three);
// "mmm" takes a short month name. "mm" right after "hh" means minutes. Other
// characters and quoted literals must match as written; the whole text must be read.
// Raises EConvertError naming the text.
TDateTime ScanDateTime(std::string_view format, std::string_view s);
bool TryScanDateTime(std::string_view format, std::string_view s, TDateTime& out);

// ISO 8601, extended form. DateToISO8601 writes "yyyy-mm-ddThh:nn:ss.zzzZ" when the
// value is UTC, otherwise the value followed by this machine's offset ("-03:00").
// TryISO8601ToDate reads a date ("yyyy-mm-dd"), a date-time ("yyyy-mm-ddThh:nn[:ss[.f]]")
// or a time ("hh:nn:ss[.f]"), each optionally followed by "Z", "+hh:nn", "+hhnn"
// or "+hh". The whole text must be one of these. A text with a zone is converted to
// local time when utcToLocal is set, otherwise to UTC; a text without a zone is
// returned as written.
std::string DateToISO8601(TDateTime dt, bool inputIsUtc = true);
bool TryISO8601ToDate(std::string_view s, TDateTime& out, bool utcToLocal = true);
// Raises EConvertError ("'x' is not a valid date and time").
TDateTime ISO8601ToDate(std::string_view s, bool utcToLocal = true);

}  // namespace rtl
