/*
 * Runs one HTTP request at a time over a libcurl easy handle kept by the client. The public verbs
 * all end in Execute, which checks the method and address, merges the headers, sets up the handle
 * and lets detail::Perform run the transfer. Meanwhile libcurl hands header lines to OnHeader and
 * body pieces to OnBody, which both fill the same THttpResponse. Afterwards the result code and
 * the status decide between an exception and that response. The process-wide authorities file,
 * guarded by a mutex, is read anew for each request that names none of its own.
 */
#include "net/Http.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <new>

#include "net/CurlSupport.h"
#include "net/NetErrors.h"
#include "net/TextoPar.h"
#include "rtl/Format.h"

namespace net {
namespace {

// Compares ASCII letters in any case, which HTTP header names and URL schemes need. The cast to
// unsigned char matters because tolower is undefined for negative char values, as accented bytes
// may be.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return std::string(s.substr(b, e - b));
}

// CR or LF ends a line in HTTP, so a name, value or address holding one could start a header of
// its own.
bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// A colon in the name would move the point where the receiver splits name from value. The message
// quotes the name alone, since a value may be a key.
void CheckHeader(const THttpHeader& h) {
    if (h.first.empty() || HasLineBreak(h.first) || HasLineBreak(h.second) || h.first.find(':') != std::string::npos)
        throw rtl::EArgumentException(rtl::Format("Cabeçalho HTTP inválido: %s", h.first));
}

// Later entries replace earlier ones of the same name.
void PutHeader(THttpHeaders& list, const THttpHeader& h) {
    CheckHeader(h);
    // A replaced header keeps its first place and spelling and takes the new value: "Accept"
    // followed by "accept" stays one "Accept" line.
    auto it = std::find_if(list.begin(), list.end(), [&](const THttpHeader& x) { return SameName(x.first, h.first); });
    if (it != list.end())
        it->second = h.second;
    else
        list.push_back(h);
}

// Owns a curl_slist. libcurl does not copy the list given as CURLOPT_HTTPHEADER, so the object
// must outlive the transfer.
struct SList {
    curl_slist* p = nullptr;
    ~SList() { curl_slist_free_all(p); }
    void Add(const std::string& line) {
        // On failure curl_slist_append returns null and leaves the old list intact; keeping the
        // result apart until it is checked lets the destructor still free that list.
        curl_slist* n = curl_slist_append(p, line.c_str());
        if (!n) throw std::bad_alloc();
        p = n;
    }
};

// libcurl calls this once per complete header line, which has no terminating null, hence the view
// with an explicit length. Returning anything but n would make libcurl abort the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* p) {
    auto* r = static_cast<THttpResponse*>(p);
    const size_t n = size * count;
    std::string_view line(data, n);
    if (line.substr(0, 5) == "HTTP/") {
        // A new status line: an interim answer or a redirect came before.
        r->Headers.clear();
        std::string text = Trim(line);
        // In "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, giving 404 and "Not Found".
        // "HTTP/2 200" has no second space, so the code runs to the end and the text stays empty.
        auto sp1 = text.find(' ');
        if (sp1 != std::string::npos) {
            auto sp2 = text.find(' ', sp1 + 1);
            r->StatusCode =
                std::atoi(text.substr(sp1 + 1, sp2 == std::string::npos ? std::string::npos : sp2 - sp1 - 1).c_str());
            // The peer's words, cut to a readable length.
            r->StatusText = sp2 == std::string::npos ? std::string() : TextoDoPar(text.substr(sp2 + 1));
        }
        return n;
    }
    auto colon = line.find(':');
    // The blank line that closes the headers has no colon and is passed over.
    if (colon != std::string_view::npos && colon > 0)
        r->Headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    return n;
}

// Called as often as pieces arrive, so it appends; a count other than the one received would end
// the transfer with a write error.
size_t OnBody(char* data, size_t size, size_t count, void* p) {
    static_cast<THttpResponse*>(p)->Body.append(data, size * count);
    return size * count;
}

}  // namespace

