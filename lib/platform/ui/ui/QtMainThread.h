#pragma once
// The Qt side of the main-thread dispatch of rtl/MainThread.h. While an
// instance lives (made on the main thread after the QApplication):
// - calls queued with rtl::QueueOnMainThread run from the Qt event loop soon
//   after they are queued (the queueing thread posts a wake-up event);
// - rtl::ProcessMessages processes the pending Qt events;
// - rtl::ShowException shows the standard error box through the dialog service
//   (ui::ShowExceptionBox).
// Its destruction removes the three hooks. One instance at a time.
#include <memory>

namespace ui {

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
