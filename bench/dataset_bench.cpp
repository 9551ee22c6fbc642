// The dataset layer beside the bare Firebird OO API, same SQL, same run:
//   Open_BareApi          the fetch alone: fetchNext into one buffer, every column read in place
//                         (texts converted to UTF-8) and nothing kept (for reference)
//   Open_BareStore        the floor of the dataset lines: the bare OO API fetching every row and
//                         keeping it in memory, as a dataset must to scroll back (one block per
//                         row carved from large chunks: null flags, values at their natural
//                         widths, the texts converted from the connection's ISO8859_1 to UTF-8,
//                         as the dataset hands them out), then walking the rows kept
//   Open_BareStoreRead    the same, reading every column of every row kept
//   Open_QueryWalk        TIBQuery: open (every row into memory) and walk First..Eof
//   Open_QueryWalkRead    the same, reading every field of every record
//   Memory_Dataset        bytes held by a 100,000 x 10 dataset ("bytes") beside the raw size
//                         of its values ("raw": each non-null value at its natural width,
//                         texts by their bytes) and "bytes_per_raw_byte". This is not a
//                         ratio to a floor, and no bare store can be one: every record also
//                         carries what the dataset's users need of it (its bookmark, its
//                         update status, its values before a pending change, its nested
//                         rows, the place of each text and Null among its values), which a
//                         bare store of the values does not keep.
//   Apply_Bare            1,000 updates through one prepared statement
//   Apply_Cached          1,000 cached records written by TIBQuery::ApplyUpdates
//                         through the update object (the edits are not timed)
// After these, the open-and-walk lines run again interleaved with their floor
// (RODERAD_BENCH_REPS rounds, 11 by default; which goes first alternates) and
// each prints the program's median beside the floor's with their ratio.
#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/Firebird.h"
#include "db/Query.h"
#include "support/BareFirebird.h"
#include "support/BenchDatabase.h"
#include "support/BenchReport.h"
#include "support/TestDatabase.h"

