#include "ui/KeyPreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include "ui/DialogService.h"

namespace ui {
namespace {

class KeyPreviewFilter : public QObject {
public:
    KeyPreviewFilter(QWidget* form, std::function<bool(QKeyEvent&)> handler,
                     std::function<bool(const QKeyEvent&)> ownsKey = {})
        : QObject(form), form_(form), handler_(std::move(handler)), ownsKey_(std::move(ownsKey)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride && ownsKey_ && watched->isWidgetType()) {
            // A key the form owns reaches the form as a key press, ahead of
            // any shortcut of the main window or the application.
            auto* target = static_cast<QWidget*>(watched);
            if (NaForma(target) && ownsKey_(static_cast<QKeyEvent&>(*event))) {
                event->accept();
                return true;
            }
            return false;
        }
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        auto* target = static_cast<QWidget*>(watched);
        if (!NaForma(target)) return false;
        // Only the first delivery: a key the control ignores travels on to its
        // parents and passes this filter again.
        QWidget* focus = QApplication::focusWidget();
        if (focus && NaForma(focus) && focus != target) return false;
        bool consumed = false;
        auto& key = static_cast<QKeyEvent&>(*event);
        if (!CallHandler([&] { consumed = handler_(key); })) consumed = true;
        return consumed;
    }

private:
    // The form itself or one of its controls. The form may be a top-level
    // window or sit inside another window (a sub-window of the main window's
    // window area); a dialog it opens is a window of its own and is not part
    // of it.
    bool NaForma(const QWidget* w) const { return w == form_ || form_->isAncestorOf(w); }

    QWidget* form_;
    std::function<bool(QKeyEvent&)> handler_;
    std::function<bool(const QKeyEvent&)> ownsKey_;
};

}  // namespace

void InstallKeyPreview(QWidget* form, std::function<bool(QKeyEvent& key)> handler,
                       std::function<bool(const QKeyEvent& key)> ownsKey) {
    if (!form || !handler) return;
    new KeyPreviewFilter(form, std::move(handler), std::move(ownsKey));  // a child of the form
}

bool IsCtrlEnter(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && (key.modifiers() & Qt::ControlModifier);
}

bool IsPlainEnter(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

void InstallCtrlEnterOk(QWidget* form, std::function<void()> pressOk) {
    if (!pressOk) return;
    InstallKeyPreview(form, [pressOk = std::move(pressOk)](QKeyEvent& key) {
        if (!IsCtrlEnter(key)) return false;
        pressOk();
        return true;
    });
}

}  // namespace ui
