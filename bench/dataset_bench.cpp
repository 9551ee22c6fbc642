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
#include <firebird/Interface.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "db/Firebird.h"
#include "db/Query.h"
#include "support/TestDatabase.h"

namespace {

constexpr int kRows = 100000;
constexpr int kUpdates = 1000;
const char* const kSql = "select ID, NOME, VAL, QTD, DT, COD, FLAG, BIG, VAL4, DESCR from B_DS_ROWS";

struct Fixture {
    std::unique_ptr<testsupport::TestDatabase> file;
    Fixture() {
        file = std::make_unique<testsupport::TestDatabase>("bench_dataset");
        auto d = file->Connect();
        db::Transaction tx(*d);
        tx.Start();
        d->ExecuteImmediate(tx,
                            "create table B_DS_ROWS (ID integer not null primary key, NOME varchar(40), "
                            "VAL numeric(15,2), QTD double precision, DT timestamp, COD char(10), FLAG boolean, "
                            "BIG bigint, VAL4 numeric(18,4), DESCR varchar(60))");
        tx.Commit();
        tx.Start();
        d->ExecuteImmediate(tx,
                            "execute block as declare i integer = 0; begin "
                            "while (i < " + std::to_string(kRows) + ") do begin "
                            "insert into B_DS_ROWS values (:i, 'Cliente ' || :i, :i * 1.25, :i / 3.0, "
                            "dateadd(:i second to timestamp '2024-01-01 00:00:00'), 'C' || mod(:i, 1000), "
                            "mod(:i, 2) = 0, :i * 1000003, :i * 0.0001, 'Descrição do produto número ' || :i); "
                            "i = i + 1; end end");
        tx.Commit();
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

void Open_BareApi(benchmark::State& state) {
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

void Open_QueryWalk(benchmark::State& state) {
    auto d = fixture().file->Connect();
    db::Transaction tx(*d);
    db::TIBQuery q(d.get(), &tx, "q");
    q.SetSQLText(kSql);
    q.Prepare();
    for (auto _ : state) {
        q.Open();
        db::TField& id = q.FieldByName("ID");
        std::int64_t rows = 0, sum = 0;
        for (q.First(); !q.Eof(); q.Next()) {
            ++rows;
            sum += id.AsInteger();
        }
        q.Close();
        benchmark::DoNotOptimize(sum);
        state.counters["rows"] = static_cast<double>(rows);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void Open_QueryWalkRead(benchmark::State& state) {
    auto d = fixture().file->Connect();
    db::Transaction tx(*d);
    db::TIBQuery q(d.get(), &tx, "q");
    q.SetSQLText(kSql);
    q.Prepare();
    for (auto _ : state) {
        q.Open();
        std::vector<db::TField*> f;
        for (int i = 0; i < q.FieldCount(); ++i) f.push_back(&q.Fields()[i]);
        std::int64_t rows = 0, sum = 0;
        double dsum = 0;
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
        q.Close();
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(dsum);
        state.counters["rows"] = static_cast<double>(rows);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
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
                if (widths[c] > 0) raw += widths[c];
                else { s.ReadString(c, text); raw += static_cast<double>(text.size()); }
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
