/*
 * Checks date and time values kept as a double: the whole part counts days from 30/12/1899 and the
 * fraction is the time of day. Encoding and decoding come first, then arithmetic, comparison, the
 * clock, time zones, and writing and reading text by masks and as ISO 8601. Before the epoch the
 * fraction still runs forward from midnight, so -1.25 is 29/12/1899 at 06:00, and many cases exist
 * because plain addition or subtraction fails there. The clock and the TZ variable are shared by
 * the whole process, so tests that change them put them back before they end.
 */
#include "rtl/DateTime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "rtl/Exceptions.h"

using namespace rtl;

namespace {

// Fixes the clock for one test and gives the system clock back afterwards.
class FixedClock {
public:
    explicit FixedClock(TDateTime t) {
        // The moment is captured by value because the function is still called after the
        // constructor's argument is gone.
        SetClock([t] { return t; });
    }
    // An empty function brings back the system clock and not an earlier fixed one, so two of these
    // objects must not be nested.
    ~FixedClock() { SetClock({}); }
};

// Runs a test in a fixed time zone (UTC-3 without daylight saving) and restores the old one.
class FixedZone {
public:
    // The name follows the POSIX form, where the number counts hours west of UTC: "<-03>3" is a
    // zone called -03 that lies three hours behind.
    explicit FixedZone(const char* tz) {
        // The old value is copied into a string, since the pointer from getenv may no longer hold
        // it after setenv.
        if (const char* old = std::getenv("TZ")) {
            had_ = true;
            old_ = old;
        }
        setenv("TZ", tz, 1);
        // The C library reads TZ again on this call, so it has to follow every change of the
        // variable.
        tzset();
    }
    ~FixedZone() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // Tells a variable that was not set from one set to an empty text, as the two are restored
    // differently.
    bool had_ = false;
    std::string old_;
};

// Comparing this text instead of the double ignores rounding noise far below a millisecond, and a
// failure shows a readable date.
std::string Full(TDateTime dt) { return FormatDateTime("dd/mm/yyyy hh:nn:ss.zzz", dt); }

// Returns the message of an EConvertError, or a fixed text if nothing was thrown, so a missing
// exception shows up as a failed comparison. Exceptions of other types pass through and fail the
// test.
template <class F>
std::string ConvertErrorOf(F f) {
    try {
        f();
    } catch (const EConvertError& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

// ---- Encoding and decoding ------------------------------------------------------

TEST(DateTime, EncodeDateGivesDaysSinceTheEpoch) {
    struct Case {
        int y, m, d;
        double serial;
        int dow;
    };
    // Weekdays run from 1 for Sunday to 7 for Saturday. 28/02/1900 is day 60 and 01/03/1900 is day
    // 61, because 1900 had no leap day. Serials before the epoch are negative, down to 01/01/0001.
    const Case cases[] = {
        {1, 1, 1, -693593, 2},  {1600, 2, 29, -109512, 3}, {1800, 1, 1, -36522, 4},    {1899, 12, 29, -1, 6},
        {1899, 12, 30, 0, 7},   {1899, 12, 31, 1, 1},      {1900, 1, 1, 2, 2},         {1900, 2, 28, 60, 4},
        {1900, 3, 1, 61, 5},    {1970, 1, 1, 25569, 5},    {2000, 1, 1, 36526, 7},     {2000, 2, 29, 36585, 3},
        {2024, 1, 5, 45296, 6}, {2024, 2, 29, 45351, 5},   {9999, 12, 31, 2958465, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
        // Exact comparison is fine here, since whole numbers of this size are exact in a double.
        EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial);
        int y, m, d;
        DecodeDate(c.serial, y, m, d);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(d, c.d);
        EXPECT_EQ(DayOfWeek(c.serial), c.dow);
    }
}

TEST(DateTime, EveryDayRoundTripsThroughDecode) {
    // Starts one day before the first date, because the loop adds 1 before it compares. The years
    // cover two full 400-year leap cycles and one year more.
    TDateTime expected = EncodeDate(1599, 12, 31);
    for (int y = 1600; y <= 2400; ++y) {
        for (int m = 1; m <= 12; ++m) {
            for (int d = 1; d <= DaysInAMonth(y, m); ++d) {
                expected += 1;
                const TDateTime dt = EncodeDate(y, m, d);
                ASSERT_EQ(dt, expected) << y << "-" << m << "-" << d;
                int yy, mm, dd;
                // Decoding at 18:00 shows that the day is neither rounded up nor taken with floor.
                // For 29/12/1899 the value is -1.75, where either would give day -2.
                DecodeDate(EncodeDateTime(y, m, d, 18, 0, 0, 0), yy, mm, dd);
                // An ASSERT ends the test at the first wrong day, since one slip in the count
                // would make every later day fail too.
                ASSERT_TRUE(yy == y && mm == m && dd == d) << y << "-" << m << "-" << d;
            }
        }
    }
}

TEST(DateTime, LeapYears) {
    // A year divisible by 4 is a leap year, except for a century that is not divisible by 400:
    // hence 2000 is one and 1900 is not.
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2023));
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
    EXPECT_EQ(DaysInAMonth(1900, 2), 28);
    EXPECT_EQ(DaysInAMonth(2023, 4), 30);
}

TEST(DateTime, InvalidPartsRaise) {
    struct Case {
        int y, m, d;
    };
    for (const Case& c : {Case{2023, 2, 29}, Case{1900, 2, 29}, Case{2024, 13, 1}, Case{2024, 0, 1}, Case{0, 1, 1},
                          Case{10000, 1, 1}, Case{2024, 4, 31}, Case{2024, 1, 0}}) {
        // The marker value shows that a failed attempt leaves the caller's variable untouched.
        TDateTime out = 123;
        EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, out));
        EXPECT_EQ(out, 123);
        EXPECT_EQ(ConvertErrorOf([&] { EncodeDate(c.y, c.m, c.d); }), "Invalid argument to date encode");
    }
    struct TimeCase {
        int h, n, s, z;
    };
    // An hour of 24 and a second of 60 are refused, so neither midnight at the end of a day nor a
    // leap second can be written that way.
    for (const TimeCase& c : {TimeCase{24, 0, 0, 0}, TimeCase{0, 60, 0, 0}, TimeCase{0, 0, 60, 0},
                              TimeCase{0, 0, 0, 1000}, TimeCase{-1, 0, 0, 0}}) {
        EXPECT_EQ(ConvertErrorOf([&] { EncodeTime(c.h, c.n, c.s, c.z); }), "Invalid argument to time encode");
    }
    // The message repeats the parts without padding and puts a comma before the milliseconds.
    EXPECT_EQ(ConvertErrorOf([] { EncodeDateTime(2024, 2, 30, 10, 0, 0, 0); }),
              "'2024/2/30 10:0:0,0' is not a valid date and time");
}

