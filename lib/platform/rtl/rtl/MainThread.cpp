/*
 * Keeps a queue of calls that worker threads hand to one designated thread, plus replaceable hooks
 * for message processing, waiting, waking and showing exceptions. A call enters the queue under
 * one lock, the wake-up hook is then invoked on the queueing thread, and the main thread later
 * takes the whole batch out and runs it. Hooks sit under a second lock and are copied out before
 * being invoked, so a running hook may itself queue calls or install hooks without deadlocking.
 * Exceptions from queued calls end in the installed display or on the standard error.
 */
#include "rtl/MainThread.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "rtl/Exceptions.h"

namespace rtl {
namespace {

// Never destroyed: worker threads and static destructors of other units may
// still queue calls or show errors while the program ends.
struct State {
    // A default-constructed id means that no thread has been recorded yet.
    std::atomic<std::thread::id> mainId{};
    std::mutex queueLock;
    std::deque<std::function<void()>> queue;
    std::mutex hookLock;
    std::function<void()> processHook;
    std::function<void()> waitHook;
    std::function<void()> wakeUp;
    std::function<void(const std::exception&)> showException;
};

// Built on the first call, so it is usable from static initialisers whatever order the units are
// initialised in.
State& S() {
    static State* state = new State;
    return *state;
}

// The main thread is the first thread that asks, which is the initial
// thread because the initialiser below asks during static initialisation.
std::thread::id MainId() {
    State& s = S();
    std::thread::id id = s.mainId.load();
    if (id == std::thread::id()) {
        std::thread::id none;
        std::thread::id self = std::this_thread::get_id();
        // If two threads ask first at the same moment, one exchange succeeds and the loser returns
        // the winner's id.
        if (s.mainId.compare_exchange_strong(none, self)) return self;
        return s.mainId.load();
    }
    return id;
}

const bool initialThreadRecorded = (MainId(), true);

void DefaultShowException(const std::exception& e) {
    const char* cls = "Exception";
    if (auto* re = dynamic_cast<const Exception*>(&e)) cls = re->ClassName();
    std::fprintf(stderr, "%s: %s\n", cls, e.what());
    std::fflush(stderr);
}

}  // namespace

bool IsMainThread() { return std::this_thread::get_id() == MainId(); }

void SetMainThread() { S().mainId.store(std::this_thread::get_id()); }

void QueueOnMainThread(std::function<void()> call) {
    // An empty function is dropped here, since invoking it later would throw.
    if (!call) return;
    State& s = S();
    {
        std::lock_guard<std::mutex> lock(s.queueLock);
        s.queue.push_back(std::move(call));
    }
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(s.hookLock);
        wake = s.wakeUp;
    }
    if (wake) wake();
}

bool CheckSynchronize() {
    (void)initialThreadRecorded;
    if (!IsMainThread()) return false;
    State& s = S();
    std::deque<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> lock(s.queueLock);
        // Taking the whole batch keeps the lock free while calls run, so a call may queue more.
        // Those wait for the next pass; if a call itself runs CheckSynchronize, they run before
        // the rest of this batch.
        calls.swap(s.queue);
    }
    for (auto& call : calls) {
        try {
            call();
        } catch (const std::exception& e) {
            ShowException(e);  // shows nothing for the silent exception
        } catch (...) {
            // not an exception object: nothing to show, the next calls still run
        }
    }
    return !calls.empty();
}

void ProcessMessages() {
    if (!IsMainThread()) return;
    CheckSynchronize();
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(S().hookLock);
        hook = S().processHook;
    }
    if (hook) hook();
}

void SetProcessMessagesHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(S().hookLock);
    S().processHook = std::move(hook);
}

void ProcessWaitMessages() {
    if (!IsMainThread()) return;
    // The hook may run code that waits on a peer again: that wait blocks.
    static thread_local bool dentro = false;
    // A nested call returns at once instead of re-entering the hook.
    if (dentro) return;
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(S().hookLock);
        hook = S().waitHook;
    }
    if (!hook) return;
    dentro = true;
    try {
        hook();
    } catch (...) {
        // The flag is cleared on the exception path too; otherwise this thread would never run the
        // wait hook again.
        dentro = false;
        throw;
    }
    dentro = false;
}

bool HasWaitMessagesHook() {
    std::lock_guard<std::mutex> lock(S().hookLock);
    return static_cast<bool>(S().waitHook);
}

void SetProcessWaitMessagesHook(std::function<void()> hook) {
    std::lock_guard<std::mutex> lock(S().hookLock);
    S().waitHook = std::move(hook);
}

void SetMainThreadWakeUp(std::function<void()> wakeUp) {
    std::lock_guard<std::mutex> lock(S().hookLock);
    S().wakeUp = std::move(wakeUp);
}

void ShowException(const std::exception& e) {
    // Tested before the handler is looked up, so an installed display is not called for EAbort
    // either.
    if (dynamic_cast<const EAbort*>(&e)) return;
    std::function<void(const std::exception&)> handler;
    {
        std::lock_guard<std::mutex> lock(S().hookLock);
        handler = S().showException;
    }
    if (handler)
        handler(e);
    else
        DefaultShowException(e);
}

void SetShowExceptionHandler(std::function<void(const std::exception&)> handler) {
    std::lock_guard<std::mutex> lock(S().hookLock);
    S().showException = std::move(handler);
}

}  // namespace rtl
