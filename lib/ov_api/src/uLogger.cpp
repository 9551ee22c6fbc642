/*
 * Turns log calls into lines of text and appends them to files. A TLogger drops entries above its
 * level and hands the rest to each appender in its list; an appender applies its own threshold,
 * and the file appender has a layout build the line before writing it. Entries from the logger's
 * own calls travel by reference as a TLogEntry, while events made by callers are shared
 * TLoggingEvent objects. Appenders are created by name from a registry and must be configured
 * before they receive entries. Failures met while building a logger are collected and shown once
 * it is built.
 */
#include "uLogger.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <type_traits>
#include <typeinfo>

#include "rtl/CodePage.h"
#include "rtl/Digits.h"
#include "rtl/Exceptions.h"
#include "rtl/MainThread.h"
#include "rtl/ProgramName.h"
#include "rtl/StrUtils.h"
#include "uExceptions.h"

namespace core {

namespace {

// The position is the numeric level, from 0 for OFF to 7 for ALL, so a lower number is more
// severe. LogLevelToStr, StrToLogLevel and the %p conversion carry the bound 7 as a literal and
// must change together with this table.
constexpr const char* kLevelNames[] = {"OFF", "FATAL", "ERROR", "WARN", "INFO", "DEBUG", "DEBUG2", "ALL"};
// Used when the configuration gives no Layout.Pattern. The 5 in "%5p" is a minimum width: "INFO"
// becomes " INFO", while "DEBUG2" is written whole. %D follows the line break, so the data text
// begins on a line of its own and brings its own ending, if it has one.
constexpr const char* kDefaultPattern = "%d{dd/mm/yyyy hh:nn:ss,zzz} [%5p] [%5P] %m%n%D";
constexpr const char* kLoggerConf = "logger.conf";

// Numbers the layouts for the per-thread date cache (0 marks an empty slot).
std::atomic<std::uint64_t> gNextLayoutId{1};

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Flags, width and precision that a conversion may carry: [-][digits][.digits].
bool IsValidDirective(std::string_view directive) {
    std::size_t i = 0;
    if (i < directive.size() && directive[i] == '-') ++i;
    while (i < directive.size() && directive[i] >= '0' && directive[i] <= '9') ++i;
    if (i < directive.size() && directive[i] == '.') {
        ++i;
        while (i < directive.size() && directive[i] >= '0' && directive[i] <= '9') ++i;
    }
    // Valid only when the scan consumed the whole directive: "-5.3" and the empty text pass, while
    // "5-" stops at the minus and is refused.
    return i == directive.size();
}

// Reads "[-][digits][.digits]"; false when a number is too large to handle
// here (rtl::Format then decides, as it always did).
bool ReadDirective(std::string_view directive, bool& left, int& width, int& precision) {
    left = false;
    // -1 means "not given", which differs from 0: a precision of 0 cuts a text to nothing, while
    // -1 leaves it whole.
    width = -1;
    precision = -1;
    std::size_t i = 0;
    auto number = [&](int& value) {
        long long n = 0;
        const std::size_t start = i;
        while (i < directive.size() && directive[i] >= '0' && directive[i] <= '9') {
            n = n * 10 + (directive[i] - '0');
            // Tested after each digit, so n stays far below overflow however many digits follow.
            // 4096 is accepted and 4097 refused; the caller then keeps the directive as text and
            // passes it to rtl::Format for each entry.
            if (n > 4096) return false;
            ++i;
        }
        if (i > start) value = static_cast<int>(n);
        return true;
    };
    if (i < directive.size() && directive[i] == '-') {
        left = true;
        ++i;
    }
    if (!number(width)) return false;
    if (i < directive.size() && directive[i] == '.') {
        ++i;
        // A point with no digits after it means precision 0, so "5." reads as width 5 and
        // precision 0.
        precision = 0;
        if (!number(precision)) return false;
    }
    return true;
}

// Appends the text padded with blanks to `width` characters (on the right
// when `left`), as rtl::Format's "%*s" does; the text is plain ASCII here.
void AppendPadded(std::string& out, std::string_view text, bool left, int width) {
    // With width 5, "INFO" gets one blank and "DEBUG2" none. The comparison comes before the
    // subtraction because the sizes are unsigned and a longer text would wrap round to a huge pad.
    const std::size_t pad =
        width > 0 && text.size() < static_cast<std::size_t>(width) ? static_cast<std::size_t>(width) - text.size() : 0;
    if (!left) out.append(pad, ' ');
    out.append(text);
    if (left) out.append(pad, ' ');
}

// --- appender registry -------------------------------------------------------

struct RegistryLogger {
    std::mutex mutex;
    // Kept sorted by name without regard to case.
    std::vector<std::pair<std::string, TAppenderFactory>> entries;
};

// Built on the first call, so registration works from other static initialisers whatever order
// they run in. Callers must hold the returned object's mutex while they touch its entries.
RegistryLogger& AppenderRegistry() {
    static RegistryLogger r;
    // The initialiser of a local static runs once, with other threads waiting for it, so the
    // built-in entry is in place before a caller can see the registry and the mutex isn't needed
    // here.
    static const bool seeded = [] {
        r.entries.emplace_back("FileAppender", [] { return std::make_shared<TFileAppender>(); });
        return true;
    }();
    (void)seeded;
    return r;
}

// --- file helpers ------------------------------------------------------------

// "dir/roderad.log" -> "dir/roderad.2024-03-05T14-07-09.log"; without an
// extension the stamp becomes the extension.
std::string RolledName(const std::string& fileName, rtl::TDateTime now) {
    const std::string stamp = rtl::FormatDateTime(".yyyy-mm-dd'T'hh-nn-ss", now);
    const auto slash = fileName.find_last_of("/\\");
    const auto dot = fileName.rfind('.');
    // A dot before the last separator belongs to a directory. For "/var/log.d/app" the stamp goes
    // at the very end; without this test it would be put into the directory's name.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return fileName + stamp;
    return fileName.substr(0, dot) + stamp + fileName.substr(dot);
}

// Moves the file aside without ever replacing an existing file (two roll-overs
// within one second must not overwrite the first one's file).
bool MoveNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // These two errors mean that the flag or the call isn't supported, so the hard link is tried.
    // Others, such as EEXIST when the target is already there, are reported as a failed move, and
    // the log stays where it is.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the no-replace rename: a hard link refuses an existing target.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

// The monotonic clock as steady_clock counts it, read coarsely (to the
// kernel's tick): enough to space out looks at the log path.
std::chrono::steady_clock::time_point CoarseMonotonicNow() {
    timespec ts{};
    if (::clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) != 0) return std::chrono::steady_clock::now();
    return std::chrono::steady_clock::time_point(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec)));
}

