#pragma once
// A box that shows its whole text: a value wider than the box is drawn in a
// smaller type until it fits, never cut at either end (QLineEdit scrolls a
// long text and shows only its right part, so a total of 3.799.999.999.962,00
// would read 999.999.962,00; a QLabel clips it). Used for the boxes and
// labels that show money and quantities.
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;
class QFont;
class QLabel;
class QLineEdit;
class QModelIndex;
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

// A grid's cell drawn whole: its text wider than its column takes a smaller
// type, and one that not even the smallest type fits widens its column once
// this drawing is done (then it is drawn again whole). The options to draw
// the cell with.
QStyleOptionViewItem OpcaoComTextoInteiro(const QStyleOptionViewItem& opcao, const QModelIndex& indice,
                                          QAbstractItemView& grade);

// A grid's delegate that draws the cells holding values (numbers, amounts,
// dates: `valor` says which) whole, as above; the other cells keep their
// type and their ellipsis. Owned by the grid.
class TDelegadoTextoInteiro final : public QStyledItemDelegate {
public:
    TDelegadoTextoInteiro(QAbstractItemView& grade, std::function<bool(const QModelIndex&)> valor);
    void paint(QPainter* pintor, const QStyleOptionViewItem& opcao, const QModelIndex& indice) const override;

private:
    QAbstractItemView& grade_;
    std::function<bool(const QModelIndex&)> valor_;
};

}  // namespace ui
