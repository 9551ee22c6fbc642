/*
 * Converts between TDateTime values and calendar fields, text, ISO 8601 and Unix time, and
 * supplies the current moment. The integral part of a value is a signed day number from 30/12/1899
 * and the fraction is the time of day taken without its sign, so -1.25 is day -1 at 06:00.
 * Decoding goes through ToStamp, which rounds to the millisecond; time arithmetic and comparisons
 * use a straight line, where plain sums and differences hold. ReadDateFormat drives two sinks,
 * Formatter and StepCompiler, while DoScan walks its masks by itself. The shared state is the
 * replaceable clock behind TheClock; SystemNow also keeps a per-thread cache.
 */
#include "rtl/DateTime.h"
#include "rtl/Digits.h"

#include <sys/time.h>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

#include "rtl/Exceptions.h"

namespace rtl {

namespace {

// The 64-bit type carries over to products such as days * kMSecsPerDay; in 32 bits they would
// overflow from 25 days on.
constexpr std::int64_t kMSecsPerDay = 86400000;
// Days from 01/01/0001 to 30/12/1899: the day number of the epoch in the
// "time stamp" form the weekday rule is based on (day 1 is 01/01/0001).
constexpr std::int64_t kDateDelta = 693594;
// 01/01/1970 as a TDateTime.
constexpr std::int64_t kUnixDateDelta = 25569;
// A day count far beyond any real date (about 2.7 million years); keeps garbage
// input from overflowing the millisecond arithmetic.
constexpr long double kMaxAbsDays = 1.0e9L;

// ---- Fixed Brazilian names and formats -----------------------------------------

const char* const kShortMonthNames[12] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                          "jul", "ago", "set", "out", "nov", "dez"};
const char* const kLongMonthNames[12] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                         "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
// Sunday comes first, so the index is DayOfWeek minus 1. The month tables are likewise indexed by
// month minus 1.
const char* const kShortDayNames[7] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
const char* const kLongDayNames[7] = {"domingo",      "segunda-feira", "terça-feira", "quarta-feira",
                                      "quinta-feira", "sexta-feira",   "sábado"};
constexpr const char* kShortDateFormat = "dd/mm/yyyy";
// The word "de" is quoted because its "d" would otherwise be read as a day field. 05/03/2024 comes
// out as "terça-feira, 5 de março de 2024".
constexpr const char* kLongDateFormat = "dddd, d' de 'mmmm' de 'yyyy";
constexpr const char* kShortTimeFormat = "hh:nn";
constexpr const char* kLongTimeFormat = "hh:nn:ss";
constexpr const char* kTimeAMString = "AM";
constexpr const char* kTimePMString = "PM";
// Written for "/" and ":" in a format. StrToDate and its relatives take their separators from
// DateTimeSettings, and ScanDateTime matches the characters of its mask.
constexpr char kDateSeparator = '/';
constexpr char kTimeSeparator = ':';
// How many years before the current one the hundred-year window of PivotYear begins.
constexpr int kTwoDigitYearCenturyWindow = 50;

// ---- Millisecond stamps ---------------------------------------------------------

// A moment rounded to the millisecond: the signed day number (as the integral part
// of the TDateTime) and the millisecond of that day.
struct Stamp {
    // Cut towards zero, so both -0.25 and 0.25 belong to day 0.
    std::int64_t days = 0;
    // From 0 to 86399999, counted forward from midnight even when the day number is negative.
    std::int64_t msec = 0;
};

// Both parts come from one rounded millisecond count, so a time that rounds up to midnight also
// moves the day. For -1.25 the count is -108000000: the division gives day -1 and the absolute
// remainder 21600000, which is 06:00.
Stamp ToStamp(TDateTime dt) {
    long double v = dt;
    // NaN and infinities become 0, that is 30/12/1899 at midnight, since converting them to an
    // integer would be undefined behaviour.
    if (!std::isfinite(v)) v = 0;
    if (v > kMaxAbsDays) v = kMaxAbsDays;
    if (v < -kMaxAbsDays) v = -kMaxAbsDays;
    // Rounded to the nearest millisecond, ties to even, in extended precision.
    const auto ms = static_cast<std::int64_t>(std::nearbyintl(v * static_cast<long double>(kMSecsPerDay)));
    Stamp s;
    s.days = ms / kMSecsPerDay;
    // The sign is dropped before the remainder is taken because the fraction of a negative value
    // still counts forward from midnight.
    s.msec = (ms < 0 ? -ms : ms) % kMSecsPerDay;
    return s;
}

// Milliseconds on a straight time line (day number * ms per day + time of day).
std::int64_t ToLinearMs(TDateTime dt) {
    // The day -1 at 06:00, stored as -1.25, becomes -86400000 + 21600000 = -64800000. A later time
    // of the same day gives a larger number, which the raw value does not do before the epoch.
    const Stamp s = ToStamp(dt);
    return s.days * kMSecsPerDay + s.msec;
}

// Rebuilds the stored form: before day 0 the time is subtracted, so day -1 with 21600000 ms gives
// -1.25. The time must be a non-negative part of one day.
TDateTime FromStamp(std::int64_t days, std::int64_t msec) {
    const double d = static_cast<double>(days);
    const double t = static_cast<double>(msec) / static_cast<double>(kMSecsPerDay);
    return days < 0 ? d - t : d + t;
}

// Reverses ToLinearMs. C++ division cuts towards zero, so a negative remainder borrows one day:
// -64800000 gives day 0 and rest -64800000, corrected to day -1 and rest 21600000, which FromStamp
// stores as -1.25.
TDateTime FromLinearMs(std::int64_t ms) {
    std::int64_t days = ms / kMSecsPerDay;
    std::int64_t rest = ms % kMSecsPerDay;
    if (rest < 0) {
        rest += kMSecsPerDay;
        --days;
    }
    return FromStamp(days, rest);
}

// A TDateTime on the straight line (the integral part plus the absolute fraction).
long double ToLinear(TDateTime dt) {
    // Same line as ToLinearMs but in days and without rounding to the millisecond: -1.25 becomes
    // -1 + 0.25 = -0.75.
    const long double v = dt;
    const long double i = std::trunc(v);
    return i + std::fabs(v - i);
}

// ---- Civil calendar (proleptic Gregorian) ---------------------------------------

std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // January and February are counted with the year before, which puts the leap day at the end of
    // the counting year. For 01/01/1970 the year is 1969, era 4, yoe 369, doy 306 and doe 135080;
    // 4 * 146097 + 135080 is 719468, so the result is 25569, the value of kUnixDateDelta.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. Subtracting 399 first makes the division round down for
    // negative years, which keeps yoe between 0 and 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // The factor 153 / 5 spreads the 30- and 31-day months counted from March; January is month 10
    // there and starts at day 306.
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Days since 01/01/1970, moved to the 30/12/1899 epoch.
    return era * 146097 + doe - 719468 + kUnixDateDelta;
}

// Undoes DaysFromCivil step by step. For 25569, z is 719468, era 4, doe 135080, yoe 369, doy 306
// and mp 10, which is January; the year 1969 then gains one and the result is 01/01/1970.
void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
    std::int64_t z = days - kUnixDateDelta + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes the leap days out of the day of the era before dividing by 365. The last term holds
    // back the final day of the era, which would otherwise give year 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = yoe + era * 400;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

void DecodeStampDate(const Stamp& s, int& year, int& month, int& day) {
    // The original gives zeros before 01/01/0001.
    if (s.days + kDateDelta <= 0) {
        // Zeros mark a day with no calendar date. EncodeDate refuses them, so functions that
        // decode and encode again throw for such a value.
        year = month = day = 0;
        return;
    }
    CivilFromDays(s.days, year, month, day);
}