// write may take only part of the bytes, so the loop drops what was taken and goes on with the
// rest; a call interrupted by a signal is repeated. When an error raises, the part already written
// stays in the file.
void WriteFully(int fd, std::string_view bytes, const std::string& fileName) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            throw rtl::EInOutError("Erro gravando o arquivo de log \"" + fileName + "\": " + std::strerror(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Opens the file for appending; `created` tells whether this call made it (a
// new file begins with the UTF-8 byte-order mark).
int OpenForAppend(const std::string& fileName, bool& created) {
    // With O_EXCL only one of several competing openers creates the file, so only that one sees
    // `created` true and writes the byte-order mark. O_APPEND makes each write go to the current
    // end of file, which matters when several processes share the log.
    int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
    created = fd >= 0;
    // Without O_CREAT, so a file removed between the two calls makes this one fail and raise
    // rather than create a file that would be reported as an existing one.
    if (fd < 0 && errno == EEXIST) fd = ::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        throw rtl::EInOutError("Erro abrindo o arquivo de log \"" + fileName + "\": " + std::strerror(errno));
    }
    return fd;
}

// The settings: "logger.conf" beside the program when it exists, merged into
// the given configuration when there is one. A file that exists but cannot be
// read is reported and the defaults apply.
std::shared_ptr<IConfiguration> LoggerSettings(const std::shared_ptr<IConfiguration>& given,
                                               std::vector<std::exception_ptr>& failures) {
    auto loaded = TConfiguration::Create();
    const std::string file = rtl::ExtractFilePath(rtl::ProgramFileName()) + kLoggerConf;
    if (rtl::FileExists(file)) {
        try {
            loaded->LoadFromFile(file);
        } catch (const std::exception&) {
            failures.push_back(std::current_exception());
            // Drops the settings read before the failure, so that the defaults apply as a whole
            // rather than mixed with half a file.
            loaded->Clear();
        }
    }
    if (!given) return loaded;
    // The merge is done in the caller's own object, and that same object is returned; no copy of
    // the configuration is made.
    given->Merge(loaded);
    return given;
}

// Each failure is thrown again just to reach its exception object for the display. Anything not
// derived from std::exception is skipped without a word, and the loop goes on to the next.
void ShowAll(const std::vector<std::exception_ptr>& failures) {
    for (const auto& f : failures) {
        try {
            std::rethrow_exception(f);
        } catch (const std::exception& e) {
            rtl::ShowException(e);
        } catch (...) {
        }
    }
}

}  // namespace

// --- free operations ---------------------------------------------------------

std::string LogLevelToStr(int level) {
    // A level outside the table gives an empty text rather than an error, unlike StrToLogLevel,
    // which raises for an unknown name.
    if (level < 0 || level > 7) return {};
    return kLevelNames[level];
}

// Returns the position in the table, so "INFO" gives 4. An unknown name raises: for the logger's
// own level this ends its construction, while for an appender's threshold Build only leaves that
// appender out.
TLogLevel StrToLogLevel(std::string_view name) {
    for (int i = 0; i <= 7; ++i) {
        if (rtl::SameText(name, kLevelNames[i])) return static_cast<TLogLevel>(i);
    }
    throw EArgumentoInvalido("LogLevel inválido");
}

std::string GetLocalComputerName() { return rtl::ComputerName(); }

// Exceptions of the rtl family name themselves; for others the name comes from the run-time type.
// When demangling fails, the raw type name is returned.
std::string ExceptionClassName(const std::exception& e) {
    if (const auto* re = dynamic_cast<const rtl::Exception*>(&e)) return re->ClassName();
    const char* mangled = typeid(e).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    // __cxa_demangle returns a malloc'ed buffer that the caller owns. It's released after `name`
    // has copied it, and a null pointer is harmless here.
    std::free(demangled);
    return name;
}

// lower_bound finds the first entry not less than the name, which is both where a duplicate would
// stand and where the new one must be inserted to keep the order. A duplicate raises and leaves
// the registry unchanged.
void RegisterAppender(std::string_view name, TAppenderFactory factory) {
    auto& r = AppenderRegistry();
    std::lock_guard lk(r.mutex);
    auto it = std::lower_bound(r.entries.begin(), r.entries.end(), name,
                               [](const auto& e, std::string_view n) { return rtl::AnsiCompareText(e.first, n) < 0; });
    if (it != r.entries.end() && rtl::AnsiSameText(it->first, name)) {
        throw rtl::EStringListError("String list does not allow duplicates");
    }
    r.entries.emplace(it, std::string(name), std::move(factory));
}

std::shared_ptr<IAppender> CreateAppender(std::string_view name) {
    TAppenderFactory factory;
    {
        auto& r = AppenderRegistry();
        std::lock_guard lk(r.mutex);
        for (const auto& e : r.entries) {
            if (rtl::AnsiSameText(e.first, name)) {
                // The factory is copied here and called only after the lock is released, so a
                // factory may itself register or create appenders without waiting for the mutex
                // its own thread holds.
                factory = e.second;
                break;
            }
        }
    }
    // Reached for an unknown name, and also for a name registered with an empty factory.
    if (!factory) throw EArgumentoInvalido(rtl::Format("Appender \"%s\" is not registered", std::string(name)));
    return factory();
}

// --- ILoggingEvent ------------------------------------------------------------

int ILoggingEvent::GetLoggerDepth() const {
    // The logger may already be gone, in which case there's no indentation. The lower bound of 0
    // covers a depth made negative by more Leave than Enter calls.
    const auto logger = GetLogger();
    return logger ? std::max(0, logger->GetDepth()) : 0;
}

void ILoggingEvent::AppendDataTo(std::string& out) const {
    if (const auto data = GetData()) out += data->GetText();
}

// --- TLogEntry -----------------------------------------------------------------

// An entry of the logger's own operations (Log, Debug, DebugFmt...): made on
// the caller's stack and handed to the appenders by reference, it lives only
// during the call. It refers to the message and the logger's names instead
// of copying them, and reads the clock only when a layout asks for the time
// (then once: every appender sees the same stamp).
class TLogEntry final : public ILoggingEvent {
public:
    TLogEntry(const TLogger& logger, TLogLevel level, std::string_view message, const std::exception* e,
              const std::shared_ptr<IBundle>& data)
        : logger_(logger), level_(level), message_(message), exception_(e), data_(data) {}

    TLogLevel GetLevel() const override { return level_; }
    void SetLevel(TLogLevel level) override { level_ = level; }
    std::string GetMessage() const override { return std::string(message_); }
    // The text is stored first and the view then pointed at the stored copy, since the parameter
    // ends with this call and a view of it would dangle.
    void SetMessage(std::string message) override {
        Own().message = std::move(message);
        message_ = own_->message;
    }
    bool HasException() const override { return exception_ != nullptr; }
    std::string GetExceptionClassName() const override {
        return exception_ ? ExceptionClassName(*exception_) : std::string();
    }
    std::string GetExceptionMessage() const override {
        return exception_ ? std::string(exception_->what()) : std::string();
    }
    void SetException(const std::exception* e) override { exception_ = e; }
    // A const method that changes the mutable stamp fields without a lock. That holds because the
    // entry stays on the stack of the thread that logs, and the appenders are called one after
    // another on it.
    rtl::TDateTime GetTimeStamp() const override {
        if (!haveStamp_) {
            stamp_ = rtl::Now();
            haveStamp_ = true;
        }
        return stamp_;
    }
    void SetTimeStamp(rtl::TDateTime t) override {
        stamp_ = t;
        haveStamp_ = true;
    }
    // Gives a null pointer when the logger isn't owned by a shared_ptr, so callers must test the
    // result. The entry itself uses logger_ directly for the depth and doesn't depend on this.
    std::shared_ptr<ILogger> GetLogger() const override {
        return std::const_pointer_cast<TLogger>(logger_.weak_from_this().lock());
    }
    int GetLoggerDepth() const override { return std::max(0, logger_.GetDepth()); }
    std::shared_ptr<IBundle> GetData() const override { return own_ && own_->data ? own_->data : data_; }
    void SetData(std::shared_ptr<IBundle> data) override { Own().data = std::move(data); }
    void AppendDataTo(std::string& out) const override {
        // Works with the raw pointer instead of calling GetData, which would copy a shared_ptr and
        // raise its count for each line.
        if (IBundle* data = own_ && own_->data ? own_->data.get() : data_.get()) out += data->GetText();
    }
    std::string GetProgramName() const override {
        return own_ && own_->program ? *own_->program : rtl::ProgramFileName();
    }
    void SetProgramName(std::string name) override { Own().program = std::move(name); }
    std::string GetComputerName() const override {
        return own_ && own_->computer ? *own_->computer : logger_.computerName_;
    }
    void SetComputerName(std::string name) override { Own().computer = std::move(name); }
    std::int32_t GetProcessId() const override {
        return own_ && own_->processId ? *own_->processId : logger_.processId_;
    }
    void SetProcessId(std::int32_t pid) override { Own().processId = pid; }
    void AppendMessageTo(std::string& out) const override { out.append(message_); }

private:
    // What a setter put in place of the logger's own values; made by the
    // first setter called (the logger's own entries never need it).
    struct TOwn {
        std::string message;
        std::shared_ptr<IBundle> data;
        std::optional<std::string> program;
        std::optional<std::string> computer;
        std::optional<std::int32_t> processId;
    };
    TOwn& Own() {
        if (!own_) own_ = std::make_unique<TOwn>();
        return *own_;
    }

    const TLogger& logger_;
    TLogLevel level_;
    std::string_view message_;
    const std::exception* exception_;
    // A reference to the caller's pointer, not a share in the object: no count is raised, but that
    // very shared_ptr must outlive the entry.
    const std::shared_ptr<IBundle>& data_;
    // A flag of its own, because 0 is a valid TDateTime and can't stand for "not read yet".
    mutable bool haveStamp_ = false;
    mutable rtl::TDateTime stamp_ = 0;
    std::unique_ptr<TOwn> own_;
};

// --- TLoggingEvent -----------------------------------------------------------

TLoggingEvent::TLoggingEvent(TLogLevel level, std::string message, const std::exception* e,
                             std::shared_ptr<ILogger> logger, std::shared_ptr<IBundle> data)
    : level_(level), message_(std::move(message)), timeStamp_(rtl::Now()), logger_(logger), data_(std::move(data)) {
    // Only the class name and the text are kept, since the event may outlive the exception it was
    // made from.
    if (e) SetException(e);
}

// The accessors of this class each hold the mutex for their own call only and return copies. A
// single value is therefore consistent, but a caller that reads several may see another thread's
// change between them.
TLogLevel TLoggingEvent::GetLevel() const {
    std::lock_guard lk(mutex_);
    return level_;
}
void TLoggingEvent::SetLevel(TLogLevel level) {
    std::lock_guard lk(mutex_);
    level_ = level;
}
std::string TLoggingEvent::GetMessage() const {
    std::lock_guard lk(mutex_);
    return message_;
}
void TLoggingEvent::SetMessage(std::string message) {
    std::lock_guard lk(mutex_);
    message_ = std::move(message);
}
bool TLoggingEvent::HasException() const {
    std::lock_guard lk(mutex_);
    return hasException_;
}
std::string TLoggingEvent::GetExceptionClassName() const {
    std::lock_guard lk(mutex_);
    return exceptionClass_;
}
std::string TLoggingEvent::GetExceptionMessage() const {
    std::lock_guard lk(mutex_);
    return exceptionMessage_;
}

// A null pointer removes the exception: the flag is cleared along with both texts.
void TLoggingEvent::SetException(const std::exception* e) {
    std::lock_guard lk(mutex_);
    hasException_ = e != nullptr;
    exceptionClass_ = e ? ExceptionClassName(*e) : std::string();
    exceptionMessage_ = e ? std::string(e->what()) : std::string();
}

// For copying an event through the interface, which offers the exception's name and text but not
// the exception object.
void TLoggingEvent::SetExceptionText(std::string className, std::string message) {
    std::lock_guard lk(mutex_);
    hasException_ = true;
    exceptionClass_ = std::move(className);
    exceptionMessage_ = std::move(message);
}

rtl::TDateTime TLoggingEvent::GetTimeStamp() const {
    std::lock_guard lk(mutex_);
    return timeStamp_;
}
void TLoggingEvent::SetTimeStamp(rtl::TDateTime t) {
    std::lock_guard lk(mutex_);
    timeStamp_ = t;
}
std::shared_ptr<ILogger> TLoggingEvent::GetLogger() const {
    std::lock_guard lk(mutex_);
    // The event refers to its logger weakly and doesn't keep it alive. Once the logger has ended
    // this returns null, and the depth then counts as 0.
    return logger_.lock();
}
std::shared_ptr<IBundle> TLoggingEvent::GetData() const {
    std::lock_guard lk(mutex_);
    return data_;
}
void TLoggingEvent::SetData(std::shared_ptr<IBundle> data) {
    std::lock_guard lk(mutex_);
    data_ = std::move(data);
}
std::string TLoggingEvent::GetProgramName() const {
    std::lock_guard lk(mutex_);
    // Empty when no name was set, which TLogger::Log takes as its cue to fill in the running
    // program's name.
    return programName_ ? *programName_ : std::string();
}
void TLoggingEvent::SetProgramName(std::string name) {
    // The string is allocated before the lock is taken, so other threads don't wait for the
    // allocation.
    auto shared = std::make_shared<const std::string>(std::move(name));
    std::lock_guard lk(mutex_);
    programName_ = std::move(shared);
}
std::string TLoggingEvent::GetComputerName() const {
    std::lock_guard lk(mutex_);
    return computerName_;
}
void TLoggingEvent::SetComputerName(std::string name) {
    std::lock_guard lk(mutex_);
    computerName_ = std::move(name);
}
std::int32_t TLoggingEvent::GetProcessId() const {
    std::lock_guard lk(mutex_);
    return processId_;
}
void TLoggingEvent::SetProcessId(std::int32_t pid) {
    std::lock_guard lk(mutex_);
    processId_ = pid;
}
// Appends under the lock straight from the stored message, which spares the temporary copy that
// GetMessage would return.
void TLoggingEvent::AppendMessageTo(std::string& out) const {
    std::lock_guard lk(mutex_);
    out += message_;
}

// --- layouts -----------------------------------------------------------------

std::string TSimpleLayout::Format(const ILoggingEvent& event) {
    // Gives a line such as "05/03/2024 14:07:09,123 [ INFO] text". Depth, data and exception
    // aren't written by this layout.
    return rtl::Format("%s [%5s] %s\r\n", rtl::FormatDateTime("dd/mm/yyyy hh:nn:ss,zzz", event.GetTimeStamp()),
                       LogLevelToStr(event.GetLevel()), event.GetMessage());
}

// Splits the pattern once into literals, date marks and conversions, so that formatting only walks
// the pieces. "[%5p] %m%n" becomes "[", p with directive "5", "] ", m and a line break. The id
// comes from a rising counter rather than the object's address, so a layout created where an ended
// one stood doesn't pick up its cached dates.
TPatternLayout::TPatternLayout(std::string_view pattern) : cacheId_(gNextLayoutId.fetch_add(1)) {
    std::string p = rtl::Trim(pattern).empty() ? std::string("%m%n") : std::string(pattern);
    // Done before the parsing, so the line break is plain literal text from here on. Only the
    // exact "%n" is replaced; "%5n" reaches the letter table, isn't found there and stays as
    // written.
    p = rtl::StringReplace(p, "%n", "\r\n", rtl::rfReplaceAll);
    // The last date mark's format decides for all of them.
    std::string dateFormat;

    // Adjoining literals are merged into one piece, so text left over from a refused conversion
    // doesn't add steps to each line.
    auto addLiteral = [this](std::string_view text) {
        if (text.empty()) return;
        if (!pieces_.empty() && pieces_.back().kind == Piece::Literal) {
            pieces_.back().text.append(text);
        } else {
            pieces_.push_back({Piece::Literal, std::string(text), 0});
        }
    };

    const std::size_t n = p.size();
    std::size_t i = 0;
    while (i < n) {
        if (p[i] != '%') {
            const std::size_t next = p.find('%', i);
            const std::size_t end = next == std::string::npos ? n : next;
            addLiteral(std::string_view(p).substr(i, end - i));
            i = end;
            continue;
        }
        // Looks for the first letter after the percent sign; whatever lies between is the
        // directive. In "%-5.3p" the letter is p and the directive "-5.3".
        std::size_t j = i + 1;
        while (j < n && !IsAsciiLetter(p[j])) ++j;
        if (j >= n) {  // a "%" with no letter after it stands as written
            addLiteral(std::string_view(p).substr(i));
            break;
        }
        const std::string directive = p.substr(i + 1, j - i - 1);
        const char letter = p[j];
        if (!IsValidDirective(directive)) {
            // Not a conversion: the "%" is a plain character.
            addLiteral("%");
            // Only the percent sign is consumed, so the scan resumes right behind it. In "100%
            // [%5p]" the text up to the first letter is " [%5", which is no directive, yet the
            // "%5p" inside it is still found on the next turn.
            ++i;
            continue;
        }
        if (letter == 'd') {
            // Clearing here means that a later %d without braces also overrides an earlier format.
            // A width or precision before the d is accepted but has no effect, since the date
            // piece doesn't keep it.
            dateFormat.clear();
            std::size_t end = j;
            if (j + 1 < n && p[j + 1] == '{') {
                const std::size_t close = p.find('}', j + 2);
                if (close == std::string::npos) {
                    // Without a closing brace the rest of the pattern is taken as the date format,
                    // and `end` is set to the last character so that the loop finishes.
                    dateFormat = p.substr(j + 2);
                    end = n - 1;
                } else {
                    // For "%d{hh:nn} x", j is 1 and `close` is 8, so five characters from position
                    // 3 are taken, "hh:nn", and the scan goes on at position 9.
                    dateFormat = p.substr(j + 2, close - j - 2);
                    end = close;
                }
            }
            pieces_.push_back({Piece::DateMark, {}, 'd'});
            i = end + 1;
            continue;
        }
        switch (letter) {
            case 'm':
            case 'p':
            case 'e':
            case 'C':
            case 'E':
            case 'D':
            case 'P':
                pieces_.push_back({Piece::Conversion, directive, letter});
                break;
            default:  // letters outside the table stay as they stand
                // The directive is kept along with the letter, so "%5x" appears in the log exactly
                // as "%5x".
                addLiteral(std::string_view(p).substr(i, j - i + 1));
                break;
        }
        i = j + 1;
    }
    for (auto& piece : pieces_) {
        if (piece.kind == Piece::Conversion)
            piece.direct = ReadDirective(piece.text, piece.left, piece.width, piece.precision);
    }
    // With an empty format date_ keeps the value it was default-constructed with.
    if (!dateFormat.empty()) date_ = rtl::TCompiledDateFormat(dateFormat);
    // "%m%n" qualifies; "%5m" doesn't, because its padding needs the full path through FormatTo.
    // The flag is worked out once, and FormatTo relies on the pieces not changing afterwards.
    plain_ = std::all_of(pieces_.begin(), pieces_.end(), [](const Piece& piece) {
        return piece.kind == Piece::Literal ||
               (piece.kind == Piece::Conversion && piece.letter == 'm' && piece.text.empty());
    });
}

namespace {

// The last time stamps written on this thread, with their texts, for the few
// layouts a thread writes through; each thread keeps its own, so writing a
// line takes no lock here. Nothing in it has a destructor: a line logged from
// another thread-local's or a static's destructor still finds it usable.
struct DateCacheSlot {
    std::uint64_t layout = 0;  // 0: empty
    rtl::TDateTime stamp = 0;
    std::uint32_t size = 0;
    char text[60];
};
struct DateCache {
    DateCacheSlot slots[4];
    unsigned next = 0;
};
// Breaks the build if someone adds a member with a destructor, such as a std::string, which would
// end the cache before the last lines of a finishing thread.
static_assert(std::is_trivially_destructible_v<DateCache>);
thread_local DateCache tDateCache;

}  // namespace

// Writes the date from this thread's slot when the same layout last wrote the very same stamp, as
// with two date marks in a pattern or two entries with equal stamps. Otherwise it formats the date
// and stores the text.
void TPatternLayout::AppendDate(rtl::TDateTime stamp, std::string& out) {
    DateCache& cache = tDateCache;
    DateCacheSlot* slot = nullptr;
    for (auto& s : cache.slots) {
        if (s.layout == cacheId_) {
            slot = &s;
            break;
        }
    }
    if (slot && slot->stamp == stamp) {
        out.append(slot->text, slot->size);
        return;
    }
    if (!slot) {
        slot = &cache.slots[cache.next];
        // Slots are reused in turn: 0, 1, 2, 3 and then 0 again. A fifth layout on the same thread
        // takes the slot of the first, whose next date is simply formatted anew.
        cache.next = (cache.next + 1) % (sizeof cache.slots / sizeof cache.slots[0]);
    }
    // Marked empty while it is written, so a failure leaves no half text behind.
    slot->layout = 0;
    // `out` already holds the earlier part of the line, so the start is noted in order to copy
    // just the date into the slot.
    const std::size_t inicio = out.size();
    date_.AppendTo(out, stamp);
    const std::size_t size = out.size() - inicio;
    // The text is already in `out`, so the line is complete. The slot stays marked empty, and this
    // layout formats its date afresh each time.
    if (size > sizeof slot->text) return;  // a text this long is not kept
    std::memcpy(slot->text, out.data() + inicio, size);
    slot->size = static_cast<std::uint32_t>(size);
    slot->stamp = stamp;
    // Set last: it's the mark that makes the slot count as filled, so size, text and stamp must
    // already be right.
    slot->layout = cacheId_;
}

std::string TPatternLayout::Format(const ILoggingEvent& event) {
    std::string out;
    FormatTo(event, out);
    return out;
}

// Appends to `out` without clearing it, so the caller decides whether to start from an empty text.
// DoAppend clears its buffer first, while Format passes a new string.
void TPatternLayout::FormatTo(const ILoggingEvent& event, std::string& out) {
    if (plain_) {
        // Literal text and plain messages only (as "%m%n"): nothing to pad,
        // no time stamp to read.
        for (const auto& piece : pieces_) {
            if (piece.kind == Piece::Literal) {
                out.append(piece.text);
            } else {
                for (int k = event.GetLoggerDepth(); k > 0; --k) out.append("  ", 2);
                event.AppendMessageTo(out);
            }
        }
        return;
    }
    // The time stamp is read once, however many date marks the pattern has.
    bool haveStamp = false;
    rtl::TDateTime stamp = 0;
    // One buffer serves the conversions of the whole line and is cleared before each, so its
    // memory is reused.
    std::string value;
    for (const auto& piece : pieces_) {
        switch (piece.kind) {
            case Piece::Literal:
                out += piece.text;
                break;
            case Piece::DateMark:
                if (!haveStamp) {
                    stamp = event.GetTimeStamp();
                    haveStamp = true;
                }
                AppendDate(stamp, out);
                break;
            case Piece::Conversion: {
                if (piece.letter == 'P') {
                    // Widened before the sign is changed below, because the lowest 32-bit number
                    // has no positive counterpart in 32 bits.
                    const long long pid = event.GetProcessId();
                    if (piece.text.empty()) {
                        rtl::AppendDigits(out, pid, 0);
                    } else if (piece.direct) {
                        std::string digits;
                        rtl::AppendDigits(digits, pid < 0 ? -pid : pid, piece.precision);
                        // The sign goes in front after the digits are made and before the padding,
                        // so it counts towards the width: -7 with width 5 becomes three blanks and
                        // "-7".
                        if (pid < 0) digits.insert(0, 1, '-');
                        AppendPadded(out, digits, piece.left, piece.width);
                    } else {
                        out += rtl::Format("%" + piece.text + "d", pid);
                    }
                    break;
                }
                if (piece.letter == 'm' && piece.text.empty()) {
                    // The usual case: the message, indented, straight into the text.
                    const int depth = event.GetLoggerDepth();
                    for (int k = 0; k < depth; ++k) out += "  ";
                    event.AppendMessageTo(out);
                    break;
                }
                value.clear();
                switch (piece.letter) {
                    case 'm': {
                        const int depth = event.GetLoggerDepth();
                        for (int k = 0; k < depth; ++k) value += "  ";
                        event.AppendMessageTo(value);
                        break;
                    }
                    case 'p': {
                        const TLogLevel level = event.GetLevel();
                        // A level beyond the table leaves the text empty instead of reading past
                        // the end of the array; a given width still pads it with blanks.
                        if (level <= 7) value = kLevelNames[level];
                        break;
                    }
                    case 'e':
                        // Without an exception the value stays empty, but the padding still
                        // applies, so "%5e" then writes five blanks.
                        if (event.HasException())
                            value = event.GetExceptionClassName() + ": " + event.GetExceptionMessage();
                        break;
                    case 'C':
                        value = event.GetComputerName();
                        break;
                    case 'E':
                        value = event.GetProgramName();
                        break;
                    case 'D':
                        event.AppendDataTo(value);
                        break;
                    default:
                        break;
                }
                if (piece.text.empty()) {
                    out += value;
                } else if (piece.direct && rtl::IsAscii(value)) {
                    // Cutting and padding count bytes, which equal characters only in ASCII text;
                    // other text goes to rtl::Format below. "%.3p" on "ERROR" writes "ERR", and
                    // "%-5p" on "INFO" writes "INFO" and one blank.
                    const std::string_view v = value;
                    AppendPadded(out, piece.precision >= 0 ? v.substr(0, static_cast<std::size_t>(piece.precision)) : v,
                                 piece.left, piece.width);
                } else {
                    out += rtl::Format("%" + piece.text + "s", value);
                }
                break;
            }
        }
    }
}

// --- appenders -----------------------------------------------------------------

void IAppender::AppendEntry(const ILoggingEvent& event) {
    // The default for appenders that only handle shared events: it builds a full copy that may
    // outlive the call, which a TLogEntry on the caller's stack may not. TCustomAppender overrides
    // this method, so its appenders are spared the copy.
    auto copy = std::make_shared<TLoggingEvent>(event.GetLevel(), event.GetMessage(), nullptr, event.GetLogger(),
                                                event.GetData());
    if (event.HasException()) copy->SetExceptionText(event.GetExceptionClassName(), event.GetExceptionMessage());
    // Replaces the stamp that the constructor took from the clock, so the copy shows the time of
    // the entry and not that of the copying.
    copy->SetTimeStamp(event.GetTimeStamp());
    copy->SetProgramName(event.GetProgramName());
    copy->SetComputerName(event.GetComputerName());
    copy->SetProcessId(event.GetProcessId());
    Append(copy);
}

namespace {
// Its address tells the threads apart for the appenders' locks.
thread_local const char tLockMarker = 0;
}  // namespace

// May be taken again by the thread that holds it, as when an appender logs to itself while it
// writes; depth_ counts the nesting. The relaxed read of owner_ is enough, because only this
// thread stores its own marker there, so a match can't come from another thread.
void TAppenderLock::lock() {
    const void* const me = &tLockMarker;
    if (owner_.load(std::memory_order_relaxed) == me) {
        ++depth_;
        return;
    }
    // state_ is 0 when free, 1 when held and 2 when held with threads possibly waiting. Without
    // contention a single exchange from 0 to 1 takes the lock and Acquire isn't entered.
    int expected = 0;
    if (!state_.compare_exchange_strong(expected, 1, std::memory_order_acquire)) Acquire();
    owner_.store(me, std::memory_order_relaxed);
    depth_ = 1;
}

void TAppenderLock::unlock() {
    if (--depth_ > 0) return;
    // The owner is cleared before the state is released. In the other order the next holder could
    // store its marker and have it wiped here, and its nested lock would then wait for itself.
    owner_.store(nullptr, std::memory_order_relaxed);
    // A waiter is woken only if the state was 2, so an uncontended unlock makes no wake-up call.
    // The release order pairs with the acquire in lock, making this holder's changes visible to
    // the next.
    if (state_.exchange(0, std::memory_order_release) == 2) state_.notify_one();
}

void TAppenderLock::Acquire() {
    // Marked as wanted (2) so the holder wakes a waiter when it lets go.
    int c = state_.exchange(2, std::memory_order_acquire);
    // An old value of 0 means that this thread now holds the lock. The state stays at 2 even if
    // nobody else waits, which costs at most one needless wake-up later; setting it to 1 could
    // leave another waiter asleep.
    while (c != 0) {
        state_.wait(2, std::memory_order_relaxed);
        c = state_.exchange(2, std::memory_order_acquire);
    }
}

void TCustomAppender::Append(const std::shared_ptr<ILoggingEvent>& event) {
    if (event) AppendEntry(*event);
}

void TCustomAppender::AppendEntry(const ILoggingEvent& event) {
    std::lock_guard lk(mutex_);
    // A lower level is more severe: with threshold 4 (INFO) an entry at 2 (ERROR) passes and one
    // at 5 (DEBUG) is dropped. Runs under the lock, so DoAppend is entered by one thread at a time
    // and may use the appender's own buffers.
    if (event.GetLevel() <= threshold_.load()) DoAppend(event);
}

void TCustomAppender::SetThreshold(TLogLevel level) { threshold_.store(level); }

// An empty `clock` is allowed; DoAppend then reads the coarse monotonic clock. A clock given here
// must use the same time scale for the whole life of the appender, since its values are subtracted
// from each other.
TFileAppender::TFileAppender(std::chrono::steady_clock::duration checkInterval, TMonotonicClock clock)
    : checkInterval_(checkInterval), clock_(std::move(clock)) {}

TFileAppender::~TFileAppender() { CloseFile(); }

void TFileAppender::CloseFile() {
    if (fd_ >= 0) ::close(fd_);
    // -1 marks "no file open", so closing twice does nothing and the next entry opens the file
    // again.
    fd_ = -1;
}

void TFileAppender::Configure(const std::shared_ptr<IConfiguration>& config) {
    auto cfg = config ? config : TConfiguration::Create();
    std::lock_guard lk(Lock());
    // Closed before the name changes, as the open descriptor would otherwise go on receiving
    // entries meant for the new file. The new one isn't opened until the first entry arrives.
    CloseFile();
    fileName_ = cfg->GetStringDef("FileName", rtl::ChangeFileExt(rtl::ProgramFileName(), ".log"));
    const int maxMb = cfg->GetIntegerDef("MaxFileSize", 10);
    // Megabytes to bytes: the default of 10 gives 10485760. The cast comes before the
    // multiplication, which would overflow an int from 2048 upwards. Zero or a negative number
    // means no limit.
    maxFileSize_ = maxMb > 0 ? static_cast<std::int64_t>(maxMb) * 1048576 : 0;
    const std::string layout = cfg->GetStringDef("Layout", "PatternLayout");
    if (rtl::SameText(layout, "PatternLayout")) {
        layout_ = std::make_shared<TPatternLayout>(cfg->GetStringDef("Layout.Pattern", kDefaultPattern));
    } else if (rtl::SameText(layout, "SimpleLayout")) {
        layout_ = std::make_shared<TSimpleLayout>();
    } else {
        // An unknown layout name isn't refused here; the appender is left without a layout, and
        // DoAppend raises for each entry that passes the threshold.
        layout_.reset();
    }
    SetThreshold(StrToLogLevel(cfg->GetStringDef("Threshold", "ALL")));
}

// Brings the open descriptor into line with what the path names now. It rolls the file over when
// it's too large, then either refreshes the known size or closes the descriptor, which tells
// DoAppend to open the path again.
void TFileAppender::CheckPath() {
    struct stat st {};
    bool exists = ::stat(fileName_.c_str(), &st) == 0;
    // The limit is tested before a write, not during one. An entry goes whole into one file, which
    // may therefore end up larger than the maximum by that entry, and a file of exactly the
    // maximum size isn't rolled.
    if (maxFileSize_ > 0 && exists && static_cast<std::int64_t>(st.st_size) > maxFileSize_) {
        // A failed move leaves the entry to the old file.
        if (MoveNoReplace(fileName_, RolledName(fileName_, rtl::Now()))) exists = false;
    }
    if (fd_ < 0) return;
    // Device and inode together identify a file. If another process moved or replaced the log, the
    // path no longer names the open file, and without this test entries would go on into the moved
    // one. After a roll-over `exists` is false, so the descriptor is closed as well.
    if (exists && static_cast<std::uint64_t>(st.st_dev) == fileDev_ &&
        static_cast<std::uint64_t>(st.st_ino) == fileIno_) {
        // Taken from the file system because other processes may have written too; between checks
        // the size grows only by this appender's own writes.
        knownSize_ = static_cast<std::int64_t>(st.st_size);
    } else {
        CloseFile();
    }
}

void TFileAppender::OpenFile(bool& created) {
    fd_ = OpenForAppend(fileName_, created);
    struct stat opened {};
    // Asks the descriptor and not the path, which might already name another file, so the stored
    // identity is that of the file really being written.
    if (::fstat(fd_, &opened) == 0) {
        fileDev_ = static_cast<std::uint64_t>(opened.st_dev);
        fileIno_ = static_cast<std::uint64_t>(opened.st_ino);
        knownSize_ = static_cast<std::int64_t>(opened.st_size);
    } else {
        fileDev_ = fileIno_ = 0;
        knownSize_ = 0;
    }
}

void TFileAppender::DoAppend(const ILoggingEvent& event) {
    // Runs under the appender's lock (AppendEntry).
    if (!layout_) throw rtl::Exception("Appender de arquivo sem layout");
    if (fileName_.empty()) throw rtl::EInOutError("Arquivo de log não informado");
    // line_ and converted_ are members so that their memory is reused from entry to entry; the
    // appender's lock keeps two threads from sharing them.
    line_.clear();
    layout_->FormatTo(event, line_);
    const std::string* textPtr = &line_;
    // A message may hold bytes in another encoding. Converting the finished line keeps the file
    // valid UTF-8, as the byte-order mark announces.
    if (!rtl::IsValidUtf8(line_)) {
        converted_ = rtl::ToUtf8Lenient(line_);
        textPtr = &converted_;
    }
    const std::string& text = *textPtr;
    // The path is looked at when no file is held open, when this appender's
    // own writes took the file past the maximum, and otherwise once per check
    // interval (other processes may move, remove or write to it).
    const auto now = clock_ ? clock_() : CoarseMonotonicNow();
    // While a file is open, within its limit and checked recently, an entry costs one write and no
    // look at the path. If a roll-over fails, the size stays over the limit and the move is tried
    // again at the next entry.
    if (fd_ < 0 || (maxFileSize_ > 0 && knownSize_ > maxFileSize_) || now - lastCheck_ >= checkInterval_) {
        CheckPath();
        lastCheck_ = now;
    }
    // Tested again because CheckPath may have closed the descriptor after a roll-over or when the
    // path changed.
    if (fd_ < 0) {
        WriteToNewlyOpened(text);
        return;
    }
    Write(text);
}

void TFileAppender::WriteToNewlyOpened(std::string_view text) {
    bool created = false;
    OpenFile(created);
    if (!created) {
        Write(text);
        return;
    }
    // Mark and text are joined and passed to one write, so that another process appending to the
    // new file doesn't normally get its line in between them.
    std::string withMark;
    withMark.reserve(3 + text.size());
    withMark.append("\xEF\xBB\xBF", 3).append(text);
    Write(withMark);
}

void TFileAppender::Write(std::string_view bytes) {
    try {
        WriteFully(fd_, bytes, fileName_);
    } catch (...) {
        // After a failed write the file is closed, so the next entry looks at the path and opens
        // it anew. The error goes on to the logger, which decides in ForEachAppender whether the
        // caller sees it.
        CloseFile();
        throw;
    }
    knownSize_ += static_cast<std::int64_t>(bytes.size());
}

// --- TAppenderList ---------------------------------------------------------------

TAppenderList::TAppenderList() : current_(std::make_shared<const TItems>()), published_(current_.get()) {}

TAppenderList::~TAppenderList() = default;

// Must be called with mutex_ held, after items_ was changed. Published lists aren't modified; each
// change copies items_ into a new one. Adding A to an empty list, for example, retires the empty
// list and publishes one holding A.
void TAppenderList::Publish() {
    auto next = std::make_shared<const TItems>(items_);
    // The list replaced is kept until no thread walks one (a walk begun
    // before this change may still be reading it).
    retired_.push_back(std::move(current_));
    current_ = std::move(next);
    // published_ is a plain pointer that owns nothing, so current_ must already hold the new list
    // when it's stored.
    published_.store(current_.get());
    hasRetired_.store(true);
}

// Takes mutex_ itself, so it must be called after the lock used for the change is released. If a
// walk is under way nothing is freed, and the retired lists stay until a later call finds none.
void TAppenderList::ReleaseRetired() const {
    std::vector<std::shared_ptr<const TItems>> released;
    {
        std::lock_guard lk(mutex_);
        // A walk counted after this check reads the list published now, never
        // one of the replaced ones.
        if (walkers_.load() != 0) return;
        released.swap(retired_);
        hasRetired_.store(false);
    }
    // Appenders that only these lists held end here, outside the lock.
}

// The returned share keeps that list alive without a walk being counted, even if the appenders
// change meanwhile.
std::shared_ptr<const TAppenderList::TItems> TAppenderList::Current() const {
    std::lock_guard lk(mutex_);
    return current_;
}

int TAppenderList::Add(std::shared_ptr<IAppender> appender) {
    int index = 0;
    {
        std::lock_guard lk(mutex_);
        items_.push_back(std::move(appender));
        Publish();
        // The position at the time of adding. A later Remove of an earlier appender moves it down
        // by one.
        index = static_cast<int>(items_.size()) - 1;
    }
    ReleaseRetired();
    return index;
}

std::shared_ptr<IAppender> TAppenderList::Get(int index) const {
    std::lock_guard lk(mutex_);
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size()) {
        throw EArgumentoInvalido(rtl::Format("List index out of bounds (%d)", index));
    }
    return items_[static_cast<std::size_t>(index)];
}