namespace {

constexpr int kRows = 100000;
constexpr int kUpdates = 1000;
// An open and walk of the kRows rows must stay under this (ms).
constexpr double kLimiteMs = 2000.0;
const char* const kSql = "select ID, NOME, VAL, QTD, DT, COD, FLAG, BIG, VAL4, DESCR from B_DS_ROWS";

struct Fixture {
    std::unique_ptr<testsupport::TestDatabase> file =
        benchsupport::MakeRowsDatabase("bench_dataset", "B_DS_ROWS", kRows, kSql);
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Every row of a query kept in memory through the bare OO API, as a dataset
// keeps them: one block per row carved from 256 KB chunks, holding a null flag
// per column, the values at their natural widths (timestamps as days, scaled
// integers as they come), then each text's end offset and the texts, converted
// from the connection's ISO8859_1 to UTF-8.
class BareStore {
public:
    BareStore(const std::string& database, const char* sql) : conn_(database) {
        Firebird::ThrowStatusWrapper& st = conn_.st;
        conn_.Begin();
        stmt_ =
            conn_.att->prepare(&st, conn_.tra, 0, sql, SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        meta_ = stmt_->getOutputMetadata(&st);
        const unsigned n = meta_->getCount(&st);
        cols_.resize(n);
        unsigned pos = n;  // the null flags come first
        for (unsigned i = 0; i < n; ++i) {
            Col& c = cols_[i];
            c.off = meta_->getOffset(&st, i);
            c.nul = meta_->getNullOffset(&st, i);
            c.type = meta_->getType(&st, i) & ~1u;
            c.len = meta_->getLength(&st, i);
            c.scale = -meta_->getScale(&st, i);
            c.latin1 = meta_->getCharSet(&st, i) != 1;  // 1: octets, kept as they are
            c.at = pos;
            pos += c.type == SQL_LONG                              ? 4
                   : c.type == SQL_BOOLEAN                         ? 1
                   : (c.type == SQL_VARYING || c.type == SQL_TEXT) ? 2
                                                                   : 8;
            if (c.type == SQL_VARYING || c.type == SQL_TEXT) texts_.push_back(i);
        }
        fixed_ = pos;
        for (std::size_t k = 1; k < texts_.size(); ++k) cols_[texts_[k]].prev = static_cast<int>(texts_[k - 1]);
        buf_.resize(meta_->getMessageLength(&st));
        text_.reserve(4 * 256);
    }
    ~BareStore() {
        meta_->release();
        stmt_->free(&conn_.st);
    }
    BareStore(const BareStore&) = delete;
    BareStore& operator=(const BareStore&) = delete;

    // Runs the query and keeps every row; returns how many came.
    std::size_t Open() {
        Firebird::ThrowStatusWrapper& st = conn_.st;
        Firebird::IResultSet* rs = stmt_->openCursor(&st, conn_.tra, nullptr, nullptr, meta_, 0);
        while (rs->fetchNext(&st, buf_.data()) == Firebird::IStatus::RESULT_OK) Keep();
        rs->close(&st);
        return rows_.size();
    }
    void Close() {
        rows_.clear();
        chunks_.clear();
        left_ = 0;
    }
    std::size_t Count() const { return rows_.size(); }
    const unsigned char* Row(std::size_t r) const { return rows_[r]; }
    static bool IsNull(const unsigned char* row, unsigned c) { return row[c] != 0; }
    template <typename T>
    T Get(const unsigned char* row, unsigned c) const {
        T v;
        std::memcpy(&v, row + cols_[c].at, sizeof v);
        return v;
    }
    std::string_view Text(const unsigned char* row, unsigned c) const {
        std::uint16_t end, start = static_cast<std::uint16_t>(fixed_);
        std::memcpy(&end, row + cols_[c].at, 2);
        if (cols_[c].prev >= 0) std::memcpy(&start, row + cols_[static_cast<unsigned>(cols_[c].prev)].at, 2);
        return {reinterpret_cast<const char*>(row) + start, static_cast<std::size_t>(end - start)};
    }
    // What turns a numeric column's value (kept unscaled) into a currency's four decimals.
    std::int64_t ToCurrency(unsigned c) const {
        std::int64_t m = 1;
        for (int k = cols_[c].scale; k < 4; ++k) m *= 10;
        return m;
    }

private:
    struct Col {
        unsigned off = 0, nul = 0, type = 0, len = 0, at = 0;
        int scale = 0;  // stored as -scale, the number of decimals
        bool latin1 = false;
        int prev = -1;        // the previous text column
        std::size_t end = 0;  // of this row's texts, while keeping it
    };

    void Keep() {
        // The texts first, converted: their sizes make the block's.
        text_.clear();
        for (unsigned i : texts_) {
            Col& c = cols_[i];
            if (*reinterpret_cast<const short*>(&buf_[c.nul])) {
                c.end = text_.size();
                continue;
            }
            const unsigned char* p = &buf_[c.off];
            std::size_t n = c.len;
            if (c.type == SQL_VARYING) {
                std::uint16_t l;
                std::memcpy(&l, p, 2);
                n = l;
                p += 2;
            }
            if (c.latin1)
                benchsupport::AppendUtf8(text_, p, n);
            else
                text_.append(reinterpret_cast<const char*>(p), n);
            c.end = text_.size();
        }
        const std::size_t size = fixed_ + text_.size();
        if (size > left_) {
            chunks_.push_back(std::make_unique_for_overwrite<unsigned char[]>(kChunk));
            cur_ = chunks_.back().get();
            left_ = kChunk;
        }
        unsigned char* row = cur_;
        cur_ += size;
        left_ -= size;
        for (unsigned i = 0; i < cols_.size(); ++i) {
            const Col& c = cols_[i];
            const bool nulo = *reinterpret_cast<const short*>(&buf_[c.nul]) != 0;
            row[i] = nulo ? 1 : 0;
            const unsigned char* p = &buf_[c.off];
            unsigned char* q = row + c.at;
            switch (c.type) {
                case SQL_LONG:
                    std::memcpy(q, p, 4);
                    break;
                case SQL_BOOLEAN:
                    *q = *p;
                    break;
                case SQL_TIMESTAMP: {
                    ISC_DATE d;
                    ISC_TIME t;
                    std::memcpy(&d, p, 4);
                    std::memcpy(&t, p + 4, 4);
                    // Days since 30/12/1899 and the fraction of the day.
                    const double dias = static_cast<double>(d - 15018) + static_cast<double>(t) / 864000000.0;
                    std::memcpy(q, &dias, 8);
                    break;
                }
                case SQL_VARYING:
                case SQL_TEXT: {
                    const auto end = static_cast<std::uint16_t>(fixed_ + c.end);
                    std::memcpy(q, &end, 2);
                    break;
                }
                default:
                    std::memcpy(q, p, 8);
                    break;
            }
        }
        std::memcpy(row + fixed_, text_.data(), text_.size());
        rows_.push_back(row);
    }

    static constexpr std::size_t kChunk = 256 * 1024;
    benchsupport::BareConnection conn_;
    Firebird::IStatement* stmt_ = nullptr;
    Firebird::IMessageMetadata* meta_ = nullptr;
    std::vector<Col> cols_;
    std::vector<unsigned> texts_;
    unsigned fixed_ = 0;
    std::vector<unsigned char> buf_;
    std::string text_;
    std::vector<std::unique_ptr<unsigned char[]>> chunks_;
    unsigned char* cur_ = nullptr;
    std::size_t left_ = 0;
    std::vector<const unsigned char*> rows_;
};

void Open_BareApi(benchmark::State& state) {
    benchsupport::BareFetchBenchmark(state, fixture().file->Name(), kSql, kRows);
}

// Walks the rows kept by the bare store, reading the first column (read: every
// column, as Open_QueryWalkRead reads every field); returns how many it visited.
std::int64_t BareWalk(const BareStore& b, bool read, std::int64_t& sum, double& dsum) {
    std::string text;
    auto texto = [&](const unsigned char* row, unsigned c) {
        if (BareStore::IsNull(row, c))
            text.clear();
        else
            text.assign(b.Text(row, c));
        return static_cast<std::int64_t>(text.size());
    };
    auto inteiro = [&](const unsigned char* row, unsigned c) -> std::int64_t {
        return BareStore::IsNull(row, c) ? 0 : b.Get<std::int32_t>(row, c);
    };
    auto inteiro64 = [&](const unsigned char* row, unsigned c) -> std::int64_t {
        return BareStore::IsNull(row, c) ? 0 : b.Get<std::int64_t>(row, c);
    };
    auto real = [&](const unsigned char* row, unsigned c) -> double {
        return BareStore::IsNull(row, c) ? 0.0 : b.Get<double>(row, c);
    };
    // numeric(15,2) and numeric(18,4) as currency (four decimals).
    const std::int64_t mult2 = b.ToCurrency(2), mult8 = b.ToCurrency(8);
    const std::size_t n = b.Count();
    for (std::size_t r = 0; r < n; ++r) {
        const unsigned char* row = b.Row(r);
        sum += inteiro(row, 0);
        if (!read) continue;
        sum += texto(row, 1);
        sum += inteiro64(row, 2) * mult2;
        dsum += real(row, 3);
        dsum += real(row, 4);
        sum += texto(row, 5);
        sum += BareStore::IsNull(row, 6) ? 0 : b.Get<std::uint8_t>(row, 6);
        sum += inteiro64(row, 7);
        sum += inteiro64(row, 8) * mult8;
        sum += texto(row, 9);
    }
    return static_cast<std::int64_t>(n);
}

// One open of the bare store, its walk, and the rows let go.
std::int64_t BareOpenWalk(BareStore& b, bool read, std::int64_t& sum, double& dsum) {
    b.Open();
    const std::int64_t rows = BareWalk(b, read, sum, dsum);
    b.Close();
    return rows;
}

// The dataset's walk: First..Eof reading ID (read: every field); returns how
// many records it visited.
std::int64_t QueryWalk(db::TIBQuery& q, bool read, std::int64_t& sum, double& dsum) {
    std::int64_t rows = 0;
    if (!read) {
        db::TField& id = q.FieldByName("ID");
        for (q.First(); !q.Eof(); q.Next()) {
            ++rows;
            sum += id.AsInteger();
        }
        return rows;
    }
    std::vector<db::TField*> f;
    for (int i = 0; i < q.FieldCount(); ++i) f.push_back(&q.Fields()[i]);
    for (q.First(); !q.Eof(); q.Next()) {
        ++rows;
        sum += f[0]->AsInteger();
        sum += static_cast<std::int64_t>(f[1]->AsString().size());
        sum += f[2]->AsCurrency().raw;
        dsum += f[3]->AsFloat();
        dsum += f[4]->AsDateTime();
        sum += static_cast<std::int64_t>(f[5]->AsString().size());
        sum += f[6]->AsBoolean();
        sum += f[7]->AsInt64();
        sum += f[8]->AsCurrency().raw;
        sum += static_cast<std::int64_t>(f[9]->AsString().size());
    }
    return rows;
}

// kSql through one prepared TIBQuery: every open reads every row into memory,
// the walk goes through the records, and the query is closed.
std::int64_t QueryOpenWalk(db::TIBQuery& q, bool read, std::int64_t& sum, double& dsum) {
    q.Open();
    const std::int64_t rows = QueryWalk(q, read, sum, dsum);
    q.Close();
    return rows;
}

// One open-and-walk per iteration through run(sum, dsum), which returns the rows visited.
template <typename Run>
void WalkBenchmark(benchmark::State& state, Run run) {
    for (auto _ : state) {
        std::int64_t sum = 0;
        double dsum = 0;
        const std::int64_t rows = run(sum, dsum);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(dsum);
        state.counters["rows"] = static_cast<double>(rows);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void Open_BareStore(benchmark::State& state, bool read) {
    BareStore b(fixture().file->Name(), kSql);
    WalkBenchmark(state, [&](std::int64_t& sum, double& dsum) { return BareOpenWalk(b, read, sum, dsum); });
}

void Open_Query(benchmark::State& state, bool read) {
    auto d = fixture().file->Connect();
    db::Transaction tx(*d);
    db::TIBQuery q(d.get(), &tx, "q");
    q.SetSQLText(kSql);
    q.Prepare();
    WalkBenchmark(state, [&](std::int64_t& sum, double& dsum) { return QueryOpenWalk(q, read, sum, dsum); });
}

void Open_BareStoreWalk(benchmark::State& state) { Open_BareStore(state, false); }
void Open_BareStoreRead(benchmark::State& state) { Open_BareStore(state, true); }
void Open_QueryWalk(benchmark::State& state) { Open_Query(state, false); }
void Open_QueryWalkRead(benchmark::State& state) { Open_Query(state, true); }

void Memory_Dataset(benchmark::State& state) {
    auto d = fixture().file->Connect();
    db::Transaction tx(*d);
    // Raw size: each non-null value at its natural width, texts by their bytes.
    double raw = 0;
    {
        db::Statement s(*d, tx, kSql);
        s.Open();
        std::string text;
        const int widths[] = {4, -1, 8, 8, 8, -1, 1, 8, 8, -1};
        while (s.Fetch())
            for (int c = 0; c < 10; ++c) {
                if (s.IsNull(c)) continue;
                if (widths[c] > 0)
                    raw += widths[c];
                else {
                    s.ReadString(c, text);
                    raw += static_cast<double>(text.size());
                }
            }
        s.Close();
    }
    db::TIBQuery q(d.get(), &tx, "q");
    q.SetSQLText(kSql);
    double bytes = 0;
    for (auto _ : state) {
        q.Open();
        bytes = static_cast<double>(q.RecordBytes());
        q.Close();
    }
    state.counters["bytes"] = bytes;
    state.counters["raw"] = raw;
    state.counters["bytes_per_raw_byte"] = bytes / raw;
}

void Apply_Bare(benchmark::State& state) {
    auto d = fixture().file->Connect();
    db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
    tx.Start();
    db::Statement st(*d, tx, "update B_DS_ROWS set NOME = :NOME, VAL = :VAL where ID = :OLD_ID");
    st.Prepare();
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < kUpdates; ++i) {
            st.SetParam("NOME", rtl::Variant("Bare " + std::to_string(round) + "/" + std::to_string(i)));
            st.SetParam("VAL", rtl::Variant(rtl::Currency::FromInt(round)));
            st.SetParam("OLD_ID", rtl::Variant(i));
            st.Execute();
            if (st.RowsAffected() != 1) state.SkipWithError("row not updated");
        }
    }
    tx.Rollback();
    state.SetItemsProcessed(state.iterations() * kUpdates);
}

void Apply_Cached(benchmark::State& state) {
    auto d = fixture().file->Connect();
    db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
    tx.Start();
    db::TIBQuery q(d.get(), &tx, "q");
    q.SetSQLText("select ID, NOME, VAL from B_DS_ROWS where ID < " + std::to_string(kUpdates) + " order by ID");
    db::TIBUpdateSQL upd;
    upd.ModifySQL().SetText("update B_DS_ROWS set NOME = :NOME, VAL = :VAL where ID = :OLD_ID");
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&upd);
    q.Open();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        int i = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            q.Edit();
            q.FieldByName("NOME").SetAsString("Cached " + std::to_string(round) + "/" + std::to_string(i++));
            q.FieldByName("VAL").SetAsCurrency(rtl::Currency::FromInt(round));
            q.Post();
        }
        state.ResumeTiming();
        q.ApplyUpdates();
    }
    tx.Rollback();
    state.SetItemsProcessed(state.iterations() * kUpdates);
}