TEST(DateTime, DecodeRoundsToTheMillisecond) {
    struct Case {
        TDateTime dt;
        const char* text;
    };
    // The first value is 8.64 microseconds short of midnight, which rounds to a full day and
    // carries into the date. Rounding works on the serial as a whole, so -1.9999999999 becomes -2,
    // which is 28/12/1899. In -36522.5 the half is noon of day -36522.
    const Case cases[] = {
        // A hair before midnight is the next day at 00:00, never 24:00.
        {0.9999999999, "31/12/1899 00:00:00.000"},
        {45296.99999999999, "06/01/2024 00:00:00.000"},
        {45296 + EncodeTime(23, 59, 59, 999), "05/01/2024 23:59:59.999"},
        {45296 + EncodeTime(9, 7, 3, 45), "05/01/2024 09:07:03.045"},
        {45296.5, "05/01/2024 12:00:00.000"},
        // Before the epoch the fraction is still the time of day.
        {-1.25, "29/12/1899 06:00:00.000"},
        {-1.75, "29/12/1899 18:00:00.000"},
        {-1.9999999999, "28/12/1899 00:00:00.000"},
        {-36522.5, "01/01/1800 12:00:00.000"},
    };
    for (const auto& c : cases) EXPECT_EQ(Full(c.dt), c.text) << c.dt;

    int y, m, d, h, n, s, z;
    DecodeDateTime(EncodeDateTime(2024, 2, 29, 23, 59, 59, 999), y, m, d, h, n, s, z);
    EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, z}), (std::vector<int>{2024, 2, 29, 23, 59, 59, 999}));
    // For a negative day the time is subtracted: day -1 at 06:00 is -1 - 0.25. On day 0 it is
    // added.
    EXPECT_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
    EXPECT_EQ(EncodeDateTime(1899, 12, 30, 6, 0, 0, 0), 0.25);
}

TEST(DateTime, PartsOfAMoment) {
    const TDateTime dt = EncodeDateTime(2024, 1, 5, 9, 7, 3, 45);
    EXPECT_EQ(YearOf(dt), 2024);
    EXPECT_EQ(MonthOf(dt), 1);
    EXPECT_EQ(DayOf(dt), 5);
    EXPECT_EQ(HourOf(dt), 9);
    EXPECT_EQ(MinuteOf(dt), 7);
    EXPECT_EQ(SecondOf(dt), 3);
    EXPECT_EQ(MilliSecondOf(dt), 45);
    EXPECT_EQ(DayOfWeek(dt), 6);  // Friday
    EXPECT_EQ(DateOf(dt), 45296);
    // Taking the day off a serial leaves rounding noise in the fraction, so the time is compared
    // within 1e-9 of a day, about 86 microseconds.
    EXPECT_NEAR(TimeOf(dt), EncodeTime(9, 7, 3, 45), 1e-9);
}

TEST(DateTime, StartAndEndOfPeriods) {
    // February of a leap year, so the end of the month has to be worked out from the year too.
    const TDateTime dt = EncodeDateTime(2024, 2, 14, 9, 7, 3, 45);
    EXPECT_EQ(Full(StartOfTheDay(dt)), "14/02/2024 00:00:00.000");
    EXPECT_EQ(Full(EndOfTheDay(dt)), "14/02/2024 23:59:59.999");
    // A moment exactly at midnight belongs to the day it begins, so the end is that of the same
    // day and not of the one before.
    EXPECT_EQ(Full(EndOfTheDay(EncodeDate(2024, 2, 14))), "14/02/2024 23:59:59.999");
    EXPECT_EQ(Full(StartOfTheMonth(dt)), "01/02/2024 00:00:00.000");
    EXPECT_EQ(Full(EndOfTheMonth(dt)), "29/02/2024 23:59:59.999");
    EXPECT_EQ(Full(StartOfTheYear(dt)), "01/01/2024 00:00:00.000");
    EXPECT_EQ(Full(EndOfTheYear(dt)), "31/12/2024 23:59:59.999");
    // The end of the day is still that day and later than any whole second of it.
    EXPECT_LT(EndOfTheDay(dt), EncodeDate(2024, 2, 15));
    EXPECT_GT(EndOfTheDay(dt), EncodeDateTime(2024, 2, 14, 23, 59, 59, 0));
}

