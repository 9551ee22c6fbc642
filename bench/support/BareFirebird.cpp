#include "BareFirebird.h"

#include <benchmark/benchmark.h>

#include <cstdint>

#include "support/TestDatabase.h"

using namespace Firebird;

namespace benchsupport {

BareConnection::~BareConnection() {
    if (tra) tra->rollback(&st);
    if (att) att->detach(&st);
    st.dispose();
}

void BareConnection::Attach(const std::string& database) {
    IProvider* prov = master->getDispatcher();
    IXpbBuilder* dpb = util->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    for (const auto& linha : testsupport::ConnectionParams()) {
        const auto eq = linha.find('=');
        const std::string n = linha.substr(0, eq), v = linha.substr(eq + 1);
        if (n == "user_name")
            dpb->insertString(&st, isc_dpb_user_name, v.c_str());
        else if (n == "password")
            dpb->insertString(&st, isc_dpb_password, v.c_str());
        else if (n == "lc_ctype")
            dpb->insertString(&st, isc_dpb_lc_ctype, v.c_str());
    }
    att = prov->attachDatabase(&st, database.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    dpb->dispose();
    prov->release();
}

void BareConnection::Detach() {
    att->detach(&st);
    att = nullptr;
}

ITransaction* BareConnection::Start() {
    static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait,
                                        isc_tpb_write};
    return att->startTransaction(&st, sizeof tpb, tpb);
}

void BareFetchBenchmark(benchmark::State& state, const std::string& database, const char* sql, int rowCount) {
    BareConnection conn(database);
    ThrowStatusWrapper& st = conn.st;
    ITransaction* tra = conn.att->startTransaction(&st, 0, nullptr);
    IStatement* stmt = conn.att->prepare(&st, tra, 0, sql, SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata* meta = stmt->getOutputMetadata(&st);
    const unsigned cols = meta->getCount(&st);
    std::vector<unsigned> off(cols), nul(cols), type(cols);
    for (unsigned i = 0; i < cols; ++i) {
        off[i] = meta->getOffset(&st, i);
        nul[i] = meta->getNullOffset(&st, i);
        type[i] = meta->getType(&st, i) & ~1u;
    }
    std::vector<unsigned char> buf(meta->getMessageLength(&st));
    std::string text;
    for (auto _ : state) {
        IResultSet* rs = stmt->openCursor(&st, tra, nullptr, nullptr, meta, 0);
        std::int64_t rows = 0, sum = 0;
        while (rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK) {
            ++rows;
            for (unsigned c = 0; c < cols; ++c) {
                if (*reinterpret_cast<short*>(&buf[nul[c]])) continue;
                const unsigned char* p = &buf[off[c]];
                switch (type[c]) {
                    case SQL_LONG: {
                        std::int32_t v;
                        std::memcpy(&v, p, 4);
                        sum += v;
                        break;
                    }
                    case SQL_INT64: {
                        std::int64_t v;
                        std::memcpy(&v, p, 8);
                        sum += v;
                        break;
                    }
                    case SQL_DOUBLE: {
                        double v;
                        std::memcpy(&v, p, 8);
                        sum += static_cast<std::int64_t>(v);
                        break;
                    }
                    case SQL_TIMESTAMP: {
                        std::int32_t v;
                        std::memcpy(&v, p, 4);
                        sum += v;
                        break;
                    }
                    case SQL_BOOLEAN:
                        sum += *p;
                        break;
                    case SQL_VARYING: {
                        std::uint16_t l;
                        std::memcpy(&l, p, 2);
                        text.assign(reinterpret_cast<const char*>(p + 2), l);
                        sum += static_cast<std::int64_t>(text.size());
                        break;
                    }
                    case SQL_TEXT:
                        text.assign(reinterpret_cast<const char*>(p), 10);
                        sum += 10;
                        break;
                    default:
                        break;
                }
            }
        }
        rs->close(&st);
        benchmark::DoNotOptimize(sum);
        state.counters["rows"] = static_cast<double>(rows);
    }
    state.SetItemsProcessed(state.iterations() * rowCount);
    stmt->free(&st);
    meta->release();
    tra->commit(&st);
}

}  // namespace benchsupport
