#pragma once
// A box that shows its whole text: a value wider than the box is drawn in a
// smaller type until it fits, never cut at either end (QLineEdit scrolls a
// long text and shows only its right part, so a total of 3.799.999.999.962,00
// would read 999.999.962,00; a QLabel clips it). Used for the boxes and
// labels that show money and quantities.
class QFont;
class QLabel;
class QLineEdit;
class QString;

namespace ui {

// The box keeps its font while its text fits, and takes the largest smaller
// size (in half points, down to 5 points) that lets the text fit whenever its
// text or its size changes. Goes with the box; a font set later becomes the
// one it starts from. User-interface thread only.
void MostrarTextoInteiro(QLineEdit* box);
// The same for a one-line label.
void MostrarTextoInteiro(QLabel* label);

// The width in pixels a box gives its text: its contents less the text
// margins and the margin Qt keeps at each side.
int LarguraDoTexto(const QLineEdit* box);

// Whether the text, in that font, fits the box's (the label's) room whole.
bool TextoCabe(const QLineEdit* box, const QFont& font, const QString& text);
bool TextoCabe(const QLabel* label, const QFont& font, const QString& text);

// The font, or the largest smaller size of it (in half points, down to 5
// points), in which the text takes at most `largura` pixels: for a value
// drawn where no box can grow (a grid's cell).
QFont FonteQueCabe(const QFont& base, const QString& text, double largura);

}  // namespace ui
