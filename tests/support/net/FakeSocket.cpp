/*
 * Opens a loopback listening socket and wraps an accepted descriptor in a connection that carries
 * plain bytes or, after StartTls, TLS. Accept and Fill poll in slices of 50 ms and look at the
 * stop flag between them, so another thread can end a wait just by setting it. Fill appends what
 * arrived to buffer_, and ReadLine and Read cut their results from its front, so the two can be
 * mixed on one stream. The flag is held by reference and must outlive the connection.
 */
#include "support/net/FakeSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>

namespace testsupport {
namespace {

// True when fd became readable; false after 50 ms.
bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    // An error of poll (-1, as after a signal) also counts as not readable; the callers loop and
    // check their stop flag again.
    return ::poll(&p, 1, 50) > 0;
}

}  // namespace

FakeListener::FakeListener(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::runtime_error("socket failed");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // On failure the descriptor is closed by hand, because the destructor does not run for a
    // constructor that throws.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 16) != 0) {
        ::close(fd_);
        throw std::runtime_error("bind/listen failed");
    }
    // With port 0 the number exists only after bind, so it is read back from the socket.
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
}

FakeListener::~FakeListener() { ::close(fd_); }

int FakeListener::Accept(const std::atomic<bool>& stop) {
    while (!stop) {
        if (!Readable(fd_)) continue;
        int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) continue;
        // A peer that stops talking in the middle of a TLS handshake cannot
        // hold the server for long.
        timeval tv{5, 0};
        ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(c, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        return c;
    }
    return -1;
}

FakeConnection::FakeConnection(int fd, const std::atomic<bool>& stop) : fd_(fd), stop_(stop) {}

FakeConnection::~FakeConnection() { Close(); }

// Sends the close notify without waiting for the peer's. SSL_free leaves the descriptor open, so
// it is closed separately; resetting both members makes a second call, such as the destructor's,
// harmless.
void FakeConnection::Close() {
    if (ssl_) {
        SSL_shutdown(ssl_);
        SSL_free(ssl_);
        ssl_ = nullptr;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool FakeConnection::StartTls(SSL_CTX* ctx) {
    // OpenSSL writes to the socket with write(): a client that hangs up before
    // the server's last record (its alert, the close notify) would end the
    // whole test process with SIGPIPE. For the fake server that write simply
    // fails, as its plain sends do (MSG_NOSIGNAL).
    static const bool semSigpipe = [] {
        std::signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)semSigpipe;
    ssl_ = SSL_new(ctx);
    SSL_set_fd(ssl_, fd_);
    if (SSL_accept(ssl_) != 1) {
        SSL_free(ssl_);
        ssl_ = nullptr;
        return false;
    }
    // Plain bytes that arrived behind the STARTTLS command must not pass for data of the encrypted
    // session.
    buffer_.clear();
    return true;
}

bool FakeConnection::Fill() {
    char chunk[16384];
    while (!stop_ && fd_ >= 0) {
        // Bytes OpenSSL has already decrypted do not show up in poll, so they are asked for first.
        if (!(ssl_ && SSL_pending(ssl_) > 0) && !Readable(fd_)) continue;
        if (ssl_) {
            int n = SSL_read(ssl_, chunk, sizeof chunk);
            if (n > 0) {
                buffer_.append(chunk, n);
                return true;
            }
            int err = SSL_get_error(ssl_, n);
            // No complete record yet, or the socket's receive timeout ran out: go round again,
            // which also checks stop_.
            if (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE) continue;
            return false;
        }
        ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n > 0) {
            buffer_.append(chunk, static_cast<size_t>(n));
            return true;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        return false;
    }
    return false;
}

// With "EHLO a\r\nMAIL" buffered, line becomes "EHLO a\r\n" and "MAIL" stays for the next call. A
// last line without a line break is not delivered.
bool FakeConnection::ReadLine(std::string& line) {
    for (;;) {
        auto nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            line = buffer_.substr(0, nl + 1);
            buffer_.erase(0, nl + 1);
            return true;
        }
        if (!Fill()) return false;
    }
}

// On failure out is untouched and the bytes that did arrive stay buffered.
bool FakeConnection::Read(size_t n, std::string& out) {
    while (buffer_.size() < n)
        if (!Fill()) return false;
    out = buffer_.substr(0, n);
    buffer_.erase(0, n);
    return true;
}

bool FakeConnection::Write(std::string_view data) {
    // send may take only part of the data, so the rest is offered again.
    while (!data.empty() && fd_ >= 0) {
        ssize_t n = ssl_ ? SSL_write(ssl_, data.data(), static_cast<int>(data.size()))
                         : ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return data.empty();
}

// Sleeps in steps of 10 ms to notice stop_ early; 0 returns at once.
bool FakeConnection::Pause(int milliseconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (std::chrono::steady_clock::now() < end) {
        if (stop_) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !stop_;
}

}  // namespace testsupport