// The millisecond count is below one day, so the hour left after the divisions is between 0 and
// 23.
void DecodeStampTime(const Stamp& s, int& hour, int& min, int& sec, int& msec) {
    std::int64_t t = s.msec;
    msec = static_cast<int>(t % 1000);
    t /= 1000;
    sec = static_cast<int>(t % 60);
    t /= 60;
    min = static_cast<int>(t % 60);
    hour = static_cast<int>(t / 60);
}

// Joins a whole day and a non-negative time on the side of the day's sign: -1 with 0.25 gives
// -1.25, where a plain sum would give -0.75, which is day 0 at 18:00.
TDateTime CombineDateTime(TDateTime date, TDateTime time) { return date >= 0 ? date + time : date - time; }

std::string Quoted(std::string_view s) {
    std::string r;
    r.reserve(s.size() + 2);
    r += '\'';
    r.append(s);
    r += '\'';
    return r;
}

[[noreturn]] void ThrowInvalid(std::string_view s, const char* what) {
    throw EConvertError(Quoted(s) + " is not a valid " + what);
}

}  // namespace

// ---- Encoding and decoding ------------------------------------------------------

bool IsLeapYear(int year) { return (year % 4 == 0) && ((year % 100 != 0) || (year % 400 == 0)); }

// A month outside 1 to 12 gives 0 and does not index the table.
int DaysInAMonth(int year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Accepts years 1 to 9999. `out` is written on success alone, so a caller's earlier value survives
// a refusal.
bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
    if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
    if (day < 1 || day > DaysInAMonth(year, month)) return false;
    out = static_cast<double>(DaysFromCivil(year, month, day));
    return true;
}

// 24:00 is refused here; IsoTime, which accepts it, works in milliseconds instead. 06:00 is
// 21600000 ms and gives 0.25.
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& out) {
    if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0 || msec >= 1000)
        return false;
    const std::int64_t ms = ((static_cast<std::int64_t>(hour) * 60 + min) * 60 + sec) * 1000 + msec;
    out = static_cast<double>(ms) / static_cast<double>(kMSecsPerDay);
    return true;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec, TDateTime& out) {
    // Both parts go to locals first, so `out` stays untouched when the date is good and the time
    // is not.
    TDateTime d = 0, t = 0;
    if (!TryEncodeDate(year, month, day, d) || !TryEncodeTime(hour, min, sec, msec, t)) return false;
    out = CombineDateTime(d, t);
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime r = 0;
    if (!TryEncodeDate(year, month, day, r)) throw EConvertError("Invalid argument to date encode");
    return r;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec) {
    TDateTime r = 0;
    if (!TryEncodeTime(hour, min, sec, msec, r)) throw EConvertError("Invalid argument to time encode");
    return r;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec) {
    TDateTime r = 0;
    if (!TryEncodeDateTime(year, month, day, hour, min, sec, msec, r)) {
        // The fields go into the message as received and without padding, for example "2024/2/30
        // 10:0:0,0", since no value exists that could be formatted.
        const std::string parts = std::to_string(year) + "/" + std::to_string(month) + "/" + std::to_string(day) + " " +
                                  std::to_string(hour) + ":" + std::to_string(min) + ":" + std::to_string(sec) + "," +
                                  std::to_string(msec);
        ThrowInvalid(parts, "date and time");
    }
    return r;
}

void DecodeDate(TDateTime dt, int& year, int& month, int& day) { DecodeStampDate(ToStamp(dt), year, month, day); }

// Rounds the whole value just as DecodeDate does, so the two agree when called one after the
// other: a moment 0.4 ms before midnight is 00:00 of the next day in both.
void DecodeTime(TDateTime dt, int& hour, int& min, int& sec, int& msec) {
    DecodeStampTime(ToStamp(dt), hour, min, sec, msec);
}

void DecodeDateTime(TDateTime dt, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec) {
    // One stamp serves both halves, which saves a second rounding.
    const Stamp s = ToStamp(dt);
    DecodeStampDate(s, year, month, day);
    DecodeStampTime(s, hour, min, sec, msec);
}

int YearOf(TDateTime dt) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return y;
}
int MonthOf(TDateTime dt) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return m;
}
int DayOf(TDateTime dt) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return d;
}
int HourOf(TDateTime dt) {
    int h, n, s, z;
    DecodeTime(dt, h, n, s, z);
    return h;
}
int MinuteOf(TDateTime dt) {
    int h, n, s, z;
    DecodeTime(dt, h, n, s, z);
    return n;
}
int SecondOf(TDateTime dt) {
    int h, n, s, z;
    DecodeTime(dt, h, n, s, z);
    return s;
}
int MilliSecondOf(TDateTime dt) {
    int h, n, s, z;
    DecodeTime(dt, h, n, s, z);
    return z;
}

int DayOfWeek(TDateTime dt) {
    // The shift makes 01/01/0001 day 1, and day 1 is a Monday. The epoch gives 693594, whose
    // remainder by 7 is 6, so the result is 7, Saturday; 1 is Sunday. The extra +7 keeps the
    // result in 1 to 7 for negative day numbers.
    const std::int64_t stampDate = ToStamp(dt).days + kDateDelta;
    return static_cast<int>(((stampDate % 7) + 7) % 7) + 1;
}

// Cuts without rounding, so a value less than half a millisecond short of midnight keeps its day
// here while DecodeDate already gives the next one.
TDateTime DateOf(TDateTime dt) { return std::trunc(dt); }

// The result has the sign of the value: -1.25 gives -0.25. Time() takes the absolute fraction
// instead.
TDateTime TimeOf(TDateTime dt) { return dt - std::trunc(dt); }

TDateTime StartOfTheDay(TDateTime dt) { return std::trunc(dt); }

// Goes through the fields because the last millisecond lies on the far side of a negative day: day
// -1 ends near -1.99999999, not near -0.00000001. Throws EConvertError for a day outside the years
// 1 to 9999.
TDateTime EndOfTheDay(TDateTime dt) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return EncodeDateTime(y, m, d, 23, 59, 59, 999);
}

TDateTime StartOfTheMonth(TDateTime dt) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    return EncodeDate(y, m, 1);
}

TDateTime EndOfTheMonth(TDateTime dt) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    // The last day comes from DaysInAMonth, so February ends on the 29th in leap years.
    return EncodeDateTime(y, m, DaysInAMonth(y, m), 23, 59, 59, 999);
}

TDateTime StartOfTheYear(TDateTime dt) { return EncodeDate(YearOf(dt), 1, 1); }

TDateTime EndOfTheYear(TDateTime dt) { return EncodeDateTime(YearOf(dt), 12, 31, 23, 59, 59, 999); }

TDateTime IncMonth(TDateTime dt, int months) {
    int y, m, d;
    DecodeDate(dt, y, m, d);
    // Months are counted in one running number, so a step may cross years. 31/01/2024 plus 1 month
    // gives 24289, that is year 2024 and month index 1, February; day 31 is then cut to 29.
    const std::int64_t total = static_cast<std::int64_t>(y) * 12 + (m - 1) + months;
    std::int64_t ny = total / 12;
    std::int64_t nm = total % 12;
    // A total below zero would leave a negative month index, so one year is borrowed; EncodeDate
    // then refuses the year, as it does any outside 1 to 9999.
    if (nm < 0) {
        nm += 12;
        --ny;
    }
    const int year = static_cast<int>(ny);
    const int month = static_cast<int>(nm) + 1;
    const int dim = DaysInAMonth(year, month);
    if (d > dim) d = dim;
    // The time of day is kept, on the side of the new date's sign.
    const TDateTime date = EncodeDate(year, month, d);
    return CombineDateTime(date, std::fabs(dt - std::trunc(dt)));
}

