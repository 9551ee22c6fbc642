#pragma once
// A wait for a socket of the caller's own (a datagram that answers an echo)
// as a wait of the program's step (rtl/EtapaExterna.h), as the HTTP and SMTP
// transfers wait (net/CurlSupport.h, detail::Perform): it tells the screens
// which service it waits for, so they offer "Cancelar"; the window stays
// painted meanwhile; "Cancelar" or the end of the step's time ends it within
// a fraction of a second, and the rest of the step asks nothing more.
#include <chrono>
#include <memory>
#include <string>

#include "rtl/EtapaExterna.h"

namespace net {

class TEsperaLeitura {
public:
    // Opens the wait on the service (an address or "host:port"), bounded by
    // `limite` from now and by the step's own limit. A step already cancelled
    // or out of time raises at once (EEsperaCancelada, ETempoEtapaEsgotado),
    // so the caller sends nothing.
    TEsperaLeitura(const std::string& servico, std::chrono::milliseconds limite);
    TEsperaLeitura(const TEsperaLeitura&) = delete;
    TEsperaLeitura& operator=(const TEsperaLeitura&) = delete;

    // Waits until the socket can be read: true when it can, false when this
    // wait's limit passed first. Raises EEsperaCancelada when staff cancelled
    // the step ("the operation was not done and can be done again") and
    // ETempoEtapaEsgotado when the step's time ran out. Called again after a
    // read that was not the answer, it waits for the rest of the same limit.
    bool Aguardar(int fd);

    // Raises as the constructor does when the step the calling thread is in
    // was cancelled or is out of time; the service names it in the message.
    static void ConferirEtapa(const std::string& servico);

private:
    std::string servico_;
    std::chrono::steady_clock::time_point limite_;
    std::unique_ptr<rtl::TEsperaExterna> espera_;
};

}  // namespace net
