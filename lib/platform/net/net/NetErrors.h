#pragma once
// Errors of the network layer. Messages are the Portuguese texts shown to the
// user; they never carry credentials.
#include <string>
#include <utility>

#include "rtl/Exceptions.h"

namespace net {

// Base of every network failure. The message is for the user; Detalhe keeps
// what the transfer library said (in English, for the log), empty when it
// said nothing.
class ENetError : public rtl::Exception {
public:
    explicit ENetError(const std::string& message, std::string detalhe = {})
        : rtl::Exception(message), detalhe_(std::move(detalhe)) {}
    const char* ClassName() const noexcept override { return "ENetError"; }
    const std::string& Detalhe() const noexcept { return detalhe_; }

private:
    std::string detalhe_;
};
// Staff ended the wait ("Cancelar"): the operation was not done, and can be
// done again.
RTL_DECLARE_EXCEPTION(EEsperaCancelada, ENetError);
// The peer could not be found or reached, refused the connection, or closed
// or reset it before answering.
RTL_DECLARE_EXCEPTION(ESocketError, ENetError);
// Connecting (including the TLS handshake and, for SMTP, the greeting) took
// longer than the connect time-out.
RTL_DECLARE_EXCEPTION(EConnectTimeout, ENetError);
// The connected peer stayed silent longer than the read time-out.
RTL_DECLARE_EXCEPTION(EReadTimeout, ENetError);
// The time of the whole step the call belongs to (rtl/EtapaExterna.h) ran
// out, in the call or before it began.
RTL_DECLARE_EXCEPTION(ETempoEtapaEsgotado, EReadTimeout);
// Their messages, with the service waited for.
inline constexpr const char* MsgEsperaCancelada =
    "A espera pelo servidor %s foi cancelada: a operação não foi concluída e pode ser feita novamente";
inline constexpr const char* MsgTempoEtapaEsgotado =
    "Tempo esgotado aguardando o servidor %s: a operação não foi concluída e pode ser feita novamente";
// TLS could not be set up: handshake failure, a certificate that is not
// trusted or does not name the host, or a server that does not offer TLS
// when TLS was asked for.
RTL_DECLARE_EXCEPTION(ETlsError, ENetError);
// The server does not offer TLS where TLS was asked for (no STARTTLS in its
// answer). A failed handshake or an untrusted certificate is a plain ETlsError.
RTL_DECLARE_EXCEPTION(ETlsUnavailable, ETlsError);

// SMTP: the whole message went to the server, but no answer to its end came
// (silent past the final reply's limit, connection closed, wait ended): the
// server may have taken the mail or not.
RTL_DECLARE_EXCEPTION(ESmtpUnconfirmed, ENetError);

// A plain (http) address refused where the request carries a key or a login,
// or a redirect from an https address to a plain one, not followed.
RTL_DECLARE_EXCEPTION(EInsecureAddress, ENetError);

// An HTTP answer with status 400 or above, raised when the client is told to.
class EHttpProtocolError : public ENetError {
public:
    EHttpProtocolError(const std::string& message, int statusCode, std::string statusText, std::string body)
        : ENetError(message), statusCode_(statusCode), statusText_(std::move(statusText)), body_(std::move(body)) {}
    const char* ClassName() const noexcept override { return "EHttpProtocolError"; }
    int StatusCode() const noexcept { return statusCode_; }
    const std::string& StatusText() const noexcept { return statusText_; }
    const std::string& Body() const noexcept { return body_; }

private:
    int statusCode_;
    std::string statusText_;
    std::string body_;
};

// The SMTP server refused a step (authentication, sender, recipient, message).
// ReplyCode is the server's three-digit code (0 when unknown) and Reply its
// last answer line.
class ESmtpError : public ENetError {
public:
    ESmtpError(const std::string& message, int replyCode, std::string reply)
        : ENetError(message), replyCode_(replyCode), reply_(std::move(reply)) {}
    const char* ClassName() const noexcept override { return "ESmtpError"; }
    int ReplyCode() const noexcept { return replyCode_; }
    const std::string& Reply() const noexcept { return reply_; }

private:
    int replyCode_;
    std::string reply_;
};

// A text that should hold JSON (of the expected shape) does not.
class EJSONParseError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "EJSONParseError"; }
};

}  // namespace net