int TAppenderList::Count() const {
    std::lock_guard lk(mutex_);
    return static_cast<int>(items_.size());
}

void TAppenderList::Remove(const std::shared_ptr<IAppender>& appender) {
    {
        std::lock_guard lk(mutex_);
        // Compares pointers and removes the first match only, so an appender added twice stays
        // once. If there's no match, no new list is published.
        auto it = std::find(items_.begin(), items_.end(), appender);
        if (it == items_.end()) return;
        items_.erase(it);
        Publish();
    }
    ReleaseRetired();
}

void TAppenderList::Clear() {
    {
        std::lock_guard lk(mutex_);
        items_.clear();
        Publish();
    }
    ReleaseRetired();
}

// --- TLogger ---------------------------------------------------------------------

TLogger::TLogger()
    : computerName_(GetLocalComputerName()), processId_(static_cast<std::int32_t>(rtl::CurrentProcessId())) {}

// Shows the failures itself, at the end. The constructor below leaves them to its caller, which
// GetLogger needs because it must not display anything while it holds its lock.
TLogger::TLogger(const std::shared_ptr<IConfiguration>& config) : TLogger() {
    std::vector<std::exception_ptr> failures;
    Build(config, failures);
    ShowAll(failures);
}

TLogger::TLogger(const std::shared_ptr<IConfiguration>& config, std::vector<std::exception_ptr>& failures) : TLogger() {
    Build(config, failures);
}

