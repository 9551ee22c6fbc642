#pragma once
// The splash window that shows the start-up's progress. The window itself
// (TSplashForm, and TfrmSplashDaziRoruv for theme 1) belongs to the screens;
// they install a maker here, and the start-up talks to the window only through
// these functions. Without a maker the functions do nothing.
//
// One splash exists at a time. User-interface thread only.
#include <functional>
#include <memory>
#include <string>

namespace brevanto {

class ISplash {
public:
    virtual ~ISplash() = default;
    // Shows the window and repaints it at once.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // The application-name label, repainted at once.
    virtual void SetAppName(const std::string& texto) = 0;
    // The status label, repainted at once (the message loop does not run
    // during the start-up).
    virtual void SetStatus(const std::string& texto) = 0;
    // The version label.
    virtual void SetVersion(const std::string& texto) = 0;
};

// Makes the splash of a theme (1: the auto-parts variant).
using TCriadorSplash = std::function<std::unique_ptr<ISplash>(int tema)>;
// Installs the maker (nullptr removes it); returns the previous one.
TCriadorSplash SetCriadorSplash(TCriadorSplash criador);

// Creates the splash of the theme (a splash that exists is freed first).
void CreateSplash(int tema);
void ShowSplash();
void HideSplash();
void FreeSplash();
void SetSplashAppName(const std::string& texto);
void SetSplashStatus(const std::string& texto);
void SetSplashVersion(const std::string& texto);

}  // namespace brevanto