// Inherits the day cut of IncMonth: 29/02/2024 plus one year is 28/02/2025.
TDateTime IncYear(TDateTime dt, int years) { return IncMonth(dt, years * 12); }

TDateTime IncDay(TDateTime dt, int days) { return dt + days; }

// Adding on the straight line makes steps across the epoch come out right: -1.25 plus 24 hours is
// -64800000 + 86400000 = 21600000 ms, or 0.25, which is 06:00 of day 0. The result is also rounded
// to whole milliseconds.
TDateTime IncMilliSecond(TDateTime dt, std::int64_t msecs) { return FromLinearMs(ToLinearMs(dt) + msecs); }

TDateTime IncHour(TDateTime dt, std::int64_t hours) { return IncMilliSecond(dt, hours * 3600000); }

TDateTime IncMinute(TDateTime dt, std::int64_t minutes) { return IncMilliSecond(dt, minutes * 60000); }

TDateTime IncSecond(TDateTime dt, std::int64_t seconds) { return IncMilliSecond(dt, seconds * 1000); }

namespace {
// |a - b| in days on the straight line, plus half a millisecond.
long double FuzzedSpan(TDateTime a, TDateTime b) {
    // Day fractions are seldom exact in binary, so a span of exactly two hours may come out a hair
    // short; the added half millisecond stops the callers' truncation from losing a whole unit.
    const long double span = std::fabs(ToLinear(a) - ToLinear(b));
    return span + 0.5L / static_cast<long double>(kMSecsPerDay);
}
}  // namespace

// Counts completed 24-hour spans, not changes of date: 23:00 to 01:00 of the next day gives 0. The
// order of the arguments does not matter.
int DaysBetween(TDateTime a, TDateTime b) { return static_cast<int>(std::trunc(FuzzedSpan(a, b))); }

std::int64_t HoursBetween(TDateTime a, TDateTime b) {
    return static_cast<std::int64_t>(std::trunc(FuzzedSpan(a, b) * 24));
}

std::int64_t MinutesBetween(TDateTime a, TDateTime b) {
    return static_cast<std::int64_t>(std::trunc(FuzzedSpan(a, b) * 1440));
}

std::int64_t SecondsBetween(TDateTime a, TDateTime b) {
    return static_cast<std::int64_t>(std::trunc(FuzzedSpan(a, b) * 86400));
}

std::int64_t MilliSecondsBetween(TDateTime a, TDateTime b) {
    // With the half millisecond already added, cutting amounts to rounding to the nearest
    // millisecond.
    return static_cast<std::int64_t>(std::trunc(FuzzedSpan(a, b) * kMSecsPerDay));
}

// Uses an average month, 365.25 / 12 = 30.4375 days, and not the calendar: 01/02 to 01/03 is 28 or
// 29 days and gives 0, while 31 days gives 1.
int MonthsBetween(TDateTime a, TDateTime b) { return static_cast<int>(std::trunc(FuzzedSpan(a, b) / 30.4375L)); }

// Compares day numbers without rounding to the millisecond, as DateOf does.
bool SameDate(TDateTime a, TDateTime b) { return std::trunc(a) == std::trunc(b); }

int CompareDate(TDateTime a, TDateTime b) {
    const double ta = std::trunc(a), tb = std::trunc(b);
    return ta < tb ? -1 : (ta > tb ? 1 : 0);
}

bool SameDateTime(TDateTime a, TDateTime b) {
    // Values less than one millisecond apart count as equal, which absorbs the error left by day
    // fractions.
    return std::fabs(ToLinear(a) - ToLinear(b)) < 1.0L / static_cast<long double>(kMSecsPerDay);
}

int CompareDateTime(TDateTime a, TDateTime b) {
    // Near-equal values must be settled first, so that this function agrees with SameDateTime. The
    // order then comes from the straight line, because before the epoch a later time has the
    // smaller raw value: -1.75 (18:00) comes after -1.25 (06:00).
    if (SameDateTime(a, b)) return 0;
    return ToLinear(a) < ToLinear(b) ? -1 : 1;
}

// ---- Unix time and zones --------------------------------------------------------

TDateTime UnixToDateTime(std::int64_t secs) { return FromLinearMs(secs * 1000 + kUnixDateDelta * kMSecsPerDay); }

std::int64_t DateTimeToUnix(TDateTime dt) {
    // No time zone is applied: the value is taken as UTC. A local time has to pass through
    // LocalToUtc first.
    const std::int64_t ms = ToLinearMs(dt) - kUnixDateDelta * kMSecsPerDay;
    // Whole seconds, rounded to the nearest (half away from zero).
    return ms >= 0 ? (ms + 500) / 1000 : -((-ms + 500) / 1000);
}

namespace {
// Rounds down where C++ division rounds towards zero: -1 by 1000 gives -1, so a moment just before
// 1970 falls in the right second.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
}  // namespace

TDateTime UtcToLocal(TDateTime utc) {
    const std::int64_t ms = ToLinearMs(utc) - kUnixDateDelta * kMSecsPerDay;
    // The second is needed just to look up the zone offset; the shift is added to the full
    // millisecond count, so the milliseconds survive.
    const std::time_t secs = static_cast<std::time_t>(FloorDiv(ms, 1000));
    std::tm tm{};
    // A moment the C library cannot break down is returned unshifted.
    if (!localtime_r(&secs, &tm)) return utc;
    // tm_gmtoff is the offset in force at that very moment, in seconds east of UTC, with daylight
    // saving included. In a zone three hours behind UTC it is -10800, so 13:00 becomes 10:00.
    return FromLinearMs(ms + static_cast<std::int64_t>(tm.tm_gmtoff) * 1000 + kUnixDateDelta * kMSecsPerDay);
}

TDateTime LocalToUtc(TDateTime local) {
    const std::int64_t ms = ToLinearMs(local) - kUnixDateDelta * kMSecsPerDay;
    const std::int64_t secs = FloorDiv(ms, 1000);
    // Between 0 and 999 thanks to the floor division; mktime works in whole seconds, so this part
    // is set aside and added back at the end.
    const std::int64_t frac = ms - secs * 1000;
    // Break the local wall time down as if it were UTC, then let mktime place it.
    const std::time_t asUtc = static_cast<std::time_t>(secs);
    std::tm tm{};
    if (!gmtime_r(&asUtc, &tm)) return local;
    // A negative value leaves it to mktime to find out whether daylight saving holds; the 0 left
    // by gmtime_r would declare that it does not.
    tm.tm_isdst = -1;
    const std::time_t t = mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return local;
    return FromLinearMs(static_cast<std::int64_t>(t) * 1000 + frac + kUnixDateDelta * kMSecsPerDay);
}

// ---- The clock ------------------------------------------------------------------

