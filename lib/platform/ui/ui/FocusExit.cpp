#include "ui/FocusExit.h"

#include <QApplication>
#include <QHash>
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
            tracker = new FocusTracker;   // owned by the application object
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
    // Registered widgets holding w, innermost first.
    std::vector<QWidget*> Chain(QWidget* w) const {
        std::vector<QWidget*> chain;
        for (; w; w = w->isWindow() ? nullptr : w->parentWidget())
            if (handlers_.contains(w)) chain.push_back(w);
        return chain;
    }

    static bool Holds(const std::vector<QWidget*>& chain, QWidget* w) {
        for (QWidget* c : chain)
            if (c == w) return true;
        return false;
    }

    void Changed(QWidget* oldWidget, QWidget* newWidget) {
        if (busy_ || !oldWidget || !newWidget) return;
        if (oldWidget->window() != newWidget->window()) return;
        QPointer<QWidget> from(oldWidget);
        QPointer<QWidget> to(newWidget);
        std::vector<QWidget*> fromChain = Chain(oldWidget);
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
                if (from) from->setFocus(Qt::OtherFocusReason);
                busy_ = false;
                rtl::ShowException(e);
                return;
            } catch (...) {
                if (from) from->setFocus(Qt::OtherFocusReason);
                busy_ = false;
                return;
            }
        }
        if (!to || QApplication::focusWidget() != to.data()) {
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
