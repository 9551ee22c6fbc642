// Stock across stores: ten stores, each answering after 300 ms, asked by the
// stock-across-stores model (one background task per store) from the moment
// ConsultarProduto is called until every row is filled, beside a floor of ten
// bare libcurl requests made in parallel (one multi handle) to the same servers.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>

#include "brevanto/dmConnection.h"
#include "clients/uBvAppServerClient.h"
#include "compartilhado/dmConsultaEstoqueLojasModel.h"
#include "db/Firebird.h"
#include "ov_api/uBundle.h"
#include "rtl/MainThread.h"
#include "support/BenchDatabase.h"
#include "support/BenchReport.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/TestTls.h"

namespace {

using testsupport::FakeHttpReply;
using testsupport::FakeHttpRequest;
using testsupport::FakeHttpServer;

constexpr int kLojas = 10;
// Asked one after another, ten stores would take at least 3000 ms; asked together, a little over
// 300 ms, which is what the 450 ms target tells apart.
constexpr int kAtrasoMs = 300;

// Reports the whole block as consumed, because libcurl fails the transfer on any other count.
// Without a callback the bodies would be written to standard output.
size_t Descartar(char*, size_t size, size_t n, void*) { return size * n; }

// The ten requests at once through one multi handle; milliseconds until the last ends.
double Piso(const std::vector<std::string>& urls) {
    // The clock starts before the handles are made and is read after they are freed, so the floor
    // includes set-up, TLS handshakes and teardown.
    const auto t0 = benchsupport::Clock::now();
    CURLM* m = curl_multi_init();
    std::vector<CURL*> hs;
    for (const auto& u : urls) {
        CURL* h = curl_easy_init();
        curl_easy_setopt(h, CURLOPT_URL, u.c_str());
        // The servers' certificates come from the test authority, so verification needs its CA
        // file.
        curl_easy_setopt(h, CURLOPT_CAINFO, testsupport::TestAuthority().CaFile.c_str());
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(h, CURLOPT_USERPWD, "loja:senha");
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Descartar);
        curl_multi_add_handle(m, h);
        hs.push_back(h);
    }
    int ativos = 0;
    // The first perform starts the transfers and sets the count, hence do-while. The poll returns
    // early on socket activity; 100 ms is only its upper limit.
    do {
        curl_multi_perform(m, &ativos);
        if (ativos) curl_multi_poll(m, nullptr, 0, 100, nullptr);
    } while (ativos);
    for (CURL* h : hs) {
        curl_multi_remove_handle(m, h);
        curl_easy_cleanup(h);
    }
    curl_multi_cleanup(m);
    return benchsupport::MsSince(t0);
}

}  // namespace

int main() {
    // Done before the servers and background tasks exist, since global set-up is not thread-safe
    // in every libcurl.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    std::vector<std::unique_ptr<FakeHttpServer>> lojas;
    for (int i = 0; i < kLojas; ++i)
        lojas.push_back(std::make_unique<FakeHttpServer>(
            [](const FakeHttpRequest&) {
                FakeHttpReply r;
                r.Headers.emplace_back("Content-Type", "application/json");
                // Each store reports 4 available, so ten stores must add up to 40 in the check
                // below.
                r.Body = R"({"code":"000","msg":"","data":{"precoVendaVarejoAP":10.5,"dtUltAtlzPreco":"2024-03-05",)"
                         R"("dtUltCompra":null,"disp":4,"reser":0,"bloq":0}})";
                r.DelayMs = kAtrasoMs;
                return r;
            },
            true));

    testsupport::TestDatabase banco("estoque_lojas");
    brevanto::Connection = std::make_unique<brevanto::TConnection>(benchsupport::ConnectionParam("user_name"),
                                                                   benchsupport::ConnectionParam("password"));
    brevanto::Connection->SetDatabaseName(banco.Name());
    brevanto::Connection->Conectar();
    {
        // The stores are inserted through a separate connection, one committed transaction per
        // store.
        auto d = banco.Connect();
        db::Transaction tx(*d);
        for (int i = 0; i < kLojas; ++i) {
            tx.Start();
            d->ExecuteImmediate(tx,
                                "insert into empresas_end_remoto (id, nome, end_point, usuario, senha, inativo) "
                                "values (" +
                                    std::to_string(i + 1) + ", 'LOJA " + std::to_string(i + 1) + "', '" +
                                    lojas[i]->BaseUrl() + "', 'loja', 'senha', 'F')");
            tx.Commit();
        }
    }
    // Ends the program's current transaction and begins another, so that it can see the rows
    // committed through the other connection since it connected.
    brevanto::Connection->Transaction().CommitRetaining();
    compartilhado::RegistrarBvAppServerClient([](std::shared_ptr<core::IConfiguration> c) {
        c->SetString("webserver.ssl.ca_file", testsupport::TestAuthority().CaFile);
        // A name before :: is looked up only among namespaces, types and templates, so the local
        // vector lojas does not hide the namespace lojas.
        return std::unique_ptr<compartilhado::IBvAppServerClient>(new lojas::TBvAppServerClient(std::move(c)));
    });

    std::vector<std::string> urls;
    // The client's own address builder is used, so that the floor asks for the same product at the
    // same URLs.
    for (auto& l : lojas) urls.push_back(lojas::TBvAppServerClient::Endereco(l->BaseUrl(), "v1", "P1", ""));

    std::vector<double> programa, piso;
    // Round 0 is a warm-up and is dropped; the medians come from the other five.
    for (int rodada = 0; rodada < 6; ++rodada) {
        double t = 0;
        {
            // Built before the clock starts and destroyed before the floor runs, so neither step
            // is timed.
            compartilhado::TConsultaEstoqueLojasModel m(compartilhado::TAmbienteConsultaEstoqueLojas::Padrao());
            const auto t0 = benchsupport::Clock::now();
            m.ConsultarProduto("P1");
            // Takes the place of the main loop: CheckSynchronize runs what the tasks queued for
            // this thread, and the loop sleeps only when nothing was waiting.
            while (m.Consultando()) {
                if (!rtl::CheckSynchronize()) std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            t = benchsupport::MsSince(t0);
            // With ten stores the model must end at progress 11 and total 40. Comparing doubles
            // exactly works here because sums of small whole numbers are exact.
            if (m.Progresso() != kLojas + 1 || m.EstoqueTotal() != 4.0 * kLojas) {
                std::printf("wrong result: %d rows answered, total %g\n", m.Progresso(), m.EstoqueTotal());
                return 1;
            }
        }
        const double p = Piso(urls);
        if (rodada > 0) {
            programa.push_back(t);
            piso.push_back(p);
        }
    }
    // The target is an absolute bound (stores asked in parallel): within 450 ms.
    const bool ok = benchsupport::ReportBesideFloor("ten stores at 300 ms: ", benchsupport::Median(programa),
                                                    benchsupport::Median(piso), 450.0, 1.5);
    // The global factory and connection are released by hand, the connection while banco still
    // exists, since banco is destroyed only when main returns.
    compartilhado::RegistrarBvAppServerClient(nullptr);
    brevanto::Connection.reset();
    curl_global_cleanup();
    return ok ? 0 : 1;
}
