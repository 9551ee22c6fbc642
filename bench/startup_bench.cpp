// The start-up sequence from connect to ready-for-logon on the demo database,
// beside the bare Firebird OO API running the same statements against the same
// database in the same run.
//   Startup_Program   Tdm1's creation: connect, the run's row, clock, quote
//                     validity, parameters, version, the companies step (a
//                     stand-in that only names company "01"), the company's
//                     state, queueing the month-end inventory. The inventory
//                     itself runs in the background and is waited for outside
//                     the timing (the first run, untimed, generates the month).
//   Startup_BareApi   the floor: attach, the same SQL texts with literal values
//                     (the run's row, the attachment's context variable naming
//                     it, clock, quote validity, parameters, version, states),
//                     rows fetched into one buffer.
// After Google Benchmark's figures, the ratio line: medians of 25 starts of
// each, the program and the floor interleaved (alternating which goes first);
// target 1 s.
// Demo scale: RODERAD_BENCH_SCALE (default 1). The products area's demo rows
// are counted and printed ("produtos"): with no products generator the
// figure measures the sequence on the data that exists.
#include <benchmark/benchmark.h>
#include <firebird/Interface.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "brevanto/dm1.h"
#include "brevanto/dmConnection.h"
#include "brevanto/uConstantes.h"
#include "brevanto/uLocalConfig.h"
#include "brevanto/uObjetosGlobais.h"
#include "brevanto/uVersaoBD.h"
#include "db/Firebird.h"
#include "dbcreate/DbCreator.h"
#include "dbcreate/DemoData.h"
#include "demo/DemoConfig.h"
#include "ov_api/uBackgroundTasks.h"
#include "rtl/MainThread.h"
#include "support/BareFirebird.h"
#include "support/BenchReport.h"
#include "support/TestDatabase.h"

namespace {

int Escala() {
    const char* e = std::getenv("RODERAD_BENCH_SCALE");
    return e && std::atoi(e) > 0 ? std::atoi(e) : 1;
}

struct Fixture {
    std::string caminho;
    std::string pasta;
    std::int64_t produtos = 0;

    Fixture() {
        const int escala = Escala();
        // One demo database per schema, demo areas and scale, kept for later runs.
        std::string areas;
        for (const auto& [area, gerador] : dbcreate::DemoGenerators()) areas += area + ";";
        caminho = testsupport::TestDbDir() + "/bench_startup_" + std::to_string(dbcreate::SchemaHash()) + "_" +
                  std::to_string(std::hash<std::string>{}(areas)) + "_" + std::to_string(escala) + ".fdb";
        const auto credenciais = dbcreate::Credentials::FromEnvironment();
        if (!std::filesystem::exists(caminho)) {
            // Made under another name and renamed when complete.
            const std::string temporario = caminho + ".tmp";
            std::filesystem::remove(temporario);
            dbcreate::CreateDatabase("localhost:" + temporario, credenciais);
            {
                db::Database d("localhost:" + temporario, credenciais.Params());
                d.Connect();
                dbcreate::GenerateDemoData(d, escala);
            }
            std::filesystem::rename(temporario, caminho);
        }
        {
            db::Database d("localhost:" + caminho, credenciais.Params());
            d.Connect();
            db::Transaction tx(d);
            db::Statement st(d, tx, "select count(*) from produtos");
            try {
                st.Open();
                if (st.Fetch()) produtos = st.AsInt64(0);
                st.Close();
            } catch (const db::EDatabaseError&) {
            }
            tx.Commit();
        }
        char tmpl[] = "/tmp/roderad_bench_startup_XXXXXX";
        pasta = ::mkdtemp(tmpl);
        std::ofstream(pasta + "/bv_config.ini")
            << "[Data Location]\nservername=localhost\nbrevanto=" << caminho << "\nuser_name=" << credenciais.user
            << "\npassword=" << credenciais.password << "\n";
        brevanto::LerLocalizacaoDados(pasta);
        brevanto::DefinirVersaoPrograma(
            brevanto::TVersaoPrograma{static_cast<std::uint16_t>(dbcreate::demo::VersaoBancoDemoMajor),
                                      static_cast<std::uint16_t>(dbcreate::demo::VersaoBancoDemoMinor), 0,
                                      static_cast<std::uint16_t>(dbcreate::demo::VersaoBancoDemoBuild)});
        brevanto::SetServicosInicializacao(
            {[](const std::exception& e) { throw std::runtime_error(e.what()); }, {}, {}, {}, {}});
        brevanto::RegistrarPassoInicializacao(
            brevanto::TPassoInicializacao::Empresas,
            [](brevanto::Tdm1&) {
                brevanto::SetProvedorEmpresaAtual({[] { return std::string("01"); }, [] { return std::string("SP"); }});
            },
            [] { brevanto::SetProvedorEmpresaAtual({}); });
        // The first start generates the month's inventory; later ones find it done.
        Iniciar();
    }
    ~Fixture() { std::filesystem::remove_all(pasta); }

