#pragma once
// The wait before the next try after repeated wrong passwords, on the screen:
// the window of the password box (the active modal dialog, or else the active
// window) is disabled for the time of the wait, so it takes no key, click or
// closing, and shows over its middle "Aguarde N s…", counting down; the event
// loop runs meanwhile, so the window and every other one keep being painted.
// Afterwards the window is enabled again and the focus goes back where it was.
//
// User-interface thread. Without a screen (no QApplication, or no window)
// the time simply passes.
#include <functional>
#include <string>

namespace ui {

// The notice shown while the wait lasts that many milliseconds ("Aguarde 4 s…").
std::string TextoEsperaSenha(int milissegundos);

// Waits that many milliseconds as above. `passar`: how the time passes once
// the notice is on the screen (painted); none: the event loop's clock. Tests
// give a function that records the milliseconds and returns at once.
void EsperarSenha(int milissegundos, const std::function<void(int milissegundos)>& passar = {});

}  // namespace ui
