#pragma once
// The program's diagnostic log. GetLogger hands out the process-wide logger,
// set up from "logger.conf" beside the program; CreateLogger builds separate
// ones. A logger passes each entry to its appenders; the file appender writes
// it through a layout into a UTF-8 file rolled over by size.
// Every operation is safe to call from any thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/DateTime.h"
#include "rtl/Format.h"
#include "uBundle.h"

namespace core {

// Log levels: a lower value is more severe; a logger or appender at level L
// lets an entry through when the entry's level is L or lower.
using TLogLevel = std::uint8_t;
namespace LogLevel {
constexpr TLogLevel Off = 0;
constexpr TLogLevel Fatal = 1;
constexpr TLogLevel Error = 2;
constexpr TLogLevel Warn = 3;
constexpr TLogLevel Info = 4;
constexpr TLogLevel Debug = 5;
constexpr TLogLevel Debug2 = 6;
constexpr TLogLevel All = 7;
}  // namespace LogLevel

// "OFF", "FATAL", "ERROR", "WARN", "INFO", "DEBUG", "DEBUG2", "ALL"; "" outside 0..7.
std::string LogLevelToStr(int level);
// The level whose name equals the text in any letter case (not trimmed);
// anything else raises EArgumentoInvalido "LogLevel inválido".
TLogLevel StrToLogLevel(std::string_view name);
// The computer's name as the operating system gives it.
std::string GetLocalComputerName();
// The class name of an exception as the log writes it ("EValidationError").
std::string ExceptionClassName(const std::exception& e);

class ILogger;

// One entry.
class ILoggingEvent {
public:
    virtual ~ILoggingEvent() = default;
    virtual TLogLevel GetLevel() const = 0;
    virtual void SetLevel(TLogLevel level) = 0;
    virtual std::string GetMessage() const = 0;
    virtual void SetMessage(std::string message) = 0;
    // The exception being logged: kept as its class name and message, so the
    // entry stays valid after the exception object is gone.
    virtual bool HasException() const = 0;
    virtual std::string GetExceptionClassName() const = 0;
    virtual std::string GetExceptionMessage() const = 0;
    virtual void SetException(const std::exception* e) = 0;
    virtual rtl::TDateTime GetTimeStamp() const = 0;
    virtual void SetTimeStamp(rtl::TDateTime t) = 0;
    // The logger that created the entry (none for an entry made by hand).
    virtual std::shared_ptr<ILogger> GetLogger() const = 0;
    virtual std::shared_ptr<IBundle> GetData() const = 0;
    virtual void SetData(std::shared_ptr<IBundle> data) = 0;
    virtual std::string GetProgramName() const = 0;
    virtual void SetProgramName(std::string name) = 0;
    virtual std::string GetComputerName() const = 0;
    virtual void SetComputerName(std::string name) = 0;
    virtual std::int32_t GetProcessId() const = 0;
    virtual void SetProcessId(std::int32_t pid) = 0;
    // Appends the message to the text, sparing the copy GetMessage makes.
    virtual void AppendMessageTo(std::string& out) const { out += GetMessage(); }
    // The creating logger's depth of traced calls (0 without a logger), read
    // without taking a share of the logger.
    virtual int GetLoggerDepth() const;
    // Appends the data's name=value text (nothing without data).
    virtual void AppendDataTo(std::string& out) const;
};

class TLoggingEvent : public ILoggingEvent {
public:
    // Time stamp: now; program and computer names empty; process id -1.
    TLoggingEvent(TLogLevel level, std::string message, const std::exception* e = nullptr,
                  std::shared_ptr<ILogger> logger = nullptr, std::shared_ptr<IBundle> data = nullptr);

