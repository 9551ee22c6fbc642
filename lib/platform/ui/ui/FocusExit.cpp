#include "ui/FocusExit.h"

#include <QApplication>
#include <QHash>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <vector>

#include "rtl/Exceptions.h"
#include "rtl/MainThread.h"

namespace ui {
namespace {

class FocusTracker : public QObject {
public:
    struct Handlers {
        std::function<void()> onEnter;
        std::function<void()> onExit;
    };

    static FocusTracker& Instance() {
        static QPointer<FocusTracker> tracker;
        if (!tracker) {
            tracker = new FocusTracker;  // owned by the application object
            tracker->setParent(qApp);
            connect(qApp, &QApplication::focusChanged, tracker.data(), &FocusTracker::Changed);
        }
        return *tracker;
    }

    Handlers& For(QWidget* widget) {
        auto it = handlers_.find(widget);
        if (it == handlers_.end()) {
            it = handlers_.insert(widget, Handlers{});
            connect(widget, &QObject::destroyed, this, [this, widget] { handlers_.remove(widget); });
        }
        return it.value();
    }

private:
    // A document window of a multiple-document area keeps its own focus, as a
    // top-level window does.
    static bool EhJanela(const QWidget* w) { return w->isWindow() || qobject_cast<const QMdiSubWindow*>(w); }
    static QWidget* JanelaDe(QWidget* w) {
        while (w && !EhJanela(w)) w = w->parentWidget();
        return w;
    }

    // Registered widgets holding w, innermost first.
    std::vector<QWidget*> Chain(QWidget* w) const {
        if (!w) return {};
        std::vector<QWidget*> chain;
        for (; w; w = EhJanela(w) ? nullptr : w->parentWidget())
            if (handlers_.contains(w)) chain.push_back(w);
        return chain;
    }

    static bool Holds(const std::vector<QWidget*>& chain, QWidget* w) {
        for (QWidget* c : chain)
            if (c == w) return true;
        return false;
    }

    void Changed(QWidget*, QWidget* newWidget) {
        if (busy_ || !newWidget) return;
        // The frame of a document window takes the focus while the window is
        // moved, minimised, restored or closed: window management, which
        // runs no handler (the box keeps its place for the way back).
        if (qobject_cast<QMdiSubWindow*>(newWidget)) return;
        QWidget* window = JanelaDe(newWidget);
        if (!lastFocus_.contains(window))
            connect(window, &QObject::destroyed, this, [this, window] { lastFocus_.remove(window); });
        QPointer<QWidget>& last = lastFocus_[window];
        QPointer<QWidget> from = last;
        if (from == newWidget) return;  // back from another window
        if (from && JanelaDe(from) != window) from = nullptr;
        // A box that is no longer shown (its window minimised or closing)
        // is left without its exit check.
        if (from && !from->isVisible()) from = nullptr;
        last = newWidget;
        QPointer<QWidget> to(newWidget);
        std::vector<QWidget*> fromChain = Chain(from);
        std::vector<QWidget*> toChain = Chain(newWidget);
        std::vector<QPointer<QWidget>> exits;
        std::vector<QPointer<QWidget>> enters;
        for (QWidget* w : fromChain)
            if (!Holds(toChain, w)) exits.emplace_back(w);
        for (auto it = toChain.rbegin(); it != toChain.rend(); ++it)
            if (!Holds(fromChain, *it)) enters.emplace_back(*it);
        if (exits.empty() && enters.empty()) return;

        busy_ = true;
        for (const QPointer<QWidget>& w : exits) {
            if (!w) continue;
            std::function<void()> handler = handlers_.value(w.data()).onExit;
            if (!handler) continue;
            try {
                handler();
            } catch (const std::exception& e) {
                KeepFocus(window, from);
                rtl::ShowException(e);
                return;
            } catch (...) {
                KeepFocus(window, from);
                return;
            }
        }
        if (!to || QApplication::focusWidget() != to.data()) {
            // The handler moved the focus itself: that widget is now the window's.
            if (QWidget* f = QApplication::focusWidget(); f && JanelaDe(f) == window) lastFocus_[window] = f;
            busy_ = false;
            return;
        }
        for (const QPointer<QWidget>& w : enters) {
            if (!w) continue;
            std::function<void()> handler = handlers_.value(w.data()).onEnter;
            if (!handler) continue;
            try {
                handler();
            } catch (const std::exception& e) {
                busy_ = false;
                rtl::ShowException(e);
                return;
            } catch (...) {
                busy_ = false;
                return;
            }
        }
        busy_ = false;
    }

    // Puts the focus back where it was, running no handler.
    void KeepFocus(QWidget* window, const QPointer<QWidget>& from) {
        if (from) {
            from->setFocus(Qt::OtherFocusReason);
            lastFocus_[window] = from;
        }
        busy_ = false;
    }

    QHash<QWidget*, QPointer<QWidget>> lastFocus_;  // per window, the widget that last had the focus
    QHash<QWidget*, Handlers> handlers_;
    bool busy_ = false;
};

}  // namespace

void SetOnEnter(QWidget* widget, std::function<void()> handler) {
    if (!widget) return;
    FocusTracker::Instance().For(widget).onEnter = std::move(handler);
}

void SetOnExit(QWidget* widget, std::function<void()> handler) {
    if (!widget) return;
    FocusTracker::Instance().For(widget).onExit = std::move(handler);
}

}  // namespace ui
