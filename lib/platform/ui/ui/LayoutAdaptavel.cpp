/*
 * Places a main and a side layout item in the space Qt grants, side by side when LadoALado finds
 * room and stacked otherwise. Qt asks heightForWidth for a height and hands setGeometry a
 * rectangle; both decide from the width inside the margins and measure through Altura, so the
 * height asked for suits the arrangement made. Two owning pointers hold the items, either of which
 * may be empty, and each change to them calls invalidate so that Qt asks for the sizes again.
 */
#include "ui/LayoutAdaptavel.h"

#include <QWidget>
#include <algorithm>

namespace ui {

TLayoutAdaptavel::TLayoutAdaptavel(QWidget* pai) : QLayout(pai) { setContentsMargins(0, 0, 0, 0); }

TLayoutAdaptavel::~TLayoutAdaptavel() = default;

void TLayoutAdaptavel::SetPrincipal(QLayout* principal) {
    // Makes this layout the parent of the given one and its widgets children of the parent widget,
    // which holding the pointer alone would not do.
    if (principal) addChildLayout(principal);
    principal_.reset(principal);
    invalidate();
}

void TLayoutAdaptavel::SetLateral(QLayout* lateral) {
    if (lateral) addChildLayout(lateral);
    lateral_.reset(lateral);
    invalidate();
}

// A third item is deleted because its ownership has been handed over and no place is left to hold
// it.
void TLayoutAdaptavel::addItem(QLayoutItem* item) {
    // Items come through SetPrincipal and SetLateral; one given otherwise
    // fills the first free place.
    if (!principal_)
        principal_.reset(item);
    else if (!lateral_)
        lateral_.reset(item);
    else
        delete item;
    invalidate();
}

// The index counts filled places only: with no main part, index 0 is the side part. Null past the
// last item ends a caller's walk.
QLayoutItem* TLayoutAdaptavel::itemAt(int index) const {
    QLayoutItem* itens[] = {principal_.get(), lateral_.get()};
    for (QLayoutItem* i : itens) {
        if (!i) continue;
        if (index-- == 0) return i;
    }
    return nullptr;
}

QLayoutItem* TLayoutAdaptavel::takeAt(int index) {
    QLayoutItem* item = itemAt(index);
    if (!item) return nullptr;
    // release, not reset: the caller becomes the owner of the item, which must stay alive.
    if (item == principal_.get())
        principal_.release();
    else
        lateral_.release();
    invalidate();
    return item;
}

int TLayoutAdaptavel::count() const { return (principal_ ? 1 : 0) + (lateral_ ? 1 : 0); }

int TLayoutAdaptavel::Espaco() const {
    // Qt can report a negative spacing when neither the layout nor the style gives a single value;
    // 6 pixels are used then.
    const int s = spacing();
    return s >= 0 ? s : 6;
}

int TLayoutAdaptavel::Altura(QLayoutItem* item, int largura) {
    if (!item) return 0;
    const int h = item->hasHeightForWidth() ? item->heightForWidth(largura) : item->sizeHint().height();
    return std::max(h, item->minimumSize().height());
}

bool TLayoutAdaptavel::LadoALado(int largura) const {
    if (!principal_ || !lateral_) return false;
    // The width excludes the margins. With a main minimum of 300, a spacing of 6 and a side
    // preference of 200, the parts stand side by side from 506 up.
    return largura >= principal_->minimumSize().width() + Espaco() + lateral_->sizeHint().width();
}

QSize TLayoutAdaptavel::sizeHint() const {
    const QSize p = principal_ ? principal_->sizeHint() : QSize();
    const QSize l = lateral_ ? lateral_->sizeHint() : QSize();
    const int espaco = principal_ && lateral_ ? Espaco() : 0;
    const QMargins m = contentsMargins();
    return QSize(p.width() + espaco + l.width() + m.left() + m.right(),
                 std::max(p.height(), l.height()) + m.top() + m.bottom());
}

QSize TLayoutAdaptavel::minimumSize() const {
    const QSize p = principal_ ? principal_->minimumSize() : QSize();
    const QSize l = lateral_ ? lateral_->minimumSize() : QSize();
    const int espaco = principal_ && lateral_ ? Espaco() : 0;
    const QMargins m = contentsMargins();
    // The narrowest is the side part under the main part.
    return QSize(std::max(p.width(), l.width()) + m.left() + m.right(),
                 p.height() + espaco + l.height() + m.top() + m.bottom());
}

Qt::Orientations TLayoutAdaptavel::expandingDirections() const {
    return Qt::Horizontal | (principal_ ? principal_->expandingDirections() : Qt::Orientations());
}

int TLayoutAdaptavel::heightForWidth(int largura) const {
    const QMargins m = contentsMargins();
    const int w = largura - m.left() - m.right();
    int h = 0;
    if (LadoALado(w)) {
        const int lateral = std::min(lateral_->sizeHint().width(), w);
        h = std::max(Altura(principal_.get(), w - Espaco() - lateral), Altura(lateral_.get(), lateral));
    } else {
        h = Altura(principal_.get(), w);
        if (lateral_)
            h += (principal_ ? Espaco() : 0) + Altura(lateral_.get(), std::min(lateral_->sizeHint().width(), w));
    }
    return h + m.top() + m.bottom();
}

void TLayoutAdaptavel::setGeometry(const QRect& area) {
    // Must come first: it stores the rectangle that contentsRect reads on the next line.
    QLayout::setGeometry(area);
    const QRect r = contentsRect();
    if (LadoALado(r.width())) {
        const int lateral = std::min(lateral_->sizeHint().width(), r.width());
        const int principal = r.width() - Espaco() - lateral;
        principal_->setGeometry(QRect(r.left(), r.top(), principal, r.height()));
        // QRect::right() is the last pixel inside, hence the + 1. In a width of 600 from 0, a side
        // part of 200 starts at 599 + 1 - 200 = 400, and the main part ends at 393, leaving the
        // gap of 6.
        lateral_->setGeometry(
            QRect(r.right() + 1 - lateral, r.top(), lateral, std::min(Altura(lateral_.get(), lateral), r.height())));
        return;
    }
    int topo = r.top();
    if (principal_) {
        const int h = std::min(Altura(principal_.get(), r.width()), r.height());
        principal_->setGeometry(QRect(r.left(), topo, r.width(), h));
        topo += h + Espaco();
    }
    if (lateral_) {
        const int lateral = std::min(lateral_->sizeHint().width(), r.width());
        // The main part may have used all the height, putting topo past the bottom; the side part
        // then gets a height of 0, not a negative one.
        const int resto = std::max(0, r.bottom() + 1 - topo);
        lateral_->setGeometry(QRect(r.left(), topo, lateral, std::min(Altura(lateral_.get(), lateral), resto)));
    }
}

}  // namespace ui
