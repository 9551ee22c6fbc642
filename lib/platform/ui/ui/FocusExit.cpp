#include "ui/FocusExit.h"

#include <QApplication>
#include <QFocusEvent>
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

constexpr const char* kPropriedadeCancela = "ui_botao_cancela";

class FocusTracker : public QObject {
public:
    struct Handlers {
        std::function<void()> onEnter;
        std::function<void()> onExit;
        std::function<void()> exitCheck;
    };

    static FocusTracker& Instance() {
        static QPointer<FocusTracker> tracker;
        if (!tracker) {
            tracker = new FocusTracker;  // owned by the application object
            tracker->setParent(qApp);
            qApp->installEventFilter(tracker.data());
            connect(qApp, &QApplication::focusChanged, tracker.data(), &FocusTracker::Changed);
        }
        return *tracker;
    }

    Handlers HandlersOf(QWidget* widget) const { return handlers_.value(widget); }

    Handlers& For(QWidget* widget) {
        auto it = handlers_.find(widget);
        if (it == handlers_.end()) {
            it = handlers_.insert(widget, Handlers{});
            connect(widget, &QObject::destroyed, this, [this, widget] { handlers_.remove(widget); });
        }
        return it.value();
    }

protected:
    // The reason of the latest focus change (delivered before focusChanged).
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (evento->type() == QEvent::FocusIn) ultimaRazao_ = static_cast<QFocusEvent*>(evento)->reason();
        return QObject::eventFilter(alvo, evento);
    }

