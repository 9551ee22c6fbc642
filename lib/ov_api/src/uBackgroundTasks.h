#pragma once
// Background tasks: the program's only way of running work off the
// user-interface thread.
//
// A task's Execute runs on a worker thread (one of the process's reused task
// threads, never shared by two running tasks); when it ends, the
// runner calls the task's error handler (Execute raised) or success handler on
// the user-interface thread through rtl::QueueOnMainThread, so handlers may
// touch windows and the process-wide objects while Execute may not. A task
// that needs the database opens a connection of its own.
//
// The process-wide runner (BackgroundTaskRunner) is stopped by
// FinalizarBackgroundTasks, which the program calls when it shuts down, after
// the main window and the data modules are gone; it waits for every live
// task. Should the program end without that call, the runner is stopped the
// same way while static objects are destroyed, before anything that was in
// place when the runner was created goes away.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "rtl/Exceptions.h"
#include "rtl/Variant.h"

namespace core {

// An operation that the object's present state does not allow.
class EInvalidOperation : public rtl::Exception {
public:
    using rtl::Exception::Exception;
    const char* ClassName() const noexcept override { return "EInvalidOperation"; }
};

using TTaskState = std::uint8_t;
namespace TaskState {
constexpr TTaskState New = 0;
constexpr TTaskState Running = 1;
constexpr TTaskState Finished = 2;
constexpr TTaskState Failed = 4;
}  // namespace TaskState

class TCustomTask;
using TTaskSuccessEvent = std::function<void(TCustomTask& sender)>;
using TTaskErrorEvent = std::function<void(TCustomTask& sender, const std::exception& error)>;

class TCustomTask {
public:
    TCustomTask();
    virtual ~TCustomTask();
    TCustomTask(const TCustomTask&) = delete;
    TCustomTask& operator=(const TCustomTask&) = delete;

    // 0 new, 1 running, 2 finished, 4 failed.
    TTaskState GetState() const { return state_.load(); }

    void SetOnSuccess(TTaskSuccessEvent handler) { onSuccess_ = std::move(handler); }
    void SetOnError(TTaskErrorEvent handler) { onError_ = std::move(handler); }
    // The JSON payload (an object the task and its handlers share).
    void SetJson(std::shared_ptr<nlohmann::json> json) { json_ = std::move(json); }
    const std::shared_ptr<nlohmann::json>& GetJson() const { return json_; }
    // The variant payload.
    void SetData(rtl::Variant data) { data_ = std::move(data); }
    const rtl::Variant& GetData() const { return data_; }

    // The exception that ended the last failed run; null when there is none.
    std::exception_ptr GetException() const { return exception_; }

    // Calls the success handler with the task when one is set and the task
    // finished.
    void DoSuccess();
    // When the task holds a caught exception: calls the error handler with
    // the task and the exception, or without a handler hands the exception to
    // the application's exception display (rtl::ShowException).
    void DoError();

    // The work itself, run on the worker thread.
    virtual void Execute() = 0;

private:
    friend class TWorkerThread;
    friend class TCustomBackgroundTaskRunner;

    std::atomic<TTaskState> state_{TaskState::New};
    rtl::Variant data_;
    std::shared_ptr<nlohmann::json> json_;
    TTaskSuccessEvent onSuccess_;
    TTaskErrorEvent onError_;
    std::exception_ptr exception_;
};

// One task on a worker thread. Made suspended; Start runs it at once on an
// idle thread of the process's task threads, or on a new one when none is idle
// (threads are reused, never shared by two running tasks). When the task's
// Execute has returned, the end notification is queued to the user-interface
// thread. Destroying the object waits for the end of the run and frees the
// task when it owns it.
class TWorkerThread {
public:
    using TNotifyEnd = std::function<void(TWorkerThread& sender)>;
    TWorkerThread(TCustomTask* task, bool ownsTask, TNotifyEnd onTerminate);
    ~TWorkerThread();
    TWorkerThread(const TWorkerThread&) = delete;
    TWorkerThread& operator=(const TWorkerThread&) = delete;