    TLogLevel GetLevel() const override;
    void SetLevel(TLogLevel level) override;
    std::string GetMessage() const override;
    void SetMessage(std::string message) override;
    bool HasException() const override;
    std::string GetExceptionClassName() const override;
    std::string GetExceptionMessage() const override;
    void SetException(const std::exception* e) override;
    // The exception as its class name and message, when only those are at hand.
    void SetExceptionText(std::string className, std::string message);
    rtl::TDateTime GetTimeStamp() const override;
    void SetTimeStamp(rtl::TDateTime t) override;
    std::shared_ptr<ILogger> GetLogger() const override;
    std::shared_ptr<IBundle> GetData() const override;
    void SetData(std::shared_ptr<IBundle> data) override;
    std::string GetProgramName() const override;
    void SetProgramName(std::string name) override;
    std::string GetComputerName() const override;
    void SetComputerName(std::string name) override;
    std::int32_t GetProcessId() const override;
    void SetProcessId(std::int32_t pid) override;
    void AppendMessageTo(std::string& out) const override;

private:
    mutable std::mutex mutex_;
    TLogLevel level_;
    std::string message_;
    bool hasException_ = false;
    std::string exceptionClass_;
    std::string exceptionMessage_;
    rtl::TDateTime timeStamp_;
    std::weak_ptr<ILogger> logger_;
    std::shared_ptr<IBundle> data_;
    // Never changed in place: setting the name makes a new one, so copies of
    // the entry may share it.
    std::shared_ptr<const std::string> programName_;
    std::string computerName_;
    std::int32_t processId_ = -1;
};

// Turns an entry into its text.
class ILayout {
public:
    virtual ~ILayout() = default;
    virtual std::string Format(const ILoggingEvent& event) = 0;
    // Appends the entry's text to `out`, so a caller can reuse one buffer.
    virtual void FormatTo(const ILoggingEvent& event, std::string& out) { out += Format(event); }
};

class TCustomLayout : public ILayout {};

// "dd/mm/yyyy hh:nn:ss,zzz [LEVEL] message" and a line break; no exception, no data.
class TSimpleLayout : public TCustomLayout {
public:
    std::string Format(const ILoggingEvent& event) override;
};

// A pattern of conversions: %d{date format} time, %p level, %P process id,
// %m message (indented two blanks per open traced call), %n line break,
// %e exception class and message, %C computer name, %E program file,
// %D the entry's name=value data. Flags, width and precision may stand
// between "%" and the letter ("%5p", "%-5p", "%.3m").
class TPatternLayout : public TCustomLayout {
public:
    explicit TPatternLayout(std::string_view pattern);
    std::string Format(const ILoggingEvent& event) override;
    void FormatTo(const ILoggingEvent& event, std::string& out) override;

private:
    struct Piece {
        enum Kind { Literal, Conversion, DateMark } kind;
        std::string text;  // literal text, or the Format directive of a conversion
        char letter = 0;
        // The directive read once: "-" (left), width and precision (-1: none).
        // `direct` is false when the directive is one rtl::Format must judge.
        bool left = false;
        int width = -1;
        int precision = -1;
        bool direct = true;
    };
    void AppendDate(rtl::TDateTime stamp, std::string& out);

    std::vector<Piece> pieces_;
    // The time stamp's format ("%d" without one: day, month, year and time).
    rtl::TCompiledDateFormat date_{"dd/mm/yyyy hh:nn:ss"};
    // Tells this layout's texts apart in the per-thread cache of the last
    // time stamp written (entries that follow each other quickly share it).
    const std::uint64_t cacheId_;
    // The pattern holds only literal text and plain "%m" conversions.
    bool plain_ = false;
};

class IAppender {
public:
    virtual ~IAppender() = default;
    virtual void Configure(const std::shared_ptr<IConfiguration>& config) = 0;
    // Writes the entry when its level passes the threshold; serialised per appender.
    virtual void Append(const std::shared_ptr<ILoggingEvent>& event) = 0;
    // The same for an entry the caller owns and that lives only during the
    // call (the logger's own entries). By default a copy of the entry is
    // made and handed to Append, for appenders that keep what they receive.
    virtual void AppendEntry(const ILoggingEvent& event);
    virtual void SetThreshold(TLogLevel level) = 0;
};

// The lock that serialises an appender's writes. The thread holding it may
// take it again (an appender whose writing logs through the same logger).
// Taking it and letting it go while no other thread wants it is a single
// atomic step each, with no call into the system; a thread that must wait
// sleeps until the holder lets go.
class TAppenderLock {
public:
    void lock();
    void unlock();

private:
    void Acquire();  // the slow path: another thread holds the lock
    // 0: free; 1: held; 2: held, and some thread may be waiting.
    std::atomic<int> state_{0};
    // The holding thread (the address of a per-thread marker) and how many
    // times it took the lock; only the holder changes them.
    std::atomic<const void*> owner_{nullptr};
    int depth_ = 0;
};

class TCustomAppender : public IAppender {
public:
    void Append(const std::shared_ptr<ILoggingEvent>& event) final;
    // Writes straight from the caller's entry: no copy, no shared ownership.
    void AppendEntry(const ILoggingEvent& event) final;
    void SetThreshold(TLogLevel level) override;

protected:
    virtual void DoAppend(const ILoggingEvent& event) = 0;
    TAppenderLock& Lock() { return mutex_; }

private:
    TAppenderLock mutex_;
    std::atomic<TLogLevel> threshold_{LogLevel::Off};
};

// Writes entries into a UTF-8 text file (a new file begins with the byte-order
// mark). The file is held open between entries and the path is looked at again
// (its size, and whether it still names the file held open) at most every
// check interval on a monotonic clock, and at once when the size this
// appender knows (the size last seen plus what it wrote since) passes the
// maximum: a single writer rolls over exactly by size, while a file moved
// aside, removed or grown by others is noticed by the first entry after the
// interval and seen as if it were opened anew for that entry; the entries in
// between go to the file held open. A file past its maximum size is moved
// aside as name.yyyy-mm-ddThh-nn-ss.ext and a new one begun. Settings:
// "FileName" (default: the program's path with ".log"), "MaxFileSize" (MB,
// default 10; 0 or less never rolls over), "Layout" ("PatternLayout" or
// "SimpleLayout"), "Layout.Pattern", "Threshold" (default "ALL").
class TFileAppender : public TCustomAppender {
public:
    using TMonotonicClock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds kDefaultCheckInterval{20};

