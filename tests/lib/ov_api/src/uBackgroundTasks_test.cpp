/*
 * Drives TBackgroundTaskRunner with function-backed tasks and checks states, handlers, ownership
 * and thread use. A task's work runs on another thread, while its success handler is delivered on
 * the test's own thread when that thread waits in WaitAll, destroys the runner or pumps
 * rtl::CheckSynchronize. Handlers can therefore write plain locals, and results are read after the
 * wait has ended. Tests that hold a task in progress block it on a gate, which must be opened
 * before waiting or from a helper thread, or the wait never ends.
 */
#include "ov_api/uBackgroundTasks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include <unistd.h>

#include "ov_api/uExceptions.h"
#include "rtl/MainThread.h"

namespace {

using namespace core;

// A task whose work is given as a function; it notes its own destruction.
class FnTask : public TCustomTask {
public:
    explicit FnTask(std::function<void(FnTask&)> work = {}, std::atomic<bool>* destroyed = nullptr)
        : work_(std::move(work)), destroyed_(destroyed) {}
    ~FnTask() override {
        if (destroyed_) *destroyed_ = true;
    }
    void Execute() override {
        if (work_) work_(*this);
    }

private:
    std::function<void(FnTask&)> work_;
    std::atomic<bool>* destroyed_;
};

// Holds a task inside Execute until opened.
struct Gate {
    // One-shot: a second Open would make set_value throw std::future_error. Once open, the gate
    // stays open, so a task that is run again passes Wait at once.
    std::promise<void> promise;
    std::shared_future<void> future = promise.get_future().share();
    void Open() { promise.set_value(); }
    void Wait() const { future.wait(); }
};

class BackgroundTasks : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler captures the fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        rtl::SetShowExceptionHandler([this](const std::exception& e) { shown.push_back(e.what()); });
    }
    void TearDown() override {
        rtl::SetShowExceptionHandler(nullptr);
        rtl::SetProcessMessagesHook(nullptr);
    }
    std::vector<std::string> shown;
};

TEST_F(BackgroundTasks, SuccessHandlerRunsOnTheUserInterfaceThreadWithThePayloads) {
    std::thread::id workerId;
    bool handlerOnMain = false, errorCalled = false;
    std::string seen;
    FnTask task([&](FnTask& t) {
        workerId = std::this_thread::get_id();
        t.SetData(rtl::Variant(0));
        t.SetJson(std::make_shared<nlohmann::json>(nlohmann::json{{"cod_res", "00"}, {"msg", "ok"}}));
    });
    task.SetOnSuccess([&](TCustomTask& sender) {
        handlerOnMain = rtl::IsMainThread();
        seen = (*sender.GetJson())["msg"].get<std::string>() + "/" + sender.GetData().AsString();
        EXPECT_EQ(&sender, &task);
    });
    task.SetOnError([&](TCustomTask&, const std::exception&) { errorCalled = true; });
    // Declared after the task and so destroyed before it; the runner's destructor waits for its
    // tasks, which must still exist then.
    TBackgroundTaskRunner runner;
    // false leaves ownership with the caller, as a task on the stack must not be deleted by the
    // runner.
    runner.Run(&task, false);
    runner.WaitAll();
    EXPECT_NE(workerId, std::this_thread::get_id());
    EXPECT_TRUE(handlerOnMain);
    EXPECT_EQ(seen, "ok/0");
    EXPECT_FALSE(errorCalled);
    EXPECT_EQ(task.GetState(), TaskState::Finished);
    EXPECT_FALSE(task.GetException());
    EXPECT_EQ(runner.ThreadCount(), 0u);
    EXPECT_TRUE(shown.empty());
}

