/*
 * Runs the standard style setup first, then turns both text colours red when the rule picks the
 * row.
 */
#include "qvGradeCores.h"

#include <QPalette>

namespace forms {

void TDelegateLinhaVermelha::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (!Vermelha(index.row())) return;
    option->palette.setColor(QPalette::Text, Qt::red);
    option->palette.setColor(QPalette::HighlightedText, Qt::red);
}

}  // namespace forms