void TLogger::Build(const std::shared_ptr<IConfiguration>& config, std::vector<std::exception_ptr>& failures) {
    // Without a configuration the logger keeps its initial level and has no appenders until some
    // are added.
    if (!config) return;
    // Stands outside the try below, so an unknown level name ends the construction instead of
    // being collected as a failure.
    level_.store(StrToLogLevel(config->GetStringDef("level", "ERROR")));
    stackTrace_.store(config->GetBooleanDef("stack_trace_enabled", false));
    for (const auto& raw : rtl::SplitString(config->GetStringDef("appender", "FileAppender"), ",")) {
        // Blanks around the commas are allowed: "FileAppender, Other" gives "FileAppender" and
        // "Other", with settings under "appender.FileAppender" and "appender.Other".
        const std::string name = rtl::Trim(raw);
        try {
            auto settings = config->Subset("appender." + name);
            auto appender = CreateAppender(name);
            // Configured before it's added, so an appender whose settings are refused doesn't
            // enter the list. The failure is noted and the next name is tried.
            appender->Configure(settings);
            appenders_.Add(std::move(appender));
        } catch (const std::exception&) {
            failures.push_back(std::current_exception());
        }
    }
}

std::shared_ptr<ILogger> TLogger::Make(const std::shared_ptr<IConfiguration>& config,
                                       std::vector<std::exception_ptr>& failures) {
    // The logger must be owned by a shared_ptr, because entries find it again through
    // weak_from_this; without an owner their GetLogger returns null.
    return std::shared_ptr<TLogger>(new TLogger(config, failures));
}

