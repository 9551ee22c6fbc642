/*
 * Draws and sizes the labels and the gradient panel. The base label's setters end in Changed when
 * they see a new value; it repaints and, when the value can alter the size, first runs
 * AdjustBounds. Measuring and painting share TextFlags and DrawnCaption, so the computed size
 * follows the text drawn. The hyperlink label overrides MouseEnter and MouseLeave to change its
 * look while the pointer is over it, and mouse events reach the owner's handlers through
 * ui::CallHandler.
 */
#include "qvCtrls.h"

#include <QEnterEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "qvGraphUtil.h"
#include "ui/DialogService.h"

namespace forms {
namespace {

// Drops the alpha byte that rgb() carries: opaque blue 0xFF0000FF becomes 0x0000FF.
std::uint32_t Rgb(const QColor& c) { return static_cast<std::uint32_t>(c.rgb()) & 0xFFFFFFu; }

// A 3-D frame: top-left in one colour, bottom-right in the other.
void Frame3D(QPainter& p, QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    p.setPen(topLeft);
    p.drawLine(r.left(), r.bottom(), r.left(), r.top());
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.setPen(bottomRight);
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    p.drawLine(r.right(), r.bottom(), r.left(), r.bottom());
    r.adjust(1, 1, -1, -1);
}

// y grows downwards, so an upward shadow has a negative y: drUpRight at depth 3 gives (3, -3).
QPoint ShadowShift(TDirection d, int depth) {
    switch (d) {
        case drUp:
            return {0, -depth};
        case drDown:
            return {0, depth};
        case drLeft:
            return {-depth, 0};
        case drRight:
            return {depth, 0};
        case drUpLeft:
            return {-depth, -depth};
        case drUpRight:
            return {depth, -depth};
        case drDownLeft:
            return {-depth, depth};
        case drDownRight:
            return {depth, depth};
    }
    return {};
}

}  // namespace

// ---- TqvCustomLabel

TqvCustomLabel::TqvCustomLabel(QWidget* parent) : TqvCustomLabel(QString(), parent) {}

TqvCustomLabel::TqvCustomLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    shadowColor_ = palette().color(QPalette::Dark);
    // Plain text keeps a caption with markup characters from being taken as rich text.
    setTextFormat(Qt::PlainText);
    AdjustBounds();
}

// Pass true when the change can alter the measured size, false when only the look changes.
void TqvCustomLabel::Changed(bool resize) {
    if (resize) AdjustBounds();
    update();
}

// Use this rather than setText, which is not virtual and does not run AdjustBounds.
void TqvCustomLabel::SetCaption(const QString& caption) {
    if (caption == text()) return;
    setText(caption);
    Changed(true);
}

void TqvCustomLabel::SetShadowDirection(TDirection d) {
    if (d == shadowDirection_) return;
    shadowDirection_ = d;
    Changed(true);
}

void TqvCustomLabel::SetShadowDepth(int depth) {
    if (depth == shadowDepth_) return;
    shadowDepth_ = depth;
    Changed(true);
}

void TqvCustomLabel::SetShadowColor(const QColor& c) {
    if (c == shadowColor_) return;
    shadowColor_ = c;
    Changed(false);
}

void TqvCustomLabel::SetDisabledColor(const QColor& c) {
    if (c == disabledColor_) return;
    disabledColor_ = c;
    Changed(false);
}

void TqvCustomLabel::SetOffsetX(int x) {
    if (x == offsetX_) return;
    offsetX_ = x;
    Changed(true);
}

void TqvCustomLabel::SetOffsetY(int y) {
    if (y == offsetY_) return;
    offsetY_ = y;
    Changed(true);
}

void TqvCustomLabel::SetBorderStyle(TLabelBorderStyle s) {
    if (s == borderStyle_) return;
    borderStyle_ = s;
    Changed(true);
}

void TqvCustomLabel::SetAutoSize(bool a) {
    if (a == autoSize_) return;
    autoSize_ = a;
    Changed(true);
}

void TqvCustomLabel::SetTransparent(bool t) {
    if (t == transparent_) return;
    transparent_ = t;
    Changed(false);
}

void TqvCustomLabel::SetColor(const QColor& c) {
    if (c == color_) return;
    color_ = c;
    Changed(false);
}

void TqvCustomLabel::SetFontColor(const QColor& c) {
    if (c == fontColor_) return;
    fontColor_ = c;
    Changed(false);
}

void TqvCustomLabel::SetWordWrap(bool w) {
    if (w == wordWrap()) return;
    setWordWrap(w);
    Changed(true);
}