    // `clock` stands in for the monotonic clock when given. Without it the
    // system's coarse monotonic clock is read (the same clock as
    // std::chrono::steady_clock, a few milliseconds coarse, much cheaper to read).
    explicit TFileAppender(std::chrono::steady_clock::duration checkInterval = kDefaultCheckInterval,
                           TMonotonicClock clock = nullptr);
    ~TFileAppender() override;
    TFileAppender(const TFileAppender&) = delete;
    TFileAppender& operator=(const TFileAppender&) = delete;
    void Configure(const std::shared_ptr<IConfiguration>& config) override;

protected:
    void DoAppend(const ILoggingEvent& event) override;

private:
    void CloseFile();
    // Looks at the path: rolls the file over when it is past the maximum and
    // lets go of the file held open when the path names another one.
    void CheckPath();
    void OpenFile(bool& created);
    // Opens the file and writes the text (after the byte-order mark when the
    // file is new).
    void WriteToNewlyOpened(std::string_view text);
    // Writes to the file held open; a failure lets go of it.
    void Write(std::string_view bytes);

    const std::chrono::steady_clock::duration checkInterval_;
    const TMonotonicClock clock_;
    // The log file held open between entries, and the identity of the file
    // it is (device and inode), to notice when the path names another one.
    int fd_ = -1;
    std::uint64_t fileDev_ = 0;
    std::uint64_t fileIno_ = 0;
    // Its size when the path was last looked at, plus what was written since.
    std::int64_t knownSize_ = 0;
    std::chrono::steady_clock::time_point lastCheck_{};
    std::string fileName_;
    std::int64_t maxFileSize_ = 0;
    std::shared_ptr<ILayout> layout_;
    // The entry's text, kept between entries so its memory is reused.
    std::string line_;
    std::string converted_;
};

// The appenders of a logger; each operation holds the list's lock, but for
// ForEach.
class TAppenderList {
public:
    TAppenderList();
    ~TAppenderList();
    TAppenderList(const TAppenderList&) = delete;
    TAppenderList& operator=(const TAppenderList&) = delete;
    int Add(std::shared_ptr<IAppender> appender);
    std::shared_ptr<IAppender> Get(int index) const;
    int Count() const;
    void Remove(const std::shared_ptr<IAppender>& appender);
    void Clear();
    using TItems = std::vector<std::shared_ptr<IAppender>>;
    // The list as it stands, shared: changes make a new list and leave this
    // one as it is, so it can be walked without the lock and without a copy.
    std::shared_ptr<const TItems> Current() const;
    // Calls `f` for each appender of the list as it stands now, taking
    // neither the lock nor a share of the list: a list replaced by a change
    // is let go (with the appenders only it held) once no thread walks any.
    template <typename F>
    void ForEach(F&& f) const;

private:
    void Publish();  // called with the lock held after every change
    // Lets go of the replaced lists when no thread walks one.
    void ReleaseRetired() const;
    struct TWalk;

