#pragma once
// Enter and exit handlers of widgets, run as the focused widget of a window
// changes (QApplication::focusChanged). Each window keeps the widget that last
// had its focus: moving to another window (a message box, a popup) and back
// runs no handler; the first widget to take the focus in a window is entered.
//
// A form is a top-level window or a document window (QMdiSubWindow) of a main
// window's document area; the focus moving from one form to another is
// treated as moving between windows. Closing, hiding or minimising a form runs
// no exit handler of the box it leaves (a close never runs the exit checks),
// and the focus going to a container of the box (the document window's frame,
// title bar or its buttons) runs none either.
//
// When the focus of a window moves from A to B: the exit handlers of A and of its registered
// ancestors that do not also hold B run first (innermost first); then, if the
// focus is still on B, the enter handlers of B and of its registered ancestors
// that do not hold A (outermost first). An exit handler that raises keeps the
// focus in A: the focus is put back without running any handler, and the error
// goes to rtl::ShowException (the silent rtl::EAbort shows nothing); once the
// error's box is closed the focus is in A again. While that box is shown,
// and when the window gets the activation back from it before the user's
// next key or click, no handler runs and the focus goes back to A: the
// toolkit handing the focus to another box (the one clicked) is not the user
// leaving A, so a refusal never shows again by itself. Focus moves made by a
// handler itself run no handlers.
//
// A widget has at most one enter and one exit handler; setting one replaces
// the previous. The handlers go with the widget. Needs a QApplication.
#include <functional>

class QWidget;

namespace ui {

void SetOnEnter(QWidget* widget, std::function<void()> handler);
void SetOnExit(QWidget* widget, std::function<void()> handler);
// A check of what the widget holds, run when the focus leaves it just before
// its exit handler (a box's own rule, such as a date that must exist, set by
// the base that made the box, apart from the handler a form sets). Raising
// keeps the focus there as an exit handler does, and the exit handler does
// not run. One per widget; setting one replaces the previous.
void SetExitCheck(QWidget* widget, std::function<void()> check);
// For a key that acts on what the screen shows (a save) while the focus is
// in a box: runs the box's exit check and exit handler, as leaving it does,
// so the step reads the box as the screen shows it. The focus stays. Raises
// what a check or handler raises (the words of a refusal); the step stops.
void LerCaixa(QWidget* widget);
// The form's cancel button: a click on it (or its shortcut) taking the focus
// from a box runs none of the box's checks or handlers ("Cancela" always
// cancels, whatever the box holds); the focus going on from it to another
// box runs them then. Tab onto it leaves the box as any Tab does.
void BotaoCancela(QWidget* botao, bool cancela = true);

}  // namespace ui
