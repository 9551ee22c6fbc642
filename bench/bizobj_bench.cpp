// Applying 1,000 row updates through the business-object path beside the same
// prepared statement run bare, in the same run, on the same rows.
//
// Paths (each one round = the 1,000 rows updated once, then a full commit outside the timing):
//   bare OO API           the Firebird OO API, one prepared UPDATE, 1,000 executes
//   bare OO API + count   the same, also reading each execute's affected-row count (one more
//                         round trip, which every write checked for "exactly one row" needs)
//   bare OO API, block    the same UPDATE inside an EXECUTE BLOCK that returns ROW_COUNT:
//                         the count comes back with the execution (what db::Statement does)
//   The floor is the faster of the two bare forms without the extra round trip: on this
//   server either may be the faster one, depending on the state of the rows' versions.
//   db::Statement         the database layer's statement, prepared once, counting its rows
//                         with the execution (SetCountRows), each execute checked for one row
//   bizobj update object  a TDataSetBizObj: Edit / set / Post (Gravar) per row; each post applies
//                         the cached update at once through its update object
//   bizobj table updater  the same module written by TTableDataUpdater.UpdateRecord from its
//                         update-record hook (statement built per row, guarded by old values)
//
// The machine is shared and noisy, so the paths run interleaved: every benchmark
// iteration runs one round of each path in turn. The summary prints the three
// bare forms' medians for information, then each program path's median beside
// the floor's median with their ratio. Each path writes rows of its
// own (a GRUPO of its own), so none updates rows whose old versions another
// path has just left. Every round runs in a transaction of its own, started
// just before it and committed right after (untimed): a transaction left open
// across the other paths' rounds would keep their old record versions alive. A
// full read collects the old versions before the next round.
#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "brevanto/dmConnection.h"
#include "brevanto/uDataSetBizObj.h"
#include "brevanto/uTableDataUpdater.h"
#include "db/Firebird.h"
#include "support/BareFirebird.h"
#include "support/BenchDatabase.h"
#include "support/BenchReport.h"
#include "support/TestDatabase.h"

