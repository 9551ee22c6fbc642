#pragma once
// Private to the network library: the libcurl set-up shared by the HTTP and
// SMTP clients. Only this library's sources include it, so no other header of
// the program sees libcurl.
#include <curl/curl.h>

#include <chrono>
#include <exception>
#include <functional>
#include <string>

namespace net::detail {

// curl_global_init, once per process (thread-safe).
void EnsureCurlGlobalInit();

// An easy handle, cleaned up with the object.
class CurlHandle {
public:
    CurlHandle();
    ~CurlHandle();
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;
    CURL* get() const { return h_; }

private:
    CURL* h_;
};

// Watches one transfer: notes every byte that comes and goes, keeps the last
// line the server sent, and aborts the transfer when a connected peer stays
// silent longer than the read time-out (0: never), and when the step it
// belongs to (rtl/EtapaExterna.h) is cancelled or out of time.
class TransferMonitor {
public:
    explicit TransferMonitor(long readTimeoutMs) : readTimeoutMs_(readTimeoutMs) {}
    // Sets the debug and progress callbacks of the handle to this monitor.
    void Install(CURL* h);
    // The silence allowed from now on (the wait for a reply that may take
    // longer than the others); the silence so far counts against it.
    void SetReadTimeoutMs(long readTimeoutMs) { readTimeoutMs_ = readTimeoutMs; }
    // The longest time from Install on (0: none); passed, the transfer is
    // aborted as a read time-out. Set again to change it.
    void SetTotalTimeoutMs(long totalTimeoutMs) { totalTimeoutMs_ = totalTimeoutMs; }
    // Called with each complete line the server sends (protocol text only),
    // as it comes.
    void SetOnServerLine(std::function<void(const std::string&)> onLine) { onLine_ = std::move(onLine); }

    // True once the peer was reached (bytes went either way, or the handle
    // reports a finished TCP connect).
    bool Connected() const;
    // The peer stayed silent past the read time-out, or the total time passed.
    bool ReadTimedOut() const { return readTimedOut_; }
    // The transfer was aborted because its step was cancelled (staff pressed
    // "Cancelar"), or because the step's time ran out.
    bool Cancelled() const { return cancelled_; }
    bool StepTimedOut() const { return stepTimedOut_; }
    // Whether the step of the transfer was cancelled or ran out of time now
    // (noted in Cancelled and StepTimedOut).
    bool StepEnded();
    // The screen's messages were processed now (by the loop that runs the
    // transfer): the progress calls leave them until the next pass is due.
    void NoteMessagesProcessed() { lastMessages_ = std::chrono::steady_clock::now(); }
    // How often a transfer processes the screen's messages at most.
    static constexpr std::chrono::milliseconds kPassoMensagens{50};
    // Last complete line received from the server as protocol text (an SMTP
    // reply line or an HTTP header line), without its line break.
    const std::string& LastServerLine() const { return lastLine_; }
    // Last line received that starts with a 4xx or 5xx reply code (SMTP
    // refusals; the connection's closing exchange does not hide it).
    const std::string& LastErrorReply() const { return lastError_; }
    // What the screen's wait hook raised inside a callback (which ended the
    // transfer there); null when nothing.
    std::exception_ptr HookError() const { return hookError_; }

private:
    static int OnDebug(CURL* h, curl_infotype type, char* data, size_t size, void* self);
    static int OnProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    void Touch();

    CURL* h_ = nullptr;
    long readTimeoutMs_;
    long totalTimeoutMs_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastMessages_ = start_;
    bool connected_ = false;
    bool readTimedOut_ = false;
    bool cancelled_ = false;
    bool stepTimedOut_ = false;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
    std::string partial_;
    std::string lastLine_;
    std::string lastError_;
    std::function<void(const std::string&)> onLine_;
    std::exception_ptr hookError_;
};

// curl_easy_perform of the handle, watched by the monitor installed on it,
// inside a wait on the server named (rtl::TEsperaExterna: the screens offer
// "Cancelar"). On the main thread, with a screen to keep painted
// (rtl::HasWaitMessagesHook), the transfer runs in a multi handle instead,
// and rtl::ProcessWaitMessages is called every 50 ms or so while it waits:
// the windows stay painted, "Cancelar" takes effect, and the time limits hold
// as before. A wait the library makes inside one step (the answer to an SMTP
// message's end) is painted, and "Cancelar" taken, through the monitor's
// progress calls, about once a second. A step already cancelled or out of time ends the transfer
// before it reaches the server. A transfer so ended answers
// CURLE_ABORTED_BY_CALLBACK, which RaiseTransferError turns into
// EEsperaCancelada or ETempoEtapaEsgotado.
CURLcode Perform(CURL* h, TransferMonitor& monitor, const std::string& hostLabel);

// "host:port" of an address, without scheme, user information or path.
std::string HostLabel(const std::string& url);
// The error text of a failed transfer: the handle's error buffer or the code's text.
std::string CurlDetail(CURLcode code, const char* errorBuffer);
// Raises the network-layer exception that matches a failed transfer: a
// Portuguese message naming the host, the library's own text in Detalhe().
[[noreturn]] void RaiseTransferError(CURLcode code, const char* errorBuffer, const TransferMonitor& monitor,
                                     const std::string& hostLabel);

// Trusted authorities and TLS floor common to both clients: peer and host
// name verified, at least TLS 1.2, the given PEM file instead of the system's
// authorities when not empty.
void SetTlsOptions(CURL* h, const std::string& caFile);

}  // namespace net::detail