private:
    // Registered widgets holding w, innermost first.
    std::vector<QWidget*> Chain(QWidget* w) const {
        if (!w) return {};
        std::vector<QWidget*> chain;
        for (; w; w = w->isWindow() ? nullptr : w->parentWidget())
            if (handlers_.contains(w)) chain.push_back(w);
        return chain;
    }

    // The form a widget belongs to: its window, or the document window of a
    // main window's document area that holds it. Each form keeps its own
    // focus, as separate windows do.
    static QWidget* Form(QWidget* w) {
        for (QWidget* p = w; p; p = p->parentWidget())
            if (p->isWindow() || qobject_cast<QMdiSubWindow*>(p)) return p;
        return w;
    }

    static bool Holds(const std::vector<QWidget*>& chain, QWidget* w) {
        for (QWidget* c : chain)
            if (c == w) return true;
        return false;
    }

    void Changed(QWidget*, QWidget* newWidget) {
        if (busy_ || !newWidget) return;
        QWidget* window = Form(newWidget);
        if (!lastFocus_.contains(window))
            connect(window, &QObject::destroyed, this, [this, window] {
                lastFocus_.remove(window);
                transitorio_.remove(window);
                recusadas_.remove(window);
            });
        // The focus passing through a box that is not shown is the toolkit
        // moving it while a form hides, minimises or changes its state.
        // (Qt hands the focus on with the Tab reason while it hides the box
        // that had it; a user's Tab never reaches a box that is not shown.)
        if (!newWidget->isVisible() && (ultimaRazao_ == Qt::TabFocusReason || ultimaRazao_ == Qt::BacktabFocusReason)) {
            transitorio_.insert(window, true);
            return;
        }
        // The window given back the activation after a refusal (its box
        // closed): the toolkit puts the focus on the window's own focus
        // child, which need not be the refused box (the box clicked when the
        // check refused). That is no move of the clerk's: the focus goes
        // back to the refused box and nothing runs, so a refusal never comes
        // back by itself after its OK.
        const QPointer<QWidget> recusada = recusadas_.take(window);
        if (ultimaRazao_ == Qt::ActiveWindowFocusReason) {
            if (recusada && recusada != newWidget && recusada->isVisible() && Form(recusada) == window) {
                recusadas_.insert(window, recusada);
                busy_ = true;
                recusada->setFocus(Qt::OtherFocusReason);
                busy_ = false;
                lastFocus_[window] = recusada;
                return;
            }
        }
        QPointer<QWidget>& last = lastFocus_[window];
        QPointer<QWidget> from = last;
        // The first box to take the focus after such a pass is the toolkit
        // restoring it: the focus goes back to the form's own box, and nothing runs.
        if (transitorio_.take(window)) {
            if (from && from->isVisible() && Form(from) == window) {
                if (from != newWidget) {
                    busy_ = true;
                    from->setFocus(Qt::OtherFocusReason);
                    busy_ = false;
                }
                return;
            }
            last = newWidget;
            return;
        }
        if (from == newWidget) return;  // back from another window
        if (from && Form(from) != window) from = nullptr;
        // The focus going to the frame or a container of the box (a click on
        // the window's title bar, its maximise or minimise button) is not a
        // move to another box: nothing runs, and the box stays the form's own.
        if (from && newWidget->isAncestorOf(from)) return;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window)) {
            QWidget* conteudo = sub->widget();
            if (!conteudo || (newWidget != conteudo && !conteudo->isAncestorOf(newWidget))) return;
        }
        // A box that is no longer shown (its window closing, minimised or
        // hidden) is not left by the user: its exit checks do not run.
        if (from && !from->isVisible()) from = nullptr;
        // A click on the form's cancel button (or its shortcut) is no move to
        // work on elsewhere: the box left stays the form's own, unchecked, so
        // the click cancels whatever the box holds; going on from the button
        // to another box runs the box's exit checks then. Tab onto the button
        // leaves the box as any Tab does.
        if (from && newWidget->property(kPropriedadeCancela).toBool() &&
            (ultimaRazao_ == Qt::MouseFocusReason || ultimaRazao_ == Qt::ShortcutFocusReason))
            return;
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
            for (bool check : {true, false}) {
                if (!w) break;
                const Handlers h = handlers_.value(w.data());
                const std::function<void()>& handler = check ? h.exitCheck : h.onExit;
                if (!handler) continue;
                try {
                    handler();
                } catch (const std::exception& e) {
                    Refuse(window, from, e);
                    return;
                } catch (...) {
                    KeepFocus(window, from);
                    return;
                }
            }
        }
        if (!to || QApplication::focusWidget() != to.data()) {
            // The handler moved the focus itself: that widget is now the form's
            // (a document window's box counts for its document window).
            if (QWidget* f = QApplication::focusWidget(); f && Form(f) == window) lastFocus_[window] = f;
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

    // A box's exit refused: the focus back in the box, the words shown, and
    // the focus in the box again once they are. While they are shown and
    // their box gives the activation back, no handler runs: the focus coming
    // back to the form is the toolkit's, not the clerk leaving the box.
    void Refuse(QWidget* window, const QPointer<QWidget>& from, const std::exception& e) {
        KeepFocus(window, from);
        busy_ = true;
        rtl::ShowException(e);
        if (from && from->isVisible() && Form(from) == window) {
            if (QApplication::focusWidget() != from.data()) from->setFocus(Qt::OtherFocusReason);
            lastFocus_[window] = from;
            recusadas_.insert(window, from);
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
    QHash<QWidget*, bool> transitorio_;  // per form: the focus went through a box not shown
    // Per form, the box whose exit was refused, until the focus next moves in
    // that form by other than the window's activation.
    QHash<QWidget*, QPointer<QWidget>> recusadas_;
    Qt::FocusReason ultimaRazao_ = Qt::OtherFocusReason;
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

void LerCaixa(QWidget* widget) {
    if (!widget) return;
    // The exit check, then the exit handler, as leaving the box runs them;
    // the focus stays (a handler may move it).
    const QPointer<QWidget> vivo(widget);
    for (bool check : {true, false}) {
        if (!vivo) return;
        const FocusTracker::Handlers h = FocusTracker::Instance().HandlersOf(widget);
        const std::function<void()>& handler = check ? h.exitCheck : h.onExit;
        if (handler) handler();
    }
}

void BotaoCancela(QWidget* botao, bool cancela) {
    if (botao) botao->setProperty(kPropriedadeCancela, cancela);
}

void SetExitCheck(QWidget* widget, std::function<void()> check) {
    if (!widget) return;
    FocusTracker::Instance().For(widget).exitCheck = std::move(check);
}

}  // namespace ui
