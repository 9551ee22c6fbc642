#include "ui/QtMainThread.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "rtl/MainThread.h"
#include "ui/DialogService.h"
#include "ui/StatusWindow.h"

namespace ui {
namespace {

const QEvent::Type kWakeUp = static_cast<QEvent::Type>(QEvent::registerEventType());

// True while the main thread waits on a peer and lets only the window system
// through (rtl::ProcessWaitMessages).
bool esperando = false;

// The widgets that take the user's input during a wait.
std::vector<QPointer<QWidget>>& Aceitos() {
    static auto* aceitos = new std::vector<QPointer<QWidget>>;
    return *aceitos;
}

bool EventoDoUsuario(QEvent::Type t) {
    switch (t) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::InputMethod:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::Close:
            return true;
        default:
            return false;
    }
}

bool Aceito(const QObject* alvo) {
    auto* w = qobject_cast<const QWidget*>(alvo);
    if (!w) return false;
    for (const QPointer<QWidget>& a : Aceitos())
        if (a && (a == w || a->isAncestorOf(w))) return true;
    return false;
}

// Installed on the application while a wait lets events through: the user's
// input reaches only the accepted widgets. An event for a window of the
// window system (before it is handed to a widget) goes on, and is judged at
// the widget it reaches.
class TFiltroEspera final : public QObject {
protected:
    bool eventFilter(QObject* alvo, QEvent* e) override {
        if (!EventoDoUsuario(e->type())) return false;
        if (e->type() != QEvent::Close && qobject_cast<QWindow*>(alvo)) return false;
        if (Aceito(alvo)) return false;
        if (e->type() == QEvent::Close) e->ignore();  // the window stays open
        return true;
    }
};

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

void AceitarEntradaNaEspera(QWidget* widget, bool aceitar) {
    auto& aceitos = Aceitos();
    aceitos.erase(std::remove_if(aceitos.begin(), aceitos.end(),
                                 [widget](const QPointer<QWidget>& a) { return !a || a == widget; }),
                  aceitos.end());
    if (aceitar && widget) aceitos.emplace_back(widget);
}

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
        // Paints and the window system's events, the user's input only to the
        // accepted widgets; not timers or sockets, nor the queued calls (see
        // the dispatcher).
        TFiltroEspera filtro;
        QCoreApplication::instance()->installEventFilter(&filtro);
        esperando = true;
        struct TFim {
            TFiltroEspera& f;
            ~TFim() {
                esperando = false;
                if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(&f);
            }
        } fim{filtro};
        QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers | QEventLoop::ExcludeSocketNotifiers);
    });
    InstalarEsperasExternas(true);
    rtl::SetShowExceptionHandler([](const std::exception& e) { ShowExceptionBox(e); });
    // Calls queued before the hooks were in place.
    impl_->WakeUp();
}

QtMainThreadHooks::~QtMainThreadHooks() {
    rtl::SetMainThreadWakeUp(nullptr);
    rtl::SetProcessMessagesHook(nullptr);
    rtl::SetProcessWaitMessagesHook(nullptr);
    InstalarEsperasExternas(false);
    rtl::SetShowExceptionHandler(nullptr);
    std::unique_ptr<Dispatcher> dispatcher;
    {
        std::lock_guard<std::mutex> guard(impl_->lock);
        dispatcher.swap(impl_->dispatcher);
    }
    dispatcher.reset();  // also drops its pending wake-up event
}

}  // namespace ui