namespace {
// Holds the replacement for the system clock. The mutex guards `clock`; `set` changes under the
// same lock in SetClock.
struct ClockState {
    std::mutex mutex;
    Clock clock;
    // Whether a clock is set, read without the lock on the usual path.
    std::atomic<bool> set{false};
};
ClockState& TheClock() {
    // Never destroyed: threads may read the clock while the process ends.
    static ClockState* state = new ClockState;
    return *state;
}

TDateTime SystemNow() {
    // Reads the clock once, so the seconds and the milliseconds belong to the same moment.
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    const std::time_t secs = ts.tv_sec;
    // The local time of the current second, kept per thread: calls within one
    // second differ only in their milliseconds. A change of the time zone
    // (tzset) changes the zone's names or offset and is noticed.
    struct LocalSecond {
        std::time_t secs = 0;
        // The zone names are compared by address, not by text.
        const char* zone0 = nullptr;
        const char* zone1 = nullptr;
        long offset = 0;
        int daylight = 0;
        // Needed because a fresh cache has secs 0, which is itself a possible second.
        bool valid = false;
        std::tm tm{};
    };
    // One copy per thread, so the fields are read and replaced without a lock.
    thread_local LocalSecond cached;
    if (!cached.valid || cached.secs != secs || cached.zone0 != ::tzname[0] || cached.zone1 != ::tzname[1] ||
        cached.offset != ::timezone || cached.daylight != ::daylight) {
        std::tm tm{};
        localtime_r(&secs, &tm);
        cached.tm = tm;
        cached.secs = secs;
        cached.zone0 = ::tzname[0];
        cached.zone1 = ::tzname[1];
        cached.offset = ::timezone;
        cached.daylight = ::daylight;
        cached.valid = true;
    }
    const std::tm& tm = cached.tm;
    TDateTime r = 0;
    // tm counts years from 1900 and months from 0. A leap second, reported as 60, is written as 59
    // because TryEncodeTime would refuse it and leave the result at 0.
    TryEncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                      tm.tm_sec > 59 ? 59 : tm.tm_sec, static_cast<int>(ts.tv_nsec / 1000000), r);
    return r;
}
}  // namespace

// An empty function brings the system clock back. `set` is stored while the lock is held, so the
// flag and the function change together for those who take the lock.
void SetClock(Clock clock) {
    ClockState& s = TheClock();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.clock = std::move(clock);
    s.set.store(static_cast<bool>(s.clock));
}

TDateTime Now() {
    // The function is copied under the lock and called after the lock is released, so a
    // replacement clock may itself call Now or SetClock without a deadlock, and a slow one does
    // not hold up other threads.
    Clock clock;
    {
        ClockState& s = TheClock();
        if (!s.set.load()) return SystemNow();
        std::lock_guard<std::mutex> lock(s.mutex);
        clock = s.clock;
    }
    // The clock may have been removed between reading the flag and taking the lock, hence the
    // second test.
    return clock ? clock() : SystemNow();
}

TDateTime Date() { return std::trunc(Now()); }

TDateTime Time() {
    // Read once; two calls could fall on different sides of midnight. The absolute fraction fits
    // the non-negative time that CombineDateTime expects.
    const TDateTime n = Now();
    return std::fabs(n - std::trunc(n));
}

// ---- FormatDateTime -------------------------------------------------------------

namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Folds ASCII letters alone; the bytes of UTF-8 accented letters pass unchanged and must match
// exactly wherever this is used to compare.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool StartsWithNoCase(std::string_view s, std::size_t pos, std::string_view what) {
    // Too little text left is a plain mismatch, which lets callers probe near the end of the
    // string.
    if (pos + what.size() > s.size()) return false;
    for (std::size_t i = 0; i < what.size(); ++i)
        if (Upper(s[pos + i]) != Upper(what[i])) return false;
    return true;
}

void AppendNumber(std::string& out, long long value, int digits) {
    char buf[32];
    // The width counts a minus sign: -5 in three places gives "-05". AppendDigits pads the digits
    // alone, which is why TCompiledDateFormat leaves negative fields to this path.
    std::snprintf(buf, sizeof buf, "%0*lld", digits, value);
    out += buf;
}

