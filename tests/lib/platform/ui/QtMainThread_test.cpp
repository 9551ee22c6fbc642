/*
 * Checks that calls queued for the main thread run there, in order, once the Qt loop or a
 * synchronize call lets them, and that errors end up in the dialog service's box. The hooks object
 * lives through each test, and a queued quit ends the loops that wait for a worker's calls.
 */
#include "ui/QtMainThread.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <thread>

#include "rtl/Exceptions.h"
#include "rtl/MainThread.h"
#include "support/ui/QtTestApp.h"
#include "support/ui/ScriptedDialogService.h"

namespace {

TEST(QtMainThreadHooks, TheEventLoopRunsCallsQueuedByAWorker) {
    ui::test::EnsureApplication();
    ui::QtMainThreadHooks hooks;
    QEventLoop loop;
    std::vector<int> order;
    bool ranOnMain = false;
    std::thread worker([&] {
        // The index is captured by value because the loop moves on before the calls run. The
        // vector needs no lock: the pushes are meant to run on the main thread, inside
        // loop.exec().
        for (int i = 0; i < 3; ++i) rtl::QueueOnMainThread([&order, i] { order.push_back(i); });
        rtl::QueueOnMainThread([&] {
            ranOnMain = rtl::IsMainThread();
            loop.quit();
        });
    });
    // A guard against a hang only: the calls arrive through the loop itself.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    worker.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(ranOnMain);
}

TEST(QtMainThreadHooks, ProcessMessagesRunsPendingQtEvents) {
    ui::test::EnsureApplication();
    ui::QtMainThreadHooks hooks;
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    while (!ran) rtl::ProcessMessages();
    EXPECT_TRUE(ran);
}

TEST(QtMainThreadHooks, ShowExceptionShowsTheErrorBoxThroughTheDialogService) {
    ui::test::EnsureApplication();
    ui::test::ScriptedDialogs dialogs;  // installs its own display; the hooks put theirs on top
    ui::QtMainThreadHooks hooks;
    dialogs.ExpectExceptionBox("Falha na tarefa");
    rtl::QueueOnMainThread([] { throw rtl::Exception("Falha na tarefa"); });
    // Runs the queued call right here, without an event loop. Its exception must become the
    // expected box and not escape into the test.
    rtl::CheckSynchronize();
}

TEST(QtMainThreadHooks, AnErrorShownByAWorkerReachesTheBoxOnTheMainThread) {
    ui::test::EnsureApplication();
    ui::test::ScriptedDialogs dialogs;
    ui::QtMainThreadHooks hooks;
    dialogs.ExpectExceptionBox("Falha no servidor de fotos");
    std::thread worker([] { rtl::ShowException(rtl::Exception("Falha no servidor de fotos")); });
    worker.join();
    // The join came back while the main thread ran no queued calls, so showing an error mustn't
    // make the worker wait for the box.
    EXPECT_FALSE(dialogs.Done());  // not shown on the worker
    QEventLoop loop;
    rtl::QueueOnMainThread([&] { loop.quit(); });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);  // a guard against a hang only
    loop.exec();
    EXPECT_TRUE(dialogs.Done());
}

}  // namespace