TEST_F(BackgroundTasks, AFailingTaskCallsOnlyItsErrorHandler) {
    bool successCalled = false;
    std::string error;
    TCustomTask* errorSender = nullptr;
    FnTask task([](FnTask&) { throw EValidationError("Estoque insuficiente"); });
    task.SetOnSuccess([&](TCustomTask&) { successCalled = true; });
    task.SetOnError([&](TCustomTask& sender, const std::exception& e) {
        errorSender = &sender;
        // The cast succeeds only if the exception arrives with its original type; a copy cut down
        // to std::exception would give "?: " instead.
        error = std::string(dynamic_cast<const EValidationError*>(&e) ? "EValidationError: " : "?: ") + e.what();
    });
    TBackgroundTaskRunner runner;
    runner.Run(&task, false);
    runner.WaitAll();
    EXPECT_EQ(task.GetState(), TaskState::Failed);
    EXPECT_EQ(error, "EValidationError: Estoque insuficiente");
    EXPECT_EQ(errorSender, &task);
    EXPECT_FALSE(successCalled);
    EXPECT_TRUE(task.GetException());
    EXPECT_TRUE(shown.empty());
}

TEST_F(BackgroundTasks, WithoutHandlersOnlyFailuresAreShown) {
    FnTask fails([](FnTask&) { throw std::runtime_error("Falha no inventário"); });
    FnTask works([](FnTask&) {});
    FnTask aborts([](FnTask&) { rtl::Abort(); });
    TBackgroundTaskRunner runner;
    // The three end differently: one raises, one succeeds, one aborts. None has a handler, so a
    // message can come only through the fixture's display hook.
    runner.RunAll({&fails, &works, &aborts}, false);
    runner.WaitAll();
    EXPECT_EQ(shown, (std::vector<std::string>{"Falha no inventário"}));  // the silent exception shows nothing
    EXPECT_EQ(aborts.GetState(), TaskState::Failed);
}

TEST_F(BackgroundTasks, ATaskRunsAgainOnlyAfterAFailure) {
    Gate gate;
    std::atomic<int> runs{0};
    std::atomic<bool> fail{true};
    // The first run blocks at the gate and then raises; the second finds the gate open and, with
    // fail cleared, returns normally.
    FnTask task([&](FnTask&) {
        ++runs;
        gate.Wait();
        if (fail) throw EOperationError("primeira tentativa");
    });
    TBackgroundTaskRunner runner;
    runner.Run(&task, false);
    // Marked running before its thread had a chance to start.
    EXPECT_EQ(task.GetState(), TaskState::Running);
    try {
        runner.Run(&task, false);
        FAIL() << "second Run accepted";
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Can't execute a started or finished Task");
    }
    gate.Open();
    runner.WaitAll();
    EXPECT_EQ(task.GetState(), TaskState::Failed);
    EXPECT_EQ(shown.size(), 1u);

    fail = false;
    runner.Run(&task, false);  // a failed task may run again
    runner.WaitAll();
    EXPECT_EQ(task.GetState(), TaskState::Finished);
    EXPECT_FALSE(task.GetException());
    EXPECT_THROW(runner.Run(&task, false), EInvalidOperation);  // finished: refused
    EXPECT_EQ(runs, 2);
}

TEST_F(BackgroundTasks, ConcurrentRunsOfOneTaskStartItOnce) {
    Gate gate;
    std::atomic<int> runs{0};
    FnTask task([&](FnTask&) {
        ++runs;
        gate.Wait();
    });
    TBackgroundTaskRunner runner;
    std::atomic<int> accepted{0}, refused{0};
    std::vector<std::thread> callers;
    // Eight threads race on the same task. The gate stays closed until they have all been joined,
    // so no caller can meet a finished task, just a new or a running one.
    for (int i = 0; i < 8; ++i)
        callers.emplace_back([&] {
            try {
                runner.Run(&task, false);
                ++accepted;
            } catch (const EInvalidOperation&) {
                ++refused;
            }
        });
    for (auto& c : callers) c.join();
    gate.Open();
    runner.WaitAll();
    // Checking the state and marking the task running must be one atomic step: if two callers
    // could both see a new task, accepted would be 2 and the work would run twice.
    EXPECT_EQ(accepted, 1);
    EXPECT_EQ(refused, 7);
    EXPECT_EQ(runs, 1);
}