TEST(DateTime, MonthArithmeticCutsToTheMonthEnd) {
    struct Case {
        const char* from;
        int months;
        const char* to;
    };
    // A day that the target month lacks is cut to its last day, and the time of day stays. Steps
    // back cross the year properly: 13 months before January 2024 is December 2022.
    const Case cases[] = {
        {"31/01/2024 10:30:00.000", 1, "29/02/2024 10:30:00.000"},
        {"31/01/2023 00:00:00.000", 1, "28/02/2023 00:00:00.000"},
        {"31/03/2024 00:00:00.000", -1, "29/02/2024 00:00:00.000"},
        {"15/11/2024 00:00:00.000", 3, "15/02/2025 00:00:00.000"},
        {"15/01/2024 00:00:00.000", -1, "15/12/2023 00:00:00.000"},
        {"15/01/2024 00:00:00.000", -13, "15/12/2022 00:00:00.000"},
        {"31/12/2024 23:59:59.999", 12, "31/12/2025 23:59:59.999"},
        {"29/02/2024 00:00:00.000", -24, "28/02/2022 00:00:00.000"},
        {"31/05/2024 00:00:00.000", 0, "31/05/2024 00:00:00.000"},
    };
    for (const auto& c : cases) {
        // The starting moment is read with ScanDateTime, so a fault there would show up here as
        // well.
        const TDateTime from = ScanDateTime("dd/mm/yyyy hh:nn:ss.zzz", c.from);
        EXPECT_EQ(Full(IncMonth(from, c.months)), c.to) << c.from << " + " << c.months;
    }
    // Without a second argument the step is one year. The leap day becomes the 28th in 2025 but
    // survives a step of four years.
    EXPECT_EQ(Full(IncYear(EncodeDate(2024, 2, 29))), "28/02/2025 00:00:00.000");
    EXPECT_EQ(Full(IncYear(EncodeDate(2024, 2, 29), 4)), "29/02/2028 00:00:00.000");
}

TEST(DateTime, IncrementsOfDaysAndTime) {
    // Half an hour before the year ends, so a small step forward changes day, month and year
    // together.
    const TDateTime dt = EncodeDateTime(2024, 12, 31, 23, 30, 0, 0);
    EXPECT_EQ(Full(IncDay(dt)), "01/01/2025 23:30:00.000");
    EXPECT_EQ(Full(IncDay(dt, -31)), "30/11/2024 23:30:00.000");
    EXPECT_EQ(Full(IncHour(dt)), "01/01/2025 00:30:00.000");
    EXPECT_EQ(Full(IncMinute(dt, 30)), "01/01/2025 00:00:00.000");
    EXPECT_EQ(Full(IncSecond(dt, -1)), "31/12/2024 23:29:59.000");
    EXPECT_EQ(Full(IncMilliSecond(dt, 1)), "31/12/2024 23:30:00.001");
    // Across the epoch, on the straight time line.
    EXPECT_EQ(Full(IncHour(EncodeDateTime(1899, 12, 30, 3, 0, 0, 0), -6)), "29/12/1899 21:00:00.000");
    // Here 21:00 is -1.875. Simply adding 0.25 would give -1.625, which reads as 29/12 at 15:00,
    // so the value has to be put on a continuous scale before the step and turned back after it.
    EXPECT_EQ(Full(IncHour(EncodeDateTime(1899, 12, 29, 21, 0, 0, 0), 6)), "30/12/1899 03:00:00.000");
}

