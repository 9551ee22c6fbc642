/*
 * Each object pairs a queue on the local scheduler with a loopback socket that plays the printer.
 * The constructor opens the socket and a wake pipe, starts the Serve thread and then registers the
 * queue through RunCommand, so the device can answer before the first job. Serve turns each
 * connection into one string in jobs_, under mutex_, and signals changed_; NextJob takes them out
 * oldest first. One byte in the wake pipe ends the thread, which is joined before the descriptors
 * are closed.
 */
#include "support/devices/FakeCupsQueue.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace testsupport {

namespace {

// Shared by the whole process and atomic, so fixtures made on different threads still get
// different numbers.
std::atomic<int> g_counter{0};

// The driver of a CUPS-PDF printer as its package describes it (names and a
// PostScript language level; one A4 page size).
constexpr const char* kPpdPdfWriter = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "CUPS-PDF.PPD"
*Manufacturer: "Generic"
*Product: "(CUPS v1.1)"
*ModelName: "Generic CUPS-PDF Printer"
*ShortNickName: "Generic CUPS-PDF Printer"
*NickName: "Generic CUPS-PDF Printer (w/ options)"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*TTRasterizer: Type42
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
)ppd";

// The PPD in a file of its own, removed with the object.
class PpdFile {
public:
    // mkstemp fills in the X's in place, so name is a writable array and path_ is copied from it
    // only after the call.
    explicit PpdFile(const char* text) {
        char name[] = "/tmp/roderad-test-ppd-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0) throw std::runtime_error("cannot create a PPD file");
        path_ = name;
        const std::size_t n = std::strlen(text);
        // A short write counts as a failure, so no command is given a truncated driver.
        const bool ok = ::write(fd, text, n) == static_cast<ssize_t>(n);
        ::close(fd);
        // The destructor does not run when the constructor throws, so the file is removed here.
        if (!ok) {
            ::unlink(path_.c_str());
            throw std::runtime_error("cannot write the PPD file");
        }
    }
    ~PpdFile() { ::unlink(path_.c_str()); }
    PpdFile(const PpdFile&) = delete;
    PpdFile& operator=(const PpdFile&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Leaves -1 behind, so closing the same variable twice does nothing the second time.
void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

// Looks up argv[0] in PATH, so argv needs at least one element. The pointers in args refer to
// argv's own strings, which stay alive because the call waits for the child to end.
void FakeCupsQueue::RunCommand(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, which is why strerror gets rc and not errno.
    const int rc = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    if (rc != 0) throw std::runtime_error("cannot run " + argv[0] + ": " + std::strerror(rc));
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed for " + argv[0]);
    }
    // A child killed by a signal has no exit status and counts as failed too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string line;
        for (const std::string& a : argv) line += (line.empty() ? "" : " ") + a;
        throw std::runtime_error("command failed: " + line);
    }
}

FakeCupsQueue::FakeCupsQueue(Driver driver) {
    // The second queue made by process 4242 is named roderad_test_4242_2.
    name_ = "roderad_test_" + std::to_string(::getpid()) + "_" + std::to_string(++g_counter);

    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd_ < 0) throw std::runtime_error("socket failed");
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname reads the choice back below, before
    // the device address is built from port_.
    addr.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 8) != 0) {
        CloseFd(listenFd_);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    if (::pipe2(wakeFd_, O_CLOEXEC) != 0) {
        CloseFd(listenFd_);
        throw std::runtime_error("pipe failed");
    }
    // The thread uses this object's descriptors, so it starts only once both the socket and the
    // pipe exist.
    thread_ = std::thread([this] { Serve(); });

    try {
        // A failed job is dropped rather than stopping the queue, so one test's
        // failure does not hold the next one's jobs.
        const std::string device = "socket://127.0.0.1:" + std::to_string(port_);
        if (driver == Driver::PdfWriter) {
            // Made as the demo's "PDF" queue is made, with this device and driver.
            PpdFile ppd(kPpdPdfWriter);
            RunCommand({"bash", RODERAD_FONTES "/scripts/cups-up", name_, device, ppd.Path()});
            RunCommand({"lpadmin", "-p", name_, "-o", "printer-error-policy=abort-job"});
        } else {
            // The place of -E matters: after -p it enables the queue and makes it accept jobs,
            // while before -p it would ask for an encrypted connection.
            RunCommand({"lpadmin", "-p", name_, "-E", "-v", device, "-o", "printer-error-policy=abort-job"});
        }
    } catch (...) {
        ::write(wakeFd_[1], "x", 1);
        // The object's destructor will not run after this throw, and destroying a thread that is
        // still joinable ends the program, so the thread is woken and joined here.
        thread_.join();
        CloseFd(listenFd_);
        CloseFd(wakeFd_[0]);
        CloseFd(wakeFd_[1]);
        throw;
    }
}

// The queue is removed while the thread still reads, so the scheduler has a live device until the
// end; only then is the thread woken and joined.
FakeCupsQueue::~FakeCupsQueue() {
    try {
        RunCommand({"lpadmin", "-x", name_});
    } catch (...) {
        // The queue may already be gone; nothing else to do in a destructor.
    }
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_[1], "x", 1);
    if (thread_.joinable()) thread_.join();
    CloseFd(listenFd_);
    CloseFd(wakeFd_[0]);
    CloseFd(wakeFd_[1]);
}

// Handles one connection at a time; later ones wait in the listen backlog.
void FakeCupsQueue::Serve() {
    for (;;) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The wake byte is never read, so the pipe stays readable and a stop noticed in either
        // loop cannot be lost.
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        int conn = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0) continue;
        std::string bytes;
        bool stopping = false;
        for (;;) {
            pollfd cfds[2] = {{conn, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
            if (::poll(cfds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (cfds[1].revents) {
                stopping = true;
                break;
            }
            char buf[4096];
            const ssize_t n = ::read(conn, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            // End of stream and a read error both finish the job with the bytes received so far; a
            // connection that sent nothing gives an empty job.
            if (n <= 0) break;
            bytes.append(buf, static_cast<std::size_t>(n));
        }
        // Closing our side tells the backend the printer has finished.
        CloseFd(conn);
        // A job interrupted by the stop is dropped, not queued half read.
        if (stopping) return;
        {
            // The lock ends with this block, so a waiter woken by notify_all does not find the
            // mutex still held here.
            std::lock_guard<std::mutex> g(mutex_);
            jobs_.push_back(std::move(bytes));
        }
        changed_.notify_all();
    }
}

// The condition is tested before sleeping and after each wake-up, so a job already queued is
// returned at once and a spurious wake-up is not taken for a job.
std::optional<std::string> FakeCupsQueue::NextJob(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> g(mutex_);
    if (!changed_.wait_for(g, timeout, [this] { return !jobs_.empty(); })) return std::nullopt;
    std::string job = std::move(jobs_.front());
    jobs_.pop_front();
    return job;
}

std::size_t FakeCupsQueue::PendingJobs() {
    std::lock_guard<std::mutex> g(mutex_);
    return jobs_.size();
}

void FakeCupsQueue::Reject() { RunCommand({"cupsreject", name_}); }

void FakeCupsQueue::Stop() { RunCommand({"cupsdisable", name_}); }

}  // namespace testsupport