void TqvCustomLabel::SetLayout(TTextLayout l) {
    if (l == layout_) return;
    layout_ = l;
    // The vertical place of the text does not enter into sizeHint, so a repaint is enough.
    Changed(false);
}

void TqvCustomLabel::SetTextAlignment(Qt::Alignment a) {
    // Vertical bits are dropped: TextFlags lays the text out from the top, and the layout setting
    // moves it afterwards.
    a &= Qt::AlignHorizontal_Mask;
    if (a == textAlignment_) return;
    textAlignment_ = a;
    Changed(true);
}

void TqvCustomLabel::SetShowAccelChar(bool s) {
    if (s == showAccelChar_) return;
    showAccelChar_ = s;
    Changed(true);
}

int TqvCustomLabel::TextFlags() const {
    int flags = Qt::TextExpandTabs | int(textAlignment_) | Qt::AlignTop;
    if (wordWrap()) flags |= Qt::TextWordWrap;
    if (showAccelChar_) flags |= Qt::TextShowMnemonic;
    return flags;
}

QString TqvCustomLabel::DrawnCaption() const {
    QString caption = text();
    // A blank stands in for a caption that would draw nothing, so an empty label still measures
    // one line high.
    if (caption.isEmpty() || (showAccelChar_ && caption == "&")) return " ";
    return caption;
}

QRect TqvCustomLabel::MeasureCaption(int width) const {
    QFontMetrics fm(font());
    // Without wrapping the box is 1048576 wide, so that it does not limit the line; with wrapping
    // the given width decides the line breaks. Alignment is left out below since only the size is
    // kept.
    int w = wordWrap() ? qMax(width, 1) : 1 << 20;
    QRect r = fm.boundingRect(QRect(0, 0, w, 1 << 20), TextFlags() & ~Qt::AlignHorizontal_Mask, DrawnCaption());
    return QRect(0, 0, r.width(), r.height());
}

// For a text of 50 by 16, a single border gives 54 by 20, and a shadow down-right of depth 2 makes
// it 56 by 22. Without AutoSize the current size is returned, so the label asks for what it
// already has.
QSize TqvCustomLabel::sizeHint() const {
    if (!autoSize_) return size();
    QRect r = MeasureCaption(width());
    if (borderStyle_ == bsSingle) r.adjust(0, 0, 4, 4);
    int w = r.width() + offsetX_;
    int h = r.height() + offsetY_;
    if (shadowDirection_ == drDown || shadowDirection_ == drDownLeft || shadowDirection_ == drDownRight)
        h += shadowDepth_;
    if (shadowDirection_ == drRight || shadowDirection_ == drUpRight || shadowDirection_ == drDownRight)
        w += shadowDepth_;
    return {w, h};
}

QSize TqvCustomLabel::minimumSizeHint() const { return autoSize_ ? sizeHint() : QLabel::minimumSizeHint(); }

void TqvCustomLabel::AdjustBounds() {
    // adjusting_ stops a change of geometry made here from starting another round.
    if (!autoSize_ || adjusting_) return;
    adjusting_ = true;
    QSize s = sizeHint();
    QRect g = geometry();
    // A right-aligned label keeps its right edge: at left 100 and width 50, right() is 149, so a
    // new width of 30 moves left to 120.
    if (textAlignment_ & Qt::AlignRight) g.setLeft(g.right() + 1 - s.width());
    g.setSize(s);
    setGeometry(g);
    updateGeometry();
    adjusting_ = false;
}

void TqvCustomLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QRect client = rect();
    if (!transparent_) p.fillRect(client, color_.isValid() ? color_ : palette().color(QPalette::Window));
    p.setBrush(Qt::NoBrush);
    if (borderStyle_ == bsSingle) {
        // Frame3D shrinks r by one pixel a side, so the second frame lies inside the first;
        // together they take the 4 pixels that sizeHint adds.
        QRect r = client;
        Frame3D(p, r, palette().color(QPalette::Dark), palette().color(QPalette::Midlight));
        Frame3D(p, r, palette().color(QPalette::Shadow), palette().color(QPalette::Light));
    }
    QRect box = client;
    int flags = TextFlags();
    // The flags align to the top, so the whole box is moved instead. In a label 40 high with text
    // 16 high diff is 24: the bottom layout moves it by 24, the centred one by 12.
    if (layout_ != tlTop) {
        QFontMetrics fm(font());
        QRect measured = fm.boundingRect(box, flags, DrawnCaption());
        int diff = box.height() - (measured.bottom() + 1 - box.top());
        box.translate(0, layout_ == tlBottom ? diff : diff / 2);
    }
    box.translate(offsetX_, offsetY_);
    bool enabled = isEnabled();
    QColor textColor = fontColor_.isValid() ? fontColor_ : palette().color(QPalette::WindowText);
    // The shadow goes first so that the text lies over it; when disabled both take disabledColor_.
    if (shadowDepth_ > 0) {
        p.setPen(enabled ? shadowColor_ : disabledColor_);
        p.drawText(box.translated(ShadowShift(shadowDirection_, shadowDepth_)), flags, DrawnCaption());
    }
    p.setPen(enabled ? textColor : disabledColor_);
    p.drawText(box, flags, DrawnCaption());
}

