#pragma once
// TqvButton: the gradient push button every dialog uses for Ok, Cancel and Help.
// A click first sets the form's modal result to the button's ModalResult, then
// runs OnClick; when the form's result is still set afterwards the form closes
// with it (a handler sets it back to mrNone to keep a dialog open, or sets it
// to close one). An error leaving OnClick reaches the application-wide handler
// and leaves the form open.
#include <QAbstractButton>
#include <cstdint>
#include <functional>

namespace forms {

class TqvButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TqvButton(QWidget* parent = nullptr);
    TqvButton(const QString& caption, QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    void SetCaption(const QString& caption) { setText(caption); }
    std::uint32_t GradientStartColor() const { return gradientStart_; }  // 0xRRGGBB
    void SetGradientStartColor(std::uint32_t c);
    std::uint32_t GradientEndColor() const { return gradientEnd_; }
    void SetGradientEndColor(std::uint32_t c);
    bool Default() const { return default_; }
    void SetDefault(bool d);
    bool Cancel() const { return cancel_; }
    // A cancel button: Escape clicks it, and a click on it runs no exit check
    // of the box the focus leaves (ui::BotaoCancela).
    void SetCancel(bool c);
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int r) { modalResult_ = r; }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool t);
    bool Hovered() const { return hovered_; }

    std::function<void(TqvButton& sender)> OnClick;

    // Whether a click does anything besides setting the form's result: an
    // OnClick handler or a connection to clicked().
    bool TemAcao() const;

    // Presses the button as its keys do (Enter, Escape, Space): without moving
    // the focus, when it is visible and enabled. A mouse press first gives it
    // the focus and is ignored when the focus cannot be taken.
    void Click();

    // The visible, enabled Default (or Cancel) button among the window's TqvButtons.
    static TqvButton* FindDefault(QWidget* window);
    static TqvButton* FindCancel(QWidget* window);

    // True while a TqvButton click runs for this window (its handlers may then
    // set the form's result without closing it at once).
    static bool InClick(const QWidget* window);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Clicked();
    bool TakeFocus();

    std::uint32_t gradientStart_ = 0xFDFDFD;
    std::uint32_t gradientEnd_ = 0xCDCCDF;
    bool default_ = false;
    bool cancel_ = false;
    int modalResult_ = 0;
    bool transparent_ = false;
    bool hovered_ = false;
};

}  // namespace forms