// Writes the name first and raises the depth afterwards, while Leave lowers it before writing, so
// both marks stand at the same indentation. From depth 0, Enter("Load") writes "Load()", messages
// inside are moved in by two blanks and "<-" is back at the margin. The depth changes even when
// the level drops the Debug entries.
void TLogger::Enter(std::string_view routine) {
    if (!stackTrace_.load()) return;
    std::string msg(routine);
    msg += "()";
    Debug(msg);
    depth_.fetch_add(1);
}

void TLogger::Leave() {
    if (!stackTrace_.load()) return;
    depth_.fetch_sub(1);
    Debug("<-");
}

template <typename F>
void TLogger::ForEachAppender(F&& deliver) {
    // The list as it stands now; appenders added or removed meanwhile take
    // effect from the next entry.
    appenders_.ForEach([&](IAppender& appender) {
        // With raiseErrors_ set, the first failure ends the walk and reaches the code that logged,
        // and appenders further down the list miss the entry. Otherwise it's swallowed, so logging
        // doesn't break the caller's work.
        try {
            deliver(appender);
        } catch (...) {
            // An appender that fails loses this entry; the others still get it.
            if (raiseErrors_.load()) throw;
        }
    });
}

// Fills in the caller's own event object, before the level is tested, so even an event that is
// then dropped comes back with its origin set. The same object goes to each appender.
void TLogger::Log(const std::shared_ptr<ILoggingEvent>& event) {
    if (!event) return;
    // The origin an entry made by hand does not bring is this logger's.
    if (rtl::Trim(event->GetProgramName()).empty()) event->SetProgramName(rtl::ProgramFileName());
    if (rtl::Trim(event->GetComputerName()).empty()) event->SetComputerName(computerName_);
    // -1 stands for "not set" here; any other number is taken as the caller's choice.
    if (event->GetProcessId() == -1) event->SetProcessId(processId_);
    if (event->GetLevel() > level_.load()) return;
    ForEachAppender([&event](IAppender& appender) { appender.Append(event); });
}

