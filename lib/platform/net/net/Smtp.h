#pragma once
// Sends one ready message text through an SMTP server.
//
// TLS: Implicit speaks TLS from the first byte (port 465); StartTls asks for
// STARTTLS after the greeting and fails with ETlsError when the server does not
// offer it, so credentials and mail never travel in clear when TLS was asked
// for. A login never travels in clear: with Authenticate and no TLS asked,
// the client asks for STARTTLS as with StartTls, and a server that does not
// offer it fails with ETlsUnavailable before any login. Peers are verified
// (chain and host name) against the system's authorities, or those of CaFile
// instead. Authentication uses the best SASL mechanism the server announces.
// Failures: ESocketError, EConnectTimeout, EReadTimeout, ETlsError (its
// ETlsUnavailable when the server offers no TLS), and
// ESmtpError when the server refuses the login, the sender, a recipient or the
// message.
//
// Time limits: connecting, the TLS handshake and the greeting take at most
// ConnectTimeoutMs; every answer of the server comes within ResponseTimeoutMs
// of silence, and everything up to the message's end within TotalTimeoutMs,
// except the answer to the message's end: a server may take
// longer to accept a whole message than to answer a command (RFC 5321
// 4.5.3.2.6 gives it 10 minutes), so that answer is waited for up to
// FinalReplyTimeoutMs. When the whole message went and that answer never
// came (the limit passed, the connection closed, the wait was ended), the
// outcome is not known: ESmtpUnconfirmed, never a plain time-out, so that the
// caller keeps what the mail may have delivered. A send that
// ended closes its connection at once, with no further wait.
#include <string>
#include <utility>
#include <vector>

namespace net {

enum class TSmtpTls { None, Implicit, StartTls };

struct TSmtpOptions {
    std::string Host;
    int Port = 25;  // 0: the default of the TLS mode (25 or 465)
    TSmtpTls Tls = TSmtpTls::None;
    bool Authenticate = false;
    std::string UserName;
    std::string Password;
    std::string CaFile;                 // PEM file of the trusted authorities; empty: the system's
    long ConnectTimeoutMs = 10000;      // connecting, the TLS handshake and the greeting
    long ResponseTimeoutMs = 60000;     // longest wait for each answer of the server
    long TotalTimeoutMs = 300000;       // longest time up to the message's end (0: no limit)
    long FinalReplyTimeoutMs = 600000;  // longest wait for the answer to the message's end
};

class TSmtpClient {
public:
    explicit TSmtpClient(TSmtpOptions options) : options_(std::move(options)) {}
    const TSmtpOptions& Options() const { return options_; }

    // MAIL FROM the sender, RCPT TO each recipient (bare addresses), DATA with
    // the message text (CR LF lines; dot-stuffing is done here).
    void Send(const std::string& sender, const std::vector<std::string>& recipients, const std::string& message);

private:
    TSmtpOptions options_;
};

}  // namespace net
