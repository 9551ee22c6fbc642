/*
 * Attaches to Firebird and drains query results through the client API, giving benchmarks a
 * per-row cost to compare with. BareFetch's constructor builds attachment, transaction, statement
 * and output metadata in that order, each needing the one before, and caches the column layout so
 * that Round makes no metadata calls while fetching. The calls share the connection's
 * ThrowStatusWrapper, which turns an error status into an exception; that is why results go
 * unchecked. BareFetchBenchmark keeps this setup outside the timed loop.
 */
#include "BareFirebird.h"

#include <benchmark/benchmark.h>

#include <cstdint>

#include "support/TestDatabase.h"

using namespace Firebird;

namespace benchsupport {

// The transaction must end first, since Firebird refuses to detach while one is active. Either
// pointer may be null: tra until Begin(), att before Attach() or after Detach().
BareConnection::~BareConnection() {
    if (tra) tra->rollback(&st);
    if (att) att->detach(&st);
    st.dispose();
}

void BareConnection::Attach(const std::string& database) {
    IProvider* prov = master->getDispatcher();
    IXpbBuilder* dpb = util->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    // Splits at the first '=' only, so "password=a=b" yields the value "a=b". Names other than
    // these three are skipped.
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
    // Cleared so that the destructor does not detach a second time.
    att = nullptr;
}

ITransaction* BareConnection::Start() {
    // The version tag must come first. Each tag is one byte, so sizeof gives the length the call
    // expects.
    static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait,
                                        isc_tpb_write};
    return att->startTransaction(&st, sizeof tpb, tpb);
}

BareFetch::BareFetch(const std::string& database, const char* sql) : conn_(database) {
    ThrowStatusWrapper& st = conn_.st;
    // This one transaction serves every Round until the destructor commits it. It is kept apart
    // from conn_.tra, which stays null, so ~BareConnection has nothing to roll back.
    tra_ = conn_.att->startTransaction(&st, 0, nullptr);
    stmt_ = conn_.att->prepare(&st, tra_, 0, sql, SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
    meta_ = stmt_->getOutputMetadata(&st);
    const unsigned cols = meta_->getCount(&st);
    off_.resize(cols);
    nul_.resize(cols);
    type_.resize(cols);
    len_.resize(cols);
    latin1_.resize(cols);
    for (unsigned i = 0; i < cols; ++i) {
        off_[i] = meta_->getOffset(&st, i);
        nul_[i] = meta_->getNullOffset(&st, i);
        // The low bit only marks a nullable column; clearing it turns 497 into 496, SQL_LONG, so
        // one case in Round serves both.
        type_[i] = meta_->getType(&st, i) & ~1u;
        len_[i] = meta_->getLength(&st, i);
        latin1_[i] = meta_->getCharSet(&st, i) != 1;  // 1: octets, kept as they are
    }
    buf_.resize(meta_->getMessageLength(&st));
}

// This body runs before conn_ is destroyed, so the statement and transaction are finished while
// the attachment is still open.
BareFetch::~BareFetch() {
    stmt_->free(&conn_.st);
    meta_->release();
    tra_->commit(&conn_.st);
}

// Adds to sum without resetting it, so the caller sets the starting value. The cursor is closed at
// the end, leaving the statement ready for the next Round.
std::int64_t BareFetch::Round(std::int64_t& sum) {
    ThrowStatusWrapper& st = conn_.st;
    const unsigned cols = static_cast<unsigned>(type_.size());
    IResultSet* rs = stmt_->openCursor(&st, tra_, nullptr, nullptr, meta_, 0);
    std::int64_t rows = 0;
    while (rs->fetchNext(&st, buf_.data()) == IStatus::RESULT_OK) {
        ++rows;
        for (unsigned c = 0; c < cols; ++c) {
            // A nonzero indicator means null: the column adds nothing, though its row is already
            // counted.
            if (*reinterpret_cast<short*>(&buf_[nul_[c]])) continue;
            const unsigned char* p = &buf_[off_[c]];
            switch (type_[c]) {
                case SQL_LONG: {
                    std::int32_t v;
                    std::memcpy(&v, p, 4);
                    sum += v;
                    break;
                }
                case SQL_INT64: {
                    // Scaled numerics are added as their raw integer: 1.25 in a numeric(15,2)
                    // column adds 125.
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
                    // Only the first four bytes, the date part, are read; the time of day does not
                    // reach the sum.
                    std::memcpy(&v, p, 4);
                    sum += v;
                    break;
                }
                case SQL_BOOLEAN:
                    sum += *p;
                    break;
                case SQL_VARYING:
                case SQL_TEXT: {
                    // SQL_TEXT has the full declared length, blanks included. SQL_VARYING starts
                    // with a two-byte length that replaces it.
                    std::size_t n = len_[c];
                    if (type_[c] == SQL_VARYING) {
                        std::uint16_t l;
                        std::memcpy(&l, p, 2);
                        n = l;
                        p += 2;
                    }
                    // Clearing between values lets the string's storage be reused. The sum takes
                    // the size after conversion, so a byte of 0x80 or above counts as two.
                    text_.clear();
                    if (latin1_[c])
                        AppendUtf8(text_, p, n);
                    else
                        text_.append(reinterpret_cast<const char*>(p), n);
                    sum += static_cast<std::int64_t>(text_.size());
                    break;
                }
                default:
                    break;
            }
        }
    }
    rs->close(&st);
    return rows;
}

void BareFetchBenchmark(benchmark::State& state, const std::string& database, const char* sql, int rowCount) {
    BareFetch bare(database, sql);
    for (auto _ : state) {
        std::int64_t sum = 0;
        const std::int64_t rows = bare.Round(sum);
        benchmark::DoNotOptimize(sum);
        state.counters["rows"] = static_cast<double>(rows);
    }
    // Uses the caller's rowCount, not the rows fetched: 10 iterations with 1000 give 10000 items.
    state.SetItemsProcessed(state.iterations() * rowCount);
}

}  // namespace benchsupport