void TLogger::Dispatch(TLogLevel level, std::string_view message, const std::exception* e,
                       const std::shared_ptr<IBundle>& data) {
    // Entries above the level are dropped before anything is built for them.
    if (level > level_.load()) return;
    const TLogEntry entry(*this, level, message, e, data);
    // The entry ends with this call, so an appender that wants to keep it must take a copy, as
    // IAppender::AppendEntry does by default.
    ForEachAppender([&entry](IAppender& appender) { appender.AppendEntry(entry); });
}

void TLogger::Log(TLogLevel level, std::string_view message, const std::shared_ptr<IBundle>& data) {
    Dispatch(level, message, nullptr, data);
}

void TLogger::Debug(std::string_view m, const std::shared_ptr<IBundle>& d) { Dispatch(LogLevel::Debug, m, nullptr, d); }
void TLogger::Debug2(std::string_view m, const std::shared_ptr<IBundle>& d) {
    Dispatch(LogLevel::Debug2, m, nullptr, d);
}
void TLogger::Info(std::string_view m, const std::shared_ptr<IBundle>& d) { Dispatch(LogLevel::Info, m, nullptr, d); }
void TLogger::Warn(std::string_view m, const std::shared_ptr<IBundle>& d) { Dispatch(LogLevel::Warn, m, nullptr, d); }
void TLogger::Error(std::string_view m, const std::shared_ptr<IBundle>& d) { Dispatch(LogLevel::Error, m, nullptr, d); }
void TLogger::Fatal(std::string_view m, const std::shared_ptr<IBundle>& d) { Dispatch(LogLevel::Fatal, m, nullptr, d); }