// Reads a FormatDateTime format and tells the sink what to write, part by
// part: the one reader of these formats (FormatDateTime writes through it,
// TCompiledDateFormat keeps its steps). The sink answers false to stop.
template <typename Sink>
bool ReadDateFormat(std::string_view f, Sink& sink) {
    // The last letter seen, with separators passed over. It makes the "m" in "hh:mm" a minute;
    // once that is recorded as N, a further "m" is a month again.
    char lastToken = ' ';
    // Once set it stays set for the rest of the format, so later hour fields are also on a 12-hour
    // clock.
    bool use12Hour = false;
    std::size_t i = 0;
    while (i < f.size()) {
        const char starter = f[i++];
        char token = Upper(starter);
        if (IsAsciiLetter(token)) {
            if (token == 'M' && lastToken == 'H') token = 'N';
            lastToken = token;
        }
        auto getCount = [&]() {
            int count = 1;
            // The run is compared with the starter's exact case, so "yyYY" is two fields of two
            // letters and not one of four.
            while (i < f.size() && f[i] == starter) {
                ++i;
                ++count;
            }
            return count;
        };
        bool ok = true;
        switch (token) {
            case 'Y':
                ok = sink.Year(getCount());
                break;
            case 'M':
                ok = sink.Month(getCount());
                break;
            case 'D':
                ok = sink.Day(getCount());
                break;
            case 'H': {
                // The mark usually follows the hour, so the reader looks ahead without moving `i`.
                // With "hh:nn am/pm", 14:05 is written "02:05 pm".
                const int count = getCount();
                // A later "am/pm", "a/p" or "ampm" (before the next hour) means a 12-hour clock.
                bool betweenQuotes = false;
                for (std::size_t p = i; p < f.size(); ++p) {
                    const char c = f[p];
                    if ((c == 'A' || c == 'a') && !betweenQuotes) {
                        if (StartsWithNoCase(f, p, "AM/PM") || StartsWithNoCase(f, p, "A/P") ||
                            StartsWithNoCase(f, p, "AMPM"))
                            use12Hour = true;
                        // The search ends at the first unquoted "a", whether or not it begins a
                        // mark.
                        break;
                    }
                    if (c == 'H' || c == 'h') break;
                    if (c == '\'' || c == '"') betweenQuotes = !betweenQuotes;
                }
                ok = sink.Hour(count > 2 ? 2 : count, use12Hour);
                break;
            }
            case 'N': {
                const int count = getCount();
                ok = sink.Minute(count > 2 ? 2 : count);
                break;
            }
            case 'S': {
                const int count = getCount();
                ok = sink.Second(count > 2 ? 2 : count);
                break;
            }
            case 'T':
                ok = sink.NestedTime(getCount());
                break;
            case 'Z': {
                const int count = getCount();
                ok = sink.Millis(count > 3 ? 3 : count);
                break;
            }
            case 'A': {
                // `i` is already past the "a", so the match starts one place back. Longer patterns
                // are tried before their prefixes: with "AAA" first, "AAAA" would match it and
                // leave a stray letter.
                const std::size_t p = i - 1;
                if (StartsWithNoCase(f, p, "AM/PM")) {
                    // The two halves are cut out of the format itself, so the output follows its
                    // spelling: "am/pm" writes "pm" and "AM/PM" writes "PM". "AMPM" uses the fixed
                    // strings instead.
                    ok = sink.AmPm(f.substr(p, 2), f.substr(p + 3, 2));
                    i = p + 5;
                    use12Hour = true;
                } else if (StartsWithNoCase(f, p, "A/P")) {
                    ok = sink.AmPm(f.substr(p, 1), f.substr(p + 2, 1));
                    i = p + 3;
                    use12Hour = true;
                } else if (StartsWithNoCase(f, p, "AMPM")) {
                    ok = sink.AmPm(kTimeAMString, kTimePMString);
                    i = p + 4;
                    use12Hour = true;
                } else if (StartsWithNoCase(f, p, "AAAA")) {
                    ok = sink.DayName(4);
                    i = p + 4;
                } else if (StartsWithNoCase(f, p, "AAA")) {
                    ok = sink.DayName(3);
                    i = p + 3;
                } else {
                    ok = sink.Text(std::string_view(&f[p], 1));
                }
                break;
            }
            case 'C':
                // The whole run counts as one request, so "ccc" writes the date and time once.
                getCount();
                ok = sink.DateAndTime();
                break;
            case '/':
                ok = sink.Text(std::string_view(&kDateSeparator, 1));
                break;
            case ':':
                ok = sink.Text(std::string_view(&kTimeSeparator, 1));
                break;
            case '\'':
            case '"': {
                // The text runs to the next quote of the same kind, so the other kind may stand
                // inside it. Without a closing quote it runs to the end of the format, and the
                // test below avoids stepping past it.
                const std::size_t start = i;
                while (i < f.size() && f[i] != starter) ++i;
                ok = sink.Text(f.substr(start, i - start));
                if (i < f.size()) ++i;
                break;
            }
            default:
                // Passes one byte at a time; the bytes of a multi-byte character reach the sink in
                // order and join up again. The views given to Text may point into the format, so a
                // sink that keeps them must copy them.
                ok = sink.Text(std::string_view(&f[i - 1], 1));
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Writes the value as the format says.
struct Formatter {
    // Has no default, so it must be set before the format is read.
    TDateTime dt;
    std::string out;
    // Nested standard formats ("c", "t", "ddddd"...) may nest once more, no deeper.
    int level = 0;
    // The date and the time are decoded on first use and then kept, so a format with several
    // fields decodes the value at most once for each half.
    bool dateDecoded = false, timeDecoded = false;
    int year = 0, month = 0, day = 0, hour = 0, min = 0, sec = 0, msec = 0;

    void GetDate() {
        if (!dateDecoded) {
            DecodeDate(dt, year, month, day);
            dateDecoded = true;
        }
    }
    void GetTime() {
        if (!timeDecoded) {
            DecodeTime(dt, hour, min, sec, msec);
            timeDecoded = true;
        }
    }
    void Nested(std::string_view f) {
        // Allows one inner format at a time: from level 0 it runs at level 1, and a request made
        // there writes nothing. This bounds the recursion should a standard format refer to
        // another.
        if (level + 1 >= 2) return;
        ++level;
        ReadDateFormat(f, *this);
        --level;
    }

    bool Text(std::string_view t) {
        out.append(t);
        return true;
    }
    bool Year(int count) {
        GetDate();
        if (count <= 2)
            AppendNumber(out, year % 100, 2);
        else
            AppendNumber(out, year, 4);
        return true;
    }
    bool Month(int count) {
        GetDate();
        if (count <= 2)
            AppendNumber(out, month, count);
        else if (month >= 1 && month <= 12)
            out += count == 3 ? kShortMonthNames[month - 1] : kLongMonthNames[month - 1];
        return true;
    }
    bool Day(int count) {
        if (count <= 2) {
            GetDate();
            AppendNumber(out, day, count);
        } else if (count <= 4) {
            DayName(count);
        } else {
            // Five letters give the short date and six or more the long one.
            Nested(count == 5 ? kShortDateFormat : kLongDateFormat);
        }
        return true;
    }
    bool DayName(int count) {
        out += count == 3 ? kShortDayNames[DayOfWeek(dt) - 1] : kLongDayNames[DayOfWeek(dt) - 1];
        return true;
    }
    bool Hour(int digits, bool twelve) {
        GetTime();
        int h = hour;
        // Midnight and noon are both written 12: hour 0 becomes 12, hour 13 becomes 1. AmPm reads
        // the undisturbed `hour`, so the two fields do not affect each other.
        if (twelve) {
            if (h == 0)
                h = 12;
            else if (h > 12)
                h -= 12;
        }
        AppendNumber(out, h, digits);
        return true;
    }
    bool Minute(int digits) {
        GetTime();
        AppendNumber(out, min, digits);
        return true;
    }
    bool Second(int digits) {
        GetTime();
        AppendNumber(out, sec, digits);
        return true;
    }
    bool Millis(int digits) {
        GetTime();
        AppendNumber(out, msec, digits);
        return true;
    }
    bool AmPm(std::string_view am, std::string_view pm) {
        GetTime();
        out.append(hour >= 12 ? pm : am);
        return true;
    }
    bool NestedTime(int count) {
        Nested(count == 1 ? kShortTimeFormat : kLongTimeFormat);
        return true;
    }
    bool DateAndTime() {
        Nested(kShortDateFormat);
        GetTime();
        // At exactly midnight the date stands alone: "05/03/2024", against "05/03/2024 14:07:09".
        // Milliseconds count in the test though they are not written, so half a second past
        // midnight adds " 00:00:00".
        if (hour != 0 || min != 0 || sec != 0 || msec != 0) {
            out += ' ';
            Nested(kLongTimeFormat);
        }
        return true;
    }
};

// Keeps the steps of a format of numbers only; refuses everything else.
struct StepCompiler {
    std::vector<TCompiledDateFormat::Step>& steps;

    bool Add(TCompiledDateFormat::Step::Kind kind, int digits) {
        steps.push_back({kind, {}, digits});
        return true;
    }
    bool Text(std::string_view t) {
        if (t.empty()) return true;
        // Neighbouring fixed texts are joined, so separators and quoted words in a row become one
        // step. The text is copied because the view may point into storage that outlives the call
        // no further than the format does.
        if (!steps.empty() && steps.back().kind == TCompiledDateFormat::Step::Text)
            steps.back().text.append(t);
        else
            steps.push_back({TCompiledDateFormat::Step::Text, std::string(t), 0});
        return true;
    }
    bool Year(int count) {
        return count <= 2 ? Add(TCompiledDateFormat::Step::Year2, 2) : Add(TCompiledDateFormat::Step::Year, 4);
    }
    bool Month(int count) { return count <= 2 && Add(TCompiledDateFormat::Step::Month, count); }
    bool Day(int count) { return count <= 2 && Add(TCompiledDateFormat::Step::Day, count); }
    bool DayName(int) { return false; }
    // A mark after the hour is already known here through `twelve`; one placed before it is
    // refused by AmPm. In both cases `false` ends the reading.
    bool Hour(int digits, bool twelve) { return !twelve && Add(TCompiledDateFormat::Step::Hour, digits); }
    bool Minute(int digits) { return Add(TCompiledDateFormat::Step::Minute, digits); }
    bool Second(int digits) { return Add(TCompiledDateFormat::Step::Second, digits); }
    bool Millis(int digits) { return Add(TCompiledDateFormat::Step::Millis, digits); }
    bool AmPm(std::string_view, std::string_view) { return false; }
    bool NestedTime(int) { return false; }
    bool DateAndTime() { return false; }
};

}  // namespace

TCompiledDateFormat::TCompiledDateFormat(std::string_view format)
    : format_(format.empty() ? std::string("c") : std::string(format)) {
    StepCompiler compiler{steps_};
    // Reads the stored format, where an empty one has become "c". That one is refused by
    // DateAndTime, so it goes to FormatDateTime in AppendTo.
    compiled_ = ReadDateFormat(format_, compiler);
    // Steps gathered before the refusal cover the beginning of the format only and are dropped.
    if (!compiled_) steps_.clear();
}

// Writes the digits from the back of the buffer and pads afterwards: 7 in two places gives "07",
// and 1234 in two places stays "1234".
void AppendDigits(std::string& out, long long value, int digits) {
    char buf[24];
    char* end = buf + sizeof buf;
    char* p = end;
    const bool negative = value < 0;
    // The magnitude is taken in unsigned arithmetic because the smallest long long has no positive
    // counterpart; negating it as signed would overflow.
    unsigned long long mag =
        negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // Runs at least once, so zero yields a digit.
    do {
        *--p = static_cast<char>('0' + mag % 10);
        mag /= 10;
    } while (mag != 0);
    int written = static_cast<int>(end - p);
    if (negative) out += '-';
    for (; written < digits; ++written) out += '0';
    out.append(p, static_cast<std::size_t>(end - p));
}

void TCompiledDateFormat::AppendTo(std::string& out, TDateTime dt) const {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millis = 0;
    // One decoding serves the whole list of steps, so the date and the time come from the same
    // rounding.
    if (compiled_) DecodeDateTime(dt, year, month, day, hour, minute, second, millis);
    // Formats that were not kept, and negative fields, whose padding AppendDigits does
    // differently, take the general path.
    if (!compiled_ || year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || millis < 0) {
        out += FormatDateTime(format_, dt);
        return;
    }
    for (const auto& step : steps_) {
        switch (step.kind) {
            case Step::Text:
                out += step.text;
                break;
            case Step::Year2:
                AppendDigits(out, year % 100, step.digits);
                break;
            case Step::Year:
                AppendDigits(out, year, step.digits);
                break;
            case Step::Month:
                AppendDigits(out, month, step.digits);
                break;
            case Step::Day:
                AppendDigits(out, day, step.digits);
                break;
            case Step::Hour:
                AppendDigits(out, hour, step.digits);
                break;
            case Step::Minute:
                AppendDigits(out, minute, step.digits);
                break;
            case Step::Second:
                AppendDigits(out, second, step.digits);
                break;
            case Step::Millis:
                AppendDigits(out, millis, step.digits);
                break;
        }
    }
}

std::string FormatDateTime(std::string_view format, TDateTime dt) {
    Formatter f;
    f.dt = dt;
    ReadDateFormat(format.empty() ? std::string_view("c") : format, f);
    // A member is not moved out by a plain return, so the move is spelled out to avoid copying the
    // text.
    return std::move(f.out);
}

std::string DateToStr(TDateTime dt) { return FormatDateTime(kShortDateFormat, dt); }

std::string TimeToStr(TDateTime dt) { return FormatDateTime(kLongTimeFormat, dt); }

std::string DateTimeToStr(TDateTime dt) { return FormatDateTime("c", dt); }

// ---- Reading dates and times ----------------------------------------------------

namespace {

// A cursor over the text being read. Its reading methods skip blanks first, so "05 / 03 / 2024" is
// accepted; a failed try may leave the blanks consumed, which the next one would skip anyway.
struct Scanner {
    std::string_view s;
    std::size_t pos = 0;

    bool AtEnd() const { return pos >= s.size(); }
    void Blanks() {
        while (pos < s.size() && s[pos] == ' ') ++pos;
    }
    // Blanks, then up to four or five digits (stops once the value reaches 1000).
    bool Number(int& value, int& digits) {
        Blanks();
        std::size_t i = pos;
        int n = 0;
        // The value bound keeps `n` below 10000: "20245" gives 2024 and leaves the "5" for the
        // caller to trip over.
        while (i < s.size() && s[i] >= '0' && s[i] <= '9' && n < 1000) {
            n = n * 10 + (s[i] - '0');
            ++i;
        }
        if (i == pos) return false;
        // Counts the digits as written, so the caller can tell "24", a short year, from "0024".
        digits = static_cast<int>(i - pos);
        value = n;
        pos = i;
        return true;
    }
    bool Char(char c) {
        Blanks();
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool String(std::string_view what) {
        Blanks();
        if (StartsWithNoCase(s, pos, what)) {
            pos += what.size();
            return true;
        }
        return false;
    }
};

int CurrentYear() { return YearOf(Date()); }

// A year written with one or two digits falls in the century window.
int PivotYear(int y) {
    // With 2024 as the current year the window runs from 1974 to 2073: 80 gives 1980, 24 first
    // gives 1924 and moves to 2024. The current year comes from Now, so a clock given to SetClock
    // moves the window too.
    const int base = CurrentYear() - kTwoDigitYearCenturyWindow;
    y += base / 100 * 100;
    if (y < base) y += 100;
    return y;
}

// Needs two numbers. A second separator demands a third number, so "05/03/" is refused; without it
// the current year is used. Which number is which follows st.dateOrder, and the ranges are left to
// TryEncodeDate.
bool ScanDate(Scanner& sc, TDateTime& out, const DateTimeSettings& st) {
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    if (!sc.Number(n1, l1) || !sc.Char(st.dateSeparator) || !sc.Number(n2, l2)) return false;
    int y = 0, m = 0, d = 0, yearDigits = 4;
    if (sc.Char(st.dateSeparator)) {
        if (!sc.Number(n3, l3)) return false;
        switch (st.dateOrder) {
            case DateOrder::MDY:
                y = n3;
                m = n1;
                d = n2;
                yearDigits = l3;
                break;
            case DateOrder::DMY:
                y = n3;
                m = n2;
                d = n1;
                yearDigits = l3;
                break;
            case DateOrder::YMD:
                y = n1;
                m = n2;
                d = n3;
                yearDigits = l1;
                break;
        }
        if (yearDigits <= 2) y = PivotYear(y);
    } else {
        y = CurrentYear();
        if (st.dateOrder == DateOrder::DMY) {
            d = n1;
            m = n2;
        } else {
            // With no year written, YMD and MDY both put the month first.
            m = n1;
            d = n2;
        }
    }
    return TryEncodeDate(y, m, d, out);
}

bool ScanTime(Scanner& sc, TDateTime& out, const DateTimeSettings& st) {
    // -1 means no mark was seen and the hour is on a 24-hour clock. The mark may stand before or
    // after the time.
    int baseHour = -1;
    if (sc.String(kTimeAMString))
        baseHour = 0;
    else if (sc.String(kTimePMString))
        baseHour = 12;
    int hour = 0, min = 0, sec = 0, msec = 0, digits = 0;
    // The hour is the one required part: "14" is 14:00.
    if (!sc.Number(hour, digits)) return false;
    if (sc.Char(st.timeSeparator)) {
        if (!sc.Number(min, digits)) return false;
        if (sc.Char(st.timeSeparator)) {
            if (!sc.Number(sec, digits)) return false;
            if (sc.Char(',') || sc.Char('.')) {
                // Read as a whole count of milliseconds, not as a decimal fraction: ".5" is 5 ms
                // here, while IsoTime makes 500 ms of it.
                if (!sc.Number(msec, digits)) return false;
            }
        }
    }
    if (baseHour < 0) {
        if (sc.String(kTimeAMString))
            baseHour = 0;
        else if (sc.String(kTimePMString))
            baseHour = 12;
    }
    if (baseHour >= 0) {
        // With a mark the hour must be 1 to 12. Turning 12 into 0 before adding the base makes 12
        // AM 00:00 and 12 PM 12:00.
        if (hour == 0 || hour > 12) return false;
        if (hour == 12) hour = 0;
        hour += baseHour;
    }
    sc.Blanks();
    return TryEncodeTime(hour, min, sec, msec, out);
}

const DateTimeSettings& Defaults() {
    // Built once on first use, holding the default member values of DateTimeSettings.
    static const DateTimeSettings kDefaults;
    return kDefaults;
}

}  // namespace

bool TryStrToDate(std::string_view s, TDateTime& out, const DateTimeSettings& settings) {
    Scanner sc{s};
    // Read into a local so that `out` keeps its value when the date is good but other text follows
    // it.
    TDateTime v = 0;
    if (!ScanDate(sc, v, settings)) return false;
    sc.Blanks();
    if (!sc.AtEnd()) return false;
    out = v;
    return true;
}

bool TryStrToTime(std::string_view s, TDateTime& out, const DateTimeSettings& settings) {
    Scanner sc{s};
    TDateTime v = 0;
    // ScanTime has already skipped the blanks at the end, so the end test can follow at once.
    if (!ScanTime(sc, v, settings) || !sc.AtEnd()) return false;
    out = v;
    return true;
}

bool TryStrToDateTime(std::string_view s, TDateTime& out, const DateTimeSettings& settings) {
    Scanner sc{s};
    TDateTime date = 0, time = 0;
    if (ScanDate(sc, date, settings)) {
        sc.Blanks();
        // After a date the text may end or go on with a time, but nothing may follow that time.
        if (sc.AtEnd() || (ScanTime(sc, time, settings) && sc.AtEnd())) {
            out = CombineDateTime(date, time);
            return true;
        }
    }
    // Starts again from the first character, so "14:30" is read as a time with day 0 once the
    // missing date separator has made ScanDate fail.
    return TryStrToTime(s, out, settings);
}

bool TryStrToDate(std::string_view s, TDateTime& out) { return TryStrToDate(s, out, Defaults()); }
bool TryStrToTime(std::string_view s, TDateTime& out) { return TryStrToTime(s, out, Defaults()); }
bool TryStrToDateTime(std::string_view s, TDateTime& out) { return TryStrToDateTime(s, out, Defaults()); }

TDateTime StrToDate(std::string_view s) {
    TDateTime r = 0;
    if (!TryStrToDate(s, r)) ThrowInvalid(s, "date");
    return r;
}

TDateTime StrToDateDef(std::string_view s, TDateTime def) {
    TDateTime r = 0;
    return TryStrToDate(s, r) ? r : def;
}

TDateTime StrToTime(std::string_view s) {
    TDateTime r = 0;
    if (!TryStrToTime(s, r)) ThrowInvalid(s, "time");
    return r;
}

TDateTime StrToTimeDef(std::string_view s, TDateTime def) {
    TDateTime r = 0;
    return TryStrToTime(s, r) ? r : def;
}

TDateTime StrToDateTime(std::string_view s) {
    TDateTime r = 0;
    if (!TryStrToDateTime(s, r)) ThrowInvalid(s, "date and time");
    return r;
}

TDateTime StrToDateTimeDef(std::string_view s, TDateTime def) {
    TDateTime r = 0;
    return TryStrToDateTime(s, r) ? r : def;
}

// ---- ScanDateTime ---------------------------------------------------------------

namespace {

// Reads between minDigits and maxDigits digits.
bool ReadDigits(std::string_view s, std::size_t& pos, int minDigits, int maxDigits, int& value) {
    int n = 0, count = 0;
    while (count < maxDigits && pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        n = n * 10 + (s[pos] - '0');
        ++pos;
        ++count;
    }
    // On failure `value` is unchanged but `pos` may have moved, so callers give up on the text or
    // start from another position.
    if (count < minDigits) return false;
    value = n;
    return true;
}

// Reads the longest of the names (case ignored); returns its index or -1.
int ReadName(std::string_view s, std::size_t& pos, const char* const* names, int n) {
    int best = -1;
    std::size_t bestLen = 0;
    for (int k = 0; k < n; ++k) {
        const std::string_view name(names[k]);
        // Case is ignored for ASCII letters alone; "ç" and "á" have to appear in the lower case of
        // the tables.
        if (name.size() > bestLen && StartsWithNoCase(s, pos, name)) {
            best = k;
            bestLen = name.size();
        }
    }
    if (best >= 0) pos += bestLen;
    return best;
}

// The values are separate bits, so a mask with both kinds adds up to 3.
enum class ScanKind { Date = 1, Time = 2 };

// What kind of value a mask describes (for the error message).
int MaskKinds(std::string_view f) {
    // Follows the letter rules of DoScan, with "m" after "h" taken as minutes and quoted text
    // skipped, so that the message names what the mask asked for. A mask with no fields gives 0.
    int kinds = 0;
    char last = ' ';
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        if (c == '\'' || c == '"') {
            const std::size_t end = f.find(c, i + 1);
            if (end == std::string_view::npos) break;
            i = end;
            continue;
        }
        char t = Upper(c);
        if (!IsAsciiLetter(t)) continue;
        if (t == 'M' && last == 'H') t = 'N';
        last = t;
        if (t == 'Y' || t == 'M' || t == 'D') kinds |= static_cast<int>(ScanKind::Date);
        if (t == 'H' || t == 'N' || t == 'S' || t == 'Z') kinds |= static_cast<int>(ScanKind::Time);
    }
    return kinds;
}

bool DoScan(std::string_view f, std::string_view s, TDateTime& out) {
    // -1 marks a date part the mask did not give; the time parts simply default to 0.
    int year = -1, month = -1, day = -1, hour = 0, min = 0, sec = 0, msec = 0;
    bool anyDate = false;
    char lastToken = ' ';
    std::size_t i = 0, pos = 0;
    while (i < f.size()) {
        const char starter = f[i++];
        char token = Upper(starter);
        if (IsAsciiLetter(token)) {
            if (token == 'M' && lastToken == 'H') token = 'N';
            lastToken = token;
        }
        int count = 1;
        auto takeCount = [&]() {
            while (i < f.size() && f[i] == starter) {
                ++i;
                ++count;
            }
        };
        auto field = [&](int& target, int maxDouble) {
            takeCount();
            // A doubled letter demands the full width and a single one accepts less: "hh" refuses
            // "9:" where "h" reads it.
            if (count >= 2) return ReadDigits(s, pos, maxDouble, maxDouble, target);
            return ReadDigits(s, pos, 1, maxDouble, target);
        };
        switch (token) {
            case 'Y': {
                takeCount();
                const int digits = count <= 2 ? 2 : 4;
                if (!ReadDigits(s, pos, digits, digits, year)) return false;
                // Short years use the same window as StrToDate.
                if (digits == 2) year = PivotYear(year);
                anyDate = true;
                break;
            }
            case 'M': {
                takeCount();
                anyDate = true;
                if (count <= 2) {
                    if (!ReadDigits(s, pos, count == 2 ? 2 : 1, 2, month)) return false;
                } else {
                    const int k =
                        count == 3 ? ReadName(s, pos, kShortMonthNames, 12) : ReadName(s, pos, kLongMonthNames, 12);
                    if (k < 0) return false;
                    month = k + 1;
                }
                break;
            }
            case 'D': {
                takeCount();
                anyDate = true;
                if (count <= 2) {
                    if (!ReadDigits(s, pos, count == 2 ? 2 : 1, 2, day)) return false;
                } else if (count <= 4) {
                    // A weekday name is read and otherwise ignored.
                    if (ReadName(s, pos, count == 3 ? kShortDayNames : kLongDayNames, 7) < 0) return false;
                } else {
                    // The standard formats ("ddddd" and longer) can be written but not read back.
                    return false;
                }
                break;
            }
            case 'H':
                if (!field(hour, 2)) return false;
                break;
            case 'N':
                if (!field(min, 2)) return false;
                break;
            case 'S':
                if (!field(sec, 2)) return false;
                break;
            case 'Z':
                takeCount();
                if (count >= 3) {
                    if (!ReadDigits(s, pos, 3, 3, msec)) return false;
                } else if (!ReadDigits(s, pos, count, 3, msec)) {
                    return false;
                }
                break;
            case '\'':
            case '"': {
                const std::size_t start = i;
                while (i < f.size() && f[i] != starter) ++i;
                const std::string_view lit = f.substr(start, i - start);
                if (i < f.size()) ++i;
                // `pos` does not pass the end of `s`, because it moves over matched characters
                // alone; substr would throw if it did. Quoted text must match exactly, case
                // included.
                if (s.substr(pos, lit.size()) != lit) return false;
                pos += lit.size();
                break;
            }
            default:
                // Anything else in the mask must be met as it stands, blanks and separators
                // included. Unlike Scanner, nothing is skipped.
                if (pos >= s.size() || s[pos] != starter) return false;
                ++pos;
                break;
        }
    }
    if (pos != s.size()) return false;
    TDateTime date = 0, time = 0;
    // A mask with time fields alone leaves the date at day 0. Otherwise missing parts are filled
    // in: "mm/yyyy" gives the first of the month, and "dd/mm" the current year.
    if (anyDate) {
        if (year < 0) year = CurrentYear();
        if (month < 0) month = 1;
        if (day < 0) day = 1;
        if (!TryEncodeDate(year, month, day, date)) return false;
    }
    if (!TryEncodeTime(hour, min, sec, msec, time)) return false;
    out = CombineDateTime(date, time);
    return true;
}

}  // namespace

bool TryScanDateTime(std::string_view format, std::string_view s, TDateTime& out) { return DoScan(format, s, out); }

TDateTime ScanDateTime(std::string_view format, std::string_view s) {
    TDateTime r = 0;
    if (!DoScan(format, s, r)) {
        // The mask is examined after a failure alone, to choose the wording; a mixed or empty set
        // of kinds falls through to the general message.
        const int kinds = MaskKinds(format);
        if (kinds == static_cast<int>(ScanKind::Date)) ThrowInvalid(s, "date");
        if (kinds == static_cast<int>(ScanKind::Time)) ThrowInvalid(s, "time");
        ThrowInvalid(s, "date and time");
    }
    return r;
}

// ---- ISO 8601 -------------------------------------------------------------------

std::string DateToISO8601(TDateTime dt, bool inputIsUtc) {
    // The T is quoted because a bare "t" would ask for the short time.
    std::string r = FormatDateTime("yyyy-mm-dd'T'hh:nn:ss.zzz", dt);
    if (inputIsUtc) {
        r += 'Z';
        return r;
    }
    // The offset is found by converting and comparing, so it is the one in force at that date.
    // Local 10:00 against 13:00 UTC gives -180 minutes, written "-03:00".
    const std::int64_t offsetMin = (ToLinearMs(dt) - ToLinearMs(LocalToUtc(dt))) / 60000;
    // The sign is written separately; the hour part of an offset under one hour is 0 and could not
    // carry it.
    const std::int64_t a = offsetMin < 0 ? -offsetMin : offsetMin;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%c%02lld:%02lld", offsetMin < 0 ? '-' : '+', static_cast<long long>(a / 60),
                  static_cast<long long>(a % 60));
    r += buf;
    return r;
}

namespace {

bool IsoDigits(std::string_view s, std::size_t& pos, int n, int& value) { return ReadDigits(s, pos, n, n, value); }

// "hh:nn[:ss[.f...]]"; the fraction is rounded to milliseconds.
bool IsoTime(std::string_view s, std::size_t& pos, bool secondsRequired, std::int64_t& ms) {
    int h = 0, n = 0, sec = 0;
    if (!IsoDigits(s, pos, 2, h)) return false;
    if (pos >= s.size() || s[pos] != ':') return false;
    ++pos;
    if (!IsoDigits(s, pos, 2, n)) return false;
    long double frac = 0;
    if (pos < s.size() && s[pos] == ':') {
        ++pos;
        if (!IsoDigits(s, pos, 2, sec)) return false;
        if (pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
            ++pos;
            // Each further digit is worth a tenth of the one before, so the fraction may have as
            // many digits as it likes: ".25" adds 0.2 and 0.05 and gives 250 ms.
            long double scale = 0.1L;
            const std::size_t start = pos;
            while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
                frac += (s[pos] - '0') * scale;
                scale /= 10;
                ++pos;
            }
            if (pos == start) return false;
        }
    } else if (secondsRequired) {
        return false;
    }
    if (h > 24 || n > 59 || sec > 59) return false;
    // 24 is accepted for 24:00:00 alone. It yields 86400000 ms, which the caller adds on the
    // straight line and so reaches midnight of the next day.
    if (h == 24 && (n != 0 || sec != 0 || frac != 0)) return false;
    ms = ((static_cast<std::int64_t>(h) * 60 + n) * 60 + sec) * 1000 +
         static_cast<std::int64_t>(std::nearbyintl(frac * 1000));
    return true;
}

// "Z", "+hh:nn", "+hhnn" or "+hh"; offset in minutes.
bool IsoZone(std::string_view s, std::size_t& pos, bool& hasZone, int& offsetMin) {
    hasZone = false;
    offsetMin = 0;
    // The end of the text is a success with no zone, which differs from "Z", a zone with offset 0.
    if (pos >= s.size()) return true;
    if (s[pos] == 'Z' || s[pos] == 'z') {
        ++pos;
        hasZone = true;
        return true;
    }
    if (s[pos] != '+' && s[pos] != '-') return false;
    const int sign = s[pos] == '-' ? -1 : 1;
    ++pos;
    int h = 0, n = 0;
    if (!IsoDigits(s, pos, 2, h)) return false;
    if (pos < s.size() && s[pos] == ':') ++pos;
    // The minutes may be left out, but whatever follows the hour has to begin with two digits.
    if (pos < s.size()) {
        if (!IsoDigits(s, pos, 2, n)) return false;
    }
    if (h > 23 || n > 59) return false;
    hasZone = true;
    offsetMin = sign * (h * 60 + n);
    return true;
}

}  // namespace

