#include "uBackgroundTasks.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "rtl/MainThread.h"

namespace core {

// ---------------------------------------------------------------- TCustomTask

TCustomTask::TCustomTask() = default;
TCustomTask::~TCustomTask() = default;

void TCustomTask::DoSuccess() {
    if (onSuccess_ && GetState() == TaskState::Finished) onSuccess_(*this);
}

void TCustomTask::DoError() {
    if (!exception_) return;
    try {
        std::rethrow_exception(exception_);
    } catch (const std::exception& e) {
        if (onError_)
            onError_(*this, e);
        else
            rtl::ShowException(e);
    }
}

// -------------------------------------------------------------- TWorkerThread

TWorkerThread::TWorkerThread(TCustomTask* task, bool ownsTask, TNotifyEnd onTerminate)
    : task_(task), ownsTask_(ownsTask), onTerminate_(std::move(onTerminate)) {}

TWorkerThread::~TWorkerThread() {
    if (thread_.joinable()) thread_.join();
    if (ownsTask_) delete task_;
}

void TWorkerThread::Start() {
    thread_ = std::thread([this] { Run(); });
}

void TWorkerThread::Run() {
    task_->state_ = TaskState::Running;
    try {
        task_->Execute();
        task_->state_ = TaskState::Finished;
    } catch (const std::exception&) {
        task_->exception_ = std::current_exception();
        task_->state_ = TaskState::Failed;
    } catch (...) {
        // Not an exception object: the task is not told and stays running.
    }
    ended_ = true;
    if (onTerminate_) rtl::QueueOnMainThread([this] { onTerminate_(*this); });
}

// ------------------------------------------------ TCustomBackgroundTaskRunner

TCustomBackgroundTaskRunner::TCustomBackgroundTaskRunner() = default;

TCustomBackgroundTaskRunner::~TCustomBackgroundTaskRunner() { WaitAll(); }

void TCustomBackgroundTaskRunner::Run(TCustomTask* task, bool ownsTask) {
    if (terminated_) throw EInvalidOperation("Can't run a task while is terminated");
    // Marked running here, before the thread exists: a second Run of the same
    // task, from any thread, is refused.
    TTaskState previous = task->state_.load();
    do {
        if (previous == TaskState::Running || previous == TaskState::Finished)
            throw EInvalidOperation("Can't execute a started or finished Task");
    } while (!task->state_.compare_exchange_weak(previous, TaskState::Running));
    task->exception_ = nullptr;

    auto thread =
        std::make_unique<TWorkerThread>(task, ownsTask, [this](TWorkerThread& sender) { ThreadTerminated(sender); });
    TWorkerThread* raw = thread.get();
    {
        std::lock_guard<std::mutex> lock(lock_);
        threads_.push_back(std::move(thread));
    }
    try {
        raw->Start();
    } catch (...) {
        std::unique_ptr<TWorkerThread> failed;
        {
            std::lock_guard<std::mutex> lock(lock_);
            auto it = std::find_if(threads_.begin(), threads_.end(), [&](const auto& t) { return t.get() == raw; });
            failed = std::move(*it);
            threads_.erase(it);
        }
        failed->ReleaseTask();
        task->state_ = previous;
        throw;
    }
}

void TCustomBackgroundTaskRunner::Run(std::unique_ptr<TCustomTask> task) {
    Run(task.get(), true);
    task.release();  // now the worker thread's
}

void TCustomBackgroundTaskRunner::RunAll(const std::vector<TCustomTask*>& tasks, bool ownsTasks) {
    for (TCustomTask* task : tasks) Run(task, ownsTasks);
}

void TCustomBackgroundTaskRunner::RunAll(std::vector<std::unique_ptr<TCustomTask>> tasks) {
    for (auto& task : tasks) Run(std::move(task));
}

void TCustomBackgroundTaskRunner::TerminateAll() {
    terminated_ = true;
    std::lock_guard<std::mutex> lock(lock_);
    for (auto& t : threads_) t->Terminate();
}

std::size_t TCustomBackgroundTaskRunner::ThreadCount() const {
    std::lock_guard<std::mutex> lock(lock_);
    return threads_.size();
}

void TCustomBackgroundTaskRunner::WaitAll() {
    for (;;) {
        if (ThreadCount() == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        rtl::ProcessMessages();
    }
}

void TCustomBackgroundTaskRunner::WaitWorkersEnded() {
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(lock_);
            if (std::all_of(threads_.begin(), threads_.end(), [](const auto& t) { return t->ExecuteEnded(); })) return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void TCustomBackgroundTaskRunner::ThreadTerminated(TWorkerThread& sender) {
    // The thread leaves the list first, so a handler that waits for this
    // runner (or frees its owner) does not wait for itself; the thread object,
    // and with it an owned task, is freed only after the handlers ran, also
    // when a handler raises.
    std::unique_ptr<TWorkerThread> thread;
    {
        std::lock_guard<std::mutex> lock(lock_);
        auto it = std::find_if(threads_.begin(), threads_.end(), [&](const auto& t) { return t.get() == &sender; });
        if (it == threads_.end()) return;
        thread = std::move(*it);
        threads_.erase(it);
    }
    TCustomTask* task = thread->Task();
    const TTaskState state = task->GetState();
    if (state == TaskState::Failed)
        task->DoError();
    else if (state == TaskState::Finished)
        task->DoSuccess();
}

// ------------------------------------------------------ process-wide runner

namespace {

std::mutex& GlobalLock() {
    static std::mutex* m = new std::mutex;  // usable during static destruction
    return *m;
}

std::unique_ptr<TBackgroundTaskRunner>& GlobalRunner() {
    static auto* runner = new std::unique_ptr<TBackgroundTaskRunner>;
    return *runner;
}

struct Registry {
    std::mutex lock;
    std::vector<std::pair<std::string, TTaskClass>> classes;
};

Registry& TaskClasses() {
    static auto* registry = new Registry;  // registrations happen during static initialisation
    return *registry;
}

}  // namespace

// Stops the process-wide runner when the program ends without
// FinalizarBackgroundTasks. Made right after the runner, so it is destroyed
// before every static object that existed when the runner was created. No
// worker may still run after it: it waits for the end of every Execute; on the
// user-interface thread it also runs the pending handlers (without the
// message hook, whose window system may be gone), elsewhere it leaves the
// runner and its pending handlers alone.
struct BackgroundTasksExitGuard {
    ~BackgroundTasksExitGuard() {
        std::unique_ptr<TBackgroundTaskRunner> runner;
        {
            std::lock_guard<std::mutex> lock(GlobalLock());
            runner = std::move(GlobalRunner());
        }
        if (!runner) return;
        runner->TerminateAll();
        runner->WaitWorkersEnded();
        if (rtl::IsMainThread()) {
            rtl::SetProcessMessagesHook(nullptr);
            runner.reset();  // WaitAll runs the handlers of the ended threads
        } else {
            (void)runner.release();  // pending ends cannot run here; the process is ending
        }
    }
};

TBackgroundTaskRunner* BackgroundTaskRunner(bool onlyIfExisting) {
    std::lock_guard<std::mutex> lock(GlobalLock());
    auto& runner = GlobalRunner();
    if (!runner && !onlyIfExisting) {
        (void)rtl::IsMainThread();  // the run-time state exists before the guard
        runner = std::make_unique<TBackgroundTaskRunner>();
        static BackgroundTasksExitGuard guard;
    }
    return runner.get();
}

void FinalizarBackgroundTasks() {
    std::unique_ptr<TBackgroundTaskRunner> runner;
    {
        std::lock_guard<std::mutex> lock(GlobalLock());
        runner = std::move(GlobalRunner());
    }
    if (runner) {
        runner->TerminateAll();
        runner.reset();  // waits for every live thread
    }
    Registry& r = TaskClasses();
    std::lock_guard<std::mutex> lock(r.lock);
    r.classes.clear();
}

void RegisterTaskClass(const std::string& name, TTaskClass taskClass) {
    Registry& r = TaskClasses();
    std::lock_guard<std::mutex> lock(r.lock);
    r.classes.emplace_back(name, std::move(taskClass));
}

std::vector<std::string> RegisteredTaskClassNames() {
    Registry& r = TaskClasses();
    std::lock_guard<std::mutex> lock(r.lock);
    std::vector<std::string> names;
    for (const auto& c : r.classes) names.push_back(c.first);
    return names;
}

}  // namespace core