    void Start();
    // Asks the thread to stop; no task reads the request.
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    // True once the task's Execute has returned (or raised).
    bool ExecuteEnded() const { return ended_; }
    TCustomTask* Task() const { return task_; }
    bool OwnsTask() const { return ownsTask_; }
    // Gives the task back to its creator: destroying the thread leaves it.
    void ReleaseTask() { ownsTask_ = false; }

private:
    void Run();

    TCustomTask* task_;
    bool ownsTask_;
    TNotifyEnd onTerminate_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> ended_{false};
    std::future<void> runEnded_;  // ready once the run is over
    std::thread thread_;          // only when the task threads have stopped (program end)
};

class TCustomBackgroundTaskRunner {
public:
    TCustomBackgroundTaskRunner();
    // Waits for every live thread (WaitAll).
    virtual ~TCustomBackgroundTaskRunner();
    TCustomBackgroundTaskRunner(const TCustomBackgroundTaskRunner&) = delete;
    TCustomBackgroundTaskRunner& operator=(const TCustomBackgroundTaskRunner&) = delete;

    // Starts the task on a new worker thread. After TerminateAll raises
    // EInvalidOperation "Can't run a task while is terminated"; a task that is
    // running or finished raises EInvalidOperation "Can't execute a started or
    // finished Task" (a new or failed task may run). The task is marked
    // running before its thread starts, so a second Run of it is refused at
    // once. With ownsTask the runner frees the task after its handlers ran;
    // a refused task stays its creator's.
    void Run(TCustomTask* task, bool ownsTask);
    // Run with ownership; a refused task is freed with the pointer.
    void Run(std::unique_ptr<TCustomTask> task);
    // Run for each task in order; a refusal raises at that task and leaves the
    // earlier ones running.
    void RunAll(const std::vector<TCustomTask*>& tasks, bool ownsTasks);
    void RunAll(std::vector<std::unique_ptr<TCustomTask>> tasks);
    // Refuses every later Run and sets the terminate request of every live
    // worker thread (the tasks run to their end).
    void TerminateAll();
    // Returns when no thread of the runner is left, sleeping 100 ms and
    // processing the application's messages (rtl::ProcessMessages) between
    // checks, so the ends of the threads, which run on the user-interface
    // thread, complete.
    void WaitAll();

    bool Terminated() const { return terminated_; }
    // Live worker threads (started and not yet ended on the user-interface thread).
    std::size_t ThreadCount() const;

protected:
    // The end of a worker, on the user-interface thread: the task's DoError
    // (failed) or DoSuccess (finished), and the thread leaves the list; then
    // the thread is freed, and the task with it when the thread owns it.
    void ThreadTerminated(TWorkerThread& sender);

private:
    friend void FinalizarBackgroundTasks();
    friend struct BackgroundTasksExitGuard;
    // Waits until every live worker's Execute has returned, without running
    // anything on the user-interface thread.
    void WaitWorkersEnded();

    mutable std::mutex lock_;
    std::vector<std::unique_ptr<TWorkerThread>> threads_;
    std::atomic<bool> terminated_{false};
};

class TBackgroundTaskRunner : public TCustomBackgroundTaskRunner {};

// The process-wide runner: made on first use unless onlyIfExisting, in which
// case null is returned when there is none.
TBackgroundTaskRunner* BackgroundTaskRunner(bool onlyIfExisting = false);

// End of the tasks unit: stops the process-wide runner (TerminateAll) and
// frees it, waiting for every live task and running its handlers; then
// empties the task-class registry. Called by the program at shutdown, on the
// user-interface thread.
void FinalizarBackgroundTasks();

// The task-class registry: names with the makers of their task classes.
using TTaskClass = std::function<std::unique_ptr<TCustomTask>()>;
void RegisterTaskClass(const std::string& name, TTaskClass taskClass);
template <class T>
void RegisterTaskClass(const std::string& name) {
    RegisterTaskClass(name, [] { return std::unique_ptr<TCustomTask>(std::make_unique<T>()); });
}
// The registered names in registration order.
std::vector<std::string> RegisteredTaskClassNames();

}  // namespace core
