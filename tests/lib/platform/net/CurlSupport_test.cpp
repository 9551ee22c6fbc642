// The waits of the HTTP and SMTP clients as steps of the program
// (rtl/EtapaExterna.h): every wait calls the screens' hooks with the server
// it waits for, "Cancelar" ends it and the rest of its step, and the calls of
// one step share the step's time limit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/Http.h"
#include "net/NetErrors.h"
#include "net/Smtp.h"
#include "rtl/EtapaExterna.h"
#include "rtl/MainThread.h"
#include "support/net/FakeSocket.h"
#include "support/net/TelaDaEspera.h"

namespace {

// A peer on 127.0.0.1 that accepts every connection and never answers (nor
// greets, nor closes), counting the connections it accepted.
class TPeerMudo {
public:
    TPeerMudo()
        : thread_([this] {
              for (;;) {
                  const int fd = listener_.Accept(stop_);
                  if (fd < 0) return;
                  std::lock_guard<std::mutex> g(lock_);
                  fds_.push_back(fd);
              }
          }) {}
    ~TPeerMudo() {
        stop_ = true;
        thread_.join();
        for (int fd : fds_) ::close(fd);
    }
    int Port() const { return listener_.Port(); }
    int Aceitas() const {
        std::lock_guard<std::mutex> g(lock_);
        return static_cast<int>(fds_.size());
    }

private:
    std::atomic<bool> stop_{false};
    testsupport::FakeListener listener_;
    mutable std::mutex lock_;
    std::vector<int> fds_;
    std::thread thread_;
};

// One call of a client, with long limits of its own, to a silent peer.
struct TPeerSilencioso {
    std::string nome;
    std::function<void(int porta)> chamar;
};

const std::vector<TPeerSilencioso>& PeersSilenciosos() {
    static const std::vector<TPeerSilencioso> peers = {
        {"HTTP",
         [](int porta) {
             net::THttpOptions o;
             o.ConnectTimeoutMs = 30000;
             o.ReadTimeoutMs = 30000;
             o.TotalTimeoutMs = 120000;
             net::THttpClient(o).Get("http://127.0.0.1:" + std::to_string(porta) + "/lento");
         }},
        {"SMTP",
         [](int porta) {
             net::TSmtpOptions o;
             o.Host = "127.0.0.1";
             o.Port = porta;
             o.ConnectTimeoutMs = 30000;
             o.ResponseTimeoutMs = 30000;
             net::TSmtpClient(o).Send("loja@loja.test", {"cliente@exemplo.test"}, "Subject: x\r\n\r\nx\r\n");
         }},
    };
    return peers;
}

// The screens' side, recorded; "Cancelar" is pressed after a few rounds.
struct TTelaGravada : net::test::TTelaDaEspera {
    TTelaGravada() : TTelaDaEspera(true) {}
};

TEST(CurlSupport, CancelarEndsTheWaitOnASilentPeerAndTheRestOfItsStep) {
    for (const TPeerSilencioso& peer : PeersSilenciosos()) {
        SCOPED_TRACE(peer.nome);
        TPeerMudo mudo;
        TTelaGravada tela;
        rtl::TEtapaExterna etapa;
        EXPECT_THROW(peer.chamar(mudo.Port()), net::EEsperaCancelada);
        EXPECT_EQ(tela.inicios, std::vector<std::string>{"127.0.0.1:" + std::to_string(mudo.Port())})
            << "the wait did not tell the screens";
        EXPECT_EQ(tela.fins, 1);
        EXPECT_TRUE(etapa.Cancelada()) << "Cancelar did not end the step the wait belongs to";
        EXPECT_EQ(mudo.Aceitas(), 1);
        // The rest of the step asks nothing more of the peer.
        EXPECT_THROW(peer.chamar(mudo.Port()), net::EEsperaCancelada);
        EXPECT_EQ(mudo.Aceitas(), 1) << "a call of a cancelled step reached the server";
    }
}

TEST(CurlSupport, AWaitOutsideAnyStepIsAStepOfItsOwn) {
    for (const TPeerSilencioso& peer : PeersSilenciosos()) {
        SCOPED_TRACE(peer.nome);
        TPeerMudo mudo;
        TTelaGravada tela;
        EXPECT_THROW(peer.chamar(mudo.Port()), net::EEsperaCancelada);
        EXPECT_EQ(rtl::EtapaExternaAtual(), nullptr);
        // The next call is another step: it waits again, and can be ended again.
        EXPECT_THROW(peer.chamar(mudo.Port()), net::EEsperaCancelada);
        EXPECT_EQ(tela.inicios.size(), 2u);
        EXPECT_EQ(mudo.Aceitas(), 2);
    }
}

// Each call allows itself half a minute; the step allows a short time for
// all of them: the first ends when the step's time is spent, the second
// does not even reach the server.
TEST(CurlSupport, TheCallsOfOneStepShareTheStepsLimit) {
    for (bool telaPrincipal : {true, false}) {
        for (const TPeerSilencioso& peer : PeersSilenciosos()) {
            SCOPED_TRACE(peer.nome + (telaPrincipal ? " with a screen" : " without a screen"));
            TPeerMudo mudo;
            std::unique_ptr<TTelaGravada> tela;
            if (telaPrincipal) {
                tela = std::make_unique<TTelaGravada>();
                tela->cancelar = false;
            }
            rtl::TEtapaExterna etapa(std::chrono::milliseconds(300));
            EXPECT_THROW(peer.chamar(mudo.Port()), net::ETempoEtapaEsgotado);
            EXPECT_EQ(mudo.Aceitas(), 1);
            EXPECT_THROW(peer.chamar(mudo.Port()), net::ETempoEtapaEsgotado);
            EXPECT_EQ(mudo.Aceitas(), 1) << "a call of a step out of time reached the server";
        }
    }
}

// Steps nest: an inner step obeys the outer one's limit and cancellation.
TEST(CurlSupport, AnInnerStepObeysTheOuterOne) {
    rtl::TEtapaExterna fora(std::chrono::milliseconds(100000));
    {
        rtl::TEtapaExterna dentro;
        EXPECT_EQ(rtl::EtapaExternaAtual(), &dentro);
        EXPECT_EQ(rtl::PrazoEtapaExterna(), fora.Prazo());
        EXPECT_FALSE(rtl::EtapaExternaCancelada());
        fora.Cancelar();
        EXPECT_TRUE(rtl::EtapaExternaCancelada());
        EXPECT_FALSE(dentro.Cancelada());
    }
    EXPECT_EQ(rtl::EtapaExternaAtual(), &fora);
}

// Every transfer of the program to a peer goes through detail::Perform, the
// one place that opens the wait (and its "Cancelar") and holds the step's
// limit: found by reading the program's sources for the calls that talk to a
// peer, not by listing the clients.
TEST(CurlSupport, EveryTransferToAPeerGoesThroughTheOneWait) {
    namespace fs = std::filesystem;
    const std::vector<std::string> chamadas = {"curl_easy_perform", "curl_multi_perform", "curl_multi_socket_action",
                                               "QTcpSocket",        "QSslSocket",         "QNetworkAccessManager",
                                               "SOCK_STREAM",       "SOCK_DGRAM"};
    std::set<std::string> achados;
    for (const char* pasta : {"lib", "src", "app"}) {
        for (const auto& f : fs::recursive_directory_iterator(fs::path(RODERAD_FONTES) / pasta)) {
            const std::string ext = f.path().extension().string();
            if (!f.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::ifstream in(f.path());
            std::string linha;
            while (std::getline(in, linha)) {
                // Comments and the program's own local sockets talk to no peer.
                const std::string codigo = linha.substr(0, linha.find("//"));
                if (codigo.find("AF_UNIX") != std::string::npos) continue;
                for (const std::string& c : chamadas)
                    if (codigo.find(c) != std::string::npos)
                        achados.insert(fs::relative(f.path(), RODERAD_FONTES).string());
            }
        }
    }
    // A datagram of the program's own (the fiscal service's reachability
    // echo, clients/raw_ping) is no transfer: it waits for its answer through
    // net::TEsperaLeitura, the same kind of wait with its "Cancelar".
    for (auto it = achados.begin(); it != achados.end();) {
        std::ifstream in(fs::path(RODERAD_FONTES) / *it);
        std::stringstream texto;
        texto << in.rdbuf();
        const bool datagrama = texto.str().find("SOCK_DGRAM") != std::string::npos &&
                               texto.str().find("SOCK_STREAM") == std::string::npos &&
                               texto.str().find("net::TEsperaLeitura espera") != std::string::npos;
        it = datagrama ? achados.erase(it) : std::next(it);
    }
    EXPECT_EQ(achados, std::set<std::string>{"lib/platform/net/net/CurlSupport.cpp"})
        << "a transfer to a peer outside detail::Perform waits without Cancelar and without its step's limit";
}

// A name looked up by the program itself (the transfers leave theirs to the
// transfer library, inside the one wait) asks a name server that may stay
// silent: the only such lookup, the fiscal service's echo's
// (clients/raw_ping), runs on a thread of its own and is waited for through
// net::TEsperaLeitura, with its "Cancelar" and its step's limit.
TEST(CurlSupport, EveryNameLookupIsAWaitOfTheStep) {
    namespace fs = std::filesystem;
    const std::vector<std::string> buscas = {"getaddrinfo", "gethostbyname", "getnameinfo", "res_query",
                                             "res_search",  "QHostInfo",     "QDnsLookup"};
    std::set<std::string> achados;
    for (const char* pasta : {"lib", "src", "app"}) {
        for (const auto& f : fs::recursive_directory_iterator(fs::path(RODERAD_FONTES) / pasta)) {
            const std::string ext = f.path().extension().string();
            if (!f.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            std::ifstream in(f.path());
            std::string linha;
            while (std::getline(in, linha)) {
                const std::string codigo = linha.substr(0, linha.find("//"));
                for (const std::string& b : buscas)
                    if (codigo.find(b) != std::string::npos)
                        achados.insert(fs::relative(f.path(), RODERAD_FONTES).string());
            }
        }
    }
    EXPECT_EQ(achados, std::set<std::string>{"src/clients/raw_ping.cpp"})
        << "a name lookup outside the fiscal service's echo";
    std::ifstream in(fs::path(RODERAD_FONTES) / "src/clients/raw_ping.cpp");
    std::stringstream texto;
    texto << in.rdbuf();
    for (const char* marca : {"std::thread", "net::TEsperaLeitura espera", "AI_NUMERICHOST"})
        EXPECT_NE(texto.str().find(marca), std::string::npos)
            << "the echo's name lookup does not run on its own thread under the wait: " << marca;
}

}  // namespace
