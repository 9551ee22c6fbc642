#pragma once
// Keys seen by a form before its controls, and Ctrl+Enter for Ok.
#include <functional>

class QKeyEvent;
class QWidget;

namespace ui {

// The form sees every key press meant for its focused control (or for the form
// itself when no control of it has the focus) before that control does; the
// handler answers true to consume the key. An exception leaving the handler goes
// to rtl::ShowException and consumes the key. The preview goes with the form.
// Keys for which ownsKey answers true belong to the form while its control has
// the focus: they reach the handler even when the main window or the
// application has a shortcut on them. Needs a QApplication.
void InstallKeyPreview(QWidget* form, std::function<bool(QKeyEvent& key)> handler,
                       std::function<bool(const QKeyEvent& key)> ownsKey = {});

// Ctrl with Enter or Return (the numeric keypad's too).
bool IsCtrlEnter(const QKeyEvent& key);
// Enter or Return without Ctrl, Alt or Meta.
bool IsPlainEnter(const QKeyEvent& key);

// Ctrl+Enter anywhere in the form runs pressOk (which presses its Ok button).
void InstallCtrlEnterOk(QWidget* form, std::function<void()> pressOk);

}  // namespace ui