namespace {

constexpr int kRows = 1000;
constexpr int kPaths = 6;
// A round of any path must stay under this (ms).
constexpr double kLimiteMs = 1000.0;
const char* const kUpdateSql = "update B_BIZ set NOME = :NOME, VAL = :VAL where ID = :OLD_ID";
const char* const kBareSql = "update B_BIZ set NOME = ?, VAL = ? where ID = ?";
const char* const kBareBlock =
    "execute block (NOME varchar(40) character set ISO8859_1 = ?, VAL numeric(15,2) = ?, ID integer = ?) "
    "returns (N integer) as begin update B_BIZ set NOME = :NOME, VAL = :VAL where ID = :ID; N = row_count; "
    "suspend; end";

using benchsupport::Clock;

std::string Nome(int round, int i) { return "R" + std::to_string(round) + " linha " + std::to_string(i); }

struct Fixture {
    std::unique_ptr<testsupport::TestDatabase> file;
    std::string user, password;
    Fixture() {
        file = std::make_unique<testsupport::TestDatabase>("bench_bizobj");
        user = benchsupport::ConnectionParam("user_name");
        password = benchsupport::ConnectionParam("password");
        auto d = file->Connect();
        db::Transaction tx(*d);
        tx.Start();
        d->ExecuteImmediate(tx,
                            "create table B_BIZ (ID integer not null primary key, NOME varchar(40), "
                            "VAL numeric(15,2), GRUPO integer)");
        tx.Commit();
        tx.Start();
        d->ExecuteImmediate(tx, "execute block as declare i integer = 0; begin while (i < " +
                                    std::to_string(kRows * kPaths) +
                                    ") do begin insert into B_BIZ values (:i, 'Linha ' || :i, :i, :i / " +
                                    std::to_string(kRows) + "); i = i + 1; end end");
        tx.Commit();
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// One way of writing the 1,000 updates.
struct Path {
    std::string name;
    std::function<void(int round)> run;  // timed
    std::function<void()> begin;         // untimed
    std::function<void()> commit;        // untimed
    std::vector<double> ms;
};

// The bare Firebird OO API on an attachment of its own.
class BareApi {
public:
    enum Forma { Plain, CountAsked, Block };
    BareApi(Forma forma, int grupo) : forma_(forma), primeiro_(grupo * kRows), conn_(fixture().file->Name()) {
        Firebird::ThrowStatusWrapper& st = conn_.st;
        Begin();
        stmt_ = conn_.att->prepare(&st, conn_.tra, 0, forma == Block ? kBareBlock : kBareSql, SQL_DIALECT_V6, 0);
        out_ = stmt_->getOutputMetadata(&st);
        outBuf_.resize(out_->getMessageLength(&st));
        in_ = stmt_->getInputMetadata(&st);
        buf_.resize(in_->getMessageLength(&st));
        offNome_ = in_->getOffset(&st, 0);
        offVal_ = in_->getOffset(&st, 1);
        offId_ = in_->getOffset(&st, 2);
        for (unsigned i = 0; i < 3; ++i) std::memset(&buf_[in_->getNullOffset(&st, i)], 0, 2);
        maxNome_ = in_->getLength(&st, 0);
    }
    ~BareApi() {
        in_->release();
        out_->release();
        stmt_->free(&conn_.st);
        Commit();
    }
    void Begin() {
        if (!conn_.tra) conn_.Begin();
    }
    void Round(int round) {
        for (int i = 0; i < kRows; ++i) {
            const std::string nome = Nome(round, i);
            const std::uint16_t len = static_cast<std::uint16_t>(std::min<std::size_t>(nome.size(), maxNome_));
            std::memcpy(&buf_[offNome_], &len, 2);
            std::memcpy(&buf_[offNome_ + 2], nome.data(), len);
            const std::int64_t val = static_cast<std::int64_t>(round) * 100;
            std::memcpy(&buf_[offVal_], &val, 8);
            const std::int32_t id = primeiro_ + i;
            std::memcpy(&buf_[offId_], &id, 4);
            if (forma_ == Block) {
                stmt_->execute(&conn_.st, conn_.tra, in_, buf_.data(), out_, outBuf_.data());
                std::int32_t n = 0;
                std::memcpy(&n, &outBuf_[out_->getOffset(&conn_.st, 0)], 4);
                if (n != 1) throw std::runtime_error("row not updated");
                continue;
            }
            stmt_->execute(&conn_.st, conn_.tra, in_, buf_.data(), nullptr, nullptr);
            if (forma_ == CountAsked && stmt_->getAffectedRecords(&conn_.st) != 1)
                throw std::runtime_error("row not updated");
        }
    }
    void Commit() {
        if (!conn_.tra) return;
        conn_.tra->commit(&conn_.st);
        conn_.tra = nullptr;
    }

private:
    Forma forma_;
    int primeiro_;
    benchsupport::BareConnection conn_;
    Firebird::IStatement* stmt_ = nullptr;
    Firebird::IMessageMetadata* in_ = nullptr;
    Firebird::IMessageMetadata* out_ = nullptr;
    std::vector<unsigned char> outBuf_;
    std::vector<unsigned char> buf_;
    unsigned offNome_ = 0, offVal_ = 0, offId_ = 0, maxNome_ = 0;
};

// db::Statement on an attachment of its own.
class LayerStatement {
public:
    explicit LayerStatement(int grupo)
        : primeiro_(grupo * kRows),
          db_(fixture().file->Connect()),
          tx_(*db_, {"read_committed", "rec_version", "nowait"}),
          st_(*db_, tx_, kUpdateSql) {
        st_.SetCountRows(true);
        st_.Prepare();
    }
    ~LayerStatement() {
        if (tx_.InTransaction()) tx_.Commit();
    }
    void Round(int round) {
        for (int i = 0; i < kRows; ++i) {
            st_.SetParam("NOME", rtl::Variant(Nome(round, i)));
            st_.SetParam("VAL", rtl::Variant(rtl::Currency::FromInt(round)));
            st_.SetParam("OLD_ID", rtl::Variant(primeiro_ + i));
            st_.Execute();
            if (st_.RowsAffected() != 1) throw std::runtime_error("row not updated");
        }
    }
    void Begin() {
        if (!tx_.InTransaction()) tx_.Start();
    }
    void Commit() {
        if (tx_.InTransaction()) tx_.Commit();
    }

private:
    int primeiro_;
    std::unique_ptr<db::Database> db_;
    db::Transaction tx_;
    db::Statement st_;
};

// A business object over B_BIZ on the database and transaction given, written through
// its update object or through the table updater.
class TBenchBizObj : public brevanto::TDataSetBizObj {
public:
    TBenchBizObj(db::Database* database, db::Transaction* transaction, bool updater, int grupo)
        : TDataSetBizObj(database, transaction), grupo_(grupo) {
        qryDados.SelectList = "ID, NOME, VAL";
        qryDados.FromClause = "B_BIZ";
        IBUpdateSQL1.ModifySQL().SetText(kUpdateSql);
        if (updater)
            qryDados.OnUpdateRecord = [](db::TDataSet& ds, db::TUpdateKind k, db::TUpdateAction& a) {
                brevanto::TTableDataUpdater::UpdateRecord("B_BIZ", ds, k, a, "ID", "ID");
            };
    }
    bool AbrirLista(const std::string& ordem, std::int32_t) override {
        qryDados.Close();
        qryDados.WhereList.Clear();
        qryDados.WhereList.Add("GRUPO = " + std::to_string(grupo_));
        qryDados.OrderByClause = ordem;
        qryDados.RebuildSQL();
        qryDados.Open();
        return !qryDados.IsEmpty();
    }
    void Round(int round) {
        int i = 0;
        for (First(); NotEof(); Next()) {
            Edit();
            FieldByName("NOME").SetAsString(Nome(round, i++));
            FieldByName("VAL").SetAsCurrency(rtl::Currency::FromInt(round));
            Gravar();
        }
        if (i != kRows) throw std::runtime_error("not every row was visited");
    }

private:
    int grupo_;
};

std::vector<Path>& paths() {
    static std::vector<Path> p;
    return p;
}

void Apply_Interleaved(benchmark::State& state) {
    using brevanto::Connection;
    Connection = std::make_unique<brevanto::TConnection>(fixture().user, fixture().password);
    Connection->SetDatabaseName(fixture().file->Name());
    Connection->Conectar();
    auto beginDefault = [] {
        if (!Connection->Transaction().InTransaction()) Connection->Transaction().Start();
    };
    auto commitDefault = [] {
        if (Connection->Transaction().InTransaction()) Connection->Transaction().Commit();
    };
    {
        BareApi bare(BareApi::Plain, 0), counted(BareApi::CountAsked, 1), block(BareApi::Block, 5);
        LayerStatement layer(2);
        TBenchBizObj viaUpdateSql(&Connection->Database(), &Connection->Transaction(), false, 3),
            viaUpdater(&Connection->Database(), &Connection->Transaction(), true, 4);
        // Each module reopens before its round (untimed): the other paths changed the rows.
        auto& p = paths();
        p.clear();
        bare.Commit();
        counted.Commit();
        block.Commit();
        layer.Commit();
        commitDefault();
        p.push_back({"bare OO API", [&](int r) { bare.Round(r); }, [&] { bare.Begin(); }, [&] { bare.Commit(); }, {}});
        p.push_back({"bare OO API + count",
                     [&](int r) { counted.Round(r); },
                     [&] { counted.Begin(); },
                     [&] { counted.Commit(); },
                     {}});
        p.push_back({"bare OO API, block",
                     [&](int r) { block.Round(r); },
                     [&] { block.Begin(); },
                     [&] { block.Commit(); },
                     {}});
        p.push_back(
            {"db::Statement", [&](int r) { layer.Round(r); }, [&] { layer.Begin(); }, [&] { layer.Commit(); }, {}});
        p.push_back({"bizobj update object", [&](int r) { viaUpdateSql.Round(r); }, beginDefault, commitDefault, {}});
        p.push_back({"bizobj table updater", [&](int r) { viaUpdater.Round(r); }, beginDefault, commitDefault, {}});
        // Before every round (untimed): a full read in a transaction of its own,
        // so the versions the previous round left are collected before the next
        // path is timed, and the modules reopen (the other paths changed the rows).
        auto scanDb = fixture().file->Connect();
        auto reopen = [&](std::size_t k) {
            db::Transaction tx(*scanDb, {"read_committed", "rec_version", "nowait"});
            db::Statement scan(*scanDb, tx, "select ID, NOME, VAL from B_BIZ");
            scan.Open();
            while (scan.Fetch()) {
            }
            scan.Close();
            tx.Commit();
            p[k].begin();
            if (k == 4) viaUpdateSql.AbrirLista("ID", -1);
            if (k == 5) viaUpdater.AbrirLista("ID", -1);
        };
        int round = 0;
        // One untimed round of each path: statements prepared, pages cached.
        for (std::size_t k = 0; k < p.size(); ++k) {
            reopen(k);
            p[k].run(++round);
            p[k].commit();
        }
        for (auto _ : state) {
            double total = 0;
            for (std::size_t k = 0; k < p.size(); ++k) {
                reopen(k);
                const auto t0 = Clock::now();
                p[k].run(++round);
                const double ms = benchsupport::MsSince(t0);
                p[k].commit();
                p[k].ms.push_back(ms);
                total += ms;
            }
            state.SetIterationTime(total / 1000.0);
        }
    }
    Connection.reset();
    state.SetItemsProcessed(state.iterations() * kRows * static_cast<std::int64_t>(paths().size()));
}

BENCHMARK(Apply_Interleaved)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto& p = paths();
    if (p.empty()) return 0;
    // The floor: the faster bare form that needs no extra round trip.
    const double floor = std::min(benchsupport::MedianMean(p[0].ms), benchsupport::MedianMean(p[2].ms));
    std::printf("\n%d row updates per round, %zu interleaved rounds per path.\n", kRows, p[0].ms.size());
    // The bare forms, for information: their medians only, the floor being the faster of
    // the plain and block forms.
    std::printf("bare forms (the floor is the faster of \"%s\" and \"%s\"): median ms per round\n", p[0].name.c_str(),
                p[2].name.c_str());
    for (std::size_t k = 0; k < 3; ++k)
        std::printf("  %-22s %9.2f ms\n", p[k].name.c_str(), benchsupport::MedianMean(p[k].ms));
    // The program's paths against the floor.
    bool ok = true;
    for (std::size_t k = 3; k < p.size(); ++k) {
        char prefixo[64];
        std::snprintf(prefixo, sizeof prefixo, "%-22s ", p[k].name.c_str());
        ok = benchsupport::ReportBesideFloor(prefixo, benchsupport::MedianMean(p[k].ms), floor, kLimiteMs, 1.2) && ok;
    }
    return ok ? 0 : 2;
}
