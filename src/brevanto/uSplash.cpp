/*
 * Keeps one maker and at most one splash window in function-local statics, and forwards the
 * start-up's calls to that window while it exists. The maker has to be installed before
 * CreateSplash runs.
 */
#include "uSplash.h"

namespace brevanto {

namespace {

TCriadorSplash& Criador() {
    static TCriadorSplash c;
    return c;
}
std::unique_ptr<ISplash>& Splash() {
    static std::unique_ptr<ISplash> s;
    return s;
}

}  // namespace

TCriadorSplash SetCriadorSplash(TCriadorSplash criador) {
    TCriadorSplash anterior = std::move(Criador());
    Criador() = std::move(criador);
    return anterior;
}

void CreateSplash(int tema) {
    // The old window goes before the maker runs, so the two never overlap; without a maker no
    // splash is left.
    Splash().reset();
    if (Criador()) Splash() = Criador()(tema);
}

void ShowSplash() {
    if (Splash()) Splash()->Show();
}

void HideSplash() {
    if (Splash()) Splash()->Hide();
}

void FreeSplash() { Splash().reset(); }

void SetSplashAppName(const std::string& texto) {
    if (Splash()) Splash()->SetAppName(texto);
}

void SetSplashStatus(const std::string& texto) {
    if (Splash()) Splash()->SetStatus(texto);
}

void SetSplashVersion(const std::string& texto) {
    if (Splash()) Splash()->SetVersion(texto);
}

}  // namespace brevanto
