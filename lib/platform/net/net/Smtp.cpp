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

struct Source {
    const std::string* text;
    size_t pos = 0;
};

size_t OnRead(char* buffer, size_t size, size_t count, void* p) {
    auto* s = static_cast<Source*>(p);
    size_t n = std::min(size * count, s->text->size() - s->pos);
    std::memcpy(buffer, s->text->data() + s->pos, n);
    s->pos += n;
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
    Source source{&message};
    detail::TransferMonitor monitor(options_.ResponseTimeoutMs);

    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt.p);
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &OnRead);
    curl_easy_setopt(h, CURLOPT_READDATA, &source);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options_.ConnectTimeoutMs > 0 ? options_.ConnectTimeoutMs : 300000L);
    if (options_.TotalTimeoutMs > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, options_.TotalTimeoutMs);
    if (options_.ResponseTimeoutMs > 0)
        curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, (options_.ResponseTimeoutMs + 999) / 1000);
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
