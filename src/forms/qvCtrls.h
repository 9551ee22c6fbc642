/*
 * Declares controls that keep their look in fields, which are read when they size and paint
 * themselves. TqvCustomLabel carries the whole label: caption, shadow, border, offsets and the
 * mouse handlers. TqvLabel adds nothing but its own type, and TqvHyperLabel builds on it through
 * the virtual MouseEnter and MouseLeave. TqvGradient stands apart, a plain widget with two
 * colours, a step count and a direction.
 */
#pragma once
// The program's own labels and gradient panel: a label with a drop shadow
// (TqvLabel), a label that behaves like a link (TqvHyperLabel) and a
// colour-gradient panel (TqvGradient). They draw themselves and hold no logic.
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QWidget>
#include <functional>

namespace forms {

enum TDirection { drUp, drDown, drLeft, drRight, drUpLeft, drUpRight, drDownLeft, drDownRight };
enum TLabelBorderStyle { bsNone, bsSingle };
enum TTextLayout { tlTop, tlCenter, tlBottom };

// A QLabel that paints its own text and sizes itself. The caption and the word wrap stay in
// QLabel's own properties, so they have to be changed through the setters of this class for the
// size to follow.
class TqvCustomLabel : public QLabel {
    Q_OBJECT
public:
    explicit TqvCustomLabel(QWidget* parent = nullptr);
    explicit TqvCustomLabel(const QString& caption, QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption);
    TDirection ShadowDirection() const { return shadowDirection_; }
    void SetShadowDirection(TDirection d);
    int ShadowDepth() const { return shadowDepth_; }
    void SetShadowDepth(int depth);
    QColor ShadowColor() const { return shadowColor_; }
    void SetShadowColor(const QColor& c);
    QColor DisabledColor() const { return disabledColor_; }
    void SetDisabledColor(const QColor& c);
    int OffsetX() const { return offsetX_; }
    int OffsetY() const { return offsetY_; }
    // The offsets move shadow and text together and add to the automatic size; the border stays in
    // place.
    void SetOffsetX(int x);
    void SetOffsetY(int y);
    TLabelBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TLabelBorderStyle s);
    bool AutoSize() const { return autoSize_; }
    // With AutoSize off the bounds stay as set and sizeHint gives the current size.
    void SetAutoSize(bool a);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool t);
    QColor Color() const { return color_; }
    void SetColor(const QColor& c);
    QColor FontColor() const { return fontColor_; }
    void SetFontColor(const QColor& c);
    bool WordWrap() const { return wordWrap(); }
    void SetWordWrap(bool w);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout l);
    Qt::Alignment TextAlignment() const { return textAlignment_; }
    void SetTextAlignment(Qt::Alignment a);  // left, right or centre
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool s);

    // An empty handler is skipped; a set one runs inside ui::CallHandler with this label as
    // sender.
    std::function<void(TqvCustomLabel& sender)> OnMouseEnter;
    std::function<void(TqvCustomLabel& sender)> OnMouseLeave;
    std::function<void(TqvCustomLabel& sender)> OnClick;
    std::function<void(TqvCustomLabel& sender)> OnDblClick;

    // Sizes the label to its caption (when AutoSize).
    void AdjustBounds();

protected:
    // Called after the base class has handled the event. An override has to call the inherited one
    // to keep OnMouseEnter running.
    virtual void MouseEnter();
    virtual void MouseLeave();
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int TextFlags() const;
    QString DrawnCaption() const;
    QRect MeasureCaption(int width) const;
    void Changed(bool resize);

    TDirection shadowDirection_ = drDownRight;
    // At 0 no shadow is drawn.
    int shadowDepth_ = 0;
    QColor shadowColor_;
    QColor disabledColor_ = QColor(192, 192, 192);
    int offsetX_ = 0;
    int offsetY_ = 0;
    TLabelBorderStyle borderStyle_ = bsNone;
    bool autoSize_ = true;
    bool transparent_ = false;
    // An invalid colour, as at the start, means the palette's Window colour.
    QColor color_;
    // Invalid means the palette's WindowText; TqvHyperLabel saves and restores that state too,
    // when no colour was set.
    QColor fontColor_;
    TTextLayout layout_ = tlTop;
    Qt::Alignment textAlignment_ = Qt::AlignLeft;
    bool showAccelChar_ = true;
    // True while AdjustBounds sets the geometry; a call made meanwhile returns at once.
    bool adjusting_ = false;
};

class TqvLabel : public TqvCustomLabel {
    Q_OBJECT
public:
    using TqvCustomLabel::TqvCustomLabel;
};

// If enabled when the pointer enters, it takes selectedColor_ and an underline until the pointer
// leaves.
class TqvHyperLabel : public TqvLabel {
    Q_OBJECT
public:
    explicit TqvHyperLabel(QWidget* parent = nullptr);
    explicit TqvHyperLabel(const QString& caption, QWidget* parent = nullptr);
    QColor SelectedColor() const { return selectedColor_; }
    // Does not repaint: the new colour shows the next time the pointer enters.
    void SetSelectedColor(const QColor& c) { selectedColor_ = c; }

protected:
    void MouseEnter() override;
    void MouseLeave() override;
    void changeEvent(QEvent* event) override;

private:
    void Init();
    QColor selectedColor_ = QColor(0, 0, 255);
    QFont savedFont_;
    QColor savedColor_;
    // True from MouseEnter to MouseLeave, while savedFont_ and savedColor_ hold the look to return
    // to.
    bool saved_ = false;
};

// goVertical lays the bands along the height, goHorizontal along the width.
enum TGradientOrientation { goHorizontal, goVertical };

class TqvGradient : public QWidget {
    Q_OBJECT
public:
    explicit TqvGradient(QWidget* parent = nullptr);
    QColor ColorA() const { return colorA_; }
    void SetColorA(const QColor& c);
    QColor ColorB() const { return colorB_; }
    void SetColorB(const QColor& c);
    int Steps() const { return steps_; }
    void SetSteps(int steps);
    TGradientOrientation Orientation() const { return orientation_; }
    void SetOrientation(TGradientOrientation o);

    std::function<void(TqvGradient& sender)> OnClick;
    std::function<void(TqvGradient& sender)> OnDblClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QColor colorA_ = QColor(0, 0, 255);
    QColor colorB_ = QColor(0, 0, 0);
    int steps_ = 64;
    TGradientOrientation orientation_ = goVertical;
};

}  // namespace forms
