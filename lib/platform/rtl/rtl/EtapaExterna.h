#pragma once
// A step of the program that waits on outside services (a mail server, the
// WMS, the delivery platform), and each wait inside it.
//
// A step (TEtapaExterna) is a scope of one thread. Its calls share one time
// limit for the whole step, and staff can end it: once it is cancelled, or
// its time is spent, the wait under way ends and every later call of the step
// fails at once, so the step ends as a whole, said not done, to be done again.
// Steps nest, and need not end in the order they began: a call obeys every
// step open on its thread (the nearest limit; any one of them cancelled).
//
// A wait (TEsperaExterna) is a scope around one blocking call to a peer on
// the user-interface thread (the network layer opens it around each
// transfer). The screens install the hooks it calls: when it begins they
// offer "Cancelar", which cancels the step the wait belongs to; when it ends
// they take it back. Without an open step the wait makes one of its own, so
// every wait can be ended.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace rtl {

class TEtapaExterna {
public:
    using TRelogio = std::chrono::steady_clock;

    // limite: the time of the whole step from now; zero: no limit but each
    // call's own.
    explicit TEtapaExterna(std::chrono::milliseconds limite = std::chrono::milliseconds::zero());
    ~TEtapaExterna();
    TEtapaExterna(const TEtapaExterna&) = delete;
    TEtapaExterna& operator=(const TEtapaExterna&) = delete;

    // From any thread; the step stays cancelled until it ends.
    void Cancelar() noexcept { cancelada_.store(true); }
    bool Cancelada() const noexcept { return cancelada_.load(); }
    // Its limit has passed.
    bool Esgotada() const;
    std::optional<TRelogio::time_point> Prazo() const { return prazo_; }

private:
    std::atomic<bool> cancelada_{false};
    std::optional<TRelogio::time_point> prazo_;
};

// The steps open on the calling thread, taken together.
// The innermost (the last begun still open); nullptr when none is.
TEtapaExterna* EtapaExternaAtual();
// One of them was cancelled.
bool EtapaExternaCancelada();
// The time of one of them has passed.
bool EtapaExternaEsgotada();
// The nearest of their limits; none without a limit.
std::optional<TEtapaExterna::TRelogio::time_point> PrazoEtapaExterna();

// The hooks of the screens: inicio gets the step of the wait (cancelling it
// ends the wait) and the service waited for ("host:port"; may be empty).
struct TGanchosEsperaExterna {
    std::function<void(TEtapaExterna& etapa, const std::string& servico)> inicio;
    std::function<void()> fim;
};
// Empty hooks: waits offer nothing (no screen).
void SetGanchosEsperaExterna(TGanchosEsperaExterna ganchos);

class TEsperaExterna {
public:
    // On the user-interface thread the hooks are called; elsewhere nothing is.
    explicit TEsperaExterna(const std::string& servico);
    ~TEsperaExterna();
    TEsperaExterna(const TEsperaExterna&) = delete;
    TEsperaExterna& operator=(const TEsperaExterna&) = delete;

private:
    std::unique_ptr<TEtapaExterna> propria_;  // when no step was open
    bool avisou_ = false;
};

}  // namespace rtl