    mutable std::mutex mutex_;
    TItems items_;
    std::shared_ptr<const TItems> current_;
    // What ForEach walks: current_, read without the lock.
    std::atomic<const TItems*> published_{nullptr};
    // The threads walking a list now, and the lists replaced since no thread
    // walked one (kept under the lock).
    mutable std::atomic<int> walkers_{0};
    mutable std::atomic<bool> hasRetired_{false};
    mutable std::vector<std::shared_ptr<const TItems>> retired_;
};

struct TAppenderList::TWalk {
    const TAppenderList& list;
    explicit TWalk(const TAppenderList& l) : list(l) { list.walkers_.fetch_add(1); }
    ~TWalk() {
        if (list.walkers_.fetch_sub(1) == 1 && list.hasRetired_.load()) list.ReleaseRetired();
    }
    TWalk(const TWalk&) = delete;
    TWalk& operator=(const TWalk&) = delete;
};

template <typename F>
void TAppenderList::ForEach(F&& f) const {
    const TWalk walk(*this);
    // Read after the walk is counted: a list replaced before this read is
    // never seen here, and one replaced after it is kept until the walk ends.
    const TItems& items = *published_.load();
    for (const auto& appender : items) f(*appender);
}

class ILogger {
public:
    virtual ~ILogger() = default;
    virtual TAppenderList& GetAppenders() = 0;
    virtual void SetLevel(TLogLevel level) = 0;
    virtual TLogLevel GetLevel() const = 0;
    virtual bool GetStackTraceEnabled() const = 0;
    virtual void SetStackTraceEnabled(bool enabled) = 0;
    // With the stack-trace switch on: logs name + "()" at DEBUG, then indents
    // the following messages by one step.
    virtual void Enter(std::string_view routine) = 0;
    // With the switch on: removes one step, then logs "<-" at DEBUG.
    virtual void Leave() = 0;
    virtual void Log(const std::shared_ptr<ILoggingEvent>& event) = 0;
    virtual void Log(TLogLevel level, std::string_view message, const std::shared_ptr<IBundle>& data = nullptr) = 0;
    virtual void Debug(std::string_view message, const std::shared_ptr<IBundle>& data = nullptr) = 0;
    virtual void Debug2(std::string_view message, const std::shared_ptr<IBundle>& data = nullptr) = 0;
    virtual void Info(std::string_view message, const std::shared_ptr<IBundle>& data = nullptr) = 0;
    virtual void Warn(std::string_view message, const std::shared_ptr<IBundle>& data = nullptr) = 0;
    virtual void Error(std::string_view message, const std::shared_ptr<IBundle>& data = nullptr) = 0;
    virtual void Fatal(std::string_view message, const std::shared_ptr<IBundle>& data = nullptr) = 0;
    // Format the text with rtl::Format first; a format that does not fit its
    // arguments raises and nothing is logged.
    virtual void DebugFmt(std::string_view fmt, std::initializer_list<rtl::FormatArg> args,
                          const std::shared_ptr<IBundle>& data = nullptr) = 0;
    virtual void Debug2Fmt(std::string_view fmt, std::initializer_list<rtl::FormatArg> args,
                           const std::shared_ptr<IBundle>& data = nullptr) = 0;
    virtual void InfoFmt(std::string_view fmt, std::initializer_list<rtl::FormatArg> args,
                         const std::shared_ptr<IBundle>& data = nullptr) = 0;
    virtual void WarnFmt(std::string_view fmt, std::initializer_list<rtl::FormatArg> args,
                         const std::shared_ptr<IBundle>& data = nullptr) = 0;
    virtual void ErrorFmt(std::string_view fmt, std::initializer_list<rtl::FormatArg> args,
                          const std::shared_ptr<IBundle>& data = nullptr) = 0;
    virtual void FatalFmt(std::string_view fmt, std::initializer_list<rtl::FormatArg> args,
                          const std::shared_ptr<IBundle>& data = nullptr) = 0;
    // An ERROR entry "ClassName: message" carrying the exception.
    virtual void LogException(const std::exception& e, const std::shared_ptr<IBundle>& data = nullptr) = 0;
    virtual int GetDepth() const = 0;
    virtual bool GetRaiseErrors() const = 0;
    // When on, an appender's failure reaches the caller of the logging operation.
    virtual void SetRaiseErrors(bool raise) = 0;
};

// The process-wide logger, made on the first call from "logger.conf" beside
// the program. If making it raises (a bad "level"), nothing is kept and the
// next call tries again.
std::shared_ptr<ILogger> GetLogger();
// A new logger: the settings of "logger.conf" beside the program (when the
// file exists), merged into the given configuration when there is one.
std::shared_ptr<ILogger> CreateLogger(const std::shared_ptr<IConfiguration>& config = nullptr);

class TLogger : public ILogger, public std::enable_shared_from_this<TLogger> {
public:
    // Level OFF, no appenders, both switches off.
    TLogger();
    // Built from a configuration: "level" (default "ERROR"; a bad name raises),
    // "stack_trace_enabled", "appender" (comma list, default "FileAppender")
    // and per appender the keys under "appender.<name>.". An appender that
    // cannot be built or configured is shown through the application's
    // exception display (rtl::ShowException) and left out.
    explicit TLogger(const std::shared_ptr<IConfiguration>& config);

