/*
 * Paints the gradient push button and turns mouse, Enter, Escape, Space and Click() into one
 * clicked() signal, which ends in Clicked(). There the button's modal result is put on the dialog
 * first, OnClick runs next, and the dialog closes last if its result is still set. A counter kept
 * as a property on the window tells nested clicks from the outermost one, which alone closes the
 * dialog. hovered_ and the base class's down state choose the look in paintEvent.
 */
#include "qvButton.h"

#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include "qvGraphUtil.h"
#include "ui/DialogService.h"
#include "ui/FocusExit.h"

namespace forms {
namespace {

const char* const kInClick = "qvButtonInClick";

// A rectangle given by its edges, the right and bottom ones excluded.
QRect Edges(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

// The half pixel puts a one-pixel pen on pixel centres: edges 1 and 74 give a line from 1.5 to
// 73.5, so pixel 73 is the last one drawn. corner is a diameter, so 5 rounds with a radius of 2.5.
void RoundRect(QPainter& p, int left, int top, int right, int bottom, double corner) {
    p.drawRoundedRect(QRectF(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1), corner / 2, corner / 2);
}

bool IsEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

// The first match in findChildren order wins, so with two default buttons the later one is passed
// over. findChildren also reaches into child dialogs, hence the test that the button's own window
// is this one.
TqvButton* Find(QWidget* window, bool cancel) {
    if (!window) return nullptr;
    for (TqvButton* b : window->findChildren<TqvButton*>()) {
        if (b->window() != window || !b->isVisible() || !b->isEnabled()) continue;
        if (cancel ? b->Cancel() : b->Default()) return b;
    }
    return nullptr;
}

}  // namespace

TqvButton::TqvButton(QWidget* parent) : TqvButton(QString(), parent) {}

TqvButton::TqvButton(const QString& caption, QWidget* parent) : QAbstractButton(parent) {
    setText(caption);
    // A tab stop; a mouse press takes the focus itself (mousePressEvent) so
    // that a press whose focus change is refused can be ignored.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    resize(75, 25);
    connect(this, &QAbstractButton::clicked, this, [this] { Clicked(); });
}

QSize TqvButton::sizeHint() const { return {75, 25}; }

void TqvButton::SetGradientStartColor(std::uint32_t c) {
    if (c == gradientStart_) return;
    gradientStart_ = c;
    update();
}

void TqvButton::SetGradientEndColor(std::uint32_t c) {
    if (c == gradientEnd_) return;
    gradientEnd_ = c;
    update();
}

void TqvButton::SetDefault(bool d) {
    default_ = d;
    update();
}

void TqvButton::SetTransparent(bool t) {
    if (t == transparent_) return;
    transparent_ = t;
    setAttribute(Qt::WA_TranslucentBackground, t);
    setAttribute(Qt::WA_NoSystemBackground, t);
    update();
}

bool TqvButton::InClick(const QWidget* window) { return window && window->property(kInClick).toInt() > 0; }

TqvButton* TqvButton::FindDefault(QWidget* window) { return Find(window, false); }
TqvButton* TqvButton::FindCancel(QWidget* window) { return Find(window, true); }

// Answers whether the press may go on. setFocus can be undone by what runs as the other widget
// loses the focus, so hasFocus is asked again afterwards.
bool TqvButton::TakeFocus() {
    if (hasFocus()) return true;
    if (!window()->isActiveWindow()) return true;  // the click activates the window
    setFocus(Qt::MouseFocusReason);
    return hasFocus();
}

bool TqvButton::TemAcao() const {
    // The button's own connection (its click handling) is always there.
    return static_cast<bool>(OnClick) || receivers(SIGNAL(clicked(bool))) > 1;
}

void TqvButton::Click() {
    if (!isEnabled() || !isVisible()) return;
    click();
}

void TqvButton::Clicked() {
    // The handler may destroy the window and this button with it, so the window is held by a
    // QPointer and only local variables are used once the handler has returned.
    QPointer<QWidget> form = window();
    auto* dialog = qobject_cast<QDialog*>(form.data());
    int depth = form->property(kInClick).toInt();
    form->setProperty(kInClick, depth + 1);
    // setResult only stores the value; it comes before the handler so that OnClick can read it,
    // replace it or reset it to mrNone.
    if (dialog) dialog->setResult(modalResult_);
    bool ok = ui::CallHandler([this] {
        if (OnClick) OnClick(*this);
    });
    if (!form) return;
    form->setProperty(kInClick, depth);
    dialog = qobject_cast<QDialog*>(form.data());
    if (!dialog) return;
    // A failed handler clears the result and leaves the dialog open. A nested click sees depth 1
    // or more and only leaves its result behind; the outer click, with depth 0, closes the dialog
    // once its own handler has ended.
    if (!ok)
        dialog->setResult(ui::mrNone);
    else if (depth == 0 && dialog->result() != ui::mrNone)
        dialog->done(dialog->result());
}

// Without the base call the button never goes down, so the release that follows makes no click.
void TqvButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !TakeFocus()) {
        event->accept();  // the focus could not be taken: the press is ignored
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

// Qt sends this in place of the second press of a quick pair, so the focus test is needed here
// too.
void TqvButton::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !TakeFocus()) {
        event->accept();
        return;
    }
    QAbstractButton::mouseDoubleClickEvent(event);
}

