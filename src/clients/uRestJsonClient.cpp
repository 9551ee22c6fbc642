/*
 * Sends REST requests and turns the replies into JSON. Get, Post and Put all go through Executar,
 * which numbers the request, builds its address, tells the request handler, runs the exchange,
 * tells the response handler and only then judges the status and parses the body. Any standard
 * exception on that path ends in DoError and a null result. The base address and HTTP client must
 * be set beforehand, and the request counter is shared by all three methods.
 */
#include "uRestJsonClient.h"

#include <nlohmann/json.hpp>

#include "net/Http.h"
#include "net/Json.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/MainThread.h"
#include "rtl/StrUtils.h"

namespace clients {

namespace {

// Characters that stand for themselves in an address: the unreserved ones and
// the separators of its parts (so an address already made of parts keeps
// them). "%" is kept too, so a text already encoded is not encoded twice.
bool CaracterDeUrl(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '-':
        case '.':
        case '_':
        case '~':
        case ':':
        case '/':
        case '?':
        case '#':
        case '[':
        case ']':
        case '@':
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
        case '%':
            return true;
        default:
            return false;
    }
}

}  // namespace

TRestJsonServerClient::TRestJsonServerClient() = default;
TRestJsonServerClient::~TRestJsonServerClient() = default;

// Works byte by byte, so a UTF-8 letter becomes several escapes: "ã" (C3 A3) gives "%C3%A3" and a
// space gives "%20". The loop variable is unsigned so that c >> 4 stays within 0 to 15 for bytes
// above 7F.
std::string TRestJsonServerClient::CodificarUrl(const std::string& url) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    for (unsigned char c : url) {
        if (CaracterDeUrl(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

std::string TRestJsonServerClient::BuildUrl(const std::string& recurso, const std::string& query) {
    // The replacement runs on the raw query, so a ";" inside a value splits it as well. "a=1;b=x
    // y" becomes "a=1&b=x y" and leaves here as "a=1&b=x%20y".
    const std::string q = rtl::StringReplace(query, ";", "&");
    return CodificarUrl(rtl::Format("%s/%s?%s", baseUrl_, recurso, q));
}

void TRestJsonServerClient::SetHttpClient(std::unique_ptr<net::THttpClient> cliente) {
    http_ = std::move(cliente);
    // A null client is accepted here; Executar reports it when a request is made.
    if (http_) http_->Options().RaiseOnErrorStatus = false;
}

TJsonResposta TRestJsonServerClient::Get(const std::string& recurso, const std::string& query) {
    return Executar("GET", recurso, query, {});
}

TJsonResposta TRestJsonServerClient::Post(const std::string& recurso, const std::string& query,
                                          const std::string& corpo) {
    return Executar("POST", recurso, query, corpo);
}

TJsonResposta TRestJsonServerClient::Put(const std::string& recurso, const std::string& query,
                                         const std::string& corpo) {
    return Executar("PUT", recurso, query, corpo);
}

TJsonResposta TRestJsonServerClient::Executar(const std::string& metodo, const std::string& recurso,
                                              const std::string& query, const std::string& corpo) {
    // Counted before anything can fail, so failed requests use up a number too; the first request
    // gets 1.
    const std::int32_t id = ++contadorRequisicoes_;
    try {
        const std::string url = BuildUrl(recurso, query);
        // The handler runs before the client is checked, so it also hears of a request that fails
        // for want of a client.
        DoRequest(id, metodo, url, corpo);
        if (!http_) throw rtl::Exception("Cliente HTTP não definido");
        const net::THttpResponse resposta = http_->Execute(metodo, url, corpo);
        // Runs ahead of the status check, so the handler also sees the body of a 404 or 500 reply.
        DoResponse(id, resposta.Body, resposta.StatusCode);
        if (resposta.StatusCode < 200 || resposta.StatusCode > 299)
            throw rtl::Exception(
                rtl::Format("O Servidor retornou o seguinte erro: %d-%s", resposta.StatusCode, resposta.StatusText));
        return std::make_shared<nlohmann::json>(net::ParseJson(resposta.Body));
    } catch (const std::exception& e) {
        DoError(e);
    }
    return nullptr;
}

void TRestJsonServerClient::DoRequest(std::int32_t requisicaoId, const std::string&, const std::string& url,
                                      const std::string& corpo) {
    if (!onRequest_) return;
    try {
        onRequest_(*this, requisicaoId, url, corpo);
    } catch (...) {
        // A failing handler does not stop the request.
    }
}

void TRestJsonServerClient::DoResponse(std::int32_t requisicaoId, const std::string& corpo, int statusCode) {
    if (!onResponse_) return;
    try {
        onResponse_(*this, requisicaoId, corpo, statusCode);
    } catch (...) {
        // A failing handler does not change the reply.
    }
}

void TRestJsonServerClient::DoError(const std::exception& erro) {
    // The try covers the display call as well as the handler.
    try {
        if (onError_)
            onError_(*this, erro);
        else
            rtl::ShowException(erro);
    } catch (...) {
        // A request never raises to its caller, not even through its error handler.
    }
}

}  // namespace clients
