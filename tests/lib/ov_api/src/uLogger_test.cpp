/*
 * Tests the logging library from level names and layouts up to loggers built from a logger.conf,
 * comparing lines in memory and files on disk byte for byte. An entry passes the logger's level,
 * visits the appenders in list order, passes each one's threshold and is turned into text by a
 * layout. The LoggerTest fixture replaces process-wide settings (clock, program file name,
 * exception display) that TearDown resets, so its tests cannot share a process at the same time. A
 * logger.conf has to be written before CreateLogger, which reads it.
 */
#include "ov_api/uLogger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "ov_api/uExceptions.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/MainThread.h"
#include "rtl/StrUtils.h"

using namespace core;

namespace {

// The UTF-8 byte order mark. It is three bytes long, which is where the 3 in the size sums and
// start positions further down comes from.
const std::string kBom = "\xEF\xBB\xBF";

// Collects the formatted entries in memory.
class TMemoryAppender : public TCustomAppender {
public:
    // Without settings the pattern is "%p %m" and every level is taken. An unknown threshold name
    // raises from here, before the threshold is changed.
    void Configure(const std::shared_ptr<IConfiguration>& config) override {
        layout_ = std::make_shared<TPatternLayout>(config->GetStringDef("Layout.Pattern", "%p %m"));
        SetThreshold(StrToLogLevel(config->GetStringDef("Threshold", "ALL")));
    }
    // Returns a copy made under the lock, so a test can walk through the lines while other threads
    // still append.
    std::vector<std::string> Lines() {
        std::lock_guard lk(m_);
        return lines_;
    }

protected:
    void DoAppend(const ILoggingEvent& event) override {
        // The text is made before the lock is taken, so the lock covers only the insertion. An
        // appender that was not configured has no layout and falls back to level, blank and
        // message; the concurrency test at the end adds such appenders.
        const std::string text =
            layout_ ? layout_->Format(event) : LogLevelToStr(event.GetLevel()) + " " + event.GetMessage();
        std::lock_guard lk(m_);
        lines_.push_back(text);
    }

private:
    std::mutex m_;
    std::vector<std::string> lines_;
    std::shared_ptr<ILayout> layout_;
};

void RegisterMemoryAppender() {
    // Registering a name twice raises, as the registry test shows, and SetUp runs again for each
    // test, so the registration must happen once per process.
    static std::once_flag once;
    std::call_once(once,
                   [] { RegisterAppender("MemoryAppender", [] { return std::make_shared<TMemoryAppender>(); }); });
}

// This moment is the source of the recurring "05/03/2024 14:07:09,123" and of the
// "2024-03-05T14-07-09" in the names of rolled files.
rtl::TDateTime FixedNow() { return rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 123); }

// The time each thread sees, for tests where every thread has a clock of its own.
thread_local rtl::TDateTime tThreadNow = 0;
// Installed as the process-wide clock, it answers with the calling thread's own value. A thread
// has to set tThreadNow before it logs, or its entries carry the zero date.
rtl::TDateTime ThreadNow() { return tThreadNow; }

// An appender outside TCustomAppender that keeps every entry it receives.
class TKeepingAppender : public IAppender {
public:
    void Configure(const std::shared_ptr<IConfiguration>&) override {}
    // Keeps the shared pointer itself, not a copy of the contents, so a test can inspect the very
    // object that was handed over after the logging call has ended.
    void Append(const std::shared_ptr<ILoggingEvent>& event) override {
        std::lock_guard lk(m_);
        events_.push_back(event);
    }
    // The threshold is ignored: whatever the logger lets through is kept.
    void SetThreshold(TLogLevel) override {}
    std::vector<std::shared_ptr<ILoggingEvent>> Events() {
        std::lock_guard lk(m_);
        return events_;
    }

private:
    std::mutex m_;
    std::vector<std::shared_ptr<ILoggingEvent>> events_;
};

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterMemoryAppender();
        // mkdtemp writes the unique name over the six X's, so this must be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/logger_test_XXXXXX";
        dir_ = ::mkdtemp(tmpl);
        savedProgram_ = rtl::ProgramFileName();
        // The program's path decides where logger.conf is looked for and where the default
        // roderad.log is written, so moving it into the temporary directory isolates the whole
        // test. The file "roderad" itself need not exist.
        rtl::SetProgramFileName(dir_ + "/roderad");
        rtl::SetClock(FixedNow);
        // Errors the library would display are collected in shown_ instead. The handler holds a
        // pointer to this fixture, so TearDown has to take it out before the object goes away.
        rtl::SetShowExceptionHandler([this](const std::exception& e) {
            std::lock_guard lk(displayMutex_);
            shown_.push_back(e.what());
        });
    }
    // The process-wide hooks are released first and the directory is deleted last. An empty
    // function takes the test clock away again.
    void TearDown() override {
        rtl::SetShowExceptionHandler(nullptr);
        rtl::SetClock({});
        rtl::SetProgramFileName(savedProgram_);
        std::filesystem::remove_all(dir_);
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    // Call this before CreateLogger; the settings are read while the logger is being created.
    void WriteConf(const std::string& text) const { rtl::WriteFileBytes(Path("logger.conf"), text); }
    std::string Read(const std::string& name) const { return rtl::ReadFileBytes(Path(name)); }

    // A logger at the given level with one memory appender taking everything.
    std::pair<std::shared_ptr<TLogger>, std::shared_ptr<TMemoryAppender>> MemoryLogger(
        TLogLevel level, const std::string& pattern = "%p %m") {
        auto logger = std::make_shared<TLogger>();
        logger->SetLevel(level);
        auto mem = std::make_shared<TMemoryAppender>();
        auto cfg = TConfiguration::Create();
        cfg->SetString("Layout.Pattern", pattern);
        // The appender is configured before it joins the list, so no entry can reach it without
        // its layout.
        mem->Configure(cfg);
        logger->GetAppenders().Add(mem);
        return {logger, mem};
    }

    // The expected text of the "%5P" mark: right-aligned to five places, and longer numbers are
    // not cut.
    std::string Pid5() const { return rtl::Format("%5d", static_cast<int>(rtl::CurrentProcessId())); }

    std::string dir_;
    std::string savedProgram_;
    std::mutex displayMutex_;
    std::vector<std::string> shown_;
};

// --- levels -----------------------------------------------------------------------------

TEST(LogLevels, NamesBothWays) {
    const char* names[] = {"OFF", "FATAL", "ERROR", "WARN", "INFO", "DEBUG", "DEBUG2", "ALL"};
    // The levels are the numbers 0 (OFF) to 7 (ALL), and the order of this array is that
    // numbering. The filters compare these numbers, so a new level in the middle shifts the
    // meaning of all that follow.
    for (int i = 0; i <= 7; ++i) {
        EXPECT_EQ(LogLevelToStr(i), names[i]);
        EXPECT_EQ(StrToLogLevel(names[i]), i);
    }
    // Numbers outside 0 to 7 give an empty name instead of an exception; the opposite direction
    // raises for unknown names.
    EXPECT_EQ(LogLevelToStr(8), "");
    EXPECT_EQ(LogLevelToStr(-1), "");
    EXPECT_EQ(StrToLogLevel("off"), LogLevel::Off);
    EXPECT_EQ(StrToLogLevel("Info"), LogLevel::Info);
    EXPECT_EQ(StrToLogLevel("dEbUg2"), LogLevel::Debug2);
}

TEST(LogLevels, BadNamesRaise) {
    // Names match without regard to case but are not trimmed, so a blank before or after one makes
    // it invalid. "WARNING" fails as well, because the whole name must match.
    for (const char* bad : {" INFO", "INFO ", "", "TRACE", "WARNING"}) {
        try {
            StrToLogLevel(bad);
            // Unlike FAIL, ADD_FAILURE lets the loop go on to the remaining names.
            ADD_FAILURE() << "no exception for '" << bad << "'";
        } catch (const EArgumentoInvalido& e) {
            EXPECT_STREQ(e.what(), "LogLevel inválido");
        }
    }
}