TEST_F(BackgroundTasks, TerminateAllRefusesNewTasksAndLetsRunningOnesFinish) {
    Gate gate;
    bool handled = false;
    FnTask running([&](FnTask&) { gate.Wait(); });
    running.SetOnSuccess([&](TCustomTask&) { handled = true; });
    TBackgroundTaskRunner runner;
    runner.Run(&running, false);
    // Returns while the task is still held at the gate, so it does not wait; it closes the runner
    // to further tasks.
    runner.TerminateAll();
    EXPECT_TRUE(runner.Terminated());
    FnTask late([](FnTask&) {});
    try {
        runner.Run(&late, false);
        FAIL() << "Run accepted after TerminateAll";
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Can't run a task while is terminated");
    }
    EXPECT_EQ(late.GetState(), TaskState::New);
    gate.Open();
    runner.WaitAll();
    EXPECT_TRUE(handled);
}

TEST_F(BackgroundTasks, OwnedTasksAreFreedAfterTheirHandlers) {
    std::atomic<bool> ownedDestroyed{false}, keptDestroyed{false};
    // Starts true so that the test also fails when the handler never runs.
    bool destroyedDuringHandler = true;
    auto owned = std::make_unique<FnTask>([](FnTask&) {}, &ownedDestroyed);
    // The handler receives the task by reference, so the runner may free it only after the handler
    // has returned.
    owned->SetOnSuccess([&](TCustomTask&) { destroyedDuringHandler = ownedDestroyed; });
    FnTask kept([](FnTask&) {}, &keptDestroyed);
    TBackgroundTaskRunner runner;
    runner.Run(std::move(owned));
    runner.Run(&kept, false);
    runner.WaitAll();
    EXPECT_FALSE(destroyedDuringHandler);
    EXPECT_TRUE(ownedDestroyed);
    EXPECT_FALSE(keptDestroyed);
}

TEST_F(BackgroundTasks, RunAllStopsAtTheFirstRefusal) {
    FnTask done([](FnTask&) {});
    {
        TBackgroundTaskRunner r;
        r.Run(&done, false);
    }  // finished
    std::atomic<bool> firstRan{false};
    FnTask first([&](FnTask&) { firstRan = true; });
    FnTask third([](FnTask&) {});
    TBackgroundTaskRunner runner;
    // The list is worked through in order without rollback: first is started, done is refused
    // because it has finished, and the exception leaves third in its New state.
    EXPECT_THROW(runner.RunAll({&first, &done, &third}, false), EInvalidOperation);
    runner.WaitAll();
    EXPECT_TRUE(firstRan);
    EXPECT_EQ(first.GetState(), TaskState::Finished);
    EXPECT_EQ(third.GetState(), TaskState::New);
}

TEST_F(BackgroundTasks, WaitAllProcessesMessagesUntilTheLastThreadEnded) {
    TBackgroundTaskRunner runner;
    runner.WaitAll();  // no live thread: returns at once
    std::atomic<int> pumps{0};
    rtl::SetProcessMessagesHook([&] { ++pumps; });
    Gate gate;
    FnTask task([&](FnTask&) { gate.Wait(); });
    runner.Run(&task, false);
    // Opens the gate only after two pumps. A WaitAll that merely blocked would never pump, the
    // task would never end and the test would hang.
    std::thread opener([&] {
        while (pumps < 2) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        gate.Open();
    });
    runner.WaitAll();
    opener.join();
    EXPECT_GE(pumps, 2);
    EXPECT_EQ(runner.ThreadCount(), 0u);
}

