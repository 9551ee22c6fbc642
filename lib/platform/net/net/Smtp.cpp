#include "net/Smtp.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "net/CurlSupport.h"
#include "net/NetErrors.h"
#include "rtl/Format.h"

namespace net {
namespace {

// Where the exchange stands: whether the whole message went to the server
// and what it answered to its end. The final answer may take longer than the
// others: once the message ended, the monitor waits for it up to its own
// limit, and no longer counts the total time of the exchange.
struct Exchange {
    detail::TransferMonitor* monitor = nullptr;
    long finalReplyTimeoutMs = 0;
    bool dataAccepted = false;  // the server answered DATA with 354
    bool messageEnded = false;  // then the whole text went
    bool finalReply = false;    // a reply came after that
};

struct Source {
    const std::string* text;
    size_t pos = 0;
    Exchange* exchange = nullptr;
};

size_t OnRead(char* buffer, size_t size, size_t count, void* p) {
    auto* s = static_cast<Source*>(p);
    size_t n = std::min(size * count, s->text->size() - s->pos);
    std::memcpy(buffer, s->text->data() + s->pos, n);
    s->pos += n;
    Exchange& e = *s->exchange;
    if (n == 0 && e.dataAccepted && !e.messageEnded) {
        // What follows is the end of the message and the wait for its answer.
        e.messageEnded = true;
        e.monitor->SetReadTimeoutMs(e.finalReplyTimeoutMs);
        e.monitor->SetTotalTimeoutMs(0);
    }
    return n;
}

struct SListaSmtp {
    curl_slist* p = nullptr;
    ~SListaSmtp() { curl_slist_free_all(p); }
    void Add(const std::string& line) {
        curl_slist* n = curl_slist_append(p, line.c_str());
        if (!n) throw std::bad_alloc();
        p = n;
    }
};

void CheckMailbox(const std::string& address) {
    if (address.empty() || address.find_first_of("\r\n<> ") != std::string::npos)
        throw rtl::EArgumentException(rtl::Format("Endereço de e-mail inválido: %s", address));
}

// The three-digit code that starts a reply line; 0 when there is none.
int ReplyCode(const std::string& line) {
    if (line.size() < 3) return 0;
    for (int i = 0; i < 3; ++i)
        if (line[i] < '0' || line[i] > '9') return 0;
    return std::atoi(line.substr(0, 3).c_str());
}

}  // namespace

void TSmtpClient::Send(const std::string& sender, const std::vector<std::string>& recipients,
                       const std::string& message) {
    if (options_.Host.empty() || options_.Host.find_first_of("/?#@ \r\n") != std::string::npos)
        throw rtl::EArgumentException(rtl::Format("Servidor de e-mail inválido: %s", options_.Host));
    if (recipients.empty()) throw rtl::EArgumentException("Nenhum destinatário informado");
    CheckMailbox(sender);
    for (const auto& r : recipients) CheckMailbox(r);

    std::string host = options_.Host;
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    std::string url = (options_.Tls == TSmtpTls::Implicit ? "smtps://" : "smtp://") + host;
    if (options_.Port > 0) url += ":" + std::to_string(options_.Port);
    const std::string label = detail::HostLabel(url);

    SListaSmtp rcpt;
    for (const auto& r : recipients) rcpt.Add("<" + r + ">");
    const std::string from = "<" + sender + ">";

    detail::CurlHandle handle;
    CURL* h = handle.get();
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    detail::TransferMonitor monitor(options_.ResponseTimeoutMs);
    // No limit of its own: the final answer waits as the others.
    const long finalReplyMs =
        options_.FinalReplyTimeoutMs > 0 ? options_.FinalReplyTimeoutMs : options_.ResponseTimeoutMs;
    Exchange exchange{&monitor, finalReplyMs};
    Source source{&message, 0, &exchange};
    monitor.SetTotalTimeoutMs(options_.TotalTimeoutMs);
    monitor.SetOnServerLine([&exchange](const std::string& line) {
        if (exchange.messageEnded)
            exchange.finalReply = true;
        else if (ReplyCode(line) == 354)
            exchange.dataAccepted = true;
    });

    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    // The connection is closed with the transfer, under this transfer's
    // limits: a connection left to the handle's cache would be closed later
    // (QUIT) with the library's own wait for its answer, two minutes.
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt.p);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &OnRead);
    curl_easy_setopt(h, CURLOPT_READDATA, &source);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options_.ConnectTimeoutMs > 0 ? options_.ConnectTimeoutMs : 300000L);
    // The monitor keeps the limits of each phase; the library's own ones
    // stand behind it, as long as the longest of them.
    if (options_.TotalTimeoutMs > 0 && finalReplyMs > 0)
        curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, options_.TotalTimeoutMs + finalReplyMs + 1000);
    if (options_.ResponseTimeoutMs > 0 && finalReplyMs > 0)
        curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                         (std::max(options_.ResponseTimeoutMs, finalReplyMs) + 1999) / 1000);
    // Credentials go only over TLS: a login without TLS asked for goes after
    // a STARTTLS the server must accept.
    const bool startTls =
        options_.Tls == TSmtpTls::StartTls || (options_.Tls == TSmtpTls::None && options_.Authenticate);
    if (startTls) curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    detail::SetTlsOptions(h, options_.CaFile);
    if (options_.Authenticate) {
        curl_easy_setopt(h, CURLOPT_USERNAME, options_.UserName.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, options_.Password.c_str());
    }
    monitor.Install(h);

    CURLcode rc = detail::Perform(h, monitor, label);
    if (rc == CURLE_OK) return;

    // The whole message went and no answer to its end came: it may have
    // been taken or not.
    if (exchange.messageEnded && !exchange.finalReply)
        throw ESmtpUnconfirmed(rtl::Format("O servidor de e-mail %s não confirmou o recebimento da mensagem, que pode "
                                           "ter sido entregue ou não",
                                           label),
                               detail::CurlDetail(rc, errorBuffer));
    const std::string& last = monitor.LastErrorReply();
    const int code = ReplyCode(last);
    if (rc == CURLE_LOGIN_DENIED) {
        const std::string why = code >= 400 ? last : detail::CurlDetail(rc, errorBuffer);
        throw ESmtpError(rtl::Format("O servidor de e-mail %s recusou a autenticação: %s", label, why), code, last);
    }
    if ((rc == CURLE_SEND_ERROR || rc == CURLE_RECV_ERROR || rc == CURLE_WEIRD_SERVER_REPLY ||
         rc == CURLE_UPLOAD_FAILED || rc == CURLE_REMOTE_ACCESS_DENIED) &&
        code >= 400)
        throw ESmtpError(rtl::Format("O servidor de e-mail %s recusou o envio: %s", label, last), code, last);
    detail::RaiseTransferError(rc, errorBuffer, monitor, label);
}

}  // namespace net
