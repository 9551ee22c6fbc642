#pragma once
// A fake SMTP server on 127.0.0.1 for mail tests: plain, implicit TLS (TLS from
// the first byte) or STARTTLS, with the AUTH mechanisms PLAIN, LOGIN and
// CRAM-MD5 against one user, and refusals on demand. Every session is recorded
// as it goes, before each answer is sent, so a client that got an answer can
// read what the server saw.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/net/FakeSocket.h"

namespace testsupport {

enum class FakeSmtpTls { None, Implicit, StartTls };

struct FakeSmtpOptions {
    int Port = 0;  // 0: one the system chooses
    FakeSmtpTls Tls = FakeSmtpTls::None;
    // Announced in the EHLO answer, in this order; when not empty, MAIL is
    // refused (530) until the client logged in.
    std::vector<std::string> AuthMechanisms;
    std::string User;
    std::string Password;
    bool Greet = true;            // false: accept and say nothing (a silent peer)
    bool CloseOnConnect = false;  // accept and close at once
    std::string RejectRecipient;  // RCPT TO this address is answered 550
    bool RejectMessage = false;   // the message is answered 554 after its data
    // A slow server: the greeting, and the answer to the message's data, come
    // this long after the server could give them. WhileSlow, when set, runs on
    // the server's thread as each of those waits begins (the client is then
    // blocked waiting for the answer).
    int GreetingDelayMs = 0;
    int DataReplyDelayMs = 0;
    std::function<void()> WhileSlow;
};

struct FakeSmtpSession {
    std::vector<std::string> Verbs;  // commands in order (EHLO, STARTTLS, AUTH, MAIL, ...)
    bool TlsAtMail = false;          // TLS was on when MAIL FROM came
    bool TlsAtAuth = false;          // TLS was on when AUTH came
    std::string AuthMechanism;
    std::string AuthUser;
    bool AuthAccepted = false;
    std::string MailFrom;  // address inside < >
    std::vector<std::string> Recipients;
    std::string Data;  // message text as sent, dot-stuffing undone, without the final "."
    bool Delivered = false;
};

class FakeSmtpServer {
public:
    explicit FakeSmtpServer(FakeSmtpOptions options = {});
    ~FakeSmtpServer();
    FakeSmtpServer(const FakeSmtpServer&) = delete;
    FakeSmtpServer& operator=(const FakeSmtpServer&) = delete;

    int Port() const { return listener_.Port(); }
    std::vector<FakeSmtpSession> Sessions() const;
    // Number of connections accepted so far.
    int Connections() const { return connections_; }

private:
    void Serve();
    void HandleConnection(int fd);
    // The wait of a slow answer; false when the server is stopping.
    bool Slow(FakeConnection& c, int milliseconds);
    template <class F>
    void Update(size_t index, F&& change) {
        std::lock_guard<std::mutex> lock(lock_);
        change(sessions_[index]);
    }

    FakeSmtpOptions options_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    FakeListener listener_;
    mutable std::mutex lock_;
    std::vector<FakeSmtpSession> sessions_;
    std::thread thread_;
};

// Base64 helpers of the fake peers.
std::string FakeBase64Decode(const std::string& text);
std::string FakeBase64Encode(const std::string& data);

}  // namespace testsupport
