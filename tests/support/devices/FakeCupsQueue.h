#pragma once
// A raw print queue on the local CUPS scheduler for tests.
//
// The constructor listens on 127.0.0.1 (a port the system chooses) and adds,
// with lpadmin, an enabled queue accepting jobs whose device is
// socket://127.0.0.1:<port>: the scheduler's socket backend connects for each
// job, sends the job's bytes unchanged and closes its side. The fixture reads
// each connection to its end and keeps the bytes as one job. The destructor
// removes the queue (cancelling what is left in it) and stops listening.
//
// A queue made as a PDF writer (PdfWriter) is made by the demo's own queue
// set-up (scripts/cups-up QUEUE DEVICE PPD) with the driver of a CUPS-PDF
// printer, as the demo's "PDF" queue: CUPS converts documents for it into
// PostScript as it does for that queue (the bytes the cups-pdf writer would
// turn into a PDF), and raw jobs reach its device unchanged, as they would
// reach the cups-pdf writer that turns them into an empty page.
//
// Needs the scheduler running (scripts/cups-up) and the right to administer it
// (root, or a member of the lpadmin group). Queue names are unique per process
// and per fixture, so several test processes can run at once.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class FakeCupsQueue {
public:
    enum class Driver { Raw, PdfWriter };

    // Raises std::runtime_error when the port cannot be had or lpadmin fails.
    explicit FakeCupsQueue(Driver driver = Driver::Raw);
    ~FakeCupsQueue();
    FakeCupsQueue(const FakeCupsQueue&) = delete;
    FakeCupsQueue& operator=(const FakeCupsQueue&) = delete;

    // The queue's name (letters, digits and "_").
    const std::string& Name() const { return name_; }
    int Port() const { return port_; }

    // The bytes of the next job the queue's device received, waiting for it up
    // to the timeout; nullopt when none came.
    std::optional<std::string> NextJob(std::chrono::milliseconds timeout = std::chrono::seconds(15));
    // How many jobs reached the device and were not taken by NextJob yet.
    std::size_t PendingJobs();

    // The queue refuses new jobs (cupsreject): creating a job on it fails.
    void Reject();
    // The queue is stopped (cupsdisable): jobs are accepted but held.
    void Stop();

    // Runs a CUPS administration command (lpadmin, cupsreject...) with the
    // arguments, without a shell; raises std::runtime_error on a non-zero exit.
    static void RunCommand(const std::vector<std::string>& argv);

private:
    void Serve();

    std::string name_;
    int listenFd_ = -1;
    int port_ = 0;
    int wakeFd_[2] = {-1, -1};
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> jobs_;
};

}  // namespace testsupport