// The Fmt variants build their text before Dispatch tests the level. A dropped entry still pays
// for the formatting, and a format that raises does so whatever the level.
void TLogger::DebugFmt(std::string_view f, std::initializer_list<rtl::FormatArg> a, const std::shared_ptr<IBundle>& d) {
    Debug(rtl::FormatV(f, a), d);
}
void TLogger::Debug2Fmt(std::string_view f, std::initializer_list<rtl::FormatArg> a,
                        const std::shared_ptr<IBundle>& d) {
    Debug2(rtl::FormatV(f, a), d);
}
void TLogger::InfoFmt(std::string_view f, std::initializer_list<rtl::FormatArg> a, const std::shared_ptr<IBundle>& d) {
    Info(rtl::FormatV(f, a), d);
}
void TLogger::WarnFmt(std::string_view f, std::initializer_list<rtl::FormatArg> a, const std::shared_ptr<IBundle>& d) {
    Warn(rtl::FormatV(f, a), d);
}
void TLogger::ErrorFmt(std::string_view f, std::initializer_list<rtl::FormatArg> a, const std::shared_ptr<IBundle>& d) {
    Error(rtl::FormatV(f, a), d);
}
void TLogger::FatalFmt(std::string_view f, std::initializer_list<rtl::FormatArg> a, const std::shared_ptr<IBundle>& d) {
    Fatal(rtl::FormatV(f, a), d);
}