bool TryISO8601ToDate(std::string_view s, TDateTime& out, bool utcToLocal) {
    std::size_t pos = 0;
    bool hasDate = false;
    std::int64_t dateDays = 0, timeMs = 0;
    int y = 0, m = 0, d = 0;
    {
        // Works on its own position: if the text does not start with four digits and "-", `pos` is
        // still 0 and the text is read as a time. Past that dash it has to be a full date.
        std::size_t p = 0;
        if (IsoDigits(s, p, 4, y) && p < s.size() && s[p] == '-') {
            ++p;
            if (!IsoDigits(s, p, 2, m) || p >= s.size() || s[p] != '-') return false;
            ++p;
            if (!IsoDigits(s, p, 2, d)) return false;
            TDateTime date = 0;
            if (!TryEncodeDate(y, m, d, date)) return false;
            // The encoded date is a whole number of days, so nothing is lost in the conversion.
            dateDays = static_cast<std::int64_t>(date);
            hasDate = true;
            pos = p;
        }
    }
    bool hasTime = false;
    if (hasDate) {
        if (pos < s.size() && (s[pos] == 'T' || s[pos] == 't' || s[pos] == ' ')) {
            ++pos;
            if (!IsoTime(s, pos, false, timeMs)) return false;
            hasTime = true;
        }
    } else {
        if (pos < s.size() && (s[pos] == 'T' || s[pos] == 't')) ++pos;
        // Without a date the seconds are required, so "10:30" alone is refused while
        // "2024-03-05T10:30" is accepted.
        if (!IsoTime(s, pos, true, timeMs)) return false;
        hasTime = true;
    }
    bool hasZone = false;
    int offsetMin = 0;
    // A zone is looked for after a time alone; a date followed directly by "Z" is refused by the
    // end test below.
    if (hasTime && !IsoZone(s, pos, hasZone, offsetMin)) return false;
    if (pos != s.size()) return false;
    std::int64_t linear = dateDays * kMSecsPerDay + timeMs;
    TDateTime r = FromLinearMs(linear);
    if (hasZone) {
        // The offset is what local time is ahead of UTC, so it is subtracted: 10:00-03:00 has -180
        // minutes and becomes 13:00 UTC. A text with no zone keeps its time as written, whatever
        // utcToLocal says.
        linear -= static_cast<std::int64_t>(offsetMin) * 60000;
        r = FromLinearMs(linear);
        if (utcToLocal) r = UtcToLocal(r);
    }
    out = r;
    return true;
}

TDateTime ISO8601ToDate(std::string_view s, bool utcToLocal) {
    TDateTime r = 0;
    if (!TryISO8601ToDate(s, r, utcToLocal)) ThrowInvalid(s, "date and time");
    return r;
}

}  // namespace rtl
