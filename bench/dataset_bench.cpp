// The dataset layer beside the bare Firebird OO API, same SQL, same run:
//   Open_BareApi          the floor: fetchNext into one buffer, every column read in place
//   Open_QueryWalk        TIBQuery: open (every row into memory) and walk First..Eof
//   Open_QueryWalkRead    the same, reading every field of every record
//   Memory_Dataset        bytes held by a 100,000 x 10 dataset ("bytes") beside the
//                         raw size of its values ("raw"); "ratio" = bytes / raw
//   Apply_Bare            1,000 updates through one prepared statement
//   Apply_Cached          1,000 cached records written by TIBQuery::ApplyUpdates
//                         through the update object (the edits are not timed)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "db/Firebird.h"
#include "db/Query.h"
#include "support/BareFirebird.h"
#include "support/BenchDatabase.h"
#include "support/TestDatabase.h"

namespace {

constexpr int kRows = 100000;
constexpr int kUpdates = 1000;
const char* const kSql = "select ID, NOME, VAL, QTD, DT, COD, FLAG, BIG, VAL4, DESCR from B_DS_ROWS";

struct Fixture {
    std::unique_ptr<testsupport::TestDatabase> file =
        benchsupport::MakeRowsDatabase("bench_dataset", "B_DS_ROWS", kRows, kSql);
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void Open_BareApi(benchmark::State& state) {
    benchsupport::BareFetchBenchmark(state, fixture().file->Name(), kSql, kRows);
}

// kSql through one prepared TIBQuery: every iteration opens it, walk(q, sum,
// dsum) goes through the records and returns how many it visited, and the
// query is closed.
template <typename Walk>
void QueryBenchmark(benchmark::State& state, Walk walk) {
    auto d = fixture().file->Connect();
    db::Transaction tx(*d);
    db::TIBQuery q(d.get(), &tx, "q");
    q.SetSQLText(kSql);
    q.Prepare();
    for (auto _ : state) {
        q.Open();
        std::int64_t sum = 0;
        double dsum = 0;
        const std::int64_t rows = walk(q, sum, dsum);
        q.Close();
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(dsum);
        state.counters["rows"] = static_cast<double>(rows);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void Open_QueryWalk(benchmark::State& state) {
    QueryBenchmark(state, [](db::TIBQuery& q, std::int64_t& sum, double&) {
        db::TField& id = q.FieldByName("ID");
        std::int64_t rows = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            ++rows;
            sum += id.AsInteger();
        }
        return rows;
    });
}

void Open_QueryWalkRead(benchmark::State& state) {
    QueryBenchmark(state, [](db::TIBQuery& q, std::int64_t& sum, double& dsum) {
        std::vector<db::TField*> f;
        for (int i = 0; i < q.FieldCount(); ++i) f.push_back(&q.Fields()[i]);
        std::int64_t rows = 0;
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
    });
}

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
    state.counters["ratio"] = bytes / raw;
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
BENCHMARK(Open_QueryWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Open_QueryWalkRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Memory_Dataset)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Apply_Bare)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(Apply_Cached)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