TEST_F(BackgroundTasks, AHandlerThatRaisesDoesNotKeepItsThreadAlive) {
    std::atomic<bool> destroyed{false};
    auto task = std::make_unique<FnTask>([](FnTask&) {}, &destroyed);
    // The raise happens while WaitAll is delivering the handler; it is diverted to the display
    // hook instead of leaving WaitAll, and the owned task is still freed.
    task->SetOnSuccess([](TCustomTask&) { throw EValidationError("erro no tratador"); });
    TBackgroundTaskRunner runner;
    runner.Run(std::move(task));
    runner.WaitAll();
    EXPECT_EQ(shown, (std::vector<std::string>{"erro no tratador"}));
    EXPECT_TRUE(destroyed);
}

TEST_F(BackgroundTasks, AHandlerMayWaitForItsOwnRunner) {
    auto runner = std::make_unique<TBackgroundTaskRunner>();
    bool handled = false;
    FnTask task([](FnTask&) {});
    task.SetOnSuccess([&](TCustomTask&) {
        // This wait runs inside the outer WaitAll, from the handler of the runner's only task. It
        // has to return even though that handler is not finished; waiting for it here would never
        // end.
        runner->WaitAll();  // e.g. a dialog closing from its last handler
        handled = true;
    });
    runner->Run(&task, false);
    runner->WaitAll();
    EXPECT_TRUE(handled);
}

TEST_F(BackgroundTasks, ARaiseOfANonExceptionLeavesTheTaskRunning) {
    bool anyHandler = false;
    FnTask task([](FnTask&) { throw 7; });
    task.SetOnSuccess([&](TCustomTask&) { anyHandler = true; });
    task.SetOnError([&](TCustomTask&, const std::exception&) { anyHandler = true; });
    TBackgroundTaskRunner runner;
    runner.Run(&task, false);
    runner.WaitAll();
    // WaitAll returned, so the thread is no longer counted, yet the state never left Running. By
    // the rule that a started task is refused, this one cannot be run again.
    EXPECT_EQ(task.GetState(), TaskState::Running);
    EXPECT_FALSE(anyHandler);
}

TEST_F(BackgroundTasks, DestroyingARunnerWaitsForItsTasks) {
    std::atomic<bool> finished{false};
    bool handled = false;
    FnTask task([&](FnTask&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
    });
    task.SetOnSuccess([&](TCustomTask&) { handled = true; });
    {
        TBackgroundTaskRunner runner;
        runner.Run(&task, false);
    }
    EXPECT_TRUE(finished);
    EXPECT_TRUE(handled);
}

// Tasks run on this thread so far (a new thread starts at zero).
thread_local int tasksOnThisThread = 0;

TEST_F(BackgroundTasks, LaterTasksReuseTheThreadsOfEndedOnes) {
    // Forty tasks one after the other: a thread made for each would never have
    // run a task before; kept threads (a handful at most) run most of them.
    constexpr int kTasks = 40;
    int reused = 0;
    TBackgroundTaskRunner runner;
    for (int i = 0; i < kTasks; ++i) {
        bool again = false;
        // Post-increment: the first task on a thread sees 0 and yields false, the second sees 1
        // and yields true.
        FnTask task([&](FnTask&) { again = tasksOnThisThread++ > 0; });
        runner.Run(&task, false);
        // Pumps by hand instead of calling WaitAll. The count reaches zero between tasks although
        // threads are kept for reuse, so it covers threads with a live task, not idle ones.
        while (runner.ThreadCount() > 0)
            if (!rtl::CheckSynchronize()) std::this_thread::yield();
        ASSERT_EQ(task.GetState(), TaskState::Finished);
        if (again) ++reused;
    }
    EXPECT_GE(reused, kTasks / 2);
}