    static void Iniciar() {
        brevanto::InicializacaoConcluida = false;
        {
            brevanto::Tdm1 dm;
            if (!brevanto::InicializacaoConcluida) std::abort();
            core::BackgroundTaskRunner()->WaitAll();
        }
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// One start of the program, timed up to ready-for-logon; the inventory it
// queued is waited for and the module freed outside the figure. Negative when
// the start-up refused.
double PartidaPrograma() {
    brevanto::InicializacaoConcluida = false;
    const auto inicio = std::chrono::steady_clock::now();
    auto dm = std::make_unique<brevanto::Tdm1>();
    const auto fim = std::chrono::steady_clock::now();
    if (!brevanto::InicializacaoConcluida) return -1;
    core::BackgroundTaskRunner()->WaitAll();
    dm.reset();
    return std::chrono::duration<double, std::milli>(fim - inicio).count();
}

void Startup_Program(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        const double ms = PartidaPrograma();
        if (ms < 0) {
            state.SkipWithError("start-up refused");
            break;
        }
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["produtos"] = static_cast<double>(f.produtos);
}

// ---- the floor: the same statements through the bare client API ------------------------

using namespace Firebird;

// Runs the statement; a select is fetched to its end. Returns the first row's
// first column as a 32-bit integer (0 when none).
std::int32_t Run(benchsupport::BareConnection& b, ITransaction* tra, const std::string& sql) {
    ThrowStatusWrapper& st = b.st;
    IStatement* stmt = b.att->prepare(&st, tra, 0, sql.c_str(), SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA);
    std::int32_t primeiro = 0;
    if (stmt->getType(&st) == isc_info_sql_stmt_select) {
        IMessageMetadata* meta = stmt->getOutputMetadata(&st);
        std::vector<unsigned char> buf(meta->getMessageLength(&st));
        IResultSet* rs = stmt->openCursor(&st, tra, nullptr, nullptr, meta, 0);
        bool first = true;
        while (rs->fetchNext(&st, buf.data()) == IStatus::RESULT_OK) {
            if (first && (meta->getType(&st, 0) & ~1u) == SQL_LONG)
                std::memcpy(&primeiro, buf.data() + meta->getOffset(&st, 0), 4);
            if (first && (meta->getType(&st, 0) & ~1u) == SQL_INT64) {
                std::int64_t v;
                std::memcpy(&v, buf.data() + meta->getOffset(&st, 0), 8);
                primeiro = static_cast<std::int32_t>(v);
            }
            first = false;
        }
        rs->close(&st);
        meta->release();
    } else {
        stmt->execute(&st, tra, nullptr, nullptr, nullptr, nullptr);
    }
    stmt->free(&st);
    return primeiro;
}

// One start done bare, timed from attach to the last statement; the run's row
// closed and the attachment ended outside the figure.
double PartidaNua(const std::string& nome) {
    const auto inicio = std::chrono::steady_clock::now();
    benchsupport::BareConnection b;
    b.Attach(nome);
    ITransaction* padrao = b.Start();
    ITransaction* sessao = b.Start();
    const std::int32_t id = Run(b, sessao, "select gen_id(gen_mon_attachments_id, 1) from rdb$database");
    Run(b, sessao,
        "insert into mon_attachments (mon_attachment_id, mon_attachment_timestamp, mon_remote_address, "
        "mon_remote_process, mon_remote_process_version, mon_remote_pid, mon_username, cod_empresa, "
        "cod_usuario) values (" +
            std::to_string(id) + ", current_timestamp, 'host', '/bench', 'bench_1.0.0.0', " +
            std::to_string(::getpid()) + ", NULL, NULL, NULL)");
    Run(b, sessao,
        "select rdb$set_context('USER_SESSION', 'MON_ATTACHMENT_ID', " + std::to_string(id) + ") from rdb$database");
    sessao->commit(&b.st);
    Run(b, padrao, "select current_timestamp from rdb$database");
    Run(b, padrao, "select prazo_validade_orc from tabparam");
    Run(b, padrao, "SELECT *\nFROM TABPARAM");
    ITransaction* versao = b.Start();
    Run(b, versao, "select ver_major, ver_minor, ver_build from tabparam");
    versao->commit(&b.st);
    Run(b, padrao, "SELECT * FROM REGIOES");
    const auto fim = std::chrono::steady_clock::now();
    ITransaction* saida = b.Start();
    Run(b, saida,
        "update mon_attachments set mon_detachment_timestamp = current_timestamp where "
        "mon_attachment_id = " +
            std::to_string(id));
    saida->commit(&b.st);
    padrao->rollback(&b.st);
    b.Detach();
    return std::chrono::duration<double, std::milli>(fim - inicio).count();
}

void Startup_BareApi(benchmark::State& state) {
    Fixture& f = fixture();
    const std::string nome = "localhost:" + f.caminho;
    for (auto _ : state) state.SetIterationTime(PartidaNua(nome) / 1000.0);
    state.counters["produtos"] = static_cast<double>(f.produtos);
}

BENCHMARK(Startup_BareApi)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(Startup_Program)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Fixture& f = fixture();
    benchmark::RunSpecifiedBenchmarks();
    // The ratio line: the program and the floor interleaved, each going first
    // in turn, so both meet the same server and machine state.
    const std::string nome = "localhost:" + f.caminho;
    std::vector<double> programa, nua;
    bool recusou = false;
    for (int i = 0; i < 25 && !recusou; ++i) {
        const bool programaPrimeiro = i % 2 == 0;
        if (!programaPrimeiro) nua.push_back(PartidaNua(nome));
        const double ms = PartidaPrograma();
        recusou = ms < 0;
        programa.push_back(ms);
        if (programaPrimeiro) nua.push_back(PartidaNua(nome));
    }
    core::FinalizarBackgroundTasks();
    benchmark::Shutdown();
    if (recusou) {
        std::fprintf(stderr, "the start-up refused\n");
        return 2;
    }
    std::printf("demo scale %d, products %lld\n", Escala(), static_cast<long long>(f.produtos));
    const bool ok = benchsupport::ReportBesideFloor("start-up to ready for logon: ", benchsupport::Median(programa),
                                                    benchsupport::Median(nua), 1000.0, 1.2);
    return ok ? 0 : 1;
}
