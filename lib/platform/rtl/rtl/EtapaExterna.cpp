/*
 * Keeps a list of the open steps of each thread and tells whether one of them was cancelled or ran
 * out of time. Building a TEtapaExterna adds it to the list of its thread and destroying it takes
 * it off. A TEsperaExterna uses the innermost open step or makes its own, and on the main thread
 * announces its begin and end through the installed hooks.
 */
#include "rtl/EtapaExterna.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "rtl/MainThread.h"

namespace rtl {
namespace {

// The open steps of this thread, oldest first.
std::vector<TEtapaExterna*>& Abertas() {
    thread_local std::vector<TEtapaExterna*> abertas;
    return abertas;
}

std::mutex ganchosLock;

// Never deleted, so a wait that ends while the program exits still finds its hooks.
TGanchosEsperaExterna& Ganchos() {
    static auto* ganchos = new TGanchosEsperaExterna;
    return *ganchos;
}

// Gives a copy, so the hooks run with the lock released and may install others themselves.
TGanchosEsperaExterna GanchosAtuais() {
    std::lock_guard<std::mutex> g(ganchosLock);
    return Ganchos();
}

}  // namespace

TEtapaExterna::TEtapaExterna(std::chrono::milliseconds limite) {
    if (limite.count() > 0) prazo_ = TRelogio::now() + limite;
    Abertas().push_back(this);
}

TEtapaExterna::~TEtapaExterna() {
    auto& abertas = Abertas();
    // Removes by address, not from the end, since steps may end out of order.
    abertas.erase(std::remove(abertas.begin(), abertas.end(), this), abertas.end());
}

bool TEtapaExterna::Esgotada() const { return prazo_ && TRelogio::now() >= *prazo_; }

TEtapaExterna* EtapaExternaAtual() {
    const auto& abertas = Abertas();
    return abertas.empty() ? nullptr : abertas.back();
}

bool EtapaExternaCancelada() {
    const auto& abertas = Abertas();
    return std::any_of(abertas.begin(), abertas.end(), [](const TEtapaExterna* e) { return e->Cancelada(); });
}

bool EtapaExternaEsgotada() {
    const auto& abertas = Abertas();
    return std::any_of(abertas.begin(), abertas.end(), [](const TEtapaExterna* e) { return e->Esgotada(); });
}

std::optional<TEtapaExterna::TRelogio::time_point> PrazoEtapaExterna() {
    std::optional<TEtapaExterna::TRelogio::time_point> prazo;
    for (const TEtapaExterna* e : Abertas())
        if (e->Prazo() && (!prazo || *e->Prazo() < *prazo)) prazo = e->Prazo();
    return prazo;
}

void SetGanchosEsperaExterna(TGanchosEsperaExterna ganchos) {
    std::lock_guard<std::mutex> g(ganchosLock);
    Ganchos() = std::move(ganchos);
}

TEsperaExterna::TEsperaExterna(const std::string& servico) {
    TEtapaExterna* etapa = EtapaExternaAtual();
    if (!etapa) {
        // Its constructor adds it to the thread's list too.
        propria_ = std::make_unique<TEtapaExterna>();
        etapa = propria_.get();
    }
    if (!IsMainThread()) return;
    const TGanchosEsperaExterna ganchos = GanchosAtuais();
    if (!ganchos.inicio) return;
    ganchos.inicio(*etapa, servico);
    // Pairs fim with an inicio that really ran.
    avisou_ = true;
}

TEsperaExterna::~TEsperaExterna() {
    if (!avisou_) return;
    const TGanchosEsperaExterna ganchos = GanchosAtuais();
    if (ganchos.fim) ganchos.fim();
}

}  // namespace rtl
