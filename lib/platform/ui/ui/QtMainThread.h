#pragma once
// The Qt side of the main-thread dispatch of rtl/MainThread.h. While an
// instance lives (made on the main thread after the QApplication):
// - calls queued with rtl::QueueOnMainThread run from the Qt event loop soon
//   after they are queued (the queueing thread posts a wake-up event);
// - rtl::ProcessMessages processes the pending Qt events;
// - rtl::ShowException shows the standard error box through the dialog service
//   (ui::ShowExceptionBox);
// - while the main thread waits on a peer (rtl::ProcessWaitMessages) the
//   windows paint and the user's input reaches only the widgets accepted with
//   AceitarEntradaNaEspera (the status window's "Cancelar",
//   ui/StatusWindow.h); every other key, click, wheel turn and window close
//   is dropped, so nothing the user does starts in the middle of the wait;
//   timers, sockets and the queued calls wait for its end;
// - each wait on an outside service offers "Cancelar" (ui::InstalarEsperasExternas).
// Its destruction removes the hooks. One instance at a time.
#include <memory>

class QWidget;

namespace ui {

// The widget (and what it holds) takes the user's input during waits on a
// peer; false takes it back. A widget destroyed is forgotten. Main thread.
void AceitarEntradaNaEspera(QWidget* widget, bool aceitar);

class QtMainThreadHooks {
public:
    QtMainThreadHooks();
    ~QtMainThreadHooks();
    QtMainThreadHooks(const QtMainThreadHooks&) = delete;
    QtMainThreadHooks& operator=(const QtMainThreadHooks&) = delete;

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace ui
