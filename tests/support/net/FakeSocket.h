#pragma once
// Sockets of the fake servers: a listener on 127.0.0.1 with a port chosen by
// the system, and accepted connections that may switch to TLS. Every wait
// checks the server's stop flag, so a server always stops promptly.
#include <atomic>
#include <string>
#include <string_view>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace testsupport {

class FakeListener {
public:
    // port 0: one the system chooses. Raises std::runtime_error when the port cannot be had.
    explicit FakeListener(int port = 0);
    ~FakeListener();
    FakeListener(const FakeListener&) = delete;
    FakeListener& operator=(const FakeListener&) = delete;
    int Port() const { return port_; }
    // The next connection's descriptor, or -1 once stop is set.
    int Accept(const std::atomic<bool>& stop);

private:
    int fd_ = -1;
    int port_ = 0;
};

class FakeConnection {
public:
    FakeConnection(int fd, const std::atomic<bool>& stop);
    ~FakeConnection();
    FakeConnection(const FakeConnection&) = delete;
    FakeConnection& operator=(const FakeConnection&) = delete;

    // Server side of a TLS handshake; false when it failed.
    bool StartTls(SSL_CTX* ctx);
    bool IsTls() const { return ssl_ != nullptr; }
    // One line with its line break; false at the end of the stream or on stop.
    bool ReadLine(std::string& line);
    // Exactly n bytes.
    bool Read(size_t n, std::string& out);
    bool Write(std::string_view data);
    // Waits the given time; false when the server is stopping.
    bool Pause(int milliseconds);
    void Close();

private:
    bool Fill();
    int fd_;
    SSL* ssl_ = nullptr;
    const std::atomic<bool>& stop_;
    std::string buffer_;
};

}  // namespace testsupport
