// Fetch of 100,000 rows of 10 columns: our statement layer beside the bare
// Firebird OO API running the same SQL on the same database, in the same run.
//   Fetch_BareApi       the floor: fetchNext into one buffer, columns read in place
//   Fetch_Typed         db::Statement with the typed accessors (texts converted to UTF-8)
//   Fetch_Variant       db::Statement::Value for every column (what a dataset stores)
#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <cstring>
#include <memory>
#include <string>

#include "db/Firebird.h"
#include "support/TestDatabase.h"

namespace {

constexpr int kRows = 100000;
const char* const kSql =
    "select ID, NOME, VAL, QTD, DT, COD, FLAG, BIG, VAL4, DESCR from B_ROWS";

struct Fixture {
    std::unique_ptr<testsupport::TestDatabase> file;
    Fixture() {
        file = std::make_unique<testsupport::TestDatabase>("bench_fetch");
        auto d = file->Connect();
        db::Transaction tx(*d);
        tx.Start();
        d->ExecuteImmediate(tx,
                            "create table B_ROWS (ID integer not null primary key, NOME varchar(40), "
                            "VAL numeric(15,2), QTD double precision, DT timestamp, COD char(10), FLAG boolean, "
                            "BIG bigint, VAL4 numeric(18,4), DESCR varchar(60))");
        tx.Commit();
        tx.Start();
        d->ExecuteImmediate(tx,
                            "execute block as declare i integer = 0; begin "
                            "while (i < " + std::to_string(kRows) + ") do begin "
                            "insert into B_ROWS values (:i, 'Cliente ' || :i, :i * 1.25, :i / 3.0, "
                            "dateadd(:i second to timestamp '2024-01-01 00:00:00'), 'C' || mod(:i, 1000), "
                            "mod(:i, 2) = 0, :i * 1000003, :i * 0.0001, 'Descrição do produto número ' || :i); "
                            "i = i + 1; end end");
        tx.Commit();
        // Warm the server's page cache so that the first benchmark is not penalised.
        db::Statement q(*d, tx, kSql);
        q.Open();
        while (q.Fetch()) {
        }
        tx.Commit();
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void Fetch_BareApi(benchmark::State& state) {
    using namespace Firebird;
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    IProvider* prov = master->getDispatcher();
    IUtil* util = master->getUtilInterface();
    IXpbBuilder* dpb = util->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    for (const auto& line : testsupport::ConnectionParams()) {
        auto eq = line.find('=');
        std::string name = line.substr(0, eq), value = line.substr(eq + 1);
        if (name == "user_name") dpb->insertString(&st, isc_dpb_user_name, value.c_str());
        else if (name == "password") dpb->insertString(&st, isc_dpb_password, value.c_str());
        else if (name == "lc_ctype") dpb->insertString(&st, isc_dpb_lc_ctype, value.c_str());
    }
    std::string name = fixture().file->Name();
    IAttachment* att = prov->attachDatabase(&st, name.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    dpb->dispose();
    ITransaction* tra = att->startTransaction(&st, 0, nullptr);
    IStatement* stmt = att->prepare(&st, tra, 0, kSql, SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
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
                    case SQL_LONG: { std::int32_t v; std::memcpy(&v, p, 4); sum += v; break; }
                    case SQL_INT64: { std::int64_t v; std::memcpy(&v, p, 8); sum += v; break; }
                    case SQL_DOUBLE: { double v; std::memcpy(&v, p, 8); sum += static_cast<std::int64_t>(v); break; }
                    case SQL_TIMESTAMP: { std::int32_t v; std::memcpy(&v, p, 4); sum += v; break; }
                    case SQL_BOOLEAN: sum += *p; break;
                    case SQL_VARYING: {
                        std::uint16_t l;
                        std::memcpy(&l, p, 2);
                        text.assign(reinterpret_cast<const char*>(p + 2), l);
                        sum += static_cast<std::int64_t>(text.size());
                        break;
                    }
                    case SQL_TEXT: text.assign(reinterpret_cast<const char*>(p), 10); sum += 10; break;
                    default: break;
                }
            }
        }
        rs->close(&st);
        benchmark::DoNotOptimize(sum);
        state.counters["rows"] = static_cast<double>(rows);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    stmt->free(&st);
    meta->release();
    tra->commit(&st);
    att->detach(&st);
    st.dispose();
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