struct LevelCase {
    TLogLevel loggerLevel;
    const char* expected;  // levels written by Debug, Debug2, Info, Warn, Error, Fatal in that order
};

class LevelFilter : public LoggerTest, public ::testing::WithParamInterface<LevelCase> {};

// An entry is written when its level number is not above the logger's. With ERROR (2), the entries
// ERROR (2) and FATAL (1) pass while WARN (3) is dropped; with OFF (0) nothing passes.
TEST_P(LevelFilter, WritesEntriesNotAboveTheLevel) {
    auto [logger, mem] = MemoryLogger(GetParam().loggerLevel, "%p");
    logger->Debug("x");
    logger->Debug2("x");
    logger->Info("x");
    logger->Warn("x");
    logger->Error("x");
    logger->Fatal("x");
    std::string got;
    for (const auto& l : mem->Lines()) got += l + " ";
    EXPECT_EQ(got, GetParam().expected);
}

// DEBUG2 (6) lies above DEBUG (5), so of these cases only ALL lets it through. The expected words
// follow the order of the calls, not the order of severity, and each carries a trailing blank from
// the loop that joins them.
INSTANTIATE_TEST_SUITE_P(Levels, LevelFilter,
                         ::testing::Values(LevelCase{LogLevel::Off, ""}, LevelCase{LogLevel::Fatal, "FATAL "},
                                           LevelCase{LogLevel::Error, "ERROR FATAL "},
                                           LevelCase{LogLevel::Info, "INFO WARN ERROR FATAL "},
                                           LevelCase{LogLevel::Debug, "DEBUG INFO WARN ERROR FATAL "},
                                           LevelCase{LogLevel::All, "DEBUG DEBUG2 INFO WARN ERROR FATAL "}));

TEST_F(LoggerTest, AppenderThresholdFiltersBelowTheLogger) {
    auto [logger, mem] = MemoryLogger(LogLevel::Debug, "%p");
    // Both filters apply. The logger's DEBUG lets all five entries through, then the appender's
    // WARN (3) turns away DEBUG (5) and INFO (4).
    mem->SetThreshold(LogLevel::Warn);
    logger->Debug("x");
    logger->Info("x");
    logger->Warn("x");
    logger->Error("x");
    logger->Fatal("x");
    EXPECT_EQ(mem->Lines(), (std::vector<std::string>{"WARN", "ERROR", "FATAL"}));
}

// --- layouts ------------------------------------------------------------------------------

struct PatternCase {
    // Becomes the last part of the generated test name, so it must be unique in the list and made
    // of letters, digits or underscores.
    const char* name;
    const char* pattern;
    TLogLevel level;
    const char* expected;
};

class PatternLayout : public LoggerTest, public ::testing::WithParamInterface<PatternCase> {};

TEST_P(PatternLayout, Conversions) {
    const auto& c = GetParam();
    // The event gets a pointer to this exception, which therefore has to stay alive at least until
    // the event has been built.
    EValidationError err("valor inválido");
    auto data = TBundle::Create();
    data->SetString("a", "1");
    data->SetString("b", "x");
    TLoggingEvent ev(c.level, "msg", &err, nullptr, data);
    // No logger takes part here, so nothing fills in the origin. The test sets it by hand, which
    // also makes the expected texts independent of the machine.
    ev.SetComputerName("estacao01");
    ev.SetProgramName("/opt/roderad");
    ev.SetProcessId(42);
    EXPECT_EQ(TPatternLayout(c.pattern).Format(ev), c.expected);
}

// Width and precision work as in printf. For text the precision cuts first and the width pads
// afterwards: "%-6.2p" turns INFO into "IN" and then adds four blanks. For the process id the
// precision is a minimum number of digits, so "%6.3P" makes 42 into "042" and then "   042".
// Unknown letters and lone percent signs are copied as they stand, and a blank pattern means
// message plus line break. In date formats "nn" stands for minutes.
INSTANTIATE_TEST_SUITE_P(
    Patterns, PatternLayout,
    ::testing::Values(PatternCase{"Message", "%m", LogLevel::Info, "msg"},
                      PatternCase{"LevelRight", "[%5p]", LogLevel::Info, "[ INFO]"},
                      PatternCase{"LevelFills", "[%5p]", LogLevel::Error, "[ERROR]"},
                      PatternCase{"LevelNotCut", "[%5p]", LogLevel::Debug2, "[DEBUG2]"},
                      PatternCase{"LevelLeft", "[%-5p]", LogLevel::Warn, "[WARN ]"},
                      PatternCase{"Exception", "%e", LogLevel::Error, "EValidationError: valor inválido"},
                      PatternCase{"Names", "%C|%E|%P", LogLevel::Info, "estacao01|/opt/roderad|42"},
                      PatternCase{"PidWidth", "[%5P]", LogLevel::Info, "[   42]"},
                      PatternCase{"Data", "%m%n%D", LogLevel::Info, "msg\r\na=1\r\nb=x\r\n"},
                      PatternCase{"DateFormat", "%d{yyyy-mm-dd}", LogLevel::Info, "2024-03-05"},
                      PatternCase{"DateMillis", "%d{dd/mm/yyyy hh:nn:ss,zzz}", LogLevel::Info,
                                  "05/03/2024 14:07:09,123"},
                      PatternCase{"LastDateFormatDecides", "%d{hh:nn} %d{dd}", LogLevel::Info, "05 05"},
                      PatternCase{"DateWithoutFormat", "%d", LogLevel::Info, "05/03/2024 14:07:09"},
                      PatternCase{"BlankPattern", "   ", LogLevel::Info, "msg\r\n"},
                      PatternCase{"EmptyPattern", "", LogLevel::Info, "msg\r\n"},
                      PatternCase{"LineBreak", "%m%n", LogLevel::Info, "msg\r\n"},
                      PatternCase{"UnknownLetter", "%x %m", LogLevel::Info, "%x msg"},
                      PatternCase{"PercentWithoutConversion", "100% %m", LogLevel::Info, "100% msg"},
                      PatternCase{"TrailingPercent", "%m %", LogLevel::Info, "msg %"},
                      PatternCase{"LevelCut", "[%.3p]", LogLevel::Debug, "[DEB]"},
                      PatternCase{"LevelCutAndPadded", "[%-6.2p]", LogLevel::Info, "[IN    ]"},
                      PatternCase{"LevelZeroPrecision", "[%.p]", LogLevel::Info, "[]"},
                      PatternCase{"MessageWidth", "[%6m]", LogLevel::Info, "[   msg]"},
                      PatternCase{"PidLeft", "[%-5P]", LogLevel::Info, "[42   ]"},
                      PatternCase{"PidPrecision", "[%.4P]", LogLevel::Info, "[0042]"},
                      PatternCase{"PidWidthAndPrecision", "[%6.3P]", LogLevel::Info, "[   042]"},
                      PatternCase{"PidNarrowerThanValue", "[%1P]", LogLevel::Info, "[42]"},
                      PatternCase{"NamesPadded", "[%10C][%-4E]", LogLevel::Info, "[ estacao01][/opt/roderad]"},
                      PatternCase{"DateEveryNumber", "%d{d/m/yy h:n:s.z}", LogLevel::Info, "5/3/24 14:7:9.123"},
                      PatternCase{"DateQuotedText", "%d{'dia' dd \"as\" hh'h'nn}", LogLevel::Info, "dia 05 as 14h07"},
                      PatternCase{"DateMonthName", "%d{dd mmm yyyy}", LogLevel::Info, "05 mar 2024"}),
    [](const auto& caso) { return std::string(caso.param.name); });

// Widths count characters, not bytes, in texts with accents.
TEST_F(LoggerTest, PatternWidthsCountCharacters) {
    TLoggingEvent ev(LogLevel::Info, "ação");
    ev.SetComputerName("estação");
    // "ação" has four characters but six bytes. Counted in bytes, "%6m" would add no blanks, and a
    // cut after four bytes could fall inside a letter in other texts.
    EXPECT_EQ(TPatternLayout("[%6m][%.4C][%-9C]").Format(ev), "[  ação][esta][estação  ]");
}