void TqvButton::keyPressEvent(QKeyEvent* event) {
    if (IsEnter(event) && !(event->modifiers() & Qt::ControlModifier)) {
        Click();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && cancel_) {
        Click();
        event->accept();
        return;
    }
    // The base class presses on Space and clicks on its release. The pushed look also needs the
    // pointer over the button, so the highlight marks a press made from the keyboard.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        hovered_ = true;
        update();
    }
    QAbstractButton::keyPressEvent(event);
}

void TqvButton::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        // Set before the base call, because that call runs the click, which can close the form.
        hovered_ = underMouse();
        update();
    }
    QAbstractButton::keyReleaseEvent(event);
}

void TqvButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TqvButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TqvButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int W = width();
    const int H = height();
    QString caption = text();
    int amp = caption.indexOf('&');
    QString shown = caption;
    // Only the first & is taken out: "&Ok" gives amp 0 and shows "Ok" with the O underlined.
    if (amp >= 0) shown.remove(amp, 1);
    QFontMetrics fm(font());
    const bool down = isDown() && underMouse();
    const int shift = down ? 1 : 0;
    const int textWidth = fm.horizontalAdvance(shown);
    const int textHeight = fm.height();
    const int x = (W - textWidth) / 2 + shift;
    const int y = (H - textHeight) / 2 + shift;
    QColor textColor;

    if (!isEnabled()) {
        p.setPen(QColor(196, 195, 191));
        p.setBrush(QColor(241, 241, 237));
        RoundRect(p, 1, 1, W - 1, H - 1, 5);
        textColor = QColor(161, 161, 146);
    } else {
        if (!transparent_) {
            p.setPen(QColor(211, 211, 211));
            p.setBrush(QColor(211, 211, 211));
            RoundRect(p, 0, 0, W, H, 3);
        }
        p.setBrush(Qt::NoBrush);
        p.setPen(default_ ? QColor(255, 60, 0) : QColor(0, 60, 116));
        RoundRect(p, 1, 1, W - 1, H - 1, 5);
        if (down)
            FillGradient(p, Edges(4, 4, W - 4, H - 4), gradientStart_, gradientEnd_, 1, height() / 2);
        else
            FillGradient(p, Edges(4, 4, W - 4, H - 4), gradientStart_, gradientEnd_, 0, height() / 3);
        p.setPen(QColor(206, 231, 255));
        p.drawLine(3, 2, W - 4, 2);
        p.setPen(QColor(105, 130, 238));
        p.drawLine(3, H - 3, W - 4, H - 3);
        p.setPen(QColor(188, 212, 246));
        p.drawRect(Edges(2, 3, W - 2, H - 3).adjusted(0, 0, -1, -1));
        p.setPen(QColor(247, 247, 247));
        p.drawLine(3, 4, 3, H - 5);
        p.drawLine(W - 4, 4, W - 4, H - 5);
        p.drawLine(3, H - 1, W - 4, H - 1);
        p.drawLine(W - 1, H - 4, W - 1, 3);
        if (hovered_) {
            p.setPen(QColor(248, 179, 48));
            RoundRect(p, 3, 3, W - 3, H - 3, 2);
        }
        textColor = palette().color(QPalette::ButtonText);
    }
    p.setPen(textColor);
    p.setFont(font());
    p.drawText(QRect(x, y, textWidth, textHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
    // A trailing & leaves nothing to underline: "Ok&" gives amp 2 and a shown size of 2.
    if (amp >= 0 && amp < shown.size()) {
        int from = x + fm.horizontalAdvance(shown.left(amp));
        int to = x + fm.horizontalAdvance(shown.left(amp + 1));
        p.drawLine(from, y + textHeight, to - 1, y + textHeight);
    }
    if (isEnabled() && hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = Edges(4, 4, W - 4, H - 4);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

void TqvButton::SetCancel(bool c) {
    cancel_ = c;
    ui::BotaoCancela(this, c);
}

}  // namespace forms
