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
    // True when a reply came back within the time-out. Never raises.
    virtual bool Ping(const std::string& enderecoIPv4, int timeoutMs) = 0;
};

// The ICMP datagram-socket pinger.
std::shared_ptr<IPinger> PingerPadrao();

// True when an echo reply, sent through the pinger given, came back from the
// host within 5000 ms; a name that does not resolve gives false without any
// echo. Never raises.
bool PingHost(const std::string& host, IPinger& pinger);

}  // namespace nfe