// The time stamp written by the layout equals rtl::FormatDateTime for every
// format, including the ones it leaves to FormatDateTime, whatever the order
// of the entries a layout writes.
TEST_F(LoggerTest, PatternDatesMatchFormatDateTime) {
    const std::vector<std::string> formats = {
        "dd/mm/yyyy hh:nn:ss,zzz", "yyyy-mm-dd'T'hh:nn:ss.zzz", "d/m/yy h:n:s z zz", "hh:mm:ss", "HH:MM MM/DD",
        "dd \"de\" mmmm \"de\" yyyy", "ddd hh:nn am/pm", "c", "t tt", "yyyymmddhhnnsszzz", "dd-mm-yyyy x hh",
        // longer than the per-thread cache keeps
        "dddd, dd \"de\" mmmm \"de\" yyyy, hh:nn:ss,zzz \"(hora local da "
        "estação de trabalho)\""};
    // Neighbours differ by one millisecond, by a carry into the next second, by a century's end or
    // by a year below 1000, and the last equals the first. A cached piece of an earlier stamp that
    // is reused wrongly shows up as a difference.
    const std::vector<rtl::TDateTime> stamps = {
        rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 123), rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 124),
        rtl::EncodeDateTime(2024, 3, 5, 14, 7, 10, 0),  rtl::EncodeDateTime(1999, 12, 31, 23, 59, 59, 999),
        rtl::EncodeDateTime(2000, 1, 1, 0, 0, 0, 0),    rtl::EncodeDateTime(987, 6, 7, 8, 9, 10, 11),
        rtl::EncodeDateTime(2024, 2, 29, 12, 0, 0, 5),  rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 123)};
    for (const auto& format : formats) {
        SCOPED_TRACE(format);
        TPatternLayout layout("%d{" + format + "}");
        // The second pass runs backwards (k = 0 takes index 7 of 8), so every neighbouring pair is
        // also met in the opposite order on the same layout object.
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t k = 0; k < stamps.size(); ++k) {
                const rtl::TDateTime stamp = stamps[pass == 0 ? k : stamps.size() - 1 - k];
                TLoggingEvent ev(LogLevel::Info, "x");
                ev.SetTimeStamp(stamp);
                // The expected text comes from FormatDateTime itself, so this compares two
                // implementations and not a list of fixed strings.
                EXPECT_EQ(layout.Format(ev), rtl::FormatDateTime(format, stamp));
            }
        }
    }
}

TEST_F(LoggerTest, PatternWithoutExceptionOrData) {
    TLoggingEvent ev(LogLevel::Info, "msg");
    // Marks without content vanish entirely, leaving neither a placeholder nor a line break.
    EXPECT_EQ(TPatternLayout("[%e][%D]").Format(ev), "[][]");
}

TEST_F(LoggerTest, SimpleLayout) {
    TLoggingEvent ev(LogLevel::Info, "olá");
    // The fixed form of this layout has no process id, in contrast to the default pattern of the
    // file appender.
    EXPECT_EQ(TSimpleLayout().Format(ev), "05/03/2024 14:07:09,123 [ INFO] olá\r\n");
}

// --- tracing ---------------------------------------------------------------------------------

TEST_F(LoggerTest, EnterAndLeaveIndentWhileTracing) {
    auto [logger, mem] = MemoryLogger(LogLevel::Debug, "[%m]");
    // Enter writes its line at the current depth and then goes one deeper; Leave comes back up
    // first and then writes "<-". The two lines of a call therefore align, and what lies between
    // them is indented by two more blanks. Both lines are written at DEBUG level, so a logger set
    // to INFO would not show them.
    logger->SetStackTraceEnabled(true);
    logger->Info("antes");
    logger->Enter("Gravar");
    logger->Info("dentro");
    logger->Enter("Validar");
    logger->Debug("fundo");
    logger->Leave();
    logger->Leave();
    logger->Info("depois");
    EXPECT_EQ(mem->Lines(), (std::vector<std::string>{"[antes]", "[Gravar()]", "[  dentro]", "[  Validar()]",
                                                      "[    fundo]", "[  <-]", "[<-]", "[depois]"}));
    EXPECT_EQ(logger->GetDepth(), 0);
}

TEST_F(LoggerTest, EnterAndLeaveDoNothingWithoutTracing) {
    auto [logger, mem] = MemoryLogger(LogLevel::All, "[%m]");
    // With tracing off both calls write nothing and leave the depth at 0, even though the level
    // here is ALL.
    logger->Enter("Gravar");
    logger->Info("x");
    logger->Leave();
    EXPECT_EQ(mem->Lines(), (std::vector<std::string>{"[x]"}));
    EXPECT_EQ(logger->GetDepth(), 0);
}

TEST_F(LoggerTest, MoreLeavesThanEntersDoNotIndentNegatively) {
    auto [logger, mem] = MemoryLogger(LogLevel::All, "[%m]");
    logger->SetStackTraceEnabled(true);
    // A Leave without its Enter must not push the indentation below zero, or the entries that
    // follow could not be indented properly.
    logger->Leave();
    logger->Info("x");
    EXPECT_EQ(mem->Lines().back(), "[x]");
}

// --- formatted and exception entries -----------------------------------------------------------

TEST_F(LoggerTest, FormattedEntries) {
    auto [logger, mem] = MemoryLogger(LogLevel::All, "%p %m");
    // The precision fills the number with zeros to ten digits: 123 becomes 0000000123.
    logger->DebugFmt("DAV%.10d Finalizado", {123});
    // Formatting uses the decimal comma, so 12.5 with two places reads "12,50".
    logger->InfoFmt("%s=%.2f", {"total", 12.5});
    logger->ErrorFmt("%d itens", {3});
    EXPECT_EQ(mem->Lines(),
              (std::vector<std::string>{"DEBUG DAV0000000123 Finalizado", "INFO total=12,50", "ERROR 3 itens"}));
    // An argument that does not fit the format raises to the caller, although errors of appenders
    // are swallowed by default. Formatting comes before writing, so no partial entry appears and
    // the count stays at 3.
    EXPECT_THROW(logger->DebugFmt("%d", {"texto"}), rtl::Exception);
    EXPECT_EQ(mem->Lines().size(), 3u);
}

TEST_F(LoggerTest, LogExceptionWritesClassAndMessageAtError) {
    auto [logger, mem] = MemoryLogger(LogLevel::Error, "%p %m|%e");
    // The message itself is already "class: text", so a pattern with both %m and %e shows the same
    // words twice.
    logger->LogException(ERecNotFoundError("Cliente", "12"));
    ASSERT_EQ(mem->Lines().size(), 1u);
    EXPECT_EQ(
        mem->Lines()[0],
        "ERROR ERecNotFoundError: Cliente não cadastrado(a) (12)|ERecNotFoundError: Cliente não cadastrado(a) (12)");
    // Exceptions are logged as ERROR (2), which is above FATAL (1), so this one is dropped.
    logger->SetLevel(LogLevel::Fatal);
    logger->LogException(std::runtime_error("x"));
    EXPECT_EQ(mem->Lines().size(), 1u);
}

TEST_F(LoggerTest, LogFillsTheEventsOriginOnce) {
    auto [logger, mem] = MemoryLogger(LogLevel::All, "%E|%C|%P");
    auto ev = std::make_shared<TLoggingEvent>(LogLevel::Info, "x");
    // Log fills empty origin fields in the event object it was given, so the caller sees them
    // afterwards. Values that are already set, as in the second event, are left alone; this lets
    // an entry from another machine or program keep its origin.
    logger->Log(ev);
    EXPECT_EQ(ev->GetProgramName(), rtl::ProgramFileName());
    EXPECT_EQ(ev->GetComputerName(), GetLocalComputerName());
    EXPECT_EQ(ev->GetProcessId(), static_cast<std::int32_t>(rtl::CurrentProcessId()));
    auto preset = std::make_shared<TLoggingEvent>(LogLevel::Info, "x");
    preset->SetProgramName("outro");
    preset->SetComputerName("maquina");
    preset->SetProcessId(7);
    logger->Log(preset);
    EXPECT_EQ(mem->Lines().back(), "outro|maquina|7");
}