BENCHMARK(Open_BareApi)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Open_BareStoreWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Open_BareStoreRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Open_QueryWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Open_QueryWalkRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Memory_Dataset)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Apply_Bare)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Apply_Cached)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The open-and-walk lines interleaved with their floor, rounds rounds each
// (which goes first alternates); prints the ratio lines.
bool InterleavedWalks(int rounds) {
    auto d = fixture().file->Connect();
    db::Transaction tx(*d);
    db::TIBQuery q(d.get(), &tx, "q");
    q.SetSQLText(kSql);
    q.Prepare();
    BareStore b(fixture().file->Name(), kSql);
    bool ok = true;
    std::printf("\n%d rows x 10 columns, %d interleaved rounds each:\n", kRows, rounds);
    for (const bool read : {false, true}) {
        std::vector<double> programa, piso;
        std::int64_t sum = 0;
        double dsum = 0;
        auto umPrograma = [&] {
            const auto t0 = benchsupport::Clock::now();
            if (QueryOpenWalk(q, read, sum, dsum) != kRows) std::abort();
            programa.push_back(benchsupport::MsSince(t0));
        };
        auto umPiso = [&] {
            const auto t0 = benchsupport::Clock::now();
            if (BareOpenWalk(b, read, sum, dsum) != kRows) std::abort();
            piso.push_back(benchsupport::MsSince(t0));
        };
        // One untimed round of each (pages cached, fields made): both must read the same values.
        std::int64_t somaPrograma = 0, somaPiso = 0;
        double dPrograma = 0, dPiso = 0;
        QueryOpenWalk(q, read, somaPrograma, dPrograma);
        BareOpenWalk(b, read, somaPiso, dPiso);
        if (somaPrograma != somaPiso || dPrograma != dPiso) {
            std::printf("the floor read other values: %lld / %.6f beside %lld / %.6f\n",
                        static_cast<long long>(somaPiso), dPiso, static_cast<long long>(somaPrograma), dPrograma);
            return false;
        }
        for (int r = 0; r < rounds; ++r) {
            if (r % 2) {
                umPiso();
                umPrograma();
            } else {
                umPrograma();
                umPiso();
            }
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(dsum);
        ok = benchsupport::ReportBesideFloor(
                 read ? "open, walk and read every field: " : "open and walk:                   ",
                 benchsupport::MedianMean(programa), benchsupport::MedianMean(piso), kLimiteMs, 1.2) &&
             ok;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const char* reps = std::getenv("RODERAD_BENCH_REPS");
    return InterleavedWalks(reps ? std::max(1, std::atoi(reps)) : 11) ? 0 : 2;
}
