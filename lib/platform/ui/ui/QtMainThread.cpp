#include "ui/QtMainThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <atomic>
#include <memory>
#include <mutex>

#include "rtl/MainThread.h"
#include "ui/DialogService.h"

namespace ui {
namespace {

const QEvent::Type kWakeUp = static_cast<QEvent::Type>(QEvent::registerEventType());

// True while the main thread waits on a peer and lets only the window system
// through (rtl::ProcessWaitMessages).
bool esperando = false;

// Lives on the main thread; each wake-up event drains the queue.
class Dispatcher : public QObject {
public:
    std::atomic<bool> pending{false};

    bool event(QEvent* e) override {
        if (e->type() != kWakeUp) return QObject::event(e);
        if (esperando) {
            // The queued calls run once the wait is over.
            QCoreApplication::postEvent(this, new QEvent(kWakeUp));
            return true;
        }
        pending.store(false);  // before draining, so a later call posts anew
        rtl::CheckSynchronize();
        return true;
    }
};

}  // namespace

struct QtMainThreadHooks::Impl {
    std::mutex lock;
    std::unique_ptr<Dispatcher> dispatcher;  // cleared under the lock before it goes

    void WakeUp() {
        std::lock_guard<std::mutex> guard(lock);
        if (!dispatcher) return;
        if (dispatcher->pending.exchange(true)) return;
        QCoreApplication::postEvent(dispatcher.get(), new QEvent(kWakeUp));  // the queue takes the event
    }
};

QtMainThreadHooks::QtMainThreadHooks() : impl_(std::make_shared<Impl>()) {
    rtl::SetMainThread();
    impl_->dispatcher = std::make_unique<Dispatcher>();
    std::weak_ptr<Impl> weak = impl_;
    rtl::SetMainThreadWakeUp([weak] {
        if (auto impl = weak.lock()) impl->WakeUp();
    });
    rtl::SetProcessMessagesHook([] {
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
    });
    rtl::SetProcessWaitMessagesHook([] {
        if (!QCoreApplication::instance()) return;
        // Paints and the window system's events; not the user's input, timers
        // or sockets, nor the queued calls (see the dispatcher).
        esperando = true;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers |
                                        QEventLoop::ExcludeSocketNotifiers);
        esperando = false;
    });
    rtl::SetShowExceptionHandler([](const std::exception& e) { ShowExceptionBox(e); });
    // Calls queued before the hooks were in place.
    impl_->WakeUp();
}

QtMainThreadHooks::~QtMainThreadHooks() {
    rtl::SetMainThreadWakeUp(nullptr);
    rtl::SetProcessMessagesHook(nullptr);
    rtl::SetProcessWaitMessagesHook(nullptr);
    rtl::SetShowExceptionHandler(nullptr);
    std::unique_ptr<Dispatcher> dispatcher;
    {
        std::lock_guard<std::mutex> guard(impl_->lock);
        dispatcher.swap(impl_->dispatcher);
    }
    dispatcher.reset();  // also drops its pending wake-up event
}

}  // namespace ui
