/*
 * One background thread accepts connections and serves them one after another: it reads a request,
 * records a copy, asks the handler for a reply and writes it out. The handler therefore runs on
 * the server's thread, and a slow one holds back the next connection. The record is shared with
 * the test's thread under lock_, and stop_ is what ends the waits when the object is destroyed.
 */
#include "support/net/FakeHttpServer.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "support/net/TestTls.h"

namespace testsupport {
namespace {

// The casts to unsigned char are needed because tolower is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Line breaks are stripped only at the end, so the blank line that closes the headers becomes "".
std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return std::string(s.substr(b, e - b));
}

}  // namespace

std::string FakeHttpRequest::Header(std::string_view name) const {
    for (const auto& h : Headers)
        if (SameName(h.first, name)) return h.second;
    return {};
}

bool FakeHttpRequest::HasHeader(std::string_view name) const {
    for (const auto& h : Headers)
        if (SameName(h.first, name)) return true;
    return false;
}

std::string GzipCompress(std::string_view data) {
    z_stream z{};
    // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer in place
    // of its own.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // The output is sized for the worst case up front because a single deflate call has to finish
    // the stream; anything short of Z_STREAM_END is an error.
    std::string out(deflateBound(&z, data.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

FakeHttpServer::FakeHttpServer(Handler handler, bool tls) : handler_(std::move(handler)), tls_(tls) {
    if (tls_) TestServerTlsContext();  // made before any client connects
    thread_ = std::thread([this] { Serve(); });
}

FakeHttpServer::~FakeHttpServer() {
    // Must come before the join: Serve returns only when Accept, which is given this flag, yields
    // a negative descriptor.
    stop_ = true;
    thread_.join();
}

std::string FakeHttpServer::BaseUrl() const {
    return (tls_ ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(Port());
}

// Gives a copy, so the test can go through it while the thread records more.
std::vector<FakeHttpRequest> FakeHttpServer::Requests() const {
    std::lock_guard<std::mutex> lock(lock_);
    return requests_;
}

void FakeHttpServer::Serve() {
    for (;;) {
        int fd = listener_.Accept(stop_);
        if (fd < 0) return;
        HandleConnection(fd);
    }
}

void FakeHttpServer::HandleConnection(int fd) {
    FakeConnection c(fd, stop_);
    if (tls_ && !c.StartTls(TestServerTlsContext())) return;
    FakeHttpRequest req;
    req.Tls = tls_;
    std::string line;
    if (!c.ReadLine(line)) return;
    {
        std::string l = Trim(line);
        auto sp1 = l.find(' ');
        auto sp2 = l.find(' ', sp1 + 1);
        // "GET /a?b=1 HTTP/1.1" has its spaces at 3 and 10, so the target is the 6 characters from
        // position 4. A line without two spaces ends the connection unrecorded.
        if (sp1 == std::string::npos || sp2 == std::string::npos) return;
        req.Method = l.substr(0, sp1);
        req.Target = l.substr(sp1 + 1, sp2 - sp1 - 1);
    }
    while (c.ReadLine(line)) {
        std::string l = Trim(line);
        if (l.empty()) break;
        auto colon = l.find(':');
        if (colon != std::string::npos) req.Headers.emplace_back(Trim(l.substr(0, colon)), Trim(l.substr(colon + 1)));
    }
    std::string length = req.Header("Content-Length");
    if (!length.empty() && !c.Read(std::strtoul(length.c_str(), nullptr, 10), req.Body)) return;
    {
        // The lock is released before the handler is called, so a handler may call Requests()
        // without deadlock and finds its own request there.
        std::lock_guard<std::mutex> lock(lock_);
        requests_.push_back(req);
    }
    FakeHttpReply reply = handler_(req);
    if (reply.DelayMs > 0 && !c.Pause(reply.DelayMs)) return;
    if (reply.CloseWithoutReply) return;
    std::string body = reply.Gzip ? GzipCompress(reply.Body) : reply.Body;
    std::string out = "HTTP/1.1 " + std::to_string(reply.Status) + " " + reply.Reason + "\r\n";
    for (const auto& h : reply.Headers) out += h.first + ": " + h.second + "\r\n";
    if (reply.Gzip) out += "Content-Encoding: gzip\r\n";
    if (reply.ChunkSize > 0) {
        out += "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
        if (req.Method != "HEAD") {
            static const char* kHex = "0123456789abcdef";
            // A body of 10 bytes with ChunkSize 4 goes out as chunks of 4, 4 and 2; an empty body
            // sends only the closing zero chunk.
            for (size_t pos = 0; pos < body.size(); pos += static_cast<size_t>(reply.ChunkSize)) {
                const size_t n = std::min(body.size() - pos, static_cast<size_t>(reply.ChunkSize));
                std::string size;
                // Builds the size in hexadecimal from the lowest digit up: 300 gives "c", then
                // "2c", then "12c".
                for (size_t v = n; v > 0; v >>= 4) size.insert(size.begin(), kHex[v & 15]);
                out += size + "\r\n" + body.substr(pos, n) + "\r\n";
            }
            out += "0\r\n\r\n";
        }
    } else {
        out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
        // HEAD gets the headers of the full answer, its length included, but no body.
        if (req.Method != "HEAD") out += body;
    }
    if (reply.DribbleMs > 0) {
        // Status line and headers are dribbled as well as the body.
        for (char ch : out)
            if (!c.Write(std::string(1, ch)) || !c.Pause(reply.DribbleMs)) return;
        return;
    }
    c.Write(out);
}

}  // namespace testsupport
