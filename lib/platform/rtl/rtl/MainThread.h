#pragma once
// The user-interface ("main") thread and the calls queued for it.
//
// Worker threads hand work to the main thread with QueueOnMainThread; the main
// thread runs the queued calls in CheckSynchronize, which ProcessMessages calls
// before the installed message hook. The screens layer installs the hook
// (processing the window system's pending events) and a wake-up that makes its
// event loop call CheckSynchronize soon after something was queued. Without a
// screens layer, queued calls run whenever the main thread calls
// ProcessMessages or CheckSynchronize.
//
// The application's exception display is also installed here: ShowException
// writes to the standard error until the screens layer puts its error box in.
#include <exception>
#include <functional>

namespace rtl {

// True on the main thread. The main thread is the program's initial thread
// (the one that ran the static initialisation) until SetMainThread says other.
bool IsMainThread();
// Makes the calling thread the main thread.
void SetMainThread();

// Queues a call to run on the main thread, in queue order. Safe from any
// thread. The wake-up hook (if any) is called after the call is queued.
void QueueOnMainThread(std::function<void()> call);
// Runs the calls queued so far, in order; true when at least one ran. Does
// nothing (false) off the main thread. An exception leaving a call goes to
// ShowException and the remaining calls still run.
bool CheckSynchronize();
// On the main thread: CheckSynchronize, then the message hook. Does nothing
// on other threads.
void ProcessMessages();

// Installs the message hook that ProcessMessages calls (nullptr removes it).
void SetProcessMessagesHook(std::function<void()> hook);

// While the main thread waits on something outside (a peer of the network
// layer), it calls ProcessWaitMessages every few tens of milliseconds: the
// installed wait hook lets the windows paint and the window system's other
// events through, but neither the user's input nor timers, so nothing the
// user does and no timed work starts in the middle of the wait. Queued calls
// do not run here. Does nothing on other threads, nor inside the hook itself.
void ProcessWaitMessages();
// True when a wait hook is installed (a screen to keep painted).
bool HasWaitMessagesHook();
// Installs the wait hook (nullptr removes it).
void SetProcessWaitMessagesHook(std::function<void()> hook);
// Installs the wake-up called (from the queueing thread) after each
// QueueOnMainThread (nullptr removes it).
void SetMainThreadWakeUp(std::function<void()> wakeUp);

// The application's exception display; the silent exception (EAbort) shows
// nothing. It may be called from any thread: an installed display that needs
// the main thread queues its work there itself.
void ShowException(const std::exception& e);
// Installs the display (nullptr restores the default: the class name and the
// message on the standard error).
void SetShowExceptionHandler(std::function<void(const std::exception&)> handler);

}  // namespace rtl