    TAppenderList& GetAppenders() override { return appenders_; }
    void SetLevel(TLogLevel level) override { level_.store(level); }
    TLogLevel GetLevel() const override { return level_.load(); }
    bool GetStackTraceEnabled() const override { return stackTrace_.load(); }
    void SetStackTraceEnabled(bool enabled) override { stackTrace_.store(enabled); }
    void Enter(std::string_view routine) override;
    void Leave() override;
    void Log(const std::shared_ptr<ILoggingEvent>& event) override;
    void Log(TLogLevel level, std::string_view message, const std::shared_ptr<IBundle>& data = nullptr) override;
    void Debug(std::string_view message, const std::shared_ptr<IBundle>& data = nullptr) override;
    void Debug2(std::string_view message, const std::shared_ptr<IBundle>& data = nullptr) override;
    void Info(std::string_view message, const std::shared_ptr<IBundle>& data = nullptr) override;
    void Warn(std::string_view message, const std::shared_ptr<IBundle>& data = nullptr) override;
    void Error(std::string_view message, const std::shared_ptr<IBundle>& data = nullptr) override;
    void Fatal(std::string_view message, const std::shared_ptr<IBundle>& data = nullptr) override;
    void DebugFmt(std::string_view fmt, std::initializer_list<rtl::FormatArg> args,
                  const std::shared_ptr<IBundle>& data = nullptr) override;
    void Debug2Fmt(std::string_view fmt, std::initializer_list<rtl::FormatArg> args,
                   const std::shared_ptr<IBundle>& data = nullptr) override;
    void InfoFmt(std::string_view fmt, std::initializer_list<rtl::FormatArg> args,
                 const std::shared_ptr<IBundle>& data = nullptr) override;
    void WarnFmt(std::string_view fmt, std::initializer_list<rtl::FormatArg> args,
                 const std::shared_ptr<IBundle>& data = nullptr) override;
    void ErrorFmt(std::string_view fmt, std::initializer_list<rtl::FormatArg> args,
                  const std::shared_ptr<IBundle>& data = nullptr) override;
    void FatalFmt(std::string_view fmt, std::initializer_list<rtl::FormatArg> args,
                  const std::shared_ptr<IBundle>& data = nullptr) override;
    void LogException(const std::exception& e, const std::shared_ptr<IBundle>& data = nullptr) override;
    int GetDepth() const override { return depth_.load(); }
    bool GetRaiseErrors() const override { return raiseErrors_.load(); }
    void SetRaiseErrors(bool raise) override { raiseErrors_.store(raise); }

private:
    friend std::shared_ptr<ILogger> GetLogger();
    friend std::shared_ptr<ILogger> CreateLogger(const std::shared_ptr<IConfiguration>& config);
    // Builds without showing anything: the failures of appenders are collected.
    TLogger(const std::shared_ptr<IConfiguration>& config, std::vector<std::exception_ptr>& failures);
    static std::shared_ptr<ILogger> Make(const std::shared_ptr<IConfiguration>& config,
                                         std::vector<std::exception_ptr>& failures);
    void Build(const std::shared_ptr<IConfiguration>& config, std::vector<std::exception_ptr>& failures);
    friend class TLogEntry;
    // Builds the entry on the stack and hands it to the appenders (when the
    // level lets it through).
    void Dispatch(TLogLevel level, std::string_view message, const std::exception* e,
                  const std::shared_ptr<IBundle>& data);
    // Calls `deliver` for each appender of the list as it stands now; an
    // appender's failure is kept from the caller unless errors are raised.
    template <typename F>
    void ForEachAppender(F&& deliver);

    TAppenderList appenders_;
    std::atomic<TLogLevel> level_{LogLevel::Off};
    // Taken once per logger: the computer's name and the process id stamped
    // on every entry that does not bring its own.
    const std::string computerName_;
    const std::int32_t processId_;
    std::atomic<int> depth_{0};
    std::atomic<bool> raiseErrors_{false};
    std::atomic<bool> stackTrace_{false};
};

using TAppenderFactory = std::function<std::shared_ptr<IAppender>()>;
// Adds an appender kind under a name (compared without regard to case); a
// second registration of a name raises the string list's duplicate error.
void RegisterAppender(std::string_view name, TAppenderFactory factory);
// A new, unconfigured appender of the kind registered under the name;
// an unknown name raises EArgumentoInvalido "Appender "name" is not registered".
std::shared_ptr<IAppender> CreateAppender(std::string_view name);

}  // namespace core
