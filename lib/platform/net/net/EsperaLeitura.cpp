#include "net/EsperaLeitura.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "net/NetErrors.h"
#include "rtl/Format.h"
#include "rtl/MainThread.h"

namespace net {

TEsperaLeitura::TEsperaLeitura(const std::string& servico, std::chrono::milliseconds limite)
    : servico_(servico), limite_(std::chrono::steady_clock::now() + limite) {
    // A step already ended asks nothing more of anyone.
    ConferirEtapa(servico_);
    espera_ = std::make_unique<rtl::TEsperaExterna>(servico_);
}

void TEsperaLeitura::ConferirEtapa(const std::string& servico) {
    if (rtl::EtapaExternaCancelada()) throw EEsperaCancelada(rtl::Format(MsgEsperaCancelada, servico));
    if (rtl::EtapaExternaEsgotada()) throw ETempoEtapaEsgotado(rtl::Format(MsgTempoEtapaEsgotado, servico));
}

bool TEsperaLeitura::Aguardar(int fd) {
    // In short slices, as the transfers' loop: between them the window is
    // painted and "Cancelar" pressed meanwhile is seen.
    constexpr auto kPasso = std::chrono::milliseconds(50);
    for (;;) {
        ConferirEtapa(servico_);
        const auto agora = std::chrono::steady_clock::now();
        if (agora >= limite_) return false;
        auto ate = std::min(limite_, agora + kPasso);
        if (const auto prazo = rtl::PrazoEtapaExterna()) ate = std::min(ate, *prazo);
        const auto resta = std::chrono::ceil<std::chrono::milliseconds>(ate - agora).count();
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(std::max<long long>(resta, 0)));
        if (r < 0 && errno != EINTR) return false;
        if (r > 0) return true;
        rtl::ProcessWaitMessages();
    }
}

}  // namespace net
