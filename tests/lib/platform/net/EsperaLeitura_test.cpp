// A wait on a socket of the caller's own (the fiscal service's echo) as a
// wait of the program's step: against a peer on 127.0.0.1 that takes a
// datagram and never answers, it tells the screens which service it waits
// for, "Cancelar" or the end of the step's time ends it and says the step was
// not done, and its own limit stays its cap.
#include "net/EsperaLeitura.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/NetErrors.h"
#include "rtl/EtapaExterna.h"
#include "rtl/MainThread.h"
#include "support/net/TelaDaEspera.h"

namespace {

using std::chrono::milliseconds;

// A datagram socket on 127.0.0.1 that sent one datagram to a peer there,
// which takes it and answers only when told.
class TParDatagramas {
public:
    TParDatagramas() : peer_(Aberto()), nosso_(Aberto()) {
        sockaddr_in a = Local();
        socklen_t tam = sizeof a;
        if (::bind(peer_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::getsockname(peer_, reinterpret_cast<sockaddr*>(&a), &tam) != 0 ||
            ::connect(nosso_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::send(nosso_, "eco", 3, 0) != 3)
            ADD_FAILURE() << "the pair of sockets on 127.0.0.1";
    }
    ~TParDatagramas() {
        ::close(peer_);
        ::close(nosso_);
    }
    TParDatagramas(const TParDatagramas&) = delete;
    TParDatagramas& operator=(const TParDatagramas&) = delete;

    int Nosso() const { return nosso_; }
    // The peer answers the datagram it took.
    void Responder() {
        char buf[16];
        sockaddr_in origem{};
        socklen_t tam = sizeof origem;
        const ssize_t n = ::recvfrom(peer_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&origem), &tam);
        ASSERT_EQ(n, 3);
        ASSERT_EQ(::sendto(peer_, buf, 3, 0, reinterpret_cast<sockaddr*>(&origem), tam), 3);
    }

private:
    static int Aberto() { return ::socket(AF_INET, SOCK_DGRAM, 0); }
    static sockaddr_in Local() {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    int peer_;
    int nosso_;
};

using TTelaDaLeitura = net::test::TTelaDaEspera;

enum class TFimLeitura { Lido, Limite, Cancelada, TempoDaEtapa };

TEST(EsperaLeitura, ASilentPeersWaitEndsAtCancelarAtTheStepsTimeOrAtItsCap) {
    struct Caso {
        const char* nome;
        milliseconds limite;       // the wait's own cap
        milliseconds limiteEtapa;  // the step's (zero: none)
        bool cancelar;             // "Cancelar" pressed while it waits
        bool responder;            // the peer answers
        TFimLeitura fim;
    };
    // Long caps where something else must end the wait: only that ends it.
    const Caso casos[] = {
        {"Cancelar", milliseconds(60000), milliseconds(0), true, false, TFimLeitura::Cancelada},
        {"the step's time", milliseconds(60000), milliseconds(300), false, false, TFimLeitura::TempoDaEtapa},
        {"its own cap", milliseconds(300), milliseconds(0), false, false, TFimLeitura::Limite},
        {"an answer", milliseconds(60000), milliseconds(0), false, true, TFimLeitura::Lido},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        TParDatagramas par;
        TTelaDaLeitura tela;
        tela.cancelar = caso.cancelar;
        if (caso.responder) par.Responder();
        rtl::TEtapaExterna etapa(caso.limiteEtapa);
        std::optional<TFimLeitura> fim;
        try {
            net::TEsperaLeitura espera("127.0.0.1", caso.limite);
            fim = espera.Aguardar(par.Nosso()) ? TFimLeitura::Lido : TFimLeitura::Limite;
        } catch (const net::ETempoEtapaEsgotado& e) {
            fim = TFimLeitura::TempoDaEtapa;
            EXPECT_STREQ(e.what(),
                         "Tempo esgotado aguardando o servidor 127.0.0.1: a operação não foi concluída e pode ser "
                         "feita novamente");
        } catch (const net::EEsperaCancelada& e) {
            fim = TFimLeitura::Cancelada;
            EXPECT_STREQ(e.what(),
                         "A espera pelo servidor 127.0.0.1 foi cancelada: a operação não foi concluída e pode ser "
                         "feita novamente");
        }
        ASSERT_TRUE(fim);
        EXPECT_EQ(static_cast<int>(*fim), static_cast<int>(caso.fim));
        EXPECT_EQ(tela.inicios, std::vector<std::string>{"127.0.0.1"}) << "the wait did not tell the screens";
        EXPECT_EQ(tela.fins, 1);
        EXPECT_EQ(etapa.Cancelada(), caso.cancelar) << "Cancelar ends the step the wait belongs to";
    }
}

// A step already ended asks nothing more: the wait does not begin, and the
// caller learns it before it sends anything.
TEST(EsperaLeitura, AStepAlreadyEndedBeginsNoWait) {
    TTelaDaLeitura tela;
    {
        rtl::TEtapaExterna etapa;
        etapa.Cancelar();
        EXPECT_THROW(net::TEsperaLeitura("127.0.0.1", milliseconds(60000)), net::EEsperaCancelada);
        EXPECT_THROW(net::TEsperaLeitura::ConferirEtapa("127.0.0.1"), net::EEsperaCancelada);
    }
    {
        rtl::TEtapaExterna etapa(milliseconds(1));
        while (!etapa.Esgotada()) {
        }
        EXPECT_THROW(net::TEsperaLeitura("127.0.0.1", milliseconds(60000)), net::ETempoEtapaEsgotado);
    }
    EXPECT_TRUE(tela.inicios.empty());
    EXPECT_NO_THROW(net::TEsperaLeitura::ConferirEtapa("127.0.0.1"));
}

}  // namespace
