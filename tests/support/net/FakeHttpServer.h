#pragma once
// A fake HTTP(S) server on 127.0.0.1 for client tests. Each request is handed
// to the test's handler, whose reply says what to answer: status, headers,
// body (optionally gzip-compressed), a delay before answering (a slow peer),
// closing the connection without an answer, or a chunked body. Every answer closes the
// connection. Requests are recorded in arrival order.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/net/FakeSocket.h"

namespace testsupport {

using FakeHeaders = std::vector<std::pair<std::string, std::string>>;

struct FakeHttpRequest {
    std::string Method;
    std::string Target;  // path and query as sent
    FakeHeaders Headers;
    std::string Body;
    bool Tls = false;
    // First header of that name (any letter case); "" when absent.
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
};

struct FakeHttpReply {
    int Status = 200;
    std::string Reason = "OK";
    FakeHeaders Headers;
    std::string Body;
    bool Gzip = false;               // body sent gzip-compressed with Content-Encoding: gzip
    int DelayMs = 0;                 // wait before answering (cut short when the server stops)
    bool CloseWithoutReply = false;  // close the connection and answer nothing
    // Body sent with "Transfer-Encoding: chunked" in chunks of this many bytes
    // (0: with Content-Length, as usual).
    int ChunkSize = 0;
    // The whole answer sent one byte at a time with this pause between bytes
    // (a peer that dribbles; 0: at once).
    int DribbleMs = 0;
};

class FakeHttpServer {
public:
    using Handler = std::function<FakeHttpReply(const FakeHttpRequest&)>;
    explicit FakeHttpServer(Handler handler, bool tls = false);
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    int Port() const { return listener_.Port(); }
    // "http://127.0.0.1:<port>" or, with TLS, "https://localhost:<port>".
    std::string BaseUrl() const;
    std::vector<FakeHttpRequest> Requests() const;

private:
    void Serve();
    void HandleConnection(int fd);

    Handler handler_;
    bool tls_;
    std::atomic<bool> stop_{false};
    FakeListener listener_;
    mutable std::mutex lock_;
    std::vector<FakeHttpRequest> requests_;
    std::thread thread_;
};

// The same server speaking TLS with the test authority's certificate for
// "localhost" (support/net/TestTls.h): for the clients that send a key and
// refuse a plain address.
class FakeHttpsServer : public FakeHttpServer {
public:
    explicit FakeHttpsServer(Handler handler) : FakeHttpServer(std::move(handler), true) {}
};

// gzip form of a text (for checking compressed answers).
std::string GzipCompress(std::string_view data);

}  // namespace testsupport
