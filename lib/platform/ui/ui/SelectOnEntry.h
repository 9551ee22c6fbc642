#pragma once
// A box whose whole text is selected whenever it is entered, so the first key
// typed replaces the value it shows (a quantity of 1 becomes 2, not 12).
class QLineEdit;

namespace ui {

// The text is selected when the box takes the focus, whatever brought it
// (Tab, a click, the program); after a click that only placed the cursor; and
// when the program writes a new value into the box while it has the focus.
// What the user types or selects is left alone. Goes with the box.
void SelectAllOnEntry(QLineEdit* box);

// A box with an input mask: a click past the first blank of the mask puts
// the cursor on that blank, so what is typed fills the mask from there and
// nothing typed runs off its end. Goes with the box.
void CursorNoPrimeiroVazio(QLineEdit* box);

// Selects the box's text again when it has the focus and holds no typing of
// the user's (QLineEdit::setText with the same text drops the selection
// without a change signal).
void SelectAgainIfEntered(QLineEdit* box);

}  // namespace ui