// An appender that is not a TCustomAppender receives the logger's own entries
// as entries of its own, whole and valid after the call.
TEST_F(LoggerTest, AppenderOutsideTheHierarchyKeepsWholeEntries) {
    auto logger = std::make_shared<TLogger>();
    logger->SetLevel(LogLevel::All);
    auto keeper = std::make_shared<TKeepingAppender>();
    logger->GetAppenders().Add(keeper);
    auto data = TBundle::Create();
    data->SetString("chave", "valor");
    {
        // The exception is destroyed at the end of this block, long before the kept entry is read.
        // The entry must own the class name and message text and must not point into the
        // exception.
        const EValidationError err("valor inválido");
        logger->LogException(err, data);
    }
    std::string text = "texto que sai de cena";
    logger->Debug(text);
    // Overwrites the characters with the same length, normally in the same buffer. An entry that
    // only referred to the caller's string would now read as a row of x.
    text.assign(text.size(), 'x');
    auto own = std::make_shared<TLoggingEvent>(LogLevel::Info, "feito à mão");
    logger->Log(own);

    const auto events = keeper->Events();
    ASSERT_EQ(events.size(), 3u);
    const auto& e = *events[0];
    EXPECT_EQ(e.GetLevel(), LogLevel::Error);
    EXPECT_EQ(e.GetMessage(), "EValidationError: valor inválido");
    EXPECT_TRUE(e.HasException());
    EXPECT_EQ(e.GetExceptionClassName(), "EValidationError");
    EXPECT_EQ(e.GetExceptionMessage(), "valor inválido");
    EXPECT_EQ(e.GetTimeStamp(), FixedNow());
    EXPECT_EQ(e.GetLogger(), logger);
    EXPECT_EQ(e.GetData(), data);
    EXPECT_EQ(e.GetProgramName(), Path("roderad"));
    EXPECT_EQ(e.GetComputerName(), GetLocalComputerName());
    EXPECT_EQ(e.GetProcessId(), static_cast<std::int32_t>(rtl::CurrentProcessId()));
    EXPECT_EQ(TPatternLayout("%d{hh:nn:ss,zzz} [%p] %m|%e|%D").Format(e),
              "14:07:09,123 [ERROR] EValidationError: valor inválido|EValidationError: valor inválido|chave=valor\r\n");
    EXPECT_EQ(events[1]->GetMessage(), "texto que sai de cena");
    EXPECT_FALSE(events[1]->HasException());
    // An entry handed to Log reaches it as it is.
    EXPECT_EQ(events[2], own);
}

// One entry has one time: every appender writes the same stamp, read once,
// even when the clock moves while the entry is written.
TEST_F(LoggerTest, EveryAppenderWritesTheEntrysOneStamp) {
    auto [logger, mem] = MemoryLogger(LogLevel::All, "%d{hh:nn:ss,zzz} %m");
    auto second = std::make_shared<TMemoryAppender>();
    auto cfg = TConfiguration::Create();
    cfg->SetString("Layout.Pattern", "%d{ss,zzz} %d{hh:nn:ss,zzz} %m");
    second->Configure(cfg);
    logger->GetAppenders().Add(second);
    // The clock stays installed until TearDown, when the locals of this test are already gone, so
    // the function has to share ownership of the counter.
    auto ticks = std::make_shared<std::atomic<int>>(0);
    // Every reading moves the time on by one millisecond. If an appender or a second date mark
    // read the clock for itself, "um" would show 101 somewhere, and "dois" would start later than
    // 101.
    rtl::SetClock([ticks] { return rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 100 + ticks->fetch_add(1)); });
    logger->Info("um");
    logger->Info("dois");
    EXPECT_EQ(mem->Lines(), (std::vector<std::string>{"14:07:09,100 um", "14:07:09,101 dois"}));
    // (The last date format of a pattern decides for all its marks.)
    EXPECT_EQ(second->Lines(),
              (std::vector<std::string>{"14:07:09,100 14:07:09,100 um", "14:07:09,101 14:07:09,101 dois"}));
}

// Several layouts written in turn on one thread (more than the per-thread
// cache holds) each keep their own format, whether the clock stands still or
// moves between entries; a layout made after others were dropped too.
TEST_F(LoggerTest, LayoutsWrittenInTurnKeepTheirOwnDates) {
    const std::vector<std::string> formats = {
        "dd/mm/yyyy hh:nn:ss,zzz", "yyyy-mm-dd'T'hh:nn:ss.zzz", "hh:nn", "d/m/yy h:n:s z", "dddd hh:nn",
        "yyyymmddhhnnsszzz"};
    auto logger = std::make_shared<TLogger>();
    logger->SetLevel(LogLevel::All);
    // The second round uses new layouts after those of the first have been dropped, so dates
    // cached for an old layout must not be taken for those of a new one. The round is part of the
    // file name, which keeps the files apart.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        logger->GetAppenders().Clear();
        std::vector<std::string> expected(formats.size(), kBom);
        for (std::size_t k = 0; k < formats.size(); ++k) {
            auto cfg = TConfiguration::Create();
            cfg->SetString("FileName", Path("camada" + std::to_string(round) + "_" + std::to_string(k) + ".log"));
            cfg->SetString("Layout.Pattern", "%d{" + formats[k] + "} %m%n");
            auto appender = CreateAppender("FileAppender");
            appender->Configure(cfg);
            logger->GetAppenders().Add(appender);
        }
        // The steps are: unchanged, one millisecond later, another year, and back to the first
        // moment. They cover both reuse of a cached date and its renewal.
        const rtl::TDateTime stamps[] = {
            rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 123), rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 123),
            rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 124), rtl::EncodeDateTime(2025, 1, 1, 0, 0, 0, 0),
            rtl::EncodeDateTime(2024, 3, 5, 14, 7, 9, 123)};
        int n = 0;
        for (const auto stamp : stamps) {
            rtl::SetClock([stamp] { return stamp; });
            const std::string message = "linha " + std::to_string(n++);
            logger->Info(message);
            for (std::size_t k = 0; k < formats.size(); ++k)
                expected[k] += rtl::FormatDateTime(formats[k], stamp) + " " + message + "\r\n";
        }
        for (std::size_t k = 0; k < formats.size(); ++k) {
            SCOPED_TRACE(formats[k]);
            // The appenders are still alive here and hold their files. The comparison therefore
            // also requires each entry to be readable in the file as soon as the logging call
            // returns.
            EXPECT_EQ(Read("camada" + std::to_string(round) + "_" + std::to_string(k) + ".log"), expected[k]);
        }
    }
}

// --- the file appender --------------------------------------------------------------------------

TEST_F(LoggerTest, DefaultSetUpWritesUtf8FileBesideTheProgram) {
    // Only the level is given, so all else comes from the defaults: one file appender, a file
    // named after the program with the extension .log, and a line made of date, level, process id
    // and message.
    WriteConf("level=INFO\r\n");
    auto logger = CreateLogger();
    logger->Info("Situação ok");
    logger->Debug("não vai");
    logger->Error("segunda");
    const std::string expected = kBom + "05/03/2024 14:07:09,123 [ INFO] [" + Pid5() + "] Situação ok\r\n" +
                                 "05/03/2024 14:07:09,123 [ERROR] [" + Pid5() + "] segunda\r\n";
    EXPECT_EQ(Read("roderad.log"), expected);
    // Looks for the UTF-8 bytes written as escapes, so this check does not depend on the encoding
    // in which the test source is compiled.
    EXPECT_NE(Read("roderad.log").find("Situa\xC3\xA7\xC3\xA3o"), std::string::npos);
    EXPECT_TRUE(shown_.empty());
}

