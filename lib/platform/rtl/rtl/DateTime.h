#pragma once
// TDateTime: days since 30/12/1899 as a double; the fraction is the time of day.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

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
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime dt);

TDateTime DateOf(TDateTime dt);   // midnight of the day
TDateTime TimeOf(TDateTime dt);   // the time of day only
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
// Whole days between two moments (absolute, fractions dropped).
int DaysBetween(TDateTime a, TDateTime b);
std::int64_t SecondsBetween(TDateTime a, TDateTime b);
std::int64_t MinutesBetween(TDateTime a, TDateTime b);
std::int64_t MilliSecondsBetween(TDateTime a, TDateTime b);
int MonthsBetween(TDateTime a, TDateTime b);
bool SameDate(TDateTime a, TDateTime b);
int CompareDate(TDateTime a, TDateTime b);
int CompareDateTime(TDateTime a, TDateTime b);

// Unix time (seconds since 1970-01-01, no zone conversion).
TDateTime UnixToDateTime(std::int64_t secs);
std::int64_t DateTimeToUnix(TDateTime dt);
// Local-time offset of this machine in minutes (local = UTC + offset) at that UTC moment.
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

// Inverse conversions. The plain forms raise EConvertError ("'x' is not a valid date").
// StrToDate takes "d/m/yyyy" (two-digit years pivot on the original's rule);
// StrToDateTime takes a date optionally followed by "h:n[:s[.z]]".
TDateTime StrToDate(std::string_view s);
TDateTime StrToDateDef(std::string_view s, TDateTime def);
bool TryStrToDate(std::string_view s, TDateTime& out);
TDateTime StrToTime(std::string_view s);
bool TryStrToTime(std::string_view s, TDateTime& out);
TDateTime StrToDateTime(std::string_view s);
TDateTime StrToDateTimeDef(std::string_view s, TDateTime def);
bool TryStrToDateTime(std::string_view s, TDateTime& out);
// Reads a text written with a fixed mask of FormatDateTime (numeric parts and
// literals only: "yyyy-mm-dd", "yyyymmddhhnnss", "dd/mm/yyyy hh:nn:ss", ...).
TDateTime ScanDateTime(std::string_view format, std::string_view s);
bool TryScanDateTime(std::string_view format, std::string_view s, TDateTime& out);

// ISO 8601 ("yyyy-mm-ddThh:nn:ss[.zzz][Z|+hh:nn]"); with utcToLocal a zone
// designator converts to local time.
std::string DateToISO8601(TDateTime dt);
bool TryISO8601ToDate(std::string_view s, TDateTime& out, bool utcToLocal = true);

}  // namespace rtl