void TLogger::LogException(const std::exception& e, const std::shared_ptr<IBundle>& data) {
    // The class name and text go into the message, so patterns without %e show them too. The
    // exception is passed along as well, so a pattern that has both %m and %e writes them twice.
    Dispatch(LogLevel::Error, ExceptionClassName(e) + ": " + e.what(), &e, data);
}

// --- the process-wide logger -------------------------------------------------------

std::shared_ptr<ILogger> CreateLogger(const std::shared_ptr<IConfiguration>& config) {
    std::vector<std::exception_ptr> failures;
    // Builds a new logger at each call, separate from the one GetLogger keeps. Failures from
    // reading the settings and from building the appenders land in one list and are shown
    // together, in that order.
    auto settings = LoggerSettings(config, failures);
    auto logger = TLogger::Make(settings, failures);
    ShowAll(failures);
    return logger;
}

std::shared_ptr<ILogger> GetLogger() {
    static std::mutex mutex;
    static std::shared_ptr<ILogger> logger;
    std::vector<std::exception_ptr> failures;
    std::shared_ptr<ILogger> result;
    {
        // Held while the logger is built, so threads calling at the same time wait and get the
        // same one. If building raises, nothing is kept and the next call tries again.
        std::lock_guard lk(mutex);
        if (logger) return logger;
        auto made = TLogger::Make(LoggerSettings(nullptr, failures), failures);
        logger = made;
        result = std::move(made);
    }
    // Shown after the logger is kept and the lock released, so a display that
    // logs finds the logger instead of building another one.
    ShowAll(failures);
    return result;
}

}  // namespace core
