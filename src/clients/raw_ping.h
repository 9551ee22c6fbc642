#pragma once
// Reaching a host: its IPv4 address by name, and one ICMP echo through an
// unprivileged datagram socket (no raw socket, no special rights). Where the
// kernel refuses such sockets (net.ipv4.ping_group_range), the echo is not
// sent and the host counts as unreachable.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace nfe {

// The first IPv4 address of the host; false (and the address "0.0.0.0")
// when the name does not resolve within `limite`. An address written out is
// taken as it is. A name is looked up on a thread of its own while the caller
// waits for the answer as a wait of the program's step (net/EsperaLeitura.h):
// "Cancelar" ends it with net::EEsperaCancelada, the end of the step's time
// with net::ETempoEtapaEsgotado, and a lookup still under way then ends on
// its own, its answer unused.
bool ResolverEnderecoIP(const std::string& host, std::string& endereco,
                        std::chrono::milliseconds limite = std::chrono::milliseconds(5000));

// How a name is looked up (on the lookup's own thread): true with the first
// IPv4 address of the host. getaddrinfo unless set; empty sets it back. Each
// lookup keeps the one set when it began.
using TBuscaNome = std::function<bool(const std::string& host, std::string& enderecoIPv4)>;
void SetBuscaNome(TBuscaNome busca);

// Sends one echo to an IPv4 address and waits for its reply.
class IPinger {
public:
    virtual ~IPinger() = default;
    // True when a reply came back within the time-out. The wait for it is a
    // wait of the program's step (net/EsperaLeitura.h): "Cancelar" ends it
    // with net::EEsperaCancelada, the end of the step's time with
    // net::ETempoEtapaEsgotado (the step was not done and can be done again;
    // a step already ended sends no echo). Raises nothing else.
    virtual bool Ping(const std::string& enderecoIPv4, int timeoutMs) = 0;
};

// The ICMP datagram-socket pinger.
std::shared_ptr<IPinger> PingerPadrao();

// True when an echo reply, sent through the pinger given, came back from the
// host within 5000 ms, the name's lookup included; a name that does not
// resolve gives false without any echo. Raises only net::EEsperaCancelada
// and net::ETempoEtapaEsgotado, of the lookup or of the pinger: a wait ended
// by staff or by its step says the step was not done, not that the host is
// unreachable.
bool PingHost(const std::string& host, IPinger& pinger);

}  // namespace nfe
