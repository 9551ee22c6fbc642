#pragma once
// The bare Firebird OO API, the floor every benchmark measures the program
// against: an attachment made with the test databases' connection parameters,
// statements prepared once with their message buffers, and a fetch loop that
// reads every column in place.
#include <firebird/Interface.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace benchmark {
class State;
}

namespace benchsupport {

// ISO8859-1 bytes appended as UTF-8: plain ASCII copied at once (eight bytes
// checked at a time), else each byte written in place, those of 0x80 and
// above as two.
inline void AppendUtf8(std::string& out, const unsigned char* p, std::size_t n) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ull) break;
    }
    while (i < n && p[i] < 0x80) ++i;
    if (i == n) {
        out.append(reinterpret_cast<const char*>(p), n);
        return;
    }
    const std::size_t start = out.size();
    out.resize(start + i + 2 * (n - i));
    char* q = out.data() + start;
    std::memcpy(q, p, i);
    q += i;
    for (; i < n; ++i) {
        if (p[i] < 0x80) {
            *q++ = static_cast<char>(p[i]);
        } else {
            *q++ = static_cast<char>(0xC0 | (p[i] >> 6));
            *q++ = static_cast<char>(0x80 | (p[i] & 0x3F));
        }
    }
    out.resize(static_cast<std::size_t>(q - out.data()));
}

// One attachment through the bare client API. tra is the connection's own
// transaction once Begin() has started it; it is rolled back on destruction.
struct BareConnection {
    Firebird::IMaster* master = Firebird::fb_get_master_interface();
    Firebird::ThrowStatusWrapper st{master->getStatus()};
    Firebird::IUtil* util = master->getUtilInterface();
    Firebird::IAttachment* att = nullptr;
    Firebird::ITransaction* tra = nullptr;

    BareConnection() = default;
    explicit BareConnection(const std::string& database) { Attach(database); }
    ~BareConnection();
    BareConnection(const BareConnection&) = delete;
    BareConnection& operator=(const BareConnection&) = delete;

    // Attaches with testsupport::ConnectionParams() (user, password, character set).
    void Attach(const std::string& database);
    void Detach();
    // A new transaction with the program's default options: read_committed,
    // rec_version, nowait, write.
    Firebird::ITransaction* Start();
    // Starts the connection's own transaction.
    void Begin() { tra = Start(); }
};

// A statement prepared once in the connection's own transaction, with its
// input and output buffers.
struct BareStmt {
    BareConnection& b;
    Firebird::IStatement* stmt;
    Firebird::IMessageMetadata* in;
    Firebird::IMessageMetadata* out;
    std::vector<unsigned char> inBuf, outBuf;

