#pragma once
// Reaching a host: its IPv4 address by name, and one ICMP echo through an
// unprivileged datagram socket (no raw socket, no special rights). Where the
// kernel refuses such sockets (net.ipv4.ping_group_range), the echo is not
// sent and the host counts as unreachable.
#include <memory>
#include <string>

namespace nfe {

// The first IPv4 address of the host through getaddrinfo; false (and the
// address "0.0.0.0") when the name does not resolve.
bool ResolverEnderecoIP(const std::string& host, std::string& endereco);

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
// host within 5000 ms; a name that does not resolve gives false without any
// echo. Raises only the pinger's net::EEsperaCancelada and
// net::ETempoEtapaEsgotado: a wait ended by staff or by its step says the
// step was not done, not that the host is unreachable.
bool PingHost(const std::string& host, IPinger& pinger);

}  // namespace nfe