TEST(DateTime, WholeUnitsBetweenMoments) {
    const TDateTime day = EncodeDate(2024, 1, 31);
    // One millisecond as a fraction of a day, used to place moments just inside and just outside
    // the tolerance.
    const double ms = 1.0 / 86400000.0;
    struct Case {
        TDateTime a, b;
        int days;
    };
    // Plain subtraction of -1.75 from 0.25 gives 2 days, yet the two moments are 12 hours apart,
    // so the count is 0. The tolerance of half a millisecond lets a span 0.4 ms short of a day
    // count as a day, while 0.6 ms short does not.
    const Case cases[] = {
        {day, day + 1, 1},
        {day + 1, day, 1},                                                       // absolute
        {day + EncodeTime(10, 0, 0, 0), day + 1 + EncodeTime(9, 59, 59, 0), 0},  // truncated
        {day + EncodeTime(10, 0, 0, 0), day + 1 + EncodeTime(10, 0, 0, 0), 1},
        {day, day + 1 - 0.4 * ms, 1},  // the half-millisecond fuzz
        {day, day + 1 - 0.6 * ms, 0},
        {EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31), 365},
        {EncodeDate(2023, 12, 31), EncodeDate(1899, 12, 30), 45291},
        // Before the epoch the time line is straight: 29/12/1899 18:00 to 30/12/1899 06:00.
        {-1.75, 0.25, 0},
        {-1.25, 0.25, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(DaysBetween(c.a, c.b), c.days) << Full(c.a) << " / " << Full(c.b);

    const TDateTime t0 = EncodeDateTime(2024, 1, 31, 10, 0, 0, 0);
    // Whole units are cut, not rounded: 179 minutes hold 2 full hours. A negative step gives the
    // same kind of count, so 119 seconds back is 1 minute.
    EXPECT_EQ(HoursBetween(t0, IncMinute(t0, 179)), 2);
    EXPECT_EQ(MinutesBetween(t0, IncSecond(t0, -119)), 1);
    EXPECT_EQ(SecondsBetween(t0, IncMilliSecond(t0, 2999)), 2);
    // Three added fractions of a day may end up a hair below three seconds, and without the
    // tolerance the cut would then give 2.
    EXPECT_EQ(SecondsBetween(t0, t0 + 3 * OneSecond), 3);
    EXPECT_EQ(MilliSecondsBetween(t0, IncMilliSecond(t0, 1234)), 1234);
    // Months are counted by average length and not by the calendar. From 1 January to 1 March 2024
    // is 60 days, slightly less than two months of about 30.44 days, so the result is 1. A full
    // year of 366 days does reach 12.
    EXPECT_EQ(MonthsBetween(EncodeDate(2024, 1, 1), EncodeDate(2024, 3, 1)), 1);
    EXPECT_EQ(MonthsBetween(EncodeDate(2024, 1, 1), EncodeDate(2024, 4, 1)), 2);
    EXPECT_EQ(MonthsBetween(EncodeDate(2024, 1, 1), EncodeDate(2025, 1, 1)), 12);
}

TEST(DateTime, Comparisons) {
    const TDateTime a = EncodeDateTime(2024, 1, 5, 9, 0, 0, 0);
    EXPECT_TRUE(SameDate(a, EncodeDate(2024, 1, 5)));
    EXPECT_FALSE(SameDate(a, EncodeDate(2024, 1, 6)));
    // Only the day counts here: 09:00 and 23:00 of one date compare as equal.
    EXPECT_EQ(CompareDate(a, EncodeDateTime(2024, 1, 5, 23, 0, 0, 0)), 0);
    EXPECT_EQ(CompareDate(a, EncodeDate(2024, 1, 6)), -1);
    EXPECT_EQ(CompareDate(EncodeDate(2024, 1, 6), a), 1);
    // Moments less than half a millisecond apart are equal, while one whole millisecond already
    // gives an order. This keeps rounding noise from deciding a comparison.
    EXPECT_EQ(CompareDateTime(a, a + 0.4 / 86400000.0), 0);
    EXPECT_EQ(CompareDateTime(a, IncMilliSecond(a, 1)), -1);
    EXPECT_EQ(CompareDateTime(IncSecond(a, 1), a), 1);
    EXPECT_TRUE(SameDateTime(a, a));
}

TEST(DateTime, UnixTime) {
    EXPECT_EQ(UnixToDateTime(0), 25569);
    EXPECT_EQ(DateTimeToUnix(EncodeDateTime(2024, 1, 5, 9, 7, 3, 0)), 1704445623);
    EXPECT_EQ(Full(UnixToDateTime(1704445623)), "05/01/2024 09:07:03.000");
    // The first number is 30/12/1899 in Unix seconds, 25569 days of 86400 before 1970. Two days
    // earlier plus one hour is 28/12 at 01:00, whose serial lies below -2 because the hour is
    // subtracted on negative days.
    EXPECT_EQ(Full(UnixToDateTime(-2209161600LL - 86400 * 2 + 3600)), "28/12/1899 01:00:00.000");
}

TEST(DateTime, ZoneConversions) {
    FixedZone zone("<-03>3");
    // Early enough in the day for three hours back to cross midnight, with milliseconds to show
    // that the conversion keeps them.
    const TDateTime utc = EncodeDateTime(2024, 1, 5, 1, 30, 0, 250);
    EXPECT_EQ(Full(UtcToLocal(utc)), "04/01/2024 22:30:00.250");
    EXPECT_EQ(Full(LocalToUtc(UtcToLocal(utc))), "05/01/2024 01:30:00.250");
}

// ---- The clock ------------------------------------------------------------------

TEST(DateTime, TheClockCanBeFixed) {
    const TDateTime fixed = EncodeDateTime(2024, 1, 5, 9, 7, 3, 45);
    {
        // The inner block ends the object's life, so the checks after it run on the system clock.
        FixedClock clock(fixed);
        EXPECT_EQ(Now(), fixed);
        EXPECT_EQ(Date(), 45296);
        EXPECT_NEAR(Time(), EncodeTime(9, 7, 3, 45), 1e-9);
    }
    // Back on the system clock: today, in this machine's local time.
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    const TDateTime today = EncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    EXPECT_GE(Now(), today);
    // The upper bound leaves room for midnight passing between reading the system time and calling
    // Now.
    EXPECT_LT(Now(), today + 2);
}

TEST(DateTime, TheClockIsSafeAcrossThreads) {
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    // Set before the readers start, so that none of them can see the system clock and count it as
    // an error.
    SetClock([] { return 1000.5; });
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            while (!stop) {
                const TDateTime n = Now();
                // Both values the writer uses are known, so anything else means that a reader saw
                // a half-replaced clock. Failures are counted atomically and checked after the
                // threads have ended.
                if (!(n == 1000.5 || n == 2000.25)) ++bad;
            }
        });
    }
    for (int i = 0; i < 2000; ++i) SetClock([v = i % 2 ? 1000.5 : 2000.25] { return v; });
    stop = true;
    // The readers must be finished before the clock is given back, since the system time would be
    // counted as a wrong value.
    for (auto& t : readers) t.join();
    SetClock({});
    EXPECT_EQ(bad, 0);
}