namespace {
std::mutex autoridadesLock;
// Returns a reference to shared text, so callers hold autoridadesLock while they use it. The
// string is never deleted, which keeps it usable while other static objects are destroyed at exit.
std::string& Autoridades() {
    static auto* arquivo = new std::string;
    return *arquivo;
}
}  // namespace

void SetArquivoAutoridadesPadrao(std::string caFile) {
    std::lock_guard<std::mutex> guard(autoridadesLock);
    Autoridades() = std::move(caFile);
}

// The copy is made under the lock, so a later change of the setting does not touch a request
// already being prepared.
std::string ArquivoAutoridadesPadrao() {
    std::lock_guard<std::mutex> guard(autoridadesLock);
    return Autoridades();
}

std::string THttpResponse::Header(std::string_view name) const {
    for (const auto& h : Headers)
        if (SameName(h.first, name)) return h.second;
    return {};
}

// Keeps libcurl's types out of Http.h.
struct THttpClient::Impl {
    detail::CurlHandle handle;
};

THttpClient::THttpClient(THttpOptions options) : options_(std::move(options)), impl_(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
THttpClient::~THttpClient() = default;

THttpResponse THttpClient::Get(const std::string& url, const THttpHeaders& headers) {
    return Execute("GET", url, {}, headers);
}

THttpResponse THttpClient::Post(const std::string& url, std::string_view body, const THttpHeaders& headers) {
    return Execute("POST", url, body, headers);
}

THttpResponse THttpClient::Put(const std::string& url, std::string_view body, const THttpHeaders& headers) {
    return Execute("PUT", url, body, headers);
}

THttpResponse THttpClient::Delete(const std::string& url, const THttpHeaders& headers) {
    return Execute("DELETE", url, {}, headers);
}

// Buffers, header list, response and monitor are locals that the handle points to during Perform,
// so they must stay alive until it returns.
THttpResponse THttpClient::Execute(std::string_view method, const std::string& url, std::string_view body,
                                   const THttpHeaders& headers) {
    if (method.empty() ||
        !std::all_of(method.begin(), method.end(), [](char c) { return std::isupper(static_cast<unsigned char>(c)); }))
        throw rtl::EArgumentException(rtl::Format("Método HTTP inválido: %s", std::string(method)));
    if (HasLineBreak(url)) throw rtl::EArgumentException("Endereço HTTP inválido");

    const bool seguro = SameName(std::string_view(url).substr(0, 8), "https://");
    if (options_.SomenteHttps && !seguro)
        throw EInsecureAddress(
            rtl::Format("%s (%s) não usa conexão segura (https): a chave de acesso não é enviada por uma conexão "
                        "aberta. Corrija o endereço e tente novamente",
                        options_.ConfiguracaoEndereco.empty() ? std::string("O endereço do servidor")
                                                              : options_.ConfiguracaoEndereco,
                        detail::HostLabel(url)));

    // The order sets the precedence: the Accept and ContentType options first, then the client's
    // headers, then the request's own, each replacing an earlier one of the same name.
    THttpHeaders all;
    if (!options_.Accept.empty()) PutHeader(all, {"Accept", options_.Accept});
    if (!options_.ContentType.empty()) PutHeader(all, {"Content-Type", options_.ContentType});
    for (const auto& h : options_.Headers) PutHeader(all, h);
    for (const auto& h : headers) PutHeader(all, h);
    SList list;
    // libcurl reads "Name:" as an order to drop the header; "Name;" is its way to send one with an
    // empty value.
    for (const auto& h : all) list.Add(h.first + (h.second.empty() ? ";" : ": " + h.second));
    list.Add("Expect:");  // no "100-continue" round trip before bodies

    CURL* h = impl_->handle.get();
    // The reset also clears the previous request's options, so whatever a request needs is set
    // again below, the monitor's callbacks included.
    curl_easy_reset(h);  // keeps the open connections
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    THttpResponse response;
    detail::TransferMonitor monitor(options_.ReadTimeoutMs);

    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps libcurl from using signals for its time-outs, which would disturb a program with
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    // From an https address only to another: what goes or comes back never leaves TLS.
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, seguro ? "https" : "http,https");
    curl_easy_setopt(h, CURLOPT_PROXY, "");  // no proxy from the environment
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, list.p);
    if (!options_.UserAgent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, options_.UserAgent.c_str());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, options_.ConnectTimeoutMs > 0 ? options_.ConnectTimeoutMs : 300000L);
    if (options_.TotalTimeoutMs > 0) curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, options_.TotalTimeoutMs);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, options_.FollowRedirects ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(options_.MaxRedirects));
    if (options_.AcceptCompressed) curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    if (options_.BasicAuth) {
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(h, CURLOPT_USERNAME, options_.UserName.c_str());
        curl_easy_setopt(h, CURLOPT_PASSWORD, options_.Password.c_str());
    }
    detail::SetTlsOptions(h, options_.CaFile.empty() ? ArquivoAutoridadesPadrao() : options_.CaFile);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &response);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &response);
    monitor.Install(h);

    static const char kEmpty[] = "";
    // POST, PUT and PATCH send even an empty body, with length 0; DELETE sends one when it has
    // bytes.
    const bool withBody = !(method == "GET" || method == "HEAD") &&
                          (!body.empty() || method == "POST" || method == "PUT" || method == "PATCH");
    if (method == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (withBody) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        // libcurl keeps this pointer without copying the bytes. An empty view may hold a null
        // pointer, which would make libcurl ask a read callback for the body, hence kEmpty.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.empty() ? kEmpty : body.data());
    } else {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);  // DELETE and the like without a body
    }
    const std::string customMethod(method);
    // PUT, PATCH and a DELETE with a body are set up as a POST above; this puts their own name on
    // the request line. The string copy supplies the terminating null that a view lacks.
    if (method != "GET" && method != "HEAD" && method != "POST")
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, customMethod.c_str());

    CURLcode rc = detail::Perform(h, monitor, detail::HostLabel(url));
    // Nothing of this call's buffers may stay in the handle.
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, nullptr);
    // With an https start, this code plus a Location header means the redirect's scheme was
    // refused by the list set above. OnHeader clears older headers at each status line, so
    // Location belongs to the answer that redirected.
    if (rc == CURLE_UNSUPPORTED_PROTOCOL && seguro && options_.FollowRedirects && !response.Header("Location").empty())
        throw EInsecureAddress(
            rtl::Format("O servidor %s redirecionou a requisição para um endereço sem conexão segura (http://%s): o "
                        "redirecionamento não foi seguido",
                        detail::HostLabel(url), detail::HostLabel(response.Header("Location"))),
            detail::CurlDetail(rc, errorBuffer));
    if (rc != CURLE_OK) detail::RaiseTransferError(rc, errorBuffer, monitor, detail::HostLabel(url));

    long code = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
    // libcurl's final code replaces the one OnHeader parsed; StatusText remains from the status
    // line.
    response.StatusCode = static_cast<int>(code);
    char* effective = nullptr;
    if (curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        response.EffectiveUrl = effective;
    if (options_.RaiseOnErrorStatus && response.StatusCode >= 400) {
        // After a redirect the message names the host that answered, not the one first asked.
        const std::string host = detail::HostLabel(response.EffectiveUrl.empty() ? url : response.EffectiveUrl);
        throw EHttpProtocolError(
            rtl::Format("O servidor %s respondeu com erro: %d %s", host, response.StatusCode, response.StatusText),
            response.StatusCode, response.StatusText, response.Body);
    }
    return response;
}

}  // namespace net
