// Applying 1,000 row updates through the business-object path beside the same
// prepared statement run bare, in the same run, on the same rows.
//   Apply_BareApi         the floor: the Firebird OO API, one prepared UPDATE, 1,000 executes
//   Apply_BareApiCounted  the same, also reading each execute's affected-row count (one more
//                         round trip to the server, which every checked write needs)
//   Apply_Statement       db::Statement, prepared once, 1,000 executes
//   Apply_BizObjUpdateSQL a TDataSetBizObj: Edit / set / Post per row; each post applies the
//                         cached update at once through the update object (IBUpdateSQL1)
//   Apply_BizObjUpdater   the same module written by TTableDataUpdater.UpdateRecord from its
//                         update-record hook (statement built per row, guarded by old values)
// Each iteration updates the 1,000 rows once and is committed outside the timing.
// The summary at the end prints each figure per 1,000 rows beside the floor.
#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/Firebird.h"
#include "dmConnection.h"
#include "support/TestDatabase.h"
#include "uDataSetBizObj.h"
#include "uTableDataUpdater.h"

namespace {

constexpr int kRows = 1000;
const char* const kUpdateSql = "update B_BIZ set NOME = :NOME, VAL = :VAL where ID = :OLD_ID";
const char* const kBareSql = "update B_BIZ set NOME = ?, VAL = ? where ID = ?";

struct Fixture {
    std::unique_ptr<testsupport::TestDatabase> file;
    std::string user, password;
    Fixture() {
        file = std::make_unique<testsupport::TestDatabase>("bench_bizobj");
        for (const auto& line : testsupport::ConnectionParams()) {
            const auto eq = line.find('=');
            if (line.compare(0, eq, "user_name") == 0) user = line.substr(eq + 1);
            if (line.compare(0, eq, "password") == 0) password = line.substr(eq + 1);
        }
        auto d = file->Connect();
        db::Transaction tx(*d);
        tx.Start();
        d->ExecuteImmediate(tx, "create table B_BIZ (ID integer not null primary key, NOME varchar(40), "
                                "VAL numeric(15,2), GRUPO integer)");
        tx.Commit();
        tx.Start();
        d->ExecuteImmediate(tx, "execute block as declare i integer = 0; begin while (i < " +
                                    std::to_string(kRows) +
                                    ") do begin insert into B_BIZ values (:i, 'Linha ' || :i, :i, 1); "
                                    "i = i + 1; end end");
        tx.Commit();
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Reads every row in a transaction of its own, so that the record versions left
// by the previous benchmark are collected before the next one is timed.
void Varrer() {
    auto d = fixture().file->Connect();
    db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
    db::Statement st(*d, tx, "select ID, NOME, VAL from B_BIZ");
    st.Open();
    while (st.Fetch()) {
    }
    st.Close();
    tx.Commit();
}

// Mean seconds per iteration of each benchmark, for the summary.
std::map<std::string, double>& results() {
    static std::map<std::string, double> r;
    return r;
}

using Clock = std::chrono::steady_clock;

void Record(benchmark::State& state, const char* name, double total) {
    if (state.iterations() > 0) results()[name] = total / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kRows);
}

std::string Nome(int round, int i) { return "R" + std::to_string(round) + " linha " + std::to_string(i); }

// checkRows: also ask the server how many rows each execute changed (what the
// update object must do to refuse a write that changed no row or several).
void BareApi(benchmark::State& state, bool checkRows, const char* rotulo) {
    Varrer();
    using namespace Firebird;
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    IUtil* util = master->getUtilInterface();
    IXpbBuilder* dpb = util->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, fixture().user.c_str());
    dpb->insertString(&st, isc_dpb_password, fixture().password.c_str());
    dpb->insertString(&st, isc_dpb_lc_ctype, "ISO8859_1");
    const std::string name = fixture().file->Name();
    IAttachment* att = master->getDispatcher()->attachDatabase(&st, name.c_str(), dpb->getBufferLength(&st),
                                                               dpb->getBuffer(&st));
    dpb->dispose();
    const unsigned char tpbItems[] = {isc_tpb_version3, isc_tpb_read_committed, isc_tpb_rec_version,
                                      isc_tpb_nowait, isc_tpb_write};
    ITransaction* tra = att->startTransaction(&st, sizeof tpbItems, tpbItems);
    IStatement* stmt = att->prepare(&st, tra, 0, kBareSql, SQL_DIALECT_V6, 0);
    IMessageMetadata* in = stmt->getInputMetadata(&st);
    std::vector<unsigned char> buf(in->getMessageLength(&st));
    const unsigned offNome = in->getOffset(&st, 0), offVal = in->getOffset(&st, 1), offId = in->getOffset(&st, 2);
    for (unsigned i = 0; i < 3; ++i) std::memset(&buf[in->getNullOffset(&st, i)], 0, 2);
    const unsigned maxNome = in->getLength(&st, 0);
    int round = 0;
    double total = 0;
    for (auto _ : state) {
        ++round;
        const auto t0 = Clock::now();
        for (int i = 0; i < kRows; ++i) {
            const std::string nome = Nome(round, i);
            const std::uint16_t len = static_cast<std::uint16_t>(std::min<std::size_t>(nome.size(), maxNome));
            std::memcpy(&buf[offNome], &len, 2);
            std::memcpy(&buf[offNome + 2], nome.data(), len);
            const std::int64_t val = static_cast<std::int64_t>(round) * 100;
            std::memcpy(&buf[offVal], &val, 8);
            const std::int32_t id = i;
            std::memcpy(&buf[offId], &id, 4);
            stmt->execute(&st, tra, in, buf.data(), nullptr, nullptr);
            if (checkRows && stmt->getAffectedRecords(&st) != 1) state.SkipWithError("row not updated");
        }
        const double dt = std::chrono::duration<double>(Clock::now() - t0).count();
        total += dt;
        state.SetIterationTime(dt);
        tra->commitRetaining(&st);
    }
    Record(state, rotulo, total);
    in->release();
    stmt->free(&st);
    tra->commit(&st);
    att->detach(&st);
    st.dispose();
}

void Apply_BareApi(benchmark::State& state) { BareApi(state, false, "Apply_BareApi"); }
void Apply_BareApiCounted(benchmark::State& state) { BareApi(state, true, "Apply_BareApiCounted"); }

void Apply_Statement(benchmark::State& state) {
    Varrer();
    auto d = fixture().file->Connect();
    db::Transaction tx(*d, {"read_committed", "rec_version", "nowait"});
    db::Statement st(*d, tx, kUpdateSql);
    st.Prepare();
    int round = 0;
    double total = 0;
    for (auto _ : state) {
        ++round;
        const auto t0 = Clock::now();
        for (int i = 0; i < kRows; ++i) {
            st.SetParam("NOME", rtl::Variant(Nome(round, i)));
            st.SetParam("VAL", rtl::Variant(rtl::Currency::FromInt(round)));
            st.SetParam("OLD_ID", rtl::Variant(i));
            st.Execute();
            if (st.RowsAffected() != 1) state.SkipWithError("row not updated");
        }
        const double dt = std::chrono::duration<double>(Clock::now() - t0).count();
        total += dt;
        state.SetIterationTime(dt);
        tx.CommitRetaining();
    }
    tx.Commit();
    Record(state, "Apply_Statement", total);
}

// A business object over B_BIZ, written through its update object or through the table updater.
class TBenchBizObj : public brevanto::TDataSetBizObj {
public:
    explicit TBenchBizObj(bool updater) {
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
        qryDados.OrderByClause = ordem;
        qryDados.RebuildSQL();
        qryDados.Open();
        return !qryDados.IsEmpty();
    }
};

void RunBizObj(benchmark::State& state, bool updater, const char* name) {
    Varrer();
    using brevanto::Connection;
    Connection = std::make_unique<brevanto::TConnection>(fixture().user, fixture().password);
    Connection->SetDatabaseName(fixture().file->Name());
    Connection->Conectar();
    {
        TBenchBizObj m(updater);
        m.AbrirLista("ID", -1);
        int round = 0;
        double total = 0;
        for (auto _ : state) {
            ++round;
            int i = 0;
            const auto t0 = Clock::now();
            for (m.First(); m.NotEof(); m.Next()) {
                m.Edit();
                m.FieldByName("NOME").SetAsString(Nome(round, i++));
                m.FieldByName("VAL").SetAsCurrency(rtl::Currency::FromInt(round));
                m.Gravar();
            }
            const double dt = std::chrono::duration<double>(Clock::now() - t0).count();
            total += dt;
            state.SetIterationTime(dt);
            if (i != kRows) state.SkipWithError("not every row was visited");
            Connection->SessaoPadrao()->CommitRetaining();
        }
        Record(state, name, total);
    }
    Connection.reset();
}

void Apply_BizObjUpdateSQL(benchmark::State& state) { RunBizObj(state, false, "Apply_BizObjUpdateSQL"); }
void Apply_BizObjUpdater(benchmark::State& state) { RunBizObj(state, true, "Apply_BizObjUpdater"); }

BENCHMARK(Apply_BareApi)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(Apply_BareApiCounted)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(Apply_Statement)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(Apply_BizObjUpdateSQL)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(Apply_BizObjUpdater)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto& r = results();
    const auto floor = r.find("Apply_BareApi");
    std::printf("\n%d row updates, ms per %d rows (ratio to the bare OO API floor):\n", kRows, kRows);
    for (const auto& [name, secs] : r) {
        if (floor != r.end() && floor->second > 0)
            std::printf("  %-24s %9.2f ms  x%.2f\n", name.c_str(), secs * 1000, secs / floor->second);
        else
            std::printf("  %-24s %9.2f ms\n", name.c_str(), secs * 1000);
    }
    return 0;
}
