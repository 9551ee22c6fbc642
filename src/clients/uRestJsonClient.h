#pragma once
// Base of the REST clients that exchange JSON: request addresses made from a
// base address, GET, POST and PUT with JSON replies, and three events that
// report every request, reply and error.
//
// A request never raises to its caller: any failure (transport error, a status
// outside 200-299, a reply that is not JSON) goes to OnError, or, without a
// handler, to the application's exception display; the caller then gets no
// result. Exceptions raised inside the request and response handlers are
// ignored.
//
// The base address and the HTTP client are set by a descendant; without an
// HTTP client every request fails (through OnError). One client serves one
// thread at a time; nothing here takes a lock.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace net {
class THttpClient;
}

namespace clients {

class IRestJsonServerClient;

using TRestErrorEvent = std::function<void(IRestJsonServerClient& sender, const std::exception& erro)>;
using TRestRequestEvent = std::function<void(IRestJsonServerClient& sender, std::int32_t requisicaoId,
                                             const std::string& url, const std::string& corpo)>;
using TRestResponseEvent = std::function<void(IRestJsonServerClient& sender, std::int32_t requisicaoId,
                                              const std::string& corpo, int statusCode)>;

// A JSON reply; null when the request failed.
using TJsonResposta = std::shared_ptr<nlohmann::json>;

class IRestJsonServerClient {
public:
    virtual ~IRestJsonServerClient() = default;
    virtual TRestErrorEvent GetOnError() const = 0;
    virtual TRestRequestEvent GetOnRequest() const = 0;
    virtual TRestResponseEvent GetOnResponse() const = 0;
    virtual void SetOnError(TRestErrorEvent handler) = 0;
    virtual void SetOnRequest(TRestRequestEvent handler) = 0;
    virtual void SetOnResponse(TRestResponseEvent handler) = 0;
    // The reply of base/resource?query parsed as JSON; null on any failure.
    virtual TJsonResposta Get(const std::string& recurso, const std::string& query) = 0;
    // The body (UTF-8 text) sent with the request.
    virtual TJsonResposta Post(const std::string& recurso, const std::string& query, const std::string& corpo) = 0;
    virtual TJsonResposta Put(const std::string& recurso, const std::string& query, const std::string& corpo) = 0;
};

class TRestJsonServerClient : public virtual IRestJsonServerClient {
public:
    TRestJsonServerClient();
    ~TRestJsonServerClient() override;
    TRestJsonServerClient(const TRestJsonServerClient&) = delete;
    TRestJsonServerClient& operator=(const TRestJsonServerClient&) = delete;

    TRestErrorEvent GetOnError() const override { return onError_; }
    TRestRequestEvent GetOnRequest() const override { return onRequest_; }
    TRestResponseEvent GetOnResponse() const override { return onResponse_; }
    void SetOnError(TRestErrorEvent handler) override { onError_ = std::move(handler); }
    void SetOnRequest(TRestRequestEvent handler) override { onRequest_ = std::move(handler); }
    void SetOnResponse(TRestResponseEvent handler) override { onResponse_ = std::move(handler); }

    TJsonResposta Get(const std::string& recurso, const std::string& query) override;
    TJsonResposta Post(const std::string& recurso, const std::string& query, const std::string& corpo) override;
    TJsonResposta Put(const std::string& recurso, const std::string& query, const std::string& corpo) override;

    // "%s/%s?%s" of the base address, the resource and the query with every
    // ";" turned into "&" (the "?" is always there), URL-encoded: characters
    // that may not stand in an address are written as %XX, the address's own
    // separators are kept.
    virtual std::string BuildUrl(const std::string& recurso, const std::string& query);

    const std::string& GetBaseUrl() const { return baseUrl_; }
    // Requests made so far (GET, POST and PUT together).
    std::int32_t GetContadorRequisicoes() const { return contadorRequisicoes_; }

    // URL encoding used by BuildUrl.
    static std::string CodificarUrl(const std::string& url);

protected:
    void SetBaseUrl(std::string url) { baseUrl_ = std::move(url); }
    // Takes the HTTP client the requests go through. It is told not to raise
    // on an error status: the status is checked here.
    void SetHttpClient(std::unique_ptr<net::THttpClient> cliente);
    net::THttpClient* HttpClient() const { return http_.get(); }

    void DoRequest(std::int32_t requisicaoId, const std::string& metodo, const std::string& url,
                   const std::string& corpo);
    void DoResponse(std::int32_t requisicaoId, const std::string& corpo, int statusCode);
    void DoError(const std::exception& erro);

private:
    TJsonResposta Executar(const std::string& metodo, const std::string& recurso, const std::string& query,
                           const std::string& corpo);

    std::string baseUrl_;
    std::int32_t contadorRequisicoes_ = 0;
    std::unique_ptr<net::THttpClient> http_;
    TRestErrorEvent onError_;
    TRestRequestEvent onRequest_;
    TRestResponseEvent onResponse_;
};

}  // namespace clients
