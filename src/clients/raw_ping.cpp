#include "raw_ping.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "net/EsperaLeitura.h"
#include "net/NetErrors.h"

namespace nfe {

namespace {

class TPingerIcmp final : public IPinger {
public:
    bool Ping(const std::string& endereco, int timeoutMs) override {
        sockaddr_in destino{};
        destino.sin_family = AF_INET;
        if (inet_pton(AF_INET, endereco.c_str(), &destino.sin_addr) != 1) return false;
        // A step already ended (cancelled, out of time) sends no echo.
        net::TEsperaLeitura::ConferirEtapa(endereco);
        const int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
        if (fd < 0) return false;
        struct Fechar {
            int fd;
            ~Fechar() { close(fd); }
        } fechar{fd};
        // The wait opens before the echo is sent; it offers "Cancelar" and
        // keeps the time-out as its cap.
        net::TEsperaLeitura espera(endereco, std::chrono::milliseconds(timeoutMs));
        icmphdr eco{};
        eco.type = ICMP_ECHO;
        eco.un.echo.sequence = htons(1);
        // The kernel sets the identifier and the checksum of datagram echoes.
        if (sendto(fd, &eco, sizeof eco, 0, reinterpret_cast<sockaddr*>(&destino), sizeof destino) < 0) return false;
        while (espera.Aguardar(fd)) {
            unsigned char buf[128];
            sockaddr_in origem{};
            socklen_t tam = sizeof origem;
            const ssize_t n = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&origem), &tam);
            if (n < 0) return false;
            if (n >= static_cast<ssize_t>(sizeof(icmphdr))) {
                icmphdr resposta;
                std::memcpy(&resposta, buf, sizeof resposta);
                if (resposta.type == ICMP_ECHOREPLY && origem.sin_addr.s_addr == destino.sin_addr.s_addr) return true;
            }
        }
        return false;
    }
};

}  // namespace

bool ResolverEnderecoIP(const std::string& host, std::string& endereco) {
    endereco = "0.0.0.0";
    addrinfo dica{};
    dica.ai_family = AF_INET;
    addrinfo* lista = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), nullptr, &dica, &lista) != 0) return false;
    bool achou = false;
    for (addrinfo* a = lista; a; a = a->ai_next) {
        if (a->ai_family != AF_INET) continue;
        char texto[INET_ADDRSTRLEN];
        if (inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr, texto, sizeof texto)) {
            endereco = texto;
            achou = true;
            break;
        }
    }
    freeaddrinfo(lista);
    return achou;
}

std::shared_ptr<IPinger> PingerPadrao() { return std::make_shared<TPingerIcmp>(); }

bool PingHost(const std::string& host, IPinger& pinger) {
    std::string endereco;
    if (!ResolverEnderecoIP(host, endereco)) return false;
    try {
        return pinger.Ping(endereco, 5000);
    } catch (const net::EEsperaCancelada&) {
        throw;  // the step was not done: not an unreachable host
    } catch (const net::ETempoEtapaEsgotado&) {
        throw;
    } catch (...) {
        return false;
    }
}

}  // namespace nfe