TEST_F(BackgroundTasks, TasksRunningTogetherEachHaveAThread) {
    // Every task waits until all of them have started: with a thread shared by
    // two running tasks the last one would never start.
    constexpr int kTarefas = 24;
    std::atomic<int> started{0};
    std::atomic<bool> allStarted{true};
    std::mutex idsLock;
    std::vector<std::thread::id> ids;
    std::vector<std::unique_ptr<TCustomTask>> tasks;
    for (int i = 0; i < kTarefas; ++i) {
        tasks.push_back(std::make_unique<FnTask>([&](FnTask&) {
            {
                // The tasks push concurrently, so the vector needs the lock; it is released before
                // the waiting loop, or the others could never get in.
                std::lock_guard<std::mutex> g(idsLock);
                ids.push_back(std::this_thread::get_id());
            }
            ++started;
            // A bound of ten seconds turns a shortage of threads into a failed check instead of an
            // endless wait.
            const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (started < kTarefas) {
                if (std::chrono::steady_clock::now() > limite) {
                    allStarted = false;
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }));
    }
    TBackgroundTaskRunner runner;
    runner.RunAll(std::move(tasks));
    runner.WaitAll();
    EXPECT_TRUE(allStarted);
    // std::unique drops only adjacent duplicates, hence the sort. The tasks are all alive
    // together, so no id can be recycled, and 24 distinct ids mean 24 threads.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()) - ids.begin(), kTarefas);
}

TEST_F(BackgroundTasks, TheProcessWideRunnerLivesUntilTheUnitIsFinalised) {
    FinalizarBackgroundTasks();  // whatever an earlier test left
    // With true the call only looks: it returns null instead of creating the runner. Without it,
    // the first call creates the runner and later ones return the same.
    EXPECT_EQ(BackgroundTaskRunner(true), nullptr);
    TBackgroundTaskRunner* runner = BackgroundTaskRunner();
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(BackgroundTaskRunner(), runner);
    EXPECT_EQ(BackgroundTaskRunner(true), runner);

    RegisterTaskClass<FnTask>("TSK_A");
    RegisterTaskClass("TSK_B", [] { return std::unique_ptr<TCustomTask>(); });
    EXPECT_EQ(RegisteredTaskClassNames(), (std::vector<std::string>{"TSK_A", "TSK_B"}));

    Gate gate;
    bool handled = false;
    auto task = std::make_unique<FnTask>([&](FnTask&) { gate.Wait(); });
    task->SetOnSuccess([&](TCustomTask&) { handled = true; });
    runner->Run(std::move(task));
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        gate.Open();
    });
    FinalizarBackgroundTasks();  // waits for the task and runs its handler
    opener.join();
    EXPECT_TRUE(handled);
    EXPECT_EQ(BackgroundTaskRunner(true), nullptr);
    EXPECT_TRUE(RegisteredTaskClassNames().empty());
}

// A program that ends without FinalizarBackgroundTasks still lets its live
// tasks end, and their handlers run, before static objects go away.
TEST(BackgroundTasksDeathTest, EndingTheProgramWaitsForLiveTasks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this test again from the start: the name carries the
    // parent's process id (the child's parent), so two runs of these tests at
    // once do not share the file.
    const bool filho = ::testing::internal::InDeathTestChild();
    const std::string marker =
        ::testing::TempDir() + "roderad-tasks-exit-marker-" + std::to_string(filho ? ::getppid() : ::getpid());
    // Writes are appended, so a file left by an earlier run with the same process id would spoil
    // the expected text. For instance, parent 500 and its child 501 both use the name ending in
    // 500.
    if (!filho) std::remove(marker.c_str());
    EXPECT_EXIT(
        {
            auto task = std::make_unique<FnTask>([&](FnTask&) {
                // Still asleep when std::exit is called. That call does not unwind the stack, so
                // marker, captured by reference, stays valid for the task and its handler.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                std::ofstream(marker, std::ios::app) << "executed;";
            });
            task->SetOnSuccess([&](TCustomTask&) { std::ofstream(marker, std::ios::app) << "handled;"; });
            BackgroundTaskRunner()->Run(std::move(task));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    std::ifstream in(marker);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "executed;handled;");
    std::remove(marker.c_str());
}

}  // namespace