// The default line, byte for byte, for entries within one millisecond, the
// next millisecond and the next second, with accents and a traced call.
TEST_F(LoggerTest, DefaultLinesFollowTheClock) {
    WriteConf("level=ALL\r\nappender.FileAppender.FileName=" + Path("linhas.log") + "\r\n");
    auto logger = CreateLogger();
    logger->SetStackTraceEnabled(true);
    // The milliseconds are padded to three digits, so 7 must appear as "007".
    rtl::SetClock([] { return rtl::EncodeDateTime(2024, 12, 31, 23, 59, 58, 7); });
    logger->Debug("primeira");
    logger->Warn("segunda, mesmo instante");
    rtl::SetClock([] { return rtl::EncodeDateTime(2024, 12, 31, 23, 59, 58, 8); });
    // The traced call is written at the new millisecond, and its Leave only after the clock has
    // moved into the next year. The closing "<-" thus carries the later date.
    logger->Enter("Rotina");
    logger->Info("dentro: ação");
    rtl::SetClock([] { return rtl::EncodeDateTime(2025, 1, 1, 0, 0, 0, 999); });
    logger->Leave();
    logger->Fatal("fim");
    const std::string pid = "[" + Pid5() + "] ";
    EXPECT_EQ(Read("linhas.log"),
              kBom + "31/12/2024 23:59:58,007 [DEBUG] " + pid + "primeira\r\n" + "31/12/2024 23:59:58,007 [ WARN] " +
                  pid + "segunda, mesmo instante\r\n" + "31/12/2024 23:59:58,008 [DEBUG] " + pid + "Rotina()\r\n" +
                  "31/12/2024 23:59:58,008 [ INFO] " + pid + "  dentro: ação\r\n" + "01/01/2025 00:00:00,999 [DEBUG] " +
                  pid + "<-\r\n" + "01/01/2025 00:00:00,999 [FATAL] " + pid + "fim\r\n");
}