    BareStmt(BareConnection& bare, const std::string& sql) : b(bare) {
        stmt = b.att->prepare(&b.st, b.tra, 0, sql.c_str(), SQL_DIALECT_V6,
                              Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        in = stmt->getInputMetadata(&b.st);
        out = stmt->getOutputMetadata(&b.st);
        inBuf.assign(in->getMessageLength(&b.st), 0);
        outBuf.assign(out->getMessageLength(&b.st), 0);
    }
    ~BareStmt() {
        in->release();
        out->release();
        stmt->free(&b.st);
    }
    BareStmt(const BareStmt&) = delete;
    BareStmt& operator=(const BareStmt&) = delete;

    unsigned char* Slot(unsigned i, bool nulo = false) {
        *reinterpret_cast<short*>(inBuf.data() + in->getNullOffset(&b.st, i)) = nulo ? -1 : 0;
        return inBuf.data() + in->getOffset(&b.st, i);
    }
    void Nulo(unsigned i) { Slot(i, true); }
    void Texto(unsigned i, const std::string& v) {
        unsigned char* p = Slot(i);
        if (in->getType(&b.st, i) == SQL_VARYING) {
            const auto n = static_cast<unsigned short>(std::min<std::size_t>(v.size(), in->getLength(&b.st, i)));
            std::memcpy(p, &n, 2);
            std::memcpy(p + 2, v.data(), n);
        } else {
            const unsigned n = in->getLength(&b.st, i);
            std::memset(p, ' ', n);
            std::memcpy(p, v.data(), std::min<std::size_t>(v.size(), n));
        }
    }
    void Numero(unsigned i, double v) {
        unsigned char* p = Slot(i);
        const int escala = in->getScale(&b.st, i);
        switch (in->getType(&b.st, i)) {
            case SQL_DOUBLE:
                *reinterpret_cast<double*>(p) = v;
                break;
            case SQL_FLOAT:
                *reinterpret_cast<float*>(p) = static_cast<float>(v);
                break;
            case SQL_LONG:
                *reinterpret_cast<int*>(p) = static_cast<int>(std::llround(v * std::pow(10.0, -escala)));
                break;
            case SQL_SHORT:
                *reinterpret_cast<short*>(p) = static_cast<short>(std::llround(v * std::pow(10.0, -escala)));
                break;
            default:
                *reinterpret_cast<long long*>(p) = std::llround(v * std::pow(10.0, -escala));
                break;
        }
    }
    void Momento(unsigned i, int ano, int mes, int dia, int hora, int minuto, int segundo) {
        auto* ts = reinterpret_cast<ISC_TIMESTAMP*>(Slot(i));
        ts->timestamp_date =
            b.util->encodeDate(static_cast<unsigned>(ano), static_cast<unsigned>(mes), static_cast<unsigned>(dia));
        ts->timestamp_time = b.util->encodeTime(static_cast<unsigned>(hora), static_cast<unsigned>(minuto),
                                                static_cast<unsigned>(segundo), 0);
    }
    // Runs the statement.
    void Executar() { stmt->execute(&b.st, b.tra, in, inBuf.data(), out, outBuf.data()); }
    // Runs the statement and asks the server how many rows it changed (one
    // more round trip); returns that count.
    unsigned ExecutarContando() {
        Executar();
        return static_cast<unsigned>(stmt->getAffectedRecords(&b.st));
    }
    // Runs the query and reads every row into the output buffer, handing each
    // to linha when given; returns the row count.
    int Consultar(const std::function<void(const unsigned char*)>& linha = {}) {
        Firebird::IResultSet* rs = stmt->openCursor(&b.st, b.tra, in, inBuf.data(), out, 0);
        int n = 0;
        while (rs->fetchNext(&b.st, outBuf.data()) == Firebird::IStatus::RESULT_OK) {
            if (linha) linha(outBuf.data());
            ++n;
        }
        rs->close(&b.st);
        return n;
    }
    // Runs the query and reads its first `maximo` rows only, then closes the
    // cursor; returns how many came.
    int ConsultarPrimeiras(int maximo) {
        Firebird::IResultSet* rs = stmt->openCursor(&b.st, b.tra, in, inBuf.data(), out, 0);
        int n = 0;
        while (n < maximo && rs->fetchNext(&b.st, outBuf.data()) == Firebird::IStatus::RESULT_OK) ++n;
        rs->close(&b.st);
        return n;
    }
};

// The floor of a fetch: sql prepared once on an attachment of its own (a
// transaction with the server's default options); every Round opens the
// cursor, fetches every row into one buffer and reads each column in place
// (texts into one string, converted from ISO8859-1 to UTF-8 as the program
// must hand them out), adding the values to sum; it returns the row count.
class BareFetch {
public:
    BareFetch(const std::string& database, const char* sql);
    ~BareFetch();
    BareFetch(const BareFetch&) = delete;
    BareFetch& operator=(const BareFetch&) = delete;
    std::int64_t Round(std::int64_t& sum);

private:
    BareConnection conn_;
    Firebird::ITransaction* tra_ = nullptr;
    Firebird::IStatement* stmt_ = nullptr;
    Firebird::IMessageMetadata* meta_ = nullptr;
    std::vector<unsigned> off_, nul_, type_, len_;
    std::vector<bool> latin1_;
    std::vector<unsigned char> buf_;
    std::string text_;
};

// BareFetch as a benchmark: one round per iteration. Sets the "rows" counter
// and rows x iterations items processed.
void BareFetchBenchmark(benchmark::State& state, const std::string& database, const char* sql, int rows);

}  // namespace benchsupport