// The system clock follows a change of time zone at once, even within one second.
TEST(DateTime, SystemClockFollowsTheTimeZone) {
    const char* saved = std::getenv("TZ");
    // A copy is needed because setenv may replace the text that getenv pointed to.
    const std::string before = saved ? saved : "";
    const bool had = saved != nullptr;
    struct Zone {
        const char* tz;
        int hoursEastOfUtc;
    };
    // In POSIX names a negative number lies east of UTC, so "AAA-5" is five hours ahead. UTC comes
    // again at the end to catch an offset remembered from an earlier zone.
    const Zone zones[] = {{"UTC0", 0}, {"AAA-5", 5}, {"BBB3", -3}, {"UTC0", 0}};
    TDateTime first = 0;
    for (const auto& z : zones) {
        SCOPED_TRACE(z.tz);
        setenv("TZ", z.tz, 1);
        tzset();
        const TDateTime now = Now();
        // The first UTC reading becomes the base for the others. Zero serves as "not read yet",
        // which no present-day serial equals.
        if (z.hoursEastOfUtc == 0 && first == 0) first = now;
        // Five seconds of tolerance cover the time that passes between the readings, far less than
        // the hours between the zones.
        EXPECT_NEAR(now - first, z.hoursEastOfUtc / 24.0, 5.0 / 86400.0);
    }
    if (had)
        setenv("TZ", before.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// ---- FormatDateTime -------------------------------------------------------------

TEST(DateTime, FormatDateTimeMasks) {
    // Day, month, hour, minute and second have a single digit each, so a missing or needless
    // leading zero shows. The evening moment is there for the 12-hour clock and for a month name
    // with a cedilla.
    const TDateTime morning = EncodeDateTime(2024, 1, 5, 9, 7, 3, 45);  // a Friday
    const TDateTime evening = EncodeDateTime(2024, 3, 15, 21, 45, 0, 0);
    struct Case {
        const char* mask;
        TDateTime dt;
        const char* text;
    };
    // A single letter writes the number without padding, so 45 ms is "45" with "z" and "045" with
    // "zzz". The format "c" drops the time at midnight, and an empty mask means the same as "c".
    // On the 12-hour clock 21 becomes 9 and hour 0 becomes 12. Letters within quotes are copied
    // and take no part in deciding whether "m" means months or minutes.
    const Case cases[] = {
        {"dd/mm/yyyy", morning, "05/01/2024"},
        {"d/m/yy", morning, "5/1/24"},
        {"d/m/y", morning, "5/1/24"},
        {"dd/mm/yy", morning, "05/01/24"},
        {"hh:nn", morning, "09:07"},
        {"h:n:s", morning, "9:7:3"},
        {"hh:nn:ss", morning, "09:07:03"},
        {"yyyy-mm-dd", morning, "2024-01-05"},
        {"yyyy-mm", morning, "2024-01"},
        {"yyyy/mm", morning, "2024/01"},
        {"yyyy", morning, "2024"},
        {"yyyymmdd", morning, "20240105"},
        {"ddmmyyyy", morning, "05012024"},
        {"ddmmyy", morning, "050124"},
        {"yyyymmddhhnnss", morning, "20240105090703"},
        {"dd/mm/yyyy hh:nn:ss", morning, "05/01/2024 09:07:03"},
        {"dd/mm/yyyy hh:nn", morning, "05/01/2024 09:07"},
        {"dd/mm/yy hh:nn", morning, "05/01/24 09:07"},
        {"mm/dd/yyyy hh:nn:ss", morning, "01/05/2024 09:07:03"},
        {"yyyy-mm-dd'T'hh-nn-ss", morning, "2024-01-05T09-07-03"},
        {"yyyy-mm-dd'T'hh:nn:ss", morning, "2024-01-05T09:07:03"},
        {"yyyymmdd'T'hhnnsszzz", morning, "20240105T090703045"},
        {"yyyy-mm-dd\"T\"hh:nn", morning, "2024-01-05T09:07"},
        // "m" right after "h" is minutes, also across separators.
        {"hh:mm", morning, "09:07"},
        {"hh:mm:ss", morning, "09:07:03"},
        {"hhmmss", morning, "090703"},
        {"yyyy-mm-dd hh:mm:ss", morning, "2024-01-05 09:07:03"},
        {"dd/mm/yy hh:mm:ss", morning, "05/01/24 09:07:03"},
        {"'doc'yyyymmddhhmmss", morning, "doc20240105090703"},
        // Names.
        {"mmm", morning, "jan"},
        {"mmmm", morning, "janeiro"},
        {"mmm/yy", evening, "mar/24"},
        {"mmmm", evening, "março"},
        {"ddd", morning, "sex"},
        {"dddd", morning, "sexta-feira"},
        {"dddd, d 'de' mmmm 'de' yyyy", evening, "sexta-feira, 15 de março de 2024"},
        // Milliseconds.
        {"z", morning, "45"},
        {"zz", morning, "45"},
        {"zzz", morning, "045"},
        {"ss.zzz", morning, "03.045"},
        // Standard formats.
        {"c", morning, "05/01/2024 09:07:03"},
        {"", morning, "05/01/2024 09:07:03"},
        {"c", EncodeDate(2024, 1, 5), "05/01/2024"},
        {"ddddd", morning, "05/01/2024"},
        {"dddddd", morning, "sexta-feira, 5 de janeiro de 2024"},
        {"t", morning, "09:07"},
        {"tt", morning, "09:07:03"},
        // 12-hour clock.
        {"hh:nn am/pm", morning, "09:07 am"},
        {"hh:nn am/pm", evening, "09:45 pm"},
        {"h:nn AM/PM", evening, "9:45 PM"},
        {"h a/p", evening, "9 p"},
        {"h ampm", evening, "9 PM"},
        {"h ampm", EncodeTime(0, 30, 0, 0), "12 AM"},
        // Literals and other characters pass through.
        {"\"dia\" d", morning, "dia 5"},
        {"'hh' hh", morning, "hh 09"},
        {"dd-mm-yyyy, hh.nn", morning, "05-01-2024, 09.07"},
        // An unquoted "T" is the short time format, as in the original.
        {"yyyy-mm-ddThh:nn:ss", morning, "2024-01-0509:0709:07:03"},
        // The epoch and before it.
        {"dd/mm/yyyy hh:nn", 0.0, "30/12/1899 00:00"},
        {"dd/mm/yyyy hh:nn", -1.25, "29/12/1899 06:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDateTime(c.mask, c.dt), c.text) << "mask " << c.mask;
    // Read once and kept, every mask writes the same text (appended).
    for (const auto& c : cases) {
        const TCompiledDateFormat compiled(c.mask);
        // Text already in the string and a second call show that AppendTo adds at the end and that
        // writing once does not change what it writes next.
        std::string out = "> ";
        compiled.AppendTo(out, c.dt);
        compiled.AppendTo(out, c.dt);
        EXPECT_EQ(out, std::string("> ") + c.text + c.text) << "compiled mask " << c.mask;
    }
}

// Masks of numbers, separators and quoted texts are kept as steps; the others
// (names, standard formats, 12-hour clock) are left to FormatDateTime.
TEST(DateTime, CompiledFormatsKeepOnlyNumericMasks) {
    // In "h a" the lone "a" is an ordinary character, and the quoted am/pm is plain text, so
    // neither switches to the 12-hour clock and both masks can be kept as steps.
    for (const char* mask : {"dd/mm/yyyy hh:nn:ss,zzz", "d/m/yy h:n:s.z", "yyyymmdd'T'hhnnsszzz", "hh:mm",
                             "'dia' dd \"as\" hh'h'nn", "h a", "'am/pm' hh"}) {
        EXPECT_TRUE(TCompiledDateFormat(mask).IsCompiled()) << mask;
    }
    // A single unquoted "T" inside a numeric mask is enough to leave it to FormatDateTime, because
    // it stands for the standard short time.
    for (const char* mask : {"", "c", "t", "tt", "ddd", "dddd", "ddddd", "mmm", "mmmm", "hh:nn am/pm", "h a/p",
                             "h ampm", "aaa", "aaaa", "yyyy-mm-ddThh"}) {
        EXPECT_FALSE(TCompiledDateFormat(mask).IsCompiled()) << mask;
    }
    EXPECT_EQ(TCompiledDateFormat("").Format(), "c");
}

TEST(DateTime, PortugueseNames) {
    const char* const months[] = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                  "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
    const char* const shortMonths[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                                       "jul", "ago", "set", "out", "nov", "dez"};
    for (int m = 1; m <= 12; ++m) {
        // The names must match byte for byte in UTF-8 and in small letters. The first of the month
        // exists in all twelve.
        EXPECT_EQ(FormatDateTime("mmmm", EncodeDate(2024, m, 1)), months[m - 1]);
        EXPECT_EQ(FormatDateTime("mmm", EncodeDate(2024, m, 1)), shortMonths[m - 1]);
    }
    const char* const days[] = {"domingo",      "segunda-feira", "terça-feira", "quarta-feira",
                                "quinta-feira", "sexta-feira",   "sábado"};
    const char* const shortDays[] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
    // 07/01/2024 was a Sunday.
    for (int i = 0; i < 7; ++i) {
        // Runs from 7 to 13 January, so a full week passes without leaving the month and i + 1 is
        // the weekday number.
        const TDateTime dt = EncodeDate(2024, 1, 7 + i);
        EXPECT_EQ(DayOfWeek(dt), i + 1);
        EXPECT_EQ(FormatDateTime("dddd", dt), days[i]);
        EXPECT_EQ(FormatDateTime("ddd", dt), shortDays[i]);
    }
}

TEST(DateTime, PlainTexts) {
    EXPECT_EQ(DateTimeToStr(EncodeDateTime(2024, 1, 5, 9, 7, 3, 0)), "05/01/2024 09:07:03");
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 1, 5)), "05/01/2024");  // midnight: no time
    // One millisecond past midnight is enough for the time to be written, although its text shows
    // only zeros. The time is dropped at exact midnight alone.
    EXPECT_EQ(DateTimeToStr(EncodeDateTime(2024, 1, 5, 0, 0, 0, 1)), "05/01/2024 00:00:00");
    EXPECT_EQ(DateTimeToStr(0), "30/12/1899");
    EXPECT_EQ(DateToStr(EncodeDateTime(2024, 1, 5, 9, 7, 3, 0)), "05/01/2024");
    EXPECT_EQ(TimeToStr(EncodeDateTime(2024, 1, 5, 9, 7, 3, 0)), "09:07:03");
    // Unlike DateTimeToStr, this writes midnight out.
    EXPECT_EQ(TimeToStr(EncodeDate(2024, 1, 5)), "00:00:00");
}

// ---- Reading texts --------------------------------------------------------------

TEST(DateTime, StrToDateReadsTheBrazilianOrder) {
    // A date without a year, or with two digits for it, is completed from the clock, so the
    // expected values hold only with the year fixed at 2025.
    FixedClock clock(EncodeDateTime(2025, 6, 10, 12, 0, 0, 0));
    struct Case {
        const char* text;
        const char* date;
    };
    // Two digits fall into the hundred years that begin 50 years back, in 1975: 75 is read as 1975
    // and 74 as 2074. A year of four digits is taken as it stands, so 0999 remains the year 999.
    const Case valid[] = {
        {"05/01/2024", "05/01/2024"}, {"5/1/2024", "05/01/2024"},
        {" 5/1/2024 ", "05/01/2024"}, {"29/02/2024", "29/02/2024"},
        {"5/1/24", "05/01/2024"},     {"5/1/80", "05/01/1980"},  // within 50 years back of 2025
        {"5/1/74", "05/01/2074"},                                // older than that: the next century
        {"5/1/75", "05/01/1975"},     {"5/1", "05/01/2025"},     // the current year
        {"01/01/0999", "01/01/0999"},
    };
    for (const auto& c : valid) {
        TDateTime out = -1;
        EXPECT_TRUE(TryStrToDate(c.text, out)) << c.text;
        EXPECT_EQ(FormatDateTime("dd/mm/yyyy", out), c.date) << c.text;
        EXPECT_EQ(StrToDate(c.text), out);
    }
    // Blanks around a date are accepted, but other text after it is refused, even a valid time. An
    // empty part between separators is an error and is not filled in.
    for (const char* bad : {"", "   ", "abc", "31/02/2024", "05/13/2024", "05/01/2024x", "05-01-2024",
                            "05/01/2024 10:00", "2024", "/01/2024", "05//2024"}) {
        TDateTime out = 7;
        EXPECT_FALSE(TryStrToDate(bad, out)) << bad;
        EXPECT_EQ(out, 7);
        // The message quotes the text exactly as given, blanks included.
        EXPECT_EQ(ConvertErrorOf([&] { StrToDate(bad); }), std::string("'") + bad + "' is not a valid date");
        EXPECT_EQ(StrToDateDef(bad, 7), 7);
    }
}

TEST(DateTime, StrToTimeAndStrToDateTime) {
    FixedClock clock(EncodeDate(2025, 6, 10));
    struct Case {
        const char* text;
        const char* value;
    };
    // Missing minutes and seconds count as zero, and a time alone falls on day zero, 30/12/1899.
    // On the 12-hour clock 12:15 am is 00:15. Milliseconds follow a comma.
    const Case times[] = {
        {"09:07:03", "30/12/1899 09:07:03.000"}, {"9:7", "30/12/1899 09:07:00.000"},
        {"9", "30/12/1899 09:00:00.000"},        {"09:07:03,045", "30/12/1899 09:07:03.045"},
        {"10:00 PM", "30/12/1899 22:00:00.000"}, {"12:15 am", "30/12/1899 00:15:00.000"},
        {"23:59:59", "30/12/1899 23:59:59.000"},
    };
    for (const auto& c : times) EXPECT_EQ(Full(StrToTime(c.text)), c.value) << c.text;
    // A separator at the end with nothing after it is refused, and so is an hour above 12 together
    // with PM.
    for (const char* bad : {"", "25:00", "10:60", "10:", "ab:cd", "13:00 PM", "10:00x"}) {
        TDateTime out = 7;
        EXPECT_FALSE(TryStrToTime(bad, out)) << bad;
        EXPECT_EQ(ConvertErrorOf([&] { StrToTime(bad); }), std::string("'") + bad + "' is not a valid time");
        EXPECT_EQ(StrToTimeDef(bad, 7), 7);
    }

    const Case dateTimes[] = {
        {"05/01/2024 09:07:03", "05/01/2024 09:07:03.000"},
        {"05/01/2024 09:07", "05/01/2024 09:07:00.000"},
        {"5/1/2024   9:07:03 ", "05/01/2024 09:07:03.000"},
        {"05/01/2024", "05/01/2024 00:00:00.000"},
        {"09:07", "30/12/1899 09:07:00.000"},  // a time alone
        {"29/12/1899 06:00", "29/12/1899 06:00:00.000"},
    };
    for (const auto& c : dateTimes) EXPECT_EQ(Full(StrToDateTime(c.text)), c.value) << c.text;
    // Full would accept a value that is slightly off, so the serial itself is checked too: the
    // time has to be subtracted from the negative day.
    EXPECT_EQ(StrToDateTime("29/12/1899 06:00"), -1.25);
    for (const char* bad : {"", "05/01/2024 25:00", "05/01/2024 10:00 x", "32/01/2024", "hoje"}) {
        EXPECT_EQ(ConvertErrorOf([&] { StrToDateTime(bad); }),
                  std::string("'") + bad + "' is not a valid date and time");
        EXPECT_EQ(StrToDateTimeDef(bad, 7), 7);
    }

    // Other separators and order: a text written "yyyy-m-d h:n:s".
    DateTimeSettings ymd;
    // Settings passed with the call replace the Brazilian ones for this call, with no change to
    // shared state. The order says which number is the year, and the separator must match.
    ymd.dateSeparator = '-';
    ymd.dateOrder = DateOrder::YMD;
    TDateTime out = 0;
    ASSERT_TRUE(TryStrToDateTime("2024-01-05 09:07:03", out, ymd));
    EXPECT_EQ(Full(out), "05/01/2024 09:07:03.000");
    ASSERT_TRUE(TryStrToDateTime("2024-1-5 9:07", out, ymd));
    EXPECT_EQ(Full(out), "05/01/2024 09:07:00.000");
    // The same text is valid under the default settings, so the refusal comes from those passed
    // in.
    EXPECT_FALSE(TryStrToDateTime("05/01/2024", out, ymd));
}

TEST(DateTime, ScanDateTimeReadsFixedMasks) {
    FixedClock clock(EncodeDate(2025, 6, 10));
    struct Case {
        const char* mask;
        const char* text;
        const char* value;
    };
    // A doubled letter takes exactly two digits, which lets masks without separators be split,
    // while a single letter accepts one or two. Parts the mask lacks are filled in: "mar/24" gets
    // day 1, "dezembro" also gets the clock's year 2025, and a time alone falls on day zero.
    const Case cases[] = {
        {"yyyy-mm-dd", "2024-01-05", "05/01/2024 00:00:00.000"},
        {"yyyymmdd", "20240105", "05/01/2024 00:00:00.000"},
        {"yyyymmddhhnnss", "20240105090703", "05/01/2024 09:07:03.000"},
        {"yyyy-mm-dd hh:nn:ss", "2024-01-05 09:07:03", "05/01/2024 09:07:03.000"},
        {"yyyy-mm-dd hh:mm:ss", "2024-01-05 09:07:03", "05/01/2024 09:07:03.000"},
        {"dd/mm/yyyy hh:nn:ss", "05/01/2024 09:07:03", "05/01/2024 09:07:03.000"},
        {"dd/mm/yyyy", "29/02/2024", "29/02/2024 00:00:00.000"},
        {"ddmmyy", "050124", "05/01/2024 00:00:00.000"},
        {"hhmmss", "090703", "30/12/1899 09:07:03.000"},
        {"hh:nn", "23:59", "30/12/1899 23:59:00.000"},
        {"yyyy-mm-dd'T'hh:nn:ss", "2024-01-05T09:07:03", "05/01/2024 09:07:03.000"},
        {"yyyymmdd'T'hhnnsszzz", "20240105T090703045", "05/01/2024 09:07:03.045"},
        {"mmm/yy", "mar/24", "01/03/2024 00:00:00.000"},
        {"mmmm", "dezembro", "01/12/2025 00:00:00.000"},
        {"yyyy-m-d", "2024-1-5", "05/01/2024 00:00:00.000"},
        {"d/m/yyyy h:n:s", "5/1/2024 9:7:3", "05/01/2024 09:07:03.000"},
        {"dd/mm/yyyy", "01/01/1800", "01/01/1800 00:00:00.000"},
        {"dd/mm/yyyy hh:nn", "29/12/1899 06:00", "29/12/1899 06:00:00.000"},
    };
    for (const auto& c : cases) {
        TDateTime out = 0;
        EXPECT_TRUE(TryScanDateTime(c.mask, c.text, out)) << c.mask << " " << c.text;
        EXPECT_EQ(Full(out), c.value) << c.mask << " " << c.text;
    }
    struct Bad {
        const char* mask;
        const char* text;
        const char* message;
    };
    // The message depends on the mask: it speaks of a date, a time or both according to the parts
    // the mask holds. The whole text has to match, so a trailing blank, a short field and a blank
    // in place of the quoted "T" are all refused.
    const Bad bad[] = {
        {"yyyy-mm-dd", "2024-1-05", "'2024-1-05' is not a valid date"},
        {"yyyy-mm-dd", "2024-02-30", "'2024-02-30' is not a valid date"},
        {"yyyy-mm-dd", "2024-01-05 ", "'2024-01-05 ' is not a valid date"},
        {"yyyy-mm-dd", "2024-01", "'2024-01' is not a valid date"},
        {"yyyy-mm-dd", "", "'' is not a valid date"},
        {"hh:nn", "25:00", "'25:00' is not a valid time"},
        {"hh:nn", "10-00", "'10-00' is not a valid time"},
        {"yyyymmddhhnnss", "2024010509070", "'2024010509070' is not a valid date and time"},
        {"yyyymmddhhnnss", "2024010509070x", "'2024010509070x' is not a valid date and time"},
        {"yyyy-mm-dd'T'hh:nn:ss", "2024-01-05 09:07:03", "'2024-01-05 09:07:03' is not a valid date and time"},
        {"mmm/yy", "xyz/24", "'xyz/24' is not a valid date"},
    };
    for (const auto& b : bad) {
        TDateTime out = 7;
        EXPECT_FALSE(TryScanDateTime(b.mask, b.text, out)) << b.mask << " " << b.text;
        // As with the other Try functions, the variable keeps its earlier value on failure.
        EXPECT_EQ(out, 7);
        EXPECT_EQ(ConvertErrorOf([&] { ScanDateTime(b.mask, b.text); }), b.message);
    }
}

TEST(DateTime, FormatAndScanRoundTrip) {
    const TDateTime dt = EncodeDateTime(2031, 11, 28, 17, 41, 9, 7);
    // Each mask keeps the milliseconds, because without them the 7 ms would be lost and the exact
    // comparison would fail. The mask with "yy" drops the century, so it relies on 31 being read
    // back as 2031.
    for (const char* mask : {"yyyy-mm-dd hh:nn:ss.zzz", "yyyymmddhhnnsszzz", "dd/mm/yyyy hh:nn:ss,zzz",
                             "yyyymmdd'T'hhnnsszzz", "dd/mm/yy hh:mm:ss.zzz", "d/m/yyyy h:n:s.zzz"}) {
        EXPECT_EQ(ScanDateTime(mask, FormatDateTime(mask, dt)), dt) << mask;
    }
}

// ---- ISO 8601 -------------------------------------------------------------------

TEST(DateTime, ISO8601Writing) {
    const TDateTime dt = EncodeDateTime(2024, 1, 5, 9, 7, 3, 45);
    // By default the value is taken as UTC: the digits are copied and "Z" is added, whatever the
    // local zone.
    EXPECT_EQ(DateToISO8601(dt), "2024-01-05T09:07:03.045Z");
    FixedZone zone("<-03>3");
    // With false the value is taken as local time, so the digits stay the same and the zone's
    // offset replaces the "Z".
    EXPECT_EQ(DateToISO8601(dt, false), "2024-01-05T09:07:03.045-03:00");
}

TEST(DateTime, ISO8601Reading) {
    FixedZone zone("<-03>3");
    // The flag toLocal chooses whether a moment with a zone is returned in local time or in UTC.
    struct Case {
        const char* text;
        bool toLocal;
        const char* value;
    };
    // A zone in the text is first removed to reach UTC: 01:00 at +0200 is 23:00 of the day before,
    // which is 20:00 at UTC-3. Without a zone nothing is shifted, even when local time is asked
    // for. Fractions are cut after three digits, so .1234567 gives 123 ms, and .5 means 500 ms.
    const Case cases[] = {
        {"2024-01-05T09:07:03.045Z", false, "05/01/2024 09:07:03.045"},
        {"2024-01-05T09:07:03.045Z", true, "05/01/2024 06:07:03.045"},
        {"2024-01-05T09:07:03-03:00", false, "05/01/2024 12:07:03.000"},
        {"2024-01-05T09:07:03-03:00", true, "05/01/2024 09:07:03.000"},
        {"2024-01-05T01:00:00+0200", true, "04/01/2024 20:00:00.000"},
        {"2024-01-05T09:07:03+05", false, "05/01/2024 04:07:03.000"},
        {"2024-01-05T09:07:03", true, "05/01/2024 09:07:03.000"},  // no zone: as written
        {"2024-01-05T09:07", true, "05/01/2024 09:07:00.000"},
        {"2024-01-05 09:07:03", true, "05/01/2024 09:07:03.000"},
        {"2024-01-05T09:07:03.1234567", true, "05/01/2024 09:07:03.123"},
        {"2024-01-05", true, "05/01/2024 00:00:00.000"},
        {"09:07:03", true, "30/12/1899 09:07:03.000"},
        {"T09:07:03.5", true, "30/12/1899 09:07:03.500"},
        {"1899-12-29T06:00:00", true, "29/12/1899 06:00:00.000"},
    };
    for (const auto& c : cases) {
        TDateTime out = 0;
        EXPECT_TRUE(TryISO8601ToDate(c.text, out, c.toLocal)) << c.text;
        EXPECT_EQ(Full(out), c.value) << c.text;
    }
    // The reading is strict: dates need their dashes and two digits for month and day, blanks in
    // front are refused, and a zone needs two digits for the hour. "09:07" alone fails, although
    // hours and minutes are enough after a date.
    for (const char* bad :
         {"", "abc", "2024-01-05T", "2024-01-05x", "2024-13-01", "2024-02-30", "20240105", "2024-01-05T25:00:00",
          "2024-01-05T09:07:03Zx", "2024-01-05T09:07:03+3", "09:07", "12345", "2024-1-5", " 2024-01-05"}) {
        TDateTime out = 7;
        EXPECT_FALSE(TryISO8601ToDate(bad, out)) << bad;
        EXPECT_EQ(out, 7);
        EXPECT_EQ(ConvertErrorOf([&] { ISO8601ToDate(bad); }),
                  std::string("'") + bad + "' is not a valid date and time");
    }
}
