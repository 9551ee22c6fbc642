#pragma once
// A small HTTP(S) client. One client serves one thread at a time; off the
// main thread it keeps its connections open between requests to the same
// server. On the main thread, with a screen to keep painted, a request lets
// the windows paint while it waits (net/CurlSupport.h, detail::Perform) and
// connects anew each time.
//
// TLS peers are always verified (certificate chain and host name) against the
// system's authorities, or against the file named in CaFile instead.
// Failures raise the errors of net/NetErrors.h: ESocketError (not reached,
// refused, closed), EConnectTimeout, EReadTimeout, ETlsError, EInsecureAddress
// (a plain address refused, a redirect from https to http not followed), and
// EHttpProtocolError for a status of 400 or above unless RaiseOnErrorStatus is
// off.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

using THttpHeader = std::pair<std::string, std::string>;
using THttpHeaders = std::vector<THttpHeader>;

struct THttpOptions {
    // Sent as User-Agent when not empty.
    std::string UserAgent;
    // Sent as Accept when not empty (libcurl's "*/*" otherwise).
    std::string Accept;
    // Sent as Content-Type when not empty.
    std::string ContentType;
    // Sent with every request; a request's own header of the same name wins.
    THttpHeaders Headers;
    // Milliseconds allowed for connecting, TLS handshake included (0: 300 s).
    long ConnectTimeoutMs = 30000;
    // Longest silence of a connected peer, in milliseconds (0: no limit).
    long ReadTimeoutMs = 30000;
    // Longest time for the whole request, connecting included, in
    // milliseconds (0: no limit). Raises EReadTimeout once connected,
    // EConnectTimeout before.
    long TotalTimeoutMs = 120000;
    // Redirects are followed from http to http or https, and from https only
    // to https: a redirect from https to a plain address raises
    // EInsecureAddress and nothing is asked there.
    bool FollowRedirects = true;
    int MaxRedirects = 15;
    // For a client whose requests carry a key or a login: an address that is
    // not https is refused before anything is sent (EInsecureAddress), in
    // words that name the setting the address comes from: ConfiguracaoEndereco
    // begins the sentence ("O endereço do WMS nos parâmetros da empresa
    // (end_point_wms)"; empty: "O endereço do servidor").
    bool SomenteHttps = false;
    std::string ConfiguracaoEndereco;
    // A status of 400 or above raises EHttpProtocolError (its body kept in it).
    bool RaiseOnErrorStatus = true;
    // Asks for compressed answers (gzip, deflate, ...) and decodes them.
    bool AcceptCompressed = true;
    // Basic authentication with the user and password below.
    bool BasicAuth = false;
    std::string UserName;
    std::string Password;
    // PEM file of the trusted authorities; empty: ArquivoAutoridadesPadrao.
    std::string CaFile;
};

struct THttpResponse {
    int StatusCode = 0;
    // The reason phrase of the status line ("OK", "Not Found"), cut to a
    // readable length (net/TextoPar.h).
    std::string StatusText;
    // Headers of the final answer (after redirects), in arrival order.
    THttpHeaders Headers;
    // The body, decoded when it came compressed.
    std::string Body;
    // The address that answered (after redirects).
    std::string EffectiveUrl;

    // Value of the first header of that name (any letter case); "" when absent.
    std::string Header(std::string_view name) const;
};

// The trusted authorities (a PEM file) of the clients whose options name none;
// empty (the default): the system's. Tests of the whole program point it at
// their own authority, so their peers speak verified TLS.
void SetArquivoAutoridadesPadrao(std::string caFile);
std::string ArquivoAutoridadesPadrao();

class THttpClient {
public:
    explicit THttpClient(THttpOptions options = {});
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    THttpOptions& Options() { return options_; }
    const THttpOptions& Options() const { return options_; }

    THttpResponse Get(const std::string& url, const THttpHeaders& headers = {});
    THttpResponse Post(const std::string& url, std::string_view body, const THttpHeaders& headers = {});
    THttpResponse Put(const std::string& url, std::string_view body, const THttpHeaders& headers = {});
    THttpResponse Delete(const std::string& url, const THttpHeaders& headers = {});
    // Any method; a body is sent when the method is not GET or HEAD (empty
    // bodies too, for POST, PUT and PATCH).
    THttpResponse Execute(std::string_view method, const std::string& url, std::string_view body = {},
                          const THttpHeaders& headers = {});

private:
    struct Impl;
    THttpOptions options_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace net
