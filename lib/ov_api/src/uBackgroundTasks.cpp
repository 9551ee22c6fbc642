#include "uBackgroundTasks.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <utility>

#include <openssl/crypto.h>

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

// -------------------------------------------------------------- thread pool

namespace {

// The threads that run the tasks, kept for reuse: a job goes to an idle thread
// when there is one and to a new thread otherwise, so every job starts at once
// and jobs never wait for each other. Threads beyond kMaxIdle leave when their
// job ends. The pool is stopped while static objects are destroyed: it wakes
// its threads and joins every one of them (a running job ends first); a job
// submitted after that is refused and its caller runs it on a thread of its own.
class TThreadPool {
public:
    // A job and the signal it gives when it is over; the signal is given once
    // the thread is counted idle again, so a job submitted after it finds the
    // thread free.
    struct TJob {
        std::function<void()> run;
        std::shared_ptr<std::promise<void>> ended;
    };

    bool Submit(TJob job) {
        std::vector<std::thread> ended;
        {
            std::lock_guard<std::mutex> lock(lock_);
            if (stopped_) return false;
            TakeEnded(ended);
            if (jobs_.size() + 1 > idle_) {
                const std::size_t id = nextId_++;
                threads_.emplace_back(id, std::thread([this, id] { Loop(id); }));  // may raise: nothing queued yet
                ++idle_;                                                           // counted idle from the start
            }
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
        for (auto& t : ended) t.join();
        return true;
    }

    void Stop() {
        std::vector<std::pair<std::size_t, std::thread>> threads;
        {
            std::lock_guard<std::mutex> lock(lock_);
            stopped_ = true;
            threads.swap(threads_);
            ended_.clear();
        }
        wake_.notify_all();
        for (auto& t : threads)
            if (t.second.joinable()) t.second.join();
    }

private:
    static constexpr std::size_t kMaxIdle = 16;

    // Runs with idle_ counting this thread whenever it waits.
    void Loop(std::size_t id) {
        std::unique_lock<std::mutex> lock(lock_);
        for (;;) {
            wake_.wait(lock, [this] { return stopped_ || !jobs_.empty(); });
            --idle_;
            if (jobs_.empty()) return;  // stopped
            TJob job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            try {
                job.run();
            } catch (...) {
                // The jobs catch what their tasks raise; nothing else may end the thread.
            }
            job.run = nullptr;
            lock.lock();
            const bool leave = stopped_ || (jobs_.empty() && idle_ >= kMaxIdle);
            if (!leave) ++idle_;
            if (leave && !stopped_) ended_.push_back(id);  // joined by the next Submit or by Stop
            if (job.ended) job.ended->set_value();
            if (leave) return;
        }
    }

    // Hands over the threads that left after their job, to be joined outside
    // the lock (called with the lock held).
    void TakeEnded(std::vector<std::thread>& out) {
        for (std::size_t id : ended_) {
            auto it = std::find_if(threads_.begin(), threads_.end(), [id](const auto& t) { return t.first == id; });
            if (it == threads_.end()) continue;
            out.push_back(std::move(it->second));
            threads_.erase(it);
        }
        ended_.clear();
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<TJob> jobs_;
    std::vector<std::pair<std::size_t, std::thread>> threads_;
    std::vector<std::size_t> ended_;
    std::size_t idle_ = 0;
    std::size_t nextId_ = 0;
    bool stopped_ = false;
};

TThreadPool& Pool() {
    static auto* pool = new TThreadPool;  // usable during static destruction; its threads are joined by the guard
    return *pool;
}

// Made on the first job, after everything a job may use was first used, so it
// is destroyed before those.
struct TThreadPoolGuard {
    ~TThreadPoolGuard() { Pool().Stop(); }
};

// Runs the job on a thread of the pool; false once the pool has stopped.
bool SubmitToPool(TThreadPool::TJob job) {
    TThreadPool& pool = Pool();
    // Jobs use OpenSSL (web services, e-mail, digests), which keeps state per
    // thread, released when the thread ends, and cleans up at exit: set up
    // before the guard, its clean-up runs after the threads were joined (a
    // call asking for nothing returns without setting anything up).
    static const bool openssl = OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr) == 1;
    (void)openssl;
    static TThreadPoolGuard guard;
    return pool.Submit(std::move(job));
}

}  // namespace

// -------------------------------------------------------------- TWorkerThread

TWorkerThread::TWorkerThread(TCustomTask* task, bool ownsTask, TNotifyEnd onTerminate)
    : task_(task), ownsTask_(ownsTask), onTerminate_(std::move(onTerminate)) {}

TWorkerThread::~TWorkerThread() {
    if (runEnded_.valid()) runEnded_.wait();
    if (thread_.joinable()) thread_.join();
    if (ownsTask_) delete task_;
}

void TWorkerThread::Start() {
    // The job holds the end signal, so nothing of this object is touched after
    // Run has returned.
    auto fim = std::make_shared<std::promise<void>>();
    runEnded_ = fim->get_future();
    try {
        if (SubmitToPool({[this] { Run(); }, fim})) return;
        thread_ = std::thread([this, fim] {
            Run();
            fim->set_value();
        });
    } catch (...) {
        runEnded_ = {};  // never started: nothing to wait for
        throw;
    }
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
