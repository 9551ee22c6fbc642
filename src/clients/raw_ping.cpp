#include "raw_ping.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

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

namespace {

// The first IPv4 address among those getaddrinfo gave.
bool PrimeiroIPv4(const addrinfo* lista, std::string& endereco) {
    for (const addrinfo* a = lista; a; a = a->ai_next) {
        if (a->ai_family != AF_INET) continue;
        char texto[INET_ADDRSTRLEN];
        if (inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr, texto, sizeof texto)) {
            endereco = texto;
            return true;
        }
    }
    return false;
}

bool BuscaNomePadrao(const std::string& host, std::string& endereco) {
    addrinfo dica{};
    dica.ai_family = AF_INET;
    addrinfo* lista = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &dica, &lista) != 0) return false;
    const bool achou = PrimeiroIPv4(lista, endereco);
    freeaddrinfo(lista);
    return achou;
}

// An IPv4 address written out needs no lookup.
bool EnderecoNumerico(const std::string& host, std::string& endereco) {
    addrinfo dica{};
    dica.ai_family = AF_INET;
    dica.ai_flags = AI_NUMERICHOST;
    addrinfo* lista = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &dica, &lista) != 0) return false;
    const bool achou = PrimeiroIPv4(lista, endereco);
    freeaddrinfo(lista);
    return achou;
}

std::mutex& MutexBuscaNome() {
    static std::mutex m;
    return m;
}

TBuscaNome& BuscaNomeAtual() {
    static TBuscaNome busca;
    return busca;
}

// One lookup under way on its own thread. The thread and the wait share it:
// a wait that ends first (Cancelar, the step's time, the cap) leaves it to
// the thread, whose late answer then goes nowhere.
struct TBuscaEmCurso {
    explicit TBuscaEmCurso(std::string h, TBuscaNome b) : host(std::move(h)), busca(std::move(b)) {}
    ~TBuscaEmCurso() {
        for (int fd : aviso)
            if (fd >= 0) close(fd);
    }
    TBuscaEmCurso(const TBuscaEmCurso&) = delete;
    TBuscaEmCurso& operator=(const TBuscaEmCurso&) = delete;

    const std::string host;
    const TBuscaNome busca;
    int aviso[2] = {-1, -1};  // readable once the answer is in
    std::mutex mutex;
    bool achou = false;
    std::string endereco;
};

}  // namespace

void SetBuscaNome(TBuscaNome busca) {
    std::lock_guard<std::mutex> trava(MutexBuscaNome());
    BuscaNomeAtual() = std::move(busca);
}

bool ResolverEnderecoIP(const std::string& host, std::string& endereco, std::chrono::milliseconds limite) {
    endereco = "0.0.0.0";
    if (host.empty()) return false;
    // An address: no thread and no wait.
    if (EnderecoNumerico(host, endereco)) return true;
    // The wait opens before the lookup starts (a step already ended looks
    // nothing up); it offers "Cancelar" and keeps the time-out as its cap.
    net::TEsperaLeitura espera(host, limite);
    TBuscaNome busca;
    {
        std::lock_guard<std::mutex> trava(MutexBuscaNome());
        busca = BuscaNomeAtual() ? BuscaNomeAtual() : TBuscaNome(BuscaNomePadrao);
    }
    auto emCurso = std::make_shared<TBuscaEmCurso>(host, std::move(busca));
    if (pipe2(emCurso->aviso, O_CLOEXEC) != 0) return false;
    try {
        std::thread([emCurso] {
            std::string achado;
            bool achou = false;
            try {
                achou = emCurso->busca(emCurso->host, achado);
            } catch (...) {
                achou = false;
            }
            {
                std::lock_guard<std::mutex> trava(emCurso->mutex);
                emCurso->achou = achou;
                emCurso->endereco = achado;
            }
            const char um = 1;
            [[maybe_unused]] const ssize_t n = write(emCurso->aviso[1], &um, 1);
        }).detach();
    } catch (const std::system_error&) {
        return false;  // no thread to look the name up
    }
    if (!espera.Aguardar(emCurso->aviso[0])) return false;
    std::lock_guard<std::mutex> trava(emCurso->mutex);
    if (!emCurso->achou) return false;
    endereco = emCurso->endereco;
    return true;
}

std::shared_ptr<IPinger> PingerPadrao() { return std::make_shared<TPingerIcmp>(); }

bool PingHost(const std::string& host, IPinger& pinger) {
    constexpr auto kLimite = std::chrono::milliseconds(5000);
    std::string endereco;
    auto resta = kLimite.count();
    if (!EnderecoNumerico(host, endereco)) {
        // The lookup's time counts in the five seconds.
        const auto fim = std::chrono::steady_clock::now() + kLimite;
        if (!ResolverEnderecoIP(host, endereco, kLimite)) return false;
        resta = std::chrono::ceil<std::chrono::milliseconds>(fim - std::chrono::steady_clock::now()).count();
        if (resta <= 0) return false;
    }
    try {
        return pinger.Ping(endereco, static_cast<int>(resta));
    } catch (const net::EEsperaCancelada&) {
        throw;  // the step was not done: not an unreachable host
    } catch (const net::ETempoEtapaEsgotado&) {
        throw;
    } catch (...) {
        return false;
    }
}

}  // namespace nfe
