// Fetch of 100,000 rows of 10 columns: our statement layer beside the bare
// Firebird OO API running the same SQL on the same database, in the same run.
//   Fetch_BareApi       the floor: fetchNext into one buffer, columns read in place,
//                       texts converted to UTF-8
//   Fetch_Typed         db::Statement with the typed accessors (texts converted to UTF-8)
//   Fetch_Variant       db::Statement::Value for every column (what a dataset stores)
// After these, each statement line runs again interleaved with the floor
// (RODERAD_BENCH_REPS rounds, 11 by default; which goes first alternates) and
// prints the program's median beside the floor's with their ratio. The floor
// converts the texts from the connection's ISO8859_1 to UTF-8, as the
// statement must (the program works in UTF-8).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/Firebird.h"
#include "support/BareFirebird.h"
#include "support/BenchDatabase.h"
#include "support/BenchReport.h"
#include "support/TestDatabase.h"

namespace {

constexpr int kRows = 100000;
// A fetch of the kRows rows must stay under this (ms).
constexpr double kLimiteMs = 2000.0;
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

// One fetch of every row through the typed accessors; returns the row count.
std::int64_t TypedRound(db::Statement& q, std::string& text, std::int64_t& sum, double& dsum) {
    q.Open();
    std::int64_t rows = 0;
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
    return rows;
}

// One fetch of every row, each column taken as a Variant; returns the row count.
std::int64_t VariantRound(db::Statement& q, std::vector<rtl::Variant>& row) {
    q.Open();
    std::int64_t rows = 0;
    const int cols = static_cast<int>(row.size());
    while (q.Fetch()) {
        ++rows;
        for (int c = 0; c < cols; ++c) row[static_cast<std::size_t>(c)] = q.Value(c);
        benchmark::DoNotOptimize(row.data());
    }
    q.Close();
    return rows;
}

void Fetch_Typed(benchmark::State& state) {
    auto d = fixture().file->Connect();
    db::Transaction tx(*d);
    db::Statement q(*d, tx, kSql);
    std::string text;
    for (auto _ : state) {
        std::int64_t sum = 0;
        double dsum = 0;
        const std::int64_t rows = TypedRound(q, text, sum, dsum);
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
    std::vector<rtl::Variant> row(static_cast<std::size_t>(q.ColumnCount()));
    for (auto _ : state) {
        const std::int64_t rows = VariantRound(q, row);
        state.counters["rows"] = static_cast<double>(rows);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Each statement line interleaved with the floor, rounds rounds each (which
// goes first alternates); prints the ratio lines.
bool Interleaved(int rounds) {
    auto d = fixture().file->Connect();
    db::Transaction tx(*d);
    db::Statement q(*d, tx, kSql);
    benchsupport::BareFetch bare(fixture().file->Name(), kSql);
    std::string text;
    std::vector<rtl::Variant> row(static_cast<std::size_t>(q.ColumnCount()));
    std::int64_t sum = 0;
    double dsum = 0;
    const std::function<std::int64_t()> typed = [&] { return TypedRound(q, text, sum, dsum); };
    const std::function<std::int64_t()> variant = [&] { return VariantRound(q, row); };
    struct Linha {
        const char* nome;
        const std::function<std::int64_t()>& run;
    };
    std::printf("\n%d rows x 10 columns, %d interleaved rounds each:\n", kRows, rounds);
    bool ok = true;
    for (const Linha& l : {Linha{"typed accessors:  ", typed}, Linha{"Variant values:   ", variant}}) {
        std::vector<double> programa, piso;
        auto umPrograma = [&] {
            const auto t0 = benchsupport::Clock::now();
            if (l.run() != kRows) std::abort();
            programa.push_back(benchsupport::MsSince(t0));
        };
        auto umPiso = [&] {
            const auto t0 = benchsupport::Clock::now();
            if (bare.Round(sum) != kRows) std::abort();
            piso.push_back(benchsupport::MsSince(t0));
        };
        l.run();  // untimed: pages cached
        bare.Round(sum);
        for (int r = 0; r < rounds; ++r) {
            if (r % 2) {
                umPiso();
                umPrograma();
            } else {
                umPrograma();
                umPiso();
            }
        }
        ok = benchsupport::ReportBesideFloor(l.nome, benchsupport::MedianMean(programa), benchsupport::MedianMean(piso),
                                             kLimiteMs, 1.2) &&
             ok;
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(dsum);
    return ok;
}

BENCHMARK(Fetch_BareApi)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Fetch_Typed)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Fetch_Variant)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const char* reps = std::getenv("RODERAD_BENCH_REPS");
    return Interleaved(reps ? std::max(1, std::atoi(reps)) : 11) ? 0 : 2;
}