// An appender added or removed takes effect from the next entry, and the
// list given before the change stays as it was.
TEST_F(LoggerTest, AppenderListChangesApplyToTheNextEntry) {
    auto [logger, mem] = MemoryLogger(LogLevel::All, "%m");
    // Current hands out a snapshot: Add, Remove and Clear build a different list instead of
    // changing this one. That lets an entry being written go through its appenders undisturbed by
    // changes to the list.
    const auto before = logger->GetAppenders().Current();
    auto second = std::make_shared<TMemoryAppender>();
    auto cfg = TConfiguration::Create();
    cfg->SetString("Layout.Pattern", "2:%m");
    second->Configure(cfg);
    logger->GetAppenders().Add(second);
    logger->Info("a");
    logger->GetAppenders().Remove(mem);
    logger->Info("b");
    logger->GetAppenders().Clear();
    logger->Info("c");
    EXPECT_EQ(before->size(), 1u);
    EXPECT_EQ(mem->Lines(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(second->Lines(), (std::vector<std::string>{"2:a", "2:b"}));
    EXPECT_EQ(logger->GetAppenders().Current()->size(), 0u);
}

TEST_F(LoggerTest, DataBundleFollowsTheMessage) {
    WriteConf("level=DEBUG\r\n");
    auto logger = CreateLogger();
    auto data = TBundle::Create();
    // With data attached, the message is followed by a line break and one "name=value" line per
    // item in the order they were set. The boolean is written as "True". Entries without data end
    // after the message.
    data->SetInteger("Miscelaneas.Imp_Ped_Finalizar", 1);
    data->SetBoolean("Miscelaneas.InformarNumPedAoConcluir", true);
    logger->Debug("DAV", data);
    EXPECT_EQ(Read("roderad.log"), kBom + "05/03/2024 14:07:09,123 [DEBUG] [" + Pid5() +
                                       "] DAV\r\nMiscelaneas.Imp_Ped_Finalizar=1\r\n"
                                       "Miscelaneas.InformarNumPedAoConcluir=True\r\n");
}

TEST_F(LoggerTest, ExistingFileGetsNoSecondByteOrderMark) {
    // The mark belongs at the very start of a file, so it is written only when the file is new.
    // Added to existing text it would land in the middle.
    rtl::WriteFileBytes(Path("app.log"), "linha antiga\r\n");
    WriteConf("level=INFO\r\nappender.FileAppender.FileName=" + Path("app.log") +
              "\r\nappender.FileAppender.Layout=SimpleLayout\r\n");
    auto logger = CreateLogger();
    logger->Info("nova");
    EXPECT_EQ(Read("app.log"), "linha antiga\r\n05/03/2024 14:07:09,123 [ INFO] nova\r\n");
}

TEST_F(LoggerTest, RollsOverPastTheMaximumSize) {
    WriteConf(
        "level=INFO\r\nappender.FileAppender.MaxFileSize=1\r\n"
        "appender.FileAppender.Layout.Pattern=%m%n\r\n");
    // The log file is placed on disk after the logger exists, so its size has to be taken at the
    // first entry and not at creation.
    auto logger = CreateLogger();
    // Exactly 1 MiB: not above the maximum, no roll-over.
    const std::string exact = kBom + std::string(1048576 - 3, 'a');
    rtl::WriteFileBytes(Path("roderad.log"), exact);
    // The size is compared before writing: 3 + 1048573 bytes are exactly 1048576, not above it, so
    // "um" is still appended. The file then has 1048580 bytes, and the next entry finds it too
    // large.
    logger->Info("um");
    EXPECT_EQ(Read("roderad.log"), exact + "um\r\n");
    EXPECT_FALSE(rtl::FileExists(Path("roderad.2024-03-05T14-07-09.log")));
    // Now above it: moved aside before the entry, the entry starts a new file.
    logger->Info("dois");
    EXPECT_EQ(Read("roderad.2024-03-05T14-07-09.log"), exact + "um\r\n");
    EXPECT_EQ(Read("roderad.log"), kBom + "dois\r\n");
}

TEST_F(LoggerTest, RollOverNeverReplacesAnEarlierRolledFile) {
    WriteConf(
        "level=INFO\r\nappender.FileAppender.MaxFileSize=1\r\n"
        "appender.FileAppender.Layout.Pattern=%m%n\r\n");
    auto logger = CreateLogger();
    const std::string big(1048577, 'b');
    rtl::WriteFileBytes(Path("roderad.log"), big);
    // The name the roll-over would use is already taken. The older file is kept, and the entry
    // goes to the oversized log instead of being lost.
    rtl::WriteFileBytes(Path("roderad.2024-03-05T14-07-09.log"), "earlier");
    logger->Info("x");
    EXPECT_EQ(Read("roderad.2024-03-05T14-07-09.log"), "earlier");
    EXPECT_EQ(Read("roderad.log"), big + "x\r\n");
}

TEST_F(LoggerTest, RolledFileWithoutExtensionTakesTheStampAsExtension) {
    WriteConf("level=INFO\r\nappender.FileAppender.FileName=" + Path("semext") +
              "\r\nappender.FileAppender.MaxFileSize=1\r\nappender.FileAppender.Layout.Pattern=%m%n\r\n");
    auto logger = CreateLogger();
    rtl::WriteFileBytes(Path("semext"), std::string(1048577, 'c'));
    logger->Info("x");
    // The stamp normally goes between name and extension, as in roderad.<stamp>.log. With no
    // extension it is simply appended after a dot.
    EXPECT_TRUE(rtl::FileExists(Path("semext.2024-03-05T14-07-09")));
    EXPECT_EQ(Read("semext"), kBom + "x\r\n");
}

TEST_F(LoggerTest, NoRollOverWhenMaxFileSizeIsZero) {
    WriteConf("level=INFO\r\nappender.FileAppender.MaxFileSize=0\r\nappender.FileAppender.Layout.Pattern=%m%n\r\n");
    auto logger = CreateLogger();
    // Twice the size that triggers a roll-over elsewhere; a maximum of 0 means no limit.
    const std::string big(1048577 * 2, 'd');
    rtl::WriteFileBytes(Path("roderad.log"), big);
    logger->Info("x");
    EXPECT_EQ(Read("roderad.log"), big + "x\r\n");
}

TEST_F(LoggerTest, EveryEntryCarriesTheProgramComputerAndProcess) {
    WriteConf("level=INFO\r\nappender.FileAppender.Layout.Pattern=%E|%C|%P|%5P|%m%n\r\n");
    auto logger = CreateLogger();
    std::string expected = kBom;
    for (const char* m : {"um", "dois", "tres"}) {
        logger->Info(m);
        expected += Path("roderad") + "|" + GetLocalComputerName() + "|" + std::to_string(rtl::CurrentProcessId()) +
                    "|" + Pid5() + "|" + m + "\r\n";
    }
    // A program name given later is the one written from then on.
    rtl::SetProgramFileName(Path("outro"));
    logger->Info("quatro");
    expected += Path("outro") + "|" + GetLocalComputerName() + "|" + std::to_string(rtl::CurrentProcessId()) + "|" +
                Pid5() + "|quatro\r\n";
    EXPECT_EQ(Read("roderad.log"), expected);
}

// The file is kept open between entries; what others do to the path between
// two entries is seen by the first entry after the check interval.
TEST_F(LoggerTest, FileMovedRemovedOrGrownByOthersBetweenEntries) {
    WriteConf("level=INFO\r\nappender.FileAppender.MaxFileSize=1\r\nappender.FileAppender.Layout.Pattern=%m%n\r\n");
    auto logger = CreateLogger();
    const auto waitPastTheCheckInterval = [] {
        // The clock is read coarsely (to a few milliseconds): a margin beyond the interval.
        std::this_thread::sleep_for(TFileAppender::kDefaultCheckInterval + std::chrono::milliseconds(30));
    };
    logger->Info("a");
    // On this platform a rename does not disturb an open file: without the check, "b" would follow
    // "a" into guardado.log. After the check the appender opens the path anew and starts the new
    // file with its own mark.
    std::filesystem::rename(Path("roderad.log"), Path("guardado.log"));
    waitPastTheCheckInterval();
    logger->Info("b");
    EXPECT_EQ(Read("guardado.log"), kBom + "a\r\n");
    EXPECT_EQ(Read("roderad.log"), kBom + "b\r\n");

    std::filesystem::remove(Path("roderad.log"));
    waitPastTheCheckInterval();
    logger->Info("c");
    EXPECT_EQ(Read("roderad.log"), kBom + "c\r\n");

    // Another process appends past the maximum: the next entry rolls the file over.
    {
        std::FILE* f = std::fopen(Path("roderad.log").c_str(), "ab");
        ASSERT_NE(f, nullptr);
        // Together with the six bytes already there (mark, "c" and line break) this makes 1048582,
        // which is above the maximum of 1048576.
        const std::string big(1048576, 'z');
        std::fwrite(big.data(), 1, big.size(), f);
        std::fclose(f);
    }
    waitPastTheCheckInterval();
    logger->Info("d");
    EXPECT_EQ(Read("roderad.2024-03-05T14-07-09.log"), kBom + "c\r\n" + std::string(1048576, 'z'));
    EXPECT_EQ(Read("roderad.log"), kBom + "d\r\n");
    // The size count starts again after the roll-over, so this entry joins "d" in the new file.
    logger->Info("e");
    EXPECT_EQ(Read("roderad.log"), kBom + "d\r\ne\r\n");
}

namespace {

// A monotonic clock the test moves by hand.
struct TManualClock {
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
    TFileAppender::TMonotonicClock Function() {
        // The function keeps a pointer to this object, which must stay in place and outlive every
        // appender using it. The tests therefore declare the clock before the logger.
        return [this] { return now; };
    }
};

// A logger with one file appender writing "%m%n" to `file` (maximum 1 MB),
// looking at the path every `interval` of the given clock.
std::shared_ptr<TLogger> FileLoggerWithClock(const std::string& file, std::chrono::steady_clock::duration interval,
                                             TManualClock& clock) {
    // The interval and the monotonic clock are passed in at construction. This clock only times
    // the looks at the path; the dates in entries and file names come from the rtl clock.
    auto appender = std::make_shared<TFileAppender>(interval, clock.Function());
    auto cfg = TConfiguration::Create();
    cfg->SetString("FileName", file);
    cfg->SetString("MaxFileSize", "1");
    cfg->SetString("Layout.Pattern", "%m%n");
    appender->Configure(cfg);
    auto logger = std::make_shared<TLogger>();
    logger->SetLevel(LogLevel::All);
    logger->GetAppenders().Add(appender);
    return logger;
}

}  // namespace

// With the clock standing still the path is never looked at for time's sake;
// the appender's own count of what it wrote rolls the file over at the same
// entry as looking at it before every entry would: the first entry that finds
// the file above the maximum.
TEST_F(LoggerTest, SingleWriterRollsOverExactlyBySize) {
    constexpr std::int64_t kMax = 1048576;
    // The sizes include the line break, hence the message of lineSize - 2. Two of them sit right
    // at the limit: with the mark, kMax - 3 fills the file to exactly kMax and a second line still
    // fits in, while kMax - 2 reaches kMax + 1 and the next entry rolls over.
    for (const std::int64_t lineSize : std::vector<std::int64_t>{100, 4096, 65537, kMax - 3, kMax - 2, kMax + 10}) {
        SCOPED_TRACE(lineSize);
        // The fixed date gives the same rolled name each time, and an existing one is not
        // replaced, so each size needs its own directory.
        const std::string dir = Path("rolagem" + std::to_string(lineSize));
        std::filesystem::create_directory(dir);
        TManualClock clock;
        auto logger = FileLoggerWithClock(dir + "/roderad.log", std::chrono::hours(1), clock);
        const std::string message(static_cast<std::size_t>(lineSize - 2), 'x');
        // Entries written into the first file: until it is above the maximum.
        std::int64_t inFirst = 0;
        // Repeats the rule on paper: starting from the 3 bytes of the mark, an entry is written as
        // long as the size before it is not above the maximum. With lines of 100 bytes that makes
        // 10486 entries and a file of 1048603 bytes.
        for (std::int64_t size = 3; size <= kMax; size += lineSize) ++inFirst;
        for (std::int64_t k = 0; k < inFirst; ++k) logger->Info(message);
        // The file is already above the maximum here, but it is moved only when another entry
        // arrives.
        EXPECT_FALSE(rtl::FileExists(dir + "/roderad.2024-03-05T14-07-09.log"));
        logger->Info("seguinte");
        logger->Info("outra");
        EXPECT_EQ(std::filesystem::file_size(dir + "/roderad.2024-03-05T14-07-09.log"),
                  static_cast<std::uintmax_t>(3 + inFirst * lineSize));
        EXPECT_EQ(rtl::ReadFileBytes(dir + "/roderad.log"), kBom + "seguinte\r\noutra\r\n");
    }
}

// A file moved aside, removed or grown by another writer is noticed by the
// first entry once the check interval has passed since the last look; the
// entries before that go to the file held open.
TEST_F(LoggerTest, OthersChangesAreNoticedAfterTheCheckInterval) {
    using std::chrono::milliseconds;
    TManualClock clock;
    auto logger = FileLoggerWithClock(Path("roderad.log"), milliseconds(20), clock);
    logger->Info("a");

    std::filesystem::rename(Path("roderad.log"), Path("guardado.log"));
    // 19 of 20 milliseconds have passed, so the path is not looked at and "b" goes to the renamed
    // file through the open handle.
    clock.now += milliseconds(19);
    logger->Info("b");
    EXPECT_FALSE(rtl::FileExists(Path("roderad.log")));
    // Now exactly 20 milliseconds have passed since the last look, which is enough: the interval
    // counts as over when it is reached, not only when it is exceeded.
    clock.now += milliseconds(1);
    logger->Info("c");
    EXPECT_EQ(Read("guardado.log"), kBom + "a\r\nb\r\n");
    EXPECT_EQ(Read("roderad.log"), kBom + "c\r\n");

    std::filesystem::remove(Path("roderad.log"));
    clock.now += milliseconds(5);
    // The file has lost its name but is still open, so the entry goes there and vanishes with it.
    // This is the price of not checking the path before every entry.
    logger->Info("perdida com o arquivo removido");
    EXPECT_FALSE(rtl::FileExists(Path("roderad.log")));
    // 5 + 15 makes the 20 milliseconds since the look made for "c".
    clock.now += milliseconds(15);
    logger->Info("d");
    EXPECT_EQ(Read("roderad.log"), kBom + "d\r\n");

    // Another writer takes the file past the maximum: seen at the next look.
    const std::string big(1048576, 'z');
    {
        std::FILE* f = std::fopen(Path("roderad.log").c_str(), "ab");
        ASSERT_NE(f, nullptr);
        std::fwrite(big.data(), 1, big.size(), f);
        std::fclose(f);
    }
    clock.now += milliseconds(10);
    // The appender's own count knows nothing of the bytes added by the other writer, so "e" is
    // still appended to the oversized file. The look made for "f" finds the real size and moves
    // the file aside.
    logger->Info("e");
    EXPECT_FALSE(rtl::FileExists(Path("roderad.2024-03-05T14-07-09.log")));
    clock.now += milliseconds(10);
    logger->Info("f");
    EXPECT_EQ(Read("roderad.2024-03-05T14-07-09.log"), kBom + "d\r\n" + big + "e\r\n");
    EXPECT_EQ(Read("roderad.log"), kBom + "f\r\n");
}

TEST_F(LoggerTest, ReconfiguredAppenderWritesToTheNewFile) {
    auto appender = std::make_shared<TFileAppender>();
    auto cfg = TConfiguration::Create();
    cfg->SetString("FileName", Path("primeiro.log"));
    cfg->SetString("Layout.Pattern", "%m%n");
    appender->Configure(cfg);
    auto logger = std::make_shared<TLogger>();
    logger->SetLevel(LogLevel::All);
    logger->GetAppenders().Add(appender);
    logger->Info("1");
    cfg->SetString("FileName", Path("segundo.log"));
    // Configuring again must let go of the file held open from the first entry; otherwise "2"
    // would still end up in primeiro.log. The appender stays in the logger's list throughout.
    appender->Configure(cfg);
    logger->Info("2");
    EXPECT_EQ(Read("primeiro.log"), kBom + "1\r\n");
    EXPECT_EQ(Read("segundo.log"), kBom + "2\r\n");
}

// --- logger.conf and its faults ----------------------------------------------------------------

TEST_F(LoggerTest, UnknownAppenderIsShownOnceAndTheOthersWork) {
    // The list is split at commas, and the blank after the comma does not become part of the name.
    // One name that cannot be created is reported and skipped, and the rest of the list still
    // works.
    WriteConf("level=INFO\r\nappender=FileAppender, Bogus\r\n");
    auto logger = CreateLogger();
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0], "Appender \"Bogus\" is not registered");
    EXPECT_EQ(logger->GetAppenders().Count(), 1);
    logger->Info("ok");
    EXPECT_NE(Read("roderad.log").find("ok"), std::string::npos);
}