void TqvCustomLabel::MouseEnter() {
    if (OnMouseEnter) ui::CallHandler([this] { OnMouseEnter(*this); });
}

void TqvCustomLabel::MouseLeave() {
    if (OnMouseLeave) ui::CallHandler([this] { OnMouseLeave(*this); });
}

void TqvCustomLabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    MouseEnter();
}

void TqvCustomLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    MouseLeave();
}

void TqvCustomLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A press dragged out and released outside the label is no click. A left double click brings
    // two releases, so OnClick runs for each of them besides OnDblClick.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        ui::CallHandler([this] { OnClick(*this); });
}

void TqvCustomLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    QLabel::mouseDoubleClickEvent(event);
    if (OnDblClick) ui::CallHandler([this] { OnDblClick(*this); });
}

void TqvCustomLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // A new font changes the measured size; this also covers the underline that TqvHyperLabel
    // sets.
    if (event->type() == QEvent::FontChange) Changed(true);
}

// ---- TqvHyperLabel

TqvHyperLabel::TqvHyperLabel(QWidget* parent) : TqvLabel(parent) { Init(); }

TqvHyperLabel::TqvHyperLabel(const QString& caption, QWidget* parent) : TqvLabel(caption, parent) { Init(); }

void TqvHyperLabel::Init() { setCursor(Qt::PointingHandCursor); }

void TqvHyperLabel::MouseEnter() {
    // Saved before anything changes, since MouseLeave puts back exactly these two. The handler
    // runs after the change and so sees the hovered look.
    savedFont_ = font();
    savedColor_ = FontColor();
    saved_ = true;
    if (isEnabled()) {
        SetFontColor(selectedColor_);
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
    }
    TqvLabel::MouseEnter();
}

void TqvHyperLabel::MouseLeave() {
    // The handler runs first, so a font or colour it sets on the label is then replaced by the
    // saved one.
    TqvLabel::MouseLeave();
    if (saved_) {
        setFont(savedFont_);
        SetFontColor(savedColor_);
        saved_ = false;
    }
}

void TqvHyperLabel::changeEvent(QEvent* event) {
    TqvLabel::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled())
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }
}

// ---- TqvGradient

TqvGradient::TqvGradient(QWidget* parent) : QWidget(parent) { resize(150, 80); }

void TqvGradient::SetColorA(const QColor& c) {
    if (c == colorA_) return;
    colorA_ = c;
    update();
}

void TqvGradient::SetColorB(const QColor& c) {
    if (c == colorB_) return;
    colorB_ = c;
    update();
}

void TqvGradient::SetSteps(int steps) {
    if (steps == steps_) return;
    steps_ = steps;
    update();
}

void TqvGradient::SetOrientation(TGradientOrientation o) {
    if (o == orientation_) return;
    orientation_ = o;
    update();
}

void TqvGradient::paintEvent(QPaintEvent*) {
    QPainter p(this);
    bool vertical = orientation_ == goVertical;
    // The bands follow one another along this length, and each one spans the full other side.
    int extent = vertical ? height() : width();
    for (const TGradientBand& b : GradientPanelBands(extent, Rgb(colorA_), Rgb(colorB_), steps_)) {
        // Splits 0xRRGGBB into its parts: 0x0000FF gives 0, 0, 255.
        QColor c(int((b.color >> 16) & 0xFF), int((b.color >> 8) & 0xFF), int(b.color & 0xFF));
        p.fillRect(vertical ? QRect(0, b.start, width(), b.length) : QRect(b.start, 0, b.length, height()), c);
    }
}

void TqvGradient::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        ui::CallHandler([this] { OnClick(*this); });
}

void TqvGradient::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget::mouseDoubleClickEvent(event);
    if (OnDblClick) ui::CallHandler([this] { OnDblClick(*this); });
}

}  // namespace forms
