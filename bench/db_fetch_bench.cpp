// Fetch of 100,000 rows of 10 columns: our statement layer beside the bare
// Firebird OO API running the same SQL on the same database, in the same run.
//   Fetch_BareApi       the floor: fetchNext into one buffer, columns read in place
//   Fetch_Typed         db::Statement with the typed accessors (texts converted to UTF-8)
//   Fetch_Variant       db::Statement::Value for every column (what a dataset stores)
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "db/Firebird.h"
#include "support/BareFirebird.h"
#include "support/BenchDatabase.h"
#include "support/TestDatabase.h"

namespace {

constexpr int kRows = 100000;
const char* const kSql = "select ID, NOME, VAL, QTD, DT, COD, FLAG, BIG, VAL4, DESCR from B_ROWS";

struct Fixture {
    std::unique_ptr<testsupport::TestDatabase> file =
        benchsupport::MakeRowsDatabase("bench_fetch", "B_ROWS", kRows, kSql);
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void Fetch_BareApi(benchmark::State& state) {
    benchsupport::BareFetchBenchmark(state, fixture().file->Name(), kSql, kRows);
}

void Fetch_Typed(benchmark::State& state) {
    auto d = fixture().file->Connect();
    db::Transaction tx(*d);
    db::Statement q(*d, tx, kSql);
    std::string text;
    for (auto _ : state) {
        q.Open();
        std::int64_t rows = 0, sum = 0;
        double dsum = 0;
        while (q.Fetch()) {
            ++rows;
            sum += q.AsInt64(0);
            q.ReadString(1, text);
            sum += static_cast<std::int64_t>(text.size());
            sum += q.AsCurrency(2).raw;
            dsum += q.AsDouble(3);
            dsum += q.AsDateTime(4);
            q.ReadString(5, text);
            sum += q.AsBoolean(6);
            sum += q.AsInt64(7);
            sum += q.AsCurrency(8).raw;
            q.ReadString(9, text);
            sum += static_cast<std::int64_t>(text.size());
        }
        q.Close();
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(dsum);
        state.counters["rows"] = static_cast<double>(rows);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void Fetch_Variant(benchmark::State& state) {
    auto d = fixture().file->Connect();
    db::Transaction tx(*d);
    db::Statement q(*d, tx, kSql);
    const int cols = q.ColumnCount();
    std::vector<rtl::Variant> row(cols);
    for (auto _ : state) {
        q.Open();
        std::int64_t rows = 0;
        while (q.Fetch()) {
            ++rows;
            for (int c = 0; c < cols; ++c) row[c] = q.Value(c);
            benchmark::DoNotOptimize(row.data());
        }
        q.Close();
        state.counters["rows"] = static_cast<double>(rows);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(Fetch_BareApi)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Fetch_Typed)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Fetch_Variant)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