TEST_F(LoggerTest, BadThresholdLeavesTheAppenderOut) {
    // The threshold is read while the appender is configured. Its failure is reported through the
    // display handler and the appender is not added, so the logger works on with an empty list.
    WriteConf("level=INFO\r\nappender.FileAppender.Threshold=MUITO\r\n");
    auto logger = CreateLogger();
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0], "LogLevel inválido");
    EXPECT_EQ(logger->GetAppenders().Count(), 0);
    EXPECT_NO_THROW(logger->Error("nada"));
    EXPECT_FALSE(rtl::FileExists(Path("roderad.log")));
}

TEST_F(LoggerTest, BadLevelRaisesFromCreateLogger) {
    WriteConf("level=VERBOSE\r\n");
    // A wrong level raises to the caller, in contrast to faults of single appenders, which are
    // shown and skipped.
    EXPECT_THROW(CreateLogger(), EArgumentoInvalido);
}

TEST_F(LoggerTest, MalformedConfFallsBackToDefaults) {
    using namespace std::string_literals;
    // The s suffix makes a std::string that knows its length. The text contains zero bytes, and as
    // a plain character pointer it would end at the first of them. The last line names "level"
    // without an equals sign, so it sets nothing and the level stays ERROR.
    WriteConf("\x01\x02garbage\r\nno equals sign\r\n=orphan\r\n\xFF\xFE\r\n\0\0=\r\nlevel\r\n"s);
    auto logger = CreateLogger();
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(logger->GetLevel(), LogLevel::Error);
    logger->Warn("nao");
    logger->Error("sim");
    const std::string text = Read("roderad.log");
    EXPECT_EQ(text.find("nao"), std::string::npos);
    EXPECT_NE(text.find("[ERROR]"), std::string::npos);
}

TEST_F(LoggerTest, MissingConfGivesTheDefaults) {
    // No logger.conf exists in the fresh directory. That is not an error: the result is level
    // ERROR, tracing off and one appender.
    auto logger = CreateLogger();
    EXPECT_EQ(logger->GetLevel(), LogLevel::Error);
    EXPECT_FALSE(logger->GetStackTraceEnabled());
    EXPECT_EQ(logger->GetAppenders().Count(), 1);
}

TEST_F(LoggerTest, UnknownLayoutWritesNothingAndRaisesOnlyWhenAsked) {
    WriteConf("level=INFO\r\nappender.FileAppender.Layout=XmlLayout\r\n");
    auto logger = CreateLogger();
    // An unknown layout name goes unnoticed during creation and fails only when an entry is
    // written. By default the logger swallows that failure, and the log file is not even created.
    EXPECT_TRUE(shown_.empty());
    EXPECT_NO_THROW(logger->Info("x"));
    EXPECT_FALSE(rtl::FileExists(Path("roderad.log")));
    // From here on errors inside appenders reach the caller of the logging method.
    logger->SetRaiseErrors(true);
    EXPECT_THROW(logger->Info("x"), rtl::Exception);
}

TEST_F(LoggerTest, FailingAppenderIsSkipped) {
    WriteConf(
        "level=INFO\r\nappender=FileAppender,MemoryAppender\r\n"
        "appender.FileAppender.FileName=" +
        Path("missing/dir/x.log") + "\r\n");
    auto logger = CreateLogger();
    ASSERT_EQ(logger->GetAppenders().Count(), 2);
    // The appenders stand in the order of the configuration, so index 1 is the memory appender.
    auto mem = std::dynamic_pointer_cast<TMemoryAppender>(logger->GetAppenders().Get(1));
    ASSERT_TRUE(mem);
    EXPECT_NO_THROW(logger->Info("primeira"));
    EXPECT_EQ(mem->Lines(), (std::vector<std::string>{"INFO primeira"}));
    logger->SetRaiseErrors(true);
    // With errors raised, the first failing appender ends the entry. The memory appender comes
    // after it and does not get "segunda", so its count stays at 1; without raising, it received
    // "primeira" in spite of the failure.
    EXPECT_THROW(logger->Info("segunda"), rtl::EInOutError);
    EXPECT_EQ(mem->Lines().size(), 1u);
}

TEST_F(LoggerTest, FileSettingsAreMergedIntoTheGivenConfiguration) {
    WriteConf("level=INFO\r\nstack_trace_enabled=True\r\n");
    auto given = TConfiguration::Create();
    given->SetString("level", "DEBUG");
    given->SetString("appender", "MemoryAppender");
    // Values from the file win over those given by the caller, and the result is written into the
    // caller's own object: its level changes from DEBUG to INFO. Keys absent from the file, such
    // as the appender list, keep the given value.
    auto logger = CreateLogger(given);
    EXPECT_EQ(logger->GetLevel(), LogLevel::Info);
    EXPECT_TRUE(logger->GetStackTraceEnabled());
    EXPECT_EQ(given->GetString("level"), "INFO");
    ASSERT_EQ(logger->GetAppenders().Count(), 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<TMemoryAppender>(logger->GetAppenders().Get(0)));
}

