#include "ui/SelectOnEntry.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QObject>

namespace ui {
namespace {

class SelectOnEntryFilter : public QObject {
public:
    explicit SelectOnEntryFilter(QLineEdit* box) : QObject(box), box_(box) {
        box->installEventFilter(this);
        // A value the program writes (not one the user types) while the box
        // has the focus is selected again.
        connect(box, &QLineEdit::textChanged, this, [this] {
            if (box_->hasFocus() && !box_->isModified()) box_->selectAll();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != box_) return false;
        switch (event->type()) {
            case QEvent::FocusIn:
                // The box's own focus handling keeps a selection made here.
                if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
                    break;  // back from the box's own menu
                box_->selectAll();
                // A click that brought the focus (the focus may have gone
                // through other hands on the way) places the cursor after this.
                acabouDeEntrar_ = true;
                break;
            case QEvent::FocusOut:
            case QEvent::KeyPress:
                acabouDeEntrar_ = false;
                break;
            case QEvent::MouseButtonRelease:
                // Unless the click dragged a selection of its own, the whole
                // text is selected again.
                if (acabouDeEntrar_) {
                    acabouDeEntrar_ = false;
                    if (!box_->hasSelectedText()) box_->selectAll();
                }
                break;
            default:
                break;
        }
        return false;
    }

private:
    QLineEdit* box_;
    bool acabouDeEntrar_ = false;
};

class FirstBlankFilter : public QObject {
public:
    explicit FirstBlankFilter(QLineEdit* box) : QObject(box), box_(box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == box_ && event->type() == QEvent::MouseButtonRelease && !box_->inputMask().isEmpty() &&
            !box_->hasSelectedText()) {
            // The blank character is what follows the mask's ";" ("99/99/9999;_"), a blank when none.
            const QString mask = box_->inputMask();
            const qsizetype sep = mask.lastIndexOf(QChar(';'));
            const QChar blank = sep >= 0 && sep + 1 < mask.size() ? mask.at(sep + 1) : QChar(' ');
            const qsizetype first = box_->displayText().indexOf(blank);
            if (first >= 0 && box_->cursorPosition() > first) box_->setCursorPosition(static_cast<int>(first));
        }
        return false;
    }

private:
    QLineEdit* box_;
};

}  // namespace

void CursorNoPrimeiroVazio(QLineEdit* box) {
    if (box) new FirstBlankFilter(box);
}

void SelectAllOnEntry(QLineEdit* box) {
    if (box) new SelectOnEntryFilter(box);
}

void SelectAgainIfEntered(QLineEdit* box) {
    if (box && box->hasFocus() && !box->isModified() && !box->text().isEmpty()) box->selectAll();
}

}  // namespace ui
