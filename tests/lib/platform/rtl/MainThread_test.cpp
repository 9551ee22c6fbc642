/*
 * Checks the queue that carries calls from any thread to the main thread, along with the hooks
 * around it. A call queued by a worker waits until the main thread runs CheckSynchronize or
 * ProcessMessages. The queue, the hooks and the choice of main thread are shared by the whole
 * process, so each test must put back what it changed.
 */
#include "rtl/MainThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "rtl/Exceptions.h"

namespace {

using namespace rtl;

// Leaves no hook and no queued call behind.
class MainThreadTest : public ::testing::Test {
protected:
    // Drains calls queued before this test, which would otherwise show up in its results.
    void SetUp() override { CheckSynchronize(); }
    // The hooks capture locals of the test body, which no longer exist here. They are cleared
    // first so that the drain cannot reach them through a call that throws.
    void TearDown() override {
        SetProcessMessagesHook(nullptr);
        SetMainThreadWakeUp(nullptr);
        SetShowExceptionHandler(nullptr);
        CheckSynchronize();
    }
};

TEST_F(MainThreadTest, TheInitialThreadIsTheMainThread) {
    EXPECT_TRUE(IsMainThread());
    bool onWorker = true;
    // onWorker starts as true, so the test also fails if the lambda never assigns it.
    std::thread([&] { onWorker = IsMainThread(); }).join();
    EXPECT_FALSE(onWorker);
}

TEST_F(MainThreadTest, QueuedCallsRunInOrderOnTheMainThreadOnly) {
    std::vector<int> ran;
    std::thread::id ranOn;
    bool workerRanSomething = true;
    std::thread worker([&] {
        // i is captured by value because the calls run after the loop has ended. The other
        // captures may be references, since the queue is drained before the test returns.
        for (int i = 1; i <= 3; ++i)
            QueueOnMainThread([&, i] {
                ran.push_back(i);
                ranOn = std::this_thread::get_id();
            });
        workerRanSomething = CheckSynchronize();  // not the main thread: nothing runs
        ProcessMessages();
    });
    worker.join();
    EXPECT_FALSE(workerRanSomething);
    EXPECT_TRUE(ran.empty());
    // The result tells whether any call ran: true here, false once the queue is empty.
    EXPECT_TRUE(CheckSynchronize());
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(CheckSynchronize());  // nothing left
}

TEST_F(MainThreadTest, ProcessMessagesDrainsTheQueueThenCallsTheHook) {
    std::vector<std::string> order;
    SetProcessMessagesHook([&] { order.push_back("hook"); });
    QueueOnMainThread([&] { order.push_back("queued"); });
    ProcessMessages();
    EXPECT_EQ(order, (std::vector<std::string>{"queued", "hook"}));
    SetProcessMessagesHook(nullptr);
    ProcessMessages();
    EXPECT_EQ(order.size(), 2u);
}

TEST_F(MainThreadTest, WakeUpIsCalledFromTheQueueingThread) {
    std::atomic<int> wakes{0};
    std::thread::id wokeOn;
    SetMainThreadWakeUp([&] {
        ++wakes;
        wokeOn = std::this_thread::get_id();
    });
    std::thread::id workerId;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        QueueOnMainThread([] {});
    });
    worker.join();
    // One queued call gives one wake-up. That empty call is still in the queue and is run by
    // TearDown.
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(wokeOn, workerId);
}

TEST_F(MainThreadTest, ExceptionsOfQueuedCallsGoToTheDisplayAndTheRestStillRun) {
    std::vector<std::string> shown;
    SetShowExceptionHandler([&](const std::exception& e) { shown.push_back(e.what()); });
    bool lastRan = false;
    QueueOnMainThread([] { throw EConvertError("'x' não é um número válido"); });
    QueueOnMainThread([] { Abort(); });   // silent: shows nothing
    QueueOnMainThread([] { throw 42; });  // not an exception object: nothing to show
    QueueOnMainThread([&] { lastRan = true; });
    // Three of the four calls throw, yet nothing escapes CheckSynchronize and it still reports
    // that it ran calls.
    EXPECT_TRUE(CheckSynchronize());
    EXPECT_EQ(shown, (std::vector<std::string>{"'x' não é um número válido"}));
    EXPECT_TRUE(lastRan);
}

TEST_F(MainThreadTest, DefaultExceptionDisplayWritesToStandardError) {
    testing::internal::CaptureStderr();
    ShowException(EConvertError("valor inválido"));
    ShowException(std::runtime_error("falha simples"));
    ShowException(EAbort());
    // An rtl exception is shown with its class name, while a plain standard exception gets the
    // general label "Exception". EAbort writes nothing.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "EConvertError: valor inválido\nException: falha simples\n");
}

TEST_F(MainThreadTest, SetMainThreadMovesTheMainThread) {
    std::atomic<bool> moved{false};
    std::vector<int> ran;
    std::thread other([&] {
        SetMainThread();
        moved = IsMainThread();
        QueueOnMainThread([&] { ran.push_back(1); });
        CheckSynchronize();
    });
    other.join();
    EXPECT_TRUE(moved);
    EXPECT_EQ(ran, (std::vector<int>{1}));
    // The role does not return when its thread ends, so the initial thread must claim it again.
    // Without that, CheckSynchronize in TearDown and in later tests would run nothing.
    EXPECT_FALSE(IsMainThread());
    SetMainThread();
    EXPECT_TRUE(IsMainThread());
}

}  // namespace