TEST_F(LoggerTest, LoggerFromAConfigurationAlone) {
    auto cfg = TConfiguration::Create();
    cfg->SetString("level", "WARN");
    cfg->SetString("appender", "MemoryAppender");
    // The prefix "appender.<name>." is removed before the settings reach the appender, which reads
    // this one as "Layout.Pattern".
    cfg->SetString("appender.MemoryAppender.Layout.Pattern", "<%m>");
    TLogger logger(cfg);
    logger.Info("nao");
    logger.Warn("sim");
    auto mem = std::dynamic_pointer_cast<TMemoryAppender>(logger.GetAppenders().Get(0));
    EXPECT_EQ(mem->Lines(), (std::vector<std::string>{"<sim>"}));
    // No configuration: level OFF and nothing else.
    TLogger empty(nullptr);
    EXPECT_EQ(empty.GetLevel(), LogLevel::Off);
    EXPECT_EQ(empty.GetAppenders().Count(), 0);
}

TEST_F(LoggerTest, AppenderRegistry) {
    // Names are compared without regard to case, so "fileappender" collides with the built-in
    // FileAppender.
    EXPECT_THROW(RegisterAppender("fileappender", [] { return std::make_shared<TFileAppender>(); }),
                 rtl::EStringListError);
    EXPECT_TRUE(std::dynamic_pointer_cast<TFileAppender>(CreateAppender("FILEAPPENDER")));
    try {
        CreateAppender("Xyz");
        FAIL() << "no exception";
    } catch (const EArgumentoInvalido& e) {
        EXPECT_STREQ(e.what(), "Appender \"Xyz\" is not registered");
    }
}

TEST_F(LoggerTest, GetLoggerKeepsOneLogger) {
    auto a = GetLogger();
    auto b = GetLogger();
    ASSERT_TRUE(a);
    // Both calls must return the same object, not two loggers set up alike.
    EXPECT_EQ(a.get(), b.get());
}

// --- threads ------------------------------------------------------------------------------------

TEST_F(LoggerTest, ManyThreadsWriteWholeEntriesIntoOneFile) {
    WriteConf("level=ALL\r\nappender.FileAppender.Layout.Pattern=[%5p] %m%n\r\n");
    auto logger = CreateLogger();
    constexpr int kThreads = 8;
    constexpr int kEntries = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value because the loop variable goes on changing while
        // the thread runs.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEntries; ++i) {
                if (i % 2) {
                    logger->InfoFmt("thread %d entrada %d ação", {t, i});
                } else {
                    logger->Debug("thread " + std::to_string(t) + " entrada " + std::to_string(i) + " ação");
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    const std::string text = Read("roderad.log");
    ASSERT_EQ(text.rfind(kBom, 0), 0u);
    // The search starts behind the leading mark. A second one would mean that two threads both
    // took the file for new.
    EXPECT_EQ(text.find(kBom, 3), std::string::npos);
    const std::regex line(R"((\[ INFO\]|\[DEBUG\]) thread \d+ entrada \d+ ação)");
    int count = 0;
    std::size_t pos = 3;
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos);
        // The expression has to match the whole line, so entries mixed into one another fail here,
        // and lost ones fail the count of 2000 at the end.
        EXPECT_TRUE(std::regex_match(text.substr(pos, end - pos), line)) << text.substr(pos, end - pos);
        ++count;
        pos = end + 2;
    }
    EXPECT_EQ(count, kThreads * kEntries);
}

// Threads with clocks of their own write into one file through the default
// line: every line whole, with its own thread's time stamp, none lost.
TEST_F(LoggerTest, ThreadsWriteTheirOwnStampsIntoOneFile) {
    WriteConf("level=ALL\r\nappender.FileAppender.FileName=" + Path("threads.log") + "\r\n");
    auto logger = CreateLogger();
    // The clock is replaced before the threads start. It is read in the thread that logs, so each
    // entry gets that thread's own time.
    rtl::SetClock(ThreadNow);
    constexpr int kThreads = 6;
    constexpr int kEntries = 300;
    // The thread number sets month, day and hour, and the counter the rest. Thread 2 with counter
    // 125 gives 03/03/2024 02:02:05,006, since 125 is 2 x 60 + 5 and leaves 6 when divided by 7.
    // Two threads can never share a stamp.
    auto stampOf = [](int t, int i) { return rtl::EncodeDateTime(2024, 1 + t, 1 + t, t, i / 60, i % 60, i % 7); };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEntries; ++i) {
                // Two entries per stamp, then a new one.
                tThreadNow = stampOf(t, i / 2);
                logger->DebugFmt("thread %d entrada %d: ação", {t, i});
            }
        });
    }
    for (auto& th : threads) th.join();
    const std::string text = Read("threads.log");
    ASSERT_EQ(text.rfind(kBom, 0), 0u);
    const std::regex line(
        R"((\d\d/\d\d/\d{4} \d\d:\d\d:\d\d,\d{3}) \[DEBUG\] \[ *\d+\] thread (\d+) entrada (\d+): ação)");
    std::vector<std::vector<int>> seen(kThreads);
    std::size_t pos = 3;
    while (pos < text.size()) {
        const std::size_t end = text.find("\r\n", pos);
        ASSERT_NE(end, std::string::npos);
        const std::string l = text.substr(pos, end - pos);
        pos = end + 2;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m, line)) << l;
        const int t = std::stoi(m[2]);
        const int i = std::stoi(m[3]);
        // Checked before t is used as an index into seen. ASSERT ends the test, where EXPECT would
        // carry on into the access.
        ASSERT_TRUE(t >= 0 && t < kThreads) << l;
        // The stamp is worked out again from the numbers in the line itself, so a date borrowed
        // from another thread's entry does not pass.
        EXPECT_EQ(m[1].str(), rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss,zzz", stampOf(t, i / 2))) << l;
        seen[t].push_back(i);
    }
    for (int t = 0; t < kThreads; ++t) {
        // Each thread's entries, all of them, in the order it wrote them.
        std::vector<int> all(kEntries);
        for (int i = 0; i < kEntries; ++i) all[i] = i;
        // Comparing complete lists catches missing, repeated and swapped entries at once. The
        // order between different threads is left open.
        EXPECT_EQ(seen[t], all) << "thread " << t;
    }
}

TEST_F(LoggerTest, ConcurrentSettingsAndTracingAreSafe) {
    auto [registrador, mem] = MemoryLogger(LogLevel::All, "%m");
    // The threads share the logger by name (a lambda does not capture a
    // structured binding on every compiler).
    const auto& logger = registrador;
    logger->SetStackTraceEnabled(true);
    std::atomic<bool> stop{false};
    // DEBUG and ALL both admit the INFO entries and the DEBUG lines of the tracing, so switching
    // between them must not cost an entry. The extra appender comes and goes while others write,
    // but mem stays in the list throughout.
    std::thread toggler([&] {
        while (!stop) {
            logger->SetLevel(LogLevel::Debug);
            logger->SetLevel(LogLevel::All);
            auto extra = std::make_shared<TMemoryAppender>();
            logger->GetAppenders().Add(extra);
            logger->GetAppenders().Remove(extra);
        }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                logger->Enter("Rotina");
                logger->Info("x");
                logger->Leave();
            }
        });
    }
    for (auto& th : threads) th.join();
    // Set only after the writers have finished, so the settings go on changing for as long as
    // entries are being written.
    stop = true;
    toggler.join();
    EXPECT_EQ(logger->GetDepth(), 0);
    // Each of the 4 x 500 rounds writes three lines (Enter, Info, Leave), 6000 in all.
    EXPECT_EQ(mem->Lines().size(), 4u * 500u * 3u);
}

}  // namespace
